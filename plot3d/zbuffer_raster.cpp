// The rasterisers of the z-buffer: depth-tested lines and smooth
// triangles, the colour-index triangles and bilinear quadrilaterals of the
// colour plots, their spans on the memory raster and on a screen window's
// picture, and the OpenGL calls of an OpenGL window.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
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

// The picture a primitive draws into (the device's raster target) and the
// box it may touch: the clip rectangle cut to the picture and to the depths.
struct Target {
    const RasterTarget *out = nullptr;
    WindowRecord *r = nullptr;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    float *depth = nullptr;     // null: no depth test
    std::size_t depth_stride = 0;

    bool rows(int64_t y) const { return y >= y1 && y <= y2; }
    float *depth_at(int x, int y) const
    {
        return depth + static_cast<std::size_t>(y) * depth_stride + static_cast<std::size_t>(x);
    }
};

// The picture that device dev_code draws into now (an open transparency
// layer's, while one has a table of its own).
const RasterTarget *target_of(const PlotState *s, int dev_code) { return vx_ops_of(s, dev_code)->raster_target; }

bool make_target(WindowRecord *r, const RasterTarget *out, Target &t)
{
    if (r == nullptr || out == nullptr || out->size == nullptr || out->span == nullptr) return false;
    t.out = out;
    t.r = r;
    int w = 0, h = 0;
    if (!out->size(r, &w, &h)) return false;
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

// A primitive starts on the target: what it holds pending is drawn first.
void begin_primitive(WindowRecord *r, const RasterTarget *out)
{
    if (r != nullptr && out != nullptr && out->begin != nullptr) out->begin(r);
}

void present(PlotState *s, const Target &t)
{
    if (t.out->present != nullptr) t.out->present(s);
}

// Spans are handed to the target in pieces of at most this many pixels.
constexpr int kRunPixels = 256;

// One pixel of R, G, B inside the box.
void put_rgb(const Target &t, int x, int y, const uint8_t rgb[3])
{
    RasterSpan run;
    run.row = y;
    run.x = x;
    run.count = 1;
    run.rgb = rgb;
    t.out->span(t.r, run);
}

// ---- OpenGL ---------------------------------------------------------------------

// An OpenGL window draws through the OpenGL calls unless a transparency
// layer is open.
bool opengl_window(const WindowRecord *r, const RasterTarget *out)
{
    return out != nullptr && out->opengl_window && r->win_opengl != 0;
}

bool opengl_path(const WindowRecord *r, const RasterTarget *out)
{
    return opengl_window(r, out) && r->dev_buffer_state != 2;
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
    const bool alpha_active = r->dev_alpha_active != 0 && t.out->read != nullptr;
    const double alpha = r->dev_alpha / 255.0;
    const bool reverse = r->dev_white_background != 0 && r->zbuf_span_option != 0;
    uint8_t rgb[3 * kRunPixels], old[3 * kRunPixels], keep[kRunPixels];
    for (int first = std::max(ia, t.x1), last = std::min(ib, t.x2); first <= last; first += kRunPixels) {
        const int count = std::min(last - first + 1, kRunPixels);
        // Pixels whose colour cannot be read back are not blended.
        const bool blend = alpha_active && t.out->read(r, first, row, count, old);
        for (int j = 0; j < count; ++j) {
            const int i = first + j;
            keep[j] = 0;
            const double d = i - xa;
            const bool before = xa > i, after = xb < i;
            const double depth = before ? za : after ? zb : za + d * dz;
            float *stored = t.depth != nullptr ? t.depth_at(i, row) : nullptr;
            if (stored != nullptr) {
                const double was = *stored;
                if (blend ? !(depth + 0.001 < was) : !(depth - 0.000001 <= was)) continue;
            }
            uint8_t *c = rgb + 3 * j;
            for (int k = 0; k < 3; ++k)
                c[k] = static_cast<uint8_t>(channel(before ? ca[k] : after ? cb[k] : ca[k] + d * dc[k]));
            if (blend) {
                const uint8_t *o = old + 3 * j;
                for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(channel(c[k] * alpha + o[k] * (1 - alpha)));
            }
            if (reverse) qqGetReverse(c);
            keep[j] = 1;
            if (stored != nullptr) *stored = static_cast<float>(depth);
        }
        RasterSpan run;
        run.row = row;
        run.x = first;
        run.count = count;
        run.rgb = rgb;
        run.keep = keep;
        t.out->span(r, run);
    }
}

// Colour indices run to the target, modulo 256; keep as in RasterSpan.
void put_indices(const Target &t, int row, int x, int count, const int32_t *index, const uint8_t *keep)
{
    RasterSpan run;
    run.row = row;
    run.x = x;
    run.count = count;
    run.index = index;
    run.keep = keep;
    t.out->span(t.r, run);
}

int index_of(int v) { return ((v % 256) + 256) % 256; }

void span_index(const Target &t, int xa, int xb, int row, double ca, double cb)
{
    if (!t.rows(row) || xa > t.x2 || xb < t.x1) return;
    const double slope = xa != xb ? (ca - cb) / (static_cast<double>(xa) - xb) : 0.0;
    int32_t index[kRunPixels];
    for (int first = std::max(xa, t.x1), last = std::min(xb, t.x2); first <= last; first += kRunPixels) {
        const int count = std::min(last - first + 1, kRunPixels);
        for (int j = 0; j < count; ++j) {
            const int i = first + j;
            index[j] = index_of(static_cast<int>(ca + (static_cast<double>(i) - xa) * slope + 0.5));
        }
        put_indices(t, row, first, count, index, nullptr);
    }
}

void span_bilinear(const Target &t, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    if (!t.rows(row) || xa > t.x2 || xb < t.x1) return;
    int32_t index[kRunPixels];
    uint8_t keep[kRunPixels];
    for (int first = std::max(xa, t.x1), last = std::min(xb, t.x2); first <= last; first += kRunPixels) {
        const int count = std::min(last - first + 1, kRunPixels);
        for (int j = 0; j < count; ++j) {
            const int v = qqGetBilinear(first + j, row, qx, qy, qc);
            keep[j] = v != -1 ? 1 : 0;
            index[j] = v != -1 ? index_of(v) : 0;
        }
        put_indices(t, row, first, count, index, keep);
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

const RasterTarget *window_target() { return vx_ops_for(DEV_XWIN)->raster_target; }

} // namespace

// ---- Lines ------------------------------------------------------------------------

void qqzlin(PlotState *s, const double x[2], const double y[2], int colour, const double z[2], int dev_code)
{
    WindowRecord *r = record(s);
    if (r == nullptr || !finite_all(x, 2) || !finite_all(y, 2) || !finite_all(z, 2)) return;
    uint8_t rgb[3];
    colour_rgb(r, colour, rgb);
    const RasterTarget *out = target_of(s, dev_code);
    if (opengl_path(r, out)) {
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
    begin_primitive(r, out);
    Target t;
    if (!make_target(r, out, t)) return;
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
        present(s, t);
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
    present(s, t);
}

// ---- Smooth triangles --------------------------------------------------------------

void qqztri(PlotState *s, const double x[3], const double y[3], const double z[3], const double r[3],
            const double g[3], const double b[3], int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr || !finite_all(x, 3) || !finite_all(y, 3) || !finite_all(z, 3)) return;
    const RasterTarget *out = target_of(s, dev_code);
    if (opengl_path(w, out)) {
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
    begin_primitive(w, out);
    Target t;
    if (!make_target(w, out, t)) return;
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
        span_rgb(t, a[0], c[0], row, a + 2, c + 2, a[1], c[1]);
    };
    if (tr == mr && mr == br) {
        int ox[3] = {0, 1, 2};
        std::stable_sort(ox, ox + 3, [&](int a, int c) { return V[a][0] < V[c][0]; });
        span(tr, V[ox[0]], V[ox[1]]);
        span(tr, V[ox[1]], V[ox[2]]);
    } else {
        walk_triangle<5>(tr, mr, br, T, M, B, t.y1, t.y2, span);
    }
    present(s, t);
}

// ---- Colour-index triangles and quadrilaterals ----------------------------------------

void qqdtri(PlotState *s, const int x[3], const int y[3], const int colour[3], int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr) return;
    // Whether or not a transparency layer is open.
    const RasterTarget *out = target_of(s, dev_code);
    if (opengl_window(w, out)) {
        gl_index_triangle(w, x, y, colour);
        return;
    }
    begin_primitive(w, out);
    Target t;
    if (!make_target(w, out, t)) return;
    walk_index_triangle(t, x, y, colour,
                        [&](int row, int xa, int xb, double ca, double cb) { span_index(t, xa, xb, row, ca, cb); });
    present(s, t);
}

void qqdtri2(PlotState *s, const int x[4], const int y[4], const int colour[4], int which, int dev_code)
{
    WindowRecord *w = record(s);
    if (w == nullptr) return;
    const int k = which == 1 ? 1 : 3;
    const int tx[3] = {x[0], x[k], x[2]}, ty[3] = {y[0], y[k], y[2]}, tc[3] = {colour[0], colour[k], colour[2]};
    const RasterTarget *out = target_of(s, dev_code);
    if (opengl_path(w, out)) {
        gl_index_triangle(w, tx, ty, tc);
        return;
    }
    begin_primitive(w, out);
    Target t;
    if (!make_target(w, out, t)) return;
    walk_index_triangle(t, tx, ty, tc,
                        [&](int row, int xa, int xb, double, double) { span_bilinear(t, xa, xb, row, x, y, colour); });
    present(s, t);
}

// ---- Spans ------------------------------------------------------------------------------

// The spans of the memory raster (qqvhln*) and of a screen window's picture
// (qqwhln*), each on that picture whatever the device.

void qqvhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb)
{
    Target t;
    if (make_target(r, &vx_memory_raster_target, t)) span_rgb(t, xa, xb, row, ca, cb, za, zb);
}

void qqwhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb)
{
    Target t;
    if (make_target(r, window_target(), t)) span_rgb(t, xa, xb, row, ca, cb, za, zb);
}

void qqvhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb)
{
    Target t;
    if (make_target(r, &vx_memory_raster_target, t)) span_index(t, xa, xb, row, ca, cb);
}

void qqwhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb)
{
    Target t;
    if (make_target(r, window_target(), t)) span_index(t, xa, xb, row, ca, cb);
}

void qqvhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    Target t;
    if (make_target(r, &vx_memory_raster_target, t)) span_bilinear(t, xa, xb, row, qx, qy, qc);
}

void qqwhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4])
{
    Target t;
    if (make_target(r, window_target(), t)) span_bilinear(t, xa, xb, row, qx, qy, qc);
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

