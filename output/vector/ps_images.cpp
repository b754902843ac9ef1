// The images and the annular sectors of the PostScript writer: the image
// raster of image mode painted onto the page as one RGB image, and sector as
// one operator of the prolog.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_sink.h"
#include "base/numfmt.h"
#include "kernel/colours.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "output/raster/memory_raster.h"
#include "output/vector/postscript.h"

namespace {

constexpr double kPointsPerUnit = 0.1417322835;  // points per 1/20 mm

// The page raster of the z-buffer is measured in points.
constexpr double kRasterScale = 0.14173228346456693;

// The page is white unless the writer paints it (POST and the codes
// without a keyword leave the white paper).
bool white_page(const PlotState *s) { return !psc_page_painted(s); }

void ps_words(PlotState *s, const TextLine &line) { qpsbuf(s, line.text(), line.length()); }

void ps_line(PlotState *s, const char *text)
{
    qpsbuf(s, text, static_cast<int>(std::strlen(text)));
    qpsbuf(s, nullptr, -1);
}

void place_image(PlotState *s, const PageImage &p)
{
    const double r = s->dev_resolution, k = kPointsPerUnit;
    const int w = p.x2 - p.x1 + 1, h = p.y2 - p.y1 + 1;
    drwpsc(s, 0, 0, PATH_FLUSH);
    const double PH = s->page_height;
    const double tx = p.rotated ? p.yb * r * k : p.x0 * r * k;
    const double ty = p.rotated ? p.x0 * r * k : (PH - p.yb) * r * k;
    TextLine head("/DeviceRGB setcolorspace gsave ");
    head.fix(tx, 3).add(" ").fix(ty, 3).add(" translate ");
    if (p.rotated) head.add("90 rotate ");
    head.fix(p.wd * r * k, 3).add(" ").fix(p.ht * r * k, 3).add(" scale ");
    ps_words(s, head);
    ps_line(s, "<< ");
    if ((s->zbuf_raster_on_page == 1 && s->image_full_area_plot != 1) || s->image_transparent_colour != -1) {
        ps_line(s, "/ImageType 4 ");
        ps_line(s, "/MaskColor [255 255 255] ");
    } else {
        ps_line(s, "/ImageType 1 ");
    }
    TextLine dict;
    dict.add("/Width ").num(w).add(" ");
    ps_line(s, dict.text());
    TextLine height;
    height.add("/Height ").num(h).add(" ");
    ps_line(s, height.text());
    ps_line(s, "/BitsPerComponent 8 ");
    ps_line(s, "/Decode [0 1 0 1 0 1] ");
    TextLine matrix;
    matrix.add("/ImageMatrix [").num(w).add(" 0 0 ").num(-h).add(" 0 ").num(h).add("] ");
    ps_line(s, matrix.text());
    ps_line(s, "/DataSource currentfile /ASCIIHexDecode filter ");
    ps_line(s, ">> image ");
    std::vector<uint8_t> row(static_cast<std::size_t>(w) * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (int y = p.y1; y <= p.y2; ++y) {
        qqvrdr(s, row.data(), p.x1, y, w, 1, 1);
        for (uint8_t b : row) {
            const char pair[2] = {hex[b >> 4], hex[b & 15]};
            qpsbuf(s, pair, 2);
        }
    }
    qpsbuf(s, nullptr, -1);
    ps_line(s, "> grestore ");
}

} // namespace

const PageImageOps vx_postscript_images{
    .white_page = white_page,
    .place = place_image,
    .raster_scale = kRasterScale,
};

// The annular sector on PostScript: one operator of the prolog,
// "X Y R1 R2 A1 A2 R G B sec", in device units of the paper.
void vx_postscript_sector(PlotState *s, double cx, double cy, int nr1, int nr2, double alpha, double beta, int colour)
{
    const double r = s->dev_resolution;
    double X = cx * r, Y = (s->page_height - cy) * r;
    if (s->page_width > s->page_height && s->page_orientation != 2) {
        X = cy * r;
        Y = cx * r;
        alpha += 90.0;
        beta += 90.0;
    }
    // An explicit colour is its own red, green and blue; an index is its
    // table entry.
    int red, green, blue;
    if ((colour >> 24) == 1) {
        const DeviceColour c = vx_resolve_colour(s, colour);
        red = c.red, green = c.green, blue = c.blue;
    } else {
        gbyt03(s->colour_table[((colour % 256) + 256) % 256], &red, &green, &blue);
    }
    char text[200];
    int n = 0;
    for (int v : {nintqq(X), nintqq(Y), nintqq(nr1 * r), nintqq(nr2 * r)}) {
        n += qqicha(v, text + n, 12, 0, 0);
        text[n++] = ' ';
    }
    for (double a : {alpha, beta}) {
        n += qqfcha(a, 2, text + n, 40, 0);
        text[n++] = ' ';
    }
    for (int v : {red, green, blue}) {
        n += qqicha(v, text + n, 12, 0, 0);
        text[n++] = ' ';
    }
    std::memcpy(text + n, "sec ", 4);
    qqstrk(s);
    xjdraw(s, 0.0, 0.0, PATH_FLUSH); // the writer's open path goes out first
    qpsbuf(s, text, n + 4);
}

