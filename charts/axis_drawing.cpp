// Drawing one axis: the axis line, major and minor ticks (decade ticks on
// logarithmic axes) and the axis name, with the labels of axis_labels.cpp
// between them; the distances that centring and titles need, and the
// titles.
#include "charts/axes.h"
#include "charts/axis_drawing.h"
#include "charts/label_scope.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "charts/calendar.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numbers_draw.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

using namespace axis_drawing;

namespace {

// Part colours.
enum { kLine = 0, kTick = 1, kLabe = 2, kName = 3 };

bool is_polar(const PlotState *s) { return s->axis_system_type == 1; }

// One tick of length len from the base across the axis at position p.
void tick(PlotState *s, int p, int base, int len, int kind)
{
    if (kind == 1) rvline(s, p, base, p, vx_sat_add(base, len));
    else rvline(s, base, p, vx_sat_add(base, len), p);
}

// Where the dates of an axis with month steps lie along it.
struct MonthTicks {
    double a, e, org, f;
    int x, y, kind;
    int position(double v) const
    {
        return kind == 1 ? sat_int((v - a) * f + x + 0.5) : sat_int(y + 0.5 - (v - a) * f);
    }
};

// Major ticks at the label dates of a month-type label step; minor ticks
// at the month steps of the tick mode (MONT .. DMON), back to the start and
// on to the end of the axis. Both start at the base of the major ticks.
void month_ticks(PlotState *s, const MonthTicks &m, int label_kind, int base, int major, int minor)
{
    const int n = jqqnlb(s, m.org, m.e, label_kind);
    if (n > kMaxLabels) return;
    // Each date is one step on from the one before: the same months are
    // summed as when counting every date from the first label.
    double v = m.org;
    for (int j = 0; j <= n; ++j) {
        if (j > 0) v = qqxlab(s, v, m.e, nullptr, 1, label_kind);
        tick(s, m.position(v), base, major, m.kind);
    }
    const int mode = s->tick_date_mode[m.kind == 1 ? 0 : 1];
    if (mode < 2 || mode > 6) return;
    const int kind = mode - 1;
    for (const double end : {m.a, m.e}) {
        const int count = jqqnlb(s, m.org, end, kind);
        if (count > kMaxMonthTicks) continue;
        v = m.org;
        for (int j = 1; j <= count; ++j) {
            v = qqxlab(s, v, end, nullptr, 1, kind);
            tick(s, m.position(v), base, minor, m.kind);
        }
    }
}

} // namespace

// ---- Part colours and tick reach -----------------------------------------------

void part_colour(PlotState *s, int colour, int start_colour)
{
    const int c = colour == -1 ? start_colour : colour;
    if (c != s->colour_current) qqsclr(s, c);
}

int tick_reach(const PlotState *s, int i)
{
    if (s->tick_count[i] <= 0) return 0;
    if (s->tick_pos[i] == kTickLabe) return s->tick_len_major;
    if (s->tick_pos[i] == kTickCent) return s->tick_len_major / 2;
    return 0;
}
// ---- Pieces ----------------------------------------------------------------------

void endpar(int n, int mode, int *first, int *last, int *inc)
{
    *first = 0;
    *last = n;
    *inc = 1;
    switch (mode) {
    case 1:
        *first = 1;
        break;
    case 2:
        *last = n - 1;
        break;
    case 3:
        *first = 1;
        *last = n - 1;
        break;
    case 4:
        *inc = n == 0 ? 1 : n;
        break;
    case 5:
        *last = 0;
        break;
    case 6:
        *first = n;
        break;
    default:
        break;
    }
}

void rvline(PlotState *s, int x1, int y1, int x2, int y2)
{
    // Each tick starts where the one before ended, so a pen plotter never
    // travels back. The toggle is the plot's own: a process-wide one made
    // a plot's bytes depend on what other threads and earlier plots drew.
    const bool reversed = s->axis_tick_reversed != 0;
    s->axis_tick_reversed = reversed ? 0 : 1;
    if (!reversed) lineqq(s, x1, y1, x2, y2);
    else lineqq(s, x2, y2, x1, y1);
}

