// The OpenGL window: context and view (qqCreateViewGL), lines through
// qqgllin, fills through quads, triangles and the scan-line filler
// qqPolyFillGL, pixels through raster positions and pixel rectangles, and
// the back buffer shown by a copy to the front.
#include "gui/screen/screen_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/screen/window_fonts.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/transparency.h"
#include "platform/gl_facade.h"
#include "platform/window_system.h"

namespace {

// C++ keeps the sign of the dividend in %, so 256 is added before the second %: -1 becomes 255,
// 256 becomes 0 and 300 becomes 44. The result is always a valid index into the 256-entry colour
// tables.
int wrap_index(int index) { return ((index % 256) + 256) % 256; }
// A top byte of exactly 1 marks a colour given directly, with red in the lowest byte. The cast to
// unsigned keeps the shift well defined for negative values: -1 has a top byte of 255 and so
// counts as a table index.
bool explicit_colour(int colour) { return ((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1; }

// Vertices beyond this many pixels never reach OpenGL: they are no picture
// and would overflow its fixed-point rasteriser.
constexpr double kFarthest = 1.0e7;
// The limit also keeps later casts to int in range, since 1.0e7 is far below the largest int. NaN
// and infinity fail the first test.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kFarthest; }

// A point of a line or a dot: the centre of the pixel that holds it (the
// pixel the surface path draws it in, by the same truncation).
float gl_x(double x) { return static_cast<float>(std::trunc(x) + 0.5); }
// The flip keeps the half-pixel offset: with a height of 600, device row 0 gives 599.5 and row 599
// gives 0.5.
float gl_y(const WindowRecord *r, double y) { return static_cast<float>(r->dev_pixel_height - 1 - std::trunc(y) + 0.5); }

// ---- Lines held back ---------------------------------------------------------
// Consecutive segments go to OpenGL as one array of separate lines, and
// consecutive dots (segments within half a pixel) as one array of points,
// a dot on the pixel of the one before it left out. Any other OpenGL call
// of the thread draws them first (vx_gl_hold), so the colour, width and
// clipping they were drawn with are still in force.
constexpr std::size_t kMostHeldVertices = 8192;
// Flat x, y pairs, all of the one kind in t_held_kind. Both are per thread, as is the OpenGL state
// they are drawn with.
thread_local std::vector<float> t_lines;
thread_local VxGlPrimitive t_held_kind = VxGlPrimitive::Lines;

// Runs either as the callback given to vx_gl_hold or directly from hold(). The array is emptied
// even when there is no call table, so old vertices cannot turn up in a later drawing.
void draw_held_lines()
{
    const VxGlCalls *gl = vx_gl();
    if (gl != nullptr && !t_lines.empty())
        gl->draw_array(t_held_kind, t_lines.data(), static_cast<int32_t>(t_lines.size() / 2));
    t_lines.clear();
}

void hold(VxGlPrimitive kind, std::initializer_list<float> xy)
{
    // One array holds one kind only, so a change between dots and lines draws what is held first.
    // The callback is taken off before drawing, so the draw call does not find it still
    // registered.
    if (t_held_kind != kind && !t_lines.empty()) {
        vx_gl_hold(nullptr);
        draw_held_lines();
    }
    t_held_kind = kind;
    // Exact float comparison works here because gl_x and gl_y put every dot on a pixel centre.
    // Just the last dot is compared, so a dot that returns to an earlier pixel is stored again.
    if (kind == VxGlPrimitive::Points && t_lines.size() >= 2 && t_lines[t_lines.size() - 2] == *xy.begin() &&
        t_lines.back() == *(xy.begin() + 1))
        return;
    t_lines.insert(t_lines.end(), xy);
    // Two floats make a vertex, so the limit is 8192 dots or 4096 segments. A segment adds both
    // its ends at once, so a full array never splits one.
    if (t_lines.size() / 2 >= kMostHeldVertices) {
        vx_gl_hold(nullptr);
        draw_held_lines();
    } else {
        vx_gl_hold(draw_held_lines);
    }
}

// The clip box in device pixels: the clip rectangle while clipping is on,
// else the picture, cut to the picture either way.
struct Box {
    // All four edges are inclusive.
    int x1, y1, x2, y2;
};

// A clip rectangle that misses the picture gives a box with x1 > x2 or y1 > y2. Callers must test
// for that, as qqPolyFillGL does.
Box clip_box(const WindowRecord *r)
{
    Box b{0, 0, r->dev_pixel_width - 1, r->dev_pixel_height - 1};
    if (r->dev_clip_active != 0) {
        b.x1 = std::max(b.x1, r->dev_clip_rect[0]);
        b.y1 = std::max(b.y1, r->dev_clip_rect[1]);
        b.x2 = std::min(b.x2, r->dev_clip_rect[2]);
        b.y2 = std::min(b.y2, r->dev_clip_rect[3]);
    }
    return b;
}

// ---- Memory ------------------------------------------------------------------
// The buffers of the OpenGL window come from here, so that a test can take
// the memory away (vx_gl_memory_fails).
thread_local bool t_memory_fails = false;

// Memory from here is released with std::free, so it must stay paired with std::malloc.
void *gl_malloc(std::size_t bytes) { return t_memory_fails ? nullptr : std::malloc(bytes); }

// The stores of the scan-line filler: a failed allocation throws
// std::bad_alloc, as std::allocator does.
template <class T>
struct GlAllocator {
    using value_type = T;
    GlAllocator() = default;
    // Standard containers may rebind the allocator to another type, which needs this conversion.
    // There is no state to carry over.
    template <class U>
    GlAllocator(const GlAllocator<U> &) noexcept {}
    T *allocate(std::size_t n)
    {
        if (t_memory_fails) throw std::bad_alloc();
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }
    // Allocators without state are interchangeable, which is what lets qqPolyFillGL swap its two
    // span vectors.
    friend bool operator==(const GlAllocator &, const GlAllocator &) { return true; }
};
template <class T>
using GlVector = std::vector<T, GlAllocator<T>>;

// gl_row_buffer: one RGBA row of the picture's width, made on first use.
uint8_t *row_buffer(WindowRecord *r)
{
    // The size is fixed by the width at the time of allocation. vx_gl_select and
    // vx_gl_release_slot free the buffer and clear the pointer, so the next use measures again.
    // Callers must check for null, which comes from a failed allocation or a zero width.
    if (r->gl_row_buffer == nullptr && r->dev_pixel_width > 0)
        r->gl_row_buffer = static_cast<uint8_t *>(gl_malloc(static_cast<std::size_t>(r->dev_pixel_width) * 4));
    return r->gl_row_buffer;
}

void vertex(const VxGlCalls *gl, float x, float y) { gl->vertex(x, y, 0.0f); }

// The integer coordinates are device pixels, and each vertex is moved to its pixel's centre. A
// count of zero or less returns before begin, so no empty primitive is opened.
void shape(WindowRecord *r, VxGlPrimitive primitive, const int *x, const int *y, int n)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || n <= 0) return;
    gl->begin(primitive);
    for (int i = 0; i < n; ++i) vertex(gl, gl_x(x[i]), gl_y(r, y[i]));
    gl->end();
}

void message(const char *text, int error)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %d", text, error);
    vx_ws_message_box(line, "vxlini");
}

