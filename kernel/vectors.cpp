// Arrows and wind barbs: vector and rlvec draw an arrow between two points,
// windbr and rlwind a meteorological wind barb at a point. qqvec, the arrow
// itself, serves the vector-field and streamline routines too.
//
// An arrow code is 1000 w + 100 l + 10 f + p: head width w, head length l,
// head form f (0 filled triangle, 1 outlined triangle with the shaft ending
// at it, 2 open head, 3 outlined triangle with the full shaft, 4 and 5
// notched heads filled and outlined) and head position p (0 none, 1 at the
// end, 2 at both ends pointing outwards, 3 at both ends pointing along).
// Code -1 takes the head from the settings of the vector fields.
#include "kernel/vectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"
#include "kernel/symbols.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int64_t kSolidPattern = 16;

struct Pt {
    double x, y;
};

// Points along an arrow: the start, the direction a (counter-clockwise on
// the page, y downwards) and the length.
struct Axis {
    Pt start;
    double a, sn, cs;
    Pt at(double d) const { return {start.x + d * cs, start.y - d * sn}; }
    // The point at distance `side` across the arrow from p.
    Pt across(Pt p, double side) const { return {p.x + side * sn, p.y + side * cs}; }
};

void shaft(PlotState *s, Pt a, Pt b)
{
    strtqq(s, a.x, a.y);
    connqq(s, b.x, b.y);
}

// One head: the open stroke corner - tip - corner, closed over the notch
// or the base unless the form is open; forms 0 and 4 are filled.
void head(PlotState *s, const Axis &ax, double tip, double base, double notch, double half, int form)
{
    const bool notched = form == 4 || form == 5;
    const Pt t = ax.at(tip), b = ax.at(base);
    const Pt c1 = ax.across(b, -half), c2 = ax.across(b, half), n = ax.at(notch);
    const double ox = s->origin_x, oy = s->origin_y;
    qqmove(s, c1.x + ox, c1.y + oy);
    qqdraw(s, t.x + ox, t.y + oy);
    qqdraw(s, c2.x + ox, c2.y + oy);
    if (form != 2) {
        if (notched) qqdraw(s, n.x + ox, n.y + oy);
        qqdraw(s, c1.x + ox, c1.y + oy);
    }
    if (form != 0 && form != 4) return;
    const int64_t pattern = s->pattern_current;
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    double x[4] = {c1.x, t.x, c2.x, n.x}, y[4] = {c1.y, t.y, c2.y, n.y};
    dareaf(s, x, y, form == 0 ? 3 : 4);
    if (pattern != kSolidPattern) qqshdpat(s, pattern);
}

// The head of code -1: an open stroke with sides at vector_head_angle to
// the shaft.
void settings_head(PlotState *s, double x1, double y1, double x2, double y2, double dx, double dy, int mode)
{
    if (s->vector_head_angle == 0 || s->vector_head_length <= s->coord_epsilon) return;
    if (s->vector_colour >= 0) qqsclr(s, s->vector_colour);
    const double len = std::sqrt(dx * dx + dy * dy);
    const double h = (mode == 2 ? s->curve_symbol_size : s->vector_head_length * len) * s->vector_head_size;
    const double a = std::fabs(dx) <= 1e-6 ? (dy < 0 ? -1.570796 : 1.570796) : std::atan2(dy, dx);
    const Axis ax{{x1, y1}, a, std::sin(a), std::cos(a)};
    const Pt base = ax.at(len - h);
    const double hw = h * std::tan(s->vector_head_angle * s->coord_deg_to_rad);
    const Pt c1 = ax.across(base, -hw), c2 = ax.across(base, hw);
    const double ox = s->origin_x, oy = s->origin_y;
    qqmove(s, c1.x + ox, c1.y + oy);
    qqdraw(s, x2 + ox, y2 + oy);
    qqdraw(s, c2.x + ox, c2.y + oy);
}

