// Z-buffer output of whole plots: a scene of intersecting triangles against
// an independent numpy z-buffer, the devices that take or refuse it, its
// messages, resets and clears, and the page rasters of PostScript and PDF
// as pdfimages, qpdf and Ghostscript see them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "vexlar.h"

namespace {

// A plot on device with the 3D axis system -1..1 on every axis (user and
// absolute coordinates agree), no axes drawn.
PlotState *open_3d(const char *device, const std::string &file, const char *page = nullptr)
{
    metafl(device);
    setfil(file.c_str());
    filmod("DELE");
    imgfmt("RGB");
    if (page != nullptr) setpag(page);
    capture_stdout([] { vxlini(); });
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    return qqgglb();
}

uint32_t next_random(uint32_t &x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

struct SceneTriangle {
    double x[3], y[3], z[3];
    int colours[3];
};

// Large triangles through the middle of the box, so that most of them
// intersect others.
std::vector<SceneTriangle> scene(int n, uint32_t seed)
{
    std::vector<SceneTriangle> t(n);
    for (SceneTriangle &tri : t) {
        for (int i = 0; i < 3; ++i) {
            tri.x[i] = (next_random(seed) % 1800) / 1000.0 - 0.9;
            tri.y[i] = (next_random(seed) % 1800) / 1000.0 - 0.9;
            tri.z[i] = (next_random(seed) % 1800) / 1000.0 - 0.9;
            tri.colours[i] = 0x01000000 | static_cast<int>(next_random(seed) & 0xFFFFFF);
        }
    }
    return t;
}

// The pixel position and depth of an absolute point on the raster.
void to_pixel(PlotState *s, double x, double y, double z, double *u, double *v, double *d)
{
    double px, py, X, Y, Z, W;
    project_abs3d(s, x, y, z, &px, &py);
    qqgsc3(s, x, y, z, &X, &Y, &Z, &W);
    plot_to_raster(s, px, py, u, v);
    *d = Z / W;
}

TEST(ZBufferPlots, SceneEqualsAnIndependentZBuffer)
{
    const std::string dir = make_temp_dir();
    PlotState *s = open_3d("PNG", dir + "/scene.png");
    ASSERT_EQ(zbfini(), 0);
    std::ostringstream text;
    text << s->win_width << " " << s->win_height << "\n";
    for (const SceneTriangle &t : scene(14, 12345)) {
        zbftri(t.x, t.y, t.z, t.colours);
        for (int i = 0; i < 3; ++i) {
            double u, v, d;
            to_pixel(s, t.x[i], t.y[i], t.z[i], &u, &v, &d);
            const int c = t.colours[i];
            text << u << " " << v << " " << d << " " << (c & 0xFF) << " " << ((c >> 8) & 0xFF) << " "
                 << ((c >> 16) & 0xFF) << "\n";
        }
    }
    zbffin();
    capture_stdout([] { vxlfin(); });
    std::ofstream(dir + "/scene.txt") << text.str();
    int rc = 0;
    const std::string out = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR +
                                            "/tests/plot3d/zbuffer_reference.py " + dir + "/scene.txt " + dir +
                                            "/scene.png",
                                        &rc);
    ASSERT_EQ(rc, 0) << out;
    int compared = 0, mismatched = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "compared %d mismatched %d", &compared, &mismatched), 2) << out;
    EXPECT_EQ(mismatched, 0) << out;
    EXPECT_GT(compared, s->win_width * s->win_height / 2) << out;
}

