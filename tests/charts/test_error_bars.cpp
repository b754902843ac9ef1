// Error bars and shaded areas between curves, asserted from the strokes
// that reach the text metafile; their refusals and the pattern cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// User unit 100 plot units: (x, y) at plot (500 + 100 x, 1500 - 100 y).
void open_axes(bool log_y = false)
{
    axspos(500, 1500);
    axslen(1001, 1001);
    grace(5);
    nograf();
    if (log_y) {
        // On a logarithmic axis the limits given to graf are exponents: 0 to 3 covers the values 1
        // to 1000.
        axsscl("LOG", "Y");
        graf(0., 10., 0., 1., 0., 3., 0., 1.);
    } else {
        graf(0., 10., 0., 1., 0., 10., 0., 1.);
    }
}

// For example, the point (2, 4) lies at plot (700, 1100).
double px(double x) { return 500 + 100 * x; }
double py(double y) { return 1500 - 100 * y; }

TEST(ErrorBars, VerticalAndHorizontalBarsWithCaps)
{
    // Default symbol size 36: caps 24 long (q = 12).
    PlotRun run = run_plot([](PlotState *) {
        open_axes();
        // A bar reaches from y - e1 to y + e2: the first from 4 - 1 = 3 to 4 + 2 = 6, the second
        // from 6 - 0.5 = 5.5 to 6 + 1.5 = 7.5.
        const double x[] = {2, 5}, y[] = {4, 6}, e1[] = {1, 0.5}, e2[] = {2, 1.5};
        errbar(x, y, e1, e2, 2);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_segment(run.strokes, px(2), py(3), px(2), py(6)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(2) - 12, py(3), px(2) + 12, py(3)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(2) - 12, py(6), px(2) + 12, py(6)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(5), py(5.5), px(5), py(7.5)), 1);
    // The symbol of each point is there too.
    EXPECT_FALSE(ink_within(run.strokes, px(5) - 20, py(6) - 20, px(5) + 20, py(6) + 20).empty());

    run = run_plot([](PlotState *) {
        open_axes();
        // The same two arrays now apply to x: the bar runs from 4 - 1 = 3 to 4 + 3 = 7. The caps
        // stand upright and reach a third of the symbol size to each side.
        bartyp("HORI");
        hsymbl(60); // q = 20
        const double x[] = {4}, y[] = {5}, e1[] = {1}, e2[] = {3};
        errbar(x, y, e1, e2, 1);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_segment(run.strokes, px(3), py(5), px(7), py(5)), 1);
    EXPECT_EQ(count_segment(run.strokes, px(3), py(5) - 20, px(3), py(5) + 20), 1);
    EXPECT_EQ(count_segment(run.strokes, px(7), py(5) - 20, px(7), py(5) + 20), 1);
}

TEST(ErrorBars, Refusals)
{
    PlotRun run = run_plot([](PlotState *) {
        const double x[] = {1}, y[] = {1}, e[] = {1};
        // Has to come before open_axes, as only graf raises the level that errbar asks for.
        errbar(x, y, e, e, 1); // level 1
        open_axes(true);
        errbar(x, y, e, e, 0);
        // A logarithm needs a positive value, so this point is refused on the logarithmic axis
        // although its error values are valid.
        const double bad[] = {-1};
        errbar(x, bad, e, e, 1);
        return 0;
    });
    EXPECT_EQ(run.out, " <<<< Warning 3: Incorrect level in errbar!   ( 1)\n" +
                           warning(2, "Incorrect parameter", "errbar", " 0") +
                           warning(27, "Non positive values for log scaling", "errbar"));
    // Each refusal must come before any drawing, so that no part of a bar or symbol is left on the
    // page.
    EXPECT_TRUE(run.strokes.empty());
}

TEST(ShadedCurves, PolygonLegendAndPatternCycle)
{
    PlotRun run = run_plot([](PlotState *s) {
        open_axes();
        const double xa[] = {1, 3, 5}, ya[] = {2, 4, 2}, xb[] = {1, 5}, yb[] = {1, 1};
        shdcrv(xa, ya, 3, xb, yb, 2);
        // Each failed check returns a code of its own, so the exit code tells which step went
        // wrong.
        if (s->curve_shaded_count != 1 || s->legend_entry_is_area != 1) return 3;
        // One area moves the pattern on by one entry, from index 0 to index 1. The outline checked
        // below is therefore that of the first entry and the hatching that of the second.
        if (s->pattern_current != s->pattern_cycle[1]) return 4;
        // A count of 0 for the second curve is valid: the area is then bounded by the first curve,
        // closed on itself, and the second arrays are not needed.
        shdcrv(xa, ya, 3, xb, yb, 0); // the first curve alone
        if (s->pattern_current != s->pattern_cycle[2]) return 5;
        endgrf();
        return s->curve_shaded_count == 0 ? 0 : 6;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    ASSERT_GE(run.strokes.size(), 2u);
    // The outline: curve a forwards, then curve b backwards, closed.
    const std::vector<std::pair<double, double>> want = {{px(1), py(2)}, {px(3), py(4)}, {px(5), py(2)},
                                                         {px(5), py(1)}, {px(1), py(1)}, {px(1), py(2)}};
    const Stroke &first = run.strokes[0];
    // Six points for five corners, since the outline ends where it began. The count is asserted
    // before the loop indexes the stroke.
    ASSERT_EQ(first.points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(first.points[i].first, want[i].first, 0.6) << i;
        EXPECT_NEAR(first.points[i].second, want[i].second, 0.6) << i;
    }
    // The second area, pattern 1, is hatched inside the triangle of curve a.
    bool hatched = false;
    // Stroke 0 is the outline of the first area and is left out. The margin of 5 units keeps
    // points on the upper and lower edges from counting, so that only y between 1105 and 1295
    // shows hatching.
    for (size_t i = 1; i < run.strokes.size(); ++i)
        for (const auto &p : run.strokes[i].points)
            hatched = hatched || (p.second > py(4) + 5 && p.second < py(2) - 5 && p.first > px(1) && p.first < px(5));
    EXPECT_TRUE(hatched);
}

TEST(ShadedCurves, CountsAreCheckedBeforeTheyAreUsed)
{
    PlotRun run = run_plot([](PlotState *s) {
        open_axes(true);
        const double xa[] = {1, 3}, ya[] = {2, 4};
        shdcrv(xa, ya, 2, xa, ya, -1);
        shdcrv(xa, ya, -5, xa, ya, 2);
        // A negative count, in either place, is refused before the area is counted, so the number
        // is still 0 after both calls.
        if (s->curve_shaded_count != 0) return 3;
        const double neg[] = {-2, 4};
        shdcrv(xa, neg, 2, xa, ya, 2);
        // The failed curve still counted.
        if (s->curve_shaded_count != 1) return 4;
        // Two counts of 0 are accepted without a message, which is why the expected output ends
        // with the warning for the negative value.
        shdcrv(xa, ya, 0, xa, ya, 0);
        return 0;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out, warning(2, "Incorrect parameter", "shdcrv", " -1") +
                           warning(2, "Incorrect parameter", "shdcrv", " -5") +
                           warning(27, "Non positive values for log scaling", "shdcrv"));
}

} // namespace
