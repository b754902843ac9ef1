// Triangulated and parametric shaded surfaces (surtri, surfcp) with their
// drawers of one side, and the point of a torus.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/user_code.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"

namespace {

// The absolute point of the parametric surface at (p, q).
void surface_point(PlotState *s, ParametricSurfaceFunction f, double p, double q, double out[3])
{
    const double x = f(p, q, 1), y = f(p, q, 2);
    qqbas3(s, x, y, f(p, q, 3), &out[0], &out[1], &out[2]);
}

// The number of steps of pstep from lo that the loop of a range may take
// (with a half step to spare), as a real: the loops never take more.
double steps_in_range(double lo, double hi, double step) { return std::trunc((hi - lo) / step + 1.5); }

} // namespace

void qqzfun3d(double u, double v, double r1, double r2, double h, double *x, double *y, double *z)
{
    const double rc = (r1 + r2) / 2, rt = (r2 - r1) / 2;
    *x = std::cos(u) * (rc + rt * std::cos(v));
    *y = std::sin(u) * (rc + rt * std::cos(v));
    *z = h / 2 * std::sin(v);
}

void qqsurtri(PlotState *s, const double *xray, const double *yray, const double *zray, int n, const int *i1ray,
              const int *i2ray, const int *i3ray, int ntri, int side)
{
    std::vector<double> ax(n), ay(n), az(n);
    for (int k = 0; k < n; ++k) qqbas3(s, xray[k], yray[k], zray[k], &ax[k], &ay[k], &az[k]);
    CellPainter painter(s, side);
    for (int t = 0; t < ntri; ++t) {
        const int v[3] = {i1ray[t] - 1, i2ray[t] - 1, i3ray[t] - 1};
        double x[3], y[3], z[3], w[3], rgb[9];
        for (int c = 0; c < 3; ++c) {
            x[c] = ax[v[c]];
            y[c] = ay[v[c]];
            z[c] = az[v[c]];
            w[c] = zray[v[c]];
        }
        if (painter.lit()) {
            double nx, ny, nz;
            qqgnvc(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], &nx, &ny, &nz, side);
            for (int c = 0; c < 3; ++c) painter.light_corner(x[c], y[c], z[c], nx, ny, nz, w[c], &rgb[3 * c]);
        }
        painter.cell(x, y, z, w, rgb, 3);
    }
}

void qqsurfcp(PlotState *s, ParametricSurfaceFunction zfun, double pmin, double pmax, double pstep, double qmin,
              double qmax, double qstep, int side)
{
    const UserCodeScope in_user_code(s);
    const double hp = pstep / 100, hq = qstep / 100;
    if (!(pmin < pmax)) {
        std::swap(pmin, pmax);
        pstep = -pstep;
    }
    if (!(qmin < qmax)) {
        std::swap(qmin, qmax);
        qstep = -qstep;
    }
    // The loops stop after their count of steps even where adding a step
    // no longer changes a large parameter.
    const double np = steps_in_range(pmin, pmax, pstep), nq = steps_in_range(qmin, qmax, qstep);
    CellPainter painter(s, side);
    double ip = 0;
    for (double p = pmin; p <= pmax - pstep / 2 && ip < np; p += pstep, ++ip) {
        double iq = 0;
        for (double q = qmin; q < qmax - qstep / 2 && iq < nq; q += qstep, ++iq) {
            const double cp[4] = {p, p + pstep, p + pstep, p};
            const double cq[4] = {q, q, q + qstep, q + qstep};
            double x[4], y[4], z[4], w[4], rgb[12];
            for (int c = 0; c < 4; ++c) {
                const double ux = zfun(cp[c], cq[c], 1), uy = zfun(cp[c], cq[c], 2);
                w[c] = zfun(cp[c], cq[c], 3);
                qqbas3(s, ux, uy, w[c], &x[c], &y[c], &z[c]);
            }
            if (!painter.lit()) {
                painter.cell(x, y, z, w, rgb, 4);
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                // The tangents as central differences of absolute points,
                // so that the normal is one of the surface as drawn.
                double a[3], b[3], e[3], f[3];
                surface_point(s, zfun, cp[c] + hp, cq[c], a);
                surface_point(s, zfun, cp[c] - hp, cq[c], b);
                surface_point(s, zfun, cp[c], cq[c] + hq, e);
                surface_point(s, zfun, cp[c], cq[c] - hq, f);
                double dp[3], dq[3];
                for (int d = 0; d < 3; ++d) {
                    dp[d] = (a[d] - b[d]) / (2 * hp);
                    dq[d] = (e[d] - f[d]) / (2 * hq);
                }
                double n[3] = {dp[1] * dq[2] - dp[2] * dq[1], dp[2] * dq[0] - dp[0] * dq[2],
                               dp[0] * dq[1] - dp[1] * dq[0]};
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                const double k = (len > 1e-30 ? 1 / len : 1) * (side == 1 ? -1 : 1);
                painter.light_corner(x[c], y[c], z[c], n[0] * k, n[1] * k, n[2] * k, w[c], &rgb[3 * c]);
            }
            painter.cell(x, y, z, w, rgb, 4);
        }
    }
}

