// The screen driver's drawing: what the seam sends to a screen window is
// painted into the current window's picture, its surface. While a window
// is current, the record's drawing buffer is that surface, so the memory
// raster's rasteriser (output/raster/raster_draw.h) paints it: a window's picture
// is the raster's picture of the same plot, but for what the window's own
// rules add (pen outlines around filled polygons).
//
// Lines are batched in the window set's 100-point polyline. Colours are
// resolved here: on true-colour screens into R, G, B; on palette screens (4
// and 8 bits) into the palette slot each pixel holds.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/screen/screen.h"
#include "gui/screen/screen_gl.h"
#include "kernel/device_ops.h"
#include "kernel/path_runs.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/raster_draw.h"

namespace {

// Colour modes of clrmod.
constexpr int kModeNone = 0, kModeFull = 1;
// Table kinds with palettes of their own size: 9 and 16 colours.
constexpr int kSmallTable = 0, kVgaTable = 7;
// The fixed colours a realised palette of an 8-bit screen starts with.
constexpr int kFixedSlots = 10;
constexpr uint8_t kFixedColours[kFixedSlots][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};

int wrap_index(int index) { return ((index % 256) + 256) % 256; }

bool explicit_colour(int colour) { return ((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1; }

uint32_t rgb_word(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }

// The screen's window set while a window takes output.
WindowSet *screen_set(const WindowRecord *r) { return r != nullptr ? r->win_set : nullptr; }

// The record draws into a window's picture.
bool picture_ready(const WindowRecord *r)
{
    return r != nullptr && r->win_set != nullptr && r->win_set->win_draw_dc != nullptr && r->dev_pixels != nullptr &&
           r->dev_pixels == r->win_set->win_draw_dc->pixels && r->dev_pixel_width > 0 && r->dev_pixel_height > 0;
}

int screen_bits(const WindowRecord *r) { return r->win_bits_per_pixel; }

// The palette entry of a colour index on a palette screen.
int palette_entry(const WindowRecord *r, int index)
{
    const WindowSet *set = r->win_set;
    const int kind = r->dev_colour_table_kind;
    if (kind == kSmallTable) {
        if (index == 0) return 0;
        const int f = wrap_index(index) % 8;
        return f == 0 ? 8 : f;
    }
    if (kind == kVgaTable) return wrap_index(index) % 16;
    const int mode = set->win_colour_mode;
    if (screen_bits(r) == 8) {
        const int i = wrap_index(index);
        if (mode == kModeNone) return (i + 1) / 2;
        return mode == kModeFull ? i : i % 128;
    }
    if (mode != kModeNone) return wrap_index(index) % 16;
    const int i = wrap_index(index);
    if (i == 0) return 0;
    if (i == 255) return 15;
    return static_cast<int>((i - 1) * 13.0 / 253.0 + 1.5);
}

// The slot a pixel of palette entry f holds: on 8-bit screens the fixed
// colours come first, unless the palette is the whole table (FULL).
int palette_slot(const WindowRecord *r, int f)
{
    if (screen_bits(r) == 8 && r->win_set->win_colour_mode != kModeFull) return f + kFixedSlots;
    return f;
}

// The box a fill or pixel may write: the clip rectangle cut to the picture
// (boxes take it only while clipping is on).
struct Box {
    int x1, y1, x2, y2;
};

Box picture_box(const WindowRecord *r, bool clip)
{
    Box b{0, 0, r->dev_pixel_width - 1, r->dev_pixel_height - 1};
    if (clip) {
        b.x1 = std::max(b.x1, r->dev_clip_rect[0]);
        b.y1 = std::max(b.y1, r->dev_clip_rect[1]);
        b.x2 = std::min(b.x2, r->dev_clip_rect[2]);
        b.y2 = std::min(b.y2, r->dev_clip_rect[3]);
    }
    return b;
}

// Fill the pixels of [x1, x2] x [y1, y2] inside box in the current colour,
// with alpha a on true-colour pictures: a span a row.
void fill_box(WindowRecord *r, const Box &box, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t a)
{
    const int64_t left = std::max<int64_t>(x1, box.x1), right = std::min<int64_t>(x2, box.x2);
    const int64_t top = std::max<int64_t>(y1, box.y1), bottom = std::min<int64_t>(y2, box.y2);
    if (left > right || top > bottom) return;
    const std::size_t stride = static_cast<std::size_t>(r->dev_bytes_per_row);
    const std::size_t n = static_cast<std::size_t>(right - left + 1);
    const uint8_t red = r->dev_colour_rgb[0], green = r->dev_colour_rgb[1], blue = r->dev_colour_rgb[2];
    for (int64_t y = top; y <= bottom; ++y) {
        uint8_t *row = r->dev_pixels + static_cast<std::size_t>(y) * stride;
        if (r->dev_true_colour == 0)
            std::memset(row + left, r->dev_colour_index, n);
        else
            vx_raster_fill_span(row + 4 * static_cast<std::size_t>(left), n, red, green, blue, a);
    }
}

// Draw n points of a line with the pen: a dot for one point that a draw
// confirmed; runs of a dense curve are drawn once.
void draw_points(WindowRecord *r, const VxPoint *points, int n)
{
    if (n <= 0 || !picture_ready(r)) return;
    int x[kDevicePolylineMax + 1], y[kDevicePolylineMax + 1];
    n = std::min(n, kDevicePolylineMax + 1);
    for (int i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
    if (n >= 7 && raster_runs_reducible(r)) n = vx_compact_runs(x, y, n);
    qqvdraw(r, x, y, n);
}

void restart(WindowSet *set, VxPoint p)
{
    set->win_polyline[0] = p;
    set->win_polyline_count = 1;
    set->win_polyline_single = 1;
}

const bool g_flush_registered = vx_register_screen_flush(vx_screen_flush);

} // namespace

// ---- The picture ------------------------------------------------------------

int vx_screen_pixel_bytes(const WindowRecord *r) { return r->win_bits_per_pixel <= 8 ? 1 : 4; }

void vx_screen_select(WindowRecord *r)
{
    WindowSet *set = screen_set(r);
    const VxSurface *dc = set != nullptr ? set->win_draw_dc : nullptr;
    if (dc == nullptr || dc->pixels == nullptr) {
        if (set != nullptr) r->dev_pixels = nullptr;
        return;
    }
    r->dev_pixels = dc->pixels;
    r->dev_bytes_per_row = dc->bytes_per_row;
    r->dev_true_colour = dc->bytes_per_pixel == 1 ? 0 : 1;
    r->dev_pixel_width = dc->width;
    r->dev_pixel_height = dc->height;
    // The raster's polyline belongs to a raster picture.
    r->dev_polyline_count = 0;
    r->dev_polyline_pending = 0;
    set->win_polyline_count = 0;
    set->win_polyline_single = 0;
}

void vx_screen_forget_picture(WindowRecord *r, const VxSurface *picture)
{
    if (picture == nullptr || r->dev_pixels != picture->pixels) return;
    if (r->dev_pixels == r->dev_image || r->dev_pixels == r->dev_alpha_layer) return;
    r->dev_pixels = nullptr;
    if (r->win_set != nullptr) r->win_set->win_polyline_count = 0;
}

int qqIndexToPixel(const WindowRecord *r, int index)
{
    index = wrap_index(index);
    const WindowSet *set = r->win_set;
    const int mode = set != nullptr ? set->win_colour_mode : kModeFull;
    if (set == nullptr || set->win_pixel_copy_indexed == 0) return mode == kModeFull ? index : index + kFixedSlots;
    if (r->win_bits_per_pixel == 8) {
        if (mode == kModeNone) return (index + 1) / 2 + kFixedSlots;
        return mode == kModeFull ? index : index % 128 + kFixedSlots;
    }
    if (mode != kModeNone) return index % 16;
    if (index == 0) return 0;
    if (index == 255) return 15;
    return static_cast<int>((index - 1) * 13.0 / 253.0 + 1.5);
}

int qqPixelToIndex(const WindowRecord *r, int pixel)
{
    const WindowSet *set = r->win_set;
    const int mode = set != nullptr ? set->win_colour_mode : kModeFull;
    if (set == nullptr || set->win_pixel_copy_indexed == 0) return mode == kModeFull ? pixel : pixel - kFixedSlots;
    if (r->win_bits_per_pixel == 8) {
        if (mode == kModeFull) return pixel;
        if (pixel == kFixedSlots) return 0;
        return mode == kModeNone ? 2 * pixel - 21 : pixel - kFixedSlots;
    }
    if (mode != kModeNone) return pixel;
    if (pixel == 15) return 255;
    if (pixel == 0) return 0;
    return static_cast<int>((pixel - 1) * 253.0 / 13.0 + 1.5);
}

// R, G, B of a surface pixel of the screen: palette slots through the
// fixed colours and the window palette.
void vx_screen_pixel_rgb(const WindowRecord *r, const VxSurface *surface, int x, int y, uint8_t rgb[3])
{
    const uint8_t *p = surface->pixels + static_cast<std::size_t>(y) * surface->bytes_per_row;
    if (surface->bytes_per_pixel != 1) {
        p += 4 * static_cast<std::size_t>(x);
        std::memcpy(rgb, p, 3);
        return;
    }
    int slot = p[x];
    const WindowSet *set = r->win_set;
    if (r->win_bits_per_pixel == 8 && set->win_colour_mode != kModeFull) {
        if (slot < kFixedSlots) {
            std::memcpy(rgb, kFixedColours[slot], 3);
            return;
        }
        slot -= kFixedSlots;
    }
    const VxPaletteEntry &e = set->win_palette_entries[std::min(slot, 255)];
    rgb[0] = e.red;
    rgb[1] = e.green;
    rgb[2] = e.blue;
}

// ---- Lines ------------------------------------------------------------------

void qqDrawLineGDI(WindowRecord *r, const VxPoint *points, int n)
{
    const WindowSet *set = screen_set(r);
    if (set == nullptr || n <= 0) return;
    if (n == 1 && set->win_polyline_single != 0 && points == set->win_polyline) return;
    draw_points(r, points, n);
}

void qqDrawPixelGDI(WindowRecord *r, int x, int y)
{
    WindowSet *set = screen_set(r);
    if (set == nullptr || set->win_pixel_copy == nullptr || x < 0 || y < 0) return;
    const VxBitmapInfo &info = set->win_bitmap_info;
    if (x >= info.width || y >= info.height) return;
    const int bits = r->win_bits_per_pixel;
    if (bits == 16) {
        const Box box = picture_box(r, false);
        if (picture_ready(r)) fill_box(r, box, x, y, x, y, r->dev_alpha);
        return;
    }
    const int64_t size = bits == 24 ? 3 : bits == 32 ? 4 : 1;
    const int64_t at = static_cast<int64_t>(y) * info.bytes_per_row + x * size;
    if (at < 0 || at + size > set->win_pixel_copy_size) return;
    uint8_t *p = set->win_pixel_copy + at;
    if (size == 1) {
        *p = r->win_colour_pixel;
        return;
    }
    p[0] = static_cast<uint8_t>(set->win_colour >> 16);
    p[1] = static_cast<uint8_t>(set->win_colour >> 8);
    p[2] = static_cast<uint8_t>(set->win_colour);
}

void qqPolyLine(WindowRecord *r, const VxPoint *points, int n)
{
    if (r != nullptr && r->win_opengl != 0) {
        vx_gl_polyline(r, points, n);
        return;
    }
    draw_points(r, points, n);
}

void qqPolyFill(WindowRecord *r, const VxPoint *points, int n)
{
    if (r != nullptr && r->win_opengl != 0) {
        vx_gl_polyfill(r, points, n);
        return;
    }
    if (n < 1 || !picture_ready(r)) return;
    double x[kDevicePolylineMax], y[kDevicePolylineMax];
    n = std::min(n, kDevicePolylineMax);
    for (int i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
    int overflow = 0;
    qqvpolfll(r, x, y, n, &overflow);
}

void vx_screen_flush(WindowRecord *r, int mode)
{
    WindowSet *set = screen_set(r);
    if (mode != 1 || set == nullptr || r->win_opengl != 0) return;
    const int n = set->win_polyline_count;
    if (n == 0 || (n == 1 && set->win_polyline_single != 0)) return;
    qqDrawLineGDI(r, set->win_polyline, n);
    restart(set, set->win_polyline[n - 1]);
}

namespace {

// A draw to the point: batched unless it repeats the last point; a full
// batch is drawn and goes on from the point.
void draw_to(WindowRecord *r, WindowSet *set, VxPoint p)
{
    int &n = set->win_polyline_count;
    if (n > 0 && (set->win_polyline[n - 1].x != p.x || set->win_polyline[n - 1].y != p.y))
        set->win_polyline[n++] = p;
    set->win_polyline_single = 0;
    if (n < kDevicePolylineMax) return;
    qqDrawLineGDI(r, set->win_polyline, n);
    restart(set, p);
}

} // namespace

void vx_screen_path(PlotState *s, const int *x, const int *y, int n, bool move)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = screen_set(r);
    if (set == nullptr || r->win_opengl != 0 || n <= 0) return;
    int i = 0;
    if (move) {
        qqwdrw(s, x[0], y[0], PATH_MOVE);
        // The first draw after the move: a dot where it stays.
        if (n > 1) draw_to(r, set, VxPoint{x[1], y[1]});
        i = 2;
    }
    if (i >= n) return;
    set->win_polyline_single = 0;
    if (set->win_polyline_count <= 0) return;
    // The others each leave the pen's point (the path slot's promise):
    // draw_to would batch every one, so they go in blocks up to the full
    // batch.
    while (i < n) {
        int &c = set->win_polyline_count;
        const int take = std::min(n - i, kDevicePolylineMax - c);
        for (int k = 0; k < take; ++k) set->win_polyline[c + k] = VxPoint{x[i + k], y[i + k]};
        c += take;
        i += take;
        set->win_polyline_single = 0;
        if (c < kDevicePolylineMax) break;
        qqDrawLineGDI(r, set->win_polyline, c);
        restart(set, VxPoint{x[i - 1], y[i - 1]});
    }
}

void qqwdrw(PlotState *s, int x, int y, int op)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = screen_set(r);
    if (set == nullptr || r->win_opengl != 0) return;
    int &n = set->win_polyline_count;
    const VxPoint p{x, y};
    if (op == 2) {
        draw_to(r, set, p);
        return;
    }
    qqDrawLineGDI(r, set->win_polyline, n);
    if (op == 999) {
        if (n > 0) restart(set, set->win_polyline[n - 1]);
        return;
    }
    restart(set, p);
}

// ---- Colours ----------------------------------------------------------------

void qqwclr(PlotState *s, int colour)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = screen_set(r);
    if (set == nullptr) return;
    r->dev_colour_value = colour;
    if (r->win_opengl != 0) {
        vx_gl_colour(r, colour);
        return;
    }
    vx_screen_flush(r, 1);
    if (set->win_palette_mode == 0) return;
    int index = colour;
    if (explicit_colour(colour)) {
        const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
        r->dev_colour_rgb[0] = red;
        r->dev_colour_rgb[1] = green;
        r->dev_colour_rgb[2] = blue;
        if (set->win_palette_mode == 3) {
            set->win_colour = static_cast<uint32_t>(colour) & 0xFFFFFF;
            return;
        }
        index = qqGetIndex(r, red, green, blue);
    }
    if (set->win_palette_mode == 3) {
        const VxPaletteEntry &e = set->win_palette_entries[wrap_index(index)];
        r->dev_colour_rgb[0] = e.red;
        r->dev_colour_rgb[1] = e.green;
        r->dev_colour_rgb[2] = e.blue;
        set->win_colour = rgb_word(e.red, e.green, e.blue);
        return;
    }
    const int f = palette_entry(r, index);
    const VxPaletteEntry &e = set->win_palette_entries[f];
    r->dev_colour_rgb[0] = e.red;
    r->dev_colour_rgb[1] = e.green;
    r->dev_colour_rgb[2] = e.blue;
    set->win_colour = 0x01000000u + static_cast<uint32_t>(f);
    r->win_colour_pixel = static_cast<uint8_t>(palette_slot(r, f));
    r->dev_colour_index = r->win_colour_pixel;
}

void qqwvlt(PlotState *s, int table_kind, const int32_t *table)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = screen_set(r);
    if (r == nullptr) return;
    vx_screen_flush(r, 1);
    r->dev_colour_table_kind = static_cast<uint8_t>(table_kind);
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = static_cast<uint32_t>(table[i]);
        r->dev_colour_table_red[i] = static_cast<uint8_t>(v >> 16);
        r->dev_colour_table_green[i] = static_cast<uint8_t>(v >> 8);
        r->dev_colour_table_blue[i] = static_cast<uint8_t>(v);
    }
    if (set == nullptr || set->win_palette_mode == 0 || r->win_opengl != 0) return;
    const bool own_size = table_kind == kSmallTable || table_kind == kVgaTable;
    // A true-colour screen takes every entry of the table: an index past a
    // small table's end then shows the table's colour, not one left from
    // an earlier table.
    int n = table_kind == kSmallTable ? 9 : table_kind == kVgaTable ? 16 : set->win_palette_size;
    if (set->win_palette_mode == 3) n = 256;
    const int mode = set->win_colour_mode;
    for (int i = 0; i < n; ++i) {
        int c = i;
        if (set->win_palette_size != 256 && !own_size) {
            if (screen_bits(r) == 4) {
                if (mode != kModeNone)
                    c = i % 16;
                else
                    c = i == 0 ? 0 : i == 15 ? 255 : static_cast<int>((i - 1) * 253.0 / 13.0 + 1.5);
            } else {
                c = i == 0 ? 0 : mode == kModeNone ? 2 * i - 1 : i;
            }
        }
        c = wrap_index(c);
        set->win_palette_entries[i] = VxPaletteEntry{r->dev_colour_table_red[c], r->dev_colour_table_green[c],
                                                     r->dev_colour_table_blue[c], set->win_palette_entries[i].flags};
    }
}

