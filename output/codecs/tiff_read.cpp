// The TIFF reader: the strips or tiles of the first image, decoded block by
// block, and their rows converted to RGB; the raw five-sample access. The
// directory is read by tiff_directory.cpp, the blocks decoded by
// tiff_decoders.cpp.
//
// A block costs what the file holds of it: its bytes are read as far as the
// file goes, and its decoded bytes grow as they come, up to its rows; the
// picture is made by ImageRows as the rows arrive.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"
#include "output/codecs/tiff_reader.h"

using vx::tiff::get16;
using vx::tiff::lzw_decode;
using vx::tiff::open_directory;
using vx::tiff::Output;
using vx::tiff::packbits_decode;
using vx::tiff::TiffReader;

namespace {

// ---- Rows ---------------------------------------------------------------------

uint32_t sample_at(const uint8_t *row, std::size_t k, uint32_t bits)
{
    switch (bits) {
    case 8: return row[k];
    case 16: return row[2 * k];  // the high byte, in file order as stored: see high_bytes
    default: {
        const std::size_t bit = k * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    }
}

uint8_t level(uint32_t v, uint32_t bits)
{
    switch (bits) {
    case 1: return v ? 255 : 0;
    case 2: return static_cast<uint8_t>(v * 85);
    case 4: return static_cast<uint8_t>(v * 17);
    default: return static_cast<uint8_t>(v);
    }
}

float float_at(const uint8_t *row, std::size_t k)
{
    float f;
    std::memcpy(&f, row + 4 * k, 4);
    return f;
}

uint8_t scaled(const TiffReader &t, float v)
{
    if (!(t.sample_max > t.sample_min) || !std::isfinite(v)) return 0;
    const double s = (v - t.sample_min) * 255.0 / (t.sample_max - t.sample_min) + 0.5;
    return static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
}

// qqTiffPhoto01, qqTiffPhoto2, qqTiffPhoto3: n pixels of a row as RGB.
// 16-bit samples have been put high byte first, floats into host order.
// Returns 1 when a palette index lay beyond the colour map.
int convert_row(const TiffReader &t, const uint8_t *row, std::size_t n, uint8_t *rgb)
{
    const uint32_t bits = t.bits_per_sample[0];
    const uint32_t spp = t.samples_per_pixel;
    const bool is_float = t.sample_format[0] == 3;
    int bad = 0;
    for (std::size_t k = 0; k < n; ++k) {
        uint8_t *p = rgb + 3 * k;
        if (t.photometric == 3) {
            const uint32_t i = sample_at(row, k, bits);
            const bool inside = static_cast<int32_t>(i) < t.colour_map_size && i < 256;
            if (!inside) bad = 1;
            const uint32_t e = inside ? i : 0;
            p[0] = t.colour_map[3 * e], p[1] = t.colour_map[3 * e + 1], p[2] = t.colour_map[3 * e + 2];
            continue;
        }
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t s = t.photometric == 2 ? c : 0;  // grey takes the first sample
            const std::size_t at = k * spp + s;
            p[c] = is_float ? scaled(t, float_at(row, at)) : level(sample_at(row, at, bits), bits);
        }
        if (t.photometric == 0) p[0] = p[1] = p[2] = static_cast<uint8_t>(255 - p[0]);
    }
    return bad;
}

// Swap 16- and 32-bit samples into the order the conversions read: 16-bit
// high byte first, 32-bit floats in host order.
void order_samples(const TiffReader &t, uint8_t *data, std::size_t bytes)
{
    const uint32_t bits = t.bits_per_sample[0];
    if (bits == 16 && t.file_is_little_endian)
        for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(data[i], data[i + 1]);
    if (bits == 32) {
        for (std::size_t i = 0; i + 3 < bytes; i += 4) {
            const uint32_t v = t.file_is_little_endian ? vx_le32(data + i) : vx_be32(data + i);
            std::memcpy(data + i, &v, 4);
        }
    }
}

void undo_predictor(const TiffReader &t, uint8_t *row, std::size_t row_bytes)
{
    if (t.predictor != 2) return;
    const std::size_t step = t.samples_per_pixel;
    for (std::size_t i = step; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - step]);
}

struct Block {
    uint32_t offset, count;
};

