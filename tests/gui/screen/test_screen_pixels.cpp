// Pixel access, image mode, picture files and transparency on screen
// windows: round trips at every depth of the headless screen, writes and
// reads at and beyond the edges, the own image format, pictures that must
// equal the memory raster's (exports, the z-buffer, placed images), and
// transparency groups against a numpy model of the blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "kernel/device_ops.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/png_test_support.h"
#include "output/raster/memory_raster.h"
#include "support/capture.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// A window of width x height on the current headless screen.
PlotState *open_window(int width, int height, const char *colour_mode = "FULL")
{
    fresh_record();
    metafl("XWIN");
    imgfmt("RGB");
    clrmod(colour_mode);
    winsiz(width, height);
    // vxlini runs under capture_stdout to keep its output out of the test log. The size and the
    // colour mode must be set before it.
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    return qqgglb();
}

// Reads the pointer from the record at each call, so it needs an open plot and follows any change
// of the surface.
const VxSurface *surface(PlotState *s) { return s->win_record->win_set->win_draw_dc; }

// Gives R, G, B bytes at any depth, palette screens included, in the same layout as raster_rgb, so
// that the two can be compared directly.
std::vector<uint8_t> window_rgb(PlotState *s) { return surface_rgb(s->win_record, surface(s)); }

// The VIRT raster's picture as R, G, B rows.
std::vector<uint8_t> raster_rgb(PlotState *s)
{
    const WindowRecord *r = s->win_record;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < r->dev_pixel_height; ++y)
        for (int x = 0; x < r->dev_pixel_width; ++x) {
            const uint8_t *p = r->dev_pixels + static_cast<std::size_t>(y) * r->dev_bytes_per_row + 4u * x;
            rgb.insert(rgb.end(), p, p + 3);
        }
    return rgb;
}

// Packs red into the lowest byte and blue into the third; the high byte of 1 marks a colour given
// by value and not by table index. Pure red is 0x010000FF, pure blue 0x01FF0000. The components
// are not masked, so they must be within 0..255.
int explicit_rgb(int r, int g, int b) { return 0x01000000 | (b << 16) | (g << 8) | r; }

// The explicit colour of colour-table entry k.
int table_colour(PlotState *s, int k)
{
    // The table has red in the third byte and blue in the lowest, the reverse of explicit_rgb, so
    // the components are taken apart and packed anew: 0x00FF0000 becomes 0x010000FF.
    const uint32_t v = static_cast<uint32_t>(s->colour_table[k]);
    return explicit_rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Pictures of unequal size give -1, which fails both a check for 0 and a check for more than some
// number. Otherwise the full count is returned, while where gets the first eight places.
int count_differences(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int width, std::string *where)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) {
        if (std::memcmp(&a[i], &b[i], 3) == 0) continue;
        if (++n <= 8) *where += "(" + std::to_string(i / 3 % width) + "," + std::to_string(i / 3 / width) + ") ";
    }
    return n;
}

// Some drawing in several colours: lines, fills, text.
void some_drawing()
{
    color("RED");
    const int ax[4] = {100, 900, 900, 100}, ay[4] = {100, 100, 700, 700};
    shdpat(16);
    areaf(ax, ay, 4);
    color("GREEN");
    for (int i = 0; i < 10; ++i) line(50 + 60 * i, 50, 1400 - 40 * i, 950);
    color("BLUE");
    height(50);
    messag("Screen pixels", 300, 800);
    color("FORE");
}

// The flag picks the pixel format of imgmod: three colour bytes for RGB, one index byte for IND.
struct DepthCase {
    int bits;
    bool rgb;
};

// ---- Round trips -------------------------------------------------------------

