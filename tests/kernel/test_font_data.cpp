// The generated glyph tables of the ten vector fonts, read as the engine
// registers them: character counts, cells, record counts, table integrity,
// glyphs inside their cells, capitals at the cell top, outline sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/font_data.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

struct Pt {
    double x, y;
};
using Stroke = std::vector<Pt>;
using Glyph = std::vector<Stroke>;

// The plot state holds bare pointers, so the sizes needed for range checks are found by looking a
// pointer up here. A font table missing from this list makes decode fail with a size of -1.
const FontAlphabetData *const kAllTables[] = {
    &vxfont::vxlalf_standard, &vxfont::vxlalf_greek, &vxfont::lcomro, &vxfont::lcomit,
    &vxfont::lcomgr, &vxfont::lcmath, &vxfont::lcomsc, &vxfont::lcomcy,
    &vxfont::simplx_standard, &vxfont::simplx_greek, &vxfont::duplx_standard, &vxfont::triplx_standard,
    &vxfont::lgroma, &vxfont::lgital, &vxfont::lgscri, &vxfont::helve_standard,
    &vxfont::helves_standard, &vxfont::helvet_standard, &vxfont::serif_standard,
};

// Number of points in the stroke table that x belongs to.
int stroke_table_points(const int16_t *x)
{
    // The count can be stored with a minus sign, so its magnitude is returned. An entry with count
    // 0 is passed over, leaving the answer to another entry that shares the same x table.
    for (const FontAlphabetData *d : kAllTables)
        if (d->x == x && d->strokes != 0) return d->strokes < 0 ? -d->strokes : d->strokes;
    return -1;
}

int command_table_words(const int16_t *cmd)
{
    for (const FontAlphabetData *d : kAllTables)
        if (d->commands == cmd) return d->command_words;
    return -1;
}

// Decodes every record of a command table; reports references outside the
// tables through `where`.
std::vector<Glyph> decode(const int16_t *x, const int16_t *y, bool packed, const int16_t *cmd, double unit,
                          const std::string &where)
{
    // A record is its own length in words, then its entries: point count and first point, plus an
    // offset word when the count is negative. The record 6, 12, 1, -5, 40, w draws points 1 to 12
    // as they are and points 40 to 44 moved by w; its length is 1 + 2 + 3.
    std::vector<Glyph> out;
    int points = stroke_table_points(x);
    int words = command_table_words(cmd);
    EXPECT_GT(points, 0) << where;
    EXPECT_GT(words, 0) << where;
    if (points <= 0 || words <= 0) return out;
    EXPECT_EQ(cmd[words - 1], 0) << where << ": command table not closed by a 0 word";
    int r = 0;
    while (r < words && cmd[r] > 0) {
        int len = cmd[r];
        // The closing 0 word must stay outside the last record, hence words - 1 as the limit.
        if (r + len > words - 1) {
            ADD_FAILURE() << where << ": record at word " << r << " runs past the table";
            break;
        }
        // A record of length 1 has no entries and gives an empty glyph, which still takes its
        // place so that later glyph numbers stay right.
        Glyph g;
        int p = 1;
        while (p < len) {
            // The table counts points from 1, the arrays from 0.
            int n = cmd[r + p], start = cmd[r + p + 1] - 1;
            p += 2;
            double dx = 0, dy = 0;
            if (n < 0) {
                n = -n;
                // The low byte is dx and the high byte dy, each signed. Going through uint16_t
                // keeps the shift free of sign bits: 0xFE04 with unit 0.5 gives dx = 2 and dy =
                // -1.
                uint16_t w = static_cast<uint16_t>(cmd[r + p]);
                dx = static_cast<int8_t>(w & 0xFF) * unit;
                dy = static_cast<int8_t>(w >> 8) * unit;
                ++p;
            }
            // Checked before any point is read, since a bad start or count would index outside the
            // stroke table. A stroke needs at least two points.
            if (p > len || n < 2 || start < 0 || start + n > points) {
                ADD_FAILURE() << where << ": bad stroke entry in record at word " << r;
                return out;
            }
            Stroke st;
            for (int i = start; i < start + n; ++i) {
                // A packed table keeps both coordinates in one word of x, so y is not touched and
                // may be null.
                double px = packed ? static_cast<int8_t>(static_cast<uint16_t>(x[i]) & 0xFF) : x[i];
                double py = packed ? static_cast<int8_t>(static_cast<uint16_t>(x[i]) >> 8) : y[i];
                st.push_back({px + dx, py + dy});
            }
            g.push_back(st);
        }
        EXPECT_EQ(p, len) << where << ": record length disagrees with its entries";
        out.push_back(g);
        r += len;
    }
    return out;
}

