// Contour points: the traced lines returned in arrays, checked against
// numpy's crossings of the grid edges, worked saddle cells, and the
// overflow and capacity rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fields/contour_fields.h"
#include "fields/contours.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

using Line = std::vector<std::pair<double, double>>;

struct Traced {
    int nlins = -1;
    std::vector<int> iray;
    std::vector<Line> lines;
    std::string out; // what the routine printed
};

Traced trace(const Field &f, double zlev, int maxpts = 20000, int maxray = 200)
{
    Traced t;
    std::vector<double> xp(maxpts > 0 ? maxpts : 0), yp(xp.size());
    t.iray.assign(maxray > 0 ? maxray : 0, -7);
    t.out = capture_stdout([&] {
        conpts(f.x.data(), f.n(), f.y.data(), f.m(), f.z.data(), zlev, xp.data(), yp.data(), maxpts, t.iray.data(),
               maxray, &t.nlins);
    });
    size_t k = 0;
    for (int l = 0; l < t.nlins && l < maxray; ++l) {
        Line line;
        for (int p = 0; p < t.iray[l] && k < xp.size(); ++p, ++k) line.push_back({xp[k], yp[k]});
        t.lines.push_back(line);
    }
    return t;
}

const char kPoints116[] = " <<<< Warning 116: Overflow - Too many contour points in conpts!\n";
const char kLines117[] = " <<<< Warning 117: Overflow - Too many contour lines in conpts!\n";

TEST(ContourPoints, ParaboloidGivesOneClosedLinePerLevel)
{
    const Field f = paraboloid(21, 2.0);
    for (double lev : {0.3, 1.1, 2.5, 3.9}) {
        SCOPED_TRACE(lev);
        const Traced t = trace(f, lev);
        EXPECT_EQ(t.out, "");
        ASSERT_EQ(t.nlins, 1);
        const Line &l = t.lines[0];
        ASSERT_GT(l.size(), 8u);
        EXPECT_EQ(l.front(), l.back()) << "a closed line repeats its first point";
        for (size_t k = 1; k + 1 < l.size(); ++k) EXPECT_NE(l[k], l.front()) << k;
        // The line runs around the centre once, counter-clockwise.
        double turn = 0;
        for (size_t k = 1; k < l.size(); ++k) {
            double a = std::atan2(l[k].second, l[k].first) - std::atan2(l[k - 1].second, l[k - 1].first);
            if (a > M_PI) a -= 2 * M_PI;
            if (a < -M_PI) a += 2 * M_PI;
            turn += a;
        }
        EXPECT_NEAR(std::fabs(turn), 2 * M_PI, 1e-9);
    }
}

TEST(ContourPoints, GridEdgeCrossingsEqualNumpyInterpolation)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/fields/contour_reference.py", "7", lines))
        GTEST_SKIP() << "no Python interpreter with numpy";
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string &text : lines) {
        std::istringstream in(text);
        int n, m;
        double lev;
        std::string sep;
        in >> n >> m >> lev >> sep;
        Field f;
        f.x.resize(n), f.y.resize(m), f.z.resize(static_cast<size_t>(n) * m);
        for (double &v : f.x) in >> v;
        in >> sep;
        for (double &v : f.y) in >> v;
        in >> sep;
        for (double &v : f.z) in >> v;
        in >> sep;
        size_t count;
        in >> count;
        Line want(count);
        for (auto &p : want) in >> p.first >> p.second;
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(m) + " at " + std::to_string(lev));

        const Traced t = trace(f, lev);
        ASSERT_EQ(t.out, "");
        // Our points on grid lines, the closing repetitions left out; the
        // other points lie on the diagonals of cells.
        Line got;
        for (const Line &l : t.lines)
            for (size_t k = 0; k < l.size(); ++k) {
                if (k + 1 == l.size() && l.size() > 1 && l[k] == l[0]) continue;
                bool on_grid = false;
                for (double v : f.x) on_grid |= l[k].first == v;
                for (double v : f.y) on_grid |= l[k].second == v;
                if (on_grid) got.push_back(l[k]);
            }
        ASSERT_EQ(got.size(), want.size());
        std::vector<bool> used(got.size(), false);
        for (const auto &w : want) {
            size_t best = got.size();
            for (size_t k = 0; k < got.size(); ++k)
                if (!used[k] && std::fabs(got[k].first - w.first) < 1e-12 && std::fabs(got[k].second - w.second) < 1e-12)
                    best = k;
            ASSERT_LT(best, got.size()) << "no point of ours at (" << w.first << ", " << w.second << ")";
            used[best] = true;
        }
    }
}

