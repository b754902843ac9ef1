// Drawing the axes of an axis system, read back from the text metafile:
// axis lines, major and minor ticks, decade ticks, labels and names on all
// four sides; the texts of every label type, exponents, decimal places and
// the label-end modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/axes.h"
#include "charts/axis_test_support.h"
#include "kernel/numbers_draw.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Default page (2969 x 2099): axes of 1980 x 1400 with the lower left corner
// at (494, 1799); ticks of 24 and 16, label distance 24, name distance 30,
// text and name height 36.
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400;
constexpr int kTop = kY0 - kNy + 1, kRight = kX0 + kNx - 1;
constexpr int kMajor = 24, kMinor = 16, kH = 36;

// Tick positions along the axes of graf(0, 10, 0, 2, 0, 5, 0, 1) with two
// ticks per label: k even are the label positions.
int x_tick(int k) { return static_cast<int>(k * (kNx - 1) / 10.0 + kX0 + 0.5); }
int y_tick(int k) { return static_cast<int>(kY0 + 0.5 - k * (kNy - 1) / 10.0); }

// The ink of the text strokes near a point, as a box.
Box ink_near(const PlotRun &r, double x1, double y1, double x2, double y2) { return ink_within(r.strokes, x1, y1, x2, y2); }

// How far the ink of the labels between y1 and y2 lies from the tick of
// the first label.
double centre_shift(const PlotRun &r, double y1, double y2)
{
    const Box b = ink_near(r, x_tick(0) - 80, y1 - 5, x_tick(0) + 80, y2 + 5);
    return (b.x1 + b.x2) / 2 - x_tick(0);
}

