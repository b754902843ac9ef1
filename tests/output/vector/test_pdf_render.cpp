// PDF pages rendered by poppler (pdftoppm): a test drawing through the
// device seam matches the PostScript rendering of the same drawing by
// Ghostscript, and pictures (placed images, the one-page raster PDF) come
// out upright with their colours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/pdf.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/vector/postscript.h"
#include "output/raster/raster_files.h"
#include "output/vector/test_pdf_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/child.h"
#include "support/seam_shapes.h"
#include "vexlar.h"

using namespace pdftest;

namespace {

bool have_renderers() { return have_program(kGs) && have_program(kPdftoppm); }

// ---- The test drawing through the seam ------------------------------------------

// Lines in colours, a dot, a polygon, a box, a triangle inside a clipping
// rectangle, a wide polyline with round caps: the same calls on both
// devices, except the line width, which each family takes in its own unit
// (1.417 points, 10 units of 1/20 mm).
void standard_drawing(PlotState *s, const std::function<void(PlotState *)> &wide)
{
    draw_seam_shapes(s, 20.0);
    const double w = s->page_width, h = s->page_height;
    qqsclr(s, 0x01800080);
    wide(s);
    xjdraw(s, w * 0.1, h * 0.9, 3);
    xjdraw(s, w * 0.3, h * 0.7, 2);
    xjdraw(s, w * 0.4, h * 0.9, 2);
}

void pdf_wide(PlotState *s)
{
    qqpdf2(s, 1.417, 0, 6);
    qqpdf2(s, 1, 0, 8);
}

void ps_wide(PlotState *s)
{
    psc_line_width(s, 10);
    psc_line_cap(s, 1);
}

std::string make_ps(const std::string &dir, const char *page)
{
    const std::string path = dir + "/plot.ps";
    run_in_process([&] {
        if (chdir(dir.c_str()) != 0) return 99;
        metafl("PS");
        setfil("plot.ps");
        setpag(page);
        // The drawing at the paper's lower left corner, as on the PDF page.
        hworig(0, 0);
        vxlini();
        standard_drawing(qqgglb(), ps_wide);
        vxlfin();
        return 0;
    });
    return path;
}

TEST(PdfRender, TestDrawingMatchesPostScript)
{
    if (!have_renderers()) GTEST_SKIP() << "gs or pdftoppm missing";
    for (const char *page : {"DA4P", "DA4L"}) {
        SCOPED_TRACE(page);
        Plot pdf;
        make_plot(pdf, [&] { setpag(page); }, [](PlotState *s) { standard_drawing(s, pdf_wide); }, true);
        expect_valid(pdf);
        if (!pdf.doc.ok) continue;
        Picture a, b;
        ASSERT_TRUE(render_pdf(pdf.path, &a));
        ASSERT_TRUE(render_ps(make_ps(pdf.dir, page), &b));
        const bool landscape = std::string(page) == "DA4L";
        if (landscape) a = turned_back(a);
        ASSERT_EQ(a.width, 553);
        ASSERT_EQ(a.height, 782);
        // The drawing starts at the lower left corner of A4 (842 points).
        const double m = mismatch(a, b, 0, 842 - a.height);
        EXPECT_LT(m, 0.001) << "share of differing pixels";
        // The drawing is there at all: red border, green polygon, blue box.
        long coloured = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y)[0] != a.at(x, y)[1] || a.at(x, y)[1] != a.at(x, y)[2]) coloured += 1;
        EXPECT_GT(coloured, 5000);
    }
}

// ---- Pictures --------------------------------------------------------------------------

// Each picture pixel's centre on the rendered page holds its colour.
void expect_picture(const Picture &page, const TestRaster &pic, double left, double top, double cell)
{
    for (int j = 0; j < pic.height; ++j)
        for (int i = 0; i < pic.width; ++i) {
            const int x = static_cast<int>(left + (i + 0.5) * cell), y = static_cast<int>(top + (j + 0.5) * cell);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < page.width && y < page.height) << i << "," << j;
            const unsigned char *got = page.at(x, y);
            const uint8_t *want = const_cast<TestRaster &>(pic).at(i, j);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << "pixel " << i << "," << j;
        }
}

