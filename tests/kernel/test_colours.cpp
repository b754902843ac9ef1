// Colours: the built-in tables, the conversions and the colour routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/colours.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// These three read table entries, which hold red in bits 16 to 23, green in bits 8 to 15 and blue
// in the low byte. Explicit colours, marked by 1 in the top byte, hold their components the other
// way round with red lowest, so these helpers don't fit them.
int red(int32_t e) { return (e >> 16) & 255; }
int green(int32_t e) { return (e >> 8) & 255; }
int blue(int32_t e) { return e & 255; }

TEST(ColourTables, TempEntriesFollowTheirFormulas)
{
    // The rows sit on both sides of each change of formula: green starts to rise after 120, red
    // stays at 255 from 150 and blue starts to rise after 190.
    struct Case {
        int i, r, g, b;
    } cases[] = {
        {0, 0, 0, 0},       {1, 2, 0, 0},        {119, 202, 0, 0},     {120, 204, 0, 0},
        {149, 253, 55, 0},  {150, 255, 57, 0},   {189, 255, 130, 0},   {190, 255, 132, 0},
        {200, 255, 151, 39}, {254, 255, 253, 251}, {255, 255, 255, 255},
    };
    for (const Case &c : cases) EXPECT_EQ(vx_temp_entry(c.i), table_entry(c.r, c.g, c.b)) << c.i;
    // Every entry, from the formulas written out in integers: 1.7 i rounded,
    // (i - 120) 17 / 9 rounded, (i - 190) 51 / 13 rounded.
    for (int i = 0; i < 256; ++i) {
        // Adding half the divisor before the integer division rounds to nearest: entry 1 gives 22
        // / 10 = 2 for 1.7, and entry 149 gives 2538 / 10 = 253.
        const int r = i > 149 ? 255 : (17 * i + 5) / 10;
        // The divisor 9 is odd, so numerator and divisor are doubled to add exactly one half in
        // integers. Entry 149 gives (986 + 9) / 18 = 55 for 54.78.
        const int g = i < 120 ? 0 : (2 * 17 * (i - 120) + 9) / 18;
        // The same doubling for the divisor 13: entry 200 gives (1020 + 13) / 26 = 39 for 39.23.
        const int b = i < 190 ? 0 : (2 * 51 * (i - 190) + 13) / 26;
        EXPECT_EQ(vx_temp_entry(i), table_entry(r, g, b)) << i;
    }
}

// The fixed rows of RAIN and SPEC, and straight ramps between them.
void check_ramps(const std::array<int32_t, 256> &t, const std::vector<std::pair<int, int32_t>> &rows)
{
    // Black and white at the two ends belong to no ramp. The rows passed in run from 1 to 254, so
    // the loops below don't reach these entries.
    EXPECT_EQ(t[0], 0x000000);
    EXPECT_EQ(t[255], 0xFFFFFF);
    for (const auto &[i, e] : rows) EXPECT_EQ(t[i], e) << "row " << i;
    // Each pair of neighbouring rows bounds one ramp. The row numbers must rise strictly, because
    // their difference is the divisor of the interpolation.
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        const int a = rows[k].first, b = rows[k + 1].first;
        for (int i = a; i <= b; ++i) {
            for (int shift : {16, 8, 0}) {
                const double ca = (rows[k].second >> shift) & 255, cb = (rows[k + 1].second >> shift) & 255;
                // Between rows 1 and 5 of RAIN red goes from 34 to 47, so entry 3 should be 34 +
                // 13 * 2 / 4 = 40.5. The bound of 0.5 is inclusive, so both 40 and 41 pass and the
                // direction of rounding a tie is left open.
                const double want = ca + (cb - ca) * (i - a) / (b - a);
                EXPECT_LE(std::fabs(((t[i] >> shift) & 255) - want), 0.5) << "entry " << i;
            }
        }
    }
}

TEST(ColourTables, RainbowAndSpectrumRows)
{
    check_ramps(vx_table_rain, {{1, 0x220044}, {5, 0x2F005E}, {13, 0x3300AA}, {26, 0x1100FF}, {30, 0x0000FF},
                                {64, 0x0084FF}, {96, 0x00FFFF}, {128, 0x00FF52}, {138, 0x00FF00}, {160, 0x7BFF00},
                                {192, 0xFFFF00}, {224, 0xFF7B00}, {254, 0xFF0000}});
    check_ramps(vx_table_spec,
                {{1, 0xFF00FF}, {52, 0x0000FF}, {102, 0x00FFFF}, {153, 0x00FF00}, {204, 0xFFFF00}, {254, 0xFF0000}});
    // SPEC moves in steps of about 5.
    for (int i = 2; i <= 254; ++i) {
        // The loop starts at 2 and ends at 254 because black at 0 and white at 255 are jumps and
        // not part of the spectrum.
        const int32_t a = vx_table_spec[i - 1], b = vx_table_spec[i];
        // Along each ramp one channel moves by 255. Over the 51 entries from 1 to 52 that is
        // exactly 5 an entry; over the 50 entries from 52 to 102 it is 5.1, hence an occasional
        // step of 6.
        const int step = std::abs(red(a) - red(b)) + std::abs(green(a) - green(b)) + std::abs(blue(a) - blue(b));
        EXPECT_GE(step, 5) << i;
        EXPECT_LE(step, 6) << i;
    }
}

