// Wide lines of the memory raster: each segment is a filled quadrilateral
// of the pen's width, joined to the next by a bevel, miter or round piece,
// with butt, square or round caps at the ends of an open line.
#include <cmath>

#include "kernel/window_record.h"
#include "output/raster/raster_core.h"
#include "output/raster/raster_draw.h"

namespace {

struct Point {
    double x, y;
};

// A segment's outline: corners start-minus, end-minus, end-plus,
// start-plus, and the half-width offsets s, c of its direction.
struct Outline {
    Point corner[4];
    double s, c;
    const Point &start_minus() const { return corner[0]; }
    const Point &end_minus() const { return corner[1]; }
    const Point &end_plus() const { return corner[2]; }
    const Point &start_plus() const { return corner[3]; }
};

// The direction's offsets: s = sin(a) half, c = cos(a) half with a the
// angle of the segment (y upwards). Axis-parallel segments take them
// exactly: an angle of about 90 degrees would tilt a vertical outline by a
// fraction of a pixel and cost the rows at its ends.
Outline outline(Point p, Point q, double half)
{
    Outline o;
    if (p.x == q.x) {
        o.s = p.y < q.y ? -half : half;
        o.c = 0.0;
    } else if (p.y == q.y) {
        o.s = 0.0;
        o.c = q.x > p.x ? half : -half;
    } else {
        const double a = std::atan2(p.y - q.y, q.x - p.x);
        o.s = std::sin(a) * half;
        o.c = std::cos(a) * half;
    }
    o.corner[0] = {p.x - o.s, p.y - o.c};
    o.corner[1] = {q.x - o.s, q.y - o.c};
    o.corner[2] = {q.x + o.s, q.y + o.c};
    o.corner[3] = {p.x + o.s, p.y + o.c};
    return o;
}

void fill(WindowRecord *r, std::initializer_list<Point> points)
{
    double x[4], y[4];
    int n = 0;
    for (const Point &p : points) {
        x[n] = p.x;
        y[n] = p.y;
        ++n;
    }
    int overflow = 0;
    qqvpolfll(r, x, y, n, &overflow);
}

// The miter piece on one side: from the previous outline's end corner to
// where the two edge lines of that side meet, back to the current start
// corner and the vertex. Parallel edges need none.
void miter_side(WindowRecord *r, Point prev_start, Point prev_end, Point cur_start, Point cur_end, Point v)
{
    Point meet;
    if (qqvcutlin(prev_start.x, prev_start.y, prev_end.x, prev_end.y, cur_start.x, cur_start.y, cur_end.x, cur_end.y,
                  &meet.x, &meet.y) == 0)
        return;
    fill(r, {prev_end, meet, cur_start, v});
}

void join(WindowRecord *r, const Outline &prev, const Outline &cur, Point v, int half_radius)
{
    switch (r->dev_line_join) {
    case 0:
        miter_side(r, prev.start_minus(), prev.end_minus(), cur.start_minus(), cur.corner[1], v);
        miter_side(r, prev.start_plus(), prev.end_plus(), cur.start_plus(), cur.corner[2], v);
        break;
    case 1:
        qqvcircf(r, static_cast<int>(v.x), static_cast<int>(v.y), half_radius, 0);
        break;
    default:
        fill(r, {prev.end_minus(), cur.start_minus(), v});
        fill(r, {prev.end_plus(), cur.start_plus(), v});
        break;
    }
}

void caps(WindowRecord *r, Point p, const Outline &first, Point e, const Outline &last, int half_radius)
{
    if (r->dev_line_cap == 0) return;
    if (r->dev_line_cap == 2) {
        const double s = first.s, c = first.c;
        fill(r, {{p.x - c - s, p.y + s - c}, {p.x - s, p.y - c}, {p.x + s, p.y + c}, {p.x - c + s, p.y + s + c}});
        const double ls = last.s, lc = last.c;
        fill(r, {{e.x - ls, e.y - lc}, {e.x + lc - ls, e.y - ls - lc}, {e.x + lc + ls, e.y - ls + lc}, {e.x + ls, e.y + lc}});
        return;
    }
    qqvcircf(r, static_cast<int>(p.x), static_cast<int>(p.y), half_radius, 0);
    qqvcircf(r, static_cast<int>(e.x), static_cast<int>(e.y), half_radius, 0);
}

} // namespace

void raster_wide_line(WindowRecord *r, const int *x, const int *y, int n)
{
    if (!raster_ready(r) || n < 2) return;
    const int width = std::max(1, r->dev_line_width);
    const double half = width * 0.5;
    const int half_radius = width / 2;
    auto point = [&](int i) { return Point{static_cast<double>(x[i]), static_cast<double>(y[i])}; };
    const bool closed = x[0] == x[n - 1] && y[0] == y[n - 1];

    Outline first{}, prev{};
    for (int i = 0; i + 1 < n; ++i) {
        const Outline cur = outline(point(i), point(i + 1), half);
        fill(r, {cur.corner[0], cur.corner[1], cur.corner[2], cur.corner[3]});
        if (i == 0)
            first = cur;
        else
            join(r, prev, cur, point(i), half_radius);
        prev = cur;
    }
    if (closed) {
        join(r, prev, first, point(0), half_radius);
        return;
    }
    caps(r, point(0), first, point(n - 1), prev, half_radius);
}
