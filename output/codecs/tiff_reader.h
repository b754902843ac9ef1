// The parts of the TIFF reader that its files share: the reader's record
// of one file and its byte order, filled by the directory reading
// (tiff_directory.cpp), and the LZW and PackBits decoders with the place
// they put their bytes (tiff_decoders.cpp). tiff_read.cpp turns the strips
// and tiles into rows and holds the reader's entry points.
#ifndef VEXLAR_OUTPUT_TIFF_READER_H
#define VEXLAR_OUTPUT_TIFF_READER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "output/codecs/tiff.h"

namespace vx::tiff {

// The file being read: the values of its first directory and the places
// and sizes of its strips or tiles.
struct TiffReader {
    int32_t width = 0, height = 0;
    int32_t colour_map_size = 0;
    uint32_t compression = 1;
    int32_t strip_count = 0;
    int32_t rows_per_strip = -1;
    int32_t tile_count = 0, tile_width = 0, tile_length = 0;
    uint32_t samples_per_pixel = 1;
    uint32_t bits_per_sample[3] = {1, 1, 1};
    uint32_t total_bits = 1;
    uint32_t sample_format[3] = {1, 1, 1};
    double sample_max = 0.0, sample_min = 0.0;
    uint32_t *strip_offsets = nullptr, *strip_byte_counts = nullptr;
    uint32_t *tile_offsets = nullptr, *tile_byte_counts = nullptr;
    uint32_t strip_byte_count_n = 0, tile_offset_n = 0, tile_byte_count_n = 0;
    uint8_t planar_configuration = 1;
    uint8_t file_is_little_endian = 1;
    uint8_t photometric = 1;
    uint8_t predictor = 1;
    uint8_t colour_map[768] = {};
    bool has_strips = false, has_tiles = false, has_photometric = false;
    ImageSource *file = nullptr;

    ~TiffReader()
    {
        for (uint32_t *p : {strip_offsets, strip_byte_counts, tile_offsets, tile_byte_counts}) std::free(p);
    }
};

// Values of the file's byte order.
inline uint32_t get16(const TiffReader &t, const uint8_t *p)
{
    return t.file_is_little_endian ? vx_le16(p) : vx_be16(p);
}
inline uint32_t get32(const TiffReader &t, const uint8_t *p)
{
    return t.file_is_little_endian ? vx_le32(p) : vx_be32(p);
}

// The header and the first directory (qqTiffTags): CODEC_OK, or the status
// that refuses the file.
int open_directory(ImageSource &src, TiffReader &t);

// Where the decoders put their bytes: a caller's block of fixed capacity,
// or one of ours that grows as the bytes come, up to the limit (the bytes
// of the block's rows), so that a block promising many rows costs what it
// decodes to.
struct Output {
    uint8_t *data = nullptr;
    std::size_t size = 0, room = 0, limit = 0;
    bool owned = false, no_memory = false;

    // The place of n more bytes, or null when they would pass the limit
    // (or cannot be had: no_memory).
    uint8_t *reserve(std::size_t n)
    {
        if (n > limit - size) return nullptr;
        if (n > room - size) {
            if (!owned) return nullptr;
            const std::size_t want = std::min(limit, std::max({room * 2, size + n, std::size_t{65536}}));
            auto *more = static_cast<uint8_t *>(std::realloc(data, want));
            if (more == nullptr) {
                no_memory = true;
                return nullptr;
            }
            data = more;
            room = want;
        }
        uint8_t *at = data + size;
        size += n;
        return at;
    }
    int refused() const { return no_memory ? CODEC_NO_MEMORY : TIFF_OVERFLOW; }
};

// The decoders of one block into out: CODEC_OK, TIFF_OVERFLOW (damaged
// data, or more bytes than out may take) or CODEC_NO_MEMORY.
int lzw_decode(const uint8_t *source, std::size_t length, Output &out);
int packbits_decode(const uint8_t *source, std::size_t length, Output &out);

} // namespace vx::tiff

#endif
