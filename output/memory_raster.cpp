// Creation and release of the memory raster, its polyline flush and the
// nearest-colour search.
#include "output/memory_raster.h"

#include <cstdlib>
#include <cstring>

#include "gui/window_record.h"
#include "kernel/state.h"

namespace {

// Keeps the pixel buffer of a raster device in the window record and looks up colours in that
// record's table. qqvini must run first, since it allocates the buffer and sets the pixel size,
// row length and clip rectangle that describe it; qqvfin frees it again. qqFlushBuffer and
// qqGetIndex work on the record alone and need no pixels. The last valid table index depends on
// the table kind: 8, 15 or 255.
int last_entry(const WindowRecord *r)
{
    if (r->dev_colour_table_kind == 0) return 8;
    if (r->dev_colour_table_kind == 7) return 15;
    return 255;
}

bool entry_is(const WindowRecord *r, int i, int v)
{
    return r->dev_colour_table_red[i] == v && r->dev_colour_table_green[i] == v && r->dev_colour_table_blue[i] == v;
}

int distance(const WindowRecord *r, int i, int red, int green, int blue)
{
    return std::abs(r->dev_colour_table_red[i] - red) + std::abs(r->dev_colour_table_green[i] - green) +
           std::abs(r->dev_colour_table_blue[i] - blue);
}

} // namespace

void qqvini(PlotState *s, int page_w, int page_h, int *width, int *height, int place_mode, int background_mode,
            int format, int *failure)
{
    WindowRecord *r = qqwrecord(s);
    r->win_screen_mode = 0;
    *failure = 0;
    const bool true_colour = format == 1;
    const bool white = background_mode == 2;
    // A square page counts as portrait, because the test is strict, and gets 603 x 853.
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
    // The row length is stored as a 32-bit integer in the record, so a longer row is refused even
    // where memory would suffice.
    if (row > INT32_MAX) {
        *failure = 1;
        return;
    }
    auto *pixels = static_cast<uint8_t *>(std::malloc(row * static_cast<std::size_t>(h)));
    if (pixels == nullptr) {
        *failure = 1;
        return;
    }
    // A white true-colour page is white but not yet painted (A = 0).
    if (true_colour && white) {
        const std::size_t n = row * static_cast<std::size_t>(h);
        for (std::size_t i = 0; i < n; i += 4) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
            pixels[i + 3] = 0;
        }
    } else {
        std::memset(pixels, 0, row * static_cast<std::size_t>(h));
    }
    // The old buffer goes only after the new one has been obtained, so a failed call leaves the
    // previous raster in place.
    std::free(r->dev_image);
    r->dev_image = pixels;
    r->dev_pixels = pixels;
    r->dev_buffer_state = 1;
    r->dev_true_colour = true_colour ? 1 : 0;
    r->dev_white_background = white ? 1 : 0;
    r->dev_pixel_width = w;
    r->dev_pixel_height = h;
    r->dev_bytes_per_row = static_cast<int32_t>(row);
    // The clip corners are inclusive: a width of 853 gives 0 to 852.
    r->dev_clip_rect[0] = 0;
    r->dev_clip_rect[1] = 0;
    r->dev_clip_rect[2] = w - 1;
    r->dev_clip_rect[3] = h - 1;
}

void qqvfin(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr) return;
    std::free(r->dev_image);
    // The layer may be the same block as the image; the comparison keeps it from being freed
    // twice.
    if (r->dev_alpha_layer != r->dev_image) std::free(r->dev_alpha_layer);
    r->dev_image = nullptr;
    r->dev_alpha_layer = nullptr;
}

void qqFlushBuffer(WindowRecord *r, int mode)
{
    if (r == nullptr) return;
    if (mode == 0) {
        const int n = r->dev_polyline_count;
        // A lone point left by an earlier flush has the pending mark and is skipped. With three
        // points, the third moves to slot 0 and the count becomes 1, so the next segment joins on.
        if (n >= 2 || (n == 1 && r->dev_polyline_pending == 0)) {
            // Rasterising the polyline with the pen (qqvdraw) is added here
            // by the raster drawing routines.
            r->dev_polyline_x[0] = r->dev_polyline_x[n - 1];
            r->dev_polyline_y[0] = r->dev_polyline_y[n - 1];
            r->dev_polyline_count = 1;
            r->dev_polyline_pending = 1;
        }
        return;
    }
    // Mode 1: the screen windows' own polyline (win_polyline) is drawn by
    // the screen driver's drawing routines, which add it here.
}

int qqGetIndex(const WindowRecord *r, int red, int green, int blue)
{
    const int last = last_entry(r);
    // Pure black and white are looked for at both ends of the table first, so a duplicate further
    // inside is not chosen.
    for (int v : {0, 255}) {
        if (red == v && green == v && blue == v) {
            if (entry_is(r, 0, v)) return 0;
            if (entry_is(r, last, v)) return last;
        }
    }
    // Byte components differ by 765 at most, so the first entry tried always replaces 1000.
    int best = 1000, found = 0;
    // Only a smaller distance replaces the match, so the scan direction settles ties: the highest
    // index wins when blue is 0, otherwise the lowest.
    const bool downwards = blue == 0;
    for (int k = 0; k <= last; ++k) {
        const int i = downwards ? last - k : k;
        const int d = distance(r, i, red, green, blue);
        if (d < best) {
            best = d;
            found = i;
            if (d == 0) break;
        }
    }
    return found;
}