TEST(ScreenPixels, RoundTripsAtEveryDepth)
{
    const DepthCase cases[] = {{32, true}, {32, false}, {24, true}, {24, false},
                               {16, true}, {16, false}, {8, true},  {8, false}};
    for (const DepthCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << (c.rgb ? "RGB" : "IND"));
        const HeadlessScreenScope screen(headless_screen(1280, 1024, c.bits));
        PlotState *s = open_window(160, 120);
        color("RED");
        const int fx[4] = {0, 2000, 2000, 0}, fy[4] = {0, 0, 2000, 2000};
        shdpat(16);
        areaf(fx, fy, 4);
        // Taken after the red area and before image mode, so that the comparison at the end shows
        // what the pixel routines changed.
        const std::vector<uint8_t> before = window_rgb(s);
        imgmod(c.rgb ? "RGB" : "IND");
        imgini();
        ASSERT_EQ(s->image_mode_on, 1);
        // Values that come back unchanged: any colour on true-colour
        // screens; on palette screens the table's own colours. Indexes whose
        // table colour is their own nearest colour.
        std::vector<int> values;
        if (c.rgb) {
            const bool any = c.bits > 8;
            // The second and third components are derived from k and stay within a byte: k = 40
            // gives (40, 215, 24), as 280 % 256 is 24. On a palette screen the same k picks table
            // entries instead.
            for (int k : {3, 40, 97, 180, 254})
                values.push_back(any ? explicit_rgb(k, 255 - k, (k * 7) % 256) : table_colour(s, k));
        } else {
            // An index is used only if looking up its own colour finds it again; an entry with an
            // equal colour at another index would come back as that one. The step of 23 spreads
            // the candidates over the table.
            for (int k = 1; k < 255 && values.size() < 6; k += 23)
                if (qqGetIndex(s->win_record, (s->colour_table[k] >> 16) & 0xFF, (s->colour_table[k] >> 8) & 0xFF,
                               s->colour_table[k] & 0xFF) == k)
                    values.push_back(k);
        }
        // With too few values the loops below would pass while testing next to nothing.
        ASSERT_GE(values.size(), 4u);
        for (std::size_t i = 0; i < values.size(); ++i) {
            wpixel(5 + static_cast<int>(i), 7, values[i]);
            // Set to -1, which is not among the values, so a read that stores nothing is noticed.
            int got = -1;
            rpixel(5 + static_cast<int>(i), 7, &got);
            EXPECT_EQ(got, values[i]) << "wpixel/rpixel " << i;
        }
        // Rows and rectangles in the pixel format of imgmod.
        const int bpp = c.rgb ? 3 : 1;
        std::vector<uint8_t> row;
        for (int v : values) {
            if (c.rgb)
                row.insert(row.end(), {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                                       static_cast<uint8_t>((v >> 16) & 0xFF)});
            else
                row.push_back(static_cast<uint8_t>(v));
        }
        const int n = static_cast<int>(values.size());
        wpxrow(row.data(), 20, 30, n);
        // The filler 0xEE shows bytes that the reader left unwritten.
        std::vector<uint8_t> back(row.size(), 0xEE);
        rpxrow(back.data(), 20, 30, n);
        EXPECT_EQ(back, row) << "wpxrow/rpxrow";
        // A rectangle of two rows: the row and the row reversed.
        std::vector<uint8_t> rect = row;
        // Reverses the order of pixels, not of bytes, so each RGB triple stays whole. The two rows
        // differ, and that is what lets the next checks tell them apart.
        for (int i = n - 1; i >= 0; --i) rect.insert(rect.end(), row.begin() + i * bpp, row.begin() + (i + 1) * bpp);
        wpixls(rect.data(), 40, 50, n, 2);
        std::vector<uint8_t> got(rect.size(), 0xEE);
        rpixls(got.data(), 40, 50, n, 2);
        EXPECT_EQ(got, rect) << "wpixls/rpixls";
        // Bottom first: the array's first row is the lower one.
        imgmod("BOT");
        std::fill(got.begin(), got.end(), 0xEE);
        // The start is now the lower row, y = 51. Row 0 of the array must therefore hold what the
        // rectangle had as its second row.
        rpixls(got.data(), 40, 51, n, 2);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + n * bpp, rect.begin() + n * bpp)) << "BOT: bottom row first";
        // The driver's reader with a negative height: rows y, y - 1.
        int x = 40, y = 51, w = n, h = -2, rgb = c.rgb ? 1 : 0;
        std::fill(got.begin(), got.end(), 0xEE);
        qqwrdr(s, got.data(), &x, &y, &w, &h, &rgb);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + n * bpp, rect.begin() + n * bpp)) << "qqwrdr h < 0";
        imgmod("TOP");
        imgfin();
        // The window shows what was written, and nothing else changed.
        const std::vector<uint8_t> after = window_rgb(s);
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); i += 3) changed += std::memcmp(&after[i], &before[i], 3) != 0;
        EXPECT_GT(changed, 0);
        // The single pixels and the row touch n pixels each and the rectangle 2 * n, together 4 *
        // n. Fewer may differ, as a written colour can equal the one already there.
        EXPECT_LE(changed, 4 * n);
        uint8_t first[3];
        vx_screen_pixel_rgb(s->win_record, surface(s), 20, 30, first);
        // Checked for RGB alone, because in IND mode the row holds indices and not colour bytes.
        if (c.rgb) EXPECT_EQ(0, std::memcmp(first, row.data(), 3)) << "the row reached the window";
        // The pixel copy of image mode must be gone after imgfin.
        EXPECT_EQ(s->win_record->win_set->win_pixel_copy, nullptr);
        vxlfin();
    }
    fresh_record();
}

