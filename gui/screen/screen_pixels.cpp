// Pixel access, image mode and transparency on screen windows.
//
// Image mode copies the current window's surface into win_pixel_copy in the
// layout a window bitmap has: B, G, R at 24 bits (rows padded to 4 bytes),
// B, G, R, X at 32, one palette slot a pixel at 8 bits and below. The
// pixel routines and the z-buffer (gui/screen/screen_raster.cpp) work on that copy,
// and the end of image mode writes it back. 16-bit screens keep no copy:
// their pixels are read and written in the surface itself. Outside image
// mode the readers and writers (exports, picture files, image rows) reach
// the surface directly: a window's picture is in memory already.
//
// Transparency: a window's layer is a memory-raster buffer of the window's
// size (R, G, B, A). While it is open the screen draws with the raster
// devices' drawing (layer_ops of the window's picture table), so
// everything lands in the layer; closing blends it into the window's
// surface.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/screen/screen.h"
#include "gui/screen/screen_gl.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/image_file.h"
#include "output/raster/memory_raster.h"
#include "output/raster/transparency.h"
#include "platform/paths.h"
#include "platform/window_system.h"

namespace {

bool explicit_colour(int colour) { return ((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1; }
int wrap_index(int index) { return ((index % 256) + 256) % 256; }

WindowSet *window_set(PlotState *s) { return s->win_record != nullptr ? s->win_record->win_set : nullptr; }

// Bytes a pixel of the copy: 3 at 24 bits, 4 at 32, 1 on palette screens;
// 0 on 16-bit screens (and OpenGL windows), which keep none.
int copy_pixel_bytes(const WindowRecord *r)
{
    if (r->win_opengl != 0) return 0;
    const int bits = r->win_bits_per_pixel;
    if (bits == 24) return 3;
    if (bits == 32) return 4;
    return bits <= 8 ? 1 : 0;
}

// Where the pixel routines reach a window's picture: the copy in image
// mode, or the surface (16-bit screens, OpenGL windows).
struct Pixels {
    uint8_t *base = nullptr;
    int64_t stride = 0;
    int width = 0, height = 0;
    int bytes = 0;        // 3 or 4 B, G, R(, X); 1 palette slot
    bool surface = false; // R, G, B, A of the surface itself
};

bool find_pixels(const WindowRecord *r, Pixels *p)
{
    const WindowSet *set = r != nullptr ? r->win_set : nullptr;
    if (set == nullptr) return false;
    const int bytes = copy_pixel_bytes(r);
    if (bytes != 0 && set->win_pixel_copy != nullptr) {
        const VxBitmapInfo &info = set->win_bitmap_info;
        p->base = set->win_pixel_copy;
        p->stride = info.bytes_per_row;
        p->width = info.width;
        p->height = static_cast<int>(
            std::min<int64_t>(info.height, info.bytes_per_row > 0 ? set->win_pixel_copy_size / info.bytes_per_row : 0));
        p->bytes = bytes;
        return p->width > 0 && p->height > 0;
    }
    // Outside image mode (and always at 16 bits) the surface itself.
    const VxSurface *dc = set->win_draw_dc;
    if (dc == nullptr || dc->pixels == nullptr) return false;
    p->base = dc->pixels;
    p->stride = dc->bytes_per_row;
    p->bytes = dc->bytes_per_pixel == 1 ? 1 : 4;
    p->surface = p->bytes == 4;
    p->width = static_cast<int>(std::min<int64_t>(dc->width, dc->bytes_per_row / p->bytes));
    p->height = dc->height;
    return p->width > 0 && p->height > 0;
}

uint8_t *pixel_at(const Pixels &p, int x, int y)
{
    return p.base + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.stride) +
           static_cast<std::size_t>(x) * static_cast<std::size_t>(p.bytes);
}

bool inside(const Pixels &p, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < p.width && y < p.height; }

// The transparent colour of image writes (imgtpr).
bool transparent_set(const WindowRecord *r) { return r->dev_pixel_colour_index != -1; }
bool transparent_rgb(const WindowRecord *r, const uint8_t *c)
{
    return transparent_set(r) && c[0] == r->dev_pixel_rgb[0] && c[1] == r->dev_pixel_rgb[1] &&
           c[2] == r->dev_pixel_rgb[2];
}
bool transparent_index(const WindowRecord *r, int index)
{
    return transparent_set(r) && index == r->dev_pixel_colour_index;
}

// Write one pixel of colour c (R, G, B) or, on palette screens, the slot of
// colour index.
void put(WindowRecord *r, const Pixels &p, int x, int y, const uint8_t *c, int index)
{
    uint8_t *d = pixel_at(p, x, y);
    if (p.bytes == 1) {
        *d = static_cast<uint8_t>(qqIndexToPixel(r, index));
    } else if (p.surface) {
        d[0] = c[0];
        d[1] = c[1];
        d[2] = c[2];
        d[3] = r->dev_alpha;
    } else {
        d[0] = c[2];
        d[1] = c[1];
        d[2] = c[0];
    }
}

// The colour a window shows for index i: its palette entry.
void index_rgb(const WindowRecord *r, int index, uint8_t *c)
{
    const VxPaletteEntry &e = r->win_set->win_palette_entries[wrap_index(index)];
    c[0] = e.red;
    c[1] = e.green;
    c[2] = e.blue;
}

// R, G, B of a pixel and the colour index it stands for.
void read_at(const WindowRecord *r, const Pixels &p, int x, int y, uint8_t *c, int *index)
{
    const uint8_t *d = pixel_at(p, x, y);
    if (p.bytes == 1) {
        *index = wrap_index(qqPixelToIndex(r, *d));
        c[0] = r->dev_colour_table_red[*index];
        c[1] = r->dev_colour_table_green[*index];
        c[2] = r->dev_colour_table_blue[*index];
        return;
    }
    c[0] = p.surface ? d[0] : d[2];
    c[1] = d[1];
    c[2] = p.surface ? d[2] : d[0];
    *index = -1;
}

int nearest_index(const WindowRecord *r, const uint8_t *c) { return qqGetIndex(r, c[0], c[1], c[2]); }

// ---- The copy ----------------------------------------------------------------

void surface_to_copy(const WindowRecord *r, const VxSurface *dc, uint8_t *copy, int64_t stride, int bytes)
{
    for (int y = 0; y < dc->height; ++y) {
        const uint8_t *in = dc->pixels + static_cast<std::size_t>(y) * dc->bytes_per_row;
        uint8_t *out = copy + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (bytes == 1) {
            // A palette screen's surface already holds the slots.
            std::memcpy(out, in, static_cast<std::size_t>(dc->width));
            continue;
        }
        for (int x = 0; x < dc->width; ++x, in += 4, out += bytes) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (bytes == 4) out[3] = 0;
        }
    }
    (void)r;
}

// Pixels whose colour changed in the copy take the opacity of drawn
// pixels; the others keep theirs.
void copy_to_surface(const WindowRecord *r, const uint8_t *copy, int64_t stride, int bytes, VxSurface *dc)
{
    for (int y = 0; y < dc->height; ++y) {
        uint8_t *out = dc->pixels + static_cast<std::size_t>(y) * dc->bytes_per_row;
        const uint8_t *in = copy + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (bytes == 1) {
            std::memcpy(out, in, static_cast<std::size_t>(dc->width));
            continue;
        }
        for (int x = 0; x < dc->width; ++x, in += bytes, out += 4) {
            if (out[0] == in[2] && out[1] == in[1] && out[2] == in[0]) continue;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = r->dev_alpha;
        }
    }
}

// An open transparency layer takes the window's picture (alpha 0: nothing
// of it is blended back unless drawn over).
void picture_to_layer(WindowRecord *r, const VxSurface *dc)
{
    const std::size_t lstride = static_cast<std::size_t>(r->dev_bytes_per_row);
    const int w = std::min<int>(dc->width, static_cast<int>(lstride / 4));
    const int h = std::min(dc->height, r->dev_pixel_height);
    for (int y = 0; y < h; ++y) {
        uint8_t *out = r->dev_alpha_layer + static_cast<std::size_t>(y) * lstride;
        for (int x = 0; x < w; ++x, out += 4) {
            vx_screen_pixel_rgb(r, dc, x, y, out);
            out[3] = 0;
        }
    }
}

bool layer_open(const WindowRecord *r) { return r->dev_buffer_state == 2 && r->dev_alpha_layer != nullptr; }

void begin_image_mode(WindowRecord *r, int *error)
{
    WindowSet *set = r->win_set;
    VxSurface *dc = set->win_draw_dc;
    if (dc == nullptr || dc->pixels == nullptr) {
        *error = 1;
        return;
    }
    if (r->win_opengl == 0) vx_screen_flush(r, 1);
    const int bytes = copy_pixel_bytes(r);
    VxBitmapInfo info{dc->width, dc->height, 0, 1, bytes == 0 ? 16 : 8 * bytes};
    if (bytes != 0) {
        const int64_t row = (static_cast<int64_t>(dc->width) * bytes + 3) / 4 * 4;
        const int64_t size = row * dc->height;
        if (row > INT32_MAX || size > INT32_MAX) {
            *error = 1;
            return;
        }
        auto *copy = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(size)));
        if (copy == nullptr) {
            *error = 1;
            return;
        }
        surface_to_copy(r, dc, copy, row, bytes);
        info.bytes_per_row = static_cast<int32_t>(row);
        std::free(set->win_pixel_copy);
        set->win_pixel_copy = copy;
        set->win_pixel_copy_size = static_cast<int32_t>(size);
    } else {
        info.bytes_per_row = dc->bytes_per_row;
    }
    set->win_bitmap_info = info;
    // The surface of a palette screen holds palette slots, as the painter
    // writes them (qqwini chose the same).
    set->win_pixel_copy_indexed = r->win_bits_per_pixel <= 8 ? 1 : 0;
    if (layer_open(r)) {
        picture_to_layer(r, dc);
        std::free(set->win_pixel_copy);
        set->win_pixel_copy = nullptr;
        set->win_pixel_copy_size = 0;
    }
    r->win_image_mode = 1;
}

