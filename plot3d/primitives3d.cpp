// The 3D drawing primitives that every 3D object ends in: filled polygons,
// outlines, point markers and single lines. Each clips, projects and then
// takes one of three paths: the raster (z-buffer or image mode: smooth
// colours and depths), the depth sort (stored, drawn back to front later),
// or direct flat drawing. Also the 2D entry points of the rasterisers and
// the public z-buffer drawing routines.
#include <cmath>
#include <vector>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"

namespace {

bool raster_path(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

bool depth_sort_path(const PlotState *s)
{
    return s->depth_sort_active == 1 && s->depth_mode == 1 && s->zbuf_active == 0 && s->image_mode_on == 0 &&
           s->depth_sort_store != nullptr;
}

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// A projected point: plot position without origin, depth, and whether its
// clip coordinates lie outside the view volume.
struct Projected {
    double px, py, depth;
    bool outside;
};

Projected project(const PlotState *s, double x, double y, double z)
{
    double X, Y, Z, W;
    qqgsc3(s, x, y, z, &X, &Y, &Z, &W);
    Projected p;
    p.outside = qqcsc3(X, Y, Z, W) != 0;
    p.px = s->view3d_centre[0] + s->view3d_scale * X / W;
    p.py = s->view3d_centre[1] - s->view3d_scale * Y / W;
    p.depth = Z / W;
    return p;
}

// A segment of absolute points clipped as plot3d_clip_mode says and
// projected; false when nothing of it remains.
bool clip_segment(const PlotState *s, double x[2], double y[2], double z[2], Projected p[2])
{
    if (!finite3(x[0], y[0], z[0]) || !finite3(x[1], y[1], z[1])) return false;
    if (s->plot3d_clip_mode == kClipWorld) {
        int cx, cy, cz;
        const bool out =
            chkvl3(s, x[0], y[0], z[0], &cx, &cy, &cz) != 0 || chkvl3(s, x[1], y[1], z[1], &cx, &cy, &cz) != 0;
        if (out && qqclp1(s, x, y, z) == 0) return false;
    }
    double X[2], Y[2], Z[2], W[2];
    for (int i = 0; i < 2; ++i) qqgsc3(s, x[i], y[i], z[i], &X[i], &Y[i], &Z[i], &W[i]);
    const bool outside = qqcsc3(X[0], Y[0], Z[0], W[0]) != 0 || qqcsc3(X[1], Y[1], Z[1], W[1]) != 0;
    if (s->plot3d_clip_mode == kClipEye && outside && qqclp3(X, Y, Z, W) == 0) return false;
    for (int i = 0; i < 2; ++i) {
        if (!(W[i] != 0) || !std::isfinite(X[i] / W[i]) || !std::isfinite(Y[i] / W[i])) return false;
        p[i].px = s->view3d_centre[0] + s->view3d_scale * X[i] / W[i];
        p[i].py = s->view3d_centre[1] - s->view3d_scale * Y[i] / W[i];
        p[i].depth = Z[i] / W[i];
        p[i].outside = false;
    }
    return true;
}

void raster_line(PlotState *s, const Projected &a, const Projected &b, int colour)
{
    double u[2], v[2];
    plot_to_raster(s, a.px, a.py, &u[0], &v[0]);
    plot_to_raster(s, b.px, b.py, &u[1], &v[1]);
    const double z[2] = {a.depth, b.depth};
    qqzlin(s, u, v, colour, z, s->dev_code);
}

// Working arrays of a polygon, with room for the clipper's extra vertices.
struct PolygonBuffer {
    static constexpr int kFixed = 64;
    double fixed[6][kFixed];
    std::vector<double> heap;
    double *v[6];
    int cap;
    explicit PolygonBuffer(int n)
    {
        cap = n + 8;
        if (cap <= kFixed) {
            for (int k = 0; k < 6; ++k) v[k] = fixed[k];
            cap = kFixed;
        } else {
            heap.resize(static_cast<std::size_t>(cap) * 6);
            for (int k = 0; k < 6; ++k) v[k] = heap.data() + static_cast<std::size_t>(k) * cap;
        }
    }
};

void ply_capture(PlotState *s, const double *x, const double *y, const double *z, const double *r,
                 const double *g, const double *b, int n, int colour)
{
    std::vector<double> ux(n), uy(n), uz(n), cr(n), cg(n), cb(n);
    double fr = 0, fg = 0, fb = 0;
    const bool vertex_colours = raster_path(s);
    if (!vertex_colours) qqgrgb(s, colour, &fr, &fg, &fb);
    for (int i = 0; i < n; ++i) {
        qqusr3(s, x[i], y[i], z[i], &ux[i], &uy[i], &uz[i]);
        cr[i] = vertex_colours ? r[i] : fr;
        cg[i] = vertex_colours ? g[i] : fg;
        cb[i] = vertex_colours ? b[i] : fb;
    }
    int status = 0;
    qqply1(s, ux.data(), uy.data(), uz.data(), cr.data(), cg.data(), cb.data(), n, &status);
    PlyMesh *m = s->obj3d_ply_mesh;
    if (status != 0 && (m == nullptr || m->warned == 0)) {
        warnin(s, Warning::NoMemory);
        if (m != nullptr) m->warned = 1;
    }
}

// The edges of a polygon's outline: every edge when the edge value is 0,
// else only edge e (e - 1 to e, the closing edge for e = n). Calls
// edge(i, j) for each.
template <class Edge>
void outline_edges(int n, int e, Edge edge)
{
    if (e == 0) {
        for (int i = 0; i < n; ++i) edge(i, (i + 1) % n);
        return;
    }
    if (e >= 1 && e < n) edge(e - 1, e);
    else if (e == n) edge(n - 1, 0);
}

} // namespace

void plot_to_raster(const PlotState *s, double px, double py, double *u, double *v)
{
    const double k = s->dev_resolution * s->zbuf_raster_scale;
    if (s->page_orientation == 1) {
        *u = (s->origin_y + py) * k;
        *v = (s->page_width - (s->origin_x + px)) * k;
        return;
    }
    *u = (s->origin_x + px) * k;
    *v = (s->origin_y + py) * k;
}

namespace {

// The polygon's points and colours (black where none are given) into buf;
// with world clipping, a polygon that leaves the axis box is clipped to
// it. The number of points left.
int copy_clipped(PlotState *s, const double *x, const double *y, const double *z, const double *r, const double *g,
                 const double *b, int n, PolygonBuffer &buf)
{
    double *X = buf.v[0], *Y = buf.v[1], *Z = buf.v[2], *R = buf.v[3], *G = buf.v[4], *B = buf.v[5];
    for (int i = 0; i < n; ++i) {
        X[i] = x[i];
        Y[i] = y[i];
        Z[i] = z[i];
        R[i] = r != nullptr ? r[i] : 0.0;
        G[i] = g != nullptr ? g[i] : 0.0;
        B[i] = b != nullptr ? b[i] : 0.0;
    }
    if (s->plot3d_clip_mode == kClipWorld) {
        const double *l = s->axis3d_box_len;
        bool inside = true;
        for (int i = 0; i < n && inside; ++i)
            inside = std::fabs(X[i]) <= l[0] / 2 && std::fabs(Y[i]) <= l[1] / 2 && std::fabs(Z[i]) <= l[2] / 2;
        if (!inside) n = qqclp2(s, X, Y, Z, R, G, B, n, buf.cap);
    }
    return n;
}

// The n points of buf projected into p, their depths summed in *key;
// false when one of them cannot be drawn (outside the eye's clipping, or
// not finite).
bool project_polygon(const PlotState *s, const PolygonBuffer &buf, int n, Projected *p, double *key)
{
    *key = 0;
    for (int i = 0; i < n; ++i) {
        p[i] = project(s, buf.v[0][i], buf.v[1][i], buf.v[2][i]);
        if (s->plot3d_clip_mode == kClipEye && p[i].outside) return false;
        if (!std::isfinite(p[i].px) || !std::isfinite(p[i].py) || !std::isfinite(p[i].depth)) return false;
        *key += p[i].depth;
    }
    return true;
}

// The polygon filled as a fan of triangles from its first point: on the
// raster with the depths and corner colours, else as plot triangles.
void fill_fan(PlotState *s, const PolygonBuffer &buf, const Projected *p, const double *px, const double *py, int n,
              int colour, bool raster)
{
    const double *R = buf.v[3], *G = buf.v[4], *B = buf.v[5];
    // The fan (0, 1, 2), (0, 3, 2), (0, 3, 4), ...: vertex k takes the
    // second slot when k is odd, the third when it is even.
    int fan[3] = {0, 1, 2};
    for (int k = 2; k < n; ++k) {
        if (k >= 3) fan[k % 2 == 1 ? 1 : 2] = k;
        if (raster) {
            double u[3], v[3], d[3], cr[3], cg[3], cb[3];
            for (int j = 0; j < 3; ++j) {
                const int i = fan[j];
                plot_to_raster(s, px[i], py[i], &u[j], &v[j]);
                d[j] = p[i].depth;
                cr[j] = R[i];
                cg[j] = G[i];
                cb[j] = B[i];
            }
            qqztri(s, u, v, d, cr, cg, cb, s->dev_code);
        } else {
            const double tx[3] = {px[fan[0]], px[fan[1]], px[fan[2]]};
            const double ty[3] = {py[fan[0]], py[fan[1]], py[fan[2]]};
            qqftri(s, tx, ty, 0, colour);
        }
    }
}

// The mesh lines of the polygon in the colour mesh: its outline, or only
// the edge that edge names.
void draw_mesh(PlotState *s, const Projected *p, const double *px, const double *py, int n, int edge, int mesh,
               bool raster)
{
    if (raster) {
        outline_edges(n, edge, [&](int i, int j) { raster_line(s, p[i], p[j], mesh); });
        return;
    }
    qqsclr(s, mesh);
    if (edge == 0) {
        arealx(s, px, py, n);
    } else {
        outline_edges(n, edge, [&](int i, int j) {
            strtqq(s, px[i], py[i]);
            connqq(s, px[j], py[j]);
        });
    }
    qqstrk(s);
}

} // namespace

void qqds3d(PlotState *s, const double *x, const double *y, const double *z, const double *r, const double *g,
            const double *b, int n, int colour)
{
    if (n < 3) return;
    for (int i = 0; i < n; ++i)
        if (!finite3(x[i], y[i], z[i])) return;
    if (s->obj3d_ply_active != 0) ply_capture(s, x, y, z, r, g, b, n, colour);

    PolygonBuffer buf(n);
    n = copy_clipped(s, x, y, z, r, g, b, n, buf);
    if (n < 3) return;
    std::vector<Projected> fallback;
    Projected fixed[PolygonBuffer::kFixed];
    Projected *p = fixed;
    if (n > PolygonBuffer::kFixed) {
        fallback.resize(n);
        p = fallback.data();
    }
    double key = 0;
    if (!project_polygon(s, buf, n, p, &key)) return;
    const int edge = s->contour_edge_outline;
    const int mesh = s->surface_mesh_colour[0];
    std::vector<double> heap_xy;
    double fixed_xy[2][PolygonBuffer::kFixed];
    double *px = fixed_xy[0], *py = fixed_xy[1];
    if (n > PolygonBuffer::kFixed) {
        heap_xy.resize(static_cast<std::size_t>(n) * 2);
        px = heap_xy.data();
        py = heap_xy.data() + n;
    }
    for (int i = 0; i < n; ++i) {
        px[i] = p[i].px;
        py[i] = p[i].py;
    }

    if (depth_sort_path(s)) {
        int status = 0;
        qqsput(s, px, py, n, key / n, colour, edge != 0 ? edge : mesh, edge != 0, &status);
        DepthSortStore *d = s->depth_sort_store;
        if (status != 0 && d->warned == 0) {
            warnin(s, Warning::NoMemory);
            d->warned = 1;
        }
        return;
    }

    const bool raster = raster_path(s);
    fill_fan(s, buf, p, px, py, n, colour, raster);
    if (s->surface_mesh_mode != 1 && s->surface_mesh_mode != 2) return;
    draw_mesh(s, p, px, py, n, edge, mesh, raster);
}

void qqdl3d(PlotState *s, const double *x, const double *y, const double *z, int n, int colour)
{
    if (n < 1) return;
    if (depth_sort_path(s) && s->surface_mesh_mode < 3) return;
    const bool raster = raster_path(s);
    bool first = true;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        double ex[2] = {x[i], x[j]}, ey[2] = {y[i], y[j]}, ez[2] = {z[i], z[j]};
        Projected p[2];
        if (!clip_segment(s, ex, ey, ez, p)) continue;
        if (raster) {
            raster_line(s, p[0], p[1], colour);
            continue;
        }
        if (first && colour != s->colour_current) qqsclr(s, colour);
        first = false;
        strtqq(s, p[0].px, p[0].py);
        connqq(s, p[1].px, p[1].py);
    }
}

