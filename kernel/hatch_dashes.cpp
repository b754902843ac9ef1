// Crowded dashed hatch lines: the phases that the lines of a run start
// their dashes from, to within a bin of the period, and what their marks
// cover together.
#include "kernel/hatch_dashes.h"

#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_engine.h"
#include "kernel/state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Enough for a period of 2048 lines of the device at half a line a bin;
// a longer period gets wider bins.
constexpr int kMostPhaseBins = 4096;

// v mod period, in [0, period).
double phase_wrap(double v, double period)
{
    double r = std::fmod(v, period);
    if (r < 0.0) r += period;
    return r < period ? r : 0.0;
}

// v mod period, in [-period / 2, period / 2).
double phase_centred(double v, double period)
{
    const double r = phase_wrap(v, period);
    return r >= period / 2.0 ? r - period : r;
}

// The phase of line g: c + a g + b g (g - 1) / 2, each term kept small.
double phase_of_line(double c, double a, double b, double g, double period)
{
    return c + std::fmod(a * g, period) + std::fmod(b * (g * (g - 1.0) / 2.0), period);
}

// Whether every gap between the phases in the bins, round the period, is
// at most `enough` wide.
bool gaps_closed(VxPhaseBins &b)
{
    int *hit = b.touched;
    std::sort(hit, hit + b.touched_n);
    double widest = b.lo[hit[0]] + b.period - b.hi[hit[b.touched_n - 1]];
    for (int k = 1; k < b.touched_n; ++k) widest = std::max(widest, b.lo[hit[k]] - b.hi[hit[k - 1]]);
    return widest <= b.enough;
}

// Phases from u to v (0 <= u <= v <= period) into bin i.
void cover_bin(VxPhaseBins &b, int i, double u, double v)
{
    if (b.lo[i] > b.hi[i]) {
        b.lo[i] = u;
        b.hi[i] = v;
        ++b.hit;
        b.touched[b.touched_n++] = i;
        // Looked at each time the bins hit double: what that costs stays
        // within the hits' own.
        if (b.enough > 0.0 && b.hit >= b.check_at && b.hit < b.count) {
            b.check_at = 2 * b.hit;
            if (gaps_closed(b)) b.hit = b.count;
        }
        return;
    }
    b.lo[i] = std::min(b.lo[i], u);
    b.hi[i] = std::max(b.hi[i], v);
}

// The first bin from i on that no phase fills whole (the count where
// none), the way there shortened for the next look.
int open_bin(VxPhaseBins &b, int i)
{
    int k = i;
    while (k < b.count && b.open[k] != k) k = b.open[k];
    while (i < b.count && b.open[i] != i) {
        const int next = b.open[i];
        b.open[i] = k;
        i = next;
    }
    return k;
}

// Bin i filled whole by the phases of an arc.
void fill_bin(VxPhaseBins &b, int i)
{
    cover_bin(b, i, i * b.bin, i + 1 == b.count ? b.period : (i + 1) * b.bin);
    b.open[i] = i + 1;
}

int bin_of(const VxPhaseBins &b, double u)
{
    const int i = static_cast<int>(u / b.bin);
    return std::min(std::max(i, 0), b.count - 1);
}

// The phases from u to v within one period, 0 <= u <= v <= period: the
// bins at its ends in part, those between whole.
void hit_span(VxPhaseBins &b, double u, double v)
{
    const int first = bin_of(b, u), last = bin_of(b, v);
    const auto end_of = [&](int i) { return i + 1 == b.count ? b.period : (i + 1) * b.bin; };
    cover_bin(b, first, u, first == last ? v : end_of(first));
    if (first == last) return;
    for (int i = open_bin(b, first + 1); i < last; i = open_bin(b, i + 1)) fill_bin(b, i);
    cover_bin(b, last, last * b.bin, v);
}

// The phases swept from u on over length (>= 0), no gap wider than a bin.
void hit_arc(VxPhaseBins &b, double u, double length)
{
    if (!std::isfinite(u) || !(length >= 0.0)) return;
    if (length >= b.period) {
        // Every phase: the bins need not be looked at one by one.
        b.hit = b.count;
        return;
    }
    u = phase_wrap(u, b.period);
    const double end = u + length;
    hit_span(b, u, std::min(end, b.period));
    if (end > b.period) hit_span(b, 0.0, end - b.period);
}

