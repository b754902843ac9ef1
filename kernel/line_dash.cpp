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
// than one line of the device (DeviceOps::device_line). Marks and gaps so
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
    const double period = (p.count % 2 == 1 ? 2.0 : 1.0) * p.sum;
    const double r = s->dev_resolution > 0.0 ? s->dev_resolution : 1.0;
    return period * (shown / length) * r < vx_ops(s)->device_line;
}

// Segments no longer than this are walked dash by dash.
double walked_whole(const Pattern &p) { return 4.0 * (p.count % 2 == 1 ? 2.0 : 1.0) * p.sum + kWalkAlways; }

} // namespace

bool vx_dashes_unseen(const PlotState *s, double ux, double uy)
{
    const Pattern p = pattern_of(s);
    return p.count >= 2 && p.sum > 0.0 && dashes_below_resolution(s, p, 0.0, 0.0, ux, uy, 1.0);
}

bool vx_dashes_drawn_whole(const PlotState *s, double cx, double cy, double px, double py)
{
    const Pattern p = pattern_of(s);
    if (s->plot3d_plane_state == 1 || p.count < 2 || !(p.sum > 0.0)) return false;
    const double length = std::hypot(px - cx, py - cy);
    return std::isfinite(length) && length > walked_whole(p) && dashes_below_resolution(s, p, cx, cy, px, py, length);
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
    const double period = odd ? 2.0 * p.sum : p.sum;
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
