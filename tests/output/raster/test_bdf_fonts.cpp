// BDF bitmap fonts: texts on the raster against PIL's rendering of the same
// files, the bits of the hex rows, turned glyphs, the choice of file by
// size and its cache, widths, the messages of bmpfnt, and the reader on
// damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/hardware_fonts.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/threads.h"
#include "output/raster/bdf_fonts.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

constexpr int kDevice = 604;  // PNG: the memory raster
using Pixels = std::set<std::pair<int, int>>;

Pixels painted(TestRasterRecord &r)
{
    Pixels out;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.painted(x, y)) out.insert({x, y});
    return out;
}

// Moved so that the smallest x and y are 0.
Pixels normalised(const Pixels &p)
{
    int x0 = 1 << 30, y0 = 1 << 30;
    for (auto &q : p) x0 = std::min(x0, q.first), y0 = std::min(y0, q.second);
    Pixels out;
    for (auto &q : p) out.insert({q.first - x0, q.second - y0});
    return out;
}

std::string picture(const Pixels &p)
{
    int w = 0, h = 0;
    for (auto &q : p) w = std::max(w, q.first + 1), h = std::max(h, q.second + 1);
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out += p.count({x, y}) ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string data_fonts() { return std::string(VEXLAR_SOURCE_DIR) + "/data/fonts/"; }

// The raster's font loaded from the data directory of the source tree.
int load(PlotState *s, int family, int size, int16_t *widths)
{
    int status = -1;
    qqbdf1(s, family, size, widths, &status);
    return status;
}

// Draws text with its base-line origin at (x, y), glyph after glyph by the
// font's advances, as the text engine does without a gap.
void draw(PlotState *s, const std::string &text, int x, int y, const int16_t *widths)
{
    for (unsigned char c : text) {
        qqbdf2(s, c, x, y, 0.0, kDevice);
        x += widths[c - 32] / 10;
    }
}

TEST(BdfFonts, TextMatchesPilRenderingPixelForPixel)
{
    struct Case {
        int family, size;
        const char *file;
    };
    const Case cases[] = {
        {BDF_COMP, 10, "complx10"}, {BDF_COMP, 18, "complx18"}, {BDF_SIMP, 8, "simplx8"},
        {BDF_SIMP, 13, "simplx14"}, {BDF_HELV, 12, "helve12"},  {BDF_HELV, 15, "helve14"},
    };
    // PIL cuts every glyph to its advance, so the text holds the characters
    // whose ink stays inside it in each font.
    const std::string candidates = "Agjy@WQ|(x)_{}pq&%$#!?/0123456789MNOXZabcdefhikl";
    for (const Case &c : cases) {
        TestRasterRecord r(800, 80, false);
        qqvclr(r.get(), 1);
        int16_t widths[233];
        ASSERT_EQ(load(r.get(), c.family, c.size, widths), 0) << c.file;
        std::string text;
        for (char ch : candidates) {
            const BdfGlyph *g = vx_bdf_glyph(r.rec()->font_bdf_current, ch);
            if (g != nullptr && g->x_offset >= 0 && g->x_offset + g->width <= g->advance_x) text += ch;
        }
        ASSERT_GE(text.size(), 30u) << c.file << ": " << text;
        ASSERT_NE(text.find_first_of("gjpqy"), std::string::npos) << c.file << ": no descender in " << text;
        std::vector<std::string> lines;
        ASSERT_TRUE(run_python_reference("tests/output/raster/bdf_reference.py",
                                         data_fonts() + c.file + ".bdf '" + text + "'", lines))
            << "PIL did not answer";
        Pixels reference;
        for (const std::string &line : lines) {
            int x, y;
            if (std::sscanf(line.c_str(), "%d %d", &x, &y) == 2) reference.insert({x, y});
        }
        draw(r.get(), text, 10, 50, widths);
        const Pixels ours = normalised(painted(r));
        EXPECT_EQ(ours, reference) << c.file << "\nours:\n" << picture(ours) << "PIL:\n" << picture(reference);
    }
}

// ---- A small font of our own ---------------------------------------------------------

// Glyph 'A' of four rows: "F0" (the four leftmost of eight pixels), "0F",
// lower-case "f0" (nothing) and "A5" (alternate pixels), its box one pixel
// below the base line. Glyph 'B' is a 2 x 2 block; 40 glyphs in all, so
// that position 32 (code 99, a 3 x 1 bar) stands for codes the font lacks.
std::string fixture_font()
{
    std::ostringstream f;
    f << "STARTFONT 2.1\nFONT test\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 4 0 -1\nCHARS 40\n";
    f << "STARTCHAR A\nENCODING 65\nDWIDTH 9 0\nBBX 8 4 0 -1\nBITMAP\nF0\n0F\nf0\nA5\nENDCHAR\n";
    f << "STARTCHAR B\nENCODING 66\nDWIDTH 3 0\nBBX 2 2 1 0\nBITMAP\nC0\nC0\nENDCHAR\n";
    for (int i = 2; i < 40; ++i) {
        const int code = i == 32 ? 99 : 200 + i;
        f << "STARTCHAR g" << i << "\nENCODING " << code << "\nDWIDTH 4 0\nBBX 3 1 0 0\nBITMAP\nE0\nENDCHAR\n";
    }
    f << "ENDFONT\n";
    return f.str();
}

class FontDir {
public:
    std::string dir = make_temp_dir();
    explicit FontDir(const std::vector<std::string> &names, const std::string &text = fixture_font())
    {
        std::filesystem::create_directories(dir + "/fonts");
        for (const std::string &n : names) write(n, text);
    }
    void write(const std::string &name, const std::string &text)
    {
        FILE *f = std::fopen((dir + "/fonts/" + name + ".bdf").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    void remove(const std::string &name) { std::filesystem::remove(dir + "/fonts/" + name + ".bdf"); }
    ~FontDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Sets VEXLAR for the life of the object.
class DataDir {
public:
    explicit DataDir(const std::string &dir)
    {
        const char *old = std::getenv("VEXLAR");
        saved_ = old != nullptr;
        if (saved_) old_ = old;
        setenv("VEXLAR", dir.c_str(), 1);
    }
    ~DataDir()
    {
        if (saved_)
            setenv("VEXLAR", old_.c_str(), 1);
        else
            unsetenv("VEXLAR");
    }

private:
    bool saved_ = false;
    std::string old_;
};

TEST(BdfFonts, HexDigitsAreFourPixelsEach)
{
    FontDir fonts({"complx10"});
    DataDir data(fonts.dir);
    TestRasterRecord r(40, 40, true, true);
    qqvclr(r.get(), 2);
    int16_t widths[233];
    ASSERT_EQ(load(r.get(), BDF_COMP, 10, widths), 0);
    qqbdf2(r.get(), 'A', 10, 20, 0.0, kDevice);
    // The box's top row lies height - 1 + y offset above the base line.
    const Pixels expected = {{10, 18}, {11, 18}, {12, 18}, {13, 18}, {14, 19}, {15, 19}, {16, 19}, {17, 19},
                             {10, 21}, {12, 21}, {15, 21}, {17, 21}};
    EXPECT_EQ(painted(r), expected) << picture(painted(r));
    EXPECT_EQ(r.rgb(10, 18), 0xFF0000u);  // the current colour
}

TEST(BdfFonts, TurnedGlyphsRoundBothSidesOfTheBaseLineAlike)
{
    FontDir fonts({"complx10"});
    DataDir data(fonts.dir);
    struct Case {
        double angle;
        Pixels expected;
    };
    // The same glyph turned about its origin (20, 20): row r and column c go
    // to (20 + c cos - r sin, 20 - r cos - c sin), rounded to the nearest.
    const Case cases[] = {
        {90.0, {{18, 20}, {18, 19}, {18, 18}, {18, 17}, {19, 16}, {19, 15}, {19, 14}, {19, 13},
                {21, 20}, {21, 18}, {21, 15}, {21, 13}}},
        {180.0, {{20, 22}, {19, 22}, {18, 22}, {17, 22}, {16, 21}, {15, 21}, {14, 21}, {13, 21},
                 {20, 19}, {18, 19}, {15, 19}, {13, 19}}},
    };
    for (const Case &c : cases) {
        TestRasterRecord r(40, 40, false);
        qqvclr(r.get(), 1);
        int16_t widths[233];
        ASSERT_EQ(load(r.get(), BDF_COMP, 10, widths), 0);
        qqbdf2(r.get(), 'A', 20, 20, c.angle, kDevice);
        EXPECT_EQ(painted(r), c.expected) << c.angle << "\n" << picture(painted(r));
    }
}

TEST(BdfFonts, CodesTheFontLacksDrawTheGlyphAtPosition32)
{
    FontDir fonts({"complx10"});
    DataDir data(fonts.dir);
    TestRasterRecord r(40, 40, false);
    qqvclr(r.get(), 1);
    int16_t widths[233];
    ASSERT_EQ(load(r.get(), BDF_COMP, 10, widths), 0);
    qqbdf2(r.get(), 'Z', 5, 5, 0.0, kDevice);
    EXPECT_EQ(painted(r), (Pixels{{5, 5}, {6, 5}, {7, 5}}));
}

TEST(BdfFonts, GlyphAtPosition32OfTheDataFontsIsTheBlank)
{
    TestRasterRecord plain(40, 40, false);
    int16_t widths[233];
    ASSERT_EQ(load(plain.get(), BDF_HELV, 12, widths), 0);
    const BdfFont *font = plain.rec()->font_bdf_current;
    ASSERT_GT(font->glyph_count, 32);
    EXPECT_EQ(font->glyphs[32].code, 32);
}

TEST(BdfFonts, CharactersTurnWithAPageTurnedOntoTheRaster)
{
    // With exchanged axes a plot point (x, y) is the pixel (y, W - x): text
    // running along x runs up the raster, its glyphs turned by 90 degrees.
    FontDir fonts({"complx10"});
    DataDir data(fonts.dir);
    TestRasterRecord turned(40, 40, false), direct(40, 40, false);
    for (TestRasterRecord *r : {&turned, &direct}) {
        qqvclr(r->get(), 1);
        int16_t widths[233];
        ASSERT_EQ(load(r->get(), BDF_COMP, 10, widths), 0);
    }
    PlotState *s = turned.get();
    s->dev_code = kDevice;
    s->dev_resolution = 1.0;
    s->page_width = 40;
    s->page_height = 40;
    s->page_orientation = 1;
    s->font_kind = 3;
    s->text_height = 10;
    s->text_angle = 0;
    s->text_angle_sin = 0.0;
    s->text_angle_cos = 1.0;
    s->text_cur_fixed = 0;
    s->text_script_offset = s->text_raise_offset = 0.0;
    qqchar(s, 'A', 15, 20, 9);
    qqbdf2(direct.get(), 'A', 20, 25, 90.0, kDevice);
    EXPECT_EQ(painted(turned), painted(direct)) << picture(painted(turned));
    EXPECT_FALSE(painted(direct).empty());
}

TEST(BdfFonts, ClipRectangleLimitsTheGlyph)
{
    FontDir fonts({"complx10"});
    DataDir data(fonts.dir);
    TestRasterRecord r(40, 40, false);
    qqvclr(r.get(), 1);
    r.clip(0, 0, 12, 39);
    int16_t widths[233];
    ASSERT_EQ(load(r.get(), BDF_COMP, 10, widths), 0);
    qqbdf2(r.get(), 'A', 10, 20, 0.0, kDevice);
    for (auto &p : painted(r)) EXPECT_LE(p.first, 12);
    EXPECT_EQ(painted(r).size(), 5u);
    // Far outside the raster nothing is drawn and nothing overflows.
    qqbdf2(r.get(), 'A', 2147483647, -2147483647 - 1, 30.0, kDevice);
    EXPECT_EQ(painted(r).size(), 5u);
}

// ---- Files, cache and widths ------------------------------------------------------------

TEST(BdfFonts, SizeChoosesTheFileAndTheCacheKeepsIt)
{
    struct Case {
        int family, size;
        const char *file;
    };
    const Case cases[] = {
        {BDF_COMP, 10, "complx10"}, {BDF_COMP, 11, "complx12"}, {BDF_COMP, 16, "complx14"},
        {BDF_COMP, 17, "complx18"}, {BDF_SIMP, 8, "simplx8"},   {BDF_SIMP, 9, "simplx10"},
        {BDF_SIMP, 11, "simplx12"}, {BDF_SIMP, 13, "simplx14"}, {BDF_HELV, 1, "helve10"},
        {BDF_HELV, 12, "helve12"},  {BDF_HELV, 13, "helve14"},  {BDF_HELV, 99, "helve18"},
    };
    for (const Case &c : cases) {
        FontDir fonts({c.file});
        DataDir data(fonts.dir);
        TestRasterRecord r(10, 10, false);
        int16_t widths[233];
        EXPECT_EQ(load(r.get(), c.family, c.size, widths), 0) << c.file;
        const BdfFont *first = r.rec()->font_bdf_current;
        // Loaded once: the file may go, the next size of the same file
        // comes from the cache.
        fonts.remove(c.file);
        EXPECT_EQ(load(r.get(), c.family, c.size, widths), 0) << c.file;
        EXPECT_EQ(r.rec()->font_bdf_current, first) << c.file;
    }
    FontDir empty({});
    DataDir data(empty.dir);
    TestRasterRecord r(10, 10, false);
    int16_t widths[233] = {7};
    EXPECT_EQ(load(r.get(), BDF_SIMP, 11, widths), 1);
    EXPECT_EQ(widths[0], 7);  // untouched
}

TEST(BdfFonts, WidthsAreTenthsOfTheAdvanceOfTheMappedCode)
{
    TestRasterRecord r(10, 10, false);
    int16_t w[233];
    ASSERT_EQ(load(r.get(), BDF_HELV, 12, w), 0);
    BdfFont *font = r.rec()->font_bdf_current;
    auto advance = [&](int unicode) { return 10 * vx_bdf_glyph(font, unicode)->advance_x; };
    EXPECT_EQ(w['A' - 32], advance('A'));
    EXPECT_EQ(w[130 - 32], advance(228));  // a umlaut
    EXPECT_EQ(w[191 - 32], advance(260));  // A ogonek
    EXPECT_EQ(w[263 - 32], advance(164));  // currency sign
    EXPECT_EQ(w[264 - 32], advance(169));  // copyright sign
    EXPECT_GT(w['W' - 32], w['i' - 32]);
}

TEST(BdfFonts, CodingMapsLibraryCodesToDeviceCodes)
{
    struct Case {
        int code, coding, mode, expected;
    };
    const Case cases[] = {
        {65, 0, 2, 65},    {126, 0, 1, 126}, {127, 0, 2, 196}, {130, 0, 1, 228}, {186, 0, 2, 191},
        {187, 0, 2, 208},  {190, 0, 1, 254}, {228, 1, 1, 228}, {300, 6, 2, 300}, {191, 0, 2, 260},
        {262, 0, 2, 349},  {263, 0, 2, 164}, {264, 0, 2, 169}, {264, 0, 1, 169}, {191, 0, 1, 32},
        {263, 0, 1, 32},   {265, 0, 2, 32},  {400, 0, 1, 32},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qqGetCodingISO(c.code, c.coding, c.mode), c.expected) << c.code << " " << c.coding << " " << c.mode;
}

// ---- bmpfnt ---------------------------------------------------------------------------------

TEST(BdfFonts, BmpfntMessagesLeaveTheFontAsItWas)
{
    FontDir fonts({"helve12"});
    const std::string dir = fonts.dir;
    const ChildResult r = run_in_tempdir_child([&] {
        fresh_record();
        setenv("VEXLAR", dir.c_str(), 1);
        metafl("VIRT");
        sclmod("FULL");
        page(853, 603);  // one pixel per plot unit
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        height(12);
        bmpfnt("helv");
        std::printf("%d %s\n", s->font_kind, s->font_name);
        std::fflush(stdout);
        height(30);  // helve18 is missing: the font stays helve12
        std::printf("%d %s %d\n", s->font_kind, s->font_name, s->win_record->font_bdf_loaded[9]);
        std::fflush(stdout);
        bmpfnt("GOTH");
        std::fflush(stdout);
        vxlfin();
        metafl("PS");
        vxlini();
        errmod("PROT", "OFF");
        bmpfnt("COMP");
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.out, "3 helv\n"
                     " <<<< Warning 159: Open error for bitmap font in height!\n"
                     "3 helv 1\n"
                     " <<<< Warning 2: Incorrect parameter in BMPFNT!   (GOTH)\n"
                     " <<<< Warning 157: Bitmat fonts can only be used for raster output in BMPFNT!\n");
}

TEST(BdfFonts, TextOfTheEngineSitsOnItsBaseLine)
{
    // messag with a bitmap font against the glyphs drawn by hand at the
    // pen: the base line lies h - 1 below the text's top, and the pixels
    // are the plot positions times the resolution.
    const ChildResult r = run_in_tempdir_child([&] {
        fresh_record();
        metafl("VIRT");
        sclmod("FULL");
        page(853, 603);
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        if (s->dev_resolution != 1.0) return 2;
        height(12);
        chaspc(-0.15);  // no gap: the glyphs follow their advances
        bmpfnt("COMP");
        color("WHITE");
        messag("Hello", 100, 200);
        WindowRecord *w = s->win_record;
        std::vector<uint8_t> drawn(w->dev_image, w->dev_image + w->dev_bytes_per_row * w->dev_pixel_height);
        qqvers(s);
        int16_t widths[233];
        int status = 0;
        qqbdf1(s, BDF_COMP, 12, widths, &status);
        draw(s, "Hello", 100, 211, widths);
        const bool same = std::equal(drawn.begin(), drawn.end(), w->dev_image);
        const bool some = std::count(drawn.begin(), drawn.end(), 0) < static_cast<long>(drawn.size());
        vxlfin();
        return same && some ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// ---- The reader on damaged files ------------------------------------------------------------

int read_text(const std::string &text, BdfFont *font)
{
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    const int status = vx_bdf_read(f, font);
    std::fclose(f);
    return status;
}

TEST(BdfFonts, ReaderRefusesDamagedFiles)
{
    const std::string glyph = "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBBX 4 2 0 0\nBITMAP\nF0\n90\nENDCHAR\n";
    struct Case {
        const char *what;
        std::string text;
        int status;
    };
    const Case cases[] = {
        {"a good file", "STARTFONT 2.1\nCHARS 1\n" + glyph + "ENDFONT\n", BDF_OK},
        {"glyph records before CHARS", "STARTFONT 2.1\n" + glyph + "CHARS 1\n", BDF_BAD_FILE},
        {"no CHARS", "STARTFONT 2.1\nENDFONT\n", BDF_BAD_FILE},
        {"CHARS 0", "CHARS 0\n" + glyph, BDF_BAD_FILE},
        {"CHARS negative", "CHARS -5\n" + glyph, BDF_BAD_FILE},
        {"CHARS huge", "CHARS 99999999999\n" + glyph, BDF_BAD_FILE},
        {"CHARS twice", "CHARS 1\nCHARS 1\n" + glyph, BDF_BAD_FILE},
        {"a box of negative size", "CHARS 1\nSTARTCHAR A\nBBX -4 2 0 0\nENDCHAR\n", BDF_BAD_FILE},
        {"a box too far out", "CHARS 1\nSTARTCHAR A\nBBX 4 2 2147483647 0\nENDCHAR\n", BDF_BAD_FILE},
        {"an advance too far", "CHARS 1\nSTARTCHAR A\nDWIDTH 99999 0\nENDCHAR\n", BDF_BAD_FILE},
        {"more glyphs than CHARS", "CHARS 1\n" + glyph + glyph + glyph, BDF_OK},
        {"a bitmap without ENDCHAR", "CHARS 1\nSTARTCHAR A\nBITMAP\nFF\n", BDF_OK},
        {"an endless line", "CHARS 1\n" + std::string(5000, 'C') + "\n" + glyph, BDF_OK},
        {"an endless bitmap", "CHARS 1\nSTARTCHAR A\nBITMAP\n" + std::string(3000, 'F') + "\n" +
                                  std::string(600, '\n') + "ENDCHAR\n", BDF_OK},
    };
    for (const Case &c : cases) {
        BdfFont font{};
        EXPECT_EQ(read_text(c.text, &font), c.status) << c.what;
        if (c.status == BDF_OK) {
            EXPECT_EQ(font.glyph_count, 1) << c.what;
            if (font.glyphs[0].bitmap != nullptr)
                EXPECT_LE(std::string(font.glyphs[0].bitmap).size(), static_cast<std::size_t>(kBdfRowText)) << c.what;
        } else {
            EXPECT_EQ(font.glyphs, nullptr) << c.what;
        }
        vx_bdf_clear(&font);
    }
    // Every prefix of a real font, read and drawn: a status, never a fault.
    const std::string real = read_file(data_fonts() + "simplx8.bdf");
    ASSERT_GT(real.size(), 1000u);
    for (std::size_t n = 0; n < real.size(); n += 97) {
        BdfFont font{};
        read_text(real.substr(0, n), &font);
        vx_bdf_clear(&font);
    }
}

} // namespace
