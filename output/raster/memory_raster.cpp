// The memory raster's life, its colours and its device polyline.
#include "output/raster/memory_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/path_runs.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/raster_core.h"
#include "output/raster/raster_draw.h"

namespace {

void table_entry(const WindowRecord *r, int i, uint8_t *rgb)
{
    rgb[0] = r->dev_colour_table_red[i];
    rgb[1] = r->dev_colour_table_green[i];
    rgb[2] = r->dev_colour_table_blue[i];
}

// The record, with the pending polyline drawn; null without a raster.
WindowRecord *flushed_raster(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return nullptr;
    qqFlushBuffer(r, 0);
    return r;
}

// Room a reduced buffer must win to go on filling.
constexpr int kRunRoom = 16;

void restart_polyline(WindowRecord *r, int x, int y)
{
    r->dev_polyline_x[0] = x;
    r->dev_polyline_y[0] = y;
    r->dev_polyline_count = 1;
    r->dev_polyline_pending = 1;
}

// Draw the buffered points when they make a line or a dot: two or more
// points, or one point that a draw confirmed.
// Runs of a dense curve on one pixel column or row drawn once.
void compact_polyline(WindowRecord *r)
{
    int &n = r->dev_polyline_count;
    if (n >= 7 && raster_runs_reducible(r)) n = vx_compact_runs(r->dev_polyline_x, r->dev_polyline_y, n);
}

void draw_polyline(WindowRecord *r)
{
    compact_polyline(r);
    const int n = r->dev_polyline_count;
    if (n >= 2 || (n == 1 && r->dev_polyline_pending == 0)) qqvdraw(r, r->dev_polyline_x, r->dev_polyline_y, n);
}

// Attributes of the record draw the pending polyline before they change.
const bool g_flush_registered = vx_register_record_flush(qqFlushBuffer);

} // namespace

void vx_raster_fill_span(uint8_t *p, std::size_t count, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // The pixel as one word, stored whole: the colour lives in a register,
    // not in bytes the stores might overwrite, so the loop becomes wide
    // stores.
    const uint8_t pixel[4] = {red, green, blue, alpha};
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(p + 4 * i, &word, 4);
}

void raster_clear(uint8_t *pixels, std::size_t n, bool true_colour, bool white)
{
    if (true_colour && white) {
        // A white page is white but not yet painted (A = 0).
        vx_raster_fill_span(pixels, n / 4, 255, 255, 255, 0);
    } else {
        std::memset(pixels, 0, n);
    }
}