// The pixels of (x, y) .. (x + count - 1, y) that lie in the picture:
// first and last index into the row, false when none.
bool row_inside(const WindowRecord *r, int x, int y, int count, int *first, int *last)
{
    // The indexes count from the start of the caller's row, not from the picture's edge. With x =
    // -3, count = 10 and a width of 5, first is 3 and last is 7, which are picture columns 0 to 4.
    // The 64-bit arithmetic keeps the negation and the subtraction from overflowing.
    if (y < 0 || y >= r->dev_pixel_height || count <= 0) return false;
    *first = static_cast<int>(std::max<int64_t>(0, -static_cast<int64_t>(x)));
    *last = static_cast<int>(std::min<int64_t>(count - 1, static_cast<int64_t>(r->dev_pixel_width) - 1 - x));
    return *first <= *last;
}

// The caller must already have cut the run to the picture, since OpenGL drops a whole pixel
// rectangle whose raster position is clipped.
void draw_run(WindowRecord *r, const uint8_t *rgba, int x, int y, int n)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || n <= 0) return;
    gl->raster_pos(x, r->dev_pixel_height - 1 - y);
    gl->draw_pixels(n, 1, rgba);
}

} // namespace

// ---- Context and view ----------------------------------------------------------

int qqCreateViewGL(WindowRecord *r, int width, int height, int slot)
{
    WindowSet *set = r->win_set;
    WindowSlot &s = set->win_slots[slot];
    // A slot without a window fails quietly; the message box is kept for failures of the context
    // itself.
    if (s.slot_hwnd == nullptr) return 0;
    int32_t stage = 0, error = 0;
    VxGlContext *c = vx_ws_gl_create(s.slot_hwnd, set->win_double_buffer != 0, &stage, &error);
    if (c == nullptr) {
        static const char *const texts[] = {
            "Pixel format for OPENGL not available:", "Can't set pixel format for OPENGL:",
            "Can't create an OPENGL rendering context:", "Can't activate the OPENGL rendering context:"};
        // The stage counts from 1, and the clamp keeps the array index in range for whatever stage
        // comes back: 0 shows the first text and 7 the last.
        message(texts[std::clamp<int32_t>(stage, 1, 4) - 1], error);
        vx_gl_set(nullptr);
        return 0;
    }
    // The slot keeps the context for presenting and releasing; the set's copy names the one that
    // belongs to the current window. vx_gl_select moves the set's copy from slot to slot.
    s.slot_gl_context = set->win_gl_context = c;
    s.slot_gl_dc = set->win_gl_dc = s.slot_dc;
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr) return 1;
    gl->view(width, height);
    gl->buffers(set->win_double_buffer != 0);
    gl->depth_test(false);
    // The scissor box also limits clearing in OpenGL, so it is opened to the whole view before the
    // clear below.
    gl->enable(VxGlSwitch::Scissor, true);
    gl->scissor_box(0, 0, width, height);
    const float bg = r->dev_white_background != 0 ? 1.0f : 0.0f;
    // This colour stays in the context's state, and vx_gl_erase relies on it later without setting
    // it again.
    gl->clear_colour(bg, bg, bg, 1.0f);
    gl->clear(VxGlBuffer::Colour);
    // A window font of the plot draws in this context too.
    vx_gl_font_lists(r, true);
    return 1;
}

