// Map lines: lines between points given in longitude and latitude carried
// through the projection of the current map axis system (straight in the
// projection, interpolated every degree, or along great circles), the map
// curve and the grid of meridians and parallels.
#include <algorithm>
#include <cmath>

#include "charts/axes.h"
#include "charts/curves.h"
#include "charts/maps.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/symbols.h"

namespace {

enum LineMode { kStraight = 0, kInterpolated = 1, kGreatCircle = 2 };
constexpr int kLinearInterpolation = 0;

// Great circles are drawn in steps of 0.01 radians.
constexpr double kGreatCircleStep = 0.01;
// The last longitude of the grid of azimuthal maps, so that the parallels
// do not close on themselves at -180 = 180.
constexpr double kAzimuthalGridEast = static_cast<double>(179.9f);

// The points of a great circle go to the map through a seam: on maps that
// have one (all but the azimuthal and user projections), the longitudes
// centre - 180 and centre + 180 are the two edges of the map. A line that
// runs over one edge is drawn up to it and goes on from the other edge,
// never back across the map.
class SeamPen {
public:
    SeamPen(PlotState *s, double lon, double lat) : s_(s), prev_(lon), lat_(lat)
    {
        const int code = s->proj_type;
        const double centre = (s->axis_scaling[0][0] + s->axis_scaling[0][1]) / 2;
        west_ = centre - 180;
        east_ = centre + 180;
        on_ = !is_azimuthal_projection(code) && code != kProjUser && lon >= west_ && lon <= east_;
    }
    // Draw to (lon, lat); lon is continuous with the previous point (no
    // jump of 360 between them).
    void draw(double lon, double lat)
    {
        if (on_) {
            const double from = prev_ + shift_, to = lon + shift_;
            const double edge = to > east_ ? east_ : to < west_ ? west_ : from;
            if (edge != from && to != from) {
                const double t = (edge - from) / (to - from);
                const double at = lat_ + t * (lat - lat_);
                pjdraw(s_, edge, at);
                shift_ += edge == east_ ? -360 : 360;
                double px, py;
                qqpos2(s_, edge == east_ ? west_ : east_, at, &px, &py);
                strtqq(s_, px, py);
            }
        }
        prev_ = lon;
        lat_ = lat;
        pjdraw(s_, lon + shift_, lat);
    }
    // The shift of the last point, a multiple of 360.
    double shift() const { return shift_; }
    // The map has a seam and the line starts on the map.
    bool on() const { return on_; }

private:
    PlotState *s_;
    double prev_, lat_;
    double west_ = 0, east_ = 0, shift_ = 0;
    bool on_ = false;
};

void great_circle(PlotState *s, double lon, double lat)
{
    const double k = s->coord_deg_to_rad;
    const double lon1 = s->map_last_point[0] * k, lat1 = s->map_last_point[1] * k;
    const double lon2 = lon * k, lat2 = lat * k;
    const double a = std::sin((lat1 - lat2) / 2), b = std::sin((lon1 - lon2) / 2);
    const double d = 2 * std::asin(std::sqrt(std::min(1.0, a * a + std::cos(lat1) * std::cos(lat2) * b * b)));
    const int m = static_cast<int>(std::min(d / kGreatCircleStep, 1e6));
    const double sin_d = std::sin(d);
    SeamPen pen(s, s->map_last_point[0], s->map_last_point[1]);
    // The longitude of the last point drawn, continued without jumps.
    double last = s->map_last_point[0];
    // Between opposite points every great circle is one: the route is not
    // defined, and the end point is joined directly.
    if (m > 2 && sin_d > 1e-9) {
        const double step = static_cast<float>(1.0 / (m - 1));
        const double c1 = std::cos(lat1), c2 = std::cos(lat2);
        for (int i = 1; i <= m - 2; ++i) {
            const double t = i * step;
            const double fa = std::sin((1 - t) * d) / sin_d, fb = std::sin(t * d) / sin_d;
            const double x = fa * c1 * std::cos(lon1) + fb * c2 * std::cos(lon2);
            const double y = fa * c1 * std::sin(lon1) + fb * c2 * std::sin(lon2);
            const double z = fa * std::sin(lat1) + fb * std::sin(lat2);
            const double plat = std::atan2(z, std::sqrt(x * x + y * y)) / k;
            double plon = std::atan2(y, x) / k;
            // Towards the longitude of map_last_point at this moment (the
            // start point, or on azimuthal maps the previous point of the
            // arc, since pjdraw moves it); on maps with a seam towards the
            // previous point of the arc, which the pen carries over the
            // seam.
            const double ref = pen.on() ? last : s->map_last_point[0];
            if (pen.on()) plon += 360 * std::round((ref - plon) / 360);
            if (plon - ref > 180)
                plon -= 360;
            else if (ref - plon > 180)
                plon += 360;
            pen.draw(plon, plat);
            last = plon;
        }
    }
    // The end point, continued from the arc: where the arc went over the
    // seam it comes back as the end point itself.
    const double end = lon + 360 * std::round((last - lon) / 360);
    if (pen.on() && (pen.shift() != 0 || end != lon))
        pen.draw(end, lat);
    else
        pjdraw(s, lon, lat);
    s->map_last_point[0] = lon;
    s->map_last_point[1] = lat;
}

// Steps of one degree are needed only while a segment can still be inside
// the map window: a segment longer than twice the window's diagonal is
// walked in at most that many steps, so that a huge or non-finite
// longitude cannot make a segment take millions of steps.
double most_interpolation_steps(const PlotState *s)
{
    const bool linear = s->proj_type <= 19;
    const double w = linear ? std::fabs(s->axis_scaling[0][1] - s->axis_scaling[0][0]) : 360.0;
    const double h = linear ? std::fabs(s->axis_scaling[1][1] - s->axis_scaling[1][0]) : 180.0;
    const double diagonal = std::hypot(w, h);
    return std::isfinite(diagonal) ? std::clamp(2.0 * diagonal, 2.0, 1e6) : 2.0;
}

void interpolated(PlotState *s, double lon, double lat)
{
    const double x0 = s->map_last_point[0], y0 = s->map_last_point[1];
    const double d = std::sqrt((lon - x0) * (lon - x0) + (lat - y0) * (lat - y0));
    const int n = std::isfinite(d) ? sat_int(std::min(d, most_interpolation_steps(s))) : 0;
    if (n == 0) {
        pjdraw(s, lon, lat);
        s->map_last_point[0] = lon;
        s->map_last_point[1] = lat;
        return;
    }
    const double dx = (lon - x0) / n, dy = (lat - y0) / n;
    double x = x0, y = y0;
    for (int i = 1; i <= n; ++i) {
        x += dx;
        y += dy;
        pjdraw(s, x, y);
    }
    // The end point once more, exactly where the steps may have missed it.
    s->map_last_point[0] = lon;
    s->map_last_point[1] = lat;
    pjdraw(s, lon, lat);
}

// ---- Curves --------------------------------------------------------------------

void curve_symbols(PlotState *s, const double *lon, const double *lat, int n)
{
    const long long stride = std::llabs(static_cast<long long>(s->curve_marker_step));
    for (long long i = 0; i < n; i += stride) {
        double px, py;
        qqpos2(s, lon[i], lat[i], &px, &py);
        dsymbl(s, s->curve_symbol, sat_int(px + 0.5), sat_int(py + 0.5));
    }
}

void curve_line(PlotState *s, const double *lon, const double *lat, int n)
{
    int strokes = sat_int(s->curve_thickness * s->page_unit_factor + 0.5);
    if (strokes < 1) strokes = 1;
    // Offsets 0, +1, -1, +2, -2, ...: the strokes lie evenly on both sides.
    for (int t = 1; t <= strokes; ++t) {
        const int k = t % 2 == 0 ? t / 2 : -(t - 1) / 2;
        s->line_parallel_offset = k / s->page_unit_factor;
        if (s->curve_interpolation != kLinearInterpolation) warnin(s, Warning::LinearInterpolationNeeded);
        // A point that is not finite breaks the line: the next finite point
        // starts a new piece.
        bool broken = true;
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(lon[i]) || !std::isfinite(lat[i])) {
                broken = true;
            } else if (broken || jqqgap(s, lon[i], lon[i - 1], lat[i], lat[i - 1]) != 0) {
                movemp(s, lon[i], lat[i]);
                broken = false;
            } else {
                drawmp(s, lon[i], lat[i]);
            }
        }
    }
    s->line_parallel_offset = 0.0;
}

