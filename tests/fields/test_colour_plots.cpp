// Colour plots of matrices and points: the rectangles crvmat draws on the
// text metafile (sizes, tiling, logarithmic axes spaced evenly, grid
// only), the interpolated values, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/colour_bar.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// User (x, y) lies at plot (1100 + 200 x, 1000 - 200 y) for x, y in -3..3;
// Z runs from 0 to 11 over the colour range.
void open_colour_axes(bool log_x = false)
{
    axspos(500, 1600);
    axslen(1201, 1201);
    nograf();
    // Without the colour bar, the strokes of a test come from what its body draws.
    nobar();
    if (log_x) {
        // The limits 0 and 6 are exponents here, so the axis runs from 1 to 10^6.
        axsscl("LOG", "X");
        graf3(0., 6., 0., 1., -3., 3., -3., 1., 0., 11., 0., 1.);
    } else {
        graf3(-3., 3., -3., 1., -3., 3., -3., 1., 0., 11., 0., 1.);
    }
}

// A filled box in plot units. Plot y grows downwards, so y1 is the upper edge. The y values are
// those of the outermost strokes, so a box made of one stroke has height 0.
struct Rect {
    int colour;
    double x1, y1, x2, y2;
};

// The filled boxes of the text metafile: runs of horizontal strokes of one
// colour and one x extent at most 1.5 units apart.
std::vector<Rect> boxes(const std::vector<Stroke> &strokes)
{
    // Rounding the ends to tenths gives strokes of one box the same key despite small differences:
    // 699.98 and 700.01 both become 7000, which is 700.0 in the result. The colour in the key
    // keeps touching boxes of different colours apart.
    std::map<std::tuple<int, long, long>, std::vector<double>> rows;
    for (const Stroke &st : strokes) {
        if (st.points.size() != 2 || std::fabs(st.points[0].second - st.points[1].second) > 0.01) continue;
        const double a = std::min(st.points[0].first, st.points[1].first);
        const double b = std::max(st.points[0].first, st.points[1].first);
        rows[{st.colour, std::lround(a * 10), std::lround(b * 10)}].push_back(st.points[0].second);
    }
    std::vector<Rect> out;
    for (auto &[key, ys] : rows) {
        std::sort(ys.begin(), ys.end());
        double start = ys[0];
        // Going one step past the end closes the last run, and the size test must come first
        // because ys[k] does not exist there. With ys = 10, 11, 12, 20 the jump of 8 at k = 3
        // gives the box 10 to 12, and k = 4 gives the box 20 to 20.
        for (size_t k = 1; k <= ys.size(); ++k)
            if (k == ys.size() || ys[k] - ys[k - 1] > 1.5) {
                out.push_back({std::get<0>(key), std::get<1>(key) / 10.0, start, std::get<2>(key) / 10.0, ys[k - 1]});
                if (k < ys.size()) start = ys[k];
            }
    }
    return out;
}

// z(i, j) = i * ny + j over the matrix.
std::vector<double> ramp(int nx, int ny)
{
    // The y index runs fastest, the order in which crvmat gets its matrix here. Size 4 by 3 gives
    // 0 to 11, exactly the Z range of open_colour_axes.
    std::vector<double> z;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) z.push_back(i * ny + j);
    return z;
}

// Runs body on freshly opened colour axes. Tests read what it printed from out and what it drew
// from strokes, so values needed from the plot state have to be printed inside body.
PlotRun colour_plot(const std::function<void(PlotState *)> &body, bool log_x = false)
{
    return run_plot([&](PlotState *s) {
        open_colour_axes(log_x);
        body(s);
        return 0;
    });
}

