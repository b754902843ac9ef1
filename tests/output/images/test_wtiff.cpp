// wtiff: pages of the TIFF writer come back into the picture pixel for
// pixel as PIL reads the files, in every layout (palette, RGB, bilevel as
// grey, the same with photometric 0), at the tiforg origin and cut to the
// tifwin window; foreign, damaged and cut files give their warnings and
// never read past what they hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "output/codecs/codec_test_support.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/codecs/tiff.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

constexpr int kPageW = 61, kPageH = 37;
constexpr int kViewW = 80, kViewH = 50;

// A page in image format fmt with areas in several colours, as page.tif.
void write_page(int fmt)
{
    PlotState *s = open_image_plot("VIRT", fmt, kPageW, kPageH);
    qqvfll(s, 0, 0, kPageW - 1, kPageH - 1, 0);
    qqvfll(s, 5, 3, 20, 30, 2);
    qqvfll(s, 30, 0, 60, 4, 255);
    qqvfll(s, 40, 10, 50, 20, 100);
    qqvpix(s, 0, 0, 5);
    rtiff("page.tif");
    end_image_plot();
}

// The value of a SHORT entry of a little-endian file set to v.
void set_short(std::vector<uint8_t> &t, uint32_t tag, uint16_t v)
{
    const uint32_t n = vx_le16(t.data() + 8);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t *e = t.data() + 10 + 12 * i;
        if (vx_le16(e) != tag) continue;
        e[8] = static_cast<uint8_t>(v & 0xFF);
        e[9] = static_cast<uint8_t>(v >> 8);
    }
}

struct Placement {
    int ox, oy;          // tiforg
    int wx, wy, ww, wh;  // tifwin; ww 0 for none
};

// wtiff(file) into a cyan true-colour picture of kViewW x kViewH; the
// picture before and after go to before.rgb and got.rgb. Returns what was
// printed.
std::string read_into_view(const char *file, const Placement &p, const std::function<void()> &before = nullptr)
{
    PlotState *s = open_image_plot("VIRT", 1, kViewW, kViewH);
    std::vector<uint8_t> picture(static_cast<size_t>(kViewW) * kViewH * 3);
    qqvfll(s, 0, 0, kViewW - 1, kViewH - 1, 7);
    qqvrdr(s, picture.data(), 0, 0, kViewW, kViewH, 1);
    write_bytes("before.rgb", picture);
    tiforg(p.ox, p.oy);
    if (p.ww > 0) tifwin(p.wx, p.wy, p.ww, p.wh);
    if (before) before();
    const std::string printed = capture_stdout([file] { wtiff(file); });
    qqvrdr(s, picture.data(), 0, 0, kViewW, kViewH, 1);
    write_bytes("got.rgb", picture);
    end_image_plot();
    return printed;
}

// wtiff(file) on a plot of device into out; what was printed.
std::string read_into_file(const char *file, const char *device, const char *out)
{
    metafl(device);
    setfil(out);
    filmod("DELE");
    capture_stdout([] { vxlini(); });
    const std::string printed = capture_stdout([file] { wtiff(file); });
    capture_stdout([] { vxlfin(); });
    return printed;
}

// "True" when got.rgb is before.rgb with PIL's reading of the file, cut to
// the window, pasted at the origin.
std::string pil_agrees(const char *file, const Placement &p)
{
    int rc = 0;
    return run_python("import sys\n"
                      "from PIL import Image\n"
                      "f, ox, oy, wx, wy, ww, wh = sys.argv[1], *map(int, sys.argv[2:8])\n"
                      "im = Image.open(f).convert('RGB')\n"
                      "if ww > 0: im = im.crop((wx, wy, min(wx + ww, im.width), min(wy + wh, im.height)))\n"
                      "page = Image.frombytes('RGB', (80, 50), open('before.rgb', 'rb').read())\n"
                      "page.paste(im, (ox, oy))\n"
                      "print(page.tobytes() == open('got.rgb', 'rb').read())\n",
                      {file, std::to_string(p.ox), std::to_string(p.oy), std::to_string(p.wx), std::to_string(p.wy),
                       std::to_string(p.ww), std::to_string(p.wh)},
                      &rc);
}