// The room of the bins, which the rows of a fill take one after another: a
// row takes what the last one left, grown where it needs more, rather than
// memory of its own (a fill of many rows made as many allocations).
struct BinsRoom {
    double *doubles = nullptr;
    VxPhaseSpan *spans = nullptr;
    int *ints = nullptr;
    size_t bins = 0, spans_n = 0;
    bool lent = false;
    ~BinsRoom()
    {
        std::free(doubles);
        std::free(spans);
        std::free(ints);
    }
    // Room for `bins` bins and `spans_n` spans; false without memory.
    bool hold(size_t want_bins, size_t want_spans)
    {
        if (want_bins <= bins && want_spans <= spans_n) return true;
        want_bins = std::max(want_bins, bins);
        want_spans = std::max(want_spans, spans_n);
        std::free(doubles);
        std::free(spans);
        std::free(ints);
        doubles = static_cast<double *>(std::malloc((2 * want_bins + 2 * want_spans) * sizeof(double)));
        spans = static_cast<VxPhaseSpan *>(std::malloc(want_spans * sizeof(VxPhaseSpan)));
        ints = static_cast<int *>(std::malloc(2 * want_bins * sizeof(int)));
        if (doubles == nullptr || spans == nullptr || ints == nullptr) {
            std::free(doubles);
            std::free(spans);
            std::free(ints);
            *this = BinsRoom{};
            return false;
        }
        bins = want_bins;
        spans_n = want_spans;
        return true;
    }
    BinsRoom &operator=(const BinsRoom &) = default;
};

thread_local BinsRoom t_bins_room;

} // namespace

bool vx_phase_bins_open(VxPhaseBins *b, double period, double apart, int marks)
{
    *b = VxPhaseBins{};
    if (!(period > 0.0) || !(apart > 0.0) || !std::isfinite(period) || marks < 1) return false;
    const double wanted = std::ceil(period / apart);
    b->count = wanted < kMostPhaseBins ? std::max(1, static_cast<int>(wanted)) : kMostPhaseBins;
    b->period = period;
    b->bin = period / b->count;
    b->marks = marks;
    const size_t bins = static_cast<size_t>(b->count), spans = bins * static_cast<size_t>(marks);
    BinsRoom &room = t_bins_room;
    if (!room.lent && room.hold(bins, spans)) {
        room.lent = true;
        b->lent = true;
        b->lo = room.doubles;
        b->spans = room.spans;
        b->open = room.ints;
    } else {
        b->lo = static_cast<double *>(std::malloc((2 * bins + 2 * spans) * sizeof(double)));
        b->spans = static_cast<VxPhaseSpan *>(std::malloc(spans * sizeof(VxPhaseSpan)));
        b->open = static_cast<int *>(std::malloc(2 * bins * sizeof(int)));
        if (b->lo == nullptr || b->spans == nullptr || b->open == nullptr) {
            vx_phase_bins_close(b);
            return false;
        }
    }
    b->hi = b->lo + bins;
    b->from = b->hi + bins;
    b->to = b->from + spans;
    b->touched = b->open + bins;
    b->check_at = 8;
    for (int i = 0; i < b->count; ++i) {
        b->lo[i] = HUGE_VAL;
        b->hi[i] = -HUGE_VAL;
        b->open[i] = i;
    }
    return true;
}

void vx_phase_bins_close(VxPhaseBins *b)
{
    if (b->lent) {
        t_bins_room.lent = false;
    } else {
        std::free(b->lo);
        std::free(b->spans);
        std::free(b->open);
    }
    *b = VxPhaseBins{};
}

void vx_phase_bins_clear(VxPhaseBins *b)
{
    // Only the bins touched since the last clear hold phases: a clear costs
    // what was hit, not the bins.
    for (int k = 0; k < b->touched_n; ++k) {
        const int i = b->touched[k];
        b->lo[i] = HUGE_VAL;
        b->hi[i] = -HUGE_VAL;
        b->open[i] = i;
    }
    b->touched_n = 0;
    b->hit = 0;
    b->check_at = 8;
}

