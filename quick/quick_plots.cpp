// Quick plots: a whole plot in one call. Each opens the plot when none is
// open, frames the page, scales its axes from the data (or from the fixed
// scaling of qplscl), draws, writes the title lines and ends the plot. They
// are built only from public routines, so that a quick plot writes exactly
// what the same calls written out by a script write.
#include <algorithm>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr int kMaxBars = 100;
constexpr int kDefaultLevels = 8;
constexpr int kSolidPattern = 16;
constexpr const char *kAxisNames[3] = {"X", "Y", "Z"};

// The values that the axis system routine gets for one axis: the fixed
// scaling of qplscl, or zeros that automatic scaling replaces.
struct AxisScale {
    double a = 0, e = 0, first = 0, step = 0;
};

// Opening: the screen when neither a plot nor a device is there, the plot
// when none is open, the page border and the device's own font.
void open_plot(PlotState *s, bool choose_device = true)
{
    if (choose_device && s->plot_level == 0 && s->dev_code == 0) metafl("cons");
    if (s->plot_level == 0) vxlini();
    pagera();
    hwfont();
}

// The scaling of axis k (0 X, 1 Y, 2 Z): fixed, or automatic from the n
// values.
AxisScale scale_axis(PlotState *s, int k, const double *values, int n)
{
    AxisScale v;
    if (s->quickplot_scale_set[k] == 1) {
        v.a = s->quickplot_scale_min[k];
        v.e = s->quickplot_scale_max[k];
        v.first = s->quickplot_scale_first[k];
        v.step = s->quickplot_scale_step[k];
    } else {
        setscl(values, n, kAxisNames[k]);
    }
    return v;
}

// Closing: the title lines, then the end of the plot.
void close_plot()
{
    title();
    vxlfin();
}

// The guard of every quick plot; a count below 1 is refused with warning
// 2 before anything is opened.
PlotState *guard_count(const char *name, int n)
{
    PlotState *s = jqqlev(0, 3, name);
    if (s != nullptr && n < 1) {
        warni1(s, Warning::BadParameter, n);
        return nullptr;
    }
    return s;
}

PlotState *guard_matrix(const char *name, int nx, int ny)
{
    PlotState *s = jqqlev(0, 3, name);
    if (s == nullptr) return nullptr;
    if (nx < 1 || ny < 1) {
        warni1(s, Warning::BadParameter, nx < 1 ? nx : ny);
        return nullptr;
    }
    return s;
}

// S for X and Y, graf and the curve: what qplot, qplsca and qplcrv FIRS
// share after opening.
void curve_in_new_axes(PlotState *s, const double *x, const double *y, int n)
{
    const AxisScale sx = scale_axis(s, 0, x, n);
    const AxisScale sy = scale_axis(s, 1, y, n);
    graf(sx.a, sx.e, sx.first, sx.step, sy.a, sy.e, sy.first, sy.step);
    curve(x, y, n);
}

// The X and Y scaling of a matrix: 1..nx and 1..ny.
void matrix_axes(PlotState *s, int nx, int ny, AxisScale *sx, AxisScale *sy)
{
    const double xr[2] = {1.0, static_cast<double>(nx)};
    const double yr[2] = {1.0, static_cast<double>(ny)};
    *sx = scale_axis(s, 0, xr, 2);
    *sy = scale_axis(s, 1, yr, 2);
}

// The matrix's smallest and largest value.
void matrix_range(const double *z, int nx, int ny, double *zmin, double *zmax)
{
    const long count = static_cast<long>(nx) * ny;
    const auto mm = std::minmax_element(z, z + count);
    *zmin = *mm.first;
    *zmax = *mm.second;
}

} // namespace