// ---- Edges and bad input -----------------------------------------------------

TEST(ScreenPixels, WritesAndReadsBeyondThePicture)
{
    for (int bits : {24, 8}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const HeadlessScreenScope screen(headless_screen(1280, 1024, bits));
        // NONE: the palette of an 8-bit screen shows every index.
        PlotState *s = open_window(64, 48, "NONE");
        const int w = s->win_width, h = s->win_height;
        const std::vector<uint8_t> before = window_rgb(s);
        imgini();
        EXPECT_NE(capture_stdout([] { imgini(); }).find("Warning 54"), std::string::npos) << "image mode twice";
        const int white = explicit_rgb(255, 255, 255);
        // One point just outside each of the four edges and one at the far end of int. None of
        // them may change a pixel, which the exact count at the end confirms.
        for (const auto &p : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {w, 0}, {0, h}, {INT32_MIN, 3}})
            wpixel(p.first, p.second, white);
        // A row running past the right edge is cut; one starting left of
        // the picture keeps its visible pixels.
        imgmod("RGB");
        const std::vector<uint8_t> row(3 * 6, 255);
        // Of the six pixels two are visible, at w - 2 and w - 1. In the next call the row starts
        // at -4, so its pixels 4 and 5 land at x = 0 and 1; the third call lies wholly below the
        // picture.
        wpxrow(row.data(), w - 2, 5, 6);
        wpxrow(row.data(), -4, 6, 6);
        wpxrow(row.data(), 0, h, 6);
        int x = w - 2, y = 7, n = 6, rgb = 1;
        qqwrow(s, row.data(), &x, &y, &n, &rgb);
        // Here x + n does not fit an int, so the cut at the right edge must not depend on that
        // sum. Nothing may be written.
        x = INT32_MAX;
        qqwrow(s, row.data(), &x, &y, &n, &rgb);
        // Reads outside: warning 58 and the value untouched; the driver's
        // own reads give 0.
        int v = 12345;
        EXPECT_NE(capture_stdout([&] { rpixel(w, 0, &v); }).find("Warning 58"), std::string::npos);
        EXPECT_EQ(v, 12345);
        std::vector<uint8_t> buf(3 * 4 * 2, 0xEE);
        EXPECT_NE(capture_stdout([&] { rpxrow(buf.data(), w - 2, 0, 4); }).find("Warning 58"), std::string::npos);
        x = w - 2, y = h - 1, n = 4;
        int rows = 2;
        qqwrdr(s, buf.data(), &x, &y, &n, &rows, &rgb);
        // The read starts at (w - 2, h - 1) and asks for 4 x 2 pixels. Two of them are inside,
        // which is bytes 0 to 5; the remaining 18 must be 0 and no longer the filler.
        for (int i = 6; i < 24; ++i) EXPECT_EQ(buf[i], 0) << "beyond the right and bottom edges, byte " << i;
        x = -5, y = -5;
        int out = 7;
        qqwrpx(s, &x, &y, &out, &rgb);
        EXPECT_EQ(out, 0);
        // Index values wrap into 0..255.
        imgmod("IND");
        // 300 - 256 = 44, so both pixels must read back alike. The two results start unequal, so
        // reads that store nothing would fail the comparison.
        wpixel(10, 10, 300);
        wpixel(11, 10, 44);
        int a = 0, b = 1;
        rpixel(10, 10, &a);
        rpixel(11, 10, &b);
        EXPECT_EQ(a, b);
        imgfin();
        const std::vector<uint8_t> after = window_rgb(s);
        int changed = 0;
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                const std::size_t i = 3 * (static_cast<std::size_t>(yy) * w + xx);
                if (std::memcmp(&after[i], &before[i], 3) == 0) continue;
                ++changed;
                const bool expected = (yy == 5 && xx >= w - 2) || (yy == 6 && xx < 2) || (yy == 7 && xx >= w - 2) ||
                                      (yy == 10 && (xx == 10 || xx == 11));
                EXPECT_TRUE(expected) << "(" << xx << "," << yy << ")";
            }
        // Four places with two pixels each: the cut rows at y = 5, 6 and 7, and the two index
        // pixels at y = 10.
        EXPECT_EQ(changed, 8);
        vxlfin();
    }
    fresh_record();
}

// ---- Picture files -------------------------------------------------------------

