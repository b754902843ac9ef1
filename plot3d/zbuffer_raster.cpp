// The rasterisers of the z-buffer: depth-tested lines and smooth
// triangles, the colour-index triangles and bilinear quadrilaterals of the
// colour plots, their spans on the memory raster and on a screen window's
// picture, and the OpenGL calls of an OpenGL window.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/memory_raster.h"
#include "output/raster_draw.h"
#include "platform/gl_facade.h"
#include "plot3d/zbuffer.h"

namespace {

// Pixel coordinates far outside any picture are held here, so that the
// integer arithmetic after the rounding stays defined.
constexpr double kPixelLimit = 1073741824.0;

double clamp_pixel(double v) { return std::min(std::max(v, -kPixelLimit), kPixelLimit); }

// int(v + 0.5), truncating toward zero, of a finite value.
int round_pixel(double v) { return static_cast<int>(clamp_pixel(v) + 0.5); }

int channel(double v) { return v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<int>(v + 0.5); }

bool finite_all(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

void colour_rgb(const WindowRecord *r, int colour, uint8_t rgb[3])
{
    if (((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1) {
        rgb[0] = static_cast<uint8_t>(colour & 0xFF);
        rgb[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        rgb[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
        return;
    }
    const int i = ((colour % 256) + 256) % 256;
    rgb[0] = r->dev_colour_table_red[i];
    rgb[1] = r->dev_colour_table_green[i];
    rgb[2] = r->dev_colour_table_blue[i];
}

// Where pixels go: the memory raster, or a screen window's picture (its
// copy in memory at 8, 24 and 32 bits, the drawing surface at 16 bits);
// the box is the clip rectangle cut to the picture and to the depths.
struct Target {
    WindowRecord *r = nullptr;
    bool window = false;
    int bits = 32;              // window colour depth
    uint8_t *bytes = nullptr;   // picture bytes
    std::size_t stride = 0;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    float *depth = nullptr;     // null: no depth test
    std::size_t depth_stride = 0;

    bool rows(int64_t y) const { return y >= y1 && y <= y2; }
    std::size_t at(int x, int y) const
    {
        return static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * pixel_bytes();
    }
    std::size_t pixel_bytes() const
    {
        if (!window) return r->dev_true_colour != 0 ? 4 : 1;
        return bits == 24 ? 3 : bits == 32 || bits == 16 ? 4 : 1;
    }
    // Pixels whose colour can be read back for blending.
    bool blends() const { return window ? bits >= 24 : r->dev_true_colour != 0; }
    float *depth_at(int x, int y) const
    {
        return depth + static_cast<std::size_t>(y) * depth_stride + static_cast<std::size_t>(x);
    }
};

bool make_target(WindowRecord *r, bool window, Target &t)
{
    if (r == nullptr) return false;
    t.r = r;
    t.window = window;
    int w, h;
    if (!window) {
        if (r->dev_pixels == nullptr || r->dev_bytes_per_row <= 0) return false;
        t.bytes = r->dev_pixels;
        t.stride = static_cast<std::size_t>(r->dev_bytes_per_row);
        w = r->dev_pixel_width;
        h = r->dev_pixel_height;
    } else {
        const WindowSet *ws = r->win_set;
        if (ws == nullptr) return false;
        t.bits = r->win_bits_per_pixel;
        if (t.bits == 16) {
            const VxSurface *dc = ws->win_draw_dc;
            if (dc == nullptr || dc->pixels == nullptr || dc->bytes_per_row <= 0) return false;
            t.bytes = dc->pixels;
            t.stride = static_cast<std::size_t>(dc->bytes_per_row);
            w = std::min<int64_t>(dc->width, dc->bytes_per_row / 4);
            h = dc->height;
        } else {
            if (ws->win_pixel_copy == nullptr || ws->win_bitmap_info.bytes_per_row <= 0) return false;
            t.bytes = ws->win_pixel_copy;
            t.stride = static_cast<std::size_t>(ws->win_bitmap_info.bytes_per_row);
            const int64_t per_row = static_cast<int64_t>(t.stride) / static_cast<int64_t>(t.pixel_bytes());
            w = static_cast<int>(std::min<int64_t>(ws->win_bitmap_info.width, per_row));
            h = static_cast<int>(std::min<int64_t>(ws->win_bitmap_info.height,
                                                   ws->win_pixel_copy_size / static_cast<int64_t>(t.stride)));
        }
    }
    if (r->zbuf_allocated != 0 && r->zbuf_depth_values != nullptr) {
        t.depth = r->zbuf_depth_values;
        t.depth_stride = static_cast<std::size_t>(std::max(r->dev_pixel_width, 0));
        w = std::min(w, r->dev_pixel_width);
        h = std::min(h, r->dev_pixel_height);
    }
    t.x1 = std::max(0, r->dev_clip_rect[0]);
    t.y1 = std::max(0, r->dev_clip_rect[1]);
    t.x2 = std::min(w - 1, r->dev_clip_rect[2]);
    t.y2 = std::min(h - 1, r->dev_clip_rect[3]);
    return t.x1 <= t.x2 && t.y1 <= t.y2;
}

// Write R, G, B at (x, y) inside the box.
void put_rgb(const Target &t, int x, int y, const uint8_t rgb[3])
{
    WindowRecord *r = t.r;
    uint8_t *p = t.bytes + t.at(x, y);
    if (!t.window) {
        if (r->dev_true_colour == 0) {
            *p = static_cast<uint8_t>(qqGetIndex(r, rgb[0], rgb[1], rgb[2]));
            return;
        }
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = r->dev_alpha;
        return;
    }
    if (t.bits == 24 || t.bits == 32) {
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
    } else if (t.bits == 16) {
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 255;
    } else {
        *p = static_cast<uint8_t>(qqIndexToPixel(r, qqGetIndex(r, rgb[0], rgb[1], rgb[2])));
    }
}

void get_rgb(const Target &t, int x, int y, uint8_t rgb[3])
{
    const uint8_t *p = t.bytes + t.at(x, y);
    const bool bgr = t.window && t.bits != 16;
    rgb[0] = bgr ? p[2] : p[0];
    rgb[1] = p[1];
    rgb[2] = bgr ? p[0] : p[2];
}

// Write a colour index at (x, y): the index itself on a palette raster, the
// window's palette slot at 8 bits, else the table colour.
void put_index(const Target &t, int x, int y, int index)
{
    index = ((index % 256) + 256) % 256;
    WindowRecord *r = t.r;
    if (!t.window && r->dev_true_colour == 0) {
        t.bytes[t.at(x, y)] = static_cast<uint8_t>(index);
        return;
    }
    if (t.window && t.bits != 16 && t.bits != 24 && t.bits != 32) {
        t.bytes[t.at(x, y)] = static_cast<uint8_t>(qqIndexToPixel(r, index));
        return;
    }
    const uint8_t rgb[3] = {r->dev_colour_table_red[index], r->dev_colour_table_green[index],
                            r->dev_colour_table_blue[index]};
    put_rgb(t, x, y, rgb);
}

// ---- OpenGL ---------------------------------------------------------------------

bool opengl_path(const WindowRecord *r, int dev_code)
{
    return dev_code <= 100 && r->win_opengl != 0 && r->dev_buffer_state != 2;
}

void gl_colour(const VxGlCalls *gl, const uint8_t rgb[3], float alpha)
{
    gl->colour(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha);
}

// One GL triangle of pixel vertices with colour values, at depth 0.
void gl_index_triangle(const WindowRecord *r, const int x[3], const int y[3], const int colour[3])
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr) return;
    const int H = r->dev_pixel_height;
    gl->begin(VxGlPrimitive::Triangles);
    for (int i = 0; i < 3; ++i) {
        uint8_t rgb[3];
        colour_rgb(r, colour[i], rgb);
        gl_colour(gl, rgb, 1.0f);
        gl->vertex(static_cast<float>(x[i]), static_cast<float>(H - y[i] - 1), 0.0f);
    }
    gl->end();
}

// ---- Scanline walk ------------------------------------------------------------

// Walk the rows t..b of a triangle with vertex values T, M, B (value 0 is
// x) sorted by rows t <= m <= b, t < b: the long edge T-B against the short
// edges T-M (rows t..m, when m > t) and M-B (the rows after m, or all rows
// when m = t). Every edge value starts at its upper vertex and changes by
// (lower - upper) / rows per row. span(row, a, c) gets the values of the
// two edges; rows outside y1..y2 are not visited.
template <int K, class Span>
void walk_triangle(int t, int m, int b, const double *T, const double *M, const double *B, int y1, int y2,
                   Span span)
{
    double step_long[K], step_short[K], a[K], c[K];
    for (int k = 0; k < K; ++k) step_long[k] = (B[k] - T[k]) / (static_cast<double>(b) - t);
    auto rows = [&](int64_t from, int64_t to, const double *start, int64_t start_row) {
        for (int64_t row = std::max<int64_t>(from, y1); row <= std::min<int64_t>(to, y2); ++row) {
            for (int k = 0; k < K; ++k) {
                a[k] = start[k] + static_cast<double>(row - start_row) * step_short[k];
                c[k] = T[k] + static_cast<double>(row - t) * step_long[k];
            }
            span(static_cast<int>(row), a, c);
        }
    };
    if (m > t) {
        for (int k = 0; k < K; ++k) step_short[k] = (M[k] - T[k]) / (static_cast<double>(m) - t);
        rows(t, m, T, t);
        if (m == b) return;
        for (int k = 0; k < K; ++k) step_short[k] = (B[k] - M[k]) / (static_cast<double>(b) - m);
        rows(static_cast<int64_t>(m) + 1, b, M, m);
        return;
    }
    for (int k = 0; k < K; ++k) step_short[k] = (B[k] - M[k]) / (static_cast<double>(b) - t);
    rows(t, b, M, t);
}

// The order of three values by size with the triangle fillers' ties.
void sort3(const int v[3], int o[3]) { qqSortTriangleInt(v, &o[0], &o[1], &o[2]); }

// ---- Spans ----------------------------------------------------------------------

// The span of the smooth triangle: R, G, B and depth interpolated, depth
// tested, blended, black and white exchanged under lighting on white.
void span_rgb(const Target &t, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
              double zb)
{
    if (!t.rows(row)) return;
    const int ia = round_pixel(xa), ib = round_pixel(xb);
    if (ia > t.x2 || ib < t.x1) return;
    double dc[3] = {0, 0, 0}, dz = 0;
    if (ia != ib) {
        for (int k = 0; k < 3; ++k) dc[k] = (ca[k] - cb[k]) / (xa - xb);
        dz = (za - zb) / (xa - xb);
    }
    WindowRecord *r = t.r;
    const bool blend = r->dev_alpha_active != 0 && t.blends();
    const double alpha = r->dev_alpha / 255.0;
    const bool reverse = r->dev_white_background != 0 && r->zbuf_span_option != 0;
    for (int i = std::max(ia, t.x1), last = std::min(ib, t.x2); i <= last; ++i) {
        const double d = i - xa;
        const bool before = xa > i, after = xb < i;
        const double depth = before ? za : after ? zb : za + d * dz;
        float *stored = t.depth != nullptr ? t.depth_at(i, row) : nullptr;
        if (stored != nullptr) {
            const double old = *stored;
            if (blend ? !(depth + 0.001 < old) : !(depth - 0.000001 <= old)) continue;
        }
        uint8_t rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = static_cast<uint8_t>(channel(before ? ca[k] : after ? cb[k] : ca[k] + d * dc[k]));
        if (blend) {
            uint8_t old[3];
            get_rgb(t, i, row, old);
            for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>(channel(rgb[k] * alpha + old[k] * (1 - alpha)));
        }
        if (reverse) qqGetReverse(rgb);
        put_rgb(t, i, row, rgb);
        if (stored != nullptr) *stored = static_cast<float>(depth);
    }
}

void span_index(const Target &t, int xa, int xb, int row, double ca, double cb)
{
    if (!t.rows(row) || xa > t.x2 || xb < t.x1) return;
    const double slope = xa != xb ? (ca - cb) / (static_cast<double>(xa) - xb) : 0.0;
    for (int i = std::max(xa, t.x1), last = std::min(xb, t.x2); i <= last; ++i)
        put_index(t, i, row, static_cast<int>(ca + (static_cast<double>(i) - xa) * slope + 0.5));
}

void span_bilinear(const Target &t, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    if (!t.rows(row) || xa > t.x2 || xb < t.x1) return;
    for (int i = std::max(xa, t.x1), last = std::min(xb, t.x2); i <= last; ++i) {
        const int v = qqGetBilinear(i, row, qx, qy, qc);
        if (v != -1) put_index(t, i, row, v);
    }
}

// The index triangle walk shared by qqdtri and qqdtri2: span(row, xa, xb,
// ca, cb) with rounded ends ordered left to right and the indices at them.
template <class Span>
void walk_index_triangle(const Target &t, const int x[3], const int y[3], const int c[3], Span span)
{
    int o[3];
    sort3(y, o);
    const int top = o[0], mid = o[1], bot = o[2];
    if (y[top] == y[bot]) {
        int ox[3];
        sort3(x, ox);
        span(y[top], x[ox[0]], x[ox[1]], c[ox[0]], c[ox[1]]);
        span(y[top], x[ox[1]], x[ox[2]], c[ox[1]], c[ox[2]]);
        return;
    }
    const double T[2] = {static_cast<double>(x[top]), static_cast<double>(c[top])};
    const double M[2] = {static_cast<double>(x[mid]), static_cast<double>(c[mid])};
    const double B[2] = {static_cast<double>(x[bot]), static_cast<double>(c[bot])};
    walk_triangle<2>(y[top], y[mid], y[bot], T, M, B, t.y1, t.y2, [&](int row, const double *a, const double *b) {
        int xa = round_pixel(a[0]), xb = round_pixel(b[0]);
        double ca = a[1], cb = b[1];
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ca, cb);
        }
        span(row, xa, xb, ca, cb);
    });
}

WindowRecord *record(PlotState *s) { return s != nullptr ? s->win_record : nullptr; }

} // namespace

// ---- Lines ------------------------------------------------------------------------

void qqzlin(PlotState *s, const double x[2], const double y[2], int colour, const double z[2], int dev_code)
{
    WindowRecord *r = record(s);
    if (r == nullptr || !finite_all(x, 2) || !finite_all(y, 2) || !finite_all(z, 2)) return;
    uint8_t rgb[3];
    colour_rgb(r, colour, rgb);
    if (opengl_path(r, dev_code)) {
        const VxGlCalls *gl = vx_gl();
        if (gl == nullptr) return;
        const double H = r->dev_pixel_height;
        gl_colour(gl, rgb, 1.0f);
        gl->begin(VxGlPrimitive::LineStrip);
        for (int i = 0; i < 2; ++i)
            gl->vertex(static_cast<float>(x[i]), static_cast<float>(H - 1 - y[i]), static_cast<float>(z[i] - 0.001));
        gl->end();
        return;
    }
    if (dev_code > 100) qqFlushBuffer(r, 0);
    Target t;
    if (!make_target(r, dev_code <= 100, t)) return;
    const double tolerance = r->zbuf_tolerance;
    auto plot = [&](int64_t u, int64_t v, double depth) {
        if (u < t.x1 || u > t.x2 || !t.rows(v)) return;
        float *stored = t.depth != nullptr ? t.depth_at(static_cast<int>(u), static_cast<int>(v)) : nullptr;
        if (stored != nullptr && !(*stored >= depth - tolerance)) return;
        put_rgb(t, static_cast<int>(u), static_cast<int>(v), rgb);
        if (stored != nullptr) *stored = static_cast<float>(depth);
    };
    const int X0 = round_pixel(x[0]), Y0 = round_pixel(y[0]);
    const int X1 = round_pixel(x[1]), Y1 = round_pixel(y[1]);
    if (X0 == X1 && Y0 == Y1) {
        plot(X0, Y0, z[0]);
        return;
    }
    // Walk the major axis a (columns for x-major lines) from the end with
    // the smaller unrounded a; the minor coordinate b and the depth follow.
    const bool xmajor = std::abs(static_cast<int64_t>(Y1) - Y0) < std::abs(static_cast<int64_t>(X1) - X0);
    const double *A = xmajor ? x : y, *B = xmajor ? y : x;
    const int first = A[0] <= A[1] ? 0 : 1, second = 1 - first;
    const int64_t u = round_pixel(A[first]), e = round_pixel(A[second]);
    const double db = (B[second] - B[first]) / static_cast<double>(e - u);
    const double dz = (z[second] - z[first]) / static_cast<double>(e - u);
    const int64_t lo = xmajor ? t.x1 : t.y1, hi = xmajor ? t.x2 : t.y2;
    for (int64_t a = std::max(u, lo); a <= std::min(e, hi); ++a) {
        const double k = static_cast<double>(a - u);
        const int64_t b = round_pixel(B[first] + k * db);
        const double depth = z[first] + k * dz;
        if (xmajor) plot(a, b, depth);
        else plot(b, a, depth);
    }
}

// ---- Smooth triangles --------------------------------------------------------------

void qqztri(PlotState *s, const double x[3], const double y[3], const double z[3], const double r[3],
            const double g[3], const double b[3], int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr || !finite_all(x, 3) || !finite_all(y, 3) || !finite_all(z, 3)) return;
    if (opengl_path(w, dev_code)) {
        const VxGlCalls *gl = vx_gl();
        if (gl == nullptr) return;
        const double H = w->dev_pixel_height;
        const float alpha = w->dev_alpha_active != 0 ? w->dev_alpha / 255.0f : 1.0f;
        gl->begin(VxGlPrimitive::Triangles);
        for (int i = 0; i < 3; ++i) {
            gl->colour(static_cast<float>(r[i]), static_cast<float>(g[i]), static_cast<float>(b[i]), alpha);
            gl->vertex(static_cast<float>(x[i]), static_cast<float>(H - 1 - y[i]), static_cast<float>(z[i]));
        }
        gl->end();
        return;
    }
    if (dev_code > 100) qqFlushBuffer(w, 0);
    Target t;
    if (!make_target(w, dev_code <= 100, t)) return;
    // Vertex values x, z, red, green, blue (0..255); colours that are not
    // numbers count as 0.
    double V[3][5];
    double py[3];
    for (int i = 0; i < 3; ++i) {
        V[i][0] = clamp_pixel(x[i]);
        V[i][1] = z[i];
        const double c[3] = {r[i], g[i], b[i]};
        for (int k = 0; k < 3; ++k) V[i][2 + k] = std::isfinite(c[k]) ? c[k] * 255.0 : 0.0;
        py[i] = clamp_pixel(y[i]);
    }
    // Order by y: the fillers' ties on the rounded rows, then exact y.
    int o[3] = {0, 1, 2};
    std::stable_sort(o, o + 3, [&](int a, int c) { return py[a] < py[c]; });
    const double *T = V[o[0]], *M = V[o[1]], *B = V[o[2]];
    const double yT = py[o[0]], yM = py[o[1]], yB = py[o[2]];
    const int tr = round_pixel(yT);
    const int mr = std::fabs(yM - yT) < 0.1 ? tr : round_pixel(yM);
    const int br = std::fabs(yB - yT) < 0.1 ? tr : std::fabs(yB - yM) < 0.1 ? mr : round_pixel(yB);
    auto span = [&](int row, const double *a, const double *c) {
        if (a[0] > c[0]) std::swap(a, c);
        if (t.window) qqwhln(w, a[0], c[0], row, a + 2, c + 2, a[1], c[1]);
        else qqvhln(w, a[0], c[0], row, a + 2, c + 2, a[1], c[1]);
    };
    if (tr == mr && mr == br) {
        int ox[3] = {0, 1, 2};
        std::stable_sort(ox, ox + 3, [&](int a, int c) { return V[a][0] < V[c][0]; });
        span(tr, V[ox[0]], V[ox[1]]);
        span(tr, V[ox[1]], V[ox[2]]);
        return;
    }
    walk_triangle<5>(tr, mr, br, T, M, B, t.y1, t.y2, span);
}

