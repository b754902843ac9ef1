// Bar graphs: sets of vertical or horizontal bars, flat or with a 3D look,
// grouped side by side, with value labels, outlines and automatic
// blanking; financial bars (open-high-low-close ticks and candlesticks);
// and the bar settings.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "charts/legend.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/blanking.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

// The values are the position of the keyword in bartyp's list minus one, so the order here and in
// that list must stay the same.
enum BarType { VERT = 0, HORI, VE3D, HO3D };
// Tied in the same way to the keyword list in chnbar.
enum Change { CHANGE_NONE = 0, CHANGE_COLO, CHANGE_PATT, CHANGE_BOTH };
enum LabelKind { LABEL_NONE = 0, LABEL_SECO, LABEL_FIRS, LABEL_MAXI, LABEL_MINI, LABEL_DELT, LABEL_POSI };
// Other label codes have two digits: the tens give the place along the bar, the units the place
// across it.
constexpr int kAutoLabel = 0;
constexpr int kSolidPattern = 16;
constexpr double kTiny = 1e-35;

// Axis i's scaling value as a user value: logarithmic axes keep exponents.
double user_value(const PlotState *s, int axis, double v)
{
    return s->axis_scale_log[axis] == 1 ? std::pow(10.0, v) : v;
}

// TICK: the major ticks strictly inside the position axis replace the
// positions. Returns the number of bars left to draw.
int positions_at_ticks(PlotState *s, int axis, double *pos, int n)
{
    // The scaling array holds the axis start, its end, the first tick and the tick step. With
    // start 0, end 10, first tick 0 and step 2, m is 5 and drops to 4 because a tick falls on the
    // end. The tick on the start is skipped, which leaves 4 positions: 2, 4, 6 and 8.
    const double *sc = s->axis_scaling[axis];
    const double a = sc[0], e = sc[1], f = sc[2], d = sc[3];
    int m = sat_int((e - f) / d + kTiny);
    const int skip = std::fabs(f - a) < kTiny ? 1 : 0;
    if (std::fabs(d * m + f - e) < kTiny) m -= 1;
    const int count = m - skip + 1;
    if (count != n) {
        warnin(s, Warning::BarsUnequalTicks);
        // With fewer ticks than bars the surplus bars are dropped; with more ticks the later ones
        // stay empty.
        n = std::min(n, count);
    }
    for (int i = 0; i < n; ++i) pos[i] = user_value(s, axis, (i + skip) * d + f);
    return std::max(n, 0);
}

// One call of bars: the set's geometry and the attributes it restores.
struct BarSet {
    PlotState *s;
    bool horizontal, depth;
    // These are the caller's own arrays, not copies; draw_set may already have overwritten pos and
    // v1 when a BarSet is built.
    double *pos, *v1, *v2;
    int n;
    double W = 0, b = 0, G = 0; // group width, bar width, gap
    int dx = 0, dy = 0;         // depth of 3D bars
    // The untruncated depth, kept beside dx and dy because horizontal bars and the label offsets
    // round it at a later step.
    double depth_cos = 0, depth_sin = 0;

