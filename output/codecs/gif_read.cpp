// The GIF reader: the first image, its colour table, interlaced rows and
// the extension blocks before it.
#include <algorithm>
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

// Load mode: the picture has the screen's size, which the header alone
// gives, and a short file can name a screen of hundreds of megabytes that
// its data never fills. So the rows the data fills are held as they decode,
// and the picture is made once they come to an eighth of it or the data has
// ended well; from then on rows go straight to it.
struct HeldRows {
    ImageRows &out;
    int width = 0, height = 0;  // the screen
    int row_width = 0;          // the image's columns that fall on the screen
    uint8_t **rows = nullptr;   // row_width x 3 bytes, or null
    int count = 0;              // rows of the array
    int64_t held = 0;           // bytes held
    bool direct = false;        // the picture is made
    bool no_memory = false;

    HeldRows(ImageRows &o, int w, int h) : out(o), width(w), height(h) {}
    ~HeldRows()
    {
        for (int i = 0; i < count && rows != nullptr; ++i) std::free(rows[i]);
        std::free(rows);
    }
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;

    // Room for the rows of an image of w x h at the top left.
    bool start(int w, int h)
    {
        row_width = std::min(w, width);
        count = std::min(h, height);
        rows = static_cast<uint8_t **>(std::calloc(static_cast<std::size_t>(std::max(count, 1)), sizeof(uint8_t *)));
        return rows != nullptr;
    }

    // Makes the picture and writes the rows held into it.
    bool make()
    {
        direct = true;
        if (out.begin(width, height) != CODEC_OK) {
            no_memory = true;
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (rows[i] == nullptr) continue;
            out.put(rows[i], 0, i, row_width);
            std::free(rows[i]);
            rows[i] = nullptr;
        }
        return true;
    }

    void put(const uint8_t *rgb, int col, int row, int n)
    {
        if (no_memory) return;
        if (direct) {
            out.put(rgb, col, row, n);
            return;
        }
        // What the picture would drop is not held.
        if (row < 0 || row >= count || col < 0 || col >= row_width || n <= 0) return;
        n = std::min(n, row_width - col);
        if (rows[row] == nullptr) {
            const std::size_t bytes = static_cast<std::size_t>(row_width) * 3;
            if (held + static_cast<int64_t>(bytes) >= static_cast<int64_t>(width) * height * 3 / 8) {
                if (make()) out.put(rgb, col, row, n);
                return;
            }
            rows[row] = static_cast<uint8_t *>(std::calloc(bytes, 1));
            if (rows[row] == nullptr) {
                no_memory = true;
                return;
            }
            held += static_cast<int64_t>(bytes);
        }
        std::memcpy(rows[row] + 3 * col, rgb, static_cast<std::size_t>(n) * 3);
    }
};

struct GifDecoder {
    ImageSource &src;
    ImageRows &out;
    HeldRows *held = nullptr;  // load mode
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

void put_row(GifDecoder &d, int count)
{
    if (d.held != nullptr)
        d.held->put(d.rgb, 0, d.row, count);
    else
        d.out.put(d.rgb, 0, d.row, count);
}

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

    ImageRows out(plot, target_width, target_height, x, y);
    if (plot != nullptr)
        if (int st = out.begin(screen.width, screen.height); st != CODEC_OK) return st;
    GifDecoder d{src, out};
    d.table = table;
    d.width = static_cast<int>(vx_le16(desc + 4));
    d.height = static_cast<int>(vx_le16(desc + 6));
    HeldRows held(out, screen.width, screen.height);
    if (plot == nullptr) {
        if (!held.start(d.width, d.height)) return CODEC_NO_MEMORY;
        d.held = &held;
    }
    d.interlaced = (desc[8] & 0x40) != 0;
    d.left = static_cast<int64_t>(d.width) * d.height;
    d.rgb = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(d.width > 0 ? d.width : 1) * 3));
    if (d.rgb == nullptr) return CODEC_NO_MEMORY;
    int status = decode_lzw(d, min_size);
    // A row that the data ended in the middle of keeps what it has.
    if (status == CODEC_OK && d.column > 0) put_row(d, d.column);
    // The image data ends with its zero-size block.
    if (status == CODEC_OK && !d.blocks_ended && !skip_blocks(src)) status = CODEC_MALFORMED;
    if (status == CODEC_OK && d.held != nullptr && !held.direct) held.make();
    if (status == CODEC_OK && held.no_memory) status = CODEC_NO_MEMORY;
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
