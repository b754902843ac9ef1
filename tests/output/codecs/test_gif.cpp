// GIF files: the writer's exact blocks and LZW codes, its files read back by
// PIL and giftext, the transparent index on quantised pictures, gifmod; the
// reader against PIL on fixtures of three encoders (interlace, comments,
// local colour tables, full string tables) and its statuses on refused and
// damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/codec_test_support.h"
#include "output/codecs/gif.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/heap_watch.h"
#include "vexlar.h"

namespace {

std::vector<uint8_t> write_gif(TestRaster &r, int bits, int transparency = 0, int background = 0)
{
    ImageWriteSpec spec;
    spec.width = r.width;
    spec.height = r.height;
    spec.bits_per_pixel = bits;
    spec.colour_table = r.table.empty() ? nullptr : r.table.data();
    spec.transparency = transparency;
    spec.background = background;
    ByteSink sink = vx_memory_sink(1024, 1 << 16);
    EXPECT_EQ(qqpgif(sink, spec, r.port()), CODEC_OK);
    std::vector<uint8_t> out(sink.block, sink.block + sink.length);
    vx_sink_free(&sink);
    return out;
}

// The LZW codes of a GIF written by qqpgif (one image, data behind the
// fixed header of 13 + 768 bytes, the extension and the descriptor), read
// with the decoder's code-size rule.
std::vector<int> lzw_codes(const std::vector<uint8_t> &gif, bool extension)
{
    size_t at = 13 + 768 + (extension ? 8 : 0) + 10 + 1;
    std::vector<uint8_t> data;
    while (at < gif.size() && gif[at] != 0) {
        data.insert(data.end(), gif.begin() + static_cast<long>(at) + 1,
                    gif.begin() + static_cast<long>(at) + 1 + gif[at]);
        at += 1 + gif[at];
    }
    std::vector<int> codes;
    int size = 9, next = 258;
    bool first = true;
    for (size_t bit = 0; bit + size <= data.size() * 8;) {
        int code = 0;
        for (int i = 0; i < size; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back(code);
        if (code == 257) break;
        if (code == 256) {
            size = 9, next = 258, first = true;
            continue;
        }
        if (!first && next < 4096 && ++next >= (1 << size) && size < 12) ++size;
        first = false;
    }
    return codes;
}

TEST(GifWrite, BlocksAndCodes)
{
    // One pixel of index 5: clear, 5, end, all of 9 bits.
    TestRaster one(1, 1, true);
    *one.at(0, 0) = 5;
    const std::vector<uint8_t> g = write_gif(one, 8);
    const uint8_t head[] = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xF7, 0, 0};
    ASSERT_EQ(g.size(), 13u + 768 + 10 + 1 + 1 + 4 + 1 + 1);
    EXPECT_EQ(0, std::memcmp(g.data(), head, sizeof head));
    // Colour table entry 5 of the table, red, green, blue.
    EXPECT_EQ(g[13 + 15], (one.table[5] >> 16) & 0xFF);
    EXPECT_EQ(g[13 + 16], (one.table[5] >> 8) & 0xFF);
    EXPECT_EQ(g[13 + 17], one.table[5] & 0xFF);
    const uint8_t tail[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 4, 0x00, 0x0B, 0x04, 0x04, 0, 0x3B};
    EXPECT_EQ(0, std::memcmp(g.data() + 13 + 768, tail, sizeof tail));

    // Transparency: GIF89a, the control extension with the background index.
    const std::vector<uint8_t> t = write_gif(one, 8, 1, 0x1FF);
    EXPECT_EQ(t[4], '9');
    EXPECT_EQ(t[11], 0xFF);
    const uint8_t control[] = {0x21, 0xF9, 4, 1, 0, 0, 0xFF, 0};
    EXPECT_EQ(0, std::memcmp(t.data() + 13 + 768, control, sizeof control));
    EXPECT_EQ(t[13 + 768 + 8], 0x2C);

    // A picture that fills the table: a clear follows the code that takes
    // 4094, codes return to 9 bits, and the pixels come back.
    TestRaster noise(300, 200, true);
    uint32_t v = 1;
    for (uint8_t &p : noise.px) p = static_cast<uint8_t>((v = v * 1103515245u + 12345u) >> 24);
    const std::vector<uint8_t> n = write_gif(noise, 8);
    const std::vector<int> codes = lzw_codes(n, false);
    int clears = 0;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == 256) ++clears;
    EXPECT_GT(clears, 2);
    EXPECT_EQ(codes.back(), 257);
    const Decoded d = decode_bytes(vx_gif_decode, n);
    ASSERT_EQ(d.status, CODEC_OK);
    for (size_t k = 0; k < noise.px.size(); ++k) {
        const int32_t c = noise.table[noise.px[k]];
        ASSERT_TRUE(d.rgb[3 * k] == ((c >> 16) & 0xFF) && d.rgb[3 * k + 2] == (c & 0xFF)) << k;
    }
}

