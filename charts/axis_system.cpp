// The cartesian 2D axis system: graf and endgrf, the checks and scaling of
// an axis, centring on the page, the clipping window of the axis system,
// its background, the per-side settings of setgrf, the exchange of axis
// settings, the inverse and array conversions and the data checks that
// every plotting routine makes against the axis scaling.
#include "charts/axes.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "charts/maps.h"
#include "charts/round_axes.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/numbers_draw.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"

namespace {

constexpr int kCartesian = AXIS_CARTESIAN, kPolar = AXIS_POLAR, kMap = AXIS_MAP, kSmith = AXIS_SMITH;
constexpr int kNameLen = 132;   // axis names and the name swap slot
constexpr int kUserLabelLen = 32;
constexpr int kUserLabels = 100;

bool is_azimuthal(int code) { return code >= 30 && code <= 39; }

// ---- Scaling ---------------------------------------------------------------------

void scale_axis(PlotState *s, int i, double a, double e, double org, double step)
{
    // A row holds start, end, first label and step, the order in which getgrf hands them out. For
    // a logarithmic axis these are exponents of ten.
    double *row = s->axis_scaling[i];
    row[0] = a;
    row[1] = e;
    row[2] = org;
    row[3] = step;
    // Plot units per user unit. Length - 1 is used because both end points lie on the axis: 1001
    // units for 0 to 10 give 100. The caller must have ruled out e equal to a, as graf does
    // through erraxs.
    s->coord_user_to_plot[i] = (s->axis_length[i] - 1) / (e - a);
    s->coord_user_to_plot[2 + i] = s->axis_pos[i];
    // The true range is kept in data values. A logarithmic axis from 0 to 3 covers 1 to 1000,
    // unless data scaling is on, when the stored data limits are used.
    double lo = a, hi = e;
    if (s->axis_scale_log[i] == 1) {
        if (s->axis_data_scaling[i] != 0) {
            lo = s->axis_data_min[i];
            hi = s->axis_data_max[i];
        } else {
            lo = std::pow(10.0, a);
            hi = std::pow(10.0, e);
        }
    }
    // An axis may run downwards; the true range is always put in ascending order, which the origin
    // test of crossed systems relies on.
    if (hi < lo) fswapq(&lo, &hi);
    s->axis_true_range[i][0] = lo;
    s->axis_true_range[i][1] = hi;
}

// ---- Centring ---------------------------------------------------------------------------

// The last (below) or first (above) title line that is set, 1..4; 0 when none.
int title_line(const PlotState *s, bool above)
{
    int g = 0;
    for (int i = 0; i < 4; ++i) {
        if (trmlen(s->title_text[i]) == 0) continue;
        if (above) return i + 1;
        g = i + 1;
    }
    return g;
}

// The space the colour bar takes beside the axis system, added up in 64
// bits: its widest label reaches the int range's end under a huge
// character spacing.
int colour_bar_extent(PlotState *s)
{
    long long w = static_cast<long long>(s->colour_bar_space) + s->colour_bar_shift[0] + s->colour_bar_width;
    // Ticks add their full length for tick position 0, half of it for 2, and nothing for 1, the
    // reversed position.
    if (s->tick_count[2] > 0) {
        if (s->tick_pos[2] == 0) w += s->tick_len_major;
        else if (s->tick_pos[2] == 2) w += s->tick_len_major / 2;
    }
    if (s->label_type[2] == 1) {
        // Positions 0 to 2 put the bar beside the axis system, 3 and 4 below or above it.
        const bool vertical_bar = s->colour_bar_pos <= 2;
        const bool horizontal_labels = s->label_orientation[2] == 0;
        const double *z = s->axis_scaling[2];
        w += s->label_distance[2];
        // Labels at right angles to the bar take up their width, found by maxnuy from the Z
        // scaling; labels along the bar take up only the text height. The first case covers
        // horizontal labels on a vertical bar and vertical labels on a horizontal one.
        w += vertical_bar == horizontal_labels ? maxnuy(s, z[1], z[2], z[3], 3) : s->text_height;
    }
    if (s->name_axis_text[2][0] != '\0') w += static_cast<long long>(s->name_height) + s->name_distance[2];
    return vx_sat_sum(w);
}

} // namespace

