// The own image format's reader: the header and the loader, which take
// nothing from the device but the picture they are given.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "output/raster/image_file.h"
#include "output/raster/memory_raster.h"

namespace {


constexpr int kMagicCompared = 14;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

Buffer allocate(std::size_t n) { return Buffer(static_cast<uint8_t *>(std::malloc(n > 0 ? n : 1))); }

// A screen palette slot as a colour index. The offset comes from the file:
// the arithmetic is wide enough for any value it holds.
uint8_t slot_to_index(uint8_t slot, int offset)
{
    const int64_t v = slot == offset ? 0 : 2 * (static_cast<int64_t>(slot) - offset) - 1;
    return static_cast<uint8_t>(v & 0xFF);
}

void slots_to_indexes(uint8_t *bytes, std::size_t n, int offset)
{
    for (std::size_t i = 0; i < n; ++i) bytes[i] = slot_to_index(bytes[i], offset);
}

bool read_exactly(std::FILE *f, uint8_t *to, std::size_t n) { return std::fread(to, 1, n, f) == n; }

// Bytes from the position to the end of the file; -1 when it cannot be
// measured.
int64_t bytes_left(std::FILE *f)
{
    const long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) != 0 || end < at) return -1;
    return end - at;
}

// The header as the loader uses it, checked against what it can hold.
struct FileHeader {
    int32_t width, height, bytes_per_row, bits, pixel_type, palette_offset;
};

int check_header(const int32_t v[9], FileHeader &h)
{
    h = {v[0], v[1], v[3], v[4], v[7], v[8]};
    if (h.bits != 8 && h.bits != 24 && h.bits != 32) return IMAGE_FILE_FORMAT;
    if (h.width < 1 || h.height < 1 || h.width > kImageFileMaxSide || h.height > kImageFileMaxSide)
        return IMAGE_FILE_FORMAT;
    const int64_t needed = static_cast<int64_t>(h.width) * (h.bits / 8);
    if (h.bytes_per_row < needed || h.bytes_per_row > kImageFileMaxRowBytes) return IMAGE_FILE_FORMAT;
    return IMAGE_FILE_OK;
}

uint8_t *row_at(const ImageFileTarget &t, int y)
{
    return t.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.bytes_per_row);
}

// A palette picture and an 8-bit file of the same layout: one block.
int load_block(std::FILE *f, const ImageFileTarget &t, const FileHeader &h)
{
    const std::size_t n = static_cast<std::size_t>(h.bytes_per_row) * static_cast<std::size_t>(h.height);
    const std::size_t got = std::fread(t.pixels, 1, n, f);
    if (h.pixel_type == 0) slots_to_indexes(t.pixels, got, h.palette_offset);
    return got == n ? IMAGE_FILE_OK : IMAGE_FILE_ERROR;
}

// The same depth and rows that fit: each file row goes straight into its
// picture row (24 bits gain the alpha byte).
int load_rows_direct(std::FILE *f, const ImageFileTarget &t, const FileHeader &h, int rows)
{
    Buffer row = allocate(static_cast<std::size_t>(h.bytes_per_row));
    if (!row) return IMAGE_FILE_NO_MEMORY;
    for (int i = 0; i < rows; ++i) {
        if (!read_exactly(f, row.get(), static_cast<std::size_t>(h.bytes_per_row))) return IMAGE_FILE_ERROR;
        uint8_t *out = row_at(t, i);
        if (h.bits == 8) {
            if (h.pixel_type == 0) slots_to_indexes(row.get(), static_cast<std::size_t>(h.width), h.palette_offset);
            std::memcpy(out, row.get(), static_cast<std::size_t>(h.width));
            continue;
        }
        for (int j = 0; j < h.width; ++j) {
            std::memcpy(out + 4 * static_cast<std::size_t>(j), row.get() + 3 * static_cast<std::size_t>(j), 3);
            out[4 * static_cast<std::size_t>(j) + 3] = t.alpha;
        }
    }
    return IMAGE_FILE_OK;
}

