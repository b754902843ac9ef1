// Raster files and page export: PPM, PNG and PostScript raster pages read
// back by independent readers (PIL, pngcheck, Ghostscript) and compared
// with the raster; the buffer form of PNG; the export region; status
// reports; the PNG option and the pixel queries; a page on a raster of
// another shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/raster_files.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

const std::string kSource = VEXLAR_SOURCE_DIR;

// Open a plot on a raster device with a raster of w x h pixels (0, 0: the
// default size) in the given image format.
PlotState *open_plot(const char *device, int format, int w = 0, int h = 0)
{
    metafl(device);
    PlotState *s = qqgglb();
    s->image_format = format;
    if (w > 0) {
        s->win_place_mode = 2;
        s->win_user_width = w;
        s->win_user_height = h;
    }
    vxlini();
    // The colour table that setvlt sends to the device at every plot.
    const auto table = make_table();
    for (int i = 0; i < 256; ++i) s->colour_table[i] = table[i];
    qqvvlt(s, 1, table.data());
    return s;
}

// An asymmetric picture: an "F" in red on blue, a green bar at the
// bottom, a grey column at the right (flips and swapped channels show).
void draw_picture(PlotState *s)
{
    const int w = s->win_width, h = s->win_height;
    qqvfll(s, 0, 0, w - 1, h - 1, 4);
    qqvfll(s, w / 5, h / 6, w / 5 + w / 10, h - h / 6, 2);
    qqvfll(s, w / 5, h / 6, w / 2, h / 6 + h / 10, 2);
    qqvfll(s, w / 5, h / 2, w / 3, h / 2 + h / 12, 2);
    qqvfll(s, 0, h - 2, w / 3, h - 1, 3);
    qqvfll(s, w - 3, 0, w - 1, h - 1, 200);
    qqvpix(s, 0, 0, 5);
}

std::vector<uint8_t> raster_rgb(PlotState *s, int x, int y, int w, int h)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    qqvrdr(s, out.data(), x, y, w, h, 1);
    return out;
}

// The pixels of an image file as PIL reads them, converted to RGB.
std::vector<uint8_t> pil_rgb(const std::string &path, int *w, int *h)
{
    int rc = 0;
    const std::string out = path + ".rgb";
    const std::string r = run_python(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.size[0], im.size[1], im.mode)\n"
        "open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\n",
        {path, out}, &rc);
    if (rc != 0 || std::sscanf(r.c_str(), "%d %d", w, h) != 2) return {};
    return read_bytes(out);
}

TEST(RasterFiles, RppmWritesHeaderAndPixels)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    auto r = run_in_tempdir_child([] {
        PlotState *s = open_plot("VIRT", 1);
        draw_picture(s);
        rppm("page.ppm");
        const std::vector<uint8_t> file = read_bytes("page.ppm");
        const std::string head = "P6\n853 603\n255\n";
        const std::vector<uint8_t> want = raster_rgb(s, 0, 0, 853, 603);
        int w = 0, h = 0;
        const std::vector<uint8_t> pil = pil_rgb("page.ppm", &w, &h);
        std::printf("size %zu head %d pixels %d pil %d %d %d\n", file.size(),
                    file.size() > head.size() && std::memcmp(file.data(), head.data(), head.size()) == 0,
                    std::vector<uint8_t>(file.begin() + static_cast<long>(head.size()), file.end()) == want, w, h,
                    pil == want);
        vxlfin();
        return 0;
    });
    EXPECT_NE(r.out.find("size " + std::to_string(15 + 1543077) + " head 1 pixels 1 pil 853 603 1\n"),
              std::string::npos)
        << r.out;
}

