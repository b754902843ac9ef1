// Solid lines that crowd the device, drawn piece by piece. Each piece of a
// scan line lies between two sides: two edges, or an end of the line and an
// edge in a fill of the complement. A vertex or a meeting of two crossings
// changes the pieces beside it, not the others: the pieces between the same
// two sides on consecutive lines are followed as one run through the events
// of the other pieces, and drawn when their sides change. So the strokes (or
// bands) of a fill follow its pieces and the lines of the device, not the
// product of its vertices and its pieces.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/device_ops.h"
#include "kernel/hatch_engine.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"

namespace {

// The ids of the ends of a line of the complement (mode 1).
constexpr long kLineStart = -1, kLineEnd = -2;

// The most lines a run draws one by one, or stands for by lines half a pen
// apart, and the most bands of its groups: far more than a page shows of
// one run (a thousand lines of the device across, some lines to each),
// reached only where a degenerate scaling or plane stretches a run far past
// what the page shows. Beyond it the lines are drawn so far apart, and the
// groups' bands so joined, that their number stays within it.
constexpr double kMostOfARun = 65536.0;

// One side of a piece: an edge, or an end of the line at `at`.
struct Side {
    long id;
    VxEdge edge;
    double at;
    double x(double e) const { return id < 0 ? at : vx_edge_crossing(edge, e); }
    bool same(const Side &o) const { return id == o.id && (id >= 0 || at == o.at); }
};

// The pieces between the same sides from line `first` to `last`; where
// f.merge asks for lines that reach the device alike, how the piece reaches
// it at `first` (n values; alone where it is like no other).
struct Run {
    Side lo, hi;
    double first, last;
    int n;
    bool alone;
    double values[4];
};

// The lines the grouping draws, from line k on: line k + r is drawn where
// r mod period is one of the offsets.
struct Drawn {
    VxGroupOffsets g;
    double k;
    bool at(double j) const
    {
        const int r = static_cast<int>(std::fmod(j - k, g.period));
        for (int o = 0; o < g.n; ++o)
            if (g.at[o] == r) return true;
        return false;
    }
    // The first line from a on that is drawn, at most b; NaN where none.
    double first(double a, double b) const
    {
        for (double j = a; j <= b && j < a + g.period; j += 1.0)
            if (at(j)) return j;
        return NAN;
    }
    double last(double a, double b) const
    {
        for (double j = b; j >= a && j > b - g.period; j -= 1.0)
            if (at(j)) return j;
        return NAN;
    }
};

struct Sweep {
    VxHatchFill &f;
    Drawn drawn;
    VxPen pen;
    bool band;
    Run *runs, *next; // the runs that reach the end of the last stretch, and of this one
    int n_runs, n_next;

    // Where piece (lo, hi) of line j reaches the device; false where it is
    // like no other.
    int on_device(const Side &lo, const Side &hi, double j, double values[4]) const
    {
        VxScanLine sl;
        const double e = f.at(j);
        f.slice(e, &sl);
        double px[2];
        if (!sl.shown || !vx_cut_piece(hi.x(e), lo.x(e), sl.t1, sl.t2, px)) {
            values[0] = HUGE_VAL; // a piece that shows nothing
            return 1;
        }
        double x0, y0, x1, y1;
        vx_frame_point(f.frame, px[0], e, &x0, &y0);
        vx_frame_point(f.frame, px[1], e, &x1, &y1);
        return vx_piece_on_device(f.s, x0, y0, x1, y1, f.alike_line, values);
    }

    // The piece of run r drawn at line j, as the line callback draws it.
    void draw(const Run &r, double j) const
    {
        VxScanLine sl;
        const double e = f.at(j);
        f.slice(e, &sl);
        const double lo = r.lo.x(e), hi = r.hi.x(e);
        double px[2];
        const double py[2] = {e, e};
        const bool cut = f.shape.mode == 1 ? vx_cut_piece(lo, hi, sl.t1, sl.t2, px)
                                           : vx_cut_piece(hi, lo, sl.t1, sl.t2, px);
        if (!sl.shown || !cut) return;
        f.s->pattern_fill_skip = 0;
        f.line(f.s, px, py);
    }

    // The page distance between lines a and b of run r.
    double apart(const Run &r, double a, double b) const
    {
        if (f.plane == nullptr) return vx_flat_gap(f.s, f.frame, f.spacing) * std::fabs(b - a);
        const double e = f.at(a), lo = std::max(r.lo.x(e), f.plane->x_lo), hi = std::min(r.hi.x(e), f.plane->x_hi);
        return lo <= hi ? vx_plane_gap(*f.plane, e, lo, hi, f.spacing, b - a) : 0.0;
    }