void vx_phase_hits(VxPhaseBins *bins, double c, double a, double bq, double first, double count)
{
    VxPhaseBins &h = *bins;
    const double period = h.period, bin = h.bin;
    if (!std::isfinite(c) || !std::isfinite(a) || !std::isfinite(bq) || !(count >= 1.0)) return;
    // From line `first` on: c + a first + b first (first - 1) / 2, then
    // steps of a + b first growing by b.
    c = phase_wrap(c, period);
    a = phase_centred(a, period);
    bq = phase_centred(bq, period);
    if (first != 0.0) {
        c = phase_wrap(phase_of_line(c, a, bq, first, period), period);
        a = phase_centred(a + std::fmod(bq * first, period), period);
    }
    // Among any 2 * count + 1 phases in a row two lie within half a bin of
    // each other: some step q up to that brings a phase back to within a
    // bin, where the lines' lengths change slowly.
    const int most_step = 2 * h.count;
    // A few lines one by one: each phase from the one before, the step
    // growing by b.
    const auto one_by_one = [&](double from, double n) {
        double o = phase_wrap(phase_of_line(c, a, bq, from, period), period);
        double step = phase_centred(a + std::fmod(bq * from, period), period);
        for (double i = 0.0; i < n && h.hit < h.count; i += 1.0) {
            cover_bin(h, bin_of(h, o), o, o);
            o += step;
            if (o >= period) o -= period;
            if (o < 0.0) o += period;
            step += bq;
            if (step >= period / 2.0) step -= period;
            if (step < -period / 2.0) step += period;
        }
    };
    // Phases that move on by steps of one sign, each no longer than the
    // gaps the marks close, and go round the whole period: every gap
    // between them is closed, whatever lies between.
    const double limit = std::min(h.enough, 0.49 * period), last_step = a + bq * (count - 1.0);
    if (std::fabs(a) + std::fabs(bq) * (count - 1.0) <= limit && (a > 0.0) == (last_step > 0.0) && a != 0.0 &&
        last_step != 0.0 && std::fabs(a * count + bq * (count * (count - 1.0) / 2.0)) >= period) {
        h.hit = h.count;
        return;
    }
    // The first lines one by one: where their phases scatter, a few of
    // them close every gap the marks leave, and no step need be looked for.
    double g = std::min(count, 64.0);
    one_by_one(0.0, g);
    while (g < count && h.hit < h.count) {
        const double left = count - g;
        if (left <= 4.0 * most_step) {
            one_by_one(g, left);
            return;
        }
        // The smallest step q after which the phase comes back to within
        // three quarters of a bin: d = o(g + q) - o(g).
        int q = 0;
        double d = 0.0, dt = 0.0;
        // o(g + t) - o(g), step by step: the step a + b (g + t - 1).
        const double first = phase_centred(a + std::fmod(bq * g, period), period);
        for (int t = 1; t <= most_step; ++t) {
            dt += first + bq * (t - 1.0);
            dt -= period * std::round(dt / period);
            if (std::fabs(dt) <= 0.75 * bin) {
                q = t;
                d = phase_centred(q * a + bq * (q * g + q * (q - 1.0) / 2.0), period);
                break;
            }
        }
        // o(g' + q) - o(g') = d + bq q (g' - g): how many lines on it stays
        // within a bin, and so how many steps of q every phase from g to
        // g + q - 1 takes without a gap wider than a bin.
        double reach = 0.0;
        if (q > 0) {
            const double slope = bq * q;
            double last = left;
            if (slope > 0.0) last = std::floor((bin - d) / slope);
            if (slope < 0.0) last = std::floor((-bin - d) / slope);
            reach = std::min(std::floor((last + 1.0) / q), std::floor((left - q) / q));
        }
        if (!(reach >= 4.0)) {
            one_by_one(g, most_step);
            g += most_step;
            continue;
        }
        // Line g + r + q v, v = 0 .. reach, has the phase
        // o(g + r) + v e + curve v (v - 1) / 2, e = d + slope r.
        const double curve = bq * q * q;
        for (int r = 0; r < q && h.hit < h.count; ++r) {
            const double e = d + bq * q * r;
            const auto at = [e, curve](double v) { return v * e + curve * (v * (v - 1.0) / 2.0); };
            double lo = std::min(0.0, at(reach)), hi = std::max(0.0, at(reach));
            if (curve != 0.0) {
                const double turn = 0.5 - e / curve;
                for (const double v : {std::floor(turn), std::ceil(turn)}) {
                    if (!(v > 0.0 && v < reach)) continue;
                    lo = std::min(lo, at(v));
                    hi = std::max(hi, at(v));
                }
            }
            hit_arc(h, phase_of_line(c, a, bq, g + r, period) + lo, hi - lo);
        }
        g += q * (reach + 1.0);
    }
}

