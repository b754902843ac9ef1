// The PNG writer: files checked by pngcheck and decoded by PIL, the exact
// chunk bytes, the memory-buffer path, CRC-32 and the byte-order helpers.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "output/codecs/png.h"
#include "output/png_test_support.h"
#include "support/capture.h"

namespace {

// Builds the write description for a test raster. colour_table points into r.table and is not a
// copy, so the raster must outlive the spec; a raster without indexes passes a null table. Fields
// not set here keep their defaults, and tests that need transparency, a palette count or an odd
// size change the returned copy.
ImageWriteSpec spec_for(const TestRaster &r, int format, int bits)
{
    ImageWriteSpec s;
    s.width = r.width;
    s.height = r.height;
    s.image_format = format;
    s.bits_per_pixel = bits;
    s.colour_table = r.indexed ? r.table.data() : nullptr;
    return s;
}

// Sends the picture through the stdio side of ByteSink and returns the bytes found on disk. The
// codec's result comes back through status, so each test can decide how strictly to check it
// before it uses the bytes.
std::vector<uint8_t> write_to_file(const std::string &path, TestRaster &r, const ImageWriteSpec &spec,
                                   int *status)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ByteSink sink;
    sink.file = f;
    *status = qqppng(sink, spec, r.port());
    // Closing flushes stdio's buffer, so this must come before read_bytes or the end of the file
    // could be absent from the result.
    std::fclose(f);
    return read_bytes(path);
}

// Mode, size, RGB bytes, palette length, tRNS and the largest index as PIL
// sees them.
const char *const kPilDump = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]); im.load()
print(im.mode, im.size[0], im.size[1])
print(im.convert('RGB').tobytes().hex())
pal = im.getpalette()
print(len(pal) if pal else 0)
print(repr(im.info.get('transparency')))
print(max(im.tobytes()) if im.mode == 'P' else -1)
)";

// Gives two lowercase digits per byte with no separator, the same form as Python's bytes.hex() in
// kPilDump, so the pixel strings compare directly. b has room for two digits and the terminating
// zero.
std::string hex(const std::vector<uint8_t> &v)
{
    std::string s;
    char b[3];
    for (uint8_t c : v) std::snprintf(b, sizeof b, "%02x", c), s += b;
    return s;
}

// Only text closed by a newline counts as a line: "a\nb\n" gives {a, b}, but "a\nb" gives {a}.
// Python's print ends each line with a newline, so the five prints of kPilDump give five entries.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) out.push_back(text.substr(start, nl - start)), start = nl + 1;
    return out;
}

class PngWrite : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir(); }
    void TearDown() override
    {
        // The overload with an error code keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const char *name) const { return dir_ + "/" + name; }

    // pngcheck -v must pass and PIL must read the file; returns PIL's lines.
    std::vector<std::string> check_with_readers(const std::string &file)
    {
        int rc = 0;
        // pngcheck is optional: without it the file is still checked by PIL. With it, both the
        // exit status and the printed verdict must agree, and the tool's output is shown on
        // failure.
        if (have_program("/usr/bin/pngcheck")) {
            const std::string out = run_command("/usr/bin/pngcheck -v '" + file + "'", &rc);
            EXPECT_EQ(rc, 0) << out;
            EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
        }
        // Without PIL the result is empty, so callers must skip beforehand or check the size
        // before they index the lines.
        if (!have_pil()) return {};
        const std::string out = run_python(kPilDump, {file}, &rc);
        EXPECT_EQ(rc, 0) << out;
        return lines(out);
    }

    std::string dir_;
};

TEST_F(PngWrite, TruecolourPictureReadsBackInPil)
{
    if (!have_pil()) GTEST_SKIP() << "PIL missing";
    TestRaster r = f_picture();
    int st = -99;
    const std::string file = path("f.png");
    write_to_file(file, r, spec_for(r, 1, 24), &st);
    ASSERT_EQ(st, CODEC_OK);
    const auto pil = check_with_readers(file);
    ASSERT_EQ(pil.size(), 5u);
    EXPECT_EQ(pil[0], "RGB 7 9");
    // r.px holds packed red, green, blue rows from the top, the same layout as PIL's RGB bytes, so
    // no reordering is needed.
    EXPECT_EQ(pil[1], hex(r.px));
    // "None" is Python's repr for a missing transparency entry, which shows that no tRNS was found
    // when transparency was not asked for.
    EXPECT_EQ(pil[3], "None");
}

