// Gridding of scattered data: getmat spreads points over a regular matrix
// by inverse-distance weights within a window of grid cells (mdfmat).
#include <cmath>
#include <cstddef>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// The 0-based grid columns (or rows) of the window around the fractional
// 1-based position f with half-width w, limited to 0 .. count - 1; false
// when none is left. The limits are applied before the conversion to int,
// so that far-off points convert no value beyond the int range.
bool window(double f, int w, int count, int *first, int *last)
{
    double lo = std::trunc(f - w) + 1, hi = std::trunc(f + w);
    if (!(lo <= count) || !(hi >= 1)) return false;
    if (lo < 1) lo = 1;
    if (hi > count) hi = count;
    if (lo > hi) return false;
    *first = static_cast<int>(lo) - 1;
    *last = static_cast<int>(hi) - 1;
    return true;
}

} // namespace

extern "C" {

VXL_API void getmat(const double *x, const double *y, const double *z, int n, double *zmat, int nx, int ny,
                    double zval, int *imat, double *wmat)
{
    PlotState *s = jqqlev(2, 3, "getmat");
    if (s == nullptr) return;
    if (nx < 2 || ny < 2 || n < 1) {
        warni1(s, Warning::BadParameter, nx < 2 ? nx : ny < 2 ? ny : n);
        return;
    }
    double xmin, xmax, ymin, ymax;
    if (s->surface_matrix_range_given == 1) {
        xmin = s->surface_matrix_range[0], xmax = s->surface_matrix_range[1];
        ymin = s->surface_matrix_range[2], ymax = s->surface_matrix_range[3];
    } else if (s->axis_system_type == 3) {
        xmin = s->axis3d_scaling[0][0], xmax = s->axis3d_scaling[0][1];
        ymin = s->axis3d_scaling[1][0], ymax = s->axis3d_scaling[1][1];
    } else {
        xmin = s->axis_scaling[0][0], xmax = s->axis_scaling[0][1];
        ymin = s->axis_scaling[1][0], ymax = s->axis_scaling[1][1];
    }
    if (s->axis_scale_log[0] == 1) xmin = std::pow(10.0, xmin), xmax = std::pow(10.0, xmax);
    if (s->axis_scale_log[1] == 1) ymin = std::pow(10.0, ymin), ymax = std::pow(10.0, ymax);
    const double dx = (xmax - xmin) / (nx - 1), dy = (ymax - ymin) / (ny - 1);

    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    for (std::size_t k = 0; k < cells; ++k) {
        zmat[k] = 0;
        imat[k] = 0;
        wmat[k] = 0;
    }
    const int wx = s->contour_gridding_window[0], wy = s->contour_gridding_window[1];
    const double p = s->contour_gridding_power;
    for (int k = 0; k < n; ++k) {
        const double xk = x[k], yk = y[k], zk = z[k];
        if (std::isnan(xk) || std::isnan(yk) || std::isnan(zk)) continue;
        int i0, i1, j0, j1;
        if (!window((xk - xmin) / dx + 1, wx, nx, &i0, &i1) || !window((yk - ymin) / dy + 1, wy, ny, &j0, &j1))
            continue;
        for (int i = i0; i <= i1; ++i) {
            const double gx = xmin + i * dx;
            for (int j = j0; j <= j1; ++j) {
                const double gy = ymin + j * dy;
                const double d2 = (xk - gx) * (xk - gx) + (yk - gy) * (yk - gy);
                const std::size_t e = static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) + j;
                if (d2 == 0) {
                    // A point on the grid point gives its value exactly.
                    zmat[e] = zk;
                    imat[e] = -1;
                } else if (imat[e] != -1) {
                    const double w = 1 / std::pow(std::sqrt(d2), p);
                    imat[e] += 1;
                    zmat[e] += w * zk;
                    wmat[e] += w;
                }
            }
        }
    }
    for (std::size_t k = 0; k < cells; ++k) {
        if (imat[k] == 0)
            zmat[k] = zval;
        else if (imat[k] > 0)
            zmat[k] /= wmat[k];
    }
}

VXL_API void mdfmat(int nx, int ny, double w)
{
    PlotState *s = chkini("mdfmat");
    if (nx < 1 || ny < 1 || !(w > 0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->contour_gridding_window[0] = nx;
    s->contour_gridding_window[1] = ny;
    s->contour_gridding_power = w;
}

} // extern "C"
