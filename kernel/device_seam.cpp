// The device seam: moves, draws, colours, polygons, boxes, triangles,
// pixels, erases and colour tables go to the slots of the device's table
// (kernel/device_ops.h), with the table's device mapping; where a slot is
// empty the seam draws with its own fallback.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/clipping.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/pixel_map.h"
#include "kernel/symbols.h"
#include "kernel/plot_life.h"
#include "kernel/point_loops.h"
#include "kernel/state.h"
#include "kernel/window_record.h"

// ---- Families and mappings ---------------------------------------------------

DeviceFamily vx_device_family(int32_t code) { return vx_ops_for(code)->family; }

DeviceMapping vx_device_mapping(int32_t code) { return vx_ops_for(code)->mapping; }

void vx_map_point(const PlotState *s, DeviceMapping m, double x, double y, double *u, double *v)
{
    const double r = s->dev_resolution;
    const double w = s->page_width;
    const double h = s->page_height;
    const int o = s->page_orientation;
    bool turned = false; // (Y, X)-like variants below
    switch (m) {
    case DeviceMapping::Pixel:
        vx_map_pixel(r, w, o, x, y, u, v);
        return;
    case DeviceMapping::Upright:
        turned = o == 1;
        break;
    case DeviceMapping::Paper:
        turned = w > h && o != 2;
        break;
    case DeviceMapping::Plotter:
        if (w > h) {
            *u = x * r;
            *v = (h - y) * r;
        } else {
            *u = (h - y) * r;
            *v = (w - x) * r;
        }
        return;
    }
    if (turned) {
        *u = y * r;
        *v = x * r;
    } else {
        *u = x * r;
        *v = (h - y) * r;
    }
}

int vx_device_int(double value) { return sat_int(value + 0.5); }

// ---- Helpers of the writers ---------------------------------------------------

void vx_reselect_colour(PlotState *s) { qqsclr(s, s->colour_current); }

void vx_pixel_polygon(const PlotState *s, double *x, double *y, int n)
{
    for (int i = 0; i < n; ++i)
        vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &x[i], &y[i]);
}

void vx_pixel_box(const PlotState *s, double x1, double y1, double x2, double y2, int a[2], int b[2])
{
    double u, v;
    vx_map_point(s, DeviceMapping::Pixel, x1, y1, &u, &v);
    const int pu = vx_device_int(u), pv = vx_device_int(v);
    vx_map_point(s, DeviceMapping::Pixel, x2, y2, &u, &v);
    const int qu = vx_device_int(u), qv = vx_device_int(v);
    a[0] = pu < qu ? pu : qu;
    a[1] = pv < qv ? pv : qv;
    b[0] = pu < qu ? qu : pu;
    b[1] = pv < qv ? qv : pv;
}

void vx_paper_edges(const PlotState *s, double x1, double y1, double x2, double y2, double e[4])
{
    const bool turned = s->page_width > s->page_height && s->page_orientation != 2;
    if (turned) {
        e[0] = y1;
        e[1] = x1;
        e[2] = y2;
        e[3] = x2;
    } else {
        const double h = s->page_height;
        e[0] = x1;
        e[1] = h - y2;
        e[2] = x2;
        e[3] = h - y1;
    }
}

bool vx_inside_clip_window(const PlotState *s, const double *x, const double *y, int n)
{
    // A corner a unit beyond the window lies on its edge: the window of an
    // axis system runs a unit inside the axis lines, and a bar or area that
    // starts at the axis stands on the line itself.
    const int32_t *w = s->clip_window;
    const int64_t x1 = int64_t{w[0]} - 1, y1 = int64_t{w[1]} - 1, x2 = int64_t{w[2]} + 1, y2 = int64_t{w[3]} + 1;
    for (int i = 0; i < n; ++i) {
        const int px = vx_device_int(x[i] + s->origin_x);
        const int py = vx_device_int(y[i] + s->origin_y);
        if (px < x1 || px > x2 || py < y1 || py > y2) return false;
    }
    return true;
}

bool vx_polygon_in_window(const PlotState *s, const double *x, const double *y, int n)
{
    return s->plot3d_plane_state == 2 || vx_inside_clip_window(s, x, y, n);
}

void vx_window_clip(PlotState *s, const int rect[4], int reset)
{
    qqwext(s, WIN_ATTR_CLIP_X1, rect[0]);
    qqwext(s, WIN_ATTR_CLIP_Y1, rect[1]);
    qqwext(s, WIN_ATTR_CLIP_X2, rect[2]);
    qqwext(s, WIN_ATTR_CLIP_Y2, rect[3]);
    qqwext(s, WIN_ATTR_CLIP_SWITCH, reset);
}

