// The axes of the 3D box, drawn at the end of graf3d: in the standard mode
// each axis is a 2D axis drawn on a plane of the box (and so lies in that
// plane, foreshortened by the perspective); in the modes HORI, PARA and
// OTHE the axis line, ticks, labels and name are placed at projected points
// and written as upright 2D text.
#include <cmath>
#include <cstdlib>

#include "charts/axes.h"
#include "charts/calendar.h"
#include "charts/label_scope.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "plot3d/plot3d.h"

namespace {

// Label types, modes and positions that the 3D axes treat apart.
enum { kNone = 0, kExp = 2, kMyla = 12, kFexp = 13, kXexp = 16 };
enum { kDateCategory = 3 };
enum { kTickLabe = 0, kTickReve = 1, kTickCent = 2 };
enum { kLabelCent = 1 };
enum { kStan = 0, kHori = 1, kPara = 2, kOthe = 3 };
enum { kLine = 0, kTick = 1, kLabe = 2, kName = 3 };

constexpr double kRadToDeg = 57.29577951308232;
// Steps beyond these draw nothing: such a step against such a range is a
// mistake (as on 2D axes).
constexpr double kMaxTicks = 1000000;
constexpr double kMaxLabels = 10000;
constexpr int kMaxMonthTicks = 100000;

// ---- The standard axes -------------------------------------------------------------

// Corners of the box, 1 to 8: the signs of x, y and z.
constexpr int kCorner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// The marks of the table of standard axes: reversed, first label left out.
constexpr bool R = true, N = true, _ = false;

} // namespace

const StanAxis kStanAxes[27][3] = {
    {{432, _, N}, {321, R, _}, {437, _, N}}, // 1, 1, 1
    {{126, _, N}, {415, R, _}, {437, _, N}}, // 1, 1, 2
    {{123, _, N}, {412, R, _}, {437, _, N}}, // 1, 1, 3
    {{432, _, N}, {321, R, _}, {415, _, N}}, // 1, 2, 1
    {{123, _, N}, {415, R, _}, {415, _, N}}, // 1, 2, 2
    {{123, _, N}, {412, R, _}, {415, _, N}}, // 1, 2, 3
    {{214, R, _}, {321, R, N}, {326, _, N}}, // 1, 3, 1
    {{348, R, _}, {415, R, N}, {326, _, N}}, // 1, 3, 2
    {{341, R, _}, {412, R, N}, {326, _, N}}, // 1, 3, 3
    {{432, _, _}, {143, _, N}, {126, _, N}}, // 2, 1, 1
    {{126, _, _}, {234, _, N}, {126, _, N}}, // 2, 1, 2
    {{123, _, _}, {234, _, N}, {126, _, N}}, // 2, 1, 3
    {{432, _, _}, {143, _, N}, {126, _, N}}, // 2, 2, 1
    {{123, _, _}, {234, _, N}, {126, _, N}}, // 2, 2, 2
    {{123, _, _}, {234, _, N}, {126, _, N}}, // 2, 2, 3
    {{214, R, _}, {321, R, N}, {348, _, N}}, // 2, 3, 1
    {{348, R, _}, {412, R, N}, {348, _, N}}, // 2, 3, 2
    {{341, R, _}, {412, R, N}, {348, _, N}}, // 2, 3, 3
    {{432, _, _}, {143, _, N}, {148, _, N}}, // 3, 1, 1
    {{126, _, _}, {237, _, N}, {148, _, N}}, // 3, 1, 2
    {{123, _, _}, {234, _, N}, {148, _, N}}, // 3, 1, 3
    {{214, R, N}, {143, _, _}, {237, _, N}}, // 3, 2, 1
    {{341, R, N}, {237, _, _}, {237, _, N}}, // 3, 2, 2
    {{341, R, N}, {234, _, _}, {237, _, N}}, // 3, 2, 3
    {{214, R, N}, {143, _, _}, {215, _, N}}, // 3, 3, 1
    {{348, R, N}, {237, _, _}, {215, _, N}}, // 3, 3, 2
    {{341, R, N}, {234, _, _}, {215, _, N}}, // 3, 3, 3
};