void end_image_mode(WindowRecord *r, int *error)
{
    WindowSet *set = r->win_set;
    VxSurface *dc = set->win_draw_dc;
    if (layer_open(r)) {
        *error = vx_screen_blend(r);
    } else if (set->win_pixel_copy != nullptr && dc != nullptr && dc->pixels != nullptr &&
               set->win_bitmap_info.width == dc->width && set->win_bitmap_info.height == dc->height) {
        copy_to_surface(r, set->win_pixel_copy, set->win_bitmap_info.bytes_per_row, copy_pixel_bytes(r), dc);
    }
    std::free(set->win_pixel_copy);
    set->win_pixel_copy = nullptr;
    set->win_pixel_copy_size = 0;
    r->win_image_mode = 0;
}

// ---- Own-format image files ----------------------------------------------------

void draw_file_row(void *ctx, const uint8_t *row, int x, int y, int count, int rgb)
{
    auto *r = static_cast<WindowRecord *>(ctx);
    if (r->win_opengl != 0)
        vx_gl_write_row(r, row, x, y, count, rgb);
    else
        qqDrawRowGDI(r, row, x, y, count, rgb);
}

// An OpenGL window's picture: R, G, B rows read from OpenGL.
int write_gl_picture(WindowRecord *r, std::FILE *f)
{
    const int width = r->dev_pixel_width, height = r->dev_pixel_height;
    if (width <= 0 || height <= 0) return IMAGE_FILE_ERROR;
    const int32_t row_bytes = width * 3;
    // The rows are R, G, B whatever the screen's depth: the colour depth
    // is theirs.
    const int32_t values[9] = {width, height, 24, row_bytes, 24, 32, 0, 5, 0};
    if (qqWriteImageHeader(f, values, IMAGE_TAG_GL) != 0) return IMAGE_FILE_ERROR;
    auto *row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
    if (row == nullptr) return IMAGE_FILE_NO_MEMORY;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        vx_gl_read_pixels(r, row, 0, y, width, 1, 1);
        ok = std::fwrite(row, 1, static_cast<std::size_t>(row_bytes), f) == static_cast<std::size_t>(row_bytes);
    }
    std::free(row);
    return ok ? IMAGE_FILE_OK : IMAGE_FILE_ERROR;
}

