// Image files in plots: ldimg against PIL's decode in every layout and its
// sizes and refusals, mapimg onto a 2D axis system, grfimg's checks and
// its projection onto the 3D plane, and the image branch of incfil.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/images/image_place.h"
#include "output/bmp_test_bytes.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "support/heap_watch.h"
#include "vexlar.h"

namespace {

// PNG files made by PIL in several modes, and the RGB bytes PIL decodes
// them to ("NAME.rgb").
struct PilImages {
    std::string dir;
    bool made = false;
    bool ensure()
    {
        if (made) return true;
        if (!have_pil()) return false;
        dir = make_lasting_temp_dir();
        int rc = 0;
        const std::string out = run_python(
            "import sys, random\n"
            "from PIL import Image\n"
            "d = sys.argv[1]\n"
            "r = random.Random(5)\n"
            "def save(name, im):\n"
            "    im.save(d + '/' + name + '.png')\n"
            "    open(d + '/' + name + '.rgb', 'wb').write(Image.open(d + '/' + name + '.png').convert('RGB').tobytes())\n"
            "rgb = Image.new('RGB', (10, 4))\n"
            "rgb.putdata([(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(40)])\n"
            "save('rgb', rgb)\n"
            "save('grey', rgb.convert('L'))\n"
            "save('palette', rgb.quantize(7))\n"
            "save('bilevel', rgb.convert('1'))\n"
            "rgba = rgb.convert('RGBA')\n"
            "rgba.putalpha(128)\n"
            "save('rgba', rgba)\n"
            "odd = Image.new('RGB', (3, 3))\n"
            "odd.putdata([(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(9)])\n"
            "save('odd', odd)\n"
            "f = Image.new('RGB', (7, 9), (0, 0, 255))\n"
            "for y in range(1, 8): f.putpixel((1, y), (255, 0, 0))\n"
            "for x in range(1, 6): f.putpixel((x, 1), (255, 0, 0))\n"
            "for x in range(1, 4): f.putpixel((x, 4), (255, 0, 0))\n"
            "save('f', f)\n"
            "for ext in ('bmp', 'gif', 'tif'): f.save(d + '/f.' + ext)\n"
            "stripe = Image.new('RGB', (4, 1))\n"
            "stripe.putdata([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)])\n"
            "save('stripe', stripe)\n",
            {dir}, &rc);
        made = rc == 0;
        return made;
    }
    std::string png(const char *name) const { return dir + "/" + name + ".png"; }
    std::vector<uint8_t> rgb(const char *name) const { return read_bytes(dir + "/" + name + ".rgb"); }
};

PilImages g_images;

#define NEED_IMAGES() \
    if (!g_images.ensure()) GTEST_SKIP() << "python3 with PIL missing"

uint32_t pixel(PlotState *s, int x, int y)
{
    uint8_t p[3];
    qqvrdr(s, p, x, y, 1, 1, 1);
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

} // namespace

TEST(Ldimg, EqualsPilsDecodeInEveryLayout)
{
    NEED_IMAGES();
    for (const char *name : {"rgb", "grey", "palette", "bilevel", "rgba", "odd"}) {
        const std::vector<uint8_t> want = g_images.rgb(name);
        const std::size_t n = want.size() / 3;
        ASSERT_GT(n, 0u);
        for (int nc : {-1, 0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(name) + " nc " + std::to_string(nc));
            const int size = ldimg(g_images.png(name).c_str(), nullptr, 0, nc);
            const std::size_t expect = nc == 0 ? 3 * n : nc == -1 ? (3 * n + 1) / 2 : n;
            ASSERT_EQ(size, static_cast<int>(expect));
            std::vector<short> a(static_cast<std::size_t>(size) + 4, -1);
            ASSERT_EQ(ldimg(g_images.png(name).c_str(), a.data(), size, nc), size);
            // Nothing is written past the size returned.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(a[static_cast<std::size_t>(size) + k], -1);
            std::vector<uint8_t> got;
            if (nc == -1) {
                got.assign(reinterpret_cast<uint8_t *>(a.data()), reinterpret_cast<uint8_t *>(a.data()) + 3 * n);
                EXPECT_EQ(got, want);
                continue;
            }
            for (std::size_t k = 0; k < n; ++k) {
                if (nc == 0) {
                    EXPECT_EQ(a[k], want[3 * k]);
                    EXPECT_EQ(a[n + k], want[3 * k + 1]);
                    EXPECT_EQ(a[2 * n + k], want[3 * k + 2]);
                } else {
                    EXPECT_EQ(a[k], want[3 * k + nc - 1]);
                }
            }
        }
    }
}

TEST(Ldimg, SizesAndRefusals)
{
    NEED_IMAGES();
    const std::string rgb = g_images.png("rgb");  // 10 x 4
    EXPECT_EQ(ldimg(rgb.c_str(), nullptr, 0, 0), 120);
    EXPECT_EQ(ldimg(rgb.c_str(), nullptr, 0, -1), 60);
    EXPECT_EQ(ldimg(rgb.c_str(), nullptr, 0, 2), 40);
    std::vector<short> a(200, -1);
    const std::string dir = make_temp_dir();
    write_bytes(dir + "/text.txt", {'h', 'e', 'l', 'l', 'o'});
    // A PNG whose header claims more pixels than the reader takes.
    std::vector<uint8_t> huge = read_bytes(rgb);
    huge[16] = 0x7F;
    write_bytes(dir + "/huge.png", huge);
    struct Case {
        const char *name;
        std::string file;
        int nmax, nc;
        const char *message;
    } cases[] = {
        {"array too small", rgb, 119, 0, "Not enough space in array"},
        {"missing file", dir + "/none.png", 0, 0, "Warning 36"},
        {"not an image", dir + "/text.txt", 0, 0, "Warning 56"},
        {"component 4", rgb, 0, 4, "Warning 2"},
        {"component -2", rgb, 0, -2, "Warning 2"},
        {"negative nmax", rgb, -1, 0, "Warning 2"},
        {"header beyond the reader's limits", dir + "/huge.png", 0, 0, "Warning 53"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int got = -1;
        const std::string out = capture_stdout([&] {
            errmod("ALL", "ON");
            got = ldimg(c.file.c_str(), a.data(), c.nmax, c.nc);
        });
        EXPECT_EQ(got, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    EXPECT_EQ(a[0], -1);
}

TEST(Mapimg, DrawsEachPixelAsARectangleOfTheAxisSystem)
{
    NEED_IMAGES();
    PlotState *s = open_image_plot("VIRT", 1, 600, 424);
    // A 7 x 9 picture on an axis system of 0..7 by 0..9; pixel (j, i) lies
    // around user point (j + 0.5, 8.5 - i): the picture upright.
    axspos(100, 1900);
    axslen(2100, 1800);
    graf(0.0, 7.0, 0.0, 1.0, 0.0, 9.0, 0.0, 1.0);
    capture_stdout([&] { mapimg(g_images.png("f").c_str(), 1.0, 0.0, 0.0, -1.0, 0.5, 8.5); });
    const auto f = g_images.rgb("f");
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 7; ++j) {
            double px, py;
            px = s->axis_pos[0] + (j + 0.5) / 7.0 * (s->axis_length[0] - 1);
            py = s->axis_pos[1] - (8.5 - i) / 9.0 * (s->axis_length[1] - 1);
            const uint8_t *w = f.data() + 3 * (i * 7 + j);
            EXPECT_EQ(pixel(s, static_cast<int>(px * s->dev_resolution), static_cast<int>(py * s->dev_resolution)),
                      static_cast<uint32_t>(w[0]) << 16 | w[1] << 8 | w[2])
                << j << "," << i;
        }
    }
    end_image_plot();
}

// On an elliptical map a pixel whose user rectangle lies wholly beyond the
// map's longitudes is left out; a pixel partly inside is drawn. The plot's
// pattern (the empty pattern 0 here) neither thins the picture's triangles
// nor changes.
TEST(Mapimg, EllipticalMapsLeaveOutPixelsBeyondTheirWindow)
{
    NEED_IMAGES();
    const int w = 600, h = 424;
    PlotState *s = open_image_plot("VIRT", 1, w, h);
    projct("HAMM");
    capture_stdout([] { grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0); });
    // Pixel j spans longitudes 100 j - 300 .. 100 j - 200 and latitudes
    // -30..30: the red pixel 0 lies wholly left of -180.
    capture_stdout([&] { mapimg(g_images.png("stripe").c_str(), 100.0, 0.0, 0.0, 60.0, -250.0, 0.0); });
    EXPECT_EQ(s->pattern_current, 0);
    std::vector<uint8_t> row(3 * w);
    int red = 0, green = 0, blue = 0, yellow = 0;
    for (int y = 0; y < h; ++y) {
        qqvrdr(s, row.data(), 0, y, w, 1, 1);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = static_cast<uint32_t>(row[3 * x]) << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
            red += c == 0xff0000;
            green += c == 0x00ff00;
            blue += c == 0x0000ff;
            yellow += c == 0xffff00;
        }
    }
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_GT(blue, 0);
    EXPECT_GT(yellow, 0);
    end_image_plot();
}