// ---- Internal routines of the axis systems ------------------------------------------------

int erraxs(PlotState *s, double a, double e, double org, double step, int len, int x, int y)
{
    const double eps = s->coord_epsilon;
    // Values that are not finite give no usable scaling: they would turn
    // every conversion into NaN and the label loops into endless ones.
    if (!std::isfinite(a) || !std::isfinite(e) || !std::isfinite(org) || !std::isfinite(step)) {
        warnin(s, Warning::BadParameter);
        return 1;
    }
    // The tolerance is absolute: a range smaller than coord_epsilon counts as empty even if its
    // ends differ.
    if (eps > std::fabs(e - a)) {
        warnin(s, Warning::EqualScalingEnds);
        return 1;
    }
    if (eps > std::fabs(step)) {
        warnin(s, Warning::ZeroStep);
        return 1;
    }
    if (len <= 1) {
        warnin(s, Warning::AxisTooShort);
        return 1;
    }
    // An axis must leave room in the int range for its ticks, labels and
    // name around it: a quarter of the range is more than any page.
    constexpr int kReach = INT_MAX / 4;
    if (len > kReach || x > kReach || x < -kReach || y > kReach || y < -kReach) {
        warnin(s, Warning::BadParameter);
        return 1;
    }
    // A position off the page is only reported, and the sum is made in 64 bits to avoid overflow.
    if (static_cast<long long>(x) + s->origin_x < 0) warni1(s, Warning::XOutOfPage, x);
    if (static_cast<long long>(y) + s->origin_y < 0) warni1(s, Warning::YOutOfPage, y);
    // The ends are ordered first so that a falling axis passes the test for its first label.
    const double lo = a < e ? a : e, hi = a < e ? e : a;
    if (org < lo || org > hi) warnin(s, Warning::StartLabelOutOfScaling);
    // The step must point from start to end: an axis from 10 to 0 needs a negative one.
    if ((a < e && step < 0) || (a > e && step > 0)) warnin(s, Warning::BadStepSign);
    return 0;
}

// Reads axis_length and axis_pos, so both must be final beforehand. Whoever moves axis_pos later
// must also update coord_user_to_plot, as graf does for crossed systems.
void sxyscl(PlotState *s, double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep)
{
    scale_axis(s, 0, xa, xe, xor_, xstep);
    scale_axis(s, 1, ya, ye, yor, ystep);
}

// Sets the clipping window to the axis rectangle on the page, widened by the grace margin and
// limited to the page. It uses the origin, so any centring must come first.
void setclp(PlotState *s, int nx, int ny)
{
    const int g = s->axis_clip_grace;
    s->axis_clip_grace_current = g;
    const double x0 = static_cast<double>(s->axis_pos[0]) + s->origin_x;
    const double y0 = static_cast<double>(s->axis_pos[1]) + s->origin_y;
    int32_t *w = s->clip_axis_window;
    w[0] = sat_int(std::fmax(0.0, x0 - g));
    // Y grows downwards and axis_pos marks the lower left corner, so the top edge is y0 - ny + 1.
    // With y0 = 1500, ny = 800 and a margin of 10 the window runs from 691 to 1510.
    w[1] = sat_int(std::fmax(0.0, y0 - ny + 1 - g));
    w[2] = sat_int(std::fmin(s->page_width, x0 + nx - 1 + g));
    w[3] = sat_int(std::fmin(s->page_height, y0 + g));
    // The upper right corner of the axis system, without the page origin, unlike the window above.
    s->legend_axis_corner[0] = vx_sat_add(s->axis_pos[0], nx - 1);
    s->legend_axis_corner[1] = vx_sat_add(s->axis_pos[1], 1 - ny);
    const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    const float fnx = static_cast<float>(nx), fny = static_cast<float>(ny);
    // Centre and radius of the circle inside the rectangle; the shorter side decides the radius,
    // and the margin is added to it.
    s->clip_circle[0] = fx + fnx * 0.5f;
    s->clip_circle[1] = fy - fny * 0.5f;
    s->clip_circle[2] = (fnx < fny ? fnx : fny) * 0.5f + static_cast<float>(g);
}