extern "C" {

VXL_API void qplot(const double *x, const double *y, int n)
{
    PlotState *s = guard_count("qplot", n);
    if (s == nullptr) return;
    open_plot(s);
    curve_in_new_axes(s, x, y, n);
    close_plot();
}

VXL_API void qplsca(const double *x, const double *y, int n)
{
    PlotState *s = guard_count("qplsca", n);
    if (s == nullptr) return;
    open_plot(s);
    // Symbols only: set once the plot is open, since vxlini resets it.
    incmrk(-1);
    curve_in_new_axes(s, x, y, n);
    close_plot();
}

VXL_API void qplcrv(const double *x, const double *y, int n, const char *opt)
{
    PlotState *s = guard_count("qplcrv", n);
    if (s == nullptr) return;
    const int which = jqqind(s, "FIRS+NEXT+LAST", 3, opt);
    if (which == 0) return;
    if (which == 1) {
        open_plot(s);
        curve_in_new_axes(s, x, y, n);
        title();
        sendbf();
        return;
    }
    if (jqqlev(2, 3, "qplcrv") == nullptr) return;
    curve(x, y, n);
    if (which == 2)
        sendbf();
    else
        vxlfin();
}

VXL_API void qplpie(const double *x, int n)
{
    PlotState *s = guard_count("qplpie", n);
    if (s == nullptr) return;
    open_plot(s);
    chnpie("both");
    for (int i = 1; i <= 30; ++i) patcyc(i, kSolidPattern);
    labels("none", "pie");
    piegrf(" ", 0, x, n);
    endgrf();
    shdpat(0);
    color("fore");
    chnpie("none");
    labels("data", "pie");
    labpos("external", "pie");
    piegrf(" ", 0, x, n);
    close_plot();
}

VXL_API void qplbar(const double *y, int n)
{
    PlotState *s = guard_count("qplbar", n);
    if (s == nullptr) return;
    if (s->plot_level == 0 && s->dev_code == 0) metafl("cons");
    if (n > kMaxBars) {
        jqqlev(0, 3, "qplbar");
        qqerror(s, Warning::TooManyPoints, "Too many points");
        n = kMaxBars;
    }
    double pos[kMaxBars], zero[kMaxBars], top[kMaxBars];
    double ymin = 0.0, ymax = 0.0;
    for (int i = 0; i < n; ++i) {
        pos[i] = i + 1;
        zero[i] = 0.0;
        top[i] = y[i];
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    open_plot(s, false);
    const double xr[2] = {0.5, n + 0.5};
    // Negative bars need room below 0 as positive ones above it; a Y range
    // from 0 to 0 would be widened to -1..1 and cut the bars off.
    const double yr[2] = {1.5 * ymin, 1.5 * ymax};
    const AxisScale sx = scale_axis(s, 0, xr, 2);
    const AxisScale sy = scale_axis(s, 1, yr, 2);
    graf(sx.a, sx.e, sx.first, sx.step, sy.a, sy.e, sy.first, sy.step);
    shdpat(kSolidPattern);
    labpos("outside", "bars");
    labels("second", "bars");
    bars(pos, zero, top, n);
    color("fore");
    close_plot();
}

VXL_API void qplclr(const double *z, int nx, int ny)
{
    PlotState *s = guard_matrix("qplclr", nx, ny);
    if (s == nullptr) return;
    open_plot(s);
    AxisScale sx, sy;
    matrix_axes(s, nx, ny, &sx, &sy);
    const AxisScale sz = scale_axis(s, 2, z, nx * ny);
    autres(nx, ny);
    graf3(sx.a, sx.e, sx.first, sx.step, sy.a, sy.e, sy.first, sy.step, sz.a, sz.e, sz.first, sz.step);
    crvmat(z, nx, ny, 1, 1);
    close_plot();
}

VXL_API void qplsur(const double *z, int nx, int ny)
{
    PlotState *s = guard_matrix("qplsur", nx, ny);
    if (s == nullptr) return;
    open_plot(s);
    AxisScale sx, sy;
    matrix_axes(s, nx, ny, &sx, &sy);
    const AxisScale sz = scale_axis(s, 2, z, nx * ny);
    graf3d(sx.a, sx.e, sx.first, sx.step, sy.a, sy.e, sy.first, sy.step, sz.a, sz.e, sz.first, sz.step);
    surmat(z, nx, ny, 1, 1);
    close_plot();
}

VXL_API void qplcon(const double *z, int nx, int ny, int nlev)
{
    PlotState *s = guard_matrix("qplcon", nx, ny);
    if (s == nullptr) return;
    if (s->plot_level == 0 && s->dev_code == 0) metafl("cons");
    if (nlev < 1) {
        jqqlev(0, 3, "qplcon");
        qqerror(s, Warning::BadLevelCount, "Bad number of levels");
        nlev = kDefaultLevels;
    }
    double zmin, zmax;
    matrix_range(z, nx, ny, &zmin, &zmax);
    const double step = nlev >= 2 ? (zmax - zmin) / (nlev - 1) : 0.0;
    open_plot(s, false);
    AxisScale sx, sy;
    matrix_axes(s, nx, ny, &sx, &sy);
    labels("float", "contour");
    graf(sx.a, sx.e, sx.first, sx.step, sy.a, sy.e, sy.first, sy.step);
    height(static_cast<int>(25 / s->page_unit_factor + 0.5));
    for (int i = 0; i < nlev; ++i) conmat(z, nx, ny, zmin + i * step);
    height(static_cast<int>(36 / s->page_unit_factor + 0.5));
    close_plot();
}

VXL_API void qplscl(double a, double e, double first, double step, const char *axes)
{
    PlotState *s = jqqlev(0, 3, "qplscl");
    if (s == nullptr || axes == nullptr) return;
    char key[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && axes[i] != '\0'; ++i)
        key[i] = static_cast<char>(axes[i] >= 'a' && axes[i] <= 'z' ? axes[i] - 'a' + 'A' : axes[i]);
    static const char *const kReset[3] = {"XRE", "YRE", "ZRE"};
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(key, kReset[k]) == 0) {
            s->quickplot_scale_set[k] = 0;
            return;
        }
    if (std::strcmp(key, "RES") == 0) {
        std::fill_n(s->quickplot_scale_set, 3, 0);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (std::strchr(key, kAxisNames[k][0]) == nullptr) continue;
        s->quickplot_scale_set[k] = 1;
        s->quickplot_scale_min[k] = a;
        s->quickplot_scale_max[k] = e;
        s->quickplot_scale_first[k] = first;
        s->quickplot_scale_step[k] = step;
    }
}

} // extern "C"