bool open_polyline3d(PlotState *s, const double *x, const double *y, const double *z, int n, int colour, bool joined)
{
    const bool raster = raster_path(s);
    bool pen_on_line = joined;
    for (int i = 0; i + 1 < n; ++i) {
        double ex[2] = {x[i], x[i + 1]}, ey[2] = {y[i], y[i + 1]}, ez[2] = {z[i], z[i + 1]};
        Projected p[2];
        if (!clip_segment(s, ex, ey, ez, p)) {
            pen_on_line = false;
            continue;
        }
        if (raster) {
            raster_line(s, p[0], p[1], colour);
            continue;
        }
        if (colour != s->colour_current) {
            qqsclr(s, colour);
            pen_on_line = false;
        }
        // A start cut off by clipping is not where the pen stands.
        const bool continues = pen_on_line && p[0].px + s->origin_x == s->line_current_x &&
                               p[0].py + s->origin_y == s->line_current_y;
        if (!continues) strtqq(s, p[0].px, p[0].py);
        connqq(s, p[1].px, p[1].py);
        pen_on_line = true;
    }
    return pen_on_line && !raster;
}

void qqdp3d(PlotState *s, const double *x, const double *y, const double *z, const int *colour, int n)
{
    int h = s->curve_symbol_size / 5;
    if (h % 2 == 0) ++h;
    const bool raster = raster_path(s);
    for (int i = 0; i < n; ++i) {
        if (!finite3(x[i], y[i], z[i])) continue;
        if (s->plot3d_clip_mode == kClipWorld) {
            int cx, cy, cz;
            if (chkvl3(s, x[i], y[i], z[i], &cx, &cy, &cz) != 0) continue;
        }
        const Projected p = project(s, x[i], y[i], z[i]);
        if (s->plot3d_clip_mode == kClipEye && p.outside) continue;
        if (!std::isfinite(p.px) || !std::isfinite(p.py)) continue;
        if (raster) {
            double u, v;
            plot_to_raster(s, p.px, p.py, &u, &v);
            const double hs = h * s->dev_resolution * s->zbuf_raster_scale;
            const double z2[2] = {p.depth, p.depth};
            const double ux[2] = {u - hs, u + hs}, uy[2] = {v, v};
            const double vx[2] = {u, u}, vy[2] = {v - hs, v + hs};
            qqzlin(s, ux, uy, colour[i], z2, s->dev_code);
            qqzlin(s, vx, vy, colour[i], z2, s->dev_code);
            continue;
        }
        if (colour[i] != s->colour_current) qqsclr(s, colour[i]);
        const double X = p.px + s->origin_x, Y = p.py + s->origin_y;
        qqmove(s, X - h, Y);
        qqdraw(s, X + h, Y);
        qqmove(s, X, Y - h);
        qqdraw(s, X, Y + h);
    }
}

