// The PNG reader against PIL on a fixture set (every colour type and depth,
// the five filters, Adam7, tRNS, bKGD), its statuses on damaged files, a
// short mutation fuzz, and the row routines it draws and stores through.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "output/codecs/loaded_image.h"
#include "output/codecs/png.h"
#include "output/png_test_support.h"
#include "support/capture.h"

namespace {

// Decoded form of one .exp file, the reference a decoded PNG is compared with. alpha stays empty
// when has_alpha is false; alpha_ignored marks pictures whose alpha is kept but not blended when
// drawn.
struct Expected {
    int width = 0, height = 0;
    bool has_alpha = false, alpha_ignored = false;
    std::vector<uint8_t> rgb, alpha;
};

// Reads one text line of four integers (width, height, has-alpha, alpha-ignored), then width *
// height * 3 colour bytes, then one alpha byte a pixel if the third integer is not 0. A 13 x 11
// picture has 143 pixels, so 429 bytes must follow the newline, or 572 with alpha. A false return
// can leave e partly filled.
bool parse_expected(const std::vector<uint8_t> &bytes, Expected &e)
{
    const auto nl = std::find(bytes.begin(), bytes.end(), '\n');
    if (nl == bytes.end()) return false;
    int a = 0, ig = 0;
    const std::string head(bytes.begin(), nl);
    if (std::sscanf(head.c_str(), "%d %d %d %d", &e.width, &e.height, &a, &ig) != 4) return false;
    e.has_alpha = a != 0, e.alpha_ignored = ig != 0;
    // The cast comes first so that the product is computed in size_t and not in int.
    const size_t n = static_cast<size_t>(e.width) * e.height;
    auto p = nl + 1;
    // The length must match exactly, so both short and overlong files are refused, and the two
    // assigns below cannot run past the end.
    if (static_cast<size_t>(bytes.end() - p) != n * 3 + (e.has_alpha ? n : 0)) return false;
    e.rgb.assign(p, p + static_cast<long>(n * 3));
    if (e.has_alpha) e.alpha.assign(p + static_cast<long>(n * 3), bytes.end());
    return true;
}

// The fixtures are made once per test program run, in one directory.
class PngFixtures : public ::testing::Environment {
public:
    // Both statics are shared by all the tests here. dir is empty until ensure() has found PIL,
    // and made turns true once the fixture script has exited with 0.
    static std::string dir;
    static bool made;
    // Nothing is made here: the first test that calls ensure() pays for the script, and a run that
    // selects no such test starts none.
    void SetUp() override {}
    void TearDown() override
    {
        // dir is still empty if no test asked for fixtures or PIL was absent, so there is nothing
        // to remove.
        if (dir.empty()) return;
        // With an error code remove_all does not throw, so a failed clean-up cannot end the test
        // program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Makes the fixtures on the first successful call and returns at once on later ones. False
    // makes the calling test skip; when the script itself failed, the expectation below has also
    // recorded a failure with the script's output.
    static bool ensure()
    {
        if (made) return true;
        if (!have_pil()) return false;
        dir = make_lasting_temp_dir();
        int rc = 0;
        const std::string out = run_command(std::string(VEXLAR_TEST_PYTHON) + " " + VEXLAR_SOURCE_DIR +
                                                "/tests/output/codecs/png_fixtures.py '" + dir + "'",
                                            &rc);
        EXPECT_EQ(rc, 0) << out;
        made = rc == 0;
        return made;
    }
    static std::string path(const std::string &name) { return dir + "/" + name + ".png"; }
    // Lists the fixtures that have a .exp file beside them. The callers require each of these
    // names to decode with CODEC_OK, so a deliberately damaged fixture must have no .exp file; the
    // tests name those directly.
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".exp") out.push_back(e.path().stem().string());
        // Directory order is unspecified; sorting gives the same test order on each run.
        std::sort(out.begin(), out.end());
        return out;
    }
};
std::string PngFixtures::dir;
bool PngFixtures::made = false;
// The initialiser registers the environment before main runs the tests; the variable exists just
// to carry that call. GoogleTest takes ownership of the object, so it must not be deleted here.
// dir and made are defined above it in the same file and so are initialised first.
[[maybe_unused]] ::testing::Environment *const kFixtureEnv = ::testing::AddGlobalTestEnvironment(new PngFixtures);

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so it must expand in
// the test body itself to stop the test.
#define NEED_FIXTURES() \
    if (!PngFixtures::ensure()) GTEST_SKIP() << "PIL missing"

