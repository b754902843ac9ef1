// Polar axis systems: grafp (and polar) with the radius on the diameters
// and the angles around the circle, ypolar for a further angle axis, and
// the pieces of an angle axis that the Smith chart shares: circle, ticks,
// labels, name and frame circles, and the placement of a round system in
// the axis rectangle.
#include "charts/round_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/axes.h"
#include "charts/label_scope.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

constexpr int kPolar = 1;
using namespace round_axis;
// An angle axis with more labels or ticks than this draws none of them, as
// the straight axes do: such a step is a mistake, and drawing it would take
// hours.
constexpr double kMaxLabels = 10000;
constexpr double kMaxTicks = 1000000;
// Frames thicker than this many units stop there.
constexpr int kMaxFrame = 1000;

// The centre of a round system in the nx by ny rectangle: axis_origin
// when the system is placed by it (axis_pos follows), else the middle of
// the rectangle at axis_pos.
void centre_in_rectangle(PlotState *s, int nx, int ny)
{
    if (s->axis_placed_by_origin == 1) {
        s->axis_pos[0] = vx_sat_add(s->axis_origin[0], -(nx / 2));
        s->axis_pos[1] = vx_sat_add(s->axis_origin[1], ny / 2);
    } else {
        s->axis_origin[0] = vx_sat_add(s->axis_pos[0], nx / 2);
        s->axis_origin[1] = vx_sat_add(s->axis_pos[1], -(ny / 2));
    }
}

// The point at radius rho and angle phi, rounded.
void on_circle(int x0, int y0, double rho, double phi, int *x, int *y)
{
    *x = sat_int(x0 + rho * std::cos(phi) + 0.5);
    *y = sat_int(y0 - rho * std::sin(phi) + 0.5);
}

// The angle of value v on an angle axis from a to e: a full turn from a,
// turned by the start direction of polmod and mirrored when the angles run
// clockwise.
double axis_angle(const PlotState *s, double v, double a, double e)
{
    const double pi = s->coord_pi;
    const double phi = 2 * pi * (v - a) / (e - a);
    const double start = s->axis_polar_start * pi * 0.5;
    return s->axis_polar_clockwise == 1 ? 2 * pi - phi + start : phi + start;
}

// An angle in degrees within 0..360, so that a label is placed by the
// direction it points to, whatever the turn and sense of the angles.
double degrees_of(const PlotState *s, double phi)
{
    double f = std::fmod(phi / s->coord_deg_to_rad, 360.0);
    if (f < 0) f += 360.0;
    return f;
}

// The distance from the circle to the labels and name: label distance and
// the reach of the ticks. A distance of any size puts the labels beyond the
// int range, where they are held when drawn.
double label_radius(const PlotState *s, int r)
{
    return static_cast<double>(r) + s->label_distance[1] + tick_reach(s, 1);
}

void angle_ticks(PlotState *s, double a, double e, double org, double step, int x0, int y0, int r)
{
    const int m = s->tick_count[1];
    if (m <= 0) return;
    const double dt = step / m;
    const double c0 = (org - a) / dt + 0.001, c1 = (e - org) / dt + 0.001;
    if (!(std::fabs(c0) + std::fabs(c1) < kMaxTicks)) return;
    const int i0 = sat_int(c0), i1 = sat_int(c1);
    for (int i = -i0; i <= i1; ++i) {
        const double v = org + i * dt;
        const int len = i % m == 0 ? s->tick_len_major : s->tick_len_minor;
        qqyptic(s, x0, y0, r, len, axis_angle(s, v, a, e));
    }
}

int angle_labels(PlotState *s, double a, double e, double org, double step, int x0, int y0, int r)
{
    const double steps = (e - org) / step + 0.001;
    if (!(steps < kMaxLabels)) return 0;
    LabelTextScope scope(s, 1, 0);
    if (s->label_digits_auto[1] == 1 && s->axis_data_scaling[1] == 0)
        s->label_digits[1] = std::max(jqqdig(org), jqqdig(step));
    const int n = sat_int(steps);
    const double first = axis_angle(s, org, a, e);
    int widest = 0;
    for (int i = 0; i <= n; ++i) {
        const double v = org + i * step;
        const double phi = axis_angle(s, v, a, e);
        // A last label a full turn on would cover the first.
        if (i == n && i > 0 && std::fabs(phi - first) >= 2 * s->coord_pi - 0.001) break;
        widest = std::max(widest, qqyplab(s, x0, y0, r, i, v, phi));
    }
    return widest;
}

} // namespace

// ---- Placement ----------------------------------------------------------------------

RoundPlacement begin_round_system(PlotState *s)
{
    RoundPlacement p{};
    p.nx = s->axis_length[0];
    p.ny = s->axis_length[1];
    p.n = std::min(p.nx, p.ny);
    s->axis_length[0] = s->axis_length[1] = p.n;
    return p;
}