// ---- Grid ----------------------------------------------------------------------

struct GridLimits {
    double west, east, south, north;
};

GridLimits grid_limits(const PlotState *s)
{
    const int code = s->proj_type;
    if (code <= 19) return {s->axis_scaling[0][0], s->axis_scaling[0][1], s->axis_scaling[1][0], s->axis_scaling[1][1]};
    if (is_azimuthal_projection(code)) return {-180.0, kAzimuthalGridEast, -90.0, 90.0};
    return {-180.0, 180.0, -90.0, 90.0};
}

// The values first + i d within lo..hi, upwards from first and then
// downwards from first - d. A step that is not positive gives none. Each
// walk starts a little before the first value that can lie within lo..hi:
// a first value far outside the range (an origin far beyond the axis
// ends) would otherwise be walked to one step at a time, billions of
// steps that draw nothing. A step that first swallows walks from first.
template <class F>
void grid_values(double first, double d, double lo, double hi, F line)
{
    if (!(d > 0) || !std::isfinite(first)) return;
    const bool moves = first + d != first && first - d != first;
    // Two steps of slack for the rounding of the quotient.
    const double up = moves ? std::max(0.0, std::ceil((lo - first) / d) - 2.0) : 0.0;
    for (double i = up;; i += 1.0) {
        const double v = first + i * d;
        if (v > hi || v == first + (i - 1.0) * d) break;
        if (v >= lo) line(v);
    }
    const double down = moves ? std::max(1.0, std::ceil((first - hi) / d) - 2.0) : 1.0;
    for (double i = down;; i += 1.0) {
        const double v = first - i * d;
        if (v < lo || v == first - (i - 1.0) * d) break;
        if (v <= hi) line(v);
    }
}