// Decodes in load mode: no raster port, and a place for the picture. The target size and position
// are passed as 0. On CODEC_OK the caller owns the picture and frees it with vx_loaded_image_free.
int load(const std::vector<uint8_t> &png, LoadedImage **img)
{
    return vx_png_decode(png.data(), png.size(), nullptr, 0, 0, 0, 0, img);
}

// What plotting a loaded picture at (x, y) into a raster of background bg
// must give: every pixel inside the target blended with its alpha.
TestRaster expected_plot(const LoadedImage &img, uint8_t bg, int x, int y, int tw, int th)
{
    TestRaster r(tw, th);
    std::fill(r.px.begin(), r.px.end(), bg);
    for (int j = 0; j < img.height; ++j)
        for (int i = 0; i < img.width; ++i) {
            const int tx = x + i, ty = y + j;
            // Clipping is done pixel by pixel, the plainest way, so that it can serve as a check
            // on the decoder's own clipping of rows.
            if (tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
            const size_t at = static_cast<size_t>(j) * img.width + i;
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = img.rgb[3 * at + c];
                // With alpha_ignored set the stored colours are already composited on the file's
                // background, so blending again would apply the alpha twice.
                const bool blend = img.alpha != nullptr && !img.alpha_ignored;
                r.at(tx, ty)[c] = blend ? vx_blend_component(bg, v, img.alpha[at]) : v;
            }
        }
    return r;
}

TEST(PngRead, FixturesEqualPil)
{
    NEED_FIXTURES();
    const auto names = PngFixtures::names();
    // Without a lower bound, an empty or half-made directory would let the loop pass with little
    // or nothing checked.
    ASSERT_GE(names.size(), 40u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        Expected e;
        ASSERT_TRUE(parse_expected(read_bytes(PngFixtures::dir + "/" + name + ".exp"), e));
        LoadedImage *img = nullptr;
        // The 40 x 30 target is the size to draw at and is just recorded in the picture; the
        // decoded width and height must still be those of the file.
        ASSERT_EQ(vx_png_decode_file(PngFixtures::path(name).c_str(), nullptr, 40, 30, 0, 0, &img), CODEC_OK);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, e.width);
        EXPECT_EQ(img->height, e.height);
        EXPECT_EQ(img->target_width, 40);
        EXPECT_EQ(img->target_height, 30);
        EXPECT_EQ(img->alpha != nullptr, e.has_alpha);
        EXPECT_EQ(img->alpha_ignored != 0, e.alpha_ignored);
        const size_t n = static_cast<size_t>(e.width) * e.height;
        EXPECT_EQ(std::vector<uint8_t>(img->rgb, img->rgb + n * 3), e.rgb);
        // Both sides must have alpha before it is compared; a mismatch has been reported above,
        // and going on would read through a null pointer.
        if (img->alpha != nullptr && e.has_alpha) EXPECT_EQ(std::vector<uint8_t>(img->alpha, img->alpha + n), e.alpha);
        vx_loaded_image_free(img);
    }
}

// Uses the loaded picture as the reference for drawing, so together with the comparison against
// PIL this also ties plot mode to PIL.
TEST(PngRead, PlotModeDrawsWhatLoadModeLoads)
{
    NEED_FIXTURES();
    // The places cover an uncut origin and cuts at the edges. At (-3, 2) in a 10 x 9 target, a 13
    // x 11 picture loses its first 3 columns and its last 4 rows; at (5, -4) the first 4 rows fall
    // above the target.
    struct Place {
        int x, y, tw, th;
    } places[] = {{0, 0, 24, 20}, {-3, 2, 10, 9}, {5, -4, 24, 20}};
    for (const std::string &name : PngFixtures::names()) {
        SCOPED_TRACE(name);
        const auto png = read_bytes(PngFixtures::path(name));
        LoadedImage *img = nullptr;
        ASSERT_EQ(load(png, &img), CODEC_OK);
        for (const Place &p : places) {
            TestRaster r(p.tw, p.th);
            // The background of 90 must be the one given to expected_plot, since it enters the
            // blending and also shows up pixels drawn where none belong.
            std::fill(r.px.begin(), r.px.end(), 90);
            RasterPort port = r.port();
            ASSERT_EQ(vx_png_decode(png.data(), png.size(), &port, p.tw, p.th, p.x, p.y, nullptr), CODEC_OK);
            EXPECT_EQ(r.px, expected_plot(*img, 90, p.x, p.y, p.tw, p.th).px) << p.x << "," << p.y;
        }
        vx_loaded_image_free(img);
    }
}

