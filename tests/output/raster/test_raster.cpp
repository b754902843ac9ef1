// The memory raster: creation by the raster devices, colours, the device
// polyline, rectangles, pixels, rows, reading, the painted box and the
// window cut.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

constexpr int kRed = 0x010000FF, kGreen = 0x0100FF00, kWhite = 0x01FFFFFF;

void attr(PlotState *s, int code, int value) { qqwwid(s, code, &value, 1); }

// VIRT and PPM plots: the raster size, its pixel format and the bits per
// pixel that the device reports.
TEST(RasterDevice, PlotRasterSizeAndFormat)
{
    struct Case {
        const char *device;
        bool portrait;
        int format;
        int width, height, true_colour, bits;
    } cases[] = {
        {"VIRT", false, 0, 853, 603, 0, 8}, {"VIRT", true, 0, 603, 853, 0, 8},
        {"VIRT", false, 1, 853, 603, 1, 24}, {"VIRT", false, 2, 853, 603, 0, 8},
        {"PPM", false, 0, 853, 603, 1, 24}, {"PPM", true, 0, 603, 853, 1, 24},
    };
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            metafl(c.device);
            PlotState *s = qqgglb();
            s->image_format = c.format;
            if (c.portrait) {
                s->page_width_units = 2099.0;
                s->page_height_units = 2969.0;
            }
            vxlini();
            const WindowRecord *w = s->win_record;
            std::printf("%d %d %d %d %d %d %d\n", s->win_width, s->win_height, w->dev_pixel_width,
                        w->dev_pixel_height, w->dev_true_colour, w->dev_bytes_per_row, getbpp());
            vxlfin();
            int files = 0;
            for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
            std::printf("files %d\n", files);
            return 0;
        });
        const int bpr = c.width * (c.true_colour ? 4 : 1);
        char want[128];
        std::snprintf(want, sizeof want, "%d %d %d %d %d %d %d\n", c.width, c.height, c.width, c.height,
                      c.true_colour, bpr, c.bits);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), want) << c.device << " format " << c.format;
        const bool virt = std::string(c.device) == "VIRT";
        EXPECT_NE(r.out.find(virt ? "files 0\n" : "files 1\n"), std::string::npos) << r.out;
    }
}

TEST(MemoryRaster, NewRasterIsBackground)
{
    for (bool tc : {false, true}) {
        for (bool white : {false, true}) {
            TestRasterRecord t(7, 5, tc, white);
            const std::vector<uint8_t> b = t.bytes();
            ASSERT_EQ(b.size(), 7u * 5 * (tc ? 4 : 1));
            for (size_t i = 0; i < b.size(); ++i) {
                const bool alpha = tc && i % 4 == 3;
                ASSERT_EQ(b[i], tc && white && !alpha ? 255 : 0) << "byte " << i;
            }
            int x1, y1, x2, y2;
            qqvcrp(t.get(), &x1, &y1, &x2, &y2);
            EXPECT_EQ(x1, 7);
            EXPECT_EQ(y1, 5);
            EXPECT_EQ(x2, -1);
            EXPECT_EQ(y2, -1);
        }
    }
}

