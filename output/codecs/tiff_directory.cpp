// The TIFF reader's directory: the header, the first directory's entries
// into the reader's record, and the check of what the reader converts.
//
// Every offset and count of the directory is checked against the file
// before it is used.
#include <algorithm>
#include <cstdlib>

#include "output/codecs/tiff_reader.h"

namespace vx::tiff {

namespace {

constexpr uint32_t kMaxEntries = 4096;  // more directory entries are not read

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

// field stays raw because its meaning depends on type and count: two SHORTs sit in it directly,
// three need 6 bytes and it holds their offset instead.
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
    // Past this test size is 1, 2 or 4, the widths the copy loop below tells apart.
    if (e.type != 1 && e.type != 3 && e.type != 4) return TIFF_UNSUPPORTED;
    // With fewer values than asked for, the rest of out is left untouched, so callers set it
    // beforehand.
    if (n > e.count) n = e.count;
    // Whether the values are inline depends on the whole entry, not on the n wanted: asking for
    // one of three SHORTs still has to follow the offset.
    const uint64_t bytes = static_cast<uint64_t>(e.count) * size;
    const uint8_t *p = e.field;
    uint8_t *block = nullptr;
    if (bytes > 4) {
        const uint64_t at = get32(t, e.field);
        const uint64_t need = static_cast<uint64_t>(n) * size;
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (at > t.file->size || need > t.file->size - at) return CODEC_MALFORMED;
        block = static_cast<uint8_t *>(std::malloc(need > 0 ? static_cast<std::size_t>(need) : 1));
        if (block == nullptr) return CODEC_NO_MEMORY;
        // qqTiffTags reads the entries one after another from the current position, so it is put
        // back before the result is looked at; otherwise the next entry would be read from the
        // wrong place.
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
    // block is still null when the values came from the field, and free ignores that.
    std::free(block);
    return CODEC_OK;
}

// An array entry (offsets, byte counts): every value, in a new allocation.
int entry_array(TiffReader &t, const DirEntry &e, uint32_t **out, uint32_t *n)
{
    // A tag that appears twice replaces the earlier array instead of leaking it.
    std::free(*out);
    *out = nullptr;
    *n = 0;
    // More values than the file has bytes cannot be real.
    if (e.count == 0 || e.count > t.file->size) return CODEC_MALFORMED;
    *out = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * e.count));
    if (*out == nullptr) return CODEC_NO_MEMORY;
    const int st = entry_values(t, e, e.count, *out);
    // The count is set only after every value has been read, so a failed entry leaves it 0
    // although the array may be allocated.
    if (st == CODEC_OK) *n = e.count;
    return st;
}

// The first value of an entry. On failure, or for an entry with count 0, the result is 0; a
// failure goes to *status unless one is already there.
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
    // The mask keeps the value from turning negative as an int32_t. A result of 0 is refused once
    // all entries are read.
    case 256: t.width = static_cast<int32_t>(single(t, e, &st) & 0x7FFFFFFF); break;
    case 257: t.height = static_cast<int32_t>(single(t, e, &st) & 0x7FFFFFFF); break;
    case 258:
        st = entry_values(t, e, 3, v);
        // Missing values repeat the first, so a grey file with the single value 8 gets 8, 8, 8 and
        // supported() can compare all three. Of five samples only the first three are kept.
        for (uint32_t i = 0; i < 3; ++i) t.bits_per_sample[i] = i < e.count ? v[i] : v[0];
        if (e.count == 0) *problem = true;
        break;
    case 259: t.compression = single(t, e, &st); break;
    case 262:
        // Limited before narrowing: 258 would otherwise wrap to 2 and pass for RGB.
        t.photometric = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255));
        t.has_photometric = true;
        break;
    case 273:
        st = entry_array(t, e, &t.strip_offsets, reinterpret_cast<uint32_t *>(&t.strip_count));
        // Set only when the offsets were really read, since qqTiffTags and layout_of choose
        // between strips and tiles by it.
        t.has_strips = st == CODEC_OK;
        break;
    case 277: t.samples_per_pixel = single(t, e, &st); break;
    // The value 0xFFFFFFFF, meaning one strip for everything, becomes INT32_MAX here and is cut to
    // the height in qqTiffTags.
    case 278: t.rows_per_strip = static_cast<int32_t>(std::min<uint32_t>(single(t, e, &st), INT32_MAX)); break;
    case 279: st = entry_array(t, e, &t.strip_byte_counts, &t.strip_byte_count_n); break;
    case 284: t.planar_configuration = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255)); break;
    case 317: t.predictor = static_cast<uint8_t>(std::min<uint32_t>(single(t, e, &st), 255)); break;
    case 320: {
        if (e.type != 3 || e.count < 3 || e.count > 3 * 65536) {
            *problem = true;
            break;
        }
        // At most 256 colours are stored, but the map lists all reds, then all greens, then all
        // blues, so the planes are per values apart. With 16 colours, the green of colour 2 is
        // all[18]. The shift keeps the high byte of each 16-bit value.
        const uint32_t n = e.count / 3 > 256 ? 256 : e.count / 3;
        uint32_t *all = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * e.count));
        if (all == nullptr) return CODEC_NO_MEMORY;
        st = entry_values(t, e, e.count, all);
        const uint32_t per = e.count / 3;
        for (uint32_t i = 0; st == CODEC_OK && i < n; ++i)
            for (int c = 0; c < 3; ++c) t.colour_map[3 * i + c] = static_cast<uint8_t>(all[c * per + i] >> 8);
        std::free(all);
        // This may exceed 256; convert_row therefore also checks its index against 256.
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
    // An unsupported type does not stop the reading: the remaining entries still count, and damage
    // found later is reported in preference to TIFF_UNSUPPORTED.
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
    // Row conversion uses the first depth for every sample, so differing depths cannot be read.
    if (!allowed_bits(b) || t.bits_per_sample[1] != b || t.bits_per_sample[2] != b) return false;
    if (t.compression != 1 && t.compression != 5 && t.compression != 32773) return false;
    if (t.photometric > 3) return false;
    // Five samples pass only uncompressed, the form vx_tiff_raw5 reads.
    if (!(n == 1 || n == 3 || (n == 5 && t.compression == 1))) return false;
    if (t.planar_configuration != 1) return false;
    // undo_predictor adds byte to byte, which is right only for 8-bit samples.
    if (t.predictor != 1 && !(t.predictor == 2 && b == 8)) return false;
    const uint32_t f = t.sample_format[0];
    // Format 1 is unsigned integer and 3 is floating point, which is accepted at 32 bits only.
    if (t.sample_format[1] != f || t.sample_format[2] != f || (f != 1 && f != 3)) return false;
    if (f == 3 && b != 32) return false;
    if (b == 32 && f != 3) return false;  // 32-bit integers have no conversion
    // Photometric and samples must agree, else rows would be misread.
    if (t.photometric == 2 && n != 3) return false;
    if (t.photometric != 2 && n == 3) return false;
    // A palette index is a single sample of at most 8 bits, matching the 256 stored colours.
    if (t.photometric == 3 && (b > 8 || n != 1)) return false;
    return true;
}

