// Geometric figures in user coordinates of the current axis system: each
// tests its points (logarithmic axes, the axis scaling), converts the
// position and the sizes into plot units and draws the figure of the plot-
// coordinate family, clipped to the axis system.
#include <cmath>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"

namespace {

constexpr int kPolarSystem = AXIS_POLAR;
constexpr int kSmithSystem = AXIS_SMITH;

// Polygons up to this size need no allocation.
constexpr int kLocalPoints = 8;

// The n user points converted to plot points: false, after warning 27,
// when a value on a logarithmic axis is not positive. The first `scaled`
// points are reported when they lie outside the axis scaling.
bool user_points(PlotState *s, const double *x, const double *y, int n, int scaled, double *px, double *py)
{
    if (jqqlog(s, x, y, n) != 0) return false;
    chkscl(s, x, y, scaled);
    for (int i = 0; i < n; ++i) qqpos2(s, x[i], y[i], &px[i], &py[i]);
    return true;
}

// A plot position and a size as the plot-coordinate routines take them.
int position(double p) { return sat_int(p + 0.5); }
int distance(double a, double b) { return sat_int(std::fabs(b - a) + 0.5); }

// A size given in user units: the distance of the converted points, or in
// polar and Smith systems the length of the axis system's own measure.
int user_size(PlotState *s, double len, double a, double b)
{
    if (s->axis_system_type == kPolarSystem || s->axis_system_type == kSmithSystem) return jqqglen(s, len);
    return distance(a, b);
}

// Drawing clipped to the axis system (and, for the curved figures, in a
// transparency group).
class AxisClip {
public:
    explicit AxisClip(PlotState *s) : s_(s) { sclpax(s, 0); }
    ~AxisClip() { sclpax(s_, 1); }
    AxisClip(const AxisClip &) = delete;
    AxisClip &operator=(const AxisClip &) = delete;

private:
    PlotState *s_;
};

// A public plot-coordinate routine called with the record's own
// coordinates: the page-origin rule is not applied a second time.
class InternalCoordinates {
public:
    explicit InternalCoordinates(PlotState *s) : s_(s) { s->coord_internal_flag = 1; }
    ~InternalCoordinates() { s_->coord_internal_flag = 0; }
    InternalCoordinates(const InternalCoordinates &) = delete;
    InternalCoordinates &operator=(const InternalCoordinates &) = delete;

private:
    PlotState *s_;
};

void curved(PlotState *s, double px, double py, int rx, int ry, double alpha, double beta, double theta, int close)
{
    AxisClip clip(s);
    FigureAlpha group(s);
    elpsln(s, position(px), position(py), rx, ry, alpha, beta, theta, 1, close);
}

// rlrec and rlrnd: the corner (x, y) and the opposite corner (x + w, y - h).
bool user_rectangle(PlotState *s, double x, double y, double w, double h, int scaled, int *box)
{
    const double xs[2] = {x, x + w}, ys[2] = {y, y - h};
    double px[2], py[2];
    if (!user_points(s, xs, ys, 2, scaled, px, py)) return false;
    box[0] = position(px[0]);
    box[1] = position(py[0]);
    box[2] = user_size(s, w, px[0], px[1]);
    box[3] = user_size(s, h, py[0], py[1]);
    return true;
}

} // namespace