int stan_row(const PlotState *s)
{
    const double *e = s->view3d_eye, *l = s->axis3d_box_len;
    const auto code = [](double v, double h) { return v < -h ? 1 : v > h ? 3 : 2; };
    const int cx = code(e[0], l[0] / 2), cy = code(e[1], l[1] / 2), cz = code(e[2], l[2]);
    return 9 * (cx - 1) + 3 * (cy - 1) + cz - 1;
}

namespace {

// Corner 1..8 of the box in absolute coordinates.
void plane_corner(const PlotState *s, int digit, double p[3])
{
    for (int i = 0; i < 3; ++i) p[i] = kCorner[digit - 1][i] * s->axis3d_box_len[i] / 2;
}

// Axis k (0 X, 1 Y, 2 Z) of the standard mode, with the values of graf3d.
void stan_axis(PlotState *s, int k, const StanAxis &entry, const double v[4])
{
    const int slot = k == 2 ? 1 : 0;  // X and Y as the 2D X axis, Z as its Y axis
    if (k == 1) swapxy(s, 2, 1);
    if (k == 2) swapxy(s, 3, 2);
    const int ends = s->label_ends[slot];
    if (s->axis3d_origin_label == 1) s->label_ends[slot] = entry.no_first ? 1 : 0;
    double p[3][3];
    plane_corner(s, entry.plane / 100, p[0]);
    plane_corner(s, entry.plane / 10 % 10, p[1]);
    plane_corner(s, entry.plane % 10, p[2]);
    open_box_plane(s, p[0], p[1], p[2]);

    double a = v[0], e = v[1], org = v[2], step = v[3];
    if (entry.reverse) {
        org += std::trunc((e - org) / step + 0.0001) * step;
        fswapq(&a, &e);
        step = -step;
        if (s->label_type[slot] == kMyla) s->label_user_n[slot] = -s->label_user_n[slot];
    }
    const int orientation = s->label_orientation[0];
    const double *eye = s->view3d_eye;
    if (k < 2 && orientation != 0) {
        const bool same_signs = (eye[0] >= 0 && eye[1] >= 0) || (eye[0] <= 0 && eye[1] <= 0);
        s->label_orientation[0] = (k == 0) == same_signs ? 2 : 1;
    }
    const int len = s->axis_length[slot];
    int side = 1, y = s->axis_pos[1];
    if (k < 2) {
        // Seen from below, the labels of the bottom edges go to the other
        // side, along the upper edge of the 2D rectangle.
        const bool below = eye[2] < -s->axis3d_box_len[2];
        side = below ? 1 : 0;
        if (below) y = s->axis_pos[1] - s->axis_length[1] + 1;
    }
    daxis(s, a, e, org, step, len, s->name_axis_text[k], side, s->axis_pos[0], y, s->axis_scale_log[slot],
          slot + 1);

    s->label_orientation[0] = orientation;
    s->label_user_n[0] = std::abs(s->label_user_n[0]);
    s->label_user_n[1] = std::abs(s->label_user_n[1]);
    s->label_ends[slot] = ends;
    if (k == 1) swapxy(s, 2, 1);
    if (k == 2) swapxy(s, 3, 2);
    close_box_plane(s);
}

// ---- The projected axes ------------------------------------------------------------

// One axis of the projected modes: its values (exponents on a log axis),
// its place (the two other user coordinates) and its plot angles.
struct Axis3d {
    double a, e, org, step;
    int side, log;
    double c1, c2;      // the other two user coordinates, in axis order
    double angle, next; // own and neighbouring plot angles, radians
    int axis;           // 1 X, 2 Y, 3 Z
};

// The plot point of value t of the axis (10^t on a log axis).
void axis_point(PlotState *s, const Axis3d &ax, double t, double *xp, double *yp)
{
    const double u = ax.log == 1 ? std::pow(10.0, t) : t;
    double p[3];
    const int i = ax.axis - 1;
    p[i] = u;
    p[i == 0 ? 1 : 0] = ax.c1;
    p[i == 2 ? 1 : 2] = ax.c2;
    qqrel3(s, p[0], p[1], p[2], xp, yp);
}

// The plot angle of the direction from P to Q (user points), counted
// counter-clockwise on the page.
double plot_angle(PlotState *s, const double p[3], const double q[3])
{
    double px, py, qx, qy;
    qqrel3(s, p[0], p[1], p[2], &px, &py);
    qqrel3(s, q[0], q[1], q[2], &qx, &qy);
    return std::atan2(py - qy, qx - px);
}

void segment(PlotState *s, double x1, double y1, double x2, double y2)
{
    if (!std::isfinite(x1 + y1 + x2 + y2)) return;
    strtqq(s, x1, y1);
    connqq(s, x2, y2);
}

// A tick of signed length len at value t, across the axis against the
// neighbouring axis's direction.
void tick3d(PlotState *s, const Axis3d &ax, double t, double len)
{
    double x, y;
    axis_point(s, ax, t, &x, &y);
    const double sign = ax.side == 1 ? -1 : 1;
    segment(s, x, y, x - len * std::cos(ax.next) * sign, y + len * std::sin(ax.next) * sign);
}

// Ticks at the dates of a month-type step (major) and at the month steps of
// the tick mode (minor), on both sides of the first label.
void month_ticks3d(PlotState *s, const Axis3d &ax, int step_kind, int mode, double major, double minor)
{
    const int n = jqqnlb(s, ax.org, ax.e, step_kind);
    if (n > kMaxLabels) return;
    double v = ax.org;
    for (int j = 0; j <= n; ++j) {
        if (j > 0) v = qqxlab(s, v, ax.e, nullptr, 1, step_kind);
        tick3d(s, ax, v, major);
    }
    if (mode < 2 || mode > 6) return;
    for (const double end : {ax.a, ax.e}) {
        const int count = jqqnlb(s, ax.org, end, mode - 1);
        if (count > kMaxMonthTicks) continue;
        v = ax.org;
        for (int j = 1; j <= count; ++j) {
            v = qqxlab(s, v, end, nullptr, 1, mode - 1);
            tick3d(s, ax, v, minor);
        }
    }
}

// Extra ticks of the minor length at 2..9 times each power of ten that lies
// within the range of a log axis.
void decade_ticks3d(PlotState *s, const Axis3d &ax, double d, double minor)
{
    const double lo = ax.a < ax.e ? ax.a : ax.e, hi = ax.a < ax.e ? ax.e : ax.a;
    const int k0 = -sat_int((ax.org - ax.a) / d + 0.0001 + 1), k1 = sat_int((ax.e - ax.org) / d + 0.0001 + 1);
    for (int k = k0; k <= k1; ++k) {
        for (int m = 2; m <= 9; ++m) {
            const double v = std::log10(m * std::pow(10.0, ax.org + k * d));
            if (v >= lo && v <= hi) tick3d(s, ax, v, minor);
        }
    }
}

bool exponent_labels(const PlotState *s, int i, int log)
{
    const int type = s->label_type[i];
    if (type == kExp || type == kXexp) return true;
    if (type == kMyla || type == kFexp || type == 14) return false;
    return log == 1 && s->label_number_form[i] == 1;
}

bool power_of_ten_labels(const PlotState *s, int i, int log)
{
    const int type = s->label_type[i];
    if (type == kMyla || type == 14 || type == kExp || type == kXexp || type == kFexp) return false;
    return log == 1 && s->label_number_form[i] == 1;
}

void qqmr3d(PlotState *s, const Axis3d &ax, int minor, int major, int nticks)
{
    if (nticks < 1) return;
    const int i = ax.axis - 1;
    double d = ax.step;
    bool decades = false;
    if (nticks >= 2 && ax.log == 1) {
        const double whole = s->tick_log_mode == 0 ? 1.0 : nintqq(ax.step);
        if ((std::fabs(ax.step - whole) < 0.0001 || std::fabs(ax.step + whole) < 0.0001) &&
            std::fabs(nintqq(ax.org) - ax.org) < 0.0001) {
            decades = true;
            d = ax.step < 0 ? -1.0 : 1.0;
            nticks = 1;
        }
    }
    if (s->label_category[i] == kDateCategory) {
        const int mode = s->tick_date_mode[i];
        if (s->label_date_step[i] != 0) {
            month_ticks3d(s, ax, s->label_date_step[i], mode, major, minor);
            if (mode != 1) return;
            // DAYS: a minor tick every day as well.
            d = ax.step < 0 ? -1.0 : 1.0;
            const double c0 = (ax.org - ax.a) / d + 0.0001, c1 = (ax.e - ax.org) / d + 0.0001;
            if (!(std::fabs(c0) + std::fabs(c1) < kMaxTicks)) return;
            for (int k = -sat_int(c0); k <= sat_int(c1); ++k) tick3d(s, ax, ax.org + k * d, minor);
            return;
        }
        nticks = 1;
        if (mode == 1 || mode == 7) {
            d = ax.step < 0 ? -1.0 : 1.0;
            nticks = mode == 7 ? 24 : 1;
        }
    }
    const double dt = d / nticks;
    const double c0 = (ax.org - ax.a) / dt + 0.0001, c1 = (ax.e - ax.org) / dt + 0.0001;
    if (!(std::fabs(c0) + std::fabs(c1) < kMaxTicks)) return;
    for (int k = -sat_int(c0); k <= sat_int(c1); ++k)
        tick3d(s, ax, ax.org + k * dt, k % nticks == 0 ? major : minor);
    if (decades) decade_ticks3d(s, ax, d, minor);
}

int qqlb3d(PlotState *s, const Axis3d &ax)
{
    const int i = ax.axis - 1;
    const int type = s->label_type[i];
    const int mode = s->axis3d_label_mode;
    LabelTextScope scope(s, i, ax.log);
    const int ht = s->text_height;
    const double raised = s->text_script_shift + s->text_script_size;
    double d = static_cast<double>(s->label_distance[i]) + tick_reach(s, i);
    const bool narrow = ax.axis < 3 && ((mode == kPara && ax.side == 1) || ((mode == kPara || mode == kOthe) && ax.side == 0));
    int extent;
    if (narrow) {
        extent = ht;
        if (exponent_labels(s, i, ax.log)) {
            extent = nintqq(ht * raised);
            d += (raised - 1) * ht;
        }
    } else {
        extent = maxnuy(s, ax.e, ax.org, ax.step, ax.axis);
    }

    const int month_step = type == 14 ? s->label_date_step[i] : 0;
    int n;
    double q = ax.step;
    if (month_step != 0) {
        n = jqqnlb(s, ax.org, ax.e, month_step);
        qqxlab(s, ax.org, ax.e, &q, 0, month_step);
    } else {
        const double steps = (ax.e - ax.org) / ax.step + 0.0001;
        n = steps < kMaxLabels ? sat_int(steps) : -1;
    }
    if (n > kMaxLabels) n = -1;
    if (s->label_pos[i] == kLabelCent) n -= 1;
    int first, last, inc;
    endpar(n, s->label_ends[i], &first, &last, &inc);
    if (s->label_digits_auto[i] == 1 && month_step == 0 && s->axis_data_scaling[i] == 0) {
        const int d1 = jqqdig(ax.org), d2 = jqqdig(ax.step);
        s->label_digits[i] = d1 > d2 ? d1 : d2;
    }
    const double cg = std::cos(ax.angle), sg = std::sin(ax.angle);
    const double ch = std::cos(ax.next), sh = std::sin(ax.next);
    const int g_deg = sat_int(ax.angle * kRadToDeg), h_deg = sat_int(ax.next * kRadToDeg);
    double date = ax.org;
    int date_index = 0;
    for (int k = first; k <= last; k += inc) {
        double v = ax.org + k * ax.step;
        if (month_step != 0) {
            for (; date_index < k; ++date_index) date = qqxlab(s, date, ax.e, nullptr, 1, month_step);
            v = date;
        }
        if ((type == kExp || type == kXexp || type == kFexp) && std::fabs(v) < 1e-7 &&
            std::fabs(v) < std::fabs(ax.step) / 2)
            v = 0;
        if (s->axis_crossed == 1 && std::fabs(v) < s->coord_epsilon) continue;
        const int index = (type == kMyla && s->label_user_n[i] < 0) ? n - k : k;
        const std::string label = vx_label_text(s, v, index, ax.log, ax.axis);
        const char *text = label.c_str();
        if (s->label_pos[i] == kLabelCent) v += q / 2;
        double px, py;
        axis_point(s, ax, v, &px, &py);
        if (!std::isfinite(px + py)) continue;
        const double len = text_measure(s, text);
        double x, y;
        int angle = 0;
        if (ax.axis == 3) {
            x = px + d * ch - len;
            y = py - d * sh - ht / 2.0;
        } else if (mode == kHori && ax.side == 1) {
            x = px + d * ch;
            y = py - d * sh - ht / 2.0;
        } else if (mode == kHori) {
            x = px - d * ch - len;
            y = py + d * sh;
        } else if (ax.side == 0) {
            x = px - d * ch - len * cg / 2;
            y = py + d * sh + len * sg / 2;
            angle = g_deg;
        } else if (mode == kPara) {
            x = px + d * ch - len * cg / 2;
            y = py - d * sh + len * sg / 2;
            angle = g_deg;
        } else {
            x = px + d * ch + ht * cg / 2;
            y = py - d * sh - ht * sg / 2;
            angle = h_deg;
        }
        dtext(s, text, sat_int(x), sat_int(y), angle, ht);
    }
    return extent;
}

void qqnm3d(PlotState *s, const Axis3d &ax, const char *name, int extent)
{
    const int i = ax.axis - 1;
    double D = static_cast<double>(s->name_distance[i]) + tick_reach(s, i);
    if (s->label_type[i] != kNone) D += s->label_distance[i];
    const int nh = s->name_height;
    const int saved = s->text_height;
    text_set_height(s, nh);
    int up, down, len;
    qqgmsg(s, name, &up, &down, &len);
    text_set_height(s, saved);
    double G;
    if (ax.axis == 3) {
        G = -D;
    } else {
        if (s->axis3d_label_mode == kHori) {
            const double label_height =
                power_of_ten_labels(s, i, ax.log) ? saved * (s->text_script_shift + s->text_script_size) : saved;
            G = std::fabs(std::sin(ax.angle)) * extent + D + up - nh + label_height;
        } else {
            G = D + extent + up - nh;
        }
        if (ax.side == 1) G = -G;
    }
    double px, py;
    axis_point(s, ax, (ax.a + ax.e) / 2, &px, &py);
    if (!std::isfinite(px + py)) return;
    double x = px - G * std::cos(ax.next) - len * std::cos(ax.angle) / 2;
    const double y = py + G * std::sin(ax.next) + len * std::sin(ax.angle) / 2;
    if (ax.axis == 3) x -= extent + up;
    dtext(s, name, sat_int(x), sat_int(y), sat_int(ax.angle * kRadToDeg), nh);
}

void qqax3d(PlotState *s, const Axis3d &ax, const char *name)
{
    const int i = ax.axis - 1;
    const int32_t *colours = s->axis_part_colour[i];
    const int start_colour = s->colour_current;
    const int label_distance = s->label_distance[i], name_distance = s->name_distance[i];
    if (ax.axis == 3) {
        s->label_distance[i] = vx_sat_neg(label_distance);
        s->name_distance[i] = vx_sat_neg(name_distance);
    }
    int sign = ax.axis == 3 ? -1 : 1;
    if (s->tick_pos[i] == kTickReve) sign = -sign;
    s->tick_len_minor = sign * std::abs(s->tick_len_minor);
    s->tick_len_major = sign * std::abs(s->tick_len_major);
    if (s->axis_line_on[i] != 0) {
        part_colour(s, colours[kLine], start_colour);
        double x1, y1, x2, y2;
        axis_point(s, ax, ax.a, &x1, &y1);
        axis_point(s, ax, ax.e, &x2, &y2);
        segment(s, x1, y1, x2, y2);
    }
    if (s->tick_count[i] > 0) {
        part_colour(s, colours[kTick], start_colour);
        qqmr3d(s, ax, s->tick_len_minor, s->tick_len_major, s->tick_count[i]);
    }
    int extent = 0;
    if (s->label_type[i] >= 1) {
        part_colour(s, colours[kLabe], start_colour);
        extent = qqlb3d(s, ax);
    }
    if (name != nullptr && name[0] != '\0') {
        part_colour(s, colours[kName], start_colour);
        qqnm3d(s, ax, name, extent);
    }
    part_colour(s, -1, start_colour);
    settic(s, 0, 0);
    s->label_distance[i] = label_distance;
    s->name_distance[i] = name_distance;
}

} // namespace

