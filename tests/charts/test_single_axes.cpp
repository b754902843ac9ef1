// Single axes and the coordinate queries. A single axis draws what the same
// side of an axis system draws (two routes to one picture, compared stroke
// by stroke); the queries agree with where the line routines put the same
// user points in the text metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// The strokes as sorted point lists, for comparing two drawings.
std::vector<std::vector<std::pair<double, double>>> shapes(const std::vector<Stroke> &strokes)
{
    // Makes two drawings comparable whatever order their strokes came in. Lines of two points are
    // turned to start at the smaller end, coordinates are rounded to hundredths and the list is
    // sorted. Longer polylines keep their direction, and colours are not compared.
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Stroke &s : strokes) {
        std::vector<std::pair<double, double>> p = s.points;
        if (p.size() == 2 && p[1] < p[0]) std::swap(p[0], p[1]);
        for (auto &q : p) q = {std::round(q.first * 100) / 100, std::round(q.second * 100) / 100};
        out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct AxisCase {
    const char *what;
    std::function<void()> system;  // one side of graf
    std::function<void()> single;  // the same as a single axis
};

TEST(SingleAxes, DrawWhatTheSideOfAnAxisSystemDraws)
{
    // The numbers place each single axis on one side of the default rectangle. Its lower left
    // corner is (494, 1799) and it is 1980 x 1400, so the right side is at 494 + 1980 - 1 = 2473
    // and the upper one at 1799 - 1400 + 1 = 400. The argument after the name selects the side of
    // the text: 0 for the lower and right axes, 1 for the upper and left ones.
    const std::vector<AxisCase> cases = {
        {"lower", [] { setgrf("NAME", "NONE", "NONE", "NONE"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { xaxis(0, 10, 0, 2, 1980, "Distance", 0, 494, 1799); }},
        {"upper", [] { setgrf("NONE", "NONE", "NAME", "NONE"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { xaxis(0, 10, 0, 2, 1980, "Distance", 1, 494, 400); }},
        {"left", [] { setgrf("NONE", "NAME", "NONE", "NONE"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { yaxis(0, 5, 0, 1, 1400, "Speed", 1, 494, 1799); }},
        {"right", [] { setgrf("NONE", "NONE", "NONE", "NAME"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { yaxis(0, 5, 0, 1, 1400, "Speed", 0, 2473, 1799); }},
        {"logarithmic X",
         [] { setgrf("NAME", "NONE", "NONE", "NONE"); scale("LOG", "X"); graf(0, 3, 0, 1, 0, 5, 0, 1); },
         [] { xaxlg(0, 3, 0, 1, 1980, "Distance", 0, 494, 1799); }},
        {"logarithmic Y",
         [] { setgrf("NONE", "NAME", "NONE", "NONE"); scale("LOG", "Y"); graf(0, 10, 0, 2, -1, 2, -1, 1); },
         [] { yaxlg(-1, 2, -1, 1, 1400, "Speed", 1, 494, 1799); }},
        // Measured from the bottom of the page, the lower left corner is
        // 300 units up.
        {"page origin at the bottom", [] { setgrf("NAME", "NONE", "NONE", "NONE"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { pagorg("BOTTOM"); xaxis(0, 10, 0, 2, 1980, "Distance", 0, 494, 300); }},
        // An open polar system does not move the name of a single axis.
        {"inside a polar system", [] { setgrf("NAME", "NONE", "NONE", "NONE"); graf(0, 10, 0, 2, 0, 5, 0, 1); },
         [] { nograf(); grafp(10, 0, 2, 0, 30); xaxis(0, 10, 0, 2, 1980, "Distance", 0, 494, 1799); }},
    };
    for (const AxisCase &c : cases) {
        const auto run = [](const std::function<void()> &draw) {
            return run_plot([&draw](PlotState *) {
                // A single axis has no frame around it, so the frame of the axis system is turned
                // off for both drawings.
                frame(0);
                name("Distance", "X");
                name("Speed", "Y");
                draw();
                return 0;
            });
        };
        const PlotRun a = run(c.system), b = run(c.single);
        ASSERT_EQ(a.exit_code, 0) << a.out;
        ASSERT_EQ(b.exit_code, 0) << b.out;
        EXPECT_EQ(b.out, "") << c.what;
        // Two empty drawings would compare equal, so a minimum of strokes is asked for first.
        EXPECT_GT(a.strokes.size(), 20u) << c.what;
        EXPECT_TRUE(shapes(a.strokes) == shapes(b.strokes)) << c.what;
    }
}

TEST(SingleAxes, Refusals)
{
    const PlotRun r = run_plot([](PlotState *) {
        // Each call breaks one rule only: a length of 1, a zero step, equal limits, and a side
        // flag that is neither 0 nor 1. The warnings must come in the same order.
        xaxis(0, 10, 0, 2, 1, "", 0, 494, 1799);
        yaxis(0, 10, 0, 0, 1000, "", 0, 494, 1799);
        xaxlg(1, 1, 1, 1, 1000, "", 0, 494, 1799);
        yaxlg(0, 3, 0, 1, 1000, "", 2, 494, 1799);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, warning(11, "Axis length < 2", "xaxis") + warning(9, "Step equal zero", "yaxis") +
                         warning(10, "Begin and end of scaling are equal", "xaxlg") +
                         warning(2, "Incorrect parameter", "yaxlg", " 2"));
    EXPECT_TRUE(r.strokes.empty());
}

// The points are paired by index, so y needs as many values as x.
struct QueryCase {
    const char *what;
    std::function<void()> system;
    std::vector<double> x, y;
};

TEST(CoordinateQueries, AgreeWithWhereLinesAreDrawn)
{
    // On logarithmic axes the limits are exponents but the points are plain values: 0 to 3 covers
    // 1 to 1000, and -1 to 2 covers 0.1 to 100.
    const std::vector<QueryCase> cases = {
        {"linear", [] { graf(0, 10, 0, 2, 0, 5, 0, 1); }, {0, 2.5, 7.3, 10}, {0, 1.2, 3.33, 5}},
        {"descending", [] { graf(10, 0, 10, -2, 5, -5, 5, -1); }, {9, 4.4, 0.1}, {-4, 0, 2.7}},
        {"logarithmic", [] { scale("LOG", "XY"); graf(0, 3, 0, 1, -1, 2, -1, 1); }, {1, 3.7, 250}, {0.2, 1, 42}},
        {"page origin at the bottom", [] { pagorg("BOTTOM"); graf(0, 10, 0, 2, 0, 5, 0, 1); }, {1, 9}, {0.5, 4.5}},
    };
    for (const QueryCase &c : cases) {
        const PlotRun r = run_plot([&c](PlotState *s) {
            grace(0);  // lines on the edges of the axis system stay
            c.system();
            for (size_t i = 0; i < c.x.size(); ++i) {
                const double x = c.x[i], y = c.y[i];
                // Every line ends at the first point, so each queried position appears in the
                // metafile as the end of a stroke. For i = 0 the line has no length, but the later
                // lines end there as well.
                rline(x, y, c.x[0], c.y[0]);
                const int nx = nxposn(x), ny = nyposn(y);
                // The loop after the run reads these seven fields back in the same order. The
                // inverses are given the rounded positions, so they return a value near x or y and
                // not exactly it.
                std::printf("%.6f %.6f %d %d %.9g %.9g %d\n", xposn(x), yposn(y), nx, ny, xinvrs(nx), yinvrs(ny),
                            s->page_origin_bottom);
            }
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        std::istringstream out(r.out);
        for (size_t i = 0; i < c.x.size(); ++i) {
            double px, py, ux, uy;
            int nx, ny, bottom;
            ASSERT_TRUE(out >> px >> py >> nx >> ny >> ux >> uy >> bottom) << c.what << r.out;
            // With the origin at the bottom, yposn counts upwards while the metafile counts from
            // the top, so the value is turned over on the page height of 2099.
            const double top_y = bottom ? 2099 - py : py;  // where the metafile has it
            bool drawn = false;
            for (const Stroke &s : r.strokes)
                for (const auto &p : s.points)
                    drawn = drawn || (std::fabs(p.first - px) < 0.01 && std::fabs(p.second - top_y) < 0.01);
            EXPECT_TRUE(drawn) << c.what << " " << i << ": " << px << " " << top_y;
            EXPECT_EQ(nx, static_cast<int>(std::trunc(px + 0.5))) << c.what << " " << i;
            // Rounding takes place in positions from the top and the result is turned over
            // afterwards. If top_y were 1000.5, it would round to 1001 and ny would be 1098;
            // rounding 1098.5 directly would give 1099.
            EXPECT_EQ(bottom ? 2099 - ny : ny, static_cast<int>(std::trunc(top_y + 0.5))) << c.what << " " << i;
            // The inverses bring the rounded positions back to within half
            // a plot unit of the value.
            const bool logx = std::string(c.what) == "logarithmic";
            // On logarithmic axes the error is measured in decades, since half a plot unit is a
            // fixed share of a decade but a growing step in the value itself.
            const auto err = [logx](double got, double want) {
                return logx ? std::fabs(std::log10(got) - std::log10(want)) : std::fabs(got - want);
            };
            // Half a unit on the linear X axis is 0.5 * 10 / 1979, about 0.0025, so 0.01 leaves
            // room in every case of the table.
            EXPECT_LT(err(ux, c.x[i]), 0.01) << c.what << " " << i << " " << ux;
            EXPECT_LT(err(uy, c.y[i]), 0.01) << c.what << " " << i << " " << uy;
        }
    }
}

TEST(CoordinateQueries, RefuseOutsideAxisSystemsAndYInPolarSystems)
{
    const PlotRun r = run_plot([](PlotState *) {
        // No axis system is open yet, so the queries warn about level 1 and return 0.
        const double x = xposn(1);
        const int ny = nyposn(1);
        std::printf("%g %d\n", x, ny);
        nograf();
        grafp(10, 0, 2, 0, 30);
        // The diameter starts at 784 with 1399 / 20 = 69.95 units per radius unit, so the centre
        // is at 1483.5 and radius 1 at 1553.45. Radius -1 lies at 1413.55, which rounds to 1414.
        const double px = xposn(1);
        const int nx = nxposn(-1);
        const double py = yposn(1);
        // nyposn is called while the arguments are evaluated, so its warning is printed before
        // this line of results.
        std::printf("%.2f %d %g %d\n", px, nx, py, nyposn(1));
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "xposn", " 1") + warning(3, "Incorrect level", "nyposn", " 1") +
                         "0 0\n" + warning(109, "Routine does not work for polar axis systems", "yposn") +
                         warning(109, "Routine does not work for polar axis systems", "nyposn") +
                         "1553.45 1414 0 0\n");
}

} // namespace
