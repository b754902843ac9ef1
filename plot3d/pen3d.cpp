// The 3D pen: moves and draws in absolute coordinates that apply the user
// 3D transformation, clip to the axis box (WORL), to the view volume (EYE)
// or not at all (NONE), project with the view matrix and continue the 2D
// polyline; under a z-buffer or image mode the lines go to the z-buffer.
// Also the clipping of segments and of polygons with vertex colours that
// the 3D drawers share, and the public pen routines.
#include <cmath>
#include <vector>

#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"

namespace {

// A crossing with a plane parallel to the segment.
constexpr double kParallel = 1e-35;
// Every end of a segment meets each of the three slabs of the box at most
// once; rounding may ask for more, and the loop ends there all the same.
constexpr int kMaxCuts = 6;
// Polygons up to this size are clipped in buffers on the stack.
constexpr int kFixedVertices = 64;

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

bool raster_lines(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

int region(double c, double h)
{
    if (c < -h) return 1;
    if (c > h) return 3;
    return c == c ? 2 : 3;
}

// The plot point of a clip point; false when it cannot be shown (w = 0 or
// not finite), so that nothing unbounded reaches the line pipeline.
bool clip_to_plot(const PlotState *s, double x, double y, double w, double *xp, double *yp)
{
    *xp = s->view3d_centre[0] + s->view3d_scale * x / w;
    *yp = s->view3d_centre[1] - s->view3d_scale * y / w;
    return std::isfinite(*xp) && std::isfinite(*yp);
}

bool abs_to_plot(const PlotState *s, double x, double y, double z, double *xp, double *yp)
{
    double cx, cy, cz, w;
    qqgsc3(s, x, y, z, &cx, &cy, &cz, &w);
    return clip_to_plot(s, cx, cy, w, xp, yp);
}

// Where a drawn piece goes: a new polyline at its start when the pen was
// outside, then on to its end. Returns false when a point could not be
// projected; the polyline is then broken.
bool draw_piece(PlotState *s, bool start_new, double x0, double y0, double x1, double y1, bool ok0, bool ok1)
{
    if (start_new || !ok0) {
        if (!ok0) return false;
        strtqq(s, x0, y0);
    }
    if (!ok1) return false;
    connqq(s, x1, y1);
    return true;
}

void set_pen(PlotState *s, double x, double y, double z, double w, int clipped)
{
    s->plot3d_pen_pos[0] = x;
    s->plot3d_pen_pos[1] = y;
    s->plot3d_pen_pos[2] = z;
    s->plot3d_pen_pos[3] = w;
    s->plot3d_pen_clipped = clipped;
}

// EYE: the segment from the pen (clip coordinates) to the new point.
void draw_eye(PlotState *s, double x, double y, double z)
{
    double q[4];
    qqgsc3(s, x, y, z, &q[0], &q[1], &q[2], &q[3]);
    const int c1 = finite3(x, y, z) ? qqcsc3(q[0], q[1], q[2], q[3]) : 1;
    const double *p = s->plot3d_pen_pos;
    const bool pen_out = s->plot3d_pen_clipped != 0;
    bool ends_here = false;
    if (c1 == 0 && !pen_out) {
        double xp, yp;
        if (clip_to_plot(s, q[0], q[1], q[3], &xp, &yp)) {
            connqq(s, xp, yp);
            ends_here = true;
        }
    } else if (finite3(x, y, z)) {
        double cx[2] = {p[0], q[0]}, cy[2] = {p[1], q[1]}, cz[2] = {p[2], q[2]}, cw[2] = {p[3], q[3]};
        if (qqclp3(cx, cy, cz, cw) == 1) {
            double x0, y0, x1, y1;
            const bool ok0 = clip_to_plot(s, cx[0], cy[0], cw[0], &x0, &y0);
            const bool ok1 = clip_to_plot(s, cx[1], cy[1], cw[1], &x1, &y1);
            ends_here = draw_piece(s, pen_out, x0, y0, x1, y1, ok0, ok1) && c1 == 0;
        }
    }
    if (c1 == 0 && !ends_here) {
        double xp, yp;
        if (clip_to_plot(s, q[0], q[1], q[3], &xp, &yp)) strtqq(s, xp, yp);
    }
    set_pen(s, q[0], q[1], q[2], q[3], c1);
}

// WORL and NONE: the segment from the pen (absolute coordinates) to the new
// point, clipped to the box when either end is outside it.
void draw_world(PlotState *s, double x, double y, double z, bool clip_new)
{
    int cx, cy, cz;
    int c1 = finite3(x, y, z) ? (clip_new ? chkvl3(s, x, y, z, &cx, &cy, &cz) : 0) : 1;
    const double *p = s->plot3d_pen_pos;
    const bool pen_out = s->plot3d_pen_clipped != 0;
    bool ends_here = false;
    double xp, yp;
    if (c1 == 0 && !pen_out) {
        if (abs_to_plot(s, x, y, z, &xp, &yp)) {
            connqq(s, xp, yp);
            ends_here = true;
        }
    } else if (finite3(x, y, z) && finite3(p[0], p[1], p[2])) {
        double sx[2] = {p[0], x}, sy[2] = {p[1], y}, sz[2] = {p[2], z};
        if (qqclp1(s, sx, sy, sz) == 1) {
            double x0, y0, x1, y1;
            const bool ok0 = abs_to_plot(s, sx[0], sy[0], sz[0], &x0, &y0);
            const bool ok1 = abs_to_plot(s, sx[1], sy[1], sz[1], &x1, &y1);
            // The end stays where it was only when it was inside.
            ends_here = draw_piece(s, pen_out, x0, y0, x1, y1, ok0, ok1) && sx[1] == x && sy[1] == y && sz[1] == z;
        }
    }
    // A point that counts as visible carries the polyline on, also when the
    // piece before it ended elsewhere (NONE after a pen outside the box).
    if (c1 == 0 && !ends_here) {
        if (abs_to_plot(s, x, y, z, &xp, &yp)) strtqq(s, xp, yp);
        else c1 = 1;
    }
    set_pen(s, x, y, z, 1, c1);
}

// One clipping plane of the box: the plane value and the side kept.
struct Plane {
    int axis;  // 0 x, 1 y, 2 z
    int sign;  // -1 the lower face, +1 the upper one
};

double plane_value(const PlotState *s, const Plane &p) { return p.sign * s->axis3d_box_len[p.axis] / 2; }

// Side code of qqpolc3d: 1, 3, 5 keep >=, 2, 4, 6 keep <=.
int plane_side(const Plane &p) { return 2 * p.axis + (p.sign < 0 ? 1 : 2); }

} // namespace

// ---- Regions and crossings ---------------------------------------------------------

int chkvl3(const PlotState *s, double x, double y, double z, int *cx, int *cy, int *cz)
{
    const double *l = s->axis3d_box_len;
    *cx = region(x, l[0] / 2);
    *cy = region(y, l[1] / 2);
    *cz = region(z, l[2] / 2);
    return (*cx != 2) + (*cy != 2) + (*cz != 2);
}

int qqcsc3(double x, double y, double z, double w)
{
    const double b[6] = {w + x, w - x, w + y, w - y, z, w - z};
    for (double v : b)
        if (!(v >= 0)) return 1;
    return 0;
}

int xycut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *x, double *y)
{
    const double d = z2 - z1;
    if (std::fabs(d) < kParallel) {
        if (!(std::fabs(c - z1) < kParallel)) return 1;
        *x = x1;
        *y = y1;
        return 0;
    }
    const double t = (c - z1) / d;
    *x = x1 + t * (x2 - x1);
    *y = y1 + t * (y2 - y1);
    return 0;
}