// ---- Lines -------------------------------------------------------------------

void qqgllin(PlotState *s, double x1, double y1, double x2, double y2)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) return;
    // Must come before both branches: the surface branch casts to int, which is undefined for NaN
    // or values out of range.
    if (!usable(x1) || !usable(y1) || !usable(x2) || !usable(y2)) return;
    if (r->win_opengl == 0) {
        // A GL window without its context draws through its surface.
        const WindowSet *set = r->win_set;
        const int ax = static_cast<int>(x1), ay = static_cast<int>(y1);
        const int n = set->win_polyline_count;
        // The start point is passed on only when the collected polyline does not already end
        // there, so segments that join up continue one polyline instead of starting a new one.
        if (n == 0 || set->win_polyline[n - 1].x != ax || set->win_polyline[n - 1].y != ay) qqwdrw(s, ax, ay, 3);
        qqwdrw(s, static_cast<int>(x2), static_cast<int>(y2), 2);
        return;
    }
    // A line of no length draws nothing in OpenGL, so very short segments become a point at their
    // first end. From (10.9, 5) to (11.1, 5) the dot falls on column 10.
    if (std::fabs(x2 - x1) < 0.5 && std::fabs(y2 - y1) < 0.5)
        hold(VxGlPrimitive::Points, {gl_x(x1), gl_y(r, y1)});
    else
        hold(VxGlPrimitive::Lines, {gl_x(x1), gl_y(r, y1), gl_x(x2), gl_y(r, y2)});
}

void vx_gl_polyline(WindowRecord *r, const VxPoint *points, int n)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || n <= 0) return;
    // A strip of one vertex draws nothing, so a single point is sent as a dot.
    gl->begin(n == 1 ? VxGlPrimitive::Points : VxGlPrimitive::LineStrip);
    for (int i = 0; i < n; ++i) vertex(gl, gl_x(points[i].x), gl_y(r, points[i].y));
    gl->end();
}

// OpenGL closes the polygon itself, so the first point need not be repeated. The result is defined
// only for convex outlines.
void vx_gl_polyfill(WindowRecord *r, const VxPoint *points, int n)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || n < 3) return;
    gl->begin(VxGlPrimitive::Polygon);
    for (int i = 0; i < n; ++i) vertex(gl, gl_x(points[i].x), gl_y(r, points[i].y));
    gl->end();
}

// ---- Colours, boxes, pixels ------------------------------------------------------