void settic(PlotState *s, int side, int tickpos)
{
    const bool positive = (side == 0 && tickpos != kTickReve) || (side == 1 && tickpos == kTickReve);
    const int sign = positive ? 1 : -1;
    s->tick_len_minor = sign * std::abs(s->tick_len_minor);
    s->tick_len_major = sign * std::abs(s->tick_len_major);
}
int jqqdist(PlotState *s, int side)
{
    if (side < 0 || side > 3) return 0;
    const int m = s->axis_side_mode[side];
    const int i = (side == 0 || side == 2) ? 0 : 1;
    // The widest label reaches the int range's end under a huge character
    // spacing: the distance is added up in 64 bits.
    long long d = 0;
    if (s->tick_count[i] > 0 && m >= 2) {
        if (s->tick_pos[i] == kTickLabe) d += std::abs(static_cast<long long>(s->tick_len_major));
        else if (s->tick_pos[i] == kTickCent) d += std::abs(static_cast<long long>(s->tick_len_major)) / 2;
    }
    if (s->label_type[i] != kNone && m >= 3) {
        d += std::abs(static_cast<long long>(s->label_distance[i]));
        const bool horizontal = s->label_orientation[i] == 0;
        if ((i == 0) == horizontal) {
            d += s->text_height;
        } else {
            const double *sc = s->axis_scaling[i];
            d += maxnuy(s, sc[1], sc[2], sc[3], i + 1);
        }
    }
    if (m == 4 && s->name_axis_text[i][0] != '\0')
        d += std::abs(static_cast<long long>(s->name_distance[i])) + s->name_height;
    return vx_sat_sum(d);
}
// ---- Ticks, labels, name ----------------------------------------------------------------