// The bit packer: codes least significant bit first, sub-blocks of 255.
TEST(GifWrite, BitPackerSubBlocks)
{
    ByteSink sink = vx_memory_sink(1024, 4096);
    uint8_t buffer[260] = {};
    int free_bits = 8, fill = 0;
    for (int i = 0; i < 300; ++i) fill = qqgifbuf(0x1A5, 9, &free_bits, buffer, fill, sink);  // 2700 bits
    fill = qqgifbuf(0, -1, &free_bits, buffer, fill, sink);
    const std::vector<uint8_t> out(sink.block, sink.block + sink.length);
    vx_sink_free(&sink);
    // 2700 bits = 337 bytes and 4 bits: 255 + the last 83.
    ASSERT_EQ(out.size(), 1u + 255 + 1 + 83);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[256], 83);
    EXPECT_EQ(out[1], 0xA5);
    EXPECT_EQ(out[2], 0x4B);  // bit 8 of the first code, bits 0..6 of the second
    EXPECT_EQ(fill, 0);
}

// A plot on the GIF device, rgif and expimg: PIL reads the raster's
// pixels, giftext reads the blocks; a true-colour raster is quantised and
// its transparent index is the palette index of the background colour.
TEST(GifWrite, PlotFilesReadBackByIndependentReaders)
{
    if (!have_pil() || !have_program("/usr/bin/giftext")) GTEST_SKIP() << "PIL and giftext are needed";
    struct Case {
        const char *route;
        int format;
        bool transparent;
    } cases[] = {{"device", 0, false}, {"device", 1, true}, {"rgif", 2, true}, {"expimg", 1, false}};
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            if (c.transparent) gifmod("ON", "TRAN");
            const bool device = std::strcmp(c.route, "device") == 0;
            PlotState *s = open_image_plot(device ? "GIF" : "VIRT", c.format, 61, 37, device ? "page.gif" : "");
            qqvfll(s, 0, 0, 60, 36, s->colour_background);
            qqvfll(s, 5, 3, 20, 30, 2);
            qqvfll(s, 30, 0, 60, 4, 3);
            qqvpix(s, 0, 0, 5);
            std::vector<uint8_t> want(61 * 37 * 3);
            qqvrdr(s, want.data(), 0, 0, 61, 37, 1);
            write_bytes("want.rgb", want);
            const int32_t bg = s->colour_table[s->colour_background];
            if (std::strcmp(c.route, "rgif") == 0) rgif("page.gif");
            if (std::strcmp(c.route, "expimg") == 0) expimg("page.gif", "GIF");
            const std::string out = end_image_plot();
            int rc = 0;
            const std::string pil = run_python(
                "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                "t = im.info.get('transparency')\n"
                "entry = tuple(im.getpalette()[3 * t:3 * t + 3]) if t is not None else None\n"
                "print(im.size[0], im.size[1], im.convert('RGB').tobytes() == open(sys.argv[2], 'rb').read(),"
                " entry == (int(sys.argv[3]) >> 16, (int(sys.argv[3]) >> 8) & 255, int(sys.argv[3]) & 255)"
                " if t is not None else 'opaque')\n",
                {"page.gif", "want.rgb", std::to_string(bg)}, &rc);
            const std::string text = run_command("/usr/bin/giftext page.gif", &rc);
            std::printf("pil %s giftext %d %d %d %s\n", pil.c_str(), rc,
                        text.find("Image #1") != std::string::npos,
                        text.find("GIF file terminated normally") != std::string::npos, out.c_str());
            return 0;
        });
        const std::string want = std::string("pil 61 37 True ") + (c.transparent ? "True" : "opaque") +
                                 "\n giftext 0 1 1";
        EXPECT_NE(r.out.find(want), std::string::npos) << c.route << " " << c.format << "\n" << r.out;
    }
}

