// Scan lines that crowd the device, drawn run by run: lines between two
// events of the shape (a vertex, two crossings meeting) cross the same
// edges, so their pieces move one way from line to line; the lines that
// reach the device alike paint what one of them paints, and the strokes of
// lines closer than the pen is wide paint a band.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_engine.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"

VxMerge vx_merge_kind(const PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    // What comes after the rounding onto the device and tells lines that
    // reach it alike apart.
    const bool between = s->shield_region_count != 0 || s->line_hidden_mode == 1 || vx_width_as_lines(s) ||
                         s->line_parallel_offset != 0.0;
    // A viewer renders the file finer than its grain: the union of the
    // strokes, where the device fills it.
    if (ops->finer && ops->band != nullptr) return between || s->clip_circle_on == 1 ? VxMerge::Cover : VxMerge::Band;
    // Lines whose points round alike are one line in the file; where a
    // viewer renders it finer and its pen is wider than the grain, lines
    // closer than half the pen overlap, and those stand for each other.
    VxPen pen{0.0, 0};
    const bool wide = ops->finer && vx_device_pen(s, &pen) && pen.width * s->dev_resolution > vx_grain(ops);
    if ((ops->integer_units || ops->on_device_lines) && !wide) return between ? VxMerge::Ends : VxMerge::One;
    return VxMerge::Cover;
}

double vx_alike_line(const PlotState *s, VxMerge merge)
{
    const double grain = vx_grain(vx_ops(s));
    VxPen pen{0.0, 0};
    if (merge != VxMerge::Cover || !vx_device_pen(s, &pen)) return grain;
    return std::max(grain, pen.width / 2.0 * s->dev_resolution);
}

bool VxStretchRoom::open(int nmax)
{
    // Four values for each piece: at most nmax / 2 + 1 pieces.
    const size_t n = static_cast<size_t>(nmax) + 1, values = 2 * n + 4;
    edges = static_cast<VxEdge *>(std::malloc(n * sizeof(VxEdge)));
    sorted = static_cast<double *>(std::malloc((4 * n + values) * sizeof(double)));
    order = static_cast<int *>(std::malloc(2 * n * sizeof(int)));
    if (edges == nullptr || sorted == nullptr || order == nullptr) return false;
    kept = order + n;
    firsts = sorted + n;
    other = firsts + n;
    second = other + n;
    device = second + n;
    return true;
}

VxStretchRoom::~VxStretchRoom()
{
    std::free(edges);
    std::free(sorted);
    std::free(order);
}

namespace {

// -1, 0, 1 as b is below, at or above a; 2 where they do not compare.
int compare(double a, double b) { return a < b ? 1 : a > b ? -1 : a == b ? 0 : 2; }

// How far the crossing of edge g with the scan line at e may lie from where
// vx_edge_crossing puts it: some units in the last place of the terms it is
// made of. Two crossings closer than their noise may come out equal on one
// line, apart on the next and the other way round on the one after, though
// their edges do not meet there: a needle's tip, edges that nearly
// coincide. 0 where the noise is no number (the crossing is then taken as
// it comes).
double crossing_noise(const VxEdge &g, double e)
{
    const double slope = (g.xw - g.xv) / (g.yw - g.yv);
    const double size =
        std::fabs(g.xv) + std::fabs(g.xw) + std::fabs(slope) * (std::fabs(e) + std::fabs(g.yv) + std::fabs(g.yw));
    const double noise = 16.0 * std::numeric_limits<double>::epsilon() * size;
    return std::isfinite(noise) ? noise : 0.0;
}

} // namespace