TEST(ZBufferPlots, DevicesAndMessages)
{
    const std::string dir = make_temp_dir();
    for (const char *device : {"VXMF", "CGM", "HPGL", "WMF", "JAVA", "SVG", "IPE"}) {
        SCOPED_TRACE(device);
        open_3d(device, dir + "/refused");
        int result = -1;
        EXPECT_EQ(capture_stdout([&] { result = zbfini(); }),
                  " <<<< Warning 40: File format and output device are incompatible in zbfini!\n");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(qqgglb()->zbuf_active, 0);
        capture_stdout([] { vxlfin(); });
    }

    PlotState *s = open_3d("VIRT", dir + "/v");
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0};
    const int c[3] = {1, 1, 1};
    const std::string none = " <<<< Warning 115: No initialization of z-buffer in ";
    EXPECT_EQ(capture_stdout([] { zbflin(0, 0, 0, 1, 1, 1); }), none + "zbflin!\n");
    EXPECT_EQ(capture_stdout([&] { zbftri(x, y, z, c); }), none + "zbftri!\n");
    EXPECT_EQ(capture_stdout([] { zbffin(); }), " <<<< Warning 115: No initialization of z-buffer in zbffin!\n");
    EXPECT_EQ(capture_stdout([] { zbfres(); }), " <<<< Warning 115: No initialization of z-buffer in zbfres!\n");
    EXPECT_EQ(zbfini(), 0);
    EXPECT_EQ(s->win_record->zbuf_allocated, 1);
    EXPECT_EQ(s->image_mode_on, 1);
    int again = -1;
    EXPECT_EQ(capture_stdout([&] { again = zbfini(); }), " <<<< Warning 120: z-buffer is already in use in zbfini!\n");
    EXPECT_EQ(again, 1);
    zbffin();
    EXPECT_EQ(s->zbuf_active, 0);
    EXPECT_EQ(s->image_mode_on, 0);
    EXPECT_EQ(s->win_record->zbuf_allocated, 0);

    // OFF: the z-buffer path without depths; resets and clears say nothing.
    zbfmod("OFF");
    EXPECT_EQ(zbfini(), 0);
    EXPECT_EQ(s->win_record->zbuf_allocated, 0);
    EXPECT_EQ(capture_stdout([] {
                  zbfres();
                  zbfers();
              }),
              "");
    zbffin();
    zbfmod("ON");
    // An open z-buffer is ended by vxlfin.
    EXPECT_EQ(zbfini(), 0);
    capture_stdout([] { vxlfin(); });
    EXPECT_EQ(s->zbuf_active, 0);
    EXPECT_EQ(s->image_mode_on, 0);

    // Outside a 3D axis system the drawing routines refuse.
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    graf(0, 1, 0, 1, 0, 1, 0, 1);
    EXPECT_EQ(capture_stdout([] { zbflin(0, 0, 0, 1, 1, 1); }), " <<<< Warning 3: Incorrect level in zbflin!   ( 2)\n");
    qqgglb()->plot_level = 3;
    EXPECT_EQ(capture_stdout([] { zbflin(0, 0, 0, 1, 1, 1); }),
              " <<<< Warning 35: Confusion of graf3d and graf3 in zbflin!\n");
    qqgglb()->plot_level = 2;
    capture_stdout([] { vxlfin(); });
}

uint32_t pixel_at(int x, int y)
{
    int colour = 0;
    imgmod("RGB");
    rpixel(x, y, &colour);
    return static_cast<uint32_t>(colour) & 0xFFFFFF;
}

