// Curves: the interpolations, symbols, gaps, NaN values, thick curves and
// the attribute cycles, asserted from the strokes that reach the text
// metafile; and the setters with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "charts/curves.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// An axis system whose user unit is 100 plot units: user (x, y) lies at
// plot (500 + 100 (x + 2), 1500 - 100 y), for x in -2..8 and y in 0..10.
void open_axes()
{
    axspos(500, 1500);
    // A length of 1001 units has 1000 steps between its first and last unit, so the 10 user units
    // of each axis are exactly 100 plot units apart.
    axslen(1001, 1001);
    grace(5); // points on the lower edge stay inside the clipping window
    // Called ahead of graf so that the axes leave no strokes: the tests count every stroke of a
    // run and index from the first.
    nograf();
    graf(-2., 8., -2., 1., 0., 10., 0., 1.);
}

double px(double x) { return 500 + 100 * (x + 2); }
// Plot y grows down the page, so a larger user y gives a smaller value: py(0) is 1500, the lower
// edge, and py(4) is 1100. For x, px(-2) is 500 and px(0) is 700.
double py(double y) { return 1500 - 100 * y; }

using Points = std::vector<std::pair<double, double>>;

// The user points expected, in plot coordinates.
Points plot_points(const Points &user)
{
    Points out;
    for (const auto &p : user) out.emplace_back(px(p.first), py(p.second));
    return out;
}

::testing::AssertionResult same_points(const Stroke &stroke, const Points &want, double tol = 0.6)
{
    // The counts must agree first, since the loop below indexes both lists up to want.size(). The
    // default tolerance of 0.6 accepts rounding to a whole plot unit but rejects a point that is a
    // full unit off.
    if (stroke.points.size() != want.size())
        return ::testing::AssertionFailure() << stroke.points.size() << " points, wanted " << want.size();
    for (size_t i = 0; i < want.size(); ++i)
        if (std::fabs(stroke.points[i].first - want[i].first) > tol ||
            std::fabs(stroke.points[i].second - want[i].second) > tol)
            return ::testing::AssertionFailure() << "point " << i << " is (" << stroke.points[i].first << ", "
                                                 << stroke.points[i].second << "), wanted (" << want[i].first
                                                 << ", " << want[i].second << ")";
    return ::testing::AssertionSuccess();
}

// Runs the body inside the axis system of open_axes and always returns 0 from it, so a test looks
// at the strokes and the printed text for its result.
PlotRun run_curve(const std::function<void()> &body)
{
    return run_plot([&](PlotState *) {
        open_axes();
        body();
        return 0;
    });
}

