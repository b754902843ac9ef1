// The TIFF reader: the first directory, strips or tiles, the LZW and
// PackBits decoders, the row conversions, and the raw five-sample access.
//
// Every offset and count of the directory is checked against the file
// before it is used. A block costs what the file holds of it: its bytes are
// read as far as the file goes, and its decoded bytes grow as they come, up
// to its rows; the picture is made by ImageRows as the rows arrive.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"
#include "output/codecs/tiff.h"

namespace {

constexpr uint32_t kMaxEntries = 4096;  // more directory entries are not read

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

uint32_t get16(const TiffReader &t, const uint8_t *p) { return t.file_is_little_endian ? vx_le16(p) : vx_be16(p); }
uint32_t get32(const TiffReader &t, const uint8_t *p) { return t.file_is_little_endian ? vx_le32(p) : vx_be32(p); }

// qqTiffShort, qqTiffLong: a value at the current position.
bool qqTiffShort(TiffReader &t, uint32_t *v)
{
    uint8_t b[2];
    if (!t.file->read(b, 2)) return false;
    *v = get16(t, b);
    return true;
}

bool qqTiffLong(TiffReader &t, uint32_t *v)
{
    uint8_t b[4];
    if (!t.file->read(b, 4)) return false;
    *v = get32(t, b);
    return true;
}

struct DirEntry {
    uint32_t tag, type, count;
    uint8_t field[4];
};

uint32_t type_size(uint32_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: return 4;         // LONG, SLONG, FLOAT
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// The values of a SHORT, LONG or BYTE entry: n of them into out (at most
// count). Values that fit into four bytes come from the field, others from
// the offset it holds. CODEC_OK, TIFF_UNSUPPORTED for another type,
// CODEC_MALFORMED when the values lie outside the file.
int entry_values(TiffReader &t, const DirEntry &e, uint32_t n, uint32_t *out)
{
    const uint32_t size = type_size(e.type);
    if (e.type != 1 && e.type != 3 && e.type != 4) return TIFF_UNSUPPORTED;
    if (n > e.count) n = e.count;
    const uint64_t bytes = static_cast<uint64_t>(e.count) * size;
    const uint8_t *p = e.field;
    uint8_t *block = nullptr;
    if (bytes > 4) {
        const uint64_t at = get32(t, e.field);
        const uint64_t need = static_cast<uint64_t>(n) * size;
        if (at > t.file->size || need > t.file->size - at) return CODEC_MALFORMED;
        block = static_cast<uint8_t *>(std::malloc(need > 0 ? static_cast<std::size_t>(need) : 1));
        if (block == nullptr) return CODEC_NO_MEMORY;
        const uint64_t keep = t.file->pos;
        t.file->seek(at);
        const bool ok = t.file->read(block, static_cast<std::size_t>(need));
        t.file->seek(keep);
        if (!ok) {
            std::free(block);
            return CODEC_MALFORMED;
        }
        p = block;
    }
    for (uint32_t i = 0; i < n; ++i)
        out[i] = size == 1 ? p[i] : size == 2 ? get16(t, p + 2 * i) : get32(t, p + 4 * i);
    std::free(block);
    return CODEC_OK;
}

// An array entry (offsets, byte counts): every value, in a new allocation.
int entry_array(TiffReader &t, const DirEntry &e, uint32_t **out, uint32_t *n)
{
    std::free(*out);
    *out = nullptr;
    *n = 0;
    // More values than the file has bytes cannot be real.
    if (e.count == 0 || e.count > t.file->size) return CODEC_MALFORMED;
    *out = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * e.count));
    if (*out == nullptr) return CODEC_NO_MEMORY;
    const int st = entry_values(t, e, e.count, *out);
    if (st == CODEC_OK) *n = e.count;
    return st;
}