TEST(GifWrite, Option)
{
    struct Case {
        const char *value, *key;
        int want;
        bool warns;
    } cases[] = {
        {"ON", "TRAN", 1, false}, {"on", "transparency", 1, false}, {"OFF", "tran", 0, false},
        {"ON", "TRA", 0, true},   {"HALF", "TRAN", 0, true},
    };
    for (const Case &c : cases) {
        auto r = run_child([&c] {
            gifmod(c.value, c.key);
            std::printf("value %d\n", qqgglb()->gif_transparency);
            return 0;
        });
        EXPECT_NE(r.out.find("value " + std::to_string(c.want) + "\n"), std::string::npos) << c.key << r.out;
        EXPECT_EQ(r.out.find("Warning 2") != std::string::npos, c.warns) << c.key << r.out;
    }
}

CodecFixtures &gif_fixtures()
{
    static CodecFixtures f("gif_fixtures.py", "gif");
    return f;
}

TEST(GifRead, FixturesEqualPil)
{
    if (!gif_fixtures().ensure()) GTEST_SKIP() << "PIL, ImageMagick and giflib tools are needed";
    expect_fixtures_decode(gif_fixtures(), vx_gif_decode,
                           {"im_plain", "im_interlaced", "im_comment", "im_16", "im_2", "pil_noise", "gb_local", "gb_noise"});
}

// A GIF of one 3 x 1 image with the given minimum code size and codes,
// each as wide as a decoder reads it, behind a global table of four
// entries.
std::vector<uint8_t> hand_gif(int min_size, const std::vector<int> &codes)
{
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 1, 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i) g.insert(g.end(), {static_cast<uint8_t>(60 * i), 0, 0});
    g.insert(g.end(), {0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0, static_cast<uint8_t>(min_size)});
    std::vector<uint8_t> data;
    const int clear = 1 << min_size;
    int bit = 0, size = min_size + 1, next = clear + 2;
    bool first = true;
    for (int code : codes) {
        for (int i = 0; i < size; ++i, ++bit) {
            if (bit / 8 >= static_cast<int>(data.size())) data.push_back(0);
            data[bit / 8] |= static_cast<uint8_t>(((code >> i) & 1) << (bit % 8));
        }
        if (code == clear) {
            size = min_size + 1, next = clear + 2, first = true;
        } else if (code != clear + 1) {
            if (!first && next < 4096 && ++next >= (1 << size) && size < 12) ++size;
            first = false;
        }
    }
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        g.push_back(static_cast<uint8_t>(n));
        g.insert(g.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    g.insert(g.end(), {0, 0x3B});
    return g;
}