    // A band from line a to line b of run r; false where the device took none.
    bool band_of(const Run &r, double a, double b) const
    {
        const double ea = f.at(a), eb = f.at(b);
        return vx_band_piece(f, ea, r.lo.x(ea), r.hi.x(ea), eb, r.lo.x(eb), r.hi.x(eb), pen);
    }

    // Run r from its first to its last line drawn as f.merge says.
    void emit(const Run &r) const
    {
        const double a = drawn.first(r.first, r.last), b = drawn.last(r.first, r.last);
        if (std::isnan(a)) return;
        if (r.alone) {
            const double stride = std::max(1.0, std::floor((b - a) / kMostOfARun));
            for (double j = a; j <= b;) {
                const double next = drawn.first(j, b);
                if (std::isnan(next)) {
                    j += drawn.g.period;
                    continue;
                }
                draw(r, next);
                j = next + stride;
            }
            return;
        }
        if (band && bands(r, a, b)) return;
        draw(r, a);
        if (f.merge == VxMerge::One || b == a) return;
        if (f.merge == VxMerge::Cover || f.merge == VxMerge::Band) {
            // Lines at most half the pen apart on the page: their strokes
            // overlap, and between them every line's stroke lies within
            // theirs but for slivers at the ends.
            const double parts =
                pen.width > 0.0 ? std::min(kMostOfARun, std::ceil(apart(r, a, b) / (pen.width / 2.0))) : 1.0;
            double previous = a;
            for (double i = 1.0; i < parts; i += 1.0) {
                const double j = drawn.first(std::floor(a + (b - a) * (i / parts)), b);
                if (!std::isnan(j) && j > previous && j < b) draw(r, previous = j);
            }
        }
        draw(r, b);
    }

    // Bands of run r from line a to line b: one where the strokes of the
    // groups of a grouped pattern overlap (their gap on the page no wider
    // than the pen), else one for each group.
    bool bands(const Run &r, double a, double b) const
    {
        const VxGroupOffsets &g = drawn.g;
        int widest = 1;
        for (int o = 0; o < g.n; ++o) {
            const int after = o + 1 < g.n ? g.at[o + 1] : g.at[0] + g.period;
            widest = std::max(widest, after - g.at[o]);
        }
        if (widest == 1 || (apart(r, a, a + widest) <= pen.width && apart(r, b, b + widest) <= pen.width))
            return band_of(r, a, b);
        // Past kMostOfARun groups, a band stands for the groups of as many
        // periods as keep their bands within it.
        const double cycles = std::ceil((b - a + 1.0) / g.period) * g.n / kMostOfARun;
        const double joined = cycles > 1.0 ? std::ceil(cycles) * g.period : 0.0;
        for (double j = a; j <= b;) {
            double group_end = j;
            if (joined > 0.0)
                group_end = std::max(j, drawn.last(j, std::min(b, j + joined - 1.0)));
            else
                while (group_end + 1.0 <= b && drawn.at(group_end + 1.0)) group_end += 1.0;
            if (!band_of(r, j, group_end)) return false;
            const double following = drawn.first(group_end + 1.0, b);
            if (std::isnan(following)) break;
            j = following;
        }
        return true;
    }

    // The last line from a on, at most b, at which run r's piece reaches
    // the device as its values say.
    double alike_until(const Run &r, double a, double b) const
    {
        return vx_last_alike(a, b, false, [&](double j) {
            double v[4];
            const int n = on_device(r.lo, r.hi, j, v);
            return n == r.n && std::equal(v, v + n, r.values) ? 1 : 0;
        });
    }

    // A run of the piece (lo, hi) from line j on, with how it reaches the
    // device there.
    Run start(const Side &lo, const Side &hi, double j) const
    {
        Run r{lo, hi, j, j, 0, false, {}};
        if (!band) {
            r.n = on_device(lo, hi, j, r.values);
            r.alone = r.n < 0;
        }
        return r;
    }

    // The piece (lo, hi) on lines k .. last of a stretch, taking on the run
    // `run` that reached line k - 1 (null: none).
    void piece(const Side &lo, const Side &hi, double k, double last, Run *run)
    {
        double j = k;
        if (run != nullptr) {
            if (band) {
                run->last = last;
                next[n_next++] = *run;
                return;
            }
            // The run goes on while the piece reaches the device alike.
            double v[4];
            const int n = on_device(lo, hi, k, v);
            const bool alike = !run->alone && n == run->n && std::equal(v, v + n, run->values);
            if (alike) {
                run->last = alike_until(*run, k, last);
                if (run->last == last) {
                    next[n_next++] = *run;
                    return;
                }
                j = run->last + 1.0;
            }
            emit(*run);
        }
        while (j <= last) {
            Run r = start(lo, hi, j);
            r.last = band ? last : r.alone ? j : alike_until(r, j, last);
            if (r.last == last) {
                next[n_next++] = r;
                return;
            }
            emit(r);
            j = r.last + 1.0;
        }
    }

