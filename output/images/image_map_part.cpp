// The part of mapimg's picture that the axis system shows: on axes whose
// plot x follows the user x alone and plot y the user y alone, found by
// narrowing the user values to those that reach the clip (on a 3D plane
// and under the plot transformation, the plot points that the page's clip
// takes back) and mapping them back to pixels; elsewhere the whole
// picture. And the cells that part is drawn as, by the thinning rule that
// incfil's pictures follow too.
#include "output/images/image_map_part.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/line_pipeline.h"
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
// one pixel per plot unit on a page of the default size, since PDF counts
// its resolution in points. A larger page is fitted into a picture of the
// same size (its resolution falls as it grows), so it keeps as many across
// its diagonal as the default page has: a page of 65536 plot units would
// otherwise hold a picture of 65536 x 65536 cells that its device shows on
// some 600 x 600. The rows are thinned on their way in: each pixel kept
// takes the first image pixel that falls into it.
constexpr double kFewestPixelsPerUnit = 1.0;
const double kDefaultPageDiagonal = std::hypot(2969.0, 2099.0);

// Chords of a line whose length on the page is measured.
constexpr int kChords = 16;

// Plot coordinates of the axis systems lie within this many plot units of
// the origin: farther user values are held there.
constexpr double kPlotReach = 1e6;