int xzcut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *x, double *z)
{
    return xycut3(x1, z1, y1, x2, z2, y2, c, x, z);
}

int yzcut3(double x1, double y1, double z1, double x2, double y2, double z2, double c, double *y, double *z)
{
    return xycut3(y1, z1, x1, y2, z2, x2, c, y, z);
}

int qqpolc3d(double x, double y, double z, double c, int side)
{
    switch (side) {
    case 1: return x >= c;
    case 2: return x <= c;
    case 3: return y >= c;
    case 4: return y <= c;
    case 5: return z >= c;
    case 6: return z <= c;
    default: return 1;
    }
}

// ---- Segments ---------------------------------------------------------------------------

int qqclp1(const PlotState *s, double x[2], double y[2], double z[2])
{
    if (!finite3(x[0], y[0], z[0]) || !finite3(x[1], y[1], z[1])) return 0;
    const double *l = s->axis3d_box_len;
    for (int cuts = 0;; ++cuts) {
        int c[2][3];
        const int n0 = chkvl3(s, x[0], y[0], z[0], &c[0][0], &c[0][1], &c[0][2]);
        const int n1 = chkvl3(s, x[1], y[1], z[1], &c[1][0], &c[1][1], &c[1][2]);
        if (n0 == 0 && n1 == 0) return 1;
        for (int i = 0; i < 3; ++i)
            if (c[0][i] != 2 && c[0][i] == c[1][i]) return 0;
        if (cuts == kMaxCuts) return 0;
        const int e = n0 != 0 ? 0 : 1, o = 1 - e;
        const int *code = c[e];
        if (code[0] != 2) {
            const double v = (code[0] == 1 ? -1 : 1) * l[0] / 2;
            if (yzcut3(x[e], y[e], z[e], x[o], y[o], z[o], v, &y[e], &z[e]) != 0) return 0;
            x[e] = v;
        } else if (code[1] != 2) {
            const double v = (code[1] == 1 ? -1 : 1) * l[1] / 2;
            if (xzcut3(x[e], y[e], z[e], x[o], y[o], z[o], v, &x[e], &z[e]) != 0) return 0;
            y[e] = v;
        } else {
            const double v = (code[2] == 1 ? -1 : 1) * l[2] / 2;
            if (xycut3(x[e], y[e], z[e], x[o], y[o], z[o], v, &x[e], &y[e]) != 0) return 0;
            z[e] = v;
        }
    }
}

