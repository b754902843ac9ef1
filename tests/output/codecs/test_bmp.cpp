// BMP files: the writer's exact header and rows, its files read back by PIL
// and accepted by ImageMagick, bmpmod; the reader against PIL and
// ImageMagick on fixtures made at test time, its statuses on refused and
// damaged files; and the loaded-image routines that serve every reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/bmp.h"
#include "output/codecs/codec_test_support.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/raster_files.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

uint32_t le32(const std::vector<uint8_t> &b, size_t at) { return vx_le32(b.data() + at); }
uint32_t le16(const std::vector<uint8_t> &b, size_t at) { return vx_le16(b.data() + at); }

std::vector<uint8_t> write_bmp(TestRaster &r, int format, int bits, int x = 0, int y = 0, int w = -1, int h = -1)
{
    ImageWriteSpec spec;
    spec.x = x;
    spec.y = y;
    spec.width = w < 0 ? r.width : w;
    spec.height = h < 0 ? r.height : h;
    spec.image_format = format;
    spec.bits_per_pixel = bits;
    spec.colour_table = r.table.empty() ? nullptr : r.table.data();
    spec.resolution = 2500;
    ByteSink sink = vx_memory_sink(1024, 1 << 16);
    EXPECT_EQ(qqpbmp(sink, spec, r.port()), CODEC_OK);
    std::vector<uint8_t> out(sink.block, sink.block + sink.length);
    vx_sink_free(&sink);
    return out;
}

TEST(BmpWrite, HeaderFieldsAndRowOrder)
{
    // Index picture: row y holds indexes 10 y + x.
    TestRaster idx(5, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) *idx.at(x, y) = static_cast<uint8_t>(10 * y + x);
    const std::vector<uint8_t> p = write_bmp(idx, 0, 8);
    const uint32_t row = 8, offset = 54 + 1024;
    struct Field {
        size_t at;
        int size;
        uint32_t want;
    } fields[] = {
        {2, 4, offset + row * 3}, {6, 4, 0},    {10, 4, offset}, {14, 4, 40},  {18, 4, 5},    {22, 4, 3},
        {26, 2, 1},               {28, 2, 8},   {30, 4, 0},      {34, 4, 24},  {38, 4, 2500}, {42, 4, 2500},
        {46, 4, 256},             {50, 4, 256},
    };
    ASSERT_EQ(p.size(), offset + row * 3);
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    for (const Field &f : fields) EXPECT_EQ(f.size == 4 ? le32(p, f.at) : le16(p, f.at), f.want) << f.at;
    // Palette entry 7: blue, green, red, 0 of the colour table.
    const int32_t c7 = idx.table[7];
    EXPECT_EQ(p[54 + 28], c7 & 0xFF);
    EXPECT_EQ(p[54 + 29], (c7 >> 8) & 0xFF);
    EXPECT_EQ(p[54 + 30], (c7 >> 16) & 0xFF);
    EXPECT_EQ(p[54 + 31], 0);
    // The bottom row comes first, padded with zeros.
    const uint8_t want_rows[] = {20, 21, 22, 23, 24, 0, 0, 0, 10, 11, 12, 13, 14, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + offset, p.end()), std::vector<uint8_t>(want_rows, want_rows + 24));

    // True colour: 24 bits, no palette, blue green red per pixel.
    TestRaster f = f_picture();
    const std::vector<uint8_t> t = write_bmp(f, 1, 24);
    const uint32_t trow = (7 * 3 + 3) / 4 * 4;
    ASSERT_EQ(t.size(), 54 + trow * 9);
    EXPECT_EQ(le32(t, 10), 54u);
    EXPECT_EQ(le16(t, 28), 24u);
    EXPECT_EQ(le32(t, 46), 0u);
    EXPECT_EQ(le32(t, 50), 0u);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t *want = f.at(x, 8 - y);
            const uint8_t *got = t.data() + 54 + y * trow + 3 * x;
            ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0]) << x << " " << y;
        }
}

// The palette of a true-colour picture written as 8 bits is the
// quantiser's: every pixel reads back exactly when it has few colours.
TEST(BmpWrite, QuantisedPaletteAndRegion)
{
    TestRaster f = f_picture();
    const std::vector<uint8_t> q = write_bmp(f, 0, 24);
    const Decoded d = decode_bytes(vx_bmp_decode, q);
    ASSERT_EQ(d.status, CODEC_OK);
    EXPECT_EQ(d.rgb, f.px);
    // A region: columns 2..5 of rows 3..7.
    const std::vector<uint8_t> r = write_bmp(f, 1, 24, 2, 3, 4, 5);
    const Decoded dr = decode_bytes(vx_bmp_decode, r);
    ASSERT_EQ(dr.status, CODEC_OK);
    ASSERT_EQ(dr.width, 4);
    ASSERT_EQ(dr.height, 5);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(0, std::memcmp(dr.rgb.data() + y * 12, f.at(2, 3 + y), 12)) << y;
}