TEST(ScreenPixels, RimageThenWimageRoundTrips)
{
    const std::string dir = make_temp_dir();
    for (int bits : {32, 24, 16, 8}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const HeadlessScreenScope screen(headless_screen(1280, 1024, bits));
        PlotState *s = open_window(300, 212);
        some_drawing();
        const std::vector<uint8_t> drawn = window_rgb(s);
        const std::string file = dir + "/w" + std::to_string(bits) + ".img";
        filmod("DELE");
        EXPECT_EQ(capture_stdout([&] { rimage(file.c_str()); }), "");
        erase();
        // Proves that erase changed the window; without it a wimage that does nothing would pass.
        ASSERT_NE(window_rgb(s), drawn);
        EXPECT_EQ(capture_stdout([&] { wimage(file.c_str()); }), "");
        std::string where;
        EXPECT_EQ(count_differences(window_rgb(s), drawn, s->win_width, &where), 0) << where;
        // The header names the window system and the picture.
        const std::vector<uint8_t> bytes = read_bytes(file);
        // The checks below cut the header out of the first 80 bytes, so a shorter file must stop
        // the test here.
        ASSERT_GE(bytes.size(), 80u);
        const std::string head(bytes.begin(), bytes.begin() + 80);
        EXPECT_EQ(head.substr(0, 20), "!Bitmap VEXLAR X11  ");
        // The width takes five columns and the height six, both right-aligned, followed by a
        // blank.
        EXPECT_EQ(head.substr(20, 12), "  300   212 ");
        vxlfin();
    }
    fresh_record();
}

// expimg's own format on a window is the window's picture file, as rimage
// writes it (the format's encoder reads only the memory raster).
TEST(ScreenPixels, ExpimgImagWritesWhatRimageWrites)
{
    const std::string dir = make_temp_dir();
    const HeadlessScreenScope screen(headless_screen(1280, 1024, 24));
    open_window(300, 212);
    some_drawing();
    filmod("DELE");
    // Both files are written from the same open plot with no drawing between them, so they can be
    // compared byte for byte.
    EXPECT_EQ(capture_stdout([&] { rimage((dir + "/rimage.img").c_str()); }), "");
    EXPECT_EQ(capture_stdout([&] { expimg((dir + "/expimg.img").c_str(), "IMAG"); }), "");
    vxlfin();
    const std::vector<uint8_t> by_rimage = read_bytes(dir + "/rimage.img");
    ASSERT_GT(by_rimage.size(), 80u);
    EXPECT_EQ(read_bytes(dir + "/expimg.img"), by_rimage);
    fresh_record();
}

// The same plot on XWIN and on VIRT, in a window of the raster's size.
std::vector<uint8_t> export_png(const char *device, const std::string &file, int *width, int *height)
{
    fresh_record();
    metafl(device);
    imgfmt("RGB");
    // A width of 0 leaves the size to the device. The size in use is then stored back through the
    // pointers, so a second call with the same variables opens a window just as large.
    if (*width > 0) winsiz(*width, *height);
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    *width = qqgglb()->win_width;
    *height = qqgglb()->win_height;
    some_drawing();
    filmod("DELE");
    // The export belongs before vxlfin, while the plot still has its picture.
    expimg(file.c_str(), "PNG");
    vxlfin();
    return read_bytes(file);
}

TEST(ScreenPixels, ExportedPngEqualsTheRasters)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24));
    const std::string dir = make_temp_dir();
    int w = 0, h = 0;
    // VIRT has to come first: it fills w and h, which the XWIN call then passes to winsiz.
    const std::vector<uint8_t> virt = export_png("VIRT", dir + "/virt.png", &w, &h);
    const std::vector<uint8_t> xwin = export_png("XWIN", dir + "/xwin.png", &w, &h);
    // Keeps two empty files from counting as equal.
    ASSERT_GT(virt.size(), 100u);
    EXPECT_EQ(xwin, virt);
    fresh_record();
}

// ---- Pictures equal to the raster's ---------------------------------------------

struct Scene {
    const char *name;
    void (*draw)();
};