TEST(PngRead, SpecialCases)
{
    NEED_FIXTURES();
    LoadedImage *img = nullptr;
    // Only the pixels equal to the colour key 00 10 00 20 00 30 are clear.
    ASSERT_EQ(load(read_bytes(PngFixtures::path("rgb8_trns")), &img), CODEC_OK);
    for (int i = 0; i < img->width * img->height; ++i) {
        const bool key = img->rgb[3 * i] == 16 && img->rgb[3 * i + 1] == 32 && img->rgb[3 * i + 2] == 48;
        EXPECT_EQ(img->alpha[i], key ? 0 : 255) << i;
    }
    // Pixel 11, column 3 of row 1 in a picture 8 wide, must be a clear one. The loop alone would
    // also pass on a picture that held no key pixel.
    EXPECT_EQ(img->alpha[1 * 8 + 3], 0);
    vx_loaded_image_free(img);

    // A 1-bit image with tRNS has one alpha value per pixel, eight a byte.
    ASSERT_EQ(load(read_bytes(PngFixtures::path("grey1_trns")), &img), CODEC_OK);
    int clear = 0;
    for (int i = 0; i < img->width * img->height; ++i) {
        EXPECT_EQ(img->alpha[i], img->rgb[3 * i] == 255 ? 0 : 255) << i;  // the key is 1 (white)
        clear += img->alpha[i] == 0;
    }
    // Makes sure the key occurs at all, so that the loop has tested both outcomes.
    EXPECT_GT(clear, 0);
    vx_loaded_image_free(img);

    // RGBA with bKGD: stored composited, alpha kept but ignored; drawn
    // without blending.
    const auto bkgd = read_bytes(PngFixtures::path("rgba8_bkgd"));
    ASSERT_EQ(load(bkgd, &img), CODEC_OK);
    EXPECT_EQ(img->alpha_ignored, 1);
    ASSERT_NE(img->alpha, nullptr);
    TestRaster r(img->width, img->height);
    RasterPort port = r.port();
    ASSERT_EQ(vx_png_decode(bkgd.data(), bkgd.size(), &port, r.width, r.height, 0, 0, nullptr), CODEC_OK);
    // The raster has the picture's own size, so each of its bytes must equal the stored composited
    // colour.
    EXPECT_EQ(r.px, std::vector<uint8_t>(img->rgb, img->rgb + r.px.size()));
    EXPECT_EQ(r.reads, 0) << "nothing is read back for blending";
    vx_loaded_image_free(img);
}

// Changes one byte of a copy. Counting the 8-byte signature and the length and type of IHDR, its
// data starts at 16: width at 16, height at 20, then depth 24, colour type 25, compression 26,
// filter method 27 and interlace 28. The chunk's checksum is left as it was.
std::vector<uint8_t> with_header_byte(std::vector<uint8_t> png, size_t at, uint8_t v)
{
    png[at] = v;
    return png;
}

// Overwrites the width and height in IHDR, most significant byte first as PNG stores them. A width
// of (1 << 24) + 1 becomes the bytes 1, 0, 0, 1.
std::vector<uint8_t> with_size(std::vector<uint8_t> png, uint32_t w, uint32_t h)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return png;
}

