// Clipping of segments to the clipping rectangle and the clipping circle.
#include "kernel/clipping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/point_loops.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"

namespace {

// Tolerance of the rectangle codes: a point this close outside a bound
// still counts as inside, so that a point moved onto a bound stays there.
constexpr double kBoundSlack = 0.001;
// The circle clip works to single-precision 0.1 plot units.
constexpr double kCircleSlack = static_cast<double>(0.1f);
// A point is moved to the boundary at most twice per axis and end; more
// moves only happen with coordinates so large that the arithmetic
// overflows, and then the segment is dropped.
constexpr int kMaxBoundaryMoves = 8;
constexpr int kMaxHalvings = 20;

int axis_code(double v, int lo, int hi)
{
    if (v < lo - kBoundSlack) return 1;
    if (v <= hi + kBoundSlack) return 2;
    return 3; // above, or not a number
}

bool finite4(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The box around the clipping circle.
void circle_bounds(const PlotState *s, double *x1, double *y1, double *x2, double *y2)
{
    *x1 = s->clip_circle[0] - s->clip_circle[2];
    *x2 = s->clip_circle[0] + s->clip_circle[2];
    *y1 = s->clip_circle[1] - s->clip_circle[2];
    *y2 = s->clip_circle[1] + s->clip_circle[2];
}

bool is_conical(int proj_type) { return proj_type >= 20 && proj_type <= 29; }
bool is_azimuthal(int proj_type) { return proj_type >= 30 && proj_type <= 39; }


// Roots t of |p + t (q - p)| = r for the circle of radius r about the
// origin, in ascending order. Returns the number of real roots (0, 1, 2).
int circle_roots(double px, double py, double qx, double qy, double r, double t[2])
{
    const double dx = qx - px, dy = qy - py;
    const double a = dx * dx + dy * dy;
    if (!(a > 0.0) || !(r > 0.0)) return 0;
    const double b = 2.0 * (px * dx + py * dy);
    const double c = px * px + py * py - r * r;
    const double disc = b * b - 4.0 * a * c;
    if (!(disc >= 0.0)) return 0;
    if (disc == 0.0) {
        t[0] = -b / (2.0 * a);
        return 1;
    }
    // The stable pair of formulas: no cancellation in either root.
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    double t1 = q / a, t2 = (q != 0.0) ? c / q : -t1;
    if (t1 > t2) std::swap(t1, t2);
    t[0] = t1;
    t[1] = t2;
    return 2;
}

// The boundary point between an inside point (relative to the centre) and
// an outside one: by halving, as the plot devices expect; by the exact
// crossing when halving does not get within the slack.
void circle_boundary(double r, double inx, double iny, double outx, double outy, double *bx, double *by)
{
    double lox = inx, loy = iny, hix = outx, hiy = outy;
    for (int k = 0; k < kMaxHalvings; ++k) {
        const double mx = 0.5 * (lox + hix), my = 0.5 * (loy + hiy);
        const double d = std::hypot(mx, my);
        if (std::fabs(d - r) < kCircleSlack) {
            *bx = mx;
            *by = my;
            return;
        }
        if (d <= r) {
            lox = mx;
            loy = my;
        } else {
            hix = mx;
            hiy = my;
        }
    }
    double t[2];
    const int n = circle_roots(inx, iny, outx, outy, r, t);
    // The inside point gives a negative root and a root in 0..1.
    double u = (n == 2) ? t[1] : (n == 1 ? t[0] : 0.0);
    u = std::clamp(u, 0.0, 1.0);
    *bx = inx + u * (outx - inx);
    *by = iny + u * (outy - iny);
}

// Liang-Barsky: the fractions of the segment a -> b inside the rectangle.
bool span_in_rect(double ax, double ay, double bx, double by, double x1, double y1, double x2, double y2,
                  double *t_in, double *t_out)
{
    double lo = 0.0, hi = 1.0;
    const double d[2] = {bx - ax, by - ay};
    const double a[2] = {ax, ay};
    const double mins[2] = {x1, y1}, maxs[2] = {x2, y2};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (a[k] < mins[k] || a[k] > maxs[k]) return false;
            continue;
        }
        double ta = (mins[k] - a[k]) / d[k], tb = (maxs[k] - a[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        lo = std::max(lo, ta);
        hi = std::min(hi, tb);
        if (!(lo <= hi)) return false;
    }
    *t_in = lo;
    *t_out = hi;
    return true;
}

} // namespace

int chkval(double x, double y, int *ix, int *iy, int xmin, int ymin, int xmax, int ymax)
{
    *ix = axis_code(x, xmin, xmax);
    *iy = axis_code(y, ymin, ymax);
    return (*ix != 2) + (*iy != 2);
}

double xcut(double x1, double y1, double x2, double y2, double y)
{
    if (std::fabs(y1 - y2) < 1e-35) return x1;
    // Interpolate from the nearer end, so that a far-off other end costs no
    // precision at the crossing.
    if (std::fabs(y - y1) <= std::fabs(y - y2)) return x1 + (y - y1) / (y2 - y1) * (x2 - x1);
    return x2 + (y - y2) / (y1 - y2) * (x1 - x2);
}

double ycut(double x1, double y1, double x2, double y2, double x)
{
    if (std::fabs(x2 - x1) < 1e-35) return y1;
    if (std::fabs(x - x1) <= std::fabs(x - x2)) return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
    return y2 + (x - x2) / (x1 - x2) * (y1 - y2);
}

int cutcrc(double a, double b, double x1, double y1, double x2, double y2, double xs[2], double ys[2])
{
    if (!(a > 0.0) || !(b > 0.0)) return 0;
    // Scale the ellipse to the unit circle, intersect, scale back.
    double t[2];
    const int n = circle_roots(x1 / a, y1 / b, x2 / a, y2 / b, 1.0, t);
    for (int k = 0; k < n; ++k) {
        xs[k] = x1 + t[k] * (x2 - x1);
        ys[k] = y1 + t[k] * (y2 - y1);
    }
    return n;
}

double qqatan(double dy, double dx)
{
    if (std::fabs(dx) > 1e-6) return std::atan2(dy, dx);
    return dy < 0.0 ? -1.570796 : 1.570796;
}

int jqqclp(const PlotState *s, double x, double y)
{
    if (s->clip_circle_on == 1) {
        const double d = std::hypot(x - s->clip_circle[0], y - s->clip_circle[1]);
        return d <= s->clip_circle[2] ? 0 : 1;
    }
    int ix, iy;
    const int32_t *w = s->clip_window;
    return chkval(x, y, &ix, &iy, w[0], w[1], w[2], w[3]) != 0 ? 1 : 0;
}

bool vx_all_inside_clip(const PlotState *s, const double *x, const double *y, int n)
{
    if (s->clip_circle_on == 1) {
        for (int i = 0; i < n; ++i)
            if (jqqclp(s, x[i], y[i]) != 0) return false;
        return true;
    }
    // The bounds of axis_code.
    const int32_t *w = s->clip_window;
    return vx_points_in_box(x, y, n, w[0] - kBoundSlack, w[2] + kBoundSlack, w[1] - kBoundSlack, w[3] + kBoundSlack);
}

int clip_segment_rect(const int32_t win[4], int proj_type, double *x1, double *y1, double *x2, double *y2)
{
    // Beyond this the cut arithmetic overflows and no crossing can be trusted.
    if (!finite4(*x1, *y1, *x2 - *x1, *y2 - *y1)) return CLIP_NONE;
    int flag = CLIP_KEEP;
    for (int move = 0; move <= kMaxBoundaryMoves; ++move) {
        int ix1, iy1, ix2, iy2;
        const int n1 = chkval(*x1, *y1, &ix1, &iy1, win[0], win[1], win[2], win[3]);
        const int n2 = chkval(*x2, *y2, &ix2, &iy2, win[0], win[1], win[2], win[3]);
        if (n1 == 0 && n2 == 0) return flag;
        if ((ix1 == ix2 && ix1 != 2) || (iy1 == iy2 && iy1 != 2)) return CLIP_NONE;
        if (is_conical(proj_type) && ix1 != 2 && ix2 != 2 && ix1 != ix2) return CLIP_NONE;
        double *px = x2, *py = y2;
        int cx = ix2, cy = iy2;
        if (n1 != 0) {
            px = x1;
            py = y1;
            cx = ix1;
            cy = iy1;
            flag = CLIP_MOVED;
        }
        double nx, ny;
        if (cx == 1 || cx == 3) {
            nx = cx == 1 ? win[0] : win[2];
            ny = ycut(*x1, *y1, *x2, *y2, nx);
        } else {
            ny = cy == 1 ? win[1] : win[3];
            nx = xcut(*x1, *y1, *x2, *y2, ny);
        }
        if (!std::isfinite(nx) || !std::isfinite(ny)) return CLIP_NONE;
        *px = nx;
        *py = ny;
    }
    return CLIP_NONE;
}

int clip_segment_circle(const ClipCircle &c, double *x1, double *y1, double *x2, double *y2)
{
    if (!finite4(*x1, *y1, *x2, *y2)) return CLIP_NONE;
    const double r = c.r;
    const double ax = *x1 - c.cx, ay = *y1 - c.cy, bx = *x2 - c.cx, by = *y2 - c.cy;
    const bool in1 = std::hypot(ax, ay) <= r, in2 = std::hypot(bx, by) <= r;
    if (in1 && in2) return CLIP_KEEP;
    if (!in1 && !in2) {
        if (c.drop_outside_pairs) return CLIP_NONE;
        if (std::fabs(ax - bx) + std::fabs(ay - by) < kCircleSlack) return CLIP_NONE;
        double xs[2], ys[2];
        if (cutcrc(r, r, ax, ay, bx, by, xs, ys) < 2) return CLIP_NONE;
        const double lox = std::min(ax, bx), hix = std::max(ax, bx);
        const double loy = std::min(ay, by), hiy = std::max(ay, by);
        for (int k = 0; k < 2; ++k) {
            if (xs[k] < lox || xs[k] > hix || ys[k] < loy || ys[k] > hiy) return CLIP_NONE;
        }
        *x1 = c.cx + xs[0];
        *y1 = c.cy + ys[0];
        *x2 = c.cx + xs[1];
        *y2 = c.cy + ys[1];
        return CLIP_MOVED;
    }
    double mx, my;
    if (in1) {
        circle_boundary(r, ax, ay, bx, by, &mx, &my);
        *x2 = c.cx + mx;
        *y2 = c.cy + my;
        return CLIP_KEEP;
    }
    circle_boundary(r, bx, by, ax, ay, &mx, &my);
    *x1 = c.cx + mx;
    *y1 = c.cy + my;
    return CLIP_MOVED;
}

void clip_bounds(const PlotState *s, double *x1, double *y1, double *x2, double *y2)
{
    if (s->clip_circle_on == 1) {
        circle_bounds(s, x1, y1, x2, y2);
        return;
    }
    *x1 = s->clip_window[0];
    *y1 = s->clip_window[1];
    *x2 = s->clip_window[2];
    *y2 = s->clip_window[3];
}

void vx_keep_where(double a, double b, double *lo, double *hi)
{
    if (std::isnan(a) || std::isnan(b)) {
        *lo = 1.0;
        *hi = 0.0;
    } else if (b > 0.0) {
        *lo = std::max(*lo, -a / b);
    } else if (b < 0.0) {
        *hi = std::min(*hi, -a / b);
    } else if (!(a >= 0.0)) {
        *lo = 1.0;
        *hi = 0.0;
    }
}

bool VxConvex::keep(double k0, double k1, double k2)
{
    if (!std::isfinite(k0) || !std::isfinite(k1) || !std::isfinite(k2)) {
        n = 0;
        return false;
    }
    VxConvex out{{}, {}, 0};
    for (int i = 0; i < n; ++i) {
        const int j = i == 0 ? n - 1 : i - 1;
        const double fj = k0 + k1 * x[j] + k2 * y[j], fi = k0 + k1 * x[i] + k2 * y[i];
        if ((fi >= 0.0) != (fj >= 0.0) && out.n < 16) {
            const double t = fj / (fj - fi);
            out.x[out.n] = x[j] + t * (x[i] - x[j]);
            out.y[out.n++] = y[j] + t * (y[i] - y[j]);
        }
        if (fi >= 0.0 && out.n < 16) {
            out.x[out.n] = x[i];
            out.y[out.n++] = y[i];
        }
    }
    *this = out;
    return true;
}

void VxConvex::bounds(double *x0, double *y0, double *x1, double *y1) const
{
    *x0 = *x1 = x[0];
    *y0 = *y1 = y[0];
    for (int i = 1; i < n; ++i) {
        *x0 = std::min(*x0, x[i]);
        *x1 = std::max(*x1, x[i]);
        *y0 = std::min(*y0, y[i]);
        *y1 = std::max(*y1, y[i]);
    }
}

void vx_shown_sides(double x0, double y0, double x1, double y1, double sides[5][3])
{
    const double all[5][3] = {{0.0, 0.0, 1.0}, {1.0, 0.0, -x0}, {-1.0, 0.0, x1}, {0.0, 1.0, -y0}, {0.0, -1.0, y1}};
    std::memcpy(sides, all, sizeof all);
}

bool clip_visible_span(const PlotState *s, double ax, double ay, double bx, double by, double margin,
                       double *t_in, double *t_out)
{
    if (!finite4(ax, ay, bx, by)) return false;
    if (s->clip_circle_on == 1) {
        const double r = s->clip_circle[2] + margin;
        const double px = ax - s->clip_circle[0], py = ay - s->clip_circle[1];
        const double qx = bx - s->clip_circle[0], qy = by - s->clip_circle[1];
        if (px == qx && py == qy) {
            if (!(std::hypot(px, py) <= r)) return false;
            *t_in = 0.0;
            *t_out = 1.0;
            return true;
        }
        double t[2];
        const int n = circle_roots(px, py, qx, qy, r, t);
        if (n == 0) return false;
        const double lo = std::max(0.0, t[0]), hi = std::min(1.0, n == 2 ? t[1] : t[0]);
        if (!(lo <= hi)) return false;
        *t_in = lo;
        *t_out = hi;
        return true;
    }
    const int32_t *w = s->clip_window;
    return span_in_rect(ax, ay, bx, by, w[0] - margin, w[1] - margin, w[2] + margin, w[3] + margin, t_in, t_out);
}

int vx_clip_segment(const PlotState *s, double *x1, double *y1, double *x2, double *y2)
{
    if (s->clip_circle_on == 1) {
        ClipCircle c{s->clip_circle[0], s->clip_circle[1], s->clip_circle[2], false};
        c.drop_outside_pairs =
            is_azimuthal(s->proj_type) && s->map_round_outline == 1 && s->clip_circle_fill_mode == 0;
        return clip_segment_circle(c, x1, y1, x2, y2);
    }
    return clip_segment_rect(s->clip_window, s->proj_type, x1, y1, x2, y2);
}

void clip2d(PlotState *s, double x1, double y1, double x2, double y2)
{
    const int flag = vx_clip_segment(s, &x1, &y1, &x2, &y2);
    if (flag != CLIP_NONE) qqLineDraw(s, x1, y1, x2, y2, flag);
}

// ---- Clipping to the axis system ------------------------------------------------

namespace {

// The driver's clipping rectangle of screens and the memory raster (the
// devices with a pixel clip slot): the window one unit inside the axis
// lines (no grace margin) is widened by half a pixel's rounding on each
// side so that the lines themselves stay outside it.
void driver_clip(PlotState *s, int mode)
{
    const int32_t *w = s->clip_window;
    const double r = s->dev_resolution;
    const int e = (mode == 0 && s->axis_clip_grace_current == -1) ? 1 : 0;
    int v[4];
    if (s->page_orientation != 1) {
        v[0] = sat_int((w[0] - e) * r + 0.5) + e;
        v[1] = sat_int((w[1] - e) * r + 0.5) + e;
        v[2] = sat_int((w[2] + e) * r + 0.5) - e;
        v[3] = sat_int((w[3] + e) * r + 0.5) - e;
    } else {
        v[0] = sat_int((w[1] - e) * r + 0.5) + e;
        v[1] = sat_int((s->page_width - w[0] + e) * r + 0.5) + e;
        v[2] = sat_int((w[3] + e) * r + 0.5) - e;
        v[3] = sat_int((s->page_width - w[2] - e) * r + 0.5) - e;
    }
    // On a turned page the second coordinates come out in reverse order:
    // the driver wants the upper left and the lower right corner.
    if (v[1] > v[3]) std::swap(v[1], v[3]);
    if (v[0] > v[2]) std::swap(v[0], v[2]);
    vx_ops(s)->clip_pixels(s, v, mode);
}

// Devices whose clip is the window driver's pixel rectangle get it in
// pixels; the others that clip themselves get the window in plot units.
void device_clip(PlotState *s, int mode)
{
    if (vx_ops(s)->clip_pixels != nullptr) {
        driver_clip(s, mode);
    } else {
        const int32_t *w = s->clip_window;
        qqhwclp(s, w[0], w[1], w[2], w[3], mode);
    }
}

// Whether the axis system clips to its circle rather than to its window.
bool axis_clip_is_round(const PlotState *s)
{
    return s->clip_mode == 2 || s->axis_system_type == AXIS_POLAR ||
           (s->axis_system_type == AXIS_MAP && is_azimuthal(s->proj_type) && s->map_round_outline == 1 &&
            s->clip_mode == 0);
}

// The window w narrowed to the axis system's.
void narrow_to_axis_window(const PlotState *s, int32_t w[4])
{
    const int32_t *a = s->clip_axis_window;
    if (a[0] > w[0]) w[0] = a[0];
    if (a[1] > w[1]) w[1] = a[1];
    if (a[2] < w[2]) w[2] = a[2];
    if (a[3] < w[3]) w[3] = a[3];
}

} // namespace

bool vx_clips_to_axis_system(const PlotState *s)
{
    return s->clip_window_kind != 2 && s->plot3d_plane_state == 0 && s->clip_axis_depth == 0 && s->clip_mode != 1;
}

void vx_device_clip_window(PlotState *s, bool begin)
{
    qqstrk(s);
    const int32_t *w = s->clip_window;
    qqhwclp(s, w[0], w[1], w[2], w[3], begin ? 0 : 1);
}

void vx_axis_clip_bounds(const PlotState *s, double *x1, double *y1, double *x2, double *y2)
{
    if (!vx_clips_to_axis_system(s)) {
        clip_bounds(s, x1, y1, x2, y2);
    } else if (axis_clip_is_round(s)) {
        circle_bounds(s, x1, y1, x2, y2);
    } else {
        int32_t w[4] = {s->clip_window[0], s->clip_window[1], s->clip_window[2], s->clip_window[3]};
        narrow_to_axis_window(s, w);
        *x1 = w[0];
        *y1 = w[1];
        *x2 = w[2];
        *y2 = w[3];
    }
}

void sclpax(PlotState *s, int mode)
{
    qqstrk(s);
    if (s->clip_window_kind == 2 || s->plot3d_plane_state != 0) return;
    if (mode == 0) {
        // Pairs nest: a clip inside a clip keeps the window of the outer
        // one, and only the outermost end restores the saved window.
        if (s->clip_axis_depth++ > 0) return;
        std::memcpy(s->clip_saved_window, s->clip_window, sizeof s->clip_window);
        if (s->clip_mode == 1) return;
        if (axis_clip_is_round(s)) {
            s->clip_circle_on = 1;
        } else {
            s->clip_circle_on = 0;
            narrow_to_axis_window(s, s->clip_window);
        }
    } else {
        if (s->clip_axis_depth == 0) return;  // no clipping of the axis system to end
        if (--s->clip_axis_depth > 0) return;
        if (s->clip_mode == 1) return;
        s->clip_circle_on = 0;
        std::memcpy(s->clip_window, s->clip_saved_window, sizeof s->clip_window);
    }
    device_clip(s, mode);
}

// ---- The clipping window ---------------------------------------------------

extern "C" {

VXL_API void clpwin(int nx, int ny, int nw, int nh)
{
    PlotState *s = jqqlev(1, 3, "clpwin");
    if (s == nullptr) return;
    // A window off the page or of no size is refused: the old one stays.
    bool refused = false;
    if (nx < 0 || ny < 0) {
        warni1(s, Warning::BadParameter, nx < ny ? nx : ny);
        refused = true;
    }
    if (nw < 1 || nh < 1) {
        warni1(s, Warning::BadParameter, nw < nh ? nw : nh);
        refused = true;
    }
    if (refused) return;
    const int y1 = jqqyvl(s, ny);
    const long long x2 = static_cast<long long>(nx) + nw - 1;
    const long long y2 = static_cast<long long>(y1) + nh - 1;
    if (x2 > s->page_width || y2 > s->page_height || y1 < 0) {
        warnin(s, Warning::BadParameter);
        return;
    }
    qqstrk(s);
    s->clip_window_kind = 1;
    s->clip_window[0] = nx;
    s->clip_window[1] = y1;
    s->clip_window[2] = static_cast<int32_t>(x2);
    s->clip_window[3] = static_cast<int32_t>(y2);
    qqhwclp(s, nx, y1, s->clip_window[2], s->clip_window[3], 0);
}

VXL_API void clpbor(const char *keyword)
{
    PlotState *s = jqqlev(2, 3, "clpbor");
    if (s == nullptr) return;
    qqstrk(s);
    const int k = jqqind(s, "PAGE+AXIS", 2, keyword);
    if (k == 1) {
        s->clip_circle_on = 0;
        s->clip_window[0] = 0;
        s->clip_window[1] = 0;
        s->clip_window[2] = s->page_width;
        s->clip_window[3] = s->page_height;
        qqhwclp(s, 0, 0, s->page_width, s->page_height, 1);
        s->clip_window_kind = 0;
        s->clip_axis_depth = 0;  // the clipping to the axis system has ended
    } else if (k == 2) {
        sclpax(s, 0);
        s->clip_window_kind = 2;
    }
}

VXL_API void clpmod(const char *keyword)
{
    PlotState *s = chkini("clpmod");
    const int k = jqqind(s, "AUTO+NONE+CIRC+RECT", 4, keyword);
    if (k != 0) s->clip_mode = static_cast<uint8_t>(k - 1);
}

VXL_API void noclip(void)
{
    PlotState *s = chkini("noclip");
    if (s->clip_window_kind == 2) {
        s->clip_window_kind = 0;
        sclpax(s, 1);
        s->clip_mode = 1;
        sclpax(s, 0);
        s->clip_window_kind = 2;
    } else {
        s->clip_mode = 1;
    }
}

VXL_API void getclp(int *nx, int *ny, int *nw, int *nh)
{
    PlotState *s = jqqlev(1, 3, "getclp");
    if (s == nullptr) return;
    const int32_t *w = s->clip_window;
    *nx = w[0];
    *ny = jqqyvl(s, w[1]);
    *nw = w[2] - w[0] + 1;
    *nh = w[3] - w[1] + 1;
}

} // extern "C"
