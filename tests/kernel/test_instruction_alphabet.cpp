// The instruction alphabet: each command's effect on the pen, the height,
// the offsets, slant, width, spacing, pitch, colour and alphabet, checked on
// the texts drawn to the text metafile and against the lengths nlmess
// measures; tab marks, lines and symbols; the warnings of faulty commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_drawing.h"
#include "vexlar.h"

namespace {

constexpr double kQuantum = 1e-3;
constexpr double kGap = 9;     // complx: a quarter of the height

void instructions() { smxalf("INST", "{", "}", 1); }

Lines inst(const char *t) { return text_lines(t, instructions); }

// `got` holds the polylines of `plain`, those after the first `keep` moved
// by `along` and `up` plot units (text angle 0).
void expect_moved(const Lines &got, const Lines &plain, size_t keep, double along, double up, const std::string &what)
{
    Lines want = plain;
    for (size_t i = keep; i < want.size(); ++i)
        for (MetaPoint &p : want[i].points) {
            p.x += along;
            p.y -= up;
        }
    EXPECT_SAME_LINES(got, want, what);
}

TEST(InstructionAlphabet, CommandsThatMoveThePenOrTheBaseLine)
{
    const double h = 36, advance = 9 * 35.0 / 20;  // complx's nominal advance in plot units
    struct Case {
        const char *text;
        double along, up;
    } cases[] = {
        {"A{A}B", h, 0},        {"A{A2.5}B", 2.5 * h, 0}, {"A{AX}B", 0, 0},        {"A{A-1}B", -h, 0},
        {"A{C}B", kGap, 0},     {"A{C3}B", 3 * kGap, 0},  {"A{F}B", advance, 0},   {"A{F2}B", 2 * advance, 0},
        {"A{U}B", 0, h},        {"A{U2}B", 0, 2 * h},     {"A{U-0.5}B", 0, h / 2}, {"A{U UX}B", 0, 0},
        {"A{D}B", 0, -h},       {"A{D2}B", 0, -2 * h},    {"A{D-0.5}B", 0, -h / 2},
        {"A{O}B", 0, h},        {"A{O0.5}B", 0, h / 2},   {"A{OX}B", 0, 0},        {"A{U O}B", 0, 2 * h},
        {"A{ A 1 }B", h, 0},    {"A{a1}B", h, 0},         {"A{Z0.3}B", 0, 0},
    };
    const Lines plain = text_lines("AB");
    const size_t keep = text_lines("A").size();
    for (const Case &c : cases) expect_moved(inst(c.text), plain, keep, c.along, c.up, c.text);
    // T puts the pen along the text from its start.
    expect_moved(inst("{T200}B"), text_lines("B"), 0, 200, 0, "T200");
    Lines over = text_lines("A");
    const Lines b = text_lines("B");
    over.insert(over.end(), b.begin(), b.end());
    EXPECT_SAME_LINES(inst("A{T}B"), over, "T");
}

TEST(InstructionAlphabet, TabMarks)
{
    // P saves the pen, G returns to it: D is drawn over C.
    Lines want = text_lines("ABC");
    const Lines abd = text_lines("ABD");
    const size_t ab = text_lines("AB").size();
    want.insert(want.end(), abd.begin() + static_cast<long>(ab), abd.end());
    EXPECT_SAME_LINES(inst("AB{P}C{G}D"), want, "P and G");
    EXPECT_SAME_LINES(inst("AB{P1}C{G1}D"), want, "P1 and G1");
    // Mark 3 at the start.
    want = text_lines("AB");
    const Lines c = text_lines("C");
    want.insert(want.end(), c.begin(), c.end());
    EXPECT_SAME_LINES(inst("{P3}AB{G3}C"), want, "P3 and G3");
}

// Equal drawings: the command and the public setting made between two
// texts, the second continuing the first.
TEST(InstructionAlphabet, CommandsMatchTheTextSettings)
{
    struct Case {
        const char *text;
        std::function<void()> setting;
    } cases[] = {
        {"A{H2}B", [] { height(72); }},
        {"A{H0.5}B", [] { height(18); }},
        {"A{H-2}B", [] { height(72); }},
        {"A{H}B", [] { height(22); }},  // nint(0.6 h)
        {"A{H2HX}B", [] {}},
        {"A{H2 H2}B", [] { height(144); }},
        {"A{H2 H-1}B", [] { height(36); }},
        {"A{W0.5}B", [] { chawth(0.5); }},
        {"A{W0.5WX}B", [] {}},
        {"A{Y0.3}B", [] { chaspc(0.3); }},
        {"A{Y0.3 Y}B", [] {}},
        {"A{Z30}B", [] { chaang(30); }},
        {"A{Z-20}B", [] { chaang(-20); }},
        {"A{K}B", [] { fixspc(0.8); }},
        {"A{K1.2}B", [] { fixspc(1.2); }},
        {"A{K KX}B", [] {}},
        {"A{M2}BC", [] { basalf("GREE"); }},
        {"A{M4}B", [] { basalf("ITAL"); }},
        {"A{M2MX}B", [] {}},
    };
    for (const Case &c : cases) {
        std::string rest = c.text;
        rest = rest.substr(rest.find('}') + 1);
        const Lines route = draw_text_plot([&] {
            messag("A", 500, 700);
            c.setting();
            messag(rest.c_str(), 999, 999);
        }).lines;
        EXPECT_SAME_LINES(inst(c.text), route, c.text);
    }
}

TEST(InstructionAlphabet, ExponentsAndIndexes)
{
    // E and I: height nint(0.6 h), the base line 0.75 h up or 0.35 h down
    // (products in single precision); R and the X forms return.
    const double small = 22 - 1;  // a capital fills the cell: h - 1
    struct Case {
        const char *text;
        double base, size;
    } cases[] = {
        {"H{E}H", static_cast<double>(0.75f * 36), small},
        {"H{I}H", -static_cast<double>(0.35f * 36), small},
        {"H{E E}H", static_cast<double>(0.75f * 36) + static_cast<double>(0.75f * 22), 13 - 1},
        {"H{E R}H", 0, 35},
        {"H{E EX}H", 0, 35},
        {"H{I IX}H", 0, 35},
        {"H{U E}H", 36 + static_cast<double>(0.75f * 36), small},
    };
    const size_t keep = text_lines("H").size();
    for (const Case &c : cases) {
        const Lines lines = inst(c.text);
        const Reach r = reach_of(lines, keep, lines.size());
        EXPECT_NEAR(r.lo_v, c.base, kQuantum) << c.text;
        EXPECT_NEAR(r.hi_v - r.lo_v, c.size, kQuantum) << c.text;
    }
}

TEST(InstructionAlphabet, Colours)
{
    const Drawn d = draw_text_plot([] {
        instructions();
        color("RED");
        messag("A{N3}B{NX}C{N}D", 500, 700);
        messag("E", 500, 900);
    });
    const Drawn plain = draw_text_plot([] {
        color("RED");
        messag("ABCD", 500, 700);
        messag("E", 500, 900);
    });
    ASSERT_EQ(d.lines.size(), plain.lines.size());
    const size_t a = text_lines("A").size(), ab = text_lines("AB").size(), abc = text_lines("ABC").size(),
                 abcd = text_lines("ABCD").size();
    const int red = plain.lines[0].colour;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const int want = i < a ? red : i < ab ? 3 : i < abc ? red : i < abcd ? 1 : red;
        EXPECT_EQ(d.lines[i].colour, want) << "polyline " << i;
    }
}