    // The plot point of a bar position with a value: vertical bars stand
    // on X, horizontal ones on Y.
    void plot(double p, double v, double *px, double *py) const
    {
        if (horizontal)
            qqrel2(s, v, p, px, py);
        else
            qqrel2(s, p, v, px, py);
    }
    // The plot coordinate of position i along the position axis.
    double along(int i) const
    {
        // The value v1[i] just completes the coordinate pair; the result is the coordinate on the
        // position axis.
        double px, py;
        plot(pos[i], v1[i], &px, &py);
        return horizontal ? py : px;
    }
    // The plot distance of one step of the position axis's scaling.
    double scaling_step() const
    {
        // Stands in for the neighbour distance when there is a single bar. The step is taken in
        // scaling units and then converted, so on a logarithmic axis with step 1 it spans one
        // decade. The result can be negative, which widths allows for; v1[0] is read, so the set
        // must not be empty.
        const int axis = horizontal ? 1 : 0;
        const double *sc = s->axis_scaling[axis];
        double ax, ay, bx, by;
        plot(user_value(s, axis, sc[2]), v1[0], &ax, &ay);
        plot(user_value(s, axis, sc[2] + sc[3]), v1[0], &bx, &by);
        return horizontal ? by - ay : bx - ax;
    }
    // The depth of 3D bars: bar_depth3d, or the bar width when that is
    // below 1e-35, in the direction bar_angle3d.
    void depth_vector()
    {
        const double a = s->bar_angle3d * s->coord_deg_to_rad;
        // The fallback reads b, so widths has to run first. A depth of 50 at 45 degrees gives
        // about 35.36 in both directions, and 35 for dx and dy.
        const double P = s->bar_depth3d >= kTiny ? s->bar_depth3d : b;
        depth_cos = std::cos(a) * P;
        depth_sin = std::sin(a) * P;
        dx = sat_int(depth_cos);
        dy = sat_int(depth_sin);
    }
    // W, b and G from the plot distance D of neighbouring positions.
    void widths(double D)
    {
        // A positive bar_width is a fraction of D, a negative one is the group width in plot
        // coordinates and ignores D, and zero collapses the bars to lines.
        const double bw = s->bar_width;
        const int k = s->bar_group_size;
        if (bw == 0.0) {
            W = b = G = 0.0;
            return;
        }
        W = bw < 0.0 ? std::fabs(bw) : std::fabs(bw * D);
        // A gap of zero or less is a distance in plot coordinates, a positive one a fraction of
        // the bar width. With W = 100 and three bars, a gap of 0.5 gives b = 100 / (2 * 0.5 + 3) =
        // 25 and G = 12.5, and 3 * 25 + 2 * 12.5 fills W again. A gap of -10 gives G = 10 and b =
        // 80 / 3.
        const double gap = s->bar_group_gap;
        if (gap <= 0.0) {
            G = std::fabs(gap);
            b = (W - (k - 1) * G) / k;
        } else {
            b = W / ((k - 1) * gap + k);
            G = gap * b;
        }
    }
    // The plot distance that a bar's width is a fraction of: the first two
    // positions (FIXE) or the nearer neighbour of bar i (VARI).
    double spacing(int i) const
    {
        if (n < 2) return scaling_step();
        // The sign follows the direction of the positions; widths takes the absolute value.
        if (s->bar_width_mode == 0) return along(1) - along(0);
        // For bars at plot positions 100, 130 and 200 the results are 30, 30 and 70: an end bar
        // has one neighbour, an inner bar takes the smaller distance.
        double d = 0.0;
        bool have = false;
        if (i > 0) {
            d = std::fabs(along(i) - along(i - 1));
            have = true;
        }
        if (i + 1 < n) {
            const double next = std::fabs(along(i + 1) - along(i));
            d = have ? std::min(d, next) : next;
        }
        return d;
    }
};

// One bar: the ends of its front face across (p0, p1: the position axis)
// and along (q1, q2: the value axis, from the first value to the second).
struct Bar {
    // Plot y grows downwards, so a vertical bar that rises has q1 greater than q2. Nothing is
    // sorted here, because the order of q1 and q2 tells place_label which way the bar points.
    int p0, p1, q1, q2;
    double fx[4], fy[4]; // front face
    double sx[4], sy[4]; // side (vertical) or top (horizontal) face
    double tx[4], ty[4]; // top (vertical) or end (horizontal) face
};