// The direction of (dx, dy) (dy upwards), taken from atan(dy / dx) into
// its quadrant.
double direction(double dx, double dy)
{
    if (std::fabs(dx) <= 0.001) return dy < 0 ? -kPi / 2.0 : kPi / 2.0;
    double a = std::atan(dy / dx);
    if (dx < 0) {
        if (std::fabs(dy) <= 0.001)
            a = kPi;
        else
            a += dy > 0 ? kPi : -kPi;
    }
    return a;
}

// no_shaft leaves out the whole shaft (mode 2, or one drawn already);
// shaft_done also the shortened shaft of the forms that end it at the head.
void coded_arrow(PlotState *s, double x1, double y1, double x2, double y2, double dx, double dy, int ivec, int mode,
                 bool no_shaft, bool shaft_done)
{
    const int w = ivec / 1000, l = ivec / 100 % 10, f = ivec / 10 % 10, p = ivec % 10;
    if (p == 0) {
        if (!no_shaft) shaft(s, {x1, y1}, {x2, y2});
        return;
    }
    const bool full_shaft = f == 0 || f == 2 || f == 3;
    if (full_shaft && !no_shaft) shaft(s, {x1, y1}, {x2, y2});
    if (f > 5) return warni1(s, Warning::BadParameter, f);
    if (p > 3) return warni1(s, Warning::BadParameter, p);
    const double len = std::sqrt(dx * dx + dy * dy);
    const double t = (mode == 1 ? len / 100.0 : 1.0) * s->vector_head_size * (10.0 + 10.0 * l);
    const double half = (w + 0.5) / 4.5 * t;
    const double a = direction(dx, dy);
    const Axis ax{{x1, y1}, a, std::sin(a), std::cos(a)};
    const bool notched = f == 4 || f == 5;
    if (!full_shaft && !shaft_done) {
        const double from = p == 1 ? 0.0 : (p == 2 && notched ? 2.0 * t / 3.0 : t);
        const double to = notched ? len - 2.0 * t / 3.0 : len - t;
        shaft(s, ax.at(from), ax.at(to));
    }
    if (s->vector_colour >= 0) qqsclr(s, s->vector_colour);
    head(s, ax, len, len - t, len - 2.0 * t / 3.0, half, f);
    if (p == 2) head(s, ax, 0.0, t, 2.0 * t / 3.0, half, f);
    if (p == 3) head(s, ax, t, 0.0, t / 3.0, half, f);
}

// A wind barb's local point (y downwards, the station at 0, 0) turned by
// the wind direction and moved to the station.
struct BarbFrame {
    double x, y, sn, cs;
    Pt at(double u, double v) const
    {
        trfro2(&u, &v, 1, sn, cs);
        return {x + u, y + v};
    }
};

void stroke(PlotState *s, const BarbFrame &f, double u1, double v1, double u2, double v2)
{
    shaft(s, f.at(u1, v1), f.at(u2, v2));
}

// Pennants and barbs follow each other down the staff at least a step
// apart, and a huge speed asks for millions of them (DBL_MAX: some 1e306
// pennants). Only those that can reach the page are drawn. An element lies
// within `ext` of its place on the staff's line, c = pos - staff from the
// station along the staff's direction; on the page (after a 2D
// transformation, which stretches any distance by at most `widest`) the
// line runs from the station's place q in the direction w per unit of c.
// The elements that can reach the page are those whose place lies on the
// part of the line that the clipping window (or circle), grown by ext,
// lets through. Elements that come nearer than a tenth of a plot unit to
// each other on the page cannot be told apart on any device. (Under a
// projection onto a 3D plane, BarbSight below.)
constexpr double kApart = 0.1;

struct BarbWindow {
    double lo, hi;   // the reach in c
    double min_step; // the least step that parts two elements
};

