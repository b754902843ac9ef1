// The PNG reader: every colour type and depth, the five filters and Adam7
// interlacing, with tRNS and bKGD, into a LoadedImage or a device picture.
//
// The whole file is read into memory first and every length and offset in
// it is checked against what is there; sizes are computed in size_t and
// pictures beyond PNG_MAX_SIDE / PNG_MAX_PIXELS are refused before any
// allocation, and so is image data too short to fill the picture. Data that
// ends before the last row gives CODEC_MALFORMED. The rows go through
// ImageRows, which makes the picture only once they come to a good part of
// it; its rows start zeroed, so none is ever left undefined.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "kernel/state.h"
#include "output/codecs/png.h"

namespace {

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    std::size_t row_bytes = 0;  // one filtered row with its filter byte
    int32_t palette_bytes = 0;
    int32_t transparency_count = 0;
    uint8_t colour_type = 0;
    uint8_t bit_depth = 0;
    uint8_t filter_method = 0;
    uint8_t interlace_method = 0;
    uint8_t compression_method = 0;
    uint8_t has_background = 0;
    uint8_t has_alpha_channel = 0;
    uint8_t background[3] = {};
    const uint8_t *palette = nullptr;       // PLTE data inside the file bytes
    const uint8_t *transparency = nullptr;  // tRNS data inside the file bytes
};

uint32_t get_u32(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Bytes per complete pixel: the distance of the Sub, Average and Paeth
// filters.
std::size_t qqpngbpp(const PngHeader &h)
{
    switch (h.colour_type) {
    case 0: return h.bit_depth == 16 ? 2 : 1;
    case 2: return h.bit_depth >= 8 ? 3u * h.bit_depth / 8 : (h.bit_depth == 4 ? 2 : 1);
    case 4: return h.bit_depth / 4;
    case 6: return h.bit_depth / 2;
    default: return 1;
    }
}

// Bytes of n pixels (n is at most PNG_MAX_SIDE, so nothing overflows).
std::size_t qqpngbyt(const PngHeader &h, std::size_t n)
{
    const std::size_t d = h.bit_depth;
    switch (h.colour_type) {
    case 0:
    case 3: return (n * d + 7) / 8;
    case 2: return 3 * n * d / 8;
    case 4: return 2 * n * d / 8;
    case 6: return 4 * n * d / 8;
    default: return 0;
    }
}

bool valid_depth(int colour_type, int depth)
{
    switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undo the filter of a row in place, then copy it over the prior row.
void qqpfiltr(uint8_t *cur, uint8_t *prior, std::size_t n, int type, std::size_t bpp)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? cur[i - bpp] : 0;
        const int b = prior[i];
        const int c = i >= bpp ? prior[i - bpp] : 0;
        int add = 0;
        switch (type) {
        case 1: add = a; break;
        case 2: add = b; break;
        case 3: add = (a + b) / 2; break;
        case 4: add = paeth(a, b, c); break;
        default: break;
        }
        cur[i] = static_cast<uint8_t>(cur[i] + add);
    }
    std::memcpy(prior, cur, n);
}

// Sample k of a row of sub-byte samples, most significant bits first.
int sample(const uint8_t *row, std::size_t k, int depth)
{
    const std::size_t bit = k * static_cast<std::size_t>(depth);
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << depth) - 1);
}

void qqpngct0(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    const int d = h.bit_depth;
    const uint8_t *t = h.transparency;
    for (std::size_t k = 0; k < n; ++k) {
        int grey;
        bool clear = false;
        if (d == 16) {
            grey = row[2 * k];
            clear = t != nullptr && row[2 * k] == t[0] && row[2 * k + 1] == t[1];
        } else {
            const int v = d == 8 ? row[k] : sample(row, k, d);
            clear = t != nullptr && v == t[1];
            grey = d == 8 ? v : d == 4 ? v * 17 : d == 2 ? v * 85 : v * 255;
        }
        rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = static_cast<uint8_t>(grey);
        if (alpha != nullptr) alpha[k] = clear ? 0 : 255;
    }
}