void vx_gl_colour(WindowRecord *r, int colour)
{
    // For 0x014080FF the bytes give red 255, green 128 and blue 64. The record's colour is updated
    // even when there is no call table.
    if (explicit_colour(colour)) {
        r->dev_colour_rgb[0] = static_cast<uint8_t>(colour & 0xFF);
        r->dev_colour_rgb[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        r->dev_colour_rgb[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
    } else {
        const int i = wrap_index(colour);
        r->dev_colour_rgb[0] = r->dev_colour_table_red[i];
        r->dev_colour_rgb[1] = r->dev_colour_table_green[i];
        r->dev_colour_rgb[2] = r->dev_colour_table_blue[i];
    }
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr) return;
    gl->colour(r->dev_colour_rgb[0] / 255.0f, r->dev_colour_rgb[1] / 255.0f, r->dev_colour_rgb[2] / 255.0f, 1.0f);
}

// The quad covers the box's pixels exactly: its edges lie on pixel borders.
void vx_gl_box(WindowRecord *r, int x, int y, int width, int height)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || width <= 0 || height <= 0) return;
    const float h = static_cast<float>(r->dev_pixel_height);
    // Edges are used here, not pixel centres, so there is no half-pixel offset. In a picture 100
    // high, a box at y = 10 with height 5 runs from 90 down to 85 and covers device rows 10 to 14.
    // The sums are made in 64 bits so that x + width cannot overflow.
    const float left = static_cast<float>(x), right = static_cast<float>(static_cast<int64_t>(x) + width);
    const float top = h - static_cast<float>(y), bottom = h - static_cast<float>(static_cast<int64_t>(y) + height);
    gl->begin(VxGlPrimitive::Quads);
    vertex(gl, left, top);
    vertex(gl, right, top);
    vertex(gl, right, bottom);
    vertex(gl, left, bottom);
    gl->end();
}

void vx_gl_pixel(WindowRecord *r, int x, int y)
{
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr) return;
    gl->begin(VxGlPrimitive::Points);
    vertex(gl, gl_x(x), gl_y(r, y));
    gl->end();
}

// Clears to the background colour set by qqCreateViewGL, within the scissor box in force.
void vx_gl_erase(WindowRecord *)
{
    const VxGlCalls *gl = vx_gl();
    if (gl != nullptr) gl->clear(VxGlBuffer::Colour);
}

void vx_gl_triangle(WindowRecord *r, const int *x, const int *y) { shape(r, VxGlPrimitive::Triangles, x, y, 3); }

void vx_gl_polygon(WindowRecord *r, const double *x, const double *y, int n, int *error)
{
    *error = 0;
    if (n < 3) return;
    // One unusable vertex drops the whole polygon, and *error stays 0, because that flag reports
    // lack of memory alone.
    for (int i = 0; i < n; ++i)
        if (!usable(x[i]) || !usable(y[i])) return;
    if (n == 3 || n == 4) {
        int px[4], py[4];
        for (int i = 0; i < n; ++i) {
            // Vertices are rounded to whole pixels, 2.5 to 3, and shape() then places them on the
            // pixel centres.
            px[i] = static_cast<int>(x[i] + 0.5);
            py[i] = static_cast<int>(y[i] + 0.5);
        }
        shape(r, n == 3 ? VxGlPrimitive::Triangles : VxGlPrimitive::Quads, px, py, n);
        return;
    }
    qqPolyFillGL(r, x, y, n, error);
}