TEST(ColourPlots, SetresDrawsOneRectangleCentredOnEachPoint)
{
    const std::vector<double> z = ramp(4, 3);
    const PlotRun r = colour_plot([&](PlotState *) {
        setres(10, 10);
        sursze(-2, 2, -2, 2);
        crvmat(z.data(), 4, 3, 1, 1);
    });
    ASSERT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.out, "");
    const std::vector<Rect> got = boxes(r.strokes);
    ASSERT_EQ(got.size(), 12u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // The matrix spans the sursze range with its outer points on the limits. For i = 1, j
            // = 1 the user point is (-0.667, 0), plot (966.67, 1000), and a box of size 10 reaches
            // 5 units to either side.
            const double cx = 1100 + 200 * (-2 + 4.0 * i / 3), cy = 1000 - 200 * (-2 + 2.0 * j);
            const bool found = std::any_of(got.begin(), got.end(), [&](const Rect &b) {
                return std::fabs(b.x1 - (cx - 5)) < 0.6 && std::fabs(b.x2 - (cx + 5)) < 0.6 &&
                       std::fabs(b.y1 - (cy - 5)) < 0.6 && std::fabs(b.y2 - (cy + 5)) < 0.6;
            });
            EXPECT_TRUE(found) << i << ", " << j;
        }
}

// A NaN in the matrix leaves empty only the points whose interpolation
// gives it a weight: the points at its neighbours (weight 0) are drawn.
TEST(ColourPlots, NaNLeavesOnlyItsOwnPointsEmpty)
{
    struct Case {
        const char *name;
        int i, j;        // the NaN in the 5 x 4 matrix
        int per_cell;    // ixpts = iypts
        size_t boxes;
    };
    // One point per value gives 5 x 4 = 20 boxes, less the NaN itself. Two per cell give (4 x 2 +
    // 1) x (3 x 2 + 1) = 63 points; the NaN spoils its own point and those half a cell away, which
    // is 3 x 3 inside, 2 x 2 at a corner and 2 x 3 on an edge.
    const Case cases[] = {
        {"inside, one point per value", 2, 1, 1, 19},
        {"corner, one point per value", 0, 0, 1, 19},
        {"last corner, one point per value", 4, 3, 1, 19},
        {"inside, 2 x 2 points per cell", 2, 1, 2, 63 - 9},
        {"corner, 2 x 2 points per cell", 0, 0, 2, 63 - 4},
        {"last corner, 2 x 2 points per cell", 4, 3, 2, 63 - 4},
        {"edge, 2 x 2 points per cell", 4, 1, 2, 63 - 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> z = ramp(5, 4);
        z[static_cast<size_t>(c.i * 4 + c.j)] = std::nan("");
        const PlotRun r = colour_plot([&](PlotState *) {
            setres(10, 10);
            sursze(-2, 2, -2, 2);
            crvmat(z.data(), 5, 4, c.per_cell, c.per_cell);
        });
        ASSERT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "");
        // The count is reliable because the boxes never touch: even with two points per cell the
        // centres lie 100 units apart in x and 133 in y, against a box size of 10. Boxes of equal
        // colour therefore cannot merge into one.
        EXPECT_EQ(boxes(r.strokes).size(), c.boxes);
    }
}

TEST(ColourPlots, AutresZeroTilesTheRangeExactly)
{
    const std::vector<double> z = ramp(4, 3);
    const PlotRun r = colour_plot([&](PlotState *) {
        autres(0, 0);
        sursze(-2, 2, -2, 2);
        crvmat(z.data(), 4, 3, 2, 2);
    });
    ASSERT_EQ(r.exit_code, 0);
    const std::vector<Rect> got = boxes(r.strokes);
    ASSERT_EQ(got.size(), 24u) << "3 by 2 cells of 2 by 2 sub-cells, no extra row or column";
    double area = 0;
    for (const Rect &b : got) {
        area += (b.x2 - b.x1) * (b.y2 - b.y1);
        // The sursze range -2 to 2 is plot x 700 to 1500 and plot y 600 to 1400.
        EXPECT_GE(b.x1, 700 - 0.6);
        EXPECT_LE(b.x2, 1500 + 0.6);
        EXPECT_GE(b.y1, 600 - 0.6);
        EXPECT_LE(b.y2, 1400 + 0.6);
    }
    // The tolerance of 11520 is less than half of one box, 133.3 x 200 = 26667, so a missing or
    // doubled box fails. The sum alone could hide a gap balanced by an overlap, hence the pairwise
    // check below.
    EXPECT_NEAR(area, 800.0 * 800.0, 800 * 24 * 0.6) << "no gap and no overlap";
    for (size_t a = 0; a < got.size(); ++a)
        for (size_t b = a + 1; b < got.size(); ++b) {
            // Width and height of the intersection, negative when the boxes lie apart. Both must
            // exceed 1 unit to count, so neighbours sharing an edge pass.
            const double w = std::min(got[a].x2, got[b].x2) - std::max(got[a].x1, got[b].x1);
            const double h = std::min(got[a].y2, got[b].y2) - std::max(got[a].y1, got[b].y1);
            EXPECT_FALSE(w > 1 && h > 1) << "boxes " << a << " and " << b << " overlap";
        }
}

