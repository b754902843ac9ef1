// Curves in a 3D axis system: the tube builder that curv3d and crvt3d
// share.
#ifndef VEXLAR_PLOT3D_CURVES3D_H
#define VEXLAR_PLOT3D_CURVES3D_H

struct PlotState;

// One side (0 outer, 1 inner) of the tube along the n user points: k
// facets around each segment (obj3d_tube_mesh_lines up to 3600, else
// int(200 x the largest radius) held to 8..40), segments meeting in mitred joints,
// broken with open ends at curve gaps and at points that are not finite;
// segments shorter than coord_epsilon leave no facets. r holds nr absolute
// radii: one per point when nr = n, else r[0] for the whole tube. Segment
// i (from point i - 1 to point i) takes colour[i - 1] while i <= nc (-1:
// the colour current at the call). Every setting it changes comes back.
void qqcurv3d(PlotState *s, const double *x, const double *y, const double *z, int n, const double *r, int nr,
              const int *colour, int nc, int side);

#endif