// A plot on the BMP device, rbmp and expimg: the file's pixels as PIL reads
// them equal the raster's, and ImageMagick accepts every variant.
TEST(BmpWrite, PlotFilesReadBackByIndependentReaders)
{
    if (!have_pil() || !have_program("/usr/bin/identify")) GTEST_SKIP() << "PIL and ImageMagick are needed";
    struct Case {
        const char *route;
        int format;
        int bits;
    } cases[] = {{"device", 0, 8}, {"device", 1, 24}, {"rbmp", 2, 8}, {"expimg", 1, 24}};
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            const bool device = std::strcmp(c.route, "device") == 0;
            PlotState *s = open_image_plot(device ? "BMP" : "VIRT", c.format, 61, 37, device ? "page.bmp" : "");
            qqvfll(s, 0, 0, 60, 36, 4);
            qqvfll(s, 5, 3, 20, 30, 2);
            qqvfll(s, 30, 0, 60, 4, 3);
            qqvpix(s, 0, 0, 5);
            std::vector<uint8_t> want(61 * 37 * 3);
            qqvrdr(s, want.data(), 0, 0, 61, 37, 1);
            if (std::strcmp(c.route, "rbmp") == 0) rbmp("page.bmp");
            if (std::strcmp(c.route, "expimg") == 0) expimg("page.bmp", "BMP");
            const std::string out = end_image_plot();
            int rc = 0;
            write_bytes("want.rgb", want);
            const std::string again = run_python(
                "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                "print(im.size[0], im.size[1], im.convert('RGB').tobytes() == open(sys.argv[2], 'rb').read())\n",
                {"page.bmp", "want.rgb"}, &rc);
            const std::string id = run_command("/usr/bin/identify -verbose page.bmp 2>&1 >/dev/null", &rc);
            const std::vector<uint8_t> file = read_bytes("page.bmp");
            std::printf("pil %s identify %d [%s] bits %u %s\n", again.c_str(), rc, id.c_str(),
                        file.size() > 30 ? vx_le16(file.data() + 28) : 0, out.c_str());
            return 0;
        });
        EXPECT_NE(r.out.find("pil 61 37 True\n identify 0 [] bits " + std::to_string(c.bits)), std::string::npos)
            << c.route << " " << c.format << "\n"
            << r.out;
    }
}

// The file size of a 853 x 603 palette raster and the bmpmod settings.
TEST(BmpWrite, DefaultPageSizeAndResolutionOption)
{
    auto r = run_in_tempdir_child([] {
        open_image_plot("VIRT", 0, 853, 603);
        rbmp("page.bmp");
        end_image_plot();
        std::printf("size %zu\n", read_bytes("page.bmp").size());
        return 0;
    });
    EXPECT_NE(r.out.find("size " + std::to_string(54 + 1024 + 856 * 603) + "\n"), std::string::npos) << r.out;

    struct Case {
        int value;
        const char *unit, *key;
        int want;
        bool warns;
    } cases[] = {
        {100, "INCH", "RESO", 3937, false}, {5000, "METE", "RESO", 5000, false}, {300, "inch", "reso", 11811, false},
        {100, "FEET", "RESO", 2500, true},  {100, "INCH", "SIZE", 2500, true},
    };
    for (const Case &c : cases) {
        auto rr = run_child([&c] {
            bmpmod(c.value, c.unit, c.key);
            std::printf("value %d\n", qqgglb()->bmp_resolution);
            return 0;
        });
        EXPECT_NE(rr.out.find("value " + std::to_string(c.want) + "\n"), std::string::npos) << c.unit << rr.out;
        EXPECT_EQ(rr.out.find("Warning 2") != std::string::npos, c.warns) << c.unit << rr.out;
    }
}

CodecFixtures &bmp_fixtures()
{
    static CodecFixtures f("bmp_fixtures.py", "bmp");
    return f;
}

TEST(BmpRead, FixturesEqualIndependentDecoders)
{
    if (!bmp_fixtures().ensure()) GTEST_SKIP() << "PIL and ImageMagick are needed";
    expect_fixtures_decode(bmp_fixtures(), vx_bmp_decode,
                           {"p1", "p4", "p8", "rgb24", "rgb24_v5", "p8_v5", "rle8_im", "rle4", "rle8", "top_down",
                            "many_colours"});
}