TEST(ColourPlots, NegativeAutresSpacesALogarithmicAxisEvenly)
{
    std::vector<double> z(50 * 2);
    // All values stay within 0 to 10, inside the Z range. The two rows of a column differ by 1
    // modulo 11.
    for (size_t k = 0; k < z.size(); ++k) z[k] = static_cast<double>(k % 11);
    const PlotRun r = colour_plot(
        [&](PlotState *s) {
            autres(-50, 2);
            crvmat(z.data(), 50, 2, 1, 1);
            // Read after crvmat, so the output shows the state that the call leaves behind.
            std::printf("%d", s->axis_scale_log[0]);
        },
        true);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "1") << "the axis is logarithmic again";
    std::vector<double> centres;
    // Slivers and boxes that reach the right end of the axis, plot x 1700, are not taken as
    // columns.
    for (const Rect &b : boxes(r.strokes))
        if (b.x2 - b.x1 > 2 && b.x2 < 1699) centres.push_back(std::round((b.x1 + b.x2) / 2));
    std::sort(centres.begin(), centres.end());
    // Both rows of a column give nearly the same centre, so values less than 2 units apart are
    // merged. Sorting has to come first, as std::unique compares neighbours only; the columns are
    // 24.5 units apart and stay distinct.
    centres.erase(std::unique(centres.begin(), centres.end(), [](double a, double b) { return std::fabs(a - b) < 2; }),
                  centres.end());
    // Enough columns must remain, or the loop below would check little or nothing.
    ASSERT_GE(centres.size(), 45u);
    const double step = 1200.0 / 49;
    for (size_t k = 1; k < centres.size(); ++k) {
        // The distance to the nearest column of the even spacing.
        const double off = std::fmod(centres[k] - 500, step);
        // A centre just left of a column gives a remainder close to step: 548.5 leaves 24.01 of
        // 24.49, which is 0.48 away from the column.
        EXPECT_LT(std::min(off, step - off), 1.1) << centres[k];
    }
}

TEST(ColourPlots, GridOnlyDrawsNoPoints)
{
    const std::vector<double> z = ramp(4, 3);
    const PlotRun r = colour_plot([&](PlotState *) {
        setclr(7);
        surmsh("ONLY");
        crvmat(z.data(), 4, 3, 2, 2);
    });
    ASSERT_EQ(r.exit_code, 0);
    ASSERT_FALSE(r.strokes.empty());
    // Filled points would bring in the colours of their values, so colour 7 throughout means that
    // just the grid was drawn.
    for (const Stroke &st : r.strokes) EXPECT_EQ(st.colour, 7);
    // Lines through the matrix points: 4 columns and 3 rows.
    EXPECT_EQ(count_segment(r.strokes, 500, 1600, 500, 400) + count_segment(r.strokes, 500, 400, 500, 1600), 0)
        << "columns run through all points, not edge to edge";
}