TEST(Grfimg, NeedsThePlaneAndAPicture)
{
    NEED_IMAGES();
    open_image_plot("VIRT", 1, 100, 80);
    EXPECT_NE(capture_stdout([] { grfimg(g_images.png("f").c_str()); }).find("Warning 34"), std::string::npos);
    end_image_plot();

    const std::string dir = make_temp_dir();
    metafl("PS");
    setfil((dir + "/p.ps").c_str());
    capture_stdout([] { vxlini(); });
    qqgglb()->plot3d_plane_state = 1;
    EXPECT_NE(capture_stdout([] { grfimg(g_images.png("f").c_str()); }).find("Warning 40"), std::string::npos);
    end_image_plot();
}

TEST(Grfimg, ProjectsOntoThePlane)
{
    NEED_IMAGES();
    PlotState *s = open_image_plot("VIRT", 1, 120, 110);
    const double r = s->dev_resolution;
    // A plane whose projection is the identity on plot coordinates: the
    // picture's pixels land 10 pixels apart from pixel (10, 20) on.
    s->plot3d_plane_state = 1;
    const double plane[9] = {10 / r, 20 / r, 0, 60 / r, 0, 0, 0, 80 / r, 0};
    std::copy(plane, plane + 9, s->plot3d_plane);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) s->view3d_matrix[i][c] = i == c ? 1.0 : 0.0;
    s->view3d_matrix[1][1] = -1.0;
    s->view3d_scale = 1.0;
    s->view3d_centre[0] = 0;
    s->view3d_centre[1] = 0;
    EXPECT_EQ(capture_stdout([] { grfimg(g_images.png("f").c_str()); }), "");
    EXPECT_EQ(s->image_mode_on, 0);
    const auto f = g_images.rgb("f");
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 7; ++j) {
            const int u = 10 + 10 * j, v = 20 + 10 * i;
            const uint8_t *w = f.data() + 3 * (i * 7 + j);
            EXPECT_EQ(pixel(s, u, v), static_cast<uint32_t>(w[0]) << 16 | w[1] << 8 | w[2]) << j << "," << i;
        }
    end_image_plot();
}