void vx_window_clip_plot(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    // The corners as upper left and lower right pixels: on a turned page
    // the mapping would otherwise exchange them into an empty rectangle.
    int a[2], b[2];
    vx_pixel_box(s, x1, y1, x2, y2, a, b);
    const int rect[4] = {a[0], a[1], b[0], b[1]};
    vx_window_clip(s, rect, reset);
}

namespace {

// The polyline buffer is flushed before colours, areas and boxes act, so
// that the output keeps the order of the calls.
void flush(PlotState *s) { qqstrk(s); }

// The outline of the polygon through the line pipeline (current line style
// and width), in the colour that was current before.
void software_outline(PlotState *s, const double *x, const double *y, int n)
{
    const int colour = s->colour_current;
    strtqq(s, x[0], y[0]);
    for (int i = 1; i < n; ++i) connqq(s, x[i], y[i]);
    connqq(s, x[0], y[0]);
    if (s->colour_current != colour) qqsclr(s, colour);
}

// Horizontal strokes 1.4 plot units apart (at unit factor 1), the last one
// on y2: the box of devices without a rectangle primitive.
void stroked_box(PlotState *s, double x1, double y1, double x2, double y2)
{
    const double step = 1.4 / s->page_unit_factor;
    if (step > 0.0 && std::isfinite(step)) {
        for (long i = 0;; ++i) {
            const double y = y1 + static_cast<double>(i) * step;
            if (!(y <= y2)) break;
            xjdraw(s, x1, y, PATH_MOVE);
            xjdraw(s, x2, y, PATH_DRAW);
        }
    }
    xjdraw(s, x1, y2, PATH_MOVE);
    xjdraw(s, x2, y2, PATH_DRAW);
}

// Points of a path mapped and rounded at a time: a flush of the line
// buffer's hundred is one piece.
constexpr int kPathPiece = 128;

// The points under mapping m, as vx_map_point maps them one by one.
void map_points(const PlotState *s, DeviceMapping m, const double *x, const double *y, int n, double *u, double *v)
{
    if (m != DeviceMapping::Pixel) {
        for (int i = 0; i < n; ++i) vx_map_point(s, m, x[i], y[i], &u[i], &v[i]);
        return;
    }
    const double r = s->dev_resolution, w = s->page_width;
    if (s->page_orientation == 1) {
        for (int i = 0; i < n; ++i) vx_map_pixel(r, w, 1, x[i], y[i], &u[i], &v[i]);
    } else {
        for (int i = 0; i < n; ++i) vx_map_pixel(r, w, 0, x[i], y[i], &u[i], &v[i]);
    }
}

// Drop the draws of u, v (n rounded points, the first a move when move is
// set, else following the point pen) that leave the pen where it is: a
// draw to the point before. The first draw after a move stays (a dot).
// Returns the number kept; pen becomes the last point.
int drop_standing_draws(int *u, int *v, int n, bool move, VxPoint &pen)
{
    int k = move ? std::min(n, 2) : 0;
    VxPoint last = k > 0 ? VxPoint{u[k - 1], v[k - 1]} : pen;
    for (int i = k; i < n;) {
        while (i < n && u[i] == last.x && v[i] == last.y) ++i;
        if (i == n) break;
        // The points from i up to the next that stands all move: they are
        // kept as a block.
        const int j = vx_first_standing(u, v, i + 1, n);
        if (k != i) {
            std::memmove(u + k, u + i, sizeof(int) * static_cast<std::size_t>(j - i));
            std::memmove(v + k, v + i, sizeof(int) * static_cast<std::size_t>(j - i));
        }
        k += j - i;
        last = VxPoint{u[k - 1], v[k - 1]};
        i = j;
    }
    pen = last;
    return k;
}

double homogeneous_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The part of the box x1..x2 by y1..y2 (plot units, origin included) on
// the current 3D plane that the page shows, projected onto the page
// (without origin): its corners into px, py, their number returned (0 when
// nothing shows). A device fills such a polygon itself, held by no clip of
// its own (a raster reaches past the page), so it is cut to the clipping
// window as lines are. The cut is made before the projection, in which the
// sides of the window stay straight (vx_shown_sides) and hold no point
// behind the eye, which the projection throws anywhere; the side in front
// of the eye keeps the corners off the eye's own plane. A box that shows
// whole keeps its four corners.
int plane_box_shown(const PlotState *s, double x1, double y1, double x2, double y2, double *px, double *py)
{
    const double origin[3] = {0.0, 0.0, 1.0}, along_x[3] = {1.0, 0.0, 0.0}, along_y[3] = {0.0, 1.0, 0.0};
    double h0[3], hx[3], hy[3];
    vx_plane_place(s, origin, h0);
    vx_plane_place(s, along_x, hx);
    vx_plane_place(s, along_y, hy);
    VxConvex c = VxConvex::box(x1, y1, x2, y2);
    // In front of the eye: W at least a trillionth of its size over the box.
    double w_size = 0.0;
    for (int i = 0; i < 4; ++i) w_size = std::max(w_size, std::fabs(h0[2] + c.x[i] * hx[2] + c.y[i] * hy[2]));
    if (!(w_size > 0.0) || !std::isfinite(w_size)) return 0;
    double wx1, wy1, wx2, wy2, sides[5][3];
    clip_bounds(s, &wx1, &wy1, &wx2, &wy2);
    vx_shown_sides(wx1, wy1, wx2, wy2, sides);
    for (int k = 0; k < 5 && c.n > 0; ++k)
        if (!c.keep(homogeneous_dot(sides[k], h0) - (k == 0 ? 1e-12 * w_size : 0.0), homogeneous_dot(sides[k], hx),
                    homogeneous_dot(sides[k], hy)))
            return 0;
    for (int i = 0; i < c.n; ++i) {
        px[i] = c.x[i];
        py[i] = c.y[i];
        qqprj3d(s, &px[i], &py[i]);
        px[i] -= s->origin_x;
        py[i] -= s->origin_y;
    }
    return c.n;
}

// The part of the polygon x, y (n points, plot units with the origin) on
// the current 3D plane that the page shows, projected onto the page
// (without origin), into px, py; their number returned (0 when nothing
// shows). Cut before the projection as plane_box_shown cuts a box, one side
// at a time: a concave polygon's parts that a side separates stay joined
// along that side, which adds no area to its fill.
int plane_polygon_shown(const PlotState *s, const double *x, const double *y, int n, std::vector<double> *px,
                        std::vector<double> *py)
{
    const double origin[3] = {0.0, 0.0, 1.0}, along_x[3] = {1.0, 0.0, 0.0}, along_y[3] = {0.0, 1.0, 0.0};
    double h0[3], hx[3], hy[3];
    vx_plane_place(s, origin, h0);
    vx_plane_place(s, along_x, hx);
    vx_plane_place(s, along_y, hy);
    double w_size = 0.0;
    for (int i = 0; i < n; ++i) w_size = std::max(w_size, std::fabs(h0[2] + x[i] * hx[2] + y[i] * hy[2]));
    if (!(w_size > 0.0) || !std::isfinite(w_size)) return 0;
    double wx1, wy1, wx2, wy2, sides[5][3];
    clip_bounds(s, &wx1, &wy1, &wx2, &wy2);
    vx_shown_sides(wx1, wy1, wx2, wy2, sides);
    std::vector<double> ax(x, x + n), ay(y, y + n), bx, by;
    for (int k = 0; k < 5 && !ax.empty(); ++k) {
        const double f0 = homogeneous_dot(sides[k], h0) - (k == 0 ? 1e-12 * w_size : 0.0);
        const double f1 = homogeneous_dot(sides[k], hx), f2 = homogeneous_dot(sides[k], hy);
        if (!std::isfinite(f0) || !std::isfinite(f1) || !std::isfinite(f2)) return 0;
        bx.clear();
        by.clear();
        const size_t m = ax.size();
        for (size_t i = 0; i < m; ++i) {
            const size_t j = (i + 1) % m;
            const double vi = f0 + f1 * ax[i] + f2 * ay[i], vj = f0 + f1 * ax[j] + f2 * ay[j];
            if (vi >= 0.0) {
                bx.push_back(ax[i]);
                by.push_back(ay[i]);
            }
            if ((vi >= 0.0) != (vj >= 0.0)) {
                const double t = vi / (vi - vj);
                bx.push_back(ax[i] + t * (ax[j] - ax[i]));
                by.push_back(ay[i] + t * (ay[j] - ay[i]));
            }
        }
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    px->resize(ax.size());
    py->resize(ay.size());
    for (size_t i = 0; i < ax.size(); ++i) {
        double u = ax[i], v = ay[i];
        qqprj3d(s, &u, &v);
        (*px)[i] = u - s->origin_x;
        (*py)[i] = v - s->origin_y;
    }
    return static_cast<int>(ax.size());
}

// A solid polygon (plot units without origin) on the current 3D plane
// filled by the device itself, as the part that the page shows of it,
// projected: what hatch lines on the plane would cover, without the seams
// that lines rounded to the device's pixels one by one leave between them,
// at the cost of one polygon. False when the device cannot fill it (then
// nothing was drawn).
bool plane_polygon_fill(PlotState *s, const DeviceOps *ops, const double *x, const double *y, int n)
{
    std::vector<double> ax(x, x + n), ay(y, y + n), px, py;
    for (int i = 0; i < n; ++i) {
        ax[i] += s->origin_x;
        ay[i] += s->origin_y;
    }
    const int m = plane_polygon_shown(s, ax.data(), ay.data(), n, &px, &py);
    if (m < 3) return true;
    s->plot3d_plane_state = 2;
    const bool filled = ops->polygon(s, px.data(), py.data(), m);
    s->plot3d_plane_state = 1;
    return filled;
}

} // namespace

// ---- Seam routines -------------------------------------------------------------

void xjdraw(PlotState *s, double x, double y, int op)
{
    if (op == PATH_DRAW) s->dev_vector_count += 1;
    const DeviceOps *ops = vx_ops(s);
    if (ops->point == nullptr) return;
    double u, v;
    vx_map_point(s, ops->mapping, x, y, &u, &v);
    if (ops->integer_units) {
        u = vx_device_int(u);
        v = vx_device_int(v);
    }
    ops->point(s, u, v, op);
}

void vx_device_path(PlotState *s, const double *x, const double *y, int n)
{
    if (n <= 0) return;
    s->dev_vector_count += n - 1;
    const DeviceOps *ops = vx_ops(s);
    if (ops->point == nullptr) return;
    double u[kPathPiece], v[kPathPiece];
    int pu[kPathPiece], pv[kPathPiece];
    VxPoint pen{0, 0};
    for (int start = 0; start < n; start += kPathPiece) {
        const int m = std::min(kPathPiece, n - start);
        const bool move = start == 0;
        map_points(s, ops->mapping, x + start, y + start, m, u, v);
        if (!ops->integer_units) {
            for (int i = 0; i < m; ++i) ops->point(s, u[i], v[i], move && i == 0 ? PATH_MOVE : PATH_DRAW);
            continue;
        }
        vx_round_values(u, m, pu);
        vx_round_values(v, m, pv);
        if (ops->path == nullptr) {
            for (int i = 0; i < m; ++i) ops->point(s, pu[i], pv[i], move && i == 0 ? PATH_MOVE : PATH_DRAW);
            continue;
        }
        const int k = drop_standing_draws(pu, pv, m, move, pen);
        if (k > 0) ops->path(s, pu, pv, k, move);
    }
}

DeviceColour vx_resolve_colour(PlotState *s, int colour)
{
    DeviceColour c{0, 0, 0, 0};
    if ((colour >> 24) == 1) {
        c.red = colour & 255;
        c.green = (colour >> 8) & 255;
        c.blue = (colour >> 16) & 255;
        if (s->dev_bits_per_pixel <= 8) c.index = qqgidx(s, c.red, c.green, c.blue);
        return c;
    }
    c.index = ((colour % 256) + 256) % 256;
    if (s->dev_bits_per_pixel > 8) gbyt03(s->colour_table[c.index], &c.red, &c.green, &c.blue);
    return c;
}

void qqsclr(PlotState *s, int colour)
{
    if (!s->line_flush_active) flush(s);
    s->colour_current = colour;
    const DeviceOps *ops = vx_ops(s);
    if (ops->colour != nullptr) ops->colour(s, colour);
}

// A polygon with a non-finite vertex is not drawn, as a line through a
// non-finite point is not: no fill or hatching could place it.
static bool finite_polygon(const double *x, const double *y, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    return true;
}

void dareaf(PlotState *s, double *x, double *y, int n)
{
    if (n < 1 || x == nullptr || y == nullptr || !finite_polygon(x, y, n)) return;
    flush(s);
    const bool solid = s->pattern_current == 16;
    bool outline = solid;
    if (s->shade_hardware_fill && solid) {
        const bool software_only = s->shield_region_count != 0 || s->proj_type > 29;
        const DeviceOps *ops = vx_ops(s);
        if (!software_only && ops->polygon != nullptr &&
            (s->plot3d_plane_state == 1 ? plane_polygon_fill(s, ops, x, y, n) : ops->polygon(s, x, y, n)))
            return;
    }
    if (outline) software_outline(s, x, y, n);
    dareaf_hatch(s, x, y, n);
}

bool dfigure(PlotState *s, const double *u, const double *v, int n, double cx, double cy)
{
    const DeviceOps *ops = vx_ops(s);
    if (ops->figure == nullptr || n < 3 || !s->shade_hardware_fill) return false;
    if (s->plot3d_plane_state != 0 || s->coord_transform_on != 0 || s->shield_region_count != 0 ||
        s->line_hidden_mode == 1 || s->proj_type > 29)
        return false;
    // Widths the pipeline draws as nested outlines.
    if (s->line_width > 1 && s->line_width * s->page_unit_factor + 0.5 >= 2.0) return false;
    // A rectangular window holds every vertex when it holds the corners of
    // their box (the test is an interval per axis); a circle tests each.
    double lo_x = cx + u[0], hi_x = lo_x, lo_y = cy + v[0], hi_y = lo_y;
    for (int i = 0; i < n; ++i) {
        const double x = cx + u[i], y = cy + v[i];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (s->clip_circle_on == 1 && jqqclp(s, x, y)) return false;
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
    if (s->clip_circle_on != 1 && (jqqclp(s, lo_x, lo_y) || jqqclp(s, hi_x, hi_y))) return false;
    flush(s);
    if (!ops->figure(s, u, v, n, cx, cy)) return false;
    s->dev_vector_count += n - 1;
    return true;
}

void dbox(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    x1 += s->origin_x;
    y1 += s->origin_y;
    x2 += s->origin_x;
    y2 += s->origin_y;

    if (s->plot3d_plane_state == 1) {
        // On a 3D plane the box is a projected polygon, filled solid: the
        // part of it that the page shows.
        double px[16], py[16];
        const int n = plane_box_shown(s, x1, y1, x2, y2, px, py);
        s->plot3d_plane_state = 2;
        const int64_t pattern = s->pattern_current;
        if (pattern != 16) qqshdpat(s, 16);
        qqsclr(s, colour);
        if (n > 0) dareaf(s, px, py, n);
        if (pattern != 16) qqshdpat(s, pattern);
        s->plot3d_plane_state = 1;
        return;
    }

    if (x1 < s->clip_window[0]) x1 = s->clip_window[0];
    if (y1 < s->clip_window[1]) y1 = s->clip_window[1];
    if (x2 > s->clip_window[2]) x2 = s->clip_window[2];
    if (y2 > s->clip_window[3]) y2 = s->clip_window[3];
    if (x1 > x2 || y1 > y2) return;

    const DeviceOps *ops = vx_ops(s);
    if (ops->box != nullptr) {
        ops->box(s, x1, y1, x2, y2, colour);
        return;
    }
    qqsclr(s, colour);
    stroked_box(s, x1, y1, x2, y2);
}

void dpixel(PlotState *s, double x, double y, int colour)
{
    x += s->origin_x;
    y += s->origin_y;
    if (s->plot3d_plane_state == 1) qqprj3d(s, &x, &y);
    const DeviceOps *ops = vx_ops(s);
    if (ops->pixel == nullptr) return;
    double u, v;
    vx_map_point(s, DeviceMapping::Pixel, x, y, &u, &v);
    ops->pixel(s, vx_device_int(u), vx_device_int(v), colour);
}

void shwvlt(PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    if (ops->colour_table != nullptr) ops->colour_table(s);
}

void qqhwclp(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    const DeviceOps *ops = vx_ops(s);
    if (ops->clip != nullptr) ops->clip(s, x1, y1, x2, y2, reset);
}

// ---- Public routines -----------------------------------------------------------

extern "C" {

VXL_API void erase(void)
{
    PlotState *s = jqqlev(1, 3, "erase");
    if (s == nullptr) return;
    flush(s);
    const DeviceOps *ops = vx_ops(s);
    if (ops->erase != nullptr) ops->erase(s);
}

VXL_API void sendbf(void)
{
    PlotState *s = jqqlev(0, 3, "sendbf");
    if (s == nullptr) return;
    if (s->plot_level != 0) flush(s);
    const DeviceOps *ops = vx_ops(s);
    if (ops->show != nullptr) ops->show(s);
}

VXL_API void winupd(void)
{
    PlotState *s = jqqlev(0, 3, "winupd");
    if (s == nullptr) return;
    const DeviceOps *ops = vx_ops(s);
    if (ops->show != nullptr) ops->show(s);
}

} // extern "C"
