// The memory raster as a picture table: the raster devices' picture and
// the image raster of the PostScript family. True-colour pixels are R, G,
// B, A with A = dev_alpha; a palette raster takes colour indices, and R, G,
// B as their nearest index.
#include <cstddef>
#include <cstdint>

#include "kernel/raster_target.h"
#include "kernel/window_record.h"
#include "output/raster/image_file.h"
#include "output/raster/memory_raster.h"
#include "output/raster/transparency.h"

namespace {

// The pending polyline reaches the raster before the primitive.
void begin_primitive(WindowRecord *r) { qqFlushBuffer(r, 0); }

bool picture_size(const WindowRecord *r, int *width, int *height)
{
    if (r->dev_pixels == nullptr || r->dev_bytes_per_row <= 0) return false;
    *width = r->dev_pixel_width;
    *height = r->dev_pixel_height;
    return true;
}

void write_span(WindowRecord *r, const RasterSpan &run)
{
    const bool true_colour = r->dev_true_colour != 0;
    const std::size_t bytes = true_colour ? 4 : 1;
    uint8_t *p = r->dev_pixels + static_cast<std::size_t>(run.row) * static_cast<std::size_t>(r->dev_bytes_per_row) +
                 static_cast<std::size_t>(run.x) * bytes;
    for (int i = 0; i < run.count; ++i, p += bytes) {
        if (run.keep != nullptr && run.keep[i] == 0) continue;
        if (run.rgb != nullptr) {
            const uint8_t *c = run.rgb + 3 * i;
            if (!true_colour) {
                *p = static_cast<uint8_t>(qqGetIndex(r, c[0], c[1], c[2]));
                continue;
            }
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        } else {
            const int index = run.index[i];
            if (!true_colour) {
                *p = static_cast<uint8_t>(index);
                continue;
            }
            p[0] = r->dev_colour_table_red[index];
            p[1] = r->dev_colour_table_green[index];
            p[2] = r->dev_colour_table_blue[index];
        }
        p[3] = r->dev_alpha;
    }
}

bool read_span(const WindowRecord *r, int x, int row, int count, uint8_t *rgb)
{
    if (r->dev_true_colour == 0) return false;
    const uint8_t *p = r->dev_pixels +
                       static_cast<std::size_t>(row) * static_cast<std::size_t>(r->dev_bytes_per_row) +
                       static_cast<std::size_t>(x) * 4;
    for (int i = 0; i < count; ++i, p += 4, rgb += 3) {
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
    }
    return true;
}

// The raster's pixels are in memory all the time: image mode has nothing
// to copy.
void pixels_in_memory(PlotState *, int, int *error) { *error = 0; }

} // namespace

const RasterTarget vx_memory_raster_target{
    .begin = begin_primitive,
    .size = picture_size,
    .span = write_span,
    .read = read_span,
    .clear = qqvers,
    .image_mode = pixels_in_memory,
    .write_pixel = qqvwpx,
    .write_pixel_row = qqvrow,
    .read_pixel = qqvrpx,
    .read_pixels = qqvrdr,
    .picture_file = qqvfil,
    .alpha_layer = qqwabl,
};