// Fills in the faces from p0, p1, q1 and q2, which must be set before. The front face runs round
// the rectangle, so its corners 0 and 2 are opposite each other; shield_bar depends on that.
void corners(const BarSet &set, Bar *bar)
{
    const bool h = set.horizontal;
    auto put = [h](double *x, double *y, int i, int p, int q) {
        x[i] = h ? q : p;
        y[i] = h ? p : q;
    };
    put(bar->fx, bar->fy, 0, bar->p0, bar->q1);
    put(bar->fx, bar->fy, 1, bar->p1, bar->q1);
    put(bar->fx, bar->fy, 2, bar->p1, bar->q2);
    put(bar->fx, bar->fy, 3, bar->p0, bar->q2);
    // The side and top faces keep their zeros for flat bars; the later steps test the depth flag
    // before they read them.
    if (!set.depth) return;
    const int dx = set.dx, dy = set.dy;
    if (!h) {
        const double xl = bar->p0, xr = bar->p1, y1 = bar->q1, y2 = bar->q2;
        const double side_x[4] = {xr, xr + dx, xr + dx, xr}, side_y[4] = {y1, y1 - dy, y2 - dy, y2};
        const double top_x[4] = {xl, xl + dx, xr + dx, xr}, top_y[4] = {y2, y2 - dy, y2 - dy, y2};
        std::copy_n(side_x, 4, bar->sx);
        std::copy_n(side_y, 4, bar->sy);
        std::copy_n(top_x, 4, bar->tx);
        std::copy_n(top_y, 4, bar->ty);
        return;
    }
    // Horizontal bars take the shifted corners truncated as a whole.
    const double c = set.depth_cos, sn = set.depth_sin;
    auto shift_x = [c](double x) { return static_cast<double>(sat_int(x + c)); };
    // Truncating the sum is not the same as subtracting dy: for y = 100 and a depth of 35.36 this
    // gives 64, while 100 - 35 is 65. The two directions therefore can't share one formula.
    auto shift_y = [sn](double y) { return static_cast<double>(sat_int(y - sn)); };
    const double ya = bar->p0, yb = bar->p1, x1 = bar->q1, x2 = bar->q2;
    const double top_x[4] = {x1, shift_x(x1), shift_x(x2), x2}, top_y[4] = {ya, shift_y(ya), shift_y(ya), ya};
    const double end_x[4] = {x2, shift_x(x2), shift_x(x2), x2}, end_y[4] = {yb, shift_y(yb), shift_y(ya), ya};
    std::copy_n(top_x, 4, bar->sx);
    std::copy_n(top_y, 4, bar->sy);
    std::copy_n(end_x, 4, bar->tx);
    std::copy_n(end_y, 4, bar->ty);
}

// A face of four corners through the area routine (the corners are
// copied: the fill may overwrite them).
void face(PlotState *s, const double *x, const double *y)
{
    double cx[4], cy[4];
    std::copy_n(x, 4, cx);
    std::copy_n(y, 4, cy);
    vx_areaf(s, cx, cy, 4);
}

// A face in a colour of bar_colours (-1: the current one), the current
// colour back afterwards.
void face_in(PlotState *s, const double *x, const double *y, int colour)
{
    const int saved = s->colour_current;
    if (colour != -1) qqsclr(s, colour);
    face(s, x, y);
    if (s->colour_current != saved) qqsclr(s, saved);
}

// Works on user values, not plot coordinates. When bars start at the axis, a is the axis start, so
// the first value and the difference refer to it. LABEL_POSI is handled by the default branch.
double label_value(const PlotState *s, double p, double a, double b)
{
    switch (s->bar_label_kind) {
    case LABEL_SECO: return b;
    case LABEL_FIRS: return a;
    case LABEL_MAXI: return std::max(a, b);
    case LABEL_MINI: return std::min(a, b);
    case LABEL_DELT: return b - a;
    default: return p;
    }
}

// Where the value label of a bar goes: its upper left corner (lx, ly)
// before the shift by h/4, and the position code in force (AUTO decided).
struct LabelPlace {
    double lx = 0, ly = 0;
    int code = 0;
};

