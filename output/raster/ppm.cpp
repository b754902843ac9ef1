// The PPM writer: the raw portable pixmap ("P6") of a picture's region.
#include <cstdint>
#include <cstdlib>

#include "base/byte_sink.h"
#include "output/codecs/image_codec.h"
#include "output/raster/raster_files.h"

// Puts out a text header with the region's size and the maximum sample 255, then its RGB bytes,
// read through the port in one call into a temporary buffer; a region without pixels ends after
// the header.
int qqpppm(ByteSink &out, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    const int width = spec.width, height = spec.height;
    TextLine head("P6\n");
    head.num(width).add(" ").num(height).add("\n255\n");
    out.put(head);
    if (width < 1 || height < 1) return vx_finish_write(out, CODEC_OK);
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Division tests the limit because w * h * 3 itself could wrap.
    if (w > SIZE_MAX / 3 / h) return CODEC_NO_MEMORY;
    const std::size_t n = w * h * 3;
    auto *rgb = static_cast<uint8_t *>(std::malloc(n));
    if (rgb == nullptr) return CODEC_NO_MEMORY;
    pixels.read(pixels.ctx, rgb, spec.x, spec.y, width, height, 1);
    out.put(rgb, n);
    std::free(rgb);
    return vx_finish_write(out, CODEC_OK);
}