void zbuffer_triangles()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    zbfini();
    // A fixed seed gives both devices the same triangles. It must not be 0, as the shifts and
    // exclusive ors below would then return 0 for ever.
    uint32_t seed = 7;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int t = 0; t < 60; ++t) {
        double x[3], y[3], z[3];
        int c[3];
        for (int i = 0; i < 3; ++i) {
            // The remainder is 0 to 1799, which gives -0.9 to 0.899 and keeps the corners inside
            // the axes of -1 to 1.
            x[i] = (next() % 1800) / 1000.0 - 0.9;
            y[i] = (next() % 1800) / 1000.0 - 0.9;
            z[i] = (next() % 1800) / 1000.0 - 0.9;
            // The high byte of 1 makes this a colour by value. The corners of a triangle get
            // colours of their own, so the shading between them is compared as well.
            c[i] = 0x01000000 | static_cast<int>(next() & 0xFFFFFF);
        }
        zbftri(x, y, z, c);
    }
    zbffin();
}

void shaded_surface()
{
    std::vector<double> xr(20), yr(20), zm(400);
    // Twenty points leave 19 steps, so the last one is -2 + 4 * 19 / 19 = 2, exactly the end of
    // the axis.
    for (int i = 0; i < 20; ++i) xr[i] = yr[i] = -2.0 + 4.0 * i / 19;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) zm[i * 20 + j] = std::sin(xr[i]) * std::cos(yr[j]);
    graf3d(-2, 2, -2, 1, -2, 2, -2, 1, -1, 1, -1, 0.5);
    shdmod("SMOOTH", "SURFACE");
    surshd(xr.data(), 20, yr.data(), 20, zm.data());
}

// Passes the size from the first device to the second through w and h, as export_png does, but
// returns the pixels themselves and no file. Callers start with 0 and draw on VIRT first.
std::vector<uint8_t> scene_picture(const char *device, int *w, int *h, void (*draw)())
{
    fresh_record();
    metafl(device);
    imgfmt("RGB");
    if (*w > 0) winsiz(*w, *h);
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    PlotState *s = qqgglb();
    *w = s->win_width;
    *h = s->win_height;
    capture_stdout(draw);
    sendbf();
    // The driver table tells a window from the memory raster and so picks the reader. The pixels
    // are copied before vxlfin closes the plot.
    std::vector<uint8_t> rgb = vx_ops(s)->screen ? window_rgb(s) : raster_rgb(s);
    vxlfin();
    return rgb;
}

TEST(ScreenPixels, ZBufferPicturesEqualTheRasters)
{
    const Scene scenes[] = {{"z-buffer triangles", zbuffer_triangles}, {"smooth shaded surface", shaded_surface}};
    for (int bits : {32, 24}) {
        const HeadlessScreenScope screen(headless_screen(1920, 1080, bits));
        for (const Scene &sc : scenes) {
            SCOPED_TRACE(testing::Message() << sc.name << ", " << bits << " bits");
            // Reset for each scene, so that the raster chooses its own size again and the window
            // follows it.
            int w = 0, h = 0;
            const std::vector<uint8_t> virt = scene_picture("VIRT", &w, &h, sc.draw);
            const std::vector<uint8_t> xwin = scene_picture("XWIN", &w, &h, sc.draw);
            std::string where;
            EXPECT_EQ(count_differences(xwin, virt, w, &where), 0) << where;
            const std::vector<uint8_t> blank(virt.size(), 0);
            EXPECT_GT(count_differences(xwin, blank, w, &where), 10000) << "the scene was drawn";
        }
    }
    fresh_record();
}

// A 7 x 9 red "F" on blue as a PNG made by PIL; empty without PIL.
std::string f_png(const std::string &dir)
{
    if (!have_pil()) return "";
    const std::string file = dir + "/f.png";
    int rc = 0;
    // The stem has 7 red pixels, the top bar adds 4 and the middle bar 2, which makes 13. The
    // letter has no symmetry, so a picture that is mirrored or turned would show.
    run_python("import sys\n"
               "from PIL import Image\n"
               "f = Image.new('RGB', (7, 9), (0, 0, 255))\n"
               "for y in range(1, 8): f.putpixel((1, y), (255, 0, 0))\n"
               "for x in range(1, 6): f.putpixel((x, 1), (255, 0, 0))\n"
               "for x in range(1, 4): f.putpixel((x, 4), (255, 0, 0))\n"
               "f.save(sys.argv[1])\n",
               {file}, &rc);
    return rc == 0 ? file : "";
}

// Scene::draw takes no arguments, so the drawing functions find the path here. The test sets it
// before running them.
std::string g_image;

void placed_by_mapimg()
{
    axspos(300, 1800);
    axslen(1400, 1400);
    // One axis unit stands for one image pixel, 7 across and 9 up.
    graf(0.0, 7.0, 0.0, 1.0, 0.0, 9.0, 0.0, 1.0);
    // The coefficients place pixel centres: x = column + 0.5 and y = 8.5 - row. The top left pixel
    // lands at (0.5, 8.5) and the bottom right one, column 6 and row 8, at (6.5, 0.5).
    mapimg(g_image.c_str(), 1.0, 0.0, 0.0, -1.0, 0.5, 8.5);
}