// ---- Boxes, pixels and areas --------------------------------------------------

void qqwfll(PlotState *s, int x, int y, int width, int height, int colour)
{
    if (width <= 0 || height <= 0) return;
    qqwclr(s, colour);
    WindowRecord *r = s->win_record;
    if (r != nullptr && r->win_opengl != 0) {
        vx_gl_box(r, x, y, width, height);
        return;
    }
    if (!picture_ready(r)) return;
    const int64_t x2 = static_cast<int64_t>(x) + width - 1, y2 = static_cast<int64_t>(y) + height - 1;
    fill_box(r, picture_box(r, r->dev_clip_active != 0), x, y, x2, y2, r->dev_alpha);
}

void qqwpix(PlotState *s, int x, int y, int colour)
{
    qqwclr(s, colour);
    WindowRecord *r = s->win_record;
    if (r != nullptr && r->win_opengl != 0) {
        vx_gl_pixel(r, x, y);
        return;
    }
    if (!picture_ready(r)) return;
    fill_box(r, picture_box(r, true), x, y, x, y, r->dev_alpha);
}

void qqwers(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (screen_set(r) == nullptr) return;
    if (r->win_opengl != 0) {
        vx_gl_erase(r);
        return;
    }
    vx_screen_flush(r, 1);
    const int current = r->dev_colour_value;
    qqwclr(s, 0);
    // The whole picture becomes background, not yet painted (alpha 0), as a
    // raster's cleared page is.
    if (picture_ready(r)) fill_box(r, picture_box(r, false), 0, 0, r->dev_pixel_width - 1, r->dev_pixel_height - 1, 0);
    qqwclr(s, current);
}

