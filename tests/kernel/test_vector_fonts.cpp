// The vector font engine: font set-up and registration, alphabet set-up,
// glyph mapping, widths and fallbacks through the measuring interface, and
// the strokes and outlines a glyph sends to its sink.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/font_data.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/vector_fonts.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

class VectorFonts : public ::testing::Test {
protected:
    PlotState *s = nullptr;

    void SetUp() override
    {
        s = jqqlev(0, 3, "test");
        s->plot_level = 1;
        s->msg_output_on = 6;
        s->msg_warnings_on = 1;
        s->msg_output_stream = nullptr;
        text(41);
    }
    void TearDown() override
    {
        vxlalf();
        s->plot_level = 0;
    }
    // A text just started at height h: working copies at their defaults.
    void text(int h)
    {
        s->text_height = h;
        s->text_cur_width_factor = 1.0;
        s->text_cur_spacing = 0.0;
        s->text_cur_slant = 0.0;
        s->text_cur_fixed = 0;
        s->text_cur_fixed_value = 0.0;
        s->text_angle_sin = 0.0;
        s->text_angle_cos = 1.0;
        s->text_italic_slant = static_cast<double>(3.732f);
        s->text_script_offset = s->text_raise_offset = 0.0;
        s->text_pen_pos[0] = s->text_pen_pos[1] = 0.0;
        s->text_last_char_fallback = -1;
        s->text_measure_only = 1;
        s->font_params_alphabet = 0;
    }
    // Width of code c in alphabet k, as the character step measures it.
    double width(int k, int c)
    {
        int g = c - 31;
        if (g > s->font_alphabet_char_count[k - 1]) g = 1;
        s->text_special_glyph = 0;
        salfpa(s, k);
        return vector_glyph(s, k, g, nullptr);
    }
    double unit_x(int cell) { return (s->text_height - 1) * s->text_cur_width_factor / cell; }
};

TEST_F(VectorFonts, LcinitSetsCellsGapsAndAdvanceByType)
{
    struct Case {
        int type;
        int cw[6], ch[6];
        double gap[6];
        int advance;
    } cases[] = {
        {1, {6, 6, 20, 6, 20, 20}, {7, 7, 21, 7, 21, 21}, {0, 0, 0.25, 0, 0, 0.25}, 6},
        {2, {12, 12, 20, 12, 20, 20}, {13, 13, 21, 13, 21, 21},
         {0.1666666716337204, 0.1666666716337204, 0.25, 0.1666666716337204, 0, 0.25}, 5},
        {3, {20, 20, 20, 20, 20, 20}, {21, 21, 21, 21, 21, 21}, {0.25, 0.25, 0.25, 0.25, 0, 0.25}, 9},
        {7, {20, 20, 20, 20, 20, 20}, {21, 21, 21, 21, 21, 21}, {0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, 9},
        {11, {200, 20, 20, 200, 20, 20}, {200, 21, 21, 200, 21, 21},
         {0.20000000298023224, 0.25, 0.25, 0.20000000298023224, 0, 0.25}, 60},
    };
    for (const Case &c : cases) {
        s->font_kind = 3;
        s->font_params_alphabet = 4;
        lcinit(s, c.type);
        EXPECT_EQ(s->font_kind, 0);
        EXPECT_EQ(s->font_params_alphabet, 0);
        EXPECT_EQ(s->font_vector_type, c.type);
        EXPECT_EQ(s->font_alphabet_count, 0);
        EXPECT_EQ(s->font_char_advance, c.advance) << c.type;
        EXPECT_EQ(s->text_fixed_pitch_factor, static_cast<double>(1.4f));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s->font_alphabet_cell_width[i], c.cw[i]) << c.type << " " << i;
            EXPECT_EQ(s->font_alphabet_cell_height[i], c.ch[i]) << c.type << " " << i;
            EXPECT_EQ(s->font_alphabet_spacing[i], c.gap[i]) << c.type << " " << i;
            EXPECT_EQ(s->font_alphabet_direct[i], i == 0 ? 1 : 0);
        }
    }
}

