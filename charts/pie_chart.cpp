// Pie charts: segments of a flat circle or of a 3D pie (an ellipse with a
// visible wall) in an axis system of their own, with automatic colours or
// patterns, exploded segments, labels, legend entries, automatic blanking
// and a user callback per segment; and the pie settings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "charts/axes.h"
#include "charts/legend.h"
#include "charts/pie.h"
#include "kernel/pie_callback.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/blanking.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

// Draws a pie chart in two stages: piegrf checks the data and opens an axis system through graf,
// then draw_pie derives the shape, the angles and the label boxes of all segments before
// draw_segment paints them one after another. The angles come from flat_angles for 2D pies and
// from ellipse_angles for 3D ones. Colour and pattern are shared through PlotState, so PieRun
// remembers the caller's values and draw_pie puts them back at the end. The setters at the end of
// the file only store options in PlotState, so they must be called before piegrf to affect a pie.
enum Change { CHANGE_NONE = 0, CHANGE_COLO, CHANGE_PATT, CHANGE_BOTH };
constexpr double kDegToRad = 0.01745329277777778;
constexpr int kMaxWallSteps = 900;

// The angles of 2D segments: segment 1 centred on the rotation, each
// segment's share of the turn after the one before.
void flat_angles(const PlotState *s, std::vector<PieSegment> &segs, double sum)
{
    // Values 1, 1, 2 without rotation give segment 1 a share of 90 degrees: it runs from 315 to
    // 405 with its middle at 360, segment 2 from 45 to 135 and segment 3 from 135 to 315.
    double start = 360.0 - segs[0].value * 360.0 / (2 * sum) + s->pie_rotation;
    for (PieSegment &g : segs) {
        g.start = start;
        g.end = start + g.value * 360.0 / sum;
        g.span = g.end - g.start;
        g.mid = g.start + g.span / 2;
        // Only the next start is brought back by a turn; g.end keeps its value above 360, so that
        // end - start remains the true span.
        start = g.end > 360.0 ? g.end - 360.0 : g.end;
    }
}

// The angles of 3D segments: they divide the area of the top ellipse, so
// that the segments look as large as their values once the ellipse is
// seen as a tilted circle.
void ellipse_angles(const PlotState *s, const PieShape &pie, std::vector<PieSegment> &segs, double sum)
{
    const double pi = s->coord_pi;
    const double area = pi * pie.R * pie.Ry;
    // Starting half a segment below zero leaves acc at plus half of segment 1 after the first
    // addition, which places that segment symmetrically about the right edge.
    double acc = -segs[0].value * area / sum / 2; // segment 1 counts half
    double previous = 0.0;
    for (size_t i = 0; i < segs.size(); ++i) {
        PieSegment &g = segs[i];
        acc += g.value * area / sum;
        // A sector of the ellipse that starts at the right edge has the area R * Ry * theta / 2,
        // with theta the parameter of the ellipse and not the angle seen from the centre. The
        // angle seen is taken from the point (px, py): with R = 100, Ry = 50 and theta = 45
        // degrees it is about 26.6 degrees.
        const double theta = 2 * acc / (static_cast<double>(pie.R) * pie.Ry);
        const double px = pie.R * std::cos(theta), py = pie.Ry * std::sin(theta);
        // The clamp keeps a quotient that rounding pushed past 1 from making acos return NaN.
        double o = std::acos(std::clamp(px / std::hypot(px, py), -1.0, 1.0)) / s->coord_deg_to_rad;
        // acos yields 0 to 180 degrees only, so sums beyond half the area are mirrored into the
        // lower half.
        if (acc > area / 2) o = 360.0 - o;
        if (i == 0) {
            // Segment 1 crosses the right edge, so its end is normally smaller than its start, for
            // example 333.4 to 26.6; wall recognises it by that. The span must therefore be taken
            // from o, and start + end gives the middle, 360.
            g.start = 360.0 - o;
            g.end = o;
            g.span = 2 * o;
            g.mid = g.start + g.end;
        } else {
            g.start = previous;
            g.end = o;
            g.span = o - previous;
            g.mid = g.start + g.span / 2;
        }
        previous = o;
    }
}

