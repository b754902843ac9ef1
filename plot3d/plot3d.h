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
// An axis of the standard mode: the plane of the box it is drawn on (three
// corner digits for P1 P2 P3; corner 1 to 8 has the signs (-,-,-), (+,-,-),
// (+,+,-), (-,+,-), (-,-,+), (+,-,+), (+,+,+), (-,+,+)), whether it runs
// backwards, and whether its first label is left out where it meets
// another axis.
struct StanAxis {
    int plane;
    bool reverse;
    bool no_first;
};
// The X, Y and Z axes for each region of the view point, in row 9 (cx - 1)
// + 3 (cy - 1) + cz - 1 of the region codes 1..3 of its x, y (against half
// the box lengths) and z (against the whole length).
extern const StanAxis kStanAxes[27][3];
int stan_row(const PlotState *s);
void grflab2(PlotState *s, const double v[12]);
// Open the plane P1, P2, P3 of the box for 2D output (level 1), and close
// it again (level 3 in the 3D axis system; 1 after warning 34 when no plane
// is open).
void open_box_plane(PlotState *s, const double p1[3], const double p2[3], const double p3[3]);
int close_box_plane(PlotState *s);
// Light k (0..7) given as USER or ANGL placed in absolute coordinates of
// the current axis ranges, and marked ABS.
void light_to_absolute(PlotState *s, int k);
// 0 when a 3D drawer may go on (after flushing the polyline buffer); 1
// after warning 35 outside a 3D axis system, and with mode >= 0 under
// smooth shading after warning 40 on a device without a raster picture or,
// with mode 1, after message 115 when no z-buffer or image mode is active.
[[nodiscard]] int qqini3d(PlotState *s, int mode);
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

// ---- The 3D pen and clipping -----------------------------------------------------

// plot3d_clip_mode: clip to the box in absolute coordinates, to the view
// volume in clip coordinates, or not at all.
enum Clip3dMode { kClipWorld = 0, kClipEye = 1, kClipNone = 2 };

// Move the pen to, and draw from it to, an absolute point (before the user
// transformation). Lines are clipped as plot3d_clip_mode says and continue
// the 2D polyline, or go to the z-buffer (qqln3d) while a z-buffer or image
// mode is active. A point that is not finite counts as outside.
void qqst3d(PlotState *s, double x, double y, double z);
void qqcn3d(PlotState *s, double x, double y, double z);
// A 3D polyline of n user points, broken at curve gaps.
void polyl3(PlotState *s, const double *x, const double *y, const double *z, int n);
// Region codes of an absolute point against the box (1 below, 2 inside with
// the faces, 3 above; not a number counts as above); returns the number of
// coordinates outside.
int chkvl3(const PlotState *s, double x, double y, double z, int *cx, int *cy, int *cz);
// 1 when the clip point lies outside the view volume (or is not finite).
int qqcsc3(double x, double y, double z, double w);
// Clip a segment (absolute coordinates) to the box in place: 1 when a part
// remains, 0 when none does.
int qqclp1(const PlotState *s, double x[2], double y[2], double z[2]);
// Clip a segment in clip coordinates to the view volume in place.
int qqclp3(double x[2], double y[2], double z[2], double w[2]);
// The crossing of the segment P1 P2 with the plane z = c (xycut3), y = c
// (xzcut3) or x = c (yzcut3): the two other coordinates; 1 when the
// segment is parallel to the plane and off it.
int xycut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *x, double *y);
int xzcut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *x, double *z);
int yzcut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *y, double *z);
// 1 when the point lies on the inner side of plane c: side 1 x >= c, 2 x <=
// c, 3 y >= c, 4 y <= c, 5 z >= c, 6 z <= c (other sides: 1).
int qqpolc3d(double x, double y, double z, double c, int side);
// One Sutherland-Hodgman step: the polygon (with vertex colours r, g, b,
// interpolated while a z-buffer or image mode is active; null colour
// arrays are skipped) clipped at one plane into the destination of cap
// vertices; the vertex count, 0 when nothing remains or cap is too small.
int qqclpedg(const PlotState *s, const double *x, const double *y, const double *z, const double *r,
             const double *g, const double *b, int n, double *xo, double *yo, double *zo, double *ro, double *go,
             double *bo, int cap, double c, int side);
// A polygon with vertex colours clipped in place to the six planes of the
// box; the arrays hold cap vertices (n + 6 is enough for a convex polygon).
// Returns the new vertex count, 0 when nothing remains or a stage would
// exceed cap.
int qqclp2(const PlotState *s, double *x, double *y, double *z, double *r, double *g, double *b, int n, int cap);
// A 3D line drawn into the z-buffer with depth test, in colour.
void qqln3d(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, int colour);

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
[[nodiscard]] int jqqlg3(PlotState *s, const double *x, const double *y, const double *z, int n);
// 1 when two successive user points are farther apart than a curve gap of
// some axis (coordinates paired per axis).
int jqqgap3(const PlotState *s, double x1, double x2, double y1, double y2, double z1, double z2);
// 1 when the projected triangle of three absolute points has a doubled
// signed area >= 0 in plot coordinates, else 0.
int jqqfce3d(const PlotState *s, const double x[3], const double y[3], const double z[3]);

#endif