// Tens digit 1 puts the label beyond the end at the second value, 2 just inside that end, and
// other values centre it along the bar. Units digit 1 puts it before the bar, 3 after it, and
// other values centre it across. The offsets include the margin of h/4 that draw_bar adds back, so
// text beyond the end stands one text height clear of it.
LabelPlace place_label(const BarSet &set, const Bar &bar, double w)
{
    const PlotState *s = set.s;
    const double h = s->text_height;
    LabelPlace lp;
    int code = s->bar_label_pos;
    const double along = std::abs(bar.q2 - bar.q1), across = std::abs(bar.p1 - bar.p0);
    if (code == kAutoLabel) {
        // The label needs a box of w + h/2 by 1.5 h, margins included. With h = 20 and w = 30, a
        // vertical bar must be more than 40 wide and more than 30 long to take the label inside
        // (22); otherwise it goes beyond the end (12).
        const bool fits = set.horizontal ? nintqq(1.5 * h) < across && nintqq(w + h / 2) < along
                                         : nintqq(w + h / 2) < across && nintqq(1.5 * h) < along;
        code = fits ? 22 : 12;
    }
    lp.code = code;
    const int side = code % 10;
    int t = code / 10;
    if (!set.horizontal) {
        const double xl = bar.p0, xr = bar.p1, y1 = bar.q1, y2 = bar.q2;
        // For a bar from 100 to 160 with w = 30 and h = 20, the centred case gives 15 + 100 - 5 =
        // 110; the text then starts at 115 and ends at 145, with 15 free on both sides.
        if (side == 1)
            lp.lx = xl - w - 1.25 * h;
        else if (side == 3)
            lp.lx = xr + 0.75 * h;
        else
            lp.lx = ((xr - xl) - w) / 2 + xl - h / 4;
        if (y1 >= y2) {
            if (t == 1) lp.ly = y2 - 2.25 * h;
            else if (t == 2) lp.ly = y2 + 1.25 * h;
            else lp.ly = ((y1 - y2) - h) / 2 + y2 - h / 4;
        } else {
            // The bar points down, so the place is mirrored: 1 becomes 5, below the end, and 2
            // becomes 4, just above it and still inside. Code 3 stays 3 and is centred.
            t = 6 - t;
            if (t == 5) lp.ly = y2 + 0.75 * h;
            else if (t == 4) lp.ly = y2 - 2.75 * h;
            else lp.ly = ((y2 - y1) - h) / 2 + y1 - h / 4;
        }
        // A label beyond the end has to clear the top face: it moves up by the full depth and
        // sideways by half of it, to stay centred over that face. Code 23 is moved past the side
        // face instead.
        if (set.depth && code == 12) {
            lp.lx += sat_int(set.depth_cos / 2);
            lp.ly -= sat_int(set.depth_sin);
        } else if (set.depth && code == 23) {
            lp.lx += sat_int(set.depth_cos);
            lp.ly -= sat_int(set.depth_sin);
        }
        return lp;
    }
    const double ya = bar.p0, yb = bar.p1, x1 = bar.q1, x2 = bar.q2;
    if (side == 1)
        lp.ly = ya - h - 1.25 * h;
    else if (side == 3)
        lp.ly = yb + 0.75 * h;
    else
        lp.ly = ((yb - ya) - h) / 2 + ya - h / 4;
    if (x2 >= x1) {
        if (t == 1) lp.lx = x2 + 0.75 * h;
        else if (t == 2) lp.lx = x2 - w - 1.75 * h;
        else lp.lx = x2 - (w + (x2 - x1)) / 2 - h / 4;
    } else {
        // Mirrored as for vertical bars, here for a bar that points left.
        t = 6 - t;
        if (t == 5) lp.lx = x2 - w - 1.25 * h;
        else if (t == 4) lp.lx = x2 + 1.25 * h;
        else lp.lx = x1 - (w + (x1 - x2)) / 2 - h / 4;
    }
    // The same clearance with the axes exchanged: 12 passes the end face and 21, the label above
    // the bar, passes the top face.
    if (set.depth && code == 12) {
        lp.lx += sat_int(set.depth_cos);
        lp.ly -= sat_int(set.depth_sin / 2);
    } else if (set.depth && code == 21) {
        lp.lx += sat_int(set.depth_cos);
        lp.ly -= sat_int(set.depth_sin);
    }
    return lp;
}

// A face of a 3D bar as a blanking region of the current class.
void polygon_region(PlotState *s, const double *x, const double *y)
{
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        // qqbl07 gets the corners with the origin added, whereas shield_bar hands shield_store_box
        // plain plot coordinates.
        px[i] = x[i] + s->origin_x;
        py[i] = y[i] + s->origin_y;
    }
    qqbl07(s, SHIELD_POLYGON, px, py, 4);
}

// The blanking regions of one bar in class BARS.
void shield_bar(PlotState *s, const Bar &bar, bool depth)
{
    // Taking the minimum and the absolute difference of opposite corners covers bars that point
    // down or left. The extra 1 counts both edges: 100 to 104 is 5 units wide.
    const int x = static_cast<int>(std::min(bar.fx[0], bar.fx[2]));
    const int y = static_cast<int>(std::min(bar.fy[0], bar.fy[2]));
    const int w = static_cast<int>(std::fabs(bar.fx[2] - bar.fx[0])) + 1;
    const int h = static_cast<int>(std::fabs(bar.fy[2] - bar.fy[0])) + 1;
    // The class is passed through the state, so it has to be set before the regions are stored and
    // cleared after the last one.
    s->shield_object_class = SHIELD_CLASS_BARS;
    shield_store_box(s, x, y, w, h, 0.0);
    if (depth) {
        polygon_region(s, bar.sx, bar.sy);
        polygon_region(s, bar.tx, bar.ty);
    }
    s->shield_object_class = 0;
}