void markx(PlotState *s, double a, double e, double org, double step, int len, int minor, int major, int nticks,
           int x, int y, int log, int tickpos, int kind)
{
    if (nticks < 1) return;
    const int i = axis_index(kind);
    double d = step;
    bool decades = false;
    if (nticks >= 2 && log == 1) {
        const double ie = s->tick_log_mode == 0 ? 1.0 : nintqq(step);
        if ((std::fabs(step - ie) < 0.0001 || std::fabs(ie + step) < 0.0001) &&
            std::fabs(nintqq(org) - org) < 0.0001) {
            decades = true;
            d = step < 0 ? -1.0 : 1.0;
            nticks = 1;
        }
    }
    const bool date = s->label_category[i] == kDateCategory;
    const int month_step = date ? s->label_date_step[i] : 0;
    if (date) {
        if (month_step == 0) nticks = 1;
        if (s->tick_date_mode[i] == 7 || s->tick_date_mode[i] == 1) {
            d = step < 0 ? -1.0 : 1.0;
            nticks = s->tick_date_mode[i] == 7 ? 24 : 1;
        }
    }
    const double dt = d / nticks;
    const double f = (len - 1) / (e - a);
    const double c0 = (org - a) / dt + 0.0001, c1 = (e - org) / dt + 0.0001;
    if (!marks_fit(std::fabs(c0) + std::fabs(c1), len, kTicksPerUnit, kMaxTicks)) return;
    const int i0 = sat_int(c0), i1 = sat_int(c1);
    const int b = kind == 1 ? y : x;
    const int bmajor = tickpos == kTickCent ? vx_sat_add(b, -(major / 2)) : b;
    const int bminor = tickpos == kTickCent ? vx_sat_add(b, -(minor / 2)) : b;
    if (month_step != 0) {
        const MonthTicks m{a, e, org, f, x, y, kind};
        month_ticks(s, m, month_step, bmajor, major, minor);
        if (s->tick_date_mode[i] == 1) {
            for (int k = -i0; k <= i1; ++k) tick(s, m.position(org + k * dt), bmajor, minor, kind);
        }
        return;
    }
    for (int k = -i0; k <= i1; ++k) {
        const int p = kind == 1 ? sat_int(k * f * dt + f * (org - a) + x + 0.5)
                                : sat_int(y + 0.5 - f * (org - a) - k * f * dt);
        if (k % nticks == 0) tick(s, p, bmajor, major, kind);
        else tick(s, p, bminor, minor, kind);
    }
    if (!decades) return;
    const double lo = a < e ? a : e, hi = a < e ? e : a;
    const int k0 = -sat_int((org - a) / d + 0.0001 + 1), k1 = sat_int((e - org) / d + 0.0001 + 1);
    for (int k = k0; k <= k1; ++k) {
        for (int m = 2; m <= 9; ++m) {
            const double v = std::log10(m * std::pow(10.0, k * d + org));
            if (v < lo || v > hi) continue;
            const int off = nintqq((v - a) * f);
            const int p = vx_sat_sum(kind == 1 ? static_cast<long long>(x) + off : static_cast<long long>(y) - off);
            tick(s, p, bminor, minor, kind);
        }
    }
}void namex(PlotState *s, const char *name, int len, int side, int x, int y, int extent, int kind)
{
    if (name == nullptr || name[0] == '\0') return;
    const int i = axis_index(kind);
    double D = static_cast<double>(s->name_distance[i]) + tick_reach(s, i);
    if (s->label_type[i] != kNone) D += s->label_distance[i];
    const int nh = s->name_height;
    const int saved = s->text_height;
    text_set_height(s, nh);
    int H, Dp, L;
    qqgmsg(s, name, &H, &Dp, &L);
    text_set_height(s, saved);
    int t = 0;
    switch (s->name_justification[i]) {
    case 0:
        t = sat_int((static_cast<double>(len) - L) * 0.5);
        break;
    case 2:
        t = sat_int(static_cast<double>(len) - L);
        break;
    default:
        break;
    }
    // Sums in doubles: an axis placed at the end of the int range puts its
    // name beyond it, where it saturates.
    const double E = extent, Dd = D, X = x, Y = y, T = t;
    double tx, ty;
    int angle = 0;
    if (kind == 1) {
        tx = X + T;
        ty = side == 0 ? Dd + Y + E + H - nh : Dd + Y - nh - E - Dp;
    } else if (side == 1) {
        angle = 90;
        tx = Dd + X - E - H;
        ty = Y - T;
    } else if (s->name_y_rotated == 0) {
        angle = 270;
        tx = Dd + X + E + H;
        ty = T + 1 + Y - len;
    } else {
        angle = 90;
        tx = Dd + X + E + Dp;
        ty = Y - T;
    }
    dtext(s, name, sat_int(tx), sat_int(ty), angle, nh);
}

void daxis(PlotState *s, double a, double e, double org, double step, int len, const char *name, int side, int x,
           int y, int log, int kind)
{
    const int i = kind == 1 ? 0 : 1;
    const int label_distance = s->label_distance[i], name_distance = s->name_distance[i];
    // Distances of any size: their sums with the places beside the axis
    // are made in 64 bits (or doubles) and held to the int range.
    if (side == 1) {
        s->label_distance[i] = vx_sat_neg(label_distance);
        s->name_distance[i] = vx_sat_neg(name_distance);
    }
    const int32_t *colours = s->axis_part_colour[i];
    const int start_colour = s->colour_current;
    settic(s, side, s->tick_pos[i]);
    if (s->axis_line_on[i] != 0) {
        part_colour(s, colours[kLine], start_colour);
        if (kind == 1) lineqq(s, x, y, vx_sat_sum(static_cast<long long>(x) + len - 1), y);
        else lineqq(s, x, y, x, vx_sat_sum(static_cast<long long>(y) - len + 1));
    }
    part_colour(s, colours[kTick], start_colour);
    markx(s, a, e, org, step, len, s->tick_len_minor, s->tick_len_major, s->tick_count[i], x, y, log,
          s->tick_pos[i], kind);
    part_colour(s, colours[kLabe], start_colour);
    const int extent = labelx(s, a, e, org, step, len, side, x, y, log, kind);
    part_colour(s, colours[kName], start_colour);
    if (s->axis_crossed == 1 || is_polar(s)) {
        // The part of the axis beyond the origin: a polar diameter starts
        // where the circle's square does, not at the axis rectangle.
        const long long beyond = kind == 1 ? static_cast<long long>(s->axis_origin[0]) - x
                                           : static_cast<long long>(y) - s->axis_origin[1];
        len = vx_sat_sum(len - beyond);
        x = s->axis_origin[0];
        y = s->axis_origin[1];
    }
    namex(s, name, len, side, x, y, extent, kind);
    part_colour(s, -1, start_colour);
    settic(s, 0, 0);
    s->label_distance[i] = label_distance;
    s->name_distance[i] = name_distance;
}