TEST(AxisDrawing, DefaultSystemOnAllFourSides)
{
    const PlotRun r = run_plot([](PlotState *) {
        name("Distance", "X");
        name("Speed", "Y");
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // Axis lines.
    EXPECT_GE(count_segment(r.strokes, kX0, kY0, kRight, kY0), 1);
    EXPECT_GE(count_segment(r.strokes, kX0, kY0, kX0, kTop), 1);
    EXPECT_GE(count_segment(r.strokes, kX0, kTop, kRight, kTop), 1);
    EXPECT_GE(count_segment(r.strokes, kRight, kY0, kRight, kTop), 1);
    // Ticks: outwards on every side, major at the labels, minor between.
    for (int k = 0; k <= 10; ++k) {
        const int len = k % 2 == 0 ? kMajor : kMinor;
        const int x = x_tick(k), y = y_tick(k);
        EXPECT_EQ(count_segment(r.strokes, x, kY0, x, kY0 + len), 1) << "lower " << k;
        EXPECT_EQ(count_segment(r.strokes, x, kTop, x, kTop - len), 1) << "upper " << k;
        EXPECT_EQ(count_segment(r.strokes, kX0, y, kX0 - len, y), 1) << "left " << k;
        EXPECT_EQ(count_segment(r.strokes, kRight, y, kRight + len, y), 1) << "right " << k;
        // No tick points into the axis system.
        EXPECT_EQ(count_segment(r.strokes, x, kY0, x, kY0 - len), 0) << k;
    }
    // Lower labels: centred on their ticks, their tops at the label base
    // line 24 + 24 below the axis, one text height high.
    // The texts are centred by their advance, which ends with the gap after
    // the last character: the ink sits a few units left of the tick, the
    // same for every label of the same width.
    const int base = kY0 + kMajor + 24;
    const double shift = centre_shift(r, base, base + kH);
    EXPECT_LT(std::fabs(shift), 8);
    for (int k = 0; k <= 10; k += 2) {
        const Box b = ink_near(r, x_tick(k) - 80, base - 5, x_tick(k) + 80, base + kH + 5);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_NEAR((b.x1 + b.x2) / 2 - x_tick(k), shift, 4) << k;
        EXPECT_GE(b.y1, base - 1) << k;
        EXPECT_LE(b.y2, base + kH) << k;
    }
    // Left labels: right-aligned against the base line 48 left of the
    // axis, centred on their ticks.
    const int left = kX0 - kMajor - 24;
    int widest = 0;
    for (int k = 0; k <= 10; k += 2) {
        const Box b = ink_near(r, left - 200, y_tick(k) - 30, left + 5, y_tick(k) + 30);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_LE(b.x2, left + 0.6) << k;
        EXPECT_GE(b.x2, left - 16) << k;  // the gap after the last character
        EXPECT_NEAR((b.y1 + b.y2) / 2, y_tick(k), 5) << k;
        widest = std::max(widest, static_cast<int>(left - b.x1));
    }
    // Names: X centred below the labels; Y turned, left of the labels.
    const int name_top = kY0 + kMajor + 24 + kH + 30;
    const Box xn = ink_near(r, kX0, name_top - 5, kRight, name_top + kH + 5);
    ASSERT_FALSE(xn.empty());
    EXPECT_NEAR((xn.x1 + xn.x2) / 2, (kX0 + kRight) / 2.0, 6);
    EXPECT_GE(xn.y1, name_top - 1);
    const Box yn = ink_near(r, 0, kTop, left - widest - 20, kY0);
    ASSERT_FALSE(yn.empty());
    EXPECT_NEAR((yn.y1 + yn.y2) / 2, (kY0 + kTop) / 2.0, 6);
    EXPECT_LE(yn.x2 - yn.x1, 1.5 * kH);  // with the descender of "p"
    EXPECT_GT(yn.y2 - yn.y1, 2 * kH);  // the text runs upwards
    // Upper and right sides: ticks only.
    EXPECT_TRUE(ink_near(r, 0, 0, 2969, kTop - kMajor - 1).empty());
    const Box right = ink_near(r, kRight + kMajor + 1, 0, 2969, kY0 + kMajor);  // above the last lower label
    EXPECT_TRUE(right.empty()) << right.x1 << " " << right.y1 << " " << right.x2 << " " << right.y2;
}

// Every side drawn with labels and names, placed as the sides demand:
// upper labels above the axis, right labels right-aligned in their band.
TEST(AxisDrawing, LabelsAndNamesOnTheUpperAndRightSides)
{
    const PlotRun r = run_plot([](PlotState *) {
        setgrf("NONE", "LINE", "NAME", "LABE");
        name("Top", "X");
        name("Side", "Y");
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Lower side: nothing; left side: a bare line.
    EXPECT_EQ(count_segment(r.strokes, kX0, kY0, kRight, kY0), 0);
    EXPECT_TRUE(ink_near(r, kX0 - 200, kTop + 2, kX0 - 1, kY0 + 200).empty());
    EXPECT_GE(count_segment(r.strokes, kX0, kY0, kX0, kTop), 1);
    // Upper labels: bottom at the base line 48 above the axis.
    const int base = kTop - kMajor - 24;
    for (int k = 0; k <= 10; k += 2) {
        const Box b = ink_near(r, x_tick(k) - 80, base - kH - 5, x_tick(k) + 80, base + 1);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_NEAR((b.x1 + b.x2) / 2, x_tick(k), 8) << k;
        EXPECT_LE(b.y2, base + 0.6) << k;
    }
    // Upper name above the labels.
    const Box top = ink_near(r, kX0, 0, kRight, base - kH - 30 + 1);
    ASSERT_FALSE(top.empty());
    EXPECT_LE(top.y2, base - kH - 30 + 0.6);
    // Right labels: right-aligned in the band of the widest label.
    const int right = kRight + kMajor + 24;
    double right_edge = -1;
    for (int k = 0; k <= 10; k += 2) {
        const Box b = ink_near(r, right - 1, y_tick(k) - 30, right + 200, y_tick(k) + 30);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_GE(b.x1, right - 0.6) << k;
        if (right_edge < 0) right_edge = b.x2;
        EXPECT_NEAR(b.x2, right_edge, 2) << k;
    }
    // No name on the right (LABE), and the user's settings are back.
    EXPECT_TRUE(ink_near(r, right_edge + 5, 0, 2969, 2099).empty());
}

TEST(AxisDrawing, ReversedAndCentredTicks)
{
    const PlotRun r = run_plot([](PlotState *) {
        ticpos("REVE", "X");
        ticpos("CENT", "Y");
        setgrf("TICK", "TICK", "NONE", "NONE");
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        return 0;
    });
    for (int k = 0; k <= 10; ++k) {
        const int len = k % 2 == 0 ? kMajor : kMinor;
        EXPECT_EQ(count_segment(r.strokes, x_tick(k), kY0, x_tick(k), kY0 - len), 1) << k;
        EXPECT_EQ(count_segment(r.strokes, kX0 + len / 2, y_tick(k), kX0 - len / 2, y_tick(k)), 1) << k;
    }
}

// Logarithmic axes: decade ticks with minor ticks at 2..9 of each decade;
// with a step of two decades only FULL gives them.
TEST(AxisDrawing, LogarithmicTicks)
{
    struct Case {
        const char *mode;
        double e, step;
        int majors, minors;
    };
    const Case cases[] = {
        {"AUTO", 3, 1, 4, 24},
        {"AUTO", 4, 2, 3, 2},
        {"FULL", 4, 2, 5, 32},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            logtic(c.mode);
            scale("LOG", "X");
            setgrf("TICK", "NONE", "NONE", "NONE");
            frame(0);
            graf(0, c.e, 0, c.step, 0, 5, 0, 1);
            return 0;
        });
        int majors = 0, minors = 0;
        bool at_decades = true;
        for (const Stroke &s : r.strokes) {
            if (s.points.size() != 2 || s.points[0].first != s.points[1].first) continue;
            const double len = std::fabs(s.points[1].second - s.points[0].second);
            if (std::fabs(len - kMajor) < 0.6) {
                ++majors;
                const double decade = (s.points[0].first - kX0) / (kNx - 1) * c.e;
                if (std::fabs(decade - std::round(decade)) > 0.01) at_decades = false;
            }
            if (std::fabs(len - kMinor) < 0.6) ++minors;
        }
        EXPECT_EQ(majors, c.majors) << c.mode << c.step;
        EXPECT_EQ(minors, c.minors) << c.mode << c.step;
        EXPECT_TRUE(at_decades);
    }
    // The minor tick of 2 in the first decade of 0..3.
    const PlotRun r = run_plot([](PlotState *) {
        scale("LOG", "X");
        setgrf("TICK", "NONE", "NONE", "NONE");
        graf(0, 3, 0, 1, 0, 5, 0, 1);
        return 0;
    });
    const int x2 = kX0 + static_cast<int>(std::log10(2.0) * (kNx - 1) / 3 + 0.5);
    EXPECT_EQ(count_segment(r.strokes, x2, kY0, x2, kY0 + kMinor), 1);
}

// A crossed system draws its two axes through the origin and no label at
// the origin itself.
TEST(AxisDrawing, CrossedAxesThroughTheOrigin)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axstyp("CROS");
        frame(0);
        graf(-5, 5, -5, 1, -5, 5, -5, 1);
        std::printf("%d %d\n", s->axis_origin[0], s->axis_origin[1]);
        return 0;
    });
    int ox = 0, oy = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d", &ox, &oy), 2);
    EXPECT_GE(count_segment(r.strokes, kX0, oy, kRight, oy), 1);
    EXPECT_GE(count_segment(r.strokes, ox, kY0, ox, kTop), 1);
    // Labels at -1 and 1 but none at 0 below the X axis.
    const int base = oy + kMajor + 24;
    EXPECT_TRUE(ink_near(r, ox + 2, base, ox + 15, base + kH).empty());  // the Y axis runs at ox
    const int one = static_cast<int>(ox + (kNx - 1) / 10.0);
    EXPECT_FALSE(ink_near(r, one - 40, base, one + 40, base + kH).empty());
}