void placed_by_grfimg()
{
    axspos(300, 1800);
    axis3d(2, 2, 2);
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    // The three points are corners of the floor of the axis box, z = -1, and set the plane that
    // the image is drawn on until grffin.
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    grfimg(g_image.c_str());
    grffin();
}

TEST(ScreenPixels, PlacedImagesEqualTheRasters)
{
    const std::string dir = make_temp_dir();
    g_image = f_png(dir);
    if (g_image.empty()) GTEST_SKIP() << "python3 with PIL missing";
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24));
    const Scene scenes[] = {{"mapimg", placed_by_mapimg}, {"grfimg", placed_by_grfimg}};
    for (const Scene &sc : scenes) {
        SCOPED_TRACE(sc.name);
        int w = 0, h = 0;
        const std::vector<uint8_t> virt = scene_picture("VIRT", &w, &h, sc.draw);
        const std::vector<uint8_t> xwin = scene_picture("XWIN", &w, &h, sc.draw);
        std::string where;
        EXPECT_EQ(count_differences(xwin, virt, w, &where), 0) << where;
        int red = 0;
        // Counts pixels of pure red, the colour of the letter; the image's blue and the axes do
        // not add to it.
        for (std::size_t i = 0; i < xwin.size(); i += 3) red += xwin[i] == 255 && xwin[i + 1] == 0 && xwin[i + 2] == 0;
        // mapimg fills a rectangle a pixel, grfimg writes one pixel each:
        // the 13 red ones of the "F".
        if (std::string(sc.name) == "grfimg")
            EXPECT_EQ(red, 13) << "the picture reached the window";
        else
            EXPECT_GT(red, 100) << "the picture reached the window";
    }
    fresh_record();
}

// ---- Transparency ----------------------------------------------------------------

struct Rgba {
    int r, g, b, a;
};

// Reads the fourth byte as well, which window_rgb leaves out. It assumes four bytes a pixel, so it
// is meant for true-colour screens; on a palette surface it would mix neighbouring pixels.
Rgba surface_pixel(PlotState *s, int x, int y)
{
    const VxSurface *dc = surface(s);
    const uint8_t *p = dc->pixels + static_cast<std::size_t>(y) * dc->bytes_per_row + 4u * x;
    return {p[0], p[1], p[2], p[3]};
}

// A white window of 24 bits with a red square at opacity 0.5 over the
// untouched page, the background mode given.
Rgba half_red_over_page(const char *background)
{
    fresh_record();
    metafl("XWIN");
    scrmod("REVERS");
    winsiz(120, 90);
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    PlotState *s = qqgglb();
    // The mode and the opacity are set before tprini opens the group that uses them.
    tprmod(background, "BACK");
    tprval(0.5);
    tprini();
    // An open group redirects dev_pixels to the layer, and tprfin must point it back at the
    // window's surface, as checked below.
    EXPECT_EQ(s->win_record->dev_pixels, s->win_record->dev_alpha_layer);
    // The raster's routines draw into the layer while the group is open.
    int colour = explicit_rgb(255, 0, 0);
    // qqvfll takes two opposite corners, unlike qqwfll, which takes a width and a height. The
    // pixel read later, (15, 15), is well inside.
    qqvfll(s, 10, 10, 30, 30, colour);
    tprfin();
    EXPECT_EQ(s->win_record->dev_pixels, surface(s)->pixels);
    const Rgba p = surface_pixel(s, 15, 15);
    vxlfin();
    return p;
}

TEST(ScreenTransparency, BackgroundModes)
{
    const HeadlessScreenScope screen(headless_screen(1280, 1024, 24));
    const Rgba opaque = half_red_over_page("OPAQ");
    // Opacity 0.5 is stored as 128. Green and blue go from 255 towards 0 by 129 * -255 / 256,
    // which is -128.5 and rounds down to -129, leaving 126. Red is 255 on both sides and stays.
    EXPECT_EQ((std::vector<int>{opaque.r, opaque.g, opaque.b, opaque.a}), (std::vector<int>{255, 126, 126, 128}));
    // NOOP: a pixel over the untouched background is copied unblended.
    const Rgba noop = half_red_over_page("NOOP");
    EXPECT_EQ((std::vector<int>{noop.r, noop.g, noop.b, noop.a}), (std::vector<int>{255, 0, 0, 128}));
    fresh_record();
}

