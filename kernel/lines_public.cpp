// The public line routines in plot coordinates: lines, polylines, pen moves
// and polygon outlines with fills.
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"

namespace {

// The page-origin rule for a y given in plot units.
double page_y(const PlotState *s, double y)
{
    if (s->page_origin_bottom == 1 && s->coord_internal_flag != 1) return s->page_height - y;
    return y;
}

// The pen routines in plot coordinates: guard, page-origin rule, pipeline.
void to_point(const char *name, double x, double y, void (*step)(PlotState *, double, double))
{
    PlotState *s = jqqlev(1, 3, name);
    if (s != nullptr) step(s, x, page_y(s, y));
}

// A user point as plot point: nothing when it cannot be scaled on a
// logarithmic axis (jqqlog warns); points outside the axis range are
// reported and used all the same.
bool user_point(PlotState *s, const double *x, const double *y, int n, double *px, double *py)
{
    if (jqqlog(s, x, y, n) != 0) return false;
    chkscl(s, x, y, n);
    for (int i = 0; i < n; ++i) qqpos2(s, x[i], y[i], &px[i], &py[i]);
    return true;
}

void to_user_point(const char *name, double x, double y, void (*step)(PlotState *, double, double))
{
    PlotState *s = jqqlev(2, 3, name);
    if (s == nullptr) return;
    double px, py;
    if (user_point(s, &x, &y, 1, &px, &py)) step(s, px, py);
}

// Polygons up to this size need no allocation.
constexpr int kLocalPoints = 8;

} // namespace

extern "C" {

VXL_API void line(int nx1, int ny1, int nx2, int ny2)
{
    PlotState *s = jqqlev(1, 3, "line");
    if (s == nullptr) return;
    lineqq(s, nx1, jqqyvl(s, ny1), nx2, jqqyvl(s, ny2));
}

VXL_API void strtpt(double x, double y) { to_point("strtpt", x, y, strtqq); }
VXL_API void connpt(double x, double y) { to_point("connpt", x, y, connqq); }
VXL_API void xmove(double x, double y) { to_point("xmove", x, y, qqmove); }
VXL_API void xdraw(double x, double y) { to_point("xdraw", x, y, vx_draw_unmerged); }

VXL_API void rlstrt(double x, double y) { to_user_point("rlstrt", x, y, strtqq); }
VXL_API void rlconn(double x, double y) { to_user_point("rlconn", x, y, connqq); }

VXL_API void rline(double x1, double y1, double x2, double y2)
{
    PlotState *s = jqqlev(2, 3, "rline");
    if (s == nullptr) return;
    const double x[2] = {x1, x2}, y[2] = {y1, y2};
    double px[2], py[2];
    if (!user_point(s, x, y, 2, px, py)) return;
    const int colour = s->colour_current;
    sclpax(s, 0);
    strtqq(s, px[0], py[0]);
    connqq(s, px[1], py[1]);
    sclpax(s, 1);
    if (s->colour_current != colour) qqsclr(s, colour);
}

VXL_API void areaf(const int *nx, const int *ny, int n)
{
    PlotState *s = jqqlev(1, 3, "areaf");
    if (s == nullptr) return;
    if (n < 1) return;
    double local[2 * kLocalPoints];
    double *x = local;
    if (n > kLocalPoints) {
        x = static_cast<double *>(std::malloc(2 * static_cast<size_t>(n) * sizeof(double)));
        if (x == nullptr) {
            warnin(s, Warning::NoMemory);
            return;
        }
    }
    double *y = x + n;
    for (int i = 0; i < n; ++i) {
        x[i] = nx[i];
        y[i] = jqqyvl(s, ny[i]);
    }
    vx_areaf(s, x, y, n);
    if (x != local) std::free(x);
}

} // extern "C"

void vx_areaf(PlotState *s, double *x, double *y, int n)
{
    if (n < 1) return;
    bool degenerate = true; // fewer than two points, or all of them equal
    for (int i = 1; i < n; ++i)
        if (x[i] != x[0] || y[i] != y[0]) degenerate = false;
    const bool blend = s->colour_alpha_auto == 1 && s->colour_alpha != 255;
    if (blend) vx_alpha_group(s, 1);
    if (degenerate) {
        if (s->pattern_outline == 1 || s->pattern_kind != 0) {
            strtqq(s, x[0], y[0]);
            connqq(s, x[0], y[0]);
        }
    } else {
        if (s->pattern_outline == 1) arealx(s, x, y, n);
        if (s->pattern_kind != 0) dareaf(s, x, y, n);
    }
    if (blend) vx_alpha_group(s, 2);
}