// Each row is intersected with the edges, its crossings are sorted and paired into spans, and the
// spans are cut to the clip box. Neighbouring rows with equal spans grow into one block, which
// add() turns into quads and draw() sends in batches.
void qqPolyFillGL(WindowRecord *r, const double *x, const double *y, int n, int *error)
{
    *error = 0;
    if (n < 2) return;
    double ymin = y[0], ymax = y[0];
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    const Box box = clip_box(r);
    // Rows are rounded to the nearest pixel and cut to the box before the loop, so its length is
    // bounded by the picture, however tall the polygon is.
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(ymin + 0.5), box.y1);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(ymax + 0.5), box.y2);
    if (first > last || box.x1 > box.x2) return;
    const VxGlCalls *gl = vx_gl();
    // The crossings of a row: as many as the row has, so that the pairs
    // stay paired. The spans go to OpenGL as quads over their pixels, many
    // in one call, and rows with the same spans share their quads: a picture
    // the same as a pixel row a span, at a fraction of the calls.
    constexpr std::size_t kMostQuads = 4096;
    GlVector<int> xs;
    // The spans of the rows since `from` (all alike), left and right pixel
    // pairs: rows with the same spans go as one quad a span.
    GlVector<int> spans, row_spans;
    int64_t from = first;
    GlVector<float> quads;
    const auto draw = [&] {
        if (gl != nullptr && !quads.empty())
            gl->draw_array(VxGlPrimitive::Quads, quads.data(), static_cast<int32_t>(quads.size() / 2));
        quads.clear();
    };
    // The spans of rows from .. to (inclusive) as quads over their pixels.
    const auto add = [&](int64_t to) {
        // These are pixel borders. For rows 10 to 12 of a picture 100 high, top is 90 and bottom
        // is 87, exactly three rows.
        const float top = static_cast<float>(r->dev_pixel_height - from);
        const float bottom = static_cast<float>(r->dev_pixel_height - 1 - to);
        for (std::size_t i = 0; i + 1 < spans.size(); i += 2) {
            // The right end of a span is an inclusive pixel, so its outer border lies one further
            // on.
            const float left = static_cast<float>(spans[i]), right = static_cast<float>(spans[i + 1]) + 1.0f;
            quads.insert(quads.end(), {left, bottom, right, bottom, right, top, left, top});
            // A quad takes eight floats. Drawing at this size, which is also the reserved size,
            // means the vector never has to grow.
            if (quads.size() >= 8 * kMostQuads) draw();
        }
    };
    try {
        quads.reserve(8 * kMostQuads);
        for (int64_t rr = first; rr <= last; ++rr) {
            const double ry = static_cast<double>(rr);
            xs.clear();
            for (int k = 0; k < n; ++k) {
                // The last vertex joins back to the first, so callers need not repeat it.
                const int k1 = k + 1 == n ? 0 : k + 1;
                const double ya = y[k], yb = y[k1];
                // The lower end of the y range is left out and the upper end included. A vertex
                // where the outline passes through a row thus counts once, a peak counts twice or
                // not at all, and a level edge never counts. This keeps the number of crossings
                // even.
                if (!((ry > ya && ry <= yb) || (ry > yb && ry <= ya))) continue;
                // For an edge from (0, 0) to (10, 20), row 5 crosses at 2.5, and the added 0.5
                // makes it 3. An almost level edge takes the x of its first vertex, which avoids
                // dividing by a tiny height.
                const double cx =
                    std::fabs(ya - yb) < 0.01 ? x[k] + 0.5 : (ry - ya) * (x[k1] - x[k]) / (yb - ya) + x[k] + 0.5;
                // The clamp keeps steep extrapolations and huge coordinates inside the range of
                // int before the cast.
                xs.push_back(static_cast<int>(std::clamp(cx, -2.0e9, 2.0e9)));
            }
            std::sort(xs.begin(), xs.end());
            row_spans.clear();
            // In sorted order the inside of the polygon lies between crossings 0 and 1, 2 and 3,
            // and so on, which is the even-odd rule.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int a = xs[i], b = xs[i + 1];
                if (b < box.x1 || a > box.x2) continue;
                row_spans.push_back(std::max(a, box.x1));
                row_spans.push_back(std::min(b, box.x2));
            }
            // A row like the one before only lengthens the open block. Any difference closes the
            // block at the previous row and starts a new one here.
            if (rr > first && row_spans == spans) continue;
            if (rr > first) add(rr - 1);
            spans.swap(row_spans);
            from = rr;
        }
        // The last block is still open when the loop ends.
        add(last);
    } catch (const std::bad_alloc &) {
        // The rest of the polygon is dropped.
        *error = 1;
        // Batches already sent stay in the picture. Just the quads still waiting are dropped,
        // which leaves the final draw() with nothing to do.
        quads.clear();
    }
    draw();
}

// The flag belongs to the calling thread and reaches both gl_malloc and GlAllocator.
void vx_gl_memory_fails(bool fails) { t_memory_fails = fails; }

// ---- Symbols ------------------------------------------------------------------

