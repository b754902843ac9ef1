// Delaunay triangulation of scattered points: the incremental insertion
// behind triang.
#ifndef VEXLAR_FIELDS_TRIANGULATION_H
#define VEXLAR_FIELDS_TRIANGULATION_H

// Triangulate the n points (x, y) into the triangle arrays i1, i2, i3 of
// capacity nmax (point numbers from 1, counter-clockwise with y up). The
// triangles cover the convex hull of the points exactly. x and y are only
// read. ntri receives the triangle count (0 after a failure); status: 0
// success, 1 nmax below 2 n + 1, 2 no memory, 4 all points coincide (3 and
// 5, a full edge buffer or triangle array, no longer occur).
//
// The points are ordered by x (equal x by decreasing index); a point that
// lies within 1e-8 of the data's extent of an earlier one in that order is
// left out. The others are inserted along a Hilbert curve. The orientation
// and in-circle decisions are exact, so the result does not depend on the
// scale or the position of the data; where four points lie on one circle,
// the first diagonal made between them stays.
void qqdlau(double *x, double *y, int *n, int *i1, int *i2, int *i3, int *nmax, int *ntri, int *status);

#endif
