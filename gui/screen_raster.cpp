// A screen window's picture as the target of the z-buffer and the 3D
// rasterisers: the window's pixel copy in memory (B, G, R at 24 bits,
// B, G, R, X at 32, palette slots at 8 bits and below), at 16 bits the
// drawing surface itself (R, G, B, A). An OpenGL window without an open
// transparency layer keeps its depths in OpenGL.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gui/screen.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "platform/gl_facade.h"
#include "platform/window_system.h"

namespace {

std::size_t pixel_bytes(int bits) { return bits == 24 ? 3 : bits == 32 || bits == 16 ? 4 : 1; }

// The picture's bytes and row stride; null without a picture.
uint8_t *picture(const WindowRecord *r, std::size_t *stride)
{
    const WindowSet *ws = r->win_set;
    if (ws == nullptr) return nullptr;
    if (r->win_bits_per_pixel == 16) {
        const VxSurface *dc = ws->win_draw_dc;
        if (dc == nullptr || dc->pixels == nullptr || dc->bytes_per_row <= 0) return nullptr;
        *stride = static_cast<std::size_t>(dc->bytes_per_row);
        return dc->pixels;
    }
    if (ws->win_pixel_copy == nullptr || ws->win_bitmap_info.bytes_per_row <= 0) return nullptr;
    *stride = static_cast<std::size_t>(ws->win_bitmap_info.bytes_per_row);
    return ws->win_pixel_copy;
}

bool picture_size(const WindowRecord *r, int *width, int *height)
{
    std::size_t stride = 0;
    if (picture(r, &stride) == nullptr) return false;
    const WindowSet *ws = r->win_set;
    if (r->win_bits_per_pixel == 16) {
        const VxSurface *dc = ws->win_draw_dc;
        *width = static_cast<int>(std::min<int64_t>(dc->width, dc->bytes_per_row / 4));
        *height = dc->height;
        return true;
    }
    const int64_t per_row = static_cast<int64_t>(stride) / static_cast<int64_t>(pixel_bytes(r->win_bits_per_pixel));
    *width = static_cast<int>(std::min<int64_t>(ws->win_bitmap_info.width, per_row));
    *height = static_cast<int>(
        std::min<int64_t>(ws->win_bitmap_info.height, ws->win_pixel_copy_size / static_cast<int64_t>(stride)));
    return true;
}

void put_rgb(const WindowRecord *r, int bits, uint8_t *p, const uint8_t *c)
{
    if (bits == 24 || bits == 32) {
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
    } else if (bits == 16) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = 255;
    } else {
        *p = static_cast<uint8_t>(qqIndexToPixel(r, qqGetIndex(r, c[0], c[1], c[2])));
    }
}

void write_span(WindowRecord *r, const RasterSpan &run)
{
    std::size_t stride = 0;
    uint8_t *base = picture(r, &stride);
    if (base == nullptr) return;
    const int bits = r->win_bits_per_pixel;
    const std::size_t bytes = pixel_bytes(bits);
    const bool true_colour = bits == 16 || bits == 24 || bits == 32;
    uint8_t *p = base + static_cast<std::size_t>(run.row) * stride + static_cast<std::size_t>(run.x) * bytes;
    for (int i = 0; i < run.count; ++i, p += bytes) {
        if (run.keep != nullptr && run.keep[i] == 0) continue;
        if (run.rgb != nullptr) {
            put_rgb(r, bits, p, run.rgb + 3 * i);
            continue;
        }
        const int index = run.index[i];
        if (!true_colour) {
            *p = static_cast<uint8_t>(qqIndexToPixel(r, index));
            continue;
        }
        const uint8_t c[3] = {r->dev_colour_table_red[index], r->dev_colour_table_green[index],
                              r->dev_colour_table_blue[index]};
        put_rgb(r, bits, p, c);
    }
}

// Only 24- and 32-bit pictures (B, G, R) are read back.
bool read_span(const WindowRecord *r, int x, int row, int count, uint8_t *rgb)
{
    const int bits = r->win_bits_per_pixel;
    if (bits < 24) return false;
    std::size_t stride = 0;
    const uint8_t *base = picture(r, &stride);
    if (base == nullptr) return false;
    const std::size_t bytes = pixel_bytes(bits);
    const uint8_t *p = base + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * bytes;
    for (int i = 0; i < count; ++i, p += bytes, rgb += 3) {
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
    }
    return true;
}

// The window's picture in the background; a 16-bit window's pixels are set
// by the window driver.
void clear_picture(PlotState *s)
{
    WindowRecord *r = qqwrecord(s);
    WindowSet *ws = r->win_set;
    if (r->win_bits_per_pixel == 16) {
        const VxSurface *dc = ws != nullptr ? ws->win_draw_dc : nullptr;
        if (dc != nullptr) qqwfll(s, 0, 0, dc->width, dc->height, 0);
        return;
    }
    if (ws == nullptr || ws->win_pixel_copy == nullptr || ws->win_pixel_copy_size <= 0) return;
    const bool white = r->dev_white_background != 0;
    int value = white ? 255 : 0;
    if (r->win_bits_per_pixel <= 8) value = qqIndexToPixel(r, qqGetIndex(r, value, value, value));
    for (int32_t i = 0; i < ws->win_pixel_copy_size; ++i) ws->win_pixel_copy[i] = static_cast<uint8_t>(value);
}

// The OpenGL window keeps its depths in OpenGL while no transparency layer
// is open.
bool opengl_depths(PlotState *s, int op)
{
    WindowRecord *r = qqwrecord(s);
    if (r->win_opengl == 0 || r->dev_buffer_state == 2) return false;
    const VxGlCalls *gl = vx_gl();
    switch (op) {
    case 0:
        if (gl != nullptr) {
            gl->depth_test(true);
            gl->depth_func(VxGlDepthFunc::LessEqual);
            gl->clear(VxGlBuffer::Depth);
        }
        r->zbuf_allocated = 1;
        break;
    case 1:
        if (gl != nullptr) gl->depth_test(false);
        r->zbuf_allocated = 0;
        break;
    case 2:
        if (gl != nullptr) gl->clear(VxGlBuffer::Depth);
        break;
    case 3:
        if (gl != nullptr) gl->clear(VxGlBuffer::Colour);
        break;
    default: break;
    }
    return true;
}

} // namespace

const RasterTarget vx_screen_raster_target{
    .size = picture_size,
    .span = write_span,
    .read = read_span,
    .clear = clear_picture,
    .depth = opengl_depths,
    .opengl_window = true,
};

int qqIndexToPixel(const WindowRecord *, int index) { return ((index % 256) + 256) % 256; }
