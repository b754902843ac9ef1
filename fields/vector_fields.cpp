// Vector fields: vecfld draws vectors given at scattered points, vecmat
// vectors given on a grid and field arrows between given point pairs; vecclr
// and vecopt set the colour and the head of the arrows, which the
// streamlines use as well.
//
// Without a fixed length scale the vectors are scaled so that the longest
// one is as long as the smallest spacing of the points inside the axis
// system. That spacing comes from a sweep over the points sorted by x
// (scattered points) or from the sorted grid coordinates (grids), both
// giving the same value as comparing every pair.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "charts/axes.h"
#include "charts/colour_bar.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/vectors.h"

namespace {

constexpr int kVectorFieldMode = 1;

PlotState *field_guard(const char *routine, int ivec)
{
    PlotState *s = jqqlev(2, 3, routine);
    if (s == nullptr) return nullptr;
    if (s->plot_level == 3 && s->axis_system_type == 3) {
        warnin(s, Warning::Graf3dConfusion);
        return nullptr;
    }
    if (jqqval(s, ivec, -1, 9999) != 0) return nullptr;
    return s;
}

bool inside_axes(const PlotState *s, double x, double y)
{
    return x >= s->axis_true_range[0][0] && x <= s->axis_true_range[0][1] && y >= s->axis_true_range[1][0] &&
           y <= s->axis_true_range[1][1];
}

double length_of(double u, double v) { return std::sqrt(u * u + v * v); }

// The smallest distance above eps between two of the points: a sweep in
// x order keeps the points less than the best distance behind the current
// one, ordered by y, and looks only at those within the best distance in
// y. Repeated points are dropped first (their distance is 0).
double smallest_spacing(std::vector<std::pair<double, double>> pts, double eps)
{
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    double best = std::numeric_limits<double>::infinity();
    std::set<std::pair<double, double>> active; // (y, x)
    std::size_t left = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = pts[i].first, y = pts[i].second;
        while (left < i && x - pts[left].first >= best) {
            active.erase({pts[left].second, pts[left].first});
            ++left;
        }
        const double lo = std::isinf(best) ? -best : y - best;
        for (auto it = active.lower_bound({lo, -std::numeric_limits<double>::infinity()});
             it != active.end() && (std::isinf(best) || it->first <= y + best); ++it) {
            const double d = std::hypot(x - it->second, y - it->first);
            if (d > eps && d < best) best = d;
        }
        active.insert({y, x});
    }
    return best;
}

// The smallest gap above eps between sorted values; infinity when none.
double smallest_gap(std::vector<double> v, double eps)
{
    std::sort(v.begin(), v.end());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 1; k < v.size(); ++k)
        if (v[k] - v[k - 1] > eps) best = std::min(best, v[k] - v[k - 1]);
    return best;
}

double scale_from(const PlotState *s, double lmax, double dmin)
{
    if (lmax > s->coord_epsilon && std::isfinite(dmin)) return dmin / lmax;
    return 1.0;
}

double scattered_scale(const PlotState *s, const double *u, const double *v, const double *xp, const double *yp,
                       int n)
{
    if (s->vector_length_scale > s->coord_epsilon) return s->vector_length_scale;
    std::vector<std::pair<double, double>> pts;
    double lmax = 0.0;
    for (int k = 0; k < n; ++k) {
        if (!inside_axes(s, xp[k], yp[k])) continue;
        pts.push_back({xp[k], yp[k]});
        const double l = length_of(u[k], v[k]);
        if (l > lmax) lmax = l;
    }
    return scale_from(s, lmax, smallest_spacing(std::move(pts), s->coord_epsilon));
}

// On a grid the closest pair of points differs in one coordinate only, so
// the spacing is the smallest gap of the coordinates inside the axes.
double grid_scale(const PlotState *s, const double *u, const double *v, int nx, int ny, const double *xp,
                  const double *yp)
{
    if (s->vector_length_scale > s->coord_epsilon) return s->vector_length_scale;
    std::vector<double> xs, ys;
    std::vector<int> xi, yj;
    for (int i = 0; i < nx; ++i)
        if (xp[i] >= s->axis_true_range[0][0] && xp[i] <= s->axis_true_range[0][1]) xi.push_back(i);
    for (int j = 0; j < ny; ++j)
        if (yp[j] >= s->axis_true_range[1][0] && yp[j] <= s->axis_true_range[1][1]) yj.push_back(j);
    if (xi.empty() || yj.empty()) return 1.0;
    double lmax = 0.0;
    for (int i : xi)
        for (int j : yj) {
            const std::size_t k = static_cast<std::size_t>(i) * ny + j;
            const double l = length_of(u[k], v[k]);
            if (l > lmax) lmax = l;
        }
    for (int i : xi) xs.push_back(xp[i]);
    for (int j : yj) ys.push_back(yp[j]);
    const double dmin = std::min(smallest_gap(xs, s->coord_epsilon), smallest_gap(ys, s->coord_epsilon));
    return scale_from(s, lmax, dmin);
}