// The PPM and PNG devices write their picture at vxlfin.
TEST(RasterFiles, DeviceFilesAtPlotEnd)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    struct Case {
        const char *device, *file;
        int format;
        const char *mode;  // PIL's image mode
    } cases[] = {
        {"PPM", "vexlar.ppm", 0, "RGB"},
        {"PNG", "vexlar.png", 1, "RGB"},
        {"PNG", "vexlar.png", 0, "P"},
        {"PNG", "vexlar.png", 2, "P"},
    };
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            PlotState *s = open_plot(c.device, c.format, 90, 70);
            draw_picture(s);
            const std::vector<uint8_t> want = raster_rgb(s, 0, 0, 90, 70);
            vxlfin();
            int w = 0, h = 0, rc = 0;
            const std::vector<uint8_t> pil = pil_rgb(c.file, &w, &h);
            const std::string mode = run_python(
                "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).mode)\n", {c.file}, &rc);
            std::printf("pil %d %d %d %s", w, h, pil == want, mode.c_str());
            if (std::string(c.device) == "PNG" && have_program("/usr/bin/pngcheck")) {
                run_command("/usr/bin/pngcheck -v " + std::string(c.file), &rc);
                std::printf("pngcheck %d\n", rc);
            }
            return 0;
        });
        EXPECT_NE(r.out.find(std::string("pil 90 70 1 ") + c.mode + "\n"), std::string::npos)
            << c.device << " " << c.format << "\n" << r.out;
        if (std::string(c.device) == "PNG" && have_program("/usr/bin/pngcheck"))
            EXPECT_NE(r.out.find("pngcheck 0\n"), std::string::npos) << r.out;
    }
}

TEST(RasterFiles, PngIntoBuffer)
{
    auto r = run_in_tempdir_child([] {
        PlotState *s = open_plot("VIRT", 1, 40, 30);
        draw_picture(s);
        const int n = rbfpng(nullptr, 0);
        std::vector<char> buf(static_cast<size_t>(n) + 16, '\x5A');
        const int short_result = rbfpng(buf.data(), n - 1);
        bool untouched = true;
        for (size_t i = static_cast<size_t>(n) - 1; i < buf.size(); ++i) untouched &= buf[i] == '\x5A';
        const int full = rbfpng(buf.data(), n);
        rpng("same.png");
        const std::vector<uint8_t> file = read_bytes("same.png");
        std::printf("\nlength %d short %d untouched %d full %d same %d\n", n > 100, short_result, untouched,
                    full == n, file == std::vector<uint8_t>(buf.begin(), buf.begin() + n));
        vxlfin();
        return 0;
    });
    EXPECT_NE(r.out.find("length 1 short 0 untouched 1 full 1 same 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Buffer too small for PNG file in rbfpng"), std::string::npos) << r.out;
}

// expimg "PS": a text file with one RGB image that Ghostscript renders as
// the raster, turned by 90 degrees when the raster is wider than high.
TEST(RasterFiles, PostScriptRasterPage)
{
    if (!have_pil() || !have_program("/usr/bin/gs")) GTEST_SKIP() << "PIL and Ghostscript are needed";
    for (bool landscape : {false, true}) {
        const int w = landscape ? 60 : 40, h = landscape ? 40 : 60;
        auto r = run_in_tempdir_child([&] {
            PlotState *s = open_plot("PNG", 1, w, h);
            draw_picture(s);
            expimg("page.ps", "PS");
            write_bytes("page.rgb", raster_rgb(s, 0, 0, w, h));
            vxlfin();
            int rc = 0;
            const std::string check = run_command("/usr/bin/python3 '" + kSource +
                                                      "/tests/output/raster/raster_ps_check.py' page.ps page.rgb " +
                                                      std::to_string(w) + " " + std::to_string(h),
                                                  &rc);
            std::printf("%s", check.c_str());
            std::printf("---\n%s", read_file("page.ps").c_str());
            return 0;
        });
        EXPECT_NE(r.out.find("mismatches 0 of " + std::to_string(w * h) + "\n"), std::string::npos) << r.out;
        const std::string ps = r.out.substr(r.out.find("---\n") + 4);
        const std::string head = "%!PS-Adobe-2.0\n%%BoundingBox:  21 28 575 823\n%%Creator: VEXLAR  10.3\n"
                                 "21.260 28.346 translate \n/DeviceRGB setcolorspace\n";
        EXPECT_EQ(ps.substr(0, head.size()), head);
        EXPECT_EQ(ps.find("90 rotate\n") != std::string::npos, landscape);
        const std::string matrix = "/ImageMatrix [" + std::to_string(w) + " 0 0 -" + std::to_string(h) + " 0 " +
                                   std::to_string(h) + "] \n";
        EXPECT_NE(ps.find(matrix), std::string::npos);
        EXPECT_NE(ps.find("\n\n> grestore showpage\n"), std::string::npos);
        // The hexadecimal data: upper-case digits, 80 to a line.
        const size_t data = ps.find(">> image\n") + 9;
        const size_t end = ps.find("\n\n> grestore");
        size_t digits = 0;
        for (size_t p = data; p < end;) {
            const size_t nl = ps.find('\n', p);
            const size_t len = std::min(nl, end) - p;
            EXPECT_LE(len, 80u);
            if (nl < end) EXPECT_EQ(len, 80u);
            for (size_t i = p; i < p + len; ++i) EXPECT_TRUE(std::isxdigit(ps[i]) && !std::islower(ps[i]));
            digits += len;
            p = nl + 1;
        }
        EXPECT_EQ(digits, static_cast<size_t>(w) * h * 6);
    }
}