int write_picture(WindowRecord *r, std::FILE *f)
{
    if (f != nullptr && r->win_opengl != 0) return write_gl_picture(r, f);
    Pixels p;
    if (f == nullptr || !find_pixels(r, &p)) return IMAGE_FILE_ERROR;
    const bool indexes = p.bytes == 1;
    const int32_t row_bytes = indexes ? p.width : p.width * 3;
    const int32_t values[9] = {p.width, p.height, r->win_bits_per_pixel, row_bytes, indexes ? 8 : 24, 32, 0,
                               indexes ? 1 : 5, 0};
    if (qqWriteImageHeader(f, values, r->win_opengl != 0 ? IMAGE_TAG_GL : IMAGE_TAG_X11) != 0)
        return IMAGE_FILE_ERROR;
    auto *row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
    if (row == nullptr) return IMAGE_FILE_NO_MEMORY;
    bool ok = true;
    for (int y = 0; y < p.height && ok; ++y) {
        const uint8_t *in = pixel_at(p, 0, y);
        if (indexes) {
            for (int x = 0; x < p.width; ++x) row[x] = static_cast<uint8_t>(qqPixelToIndex(r, in[x]));
        } else if (p.surface) {
            for (int x = 0; x < p.width; ++x, in += 4) std::memcpy(row + 3 * static_cast<std::size_t>(x), in, 3);
        } else {
            uint8_t *out = row;
            for (int x = 0; x < p.width; ++x, in += p.bytes, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
        ok = std::fwrite(row, 1, static_cast<std::size_t>(row_bytes), f) == static_cast<std::size_t>(row_bytes);
    }
    std::free(row);
    return ok ? IMAGE_FILE_OK : IMAGE_FILE_ERROR;
}

int load_picture(WindowRecord *r, const char *name)
{
    Pixels p;
    if (!find_pixels(r, &p)) return IMAGE_FILE_ERROR;
    std::FILE *f = name != nullptr ? vx_fopen(name, "rb") : nullptr;
    if (f == nullptr) return IMAGE_FILE_ERROR;
    ImageFileTarget t;
    t.pixels = p.base;
    t.width = p.width;
    t.height = p.height;
    t.bytes_per_row = static_cast<int32_t>(p.stride);
    t.true_colour = p.bytes != 1;
    t.alpha = r->dev_alpha;
    t.ctx = r;
    t.draw_row = draw_file_row;
    t.rows_only = true;
    const int status = vx_image_file_load(f, t);
    std::fclose(f);
    return status;
}

} // namespace

// ---- Image mode and pixels ---------------------------------------------------

void qqwimg(PlotState *s, int *mode, int *error)
{
    *error = 0;
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) {
        *error = 1;
        return;
    }
    // OpenGL windows are read and written in OpenGL itself: no copy.
    if (r->win_opengl != 0) {
        r->win_image_mode = *mode == 0 ? 1 : 0;
        return;
    }
    if (*mode == 0)
        begin_image_mode(r, error);
    else
        end_image_mode(r, error);
}

