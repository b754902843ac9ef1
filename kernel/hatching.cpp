// The software hatch fillers: scan lines across one polygon (gkwfa) or
// several polygons filled together (gkwfa2), the hatch fill of the area
// seam, and the filling of character outlines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/areas.h"
#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_dashes.h"
#include "kernel/hatch_sight.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Scan-line numbers are kept in doubles; beyond this they lose whole units.
constexpr double kMaxLineNumber = 4503599627370496.0; // 2^52

// The area seam restricts its dashed scan lines to the visible part of the
// page only when a fill would take more lines than this; below it every
// line of the polygon is visited, so the dash phase of patterned hatch
// lines runs on exactly as the lines are drawn. Solid lines that cannot
// reach the page change nothing, and are passed over at any size.
constexpr double kBandThreshold = 1000000.0;

// Neighbouring hatch lines of a huge fill on a 3D plane closer than this on
// the page (plot units) cannot be told apart.
constexpr double kHatchLinesApart = 0.1;

// Rows of crowded dashed lines with fewer lines than this are drawn line by
// line on a device whose lines are the pixels of its picture.
constexpr double kLinesOfEachRow = 64.0;

// The area seam's fill: at most 100 intersections on one scan line; one
// work array of n + 130 ints holds the vertex links (n + 20 entries) and
// the intersection links (110 entries).
constexpr int kSeamIntersections = 100;
constexpr int kSeamVertexLinksExtra = 20;
constexpr int kSeamExtraLinks = 130;

// The limit of the character filler.
constexpr int kCharIntersections = 20;
constexpr int kShadePoints = 200;

// What the area seam knows of the page for one hatch pass.
struct SeamSight {
    const VxScanBand *band = nullptr;    // the scan lines that can reach it
    const VxPlaneSight *plane = nullptr; // on a 3D plane: what it shows
    double device = 0.0;                 // vx_device_line_apart
    bool solid = false;                  // the hatch lines have no dashes
};

// ---- Grouping of hatch lines ----------------------------------------------------

// Lines are grouped (so many drawn, so many left out) for every kind except
// 1 and 5, with the counts of the last pattern of kind 2, 3 or 4. Counts
// below 1 group nothing: every line is drawn.
bool groups_lines(const PlotState *s)
{
    if (s->pattern_kind == 1 || s->pattern_kind == 5) return false;
    return s->pattern_def_work[0] >= 1 && s->pattern_def_work[1] >= 1;
}

// Advance the group counters by one scan line; pattern_fill_skip then
// tells whether that line is left out.
void group_step(PlotState *s)
{
    if (s->pattern_fill_skip == 0) {
        if (++s->pattern_work[0] == s->pattern_def_work[0]) {
            s->pattern_work[0] = 0;
            s->pattern_fill_skip = 1;
        }
    } else if (++s->pattern_work[1] == s->pattern_def_work[1]) {
        s->pattern_work[1] = 0;
        s->pattern_fill_skip = 0;
    }
}

// Advance the group counters by `lines` scan lines at once. From the reset
// state the counters run through one cycle of drawn + left-out lines.
void group_advance(PlotState *s, double lines)
{
    if (!groups_lines(s) || !(lines > 0)) return;
    const double period = static_cast<double>(s->pattern_def_work[0]) + s->pattern_def_work[1];
    const long steps = static_cast<long>(std::fmod(lines, period));
    for (long i = 0; i < steps; ++i) group_step(s);
}

// ---- Intersections of one scan line ---------------------------------------------

// The edge from (xv, yv) to (xw, yw), and where it crosses the scan line
// at e: the same number, to the last place, wherever it is worked out.
struct Edge {
    double xv, yv, xw, yw;
};

double edge_crossing(const Edge &g, double e) { return g.xv + (e - g.yv) / (g.yw - g.yv) * (g.xw - g.xv); }

// The intersections collected for one scan line: xs[0..count) while count
// stays within capacity, and their edges in edges[0..count) where edges is
// given; count goes on beyond it.
struct Crossings {
    double *xs;
    int capacity;
    int count;
    Edge *edges = nullptr;
    void add(double x, const Edge &g)
    {
        if (count < capacity) {
            xs[count] = x;
            if (edges != nullptr) edges[count] = g;
        }
        ++count;
    }
};

// Walk the active vertices of one polygon (n vertices, its y-sorted chain
// in links, head at links[n + 1]) for the scan line at height e: finished
// vertices leave the chain for good, every edge from a vertex at or below e
// to a neighbour above e gives its crossing. An edge counts from its lower
// end (included) to its upper end (excluded); horizontal edges never count.
// next_vertex receives the height of the lowest vertex above e: up to
// there the same edges cross every scan line, and a walk at any height
// between e and it leaves the chain as the walk at e did.
void polygon_crossings(const double *x, const double *y, int n, int *links, double e, Crossings &out,
                       double *next_vertex = nullptr)
{
    int prev = n + 1;
    int k = links[n + 1];
    while (k != 0 && y[k - 1] <= e) {
        const int v = k - 1;
        const int next = v + 1 == n ? 0 : v + 1;
        const int before = v == 0 ? n - 1 : v - 1;
        const double yv = y[v], yn = y[next], yp = y[before];
        if ((yv >= yn && yv >= yp) || (e >= yn && e >= yp)) {
            links[prev] = links[k];
            k = links[k];
            continue;
        }
        for (const int w : {next, before}) {
            const Edge g{x[v], yv, x[w], y[w]};
            if (e < y[w]) out.add(edge_crossing(g, e), g);
        }
        prev = k;
        k = links[k];
    }
    if (next_vertex != nullptr) *next_vertex = k != 0 ? y[k - 1] : HUGE_VAL;
}

// Keep each value of the sorted xs[0..m) that comes an odd number of times
// once: equal neighbours cancel in pairs, so a vertex touching the scan line
// from one side gives no dot. Returns the number of values left.
int cancel_pairs(double *xs, int m)
{
    int kept = 0;
    for (int i = 0; i < m;) {
        int j = i + 1;  // advances on NaN as well, which equals nothing
        while (j < m && xs[j] == xs[i]) ++j;
        if ((j - i) % 2 == 1) xs[kept++] = xs[i];
        i = j;
    }
    return kept;
}

// Sort xs[0..m) ascending through gksort and the links, then cancel_pairs.
int sort_and_cancel(double *xs, int m, int *xlinks)
{
    gksort(xs, m, xlinks);
    // Ranks from the chain, then the values put into rank order in place.
    int rank = 0;
    for (int k = xlinks[m + 1]; k != 0;) {
        const int next = xlinks[k];
        xlinks[k] = rank++;
        k = next;
    }
    for (int i = 0; i < m; ++i) {
        while (xlinks[i + 1] != i) {
            const int j = xlinks[i + 1];
            std::swap(xs[i], xs[j]);
            std::swap(xlinks[i + 1], xlinks[j + 1]);
        }
    }
    return cancel_pairs(xs, m);
}

