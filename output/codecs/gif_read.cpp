// The GIF reader: the first image, its colour table, interlaced rows and
// the extension blocks before it.
#include <cstdlib>
#include <cstring>

#include "output/codecs/gif.h"

namespace {

// ---- Reader -------------------------------------------------------------------

struct ColourTable {
    uint8_t rgb[256][3] = {};  // entries past the table's size are black
    bool present = false;
};

// Read a table of 2 ^ (bits + 1) entries.
bool read_table(ImageSource &src, int bits, ColourTable &t)
{
    const std::size_t n = std::size_t{1} << ((bits & 7) + 1);
    if (!src.read(t.rgb, 3 * n)) return false;
    t.present = true;
    return true;
}

struct GifDecoder {
    ImageSource &src;
    ImageRows &out;
    const ColourTable *table = nullptr;
    // Code input: the sub-block bytes being read and the bit position.
    uint8_t block[260] = {};
    int block_len = 0;
    int bit_pos = 0;
    bool blocks_ended = false;  // the zero-size block was read
    // Pixel output.
    int width = 0, height = 0;
    bool interlaced = false;
    int pass = 0;
    int row = 0;
    int column = 0;
    int64_t left = 0;  // pixels still to come
    uint8_t *rgb = nullptr;
    // LZW tables.
    uint16_t suffix[4096] = {};  // literals reach 2047 with a code size of 11
    int32_t prefix[4096] = {};
    uint16_t stack[4097] = {};

    ~GifDecoder() { std::free(rgb); }
};

// The next sub-block behind what is left of the current one; false at the
// zero-size block or the end of the data.
bool qqgifblk(GifDecoder &d)
{
    if (d.blocks_ended) return false;
    const int n = d.src.byte();
    if (n <= 0) {
        d.blocks_ended = true;
        return false;
    }
    // The unread bits of the last bytes move to the front.
    const int keep_from = d.bit_pos / 8;
    const int keep = d.block_len - keep_from;
    std::memmove(d.block, d.block + keep_from, static_cast<std::size_t>(keep));
    d.bit_pos -= keep_from * 8;
    if (!d.src.read(d.block + keep, static_cast<std::size_t>(n))) {
        d.blocks_ended = true;
        return false;
    }
    d.block_len = keep + n;
    return true;
}

// The next code of size bits, least significant bit first; -1 when the
// data ends first.
int qqgifcod(GifDecoder &d, int size)
{
    while (d.block_len * 8 - d.bit_pos < size)
        if (!qqgifblk(d)) return -1;
    int code = 0;
    for (int i = 0; i < size; ++i, ++d.bit_pos)
        code |= ((d.block[d.bit_pos / 8] >> (d.bit_pos % 8)) & 1) << i;
    return code;
}

// The row of the pixel after a full row, in interlace order.
void next_row(GifDecoder &d)
{
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    if (!d.interlaced) {
        ++d.row;
        return;
    }
    d.row += step[d.pass];
    while (d.row >= d.height && d.pass < 3) {
        ++d.pass;
        d.row = start[d.pass];
    }
}

void put_row(GifDecoder &d, int count) { d.out.put(d.rgb, 0, d.row, count); }

void qqgifpix(GifDecoder &d, int index)
{
    static const uint8_t black[3] = {0, 0, 0};
    if (d.left <= 0) return;  // pixels past the image are dropped
    // Indexes beyond the colour table are black.
    std::memcpy(d.rgb + 3 * d.column, index < 256 ? d.table->rgb[index] : black, 3);
    --d.left;
    if (++d.column < d.width) return;
    put_row(d, d.width);
    d.column = 0;
    next_row(d);
}

int decode_lzw(GifDecoder &d, int min_size)
{
    const int clear = 1 << min_size, end = clear + 1;
    int size = min_size + 1, next = clear + 2, limit = clear * 2;
    int previous = -1;
    int first = 0;
    for (;;) {
        const int code = qqgifcod(d, size);
        if (code < 0) return d.left == 0 ? CODEC_OK : CODEC_MALFORMED;
        if (code == end) return CODEC_OK;
        if (code == clear) {
            size = min_size + 1;
            next = clear + 2;
            limit = clear * 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear is a single pixel.
            if (code >= clear) return CODEC_MALFORMED;
            qqgifpix(d, code);
            previous = code;
            first = code;
            continue;
        }
        if (code > next || (code == next && next >= 4096)) return CODEC_MALFORMED;
        // Expand the string onto the stack, last pixel first.
        int sp = 0, c = code;
        if (code == next) {
            d.stack[sp++] = static_cast<uint16_t>(first);
            c = previous;
        }
        while (c >= clear) {
            d.stack[sp++] = d.suffix[c];
            c = d.prefix[c];
        }
        d.stack[sp++] = static_cast<uint16_t>(c);
        first = c;
        while (sp > 0) qqgifpix(d, d.stack[--sp]);
        if (next < 4096) {
            d.prefix[next] = previous;
            d.suffix[next] = static_cast<uint16_t>(first);
            ++next;
            if (next >= limit && size < 12) {
                ++size;
                limit *= 2;
            }
        }
        previous = code;
    }
}

// Skip sub-blocks up to and including the zero-size block.
bool skip_blocks(ImageSource &src)
{
    for (;;) {
        const int n = src.byte();
        if (n < 0) return false;
        if (n == 0) return true;
        if (!src.seek(src.pos + static_cast<uint64_t>(n))) return false;
    }
}

struct Screen {
    int width = 0, height = 0;
    ColourTable global;
};

int read_screen(ImageSource &src, Screen &s)
{
    uint8_t h[13];
    if (!src.read(h, sizeof h) || std::memcmp(h, "GIF", 3) != 0) return CODEC_MALFORMED;
    s.width = static_cast<int>(vx_le16(h + 6));
    s.height = static_cast<int>(vx_le16(h + 8));
    if (s.width == 0 || s.height == 0) return CODEC_MALFORMED;
    if (!vx_image_size_allowed(s.width, s.height)) return CODEC_NO_MEMORY;
    if ((h[10] & 0x80) != 0 && !read_table(src, h[10] & 7, s.global)) return CODEC_MALFORMED;
    return CODEC_OK;
}

// Walk the extension blocks up to the first image descriptor.
bool find_image(ImageSource &src)
{
    for (;;) {
        const int b = src.byte();
        if (b == 0x2C) return true;
        if (b != 0x21 || src.byte() < 0 || !skip_blocks(src)) return false;
    }
}

} // namespace