// Centres the axis system with everything around it by moving the page origin. It first collects
// the margins lo, le, up and ri needed below, left, above and right, then places the whole block
// in the middle of the page.
void newori(PlotState *s)
{
    int lo = 0, le = 0, up = 0, ri = 0;
    // With axis_no_draw at 2 all margins stay 0 and the bare axis rectangle is centred. The value
    // 1 set by nograf still reserves the space.
    if (s->axis_no_draw != 2) {
        lo = jqqdist(s, 0);
        le = jqqdist(s, 3);
        up = jqqdist(s, 2);
        ri = jqqdist(s, 1);
        // The upper and right axes aren't drawn in this mode and need no room.
        if (s->axis_two_sides == 1) up = ri = 0;
        const bool above = s->title_pos == 0;
        const int g = title_line(s, above);
        int t = 0;
        if (g > 0) {
            const double th = s->title_height != 0 ? s->title_height : s->text_height;
            const double sp = s->text_line_spacing;
            const double k = s->title_shift_y;
            // A line spacing too large for the page takes the lines off it
            // as title draws them.
            if (above) {
                t = sat_int(k + vx_held_spacing(s, (4 - g) * sp * th) + 3 * th - 1);
                if (t > up) up = t;
            } else {
                t = sat_int(vx_held_spacing(s, (g - 1) * sp * th) + k + 5 * th - 1);
                if (t > lo) lo = t;
            }
        }
        if (s->axis_colour_bar_on == 1 && s->axis_colour_bar_present == 1) {
            const int w = colour_bar_extent(s);
            int v;
            switch (s->colour_bar_pos) {
            // At position 0 the bar's extent alone is compared with the right margin; in the other
            // cases it is added to the space already taken on that side.
            case 0:
                if (w > ri) ri = w;
                break;
            case 1:
                v = vx_sat_add(w, jqqdist(s, 3));
                if (v > le) le = v;
                break;
            case 2:
                v = vx_sat_add(w, jqqdist(s, 1));
                if (v > ri) ri = v;
                break;
            case 3:
                v = vx_sat_add(w, jqqdist(s, 0));
                if (v > lo) lo = v;
                break;
            case 4:
                // A bar above goes on top of the title when there is one there, otherwise on top
                // of the upper axis.
                v = vx_sat_add(w, (t >= 1 && above) ? t : jqqdist(s, 2));
                if (v > up) up = v;
                break;
            default:
                break;
            }
        }
    }
    const long long nx = s->axis_length[0], ny = s->axis_length[1];
    // The free width is halved and the left margin added. For a page of 2970, nx = 2000, le = 200,
    // ri = 100 and axis_pos 300 this gives 200 + 335 - 300 = 235, which leaves 335 units free on
    // either side.
    const long long ox = le + (s->page_width - nx - le - ri) / 2 - s->axis_pos[0];
    // The same for the lower edge: the block of height ny + lo + up ends at half the sum of page
    // and block height, and the axis line lies lo above that.
    const long long oy = (ny + s->page_height + lo + up) / 2 - lo - s->axis_pos[1];
    s->origin_x = sat_int(static_cast<double>(ox));
    s->origin_y = sat_int(static_cast<double>(oy));
}

// Paints the background in axis_background_colour: a box for cartesian systems, a circle for polar
// and Smith systems. For maps map_background decides whether the box is still needed.
void qqaxsbgd(PlotState *s)
{
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    const int type = s->axis_system_type;
    bool box = type == kCartesian;
    if (type == kMap) box = map_background(s);  // round maps are painted there
    const int colour = s->colour_current;
    if (type == kPolar || type == kSmith) {
        // The circle needs its own fill pattern and colour; the user's are saved here and put back
        // afterwards, or later drawing would use the background's.
        const int64_t pattern = s->pattern_current;
        qqshdpat(s, 16);
        qqsclr(s, s->axis_background_colour);
        round_circle(s, s->axis_origin[0], s->axis_origin[1], nx / 2);
        qqshdpat(s, pattern);
        qqsclr(s, colour);
        return;
    }
    if (!box) return;
    dbox(s, s->axis_pos[0], s->axis_pos[1] - ny + 1.0, s->axis_pos[0] + nx - 1.0, s->axis_pos[1],
         s->axis_background_colour);
    qqsclr(s, colour);
}

