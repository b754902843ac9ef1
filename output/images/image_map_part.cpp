// The part of mapimg's picture that the axis system shows: on axes whose
// plot x follows the user x alone and plot y the user y alone, found by
// narrowing the user values to those that reach the clip and mapping them
// back to pixels; elsewhere the whole picture. And the cells that part is
// drawn as, by the thinning rule that incfil's pictures follow too.
#include "output/images/image_map_part.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/map_projections.h"
#include "kernel/numeric.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"

namespace vx::images {

namespace {

// A picture is shown at the size it has on the page, so pixels beyond
// what that holds at the page's resolution are never seen; and a tiny file
// may declare a picture of thousands of megapixels. So a picture on a
// PostScript or PDF page is held to its box (its image raster), and one
// that mapimg draws to its place in the axis system (its cells): at least
// one pixel per plot unit, since PDF counts its resolution in points. The
// rows are thinned on their way in: each pixel kept takes the first image
// pixel that falls into it.
constexpr double kFewestPixelsPerUnit = 1.0;

// The length on the page, in plot units, of the line from pixel point
// (p0, q0) to (p1, q1): the chords between points along it, as a map
// projection bends it. Not finite when a point has no place on the page.
double page_length(PlotState *s, const PixelMap &m, double p0, double q0, double p1, double q1)
{
    constexpr int kChords = 16;
    double length = 0.0, last_x = 0.0, last_y = 0.0;
    for (int k = 0; k <= kChords; ++k) {
        const double t = static_cast<double>(k) / kChords;
        double ux, uy, x, y;
        m.user(p0 + t * (p1 - p0), q0 + t * (q1 - q0), &ux, &uy);
        qqpos2(s, ux, uy, &x, &y);
        if (k > 0) length += std::hypot(x - last_x, y - last_y);
        last_x = x;
        last_y = y;
    }
    return length;
}


// Axis systems whose plot x follows the user x alone and plot y the user
// y alone (from lat0 to lat1), each monotonically: linear and logarithmic
// axes (unless values that are not positive take a replacement's place)
// and the cylindrical projections but the transverse and the oblique one;
// the equal-area one only short of the poles, beyond which it folds the
// latitudes back.
bool separable_axes(const PlotState *s, double lat0, double lat1)
{
    const int type = s->axis_system_type, proj = s->proj_type;
    if (type == AXIS_POLAR || type == AXIS_SMITH) return false;
    if (type != AXIS_CARTESIAN && proj != 0) {
        if (proj == kProjEqualArea) return lat0 >= -90.0 && lat1 <= 90.0;
        return is_cylindrical_projection(proj) && proj != kProjTransverse && proj != kProjOblique;
    }
    return s->axis_log_replace_on != 1 || (s->axis_scale_log[0] != 1 && s->axis_scale_log[1] != 1);
}

// The plot coordinate on axis (0 x, 1 y) of the user value u.
double plot_coordinate(PlotState *s, int axis, double u)
{
    double x, y;
    if (axis == 0)
        qqpos2(s, u, 1.0, &x, &y);
    else
        qqpos2(s, 1.0, u, &x, &y);
    return axis == 0 ? x : y;
}

// Finite doubles in their order as integers (-0 and +0 as one): halving
// between the ranks of two values ends at neighbouring values in 64 steps,
// however far apart they lie (a picture may span every finite value).
int64_t value_rank(double v)
{
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? -(bits & INT64_MAX) : bits;
}

double ranked_value(int64_t rank)
{
    const int64_t bits = rank < 0 ? (-rank) | INT64_MIN : rank;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Where p turns from false to true along lo..hi, finite values (p does so
// once at most): *before, lo or the value where p is still false, and
// *after, the next value, where it is true. False when p stays false.
template <typename Predicate>
bool turn(double lo, double hi, Predicate p, double *before, double *after)
{
    if (p(lo)) {
        *before = *after = lo;
        return true;
    }
    if (!p(hi)) return false;
    int64_t below = value_rank(lo), above = value_rank(hi);
    // The difference as unsigned: across all finite values it passes
    // INT64_MAX.
    uint64_t gap = static_cast<uint64_t>(above) - static_cast<uint64_t>(below);
    while (gap > 1) {
        const int64_t mid = below + static_cast<int64_t>(gap / 2);
        (p(ranked_value(mid)) ? above : below) = mid;
        gap = static_cast<uint64_t>(above) - static_cast<uint64_t>(below);
    }
    *before = ranked_value(below);
    *after = ranked_value(above);
    return true;
}

// Narrow *lo..*hi, user values on axis, to those whose plot coordinates
// lie within from..to: as the coordinate follows the value monotonically,
// one interval, never narrower than it is. False when there are none.
// *known is made false when the axis gives no finite coordinates to go by.
bool shown_values(PlotState *s, int axis, double from, double to, double *lo, double *hi, bool *known)
{
    // A logarithmic axis shows no value that is not positive.
    if (s->axis_scale_log[axis] == 1) *lo = std::max(*lo, DBL_MIN);
    if (!(*lo <= *hi)) return false;
    const double g_lo = plot_coordinate(s, axis, *lo), g_hi = plot_coordinate(s, axis, *hi);
    if (!std::isfinite(g_lo) || !std::isfinite(g_hi)) {
        *known = false;
        return true;
    }
    // The coordinate enters from..to at one side and leaves it at the
    // other, which first as it rises or falls.
    const bool rising = g_lo <= g_hi;
    const auto enters = [&](double u) {
        const double g = plot_coordinate(s, axis, u);
        return rising ? g >= from : g <= to;
    };
    const auto leaves = [&](double u) {
        const double g = plot_coordinate(s, axis, u);
        return rising ? g > to : g < from;
    };
    double before, after;
    if (leaves(*lo) || !turn(*lo, *hi, enters, &before, &after)) return false;
    const double first = before;
    if (turn(*lo, *hi, leaves, &before, &after)) *hi = after;
    *lo = first;
    return true;
}

// The pixels of a picture of w x h whose squares meet the pixel points
// of the user rectangle x0..x1, y0..y1 (bounds in that order), and one
// more on each side for the rounding.
PixelWindow pixels_within(const PixelMap &m, double x0, double x1, double y0, double y1, int w, int h)
{
    const PixelWindow whole{0, 0, w, h};
    // Pixels so large that the determinant passes the largest double are
    // inverted through the mapping scaled down, their points scaled back.
    double scale = 1.0, det = m.a * m.d - m.b * m.c;
    if (std::isinf(det)) {
        scale = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
        det = (m.a / scale) * (m.d / scale) - (m.b / scale) * (m.c / scale);
    }
    if (!std::isfinite(det) || det == 0.0) return whole;
    const double a = m.a / scale, b = m.b / scale, c = m.c / scale, d = m.d / scale;
    double p0 = HUGE_VAL, p1 = -HUGE_VAL, q0 = HUGE_VAL, q1 = -HUGE_VAL;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) {
            // In the scaled units; a point beyond the largest double in
            // pixel units lies beyond every pixel: its infinity is held to
            // the picture below.
            const double dx = x / scale - m.e / scale, dy = y / scale - m.f / scale;
            const double p = (d * dx - c * dy) / det;
            const double q = (a * dy - b * dx) / det;
            if (std::isnan(p) || std::isnan(q)) return whole;
            p0 = std::min(p0, p);
            p1 = std::max(p1, p);
            q0 = std::min(q0, q);
            q1 = std::max(q1, q);
        }
    // Pixel j spans j - 0.5 .. j + 0.5: the first that reaches v and the
    // one past the last, within 0..n.
    const auto index = [](double v, int n) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n))); };
    const int j0 = index(std::ceil(p0 - 1.5), w), j1 = index(std::floor(p1 + 1.5) + 1.0, w);
    const int i0 = index(std::ceil(q0 - 1.5), h), i1 = index(std::floor(q1 + 1.5) + 1.0, h);
    if (j0 >= j1 || i0 >= i1) return PixelWindow{0, 0, 0, 0};
    return PixelWindow{j0, i0, j1 - j0, i1 - i0};
}

} // namespace

