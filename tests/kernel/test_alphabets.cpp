// Alphabets: the settings of base and mixed alphabets and control
// characters, the conversion of input codes (against Python's codecs), and
// mixed alphabets and control characters in drawn texts, read back from the
// text metafile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/alphabets.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/utf8.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "support/text_drawing.h"
#include "vexlar.h"

namespace {

constexpr double kQuantum = 1e-3;  // VXMETA keeps 7 decimals of 1/2969

// ---- Settings ------------------------------------------------------------------

// A plot opened in this process on the text metafile, ended by the test.
class AlphabetSettings : public ::testing::Test {
protected:
    PlotState *s = nullptr;
    void SetUp() override
    {
        metafl("VXMF");
        setfil((make_temp_dir() + "/settings.met").c_str());
        vxlini();
        errmod("PROT", "OFF");
        s = record_at_level(1);
    }
    void TearDown() override
    {
        capture_stdout([] {
            if (getlev() >= 1) vxlfin();
        });
        delglb();  // the file name must not reach the drawings of other tests
    }
};

TEST_F(AlphabetSettings, BaseAlphabet)
{
    struct Case {
        const char *keyword;
        int alphabet;
        const char *name;
    } cases[] = {{"STAN", 1, "STANDARD"}, {"gree", 2, "GREEK"},  {"MATH", 3, "MATHEMATIC"},
                 {"ITAL", 4, "ITALIC"},   {"SCRI", 5, "SCRIPT"}, {"RUSS", 6, "RUSSIAN"}};
    EXPECT_STREQ(getalf(), "STANDARD");
    for (const Case &c : cases) {
        basalf(c.keyword);
        EXPECT_EQ(s->text_default_alphabet, c.alphabet) << c.keyword;
        EXPECT_EQ(s->text_alphabet, c.alphabet) << c.keyword;
        EXPECT_STREQ(getalf(), c.name) << c.keyword;
    }
    // The instruction alphabet is no base alphabet.
    const std::string out = capture_stdout([] { basalf("INST"); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in basalf!   (INST)\n");
    EXPECT_EQ(s->text_default_alphabet, 6);
}

TEST_F(AlphabetSettings, MixedAlphabetSlots)
{
    char in[5] = "xxxx", out[5] = "xxxx";
    EXPECT_EQ(gmxalf("GREE", in, out), 0);
    EXPECT_STREQ(in, " ");
    EXPECT_STREQ(out, " ");

    smxalf("GREE", "{", "}", 2);
    smxalf("inst", "<abc", ">", 5);
    EXPECT_EQ(s->text_mixed_alphabets_on, 1);
    EXPECT_EQ(s->text_mixed_alphabet[1], 2);
    EXPECT_EQ(s->text_mixed_alphabet[4], 7);
    EXPECT_EQ(gmxalf("GREE", in, out), 2);
    EXPECT_STREQ(in, "{");
    EXPECT_STREQ(out, "}");
    EXPECT_EQ(gmxalf("INST", in, out), 5);
    EXPECT_STREQ(in, "<");
    EXPECT_STREQ(out, ">");
    // The first slot that holds the alphabet counts.
    smxalf("GREE", "(", ")", 1);
    EXPECT_EQ(gmxalf("GREE", in, out), 1);
    EXPECT_STREQ(in, "(");

    struct Refused {
        const char *keyword;
        int slot;
        const char *warning;
    } refused[] = {
        {"STAN", 3, " <<<< Warning 19: The basealphabet cannot be used in smxalf!\n"},
        {"GREE", 0, " <<<< Warning 2: Incorrect parameter in smxalf!   ( 0)\n"},
        {"GREE", 7, " <<<< Warning 2: Incorrect parameter in smxalf!   ( 7)\n"},
        {"LATN", 3, " <<<< Warning 2: Incorrect parameter in smxalf!   (LATN)\n"},
    };
    for (const Refused &r : refused) {
        const std::string printed = capture_stdout([&] { smxalf(r.keyword, "|", "|", r.slot); });
        EXPECT_EQ(printed, r.warning) << r.keyword << " " << r.slot;
        EXPECT_EQ(s->text_mixed_alphabet[2], 0);
    }
    // A Greek base alphabet refuses Greek as a mixed alphabet.
    basalf("GREE");
    EXPECT_EQ(capture_stdout([] { smxalf("GREE", "|", "|", 3); }),
              " <<<< Warning 19: The basealphabet cannot be used in smxalf!\n");
    smxalf("STAN", "|", "|", 3);
    EXPECT_EQ(s->text_mixed_alphabet[2], 1);
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(gmxalf("ROMA", in, out), 0); }),
              " <<<< Warning 2: Incorrect parameter in gmxalf!   (ROMA)\n");
    EXPECT_STREQ(in, " ");
}

