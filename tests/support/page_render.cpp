/*
 * Renders plot files to pixels with outside tools and measures the pictures. The render functions
 * run a command that writes a PPM or PNG beside the input file, and read_ppm turns the result into
 * a Picture; PNG files pass through pngtopnm first. The measuring functions count pixels or
 * compare two pictures by neighbourhood or by block means. draw_on_three_pages joins both halves:
 * it draws one body on three devices, reads the pages back and measures them.
 */
#include "support/page_render.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

const char *const kGs = "/usr/bin/gs";
const char *const kPdftoppm = "/usr/bin/pdftoppm";
const char *const kRsvgConvert = "/usr/bin/rsvg-convert";

bool read_ppm(const std::string &path, Picture *p)
{
    const std::string bytes = read_file(path);
    // "P6", then width, height and maxval, each after blanks or comment
    // lines, then one blank before the pixels.
    std::size_t at = 2;
    int values[3] = {};
    if (bytes.compare(0, 2, "P6") != 0) return false;
    for (int &v : values) {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            // A comment runs to its newline, which the ++at then steps over; one without a newline
            // ends the read.
            if (bytes[at] == '#') at = bytes.find('\n', at);
            if (at == std::string::npos) return false;
            ++at;
        }
        if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return false;
        v = std::atoi(bytes.c_str() + at);
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
    }
    p->width = values[0];
    p->height = values[1];
    const std::size_t n = static_cast<std::size_t>(p->width) * p->height * 3;
    // at now stands on the blank after maxval, so the pixels start at at + 1: a 3 x 2 picture
    // needs 18 bytes from there. A maxval of 255 means one byte per sample.
    if (values[2] != 255 || bytes.size() < at + 1 + n) return false;
    p->rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
    return true;
}

bool render_pdf(const std::string &path, Picture *p)
{
    int rc = -1;
    const std::string out = path + ".render";
    // pdftoppm adds .ppm to the output name itself. Smoothing is off so that edges keep plain
    // colours, and 72 dpi makes one pixel of a point.
    run_command(std::string(kPdftoppm) + " -r 72 -aa no -aaVector no -f 1 -l 1 -singlefile " + path + " " + out, &rc);
    return rc == 0 && read_ppm(out + ".ppm", p);
}

namespace {

bool render_gs(const std::string &path, const std::string &paper, Picture *p)
{
    int rc = -1;
    const std::string out = path + ".ppm";
    run_command(std::string(kGs) + " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ppmraw -r72 " + paper +
                    " -dTextAlphaBits=1 -dGraphicsAlphaBits=1 -sOutputFile=" + out + " " + path,
                &rc);
    return rc == 0 && read_ppm(out, p);
}

bool close_colour(const unsigned char *a, const unsigned char *b)
{
    // The limit is on the sum of the channel differences: (255, 0, 0) and (215, 40, 40) differ by
    // 120 and still match.
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 120;
}

} // namespace

bool read_png_picture(const std::string &path, Picture *p)
{
    int rc = -1;
    run_command("(/usr/bin/pngtopnm " + path + " 2>/dev/null) > " + path + ".ppm", &rc);
    return rc == 0 && read_ppm(path + ".ppm", p);
}