RasterInk raster_ink(const WindowRecord *r, int colour)
{
    RasterInk ink{};
    if (is_explicit_colour(colour)) {
        ink.rgb[0] = static_cast<uint8_t>(colour & 0xFF);
        ink.rgb[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        ink.rgb[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
        if (r->dev_true_colour == 0) ink.index = static_cast<uint8_t>(qqGetIndex(r, ink.rgb[0], ink.rgb[1], ink.rgb[2]));
        return ink;
    }
    const int i = colour_index_of(colour);
    ink.index = static_cast<uint8_t>(i);
    table_entry(r, i, ink.rgb);
    return ink;
}

void raster_span(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t y, int64_t x1, int64_t x2)
{
    if (y < box.y1 || y > box.y2) return;
    const int64_t a = std::max<int64_t>(x1, box.x1), b = std::min<int64_t>(x2, box.x2);
    if (a > b) return;
    uint8_t *p = r->dev_pixels + raster_offset(r, static_cast<int>(a), static_cast<int>(y));
    const std::size_t n = static_cast<std::size_t>(b - a + 1);
    if (r->dev_true_colour == 0) {
        std::memset(p, ink.index, n);
        return;
    }
    vx_raster_fill_span(p, n, ink.rgb[0], ink.rgb[1], ink.rgb[2], r->dev_alpha);
}

void raster_column(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t x, int64_t y1, int64_t y2)
{
    if (x < box.x1 || x > box.x2) return;
    const int64_t a = std::max<int64_t>(y1, box.y1), b = std::min<int64_t>(y2, box.y2);
    if (a > b) return;
    uint8_t *p = r->dev_pixels + raster_offset(r, static_cast<int>(x), static_cast<int>(a));
    const std::size_t stride = static_cast<std::size_t>(r->dev_bytes_per_row);
    const int64_t n = b - a + 1;
    if (r->dev_true_colour == 0) {
        for (int64_t i = 0; i < n; ++i, p += stride) *p = ink.index;
        return;
    }
    // One word a pixel, as the spans store it.
    const uint8_t pixel[4] = {ink.rgb[0], ink.rgb[1], ink.rgb[2], r->dev_alpha};
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    for (int64_t i = 0; i < n; ++i, p += stride) std::memcpy(p, &word, 4);
}

void qqvini(PlotState *s, int page_w, int page_h, int *width, int *height, int place_mode, int background_mode,
            int format, int *failure)
{
    WindowRecord *r = vx_window_record(s);
    r->win_screen_mode = 0;
    *failure = 0;
    const bool true_colour = format == 1;
    const bool white = background_mode == 2;
    if (place_mode == 0) {
        const bool landscape = page_h < page_w;
        *width = landscape ? 853 : 603;
        *height = landscape ? 603 : 853;
    }
    const int w = *width, h = *height;
    const std::size_t bpp = true_colour ? 4 : 1;
    // Sizes come from the script: check the arithmetic before allocating.
    if (w < 1 || h < 1 || static_cast<std::size_t>(w) > SIZE_MAX / bpp / static_cast<std::size_t>(h)) {
        *failure = 1;
        return;
    }
    const std::size_t row = static_cast<std::size_t>(w) * bpp;
    if (row > INT32_MAX) {
        *failure = 1;
        return;
    }
    const std::size_t n = row * static_cast<std::size_t>(h);
    auto *pixels = static_cast<uint8_t *>(std::malloc(n));
    if (pixels == nullptr) {
        *failure = 1;
        return;
    }
    raster_clear(pixels, n, true_colour, white);
    // A layer of the old raster would not match the new one.
    if (r->dev_alpha_layer != r->dev_image) std::free(r->dev_alpha_layer);
    std::free(r->dev_image);
    r->dev_alpha_layer = nullptr;
    r->dev_image = pixels;
    r->dev_pixels = pixels;
    r->dev_buffer_state = 1;
    r->dev_true_colour = true_colour ? 1 : 0;
    r->dev_white_background = white ? 1 : 0;
    r->dev_pixel_width = w;
    r->dev_pixel_height = h;
    r->dev_bytes_per_row = static_cast<int32_t>(row);
    r->dev_clip_rect[0] = 0;
    r->dev_clip_rect[1] = 0;
    r->dev_clip_rect[2] = w - 1;
    r->dev_clip_rect[3] = h - 1;
    // Points left from an earlier picture do not belong to this one.
    r->dev_polyline_count = 0;
    r->dev_polyline_pending = 0;
}

void qqvfin(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr) return;
    const uint8_t *image = r->dev_image, *layer = r->dev_alpha_layer;
    if (r->dev_alpha_layer != r->dev_image) std::free(r->dev_alpha_layer);
    std::free(r->dev_image);
    r->dev_image = nullptr;
    r->dev_alpha_layer = nullptr;
    // Nothing may draw into the released buffers: no raster until the next
    // qqvini, and no points left to flush into it.
    if (r->dev_pixels != nullptr && (r->dev_pixels == image || r->dev_pixels == layer)) {
        r->dev_pixels = nullptr;
        r->dev_buffer_state = 0;
    }
    if (r->win_screen_mode == 0) {
        r->dev_polyline_count = 0;
        r->dev_polyline_pending = 0;
    }
}

void qqvers(PlotState *s)
{
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr) return;
    raster_clear(r->dev_pixels, raster_buffer_size(r), r->dev_true_colour != 0, r->dev_white_background != 0);
}

uint8_t *qqvptr(PlotState *s)
{
    WindowRecord *r = s->win_record;
    return raster_ready(r) ? r->dev_pixels : nullptr;
}

