// Drawing on the current axis system: grid lines at the ticks, the polar
// grid of circles and rays, the lines of constant resistance and reactance
// of a Smith chart, lines and axes through the origin, and the filling of
// the axis system with its background colour.
#include <algorithm>
#include <cmath>

#include "charts/axes.h"
#include "charts/round_axes.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/device_ops.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"

namespace {

constexpr int kPolar = 1, kSmith = 4;
// More grid circles than this are a mistake of the step, as with ticks:
// none are drawn.
constexpr double kMaxCircles = 1000000;

enum class Through { Both, X, Y };

int rounded(double v) { return sat_int(v + 0.5); }

bool linear(const PlotState *s) { return s->axis_scale_log[0] != 1 && s->axis_scale_log[1] != 1; }

// Whether the true range of axis i holds 0 strictly inside.
bool zero_inside(const PlotState *s, int i)
{
    const double eps = s->coord_epsilon;
    return s->axis_true_range[i][0] + eps < 0 && s->axis_true_range[i][1] - eps > 0;
}

// The plot y of the line y = 0 and the plot x of the line x = 0.
double zero_y(PlotState *s)
{
    double x, y;
    qqrel2(s, s->axis_scaling[0][0], 0, &x, &y);
    return y;
}

double zero_x(PlotState *s)
{
    double x, y;
    qqrel2(s, 0, s->axis_scaling[1][0], &x, &y);
    return x;
}

// Distance of the plot point of the user point (v, 0), rounded, from the
// centre: the radius of a grid circle. The whole distance, not only its x
// part, so that the circles of a polar system whose angle 0 points up or
// down have their radii too.
int grid_radius(PlotState *s, double v, int cx, int cy)
{
    double x, y;
    qqrel2(s, v, 0, &x, &y);
    const double dx = rounded(x) - static_cast<double>(cx), dy = rounded(y) - static_cast<double>(cy);
    return rounded(std::sqrt(dx * dx + dy * dy));
}

void polar_grid(PlotState *s, int ncircles, int nrays)
{
    if (!linear(s)) {
        qqerror(s, Warning::NonLinearScaling, "Non linear scaling");
        return;
    }
    const bool polar = s->axis_system_type == kPolar;
    int cx, cy;
    if (polar) {
        cx = s->axis_origin[0];
        cy = s->axis_origin[1];
    } else {
        const double eps = s->coord_epsilon;
        const double (*t)[2] = s->axis_true_range;
        if (t[0][0] - eps > 0 || t[0][1] + eps < 0 || t[1][0] - eps > 0 || t[1][1] + eps < 0) {
            qqerror(s, Warning::NoScalingOrigin, "No origin found in axis system scaling");
            return;
        }
        double x, y;
        qqrel2(s, 0, 0, &x, &y);
        cx = rounded(x);
        cy = rounded(y);
        sclpax(s, 0);
    }
    const int64_t pattern = s->pattern_current;
    qqshdpat(s, 0);
    const double end = s->axis_scaling[0][1];
    if (ncircles > 0) {
        const double d = s->axis_scaling[0][3] / ncircles;
        const double count = end / d + 0.0001;
        if (count < kMaxCircles) {
            const int n = sat_int(count);
            for (int i = 1; i <= n; ++i) {
                const int r = grid_radius(s, i * d, cx, cy);
                if (r != 0) round_circle(s, cx, cy, r);
            }
        }
    }
    if (nrays > 0) {
        const double r = grid_radius(s, end, cx, cy);
        for (int k = 1; k <= nrays; ++k) {
            const double a = k * 360.0 / nrays * s->coord_deg_to_rad;
            strtqq(s, cx, cy);
            connqq(s, cx + std::cos(a) * r, cy - std::sin(a) * r);
        }
        qqstrk(s);
    }
    qqshdpat(s, pattern);
    if (!polar) sclpax(s, 1);
}

// One line of constant real or imaginary part of a Smith chart: the
// impedances (re, t) (or (t, im)) for n values of t from t1 to t2.
void smith_line(const char *routine, double fixed, double t1, double t2, int n, bool real_fixed)
{
    PlotState *s = jqqlev(2, 3, routine);
    if (s == nullptr) return;
    if (s->axis_system_type != kSmith) {
        qqerror(s, Warning::Graf3dConfusion, "No call to GRAFR before");
        return;
    }
    const bool resistances_ok = real_fixed ? fixed >= 0 : t1 >= 0 && t2 >= 0;
    if (n < 2 || !resistances_ok || !std::isfinite(fixed) || !std::isfinite(t1) || !std::isfinite(t2)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double t = t1 + i * (t2 - t1) / (n - 1);
        double x, y;
        if (real_fixed) qqrel2(s, fixed, t, &x, &y);
        else qqrel2(s, t, fixed, &x, &y);
        if (i == 0) strtqq(s, x, y);
        else connqq(s, x, y);
    }
    qqstrk(s);
}

void daxgit(const char *routine, Through mode)
{
    PlotState *s = jqqlev(2, 3, routine);
    if (s == nullptr) return;
    const int colour = s->colour_current;
    const int flag = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    const int ax = s->axis_pos[0], ay = s->axis_pos[1];
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    if (mode != Through::Y && zero_inside(s, 1)) {
        const int y0 = rounded(zero_y(s));
        lineqq(s, ax, y0, ax + nx - 1, y0);
    }
    if (mode != Through::X && zero_inside(s, 0)) {
        const int x0 = rounded(zero_x(s));
        lineqq(s, x0, ay, x0, ay - ny + 1);
    }
    s->coord_internal_flag = flag;
    if (s->colour_current != colour) qqsclr(s, colour);
}

// Axis i (0 X, 1 Y) with its scaling, length and ticks, but no labels,
// from the plot point (x, y).
void cross_axis(PlotState *s, int i, int x, int y)
{
    const double *v = s->axis_scaling[i];
    const int type = s->label_type[i];
    s->label_type[i] = 0;
    daxis(s, v[0], v[1], v[2], v[3], s->axis_length[i], "", 0, x, y, 0, i + 1);
    s->label_type[i] = type;
}

void dcross(const char *routine, Through mode)
{
    PlotState *s = jqqlev(2, 3, routine);
    if (s == nullptr) return;
    if (mode != Through::Y && zero_inside(s, 1)) cross_axis(s, 0, s->axis_pos[0], rounded(zero_y(s)));
    if (mode != Through::X && zero_inside(s, 0)) cross_axis(s, 1, rounded(zero_x(s)), s->axis_pos[1]);
}

} // namespace