// ---- Colour-index triangles and quadrilaterals ----------------------------------------

void qqdtri(PlotState *s, const int x[3], const int y[3], const int colour[3], int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr) return;
    if (dev_code <= 100 && w->win_opengl != 0) {
        gl_index_triangle(w, x, y, colour);
        return;
    }
    if (dev_code > 100) qqFlushBuffer(w, 0);
    Target t;
    if (!make_target(w, dev_code <= 100, t)) return;
    walk_index_triangle(t, x, y, colour, [&](int row, int xa, int xb, double ca, double cb) {
        if (t.window) qqwhln2(w, xa, xb, row, ca, cb);
        else qqvhln2(w, xa, xb, row, ca, cb);
    });
}

void qqdtri2(PlotState *s, const int x[4], const int y[4], const int colour[4], int which, int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr) return;
    const int k = which == 1 ? 1 : 3;
    const int tx[3] = {x[0], x[k], x[2]}, ty[3] = {y[0], y[k], y[2]}, tc[3] = {colour[0], colour[k], colour[2]};
    if (opengl_path(w, dev_code)) {
        gl_index_triangle(w, tx, ty, tc);
        return;
    }
    if (dev_code > 100) qqFlushBuffer(w, 0);
    Target t;
    if (!make_target(w, dev_code <= 100, t)) return;
    walk_index_triangle(t, tx, ty, tc, [&](int row, int xa, int xb, double, double) {
        if (t.window) qqwhln3(w, xa, xb, row, x, y, colour);
        else qqvhln3(w, xa, xb, row, x, y, colour);
    });
}

