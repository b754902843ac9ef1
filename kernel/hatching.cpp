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

// The intersections collected for one scan line: xs[0..count) while count
// stays within capacity; count goes on beyond it.
struct Crossings {
    double *xs;
    int capacity;
    int count;
    void add(double x)
    {
        if (count < capacity) xs[count] = x;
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
            if (e < y[w]) out.add(x[v] + (e - yv) / (y[w] - yv) * (x[w] - x[v]));
        }
        prev = k;
        k = links[k];
    }
    if (next_vertex != nullptr) *next_vertex = k != 0 ? y[k - 1] : HUGE_VAL;
}

// Sort xs[0..m) ascending through gksort and the links, then keep each
// value an odd number of times once: equal neighbours cancel in pairs, so a
// vertex touching the scan line from one side gives no dot. Returns the
// number of values left.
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
    int kept = 0;
    for (int i = 0; i < m;) {
        int j = i + 1;  // advances on NaN as well, which equals nothing
        while (j < m && xs[j] == xs[i]) ++j;
        if ((j - i) % 2 == 1) xs[kept++] = xs[i];
        i = j;
    }
    return kept;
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
    double limit = to;
    if (sl.next_vertex < HUGE_VAL) {
        // The last line below the next vertex.
        double below = std::ceil(sl.next_vertex / f.spacing) - 1.0;
        if ((below + 1.0) * f.spacing < sl.next_vertex) below += 1.0;
        if (below * f.spacing >= sl.next_vertex) below -= 1.0;
        limit = std::min(limit, std::max(below, k));
    }
    VxLineOnDevice here, there;
    f.on_device(k, sl, &here);
    const double length_k = f.drawn_length(sl);
    // Gallop (k + 1, k + 2, k + 4, ...) while the lines reach the device
    // alike, then halve the gap to the first that does not: along the edges
    // between two vertices every end moves one way, so lines between two
    // alike are alike too.
    double same = k, beyond = limit + 1.0;
    for (double step = 1.0; !here.alone && same < limit; step *= 2.0) {
        const double j = std::min(k + step, limit);
        if (!f.at(j, &sl)) return NAN;
        f.on_device(j, sl, &there);
        if (!(there == here)) {
            beyond = j;
            break;
        }
        same = j;
    }
    while (beyond - same > 1.0) {
        const double j = same + std::floor((beyond - same) / 2.0);
        if (!f.at(j, &sl)) return NAN;
        f.on_device(j, sl, &there);
        if (there == here)
            same = j;
        else
            beyond = j;
    }
    const double kb = same;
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
            const double kb = crowded_run(f, k, sl, to, grouped, exact);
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

// One scan line at e through the m sorted crossings xs: for mode 1 the
// parts of the line from h to l outside the polygons, else the parts
// inside them.
void draw_scan_line(PlotState *s, int mode, const double *xs, int m, double e, double h, double l)
{
    if (mode == 1) {
        qqmove(s, h, e);
        for (int j = 0; j < m; ++j) {
            if (j % 2 == 0)
                vx_draw_unmerged(s, xs[j], e);
            else
                qqmove(s, xs[j], e);
        }
        vx_draw_unmerged(s, l, e);
        return;
    }
    for (int j = 0; j + 1 < m; j += 2) {
        qqmove(s, xs[j + 1], e);
        vx_draw_unmerged(s, xs[j], e);
    }
}

} // namespace

void gkwfa2(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly, double spacing,
            int *links, int links_size, int nmax, double *xs, int *xlinks)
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
    const double lines = std::floor((upper - lower + spacing) / spacing);
    if (!std::isfinite(lines) || lines > kMaxLineNumber) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    const bool map_outline = mode == 1 && s->proj_type >= 10 && s->proj_type <= 19;
    float latitude = 90.0f;
    for (double i = 0; i <= lines; i += 1.0) {
        const double e = lower - spacing / 2 + i * spacing;
        if (!(e <= upper + spacing / 2)) break;
        if (map_outline) map_outline_ends(s, e, &latitude, &h, &l);
        Crossings c{xs, nmax, 0};
        long start = 0, offset = 0;
        for (int k = 0; k < npoly; ++k) {
            polygon_crossings(x + start, y + start, counts[k], links + offset, e, c);
            start += counts[k];
            offset += counts[k] + 2L;
        }
        if (c.count > nmax) {
            too_many(s, c.count);
            return;
        }
        const int m = sort_and_cancel(xs, c.count, xlinks) & ~1;
        draw_scan_line(s, mode, xs, m, e, h, l);
    }
    s->clip_circle_fill_mode = 0;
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
