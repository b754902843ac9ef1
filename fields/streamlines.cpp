// Streamlines of 2D fields: the settings (stmmod, stmopt, stmval), stream
// and stmtri, which draw streamlines of a grid and of a triangulated field
// from given or evenly spaced seeds, and stmpts, the points of one
// streamline of a grid field.
#include "fields/streamlines.h"

#include <cmath>
#include <functional>
#include <new>
#include <vector>

#include "fields/stream_grid.h"
#include "fields/triangle_data.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/vectors.h"

namespace {

// The checks of a grid field shared by stream and stmpts: counts, then
// monotone coordinates.
bool grid_field_ok(PlotState *s, int nx, int ny, const double *xv, const double *yv)
{
    if (nx < 2) return warni1(s, Warning::BadParameter, nx), false;
    if (ny < 2) return warni1(s, Warning::BadParameter, ny), false;
    return jqqcmo(s, xv, nx) == 0 && jqqcmo(s, yv, ny) == 0;
}

// Arrows along one part of a streamline (plot coordinates): the first
// where the walked length passes c / 2, then every c, each on the segment
// that passes the mark and pointing along the flow. While the point that
// passes the mark lies within c / 10 of the end of the last arrow, no arrow
// is drawn and the walk is measured on from the same previous point.
struct ArrowWalk {
    double c = 0;
    int code = -1;
    bool have_last = false;
    double last_x = 0, last_y = 0;

    void part(PlotState *s, const double *px, const double *py, int n, bool forward)
    {
        double sum = 0;
        bool first = true;
        int prev = 0;
        for (int k = 1; k < n; ++k) {
            sum += std::hypot(px[k] - px[prev], py[k] - py[prev]);
            if (!(sum > (first ? c / 2 : c))) {
                prev = k;
                continue;
            }
            if (have_last && std::hypot(px[k] - last_x, py[k] - last_y) < c / 10) continue;
            const int from = forward ? prev : k, to = forward ? k : prev;
            qqvec(s, px[from], py[from], px[to], py[to], code, 2);
            have_last = true;
            last_x = px[to];
            last_y = py[to];
            sum = 0;
            first = false;
            prev = k;
        }
    }
};

// A streamline reaches the page as plot coordinates.
void to_plot(PlotState *s, const double *xs, const double *ys, int n, std::vector<double> &px,
             std::vector<double> &py)
{
    px.resize(static_cast<std::size_t>(n));
    py.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) qqrel2(s, xs[k], ys[k], &px[k], &py[k]);
}

void polyline(PlotState *s, const double *px, const double *py, int n)
{
    if (n < 2) return;
    strtqq(s, px[0], py[0]);
    for (int k = 1; k < n; ++k) connqq(s, px[k], py[k]);
}

// Streamlines of f from the given seeds, or evenly spaced ones when n is
// 0, clipped to the axis system.
void draw_streamlines(PlotState *s, vx::StreamField &f, const double *box, const double *xs, const double *ys, int n,
                      long nfirst, const std::function<void(long, double *)> &first_seed)
{
    const double width = box[1] - box[0];
    const double h = width * s->stream_step;
    const vx::TraceSettings t = vx::trace_settings(s, width * s->stream_closure_distance);
    sclpax(s, 0);
    if (n == 0) {
        seed_streamlines(s, f, box, h, t, nfirst, first_seed);
    } else {
        try {
            vx::TraceArrays w(t.max_points);
            for (int k = 0; k < n; ++k) {
                const double start[2] = {xs[k], ys[k]};
                if (!(start[0] >= box[0] && start[0] <= box[1] && start[1] >= box[2] && start[1] <= box[3]) ||
                    !f.accepts(start)) {
                    qqerror(s, Warning::StartOutside, "Starting point is outside");
                    continue;
                }
                w.trace(f, start, h, t);
                qqstm2(s, w.x.data(), w.y.data(), w.nfwd, w.nbwd);
            }
        } catch (const std::bad_alloc &) {
            warnin(s, Warning::NoMemory);
        }
    }
    sclpax(s, 1);
}

} // namespace