// ---- Texts of labels --------------------------------------------------------------------

struct LabelCase {
    int type, category, form, exponent, digits, log, kind;
    double v;
    const char *want;
};

TEST(AxisLabels, TextOfEveryLabelType)
{
    const LabelCase cases[] = {
        {1, 0, 2, 0, 1, 0, 1, 2.5, "2.5"},
        {1, 0, 2, 0, -1, 0, 1, 1234.5, "1235"},
        {1, 0, 2, 0, 2, 0, 2, -0.001, "0.00"},
        {2, 0, 2, 1, 2, 0, 1, 1234.5, "1.23*10[3$"},
        {2, 0, 2, 1, 1, 1, 1, 2, "1.0*10[2$"},
        {16, 0, 2, 1, 2, 0, 1, 1234.5, "1.23{D}10[3$"},
        {13, 0, 2, 0, 2, 0, 1, -0.00123, "-1.23E-3"},
        {3, 0, 1, 0, -1, 1, 1, 2, "10[2$"},
        {4, 0, 1, 1, 1, 1, 2, -1, "10[-1.0$"},
        {5, 0, 3, 0, -1, 1, 1, 2, "2"},
        {1, 0, 2, 0, -1, 1, 1, 2, "100"},
        {3, 0, 1, 0, -1, 0, 1, 2, "2"},
        {9, 1, 2, 0, 1, 0, 1, 34200, "0930"},
        {9, 1, 2, 0, 1, 0, 1, 86370, "2400"},
        {9, 1, 2, 0, 1, 0, 1, -1800, "2330"},
        {10, 1, 2, 0, 1, 0, 1, 34200, "10"},
        {11, 1, 2, 0, 1, 0, 1, 3661, "010101"},
        {6, 2, 2, 0, 1, 0, 1, 200, "160.0[o$ W"},
        {6, 2, 2, 0, 0, 0, 1, 30, "30.[o$ E"},
        {6, 2, 2, 0, -1, 0, 2, -45, "45[o$ S"},
        {6, 2, 2, 0, -1, 0, 2, 100, "80[o$ N"},
        {6, 2, 2, 0, -1, 0, 1, 0, "0[o$"},
        {8, 2, 2, 0, -1, 0, 2, 45, "45[o$ n"},
        {7, 2, 2, 0, -1, 0, 1, -45, "-45[o$  "},
        {15, 2, 2, 0, -1, 0, 1, 45, "45 E"},
        {0, 0, 2, 0, 1, 0, 1, 5, "5.0"},
    };
    for (const LabelCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            const int i = c.kind - 1;
            s->label_type[i] = c.type;
            s->label_category[i] = c.category;
            s->label_number_form[i] = c.form;
            s->label_exponent_flag[i] = c.exponent;
            s->label_digits[i] = c.digits;
            char text[81];
            const int n = glabxy(s, c.v, 0, c.log, c.kind, text, sizeof text);
            std::printf("%s|%d", text, n == static_cast<int>(std::strlen(text)));
            return 0;
        });
        EXPECT_EQ(r.out, std::string(c.want) + "|1") << c.type << " " << c.v;
    }
}