TEST(GifRead, RefusedAndDamagedFiles)
{
    const std::vector<uint8_t> good = hand_gif(2, {4, 1, 2, 3, 5});
    ASSERT_EQ(decode_bytes(vx_gif_decode, good).status, CODEC_OK);
    std::vector<uint8_t> no_table = good;
    no_table[10] = 0;
    no_table.erase(no_table.begin() + 13, no_table.begin() + 25);
    std::vector<uint8_t> extensions = good;  // a comment and an application block before the image
    const uint8_t ext[] = {0x21, 0xFE, 3, 'a', 0x2C, 'c', 0, 0x21, 0xFF, 2, 0x2C, 0x2C, 1, 0x2C, 0};
    extensions.insert(extensions.begin() + 25, ext, ext + sizeof ext);
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        int status;
    } cases[] = {
        {"empty", {}, CODEC_MALFORMED},
        {"no image descriptor", std::vector<uint8_t>(good.begin(), good.begin() + 25), CODEC_MALFORMED},
        {"trailer before any image", [&] {
             std::vector<uint8_t> b(good.begin(), good.begin() + 25);
             b.push_back(0x3B);
             return b;
         }(), CODEC_MALFORMED},
        {"0x2C inside extension blocks", extensions, CODEC_OK},
        {"minimum code size 12", hand_gif(12, {4096, 1, 4097}), CODEC_MALFORMED},
        {"minimum code size 1", hand_gif(1, {2, 1, 3}), CODEC_MALFORMED},
        {"no colour table", no_table, CODEC_MALFORMED},
        {"code beyond the next free one", hand_gif(2, {4, 1, 7, 5}), CODEC_MALFORMED},
        {"a string code right after clear", hand_gif(2, {4, 6, 5}), CODEC_MALFORMED},
        {"the next free code itself", hand_gif(2, {4, 1, 6, 5}), CODEC_OK},
        {"data ending early", hand_gif(2, {4, 1}), CODEC_MALFORMED},
        {"no end code with every pixel", hand_gif(2, {4, 1, 2, 3}), CODEC_OK},
        {"screen of width 0", [&] {
             std::vector<uint8_t> b = good;
             b[6] = 0;
             return b;
         }(), CODEC_MALFORMED},
        {"screen beyond the caps", [&] {
             std::vector<uint8_t> b = good;
             b[6] = b[7] = b[8] = b[9] = 0xFF;
             return b;
         }(), CODEC_NO_MEMORY},
    };
    for (const Case &c : cases) EXPECT_EQ(decode_bytes(vx_gif_decode, c.file).status, c.status) << c.what;

    // Codes that keep the table full without a clear: entries stop at
    // 4096, the codes stay 12 bits wide.
    std::vector<int> full = {4};
    for (int i = 0; i < 5000; ++i) full.push_back(i % 4);
    full.push_back(5);
    std::vector<uint8_t> wide = hand_gif(2, full);
    wide[6] = 0xFF, wide[7] = 0x7F;  // room for the pixels
    wide[13 + 12 + 5] = 0xFF, wide[13 + 12 + 6] = 0x7F;
    const Decoded d = decode_bytes(vx_gif_decode, wide);
    ASSERT_EQ(d.status, CODEC_OK);
    EXPECT_EQ(d.rgb[3 * 4999], 180);  // the last pixel: index 3

    TestRaster noise(40, 30, true);
    for (size_t k = 0; k < noise.px.size(); ++k) noise.px[k] = static_cast<uint8_t>((k * 37) % 11);
    for (const std::vector<uint8_t> &file : {good, extensions, write_gif(noise, 8), write_gif(noise, 8, 1)}) {
        const std::string breach =
            damage_sweep(vx_gif_decode, file, {CODEC_OK, CODEC_MALFORMED, CODEC_NO_MEMORY});
        EXPECT_EQ(breach, "");
    }
}

