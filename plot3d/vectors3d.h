// Arrows in a 3D axis system: the arrow routine that the 3D vector fields,
// field3d and the 3D streamlines share, the hidden-surface frame of shaded
// arrows, and the automatic length scale of 3D vector fields.
#ifndef VEXLAR_PLOT3D_VECTORS3D_H
#define VEXLAR_PLOT3D_VECTORS3D_H

struct PlotState;

// The arrow from (x1, y1, z1) to (x2, y2, z2) (absolute coordinates) with
// arrow code ivec: -2 a shaft and a shaded cone head, else a 3D shaft and a
// 2D head of qqvec on the projected end points. Mode 0 a whole arrow, 1 a
// field arrow (coded heads sized by the vector), 2 the head only.
void qqvec3(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, int ivec, int mode);

// What the frame of shaded arrows (code -2) opened for itself.
struct ShadedArrows {
    bool own_zbuffer = false;
    bool own_depth_sort = false;
};
// Smooth shading: warning 40 on a device without a raster picture, else a
// z-buffer when none is active. Flat shading: a depth sort when neither a
// z-buffer, the image mode nor a depth sort is active and the mesh mode is
// below 3. False when nothing may be drawn; nothing is left open then.
bool shaded_arrows_begin(PlotState *s, ShadedArrows *f);
// Close what shaded_arrows_begin opened.
void shaded_arrows_end(PlotState *s, const ShadedArrows &f);

// The automatic length scale of vectors (u, v, w) at the points (x, y,
// z): over the finite points inside axis3d_true_range, the square root of
// the smallest squared distance above 1e-35 between two of them over the
// largest vector length; 1 without such a pair or without a vector longer
// than 1e-35. A cell grid finds the closest pair in about n log n.
double vector_scale3d(const PlotState *s, const double *u, const double *v, const double *w, const double *x,
                      const double *y, const double *z, long n);

#endif
