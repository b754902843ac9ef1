// The hatch fill and the fillers that use it: the area seam's hatch passes
// (dareaf_hatch), one polygon through a line callback (gkwfa), several
// polygons filled together (gkwfa2) and the vertical lines of shaded
// characters (shdfll, vertical_fill).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_engine.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Scan-line numbers are kept in doubles; beyond this they lose whole units.
constexpr double kMaxLineNumber = 4503599627370496.0; // 2^52

// A fill of more lines than this is huge: on a 3D plane, its lines that
// come closer on the page than it can show stand for each other.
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

// Set while the picture of every line is wanted (vx_hatch_every_line).
thread_local bool t_every_line = false;

// What the fill knows of the page.
struct FillSight {
    const VxScanBand *band = nullptr; // the scan lines that can reach it
};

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
double group_period(const PlotState *s, bool grouped)
{
    return grouped ? static_cast<double>(s->pattern_def_work[0]) + s->pattern_def_work[1] : 1.0;
}

// The spacing at which the scan lines of ymin..ymax have whole numbers:
// where they do not, one at which lines crowd the device so that more than
// 1024 lines of each group fall on one of its lines (whole_spacing). On a
// 3D plane, where the lines come closer towards the horizon, a spacing
// crowds the device where it does so on each scan line of what the page
// shows of the shape (sampled across that band; crowding a thousandfold
// leaves room for what lies between the samples); where nothing of the
// shape shows, any spacing draws what the page shows.
double whole_fill_spacing(const VxHatchFill &f, double ymin, double ymax)
{
    const PlotState *s = f.s;
    const double reach = std::max(std::fabs(ymin - f.base), std::fabs(ymax - f.base)) + f.spacing;
    const double group = group_period(s, f.grouped) * 1024.0;
    if (f.plane == nullptr)
        return whole_spacing(reach, f.spacing,
                             [&](double d) { return vx_flat_crowded(s, f.frame, d * group, f.device); });
    const VxPlaneSight &p = *f.plane;
    const double lo = std::max(ymin, p.band.lo), hi = std::min(ymax, p.band.hi);
    return whole_spacing(reach, f.spacing, [&](double d) {
        constexpr int kSamples = 256;
        for (int i = 0; i <= kSamples && lo <= hi; ++i) {
            const double e = i == kSamples ? hi : lo + (hi - lo) * (i / static_cast<double>(kSamples));
            double t1, t2;
            if (vx_plane_slice(p, e, &t1, &t2) && !vx_plane_crowded(p, e, t1, t2, d * group, f.device))
                return false;
        }
        return true;
    });
}

// Lines a .. b passed over before what the page shows: the grouping's
// counters, and for dashed lines the dash phase, as after drawing them, so
// that the lines drawn after them start their dashes where they would. The
// lengths that the lines draw are taken stretch by stretch: between two
// vertices they change linearly from line to line, and a stretch's lines
// draw their count times the mean of its first and last line's length.
// False after warning 26 (the fill has ended).
bool pass_over(VxHatchFill &f, double a, double b)
{
    PlotState *s = f.s;
    VxStretchRoom room;
    if (!(f.dashes && s->line_dash_count > 1) || !room.open(f.nmax)) {
        if (f.grouped) vx_group_advance(s, b - a + 1.0);
        return true;
    }
    for (double k = a; k <= b;) {
        if (f.grouped) vx_group_step(s);
        VxScanLine sl;
        if (!f.scan(k, &sl, room.edges)) return false;
        VxStretch st = vx_stretch(f, room, k, sl);
        VxScanLine lj;
        const double below = st.below_vertex(b, HUGE_VAL);
        const double kb =
            !st.ordered ? k : vx_last_alike(k, below, false, [&](double j) { return st.line(j, &lj) ? 1 : 0; });
        const double length_k = f.drawn_length(st.first, room.sorted);
        double length_kb = length_k;
        if (kb > k && st.line(kb, &lj)) length_kb = f.drawn_length(lj, room.other);
        const VxDrawnLines d = vx_drawn_lines(s, f.grouped, k, kb);
        if (d.count > 0.0) dash_advance(s, d.count * ((length_k + length_kb) / 2.0));
        k = kb + 1.0;
    }
    return true;
}

