// Rectangles, pixels, image rows, reading, the painted box and the window
// cut of the memory raster.
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_core.h"

namespace {

// The common entry of the routines that take a PlotState. Buffered lines are drawn first, so that
// they lie beneath what follows and are seen by a read. On null the callers draw nothing or return
// their empty result.
WindowRecord *flushed_raster(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return nullptr;
    qqFlushBuffer(r, 0);
    return r;
}

// An index of -1 means that no transparent colour is chosen. The tests below then answer false, so
// every pixel is drawn.
bool transparent_set(const WindowRecord *r) { return r->dev_pixel_colour_index != -1; }

bool transparent_rgb(const WindowRecord *r, const uint8_t *rgb)
{
    return transparent_set(r) && rgb[0] == r->dev_pixel_rgb[0] && rgb[1] == r->dev_pixel_rgb[1] &&
           rgb[2] == r->dev_pixel_rgb[2];
}

bool transparent_index(const WindowRecord *r, int index)
{
    return transparent_set(r) && index == r->dev_pixel_colour_index;
}

// An explicit colour is compared by its R, G, B bytes, with red in the lowest byte, and any other
// by its index. So 0x010000FF is tested as 255, 0, 0.
bool transparent_colour(const WindowRecord *r, int colour)
{
    if (!transparent_set(r)) return false;
    if (!is_explicit_colour(colour)) return transparent_index(r, colour_index_of(colour));
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
                            static_cast<uint8_t>((colour >> 16) & 0xFF)};
    return transparent_rgb(r, rgb);
}

// R, G, B of the pixel at (x, y), which lies in the raster.
void pixel_rgb(const WindowRecord *r, int x, int y, uint8_t *rgb)
{
    // A true-colour pixel starts with its R, G, B bytes. Otherwise the single byte is an index
    // into the three colour tables.
    const uint8_t *p = r->dev_pixels + raster_offset(r, x, y);
    if (r->dev_true_colour != 0) {
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
        return;
    }
    rgb[0] = r->dev_colour_table_red[*p];
    rgb[1] = r->dev_colour_table_green[*p];
    rgb[2] = r->dev_colour_table_blue[*p];
}

int pixel_index(const WindowRecord *r, int x, int y)
{
    const uint8_t *p = r->dev_pixels + raster_offset(r, x, y);
    if (r->dev_true_colour == 0) return *p;
    // A true-colour raster keeps no indices, so one has to be looked up from the colour.
    return qqGetIndex(r, p[0], p[1], p[2]);
}

// Unpainted means index 0 in an indexed raster, and pure white or pure black in a true-colour one,
// depending on dev_white_background.
bool is_background(const WindowRecord *r, const uint8_t *p)
{
    if (r->dev_true_colour == 0) return *p == 0;
    const uint8_t v = r->dev_white_background != 0 ? 255 : 0;
    return p[0] == v && p[1] == v && p[2] == v;
}

} // namespace

void qqvfll(PlotState *s, int x1, int y1, int x2, int y2, int colour)
{
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr) return;
    const RasterBox box = raster_line_box(r);
    const RasterInk ink = raster_ink(r, colour);
    // The rows are cut to the box before the loop, so a rectangle far larger than the raster costs
    // no extra rounds. raster_span gets the box for the columns. With y1 greater than y2 nothing
    // is drawn.
    const int top = std::max(y1, box.y1), bottom = std::min(y2, box.y2);
    for (int y = top; y <= bottom; ++y) raster_span(r, ink, box, y, x1, x2);
}

void qqvpix(PlotState *s, int x, int y, int colour)
{
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr) return;
    raster_put_in(r, raster_ink(r, colour), raster_clip(r), x, y);
}

// Unlike qqvpix this one honours the transparent colour and is limited by the raster's bounds
// instead of the clip rectangle.
void qqvwpx(PlotState *s, int x, int y, int colour)
{
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr || transparent_colour(r, colour)) return;
    raster_put_in(r, raster_ink(r, colour), raster_bounds(r), x, y);
}

