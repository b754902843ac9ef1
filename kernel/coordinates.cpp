// User coordinates to plot coordinates: qqpos2 for every kind of 2D axis
// system, the page-origin rule, the user projection callback and the public
// conversions pos2pt, x2dpos, y2dpos and getrco.
#include "kernel/coordinates.h"

#include <climits>
#include <cmath>

#include "include/vexlar.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/point_loops.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"

namespace {

constexpr int kPolar = 1;
constexpr int kSmith = 4;
constexpr double kLinearLimit = 1000000.0;

// Brings infinities to the limits as well, but NaN fails both comparisons and passes through
// unchanged.
double clamp_linear(double v)
{
    if (v < -kLinearLimit) return -kLinearLimit;
    if (v > kLinearLimit) return kLinearLimit;
    return v;
}

// A value on a logarithmic axis as its logarithm (or the replacement value,
// already a logarithm, for values that are not positive).
double axis_value(const PlotState *s, int axis, double v)
{
    // The result is in the units of axis_scaling, which a logarithmic axis therefore holds as
    // logarithms. Without replacement, 0 gives minus infinity and a negative value NaN, which
    // clamp_linear does not stop; hence such values must be rejected earlier.
    if (s->axis_scale_log[axis] != 1) return v;
    if (v <= 0.0 && s->axis_log_replace_on == 1) return s->axis_log_replace_value;
    return std::log10(v);
}

// x is the radius and y the angle in radians. The start counts quarter turns: with start 1 and y =
// 0 the angle is pi / 2, which puts the point straight above the origin, since py grows downwards
// and the sine is subtracted.
void polar(const PlotState *s, double x, double y, double *px, double *py)
{
    const double pi = s->coord_pi;
    const double r = x * s->coord_user_to_plot[0];
    const double start = s->axis_polar_start * pi / 2.0;
    const double a = s->axis_polar_clockwise == 1 ? 2.0 * pi - y + start : y + start;
    *px = s->axis_origin[0] + r * std::cos(a);
    *py = s->axis_origin[1] - r * std::sin(a);
}

// py of qqpos2 in the caller's convention of the page origin.
double flipped(const PlotState *s, double py)
{
    // Coordinates marked as internal already count from the top, so turning them over again would
    // misplace them.
    if (s->page_origin_bottom == 1 && s->coord_internal_flag != 1) return s->page_height - py;
    return py;
}

} // namespace

void qqpos2(PlotState *s, double x, double y, double *px, double *py)
{
    const int type = s->axis_system_type;
    // When map_forward returns false, the point falls through to the plain axes of qqrel2, so px
    // and py are set either way.
    if (type != kPolar && type != kSmith && type != 0 && s->proj_type != 0 && map_forward(s, x, y, px, py)) return;
    qqrel2(s, x, y, px, py);
}

void qqrel2(PlotState *s, double x, double y, double *px, double *py)
{
    const int type = s->axis_system_type;
    if (type == kPolar) {
        polar(s, x, y, px, py);
        return;
    }
    const double *f = s->coord_user_to_plot;
    // u and v run from -1 to 1 inside the chart; adding 1 measures them from its left and lower
    // edges. The centre, u = v = 0, lies f[0] right of f[2] and f[1] above f[3].
    if (type == kSmith) {
        double u, v;
        vx_reflection_coefficient(s, x, y, &u, &v);
        *px = (u + 1.0) * f[0] + f[2];
        *py = f[3] - (v + 1.0) * f[1];
        return;
    }
    // Distance from the axis start times scale plus offset: with start 10, f[0] = 50 and f[2] =
    // 200, x = 12 gives 2 * 50 + 200 = 300. For y the product is subtracted, because plot
    // coordinates grow downwards.
    const double ux = axis_value(s, 0, x);
    const double uy = axis_value(s, 1, y);
    *px = clamp_linear((ux - s->axis_scaling[0][0]) * f[0] + f[2]);
    *py = clamp_linear(f[3] - (uy - s->axis_scaling[1][0]) * f[1]);
}

