// The stroker of emulated thick lines, its round caps, and the line
// intersections (qqcut1, qqcut2) that the blanking regions use too.
#include "kernel/numeric.h"
#include "kernel/thick_lines.h"

#include <algorithm>
#include <cmath>

#include "kernel/clipping.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/state.h"

namespace {

constexpr double kPi = 3.1415927;
constexpr double kHalfPi = 1.57079635;
constexpr double kTwoPi = 6.28319;
constexpr int kMaxCapChords = 4096;

// A vertical line: |cos| of its direction at most 0.001.
constexpr double kVertical = 0.001;

struct Point {
    double x, y;
};

// Direction of the segment q -> r with y upwards, its unit vector on the
// page u = (c, -s) and side vector n = (s, c); an offset by d is p - d n.
struct Direction {
    double theta, s, c;
    Direction(Point q, Point r) : theta(qqatan(q.y - r.y, r.x - q.x)), s(std::sin(theta)), c(std::cos(theta)) {}
    Point along(Point p, double e) const { return {p.x + e * c, p.y - e * s}; }
    Point side(Point p, double d) const { return {p.x - d * s, p.y - d * c}; }
};

// The points of a polyline in the order of a pass.
struct PassPoints {
    const double *x, *y;
    int n;
    bool backward;
    Point operator[](int k) const
    {
        const int i = backward ? n - 1 - k : k;
        return {x[i], y[i]};
    }
};

// The pen of one outline: every segment from the last point through clip2d.
struct Pen {
    PlotState *s;
    Point at;
    void move(Point p)
    {
        if (jqqclp(s, p.x, p.y) == 0) xjdraw(s, p.x, p.y, PATH_MOVE);
        at = p;
    }
    void draw(Point p)
    {
        clip2d(s, at.x, at.y, p.x, p.y);
        at = p;
    }
    void cap(Point z, double d, double phi) { qqlcap(s, z.x, z.y, d, phi, &at.x, &at.y); }
};

// The outline of a two-point line at distance d, ends extended by e.
void outline_segment(Pen &pen, Point p0, Point p1, double d, double e, bool round)
{
    const Direction t(p0, p1);
    const Point a = t.side(t.along(p0, -e), d);
    const Point b = t.side(t.along(p1, e), d);
    const Point c = t.side(t.along(p1, e), -d);
    const Point dd = t.side(t.along(p0, -e), -d);
    pen.move(a);
    pen.draw(b);
    if (round) pen.cap(p1, d, t.theta);
    pen.draw(c);
    pen.draw(dd);
    if (round) pen.cap(p0, d, Direction(p1, p0).theta);
    pen.draw(a);
}

// Whether the join of directions t1 (incoming) and t2 (outgoing) is
// mitered: only sharp joins, and only while the miter stays within the
// limit.
bool mitered(const PlotState *s, double t1, double t2)
{
    if (s->line_join != JOIN_SHARP) return false;
    double phi = kPi - t1 + t2;
    if (phi < 0)
        phi += kTwoPi;
    else if (phi > kTwoPi)
        phi -= kTwoPi;
    const double half = phi <= kPi ? phi / 2 : kPi - phi / 2;
    const double w = s->line_width;
    const double length = half == 0 ? w : w / std::sin(half);
    return length <= w * s->line_miter_limit;
}

// One pass of the outline of a longer polyline q[0..n) at distance d, on
// the side to the left of the direction of travel. first: the pass that
// starts the outline (it moves to its start, which it returns in *start).
void outline_pass(Pen &pen, const PassPoints &q, bool closed, double d, double e, bool round, bool first,
                  Point *start)
{
    const PlotState *s = pen.s;
    const int n = q.n;
    Point a, b;
    double t1;
    int j0;
    if (closed) {
        const Direction t(q[n - 2], q[0]);
        a = t.side(q[n - 2], d);
        b = t.side(q[0], d);
        t1 = t.theta;
        j0 = 0;
    } else {
        const Direction t(q[0], q[1]);
        a = t.side(t.along(q[0], -e), d);
        b = t.side(q[1], d);
        t1 = t.theta;
        j0 = 1;
        // The second pass closes the end reached by the first.
        if (first) {
            pen.move(a);
            *start = a;
        } else {
            pen.draw(a);
        }
    }
    Point pass_start = a;
    for (int j = j0; j <= n - 2; ++j) {
        const Direction t2(q[j], q[j + 1]);
        const Point c = t2.side(q[j], d);
        const Point dd = t2.side(q[j + 1], d);
        const bool opening = closed && j == j0;
        if (mitered(s, t1, t2.theta)) {
            const double xa[2] = {a.x, b.x}, ya[2] = {a.y, b.y};
            const double xb[2] = {c.x, dd.x}, yb[2] = {c.y, dd.y};
            Point m = c;
            if (qqcut2(xa, ya, xb, yb, &m.x, &m.y) == 0) m = c;
            if (opening) {
                pen.move(m);
                pass_start = m;
            } else {
                pen.draw(m);
            }
            // The outline goes on from the miter point along the outgoing
            // offset.
            a = m;
        } else {
            if (opening) {
                pen.move(b);
                pass_start = b;
            } else {
                pen.draw(b);
            }
            pen.draw(c);
            a = c;
        }
        b = dd;
        t1 = t2.theta;
    }
    if (closed) {
        pen.draw(pass_start);
        return;
    }
    const Direction last(q[n - 2], q[n - 1]);
    pen.draw(last.side(last.along(q[n - 1], e), d));
    if (round) pen.cap(q[n - 1], d, last.theta);
}

} // namespace