TEST(MemoryRaster, EraseAndPaintedBox)
{
    TestRasterRecord t(20, 10, true, true);
    qqvpix(t.get(), 3, 7, kRed);
    qqvpix(t.get(), 15, 2, kGreen);
    int x1, y1, x2, y2;
    qqvcrp(t.get(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x2, 15);
    EXPECT_EQ(y2, 7);
    // A white pixel drawn on a white page is painted (A set) but lies in
    // the background for the box, which compares colours only.
    qqvfll(t.get(), 0, 0, 19, 9, kWhite);
    qqvpix(t.get(), 9, 9, kRed);
    qqvcrp(t.get(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 9);
    EXPECT_EQ(x2, 9);
    qqvers(t.get());
    EXPECT_EQ(t.painted_count(), 0);
}

TEST(MemoryRaster, ColourSelection)
{
    struct Case {
        bool true_colour;
        int colour;
        int index;      // -1: the index keeps its earlier value (5)
        uint32_t rgb;
    } cases[] = {
        {false, kRed, 2, 0xFF0000},
        {false, 0x010005FA, 2, 0xFF0000},     // (250, 5, 0): nearest red
        {false, 3, 3, 0x00FF00},
        {false, 259, 3, 0x00FF00},            // modulo 256
        {false, -253, 3, 0x00FF00},
        {true, 0x01332211, -1, 0x112233},     // explicit colours keep their components
        {true, 4, 4, 0x0000FF},
    };
    for (const Case &c : cases) {
        TestRasterRecord t(4, 4, c.true_colour);
        qqvclr(t.get(), 5);
        qqvclr(t.get(), c.colour);
        const WindowRecord *r = t.rec();
        EXPECT_EQ(r->dev_colour_value, c.colour);
        EXPECT_EQ(r->dev_colour_index, c.index < 0 ? 5 : c.index) << std::hex << c.colour;
        const uint32_t rgb = (r->dev_colour_rgb[0] << 16) | (r->dev_colour_rgb[1] << 8) | r->dev_colour_rgb[2];
        EXPECT_EQ(rgb, c.rgb) << std::hex << c.colour;
    }
}

TEST(MemoryRaster, NearestIndexRules)
{
    TestRasterRecord t(2, 2, false);
    auto table = make_table();
    table[0] = 0xFFFFFF;    // white at 0 and at 1
    table[255] = 0x000000;  // black only at the last entry
    table[10] = 0x640000;   // (100, 0, 0)
    table[11] = 0x780000;   // (120, 0, 0)
    qqvvlt(t.get(), 1, table.data());
    const WindowRecord *r = t.rec();
    EXPECT_EQ(qqGetIndex(r, 255, 255, 255), 0);
    EXPECT_EQ(qqGetIndex(r, 0, 0, 0), 255);
    // (110, 0, 0) lies halfway between entries 10 and 11: blue 0 searches
    // downwards and takes the higher one; (110, 0, 1) the lower one.
    EXPECT_EQ(qqGetIndex(r, 110, 0, 0), 11);
    EXPECT_EQ(qqGetIndex(r, 110, 0, 1), 10);
    // A small table: only the first 9 entries count.
    qqvvlt(t.get(), 0, table.data());
    EXPECT_EQ(qqGetIndex(r, 110, 0, 0), 2);
}

TEST(MemoryRaster, RectanglesAndPixels)
{
    TestRasterRecord t(12, 8, true);
    attr(t.get(), 19, 77);  // opacity byte of drawn pixels
    qqvfll(t.get(), -5, -5, 2, 1, 3);  // index on a true-colour raster: its entry
    EXPECT_EQ(t.rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(t.at(2, 1)[3], 77);
    EXPECT_FALSE(t.painted(3, 1));
    EXPECT_FALSE(t.painted(2, 2));
    // With clipping on the rectangle is cut to the clip rectangle; qqvpix
    // always keeps to it.
    t.clip(5, 2, 7, 4);
    qqvfll(t.get(), 0, 0, 11, 7, kRed);
    EXPECT_EQ(t.painted_count(), 6 + 9);
    qqvpix(t.get(), 8, 3, kRed);
    qqvpix(t.get(), 100, 3, kRed);
    EXPECT_FALSE(t.painted(8, 3));
    t.clip(5, 2, 7, 4, false);
    qqvfll(t.get(), 10, 6, 40, 40, kRed);
    EXPECT_TRUE(t.painted(11, 7));
    EXPECT_EQ(t.painted_count(), 6 + 9 + 4);

    // An explicit colour on a palette raster: its nearest index.
    TestRasterRecord p(4, 4, false);
    qqvfll(p.get(), 0, 0, 3, 3, 0x0100FF01);
    EXPECT_EQ(p.index(2, 2), 3);
}

TEST(MemoryRaster, ImagePixelsAndTransparentColour)
{
    for (bool tc : {false, true}) {
        TestRasterRecord t(6, 3, tc);
        attr(t.get(), 32, kGreen);  // explicit transparent colour
        qqvwpx(t.get(), 1, 1, kGreen);
        qqvwpx(t.get(), 2, 1, 3);   // index 3 is green too: compared by index
        qqvwpx(t.get(), 3, 1, kRed);
        qqvwpx(t.get(), 6, 1, kRed);
        qqvwpx(t.get(), -1, 1, kRed);
        EXPECT_FALSE(t.painted(1, 1));
        EXPECT_FALSE(t.painted(2, 1));
        EXPECT_EQ(t.rgb(3, 1), 0xFF0000u);
        EXPECT_EQ(t.painted_count(), 1);
        attr(t.get(), 32, 4);       // index 4 (blue) transparent
        qqvwpx(t.get(), 4, 1, 4);
        qqvwpx(t.get(), 5, 1, kGreen);
        EXPECT_FALSE(t.painted(4, 1));
        EXPECT_EQ(t.rgb(5, 1), 0x00FF00u);
    }
}

TEST(MemoryRaster, ImageRows)
{
    TestRasterRecord t(5, 3, false);
    const uint8_t rgb[3 * 6] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 200, 200, 255, 255, 0, 0, 255, 255};
    qqvrow(t.get(), rgb, -2, 1, 6, 1);  // starts left of the raster
    EXPECT_EQ(t.picture(0, 0, 4, 2), ".....\n####.\n.....\n");
    EXPECT_EQ(t.index(0, 1), 4);        // blue
    EXPECT_EQ(t.index(1, 1), 200);      // grey 200
    EXPECT_EQ(t.index(2, 1), 5);
    EXPECT_EQ(t.index(3, 1), 7);
    // A row reaching past the right edge does not spill into the next row.
    const uint8_t idx[4] = {2, 2, 2, 2};
    qqvrow(t.get(), idx, 3, 0, 4, 0);
    EXPECT_EQ(t.picture(0, 0, 4, 2), "...##\n####.\n.....\n");
    qqvrow(t.get(), idx, 0, 3, 4, 0);
    qqvrow(t.get(), idx, 0, -1, 4, 0);
    // Transparent pixels of a row are skipped.
    attr(t.get(), 32, 2);
    const uint8_t mix[5] = {3, 2, 3, 2, 3};
    qqvrow(t.get(), mix, 0, 2, 5, 0);
    EXPECT_EQ(t.picture(0, 2, 4, 2), "#.#.#\n");

    TestRasterRecord c(3, 1, true);
    attr(c.get(), 32, kRed);
    qqvrow(c.get(), rgb, 0, 0, 3, 1);
    EXPECT_FALSE(c.painted(0, 0));
    EXPECT_EQ(c.rgb(1, 0), 0x00FF00u);
    // An index row on true colour: its entry; red's index is transparent
    // too (the nearest index of the explicit transparent colour).
    const uint8_t green_blue[2] = {3, 2};
    qqvrow(c.get(), green_blue, 0, 0, 2, 0);
    EXPECT_EQ(c.rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(c.rgb(1, 0), 0x00FF00u);
}

TEST(MemoryRaster, Reading)
{
    TestRasterRecord t(4, 3, true);
    qqvpix(t.get(), 1, 0, 0x01030201);
    qqvpix(t.get(), 2, 2, 6);
    int v = -1;
    qqvrpx(t.get(), 1, 0, &v, 1);
    EXPECT_EQ(v, 0x01030201);
    qqvrpx(t.get(), 2, 2, &v, 0);
    EXPECT_EQ(v, 6);
    qqvrpx(t.get(), 4, 0, &v, 1);
    EXPECT_EQ(v, 0);
    qqvrpx(t.get(), 0, -1, &v, 0);
    EXPECT_EQ(v, 0);

    // Rows from the bottom upwards, with pixels outside read as zeros.
    uint8_t buf[3 * 3 * 3];
    std::memset(buf, 0xAA, sizeof buf);
    qqvrdr(t.get(), buf, 1, 2, 3, -3, 1);
    const uint8_t want[27] = {0, 0, 0, 255, 128, 0, 0, 0, 0,   // row 2: 1, 2 (orange), 3
                              0, 0, 0, 0, 0, 0, 0, 0, 0,       // row 1
                              1, 2, 3, 0, 0, 0, 0, 0, 0};      // row 0
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 27), std::vector<uint8_t>(want, want + 27));
    uint8_t ix[4];
    qqvrdr(t.get(), ix, 1, 2, 2, 1, 0);
    EXPECT_EQ(ix[1], 6);
    qqvrdr(t.get(), ix, -2, 0, 4, 1, 0);
    EXPECT_EQ(ix[0], 0);
    EXPECT_EQ(ix[3], 0);

    TestRasterRecord p(2, 1, false);
    qqvpix(p.get(), 1, 0, 7);
    qqvrpx(p.get(), 1, 0, &v, 1);
    EXPECT_EQ(v, 0x01FFFF00);  // cyan's entry
}

TEST(MemoryRaster, WindowCut)
{
    TestRasterRecord t(10, 8, true);
    qqvpix(t.get(), 4, 3, kRed);
    int status = 0;
    const int bad[][4] = {{-1, 0, 2, 2}, {0, 8, 1, 1}, {9, 0, 2, 1}, {0, 5, 1, 4}, {0, 0, 0, 3}};
    for (const auto &w : bad) {
        qqvwin(t.get(), w[0], w[1], w[2], w[3], &status);
        EXPECT_EQ(status, -3);
    }
    EXPECT_EQ(t.width(), 10);
    qqvwin(t.get(), 3, 2, 5, 4, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.width(), 5);
    EXPECT_EQ(t.height(), 4);
    EXPECT_EQ(t.rec()->dev_bytes_per_row, 20);
    EXPECT_EQ(t.rec()->dev_clip_rect[2], 4);
    EXPECT_EQ(t.rec()->dev_clip_rect[3], 3);
    EXPECT_EQ(t.picture(0, 0, 4, 3), ".....\n.#...\n.....\n.....\n");
}

TEST(MemoryRaster, RowConversion)
{
    const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dst[6];
    for (int type : {4, 7}) {
        qqGetRowRGB(src, dst, 2, type);
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));
    }
    for (int type : {5, 6}) {
        qqGetRowRGB(src, dst, 2, type);
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
    }
}