VxPhaseSet vx_phase_ink(VxPhaseBins *b, const VxDashMarks &marks, double join)
{
    const double period = b->period;
    VxPhaseSet set{period, 0, b->from, b->to};
    const auto whole = [&] {
        b->from[0] = 0.0;
        b->to[0] = period;
        set.n = 1;
        return set;
    };
    if (b->hit == b->count) return whole();
    // A mark longer than every gap between the hit phases (and the join)
    // covers the period on its own.
    double longest = 0.0;
    for (int j = 0; j < marks.n; ++j) longest = std::max(longest, marks.to[j] - marks.from[j]);
    // The bins hit, in order: those touched, fewer than all where few are.
    int *hit = b->touched;
    const int hits = b->touched_n;
    std::sort(hit, hit + hits);
    double widest = 0.0, first_lo = -1.0, last_hi = 0.0;
    for (int k = 0; k < hits; ++k) {
        const int i = hit[k];
        if (first_lo < 0.0)
            first_lo = b->lo[i];
        else
            widest = std::max(widest, b->lo[i] - last_hi);
        last_hi = b->hi[i];
    }
    if (first_lo < 0.0) return set; // no phase: no mark
    widest = std::max(widest, first_lo + period - last_hi);
    if (widest <= longest + join) return whole();
    // Each hit bin with each mark: z + o in the mark for o from lo to hi.
    VxPhaseSpan *spans = b->spans;
    int n = 0;
    const int nmarks = std::min(marks.n, b->marks);
    for (int k = 0; k < hits; ++k) {
        const int i = hit[k];
        for (int j = 0; j < nmarks; ++j) {
            const double start = phase_wrap(marks.from[j] - b->hi[i], period);
            spans[n++] = {start, start + (marks.to[j] - marks.from[j]) + (b->hi[i] - b->lo[i])};
        }
    }
    std::sort(spans, spans + n, [](const VxPhaseSpan &p, const VxPhaseSpan &q) { return p.from < q.from; });
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (m > 0 && spans[i].from <= spans[m - 1].to + join) {
            spans[m - 1].to = std::max(spans[m - 1].to, spans[i].to);
        } else {
            spans[m++] = spans[i];
        }
    }
    // The last may reach round into the first ones of the next period.
    int first = 0;
    while (m - first > 1 && spans[m - 1].to + join >= spans[first].from + period) {
        spans[m - 1].to = std::max(spans[m - 1].to, spans[first].to + period);
        ++first;
    }
    for (int i = first; i < m; ++i)
        if (spans[i].to - spans[i].from + join >= period) return whole();
    set.n = m - first;
    for (int i = 0; i < set.n; ++i) {
        b->from[i] = spans[first + i].from;
        b->to[i] = spans[first + i].to;
    }
    return set;
}

// ---- Rows of crowded dashed lines ---------------------------------------------------