TEST_F(AlphabetSettings, ControlCharacters)
{
    struct Case {
        const char *keyword, *before, *after;
    } cases[] = {{"EXP", "[", "^"}, {"IND", "]", "_"}, {"RES", "$", "%"}, {"LEG", "/", "/"}, {"TEX", "\\", "\\"}};
    for (const Case &c : cases) EXPECT_STREQ(getmix(c.keyword), c.before) << c.keyword;
    EXPECT_EQ(s->text_mixed_alphabets, 0);
    mixalf();
    EXPECT_EQ(s->text_mixed_alphabets, 1);
    newmix();
    for (const Case &c : cases) EXPECT_STREQ(getmix(c.keyword), c.after) << c.keyword;
    setmix("#", "leg");
    setmix("@x", "TEX");
    EXPECT_STREQ(getmix("LEG"), "#");
    EXPECT_STREQ(getmix("TEX"), "@");
    EXPECT_EQ(capture_stdout([] { EXPECT_STREQ(getmix("ESC"), " "); }),
              " <<<< Warning 2: Incorrect parameter in getmix!   (ESC)\n");
    EXPECT_EQ(capture_stdout([] { setmix("!", "ESC"); }), " <<<< Warning 2: Incorrect parameter in setmix!   (ESC)\n");

    setbas(0.5);
    setexp(0.7);
    EXPECT_EQ(s->text_script_shift, 0.5);
    EXPECT_EQ(s->text_script_size, 0.7);
    // Every plot starts with the defaults again.
    capture_stdout([] { vxlfin(); });
    SetUp();
    EXPECT_EQ(s->text_mixed_alphabets, 0);
    EXPECT_EQ(s->text_mixed_alphabets_on, 0);
    EXPECT_STREQ(getmix("EXP"), "[");
    EXPECT_EQ(s->text_script_shift, static_cast<double>(0.6f));
    EXPECT_EQ(s->text_script_size, static_cast<double>(0.8f));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->text_mixed_alphabet[i], 0);
    EXPECT_EQ(s->text_default_alphabet, 1);
}

TEST_F(AlphabetSettings, Levels)
{
    capture_stdout([] { vxlfin(); });
    char in[2] = "x", out[2] = "x";
    const std::string printed = capture_stdout([&] {
        EXPECT_EQ(getalf(), nullptr);
        EXPECT_EQ(gmxalf("GREE", in, out), 0);
        EXPECT_STREQ(getmix("EXP"), " ");
        // The setters warn and act all the same.
        basalf("GREE");
        mixalf();
    });
    EXPECT_STREQ(in, " ");
    EXPECT_STREQ(out, " ");
    EXPECT_EQ(printed, " <<<< Warning 3: Incorrect level in getalf!   ( 0)\n"
                       " <<<< Warning 3: Incorrect level in gmxalf!   ( 0)\n"
                       " <<<< Warning 3: Incorrect level in getmix!   ( 0)\n"
                       " <<<< Warning 3: Incorrect level in basalf!   ( 0)\n"
                       " <<<< Warning 3: Incorrect level in mixalf!   ( 0)\n");
    EXPECT_EQ(s->text_default_alphabet, 2);
    EXPECT_EQ(s->text_mixed_alphabets, 1);
}

// ---- Code conversion -----------------------------------------------------------