namespace {

bool ends_with(const std::string &s, const char *tail)
{
    const std::string t(tail);
    // The size test comes first because the subtraction would wrap for a shorter s.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// dpi > 0: at that resolution; else fitted to -dpi pixels across. An SVG
// is cut to page_width x page_height of its units where they are given.
bool render_plot_file(const std::string &path, double dpi, Picture *p, double page_width = 0.0,
                      double page_height = 0.0)
{
    int rc = -1;
    const std::string out = path + ".shown";
    char size[64];
    if (ends_with(path, ".png")) return read_png_picture(path, p);
    if (ends_with(path, ".pdf")) {
        std::snprintf(size, sizeof size, dpi > 0 ? "-r %g" : "-scale-to %g", dpi > 0 ? dpi : -dpi);
        run_command(std::string(kPdftoppm) + " " + size + " -f 1 -l 1 -singlefile " + path + " " + out, &rc);
        return rc == 0 && read_ppm(out + ".ppm", p);
    }
    if (ends_with(path, ".svg")) {
        // An SVG unit is 1/96 inch, so 192 dpi is a zoom of 2.
        std::snprintf(size, sizeof size, dpi > 0 ? "-z %g" : "-w %g", dpi > 0 ? dpi / 96.0 : -dpi);
        std::string media;
        if (dpi > 0 && page_width > 0 && page_height > 0) {
            char cut[96];
            std::snprintf(cut, sizeof cut, " --page-width %.0f --page-height %.0f", std::ceil(page_width * dpi / 96),
                          std::ceil(page_height * dpi / 96));
            media = cut;
        }
        run_command(std::string(kRsvgConvert) + " -b white " + size + media + " -o " + out + ".png " + path, &rc);
        return rc == 0 && read_png_picture(out + ".png", p);
    }
    // PostScript on A4 paper, 8.27 inches across; EPS on its bounding box
    // (fitted: as if it were as wide as A4).
    const bool eps = ends_with(path, ".eps");
    // A fitted width of 827 pixels becomes 827 / 8.27 = 100 dpi.
    std::snprintf(size, sizeof size, "-r%g", dpi > 0 ? dpi : -dpi / 8.27);
    run_command(std::string(kGs) + " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ppmraw " + size +
                    (eps ? " -dEPSCrop" : " -sPAPERSIZE=a4 -dFIXEDMEDIA") +
                    " -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -sOutputFile=" + out + ".ppm " + path,
                &rc);
    return rc == 0 && read_ppm(out + ".ppm", p);
}

} // namespace

bool render_at(const std::string &path, double dpi, Picture *p, double page_width, double page_height)
{
    return render_plot_file(path, dpi, p, page_width, page_height);
}

bool render_to_width(const std::string &path, int width, Picture *p) { return render_plot_file(path, -width, p); }

long covered_pixels(const Picture &p)
{
    long n = 0;
    if (p.width < 1 || p.height < 1) return n;
    // The top left pixel stands for the page colour, so the drawing must leave it free.
    const unsigned char *page = p.at(0, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char *c = p.at(x, y);
            // Against white, black differs by 765 and counts; a grey of 128 differs by 381, below
            // the 384, and does not.
            n += std::abs(c[0] - page[0]) + std::abs(c[1] - page[1]) + std::abs(c[2] - page[2]) > 3 * 128;
        }
    return n;
}

bool render_svg_page(const std::string &path, Picture *p)
{
    int rc = -1;
    run_command(std::string(kRsvgConvert) + " -b white -f png -o " + path + ".png " + path, &rc);
    return rc == 0 && read_png_picture(path + ".png", p);
}

Picture turned_back(const Picture &p)
{
    Picture t;
    t.width = p.height;
    t.height = p.width;
    t.rgb.resize(p.rgb.size());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // A quarter turn counter-clockwise: (x, y) goes to column y, row width - 1 - x, so the
            // top right pixel of a 3 x 2 picture, (2, 0), lands on (0, 0).
            unsigned char *d = t.rgb.data() + (static_cast<std::size_t>(p.width - 1 - x) * t.width + y) * 3;
            const unsigned char *s = p.at(x, y);
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    return t;
}

bool render_ps(const std::string &path, Picture *p) { return render_gs(path, "-sPAPERSIZE=a4 -dFIXEDMEDIA", p); }

bool render_pdf_gs(const std::string &path, Picture *p) { return render_gs(path, "-dFirstPage=1 -dLastPage=1", p); }

// Gives the share of a's pixels that find no close colour in b, at the best of 25 shifts around
// (ox, oy). A pixel may match any of the 3 x 3 pixels round its place. The test runs from a to b:
// a line one pixel wide that b alone has goes uncounted, since the pixels of a there still find
// the page colour beside it. Without any overlap the result is 1.
double mismatch(const Picture &a, const Picture &b, int ox, int oy)
{
    double best = 1.0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            long bad = 0, total = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const int u = x + ox + dx, v = y + oy + dy;
                    // Leaves out a border of one pixel so that the 3 x 3 search stays inside b.
                    if (u < 1 || v < 1 || u + 1 >= b.width || v + 1 >= b.height) continue;
                    total += 1;
                    bool matched = false;
                    for (int k = 0; k < 9 && !matched; ++k) matched = close_colour(a.at(x, y), b.at(u + k % 3 - 1, v + k / 3 - 1));
                    if (!matched) bad += 1;
                }
            if (total > 0 && static_cast<double>(bad) / total < best) best = static_cast<double>(bad) / total;
        }
    return best;
}