TEST(ZBufferPlots, ResetsClearsAndFlatColours)
{
    const std::string dir = make_temp_dir();
    // Two squares over the whole box face: near red, far green.
    const double x[3] = {-1, 1, -1}, y[3] = {-1, -1, 1};
    const double xb[3] = {1, 1, -1}, yb[3] = {-1, 1, 1};
    const double near_z[3] = {0.8, 0.8, 0.8}, far_z[3] = {-0.8, -0.8, -0.8};
    const int red[3] = {0x010000FF, 0x010000FF, 0x010000FF}, green[3] = {0x0100FF00, 0x0100FF00, 0x0100FF00};
    const int black[3] = {0, 0, 0};
    // The far square is large enough to lie behind every pixel of the
    // near one (the eye looks down on both).
    const double fx[3] = {-3, 3, -3}, fy[3] = {-3, -3, 3};
    const double fxb[3] = {3, 3, -3}, fyb[3] = {-3, 3, 3};
    auto square = [&](const double *z, const int *c) {
        const bool far = z[0] < 0;
        zbftri(far ? fx : x, far ? fy : y, z, c);
        zbftri(far ? fxb : xb, far ? fyb : yb, z, c);
    };
    double u, v, d;
    PlotState *s = open_3d("VIRT", dir + "/a");
    clip3d("NONE");
    to_pixel(s, 0.1, 0.1, 0.8, &u, &v, &d);
    const int cx = static_cast<int>(u), cy = static_cast<int>(v);

    // zbfres: the second surface is drawn over the first whatever the depths.
    zbfini();
    square(near_z, red);
    zbfres();
    square(far_z, green);
    EXPECT_EQ(pixel_at(cx, cy), 0x00FF00u);
    zbffin();

    // zbfers: the picture is cleared, but a surface behind the erased one
    // is still hidden where that one was nearer.
    zbfini();
    square(near_z, red);
    const uint32_t background = pixel_at(0, 0);
    zbfers();
    EXPECT_EQ(pixel_at(cx, cy), background);
    square(far_z, green);
    EXPECT_EQ(pixel_at(cx, cy), background);

    // Colour indices 0, 0, 0: colour 0 everywhere.
    zbfres();
    square(near_z, green);
    square(near_z, black);
    EXPECT_EQ(pixel_at(cx, cy), 0x000000u);
    zbffin();
    capture_stdout([] { vxlfin(); });
}

int image_field(const std::string &list, int column)
{
    std::istringstream in(list);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    std::istringstream fields(line);
    std::string v;
    for (int i = 0; i <= column; ++i) fields >> v;
    return std::atoi(v.c_str());
}

// The same scene on every device.
struct SceneRaster {
    int width = 0, height = 0;   // the page raster
    int x1, y1, x2, y2;          // its painted part
};

SceneRaster draw_scene()
{
    SceneRaster r;
    EXPECT_EQ(zbfini(), 0);
    r.width = qqgglb()->win_record->dev_pixel_width;
    r.height = qqgglb()->win_record->dev_pixel_height;
    for (const SceneTriangle &t : scene(6, 777)) zbftri(t.x, t.y, t.z, t.colours);
    qqvcrp(qqgglb(), &r.x1, &r.y1, &r.x2, &r.y2);
    zbffin();
    return r;
}

// The share of pixels that are not white.
double ink(const Picture &p)
{
    int64_t n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char *c = p.at(x, y);
            if (c[0] < 250 || c[1] < 250 || c[2] < 250) ++n;
        }
    return static_cast<double>(n) / (static_cast<double>(p.width) * p.height);
}

