// Label types of the axes and of bar, pie and contour labels (labels),
// user label texts (mylab), the form of date labels (labmod) and one
// additional label with an optional tick at any value of an axis (addlab).
#include "charts/axes.h"

#include <cmath>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

namespace {

// mylab accepts text numbers from 1 to this limit and stores text n at index n - 1.
constexpr int kUserLabels = 100;
constexpr int kUserLabelLen = 32;

// What an axis label type sets: the type, the number form (2 plain, 1
// powers of ten, 3 exponents), the exponent flag and the category (0
// numeric, 1 time, 2 map, 3 date).
struct LabelType {
    int form, exponent, category;
};
// The position of a keyword here is the row of its entry in kLabelTypes, and position minus 1 is
// what label_type stores. A new type has to go into both lists at the same place, and the count of
// 17 in labels has to follow.
const char kAxisTypes[] = "NONE+FLOA+EXP +LOG +CLOG+ELOG+MAP +DMAP+LMAP+TIME+HOUR+SECO+MYLA+FEXP+DATE+MAPN+XEXP";
// LOG, the fourth keyword, takes the fourth row {1, 0, 0}: powers of ten, no exponent flag,
// numeric. DATE, the fifteenth, takes {2, 0, 3}.
const LabelType kLabelTypes[17] = {
    {2, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 0, 2}, {2, 0, 2}, {2, 0, 2},
    {2, 0, 1}, {2, 0, 1}, {2, 0, 1}, {2, 0, 0}, {2, 0, 0}, {2, 0, 3}, {2, 0, 2}, {2, 1, 0},
};

// The keys of labmod and the keywords of their values.
struct DateSetting {
    const char *key;
    const char *values;
    int count;
    // A pointer to the state member that holds one value for each of the three axes, so that a
    // single loop in labmod serves all keys.
    int32_t (PlotState::*field)[3];
};
// The stored value is the keyword's position counted from 0: LONG for DAY is 4, MDY for FOR is 2.
// The row without keywords, SEP, stores the character itself.
const DateSetting kDateSettings[] = {
    {"YEA", "FULL+SHOR+NONE", 3, &PlotState::label_year_form},
    {"DAY", "NAME+SHOR+NONE+FULL+LONG", 5, &PlotState::label_day_form},
    {"MON", "NAME+SHOR+NONE+FULL+LONG+TINY", 6, &PlotState::label_month_form},
    {"LAN", "ENGL+GERM+SPAN", 3, &PlotState::label_date_language},
    {"FOR", "DMY +DYM +MDY +MYD +YDM +YMD ", 6, &PlotState::label_date_order},
    {"SEP", nullptr, 0, &PlotState::label_date_separator},
    {"CAS", "NONE+UPPE", 2, &PlotState::label_date_upper},
    {"STE", "DAYS+MONT+QUAR+HALF+YEAR+DMON+DYEA+QYEA", 8, &PlotState::label_date_step},
};

// The first n characters of an argument, upper-cased.
void leading(const char *arg, int n, char *out)
{
    // A null argument counts as an empty text. The callers pass a buffer of n + 1 characters,
    // which leaves room for the terminating zero.
    qqscpy(out, arg != nullptr ? arg : "", n);
    upstr(out);
}

// Writes v for the axes that gaxsop marks from the text in axes; the values of the other axes stay
// as they were.
void store_selected(PlotState *s, int32_t (PlotState::*field)[3], const char *axes, int v)
{
    bool sel[3];
    gaxsop(axes, sel);
    for (int i = 0; i < 3; ++i)
        if (sel[i]) (s->*field)[i] = v;
}

// ---- addlab ----------------------------------------------------------------------

enum { kXBottom, kXTop, kYLeft, kYRight, kZBar };

// Where an additional label goes: the axis (0 X, 1 Y, 2 Z), whether the
// axis runs across the page, the side of its labels and the point on it.
struct LabelPoint {
    int axis;
    bool horizontal;
    // Side 1 is above a horizontal axis or left of a vertical one, towards smaller plot
    // coordinates; side 0 is below or right.
    int side;
    double px, py;
};

// The start (k = 0) or end (k = 1) of axis i as a user value. Logarithmic axes keep exponents in
// axis_scaling, so a stored 2 becomes 100 here.
double axis_end(const PlotState *s, int i, int k)
{
    const double v = s->axis_scaling[i][k];
    return s->axis_scale_log[i] == 1 ? std::pow(10.0, v) : v;
}

// Finds the point of value v on the colour bar by linear interpolation along the bar's length,
// then moves it across the bar to the edge where the labels start.
LabelPoint bar_point(PlotState *s, double v)
{
    const int pos = s->colour_bar_pos, just = s->colour_bar_justify;
    const int nx = s->axis_length[0], ny = s->axis_length[1], nz = s->axis_length[2];
    const int x = s->axis_pos[0], y = s->axis_pos[1];
    const int sx = s->colour_bar_shift[0], sy = s->colour_bar_shift[1];
    const int space = s->colour_bar_space, width = s->colour_bar_width;
    const double *z = s->axis_scaling[2];
    // The limits in z are exponents on a logarithmic bar, so v has to become one too before it is
    // interpolated.
    if (s->axis_scale_log[2] == 1) v = std::log10(v);
    // The offset along the bar in plot units. With z from 0 to 10 and nz = 1001, v = 2.5 gives 250
    // and v = 10 gives 1000, the last point of the bar. A v outside the limits gives a point
    // beyond the bar.
    const double f = (v - z[0]) * (nz - 1) / (z[1] - z[0]);
    LabelPoint p{2, pos == 3 || pos == 4, (pos == 4 || pos == 1) ? 1 : 0, 0, 0};
    if (p.horizontal) {
        double x0 = x + sx;
        // Justification 1 centres the bar along the axis system and 2 moves it to the far end:
        // with nx = 2000 and nz = 1000 the shift is 500 or 1000.
        if (just == 1) x0 += (nx - nz) / 2;
        else if (just == 2) x0 += nx - nz;
        p.px = x0 + f;
        p.py = pos == 3 ? static_cast<double>(y) - sy + space + width + jqqdist(s, 0)
                        : static_cast<double>(y) - sy - ny - space - width - jqqdist(s, 2);
    } else {
        double y0 = static_cast<double>(y) - sy;
        if (just == 1) y0 -= (ny - nz) / 2;
        else if (just == 2) y0 = static_cast<double>(y) + nz - sy - ny;
        // Plot y grows downwards, so larger values lie at smaller y.
        p.py = y0 - f;
        if (pos == 1) p.px = static_cast<double>(x) + sx - jqqdist(s, 3) - space - width;
        else if (pos == 2) p.px = static_cast<double>(x) + nx + sx + jqqdist(s, 1) + space + width;
        else p.px = static_cast<double>(x) + nx + sx + space + width;
    }
    return p;
}

// Pairs v with the end of the other axis on which the labelled axis lies: the right Y axis of a
// system with a logarithmic X axis from 0 to 3 is at x = 1000. The initial values stand for the
// lower X axis.
LabelPoint axis_point(PlotState *s, int which, double v)
{
    LabelPoint p{0, true, 0, 0, 0};
    double ux = v, uy = axis_end(s, 1, 0);
    switch (which) {
    case kXTop:
        p.side = 1;
        uy = axis_end(s, 1, 1);
        break;
    case kYLeft:
        p = {1, false, 1, 0, 0};
        ux = axis_end(s, 0, 0);
        uy = v;
        break;
    case kYRight:
        p = {1, false, 0, 0, 0};
        ux = axis_end(s, 0, 1);
        uy = v;
        break;
    default:
        break;
    }
    qqpos2(s, ux, uy, &p.px, &p.py);
    return p;
}

// The tick and the text of one additional label, with the label and name
// distances and the tick lengths already pointing to the label side.
void draw_additional(PlotState *s, const LabelPoint &p, const char *text, int itic)
{
    const int i = p.axis;
    const int tickpos = s->tick_pos[i];
    const int px = sat_int(p.px + 0.5), py = sat_int(p.py + 0.5);
    if (itic != 0) {
        const int t = itic == 1 ? s->tick_len_minor : s->tick_len_major;
        // A centred tick starts half its length before the axis: t = 24 runs from -12 to 12. The
        // sign of t gives the direction.
        const int start = tickpos == 2 ? -t / 2 : 0;
        if (p.horizontal) lineqq(s, px, py + start, px, py + start + t);
        else lineqq(s, px + start, py, px + start + t, py);
    }
    // The label's width and the axis's widest reach the int range's end
    // under a huge character spacing: the places are added up in 64 bits
    // and handed to the text engine held to the int range.
    using Place = long long;
    // The gap between axis and text is the label distance plus the part of a major tick on the
    // label side. A distance of 24 with centred ticks of 24 gives 36, or -36 on side 1, where both
    // numbers are negative.
    Place g = s->label_distance[i];
    if (tickpos == 0) g += s->tick_len_major;
    else if (tickpos == 2) g += s->tick_len_major / 2;
    const Place w = text_measure(s, text), h = s->text_height;
    const double *sc = s->axis_scaling[i];
    // The width of the widest label of the axis itself, so that the additional label can line up
    // with the regular ones under any justification.
    const Place W = maxnuy(s, sc[1], sc[2], sc[3], i + 1);
    const int just = s->label_justification[i];
    const bool left_or_out = just == 1 || just == 3, inward_or_left = just == 4 || just == 1;
    const bool vertical = s->label_orientation[i] != 0;
    Place x, y;
    int angle = 0;
    if (p.horizontal) {
        if (!vertical) {
            x = px - w / 2;
            // y is the top of the text, so above the axis the text height comes off as well: py =
            // 1000, g = -36 and h = 36 give 928, and the text ends at 964.
            y = py + g - (p.side == 1 ? h : 0);
        } else {
            angle = 90;
            x = px - h / 2;
            // Text at 90 degrees runs upwards from y, so below the axis its own length or the
            // widest one is added to keep it clear of the axis.
            if (p.side == 0) y = py + g + (left_or_out ? W : w);
            else y = inward_or_left ? py + g : py + g + w - W;
        }
    } else if (!vertical) {
        y = py - h / 2;
        if (p.side == 1) x = px + g - (left_or_out ? W : w);
        else x = inward_or_left ? px + g : px + g + W - w;
    } else if (p.side == 1) {
        angle = 90;
        x = px + g - h;
        y = py + w / 2;
    } else if (s->name_y_rotated == 1) {
        angle = 90;
        x = px + g;
        y = py + w / 2;
    } else {
        angle = 270;
        // At 270 degrees the text runs downwards and its height extends to the left of x, hence
        // the added h and the start at half the width above the point.
        x = px + g + h;
        y = py - w / 2;
    }
    dtext(s, text, vx_sat_sum(x), vx_sat_sum(y), angle, s->text_height);
}

} // namespace

