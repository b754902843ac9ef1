// Image mode: its start and end, pixel and row access on palette and
// true-colour rasters, the image settings, and the image raster of
// PostScript and PDF pages as Ghostscript, poppler and pdfimages see it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "vexlar.h"

namespace {

// Steps a 32-bit xorshift state once per byte and keeps its low eight bits, so the same n and seed
// give the same bytes on each run. A zero state would stay zero and fill the vector with zeros;
// the small seeds used here keep it away from zero.
std::vector<uint8_t> pattern(std::size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
    for (auto &b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return v;
}

} // namespace

TEST(ImageMode, StartsOnceEndsOnceAndRefusesPictureLessDevices)
{
    open_image_plot("VIRT", 0, 20, 12);
    // The whole captured text is compared, so a second message or a stray line would fail the test
    // too.
    EXPECT_EQ(capture_stdout([] { wpixel(1, 1, 2); }), " <<<< Warning 55: No call to imgini in wpixel!\n");
    EXPECT_EQ(capture_stdout([] { imgini(); }), "");
    EXPECT_EQ(capture_stdout([] { imgini(); }), " <<<< Warning 54: No call to imgfin in imgini!\n");
    // The refused second imgini leaves image mode on, so the imgfin that follows still has a mode
    // to end and stays silent.
    EXPECT_EQ(qqgglb()->image_mode_on, 1);
    EXPECT_EQ(capture_stdout([] { imgfin(); }), "");
    EXPECT_EQ(capture_stdout([] { imgfin(); }), " <<<< Warning 55: No call to imgini in imgfin!\n");
    end_image_plot();

    const std::string dir = make_temp_dir();
    // These devices start a plot normally, but imgini is refused with warning 40 and the mode flag
    // must stay 0.
    for (const char *device : {"CGM", "HPGL", "SVG"}) {
        SCOPED_TRACE(device);
        metafl(device);
        setfil((dir + "/x").c_str());
        filmod("DELE");
        capture_stdout([] { vxlini(); });
        const std::string out = capture_stdout([] { imgini(); });
        EXPECT_NE(out.find("Warning 40"), std::string::npos) << out;
        EXPECT_EQ(qqgglb()->image_mode_on, 0);
        end_image_plot();
    }
}

TEST(ImageMode, PixelsRoundTripOnPaletteAndTrueColourRasters)
{
    // bytes is the size of one pixel in the caller's array, so the 7 x 5 block takes 35 bytes as
    // indexes and 105 as RGB.
    struct Case {
        int format;        // image format of the raster
        const char *mode;  // pixel data
        int bytes;
    } cases[] = {{0, "IND", 1}, {1, "RGB", 3}, {2, "IND", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("format ") + std::to_string(c.format) + " " + c.mode);
        PlotState *s = open_image_plot("VIRT", c.format, 20, 12);
        imgmod(c.mode);
        imgini();
        // The format doubles as the seed, which gives each raster data of its own.
        const auto data = pattern(static_cast<std::size_t>(7 * 5 * c.bytes), c.format);
        wpixls(data.data(), 3, 2, 7, 5);
        std::vector<uint8_t> back(data.size());
        rpixls(back.data(), 3, 2, 7, 5);
        EXPECT_EQ(back, data);
        std::vector<uint8_t> row(static_cast<std::size_t>(7 * c.bytes));
        rpxrow(row.data(), 3, 4, 7);
        // The block starts at picture row 2, so picture row 4 is its row 2. In RGB mode that row
        // begins at byte 2 * 7 * 3 = 42.
        EXPECT_EQ(0, std::memcmp(row.data(), data.data() + 2 * 7 * c.bytes, row.size()));
        // Single pixels: an explicit colour in RGB mode, an index otherwise.
        wpixel(0, 0, c.bytes == 3 ? 0x01302010 : 7);
        // The start value differs from both expected results, so a read that stores nothing is
        // noticed.
        int v = -1;
        rpixel(0, 0, &v);
        EXPECT_EQ(v, c.bytes == 3 ? 0x01302010 : 7);
        EXPECT_EQ(s->image_mode_on, 1);
        imgfin();
        end_image_plot();
    }
}

// Writes in index mode and reads the same pixels in RGB mode, which shows that a true-colour
// raster stores the colour looked up in the table and not the index.
TEST(ImageMode, IndexesOnATrueColourRasterBecomeTheirColours)
{
    PlotState *s = open_image_plot("VIRT", 1, 8, 4);
    imgini();
    const uint8_t idx[4] = {2, 3, 4, 200};
    wpxrow(idx, 0, 1, 4);
    // The pixel mode may change while image mode is on; it governs how the caller's array is read
    // or filled from here on.
    imgmod("RGB");
    uint8_t rgb[12];
    rpxrow(rgb, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        // A table entry holds red in bits 16 to 23, green in bits 8 to 15 and blue in the low
        // byte: 0x302010 gives 0x30, 0x20, 0x10.
        const int32_t e = s->colour_table[idx[i]];
        EXPECT_EQ(rgb[3 * i], (e >> 16) & 255) << i;
        EXPECT_EQ(rgb[3 * i + 1], (e >> 8) & 255) << i;
        EXPECT_EQ(rgb[3 * i + 2], e & 255) << i;
    }
    imgfin();
    end_image_plot();
}

TEST(ImageMode, RowsAndRectanglesAreCutAtThePicturesEdges)
{
    PlotState *s = open_image_plot("VIRT", 0, 12, 10);
    imgini();
    uint8_t ten[10];
    for (int i = 0; i < 10; ++i) ten[i] = static_cast<uint8_t>(20 + i);
    // Each case writes to a row of its own, so nothing left by an earlier case shows in its
    // result. With x = -5 the first five values fall outside and 25 lands in column 0; with x = 8
    // columns 8 to 11 take 20 to 23.
    struct RowCase {
        const char *name;
        int x, y, n;
        std::vector<int> row;  // the 12 pixels of row y afterwards
    } rows[] = {
        {"left cut", -5, 0, 10, {25, 26, 27, 28, 29, 0, 0, 0, 0, 0, 0, 0}},
        {"right cut", 8, 1, 10, {0, 0, 0, 0, 0, 0, 0, 0, 20, 21, 22, 23}},
        {"wholly left", -10, 2, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"at the right edge", 12, 3, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const RowCase &c : rows) {
        wpxrow(ten, c.x, c.y, c.n);
        std::vector<int> got;
        for (int x = 0; x < 12; ++x) {
            int v = 0;
            rpixel(x, c.y, &v);
            got.push_back(v);
        }
        EXPECT_EQ(got, c.row) << c.name;
    }
    // Rows outside the picture change nothing (and warn nothing).
    EXPECT_EQ(capture_stdout([&] {
                  // The picture has rows 0 to 9, so -1 and 10 are the nearest rows outside it on
                  // either side.
                  wpxrow(ten, 0, -1, 10);
                  wpxrow(ten, 0, 10, 10);
              }),
              "");

    // BOT: y names the bottom row; the array's first row lands there.
    uint8_t block[10 * 3];
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 3; ++k) block[3 * r + k] = static_cast<uint8_t>(100 + r);
    imgmod("BOT");
    // Array row r lands in picture row 9 - r: row 0 (value 100) at the bottom, row 9 (value 109)
    // at the top. Columns 9 to 11 just fit the width of 12.
    wpixls(block, 9, 9, 3, 10);
    int first = 0, last = 0;
    rpixel(9, 9, &first);
    rpixel(9, 0, &last);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 109);
    // Reading in BOT mode walks upwards too, so the block comes back whole.
    uint8_t back[10 * 3];
    rpixls(back, 9, 9, 3, 10);
    EXPECT_EQ(0, std::memcmp(back, block, sizeof back));
    // A rectangle partly below the picture keeps its rows inside.
    imgmod("TOP");
    // Picture rows 8 and 9 take array rows 0 and 1, hence 101 at row 9; the other eight array rows
    // are cut off.
    wpixls(block, 0, 8, 3, 10);
    int v = 0;
    rpixel(0, 9, &v);
    EXPECT_EQ(v, 101);

