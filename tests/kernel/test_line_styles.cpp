// Line styles and widths: dash patterns, dash colours, and the width, cap,
// join and miter limit on the devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/line_styles.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

std::vector<int> pattern(const PlotState *s)
{
    return std::vector<int>(s->line_dash_pattern, s->line_dash_pattern + s->line_dash_count);
}

TEST(LineStyles, TheEightPatternsScaledByTheUnit)
{
    using P = std::vector<int>;
    struct Case {
        double unit;
        P styles[8];
    } cases[] = {
        {1.0, {{1}, {1, 10}, {10, 10}, {30, 15, 10, 15}, {1, 15, 15, 15}, {20, 15}, {1, 20}, {30, 20}}},
        {2.5399999618530273, {{1}, {1, 4}, {4, 4}, {12, 6, 4, 6}, {1, 6, 6, 6}, {8, 6}, {1, 8}, {12, 8}}},
        {0.35277798771858215,
         {{3}, {3, 28}, {28, 28}, {85, 43, 28, 43}, {3, 43, 43, 43}, {57, 43}, {3, 57}, {85, 57}}},
        {0.17638899385929108,
         {{6}, {6, 57}, {57, 57}, {170, 85, 57, 85}, {6, 85, 85, 85}, {113, 85}, {6, 113}, {170, 113}}},
        {100.0, {{1}, {1, 1}, {1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    };
    PlotState *s = record_at_level(1);
    for (const Case &c : cases) {
        s->page_unit_factor = c.unit;
        for (int style = 0; style < 8; ++style) {
            lintyp(style);
            EXPECT_EQ(pattern(s), c.styles[style]) << "unit " << c.unit << " style " << style;
            EXPECT_EQ(gettyp(), style);
        }
    }
    // The named routines select the same styles.
    s->page_unit_factor = 1.0;
    void (*named[8])() = {solid, dot, dash, chndsh, chndot, dashm, dotl, dashl};
    for (int style = 7; style >= 0; --style) {
        named[style]();
        EXPECT_EQ(s->line_style, style);
        EXPECT_EQ(pattern(s), cases[0].styles[style]);
    }
}

TEST(LineStyles, StylesRestartTheDashWalk)
{
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 1.0;
    lintyp(3);
    s->line_dash_pen_up = 1;
    s->line_dash_element = 3;
    s->line_dash_colour_index = 2;
    s->line_dash_remaining = 0.25;
    dash();
    EXPECT_EQ(s->line_dash_pen_up, 0);
    EXPECT_EQ(s->line_dash_element, 1);
    EXPECT_EQ(s->line_dash_colour_index, 1);
    EXPECT_EQ(s->line_dash_remaining, 10.0);
}

TEST(LineStyles, RefusedOutsideAPlotOrOutOfRange)
{
    PlotState *s = record_at_level(1);
    lintyp(2);
    const std::string out = capture_stdout([] { lintyp(8); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in lintyp!   ( 8)\n");
    EXPECT_EQ(s->line_style, 2);
    s->plot_level = 0;
    const std::string level = capture_stdout([] {
        dot();
        lintyp(1);
    });
    EXPECT_EQ(level, " <<<< Warning 3: Incorrect level in dot!   ( 0)\n"
                     " <<<< Warning 3: Incorrect level in lintyp!   ( 0)\n");
    EXPECT_EQ(s->line_style, 2);
}

TEST(UserPatterns, MylineKeepsTheStyleAndChecksEveryLength)
{
    PlotState *s = record_at_level(1);
    lintyp(5);
    const int mine[3] = {7, 3, 2};
    myline(mine, 3);
    EXPECT_EQ(pattern(s), (std::vector<int>{7, 3, 2}));
    EXPECT_EQ(s->line_style, 5);
    EXPECT_EQ(s->line_dash_remaining, 7.0);

    const int ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    myline(ten, 10);
    EXPECT_EQ(s->line_dash_count, 10);

    const int zero[3] = {5, 0, 4};
    const int eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::string out = capture_stdout([&] {
        myline(zero, 3);
        myline(eleven, 11);
        myline(mine, 0);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in myline!   ( 0)\n"
                   " <<<< Warning 2: Incorrect parameter in myline!   ( 11)\n"
                   " <<<< Warning 2: Incorrect parameter in myline!   ( 0)\n");
    EXPECT_EQ(pattern(s), (std::vector<int>(ten, ten + 10)));
}

TEST(UserPatterns, DashColoursAreCheckedAndStored)
{
    PlotState *s = record_at_level(1);
    const int colours[3] = {50, 0x01FF0000, 200};
    linclr(colours, 3);
    EXPECT_EQ(s->line_colour_count, 3);
    EXPECT_EQ(s->line_colour_list[1], 0x01FF0000);
    const int bad[2] = {4, -1};
    const std::string out = capture_stdout([&] {
        linclr(bad, 2);
        linclr(colours, 11);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in linclr!   ( -1)\n"
                   " <<<< Warning 2: Incorrect parameter in linclr!   ( 11)\n");
    EXPECT_EQ(s->line_colour_count, 3);
    EXPECT_EQ(s->line_colour_list[0], 50);
    linclr(nullptr, 0);
    EXPECT_EQ(s->line_colour_count, 0);
}

TEST(LineSpacing, StoredAsGiven)
{
    PlotState *s = record_at_level(1);
    linesp(2.25);
    EXPECT_EQ(s->text_line_spacing, 2.25);
    linesp(1.5);
}

} // namespace