VxStretch vx_stretch(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl)
{
    VxStretch st{f, room, k, sl.count, 0, sl, true};
    // The crossings of line k (as they came, in f.xs) in their order, then
    // sorted and cancelled.
    const int count = sl.count;
    gksort(f.xs, count, f.xlinks);
    for (int j = f.xlinks[count + 1], n = 0; j != 0; j = f.xlinks[j]) room.order[n++] = j - 1;
    for (int n = 0; n < count; ++n) {
        room.firsts[n] = room.sorted[n] = f.xs[room.order[n]];
        // Crossings that do not compare (at an infinite vertex) are sorted
        // as their neighbours fall: such a line is drawn alone.
        if (std::isnan(room.firsts[n])) st.ordered = false;
    }
    st.m = vx_cancel_pairs(room.sorted, count) & ~1;
    st.first.m = st.m;
    // The edges of the crossings that cancelling keeps, in order (of equal
    // crossings, the first): the lines of the stretch keep them.
    for (int i = 0, kept = 0; i < count && kept < st.m;) {
        int j = i + 1;
        while (j < count && room.firsts[j] == room.firsts[i]) ++j;
        if ((j - i) % 2 == 1) room.kept[kept++] = room.order[i];
        i = j;
    }
    // Where the edges meet the clipping circle, or the ends of its chords
    // turn, the pieces' ends change their course: the stretch ends there.
    if (f.circle.on) {
        const double e = f.at(k);
        double event = vx_circle_event(f.circle, e, 0.0, e, 0.0, e);
        for (int n = 0; n < count; ++n) {
            const VxEdge &g = room.edges[n];
            event = std::min(event, vx_circle_event(f.circle, e, g.xv, g.yv, g.xw, g.yw));
        }
        st.first.next_vertex = std::min(st.first.next_vertex, event);
    }
    // Along the outline of a map the ends stay until a line passes below
    // the outline at the latitude of line k.
    if (f.shape.map_outline) {
        double px, py;
        qqpos2(f.s, f.s->axis_scaling[0][0], f.shape.latitude, &px, &py);
        const double turn = f.s->origin_y + py;
        if (turn > f.at(k)) st.first.next_vertex = std::min(st.first.next_vertex, turn);
    }
    return st;
}

bool VxStretch::line(double j, VxScanLine *sl)
{
    const double ej = f.at(j);
    *sl = first;
    double *other = room.other;
    // Line j crosses the edges in line k's order: neighbours keep their
    // order, or stay equal, or part or meet by no more than their noise
    // (their edges do not cross there: a crossing shows as they part the
    // other way).
    double previous = 0.0;
    for (int n = 0; n < count; ++n) {
        const VxEdge &g = room.edges[room.order[n]];
        const double x = vx_edge_crossing(g, ej);
        if (n > 0) {
            const int was = compare(room.firsts[n - 1], room.firsts[n]), now = compare(previous, x);
            if (was != now &&
                !(was != 2 && now != 2 &&
                  std::fabs(x - previous) <=
                      crossing_noise(room.edges[room.order[n - 1]], ej) + crossing_noise(g, ej)))
                return false;
        }
        previous = x;
    }
    // Its pieces are those of line k: the crossings of the edges kept there.
    for (int n = 0; n < m; ++n) other[n] = vx_edge_crossing(room.edges[room.kept[n]], ej);
    f.slice(ej, sl);
    return true;
}

double VxStretch::below_vertex(double to, double end) const
{
    // The last line below both, worked out and then set right where the
    // division rounds it a line off.
    const double next = first.next_vertex;
    const auto inside = [&](double j) { return f.at(j) < next && f.at(j) <= end; };
    double j = std::min(to, std::floor((std::min(next, end) - f.base) / f.spacing));
    if (!std::isfinite(j)) j = to;
    while (j > k && !inside(j)) j -= 1.0;
    while (j < to && inside(j + 1.0)) j += 1.0;
    return std::max(j, k);
}

void vx_draw_stretch_line(const VxStretch &st, double j, const VxScanLine &sl)
{
    st.f.draw(j, sl, j == st.k ? st.room.sorted : st.room.other);
}