TEST(PngRead, DamagedFilesGiveTheirStatus)
{
    NEED_FIXTURES();
    const auto good = read_bytes(PngFixtures::path("rgb8"));
    auto garbled = good;
    // The end is moved back by one because the literal has a terminating zero that the file does
    // not. The index found is that of the chunk type, so the data begins 4 bytes later.
    const size_t idat = std::search(good.begin(), good.end(), std::begin("IDAT"), std::end("IDAT") - 1) - good.begin();
    garbled[idat + 4] ^= 0xFF;  // the zlib header
    // The header-only case keeps 33 bytes: 8 of signature and 25 of IHDR (length 4, type 4, data
    // 13, checksum 4). The size cases separate two limits: (1 << 24) + 1 is too long a side, while
    // 1 << 15 by 1 << 14 has acceptable sides but 2^29 pixels.
    struct Case {
        const char *name;
        std::vector<uint8_t> png;
        int status;
    } cases[] = {
        {"empty", {}, CODEC_MALFORMED},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), CODEC_MALFORMED},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33), CODEC_MALFORMED},
        {"width 0", with_size(good, 0, 11), CODEC_MALFORMED},
        {"depth 3", with_header_byte(good, 24, 3), CODEC_MALFORMED},
        {"rgb depth 4", with_header_byte(good, 24, 4), CODEC_MALFORMED},
        {"colour type 5", with_header_byte(good, 25, 5), CODEC_MALFORMED},
        {"compression 1", with_header_byte(good, 26, 1), CODEC_MALFORMED},
        {"filter method 1", with_header_byte(good, 27, 1), CODEC_MALFORMED},
        {"interlace 2", with_header_byte(good, 28, 2), CODEC_MALFORMED},
        {"width 2^31 - 1", with_size(good, 0x7FFFFFFF, 11), CODEC_NO_MEMORY},
        {"height 2^32 - 1", with_size(good, 13, 0xFFFFFFFF), CODEC_NO_MEMORY},
        {"side past the cap", with_size(good, (1u << 24) + 1, 1), CODEC_NO_MEMORY},
        {"pixels past the cap", with_size(good, 1u << 15, 1u << 14), CODEC_NO_MEMORY},
        {"garbled stream", garbled, CODEC_MALFORMED},
        {"stream ends early", read_bytes(PngFixtures::path("bad_short_stream")), CODEC_MALFORMED},
        {"huge claim, tiny data", read_bytes(PngFixtures::path("bad_huge_claim")), CODEC_MALFORMED},
        {"index beyond palette", read_bytes(PngFixtures::path("bad_index")), PNG_BAD_INDEX},
        {"no palette", read_bytes(PngFixtures::path("bad_no_plte")), PNG_BAD_INDEX},
    };
    for (const Case &c : cases) {
        // Starts from a pointer that is not null, so the check for null below proves that a failed
        // decode writes the output and does not merely leave it alone.
        LoadedImage *img = reinterpret_cast<LoadedImage *>(&garbled);  // must be cleared
        EXPECT_EQ(load(c.png, &img), c.status) << c.name;
        EXPECT_EQ(img, nullptr) << c.name;
        TestRaster r(8, 8);
        RasterPort port = r.port();
        // Plot mode must report the same status as load mode for the same bytes.
        EXPECT_EQ(vx_png_decode(c.png.data(), c.png.size(), &port, 8, 8, 0, 0, nullptr), c.status) << c.name;
    }
    EXPECT_EQ(vx_png_decode_file("/nonexistent/x.png", nullptr, 1, 1, 0, 0, nullptr), CODEC_FILE_ERROR);
}

// In plot mode a bad index does not stop the drawing: the whole picture appears, with entry 0 in
// place of the bad pixels, and the status tells of it afterwards. Load mode gives no picture for
// the same file.
TEST(PngRead, BadIndexDrawsPaletteEntryZero)
{
    NEED_FIXTURES();
    const auto png = read_bytes(PngFixtures::path("bad_index"));
    TestRaster r(4, 2);
    RasterPort port = r.port();
    ASSERT_EQ(vx_png_decode(png.data(), png.size(), &port, 4, 2, 0, 0, nullptr), PNG_BAD_INDEX);
    // Indexes 0 1 2 3 / 3 2 1 0 over a palette of two entries.
    const std::vector<uint8_t> a = {10, 20, 30}, b = {40, 50, 60};
    std::vector<uint8_t> want;
    // Indexes 2 and 3 lie beyond the two entries and turn into entry 0, so 0 1 2 3 gives a b a a
    // and 3 2 1 0 gives a a b a.
    for (const auto *e : {&a, &b, &a, &a, &a, &a, &b, &a}) want.insert(want.end(), e->begin(), e->end());
    EXPECT_EQ(r.px, want);
}