int qqclp3(double x[2], double y[2], double z[2], double w[2])
{
    const double b0[6] = {w[0] + x[0], w[0] - x[0], w[0] + y[0], w[0] - y[0], z[0], w[0] - z[0]};
    const double b1[6] = {w[1] + x[1], w[1] - x[1], w[1] + y[1], w[1] - y[1], z[1], w[1] - z[1]};
    for (int k = 0; k < 6; ++k) {
        if (!std::isfinite(b0[k]) || !std::isfinite(b1[k])) return 0;
        if (b0[k] < 0 && b1[k] < 0) return 0;
    }
    double tin = 0, tout = 1;
    for (int k = 0; k < 6; ++k) {
        if (b0[k] < 0) {
            const double t = b0[k] / (b0[k] - b1[k]);
            if (t > tin) tin = t;
        } else if (b1[k] < 0) {
            const double t = b0[k] / (b0[k] - b1[k]);
            if (t < tout) tout = t;
        }
    }
    if (tout <= tin) return 0;
    const double q0[4] = {x[0], y[0], z[0], w[0]}, q1[4] = {x[1], y[1], z[1], w[1]};
    double *out[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) {
        if (tin != 0) out[i][0] = q0[i] + tin * (q1[i] - q0[i]);
        if (tout != 1) out[i][1] = q0[i] + tout * (q1[i] - q0[i]);
    }
    return 1;
}

// ---- Polygons ---------------------------------------------------------------------------

int qqclpedg(const PlotState *s, const double *x, const double *y, const double *z, const double *r,
             const double *g, const double *b, int n, double *xo, double *yo, double *zo, double *ro, double *go,
             double *bo, int cap, double c, int side)
{
    const bool colours = raster_lines(s) && r != nullptr && g != nullptr && b != nullptr && ro != nullptr &&
                         go != nullptr && bo != nullptr;
    int m = 0;
    const auto emit = [&](double vx, double vy, double vz, double vr, double vg, double vb) {
        if (m >= cap) return false;
        xo[m] = vx, yo[m] = vy, zo[m] = vz;
        if (colours) ro[m] = vr, go[m] = vg, bo[m] = vb;
        ++m;
        return true;
    };
    // The crossing of the edge from vertex i to vertex p, the plane value on
    // the cut axis, colours interpolated by the distance from vertex i.
    const auto crossing = [&](int i, int p) {
        double cx = x[i], cy = y[i], cz = z[i];
        if (side == 1 || side == 2) {
            yzcut3(x[i], y[i], z[i], x[p], y[p], z[p], c, &cy, &cz);
            cx = c;
        } else if (side == 3 || side == 4) {
            xzcut3(x[i], y[i], z[i], x[p], y[p], z[p], c, &cx, &cz);
            cy = c;
        } else {
            xycut3(x[i], y[i], z[i], x[p], y[p], z[p], c, &cx, &cy);
            cz = c;
        }
        double cr = 0, cg = 0, cb = 0;
        if (colours) {
            const double full = std::hypot(x[p] - x[i], y[p] - y[i], z[p] - z[i]);
            const double part = std::hypot(cx - x[i], cy - y[i], cz - z[i]);
            const double f = full > 0 ? static_cast<float>(part / full) : 0.0f;
            cr = r[i] + (r[p] - r[i]) * f;
            cg = g[i] + (g[p] - g[i]) * f;
            cb = b[i] + (b[p] - b[i]) * f;
        }
        return emit(cx, cy, cz, cr, cg, cb);
    };
    const auto vertex = [&](int i) {
        return emit(x[i], y[i], z[i], colours ? r[i] : 0, colours ? g[i] : 0, colours ? b[i] : 0);
    };
    if (n < 1) return 0;
    int p = n - 1;
    bool p_in = qqpolc3d(x[p], y[p], z[p], c, side) != 0;
    for (int i = 0; i < n; ++i) {
        const bool in = qqpolc3d(x[i], y[i], z[i], c, side) != 0;
        if (in) {
            if (!p_in && !crossing(i, p)) return 0;
            if (!vertex(i)) return 0;
        } else if (p_in) {
            if (!crossing(i, p)) return 0;
        }
        p = i;
        p_in = in;
    }
    return m;
}