TEST(DevicePolyline, MovesDrawsAndDots)
{
    TestRasterRecord t(10, 5, false);
    qqvclr(t.get(), 2);
    qqvdrw(t.get(), 3, 3, 2);  // a draw without a start point
    qqvdrw(t.get(), 6, 3, 2);
    qqFlushBuffer(t.rec(), 0);
    EXPECT_EQ(t.painted_count(), 0);
    qqvdrw(t.get(), 1, 1, 3);  // a move followed by a draw to the same pixel
    qqvdrw(t.get(), 1, 1, 2);
    qqvdrw(t.get(), 5, 1, 3);  // a lone move draws nothing
    qqFlushBuffer(t.rec(), 0);
    EXPECT_EQ(t.picture(0, 0, 9, 2), "..........\n.#........\n..........\n");
    // The next operation draws the pending line first, in its own colour.
    qqvdrw(t.get(), 2, 3, 3);
    qqvdrw(t.get(), 8, 3, 2);
    qqvclr(t.get(), 4);
    qqvdrw(t.get(), 8, 4, 2);
    qqFlushBuffer(t.rec(), 0);
    for (int x = 2; x <= 8; ++x) EXPECT_EQ(t.index(x, 3), x == 8 ? 4 : 2) << x;
    EXPECT_EQ(t.index(8, 4), 4);
}