    // Reads are stricter than writes: a row or rectangle that leaves the picture is refused whole
    // with warning 58, not cut. The cases pass an edge by little, such as columns 5 to 12 in a
    // picture whose last column is 11.
    struct Refused {
        const char *name, *routine;
        std::function<void()> call;
    } refused[] = {
        {"at win_width", "rpixel", [&] { rpixel(s->win_width, 0, &v); }},
        {"above", "rpixel", [&] { rpixel(0, -1, &v); }},
        {"past the edge", "rpxrow", [&] { rpxrow(back, 5, 0, 8); }},
        {"left", "rpxrow", [&] { rpxrow(back, -1, 0, 2); }},
        {"below", "rpixls", [&] { rpixls(back, 0, 5, 2, 6); }},
        {"BOT above", "rpixls", [&] {
             imgmod("BOT");
             // Five rows upwards from row 3 would need rows 3, 2, 1, 0 and -1.
             rpixls(back, 0, 3, 2, 5);
             // The mode outlasts the call, so it is put back for the reads that follow.
             imgmod("TOP");
         }},
    };
    for (const Refused &c : refused)
        EXPECT_EQ(capture_stdout(c.call), std::string(" <<<< Warning 58: Array is out of screen in ") + c.routine + "!\n")
            << c.name;
    // A refused read must leave the caller's variable as it was.
    v = -7;
    capture_stdout([&] { rpixel(12, 0, &v); });
    EXPECT_EQ(v, -7);
    imgfin();
    end_image_plot();
}