// Draws bar i in a fixed order: attributes, widths, geometry, label place, faces, outlines, label,
// blanking region. The label comes after the faces so that they don't cover it, and the bar's own
// region comes last so that it doesn't blank the bar.
void draw_bar(BarSet &set, int i)
{
    PlotState *s = set.s;
    const int change = s->bar_attribute_change;
    // The cycles have 30 entries, so bar 30 looks like bar 0 again.
    if (change == CHANGE_COLO || change == CHANGE_BOTH) qqsclr(s, s->curve_colour_cycle[i % 30]);
    if (change == CHANGE_PATT || change == CHANGE_BOTH) qqshdpat(s, s->pattern_cycle[i % 30]);
    // With VARI and a fractional width each bar has its own size. The depth is renewed as well,
    // since it may be equal to the bar width.
    if (s->bar_width > 0.0 && s->bar_width_mode == 1) {
        set.widths(set.spacing(i));
        if (set.depth) set.depth_vector();
    }
    const double v = label_value(s, set.pos[i], set.v1[i], set.v2[i]);

    Bar bar{};
    double p, q1, q2, ignored;
    if (set.horizontal) {
        set.plot(set.pos[i], set.v1[i], &q1, &p);
        set.plot(set.pos[i], set.v2[i], &q2, &ignored);
    } else {
        set.plot(set.pos[i], set.v1[i], &p, &q1);
        set.plot(set.pos[i], set.v2[i], &ignored, &q2);
    }
    const int g = s->bar_group_index;
    // The group is centred on the position and this set takes slot g, counted from 1. With p =
    // 300, W = 100, b = 25 and G = 12.5, slot 1 starts at 250 and slot 3 at 325, which ends the
    // group at 350.
    bar.p0 = nintqq(p - set.W / 2 + (g - 1) * (set.b + set.G));
    // Adding the rounded width to the rounded start keeps bars of equal b equally wide, wherever
    // they stand.
    bar.p1 = bar.p0 + nintqq(set.b);
    bar.q1 = nintqq(q1);
    bar.q2 = nintqq(q2);
    corners(set, &bar);

    const bool labelled = s->bar_label_kind != LABEL_NONE;
    // A digit count of -2 lets jqqdig choose the number of decimals from the value.
    const int ndig = s->bar_label_digits == -2 ? jqqdig(v) : s->bar_label_digits;
    LabelPlace lp;
    bool label_region = false;
    if (labelled) {
        // Measured whole, as dnumqq draws it.
        const WholeTexts whole(s);
        const double w = text_measure(s, vx_real_text(v, ndig).c_str());
        lp = place_label(set, bar, w);
        if (lp.code == 22 || lp.code == 32) {
            // Room for the label inside the bar: the fill and the outline
            // leave it out.
            const double h = s->text_height;
            shlrec(nintqq(lp.lx), nintqq(lp.ly), nintqq(w + h / 2), nintqq(1.5 * h));
            label_region = true;
        }
    }

    // Saved after the cycles were applied, so the restores below return to this bar's own colour
    // and pattern.
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    // A face without width or length has no area to fill, so it is drawn with pattern 0, the one
    // used for the outlines below.
    const bool degenerate = bar.p0 == bar.p1 || bar.q1 == bar.q2;
    if (degenerate) qqshdpat(s, 0);
    face_in(s, bar.fx, bar.fy, s->bar_colours[0]);
    if (degenerate) qqshdpat(s, pattern);
    // The region must go before the label is drawn, or it would blank the label too. The side and
    // top faces and the separate outlines are drawn without it.
    if (label_region) shlres(1);
    if (set.depth) {
        face_in(s, bar.sx, bar.sy, s->bar_colours[1]);
        face_in(s, bar.tx, bar.ty, s->bar_colours[2]);
    }
    // 3D bars get outlines even without a border colour, then in the foreground colour; flat bars
    // need a border colour.
    if (set.depth || s->bar_border_colour != -1) {
        qqsclr(s, s->bar_border_colour != -1 ? s->bar_border_colour : s->colour_foreground);
        qqshdpat(s, 0);
        face(s, bar.fx, bar.fy);
        if (set.depth) {
            face(s, bar.sx, bar.sy);
            face(s, bar.tx, bar.ty);
        }
        qqsclr(s, colour);
        qqshdpat(s, pattern);
    }
    if (labelled) {
        const double h = s->text_height;
        // With -1 the label takes the bar's own colour, which was restored after the outlines.
        if (s->bar_label_colour != -1) qqsclr(s, s->bar_label_colour);
        dnumqq(s, v, ndig, nintqq(lp.lx + h / 4), nintqq(lp.ly + h / 4));
        if (s->colour_current != colour) qqsclr(s, colour);
    }
    // Classes count from 1 and the switches from 0.
    if (s->shield_auto_on[SHIELD_CLASS_BARS - 1] == 1) shield_bar(s, bar, set.depth);
}