TEST(ZBufferPlots, PageRastersOfPostScriptAndPdf)
{
    const std::string dir = make_temp_dir();
    PlotState *s = open_3d("PDF", dir + "/page.pdf");
    const double pw = s->page_width, ph = s->page_height;
    const int saved_w = s->win_width;
    const SceneRaster pdf = draw_scene();
    EXPECT_EQ(pdf.width, static_cast<int>(pw * 1.5 * s->dev_resolution + 0.5));
    EXPECT_EQ(pdf.height, static_cast<int>(ph * 1.5 * s->dev_resolution + 0.5));
    EXPECT_EQ(s->win_width, saved_w);
    EXPECT_EQ(s->zbuf_raster_scale, 1.0);
    capture_stdout([] { vxlfin(); });
    ASSERT_LE(pdf.x1, pdf.x2);
    const std::string raw = read_file(dir + "/page.pdf");
    EXPECT_NE(raw.find("/Mask [255 255 255 255 255 255]"), std::string::npos);

    s = open_3d("PS", dir + "/page.ps");
    const SceneRaster post = draw_scene();
    EXPECT_EQ(post.width, static_cast<int>(pw * 1.5 * s->dev_resolution * 0.14173228346456693 + 0.5));
    EXPECT_EQ(post.height, static_cast<int>(ph * 1.5 * s->dev_resolution * 0.14173228346456693 + 0.5));
    capture_stdout([] { vxlfin(); });
    const std::string ps = read_file(dir + "/page.ps");
    EXPECT_NE(ps.find("/ImageType 4"), std::string::npos);
    EXPECT_NE(ps.find("/MaskColor [255 255 255]"), std::string::npos);
    EXPECT_NE(ps.find("/Width " + std::to_string(post.x2 - post.x1 + 1)), std::string::npos);

    if (!have_program("/usr/bin/pdfimages") || !have_program("/usr/bin/qpdf")) GTEST_SKIP() << "poppler is missing";
    int rc = 0;
    const std::string list = run_command("/usr/bin/pdfimages -list " + dir + "/page.pdf", &rc);
    ASSERT_EQ(rc, 0) << list;
    EXPECT_EQ(image_field(list, 3), pdf.x2 - pdf.x1 + 1) << list;
    EXPECT_EQ(image_field(list, 4), pdf.y2 - pdf.y1 + 1) << list;
    const std::string qdf = run_command("/usr/bin/qpdf --qdf --object-streams=disable " + dir + "/page.pdf -", &rc);
    EXPECT_NE(qdf.find("/Mask ["), std::string::npos);

    // Ghostscript shows the same drawing on both pages.
    if (!have_program(kGs)) GTEST_SKIP() << "Ghostscript is missing";
    Picture a, b;
    ASSERT_TRUE(render_pdf_gs(dir + "/page.pdf", &a));
    ASSERT_TRUE(render_ps(dir + "/page.ps", &b));
    const double page_share = ink(a), paper_share = ink(b) * (b.width * b.height) / (a.width * a.height);
    EXPECT_GT(page_share, 0.01);
    EXPECT_NEAR(page_share, paper_share, 0.02);
}

// The pixels of a that are painted (not white) while b has no painted pixel
// within one pixel, as a share of a's painted pixels.
double painted_apart(const Picture &a, const Picture &b)
{
    const auto painted = [](const Picture &p, int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
        const unsigned char *c = p.at(x, y);
        return c[0] < 250 || c[1] < 250 || c[2] < 250;
    };
    int64_t n = 0, apart = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!painted(a, x, y)) continue;
            ++n;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = painted(b, x + dx, y + dy);
            apart += !near;
        }
    return n > 0 ? static_cast<double>(apart) / n : 1.0;
}

// POST draws on white paper: its page raster is white where the scene left
// it, so that the masked picture shows the axes and lines drawn before it,
// as PS does on its white page, and no dark box around the scene.
TEST(ZBufferPlots, PaperPageShowsWhatLiesUnderThePicture)
{
    if (!have_program(kGs)) GTEST_SKIP() << "Ghostscript is missing";
    const std::string dir = make_temp_dir();
    Picture pages[2];
    const char *const devices[2] = {"PS", "POST"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(devices[i]);
        const std::string file = dir + "/" + devices[i] + ".ps";
        metafl(devices[i]);
        setfil(file.c_str());
        filmod("DELE");
        capture_stdout([] { vxlini(); });
        graf3d(-1, 1, -1, 0.5, -1, 1, -1, 0.5, -1, 1, -1, 0.5);
        endgrf();
        // Lines across the page, under the scene.
        for (int k = 0; k < 5; ++k) {
            strtpt(200, 300 + 350 * k);
            connpt(2700, 500 + 300 * k);
        }
        graf3d(-1, 1, -1, 0.5, -1, 1, -1, 0.5, -1, 1, -1, 0.5);
        draw_scene();
        capture_stdout([] { vxlfin(); });
        ASSERT_TRUE(render_ps(file, &pages[i]));
    }
    ASSERT_EQ(pages[0].width, pages[1].width);
    EXPECT_LT(painted_apart(pages[1], pages[0]), 0.03) << "POST paints where PS leaves the page";
    EXPECT_LT(painted_apart(pages[0], pages[1]), 0.03) << "PS paints where POST leaves the page";
}

} // namespace
