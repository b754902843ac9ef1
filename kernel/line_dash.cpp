// The dash engine of connqq: walking a dash pattern along a segment.
//
// Marks and gaps alternate whatever the element index, so with an odd
// number of lengths the roles of the lengths change on every pass through
// the pattern; the phase (element, pen, length still to go, colour index)
// lives in the record and carries over into the next segment and the next
// polyline.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/clipping.h"
#include "kernel/device_ops.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"

namespace {

// Parts of a segment shorter than this are walked dash by dash even where
// they cannot be visible, so that ordinary lines reach the device exactly
// as walked; longer invisible stretches are passed over.
constexpr double kWalkAlways = 4096.0;
// While points are projected onto a 3D plane the visible part cannot be
// told before projecting; a longer segment is walked dash by dash only for
// this many dashes from each end, and what lies between is left out.
constexpr double kProjectedWalk = 262144.0;

struct Pattern {
    const int32_t *len;
    int count;
    double sum;
};

Pattern pattern_of(const PlotState *s)
{
    Pattern p{s->line_dash_pattern, s->line_dash_count, 0.0};
    for (int i = 0; i < p.count; ++i) p.sum += p.len[i];
    return p;
}

// The length after which the same element comes back with the same pen:
// the pen toggles at every element, so with an odd count of lengths the
// roles of the lengths change on every pass and a period is two passes.
double period_of(const Pattern &p) { return (p.count % 2 == 1 ? 2.0 : 1.0) * p.sum; }

bool colours_active(const PlotState *s) { return s->line_colour_count > 0; }

int mark_colour(const PlotState *s)
{
    int k = s->line_dash_colour_index;
    if (k < 1 || k > s->line_colour_count) k = 1;
    return s->line_colour_list[k - 1];
}

// Repair a phase that no pattern change has set up yet (a fresh record).
void normalise_phase(PlotState *s, const Pattern &p)
{
    if (s->line_dash_element < 1 || s->line_dash_element > p.count) s->line_dash_element = 1;
    if (s->line_dash_pen_up != 1) s->line_dash_pen_up = 0;
    if (!(s->line_dash_remaining > 0.0) || !std::isfinite(s->line_dash_remaining))
        s->line_dash_remaining = p.len[s->line_dash_element - 1];
    if (colours_active(s) && (s->line_dash_colour_index < 1 || s->line_dash_colour_index > s->line_colour_count))
        s->line_dash_colour_index = 1;
}

// The element just walked has ended: step to the next one.
void next_element(PlotState *s, const Pattern &p)
{
    s->line_dash_element = s->line_dash_element % p.count + 1;
    s->line_dash_pen_up = 1 - s->line_dash_pen_up;
    if (s->line_dash_pen_up == 1 && colours_active(s))
        s->line_dash_colour_index = s->line_dash_colour_index % s->line_colour_count + 1;
}

// A mark or a gap ends at the point: a mark is drawn to it; after a gap
// the pen moves there in the colour of the next mark.
void emit_boundary(PlotState *s, double x, double y, const DashOutput &out)
{
    if (s->line_dash_pen_up == 0) {
        out.draw(s, x, y);
        return;
    }
    if (colours_active(s)) out.colour(s, mark_colour(s));
    out.move(s, x, y);
}

// The end of a walked stretch: the mark in progress is drawn to it, or the
// pen moves there in a gap.
void emit_end(PlotState *s, double x, double y, const DashOutput &out)
{
    if (s->line_dash_pen_up == 0) {
        out.draw(s, x, y);
    } else {
        out.move(s, x, y);
    }
}

// Where the walk resumes after a stretch passed over: the pen goes there
// in the colour of the mark in progress.
void emit_resume(PlotState *s, double x, double y, const DashOutput &out)
{
    if (!colours_active(s)) {
        emit_end(s, x, y, out);
        return;
    }
    out.colour(s, mark_colour(s));
    out.move(s, x, y);
}

// Walk length from (x, y) in direction (ux, uy), dash by dash; the last
// piece ends at (ex, ey).
void walk(PlotState *s, const Pattern &p, double x, double y, double ux, double uy, double length, double ex,
          double ey, const DashOutput &out)
{
    double r = s->line_dash_remaining;
    while (length >= r) {
        x += ux * r;
        y += uy * r;
        emit_boundary(s, x, y, out);
        next_element(s, p);
        length -= r;
        r = p.len[s->line_dash_element - 1];
    }
    emit_end(s, ex, ey, out);
    s->line_dash_remaining = r - length;
}

// A segment of a line projected onto a 3D plane: whole when it holds few
// enough dashes, else its two ends.
void walk_projected(PlotState *s, const Pattern &p, double cx, double cy, double px, double py, double length,
                    const DashOutput &out)
{
    const double ux = (px - cx) / length, uy = (py - cy) / length;
    const double reach = kProjectedWalk * *std::min_element(p.len, p.len + p.count);
    if (length <= 2.0 * reach) {
        walk(s, p, cx, cy, ux, uy, length, px, py, out);
        return;
    }
    walk(s, p, cx, cy, ux, uy, reach, cx + (px - cx) * (reach / length), cy + (py - cy) * (reach / length), out);
    dash_advance(s, length - 2.0 * reach);
    const double rx = px + (cx - px) * (reach / length), ry = py + (cy - py) * (reach / length);
    if (colours_active(s)) out.colour(s, mark_colour(s));
    out.move(s, rx, ry);
    walk(s, p, rx, ry, ux, uy, reach, px, py, out);
}

// The visible part of the segment as fractions from each end, or false.
struct Span {
    double a_in, a_out; // from a
    double b_in, b_out; // from b
};

bool visible_span(const PlotState *s, double ax, double ay, double bx, double by, Span *sp)
{
    if (s->coord_transform_on == 1) {
        btrf01(s, &ax, &ay);
        btrf01(s, &bx, &by);
    }
    // Grown by the line width: thick outlines and their caps reach that far
    // beyond the centre line.
    const double margin = std::fabs(static_cast<double>(s->line_width)) + 2.0;
    const bool from_a = clip_visible_span(s, ax, ay, bx, by, margin, &sp->a_in, &sp->a_out);
    const bool from_b = clip_visible_span(s, bx, by, ax, ay, margin, &sp->b_in, &sp->b_out);
    if (!from_a && !from_b) return false;
    if (!from_a) {
        sp->a_in = 1.0 - sp->b_out;
        sp->a_out = 1.0 - sp->b_in;
    } else if (!from_b) {
        sp->b_in = 1.0 - sp->a_out;
        sp->b_out = 1.0 - sp->a_in;
    }
    return true;
}

// Whether a whole pattern period on the segment from (ax, ay) to (bx, by),
// after the plot transformation and at the device's resolution, is shorter
// than one line of the device (its grain, DeviceOps::grain). Marks and gaps so
// close fall on the same places of the device, where together they paint
// the line: a walk would write a mark per period, its cost set by the
// untransformed length, not by anything seen on the page.
bool dashes_below_resolution(const PlotState *s, const Pattern &p, double ax, double ay, double bx, double by,
                             double length)
{
    if (s->coord_transform_on == 1) {
        btrf01(s, &ax, &ay);
        btrf01(s, &bx, &by);
    }
    const double shown = std::hypot(bx - ax, by - ay);
    if (!std::isfinite(shown)) return false;
    const double period = period_of(p);
    const double r = s->dev_resolution > 0.0 ? s->dev_resolution : 1.0;
    return period * (shown / length) * r < vx_grain(vx_ops(s));
}

// Segments no longer than this are walked dash by dash.
double walked_whole(const Pattern &p) { return 4.0 * period_of(p) + kWalkAlways; }

} // namespace