// Applies the setgrf mode of one side around a daxis call. Phase 0 puts reduced settings into the
// axis fields and keeps the real ones in the swap slots; phase 1 swaps them back. There is one set
// of slots, so every phase 0 needs its phase 1 for the same side before another side starts.
void sgrafp(PlotState *s, int side, int phase)
{
    if (side < 1 || side > 4) return;
    // Sides 1 and 3 are the lower and upper X axes, 2 and 4 the right and left Y axes.
    const int i = (side == 1 || side == 3) ? 0 : 1;
    const int m = s->axis_side_mode[side - 1];
    if (phase == 0) {
        s->axis_side_line_swap = s->axis_line_on[i];
        s->axis_side_ticks_swap = s->tick_count[i];
        s->axis_side_label_swap = s->label_type[i];
        qqscpy(s->axis_side_name_swap, s->name_axis_text[i], kNameLen);
        // The modes build on each other: 0 draws nothing, 1 the line, 2 adds ticks, 3 labels, 4
        // the name. Mode 2 therefore blanks the name and labels but keeps ticks and line.
        if (m <= 3) s->axis_side_name_swap[0] = '\0';
        if (m < 3) s->axis_side_label_swap = 0;
        if (m < 2) s->axis_side_ticks_swap = 0;
        if (m == 0) s->axis_side_line_swap = 0;
    }
    char buffer[kNameLen + 1];
    // Both phases run these swaps; the second run undoes the first.
    swapqq(&s->axis_side_line_swap, &s->axis_line_on[i]);
    swapqq(&s->axis_side_ticks_swap, &s->tick_count[i]);
    swapqq(&s->axis_side_label_swap, &s->label_type[i]);
    sswapq(s->axis_side_name_swap, s->name_axis_text[i], buffer, kNameLen);
}

void swapqq(int *a, int *b)
{
    const int t = *a;
    *a = *b;
    *b = t;
}

void fswapq(double *a, double *b)
{
    const double t = *a;
    *a = *b;
    *b = t;
}

// Exchanges two texts by way of the caller's buffer, which needs room for len characters and a
// terminator.
void sswapq(char *a, char *b, char *buffer, int len)
{
    qqscpy(buffer, a, len);
    qqscpy(a, b, len);
    qqscpy(b, buffer, len);
}

// Exchanges the settings of two axes, numbered from 1. Numbers out of range or equal leave
// everything unchanged.
void swapxy(PlotState *s, int a, int b)
{
    if (a < 1 || a > 3 || b < 1 || b > 3 || a == b) return;
    const int i = a - 1, j = b - 1;
    // Each entry is an array with one element per axis. Only the arrays listed here change places,
    // so a new per-axis setting that should follow its axis has to be added.
    int32_t *fields[] = {s->label_category,   s->axis_line_on,      s->label_type,          s->label_distance,
                         s->name_distance,    s->label_digits,      s->label_digits_auto,   s->tick_count,
                         s->axis_scale_log,   s->label_number_form, s->label_exponent_flag, s->label_user_n,
                         s->tick_pos,         s->label_pos,         s->label_orientation,   s->label_ends,
                         s->name_justification, s->label_justification};
    // The larger of the two label counts, so that the longer list moves as a whole: with 5 and 8
    // labels, 8 pairs are swapped. The absolute value is taken because the count may carry a sign.
    const int n = std::abs(s->label_user_n[i]) > std::abs(s->label_user_n[j]) ? std::abs(s->label_user_n[i])
                                                                               : std::abs(s->label_user_n[j]);
    char buffer[kUserLabelLen + 1];
    for (int k = 0; k < n && k < kUserLabels; ++k)
        sswapq(s->label_user_text[i][k], s->label_user_text[j][k], buffer, kUserLabelLen);
    for (int32_t *f : fields) swapqq(&f[i], &f[j]);
    for (int k = 0; k < 4; ++k) swapqq(&s->axis_part_colour[i][k], &s->axis_part_colour[j][k]);
}