// Warning 26 with the count, and the fill ends.
void too_many(PlotState *s, int count)
{
    warni1(s, Warning::TooManyIntersections, count);
    s->clip_circle_fill_mode = 0;
}

// ---- One polygon --------------------------------------------------------------------

// The counters of the grouping as they stand after a scan line.
struct GroupState {
    int32_t drawn, left, skip;
};

GroupState group_state(const PlotState *s) { return {s->pattern_work[0], s->pattern_work[1], s->pattern_fill_skip}; }

void set_group_state(PlotState *s, const GroupState &g)
{
    s->pattern_work[0] = g.drawn;
    s->pattern_work[1] = g.left;
    s->pattern_fill_skip = g.skip;
}

// What one scan line meets: its m crossings (in the filler's xs) and, on a
// 3D plane, the part t1..t2 that the page shows (shown false: none).
struct ScanLine {
    int m;
    double t1, t2;
    bool shown;
    double next_vertex; // polygon_crossings
};

// One polygon being filled: the filler's arguments.
struct Filler {
    PlotState *s;
    const double *x, *y;
    int n;
    int *links;
    int nmax;
    double *xs;
    int *xlinks;
    HatchLine line;
    const VxPlaneSight *plane;
    double spacing;

    // The crossings of scan line k into xs; false (after warning 26, the
    // fill ended) when there are too many.
    bool at(double k, ScanLine *sl) const
    {
        const double e = k * spacing;
        Crossings c{xs, nmax, 0};
        polygon_crossings(x, y, n, links, e, c, &sl->next_vertex);
        if (c.count > nmax) {
            too_many(s, c.count);
            return false;
        }
        sl->m = sort_and_cancel(xs, c.count, xlinks);
        sl->t1 = -HUGE_VAL;
        sl->t2 = HUGE_VAL;
        sl->shown = plane == nullptr || vx_plane_slice(*plane, e, &sl->t1, &sl->t2);
        return true;
    }

    // Scan line k (its crossings in xs) drawn: each piece through the line
    // callback, on a 3D plane cut to what the page shows of it.
    void draw(double k, const ScanLine &sl) const
    {
        const double py[2] = {k * spacing, k * spacing};
        double px[2];
        for (int i = 0; sl.shown && i + 1 < sl.m; i += 2)
            if (vx_hatch_piece(xs, i, sl.t1, sl.t2, px)) line(s, px, py);
    }

    // The length that scan line k (its crossings in xs) draws.
    double drawn_length(const ScanLine &sl) const
    {
        double length = 0.0, px[2];
        for (int i = 0; sl.shown && i + 1 < sl.m; i += 2)
            if (vx_hatch_piece(xs, i, sl.t1, sl.t2, px)) length += px[0] - px[1];
        return length;
    }

    void on_device(double k, const ScanLine &sl, VxLineOnDevice *d) const
    {
        vx_line_on_device(s, k * spacing, xs, sl.m, sl.t1, sl.t2, d);
    }
};

// The scan lines from k to kb (the grouping's counters as after line k):
// the first and the last that the grouping draws (NaN when it draws none)
// and how many it draws. The counters are left as after line kb.
struct DrawnLines {
    double first, last, count;
};

DrawnLines drawn_lines(PlotState *s, bool grouped, double k, double kb)
{
    const double lines = kb - k + 1.0;
    if (!grouped) return {k, kb, lines};
    DrawnLines d{NAN, NAN, 0.0};
    const GroupState at_k = group_state(s);
    const int period = s->pattern_def_work[0] + s->pattern_def_work[1];
    // The first: within one period of k. The count: whole periods and
    // the lines left over from k on.
    const double whole = std::floor(lines / period);
    const double rest = lines - whole * period;
    d.count = whole * s->pattern_def_work[0];
    for (int i = 0; i < period && i < lines; ++i) {
        if (i > 0) group_step(s);
        if (s->pattern_fill_skip != 0) continue;
        if (std::isnan(d.first)) d.first = k + i;
        if (i < rest) d.count += 1.0;
    }
    // The last: within one period of kb.
    const double from = std::max(k, kb - period + 1.0);
    set_group_state(s, at_k);
    group_advance(s, from - k);
    for (double j = from;; j += 1.0) {
        if (s->pattern_fill_skip == 0) d.last = j;
        if (j >= kb) break;
        group_step(s);
    }
    return d;
}

// The last line from k on, at most `limit`, for which alike(j) holds, as
// it holds for k: gallop (k + 1, k + 2, k + 4, ...) while it holds, then
// halve the gap to the first line where it does not. Along the edges
// between two vertices every end moves one way, so lines between two alike
// are alike too. alike gives 1, 0, or -1 after warning 26 (then NaN).
template <typename Alike> double last_alike(double k, double limit, bool alone, Alike alike)
{
    double same = k, beyond = limit + 1.0;
    for (double step = 1.0; !alone && same < limit; step *= 2.0) {
        const double j = std::min(k + step, limit);
        const int a = alike(j);
        if (a < 0) return NAN;
        if (a == 0) {
            beyond = j;
            break;
        }
        same = j;
    }
    while (beyond - same > 1.0) {
        const double j = same + std::floor((beyond - same) / 2.0);
        const int a = alike(j);
        if (a < 0) return NAN;
        if (a > 0)
            same = j;
        else
            beyond = j;
    }
    return same;
}

// The last line below the next vertex above line k (sl), at most `to`:
// up to there the same edges cross every line.
double below_next_vertex(const Filler &f, double k, const ScanLine &sl, double to)
{
    double limit = to;
    if (sl.next_vertex < HUGE_VAL) {
        double below = std::ceil(sl.next_vertex / f.spacing) - 1.0;
        if ((below + 1.0) * f.spacing < sl.next_vertex) below += 1.0;
        if (below * f.spacing >= sl.next_vertex) below -= 1.0;
        limit = std::min(limit, std::max(below, k));
    }
    return limit;
}

// The last line from k (its crossings in xs, sl) on, up to the next vertex
// and at most `to`, that reaches the device as k does; NaN after warning
// 26.
double alike_until(const Filler &f, double k, ScanLine sl, double to)
{
    VxLineOnDevice here, there;
    f.on_device(k, sl, &here);
    return last_alike(k, below_next_vertex(f, k, sl, to), here.alone, [&](double j) {
        if (!f.at(j, &sl)) return -1;
        f.on_device(j, sl, &there);
        return there == here ? 1 : 0;
    });
}