void qqvclr(PlotState *s, int colour)
{
    WindowRecord *r = vx_window_record(s);
    if (raster_ready(r)) qqFlushBuffer(r, 0);
    r->dev_colour_value = colour;
    if (is_explicit_colour(colour)) {
        r->dev_colour_rgb[0] = static_cast<uint8_t>(colour & 0xFF);
        r->dev_colour_rgb[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        r->dev_colour_rgb[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
        // A true-colour raster draws the components; the index keeps the
        // value it had.
        if (r->dev_true_colour != 0) return;
        const int i = qqGetIndex(r, r->dev_colour_rgb[0], r->dev_colour_rgb[1], r->dev_colour_rgb[2]);
        r->dev_colour_index = static_cast<uint8_t>(i);
        table_entry(r, i, r->dev_colour_rgb);
        return;
    }
    const int i = colour_index_of(colour);
    r->dev_colour_index = static_cast<uint8_t>(i);
    table_entry(r, i, r->dev_colour_rgb);
}

void qqvvlt(PlotState *s, int table_kind, const int32_t *table)
{
    WindowRecord *r = vx_window_record(s);
    if (raster_ready(r)) qqFlushBuffer(r, 0);
    r->dev_colour_table_kind = static_cast<uint8_t>(table_kind);
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = static_cast<uint32_t>(table[i]);
        r->dev_colour_table_red[i] = static_cast<uint8_t>(v >> 16);
        r->dev_colour_table_green[i] = static_cast<uint8_t>(v >> 8);
        r->dev_colour_table_blue[i] = static_cast<uint8_t>(v);
    }
}

void vx_raster_colour_table(PlotState *s) { qqvvlt(s, s->colour_table_id, s->colour_table); }

namespace {

// A move, or a draw that filled the buffer: the line so far is drawn and
// the buffer restarts at the new point (the full buffer's last point, so
// that the line goes on without a gap).
void break_polyline(WindowRecord *r, int x, int y)
{
    draw_polyline(r);
    restart_polyline(r, x, y);
}

// A draw to pixel (x, y): buffered unless it repeats the last point.
void draw_to(WindowRecord *r, int x, int y)
{
    int &n = r->dev_polyline_count;
    if (n <= 0) return;  // a draw without a start point
    if (x != r->dev_polyline_x[n - 1] || y != r->dev_polyline_y[n - 1]) {
        r->dev_polyline_x[n] = x;
        r->dev_polyline_y[n] = y;
        ++n;
    }
    r->dev_polyline_pending = 0;
    if (n < kDevicePolylineMax) return;
    // A full buffer of a dense curve goes on after its runs are reduced,
    // while that wins room.
    compact_polyline(r);
    if (n <= kDevicePolylineMax - kRunRoom) return;
    break_polyline(r, x, y);
}

} // namespace

void qqvdrw(PlotState *s, int x, int y, int op)
{
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return;
    if (op == 2)
        draw_to(r, x, y);
    else
        break_polyline(r, x, y);
}

void vx_raster_path(PlotState *s, const int *x, const int *y, int n, bool move)
{
    WindowRecord *r = s->win_record;
    if (!raster_ready(r) || n <= 0) return;
    int i = 0;
    if (move) {
        break_polyline(r, x[0], y[0]);
        // The first draw after the move: a dot where it stays.
        if (n > 1) draw_to(r, x[1], y[1]);
        i = 2;
    }
    if (i >= n || r->dev_polyline_count <= 0) return;
    // The others each leave the pen's point (the path slot's promise):
    // draw_to would buffer every one, so they go in blocks up to the full
    // buffer.
    while (i < n) {
        int &c = r->dev_polyline_count;
        const int take = std::min(n - i, kDevicePolylineMax - c);
        std::memcpy(r->dev_polyline_x + c, x + i, sizeof(int) * static_cast<std::size_t>(take));
        std::memcpy(r->dev_polyline_y + c, y + i, sizeof(int) * static_cast<std::size_t>(take));
        c += take;
        i += take;
        r->dev_polyline_pending = 0;
        if (c < kDevicePolylineMax) break;
        compact_polyline(r);
        if (c > kDevicePolylineMax - kRunRoom) break_polyline(r, x[i - 1], y[i - 1]);
    }
}

void qqFlushBuffer(WindowRecord *r, int mode)
{
    if (r == nullptr) return;
    if (mode == 0) {
        if (!raster_ready(r)) return;
        const int n = r->dev_polyline_count;
        if (n >= 2 || (n == 1 && r->dev_polyline_pending == 0)) {
            // Drawing may reduce the points; the last one stays last.
            draw_polyline(r);
            const int m = r->dev_polyline_count;
            restart_polyline(r, r->dev_polyline_x[m - 1], r->dev_polyline_y[m - 1]);
        }
        return;
    }
    // Mode 1: the screen windows' own polyline (win_polyline), drawn by the
    // screen driver that registered itself for it.
    vx_flush_record(r, 1);
}