namespace {

// Where the pieces of line e (its m sorted crossings xs, its ends and
// slice in sl) reach the device, piece by piece through piece(values, n):
// the line pipeline's work on each (the frame turned back, the 3D plane,
// the plot transformation, the clipping) and the device's rounding.
// Returns false where a piece is like no other (a clipping circle cuts it).
template <typename Piece> bool on_device(const VxHatchFill &f, const VxScanLine &sl, const double *xs, double e,
                                         Piece piece)
{
    bool alike = true;
    if (!sl.shown) return piece(nullptr, 0);
    vx_scan_pieces(f.shape.mode, xs, sl.m, sl.h, sl.l, [&](double start, double end) {
        double px[2], at[4];
        if (!alike || !vx_cut_piece(start, end, sl.t1, sl.t2, px)) return;
        double x0, y0, x1, y1;
        vx_frame_point(f.frame, px[0], e, &x0, &y0);
        vx_frame_point(f.frame, px[1], e, &x1, &y1);
        const int values = vx_piece_on_device(f.s, x0, y0, x1, y1, f.alike_line, at);
        alike = values >= 0 && piece(at, values);
    });
    return alike;
}

// The values of line j (its crossings in xs, sl) on the device into out;
// -1 where the line is like no other.
int device_values(const VxStretch &st, double j, const VxScanLine &sl, const double *xs, double *out)
{
    const VxHatchFill &f = st.f;
    // Each line in the colour of its phase.
    if (f.dashes && f.s->line_dash_count > 1 && f.s->line_colour_count > 0) return -1;
    int n = 0;
    const int most = 2 * st.count + 4;
    const bool ok = on_device(f, sl, xs, f.at(j), [&](const double *at, int values) {
        if (n + values > most) return false;
        std::copy(at, at + values, out + n);
        n += values;
        return true;
    });
    return ok ? n : -1;
}

// Whether line j (its crossings in the room's other, sl) reaches the device
// where the `n` values say.
bool alike_on_device(const VxStretch &st, double j, const VxScanLine &sl, const double *values, int n)
{
    int at_n = 0;
    const bool ok = on_device(st.f, sl, st.room.other, st.f.at(j), [&](const double *at, int count) {
        if (at_n + count > n || !std::equal(at, at + count, values + at_n)) return false;
        at_n += count;
        return true;
    });
    return ok && at_n == n;
}

// The page distance of line a from line b of a flat fill or a 3D plane
// (from the ends of line a's pieces, sl).
double page_apart(const VxHatchFill &f, double a, const VxScanLine &sl, double b)
{
    if (f.plane == nullptr) return vx_flat_gap(f.s, f.frame, f.spacing) * std::fabs(b - a);
    const double lo = std::max(sl.t1, f.plane->x_lo), hi = std::min(sl.t2, f.plane->x_hi);
    if (!(lo <= hi)) return 0.0;
    return vx_plane_gap(*f.plane, f.at(a), lo, hi, f.spacing, b - a);
}

} // namespace

int vx_standing_lines(VxStretch &st, double k, double kb, const VxDrawnLines &d, double *lines, int most)
{
    VxHatchFill &f = st.f;
    PlotState *s = f.s;
    int n = 0;
    if (std::isnan(d.first) || most < 2) return n;
    lines[n++] = d.first;
    if (f.merge == VxMerge::One || std::isnan(d.last) || d.last == d.first) return n;
    VxPen pen{0.0, 0};
    VxScanLine sl;
    if ((f.merge == VxMerge::Cover || f.merge == VxMerge::Band) && vx_device_pen(s, &pen) &&
        (d.first == st.k ? (sl = st.first, true) : st.line(d.first, &sl))) {
        // Lines at most half the pen apart on the page: their strokes
        // overlap, and between them every line's stroke lies within theirs
        // but for slivers at the ends.
        const double apart = page_apart(f, d.first, sl, d.last);
        const double parts = std::min(most - 1.0, std::ceil(apart / (pen.width / 2.0)));
        const VxGroupOffsets g = vx_group_offsets(s, f.grouped, kb - k + 1.0);
        for (double i = 1.0; i < parts && g.n > 0; i += 1.0) {
            // The drawn line at or after the place of the i-th part.
            const double want = std::floor(d.first + (d.last - d.first) * (i / parts)) - k;
            const double cycle = std::floor(want / g.period) * g.period;
            double best = NAN;
            for (int c = 0; c < 2 && std::isnan(best); ++c)
                for (int o = 0; o < g.n; ++o) {
                    const double r = cycle + c * g.period + g.at[o];
                    if (r >= want) {
                        best = k + r;
                        break;
                    }
                }
            if (!std::isnan(best) && best > lines[n - 1] && best < d.last && n + 1 < most) lines[n++] = best;
        }
    }
    lines[n++] = d.last;
    return n;
}