TEST(ColourConversions, ExplicitColoursFromFractions)
{
    // An explicit colour is 1 in the top byte, then blue, green and red. Here 1.0 becomes FF in
    // the low byte and 0.5 becomes 127.5, rounded up to 80 hexadecimal.
    EXPECT_EQ(intrgb(1.0, 0.5, 0.0), 0x010080FF);
    EXPECT_EQ(intrgb(0.0, 0.0, 1.0), 0x01FF0000);
    // Fractions up to 0.001 outside 0 to 1 are accepted and clamped: red becomes 0, green 255, and
    // 0.2 gives 51, which is 33 hexadecimal. The next two lines go just past that margin and get
    // -1.
    EXPECT_EQ(intrgb(-0.001, 1.001, 0.2), 0x0133FF00);
    EXPECT_EQ(intrgb(-0.0011, 0.0, 0.0), -1);
    EXPECT_EQ(intrgb(0.0, 1.0011, 0.0), -1);
    // NaN compares false with every bound, so a range check that only looks for values too small
    // or too large would let it through.
    EXPECT_EQ(intrgb(0.0, 0.0, NAN), -1);
}

// For kind 'H' the input is hue, saturation and value and the output is red, green and blue; for
// the other kind the two triples change places. Hue is in degrees, as hsvrgb and rgbhsv take and
// give it.
struct Reference {
    char kind;
    double in[3], out[3];
};

std::vector<Reference> colorsys_cases()
{
    std::vector<std::string> lines;
    std::vector<Reference> cases;
    // An empty result means that the reference could not be run, and the caller turns it into a
    // skipped test instead of a failure.
    if (!run_python_reference("tests/kernel/colorsys_reference.py", "7 400", lines)) return cases;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        Reference r{};
        std::string v[6];
        in >> r.kind >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
        for (int k = 0; k < 3; ++k) {
            // The fields are read as words and converted by strtod, which also takes spellings
            // such as hexadecimal floating point that stream extraction may not.
            r.in[k] = std::strtod(v[k].c_str(), nullptr);
            r.out[k] = std::strtod(v[k + 3].c_str(), nullptr);
        }
        cases.push_back(r);
    }
    return cases;
}

TEST(ColourConversions, HsvAndRgbAgreeWithPythonColorsys)
{
    const std::vector<Reference> cases = colorsys_cases();
    if (cases.empty()) GTEST_SKIP() << "no Python interpreter";
    record_at_level(0);
    int hsv = 0, rgb = 0;
    for (const Reference &c : cases) {
        // No component or hue can be -1 here, so an output the routine fails to write shows up as
        // a mismatch.
        double o[3] = {-1, -1, -1};
        if (c.kind == 'H') {
            hsvrgb(c.in[0], c.in[1], c.in[2], &o[0], &o[1], &o[2]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[k], c.out[k], 1e-12) << c.in[0] << " " << c.in[1] << " " << c.in[2];
            ++hsv;
        } else {
            rgbhsv(c.in[0], c.in[1], c.in[2], &o[0], &o[1], &o[2]);
            // Our hue lies in (0, 360] where Python's lies in [0, 360): red
            // is 360 here and 0 there. A grey has hue 0 in both.
            const double want_h = (c.out[0] == 0.0 && o[1] != 0.0) ? 360.0 : c.out[0];
            EXPECT_NEAR(o[0], want_h, 1e-9) << c.in[0] << " " << c.in[1] << " " << c.in[2];
            EXPECT_NEAR(o[1], c.out[1], 1e-12);
            EXPECT_NEAR(o[2], c.out[2], 1e-12);
            ++rgb;
        }
    }
    // The counts keep the test from passing on a reference that printed only a few lines or only
    // one kind of conversion.
    EXPECT_GT(hsv, 400);
    EXPECT_GT(rgb, 400);
}