extern "C" {

VXL_API void grid(int ix, int iy)
{
    PlotState *s = jqqlev(2, 3, "grid");
    if (s == nullptr) return;
    if (ix < 0) warni1(s, Warning::BadParameter, ix);
    if (iy < 0) warni1(s, Warning::BadParameter, iy);
    if (s->axis_system_type == kPolar) {
        const double rays = static_cast<double>(iy) * nintqq(360 / s->axis_scaling[1][3]);
        polar_grid(s, ix, sat_int(rays));
        return;
    }
    if (s->axis_system_type == kSmith) {
        qqerror(s, Warning::Graf3dConfusion, "Routine does not work for GRAFR");
        return;
    }
    const double *x = s->axis_scaling[0], *y = s->axis_scaling[1];
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    const int ax = s->axis_pos[0], ay = s->axis_pos[1];
    sclpax(s, 0);
    // Ticks as long as the axis system is wide or high are grid lines.
    markx(s, x[0], x[1], x[2], x[3], nx, 1 - ny, 1 - ny, ix, ax, ay, s->axis_scale_log[0], 0, 1);
    markx(s, y[0], y[1], y[2], y[3], ny, nx - 1, nx - 1, iy, ax, ay, s->axis_scale_log[1], 0, 2);
    sclpax(s, 1);
}

VXL_API void grdpol(int ncircles, int nrays)
{
    PlotState *s = jqqlev(2, 3, "grdpol");
    if (s == nullptr) return;
    if (ncircles < 0) warni1(s, Warning::BadParameter, ncircles);
    if (nrays < 0) warni1(s, Warning::BadParameter, nrays);
    polar_grid(s, ncircles, nrays);
}

VXL_API void gridre(double re, double im1, double im2, int n) { smith_line("gridre", re, im1, im2, n, true); }
VXL_API void gridim(double im, double re1, double re2, int n) { smith_line("gridim", im, re1, re2, n, false); }

VXL_API void axgit(void) { daxgit("axgit", Through::Both); }
VXL_API void xaxgit(void) { daxgit("xaxgit", Through::X); }
VXL_API void yaxgit(void) { daxgit("yaxgit", Through::Y); }

VXL_API void cross(void) { dcross("cross", Through::Both); }
VXL_API void xcross(void) { dcross("xcross", Through::X); }
VXL_API void ycross(void) { dcross("ycross", Through::Y); }

VXL_API void axsers(void)
{
    PlotState *s = jqqlev(2, 3, "axsers");
    if (s == nullptr) return;
    const int fill = s->axis_background_colour != -1 ? s->axis_background_colour : s->colour_background;
    const double r = s->dev_resolution;
    int m = 1;
    if (!vx_ops(s)->no_pixels && r > 0) m = std::max(1, rounded(1 / r));
    const long long w = static_cast<long long>(s->axis_length[0]) - 2LL * m;
    const long long h = static_cast<long long>(s->axis_length[1]) - 2LL * m;
    if (w < 1 || h < 1) return;
    const double x1 = static_cast<double>(s->axis_pos[0]) + m;
    const double y1 = static_cast<double>(s->axis_pos[1]) - s->axis_length[1] + 1 + m;
    const int colour = s->colour_current;
    const int flag = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    dbox(s, x1, y1, x1 + static_cast<double>(w) - 1, y1 + static_cast<double>(h) - 1, fill);
    s->coord_internal_flag = flag;
    if (s->colour_current != colour) qqsclr(s, colour);
}

} // extern "C"