extern "C" {

// The first three characters of object choose between bar, pie and contour labels; any other
// object is read as a list of axes. An unknown type leaves the settings unchanged.
VXL_API void labels(const char *type, const char *object)
{
    PlotState *s = chkini("labels");
    char o[4];
    leading(object, 3, o);
    if (std::strcmp(o, "BAR") == 0) {
        const int k = jqqind(s, "NONE+SECO+FIRS+MAXI+MINI+DELT+POSI", 7, type);
        if (k != 0) s->bar_label_kind = k - 1;
        return;
    }
    if (std::strcmp(o, "PIE") == 0) {
        const int k = jqqind(s, "NONE+PERC+DATA+BOTH", 4, type);
        if (k != 0) s->pie_label_kind = k - 1;
        return;
    }
    if (std::strcmp(o, "CON") == 0) {
        const int k = jqqind(s, "NONE+FLOA+CONL", 3, type);
        if (k != 0) s->contour_label_kind = k - 1;
        return;
    }
    const int k = jqqind(s, kAxisTypes, 17, type);
    if (k == 0) return;
    const LabelType &t = kLabelTypes[k - 1];
    store_selected(s, &PlotState::label_type, object, k - 1);
    store_selected(s, &PlotState::label_number_form, object, t.form);
    store_selected(s, &PlotState::label_exponent_flag, object, t.exponent);
    store_selected(s, &PlotState::label_category, object, t.category);
}

VXL_API void mylab(const char *text, int n, const char *axes)
{
    PlotState *s = chkini("mylab");
    if (jqqval(s, n, 1, kUserLabels) != 0) return;
    bool sel[3];
    gaxsop(axes, sel);
    for (int i = 0; i < 3; ++i) {
        if (!sel[i]) continue;
        qqscpy(s->label_user_text[i][n - 1], text != nullptr ? text : "", kUserLabelLen);
        // Keeps the highest number given so far: texts 5 and then 2 leave the count at 5.
        if (s->label_user_n[i] < n) s->label_user_n[i] = n;
    }
}

VXL_API void labmod(const char *key, const char *value, const char *axes)
{
    PlotState *s = chkini("labmod");
    char k[4];
    leading(key, 3, k);
    for (const DateSetting &d : kDateSettings) {
        if (std::strcmp(k, d.key) != 0) continue;
        int v;
        if (d.values == nullptr) {
            // The cast keeps characters above 127 positive. A null value stores 0.
            v = value != nullptr ? static_cast<unsigned char>(value[0]) : 0;
        } else {
            // An unknown keyword gives position 0 and so -1 here, and nothing is stored.
            v = jqqind(s, d.values, d.count, value) - 1;
            if (v < 0) return;
        }
        store_selected(s, d.field, axes, v);
        return;
    }
    warnc1(s, Warning::BadParameter, key != nullptr ? key : "");
}

VXL_API void addlab(const char *text, double v, int itic, const char *axis)
{
    PlotState *s = jqqlev(2, 3, "addlab");
    if (s == nullptr) return;
    if (s->axis_system_type == 3) {
        qqserr(s, "Additional labels for graf3d are not supported");
        warnin(s, Warning::Graf3dLabelsUnsupported);
        return;
    }
    static const char kAxes[] = "XTOP+YLEF+YRIG+X   +Y   +Z   ";
    // Runs parallel to kAxes: plain X means the lower axis, plain Y the left one and Z the colour
    // bar.
    static const int kWhich[6] = {kXTop, kYLeft, kYRight, kXBottom, kYLeft, kZBar};
    const int k = jqqind(s, kAxes, 6, axis);
    if (k == 0) return;
    const int which = kWhich[k - 1];
    if (which == kZBar && jqqlev(3, 3, "addlab") == nullptr) return;
    const LabelPoint p = which == kZBar ? bar_point(s, v) : axis_point(s, which, v);
    const int i = p.axis;
    // The distances are negated for side 1 only while the label is drawn, and the saved values go
    // back at the end, so later axes see the caller's settings.
    const int label_distance = s->label_distance[i], name_distance = s->name_distance[i];
    if (p.side == 1) {
        s->label_distance[i] = vx_sat_neg(label_distance);
        s->name_distance[i] = vx_sat_neg(name_distance);
    }
    // Has to come before draw_additional, which takes the direction of the tick and of the gap
    // from the sign of the tick lengths.
    settic(s, p.side, s->tick_pos[i]);
    draw_additional(s, p, text != nullptr ? text : "", itic);
    settic(s, 0, 0);
    s->label_distance[i] = label_distance;
    s->name_distance[i] = name_distance;
}

} // extern "C"