struct DecodeBuffers {
    uint8_t *read = nullptr;  // the bytes of one block as the file holds them
    Output decoded;           // a compressed block decoded
    uint8_t *rgb = nullptr;   // one row as R, G, B
    DecodeBuffers() { decoded.owned = true; }
    ~DecodeBuffers()
    {
        std::free(read);
        std::free(decoded.data);
        std::free(rgb);
    }
    DecodeBuffers(const DecodeBuffers &) = delete;
    DecodeBuffers &operator=(const DecodeBuffers &) = delete;
};

// One strip or tile: its bytes (those in the file), decoded, at most limit
// of them; *data and *size receive them. A block the file does not hold
// has none.
int decode_block(TiffReader &t, const Block &b, DecodeBuffers &buf, std::size_t limit, uint8_t **data,
                 std::size_t *size)
{
    *data = buf.read;
    *size = 0;
    if (b.offset >= t.file->size || b.count == 0) return CODEC_OK;
    std::size_t n = b.count;
    if (n > t.file->size - b.offset) n = static_cast<std::size_t>(t.file->size - b.offset);
    t.file->seek(b.offset);
    n = t.file->read_some(buf.read, n);
    int status = CODEC_OK;
    if (t.compression == 1) {
        *size = std::min(n, limit);
    } else {
        buf.decoded.size = 0;
        buf.decoded.limit = limit;
        status = t.compression == 5 ? lzw_decode(buf.read, n, buf.decoded) : packbits_decode(buf.read, n, buf.decoded);
        *data = buf.decoded.data;
        *size = buf.decoded.size;
    }
    if (status == CODEC_OK) order_samples(t, *data, *size);
    return status;
}

struct Layout {
    std::size_t row_bytes;   // bytes of one row of a strip or tile
    int32_t block_width;     // pixels in such a row
    int32_t block_rows;      // rows in a strip or tile
    int32_t count;           // strips or tiles
    const uint32_t *offsets, *counts;
};

Layout layout_of(const TiffReader &t)
{
    Layout l;
    const bool tiles = !t.has_strips;
    l.block_width = tiles ? t.tile_width : t.width;
    l.block_rows = tiles ? t.tile_length : t.rows_per_strip;
    l.row_bytes = (static_cast<std::size_t>(l.block_width) * t.total_bits + 7) / 8;
    l.count = tiles ? t.tile_count : t.strip_count;
    l.offsets = tiles ? t.tile_offsets : t.strip_offsets;
    l.counts = tiles ? t.tile_byte_counts : t.strip_byte_counts;
    return l;
}

// Block k: its top-left pixel, the rows and columns of it that lie in the
// picture.
struct Place {
    int64_t x, y, rows, columns;
};

Place place_of(const TiffReader &t, const Layout &l, int32_t k)
{
    Place p{0, 0, 0, 0};
    if (t.has_strips) {
        p.y = static_cast<int64_t>(k) * l.block_rows;
    } else {
        const int64_t across = (static_cast<int64_t>(t.width) + t.tile_width - 1) / t.tile_width;
        p.x = k % across * t.tile_width;
        p.y = k / across * t.tile_length;
    }
    p.rows = std::min<int64_t>(l.block_rows, t.height - p.y);
    p.columns = std::min<int64_t>(l.block_width, t.width - p.x);
    return p;
}

// Decode every block in file order, up to the picture's last row, and hand
// each to visit with its place, its bytes and the rows it holds whole;
// visit returns CODEC_OK to go on, or the status that ends the walk.
template <typename Visit>
int each_block(TiffReader &t, const Layout &l, DecodeBuffers &buf, std::size_t limit, Visit visit)
{
    for (int32_t k = 0; k < l.count; ++k) {
        const Place p = place_of(t, l, k);
        if (p.y >= t.height) break;
        uint8_t *data = nullptr;
        std::size_t size = 0;
        if (int st = decode_block(t, Block{l.offsets[k], l.counts[k]}, buf, limit, &data, &size); st != CODEC_OK)
            return st;
        if (int st = visit(p, data, std::min<int64_t>(p.rows, static_cast<int64_t>(size / l.row_bytes)));
            st != CODEC_OK)
            return st;
    }
    return CODEC_OK;
}