int vx_gif_size(ImageSource &src, int32_t *width, int32_t *height)
{
    Screen s;
    const int status = read_screen(src, s);
    *width = status == CODEC_OK ? s.width : 0;
    *height = status == CODEC_OK ? s.height : 0;
    return status;
}

int vx_gif_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                  LoadedImage **loaded)
{
    if (loaded != nullptr) *loaded = nullptr;
    if (plot == nullptr && loaded == nullptr) return CODEC_OK;
    Screen screen;
    if (int st = read_screen(src, screen); st != CODEC_OK) return st;
    if (!find_image(src)) return CODEC_MALFORMED;
    uint8_t desc[9];
    if (!src.read(desc, sizeof desc)) return CODEC_MALFORMED;
    ColourTable local;
    if ((desc[8] & 0x80) != 0 && !read_table(src, desc[8] & 7, local)) return CODEC_MALFORMED;
    const ColourTable *table = local.present ? &local : screen.global.present ? &screen.global : nullptr;
    const int min_size = src.byte();
    if (table == nullptr || min_size < 2 || min_size > 11) return CODEC_MALFORMED;

    // The picture has the screen's size, which the header alone gives: the
    // rows are held until they come to a good part of it (ImageRows).
    ImageRows out(plot, target_width, target_height, x, y);
    if (int st = out.begin(screen.width, screen.height); st != CODEC_OK) return st;
    GifDecoder d{src, out};
    d.table = table;
    d.width = static_cast<int>(vx_le16(desc + 4));
    d.height = static_cast<int>(vx_le16(desc + 6));
    d.interlaced = (desc[8] & 0x40) != 0;
    d.left = static_cast<int64_t>(d.width) * d.height;
    d.rgb = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(d.width > 0 ? d.width : 1) * 3));
    if (d.rgb == nullptr) return CODEC_NO_MEMORY;
    int status = decode_lzw(d, min_size);
    // A row that the data ended in the middle of keeps what it has.
    if (status == CODEC_OK && d.column > 0) put_row(d, d.column);
    // The image data ends with its zero-size block.
    if (status == CODEC_OK && !d.blocks_ended && !skip_blocks(src)) status = CODEC_MALFORMED;
    status = out.finish(status);
    if (status == CODEC_OK && loaded != nullptr) *loaded = out.take();
    return status;
}

int qqpigif(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y)
{
    return vx_decode_image_file(vx_gif_decode, s, path, plot, target_width, target_height, x, y);
}

int vx_gif_size_file(const char *path, int32_t *width, int32_t *height)
{
    return vx_image_file_size(vx_gif_size, path, width, height);
}
