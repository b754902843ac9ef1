// The BMP reader: 1, 4, 8 and 24 bits, RLE8 and RLE4.
#include <cstdlib>
#include <cstring>

#include "output/codecs/bmp.h"

namespace {

// ---- Reader -------------------------------------------------------------------

struct BmpHeader {
    uint32_t data_offset = 0;
    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0;     // rows, positive
    bool top_down = false;  // a negative height in the file
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
};

// The file header and the first 40 bytes of the information header.
int read_header(ImageSource &src, BmpHeader &h)
{
    uint8_t b[54];
    if (!src.read(b, sizeof b)) return CODEC_MALFORMED;
    h.data_offset = vx_le32(b + 10);
    h.header_size = vx_le32(b + 14);
    const int32_t w = static_cast<int32_t>(vx_le32(b + 18));
    const int32_t ht = static_cast<int32_t>(vx_le32(b + 22));
    h.bits = vx_le16(b + 28);
    h.compression = vx_le32(b + 30);
    h.colours_used = vx_le32(b + 46);
    // Core headers (12 bytes) lay out their fields otherwise.
    if (h.header_size < 40 || w <= 0 || ht == 0 || ht == INT32_MIN) return CODEC_MALFORMED;
    h.width = w;
    h.top_down = ht < 0;
    h.height = ht < 0 ? -ht : ht;
    const bool plain = h.compression == 0 && (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24);
    const bool rle = (h.compression == 1 && h.bits == 8) || (h.compression == 2 && h.bits == 4);
    if (!plain && !(rle && !h.top_down)) return CODEC_MALFORMED;
    if (!vx_image_size_allowed(h.width, h.height)) return CODEC_NO_MEMORY;
    return CODEC_OK;
}

// The palette right behind the information header: colours-used entries,
// or all that the bit count can address when that field is 0 or larger.
int read_palette(ImageSource &src, const BmpHeader &h, uint8_t palette[256][3])
{
    if (h.bits > 8) return CODEC_OK;
    const uint32_t most = 1u << h.bits;
    const uint32_t n = h.colours_used == 0 || h.colours_used > most ? most : h.colours_used;
    if (!src.seek(14 + static_cast<uint64_t>(h.header_size))) return CODEC_MALFORMED;
    uint8_t quad[4 * 256];
    if (!src.read(quad, 4 * n)) return CODEC_MALFORMED;
    for (uint32_t i = 0; i < n; ++i) {
        palette[i][0] = quad[4 * i + 2];
        palette[i][1] = quad[4 * i + 1];
        palette[i][2] = quad[4 * i];
    }
    return CODEC_OK;
}

struct Decoder {
    ImageSource &src;
    const BmpHeader &h;
    ImageRows &out;
    uint8_t palette[256][3] = {};  // indexes beyond the palette read as black
    uint8_t *row = nullptr;        // uncompressed: the file's bytes of one row
    uint8_t *rgb = nullptr;        // and the row as R, G, B
    ~Decoder()
    {
        std::free(row);
        std::free(rgb);
    }
    // Picture row of the file's row r (counted from the first stored).
    int picture_row(int r) const { return h.top_down ? r : h.height - 1 - r; }
};

int index_at(const uint8_t *row, int k, uint32_t bits)
{
    switch (bits) {
    case 1: return (row[k / 8] >> (7 - k % 8)) & 1;
    case 4: return (row[k / 2] >> (k % 2 == 0 ? 4 : 0)) & 0x0F;
    default: return row[k];
    }
}

uint64_t row_size(const BmpHeader &h) { return (static_cast<uint64_t>(h.width) * h.bits + 31) / 32 * 4; }

// Whether the file holds every row of an uncompressed picture (run-length
// data may end the picture early, leaving it unfilled).
bool rows_in_file(const ImageSource &src, const BmpHeader &h)
{
    if (h.compression != 0) return true;
    return h.data_offset <= src.size && row_size(h) * static_cast<uint64_t>(h.height) <= src.size - h.data_offset;
}

int decode_plain(Decoder &d)
{
    const BmpHeader &h = d.h;
    const uint64_t row_bytes = row_size(h);
    // Data that cannot hold every row is refused before anything is read.
    if (!rows_in_file(d.src, h)) return CODEC_MALFORMED;
    d.row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
    d.rgb = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(h.width) * 3));
    if (d.row == nullptr || d.rgb == nullptr) return CODEC_NO_MEMORY;
    d.src.seek(h.data_offset);
    for (int r = 0; r < h.height; ++r) {
        if (!d.src.read(d.row, static_cast<std::size_t>(row_bytes))) return CODEC_MALFORMED;
        if (h.bits == 24) {
            for (int k = 0; k < h.width; ++k) {
                d.rgb[3 * k] = d.row[3 * k + 2];
                d.rgb[3 * k + 1] = d.row[3 * k + 1];
                d.rgb[3 * k + 2] = d.row[3 * k];
            }
        } else {
            for (int k = 0; k < h.width; ++k) std::memcpy(d.rgb + 3 * k, d.palette[index_at(d.row, k, h.bits)], 3);
        }
        d.out.put(d.rgb, 0, d.picture_row(r), h.width);
    }
    return CODEC_OK;
}