// The length on the page, in plot units, of the line from pixel point
// (p0, q0) to (p1, q1): the chords between points along it, as a map
// projection bends it. Not finite when a point has no place on the page.
double page_length(PlotState *s, const PixelMap &m, double p0, double q0, double p1, double q1)
{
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

// Where drawing can reach the page while the picture is drawn: the clip
// of that time (absolute plot units) grown by margin, for a device pixel's
// rounding beyond it; and the ways a plot point takes to the page
// (page_place): under the plot transformation two, with it and without.
struct PageReach {
    double x0, y0, x1, y1, margin;
    int ways;
};

PageReach page_reach(const PlotState *s)
{
    PageReach r{};
    vx_axis_clip_bounds(s, &r.x0, &r.y0, &r.x1, &r.y1);
    r.margin = 1.0 + 1.0 / std::max(s->dev_resolution, 0.01);
    r.ways = s->coord_transform_on == 1 ? 2 : 1;
    return r;
}

// The homogeneous page place h of the absolute plot point p (x, y, w) by
// way 0 or 1: through the projection onto a 3D plane, and by way 1 the
// plot transformation too. Lines and areas take the transformation; the
// boxes of upright pixels and the devices' own fills of triangles and
// polygons do not. Linear in p.
void page_place(const PlotState *s, int way, const double p[3], double h[3])
{
    if (way == 1) {
        vx_page_place(s, p, h);
    } else if (s->plot3d_plane_state == 1) {
        vx_plane_place(s, p, h);
    } else {
        std::copy(p, p + 3, h);
    }
}

// The sides of what the page shows, as forms on h that are >= 0 there: in
// front of the eye (W at least w_min), and X and Y within the grown clip.
void shown_sides(const PageReach &r, double sides[5][3])
{
    vx_shown_sides(r.x0 - r.margin, r.y0 - r.margin, r.x1 + r.margin, r.y1 + r.margin, sides);
}

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The box, in plot units without the origin, of the plot points that can
// reach the page by any way: the clip taken back through the projection
// and the transformation (a convex region each). A side that lies beyond
// the plot coordinates' reach is infinite. False when no point can reach
// the page; *known is made false when the projection gives no finite
// numbers to go by.
bool reach_box(const PlotState *s, const PageReach &r, double box[4], bool *known)
{
    const double ox = s->origin_x, oy = s->origin_y;
    const double reach[4] = {ox - kPlotReach, oy - kPlotReach, ox + kPlotReach, oy + kPlotReach};
    double sides[5][3];
    shown_sides(r, sides);
    bool any = false;
    for (int way = 0; way < r.ways; ++way) {
        const double origin[3] = {0.0, 0.0, 1.0}, along_x[3] = {1.0, 0.0, 0.0}, along_y[3] = {0.0, 1.0, 0.0};
        double h0[3], hx[3], hy[3];
        page_place(s, way, origin, h0);
        page_place(s, way, along_x, hx);
        page_place(s, way, along_y, hy);
        VxConvex c = VxConvex::box(reach[0], reach[1], reach[2], reach[3]);
        // In front of the eye: W at least a trillionth of its size there.
        double w_size = 0.0;
        for (int i = 0; i < 4; ++i) w_size = std::max(w_size, std::fabs(h0[2] + c.x[i] * hx[2] + c.y[i] * hy[2]));
        if (!(w_size > 0.0) || !std::isfinite(w_size)) {
            *known = false;
            return true;
        }
        for (int k = 0; k < 5 && c.n > 0; ++k)
            if (!c.keep(dot3(sides[k], h0) - (k == 0 ? 1e-12 * w_size : 0.0), dot3(sides[k], hx), dot3(sides[k], hy))) {
                *known = false;
                return true;
            }
        if (c.n == 0) continue;
        double x0, y0, x1, y1;
        c.bounds(&x0, &y0, &x1, &y1);
        // What reaches the edge of the plot coordinates' reach reaches on.
        const double b[4] = {x0 <= reach[0] ? -HUGE_VAL : x0 - ox, y0 <= reach[1] ? -HUGE_VAL : y0 - oy,
                             x1 >= reach[2] ? HUGE_VAL : x1 - ox, y1 >= reach[3] ? HUGE_VAL : y1 - oy};
        for (int i = 0; i < 4; ++i) box[i] = !any ? b[i] : i < 2 ? std::min(box[i], b[i]) : std::max(box[i], b[i]);
        any = true;
    }
    return any;
}

// The length on the page of what shows of the line from pixel point
// (p0, q0) to (p1, q1): of each chord between points along it, the part
// in front of the eye and within the clip, by the way that shows most.
double shown_length(PlotState *s, const PixelMap &m, const PageReach &r, double p0, double q0, double p1,
                    double q1)
{
    double plot[kChords + 1][3];
    for (int k = 0; k <= kChords; ++k) {
        const double t = static_cast<double>(k) / kChords;
        double ux, uy;
        m.user(p0 + t * (p1 - p0), q0 + t * (q1 - q0), &ux, &uy);
        qqpos2(s, ux, uy, &plot[k][0], &plot[k][1]);
        plot[k][0] += s->origin_x;
        plot[k][1] += s->origin_y;
        plot[k][2] = 1.0;
    }
    double sides[5][3];
    shown_sides(r, sides);
    double most = 0.0;
    for (int way = 0; way < r.ways; ++way) {
        double h[kChords + 1][3];
        for (int k = 0; k <= kChords; ++k) page_place(s, way, plot[k], h[k]);
        double length = 0.0;
        for (int k = 0; k < kChords; ++k) {
            const double *a = h[k], *b = h[k + 1];
            const double w_min = 1e-12 * std::max(std::fabs(a[2]), std::fabs(b[2]));
            double lo = 0.0, hi = 1.0;
            for (int i = 0; i < 5; ++i) {
                const double fa = dot3(sides[i], a) - (i == 0 ? w_min : 0.0);
                const double fb = dot3(sides[i], b) - (i == 0 ? w_min : 0.0);
                vx_keep_where(fa, fb - fa, &lo, &hi);
            }
            if (!(lo <= hi)) continue;
            double x[2], y[2];
            for (const int e : {0, 1}) {
                const double t = e == 0 ? lo : hi;
                const double w = a[2] + t * (b[2] - a[2]);
                x[e] = (a[0] + t * (b[0] - a[0])) / w;
                y[e] = (a[1] + t * (b[1] - a[1])) / w;
            }
            const double l = std::hypot(x[1] - x[0], y[1] - y[0]);
            if (std::isfinite(l)) length += l;
        }
        most = std::max(most, length);
    }
    return most;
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

// The pixels of a picture of w x h pixels whose pixel points p0..p1 by
// q0..q1 (in that order) reach, and one more on each side for the
// rounding: pixel j spans j - 0.5 .. j + 0.5.
PixelWindow pixels_of_points(double p0, double p1, double q0, double q1, int w, int h)
{
    // The first that reaches v and the one past the last, within 0..n.
    const auto index = [](double v, int n) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n))); };
    const int j0 = index(std::ceil(p0 - 1.5), w), j1 = index(std::floor(p1 + 1.5) + 1.0, w);
    const int i0 = index(std::ceil(q0 - 1.5), h), i1 = index(std::floor(q1 + 1.5) + 1.0, h);
    if (j0 >= j1 || i0 >= i1) return PixelWindow{0, 0, 0, 0};
    return PixelWindow{j0, i0, j1 - j0, i1 - i0};
}