// ---- Public routines ---------------------------------------------------------------------------

extern "C" {

// Starts a cartesian system: check, scale, place, clip, then draw. It is accepted only at level 1
// and leaves level 2 behind, so endgrf must come before the next one. Each failure puts the level
// back to 1 before returning.
VXL_API void graf(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep)
{
    PlotState *s = jqqlev(1, 1, "graf");
    if (s == nullptr) return;
    s->plot_level = 2;
    s->axis_system_type = kCartesian;
    // gscale gets addresses so that it can replace the limits; with the empty body in
    // axis_pending.cpp the caller's values go on unchanged.
    gscale(s, &xa, &xe, &xor_, &xstep, 1);
    gscale(s, &ya, &ye, &yor, &ystep, 2);
    // A neutral length of 2 and a position that falls at 1 on the page let the length and page
    // checks pass for an ordinary origin, so that erraxs judges the scaling values.
    const int px = sat_int(1.0 - s->origin_x), py = sat_int(1.0 - s->origin_y);
    // Both axes are checked before the result is used, so that errors of both are reported.
    const int bad_x = erraxs(s, xa, xe, xor_, xstep, 2, px, py);
    const int bad_y = erraxs(s, ya, ye, yor, ystep, 2, px, py);
    if (bad_x != 0 || bad_y != 0) {
        s->plot_level = 1;
        return;
    }
    const bool crossed = s->axis_crossed == 1;
    // Crossed axes meet at the value zero, which has no place on a logarithmic scale.
    if (crossed && (s->axis_scale_log[0] == 1 || s->axis_scale_log[1] == 1)) {
        qqserr(s, "Crossed axis systems must have linear scaling");
        warnin(s, Warning::CrossedNeedLinearScaling);
        s->plot_level = 1;
        return;
    }
    sxyscl(s, xa, xe, xor_, xstep, ya, ye, yor, ystep);
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    if (crossed) {
        const double eps = s->coord_epsilon;
        const double (*t)[2] = s->axis_true_range;
        // Zero must lie in both ranges, within the tolerance: -5 to 5 is accepted, 2 to 10 is
        // refused.
        if (t[0][0] - eps > 0 || eps + t[0][1] < 0 || t[1][0] - eps > 0 || eps + t[1][1] < 0) {
            qqserr(s, "No origin found for crossed axis system");
            warnin(s, Warning::NoCrossedOrigin);
            s->plot_level = 1;
            return;
        }
        if (s->axis_placed_by_origin == 1) {
            // Works back from the origin to the lower left corner. With nx = ny = 1001 and both
            // axes from -2 to 8, the corner lies 200 units left of the origin and 200 below it.
            s->axis_pos[0] = vx_sat_add(s->axis_origin[0], sat_int((nx - 1) * xa / (xe - xa)));
            s->axis_pos[1] = vx_sat_add(s->axis_origin[1] - 1, sat_int(ny - (ny - 1) * ye / (ye - ya)));
            // sxyscl stored the offsets for the old corner, so they have to follow the new one or
            // conversions would be shifted.
            s->coord_user_to_plot[2] = s->axis_pos[0];
            s->coord_user_to_plot[3] = s->axis_pos[1];
        } else {
            double px, py;
            qqrel2(s, 0.0, 0.0, &px, &py);
            // Half a unit is added so that the converted position is rounded rather than cut.
            s->axis_origin[0] = sat_int(px + 0.5);
            s->axis_origin[1] = sat_int(py + 0.5);
        }
    }
    // Centring happens once: the request goes from 1 to 2, and later systems on the page keep the
    // origin found here. It must precede setclp, whose window includes the origin.
    if (s->axis_centre_request == 1 && s->plot3d_plane_state != 1) {
        newori(s);
        s->axis_centre_request = 2;
    }
    setclp(s, nx, ny);
    // Scaling and clipping are complete at this point, so data can still be plotted when the axes
    // themselves are suppressed.
    if (s->axis_no_draw != 0) return;
    // The background goes first because the axes are drawn over it; -1 means none.
    if (s->axis_background_colour != -1) qqaxsbgd(s);
    const int *p = s->axis_pos;
    if (crossed) {
        sgrafp(s, 1, 0);
        // Each axis runs through the origin of the other, and the scale flag is 0 because only
        // linear axes get here.
        daxis(s, xa, xe, xor_, xstep, nx, s->name_axis_text[0], 0, p[0], s->axis_origin[1], 0, 1);
        sgrafp(s, 1, 1);
        sgrafp(s, 4, 0);
        daxis(s, ya, ye, yor, ystep, ny, s->name_axis_text[1], 1, s->axis_origin[0], p[1], 0, 2);
        sgrafp(s, 4, 1);
        return;
    }
    const int logx = s->axis_scale_log[0], logy = s->axis_scale_log[1];
    sgrafp(s, 1, 0);
    daxis(s, xa, xe, xor_, xstep, nx, s->name_axis_text[0], 0, p[0], p[1], logx, 1);
    sgrafp(s, 1, 1);
    sgrafp(s, 4, 0);
    daxis(s, ya, ye, yor, ystep, ny, s->name_axis_text[1], 1, p[0], p[1], logy, 2);
    sgrafp(s, 4, 1);
    // The upper and right axes repeat the scaling of the lower and left ones, moved by ny - 1 and
    // nx - 1 units to the opposite edges.
    if (s->axis_two_sides == 0) {
        sgrafp(s, 3, 0);
        daxis(s, xa, xe, xor_, xstep, nx, s->name_axis_text[0], 1, p[0], vx_sat_add(p[1], 1 - ny), logx, 1);
        sgrafp(s, 3, 1);
        sgrafp(s, 2, 0);
        daxis(s, ya, ye, yor, ystep, ny, s->name_axis_text[1], 0, vx_sat_add(p[0], nx - 1), p[1], logy, 2);
        sgrafp(s, 2, 1);
    }
    if (s->axis_frame_width != 0) dframe(s, p[0], vx_sat_add(p[1], 1 - ny), nx, ny, s->axis_frame_width, 0.0);
}

// Ends the axis system and returns to level 1, so that graf can be called again. The legend, curve
// and colour bar counters are reset for the next system.
VXL_API void endgrf(void)
{
    PlotState *s = jqqlev(1, 3, "endgrf");
    if (s == nullptr) return;
    if (s->clip_window_kind == 2) {
        s->clip_window_kind = 0;
        const uint8_t mode = s->clip_mode;
        // clip_mode is 0 only while sclpax runs; the user's mode is put back afterwards.
        s->clip_mode = 0;
        sclpax(s, 1);
        s->clip_mode = mode;
    }
    s->legend_stored_count = 0;
    s->axis_colour_bar_present = 0;
    s->legend_bar_group_count = 0;
    s->legend_curve_count = 0;
    s->curve_shaded_count = 0;
    s->curve_legend_number = 1;
    s->plot_level = 1;
    vx_restart_cycles(s);
    if (s->win_send_at_axis_end == 1) sendbf();
}

VXL_API void nograf(void) { chkini("nograf")->axis_no_draw = 1; }

VXL_API void center(void)
{
    PlotState *s = chkini("center");
    // Only a fresh request counts: once graf has centred and set 2, another call changes nothing.
    if (s->axis_centre_request == 0) s->axis_centre_request = 1;
}

VXL_API void ax2grf(void) { chkini("ax2grf")->axis_two_sides = 1; }
VXL_API void axsbgd(int colour) { chkini("axsbgd")->axis_background_colour = colour; }
VXL_API void grace(int n) { chkini("grace")->axis_clip_grace = n; }
VXL_API void nochek(void) { chkini("nochek")->curve_check_points = 0; }

VXL_API void box2d(void)
{
    PlotState *s = jqqlev(1, 3, "box2d");
    if (s == nullptr || s->axis_frame_width == 0) return;
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    dframe(s, s->axis_pos[0], vx_sat_add(s->axis_pos[1], 1 - ny), nx, ny, s->axis_frame_width, 0.0);
}

VXL_API void setgrf(const char *lower_x, const char *left_y, const char *upper_x, const char *right_y)
{
    PlotState *s = jqqlev(1, 1, "setgrf");
    if (s == nullptr) return;
    static const char kModes[] = "NONE+LINE+TICK+LABE+NAME";
    // The arguments come as lower, left, upper, right, but sides are numbered lower, right, upper,
    // left, so the second and fourth change places.
    const char *given[4] = {lower_x, right_y, upper_x, left_y};  // by side 1..4
    for (int side = 0; side < 4; ++side) {
        const int k = jqqind(s, kModes, 5, given[side]);
        if (k != 0) s->axis_side_mode[side] = k - 1;
    }
}

VXL_API void scale(const char *type, const char *axes)
{
    PlotState *s = chkini("scale");
    const int k = jqqind(s, "LIN +LOG ", 2, type);
    if (k == 0) return;
    bool sel[3];
    gaxsop(axes, sel);
    // Writes the same field as axsscl.
    for (int i = 0; i < 3; ++i)
        if (sel[i]) s->axis_scale_log[i] = k - 1;
}

VXL_API void getgrf(double *a, double *e, double *org, double *step, const char *axis)
{
    PlotState *s = jqqlev(2, 3, "getgrf");
    if (s == nullptr) return;
    const char c = axis != nullptr ? axis[0] : '\0';
    int row;
    if (c == 'X' || c == 'x') {
        row = 0;
    } else if (c == 'Y' || c == 'y') {
        row = 1;
    } else if (c == 'Z' || c == 'z') {
        // Z values exist only at level 3, so this axis needs a stricter check than the others.
        if (jqqlev(3, 3, "getgrf") == nullptr) return;
        row = 2;
    } else {
        warnc1(s, Warning::BadParameter, axis != nullptr ? axis : "");
        return;
    }
    // A 3D system keeps its scaling in a separate table with the same column order.
    const bool in3d = s->plot_level == 3 && s->axis_system_type == 3;
    const double *v = in3d ? s->axis3d_scaling[row] : s->axis_scaling[row];
    if (a) *a = v[0];
    if (e) *e = v[1];
    if (org) *org = v[2];
    if (step) *step = v[3];
}

VXL_API void trfrel(double *x, double *y, int n)
{
    PlotState *s = jqqlev(2, 3, "trfrel");
    if (s == nullptr || x == nullptr || y == nullptr) return;
    // The y values are turned over when the user counts from the bottom of the page; pt2pos undoes
    // this under the same condition.
    const bool flip = s->page_origin_bottom == 1 && s->coord_internal_flag != 1;
    // Converts in place: the user coordinates in both arrays are overwritten by plot coordinates,
    // and n of zero or less does nothing.
    for (int i = 0; i < n; ++i) {
        double px, py;
        qqpos2(s, x[i], y[i], &px, &py);
        x[i] = px;
        y[i] = flip ? s->page_height - py : py;
    }
}

} // extern "C"

