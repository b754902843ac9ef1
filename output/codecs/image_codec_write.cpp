// The pieces the BMP, GIF and TIFF writers share.
#include <cstdlib>

#include "output/codecs/image_codec.h"
#include "output/codecs/quantise.h"

// ---- Writers ------------------------------------------------------------------

int vx_read_indexed(const ImageWriteSpec &spec, const RasterPort &pixels, uint8_t *index, uint8_t *red,
                    uint8_t *green, uint8_t *blue, bool *quantised, uint8_t **rgb_out)
{
    if (rgb_out != nullptr) *rgb_out = nullptr;
    *quantised = spec.bits_per_pixel > 8;
    if (!*quantised) {
        // The last argument 0 asks for one index byte per pixel, so index must hold width x height
        // bytes.
        pixels.read(pixels.ctx, index, spec.x, spec.y, spec.width, spec.height, 0);
        // All 256 entries are read whatever palette_count says, so a non-null table must be that
        // long. An entry 0xFF8000 splits into 255, 128, 0; without a table the palette is black.
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = spec.colour_table != nullptr ? static_cast<uint32_t>(spec.colour_table[i]) : 0;
            red[i] = static_cast<uint8_t>(c >> 16);
            green[i] = static_cast<uint8_t>(c >> 8);
            blue[i] = static_cast<uint8_t>(c);
        }
        return CODEC_OK;
    }
    // Widened before multiplying, since 50000 x 50000 already exceeds a 32-bit int.
    const std::size_t n = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    auto *rgb = static_cast<uint8_t *>(std::malloc(n * 3));
    if (rgb == nullptr) return CODEC_NO_MEMORY;
    pixels.read(pixels.ctx, rgb, spec.x, spec.y, spec.width, spec.height, 1);
    qqquant(rgb, spec.width, spec.height, index, red, green, blue);
    // Ownership of the pixels passes to a caller that asked for them; otherwise they end here.
    if (rgb_out != nullptr)
        *rgb_out = rgb;
    else
        std::free(rgb);
    return CODEC_OK;
}

int vx_finish_write(ByteSink &sink, int status)
{
    // Buffered bytes that cannot be written show up only when flushed.
    if (sink.file != nullptr && sink.ok()) sink.flush();
    // A status that already reports a failure is kept; the sink's error only replaces CODEC_OK.
    if (status == CODEC_OK && !sink.ok()) status = sink.error == SINK_NO_MEMORY ? CODEC_NO_MEMORY : CODEC_FILE_ERROR;
    return status;
}