// Starts inside out, so the first point sets all four sides. A glyph without points keeps these
// values, so callers leave empty glyphs out.
struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
Box box_of(const Glyph &g)
{
    Box b;
    for (const Stroke &s : g)
        for (const Pt &p : s) {
            b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

// chars and records are indexed by alphabet number minus 1. type is the value expected in
// font_vector_type once select has run.
struct FontCase {
    const char *name;
    void (*select)();
    int type;
    int chars[6];
    int records[6];
};

// Character counts of the alphabets (standard, Greek, mathematical, italic,
// script, Cyrillic) and the glyph records their tables hold.
const FontCase kFonts[] = {
    {"vxlalf", vxlalf, 1, {132, 95, 131, 102, 102, 95}, {101, 52, 88, 101, 59, 66}},
    {"complx", complx, 3, {233, 116, 131, 102, 102, 95}, {232, 73, 88, 29, 59, 66}},
    {"simplx", simplx, 4, {132, 95, 131, 102, 102, 95}, {101, 52, 88, 101, 59, 66}},
    {"duplx", duplx, 5, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
    {"triplx", triplx, 6, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
    {"gothic", gothic, 7, {95, 116, 131, 95, 102, 95}, {94, 73, 88, 52, 59, 66}},
    {"helve", helve, 11, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
    {"helves", helves, 12, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
    {"helvet", helvet, 13, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
    {"serif", serif, 14, {132, 116, 131, 102, 102, 95}, {101, 73, 88, 101, 59, 66}},
};

// The level is set by hand, so fonts can be selected without going through vxlini.
PlotState *open_plot()
{
    PlotState *s = jqqlev(0, 3, "test");
    s->plot_level = 1;
    return s;
}

// Glyph indexes (from 2) of the capital letters that must reach the cell
// top: A..Z of the standard alphabets, the Greek capitals (J and V hold
// small letters), the unaccented Cyrillic capitals.
bool is_capital(int alphabet, int idx)
{
    // Glyph 34 is code 65, so 34 to 59 are A to Z. In the Greek alphabet A is glyph 2, which puts
    // J at 11 and V at 23.
    if (alphabet == 1) return idx >= 34 && idx <= 59;
    if (alphabet == 2) return idx >= 2 && idx <= 27 && idx != 11 && idx != 23;
    if (alphabet == 6) return idx >= 8 && idx <= 37 && idx != 12 && idx != 35;
    return false;
}

TEST(FontData, EveryAlphabetHasItsCountsCellsAndWellFormedGlyphs)
{
    PlotState *s = open_plot();
    for (const FontCase &f : kFonts) {
        f.select();
        ASSERT_EQ(s->font_vector_type, f.type) << f.name;
        ASSERT_EQ(s->font_alphabet_count, 6) << f.name;
        for (int a = 0; a < 6; ++a) {
            std::string where = std::string(f.name) + " alphabet " + std::to_string(a + 1);
            EXPECT_EQ(s->font_alphabet_char_count[a], f.chars[a]) << where;
            // Outline fonts scale the accent offsets by 2 instead of 0.5: an offset byte of 5
            // moves a stroke by 10 units there and by 2.5 elsewhere. The test on the command start
            // leaves out alphabets of these fonts that begin elsewhere in their command table.
            bool outline = f.type > 10 && s->font_alphabet_command_start[a] == 0;
            bool fixed = f.type == 1 && s->font_alphabet_command_start[a] == 0;
            std::vector<Glyph> glyphs =
                decode(s->font_alphabet_x_table[a], s->font_alphabet_y_table[a], s->font_alphabet_packed[a] == 1,
                       s->font_alphabet_command_table[a], outline ? 2.0 : 0.5, where);
            EXPECT_EQ(static_cast<int>(glyphs.size()), f.records[a]) << where;
            // Records are numbered from glyph 2, so the last one has the number size + 1, which
            // must not exceed the character count.
            EXPECT_LE(static_cast<int>(glyphs.size()) + 1, f.chars[a]) << where;
            double w = s->font_alphabet_cell_width[a], h = s->font_alphabet_cell_height[a];
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const Glyph &g = glyphs[i];
                int idx = static_cast<int>(i) + 2;
                std::string at = where + " glyph " + std::to_string(idx);
                if (g.empty()) continue;
                Box b = box_of(g);
                if (w == 6) {  // the fixed cell: strictly inside
                    EXPECT_GE(b.x0, 0) << at;
                    EXPECT_LE(b.x1, 5) << at;
                    EXPECT_GE(b.y0, -2) << at;
                    EXPECT_LE(b.y1, 7) << at;
                } else {  // from x = 0; room for descenders and accents
                    EXPECT_LE(b.x1, 1.6 * w) << at;
                    EXPECT_GE(b.y0, -0.6 * h) << at;
                    EXPECT_LE(b.y1, 1.25 * h) << at;
                }
                // Outside the fixed cell a glyph has to touch x = 0 exactly; inside it, a glyph
                // may start further right.
                if (!fixed) EXPECT_EQ(b.x0, 0) << at;
                if (is_capital(a + 1, idx)) {
                    EXPECT_GE(b.y1, h) << at << " (capital below the cell top)";
                    EXPECT_LE(b.y1, 1.05 * h) << at;
                }
                if (outline) {
                    // Joining the contours into one path takes a bridge for each contour after the
                    // first. Two contours of 30 and 12 points count as 1 + 42 = 43. The glyph is
                    // not empty here, so size() - 1 cannot wrap round.
                    size_t total = g.size() - 1;
                    for (const Stroke &st : g) {
                        total += st.size();
                        EXPECT_TRUE(st.front().x == st.back().x && st.front().y == st.back().y)
                            << at << ": open contour";
                    }
                    EXPECT_LE(total, 200u) << at << ": outline with bridges too long";
                }
            }
        }
    }
    // Selects vxlalf again so that the last font of the loop does not stay behind for later tests.
    vxlalf();
}

TEST(FontData, CapitalAOfComplxIsTheDocumentedGlyph)
{
    PlotState *s = open_plot();
    complx();
    std::vector<Glyph> g = decode(s->font_alphabet_x_table[0], nullptr, true, s->font_alphabet_command_table[0],
                                  0.5, "complx");
    ASSERT_GE(g.size(), 33u);
    const Glyph &a = g[32];  // glyph 34, code 65
    Box b = box_of(a);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 18);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, 21);
    // The box alone would accept other shapes of the same size. This asks for a point at the top,
    // midway across the width of 18.
    bool apex = false;
    for (const Stroke &st : a)
        for (const Pt &p : st) apex = apex || (p.x == 9 && p.y == 21);
    EXPECT_TRUE(apex);
    vxlalf();
}

TEST(FontData, AccentedLettersReuseTheirLetterStrokes)
{
    // A with dieresis (glyph 96) draws the strokes of A (glyph 34) from the
    // same stroke-table entries, plus its accent.
    const int16_t *cmd = vxfont::lcomro.commands;
    // Records have no index, so the position of glyph g is the sum of the lengths before it; glyph
    // 2 starts at word 0.
    auto record = [&](int g) {
        int r = 0;
        for (int i = 2; i < g; ++i) r += cmd[r];
        return r;
    };
    auto starts = [&](int g) {
        std::vector<int> v;
        int r = record(g), p = 1;
        while (p < cmd[r]) {
            v.push_back(cmd[r + p + 1]);
            // An entry with a negative count carries an offset word and so takes 3 words instead
            // of 2.
            p += cmd[r + p] < 0 ? 3 : 2;
        }
        return v;
    };
    std::vector<int> a = starts(34), umlaut = starts(96);
    for (int st : a) EXPECT_NE(std::find(umlaut.begin(), umlaut.end(), st), umlaut.end()) << st;
    // The extra entries are the accent; with equal counts the letter would have none of its own.
    EXPECT_GT(umlaut.size(), a.size());
}

// Output and exit status of a command line made of our own constants.
int run(const std::string &cmd, std::string *out)
{
    // Error output is merged in so that a failing script's message reaches the test report. Text
    // is appended to *out, and -1 stands for a command that could not be started or did not exit
    // normally.
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) *out += buf;
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(FontData, CommittedTablesMatchTheGenerator)
{
    std::string py = VEXLAR_TEST_PYTHON, out;
    // The comparison needs the fontTools module and both font sources; where one is absent the
    // test is skipped rather than failed.
    if (run(py + " -c 'import fontTools'", &out) != 0 ||
        access("/usr/share/hershey-fonts/timesr.jhf", R_OK) != 0 ||
        access("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", R_OK) != 0)
        GTEST_SKIP() << "the generator's sources are not installed";
    // run appends, so text left from the import check has to go first.
    out.clear();
    int rc = run(py + " " + VEXLAR_SOURCE_DIR + "/tools/gen_vector_fonts.py --check", &out);
    EXPECT_EQ(rc, 0) << out;
}

} // namespace