TEST_F(VectorFonts, RegistrationKeepsRunningTotalsAndSharesFirstTables)
{
    complx();
    const FontAlphabetData &ro = vxfont::lcomro, &gr = vxfont::lcomgr;
    EXPECT_EQ(s->font_alphabet_count, 6);
    EXPECT_EQ(s->font_alphabet_command_start[0], 0);
    EXPECT_EQ(s->font_alphabet_stroke_start[0], 0);
    EXPECT_EQ(s->font_alphabet_command_start[1], ro.command_words);
    EXPECT_EQ(s->font_alphabet_stroke_start[1], ro.strokes);
    EXPECT_EQ(s->font_alphabet_command_start[2], ro.command_words + gr.command_words);
    EXPECT_EQ(s->font_alphabet_stroke_start[2], ro.strokes + gr.strokes);
    EXPECT_EQ(s->font_alphabet_packed[0], 1);
    EXPECT_EQ(s->font_alphabet_x_table[0], s->font_alphabet_y_table[0]);

    // Outline font: separate tables; the italic alphabet reuses the
    // standard one (starts 0), the Greek one follows the outline points.
    helve();
    EXPECT_EQ(s->font_vector_type, 11);
    EXPECT_EQ(s->font_alphabet_packed[0], 0);
    EXPECT_NE(s->font_alphabet_x_table[0], s->font_alphabet_y_table[0]);
    EXPECT_EQ(s->font_alphabet_stroke_start[1], -vxfont::helve_standard.strokes);
    EXPECT_EQ(s->font_alphabet_x_table[3], s->font_alphabet_x_table[0]);
    EXPECT_EQ(s->font_alphabet_command_table[3], s->font_alphabet_command_table[0]);
    EXPECT_EQ(s->font_alphabet_command_start[3], 0);
    EXPECT_EQ(s->font_alphabet_char_count[3], 102);
    EXPECT_EQ(s->font_alphabet_packed[3], 0);

    // vxlalf's Greek alphabet draws on the standard stroke table.
    vxlalf();
    EXPECT_EQ(s->font_alphabet_x_table[1], s->font_alphabet_x_table[0]);
    EXPECT_EQ(s->font_alphabet_stroke_start[1], 0);
    EXPECT_NE(s->font_alphabet_command_table[1], s->font_alphabet_command_table[0]);
    EXPECT_GT(s->font_alphabet_command_start[1], 0);
}

TEST_F(VectorFonts, FontRoutinesAreStrict)
{
    complx();
    s->plot_level = 0;
    std::string out = capture_stdout([] { gothic(); });
    EXPECT_NE(out.find("Warning 3"), std::string::npos) << out;
    EXPECT_NE(out.find("gothic"), std::string::npos) << out;
    EXPECT_EQ(s->font_vector_type, 3);
    s->plot_level = 1;
}

TEST_F(VectorFonts, SalfpaScalesAndGaps)
{
    complx();
    text(41);
    s->text_measure_only = 0;
    s->text_cur_spacing = 0.5;
    salfpa(s, 1);
    EXPECT_DOUBLE_EQ(s->font_scale[0], 40.0 / 20);
    EXPECT_DOUBLE_EQ(s->font_scale[1], 40.0 / 21);
    EXPECT_DOUBLE_EQ(s->text_advance, (0.25 + 0.5) * 41);
    EXPECT_EQ(s->font_params_alphabet, 1);
    EXPECT_EQ(s->font_command_offset, 0);
    EXPECT_EQ(s->font_current_tables[2], vxfont::lcomro.commands);

    // Set up already: nothing changes until the set-up is forced again.
    s->text_height = 11;
    salfpa(s, 1);
    EXPECT_DOUBLE_EQ(s->font_scale[0], 2.0);
    s->font_params_alphabet = 0;
    s->text_cur_fixed = 1;
    salfpa(s, 1);
    EXPECT_DOUBLE_EQ(s->font_scale[1], 10.0 / 21);
    EXPECT_DOUBLE_EQ(s->text_advance, 11 * 0.5);

    // The script alphabet of complx has no gap; gothic's keeps 0.25.
    text(41);
    salfpa(s, 5);
    EXPECT_DOUBLE_EQ(s->text_advance, 0.0);
    gothic();
    text(41);
    salfpa(s, 5);
    EXPECT_DOUBLE_EQ(s->text_advance, 0.25 * 41);
}