// The determinant of the mapping's pixel steps, of the mapping scaled down
// by *scale where the determinant itself would pass the largest double.
// 0 (or not finite) where the mapping lays every pixel along one line.
double scaled_determinant(const PixelMap &m, double *scale)
{
    *scale = 1.0;
    const double det = m.a * m.d - m.b * m.c;
    // Both products past the largest double leave inf - inf.
    if (std::isfinite(det)) return det;
    *scale = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
    return (m.a / *scale) * (m.d / *scale) - (m.b / *scale) * (m.c / *scale);
}

bool folded(const PixelMap &m)
{
    double scale;
    const double det = scaled_determinant(m, &scale);
    return !std::isfinite(det) || det == 0.0;
}

// pixels_within for a mapping that lays every pixel along one line (or on
// one point): the pixel points whose user points lie within x0..x1 by
// y0..y1 form a strip, which the picture cuts short; the box of that.
PixelWindow pixels_in_strip(const PixelMap &m, double x0, double x1, double y0, double y1, int w, int h)
{
    VxConvex c = VxConvex::box(-0.5, -0.5, w - 0.5, h - 0.5);
    // x0 <= a p + c q + e, and the other three, as k0 + k1 + k2 p + k3 q
    // >= 0 (two constant terms): each scaled by its largest term, as their
    // sum may pass the largest double, and eased by their rounding.
    const double forms[4][4] = {
        {m.e, -x0, m.a, m.c}, {-m.e, x1, -m.a, -m.c}, {m.f, -y0, m.b, m.d}, {-m.f, y1, -m.b, -m.d}};
    for (const auto &f : forms) {
        const double scale = std::max({std::fabs(f[0]), std::fabs(f[1]), std::fabs(f[2]), std::fabs(f[3])});
        if (!(scale > 0.0)) continue;
        const double k0 = f[0] / scale, k1 = f[1] / scale, k2 = f[2] / scale, k3 = f[3] / scale;
        const double rounding =
            1e-12 * (std::fabs(k0) + std::fabs(k1) + (std::fabs(k2) * w + std::fabs(k3) * h));
        if (!c.keep(k0 + k1 + rounding, k2, k3)) return PixelWindow{0, 0, w, h};
        if (c.n == 0) return PixelWindow{0, 0, 0, 0};
    }
    double p0, q0, p1, q1;
    c.bounds(&p0, &q0, &p1, &q1);
    return pixels_of_points(p0, p1, q0, q1, w, h);
}

// The pixels of a picture of w x h whose squares meet the pixel points
// of the user rectangle x0..x1, y0..y1 (bounds in that order), and one
// more on each side for the rounding.
PixelWindow pixels_within(const PixelMap &m, double x0, double x1, double y0, double y1, int w, int h)
{
    const PixelWindow whole{0, 0, w, h};
    // Pixels so large that the determinant passes the largest double are
    // inverted through the mapping scaled down, their points scaled back.
    double scale;
    const double det = scaled_determinant(m, &scale);
    if (!std::isfinite(det) || det == 0.0) return pixels_in_strip(m, x0, x1, y0, y1, w, h);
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
    return pixels_of_points(p0, p1, q0, q1, w, h);
}

} // namespace

bool MapSight::may_show(double ux0, double uy0, double ux1, double uy1) const
{
    if (!bounded) return true;
    return std::max(ux0, ux1) >= x0 && std::min(ux0, ux1) <= x1 && std::max(uy0, uy1) >= y0 &&
           std::min(uy0, uy1) <= y1;
}

double cells_per_unit(const PlotState *s)
{
    const double page = std::hypot(static_cast<double>(s->page_width), static_cast<double>(s->page_height));
    const double fewest =
        page > kDefaultPageDiagonal ? kFewestPixelsPerUnit * kDefaultPageDiagonal / page : kFewestPixelsPerUnit;
    return std::max(s->dev_resolution, fewest);
}

int shown_pixels(int image, double span, double per_unit)
{
    const double most = std::max(1.0, std::ceil(std::fabs(span) * per_unit));
    return image <= most ? image : sat_int(most);
}

