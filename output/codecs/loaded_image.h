// Decoded pictures and the rows that image readers hand on.
//
// An image reader either loads a file into the thread's LoadedImage (held by
// PlotState::image_loaded) or draws its rows straight into a device's
// picture. Both go row by row: qqRowStore puts a row into the loaded image,
// and vx_row_plot clips a row to the target size, blends it with what is
// already there and writes it through a RasterPort.
//
// RasterPort is the codecs' whole view of a device's picture: one read and
// one write. The raster device fills it from qqprdr and qqvrow (or the
// screen driver's qqwrow); the tests fill it from a plain buffer. The
// codecs themselves therefore never touch the device state.
#ifndef VEXLAR_OUTPUT_LOADED_IMAGE_H
#define VEXLAR_OUTPUT_LOADED_IMAGE_H

#include <cstddef>
#include <cstdint>

struct PlotState;

struct LoadedImage {
    uint8_t *rgb = nullptr;     // width x height x 3 bytes, rows from the top, R G B
    uint8_t *alpha = nullptr;   // width x height bytes (0 transparent), or null
    int32_t width = 0;
    int32_t height = 0;
    int32_t target_width = 0;   // limits for drawing rows of this image
    int32_t target_height = 0;
    uint8_t alpha_ignored = 0;  // 1: alpha is kept but not used for drawing
};

// A new image with zeroed pixels (and zeroed alpha when with_alpha), or null
// when the sizes are not positive, overflow or cannot be allocated.
LoadedImage *vx_loaded_image_new(int32_t width, int32_t height, bool with_alpha);
void vx_loaded_image_free(LoadedImage *img);

// Store count RGB triples (and alpha bytes, when both the row and the image
// have them) at column x of row y. Rows outside the image and rows starting
// outside 0..width - 1 are skipped; the count is cut at the right edge.
void vx_loaded_image_store_row(LoadedImage *img, const uint8_t *rgb, const uint8_t *alpha, int x, int y,
                               int count);
// The same on the thread's image_loaded (nothing when there is none).
void qqRowStore(PlotState *s, const uint8_t *rgb, const uint8_t *alpha, int x, int y, int count);
// Release the thread's loaded image and clear image_loaded.
void vx_loaded_image_release(PlotState *s);

// The loaded-image routines of the image inclusion. Statuses: 0, -2 no
// memory, -3 no loaded image or a window outside it.
//
// Plot the thread's loaded image at (x, y) of device code's picture at a
// size of new_width x new_height: unchanged when that is its own size, else
// resampled bilinearly (a side of one pixel takes the first row or column).
// Rows are composited with the image's alpha unless alpha_ignored, limited
// to its target size. The loaded image is released in every case.
int qqpiscl(PlotState *s, int code, int new_width, int new_height, int x, int y);
// Replace the loaded image by its window x, y, width x height (which must
// lie wholly inside it); on failure the old image stays.
int qqpiwin(PlotState *s, int x, int y, int width, int height);
// Copy count RGB triples of row y from column x of the loaded image into
// destination (the caller keeps them inside the image); count -1 releases
// the loaded image.
void qqpgrow(PlotState *s, uint8_t *destination, int x, int y, int count);

struct RasterPort {
    void *ctx = nullptr;
    // Read |rows| rows of count pixels from (x, y), walking upwards when rows
    // is negative: three bytes R, G, B per pixel when rgb is 1, else one
    // colour index byte; rows packed without gaps (qqprdr's layout). The
    // caller keeps the block inside the picture.
    void (*read)(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb) = nullptr;
    // Write count RGB pixels from (x, y) to the right (qqvrow's RGB form).
    // The caller keeps the row inside the picture.
    void (*write_rgb)(void *ctx, const uint8_t *rgb, int x, int y, int count) = nullptr;
    // A picture made on demand (the image raster of a PostScript or PDF
    // page): make is called once, before the first read or write, and
    // returns false when the picture cannot be had; make_bytes is about what
    // it allocates. Null for a picture that is there.
    bool (*make)(void *ctx) = nullptr;
    int64_t make_bytes = 0;
    // The rows go in as decoded, their alpha not blended with what lies
    // below: a picture that stands for the file's own pixels, as a loaded
    // image does.
    bool opaque = false;
};

// Draw one image row at (x, y) into a picture limited to target_width x
// target_height: rows outside 0..target_height - 1 or starting at or beyond
// the right edge are skipped, a negative x drops the first -x pixels and the
// count is cut at the right edge. With an alpha row each component becomes
// old (1 - a/255) + new a/255, rounded half up; the pixels already there are
// read into work (3 x count bytes) and the blend is written from there.
void vx_row_plot(const RasterPort &port, const uint8_t *rgb, const uint8_t *alpha, uint8_t *work, int x, int y,
                 int count, int target_width, int target_height);

// The blend of one component, shared by every place that mixes a pixel
// with what lies below it.
inline uint8_t vx_blend_component(int old_value, int new_value, int a)
{
    return static_cast<uint8_t>(static_cast<int>(old_value * (1.0 - a / 255.0) + new_value * a / 255.0 + 0.5));
}

#endif
