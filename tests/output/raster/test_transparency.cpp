// Raster transparency: the opacity and its limits, the devices and places
// where blending is refused, the blending rule on white and black pages,
// automatic blending of figures against blocks, a block still open at
// vxlfin, and devices without transparency that draw exactly as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/window_record.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/transparency.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

constexpr int kRed = 0x010000FF, kBlue = 0x01FF0000;

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream &operator<<(std::ostream &os, const Pixel &p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel pixel(PlotState *s, int x, int y)
{
    const WindowRecord *r = s->win_record;
    const uint8_t *p = r->dev_image + static_cast<size_t>(y) * r->dev_bytes_per_row + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A plot on the virtual raster (no file): true colour or palette, on a
// white or black page; messages on standard output.
PlotState *open_raster(bool true_colour, bool white)
{
    metafl("VIRT");
    PlotState *s = qqgglb();
    s->image_format = true_colour ? 1 : 0;
    s->screen_mode_request = white ? 2 : 0;
    vxlini();
    errmod("PROT", "OFF");
    return s;
}

TEST(Transparency, OpacityValues)
{
    PlotState *s = open_raster(true, true);
    const struct {
        double x;
        int stored;
        const char *message;
    } cases[] = {
        {0.5, 128, ""},
        {1.0, 255, ""},
        {0.0, 0, ""},
        {-0.001, 0, ""},  // -0.255 + 0.5 truncates to 0
        {0.25, 64, ""},
        {1.01, 64, " <<<< Warning 2: Incorrect parameter in tprval!   ( 258)\n"},
        {-0.01, 64, " <<<< Warning 2: Incorrect parameter in tprval!   ( -2)\n"},
        {NAN, 64, " <<<< Warning 2: Incorrect parameter in tprval!\n"},
        {1e300, 64, " <<<< Warning 2: Incorrect parameter in tprval!\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(capture_stdout([&] { tprval(c.x); }), c.message);
        EXPECT_EQ(s->colour_alpha, c.stored);
        EXPECT_EQ(s->win_record->dev_alpha, c.stored);
    }
    // Every plot starts opaque.
    vxlfin();
    metafl("VIRT");
    vxlini();
    EXPECT_EQ(s->colour_alpha, 255);
    EXPECT_EQ(s->win_record->dev_alpha, 255);
    vxlfin();
}

TEST(Transparency, DevicesThatCannotBlend)
{
    const struct {
        const char *device;
        int format;
        std::string message;  // of tprval and of tprini
    } cases[] = {
        {"POST", 0, "Warning 169: Output format must be a raster format"},
        {"PDF", 0, "Warning 169: Output format must be a raster format"},
        {"VXMF", 0, "Warning 169: Output format must be a raster format"},
        {"HPGL", 0, "Warning 169: Output format must be a raster format"},
        {"VIRT", 0, "Warning 170: Output format must be in RGB mode"},
        {"PNG", 0, "Warning 170: Output format must be in RGB mode"},
        {"VIRT", 1, ""},
        {"PNG", 1, ""},
        {"PPM", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.format));
        auto r = run_in_tempdir_child([&c] {
            metafl(c.device);
            qqgglb()->image_format = c.format;
            vxlini();
            errmod("PROT", "OFF");
            PlotState *s = qqgglb();
            tprval(0.5);
            tprini();
            std::printf("alpha %d depth %d\n", s->colour_alpha, s->colour_alpha_depth);
            vxlfin();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0);
        if (c.message.empty()) {
            EXPECT_EQ(r.out, "alpha 128 depth 1\n");
        } else {
            EXPECT_EQ(r.out, " <<<< " + c.message + " in tprval!\n <<<< " + c.message +
                                 " in tprini!\nalpha 255 depth 0\n");
        }
    }
}

TEST(Transparency, MisplacedBlocks)
{
    PlotState *s = open_raster(true, true);
    EXPECT_EQ(capture_stdout([] { tprfin(); }), " <<<< Warning 174: Transparency is not in use in tprfin!\n");
    tprini();
    EXPECT_EQ(capture_stdout([] { tprini(); }), " <<<< Warning 171: Transparency is already in use in tprini!\n");
    EXPECT_EQ(s->colour_alpha_depth, 1);
    s->image_mode_on = 1;
    EXPECT_EQ(capture_stdout([] { tprfin(); }),
              " <<<< Warning 172: Routine cannot be used between IMGINI and IMGFIN in tprfin!\n");
    EXPECT_EQ(s->colour_alpha_depth, 1);
    s->zbuf_active = 1;  // the z-buffer blends in image mode
    EXPECT_EQ(capture_stdout([] { tprfin(); }), "");
    EXPECT_EQ(s->colour_alpha_depth, 0);
    s->zbuf_active = 0;
    EXPECT_EQ(capture_stdout([] { tprini(); }),
              " <<<< Warning 172: Routine cannot be used between IMGINI and IMGFIN in tprini!\n");
    EXPECT_EQ(s->colour_alpha_depth, 0);
    s->image_mode_on = 0;
    vxlfin();
}

// One red square blended at opacity 128 onto what the page holds at
// (10, 10), with the background mode given.
struct BlendCase {
    const char *what;
    bool white;
    const char *background;  // tprmod BACK
    int under;               // colour painted opaque before, or -1
    double opacity;
    Pixel want;
};

TEST(Transparency, BlendingRule)
{
    const BlendCase cases[] = {
        {"white page, OPAQ", true, "OPAQ", -1, 0.5, {255, 126, 126, 128}},
        {"white page, NOOP: untouched page taken over", true, "NOOP", -1, 0.5, {255, 0, 0, 128}},
        {"NOOP over a painted pixel blends", true, "NOOP", kBlue, 0.5, {128, 0, 126, 128}},
        {"OPAQ over a painted pixel", true, "OPAQ", kBlue, 0.5, {128, 0, 126, 128}},
        {"black page, OPAQ", false, "OPAQ", -1, 0.5, {128, 0, 0, 128}},
        {"black page, NOOP", false, "NOOP", -1, 0.5, {255, 0, 0, 128}},
        {"opacity 255 is opaque", true, "OPAQ", kBlue, 1.0, {255, 0, 0, 255}},
        {"opacity 0.1", true, "OPAQ", -1, 0.1, {255, 228, 228, 26}},
    };
    for (const BlendCase &c : cases) {
        SCOPED_TRACE(c.what);
        PlotState *s = open_raster(true, c.white);
        if (c.under != -1) qqvfll(s, 0, 0, 40, 40, c.under);
        tprmod(c.background, "BACK");
        tprval(c.opacity);
        tprini();
        qqvfll(s, 5, 5, 20, 20, kRed);
        // Nothing reaches the picture before the block ends.
        EXPECT_EQ(pixel(s, 10, 10), (c.under == -1 ? Pixel{c.white ? 255 : 0, c.white ? 255 : 0, c.white ? 255 : 0, 0}
                                                    : Pixel{0, 0, 255, 255}));
        tprfin();
        EXPECT_EQ(pixel(s, 10, 10), c.want);
        EXPECT_EQ(pixel(s, 30, 30).a, c.under == -1 ? 0 : 255) << "outside the square";
        EXPECT_EQ(s->win_record->dev_pixels, s->win_record->dev_image);
        vxlfin();
    }
}

// Two overlapping red squares drawn with areaf at opacity 128: the pixel
// of each square alone and of their overlap.
struct Squares {
    Pixel single, overlap;
};

Squares two_squares(bool automatic, bool block)
{
    PlotState *s = open_raster(true, true);
    color("RED");
    shdpat(16);
    tprval(0.5);
    if (automatic) tprmod("AUTO", "FIGU");
    if (block) tprini();
    const int ax[4] = {100, 1100, 1100, 100}, ay[4] = {100, 100, 1100, 1100};
    const int bx[4] = {600, 1600, 1600, 600}, by[4] = {600, 600, 1600, 1600};
    areaf(ax, ay, 4);
    areaf(bx, by, 4);
    if (block) tprfin();
    Squares q{pixel(s, nxpixl(300, 300), nypixl(300, 300)), pixel(s, nxpixl(800, 800), nypixl(800, 800))};
    vxlfin();
    return q;
}

TEST(Transparency, FiguresBlendedOneByOneOrAsABlock)
{
    // AUTO outside a block: the second square is laid over the first.
    Squares q = two_squares(true, false);
    EXPECT_EQ(q.single, (Pixel{255, 126, 126, 128}));
    EXPECT_EQ(q.overlap, (Pixel{255, 62, 62, 128}));
    // Inside a block the group is blended once.
    q = two_squares(true, true);
    EXPECT_EQ(q.single, (Pixel{255, 126, 126, 128}));
    EXPECT_EQ(q.overlap, (Pixel{255, 126, 126, 128}));
    // NOAU outside a block: opaque colours, the opacity only in A.
    q = two_squares(false, false);
    EXPECT_EQ(q.single, (Pixel{255, 0, 0, 128}));
    EXPECT_EQ(q.overlap, (Pixel{255, 0, 0, 128}));
}

TEST(Transparency, NestedGroupsBlendOnce)
{
    PlotState *s = open_raster(true, true);
    tprval(0.5);
    qqalpha(s, 1);
    qqalpha(s, 1);
    qqvfll(s, 5, 5, 20, 20, kRed);
    qqalpha(s, 2);
    EXPECT_EQ(s->colour_alpha_depth, 1);
    EXPECT_EQ(pixel(s, 10, 10), (Pixel{255, 255, 255, 0})) << "the inner end blends nothing";
    qqvfll(s, 10, 10, 30, 30, kRed);
    qqalpha(s, 2);
    EXPECT_EQ(s->colour_alpha_depth, 0);
    EXPECT_EQ(pixel(s, 10, 10), (Pixel{255, 126, 126, 128}));
    qqalpha(s, 2);  // nothing open: nothing happens
    EXPECT_EQ(s->colour_alpha_depth, 0);
    // The layer is kept for the next group, clean.
    const uint8_t *layer = s->win_record->dev_alpha_layer;
    qqalpha(s, 1);
    EXPECT_EQ(s->win_record->dev_pixels, layer);
    qqalpha(s, 2);
    EXPECT_EQ(pixel(s, 10, 10), (Pixel{255, 126, 126, 128}));
    vxlfin();
}

TEST(Transparency, OpenBlockBlendedBeforeTheFileIsWritten)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    auto r = run_in_tempdir_child([] {
        metafl("PPM");
        setfil("block.ppm");
        qqgglb()->screen_mode_request = 2;
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        tprval(0.5);
        tprini();
        qqvfll(s, 5, 5, 20, 20, kRed);
        vxlfin();
        int rc = 0;
        const std::string px = run_python("from PIL import Image\nimport sys\n"
                                          "print(Image.open(sys.argv[1]).convert('RGB').getpixel((10, 10)))\n",
                                          {"block.ppm"}, &rc);
        std::printf("%s", px.c_str());
        return rc;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "(255, 126, 126)\n");
}

// The same drawing with and without the transparency calls gives the same
// bytes on a device that cannot blend.
std::vector<uint8_t> pdf_of_squares(bool with_transparency)
{
    std::vector<uint8_t> bytes;
    auto r = run_in_tempdir_child([&] {
        metafl("PDF");
        setfil("squares.pdf");
        vxlini();
        errmod("PROT", "OFF");
        color("RED");
        shdpat(16);
        if (with_transparency) {
            tprmod("AUTO", "FIGU");
            tprmod("NOOP", "BACK");
            tprval(0.5);
            tprini();
        }
        const int x[4] = {100, 1100, 1100, 100}, y[4] = {100, 100, 1100, 1100};
        areaf(x, y, 4);
        if (with_transparency) tprfin();
        vxlfin();
        const std::vector<uint8_t> file = read_bytes("squares.pdf");
        std::fwrite(file.data(), 1, file.size(), stdout);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

TEST(Transparency, DevicesWithoutTransparencyDrawAsBefore)
{
    const std::vector<uint8_t> plain = pdf_of_squares(false);
    std::vector<uint8_t> with = pdf_of_squares(true);
    // The refusals are printed before the file.
    const std::string refusals = " <<<< Warning 169: Output format must be a raster format in tprval!\n"
                                 " <<<< Warning 169: Output format must be a raster format in tprini!\n"
                                 " <<<< Warning 174: Transparency is not in use in tprfin!\n";
    ASSERT_GT(with.size(), refusals.size());
    EXPECT_EQ(std::string(with.begin(), with.begin() + static_cast<long>(refusals.size())), refusals);
    with.erase(with.begin(), with.begin() + static_cast<long>(refusals.size()));
    EXPECT_GT(plain.size(), 100u);
    EXPECT_TRUE(plain == with);

    // A palette raster takes no layer: a group draws straight into the picture.
    PlotState *s = open_raster(false, true);
    qqalpha(s, 1);
    EXPECT_EQ(s->win_record->dev_alpha_layer, nullptr);
    qqvfll(s, 5, 5, 20, 20, 3);
    qqalpha(s, 2);
    int c = 0;
    qqvrpx(s, 10, 10, &c, 0);
    EXPECT_EQ(c, 3);
    vxlfin();
}

} // namespace