namespace {

// Rows of crowded dashed lines with fewer lines than this are drawn line by
// line on a device whose lines are the pixels of its picture.
constexpr double kLinesOfEachRow = 64.0;

// The pieces that a scan line draws (cut to what a 3D plane shows): the
// right and the left end of each, in the frame.
constexpr int kMostPieces = 50;
struct Pieces {
    int n;
    double right[kMostPieces], left[kMostPieces];
};

bool pieces_of(const VxHatchFill &f, const VxScanLine &sl, const double *xs, Pieces *p)
{
    p->n = 0;
    bool room = true;
    if (!sl.shown) return true;
    vx_scan_pieces(f.shape.mode, xs, sl.m, sl.h, sl.l, [&](double start, double end) {
        double px[2];
        if (!room || !vx_cut_piece(start, end, sl.t1, sl.t2, px)) return;
        if (p->n == kMostPieces) {
            room = false;
            return;
        }
        p->right[p->n] = std::max(px[0], px[1]);
        p->left[p->n++] = std::min(px[0], px[1]);
    });
    return room;
}

// Crowded dashed lines k .. last that reach one line of the device (counted
// across their direction), between two vertices. The dash phase runs on
// from line to line, so each starts its dashes in a phase of its own, and
// together they mark there the union of their marks, worked out from the
// phase in which each line starts (hatch_dashes.h): where all lines reach,
// the union of all; towards the ends, which move from line to line, part by
// part a line of the device long, the union of the lines that reach the
// part. Where the unions cover the whole period the lines paint what solid
// lines paint, and are drawn so; elsewhere the unions are drawn along the
// lines that stand for the row. The dash phase then runs on as after every
// line.
struct DashedRow {
    VxStretch &st;
    double k, last, lines;
    Pieces at_k, at_last;
    VxDashMarks marks;
    VxPhaseBins bins;
    // The lines that the grouping draws: offsets from k within a period,
    // then every period on.
    VxGroupOffsets g;
    double sum_offsets;
    // Each line's length at k, and how it grows from line to line.
    double length_k, per_line;
    // A line of the device along the pieces, where they are shown finest.
    double device_line;
    // Marks of the lines closer than this along them paint one: half a
    // line of the device each way, or where the pen's ends reach beyond the
    // marks (round and projecting caps), its width.
    double join;

    // The phases in which the drawn lines ja .. jb start piece i, into the
    // bins. Line k + r + period g, r the n-th offset, starts it in the phase
    //   phase at k + the lengths of the drawn lines before it
    //   + the length of the pieces before i + how far its right end moved
    // measured from piece i's right end on line k, rising leftwards: that
    // is c + a g + b g (g - 1) / 2.
    void hits(double before_k, double moved, double ja, double jb)
    {
        double sum_before = 0.0;
        const double period = g.period;
        for (int n = 0; n < g.n; ++n) {
            const double r = g.at[n];
            const double c = marks.phase + n * length_k + per_line * sum_before + before_k + moved * r;
            const double a = g.n * length_k + per_line * (sum_offsets + n * period) + moved * period;
            const double b = per_line * g.n * period;
            const double ga = std::ceil((ja - k - r) / period), gb = std::floor((jb - k - r) / period);
            if (gb >= ga) vx_phase_hits(&bins, c, a, b, ga, gb - ga + 1.0);
            sum_before += r;
        }
    }

    // The lines that reach the part x0 .. x1 of piece i: where its left end
    // lies at most at x1 and its right end at least at x0 (both move
    // linearly from k to last). False when none does.
    bool reaching(int i, double x0, double x1, double *ja, double *jb) const
    {
        *ja = k;
        *jb = last;
        const double apart = last - k;
        const auto keep = [&](double v0, double v1, double x, bool at_least) {
            // v0 + (v1 - v0) t compared with x, t = (j - k) / apart.
            const double dv = v1 - v0;
            if (dv == 0.0) {
                if (at_least ? v0 < x : v0 > x) *jb = *ja - 1.0;
                return;
            }
            const double j = k + (x - v0) / dv * apart;
            if ((dv > 0.0) == at_least)
                *ja = std::max(*ja, std::ceil(j - 1e-9 * apart));
            else
                *jb = std::min(*jb, std::floor(j + 1e-9 * apart));
        };
        keep(at_k.right[i], at_last.right[i], x0, true);
        keep(at_k.left[i], at_last.left[i], x1, false);
        return *ja <= *jb;
    }