uint32_t single(TiffReader &t, const DirEntry &e, int *status)
{
    uint32_t v = 0;
    const int st = entry_values(t, e, 1, &v);
    if (st != CODEC_OK && *status == CODEC_OK) *status = st;
    return v;
}

// One entry; problems (unsupported values) are kept in *problem.
int read_entry(TiffReader &t, const DirEntry &e, bool *problem)
{
    int st = CODEC_OK;
    uint32_t v[3] = {0, 0, 0};
    switch (e.tag) {
    case 256: t.width = static_cast<int32_t>(single(t, e, &st) & 0x7FFFFFFF); break;
    case 257: t.height = static_cast<int32_t>(single(t, e, &st) & 0x7FFFFFFF); break;
    case 258:
        st = entry_values(t, e, 3, v);
        for (uint32_t i = 0; i < 3; ++i) t.bits_per_sample[i] = i < e.count ? v[i] : v[0];
        if (e.count == 0) *problem = true;
        break;
    case 259: t.compression = single(t, e, &st); break;
    case 262:
        t.photometric = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255));
        t.has_photometric = true;
        break;
    case 273:
        st = entry_array(t, e, &t.strip_offsets, reinterpret_cast<uint32_t *>(&t.strip_count));
        t.has_strips = st == CODEC_OK;
        break;
    case 277: t.samples_per_pixel = single(t, e, &st); break;
    case 278: t.rows_per_strip = static_cast<int32_t>(std::min<uint32_t>(single(t, e, &st), INT32_MAX)); break;
    case 279: st = entry_array(t, e, &t.strip_byte_counts, &t.strip_byte_count_n); break;
    case 284: t.planar_configuration = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255)); break;
    case 317: t.predictor = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255)); break;
    case 320: {
        if (e.type != 3 || e.count < 3 || e.count > 3 * 65536) {
            *problem = true;
            break;
        }
        const uint32_t n = e.count / 3 > 256 ? 256 : e.count / 3;
        uint32_t *all = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * e.count));
        if (all == nullptr) return CODEC_NO_MEMORY;
        st = entry_values(t, e, e.count, all);
        const uint32_t per = e.count / 3;
        for (uint32_t i = 0; st == CODEC_OK && i < n; ++i)
            for (int c = 0; c < 3; ++c) t.colour_map[3 * i + c] = static_cast<uint8_t>(all[c * per + i] >> 8);
        std::free(all);
        t.colour_map_size = static_cast<int32_t>(per);
        break;
    }
    case 322: t.tile_width = static_cast<int32_t>(std::min<uint32_t>(single(t, e, &st), INT32_MAX)); break;
    case 323: t.tile_length = static_cast<int32_t>(std::min<uint32_t>(single(t, e, &st), INT32_MAX)); break;
    case 324:
        st = entry_array(t, e, &t.tile_offsets, &t.tile_offset_n);
        t.has_tiles = st == CODEC_OK;
        break;
    case 325: st = entry_array(t, e, &t.tile_byte_counts, &t.tile_byte_count_n); break;
    case 339:
        st = entry_values(t, e, 3, v);
        for (uint32_t i = 0; i < 3; ++i) t.sample_format[i] = i < e.count ? v[i] : v[0];
        break;
    default: break;
    }
    if (st == TIFF_UNSUPPORTED) {
        *problem = true;
        st = CODEC_OK;
    }
    return st;
}

bool allowed_bits(uint32_t b) { return b == 1 || b == 2 || b == 4 || b == 8 || b == 16 || b == 32; }

