// What the page can show of a hatch fill: the band of scan lines that can
// reach the page, the part of each line that a 3D plane shows, and how
// many lines stand for each other where the page cannot tell them apart.
//
// Coordinates are those of the filler's frame (VxHatchFrame), with the scan
// lines parallel to its x axis.
#ifndef VEXLAR_KERNEL_HATCH_SIGHT_H
#define VEXLAR_KERNEL_HATCH_SIGHT_H

struct PlotState;

// The frame of a fill: where a point (x, e) of it lies in plot coordinates
// (origin included), before the line pipeline places it on the page. It is
// turned back by the angle whose sine and cosine are given (trfro2 with
// -sin, cos) when `turned`, then moved by (ox, oy). The area seam's frame
// is the polygon turned by the hatch angle, without the origin; shaded
// characters turn by 90 degrees; several polygons filled together are
// scanned in plot coordinates themselves.
struct VxHatchFrame {
    bool turned;
    double sin, cos;
    double ox, oy;
};

// The frame of the area seam's hatch pass: the pass's angle (pattern_sin,
// pattern_cos while pattern_fill_rotated is not 0) and the origin.
VxHatchFrame vx_pattern_frame(const PlotState *s);

// The plot point (origin included) of the frame point (x, e).
void vx_frame_point(const VxHatchFrame &f, double x, double e, double *px, double *py);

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
// are projected after the fill, where the visible part cannot be told
// beforehand. A plot transformation is taken back exactly as far as doubles
// hold it: one that maps everything far off the page leaves an empty band,
// one that cannot be inverted (a collapse onto a line) leaves the band of
// what it maps onto the window.
bool vx_visible_band(const PlotState *s, const VxHatchFrame &f, double spacing, VxScanBand *band);

// What the page can show of the points (n vertices in the frame, their box
// x_lo..x_hi, y_lo..y_hi) while they are projected onto a 3D plane.
void vx_plane_sight(const PlotState *s, const VxHatchFrame &f, double x_lo, double x_hi, double y_lo, double y_hi,
                    double spacing, VxPlaneSight *p);

// The interval t1..t2 of scan line e that the page can show; false when
// there is none.
bool vx_plane_slice(const VxPlaneSight &p, double e, double *t1, double *t2);

// The distance on the page, in plot units, of the lines that the device
// shows as one: its grain, or where its pen is wider, two pens (lines a
// sixteenth of that apart overlap eight deep, and what they paint together
// is drawn instead of each); 0 when the device has no resolution.
double vx_device_line_apart(const PlotState *s);

// The distance on the page of neighbouring flat scan lines `spacing` apart
// in the frame (the plot transformation applied); 0 where the
// transformation collapses them onto one line.
double vx_flat_gap(const PlotState *s, const VxHatchFrame &f, double spacing);

// Whether the lines of a flat fill, `spacing` apart in the frame, crowd the
// device: more than a few fall on each of its lines (`device`, from
// vx_device_line_apart).
bool vx_flat_crowded(const PlotState *s, const VxHatchFrame &f, double spacing, double device);

// Whether the dashes of the lines of a flat fill are shorter on the device
// than one of its lines (vx_dashes_unseen along the lines).
bool vx_flat_dashes_unseen(const PlotState *s, const VxHatchFrame &f);

// Whether the ends of the device's pen close every gap of the dash pattern
// along the lines of a flat fill: round and projecting caps reach half the
// pen beyond each mark, so gaps no longer than the pen is wide are painted
// and the lines paint what solid lines paint.
bool vx_flat_gaps_painted(const PlotState *s, const VxHatchFrame &f);

// The largest distance on the page, over the frame points (x, e) for x = t1
// and t2, between scan line e and the line `lines` spacings on from it.
double vx_plane_gap(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double lines);

// Whether scan line e (seen from t1 to t2) crowds the device on a 3D plane
// with the line after it, which the projection brings closer towards the
// horizon.
bool vx_plane_crowded(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double device);

// How many scan lines on from line e (seen from t1 to t2) the next one to
// draw is, on a 3D plane: 1, unless the lines that follow come closer than
// `apart` plot units to e at both ends of what is seen of it; then e stands
// for them, at most `most` lines on.
double vx_plane_step(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double most,
                     double apart);

// The largest factor by which the projection onto a 3D plane spreads the
// scan lines across on the page (page distance of neighbouring lines over
// their distance in the frame) anywhere on what the page shows of the
// points (the plane's band), 0 when nothing shows. On a plane seen from
// near the lines spread apart, and a fill whose lines cover the area flat
// must draw them closer to cover it there.
double vx_plane_spread(const VxPlaneSight &p);

// The clipping circle pulled back into the frame of a flat fill, where the
// page place of a frame point is affine in it: each scan line keeps the
// chord of an ellipse. Fills cut their lines to the chords themselves,
// exactly and a hair inside, so that the circle leaves what they draw as it
// is and the ends of their pieces follow straight edges and the ellipse,
// one way between the heights at which the chords' ends turn (the ellipse's
// leftmost and rightmost points) and those at which an edge meets it.
struct VxFrameCircle {
    bool on;
    long double c0[2], a[2], b[2]; // the page place c0 + x a + e b
    long double centre[2], r;
    long double inside; // how far inside the chords are cut, along a scan line
    double turns[2];    // the heights of the leftmost and rightmost points
};
// False where there is no clipping circle, or where it cannot be pulled
// back (on a 3D plane, under a transformation without an inverse).
bool vx_frame_circle(const PlotState *s, const VxHatchFrame &f, VxFrameCircle *c);
// The part x1..x2 of scan line e inside the circle; false when none.
bool vx_circle_chord(const VxFrameCircle &c, double e, double *x1, double *x2);
// The lowest height above e at which the chords' ends turn or the edge
// from (xv, yv) to (xw, yw) of the frame meets the circle; HUGE_VAL where
// none does.
double vx_circle_event(const VxFrameCircle &c, double e, double xv, double yv, double xw, double yw);

// Hatch lines across the device: the normal, on the device, of the line
// through the frame points (x0, e) and (x1, e), scaled so that it counts
// the device's columns where the line runs more along its rows, else its
// rows (zero where the line has no direction there); and the width of a
// row: the device's grain, or where a viewer renders finer than that and
// half the pen is wider, half the pen (lines closer overlap).
struct VxDeviceAcross {
    double nx, ny, line;
};
VxDeviceAcross vx_device_across(const PlotState *s, const VxHatchFrame &f, double x0, double x1, double e);
// The line of the device, counted across (normal a), that scan line e
// reaches at the frame point x, rounded as the device rounds its points:
// for a line that runs more along the rows, the row in which it crosses
// the device's first column, and the other way round.
double vx_device_row(const PlotState *s, const VxHatchFrame &f, const VxDeviceAcross &a, double x, double e);

// Lines of the device per unit of the frame along the scan line at the
// frame point (t, e) (0 where that is no finite number).
double vx_frame_device_lines(const PlotState *s, const VxHatchFrame &f, double t, double e);

// Where the piece of a line from (x0, y0) to (x1, y1), plot coordinates
// with the origin, reaches the device: into at the four values of its ends
// (rounded as the device rounds its points, counted in steps of `line`
// device units; returns 4), or one for a piece that shows nothing (returns
// 1); -1 where a clipping circle cuts it. On a device that keeps its points
// on that grid (line: its grain), lines that reach it alike draw the same
// strokes: one paints what all of them paint.
int vx_piece_on_device(const PlotState *s, double x0, double y0, double x1, double y1, double line, double at[4]);

#endif