TEST(ColourConversions, HsvEdgesAndBounds)
{
    PlotState *s = record_at_level(0);
    double r, g, b, h, sat, v;
    rgbhsv(1, 1, 0, &h, &sat, &v);
    EXPECT_EQ(h, 60.0);
    EXPECT_EQ(sat, 1.0);
    EXPECT_EQ(v, 1.0);
    hsvrgb(60, 1, 1, &r, &g, &b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 0.0);
    rgbhsv(1, 0, 0, &h, &sat, &v);
    EXPECT_EQ(h, 360.0);
    // With equal components the hue is undefined; the routine settles on 0 for both hue and
    // saturation. Pure red just above gives 360, so a hue of 0 marks a grey.
    rgbhsv(0.3, 0.3, 0.3, &h, &sat, &v);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(sat, 0.0);
    hsvrgb(360, 1, 1, &r, &g, &b); // the same as 0
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);

    // The tolerances are single-precision constants; just outside them the
    // call warns and writes nothing.
    struct Bad {
        // The three numbers are hue, saturation and value when hsv is set, and red, green and blue
        // otherwise. Each row has exactly one argument out of bounds.
        double a, b, c;
        bool hsv;
    } bad[] = {
        {-0.00011, 0.5, 0.5, true}, {360.0002, 0.5, 0.5, true}, {10, 1.00011, 0.5, true}, {10, 0.5, NAN, true},
        {-0.00011, 0.5, 0.5, false}, {0.5, 1.0001002, 0.5, false},
    };
    for (const Bad &c : bad) {
        // The marker lies outside every valid result, so finding it afterwards proves that the
        // refused call left its output alone.
        r = g = b = -7;
        const std::string out = capture_stdout([&] {
            if (c.hsv)
                hsvrgb(c.a, c.b, c.c, &r, &g, &b);
            else
                rgbhsv(c.a, c.b, c.c, &r, &g, &b);
        });
        // Only the common start of the message is compared, since the routine name that follows
        // differs between the two calls.
        EXPECT_NE(out.find("Warning 2: Incorrect parameter in "), std::string::npos) << c.a << " " << c.b;
        EXPECT_EQ(r, -7);
    }
    // Inside the tolerances the call works.
    hsvrgb(360.0000999, 1.0000999, 1.0000999, &r, &g, &b);
    // A value slightly above 1 passes through without being clamped: a result of exactly 1.0 would
    // miss by 1e-4, far more than the 1e-6 allowed here.
    EXPECT_NEAR(r, 1.0001, 1e-6);
    rgbhsv(1.0001, 0.5, 0.5, &h, &sat, &v);
    EXPECT_NEAR(v, 1.0001, 1e-9);
    EXPECT_EQ(s->plot_level, 0);
}

TEST(ColourModes, ClrmodOnlyAtLevelZero)
{
    PlotState *s = record_at_level(0);
    clrmod("FULL");
    EXPECT_EQ(s->colour_mode, 1);
    // Keywords are accepted in either case.
    clrmod("cont");
    EXPECT_EQ(s->colour_mode, 2);
    const std::string bad = capture_stdout([] { clrmod("HALF"); });
    EXPECT_EQ(bad, " <<<< Warning 2: Incorrect parameter in clrmod!   (HALF)\n");
    EXPECT_EQ(s->colour_mode, 2);
    // This works on the same record that s points to. The mode set above must survive the change
    // of level, so that the check after the refused call still finds 2.
    record_at_level(1);
    const std::string level = capture_stdout([] { clrmod("NONE"); });
    EXPECT_EQ(level, " <<<< Warning 3: Incorrect level in clrmod!   ( 1)\n");
    EXPECT_EQ(s->colour_mode, 2);
    s->plot_level = 0;
    clrmod("NONE");
    EXPECT_EQ(s->colour_mode, 0);
}

// End a plot without the end-of-run protocol.
void end_plot()
{
    // The protocol has to be switched off before vxlfin, the call that ends the run.
    errmod("PROT", "OFF");
    vxlfin();
}

// ---- Loading the built-in tables --------------------------------------------

// Tests that work on the record at level 1 leave it at level 0 without a
// device.
class ColourOnDevice : public ::testing::Test {
protected:
    // The tests share one record, and gtest runs this even when an ASSERT ends a test early.
    // Without it a later test could start at level 1 with a device code whose device was never
    // opened.
    void TearDown() override
    {
        PlotState *s = record_at_level(0);
        s->dev_code = 0;
    }
};

// The 1 in the top byte is what tells an explicit colour from a table index: 0x01000000 is black
// itself, while plain 0 means entry 0 of the table, whatever that holds.
constexpr int32_t W = 0x01FFFFFF; // explicit white
constexpr int32_t K = 0x01000000; // explicit black

// A level-1 record on a device, with the table entries set to a marker so
// that entries a table keeps can be told apart.
PlotState *device_record(int32_t code, int bits, int background)
{
    // No device is opened: the routines see only these fields. All of them are set on each call,
    // so a case doesn't depend on the one before it.
    PlotState *s = record_at_level(1);
    s->dev_code = code;
    s->dev_bits_per_pixel = bits;
    s->dev_background_mode = background;
    // A nonzero value stands for a table supplied before the plot began and still to be taken up;
    // see MyvltBeforeThePlotSurvivesItsStart.
    s->colour_table_pending = 0;
    for (int i = 0; i < 256; ++i) s->colour_table[i] = 0x123456;
    return s;
}

