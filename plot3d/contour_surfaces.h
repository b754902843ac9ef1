// Shaded contours on 3D surfaces: a matrix surface whose cells are cut
// along the contour levels and filled in the band colours.
#ifndef VEXLAR_PLOT3D_CONTOUR_SURFACES_H
#define VEXLAR_PLOT3D_CONTOUR_SURFACES_H

struct PlotState;

// The band of a value among the nlev ascending levels L: the number of
// levels at most value + coord_epsilon, so a value on a level belongs to
// the band above it.
int contour_band(const PlotState *s, double value, const double *L, int nlev);
// One side (0 top, 1 bottom) of the surface z (n by m) cut along the
// levels L: two triangles per cell, each cut into pieces of one band.
void qqcon3d(PlotState *s, const double *x, int n, const double *y, int m, const double *z, const double *L,
             int nlev, int side);
// The vertex colours r, g, b and the flat *colour of a piece of np
// absolute vertices in the band colour *colour, lit with the unit normal
// when lighting is on.
void qqconlit(PlotState *s, const double *x3, const double *y3, const double *z3, int np, double *r, double *g,
              double *b, const double normal[3], int *colour);

#endif