// Any other combination: each row converted and drawn as an image row.
int load_rows_converted(std::FILE *f, const ImageFileTarget &t, const FileHeader &h, int rows, int columns)
{
    Buffer row = allocate(static_cast<std::size_t>(h.bytes_per_row));
    Buffer rgb = allocate(static_cast<std::size_t>(h.width) * 3);
    if (!row || !rgb) return IMAGE_FILE_NO_MEMORY;
    for (int i = 0; i < rows; ++i) {
        if (!read_exactly(f, row.get(), static_cast<std::size_t>(h.bytes_per_row))) return IMAGE_FILE_ERROR;
        if (h.bits == 8) {
            if (h.pixel_type == 0) slots_to_indexes(row.get(), static_cast<std::size_t>(h.width), h.palette_offset);
            t.draw_row(t.ctx, row.get(), 0, i, columns, 0);
        } else if (h.bits == 24) {
            t.draw_row(t.ctx, row.get(), 0, i, columns, 1);
        } else {
            qqGetRowRGB(row.get(), rgb.get(), h.width, h.pixel_type);
            t.draw_row(t.ctx, rgb.get(), 0, i, columns, 1);
        }
    }
    return IMAGE_FILE_OK;
}

} // namespace

int qqReadImageHeader(std::FILE *f, int32_t values[9])
{
    char head[kImageHeaderBytes + 1] = {};
    if (std::fread(head, 1, kImageHeaderBytes, f) != kImageHeaderBytes) return 1;
    if (std::memcmp(head, kImageMagic, kMagicCompared) != 0) return 1;
    // The nine numbers from byte 20 on, each an optional sign and digits
    // separated by blanks; anything else ends the header.
    int pos = 20;
    for (int i = 0; i < 9; ++i) {
        while (pos < kImageHeaderBytes && head[pos] == ' ') ++pos;
        bool negative = false;
        if (pos < kImageHeaderBytes && (head[pos] == '-' || head[pos] == '+')) negative = head[pos++] == '-';
        if (pos >= kImageHeaderBytes || head[pos] < '0' || head[pos] > '9') return 2;
        int64_t v = 0;
        while (pos < kImageHeaderBytes && head[pos] >= '0' && head[pos] <= '9') {
            v = v * 10 + (head[pos++] - '0');
            if (v > INT32_MAX) return 2;
        }
        if (pos < kImageHeaderBytes && head[pos] != ' ') return 2;
        values[i] = static_cast<int32_t>(negative ? -v : v);
    }
    return 0;
}

int vx_image_file_load(std::FILE *f, const ImageFileTarget &t)
{
    int32_t values[9];
    if (qqReadImageHeader(f, values) != 0) return IMAGE_FILE_FORMAT;
    FileHeader h;
    if (int st = check_header(values, h); st != IMAGE_FILE_OK) return st;
    if (t.pixels == nullptr || t.width < 1 || t.height < 1) return IMAGE_FILE_OK;
    const int rows = std::min(t.height, h.height);
    const int columns = std::min(t.width, h.width);
    // The header's row length sizes the row buffer: a file that does not
    // hold one row of it ends here, before the buffer is had.
    if (const int64_t left = bytes_left(f); left >= 0 && left < h.bytes_per_row) return IMAGE_FILE_ERROR;
    if (t.rows_only) return load_rows_converted(f, t, h, rows, columns);
    if (!t.true_colour && h.bits == 8 && h.bytes_per_row == t.bytes_per_row && h.height == t.height)
        return load_block(f, t, h);
    const bool same_depth = t.true_colour ? h.bits == 24 : h.bits == 8;
    if (same_depth && h.width <= t.width) return load_rows_direct(f, t, h, rows);
    return load_rows_converted(f, t, h, rows, columns);
}