namespace {

// Lines of a run of crowded lines from k to kb drawn as f.merge says, from
// the first to the last that the grouping draws (d; vx_standing_lines).
// The dash phase runs on over the lines left out as if they were drawn.
void draw_run(VxStretch &st, double k, double kb, const VxDrawnLines &d, double length_k, double length_kb,
              const VxGroupState &at_k)
{
    VxHatchFill &f = st.f;
    PlotState *s = f.s;
    const bool dashed = f.dashes && s->line_dash_count > 1;
    const double per_line = (length_k + length_kb) / 2.0;
    double lines[64];
    const int n = vx_standing_lines(st, k, kb, d, lines, 64);
    // Dashed lines are drawn one or two to a run (One, Ends): the phase
    // walks the first, runs on over the lines between, walks the last.
    for (int i = 0; i < n; ++i) {
        if (i > 0 && dashed) dash_advance(s, (d.count - n) * per_line);
        VxScanLine sl;
        if (lines[i] != st.k && !st.line(lines[i], &sl)) continue;
        vx_set_group_state(s, at_k);
        s->pattern_fill_skip = 0;
        vx_draw_stretch_line(st, lines[i], lines[i] == st.k ? st.first : sl);
    }
    // The phase as after every drawn line.
    if (dashed && n == 1) dash_advance(s, (d.count - 1.0) * per_line);
}

// The lines k .. kb of a stretch drawn as bands: where the strokes of the
// groups of a grouped pattern overlap (their gap on the page no wider than
// the pen) one band from the first drawn line to the last, else a band for
// each group. False where the device took no band.
bool band_run(VxStretch &st, double k, double kb, const VxDrawnLines &d, const VxPen &pen)
{
    VxHatchFill &f = st.f;
    PlotState *s = f.s;
    // Each piece between lines a and b: its sides at a and at b.
    const auto band = [&](double a, double b) {
        VxScanLine la, lb;
        if (a == st.k) {
            la = st.first;
            std::copy(st.room.sorted, st.room.sorted + st.count, st.room.second);
        } else {
            if (!st.line(a, &la)) return true;
            std::copy(st.room.other, st.room.other + st.count, st.room.second);
        }
        const double *xb = st.room.sorted;
        if (b != st.k) {
            if (!st.line(b, &lb)) return true;
            xb = st.room.other;
        } else {
            lb = st.first;
        }
        constexpr int kMostPieces = 64;
        double pa[kMostPieces][2];
        int na = 0, nb = 0;
        vx_scan_pieces(f.shape.mode, st.room.second, la.m, la.h, la.l, [&](double from, double to) {
            if (na < kMostPieces) {
                pa[na][0] = std::min(from, to);
                pa[na++][1] = std::max(from, to);
            }
        });
        bool taken = 2 * na >= la.m;
        vx_scan_pieces(f.shape.mode, xb, lb.m, lb.h, lb.l, [&](double from, double to) {
            if (taken && nb < na)
                taken = vx_band_piece(f, f.at(a), pa[nb][0], pa[nb][1], f.at(b), std::min(from, to), std::max(from, to),
                                      pen);
            ++nb;
        });
        return taken && na == nb;
    };
    if (std::isnan(d.first)) return true;
    const VxGroupOffsets g = vx_group_offsets(s, f.grouped, kb - k + 1.0);
    bool apart = false;
    if (f.grouped && g.n > 0) {
        // The widest gap between two groups, on the page.
        VxScanLine sl;
        int widest = 0;
        for (int o = 0; o < g.n; ++o) {
            const int next = o + 1 < g.n ? g.at[o + 1] : g.at[0] + g.period;
            widest = std::max(widest, next - g.at[o]);
        }
        for (const double j : {d.first, d.last})
            if ((j == k || st.line(j, &sl)) && page_apart(f, j, j == k ? st.first : sl, j + widest) > pen.width)
                apart = true;
    }
    if (!apart) return band(d.first, d.last);
    // Each group: the drawn lines that follow each other.
    for (double cycle = 0.0; k + cycle <= kb; cycle += g.period)
        for (int o = 0; o < g.n;) {
            int e = o;
            while (e + 1 < g.n && g.at[e + 1] == g.at[e] + 1) ++e;
            const double a = k + cycle + g.at[o], b = std::min(kb, k + cycle + g.at[e]);
            if (a <= kb && !band(a, b)) return false;
            o = e + 1;
        }
    return true;
}

} // namespace

