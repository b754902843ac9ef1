// Shaded contours of triangulated data: the cuts of one triangle, the
// band colours of a whole picture against numpy's linear interpolant and
// matplotlib's tricontourf, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "fields/contours.h"
#include "fields/raster_probe.h"
#include "kernel/state.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Colours set through conclr, one per level: the first fills the band above the lowest level, the
// last everything above the highest.
const int kUser[4] = {10, 20, 30, 40};

TEST(TriangleShading, NinePiecesInFiveBands)
{
    // Values 0, 0, 10 and levels 2, 4, 6, 8: each level cuts the top piece
    // into three. Up the middle of the triangle the value is 5 y, so the
    // five bands follow each other there.
    const double x[3] = {0, 2, 1}, y[3] = {0, 0, 2}, z[3] = {0, 0, 10};
    const double lev[4] = {2, 4, 6, 8};
    // Cuts the triangle with qqcnt5 directly and returns the number of pieces, which the run hands
    // back as its exit code.
    auto cut = [&](PlotState *s) {
        conclr(kUser, 4);
        double order[4] = {1, 2, 3, 4};
        // The state only borrows this local array, so the pointer has to be cleared before the
        // lambda returns or it would dangle.
        s->contour_level_order = order;
        const int pieces = qqcnt5(s, x, y, z, lev, 4);
        s->contour_level_order = nullptr;
        return pieces;
    };
    const PlotRun count = run_plot([&](PlotState *s) {
        open_contour_axes();
        return cut(s);
    });
    // The triangle starts as one piece and each of the four levels replaces one piece by three,
    // adding two: 1 + 4 * 2 = 9.
    EXPECT_EQ(count.exit_code, 9);
    const int one[1] = {1}, two[1] = {2}, three[1] = {3};
    const RasterRun r = raster_run(
        [&](PlotState *) {
            conclr(kUser, 4);
            confll(x, y, z, 3, one, two, three, 1, lev, 4);
        },
        {plot_of(1, 0.6), plot_of(1, 1.0), plot_of(1, 1.4), plot_of(1, 1.8)});
    // With the value 5 y the four sample points have the values 3, 5, 7 and 9, one in each band
    // from level 2 upwards.
    EXPECT_EQ(r.at, (std::vector<int>{10, 20, 30, 40}));
}

TEST(TriangleShading, VertexWithinEpsilonOfALevelIsOnIt)
{
    // One vertex on the level 1 (within coord_epsilon), both others above:
    // the triangle is not cut.
    const double x[3] = {0, 2, 1}, y[3] = {0, 0, 2}, z[3] = {1 + 1e-36, 3, 3};
    const double lev[1] = {1};
    const PlotRun r = run_plot([&](PlotState *s) {
        open_contour_axes();
        return qqcnt5(s, x, y, z, lev, 1);
    });
    // A count of 1 is the whole triangle, left in one piece.
    EXPECT_EQ(r.exit_code, 1);
}