namespace {

// The mean colours of a picture in blocks of a bx by by grid over the whole
// page, and whether each block holds a pixel of the background colour bg.
struct Blocks {
    std::vector<double> mean;
    std::vector<bool> touches_background;
};

Blocks block_means(const Picture &p, int bx, int by, const unsigned char bg[3])
{
    Blocks b;
    const std::size_t count = static_cast<std::size_t>(bx) * by;
    b.mean.assign(count * 3, 0);
    b.touches_background.assign(count, false);
    std::vector<int> n(count, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Integer division spreads the pixels over the grid: with height 100 and by 4, row 24
            // falls in block row 0, row 25 in 1 and row 99 in 3.
            const std::size_t k = static_cast<std::size_t>(y * by / p.height) * bx + x * bx / p.width;
            const unsigned char *c = p.at(x, y);
            for (int i = 0; i < 3; ++i) b.mean[3 * k + i] += c[i];
            if (c[0] == bg[0] && c[1] == bg[1] && c[2] == bg[2]) b.touches_background[k] = true;
            ++n[k];
        }
    // A grid finer than the picture leaves blocks without pixels; dividing by 1 keeps their mean
    // at 0.
    for (std::size_t k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) b.mean[3 * k + i] /= n[k] > 0 ? n[k] : 1;
    return b;
}

} // namespace

// The backgrounds differ, so a block where either picture shows its own is left out; a pixel drawn
// in exactly that colour drops its block too. worst keeps the largest channel difference, within
// tolerance or not. With inside at 0 nothing was compared, and off is 0 as well.
BlockComparison compare_blocks(const Picture &on_black, const Picture &on_white, int bx, int by, double tolerance)
{
    const unsigned char black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    const Blocks want = block_means(on_black, bx, by, black);
    const Blocks got = block_means(on_white, bx, by, white);
    BlockComparison r;
    for (std::size_t k = 0; k < want.touches_background.size(); ++k) {
        if (want.touches_background[k] || got.touches_background[k]) continue;
        ++r.inside;
        double d = 0;
        for (int c = 0; c < 3; ++c) d = std::fmax(d, std::fabs(want.mean[3 * k + c] - got.mean[3 * k + c]));
        r.off += d > tolerance;
        r.worst = std::fmax(r.worst, d);
    }
    return r;
}

long painted_pixels(const Picture &p)
{
    long n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2] < 3 * 250;
    return n;
}

ThreePages draw_on_three_pages(const std::function<void()> &body, int bx, int by, double tolerance)
{
    ThreePages r;
    const std::string dir = make_temp_dir();
    for (const char *device : {"PNG", "PDF", "PS"}) {
        const ChildResult c = run_in_process([&] {
            metafl(device);
            // The device name serves as the extension, so the files read back below end in
            // capitals.
            setfil((dir + "/page." + device).c_str());
            imgfmt("RGB");
            vxlini();
            errmod("PROT", "OFF");
            body();
            vxlfin();
            return 0;
        });
        if (c.exit_code != 0) {
            r.error = std::string(device) + ": " + c.out;
            return r;
        }
    }
    Picture png, pdf, ps;
    if (!read_png_picture(dir + "/page.PNG", &png) || !render_pdf_gs(dir + "/page.PDF", &pdf) ||
        !render_ps(dir + "/page.PS", &ps)) {
        r.error = "a page could not be read back";
        return r;
    }
    // Blocks are fractions of the page, so the two pictures may differ in size. The PostScript
    // page is counted but not compared.
    r.blocks = compare_blocks(png, pdf, bx, by, tolerance);
    r.painted_pdf = painted_pixels(pdf);
    r.painted_ps = painted_pixels(ps);
    r.ok = true;
    return r;
}