double vx_alike_until(VxStretch &st, double j, double to)
{
    VxScanLine lj = st.first;
    const double *xs = st.room.sorted;
    if (j != st.k) {
        if (!st.line(j, &lj)) return j;
        std::copy(st.room.other, st.room.other + st.count, st.room.second);
        xs = st.room.second;
    }
    const int values = device_values(st, j, lj, xs, st.room.device);
    if (values < 0 || !st.ordered) return j;
    return vx_last_alike(j, to, false, [&](double i) {
        return st.line(i, &lj) && alike_on_device(st, i, lj, st.room.device, values) ? 1 : 0;
    });
}

double vx_stretch_run(VxStretch &st, double k, double to)
{
    VxHatchFill &f = st.f;
    PlotState *s = f.s;
    VxScanLine lk = st.first, lj;
    if (k != st.k && !st.line(k, &lk)) return k;
    VxPen pen{0.0, 0};
    const bool band = f.merge == VxMerge::Band && vx_device_pen(s, &pen);
    double kb = k;
    if (band && st.ordered) {
        // Lines whose strokes overlap on the page paint a band: on a 3D
        // plane as long as they crowd the device.
        kb = vx_last_alike(k, to, false, [&](double j) {
            if (!st.line(j, &lj)) return 0;
            if (f.plane == nullptr) return 1;
            return lj.shown && vx_plane_crowded(*f.plane, f.at(j), lj.t1, lj.t2, f.spacing, f.device) ? 1 : 0;
        });
    } else if (!band) {
        kb = vx_alike_until(st, k, to);
    }
    double length_k = 0.0, length_kb = 0.0;
    if (k == st.k || st.line(k, &lk)) length_k = f.drawn_length(lk, k == st.k ? st.room.sorted : st.room.other);
    length_kb = length_k;
    if (kb > k && st.line(kb, &lj)) length_kb = f.drawn_length(lj, st.room.other);

    const VxGroupState at_k = vx_group_state(s);
    const VxDrawnLines d = vx_drawn_lines(s, f.grouped, k, kb);
    const VxGroupState at_kb = vx_group_state(s);
    if (!(band && kb > k && band_run(st, k, kb, d, pen))) {
        // Where the device took no band: lines whose strokes overlap.
        const VxMerge merge = f.merge;
        if (band) f.merge = VxMerge::Cover;
        draw_run(st, k, kb, d, length_k, length_kb, at_k);
        f.merge = merge;
    }
    vx_set_group_state(s, at_kb);
    return kb;
}

double vx_crowded_run(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl, double to,
                      double end)
{
    VxStretch st = vx_stretch(f, room, k, sl);
    return vx_stretch_run(st, k, st.below_vertex(to, end));
}
