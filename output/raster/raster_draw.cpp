// Thin and smoothed lines, dots, polygon fill, circles and triangles of the
// memory raster.
#include "output/raster/raster_draw.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_core.h"

namespace {

constexpr int kMaxCrossings = 99;

int pen_width(const WindowRecord *r) { return std::max(1, r->dev_line_width); }

// Offset of the pen's parallel j (2..width): +1, -1, +2, -2, ...; the sign
// alternates after every step.
int64_t pen_offset(int j) { return (j % 2 == 0 ? 1 : -1) * static_cast<int64_t>(j / 2); }

// A horizontal (row fixed, columns a..b) or vertical (column fixed, rows
// a..b) run with the pen's parallels. While clipping is on a run whose
// fixed coordinate lies outside the clip rectangle draws nothing.
void straight_run(WindowRecord *r, const RasterInk &ink, bool horizontal, int64_t fixed, int64_t a, int64_t b,
                  int width)
{
    if (a > b) std::swap(a, b);
    const RasterBox box = raster_line_box(r);
    if (box.empty()) return;
    const int64_t fixed_lo = horizontal ? box.y1 : box.x1, fixed_hi = horizontal ? box.y2 : box.x2;
    if (r->dev_clip_active != 0 && (fixed < fixed_lo || fixed > fixed_hi)) return;
    a = std::max<int64_t>(a, horizontal ? box.x1 : box.y1);
    b = std::min<int64_t>(b, horizontal ? box.x2 : box.y2);
    if (a > b) return;
    auto run = [&](int64_t f) {
        if (f < fixed_lo || f > fixed_hi) return;
        if (horizontal)
            raster_span(r, ink, box, f, a, b);
        else
            raster_column(r, ink, box, f, a, b);
    };
    run(fixed);
    for (int j = 2; j <= width; ++j) run(fixed + pen_offset(j));
}

// Bresenham's walk. The error starts at minus half the major difference;
// after k steps the minor coordinate has moved ceil((e0 + k m) / M) times
// (when that is positive), so the walk can start at the first step inside
// the box instead of stepping through everything outside it.
void walk_segment(WindowRecord *r, const RasterInk &ink, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width,
                  bool from_first)
{
    const RasterBox box = raster_line_box(r);
    if (box.empty()) return;
    const bool ymajor = std::llabs(y1 - y0) >= std::llabs(x1 - x0);
    if (!from_first && (ymajor ? y1 < y0 : x1 < x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t major0 = ymajor ? y0 : x0, minor0 = ymajor ? x0 : y0;
    const int64_t major_d = ymajor ? y1 - y0 : x1 - x0, minor_d = ymajor ? x1 - x0 : y1 - y0;
    const int64_t big = std::llabs(major_d), small = std::llabs(minor_d);
    const int64_t step_major = major_d >= 0 ? 1 : -1, step_minor = minor_d >= 0 ? 1 : -1;
    const int64_t lo = ymajor ? box.y1 : box.x1, hi = ymajor ? box.y2 : box.x2;
    const int64_t mlo = ymajor ? box.x1 : box.y1, mhi = ymajor ? box.x2 : box.y2;
    int64_t kmin = step_major > 0 ? lo - major0 : major0 - hi;
    int64_t kmax = step_major > 0 ? hi - major0 : major0 - lo;
    kmin = std::max<int64_t>(kmin, 0);
    kmax = std::min<int64_t>(kmax, big);
    if (kmin > kmax) return;

    const __int128 e = static_cast<__int128>(-(big / 2)) + static_cast<__int128>(kmin) * small;
    const int64_t moved = (e > 0 && big > 0) ? static_cast<int64_t>((e + big - 1) / big) : 0;
    int64_t err = static_cast<int64_t>(e - static_cast<__int128>(moved) * big);
    int64_t major = major0 + step_major * kmin, minor = minor0 + step_minor * moved;
    for (int64_t k = kmin; k <= kmax; ++k) {
        if (minor >= mlo && minor <= mhi)
            raster_put(r, ink, static_cast<int>(ymajor ? minor : major), static_cast<int>(ymajor ? major : minor));
        for (int j = 2; j <= width; ++j) {
            const int64_t m = minor + pen_offset(j);
            if (m >= mlo && m <= mhi)
                raster_put(r, ink, static_cast<int>(ymajor ? m : major), static_cast<int>(ymajor ? major : m));
        }
        major += step_major;
        err += small;
        if (err > 0) {
            minor += step_minor;
            err -= big;
        }
    }
}

void thin_segment(WindowRecord *r, const RasterInk &ink, int x0, int y0, int x1, int y1, int width, bool fast)
{
    if (y0 == y1) {
        straight_run(r, ink, true, y0, x0, x1, width);
    } else if (x0 == x1) {
        straight_run(r, ink, false, x0, y0, y1, width);
    } else {
        walk_segment(r, ink, x0, y0, x1, y1, width, fast);
    }
}

// Mix the current colour into pixel (x, y) with weight w (0..1).
void blend_pixel(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t x, int64_t y, double w)
{
    if (!box.contains(x, y)) return;
    uint8_t *p = r->dev_pixels + raster_offset(r, static_cast<int>(x), static_cast<int>(y));
    for (int c = 0; c < 3; ++c) {
        const double v = (ink.rgb[c] - p[c]) * w + p[c];
        p[c] = static_cast<uint8_t>(std::clamp(raster_snap(v), 0, 255));
    }
    p[3] = r->dev_alpha;
}

void smooth_segment(WindowRecord *r, const RasterInk &ink, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (y0 == y1 || x0 == x1) {
        straight_run(r, ink, y0 == y1, y0 == y1 ? y0 : x0, y0 == y1 ? x0 : y0, y0 == y1 ? x1 : y1, 1);
        return;
    }
    const RasterBox box = raster_clip(r);
    if (box.empty()) return;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (std::llabs(dx) == std::llabs(dy)) {
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int64_t sy = y1 > y0 ? 1 : -1;
        const int64_t kmin = std::max<int64_t>(0, box.x1 - x0), kmax = std::min<int64_t>(x1 - x0, box.x2 - x0);
        for (int64_t k = kmin; k <= kmax; ++k) raster_put_in(r, ink, box, x0 + k, y0 + sy * k);
        return;
    }
    raster_put_in(r, ink, box, x0, y0);
    raster_put_in(r, ink, box, x1, y1);
    const bool ymajor = std::llabs(dy) > std::llabs(dx);
    if (ymajor ? y1 < y0 : x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t major0 = ymajor ? y0 : x0, big = ymajor ? y1 - y0 : x1 - x0;
    const double minor0 = static_cast<double>(ymajor ? x0 : y0);
    const double slope = static_cast<double>(ymajor ? x1 - x0 : y1 - y0) / static_cast<double>(big);
    const int64_t lo = ymajor ? box.y1 : box.x1, hi = ymajor ? box.y2 : box.x2;
    const int64_t kmin = std::max<int64_t>(1, lo - major0), kmax = std::min<int64_t>(big - 1, hi - major0);
    for (int64_t k = kmin; k <= kmax; ++k) {
        const double m = minor0 + static_cast<double>(k) * slope;
        const double v = std::floor(m), f = m - v;
        const int64_t major = major0 + k, iv = static_cast<int64_t>(v);
        if (ymajor) {
            blend_pixel(r, ink, box, iv + 1, major, f);
            blend_pixel(r, ink, box, iv, major, 1.0 - f);
        } else {
            blend_pixel(r, ink, box, major, iv + 1, f);
            blend_pixel(r, ink, box, major, iv, 1.0 - f);
        }
    }
}

// A polyline of one point.
void draw_dot(WindowRecord *r, int x, int y)
{
    const int w = pen_width(r);
    const RasterBox box = raster_clip(r);
    const RasterInk ink = raster_current_ink(r);
    if (w == 1 || r->dev_line_cap == 0) {
        raster_put_in(r, ink, box, x, y);
    } else if (r->dev_line_cap == 2) {
        const int64_t left = static_cast<int64_t>(x) - w / 2, top = static_cast<int64_t>(y) - w / 2;
        const int64_t first = std::max<int64_t>(top, box.y1), last = std::min<int64_t>(top + w - 1, box.y2);
        for (int64_t row = first; row <= last; ++row) raster_span(r, ink, box, row, left, left + w - 1);
    } else {
        qqvcircf(r, x, y, w / 2, 0);
    }
}

// The points of one midpoint step, each with the pen's offsets: along y
// for the points on the top and bottom arcs, along x for those on the
// sides.
void circle_step(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t x, int64_t y, int64_t i,
                 int64_t rad, bool upper, int width)
{
    auto point = [&](int64_t px, int64_t py, bool along_y) {
        raster_put_in(r, ink, box, px, py);
        for (int j = 2; j <= width; ++j) {
            const int64_t d = pen_offset(j);
            raster_put_in(r, ink, box, along_y ? px : px + d, along_y ? py + d : py);
        }
    };
    point(x + i, y - rad, true);
    point(x - i, y - rad, true);
    point(x + rad, y - i, false);
    point(x - rad, y - i, false);
    if (upper) return;
    point(x + i, y + rad, true);
    point(x - i, y + rad, true);
    point(x + rad, y + i, false);
    point(x - rad, y + i, false);
}

// The radius of the midpoint walk of a circle of radius r0 at step i: the
// walk keeps e = (i + 1)^2 + r^2 - r - r0^2 and lowers r when e >= 0, which
// makes r the smallest value with i^2 + r^2 + r >= r0^2 (for the steps of
// the first octant). Lets the walk start at any step.
int64_t midpoint_radius(int64_t r0, int64_t i)
{
    const __int128 target = static_cast<__int128>(r0) * r0 - static_cast<__int128>(i) * i;
    if (target <= 0) return 0;
    auto g = [&](int64_t v) { return static_cast<__int128>(v) * v + v - target; };
    int64_t r = static_cast<int64_t>(std::ceil((-1.0 + std::sqrt(1.0 + 4.0 * static_cast<double>(target))) / 2.0));
    while (g(r) < 0) ++r;
    while (r > 0 && g(r - 1) >= 0) --r;
    return r;
}

void sort_crossings(int *c, int n)
{
    for (int i = 1; i < n; ++i) {
        const int v = c[i];
        int j = i - 1;
        for (; j >= 0 && c[j] > v; --j) c[j + 1] = c[j];
        c[j + 1] = v;
    }
}

// The span of an edge from (ax, ay) with slope dx/dy per row, at row t.
double edge_x(double ax, int64_t ay, double slope, int64_t t) { return ax + static_cast<double>(t - ay) * slope; }

} // namespace

bool raster_runs_reducible(const WindowRecord *r)
{
    return pen_width(r) == 1 && !(r->dev_true_colour != 0 && r->dev_line_smooth == 1);
}

void qqvdraw(WindowRecord *r, const int *x, const int *y, int n)
{
    if (!raster_ready(r) || x == nullptr || y == nullptr || n < 1) return;
    if (n == 1) {
        draw_dot(r, x[0], y[0]);
        return;
    }
    const int w = pen_width(r);
    if (w >= 4) {
        raster_wide_line(r, x, y, n);
        return;
    }
    const RasterInk ink = raster_current_ink(r);
    if (r->dev_true_colour != 0 && w == 1 && r->dev_line_smooth == 1) {
        for (int i = 0; i + 1 < n; ++i) smooth_segment(r, ink, x[i], y[i], x[i + 1], y[i + 1]);
        return;
    }
    const bool fast = w == 1 && r->dev_clip_active == 0;
    if (w == 1) {
        // Dense curves are mostly short vertical runs: those go straight to
        // the column fill, cut to the box that holds for the whole line.
        const RasterBox box = raster_line_box(r);
        if (box.empty()) return;
        for (int i = 0; i + 1 < n; ++i) {
            if (x[i] == x[i + 1] && y[i] != y[i + 1])
                raster_column(r, ink, box, x[i], std::min(y[i], y[i + 1]), std::max(y[i], y[i + 1]));
            else
                thin_segment(r, ink, x[i], y[i], x[i + 1], y[i + 1], w, fast);
        }
        return;
    }
    for (int i = 0; i + 1 < n; ++i) thin_segment(r, ink, x[i], y[i], x[i + 1], y[i + 1], w, fast);
}

void qqvlin8h(WindowRecord *r, int x1, int y, int x2)
{
    if (raster_ready(r)) straight_run(r, raster_current_ink(r), true, y, x1, x2, pen_width(r));
}

void qqvlin8v(WindowRecord *r, int x, int y1, int y2)
{
    if (raster_ready(r)) straight_run(r, raster_current_ink(r), false, x, y1, y2, pen_width(r));
}

// One run routine serves both pixel sizes: the pixel writer knows the
// raster's layout.
void qqvlin32h(WindowRecord *r, int x1, int y, int x2) { qqvlin8h(r, x1, y, x2); }
void qqvlin32v(WindowRecord *r, int x, int y1, int y2) { qqvlin8v(r, x, y1, y2); }

void qqvpol(PlotState *s, double *x, double *y, int n, int *overflow)
{
    *overflow = 0;
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return;
    qqFlushBuffer(r, 0);
    qqvpolfll(r, x, y, n, overflow);
}

void qqvpolfll(WindowRecord *r, const double *x, const double *y, int n, int *overflow)
{
    *overflow = 0;
    if (!raster_ready(r) || x == nullptr || y == nullptr || n < 1) return;
    const RasterBox box = raster_clip(r);
    if (box.empty()) return;
    const RasterInk ink = raster_current_ink(r);
    double ymin = y[0], ymax = y[0];
    for (int k = 1; k < n; ++k) {
        if (y[k] < ymin) ymin = y[k];
        if (y[k] > ymax) ymax = y[k];
    }
    const int first = std::max(raster_snap(ymin), box.y1), last = std::min(raster_snap(ymax), box.y2);
    int cross[kMaxCrossings];
    for (int t = first; t <= last; ++t) {
        const double row = t;
        int nc = 0;
        for (int k = 0; k < n; ++k) {
            const int k1 = k + 1 == n ? 0 : k + 1;
            const double ya = y[k], yb = y[k1];
            if (!((ya < row && row <= yb) || (yb < row && row <= ya))) continue;
            if (nc == kMaxCrossings) {
                *overflow = 1;
                continue;
            }
            const double xc = std::fabs(yb - ya) < 0.01 ? x[k] : x[k] + (row - ya) * (x[k1] - x[k]) / (yb - ya);
            cross[nc++] = raster_snap(xc);
        }
        sort_crossings(cross, nc);
        for (int i = 0; i + 1 < nc; i += 2) raster_span(r, ink, box, t, cross[i], cross[i + 1]);
    }
}

void qqvcircf(WindowRecord *r, int x, int y, int radius, int upper)
{
    if (!raster_ready(r) || radius < 0) return;
    const RasterBox box = raster_clip(r);
    if (box.empty()) return;
    const RasterInk ink = raster_current_ink(r);
    const int64_t rad = radius;
    auto span = [&](int64_t i, int64_t row) {
        const double l = i == 0 ? 0.0 : std::sqrt(2.0 * static_cast<double>(rad) * i - static_cast<double>(i) * i);
        raster_span(r, ink, box, row, raster_snap(x - l), raster_snap(x + l));
    };
    // Row y + i - radius (upper half) and row y + radius - i (lower half):
    // only the steps whose rows meet the clip rectangle.
    const int64_t ua = std::max<int64_t>(0, box.y1 - static_cast<int64_t>(y) + rad);
    const int64_t ub = std::min<int64_t>(rad, box.y2 - static_cast<int64_t>(y) + rad);
    for (int64_t i = ua; i <= ub; ++i) span(i, y + i - rad);
    if (upper != 0) return;
    const int64_t la = std::max<int64_t>(0, static_cast<int64_t>(y) + rad - box.y2);
    const int64_t lb = std::min<int64_t>(rad, static_cast<int64_t>(y) + rad - box.y1);
    for (int64_t i = la; i <= lb; ++i) span(i, y + rad - i);
}

void qqvcircpx(WindowRecord *r, int x, int y, int i, int radius, int upper)
{
    if (!raster_ready(r)) return;
    circle_step(r, raster_current_ink(r), raster_clip(r), x, y, i, radius, upper != 0, pen_width(r));
}

void qqvcirc(WindowRecord *r, int x, int y, int radius, int upper)
{
    if (!raster_ready(r)) return;
    const RasterBox box = raster_clip(r);
    const int w = pen_width(r);
    // A circle whose outline cannot reach the clip rectangle draws nothing.
    const int64_t reach = std::llabs(static_cast<int64_t>(radius)) + w;
    if (box.empty() || x + reach < box.x1 || x - reach > box.x2 || y + reach < box.y1 || y - reach > box.y2) return;
    const RasterInk ink = raster_current_ink(r);
    if (radius <= 0) {
        circle_step(r, ink, box, x, y, 0, radius, upper != 0, w);
        return;
    }
    // Only the steps whose points can meet the clip rectangle: the top and
    // bottom points lie at x +- i, the side points at y -+ i.
    const int64_t cx = x, cy = y;
    std::array<std::array<int64_t, 2>, 4> spans = {{{box.x1 - cx - w, box.x2 - cx + w},
                                                    {cx - box.x2 - w, cx - box.x1 + w},
                                                    {cy - box.y2 - w, cy - box.y1 + w},
                                                    {box.y1 - cy - w, box.y2 - cy + w}}};
    std::sort(spans.begin(), spans.end());
    int64_t done = -1;  // steps up to here are drawn
    for (const auto &span : spans) {
        const int64_t first = std::max<int64_t>(span[0], done + 1), last = span[1];
        if (first > last) continue;
        const int64_t i0 = std::max<int64_t>(first, 0);
        done = std::max(done, last);
        if (i0 > last) continue;
        // The walk ends at the first step with i >= its radius.
        if (i0 > 0 && i0 - 1 >= midpoint_radius(radius, i0 - 1)) break;
        int64_t i = i0, rad = midpoint_radius(radius, i0);
        int64_t e = static_cast<int64_t>(static_cast<__int128>(i + 1) * (i + 1) + static_cast<__int128>(rad) * rad -
                                         rad - static_cast<__int128>(radius) * radius);
        for (; i <= last; ++i) {
            circle_step(r, ink, box, x, y, i, rad, upper != 0, w);
            if (i >= rad) return;
            if (e < 0) {
                e += 2 * i + 3;
            } else {
                e += 2 * i + 5 - 2 * rad;
                --rad;
            }
        }
    }
}

int qqvcutlin(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
              double *px, double *py)
{
    const bool av = ax1 == ax2, bv = bx1 == bx2;
    if (av && bv) return 0;
    const double am = av ? 0.0 : (ay2 - ay1) / (ax2 - ax1), ab = ay1 - am * ax1;
    const double bm = bv ? 0.0 : (by2 - by1) / (bx2 - bx1), bb = by1 - bm * bx1;
    if (av) {
        *px = ax1;
        *py = bm * ax1 + bb;
        return 1;
    }
    if (bv) {
        *px = bx1;
        *py = am * bx1 + ab;
        return 1;
    }
    if (std::fabs(am - bm) < 0.001) return 0;
    *px = (bb - ab) / (am - bm);
    *py = am * *px + ab;
    return 1;
}

void qqSortTriangleInt(const int *y, int *top, int *middle, int *bottom)
{
    int order[3];
    if (y[0] < y[1]) {
        if (y[0] >= y[2]) {
            order[0] = 2, order[1] = 0, order[2] = 1;
        } else if (y[2] < y[1]) {
            order[0] = 0, order[1] = 2, order[2] = 1;
        } else {
            order[0] = 0, order[1] = 1, order[2] = 2;
        }
    } else if (y[1] >= y[2]) {
        order[0] = 2, order[1] = 1, order[2] = 0;
    } else if (y[2] < y[0]) {
        order[0] = 1, order[1] = 2, order[2] = 0;
    } else {
        order[0] = 1, order[1] = 0, order[2] = 2;
    }
    *top = order[0];
    *middle = order[1];
    *bottom = order[2];
}

void qqvftr(PlotState *s, const int *x, const int *y, int colour)
{
    qqvclr(s, colour);
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return;
    const RasterBox box = raster_clip(r);
    if (box.empty()) return;
    const RasterInk ink = raster_current_ink(r);
    int t, m, b;
    qqSortTriangleInt(y, &t, &m, &b);
    const int64_t ty = y[t], my = y[m], by = y[b];
    if (ty == by) {
        const int lo = std::min({x[0], x[1], x[2]}), hi = std::max({x[0], x[1], x[2]});
        raster_span(r, ink, box, ty, lo, hi);
        return;
    }
    // Edges as x at a row: the long edge T-B, and T-M above M, M-B below.
    const double xt = x[t], xm = x[m], xb = x[b];
    const double long_slope = (xb - xt) / static_cast<double>(by - ty);
    const double upper_slope = my != ty ? (xm - xt) / static_cast<double>(my - ty) : 0.0;
    const double lower_slope = by != my ? (xb - xm) / static_cast<double>(by - my) : 0.0;
    const int64_t first = std::max<int64_t>(ty, box.y1), last = std::min<int64_t>(by, box.y2);
    // Rows T..M take the edge T-M (when T and M differ in y), the rows
    // after M the edge M-B.
    const int64_t upper_last = my != ty ? my : ty - 1;
    for (int64_t row = first; row <= last; ++row) {
        const double xl = edge_x(x[t], ty, long_slope, row);
        const double xs = row <= upper_last ? edge_x(x[t], ty, upper_slope, row) : edge_x(x[m], my, lower_slope, row);
        int a = raster_snap(xl), c = raster_snap(xs);
        if (a > c) std::swap(a, c);
        raster_span(r, ink, box, row, a, c);
    }
}