void qqstm2(PlotState *s, const double *xs, const double *ys, int nfwd, int nbwd)
{
    if (nfwd + nbwd == 0) return;
    KeepCurrentColour keep(s);
    std::vector<double> px, py;
    to_plot(s, xs, ys, nfwd + nbwd, px, py);
    polyline(s, px.data(), py.data(), nfwd);
    polyline(s, px.data() + nfwd, py.data() + nfwd, nbwd);
    if (s->stream_arrows != 1) return;
    if (s->vector_colour >= 0) qqsclr(s, s->vector_colour);
    ArrowWalk walk;
    walk.c = s->axis_length[0] * s->stream_arrow_spacing;
    // The special form -2 belongs to 3D streamlines; in the plane it is the
    // head of vecopt.
    walk.code = s->stream_arrow_form == -2 ? -1 : s->stream_arrow_form;
    s->coord_internal_flag = 1;
    walk.part(s, px.data(), py.data(), nfwd, true);
    walk.part(s, px.data() + nfwd, py.data() + nfwd, nbwd, false);
    s->coord_internal_flag = 0;
}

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
    if (n < set.min || (set.max > set.min && n > set.max)) return warnin(s, Warning::BadParameter);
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
    if (!ok) return warnin(s, Warning::BadParameter);
    s->*fields[k - 1] = x;
}

VXL_API void stream(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv,
                    const double *xs, const double *ys, int n)
{
    PlotState *s = jqqlev(2, 3, "stream");
    if (s == nullptr || !grid_field_ok(s, nx, ny, xv, yv) || n < 0) return;
    vx::GridField f(u, v, nx, ny, xv, yv);
    double box[4] = {xv[0], xv[nx - 1], yv[0], yv[ny - 1]};
    qqextr(&box[0], &box[1]);
    qqextr(&box[2], &box[3]);
    draw_streamlines(s, f, box, xs, ys, n, static_cast<long>(nx) * ny, [&](long k, double *p) {
        p[0] = xv[k / ny];
        p[1] = yv[k % ny];
    });
}

VXL_API void stmtri(const double *u, const double *v, const double *x, const double *y, int n, const int *i1,
                    const int *i2, const int *i3, int ntri, const double *xs, const double *ys, int nseed)
{
    PlotState *s = jqqlev(2, 3, "stmtri");
    if (s == nullptr) return;
    if (n <= 3) return warni1(s, Warning::BadParameter, n);
    if (ntri <= 1) return warni1(s, Warning::BadParameter, ntri);
    if (nseed < 0) return;
    const vx::TriangleData d{x, y, u, n, i1, i2, i3, ntri};
    if (!d.indices_valid(s)) return;
    vx::TriangleField f(u, v, x, y, i1, i2, i3, ntri);
    double box[4];
    f.bounds(box);
    draw_streamlines(s, f, box, xs, ys, nseed, ntri, [&](long t, double *p) {
        p[0] = x[i1[t] - 1];
        p[1] = y[i1[t] - 1];
    });
}

VXL_API void stmpts(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv, double x0,
                    double y0, double *xray, double *yray, int nmax, int *n)
{
    PlotState *s = jqqlev(1, 3, "stmpts");
    if (s == nullptr) return;
    *n = 0;
    if (nx < 2) return warni1(s, Warning::BadParameter, nx);
    if (ny < 2) return warni1(s, Warning::BadParameter, ny);
    if (nmax < 4) return warni1(s, Warning::BadParameter, nmax);
    if (!grid_field_ok(s, nx, ny, xv, yv)) return;
    vx::KeepMaxPoints keep(s);
    s->stream_max_points = nmax / 2;
    vx::GridField f(u, v, nx, ny, xv, yv);
    if (!f.inside(x0, y0)) return qqerror(s, Warning::StartOutside, "Starting point is outside");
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
            return warnin(s, Warning::NoMemory);
        }
        *n = nfwd + nbwd - 1;
        return;
    }
    *n = nfwd + nbwd;
}

} // extern "C"