// Works on the record directly and does not flush its buffer. A caller with lines pending must do
// that first, as qqvrow does.
void qqDrawRow(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb)
{
    if (!raster_ready(r) || row == nullptr || count <= 0) return;
    const RasterBox box = raster_bounds(r);
    if (y < box.y1 || y > box.y2) return;
    // Only the part of the row that lies in the raster is written.
    const int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(x));
    // Both ends are worked out in 64 bits, since x may be far outside. For x = -3, count 10 and a
    // right edge of 99, i runs from 3 to 9 and fills columns 0 to 6. For x = 95 it stops at i = 4,
    // column 99.
    const int64_t last = std::min<int64_t>(count - 1, static_cast<int64_t>(box.x2) - x);
    const std::size_t step = rgb == 1 ? 3 : 1;
    for (int64_t i = first; i <= last; ++i) {
        const uint8_t *src = row + static_cast<std::size_t>(i) * step;
        RasterInk ink{};
        if (rgb == 1) {
            if (transparent_rgb(r, src)) continue;
            ink.rgb[0] = src[0];
            ink.rgb[1] = src[1];
            ink.rgb[2] = src[2];
            // The index is needed in an indexed raster alone, so the lookup is spared for true
            // colour.
            if (r->dev_true_colour == 0) ink.index = static_cast<uint8_t>(qqGetIndex(r, src[0], src[1], src[2]));
        } else {
            if (transparent_index(r, src[0])) continue;
            ink = raster_ink(r, src[0]);
        }
        // The cut above keeps x + i inside the raster, so the cast to int loses nothing.
        raster_put(r, ink, static_cast<int>(x + i), y);
    }
}

void qqvrow(PlotState *s, const uint8_t *row, int x, int y, int count, int rgb)
{
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr) return;
    qqDrawRow(r, row, x, y, count, rgb);
}

void qqvrpx(PlotState *s, int x, int y, int *colour, int rgb)
{
    *colour = 0;
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr || !raster_bounds(r).contains(x, y)) return;
    if (rgb != 1) {
        *colour = pixel_index(r, x, y);
        return;
    }
    // An RGB read returns an explicit colour with red lowest: 255, 128, 0 gives 0x010080FF. A
    // point outside the raster returns the 0 set at the start.
    uint8_t c[3];
    pixel_rgb(r, x, y, c);
    *colour = 0x01000000 | (c[2] << 16) | (c[1] << 8) | c[0];
}

void qqvrdr(PlotState *s, uint8_t *buffer, int x, int y, int count, int rows, int rgb)
{
    if (buffer == nullptr || count <= 0 || rows == 0) return;
    const std::size_t step = rgb == 1 ? 3 : 1;
    // Negated in 64 bits, because the smallest int has no positive counterpart. The buffer must
    // hold this many rows of count * step bytes.
    const int64_t n_rows = rows < 0 ? -static_cast<int64_t>(rows) : rows;
    const std::size_t row_bytes = static_cast<std::size_t>(count) * step;
    WindowRecord *r = flushed_raster(s);
    for (int64_t j = 0; j < n_rows; ++j) {
        uint8_t *dst = buffer + static_cast<std::size_t>(j) * row_bytes;
        // A negative count reads upwards: y = 10 and rows = -3 deliver rows 10, 9 and 8 in that
        // order.
        const int64_t yy = rows < 0 ? y - j : y + j;
        for (int i = 0; i < count; ++i, dst += step) {
            const int64_t xx = static_cast<int64_t>(x) + i;
            // Tested for each pixel, so a request that lies partly outside keeps its layout, with
            // zeros in the missing places. Without a raster the whole buffer is zeroed.
            if (r == nullptr || !raster_bounds(r).contains(xx, yy)) {
                std::memset(dst, 0, step);
            } else if (rgb == 1) {
                pixel_rgb(r, static_cast<int>(xx), static_cast<int>(yy), dst);
            } else {
                dst[0] = static_cast<uint8_t>(pixel_index(r, static_cast<int>(xx), static_cast<int>(yy)));
            }
        }
    }
}