int shown_pixels(int image, double span, double resolution)
{
    const double per_unit = std::max(resolution, kFewestPixelsPerUnit);
    const double most = std::max(1.0, std::ceil(std::fabs(span) * per_unit));
    return image <= most ? image : sat_int(most);
}

// The part of mapimg's picture of w x h pixels that can show. Each pixel
// is drawn as the plot rectangle between its corners P1 and P3, so on axes
// whose plot x follows the user x alone and plot y the user y (both
// monotonically) it shows when the user rectangle between them meets the
// user values that reach the clip of the axis system; on an elliptical map
// when that rectangle meets the map's window, else the pixel is left out.
// That rectangle lies within a pixel's width (|a| + |c|) and height (|b| +
// |d|) in user units of the pixel itself. The whole picture where that
// does not tell: other projections, polar axes and Smith charts, a 3D
// plane, the plot transformation.
PixelWindow shown_part(PlotState *s, const PixelMap &m, int w, int h)
{
    const PixelWindow whole{0, 0, w, h};
    const PixelWindow none{0, 0, 0, 0};
    if (s->plot3d_plane_state != 0 || s->coord_transform_on != 0) return whole;
    // The user values that the picture spans. A mapping may carry it past
    // the largest double; what shows of it lies among the finite values,
    // so the search below runs over those that the picture spans.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const double p : {-0.5, w - 0.5})
        for (const double q : {-0.5, h - 0.5}) {
            double x, y;
            m.user(p, q, &x, &y);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
        // A corner's terms may pass the largest double in opposite
        // directions; the sum of each term's own range never meets that.
        const auto range = [](double k, double v0, double v1, double *lo, double *hi) {
            *lo = std::min(k * v0, k * v1);
            *hi = std::max(k * v0, k * v1);
        };
        double ap0, ap1, cq0, cq1, bp0, bp1, dq0, dq1;
        range(m.a, -0.5, w - 0.5, &ap0, &ap1);
        range(m.c, -0.5, h - 0.5, &cq0, &cq1);
        range(m.b, -0.5, w - 0.5, &bp0, &bp1);
        range(m.d, -0.5, h - 0.5, &dq0, &dq1);
        x0 = ap0 + cq0 + m.e;
        x1 = ap1 + cq1 + m.e;
        y0 = bp0 + dq0 + m.f;
        y1 = bp1 + dq1 + m.f;
        if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) return whole;
    }
    const auto finite = [](double v) { return std::clamp(v, -DBL_MAX, DBL_MAX); };
    x0 = finite(x0);
    x1 = finite(x1);
    y0 = finite(y0);
    y1 = finite(y1);
    if (is_elliptical_projection(s->proj_type)) {
        const double(&range)[3][4] = s->axis_scaling;
        x0 = std::max(x0, std::min(range[0][0], range[0][1]));
        x1 = std::min(x1, std::max(range[0][0], range[0][1]));
        y0 = std::max(y0, std::min(range[1][0], range[1][1]));
        y1 = std::min(y1, std::max(range[1][0], range[1][1]));
        if (!(x0 <= x1 && y0 <= y1)) return none;
    } else if (separable_axes(s, y0, y1)) {
        double cx0, cy0, cx1, cy1;
        vx_axis_clip_bounds(s, &cx0, &cy0, &cx1, &cy1);
        // The clip is in absolute plot units; a device pixel's rounding
        // beyond it may still be painted.
        const double margin = 1.0 + 1.0 / std::max(s->dev_resolution, 0.01);
        bool known = true;
        if (!shown_values(s, 0, cx0 - s->origin_x - margin, cx1 - s->origin_x + margin, &x0, &x1, &known) ||
            !shown_values(s, 1, cy0 - s->origin_y - margin, cy1 - s->origin_y + margin, &y0, &y1, &known))
            return none;
        if (!known) return whole;
    } else {
        return whole;
    }
    const double grow_x = std::fabs(m.a) + std::fabs(m.c), grow_y = std::fabs(m.b) + std::fabs(m.d);
    return pixels_within(m, finite(x0 - grow_x), finite(x1 + grow_x), finite(y0 - grow_y), finite(y1 + grow_y), w, h);
}