TEST(ImageMode, TheTransparentColourIsNotWritten)
{
    open_image_plot("VIRT", 0, 6, 2);
    imgtpr(5);
    imgini();
    // Columns 0 and 2 hold the transparent index and keep the raster's 0, as does column 5 after
    // the wpixel below. Column 4 is not addressed at all.
    const uint8_t row[4] = {5, 6, 5, 7};
    wpxrow(row, 0, 0, 4);
    wpixel(5, 0, 5);
    uint8_t back[6];
    rpxrow(back, 0, 0, 6);
    EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{0, 6, 0, 7, 0, 0}));
    imgfin();
    end_image_plot();
}

TEST(ImageSettings, CheckTheirArgumentsAndKeepTheRest)
{
    PlotState *s = open_image_plot("VIRT", 0, 20, 12);
    // The two imgclp cases overrun the 20 x 12 picture: 15 + 6 = 21 columns and 10 + 4 = 14 rows.
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *warning;  // "" for none
    } cases[] = {
        {"imgbox negative x", [] { imgbox(-3, 5, 10, 10); }, "Warning 2: Incorrect parameter in imgbox!   ( -3)"},
        {"imgbox zero height", [] { imgbox(1, 5, 10, 0); }, "Warning 2: Incorrect parameter in imgbox!   ( 0)"},
        {"imgclp past the right edge", [] { imgclp(15, 0, 6, 4); }, "Warning 2: Incorrect parameter in imgclp!"},
        {"imgclp past the bottom", [] { imgclp(0, 10, 6, 4); }, "Warning 2: Incorrect parameter in imgclp!"},
        {"imgsiz zero", [] { imgsiz(0, 4); }, "Warning 2: Incorrect parameter in imgsiz!   ( 0)"},
        {"imgmod unknown", [] { imgmod("XYZ"); }, "Warning 2"},
    };
    for (const Case &c : cases) {
        const std::string out = capture_stdout(c.call);
        EXPECT_NE(out.find(c.warning), std::string::npos) << c.name << ": " << out;
    }
    // A refused call must not switch its setting on halfway.
    EXPECT_EQ(s->image_box_on, 0);
    EXPECT_EQ(s->image_clip_set, 0);
    EXPECT_EQ(s->image_size_on, 0);

    // This window ends exactly on the edges, 14 + 6 = 20 and 8 + 4 = 12, and is accepted.
    imgclp(14, 8, 6, 4);
    EXPECT_EQ(s->image_clip_set, 1);
    EXPECT_EQ(std::vector<int>(s->image_clip_rect, s->image_clip_rect + 4), (std::vector<int>{14, 8, 6, 4}));
    // Keywords are taken in lower case and with extra letters behind the part that decides.
    imgmod("bottom");
    EXPECT_EQ(s->image_bottom_first, 1);
    imgmod("rgbx");
    EXPECT_EQ(s->image_rgb_pixels, 1);
    imgsiz(40, 30);
    EXPECT_EQ(s->image_size_on, 1);
    end_image_plot();

    // imgfmt is a level-0 setting kept across plots; the others start anew.
    imgfmt("rgb");
    EXPECT_EQ(qqgglb()->image_format, 1);
    capture_stdout([] { imgfmt("XYZ"); });
    // An unknown keyword leaves the format chosen before it in force.
    EXPECT_EQ(qqgglb()->image_format, 1);
    imgfmt("BIL");
    EXPECT_EQ(qqgglb()->image_format, 2);
    s = open_image_plot("VIRT", 2, 20, 12);
    // The plot before this one had set these flags to 1, so zeros here prove the reset.
    EXPECT_EQ(s->image_rgb_pixels, 0);
    EXPECT_EQ(s->image_bottom_first, 0);
    EXPECT_EQ(s->image_size_on, 0);
    EXPECT_EQ(s->image_transparent_colour, -1);
    end_image_plot();
}

