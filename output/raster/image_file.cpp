// The own image format's writer and the memory raster's side of it.
#include <cstdlib>
#include <cstring>

#include "base/byte_sink.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/codecs/image_codec.h"
#include "output/raster/image_file.h"
#include "output/raster/memory_raster.h"
#include "platform/paths.h"

namespace {

// Writes the memory raster in the library's own image format and loads such a file back into it.
// qqvfil chooses the direction by its mode, while vx_encode_image_file offers the writing half to
// the codec interface; both write through write_raster. Header text comes from image_header,
// shared with qqWriteImageHeader. Loading only describes the raster in an ImageFileTarget and
// leaves the parsing to vx_image_file_load. The array here is indexed by the IMAGE_TAG_ values, so
// its order must match them.
constexpr const char *kTags[] = {"GL   ", "WIN  ", "VIRT ", "X11  ", "OSX  "};

void draw_raster_row(void *ctx, const uint8_t *row, int x, int y, int count, int rgb)
{
    qqDrawRow(static_cast<WindowRecord *>(ctx), row, x, y, count, rgb);
}

// write_raster and load_raster use the record without a null test, so their callers ask here
// first.
bool has_raster(const WindowRecord *r)
{
    return r != nullptr && r->dev_pixels != nullptr && r->dev_pixel_width > 0 && r->dev_pixel_height > 0;
}

// The 80 header bytes: 1 when the values do not fit them.
int image_header(TextLine &line, const int32_t values[9], int tag)
{
    // Magic and tag take 20 bytes, nine numbers of 5 characters and eight blanks take 53: 73 in
    // all, padded to 80. Wider numbers can thus use up to 7 more characters before the header is
    // refused.
    line.add(kImageMagic);
    line.add(kTags[tag >= 0 && tag <= 4 ? tag : IMAGE_TAG_VIRT]);
    for (int i = 0; i < 9; ++i) {
        line.num(values[i], 5);
        if (i < 8) line.add(" ");
    }
    if (line.failed() || line.length() > kImageHeaderBytes) return 1;
    while (line.length() < kImageHeaderBytes) line.add(" ");
    return 0;
}

int write_raster(ByteSink &out, WindowRecord *r)
{
    const bool tc = r->dev_true_colour != 0;
    const int32_t w = r->dev_pixel_width, h = r->dev_pixel_height;
    const int32_t row_bytes = tc ? w * 3 : r->dev_bytes_per_row;
    // A true-colour raster 100 pixels wide is written as depth 24, 300 bytes per row and pixel
    // type 5; a palette raster keeps its own row length and gets depth 8 and type 1.
    const int32_t values[9] = {w, h, tc ? 24 : 8, row_bytes, tc ? 24 : 8, 32, 0, tc ? 5 : 1, 0};
    TextLine head;
    if (image_header(head, values, IMAGE_TAG_VIRT) != 0) return IMAGE_FILE_ERROR;
    out.put(head.text(), kImageHeaderBytes);
    if (!tc) {
        out.put(r->dev_pixels, static_cast<std::size_t>(r->dev_bytes_per_row) * static_cast<std::size_t>(h));
    } else {
        auto *row = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(row_bytes)));
        if (row == nullptr) return IMAGE_FILE_NO_MEMORY;
        for (int y = 0; y < h; ++y) {
            const uint8_t *in = r->dev_pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(r->dev_bytes_per_row);
            // Pixels are held in 4 bytes and written in 3: pixel 2 goes from byte 8 of the held
            // row to byte 6 of the written one, and its fourth byte is left out.
            for (int x = 0; x < w; ++x) std::memcpy(row + 3 * static_cast<std::size_t>(x), in + 4 * static_cast<std::size_t>(x), 3);
            out.put(row, static_cast<std::size_t>(row_bytes));
        }
        std::free(row);
    }
    // The results of the single puts are not looked at; flush decides the status.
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
    // Handed back to draw_raster_row as its ctx, for rows the loader cannot copy directly into the
    // pixels.
    t.ctx = r;
    t.draw_row = draw_raster_row;
    const int status = vx_image_file_load(f, t);
    std::fclose(f);
    return status;
}

} // namespace

int qqWriteImageHeader(std::FILE *f, const int32_t values[9], int tag)
{
    TextLine line;
    if (image_header(line, values, tag) != 0) return 1;
    return std::fwrite(line.text(), 1, kImageHeaderBytes, f) == kImageHeaderBytes ? 0 : 1;
}

void qqvfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status)
{
    WindowRecord *r = s->win_record;
    int st = IMAGE_FILE_OK;
    // Buffered output is flushed before the pixels are read or replaced, in both modes.
    if (r != nullptr) qqFlushBuffer(r, 0);
    if (!has_raster(r))
        st = IMAGE_FILE_ERROR;
    else if (mode == 0 && f == nullptr)
        st = IMAGE_FILE_ERROR;
    else if (mode == 0) {
        // The stream stays open for the caller, whereas load_raster closes the one it opens
        // itself.
        ByteSink out = vx_file_sink(f);
        st = write_raster(out, r);
    } else
        st = load_raster(name, r);
    if (status != nullptr) *status = st;
}

int vx_encode_image_file(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &)
{
    // A picture not held in memory (a screen's) has its own writer.
    WindowRecord *r = spec.held;
    if (r == nullptr) return CODEC_OK;
    if (!has_raster(r)) return CODEC_FILE_ERROR;
    switch (write_raster(sink, r)) {
    case IMAGE_FILE_OK:
        return CODEC_OK;
    case IMAGE_FILE_NO_MEMORY:
        return CODEC_NO_MEMORY;
    default:
        return CODEC_FILE_ERROR;
    }
}