void vx_gl_symbol(WindowRecord *r, int symbol, int x, int y, int size)
{
    // Half and a quarter of the size: 20 gives b = 10 and q = 5. The minimum of 1 keeps the
    // smallest symbols from shrinking to a point.
    const int b = std::max(size / 2, 1), q = b / 2;
    auto strip = [&](std::initializer_list<int> xs, std::initializer_list<int> ys) {
        // Nine points are the longest outline here, the octagon with its first corner repeated.
        // Both lists must have the same length, because the y iterator advances with the x values
        // unchecked.
        VxPoint p[9];
        int n = 0;
        auto yi = ys.begin();
        for (int v : xs) p[n++] = VxPoint{v, *yi++};
        vx_gl_polyline(r, p, n);
    };
    auto fill = [&](std::initializer_list<int> xs, std::initializer_list<int> ys) {
        VxPoint p[9];
        int n = 0;
        auto yi = ys.begin();
        for (int v : xs) p[n++] = VxPoint{v, *yi++};
        vx_gl_polyline(r, p, n);
        // The repeated closing corner is left out, since the polygon closes itself. The outline
        // drawn before it covers the border pixels that a fill through pixel centres may miss.
        vx_gl_polyfill(r, p, n - 1);
    };
    auto plus = [&] {
        strip({x - b, x + b}, {y, y});
        strip({x, x}, {y - b, y + b});
    };
    auto cross = [&] {
        strip({x - b, x + b}, {y - b, y + b});
        strip({x - b, x + b}, {y + b, y - b});
    };
    // These are initializer lists whose values live as long as the named variables, so the cases
    // below can pass them on by name.
    const auto square_x = {x - b, x + b, x + b, x - b, x - b};
    const auto square_y = {y - b, y - b, y + b, y + b, y - b};
    const auto octagon_x = {x - q, x + q, x + b, x + b, x + q, x - q, x - b, x - b, x - q};
    const auto octagon_y = {y - b, y - b, y - q, y + q, y + b, y + b, y + q, y - q, y - b};
    // Device y grows downwards, so y - b is the top and this triangle points up.
    const auto up_x = {x, x + b, x - b, x};
    const auto up_y = {y - b, y + b, y + b, y - b};
    const auto down_x = {x, x - b, x + b, x};
    const auto down_y = {y + b, y - b, y - b, y + b};
    const auto diamond_x = {x, x + b, x, x - b, x};
    const auto diamond_y = {y - b, y, y + b, y, y - b};
    switch (symbol) {
    case 0: strip(square_x, square_y); break;
    case 1: strip(octagon_x, octagon_y); break;
    case 2: strip(up_x, up_y); break;
    case 3: plus(); break;
    case 4: cross(); break;
    case 5: strip(diamond_x, diamond_y); break;
    case 6: strip(down_x, down_y); break;
    case 7: cross(); strip(square_x, square_y); break;
    case 8: plus(); cross(); break;
    case 9: plus(); strip(diamond_x, diamond_y); break;
    case 10: plus(); strip(octagon_x, octagon_y); break;
    case 11: strip(up_x, up_y); strip(down_x, down_y); break;
    case 12: plus(); strip(square_x, square_y); break;
    case 13: cross(); strip(octagon_x, octagon_y); break;
    case 14: strip(square_x, square_y); strip(up_x, up_y); break;
    case 16: fill(square_x, square_y); break;
    case 17: fill(octagon_x, octagon_y); break;
    case 18: fill(up_x, up_y); break;
    case 19: fill(diamond_x, diamond_y); break;
    case 20: fill(down_x, down_y); break;
    // Circles (15, 21 to 23) are not drawn on OpenGL windows.
    default: break;
    }
}

// ---- Presenting and contexts ------------------------------------------------------

void vx_gl_present(WindowRecord *r, const VxWindow *only)
{
    WindowSet *set = r != nullptr ? r->win_set : nullptr;
    if (set == nullptr) return;
    // draw_held_lines draws into whichever context is current when it runs, so held lines are
    // dealt with before the loop can switch to another slot.
    vx_gl_release_held();
    bool switched = false;
    for (WindowSlot &slot : set->win_slots) {
        if (slot.slot_gl_context == nullptr || slot.slot_open == 0) continue;
        if (only != nullptr && slot.slot_hwnd != only) continue;
        if (slot.slot_gl_context != vx_ws_gl_current()) {
            vx_ws_gl_make_current(slot.slot_gl_context);
            switched = true;
        }
        const VxGlCalls *gl = vx_gl();
        if (gl == nullptr) continue;
        // A copy, unlike a swap, leaves the back buffer intact, so later drawing can add to the
        // same picture. With a single buffer the drawing is already in front and needs only the
        // flush.
        if (set->win_double_buffer != 0) gl->copy_to_front(slot.slot_picture_width, slot.slot_picture_height);
        gl->flush();
    }
    // Drawing after this call expects the current window's context, so it is put back if the loop
    // switched away from it.
    if (switched && set->win_gl_context != nullptr) vx_ws_gl_make_current(set->win_gl_context);
}