bool vx_dashes_unseen(const PlotState *s, double ux, double uy)
{
    const Pattern p = pattern_of(s);
    return p.count >= 2 && p.sum > 0.0 && dashes_below_resolution(s, p, 0.0, 0.0, ux, uy, 1.0);
}

bool vx_dash_marks(const PlotState *s, VxDashMarks *m)
{
    const Pattern p = pattern_of(s);
    if (p.count < 2 || !(p.sum > 0.0)) return false;
    // The phase as normalise_phase would repair it.
    int e = s->line_dash_element;
    if (e < 1 || e > p.count) e = 1;
    const int pen = s->line_dash_pen_up == 1 ? 1 : 0;
    double remaining = s->line_dash_remaining;
    if (!(remaining > 0.0) || !std::isfinite(remaining)) remaining = p.len[e - 1];
    // The pen toggles at every element: with an odd count of lengths the
    // roles of the lengths change on every pass, so a period is two passes;
    // with an even count a pen out of step with the elements stays so.
    const bool odd = p.count % 2 == 1;
    const int step = ((e - 1) % 2) ^ pen;
    const int passes = odd ? 2 : 1, pass = odd ? step : 0, flip = odd ? 0 : step;
    m->period = passes * p.sum;
    m->n = 0;
    m->phase = 0.0;
    double at = 0.0;
    for (int k = 0; k < passes; ++k)
        for (int i = 0; i < p.count; ++i) {
            if ((i + k + flip) % 2 == 0) {
                m->from[m->n] = at;
                m->to[m->n++] = at + p.len[i];
            }
            if (k == pass && i == e - 1) m->phase = at + std::max(0.0, p.len[i] - remaining);
            at += p.len[i];
        }
    return true;
}