TEST(IncludedImages, DrawIntoTheBoxAndRestoreTheSettings)
{
    NEED_IMAGES();
    PlotState *s = open_image_plot("VIRT", 1, 60, 40);
    imgmod("BOT");
    const double r = s->dev_resolution;
    const int bx = static_cast<int>(10 / r), by = static_cast<int>(5 / r);
    EXPECT_EQ(qqincfil(s, g_images.png("f").c_str(), PROBE_PNG, bx, by, 100, 100, 7, 9), 0);
    EXPECT_EQ(s->image_mode_on, 0);
    EXPECT_EQ(s->image_box_on, 0);
    EXPECT_EQ(s->image_size_on, 0);
    EXPECT_EQ(s->image_rgb_pixels, 0);
    EXPECT_EQ(s->image_bottom_first, 1);
    const int x0 = static_cast<int>(bx * r + 0.5), y0 = static_cast<int>(by * r + 0.5);
    EXPECT_EQ(pixel(s, x0, y0), 0x0000FFu);
    EXPECT_EQ(pixel(s, x0 + 1, y0 + 1), 0xFF0000u);

    // An include window outside the picture is refused by name.
    s->file_include_window_set = 1;
    const int32_t window[4] = {50, 30, 40, 40};
    std::copy(window, window + 4, s->file_include_window);
    std::string out = capture_stdout([&] { qqincfil(s, g_images.png("f").c_str(), PROBE_PNG, bx, by, 100, 100, 7, 9); });
    EXPECT_NE(out.find("clipping window is outside of image"), std::string::npos) << out;
    EXPECT_EQ(s->win_width, 60);
    end_image_plot();
}

// The image branch of incfil on a raster, for a file of every reader: an
// include window at its own size in the box, the scalings PAGE (the box's
// size in pixels) and VIEW (the whole picture), a window scaled into the
// box. The picture is painted exactly there, with the window's corners at
// its corners; unscaled, pixel for pixel.
TEST(IncludedImages, WindowsAndScalingsOfEveryFormat)
{
    NEED_IMAGES();
    struct Mode {
        const char *name, *scaling;
        int window[4];  // x, y, width, height; width 0 for none
    } modes[] = {
        {"a window at its own size", "OFF", {1, 1, 5, 4}},
        {"the box's size", "PAGE", {0, 0, 0, 0}},
        {"a window into the box's size", "ON", {1, 0, 4, 5}},
        {"the whole picture", "VIEW", {0, 0, 0, 0}},
    };
    const auto f = g_images.rgb("f");
    constexpr uint32_t kGreen = 0x00FF00u;
    for (const char *ext : {"png", "bmp", "gif", "tif"}) {
        for (const Mode &m : modes) {
            SCOPED_TRACE(std::string(ext) + ": " + m.name);
            PlotState *s = open_image_plot("VIRT", 1, 60, 40);
            qqvfll(s, 0, 0, 59, 39, 3);
            const double r = s->dev_resolution;
            frame(0);
            filbox(static_cast<int>(10 / r), static_cast<int>(s->page_height / 2), static_cast<int>(30 / r),
                   static_cast<int>(15 / r));
            const bool window = m.window[2] > 0;
            if (window) filwin(m.window[0], m.window[1], m.window[2], m.window[3]);
            filopt(m.scaling, "SCAL");
            const std::string path = g_images.dir + "/f." + ext;
            EXPECT_EQ(capture_stdout([&] { incfil(path.c_str()); }), "");
            filopt("OFF", "SCAL");
            const int wx = window ? m.window[0] : 0, wy = window ? m.window[1] : 0;
            const int ww = window ? m.window[2] : 7, wh = window ? m.window[3] : 9;
            const auto source = [&](int x, int y) {
                const uint8_t *p = f.data() + 3 * ((wy + y) * 7 + wx + x);
                return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            };
            const int32_t *box = s->file_include_box;
            int x0 = static_cast<int>(box[0] * r + 0.5), y0 = static_cast<int>(box[1] * r + 0.5), nw = ww, nh = wh;
            if (std::strcmp(m.scaling, "VIEW") == 0) {
                x0 = y0 = 0;
                nw = 60;
                nh = 40;
            } else if (std::strcmp(m.scaling, "OFF") != 0) {
                nw = static_cast<int>(box[2] * r + 0.5);
                nh = static_cast<int>(box[3] * r + 0.5);
            }
            int outside = 0, unequal = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 60; ++x) {
                    const bool in = x >= x0 && x < x0 + nw && y >= y0 && y < y0 + nh;
                    if (in != (pixel(s, x, y) != kGreen)) ++outside;
                    if (in && nw == ww && nh == wh && pixel(s, x, y) != source(x - x0, y - y0)) ++unequal;
                }
            EXPECT_EQ(outside, 0) << x0 << "," << y0 << " " << nw << "x" << nh;
            EXPECT_EQ(unequal, 0);
            EXPECT_EQ(pixel(s, x0, y0), source(0, 0));
            EXPECT_EQ(pixel(s, x0 + nw - 1, y0), source(ww - 1, 0));
            EXPECT_EQ(pixel(s, x0, y0 + nh - 1), source(0, wh - 1));
            EXPECT_EQ(pixel(s, x0 + nw - 1, y0 + nh - 1), source(ww - 1, wh - 1));
            end_image_plot();
        }
    }
}