void qqln3d(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, int colour)
{
    double x[2] = {x1, x2}, y[2] = {y1, y2}, z[2] = {z1, z2};
    Projected p[2];
    if (clip_segment(s, x, y, z, p)) raster_line(s, p[0], p[1], colour);
}

// ---- 2D entry points -------------------------------------------------------------

void qqtric(PlotState *s, const double x[3], const double y[3], const int colours[3])
{
    double u[3], v[3], d[3] = {0, 0, 0}, r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) {
        plot_to_raster(s, x[i], y[i], &u[i], &v[i]);
        qqgrgb(s, colours[i], &r[i], &g[i], &b[i]);
    }
    qqztri(s, u, v, d, r, g, b, s->dev_code);
}

namespace {

// Plot points to rounded raster pixels; false when one is not finite.
bool rounded_pixels(const PlotState *s, const double *x, const double *y, int n, int *u, int *v)
{
    for (int i = 0; i < n; ++i) {
        double a, b;
        plot_to_raster(s, x[i], y[i], &a, &b);
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        constexpr double limit = 1073741824.0;
        u[i] = static_cast<int>(std::fmin(std::fmax(a, -limit), limit) + 0.5);
        v[i] = static_cast<int>(std::fmin(std::fmax(b, -limit), limit) + 0.5);
    }
    return true;
}

} // namespace