// The directory's values against what the reader converts.
bool supported(TiffReader &t)
{
    const uint32_t b = t.bits_per_sample[0];
    const uint32_t n = t.samples_per_pixel;
    if (!allowed_bits(b) || t.bits_per_sample[1] != b || t.bits_per_sample[2] != b) return false;
    if (t.compression != 1 && t.compression != 5 && t.compression != 32773) return false;
    if (t.photometric > 3) return false;
    if (!(n == 1 || n == 3 || (n == 5 && t.compression == 1))) return false;
    if (t.planar_configuration != 1) return false;
    if (t.predictor != 1 && !(t.predictor == 2 && b == 8)) return false;
    const uint32_t f = t.sample_format[0];
    if (t.sample_format[1] != f || t.sample_format[2] != f || (f != 1 && f != 3)) return false;
    if (f == 3 && b != 32) return false;
    if (b == 32 && f != 3) return false;  // 32-bit integers have no conversion
    // Photometric and samples must agree, else rows would be misread.
    if (t.photometric == 2 && n != 3) return false;
    if (t.photometric != 2 && n == 3) return false;
    if (t.photometric == 3 && (b > 8 || n != 1)) return false;
    return true;
}

// qqTiffTags: the directory at the current position.
int qqTiffTags(TiffReader &t)
{
    uint32_t d = 0;
    if (!qqTiffShort(t, &d)) return CODEC_MALFORMED;
    if (d > kMaxEntries) d = kMaxEntries;
    bool problem = false;
    for (uint32_t i = 0; i < d; ++i) {
        uint8_t raw[12];
        if (!t.file->read(raw, sizeof raw)) return CODEC_MALFORMED;
        DirEntry e{get16(t, raw), get16(t, raw + 2), get32(t, raw + 4), {raw[8], raw[9], raw[10], raw[11]}};
        if (int st = read_entry(t, e, &problem); st != CODEC_OK) return st;
    }
    if (t.width <= 0 || t.height <= 0) return CODEC_MALFORMED;
    if (!vx_image_size_allowed(t.width, t.height)) return CODEC_NO_MEMORY;
    if (t.has_strips) {
        if (t.strip_byte_counts == nullptr && t.compression == 1 && t.strip_count == 1) {
            const uint64_t bytes = (static_cast<uint64_t>(t.width) * t.bits_per_sample[0] * t.samples_per_pixel + 7) /
                                   8 * static_cast<uint64_t>(t.height);
            t.strip_byte_counts = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
            if (t.strip_byte_counts == nullptr) return CODEC_NO_MEMORY;
            t.strip_byte_counts[0] = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
            t.strip_byte_count_n = 1;
        }
        if (t.strip_byte_count_n < static_cast<uint32_t>(t.strip_count)) return TIFF_FEW_BYTE_COUNTS;
        if (t.rows_per_strip <= 0 || t.rows_per_strip > t.height) t.rows_per_strip = t.height;
    } else if (t.has_tiles) {
        if (t.tile_width <= 0 || t.tile_length <= 0) return CODEC_MALFORMED;
        if (!vx_image_size_allowed(t.tile_width, t.tile_length)) return CODEC_NO_MEMORY;
        const int64_t across = (static_cast<int64_t>(t.width) + t.tile_width - 1) / t.tile_width;
        const int64_t down = (static_cast<int64_t>(t.height) + t.tile_length - 1) / t.tile_length;
        if (across * down > t.tile_offset_n || across * down > t.tile_byte_count_n) return CODEC_MALFORMED;
        t.tile_count = static_cast<int32_t>(across * down);
    } else {
        return CODEC_MALFORMED;
    }
    if (!t.has_photometric) problem = true;
    if (problem || !supported(t)) return TIFF_UNSUPPORTED;
    t.total_bits = t.bits_per_sample[0] * t.samples_per_pixel;
    return CODEC_OK;
}

// The header and the first directory.
int open_directory(ImageSource &src, TiffReader &t)
{
    uint8_t head[4];
    if (!src.read(head, sizeof head)) return CODEC_MALFORMED;
    t.file = &src;
    t.file_is_little_endian = head[0] == 'I';
    uint32_t ifd = 0;
    if (!qqTiffLong(t, &ifd) || !src.seek(ifd)) return CODEC_MALFORMED;
    return qqTiffTags(t);
}