TEST(PngRead, TruncatedDataLeavesNoPartRows)
{
    NEED_FIXTURES();
    for (const char *name : {"rgb8", "grey4", "rgba16_i", "palette2_i"}) {
        SCOPED_TRACE(name);
        const auto good = read_bytes(PngFixtures::path(name));
        LoadedImage *full = nullptr;
        ASSERT_EQ(load(good, &full), CODEC_OK);
        const TestRaster whole = expected_plot(*full, 7, 0, 0, full->width, full->height);
        auto chunks = png_chunks(good);
        // Halves the compressed data but keeps the chunk sequence, so the reader meets a stream
        // that ends early inside a file whose structure is still complete.
        for (auto &c : chunks)
            if (c.type == "IDAT") c.data.resize(c.data.size() / 2);
        const auto cut = png_assemble(chunks);

        LoadedImage *img = nullptr;
        EXPECT_EQ(load(cut, &img), CODEC_MALFORMED);
        EXPECT_EQ(img, nullptr);

        // Plot mode: a prefix of whole rows is drawn, the rest is untouched.
        TestRaster r(full->width, full->height);
        std::fill(r.px.begin(), r.px.end(), 7);
        RasterPort port = r.port();
        EXPECT_EQ(vx_png_decode(cut.data(), cut.size(), &port, r.width, r.height, 0, 0, nullptr), CODEC_MALFORMED);
        const size_t row = static_cast<size_t>(r.width) * 3;
        // True while the rows from the top match the full picture. The first row that differs
        // turns it off for good, and from there on each row must still be all 7. A row drawn in
        // part is neither, and so fails; so does a finished row below an untouched one.
        bool drawing = true;
        for (int y = 0; y < r.height; ++y) {
            const bool drawn = std::equal(r.px.begin() + y * row, r.px.begin() + (y + 1) * row, whole.px.begin() + y * row);
            const bool untouched = std::all_of(r.px.begin() + y * row, r.px.begin() + (y + 1) * row, [](uint8_t v) { return v == 7; });
            if (!drawn) drawing = false;
            EXPECT_TRUE(drawing ? drawn : untouched) << "row " << y;
        }
        vx_loaded_image_free(full);
    }
}

// Cuts the file at each length from 0 to one byte short. A cut near the end may lose nothing the
// pixels need, so CODEC_OK is accepted, but then the colours must be those of the full file.
TEST(PngRead, EveryTruncationIsRefusedOrComplete)
{
    NEED_FIXTURES();
    for (const char *name : {"palette4_trns", "grey2_trns_i", "split_idat"}) {
        const auto good = read_bytes(PngFixtures::path(name));
        LoadedImage *full = nullptr;
        ASSERT_EQ(load(good, &full), CODEC_OK);
        const size_t n = static_cast<size_t>(full->width) * full->height * 3;
        for (size_t len = 0; len < good.size(); ++len) {
            LoadedImage *img = nullptr;
            const int st = load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(len)), &img);
            if (st == CODEC_OK) {
                ASSERT_NE(img, nullptr);
                EXPECT_TRUE(std::equal(img->rgb, img->rgb + n, full->rgb)) << name << " cut at " << len;
            } else {
                EXPECT_EQ(st, CODEC_MALFORMED) << name << " cut at " << len;
                EXPECT_EQ(img, nullptr);
            }
            // This runs after refused cuts too, so vx_loaded_image_free has to accept null.
            vx_loaded_image_free(img);
        }
        vx_loaded_image_free(full);
    }
}