// ---- PostScript and PDF pages ---------------------------------------------

namespace {

// Copies the page's measures out of the plot state while the plot is open, so that a test can
// convert plot coordinates after the plot has ended. text is the finished output file.
struct PagePlot {
    std::string path, text;
    double resolution = 0;
    int page_w = 0, page_h = 0;
};

// A page on device with an image raster of 40 x 30 pixels, red with a blue
// first row, painted into the box (100, 200, 800, 600); before() runs at
// level 0.
PagePlot image_page(const char *device, const std::function<void()> &before, bool end_by_vxlfin = false,
                    const std::function<void()> &opened = nullptr)
{
    PagePlot p;
    p.path = make_temp_dir() + "/page";
    metafl(device);
    setfil(p.path.c_str());
    filmod("DELE");
    // Settings such as pagmod go here, ahead of vxlini; those that need an open plot, such as
    // imgtpr, go into opened().
    if (before) before();
    capture_stdout([] { vxlini(); });
    PlotState *s = qqgglb();
    p.resolution = s->dev_resolution;
    p.page_w = s->page_width;
    p.page_h = s->page_height;
    imgsiz(40, 30);
    imgbox(100, 200, 800, 600);
    if (opened) opened();
    imgmod("RGB");
    imgini();
    // Once image mode is on, the window width is that of the raster requested by imgsiz, not that
    // of the page.
    EXPECT_EQ(s->win_width, 40);
    std::vector<uint8_t> red(40 * 30 * 3);
    for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    // The first 40 pixels turn from red to blue, which lets a test tell the top of the image from
    // its bottom.
    for (int i = 0; i < 40; ++i) red[3 * i + 2] = 255, red[3 * i] = 0;
    wpixls(red.data(), 0, 0, 40, 30);
    // Without imgfin the plot ends with image mode still on, and ending the plot has to finish the
    // image.
    if (!end_by_vxlfin) imgfin();
    end_image_plot();
    p.text = read_file(p.path);
    return p;
}

// Loose thresholds, since a renderer may shift colours slightly.
bool reddish(const unsigned char *px) { return px[0] > 200 && px[1] < 60 && px[2] < 60; }
bool whitish(const unsigned char *px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; }

} // namespace