BarbWindow barb_window(const PlotState *s, const BarbFrame &f, int size)
{
    const Pt o = f.at(0.0, 0.0), d = f.at(0.0, 1.0);
    double qx = o.x + s->origin_x, qy = o.y + s->origin_y, ex = d.x + s->origin_x, ey = d.y + s->origin_y;
    double widest = 1.0;
    if (s->coord_transform_on == 1) {
        const double *m = s->coord_transform_matrix;
        widest = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[3] * m[3] + m[4] * m[4]);
        btrf01(s, &qx, &qy);
        btrf01(s, &ex, &ey);
    }
    const double wx = ex - qx, wy = ey - qy, stretch = std::hypot(wx, wy);
    const double ext = widest * (1.5 * std::fabs(static_cast<double>(size)) +
                                 std::fabs(static_cast<double>(s->line_width)) + 1.0);
    const BarbWindow none{1.0, 0.0, 0.0};
    constexpr double kAll = std::numeric_limits<double>::infinity();
    double t_in = 0.0, t_out = 0.0;
    if (!std::isfinite(stretch + ext)) return none;
    if (!(stretch > 0.0)) {
        // The staff's line shrinks to its station: all elements land there.
        if (!clip_visible_span(s, qx, qy, qx, qy, ext, &t_in, &t_out)) return none;
        return BarbWindow{-kAll, kAll, kAll};
    }
    // Every point that can reach the window lies within `reach` of q: the
    // line from c = -half to c = half holds them all.
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double reach = std::hypot(std::max(std::fabs(qx - x1), std::fabs(qx - x2)),
                                    std::max(std::fabs(qy - y1), std::fabs(qy - y2))) + ext;
    const double half = reach / stretch;
    if (!std::isfinite(half) ||
        !clip_visible_span(s, qx - half * wx, qy - half * wy, qx + half * wx, qy + half * wy, ext, &t_in, &t_out))
        return none;
    return BarbWindow{-half + 2.0 * half * t_in, -half + 2.0 * half * t_out, kApart / stretch};
}

// A run of count equal elements at pos, pos + step, ... (count may be far
// beyond any int): draw(pos) for those that can reach the page, at most
// kMostOfARun of them whatever the page and the transformation; the
// position after the run.
constexpr double kMostOfARun = 65536.0;

template <class Draw>
double barb_run(double count, double pos, double step, double staff, const BarbWindow &w, Draw draw)
{
    if (!(count > 0.0)) return pos;
    const double after = pos + count * step;
    if (!(std::fabs(step) >= w.min_step)) {
        // They cannot be told apart: one stands for all.
        const double c = pos - staff;
        if (c >= w.lo && c <= w.hi) draw(pos);
        return after;
    }
    // The indices whose c = pos + i step - staff lies in [lo, hi].
    double i1 = (w.lo + staff - pos) / step, i2 = (w.hi + staff - pos) / step;
    if (i1 > i2) std::swap(i1, i2);
    const double first = std::max(std::ceil(i1), 0.0);
    const double last = std::min({std::floor(i2), count - 1.0, first + kMostOfARun - 1.0});
    // (From an index beyond 2^53 on, one more cannot be counted.)
    if (!(first <= last) || first + 1.0 == first) return after;
    double p = first > 0.0 ? pos + first * step : pos;
    for (double i = first; i <= last; i += 1.0) {
        draw(p);
        p += step;
    }
    return after;
}