double vx_device_lines_along(const PlotState *s, double x, double y, double ux, double uy)
{
    const double point[3] = {x, y, 1.0}, along[3] = {ux, uy, 0.0};
    double h[3], d[3];
    vx_page_place(s, point, h);
    vx_page_place(s, along, d);
    // The page point is (h0 / h2, h1 / h2): its derivative along the line.
    const double dx = (d[0] * h[2] - h[0] * d[2]) / (h[2] * h[2]);
    const double dy = (d[1] * h[2] - h[1] * d[2]) / (h[2] * h[2]);
    const double r = s->dev_resolution > 0.0 ? s->dev_resolution : 1.0;
    const double lines = std::hypot(dx, dy) * r / vx_grain(vx_ops(s));
    return std::isfinite(lines) ? lines : 0.0;
}

namespace {

// The marks of a phase set from t_from to t_to along the line from c in
// direction u: the point at distance t is marked where (start + t) mod
// period lies in one of the set's intervals.
void phase_set_marks(PlotState *s, const VxPhaseSet &set, double start, double cx, double cy, double ux, double uy,
               double t_from, double t_to, const DashOutput &out)
{
    const double period = set.period;
    double base = std::floor((start + t_from) / period) * period - start;
    for (; base <= t_to; base += period) {
        for (int i = 0; i < set.n; ++i) {
            const double a = std::max(t_from, base + set.from[i]), b = std::min(t_to, base + set.to[i]);
            if (!(a <= b)) continue;
            out.move(s, cx + ux * a, cy + uy * a);
            out.draw(s, cx + ux * b, cy + uy * b);
        }
        // A period too short to move the base on: nothing more to mark.
        if (base + period == base) break;
    }
}

} // namespace

void vx_phase_set_walk(PlotState *s, double cx, double cy, double px, double py, const VxPhaseSet &set, double start,
                       const DashOutput &out)
{
    const double length = std::hypot(px - cx, py - cy);
    if (!std::isfinite(length) || set.n < 1 || !(set.period > 0.0)) return;
    if (length == 0.0) {
        out.move(s, cx, cy);
        return;
    }
    const double ux = (px - cx) / length, uy = (py - cy) / length;
    const bool whole = set.n == 1 && set.to[0] - set.from[0] >= set.period;
    double t_from = 0.0, t_to = length;
    if (s->plot3d_plane_state != 1) {
        // Only the part that can reach the page, widened by what placing
        // its ends can be off by.
        Span sp{};
        if (!visible_span(s, cx, cy, px, py, &sp)) return;
        constexpr double eps = std::numeric_limits<double>::epsilon();
        const double slack = 4.0 * eps * (length + std::fabs(cx) + std::fabs(cy) + std::fabs(px) + std::fabs(py));
        t_from = std::max(0.0, std::min(sp.a_in, 1.0 - sp.b_out) * length - slack);
        t_to = std::min(length, std::max(sp.a_out, 1.0 - sp.b_in) * length + slack);
    }
    // Where a period is shorter on the device than one of its lines, every
    // line of the device along it is marked: the line is drawn whole there.
    // On a 3D plane that part lies towards one end, where the plane recedes.
    const auto seen = [&](double t) {
        return set.period * vx_device_lines_along(s, cx + ux * t, cy + uy * t, ux, uy) >= 1.0;
    };
    const bool seen_from = !whole && seen(t_from), seen_to = !whole && seen(t_to);
    if (!seen_from && !seen_to) {
        out.move(s, cx + ux * t_from, cy + uy * t_from);
        out.draw(s, cx + ux * t_to, cy + uy * t_to);
        return;
    }
    if (seen_from && seen_to) {
        phase_set_marks(s, set, start, cx, cy, ux, uy, t_from, t_to, out);
        return;
    }
    // The period's size on the device changes one way along the line.
    double lo = t_from, hi = t_to;
    for (int i = 0; i < 64 && lo < hi; ++i) {
        const double mid = lo + (hi - lo) / 2.0;
        if (mid == lo || mid == hi) break;
        if (seen(mid) == seen_from)
            lo = mid;
        else
            hi = mid;
    }
    if (seen_from) {
        phase_set_marks(s, set, start, cx, cy, ux, uy, t_from, hi, out);
        out.move(s, cx + ux * hi, cy + uy * hi);
        out.draw(s, cx + ux * t_to, cy + uy * t_to);
    } else {
        out.move(s, cx + ux * t_from, cy + uy * t_from);
        out.draw(s, cx + ux * lo, cy + uy * lo);
        phase_set_marks(s, set, start, cx, cy, ux, uy, lo, t_to, out);
    }
}