extern "C" {

VXL_API void surtri(const double *xray, const double *yray, const double *zray, int n, const int *i1ray,
                    const int *i2ray, const int *i3ray, int ntri)
{
    PlotState *s = jqqlev(3, 3, "surtri");
    if (s == nullptr) return;
    if (ntri <= 0 || xray == nullptr || yray == nullptr || zray == nullptr || i1ray == nullptr ||
        i2ray == nullptr || i3ray == nullptr)
        return;
    // Every vertex number must name a point: checked once, before anything
    // is drawn.
    for (const int *ray : {i1ray, i2ray, i3ray})
        for (int t = 0; t < ntri; ++t)
            if (ray[t] < 1 || ray[t] > n) {
                warni1(s, Warning::BadParameter, ray[t]);
                return;
            }
    ShadedFrame frame;
    if (!shaded_begin(s, ntri, s->axis3d_scaling[2][0], s->axis3d_scaling[2][1], &frame)) return;
    shaded_passes(s, [&](int side) { qqsurtri(s, xray, yray, zray, n, i1ray, i2ray, i3ray, ntri, side); });
    shaded_end(s, frame);
}

VXL_API void surfcp(ParametricSurfaceFunction zfun, double pmin, double pmax, double pstep, double qmin, double qmax,
                    double qstep)
{
    PlotState *s = jqqlev(3, 3, "surfcp");
    if (s == nullptr || zfun == nullptr) return;
    // A range is walked from one limit to the other: a step of 0, one that
    // leads away from the other limit, or a limit that is not finite would
    // never end.
    const double lim[2][3] = {{pmin, pmax, pstep}, {qmin, qmax, qstep}};
    for (const auto &r : lim) {
        const bool finite = std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]);
        if (!finite || r[2] == 0 || (r[0] < r[1] && r[2] < 0) || (r[0] > r[1] && r[2] > 0)) {
            warnin(s, Warning::BadParameter);
            return;
        }
    }
    if (pmin == pmax || qmin == qmax) return;
    const double cells = steps_in_range(std::fmin(pmin, pmax), std::fmax(pmin, pmax), std::fabs(pstep)) *
                         steps_in_range(std::fmin(qmin, qmax), std::fmax(qmin, qmax), std::fabs(qstep));
    // More cells than a depth sort holds would take for ever to draw, into
    // whatever hides the surface.
    const int64_t polygons = cells < 4e18 ? static_cast<int64_t>(cells) : INT64_MAX / 4;
    if (shaded_capacity(s, polygons) > kDepthSortLimit) {
        warnin(s, Warning::NoMemory);
        return;
    }
    ShadedFrame frame;
    if (!shaded_begin(s, polygons, s->axis3d_scaling[2][0], s->axis3d_scaling[2][1], &frame)) return;
    shaded_passes(s, [&](int side) { qqsurfcp(s, zfun, pmin, pmax, pstep, qmin, qmax, qstep, side); });
    shaded_end(s, frame);
}

} // extern "C"