void qqpngct2(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    const uint8_t *t = h.transparency;
    for (std::size_t k = 0; k < n; ++k) {
        bool clear;
        if (h.bit_depth == 16) {
            const uint8_t *p = row + 6 * k;
            rgb[3 * k] = p[0];
            rgb[3 * k + 1] = p[2];
            rgb[3 * k + 2] = p[4];
            clear = t != nullptr && std::memcmp(p, t, 6) == 0;
        } else {
            const uint8_t *p = row + 3 * k;
            std::memcpy(rgb + 3 * k, p, 3);
            clear = t != nullptr && p[0] == t[1] && p[1] == t[3] && p[2] == t[5];
        }
        if (alpha != nullptr) alpha[k] = clear ? 0 : 255;
    }
}

// Returns 1 when an index lay beyond the palette (its pixel takes entry 0,
// or black when even that is missing).
int qqpngct3(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    int bad = 0;
    const std::size_t entries = static_cast<std::size_t>(h.palette_bytes) / 3;
    for (std::size_t k = 0; k < n; ++k) {
        const int idx = h.bit_depth == 8 ? row[k] : sample(row, k, h.bit_depth);
        const std::size_t e = static_cast<std::size_t>(idx) < entries ? static_cast<std::size_t>(idx) : 0;
        if (static_cast<std::size_t>(idx) >= entries) bad = 1;
        if (e < entries) std::memcpy(rgb + 3 * k, h.palette + 3 * e, 3);
        else rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = 0;
        if (alpha != nullptr) alpha[k] = idx < h.transparency_count ? h.transparency[idx] : 255;
    }
    return bad;
}

void qqpngct4(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    const std::size_t step = h.bit_depth == 16 ? 4 : 2;
    const std::size_t a_off = step / 2;
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t *p = row + step * k;
        rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = p[0];
        if (alpha != nullptr) alpha[k] = p[a_off];
    }
}

void qqpngct6(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    const std::size_t s = h.bit_depth == 16 ? 2 : 1;
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t *p = row + 4 * s * k;
        rgb[3 * k] = p[0];
        rgb[3 * k + 1] = p[s];
        rgb[3 * k + 2] = p[2 * s];
        if (alpha != nullptr) alpha[k] = p[3 * s];
    }
}

void qqpngbgd(uint8_t *rgb, const uint8_t *alpha, const uint8_t *bg, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) rgb[3 * k + c] = vx_blend_component(bg[c], rgb[3 * k + c], alpha[k]);
}

// Convert one unfiltered row of n pixels; returns 1 for a bad palette index.
int convert_row(uint8_t *rgb, uint8_t *alpha, const uint8_t *row, const PngHeader &h, std::size_t n)
{
    int bad = 0;
    switch (h.colour_type) {
    case 0: qqpngct0(rgb, alpha, row, h, n); break;
    case 2: qqpngct2(rgb, alpha, row, h, n); break;
    case 3: bad = qqpngct3(rgb, alpha, row, h, n); break;
    case 4: qqpngct4(rgb, alpha, row, h, n); break;
    default: qqpngct6(rgb, alpha, row, h, n); break;
    }
    if (h.has_background && h.has_alpha_channel) qqpngbgd(rgb, alpha, h.background, n);
    return bad;
}

// ---- Chunks -----------------------------------------------------------------

struct Chunk {
    const uint8_t *type;
    const uint8_t *data;
    std::size_t length;
};

// The chunk at pos, or false at the end: end of file, or a chunk whose data
// runs past it. pos then moves behind the chunk's CRC.
bool next_chunk(const uint8_t *file, std::size_t size, std::size_t &pos, Chunk &c)
{
    if (pos > size || size - pos < 8) return false;
    const std::size_t len = get_u32(file + pos);
    if (len > size - pos - 8) return false;
    c.type = file + pos + 4;
    c.data = file + pos + 8;
    c.length = len;
    pos += 8 + len;
    pos = size - pos < 4 ? size : pos + 4;
    return true;
}