TEST_F(PngWrite, PaletteFromColourIndexes)
{
    if (!have_pil()) GTEST_SKIP() << "PIL missing";
    TestRaster r(5, 3, true);
    // The 15 pixels get indexes 3, 20, 37 up to 14 * 17 + 3 = 241. They are all different and fit
    // a byte, so a swapped pixel or palette entry shows up in the colours.
    for (size_t i = 0; i < r.px.size(); ++i) r.px[i] = static_cast<uint8_t>(i * 17 + 3);
    std::vector<uint8_t> want;
    for (uint8_t idx : r.px) {
        // Table entries hold red in bits 16 to 23, green in bits 8 to 15 and blue in the low byte;
        // the casts drop everything above the wanted byte.
        const int32_t c = r.table[idx];
        want.push_back(static_cast<uint8_t>(c >> 16)), want.push_back(static_cast<uint8_t>(c >> 8));
        want.push_back(static_cast<uint8_t>(c));
    }
    for (int format : {0, 2}) {  // IND and BIL both give a palette image
        int st = -99;
        const std::string file = path(format == 0 ? "ind.png" : "bil.png");
        const auto bytes = write_to_file(file, r, spec_for(r, format, 8), &st);
        ASSERT_EQ(st, CODEC_OK);
        // Byte 25 follows the signature (8), the chunk's length and type (8), width and height (8)
        // and the bit depth (1). Colour type 3 means palette.
        EXPECT_EQ(bytes[25], 3) << "colour type";
        const auto pil = check_with_readers(file);
        ASSERT_EQ(pil.size(), 5u);
        EXPECT_EQ(pil[0], "P 5 3");
        EXPECT_EQ(pil[1], hex(want));
        // 768 is 256 entries of three bytes: the whole table is written although only 15 indexes
        // occur in the picture.
        EXPECT_EQ(pil[2], "768");
    }
}

TEST_F(PngWrite, PaletteFromTrueColourIsQuantised)
{
    if (!have_pil()) GTEST_SKIP() << "PIL missing";
    TestRaster r = f_picture();
    int st = -99;
    const std::string file = path("q.png");
    // Format 0 with 24 bits asks for a palette image from a raster that has no indexes, so the
    // writer has to build the palette itself.
    const auto bytes = write_to_file(file, r, spec_for(r, 0, 24), &st);
    ASSERT_EQ(st, CODEC_OK);
    const auto pil = check_with_readers(file);
    ASSERT_EQ(pil.size(), 5u);
    EXPECT_EQ(pil[0], "P 7 9");
    EXPECT_EQ(pil[1], hex(r.px));  // two colours survive exactly
    EXPECT_EQ(pil[4], "1");        // indexes refer to the two colours only

    // 256 entries; blue (top bits 0, 0, 1) sorts before red (1, 0, 0); the
    // rest is black.
    for (const PngChunk &c : png_chunks(bytes)) {
        if (c.type != "PLTE") continue;
        ASSERT_EQ(c.data.size(), 768u);
        EXPECT_EQ(std::vector<uint8_t>(c.data.begin(), c.data.begin() + 6),
                  (std::vector<uint8_t>{10, 40, 200, 220, 30, 20}));
        for (size_t i = 6; i < c.data.size(); ++i) ASSERT_EQ(c.data[i], 0) << i;
    }
}

TEST_F(PngWrite, ChunkBytes)
{
    TestRaster r = f_picture();
    TestRaster ind(4, 2, true);
    // One row gives the write options, the chunk types in file order and the bytes expected in
    // tRNS. For RGB these are three 16-bit big-endian samples of 255, the colour that turns
    // transparent; for a palette the single 0 is the alpha of entry 0, and later entries stay
    // opaque.
    struct Case {
        const char *name;
        TestRaster *raster;
        int format, bits, transparency;
        std::vector<std::string> types;
        std::vector<uint8_t> trns;
    } cases[] = {
        {"rgb", &r, 1, 24, 0, {"IHDR", "IDAT", "IEND"}, {}},
        {"rgb tRNS", &r, 1, 24, 1, {"IHDR", "tRNS", "IDAT", "IEND"}, {0, 255, 0, 255, 0, 255}},
        {"palette", &ind, 0, 8, 0, {"IHDR", "PLTE", "IDAT", "IEND"}, {}},
        {"palette tRNS", &ind, 0, 8, 1, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}, {0}},
    };
    for (const Case &c : cases) {
        ImageWriteSpec spec = spec_for(*c.raster, c.format, c.bits);
        spec.transparency = c.transparency;
        int st = -99;
        const auto bytes = write_to_file(path("c.png"), *c.raster, spec, &st);
        ASSERT_EQ(st, CODEC_OK) << c.name;
        const std::vector<uint8_t> sig = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
        EXPECT_TRUE(std::equal(sig.begin(), sig.end(), bytes.begin())) << c.name;
        // The last 12 bytes are an empty chunk: length 0, the letters IEND, and the CRC taken over
        // those letters alone, the same 0xAE426082 that the CRC test expects from qqpcrc.
        const std::vector<uint8_t> iend = {0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        EXPECT_TRUE(std::equal(iend.begin(), iend.end(), bytes.end() - 12)) << c.name;
        const auto ch = png_chunks(bytes);
        std::vector<std::string> types;
        for (const PngChunk &k : ch) {
            types.push_back(k.type);
            EXPECT_TRUE(k.crc_ok) << c.name << " " << k.type;
            // This compares contents only if the chunk is there; whether it should be there is
            // settled by the comparison of the type lists below.
            if (k.type == "tRNS") EXPECT_EQ(k.data, c.trns) << c.name;
        }
        EXPECT_EQ(types, c.types) << c.name;
        const bool rgb = c.format == 1;
        // The 13 bytes of IHDR: width and height as 32-bit big-endian numbers, then depth 8,
        // colour type 2 for RGB or 3 for palette, and zeros for compression, filter and interlace.
        // Only the low byte of each size is filled in, so the rasters here must stay below 256
        // pixels a side.
        const std::vector<uint8_t> ihdr = {0, 0, 0, static_cast<uint8_t>(c.raster->width),
                                           0, 0, 0, static_cast<uint8_t>(c.raster->height),
                                           8, static_cast<uint8_t>(rgb ? 2 : 3), 0, 0, 0};
        EXPECT_EQ(ch[0].data, ihdr) << c.name;
    }
}

