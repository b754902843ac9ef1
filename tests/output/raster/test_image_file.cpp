// The own image format: its header byte for byte and as a small
// independent reader sees it, rimage and wimage round trips, the
// conversions of the loader, the IMAG device and expimg, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/image_file.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "support/heap_watch.h"
#include "vexlar.h"

namespace {

// An asymmetric picture: red "F" on blue, a green bar, grey at the right.
void draw_picture(PlotState *s)
{
    // Corners are inclusive, hence the w - 1 and h - 1. Later fills cover earlier ones, so the
    // order matters. At 853 x 603 the stem of the F spans x 170 to 255 and y 100 to 503, and its
    // bar runs on to x 426.
    const int w = s->win_width, h = s->win_height;
    qqvfll(s, 0, 0, w - 1, h - 1, 4);
    qqvfll(s, w / 5, h / 6, w / 5 + w / 10, h - h / 6, 2);
    qqvfll(s, w / 5, h / 6, w / 2, h / 6 + h / 10, 2);
    qqvfll(s, 0, h - 2, w / 3, h - 1, 3);
    qqvfll(s, w - 3, 0, w - 1, h - 1, 200);
    qqvpix(s, 0, 0, 5);
}

std::vector<uint8_t> raster_bytes(PlotState *s, int rgb)
{
    // Sized for rows without padding, 3 bytes or 1 byte per pixel, so the result can be compared
    // directly with the bytes that follow a file's header.
    std::vector<uint8_t> out(static_cast<std::size_t>(s->win_width) * s->win_height * (rgb ? 3 : 1));
    qqvrdr(s, out.data(), 0, 0, s->win_width, s->win_height, rgb);
    return out;
}

std::string header_text(const std::string &bytes) { return bytes.substr(0, 80); }

// A file of the format made here, byte by byte.
std::string own_file(const char *tag, const std::vector<int> &v, const std::vector<uint8_t> &pixels)
{
    // The text is 15 bytes of magic, a tag of 5, nine numbers in 53 and 7 blanks: 80, plus the
    // terminator. A number wider than five digits pushes the rest to the right and snprintf cuts
    // the end. An offset of -2000000000 takes 6 extra places, which costs blanks but no digits.
    // The tag must be padded to 5 characters by the caller.
    char head[81];
    std::snprintf(head, sizeof head, "!Bitmap VEXLAR %s%5d %5d %5d %5d %5d %5d %5d %5d %5d       ", tag, v[0], v[1], v[2],
                  v[3], v[4], v[5], v[6], v[7], v[8]);
    return std::string(head, 80) + std::string(pixels.begin(), pixels.end());
}

void write_text(const std::string &path, const std::string &bytes)
{
    write_bytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace

TEST(OwnImageFormat, TrueColourRasterHeaderAndRows)
{
    // Pixels are fetched through raster_bytes while the plot is open and compared with the file
    // after it is closed. The row length in the header is 853 * 3 = 2559, so rows follow one
    // another without padding.
    const std::string dir = make_temp_dir();
    PlotState *s = open_image_plot("VIRT", 1, 853, 603);
    draw_picture(s);
    const auto rgb = raster_bytes(s, 1);
    rimage((dir + "/tc.img").c_str());
    end_image_plot();
    const std::string file = read_file(dir + "/tc.img");
    ASSERT_EQ(file.size(), 80u + 853u * 3u * 603u);
    EXPECT_EQ(header_text(file),
              "!Bitmap VEXLAR VIRT   853   603    24  2559    24    32     0     5     0       ");
    EXPECT_EQ(0, std::memcmp(file.data() + 80, rgb.data(), rgb.size()));

    // A reader of its own: the nine numbers after byte 20, the rows after
    // byte 80.
    if (!have_pil()) GTEST_SKIP() << "python3 with PIL missing";
    int rc = 0;
    // Splitting on blanks keeps this reader independent of the column widths. The pixel it picks
    // is row 603 // 6 + 1 = 101, column 853 // 5 + 1 = 171, one step inside the top left corner of
    // the F.
    const std::string out = run_python(
        "import sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "assert d[:14] == b'!Bitmap VEXLAR'\n"
        "v = [int(t) for t in d[20:80].split()]\n"
        "w, h, bpr = v[0], v[1], v[3]\n"
        "rows = [d[80 + i * bpr: 80 + (i + 1) * bpr] for i in range(h)]\n"
        "print(' '.join(map(str, v)), len(rows), rows[0][:3].hex(), rows[h // 6 + 1][(w // 5 + 1) * 3:(w // 5 + 2) * 3].hex())\n",
        {dir + "/tc.img"}, &rc);
    EXPECT_EQ(rc, 0) << out;
    // (0, 0) is yellow (index 5), a pixel of the F is red.
    EXPECT_EQ(out, "853 603 24 2559 24 32 0 5 0 603 ffff00 ff0000\n");
}

TEST(OwnImageFormat, PaletteRasterKeepsItsIndexes)
{
    const std::string dir = make_temp_dir();
    PlotState *s = open_image_plot("VIRT", 0, 31, 7);
    draw_picture(s);
    const auto idx = raster_bytes(s, 0);
    rimage((dir + "/p.img").c_str());
    end_image_plot();
    const std::string file = read_file(dir + "/p.img");
    // Differs from the true colour header in the depth (8), the row length (31) and the pixel type
    // (1 instead of 5). The odd width shows that rows are not padded to a multiple of four.
    EXPECT_EQ(header_text(file), "!Bitmap VEXLAR VIRT    31     7     8    31     8    32     0     1     0       ");
    ASSERT_EQ(file.size(), 80u + 31u * 7u);
    EXPECT_EQ(0, std::memcmp(file.data() + 80, idx.data(), idx.size()));
}

TEST(OwnImageFormat, RimageThenWimageRoundTrips)
{
    // fmt serves both as the raster format and as the rgb flag of raster_bytes, so each raster is
    // compared in its own depth.
    for (int fmt : {0, 1}) {
        SCOPED_TRACE(fmt);
        const std::string path = make_temp_dir() + "/r.img";
        PlotState *s = open_image_plot("VIRT", fmt, 37, 23);
        draw_picture(s);
        const auto before = raster_bytes(s, fmt);
        EXPECT_EQ(capture_stdout([&] { rimage(path.c_str()); }), "");
        qqvers(s);
        // Without a changed raster here, the comparison after wimage would pass even if wimage did
        // nothing.
        EXPECT_NE(raster_bytes(s, fmt), before);
        EXPECT_EQ(capture_stdout([&] { wimage(path.c_str()); }), "");
        EXPECT_EQ(raster_bytes(s, fmt), before);
        end_image_plot();
    }
}

TEST(OwnImageFormat, LoaderConvertsDepthsAndSizes)
{
    // Each case loads a handmade file into a fresh 5 x 2 raster and checks the top row. Files
    // narrower than five pixels leave the remaining columns at 0.
    const std::string dir = make_temp_dir();
    const auto table = make_table();
    const auto rgb_of = [&](int i) {
        return std::vector<uint8_t>{static_cast<uint8_t>(table[i] >> 16), static_cast<uint8_t>(table[i] >> 8),
                                    static_cast<uint8_t>(table[i])};
    };
    // 24-bit pixels of table colours 2, 3, 4, 5 in a 4 x 1 file.
    std::vector<uint8_t> rgb;
    for (int i : {2, 3, 4, 5})
        for (uint8_t b : rgb_of(i)) rgb.push_back(b);
    // 32-bit pixels stored B, G, R, x (pixel type 4).
    std::vector<uint8_t> bgrx;
    // Red, FF 00 00 in rgb, becomes 00 00 FF 00 here. Four such pixels give the row length of 16
    // in the header.
    for (std::size_t i = 0; i < rgb.size(); i += 3) bgrx.insert(bgrx.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
    // The slot cases expect this: take the slot minus the offset modulo 256 as n; 0 stays 0, and
    // the small n used here give 2n - 1. With offset 10, slots 10 to 13 give 0, 1, 3, 5. As
    // 2000000000 is a multiple of 256, the offset far below leaves slots 3 and 10 as n, giving 5
    // and 19; the one far above leaves 2 and 9, giving 3 and 17.
    struct Case {
        const char *name;
        int raster_format;  // 0 palette, 1 true colour
        std::string file;
        std::vector<int> want;  // row 0, columns 0..4 of the raster: indexes or 0xRRGGBB
    } cases[] = {
        {"24 bits into a palette raster: nearest indexes", 0, own_file("VIRT ", {4, 1, 24, 12, 24, 32, 0, 5, 0}, rgb),
         {2, 3, 4, 5, 0}},
        {"32 bits B G R into true colour", 1, own_file("WIN  ", {4, 1, 32, 16, 32, 32, 0, 4, 0}, bgrx),
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0}},
        {"palette slots (type 0, offset 10)", 0, own_file("WIN  ", {4, 1, 8, 4, 8, 32, 0, 0, 10}, {10, 11, 12, 13}),
         {0, 1, 3, 5, 0}},
        // The offset is the file's: one far outside the byte range maps the
        // slots by the same rule, without the arithmetic overflowing.
        {"palette slots, an offset far below", 0, own_file("WIN  ", {2, 1, 8, 2, 8, 32, 0, 0, -2000000000}, {3, 10}),
         {5, 19, 0, 0, 0}},
        {"palette slots, an offset far above", 0, own_file("WIN  ", {2, 1, 8, 2, 8, 32, 0, 0, 2000000001}, {3, 10}),
         {3, 17, 0, 0, 0}},
        {"indexes into true colour", 1, own_file("GL   ", {3, 1, 8, 3, 8, 32, 0, 1, 0}, {2, 3, 4}),
         {0xFF0000, 0x00FF00, 0x0000FF, 0, 0}},
        {"a larger file: the raster's part", 0,
         own_file("VIRT ", {8, 3, 8, 8, 8, 32, 0, 1, 0}, std::vector<uint8_t>(24, 6)), {6, 6, 6, 6, 6}},
        {"rows padded beyond their pixels", 0,
         own_file("VIRT ", {2, 2, 8, 6, 8, 32, 0, 1, 0}, {7, 8, 99, 99, 99, 99, 7, 8, 99, 99, 99, 99}),
         {7, 8, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/c.img";
        write_text(path, c.file);
        PlotState *s = open_image_plot("VIRT", c.raster_format, 5, 2);
        EXPECT_EQ(capture_stdout([&] { wimage(path.c_str()); }), "");
        std::vector<int> got;
        for (int x = 0; x < 5; ++x) {
            int v = 0;
            qqvrpx(s, x, 0, &v, c.raster_format);
            // A true colour pixel arrives with red in the lowest byte, while the table has it
            // highest. Yellow is read as 0x00FFFF and turned into 0xFFFF00; bits above the third
            // byte are dropped.
            got.push_back(c.raster_format == 1 ? ((v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF)) : v);
        }
        EXPECT_EQ(got, c.want);
        end_image_plot();
    }
}

TEST(OwnImageFormat, RefusalsAreReported)
{
    const std::string dir = make_temp_dir();
    // Two rows of two bytes after the header, 84 bytes in all. Cut to 82 it still holds its first
    // row, so the header is accepted and the missing second row is a file error (36), not a format
    // error (56). Keeping 40 bytes of the header leaves three of the nine numbers.
    const std::string good = own_file("VIRT ", {2, 2, 8, 2, 8, 32, 0, 1, 0}, {1, 2, 3, 4});
    struct Case {
        const char *name;
        std::string bytes;  // empty: no file
        const char *warning;
    } cases[] = {
        {"missing file", "", "Warning 36: File error in wimage"},
        {"wrong magic", "!Bitmap VEXLAX" + good.substr(14), "Warning 56: Incorrect file format in wimage"},
        {"short header", good.substr(0, 60), "Warning 56"},
        {"16 bits a pixel", own_file("VIRT ", {2, 2, 16, 4, 16, 32, 0, 5, 0}, std::vector<uint8_t>(8)), "Warning 56"},
        {"rows shorter than their pixels", own_file("VIRT ", {4, 2, 24, 6, 24, 32, 0, 5, 0}, std::vector<uint8_t>(12)),
         "Warning 56"},
        {"numbers missing", good.substr(0, 40) + std::string(40, ' ') + good.substr(80), "Warning 56"},
        {"truncated rows", good.substr(0, 82), "Warning 36: File error in wimage"},
        {"unknown tag, fine otherwise", "!Bitmap VEXLAR ABCDE" + good.substr(20), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name carries the index of the case. The first case writes nothing, so bad0 does not
        // exist, while bad1 holds the wrong magic and is used again at the end of the test.
        const std::string path = dir + "/bad" + std::to_string(&c - cases);
        if (!c.bytes.empty()) write_text(path, c.bytes);
        open_image_plot("VIRT", 0, 3, 3);
        const std::string out = capture_stdout([&] { wimage(path.c_str()); });
        // An empty warning means the load must print nothing at all: the tag after the magic does
        // not decide whether a file is accepted.
        if (*c.warning == '\0')
            EXPECT_EQ(out, "");
        else
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        end_image_plot();
    }
    // Devices without a raster of their own refuse both routines.
    metafl("PS");
    setfil((dir + "/page.ps").c_str());
    capture_stdout([] { vxlini(); });
    EXPECT_NE(capture_stdout([&] { rimage((dir + "/x.img").c_str()); }).find("Warning 40"), std::string::npos);
    // bad1 exists and would give warning 56 on a raster device; warning 40 shows that the device
    // is checked before the file's format.
    EXPECT_NE(capture_stdout([&] { wimage((dir + "/bad1").c_str()); }).find("Warning 40"), std::string::npos);
    end_image_plot();
    // The refusal must come before the output file is created.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.img"));
}

// A header's row length sizes the loader's row buffer: a file that does not
// hold one such row is refused before the buffer is had.
TEST(OwnImageFormat, ARowLengthBeyondTheFileCostsNoBuffer)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir(), path = dir + "/long_rows.img";
    // The single pixel needs one byte, but the header claims rows of 60000000, and only one byte
    // follows it.
    write_text(path, own_file("VIRT ", {1, 1, 8, 60000000, 8, 32, 0, 1, 0}, {7}));
    const HeapUse use = watch_heap([&] {
        open_image_plot("VIRT", 0, 3, 3);
        wimage(path.c_str());
        end_image_plot();
    });
    ASSERT_TRUE(use.watched) << use.out;
    EXPECT_NE(use.out.find("Warning 36: File error in wimage"), std::string::npos) << use.out;
    // The limit of 1048576 bytes leaves room for what opening the plot allocates, yet lies far
    // below the 60000000 of the claimed row.
    EXPECT_LT(use.largest, int64_t{1} << 20);
    std::filesystem::remove_all(dir);
}

TEST(OwnImageFormat, DamagedFilesNeverReachBeyondThePicture)
{
    // Every truncation and many corruptions of a valid file, loaded into a
    // picture whose row writer checks its bounds (the sanitizers check the
    // direct copies).
    std::vector<uint8_t> px;
    // 5 x 4 pixels of 3 bytes, so the valid file has 140 bytes. It is wider than the 4 x 4 target,
    // so even an undamaged row has to be cut.
    for (int i = 0; i < 5 * 4 * 3; ++i) px.push_back(static_cast<uint8_t>(i * 7));
    const std::string valid = own_file("VIRT ", {5, 4, 24, 15, 24, 32, 0, 5, 0}, px);
    std::vector<std::string> corpus;
    for (std::size_t n = 0; n < valid.size(); ++n) corpus.push_back(valid.substr(0, n));
    // The fixed seed and the wrapping 32-bit arithmetic give the same corpus on every run, so a
    // failure can be repeated.
    uint32_t x = 12345;
    for (int k = 0; k < 2000; ++k) {
        std::string d = valid;
        for (int j = 0; j < 1 + k % 4; ++j) {
            x = x * 1103515245u + 12345u;
            // Positions 0 to 99 put most changes into the 80 header bytes and the others into the
            // first 20 pixel bytes.
            const std::size_t at = (x >> 8) % 100;
            x = x * 1103515245u + 12345u;
            const char digits[] = "0123456789 -9";
            // Header bytes are replaced by digits, a blank or a minus sign, so that many damaged
            // headers still parse as numbers, but wrong ones. Pixel bytes may take any value.
            d[at % d.size()] = at < 80 ? digits[(x >> 16) % 13] : static_cast<char>(x >> 16);
        }
        corpus.push_back(d);
    }
    int statuses[5] = {};
    for (const std::string &d : corpus) {
        for (bool tc : {false, true}) {
            // Exactly four rows, 64 or 16 bytes, with nothing spare: a direct copy past the last
            // row leaves the allocation, where the address sanitizer can see it.
            std::vector<uint8_t> pixels(static_cast<std::size_t>(4 * (tc ? 16 : 4)), 0);
            ImageFileTarget t;
            t.pixels = pixels.data();
            t.width = 4;
            t.height = 4;
            t.bytes_per_row = tc ? 16 : 4;
            t.true_colour = tc;
            t.draw_row = [](void *, const uint8_t *, int xx, int y, int count, int) {
                // A failed ASSERT leaves just this callback; the load itself goes on.
                ASSERT_TRUE(xx >= 0 && y >= 0 && y < 4 && count >= 0 && xx + count <= 4);
            };
            // Some C libraries refuse a buffer of size 0. The empty file is therefore opened over
            // the string's terminator, and reading that one byte below leaves the loader at the
            // end of the file.
            std::FILE *f = fmemopen(const_cast<char *>(d.data()), d.size() > 0 ? d.size() : 1, "rb");
            ASSERT_NE(f, nullptr);
            if (d.empty()) std::fgetc(f);
            const int st = vx_image_file_load(f, t);
            std::fclose(f);
            // Checked before the count, so that a known status is what indexes the array.
            ASSERT_TRUE(st == IMAGE_FILE_OK || st == IMAGE_FILE_ERROR || st == IMAGE_FILE_FORMAT) << st;
            ++statuses[st];
        }
    }
    // All three results must occur, or the corpus would no longer reach both the accepting and the
    // refusing paths.
    EXPECT_GT(statuses[IMAGE_FILE_OK], 0);
    EXPECT_GT(statuses[IMAGE_FILE_ERROR], 0);
    EXPECT_GT(statuses[IMAGE_FILE_FORMAT], 0);
}

TEST(OwnImageFormat, ImagDeviceAndExpimgWriteTheFormat)
{
    // The same picture goes out twice, through expimg and as the file of the IMAG device. The
    // device file is read after end_image_plot has closed the plot.
    const std::string dir = make_temp_dir();
    PlotState *s = open_image_plot("IMAG", 1, 17, 9, dir + "/dev.img");
    draw_picture(s);
    const auto rgb = raster_bytes(s, 1);
    imgclp(2, 2, 4, 4);  // the format always holds the whole picture
    EXPECT_EQ(capture_stdout([&] { expimg((dir + "/exp.img").c_str(), "IMAG"); }), "");
    EXPECT_EQ(end_image_plot(), "");
    for (const char *name : {"/dev.img", "/exp.img"}) {
        SCOPED_TRACE(name);
        const std::string file = read_file(dir + name);
        ASSERT_EQ(file.size(), 80u + rgb.size());
        // Bytes 15 to 43 hold the tag and the first four numbers: width, height, depth and the row
        // length 17 * 3 = 51. Both files carry the tag VIRT, although the device is IMAG.
        EXPECT_EQ(header_text(file).substr(15, 29), "VIRT    17     9    24    51 ");
        EXPECT_EQ(0, std::memcmp(file.data() + 80, rgb.data(), rgb.size()));
    }
    // The probe knows the format and its size.
    int w = 0, h = 0;
    EXPECT_EQ(filsiz((dir + "/dev.img").c_str(), &w, &h), 5);
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 9);
}