// Refused and damaged files: the status of each, never a read or write
// outside the buffers.
TEST(BmpRead, RefusedAndDamagedFiles)
{
    TestRaster f = f_picture();
    const std::vector<uint8_t> good = write_bmp(f, 0, 24);
    const auto with = [&good](size_t at, uint32_t v, int size) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < size; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // An RLE8 file of two runs, with or without its end.
    const auto rle8 = [&good](std::vector<uint8_t> data, int width) {
        std::vector<uint8_t> b(good.begin(), good.begin() + 54 + 1024);
        b[30] = 1;
        b[18] = static_cast<uint8_t>(width);
        b[22] = 2;
        // Byte by byte: GCC 12 at -O2 mistakes the range insert of a
        // vector that may be empty for a read past its end.
        for (uint8_t c : data) b.push_back(c);
        return b;
    };
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        int status;
    } cases[] = {
        {"empty", {}, CODEC_MALFORMED},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40), CODEC_MALFORMED},
        {"core header", with(14, 12, 4), CODEC_MALFORMED},
        {"16 bits", with(28, 16, 2), CODEC_MALFORMED},
        {"32 bits", with(28, 32, 2), CODEC_MALFORMED},
        {"bit fields", with(30, 3, 4), CODEC_MALFORMED},
        {"RLE4 on 8 bits", with(30, 2, 4), CODEC_MALFORMED},
        {"width 0", with(18, 0, 4), CODEC_MALFORMED},
        {"negative width", with(18, 0xFFFFFFF0u, 4), CODEC_MALFORMED},
        {"height 0", with(22, 0, 4), CODEC_MALFORMED},
        {"huge", with(18, 1u << 25, 4), CODEC_NO_MEMORY},
        {"data offset past the end", with(10, 1u << 30, 4), CODEC_MALFORMED},
        {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), CODEC_MALFORMED},
        {"palette offset past the end", with(14, 0x7FFFFFF0u, 4), CODEC_MALFORMED},
        {"colours used beyond 256", with(46, 100000, 4), CODEC_OK},
        {"RLE8 without its end", rle8({3, 1, 0, 0, 3, 2}, 3), CODEC_MALFORMED},
        {"RLE8 with its end", rle8({3, 1, 0, 0, 3, 2, 0, 1}, 3), CODEC_OK},
        {"RLE8 runs past the row and rows", rle8({255, 1, 255, 2, 0, 2, 255, 255, 9, 9, 0, 0, 0, 0, 7, 7, 0, 1}, 3),
         CODEC_OK},
        {"RLE8 literal cut short", rle8({0, 5, 1, 2}, 3), CODEC_MALFORMED},
        {"RLE with top-down rows", [&] {
             std::vector<uint8_t> b = rle8({3, 1, 0, 1}, 3);
             b[22] = 0xFE, b[23] = b[24] = b[25] = 0xFF;
             return b;
         }(), CODEC_MALFORMED},
    };
    for (const Case &c : cases) {
        const Decoded d = decode_bytes(vx_bmp_decode, c.file);
        EXPECT_EQ(d.status, c.status) << c.what;
    }
    // Runs past the picture are cut at its edge.
    const Decoded cut = decode_bytes(vx_bmp_decode, rle8({255, 1, 255, 2, 0, 0, 2, 3, 0, 1}, 3));
    ASSERT_EQ(cut.status, CODEC_OK);
    ASSERT_EQ(cut.rgb.size(), 18u);
    // The bottom row is palette entry 1 (blue, green, red in the file).
    const uint8_t entry1[3] = {good[54 + 6], good[54 + 5], good[54 + 4]};
    for (int x = 0; x < 3; ++x) EXPECT_EQ(0, std::memcmp(cut.rgb.data() + 9 + 3 * x, entry1, 3)) << x;

    for (const std::vector<uint8_t> &file :
         {good, write_bmp(f, 1, 24), rle8({3, 1, 0, 2, 1, 0, 0, 3, 4, 5, 6, 0, 0, 1}, 5)}) {
        const std::string breach =
            damage_sweep(vx_bmp_decode, file, {CODEC_OK, CODEC_MALFORMED, CODEC_NO_MEMORY});
        EXPECT_EQ(breach, "");
    }
}

// The probe and ldimg take BMP files, sized from the reader's own header.
TEST(BmpRead, ProbeAndLdimg)
{
    auto r = run_in_tempdir_child([] {
        TestRaster f = f_picture();
        write_bytes("f.bmp", write_bmp(f, 1, 24));
        int w = 0, h = 0;
        const int kind = qqchkfil(qqgglb(), "f.bmp", &w, &h);
        const int n = ldimg("f.bmp", nullptr, 0, 0);
        std::vector<short> a(static_cast<size_t>(n));
        const int got = ldimg("f.bmp", a.data(), n, 0);
        bool same = got == 189;
        for (int k = 0; k < 63 && same; ++k)
            same = a[k] == f.px[3 * k] && a[63 + k] == f.px[3 * k + 1] && a[126 + k] == f.px[3 * k + 2];
        std::printf("kind %d %d %d size %d same %d\n", kind, w, h, n, same);
        return 0;
    });
    EXPECT_NE(r.out.find("kind " + std::to_string(PROBE_BMP) + " 7 9 size 189 same 1\n"), std::string::npos) << r.out;
}