// qqTiffTags: the directory at the current position.
int qqTiffTags(TiffReader &t)
{
    uint32_t d = 0;
    if (!qqTiffShort(t, &d)) return CODEC_MALFORMED;
    // A larger count is cut, not refused; the entries beyond are ignored.
    if (d > kMaxEntries) d = kMaxEntries;
    bool problem = false;
    for (uint32_t i = 0; i < d; ++i) {
        uint8_t raw[12];
        if (!t.file->read(raw, sizeof raw)) return CODEC_MALFORMED;
        DirEntry e{get16(t, raw), get16(t, raw + 2), get32(t, raw + 4), {raw[8], raw[9], raw[10], raw[11]}};
        if (int st = read_entry(t, e, &problem); st != CODEC_OK) return st;
    }
    // Checked after the loop, so the order of the entries does not matter here.
    if (t.width <= 0 || t.height <= 0) return CODEC_MALFORMED;
    if (!vx_image_size_allowed(t.width, t.height)) return CODEC_NO_MEMORY;
    if (t.has_strips) {
        // Missing byte counts can be worked out only for a single uncompressed strip. A picture 10
        // pixels wide and 5 high at 1 bit has (10 + 7) / 8 = 2 bytes a row, 10 in all.
        if (t.strip_byte_counts == nullptr && t.compression == 1 && t.strip_count == 1) {
            const uint64_t bytes = (static_cast<uint64_t>(t.width) * t.bits_per_sample[0] * t.samples_per_pixel + 7) /
                                   8 * static_cast<uint64_t>(t.height);
            t.strip_byte_counts = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
            if (t.strip_byte_counts == nullptr) return CODEC_NO_MEMORY;
            t.strip_byte_counts[0] = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
            t.strip_byte_count_n = 1;
        }
        // Later code indexes both arrays by strip number, so the counts must reach as far as the
        // offsets.
        if (t.strip_byte_count_n < static_cast<uint32_t>(t.strip_count)) return TIFF_FEW_BYTE_COUNTS;
        if (t.rows_per_strip <= 0 || t.rows_per_strip > t.height) t.rows_per_strip = t.height;
    } else if (t.has_tiles) {
        // Both are divisors below and in place_of, so zero must not get through.
        if (t.tile_width <= 0 || t.tile_length <= 0) return CODEC_MALFORMED;
        if (!vx_image_size_allowed(t.tile_width, t.tile_length)) return CODEC_NO_MEMORY;
        // Rounded up, so a partly filled tile at the edge counts: width 100 with tiles of 32 gives
        // 4 across.
        const int64_t across = (static_cast<int64_t>(t.width) + t.tile_width - 1) / t.tile_width;
        const int64_t down = (static_cast<int64_t>(t.height) + t.tile_length - 1) / t.tile_length;
        // Tiles beyond the grid are tolerated, missing ones are not; tile_count then covers just
        // the grid.
        if (across * down > t.tile_offset_n || across * down > t.tile_byte_count_n) return CODEC_MALFORMED;
        t.tile_count = static_cast<int32_t>(across * down);
    } else {
        return CODEC_MALFORMED;
    }
    // A missing photometric entry is not given a default, because grey could be either way round.
    if (!t.has_photometric) problem = true;
    if (problem || !supported(t)) return TIFF_UNSUPPORTED;
    // Bits of one whole pixel, 24 for three 8-bit samples; layout_of works out the row bytes from
    // it.
    t.total_bits = t.bits_per_sample[0] * t.samples_per_pixel;
    return CODEC_OK;
}

} // namespace

// The header and the first directory.
int open_directory(ImageSource &src, TiffReader &t)
{
    // src must stand at its start, which is why vx_tiff_raw5 seeks back to 0 after looking at the
    // first two bytes.
    uint8_t head[4];
    if (!src.read(head, sizeof head)) return CODEC_MALFORMED;
    t.file = &src;
    t.file_is_little_endian = head[0] == 'I';
    uint32_t ifd = 0;
    if (!qqTiffLong(t, &ifd) || !src.seek(ifd)) return CODEC_MALFORMED;
    return qqTiffTags(t);
}

} // namespace vx::tiff
