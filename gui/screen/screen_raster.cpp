// A screen window's picture as a picture table (kernel/raster_target.h).
// The z-buffer and the 3D rasterisers draw, in image mode, into the
// window's pixel copy in memory (B, G, R at 24 bits, B, G, R, X at 32,
// palette slots at 8 bits and below), else (and always at 16 bits) into the
// window's surface itself (R, G, B, A, or palette slots on palette
// screens). An OpenGL window without an open transparency layer keeps its
// depths in OpenGL. The pixel routines, the picture files and the
// transparency layer are the screen driver's (screen_pixels.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gui/screen/screen.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "platform/gl_facade.h"
#include "platform/window_system.h"

namespace {

// Where the rasterisers write: the window's pixel copy in image mode (B, G,
// R at 24 bits, B, G, R, X at 32, palette slots below), else the window's
// picture itself, its surface (R, G, B, A, or palette slots).
struct Picture {
    uint8_t *base = nullptr;
    std::size_t stride = 0, bytes = 0;
    int width = 0, height = 0;
    bool bgr = false;     // the pixel copy's order
    bool slots = false;   // one palette slot a pixel
};

bool find_picture(const WindowRecord *r, Picture *p)
{
    const WindowSet *ws = r->win_set;
    if (ws == nullptr) return false;
    const int bits = r->win_bits_per_pixel;
    if (bits != 16 && ws->win_pixel_copy != nullptr && ws->win_bitmap_info.bytes_per_row > 0) {
        p->base = ws->win_pixel_copy;
        p->stride = static_cast<std::size_t>(ws->win_bitmap_info.bytes_per_row);
        p->bytes = bits == 24 ? 3 : bits == 32 ? 4 : 1;
        p->bgr = p->bytes != 1;
        p->slots = p->bytes == 1;
        const int64_t per_row = static_cast<int64_t>(p->stride) / static_cast<int64_t>(p->bytes);
        p->width = static_cast<int>(std::min<int64_t>(ws->win_bitmap_info.width, per_row));
        p->height = static_cast<int>(
            std::min<int64_t>(ws->win_bitmap_info.height, ws->win_pixel_copy_size / static_cast<int64_t>(p->stride)));
        return true;
    }
    const VxSurface *dc = ws->win_draw_dc;
    if (dc == nullptr || dc->pixels == nullptr || dc->bytes_per_row <= 0) return false;
    p->base = dc->pixels;
    p->stride = static_cast<std::size_t>(dc->bytes_per_row);
    p->bytes = dc->bytes_per_pixel == 1 ? 1 : 4;
    p->slots = p->bytes == 1;
    p->width = static_cast<int>(std::min<int64_t>(dc->width, dc->bytes_per_row / static_cast<int64_t>(p->bytes)));
    p->height = dc->height;
    return true;
}

bool picture_size(const WindowRecord *r, int *width, int *height)
{
    Picture p;
    if (!find_picture(r, &p)) return false;
    *width = p.width;
    *height = p.height;
    return true;
}

void put_rgb(const WindowRecord *r, const Picture &pic, uint8_t *p, const uint8_t *c)
{
    if (pic.slots) {
        *p = static_cast<uint8_t>(qqIndexToPixel(r, qqGetIndex(r, c[0], c[1], c[2])));
    } else if (pic.bgr) {
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
    } else {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = r->dev_alpha;
    }
}

void write_span(WindowRecord *r, const RasterSpan &run)
{
    Picture pic;
    if (!find_picture(r, &pic)) return;
    uint8_t *p = pic.base + static_cast<std::size_t>(run.row) * pic.stride + static_cast<std::size_t>(run.x) * pic.bytes;
    for (int i = 0; i < run.count; ++i, p += pic.bytes) {
        if (run.keep != nullptr && run.keep[i] == 0) continue;
        if (run.rgb != nullptr) {
            put_rgb(r, pic, p, run.rgb + 3 * i);
            continue;
        }
        const int index = ((run.index[i] % 256) + 256) % 256;
        if (pic.slots) {
            *p = static_cast<uint8_t>(qqIndexToPixel(r, index));
            continue;
        }
        const uint8_t c[3] = {r->dev_colour_table_red[index], r->dev_colour_table_green[index],
                              r->dev_colour_table_blue[index]};
        put_rgb(r, pic, p, c);
    }
}

// Palette pictures keep no colours to read back.
bool read_span(const WindowRecord *r, int x, int row, int count, uint8_t *rgb)
{
    Picture pic;
    if (!find_picture(r, &pic) || pic.slots) return false;
    const uint8_t *p = pic.base + static_cast<std::size_t>(row) * pic.stride + static_cast<std::size_t>(x) * pic.bytes;
    for (int i = 0; i < count; ++i, p += pic.bytes, rgb += 3) {
        rgb[0] = pic.bgr ? p[2] : p[0];
        rgb[1] = p[1];
        rgb[2] = pic.bgr ? p[0] : p[2];
    }
    return true;
}

// The window's picture in the background.
void clear_picture(PlotState *s)
{
    WindowRecord *r = vx_window_record(s);
    WindowSet *ws = r->win_set;
    if (ws == nullptr) return;
    if (r->win_bits_per_pixel == 16 || ws->win_pixel_copy == nullptr) {
        qqwers(s);
        return;
    }
    if (ws->win_pixel_copy_size <= 0) return;
    const bool white = r->dev_white_background != 0;
    int value = white ? 255 : 0;
    if (r->win_bits_per_pixel <= 8) value = qqIndexToPixel(r, qqGetIndex(r, value, value, value));
    for (int32_t i = 0; i < ws->win_pixel_copy_size; ++i) ws->win_pixel_copy[i] = static_cast<uint8_t>(value);
}

// The OpenGL window keeps its depths in OpenGL while no transparency layer
// is open.
bool opengl_depths(PlotState *s, int op)
{
    WindowRecord *r = vx_window_record(s);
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

// The pixel routines in the screen driver's by-address form.
void image_mode(PlotState *s, int mode, int *error) { qqwimg(s, &mode, error); }

// The driver takes positions inside the window only.
void write_pixel(PlotState *s, int x, int y, int colour)
{
    if (x >= 0 && x < s->win_width && y >= 0 && y < s->win_height) qqwwpx(s, &x, &y, &colour);
}

void write_pixel_row(PlotState *s, const uint8_t *row, int x, int y, int count, int rgb)
{
    qqwrow(s, row, &x, &y, &count, &rgb);
}

void read_pixel(PlotState *s, int x, int y, int *colour, int rgb) { qqwrpx(s, &x, &y, colour, &rgb); }

void read_pixels(PlotState *s, uint8_t *buffer, int x, int y, int count, int rows, int rgb)
{
    qqwrdr(s, buffer, &x, &y, &count, &rows, &rgb);
}

} // namespace

const RasterTarget vx_screen_raster_target{
    .size = picture_size,
    .span = write_span,
    .read = read_span,
    .clear = clear_picture,
    .depth = opengl_depths,
    .opengl_window = true,
    .image_mode = image_mode,
    .write_pixel = write_pixel,
    .write_pixel_row = write_pixel_row,
    .read_pixel = read_pixel,
    .read_pixels = read_pixels,
    .picture_file = qqwfil,
    .own_format_by_picture_file = true,
    .alpha_layer = vx_screen_alpha_layer,
    // The layer is a memory raster's buffer: the raster's routines draw it.
    .layer_ops = &vx_raster_layer_ops,
};