// A NaN in the matrix makes the cells around it a hole: no point is NaN,
// the lines stop at the hole and begin there, and where they cross grid
// edges they cross them where contourpy's lines do (with the quads that
// touch the NaN masked).
TEST(ContourPoints, CellsWithANaNAreHolesAsInContourpy)
{
    const Field f = paraboloid(9, 2.0);
    const double levels[] = {0.3, 1.7, 3.1, 6.0};
    struct Hole {
        const char *name;
        std::vector<int> at; // grid points i * 9 + j set to NaN
    };
    const Hole holes[] = {{"centre", {4 * 9 + 4}},
                          {"corner", {0}},
                          {"edge and inside", {8 * 9 + 3, 2 * 9 + 5}},
                          {"a row of three", {3 * 9 + 2, 4 * 9 + 2, 5 * 9 + 2}}};
    for (const Hole &h : holes) {
        SCOPED_TRACE(h.name);
        Field g = f;
        for (int k : h.at) g.z[static_cast<std::size_t>(k)] = std::nan("");
        std::ostringstream in;
        in.precision(17);
        in << g.n() << ' ' << g.m() << '\n';
        for (const std::vector<double> *v : {&g.x, &g.y, &g.z})
            for (double d : *v) in << d << '\n';
        for (double lev : levels) in << lev << '\n';
        std::vector<std::string> lines;
        if (!run_python_reference_on("tests/fields/contour_hole_reference.py", in.str(), lines))
            GTEST_SKIP() << "no Python with numpy and contourpy";
        std::size_t at = 0;
        for (double lev : levels) {
            SCOPED_TRACE(lev);
            ASSERT_LT(at, lines.size());
            double got_lev = 0;
            int count = 0;
            ASSERT_EQ(std::sscanf(lines[at++].c_str(), "level %lf %d", &got_lev, &count), 2);
            std::vector<std::pair<double, double>> want;
            for (int k = 0; k < count; ++k) {
                double px, py;
                ASSERT_EQ(std::sscanf(lines[at++].c_str(), "%lf %lf", &px, &py), 2);
                want.push_back({px, py});
            }
            const Traced t = trace(g, lev);
            EXPECT_EQ(t.out, "");
            // Our points on grid lines (the others lie on the diagonals
            // of the cells' centre triangles), each once.
            std::vector<std::pair<double, double>> ours;
            for (const Line &line : t.lines)
                for (const auto &p : line) {
                    ASSERT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));
                    const bool on_x = std::find(g.x.begin(), g.x.end(), p.first) != g.x.end();
                    const bool on_y = std::find(g.y.begin(), g.y.end(), p.second) != g.y.end();
                    if (on_x || on_y) ours.push_back(p);
                }
            std::sort(ours.begin(), ours.end());
            ours.erase(std::unique(ours.begin(), ours.end(),
                                   [](const auto &a, const auto &b) {
                                       return std::fabs(a.first - b.first) < 1e-12 && std::fabs(a.second - b.second) < 1e-12;
                                   }),
                       ours.end());
            ASSERT_EQ(ours.size(), want.size());
            for (std::size_t k = 0; k < want.size(); ++k) {
                EXPECT_NEAR(ours[k].first, want[k].first, 1e-12);
                EXPECT_NEAR(ours[k].second, want[k].second, 1e-12);
            }
            // Each line runs through neighbouring cells: no step is longer
            // than a cell's diagonal (the grid steps 0.5).
            for (const Line &line : t.lines)
                for (std::size_t k = 1; k < line.size(); ++k)
                    EXPECT_LE(std::hypot(line[k].first - line[k - 1].first, line[k].second - line[k - 1].second),
                              0.5 * std::sqrt(2.0) + 1e-12);
        }
    }
}