// Line k (its crossings in xs, sl) crowds the device with the lines after
// it. The lines that reach the device as k does, up to the next vertex
// (where the edges change) and at most to line `to`, paint what one of them
// paints: on a device whose points lie on the grid of its lines
// (vx_device_lines_exact) one line drawn stands for them; elsewhere the
// first and the last drawn, which cover what all of them do to within one
// line of the device. The dash phase runs on over the lines left out as if
// they were drawn. Returns the last line of the run; NaN after warning 26.
double crowded_run(const Filler &f, double k, ScanLine sl, double to, bool grouped, bool exact)
{
    PlotState *s = f.s;
    const double length_k = f.drawn_length(sl);
    const double kb = alike_until(f, k, sl, to);
    if (std::isnan(kb)) return NAN;
    double length_kb = length_k;
    if (kb > k) {
        if (!f.at(kb, &sl)) return NAN;
        length_kb = f.drawn_length(sl);
    }

    const GroupState at_k = group_state(s);
    const DrawnLines d = drawn_lines(s, grouped, k, kb);
    const GroupState at_kb = group_state(s);
    double drawn = 0.0;
    for (const double j : {d.first, d.last}) {
        if (std::isnan(j) || (drawn > 0.0 && (exact || j == d.first))) continue;
        if (drawn > 0.0 && s->line_dash_count > 1)
            dash_advance(s, (d.count - 2.0) * (length_k + length_kb) / 2.0);
        if (!f.at(j, &sl)) return NAN;
        set_group_state(s, at_k);
        s->pattern_fill_skip = 0;
        f.draw(j, sl);
        drawn += 1.0;
    }
    if (drawn == 1.0 && s->line_dash_count > 1) dash_advance(s, (d.count - 1.0) * (length_k + length_kb) / 2.0);
    set_group_state(s, at_kb);
    return kb;
}

// ---- Crowded dashed lines ----------------------------------------------------------

// The pieces that a scan line draws (its crossings in xs, cut to what a 3D
// plane shows): the right and the left end of each, in the frame.
struct Pieces {
    int n;
    double right[kSeamIntersections / 2], left[kSeamIntersections / 2];
};

