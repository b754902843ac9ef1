// Pages rendered by the independent renderers (Ghostscript, poppler) as
// pictures, and their comparison pixel by pixel.
#ifndef VEXLAR_TESTS_SUPPORT_PAGE_RENDER_H
#define VEXLAR_TESTS_SUPPORT_PAGE_RENDER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

extern const char *const kGs;
extern const char *const kPdftoppm;
extern const char *const kRsvgConvert;

// A P6 picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

bool read_ppm(const std::string &path, Picture *p);
// The first page of a PDF by pdftoppm at 72 dpi without anti-aliasing.
bool render_pdf(const std::string &path, Picture *p);
// A PostScript file (on A4 paper) or a PDF (its own page) by Ghostscript at
// 72 dpi without anti-aliasing.
bool render_ps(const std::string &path, Picture *p);
bool render_pdf_gs(const std::string &path, Picture *p);

// A PNG (librsvg's, for one) as a picture, through netpbm's pngtopnm; an
// alpha channel is dropped.
bool read_png_picture(const std::string &path, Picture *p);
// An SVG by librsvg on white, at its own size.
bool render_svg_page(const std::string &path, Picture *p);

// A plot file as its readers show it, smoothed as they smooth by default:
// a PDF by poppler, PostScript by Ghostscript (on A4 paper; EPS on its
// bounding box), SVG by librsvg, each at `dpi` (SVG: `dpi` pixels for 96 of
// its units), a PNG as it is. False when it cannot be rendered.
// An SVG whose page is smaller than its canvas is cut to the page (its
// width and height in SVG units).
bool render_at(const std::string &path, double dpi, Picture *p, double page_width = 0.0, double page_height = 0.0);
// The same fitted to `width` pixels across.
bool render_to_width(const std::string &path, int width, Picture *p);
// The pixels of a picture that differ from its top left corner (the page
// there) by more than half of black from white: what a drawing covers.
long covered_pixels(const Picture &p);

// The picture turned by 90 degrees counter-clockwise: pixel (x, y) goes to
// (y, width - 1 - x). Undoes the turn of a landscape page onto the paper.
Picture turned_back(const Picture &p);

// The share of pixels of page a that have no pixel of a close colour within
// one pixel on page b, at the best shift of up to two pixels around (ox,
// oy), page a's top-left corner on page b. Two renderers may place a thin
// line one pixel apart.
double mismatch(const Picture &a, const Picture &b, int ox, int oy);

// A raster picture on a black page against a rendering of the same plot on
// white paper, both divided into bx by by blocks over the whole page: the
// blocks that hold no background pixel on either (inside the drawing), how
// many of them differ in a mean channel by more than tolerance, and the
// largest difference.
struct BlockComparison {
    int inside = 0, off = 0;
    double worst = 0;
};
BlockComparison compare_blocks(const Picture &on_black, const Picture &on_white, int bx, int by, double tolerance);
// The pixels of a page on white paper that are not (nearly) white.
long painted_pixels(const Picture &p);

// One drawing on PNG, and on PDF and PostScript pages (whose 3D output is a
// page raster), each made by body with a fresh library between vxlini and
// vxlfin with the protocol off, then read back: the PNG as it is, the pages
// rendered by Ghostscript. The blocks of the PNG against the PDF page, and
// the painted pixels of both pages. ok is false with a reason in error when
// a plot or a reader fails.
struct ThreePages {
    bool ok = false;
    std::string error;
    BlockComparison blocks;
    long painted_pdf = 0, painted_ps = 0;
};
ThreePages draw_on_three_pages(const std::function<void()> &body, int bx, int by, double tolerance);

#endif
