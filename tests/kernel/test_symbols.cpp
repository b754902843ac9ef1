// Plot symbols: the shapes of the table, rotation, the user symbol, the
// settings and their refusals, asserted from the strokes that reach the
// text metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// The strokes of one symbol of size 100 at (1000, 1000), solid fills
// excluded: only the outline strokes come first, one per table polyline.
PlotRun draw_symbol(const std::function<void()> &body)
{
    // The size is set before the body runs, so a body may turn, replace or resize the symbol
    // before it draws.
    return run_plot([&](PlotState *) {
        hsymbl(100);
        body();
        return 0;
    });
}

// The window reaches well beyond any symbol these tests draw at (1000, 1000), so the box takes in
// all of its ink.
Box extent(const std::vector<Stroke> &strokes) { return ink_within(strokes, 0, 0, 3000, 3000); }

TEST(Symbol, ShapesOfTheTable)
{
    struct Case {
        int n;
        size_t outlines;  // polylines of the table
        double half;      // half the width of the shape
        bool filled;
    };
    const Case cases[] = {
        {0, 1, 50, false}, {1, 1, 50, false}, {2, 1, 50, false}, {3, 2, 50, false}, {4, 2, 50, false},
        {5, 1, 50, false}, {6, 1, 50, false}, {7, 3, 50, false}, {8, 4, 50, false}, {9, 3, 50, false},
        {10, 3, 50, false}, {11, 2, 50, false}, {12, 3, 50, false}, {13, 3, 50, false}, {14, 2, 50, false},
        {15, 1, 49, false}, {16, 1, 50, true}, {17, 1, 50, true}, {18, 1, 50, true}, {19, 1, 50, true},
        {20, 1, 50, true}, {21, 1, 49, true}, {22, 1, 49, false}, {23, 1, 49, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        PlotRun run = draw_symbol([&c] { symbol(c.n, 1000, 1000); });
        ASSERT_EQ(run.out, "");
        // The number of fill strokes is left open; only the outlines have an exact count.
        if (c.filled)
            EXPECT_GT(run.strokes.size(), c.outlines) << "the fill adds strokes";
        else
            EXPECT_EQ(run.strokes.size(), c.outlines);
        const Box b = extent(run.strokes);
        EXPECT_NEAR(b.x1, 1000 - c.half, 0.6);
        EXPECT_NEAR(b.x2, 1000 + c.half, 0.6);
        // For these two only the width is checked. Number 22 is a half circle above the centre, so
        // its box is not symmetric in height.
        if (c.n != 22 && c.n != 23) {
            EXPECT_NEAR(b.y1, 1000 - c.half, 0.6);
            EXPECT_NEAR(b.y2, 1000 + c.half, 0.6);
        }
    }
}

TEST(Symbol, HalfCircleIsClosedAboveTheCentre)
{
    PlotRun run = draw_symbol([] { symbol(22, 1000, 1000); });
    ASSERT_EQ(run.strokes.size(), 1u);
    const Stroke &st = run.strokes[0];
    EXPECT_EQ(st.points.size(), 11u);
    EXPECT_NEAR(st.points.front().first, st.points.back().first, 0.01);
    EXPECT_NEAR(st.points.front().second, st.points.back().second, 0.01);
    // Page y grows downwards, so points above the centre have the smaller y.
    for (const auto &p : st.points) EXPECT_LE(p.second, 1000.01) << "upper half only";
}

TEST(Symbol, RotationTurnsTheSquareOntoACorner)
{
    PlotRun run = draw_symbol([] {
        symrot(45);
        symbol(0, 1000, 1000);
    });
    ASSERT_EQ(run.strokes.size(), 1u);
    // The corners of a square of half width 50 lie 50 * sqrt(2), about 70.7, from the centre.
    const double r = 50 * std::sqrt(2.0);
    const Box b = extent(run.strokes);
    EXPECT_NEAR(b.x1, 1000 - r, 0.6);
    EXPECT_NEAR(b.y2, 1000 + r, 0.6);
    // All points with |dx| + |dy| = r form a square standing on its corner. A corner that was not
    // turned would give 50 + 50 = 100.
    for (const auto &p : run.strokes[0].points)
        EXPECT_NEAR(std::fabs(p.first - 1000) + std::fabs(p.second - 1000), r, 0.6) << "corners on the axes";

    // A tiny angle counts as none.
    run = draw_symbol([] {
        symrot(0.0005);
        symbol(0, 1000, 1000);
    });
    EXPECT_NEAR(extent(run.strokes).x1, 950, 0.6);
}

TEST(Symbol, UserSymbolReplacesItsNumber)
{
    PlotRun run = draw_symbol([] {
        // 1.5 is beyond the range mysymb expects, which brings the warning, but the shape is
        // stored and drawn all the same: 1000 - 1.5 * 50 = 925. The user y of 1 ends up at 1000 -
        // 50 = 950.
        const double x[] = {-1.5, 1.5, 0}, y[] = {0, 0, 1};
        mysymb(x, y, 3, 3, 0);
        symbol(3, 1000, 1000);
    });
    EXPECT_EQ(run.out, " <<<< Warning 108: values out of range in mysymb!\n");
    ASSERT_EQ(run.strokes.size(), 1u);
    const Box b = extent(run.strokes);
    EXPECT_NEAR(b.x1, 925, 0.6) << "one and a half times the size wide";
    EXPECT_NEAR(b.x2, 1075, 0.6);
    EXPECT_NEAR(b.y1, 950, 0.6) << "user y upwards";

    // The user symbol survives the next vxlini, which gives it number 0.
    run = draw_symbol([] {
        const double x[] = {-1, 1}, y[] = {1, 1};
        mysymb(x, y, 2, 30, 0);
        marker(30);
        // Ends the plot that run_plot opened and starts a second one; file name and file mode must
        // be set in between, before vxlini opens the file.
        vxlfin();
        setfil("plot.out"); // the file the test reads
        filmod("DELETE");
        vxlini();
        errmod("PROT", "OFF");
        // Needed again, because the new plot starts with the default symbol size.
        hsymbl(100);
        symbol(0, 1000, 1000);
    });
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(run.strokes.size(), 1u);
    EXPECT_EQ(run.strokes[0].points.size(), 2u) << "symbol 0 draws the user shape";
}

TEST(Symbol, SettingsAndRefusals)
{
    // Each call gets a plot of its own, so no setting carries over. 24 is one past the last symbol
    // of the table, while marker accepts -1 in silence. The getsym case prints only when a default
    // is wrong, and that text then breaks the comparison with the empty output.
    struct Case {
        std::function<void()> call;
        std::string out;
    };
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    const Case cases[] = {
        {[] { symbol(24, 100, 100); }, bad + "symbol!   ( 24)\n"},
        {[] { marker(-1); }, ""},
        {[] { marker(24); }, bad + "marker!   ( 24)\n"},
        {[] { hsymbl(0); }, bad + "hsymbl!   ( 0)\n"},
        {[] { const double x[] = {0}, y[] = {0}; mysymb(x, y, 1, 3, 2); }, bad + "mysymb!\n"},
        {[] { symbol(1, 3000, 100); }, " <<<< Warning 193: (3000/100) out of page in symbol!\n"},
        {[] { int n, sz; if (getsym(&n, &sz) != 36 || n != 0 || sz != 36) std::printf("getsym\n"); }, ""},
    };
    for (const Case &c : cases) {
        PlotRun run = run_plot([&c](PlotState *) {
            c.call();
            return 0;
        });
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(Symbol, RlsymbOnALogAxisRefusesNonPositiveValues)
{
    PlotRun run = run_plot([](PlotState *) {
        axsscl("LOG", "Y");
        // Has to come before graf: it keeps the axis system from drawing, so that the strokes
        // counted below are those of the symbols alone.
        nograf();
        graf(0., 10., 0., 1., 0., 3., 0., 1.);
        // Zero has no logarithm, so this symbol is dropped with a warning, and the next call must
        // still draw.
        rlsymb(1, 5., 0.);
        rlsymb(1, 5., 10.);
        return 0;
    });
    EXPECT_EQ(run.out, " <<<< Warning 27: Non positive values for log scaling in rlsymb!\n");
    EXPECT_EQ(run.strokes.size(), 1u) << "only the second symbol";
}

} // namespace