// ---- Spans ------------------------------------------------------------------------------

void qqvhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb)
{
    Target t;
    if (make_target(r, false, t)) span_rgb(t, xa, xb, row, ca, cb, za, zb);
}

void qqwhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb)
{
    Target t;
    if (make_target(r, true, t)) span_rgb(t, xa, xb, row, ca, cb, za, zb);
}

void qqvhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb)
{
    Target t;
    if (make_target(r, false, t)) span_index(t, xa, xb, row, ca, cb);
}

void qqwhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb)
{
    Target t;
    if (make_target(r, true, t)) span_index(t, xa, xb, row, ca, cb);
}

void qqvhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    Target t;
    if (make_target(r, false, t)) span_bilinear(t, xa, xb, row, qx, qy, qc);
}

void qqwhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    Target t;
    if (make_target(r, true, t)) span_bilinear(t, xa, xb, row, qx, qy, qc);
}

// ---- Small helpers ------------------------------------------------------------------------

int qqGetBilinear(int x, int y, const int qx[4], const int qy[4], const int qc[4])
{
    const double x0 = qx[0], y0 = qy[0];
    const double d = qx[3] - x0, e = qx[1] - x0;
    const double u = static_cast<double>(qx[2]) + x0 - qx[3] - qx[1];
    const double t = static_cast<double>(qy[2]) + y0 - qy[3] - qy[1];
    const double dx = x - x0, dy = y - y0;
    const double ey = qy[1] - y0, dy3 = qy[3] - y0;
    const double A = d * t - dy3 * u;
    const double B = dy * u - t * dx + d * ey - dy3 * e;
    const double C = dy * e - ey * dx;
    // a from the x equation; where its divisor vanishes (a first edge that
    // runs straight down in pixels) from the y equation.
    auto a_of = [&](double b, bool *ok) {
        const double ex = e + u * b, ey_b = ey + t * b;
        *ok = true;
        if (std::fabs(ex) >= 0.01) return (dx - d * b) / ex;
        if (std::fabs(ey_b) >= 0.01) return (dy - dy3 * b) / ey_b;
        *ok = false;
        return 0.0;
    };
    auto inside = [](double v) { return v >= -0.01 && v <= 1.01; };
    double b;
    if (std::fabs(A) < 0.01) {
        if (std::fabs(B) < 0.01) return -1;
        b = -C / B;
    } else {
        const double D = B * B - 4 * A * C;
        if (D < 0) return -1;
        if (std::fabs(D) < 0.01) {
            b = -B / (2 * A);
        } else {
            b = (std::sqrt(D) - B) / (2 * A);
            bool ok;
            const double a = a_of(b, &ok);
            if (!ok || !inside(a) || !inside(b)) b = (-std::sqrt(D) - B) / (2 * A);
        }
    }
    bool ok;
    const double a = a_of(b, &ok);
    if (!ok || !inside(a) || !inside(b)) return -1;
    const double v = qc[0] + a * (qc[1] - qc[0]) + b * (qc[3] - qc[0]) +
                     a * b * (static_cast<double>(qc[2]) + qc[0] - qc[3] - qc[1]);
    return static_cast<int>(v + 0.5);
}

uint8_t qqGetReverse(uint8_t rgb[3])
{
    const uint8_t first = rgb[0];
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) rgb[0] = rgb[1] = rgb[2] = 0;
    else if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) rgb[0] = rgb[1] = rgb[2] = 255;
    return first;
}

int qqIndexToPixel(const WindowRecord *, int index) { return ((index % 256) + 256) % 256; }