bool is_type(const Chunk &c, const char *name) { return std::memcmp(c.type, name, 4) == 0; }

void read_background(PngHeader &h, const Chunk &c, int &bkgd_index)
{
    const bool wide = h.bit_depth == 16;
    switch (h.colour_type) {
    case 3:
        if (c.length < 1) return;
        bkgd_index = c.data[0];
        break;
    case 0:
    case 4:
        if (c.length < 2) return;
        h.background[0] = h.background[1] = h.background[2] = c.data[wide ? 0 : 1];
        break;
    default:
        if (c.length < 6) return;
        for (int i = 0; i < 3; ++i) h.background[i] = c.data[2 * i + (wide ? 0 : 1)];
        break;
    }
    h.has_background = 1;
}

void read_transparency(PngHeader &h, const Chunk &c)
{
    // The grey and truecolour forms need their whole sample; shorter data is
    // ignored. Types 4 and 6 carry their own alpha and skip the chunk.
    const std::size_t need = h.colour_type == 0 ? 2 : h.colour_type == 2 ? 6 : h.colour_type == 3 ? 1 : 0;
    if (need == 0 || c.length < need || c.length > 0x7FFFFFFF) return;
    h.transparency = c.data;
    h.transparency_count = static_cast<int32_t>(c.length);
}

// Walk the chunks behind IHDR: palette, transparency and background into
// the header; the total IDAT length.
std::size_t scan_chunks(const uint8_t *file, std::size_t size, PngHeader &h)
{
    std::size_t pos = 33, idat = 0;
    int bkgd_index = -1;
    Chunk c;
    while (next_chunk(file, size, pos, c)) {
        if (is_type(c, "IEND")) break;
        if (is_type(c, "IDAT")) {
            idat += c.length;
        } else if (is_type(c, "PLTE")) {
            h.palette = c.data;
            h.palette_bytes = c.length > 768 ? 768 : static_cast<int32_t>(c.length);
        } else if (is_type(c, "bKGD")) {
            read_background(h, c, bkgd_index);
        } else if (is_type(c, "tRNS")) {
            read_transparency(h, c);
        }
    }
    if (h.has_background && h.colour_type == 3) {
        // An index beyond the palette gives a black background.
        const int i = bkgd_index;
        if (3 * i + 2 < h.palette_bytes) std::memcpy(h.background, h.palette + 3 * i, 3);
        else h.background[0] = h.background[1] = h.background[2] = 0;
    }
    return idat;
}

// Gather the IDAT data into one buffer of idat bytes.
void gather_idat(const uint8_t *file, std::size_t size, uint8_t *out)
{
    std::size_t pos = 33, at = 0;
    Chunk c;
    while (next_chunk(file, size, pos, c)) {
        if (is_type(c, "IEND")) break;
        if (!is_type(c, "IDAT")) continue;
        std::memcpy(out + at, c.data, c.length);
        at += c.length;
    }
}

// ---- Decoding ---------------------------------------------------------------