TEST_F(VectorFonts, VxlalfCharactersAreSixUnitsWithNoGap)
{
    vxlalf();
    for (int c : {int('A'), int('i'), int('W'), int('.'), 130, int(' ')}) {
        text(36);
        EXPECT_DOUBLE_EQ(width(1, c), 6 * unit_x(6)) << c;
        EXPECT_DOUBLE_EQ(s->text_advance, 0.0);
    }
    // The italic alphabet is the standard one slanted, at the same width.
    text(36);
    EXPECT_DOUBLE_EQ(width(4, 'A'), 6 * unit_x(6));
    EXPECT_EQ(s->text_special_glyph, 1);
    // Its Greek alphabet is proportional.
    text(36);
    EXPECT_LT(width(2, 'i'), 6 * unit_x(6));
}

TEST_F(VectorFonts, ComplxCapitalAIsEighteenUnitsPlusAQuarterHeightGap)
{
    complx();
    text(41);
    EXPECT_DOUBLE_EQ(width(1, 'A'), 18 * unit_x(20));
    EXPECT_DOUBLE_EQ(s->text_advance, 0.25 * 41);
    text(41);
    EXPECT_DOUBLE_EQ(width(1, ' '), 9 * unit_x(20));  // the nominal advance
    text(41);
    s->text_cur_width_factor = 0.5;
    EXPECT_DOUBLE_EQ(width(1, 'A'), 18 * 40 * 0.5 / 20);
}

TEST_F(VectorFonts, FallbacksToTheStandardAlphabet)
{
    complx();
    text(41);
    double upright_a = width(1, 'A');
    double upright_5 = width(1, '5');

    // complx italic: small letters are its own, a capital is the slanted
    // standard glyph.
    text(41);
    double italic_a = width(4, 'a');
    EXPECT_EQ(s->text_special_glyph, 0);
    EXPECT_EQ(s->text_last_char_fallback, 0);
    EXPECT_GT(italic_a, 0);
    text(41);
    EXPECT_DOUBLE_EQ(width(4, 'A'), upright_a);
    EXPECT_EQ(s->text_special_glyph, 1);
    EXPECT_EQ(s->text_last_char_fallback, 1);
    EXPECT_EQ(s->font_params_alphabet, 1);

    // A digit in the Greek alphabet: upright, from the standard alphabet.
    text(41);
    EXPECT_DOUBLE_EQ(width(2, '5'), upright_5);
    EXPECT_EQ(s->text_special_glyph, 0);
    EXPECT_EQ(s->text_last_char_fallback, 1);

    // The script alphabet: slanted, and one extra gap before the first of
    // a run of fallbacks (not before the next one, nor before a blank).
    text(41);
    width(5, '1');
    EXPECT_EQ(s->text_special_glyph, 1);
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0], 0.25 * 41);
    width(5, '2');
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0], 0.25 * 41);
    text(41);
    width(5, ' ');
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0], 0.0);

    // gothic's script alphabet falls back upright.
    gothic();
    text(41);
    width(5, '1');
    EXPECT_EQ(s->text_special_glyph, 0);
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0], 0.0);

    // helve's italic alphabet is its upright outline, slanted.
    helve();
    text(41);
    double up = width(1, 'A');
    text(41);
    EXPECT_DOUBLE_EQ(width(4, 'A'), up);
    EXPECT_EQ(s->text_special_glyph, 1);
}