void grflab(PlotState *s, const double v[12])
{
    const StanAxis *row = kStanAxes[stan_row(s)];
    for (int k = 0; k < 3; ++k) stan_axis(s, k, row[k], &v[4 * k]);
}

void grflab2(PlotState *s, const double v[12])
{
    const int internal = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const bool log = s->axis_scale_log[k] == 1;
        lo[k] = log ? std::pow(10.0, v[4 * k]) : v[4 * k];
        hi[k] = log ? std::pow(10.0, v[4 * k + 1]) : v[4 * k + 1];
    }
    const double *eye = s->view3d_eye;
    const bool east = eye[0] >= 0, north = eye[1] >= 0;
    // Where the axes run: X along y = ay, Y along x = bx, Z up at (zx, zy).
    const double ay = north ? hi[1] : lo[1];
    const double bx = east ? hi[0] : lo[0];
    const double zx = north ? hi[0] : lo[0];
    const double zy = east ? lo[1] : hi[1];
    const int side_x = east == north ? 1 : 0, side_y = 1 - side_x;

    const double x0[3] = {lo[0], ay, lo[2]}, x1[3] = {hi[0], ay, lo[2]};
    const double y0[3] = {bx, lo[1], lo[2]}, y1[3] = {bx, hi[1], lo[2]};
    const double z0[3] = {zx, zy, lo[2]}, z1[3] = {zx, zy, hi[2]};
    const double angle_x = north ? plot_angle(s, x1, x0) : plot_angle(s, x0, x1);
    const double angle_y = east ? plot_angle(s, y0, y1) : plot_angle(s, y1, y0);
    const double angle_z = plot_angle(s, z0, z1);
    const Axis3d axes[3] = {
        {v[0], v[1], v[2], v[3], side_x, s->axis_scale_log[0], ay, lo[2], angle_x, angle_y, 1},
        {v[4], v[5], v[6], v[7], side_y, s->axis_scale_log[1], bx, lo[2], angle_y, angle_x, 2},
        {v[8], v[9], v[10], v[11], 1, s->axis_scale_log[2], zx, zy, angle_z, side_x == 1 ? angle_y : angle_x, 3},
    };
    for (int k = 0; k < 3; ++k) qqax3d(s, axes[k], s->name_axis_text[k]);
    s->coord_internal_flag = internal;
}