TEST(InstructionAlphabet, UnderlinesAndStrikeThrough)
{
    // Lines from a tab mark to the end of the last character, rounded to
    // whole plot units: -0.2 h under the base line, and -0.4 h for the
    // second line of J; +0.5 h for V; raised with the offsets.
    int abc = 0, ab = 0;
    {
        const Drawn m = draw_text_plot([] { std::printf("%d %d\n", nlmess("ABC"), nlmess("AB")); });
        std::istringstream(m.out) >> abc >> ab;
        ASSERT_GT(abc, ab);
    }
    const Lines letters = text_lines("ABC");
    const double c_start = [&] {
        const Lines c = text_lines("ABC");
        double lo = 1e9;
        for (size_t i = text_lines("AB").size(); i < c.size(); ++i)
            for (const MetaPoint &p : c[i].points) lo = std::min(lo, p.x);
        return lo;
    }();
    struct Case {
        const char *text;
        double from;
        std::vector<double> ys;
    } cases[] = {
        {"{P}ABC{L}", 500, {742}},
        {"{P1}ABC{L1}", 500, {742}},
        {"{P}ABC{J}", 500, {742, 749}},
        {"{P}ABC{V}", 500, {717}},
        {"{P}ABC{U L}", 500, {706}},   // 735 + 7.2 - 36
        {"AB{P5}C{L5}", std::round(c_start), {742}},
    };
    for (const Case &c : cases) {
        const Lines got = inst(c.text);
        ASSERT_EQ(got.size(), letters.size() + c.ys.size()) << c.text;
        for (size_t i = 0; i < c.ys.size(); ++i) {
            const MetaPolyline &line = got[letters.size() + i];
            ASSERT_EQ(line.points.size(), 2u) << c.text;
            EXPECT_NEAR(line.points[0].x, c.from, kQuantum) << c.text;
            EXPECT_NEAR(line.points[1].x, 500 + abc, 1 + kQuantum) << c.text;
            EXPECT_NEAR(line.points[0].y, c.ys[i], kQuantum) << c.text;
            EXPECT_NEAR(line.points[1].y, c.ys[i], kQuantum) << c.text;
        }
    }
    // The letters themselves are those of the plain text.
    Lines first(inst("{P}ABC{L}"));
    first.pop_back();
    EXPECT_SAME_LINES(first, letters, "letters under the line");
}