// ---- Loaded-image routines ----------------------------------------------------

LoadedImage *make_image(int w, int h, bool alpha)
{
    LoadedImage *img = vx_loaded_image_new(w, h, alpha);
    for (int k = 0; k < w * h; ++k) {
        img->rgb[3 * k] = static_cast<uint8_t>(10 * k);
        img->rgb[3 * k + 1] = static_cast<uint8_t>(100 + k);
        img->rgb[3 * k + 2] = static_cast<uint8_t>(200 - 3 * k);
        if (alpha) img->alpha[k] = k % 2 == 0 ? 255 : 0;
    }
    img->target_width = 40;
    img->target_height = 30;
    return img;
}

TEST(LoadedImage, ScaleWindowAndRows)
{
    auto r = run_in_tempdir_child([] {
        PlotState *s = open_image_plot("VIRT", 1, 40, 30);
        qqvfll(s, 0, 0, 39, 29, 0);
        // Same size: every pixel lands unchanged at (x, y).
        s->image_loaded = make_image(3, 2, false);
        const int same = qqpiscl(s, s->dev_code, 3, 2, 5, 6);
        uint8_t px[3];
        qqvrdr(s, px, 7, 7, 1, 1, 1);
        std::printf("same %d %d %d %d released %d\n", same, px[0], px[1], px[2], s->image_loaded == nullptr);
        // 2 x 2 to 3 x 3: the centre is the mean of the four pixels.
        s->image_loaded = make_image(2, 2, false);
        const int up = qqpiscl(s, s->dev_code, 3, 3, 0, 0);
        qqvrdr(s, px, 1, 1, 1, 1, 1);
        std::printf("up %d %d %d %d\n", up, px[0], px[1], px[2]);
        // A target of one pixel takes the first pixel (no division by zero).
        s->image_loaded = make_image(4, 3, false);
        const int one = qqpiscl(s, s->dev_code, 1, 1, 20, 20);
        qqvrdr(s, px, 20, 20, 1, 1, 1);
        std::printf("one %d %d %d %d\n", one, px[0], px[1], px[2]);
        // Alpha: transparent pixels keep the picture.
        s->image_loaded = make_image(2, 1, true);
        qqpiscl(s, s->dev_code, 2, 1, 30, 25);
        uint8_t two[6];
        qqvrdr(s, two, 30, 25, 2, 1, 1);
        std::printf("alpha %d %d %d %d\n", two[0], two[1], two[3], two[4]);
        // Windows: inside, outside.
        s->image_loaded = make_image(4, 3, true);
        const int inside = qqpiwin(s, 1, 1, 2, 2);
        const LoadedImage *w = s->image_loaded;
        std::printf("window %d %d %d %d %d alpha %d\n", inside, w->width, w->height, w->rgb[0], w->target_width,
                    w->alpha != nullptr ? w->alpha[0] : -1);
        const int outside = qqpiwin(s, 1, 1, 2, 3);
        std::printf("outside %d kept %d\n", outside, s->image_loaded == w);
        uint8_t row[6] = {};
        qqpgrow(s, row, 0, 1, 2);
        qqpgrow(s, row, 1, 1, 2);  // would run past the row: nothing
        std::printf("row %d %d\n", row[0], row[3]);
        qqpgrow(s, nullptr, 0, 0, -1);
        std::printf("released %d missing %d\n", s->image_loaded == nullptr, qqpiscl(s, s->dev_code, 2, 2, 0, 0));
        end_image_plot();
        return 0;
    });
    // make_image: pixel k = (10 k, 100 + k, 200 - 3 k).
    EXPECT_NE(r.out.find("same 0 50 105 185 released 1\n"), std::string::npos) << r.out;  // k = 5
    EXPECT_NE(r.out.find("up 0 15 101 195\n"), std::string::npos) << r.out;  // mean of k = 0..3
    EXPECT_NE(r.out.find("one 0 0 100 200\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("alpha 0 100 0 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("window 0 2 2 50 40 alpha 0\n"), std::string::npos) << r.out;  // k = 5, odd: alpha 0
    EXPECT_NE(r.out.find("outside -3 kept 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("row 90 100\n"), std::string::npos) << r.out;  // window row 1: k = 9, 10
    EXPECT_NE(r.out.find("released 1 missing -3\n"), std::string::npos) << r.out;
}

} // namespace