// Under a projection onto a 3D plane a point's page place is a ratio:
// with h = (X, Y, W) its homogeneous place (vx_page_place), linear in the
// barb's local point q = (u across, v along the staff), the page point is
// (X / W, Y / W), and W > 0 in front of the eye. Distances shrink towards
// the vanishing point of the staff's line, but the window's sides pulled
// back onto the barb's plane stay straight: where W > 0, X >= x1 W is a
// half-plane of q. An element lies within R of its place (0, c); wholly in
// front of the eye it can reach the window only if every side's half-plane
// comes within R of its place, which holds on an interval of c. An element
// that reaches behind the eye (W changes sign within R: the projection
// throws its points anywhere) is kept, on a second interval next to the
// first. Elements wholly behind the eye are not seen (the line pipeline
// would mirror them through it).
//
// Along the line p(c) = N(c) / W(c) with N and W linear, so two elements
// a step t apart lie |t| K / (W(c) W(c + t)) apart on the page, with
// K = |N' W - N W'|: those with W <= sqrt(|t| K / kApart) stand apart
// from their neighbours; beyond them, towards the vanishing point, they
// cannot be told apart from each other and one stands for all.
struct BarbSight {
    bool projected;
    BarbWindow flat; // without the projection
    struct Piece {
        double lo, hi; // in c
        bool front;    // wholly in front of the eye
    } piece[2];
    int n;
    double w0, w1; // W(c) = w0 + c w1
    double k;

    bool holds(double c) const
    {
        for (int i = 0; i < n; ++i)
            if (c >= piece[i].lo && c <= piece[i].hi) return true;
        return false;
    }
};

BarbSight barb_sight(const PlotState *s, const BarbFrame &f, int size)
{
    BarbSight sight{};
    if (s->plot3d_plane_state != 1) {
        sight.flat = barb_window(s, f, size);
        return sight;
    }
    sight.projected = true;
    const Pt o = f.at(0.0, 0.0);
    const BarbFrame turn{0.0, 0.0, f.sn, f.cs};
    const Pt across = turn.at(1.0, 0.0), along = turn.at(0.0, 1.0);
    const double po[3] = {o.x + s->origin_x, o.y + s->origin_y, 1.0};
    const double pu[3] = {across.x, across.y, 0.0}, pv[3] = {along.x, along.y, 0.0};
    double h0[3], hu[3], hv[3];
    vx_page_place(s, po, h0);
    vx_page_place(s, pu, hu);
    vx_page_place(s, pv, hv);
    const double reach = 1.5 * std::fabs(static_cast<double>(size));
    const double margin = std::fabs(static_cast<double>(s->line_width)) + 1.0;
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    // The window's sides as forms on h, each >= 0 inside: X - (x1 - m) W, ...
    const double sides[4][3] = {{1.0, 0.0, -(x1 - margin)},
                                {-1.0, 0.0, x2 + margin},
                                {0.0, 1.0, -(y1 - margin)},
                                {0.0, -1.0, y2 + margin}};
    const auto form = [](const double g[3], const double h[3]) { return g[0] * h[0] + g[1] * h[1] + g[2] * h[2]; };
    constexpr double kAll = std::numeric_limits<double>::infinity();
    const double w_reach = reach * std::hypot(hu[2], hv[2]);
    // In order along the line: W grows with c unless hv[2] < 0.
    const bool front_last = !(hv[2] < 0.0);
    for (const bool front : {!front_last, front_last}) {
        double lo = -kAll, hi = kAll;
        if (front) {
            vx_keep_where(h0[2] - w_reach, hv[2], &lo, &hi);
            for (const auto &g : sides) {
                const double gu = form(g, hu), gv = form(g, hv);
                vx_keep_where(form(g, h0) + reach * std::hypot(gu, gv), gv, &lo, &hi);
            }
        } else {
            vx_keep_where(h0[2] + w_reach, hv[2], &lo, &hi);
            vx_keep_where(w_reach - h0[2], -hv[2], &lo, &hi);
        }
        if (lo <= hi) sight.piece[sight.n++] = {lo, hi, front};
    }
    sight.w0 = h0[2];
    sight.w1 = hv[2];
    sight.k = std::hypot(hv[0] * h0[2] - h0[0] * hv[2], hv[1] * h0[2] - h0[1] * hv[2]);
    return sight;
}