// ---- Decoders -----------------------------------------------------------------

// qqCodeLZW: the next code of width bits, most significant bit first; -1
// past the end.
int qqCodeLZW(const uint8_t *source, std::size_t length, int width, std::size_t *bit)
{
    if (*bit + static_cast<std::size_t>(width) > length * 8) return -1;
    int code = 0;
    for (int i = 0; i < width; ++i, ++*bit) code = code << 1 | ((source[*bit / 8] >> (7 - *bit % 8)) & 1);
    return code;
}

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

int lzw_decode(const uint8_t *source, std::size_t length, Output &out)
{
    auto *prefix = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * 4096));
    auto *suffix = static_cast<uint8_t *>(std::malloc(4096));
    auto *stack = static_cast<uint8_t *>(std::malloc(4097));
    int status = CODEC_OK;
    if (prefix == nullptr || suffix == nullptr || stack == nullptr) {
        status = CODEC_NO_MEMORY;
    } else {
        for (int i = 0; i < 256; ++i) prefix[i] = -1, suffix[i] = static_cast<uint8_t>(i);
        std::size_t bit = 0;
        int width = 9, next = 258, previous = -1;
        uint8_t first = 0;
        for (;;) {
            const int code = qqCodeLZW(source, length, width, &bit);
            if (code < 0 || code == 257) break;
            if (code == 256) {
                width = 9, next = 258, previous = -1;
                continue;
            }
            if (code > next || (code == next && previous < 0) || (code >= 258 && previous < 0)) {
                status = TIFF_OVERFLOW;
                break;
            }
            int sp = 0, c = code;
            if (code == next) {
                stack[sp++] = first;
                c = previous;
            }
            while (c >= 258) {
                if (sp >= 4096) break;
                stack[sp++] = suffix[c];
                c = prefix[c];
            }
            stack[sp++] = static_cast<uint8_t>(c);
            first = static_cast<uint8_t>(c);
            uint8_t *to = out.reserve(static_cast<std::size_t>(sp));
            if (to == nullptr) {
                status = out.refused();
                break;
            }
            while (sp > 0) *to++ = stack[--sp];
            if (previous >= 0) {
                if (next >= 4096) {
                    status = TIFF_OVERFLOW;
                    break;
                }
                prefix[next] = static_cast<int16_t>(previous);
                suffix[next] = first;
                ++next;
            }
            previous = code;
            // The width grows one code early: at 511, 1023 and 2047.
            if (next >= (1 << width) - 1 && width < 12) ++width;
        }
    }
    std::free(prefix);
    std::free(suffix);
    std::free(stack);
    return status;
}

int packbits_decode(const uint8_t *source, std::size_t length, Output &out)
{
    std::size_t in = 0;
    while (in < length && out.size < out.limit) {
        const int n = static_cast<int8_t>(source[in++]);
        if (n >= 0) {
            std::size_t run = static_cast<std::size_t>(n) + 1;
            if (run > length - in) run = length - in;
            uint8_t *to = out.reserve(run);
            if (to == nullptr) return out.refused();
            std::memcpy(to, source + in, run);
            in += run;
        } else if (n != -128) {
            if (in >= length) break;
            uint8_t *to = out.reserve(static_cast<std::size_t>(1 - n));
            if (to == nullptr) return out.refused();
            std::memset(to, source[in++], static_cast<std::size_t>(1 - n));
        }
    }
    return CODEC_OK;
}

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

std::size_t qqTiffLZW(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                      int *status)
{
    Output out;
    out.data = destination;
    out.room = out.limit = destination != nullptr ? capacity : 0;
    *status = lzw_decode(source, length, out);
    return out.size;
}

std::size_t qqTiffPackBits(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                           int *status)
{
    Output out;
    out.data = destination;
    out.room = out.limit = destination != nullptr ? capacity : 0;
    *status = packbits_decode(source, length, out);
    return out.size;
}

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