TEST(PdfRender, PlacedImageIsUpright)
{
    if (!have_program(kPdftoppm)) GTEST_SKIP() << "pdftoppm missing";
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        const TestRaster f = f_picture();
        Plot p;
        make_plot(p, [] { setpag("DA4P"); },
                  [&](PlotState *s) {
                      qqpdf2(s, 7, 9, 10);
                      qqpdf7(s, f.px.data(), static_cast<int>(f.px.size()));
                      qqpdf2(s, 0, 0, 11);
                      qqpdf2(s, 100, 100, 12);
                      qqpdf2(s, 70, 90, 14);
                  },
                  compressed);
        expect_valid(p);
        if (!p.doc.ok) continue;
        Picture page;
        ASSERT_TRUE(render_pdf(p.path, &page));
        expect_picture(page, f, 100, page.height - 190, 10);
    }
}

// A picture of width x height with every pixel a colour of its own.
TestRaster gradient(int width, int height)
{
    TestRaster r(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = r.at(x, y);
            p[0] = static_cast<uint8_t>(20 + 25 * x);
            p[1] = static_cast<uint8_t>(30 + 30 * y);
            p[2] = static_cast<uint8_t>(x == 0 && y == 0 ? 255 : 90);
        }
    return r;
}

std::string raster_page(const std::string &dir, TestRaster &pic, int x, int y, int w, int h, int compress,
                        int *status)
{
    const std::string path = dir + "/raster.pdf";
    FILE *f = std::fopen(path.c_str(), "wb");
    ByteSink sink = vx_file_sink(f);
    *status = vx_pdf_raster_page(sink, pic.port(), x, y, w, h, 3900, 5600, compress);
    std::fclose(f);
    return path;
}