// A picture has the screen's size and shows the image at its top left,
// black elsewhere; rows of the image outside the screen are dropped. The
// screen beside or around the image, interlaced or not, as small as the
// image or far larger (rows held until the data ends, or until they fill an
// eighth of the picture).
TEST(GifRead, ImageOnScreensOfOtherSizes)
{
    TestRaster noise(40, 30, true);
    for (size_t k = 0; k < noise.px.size(); ++k) noise.px[k] = static_cast<uint8_t>((k * 37) % 11);
    const std::vector<uint8_t> written = write_gif(noise, 8);
    const size_t flags = 13 + 768 + 9;
    ASSERT_EQ(written[flags - 9], 0x2C);
    // The picture row of each row of the data.
    const auto row_of = [](int k, bool interlaced) {
        if (!interlaced) return k;
        std::vector<int> order;
        for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < 4; ++pass)
            for (int r = start[pass]; r < 30; r += step[pass]) order.push_back(r);
        return order[static_cast<size_t>(k)];
    };
    const struct {
        int width, height;
    } screens[] = {{40, 30}, {400, 300}, {100, 70}, {30, 20}, {40, 31}, {1, 1}};
    for (bool interlaced : {false, true})
        for (const auto &screen : screens) {
            std::vector<uint8_t> file = written;
            file[6] = static_cast<uint8_t>(screen.width), file[7] = static_cast<uint8_t>(screen.width >> 8);
            file[8] = static_cast<uint8_t>(screen.height), file[9] = static_cast<uint8_t>(screen.height >> 8);
            if (interlaced) file[flags] |= 0x40;
            std::vector<uint8_t> want(static_cast<size_t>(screen.width) * screen.height * 3, 0);
            for (int k = 0; k < 30; ++k)
                for (int x = 0; x < std::min(40, screen.width); ++x) {
                    const int y = row_of(k, interlaced);
                    if (y >= screen.height) continue;
                    const int32_t c = noise.table[*noise.at(x, k)];
                    uint8_t *p = want.data() + (static_cast<size_t>(y) * screen.width + x) * 3;
                    p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
                }
            const Decoded d = decode_bytes(vx_gif_decode, file);
            const std::string what =
                std::to_string(screen.width) + " x " + std::to_string(screen.height) + (interlaced ? " interlaced" : "");
            ASSERT_EQ(d.status, CODEC_OK) << what;
            EXPECT_EQ(d.width, screen.width) << what;
            EXPECT_EQ(d.height, screen.height) << what;
            EXPECT_TRUE(d.rgb == want) << what;
        }
}

// A 57-byte file whose header names a screen just under the size cap (and
// an image as large), with data for a few pixels: the reader refuses it
// without making a picture of 790 MB first.
TEST(GifRead, AShortFileOfAHugeScreenAllocatesLittle)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::vector<uint8_t> file = read_bytes(VEXLAR_SOURCE_DIR "/tests/fuzz/corpus/gif/screen_beyond_data.gif");
    ASSERT_EQ(file.size(), 57u);
    const int64_t pixels = int64_t{vx_le16(file.data() + 6)} * vx_le16(file.data() + 8);
    ASSERT_TRUE(vx_image_size_allowed(vx_le16(file.data() + 6), vx_le16(file.data() + 8)));
    ASSERT_GT(pixels * 3, int64_t{700} << 20);
    const HeapUse use = watch_heap([&] {
        LoadedImage *img = nullptr;
        ImageSource src = vx_memory_source(file.data(), file.size());
        const int status = vx_gif_decode(src, nullptr, 0, 0, 0, 0, &img);
        std::printf("status %d picture %d", status, img != nullptr);
    });
    ASSERT_TRUE(use.watched) << use.out;
    EXPECT_EQ(use.out, "status " + std::to_string(CODEC_MALFORMED) + " picture 0");
    EXPECT_LT(use.largest, int64_t{1} << 20);
}

// The probe and ldimg take GIF files.
TEST(GifRead, ProbeAndLdimg)
{
    auto r = run_in_tempdir_child([] {
        TestRaster f = f_picture();
        write_bytes("f.gif", write_gif(f, 24));
        int w = 0, h = 0;
        const int kind = qqchkfil(qqgglb(), "f.gif", &w, &h);
        std::vector<short> a(63);
        const int got = ldimg("f.gif", a.data(), 63, 2);
        bool same = got == 63;
        for (int k = 0; k < 63 && same; ++k) same = a[k] == f.px[3 * k + 1];
        std::printf("kind %d %d %d same %d\n", kind, w, h, same);
        return 0;
    });
    EXPECT_NE(r.out.find("kind " + std::to_string(PROBE_GIF) + " 7 9 same 1\n"), std::string::npos) << r.out;
}

} // namespace
