// One drawing through the device seam that the writers' rendering tests
// share: a border and a dot in red, a green polygon, a blue box and a
// yellow triangle cut by a clipping rectangle.
#ifndef VEXLAR_TESTS_SUPPORT_SEAM_SHAPES_H
#define VEXLAR_TESTS_SUPPORT_SEAM_SHAPES_H

struct PlotState;

// The border runs inset plot units inside the page edge; the colour is
// left at green when the function returns.
void draw_seam_shapes(PlotState *s, double inset);

#endif
