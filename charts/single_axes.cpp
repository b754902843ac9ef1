// Single axes anywhere on the page (xaxis, yaxis and their logarithmic
// twins) and the conversions of single coordinates between user and plot
// units of the current axis system.
#include <cmath>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"

namespace {

constexpr int kPolar = 1;

void single_axis(const char *routine, double a, double e, double org, double step, int len, const char *name,
                 int side, int nx, int ny, int log, int kind)
{
    PlotState *s = jqqlev(1, 3, routine);
    if (s == nullptr) return;
    if (jqqval(s, side, 0, 1) != 0) return;
    const int y = jqqyvl(s, ny);
    if (erraxs(s, a, e, org, step, len, nx, y) != 0) return;
    // The axis stands on its own: the crossing or polar layout of an open
    // axis system must not move its name or drop its labels at 0, and its
    // labels are measured with its own scaling.
    const int i = kind - 1;
    const int type = s->axis_system_type, crossed = s->axis_crossed, scale = s->axis_scale_log[i];
    s->axis_system_type = 0;
    s->axis_crossed = 0;
    s->axis_scale_log[i] = log;
    daxis(s, a, e, org, step, len, name != nullptr ? name : "", side, nx, y, log, kind);
    s->axis_system_type = type;
    s->axis_crossed = crossed;
    s->axis_scale_log[i] = scale;
}

// A value on axis i as the scaling holds it: its logarithm on a
// logarithmic axis.
double scaled(const PlotState *s, int i, double v) { return s->axis_scale_log[i] == 1 ? std::log10(v) : v; }

double unscaled(const PlotState *s, int i, double v) { return s->axis_scale_log[i] == 1 ? std::pow(10.0, v) : v; }

// The plot y of y before the page-origin rule, for the Y queries, which
// refuse polar systems.
bool plot_y(PlotState *s, double y, double *py)
{
    if (s->axis_system_type == kPolar) {
        qqerror(s, Warning::PolarUnsupported, "Routine does not work for polar axis systems");
        return false;
    }
    const double *f = s->coord_user_to_plot;
    *py = f[3] - (scaled(s, 1, y) - s->axis_scaling[1][0]) * f[1];
    return true;
}

} // namespace

extern "C" {

VXL_API void xaxis(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny)
{
    single_axis("xaxis", a, e, org, step, len, name, side, nx, ny, 0, 1);
}

VXL_API void yaxis(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny)
{
    single_axis("yaxis", a, e, org, step, len, name, side, nx, ny, 0, 2);
}

VXL_API void xaxlg(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny)
{
    single_axis("xaxlg", a, e, org, step, len, name, side, nx, ny, 1, 1);
}

VXL_API void yaxlg(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny)
{
    single_axis("yaxlg", a, e, org, step, len, name, side, nx, ny, 1, 2);
}

VXL_API double xposn(double x)
{
    PlotState *s = jqqlev(2, 3, "xposn");
    if (s == nullptr) return 0;
    const double *f = s->coord_user_to_plot;
    return f[0] * (scaled(s, 0, x) - s->axis_scaling[0][0]) + f[2];
}

VXL_API int nxposn(double x)
{
    PlotState *s = jqqlev(2, 3, "nxposn");
    if (s == nullptr) return 0;
    const double *f = s->coord_user_to_plot;
    return sat_int((scaled(s, 0, x) - s->axis_scaling[0][0]) * f[0] + f[2] + 0.5);
}

VXL_API double yposn(double y)
{
    PlotState *s = jqqlev(2, 3, "yposn");
    double py;
    if (s == nullptr || !plot_y(s, y, &py)) return 0;
    if (s->page_origin_bottom == 1 && s->coord_internal_flag != 1) return s->page_height - py;
    return py;
}

VXL_API int nyposn(double y)
{
    PlotState *s = jqqlev(2, 3, "nyposn");
    double py;
    if (s == nullptr || !plot_y(s, y, &py)) return 0;
    return jqqyvl(s, sat_int(py + 0.5));
}

VXL_API double xinvrs(int nx)
{
    PlotState *s = jqqlev(2, 3, "xinvrs");
    if (s == nullptr) return 0;
    return unscaled(s, 0, (nx - static_cast<double>(s->axis_pos[0])) / s->coord_user_to_plot[0] + s->axis_scaling[0][0]);
}

VXL_API double yinvrs(int ny)
{
    PlotState *s = jqqlev(2, 3, "yinvrs");
    if (s == nullptr) return 0;
    const double v = (s->axis_pos[1] - static_cast<double>(jqqyvl(s, ny))) / s->coord_user_to_plot[1];
    return unscaled(s, 1, v + s->axis_scaling[1][0]);
}

} // extern "C"