// The cells of the part shown of mapimg's picture: its pixels, or fewer
// along a side whose lines on the page (both edges and the middle, the
// longest counts) show fewer. A line of no finite length (a point of it
// has no place on the page, or the mapping carries it past the largest
// double) counts as long as the page's diagonal, the longest straight
// line that the page shows: what it costs follows the page.
void map_cells(PlotState *s, const PixelMap &m, const PixelWindow &part, int *cells_w, int *cells_h)
{
    const double diagonal = std::hypot(static_cast<double>(s->page_width), static_cast<double>(s->page_height));
    const auto length = [&](double p0, double q0, double p1, double q1) {
        const double l = page_length(s, m, p0, q0, p1, q1);
        return std::isfinite(l) ? l : diagonal;
    };
    double across = 0.0, down = 0.0;
    const double left = part.x - 0.5, right = (part.x + part.w) - 0.5;
    const double top = part.y - 0.5, bottom = (part.y + part.h) - 0.5;
    for (const double f : {0.0, 0.5, 1.0}) {
        const double p = (part.x + f * part.w) - 0.5, q = (part.y + f * part.h) - 0.5;
        across = std::max(across, length(left, q, right, q));
        down = std::max(down, length(p, top, p, bottom));
    }
    *cells_w = shown_pixels(part.w, across, s->dev_resolution);
    *cells_h = shown_pixels(part.h, down, s->dev_resolution);
}

} // namespace vx::images