void dash_advance(PlotState *s, double distance)
{
    const Pattern p = pattern_of(s);
    if (!(distance > 0.0) || !std::isfinite(distance) || p.count < 1 || !(p.sum > 0.0)) return;
    normalise_phase(s, p);
    if (distance < s->line_dash_remaining) {
        s->line_dash_remaining -= distance;
        return;
    }
    distance -= s->line_dash_remaining;
    next_element(s, p);
    // From the start of an element, a whole period brings back the same
    // element and pen: one pass through the pattern for an even count, two
    // for an odd one. The marks ended on the way move the colour index on.
    const bool odd = p.count % 2 == 1;
    const double period = period_of(p);
    if (distance >= period) {
        const double periods = std::floor(distance / period);
        distance = std::fmod(distance, period);
        if (colours_active(s)) {
            const long long n = s->line_colour_count;
            const long long marks = odd ? p.count : p.count / 2;
            const long long k = static_cast<long long>(std::fmod(periods, static_cast<double>(n)));
            s->line_dash_colour_index = static_cast<int>((s->line_dash_colour_index - 1 + k * marks) % n) + 1;
        }
    }
    double r = p.len[s->line_dash_element - 1];
    while (distance >= r) {
        distance -= r;
        next_element(s, p);
        r = p.len[s->line_dash_element - 1];
    }
    s->line_dash_remaining = r - distance;
}

void dash_walk(PlotState *s, double cx, double cy, double px, double py, const DashOutput &out)
{
    const Pattern p = pattern_of(s);
    normalise_phase(s, p);
    const double length = std::hypot(px - cx, py - cy);
    if (!std::isfinite(length)) {
        // No dash can be placed on a line of no finite length.
        out.move(s, px, py);
        return;
    }
    if (length == 0.0) {
        walk(s, p, cx, cy, 0.0, 0.0, 0.0, px, py, out);
        return;
    }
    // The exact direction: dashes of a vertical line stay on it.
    const double ux = (px - cx) / length, uy = (py - cy) / length;
    const double skip_above = walked_whole(p);
    if (s->plot3d_plane_state == 1) {
        walk_projected(s, p, cx, cy, px, py, length, out);
        return;
    }
    if (length <= skip_above) {
        walk(s, p, cx, cy, ux, uy, length, px, py, out);
        return;
    }
    if (dashes_below_resolution(s, p, cx, cy, px, py, length)) {
        // Marks and gaps closer than the device can show: the stroke is
        // drawn whole and the phase moves on as if walked.
        out.draw(s, px, py);
        dash_advance(s, length);
        return;
    }
    Span sp{};
    if (!visible_span(s, cx, cy, px, py, &sp)) {
        dash_advance(s, length);
        emit_resume(s, px, py, out);
        return;
    }
    // Measure the visible stretch from the nearer end, where the fractions
    // are exact, and widen it by what placing a point that far from that end
    // can be off by.
    constexpr double eps = std::numeric_limits<double>::epsilon();
    double head, tail, sx, sy, ex, ey;
    if (sp.a_in + sp.a_out <= 1.0) {
        const double base = std::fabs(cx) + std::fabs(cy);
        const double ds = std::max(0.0, sp.a_in * length * (1.0 - 4.0 * eps) - 4.0 * eps * base);
        const double de = std::min(length, sp.a_out * length * (1.0 + 4.0 * eps) + 4.0 * eps * base);
        head = ds;
        tail = length - de;
        sx = cx + (px - cx) * (ds / length);
        sy = cy + (py - cy) * (ds / length);
        ex = cx + (px - cx) * (de / length);
        ey = cy + (py - cy) * (de / length);
    } else {
        const double base = std::fabs(px) + std::fabs(py);
        const double gs = std::min(length, sp.b_out * length * (1.0 + 4.0 * eps) + 4.0 * eps * base);
        const double ge = std::max(0.0, sp.b_in * length * (1.0 - 4.0 * eps) - 4.0 * eps * base);
        head = length - gs;
        tail = ge;
        sx = px + (cx - px) * (gs / length);
        sy = py + (cy - py) * (gs / length);
        ex = px + (cx - px) * (ge / length);
        ey = py + (cy - py) * (ge / length);
    }
    const bool skip_head = head > skip_above, skip_tail = tail > skip_above;
    if (!skip_head && !skip_tail) {
        walk(s, p, cx, cy, ux, uy, length, px, py, out);
        return;
    }
    if (skip_head) {
        dash_advance(s, head);
        emit_resume(s, sx, sy, out);
    } else {
        sx = cx;
        sy = cy;
    }
    if (!skip_tail) {
        ex = px;
        ey = py;
    }
    // Walk the visible stretch from its own start, so that its length is a
    // small number whatever the length of the whole segment.
    walk(s, p, sx, sy, ux, uy, std::hypot(ex - sx, ey - sy), ex, ey, out);
    if (skip_tail) {
        dash_advance(s, tail);
        emit_resume(s, px, py, out);
    }
}