void qqvcrp(PlotState *s, int *x1, int *y1, int *x2, int *y2)
{
    // The box starts inverted, with its minimum at the raster's size and its maximum at -1, so the
    // first painted pixel sets all four sides. If none is found it stays inverted, and x2 < x1
    // tells the caller that the picture is empty.
    WindowRecord *r = flushed_raster(s);
    *x1 = r ? r->dev_pixel_width : 0;
    *y1 = r ? r->dev_pixel_height : 0;
    *x2 = -1;
    *y2 = -1;
    if (r == nullptr) return;
    const std::size_t step = r->dev_true_colour != 0 ? 4 : 1;
    for (int y = 0; y < r->dev_pixel_height; ++y) {
        const uint8_t *p = r->dev_pixels + raster_offset(r, 0, y);
        for (int x = 0; x < r->dev_pixel_width; ++x, p += step) {
            // Painted is judged by colour, so a pixel drawn in the background colour does not
            // widen the box.
            if (is_background(r, p)) continue;
            *x1 = std::min(*x1, x);
            *y1 = std::min(*y1, y);
            *x2 = std::max(*x2, x);
            *y2 = std::max(*y2, y);
        }
    }
}

void qqvwin(PlotState *s, int x, int y, int w, int h, int *status)
{
    *status = -3;
    WindowRecord *r = flushed_raster(s);
    if (r == nullptr) return;
    const int64_t width = r->dev_pixel_width, height = r->dev_pixel_height;
    // The window must lie wholly inside and is not trimmed. In a picture 100 wide, x = 90 allows w
    // = 10 but not 11. The sums are 64-bit so that a huge w cannot wrap round and pass.
    if (x < 0 || x >= width || y < 0 || y >= height || w < 1 || h < 1 || x + static_cast<int64_t>(w) > width ||
        y + static_cast<int64_t>(h) > height)
        return;
    const std::size_t bpp = r->dev_true_colour != 0 ? 4 : 1;
    const std::size_t row = static_cast<std::size_t>(w) * bpp;
    auto *pixels = static_cast<uint8_t *>(std::malloc(row * static_cast<std::size_t>(h)));
    // Nothing of the record has been changed yet, so on failure the old picture stays in use.
    if (pixels == nullptr) {
        *status = -2;
        return;
    }
    for (int j = 0; j < h; ++j)
        std::memcpy(pixels + static_cast<std::size_t>(j) * row, r->dev_image + raster_offset(r, x, y + j), row);
    // The layer has the old size: drawing goes on in the new picture.
    if (r->dev_alpha_layer != r->dev_image) std::free(r->dev_alpha_layer);
    // The layer may be the same block as dev_image, which is why the two are compared before
    // freeing. That test has to come before dev_image itself is released and replaced.
    r->dev_alpha_layer = nullptr;
    std::free(r->dev_image);
    r->dev_image = pixels;
    r->dev_pixels = pixels;
    r->dev_buffer_state = 1;
    r->dev_pixel_width = w;
    r->dev_pixel_height = h;
    // The new rows are packed without gaps. Width, height and row length change after the copy,
    // because raster_offset needed the old layout to find the source rows.
    r->dev_bytes_per_row = static_cast<int32_t>(row);
    // These two are the last column and row inside the clip, hence the minus 1.
    r->dev_clip_rect[2] = w - 1;
    r->dev_clip_rect[3] = h - 1;
    *status = 0;
}

// Packs four-byte pixels into three bytes and drops the fourth. Types 4 and 7 hold blue first and
// are swapped: 10, 20, 30, 255 becomes 30, 20, 10, while other types give 10, 20, 30.
void qqGetRowRGB(const uint8_t *src, uint8_t *dst, int count, int pixel_type)
{
    const bool bgr = pixel_type == 4 || pixel_type == 7;
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
        dst[0] = bgr ? src[2] : src[0];
        dst[1] = src[1];
        dst[2] = bgr ? src[0] : src[2];
    }
}
