// Gridding of scattered data: the window and weights of getmat on worked
// figures, the settings of mdfmat, and points that must touch nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

struct Grid {
    std::vector<double> z, w;
    std::vector<int> count;
    std::string out; // messages
};

// getmat of the points on an nx by ny grid over the axis system
// [0, 4] x [0, 4] (or the one setup opens), each matrix element printed.
Grid grid_of(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z, int nx, int ny,
             const std::function<void()> &setup = nullptr)
{
    const PlotRun r = run_plot([&](PlotState *) {
        if (setup) setup();
        graf(0., 4., 0., 1., 0., 4., 0., 1.);
        const std::size_t cells = static_cast<std::size_t>(std::max(nx, 1)) * static_cast<std::size_t>(std::max(ny, 1));
        std::vector<double> zm(cells, -5), wm(cells, -5);
        std::vector<int> im(cells, -5);
        getmat(x.data(), y.data(), z.data(), static_cast<int>(x.size()), zm.data(), nx, ny, -9, im.data(), wm.data());
        std::printf("#\n");
        for (std::size_t k = 0; k < cells; ++k) std::printf("%.17g %d %.17g\n", zm[k], im[k], wm[k]);
        return 0;
    });
    Grid g;
    EXPECT_EQ(r.exit_code, 0);
    const std::size_t mark = r.out.find("#\n");
    g.out = r.out.substr(0, mark);
    std::istringstream in(r.out.substr(mark + 2));
    double zv, wv;
    int iv;
    while (in >> zv >> iv >> wv) g.z.push_back(zv), g.count.push_back(iv), g.w.push_back(wv);
    return g;
}

TEST(Gridding, SinglePointWindow)
{
    // (2, 2) on a 5 by 5 grid over [0, 4]^2: the window holds the grid
    // points 1 .. 4 in both directions.
    const Grid g = grid_of({2}, {2}, {7}, 5, 5);
    EXPECT_EQ(g.out, "");
    ASSERT_EQ(g.z.size(), 25u);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            const int e = i * 5 + j;
            if (i == 0 || j == 0) {
                EXPECT_EQ(g.count[e], 0);
                EXPECT_EQ(g.z[e], -9);
            } else {
                EXPECT_EQ(g.count[e], i == 2 && j == 2 ? -1 : 1);
                EXPECT_EQ(g.z[e], 7);
            }
        }
}

TEST(Gridding, WindowOfAPointBetweenGridPoints)
{
    // x = 1.5 lies at the 1-based position 2.5: columns 1 to 4 (0 .. 3).
    const Grid g = grid_of({1.5}, {2}, {3}, 5, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.count[i * 5 + 2] != 0, i <= 3) << i;
}

TEST(Gridding, InverseDistanceWeights)
{
    // Distances 1 and 2 from grid point (2, 2), values 10 and 40: weights 1
    // and 0.25.
    const Grid g = grid_of({3, 2}, {2, 0}, {10, 40}, 5, 5);
    EXPECT_EQ(g.count[2 * 5 + 2], 2);
    EXPECT_DOUBLE_EQ(g.z[2 * 5 + 2], 16);
    EXPECT_DOUBLE_EQ(g.w[2 * 5 + 2], 1.25);
    // With the exponent 1 the weights are 1 and 0.5.
    const Grid h = grid_of({3, 2}, {2, 0}, {10, 40}, 5, 5, [] { mdfmat(2, 2, 1.0); });
    EXPECT_DOUBLE_EQ(h.z[2 * 5 + 2], 20);
}

TEST(Gridding, SettingsAndRefusals)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        int nx;
        std::vector<double> x;
        std::string out;
        bool written;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"mdfmat(0, 2, 2.0)", [] { mdfmat(0, 2, 2.0); }, 5, {2}, warning(2, "Incorrect parameter", "mdfmat"), true},
        {"mdfmat power 0", [] { mdfmat(1, 1, 0.0); }, 5, {2}, warning(2, "Incorrect parameter", "mdfmat"), true},
        {"nx of 1", nullptr, 1, {2}, warning(2, "Incorrect parameter", "getmat", " 1"), false},
        {"no points", nullptr, 5, {}, warning(2, "Incorrect parameter", "getmat", " 0"), false},
        {"a NaN coordinate", nullptr, 5, {nan}, "", true},
        {"a point far off", nullptr, 5, {1e300}, "", true},
        {"a point far off below", nullptr, 5, {-1e300}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> y(c.x.size(), 2.0), z(c.x.size(), 7.0);
        const Grid g = grid_of(c.x, y, z, c.nx, 5, c.setup);
        EXPECT_EQ(g.out, c.out);
        if (!c.written) {
            for (double v : g.z) EXPECT_EQ(v, -5);
            continue;
        }
        // The window is unchanged after a refused mdfmat; a skipped point
        // touches nothing.
        const bool touched = !c.x.empty() && std::isfinite(c.x[0]) && std::fabs(c.x[0]) < 1e10;
        EXPECT_EQ(g.count[2 * 5 + 2], touched ? -1 : 0);
        EXPECT_EQ(g.count[1 * 5 + 1], touched ? 1 : 0);
        EXPECT_EQ(g.count[0], 0);
    }
}

} // namespace