namespace {

// The user position of plot point (x, y) by search over the map grid.
void map_search(PlotState *s, double x, double y, double *xu, double *yu)
{
    const int code = s->proj_type;
    const double *sx = s->axis_scaling[0], *sy = s->axis_scaling[1];
    double lo, hi, la, ha, slon, slat;
    const bool world = (code >= 20 && code <= 29) || (is_azimuthal(code) && sy[1] - sy[0] <= 90);
    // For these projections the axis limits don't bound the search, so the whole globe is scanned
    // in steps of 10 degrees. Otherwise the scaling limits are used, divided into ten steps unless
    // they span the full circle.
    if (world) {
        lo = -180;
        hi = 180;
        la = -90;
        ha = 90;
        slon = slat = 10;
    } else {
        lo = sx[0];
        hi = sx[1];
        la = sy[0];
        ha = sy[1];
        slon = std::fabs(hi - lo - 360) < 0.1 ? 10 : (hi - lo) / 10;
        slat = std::fabs(ha - la - 180) < 0.1 ? 10 : (ha - la) / 10;
    }
    // This is a squared distance: grid points 1000 units away or more never become the best, and
    // if none is nearer the result stays at 0, 0.
    double best = 1000000, blon = 0, blat = 0;
    // Each round scans a finer grid around the best point so far; steps of 10 shrink to 0.001 by
    // the fifth.
    for (int round = 0; round < 5; ++round) {
        // A grid that does not advance (a range of nothing or the wrong
        // way round) is scanned once.
        const int nlon = slon > 0 ? sat_int((hi - lo) / slon + 1e-9) : 0;
        // The small addition keeps a rounding error from dropping the last grid line: 180 / 10
        // must give 18, not 17.
        const int nlat = slat > 0 ? sat_int((ha - la) / slat + 1e-9) : 0;
        for (int i = 0; i <= nlon && i <= 100000; ++i) {
            const double lon = lo + i * slon;
            for (int j = 0; j <= nlat && j <= 100000; ++j) {
                const double lat = la + j * slat;
                double px, py;
                qqpos2(s, lon, lat, &px, &py);
                const double d = (px - x) * (px - x) + (py - y) * (py - y);
                // Closer than about 0.03 plot units is good enough, and the search stops early.
                if (d < 0.001) {
                    *xu = lon;
                    *yu = lat;
                    return;
                }
                if (d < best) {
                    best = d;
                    blon = lon;
                    blat = lat;
                }
            }
        }
        // The next range reaches one old step to each side but never beyond the previous range. A
        // best longitude of 30 with step 10 leads to 20 to 40 in steps of 1. The steps may shrink
        // only after all four limits are set.
        lo = std::fmax(blon - slon, lo);
        hi = std::fmin(blon + slon, hi);
        la = std::fmax(blat - slat, la);
        ha = std::fmin(blat + slat, ha);
        slon /= 10;
        slat /= 10;
    }
    *xu = blon;
    *yu = blat;
}

} // namespace