// A polyline of more than 100 points is drawn in pieces that join without
// a gap: the result equals the same line drawn in one piece.
TEST(DevicePolyline, FullBufferContinues)
{
    std::vector<int> xs, ys;
    for (int i = 0; i < 250; ++i) {
        xs.push_back(10 + (i * 7) % 300);
        ys.push_back(10 + (i * i) % 180);
    }
    TestRasterRecord a(320, 200, false), b(320, 200, false);
    qqvclr(a.get(), 3);
    qqvclr(b.get(), 3);
    qqvdrw(a.get(), xs[0], ys[0], 3);
    for (size_t i = 1; i < xs.size(); ++i) qqvdrw(a.get(), xs[i], ys[i], 2);
    qqFlushBuffer(a.rec(), 0);
    qqvdraw(b.rec(), xs.data(), ys.data(), static_cast<int>(xs.size()));
    EXPECT_EQ(a.bytes(), b.bytes());
    EXPECT_GT(a.painted_count(), 1000);
}

// After qqvfin nothing may reach the released buffer: the routines do
// nothing and reads give zeros (AddressSanitizer watches).
TEST(MemoryRaster, NothingAfterRelease)
{
    TestRasterRecord t(10, 10, true);
    qqvdrw(t.get(), 1, 1, 3);
    qqvdrw(t.get(), 8, 8, 2);
    qqvfin(t.get());
    EXPECT_EQ(qqvptr(t.get()), nullptr);
    qqvdrw(t.get(), 5, 5, 2);
    qqFlushBuffer(t.rec(), 0);
    qqvfll(t.get(), 0, 0, 9, 9, 3);
    qqvpix(t.get(), 1, 1, 3);
    qqvers(t.get());
    qqvsym(t.get(), 21, 5, 5, 9);
    int n = 11;
    qqwwid(t.get(), 11, &n, 1);
    double x[3] = {0, 9, 0}, y[3] = {0, 0, 9};
    int overflow = 1;
    qqvpol(t.get(), x, y, 3, &overflow);
    EXPECT_EQ(overflow, 0);
    uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
    qqvrdr(t.get(), buf, 0, 0, 2, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), std::vector<uint8_t>(6, 0));
    int v = 7;
    qqvrpx(t.get(), 0, 0, &v, 1);
    EXPECT_EQ(v, 0);
}

} // namespace