    // The union of the marks of the lines that reach each part of each
    // piece, handed to part(i, x0, x1, ink) until it gives false.
    template <typename Part> void unions(Part part)
    {
        constexpr double kMostParts = 64.0;
        const double apart = last - k;
        double before_k = 0.0, before_last = 0.0;
        for (int i = 0; i < at_k.n; ++i) {
            const double moved = (before_last - before_k + at_last.right[i] - at_k.right[i]) / apart;
            const auto one = [&](double x0, double x1, double ja, double jb) {
                vx_phase_bins_clear(&bins);
                hits(before_k, moved, ja, jb);
                return part(i, x0, x1, vx_phase_ink(&bins, marks, join));
            };
            // Where the ends move, parts a line of the device long.
            const auto ends = [&](double x0, double x1) {
                const double n = std::min(kMostParts, std::ceil((x1 - x0) / device_line));
                for (double m = 0.0; m < n; m += 1.0) {
                    const double a = x0 + (x1 - x0) * (m / n);
                    const double b = m + 1.0 == n ? x1 : x0 + (x1 - x0) * ((m + 1.0) / n);
                    double ja, jb;
                    if (reaching(i, a, b, &ja, &jb) && !one(a, b, ja, jb)) return false;
                }
                return true;
            };
            const double lo = std::min(at_k.left[i], at_last.left[i]), ld = std::max(at_k.left[i], at_last.left[i]);
            const double rd = std::min(at_k.right[i], at_last.right[i]);
            const double hi = std::max(at_k.right[i], at_last.right[i]);
            if (ld <= rd) {
                if (!ends(lo, ld) || !one(ld, rd, k, last) || !ends(rd, hi)) return;
            } else if (!ends(lo, hi)) {
                return;
            }
            before_k += at_k.right[i] - at_k.left[i];
            before_last += at_last.right[i] - at_last.left[i];
        }
    }
};

bool whole_period(const VxPhaseSet &ink) { return ink.n == 1 && ink.to[0] - ink.from[0] >= ink.period; }

} // namespace

void vx_draw_each(VxStretch &st, double k, double last)
{
    PlotState *s = st.f.s;
    VxScanLine sl;
    for (double j = k; j <= last; j += 1.0) {
        if (j > k && st.f.grouped) vx_group_step(s);
        if (s->pattern_fill_skip != 0) continue;
        if (j == k)
            vx_draw_stretch_line(st, j, st.first);
        else if (st.line(j, &sl))
            vx_draw_stretch_line(st, j, sl);
    }
}

void vx_draw_runs(VxStretch &st, double k, double last, bool solid)
{
    PlotState *s = st.f.s;
    const int dashes = s->line_dash_count;
    if (solid) s->line_dash_count = 1;
    for (double j = k;;) {
        const double kb = vx_stretch_run(st, j, last);
        if (kb >= last) break;
        j = kb + 1.0;
        if (st.f.grouped) vx_group_step(s);
    }
    s->line_dash_count = dashes;
}