// The lines of the fill from `first` to `last`, while they lie at most at
// `end`; ymin..ymax is the shape's extent across the lines. With a sight,
// lines that crowd the device are drawn as f.merge says, and lines that
// cannot reach the page are passed over.
void fill_lines(VxHatchFill &f, const FillSight *sight, double ymin, double ymax, double first, double last,
                double end)
{
    PlotState *s = f.s;
    double from = first, to = last;
    const bool huge = last - first > kBandThreshold;
    if (sight != nullptr && sight->band != nullptr) {
        from = std::max(first, std::floor((sight->band->lo - f.base) / f.spacing));
        to = std::min(last, std::ceil((sight->band->hi - f.base) / f.spacing));
        if (from > first && !pass_over(f, first, from - 1.0)) return;
    }
    // The last line below the top vertex: the last that meets the shape.
    double top = std::ceil((ymax - f.base) / f.spacing) - 1.0;
    if (f.at(top + 1.0) < ymax) top += 1.0;
    if (f.at(top) >= ymax) top -= 1.0;
    // Lines that crowd the device are drawn run by run, where there is room
    // to work the runs out.
    VxStretchRoom room;
    const bool merging = sight != nullptr && f.merge != VxMerge::Every && room.open(f.nmax);
    const bool flat_crowded = merging && f.plane == nullptr && vx_flat_crowded(s, f.frame, f.spacing, f.device);
    VxRowKey key{0.0, {0.0, 0.0, 0.0}};
    for (double k = from; k <= to;) {
        const double e = f.at(k);
        if (!(e <= end)) break;
        if (f.grouped) vx_group_step(s);
        VxScanLine sl;
        if (!f.scan(k, &sl, merging ? room.edges : nullptr)) return;
        // The lines of a huge fill on a 3D plane that come closer on the
        // page than the page can show stand for each other. The first and
        // the last line that meet the shape are drawn.
        const bool here = merging && e >= ymin;
        double step = 1.0;
        if (here && f.plane != nullptr && sl.shown && huge) {
            const double most = (k < top ? std::min(to, top) : to) - k;
            step = vx_plane_step(*f.plane, e, sl.t1, sl.t2, f.spacing, most, kHatchLinesApart);
        }
        // Lines that the device cannot tell apart paint together what each
        // paints; where they crowd a device coarser than that, a run of
        // them is drawn as what they paint.
        const bool crowded =
            here && (step == 1.0 || f.device >= kHatchLinesApart) &&
            (f.plane == nullptr ? flat_crowded
                                : sl.shown && vx_plane_crowded(*f.plane, e, sl.t1, sl.t2, f.spacing, f.device));
        if (crowded) {
            const bool dashed = f.dashes && s->line_dash_count > 1 && s->line_colour_count == 0;
            const double kb = dashed ? vx_dashed_row(f, room, k, sl, to, end, &key)
                                     : vx_crowded_sweep(f, room, k, sl, to, end);
            if (std::isnan(kb)) return;
            k = kb + 1.0;
            continue;
        }
        f.sort(&sl);
        f.draw(k, sl, f.xs);
        if (f.grouped && step > 1.0) vx_group_advance(s, step - 1.0);
        k += step;
    }
}

