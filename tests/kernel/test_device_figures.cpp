// Symbols and frames on the devices: the screens and the memory raster draw
// plain symbols and upright frames themselves; rotation, user symbols,
// blanking regions, the OpenGL window's round symbols and frames that
// reach outside the clipping window take the strokes of the line pipeline.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/devices.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

int pix(double v) { return static_cast<int>(v + 0.5); }

std::vector<uint8_t> raster_bytes(const PlotState *s)
{
    const WindowRecord *w = s->win_record;
    const size_t n = static_cast<size_t>(w->dev_bytes_per_row) * w->dev_pixel_height;
    return std::vector<uint8_t>(w->dev_pixels, w->dev_pixels + n);
}

// Pixels that differ from the background (the pixel at 0, 0, which no
// test draws on), row by row; the raster's pending polyline is drawn first.
std::vector<std::pair<int, int>> painted(const PlotState *s)
{
    const WindowRecord *w = s->win_record;
    qqFlushBuffer(s->win_record, 0);
    std::vector<std::pair<int, int>> out;
    const int bpp = w->dev_bytes_per_row / w->dev_pixel_width;
    const uint8_t *bg = w->dev_pixels;
    for (int y = 0; y < w->dev_pixel_height; ++y)
        for (int x = 0; x < w->dev_pixel_width; ++x)
            if (std::memcmp(w->dev_pixels + static_cast<size_t>(y) * w->dev_bytes_per_row + x * bpp, bg, bpp) != 0)
                out.emplace_back(x, y);
    return out;
}

// A child process that opens a plot on the device and runs the body; the
// body's return value is the exit code, its output the child's output.
template <typename F> ChildResult on_device(const char *device, bool portrait, F body)
{
    return run_in_tempdir_child([&] {
        metafl(device);
        if (portrait) pagmod("PORT");
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        const int rc = body(s);
        vxlfin();
        return rc;
    });
}

