// The 3D streamlines' own routines: drawing a traced streamline through
// the 3D pen, tracing one in a grid field, and the evenly spaced seeding
// on circles around the registered streamlines. The integrator and the
// separation grid they use are those of the 2D streamlines (fields/).
#ifndef VEXLAR_PLOT3D_STREAMLINES3D_H
#define VEXLAR_PLOT3D_STREAMLINES3D_H

#include <functional>

#include "fields/streamlines.h"

struct PlotState;

// The 3D counterpart of qqstm2 inside a 3D axis system: both parts as 3D
// polylines through the 3D pen, arrows by qqvec3 with head only.
void qqstm23d(PlotState *s, const double *xs, const double *ys, const double *zs, int nfwd, int nbwd);
// The streamline of the 3D grid field through (x0, y0, z0): the run along
// the field (count1 points) then the run against it (count2), each with the
// start point first and at most stream_max_points points; mode 1 stops near
// the streamlines registered in the separation grid.
void qqstm03d(PlotState *s, const double *u, const double *v, const double *w, int nx, int ny, int nz,
              const double *xp, const double *yp, const double *zp, double x0, double y0, double z0, int mode,
              double *xray, double *yray, double *zray, int *count1, int *count2);
// The candidate seed on the circle of radius d (user units of the X axis)
// around a (side 1) or b (side 2), in the plane perpendicular to the
// segment from a to b, at angle (radians) in that plane. 1 when a and b
// coincide in the box (no candidate), else 0.
int qqstm33d(PlotState *s, const double *a, const double *b, int side, double d, double angle, double *seed);

// Evenly spaced streamlines of the 3D field f over box (x_min, x_max,
// y_min, y_max, z_min, z_max) at separation d (user units), traced with
// step h, each handed to draw: the first streamline as in 2D, then
// streamlines from candidates on circles around the stored points of the
// registered ones (qqstm33d), stream_seed_directions of them per point.
void seed_streamlines3d(PlotState *s, vx::StreamField &f, const double *box, double d, double h,
                        const vx::TraceSettings &t, long nfirst, const std::function<void(long, double *)> &first_seed,
                        const std::function<void(const vx::TraceArrays &)> &draw);

#endif