// The lines the fill takes: from the multiples of the spacing (grid) or
// from half a spacing below ymin; false when their numbers are no whole
// numbers.
bool line_range(VxHatchFill &f, bool grid, double ymin, double ymax, double *first, double *last, double *end)
{
    if (grid) {
        // Lines lie on the multiples of the spacing, so that the hatching of
        // neighbouring areas continues across their common edges.
        f.base = 0.0;
        *first = std::trunc(ymin / f.spacing - 0.5);
        *last = std::floor((ymax + f.spacing / 2) / f.spacing);
    } else {
        f.base = ymin - f.spacing / 2;
        *first = 0.0;
        *last = std::floor((ymax - ymin + f.spacing) / f.spacing);
    }
    *end = ymax + f.spacing / 2;
    return std::isfinite(*first) && std::isfinite(*last) && std::fabs(*first) <= kMaxLineNumber &&
           std::fabs(*last) <= kMaxLineNumber;
}

// One fill of the shape (its chains sorted) over ymin..ymax. With a
// sight, what the page shows decides: the frame's band of visible lines,
// a 3D plane, and the device's lines. `covers`: the lines are to cover the
// area (a solid fill), on a 3D plane as closely on the page as flat.
void hatch_shape(VxHatchFill &f, bool grid, double ymin, double ymax, double x_lo, double x_hi, bool sight,
                 bool covers)
{
    PlotState *s = f.s;
    VxPlaneSight plane;
    VxScanBand band;
    FillSight fs;
    f.plane = nullptr;
    f.device = 0.0;
    f.merge = VxMerge::Every;
    f.alike_line = 1.0;
    f.circle.on = false;
    if (sight) {
        vx_frame_circle(s, f.frame, &f.circle);
        f.device = vx_device_line_apart(s);
        f.merge = t_every_line ? VxMerge::Every : vx_merge_kind(s);
        f.alike_line = vx_alike_line(s, f.merge);
        if (s->plot3d_plane_state == 1) {
            vx_plane_sight(s, f.frame, x_lo, x_hi, ymin, ymax, f.spacing, &plane);
            // Seen from near, a plane spreads its lines apart on the page:
            // lines that cover the area flat are drawn closer there.
            const double spread = covers ? vx_plane_spread(plane) : 0.0;
            if (spread > 1.0 && std::isfinite(spread)) {
                f.spacing /= spread;
                vx_plane_sight(s, f.frame, x_lo, x_hi, ymin, ymax, f.spacing, &plane);
            }
            f.plane = &plane;
            fs.band = &plane.band;
        } else if (vx_visible_band(s, f.frame, f.spacing, &band)) {
            fs.band = &band;
        }
        // Lines so close that their numbers pass what a double holds whole
        // (a density factor of 1e-14 on a fill of the page) would be lost:
        // they are drawn as far apart as their numbers allow while still
        // more than a thousand lines (and groups) fall on each line of the
        // device, where the page shows what the closer lines paint.
        const double base = grid ? 0.0 : ymin - f.spacing / 2;
        f.base = base;
        f.spacing = whole_fill_spacing(f, ymin, ymax);
    }
    double first, last, end;
    if (!line_range(f, grid, ymin, ymax, &first, &last, &end)) return;
    fill_lines(f, sight ? &fs : nullptr, ymin, ymax, first, last, end);
}

// A plain line of the frame (plot coordinates with the origin): the
// callback of several polygons filled together.
void plain_line(PlotState *s, const double x[2], const double y[2])
{
    qqmove(s, x[0], y[0]);
    vx_draw_unmerged(s, x[1], y[1]);
}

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

// The extent of n points: x_lo..x_hi, y_lo..y_hi.
void extent(const double *x, const double *y, long n, double box[4])
{
    box[0] = box[1] = x[0];
    box[2] = box[3] = y[0];
    for (long i = 1; i < n; ++i) {
        box[0] = std::min(box[0], x[i]);
        box[1] = std::max(box[1], x[i]);
        box[2] = std::min(box[2], y[i]);
        box[3] = std::max(box[3], y[i]);
    }
}

