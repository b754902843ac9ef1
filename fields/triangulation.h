// Delaunay triangulation of scattered points: the incremental insertion
// behind triang.
#ifndef VEXLAR_FIELDS_TRIANGULATION_H
#define VEXLAR_FIELDS_TRIANGULATION_H

// Triangulate the n points (x, y) into the triangle arrays i1, i2, i3 of
// capacity nmax (point numbers from 1, counter-clockwise with y up). x and
// y hold n + 3 values: the corners of the enclosing triangle are written
// into their last three places. ntri receives the triangle count (0 after
// a failure); status: 0 success, 1 nmax below 2 n + 1, 2 no memory, 3 edge
// buffer full, 4 degenerate triangle met, 5 triangle arrays full.
//
// Points are inserted in order of increasing x into the list of triangles.
// Each insertion removes the triangles whose circumcircle holds the point
// (in list order, each freed slot refilled by the last triangle) and joins
// the edges of the hole to the point. The triangles, their vertex order
// and their order in the arrays follow from that list discipline; after a
// failure the arrays hold the list as it stood.
void qqdlau(double *x, double *y, int *n, int *i1, int *i2, int *i3, int *nmax, int *ntri, int *status);

#endif