TEST(ImageRaster, PostScriptPageHoldsTheImageInItsBox)
{
    const PagePlot p = image_page("PS", nullptr);
    // This matrix maps the unit square to 40 x 30 samples with the first row on top: for y = 1 the
    // row is -30 + 30 = 0.
    EXPECT_NE(p.text.find("/ImageMatrix [40 0 0 -30 0 30] "), std::string::npos);
    EXPECT_NE(p.text.find("/ImageType 1 "), std::string::npos);
    EXPECT_NE(p.text.find("90 rotate "), std::string::npos);
    // Two neighbouring blue pixels in hexadecimal, from the first image row.
    EXPECT_NE(p.text.find("0000FF0000FF"), std::string::npos);
    EXPECT_NE(p.text.find("> grestore "), std::string::npos);
    // Without turning the page the image is placed upright.
    const PagePlot upright = image_page("PS", [] { pagmod("NONE"); });
    EXPECT_EQ(upright.text.find("90 rotate "), std::string::npos);
    // A transparent colour asks for the masked image type; vxlfin ends
    // image mode and embeds the image all the same.
    const PagePlot masked = image_page("PS", nullptr, true, [] { imgtpr(0x01FFFFFF); });
    EXPECT_NE(masked.text.find("/ImageType 4 \n/MaskColor [255 255 255] \n"), std::string::npos);
    EXPECT_NE(masked.text.find("> grestore "), std::string::npos);

    // The skip comes after the text checks, so those run even without Ghostscript.
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    for (const PagePlot *q : {&p, &upright}) {
        Picture pic;
        ASSERT_TRUE(render_ps(q->path, &pic));
        const bool turned = q->page_w > q->page_h && q != &upright;
        // Converts a plot position to a pixel of the rendered page. On a turned page plot y runs
        // across the sheet and plot x up it; on an upright one y is flipped against the page
        // height. The final subtraction from pic.height is needed because picture rows count
        // downwards.
        const auto at = [&](double x, double y) {
            const double u = turned ? y * q->resolution : x * q->resolution;
            const double v = turned ? x * q->resolution : (q->page_h - y) * q->resolution;
            const double f = 0.1417322835;
            return pic.at(static_cast<int>((150 + u) * f), static_cast<int>(pic.height - (200 + v) * f));
        };
        // The box spans x 100 to 900 and y 200 to 800, so the first point lies inside and the
        // others beyond its corner, its right side and its lower side.
        EXPECT_TRUE(reddish(at(500, 500)));
        EXPECT_TRUE(whitish(at(50, 50)));
        EXPECT_TRUE(whitish(at(950, 500)));
        EXPECT_TRUE(whitish(at(500, 850)));
    }
}

TEST(ImageRaster, PdfPageHoldsTheImageInItsBox)
{
    const PagePlot p = image_page("PDF", nullptr);
    const PagePlot masked = image_page("PDF", nullptr, true, [] { imgtpr(0x01FFFFFF); });
    EXPECT_NE(masked.text.find("/Mask ["), std::string::npos);
    if (!have_program(kPdftoppm) || !have_program("/usr/bin/pdfimages")) GTEST_SKIP() << "poppler is missing";
    int rc = 0;
    const std::string list = run_command("/usr/bin/pdfimages -list " + p.path, &rc);
    ASSERT_EQ(rc, 0) << list;
    std::istringstream in(list);
    std::string line;
    // pdfimages prints a title line and a rule first, so the third line read describes the first
    // image.
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    std::istringstream fields(line);
    std::string page, num, type, w, h, color;
    fields >> page >> num >> type >> w >> h >> color;
    EXPECT_EQ(type, "image");
    EXPECT_EQ(w, "40");
    EXPECT_EQ(h, "30");
    EXPECT_EQ(color, "rgb");

    Picture pic;
    ASSERT_TRUE(render_pdf(p.path, &pic));
    // The page is shown in landscape: plot units scale to the picture.
    const double f = static_cast<double>(pic.width) / (p.page_w + 1);
    // Plot y and picture rows both count downwards here, so no flip is needed.
    const auto at = [&](double x, double y) { return pic.at(static_cast<int>(x * f), static_cast<int>(y * f)); };
    EXPECT_TRUE(reddish(at(500, 500)));
    EXPECT_TRUE(whitish(at(50, 50)));
    EXPECT_TRUE(whitish(at(950, 500)));
    // The first image row is blue and lies at the top of the box.
    const unsigned char *top = at(500, 202);
    EXPECT_TRUE(top[2] > 200 && top[0] < 60) << int(top[0]) << " " << int(top[2]);
}

TEST(ImageRaster, FailureToStartLeavesTheSizesAlone)
{
    const std::string path = make_temp_dir() + "/big";
    metafl("PDF");
    setfil(path.c_str());
    capture_stdout([] { vxlini(); });
    PlotState *s = qqgglb();
    const int w = s->win_width, h = s->win_height;
    // Asks for 2^60 pixels, a raster that cannot be allocated.
    imgsiz(1 << 30, 1 << 30);
    const std::string out = capture_stdout([] { imgini(); });
    EXPECT_NE(out.find("Warning 53"), std::string::npos) << out;
    EXPECT_EQ(s->image_mode_on, 0);
    // A failed imgini must leave the window at the page's own size, while the size asked for stays
    // stored as a setting.
    EXPECT_EQ(s->win_width, w);
    EXPECT_EQ(s->win_height, h);
    EXPECT_EQ(s->image_size[0], 1 << 30);
    end_image_plot();
}