// What can show of mapimg's picture of w x h pixels. Each pixel is drawn as
// the plot rectangle between its corners P1 and P3, so on axes whose plot
// x follows the user x alone and plot y the user y (both monotonically) it
// shows when the user rectangle between them meets the user values that
// reach the clip of the axis system, or on a 3D plane and under the plot
// transformation the plot points that can reach the page's clip; on an
// elliptical map when that rectangle meets the map's window, else the
// pixel is left out. That rectangle lies within a pixel's width (|a| +
// |c|) and height (|b| + |d|) in user units of the pixel itself. The whole
// picture where that does not tell: other projections, polar axes and
// Smith charts.
MapSight shown_part(PlotState *s, const PixelMap &m, int w, int h)
{
    MapSight sight;
    sight.part = PixelWindow{0, 0, w, h};
    const bool plain = s->plot3d_plane_state == 0 && s->coord_transform_on == 0;
    sight.by_what_shows = !plain || folded(m);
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
        if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) return sight;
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
        if (!(x0 <= x1 && y0 <= y1)) {
            sight.part = PixelWindow{0, 0, 0, 0};
            return sight;
        }
    } else if (separable_axes(s, y0, y1)) {
        // The plot coordinates (without the origin) that can show.
        double from[2], to[2];
        const PageReach reach = page_reach(s);
        bool known = true;
        if (plain) {
            from[0] = reach.x0 - s->origin_x - reach.margin;
            to[0] = reach.x1 - s->origin_x + reach.margin;
            from[1] = reach.y0 - s->origin_y - reach.margin;
            to[1] = reach.y1 - s->origin_y + reach.margin;
        } else {
            double box[4] = {0.0, 0.0, 0.0, 0.0};
            if (!reach_box(s, reach, box, &known)) {
                sight.part = PixelWindow{0, 0, 0, 0};
                return sight;
            }
            from[0] = box[0];
            from[1] = box[1];
            to[0] = box[2];
            to[1] = box[3];
        }
        if (known && (!shown_values(s, 0, from[0], to[0], &x0, &x1, &known) ||
                      !shown_values(s, 1, from[1], to[1], &y0, &y1, &known))) {
            sight.part = PixelWindow{0, 0, 0, 0};
            return sight;
        }
        if (!known) return sight;
        sight.bounded = true;
        sight.x0 = x0;
        sight.x1 = x1;
        sight.y0 = y0;
        sight.y1 = y1;
    } else {
        return sight;
    }
    const double grow_x = std::fabs(m.a) + std::fabs(m.c), grow_y = std::fabs(m.b) + std::fabs(m.d);
    sight.part =
        pixels_within(m, finite(x0 - grow_x), finite(x1 + grow_x), finite(y0 - grow_y), finite(y1 + grow_y), w, h);
    return sight;
}

// The cells of the part shown of mapimg's picture: its pixels, or fewer
// along a side whose lines on the page (both edges and the middle, the
// longest counts) show fewer; where the mapping folds the picture onto a
// line, as many in all as the line shows. A line of no finite length (a point of it
// has no place on the page, or the mapping carries it past the largest
// double) counts as long as the page's diagonal, the longest straight
// line that the page shows: what it costs follows the page. Where the
// sight says so, only what shows of a line counts; and no line counts as
// longer than the diagonal of the clip grown by its margin.
void map_cells(PlotState *s, const PixelMap &m, const MapSight &sight, int *cells_w, int *cells_h)
{
    const PixelWindow &part = sight.part;
    const PageReach reach = page_reach(s);
    const double diagonal = std::hypot(static_cast<double>(s->page_width), static_cast<double>(s->page_height));
    const double longest =
        std::hypot(reach.x1 - reach.x0 + 2.0 * reach.margin, reach.y1 - reach.y0 + 2.0 * reach.margin);
    const auto length = [&](double p0, double q0, double p1, double q1) {
        if (sight.by_what_shows) return shown_length(s, m, reach, p0, q0, p1, q1);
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
    const double per_unit = cells_per_unit(s);
    *cells_w = shown_pixels(part.w, std::min(across, longest), per_unit);
    *cells_h = shown_pixels(part.h, std::min(down, longest), per_unit);
    // A mapping that lays every pixel along one line gives its picture no
    // area: its rows and columns run along the same line of the page, which
    // shows as many cells as it is long; both sides are thinned alike to
    // that many, so that the cells stay short along the line.
    const double along = std::ceil(std::max(std::min(across, longest), std::min(down, longest)) * per_unit) + 1.0;
    const double cells = static_cast<double>(*cells_w) * *cells_h;
    if (folded(m) && cells > along && std::isfinite(along)) {
        const double f = std::sqrt(along / cells);
        *cells_w = std::max(1, static_cast<int>(std::ceil(*cells_w * f)));
        *cells_h = std::max(1, static_cast<int>(std::ceil(*cells_h * f)));
    }
}

} // namespace vx::images
