// Grids, lines and axes through the origin and the filling of the axis
// system, read back from the text metafile: grid lines at the ticks, the
// polar grid's circles and rays, the Smith chart's lines of constant
// resistance and reactance, and the refusals of each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/window_record.h"
#include "kernel/state.h"
#include "output/raster/memory_raster.h"
#include "vexlar.h"

namespace {

// Default page: axes 1980 x 1400 with the lower left corner at (494, 1799).
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400;
// A length of n units includes both end units, hence the corrections by one: the top is 1799 -
// 1400 + 1 = 400 and the right edge 494 + 1980 - 1 = 2473.
constexpr int kTop = kY0 - kNy + 1, kRight = kX0 + kNx - 1;
constexpr int kGrid = 9;  // the colour the grids are drawn in

// The tests draw what they examine in a colour of its own, so this filter separates it from the
// axes, ticks and labels.
std::vector<Stroke> in_colour(const std::vector<Stroke> &strokes, int colour)
{
    std::vector<Stroke> out;
    for (const Stroke &s : strokes)
        if (s.colour == colour) out.push_back(s);
    return out;
}

// The vertical and horizontal strokes that cross the whole axis system.
struct Lines {
    std::vector<double> x, y;
};

Lines full_lines(const std::vector<Stroke> &strokes)
{
    Lines l;
    for (const Stroke &s : strokes) {
        // A grid line is a single segment. Ticks have two points as well, and are kept out by
        // asking for the full length of the axis system, 1399 units upright or 1979 across.
        if (s.points.size() != 2) continue;
        const auto &a = s.points[0], &b = s.points[1];
        if (std::fabs(a.first - b.first) < 0.6 && std::fabs(std::fabs(a.second - b.second) - (kNy - 1)) < 0.6)
            l.x.push_back(a.first);
        else if (std::fabs(a.second - b.second) < 0.6 && std::fabs(std::fabs(a.first - b.first) - (kNx - 1)) < 0.6)
            l.y.push_back(a.second);
    }
    // Sorted so that the tests can compare line k with its expected place, whatever the order of
    // drawing.
    std::sort(l.x.begin(), l.x.end());
    std::sort(l.y.begin(), l.y.end());
    return l;
}

TEST(Grids, GridLinesAtTheTicks)
{
    struct Case {
        int ix, iy;
        size_t vertical, horizontal;
        std::string out;
    };
    // The arguments are lines per label step. The labels 0, 2, ... 10 make five steps, so 1 gives
    // 6 lines and 2 gives 5 * 2 + 1 = 11. A bad value for one direction is reported and does not
    // stop the lines of the other.
    const std::vector<Case> cases = {
        {1, 1, 6, 6, ""},
        {2, 0, 11, 0, ""},
        {-1, 2, 0, 11, warning(2, "Incorrect parameter", "grid", " -1")},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&c](PlotState *) {
            grace(0);  // the lines on the axes themselves stay
            graf(0, 10, 0, 2, 0, 10, 0, 2);
            setclr(kGrid);
            grid(c.ix, c.iy);
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(r.out, c.out) << c.ix << " " << c.iy;
        const Lines l = full_lines(in_colour(r.strokes, kGrid));
        EXPECT_EQ(l.x.size(), c.vertical) << c.ix << " " << c.iy;
        EXPECT_EQ(l.y.size(), c.horizontal) << c.ix << " " << c.iy;
        // The lines divide the 1979 units evenly and are rounded to whole units: the second of six
        // lies at 494 + 395.8 + 0.5, cut to 890.
        for (size_t k = 0; k < l.x.size(); ++k)
            EXPECT_NEAR(l.x[k], std::trunc(k * (kNx - 1) / (l.x.size() - 1.0) + kX0 + 0.5), 0.6) << k;
        // Sorting puts the top line first while the axis counts from the bottom, so the index is
        // turned round: k = 0 gives 1799.5 - 1399, cut to 400, the top edge.
        for (size_t k = 0; k < l.y.size(); ++k)
            EXPECT_NEAR(l.y[k], std::trunc(kY0 + 0.5 - (l.y.size() - 1 - k) * (kNy - 1) / (l.y.size() - 1.0)),
                        0.6)
                << k;
    }
}

TEST(Grids, LogarithmicGridAtTheDecadeTicks)
{
    const PlotRun r = run_plot([](PlotState *) {
        grace(0);
        scale("LOG", "X");
        // The X limits are exponents, so the axis runs from 1 to 100 over two decades.
        graf(0, 2, 0, 1, 0, 10, 0, 2);
        setclr(kGrid);
        grid(2, 0);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const Lines l = full_lines(in_colour(r.strokes, kGrid));
    // 1, 10, 100 and the minor ticks 2..9 of each decade between.
    ASSERT_EQ(l.x.size(), 3u + 16u);
    // The second line is the minor tick at 2: log10(2) of a decade, and a decade is half of 1979
    // units, so about 298 units from the left edge.
    EXPECT_NEAR(l.x[1], kX0 + std::log10(2.0) * (kNx - 1) / 2, 1);
}

// Strokes of more than 8 points about the centre, as radii.
std::vector<double> circle_radii(const std::vector<Stroke> &strokes, double cx, double cy)
{
    std::vector<double> radii;
    for (const Stroke &s : strokes) {
        // Leaves out the rays and other short strokes, which could pass the test for roundness by
        // chance.
        if (s.points.size() < 8) continue;
        const double r = std::hypot(s.points[0].first - cx, s.points[0].second - cy);
        bool round = true;
        for (const auto &p : s.points) round = round && std::fabs(std::hypot(p.first - cx, p.second - cy) - r) < 1.5;
        // A radius within 2 units of the one before it is not stored again, so a circle that
        // arrives as several strokes in a row counts once.
        if (round && (radii.empty() || std::fabs(radii.back() - r) > 2)) radii.push_back(r);
    }
    std::sort(radii.begin(), radii.end());
    return radii;
}

// Two-point strokes from the centre, as directions in degrees.
std::vector<double> ray_angles(const std::vector<Stroke> &strokes, double cx, double cy, double length)
{
    std::vector<double> angles;
    for (const Stroke &s : strokes) {
        if (s.points.size() != 2) continue;
        const auto &a = s.points[0], &b = s.points[1];
        // Only strokes that begin at the centre are rays; one drawn inwards would not be
        // recognised.
        if (std::hypot(a.first - cx, a.second - cy) > 0.6) continue;
        EXPECT_NEAR(std::hypot(b.first - cx, b.second - cy), length, 1);
        // Plot y grows downwards, so the difference is taken as cy - y to have angles grow
        // anticlockwise.
        double d = std::atan2(cy - b.second, b.first - cx) * 180 / 3.14159265358979;
        // A ray at 0 degrees may come out slightly negative through rounding and must stay near 0
        // to sort first. Others are brought into the range up to 360, so -90 becomes 270.
        angles.push_back(d < -0.5 ? d + 360 : d);
    }
    std::sort(angles.begin(), angles.end());
    return angles;
}

// Circles of radii step, 2 step, ... and rays every 360 / rays degrees of
// the given length about the centre.
void expect_polar_grid(const std::vector<Stroke> &grid, double cx, double cy, size_t circles, double step,
                       size_t rays, double length)
{
    const std::vector<double> radii = circle_radii(grid, cx, cy);
    // ASSERT leaves only this function, not the test that called it. It keeps a wrong number of
    // circles from producing a misleading list of radii.
    ASSERT_EQ(radii.size(), circles);
    for (size_t k = 0; k < radii.size(); ++k) EXPECT_NEAR(radii[k], (k + 1) * step, 1) << k;
    const std::vector<double> angles = ray_angles(grid, cx, cy, length);
    ASSERT_EQ(angles.size(), rays);
    for (size_t k = 0; k < angles.size(); ++k) EXPECT_NEAR(angles[k], 360.0 / rays * k, 0.2) << k;
}

TEST(Grids, PolarGridOfCirclesAndRays)
{
    const PlotRun r = run_plot([](PlotState *) {
        axslen(1400, 1400);
        grace(0);
        graf(-5, 5, -5, 1, -5, 5, -5, 1);
        setclr(kGrid);
        // Two circles for each label step of 1 give radii 0.5, 1, ... 5, ten in all, and eight
        // rays lie 45 degrees apart.
        grdpol(2, 8);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // The 10 user units span 1399 plot units, so the origin lies 699.5 units from the corner: (494
    // + 700, 1799 - 699), or (1194, 1100).
    const double f = 1399 / 10.0, cx = std::trunc(kX0 + 5 * f + 0.5), cy = std::trunc(kY0 - 5 * f + 0.5);
    expect_polar_grid(in_colour(r.strokes, kGrid), cx, cy, 10, 0.5 * f, 8, 5 * f);
}

TEST(Grids, GridOfAPolarSystemAndItsRefusals)
{
    const PlotRun r = run_plot([](PlotState *) {
        // Radius 10 with labels every 2 gives five circles, and angle labels every 30 degrees give
        // twelve rays.
        grafp(10, 0, 2, 0, 30);
        setclr(kGrid);
        grid(1, 1);
        polmod("TOP", "ANTI");  // angle 0 points up: the radii are kept
        grdpol(-1, 0);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "grdpol", " -1"));
    // The circle is centred in the axis system, at 494 + 990 and 1799 - 700. Its diameter of 20
    // user units takes up the shorter side, 1399 units.
    const double cx = 1484, cy = 1099, f = 1399 / 20.0;
    expect_polar_grid(in_colour(r.strokes, kGrid), cx, cy, 5, 2 * f, 12, 10 * f);

    const PlotRun up = run_plot([](PlotState *) {
        polmod("TOP", "CLOC");
        grafp(10, 0, 2, 0, 30);
        setclr(kGrid);
        grdpol(1, 0);
        return 0;
    });
    EXPECT_EQ(circle_radii(in_colour(up.strokes, kGrid), cx, cy).size(), 5u);
}

TEST(Grids, Refusals)
{
    const PlotRun r = run_plot([](PlotState *) {
        grid(1, 1);
        scale("LOG", "Y");
        graf(0, 10, 0, 2, 0, 2, 0, 1);
        setclr(kGrid);
        grdpol(2, 8);
        // Goes back to the foreground colour before the next axes are drawn. Otherwise their
        // strokes would be in the grid colour and fail the last check of the test.
        color("FORE");
        endgrf();
        scale("LIN", "Y");
        // The X axis starts at 1, so the point (0, 0) that the polar grid is centred on does not
        // lie in the system.
        graf(1, 10, 1, 1, 0, 10, 0, 2);
        setclr(kGrid);
        grdpol(2, 8);
        gridre(1, -5, 5, 10);
        color("FORE");
        endgrf();
        const double re[] = {0, 1};
        grafr(re, 2, re, 0);
        setclr(kGrid);
        grid(1, 1);
        // The three calls fail for different arguments: a single point makes no line, the range of
        // gridim starts below 0, and NAN is not a resistance.
        gridre(0.5, -5, 5, 1);
        gridim(1, -0.5, 5, 10);
        gridre(NAN, -5, 5, 10);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "grid", " 1") + warning(103, "Non linear scaling", "grdpol") +
                         warning(104, "No origin found in axis system scaling", "grdpol") +
                         warning(35, "No call to GRAFR before", "gridre") +
                         warning(35, "Routine does not work for GRAFR", "grid") +
                         warning(2, "Incorrect parameter", "gridre") + warning(2, "Incorrect parameter", "gridim") +
                         warning(2, "Incorrect parameter", "gridre"));
    EXPECT_TRUE(in_colour(r.strokes, kGrid).empty());
}

TEST(Grids, SmithChartLinesOfConstantResistanceAndReactance)
{
    const PlotRun r = run_plot([](PlotState *) {
        const double re[] = {0, 1};
        grafr(re, 2, re, 0);
        setclr(kGrid);
        // The last argument is the number of points on the arc, which the check below counts.
        gridre(1, -5, 5, 50);
        setclr(kGrid + 1);
        gridim(1, 0, 10, 40);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Reflection coefficient (u, v) at ((u + 1) F + 784, 1799 - (v + 1) F).
    const double f = 1399 / 2.0;
    const auto check = [&](int colour, size_t points, double cu, double cv, double radius) {
        // Joins all strokes of one colour into a single path. A point where one stroke ends and
        // the next begins appears twice in a row and is kept once, so that the number of points
        // can be compared exactly.
        std::vector<std::pair<double, double>> path;
        for (const Stroke &s : in_colour(r.strokes, colour))
            for (const auto &p : s.points)
                if (path.empty() || p != path.back()) path.push_back(p);
        EXPECT_EQ(path.size(), points) << colour;
        for (const auto &p : path) {
            // Reverses the mapping given above. The chart is 1400 units wide and centred in 1980,
            // which makes its left edge 494 + 290 = 784.
            const double u = (p.first - 784) / f - 1, v = (1799 - p.second) / f - 1;
            EXPECT_NEAR(std::hypot(u - cu, v - cv), radius, 1.5 / f) << colour;
        }
    };
    check(kGrid, 50, 0.5, 0, 0.5);     // resistance 1: centre 1/2, radius 1/2
    check(kGrid + 1, 40, 1, 1, 1);     // reactance 1: centre (1, 1), radius 1
}

TEST(Grids, LinesAndAxesThroughTheOrigin)
{
    struct Case {
        const char *what;
        void (*draw)();
        bool horizontal, vertical;
    };
    const std::vector<Case> cases = {
        {"axgit", axgit, true, true}, {"xaxgit", xaxgit, true, false}, {"yaxgit", yaxgit, false, true}};
    // The origin is halfway along both axes, at (1484, 1100) after rounding.
    const double cx = std::trunc(kX0 + 5 * (kNx - 1) / 10.0 + 0.5), cy = std::trunc(kY0 - 5 * (kNy - 1) / 10.0 + 0.5);
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&c](PlotState *) {
            grace(0);
            graf(-5, 5, -5, 1, -5, 5, -5, 1);
            setclr(kGrid);
            c.draw();
            endgrf();
            graf(-5, 5, -5, 1, 0, 10, 0, 2);  // y = 0 is the lower edge: no line
            // A second colour for the second axis system, so that the line missing there is not
            // confused with those drawn in the first.
            setclr(kGrid + 1);
            xaxgit();
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(count_segment(r.strokes, kX0, cy, kRight, cy), c.horizontal ? 1 : 0) << c.what;
        EXPECT_EQ(count_segment(r.strokes, cx, kY0, cx, kTop), c.vertical ? 1 : 0) << c.what;
        EXPECT_TRUE(in_colour(r.strokes, kGrid + 1).empty()) << c.what;
    }
    // cross: the axes with their ticks, without labels.
    const PlotRun r = run_plot([](PlotState *) {
        graf(-5, 5, -5, 1, -5, 5, -5, 1);
        setclr(kGrid);
        xcross();
        setclr(kGrid + 1);
        ycross();
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<Stroke> x = in_colour(r.strokes, kGrid), y = in_colour(r.strokes, kGrid + 1);
    // Ten user units with two ticks to each make 10 * 2 + 1 = 21, both ends included.
    EXPECT_EQ(x.size(), 1u + 21u) << "the line and 21 ticks";
    EXPECT_EQ(y.size(), 1u + 21u);
    EXPECT_EQ(count_segment(x, kX0, cy, kRight, cy), 1);
    // The ticks are 24 units long and point to one side only: down from the X line and to the
    // right from the Y line.
    EXPECT_EQ(count_segment(x, cx, cy, cx, cy + 24), 1);
    EXPECT_EQ(count_segment(y, cx, kY0, cx, kTop), 1);
    EXPECT_EQ(count_segment(y, cx, cy, cx + 24, cy), 1);
}

TEST(Grids, AxsersFillsInsideTheAxisLines)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf(0, 10, 0, 2, 0, 10, 0, 2);
        axsbgd(5);
        axsers();
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The window is the whole page, so the box also shows any fill that strays outside the axes.
    const Box b = ink_within(in_colour(r.strokes, 5), 0, 0, 2969, 2099);
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.x1, kX0 + 1, 0.6);
    EXPECT_NEAR(b.x2, kRight - 1, 0.6);
    EXPECT_NEAR(b.y1, kTop + 1, 0.6);
    EXPECT_NEAR(b.y2, kY0 - 1, 0.6);
}

TEST(Grids, AxsersLeavesAMarginOfOneDevicePixel)
{
    // On the memory raster the margin is a pixel's worth of plot units:
    // the painted box starts that far inside the axis lines.
    const PlotRun r = run_plot(
        [](PlotState *s) {
            graf(0, 10, 0, 2, 0, 10, 0, 2);
            axsbgd(5);
            axsers();
            // Brings buffered output into the raster before its pixels are read.
            qqFlushBuffer(s->win_record, 0);
            const WindowRecord *w = s->win_record;
            // Starts as an inverted box, so that the first pixel found replaces all four limits.
            // If none is found, the limits stay impossible and the comparisons below fail.
            int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
            for (int y = 0; y < w->dev_pixel_height; ++y)
                for (int x = 0; x < w->dev_pixel_width; ++x) {
                    // Rows are dev_bytes_per_row apart, which need not be the width, and each
                    // pixel is one byte. The row offset is computed in size_t so that it cannot
                    // overflow an int.
                    const uint8_t *p = w->dev_pixels + static_cast<size_t>(y) * w->dev_bytes_per_row + x;
                    if (*p != 5) continue;  // the colour index of the fill
                    x1 = std::min(x1, x);
                    y1 = std::min(y1, y);
                    x2 = std::max(x2, x);
                    y2 = std::max(y2, y);
                }
            // Sends the resolution and the box out through the captured output, where the sscanf
            // below reads them back. The order of the fields must be the same in both.
            std::printf("%.9g %d %d %d %d\n", s->dev_resolution, x1, y1, x2, y2);
            return 0;
        },
        "VIRT");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    double res = 0;
    int x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %d %d %d %d", &res, &x1, &y1, &x2, &y2), 5) << r.out;
    // One pixel expressed in plot units and rounded: at 0.4 pixels per unit, 2.5 becomes a margin
    // of 3 units.
    const int m = static_cast<int>(1 / res + 0.5);
    ASSERT_GE(m, 2) << "a raster of more than half a pixel per plot unit tells nothing here";
    const auto pixel = [res](double v) { return static_cast<int>(v * res + 0.5); };
    EXPECT_EQ(x1, pixel(kX0 + m));
    EXPECT_EQ(y1, pixel(kTop + m));
    EXPECT_EQ(x2, pixel(kRight - m));
    EXPECT_EQ(y2, pixel(kY0 - m));
    // Makes sure that the four checks above mean something: at least one edge must fall on another
    // pixel than it would with a margin of one unit.
    EXPECT_TRUE(x1 != pixel(kX0 + 1) || y1 != pixel(kTop + 1) || x2 != pixel(kRight - 1) || y2 != pixel(kY0 - 1))
        << "the box of a one-unit margin would be the same";
}

} // namespace
