// Drawing legends: the ten places and legpos, the samples and texts walked
// through the cells, and the reports of missing lines, asserted from the
// strokes that reach the text metafile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Axis system: lower left corner (500, 1500), 1001 units square, so its
// right edge is x 1500 and its upper edge y 500.
void open_axes()
{
    axspos(500, 1500);
    axslen(1001, 1001);
    nograf();
    graf(0., 10., 0., 1., 0., 10., 0., 1.);
}

// Two legend lines whose line samples are drawn in colours 30 and 40.
void two_lines(char *buf)
{
    legini(buf, 2, 10);
    leglin(buf, "alpha", 1);
    leglin(buf, "beta", 2);
    legpat(0, 1, -1, 30, -1, 1);
    legpat(0, 1, -1, 40, -1, 2);
}

// The size that legend uses, printed by the child for the parent.
void print_size(const char *buf)
{
    std::printf("%d %d\n", nxlegn(buf), nylegn(buf));
    std::fflush(stdout);
}

const Stroke *first_of_colour(const PlotRun &run, int colour)
{
    for (const Stroke &st : run.strokes)
        if (st.colour == colour) return &st;
    return nullptr;
}

// Default height 36 and line spacing 1.5, frame 1: margin M = 27, title
// line 81, sample length P = 144; the first sample runs at y + 28 + 81 + 18
// from x + 28.
constexpr int kSampleDx = 28, kSampleDy = 127, kP = 144, kR = 54;

TEST(LegendDraw, TenPlacesAndLegpos)
{
    for (int pos = 0; pos <= 10; ++pos) {
        SCOPED_TRACE(pos);
        PlotRun run = run_plot([pos](PlotState *) {
            open_axes();
            char buf[21];
            two_lines(buf);
            if (pos == 0) legpos(700, 300);
            print_size(buf);
            legend(buf, pos == 0 ? 99 : pos); // the number is ignored after legpos
            return 0;
        });
        int g = 0, hl = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str(), "%d %d", &g, &hl), 2) << run.out;
        const int m = 18, W = 2968, Ht = 2098;
        const int right_page = W - g - m + 2, low_page = Ht - hl - m + 2;
        const int right_axis = 1500 - g - m + 2, low_axis = 1500 - hl - m + 2;
        const int centred = 1500 - 1001 / 2 - hl / 2;
        const int corners[11][2] = {
            {700, 300},          {m, low_page},         {right_page, low_page}, {right_page, m},
            {m, m},              {500 + m, low_axis},   {right_axis, low_axis}, {right_axis, 500 + m},
            {500 + m, 500 + m},  {m, centred},          {right_page, centred},
        };
        const Stroke *sample = first_of_colour(run, 30);
        ASSERT_NE(sample, nullptr);
        const double x = corners[pos][0] + kSampleDx, y = corners[pos][1] + kSampleDy;
        EXPECT_TRUE(is_segment(*sample, x, y, x + kP, y)) << sample->points.front().first << " "
                                                         << sample->points.front().second;
    }
}

TEST(LegendDraw, SamplesFollowTheCells)
{
    // One column: the second sample one row step lower.
    PlotRun run = run_plot([](PlotState *) {
        open_axes();
        char buf[21];
        two_lines(buf);
        legpos(700, 300);
        legend(buf, 1);
        return 0;
    });
    const Stroke *second = first_of_colour(run, 40);
    ASSERT_NE(second, nullptr);
    const double x = 700 + kSampleDx, y = 300 + kSampleDy + kR;
    EXPECT_TRUE(is_segment(*second, x, y, x + kP, y));

    // One row: the second sample after the first column's text, the column
    // gap, the sample gap and a sample length.
    run = run_plot([](PlotState *) {
        open_axes();
        legtyp("HORI");
        char buf[21];
        two_lines(buf);
        legpos(700, 300);
        std::printf("%d\n", nlmess("alpha"));
        std::fflush(stdout);
        legend(buf, 1);
        return 0;
    });
    const int alpha = std::atoi(run.out.c_str());
    ASSERT_GT(alpha, 0);
    second = first_of_colour(run, 40);
    ASSERT_NE(second, nullptr);
    const double x2 = 700 + kSampleDx + kP + 36 + alpha + 72, y2 = 300 + kSampleDy;
    EXPECT_TRUE(is_segment(*second, x2, y2, x2 + kP, y2));
}

TEST(LegendDraw, MissingLinesAreReportedAndTheLegendDrawn)
{
    struct Case {
        const char *name;
        std::function<void(char *)> body;
        std::string out;
        bool drawn;
    };
    const Case cases[] = {
        {"no curves", [](char *b) { legini(b, 2, 10); leglin(b, "a", 1); legend(b, 8); },
         " <<<< Warning 42: More legend lines than calls to curve in legend!   ( 2)\n", true},
        {"a line without legpat",
         [](char *b) { legini(b, 2, 10); legpat(0, 1, -1, 30, -1, 1); legend(b, 8); },
         " <<<< Warning 149: Undefined legend line in legend!   ( 2)\n", true},
        {"a selection beyond the lines",
         [](char *b) { two_lines(b); const int l[] = {1, 3}; legsel(l, 2); legend(b, 8); },
         " <<<< Warning 149: Undefined legend line by legsel in legend!   ( 3)\n", true},
        {"a place beyond 10", [](char *b) { two_lines(b); legend(b, 11); },
         " <<<< Warning 2: Incorrect parameter in legend!   ( 11)\n", false},
        {"outside an axis system",
         [](char *b) { endgrf(); two_lines(b); legend(b, 8); },
         " <<<< Warning 3: Incorrect level in legend!   ( 1)\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotRun run = run_plot([&c](PlotState *) {
            open_axes();
            char buf[21];
            c.body(buf);
            return 0;
        });
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(!run.strokes.empty(), c.drawn) << "nograf draws nothing but the legend";
    }
}

TEST(LegendDraw, SettingsAreRestored)
{
    PlotRun run = run_plot([](PlotState *s) {
        open_axes();
        char buf[21];
        two_lines(buf);
        legpat(3, 2, 5, 30, -1, 1); // dashed, wide, with a symbol
        setclr(77);
        const int dashes[] = {17, 9};
        myline(dashes, 2);
        legend(buf, 8);
        const bool ok = s->colour_current == 77 && s->line_dash_count == 2 && s->line_dash_pattern[0] == 17 &&
                        s->coord_internal_flag == 0 && s->line_parallel_offset == 0.0;
        return ok ? 0 : 5;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

} // namespace
