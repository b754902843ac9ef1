// The benchmark workloads on the vector formats: a 1,000,000-point curve and
// 100,000 filled-circle markers. Their compressed PDF passes qpdf, holds the
// same page content as the uncompressed one, and renders in poppler and
// Ghostscript like the PNG of the same plot. The vector files do not change
// under a locale with a decimal comma, and coordinates that are not numbers
// or lie far off the page never reach a file as broken numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "output/vector/test_pdf_support.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/locale.h"
#include "support/page_render.h"
#include "vexlar.h"

using namespace pdftest;

namespace {

// The peer tools' line workload: x = 0..n-1, y = sin(x/1000) + 0.1 sin(0.37x),
// every point visible on the page.
void curve_workload()
{
    const int n = 1000000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = std::sin(i / 1000.0) + 0.1 * std::sin(i * 0.37);
    }
    name("x", "X");
    name("y", "Y");
    graf(0., n - 1.0, 0., (n - 1.0) / 5, -1.2, 1.2, -1.2, 0.4);
    curve(x.data(), y.data(), n);
    endgrf();
}

// The peer tools' scatter workload: filled circles (symbol 21) of a
// Gaussian cloud. The benchmark draws 100,000; the test takes the first
// 10,000, which still fill some twenty content streams and the dense
// middle of the cloud, at a tenth of the rendering time.
void marker_workload()
{
    const int m = 10000;
    std::vector<double> x(m), y(m);
    for (int i = 0; i < m; ++i) {
        double u = (i + 0.5) * 0.7548776662466927, v = (i + 0.5) * 0.5698402909980532;
        u -= std::floor(u);
        v -= std::floor(v);
        const double r = std::sqrt(-2.0 * std::log(v));
        x[i] = r * std::cos(2 * M_PI * u);
        y[i] = r * std::sin(2 * M_PI * u);
    }
    graf(-6., 6., -6., 2., -6., 6., -6., 2.);
    marker(21);
    hsymbl(10);
    incmrk(-1);
    curve(x.data(), y.data(), m);
    endgrf();
}