// One set of bars in an open axis system.
void draw_set(PlotState *s, double *x, double *y1, double *y2, int n, bool horizontal)
{
    // The counters advance before the data is checked, so a set rejected below still uses up a
    // legend entry and a slot in its group.
    s->legend_bar_group_count += 1;
    s->legend_entry_is_area = 1;
    s->bar_group_index += 1;
    const int saved_colour = s->colour_current;
    const int value_axis = horizontal ? 0 : 1, position_axis = horizontal ? 1 : 0;
    if (s->bar_start_at_axis == 1) {
        // Bars are drawn from user values, so a logarithmic start of 1 is stored as 10. This
        // writes into the caller's y1.
        const double start = user_value(s, value_axis, s->axis_scaling[value_axis][0]);
        for (int i = 0; i < n; ++i) y1[i] = start;
    }
    // Has to come before the checks below, which must see the positions that will be drawn. n may
    // become 0 here.
    if (s->bar_at_ticks == 1) n = positions_at_ticks(s, position_axis, x, n);
    // (value, position) pairs on the axes they belong to.
    const double *ux1 = horizontal ? y1 : x, *uy1 = horizontal ? x : y1;
    const double *ux2 = horizontal ? y2 : x, *uy2 = horizontal ? x : y2;
    if (jqqlog(s, ux1, uy1, n) != 0 || jqqlog(s, ux2, uy2, n) != 0) return;
    slegnd(s, s->legend_bar_group_count);
    chkscl(s, ux1, uy1, n);
    chkscl(s, ux2, uy2, n);

    const int type = s->bar_type;
    BarSet set{s, horizontal, type == VE3D || type == HO3D, x, y1, y2, n};
    // One width serves the whole set unless VARI is combined with a fractional width, where
    // draw_bar computes it for each bar. An empty set is left out because spacing reads the first
    // elements.
    if (n >= 1 && !(s->bar_width > 0.0 && s->bar_width_mode == 1)) set.widths(set.spacing(0));
    if (set.depth) set.depth_vector();
    sclpax(s, 0);
    for (int i = 0; i < n; ++i) draw_bar(set, i);
    sclpax(s, 1);

    // Selects the pattern for the next set. After set 1, j is 2 and entry 1 is taken; after set
    // 29, j is 0 and stands for 30, so entry 29; after set 30 the cycle starts again at entry 0.
    const int j = (s->legend_bar_group_count + 1) % 30;
    qqshdpat(s, s->pattern_cycle[(j == 0 ? 30 : j) - 1]);
    const int change = s->bar_attribute_change;
    // draw_bar leaves the colour of the last bar set, so the colour from before the set is put
    // back.
    if (change == CHANGE_COLO || change == CHANGE_BOTH) qqsclr(s, saved_colour);
}

// The plot coordinates of one financial bar.
struct Candle {
    double px, open, high, low, close;
};

// A line in the given colour, or in the current one for -1; the current colour is the same
// afterwards.
void fline(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const int saved = s->colour_current;
    if (colour != -1) qqsclr(s, colour);
    strtqq(s, x1, y1);
    connqq(s, x2, y2);
    if (s->colour_current != saved) qqsclr(s, saved);
}