// A grid line from (x0 along, fixed) to the end of its range; straight
// lines draw one segment, curved ones one per degree.
template <class P>
void grid_line(PlotState *s, double from, double to, bool straight, P point)
{
    double lon, lat;
    point(from, &lon, &lat);
    movemp(s, lon, lat);
    if (straight) {
        point(to, &lon, &lat);
        pjdraw(s, lon, lat);
        return;
    }
    for (long long i = 0; from + static_cast<double>(i) <= to; ++i) {
        point(from + static_cast<double>(i), &lon, &lat);
        pjdraw(s, lon, lat);
    }
}

} // namespace

void movemp(PlotState *s, double lon, double lat)
{
    s->map_last_point[0] = lon;
    s->map_last_point[1] = lat;
    double px, py;
    qqpos2(s, lon, lat, &px, &py);
    strtqq(s, px, py);
}

void pjdraw(PlotState *s, double lon, double lat)
{
    if (!is_azimuthal_projection(s->proj_type)) {
        double px, py;
        qqpos2(s, lon, lat, &px, &py);
        connqq(s, px, py);
        return;
    }
    double a1 = s->map_last_point[0], p1 = s->map_last_point[1];
    double a2 = lon, p2 = lat;
    s->map_last_point[0] = lon;
    s->map_last_point[1] = lat;
    azipxy(s, &a1, &p1);
    azipxy(s, &a2, &p2);
    const int r = aziclp(s, &p1, &p2);
    if (r == -1) return;
    double px, py;
    if (r == 1) {
        azimuthal_plot_point(s, a1, p1, &px, &py);
        strtqq(s, px, py);
    }
    azimuthal_plot_point(s, a2, p2, &px, &py);
    connqq(s, px, py);
}

