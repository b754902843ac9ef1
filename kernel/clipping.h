// Clipping of line segments to the clipping window or the clipping circle.
//
// The window (PlotState::clip_window) is an axis-parallel rectangle of plot
// units with its bounds included; while clip_circle_on is 1 the circle
// clip_circle (centre x, y and radius) is used instead. Coordinates here are
// absolute plot coordinates: origin offset, 3D-plane projection and plot
// transformation already applied.
//
// The geometry (chkval, xcut, ycut, cutcrc, qqatan and the two segment
// clippers) keeps no state; clip2d and jqqclp read the clipping settings of
// the record.
#ifndef VEXLAR_KERNEL_CLIPPING_H
#define VEXLAR_KERNEL_CLIPPING_H

#include <cstdint>

struct PlotState;

// Codes a point against a rectangle: per axis 1 below min - 0.001, 3 above
// max + 0.001, else 2. Returns how many of the two axes are outside. A
// coordinate that is not a number counts as outside (code 3).
int chkval(double x, double y, int *ix, int *iy, int xmin, int ymin, int xmax, int ymax);

// x where the line through (x1, y1), (x2, y2) reaches y; x1 when the line is
// horizontal (|y1 - y2| < 1e-35).
double xcut(double x1, double y1, double x2, double y2, double y);
// y where the line reaches x; y1 when the line is vertical.
double ycut(double x1, double y1, double x2, double y2, double x);

// Intersections of the line through the two points with the ellipse
// x^2/a^2 + y^2/b^2 = 1 (centred at the origin). Returns 2 (xs, ys hold
// both, in the order in which the line from the first point meets them),
// 1 (tangent: xs[0], ys[0]) or 0 (no intersection, equal points, a or b not
// positive).
int cutcrc(double a, double b, double x1, double y1, double x2, double y2, double xs[2], double ys[2]);

// The direction of (dx, dy): atan2(dy, dx) when |dx| > 1e-6, else -1.570796
// for dy < 0 and 1.570796 otherwise.
double qqatan(double dy, double dx);

// 1 when the point lies outside the clipping window (as chkval codes it) or,
// with circular clipping, farther than the radius from the centre; else 0.
int jqqclp(const PlotState *s, double x, double y);
// jqqclp gives 0 for each of the n points: the whole line is visible.
bool vx_all_inside_clip(const PlotState *s, const double *x, const double *y, int n);

// Result of clipping one segment: what qqLineDraw is to receive.
enum ClipFlag : int {
    CLIP_NONE = -1,  // nothing visible
    CLIP_KEEP = 0,   // the start is unchanged (the pen is already there)
    CLIP_MOVED = 1,  // the start was moved to the boundary: move there first
};

// Clip the segment in place to the rectangle win (x1, y1, x2, y2). proj_type
// is the map projection code: on conical maps (20..29) a segment running
// from left of the window to right of it is dropped. Coordinates that are
// not finite make the segment invisible.
int clip_segment_rect(const int32_t win[4], int proj_type, double *x1, double *y1, double *x2, double *y2);

// The settings clip_segment_circle reads.
struct ClipCircle {
    double cx, cy, r;        // centre and radius
    bool drop_outside_pairs; // round map outlines: segments with both ends
                             // outside are dropped, not cut to a chord
};

// Clip the segment in place to the circle. A boundary point is found by
// halving to within 0.1 plot units; where twenty halvings do not get that
// close (a segment very much longer than the circle), the exact crossing is
// taken instead, so that nothing is drawn outside the circle.
int clip_segment_circle(const ClipCircle &c, double *x1, double *y1, double *x2, double *y2);

// Clip the segment in place with the record's settings (window or circle).
int vx_clip_segment(const PlotState *s, double *x1, double *y1, double *x2, double *y2);
// Clip a segment with the record's settings and pass the visible part to
// qqLineDraw (line_pipeline.h).
void clip2d(PlotState *s, double x1, double y1, double x2, double y2);

// The box that the clipping window, or the clipping circle while it is on,
// lets drawing through.
void clip_bounds(const PlotState *s, double *x1, double *y1, double *x2, double *y2);
// The box that clip_bounds gives while drawing is clipped to the axis
// system (between sclpax(s, 0) and sclpax(s, 1)), asked before: what a
// picture drawn there can show at most.
void vx_axis_clip_bounds(const PlotState *s, double *x1, double *y1, double *x2, double *y2);

// The part of the segment from (ax, ay) to (bx, by) that can reach the page
// through the current clipping window or circle grown by margin on every
// side. Returns false when no part can; otherwise t_in <= t_out are the
// fractions of the segment, measured from a, where that part begins and
// ends. Because the fractions are ratios, they hold for any affine image of
// the segment too. Computed from a's side, so a fraction near 0 is exact to
// the last bit; call it again with the ends exchanged for the other end.
bool clip_visible_span(const PlotState *s, double ax, double ay, double bx, double by, double margin,
                       double *t_in, double *t_out);

// Narrow [lo, hi] to where a + b t >= 0 (t the interval's variable); an a
// or b that is not a number leaves nothing (lo > hi).
void vx_keep_where(double a, double b, double *lo, double *hi);

// A convex polygon cut down by half-planes: a box cut by five sides has at
// most nine corners.
struct VxConvex {
    double x[16], y[16];
    int n;

    static VxConvex box(double x0, double y0, double x1, double y1) { return {{x0, x1, x1, x0}, {y0, y0, y1, y1}, 4}; }

    // Keep the part where k0 + k1 x + k2 y >= 0; false (and nothing kept)
    // for a side that is not finite. The corners kept keep their order, so
    // a polygon that lies wholly on that side comes out as it was.
    bool keep(double k0, double k1, double k2);

    // Its box: x0 <= x1 and y0 <= y1, when it has corners.
    void bounds(double *x0, double *y0, double *x1, double *y1) const;
};

// The sides of what the page shows, as forms on the homogeneous page place
// h = (X, Y, W) of a point (its page point X / W, Y / W), each >= 0 where
// the point shows: in front of the eye (W >= 0; the caller keeps W above a
// small bound) and within x0..x1 by y0..y1. Where W > 0, X >= x0 W is
// X >= x0 on the page: under a projection onto a 3D plane, which is linear
// on h, each side stays a straight side in the plot units before it.
void vx_shown_sides(double x0, double y0, double x1, double y1, double sides[5][3]);

// The device's own clip (what confines the rectangles, triangles and
// polygons that screens, rasters, PostScript, PDF and WMF fill
// themselves), for drawing that sclpax does not clip to the axis system
// (vx_clips_to_axis_system false): begin sets it to the clipping window, as
// clpwin does, where lines stop; end resets it, as the end of sclpax does.
void vx_device_clip_window(PlotState *s, bool begin);
// Whether sclpax(s, 0) now clips the drawing, and the device with it, to
// the axis system: not inside a pair that has clipped already, not on a
// plane of the 3D box, not after clpbor("AXIS") or noclip.
bool vx_clips_to_axis_system(const PlotState *s);

#endif