    // The pieces of a stretch from line k to `last`: those that go on
    // between the same sides as a run of the last stretch take it on; the
    // runs whose pieces end are drawn.
    void stretch(const VxStretch &st, double last)
    {
        const VxStretchRoom &room = st.room;
        // The edges of line k's crossings that cancelling keeps, in order.
        const int *kept = room.kept;
        const int m = st.m;
        const auto edge_side = [&](int i) { return Side{room.edges[kept[i]].id, room.edges[kept[i]], 0.0}; };
        n_next = 0;
        int p = 0;
        const auto take = [&](const Side &lo, const Side &hi) {
            Run *run = nullptr;
            for (int q = p; q < n_runs; ++q)
                if (runs[q].lo.same(lo) && runs[q].hi.same(hi)) {
                    for (; p < q; ++p) emit(runs[p]);
                    run = &runs[p++];
                    break;
                }
            piece(lo, hi, st.k, last, run);
        };
        if (f.shape.mode == 1) {
            Side lo{kLineStart, {}, st.first.h};
            for (int i = 0; i + 1 < m; i += 2) {
                take(lo, edge_side(i));
                lo = edge_side(i + 1);
            }
            take(lo, Side{kLineEnd, {}, st.first.l});
        } else {
            for (int i = 0; i + 1 < m; i += 2) take(edge_side(i), edge_side(i + 1));
        }
        for (; p < n_runs; ++p) emit(runs[p]);
        std::swap(runs, next);
        n_runs = n_next;
    }
};

} // namespace

double vx_crowded_sweep(VxHatchFill &f, const VxStretchRoom &room, double k, VxScanLine sl, double to, double end)
{
    PlotState *s = f.s;
    // Room for the runs of two stretches: at most a piece for every two
    // crossings, and one more.
    const size_t most = static_cast<size_t>(f.nmax) / 2 + 2;
    Run *store = static_cast<Run *>(std::malloc(2 * most * sizeof(Run)));
    if (store == nullptr) return vx_crowded_run(f, room, k, sl, to, end);
    const VxGroupState at_k = vx_group_state(s);
    Sweep w{f, {vx_group_offsets(s, f.grouped, 1e9), k}, {0.0, 0}, false, store, store + most, 0, 0};
    w.band = f.merge == VxMerge::Band && vx_device_pen(s, &w.pen);
    if (f.merge == VxMerge::Cover && !vx_device_pen(s, &w.pen)) w.pen.width = 0.0;
    double last = k - 1.0;
    bool ended = false;
    for (;;) {
        const VxStretch st = vx_stretch(f, room, k, sl);
        VxStretch probe = st;
        VxScanLine lj;
        const double below = probe.below_vertex(to, end);
        // The lines in the order of line k, on a 3D plane as long as they
        // crowd the device.
        const double stop = !st.ordered ? k : vx_last_alike(k, below, false, [&](double j) {
            if (!probe.line(j, &lj)) return 0;
            return f.plane == nullptr ||
                           (lj.shown && vx_plane_crowded(*f.plane, f.at(j), lj.t1, lj.t2, f.spacing, f.device))
                       ? 1
                       : 0;
        });
        if (!st.ordered) {
            // Crossings that do not compare: line k alone, as it is.
            for (int i = 0; i < w.n_runs; ++i) w.emit(w.runs[i]);
            w.n_runs = 0;
            if (w.drawn.at(k)) {
                s->pattern_fill_skip = 0;
                f.draw(k, st.first, room.sorted);
            }
        } else {
            w.stretch(st, stop);
        }
        last = stop;
        k = stop + 1.0;
        if (k > to || !(f.at(k) <= end)) break;
        if (!f.scan(k, &sl, room.edges)) {
            ended = true;
            break;
        }
        if (f.plane != nullptr &&
            !(sl.shown && vx_plane_crowded(*f.plane, f.at(k), sl.t1, sl.t2, f.spacing, f.device)))
            break;
    }
    for (int i = 0; i < w.n_runs; ++i) w.emit(w.runs[i]);
    std::free(store);
    // The grouping's counters as after the last line handled.
    vx_set_group_state(s, at_k);
    if (f.grouped) vx_group_advance(s, last - w.drawn.k);
    return ended ? NAN : last;
}