void place_round_system(PlotState *s, RoundPlacement *p)
{
    centre_in_rectangle(s, p->nx, p->ny);
    p->xs = vx_sat_add((p->nx - p->n) / 2, s->axis_pos[0]);
    p->ys = vx_sat_add(s->axis_pos[1], -((p->ny - p->n) / 2));
    s->coord_user_to_plot[2] = p->xs;
    s->coord_user_to_plot[3] = p->ys;
    if (s->axis_centre_request == 1 && s->plot3d_plane_state != 1) {
        // The circle is centred in the user's rectangle, so the rectangle
        // is what centring must centre.
        s->axis_length[0] = p->nx;
        s->axis_length[1] = p->ny;
        newori(s);
        s->axis_length[0] = s->axis_length[1] = p->n;
        s->axis_centre_request = 2;
    }
    setclp(s, p->nx, p->ny);
}

void end_round_system(PlotState *s, const RoundPlacement &p)
{
    s->axis_length[0] = p.nx;
    s->axis_length[1] = p.ny;
}

// ---- The circle -----------------------------------------------------------------------

void round_circle(PlotState *s, int x0, int y0, int r) { elpsln(s, x0, y0, r, r, 0, 360, 0, 1, 0); }

// ---- The pieces of an angle axis ---------------------------------------------------------

void qqyplin(PlotState *s, int x0, int y0, int r)
{
    if (s->axis_line_on[1] != 1) return;
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    part_colour(s, s->axis_part_colour[1][kLine], colour);
    qqshdpat(s, 0);
    round_circle(s, x0, y0, r);
    qqshdpat(s, pattern);
    part_colour(s, -1, colour);
}

void qqyptic(PlotState *s, int x0, int y0, int r, int len, double angle)
{
    double from = r, to = static_cast<double>(r) + len;
    if (s->tick_pos[1] == kTickReve) {
        from = static_cast<double>(r) - len;
        to = r;
    } else if (s->tick_pos[1] == kTickCent) {
        from = static_cast<double>(r) - len / 2;
        to = static_cast<double>(r) + len / 2;
    }
    int x1, y1, x2, y2;
    on_circle(x0, y0, from, angle, &x1, &y1);
    on_circle(x0, y0, to, angle, &x2, &y2);
    rvline(s, x1, y1, x2, y2);
}

int qqyplab(PlotState *s, int x0, int y0, int r, int i, double v, double angle)
{
    const int h = s->text_height;
    const WholeTexts whole(s);
    const std::string label = vx_label_text(s, v, i, 0, 2);
    const char *text = label.c_str();
    const int w = text_measure(s, text);
    const double R = label_radius(s, r);
    const double f = degrees_of(s, angle);
    const double c = std::cos(angle), sn = std::sin(angle);
    int x, y, a = 0;
    if (s->label_polar_horizontal == 1) {
        on_circle(x0, y0, R, angle, &x, &y);
        // How far the text starts back from its point on the circle, which
        // lies at an end of the int range when the distance is that large.
        int back_x = 0, back_y = 0;
        if (f < 80 || f > 280) {
            back_y = h / 2;
        } else if (f <= 100) {
            back_x = w / 2;
            back_y = h;
        } else if (f < 260) {
            back_x = w;
            back_y = h / 2;
        } else {
            back_x = w / 2;
        }
        x = vx_sat_add(x, -back_x);
        y = vx_sat_add(y, -back_y);
    } else if (s->label_orientation[1] == 0) {
        if (f <= 90.001 || f > 270.001) {
            a = sat_int(f);
            x = sat_int(x0 + R * c - h / 2.0 * sn + 0.5);
            y = sat_int(y0 - R * sn - h / 2.0 * c + 0.5);
        } else {
            // Turned half a turn, so that it does not stand on its head.
            a = sat_int(f - 180);
            x = sat_int(x0 + (R + w) * c + h / 2.0 * sn + 0.5);
            y = sat_int(y0 - (R + w) * sn + h / 2.0 * c + 0.5);
        }
    } else {
        a = sat_int(f - 90);
        x = sat_int(x0 + (R + h) * c - w / 2.0 * sn + 0.5);
        y = sat_int(y0 - (R + h) * sn - w / 2.0 * c + 0.5);
    }
    dtext(s, text, x, y, a, h);
    return w;
}

void qqypnam(PlotState *s, int x0, int y0, int r, int labelwidth, const char *name)
{
    if (name == nullptr || name[0] == '\0') return;
    const int h = s->text_height;
    // Added up in 64 bits: the distances may be of any size.
    long long top = static_cast<long long>(r) + tick_reach(s, 1) + s->name_distance[1];
    if (s->label_type[1] != kNoLabels) {
        const bool radial = s->label_polar_horizontal != 1 && s->label_orientation[1] == 0;
        top += s->label_distance[1];
        top += radial ? labelwidth : h;
    }
    const int colour = s->colour_current;
    part_colour(s, s->axis_part_colour[1][kName], colour);
    const int w = text_measure(s, name);
    dtext(s, name, vx_sat_add(x0, -(w / 2)), vx_sat_sum(y0 + top), 0, h);
    part_colour(s, -1, colour);
}

