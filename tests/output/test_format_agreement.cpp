// One drawing on every file format, read back by the independent readers:
// lines of widths 1, 10, 20 and 40 plot units, a text cut by a clipping
// window, a text turned by 30 degrees and a filled area. The renderings of
// SVG (librsvg), PDF (poppler), PostScript (Ghostscript), PNG, IPE
// (iperender) and EMF (emf2svg and librsvg) agree in the widths, none shows
// the clipped text outside its window, and the turned text covers the same
// box in the formats that draw it in the same font; CGM (read by the record
// walker) agrees in its strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "output/vector/doc_plot_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/python_ref.h"
#include "vexlar.h"

using namespace doctest;

namespace {

const char *const kRsvg = "/usr/bin/rsvg-convert";
const char *const kEmf2Svg = "/usr/bin/emf2svg-conv";
const char *const kIperender = "/usr/bin/iperender";
const char *const kCgmWalker = "tests/output/vector/cgm_walker.py";

// The drawing on the default landscape page (2969 x 2099 plot units, y
// downwards).
constexpr int kWidths[4] = {1, 10, 20, 40};
constexpr int kLineY[4] = {300, 500, 700, 900};
constexpr int kLineX0 = 200, kLineX1 = 1400;
// Two filled areas far apart, blue and cyan: every rendering is measured by
// their centres (an outline drawn around an area moves no centre).
constexpr int kAreaX = 1700, kAreaY = 250, kAreaW = 1000, kAreaH = 600;
constexpr int kSpotX = 150, kSpotY = 1650, kSpotW = 300, kSpotH = 300;
// The clipping window of the cut text.
constexpr int kClipX = 200, kClipY = 1200, kClipW = 800, kClipH = 150;

void drawing(bool postscript_fonts)
{
    linwid(1);
    setrgb(0, 0, 1);
    shdpat(16);
    const int ax[4] = {kAreaX, kAreaX + kAreaW, kAreaX + kAreaW, kAreaX};
    const int ay[4] = {kAreaY, kAreaY, kAreaY + kAreaH, kAreaY + kAreaH};
    areaf(ax, ay, 4);
    setrgb(0, 1, 1);
    const int bx[4] = {kSpotX, kSpotX + kSpotW, kSpotX + kSpotW, kSpotX};
    const int by[4] = {kSpotY, kSpotY, kSpotY + kSpotH, kSpotY + kSpotH};
    areaf(bx, by, 4);
    setrgb(1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        linwid(kWidths[i]);
        strtpt(kLineX0, kLineY[i]);
        connpt(kLineX1, kLineY[i]);
    }
    linwid(1);
    // Times: the font every format with PostScript fonts has.
    if (postscript_fonts) psfont("Times-Roman");
    // Larger than the window on every side.
    setrgb(0, 1, 0);
    height(250);
    clpwin(kClipX, kClipY, kClipW, kClipH);
    messag("CLIPPED TEXT", kClipX - 100, kClipY - 50);
    clpwin(0, 0, 2970, 2100);
    if (postscript_fonts) psfont("Helvetica");
    setrgb(1, 0, 1);
    height(100);
    angle(30);
    messag("Turned text", 1700, 1900);
    angle(0);
}

// ---- Pictures ------------------------------------------------------------------

// The picture turned by 90 degrees clockwise: the inverse of turned_back,
// in one pass over a page of some eight million pixels.
Picture turned_clockwise(const Picture &p)
{
    Picture t;
    t.width = p.height;
    t.height = p.width;
    t.rgb.resize(p.rgb.size());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            unsigned char *d = t.rgb.data() + (static_cast<std::size_t>(x) * t.width + (p.height - 1 - y)) * 3;
            const unsigned char *s = p.at(x, y);
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    return t;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    void add(int x, int y)
    {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

using Test = bool (*)(const unsigned char *c);
bool is_blue(const unsigned char *c) { return c[2] > 150 && c[0] < 100 && c[1] < 100; }
bool is_red(const unsigned char *c) { return c[0] > 150 && c[1] < 100 && c[2] < 100; }
bool is_green(const unsigned char *c) { return c[1] > 150 && c[0] < 100 && c[2] < 100; }
bool is_magenta(const unsigned char *c) { return c[0] > 150 && c[2] > 150 && c[1] < 100; }
bool is_cyan(const unsigned char *c) { return c[1] > 150 && c[2] > 150 && c[0] < 100; }

Box box_of(const Picture &p, Test test)
{
    Box b;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (test(p.at(x, y))) b.add(x, y);
    return b;
}

// Landscape pages that the paper formats turned onto portrait paper are
// turned back: the way that puts the filled area right of the lines.
Picture upright(const Picture &p)
{
    if (p.width >= p.height) return p;
    // The second way is turned only when the first is not the one.
    const auto fits = [](const Picture &t) {
        const Box area = box_of(t, is_blue), lines = box_of(t, is_red);
        return !area.empty() && !lines.empty() && area.x0 > lines.x1 && area.y0 < lines.y1;
    };
    if (Picture t = turned_back(p); fits(t)) return t;
    if (Picture t = turned_clockwise(p); fits(t)) return t;
    return p;
}

// Plot units to pixels of one rendering, from the centres of the areas.
struct Scale {
    double sx = 0, sy = 0, ox = 0, oy = 0;
    double x(double u) const { return ox + sx * u; }
    double y(double v) const { return oy + sy * v; }
};

bool scale_of(const Picture &p, Scale *s)
{
    const Box a = box_of(p, is_blue), b = box_of(p, is_cyan);
    if (a.empty() || b.empty()) return false;
    const double ax = (a.x0 + a.x1) / 2.0, ay = (a.y0 + a.y1) / 2.0;
    const double bx = (b.x0 + b.x1) / 2.0, by = (b.y0 + b.y1) / 2.0;
    const double ux = kAreaX + kAreaW / 2.0, uy = kAreaY + kAreaH / 2.0;
    const double vx = kSpotX + kSpotW / 2.0, vy = kSpotY + kSpotH / 2.0;
    s->sx = (ax - bx) / (ux - vx);
    s->sy = (ay - by) / (uy - vy);
    s->ox = ax - s->sx * ux;
    s->oy = ay - s->sy * uy;
    return true;
}

// What one rendering shows, in plot units.
struct Measures {
    bool ok = false;
    std::string error;
    double width[4] = {};        // the lines
    long cut_inside = 0;         // pixels of the cut text inside its window
    long cut_outside = 0;        // and outside it
    double turned_w = 0, turned_h = 0;  // the turned text's box
};

// The red ink across each line, averaged over the middle of its length:
// smoothed edge pixels count by their share of red.
double line_width(const Picture &p, const Scale &s, int i)
{
    const int c0 = static_cast<int>(s.x(kLineX0 + 250)), c1 = static_cast<int>(s.x(kLineX1 - 250));
    const int r0 = std::max(0, static_cast<int>(s.y(kLineY[i] - 80))),
              r1 = std::min(p.height - 1, static_cast<int>(s.y(kLineY[i] + 80)));
    double sum = 0;
    int columns = 0;
    for (int x = std::max(0, c0); x <= c1 && x < p.width; ++x, ++columns)
        for (int y = r0; y <= r1; ++y) {
            const unsigned char *c = p.at(x, y);
            sum += std::clamp((c[0] - std::max(c[1], c[2])) / 255.0, 0.0, 1.0);
        }
    return columns > 0 ? sum / columns / s.sy : 0;
}

Measures measure(const Picture &shown)
{
    Measures m;
    const Picture p = upright(shown);
    Scale s;
    if (!scale_of(p, &s)) {
        m.error = "no filled areas";
        return m;
    }
    for (int i = 0; i < 4; ++i) m.width[i] = line_width(p, s, i);
    // Smoothing and the measure's own pixel around the window.
    const double x0 = s.x(kClipX) - 3, x1 = s.x(kClipX + kClipW) + 3;
    const double y0 = s.y(kClipY) - 3, y1 = s.y(kClipY + kClipH) + 3;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!is_green(p.at(x, y))) continue;
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            (inside ? m.cut_inside : m.cut_outside) += 1;
        }
    const Box t = box_of(p, is_magenta);
    if (!t.empty()) {
        m.turned_w = (t.x1 - t.x0 + 1) / s.sx;
        m.turned_h = (t.y1 - t.y0 + 1) / s.sy;
    }
    m.ok = true;
    return m;
}

// ---- The formats ----------------------------------------------------------------

bool png_of(const std::string &command, const std::string &png, Picture *p, std::string *error)
{
    int rc = -1;
    const std::string out = run_command(command, &rc);
    if (rc != 0) {
        *error = command + ": " + out;
        return false;
    }
    if (!read_png_picture(png, p)) {
        *error = "cannot read " + png;
        return false;
    }
    return true;
}

// Pictures at four times 72 pixels per inch, so that a width of 10 plot
// units is some ten pixels (PNG keeps the size it was written at).
constexpr const char *kDpi = "288";

bool render_svg(const DocPlot &d, Picture *p, std::string *error)
{
    const std::string png = d.dir + "/svg.png";
    return png_of(std::string(kRsvg) + " -z 4 -b white -f png -o " + png + " " + d.path, png, p, error);
}

bool render_emf(const DocPlot &d, Picture *p, std::string *error)
{
    const std::string svg = d.dir + "/emf.svg", png = d.dir + "/emf.png";
    int rc = -1;
    const std::string out = run_command(std::string(kEmf2Svg) + " -i " + d.path + " -o " + svg, &rc);
    if (rc != 0) {
        *error = "emf2svg: " + out;
        return false;
    }
    return png_of(std::string(kRsvg) + " -z 4 -b white -f png -o " + png + " " + svg, png, p, error);
}

bool render_ipe(const DocPlot &d, Picture *p, std::string *error)
{
    const std::string png = d.dir + "/ipe.png";
    return png_of("cd " + d.dir + " && IPELATEXDIR=" + d.dir + " " + kIperender + " -png -nocrop -resolution " +
                      kDpi + " " + d.path + " " + png,
                  png, p, error);
}

bool ppm_of(const std::string &command, const std::string &ppm, Picture *p, std::string *error)
{
    int rc = -1;
    const std::string out = run_command(command, &rc);
    if (rc != 0 || !read_ppm(ppm, p)) {
        *error = command + ": " + out;
        return false;
    }
    return true;
}

bool render_pdf_page(const DocPlot &d, Picture *p, std::string *error)
{
    const std::string base = d.dir + "/pdf";
    return ppm_of(std::string(kPdftoppm) + " -r " + kDpi + " -f 1 -l 1 -singlefile " + d.path + " " + base,
                  base + ".ppm", p, error);
}

bool render_ps_page(const DocPlot &d, Picture *p, std::string *error)
{
    const std::string ppm = d.dir + "/ps.ppm";
    return ppm_of(std::string(kGs) + " -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=a4 -sDEVICE=ppmraw -r" + kDpi +
                      " -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -sOutputFile=" + ppm + " " + d.path,
                  ppm, p, error);
}

bool read_png_file(const DocPlot &d, Picture *p, std::string *error)
{
    if (read_png_picture(d.path, p)) return true;
    *error = "cannot read the PNG";
    return false;
}

struct Format {
    const char *device, *file;
    bool postscript_fonts;  // the text in Helvetica
    bool widths;            // the reader draws the file's line widths
    const char *tool;       // the reader, skipped when missing
    bool (*render)(const DocPlot &, Picture *, std::string *);
};

// emf2svg draws every pen one pixel wide: EMF shows only its clipping.
const Format kFormats[] = {
    {"SVG", "plot.svg", true, true, kRsvg, render_svg},
    {"PDF", "plot.pdf", true, true, kPdftoppm, render_pdf_page},
    {"PS", "plot.ps", true, true, kGs, render_ps_page},
    {"PNG", "plot.png", false, true, "/usr/bin/pngtopnm", read_png_file},
    {"IPE", "plot.ipe", true, true, kIperender, render_ipe},
    {"EMF", "plot.emf", false, false, kEmf2Svg, render_emf},
};

// The CGM file's strokes by colour, in plot units.
struct CgmStrokes {
    bool ok = false;
    double width[4] = {};  // spread of the red strokes across each line
    long cut_inside = 0, cut_outside = 0;
};

CgmStrokes cgm_strokes(const DocPlot &d)
{
    CgmStrokes c;
    std::vector<std::string> lines;
    if (!run_python_reference(kCgmWalker, "'" + d.path + "'", lines)) return c;
    double lo[4], hi[4];
    std::fill(lo, lo + 4, 1e9);
    std::fill(hi, hi + 4, -1e9);
    int r = 0, g = 0, b = 0;
    for (const std::string &line : lines) {
        if (line.find("bad:") == 0) return c;
        const std::size_t colour = line.find("LINE_COLOUR ");
        if (colour != std::string::npos) std::sscanf(line.c_str() + colour + 12, "%d %d %d", &r, &g, &b);
        const std::size_t at = line.find("POLYLINE ");
        if (at == std::string::npos) continue;
        const char *q = line.c_str() + at + 9;
        int x = 0, y = 0, n = 0;
        while (std::sscanf(q, "%d,%d%n", &x, &y, &n) == 2) {
            q += n;
            // Two VDC units per plot unit, y upwards.
            const double u = x / 2.0, v = 2099 - y / 2.0;
            if (r == 255 && g == 0 && b == 0) {
                for (int i = 0; i < 4; ++i)
                    if (std::abs(v - kLineY[i]) < 60) lo[i] = std::min(lo[i], v), hi[i] = std::max(hi[i], v);
            } else if (r == 0 && g == 255 && b == 0) {
                const bool inside = u >= kClipX - 1 && u <= kClipX + kClipW && v >= kClipY - 1 && v <= kClipY + kClipH;
                (inside ? c.cut_inside : c.cut_outside) += 1;
            }
        }
    }
    // A stroke is a line of no width: the spread of the strokes plus one.
    for (int i = 0; i < 4; ++i) c.width[i] = hi[i] >= lo[i] ? hi[i] - lo[i] + 1 : 0;
    c.ok = true;
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(FormatAgreement, WidthsClipAndTurnedTextAcrossFormats)
{
    std::map<std::string, Measures> shown, widths;
    for (const Format &f : kFormats) {
        SCOPED_TRACE(f.device);
        if (!have_program(f.tool)) {
            std::printf("%s skipped: %s missing\n", f.device, f.tool);
            continue;
        }
        DocPlot d;
        const bool png = std::string(f.device) == "PNG";
        make_doc_plot(d, f.device, f.file, [png] {
            // The raster on a white page like the others.
            if (png) {
                qqgglb()->screen_mode_request = 2;
                imgfmt("RGB");
            }
        }, [&f](PlotState *) { drawing(f.postscript_fonts); });
        ASSERT_EQ(d.exit_code, 0) << d.out;
        Picture p;
        std::string error;
        ASSERT_TRUE(f.render(d, &p, &error)) << error;
        const Measures m = measure(p);
        ASSERT_TRUE(m.ok) << m.error;
        std::printf("%-4s widths %.1f %.1f %.1f %.1f  cut text %ld inside %ld outside  turned %.0f x %.0f\n", f.device,
                    m.width[0], m.width[1], m.width[2], m.width[3], m.cut_inside, m.cut_outside, m.turned_w,
                    m.turned_h);
        shown[f.device] = m;
        if (f.widths) widths[f.device] = m;
    }
    if (shown.size() < 2) GTEST_SKIP() << "fewer than two readers";

    DocPlot cgm;
    make_doc_plot(cgm, "CGM", "plot.cgm", nullptr, [](PlotState *) { drawing(false); });
    ASSERT_EQ(cgm.exit_code, 0) << cgm.out;
    const CgmStrokes strokes = cgm_strokes(cgm);
    ASSERT_TRUE(strokes.ok);
    std::printf("CGM  widths %.1f %.1f %.1f %.1f  cut text %ld inside %ld outside\n", strokes.width[0],
                strokes.width[1], strokes.width[2], strokes.width[3], strokes.cut_inside, strokes.cut_outside);

    // Widths 10, 20 and 40 agree within 15 per cent; width 1 is a thin line
    // everywhere, thinner than half of width 10.
    for (int i = 0; i < 4; ++i) {
        std::vector<double> all;
        for (const auto &[device, m] : widths) all.push_back(m.width[i]);
        all.push_back(strokes.width[i]);
        const double mid = median(all);
        for (const auto &[device, m] : widths) {
            SCOPED_TRACE(device + " width " + std::to_string(kWidths[i]));
            if (i == 0) {
                EXPECT_LT(m.width[0], 0.5 * m.width[1]);
                EXPECT_GT(m.width[0], 0.0);
            } else {
                EXPECT_NEAR(m.width[i], mid, 0.15 * mid);
            }
        }
        if (i > 0) EXPECT_NEAR(strokes.width[i], mid, 0.15 * mid) << "CGM width " << kWidths[i];
    }
    // The cut text shows inside its window and nowhere else.
    for (const auto &[device, m] : shown) {
        SCOPED_TRACE(device);
        EXPECT_GT(m.cut_inside, 100);
        EXPECT_EQ(m.cut_outside, 0);
    }
    EXPECT_GT(strokes.cut_inside, 4);
    EXPECT_EQ(strokes.cut_outside, 0);
    // The turned text in Helvetica covers the same box on SVG, PDF and
    // PostScript.
    const auto it = shown.find("PDF");
    ASSERT_NE(it, shown.end());
    const Measures &pdf = it->second;
    ASSERT_GT(pdf.turned_w, 0);
    for (const char *device : {"SVG", "PS"}) {
        if (shown.count(device) == 0) continue;
        SCOPED_TRACE(device);
        const Measures &m = shown[device];
        EXPECT_NEAR(m.turned_w, pdf.turned_w, 0.04 * pdf.turned_w);
        EXPECT_NEAR(m.turned_h, pdf.turned_h, 0.04 * pdf.turned_h);
    }
}

} // namespace
