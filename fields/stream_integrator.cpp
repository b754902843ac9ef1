// The streamline integrator: fixed arc-length steps along the unit
// direction of a field (Euler, midpoint or classical fourth-order
// Runge-Kutta), forwards and then backwards from the start point, with the
// closure test of the forward part. The field kinds differ only in how they
// find the direction and which points they accept.
#include "fields/streamlines.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "kernel/state.h"

namespace vx {

namespace {

constexpr int kMaxDim = 3;

// The next point q from p along the field with step h; false when a
// direction fails.
bool step(StreamField &f, int method, const double *p, double h, double *q)
{
    const int n = f.dimension();
    double d1[kMaxDim], d2[kMaxDim], d3[kMaxDim], d4[kMaxDim], t[kMaxDim];
    if (!f.direction(p, d1)) return false;
    if (method == 0) {
        for (int k = 0; k < n; ++k) q[k] = p[k] + h * d1[k];
        return true;
    }
    for (int k = 0; k < n; ++k) t[k] = p[k] + h / 2 * d1[k];
    if (!f.direction(t, d2)) return false;
    if (method == 1) {
        for (int k = 0; k < n; ++k) q[k] = p[k] + h * d2[k];
        return true;
    }
    for (int k = 0; k < n; ++k) t[k] = p[k] + h / 2 * d2[k];
    if (!f.direction(t, d3)) return false;
    for (int k = 0; k < n; ++k) t[k] = p[k] + h * d3[k];
    if (!f.direction(t, d4)) return false;
    for (int k = 0; k < n; ++k) q[k] = p[k] + h * (d1[k] / 6 + d2[k] / 3 + d3[k] / 3 + d4[k] / 6);
    return true;
}

double distance(const double *a, const double *b, int n)
{
    double s = 0;
    for (int k = 0; k < n; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

// One part from the start point stored at index `at`; returns the number of
// points stored, the start point included. closed is set when the closure
// test ended the part.
int trace_part(StreamField &f, const double *start, double h, const TraceSettings &t, bool closure,
               double *const *out, int at, bool *closed)
{
    const int n = f.dimension();
    double p[kMaxDim], q[kMaxDim];
    for (int k = 0; k < n; ++k) {
        p[k] = start[k];
        out[k][at] = p[k];
    }
    int count = 1;
    while (count < t.max_points) {
        if (!step(f, t.method, p, h, q)) break;
        bool finite = true;
        for (int k = 0; k < n; ++k) finite = finite && std::isfinite(q[k]);
        if (!finite || !f.accepts(q)) break;
        for (int k = 0; k < n; ++k) {
            out[k][at + count] = q[k];
            p[k] = q[k];
        }
        ++count;
        if (closure && count >= t.closure_min_points && distance(q, start, n) < t.closure_distance) {
            *closed = true;
            break;
        }
    }
    return count;
}

} // namespace

bool unit_direction(double *d, int n)
{
    double s = 0;
    for (int k = 0; k < n; ++k) s += d[k] * d[k];
    const double len = std::sqrt(s);
    if (!(len >= 1e-35) || !std::isfinite(len)) return false;
    for (int k = 0; k < n; ++k) d[k] /= len;
    return true;
}

KeepMaxPoints::KeepMaxPoints(PlotState *s) : s_(s), saved_(s->stream_max_points) {}

KeepMaxPoints::~KeepMaxPoints() { s_->stream_max_points = saved_; }

TraceSettings trace_settings(const PlotState *s, double closure_distance)
{
    TraceSettings t;
    t.method = s->stream_integration;
    t.max_points = s->stream_max_points;
    t.closure = s->stream_closure_test == 1;
    t.closure_min_points = s->stream_closure_min_points;
    t.closure_distance = closure_distance;
    return t;
}

void trace_streamline(StreamField &f, const double *start, double h, const TraceSettings &t, double *const *out,
                      int *nfwd, int *nbwd)
{
    *nfwd = *nbwd = 0;
    bool closed = false;
    int count = trace_part(f, start, h, t, t.closure, out, 0, &closed);
    *nfwd = count > 1 ? count : 0;
    if (closed) return;
    bool unused = false;
    count = trace_part(f, start, -h, t, false, out, *nfwd, &unused);
    *nbwd = count > 1 ? count : 0;
}

// ---- The grid field ------------------------------------------------------------------

namespace {

// Whether the values step evenly (to rounding), so that an interval is
// found by arithmetic.
bool evenly_spaced(const double *a, int n)
{
    const double step = (a[n - 1] - a[0]) / (n - 1);
    for (int k = 1; k < n; ++k)
        if (std::fabs(a[k] - (a[0] + k * step)) > 1e-9 * std::fabs(step) * n) return false;
    return true;
}

bool in_interval(const double *a, int i, double x)
{
    return (a[i] <= x && x <= a[i + 1]) || (a[i + 1] <= x && x <= a[i]);
}

} // namespace

GridField::GridField(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv)
    : StreamField(2), u_(u), v_(v), xv_(xv), yv_(yv), nx_(nx), ny_(ny), even_x_(evenly_spaced(xv, nx)),
      even_y_(evenly_spaced(yv, ny))
{
}

bool GridField::inside(double x, double y) const
{
    const bool in_x = (xv_[0] <= x && x <= xv_[nx_ - 1]) || (xv_[nx_ - 1] <= x && x <= xv_[0]);
    const bool in_y = (yv_[0] <= y && y <= yv_[ny_ - 1]) || (yv_[ny_ - 1] <= y && y <= yv_[0]);
    return in_x && in_y;
}

double GridField::x_extent() const
{
    double a = xv_[0], b = xv_[nx_ - 1];
    qqextr(&a, &b);
    return b - a;
}

namespace {

// The interval of x in a: the last one when it still holds x, else by
// index arithmetic on even coordinates or the search of qqitrv.
bool locate_interval(const double *a, int n, bool even, double x, int *last)
{
    if (!(x == x)) return false;
    if (in_interval(a, *last, x)) return true;
    int i = -1;
    if (even) {
        const double t = (x - a[0]) / (a[n - 1] - a[0]) * (n - 1);
        if (t >= -1 && t <= n) {
            const int g = std::min(std::max(static_cast<int>(std::floor(t)), 0), n - 2);
            for (int c = std::max(g - 1, 0); c <= std::min(g + 1, n - 2) && i < 0; ++c)
                if (in_interval(a, c, x)) i = c;
        }
    } else {
        i = qqitrv(a, n, x);
    }
    if (i < 0) return false;
    *last = i;
    return true;
}

bool within(const double *a, int n, double x)
{
    return (a[0] <= x && x <= a[n - 1]) || (a[n - 1] <= x && x <= a[0]);
}

} // namespace

bool GridField::locate(const double *a, int n, bool even, double x, int *last) const
{
    return locate_interval(a, n, even, x, last);
}

bool GridField::direction(const double *p, double *d)
{
    if (!locate(xv_, nx_, even_x_, p[0], &ci_) || !locate(yv_, ny_, even_y_, p[1], &cj_)) return false;
    const int i = ci_, j = cj_;
    const double t = (p[0] - xv_[i]) / (xv_[i + 1] - xv_[i]);
    const double s = (p[1] - yv_[j]) / (yv_[j + 1] - yv_[j]);
    const std::size_t k00 = static_cast<std::size_t>(i) * ny_ + j, k10 = k00 + ny_;
    auto blend = [&](const double *c) {
        return (1 - s) * ((1 - t) * c[k00] + t * c[k10]) + s * ((1 - t) * c[k00 + 1] + t * c[k10 + 1]);
    };
    d[0] = blend(u_);
    d[1] = blend(v_);
    return unit_direction(d, 2);
}

// ---- The 3D grid field -----------------------------------------------------------------

GridField3::GridField3(const double *u, const double *v, const double *w, int nx, int ny, int nz,
                       const double *xv, const double *yv, const double *zv)
    : StreamField(3), c_{u, v, w}, a_{xv, yv, zv}, n_{nx, ny, nz},
      even_{evenly_spaced(xv, nx), evenly_spaced(yv, ny), evenly_spaced(zv, nz)}
{
}

bool GridField3::inside(const double *p) const
{
    return within(a_[0], n_[0], p[0]) && within(a_[1], n_[1], p[1]) && within(a_[2], n_[2], p[2]);
}

void GridField3::bounds(double *box) const
{
    for (int k = 0; k < 3; ++k) {
        box[2 * k] = a_[k][0];
        box[2 * k + 1] = a_[k][n_[k] - 1];
        qqextr(&box[2 * k], &box[2 * k + 1]);
    }
}

bool GridField3::direction(const double *p, double *d)
{
    double t[3];
    for (int k = 0; k < 3; ++k) {
        if (!locate_interval(a_[k], n_[k], even_[k], p[k], &cell_[k])) return false;
        const double *a = a_[k];
        t[k] = (p[k] - a[cell_[k]]) / (a[cell_[k] + 1] - a[cell_[k]]);
    }
    const std::size_t ny = static_cast<std::size_t>(n_[1]), nz = static_cast<std::size_t>(n_[2]);
    const std::size_t k000 = (static_cast<std::size_t>(cell_[0]) * ny + cell_[1]) * nz + cell_[2];
    const std::size_t di = ny * nz, dj = nz;
    // Bilinear in x and y on the lower and the upper z plane, then linear
    // in z.
    auto plane = [&](const double *c, std::size_t k) {
        return (1 - t[1]) * ((1 - t[0]) * c[k] + t[0] * c[k + di]) + t[1] * ((1 - t[0]) * c[k + dj] + t[0] * c[k + di + dj]);
    };
    for (int m = 0; m < 3; ++m) d[m] = (1 - t[2]) * plane(c_[m], k000) + t[2] * plane(c_[m], k000 + 1);
    return unit_direction(d, 3);
}

// ---- The triangle field --------------------------------------------------------------

TriangleField::TriangleField(const double *u, const double *v, const double *x, const double *y, const int *i1,
                             const int *i2, const int *i3, int ntri)
    : StreamField(2), u_(u), v_(v), x_(x), y_(y), i1_(i1), i2_(i2), i3_(i3), ntri_(ntri)
{
}

// The triangle of (x, y) and its weights: the last one found when it still
// holds the point, else the first in list order (qqstmtri).
bool TriangleField::locate(double x, double y, double *wu, double *wv)
{
    auto holds = [&](int t) {
        const int a = i1_[t] - 1, b = i2_[t] - 1, c = i3_[t] - 1;
        return jqqbcc(x, y, x_[a], y_[a], x_[b], y_[b], x_[c], y_[c], wu, wv) == 1;
    };
    if (last_ >= 0 && holds(last_)) return true;
    for (int t = 0; t < ntri_; ++t)
        if (t != last_ && holds(t)) {
            last_ = t;
            return true;
        }
    return false;
}

bool TriangleField::direction(const double *p, double *d)
{
    double wu, wv;
    if (!locate(p[0], p[1], &wu, &wv)) return false;
    const int a = i1_[last_] - 1, b = i2_[last_] - 1, c = i3_[last_] - 1;
    d[0] = u_[a] + wv * (u_[b] - u_[a]) + wu * (u_[c] - u_[a]);
    d[1] = v_[a] + wv * (v_[b] - v_[a]) + wu * (v_[c] - v_[a]);
    return unit_direction(d, 2);
}

bool TriangleField::accepts(const double *p)
{
    double wu, wv;
    return locate(p[0], p[1], &wu, &wv);
}

void TriangleField::bounds(double *box) const
{
    box[0] = box[2] = std::numeric_limits<double>::infinity();
    box[1] = box[3] = -box[0];
    const int *lists[3] = {i1_, i2_, i3_};
    for (int t = 0; t < ntri_; ++t)
        for (const int *list : lists) {
            const int k = list[t] - 1;
            box[0] = std::min(box[0], x_[k]);
            box[1] = std::max(box[1], x_[k]);
            box[2] = std::min(box[2], y_[k]);
            box[3] = std::max(box[3], y_[k]);
        }
}

} // namespace vx

int jqqbcc(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3, double *wu,
           double *wv)
{
    const double e0x = x3 - x1, e0y = y3 - y1, e1x = x2 - x1, e1y = y2 - y1, e2x = px - x1, e2y = py - y1;
    const double d00 = e0x * e0x + e0y * e0y, d11 = e1x * e1x + e1y * e1y, d01 = e0x * e1x + e0y * e1y;
    const double d02 = e0x * e2x + e0y * e2y, d12 = e1x * e2x + e1y * e2y;
    const double den = d00 * d11 - d01 * d01;
    // Also false for a NaN: no weight comes from a degenerate triangle.
    if (!(std::fabs(den) >= 1e-35)) return 0;
    *wu = (d11 * d02 - d01 * d12) / den;
    *wv = (d00 * d12 - d01 * d02) / den;
    return *wu >= 0 && *wv >= 0 && *wu + *wv <= 1 ? 1 : 0;
}

int qqitrv(const double *a, int n, double x)
{
    // The first value at or past x in the array's order; the interval ends
    // there (or starts there when x is the first value).
    const bool ascending = a[n - 1] > a[0];
    const double *k = ascending ? std::lower_bound(a, a + n, x) : std::lower_bound(a, a + n, x, std::greater<double>());
    const int i = static_cast<int>(k - a);
    if (i == n) return -1;
    if (i == 0) return a[0] == x ? 0 : -1;
    return i - 1;
}

void qqextr(double *a, double *b)
{
    if (*b < *a) {
        const double t = *a;
        *a = *b;
        *b = t;
    }
}
