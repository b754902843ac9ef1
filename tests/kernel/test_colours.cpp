// Colours: the built-in tables, the conversions and the colour routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/colours.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

int red(int32_t e) { return (e >> 16) & 255; }
int green(int32_t e) { return (e >> 8) & 255; }
int blue(int32_t e) { return e & 255; }

TEST(ColourTables, TempEntriesFollowTheirFormulas)
{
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
        const int r = i > 149 ? 255 : (17 * i + 5) / 10;
        const int g = i < 120 ? 0 : (2 * 17 * (i - 120) + 9) / 18;
        const int b = i < 190 ? 0 : (2 * 51 * (i - 190) + 13) / 26;
        EXPECT_EQ(vx_temp_entry(i), table_entry(r, g, b)) << i;
    }
}

// The fixed rows of RAIN and SPEC, and straight ramps between them.
void check_ramps(const std::array<int32_t, 256> &t, const std::vector<std::pair<int, int32_t>> &rows)
{
    EXPECT_EQ(t[0], 0x000000);
    EXPECT_EQ(t[255], 0xFFFFFF);
    for (const auto &[i, e] : rows) EXPECT_EQ(t[i], e) << "row " << i;
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        const int a = rows[k].first, b = rows[k + 1].first;
        for (int i = a; i <= b; ++i) {
            for (int shift : {16, 8, 0}) {
                const double ca = (rows[k].second >> shift) & 255, cb = (rows[k + 1].second >> shift) & 255;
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
        const int32_t a = vx_table_spec[i - 1], b = vx_table_spec[i];
        const int step = std::abs(red(a) - red(b)) + std::abs(green(a) - green(b)) + std::abs(blue(a) - blue(b));
        EXPECT_GE(step, 5) << i;
        EXPECT_LE(step, 6) << i;
    }
}

TEST(ColourConversions, ExplicitColoursFromFractions)
{
    EXPECT_EQ(intrgb(1.0, 0.5, 0.0), 0x010080FF);
    EXPECT_EQ(intrgb(0.0, 0.0, 1.0), 0x01FF0000);
    EXPECT_EQ(intrgb(-0.001, 1.001, 0.2), 0x0133FF00);
    EXPECT_EQ(intrgb(-0.0011, 0.0, 0.0), -1);
    EXPECT_EQ(intrgb(0.0, 1.0011, 0.0), -1);
    EXPECT_EQ(intrgb(0.0, 0.0, NAN), -1);
}

struct Reference {
    char kind;
    double in[3], out[3];
};

std::vector<Reference> colorsys_cases()
{
    std::vector<std::string> lines;
    std::vector<Reference> cases;
    if (!run_python_reference("tests/kernel/colorsys_reference.py", "7 400", lines)) return cases;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        Reference r{};
        std::string v[6];
        in >> r.kind >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
        for (int k = 0; k < 3; ++k) {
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
    rgbhsv(0.3, 0.3, 0.3, &h, &sat, &v);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(sat, 0.0);
    hsvrgb(360, 1, 1, &r, &g, &b); // the same as 0
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);

    // The tolerances are single-precision constants; just outside them the
    // call warns and writes nothing.
    struct Bad {
        double a, b, c;
        bool hsv;
    } bad[] = {
        {-0.00011, 0.5, 0.5, true}, {360.0002, 0.5, 0.5, true}, {10, 1.00011, 0.5, true}, {10, 0.5, NAN, true},
        {-0.00011, 0.5, 0.5, false}, {0.5, 1.0001002, 0.5, false},
    };
    for (const Bad &c : bad) {
        r = g = b = -7;
        const std::string out = capture_stdout([&] {
            if (c.hsv)
                hsvrgb(c.a, c.b, c.c, &r, &g, &b);
            else
                rgbhsv(c.a, c.b, c.c, &r, &g, &b);
        });
        EXPECT_NE(out.find("Warning 2: Incorrect parameter in "), std::string::npos) << c.a << " " << c.b;
        EXPECT_EQ(r, -7);
    }
    // Inside the tolerances the call works.
    hsvrgb(360.0000999, 1.0000999, 1.0000999, &r, &g, &b);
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
    clrmod("cont");
    EXPECT_EQ(s->colour_mode, 2);
    const std::string bad = capture_stdout([] { clrmod("HALF"); });
    EXPECT_EQ(bad, " <<<< Warning 2: Incorrect parameter in clrmod!   (HALF)\n");
    EXPECT_EQ(s->colour_mode, 2);
    record_at_level(1);
    const std::string level = capture_stdout([] { clrmod("NONE"); });
    EXPECT_EQ(level, " <<<< Warning 3: Incorrect level in clrmod!   ( 1)\n");
    EXPECT_EQ(s->colour_mode, 2);
    s->plot_level = 0;
    clrmod("NONE");
    EXPECT_EQ(s->colour_mode, 0);
}

} // namespace
