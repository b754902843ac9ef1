// The 3D axis system: its set-up, the view transformation, the conversions
// between user, absolute 3D and plot coordinates, the user 3D
// transformation, and the placement of modelled objects that every 3D
// drawer of this folder shares.
//
// Coordinate systems:
// - user coordinates: the values of the three axes; on a logarithmic axis
//   (axis_scale_log) a value enters every conversion as its log10;
// - absolute 3D coordinates: the axis box, centred at the origin, from
//   -l/2 to l/2 per axis with the box lengths of axis3d_box_len; Z is up;
// - clip coordinates (x, y, z, w) = view3d_matrix (X, Y, Z, 1); a point is
//   visible when -w <= x <= w, -w <= y <= w and 0 <= z <= w;
// - plot coordinates: view3d_centre + view3d_scale (x / w, -y / w), page
//   units, y downwards, without the origin offset.
#ifndef VEXLAR_PLOT3D_PLOT3D_H
#define VEXLAR_PLOT3D_PLOT3D_H

struct PlotState;

// axis_system_type of the 3D axis system.
constexpr int kAxisSystem3d = 3;

// ---- The axis system ------------------------------------------------------------

// Store start and end of the three axes in axis3d_scaling and their true
// ranges (powers resolved on log axes, ordered) in axis3d_true_range.
void setpa3(PlotState *s, double xa, double xe, double ya, double ye, double za, double ze);
// The focus point, the view point and the light positions in absolute
// coordinates for the final axis ranges; warning 33 and the default view
// point for one inside the box.
void svuabs(PlotState *s, double xa, double xe, double ya, double ye, double za, double ze);
// The 4 x 4 view and projection matrix (rows x, y, z, w) of a camera at the
// view point e looking at the focus f, turned by the up angle (radians),
// with the half view angle, the near and far distances (far < 0: no back
// plane), the orthographic width and the projection (orthographic 0 or 1).
void qqgmat(double ex, double ey, double ez, double fx, double fy, double fz, double up, double half_angle,
            double near_clip, double far_clip, double width, int orthographic, double m[4][4]);
// The axes of the box (the label routines of the 3D axes): STAN through
// the 2D axes on the box planes, the others drawn in projection.
void grflab(PlotState *s, const double v[12]);
void grflab2(PlotState *s, const double v[12]);
// 0 when a 3D drawer may go on (after flushing the polyline buffer); 1
// after warning 35 outside a 3D axis system, and with mode >= 0 under
// smooth shading after warning 40 on a device without a raster picture or,
// with mode 1, after message 115 when no z-buffer or image mode is active.
int qqini3d(PlotState *s, int mode);
// The record at level 3 inside a 3D axis system; null after warning 3 at
// another level or warning 35 inside another axis system.
PlotState *guard_axis3d(const char *name);

// ---- Conversions ----------------------------------------------------------------

// User to absolute coordinates without (qqpos3) and with (qqbas3) the user
// 3D transformation; qqbas3d converts n points in place.
void qqpos3(PlotState *s, double x, double y, double z, double *xa, double *ya, double *za);
void qqbas3(PlotState *s, double x, double y, double z, double *xa, double *ya, double *za);
void qqbas3d(PlotState *s, double *x, double *y, double *z, int n);
// A direction in user units as absolute lengths, then the user 3D
// transformation with its shift when it is on.
void qqnorm3(PlotState *s, double dx, double dy, double dz, double *ox, double *oy, double *oz);
// Absolute to user coordinates (no inverse user transformation).
void qqusr3(PlotState *s, double xa, double ya, double za, double *x, double *y, double *z);
// Absolute to clip coordinates.
void qqgsc3(const PlotState *s, double xa, double ya, double za, double *x, double *y, double *z, double *w);
// Absolute to plot coordinates, without the page-origin flip.
void project_abs3d(const PlotState *s, double xa, double ya, double za, double *xp, double *yp);
// The page-origin flip of a plot y that the public 3D routines return.
double page_flip_y(const PlotState *s, double yp);
// User to plot coordinates (qqpos3, projection, page-origin flip).
void qqrel3(PlotState *s, double x, double y, double z, double *xp, double *yp);
// M p + T of the user 3D transformation, applied in place whatever its
// switch says.
void apply_user_matrix(const PlotState *s, double *x, double *y, double *z);

// ---- User 3D transformation -----------------------------------------------------

// Start the transformation from the identity when it is off.
void qqtr3ini(PlotState *s);

// ---- The 3D pen ------------------------------------------------------------------

// Move the pen to, and draw from it to, an absolute point (before the user
// transformation).
void qqst3d(PlotState *s, double x, double y, double z);
void qqcn3d(PlotState *s, double x, double y, double z);

// ---- Object placement and 3D data checks -----------------------------------------

// Place n points of an object modelled around the origin: the rotations of
// rot3d, the shift to (xm, ym, zm), the user 3D transformation.
void qqtrf3d(PlotState *s, double *x, double *y, double *z, int n, double xm, double ym, double zm);
// The 3 x 4 matrix that turns the Z axis into the direction from point 1
// to point 2 (len: their distance) and shifts by (p1 - p2) / 2.
void qqtrfm3d(double x1, double y1, double z1, double x2, double y2, double z2, double len, double m[3][4]);
// m (x, y, z, 1) for n points in place.
void qqtrfp3d(double *x, double *y, double *z, int n, const double m[3][4]);
// The point of line 1 (P1 P2) closest to line 2 (P3 P4); P2 for parallel
// lines.
void qqcut3d(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
             double x4, double y4, double z4, double *x, double *y, double *z);
// 1 when the user transformation is off and the cube of half side r around
// the absolute point lies inside the box, else 0.
int qqcsph3d(const PlotState *s, double x, double y, double z, double r);
// Count NaN points (while NaN handling is on) and report every point
// outside axis3d_true_range with "(%12.4e /%12.4e /%12.4e) out of axis
// scaling" (while point checks and messages are on).
void chksc3(PlotState *s, const double *x, const double *y, const double *z, int n);
// 1 after warning 27 at the first of X, Y, Z whose axis is logarithmic and
// whose array holds a value that is not positive; else 0.
int jqqlg3(PlotState *s, const double *x, const double *y, const double *z, int n);
// 1 when two successive user points are farther apart than a curve gap of
// some axis (coordinates paired per axis).
int jqqgap3(const PlotState *s, double x1, double x2, double y1, double y2, double z1, double z2);
// 1 when the projected triangle of three absolute points has a doubled
// signed area >= 0 in plot coordinates, else 0.
int jqqfce3d(const PlotState *s, const double x[3], const double y[3], const double z[3]);

#endif