TEST(ColourPlots, SubPointsTakeTheBilinearValue)
{
    // Two by two values, 4 by 4 points per cell: the colour of each point is
    // the colour of the bilinear value at its position.
    const double z[4] = {0, 3, 8, 11}; // (0,0), (0,1), (1,0), (1,1)
    const PlotRun r = colour_plot([&](PlotState *s) {
        setres(4, 4);
        sursze(-2, 2, -2, 2);
        crvmat(z, 2, 2, 4, 4);
        for (int k = 0; k <= 4; ++k)
            for (int l = 0; l <= 4; ++l) {
                const double t = k / 4.0, u = l / 4.0;
                // The fraction t runs along x and u along y. For k = 2, l = 1 they are 0.5 and
                // 0.25, and the sum is 0 + 0.375 + 3 + 1.375 = 4.75. The colour is worked out here
                // because jqqclr needs the state of the open plot.
                const double v = (1 - t) * (1 - u) * 0 + (1 - t) * u * 3 + t * (1 - u) * 8 + t * u * 11;
                std::printf("%d %d %d\n", k, l, jqqclr(s, v));
            }
    });
    ASSERT_EQ(r.exit_code, 0);
    const std::vector<Rect> got = boxes(r.strokes);
    int k, l, c, used = 0, checked = 0;
    // Each pass reads one printed line and moves on by the characters consumed; %n does not count
    // towards the result 3.
    for (const char *p = r.out.c_str(); std::sscanf(p, "%d %d %d\n%n", &k, &l, &c, &used) == 3; p += used) {
        const double cx = 700 + 200 * k, cy = 1400 - 200 * l;
        const bool found = std::any_of(got.begin(), got.end(), [&](const Rect &b) {
            return b.colour == c && std::fabs((b.x1 + b.x2) / 2 - cx) < 1 && std::fabs((b.y1 + b.y2) / 2 - cy) < 1;
        });
        EXPECT_TRUE(found) << k << ", " << l << " colour " << c;
        ++checked;
    }
    // Guards against a parse that stops early and leaves points unchecked.
    EXPECT_EQ(checked, 25);
}

TEST(ColourPlots, RefusalsAndMissingValues)
{
    const std::vector<double> z = ramp(3, 3);
    const double x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, nanz[3] = {1, std::nan(""), 2};
    struct Case {
        const char *what;
        std::function<void()> call;
        std::string out;
        size_t boxes;
    };
    // A refused call prints its warning with the offending argument and draws nothing, yet the
    // plot still ends with exit code 0. In the drawing cases one box stands for each point without
    // a NaN: two of three for curve3, and three for curvy3, whose points lie 200 units apart.
    const std::vector<Case> cases = {
        {"one column", [&] { crvmat(z.data(), 1, 3, 1, 1); }, warning(2, "Incorrect parameter", "crvmat", " 1"), 0},
        {"no points per cell", [&] { crvmat(z.data(), 3, 3, 1, 0); }, warning(2, "Incorrect parameter", "crvmat", " 0"),
         0},
        {"NaN values are skipped", [&] {
             setres(6, 6);
             curve3(x, y, nanz, 3);
         }, "", 2},
        {"a NaN row draws nothing", [&] {
             setres(6, 6);
             curvx3(x, std::nan(""), z.data(), 3);
         }, "", 0},
        {"a column", [&] {
             setres(6, 6);
             curvy3(1.0, y, z.data(), 3);
         }, "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun r = colour_plot([&](PlotState *) { c.call(); });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(boxes(r.strokes).size(), c.boxes);
    }
}

TEST(ColourPlots, ColoursOfValues)
{
    const PlotRun r = colour_plot([](PlotState *s) {
        const double z[4] = {-5, 0, 5.5, 100};
        // The preset -9 exposes entries that colray does not write.
        int c[4] = {-9, -9, -9, -9};
        colray(z, c, 4);
        // The comparisons with the state are made while the plot is open, and just their results
        // are printed. The values -5 and 100 lie outside the Z range 0 to 11 and must get its end
        // colours.
        std::printf("%d %d %d %d %d %d", c[0] == s->colour_index_low, c[1], c[2], c[3] == s->colour_index_high,
                    nzposn(5.5) == c[2], c[2] > c[1]);
    });
    ASSERT_EQ(r.exit_code, 0);
    int low, c1, c2, high, same, rising;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d %d %d %d %d", &low, &c1, &c2, &high, &same, &rising), 6) << r.out;
    EXPECT_EQ(low, 1);
    EXPECT_EQ(c1, 1) << "the first colour of the range";
    EXPECT_EQ(high, 1);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(rising, 1);
}

} // namespace