void qqypfrm(PlotState *s, int x0, int y0, int r)
{
    const int width = s->axis_frame_width;
    const int k = std::abs(width);
    if (k == 0 || (k == 1 && s->axis_line_on[1] == 1)) return;
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    qqshdpat(s, 0);
    if (s->axis_frame_colour != -1) qqsclr(s, s->axis_frame_colour);
    const int dir = width < 0 ? -1 : 1;
    for (int i = 0; i < k && i < kMaxFrame; ++i) round_circle(s, x0, y0, vx_sat_add(r, dir * i));
    qqshdpat(s, pattern);
    if (s->colour_current != colour) qqsclr(s, colour);
}

void qqypax(PlotState *s, double a, double e, double org, double step, int x0, int y0, int r, const char *name)
{
    const int colour = s->colour_current;
    const int32_t *colours = s->axis_part_colour[1];
    qqyplin(s, x0, y0, r);
    part_colour(s, colours[kTick], colour);
    angle_ticks(s, a, e, org, step, x0, y0, r);
    int widest = 0;
    if (s->label_type[1] != kNoLabels) {
        part_colour(s, colours[kLabe], colour);
        widest = angle_labels(s, a, e, org, step, x0, y0, r);
    }
    part_colour(s, -1, colour);
    qqypnam(s, x0, y0, r, widest, name);
}

// ---- Public routines ----------------------------------------------------------------------

namespace {

void open_polar(const char *routine, double xe, double xor_, double xstep, double yor, double ystep)
{
    PlotState *s = jqqlev(1, 1, routine);
    if (s == nullptr) return;
    if (s->axis_scale_log[0] == 1 || s->axis_scale_log[1] == 1) {
        qqerror(s, Warning::PolarNeedsLinearScaling, "Polar axis systems must have linear scaling");
        return;
    }
    s->plot_level = 2;
    s->axis_system_type = kPolar;
    if (s->axis_data_scaling[0] == 1) {
        // The radius always starts at 0, whatever the data.
        const double minimum = s->axis_data_min[0];
        s->axis_data_min[0] = 0;
        double a = 0;
        gscale(s, &a, &xe, &xor_, &xstep, 1);
        s->axis_data_min[0] = minimum;
    }
    if (s->axis_data_scaling[1] == 1) {
        yor = 0;
        ystep = 30;
        s->label_digits[1] = -1;
    }
    const int bad_radius = erraxs(s, 0, xe, xor_, xstep, 2, 1 - s->origin_x, 1 - s->origin_y);
    const int bad_angle = erraxs(s, 0, 360, yor, ystep, 2, 1 - s->origin_x, 1 - s->origin_y);
    if (bad_radius != 0 || bad_angle != 0) {
        s->plot_level = 1;
        return;
    }
    RoundPlacement p = begin_round_system(s);
    sxyscl(s, -xe, xe, xor_, xstep, 0, 360, yor, ystep);
    place_round_system(s, &p);
    if (s->axis_no_draw == 0) {
        const int cx = s->axis_origin[0], cy = s->axis_origin[1];
        if (s->axis_background_colour != -1) qqaxsbgd(s);
        sgrafp(s, 1, 0);
        daxis(s, -xe, xe, xor_, xstep, p.n, s->name_axis_text[0], 0, p.xs, cy, 0, 1);
        sgrafp(s, 1, 1);
        // The vertical diameter shows the radius too, with the X settings
        // reduced by the upper side's mode (ticks only by default).
        sgrafp(s, 3, 0);
        swapxy(s, 1, 2);
        daxis(s, -xe, xe, xor_, xstep, p.n, s->name_axis_text[0], 1, cx, p.ys, 0, 2);
        swapxy(s, 1, 2);
        sgrafp(s, 3, 1);
        qqypax(s, 0, 360, yor, ystep, cx, cy, p.n / 2, s->name_axis_text[1]);
        qqypfrm(s, cx, cy, p.n / 2);
    }
    end_round_system(s, p);
}

} // namespace

extern "C" {

VXL_API void grafp(double xe, double xor_, double xstep, double yor, double ystep)
{
    open_polar("grafp", xe, xor_, xstep, yor, ystep);
}

VXL_API void polar(double xe, double xor_, double xstep, double yor, double ystep)
{
    open_polar("polar", xe, xor_, xstep, yor, ystep);
}

VXL_API void ypolar(double a, double e, double org, double step, const char *name, int dist)
{
    PlotState *s = jqqlev(2, 3, "ypolar");
    if (s == nullptr) return;
    // The angle axis is checked as every axis is: a scaling without range
    // or step would divide by zero or never end.
    if (erraxs(s, a, e, org, step, 2, 1 - s->origin_x, 1 - s->origin_y) != 0) return;
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    centre_in_rectangle(s, nx, ny);
    qqypax(s, a, e, org, step, s->axis_origin[0], s->axis_origin[1], vx_sat_add(dist, std::min(nx, ny) / 2),
           name != nullptr ? name : "");
}

} // extern "C"