void qqwwpx(PlotState *s, int *x, int *y, int *colour)
{
    WindowRecord *r = s->win_record;
    if (window_set(s) != nullptr && r->win_opengl != 0) {
        uint8_t c[3];
        if (explicit_colour(*colour)) {
            c[0] = static_cast<uint8_t>(*colour & 0xFF);
            c[1] = static_cast<uint8_t>((*colour >> 8) & 0xFF);
            c[2] = static_cast<uint8_t>((*colour >> 16) & 0xFF);
            if (transparent_rgb(r, c)) return;
        } else {
            if (transparent_index(r, *colour)) return;
            const int i = wrap_index(*colour);
            c[0] = r->dev_colour_table_red[i];
            c[1] = r->dev_colour_table_green[i];
            c[2] = r->dev_colour_table_blue[i];
        }
        vx_gl_write_pixel(r, *x, *y, c);
        return;
    }
    Pixels p;
    if (window_set(s) == nullptr || !find_pixels(r, &p) || !inside(p, *x, *y)) return;
    uint8_t c[3];
    int index;
    if (explicit_colour(*colour)) {
        c[0] = static_cast<uint8_t>(*colour & 0xFF);
        c[1] = static_cast<uint8_t>((*colour >> 8) & 0xFF);
        c[2] = static_cast<uint8_t>((*colour >> 16) & 0xFF);
        if (transparent_rgb(r, c)) return;
        index = p.bytes == 1 ? nearest_index(r, c) : 0;
    } else {
        if (transparent_index(r, *colour)) return;
        index = wrap_index(*colour);
        index_rgb(r, index, c);
    }
    put(r, p, *x, *y, c, index);
}

