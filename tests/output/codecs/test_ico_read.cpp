// The icon reader: icons made at test time by ImageMagick and by hand (PNG
// entries, 32-bit and 8-bit BMP entries with a mask) read as ImageMagick
// reads them; the nearest entry to a size; damaged and hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output/codecs/ico_read.h"
#include "output/codecs/codec_test_support.h"
#include "output/png_test_support.h"
#include "support/capture.h"

namespace {

CodecFixtures &ico_fixtures()
{
    static CodecFixtures f("ico_fixtures.py", "ico");
    return f;
}

std::vector<uint8_t> bytes_of(const std::string &path)
{
    const std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct Read {
    int status = 0;
    VxIcon *icons = nullptr;
    int count = 0;
    explicit Read(const std::vector<uint8_t> &b) { status = vx_ico_read(b.data(), b.size(), &icons, &count); }
    ~Read() { vx_ico_free(icons, count); }
};

void put16(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Where the first entry of mixed.ico (its PNG) starts.
size_t mixed_png_at(const std::vector<uint8_t> &b)
{
    return b[6 + 12] | b[6 + 13] << 8 | b[6 + 14] << 16 | static_cast<size_t>(b[6 + 15]) << 24;
}

} // namespace

// Every entry equals ImageMagick's reading of it: the opacity everywhere,
// the colour where a pixel shows.
TEST(IcoRead, EntriesEqualImageMagick)
{
    if (!ico_fixtures().ensure()) GTEST_SKIP() << "PIL and ImageMagick are needed";
    struct Case {
        const char *name;
        std::vector<int> sides;
    };
    const Case cases[] = {{"magick", {16, 32, 48}}, {"mixed", {32, 16}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read r(bytes_of(ico_fixtures().dir() + "/" + c.name + ".ico"));
        ASSERT_EQ(r.status, CODEC_OK);
        ASSERT_EQ(r.count, static_cast<int>(c.sides.size()));
        for (int i = 0; i < r.count; ++i) {
            SCOPED_TRACE(i);
            const VxIcon &icon = r.icons[i];
            ASSERT_EQ(icon.width, c.sides[i]);
            ASSERT_EQ(icon.height, c.sides[i]);
            const std::vector<uint8_t> want =
                bytes_of(ico_fixtures().dir() + "/" + c.name + "_" + std::to_string(i) + ".rgba");
            ASSERT_EQ(want.size(), static_cast<size_t>(4 * icon.width * icon.height));
            int wrong = 0, transparent = 0;
            for (int p = 0; p < icon.width * icon.height; ++p) {
                const uint32_t v = icon.argb[p];
                const uint8_t *w = &want[4 * p];
                const bool shown = w[3] != 0;
                transparent += shown ? 0 : 1;
                if ((v >> 24) != w[3]) ++wrong;
                else if (shown && (((v >> 16) & 255) != w[0] || ((v >> 8) & 255) != w[1] || (v & 255) != w[2]))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0);
            // The hand-made BMP entry's mask hides a pixel of every odd row.
            if (std::strcmp(c.name, "mixed") == 0 && i == 1) EXPECT_EQ(transparent, 8);
        }
        EXPECT_EQ(vx_ico_nearest(r.icons, r.count, 32), std::strcmp(c.name, "magick") == 0 ? 1 : 0);
    }
}

TEST(IcoRead, NearestEntry)
{
    VxIcon icons[4] = {{16, 16, nullptr}, {48, 48, nullptr}, {24, 40, nullptr}, {40, 24, nullptr}};
    EXPECT_EQ(vx_ico_nearest(icons, 4, 32), 2);  // 24 x 40 and 40 x 24 tie at 16: the first
    EXPECT_EQ(vx_ico_nearest(icons, 2, 32), 0);  // 16 and 48 tie: the first
    EXPECT_EQ(vx_ico_nearest(icons, 4, 64), 1);
    EXPECT_EQ(vx_ico_nearest(icons, 0, 32), -1);
}

// Files that are no whole, sound icon give their status and nothing else;
// the sanitizers see every read.
TEST(IcoRead, DamagedAndHostileFiles)
{
    if (!ico_fixtures().ensure()) GTEST_SKIP() << "PIL and ImageMagick are needed";
    const std::vector<uint8_t> magick = bytes_of(ico_fixtures().dir() + "/magick.ico");
    const std::vector<uint8_t> mixed = bytes_of(ico_fixtures().dir() + "/mixed.ico");
    const std::vector<uint8_t> png = bytes_of(ico_fixtures().dir() + "/src.png");
    ASSERT_FALSE(magick.empty());
    ASSERT_FALSE(mixed.empty());
    // magick.ico: entries at 6, 22, 38; the first picture's header at 54.
    // mixed.ico: the second entry (8 bits) has its header at its offset.
    const uint32_t bmp8 = mixed[6 + 16 + 12] | mixed[6 + 16 + 13] << 8;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int status;
    };
    const auto edit = [](std::vector<uint8_t> b, auto change) {
        change(b);
        return b;
    };
    const Case cases[] = {
        {"empty", {}, CODEC_MALFORMED},
        {"a PNG file", png, CODEC_MALFORMED},
        {"a cursor", edit(magick, [](auto &b) { put16(b, 2, 2); }), CODEC_MALFORMED},
        {"no entries", edit(magick, [](auto &b) { put16(b, 4, 0); }), CODEC_MALFORMED},
        {"65535 entries", edit(magick, [](auto &b) { put16(b, 4, 65535); }), CODEC_MALFORMED},
        {"entries beyond the file", edit(magick, [](auto &b) { put16(b, 4, 60); }), CODEC_MALFORMED},
        {"offset beyond the file", edit(magick, [](auto &b) { put32(b, 6 + 12, 0xFFFFFFF0u); }), CODEC_MALFORMED},
        {"size beyond the file", edit(magick, [](auto &b) { put32(b, 6 + 8, 0x7FFFFFFFu); }), CODEC_MALFORMED},
        {"huge width", edit(magick, [](auto &b) { put32(b, 54 + 4, 0x40000000u); }), CODEC_MALFORMED},
        {"negative height", edit(magick, [](auto &b) { put32(b, 54 + 8, 0xFFFFFFE0u); }), CODEC_MALFORMED},
        {"odd height", edit(magick, [](auto &b) { put32(b, 54 + 8, 31); }), CODEC_MALFORMED},
        {"16 bits", edit(magick, [](auto &b) { put16(b, 54 + 14, 16); }), CODEC_MALFORMED},
        {"compressed", edit(magick, [](auto &b) { put32(b, 54 + 16, 1); }), CODEC_MALFORMED},
        {"huge header", edit(magick, [](auto &b) { put32(b, 54, 0x7FFFFFFFu); }), CODEC_MALFORMED},
        {"8 bits without its mask", edit(mixed, [](auto &b) { b.resize(b.size() - 40); }), CODEC_MALFORMED},
        {"palette of 2^31", edit(mixed, [bmp8](auto &b) { put32(b, bmp8 + 32, 0x80000000u); }), CODEC_OK},
        {"PNG entry of bit depth 3", edit(mixed, [](auto &b) { b[mixed_png_at(b) + 24] = 3; }), CODEC_MALFORMED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read r(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.icons != nullptr, c.status == CODEC_OK);
    }
    // Every prefix and a run of seeded corruptions: a status, never a
    // read outside the file.
    for (const std::vector<uint8_t> *file : {&magick, &mixed}) {
        for (size_t n = 0; n < file->size(); n += 7) {
            const std::vector<uint8_t> cut(file->begin(), file->begin() + static_cast<long>(n));
            Read r(cut);
            EXPECT_NE(r.status, CODEC_OK) << n;
        }
        std::mt19937 rng(7);
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> b = *file;
            for (int k = 0; k < 4; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
            Read r(b);
            EXPECT_TRUE(r.status == CODEC_OK || r.status == CODEC_MALFORMED || r.status == CODEC_NO_MEMORY);
        }
    }
    VxIcon *icons = nullptr;
    int count = 5;
    EXPECT_EQ(vx_ico_read_file("/nonexistent/icon.ico", &icons, &count), CODEC_FILE_ERROR);
    EXPECT_EQ(icons, nullptr);
    EXPECT_EQ(count, 0);
}