void drawmp(PlotState *s, double lon, double lat)
{
    int mode = s->map_line_mode;
    if (s->proj_type == kProjLinear && mode != kGreatCircle) mode = kStraight;
    switch (mode) {
    case kInterpolated: interpolated(s, lon, lat); break;
    case kGreatCircle: great_circle(s, lon, lat); break;
    default: pjdraw(s, lon, lat); break;
    }
}

extern "C" {

VXL_API void mapmod(const char *keyword)
{
    PlotState *s = chkini("mapmod");
    const int i = jqqind(s, "STRA+INTE+GREA", 3, keyword);
    if (i != 0) s->map_line_mode = i - 1;
}

VXL_API void curvmp(const double *lon, const double *lat, int n)
{
    PlotState *s = jqqlev(2, 3, "curvmp");
    if (s == nullptr) return;
    s->legend_entry_is_area = 0;
    if (n <= 0 || lon == nullptr || lat == nullptr) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    if (jqqlog(s, lon, lat, n) != 0) return;

    const int saved_check = s->curve_check_points;
    const CurveCycle cycle = curve_cycle_begin(s);
    chkscl(s, lon, lat, n);
    const bool clip = !is_elliptical_projection(s->proj_type);
    if (clip) sclpax(s, 0);
    s->curve_check_points = 0;

    if (s->curve_marker_step != 0) curve_symbols(s, lon, lat, n);
    if (s->curve_marker_step >= 0) curve_line(s, lon, lat, n);

    curve_cycle_end(s, cycle);
    s->curve_check_points = saved_check;
    curve_count_attributes(s);
    if (clip) sclpax(s, 1);
}

VXL_API void gridmp(int nx, int ny)
{
    PlotState *s = jqqlev(2, 3, "gridmp");
    if (s == nullptr) return;
    const int code = s->proj_type;
    const GridLimits g = grid_limits(s);
    // More grid lines than the axis has plot units would only fill the map
    // (and could take hours): such a count is refused.
    const auto too_many = [](double lo, double hi, double step, int n, int len) {
        const double lines = std::fabs(hi - lo) / (std::fabs(step) / n);
        return n > 0 && step != 0 && !(lines <= std::fabs(static_cast<double>(len)) + 1.0);
    };
    if (too_many(g.west, g.east, s->axis_scaling[0][3], nx, s->axis_length[0]) ||
        too_many(g.south, g.north, s->axis_scaling[1][3], ny, s->axis_length[1])) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const bool clip = !is_elliptical_projection(code);
    const bool straight = code <= 9;
    const int colour = s->colour_current;
    if (clip) sclpax(s, 0);
    // The label steps of grafmp may carry either sign; the grid walks by
    // their magnitude, so that it always ends.
    if (ny > 0) {
        const double d = std::fabs(s->axis_scaling[1][3]) / ny;
        grid_values(s->axis_scaling[1][2], d, g.south, g.north, [&](double lat) {
            grid_line(s, g.west, g.east, straight, [lat](double v, double *x, double *y) {
                *x = v;
                *y = lat;
            });
        });
    }
    if (nx > 0) {
        const double d = std::fabs(s->axis_scaling[0][3]) / nx;
        grid_values(s->axis_scaling[0][2], d, g.west, g.east, [&](double lon) {
            grid_line(s, g.south, g.north, straight, [lon](double v, double *x, double *y) {
                *x = lon;
                *y = v;
            });
        });
    }
    if (clip) sclpax(s, 1);
    if (s->colour_current != colour) qqsclr(s, colour);
}

} // extern "C"