// The float pass: smallest and largest value over the rows every block
// holds.
int float_range(TiffReader &t, const Layout &l, DecodeBuffers &buf, std::size_t limit)
{
    bool first = true;
    return each_block(t, l, buf, limit, [&](const Place &p, const uint8_t *data, int64_t rows) {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < p.columns * t.samples_per_pixel; ++j) {
                const float v = float_at(data + static_cast<std::size_t>(i) * l.row_bytes, static_cast<std::size_t>(j));
                if (!std::isfinite(v)) continue;
                if (first || v < t.sample_min) t.sample_min = v;
                if (first || v > t.sample_max) t.sample_max = v;
                first = false;
            }
        return CODEC_OK;
    });
}

// Whether every block holds, within the file, bytes enough to decode to its
// rows: one a byte uncompressed, at most 64 for PackBits (a run of 128 in
// two bytes) and 4096 for LZW (a code of 9 bits or more yields at most a
// table entry's string).
bool blocks_can_fill(const TiffReader &t)
{
    const Layout l = layout_of(t);
    const uint64_t most = t.compression == 1 ? 1 : t.compression == 32773 ? 64 : 4096;
    for (int32_t k = 0; k < l.count; ++k) {
        const Place p = place_of(t, l, k);
        if (p.y >= t.height) break;
        const uint64_t at = l.offsets[k];
        const uint64_t held = at < t.file->size ? std::min<uint64_t>(l.counts[k], t.file->size - at) : 0;
        if (held * most < static_cast<uint64_t>(p.rows) * l.row_bytes) return false;
    }
    return true;
}

// Every block in file order, row by row into out. A block that ends before
// its rows do (cut short in the file, or its data decoding to fewer bytes)
// has the rows it holds drawn, and the file is damaged: CODEC_MALFORMED, as
// the other readers give for data that ends early.
int read_image(TiffReader &t, ImageRows &out)
{
    const Layout l = layout_of(t);
    if (l.row_bytes == 0) return CODEC_MALFORMED;
    uint32_t largest = 0;
    for (int32_t k = 0; k < l.count; ++k) largest = std::max(largest, l.counts[k]);
    // One block's bytes as far as the file holds them; the decoded bytes
    // grow as they come.
    const uint64_t read_cap = std::min<uint64_t>(largest, t.file->size);
    const uint64_t full = static_cast<uint64_t>(l.row_bytes) * static_cast<uint64_t>(l.block_rows);
    const std::size_t limit = full > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(full);
    DecodeBuffers buf;
    buf.read = static_cast<uint8_t *>(std::malloc(read_cap > 0 ? static_cast<std::size_t>(read_cap) : 1));
    if (buf.read == nullptr) return CODEC_NO_MEMORY;
    if (t.sample_format[0] == 3)
        if (int st = float_range(t, l, buf, limit); st != CODEC_OK) return st;

    int bad = 0;
    const int status = each_block(t, l, buf, limit, [&](const Place &p, uint8_t *data, int64_t rows) {
        if (rows > 0 && buf.rgb == nullptr) {
            const int64_t widest = std::min<int64_t>(l.block_width, t.width);
            buf.rgb = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(widest) * 3));
            if (buf.rgb == nullptr) return CODEC_NO_MEMORY;
        }
        const std::size_t columns = static_cast<std::size_t>(p.columns);
        for (int64_t i = 0; i < rows; ++i) {
            uint8_t *row = data + static_cast<std::size_t>(i) * l.row_bytes;
            undo_predictor(t, row, l.row_bytes);
            bad |= convert_row(t, row, columns, buf.rgb);
            out.put(buf.rgb, static_cast<int>(p.x), static_cast<int>(p.y + i), static_cast<int>(columns));
        }
        return rows < p.rows ? CODEC_MALFORMED : CODEC_OK;
    });
    if (status != CODEC_OK) return status;
    return bad ? TIFF_BAD_INDEX : CODEC_OK;
}

} // namespace

int vx_tiff_size(ImageSource &src, int32_t *width, int32_t *height)
{
    TiffReader t;
    int status = open_directory(src, t);
    if (status == CODEC_OK && !blocks_can_fill(t)) status = CODEC_MALFORMED;
    *width = status == CODEC_OK ? t.width : 0;
    *height = status == CODEC_OK ? t.height : 0;
    return status;
}