// Mutated files: whatever the damage, a documented status and no fault
// (the sanitizers watch every read and write).
TEST(PngRead, MutationFuzz)
{
    NEED_FIXTURES();
    std::vector<std::vector<uint8_t>> seeds;
    for (const char *name : {"rgb8", "palette4_trns", "grey2_trns_i", "rgba16_bkgd_i", "split_idat", "grey16_trns",
                             "palette1_trns_i", "greyalpha8_bkgd", "three_i"})
        seeds.push_back(read_bytes(PngFixtures::path(name)));
    // A fixed seed makes a failing iteration repeatable. The generator is a xorshift, which would
    // stay at 0 for ever if started from 0.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    std::map<int, int> seen;
    for (int iter = 0; iter < 3000; ++iter) {
        std::vector<uint8_t> png = seeds[next() % seeds.size()];
        const int edits = 1 + static_cast<int>(next() % 4);
        // The test for empty is needed because an edit may cut the file to length 0, and the
        // remainder by png.size() would then divide by zero.
        for (int e = 0; e < edits && !png.empty(); ++e) {
            const size_t at = next() % png.size();
            // The five edits are a flipped bit, a random byte, an extreme byte, a cut at this
            // place, and an inserted byte that shifts all that follows.
            switch (next() % 5) {
            case 0: png[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
            case 1: png[at] = static_cast<uint8_t>(next()); break;
            case 2: png[at] = (next() & 1) ? 0xFF : 0x00; break;
            case 3: png.resize(at); break;
            default: png.insert(png.begin() + static_cast<long>(at), static_cast<uint8_t>(next())); break;
            }
        }
        LoadedImage *img = nullptr;
        const int st = load(png, &img);
        seen[st] += 1;
        ASSERT_TRUE(st == CODEC_OK || st == CODEC_NO_MEMORY || st == CODEC_MALFORMED || st == PNG_BAD_INDEX) << st;
        ASSERT_EQ(img != nullptr, st == CODEC_OK);
        vx_loaded_image_free(img);
        TestRaster r(16, 16);
        RasterPort port = r.port();
        // Both offsets run from -5 to 5, so the 16 x 16 raster also sees rows cut at the left and
        // skipped at the top.
        const int x = static_cast<int>(next() % 11) - 5, y = static_cast<int>(next() % 11) - 5;
        const int ps = vx_png_decode(png.data(), png.size(), &port, 16, 16, x, y, nullptr);
        // The damage decides the status, not the mode or the position.
        ASSERT_EQ(ps, st);
    }
    // Guards the fuzz itself: if all the mutations were refused, or none, it would be exercising
    // just one side of the reader.
    EXPECT_GT(seen[CODEC_OK], 0);
    EXPECT_GT(seen[CODEC_MALFORMED], 0);
}

TEST(PngRead, LoadsIntoTheThreadsImage)
{
    NEED_FIXTURES();
    PlotState *s = jqqlev(0, 3, "ldimg");
    ASSERT_EQ(qqpipng(s, PngFixtures::path("rgb8").c_str(), nullptr, 13, 11, 0, 0), CODEC_OK);
    ASSERT_NE(s->image_loaded, nullptr);
    EXPECT_EQ(s->image_loaded->width, 13);
    // A second load replaces the first; a failed one leaves none.
    ASSERT_EQ(qqpipng(s, PngFixtures::path("three_i").c_str(), nullptr, 3, 3, 0, 0), CODEC_OK);
    EXPECT_EQ(s->image_loaded->width, 3);
    // The picture from the load before is still held here, so the null check shows that a failed
    // load drops the old picture and does not keep it.
    EXPECT_EQ(qqpipng(s, PngFixtures::path("bad_index").c_str(), nullptr, 4, 2, 0, 0), PNG_BAD_INDEX);
    EXPECT_EQ(s->image_loaded, nullptr);
    EXPECT_EQ(qqpipng(s, "/nonexistent/x.png", nullptr, 4, 2, 0, 0), CODEC_FILE_ERROR);
    EXPECT_EQ(s->image_loaded, nullptr);
    // The loaded image goes with the record's release.
    ASSERT_EQ(qqpipng(s, PngFixtures::path("rgb8").c_str(), nullptr, 13, 11, 0, 0), CODEC_OK);
    vx_state_release(s);
    // The record is still read after its release, so release must clear the pointer as well as
    // give up the picture.
    EXPECT_EQ(s->image_loaded, nullptr);
}

TEST(RowRoutines, PlotClipsAndBlends)
{
    // The red values 10, 40, 70 and 100 all differ, so the red found in the raster tells which
    // source pixel landed there.
    const uint8_t rgb[4 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const uint8_t half[4] = {128, 128, 128, 128};
    const uint8_t none[4] = {0, 0, 0, 0};
    // With x = -2 the first two source pixels fall off, so 70 and 100 land in columns 0 and 1;
    // with x = 3 just 10 and 40 fit. In the alpha 128 case source red 40 gives 127 + 20.08 + 0.5 =
    // 147.58, stored as 147.
    struct Case {
        const char *name;
        const uint8_t *alpha;
        int x, y, count;
        std::vector<int> want_row1;  // R of the 5 pixels of row 1 (others stay 255)
    } cases[] = {
        {"inside", nullptr, 1, 1, 4, {255, 10, 40, 70, 100}},
        {"left cut", nullptr, -2, 1, 4, {70, 100, 255, 255, 255}},
        {"right cut", nullptr, 3, 1, 4, {255, 255, 255, 10, 40}},
        {"wholly left", nullptr, -4, 1, 4, {255, 255, 255, 255, 255}},
        {"at right edge", nullptr, 5, 1, 4, {255, 255, 255, 255, 255}},
        {"row above", nullptr, 0, -1, 4, {255, 255, 255, 255, 255}},
        {"row below", nullptr, 0, 3, 4, {255, 255, 255, 255, 255}},
        {"alpha 0", none, 0, 1, 4, {255, 255, 255, 255, 255}},
        // 255 (1 - 128/255) + v 128/255 + 0.5, truncated
        {"alpha 128", half, -1, 1, 4, {147, 162, 177, 255, 255}},
    };
    for (const Case &c : cases) {
        TestRaster r(5, 3);
        r.fill(255, 255, 255);
        // Scratch space for one row of colour, as long as the source row, which the routine is
        // handed along with the alpha.
        uint8_t work[4 * 3];
        vx_row_plot(r.port(), rgb, c.alpha, work, c.x, c.y, c.count, 5, 3);
        std::vector<int> got;
        for (int x = 0; x < 5; ++x) got.push_back(r.at(x, 1)[0]);
        EXPECT_EQ(got, c.want_row1) << c.name;
        // The rows above and below must keep their 255, which catches a row drawn at the wrong
        // height.
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(r.at(x, 0)[0], 255) << c.name;
            EXPECT_EQ(r.at(x, 2)[0], 255) << c.name;
        }
    }
}

// Unlike plotting, storing does not shift a row that starts left of the picture: a negative x
// drops the whole row. Just the right end is cut.
TEST(RowRoutines, StoreSkipsAndCuts)
{
    LoadedImage *img = vx_loaded_image_new(4, 2, true);
    ASSERT_NE(img, nullptr);
    const uint8_t rgb[5 * 3] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    const uint8_t alpha[5] = {11, 12, 13, 14, 15};
    // Pixel (2, 1) of a picture 4 wide is number 6, so the colours go to bytes 18 to 23 and the
    // alphas 11 and 12 to places 6 and 7.
    vx_loaded_image_store_row(img, rgb, alpha, 2, 1, 5);   // cut to 2 pixels
    vx_loaded_image_store_row(img, rgb, alpha, -1, 0, 5);  // negative x: skipped
    vx_loaded_image_store_row(img, rgb, alpha, 0, 2, 5);   // below: skipped
    // Without alpha the colour alone is written: pixel 0 turns to 1 1 1 while its alpha keeps the
    // 0 it had.
    vx_loaded_image_store_row(img, rgb, nullptr, 0, 0, 1);
    // The zeros expected between the two stored pieces also require that a new picture starts out
    // cleared.
    EXPECT_EQ(std::vector<uint8_t>(img->rgb, img->rgb + 24),
              (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(std::vector<uint8_t>(img->alpha, img->alpha + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 11, 12}));
    vx_loaded_image_free(img);
    // A side of zero or less gives null and no empty picture.
    EXPECT_EQ(vx_loaded_image_new(0, 5, false), nullptr);
    EXPECT_EQ(vx_loaded_image_new(5, -1, false), nullptr);
}

} // namespace