// A damaged image is reported as such, with or without an include window;
// only a window outside the image gets the window's message.
TEST(IncludedImages, DamagedFilesAreNoWindowError)
{
    NEED_IMAGES();
    const std::vector<uint8_t> whole = read_bytes(g_images.png("f"));
    const std::string cut = g_images.dir + "/cut.png";
    write_bytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size()) - 20));
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        PlotState *s = open_image_plot("VIRT", 1, 60, 40);
        if (window) filwin(0, 0, 3, 3);
        const std::string out = capture_stdout([&] { incfil(cut.c_str()); });
        EXPECT_NE(out.find("Syntax error in image file"), std::string::npos) << out;
        EXPECT_EQ(out.find("clipping window"), std::string::npos) << out;
        end_image_plot();
    }
}

// A file of each format cut after 60 % of its bytes is reported as damaged,
// and what its reader decoded before the damage stays drawn: whole rows
// from the top, each as the whole file draws it (a BMP, stored bottom up,
// is refused before any row).
TEST(IncludedImages, CutFilesOfEveryFormat)
{
    if (!have_pil()) GTEST_SKIP() << "python3 with PIL missing";
    const std::string dir = make_temp_dir();
    int rc = 0;
    run_python("import sys\n"
               "from PIL import Image\n"
               "im = Image.new('RGB', (100, 100))\n"
               "im.putdata([(2 * y + 20, 230 - 2 * y, (37 * y + x // 10) % 200 + 20)\n"
               "            for y in range(100) for x in range(100)])\n"
               "for ext in ('bmp', 'gif', 'png', 'tif'): im.save(sys.argv[1] + '/whole.' + ext, interlace=False)\n",
               {dir}, &rc);
    ASSERT_EQ(rc, 0);
    // The picture's area of a raster after incfil (none for an empty name),
    // without the frame around the page.
    const auto draw = [](const std::string &file, std::string *out) {
        PlotState *s = open_image_plot("VIRT", 1, 120, 120);
        *out = capture_stdout([&] {
            frame(0);
            if (!file.empty()) incfil(file.c_str());
        });
        std::vector<uint32_t> picture;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) picture.push_back(pixel(s, x, y));
        end_image_plot();
        return picture;
    };
    std::string out;
    const std::vector<uint32_t> blank = draw("", &out);
    for (const char *ext : {"bmp", "gif", "png", "tif"}) {
        SCOPED_TRACE(ext);
        const std::string whole = dir + "/whole." + ext, cut = dir + "/cut." + ext;
        const std::vector<uint8_t> bytes = read_bytes(whole);
        write_bytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 6 / 10)));
        const std::vector<uint32_t> want = draw(whole, &out);
        ASSERT_EQ(out, "");
        const std::vector<uint32_t> got = draw(cut, &out);
        EXPECT_EQ(out, " <<<< Warning 123: Syntax error in image file in incfil!\n");
        int rows = 0;
        const auto row = [](const std::vector<uint32_t> &p, int y) { return p.begin() + 100 * y; };
        while (rows < 100 && std::equal(row(got, rows), row(got, rows + 1), row(want, rows))) ++rows;
        for (size_t k = 100 * static_cast<size_t>(rows); k < got.size(); ++k)
            ASSERT_EQ(got[k], blank[k]) << "pixel " << k % 100 << ", " << k / 100 << " after " << rows << " rows";
        EXPECT_LT(rows, 100);
        // An uncompressed TIFF holds its first 60 rows in 60 % of its bytes.
        if (std::string(ext) == "tif") {
            EXPECT_GE(rows, 55);
        }
        if (std::string(ext) == "bmp") {
            EXPECT_EQ(rows, 0);
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(IncludedImages, FilboxRefusesBoxesBeyondThePage)
{
    const struct {
        const char *name;
        int x, y, w, h;
    } cases[] = {
        {"wider than the page", 100, 100, 1000000, 10},
        {"taller than the page", 100, 100, 10, 1000000},
        {"width at the int limit", 100, 100, INT_MAX, 10},
        {"corner and width at the int limit", INT_MAX - 1, 100, 4, 10},
        {"height at the int limit", 100, 100, 10, INT_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = capture_stdout([&] {
            metafl("VIRT");
            vxlini();
            errmod("ALL", "ON");
            filbox(c.x, c.y, c.w, c.h);
            EXPECT_EQ(qqgglb()->file_include_box_set, 0);
            vxlfin();
        });
        EXPECT_NE(out.find("Warning 2"), std::string::npos) << out;
    }
}

namespace {

// 65 bytes in each image format whose header declares a picture of
// 16000 x 16000 pixels (within the readers' limits) and whose data ends at
// once or is no image data at all.
void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
using bmp_bytes::put_le;

std::vector<uint8_t> huge_png_header()
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&out](const char *type, const std::vector<uint8_t> &data) {
        put_be32(out, static_cast<uint32_t>(data.size()));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        put_be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    };
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, 16000);
    put_be32(ihdr, 16000);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x00});  // a cut zlib stream
    chunk("IEND", {});
    return out;
}

std::vector<uint8_t> huge_gif_header()
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    put_le(out, 16000, 2);
    put_le(out, 16000, 2);
    out.insert(out.end(), {0, 0, 0, 0x2C, 0, 0, 0, 0});
    put_le(out, 16000, 2);
    put_le(out, 16000, 2);
    out.insert(out.end(), {0, 8});
    // One sub-block of codes that end far short of the picture.
    const std::size_t block = 65 - out.size() - 2;
    out.push_back(static_cast<uint8_t>(block));
    for (std::size_t k = 0; k < block; ++k) out.push_back(static_cast<uint8_t>(0x55 + k));
    out.push_back(0x3B);
    return out;
}