int vx_tiff_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                   LoadedImage **loaded)
{
    if (loaded != nullptr) *loaded = nullptr;
    if (plot == nullptr && loaded == nullptr) return CODEC_OK;
    TiffReader t;
    if (int st = open_directory(src, t); st != CODEC_OK) return st;
    ImageRows out(plot, target_width, target_height, x, y);
    if (int st = out.begin(t.width, t.height); st != CODEC_OK) return st;
    const int status = out.finish(read_image(t, out));
    if (status == CODEC_OK && loaded != nullptr) *loaded = out.take();
    return status;
}

int qqpitif(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y)
{
    return vx_decode_image_file(vx_tiff_decode, s, path, plot, target_width, target_height, x, y);
}

int vx_tiff_size_file(const char *path, int32_t *width, int32_t *height)
{
    return vx_image_file_size(vx_tiff_size, path, width, height);
}

int vx_tiff_raw5(ImageSource &src, int16_t *destination, int capacity, int component)
{
    uint8_t head[2];
    if (!src.read(head, 2) || !((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')))
        return CODEC_MALFORMED;
    src.seek(0);
    TiffReader t;
    if (int st = open_directory(src, t); st != CODEC_OK) return st;
    if (component < -1 || component > 5) return CODEC_MALFORMED;
    if (!t.has_strips || t.samples_per_pixel != 5 || t.bits_per_sample[0] != 16) return TIFF_UNSUPPORTED;
    // A strip that the file cuts short would leave its samples out, and its
    // byte count would size the array by what the file never held.
    uint32_t largest = 0;
    for (int32_t k = 0; k < t.strip_count; ++k) {
        if (t.strip_offsets[k] > src.size || t.strip_byte_counts[k] > src.size - t.strip_offsets[k])
            return CODEC_MALFORMED;
        largest = std::max(largest, t.strip_byte_counts[k]);
    }
    const uint64_t n = static_cast<uint64_t>(t.strip_count) * (largest / 10);
    const uint64_t size = component == 0 ? 5 * n : component == -1 ? (3 * n + 1) / 2 : n;
    if (size > INT32_MAX) return CODEC_NO_MEMORY;
    if (capacity == 0) return static_cast<int>(size);
    if (capacity < static_cast<int64_t>(size) || destination == nullptr) return TIFF_OVERFLOW;
    auto *block = static_cast<uint8_t *>(std::malloc(largest > 0 ? largest : 1));
    if (block == nullptr) return CODEC_NO_MEMORY;
    auto *bytes = reinterpret_cast<uint8_t *>(destination);
    uint64_t pixel = 0;
    for (int32_t k = 0; k < t.strip_count && pixel < n; ++k) {
        src.seek(t.strip_offsets[k]);
        const std::size_t got = src.read_some(block, t.strip_byte_counts[k]);
        for (std::size_t p = 0; p + 10 <= got && pixel < n; p += 10, ++pixel) {
            uint16_t s[5];
            for (int i = 0; i < 5; ++i) s[i] = static_cast<uint16_t>(get16(t, block + p + 2 * i));
            if (component == 0) {
                for (int i = 0; i < 5; ++i) destination[static_cast<std::size_t>(i * n + pixel)] = static_cast<int16_t>(s[i]);
            } else if (component > 0) {
                destination[pixel] = static_cast<int16_t>(s[component - 1]);
            } else {
                for (int i = 0; i < 3; ++i) bytes[3 * pixel + i] = static_cast<uint8_t>(s[2 - i] >> 8);
            }
        }
    }
    std::free(block);
    return static_cast<int>(size);
}

int qqpltif(PlotState *, const char *path, int16_t *destination, int capacity, int component)
{
    ImageSource src;
    if (!vx_open_source(&src, path)) return CODEC_FILE_ERROR;
    const int status = vx_tiff_raw5(src, destination, capacity, component);
    vx_close_source(&src);
    return status;
}

void vx_tiff_grey_row(const uint8_t *row, std::size_t n, uint32_t bits, int photometric, uint8_t *rgb)
{
    for (std::size_t k = 0; k < n; ++k) {
        uint8_t v = level(sample_at(row, k, bits), bits);
        if (photometric == 0) v = static_cast<uint8_t>(255 - v);
        rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = v;
    }
}