// The picture is the window's surface: showing it needs only the lines
// still in the buffer.
void qqwpol(PlotState *s, double *x, double *y, int n, int *failed)
{
    *failed = 0;
    WindowRecord *r = s->win_record;
    if (screen_set(r) == nullptr || n < 1) return;
    if (r->win_opengl != 0) {
        vx_gl_polygon(r, x, y, n, failed);
        return;
    }
    vx_screen_flush(r, 1);
    if (!picture_ready(r)) return;
    auto *px = static_cast<int *>(std::malloc(sizeof(int) * (static_cast<std::size_t>(n) + 1)));
    auto *py = static_cast<int *>(std::malloc(sizeof(int) * (static_cast<std::size_t>(n) + 1)));
    if (px == nullptr || py == nullptr) {
        std::free(px);
        std::free(py);
        *failed = 1;
        return;
    }
    // The fill takes the vertices as the raster does; the pen's outline
    // runs through them rounded to the nearest pixel.
    int overflow = 0;
    qqvpolfll(r, x, y, n, &overflow);
    constexpr double limit = 1073741824.0;
    const auto snap = [](double v) {
        if (!(v > -limit)) return -1073741824;
        return v > limit ? 1073741824 : static_cast<int>(v + 0.5);
    };
    for (int i = 0; i < n; ++i) {
        px[i] = snap(x[i]);
        py[i] = snap(y[i]);
    }
    px[n] = px[0];
    py[n] = py[0];
    qqvdraw(r, px, py, n + 1);
    std::free(px);
    std::free(py);
}