TEST(InstructionAlphabet, SymbolsInTheText)
{
    // S3 draws the plus sign at the text height, centred half a height
    // along and up from the pen, and moves the pen by h plus one gap.
    for (int a : {0, 30}) {
        const Lines plain = text_lines("AB", [&] { angle(a); });
        const size_t keep = text_lines("A", [&] { angle(a); }).size();
        const Lines got = text_lines("A{S3}B", [&] {
            instructions();
            angle(a);
        });
        ASSERT_EQ(got.size(), plain.size() + 2) << a;
        const double r = a * M_PI / 180, ca = std::cos(r), sa = std::sin(r);
        // The two strokes of the symbol, in the text's frame.
        const double bx = 500 + 35 * sa, by = 700 + 35 * ca;
        auto along = [&](const MetaPoint &p) { return (p.x - bx) * ca - (p.y - by) * sa; };
        auto up = [&](const MetaPoint &p) { return -(p.x - bx) * sa - (p.y - by) * ca; };
        const MetaPolyline &across = got[keep], &upright = got[keep + 1];
        ASSERT_EQ(across.points.size(), 2u);
        ASSERT_EQ(upright.points.size(), 2u);
        const double centre = (along(across.points[0]) + along(across.points[1])) / 2;
        EXPECT_NEAR(along(across.points[1]) - along(across.points[0]), 36, 1.5) << a;
        EXPECT_NEAR(up(across.points[0]), 18, 1) << a;
        EXPECT_NEAR(up(across.points[1]), 18, 1) << a;
        EXPECT_NEAR(along(upright.points[0]), centre, 1) << a;
        EXPECT_NEAR(std::fabs(up(upright.points[1]) - up(upright.points[0])), 36, 1.5) << a;
        // B moved by h + gap.
        Lines rest(got.begin(), got.begin() + static_cast<long>(keep));
        rest.insert(rest.end(), got.begin() + static_cast<long>(keep) + 2, got.end());
        Lines want = plain;
        for (size_t i = keep; i < want.size(); ++i)
            for (MetaPoint &p : want[i].points) {
                p.x += (36 + kGap) * ca;
                p.y -= (36 + kGap) * sa;
            }
        EXPECT_SAME_LINES(rest, want, "S3 at " + std::to_string(a));
        // The centre stands half a height beyond the end of A's gap.
        double b_start = 1e9;
        for (size_t i = keep; i < plain.size(); ++i)
            for (const MetaPoint &p : plain[i].points) b_start = std::min(b_start, along(p));
        EXPECT_NEAR(centre, b_start + 18, 1) << a;
    }
}