extern "C" {

VXL_API void rlcirc(double x, double y, double r)
{
    PlotState *s = jqqlev(2, 3, "rlcirc");
    if (s == nullptr) return;
    const double xs[2] = {x, x + r}, ys[2] = {y, y};
    double px[2], py[2];
    if (!user_points(s, xs, ys, 2, 1, px, py)) return;
    const int radius = user_size(s, r, px[0], px[1]);
    curved(s, px[0], py[0], radius, radius, 0.0, 360.0, 0.0, 0);
}

VXL_API void rlell(double x, double y, double a, double b)
{
    PlotState *s = jqqlev(2, 3, "rlell");
    if (s == nullptr) return;
    const double xs[2] = {x, x + a}, ys[2] = {y, y + b};
    double px[2], py[2];
    if (!user_points(s, xs, ys, 2, 1, px, py)) return;
    curved(s, px[0], py[0], user_size(s, a, px[0], px[1]), user_size(s, b, py[0], py[1]), 0.0, 360.0, 0.0, 0);
}

VXL_API void rlarc(double x, double y, double a, double b, double alpha, double beta, double theta)
{
    PlotState *s = jqqlev(2, 3, "rlarc");
    if (s == nullptr) return;
    const double xs[3] = {x, x + a, x}, ys[3] = {y, y, y + b};
    double px[3], py[3];
    if (!user_points(s, xs, ys, 3, 1, px, py)) return;
    curved(s, px[0], py[0], user_size(s, a, px[0], px[1]), user_size(s, b, py[0], py[2]), alpha, beta, theta, 0);
}

VXL_API void rlpie(double x, double y, double r, double alpha, double beta)
{
    PlotState *s = jqqlev(2, 3, "rlpie");
    if (s == nullptr) return;
    const double xs[2] = {x, x + r}, ys[2] = {y, y};
    double px[2], py[2];
    if (!user_points(s, xs, ys, 2, 1, px, py)) return;
    const int radius = user_size(s, r, px[0], px[1]);
    curved(s, px[0], py[0], radius, radius, alpha, beta, 0.0, 1);
}

VXL_API void rlrec(double x, double y, double w, double h)
{
    PlotState *s = jqqlev(2, 3, "rlrec");
    if (s == nullptr) return;
    int box[4];
    if (!user_rectangle(s, x, y, w, h, 1, box)) return;
    AxisClip clip(s);
    InternalCoordinates internal(s);
    rectan(box[0], box[1], box[2], box[3]);
}

VXL_API void rlrnd(double x, double y, double w, double h, int irnd)
{
    PlotState *s = jqqlev(2, 3, "rlrnd");
    if (s == nullptr) return;
    int box[4];
    if (!user_rectangle(s, x, y, w, h, 2, box)) return;
    AxisClip clip(s);
    InternalCoordinates internal(s);
    rndrec(box[0], box[1], box[2], box[3], irnd);
}

VXL_API void rlsec(double x, double y, double r1, double r2, double alpha, double beta, int colour)
{
    PlotState *s = jqqlev(2, 3, "rlsec");
    if (s == nullptr) return;
    double px[3], py[3];
    qqpos2(s, x, y, &px[0], &py[0]);
    qqpos2(s, x + r1, y, &px[1], &py[1]);
    qqpos2(s, x + r2, y, &px[2], &py[2]);
    const int inner = user_size(s, r1, px[0], px[1]), outer = user_size(s, r2, px[0], px[2]);
    InternalCoordinates internal(s);
    sector(position(px[0]), position(py[0]), inner, outer, alpha, beta, colour);
}

VXL_API void rlpoin(double x, double y, int nb, int nh, int colour)
{
    PlotState *s = jqqlev(2, 3, "rlpoin");
    if (s == nullptr || ckpkt2(s, x, y) != 0) return;
    double px, py;
    qqrel2(s, x, y, &px, &py);
    const double cx = position(px), cy = position(py);
    const double hb = std::fabs(nb / 2.0), hh = std::fabs(nh / 2.0);
    KeepCurrentColour keep(s);
    dbox(s, cx - hb, cy - hh, cx + hb, cy + hh, colour);
}

VXL_API void rlarea(const double *x, const double *y, int n)
{
    PlotState *s = jqqlev(2, 3, "rlarea");
    if (s == nullptr) return;
    if (x == nullptr || y == nullptr) return warnin(s, Warning::BadParameter);
    if (n < 1) return;
    double local[2 * kLocalPoints];
    double *px = local;
    if (n > kLocalPoints) {
        px = static_cast<double *>(std::malloc(2 * static_cast<size_t>(n) * sizeof(double)));
        if (px == nullptr) return warnin(s, Warning::NoMemory);
    }
    double *py = px + n;
    if (user_points(s, x, y, n, n, px, py)) {
        bool degenerate = true;
        for (int i = 1; i < n; ++i)
            if (px[i] != px[0] || py[i] != py[0]) degenerate = false;
        AxisClip clip(s);
        if (degenerate) {
            // A polygon that is one point shows as that point.
            if (s->pattern_outline == 1 || s->pattern_kind != 0) {
                KeepCurrentColour keep(s);
                strtqq(s, px[0], py[0]);
                connqq(s, px[0], py[0]);
            }
        } else {
            if (s->pattern_outline == 1) arealx(s, px, py, n);
            if (s->pattern_kind != 0) dareaf(s, px, py, n);
        }
    }
    if (px != local) std::free(px);
}

} // extern "C"