void vx_gl_select(WindowRecord *r, int k)
{
    WindowSet *set = r->win_set;
    WindowSlot &slot = set->win_slots[k];
    // The row buffer has the width of the former window's picture, so it must be allocated anew
    // for the next one.
    std::free(r->gl_row_buffer);
    r->gl_row_buffer = nullptr;
    set->win_gl_context = slot.slot_gl_context;
    set->win_gl_dc = slot.slot_gl_dc;
    // For a slot without a context, the set's context is cleared, but the thread's current one is
    // left as it is.
    if (slot.slot_gl_context == nullptr) return;
    vx_ws_gl_make_current(slot.slot_gl_context);
    vx_gl_font_lists(r, false);
}

void vx_gl_release_slot(WindowRecord *r, WindowSlot &slot)
{
    if (slot.slot_gl_context == nullptr) return;
    WindowSet *set = r->win_set;
    vx_gl_release_held();
    // The context is taken off the thread before it is destroyed, and held lines are dealt with
    // before that, while it is still current.
    vx_ws_gl_make_current(nullptr);
    vx_ws_gl_destroy(slot.slot_gl_context);
    // Without this, vx_gl_present could make a destroyed context current when it restores the
    // set's one.
    if (set->win_gl_context == slot.slot_gl_context) {
        set->win_gl_context = nullptr;
        set->win_gl_dc = nullptr;
    }
    slot.slot_gl_context = nullptr;
    slot.slot_gl_dc = nullptr;
    std::free(r->gl_row_buffer);
    r->gl_row_buffer = nullptr;
}

// ---- Pixels and transparency ---------------------------------------------------------

void vx_gl_write_pixel(WindowRecord *r, int x, int y, const uint8_t rgb[3])
{
    if (x < 0 || y < 0 || x >= r->dev_pixel_width || y >= r->dev_pixel_height) return;
    const uint8_t rgba[4] = {rgb[0], rgb[1], rgb[2], 255};
    draw_run(r, rgba, x, y, 1);
}

void vx_gl_write_row(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb)
{
    int first, last;
    if (row == nullptr || !row_inside(r, x, y, count, &first, &last)) return;
    uint8_t *buffer = row_buffer(r);
    if (buffer == nullptr) return;
    // An index of -1 means that no colour is transparent. The same field switches the test on for
    // RGB rows, which then compare with dev_pixel_rgb.
    const bool transparent = r->dev_pixel_colour_index != -1;
    int run = -1; // start of the run being built, in the row
    // Sends the pixels from run up to but not including end. The buffer starts at the first
    // visible pixel, hence run - first, while the position on screen counts from x.
    const auto flush_run = [&](int end) {
        if (run >= 0) draw_run(r, buffer + 4 * static_cast<std::size_t>(run - first), x + run, y, end - run);
        run = -1;
    };
    for (int i = first; i <= last; ++i) {
        uint8_t *d = buffer + 4 * static_cast<std::size_t>(i - first);
        bool skip;
        if (rgb == 1) {
            const uint8_t *c = row + 3 * static_cast<std::size_t>(i);
            skip = transparent && c[0] == r->dev_pixel_rgb[0] && c[1] == r->dev_pixel_rgb[1] &&
                   c[2] == r->dev_pixel_rgb[2];
            std::memcpy(d, c, 3);
        } else {
            // The index comes from a byte, so it fits the 256-entry tables without wrapping.
            const int index = row[i];
            skip = transparent && index == r->dev_pixel_colour_index;
            d[0] = r->dev_colour_table_red[index];
            d[1] = r->dev_colour_table_green[index];
            d[2] = r->dev_colour_table_blue[index];
        }
        d[3] = 255;
        // Skipped pixels split the row: for indexes 5 5 0 7 with 0 transparent, pixels 0 to 1 go
        // as one run and pixel 3 as another. The skipped pixel is in the buffer but is never sent.
        if (skip)
            flush_run(i);
        else if (run < 0)
            run = i;
    }
    // Sends a run that reaches the end of the visible part; if none is open, this does nothing.
    flush_run(last + 1);
}