TEST(AxisLabels, TimeColonsAndUserLabels)
{
    const PlotRun r = run_plot([](PlotState *s) {
        char text[81];
        s->label_type[0] = 9;
        s->label_category[0] = 1;
        timopt();
        glabxy(s, 34200, 0, 0, 1, text, sizeof text);
        std::printf("%s\n", text);
        s->label_type[0] = 11;
        glabxy(s, 3661, 0, 0, 1, text, sizeof text);
        std::printf("%s\n", text);
        s->label_type[1] = 12;
        s->label_user_n[1] = 2;
        std::strcpy(s->label_user_text[1][0], "low");
        std::strcpy(s->label_user_text[1][1], "high");
        for (int k = 0; k < 3; ++k) {
            glabxy(s, 0, k, 0, 2, text, sizeof text);
            std::printf("[%s]", text);
        }
        char small[4];
        glabxy(s, 0, 1, 0, 2, small, sizeof small);
        std::printf("[%s]\n", small);
        return 0;
    });
    EXPECT_EQ(r.out, "09:30\n01:01:01\n[low][high][][hig]\n");
}

TEST(AxisLabels, ExponentsRenormaliseAfterRounding)
{
    const PlotRun r = run_plot([](PlotState *s) {
        const struct {
            double v;
            int digits, form;
        } cases[] = {{9.9999, 2, 1}, {-9.9999, 2, 2}, {0, 2, 1}, {0.00099996, 3, 4}, {1e-300, 1, 2}, {123, -1, 2}};
        for (const auto &c : cases) {
            char text[64];
            gexpno(s, c.v, c.digits, text, sizeof text, c.form);
            std::printf("%s\n", text);
        }
        return 0;
    });
    EXPECT_EQ(r.out, "1.00*10[1$\n-1.00E1\n0.00*10[0$\n1.000{D}10[-3$\n1.0E-300\n1E2\n");
}