TEST(TriangleShading, BandsMatchTheLinearInterpolant)
{
    // Scattered points over [-2.5, 2.5]^2 with two humps.
    const int n = 150;
    std::mt19937 rng(44);
    std::uniform_real_distribution<double> u(-2.5, 2.5);
    std::vector<double> x(n + 3), y(n + 3), z;
    for (int k = 0; k < n; ++k) x[k] = u(rng), y[k] = u(rng);
    // Adds the four corners so that the hull is the full square. Both arrays are extended at the
    // front in the same step, which keeps each x paired with its y.
    for (double c : {-2.5, 2.5})
        for (double d : {-2.5, 2.5}) x.insert(x.begin(), c), y.insert(y.begin(), d);
    const int m = n + 4;
    x.resize(m + 3);
    y.resize(m + 3);
    for (int k = 0; k < m; ++k)
        z.push_back(std::exp(-((x[k] - 1) * (x[k] - 1) + y[k] * y[k])) +
                    0.8 * std::exp(-((x[k] + 1.2) * (x[k] + 1.2) + (y[k] - 0.5) * (y[k] - 0.5)) / 0.5));
    std::vector<int> i1(2 * m + 1), i2(2 * m + 1), i3(2 * m + 1);
    const int ntri = triang(x.data(), y.data(), m, i1.data(), i2.data(), i3.data(), 2 * m + 1);
    // With 154 distinct points and only the four corners on the hull, 2 * 154 - 2 - 4 = 302
    // triangles are due.
    ASSERT_GT(ntri, 250);
    // Cuts the arrays to the used length, because join and ints write out each element and the
    // script would otherwise read the spare ones as data.
    i1.resize(ntri), i2.resize(ntri), i3.resize(ntri);
    x.resize(m), y.resize(m);
    const std::vector<double> lev = {0.2, 0.4, 0.6, 0.8};

    const RasterRun r = raster_run(
        [&](PlotState *) {
            conclr(kUser, 4);
            confll(x.data(), y.data(), z.data(), m, i1.data(), i2.data(), i3.data(), ntri, lev.data(), 4);
        },
        {}, 3);
    const std::size_t eol = r.samples.find('\n');
    ASSERT_NE(eol, std::string::npos);
    auto ints = [](const std::vector<int> &v) {
        std::string s;
        for (int i : v) s += std::to_string(i) + " ";
        return s + "\n";
    };
    // The first line of the samples is completed with four more numbers, the mesh and levels
    // follow, and the samples themselves come last. Four levels need five colours here: 0 stands
    // for the area below the lowest level, which has no entry in kUser.
    const std::string input = r.samples.substr(0, eol) + " 1100 200 1000 200\n" + join(x) + join(y) + join(z) +
                              ints(i1) + ints(i2) + ints(i3) + join(lev) + "0 10 20 30 40\n" +
                              r.samples.substr(eol + 1);
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/fields/trishade_reference.py", input, lines))
        GTEST_SKIP() << "numpy or matplotlib missing";
    ASSERT_FALSE(lines.empty());
    int checked = 0, bad = -1, second = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "checked %d mismatched %d tricontourf %d", &checked, &bad, &second), 3)
        << lines[0];
    // Guards against an empty success: zero mismatches mean little if hardly any samples were
    // compared.
    EXPECT_GT(checked, 5000);
    std::string detail;
    for (const std::string &l : lines) detail += l + "\n";
    EXPECT_EQ(bad, 0) << detail;
    EXPECT_EQ(second, 0) << detail;
}

TEST(TriangleShading, Refusals)
{
    const std::vector<double> x = {0, 1, 0}, y = {0, 0, 1}, z = {0, 1, 2};
    const double lev[2] = {0.5, 1.5};
    struct Case {
        const char *name;
        std::vector<int> i1;
        int nlev;
        std::string out;
    };
    // The message carries the offending value, either the level count or the vertex number. With
    // three points, 4 and 0 are the nearest numbers outside the valid range.
    const Case cases[] = {
        {"no level", {1}, 0, warning(2, "Incorrect parameter", "confll", " 0")},
        {"vertex 4 of 3", {4}, 2, warning(2, "Incorrect parameter", "confll", " 4")},
        {"vertex 0", {0}, 2, warning(2, "Incorrect parameter", "confll", " 0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These two vertices are valid, so a refusal can only come from i1 or nlev.
        const int i2[1] = {2}, i3[1] = {3};
        const PlotRun r = run_plot([&](PlotState *) {
            open_contour_axes();
            confll(x.data(), y.data(), z.data(), 3, c.i1.data(), i2, i3, 1, lev, c.nlev);
            return 0;
        });
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.strokes.empty());
    }
    // A triangle without area gives no piece.
    const std::vector<double> lx = {0, 1, 2}, ly = {0, 1, 2};
    // The points lie on y = x, but the values 0, 1, 2 do cross both levels 0.5 and 1.5. The empty
    // picture is therefore due to the missing area, not to the levels.
    const int a[1] = {1}, b[1] = {2}, c[1] = {3};
    const PlotRun r = run_plot([&](PlotState *) {
        open_contour_axes();
        confll(lx.data(), ly.data(), z.data(), 3, a, b, c, 1, lev, 2);
        return 0;
    });
    // Unlike a bad vertex number, a flat triangle is passed over without a message.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.strokes.empty());
}

} // namespace