TEST_F(ColourOnDevice, NineTablesOnPaperScreenTrueColourEightBitAndWhiteBackground)
{
    struct Device {
        const char *label;
        int32_t code;
        int bits, background;
    };
    // Background mode 2 changes the result on the screen and in PDF but not on POST: RAIN on "POST
    // mode 2" expects the same values as on plain POST.
    const Device post{"POST", DEV_POST, 24, 0}, screen{"screen", DEV_XWND, 24, 0}, meta{"VXMF 8-bit", DEV_VXMF, 8, 0},
        pscl{"PSCL", DEV_PSCL, 24, 0}, white{"white screen", DEV_XWND, 24, 2}, cgm{"CGM", DEV_CGM, 24, 0},
        java{"JAVA", DEV_JAVA, 24, 0}, pdf_white{"white PDF", DEV_PDF, 24, 2}, raster8{"8-bit raster", DEV_PNG, 8, 2},
        post_white{"POST mode 2", DEV_POST, 24, 2};
    // fg, bg, low and high are table indices, whereas first, last, whit and blac are colours. RAIN
    // holds the same entries on POST and on a screen, but on paper the foreground is entry 0
    // (black) and on the screen entry 255 (white).
    struct Case {
        const char *table;
        Device dev;
        int32_t first, last; // entry 0 and the table's last entry (1, 15 or 255)
        int fg, bg, low, high, range0, range1;
        int32_t whit, blac;
    } cases[] = {
        {"SMAL", post, 0xFFFFFF, 0x000000, 1, 0, 0, 9, 1, 8, K, K},
        {"SMAL", screen, 0x000000, 0xFFFFFF, 1, 0, 0, 9, 1, 8, W, W},
        {"SMAL", meta, 0x000000, 0xFFFFFF, 1, 0, 0, 9, 1, 8, W, W},
        {"SMAL", white, 0xFFFFFF, 0x000000, 1, 0, 9, 0, 1, 8, K, K},
        {"RAIN", post, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, K},
        {"RAIN", screen, 0x000000, 0xFFFFFF, 255, 0, 0, 255, 1, 254, W, K},
        {"RAIN", pscl, 0x000000, 0xFFFFFF, 255, 0, 0, 255, 1, 254, W, K},
        {"RAIN", white, 0xFFFFFF, 0x000000, 255, 0, 255, 0, 1, 254, K, W},
        {"RAIN", cgm, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, K, K},
        {"RAIN", java, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, K},
        {"RAIN", pdf_white, 0xFFFFFF, 0x000000, 255, 0, 255, 0, 1, 254, K, W},
        {"RAIN", post_white, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, K},
        {"SPEC", post, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, K},
        {"SPEC", meta, 0x000000, 0xFFFFFF, 255, 0, 0, 255, 1, 254, W, K},
        {"SPEC", white, 0xFFFFFF, 0x000000, 255, 0, 255, 0, 1, 254, K, W},
        {"GREY", post, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, W},
        {"GREY", screen, 0x000000, 0xFFFFFF, 255, 0, 0, 255, 1, 254, W, W},
        {"GREY", white, 0xFFFFFF, 0x000000, 255, 0, 255, 0, 1, 254, K, K},
        {"GREY", cgm, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, K, W},
        {"RRAI", post, 0xFFFFFF, 0x000000, 255, 0, 0, 255, 1, 254, K, K},
        {"RRAI", screen, 0xFFFFFF, 0x000000, 0, 255, 0, 255, 1, 254, W, K},
        {"RRAI", meta, 0xFFFFFF, 0x000000, 255, 0, 0, 255, 1, 254, K, W},
        {"RRAI", pscl, 0xFFFFFF, 0x000000, 0, 255, 0, 255, 1, 254, W, K},
        {"RRAI", white, 0x000000, 0xFFFFFF, 0, 255, 255, 0, 1, 254, K, W},
        {"RSPE", post, 0xFFFFFF, 0x000000, 255, 0, 0, 255, 1, 254, K, K},
        {"RSPE", raster8, 0x000000, 0xFFFFFF, 255, 0, 255, 0, 1, 254, W, K},
        {"RGRE", post, 0xFFFFFF, 0x000000, 255, 0, 0, 255, 1, 254, K, K},
        {"RGRE", screen, 0xFFFFFF, 0x000000, 0, 255, 0, 255, 1, 254, W, W},
        {"RGRE", meta, 0xFFFFFF, 0x000000, 255, 0, 0, 255, 1, 254, W, W},
        {"RGRE", white, 0x000000, 0xFFFFFF, 0, 255, 255, 0, 1, 254, K, K},
        {"VGA", post, 0xFFFFFF, 0x000000, 15, 0, 0, 15, 1, 14, K, W},
        {"VGA", screen, 0x000000, 0xFFFFFF, 15, 0, 0, 15, 1, 14, W, K},
        {"VGA", white, 0xFFFFFF, 0x000000, 15, 0, 15, 0, 1, 14, K, W},
        {"TEMP", post, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, W, K},
        {"TEMP", screen, 0x000000, 0xFFFFFF, 255, 0, 0, 255, 1, 254, W, K},
        {"TEMP", cgm, 0x000000, 0xFFFFFF, 0, 255, 0, 255, 1, 254, K, K},
        {"TEMP", white, 0xFFFFFF, 0x000000, 255, 0, 255, 0, 1, 254, K, W},
    };
    for (const Case &c : cases) {
        PlotState *s = device_record(c.dev.code, c.dev.bits, c.dev.background);
        setvlt(c.table);
        const std::string at = std::string(c.table) + " on " + c.dev.label;
        // For SMAL the partner of entry 0 is entry 1, its foreground, although the table reaches
        // up to 9. These are the same pairs that revscr exchanges.
        const int last = std::strcmp(c.table, "SMAL") == 0 ? 1 : std::strcmp(c.table, "VGA") == 0 ? 15 : 255;
        EXPECT_EQ(s->colour_table[0], c.first) << at;
        EXPECT_EQ(s->colour_table[last], c.last) << at;
        EXPECT_EQ(s->colour_foreground, c.fg) << at;
        EXPECT_EQ(s->colour_background, c.bg) << at;
        EXPECT_EQ(s->colour_index_low, c.low) << at;
        EXPECT_EQ(s->colour_index_high, c.high) << at;
        EXPECT_EQ(s->colour_range[0], c.range0) << at;
        EXPECT_EQ(s->colour_range[1], c.range1) << at;
        EXPECT_EQ(s->colour_named[NAMED_WHIT], c.whit) << at;
        EXPECT_EQ(s->colour_named[NAMED_BLAC], c.blac) << at;
        // Loading a table also makes its foreground the current colour, so a colour chosen earlier
        // doesn't outlast setvlt.
        EXPECT_EQ(s->colour_current, c.fg) << at;
        // The 30 curve colours repeat the eight named ones: element 8 takes named colour 0 again
        // and element 29 takes colour 5. ASSERT stops at the first difference instead of reporting
        // up to 30 of them.
        for (int k = 0; k < 30; ++k) ASSERT_EQ(s->curve_colour_cycle[k], s->colour_named[k % 8]) << at;
    }
}

