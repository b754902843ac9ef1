// TIFF files: the writer's directory and rows, its files read by PIL,
// tiffinfo and tiffdump, the option routines; the reader against PIL on
// fixtures made at test time by ImageMagick, PIL and tiffcp (LZW with the
// predictor, PackBits, big-endian, tiles, 16-bit, float), its statuses on
// refused and damaged files, the two decoders, and the raw five-sample
// access.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/codec_test_support.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/codecs/tiff.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

uint32_t le32(const std::vector<uint8_t> &b, size_t at) { return vx_le32(b.data() + at); }
// Returns 32 bits, like le32, so that both can be compared with unsigned literals and used in
// offset sums. Neither helper checks at against the size of b.
uint32_t le16(const std::vector<uint8_t> &b, size_t at) { return vx_le16(b.data() + at); }

// Writes a raster to memory and returns the file's bytes. The status is checked here, so callers
// can go straight to the contents. The resolution of 100 and unit 2 are the values that the
// directory test expects back in tags 282, 283 and 296.
std::vector<uint8_t> write_tiff(TestRaster &r, int format, int bits, int background_mode = 0)
{
    ImageWriteSpec spec;
    spec.width = r.width;
    spec.height = r.height;
    spec.image_format = format;
    spec.bits_per_pixel = bits;
    spec.colour_table = r.table.empty() ? nullptr : r.table.data();
    spec.resolution = 100;
    spec.resolution_unit = 2;
    spec.background_mode = background_mode;
    ByteSink sink = vx_memory_sink(1024, 1 << 16);
    EXPECT_EQ(qqptif(sink, spec, r.port()), CODEC_OK);
    // The bytes are copied out before vx_sink_free releases the block they lie in.
    std::vector<uint8_t> out(sink.block, sink.block + sink.length);
    vx_sink_free(&sink);
    return out;
}

// The directory entry of a tag: type, count, value field; false if absent.
bool entry(const std::vector<uint8_t> &t, uint32_t tag, uint32_t *type, uint32_t *count, uint32_t *value)
{
    // The directory's offset stands at byte 4 of the file, and the directory starts with a 16-bit
    // count of its entries.
    const uint32_t ifd = le32(t, 4), n = le16(t, ifd);
    for (uint32_t i = 0; i < n; ++i) {
        // Entries are 12 bytes each: tag, type, count and a four-byte field. A single SHORT uses
        // only the first two bytes of that field; otherwise all four are read, and they are then
        // either the value itself or the offset of an array stored elsewhere.
        const size_t at = ifd + 2 + 12 * i;
        if (le16(t, at) != tag) continue;
        *type = le16(t, at + 2);
        *count = le32(t, at + 4);
        *value = *type == 3 && *count == 1 ? le16(t, at + 8) : le32(t, at + 8);
        return true;
    }
    return false;
}

TEST(TiffWrite, DirectoryLayout)
{
    TestRaster rgb(3, 2);
    for (size_t k = 0; k < rgb.px.size(); ++k) rgb.px[k] = static_cast<uint8_t>(k * 13);
    const std::vector<uint8_t> t = write_tiff(rgb, 1, 24);
    // The header is II for little-endian, 42, and the directory's offset 8; the last two bytes are
    // already the directory's count of 13 entries.
    const uint8_t head[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 13, 0};
    // The parts add up to 208: header 8, count 2, 13 entries of 12 bytes and the 4-byte link end
    // at 170; two strip offsets reach 178, two byte counts 186, two resolutions of 8 bytes 202,
    // and three 16-bit depths 208. The pixels add 3 * 2 * 3 = 18 bytes.
    ASSERT_EQ(t.size(), 208u + 18);
    EXPECT_EQ(0, std::memcmp(t.data(), head, sizeof head));
    struct Want {
        uint32_t tag, type, count, value;
    } wants[] = {
        {254, 4, 1, 0},   {256, 4, 1, 3},   {257, 4, 1, 2},     {258, 3, 3, 202},   {259, 3, 1, 1},
        {262, 3, 1, 2},   {273, 4, 2, 170}, {277, 3, 1, 3},     {278, 3, 1, 1},     {279, 4, 2, 178},
        {282, 5, 1, 186}, {283, 5, 1, 194}, {296, 3, 1, 2},
    };
    for (size_t i = 0; i < sizeof wants / sizeof wants[0]; ++i) {
        const Want &w = wants[i];
        // entry() finds a tag wherever it stands, so the position is checked separately here; TIFF
        // wants the entries in ascending order of tag.
        EXPECT_EQ(le16(t, 10 + 12 * i), w.tag) << i;  // in this order
        uint32_t type = 0, count = 0, value = 0;
        ASSERT_TRUE(entry(t, w.tag, &type, &count, &value)) << w.tag;
        EXPECT_EQ(type, w.type) << w.tag;
        EXPECT_EQ(count, w.count) << w.tag;
        EXPECT_EQ(value, w.value) << w.tag;
    }
    // The link to a next directory follows the last entry, and 0 means there is none.
    EXPECT_EQ(le32(t, 10 + 12 * 13), 0u);
    // With one row per strip, the two strips of 3 * 3 = 9 bytes start at 208 and 217.
    EXPECT_EQ(le32(t, 170), 208u);
    EXPECT_EQ(le32(t, 174), 217u);
    EXPECT_EQ(le32(t, 178), 9u);
    // A resolution is a fraction of two 32-bit numbers, here 100 over 1.
    EXPECT_EQ(le32(t, 186), 100u);
    EXPECT_EQ(le32(t, 190), 1u);
    EXPECT_EQ(le16(t, 202), 8u);
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 208, t.end()), rgb.px);

    // Palette: 14 entries, a ColorMap of 768 values; 255 maps to 65535.
    TestRaster idx(4, 3, true);
    for (int k = 0; k < 12; ++k) idx.px[static_cast<size_t>(k)] = static_cast<uint8_t>(k * 20);
    idx.table[0] = 0xFF00FF;
    const std::vector<uint8_t> p = write_tiff(idx, 0, 8);
    EXPECT_EQ(le16(p, 8), 14u);
    uint32_t type = 0, count = 0, map = 0;
    ASSERT_TRUE(entry(p, 320, &type, &count, &map));
    EXPECT_EQ(count, 768u);
    // The map holds 256 reds, then 256 greens, then 256 blues, 16 bits each, so the groups lie 512
    // bytes apart. A byte v is widened to v * 257, which takes 255 to 65535.
    EXPECT_EQ(le16(p, map), 65535u);        // red of entry 0
    EXPECT_EQ(le16(p, map + 512), 0u);      // green of entry 0
    EXPECT_EQ(le16(p, map + 1024), 65535u); // blue of entry 0
    // The map's 768 * 2 = 1536 bytes are followed only by the 12 one-byte pixels.
    EXPECT_EQ(p.size(), map + 1536u + 12);

    // One row: the strip's offset and count stand in the entries.
    TestRaster row(5, 1);
    const std::vector<uint8_t> r = write_tiff(row, 1, 24);
    uint32_t off = 0, cnt = 0, ty = 0, n = 0;
    ASSERT_TRUE(entry(r, 273, &ty, &n, &off));
    ASSERT_TRUE(entry(r, 279, &ty, &n, &cnt));
    EXPECT_EQ(n, 1u);
    // A single strip has one offset and one byte count, and each fits the entry's own field, so
    // entry() returns them directly: 5 * 3 = 15 bytes that run to the end of the file.
    EXPECT_EQ(cnt, 15u);
    EXPECT_EQ(off + 15, r.size());
    EXPECT_EQ(decode_bytes(vx_tiff_decode, r).status, CODEC_OK);
}