TEST(ScreenTransparency, EmptyLayerAndPaletteScreens)
{
    {
        const HeadlessScreenScope screen(headless_screen(1280, 1024, 24));
        PlotState *s = open_window(100, 80);
        some_drawing();
        const std::vector<uint8_t> drawn = window_rgb(s);
        tprval(0.3);
        tprini();
        // The blend is called directly while the group is open, to see its return value; tprfin
        // then closes the group over the same empty layer.
        EXPECT_EQ(vx_screen_blend(s->win_record), 0) << "an empty layer blends nothing";
        tprfin();
        EXPECT_EQ(window_rgb(s), drawn);
        EXPECT_EQ(s->colour_alpha_depth, 0);
        EXPECT_TRUE(vx_ops(s)->screen) << "the window's own table again";
        vxlfin();
    }
    {
        const HeadlessScreenScope screen(headless_screen(1280, 1024, 8));
        open_window(100, 80);
        // A palette screen refuses the group with a message, and the depth stays 0, so no group is
        // left to close.
        EXPECT_NE(capture_stdout([] { tprini(); }).find("Output format must be in RGB mode"), std::string::npos);
        EXPECT_EQ(qqgglb()->colour_alpha_depth, 0);
        vxlfin();
    }
    fresh_record();
}

// The layer stays for the groups of a plot and goes with its end (qqwfin):
// a smaller window's layer is never drawn into by a later, larger window.
TEST(ScreenTransparency, LayerOfAnEarlierWindowIsNotReused)
{
    const HeadlessScreenScope screen(headless_screen(1280, 1024, 24));
    fresh_record();
    for (const auto &size : {std::pair<int, int>{120, 90}, std::pair<int, int>{400, 300}}) {
        // The same thread's record for both plots.
        metafl("XWIN");
        winsiz(size.first, size.second);
        capture_stdout([] { vxlini(); });
        PlotState *s = qqgglb();
        tprval(0.5);
        tprini();
        qqvfll(s, 0, 0, s->win_width - 1, s->win_height - 1, explicit_rgb(255, 0, 0));
        tprfin();
        // The far corner of the second window lies outside the 120 x 90 of the first, so an old
        // layer could not hold it. Over black the red is 129 * 255 / 256, rounded down to 128.
        EXPECT_EQ(surface_pixel(s, s->win_width - 1, s->win_height - 1).r, 128);
        EXPECT_NE(s->win_record->dev_alpha_layer, nullptr) << "kept for the next group of the plot";
        vxlfin();
        EXPECT_EQ(s->win_record->dev_alpha_layer, nullptr) << "qqwfin frees the layer";
    }
    fresh_record();
}