// With an export rectangle (imgclp) only that part is written.
TEST(RasterFiles, ExportRegion)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    auto r = run_in_tempdir_child([] {
        PlotState *s = open_plot("VIRT", 1, 60, 50);
        draw_picture(s);
        s->image_clip_set = 1;
        s->image_clip_rect[0] = 10;
        s->image_clip_rect[1] = 5;
        s->image_clip_rect[2] = 21;
        s->image_clip_rect[3] = 8;
        const std::vector<uint8_t> want = raster_rgb(s, 10, 5, 21, 8);
        rppm("part.ppm");
        rpng("part.png");
        for (const char *f : {"part.ppm", "part.png"}) {
            int w = 0, h = 0;
            const std::vector<uint8_t> pil = pil_rgb(f, &w, &h);
            std::printf("%s %d %d %d\n", f, w, h, pil == want);
        }
        vxlfin();
        return 0;
    });
    EXPECT_NE(r.out.find("part.ppm 21 8 1\npart.png 21 8 1\n"), std::string::npos) << r.out;
}

TEST(RasterFiles, RefusalsAndFailures)
{
    struct Case {
        const char *device;
        const char *format;
        const char *message;
        bool file_made;
    } cases[] = {
        {"POST", "PNG", "Warning 40:", false},
        {"VIRT", "JPEG", "Warning 2:", false},
        {"VIRT", "TIFF", nullptr, true},
        {"VIRT", "bmp", nullptr, true},
        {"VIRT", "Gif", nullptr, true},
        {"VIRT", "ppm", nullptr, true},
    };
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            open_plot(c.device, 1, 20, 10);
            expimg("out.img", c.format);
            std::printf("exists %d\n", std::filesystem::exists("out.img") ? 1 : 0);
            vxlfin();
            return 0;
        });
        if (c.message != nullptr) EXPECT_NE(r.out.find(c.message), std::string::npos) << c.format << r.out;
        EXPECT_NE(r.out.find(c.file_made ? "exists 1" : "exists 0"), std::string::npos) << c.format << r.out;
    }
    // A writer's file error is warning 36, whatever the format.
    for (int type : {RASTER_FILE_PPM, RASTER_FILE_PNG, RASTER_FILE_PS, RASTER_FILE_TIFF, RASTER_FILE_BMP,
                     RASTER_FILE_GIF}) {
        auto r = run_in_tempdir_child([type] {
            PlotState *s = open_plot("VIRT", 1, 300, 200);
            FILE *f = std::fopen("/dev/full", "wb");
            if (f == nullptr) return 1;
            const int status = qqrfil(s, f, "/dev/full", type);
            std::fclose(f);
            std::printf("status %d\n", status);
            vxlfin();
            return 0;
        });
        EXPECT_NE(r.out.find("status -1\n"), std::string::npos) << type << r.out;
        EXPECT_NE(r.out.find("Warning 36:"), std::string::npos) << type << r.out;
    }
}

