// What the page can show of a hatch fill of the area seam: the band of scan
// lines that can reach the page, the part of each line that a 3D plane
// shows, and how many lines stand for each other where the page cannot
// tell them apart.
//
// Coordinates are those of the filler's frame: plot coordinates without
// origin, turned by the angle of the current hatch pass (pattern_sin,
// pattern_cos), with the scan lines parallel to the x axis.
#ifndef VEXLAR_KERNEL_HATCH_SIGHT_H
#define VEXLAR_KERNEL_HATCH_SIGHT_H

struct PlotState;

// Scan lines outside lo..hi (in the filler's frame) are passed over.
struct VxScanBand {
    double lo, hi;
};

// What the page can show of a fill projected onto a 3D plane (built by
// vx_plane_sight). Under the projection a point (x, y) of the filler's
// frame has the homogeneous page place h = h0 + x hx + y hy (vx_page_place
// is linear in the point) and lies on the page at (h[0] / W, h[1] / W),
// W = h[2], when W > 0: in front of the eye. Pulled back into the frame the
// sides of the clipping window stay straight: where W > 0, X >= x1 W is a
// half-plane a + b x + c y >= 0, and so is W >= w_min. The page shows of
// the plane only the convex region where all five hold: each scan line
// meets it in one interval, to which its hatch lines are cut (a line
// reaching behind the eye the projection would throw anywhere), and the
// scan lines that meet it at all lie in the band (a band beyond the
// polygon when none do).
//
// Scan lines are parallel in the frame, so on the page they run through one
// vanishing point and crowd towards the horizon of the plane: scan line y
// lies on the page line L(y) = l0 + y l1 (l0 = h0 x hx, l1 = hy x hx,
// homogeneous), and a page point P of line y lies (y' - y) |l1 . P| /
// |L(y')| from line y' (the length of L(y')'s first two components).
struct VxPlaneSight {
    double form[5][3];
    double h0[3], hx[3], hy[3];
    double l0[3], l1[3];
    double x_lo, x_hi; // the polygon's extent along the scan lines
    VxScanBand band;
};

// The scan lines that can reach the page: the clipping window (or circle)
// grown by the line width and a spacing, in the frame. False while points
// are projected after the fill, or transformed by a plot transformation
// that cannot be inverted, where the visible part cannot be told
// beforehand.
bool vx_visible_band(const PlotState *s, double spacing, VxScanBand *band);

// What the page can show of the polygon (n vertices in the frame) while it
// is projected onto a 3D plane.
void vx_plane_sight(const PlotState *s, const double *x, const double *y, int n, double spacing, VxPlaneSight *p);

// The interval t1..t2 of scan line e that the page can show; false when
// there is none.
bool vx_plane_slice(const VxPlaneSight &p, double e, double *t1, double *t2);

// The distance on the page, in plot units, below which two hatch lines fall
// on one line of the device; 0 when the device does not say.
double vx_device_line_apart(const PlotState *s);

// Whether the lines of a flat fill, `spacing` apart in the frame, crowd the
// device: more than a few fall on each of its lines (`device`, from
// vx_device_line_apart).
bool vx_flat_crowded(const PlotState *s, double spacing, double device);

// The same for the scan lines of the fill of several polygons (gkwfa2):
// lines parallel to the x axis of plot coordinates, drawn through the
// line pipeline. False on a 3D plane, where the projection brings the
// lines closer in one place than in another.
bool vx_rows_crowded(const PlotState *s, double spacing, double device);

// Whether the dashes of the lines of a flat fill are shorter on the device
// than one of its lines (vx_dashes_unseen along the lines).
bool vx_flat_dashes_unseen(const PlotState *s);

// The same on a 3D plane, for the lines next to line e (seen from t1 to
// t2), which the projection brings closer towards the horizon.
bool vx_plane_crowded(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double device);

// How many scan lines on from line e (seen from t1 to t2) the next one to
// draw is, on a 3D plane: 1, unless the lines that follow come closer than
// `apart` plot units to e at both ends of what is seen of it; then e stands
// for them, at most `most` lines on.
double vx_plane_step(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double most,
                     double apart);

// Hatch lines across the device: the normal, on the device, of the line
// through the frame points (x0, e) and (x1, e), scaled so that it counts
// the device's columns where the line runs more along its rows, else its
// rows (zero where the line has no direction there); and the device's
// line.
struct VxDeviceAcross {
    double nx, ny, line;
};
VxDeviceAcross vx_device_across(const PlotState *s, double x0, double x1, double e);
// The line of the device, counted across (normal a), that scan line e
// reaches at the frame point x, rounded as the device rounds its points:
// for a line that runs more along the rows, the row in which it crosses
// the device's first column, and the other way round.
double vx_device_row(const PlotState *s, const VxDeviceAcross &a, double x, double e);

// Lines of the device per unit of the frame along the scan line at the
// frame point (t, e) (0 where that is no finite number).
double vx_frame_device_lines(const PlotState *s, double t, double e);

// The piece of a hatch line between the crossings xs[i] and xs[i + 1], cut
// to t1..t2 (what a 3D plane shows of the line): its ends px[0] >= px[1],
// or false when nothing of it is left.
bool vx_hatch_piece(const double *xs, int i, double t1, double t2, double px[2]);

// Where one hatch line of a crowded fill reaches the device: the ends of
// each of its pieces (vx_hatch_piece of the m crossings xs at height e),
// taken through what the line pipeline does to them (the turn back by the
// hatch angle, the origin, the 3D plane, the plot transformation, the
// clipping) onto the device, counted in lines of the device
// (DeviceOps::device_line) and rounded as the device rounds its points.
// On a device that keeps its points on that grid, lines that reach it
// alike draw the same strokes: one paints what all of them paint.
// A line is like no other (alone) where its dashes are drawn in a colour
// of their own, or where a clipping circle cuts it (along a run of lines
// the circle's crossings move one way and back). Dashed lines that reach
// the device alike mark together what their phases mark (hatch_dashes.h).
struct VxLineOnDevice {
    bool alone;
    int n;             // values in at: 4 for each piece, 1 for one unseen
    double at[4 * 50]; // the pieces of the area seam's 100 crossings
};
bool operator==(const VxLineOnDevice &a, const VxLineOnDevice &b);
void vx_line_on_device(const PlotState *s, double e, const double *xs, int m, double t1, double t2,
                       VxLineOnDevice *out);

// Where the piece of a line from (x0, y0) to (x1, y1), plot coordinates
// with the origin, reaches the device, as vx_line_on_device takes it: into
// at the four values of its ends (returns 4), or one for a piece that shows
// nothing (returns 1); -1 where a clipping circle cuts it.
int vx_piece_on_device(const PlotState *s, double x0, double y0, double x1, double y1, double at[4]);

// Whether hatch lines that reach the device alike (VxLineOnDevice) paint
// the same there: the device keeps its points on the grid of its lines, and
// nothing after the rounding tells the lines apart (blanking regions, a
// hidden-line horizon, a width drawn as parallel lines, a parallel
// offset). Elsewhere they paint the same to within one line of the device.
bool vx_device_lines_exact(const PlotState *s);

#endif
