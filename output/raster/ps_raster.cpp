// The PostScript raster writer: a picture's region as one RGB image on a
// PostScript page, turned by 90 degrees when it is wider than high.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/byte_sink.h"
#include "kernel/units.h"
#include "output/codecs/image_codec.h"
#include "output/raster/raster_files.h"

namespace {

// Builds the page text, which places and scales a unit square on the paper, then streams the
// pixels as hex digits straight after the image operator, which reads them from the same file.
// Pixels are fetched one row at a time, so memory grows with the width but not the height.
constexpr int kDigitsPerLine = 80;

// The hexadecimal image data: two upper-case digits a byte, 80 digits a
// line, rows from the top.
int put_pixels(ByteSink &out, const RasterPort &pixels, int x, int y, int width, int height)
{
    // The digit lines run on across rows: at width 10 a row gives 60 digits, so the first line
    // also takes 20 digits of the second row.
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    auto *row = static_cast<uint8_t *>(std::malloc(row_bytes));
    if (row == nullptr) return CODEC_NO_MEMORY;
    static const char hex[] = "0123456789ABCDEF";
    char line[kDigitsPerLine + 1];
    int fill = 0;
    for (int j = 0; j < height; ++j) {
        pixels.read(pixels.ctx, row, x, y + j, width, 1, 1);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            line[fill++] = hex[row[i] >> 4];
            line[fill++] = hex[row[i] & 15];
            // Digits come in pairs and 80 is even, so fill meets the limit exactly; the array's
            // extra place holds the newline.
            if (fill == kDigitsPerLine) {
                line[fill++] = '\n';
                out.put(line, static_cast<std::size_t>(fill));
                fill = 0;
            }
        }
    }
    if (fill > 0) {
        line[fill++] = '\n';
        out.put(line, static_cast<std::size_t>(fill));
    }
    std::free(row);
    return CODEC_OK;
}

} // namespace

int qqpps(ByteSink &out, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    const int width = spec.width, height = spec.height;
    const double oxs = spec.paper_x, oys = spec.paper_y;
    const double pws = spec.paper_width, phs = spec.paper_height;
    TextLine head("%!PS-Adobe-2.0\n%%BoundingBox: ");
    // The casts below drop fractions, so the upper corner gets one point more to keep the
    // picture's edge inside the box.
    const double box[4] = {oxs * kPointsPerTwentieth, oys * kPointsPerTwentieth,
                           (oxs + pws) * kPointsPerTwentieth + 1, (oys + phs) * kPointsPerTwentieth + 1};
    for (double v : box) head.add(" ").num(static_cast<int>(v));
    head.add("\n%%Creator: VEXLAR  10.3\n")
        .fix(oxs * kPointsPerTwentieth, 3)
        .add(" ")
        .fix(oys * kPointsPerTwentieth, 3)
        .add(" translate \n/DeviceRGB setcolorspace\n");

    const bool landscape = height < width;
    // The quarter turn sends the image's y axis to the left, so the origin first moves to the
    // paper's right edge.
    head.add("gsave ").fix(landscape ? pws * kPointsPerTwentieth : 0.0, 3).add(" ").fix(0.0, 3).add(" translate \n");
    double scale;
    if (landscape) {
        head.add("90 rotate\n");
        // Turned, the width runs along the paper's height: 800 x 400 pixels on paper 2000 wide and
        // 3000 high give min(3.75, 5) = 3.75.
        scale = std::min(phs / width, pws / height);
    } else {
        scale = std::min(pws / width, phs / height);
    }
    head.fix(width * scale * kPointsPerTwentieth, 3)
        .add(" ")
        .fix(height * scale * kPointsPerTwentieth, 3)
        .add(" scale \n<<\n/ImageType 1\n/Width ")
        .num(width)
        .add("\n/Height ")
        .num(height)
        .add("\n/BitsPerComponent 8\n/Decode [0 1 0 1 0 1]\n/ImageMatrix [")
        .num(width)
        .add(" 0 0 ")
        .num(-height)
        .add(" 0 ")
        .num(height)
        .add("] \n/DataSource currentfile /ASCIIHexDecode filter\n>> image\n");
    out.put(head);
    if (width >= 1 && height >= 1) {
        const int status = put_pixels(out, pixels, spec.x, spec.y, width, height);
        if (status != CODEC_OK) return status;
    }
    // The > ends the hex data for the decode filter.
    out.put("\n> grestore showpage\n");
    if (out.error == SINK_NO_MEMORY) return CODEC_NO_MEMORY;
    return out.flush() ? CODEC_OK : CODEC_FILE_ERROR;
}