// Decimal places needed for a value; the automatic places of labels take
// the larger of the first label's and the step's.
TEST(AxisLabels, DecimalPlaces)
{
    const struct {
        double v;
        int want;
    } cases[] = {{0.25, 2},  {1.5, 1},      {2, -1},      {1000, -1},   {0.001, 3},   {0.125, 3},
                 {0.1234567, 5}, {0.0001234567, 8}, {0, -1}, {-0.5, 1}, {NAN, -1}, {INFINITY, -1}};
    for (const auto &c : cases) EXPECT_EQ(jqqdig(c.v), c.want) << c.v;

    const PlotRun r = run_plot([](PlotState *s) {
        labdig(-2, "X");
        nograf();
        graf(0, 1, 0, 0.25, 0, 5, 0, 1);
        labelx(s, 0, 1, 0, 0.25, 1000, 0, 100, 1000, 0, 1);
        std::printf("%d\n", s->label_digits[0]);
        return 0;
    });
    EXPECT_EQ(r.out, "2\n");
}

TEST(AxisLabels, LabelEndModes)
{
    const struct {
        int n, mode, first, last, inc;
    } cases[] = {{5, 0, 0, 5, 1}, {5, 1, 1, 5, 1}, {5, 2, 0, 4, 1}, {5, 3, 1, 4, 1}, {5, 4, 0, 5, 5},
                 {0, 4, 0, 0, 1}, {5, 5, 0, 0, 1}, {5, 6, 5, 5, 1}};
    for (const auto &c : cases) {
        int first, last, inc;
        endpar(c.n, c.mode, &first, &last, &inc);
        EXPECT_EQ(first, c.first) << c.mode;
        EXPECT_EQ(last, c.last) << c.mode;
        EXPECT_EQ(inc, c.inc) << c.mode;
    }
}

// The space a side takes outside the axis rectangle, and the widest label.
TEST(AxisLabels, SideDistances)
{
    const PlotRun r = run_plot([](PlotState *s) {
        name("X name", "X");
        nograf();
        graf(0, 10, 0, 2, 0, 100, 0, 25);
        const int wide = maxnuy(s, 100, 0, 25, 2);
        std::printf("%d %d\n", wide == nlmess("100.0") ? 1 : 0, wide > nlmess("0.0") ? 1 : 0);
        std::printf("%d %d %d %d\n", jqqdist(s, 0), jqqdist(s, 1), jqqdist(s, 2), jqqdist(s, 3) - wide);
        labtyp("VERT", "Y");
        std::printf("%d\n", jqqdist(s, 3));
        return 0;
    });
    // Lower: ticks, labels and the name; right and upper: ticks; left:
    // ticks and labels as wide as the widest (no Y name).
    EXPECT_EQ(r.out, "1 1\n" + std::to_string(24 + 24 + 36 + 30 + 36) + " 24 24 48\n" + std::to_string(24 + 24 + 36) +
                         "\n");
}

} // namespace

namespace {

// Title lines keep their slots: line 1 above starts 3 x 1.5 x 36 + 3 x 36
// units above the top of the axis system, line 4 at 3 x 36; below, line 1
// starts 4 x 36 under the lower edge. Underlined lines get a line.
TEST(AxisTitles, LinesKeepTheirSlots)
{
    struct Case {
        const char *pos;
        int line, top;
    };
    const Case cases[] = {{"ABOV", 1, kTop - 1 - 270}, {"ABOV", 4, kTop - 1 - 108}, {"BELO", 1, kY0 + 144},
                          {"BELO", 2, kY0 + 144 + 54}};
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            titpos(c.pos);
            titlin("Title", c.line);
            titlin("Under", -3);
            titlin("", -3);
            nograf();
            graf(0, 10, 0, 2, 0, 5, 0, 1);
            title();
            return 0;
        });
        const Box b = ink_near(r, 0, c.top - 10, 2969, c.top + kH + 10);
        ASSERT_FALSE(b.empty()) << c.pos << c.line;
        EXPECT_GE(b.y1, c.top - 1) << c.pos << c.line;
        EXPECT_LE(b.y2, c.top + kH + 1) << c.pos << c.line;
        EXPECT_NEAR((b.x1 + b.x2) / 2, (kX0 + kRight) / 2.0, 8);
    }
    const PlotRun r = run_plot([](PlotState *) {
        titlin("Under", -4);
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        title();
        return 0;
    });
    const int y = static_cast<int>(kTop - 1 - 108 + 1.2 * kH);
    int lines = 0;
    for (const Stroke &s : r.strokes)
        if (s.points.size() == 2 && std::fabs(s.points[0].second - y) < 0.6 && std::fabs(s.points[1].second - y) < 0.6)
            ++lines;
    EXPECT_EQ(lines, 1);
}

} // namespace