void vx_rel2_points(PlotState *s, const double *x, const double *y, int n, double *px, double *py)
{
    const int type = s->axis_system_type;
    // A single logarithmic axis sends both coordinates through qqrel2 point by point; the fast
    // path needs both axes linear.
    if (type == kPolar || type == kSmith || s->axis_scale_log[0] == 1 || s->axis_scale_log[1] == 1) {
        for (int i = 0; i < n; ++i) qqrel2(s, x[i], y[i], &px[i], &py[i]);
        return;
    }
    // qqrel2's sums in the order of vx_scale_values: f[3] - d f[1] is
    // f[3] + d (-f[1]), exactly.
    const double *f = s->coord_user_to_plot;
    vx_scale_values(x, n, s->axis_scaling[0][0], f[0], f[2], kLinearLimit, px);
    vx_scale_values(y, n, s->axis_scaling[1][0], -f[1], f[3], kLinearLimit, py);
}

int jqqyvl(const PlotState *s, int y)
{
    if (s->page_origin_bottom != 1 || s->coord_internal_flag == 1) return y;
    // Subtracting in 64 bits avoids int overflow: a page height of 2000 and y = -2147483647 give
    // 2147485647, which is then limited to INT_MAX.
    const long long v = static_cast<long long>(s->page_height) - y;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void vx_reflection_coefficient(PlotState *s, double x, double y, double *u, double *v)
{
    constexpr double kTiny = 1e-35;
    if (s->axis_smith_admittance == 1) {
        // The reciprocal of x + iy is (x - iy) / m. For an admittance near 0 the impedance grows
        // without bound and the coefficient tends to 1, which is returned directly instead of
        // dividing by m.
        const double m = x * x + y * y;
        if (m < kTiny) {
            *u = 1.0;
            *v = 0.0;
            return;
        }
        x = x / m;
        y = -y / m;
    }
    // (z - 1) / (z + 1) = ((x - 1) + iy) ((x + 1) - iy) / |z + 1|^2
    const double d = (x + 1.0) * (x + 1.0) + y * y;
    // At z = -1 the quotient has a pole, so a fixed point is returned. Elsewhere, z = i gives d =
    // 2, u = (-1 + 1) / 2 = 0 and v = (1 + 1) / 2 = 1.
    if (d < kTiny) {
        *u = -1.0;
        *v = 0.0;
        return;
    }
    *u = ((x - 1.0) * (x + 1.0) + y * y) / d;
    *v = (y * (x + 1.0) - (x - 1.0) * y) / d;
}

extern "C" {

// Works at any level, and without a plot state it yields 0, 0. Either output pointer may be null.
VXL_API void pos2pt(double x, double y, double *xp, double *yp)
{
    PlotState *s = qqgglb();
    double px = 0.0, py = 0.0;
    if (s != nullptr) {
        qqpos2(s, x, y, &px, &py);
        py = flipped(s, py);
    }
    if (xp) *xp = px;
    if (yp) *yp = py;
}

// Needs both coordinates, since in polar, Smith and map systems the plot x depends on y too. The
// page-origin rule does not affect x.
VXL_API double x2dpos(double x, double y)
{
    PlotState *s = jqqlev(2, 3, "x2dpos");
    if (!s) return 0.0;
    double px, py;
    qqpos2(s, x, y, &px, &py);
    return px;
}

VXL_API double y2dpos(double x, double y)
{
    PlotState *s = jqqlev(2, 3, "y2dpos");
    if (!s) return 0.0;
    double px, py;
    qqpos2(s, x, y, &px, &py);
    // Applies the same page-origin rule as pos2pt, so both give the same y for a point.
    return flipped(s, py);
}

VXL_API void setcbk(ProjectionCallback fn, const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "setcbk");
    if (!s) return;
    if (jqqind(s, "MYPR", 1, keyword) == 0) return;
    // Stored in the window record rather than in the plot state; the pointer is kept as given,
    // null included.
    vx_window_record(s)->cb_projection = fn;
}

VXL_API void getrco(double x, double y, double *u, double *v)
{
    PlotState *s = jqqlev(1, 3, "getrco");
    if (!s) return;
    // Local results let the caller pass null for the part that is not wanted.
    double a, b;
    vx_reflection_coefficient(s, x, y, &a, &b);
    if (u) *u = a;
    if (v) *v = b;
}

} // extern "C"
