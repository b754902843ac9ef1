// The TIFF writer: one directory, one row per strip, no compression.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "output/codecs/tiff.h"

namespace {

// Writes a rectangle of the raster as a little-endian file whose offsets are all worked out before
// the first byte goes out, so the sink is simply appended to. write_tiff picks the layout from the
// image format, puts the header, directory and tables, then the pixels. RGB and bilevel rows are
// read and put one at a time; a palette picture is read whole, because its colour table precedes
// its pixels. The order of the puts must match the computed offsets. Lack of memory comes back as
// a status, while sink failures are left to vx_finish_write.
enum : uint16_t { SHORT = 3, LONG = 4, RATIONAL = 5 };

struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// Puts the 12 bytes of one directory entry. The value field holds the value itself or, where the
// data is longer than four bytes, its offset in the file.
void put_entry(ByteSink &sink, const Entry &e)
{
    vx_put_le16(&sink, e.tag);
    vx_put_le16(&sink, e.type);
    vx_put_le32(&sink, e.count);
    // A single SHORT sits in the first two bytes of the value field.
    if (e.type == SHORT && e.count == 1) {
        vx_put_le16(&sink, e.value);
        vx_put_le16(&sink, 0);
    } else {
        vx_put_le32(&sink, e.value);
    }
}

// Owns the blocks of one write, so that every early return frees them; those not allocated stay
// null, which free accepts.
struct WriteBuffers {
    uint8_t *row = nullptr;
    uint8_t *index = nullptr;
    uint8_t *rgb = nullptr;
    ~WriteBuffers()
    {
        std::free(row);
        std::free(index);
        std::free(rgb);
    }
};

enum class Layout { Rgb, Palette, Bilevel };

// The bilevel rows: the background's bit for pixels of the background
// colour, the other bit for every other pixel, most significant bit first.
int write_bilevel(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels, std::size_t row_bytes,
                  WriteBuffers &b)
{
    // In mode 2 the background is white and its pixels get bit 1; otherwise it is black and they
    // get bit 0. As photometric 1 shows 0 as black, the background keeps its colour and all other
    // colours turn into the opposite one.
    const bool white = spec.background_mode == 2;
    const uint32_t background = white ? 0xFFFFFFu : 0;
    const bool indexed = spec.bits_per_pixel <= 8;
    const std::size_t w = static_cast<std::size_t>(spec.width);
    b.rgb = static_cast<uint8_t *>(std::malloc(w * 3));
    if (b.rgb == nullptr) return CODEC_NO_MEMORY;
    for (int32_t r = 0; r < spec.height && sink.ok(); ++r) {
        pixels.read(pixels.ctx, b.rgb, spec.x, spec.y + r, spec.width, 1, indexed ? 0 : 1);
        // The loop only ORs bits in, so the previous row has to be cleared; this also zeroes the
        // spare bits of the last byte.
        std::memset(b.row, 0, row_bytes);
        for (std::size_t k = 0; k < w; ++k) {
            uint32_t colour;
            // An indexed read uses one byte per pixel, the first third of the block. Without a
            // colour table every index counts as black.
            if (indexed)
                colour = spec.colour_table != nullptr ? static_cast<uint32_t>(spec.colour_table[b.rgb[k]]) & 0xFFFFFF
                                                      : 0;
            else
                colour = uint32_t{b.rgb[3 * k]} << 16 | uint32_t{b.rgb[3 * k + 1]} << 8 | b.rgb[3 * k + 2];
            const bool bit = (colour == background) == white;
            // Pixel 10, for example, sets 0x80 >> 2 = 0x20 in byte 1.
            if (bit) b.row[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
        }
        sink.put(b.row, row_bytes);
    }
    return CODEC_OK;
}

int write_tiff(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    if (!vx_image_size_allowed(spec.width, spec.height)) return CODEC_NO_MEMORY;
    const Layout layout = spec.image_format == 1   ? Layout::Rgb
                          : spec.image_format == 2 ? Layout::Bilevel
                                                   : Layout::Palette;
    const uint32_t d = layout == Layout::Palette ? 14 : 13;
    const uint64_t h = static_cast<uint64_t>(spec.height);
    const uint64_t row_bytes = layout == Layout::Rgb       ? 3 * static_cast<uint64_t>(spec.width)
                               : layout == Layout::Bilevel ? (static_cast<uint64_t>(spec.width) + 7) / 8
                                                           : static_cast<uint64_t>(spec.width);
    // One row keeps its offset and count in the entries themselves.
    const bool inline_strips = h == 1;
    // 14 is the 8-byte header, the 2-byte entry count and the 4-byte link after the entries. An
    // RGB picture of 100 x 2 has its offsets at 14 + 12 x 13 = 170, counts at 178, resolutions at
    // 186, sample sizes at 202 and pixels at 208; its second strip starts at 508.
    const uint64_t offsets_at = 14 + 12 * d;
    const uint64_t counts_at = offsets_at + (inline_strips ? 0 : 4 * h);
    const uint64_t x_at = counts_at + (inline_strips ? 0 : 4 * h);
    const uint64_t extra = layout == Layout::Rgb ? 6 : layout == Layout::Palette ? 1536 : 0;
    const uint64_t pixels_at = x_at + 16 + extra;
    // File offsets have 32 bits; this check, made in 64 bits before anything is put, keeps the
    // casts below from cutting one short.
    if (pixels_at + row_bytes * h > UINT32_MAX) return CODEC_NO_MEMORY;

    const uint16_t photometric = layout == Layout::Rgb ? 2 : layout == Layout::Bilevel ? 1 : 3;
    const uint32_t pixel_offset = static_cast<uint32_t>(pixels_at);
    // TIFF wants the tags in ascending order. The colour map's entry is last, so a count d of 13
    // drops it for the other layouts.
    const Entry entries[] = {
        {254, LONG, 1, 0},
        {256, LONG, 1, static_cast<uint32_t>(spec.width)},
        {257, LONG, 1, static_cast<uint32_t>(spec.height)},
        {258, SHORT, layout == Layout::Rgb ? 3u : 1u,
         layout == Layout::Rgb ? static_cast<uint32_t>(x_at + 16) : layout == Layout::Palette ? 8u : 1u},
        {259, SHORT, 1, 1},
        {262, SHORT, 1, photometric},
        {273, LONG, static_cast<uint32_t>(h), inline_strips ? pixel_offset : static_cast<uint32_t>(offsets_at)},
        {277, SHORT, 1, layout == Layout::Rgb ? 3u : 1u},
        {278, SHORT, 1, 1},
        {279, LONG, static_cast<uint32_t>(h),
         inline_strips ? static_cast<uint32_t>(row_bytes) : static_cast<uint32_t>(counts_at)},
        {282, RATIONAL, 1, static_cast<uint32_t>(x_at)},
        {283, RATIONAL, 1, static_cast<uint32_t>(x_at + 8)},
        {296, SHORT, 1, static_cast<uint32_t>(spec.resolution_unit)},
        {320, SHORT, 768, static_cast<uint32_t>(x_at + 16)},
    };
    const uint8_t head[8] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    sink.put(head, sizeof head);
    vx_put_le16(&sink, d);
    for (uint32_t i = 0; i < d; ++i) put_entry(sink, entries[i]);
    vx_put_le32(&sink, 0);
    if (!inline_strips) {
        for (uint64_t k = 0; k < h; ++k) vx_put_le32(&sink, static_cast<uint32_t>(pixels_at + k * row_bytes));
        for (uint64_t k = 0; k < h; ++k) vx_put_le32(&sink, static_cast<uint32_t>(row_bytes));
    }
    for (int i = 0; i < 2; ++i) {
        vx_put_le32(&sink, static_cast<uint32_t>(spec.resolution));
        vx_put_le32(&sink, 1);
    }
    // A sink that has already failed spares the allocations and the reading of pixels; qqptif
    // still passes it to vx_finish_write.
    if (!sink.ok()) return CODEC_OK;

    WriteBuffers b;
    b.row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
    if (b.row == nullptr) return CODEC_NO_MEMORY;
    if (layout == Layout::Rgb) {
        for (int i = 0; i < 3; ++i) vx_put_le16(&sink, 8);
        for (int32_t r = 0; r < spec.height && sink.ok(); ++r) {
            pixels.read(pixels.ctx, b.row, spec.x, spec.y + r, spec.width, 1, 1);
            sink.put(b.row, static_cast<std::size_t>(row_bytes));
        }
        return CODEC_OK;
    }
    if (layout == Layout::Bilevel) return write_bilevel(sink, spec, pixels, static_cast<std::size_t>(row_bytes), b);

    // One byte per pixel for the whole picture, since the colours must be known and put before the
    // first index.
    b.index = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes * h)));
    if (b.index == nullptr) return CODEC_NO_MEMORY;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    bool quantised = false;
    if (int st = vx_read_indexed(spec, pixels, b.index, red, green, blue, &quantised, nullptr); st != CODEC_OK)
        return st;
    // 8-bit c becomes the 16-bit int(c / 255 x 65535), which is c x 257.
    for (const uint8_t *plane : {red, green, blue})
        for (int i = 0; i < 256; ++i) vx_put_le16(&sink, plane[i] * 257u);
    sink.put(b.index, static_cast<std::size_t>(row_bytes * h));
    return CODEC_OK;
}

} // namespace

int qqptif(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    return vx_finish_write(sink, write_tiff(sink, spec, pixels));
}
