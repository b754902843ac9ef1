// What the raster's own files share: the boxes that confine every write to
// the buffer, the ink a pixel is written with, and the pixel and span
// writers. Only output/raster/memory_raster.cpp, raster_pixels.cpp, the
// raster_draw*.cpp files, transparency.cpp and the bitmap fonts
// (bdf_fonts.cpp) include this.
#ifndef VEXLAR_OUTPUT_RASTER_CORE_H
#define VEXLAR_OUTPUT_RASTER_CORE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kernel/window_record.h"

// An inclusive pixel rectangle; empty when x1 > x2 or y1 > y2.
struct RasterBox {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
    bool contains(int64_t x, int64_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// A raster exists to draw into.
inline bool raster_ready(const WindowRecord *r)
{
    return r != nullptr && r->dev_pixels != nullptr && r->dev_pixel_width > 0 && r->dev_pixel_height > 0;
}

inline RasterBox raster_bounds(const WindowRecord *r)
{
    return {0, 0, r->dev_pixel_width - 1, r->dev_pixel_height - 1};
}

// The clip rectangle, which the attribute switch may have set beyond the
// raster, cut to the raster.
inline RasterBox raster_clip(const WindowRecord *r)
{
    const RasterBox b = raster_bounds(r);
    return {std::max(b.x1, r->dev_clip_rect[0]), std::max(b.y1, r->dev_clip_rect[1]),
            std::min(b.x2, r->dev_clip_rect[2]), std::min(b.y2, r->dev_clip_rect[3])};
}

// What confines lines and rectangles: the clip rectangle while clipping is
// on, the raster otherwise.
inline RasterBox raster_line_box(const WindowRecord *r)
{
    return r->dev_clip_active != 0 ? raster_clip(r) : raster_bounds(r);
}

// The colour one write puts down: the index on a palette raster, R, G, B
// (with dev_alpha) on a true-colour raster.
struct RasterInk {
    uint8_t index;
    uint8_t rgb[3];
};

inline RasterInk raster_current_ink(const WindowRecord *r)
{
    return {r->dev_colour_index, {r->dev_colour_rgb[0], r->dev_colour_rgb[1], r->dev_colour_rgb[2]}};
}

inline bool is_explicit_colour(int colour) { return ((static_cast<uint32_t>(colour) >> 24) & 0xFF) == 1; }
inline int colour_index_of(int colour) { return ((colour % 256) + 256) % 256; }

// The ink of a colour value given with a call (qqvfll, qqvpix, qqvwpx).
RasterInk raster_ink(const WindowRecord *r, int colour);

// Bytes of a drawing buffer (the raster, or its transparency layer).
inline std::size_t raster_buffer_size(const WindowRecord *r)
{
    return static_cast<std::size_t>(r->dev_bytes_per_row) * static_cast<std::size_t>(r->dev_pixel_height);
}

// Clear n bytes of a buffer to the background: 255, 255, 255 with A = 0 on
// a white true-colour page, else zeros.
void raster_clear(uint8_t *pixels, std::size_t n, bool true_colour, bool white);

inline std::size_t raster_offset(const WindowRecord *r, int x, int y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(r->dev_bytes_per_row) +
           static_cast<std::size_t>(x) * (r->dev_true_colour ? 4u : 1u);
}

// Write one pixel; the caller has checked that (x, y) lies in the raster.
inline void raster_put(WindowRecord *r, const RasterInk &ink, int x, int y)
{
    uint8_t *p = r->dev_pixels + raster_offset(r, x, y);
    if (r->dev_true_colour == 0) {
        *p = ink.index;
        return;
    }
    p[0] = ink.rgb[0];
    p[1] = ink.rgb[1];
    p[2] = ink.rgb[2];
    p[3] = r->dev_alpha;
}

// Write one pixel when it lies in box (a box inside the raster).
inline void raster_put_in(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t x, int64_t y)
{
    if (box.contains(x, y)) raster_put(r, ink, static_cast<int>(x), static_cast<int>(y));
}

// Fill row y from x1 to x2, cut to box (a box inside the raster).
void raster_span(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t y, int64_t x1, int64_t x2);
// Fill column x from y1 to y2, cut to box (a box inside the raster).
void raster_column(WindowRecord *r, const RasterInk &ink, const RasterBox &box, int64_t x, int64_t y1, int64_t y2);

// A polyline of two or more points with a pen of width 4 or more: filled
// segment outlines with the pen's caps and joins (raster_draw_wide.cpp).
void raster_wide_line(WindowRecord *r, const int *x, const int *y, int n);

// Round a pixel coordinate as the rasteriser does: add 0.5 and truncate
// toward zero. Values far outside any raster are held at +-2^30 (NaN goes
// to -2^30), so that the integer arithmetic that follows stays defined.
inline int raster_snap(double v)
{
    constexpr double limit = 1073741824.0;
    if (!(v > -limit)) return -1073741824;
    if (v > limit) return 1073741824;
    return static_cast<int>(v + 0.5);
}

#endif