void qqtr2d(PlotState *s, const double x[3], const double y[3], const int colour[3])
{
    int u[3], v[3];
    if (rounded_pixels(s, x, y, 3, u, v)) qqdtri(s, u, v, colour, s->dev_code);
}

void qquad2d(PlotState *s, const double x[4], const double y[4], const int colour[4])
{
    int u[4], v[4];
    if (!rounded_pixels(s, x, y, 4, u, v)) return;
    qqdtri2(s, u, v, colour, 1, s->dev_code);
    qqdtri2(s, u, v, colour, 2, s->dev_code);
}

// ---- The end of a plot --------------------------------------------------------------

void vx_end_3d_output(PlotState *s)
{
    int status = 0;
    if (s->depth_sort_active != 0) qqzdbf(s, 1, 0, &status);
    if (s->zbuf_active != 0) qqzzbf(s, 1, &status);
    if (s->obj3d_ply_active != 0 || s->obj3d_ply_mesh != nullptr) {
        s->obj3d_ply_active = 0;
        qqply2(s, "", "", 1, &status);
    }
}

// ---- Public routines ------------------------------------------------------------------

namespace {

// What the kernel reaches of the 3D output: triflc's z-buffer and the end
// of a plot.
constexpr ZBufferServices kZBufferServices{.control = qqzzbf, .triangle = qqtric};
const bool g_registered = vx_register_zbuffer(&kZBufferServices) &&
                          vx_register_plot_end(PlotEnd::Output3D, vx_end_3d_output);

// The guard of zbflin and zbftri: level 3 in a 3D axis system with an
// active z-buffer.
PlotState *zbuffer_drawing(const char *name)
{
    PlotState *s = jqqlev(3, 3, name);
    if (s == nullptr) return nullptr;
    if (s->axis_system_type != kAxisSystem3d) {
        warnin(s, Warning::Graf3dConfusion);
        return nullptr;
    }
    if (s->zbuf_active != 1) {
        qqerror(s, Warning::NoZBuffer, "No initialization of z-buffer");
        return nullptr;
    }
    return s;
}

} // namespace

