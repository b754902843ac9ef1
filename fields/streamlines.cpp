// Streamlines of 2D fields: the settings (stmmod, stmopt, stmval) and
// stmpts, the points of one streamline of a grid field.
#include "fields/streamlines.h"

#include <cmath>
#include <new>
#include <vector>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

// Keeps stream_max_points for the duration of a call that changes it.
class KeepMaxPoints {
public:
    explicit KeepMaxPoints(PlotState *s) : s_(s), saved_(s->stream_max_points) {}
    ~KeepMaxPoints() { s_->stream_max_points = saved_; }
    KeepMaxPoints(const KeepMaxPoints &) = delete;
    KeepMaxPoints &operator=(const KeepMaxPoints &) = delete;

private:
    PlotState *s_;
    int32_t saved_;
};

// The checks of a grid field shared by stream and stmpts: counts, then
// monotone coordinates.
bool grid_field_ok(PlotState *s, int nx, int ny, const double *xv, const double *yv)
{
    if (nx < 2) return warni1(s, 2, nx), false;
    if (ny < 2) return warni1(s, 2, ny), false;
    return jqqcmo(s, xv, nx) == 0 && jqqcmo(s, yv, ny) == 0;
}

} // namespace

extern "C" {

VXL_API void stmmod(const char *value, const char *option)
{
    PlotState *s = chkini("stmmod");
    const int k = jqqind(s, "INTE+CLOS+ARRO", 3, option);
    if (k == 0) return;
    if (k == 1) {
        const int m = jqqind(s, "EULE+RK2 +RK4 ", 3, value);
        if (m != 0) s->stream_integration = m - 1;
        return;
    }
    const int m = jqqind(s, "OFF +ON  ", 2, value);
    if (m == 0) return;
    (k == 2 ? s->stream_closure_test : s->stream_arrows) = m - 1;
}

VXL_API void stmopt(int n, const char *option)
{
    PlotState *s = chkini("stmopt");
    const int k = jqqind(s, "POIN+CLOS+ARRO+STRE+HITS+LICM+LICL", 7, option);
    if (k == 0) return;
    struct Setting {
        int32_t PlotState::*field;
        int min, max;
    };
    static const Setting settings[7] = {
        {&PlotState::stream_max_points, 2, 0},     {&PlotState::stream_closure_min_points, 2, 0},
        {&PlotState::stream_arrow_form, -2, 9999}, {&PlotState::stream_seed_directions, 4, 0},
        {&PlotState::lic_hits_limit, 1, 0},        {&PlotState::lic_kernel_moves, 1, 0},
        {&PlotState::lic_kernel_len, 1, 0},
    };
    const Setting &set = settings[k - 1];
    if (n < set.min || (set.max > set.min && n > set.max)) return warnin(s, 2);
    s->*set.field = n;
}

VXL_API void stmval(double x, const char *option)
{
    PlotState *s = chkini("stmval");
    const int k = jqqind(s, "STEP+DIST+TEST+CLOS+ARRO+LICS", 6, option);
    if (k == 0) return;
    static double PlotState::*const fields[6] = {&PlotState::stream_step,          &PlotState::stream_distance,
                                                 &PlotState::stream_test_factor,   &PlotState::stream_closure_distance,
                                                 &PlotState::stream_arrow_spacing, &PlotState::lic_step};
    const bool fraction = k == 3 || k == 4;
    const bool ok = fraction ? (x >= 0.0 && x <= 1.0) : (x > 0.0 && std::isfinite(x));
    if (!ok) return warnin(s, 2);
    s->*fields[k - 1] = x;
}

VXL_API void stmpts(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv, double x0,
                    double y0, double *xray, double *yray, int nmax, int *n)
{
    PlotState *s = jqqlev(1, 3, "stmpts");
    if (s == nullptr) return;
    *n = 0;
    if (nx < 2) return warni1(s, 2, nx);
    if (ny < 2) return warni1(s, 2, ny);
    if (nmax < 4) return warni1(s, 2, nmax);
    if (!grid_field_ok(s, nx, ny, xv, yv)) return;
    KeepMaxPoints keep(s);
    s->stream_max_points = nmax / 2;
    vx::GridField f(u, v, nx, ny, xv, yv);
    if (!f.inside(x0, y0)) return qqerror(s, 180, "Starting point is outside");
    const double start[2] = {x0, y0};
    const double width = f.x_extent();
    double *out[2] = {xray, yray};
    int nfwd = 0, nbwd = 0;
    vx::trace_streamline(f, start, width * s->stream_step, vx::trace_settings(s, width * s->stream_closure_distance),
                         out, &nfwd, &nbwd);
    if (nfwd > 0 && nbwd > 0) {
        // One line in flow direction: the backward points reversed (without
        // the repeated start point), then the forward part.
        try {
            std::vector<double> bx(xray + nfwd + 1, xray + nfwd + nbwd), by(yray + nfwd + 1, yray + nfwd + nbwd);
            for (int k = nfwd - 1; k >= 0; --k) {
                xray[k + nbwd - 1] = xray[k];
                yray[k + nbwd - 1] = yray[k];
            }
            for (int k = 0; k < nbwd - 1; ++k) {
                xray[k] = bx[nbwd - 2 - k];
                yray[k] = by[nbwd - 2 - k];
            }
        } catch (const std::bad_alloc &) {
            return warnin(s, 53);
        }
        *n = nfwd + nbwd - 1;
        return;
    }
    *n = nfwd + nbwd;
}

} // extern "C"