// The order in which 3D segments are drawn: by their middle, segment 1
// (which lies on both sides of the right edge) counted at 180 degrees.
std::vector<int> drawing_order(const std::vector<PieSegment> &segs, bool three_d)
{
    std::vector<int> order(segs.size());
    std::iota(order.begin(), order.end(), 0);
    if (!three_d) return order;
    // Angles below 180 are the far half of the ellipse, so those segments come first and the near
    // ones, whose walls may cover them, come later. Middles of 90 and 243 for segments 2 and 3
    // give the order 2, 1, 3.
    auto key = [&](int i) { return i == 0 ? 180.0 : (segs[i].start + segs[i].end) / 2; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

// Where the ellipse's edge lies at angle a (degrees) from the centre.
void edge_point(const PieShape &pie, double cx, double cy, double a, double *x, double *y)
{
    // Plot y grows downwards, hence the minus sign for y in a counter-clockwise angle.
    const double r = pie.radius_at(a);
    *x = cx + r * std::cos(a * kDegToRad);
    *y = cy - r * std::sin(a * kDegToRad);
}

// The part of a 3D segment's wall that faces the viewer: the edge of the
// ellipse from the first to the second angle and back again th lower.
void wall(PlotState *s, const PieShape &pie, const PieSegment &g, double cx, double cy, int colour)
{
    double a1, a2;
    if (g.whole) {
        // The visible wall lies between 180 and 360 degrees. A segment across the right edge shows
        // it from its start to 360, one that ends by 180 shows none, and the others are cut off at
        // 180.
        a1 = 180.0, a2 = 360.0;
    } else if (g.end < g.start) {
        a1 = g.start, a2 = 360.0;
    } else if (g.end <= 180.0) {
        return;
    } else {
        a1 = std::max(g.start, 180.0), a2 = g.end;
    }
    const double arc = std::max(pie.R, pie.Ry) * (a2 - a1) * kDegToRad;
    const double spacing = s->line_circle_spacing > 0 ? s->line_circle_spacing : 1.0;
    // The number of steps follows the arc length and is capped by kMaxWallSteps. An arc too short
    // for one spacing is counted in plot units instead, one that still yields 0 is not drawn, and
    // the rest get at least 5 steps.
    int k = std::min(sat_int(arc / spacing), kMaxWallSteps);
    if (k == 0) k = sat_int(arc);
    if (k <= 0) return;
    k = std::max(k, 5);
    const int n = 2 * (k + 1);
    std::unique_ptr<double[]> buf(new (std::nothrow) double[2 * static_cast<size_t>(n)]);
    if (!buf) {
        warnin(s, Warning::NoMemory);
        return;
    }
    // One allocation holds both coordinates: x in the first n entries, y in the next n.
    double *x = buf.get(), *y = x + n;
    for (int j = 0; j <= k; ++j) {
        edge_point(pie, cx, cy, a1 + j * (a2 - a1) / k, &x[j], &y[j]);
        // The lower edge is stored from the far end of the array so that the polygon runs round
        // without crossing itself: with k = 5 and n = 12, point 0 pairs with 11 and point 5 with
        // 6.
        x[n - 1 - j] = x[j];
        y[n - 1 - j] = y[j] + pie.th;
    }
    const int saved = s->colour_current;
    // A colour of -1 keeps the current one, which the outline pass relies on.
    if (colour != -1) qqsclr(s, colour);
    vx_areaf(s, x, y, n);
    if (s->colour_current != saved) qqsclr(s, saved);
}

// The cut faces of an exploded 3D segment that face the viewer.
void cut_faces(PlotState *s, const PieShape &pie, const PieSegment &g, double cx, double cy)
{
    auto face_at = [&](double a) {
        double ex, ey;
        edge_point(pie, cx, cy, a, &ex, &ey);
        double x[4] = {cx, ex, ex, cx}, y[4] = {cy, ey, ey + pie.th, cy + pie.th};
        vx_areaf(s, x, y, 4);
    };
    // The segment lies counter-clockwise of its start, so the start face looks downwards, towards
    // the viewer, in the right half. The end face looks the opposite way from the segment and is
    // seen in the left half.
    if ((g.start >= 0.0 && g.start <= 90.0) || (g.start >= 270.0 && g.start <= 360.0)) face_at(g.start);
    if (g.end >= 90.0 && g.end <= 270.0) face_at(g.end);
}

// draw_pie initialises this struct by position, so the order of the fields up to saved_pattern
// matters.
struct PieRun {
    PlotState *s;
    PieShape pie;
    std::vector<PieSegment> segs;
    int saved_colour;
    int64_t saved_pattern;
    int widest = 0;
};

// Both colour and pattern are set for each segment, falling back to the caller's saved values, so
// nothing carries over from the segment before. The colour cycle of COLO and BOTH takes precedence
// over the colours of pieclr, where -1 means no colour of its own.
void set_attributes(PlotState *s, const PieRun &run, int slot)
{
    const int change = s->pie_attribute_change;
    int colour = run.saved_colour;
    if (change == CHANGE_COLO || change == CHANGE_BOTH) {
        colour = s->curve_colour_cycle[slot - 1];
    } else if (s->pie_colour_count != 0 && s->pie_fill_colours[slot - 1] != -1) {
        colour = s->pie_fill_colours[slot - 1];
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    const bool patterns = change == CHANGE_PATT || change == CHANGE_BOTH;
    qqshdpat(s, patterns ? s->pattern_cycle[slot - 1] : run.saved_pattern);
}

void draw_segment(PieRun &run, const PieSegment &g, const char *buf, int nlin)
{
    PlotState *s = run.s;
    const PieShape &pie = run.pie;
    set_attributes(s, run, g.slot);

    PieSegmentState st;
    st.nrad = pie.R;
    // Exploded and negative segments move out by 8 percent of the radius unless a callback changes
    // it: 40 units for a radius of 500.
    st.noff = s->pie_exploded == 1 || g.negative ? nintqq(pie.R * 8.0 / 100.0) : 0;
    st.angle = g.mid;
    usrpie(g.iseg, g.value, g.percent, &st.nrad, &st.noff, &st.angle, &st.nvy, &st.idrw, &st.iann);
    // The registered callback runs after usrpie and so receives the values usrpie left; it can
    // also change nvx, which usrpie is not given.
    if (s->pie_callback_on == 1) {
        int iseg = g.iseg;
        double xdat = g.value, xper = g.percent;
        qqwpiecb(s, &iseg, &xdat, &xper, &st.nrad, &st.noff, &st.angle, &st.nvx, &st.nvy, &st.idrw, &st.iann);
    }
    // Called with the segment's colour and pattern still current, and also for segments that are
    // not drawn.
    slegnd(s, g.slot);
    // The vector is computed after both callbacks because they may change noff and angle; y is
    // negated since plot y grows downwards.
    st.ox = sat_int(std::cos(st.angle * s->coord_deg_to_rad) * st.noff);
    st.oy = sat_int(-std::sin(st.angle * s->coord_deg_to_rad) * st.noff);
    const int cx = pie.cx + st.ox, cy = pie.cy + st.oy;

    bool label_region = false;
    if (st.iann == 1 && (nlin > 0 || s->pie_label_kind != 0))
        label_region = pie_label_draw(s, pie, g, st, run.widest);

    // Slivers of at most 0.1 degrees are skipped, though their label and legend call remain.
    const bool drawn = st.idrw == 1 && (g.whole || g.span > 0.1);
    if (drawn) {
        const bool outline_pass = pie.three_d || s->pie_border_colour != -1;
        const int outline = s->pattern_outline;
        // With a separate outline the shapes are drawn twice: first filled with the outline off,
        // then with pattern_kind 0 and the caller's outline setting in the border colour, or the
        // foreground colour if none is set. Both settings and the colour are restored afterwards.
        if (outline_pass) s->pattern_outline = 0;
        // A radius changed by a callback counts for 2D pies only.
        const int rx = pie.three_d ? pie.R : st.nrad, ry = pie.three_d ? pie.Ry : st.nrad;
        elpsln(s, cx, cy, rx, ry, g.start, g.end, 0.0, 1, 1);
        if (pie.three_d) {
            const int wall_colour = s->pie_colour_count != 0 ? s->pie_border_colours[g.slot - 1] : -1;
            wall(s, pie, g, cx, cy, wall_colour);
            if (st.noff != 0) cut_faces(s, pie, g, cx, cy);
        }
        if (outline_pass) {
            const int colour = s->colour_current;
            qqsclr(s, s->pie_border_colour != -1 ? s->pie_border_colour : s->colour_foreground);
            s->pattern_outline = outline;
            const int kind = s->pattern_kind;
            s->pattern_kind = 0;
            elpsln(s, cx, cy, rx, ry, g.start, g.end, 0.0, 1, 1);
            if (pie.three_d) {
                wall(s, pie, g, cx, cy, -1);
                if (st.noff != 0) cut_faces(s, pie, g, cx, cy);
            }
            s->pattern_kind = kind;
            qqsclr(s, colour);
        }
    }
    // The label's region goes before the segment's own is added, and that one is added only after
    // the segment is drawn, as it would otherwise blank the segment itself.
    if (label_region) shlres(1);
    if (drawn && s->shield_auto_on[SHIELD_CLASS_PIE - 1] == 1) {
        s->shield_object_class = SHIELD_CLASS_PIE;
        shlpie(cx, cy, pie.three_d ? pie.R : st.nrad, g.start, g.end);
        s->shield_object_class = 0;
    }
}

void draw_pie(PlotState *s, const char *buf, int nlin, const double *x, int n, double sum)
{
    PieRun run{s, {}, {}, s->colour_current, s->pattern_current};
    PieShape &pie = run.pie;
    const int lx = s->axis_length[0], ly = s->axis_length[1];
    pie.cx = s->axis_pos[0] + lx / 2;
    pie.cy = s->axis_pos[1] - ly / 2;
    // A radius of at least one unit: the 3D angles divide by it.
    pie.R = std::max(std::min(lx, ly) / 2, 1);
    pie.three_d = s->pie_type == 1;
    if (pie.three_d) {
        const double v = s->pie_angle3d;
        // v2 mirrors the angle at 45 degrees, so the correction vanishes at 90, where Ry equals R
        // and the top is a full circle. At 45 degrees the factor is 0.09 + 0.707, which makes Ry
        // 797 for R = 1000.
        const double v2 = v <= 45.0 ? v : 90.0 - v;
        pie.Ry = std::max(sat_int((v2 / 500.0 + std::sqrt(v / 90.0)) * pie.R), 1);
        pie.th = sat_int(pie.R * s->pie_thickness3d);
    } else {
        pie.Ry = pie.R;
    }

    run.segs.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        PieSegment &g = run.segs[static_cast<size_t>(i)];
        g.iseg = i + 1;
        // The colour and pattern tables are used with 30 entries, so segment 31 starts again at
        // slot 1.
        g.slot = i % 30 + 1;
        g.value = std::fabs(x[i]);
        g.negative = x[i] < 0.0;
        g.percent = g.value * 100.0 / sum;
    }
    if (pie.three_d)
        ellipse_angles(s, pie, run.segs, sum);
    else
        flat_angles(s, run.segs, sum);
    // All boxes are measured before anything is drawn, because aligned labels need the widest box
    // of the whole chart.
    for (PieSegment &g : run.segs) {
        g.whole = g.span > 359.999;
        pie_label_lines(s, buf, nlin, &g);
        run.widest = std::max(run.widest, g.box_w);
    }
    for (int i : drawing_order(run.segs, pie.three_d)) draw_segment(run, run.segs[static_cast<size_t>(i)], buf, nlin);
    if (s->colour_current != run.saved_colour) qqsclr(s, run.saved_colour);
    qqshdpat(s, run.saved_pattern);
}

} // namespace

// The polar form of the ellipse: R = 100 and Ry = 50 give 100 at 0 degrees, about 63.2 at 45 and
// 50 at 90. Both semi-axes must be non-zero, which draw_pie ensures by its minimum of 1.
double PieShape::radius_at(double a) const
{
    if (!three_d) return R;
    const double c = std::cos(a * kDegToRad), sn = std::sin(a * kDegToRad);
    const double r = static_cast<double>(R), ry = static_cast<double>(Ry);
    return 1.0 / std::sqrt(c * c / (r * r) + sn * sn / (ry * ry));
}

extern "C" {

VXL_API void piegrf(const char *buf, int nlin, const double *x, int n)
{
    PlotState *s = jqqlev(1, 1, "piegrf");
    if (s == nullptr) return;
    s->legend_entry_is_area = 1;
    if (n <= 0) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    if (x == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::fabs(x[i]);
    // Written as a negated comparison so that a NaN sum is refused here too; an infinite sum
    // passes and is caught by the next test.
    if (!(sum > s->coord_epsilon)) {
        warnin(s, Warning::ZeroDataSum);
        return;
    }
    if (!std::isfinite(sum)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const int no_draw = s->axis_no_draw;
    s->axis_no_draw = 2;
    graf(0., 5., 0., 1., 0., 5., 0., 1.);
    s->axis_no_draw = no_draw;
    // Without level 2 graf has not set up the axis system, and draw_pie would have no valid
    // position and lengths to work from.
    if (s->plot_level != 2) return;
    jqqlev(2, 2, "piegrf"); // later messages name this routine again
    s->coord_internal_flag = 1;
    draw_pie(s, buf, nlin, x, n, sum);
    s->coord_internal_flag = 0;
}

// The default does nothing, so the values prepared by draw_segment stand.
VXL_API void usrpie(int, double, double, int *, int *, double *, int *, int *, int *) {}

VXL_API void piecbk(PieCallback routine)
{
    PlotState *s = jqqlev(1, 3, "piecbk");
    if (s == nullptr) return;
    qqspiecb(s, routine);
    s->pie_callback_on = 1;
}

VXL_API void pietyp(const char *type)
{
    PlotState *s = chkini("pietyp");
    const int i = jqqind(s, "2D  +3D  ", 2, type);
    // An index of 0 means the keyword was not recognised, and the old setting stays. The order of
    // the keywords fixes the stored number: 3D gives 1, which draw_pie tests for.
    if (i != 0) s->pie_type = i - 1;
}

// Used by flat_angles only; 3D pies keep segment 1 centred on the right edge.
VXL_API void pierot(double angle) { chkini("pierot")->pie_rotation = angle; }

VXL_API void pieexp(void) { chkini("pieexp")->pie_exploded = 1; }

VXL_API void pieopt(double thick, double angle)
{
    PlotState *s = chkini("pieopt");
    // The two options are checked independently, so a refused angle does not stop a valid
    // thickness from being stored.
    if (angle > 0.0 && angle <= 90.0)
        s->pie_angle3d = angle;
    else
        warnin(s, Warning::BadParameter);
    if (thick > 0.0)
        s->pie_thickness3d = thick;
    else
        warnin(s, Warning::BadParameter);
}

VXL_API void chnpie(const char *mode)
{
    PlotState *s = chkini("chnpie");
    const int i = jqqind(s, "NONE+COLO+PATT+BOTH", 4, mode);
    // The keywords must stay in the order of the enum Change, as the index less one is stored as
    // its value.
    if (i != 0) s->pie_attribute_change = i - 1;
}

VXL_API void pieclr(const int *fill, const int *wall, int n)
{
    PlotState *s = chkini("pieclr");
    if (jqqval(s, n, 0, 30) != 0) return;
    if (n > 0 && (fill == nullptr || wall == nullptr)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        if (jqqval(s, fill[i], -1, -2) != 0 || jqqval(s, wall[i], -1, -2) != 0) {
            failed = true;
            continue;
        }
        s->pie_fill_colours[i] = fill[i];
        s->pie_border_colours[i] = wall[i];
    }
    if (failed) return;
    s->pie_colour_count = n;
    // Entries beyond n return to -1; with n = 0 this clears the whole table and the count switches
    // it off.
    for (int i = n; i < 30; ++i) s->pie_fill_colours[i] = s->pie_border_colours[i] = -1;
}

VXL_API void piebor(int colour)
{
    PlotState *s = chkini("piebor");
    if (jqqval(s, colour, -1, -2) == 0) s->pie_border_colour = colour;
}

VXL_API void pielab(const char *text, const char *where)
{
    PlotState *s = chkini("pielab");
    const int i = jqqind(s, "LEFT+RIGH", 2, where);
    if (i == 0) return;
    qqscpy(i == 1 ? s->pie_label_left : s->pie_label_right, text != nullptr ? text : "", 20);
}

VXL_API void pievec(int arrow, const char *mode)
{
    PlotState *s = chkini("pievec");
    if (jqqval(s, arrow, 0, 9999) == 0) s->pie_label_arrow = arrow;
    const int i = jqqind(s, "BROK+STRA+NONE", 3, mode);
    if (i != 0) s->pie_label_line_style = i - 1;
}

VXL_API void pieval(double x, const char *key)
{
    PlotState *s = chkini("pieval");
    const int i = jqqind(s, "GAP +DIST", 2, key);
    if (i == 1) {
        s->pie_label_gap = x;
    } else if (i == 2) {
        if (!(x > 0.0)) {
            warnin(s, Warning::BadParameter);
            return;
        }
        // The labels scale both their offsets and the gap by this factor: 1.5 turns the base
        // offset of 80 units into 120 and a gap of 20 into 30.
        s->pie_label_distance[0] = s->pie_label_distance[1] = x;
    }
}

} // extern "C"
