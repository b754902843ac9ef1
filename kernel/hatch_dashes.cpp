// Crowded dashed hatch lines: the phases that the lines of a run start
// their dashes from, to within a bin of the period, and what their marks
// cover together.
#include "kernel/hatch_dashes.h"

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

// Phases from u to v (0 <= u <= v <= period) into bin i.
void cover_bin(VxPhaseBins &b, int i, double u, double v)
{
    if (b.lo[i] > b.hi[i]) {
        b.lo[i] = u;
        b.hi[i] = v;
        ++b.hit;
        return;
    }
    b.lo[i] = std::min(b.lo[i], u);
    b.hi[i] = std::max(b.hi[i], v);
}

int bin_of(const VxPhaseBins &b, double u)
{
    const int i = static_cast<int>(u / b.bin);
    return std::min(std::max(i, 0), b.count - 1);
}

// The phases from u to v within one period, 0 <= u <= v <= period.
void hit_span(VxPhaseBins &b, double u, double v)
{
    for (int i = bin_of(b, u); i < b.count; ++i) {
        const double from = std::max(u, i * b.bin), to = i + 1 == b.count ? v : std::min(v, (i + 1) * b.bin);
        if (from <= to) cover_bin(b, i, from, to);
        if (to >= v) break;
    }
}

// The phases swept from u on over length (>= 0), no gap wider than a bin.
void hit_arc(VxPhaseBins &b, double u, double length)
{
    if (!std::isfinite(u) || !(length >= 0.0)) return;
    if (length >= b.period) {
        for (int i = 0; i < b.count; ++i) cover_bin(b, i, i * b.bin, i + 1 == b.count ? b.period : (i + 1) * b.bin);
        return;
    }
    u = phase_wrap(u, b.period);
    const double end = u + length;
    hit_span(b, u, std::min(end, b.period));
    if (end > b.period) hit_span(b, 0.0, end - b.period);
}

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
    b->lo = static_cast<double *>(std::malloc((2 * bins + 2 * spans) * sizeof(double)));
    b->spans = static_cast<VxPhaseSpan *>(std::malloc(spans * sizeof(VxPhaseSpan)));
    if (b->lo == nullptr || b->spans == nullptr) {
        vx_phase_bins_close(b);
        return false;
    }
    b->hi = b->lo + bins;
    b->from = b->hi + bins;
    b->to = b->from + spans;
    vx_phase_bins_clear(b);
    return true;
}

void vx_phase_bins_close(VxPhaseBins *b)
{
    std::free(b->lo);
    std::free(b->spans);
    *b = VxPhaseBins{};
}

void vx_phase_bins_clear(VxPhaseBins *b)
{
    for (int i = 0; i < b->count; ++i) {
        b->lo[i] = HUGE_VAL;
        b->hi[i] = -HUGE_VAL;
    }
    b->hit = 0;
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
    double g = 0.0;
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
    double widest = 0.0, first_lo = -1.0, last_hi = 0.0;
    for (int i = 0; i < b->count; ++i) {
        if (b->lo[i] > b->hi[i]) continue;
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
    for (int i = 0; i < b->count; ++i) {
        if (b->lo[i] > b->hi[i]) continue;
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