double vx_dashed_row(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl, double to,
                     double end, VxRowKey *key)
{
    PlotState *s = f.s;
    VxStretch st = vx_stretch(f, room, k, sl);
    DashedRow r{st, k, k, 1.0, {}, {}, {}, {}, {}, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The phase bins go with the row on every path (closing bins that
    // were never opened frees nothing).
    struct BinsClosed {
        VxPhaseBins *bins;
        ~BinsClosed() { vx_phase_bins_close(bins); }
    } const closed{&r.bins};
    if (!pieces_of(f, st.first, room.sorted, &r.at_k) || !vx_dash_marks(s, &r.marks) || !st.ordered) {
        vx_draw_each(st, k, k);
        return k;
    }
    // The row: lines with as many pieces as k that reach the line of the
    // device that k reaches, counted across at one place of piece 0. The
    // place and the direction stay from row to row while the place lies on
    // the piece: on a 3D plane the lines close in on each other, and counted
    // elsewhere the next row would begin in what is left of this one.
    const double e = f.at(k);
    if (r.at_k.n > 0 && !(key->across.line > 0.0 && key->x >= r.at_k.left[0] && key->x <= r.at_k.right[0])) {
        key->x = (r.at_k.left[0] + r.at_k.right[0]) / 2.0;
        const double other = r.at_k.left[0] < r.at_k.right[0] ? r.at_k.left[0] : r.at_k.right[0] - 1.0;
        key->across = vx_device_across(s, f.frame, r.at_k.right[0], other, e);
    }
    const bool alone = r.at_k.n > 0 && !(key->across.line > 0.0);
    const double row = r.at_k.n > 0 && !alone ? vx_device_row(s, f.frame, key->across, key->x, e) : 0.0;
    Pieces p;
    VxScanLine lj;
    r.last = vx_last_alike(k, st.below_vertex(to, end), alone, [&](double j) {
        if (!st.line(j, &lj)) return 0;
        if (!pieces_of(f, lj, room.other, &p) || p.n != r.at_k.n) return 0;
        return r.at_k.n == 0 || vx_device_row(s, f.frame, key->across, key->x, f.at(j)) == row ? 1 : 0;
    });
    if (r.last == k) {
        vx_draw_each(st, k, r.last);
        return r.last;
    }
    // On a device whose lines are the pixels of its picture, where a dash
    // lands depends on where within a pixel its ends fall: a dash of a line
    // a fraction of a pixel off the row may paint the next row. Where few
    // lines share a row and their marks leave gaps, which pixels their
    // dashes paint depends on each line, and each is drawn; where many do,
    // or their marks together cover the row, they fall on every row they
    // can alike.
    const bool few = !vx_ops(s)->finer && r.last - k < kLinesOfEachRow;
    st.line(r.last, &lj);
    pieces_of(f, lj, room.other, &r.at_last);
    r.lines = r.last - k + 1.0;

    // The lines that the grouping draws, the first and the last of them.
    const VxGroupState group_k = vx_group_state(s);
    const VxDrawnLines d = vx_drawn_lines(s, f.grouped, k, r.last);
    const VxGroupState group_last = vx_group_state(s);
    vx_set_group_state(s, group_k);
    r.g = vx_group_offsets(s, f.grouped, r.lines);
    for (int n = 0; n < r.g.n; ++n) r.sum_offsets += r.g.at[n];
    vx_set_group_state(s, group_last);
    if (std::isnan(d.first)) return r.last; // nothing drawn: the phase stays

    // Bins half a line of the device wide where the device shows the
    // pieces finest.
    double finest = 0.0;
    for (const Pieces *q : {&r.at_k, &r.at_last})
        for (int i = 0; i < q->n; ++i)
            for (const double t : {q->right[i], q->left[i]})
                finest = std::max(finest, vx_frame_device_lines(s, f.frame, t, f.at(q == &r.at_k ? k : r.last)));
    // Where a viewer renders finer than the grain, what lies within a row
    // (half a pen) overlaps: bins half a row wide.
    const double row_lines = key->across.line > 0.0 ? std::max(1.0, key->across.line / vx_grain(vx_ops(s))) : 1.0;
    const double shown = finest / row_lines;
    if (!(shown > 0.0) || !std::isfinite(shown) ||
        !vx_phase_bins_open(&r.bins, r.marks.period, 0.5 / shown, r.marks.n)) {
        // No measure of the device along the lines, or no memory: a line
        // of each run, with its own dashes, stands for the run.
        vx_set_group_state(s, group_k);
        vx_draw_runs(st, k, r.last, false);
        return r.last;
    }
    r.device_line = 1.0 / shown;
    r.join = 2.0 * r.bins.bin;
    VxPen pen{0.0, 0};
    if (vx_device_pen(s, &pen) && pen.cap != 0) {
        // The pen across the frame's units where they are longest on the
        // page (shown finest): it spans the fewest of them there.
        const double across = pen.width * s->dev_resolution / vx_grain(vx_ops(s)) / finest;
        if (std::isfinite(across)) r.join = std::max(r.join, across);
    }
    double longest = 0.0;
    for (int j = 0; j < r.marks.n; ++j) longest = std::max(longest, r.marks.to[j] - r.marks.from[j]);
    r.bins.enough = longest + r.join;
    double length_last = 0.0;
    for (int i = 0; i < r.at_k.n; ++i) {
        r.length_k += r.at_k.right[i] - r.at_k.left[i];
        length_last += r.at_last.right[i] - r.at_last.left[i];
    }
    r.per_line = (length_last - r.length_k) / (r.last - k);

    bool whole = true;
    r.unions([&](int, double, double, const VxPhaseSet &ink) { return whole = whole_period(ink); });
    if (whole && few) {
        // Each line whole: its pixels hold those of its dashes but where a
        // dash's rounded ends step off its path.
        vx_set_group_state(s, group_k);
        const int dashes = s->line_dash_count;
        s->line_dash_count = 1;
        vx_draw_each(st, k, r.last);
        s->line_dash_count = dashes;
        vx_set_group_state(s, group_last);
    } else if (whole) {
        vx_set_group_state(s, group_k);
        vx_draw_runs(st, k, r.last, true);
    } else if (few) {
        vx_set_group_state(s, group_k);
        vx_draw_each(st, k, r.last);
        return r.last;
    } else {
        // On a device whose lines are the pixels of its picture, along each
        // run of lines that reach the device alike (the pixels that they
        // paint, as a run of solid lines draws them): the lines' marks land
        // on each. Elsewhere, and where there are too many, along the first
        // drawn line, and on devices that do not keep their points on the
        // grid of their lines also along the last, and where a viewer may
        // render finer than the device's lines along lines between whose
        // strokes overlap.
        constexpr int kMostRuns = 64;
        double runs[kMostRuns];
        int n_runs = 0;
        double j = k;
        vx_set_group_state(s, group_k);
        while (!vx_ops(s)->finer && j <= r.last && n_runs + 2 <= kMostRuns) {
            const double kb = vx_alike_until(st, j, r.last);
            // The lines of the run that the grouping draws, if any.
            const VxDrawnLines in_run = vx_drawn_lines(s, f.grouped, j, kb);
            if (!std::isnan(in_run.first)) {
                runs[n_runs++] = in_run.first;
                if (f.merge != VxMerge::One && in_run.last != in_run.first) runs[n_runs++] = in_run.last;
            }
            j = kb + 1.0;
            if (f.grouped && j <= r.last) vx_group_step(s);
        }
        if (j <= r.last) n_runs = vx_standing_lines(st, k, r.last, d, runs, kMostRuns);
        const double apart = r.last - k;
        r.unions([&](int i, double x0, double x1, const VxPhaseSet &ink) {
            for (int n = 0; n < n_runs; ++n) {
                const double line = runs[n];
                const double t = (line - k) / apart, e_line = f.at(line);
                const double right = r.at_k.right[i] + (r.at_last.right[i] - r.at_k.right[i]) * t;
                const double left = r.at_k.left[i] + (r.at_last.left[i] - r.at_k.left[i]) * t;
                double px[2] = {std::min(x1, right), std::max(x0, left)}, py[2] = {e_line, e_line};
                if (!(px[0] >= px[1])) continue;
                // Phases measured from piece i's right end on line k,
                // rising leftwards: at the drawn part's right end, k's
                // right end less it.
                const double start = r.at_k.right[i] - px[0];
                if (f.frame.turned) trfro2(px, py, 2, -f.frame.sin, f.frame.cos);
                vx_line_phase_set(s, px[0], py[0], px[1], py[1], ink, start);
            }
            return true;
        });
        vx_set_group_state(s, group_last);
    }

    // The phase as after every drawn line.
    double walked = 0.0;
    for (int n = 0; n < r.g.n; ++n) {
        const double off = r.g.at[n];
        const double count = std::floor((r.lines - 1.0 - off) / r.g.period) + 1.0;
        if (count > 0.0)
            walked += count * r.length_k + r.per_line * (off * count + r.g.period * count * (count - 1.0) / 2.0);
    }
    dash_advance(s, walked);
    return r.last;
}