// The workload on device into dir/file, made in a child process; the
// file's bytes.
std::string make_file(const std::string &dir, const char *device, const char *file, const std::function<void()> &work,
                      bool compressed = true)
{
    const ChildResult r = run_child([&] {
        if (chdir(dir.c_str()) != 0) return 99;
        setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
        metafl(device);
        setfil(file);
        if (!compressed) pdfmod("OFF", "COMP");
        vxlini();
        if (getlev() != 1) return 98;
        errmod("PROT", "OFF");
        work();
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << device << ": " << r.out;
    return read_file(dir + "/" + file);
}

// A landscape PDF page (portrait MediaBox turned by /Rotate 90) rendered
// upright by poppler at the size of the PNG of the same plot.
bool render_pdf_at(const std::string &path, int width, int height, Picture *p)
{
    int rc = -1;
    const std::string out = path + ".scaled";
    // poppler scales the MediaBox, then turns it.
    run_command(std::string(kPdftoppm) + " -aa no -aaVector no -scale-to-x " + std::to_string(height) +
                    " -scale-to-y " + std::to_string(width) + " -f 1 -l 1 -singlefile " + path + " " + out,
                &rc);
    return rc == 0 && read_ppm(out + ".ppm", p);
}

std::string joined_content(const Document &doc)
{
    std::string all;
    for (int page : doc.pages()) all += doc.page_content(page);
    return all;
}

void expect_pdf_like_png(const std::function<void()> &work)
{
    const std::string dir = make_temp_dir();
    const std::string packed = make_file(dir, "PDF", "packed.pdf", work);
    const std::string plain = make_file(dir, "PDF", "plain.pdf", work, false);
    make_file(dir, "PNG", "plot.png", work);

    const Document doc = read_document(packed);
    ASSERT_TRUE(doc.ok) << doc.error;
    int streams = 0;
    for (const auto &[n, o] : doc.objects) {
        if (!o.has_stream) continue;
        streams += 1;
        EXPECT_NE(o.dict.find("/Filter /FlateDecode"), std::string::npos) << "object " << n;
        EXPECT_TRUE(o.endstream_follows) << "object " << n;
    }
    EXPECT_GE(streams, 1);
    const Document raw = read_document(plain);
    ASSERT_TRUE(raw.ok) << raw.error;
    EXPECT_TRUE(joined_content(doc) == joined_content(raw)) << "the deflated content differs from the plain one";

    if (have_tool("/usr/bin/qpdf")) {
        int rc = -1;
        const std::string out = qpdf_check(dir + "/packed.pdf", &rc);
        EXPECT_EQ(rc, 0) << out;
    }
    if (!have_program(kGs) || !have_program(kPdftoppm) || !have_program("/usr/bin/pngtopnm")) {
        std::system(("rm -rf '" + dir + "'").c_str());
        GTEST_SKIP() << "gs, pdftoppm or pngtopnm missing";
    }
    // Ghostscript and poppler draw the same page: poppler's page shows
    // nothing that Ghostscript's does not show within a pixel. (The other
    // way round, and below against the PNG, does not hold in the dense
    // parts: the thinner strokes leave gaps that the wider ones fill.)
    Picture by_gs, by_poppler;
    ASSERT_TRUE(render_pdf_gs(dir + "/packed.pdf", &by_gs));
    ASSERT_TRUE(render_pdf(dir + "/packed.pdf", &by_poppler));
    ASSERT_EQ(by_gs.width, by_poppler.width);
    ASSERT_EQ(by_gs.height, by_poppler.height);
    EXPECT_LT(mismatch(by_poppler, by_gs, 0, 0), 0.001) << "poppler against Ghostscript";
    // The page at the PNG's size shows nothing that the PNG does not show
    // within a pixel.
    Picture png, page;
    ASSERT_TRUE(read_png_picture(dir + "/plot.png", &png));
    // The raster draws white on black, the PDF page black on white.
    for (unsigned char &c : png.rgb) c = static_cast<unsigned char>(255 - c);
    ASSERT_TRUE(render_pdf_at(dir + "/packed.pdf", png.width, png.height, &page));
    ASSERT_EQ(page.width, png.width);
    ASSERT_EQ(page.height, png.height);
    EXPECT_LT(mismatch(page, png, 0, 0), 0.001) << "share of differing pixels";
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(VectorWorkloads, CurvePdfRendersLikeItsPng) { expect_pdf_like_png(curve_workload); }

TEST(VectorWorkloads, MarkerPdfRendersLikeItsPng) { expect_pdf_like_png(marker_workload); }

// ---- Locale -------------------------------------------------------------------------

// A small plot with everything the writers put numbers into: axes with
// labels, a curve with markers, a colour change, a box, a wide line.
void small_plot()
{
    std::vector<double> x(2000), y(2000);
    for (int i = 0; i < 2000; ++i) {
        x[i] = i * 0.005;
        y[i] = std::sin(x[i] * 3.1) * 0.9;
    }
    name("t", "X");
    name("signal", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    color("RED");
    curve(x.data(), y.data(), 2000);
    color("BLUE");
    marker(21);
    incmrk(-50);
    curve(x.data(), y.data(), 2000);
    color("FORE");
    linwid(7);
    rlrec(1.0, 0.5, 2.5, 0.75);
    endgrf();
}

struct VectorFile {
    const char *device, *file;
    bool compressed;
};
const VectorFile kVectorFiles[] = {
    {"PDF", "plot.pdf", false}, {"PDF", "packed.pdf", true}, {"PS", "plot.ps", true}, {"EPS", "plot.eps", true},
    {"VXMF", "plot.met", true}, {"SVG", "plot.svg", true},    {"HPGL", "plot.plt", true},
};

TEST(VectorWorkloads, DecimalCommaLocaleChangesNoByte)
{
    const std::string plain = make_temp_dir(), comma = make_temp_dir(), locales = make_temp_dir();
    for (const VectorFile &f : kVectorFiles) make_file(plain, f.device, f.file, small_plot, f.compressed);
    const ChildResult r = run_child([&] {
        if (!use_decimal_comma_locale(locales)) return 77;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        if (std::string(probe) != "0,5") return 76;  // the locale is really in force
        for (const VectorFile &f : kVectorFiles) make_file(comma, f.device, f.file, small_plot, f.compressed);
        return 0;
    });
    if (r.exit_code == 77) {
        std::system(("rm -rf '" + plain + "' '" + comma + "' '" + locales + "'").c_str());
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    EXPECT_EQ(r.exit_code, 0) << r.out;
    for (const VectorFile &f : kVectorFiles) {
        const std::string a = read_file(plain + "/" + f.file), b = read_file(comma + "/" + f.file);
        EXPECT_GT(a.size(), 1000u) << f.file;
        EXPECT_TRUE(a == b) << f.file << " changes under the decimal comma";
    }
    std::system(("rm -rf '" + plain + "' '" + comma + "' '" + locales + "'").c_str());
}

// ---- Bad coordinates ------------------------------------------------------------------

// Points through the seam that are not numbers, infinite or far beyond the
// page and the int range, between ordinary ones, and a curve with gaps.
void bad_points()
{
    PlotState *s = qqgglb();
    const double w = s->page_width, h = s->page_height;
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 3e9, -3e9, 1e12, 2147483647.5};
    for (double b : bad) {
        xjdraw(s, w * 0.2, h * 0.2, 3);
        xjdraw(s, b, h * 0.5, 2);
        xjdraw(s, w * 0.5, b, 2);
        xjdraw(s, w * 0.7, h * 0.7, 2);
    }
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    nancrv("ON");
    const double x[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const double y[] = {0.1, NAN, 0.3, INFINITY, 0.5, -INFINITY, 1e300, 0.2, 0.4};
    curve(x, y, 9);
    endgrf();
}

// Every number token of a text format is a plain decimal number.
void expect_plain_numbers(const std::string &file, const std::string &text, const std::regex &number)
{
    std::string lowered(text.size(), ' ');
    for (size_t i = 0; i < text.size(); ++i) lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    EXPECT_EQ(lowered.find("nan"), std::string::npos) << file;
    EXPECT_EQ(lowered.find("inf"), std::string::npos) << file;
    size_t pos = 0;
    int checked = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of(" \n", pos);
        const std::string token = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '.')) continue;
        checked += 1;
        EXPECT_TRUE(std::regex_match(token, number)) << file << ": \"" << token << "\"";
    }
    EXPECT_GT(checked, 100) << file;
}

TEST(VectorWorkloads, BadCoordinatesNeverGiveBrokenNumbers)
{
    const std::string dir = make_temp_dir();
    const std::string pdf = make_file(dir, "PDF", "plot.pdf", bad_points, false);
    const Document doc = read_document(pdf);
    ASSERT_TRUE(doc.ok) << doc.error;
    expect_plain_numbers("PDF content", joined_content(doc), std::regex(R"(-?([0-9]+(\.[0-9]+)?|\.[0-9]+))"));
    // PostScript: the body after the prolog and the set-up.
    const std::string ps = make_file(dir, "PS", "plot.ps", bad_points);
    const size_t body = ps.find("initgraphics");
    ASSERT_NE(body, std::string::npos);
    expect_plain_numbers("PostScript", ps.substr(body), std::regex(R"(-?[0-9]+(\.[0-9]+)?)"));
    // The metafile: 10-character fields, 8 to a line, coordinates within 0..2.
    const std::string met = make_file(dir, "VXMF", "plot.met", bad_points);
    const std::vector<std::string> lines = split_lines(met);
    ASSERT_GT(lines.size(), 2u);
    const std::regex field(R"( *-?[0-9]+\.[0-9]{7})");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.empty()) continue;
        ASSERT_EQ(line.size() % 10, 0u) << "line " << i << ": " << line;
        for (size_t k = 0; k < line.size(); k += 10)
            EXPECT_TRUE(std::regex_match(line.substr(k, 10), field)) << "line " << i << ": " << line;
    }
    for (const char *word : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(met.find(word), std::string::npos) << word;
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