bool pieces_of(const Filler &f, const ScanLine &sl, Pieces *p)
{
    p->n = 0;
    double px[2];
    for (int i = 0; sl.shown && i + 1 < sl.m; i += 2) {
        if (!vx_hatch_piece(f.xs, i, sl.t1, sl.t2, px)) continue;
        if (p->n == kSeamIntersections / 2) return false;
        p->right[p->n] = px[0];
        p->left[p->n++] = px[1];
    }
    return true;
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
// line that stands for the row (the first drawn, and the last). The dash
// phase then runs on as after every line.
struct DashedRow {
    const Filler &f;
    double k, last, lines;
    Pieces at_k, at_last;
    VxDashMarks marks;
    VxPhaseBins bins;
    // The lines that the grouping draws: offsets from k within a period of
    // `period` lines, then every period on.
    int period, n_offsets;
    int offsets[64];
    double sum_offsets;
    // Each line's length at k, and how it grows from line to line.
    double length_k, per_line;
    // A line of the device along the pieces, where they are shown finest.
    double device_line;

    // The phases in which the drawn lines ja .. jb start piece i, into the
    // bins. Line k + r + period g, r the n-th offset, starts it in the phase
    //   phase at k + the lengths of the drawn lines before it
    //   + the length of the pieces before i + how far its right end moved
    // measured from piece i's right end on line k, rising leftwards: that
    // is c + a g + b g (g - 1) / 2.
    void hits(double before_k, double moved, double ja, double jb)
    {
        double sum_before = 0.0;
        for (int n = 0; n < n_offsets; ++n) {
            const double r = offsets[n];
            const double c = marks.phase + n * length_k + per_line * sum_before + before_k + moved * r;
            const double a = n_offsets * length_k + per_line * (sum_offsets + n * period) + moved * period;
            const double b = per_line * n_offsets * period;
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
        constexpr double kMostParts = 1024.0;
        const double apart = last - k;
        double before_k = 0.0, before_last = 0.0;
        for (int i = 0; i < at_k.n; ++i) {
            const double moved = (before_last - before_k + at_last.right[i] - at_k.right[i]) / apart;
            const auto one = [&](double x0, double x1, double ja, double jb) {
                vx_phase_bins_clear(&bins);
                hits(before_k, moved, ja, jb);
                return part(i, x0, x1, vx_phase_ink(&bins, marks, 2.0 * bins.bin));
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

// Every line from k to last drawn as it is (the grouping's counters as
// after line k). False after warning 26.
bool draw_each(const Filler &f, double k, double last, bool grouped)
{
    ScanLine sl;
    for (double j = k; j <= last; j += 1.0) {
        if (j > k && grouped) group_step(f.s);
        if (f.s->pattern_fill_skip != 0) continue;
        if (!f.at(j, &sl)) return false;
        f.draw(j, sl);
    }
    return true;
}

// Lines k .. last drawn as crowded_run draws lines that crowd the device,
// run by run, as solid lines where `solid` (the grouping's counters as after
// line k). False after warning 26.
bool draw_runs(const Filler &f, double k, double last, bool grouped, bool exact, bool solid)
{
    PlotState *s = f.s;
    const int dashes = s->line_dash_count;
    if (solid) s->line_dash_count = 1;
    ScanLine sl;
    for (double j = k;;) {
        const double kb = f.at(j, &sl) ? crowded_run(f, j, sl, last, grouped, exact) : NAN;
        if (std::isnan(kb) || kb >= last) {
            s->line_dash_count = dashes;
            return !std::isnan(kb);
        }
        j = kb + 1.0;
        if (grouped) group_step(s);
    }
}

// Where the rows of crowded dashed lines are counted (dashed_row): the
// place along the scan lines in the frame, and the direction across.
struct RowKey {
    double x;
    VxDeviceAcross across;
};

// Line k (its crossings in xs, sl) crowds the device with dashed lines:
// the row of lines that reach the device's line with it (and cross the
// same edges) drawn as DashedRow says. Returns the last line of the row;
// NaN after warning 26.
double dashed_row(const Filler &f, double k, ScanLine sl, double to, bool grouped, bool exact, RowKey *key)
{
    PlotState *s = f.s;
    DashedRow r{f, k, k, 1.0, {}, {}, {}, {}, 1, 0, {}, 0.0, 0.0, 0.0, 0.0};
    // The phase bins go with the row on every path (closing bins that
    // were never opened frees nothing).
    struct BinsClosed {
        VxPhaseBins *bins;
        ~BinsClosed() { vx_phase_bins_close(bins); }
    } const closed{&r.bins};
    if (!pieces_of(f, sl, &r.at_k) || !vx_dash_marks(s, &r.marks)) return draw_each(f, k, k, grouped) ? k : NAN;
    // The row: lines with as many pieces as k that reach the line of the
    // device that k reaches, counted across at one place of piece 0. The
    // place and the direction stay from row to row while the place lies on
    // the piece: on a 3D plane the lines close in on each other, and counted
    // elsewhere the next row would begin in what is left of this one.
    const double e = k * f.spacing;
    if (r.at_k.n > 0 && !(key->across.line > 0.0 && key->x >= r.at_k.left[0] && key->x <= r.at_k.right[0])) {
        key->x = (r.at_k.left[0] + r.at_k.right[0]) / 2.0;
        const double other = r.at_k.left[0] < r.at_k.right[0] ? r.at_k.left[0] : r.at_k.right[0] - 1.0;
        key->across = vx_device_across(s, r.at_k.right[0], other, e);
    }
    const bool alone = r.at_k.n > 0 && !(key->across.line > 0.0);
    const double row = r.at_k.n > 0 && !alone ? vx_device_row(s, key->across, key->x, e) : 0.0;
    Pieces p;
    r.last = last_alike(k, below_next_vertex(f, k, sl, to), alone, [&](double j) {
        if (!f.at(j, &sl)) return -1;
        if (!pieces_of(f, sl, &p) || p.n != r.at_k.n) return 0;
        return r.at_k.n == 0 || vx_device_row(s, key->across, key->x, j * f.spacing) == row ? 1 : 0;
    });
    if (std::isnan(r.last)) return NAN;
    // On a device whose lines are the pixels of its picture, where a dash
    // lands depends on where within a pixel its ends fall: a dash of a line
    // a fraction of a pixel off the row may paint the next row. Where few
    // lines share a row, which pixels their dashes paint depends on each
    // line, and each is drawn; where many do, their dashes fall on every
    // row they can alike.
    if (r.last == k || (vx_ops(s)->own_pixels && r.last - k < kLinesOfEachRow))
        return draw_each(f, k, r.last, grouped) ? r.last : NAN;
    if (!f.at(r.last, &sl)) return NAN;
    pieces_of(f, sl, &r.at_last);
    r.lines = r.last - k + 1.0;

    // The lines that the grouping draws, the first and the last of them.
    const GroupState group_k = group_state(s);
    const DrawnLines d = drawn_lines(s, grouped, k, r.last);
    const GroupState group_last = group_state(s);
    set_group_state(s, group_k);
    r.period = grouped ? s->pattern_def_work[0] + s->pattern_def_work[1] : 1;
    for (int i = 0; i < r.period && i < r.lines && r.n_offsets < 64; ++i) {
        if (i > 0) group_step(s);
        if (s->pattern_fill_skip == 0) {
            r.offsets[r.n_offsets++] = i;
            r.sum_offsets += i;
        }
    }
    set_group_state(s, group_last);
    if (std::isnan(d.first)) return r.last; // nothing drawn: the phase stays

    // Bins half a line of the device wide where the device shows the
    // pieces finest.
    double finest = 0.0;
    for (const Pieces *q : {&r.at_k, &r.at_last})
        for (int i = 0; i < q->n; ++i)
            for (const double t : {q->right[i], q->left[i]})
                finest = std::max(finest, vx_frame_device_lines(s, t, (q == &r.at_k ? k : r.last) * f.spacing));
    if (!(finest > 0.0) || !std::isfinite(finest) ||
        !vx_phase_bins_open(&r.bins, r.marks.period, 0.5 / finest, r.marks.n)) {
        // No measure of the device along the lines, or no memory: a line
        // of each run, with its own dashes, stands for the run.
        set_group_state(s, group_k);
        return draw_runs(f, k, r.last, grouped, exact, false) ? r.last : NAN;
    }
    r.device_line = 1.0 / finest;
    double length_last = 0.0;
    for (int i = 0; i < r.at_k.n; ++i) {
        r.length_k += r.at_k.right[i] - r.at_k.left[i];
        length_last += r.at_last.right[i] - r.at_last.left[i];
    }
    r.per_line = (length_last - r.length_k) / (r.last - k);

    bool whole = true;
    r.unions([&](int, double, double, const VxPhaseSet &ink) { return whole = whole_period(ink); });
    if (whole) {
        set_group_state(s, group_k);
        if (!draw_runs(f, k, r.last, grouped, exact, true)) return NAN;
    } else {
        // On a device whose lines are the pixels of its picture, along each
        // run of lines that reach the device alike (the pixels that they
        // paint, as crowded_run draws them): the lines' marks land on each.
        // Elsewhere, and where there are too many, along the first drawn
        // line, and on devices that do not keep their points on the grid
        // of their lines also the last: a line of the device from every
        // other.
        constexpr int kMostRuns = 64;
        double runs[kMostRuns][2];
        int n_runs = 0;
        double j = k;
        set_group_state(s, group_k);
        while (vx_ops(s)->own_pixels && j <= r.last && n_runs < kMostRuns) {
            const double kb = f.at(j, &sl) ? alike_until(f, j, sl, r.last) : NAN;
            if (std::isnan(kb)) return NAN;
            // The lines of the run that the grouping draws, if any.
            const DrawnLines in_run = drawn_lines(s, grouped, j, kb);
            if (!std::isnan(in_run.first)) {
                runs[n_runs][0] = in_run.first;
                runs[n_runs++][1] = exact || in_run.last == in_run.first ? NAN : in_run.last;
            }
            j = kb + 1.0;
            if (grouped && j <= r.last) group_step(s);
        }
        if (j <= r.last) {
            n_runs = 1;
            runs[0][0] = d.first;
            runs[0][1] = !exact && d.last != d.first ? d.last : NAN;
        }
        const double apart = r.last - k;
        r.unions([&](int i, double x0, double x1, const VxPhaseSet &ink) {
            for (int n = 0; n < n_runs; ++n)
                for (const double line : runs[n]) {
                    if (std::isnan(line)) continue;
                    const double t = (line - k) / apart, e = line * f.spacing;
                    const double right = r.at_k.right[i] + (r.at_last.right[i] - r.at_k.right[i]) * t;
                    const double left = r.at_k.left[i] + (r.at_last.left[i] - r.at_k.left[i]) * t;
                    double px[2] = {std::min(x1, right), std::max(x0, left)}, py[2] = {e, e};
                    if (!(px[0] >= px[1])) continue;
                    // Phases measured from piece i's right end on line k,
                    // rising leftwards: at the drawn part's right end, k's
                    // right end less it.
                    const double start = r.at_k.right[i] - px[0];
                    if (s->pattern_fill_rotated != 0) trfro2(px, py, 2, -s->pattern_sin, s->pattern_cos);
                    vx_line_phase_set(s, px[0], py[0], px[1], py[1], ink, start);
                }
            return true;
        });
        set_group_state(s, group_last);
    }

    // The phase as after every drawn line.
    double walked = 0.0;
    for (int n = 0; n < r.n_offsets; ++n) {
        const double off = r.offsets[n];
        const double count = std::floor((r.lines - 1.0 - off) / r.period) + 1.0;
        if (count > 0.0)
            walked += count * r.length_k + r.per_line * (off * count + r.period * count * (count - 1.0) / 2.0);
    }
    dash_advance(s, walked);
    return r.last;
}

// The spacing at which scan lines numbered up to reach / spacing have
// whole numbers (kMaxLineNumber): spacing itself where they do, else the
// least power of two times it at which they do, where crowded(d) holds
// there; spacing itself where it does not.
template <typename Crowded> double whole_spacing(double reach, double spacing, Crowded crowded)
{
    const auto whole = [&](double d) { return reach / d < kMaxLineNumber / 2.0; };
    if (whole(spacing) || !std::isfinite(reach)) return spacing;
    double d = spacing;
    while (!whole(d) && std::isfinite(d)) d *= 2.0;
    return crowded(d) ? d : spacing;
}

// The lines of one cycle of a grouped pattern (drawn and left out); 1 for
// a pattern whose lines are not grouped.
double group_period(const PlotState *s)
{
    return groups_lines(s) ? static_cast<double>(s->pattern_def_work[0]) + s->pattern_def_work[1] : 1.0;
}

// The spacing at which the scan lines of ymin..ymax have whole numbers:
// where they do not, one at which lines crowd the device so that more than
// 1024 lines of each group fall on one of its lines (whole_spacing). On a
// 3D plane, where the lines come closer towards the horizon, a spacing
// crowds the device where it does so on each scan line of what the page
// shows of the polygon (sampled across that band; crowding a thousandfold
// leaves room for what lies between the samples); where nothing of the
// polygon shows, any spacing draws what the page shows.
double whole_fill_spacing(const PlotState *s, const SeamSight &sight, double ymin, double ymax, double spacing)
{
    const double reach = std::max(std::fabs(ymin), std::fabs(ymax)) + spacing;
    const double group = group_period(s) * 1024.0;
    if (sight.plane == nullptr)
        return whole_spacing(reach, spacing, [&](double d) { return vx_flat_crowded(s, d * group, sight.device); });
    const VxPlaneSight &p = *sight.plane;
    const double lo = std::max(ymin, p.band.lo), hi = std::min(ymax, p.band.hi);
    return whole_spacing(reach, spacing, [&](double d) {
        constexpr int kSamples = 256;
        for (int i = 0; i <= kSamples && lo <= hi; ++i) {
            const double e = i == kSamples ? hi : lo + (hi - lo) * (i / static_cast<double>(kSamples));
            double t1, t2;
            if (vx_plane_slice(p, e, &t1, &t2) && !vx_plane_crowded(p, e, t1, t2, d * group, sight.device))
                return false;
        }
        return true;
    });
}

void hatch_polygon(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax,
                   double *xs, int *xlinks, HatchLine line, const SeamSight *sight)
{
    s->clip_circle_fill_mode = 1;
    s->pattern_fill_skip = 0;
    s->pattern_work[0] = 0;
    s->pattern_work[1] = 0;
    if (n < 1 || !(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    gksort(y, n, links);
    double ymin = y[0], ymax = y[0];
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    // Lines so close that their numbers pass what a double holds whole (a
    // density factor of 1e-14 on a fill of the page) would be lost: they
    // are drawn as far apart as their numbers allow while still more than a
    // thousand lines (and groups) fall on each line of the device, where
    // the page shows what the closer lines paint.
    if (sight != nullptr) spacing = whole_fill_spacing(s, *sight, ymin, ymax, spacing);
    // Lines lie on the multiples of the spacing, so that the hatching of
    // neighbouring areas continues across their common edges.
    const double first = std::trunc(ymin / spacing - 0.5);
    const double last = std::floor((ymax + spacing / 2) / spacing);
    if (!std::isfinite(first) || !std::isfinite(last) || std::fabs(first) > kMaxLineNumber ||
        std::fabs(last) > kMaxLineNumber) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    double from = first, to = last;
    const bool grouped = groups_lines(s);
    const bool huge = last - first > kBandThreshold;
    const VxScanBand *band = sight != nullptr ? sight->band : nullptr;
    const VxPlaneSight *plane = sight != nullptr ? sight->plane : nullptr;
    if (band != nullptr && (huge || sight->solid)) {
        from = std::max(first, std::floor(band->lo / spacing));
        to = std::min(last, std::ceil(band->hi / spacing));
        if (grouped) group_advance(s, from - first);
    }
    // The last line below the top vertex: the last that meets the polygon.
    double top = std::ceil(ymax / spacing) - 1.0;
    if ((top + 1.0) * spacing < ymax) top += 1.0;
    if (top * spacing >= ymax) top -= 1.0;
    const Filler f{s, x, y, n, links, nmax, xs, xlinks, line, plane, spacing};
    const bool exact = sight != nullptr && vx_device_lines_exact(s);
    const bool flat_crowded = sight != nullptr && plane == nullptr && vx_flat_crowded(s, spacing, sight->device);
    RowKey row_key{0.0, {0.0, 0.0, 0.0}};
    for (double k = from; k <= to;) {
        const double e = k * spacing;
        if (!(e <= ymax + spacing / 2)) break;
        if (grouped) group_step(s);
        ScanLine sl;
        if (!f.at(k, &sl)) return;
        // The lines of a huge fill on a 3D plane that come closer on the
        // page than the page can show stand for each other. The first and
        // the last line that meet the polygon are drawn.
        const bool merging = sight != nullptr && e >= ymin;
        double step = 1.0;
        if (merging && plane != nullptr && sl.shown && huge) {
            const double most = (k < top ? std::min(to, top) : to) - k;
            step = vx_plane_step(*plane, e, sl.t1, sl.t2, spacing, most, kHatchLinesApart);
        }
        // Lines that the device cannot tell apart paint together what each
        // paints; where they crowd a device coarser than that, a run of
        // them is drawn as one.
        const bool crowded =
            merging && (step == 1.0 || sight->device >= kHatchLinesApart) &&
            (plane == nullptr ? flat_crowded
                              : sl.shown && vx_plane_crowded(*plane, e, sl.t1, sl.t2, spacing, sight->device));
        if (crowded) {
            const bool dashed = s->line_dash_count > 1 && s->line_colour_count == 0;
            const double kb =
                dashed ? dashed_row(f, k, sl, to, grouped, exact, &row_key) : crowded_run(f, k, sl, to, grouped, exact);
            if (std::isnan(kb)) return;
            k = kb + 1.0;
            continue;
        }
        f.draw(k, sl);
        if (grouped && step > 1.0) group_advance(s, step - 1.0);
        k += step;
    }
    s->clip_circle_fill_mode = 0;
}

// ---- The hatch fill of the area seam --------------------------------------------------

// The hatch line style of a pattern kind (lintyp numbers).
int hatch_line_style(int kind)
{
    switch (kind) {
    case 5: return 6;
    case 6: return 5;
    case 7: return 4;
    default: return 0;
    }
}

// The angle of the crossing family. A pattern of 90 degrees crosses with
// horizontal lines: its mirror image would repeat the same family.
int crossing_angle(int angle)
{
    if (angle <= 89) return angle + 90;
    const int mirrored = 180 - angle;
    return mirrored == angle ? 0 : mirrored;
}

void set_rotation(PlotState *s, int angle)
{
    const double r = angle * s->coord_deg_to_rad;
    s->pattern_sin = std::sin(r);
    s->pattern_cos = std::cos(r);
}

// ---- Filled characters ---------------------------------------------------------------

double solid_spacing(const PlotState *s) { return vx_ops(s)->solid_hatch_spacing; }

} // namespace

void gksort(const double *keys, int n, int *links)
{
    if (n < 1) {
        if (n == 0) links[1] = 0;
        return;
    }
    // A merge sort of the chain 1 -> 2 -> ... -> n, runs doubling in
    // length; ties keep the earlier index first.
    for (int k = 1; k < n; ++k) links[k] = k + 1;
    links[n] = 0;
    int head = 1;
    for (int run = 1;; run *= 2) {
        int p = head;
        int tail = 0;
        head = 0;
        int merges = 0;
        while (p != 0) {
            ++merges;
            int q = p;
            int psize = 0;
            for (int i = 0; i < run && q != 0; ++i) {
                ++psize;
                q = links[q];
            }
            int qsize = run;
            while (psize > 0 || (qsize > 0 && q != 0)) {
                int e;
                if (psize == 0) {
                    e = q;
                    q = links[q];
                    --qsize;
                } else if (qsize == 0 || q == 0 || keys[p - 1] <= keys[q - 1] || !(keys[q - 1] == keys[q - 1])) {
                    e = p;
                    p = links[p];
                    --psize;
                } else {
                    e = q;
                    q = links[q];
                    --qsize;
                }
                if (tail != 0)
                    links[tail] = e;
                else
                    head = e;
                tail = e;
            }
            p = q;
        }
        links[tail] = 0;
        if (merges <= 1) break;
    }
    links[n + 1] = head;
}

void gkwfa(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax, double *xs,
           int *xlinks, HatchLine line)
{
    hatch_polygon(s, n, x, y, spacing, links, nmax, xs, xlinks, line, nullptr);
}

namespace {

// Every polygon's y-sorted chain in its own part of the links (counts[k]
// + 2 entries each); the number of vertices in *vertices. False when a
// count is negative or the chains do not fit in links_size entries.
bool sort_chains(const double *y, const int *counts, int npoly, int *links, int links_size, long *vertices)
{
    long used = 0;
    *vertices = 0;
    for (int k = 0; k < npoly; ++k) {
        if (counts[k] < 0) return false;
        used += counts[k] + 2L;
        if (used > links_size) return false;
        gksort(y + *vertices, counts[k], links + (used - counts[k] - 2));
        *vertices += counts[k];
    }
    return true;
}

// The band the scan lines cover: the axis system for mode 1 (with the ends
// h and l of every line), else the y range of the vertices. False when
// there are no vertices to span one.
bool scan_band(const PlotState *s, int mode, const double *y, long vertices, double *lower, double *upper, double *h,
               double *l)
{
    if (mode == 1) {
        *lower = s->axis_pos[1] - s->axis_length[1] + s->origin_y;
        *upper = s->axis_pos[1] + s->origin_y;
        *h = s->axis_pos[0] + s->origin_x;
        *l = *h + s->axis_length[0];
        return true;
    }
    if (vertices == 0) return false;
    *lower = *upper = y[0];
    for (long i = 1; i < vertices; ++i) {
        *lower = std::min(*lower, y[i]);
        *upper = std::max(*upper, y[i]);
    }
    return true;
}

// The map's outline: the latitude where the left edge of the map crosses
// the scan line at e, searched downwards from *latitude; the ends h and l
// of the line on that latitude.
void map_outline_ends(PlotState *s, double e, float *latitude, double *h, double *l)
{
    double px, py;
    for (;;) {
        qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
        if (s->origin_y + py > e) break;
        *latitude -= 0.05f;
        if (*latitude < -90.0f) {
            *latitude = -90.0f;
            break;
        }
    }
    qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
    *h = s->origin_x + px;
    qqpos2(s, s->axis_scaling[0][1], *latitude, &px, &py);
    *l = s->origin_x + px;
}

// The pieces of one scan line through the m sorted crossings xs, each
// handed to piece(from, to): for mode 1 the parts of the line from h to l
// outside the polygons, else the parts inside them, from their second
// crossing to their first.
template <typename Piece> void scan_pieces(int mode, const double *xs, int m, double h, double l, Piece piece)
{
    if (mode == 1) {
        double from = h;
        for (int j = 0; j + 1 < m; j += 2) {
            piece(from, xs[j]);
            from = xs[j + 1];
        }
        piece(from, l);
        return;
    }
    for (int j = 0; j + 1 < m; j += 2) piece(xs[j + 1], xs[j]);
}

// One scan line at e through the m sorted crossings xs (m even), drawn.
void draw_scan_line(PlotState *s, int mode, const double *xs, int m, double e, double h, double l)
{
    scan_pieces(mode, xs, m, h, l, [&](double from, double to) {
        qqmove(s, from, e);
        vx_draw_unmerged(s, to, e);
    });
}

// The scan lines of several polygons filled together: line i at height
// lower - spacing / 2 + i spacing, with the ends h and l of mode 1, which
// follow the map's outline on elliptical maps (latitude).
struct Rows {
    PlotState *s;
    int mode;
    const double *x, *y;
    const int *counts;
    int npoly;
    int *links;
    int nmax;
    double *xs;
    int *xlinks;
    double lower, spacing;
    bool map_outline;
    float latitude;
    double h, l;

    double at(double i) const { return lower - spacing / 2 + i * spacing; }

    // The crossings of every polygon with the scan line at e into xs,
    // unsorted, their edges into edges where given, and the height of the
    // lowest vertex above e in *next: up to there the same edges cross
    // every line, in the same order. Their count; -1 after warning 26 (the
    // fill ends).
    int crossings(double e, double *next, Edge *edges = nullptr) const
    {
        Crossings c{xs, nmax, 0, edges};
        long start = 0, offset = 0;
        *next = HUGE_VAL;
        for (int k = 0; k < npoly; ++k) {
            double above;
            polygon_crossings(x + start, y + start, counts[k], links + offset, e, c, &above);
            *next = std::min(*next, above);
            start += counts[k];
            offset += counts[k] + 2L;
        }
        if (c.count > nmax) {
            too_many(s, c.count);
            return -1;
        }
        return c.count;
    }

    // Line i drawn, the ends on the map's outline found from the latitude
    // as an earlier line left it, and the latitude left as after line i;
    // false after warning 26.
    bool draw(double i)
    {
        const double e = at(i);
        if (map_outline) map_outline_ends(s, e, &latitude, &h, &l);
        double next;
        const int count = crossings(e, &next);
        if (count < 0) return false;
        draw_scan_line(s, mode, xs, sort_and_cancel(xs, count, xlinks) & ~1, e, h, l);
        return true;
    }
};

// Work room for a run of crowded scan lines (row_run), for nmax crossings:
// the edges that the first line of the run crosses, the order of its
// crossings, and those crossings sorted; the crossings of another line of
// the run; where the pieces of the first line reach the device.
struct RowRoom {
    Edge *edges = nullptr;
    double *sorted = nullptr, *other = nullptr, *device = nullptr;
    int *order = nullptr;
    bool open(int nmax)
    {
        // Four values for each piece: at most nmax / 2 + 1 pieces.
        const size_t n = static_cast<size_t>(nmax), values = 2 * n + 4;
        edges = static_cast<Edge *>(std::malloc((n + 1) * sizeof(Edge)));
        sorted = static_cast<double *>(std::malloc((2 * n + values) * sizeof(double)));
        order = static_cast<int *>(std::malloc((n + 1) * sizeof(int)));
        if (edges == nullptr || sorted == nullptr || order == nullptr) return false;
        other = sorted + n;
        device = other + n;
        return true;
    }
    ~RowRoom()
    {
        std::free(edges);
        std::free(sorted);
        std::free(order);
    }
};

// -1, 0, 1 as b is below, at or above a; 2 where they do not compare.
int compare(double a, double b) { return a < b ? 1 : a > b ? -1 : a == b ? 0 : 2; }

// Where the pieces of the scan line at e (m sorted crossings xs) reach the
// device, into at: the number of values, -1 where one is like no other.
int rows_on_device(const Rows &r, const double *xs, int m, double e, double *at)
{
    int n = 0;
    scan_pieces(r.mode, xs, m, r.h, r.l, [&](double from, double to) {
        if (n < 0) return;
        const int values = vx_piece_on_device(r.s, from, e, to, e, at + n);
        n = values < 0 ? -1 : n + values;
    });
    return n;
}

// Whether the pieces of the scan line at e (m sorted crossings xs) reach
// the device where the `values` of at say, piece by piece until one does
// not.
bool rows_alike(const Rows &r, const double *xs, int m, double e, const double *at, int values)
{
    int n = 0;
    scan_pieces(r.mode, xs, m, r.h, r.l, [&](double from, double to) {
        double here[4];
        if (n < 0) return;
        const int k = vx_piece_on_device(r.s, from, e, to, e, here);
        n = k >= 0 && n + k <= values && std::equal(here, here + k, at + n) ? n + k : -1;
    });
    return n == values;
}

// Scan line k (its `count` crossings unsorted in xs, their edges in the
// room's edges, the lowest vertex above it at `next`) crowds the device
// with the lines after it. Up to the next vertex (where the edges change),
// up to where two crossings meet (where the pieces change), while the map's
// outline stays on one side of the equator (where its ends turn back), at
// most to line `last` and to the height `end`, the ends of the pieces move
// one way from line to line, and lines that reach the device alike paint
// what one of them paints: on a device whose points lie on the grid of its
// lines (vx_device_lines_exact) one line drawn stands for them; elsewhere
// the first and the last, which cover what all of them do to within one
// line of the device. The lines of the run cross the edges of line k, so
// their crossings are worked out from those edges, as every line's would
// be, without a walk of the polygons. Returns the last line of the run.
double row_run(Rows &r, const RowRoom &room, double k, int count, double next, double last, double end, bool exact)
{
    // The crossings of line k (as they come in r.xs) in their order, then
    // sorted.
    const double *first = r.xs;
    gksort(first, count, r.xlinks);
    for (int j = r.xlinks[count + 1], n = 0; j != 0; j = r.xlinks[j]) room.order[n++] = j - 1;
    for (int n = 0; n < count; ++n) room.sorted[n] = first[room.order[n]];
    const int m = cancel_pairs(room.sorted, count) & ~1;
    const double e = r.at(k);
    const int values = rows_on_device(r, room.sorted, m, e, room.device);
    const float latitude = r.latitude;
    const double h = r.h, l = r.l;
    // The crossings of line j, sorted as line k's, into the room's other
    // (with the ends on the map's outline); false where they are not in
    // that order, or cancel otherwise. The latitude of the outline is found
    // from that of the last line found alike, below j.
    double j_alike = k;
    float t_alike = latitude, t = latitude;
    const auto line_at = [&](double j) {
        const double ej = r.at(j);
        if (r.map_outline) {
            t = j >= j_alike ? t_alike : latitude;
            map_outline_ends(r.s, ej, &t, &r.h, &r.l);
            if (latitude > 0.0f && t < 0.0f) return false;
        }
        for (int n = 0; n < count; ++n) {
            const int a = room.order[n];
            room.other[n] = edge_crossing(room.edges[a], ej);
            if (n > 0 && compare(first[room.order[n - 1]], first[a]) !=
                             compare(room.other[n - 1], room.other[n]))
                return false;
        }
        return (cancel_pairs(room.other, count) & ~1) == m;
    };
    // Crossings that do not compare (at an infinite vertex) are sorted as
    // their neighbours fall: such a line is drawn alone.
    const bool ordered = std::none_of(first, first + count, [](double v) { return std::isnan(v); });
    double kb = k;
    if (values >= 0 && ordered) {
        const double below = last_alike(k, last, false, [&](double j) {
            const double ej = r.at(j);
            return ej < next && ej <= end ? 1 : 0;
        });
        kb = last_alike(k, below, false, [&](double j) {
            if (!line_at(j) || !rows_alike(r, room.other, m, r.at(j), room.device, values)) return 0;
            j_alike = j;
            t_alike = t;
            return 1;
        });
    }
    // The map's outline: the ends of each line drawn are found from the
    // latitude of line k, and the latitude goes on as after line kb.
    r.h = h;
    r.l = l;
    draw_scan_line(r.s, r.mode, room.sorted, m, e, h, l);
    if (kb > k && (!exact || r.map_outline)) {
        line_at(kb);
        r.latitude = t;
        if (!exact) draw_scan_line(r.s, r.mode, room.other, m, r.at(kb), r.h, r.l);
    }
    return kb;
}

// gkwfa2; with `merge` false every line drawn, crowded or not.
void fill_polygons(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly,
                   double spacing, int *links, int links_size, int nmax, double *xs, int *xlinks, bool merge)
{
    s->clip_circle_fill_mode = 1;
    if (!(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    if (npoly < 0) npoly = 0;
    long vertices = 0;
    double lower, upper, h = 0, l = 0;
    if (!sort_chains(y, counts, npoly, links, links_size, &vertices) ||
        !scan_band(s, mode, y, vertices, &lower, &upper, &h, &l)) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    // Lines too close for their numbers are drawn as far apart as their
    // numbers allow while they crowd the device more than a thousand to
    // each of its lines.
    const double device = vx_device_line_apart(s);
    spacing = whole_spacing(upper - lower + spacing, spacing,
                            [&](double d) { return vx_rows_crowded(s, d * 1024.0, device); });
    const double lines = std::floor((upper - lower + spacing) / spacing);
    if (!std::isfinite(lines) || lines > kMaxLineNumber) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    const bool map_outline = mode == 1 && s->proj_type >= 10 && s->proj_type <= 19;
    Rows r{s, mode, x, y, counts, npoly, links, nmax, xs, xlinks, lower, spacing, map_outline, 90.0f, h, l};
    // Lines that crowd the device are drawn run by run, where there is room
    // to work the runs out.
    RowRoom room;
    const bool crowded = merge && vx_rows_crowded(s, spacing, device) && room.open(nmax);
    const bool exact = vx_device_lines_exact(s);
    const double end = upper + spacing / 2;
    for (double i = 0; i <= lines;) {
        const double e = r.at(i);
        if (!(e <= end)) break;
        if (!crowded) {
            if (!r.draw(i)) return;
            i += 1.0;
            continue;
        }
        if (map_outline) map_outline_ends(s, e, &r.latitude, &r.h, &r.l);
        double next;
        const int count = r.crossings(e, &next, room.edges);
        if (count < 0) return;
        i = row_run(r, room, i, count, next, lines, end, exact) + 1.0;
    }
    s->clip_circle_fill_mode = 0;
}

} // namespace

void gkwfa2(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly, double spacing,
            int *links, int links_size, int nmax, double *xs, int *xlinks)
{
    fill_polygons(s, mode, x, y, counts, npoly, spacing, links, links_size, nmax, xs, xlinks, true);
}

void vx_fill_polygons_every_line(PlotState *s, int mode, const double *x, const double *y, const int *counts,
                                 int npoly, double spacing, int *links, int links_size, int nmax, double *xs,
                                 int *xlinks)
{
    fill_polygons(s, mode, x, y, counts, npoly, spacing, links, links_size, nmax, xs, xlinks, false);
}

void dareaf_hatch(PlotState *s, double *x, double *y, int n)
{
    if (s->pattern_kind == 0 || n < 1) return;
    int *work = static_cast<int *>(std::malloc((static_cast<size_t>(n) + kSeamExtraLinks) * sizeof(int)));
    if (work == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    int *links = work;
    int *xlinks = work + n + kSeamVertexLinksExtra;
    double xs[kSeamIntersections];

    const int style = hatch_line_style(s->pattern_kind);
    const bool restyle = style != s->line_style;
    const int saved_style = s->line_style;
    const int saved_count = s->line_dash_count;
    int saved_pattern[10];
    for (int i = 0; i < 10; ++i) saved_pattern[i] = s->line_dash_pattern[i];
    if (restyle) vx_set_line_style(s, style);

    s->pattern_fill_rotated = s->pattern_angle;
    for (int pass = 1; pass <= 2; ++pass) {
        const bool rotated = s->pattern_fill_rotated != 0;
        if (rotated) {
            set_rotation(s, s->pattern_fill_rotated);
            trfro2(x, y, n, s->pattern_sin, s->pattern_cos);
        }
        VxScanBand band;
        VxPlaneSight plane;
        SeamSight sight;
        sight.device = vx_device_line_apart(s);
        // Lines that crowd the device with dashes it cannot tell apart
        // paint together what solid lines paint: they are drawn so, each
        // at the cost of a line rather than of its dashes.
        const int dashes = s->line_dash_count;
        if (dashes > 1 && s->plot3d_plane_state != 1 && vx_flat_crowded(s, s->pattern_hatch_spacing, sight.device) &&
            vx_flat_dashes_unseen(s))
            s->line_dash_count = 1;
        sight.solid = s->line_dash_count <= 1;
        if (s->plot3d_plane_state == 1) {
            vx_plane_sight(s, x, y, n, s->pattern_hatch_spacing, &plane);
            sight.band = &plane.band;
            sight.plane = &plane;
        } else if (vx_visible_band(s, s->pattern_hatch_spacing, &band)) {
            sight.band = &band;
        }
        hatch_polygon(s, n, x, y, s->pattern_hatch_spacing, links, kSeamIntersections, xs, xlinks, dlinef, &sight);
        s->line_dash_count = dashes;
        if (pass == 2 || s->pattern_cross != 1) break;
        if (rotated) trfro2(x, y, n, -s->pattern_sin, s->pattern_cos);
        s->pattern_fill_rotated = crossing_angle(s->pattern_angle);
    }

    if (restyle) {
        vx_set_dash_pattern(s, saved_pattern, saved_count);
        s->line_style = saved_style;
    }
    std::free(work);
}

void shdfll(PlotState *s, int n)
{
    if (s->text_shaded_chars != 1 || n < 1) return;
    if (n > kShadePoints) n = kShadePoints;
    double x[kShadePoints], y[kShadePoints];
    for (int i = 0; i < n; ++i) {
        x[i] = s->text_shade_x[i];
        y[i] = s->text_shade_y[i];
    }
    int links[kShadePoints + 2];
    double xs[kCharIntersections];
    int xlinks[kCharIntersections + 2];
    vertical_fill(s, x, y, n, solid_spacing(s) * s->pattern_density_factor, links, kCharIntersections, xs, xlinks);
}

void vertical_fill(PlotState *s, double *x, double *y, int n, double spacing, int *links, int nmax, double *xs,
                   int *xlinks)
{
    // Turned by 90 degrees the scan lines become vertical lines.
    s->pattern_sin = 1.0;
    s->pattern_cos = 0.0;
    trfro2(x, y, n, 1.0, 0.0);
    gkwfa(s, n, x, y, spacing, links, nmax, xs, xlinks, ffllin);
}

void ffllin(PlotState *s, const double x[2], const double y[2])
{
    double px[2] = {x[0], x[1]}, py[2] = {y[0], y[1]};
    trfro2(px, py, 2, -1.0, 0.0);
    qqmove(s, px[0], py[0]);
    qqdraw(s, px[1], py[1]);
}