struct Pass {
    int row0, col0, row_step, col_step;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                            {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
constexpr Pass kWhole = {0, 0, 1, 1};

std::size_t pass_extent(int32_t size, int start, int step)
{
    return size > start ? (static_cast<std::size_t>(size) - start + step - 1) / step : 0;
}

// Exact size of the inflated data.
std::size_t raw_size(const PngHeader &h)
{
    if (h.interlace_method == 0) return h.row_bytes * static_cast<std::size_t>(h.height);
    std::size_t total = 0;
    for (const Pass &p : kAdam7) {
        const std::size_t pw = pass_extent(h.width, p.col0, p.col_step);
        const std::size_t ph = pass_extent(h.height, p.row0, p.row_step);
        if (pw > 0 && ph > 0) total += (qqpngbyt(h, pw) + 1) * ph;
    }
    return total;
}

enum RowResult { ROW_FULL, ROW_LAST, ROW_SHORT, ROW_ERROR };

struct Inflater {
    z_stream z{};
    const uint8_t *in = nullptr;
    std::size_t left = 0;  // input not yet handed to zlib
};

RowResult inflate_row(Inflater &f, uint8_t *out, std::size_t n)
{
    f.z.next_out = out;
    f.z.avail_out = static_cast<uInt>(n);
    for (;;) {
        if (f.z.avail_in == 0 && f.left > 0) {
            const std::size_t take = f.left > UINT_MAX ? UINT_MAX : f.left;
            f.z.next_in = const_cast<Bytef *>(f.in);
            f.z.avail_in = static_cast<uInt>(take);
            f.in += take;
            f.left -= take;
        }
        const int ret = inflate(&f.z, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) return f.z.avail_out == 0 ? ROW_LAST : ROW_SHORT;
        if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR)
            return ROW_ERROR;
        if (f.z.avail_out == 0) return ROW_FULL;
        if (f.z.avail_in == 0 && f.left == 0) return ROW_SHORT;
        if (ret == Z_BUF_ERROR && f.z.avail_in != 0) return ROW_ERROR;  // no progress possible
    }
}

// Everything one decode allocates; released on every path.
struct DecodeBuffers {
    uint8_t *idat = nullptr;
    uint8_t *cur = nullptr;
    uint8_t *prior = nullptr;
    uint8_t *rgb = nullptr;
    uint8_t *alpha = nullptr;
    ~DecodeBuffers()
    {
        for (uint8_t *p : {idat, cur, prior, rgb, alpha}) std::free(p);
    }
};

struct Target {
    const RasterPort *plot;
    int target_width, target_height, x, y;
};

// Decode every row of one pass (or of the whole picture) and hand it on:
// a whole row at a time, or the pixels of an interlaced pass one by one.
int decode_pass(const PngHeader &h, const Pass &p, Inflater &f, DecodeBuffers &b, ImageRows &out, bool &bad,
                bool &ended)
{
    const std::size_t pw = pass_extent(h.width, p.col0, p.col_step);
    const std::size_t ph = pass_extent(h.height, p.row0, p.row_step);
    if (pw == 0 || ph == 0) return CODEC_OK;
    if (ended) return CODEC_MALFORMED;  // the data ended before this pass
    const std::size_t bytes = qqpngbyt(h, pw) + 1;
    const std::size_t bpp = qqpngbpp(h);
    const bool whole = h.interlace_method == 0;
    std::memset(b.prior, 0, bytes);
    for (std::size_t j = 0; j < ph; ++j) {
        const RowResult r = inflate_row(f, b.cur, bytes);
        if (r == ROW_ERROR) return CODEC_MALFORMED;
        if (r == ROW_SHORT) return CODEC_MALFORMED;
        qqpfiltr(b.cur + 1, b.prior + 1, bytes - 1, b.cur[0], bpp);
        if (convert_row(b.rgb, b.alpha, b.cur + 1, h, pw)) bad = true;
        const int row = static_cast<int>(static_cast<std::size_t>(p.row0) + j * p.row_step);
        if (whole) {
            out.put(b.rgb, b.alpha, 0, row, h.width);
        } else {
            for (std::size_t k = 0; k < pw; ++k)
                out.put(b.rgb + 3 * k, b.alpha != nullptr ? b.alpha + k : nullptr,
                        static_cast<int>(p.col0 + k * p.col_step), row, 1);
        }
        if (r == ROW_LAST) {
            ended = true;
            if (j + 1 < ph) return CODEC_MALFORMED;
        }
    }
    return CODEC_OK;
}

// IHDR at its fixed place; CODEC_OK or the status refusing the picture.
int read_header(const uint8_t *file, std::size_t size, PngHeader &h)
{
    if (size < 33) return CODEC_MALFORMED;
    const uint32_t w = get_u32(file + 16), ht = get_u32(file + 20);
    h.bit_depth = file[24];
    h.colour_type = file[25];
    h.compression_method = file[26];
    h.filter_method = file[27];
    h.interlace_method = file[28];
    if (w == 0 || ht == 0 || !valid_depth(h.colour_type, h.bit_depth) || h.compression_method != 0 ||
        h.filter_method != 0 || h.interlace_method > 1)
        return CODEC_MALFORMED;
    if (w > static_cast<uint32_t>(PNG_MAX_SIDE) || ht > static_cast<uint32_t>(PNG_MAX_SIDE) ||
        static_cast<std::size_t>(w) * ht > PNG_MAX_PIXELS)
        return CODEC_NO_MEMORY;
    h.width = static_cast<int32_t>(w);
    h.height = static_cast<int32_t>(ht);
    h.row_bytes = qqpngbyt(h, w) + 1;
    h.has_alpha_channel = h.colour_type == 4 || h.colour_type == 6;
    return CODEC_OK;
}

// deflate packs at most about 1032 bytes into one; data that cannot fill
// the picture is refused before the picture is allocated.
bool data_can_fill(std::size_t raw, std::size_t idat) { return raw / 1032 <= idat + 64; }

// The IDAT bytes of an open file, its chunks walked from their headers as
// scan_chunks walks them in memory.
std::size_t idat_in_file(std::FILE *f)
{
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(f);
    const uint64_t size = end > 0 ? static_cast<uint64_t>(end) : 0;
    uint64_t pos = 33, idat = 0;
    uint8_t head[8];
    while (pos <= size && size - pos >= 8 && fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0 &&
           std::fread(head, 1, sizeof head, f) == sizeof head) {
        const uint64_t len = get_u32(head);
        if (len > size - pos - 8 || std::memcmp(head + 4, "IEND", 4) == 0) break;
        if (std::memcmp(head + 4, "IDAT", 4) == 0) idat += len;
        pos += 8 + len;
        pos = size - pos < 4 ? size : pos + 4;
    }
    return static_cast<std::size_t>(idat);
}

int decode(const uint8_t *file, std::size_t size, const Target &t, LoadedImage **loaded)
{
    PngHeader h;
    if (int st = read_header(file, size, h); st != CODEC_OK) return st;
    const std::size_t idat = scan_chunks(file, size, h);
    if (!data_can_fill(raw_size(h), idat)) return CODEC_MALFORMED;

    DecodeBuffers b;
    const bool with_alpha = h.has_alpha_channel || h.transparency != nullptr;
    const std::size_t w = static_cast<std::size_t>(h.width);
    // A file with a background colour has it blended in already: its alpha
    // is kept but not drawn.
    const bool ignored = h.has_background != 0;
    ImageRows out(t.plot, t.target_width, t.target_height, t.x, t.y);
    if (int st = out.begin(h.width, h.height, with_alpha, ignored); st != CODEC_OK) return st;
    // An interlaced picture is drawn once all its passes are in: they are
    // gathered as a loaded image first.
    const bool gathered = t.plot != nullptr && h.interlace_method == 1;
    ImageRows passes(nullptr, t.target_width, t.target_height, 0, 0);
    if (gathered)
        if (int st = passes.begin(h.width, h.height, with_alpha, ignored); st != CODEC_OK) return st;
    b.idat = static_cast<uint8_t *>(std::malloc(idat > 0 ? idat : 1));
    b.cur = static_cast<uint8_t *>(std::malloc(h.row_bytes));
    b.prior = static_cast<uint8_t *>(std::malloc(h.row_bytes));
    b.rgb = static_cast<uint8_t *>(std::malloc(w * 3));
    if (with_alpha) b.alpha = static_cast<uint8_t *>(std::malloc(w));
    if (!b.idat || !b.cur || !b.prior || !b.rgb || (with_alpha && !b.alpha)) return CODEC_NO_MEMORY;
    gather_idat(file, size, b.idat);

    Inflater f;
    f.in = b.idat;
    f.left = idat;
    if (inflateInit(&f.z) != Z_OK) return PNG_ZLIB_INIT;
    bool bad = false, ended = false;
    int status = CODEC_OK;
    if (h.interlace_method == 0) {
        status = decode_pass(h, kWhole, f, b, out, bad, ended);
    } else {
        for (const Pass &p : kAdam7) {
            status = decode_pass(h, p, f, b, gathered ? passes : out, bad, ended);
            if (status != CODEC_OK) break;
        }
    }
    if (status == CODEC_OK && bad) status = PNG_BAD_INDEX;
    if (inflateEnd(&f.z) != Z_OK && status == CODEC_OK) status = PNG_INFLATE_END;

    if (gathered && (status == CODEC_OK || status == PNG_BAD_INDEX)) {
        if (int st = passes.finish(CODEC_OK); st != CODEC_OK) return out.finish(st);
        LoadedImage *img = passes.take();
        for (int32_t r = 0; r < h.height; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * w;
            out.put(img->rgb + 3 * at, img->alpha != nullptr ? img->alpha + at : nullptr, 0, r, h.width);
        }
        vx_loaded_image_free(img);
    }
    status = out.finish(status);
    if (status == CODEC_OK && t.plot == nullptr) *loaded = out.take();
    return status;
}

} // namespace