// The blend of random layers over a random picture against numpy.
TEST(ScreenTransparency, BlendEqualsANumpyModel)
{
    int rc = 0;
    run_python("import numpy", {}, &rc);
    if (rc != 0) GTEST_SKIP() << "python3 with numpy missing";
    const std::string dir = make_temp_dir();
    for (int bits : {32, 24}) {
        for (const char *background : {"OPAQ", "NOOP"}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << background);
            const HeadlessScreenScope screen(headless_screen(1280, 1024, bits));
            PlotState *s = open_window(64, 48);
            const int w = s->win_width, h = s->win_height;
            // Makes the sequence differ between depths and modes while each run repeats the same
            // numbers.
            uint32_t seed = bits * 31 + background[0];
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                // The low bits of such a generator repeat after short cycles, which would show in
                // next() % 4, so the lowest eight are dropped. The result has 24 bits.
                return seed >> 8;
            };
            // A picture with background pixels left among random colours.
            imgini();
            imgmod("RGB");
            // About one pixel in four is skipped and stays black; NOOP treats those differently
            // from OPAQ, so the picture needs both kinds.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (next() % 4 != 0) wpixel(x, y, 0x01000000 | static_cast<int>(next() & 0xFFFFFF));
            imgfin();
            const std::vector<uint8_t> picture = window_rgb(s);
            tprmod(background, "BACK");
            tprini();
            // Rectangles of random colours and opacities into the layer.
            for (int k = 0; k < 12; ++k) {
                // Sets the opacity of the next rectangle directly, from 1 to 255. It is not 0,
                // because the blend takes an opacity of 0 as a pixel that was not drawn.
                s->win_record->dev_alpha = static_cast<uint8_t>(1 + next() % 255);
                const int x1 = next() % w, y1 = next() % h;
                qqvfll(s, x1, y1, x1 + static_cast<int>(next() % 20), y1 + static_cast<int>(next() % 20),
                       0x01000000 | static_cast<int>(next() & 0xFFFFFF));
            }
            const WindowRecord *r = s->win_record;
            // The layer is copied before tprfin blends it. The model reads it as h rows of w
            // pixels of 4 bytes, so the rows must have no padding.
            const std::vector<uint8_t> layer(r->dev_alpha_layer,
                                             r->dev_alpha_layer + static_cast<std::size_t>(r->dev_bytes_per_row) * h);
            tprfin();
            const std::vector<uint8_t> blended = window_rgb(s);
            write_bytes(dir + "/picture", picture);
            write_bytes(dir + "/layer", layer);
            // Opacity 0 keeps the picture; 255, or NOOP over black, takes the layer's colour; the
            // rest is mixed. The 64-bit signed type lets the difference be negative, and the shift
            // rounds down: 200 under 100 at opacity 128 is 200 + (129 * -100 >> 8) = 200 - 51 =
            // 149. The result comes back as hex digits, since stdout is read as text.
            const std::string out = run_python(
                "import sys, numpy as np\n"
                "d, w, h, noop = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == 'NOOP'\n"
                "m = np.fromfile(d + '/picture', np.uint8).reshape(h, w, 3).astype(np.int64)\n"
                "l = np.fromfile(d + '/layer', np.uint8).reshape(h, w, 4).astype(np.int64)\n"
                "a = l[:, :, 3:4]\n"
                "untouched = np.all(m == 0, axis=2, keepdims=True)\n"
                "take = (a == 255) | (noop & untouched)\n"
                "mix = m + (((a + 1) * (l[:, :, :3] - m)) >> 8)\n"
                "out = np.where(a == 0, m, np.where(take, l[:, :, :3], mix)).astype(np.uint8)\n"
                "sys.stdout.write(out.tobytes().hex())\n",
                {dir, std::to_string(w), std::to_string(h), background}, &rc);
            ASSERT_EQ(rc, 0) << out;
            // Two hex digits make a byte. A short output gives a smaller model, which
            // count_differences reports as -1.
            std::vector<uint8_t> model(out.size() / 2);
            for (std::size_t i = 0; i < model.size(); ++i)
                model[i] = static_cast<uint8_t>(std::stoi(out.substr(2 * i, 2), nullptr, 16));
            std::string where;
            EXPECT_EQ(count_differences(blended, model, w, &where), 0) << where;
            EXPECT_NE(blended, picture) << "something was blended";
            vxlfin();
        }
    }
    fresh_record();
}

// Image mode inside a group: the pixel routines see the window's picture
// (copied into the layer), write into the layer with the group's opacity,
// and imgfin blends what they wrote.
TEST(ScreenTransparency, ImageModeInsideAGroupBlendsAtItsEnd)
{
    const HeadlessScreenScope screen(headless_screen(1280, 1024, 24));
    PlotState *s = open_window(80, 60);
    color("BLUE");
    const int ax[4] = {0, 3000, 3000, 0}, ay[4] = {0, 0, 3000, 3000};
    shdpat(16);
    areaf(ax, ay, 4);
    color("FORE");
    tprval(0.5);
    tprini();
    // The group is opened first, so image mode works on its layer and not on the window's surface.
    imgini();
    imgmod("RGB");
    int got = 0;
    rpixel(20, 20, &got);
    EXPECT_EQ(got, explicit_rgb(0, 0, 255)) << "the picture was copied into the layer";
    wpixel(20, 20, explicit_rgb(255, 0, 0));
    const Rgba unchanged = surface_pixel(s, 20, 20);
    EXPECT_EQ(unchanged.b, 255) << "nothing reaches the window before imgfin";
    imgfin();
    const Rgba p = surface_pixel(s, 20, 20);
    // Red rises from 0 by 129 * 255 / 256, rounded down to 128. Blue falls from 255 by 129 and
    // ends at 126.
    EXPECT_EQ((std::vector<int>{p.r, p.g, p.b, p.a}), (std::vector<int>{128, 0, 126, 128}));
    // This pixel was copied into the layer with the rest of the picture but not written, so it
    // must not be blended with itself or changed.
    EXPECT_EQ(surface_pixel(s, 21, 20).b, 255) << "untouched pixels stay";
    tprfin();
    // A second blend at tprfin would raise red to 128 + (129 * 127 >> 8) = 191, so 128 shows that
    // imgfin left nothing behind for it.
    EXPECT_EQ(surface_pixel(s, 20, 20).r, 128) << "blended once";
    vxlfin();
    fresh_record();
}

} // namespace