std::vector<uint8_t> huge_tiff_header()
{
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto entry = [&out](uint16_t tag, uint16_t type, uint32_t value) {
        put_le(out, tag, 2);
        put_le(out, type, 2);
        put_le(out, 1, 4);
        put_le(out, value, 4);
    };
    put_le(out, 4, 2);
    entry(256, 4, 16000);  // width
    entry(257, 4, 16000);  // height
    entry(258, 3, 8);      // bits per sample
    entry(273, 4, 62);     // the strip: the three bytes at the end
    put_le(out, 0, 4);
    out.insert(out.end(), {1, 2, 3});
    return out;
}

std::vector<uint8_t> huge_bmp_header()
{
    std::vector<uint8_t> out = {'B', 'M'};
    put_le(out, 65, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, 16000, 4);
    put_le(out, 16000, 4);
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    out.resize(65, 0x80);
    return out;
}

struct NamedFile {
    const char *name;
    std::vector<uint8_t> bytes;
};

// The four headers above, as files of their formats.
std::vector<NamedFile> huge_headers()
{
    return {{"huge.png", huge_png_header()},
            {"huge.gif", huge_gif_header()},
            {"huge.tif", huge_tiff_header()},
            {"huge.bmp", huge_bmp_header()}};
}

} // namespace

