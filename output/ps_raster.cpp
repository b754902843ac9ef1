// The PostScript raster writer: a picture's region as one RGB image on a
// PostScript page, turned by 90 degrees when it is wider than high.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/numfmt.h"
#include "kernel/units.h"
#include "output/raster_files.h"

namespace {

// Writes a complete one-page PostScript program around a picture: bounding box, placement and
// scaling, image dictionary, hexadecimal pixels and trailer. qqpps emits these in order, because
// each operator acts on the coordinates set before it, and put_pixels supplies the data that the
// image operator reads from the same file. The digit count must stay even, since digits are added
// in pairs and the line is tested for being exactly full.
constexpr int kDigitsPerLine = 80;

void put_text(std::FILE *f, const char *text) { std::fwrite(text, 1, std::strlen(text), f); }

void put_int(std::FILE *f, int v)
{
    char digits[16];
    qqicha(v, digits, sizeof digits, 0, 0);
    put_text(f, digits);
}

// A number with three decimals.
void put_number(std::FILE *f, double v)
{
    char digits[64];
    qqfcha(v, 3, digits, sizeof digits, 0);
    put_text(f, digits);
}

// The hexadecimal image data: two upper-case digits a byte, 80 digits a
// line, rows from the top.
int put_pixels(PlotState *s, std::FILE *f, int code, int x, int y, int width, int height)
{
    // Only one row is held at a time, so memory grows with the width and not with the height.
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    auto *row = static_cast<uint8_t *>(std::malloc(row_bytes));
    if (row == nullptr) return -2;
    static const char hex[] = "0123456789ABCDEF";
    char line[kDigitsPerLine + 1];
    int fill = 0;
    for (int j = 0; j < height; ++j) {
        qqprdr(s, code, row, x, y + j, width, 1, 1);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // The high half comes first: 175 gives 10 and 15, written as AF.
            line[fill++] = hex[row[i] >> 4];
            line[fill++] = hex[row[i] & 15];
            // Lines run on across rows: a width of 20 gives 120 digits, so 40 are carried into the
            // next row.
            if (fill == kDigitsPerLine) {
                line[fill++] = '\n';
                std::fwrite(line, 1, static_cast<std::size_t>(fill), f);
                fill = 0;
            }
        }
    }
    if (fill > 0) {
        line[fill++] = '\n';
        std::fwrite(line, 1, static_cast<std::size_t>(fill), f);
    }
    std::free(row);
    return 0;
}

} // namespace

int qqpps(PlotState *s, std::FILE *f, const char *name, int code, int x, int y, int width, int height, int size_set,
          int pw, int ph, int origin_set, int ox, int oy)
{
    (void)name;
    const double oxs = origin_set == 1 ? ox : 150, oys = origin_set == 1 ? oy : 200;
    const double pws = size_set == 1 ? pw : 3900, phs = size_set == 1 ? ph : 5600;
    put_text(f, "%!PS-Adobe-2.0\n%%BoundingBox: ");
    // The casts below cut off decimals; adding 1 to the upper corner keeps the box from falling
    // short of the picture.
    const double box[4] = {oxs * kPointsPerTwentieth, oys * kPointsPerTwentieth, (oxs + pws) * kPointsPerTwentieth + 1, (oys + phs) * kPointsPerTwentieth + 1};
    for (double v : box) {
        put_text(f, " ");
        put_int(f, static_cast<int>(v));
    }
    put_text(f, "\n%%Creator: VEXLAR  10.3\n");
    put_number(f, oxs * kPointsPerTwentieth);
    put_text(f, " ");
    put_number(f, oys * kPointsPerTwentieth);
    put_text(f, " translate \n/DeviceRGB setcolorspace\n");

    const bool landscape = height < width;
    put_text(f, "gsave ");
    // Turning by 90 degrees swings the picture to the left of the origin, so the origin first
    // moves right by the area's width.
    put_number(f, landscape ? pws * kPointsPerTwentieth : 0.0);
    put_text(f, " ");
    put_number(f, 0.0);
    put_text(f, " translate \n");
    double scale;
    if (landscape) {
        put_text(f, "90 rotate\n");
        // The turned width runs along the area's height. With the default area, 400 x 200 pixels
        // give min(14, 19.5) = 14, hence 5600 x 2800 units.
        scale = std::min(phs / width, pws / height);
    } else {
        scale = std::min(pws / width, phs / height);
    }
    put_number(f, width * scale * kPointsPerTwentieth);
    put_text(f, " ");
    put_number(f, height * scale * kPointsPerTwentieth);
    put_text(f, " scale \n<<\n/ImageType 1\n/Width ");
    put_int(f, width);
    put_text(f, "\n/Height ");
    put_int(f, height);
    put_text(f, "\n/BitsPerComponent 8\n/Decode [0 1 0 1 0 1]\n/ImageMatrix [");
    // The negative height flips the image, as rows arrive from the top while PostScript's y axis
    // points upwards.
    put_int(f, width);
    put_text(f, " 0 0 ");
    put_int(f, -height);
    put_text(f, " 0 ");
    put_int(f, height);
    put_text(f, "] \n/DataSource currentfile /ASCIIHexDecode filter\n>> image\n");
    if (width >= 1 && height >= 1) {
        const int status = put_pixels(s, f, code, x, y, width, height);
        if (status != 0) return status;
    }
    // The ">" ends the hexadecimal data, and grestore matches the gsave above.
    put_text(f, "\n> grestore showpage\n");
    // The stream's error mark persists, so this one test also catches earlier failed writes.
    return (std::fflush(f) != 0 || std::ferror(f) != 0) ? -1 : 0;
}
