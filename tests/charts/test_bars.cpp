// Bar graphs and financial bars: widths, groups, positions, 3D faces,
// labels, attribute changes and the pattern cycle, asserted from the
// strokes that reach the text metafile; and the bar setters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "kernel/blanking_list.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// User unit 100 plot units: (x, y) at plot (500 + 100 (x + 2), 1500 - 100 y)
// for x in -2..8, y in 0..10.
void open_axes()
{
    axspos(500, 1500);
    axslen(1001, 1001);
    grace(5);
    hwmode("OFF", "SHAD"); // fills become hatch strokes that the test can see
    nograf();
    graf(-2., 8., -2., 1., 0., 10., 0., 1.);
}

double px(double x) { return 500 + 100 * (x + 2); }
double py(double y) { return 1500 - 100 * y; }

PlotRun run_bars(const std::function<int(PlotState *)> &body)
{
    return run_plot([&](PlotState *s) {
        open_axes();
        return body(s);
    });
}

// Strokes whose points span exactly the rectangle and lie on its edges.
int count_rect(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2, double tol = 0.6)
{
    int n = 0;
    for (const Stroke &st : strokes) {
        if (st.points.size() < 4) continue;
        Box b;
        bool on_edges = true;
        for (const auto &p : st.points) {
            b.x1 = std::min(b.x1, p.first), b.x2 = std::max(b.x2, p.first);
            b.y1 = std::min(b.y1, p.second), b.y2 = std::max(b.y2, p.second);
            const bool vertical_edge = std::fabs(p.first - x1) <= tol || std::fabs(p.first - x2) <= tol;
            const bool horizontal_edge = std::fabs(p.second - y1) <= tol || std::fabs(p.second - y2) <= tol;
            on_edges = on_edges && (vertical_edge || horizontal_edge);
        }
        if (on_edges && std::fabs(b.x1 - x1) <= tol && std::fabs(b.x2 - x2) <= tol && std::fabs(b.y1 - y1) <= tol &&
            std::fabs(b.y2 - y2) <= tol)
            ++n;
    }
    return n;
}

// Whether any stroke passes through the box: hatch fills draw lines whose
// ends lie on the outline, so their points alone say nothing.
bool ink_across(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2)
{
    for (const Stroke &st : strokes)
        for (size_t i = 1; i < st.points.size(); ++i)
            for (int k = 0; k <= 64; ++k) {
                const double t = k / 64.0;
                const double x = st.points[i - 1].first + t * (st.points[i].first - st.points[i - 1].first);
                const double y = st.points[i - 1].second + t * (st.points[i].second - st.points[i - 1].second);
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) return true;
            }
    return false;
}