// Converts a plot point back to user coordinates, by formula for polar and plain systems and by
// search for map projections. If the level is wrong, both results are 0.
extern "C" VXL_API void pt2pos(double x, double y, double *xu, double *yu)
{
    double u = 0.0, v = 0.0;
    PlotState *s = jqqlev(2, 3, "pt2pos");
    if (s != nullptr) {
        // The page direction must be undone first, because all the formulas below count y
        // downwards.
        if (s->page_origin_bottom == 1 && s->coord_internal_flag != 1) y = s->page_height - y;
        const double *f = s->coord_user_to_plot;
        if (s->axis_system_type == kPolar) {
            const double pi = s->coord_pi;
            const double dx = x - s->axis_origin[0], dy = s->axis_origin[1] - y;
            // The polar start is given in quarter turns, so 1 means a quarter of the circle, pi /
            // 2.
            const double q = s->axis_polar_start * pi * 0.5;
            u = std::sqrt(dx * dx + dy * dy) / f[0];
            // Close to the centre the direction is undefined, and the angle stays 0.
            if (std::fabs(dx) >= 0.1 || std::fabs(dy) >= 0.1) {
                const double a = std::atan2(dy, dx);
                v = s->axis_polar_clockwise == 1 ? q + 2 * pi - a : a - q;
            }
        } else if (s->proj_type == 0) {
            // The reverse of the conversion set up by scale_axis: with 100 units per user unit and
            // a start of 0, a point 250 units right of the corner gives 2.5. On a logarithmic axis
            // that is an exponent and is raised to a power of ten below.
            u = (x - f[2]) / f[0] + s->axis_scaling[0][0];
            v = (f[3] - y) / f[1] + s->axis_scaling[1][0];
            if (s->axis_scale_log[0] == 1) u = std::pow(10.0, u);
            if (s->axis_scale_log[1] == 1) v = std::pow(10.0, v);
        } else {
            map_search(s, x, y, &u, &v);
        }
    }
    if (xu) *xu = u;
    if (yu) *yu = v;
}