TEST_F(VectorFonts, GlyphsBeyondTheRecordsAreBlanks)
{
    simplx();
    for (int c : {134, 150, 163}) {
        text(41);
        EXPECT_DOUBLE_EQ(width(1, c), 9 * unit_x(20)) << c;
    }
    // Beyond the character count the character step hands on the blank.
    text(41);
    EXPECT_DOUBLE_EQ(width(1, 200), 9 * unit_x(20));
    // complx draws them.
    complx();
    text(41);
    EXPECT_NE(width(1, 150), 9 * unit_x(20));
}

TEST_F(VectorFonts, GcspecMapsCompactedAlphabets)
{
    struct Case {
        void (*font)();
        int k, g_in, g_out, fallback;
    } cases[] = {
        {complx, 6, 5, 2, 0},    {complx, 6, 31, 7, 0},   {complx, 6, 34, 8, 0},   {complx, 6, 63, 37, 0},
        {complx, 6, 66, 38, 0},  {complx, 6, 95, 67, 0},  {complx, 6, 96, 32, 1},  {complx, 6, 17, 17, 1},
        {complx, 6, 64, 64, 1},  {complx, 4, 66, 2, 0},   {complx, 4, 91, 27, 0},  {complx, 4, 99, 28, 0},
        {complx, 4, 101, 30, 0}, {complx, 4, 34, 34, 1},  {complx, 4, 96, 96, 1},  {complx, 2, 34, 2, 0},
        {complx, 2, 91, 53, 0},  {complx, 2, 116, 74, 0}, {complx, 2, 60, 60, 1},  {complx, 3, 131, 89, 0},
        {complx, 5, 102, 60, 0}, {complx, 1, 40, 40, 0},  {gothic, 4, 66, 28, 0},  {gothic, 4, 96, 32, 1},
    };
    for (const Case &c : cases) {
        c.font();
        text(41);
        salfpa(s, c.k);
        int g = c.g_in, fb = -1;
        gcspec(s, &g, &fb);
        EXPECT_EQ(g, c.g_out) << "alphabet " << c.k << " g " << c.g_in;
        EXPECT_EQ(fb, c.fallback) << "alphabet " << c.k << " g " << c.g_in;
    }
}

TEST_F(VectorFonts, FixedPitchCentresNarrowGlyphs)
{
    complx();
    text(41);
    double d = width(1, 'i');
    text(41);
    s->text_cur_fixed = 1;
    s->text_cur_fixed_value = 1.0;
    double e = 40 * 1.0 * static_cast<double>(1.4f) * 1.0;
    double w = width(1, 'i');
    EXPECT_DOUBLE_EQ(w, (e + d) / 2);
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0], (e - d) / 2);
    EXPECT_DOUBLE_EQ(s->text_pen_pos[0] + w, e);  // the character occupies e
    text(41);
    s->text_cur_fixed = 1;
    s->text_cur_fixed_value = 1.0;
    EXPECT_DOUBLE_EQ(width(1, ' '), e);
}

// A sink that records what a glyph draws.
struct Recorded {
    std::vector<std::vector<std::pair<double, double>>> strokes;
    std::vector<std::pair<double, double>> filled;
    int fills = 0;
};
Recorded *g_rec = nullptr;
const GlyphSink kRecorder = {
    [](PlotState *, double x, double y) { g_rec->strokes.push_back({{x, y}}); },
    [](PlotState *, double x, double y) { g_rec->strokes.back().push_back({x, y}); },
    [](PlotState *, const double *x, const double *y, int n) {
        ++g_rec->fills;
        g_rec->filled.clear();
        for (int i = 0; i < n; ++i) g_rec->filled.push_back({x[i], y[i]});
    },
};