int qqclp2(const PlotState *s, double *x, double *y, double *z, double *r, double *g, double *b, int n, int cap)
{
    if (n < 1 || cap < 1) return 0;
    for (int i = 0; i < n; ++i)
        if (!finite3(x[i], y[i], z[i])) return 0;
    // The second buffer of the passes: on the stack for the polygons of
    // surfaces and solids, on the heap only for long ones.
    double fixed[6][kFixedVertices];
    std::vector<double> heap;
    double *t[6];
    if (cap <= kFixedVertices) {
        for (int k = 0; k < 6; ++k) t[k] = fixed[k];
    } else {
        heap.assign(6 * static_cast<size_t>(cap), 0.0);
        for (int k = 0; k < 6; ++k) t[k] = heap.data() + k * static_cast<size_t>(cap);
    }
    static const Plane kPlanes[6] = {{0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, -1}, {2, 1}};
    double *a[6] = {x, y, z, r, g, b};
    for (int k = 0; k < 6; ++k) {
        const Plane &pl = kPlanes[k];
        double *const *from = k % 2 == 0 ? a : t;
        double *const *to = k % 2 == 0 ? t : a;
        n = qqclpedg(s, from[0], from[1], from[2], from[3], from[4], from[5], n, to[0], to[1], to[2], to[3], to[4],
                     to[5], cap, plane_value(s, pl), plane_side(pl));
        if (n == 0) return 0;
    }
    return n;
}

// ---- The pen ------------------------------------------------------------------------------

void qqst3d(PlotState *s, double x, double y, double z)
{
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, &x, &y, &z);
    if (raster_lines(s)) {
        set_pen(s, x, y, z, 1, 1);
        return;
    }
    double q[4];
    qqgsc3(s, x, y, z, &q[0], &q[1], &q[2], &q[3]);
    int clipped = 1;
    if (finite3(x, y, z)) {
        int cx, cy, cz;
        switch (s->plot3d_clip_mode) {
        case kClipEye: clipped = qqcsc3(q[0], q[1], q[2], q[3]); break;
        case kClipWorld: clipped = chkvl3(s, x, y, z, &cx, &cy, &cz); break;
        default: clipped = 0; break;
        }
    }
    double xp = 0, yp = 0;  // set when clip_to_plot succeeds
    if (clipped == 0 && !clip_to_plot(s, q[0], q[1], q[3], &xp, &yp)) clipped = 1;
    if (s->plot3d_clip_mode == kClipEye) set_pen(s, q[0], q[1], q[2], q[3], clipped);
    else set_pen(s, x, y, z, 1, clipped);
    if (clipped == 0) strtqq(s, xp, yp);
}

void qqcn3d(PlotState *s, double x, double y, double z)
{
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, &x, &y, &z);
    if (raster_lines(s)) {
        const double *p = s->plot3d_pen_pos;
        if (finite3(x, y, z) && finite3(p[0], p[1], p[2])) qqln3d(s, p[0], p[1], p[2], x, y, z, s->colour_current);
        const int clipped = s->plot3d_pen_clipped;
        set_pen(s, x, y, z, 1, clipped);
        return;
    }
    switch (s->plot3d_clip_mode) {
    case kClipEye: draw_eye(s, x, y, z); break;
    case kClipWorld: draw_world(s, x, y, z, true); break;
    case kClipNone: draw_world(s, x, y, z, false); break;
    default: break;
    }
}

void polyl3(PlotState *s, const double *x, const double *y, const double *z, int n)
{
    if (n < 1) return;
    const int colour = s->colour_current;
    double xa, ya, za;
    qqpos3(s, x[0], y[0], z[0], &xa, &ya, &za);
    qqst3d(s, xa, ya, za);
    for (int i = 1; i < n; ++i) {
        qqpos3(s, x[i], y[i], z[i], &xa, &ya, &za);
        if (jqqgap3(s, x[i - 1], x[i], y[i - 1], y[i], z[i - 1], z[i]) != 0) qqst3d(s, xa, ya, za);
        else qqcn3d(s, xa, ya, za);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
}

// ---- Public routines -------------------------------------------------------------------------

extern "C" {

VXL_API void clip3d(const char *mode)
{
    PlotState *s = chkini("clip3d");
    const int k = jqqind(s, "WORL+EYE +NONE", 3, mode);
    if (k != 0) s->plot3d_clip_mode = k - 1;
}

VXL_API void strt3d(double x, double y, double z)
{
    PlotState *s = guard_axis3d("strt3d");
    if (s == nullptr) return;
    qqst3d(s, x, y, z);
}

VXL_API void conn3d(double x, double y, double z)
{
    PlotState *s = guard_axis3d("conn3d");
    if (s == nullptr) return;
    qqcn3d(s, x, y, z);
}

} // extern "C"