// Bilevel: the background's bit for the background colour, the other bit
// for everything else, on a white and on a black page.
TEST(TiffWrite, BilevelBits)
{
    TestRaster idx(10, 2, true);
    idx.table[0] = 0xFFFFFF;
    idx.table[1] = 0x000000;
    idx.table[2] = 0xFF0000;
    // Each row of 10 pixels fills two bytes, padded with zero bits. On the white page the first
    // eight, 0 0 1 2 0 0 0 0, become 1 1 0 0 1 1 1 1, which is 0xCF. On the black page red counts
    // as not black, so its bit turns to 1 and the byte is 0xDF.
    const uint8_t pixels[] = {0, 0, 1, 2, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    std::copy(pixels, pixels + 20, idx.px.begin());
    struct Case {
        int mode;
        uint8_t want[4];
    } cases[] = {
        {2, {0xCF, 0x80, 0x01, 0x00}},  // white page: white pixels 1
        {0, {0xDF, 0x80, 0x01, 0x00}},  // black page: black pixels 0, the rest 1
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> t = write_tiff(idx, 2, 8, c.mode);
        uint32_t type = 0, count = 0, bits = 0;
        ASSERT_TRUE(entry(t, 258, &type, &count, &bits));
        EXPECT_EQ(bits, 1u);
        // A bilevel file has 13 entries, one fewer than a palette file, although the raster it
        // comes from is indexed.
        EXPECT_EQ(le16(t, 8), 13u);
        const std::vector<uint8_t> got(t.end() - 4, t.end());
        EXPECT_EQ(got, std::vector<uint8_t>(c.want, c.want + 4)) << c.mode;
    }
}

// Plots on the TIFF device, rtiff and expimg in each image format: PIL reads
// the raster's pixels, tiffinfo and tiffdump read the directory.
TEST(TiffWrite, PlotFilesReadByIndependentReaders)
{
    if (!have_pil() || !have_program("/usr/bin/tiffinfo")) GTEST_SKIP() << "PIL and libtiff tools are needed";
    struct Case {
        const char *route;
        int format;
        const char *photometric;
    } cases[] = {{"device", 0, "palette"}, {"device", 1, "RGB"}, {"rtiff", 2, "min-is-black"},
                 {"expimg", 1, "RGB"},     {"rtiff", 0, "palette"}};
    for (const Case &c : cases) {
        // The plot runs in a child process with its own directory. The child only prints its
        // findings, and the parent compares that text, so a failure shows everything the child
        // reported.
        auto r = run_in_tempdir_child([&c] {
            const bool device = std::strcmp(c.route, "device") == 0;
            tifmod(300, "CM", "RESO");
            // On the device route the plot itself writes page.tif. The other routes draw on a
            // virtual raster, and rtiff or expimg exports it afterwards, so all of them must give
            // a file with the same name and size.
            PlotState *s = open_image_plot(device ? "TIFF" : "VIRT", c.format, 61, 37, device ? "page.tif" : "");
            qqvfll(s, 0, 0, 60, 36, 0);
            qqvfll(s, 5, 3, 20, 30, 2);
            qqvfll(s, 30, 0, 60, 4, 255);
            qqvpix(s, 0, 0, 5);
            std::vector<uint8_t> want(61 * 37 * 3);
            // The expected pixels are read back from the raster while the plot is still open.
            qqvrdr(s, want.data(), 0, 0, 61, 37, 1);
            if (c.format == 2) {
                // Bilevel on a black page: black stays black, the rest white.
                for (size_t k = 0; k < want.size(); k += 3) {
                    const bool black = want[k] == 0 && want[k + 1] == 0 && want[k + 2] == 0;
                    want[k] = want[k + 1] = want[k + 2] = black ? 0 : 255;
                }
            }
            write_bytes("want.rgb", want);
            if (std::strcmp(c.route, "rtiff") == 0) rtiff("page.tif");
            if (std::strcmp(c.route, "expimg") == 0) expimg("page.tif", "TIFF");
            const std::string out = end_image_plot();
            int rc = 0;
            const std::string pil = run_python(
                "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                "print(im.size[0], im.size[1], im.convert('RGB').tobytes() == open(sys.argv[2], 'rb').read())\n",
                {"page.tif", "want.rgb"}, &rc);
            const std::string info = run_command("/usr/bin/tiffinfo page.tif 2>&1", &rc);
            // rc is used again by the next command, so tiffinfo's exit status has to be kept here.
            const int info_rc = rc;
            const std::string dump = run_command("/usr/bin/tiffdump page.tif 2>&1", &rc);
            // Each 1 stands for a phrase found in a tool's output. The strip count of 37 equals
            // the number of rows, so there is one row to a strip. The line break before "tiffinfo"
            // in the expected text comes from Python's print.
            std::printf("pil %s tiffinfo %d %d %d tiffdump %d %d %s\n", pil.c_str(), info_rc,
                        info.find(c.photometric) != std::string::npos,
                        info.find("Resolution: 300, 300 pixels/cm") != std::string::npos, rc,
                        dump.find("StripOffsets (273) LONG (4) 37<") != std::string::npos, out.c_str());
            return 0;
        });
        EXPECT_NE(r.out.find("pil 61 37 True\n tiffinfo 0 1 1 tiffdump 0 1"), std::string::npos)
            << c.route << " " << c.format << "\n"
            << r.out;
    }
}

TEST(TiffWrite, OptionRoutines)
{
    // The rows with an unknown unit or key expect resolution 100 and unit code 2: the refused call
    // warns and changes neither setting.
    struct ModCase {
        int value;
        const char *unit, *key;
        int resolution, unit_code;
        bool warns;
    } mods[] = {
        {300, "CM", "RESO", 300, 3, false}, {72, "inch", "reso", 72, 2, false},
        {300, "MM", "RESO", 100, 2, true},  {300, "CM", "SIZE", 100, 2, true},
    };
    for (const ModCase &c : mods) {
        // Each case gets its own child, so settings made by one case cannot carry over to the
        // next.
        auto r = run_child([&c] {
            tifmod(c.value, c.unit, c.key);
            std::printf("value %d %d\n", qqgglb()->tiff_resolution, qqgglb()->tiff_resolution_unit);
            return 0;
        });
        EXPECT_NE(r.out.find("value " + std::to_string(c.resolution) + " " + std::to_string(c.unit_code) + "\n"),
                  std::string::npos)
            << c.unit << r.out;
        EXPECT_EQ(r.out.find("Warning 2") != std::string::npos, c.warns) << c.unit << r.out;
    }
    struct WinCase {
        int x, y, w, h;
        const char *want;  // the window after the call, and the warning value
    } wins[] = {
        {1, 2, 30, 40, "window 1 2 30 40 set 1"}, {-3, 2, 30, 40, "window 5 6 7 8 set 1"},
        {1, 2, 0, 40, "window 5 6 7 8 set 1"},    {1, 2, 30, -1, "window 5 6 7 8 set 1"},
    };
    for (const WinCase &c : wins) {
        auto r = run_in_tempdir_child([&c] {
            open_image_plot("VIRT", 1, 20, 10);
            // A valid window is set first, so a refused call shows up as 5 6 7 8 left unchanged,
            // still with the set flag at 1.
            tifwin(5, 6, 7, 8);
            tifwin(c.x, c.y, c.w, c.h);
            // The negative origin is tried before the valid one, and the values printed must be
            // those of the valid call, 3 and 4.
            tiforg(-1, 4);
            tiforg(3, 4);
            const PlotState *s = qqgglb();
            std::printf("window %d %d %d %d set %d origin %d %d\n", s->tiff_window[0], s->tiff_window[1],
                        s->tiff_window[2], s->tiff_window[3], s->tiff_window_set, s->tiff_origin[0],
                        s->tiff_origin[1]);
            end_image_plot();
            return 0;
        });
        EXPECT_NE(r.out.find(std::string(c.want) + " origin 3 4\n"), std::string::npos) << r.out;
        const bool bad = c.x < 0 || c.w < 1 || c.h < 1;
        // This value only labels a failure message: the negative x, or else the smaller of width
        // and height. It takes no part in the check.
        const int value = c.x < 0 ? c.x : std::min(c.w, c.h);
        if (bad) {
            EXPECT_NE(r.out.find("Warning 2"), std::string::npos) << value << r.out;
        }
    }
}

CodecFixtures &tiff_fixtures()
{
    // The function-local static is made at the first call and then shared by all tests in this
    // process that ask for the fixtures.
    static CodecFixtures f("tiff_fixtures.py", "tif");
    return f;
}

TEST(TiffRead, FixturesEqualPil)
{
    if (!tiff_fixtures().ensure() || !have_program("/usr/bin/tiffcp")) GTEST_SKIP() << "PIL, ImageMagick and libtiff tools are needed";
    // Each name is a fixture that the reader must decode to the same pixels as PIL; a new variant
    // has to be known to the fixture script as well as listed here.
    expect_fixtures_decode(tiff_fixtures(), vx_tiff_decode,
                           {"rgb", "palette", "grey8", "grey4", "grey2", "grey16", "rgb16", "bilevel", "white_is_zero",
                            "float32", "rgb_lzw", "rgb_lzw_predictor", "rgb_packbits_short_strip", "rgb_big_endian",
                            "rgb_tiles", "rgb_tiles_lzw", "palette_be_lzw_predictor", "palette_le_lzw_predictor",
                            "grey16_big_endian", "rgb16_big_endian", "grey4_packbits", "bilevel_lzw",
                            "float32_big_endian_tiles"});
}

// A little-endian TIFF of width x height with the given entries; pixel
// data sits at offset 8 and the directory behind it.
struct Tag {
    // Type 3 stores the values as 16-bit numbers, and tiff_file writes any other type as 32-bit
    // ones. In the changes given to grey_file, an empty list of values means that the tag is to be
    // removed.
    uint16_t tag, type;
    std::vector<uint32_t> values;
};

std::vector<uint8_t> tiff_file(const std::vector<Tag> &tags, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
    f.insert(f.end(), data.begin(), data.end());
    const auto put16 = [](std::vector<uint8_t> &b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
    const auto put32 = [&](std::vector<uint8_t> &b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
    const uint32_t ifd = static_cast<uint32_t>(f.size());
    // Only the low 16 bits of the directory's offset are filled in, so the pixel data passed to
    // this helper must stay well below 64 KiB.
    f[4] = ifd & 0xFF, f[5] = (ifd >> 8) & 0xFF;
    // Arrays too large for an entry are collected behind the directory: past its 2-byte count, 12
    // bytes per tag and the 4-byte link. The position has to be known before the first entry is
    // written, because entries refer to it.
    const uint32_t arrays = ifd + 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
    std::vector<uint8_t> dir, extra;
    put16(dir, static_cast<uint32_t>(tags.size()));
    for (const Tag &t : tags) {
        put16(dir, t.tag);
        put16(dir, t.type);
        put32(dir, static_cast<uint32_t>(t.values.size()));
        const size_t size = t.type == 3 ? 2 : 4;
        // Up to four bytes of values stand in the entry itself, padded with zeros: two SHORTs fit,
        // three do not. Larger arrays go to extra, and the entry holds their file offset, which is
        // arrays plus what extra already contains.
        if (t.values.size() * size <= 4) {
            std::vector<uint8_t> field;
            for (uint32_t v : t.values) size == 2 ? put16(field, v) : put32(field, v);
            field.resize(4, 0);
            dir.insert(dir.end(), field.begin(), field.end());
        } else {
            put32(dir, arrays + static_cast<uint32_t>(extra.size()));
            for (uint32_t v : t.values) size == 2 ? put16(extra, v) : put32(extra, v);
        }
    }
    put32(dir, 0);
    f.insert(f.end(), dir.begin(), dir.end());
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

// 4 x 2 grey pixels, one strip, with an entry changed or added.
std::vector<uint8_t> grey_file(std::vector<Tag> changes, std::vector<uint8_t> data = {10, 20, 30, 40, 50, 60, 70, 80})
{
    std::vector<Tag> tags = {{256, 3, {4}}, {257, 3, {2}},  {258, 3, {8}}, {259, 3, {1}},
                             {262, 3, {1}}, {273, 4, {8}},  {277, 3, {1}}, {278, 3, {2}},
                             {279, 4, {8}}};
    for (const Tag &c : changes) {
        // A change replaces the tag of the same number. A tag not yet there is appended, and one
        // with no values removes the existing entry.
        auto it = std::find_if(tags.begin(), tags.end(), [&c](const Tag &t) { return t.tag == c.tag; });
        if (it == tags.end())
            tags.push_back(c);
        else if (c.values.empty())
            tags.erase(it);
        else
            *it = c;
    }
    // Appended tags land at the end, so the list is sorted again to keep the ascending order that
    // TIFF directories need.
    std::sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.tag < b.tag; });
    return tiff_file(tags, data);
}

TEST(TiffRead, RefusedAndDamagedFiles)
{
    // The unchanged file must decode, otherwise the refusals below could have some cause other
    // than the one entry each of them changes.
    ASSERT_EQ(decode_bytes(vx_tiff_decode, grey_file({})).status, CODEC_OK);
    // Some cases need a closer look. A map of 48 values has 16 entries, so the second pixel, 20,
    // lies beyond it. Tiles of 2 x 2 on a 4 x 2 picture need two offsets, and one is given. Three
    // strip offsets are accepted because two rows at two rows per strip use only the first. The
    // LZW bytes start with the 9-bit codes 256 and 511, a clear and then a code not in the table.
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        int status;
    } cases[] = {
        {"empty", {}, CODEC_MALFORMED},
        {"header only", {'I', 'I', 42, 0, 8, 0, 0, 0}, CODEC_MALFORMED},
        {"directory past the end", {'M', 'M', 0, 42, 0, 0, 1, 0}, CODEC_MALFORMED},
        {"planar configuration 2", grey_file({{284, 3, {2}}}), TIFF_UNSUPPORTED},
        {"four samples", grey_file({{277, 3, {4}}}), TIFF_UNSUPPORTED},
        {"JPEG compression", grey_file({{259, 3, {7}}}), TIFF_UNSUPPORTED},
        {"32-bit integers", grey_file({{258, 3, {32}}}), TIFF_UNSUPPORTED},
        {"12 bits", grey_file({{258, 3, {12}}}), TIFF_UNSUPPORTED},
        {"16-bit palette", grey_file({{262, 3, {3}}, {258, 3, {16}}}), TIFF_UNSUPPORTED},
        {"RGB of one sample", grey_file({{262, 3, {2}}}), TIFF_UNSUPPORTED},
        {"predictor on 16 bits", grey_file({{258, 3, {16}}, {317, 3, {2}}}), TIFF_UNSUPPORTED},
        {"no photometric", grey_file({{262, 3, {}}}), TIFF_UNSUPPORTED},
        {"fewer byte counts than offsets", grey_file({{273, 4, {8, 12}}, {278, 3, {1}}}), TIFF_FEW_BYTE_COUNTS},
        {"width 0", grey_file({{256, 3, {0}}}), CODEC_MALFORMED},
        {"beyond the caps", grey_file({{256, 4, {1u << 25}}}), CODEC_NO_MEMORY},
        {"no strips or tiles", grey_file({{273, 4, {}}}), CODEC_MALFORMED},
        {"tile width 0", grey_file({{273, 4, {}}, {279, 4, {}}, {322, 3, {0}}, {323, 3, {16}}, {324, 4, {8}},
                                    {325, 4, {8}}}),
         CODEC_MALFORMED},
        {"too few tiles", grey_file({{273, 4, {}}, {279, 4, {}}, {322, 3, {2}}, {323, 3, {2}}, {324, 4, {8}},
                                     {325, 4, {8}}}),
         CODEC_MALFORMED},
        {"offsets array past the end", grey_file({{273, 4, {8, 9, 10}}, {279, 4, {8, 8, 8}}}), CODEC_OK},
        {"palette index beyond the map", grey_file({{262, 3, {3}}, {320, 3, std::vector<uint32_t>(3 * 16, 0)}}),
         TIFF_BAD_INDEX},
        {"a short strip", grey_file({{279, 4, {3}}}), CODEC_MALFORMED},
        {"a strip past the end", grey_file({{273, 4, {1000}}}), CODEC_MALFORMED},
        {"a strip of no bytes", grey_file({{279, 4, {0}}}), CODEC_MALFORMED},
        {"rows per strip 0", grey_file({{278, 3, {0}}}), CODEC_OK},
        {"LZW with a code beyond the table", grey_file({{259, 3, {5}}}, {0x80, 0x7F, 0xFF, 0xFF, 0, 0, 0, 0}),
         TIFF_OVERFLOW},
    };
    for (const Case &c : cases) EXPECT_EQ(decode_bytes(vx_tiff_decode, c.file).status, c.status) << c.what;
    // The byte counts' array runs past the end of the file.
    std::vector<uint8_t> far = grey_file({{273, 4, {8, 9, 10}}, {279, 4, {8, 8, 8}}});
    // The two arrays of three 32-bit values end the file, offsets before byte counts, so dropping
    // 12 bytes removes just the byte counts.
    far.resize(far.size() - 12);
    EXPECT_EQ(decode_bytes(vx_tiff_decode, far).status, CODEC_MALFORMED);

    TestRaster f = f_picture();
    const std::vector<uint8_t> mine = write_tiff(f, 1, 24);
    std::vector<std::vector<uint8_t>> files = {mine, grey_file({})};
    // The fixtures are optional here: without them the sweep still runs on the file from this
    // writer and on the small grey one.
    if (tiff_fixtures().ensure())
        for (const char *name : {"rgb_lzw_predictor", "rgb_packbits_short_strip", "rgb_tiles_lzw",
                                 "palette_be_lzw_predictor", "float32_big_endian_tiles", "grey16_big_endian"})
            files.push_back(read_bytes(tiff_fixtures().path(name)));
    // A damaged copy may be refused or may still decode, but the status must be one of those
    // listed. A new status in the reader has to be added here too.
    for (const std::vector<uint8_t> &file : files) {
        const std::string breach = damage_sweep(vx_tiff_decode, file,
                                                {CODEC_OK, CODEC_MALFORMED, CODEC_NO_MEMORY, TIFF_FEW_BYTE_COUNTS,
                                                 TIFF_BAD_INDEX, TIFF_UNSUPPORTED, TIFF_OVERFLOW},
                                                200);
        EXPECT_EQ(breach, "");
    }
}

// A TIFF as a writer that streams lays it out: the directory first, the
// strips or tiles behind it (their offsets and byte counts filled in from
// blocks), the file cut after keep bytes of them.
std::vector<uint8_t> streamed_tiff(std::vector<Tag> tags, bool tiles, const std::vector<std::vector<uint8_t>> &blocks,
                                   size_t keep)
{
    const uint16_t offsets = tiles ? 324 : 273, counts = tiles ? 325 : 279;
    std::vector<uint32_t> at, sizes;
    // The offsets start as zeros because their true values depend on the directory's size. The
    // zeros already give the array its final length, so filling them in later does not move
    // anything.
    for (const auto &b : blocks) at.push_back(0), sizes.push_back(static_cast<uint32_t>(b.size()));
    tags.push_back({offsets, 4, at});
    tags.push_back({counts, 4, sizes});
    std::sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.tag < b.tag; });
    // tiff_file puts its data first: laid out with none, everything it
    // writes is the directory, and the blocks follow.
    const uint32_t start = static_cast<uint32_t>(tiff_file(tags, {}).size());
    // Block k starts behind the directory and all earlier blocks: with blocks of 16 bytes the
    // offsets are start, start + 16, start + 32 and so on.
    for (Tag &t : tags)
        if (t.tag == offsets)
            for (size_t k = 0, sum = 0; k < blocks.size(); sum += blocks[k].size(), ++k)
                t.values[k] = start + static_cast<uint32_t>(sum);
    std::vector<uint8_t> file = tiff_file(tags, {});
    file[4] = 8, file[5] = 0;  // the directory now starts at once
    std::vector<uint8_t> data;
    for (const auto &b : blocks) data.insert(data.end(), b.begin(), b.end());
    // Offsets and byte counts still describe the whole blocks; only the data is shortened. A keep
    // beyond the total, such as SIZE_MAX, leaves the file complete.
    data.resize(std::min(keep, data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Strips or tiles that end before their rows (the file cut inside them):
// the reader draws the rows it could decode before the damage, as far as
// they go, and reports the file as damaged; load mode gives no picture.
// Grey 8 x 8, pixel (x, y) of value 10 y + x + 1.
TEST(TiffRead, BlocksThatEndEarly)
{
    // Values run from 1 to 78 and differ for each pixel, since x stays below 10, so a row drawn in
    // the wrong place is noticed.
    const auto grey = [](int x, int y) { return static_cast<uint8_t>(10 * y + x + 1); };
    const auto rows = [&](int first, int count, int x0, int width) {
        // Collects a rectangle of pixels row by row, which serves both for strips over the full
        // width and for tiles.
        std::vector<uint8_t> b;
        for (int y = first; y < first + count; ++y)
            for (int x = x0; x < x0 + width; ++x) b.push_back(grey(x, y));
        return b;
    };
    // LZW of literal codes only (9 bits, most significant bit first), and
    // PackBits of one literal run.
    const auto lzw = [](const std::vector<uint8_t> &bytes) {
        // 256 clears the table and 257 ends the data. With 16 literals the decoder's table stays
        // far too small to need 10-bit codes, so a fixed width of 9 is right here. The 18 codes
        // take 162 bits, rounded up to 21 bytes.
        std::vector<int> codes = {256};
        codes.insert(codes.end(), bytes.begin(), bytes.end());
        codes.push_back(257);
        std::vector<uint8_t> b((codes.size() * 9 + 7) / 8, 0);
        size_t bit = 0;
        for (int code : codes)
            for (int i = 8; i >= 0; --i, ++bit)
                if ((code >> i) & 1) b[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        return b;
    };
    const auto packbits = [](std::vector<uint8_t> bytes) {
        // A PackBits header of n announces n + 1 literal bytes, hence the size minus one: 16
        // pixels get the header 15 and make a block of 17 bytes. One such run can hold at most 128
        // bytes.
        bytes.insert(bytes.begin(), static_cast<uint8_t>(bytes.size() - 1));
        return bytes;
    };
    const std::vector<Tag> base = {{256, 3, {8}}, {257, 3, {8}}, {258, 3, {8}}, {262, 3, {1}}, {277, 3, {1}}};
    const auto with = [&base](std::vector<Tag> more) {
        // The base tags may follow in any order, because streamed_tiff sorts the list before it
        // writes it.
        more.insert(more.end(), base.begin(), base.end());
        return more;
    };
    std::vector<std::vector<uint8_t>> strips_of_one, strips_of_two, lzw_strips, packbits_strips, tiles;
    for (int y = 0; y < 8; ++y) strips_of_one.push_back(rows(y, 1, 0, 8));
    for (int y = 0; y < 8; y += 2) {
        strips_of_two.push_back(rows(y, 2, 0, 8));
        lzw_strips.push_back(lzw(rows(y, 2, 0, 8)));
        packbits_strips.push_back(packbits(rows(y, 2, 0, 8)));
    }
    // Tiles are stored left to right, then top to bottom, so the third block is the lower left
    // one.
    for (int ty = 0; ty < 8; ty += 4)
        for (int tx = 0; tx < 8; tx += 4) tiles.push_back(rows(ty, 4, tx, 4));
    // 16 literal codes of 9 bits and the clear code: 11 codes fill 13
    // bytes, which hold the first row of a strip of two.
    const size_t lzw_strip = lzw_strips[0].size(), lzw_one_row = 13;
    // keep fixes which rows are complete. For strips of two rows, 2 * 16 + 12 bytes hold rows 0 to
    // 4 and half of row 5. For PackBits, 17 + 1 + 5 bytes end inside row 2, so only the first
    // strip is drawn. For tiles, 2 * 16 + 6 bytes hold the upper two tiles and the first row of
    // the lower left one. blocks is a reference, so the vectors above must outlive the cases.
    const struct Case {
        const char *what;
        std::vector<Tag> tags;
        bool tiles;
        const std::vector<std::vector<uint8_t>> &blocks;
        size_t keep;                               // bytes of the blocks kept
        std::function<bool(int, int)> drawn;       // the pixels drawn
    } cases[] = {
        {"a strip a row, cut inside the sixth", with({{259, 3, {1}}, {278, 3, {1}}}), false, strips_of_one, 5 * 8 + 5,
         [](int, int y) { return y < 5; }},
        {"strips of two rows, cut inside the second row of the third", with({{259, 3, {1}}, {278, 3, {2}}}), false,
         strips_of_two, 2 * 16 + 12, [](int, int y) { return y < 5; }},
        {"LZW strips, cut inside the second row of the third", with({{259, 3, {5}}, {278, 3, {2}}}), false, lzw_strips,
         2 * lzw_strip + lzw_one_row, [](int, int y) { return y < 5; }},
        {"PackBits strips, cut inside the first row of the second", with({{259, 3, {32773}}, {278, 3, {2}}}), false,
         packbits_strips, 17 + 1 + 5, [](int, int y) { return y < 2; }},
        {"tiles of 4 x 4, cut inside the second row of the third", with({{259, 3, {1}}, {322, 3, {4}}, {323, 3, {4}}}),
         true, tiles, 2 * 16 + 6, [](int x, int y) { return y < 4 || (x < 4 && y < 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, the file is read whole.
        const Decoded whole = decode_bytes(vx_tiff_decode, streamed_tiff(c.tags, c.tiles, c.blocks, SIZE_MAX));
        ASSERT_EQ(whole.status, CODEC_OK);
        // The expected picture repeats each grey value for red, green and blue, because the reader
        // delivers RGB whatever the file holds.
        ASSERT_EQ(whole.rgb, [&] {
            std::vector<uint8_t> v;
            for (uint8_t g : rows(0, 8, 0, 8)) v.insert(v.end(), {g, g, g});
            return v;
        }());
        const std::vector<uint8_t> cut = streamed_tiff(c.tags, c.tiles, c.blocks, c.keep);
        EXPECT_EQ(decode_bytes(vx_tiff_decode, cut).status, CODEC_MALFORMED);
        TestRaster plot(8, 8);
        // The fill colour has three different components, so no grey pixel can be mistaken for one
        // that was left undrawn.
        plot.fill(1, 2, 3);
        const RasterPort port = plot.port();
        ImageSource src = vx_memory_source(cut.data(), cut.size());
        // Drawing through the port still returns the damaged status: rows on the plot do not mean
        // that the file was read whole.
        EXPECT_EQ(vx_tiff_decode(src, &port, 8, 8, 0, 0, nullptr), CODEC_MALFORMED);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t g = grey(x, y);
                const std::vector<uint8_t> want = c.drawn(x, y) ? std::vector<uint8_t>{g, g, g}
                                                                : std::vector<uint8_t>{1, 2, 3};
                ASSERT_EQ(std::vector<uint8_t>(plot.at(x, y), plot.at(x, y) + 3), want) << x << ", " << y;
            }
    }
}

TEST(TiffRead, Decoders)
{
    // A header byte of 0 to 127 copies that many bytes plus one, and a negative one repeats the
    // next byte: 0xFE is -2, which gives three 9s. A run that does not fit is dropped whole with
    // an overflow, so only the 1 before it remains. A literal cut by the end of the source keeps
    // what was there, and input left over once the output is full is ignored; both give status 0.
    struct PackCase {
        const char *what;
        std::vector<uint8_t> in;
        size_t capacity;
        std::vector<uint8_t> out;
        int status;
    } packs[] = {
        {"literal and run", {2, 1, 2, 3, 0xFE, 9}, 10, {1, 2, 3, 9, 9, 9}, 0},
        {"-128 is skipped", {0x80, 0, 7}, 10, {7}, 0},
        {"stops when full", {0xFD, 4, 0, 5}, 4, {4, 4, 4, 4}, 0},
        {"run past the capacity", {0, 1, 0xFD, 4}, 3, {1}, TIFF_OVERFLOW},
        {"literal cut by the source", {5, 1, 2}, 10, {1, 2}, 0},
    };
    for (const PackCase &c : packs) {
        std::vector<uint8_t> out(c.capacity, 0xEE);
        // The start value 1 makes sure that the decoder stores 0 itself in the cases that expect
        // it.
        int status = 1;
        const size_t n = qqTiffPackBits(c.in.data(), c.in.size(), out.data(), c.capacity, &status);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(n)), c.out) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
    }
    // LZW codes, 9 bits, most significant bit first.
    const auto lzw = [](const std::vector<int> &codes) {
        // Packs the codes as they are given: unlike the helper in the test above, it adds no clear
        // or end code, so cases can leave them out or misplace them.
        std::vector<uint8_t> b;
        int bit = 0;
        for (int code : codes)
            for (int i = 8; i >= 0; --i, ++bit) {
                if (bit / 8 >= static_cast<int>(b.size())) b.push_back(0);
                if ((code >> i) & 1) b[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
            }
        return b;
    };
    // In the first case 7 and 8 are literals, and the 8 defines 258 as "7 8". Code 258 then adds
    // 259 as "8 7". Code 260 is used just before it is defined, so it stands for the previous
    // string plus its own first byte, "7 8 7". With a capacity of 3, the two bytes of 258 do not
    // fit after 7 and 8, and none of them is written.
    struct LzwCase {
        const char *what;
        std::vector<int> codes;
        size_t capacity;
        std::vector<uint8_t> out;
        int status;
    } lzws[] = {
        {"strings", {256, 7, 8, 258, 260, 257}, 16, {7, 8, 7, 8, 7, 8, 7}, 0},
        {"code beyond the table", {256, 7, 300, 257}, 16, {7}, TIFF_OVERFLOW},
        {"string code after clear", {256, 258, 257}, 16, {}, TIFF_OVERFLOW},
        {"output past the capacity", {256, 7, 8, 258, 257}, 3, {7, 8}, TIFF_OVERFLOW},
        {"no end code", {256, 1, 2}, 16, {1, 2}, 0},
    };
    for (const LzwCase &c : lzws) {
        const std::vector<uint8_t> in = lzw(c.codes);
        std::vector<uint8_t> out(c.capacity, 0xEE);
        int status = 1;
        const size_t n = qqTiffLZW(in.data(), in.size(), out.data(), c.capacity, &status);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(n)), c.out) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
    }
}

TEST(TiffRead, RawFiveSamplesAndLdimg)
{
    if (!tiff_fixtures().ensure()) GTEST_SKIP() << "PIL, ImageMagick and libtiff tools are needed";
    const std::vector<uint8_t> file = read_bytes(tiff_fixtures().path("raw5"));
    const std::vector<uint8_t> raw = read_bytes(tiff_fixtures().dir() + "/raw5.raw");
    const int n = 12;
    // The reference file stores five 16-bit little-endian samples per pixel side by side, so pixel
    // p starts at byte 10 * p. The cast makes the samples signed, as in the array that is filled.
    const auto sample = [&raw](int p, int s) { return static_cast<int16_t>(vx_le16(raw.data() + 10 * p + 2 * s)); };
    // Component 0 asks for all five samples, 1 to 5 for a single one, and -1 for three bytes per
    // pixel packed into 16-bit elements: 12 pixels need 36 bytes, which is 18 elements.
    struct Case {
        int component, size;
    } cases[] = {{0, 5 * n}, {1, n}, {3, n}, {5, n}, {-1, (3 * n + 1) / 2}};
    for (const Case &c : cases) {
        ImageSource src = vx_memory_source(file.data(), file.size());
        // With a null array the call returns the number of 16-bit elements needed.
        EXPECT_EQ(vx_tiff_raw5(src, nullptr, 0, c.component), c.size) << c.component;
        std::vector<int16_t> a(static_cast<size_t>(c.size) + 4, 0x5555);
        // The source is made anew before each call, so that every read starts at the beginning of
        // the file.
        src = vx_memory_source(file.data(), file.size());
        // One element too few must give an overflow instead of a partial result.
        EXPECT_EQ(vx_tiff_raw5(src, a.data(), c.size - 1, c.component), TIFF_OVERFLOW) << c.component;
        src = vx_memory_source(file.data(), file.size());
        ASSERT_EQ(vx_tiff_raw5(src, a.data(), c.size, c.component), c.size) << c.component;
        // Component 0 is stored plane by plane: all 12 values of the first sample, then the
        // second, hence s * n + p. For -1, byte i of a pixel is the high byte of sample 2 - i, so
        // samples 2, 1, 0 come out in that order. The cast to unsigned before the shift keeps the
        // sign of a negative sample out of the comparison.
        for (int p = 0; p < n; ++p) {
            if (c.component == 0)
                for (int s = 0; s < 5; ++s) ASSERT_EQ(a[static_cast<size_t>(s * n + p)], sample(p, s)) << p << " " << s;
            else if (c.component > 0)
                ASSERT_EQ(a[static_cast<size_t>(p)], sample(p, c.component - 1)) << p;
            else
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(reinterpret_cast<uint8_t *>(a.data())[3 * p + i],
                              static_cast<uint16_t>(sample(p, 2 - i)) >> 8)
                        << p << " " << i;
        }
        EXPECT_EQ(a[static_cast<size_t>(c.size)], 0x5555) << c.component;  // nothing past the size
    }
    // A file cut inside its second strip is damaged, asked for its size too.
    const std::vector<uint8_t> cut(file.begin(), file.end() - 10);
    ImageSource cut_src = vx_memory_source(cut.data(), cut.size());
    EXPECT_EQ(vx_tiff_raw5(cut_src, nullptr, 0, 0), CODEC_MALFORMED);
    const std::string path = tiff_fixtures().path("raw5");
    const std::string rgb_path = tiff_fixtures().path("rgb");
    auto r = run_in_tempdir_child([&] {
        int w = 0, h = 0;
        const int kind = qqchkfil(qqgglb(), path.c_str(), &w, &h);
        // Called first with a null array to learn the size and then with an array of that size,
        // the same two steps as for vx_tiff_raw5.
        const int size = ldimg(path.c_str(), nullptr, 0, 0);
        std::vector<short> a(static_cast<size_t>(size));
        const int got = ldimg(path.c_str(), a.data(), size, 0);
        const int kind_rgb = qqchkfil(qqgglb(), rgb_path.c_str(), &w, &h);
        const int rgb_size = ldimg(rgb_path.c_str(), nullptr, 0, 1);
        // a[1] is the first sample of the second pixel, because the samples are stored plane by
        // plane; the parent compares it with sample(1, 0). By now w and h hold the size of the RGB
        // file from the second qqchkfil call.
        std::printf("raw %d %d %d first %d rgb %d %d %d %d\n", kind, size, got, a[1], kind_rgb, w, h, rgb_size);
        return 0;
    });
    // 60 is 12 pixels of five samples; 851 is 37 * 23, one element per pixel when a single
    // component of the RGB file is asked for.
    EXPECT_NE(r.out.find("raw " + std::to_string(PROBE_TIFF_RAW5) + " 60 60 first " + std::to_string(sample(1, 0)) +
                         " rgb " + std::to_string(PROBE_TIFF) + " 37 23 851\n"),
              std::string::npos)
        << r.out;
}

} // namespace
