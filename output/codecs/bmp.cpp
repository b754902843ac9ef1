// The BMP writer.
#include "output/codecs/bmp.h"

#include <cstdlib>
#include <cstring>

#include "output/codecs/png.h"

namespace {

// ---- Writer -------------------------------------------------------------------

struct WriteBuffers {
    uint8_t *row = nullptr;
    uint8_t *index = nullptr;
    // Frees both buffers on each way out of write_bmp; one that was not allocated is still null,
    // which free accepts.
    ~WriteBuffers()
    {
        std::free(row);
        std::free(index);
    }
};

// Puts the headers first, then the pixels by one of two routes: 24-bit rows read and written one
// at a time, or a palette followed by 8-bit indices.
int write_bmp(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    if (!vx_image_size_allowed(spec.width, spec.height)) return CODEC_NO_MEMORY;
    const bool rgb = spec.image_format == 1;
    const uint32_t colours = rgb ? 0 : 256;
    const uint64_t pixel_bytes = static_cast<uint64_t>(spec.width) * (rgb ? 3 : 1);
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes as RGB and are
    // stored in 16, or 5 as indices, stored in 8.
    const uint64_t row_size = (pixel_bytes + 3) / 4 * 4;
    const uint64_t image_size = row_size * static_cast<uint64_t>(spec.height);
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: 54 for RGB, 1078 with a palette.
    const uint32_t offset = 54 + 4 * colours;
    // The sizes are 32-bit fields.
    if (image_size > UINT32_MAX - offset) return CODEC_NO_MEMORY;

    sink.put("BM", 2);
    vx_put_le32(&sink, offset + static_cast<uint32_t>(image_size));
    vx_put_le16(&sink, 0);
    vx_put_le16(&sink, 0);
    vx_put_le32(&sink, offset);
    vx_put_le32(&sink, 40);
    vx_put_le32(&sink, static_cast<uint32_t>(spec.width));
    // A positive height declares the rows bottom-up, so both loops below run from the last row to
    // the first.
    vx_put_le32(&sink, static_cast<uint32_t>(spec.height));
    vx_put_le16(&sink, 1);
    vx_put_le16(&sink, rgb ? 24 : 8);
    vx_put_le32(&sink, 0);
    vx_put_le32(&sink, static_cast<uint32_t>(image_size));
    vx_put_le32(&sink, static_cast<uint32_t>(spec.resolution));
    vx_put_le32(&sink, static_cast<uint32_t>(spec.resolution));
    vx_put_le32(&sink, colours);
    vx_put_le32(&sink, colours);

    WriteBuffers b;
    // Zeroed so that the padding bytes at the end of a row start as zero.
    b.row = static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(row_size), 1));
    if (b.row == nullptr) return CODEC_NO_MEMORY;
    if (rgb) {
        for (int32_t r = spec.height - 1; r >= 0 && sink.ok(); --r) {
            pixels.read(pixels.ctx, b.row, spec.x, spec.y + r, spec.width, 1, 1);
            // BMP stores a pixel as blue, green, red.
            qqswprgb(b.row, spec.width);
            sink.put(b.row, static_cast<std::size_t>(row_size));
        }
        return CODEC_OK;
    }
    // The palette precedes the pixels in the file, so the whole picture is indexed in memory
    // before either is written.
    b.index = static_cast<uint8_t *>(
        std::malloc(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height)));
    if (b.index == nullptr) return CODEC_NO_MEMORY;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    bool quantised = false;
    if (int st = vx_read_indexed(spec, pixels, b.index, red, green, blue, &quantised, nullptr); st != CODEC_OK)
        return st;
    uint8_t palette[4 * 256];
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = blue[i];
        palette[4 * i + 1] = green[i];
        palette[4 * i + 2] = red[i];
        palette[4 * i + 3] = 0;
    }
    sink.put(palette, sizeof palette);
    for (int32_t r = spec.height - 1; r >= 0 && sink.ok(); --r) {
        // Copies only the width; the padding behind it keeps its zeros from calloc.
        std::memcpy(b.row, b.index + static_cast<std::size_t>(r) * static_cast<std::size_t>(spec.width),
                    static_cast<std::size_t>(spec.width));
        sink.put(b.row, static_cast<std::size_t>(row_size));
    }
    return CODEC_OK;
}

} // namespace

int qqpbmp(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    return vx_finish_write(sink, write_bmp(sink, spec, pixels));
}