TEST_F(PngWrite, TransparencyReadByPil)
{
    if (!have_pil()) GTEST_SKIP() << "PIL missing";
    TestRaster r = f_picture();
    ImageWriteSpec spec = spec_for(r, 1, 24);
    spec.transparency = 1;
    int st = -99;
    write_to_file(path("t.png"), r, spec, &st);
    const auto pil = check_with_readers(path("t.png"));
    ASSERT_EQ(pil.size(), 5u);
    // PIL reports the tRNS colour of an RGB file as a tuple, so the three 16-bit samples have to
    // read back as 255 and not as byte-swapped values.
    EXPECT_EQ(pil[3], "(255, 255, 255)");
}

class PngBuffer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routine name given here is the one that the expected warnings end with, "in
        // rbfpng!". The settings below are made again before each test, because the tests compare
        // the captured message text exactly.
        s_ = jqqlev(0, 3, "rbfpng");
        s_->msg_output_on = 6;
        s_->msg_warnings_on = 1;
        s_->msg_output_stream = nullptr;
    }
    PlotState *s_ = nullptr;
};

TEST_F(PngBuffer, MeasureThenWriteGivesTheFileBytes)
{
    TestRaster r = f_picture();
    const ImageWriteSpec spec = spec_for(r, 1, 24);
    // A null buffer of size 0 only measures: the result is the number of bytes the file needs.
    const int32_t need = vx_png_to_buffer(nullptr, 0, spec, r.port());
    ASSERT_GT(need, 0);

    // The buffer is 16 bytes longer than the size passed on, so a write beyond need lands in the
    // 0xAA guard bytes and is caught below without leaving the vector.
    std::vector<uint8_t> buf(need + 16, 0xAA);
    int32_t got = -1;
    const std::string out = capture_stdout([&] { got = vx_png_to_buffer_report(s_, buf.data(), need, spec, r.port()); });
    EXPECT_EQ(got, need);
    EXPECT_EQ(out, "");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buf[need + i], 0xAA) << "guard byte " << i;

    const std::string dir = make_temp_dir();
    int st = -99;
    const auto file = write_to_file(dir + "/b.png", r, spec, &st);
    std::filesystem::remove_all(dir);
    // The memory path and the file path must give identical bytes, not just pictures that decode
    // alike.
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + need), file);
}

TEST_F(PngBuffer, TooSmallGivesMessage125AndWritesNothingPast)
{
    TestRaster r = f_picture();
    TestRaster ind(4, 2, true);
    for (TestRaster *raster : {&r, &ind}) {
        const ImageWriteSpec spec = spec_for(*raster, raster->indexed ? 0 : 1, raster->indexed ? 8 : 24);
        const int32_t need = vx_png_to_buffer(nullptr, 0, spec, raster->port());
        // The sizes cover one byte short of enough, room for the 8-byte signature only, a single
        // byte, and a negative size.
        for (int32_t cap : {need - 1, 8, 1, -5}) {
            std::vector<uint8_t> buf(need + 16, 0xAA);
            int32_t got = -1;
            const std::string out =
                capture_stdout([&] { got = vx_png_to_buffer_report(s_, buf.data(), cap, spec, raster->port()); });
            EXPECT_EQ(got, 0) << cap;
            EXPECT_EQ(out, " <<<< Warning 125: Buffer too small for PNG file in rbfpng!\n") << cap;
            // Bytes below cap may have been written before the room ran out, so the check starts
            // at cap. With a negative cap it starts at 0: nothing at all may be touched.
            for (int32_t i = cap > 0 ? cap : 0; i < need + 16; ++i) ASSERT_EQ(buf[i], 0xAA) << cap << " at " << i;
        }
    }
}