void qqDrawRowGDI(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb)
{
    Pixels p;
    if (row == nullptr || count <= 0 || !find_pixels(r, &p) || y < 0 || y >= p.height) return;
    const int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t last = std::min<int64_t>(count - 1, static_cast<int64_t>(p.width) - 1 - x);
    const std::size_t step = rgb == 1 ? 3 : 1;
    for (int64_t i = first; i <= last; ++i) {
        const uint8_t *src = row + static_cast<std::size_t>(i) * step;
        uint8_t c[3];
        int index;
        if (rgb == 1) {
            if (transparent_rgb(r, src)) continue;
            std::memcpy(c, src, 3);
            index = p.bytes == 1 ? nearest_index(r, c) : 0;
        } else {
            if (transparent_index(r, src[0])) continue;
            index = src[0];
            index_rgb(r, index, c);
        }
        put(r, p, static_cast<int>(x + i), y, c, index);
    }
}

void qqwrow(PlotState *s, const uint8_t *row, int *x, int *y, int *count, int *rgb)
{
    if (window_set(s) == nullptr) return;
    if (s->win_record->win_opengl != 0) {
        vx_gl_write_row(s->win_record, row, *x, *y, *count, *rgb);
        return;
    }
    qqDrawRowGDI(s->win_record, row, *x, *y, *count, *rgb);
}

void qqwrpx(PlotState *s, int *x, int *y, int *colour, int *rgb)
{
    *colour = 0;
    WindowRecord *r = s->win_record;
    if (window_set(s) != nullptr && r->win_opengl != 0) {
        uint8_t c[3];
        if (!vx_gl_read_pixel(r, *x, *y, c)) return;
        *colour = *rgb == 1 ? 0x01000000 | (c[2] << 16) | (c[1] << 8) | c[0] : nearest_index(r, c);
        return;
    }
    Pixels p;
    if (window_set(s) == nullptr || !find_pixels(r, &p) || !inside(p, *x, *y)) return;
    uint8_t c[3];
    int index;
    read_at(r, p, *x, *y, c, &index);
    if (*rgb == 1)
        *colour = 0x01000000 | (c[2] << 16) | (c[1] << 8) | c[0];
    else
        *colour = index >= 0 ? index : nearest_index(r, c);
}

void qqwrdr(PlotState *s, uint8_t *buffer, int *x, int *y, int *width, int *height, int *rgb)
{
    const int count = *width, rows = *height;
    if (buffer == nullptr || count <= 0 || rows == 0) return;
    const std::size_t step = *rgb == 1 ? 3 : 1;
    const int64_t n_rows = rows < 0 ? -static_cast<int64_t>(rows) : rows;
    const std::size_t row_bytes = static_cast<std::size_t>(count) * step;
    WindowRecord *r = s->win_record;
    if (window_set(s) != nullptr && r->win_opengl != 0) {
        vx_gl_read_pixels(r, buffer, *x, *y, count, rows, *rgb);
        return;
    }
    Pixels p;
    const bool ready = window_set(s) != nullptr && find_pixels(r, &p);
    for (int64_t j = 0; j < n_rows; ++j) {
        uint8_t *dst = buffer + static_cast<std::size_t>(j) * row_bytes;
        const int64_t yy = rows < 0 ? *y - j : *y + j;
        for (int i = 0; i < count; ++i, dst += step) {
            const int64_t xx = static_cast<int64_t>(*x) + i;
            if (!ready || !inside(p, xx, yy)) {
                std::memset(dst, 0, step);
                continue;
            }
            uint8_t c[3];
            int index;
            read_at(r, p, static_cast<int>(xx), static_cast<int>(yy), c, &index);
            if (step == 3)
                std::memcpy(dst, c, 3);
            else
                dst[0] = static_cast<uint8_t>(index >= 0 ? index : nearest_index(r, c));
        }
    }
}

void qqwfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status)
{
    WindowRecord *r = s->win_record;
    int st = IMAGE_FILE_ERROR;
    if (window_set(s) != nullptr) st = mode == 0 ? write_picture(r, f) : load_picture(r, name);
    if (status != nullptr) *status = st;
}

