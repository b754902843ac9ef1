// Drawings that tests share: one through the device seam for the writers'
// rendering tests (a border and a dot in red, a green polygon, a blue box
// and a yellow triangle cut by a clipping rectangle), and the floor of a 3D
// box to draw on.
#ifndef VEXLAR_TESTS_SUPPORT_SEAM_SHAPES_H
#define VEXLAR_TESTS_SUPPORT_SEAM_SHAPES_H

struct PlotState;

// The border runs inset plot units inside the page edge; the colour is
// left at green when the function returns.
void draw_seam_shapes(PlotState *s, double inset);

// Drawing on the floor of a 3D box seen from above at a slant, in an axis
// system of 0..10 by 0..2 (begin true), and back to the page (false).
void floor_of_a_box(bool begin);

#endif
