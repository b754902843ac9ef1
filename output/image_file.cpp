// The own image format: header, writer and loader of the memory raster.
#include "output/image_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernel/byte_sink.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/memory_raster.h"
#include "platform/paths.h"

namespace {

constexpr char kMagic[] = "!Bitmap VEXLAR ";
constexpr int kMagicCompared = 14;
constexpr const char *kTags[] = {"GL   ", "WIN  ", "VIRT ", "X11  ", "OSX  "};

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

Buffer allocate(std::size_t n) { return Buffer(static_cast<uint8_t *>(std::malloc(n > 0 ? n : 1))); }

// A screen palette slot as a colour index.
uint8_t slot_to_index(uint8_t slot, int offset)
{
    const int v = slot == offset ? 0 : 2 * (slot - offset) - 1;
    return static_cast<uint8_t>(v & 0xFF);
}

void slots_to_indexes(uint8_t *bytes, std::size_t n, int offset)
{
    for (std::size_t i = 0; i < n; ++i) bytes[i] = slot_to_index(bytes[i], offset);
}

bool read_exactly(std::FILE *f, uint8_t *to, std::size_t n) { return std::fread(to, 1, n, f) == n; }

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

void draw_raster_row(void *ctx, const uint8_t *row, int x, int y, int count, int rgb)
{
    qqDrawRow(static_cast<WindowRecord *>(ctx), row, x, y, count, rgb);
}

bool has_raster(const WindowRecord *r)
{
    return r != nullptr && r->dev_pixels != nullptr && r->dev_pixel_width > 0 && r->dev_pixel_height > 0;
}

int write_raster(std::FILE *f, WindowRecord *r)
{
    const bool tc = r->dev_true_colour != 0;
    const int32_t w = r->dev_pixel_width, h = r->dev_pixel_height;
    const int32_t row_bytes = tc ? w * 3 : r->dev_bytes_per_row;
    const int32_t values[9] = {w, h, tc ? 24 : 8, row_bytes, tc ? 24 : 8, 32, 0, tc ? 5 : 1, 0};
    if (qqWriteImageHeader(f, values, IMAGE_TAG_VIRT) != 0) return IMAGE_FILE_ERROR;
    ByteSink out = vx_file_sink(f);
    if (!tc) {
        out.put(r->dev_pixels, static_cast<std::size_t>(r->dev_bytes_per_row) * static_cast<std::size_t>(h));
    } else {
        Buffer row = allocate(static_cast<std::size_t>(row_bytes));
        if (!row) return IMAGE_FILE_NO_MEMORY;
        for (int y = 0; y < h; ++y) {
            const uint8_t *in = r->dev_pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(r->dev_bytes_per_row);
            for (int x = 0; x < w; ++x) std::memcpy(row.get() + 3 * static_cast<std::size_t>(x), in + 4 * static_cast<std::size_t>(x), 3);
            out.put(row.get(), static_cast<std::size_t>(row_bytes));
        }
    }
    return out.flush() ? IMAGE_FILE_OK : IMAGE_FILE_ERROR;
}

int load_raster(const char *name, WindowRecord *r)
{
    std::FILE *f = name != nullptr ? vx_fopen(name, "rb") : nullptr;
    if (f == nullptr) return IMAGE_FILE_ERROR;
    ImageFileTarget t;
    t.pixels = r->dev_pixels;
    t.width = r->dev_pixel_width;
    t.height = r->dev_pixel_height;
    t.bytes_per_row = r->dev_bytes_per_row;
    t.true_colour = r->dev_true_colour != 0;
    t.alpha = r->dev_alpha;
    t.ctx = r;
    t.draw_row = draw_raster_row;
    const int status = vx_image_file_load(f, t);
    std::fclose(f);
    return status;
}

} // namespace

int qqWriteImageHeader(std::FILE *f, const int32_t values[9], int tag)
{
    TextLine line(kMagic);
    line.add(kTags[tag >= 0 && tag <= 4 ? tag : IMAGE_TAG_VIRT]);
    for (int i = 0; i < 9; ++i) {
        line.num(values[i], 5);
        if (i < 8) line.add(" ");
    }
    if (line.failed() || line.length() > kImageHeaderBytes) return 1;
    while (line.length() < kImageHeaderBytes) line.add(" ");
    return std::fwrite(line.text(), 1, kImageHeaderBytes, f) == kImageHeaderBytes ? 0 : 1;
}

int qqReadImageHeader(std::FILE *f, int32_t values[9])
{
    char head[kImageHeaderBytes + 1] = {};
    if (std::fread(head, 1, kImageHeaderBytes, f) != kImageHeaderBytes) return 1;
    if (std::memcmp(head, kMagic, kMagicCompared) != 0) return 1;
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
    if (!t.true_colour && h.bits == 8 && h.bytes_per_row == t.bytes_per_row && h.height == t.height)
        return load_block(f, t, h);
    const bool same_depth = t.true_colour ? h.bits == 24 : h.bits == 8;
    if (same_depth && h.width <= t.width) return load_rows_direct(f, t, h, rows);
    return load_rows_converted(f, t, h, rows, columns);
}

void qqvfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status)
{
    WindowRecord *r = s->win_record;
    int st = IMAGE_FILE_OK;
    if (r != nullptr) qqFlushBuffer(r, 0);
    if (!has_raster(r))
        st = IMAGE_FILE_ERROR;
    else if (mode == 0)
        st = f != nullptr ? write_raster(f, r) : IMAGE_FILE_ERROR;
    else
        st = load_raster(name, r);
    if (status != nullptr) *status = st;
}