// The format table: every entry is found by its type and reached by its
// expimg keyword, and the file it writes is of that format (its signature),
// opened as text only for the PostScript page.
TEST(RasterFiles, FormatTableReachesEveryWriter)
{
    struct Signature {
        int type;
        const char *bytes;
        std::size_t length;
    } signatures[] = {
        {RASTER_FILE_TIFF, "II*\0", 4},          {RASTER_FILE_IMAGE, "!Bitmap VEXLAR VIRT ", 20},
        {RASTER_FILE_PDF, "%PDF-", 5},           {RASTER_FILE_PNG, "\x89PNG\r\n\x1a\n", 8},
        {RASTER_FILE_PPM, "P6\n", 3},            {RASTER_FILE_BMP, "BM", 2},
        {RASTER_FILE_GIF, "GIF8", 4},            {RASTER_FILE_PS, "%!PS-Adobe-2.0\n", 15},
    };
    int count = 0;
    const RasterFormat *formats = vx_raster_formats(&count);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(vx_raster_format(RASTER_FILE_NONE), nullptr);
    EXPECT_FALSE(vx_raster_writer_built(RASTER_FILE_NONE));
    for (int i = 0; i < count; ++i) {
        const RasterFormat &f = formats[i];
        EXPECT_EQ(vx_raster_format(f.type), &f) << f.keyword;
        EXPECT_EQ(f.text, f.type == RASTER_FILE_PS) << f.keyword;
        const Signature *sig = nullptr;
        for (const Signature &g : signatures)
            if (g.type == f.type) sig = &g;
        ASSERT_NE(sig, nullptr) << f.keyword;
        const std::string keyword = f.keyword;
        auto r = run_in_tempdir_child([&keyword] {
            open_plot("VIRT", 1, 20, 10);
            expimg("out.img", keyword.c_str());
            vxlfin();
            const std::string bytes = read_file("out.img");
            std::printf("head ");
            for (std::size_t k = 0; k < bytes.size() && k < 24; ++k)
                std::printf("%02x", static_cast<unsigned char>(bytes[k]));
            std::printf("\n");
            return bytes.empty() ? 1 : 0;
        });
        EXPECT_EQ(r.exit_code, 0) << keyword << r.out;
        std::string want = "head ";
        char hex[3];
        for (std::size_t k = 0; k < sig->length; ++k) {
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(sig->bytes[k]));
            want += hex;
        }
        EXPECT_NE(r.out.find(want), std::string::npos) << keyword << r.out;
        EXPECT_EQ(r.out.find(" <<<< Warning"), std::string::npos) << keyword << r.out;
    }
}

TEST(RasterFiles, PngOption)
{
    struct Case {
        const char *value, *key;
        int want;
        bool warns;
    } cases[] = {
        {"ON", "tran", 1, false}, {"OFF", "TRANSPARENT", 0, false}, {"on", "Transp", 1, false},
        {"ON", "ALPHA", 0, true}, {"MAYBE", "TRAN", 0, true},
    };
    for (const Case &c : cases) {
        auto r = run_child([&c] {
            pngmod(c.value, c.key);
            std::printf("value %d\n", qqgglb()->png_transparency);
            return 0;
        });
        EXPECT_NE(r.out.find("value " + std::to_string(c.want) + "\n"), std::string::npos) << c.key << r.out;
        EXPECT_EQ(r.out.find("Warning 2:") != std::string::npos, c.warns) << c.key << r.out;
        if (std::string(c.key) == "ALPHA") EXPECT_NE(r.out.find("ALPHA"), std::string::npos);
    }
}