TEST(PngWriteErrors, FailedWriteIsAFileError)
{
    TestRaster r = f_picture();
    // Writes to /dev/full fail for lack of space. A picture this small can sit in stdio's buffer,
    // so the writer must notice the failure before it returns; the fclose below comes too late to
    // change the status.
    std::FILE *f = std::fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "/dev/full missing";
    ByteSink sink;
    sink.file = f;
    EXPECT_EQ(qqppng(sink, spec_for(r, 1, 24), r.port()), CODEC_FILE_ERROR);
    std::fclose(f);
}

// A region or palette the writer cannot write is a bad size, told apart
// from a lack of memory, and refused before a byte is written; rbfpng still
// reports it as warning 53.
TEST(PngWriteErrors, BadSizeIsItsOwnStatus)
{
    TestRaster r = f_picture();
    struct Case {
        const char *name;
        int width, height, palette_count;
    } cases[] = {
        {"zero width", 0, 5, 256},     {"zero height", 5, 0, 256},     {"negative width", -3, 5, 256},
        {"no palette entries", 5, 5, 0}, {"palette beyond 256", 5, 5, 257},
    };
    for (const Case &c : cases) {
        // The picture is truecolour in every case, so the palette counts 0 and 257 are refused
        // even where no palette would be written.
        ImageWriteSpec spec = spec_for(r, 1, 24);
        spec.width = c.width;
        spec.height = c.height;
        spec.palette_count = c.palette_count;
        ByteSink sink = vx_memory_sink(64, 64);
        EXPECT_EQ(qqppng(sink, spec, r.port()), CODEC_BAD_SIZE) << c.name;
        EXPECT_EQ(sink.length, 0u) << c.name;
        // The test owns the memory sink and has to free it after a refused write too.
        vx_sink_free(&sink);
        EXPECT_EQ(vx_png_to_buffer(nullptr, 0, spec, r.port()), CODEC_BAD_SIZE) << c.name;
    }
}

TEST_F(PngBuffer, BadSizeIsReportedAsNotEnoughMemory)
{
    TestRaster r = f_picture();
    ImageWriteSpec spec = spec_for(r, 1, 24);
    spec.width = 0;
    uint8_t buf[64];
    int32_t got = -1;
    const std::string out = capture_stdout([&] { got = vx_png_to_buffer_report(s_, buf, 64, spec, r.port()); });
    // The reporting routine turns the bad size into a warning and returns 0, whereas
    // vx_png_to_buffer itself hands back CODEC_BAD_SIZE.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(out, " <<<< Warning 53: Not enough memory in rbfpng!\n");
}

TEST(PngCrc, MatchesTheStandardPolynomial)
{
    const uint8_t iend[4] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(qqpcrc(iend, 4), 0xAE426082u);
    std::vector<uint8_t> data(1000);
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats. zlib's crc32
    // then serves as an independent reference.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    EXPECT_EQ(qqpcrc(data.data(), 1000), static_cast<uint32_t>(crc32(0, data.data(), 1000)));
    EXPECT_EQ(qqpcrc(data.data(), 0), 0u);
    EXPECT_EQ(qqpcrc(nullptr, -1), 0u);
    // The end-of-write call leaves the table usable.
    EXPECT_EQ(qqpcrc(iend, 4), 0xAE426082u);
}

TEST(PngByteOrder, SwapHelpers)
{
    uint32_t w[2] = {0x11223344u, 0xA0B0C0D0u};
    qqpswp(w, 2);
    EXPECT_EQ(w[0], 0x44332211u);
    EXPECT_EQ(w[1], 0xD0C0B0A0u);
    uint16_t h[2] = {0x1122, 0xABCD};
    qqpswp2(h, 2);
    EXPECT_EQ(h[0], 0x2211);
    EXPECT_EQ(h[1], 0xCDAB);
    uint8_t rgb[7] = {1, 2, 3, 4, 5, 6, 99};
    // The count is in pixels, not bytes: 2 swaps red and blue in six bytes, and the seventh, 99,
    // must stay as it is.
    qqswprgb(rgb, 2);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 7), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 99}));
}

} // namespace
