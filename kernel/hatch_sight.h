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

// How many scan lines on from line e (seen from t1 to t2) the next one to
// draw is, on a 3D plane: 1, unless the lines that follow come so close to
// e at both ends of what is seen of it that they cannot be told apart from
// it; then e stands for them, at most `most` lines on. Lines closer than
// `apart` plot units stand for each other, and where the device crowds them
// (see vx_flat_step) so do those on one device line (`device`, from
// vx_device_line_apart).
double vx_plane_step(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double most,
                     double apart, double device);

// The same for a flat fill, whose lines lie `spacing` apart in the frame:
// where more than a few lines fall on each device line (`device`, from
// vx_device_line_apart), one line stands for all on its device line. Else
// 1: every line is drawn. At most `most`.
double vx_flat_step(const PlotState *s, double spacing, double most, double device);

#endif