// ---- Transparency ------------------------------------------------------------

int vx_screen_blend(WindowRecord *r)
{
    const WindowSet *set = r != nullptr ? r->win_set : nullptr;
    if (set != nullptr && r->win_opengl != 0) return vx_gl_blend(r);
    VxSurface *dc = set != nullptr ? set->win_draw_dc : nullptr;
    if (dc == nullptr || dc->pixels == nullptr || r->dev_alpha_layer == nullptr) return 0;
    const int w = std::min<int>(dc->width, r->dev_bytes_per_row / 4);
    const int h = std::min(dc->height, r->dev_pixel_height);
    const int bg = r->dev_white_background != 0 ? 255 : 0;
    const bool opaque = r->dev_alpha_opaque_background != 0;
    const int64_t lstride = r->dev_bytes_per_row;
    if (dc->bytes_per_pixel != 1) {
        vx_blend_rows(dc->pixels, dc->bytes_per_row, r->dev_alpha_layer, lstride, w, h, bg, opaque);
        return 0;
    }
    // A palette surface blends through its own pixel reads and writes: the
    // colour of each slot, and the slot of the nearest colour back.
    auto *rgba = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(w) * 4));
    if (rgba == nullptr) return 1;
    for (int y = 0; y < h; ++y) {
        uint8_t *layer = r->dev_alpha_layer + static_cast<std::size_t>(y) * static_cast<std::size_t>(lstride);
        bool drawn = false;
        for (int x = 0; x < w && !drawn; ++x) drawn = layer[4 * x + 3] != 0;
        if (!drawn) continue;
        uint8_t *slots = dc->pixels + static_cast<std::size_t>(y) * dc->bytes_per_row;
        for (int x = 0; x < w; ++x) vx_screen_pixel_rgb(r, dc, x, y, rgba + 4 * static_cast<std::size_t>(x));
        vx_blend_rows(rgba, 4 * static_cast<int64_t>(w), layer, lstride, w, 1, 0, opaque);
        for (int x = 0; x < w; ++x) {
            const uint8_t *c = rgba + 4 * static_cast<std::size_t>(x);
            slots[x] = static_cast<uint8_t>(qqIndexToPixel(r, qqGetIndex(r, c[0], c[1], c[2])));
        }
    }
    std::free(rgba);
    return 0;
}

void vx_screen_alpha_layer(PlotState *s, int op, int *failure)
{
    *failure = 0;
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) return;
    VxSurface *dc = r->win_set->win_draw_dc;
    switch (op) {
    case 1: {
        if (r->dev_buffer_state == 2 || dc == nullptr || dc->pixels == nullptr) return;
        if (r->win_opengl == 0) vx_screen_flush(r, 1);
        r->dev_bytes_per_row = dc->width * 4;
        r->dev_pixel_width = dc->width;
        r->dev_pixel_height = dc->height;
        if (r->dev_alpha_layer == nullptr) {
            const std::size_t n = static_cast<std::size_t>(r->dev_bytes_per_row) * static_cast<std::size_t>(dc->height);
            auto *layer = static_cast<uint8_t *>(std::malloc(n));
            if (layer == nullptr) {
                vx_screen_select(r);
                *failure = 1;
                return;
            }
            // Cleared as a new raster is: the background with alpha 0.
            std::memset(layer, r->dev_white_background != 0 ? 255 : 0, n);
            for (std::size_t i = 3; i < n; i += 4) layer[i] = 0;
            r->dev_alpha_layer = layer;
        }
        r->dev_true_colour = 1;
        r->dev_pixels = r->dev_alpha_layer;
        r->dev_saved_buffer_state = r->dev_buffer_state;
        r->dev_buffer_state = 2;
        qqvclr(s, r->dev_colour_value);
        return;
    }
    case 2: {
        if (r->dev_buffer_state != 2) return;
        qqFlushBuffer(r, 0);
        *failure = vx_screen_blend(r);
        r->dev_buffer_state = r->dev_saved_buffer_state;
        vx_screen_select(r);
        qqwclr(s, r->dev_colour_value);
        return;
    }
    case 3:
    case 4:
        r->dev_alpha_active = op == 3 ? 1 : 0;
        if (r->win_opengl != 0) vx_gl_blending(op == 3);
        return;
    default: return;
    }
}