TEST(Bars, WidthsAndGroups)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        int sets;                            // bars calls, each at x = 1, 2, 3 from 0 to 4
        std::vector<std::pair<int, int>> xs; // the left and right edges of the bars at x = 1, set by set
    };
    const Case cases[] = {
        // 0.75 of the spacing of 100, centred: nint(762.5) = 763.
        {"default", [] {}, 1, {{763, 838}}},
        {"absolute width", [] { barwth(-20); }, 1, {{790, 810}}},
        {"three sets side by side, then a new group",
         [] { bargrp(3, 0.0); }, 4, {{763, 788}, {788, 813}, {813, 838}, {763, 788}}},
        // b = 75 / 2.5 = 30, gap 15.
        {"gap as a fraction of a bar", [] { bargrp(2, 0.5); }, 2, {{763, 793}, {808, 838}}},
        {"gap in plot units", [] { bargrp(2, -5.0); }, 2, {{763, 798}, {803, 838}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotRun run = run_bars([&](PlotState *) {
            c.setup();
            for (int k = 0; k < c.sets; ++k) {
                double x[] = {1, 2, 3}, y1[] = {0, 0, 0}, y2[] = {4, 4, 4};
                bars(x, y1, y2, 3);
            }
            return 0;
        });
        ASSERT_EQ(run.exit_code, 0) << run.out;
        for (const auto &e : c.xs)
            EXPECT_GE(count_rect(run.strokes, e.first, py(4), e.second, py(0)), 1) << e.first << ".." << e.second;
        EXPECT_EQ(count_rect(run.strokes, c.xs[0].first + 100, py(4), c.xs[0].second + 100, py(0)) >= 1, true)
            << "the bar at x = 2";
    }
}

TEST(Bars, VariableWidthsUseTheNearerNeighbour)
{
    PlotRun run = run_bars([](PlotState *) {
        barmod("VARI", "width");
        barwth(0.5);
        double x[] = {0, 1, 3}, y1[] = {0, 0, 0}, y2[] = {2, 2, 2};
        bars(x, y1, y2, 3);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_rect(run.strokes, px(0) - 25, py(2), px(0) + 25, py(0)), 1);
    EXPECT_EQ(count_rect(run.strokes, px(1) - 25, py(2), px(1) + 25, py(0)), 1);
    EXPECT_EQ(count_rect(run.strokes, px(3) - 50, py(2), px(3) + 50, py(0)), 1) << "only the previous neighbour";
}

TEST(Bars, PositionsAtTicksAndStartsAtTheAxis)
{
    PlotRun run = run_plot([](PlotState *) {
        axspos(500, 1500);
        axslen(1001, 1001);
        grace(5);
        nograf();
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
        barpos("BOTH");
        barwth(-10);
        double x[] = {0, 0, 0, 0, 0}, y1[] = {5, 5, 5, 5, 5}, y2[] = {1, 2, 3, 4, 5};
        bars(x, y1, y2, 5);
        // The caller's arrays now hold the tick positions and the start.
        return x[0] == 2 && x[3] == 8 && x[4] == 0 && y1[0] == 0 && y1[4] == 0 ? 0 : 6;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out, warning(28, "Number of bars unequal number of main ticks", "bars"));
    for (int i = 0; i < 4; ++i) {
        const double x = 500 + 100 * 2 * (i + 1);
        EXPECT_EQ(count_rect(run.strokes, x - 5, 1500 - 100 * (i + 1), x + 5, 1500), 1) << i;
    }
}

TEST(Bars, HorizontalBarsRunAlongX)
{
    PlotRun run = run_bars([](PlotState *) {
        bartyp("HORI");
        double x[] = {2, 4}, y1[] = {0, 1}, y2[] = {3, 5};
        bars(x, y1, y2, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The spacing of the positions is 200 plot units: bars 150 high.
    EXPECT_EQ(count_rect(run.strokes, px(0), py(2) - 75, px(3), py(2) + 75), 1);
    EXPECT_EQ(count_rect(run.strokes, px(1), py(4) - 75, px(5), py(4) + 75), 1);
}

TEST(Bars, ThreeDimensionalFaces)
{
    // Depth 20 at 45 degrees: the faces are shifted by (14, -14).
    PlotRun run = run_bars([](PlotState *) {
        bartyp("3DVE");
        baropt(20, 45);
        barclr(-1, 50, 60);
        double x[] = {1, 2}, y1[] = {0, 0}, y2[] = {4, 6};
        bars(x, y1, y2, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const double xl = 763, xr = 838, y1 = py(0), y2 = py(4);
    EXPECT_GE(count_rect(run.strokes, xl, y2, xr, y1), 1) << "the front face";
    // Side and top faces: the first drawn in their colours, then outlined
    // in the foreground colour.
    int side = 0, top = 0, outlined = 0;
    for (const Stroke &st : run.strokes) {
        const std::vector<Stroke> one{st};
        if (count_through(one, xr + 14, y1 - 14) && count_through(one, xr + 14, y2 - 14) && count_through(one, xr, y1))
            side += st.colour == 50, outlined += st.colour != 50;
        if (count_through(one, xl + 14, y2 - 14) && count_through(one, xr + 14, y2 - 14) && count_through(one, xl, y2))
            top += st.colour == 60, outlined += st.colour != 60;
    }
    EXPECT_GE(side, 1);
    EXPECT_GE(top, 1);
    EXPECT_GE(outlined, 2);

    run = run_bars([](PlotState *) {
        bartyp("3DHO");
        baropt(20, 45);
        double x[] = {2, 4}, y1[] = {0, 0}, y2[] = {3, 5};
        bars(x, y1, y2, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Horizontal: the top face runs along the upper edge, the end face at
    // the far end; corners truncated after the shift (1225 - 14.14 becomes
    // 1210).
    const double ya = py(2) - 75, yb = py(2) + 75, x2 = px(3);
    EXPECT_GE(count_through(run.strokes, x2 + 14, ya - 15), 2);
    EXPECT_GE(count_through(run.strokes, x2, yb), 1);
}

TEST(Bars, AttributeChangesAndThePatternCycle)
{
    PlotRun run = run_bars([](PlotState *s) {
        for (int i = 1; i <= 30; ++i) clrcyc(i, 100 + i);
        color("RED");
        const int red = s->colour_current;
        chnbar("COLO");
        barwth(-4);
        std::vector<double> x(35), y1(35, 0), y2(35, 1);
        for (int i = 0; i < 35; ++i) x[i] = -1.8 + 0.25 * i;
        if (s->pattern_current != 0) return 8;
        bars(x.data(), y1.data(), y2.data(), 35);
        if (s->colour_current != red) return 9;
        if (s->pattern_current != s->pattern_cycle[1]) return 10;
        if (s->legend_bar_group_count != 1 || s->legend_entry_is_area != 1) return 11;
        chnbar("NONE");
        bars(x.data(), y1.data(), y2.data(), 1);
        if (s->pattern_current != s->pattern_cycle[2]) return 12;
        endgrf();
        return s->legend_bar_group_count == 0 ? 0 : 13;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Bar 31 takes the first cycle colour again.
    int colour_31 = -1, colour_1 = -1;
    for (const Stroke &st : run.strokes) {
        if (count_rect({st}, px(-1.8) - 2, py(1), px(-1.8) + 2, py(0)) && colour_1 < 0) colour_1 = st.colour;
        if (count_rect({st}, px(-1.8 + 7.5) - 2, py(1), px(-1.8 + 7.5) + 2, py(0))) colour_31 = st.colour;
    }
    EXPECT_EQ(colour_1, 101);
    EXPECT_EQ(colour_31, 101);
}

TEST(Bars, DegenerateBarsAreOnlyAnOutline)
{
    PlotRun run = run_bars([](PlotState *) {
        shdpat(16);
        double x[] = {1, 2}, y1[] = {2, 0}, y2[] = {2, 3};
        bars(x, y1, y2, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The solid bar at x = 2 is filled with many strokes; the flat one at
    // x = 1 leaves only its line.
    EXPECT_TRUE(ink_across(run.strokes, px(1) - 40, py(2) - 5, px(1) + 40, py(2) + 5));
    EXPECT_FALSE(ink_across(run.strokes, px(1) - 40, py(2) + 6, px(1) + 40, py(0) - 6));
    EXPECT_TRUE(ink_across(run.strokes, px(2) - 30, py(2), px(2) + 30, py(1)));
}

size_t occurrences(const std::string &text, const char *what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Solid bars standing on the X axis (from 0 on an axis starting at 0):
// their lower corners lie on the axis line, a unit beyond the clipping
// window of the axis system; the vector writers without a clip of their
// own still write each bar as one filled polygon, not hatch lines.
TEST(Bars, SolidBarsOnTheirAxisAreFilledPolygons)
{
    const struct {
        const char *device;
        const char *polygon;  // the writer's filled polygon
        const char *line;     // a line of its own: an outline, or a hatch line
    } devices[] = {{"SVG", "<polygon fill=", "<line"},
                   {"IPE", "<path layer=\"alpha\" fill=", "<path layer=\"alpha\" stroke="}};
    for (const auto &d : devices) {
        for (const double from : {0.0, 1.0}) {
            SCOPED_TRACE(std::string(d.device) + " from " + std::to_string(from));
            const PlotRun run = run_plot(
                [from](PlotState *) {
                    nograf();
                    graf(0., 13., 0., 1., 0., 10., 0., 2.);
                    shdpat(16);
                    double x[12], y1[12], y2[12];
                    for (int i = 0; i < 12; ++i) {
                        x[i] = i + 1;
                        y1[i] = from;
                        y2[i] = 2 + i % 7;
                    }
                    bars(x, y1, y2, 12);
                    return 0;
                },
                d.device);
            ASSERT_EQ(run.exit_code, 0) << run.out;
            EXPECT_EQ(occurrences(run.file, d.polygon), 12u);
            // At most an outline each, no hatching (some 500 lines a bar).
            EXPECT_LE(occurrences(run.file, d.line), 12u);
        }
    }
}

TEST(Bars, ValueLabelsInsideOrBeyondTheBar)
{
    // A wide, tall bar takes its label inside (framed by the blanking
    // region); a narrow one above its far end.
    PlotRun run = run_bars([](PlotState *) {
        height(20);
        labels("SECO", "BARS");
        barwth(-80);
        double x[] = {1, 4}, y1[] = {0, 0}, y2[] = {6, 6};
        bars(x, y1, y2, 1);
        barwth(-10);
        bars(x + 1, y1, y2 + 1, 1);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Inside: below the top at y2p + 1.25 h, i.e. 600 + 25 .. .
    const Box inside = ink_within(run.strokes, px(1) - 39, py(6) + 2, px(1) + 39, py(6) + 80);
    ASSERT_FALSE(inside.empty());
    EXPECT_GT(inside.y1, py(6) + 20);
    // Beyond: above the top of the narrow bar, y2p - 2.25 h + h/4 = 560.
    const Box above = ink_within(run.strokes, px(4) - 40, py(6) - 60, px(4) + 40, py(6) - 2);
    ASSERT_FALSE(above.empty());
    EXPECT_NEAR(above.y1, py(6) - 40, 6);
}

TEST(FinancialBars, TicksAndCandles)
{
    PlotRun run = run_bars([](PlotState *s) {
        bartyp("TICK");
        barwth(-40);
        const double x[] = {1}, o[] = {2}, hi[] = {5}, lo[] = {1}, c[] = {3};
        fbars(x, o, hi, lo, c, 1);
        return s->pattern_current == 0 ? 0 : 14;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_segment(run.strokes, px(1), py(1), px(1), py(5)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(1), py(2), px(1) - 20, py(2)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(1), py(3), px(1) + 20, py(3)), 1);

    // Candles: the rising body is hollow, the falling one filled.
    run = run_bars([](PlotState *) {
        barwth(-40);
        const double x[] = {1, 3}, o[] = {2, 6}, hi[] = {7, 8}, lo[] = {1, 2}, c[] = {6, 3};
        fbars(x, o, hi, lo, c, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_rect(run.strokes, px(1) - 20, py(6), px(1) + 20, py(2)), 1);
    EXPECT_FALSE(ink_across(run.strokes, px(1) - 15, py(5.5), px(1) - 5, py(2.5))) << "hollow";
    EXPECT_TRUE(ink_across(run.strokes, px(3) - 15, py(5.5), px(3) - 5, py(3.5))) << "filled";
    EXPECT_EQ(count_segment(run.strokes, px(1), py(1), px(1), py(2)), 1) << "lower wick of the rising bar";
    EXPECT_EQ(count_segment(run.strokes, px(3), py(6), px(3), py(8)), 1) << "upper wick of the falling bar";

    // A second colour fills the rising body too.
    run = run_bars([](PlotState *) {
        barwth(-40);
        barclr(-1, 70, -1);
        const double x[] = {1}, o[] = {2}, hi[] = {7}, lo[] = {1}, c[] = {6};
        fbars(x, o, hi, lo, c, 1);
        return 0;
    });
    EXPECT_TRUE(ink_across(run.strokes, px(1) - 15, py(5.5), px(1) - 5, py(2.5)));
}

using BarSettings = OpenPlotTest;

TEST_F(BarSettings, SettersCheckTheirValues)
{
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    struct Case {
        std::function<void()> call;
        std::string warning;
    };
    const Case cases[] = {
        {[] { barmod("VARI", "widths"); }, ""},
        {[] { barmod("FIXE", "HEIG"); }, bad + "barmod!   (HEIG)\n"},
        {[] { barmod("WIDE", "WIDT"); }, bad + "barmod!   (WIDE)\n"},
        {[] { bargrp(31, 2.0); }, bad + "bargrp!   ( 31)\n"},
        {[] { bargrp(4, 0.25); }, ""},
        {[] { barpos("TICK"); }, ""},
        {[] { barpos("LEFT"); }, bad + "barpos!   (LEFT)\n"},
        {[] { bartyp("3DHO"); }, ""},
        {[] { bartyp("TICK"); }, ""},
        {[] { barclr(1, -2, 3); }, bad + "barclr!   ( -2)\n"},
        {[] { barclr(5, 6, 7); }, ""},
        {[] { barbor(-2); }, bad + "barbor!   ( -2)\n"},
        {[] { barbor(9); }, ""},
        {[] { chnbar("PATT"); }, ""},
        {[] { chnbar("ALL"); }, bad + "chnbar!   (ALL)\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(capture_stdout(c.call), c.warning);
    EXPECT_EQ(s->bar_width_mode, 1);
    EXPECT_EQ(s->bar_group_size, 4);
    EXPECT_EQ(s->bar_group_gap, 0.25);
    EXPECT_EQ(s->bar_at_ticks, 1);
    EXPECT_EQ(s->bar_start_at_axis, 0);
    EXPECT_EQ(s->bar_type, 3);
    EXPECT_EQ(s->bar_financial_style, 0);
    EXPECT_EQ(s->bar_colours[1], 6);
    EXPECT_EQ(s->bar_border_colour, 9);
    EXPECT_EQ(s->bar_attribute_change, 2);

    // Outside an axis system the drawing routines refuse.
    double x[] = {1}, y[] = {1};
    EXPECT_EQ(capture_stdout([&] { bars(x, y, y, 1); }), " <<<< Warning 3: Incorrect level in bars!   ( 1)\n");
}

} // namespace
