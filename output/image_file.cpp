// The own image format's writer and the memory raster's side of it.
#include <cstdlib>
#include <cstring>

#include "kernel/byte_sink.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/image_file.h"
#include "output/memory_raster.h"
#include "platform/paths.h"

namespace {

// Saves a window's memory raster to an open file, or loads a named image file into it, with qqvfil
// choosing by its mode. Saving puts a text header of fixed length and then the rows; loading
// describes the raster to vx_image_file_load and lends it a row-drawing callback. Both work on the
// pixels that the window record holds.
constexpr const char *kTags[] = {"GL   ", "WIN  ", "VIRT ", "X11  ", "OSX  "};

// ctx must be the WindowRecord that load_raster stores in the target, as it is cast back here
// unchecked.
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
    // True-colour pixels take 4 bytes in memory but 3 in the file, so a row 100 pixels wide is
    // written as 300 bytes. Palette rows go out at their full stride in memory, and the header
    // gives that length.
    const int32_t row_bytes = tc ? w * 3 : r->dev_bytes_per_row;
    const int32_t values[9] = {w, h, tc ? 24 : 8, row_bytes, tc ? 24 : 8, 32, 0, tc ? 5 : 1, 0};
    if (qqWriteImageHeader(f, values, IMAGE_TAG_VIRT) != 0) return IMAGE_FILE_ERROR;
    ByteSink out = vx_file_sink(f);
    if (!tc) {
        out.put(r->dev_pixels, static_cast<std::size_t>(r->dev_bytes_per_row) * static_cast<std::size_t>(h));
    } else {
        auto *row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
        if (row == nullptr) return IMAGE_FILE_NO_MEMORY;
        for (int y = 0; y < h; ++y) {
            const uint8_t *in = r->dev_pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(r->dev_bytes_per_row);
            for (int x = 0; x < w; ++x) std::memcpy(row + 3 * static_cast<std::size_t>(x), in + 4 * static_cast<std::size_t>(x), 3);
            out.put(row, static_cast<std::size_t>(row_bytes));
        }
        std::free(row);
    }
    // The puts above are not checked one by one; the result of the flush decides the status.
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

// Returns 0 when the whole header was written, else 1. A tag outside 0 to 4 falls back to the VIRT
// one.
int qqWriteImageHeader(std::FILE *f, const int32_t values[9], int tag)
{
    TextLine line(kImageMagic);
    line.add(kTags[tag >= 0 && tag <= 4 ? tag : IMAGE_TAG_VIRT]);
    for (int i = 0; i < 9; ++i) {
        line.num(values[i], 5);
        if (i < 8) line.add(" ");
    }
    // A line that grew too long is refused before any byte reaches the file; a shorter one is
    // padded with blanks to the exact header size.
    if (line.failed() || line.length() > kImageHeaderBytes) return 1;
    while (line.length() < kImageHeaderBytes) line.add(" ");
    return std::fwrite(line.text(), 1, kImageHeaderBytes, f) == kImageHeaderBytes ? 0 : 1;
}

void qqvfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status)
{
    WindowRecord *r = s->win_record;
    int st = IMAGE_FILE_OK;
    // Buffered drawing is flushed before the raster is checked, saved or loaded over.
    if (r != nullptr) qqFlushBuffer(r, 0);
    if (!has_raster(r))
        st = IMAGE_FILE_ERROR;
    else if (mode == 0)
        st = f != nullptr ? write_raster(f, r) : IMAGE_FILE_ERROR;
    else
        st = load_raster(name, r);
    if (status != nullptr) *status = st;
}