// The code points of a UTF-8 text.
std::vector<int> points(const char *utf8)
{
    std::vector<int> out(400);
    const int n = utfint(utf8, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

constexpr int kKeep = 0;  // the character is drawn in the alphabet in use

// What the library's tables say of each character: its code and alphabet
// (kKeep for the accented Latin letters, which the Latin codings draw in the
// alphabet in use).
std::map<int, std::pair<int, int>> character_table()
{
    std::map<int, std::pair<int, int>> t;
    const std::vector<int> latin = points("ÄÖÜäöüßÅØÆåøæÑñÇçËÏëïÁÉÍÓÚáéíóúÀÈÌÒÙàèìòùÂÊÎÔÛâêîôû"
                                          "ÃãÕõÝýÿ¡¿ÐðÞþĄŁĽŚŠŞŤŹŽŻąłľśšşťźžżŔĂĹĆČĘĚĎŃŇŐŘŮŰŢ"
                                          "ŕăĺćčęěďńňőřůűţĞİğıĠġĤĥĦħĴĵŬŭĈĉĊċĜĝŜŝ¤©");
    EXPECT_EQ(latin.size(), 138u);
    for (size_t i = 0; i < latin.size(); ++i) t[latin[i]] = {127 + static_cast<int>(i), kKeep};
    t[0x110] = {187, kKeep};  // Đ drawn as Ð
    t[0x111] = {188, kKeep};  // đ drawn as ð

    const std::vector<int> greek = points("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
    const std::string greek_keys = "ABCDEZHQIKLMNXOPRSTYFGUW";
    for (size_t i = 0; i < greek.size(); ++i) {
        t[greek[i]] = {greek_keys[i], 2};
        t[greek[i] + 0x20] = {greek_keys[i] + 0x20, 2};  // the small letter
    }
    const std::vector<int> accented = points("ΆΈΉΊΌΎΏΐΪΫάέήίΰϊϋόύώς");
    for (size_t i = 0; i < accented.size(); ++i) t[accented[i]] = {127 + static_cast<int>(i), 2};

    const std::vector<int> cyrillic = points("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁёЏџ");
    const std::string cyrillic_keys = "ABVGD[HZIEKLMNOPRSTYFX]JQW$%&CU^abvgd{hzieklmnoprstyfx}jqw<=>cu~\\|]}";
    EXPECT_EQ(cyrillic.size(), cyrillic_keys.size());
    for (size_t i = 0; i < cyrillic.size(); ++i) t[cyrillic[i]] = {cyrillic_keys[i], 6};

    // Cyrillic letters that look like Latin ones, from the standard alphabet.
    const std::vector<int> lookalikes = points("ЀЅІЇЈѐѕіїј");
    const int codes[] = {159, 'S', 'I', 145, 'J', 164, 's', 'i', 147, 'j'};
    for (size_t i = 0; i < lookalikes.size(); ++i) t[lookalikes[i]] = {codes[i], 1};
    return t;
}

struct Converted {
    int code, alphabet;
};

// qqgcod of one code in the given coding, starting in the italic alphabet
// (so that a kept alphabet shows as 4).
Converted convert(PlotState *s, int coding, int code, int alphabet = 4)
{
    s->text_coding = coding;
    int k = alphabet;
    const int c = qqgcod(s, code, &k);
    return {c, k};
}

TEST_F(AlphabetSettings, CodePagesAgreeWithPythonsCodecs)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/code_page_reference.py", "", lines))
        GTEST_SKIP() << "no Python interpreter for the reference";
    const std::map<std::string, int> codings = {{"ISO1", kCodingIso1}, {"ISO2", kCodingIso2},
                                                {"ISO3", kCodingIso3}, {"ISO5", kCodingIso5},
                                                {"KOI8", kCodingKoi8}, {"ISO7", kCodingIso7}};
    const std::map<int, std::pair<int, int>> table = character_table();
    int checked = 0;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string name;
        int byte = 0, point = 0;
        in >> name >> byte >> point;
        const int coding = codings.at(name);
        const bool latin = coding <= kCodingIso3;
        std::pair<int, int> want = {32, latin ? kKeep : 1};
        const auto it = table.find(point);
        if (it != table.end()) want = {it->second.first, it->second.second == kKeep && !latin ? 1 : it->second.second};
        const Converted got = convert(s, coding, byte);
        EXPECT_EQ(got.code, want.first) << line;
        EXPECT_EQ(got.alphabet, want.second == kKeep ? 4 : want.second) << line;
        // UTF-8 up to 255 is Latin-1.
        if (coding == kCodingIso1) {
            const Converted utf = convert(s, kCodingUtf8, byte);
            EXPECT_EQ(utf.code, got.code) << line;
            EXPECT_EQ(utf.alphabet, got.alphabet) << line;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 6 * 129);

    // The Latin, Greek and Cyrillic blocks of UTF-8, and code points around
    // them.
    for (int point = 0x100; point <= 0x4FF; ++point) {
        const bool latin = point <= 0x17F;
        const bool block = latin || (point >= 0x386 && point <= 0x3CE) || (point >= 0x400 && point <= 0x45F);
        std::pair<int, int> want = {32, block && !latin ? 1 : kKeep};
        const auto it = table.find(point);
        if (block && it != table.end()) want = it->second;
        const Converted got = convert(s, kCodingUtf8, point);
        EXPECT_EQ(got.code, want.first) << std::hex << point;
        EXPECT_EQ(got.alphabet, want.second == kKeep ? 4 : want.second) << std::hex << point;
    }
}

TEST_F(AlphabetSettings, CodeConversionRules)
{
    struct Case {
        int coding, code, alphabet;  // in
        int want_code, want_alphabet;
    } cases[] = {
        {kCodingStan, 7, 1, 32, 1},           // control codes are blanks
        {kCodingIso5, 65, 1, 65, 1},          // ASCII stays in any coding
        {kCodingStan, 0xE4, 1, 0xE4, 1},      // STAN: the library's codes (228, the letter ĺ)
        {kCodingStan, 300, 2, 300, 2},
        {kCodingIso1, 0xE4, 1, 130, 1},       // ä
        {kCodingIso1, 0xD7, 1, 32, 1},        // × has no letter
        {kCodingIso1, 0xA4, 1, 263, 1},       // currency sign
        {kCodingIso1, 0xA9, 1, 264, 1},       // copyright sign
        {kCodingIso1, 0xA1, 1, 185, 1},       // inverted exclamation mark
        {kCodingIso1, 0x7F, 1, 32, 1},
        {kCodingIso5, 0xB0, 1, 'A', 6},       // Cyrillic A
        {kCodingIso5, 0x85, 2, 32, 1},        // outside the letters: blank, standard alphabet
        {kCodingKoi8, 0xE1, 1, 'A', 6},
        {kCodingIso7, 0xC1, 1, 'A', 2},       // Greek Alpha
        {kCodingIso7, 0xE0, 1, 141, 2},       // upsilon with dialytika and tonos
        {kCodingUtf8, 0x13A, 2, 228, 2},      // ĺ, as in STAN
        {kCodingUtf8, 0x141, 1, 192, 1},      // Ł
        {kCodingUtf8, 0x3B1, 1, 'a', 2},      // alpha
        {kCodingUtf8, 0x387, 2, 32, 1},       // the Greek ano teleia
        {kCodingUtf8, 0x401, 1, '\\', 6},     // Ё
        {kCodingUtf8, 0x451, 1, '|', 6},      // ё
        {kCodingUtf8, 0x40F, 1, ']', 6},      // Џ
        {kCodingUtf8, 0x400, 6, 159, 1},      // Ѐ from the standard alphabet, with a grave
        {kCodingUtf8, 0x2014, 3, 32, 3},      // beyond the blocks
        // The mathematical alphabet keeps its own codes in every coding.
        {kCodingIso1, 130, 3, 130, 3},
        {kCodingUtf8, 162, 3, 162, 3},
        {kCodingIso1, 0xE4, 3, 130, 3},       // beyond its 131 characters
    };
    complx();
    for (const Case &c : cases) {
        const Converted got = convert(s, c.coding, c.code, c.alphabet);
        EXPECT_EQ(got.code, c.want_code) << c.coding << " " << c.code;
        EXPECT_EQ(got.alphabet, c.want_alphabet) << c.coding << " " << c.code;
    }
}

TEST(CodePages, GeneratedTablesAreUpToDate)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tools/gen_code_pages.py", "--check", lines))
        FAIL() << "tools/gen_code_pages.py --check failed: "
               << (lines.empty() ? std::string("no output") : lines.back());
    EXPECT_EQ(lines.back(), "kernel/code_pages.cpp is up to date");
}

// ---- Drawn texts ---------------------------------------------------------------

TEST(MixedAlphabets, ShiftsSwitchAndRestoreTheAlphabet)
{
    auto greek_slot = [] { smxalf("GREE", "{", "}", 2); };
    // a{a}a: Latin a, Greek alpha, Latin a, as the same letters by their
    // code points and by the Greek code page.
    const Lines shifted = text_lines("a{a}a", greek_slot);
    EXPECT_SAME_LINES(shifted, text_lines("aαa", [] { chacod("UTF8"); }), "a{a}a against UTF-8");
    EXPECT_SAME_LINES(shifted, text_lines("a\xE1" "a", [] { chacod("ISO7"); }), "a{a}a against ISO7");
    // Without its shift-out character the mixed alphabet lasts to the end of
    // the text; the next text starts in the base alphabet again.
    const Lines open = draw_text_plot([&] {
        greek_slot();
        messag("{ab", 500, 700);
        messag("ab", 500, 900);
    }).lines;
    Lines want = text_lines("αβ", [] { chacod("UTF8"); });
    const Lines latin = draw_text_plot([] { messag("ab", 500, 900); }).lines;
    want.insert(want.end(), latin.begin(), latin.end());
    EXPECT_SAME_LINES(open, want, "open shift");
    // A code page switches the alphabet for one character only.
    const Lines cyrillic = text_lines("\xB0" "A", [] { chacod("ISO5"); });
    EXPECT_SAME_LINES(cyrillic, text_lines("АA", [] { chacod("UTF8"); }), "ISO5 against UTF-8");
    EXPECT_SAME_LINES(cyrillic, text_lines("{A}A", [] { smxalf("RUSS", "{", "}", 1); }), "ISO5 against a mixed alphabet");
    // A Greek base alphabet: every text starts in it, a mixed standard
    // alphabet leads out of it.
    EXPECT_SAME_LINES(text_lines("ab", [] { basalf("GREE"); }), text_lines("αβ", [] { chacod("UTF8"); }), "Greek base");
    EXPECT_SAME_LINES(text_lines("a<b>", [] {
                    basalf("GREE");
                    smxalf("STAN", "<", ">", 1);
                }),
                text_lines("αb", [] { chacod("UTF8"); }), "standard in a Greek base");
}

TEST(MixedAlphabets, CodesOfTheStandardAlphabet)
{
    // ISO1 0xE4 is ä; STAN 0xE4 is the library's code 228, the letter ĺ,
    // which a font whose standard alphabet ends at code 133 draws as a blank.
    EXPECT_SAME_LINES(text_lines("\xE4", [] { chacod("ISO1"); }), text_lines("ä", [] { chacod("UTF8"); }), "ISO1 ä");
    EXPECT_SAME_LINES(text_lines("\xE4"), text_lines("ĺ", [] { chacod("UTF8"); }), "STAN 228");
    EXPECT_FALSE(text_lines("\xE4").empty());
    EXPECT_TRUE(text_lines("\xE4", [] { simplx(); }).empty());
}

TEST(MixedAlphabets, ControlCharactersOfNewmix)
{
    // newmix and mixalf: ^ raises, _ lowers, % returns, exactly as the
    // default characters do after mixalf alone.
    const Lines carets = text_lines("x^2_3%y", [] {
        newmix();
        mixalf();
    });
    EXPECT_SAME_LINES(carets, text_lines("x[2]3$y", [] { mixalf(); }), "newmix");
    // Without mixalf they are drawn.
    EXPECT_GT(text_lines("x^2_3%y", [] { newmix(); }).size(), carets.size());

    // The exponent: raised by setbas times the height, at setexp times the
    // height; each glyph stands on its base line.
    struct Case {
        double shift, size;
    } cases[] = {{static_cast<double>(0.6f), static_cast<double>(0.8f)}, {0.5, 0.5}, {1.0, 0.75}};
    for (const Case &c : cases) {
        const int h = static_cast<int>(std::lround(36 * c.size));
        // The exponent moves up by the shift times the height before it,
        // the index down by the shift times its own, smaller height.
        const struct {
            const char *text;
            double base;
        } scripts[] = {{"H^H", 36 * c.shift}, {"H_H", -h * c.shift}};
        const Lines plain = text_lines("H");
        for (const auto &sc : scripts) {
            const Lines lines = text_lines(sc.text, [&] {
                newmix();
                mixalf();
                setbas(c.shift);
                setexp(c.size);
            });
            ASSERT_GT(lines.size(), plain.size());
            const Reach r = reach_of(lines, plain.size(), lines.size());
            EXPECT_NEAR(r.lo_v, sc.base, kQuantum) << sc.text << " " << c.shift << " " << c.size;
            // A capital fills its cell.
            EXPECT_NEAR(r.hi_v - r.lo_v, h - 1, kQuantum) << sc.text << " " << c.shift << " " << c.size;
        }
    }
}

} // namespace