extern "C" {

VXL_API void zbflin(double x1, double y1, double z1, double x2, double y2, double z2)
{
    PlotState *s = zbuffer_drawing("zbflin");
    if (s == nullptr) return;
    double a[3], b[3];
    qqbas3(s, x1, y1, z1, &a[0], &a[1], &a[2]);
    qqbas3(s, x2, y2, z2, &b[0], &b[1], &b[2]);
    qqwext(s, WIN_ATTR_ZBUF_FINE, 0);
    qqln3d(s, a[0], a[1], a[2], b[0], b[1], b[2], s->colour_current);
    qqwext(s, WIN_ATTR_ZBUF_COARSE, 0);
}

VXL_API void zbftri(const double *x, const double *y, const double *z, const int *colours)
{
    PlotState *s = zbuffer_drawing("zbftri");
    if (s == nullptr || x == nullptr || y == nullptr || z == nullptr || colours == nullptr) return;
    double ax[3] = {x[0], x[1], x[2]}, ay[3] = {y[0], y[1], y[2]}, az[3] = {z[0], z[1], z[2]};
    double r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) qqgrgb(s, colours[i], &r[i], &g[i], &b[i]);
    qqbas3d(s, ax, ay, az, 3);
    qqds3d(s, ax, ay, az, r, g, b, 3, 0);
}

} // extern "C"