TEST(DeviceSymbols, RasterDrawsPlainSymbolsItself)
{
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait);
        auto r = on_device("VIRT", portrait, [portrait](PlotState *s) {
            hsymbl(36);
            for (const int n : {3, 16, 21}) {
                erase();
                const int before = s->dev_vector_count;
                symbol(n, 1000, 800);
                if (s->dev_vector_count != before) return 10 + n;  // no strokes reached the seam
                const std::vector<uint8_t> native = raster_bytes(s);
                if (painted(s).empty()) return 40 + n;
                // The same symbol drawn by the raster at the pixel-mapped
                // centre, with the size in pixels.
                erase();
                const double r = s->dev_resolution;
                const int u = portrait ? pix(800 * r) : pix(1000 * r);
                const int v = portrait ? pix((s->page_width - 1000) * r) : pix(800 * r);
                qqvsym(s, n, u, v, pix(36 * r));
                if (raster_bytes(s) != native) return 70 + n;
            }
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
}

TEST(DeviceSymbols, StrokesWhereTheDeviceMayNotDrawThem)
{
    struct Case {
        const char *what;
        void (*setup)(PlotState *);
        bool native;
    } cases[] = {
        {"plain", [](PlotState *) {}, true},
        {"tiny angle counts as none", [](PlotState *) { symrot(0.0005); }, true},
        {"rotated 45 degrees", [](PlotState *) { symrot(45); }, false},
        {"user symbol for the number",
         [](PlotState *) {
             const double x[] = {-1, 1, 0}, y[] = {0, 0, 1};
             mysymb(x, y, 3, 5, 0);
         },
         false},
        {"user symbol for another number",
         [](PlotState *) {
             const double x[] = {-1, 1, 0}, y[] = {0, 0, 1};
             mysymb(x, y, 3, 6, 0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = on_device("VIRT", false, [&c](PlotState *s) {
            hsymbl(36);
            c.setup(s);
            const int before = s->dev_vector_count;
            symbol(5, 1000, 800);
            sendbf();
            const bool stroked = s->dev_vector_count > before;
            return stroked == !c.native ? 0 : 1;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }

    // Blanking regions need the strokes of the line pipeline, also where
    // the raster could draw the symbol: a region over the symbol cuts all
    // of them away, so the raster stays blank.
    auto r = on_device("VIRT", false, [](PlotState *s) {
        hsymbl(36);
        frame(0);
        shlrec(900, 700, 200, 200);
        symbol(5, 1000, 800);
        sendbf();
        return painted(s).empty() && s->shield_region_count == 1 ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(DeviceSymbols, ScreensAndTheOpenGLWindow)
{
    auto r = on_device("XWIN", false, [](PlotState *s) {
        hsymbl(36);
        const int code = s->dev_code;
        struct Case {
            int device, symbol;
            bool native;
        } cases[] = {
            {code, 3, true},    {code, 15, true},   {code, 21, true},  {DEV_GL, 16, true},
            {DEV_GL, 3, true},  {DEV_GL, 15, false}, {DEV_GL, 21, false}, {DEV_GL, 22, false},
            {DEV_GL, 23, false},
        };
        int rc = 0;
        for (const Case &c : cases) {
            s->dev_code = c.device;
            const int before = s->dev_vector_count;
            symbol(c.symbol, 1000, 800);
            sendbf();
            if ((s->dev_vector_count == before) != c.native) {
                std::printf("device %d symbol %d\n", c.device, c.symbol);
                rc = 1;
            }
        }
        s->dev_code = code;
        return rc;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// The pixel rectangles of a frame: the corners (a1, b1)..(a2, b2) grown by
// 0..n pixels (shrunk for an inward frame), one pixel wide each.
std::vector<std::pair<int, int>> frame_pixels(int a1, int b1, int a2, int b2, int n, int step)
{
    std::vector<std::vector<uint8_t>> on;
    int x0 = a1 - n - 1, y0 = b1 - n - 1;
    auto mark = [&](int x, int y) { on[y - y0][x - x0] = 1; };
    on.assign(b2 - b1 + 2 * n + 3, std::vector<uint8_t>(a2 - a1 + 2 * n + 3, 0));
    for (int j = 0; j <= n; ++j) {
        const int d = j * step;
        for (int x = a1 - d; x <= a2 + d; ++x) {
            mark(x, b1 - d);
            mark(x, b2 + d);
        }
        for (int y = b1 - d; y <= b2 + d; ++y) {
            mark(a1 - d, y);
            mark(a2 + d, y);
        }
    }
    std::vector<std::pair<int, int>> out;
    for (size_t y = 0; y < on.size(); ++y)
        for (size_t x = 0; x < on[y].size(); ++x)
            if (on[y][x]) out.emplace_back(static_cast<int>(x) + x0, static_cast<int>(y) + y0);
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return out;
}

TEST(DeviceFrames, RasterDrawsPixelRectangles)
{
    struct Case {
        int thickness;
        bool portrait;
    } cases[] = {{1, false}, {10, false}, {-10, false}, {10, true}, {-7, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.thickness) + (c.portrait ? " portrait" : " landscape"));
        auto r = on_device("VIRT", c.portrait, [&c](PlotState *s) {
            const int x = 500, y = 400, w = 1001, h = 601;
            const double res = s->dev_resolution;
            const int before = s->dev_vector_count;
            dframe(s, x, y, w, h, c.thickness, 0.0);
            sendbf();
            // Corners of the rectangle on the device, upper left first.
            int a1, b1, a2, b2;
            if (c.portrait) {
                a1 = pix(y * res);
                a2 = pix((y + h - 1) * res);
                b1 = pix((s->page_width - (x + w - 1)) * res);
                b2 = pix((s->page_width - x) * res);
            } else {
                a1 = pix(x * res);
                a2 = pix((x + w - 1) * res);
                b1 = pix(y * res);
                b2 = pix((y + h - 1) * res);
            }
            const int t = std::abs(c.thickness);
            const int n = pix((x + t - 1) * res) - pix(x * res);
            if (t == 10 && (n < 2 || n > 3)) return 2;  // about 10 plot units in pixels
            if (s->dev_vector_count - before != 4 * (n + 1)) return 3;
            const auto want = frame_pixels(a1, b1, a2, b2, n, c.thickness > 0 ? 1 : -1);
            const auto got = painted(s);
            if (got != want) {
                std::printf("%zu pixels, want %zu\n", got.size(), want.size());
                return 4;
            }
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
}

TEST(DeviceFrames, StrokesWhereTheDeviceMayNotDrawThem)
{
    struct Case {
        const char *what;
        const char *device;
        int x;
        double angle;
        bool native;
    } cases[] = {
        {"raster", "VIRT", 500, 0.0, true},
        {"raster, tiny angle", "VIRT", 500, 0.0005, true},
        {"raster, turned", "VIRT", 500, 30.0, false},
        {"raster, reaching left of the clipping window", "VIRT", 5, 0.0, false},
        {"screen", "XWIN", 500, 0.0, true},
        {"screen, turned", "XWIN", 500, 30.0, false},
        {"text metafile", "VXMF", 500, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = on_device(c.device, false, [&c](PlotState *s) {
            const double res = s->dev_resolution;
            const int n = pix((c.x + 9) * res) - pix(c.x * res);
            const int before = s->dev_vector_count;
            dframe(s, c.x, 400, 1001, 601, 10, c.angle);
            sendbf();
            const int draws = s->dev_vector_count - before;
            // Ten outlines of strokes draw far more than the few pixel
            // rectangles of the device path.
            const bool native = draws == 4 * (n + 1);
            std::printf("draws %d\n", draws);
            return native == c.native ? 0 : 1;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
}

// Other devices get closed outlines one tenth of a millimetre apart:
// 0, 1 and 2 plot units outside the rectangle with centimetres, eight
// outlines 1/2.54 apart with inches, and inside for a negative thickness.
TEST(DeviceFrames, OutlinesATenthOfAMillimetreApart)
{
    struct Case {
        double unit_factor;
        int thickness;
        size_t outlines;
        double step;
    } cases[] = {{1.0, 3, 3, 1.0}, {2.54, 3, 8, 1 / 2.54}, {1.0, -3, 3, -1.0}, {1.0, 0, 0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.unit_factor) + " " + std::to_string(c.thickness));
        // The factor is set for the frame alone: the metafile's reader
        // takes the page in centimetres.
        PlotRun run = run_plot([&c](PlotState *s) {
            s->page_unit_factor = c.unit_factor;
            dframe(s, 1000, 800, 201, 101, c.thickness, 0.0);
            qqstrk(s);
            s->page_unit_factor = 1.0;
            return 0;
        });
        ASSERT_EQ(run.strokes.size(), c.outlines);
        for (size_t i = 0; i < c.outlines; ++i) {
            const Stroke &st = run.strokes[i];
            const double d = i * c.step;
            ASSERT_EQ(st.points.size(), 5u) << "a closed outline";
            EXPECT_NEAR(st.points.front().first, st.points.back().first, 1e-3);
            const Box b = ink_within({st}, 0, 0, 3000, 3000);
            EXPECT_NEAR(b.x1, 1000 - d, 1e-3);
            EXPECT_NEAR(b.y1, 800 - d, 1e-3);
            EXPECT_NEAR(b.x2, 1200 + d, 1e-3);
            EXPECT_NEAR(b.y2, 900 + d, 1e-3);
        }
    }
}

// A text frame of any line spacing. A margin too large for the page,
// either way, puts every edge of the box off the page, however thick the
// frame is and whichever way it grows: every device's file is then the one
// without a frame. The box's corners never leave the int range, where the
// frame's arithmetic would overflow.
TEST(DeviceFrames, TextFrameOfAnyLineSpacingStaysOffThePage)
{
    constexpr double kMax = std::numeric_limits<double>::max(), kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *device;
        double spacing;
        int angle;
    };
    std::vector<Case> cases;
    for (const double spacing : {-1e9, 1e9, -kMax, kMax, -kInf, kInf})
        for (const int a : {0, 30, 180}) cases.push_back({"VXMF", spacing, a});
    for (const char *device : {"PS", "PDF", "SVG", "IPE", "CGM", "HPGL", "JAVA", "WMF", "EMF", "PNG"})
        for (const double spacing : {-1e9, 1e9}) cases.push_back({device, spacing, 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " linesp " << c.spacing << " angle " << c.angle);
        const auto page = [&c](int thickness) {
            const PlotRun run = run_plot(
                [&c, thickness](PlotState *) {
                    linesp(c.spacing);
                    frmess(thickness);
                    angle(c.angle);
                    messag("Frame", 1400, 1000);
                    return 0;
                },
                c.device, [] { setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1); });
            EXPECT_EQ(run.exit_code, 0) << run.out;
            // A CGM begins with the name of its file, in a temporary
            // folder of its own.
            const size_t name = run.file.find("plot.out");
            return name == std::string::npos ? run.file : run.file.substr(name);
        };
        const std::string plain = page(0);
        ASSERT_FALSE(plain.empty());
        EXPECT_TRUE(page(25) == plain) << "an outward frame shows";
        EXPECT_TRUE(page(-25) == plain) << "an inward frame shows";
    }
}

// A line spacing that is not a number gives no margin: the frame hugs the
// text as with a spacing of 1 instead of falling into the page's corner.
TEST(DeviceFrames, TextFrameOfSpacingNotANumberHasNoMargin)
{
    const auto page = [](double spacing) {
        return run_plot([spacing](PlotState *) {
            linesp(spacing);
            frmess(3);
            messag("Frame", 1400, 1000);
            return 0;
        });
    };
    const PlotRun none = page(std::numeric_limits<double>::quiet_NaN()), one = page(1.0);
    ASSERT_FALSE(one.strokes.empty());
    EXPECT_EQ(none.file, one.file);
    // The frame is about the text, nowhere near the page's corner.
    const Box b = ink_within(none.strokes, 0, 0, 2969, 2099);
    EXPECT_GT(b.x1, 1300);
    EXPECT_GT(b.y1, 900);
}

// The labels of a 3D axis system stand in the axis planes, seen in
// perspective, where even a frame far beyond the page has edges on it. A
// margin too large for the page is held at one size, so every spacing
// beyond it, to either side, draws one same frame.
TEST(DeviceFrames, FramedLabelsOfA3DAxisSystemWithAnyLineSpacing)
{
    constexpr double kMax = std::numeric_limits<double>::max(), kInf = std::numeric_limits<double>::infinity();
    const auto page = [](double spacing) {
        const PlotRun run = run_plot([spacing](PlotState *) {
            linesp(spacing);
            frmess(5);
            axspos(500, 1800);
            axslen(1800, 1400);
            name("X axis", "X");
            name("Y axis", "Y");
            name("Z axis", "Z");
            graf3d(-3.0, 3.0, -3.0, 1.0, -3.0, 3.0, -3.0, 1.0, -3.0, 3.0, -3.0, 1.0);
            endgrf();
            return 0;
        });
        EXPECT_EQ(run.exit_code, 0) << run.out;
        return run.file;
    };
    for (const double sign : {-1.0, 1.0}) {
        SCOPED_TRACE(sign);
        const std::string beyond = page(sign * 1e9);
        ASSERT_FALSE(beyond.empty());
        EXPECT_NE(beyond, page(1.5));
        EXPECT_EQ(page(sign * 1e12), beyond);
        EXPECT_EQ(page(sign * kMax), beyond);
        EXPECT_EQ(page(sign * kInf), beyond);
    }
}

TEST(DeviceFrames, FrameColourOnTheRaster)
{
    auto r = on_device("VIRT", false, [](PlotState *s) {
        color("RED");
        const int red = s->colour_current;
        s->axis_frame_colour = 0x0100FF00;  // explicit green
        dframe(s, 500, 400, 101, 101, 1, 0.0);
        sendbf();
        if (s->colour_current != red) return 1;  // restored
        int c = 0;
        qqvrpx(s, pix(500 * s->dev_resolution), pix(400 * s->dev_resolution), &c, 1);
        return (c & 0xFFFFFF) == 0x00FF00 ? 0 : 2;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