void qqlcap(PlotState *s, double zx, double zy, double d, double phi, double *x, double *y)
{
    // Chords of 2.5 units, but no more than a circle of any size needs.
    const double chords = d * kPi / 2.5;
    const int k = chords < kMaxCapChords ? static_cast<int>(chords) : kMaxCapChords;
    if (k < 3) return;
    for (int j = 1; j <= k; ++j) {
        const double a = phi + kHalfPi - j * kPi / (k + 1);
        const double px = zx + d * std::cos(a), py = zy - d * std::sin(a);
        clip2d(s, *x, *y, px, py);
        *x = px;
        *y = py;
    }
}

int qqcut1(double x1, double y1, double x2, double y2, double a1, double a2, double *x, double *y)
{
    // Directions pi apart are parallel lines too.
    if (std::fabs(std::sin(a1 - a2)) < 0.001) return 0;
    const double c1 = std::cos(a1), c2 = std::cos(a2);
    const bool v1 = std::fabs(c1) <= kVertical, v2 = std::fabs(c2) <= kVertical;
    if (v1 && v2) return 0;
    // Page y runs downwards: the slope of direction a is -tan a.
    if (v1) {
        *x = x1;
        *y = y2 - std::tan(a2) * (x1 - x2);
        return 1;
    }
    if (v2) {
        *x = x2;
        *y = y1 - std::tan(a1) * (x2 - x1);
        return 1;
    }
    const double m1 = -std::tan(a1), m2 = -std::tan(a2);
    *x = (y2 - y1 + m1 * x1 - m2 * x2) / (m1 - m2);
    *y = y1 + m1 * (*x - x1);
    return 1;
}

int qqcut2(const double xa[2], const double ya[2], const double xb[2], const double yb[2], double *x, double *y)
{
    const double dxa = xa[1] - xa[0], dya = ya[1] - ya[0];
    const double dxb = xb[1] - xb[0], dyb = yb[1] - yb[0];
    const bool va = std::fabs(dxa) <= kVertical * std::hypot(dxa, dya);
    const bool vb = std::fabs(dxb) <= kVertical * std::hypot(dxb, dyb);
    if (va && vb) return 0;
    if (va) {
        *x = xa[0];
        *y = yb[0] + dyb / dxb * (*x - xb[0]);
        return 1;
    }
    if (vb) {
        *x = xb[0];
        *y = ya[0] + dya / dxa * (*x - xa[0]);
        return 1;
    }
    const double ma = dya / dxa, mb = dyb / dxb;
    if (std::fabs(ma - mb) < 0.001) return 0;
    *x = (yb[0] - ya[0] + ma * xa[0] - mb * xb[0]) / (ma - mb);
    *y = ya[0] + ma * (*x - xa[0]);
    return 1;
}

void vx_thick_line_outlines(PlotState *s, const double *x, const double *y, int n)
{
    const double uf = s->page_unit_factor;
    const int h = sat_int(s->line_width * uf + 0.5);
    if (h <= 1 || n < 2) return;
    int layers = (h + 1) / 3;
    // A layer lies at its offset from the line everywhere; one farther out
    // than every corner of the clipping window from the line's first point
    // cannot cross the window, so a wider line costs no more than that.
    const int32_t *c = s->clip_window;
    double reach = 0.0;
    for (const double cx : {static_cast<double>(c[0]), static_cast<double>(c[2])})
        for (const double cy : {static_cast<double>(c[1]), static_cast<double>(c[3])})
            reach = std::max(reach, std::hypot(cx - x[0], cy - y[0]));
    const double visible_layers = reach * uf / 1.5 + 2.0;
    if (std::isfinite(visible_layers) && visible_layers < layers) layers = static_cast<int>(visible_layers);
    const bool round = s->line_cap == CAP_ROUND;
    const bool closed = n > 2 && std::fabs(x[0] - x[n - 1]) < 0.5 && std::fabs(y[0] - y[n - 1]) < 0.5;
    Pen pen{s, {x[0], y[0]}};
    for (int i = 1; i <= layers; ++i) {
        // The outermost layer lies exactly at half the width.
        const double d = i == layers ? h / 2.0 / uf : 1.5 * i / uf;
        const double e = s->line_cap == CAP_LONG ? d : 0.0;
        if (n == 2) {
            outline_segment(pen, {x[0], y[0]}, {x[1], y[1]}, d, e, round);
            continue;
        }
        // Forward, then backward: the two passes enclose the line.
        Point start{};
        outline_pass(pen, PassPoints{x, y, n, false}, closed, d, e, round, true, &start);
        outline_pass(pen, PassPoints{x, y, n, true}, closed, d, e, round, false, &start);
        if (!closed) pen.draw(start);
    }
}
