// Filled triangles in one colour on the current device (the pixels of a
// rotated or projected picture are drawn as pairs of them).
#ifndef VEXLAR_OUTPUT_TRIANGLE_FILL_H
#define VEXLAR_OUTPUT_TRIANGLE_FILL_H

struct PlotState;

// Fill the triangle x[3], y[3] (plot coordinates without origin) in colour,
// which becomes the current colour. orientation is the caller's winding of
// the vertices; the fill does not depend on it. The PostScript family
// (except PDF) writes a "tri" operator; every other device fills through
// the area seam.
void qqftri(PlotState *s, const double x[3], const double y[3], int orientation, int colour);

#endif