TEST(ContourPoints, SaddleCellsAreSettledByTheirCentre)
{
    // Corners (0,0) and (1,1) are 1, the other two 0: the centre is 0.5.
    Field f;
    f.x = {0, 1};
    f.y = {0, 1};
    f.z = {1, 0, 0, 1}; // z(0,0), z(0,1), z(1,0), z(1,1)
    struct Case {
        double lev;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        // The centre equals the level and is low: the highs are cut off.
        {0.5, {{{1, 0.5}, {0.5, 0.5}, {0.5, 1}}, {{0, 0.5}, {0.5, 0.5}, {0.5, 0}}}},
        // The centre is high: the lows are cut off.
        {0.4, {{{1, 0.4}, {0.6, 0.4}, {0.6, 0}}, {{0, 0.6}, {0.4, 0.6}, {0.4, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lev);
        const Traced t = trace(f, c.lev);
        ASSERT_EQ(t.nlins, 2);
        for (size_t l = 0; l < 2; ++l) {
            ASSERT_EQ(t.lines[l].size(), c.lines[l].size()) << l;
            for (size_t k = 0; k < c.lines[l].size(); ++k) {
                EXPECT_NEAR(t.lines[l][k].first, c.lines[l][k].first, 1e-15) << l << " " << k;
                EXPECT_NEAR(t.lines[l][k].second, c.lines[l][k].second, 1e-15) << l << " " << k;
            }
        }
    }
}

TEST(ContourPoints, LevelsOutsideTheValuesGiveNoLine)
{
    const Field f = paraboloid(9, 1.0);
    for (double lev : {2.0, 5.0, -1.0}) { // 2 is the maximum: equal counts as below
        const Traced t = trace(f, lev);
        EXPECT_EQ(t.nlins, 0) << lev;
        EXPECT_EQ(t.out, "");
    }
    // At the minimum the line runs through the minimal point itself.
    const Traced t = trace(f, 0.0);
    ASSERT_EQ(t.nlins, 1);
    for (const auto &p : t.lines[0]) EXPECT_EQ(p, std::make_pair(0.0, 0.0));
}

TEST(ContourPoints, OpenLinesRunFromTheBoundaryToTheBoundary)
{
    // A ramp z = x: one open line x = 0.5, followed from its lower end (the
    // boundary walk passes from low to high on the bottom row).
    Field f;
    f.x = {0, 1, 2};
    f.y = {0, 1, 2, 3};
    for (double u : f.x)
        for (double v : f.y) f.z.push_back(u + 0 * v);
    const Traced t = trace(f, 0.5);
    ASSERT_EQ(t.nlins, 1);
    const Line &l = t.lines[0];
    EXPECT_EQ(l.front(), std::make_pair(0.5, 0.0));
    EXPECT_EQ(l.back(), std::make_pair(0.5, 3.0));
    for (const auto &p : l) EXPECT_DOUBLE_EQ(p.first, 0.5);
}

TEST(ContourPoints, CapacityOverflows)
{
    const Field f = paraboloid(11, 1.0);
    const Traced full = trace(f, 0.5);
    ASSERT_EQ(full.nlins, 1);
    const int total = full.iray[0];

    const Traced exact = trace(f, 0.5, total);
    EXPECT_EQ(exact.out, "") << "exactly enough room gives no message";
    EXPECT_EQ(exact.iray[0], total);

    const Traced short_one = trace(f, 0.5, total - 1);
    EXPECT_EQ(short_one.out, kPoints116) << "one message only";
    EXPECT_EQ(short_one.iray[0], total - 1);
    ASSERT_EQ(short_one.lines[0].size(), static_cast<size_t>(total - 1));
    EXPECT_EQ(short_one.lines[0], Line(full.lines[0].begin(), full.lines[0].end() - 1)) << "the last point is missing";

    // Two humps give two closed lines; room for one: the second line's
    // points go to the first.
    Field two;
    two.x = {0, 1, 2, 3, 4};
    two.y = {0, 1, 2};
    two.z = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    const Traced both = trace(two, 0.5);
    ASSERT_EQ(both.nlins, 2);
    const Traced one = trace(two, 0.5, 20000, 1);
    EXPECT_EQ(one.out, kLines117);
    EXPECT_EQ(one.nlins, 1);
    EXPECT_EQ(one.iray[0], both.iray[0] + both.iray[1]);
}

TEST(ContourPoints, CapacitiesBelowTheMinimumAreRefused)
{
    const Field f = paraboloid(11, 1.0);
    int iray[3] = {-7, -7, -7};
    double xp[4] = {0, 0, 0, 0}, yp[4] = {0, 0, 0, 0};
    int nlins = 99;
    // maxray 0: the first point would be counted in iray[-1].
    std::string out = capture_stdout([&] {
        conpts(f.x.data(), 11, f.y.data(), 11, f.z.data(), 0.5, xp, yp, 4, iray + 1, 0, &nlins);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in conpts!   ( 0)\n");
    EXPECT_EQ(nlins, 0);
    EXPECT_EQ(iray[0], -7);
    EXPECT_EQ(iray[1], -7);
    out = capture_stdout([&] {
        conpts(f.x.data(), 11, f.y.data(), 11, f.z.data(), 0.5, xp, yp, -3, iray, 3, &nlins);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in conpts!   ( -3)\n");
    EXPECT_EQ(nlins, 0);
    // maxpts 0 is allowed: the lines are counted, no point is stored.
    out = capture_stdout([&] {
        conpts(f.x.data(), 11, f.y.data(), 11, f.z.data(), 0.5, xp, yp, 0, iray, 3, &nlins);
    });
    EXPECT_EQ(out, kPoints116);
    EXPECT_EQ(nlins, 1);
    EXPECT_EQ(iray[0], 0);
}

TEST(ContourPoints, SmallAndHugeGrids)
{
    // n or m below 1: nothing is traced or read.
    double xp[8], yp[8];
    int iray[2], nlins = 5;
    const double v[1] = {1};
    std::string out = capture_stdout([&] { conpts(v, 0, v, 5, nullptr, 0.5, xp, yp, 8, iray, 2, &nlins); });
    EXPECT_EQ(nlins, 0);
    EXPECT_EQ(out, "");
    // One column: single points where the column crosses the level.
    Field f;
    f.x = {0};
    f.y = {0, 1, 2};
    f.z = {0, 1, 0};
    const Traced t = trace(f, 0.5);
    EXPECT_EQ(t.nlins, 2);
    // A visited mask of 2^57 words cannot be allocated: warning 53 before
    // the matrix is read.
    out = capture_stdout([&] {
        conpts(v, 2000000000, v, 2000000000, v, 0.5, xp, yp, 8, iray, 2, &nlins);
    });
    EXPECT_EQ(out, " <<<< Warning 53: Not enough memory in conpts!\n");
    EXPECT_EQ(nlins, 0);
}

TEST(ContourPoints, WorkBeforeAPlotAndLeaveNoMask)
{
    ASSERT_EQ(getlev(), 0);
    const Traced t = trace(paraboloid(5, 1.0), 0.5);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.nlins, 1);
    EXPECT_EQ(qqgglb()->contour_cell_mask, nullptr);
}

} // namespace