TEST(Curve, InterpolationsDrawTheirPaths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        std::function<void()> body;
        // One list for each stroke, in drawing order. A point that ends up without a neighbour to
        // connect to gives no stroke and so has no entry.
        std::vector<Points> strokes; // user coordinates
    };
    // STEP changes level halfway between points: x = 0, 2, 4 switches at 1 and 3, and the ends
    // reach half a spacing further, to -1 and 5. STAI holds y up to the next x and then jumps.
    // STEM draws each point from y = 0. With a gap of 1.5 the distance from 1 to 3 is 2 and splits
    // the line. The Y gap of 2 is exceeded by the step from 1 to 4, which leaves the first point
    // alone, as the NaN does in the last case.
    const Case cases[] = {
        {"LINE",
         [] { const double x[] = {0, 1, 2}, y[] = {1, 3, 2}; curve(x, y, 3); },
         {{{0, 1}, {1, 3}, {2, 2}}}},
        {"STEP",
         [] { polcrv("STEP"); const double x[] = {0, 2, 4}, y[] = {0, 1, 0}; curve(x, y, 3); },
         {{{-1, 0}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 0}, {4, 0}, {5, 0}}}},
        {"STAI",
         [] { polcrv("STAI"); const double x[] = {0, 2, 4}, y[] = {1, 3, 2}; curve(x, y, 3); },
         {{{0, 1}, {2, 1}, {2, 3}, {4, 3}, {4, 2}}}},
        {"STEM",
         [] { polcrv("STEM"); const double x[] = {1, 3}, y[] = {4, 6}; curve(x, y, 2); },
         {{{1, 0}, {1, 4}}, {{3, 0}, {3, 6}}}},
        {"gap of 1.5",
         [] { gapcrv(1.5); const double x[] = {0, 1, 3, 4}, y[] = {1, 2, 3, 4}; curve(x, y, 4); },
         {{{0, 1}, {1, 2}}, {{3, 3}, {4, 4}}}},
        {"a distance of exactly the gap connects",
         [] { gapcrv(1.5); const double x[] = {0, 1.5}, y[] = {1, 2}; curve(x, y, 2); },
         {{{0, 1}, {1.5, 2}}}},
        {"Y gap",
         [] { gapsiz(2, "y"); const double x[] = {0, 1, 2}, y[] = {1, 4, 5}; curve(x, y, 3); },
         {{{1, 4}, {2, 5}}}},
        {"NaN skipped",
         [nan] { nancrv("ON"); const double x[] = {0, 1, 2, 3}, y[] = {1, nan, 3, 4}; curve(x, y, 4); },
         {{{2, 3}, {3, 4}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotRun run = run_curve(c.body);
        ASSERT_EQ(run.exit_code, 0) << run.out;
        // Stops the whole test on a wrong count, because the next line uses the same index for
        // both lists.
        ASSERT_EQ(run.strokes.size(), c.strokes.size());
        for (size_t i = 0; i < c.strokes.size(); ++i) EXPECT_TRUE(same_points(run.strokes[i], plot_points(c.strokes[i])));
    }
}

TEST(Curve, BarsStandOnTheAxisOrTheScalingStart)
{
    // Plot-unit width: 10 units wide, from the lower edge of the axis system.
    PlotRun run = run_curve([] {
        polcrv("BARS");
        // A negative width is a size in plot units: -10 puts the sides 5 units left and right of
        // the point. A positive one, as in the second run, is a fraction of the spacing.
        record_at_level(2)->bar_width = -10;
        const double x[] = {1, 3}, y[] = {4, 6};
        curve(x, y, 2);
    });
    ASSERT_EQ(run.strokes.size(), 2u) << run.out;
    // The path goes up one side, across the top and down the other, and has no stroke along the
    // base.
    EXPECT_TRUE(same_points(run.strokes[0], {{px(1) - 5, 1500}, {px(1) - 5, py(4)}, {px(1) + 5, py(4)}, {px(1) + 5, 1500}}));

    // A fraction of the spacing of the first two x values, from the Y start.
    run = run_curve([] {
        polcrv("BARS");
        // The spacing is 3 - 1 = 2, so a fraction of 0.5 makes the bar one user unit wide: the one
        // at x = 3 runs from 2.5 to 3.5.
        record_at_level(2)->bar_width = 0.5;
        const double x[] = {1, 3}, y[] = {4, 6};
        curve(x, y, 2);
    });
    ASSERT_EQ(run.strokes.size(), 2u) << run.out;
    EXPECT_TRUE(same_points(run.strokes[1], plot_points({{2.5, 0}, {2.5, 6}, {3.5, 6}, {3.5, 0}})));
}

TEST(Curve, SymbolsComeFirstAtEveryStep)
{
    // Symbols in colour 50, the line in the current colour.
    PlotRun run = run_curve([] {
        // A positive step keeps the line and marks every third point, here 0, 3, 6 and 9 of the
        // ten. The symbols have a colour of their own so that the loop below can tell them from
        // the line.
        incmrk(3);
        mrkclr(50);
        std::vector<double> x(10), y(10);
        for (int i = 0; i < 10; ++i) x[i] = i * 0.5, y[i] = 1 + i * 0.5;
        curve(x.data(), y.data(), 10);
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    std::set<int> centres;
    // Starts past the last stroke, so that the first std::min below takes the index of a real line
    // stroke.
    size_t last_symbol = 0, first_line = run.strokes.size();
    for (size_t i = 0; i < run.strokes.size(); ++i) {
        const Stroke &st = run.strokes[i];
        if (st.colour == 50) {
            last_symbol = i;
            // The data point nearest to the symbol's points.
            double cx = 0;
            for (const auto &p : st.points) cx += p.first;
            cx /= static_cast<double>(st.points.size());
            // The points lie 0.5 user units, or 50 plot units, apart, so the mean x of a symbol
            // gives back its index: 850 gives (850 - 700) / 50 = 3. Several strokes of one symbol
            // fall together in the set.
            centres.insert(static_cast<int>(std::lround((cx - px(0)) / 50)));
        } else {
            first_line = std::min(first_line, i);
        }
    }
    EXPECT_EQ(centres, (std::set<int>{0, 3, 6, 9}));
    EXPECT_LT(last_symbol, first_line) << "symbols are drawn before the line";
}

TEST(Curve, SinglePointsAreSymbolsOnly)
{
    PlotRun run = run_curve([] {
        // A negative step draws symbols without a line, which makes a single point enough.
        incmrk(-1);
        const double x[] = {1}, y[] = {1};
        curve(x, y, 1);
    });
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.strokes.empty()) << "one symbol";
    // Steps 0 and 1 both ask for a line, and a line through one point is refused before anything
    // is drawn, symbol included.
    for (int step : {0, 1}) {
        run = run_curve([step] {
            incmrk(step);
            const double x[] = {1}, y[] = {1};
            curve(x, y, 1);
        });
        EXPECT_EQ(run.out, " <<<< Warning 2: Incorrect parameter in curve!\n");
        EXPECT_TRUE(run.strokes.empty());
    }
}

TEST(Curve, ThickCurvesAreParallelStrokes)
{
    PlotRun run = run_curve([] {
        thkcrv(5);
        const double x[] = {0, 4}, y[] = {5, 5};
        curve(x, y, 2);
    });
    ASSERT_EQ(run.strokes.size(), 5u) << run.out;
    // A multiset ignores the order in which the parallels are drawn but still shows one that is
    // drawn twice. Thickness 5 means one stroke on the line itself and two on each side, one plot
    // unit apart.
    std::multiset<long> offsets;
    for (const Stroke &st : run.strokes) offsets.insert(std::lround(st.points[0].second - py(5)));
    EXPECT_EQ(offsets, (std::multiset<long>{-2, -1, 0, 1, 2}));
}

TEST(Curve, ColourCycleChangesEveryInterval)
{
    PlotRun run = run_curve([] {
        chncrv("COLO");
        // With an interval of 2 each entry of the cycle serves two curves: the first and second
        // get colour 20, the third and fourth colour 40.
        inccrv(2);
        clrcyc(1, 20);
        clrcyc(2, 40);
        // A colour outside the cycle, so that the check after each curve can tell whether the
        // cycle's colour was left behind.
        setclr(77);
        for (int k = 0; k < 4; ++k) {
            const double x[] = {0, 1}, y[] = {1.0 + k, 1.0 + k};
            curve(x, y, 2);
            EXPECT_EQ(record_at_level(2)->colour_current, 77) << "the colour before each curve is back after it";
        }
    });
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.strokes.size(), 4u);
    EXPECT_EQ(run.strokes[0].colour, 20);
    EXPECT_EQ(run.strokes[1].colour, 20);
    EXPECT_EQ(run.strokes[2].colour, 40);
    EXPECT_EQ(run.strokes[3].colour, 40);
}

TEST(Curve, PolarSystemsRefuseOtherInterpolations)
{
    PlotRun run = run_curve([] {
        // Marks the system as polar by hand, which is enough for the check of the interpolation
        // and spares the test a real polar plot.
        record_at_level(2)->axis_system_type = 1;
        polcrv("SPLI");
        const double x[] = {1, 2}, y[] = {0, 1};
        curve(x, y, 2);
    });
    EXPECT_EQ(run.out, " <<<< Warning 160: Bad interpolation method for polar scaling in curve!\n");
    EXPECT_TRUE(run.strokes.empty());
}

TEST(Curve, CurvesStoreLegendEntriesPerInterval)
{
    PlotRun run = run_plot([](PlotState *s) {
        open_axes();
        chncrv("COLO");
        clrcyc(1, 20);
        clrcyc(2, 40);
        const double x[] = {0, 1}, y[] = {1, 1};
        curve(x, y, 2);
        curve(x, y, 2);
        // The legend number is that of the next entry, so it stands at 3 after two stored curves.
        // No interval is set here, and the colour moves on after each curve.
        const bool ok = s->legend_stored_count == 2 && s->legend_entry_colour[0] == 20 &&
                        s->legend_entry_colour[1] == 40 && s->curve_legend_number == 3;
        endgrf();
        // The conditional binds last, so 0 is returned only if ok holds and endgrf has also put
        // the count back to 0 and the number to 1.
        return ok && s->legend_stored_count == 0 && s->curve_legend_number == 1 ? 0 : 4;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

// ---- Attribute cycles and setters (no axis system needed) ---------------------

using CurveSettings = OpenPlotTest;

TEST_F(CurveSettings, AttributeChangeWrapsAfterThirtyAndWaitsForACurve)
{
    chnatt();
    EXPECT_EQ(s->curve_cycle_pos, 1) << "nothing before the first curve";
    s->curve_marker_step = 1;
    for (int i = 0; i < 30; ++i) {
        // Set anew before each call to stand for curves already drawn. Without it chnatt does
        // nothing, as the call before the loop shows.
        s->curve_same_attr_count = 2;
        chnatt();
    }
    // The cycle has 30 entries, so thirty steps from position 1 end at 1 again, while the legend
    // number just counts on from 1 to 31.
    EXPECT_EQ(s->curve_cycle_pos, 1);
    EXPECT_EQ(s->curve_legend_number, 31);
    // 30 % 22 is 8, so symbol 8 is expected. The other branch turns a remainder of 0 into 22, as
    // the numbers start at 1.
    EXPECT_EQ(s->curve_symbol, 30 % 22 == 0 ? 22 : 30 % 22) << "symbols run 1..22";
    EXPECT_EQ(s->curve_legend_pending, 1);
}

TEST_F(CurveSettings, JqqgapConnectsEqualAndNaNDistances)
{
    gapsiz(1.0, "XY");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A distance equal to the limit still connects; only a larger one is a gap, and its sign does
    // not matter, as -2.0 shows.
    EXPECT_EQ(jqqgap(s, 1.0, 0.0, 0, 0), 0);
    EXPECT_EQ(jqqgap(s, 1.5, 0.0, 0, 0), 1);
    EXPECT_EQ(jqqgap(s, 0, 0, -2.0, 0.0), 1);
    // NaN compares false with every limit, so it is never larger and the points stay connected.
    EXPECT_EQ(jqqgap(s, nan, 0.0, nan, 0.0), 0);
    // Lower case is accepted. RES turns the test off, so that even a distance of 100 connects, but
    // does not touch the stored limits.
    gapsiz(0, "res");
    EXPECT_EQ(jqqgap(s, 100, 0, 100, 0), 0);
    EXPECT_DOUBLE_EQ(s->curve_gap_limit[0], 1.0) << "RES keeps the limits";
    // The unknown character is passed over and the letters on both sides of it still count. Y is
    // off because RES cleared what the XY call had switched on.
    gapsiz(3, "Z?X");
    EXPECT_EQ(s->curve_gap_on[0], 1);
    EXPECT_EQ(s->curve_gap_on[2], 1);
    EXPECT_EQ(s->curve_gap_on[1], 0);
}

TEST_F(CurveSettings, SettersCheckTheirValues)
{
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    struct Case {
        std::function<void()> call;
        std::string warning;
    };
    // The rows run in this order on one shared state, and the checks after the loop read what the
    // accepted calls left there. Two bad arguments may give two warnings, as for clrcyc and
    // splmod, or one, as for lincyc and patcyc.
    const Case cases[] = {
        {[] { polcrv("FBAR"); }, ""},
        {[] { polcrv("CUBE"); }, bad + "polcrv!   (CUBE)\n"},
        {[] { thkcrv(10000); }, ""},
        {[] { thkcrv(0); }, bad + "thkcrv!   ( 0)\n"},
        {[] { inccrv(32001); }, bad + "inccrv!   ( 32001)\n"},
        {[] { clrcyc(31, -1); }, bad + "clrcyc!   ( 31)\n" + bad + "clrcyc!   ( -1)\n"},
        {[] { clrcyc(30, 0x01FF0000); }, ""},
        {[] { lincyc(0, 9); }, bad + "lincyc!   ( 0)\n"},
        {[] { lincyc(2, 9); }, bad + "lincyc!   ( 9)\n"},
        {[] { patcyc(40, -1); }, bad + "patcyc!\n"},
        {[] { patcyc(40, 5); }, bad + "patcyc!   ( 40)\n"},
        {[] { patcyc(3, 180000); }, ""},
        {[] { splmod(1, 4); }, bad + "splmod!   ( 1)\n" + bad + "splmod!   ( 4)\n"},
        {[] { polmod("TOP", "CLOC"); }, ""},
        {[] { nancrv("MAYBE"); }, bad + "nancrv!   (MAYBE)\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(capture_stdout(c.call), c.warning);
    // 7 is what the accepted FBAR stored; the refused CUBE after it must not have changed it. The
    // thickness below is checked in the same way against the refused 0.
    EXPECT_EQ(s->curve_interpolation, 7);
    EXPECT_EQ(s->curve_thickness, 10000);
    // Entries are numbered from 1 in the calls and from 0 in the arrays, so entry 30 is found at
    // index 29.
    EXPECT_EQ(s->curve_colour_cycle[29], 0x01FF0000);
    EXPECT_EQ(s->curve_line_style_cycle[1], 1) << "refused styles change nothing";
    EXPECT_EQ(s->pattern_cycle[2], 180000);
    EXPECT_EQ(s->curve_spline_order, 3);
    EXPECT_EQ(s->axis_polar_start, 1);
    EXPECT_EQ(s->axis_polar_clockwise, 1);

    // With the mode at -1 even a valid option is refused, and the mode has to stay as it is.
    s->curve_nan_mode = -1;
    EXPECT_EQ(capture_stdout([] { nancrv("ON"); }),
              " <<<< Warning 161: The NaN option is not supported in nancrv!\n");
    EXPECT_EQ(s->curve_nan_mode, -1);
}

} // namespace
