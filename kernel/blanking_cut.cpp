// Cutting segments at the blanking regions: the points where a segment
// crosses the boundaries of the active regions split it into pieces, and
// the midpoint of each piece decides whether it is drawn or passed over.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/blanking.h"
#include "kernel/blanking_list.h"
#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/thick_lines.h"

namespace {

constexpr double kTwoPi = 6.2831853;

// The cut points of one segment: 300 from all regions together, a polygon
// may fill the list up to 304.
constexpr int kCutLimit = 300;
// Before each region qqbl01 lets at most kCutLimit points be present. Rectangles and ellipses add
// up to 2 and a pie up to 4 (two straight edges, two arc points), so 300 + 4 = 304 always fits.
// Only a polygon can reach the end of the arrays.
constexpr int kCutCapacity = 304;

struct Cuts {
    double x[kCutCapacity], y[kCutCapacity];
    int n = 0;
    bool full = false;
    // A point that finds the arrays full is dropped and sets full, which qqbl01 reads to stop
    // collecting and to warn.
    void add(double px, double py)
    {
        if (n >= kCutCapacity) {
            full = true;
            return;
        }
        x[n] = px;
        y[n] = py;
        ++n;
    }
};

struct Segment {
    double x1, y1, x2, y2;
};

// What a region makes of a segment: crossing points (possibly none), or
// the whole segment lies inside it.
enum class Cut { Points, Inside };

// A region's frame of reference: moved to (ox, oy) and turned back by the
// angle (clockwise on the page), and the way back.
struct Frame {
    double ox, oy, sn, cs;
    Frame(double x, double y, double angle) : ox(x), oy(y), sn(std::sin(angle)), cs(std::cos(angle)) {}
    // Shifts first and turns second; to_page undoes this in the reverse order, turning with the
    // negated sine before adding the origin. Both must keep this order for a point to come back to
    // where it started.
    void to_local(double *x, double *y) const
    {
        double u = *x - ox, v = *y - oy;
        trfro2(&u, &v, 1, sn, cs);
        *x = u, *y = v;
    }
    void to_page(double *x, double *y) const
    {
        trfro2(x, y, 1, -sn, cs);
        *x += ox, *y += oy;
    }
};

// Clips the segment to the window and takes each end that the clipping moved as a crossing point.
// With a window of 100..200 in x, a horizontal segment from 50 to 300 passing through it gives
// cuts at 100 and 200; one from 150 to 300 gives only 200. If neither end moved, the whole segment
// is inside.
Cut cut_rectangle(const Segment &g, const int32_t win[4], const Frame *frame, Cuts &cuts)
{
    double a = g.x1, b = g.y1, c = g.x2, d = g.y2;
    if (frame != nullptr) {
        frame->to_local(&a, &b);
        frame->to_local(&c, &d);
    }
    // Taken after the change to the local frame, so that the exact comparison below sees only what
    // the clipping changed and no rounding from the rotation.
    const double a0 = a, b0 = b, c0 = c, d0 = d;
    if (clip_segment_rect(win, 0, &a, &b, &c, &d) == CLIP_NONE) return Cut::Points;
    const bool start = a != a0 || b != b0, end = c != c0 || d != d0;
    if (!start && !end) return Cut::Inside;
    if (frame != nullptr) {
        frame->to_page(&a, &b);
        frame->to_page(&c, &d);
    }
    if (start) cuts.add(a, b);
    if (end) cuts.add(c, d);
    return Cut::Points;
}

Cut cut_ellipse(const Segment &g, const Frame &frame, double ra, double rb, Cuts &cuts)
{
    double a = g.x1, b = g.y1, c = g.x2, d = g.y2;
    frame.to_local(&a, &b);
    frame.to_local(&c, &d);
    auto inside = [&](double u, double v) { return (u / ra) * (u / ra) + (v / rb) * (v / rb) <= 1.0; };
    // An ellipse is convex, so two ends inside prove that everything between them is inside too.
    if (inside(a, b) && inside(c, d)) return Cut::Inside;
    double xs[2], ys[2];
    const int k = cutcrc(ra, rb, a, b, c, d, xs, ys);
    for (int i = 0; i < k; ++i) {
        frame.to_page(&xs[i], &ys[i]);
        cuts.add(xs[i], ys[i]);
    }
    return Cut::Points;
}

// Collects crossings with the two straight edges and the arc. It never reports the segment as
// inside, because a pie wider than half a turn is not convex: both ends can be inside while the
// middle leaves it. The midpoint test in qqbl01 settles such segments.
void cut_pie(const Segment &g, const int16_t *v, Cuts &cuts)
{
    const double cx = v[0], cy = v[1], r = v[2], start = v[3] / 1000.0, end = v[4] / 1000.0;
    if ((g.x1 < cx - r && g.x2 < cx - r) || (g.x1 > cx + r && g.x2 > cx + r) ||
        (g.y1 < cy - r && g.y2 < cy - r) || (g.y1 > cy + r && g.y2 > cy + r))
        return;
    const double sx[2] = {g.x1, g.x2}, sy[2] = {g.y1, g.y2};
    for (double a : {start, end}) {
        // The sine is subtracted because angles run counter-clockwise while y grows downwards.
        const double ex[2] = {cx, cx + r * std::cos(a)}, ey[2] = {cy, cy - r * std::sin(a)};
        double px, py;
        if (qqcut2(sx, sy, ex, ey, &px, &py) == 1) cuts.add(px, py);
    }
    double xs[2], ys[2];
    const int k = cutcrc(r, r, g.x1 - cx, g.y1 - cy, g.x2 - cx, g.y2 - cy, xs, ys);
    for (int i = 0; i < k; ++i) {
        // cutcrc works on the full circle, so the angle decides whether a point is on the arc.
        // atan2 gives -pi..pi and is raised by full turns to at least start. With start 3.0 and
        // end 5.0, the point straight below the centre has -1.571, becomes 4.712 and is kept.
        double d = std::atan2(-ys[i], xs[i]);
        while (d < start) d += kTwoPi;
        if (d <= end) cuts.add(xs[i] + cx, ys[i] + cy);
    }
}

// The crossings of the segment with the polygon's edges. Only points on
// both the segment and the edge are kept: the lines of a large polygon's
// edges meet the segment's line far more often than its edges do, and
// those points would fill the list for nothing.
void cut_polygon(const Segment &g, const int16_t *v, Cuts &cuts)
{
    const int n = v[0];
    const int16_t *p = v + 1;
    const double sx[2] = {g.x1, g.x2}, sy[2] = {g.y1, g.y2};
    // Rounding can push a computed point just off an edge. A horizontal or vertical edge has no
    // extent in one axis, so without the slack its crossings could be lost.
    constexpr double kSlack = 0.001;
    auto within = [](double t, double a, double b) {
        return t >= std::min(a, b) - kSlack && t <= std::max(a, b) + kSlack;
    };
    for (int i = 0; i < n; ++i) {
        // Edge i comes from the vertex before it, and edge 0 closes the outline from the last
        // vertex. A crossing at a vertex may be found by both edges; qqbl01 skips the repeat.
        const int from = i == 0 ? n - 1 : i - 1;
        const double ex[2] = {static_cast<double>(p[2 * from]), static_cast<double>(p[2 * i])};
        const double ey[2] = {static_cast<double>(p[2 * from + 1]), static_cast<double>(p[2 * i + 1])};
        double px, py;
        if (qqcut2(sx, sy, ex, ey, &px, &py) == 0) continue;
        if (!within(px, ex[0], ex[1]) || !within(py, ey[0], ey[1])) continue;
        if (!within(px, sx[0], sx[1]) || !within(py, sy[0], sy[1])) continue;
        if (cuts.n >= kCutCapacity) {
            cuts.full = true;
            return;
        }
        cuts.add(px, py);
    }
}

Cut cut_region(const ShieldEntry &e, const Segment &g, Cuts &cuts)
{
    const int16_t *v = e.data;
    switch (e.kind) {
    case SHIELD_RECTANGLE: {
        const int32_t win[4] = {v[0], v[1], v[2], v[3]};
        return cut_rectangle(g, win, nullptr, cuts);
    }
    case SHIELD_ROTATED: {
        // In the local frame the corner it turns about is the origin, so the window runs from 0 to
        // the unrotated width and height.
        const int32_t win[4] = {0, 0, v[2] - v[0], v[3] - v[1]};
        const Frame frame(v[0], v[1], v[4] / 1000.0);
        return cut_rectangle(g, win, &frame, cuts);
    }
    case SHIELD_CIRCLE:
        return cut_ellipse(g, Frame(v[0], v[1], 0.0), v[2], v[2], cuts);
    case SHIELD_ELLIPSE:
        return cut_ellipse(g, Frame(v[0], v[1], v[4] / 1000.0), v[2], v[3], cuts);
    case SHIELD_PIE:
        cut_pie(g, v, cuts);
        return Cut::Points;
    case SHIELD_POLYGON:
        cut_polygon(g, v, cuts);
        return Cut::Points;
    }
    return Cut::Points;
}

// Boundaries count as inside for kinds 1 to 5. The tests must describe the same shapes as the cut
// functions, since those only split the segment and this decides which pieces are drawn.
bool point_in_region(const ShieldEntry &e, double x, double y)
{
    const int16_t *v = e.data;
    switch (e.kind) {
    case SHIELD_RECTANGLE:
        return x >= v[0] && x <= v[2] && y >= v[1] && y <= v[3];
    case SHIELD_ROTATED: {
        const Frame frame(v[0], v[1], v[4] / 1000.0);
        frame.to_local(&x, &y);
        return x >= 0 && x <= v[2] - v[0] && y >= 0 && y <= v[3] - v[1];
    }
    case SHIELD_CIRCLE: {
        const double dx = x - v[0], dy = y - v[1];
        return dx * dx + dy * dy <= static_cast<double>(v[2]) * v[2];
    }
    case SHIELD_ELLIPSE: {
        const Frame frame(v[0], v[1], v[4] / 1000.0);
        frame.to_local(&x, &y);
        const double u = x / v[2], w = y / v[3];
        return w * w + u * u <= 1.0;
    }
    case SHIELD_PIE: {
        const double dx = x - v[0], dy = y - v[1], r = v[2];
        if (dx * dx + dy * dy > r * r) return false;
        // At the centre the direction has no meaning, so the point is accepted before the angle is
        // computed.
        if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5) return true;
        const double start = v[3] / 1000.0, end = v[4] / 1000.0;
        double d = std::atan2(-dy, dx);
        if (start > d) {
            while (d < start) d += kTwoPi;
        } else {
            while (d > end) d -= kTwoPi;
        }
        return d >= start && d <= end;
    }
    case SHIELD_POLYGON: {
        // Even-odd count of the edges crossed by a ray to the left; a y on
        // the integer grid of the vertices is moved off it first.
        if (std::fabs(y - std::round(y)) < 0.01) y += 0.1;
        const int n = v[0];
        const int16_t *p = v + 1;
        bool in = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const double xa = p[2 * j], ya = p[2 * j + 1], xb = p[2 * i], yb = p[2 * i + 1];
            // A horizontal edge is not counted, which also keeps the division below away from
            // zero.
            if (std::fabs(ya - yb) <= 0.001) continue;
            if (y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
            const double xc = xa + (y - ya) * (xb - xa) / (yb - ya);
            if (xc <= x) in = !in;
        }
        return in;
    }
    }
    return false;
}

} // namespace