TEST_F(VectorFonts, StrokesAreScaledSlantedAndRotatedAroundThePen)
{
    Recorded rec;
    g_rec = &rec;
    complx();
    text(22);  // scales 21/20 and 1
    s->text_measure_only = 0;
    s->text_pen_pos[0] = 100;
    s->text_pen_pos[1] = 200;
    salfpa(s, 1);
    double w = vector_glyph(s, 1, 'A' - 31, &kRecorder);
    EXPECT_DOUBLE_EQ(w, 18 * 21.0 / 20);
    ASSERT_FALSE(rec.strokes.empty());
    bool apex = false;
    double max_x = 0;
    for (auto &st : rec.strokes)
        for (auto &p : st) {
            apex = apex || (std::fabs(p.first - (100 + 9 * 1.05)) < 1e-9 && std::fabs(p.second - (200 - 21)) < 1e-9);
            max_x = std::max(max_x, p.first);
        }
    EXPECT_TRUE(apex);
    EXPECT_DOUBLE_EQ(max_x, 100 + 18 * 1.05);

    // Text angle 90 degrees (the text runs up the page, "up" points left),
    // slanted, and raised by a script offset.
    rec.strokes.clear();
    s->text_angle_sin = 1.0;
    s->text_angle_cos = 0.0;
    s->text_cur_slant = 0.5;
    s->text_script_offset = 2.0;
    vector_glyph(s, 1, 'A' - 31, &kRecorder);
    apex = false;
    for (auto &st : rec.strokes)
        for (auto &p : st) {
            double X = 9 * 1.05 + 21 * 0.5, Y = 21;
            double bx = 100 - 2.0, by = 200;
            apex = apex || (std::fabs(p.first - (bx - Y)) < 1e-9 && std::fabs(p.second - (by - X)) < 1e-9);
        }
    EXPECT_TRUE(apex);

    // Measuring draws nothing.
    rec.strokes.clear();
    s->text_measure_only = 1;
    vector_glyph(s, 1, 'A' - 31, &kRecorder);
    EXPECT_TRUE(rec.strokes.empty());
    g_rec = nullptr;
}

TEST_F(VectorFonts, OutlineGlyphsAreJoinedIntoOnePolygonForFilling)
{
    Recorded rec;
    g_rec = &rec;
    helve();
    text(201);  // one plot unit per font unit
    s->text_measure_only = 0;
    salfpa(s, 1);
    vector_glyph(s, 1, 'A' - 31, &kRecorder);
    ASSERT_EQ(rec.strokes.size(), 2u);  // outer contour and the counter
    EXPECT_EQ(rec.fills, 1);
    size_t n0 = rec.strokes[0].size(), n1 = rec.strokes[1].size();
    ASSERT_EQ(rec.filled.size(), n0 + n1 + 1);
    EXPECT_EQ(rec.strokes[0].front(), rec.strokes[0].back());  // closed
    EXPECT_EQ(rec.filled.back(), rec.strokes[0].back());       // the bridge back
    EXPECT_EQ(rec.filled[n0], rec.strokes[1].front());

    // Greek in helve is a stroke alphabet: no filling.
    rec = Recorded{};
    s->font_params_alphabet = 0;
    text(41);
    s->text_measure_only = 0;
    vector_glyph(s, 2, 'a' - 31, &kRecorder);
    EXPECT_FALSE(rec.strokes.empty());
    EXPECT_EQ(rec.fills, 0);
    g_rec = nullptr;
}

TEST(PsItalicCompanions, TableOfNames)
{
    EXPECT_STREQ(ps_italic_companion(0), "Times-Italic");
    EXPECT_STREQ(ps_italic_companion(9), "Helvetica-Narrow-BoldOblique");
    EXPECT_STREQ(ps_italic_companion(32), "Palatino-BoldItalic");
    for (int i : {-1, 2, 3, 31, 33, 34, 35}) EXPECT_EQ(ps_italic_companion(i), nullptr) << i;
}

} // namespace