// ---- Public routines -------------------------------------------------------------------------

extern "C" {

VXL_API void noline(const char *axes)
{
    PlotState *s = chkini("noline");
    bool sel[3];
    gaxsop(axes, sel);
    for (int k = 0; k < 3; ++k)
        if (sel[k]) s->axis_line_on[k] = 0;
}

VXL_API void intax(void)
{
    if (jqqlev(1, 3, "intax") == nullptr) return;
    digits(-1, "xyz");
}

} // extern "C"

// ---- Titles -----------------------------------------------------------------------------------

namespace {

// The room a colour bar on top of the axis system takes below the titles.
int colour_bar_clearance(PlotState *s)
{
    if (s->axis_colour_bar_present != 1 || s->axis_colour_bar_on != 1 || s->colour_bar_pos != 4 ||
        s->title_pos != 0)
        return 0;
    // Added up in 64 bits: the widest label reaches the int range's end
    // under a huge character spacing.
    long long c = static_cast<long long>(jqqdist(s, 2)) + s->colour_bar_space + s->colour_bar_shift[1] +
                  s->colour_bar_width;
    if (s->label_type[2] == kFloa) {
        const double *z = s->axis_scaling[2];
        c += s->label_distance[2];
        c += s->label_orientation[2] == 0 ? s->text_height : maxnuy(s, z[1], z[2], z[3], 3);
    }
    if (trmlen(s->name_axis_text[2]) > 0) c += static_cast<long long>(s->name_height) + s->name_distance[2];
    return vx_sat_sum(c);
}

} // namespace

extern "C" VXL_API void title(void)
{
    PlotState *s = jqqlev(2, 3, "title");
    if (s == nullptr) return;
    const int saved = s->text_height;
    if (s->title_height != 0) text_set_height(s, s->title_height);
    const int h = s->text_height;
    const double sp = s->text_line_spacing;
    const int c = colour_bar_clearance(s);
    const int px = s->axis_pos[0], py = s->axis_pos[1], lx = s->axis_length[0], ly = s->axis_length[1];
    for (int i = 1; i <= 4; ++i) {
        const char *text = s->title_text[i - 1];
        const int w = text_measure(s, text);
        if (w == 0) continue;
        int x = px;
        if (s->title_justify == 0) x = px + (lx - w) / 2;
        else if (s->title_justify == 2) x = px + lx - w;
        // A line spacing too large for the page takes the lines off it.
        const double y = s->title_pos == 0 ? static_cast<double>(py) - c - ly - s->title_shift_y -
                                                 vx_held_spacing(s, (4 - i) * sp * h) - 3.0 * h
                                           : static_cast<double>(py) - s->title_shift_y +
                                                 vx_held_spacing(s, (i - 1) * sp * h) + 4.0 * h;
        const int ty = sat_int(y);
        dtext(s, text, x, ty, 0, h);
        if (s->title_underline[i - 1] == '1') {
            const int yu = sat_int(ty + 1.2 * h);
            lineqq(s, x - h / 2, yu, x + w + h / 2, yu);
        }
    }
    if (s->text_height != saved) text_set_height(s, saved);
}