TEST(PdfRender, RasterPageFillsThePaperUpright)
{
    if (!have_program(kPdftoppm)) GTEST_SKIP() << "pdftoppm missing";
    const std::string dir = make_temp_dir();
    struct Case {
        const char *name;
        TestRaster pic;
        bool wide;
    } cases[] = {{"upright F", f_picture(), false}, {"wide picture", gradient(9, 7), true}};
    for (Case &c : cases) {
        for (int compress : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (compress ? " compressed" : ""));
            int status = -9;
            const std::string path = raster_page(dir, c.pic, 0, 0, c.pic.width, c.pic.height, compress, &status);
            ASSERT_EQ(status, 0);
            const Document doc = read_document(read_file(path));
            ASSERT_TRUE(doc.ok) << doc.error;
            const std::string page = doc.object(doc.pages()[0])->dict;
            EXPECT_NE(page.find("/MediaBox [0 0 553 794]"), std::string::npos) << page;
            EXPECT_EQ(page.find("/Rotate 90") != std::string::npos, c.wide);
            int rc = -1;
            if (have_program("/usr/bin/qpdf")) EXPECT_EQ((qpdf_check(path, &rc), rc), 0);
            Picture shown;
            ASSERT_TRUE(render_pdf(path, &shown));
            // 3900 x 5600 twentieths of a millimetre: 557.14 per pixel either
            // way, 78.97 points; the picture starts at the top left as shown.
            const double cell = 557.142857 * 0.1417322835;
            const double top = c.wide ? 0.0 : shown.height - c.pic.height * cell;
            expect_picture(shown, c.pic, 0, top, cell);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(PdfRender, RasterPageOfALandscapeRaster)
{
    // 800 x 600 pixels on the default paper: the MediaBox, the rotation and
    // the translation by the paper width.
    const std::string dir = make_temp_dir();
    TestRaster pic(800, 600);
    pic.fill(200, 100, 50);
    int status = -9;
    const std::string path = raster_page(dir, pic, 0, 0, 800, 600, 0, &status);
    ASSERT_EQ(status, 0);
    const Document doc = read_document(read_file(path));
    ASSERT_TRUE(doc.ok) << doc.error;
    const std::string page = doc.object(doc.pages()[0])->dict;
    EXPECT_NE(page.find("/MediaBox [0 0 553 794]\n/Parent 2 0 R\n/Rotate 90\n"), std::string::npos) << page;
    EXPECT_EQ(split_lines(doc.page_content(doc.pages()[0])),
              (std::vector<std::string>{"0.709 w", "2 J", "2 j", "q", "1 0 0 1 552.76 0.00 cm", "0 1 -1 0 0 0 cm",
                                        "737.01 0 0 552.76 0 0 cm", "/Image1 Do", "Q"}));
    const std::vector<int> images = doc.objects_with("/Subtype /Image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(doc.object(images[0])->data.size(), 800u * 600u * 3u);
    // A region of the raster, and refusals.
    TestRaster f = f_picture();
    raster_page(dir, f, 1, 1, 5, 7, 1, &status);
    EXPECT_EQ(status, 0);
    raster_page(dir, f, 0, 0, 0, 7, 1, &status);
    EXPECT_EQ(status, -2);
    FILE *full = std::fopen("/dev/full", "wb");
    ByteSink full_sink = vx_file_sink(full);
    EXPECT_EQ(vx_pdf_raster_page(full_sink, f.port(), 0, 0, 7, 9, 3900, 5600, 0), -1);
    std::fclose(full);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(PdfRender, ExpimgWritesTheRasterAsAOnePagePdf)
{
    // expimg "PDF" on a raster device: the picture read back from the
    // raster is what poppler shows, upright or turned, deflated or not.
    if (!have_program(kPdftoppm)) GTEST_SKIP() << "pdftoppm missing";
    struct Case {
        int width, height;
        bool compressed;
    } cases[] = {{40, 60, true}, {60, 40, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string dir = make_temp_dir();
        const ChildResult r = run_child([&] {
            if (chdir(dir.c_str()) != 0) return 99;
            metafl("VIRT");
            if (!c.compressed) pdfmod("OFF", "COMP");
            PlotState *s = qqgglb();
            s->win_place_mode = 2;
            s->win_user_width = c.width;
            s->win_user_height = c.height;
            vxlini();
            const int w = s->win_width, h = s->win_height;
            qqvfll(s, 0, 0, w - 1, h - 1, 4);
            qqvfll(s, w / 5, h / 6, w / 5 + w / 10, h - h / 6, 2);
            qqvfll(s, w / 5, h / 6, w / 2, h / 6 + h / 10, 3);
            qqvfll(s, w - 3, 0, w - 1, h - 1, 200);
            std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
            qqprdr(s, s->dev_code, rgb.data(), 0, 0, w, h, 1);
            FILE *f = std::fopen("raster.rgb", "wb");
            std::fwrite(rgb.data(), 1, rgb.size(), f);
            std::fclose(f);
            expimg("page.pdf", "PDF");
            vxlfin();
            return w == c.width && h == c.height ? 0 : 98;
        });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const std::string path = dir + "/page.pdf";
        const Document doc = read_document(read_file(path));
        ASSERT_TRUE(doc.ok) << doc.error << r.out;
        const std::vector<int> images = doc.objects_with("/Subtype /Image");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(doc.object(images[0])->dict.find("/FlateDecode") != std::string::npos, c.compressed);
        int rc = -1;
        if (have_program("/usr/bin/qpdf")) EXPECT_EQ((qpdf_check(path, &rc), rc), 0);
        TestRaster pic(c.width, c.height);
        const std::string rgb = read_file(dir + "/raster.rgb");
        ASSERT_EQ(rgb.size(), pic.px.size());
        std::copy(rgb.begin(), rgb.end(), pic.px.begin());
        EXPECT_EQ(doc.object(images[0])->data, rgb);
        Picture shown;
        ASSERT_TRUE(render_pdf(path, &shown));
        // 3900 x 5600 twentieths of a millimetre: 5600 / 60 per pixel; the
        // picture starts at the lower left corner as shown.
        const double cell = 5600.0 / 60 * 0.1417322835;
        expect_picture(shown, pic, 0, shown.height - c.height * cell, cell);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

} // namespace