int qqbl06(const PlotState *s, double x, double y)
{
    for (ShieldWalk w(s); w.next();) {
        if (w.entry.active && point_in_region(w.entry, x, y)) return 3;
    }
    return 2;
}

int qqrmsr(double x1, double y1, double x2, double y2, double *xs, double *ys, int count)
{
    // The longer axis serves as the sort key; on a vertical segment all x are equal and could not
    // order the points.
    const bool along_x = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    const double *key = along_x ? xs : ys;
    const double a = along_x ? x1 : y1, b = along_x ? x2 : y2;
    const double lo = std::min(a, b), hi = std::max(a, b);
    struct Pt {
        double k, x, y;
    };
    Pt kept[kCutCapacity];
    int n = 0;
    for (int i = 0; i < count && n < kCutCapacity; ++i)
        if (key[i] > lo && key[i] < hi) kept[n++] = {key[i], xs[i], ys[i]};
    const bool rising = b >= a;
    std::stable_sort(kept, kept + n, [rising](const Pt &p, const Pt &q) { return rising ? p.k < q.k : p.k > q.k; });
    for (int i = 0; i < n; ++i) {
        xs[i] = kept[i].x;
        ys[i] = kept[i].y;
    }
    return n;
}

// All cuts are collected before anything is drawn, so a region holding the whole segment can still
// turn it into a single move. Otherwise each piece is tested at its midpoint against all active
// regions, which also handles overlaps. For a segment from x 0 to 100 and a rectangle over 40..60,
// the midpoints 20, 50 and 80 give draw, move, draw.
void qqbl01(PlotState *s, double x1, double y1, double x2, double y2)
{
    double cx = x1, cy = y1;
    if (std::fabs(x2 - x1) >= 0.001 || std::fabs(y2 - y1) >= 0.001) {
        const Segment g{x1, y1, x2, y2};
        Cuts cuts;
        for (ShieldWalk w(s); w.next();) {
            if (!w.entry.active) continue;
            if (cuts.n > kCutLimit || cuts.full) break;
            if (cut_region(w.entry, g, cuts) == Cut::Inside) {
                // The pen must still arrive at the end point, because the next segment starts
                // there.
                xjdraw(s, x2, y2, PATH_MOVE);
                return;
            }
        }
        // The segment is drawn with the points found so far.
        if (cuts.n > kCutLimit || cuts.full) warnin(s, Warning::TooManyIntersections);
        const int n = qqrmsr(x1, y1, x2, y2, cuts.x, cuts.y, cuts.n);
        for (int i = 0; i < n; ++i) {
            const double px = cuts.x[i], py = cuts.y[i];
            // Points coinciding with the last position, such as a corner shared by two regions,
            // would make an empty piece.
            if (std::fabs(px - cx) <= 0.001 && std::fabs(py - cy) <= 0.001) continue;
            xjdraw(s, px, py, qqbl06(s, (cx + px) / 2.0, (cy + py) / 2.0));
            cx = px;
            cy = py;
        }
    }
    // The last piece, or the whole segment when there are no cuts or it is shorter than 0.001 in
    // both axes.
    xjdraw(s, x2, y2, qqbl06(s, (cx + x2) / 2.0, (cy + y2) / 2.0));
}

void qqbldr(PlotState *s, double x, double y, int op)
{
    // qqbl01 chooses between move and draw itself, so op is not passed on to it.
    if (s->shield_region_count != 0 && op != 3)
        qqbl01(s, s->shield_last_pos[0], s->shield_last_pos[1], x, y);
    else
        xjdraw(s, x, y, op);
    // Updated after moves as well, since the next cut segment starts from here.
    s->shield_last_pos[0] = x;
    s->shield_last_pos[1] = y;
}