// At level 2 the colour scaling spans the lengths of all arrows.
void scale_colours(PlotState *s, const std::vector<double> &lengths)
{
    if (s->vector_colour != -2 || s->plot_level != 2) return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double l : lengths) {
        if (std::isnan(l)) continue;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    if (lo <= hi) setzpa(s, lo, hi);
}

// The arrows from (x1, y1) to (x2, y2) in user coordinates, clipped to the
// axis system, each in the colour of its length when asked for.
void draw_arrows(PlotState *s, const std::vector<double> &x1, const std::vector<double> &y1,
                 const std::vector<double> &x2, const std::vector<double> &y2, const std::vector<double> &lengths,
                 int ivec)
{
    scale_colours(s, lengths);
    KeepCurrentColour keep(s);
    s->coord_internal_flag = 1;
    sclpax(s, 0);
    for (std::size_t k = 0; k < x1.size(); ++k) {
        double px1, py1, px2, py2;
        qqpos2(s, x1[k], y1[k], &px1, &py1);
        qqpos2(s, x2[k], y2[k], &px2, &py2);
        if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) || !std::isfinite(py2)) continue;
        if (s->vector_colour == -2) qqsclr(s, jqqclr(s, lengths[k]));
        qqvec(s, px1, py1, px2, py2, ivec, kVectorFieldMode);
    }
    sclpax(s, 1);
    s->coord_internal_flag = 0;
}

} // namespace

extern "C" {

VXL_API void vecfld(const double *u, const double *v, const double *xp, const double *yp, int n, int ivec)
{
    PlotState *s = field_guard("vecfld", ivec);
    if (s == nullptr) return;
    if (n < 1) return warni1(s, Warning::BadParameter, n);
    if (jqqlog(s, xp, yp, n) != 0) return;
    chkscl(s, xp, yp, n);
    try {
        const double b = scattered_scale(s, u, v, xp, yp, n);
        std::vector<double> x1(xp, xp + n), y1(yp, yp + n), x2(n), y2(n), len(n);
        for (int k = 0; k < n; ++k) {
            x2[k] = xp[k] + b * u[k];
            y2[k] = yp[k] + b * v[k];
            len[k] = length_of(u[k], v[k]);
        }
        draw_arrows(s, x1, y1, x2, y2, len, ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

VXL_API void vecmat(const double *u, const double *v, int nx, int ny, const double *xp, const double *yp, int ivec)
{
    PlotState *s = field_guard("vecmat", ivec);
    if (s == nullptr) return;
    if (nx < 1) return warni1(s, Warning::BadParameter, nx);
    if (ny < 1) return warni1(s, Warning::BadParameter, ny);
    if (jqqlgx(s, xp, nx, 1) != 0 || jqqlgx(s, yp, ny, 2) != 0) return;
    try {
        const double b = grid_scale(s, u, v, nx, ny, xp, yp);
        const std::size_t total = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
        std::vector<double> x1(total), y1(total), x2(total), y2(total), len(total);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const std::size_t k = static_cast<std::size_t>(i) * ny + j;
                x1[k] = xp[i];
                y1[k] = yp[j];
                x2[k] = xp[i] + b * u[k];
                y2[k] = yp[j] + b * v[k];
                len[k] = length_of(u[k], v[k]);
            }
        draw_arrows(s, x1, y1, x2, y2, len, ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

VXL_API void field(const double *x1, const double *y1, const double *x2, const double *y2, int n, int ivec)
{
    PlotState *s = field_guard("field", ivec);
    if (s == nullptr) return;
    if (n < 1) return warnin(s, Warning::BadParameter);
    try {
        std::vector<double> ax, ay, bx, by, len;
        for (int k = 0; k < n; ++k) {
            const double xs[2] = {x1[k], x2[k]}, ys[2] = {y1[k], y2[k]};
            if (jqqlog(s, xs, ys, 2) != 0) continue;
            chkscl(s, xs, ys, 2);
            ax.push_back(x1[k]);
            ay.push_back(y1[k]);
            bx.push_back(x2[k]);
            by.push_back(y2[k]);
            len.push_back(length_of(x2[k] - x1[k], y2[k] - y1[k]));
        }
        draw_arrows(s, ax, ay, bx, by, len, ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

VXL_API void vecclr(int n)
{
    PlotState *s = chkini("vecclr");
    if (n < -2) return warni1(s, Warning::BadParameter, n);
    s->vector_colour = n;
}

VXL_API void vecopt(double x, const char *option)
{
    PlotState *s = chkini("vecopt");
    const int k = jqqind(s, "ANGL+SCAL+LENG+SIZE", 4, option);
    if (k == 0) return;
    switch (k) {
    case 1:
        if (!(x >= 0.0 && x <= 90.0)) return warnin(s, Warning::BadParameter);
        s->vector_head_angle = static_cast<int32_t>(x + 0.5);
        break;
    case 2:
        if (!(x >= 0.0)) return warnin(s, Warning::BadParameter);
        s->vector_length_scale = x;
        break;
    case 3:
        if (!(x >= 0.0 && x <= 1.0)) return warnin(s, Warning::BadParameter);
        s->vector_head_length = x;
        break;
    default:
        if (!(x > 0.0)) return warnin(s, Warning::BadParameter);
        s->vector_head_size = x;
        break;
    }
}

} // extern "C"