// One polygon filled with lines on the grid of the spacing through the
// line callback, the grouping of the current pattern applied. With a
// sight, as the area seam and the character filler fill.
void hatch_polygon(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax,
                   double *xs, int *xlinks, HatchLine line, const VxHatchFrame *frame, bool dashes, bool covers)
{
    s->clip_circle_fill_mode = 1;
    s->pattern_fill_skip = 0;
    s->pattern_work[0] = 0;
    s->pattern_work[1] = 0;
    if (n < 1 || !(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    const int counts[1] = {n};
    VxHatchShape shape{x, y, counts, 1, links, 0, 0.0, 0.0, false, 90.0f};
    long vertices = 0;
    vx_shape_chains(shape, n + 2, &vertices);
    double box[4];
    extent(x, y, n, box);
    // A callback that draws every line it is given (the character filler's)
    // leaves no line out: the grouping is the area seam's.
    const bool grouped = vx_groups_lines(s) && (frame == nullptr || dashes);
    VxHatchFill f{s, shape, frame != nullptr ? *frame : VxHatchFrame{false, 0.0, 1.0, 0.0, 0.0},
                  0.0, spacing, nmax, xs, xlinks, line, dashes, grouped, nullptr, 0.0, VxMerge::Every, 1.0, {}};
    hatch_shape(f, true, box[2], box[3], box[0], box[1], frame != nullptr, covers);
    s->clip_circle_fill_mode = 0;
}

// gkwfa2; with `sight` false every line drawn, crowded or not.
void fill_polygons(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly,
                   double spacing, int *links, int links_size, int nmax, double *xs, int *xlinks)
{
    s->clip_circle_fill_mode = 1;
    if (!(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    if (npoly < 0) npoly = 0;
    VxHatchShape shape{x, y, counts, npoly, links, mode, 0.0, 0.0, false, 90.0f};
    long vertices = 0;
    if (!vx_shape_chains(shape, links_size, &vertices)) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    // The band the scan lines cover: the axis system for mode 1 (with the
    // ends h and l of every line, which follow the map's outline on
    // elliptical maps), else the extent of the vertices.
    double box[4];
    if (mode == 1) {
        box[2] = s->axis_pos[1] - s->axis_length[1] + s->origin_y;
        box[3] = s->axis_pos[1] + s->origin_y;
        shape.h = s->axis_pos[0] + s->origin_x;
        shape.l = shape.h + s->axis_length[0];
        shape.map_outline = s->proj_type >= 10 && s->proj_type <= 19;
        box[0] = shape.h;
        box[1] = shape.l;
        if (vertices > 0) {
            double own[4];
            extent(x, y, vertices, own);
            box[0] = std::min(box[0], own[0]);
            box[1] = std::max(box[1], own[1]);
        }
    } else if (vertices == 0) {
        s->clip_circle_fill_mode = 0;
        return;
    } else {
        extent(x, y, vertices, box);
    }
    VxHatchFill f{s, shape, VxHatchFrame{false, 0.0, 1.0, 0.0, 0.0}, 0.0, spacing, nmax, xs, xlinks, plain_line,
                  false, false, nullptr, 0.0, VxMerge::Every, 1.0, {}};
    hatch_shape(f, false, box[2], box[3], box[0], box[1], true, true);
    s->clip_circle_fill_mode = 0;
}

double solid_spacing(const PlotState *s) { return vx_ops(s)->solid_hatch_spacing; }

} // namespace

// ---- The fill's scan lines ----------------------------------------------------------

bool VxHatchFill::scan(double k, VxScanLine *sl, VxEdge *edges)
{
    const double e = at(k);
    sl->h = shape.h;
    sl->l = shape.l;
    if (shape.map_outline) vx_map_outline_ends(s, e, &shape.latitude, &sl->h, &sl->l);
    VxCrossings c{xs, nmax, 0, edges};
    vx_shape_crossings(shape, e, c, &sl->next_vertex);
    if (c.count > nmax) {
        vx_too_many_crossings(s, c.count);
        return false;
    }
    sl->count = c.count;
    sl->m = -1;
    slice(e, sl);
    return true;
}

void VxHatchFill::slice(double e, VxScanLine *sl) const
{
    sl->t1 = -HUGE_VAL;
    sl->t2 = HUGE_VAL;
    sl->shown = plane == nullptr || vx_plane_slice(*plane, e, &sl->t1, &sl->t2);
    double x1, x2;
    if (sl->shown && circle.on) {
        sl->shown = vx_circle_chord(circle, e, &x1, &x2);
        sl->t1 = std::max(sl->t1, x1);
        sl->t2 = std::min(sl->t2, x2);
        sl->shown = sl->shown && sl->t1 <= sl->t2;
    }
}

void VxHatchFill::sort(VxScanLine *sl) const { sl->m = vx_sort_and_cancel(xs, sl->count, xlinks) & ~1; }

void VxHatchFill::draw(double k, const VxScanLine &sl, const double *at_xs) const
{
    if (!sl.shown) return;
    const double e = at(k);
    vx_scan_pieces(shape.mode, at_xs, sl.m, sl.h, sl.l, [&](double start, double end) {
        double px[2];
        const double py[2] = {e, e};
        if (vx_cut_piece(start, end, sl.t1, sl.t2, px)) line(s, px, py);
    });
}

double VxHatchFill::drawn_length(const VxScanLine &sl, const double *at_xs) const
{
    double length = 0.0;
    if (!sl.shown) return length;
    vx_scan_pieces(shape.mode, at_xs, sl.m, sl.h, sl.l, [&](double start, double end) {
        double px[2];
        if (vx_cut_piece(start, end, sl.t1, sl.t2, px)) length += std::fabs(px[0] - px[1]);
    });
    return length;
}

void vx_too_many_crossings(PlotState *s, int count)
{
    warni1(s, Warning::TooManyIntersections, count);
    s->clip_circle_fill_mode = 0;
}

// ---- Grouping of hatch lines -----------------------------------------------------------

bool vx_groups_lines(const PlotState *s)
{
    if (s->pattern_kind == 1 || s->pattern_kind == 5) return false;
    return s->pattern_def_work[0] >= 1 && s->pattern_def_work[1] >= 1;
}

void vx_group_step(PlotState *s)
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

void vx_group_advance(PlotState *s, double lines)
{
    if (!vx_groups_lines(s) || !(lines > 0)) return;
    // From the reset state the counters run through one cycle of drawn +
    // left-out lines.
    const double period = static_cast<double>(s->pattern_def_work[0]) + s->pattern_def_work[1];
    // Infinitely many lines leave the counters at no place a count could
    // tell: they stay as they are.
    const double rest = std::fmod(lines, period);
    if (!(rest >= 0.0)) return;
    const long steps = static_cast<long>(rest);
    for (long i = 0; i < steps; ++i) vx_group_step(s);
}

VxGroupState vx_group_state(const PlotState *s)
{
    return {s->pattern_work[0], s->pattern_work[1], s->pattern_fill_skip};
}

void vx_set_group_state(PlotState *s, const VxGroupState &g)
{
    s->pattern_work[0] = g.drawn;
    s->pattern_work[1] = g.left;
    s->pattern_fill_skip = g.skip;
}

VxDrawnLines vx_drawn_lines(PlotState *s, bool grouped, double k, double kb)
{
    const double lines = kb - k + 1.0;
    if (!grouped) return {k, kb, lines};
    VxDrawnLines d{NAN, NAN, 0.0};
    const VxGroupState at_k = vx_group_state(s);
    const int period = s->pattern_def_work[0] + s->pattern_def_work[1];
    // The first: within one period of k. The count: whole periods and
    // the lines left over from k on.
    const double whole = std::floor(lines / period);
    const double rest = lines - whole * period;
    d.count = whole * s->pattern_def_work[0];
    for (int i = 0; i < period && i < lines; ++i) {
        if (i > 0) vx_group_step(s);
        if (s->pattern_fill_skip != 0) continue;
        if (std::isnan(d.first)) d.first = k + i;
        if (i < rest) d.count += 1.0;
    }
    // The last: within one period of kb.
    const double from = std::max(k, kb - period + 1.0);
    vx_set_group_state(s, at_k);
    vx_group_advance(s, from - k);
    for (double j = from;; j += 1.0) {
        if (s->pattern_fill_skip == 0) d.last = j;
        if (j >= kb) break;
        vx_group_step(s);
    }
    return d;
}

VxGroupOffsets vx_group_offsets(PlotState *s, bool grouped, double lines)
{
    VxGroupOffsets g{1, 0, {}};
    const VxGroupState at_k = vx_group_state(s);
    g.period = grouped ? s->pattern_def_work[0] + s->pattern_def_work[1] : 1;
    for (int i = 0; i < g.period && i < lines && g.n < 64; ++i) {
        if (i > 0) vx_group_step(s);
        if (s->pattern_fill_skip == 0) g.at[g.n++] = i;
    }
    vx_set_group_state(s, at_k);
    return g;
}

// ---- The fillers ------------------------------------------------------------------------

void vx_hatch_every_line(bool on) { t_every_line = on; }

void gkwfa(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax, double *xs,
           int *xlinks, HatchLine line)
{
    hatch_polygon(s, n, x, y, spacing, links, nmax, xs, xlinks, line, nullptr, false, false);
}

void gkwfa2(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly, double spacing,
            int *links, int links_size, int nmax, double *xs, int *xlinks)
{
    fill_polygons(s, mode, x, y, counts, npoly, spacing, links, links_size, nmax, xs, xlinks);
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
    // Solid lines that cover the area (the solid pattern, and any of kind 1
    // at density 0) cover it on a 3D plane seen from near too.
    const bool covers = s->pattern_kind == 1 && s->pattern_density == 0;

    s->pattern_fill_rotated = s->pattern_angle;
    for (int pass = 1; pass <= 2; ++pass) {
        const bool rotated = s->pattern_fill_rotated != 0;
        if (rotated) {
            set_rotation(s, s->pattern_fill_rotated);
            trfro2(x, y, n, s->pattern_sin, s->pattern_cos);
        }
        const VxHatchFrame frame = vx_pattern_frame(s);
        // Lines that crowd the device with dashes it cannot tell apart
        // paint together what solid lines paint, and so do lines whose
        // gaps the pen's ends close: they are drawn so, each at the cost of
        // a line rather than of its dashes.
        const int dashes = s->line_dash_count;
        if (dashes > 1 && s->plot3d_plane_state != 1 && !t_every_line &&
            ((vx_flat_crowded(s, frame, s->pattern_hatch_spacing, vx_device_line_apart(s)) &&
              vx_flat_dashes_unseen(s, frame)) ||
             vx_flat_gaps_painted(s, frame)))
            s->line_dash_count = 1;
        hatch_polygon(s, n, x, y, s->pattern_hatch_spacing, links, kSeamIntersections, xs, xlinks, dlinef, &frame,
                      true, covers);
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
    // Turned by 90 degrees the scan lines become vertical lines; ffllin
    // turns them back onto the absolute plot coordinates.
    s->pattern_sin = 1.0;
    s->pattern_cos = 0.0;
    trfro2(x, y, n, 1.0, 0.0);
    const VxHatchFrame frame{true, 1.0, 0.0, 0.0, 0.0};
    hatch_polygon(s, n, x, y, spacing, links, nmax, xs, xlinks, ffllin, &frame, false, true);
}

void ffllin(PlotState *s, const double x[2], const double y[2])
{
    double px[2] = {x[0], x[1]}, py[2] = {y[0], y[1]};
    trfro2(px, py, 2, -1.0, 0.0);
    qqmove(s, px[0], py[0]);
    qqdraw(s, px[1], py[1]);
}