// The wicks are drawn as two pieces that stop at the body, so no line runs through it. The caller
// decides falling from user values, since plot y runs the other way.
void draw_candle(PlotState *s, const Candle &c, double hw, bool falling)
{
    const int *clr = s->bar_colours;
    if (falling) {
        fline(s, c.px, c.low, c.px, c.close, clr[0]);
        fline(s, c.px, c.open, c.px, c.high, clr[0]);
    } else {
        fline(s, c.px, c.low, c.px, c.open, clr[0]);
        fline(s, c.px, c.close, c.px, c.high, clr[0]);
    }
    double bx[4] = {c.px - hw, c.px + hw, c.px + hw, c.px - hw};
    double by[4] = {c.open, c.open, c.close, c.close};
    const int fill = falling ? clr[2] : clr[1];
    // Returns before the colour is touched, so there is nothing to restore. A falling body with -1
    // is not treated this way: it goes through dareaf in the current colour.
    if (!falling && fill == -1) {
        arealx(s, bx, by, 4);
        return;
    }
    const int saved = s->colour_current;
    if (fill != -1) qqsclr(s, fill);
    dareaf(s, bx, by, 4);
    if (s->colour_current != saved) qqsclr(s, saved);
}

} // namespace

extern "C" {

VXL_API void bars(double *x, double *y1, double *y2, int n)
{
    PlotState *s = jqqlev(2, 3, "bars");
    if (s == nullptr || jqqval(s, n, 1, -1) != 0) return;
    if (x == nullptr || y1 == nullptr || y2 == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // The flag covers the whole drawing, and draw_set's early return also comes back here, so it
    // is cleared on that path too.
    s->coord_internal_flag = 1;
    draw_set(s, x, y1, y2, n, s->bar_type == HORI || s->bar_type == HO3D);
    // With a group size of 3, three calls fill slots 1 to 3 and the fourth starts a new group at
    // slot 1.
    if (s->bar_group_index == s->bar_group_size) s->bar_group_index = 0;
    s->coord_internal_flag = 0;
}

// The value arrays are, in order, open, high, low and close. They are read without being changed.
VXL_API void fbars(const double *x, const double *y1, const double *y2, const double *y3, const double *y4, int n)
{
    PlotState *s = jqqlev(2, 3, "fbars");
    if (s == nullptr || jqqval(s, n, 1, -1) != 0) return;
    if (x == nullptr || y1 == nullptr || y2 == nullptr || y3 == nullptr || y4 == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->coord_internal_flag = 1;
    double hw = 0.0;
    const double bw = s->bar_width;
    // The width rules are those of bars, but one half width from the first two points serves all
    // entries. Points 80 apart and a width of 0.75 give hw = 30. With a width of 0, hw stays 0 and
    // the ticks have no length.
    if (bw > 0.0) {
        double ax, ay, bx, by;
        if (n >= 2) {
            qqrel2(s, x[0], y1[0], &ax, &ay);
            qqrel2(s, x[1], y1[1], &bx, &by);
        } else {
            const double *sc = s->axis_scaling[0];
            qqrel2(s, user_value(s, 0, sc[2]), y1[0], &ax, &ay);
            qqrel2(s, user_value(s, 0, sc[2] + sc[3]), y1[0], &bx, &by);
        }
        hw = std::fabs((bx - ax) * bw) / 2;
    } else if (bw < 0.0) {
        hw = std::fabs(bw) / 2;
    }
    sclpax(s, 0);
    const int64_t saved_pattern = s->pattern_current;
    const int saved_colour = s->colour_current;
    // Candle bodies are filled with the current pattern, so it is made solid here and put back
    // after the loop.
    qqshdpat(s, kSolidPattern);
    const int *clr = s->bar_colours;
    for (int i = 0; i < n; ++i) {
        Candle c;
        double ignored;
        qqrel2(s, x[i], y1[i], &c.px, &c.open);
        qqrel2(s, x[i], y2[i], &ignored, &c.high);
        qqrel2(s, x[i], y3[i], &ignored, &c.low);
        qqrel2(s, x[i], y4[i], &ignored, &c.close);
        if (s->bar_financial_style == 0) {
            fline(s, c.px, c.low, c.px, c.high, clr[0]);
            // The open tick points left and the close tick right, each hw long.
            fline(s, c.px, c.open, c.px - hw, c.open, clr[1]);
            fline(s, c.px, c.close, c.px + hw, c.close, clr[2]);
        } else {
            draw_candle(s, c, hw, y4[i] < y1[i]);
        }
    }
    sclpax(s, 1);
    s->coord_internal_flag = 0;
    qqshdpat(s, saved_pattern);
    qqsclr(s, saved_colour);
}

// The sign selects the meaning: positive is a fraction of the bar spacing, negative a width in
// plot coordinates.
VXL_API void barwth(double width) { chkini("barwth")->bar_width = width; }

VXL_API void barmod(const char *mode, const char *what)
{
    PlotState *s = chkini("barmod");
    char key[5] = {0, 0, 0, 0, 0};
    // Four letters are compared in upper case, so "width" and "WIDT" both match. A null pointer
    // leaves the key empty and leads to the warning.
    for (int i = 0; i < 4 && what != nullptr && what[i] != '\0'; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[i])));
    if (std::strcmp(key, "WIDT") != 0) {
        warnc1(s, Warning::BadParameter, what != nullptr ? what : "");
        return;
    }
    const int i = jqqind(s, "FIXE+VARI", 2, mode);
    // jqqind counts keywords from 1 and gives 0 for no match, which leaves the mode as it was;
    // FIXE is stored as 0 and VARI as 1.
    if (i != 0) s->bar_width_mode = i - 1;
}

VXL_API void bargrp(int n, double gap)
{
    PlotState *s = chkini("bargrp");
    if (jqqval(s, n, 1, 30) != 0) return;
    s->bar_group_size = n;
    s->bar_group_gap = gap;
}

VXL_API void barpos(const char *opt)
{
    PlotState *s = chkini("barpos");
    const int i = jqqind(s, "NONE+TICK+AXIS+BOTH", 4, opt);
    if (i == 0) return;
    // BOTH is the fourth keyword and sets both flags; NONE clears both.
    s->bar_at_ticks = i == 2 || i == 4 ? 1 : 0;
    s->bar_start_at_axis = i == 3 || i == 4 ? 1 : 0;
}

VXL_API void bartyp(const char *type)
{
    PlotState *s = chkini("bartyp");
    const int i = jqqind(s, "VERT+HORI+3DVE+3DHO+TICK+CAND", 6, type);
    if (i == 0) return;
    // The first four keywords set the type used by bars, TICK and CAND the style used by fbars (0
    // and 1). Either choice leaves the other setting alone.
    if (i <= 4)
        s->bar_type = i - 1;
    else
        s->bar_financial_style = i - 5;
}

VXL_API void barclr(int front, int side, int top)
{
    PlotState *s = chkini("barclr");
    // All three are checked before the first is stored, so a bad value leaves the old colours
    // complete. fbars uses the same three: the high-low line or wicks, then the open tick or
    // rising body, then the close tick or falling body.
    if (jqqval(s, front, -1, -2) != 0 || jqqval(s, side, -1, -2) != 0 || jqqval(s, top, -1, -2) != 0) return;
    s->bar_colours[0] = front;
    s->bar_colours[1] = side;
    s->bar_colours[2] = top;
}

VXL_API void barbor(int colour)
{
    PlotState *s = chkini("barbor");
    // -1 turns the outline off for flat bars and selects the foreground colour for 3D bars.
    if (jqqval(s, colour, -1, -2) == 0) s->bar_border_colour = colour;
}

VXL_API void baropt(double depth, double angle)
{
    PlotState *s = chkini("baropt");
    // Both values are stored as given and read when a set is drawn. A depth of 0 or less makes the
    // bars as deep as they are wide; the angle is in degrees.
    s->bar_depth3d = depth;
    s->bar_angle3d = angle;
}

VXL_API void chnbar(const char *mode)
{
    PlotState *s = chkini("chnbar");
    const int i = jqqind(s, "NONE+COLO+PATT+BOTH", 4, mode);
    if (i != 0) s->bar_attribute_change = i - 1;
}

} // extern "C"