TEST(InstructionAlphabet, MeasuredLengthIsTheDrawnLength)
{
    const char *texts[] = {"A{A2}B", "A{H2}BC", "A{W1.5}BC", "A{Y0.5}BC", "AB{P}CDE{G}F",
                           "A{T300}B", "A{S5}B", "A{C4}B", "A{M2}abc", "{H0.5}AB{HX}CD"};
    for (const char *t : texts) {
        const Drawn d = draw_text_plot([&] {
            instructions();
            std::printf("%d\n", nlmess(t));
            messag(t, 500, 700);
        });
        int length = -1;
        std::istringstream(d.out) >> length;
        double hi = -1e9;
        for (const MetaPolyline &l : d.lines)
            for (const MetaPoint &p : l.points) hi = std::max(hi, p.x - 500);
        EXPECT_NEAR(hi, length, 0.5 + kQuantum) << t;
    }
}

TEST(InstructionAlphabet, FaultyCommandsWarn)
{
    auto warning = [](int n, const char *text, const char *command) {
        return std::string(" <<<< Warning ") + std::to_string(n) + ": Instruction code: " + text +
               " in messag!   (" + command + ")\n";
    };
    const std::string parameter = "incorrect parameter", mark = "incorrect tabulator index",
                      integer = "no integer value", unknown = "unknown command";
    struct Case {
        const char *text;
        std::string out;
    } cases[] = {
        {"A{Z70}B", warning(43, parameter.c_str(), "Z70")},
        {"A{Z-61}B", warning(43, parameter.c_str(), "Z-61")},
        {"A{G21}B", warning(44, mark.c_str(), "G21")},
        {"A{P0}B", warning(44, mark.c_str(), "P0")},
        {"A{L-3}B", warning(44, mark.c_str(), "L-3")},
        {"A{G1.5}B", warning(45, integer.c_str(), "G1.5")},
        {"A{PX}B", warning(45, integer.c_str(), "PX")},
        {"A{S2.0}B", warning(45, integer.c_str(), "S2.0")},
        {"A{N1.5}B", warning(45, integer.c_str(), "N1.5")},
        {"A{Q}B", warning(46, unknown.c_str(), "Q")},
        {"A{q2}B", warning(46, unknown.c_str(), "Q2")},
        {"A{2}B", warning(46, unknown.c_str(), "2")},
        {"A{E2}B", warning(43, parameter.c_str(), "E2")},
        {"A{I0.5}B", warning(43, parameter.c_str(), "I0.5")},
        {"A{RX}B", warning(43, parameter.c_str(), "RX")},
        {"A{R1}B", warning(43, parameter.c_str(), "R1")},
        {"A{S22}B", warning(43, parameter.c_str(), "S22")},
        {"A{S-1}B", warning(43, parameter.c_str(), "S-1")},
        {"A{N256}B", warning(43, parameter.c_str(), "N256")},
        {"A{N-2}B", warning(43, parameter.c_str(), "N-2")},
        {"A{M7}B", warning(43, parameter.c_str(), "M7")},
        {"A{M0}B", warning(43, parameter.c_str(), "M0")},
        {"A{H1.2.3}B", warning(43, parameter.c_str(), "H1.2.3")},
        {"A{H-}B", warning(43, parameter.c_str(), "H-")},
        {"A{H0}B", warning(43, parameter.c_str(), "H0")},
        {"A{H500}B", warning(43, parameter.c_str(), "H500")},
        {"A{h2x}B", warning(43, parameter.c_str(), "H2x")},
    };
    const Lines plain = text_lines("AB");
    for (const Case &c : cases) {
        const Drawn d = draw_text_plot([&] {
            instructions();
            messag(c.text, 500, 700);
        });
        EXPECT_EQ(d.out, c.out) << c.text;
        // A faulty command changes nothing.
        EXPECT_SAME_LINES(d.lines, plain, c.text);
    }
    // A command with a fault does not stop the ones after it.
    const Drawn d = draw_text_plot([] {
        instructions();
        messag("A{Q A1}B", 500, 700);
    });
    EXPECT_EQ(d.out, warning(46, unknown.c_str(), "Q"));
    expect_moved(d.lines, plain, text_lines("A").size(), 36, 0, "after a faulty command");
}

} // namespace