void qqwftr(PlotState *s, const int *x, const int *y, const int *colour)
{
    qqwclr(s, *colour);
    WindowRecord *r = s->win_record;
    if (r != nullptr && r->win_opengl != 0) {
        vx_gl_triangle(r, x, y);
        return;
    }
    if (!picture_ready(r)) return;
    if (r->dev_true_colour != 0) {
        // The raster's filler with the window's colour.
        const int explicit_rgb =
            0x01000000 | r->dev_colour_rgb[0] | (r->dev_colour_rgb[1] << 8) | (r->dev_colour_rgb[2] << 16);
        const int value = r->dev_colour_value;
        qqvftr(s, x, y, explicit_rgb);
        r->dev_colour_value = value;
        return;
    }
    // Palette pictures: one polygon of the three corners in the slot.
    const double dx[3] = {static_cast<double>(x[0]), static_cast<double>(x[1]), static_cast<double>(x[2])};
    const double dy[3] = {static_cast<double>(y[0]), static_cast<double>(y[1]), static_cast<double>(y[2])};
    int overflow = 0;
    qqvpolfll(r, dx, dy, 3, &overflow);
}

void qqwsym(PlotState *s, int symbol, int x, int y, int size)
{
    WindowRecord *r = s->win_record;
    if (screen_set(r) == nullptr) return;
    if (r->win_opengl != 0) {
        vx_gl_symbol(r, symbol, x, y, size);
        return;
    }
    vx_screen_flush(r, 1);
    if (!picture_ready(r)) return;
    qqvsym(s, symbol, x, y, size);
}