// A file that fails to decode puts nothing into the plot: on PostScript and
// PDF, where the decoded rows fill a raster that is painted into the page
// at the end, a 65-byte header declaring 16000 x 16000 pixels once gave the
// page a blank picture of the box's size (130 MB).
TEST(IncludedImages, AFileThatFailsToDecodeAddsNothingToThePage)
{
    const std::string dir = make_temp_dir();
    const std::vector<NamedFile> files = huge_headers();
    for (const auto &f : files) {
        ASSERT_EQ(f.bytes.size(), 65u) << f.name;
        write_bytes(dir + "/" + f.name, f.bytes);
    }
    const auto plot = [&dir](const char *device, const char *file, std::string *out) {
        const std::string path = dir + "/plot." + device;
        std::remove(path.c_str());
        *out = capture_stdout([&] {
            metafl(device);
            setfil(path.c_str());
            pdfmod("OFF", "COMP");
            vxlini();
            errmod("ALL", "ON");
            errmod("PROT", "OFF");
            if (file != nullptr) incfil((dir + "/" + file).c_str());
            vxlfin();
        });
        return read_bytes(path).size();
    };
    for (const char *device : {"PS", "PDF"}) {
        std::string out;
        const std::size_t empty = plot(device, nullptr, &out);
        for (const auto &f : files) {
            SCOPED_TRACE(std::string(device) + " " + f.name);
            const std::size_t size = plot(device, f.name, &out);
            EXPECT_LT(size, empty + 10240) << size << " against " << empty;
            EXPECT_NE(out.find(" <<<< Warning 123: "), std::string::npos) << out;
            EXPECT_NE(out.find(" in incfil!"), std::string::npos) << out;
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// 16000 x 16000 grey pixels, a strip a row, of which the file holds four.
std::vector<uint8_t> huge_tiff_cut_after_four_rows()
{
    const uint32_t side = 16000, entries = 8, arrays = 8 + 2 + 12 * entries + 4;
    const uint32_t data = arrays + 8 * side;
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto entry = [&out](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put_le(out, tag, 2);
        put_le(out, type, 2);
        put_le(out, count, 4);
        put_le(out, value, 4);
    };
    put_le(out, entries, 2);
    entry(256, 4, 1, side);
    entry(257, 4, 1, side);
    entry(258, 3, 1, 8);
    entry(262, 3, 1, 1);
    entry(273, 4, side, arrays);
    entry(277, 3, 1, 1);
    entry(278, 3, 1, 1);
    entry(279, 4, side, arrays + 4 * side);
    put_le(out, 0, 4);
    for (uint32_t k = 0; k < side; ++k) put_le(out, data + k * side, 4);
    for (uint32_t k = 0; k < side; ++k) put_le(out, side, 4);
    for (uint32_t k = 0; k < 4 * side; ++k) out.push_back(static_cast<uint8_t>(k % 251));
    return out;
}

// 16000 x 16000 pixels in 8-bit run lengths: a few runs, then the file ends
// before the end of the picture.
std::vector<uint8_t> huge_rle_bmp_cut()
{
    std::vector<uint8_t> out = huge_bmp_header();
    out.resize(54);
    out[28] = 8;  // bits
    out[30] = 1;  // RLE8
    out[10] = (54 + 1024) & 0xFF, out[11] = (54 + 1024) >> 8;  // the data behind the palette
    for (int k = 0; k < 256; ++k) out.insert(out.end(), {static_cast<uint8_t>(k), 0, static_cast<uint8_t>(255 - k), 0});
    for (int k = 0; k < 10; ++k) out.insert(out.end(), {255, static_cast<uint8_t>(k)});
    return out;
}

} // namespace

// A header that promises a picture far beyond what its file holds costs no
// picture of that size, on any page: the raster of a PostScript or PDF page
// is made only once rows come, a loaded image (a window cut from the file
// on a raster) only once they come to a good part of it or the file has
// been read whole. Each file still gives its warning.
TEST(IncludedImages, AHeaderThatLiesCostsNoPictureOfItsSize)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir();
    std::vector<NamedFile> files = huge_headers();
    files.push_back({"rows.tif", huge_tiff_cut_after_four_rows()});
    files.push_back({"runs.bmp", huge_rle_bmp_cut()});
    for (const auto &f : files) write_bytes(dir + "/" + f.name, f.bytes);
    const struct {
        const char *device;
        bool window;
    } pages[] = {{"PS", false}, {"PDF", false}, {"VIRT", true}};
    constexpr int64_t kBound = int64_t{4} << 20;
    for (const auto &page : pages)
        for (const auto &f : files) {
            SCOPED_TRACE(std::string(page.device) + " " + f.name);
            const std::string file = dir + "/" + f.name, plot = dir + "/plot";
            const HeapUse use = watch_heap([&] {
                metafl(page.device);
                setfil(plot.c_str());
                filmod("DELE");
                vxlini();
                errmod("ALL", "ON");
                errmod("PROT", "OFF");
                if (page.window) filwin(0, 0, 10, 10);
                incfil(file.c_str());
                vxlfin();
            });
            ASSERT_TRUE(use.watched) << use.out;
            // The 65-byte TIFF has no photometric interpretation.
            const bool feature = std::string(f.name) == "huge.tif";
            EXPECT_EQ(use.out, std::string(" <<<< Warning 123: ") +
                                   (feature ? "Not supported TIFF feature" : "Syntax error in image file") +
                                   " in incfil!\n");
            EXPECT_LT(use.peak, kBound);
        }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ldimg's size query sizes the caller's array: a file whose data cannot
// fill the picture its header declares gets its warning then, not a size
// of hundreds of megabytes.
TEST(Ldimg, SizeOfAFileWhoseDataCannotFillItsPicture)
{
    const std::string dir = make_temp_dir();
    const NamedFile files[] = {
        {"huge.png", huge_png_header()},
        {"huge.bmp", huge_bmp_header()},
        {"rows.tif", huge_tiff_cut_after_four_rows()},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const std::string file = dir + "/" + f.name;
        write_bytes(file, f.bytes);
        int size = -1;
        const std::string out = capture_stdout([&] {
            metafl("VIRT");
            vxlini();
            errmod("ALL", "ON");
            size = ldimg(file.c_str(), nullptr, 0, 0);
            vxlfin();
        });
        EXPECT_EQ(size, 0);
        EXPECT_NE(out.find(" <<<< Warning 123: Syntax error in image file in ldimg!"), std::string::npos) << out;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

using bmp_bytes::bmp_file_header;
using bmp_bytes::kRle8;

// A picture of 17 x height pixels in 8-bit run lengths whose file holds a
// few runs at the bottom and then ends the picture: a header that claims
// far more than the file draws.
std::vector<uint8_t> lying_rle_bmp(uint32_t height)
{
    const uint32_t palette = 2, data_at = 54 + 4 * palette;
    const std::vector<uint8_t> runs = {17, 1, 0, 0, 9, 0, 8, 1, 0, 0, 17, 0, 0, 1};
    std::vector<uint8_t> out =
        bmp_file_header(17, height, 8, kRle8, palette, data_at, static_cast<uint32_t>(runs.size()));
    out.insert(out.end(), {0x20, 0x40, 0xE0, 0, 0xF0, 0xF0, 0x10, 0});
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

// mapimg of a picture of w x h pixels onto an axis system of its size in
// user units, upright: pixel (j, i) around user point (j + 0.5, h - 0.5 - i).
void map_whole_axis_system(const std::string &file, int w, int h, int axis_w, int axis_h)
{
    axspos(700, 1900);
    axslen(axis_w, axis_h);
    graf(0.0, w, 0.0, w, 0.0, h, 0.0, h);
    mapimg(file.c_str(), 1.0, 0.0, 0.0, -1.0, 0.5, h - 0.5);
    endgrf();
}

} // namespace

// A picture whose header claims millions of rows that its file never
// draws (a few runs, then the end of the picture) costs what the page
// shows of it, not its claim: a box for each pixel once made 123 MB of
// PostScript of a 76-byte file claiming 17 x 262,144 pixels, and the
// picture of 17 x 8,388,612 took 428 MB.
TEST(Mapimg, APictureThatClaimsMoreThanItsFileHoldsCostsWhatThePageShows)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir();
    const auto plot = [&dir](const std::string &file, int rows) {
        const std::string path = dir + "/plot.ps";
        const HeapUse use = watch_heap([&] {
            metafl("PS");
            setfil(path.c_str());
            filmod("DELE");
            vxlini();
            errmod("ALL", "ON");
            errmod("PROT", "OFF");
            if (file.empty()) {
                axspos(700, 1900);
                axslen(500, 500);
                graf(0.0, 17.0, 0.0, 17.0, 0.0, rows, 0.0, rows);
                endgrf();
            } else {
                map_whole_axis_system(file, 17, rows, 500, 500);
            }
            vxlfin();
        });
        return std::make_pair(use, read_bytes(path).size());
    };
    for (const uint32_t rows : {262144u, 8388612u}) {
        SCOPED_TRACE(rows);
        const std::string file = dir + "/lying.bmp";
        write_bytes(file, lying_rle_bmp(rows));
        const auto empty = plot("", static_cast<int>(rows));
        const auto [use, size] = plot(file, static_cast<int>(rows));
        ASSERT_TRUE(use.watched) << use.out;
        EXPECT_EQ(use.out, "");
        // 17 x 500 cells at most, a few dozen bytes each.
        EXPECT_LT(size, empty.second + (1 << 20)) << size;
        EXPECT_LT(use.peak, int64_t{4} << 20);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A picture with more rows than its place on the page holds is drawn as
// many cells as that place holds (one a plot unit here), each covering its
// rows in the colour of the first: the page equals that of the picture made
// of those first rows, drawn pixel for pixel. In either format; alpha
// plays no part, as in a picture of its own size.
TEST(Mapimg, APictureFinerThanThePageIsThinnedToItsCells)
{
    if (!have_pil()) GTEST_SKIP() << "python3 with PIL missing";
    const std::string dir = make_temp_dir();
    int rc = 0;
    // 3 x 4000 pixels, every row in colours of its own, and its rows 0, 4,
    // 8, ... as a picture of 3 x 1000.
    run_python("import sys\n"
               "from PIL import Image\n"
               "d = sys.argv[1]\n"
               "fine = Image.new('RGBA', (3, 4000))\n"
               "fine.putdata([((7 * i + 80 * j) % 256, (13 * i) % 256, (29 * i + 5) % 256, 100)\n"
               "              for i in range(4000) for j in range(3)])\n"
               "coarse = Image.frombytes('RGBA', (3, 1000), b''.join(\n"
               "    fine.crop((0, 4 * i, 3, 4 * i + 1)).tobytes() for i in range(1000)))\n"
               "for name, im in (('fine', fine), ('coarse', coarse)):\n"
               "    im.save(d + '/' + name + '.png')\n"
               "    im.convert('RGB').save(d + '/' + name + '.bmp')\n",
               {dir}, &rc);
    ASSERT_EQ(rc, 0);
    // An axis system of 1001 plot units for 4000 rows: they span 1000. A
    // row of the coarse picture spans four of the fine one's.
    const auto page = [](const std::string &file, double row_height) {
        PlotState *s = open_image_plot("VIRT", 1, 700, 500);
        capture_stdout([&] {
            axspos(700, 1900);
            axslen(2100, 1001);
            graf(0.0, 3.0, 0.0, 3.0, 0.0, 4000.0, 0.0, 4000.0);
            mapimg(file.c_str(), 1.0, 0.0, 0.0, -row_height, 0.5, 4000.0 - row_height / 2);
        });
        std::vector<uint8_t> picture(static_cast<std::size_t>(700) * 500 * 3);
        qqvrdr(s, picture.data(), 0, 0, 700, 500, 1);
        end_image_plot();
        return picture;
    };
    for (const char *ext : {"bmp", "png"}) {
        SCOPED_TRACE(ext);
        const std::vector<uint8_t> coarse = page(dir + "/coarse." + ext, 4.0);
        const std::vector<uint8_t> fine = page(dir + "/fine." + ext, 1.0);
        EXPECT_TRUE(fine == coarse);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// A picture of side x side pixels in 8-bit run lengths with a palette of
// 256 colours whose file holds a run of each of a few colours along its
// bottom row and then ends the picture: about 1 kB, whatever it claims.
std::vector<uint8_t> claiming_square_bmp(uint32_t side)
{
    constexpr uint32_t kRuns = 32, data_at = 54 + 1024;
    std::vector<uint8_t> out = bmp_file_header(side, side, 8, kRle8, 256, data_at, 2 * kRuns + 2);
    for (uint32_t k = 0; k < 256; ++k) put_le(out, k | (255 - k) << 8 | (k * 7 & 255) << 16, 4);
    for (uint32_t k = 0; k < kRuns; ++k) out.insert(out.end(), {200, static_cast<uint8_t>(8 * k)});
    out.insert(out.end(), {0, 1});
    return out;
}

// A picture of w x h pixels of 24 bits whose every pixel has a colour of
// its own.
std::vector<uint8_t> coloured_bmp(uint32_t w, uint32_t h)
{
    const uint32_t row = (3 * w + 3) / 4 * 4;
    std::vector<uint8_t> out = bmp_file_header(w, h, 24, 0, 0, 54, row * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x)
            out.insert(out.end(), {static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 53),
                                   static_cast<uint8_t>((y * w + x) * 11)});
        out.resize(out.size() + (row - 3 * w));
    }
    return out;
}

// mapimg of a square picture of side pixels, one user unit a pixel, on
// axes of 0..100: upright, its lower left corner at the origin, or turned
// by 30 degrees about its lower left corner placed at (50, 0).
void map_square_on_small_axes(const std::string &file, int side, bool turned)
{
    axspos(700, 1900);
    axslen(500, 500);
    graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
    if (!file.empty()) {
        const double r = turned ? 30.0 * 3.14159265358979 / 180.0 : 0.0, co = std::cos(r), si = std::sin(r);
        const double x0 = turned ? 50.0 : 0.0;
        mapimg(file.c_str(), co, si, si, -co, x0 + 0.5 * co - si * (side - 0.5), 0.5 * si + co * (side - 0.5));
    }
    endgrf();
}

} // namespace

// A picture far larger than its axis system costs what the axis system
// shows of it, at most 140 x 140 pixels here, not what its header claims:
// a 1 kB file claiming 16384 x 16384 pixels at one user unit a pixel on
// axes of 0..100 was loaded whole (800 MB) and every pixel drawn, as a box
// that the clip dropped or, turned, as two triangles that PostScript and
// SVG write wherever they lie: seconds upright, minutes turned. The small
// claim comes first: without the limit it fails in seconds.
TEST(Mapimg, APictureFarLargerThanItsAxisSystemCostsWhatTheAxisSystemShows)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir();
    const auto plot = [&dir](const char *device, const std::string &file, int side, bool turned) {
        const std::string path = dir + "/plot";
        const HeapUse use = watch_heap([&] {
            metafl(device);
            setfil(path.c_str());
            filmod("DELE");
            vxlini();
            errmod("ALL", "ON");
            errmod("PROT", "OFF");
            map_square_on_small_axes(file, side, turned);
            vxlfin();
        });
        return std::make_pair(use, static_cast<int64_t>(read_bytes(path).size()));
    };
    const struct {
        uint32_t side;
        const char *device;
        bool turned;
    } cases[] = {{2048, "PS", false}, {16384, "PNG", false}, {16384, "PS", true}, {16384, "SVG", true},
                 {16384, "PDF", false}};
    std::map<std::string, std::pair<HeapUse, int64_t>> bare;
    for (const char *device : {"PS", "SVG", "PNG", "PDF"}) bare[device] = plot(device, "", 0, false);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.side) + (c.turned ? " turned" : ""));
        const std::string file = dir + "/claims.bmp";
        write_bytes(file, claiming_square_bmp(c.side));
        const auto &[axes, axes_size] = bare[c.device];
        const auto [use, size] = plot(c.device, file, static_cast<int>(c.side), c.turned);
        // Some 60 bytes for each triangle, two for each of 140 x 140
        // pixels, against hundreds of megabytes for the whole picture.
        ASSERT_EQ(heap_cost_beyond(use, size, axes, axes_size, 4 << 20), "");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Of a picture partly outside its axis system, what shows is drawn as if
// the whole picture were: the axis system's raster equals that of an axis
// system that holds the whole picture and puts each user point at the same
// place of the page, inside the smaller one's frame. Upright and turned,
// on linear and on logarithmic axes.
TEST(Mapimg, APicturePartlyOutsideItsAxisSystemShowsAsTheWholePictureWould)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/coloured.bmp";
    write_bytes(file, coloured_bmp(90, 70));
    // Axes whose user point (0, 0), or (10, 0) with a logarithmic X axis,
    // lies at (1000, 1500) on the page, ten plot units a user unit (200 a
    // decade). The small axes span 0..50 (1..3 decades) by 0..40, the large
    // -30..70 (0..4) by -30..60.
    struct Case {
        const char *name;
        bool log;
        double a, b, c, d, e, f;
    };
    const Case cases[] = {{"upright", false, 1.0, 0.0, 0.0, -1.0, -24.5, 49.5},
                          {"turned", false, 0.6, 0.35, 0.35, -0.6, -20.0, 15.0},
                          {"logarithmic", true, 12.0, 0.0, 0.0, -0.8, 8.0, 50.0}};
    const int width = 1400, height = 990;
    const auto page = [&](const Case &c, bool large) {
        PlotState *s = open_image_plot("VIRT", 1, width, height);
        capture_stdout([&] {
            nograf();
            if (c.log) axsscl("LOG", "X");
            if (large) {
                axspos(c.log ? 800 : 700, 1800);
                axslen(c.log ? 801 : 1001, 901);
                graf(c.log ? 0.0 : -30.0, c.log ? 4.0 : 70.0, c.log ? 0.0 : -30.0, c.log ? 1.0 : 10.0, -30.0, 60.0,
                     -30.0, 10.0);
            } else {
                axspos(1000, 1500);
                axslen(c.log ? 401 : 501, 401);
                graf(c.log ? 1.0 : 0.0, c.log ? 3.0 : 50.0, c.log ? 1.0 : 0.0, c.log ? 1.0 : 10.0, 0.0, 40.0, 0.0,
                     10.0);
            }
            mapimg(file.c_str(), c.a, c.b, c.c, c.d, c.e, c.f);
        });
        std::vector<uint8_t> picture(static_cast<std::size_t>(width) * height * 3);
        qqvrdr(s, picture.data(), 0, 0, width, height, 1);
        const double r = s->dev_resolution;
        end_image_plot();
        return std::make_pair(picture, r);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [part, r] = page(c, false);
        const auto [whole, r_whole] = page(c, true);
        ASSERT_EQ(r, r_whole);
        // Inside the small frame (1000..1500 by 1100..1500, or 1400 wide
        // on the logarithmic axis), two device pixels off its edges.
        const int u0 = static_cast<int>(std::ceil(1000 * r)) + 2;
        const int u1 = static_cast<int>((c.log ? 1400 : 1500) * r) - 2;
        const int v0 = static_cast<int>(std::ceil(1100 * r)) + 2, v1 = static_cast<int>(1500 * r) - 2;
        int differ = 0, coloured = 0;
        for (int v = v0; v <= v1; ++v)
            for (int u = u0; u <= u1; ++u) {
                const std::size_t k = 3 * (static_cast<std::size_t>(v) * width + u);
                differ += part[k] != whole[k] || part[k + 1] != whole[k + 1] || part[k + 2] != whole[k + 2];
                coloured += part[k] != 0 || part[k + 1] != 0 || part[k + 2] != 0;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(coloured, (u1 - u0) * (v1 - v0) / 4);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A file cut inside its header has no picture, and says so alike on every
// page: message 123, not "Not enough memory" where the page would have
// held the picture in a raster of its own.
TEST(IncludedImages, AHeaderCutShortIsASyntaxErrorOnEveryPage)
{
    const std::string dir = make_temp_dir();
    std::vector<NamedFile> cut = huge_headers();
    for (NamedFile &f : cut) f.bytes.resize(20);
    for (const NamedFile &f : cut) write_bytes(dir + "/" + f.name, f.bytes);
    for (const char *device : {"PS", "PDF", "VIRT", "PNG"}) {
        for (const NamedFile &f : cut) {
            for (const char *routine : {"incfil", "mapimg"}) {
                SCOPED_TRACE(std::string(device) + " " + f.name + " " + routine);
                const std::string file = dir + "/" + f.name;
                const std::string out = capture_stdout([&] {
                    metafl(device);
                    setfil((dir + "/plot").c_str());
                    filmod("DELE");
                    vxlini();
                    errmod("ALL", "ON");
                    errmod("PROT", "OFF");
                    if (std::string(routine) == "incfil") {
                        incfil(file.c_str());
                    } else {
                        graf(0.0, 10.0, 0.0, 1.0, 0.0, 10.0, 0.0, 1.0);
                        mapimg(file.c_str(), 1.0, 0.0, 0.0, -1.0, 0.5, 9.5);
                        endgrf();
                    }
                    vxlfin();
                });
                EXPECT_EQ(out, std::string(" <<<< Warning 123: Syntax error in image file in ") + routine + "!\n");
            }
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