// barb_run under a projection: the elements of the run on the pieces of
// the line that can reach the window, in order, at most kMostOfARun.
template <class Draw>
double barb_run_seen(double count, double pos, double step, double staff, const BarbSight &w, Draw draw)
{
    if (!w.projected) return barb_run(count, pos, step, staff, w.flat, draw);
    if (!(count > 0.0)) return pos;
    const double after = pos + count * step, c0 = pos - staff;
    if (!(std::fabs(step) > 0.0)) {
        // All in one place.
        if (w.holds(c0)) draw(pos);
        return after;
    }
    // The indices that stand apart: W at index i, a + i b, at most apart.
    const double a = w.w0 + c0 * w.w1, b = step * w.w1, apart = std::sqrt(std::fabs(step) * w.k / kApart);
    double apart_lo = -std::numeric_limits<double>::infinity(), apart_hi = -apart_lo;
    vx_keep_where(apart - a, -b, &apart_lo, &apart_hi);
    const double a1 = std::ceil(apart_lo), a2 = std::floor(apart_hi);
    double next = 0.0, drawn = 0.0;
    // Draw the indices first..last, or only the first of them; false
    // once no more can be counted.
    const auto run = [&](double first, double last, bool all) {
        first = std::max({first, next, 0.0});
        last = std::min(last, count - 1.0);
        for (double i = first; i <= last && drawn < kMostOfARun; i += 1.0) {
            if (i + 1.0 == i) return false;
            draw(pos + i * step);
            drawn += 1.0;
            next = i + 1.0;
            if (!all) break;
        }
        return true;
    };
    for (int j = 0; j < w.n; ++j) {
        const BarbSight::Piece &p = w.piece[step > 0.0 ? j : w.n - 1 - j];
        double i1 = (p.lo - c0) / step, i2 = (p.hi - c0) / step;
        if (i1 > i2) std::swap(i1, i2);
        const double first = std::ceil(i1), last = std::floor(i2);
        bool more;
        if (!p.front) {
            more = run(first, last, true);
        } else if (!(a1 <= a2)) {
            more = run(first, last, false);
        } else {
            // Those nearer to each other lie on one side of those apart.
            more = run(first, std::min(last, a1 - 1.0), false) && run(std::max(first, a1), std::min(last, a2), true) &&
                   run(std::max(first, a2 + 1.0), last, false);
        }
        if (!more) break;
    }
    return after;
}

} // namespace

void qqvec(PlotState *s, double x1, double y1, double x2, double y2, int ivec, int mode, bool shaft_done)
{
    const double dx = x2 - x1, dy = y1 - y2;
    if (std::fabs(dx) < 0.001 && std::fabs(dy) < 0.001) return;
    KeepCurrentColour keep(s);
    const bool no_shaft = mode == 2 || shaft_done;
    if (ivec == -1) {
        if (!no_shaft) shaft(s, {x1, y1}, {x2, y2});
        settings_head(s, x1, y1, x2, y2, dx, dy, mode);
        return;
    }
    coded_arrow(s, x1, y1, x2, y2, dx, dy, ivec, mode, no_shaft, shaft_done);
}