int vx_png_decode(const uint8_t *data, std::size_t size, const RasterPort *plot, int target_width,
                  int target_height, int x, int y, LoadedImage **loaded)
{
    if (loaded != nullptr) *loaded = nullptr;
    if (plot == nullptr && loaded == nullptr) return CODEC_OK;
    const Target t{plot, target_width, target_height, x, y};
    return decode(data, size, t, loaded);
}

int vx_png_decode_file(const char *path, const RasterPort *plot, int target_width, int target_height, int x,
                       int y, LoadedImage **loaded)
{
    if (loaded != nullptr) *loaded = nullptr;
    std::FILE *f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) return CODEC_FILE_ERROR;
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return CODEC_FILE_ERROR;
    }
    const std::size_t size = static_cast<std::size_t>(end);
    auto *data = static_cast<uint8_t *>(std::malloc(size > 0 ? size : 1));
    if (data == nullptr) {
        std::fclose(f);
        return CODEC_NO_MEMORY;
    }
    const bool read_ok = std::fread(data, 1, size, f) == size;
    std::fclose(f);
    int status = read_ok ? vx_png_decode(data, size, plot, target_width, target_height, x, y, loaded)
                         : CODEC_FILE_ERROR;
    std::free(data);
    return status;
}

int vx_png_size_file(const char *path, int32_t *width, int32_t *height)
{
    *width = 0;
    *height = 0;
    std::FILE *f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) return CODEC_FILE_ERROR;
    uint8_t head[33];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PngHeader h;
    int status = CODEC_MALFORMED;
    if (n == sizeof head && std::memcmp(head, signature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0)
        status = read_header(head, n, h);
    // The data must be able to fill the picture, as the decoder will ask.
    if (status == CODEC_OK && !data_can_fill(raw_size(h), idat_in_file(f))) status = CODEC_MALFORMED;
    std::fclose(f);
    if (status != CODEC_OK) return status;
    *width = h.width;
    *height = h.height;
    return CODEC_OK;
}

int qqpipng(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y)
{
    if (plot != nullptr)
        return vx_png_decode_file(path, plot, target_width, target_height, x, y, nullptr);
    vx_loaded_image_release(s);
    return vx_png_decode_file(path, nullptr, target_width, target_height, x, y, &s->image_loaded);
}