bool vx_gl_read_pixel(WindowRecord *r, int x, int y, uint8_t rgb[3])
{
    // Set first, so the caller gets black whenever the result is false.
    rgb[0] = rgb[1] = rgb[2] = 0;
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || x < 0 || y < 0 || x >= r->dev_pixel_width || y >= r->dev_pixel_height) return false;
    uint8_t rgba[4] = {0, 0, 0, 0};
    gl->read_pixels(x, r->dev_pixel_height - 1 - y, 1, 1, true, rgba);
    std::memcpy(rgb, rgba, 3);
    return true;
}

void vx_gl_read_pixels(WindowRecord *r, uint8_t *buffer, int x, int y, int count, int rows, int rgb)
{
    const std::size_t step = rgb == 1 ? 3 : 1;
    const int64_t n_rows = rows < 0 ? -static_cast<int64_t>(rows) : rows;
    const std::size_t row_bytes = static_cast<std::size_t>(count) * step;
    // Zeroing everything first means the loop only has to fill what lies in the picture. It also
    // gives the caller defined data when there is no call table or row buffer.
    std::memset(buffer, 0, row_bytes * static_cast<std::size_t>(n_rows));
    const VxGlCalls *gl = vx_gl();
    uint8_t *rgba = row_buffer(r);
    if (gl == nullptr || rgba == nullptr) return;
    for (int64_t j = 0; j < n_rows; ++j) {
        // With y = 10 and rows = -3 the rows read are 10, 9 and 8, stored in that order.
        const int64_t yy = rows < 0 ? static_cast<int64_t>(y) - j : static_cast<int64_t>(y) + j;
        int first, last;
        if (yy < 0 || yy >= r->dev_pixel_height || !row_inside(r, x, static_cast<int>(yy), count, &first, &last))
            continue;
        const int n = last - first + 1;
        gl->read_pixels(x + first, r->dev_pixel_height - 1 - static_cast<int>(yy), n, 1, true, rgba);
        // Entries left of the picture are stepped over and stay zero: x = -2 gives first = 2. The
        // row buffer is wide enough because row_inside limits n to the picture's width.
        uint8_t *dst = buffer + static_cast<std::size_t>(j) * row_bytes + static_cast<std::size_t>(first) * step;
        for (int i = 0; i < n; ++i, dst += step) {
            const uint8_t *c = rgba + 4 * static_cast<std::size_t>(i);
            if (step == 3)
                std::memcpy(dst, c, 3);
            else
                dst[0] = static_cast<uint8_t>(qqGetIndex(r, c[0], c[1], c[2]));
        }
    }
}

int vx_gl_blend(WindowRecord *r)
{
    const uint8_t *layer = r->dev_alpha_layer;
    if (layer == nullptr) return 0;
    // The width is also limited by the layer's own row length at four bytes a pixel, so the scan
    // does not run past the end of a row.
    const int w = std::min(r->dev_pixel_width, r->dev_bytes_per_row / 4), h = r->dev_pixel_height;
    const int64_t stride = r->dev_bytes_per_row;
    // The box of drawn layer pixels.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = layer + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < w; ++x)
            if (row[4 * x + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return 0;
    uint8_t *rgba = row_buffer(r);
    const VxGlCalls *gl = vx_gl();
    // Tested before the call table, so lack of memory is reported as 1 even without OpenGL.
    if (rgba == nullptr) return 1;
    if (gl == nullptr) return 0;
    const int n = x1 - x0 + 1;
    const int bg = r->dev_white_background != 0 ? 255 : 0;
    for (int y = y0; y <= y1; ++y) {
        const int gy = h - 1 - y;
        // The window's pixels are read back, mixed with the layer in memory and written to the
        // same place, one row at a time. The work is limited to the box found above.
        gl->read_pixels(x0, gy, n, 1, true, rgba);
        uint8_t *src = r->dev_alpha_layer + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + 4 * static_cast<std::size_t>(x0);
        vx_blend_rows(rgba, 4 * static_cast<int64_t>(n), src, stride, n, 1, bg, r->dev_alpha_opaque_background != 0);
        // Alpha is set to full, as in the rows vx_gl_write_row sends, so the mixed colours go out
        // as opaque pixels.
        for (int i = 0; i < n; ++i) rgba[4 * i + 3] = 255;
        gl->raster_pos(x0, gy);
        gl->draw_pixels(n, 1, rgba);
    }
    return 0;
}

void vx_gl_blending(bool on)
{
    const VxGlCalls *gl = vx_gl();
    if (gl != nullptr) gl->enable(VxGlSwitch::Blend, on);
}