extern "C" {

VXL_API void vector(int nx1, int ny1, int nx2, int ny2, int ivec)
{
    PlotState *s = jqqlev(1, 3, "vector");
    if (s == nullptr || jqqval(s, ivec, -1, 9999) != 0) return;
    qqvec(s, nx1, jqqyvl(s, ny1), nx2, jqqyvl(s, ny2), ivec, 0);
}

VXL_API void rlvec(double x1, double y1, double x2, double y2, int ivec)
{
    PlotState *s = jqqlev(2, 3, "rlvec");
    if (s == nullptr || jqqval(s, ivec, -1, 9999) != 0) return;
    const double xs[2] = {x1, x2}, ys[2] = {y1, y2};
    if (jqqlog(s, xs, ys, 2) != 0) return;
    chkscl(s, xs, ys, 2);
    double px[2], py[2];
    qqpos2(s, x1, y1, &px[0], &py[0]);
    qqpos2(s, x2, y2, &px[1], &py[1]);
    s->coord_internal_flag = 1;
    sclpax(s, 0);
    qqvec(s, px[0], py[0], px[1], py[1], ivec, 0);
    sclpax(s, 1);
    s->coord_internal_flag = 0;
}

VXL_API void windbr(double speed, int nx, int ny, int nw, double angle)
{
    PlotState *s = jqqlev(1, 3, "windbr");
    if (s == nullptr) return;
    if (!std::isfinite(speed) || !std::isfinite(angle)) return warnin(s, Warning::BadParameter);
    KeepCurrentColour keep(s);
    const int64_t pattern = s->pattern_current;
    const int size = s->curve_symbol_size;
    const int y = jqqyvl(s, ny);
    const double side = nw < 0 ? -1.0 : 1.0;
    const double staff = std::fabs(static_cast<double>(nw));

    if (sat_int(speed + 0.5) < 1) {
        // Calm: two circles around the station.
        qqshdpat(s, 0);
        dsymbl(s, 15, nx, y);
        s->curve_symbol_size = size - size / 5;
        dsymbl(s, 15, nx, y);
        s->curve_symbol_size = size;
        qqshdpat(s, pattern);
        return;
    }
    // The speed to the nearest multiple of 5, in pennants (50), full
    // barbs (10) and half barbs (5); a speed beyond any int keeps its
    // pennants as a count of its own.
    const double total = std::floor(speed + 2.5);
    const double pennants = std::floor(total / 50.0);
    const int rest = static_cast<int>(std::fmod(total, 50.0));
    const int full = rest / 10, halves = rest % 10 / 5;

    const double r = angle * 3.1415927 / 180.0;
    const BarbFrame f{static_cast<double>(nx), static_cast<double>(y), std::sin(r), std::cos(r)};
    stroke(s, f, 0.0, 0.0, 0.0, -staff);
    qqshdpat(s, kSolidPattern);
    const double S = size, v = size / 3;
    const BarbSight seen = barb_sight(s, f, size);
    double pos = barb_run_seen(pennants, 0.0, S / 3.0 + v / 2.0, staff, seen, [&](double at) {
        const Pt p[3] = {f.at(0.0, at - staff), f.at(side * S, at - staff), f.at(0.0, at - staff + size / 3)};
        double x[3] = {p[0].x, p[1].x, p[2].x}, yy[3] = {p[0].y, p[1].y, p[2].y};
        dareaf(s, x, yy, 3);
    });
    if (pennants > 0) pos += v / 2.0;
    pos = barb_run_seen(full, pos, v, staff, seen,
                   [&](double at) { stroke(s, f, 0.0, at - staff, side * S, at - staff - S / 3.0); });
    if (halves == 1 && pennants == 0 && full == 0) {
        // A lone half barb is set back from the end of the staff.
        stroke(s, f, 0.0, pos - staff + S / 2.0, side * S / 2.0, pos - staff);
    } else {
        barb_run_seen(halves, pos, v, staff, seen,
                 [&](double at) { stroke(s, f, 0.0, at - staff, side * S / 2.0, at - staff - S / 6.0); });
    }
    qqshdpat(s, pattern);
}

VXL_API void rlwind(double speed, double x, double y, int nw, double angle)
{
    PlotState *s = jqqlev(2, 3, "rlwind");
    if (s == nullptr) return;
    if (jqqlog(s, &x, &y, 1) != 0) return;
    chkscl(s, &x, &y, 1);
    double px, py;
    qqpos2(s, x, y, &px, &py);
    s->coord_internal_flag = 1;
    sclpax(s, 0);
    windbr(speed, sat_int(px + 0.5), sat_int(py + 0.5), nw, angle);
    sclpax(s, 1);
    s->coord_internal_flag = 0;
}

} // extern "C"