TEST_F(ColourOnDevice, EntriesOfEachTable)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("RAIN");
    EXPECT_EQ(getvlt(), std::string("RAIN"));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->colour_table[i], vx_table_rain[i]);
    setvlt("rspec");
    EXPECT_EQ(getvlt(), std::string("RSPEC"));
    // The reversed tables are the plain ones read from the end, so entry 0 is white and entry 255
    // black. This holds as it stands because the record has background mode 0, where the ends are
    // not exchanged.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->colour_table[i], vx_table_spec[255 - i]);
    setvlt("GREY");
    // Multiplying by 0x010101 copies i into all three bytes: 128 becomes 0x808080.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->colour_table[i], i * 0x010101);
    setvlt("TEMP");
    EXPECT_EQ(getvlt(), std::string("TEMP"));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->colour_table[i], vx_temp_entry(i));
    EXPECT_EQ(s->colour_table[200], table_entry(255, 151, 39));

    // SMAL and VGA keep the entries above their own.
    s = device_record(DEV_XWND, 24, 0);
    setvlt("VGA");
    EXPECT_EQ(s->colour_table[6], 0xAA5500);
    EXPECT_EQ(s->colour_table[16], 0x123456);
    EXPECT_EQ(getvlt(), std::string("VGA"));
    setvlt("SMAL");
    EXPECT_EQ(s->colour_table[6], 0xFF8000);
    EXPECT_EQ(s->colour_table[9], 0x5555FF);
    EXPECT_EQ(getvlt(), std::string("SMALL"));

    // Four letters are enough to select a table, but getvlt answers with the full name. The order
    // of both lists matters, as the position is also the expected colour_table_id.
    const char *names[] = {"SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE", "RGRE", "VGA", "TEMP"};
    const char *want[] = {"SMALL", "RAIN", "SPEC", "GREY", "RRAIN", "RSPEC", "RGREY", "VGA", "TEMP"};
    for (int i = 0; i < 9; ++i) {
        setvlt(names[i]);
        EXPECT_EQ(s->colour_table_id, i);
        EXPECT_STREQ(getvlt(), want[i]);
    }

    const std::string out = capture_stdout([] { setvlt("GRAY"); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in setvlt!   (GRAY)\n");
    // The refused name leaves the table of the last loop step, TEMP with id 8, in force.
    EXPECT_EQ(s->colour_table_id, 8);
    s->plot_level = 0;
    EXPECT_EQ(capture_stdout([] { EXPECT_EQ(getvlt(), nullptr); }),
              " <<<< Warning 3: Incorrect level in getvlt!   ( 0)\n");
}

// ---- Colour routines ------------------------------------------------------------

TEST_F(ColourOnDevice, NamedColoursForegroundBackgroundGrayAndHalf)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("RAIN");
    // The expected values are of two sorts: RED, BLAC and the like give explicit colours, while
    // FORE and BACK give the table indices of the foreground and background, 255 and 0 for RAIN on
    // a screen.
    struct Case {
        const char *name;
        int32_t want;
    } cases[] = {{"RED", 0x010000FF}, {"oran", 0x010080FF}, {"BLAC", K}, {"WHITE", W}, {"FORE", 255}, {"BACK", 0},
                 {"GRAY", 0x01808080}};
    for (const Case &c : cases) {
        color(c.name);
        EXPECT_EQ(getclr(), c.want) << c.name;
    }
    // HALF: halfway between the current colour and the background colour.
    color("WHIT");
    color("HALF");
    // The background is entry 0, black, so each component of white becomes 127.5, rounded up to
    // 128. HALF on red likewise keeps only red, at 128.
    EXPECT_EQ(getclr(), 0x01808080);
    color("RED");
    color("HALF");
    EXPECT_EQ(getclr(), 0x01000080);
    double r, g, b;
    getrgb(&r, &g, &b);
    // The colour is kept as bytes, so reading it back gives the byte over 255 and the comparison
    // can be exact.
    EXPECT_EQ(r, 128 / 255.0);
    EXPECT_EQ(g, 0.0);

    const std::string out = capture_stdout([] { color("PINK"); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in color!   (PINK)\n");
    EXPECT_EQ(getclr(), 0x01000080);
}

TEST_F(ColourOnDevice, SetclrSetrgbAndTheirBounds)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("RAIN");
    setclr(1000); // no upper bound: devices take it modulo 256
    EXPECT_EQ(s->colour_current, 1000);
    double r, g, b;
    getrgb(&r, &g, &b);
    // 1000 modulo 256 is 232, between rows 224 and 254 of RAIN, which both have red 255. So r is
    // exactly 1 and the product needs no tolerance.
    EXPECT_EQ(r * 255, (vx_table_rain[1000 % 256] >> 16) & 255);
    setrgb(1.0, 0.5, 0.0);
    EXPECT_EQ(getclr(), 0x010080FF);
    // The three refused calls must leave the colour set just above; the last check of the test
    // relies on that.
    const std::string out = capture_stdout([] {
        setclr(-1);
        setrgb(1.002, 0, 0);
        setrgb(0, 0, -0.0011);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in setclr!   ( -1)\n"
                   " <<<< Warning 2: Incorrect parameter in setrgb!\n"
                   " <<<< Warning 2: Incorrect parameter in setrgb!\n");
    EXPECT_EQ(getclr(), 0x010080FF);
}

TEST_F(ColourOnDevice, SetindGetindAndExplicitColours)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("RAIN");
    setind(7, 1.0, 0.5, 0.2);
    // The fractions become 255, 128 and 51. A read-back returns 128 / 255 and not the 0.5 that was
    // given.
    EXPECT_EQ(s->colour_table[7], table_entry(255, 128, 51));
    double r = -1, g = -1, b = -1;
    getind(7, &r, &g, &b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 128 / 255.0);
    EXPECT_EQ(b, 51 / 255.0);
    // An explicit colour gives its own components whatever the table holds.
    getind(0x01336699, &r, &g, &b);
    // The low byte of an explicit colour is red, so 0x01336699 has red 99, green 66 and blue 33,
    // all hexadecimal.
    EXPECT_EQ(r, 0x99 / 255.0);
    EXPECT_EQ(g, 0x66 / 255.0);
    EXPECT_EQ(b, 0x33 / 255.0);

    r = g = b = -1;
    const std::string out = capture_stdout([&] {
        setind(256, 0, 0, 0);
        // Unlike setrgb, setind has no margin around 0 to 1: an excess of 1e-9 is enough for a
        // refusal. The warning then carries no number, since the index itself was valid.
        setind(3, 0, 1.0 + 1e-9, 0);
        getind(-1, &r, &g, &b);
        getind(256, &r, &g, &b);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in setind!   ( 256)\n"
                   " <<<< Warning 2: Incorrect parameter in setind!\n"
                   " <<<< Warning 2: Incorrect parameter in getind!   ( -1)\n"
                   " <<<< Warning 2: Incorrect parameter in getind!   ( 256)\n");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s->colour_table[3], vx_table_rain[3]);
}

TEST_F(ColourOnDevice, NearestIndexAndTies)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("SMAL");
    EXPECT_EQ(indrgb(1, 0, 0), 2);
    EXPECT_EQ(indrgb(1, 0.5, 0), 6);
    // SMAL searches its nine entries only, VGA its sixteen.
    s->colour_table[100] = 0xFF0001;
    // A blue of 0.004 is 1.02 in bytes, so entry 100 would match exactly. Getting 2 shows that the
    // search stopped before it. indrgb takes fractions and qqgidx bytes, so each check is made
    // through both.
    EXPECT_EQ(indrgb(1, 0, 0.004), 2);
    EXPECT_EQ(qqgidx(s, 255, 0, 1), 2);
    setvlt("VGA");
    // 0.6667 and 0.3333 come to 170 and 85 in bytes, that is AA and 55, the components of entry 6.
    EXPECT_EQ(indrgb(0.6667, 0.3333, 0), 6);
    EXPECT_EQ(qqgidx(s, 0xAA, 0x55, 0), 6);

    // Equal distances: the lowest index wins, in both searches.
    setvlt("GREY");
    s->colour_table[40] = table_entry(100, 0, 0);
    s->colour_table[30] = table_entry(0, 0, 100);
    s->colour_table[0] = table_entry(0, 0, 0);
    EXPECT_EQ(indrgb(0, 0, 0), 0);
    s->colour_table[0] = 0xFFFFFF;
    // Everything is white before the three candidates go in, so only they compete. Each lies 100
    // from black in a different channel, and index 30 can win only if the channels count alike and
    // the first of equals is kept.
    for (int i = 1; i < 256; ++i) s->colour_table[i] = 0xFFFFFF;
    s->colour_table[40] = table_entry(100, 0, 0);
    s->colour_table[30] = table_entry(0, 0, 100);
    s->colour_table[200] = table_entry(0, 100, 0);
    EXPECT_EQ(indrgb(0, 0, 0), 30);
    EXPECT_EQ(qqgidx(s, 0, 0, 0), 30);
    // An exact match ends qqgidx's scan but never beats a lower index.
    s->colour_table[50] = table_entry(10, 10, 10);
    s->colour_table[60] = table_entry(10, 10, 10);
    EXPECT_EQ(qqgidx(s, 10, 10, 10), 50);
    EXPECT_EQ(indrgb(10 / 255.0, 10 / 255.0, 10 / 255.0), 50);

    const std::string out = capture_stdout([] { EXPECT_EQ(indrgb(1.1, 0, 0), -1); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in indrgb!\n");
}

TEST_F(ColourOnDevice, RevscrExchangesTheBackgroundEntry)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    struct Case {
        const char *table;
        // The index of the entry that changes places with entry 0.
        int other;
    } cases[] = {{"SMAL", 1}, {"VGA", 15}, {"RAIN", 255}, {"TEMP", 255}};
    for (const Case &c : cases) {
        setvlt(c.table);
        // Both values are copied first because revscr overwrites the table in place.
        const int32_t a = s->colour_table[0], b = s->colour_table[c.other];
        revscr();
        EXPECT_EQ(s->colour_table[0], b) << c.table;
        EXPECT_EQ(s->colour_table[c.other], a) << c.table;
    }
}

TEST_F(ColourOnDevice, MyvltChecksEveryEntryAndSendsTheTable)
{
    PlotState *s = device_record(DEV_XWND, 24, 0);
    setvlt("RAIN");
    // The arrays are read by column, one entry per position: entry 2 is (0, 0.2, 1), which becomes
    // (0, 51, 255). Entries past the count keep what they had.
    const double r[3] = {1.0, 0.5, 0.0}, g[3] = {0.0, 0.5, 0.2}, b[3] = {0.0, 0.5, 1.0};
    myvlt(r, g, b, 3);
    EXPECT_EQ(s->colour_table[0], 0xFF0000);
    EXPECT_EQ(s->colour_table[1], 0x808080);
    EXPECT_EQ(s->colour_table[2], table_entry(0, 51, 255));
    EXPECT_EQ(s->colour_table[3], vx_table_rain[3]);
    EXPECT_EQ(s->colour_table_pending, 0);
    // Only the second element is bad. The first would have changed entry 0, so the final check
    // that entry 0 is still 0xFF0000 shows that the whole array is tested before anything is
    // stored.
    const double bad[3] = {0.5, -0.01, 0.5};
    const std::string out = capture_stdout([&] {
        myvlt(bad, g, b, 3);
        myvlt(r, g, b, 0);
        // The arrays hold three elements, so a count of 257 has to be refused before any of them
        // is read.
        myvlt(r, g, b, 257);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in myvlt!\n"
                   " <<<< Warning 2: Incorrect parameter in myvlt!   ( 0)\n"
                   " <<<< Warning 2: Incorrect parameter in myvlt!   ( 257)\n");
    EXPECT_EQ(s->colour_table[0], 0xFF0000);
}

// A table given before the plot is the plot's first table; the next setvlt
// loads a built-in one again.
TEST(ColourRoutines, MyvltBeforeThePlotSurvivesItsStart)
{
    // Real plots are started and ended here, so the body runs in a child process with its own
    // state and directory. The exit code is 0 only if every check held.
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VIRT");
        vxlini();
        // SPEC differs from the default table of this device, so its entries remaining above the
        // user's ten show that the next vxlini loaded no table over them.
        setvlt("SPEC");
        end_plot();
        double rr[10], gg[10], bb[10];
        for (int i = 0; i < 10; ++i) rr[i] = gg[i] = bb[i] = i / 9.0;
        myvlt(rr, gg, bb, 10);
        vxlini();
        PlotState *s = record_at_level(1);
        int bad = 0;
        // Adding 4 before dividing by 9 rounds i * 255 / 9 to nearest: entry 1 is 259 / 9 = 28 and
        // entry 5 is 1279 / 9 = 142.
        for (int i = 0; i < 10; ++i) bad += s->colour_table[i] != static_cast<int>((i * 255 + 4) / 9) * 0x010101;
        for (int i = 10; i < 256; ++i) bad += s->colour_table[i] != vx_table_spec[i];
        // The table name is the device's default even though the entries are the user's, and the
        // start of the plot has used up the pending mark.
        if (std::strcmp(getvlt(), "RAIN") != 0 || s->colour_table_pending != 0) bad += 100;
        setvlt("RAIN");
        bad += s->colour_table[5] != vx_table_rain[5] ? 1000 : 0;
        end_plot();
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(ColourRoutines, EveryPlotStartsWithTheDefaultTable)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        int bad = 0;
        struct Case {
            const char *device;
            const char *table;
            int foreground;
        } cases[] = {{"POST", "RGREY", 255}, {"VIRT", "RAIN", 255}, {"PDF", "RAIN", 255}, {"CGM", "RAIN", 0}};
        for (const Case &c : cases) {
            metafl(c.device);
            // Each device is opened twice under the same file name, and DELE lets the second plot
            // replace the file of the first.
            filmod("DELE");
            vxlini();
            // The first plot ends with a table and a foreground that are no device's default, so
            // the second start has to set both again to pass.
            setvlt("VGA");
            color("RED");
            reset("COLO"); // the foreground of VGA again
            if (getclr() != 15) ++bad;
            end_plot();
            vxlini();
            if (std::strcmp(getvlt(), c.table) != 0 || getclr() != c.foreground) {
                std::printf("%s: %s %d\n", c.device, getvlt(), getclr());
                ++bad;
            }
            end_plot();
        }
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// ---- Colour-table files -------------------------------------------------------------

TEST(ColourTableFiles, SaveThenLoadRoundTrips)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VIRT");
        vxlini();
        PlotState *s = record_at_level(1);
        setvlt("TEMP");
        // This entry differs from the built-in TEMP, so the comparison after loading can succeed
        // only if the values came from the file.
        s->colour_table[17] = table_entry(1, 254, 128);
        int32_t saved[256];
        std::memcpy(saved, s->colour_table, sizeof saved);
        vltfil("temp.vlt", "save");
        int bad = 0;
        // Each check adds a power of two of its own, so the exit code names the checks that
        // failed.
        if (s->colour_table_file_saved != 1 || std::strcmp(s->colour_table_file_name, "temp.vlt") != 0) bad += 1;
        const std::string text = read_file("temp.vlt");
        // 256 lines of three fields of 10 characters with 6 decimals.
        if (text.size() != 256 * 31) bad += 2;
        if (text.compare(0, 31, "  0.000000  0.000000  0.000000\n") != 0) bad += 4;
        // The values are 1, 254 and 128 over 255. Six decimals are precise enough for every byte
        // to come back unchanged when the file is loaded.
        if (text.compare(17 * 31, 31, "  0.003922  0.996078  0.501961\n") != 0) bad += 8;
        // Another table is loaded in between; otherwise a LOAD that did nothing would pass the
        // comparison.
        setvlt("RAIN");
        vltfil("temp.vlt", "LOAD");
        if (std::memcmp(saved, s->colour_table, sizeof saved) != 0) bad += 16;
        // A second save of the same name gets a new version.
        vltfil("temp.vlt", "SAVE");
        if (std::strcmp(s->colour_table_file_name, "temp.vlt") == 0 || read_file(s->colour_table_file_name).empty())
            bad += 32;
        end_plot();
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(ColourTableFiles, LoadReadsWholeLinesAndSkipsShortOnes)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VIRT");
        vxlini();
        PlotState *s = record_at_level(1);
        // In GREY entry i is i in all three bytes, so an entry the file leaves alone can be
        // recognised by its number.
        setvlt("GREY");
        {
            std::ofstream f("mine.vlt");
            // The first line is longer than 81 characters: its tail is not
            // the next entry.
            f << "0.1,0.2,0.3" << std::string(90, ' ') << "0.9 0.9 0.9 0.9\n";
            f << "0 0 1\n";
            f << "0.5 0.5\n";          // too short: entry 2 keeps its value
            f << "\n";                 // empty: entry 3 too
            // Commas, tabs, signs and exponents are all accepted, and whatever follows the third
            // number is ignored, including the carriage return.
            f << " +1.0e0 , 0.25\t0.75 extra\r\n";
            f << "2.0 0 0\n";          // out of range: warning, entry 5 kept
            f << "a b c\n";            // not numbers: warning, entry 6 kept
            f << "1 1 1";              // the last line without a line feed
        }
        const std::string out = capture_stdout([] { vltfil("mine.vlt", "LOAD"); });
        int bad = 0;
        if (out != " <<<< Warning 2: Incorrect parameter in VLTFIL!\n"
                   " <<<< Warning 2: Incorrect parameter in VLTFIL!\n")
            bad += 1;
        // A line counts as an entry even when it is skipped, so the numbering stays in step with
        // the file. The first entry is 25.5, 51 and 76.5, rounded to 26, 51 and 77; entry 4 is
        // 255, 63.75 and 191.25, rounded to 255, 64 and 191. Entry 8 lies past the last line and
        // keeps its grey.
        const int32_t want[9] = {table_entry(26, 51, 77), table_entry(0, 0, 255), 0x020202, 0x030303,
                                 table_entry(255, 64, 191), 0x050505, 0x060606, 0xFFFFFF, 0x080808};
        for (int i = 0; i < 9; ++i)
            if (s->colour_table[i] != want[i]) {
                std::printf("entry %d: %06x\n", i, s->colour_table[i]);
                bad += 2;
            }
        for (int i = 9; i < 256; ++i) bad += s->colour_table[i] != i * 0x010101 ? 4 : 0;
        end_plot();
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(ColourTableFiles, FileErrorsAndKeywords)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VIRT");
        vxlini();
        PlotState *s = record_at_level(1);
        vltfil("missing.vlt", "LOAD");
        vltfil("no/such/dir/t.vlt", "SAVE");
        vltfil("t.vlt", "KEEP");
        // None of the three calls writes a file, so the saved mark must still be 0: neither a
        // failed SAVE nor an unknown keyword may set it.
        const int bad = s->colour_table_file_saved != 0 ? 1 : 0;
        end_plot();
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< Warning 36: File error in VLTFIL!\n"
                     "      missing.vlt: No such file or directory\n"
                     " <<<< Warning 36: File error in VLTFIL!\n"
                     "      no/such/dir/t.vlt: No such file or directory\n"
                     " <<<< Warning 2: Incorrect parameter in VLTFIL!   (KEEP)\n");
}

} // namespace