TEST(RasterFiles, PixelQueries)
{
    auto r = run_in_tempdir_child([] {
        const int screen_bits = getbpp();
        int w = 0, h = 0, bits = -1;
        qqwscr(qqgglb(), &w, &h, &bits, 0);
        std::printf("screen %d\n", screen_bits == bits);
        PlotState *s = open_plot("VIRT", 1);
        std::printf("bits %d\n", getbpp());
        const double res = s->dev_resolution;
        std::printf("origin %d %d\n", nxpixl(0, 0), nypixl(0, 0));
        std::printf("point %d %d\n", nxpixl(1000, 500) == static_cast<int>(res * 1000 + 0.5),
                    nypixl(1000, 500) == static_cast<int>(res * 500 + 0.5));
        s->page_orientation = 1;
        std::printf("turned %d %d\n", nxpixl(1000, 500) == static_cast<int>(res * 500 + 0.5),
                    nypixl(1000, 500) == static_cast<int>(res * (s->page_width - 1000) + 0.5));
        s->page_orientation = 0;
        std::printf("far %d\n", nxpixl(2000000000, 0) > 0);
        vxlfin();
        open_plot("POST", 0);
        std::printf("post %d\n", nxpixl(10, 10));
        vxlfin();
        return 0;
    });
    EXPECT_NE(r.out.find("screen 1\nbits 24\norigin 0 0\npoint 1 1\nturned 1 1\nfar 1\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Bad output device in nxpixl"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("post 0\n"), std::string::npos) << r.out;
}

// ---- A page on a raster of another shape ------------------------------------

// A raster that winsiz makes taller or wider than its page, and how.
struct PageLayout {
    const char *name;
    const char *format;  // setpag keyword; null: the default page
    bool turned;         // pagmod("PORT"): the page's foot on the raster's right
    int width, height;   // the raster
};

// A plot on PNG: its file, its resolution, the page's last column and row
// on the raster, and (once read back) its pixels.
struct PagePng {
    std::string file;
    int width = 0, height = 0, last_x = -1, last_y = -1;
    double resolution = 0.0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The drawing of body (given the page's size) on a raster of w x h pixels
// into file; sclmod FULL, so that the raster alone sets the resolution.
PagePng page_png(const PageLayout &layout, int w, int h, void (*body)(int page_w, int page_h), const std::string &file)
{
    PagePng p;
    p.file = file;
    run_in_tempdir_child([&] {
        metafl("PNG");
        setfil(file.c_str());
        if (layout.format != nullptr) setpag(layout.format);
        if (layout.turned) pagmod("PORT");
        sclmod("FULL");
        winsiz(w, h);
        vxlini();
        errmod("PROT", "OFF");
        const PlotState *s = qqgglb();
        p.resolution = s->dev_resolution;
        const int across = layout.turned ? s->page_height : s->page_width;
        const int down = layout.turned ? s->page_width : s->page_height;
        p.last_x = static_cast<int>(across * p.resolution + 0.5);
        p.last_y = static_cast<int>(down * p.resolution + 0.5);
        int page_w = 0, page_h = 0;
        getpag(&page_w, &page_h);
        body(page_w, page_h);
        vxlfin();
        return 0;
    });
    return p;
}

// The pixels of the plots' files as PIL reads them, in R, G, B, with one run
// of Python for all of them.
bool read_back(const std::vector<PagePng *> &plots)
{
    std::vector<std::string> files;
    for (const PagePng *p : plots) files.push_back(p->file);
    int rc = 0;
    const std::string sizes = run_python("import sys\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
                                         "    im = Image.open(name)\n    print(im.size[0], im.size[1])\n"
                                         "    open(name + '.rgb', 'wb').write(im.convert('RGB').tobytes())\n",
                                         files, &rc);
    if (rc != 0) return false;
    const char *next = sizes.c_str();
    for (PagePng *p : plots) {
        int used = 0;
        if (std::sscanf(next, "%d %d%n", &p->width, &p->height, &used) != 2) return false;
        next += used;
        p->rgb = read_bytes(p->file + ".rgb");
        if (p->rgb.size() != static_cast<size_t>(p->width) * p->height * 3) return false;
    }
    return true;
}

// Drawings that reach from inside the page past its right side and its foot.
void page_corner_area(int w, int h)
{
    const int x[] = {w * 6 / 10, w * 13 / 10, w * 13 / 10, w * 6 / 10};
    const int y[] = {h * 7 / 10, h * 7 / 10, h * 13 / 10, h * 13 / 10};
    areaf(x, y, 4);
}

void solid_rectangle(int w, int h)
{
    shdpat(16);
    page_corner_area(w, h);
}

void hatched_rectangle(int w, int h)
{
    shdpat(5);
    page_corner_area(w, h);
}

void solid_triangle(int w, int h)
{
    shdpat(16);
    const int x[] = {w / 2, w * 3 / 2, w * 7 / 10}, y[] = {h * 8 / 10, h * 9 / 10, h * 3 / 2};
    areaf(x, y, 3);
}

void filled_box(int w, int h) { recfll(w * 6 / 10, h * 7 / 10, w * 7 / 10, h * 6 / 10, 50); }

void bitmap_text(int w, int h)
{
    // The base line half a text height below the page's foot.
    const int t = std::min(w, h) / 10;
    bmpfnt("COMP");
    height(t);
    messag("WWWWWWWW", w * 8 / 10, h - t / 2);
}

// Whatever the raster's shape, a plot paints its page and nothing past it:
// fills stop at the page's edge as their outlines and hatch lines do, and
// inside the page the raster shows what a raster of the page's size at the
// same resolution shows.
TEST(RasterFiles, NothingIsPaintedPastThePage)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    const PageLayout layouts[] = {
        {"tall raster", nullptr, false, 400, 400},  // the page: rows 0..282
        {"wide raster", nullptr, false, 800, 300},  // the page: columns 0..423
        {"turned page", nullptr, true, 400, 400},
        {"portrait page", "DA4P", false, 400, 400},
    };
    const struct {
        const char *name;
        void (*body)(int, int);
    } drawings[] = {
        {"solid rectangle", solid_rectangle}, {"solid triangle", solid_triangle},
        {"hatched rectangle", hatched_rectangle}, {"recfll", filled_box},
        {"bitmap text", bitmap_text},
    };
    const std::string dir = make_temp_dir();
    struct Plots {
        std::string name;
        PagePng big, fit;
    };
    std::vector<Plots> plots;
    for (const PageLayout &layout : layouts) {
        for (const auto &drawing : drawings) {
            Plots p;
            p.name = std::string(layout.name) + ", " + drawing.name;
            const std::string file = dir + "/" + std::to_string(plots.size());
            p.big = page_png(layout, layout.width, layout.height, drawing.body, file + "big.png");
            ASSERT_TRUE(p.big.last_x < layout.width - 1 || p.big.last_y < layout.height - 1) << p.name;
            // One pixel more than the page the way it fits the raster: the
            // same resolution.
            const int fit_w = std::min(layout.width, p.big.last_x + 2);
            const int fit_h = std::min(layout.height, p.big.last_y + 2);
            p.fit = page_png(layout, fit_w, fit_h, drawing.body, file + "fit.png");
            ASSERT_EQ(p.fit.resolution, p.big.resolution) << p.name;
            plots.push_back(std::move(p));
        }
    }
    std::vector<PagePng *> files;
    for (Plots &p : plots) files.insert(files.end(), {&p.big, &p.fit});
    ASSERT_TRUE(read_back(files));
    for (const Plots &p : plots) {
        const PagePng &big = p.big, &fit = p.fit;
        const uint8_t *background = big.at(0, 0);
        auto painted = [&](int x, int y) { return std::memcmp(big.at(x, y), background, 3) != 0; };
        int inside = 0, differ = 0, past = 0;
        for (int y = 0; y < big.height; ++y) {
            for (int x = 0; x < big.width; ++x) {
                if (x > big.last_x || y > big.last_y) {
                    past += painted(x, y) ? 1 : 0;
                    continue;
                }
                inside += painted(x, y) ? 1 : 0;
                differ += std::memcmp(big.at(x, y), fit.at(x, y), 3) != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 0) << p.name;
        EXPECT_EQ(differ, 0) << p.name;
        EXPECT_EQ(past, 0) << p.name << ": the page ends at column " << big.last_x << ", row " << big.last_y;
    }
}

// Decoded image rows drawn into a device's picture: clipped to the target
// and blended by their alpha.
TEST(RasterFiles, ImageRowsIntoTheRaster)
{
    TestRasterRecord t(10, 4, true, true);
    t.s->dev_code = 604;
    const uint8_t rgb[3 * 6] = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0, 50, 0, 0, 60, 0, 0};
    uint8_t work[3 * 6];
    qqRowPlot(t.get(), rgb, nullptr, work, -2, 1, 6, 10, 4, 604);
    EXPECT_EQ(t.rgb(0, 1), 0x1E0000u);  // from its first visible pixel
    EXPECT_EQ(t.rgb(3, 1), 0x3C0000u);
    EXPECT_FALSE(t.painted(4, 1));
    const uint8_t none[6] = {0, 0, 0, 0, 0, 0}, half[6] = {128, 128, 128, 128, 128, 128};
    const std::vector<uint8_t> before = t.bytes();
    qqRowPlot(t.get(), rgb, none, work, 0, 2, 6, 10, 4, 604);
    EXPECT_EQ(t.bytes(), before);  // not even marked as painted
    qqRowPlot(t.get(), rgb, half, work, 0, 2, 6, 10, 4, 604);
    // 255 (1 - 128/255) + 10 * 128/255 = 132.0 for red, 127 for the others.
    EXPECT_EQ(t.rgb(0, 2), 0x847F7Fu);
    qqRowPlot(t.get(), rgb, nullptr, work, 0, 4, 6, 10, 4, 604);
    qqRowPlot(t.get(), rgb, nullptr, work, 10, 0, 6, 10, 4, 604);
    EXPECT_FALSE(t.painted(9, 0));
}

} // namespace