TEST(Wtiff, WriterPagesEqualPil)
{
    if (!have_pil()) GTEST_SKIP() << "PIL is needed";
    struct Case {
        const char *name;
        int format;
        std::function<void()> after;  // changes page.tif
        Placement at;
        std::function<void()> before = nullptr;  // before wtiff
    } cases[] = {
        {"RGB at an origin", 1, nullptr, {5, 3, 0, 0, 0, 0}},
        {"palette: the colour map becomes the table", 0, nullptr, {0, 0, 0, 0, 0, 0}},
        {"bilevel reads as grey", 2, nullptr, {7, 2, 0, 0, 0, 0}},
        {"photometric 0 exchanges black and white", 2, [] {
             std::vector<uint8_t> t = read_bytes("page.tif");
             set_short(t, 262, 0);
             write_bytes("page.tif", t);
         }, {0, 0, 0, 0, 0, 0}},
        {"a window reaching past the image takes width - x pixels", 1, nullptr, {0, 0, 10, 4, 100, 20}},
        {"a palette window inside the image", 0, nullptr, {3, 3, 12, 6, 20, 9}},
        {"a grey window past the bottom", 2, nullptr, {0, 0, 9, 30, 20, 40}},
        {"an origin past the picture writes what fits", 1, nullptr, {60, 40, 0, 0, 0, 0}},
        {"palette rows stay indexes under imgmod RGB", 0, nullptr, {0, 0, 0, 0, 0, 0}, [] { imgmod("RGB"); }},
        {"RGB rows stay triples under imgmod IND", 1, nullptr, {2, 2, 0, 0, 0, 0}, [] { imgmod("IND"); }},
        {"inside the caller's image mode, without warning 54", 1, nullptr, {0, 0, 0, 0, 0, 0}, [] { imgini(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run_in_tempdir_child([&c] {
            write_page(c.format);
            if (c.after) c.after();
            const std::string printed = read_into_view("page.tif", c.at, c.before);
            std::printf("printed [%s] pil %s", printed.c_str(), pil_agrees("page.tif", c.at).c_str());
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("printed [] pil True\n"), std::string::npos) << r.out;
    }
}

// A file of one row keeps its strip in the directory entries; a window of
// x = 10 on a 61-pixel row writes 51 pixels.
TEST(Wtiff, OneRowAndWindowCounts)
{
    const ChildResult r = run_in_tempdir_child([] {
        TestRaster row(61, 1);
        for (size_t k = 0; k < row.px.size(); ++k) row.px[k] = static_cast<uint8_t>(k * 7 + 1);
        ImageWriteSpec spec;
        spec.width = 61;
        spec.height = 1;
        spec.image_format = 1;
        spec.bits_per_pixel = 24;
        spec.resolution = 100;
        spec.resolution_unit = 2;
        ByteSink sink = vx_memory_sink(1024, 1 << 16);
        if (qqptif(sink, spec, row.port()) != CODEC_OK) return 1;
        write_bytes("row.tif", std::vector<uint8_t>(sink.block, sink.block + sink.length));
        vx_sink_free(&sink);
        const std::string printed = read_into_view("row.tif", {0, 5, 10, 0, 100, 3});
        const std::vector<uint8_t> got = read_bytes("got.rgb"), before = read_bytes("before.rgb");
        int written = 0, equal = 0;
        for (int x = 0; x < kViewW; ++x) {
            const size_t at = (static_cast<size_t>(5) * kViewW + x) * 3;
            if (std::memcmp(&got[at], &before[at], 3) == 0) continue;
            ++written;
            if (x < 51 && std::memcmp(&got[at], &row.px[3 * (10 + static_cast<size_t>(x))], 3) == 0) ++equal;
        }
        std::printf("printed [%s] written %d equal %d rest %d\n", printed.c_str(), written, equal,
                    std::memcmp(got.data(), before.data(), static_cast<size_t>(5) * kViewW * 3) == 0);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("printed [] written 51 equal 51 rest 1\n"), std::string::npos) << r.out;
}

// Files of another layout, cut files and unsuited devices: each warning,
// and the picture of a refused file stays as it was.
TEST(Wtiff, RefusedFiles)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char *name;
        std::function<void(Bytes &)> edit;  // makes f.tif from page.tif; null: no f.tif
        const char *device;
        const char *printed;
    } cases[] = {
        {"a missing file", nullptr, "VIRT", "Warning 36: File error"},
        {"a big-endian file", [](Bytes &t) { t[0] = t[1] = 'M'; }, "VIRT", "Warning 56: Incorrect file format"},
        {"a directory of 12 entries", [](Bytes &t) { t[8] = 12; }, "VIRT", "Warning 56: Incorrect file format"},
        {"compressed rows", [](Bytes &t) { set_short(t, 259, 5); }, "VIRT", "Warning 56: Incorrect file format"},
        {"a second directory", [](Bytes &t) { t[10 + 12 * size_t{t[8]}] = 8; }, "VIRT",
         "Warning 56: Incorrect file format"},
        {"an RGB file with 14 entries",
         [](Bytes &t) {
             t[8] = 14;
             set_short(t, 262, 2);
         },
         "VIRT", "Warning 56: Incorrect file format"},
        {"a PNG file", [](Bytes &t) { t = Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }, "VIRT",
         "Warning 56: Incorrect file format"},
        {"a vector device", [](Bytes &) {}, "SVG", "Warning 40: File format and output device are incompatible"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run_in_tempdir_child([&c] {
            write_page(0);
            if (c.edit) {
                Bytes t = read_bytes("page.tif");
                c.edit(t);
                write_bytes("f.tif", t);
            }
            const bool raster = std::strcmp(c.device, "VIRT") == 0;
            const std::string printed =
                raster ? read_into_view("f.tif", {0, 0, 0, 0, 0, 0}) : read_into_file("f.tif", c.device, "out");
            const bool same = !raster || read_bytes("got.rgb") == read_bytes("before.rgb");
            std::printf("printed [%s] same %d\n", printed.c_str(), same);
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("same 1"), std::string::npos) << r.out;
    }
}

// Every cut of the writer's files in each layout ends with warning 56 (or
// nothing, once the rows are whole) and never a sanitizer report.
TEST(Wtiff, CutFiles)
{
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        const ChildResult r = run_in_tempdir_child([format] {
            write_page(format);
            const std::vector<uint8_t> whole = read_bytes("page.tif");
            int warned = 0, cuts = 0;
            const size_t step = whole.size() / 60 + 1;
        for (size_t n = 0; n < whole.size(); n += step, ++cuts) {
                write_bytes("f.tif", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
                const std::string printed = read_into_view("f.tif", {0, 0, 0, 0, 0, 0});
                if (printed.find("Warning 56: Incorrect file format") != std::string::npos) ++warned;
            }
            std::printf("cuts %d warned %d\n", cuts, warned);
            return cuts == warned ? 0 : 1;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
}

// 64 x 64 grey pixels in tiles of 16 x 16: no layout of the writer's,
// though its directory passes for one (ten entries), so wtiff reads the
// tiles as rows until the file ends.
std::vector<uint8_t> tiled_tiff()
{
    std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put = [&t](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) t.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    const uint32_t entries = 10, tiles = 16, arrays = 8 + 2 + 12 * entries + 4;
    const auto entry = [&put](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        put(value, 4);
    };
    put(entries, 2);
    entry(256, 3, 1, 64);
    entry(257, 3, 1, 64);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(277, 3, 1, 1);
    entry(322, 3, 1, 16);
    entry(323, 3, 1, 16);
    entry(324, 4, tiles, arrays);
    entry(325, 4, tiles, arrays + 4 * tiles);
    put(0, 4);
    const uint32_t data = arrays + 8 * tiles;
    for (uint32_t k = 0; k < tiles; ++k) put(data + 256 * k, 4);
    for (uint32_t k = 0; k < tiles; ++k) put(256, 4);
    for (uint32_t k = 0; k < 256 * tiles; ++k) t.push_back(static_cast<uint8_t>(k * 7));
    return t;
}

// A refusal after wtiff has written rows or installed a colour map names
// wtiff, not the routines it used for them.
TEST(Wtiff, RefusalsNameWtiff)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char *name;
        int format;
        std::function<void(Bytes &)> edit;  // makes f.tif from page.tif
    } cases[] = {
        {"a tiled file read as rows", 0, [](Bytes &t) { t = tiled_tiff(); }},
        {"a palette file cut after its colour map", 0,
         [](Bytes &t) { t.resize(t.size() - static_cast<size_t>(kPageW) * kPageH); }},
        {"an RGB file cut inside its rows", 1, [](Bytes &t) { t.resize(t.size() - 100); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run_in_tempdir_child([&c] {
            write_page(c.format);
            Bytes t = read_bytes("page.tif");
            c.edit(t);
            write_bytes("f.tif", t);
            std::printf("printed [%s]", read_into_view("f.tif", {0, 0, 0, 0, 0, 0}).c_str());
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("printed [ <<<< Warning 56: Incorrect file format in wtiff!\n]"), std::string::npos)
            << r.out;
    }
}

// wtiff on a PostScript page paints the file into the page's image raster,
// which imgfin embeds as one image.
TEST(Wtiff, PostScriptPage)
{
    const ChildResult r = run_in_tempdir_child([] {
        write_page(1);
        const std::string printed = read_into_file("page.tif", "PS", "page.ps");
        const std::vector<uint8_t> ps = read_bytes("page.ps");
        const std::string text(ps.begin(), ps.end());
        std::printf("printed [%s] image %d\n", printed.c_str(), text.find(">> image") != std::string::npos);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("printed [] image 1"), std::string::npos) << r.out;
}

} // namespace