// n pixels (a run: at most 255) from column x of bottom-up row r, cut at
// the picture's edges.
void put_run(Decoder &d, const uint8_t *indexes, int n, int x, int r)
{
    if (r >= d.h.height || x >= d.h.width || n <= 0) return;
    if (n > d.h.width - x) n = d.h.width - x;
    uint8_t rgb[3 * 255];
    for (int k = 0; k < n; ++k) std::memcpy(rgb + 3 * k, d.palette[indexes[k]], 3);
    d.out.put(rgb, x, d.picture_row(r), n);
}

int decode_rle(Decoder &d)
{
    const bool rle4 = d.h.compression == 2;
    if (!d.src.seek(d.h.data_offset)) return CODEC_MALFORMED;
    int x = 0, r = 0;  // x, r grow without bound: positions past the picture draw nothing
    uint8_t indexes[256], bytes[256];
    for (;;) {
        const int n = d.src.byte(), c = d.src.byte();
        if (n < 0 || c < 0) return CODEC_MALFORMED;
        if (n > 0) {
            for (int k = 0; k < n; ++k) indexes[k] = rle4 ? (k % 2 == 0 ? c >> 4 : c & 0x0F) : static_cast<uint8_t>(c);
            put_run(d, indexes, n, x, r);
            x += n;
            continue;
        }
        if (c == 0) {
            ++r;
            x = 0;
        } else if (c == 1) {
            return CODEC_OK;
        } else if (c == 2) {
            const int dx = d.src.byte(), dy = d.src.byte();
            if (dx < 0 || dy < 0) return CODEC_MALFORMED;
            x += dx;
            r += dy;
        } else {
            // c literal indexes, padded to an even number of bytes.
            const int used = rle4 ? (c + 1) / 2 : c;
            if (!d.src.read(bytes, static_cast<std::size_t>(used + used % 2))) return CODEC_MALFORMED;
            for (int k = 0; k < c; ++k)
                indexes[k] = !rle4 ? bytes[k] : k % 2 == 0 ? bytes[k / 2] >> 4 : bytes[k / 2] & 0x0F;
            put_run(d, indexes, c, x, r);
            x += c;
        }
        // Positions far past the picture are all alike.
        if (x > d.h.width) x = d.h.width;
        if (r > d.h.height) r = d.h.height;
    }
}

} // namespace

int vx_bmp_size(ImageSource &src, int32_t *width, int32_t *height)
{
    BmpHeader h;
    int status = read_header(src, h);
    if (status == CODEC_OK && !rows_in_file(src, h)) status = CODEC_MALFORMED;
    *width = status == CODEC_OK ? h.width : 0;
    *height = status == CODEC_OK ? h.height : 0;
    return status;
}

int vx_bmp_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                  LoadedImage **loaded)
{
    if (loaded != nullptr) *loaded = nullptr;
    if (plot == nullptr && loaded == nullptr) return CODEC_OK;
    BmpHeader h;
    if (int st = read_header(src, h); st != CODEC_OK) return st;
    ImageRows out(plot, target_width, target_height, x, y);
    Decoder d{src, h, out};
    if (int st = read_palette(src, h, d.palette); st != CODEC_OK) return st;
    if (int st = out.begin(h.width, h.height); st != CODEC_OK) return st;
    const int status = out.finish(h.compression == 0 ? decode_plain(d) : decode_rle(d));
    if (status == CODEC_OK && loaded != nullptr) *loaded = out.take();
    return status;
}

int qqpibmp(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y)
{
    return vx_decode_image_file(vx_bmp_decode, s, path, plot, target_width, target_height, x, y);
}

int vx_bmp_size_file(const char *path, int32_t *width, int32_t *height)
{
    return vx_image_file_size(vx_bmp_size, path, width, height);
}
