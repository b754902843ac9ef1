// Splines, Bezier curves, linear fits and histograms: the numbers against
// scipy and numpy, the spline modes of curve against the public spline,
// and the refusals with their warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "charts/splines.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

using Values = std::vector<double>;

// Seventeen significant digits bring a double back unchanged when the text is read again, so
// printing costs the reference no accuracy. The blank before each number lets the result follow a
// letter or a ";" directly.
std::string numbers(const Values &v)
{
    std::string out;
    char buf[40];
    for (double d : v) {
        std::snprintf(buf, sizeof buf, " %.17g", d);
        out += buf;
    }
    return out;
}

// Reading ends at the first token that is not a number, without an error. A short or broken reply
// therefore shows up as a wrong count, which is why the callers assert the size before they index.
Values parse(const std::string &line)
{
    Values v;
    std::istringstream in(line);
    double d;
    while (in >> d) v.push_back(d);
    return v;
}

using Splines = OpenPlotTest;

// One input for both spline tests below. The mode decides whether y is interpolated over x or both
// coordinates over a parameter.
struct SplineCase {
    const char *mode; // "SPLI" or "PSPL"
    // The order is the polynomial degree, so the order in the B-spline sense is one more: 3 means
    // cubic, order 4. The steps are intervals and give steps + 1 points.
    int order, steps;
    Values x, y;
};

// The SPLI rows need strictly increasing x, while the PSPL rows may repeat an x or run backwards.
// Each row has at least order + 1 points; the last has exactly that, 5 points for degree 4.
const SplineCase kSplineCases[] = {
    {"SPLI", 3, 20, {0, 1, 2.5, 3, 4.5, 6, 7}, {1, 3, 2, 5, 4, 4.5, 0}},
    {"SPLI", 2, 15, {0, 1, 2, 3, 4, 5}, {0, 1, 0, 2, 1, 3}},     // odd order: knots at midpoints
    {"SPLI", 5, 25, {-3, -2, 0, 1, 2, 4, 5, 8}, {2, -1, 0, 3, 3, 1, 0, 2}},
    {"PSPL", 3, 30, {0, 2, 3, 2, 0, -1}, {0, 0, 1, 3, 3, 1}},       // doubles back in x
    {"PSPL", 4, 12, {1, 2, 2, 3, 5}, {1, 2, 4, 3, 3}},
};

TEST_F(Splines, SplineEqualsTheScipyInterpolantOnTheSameKnots)
{
    // The input of all the cases is gathered first, so that the Python interpreter starts once;
    // the results wait in xs and ys under the same index.
    std::string input;
    std::vector<Values> xs, ys;
    for (const SplineCase &c : kSplineCases) {
        polcrv(c.mode);
        splmod(c.order, c.steps);
        // The filler -999 lies outside the data, so a point that spline leaves unwritten cannot
        // pass for a result.
        Values xr(c.steps + 1, -999.0), yr(c.steps + 1, -999.0);
        int nr = -1;
        const std::string out = capture_stdout(
            [&] { spline(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), xr.data(), yr.data(), &nr); });
        ASSERT_EQ(out, "") << c.mode << " order " << c.order;
        ASSERT_EQ(nr, c.steps + 1);
        // The ends must equal the data exactly, without a tolerance. They are tested here because
        // the reference replies with the inner points alone.
        EXPECT_EQ(xr.front(), c.x.front());
        EXPECT_EQ(yr.front(), c.y.front());
        EXPECT_EQ(xr.back(), c.x.back());
        EXPECT_EQ(yr.back(), c.y.back());
        xs.push_back(xr);
        ys.push_back(yr);
        // One line per case: S or P, the B-spline order (degree + 1), the steps, the x values, a
        // semicolon and the y values. The first case starts with "S 4 20".
        input += std::string(c.mode[0] == 'S' ? "S" : "P") + " " + std::to_string(c.order + 1) + " " +
                 std::to_string(c.steps) + numbers(c.x) + " ;" + numbers(c.y) + "\n";
    }
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/charts/splines_reference.py", input, lines))
        GTEST_SKIP() << "no scipy for the reference";
    ASSERT_EQ(lines.size(), std::size(kSplineCases));
    for (size_t c = 0; c < lines.size(); ++c) {
        SCOPED_TRACE(c);
        const SplineCase &sc = kSplineCases[c];
        const Values want = parse(lines[c]);
        // steps + 1 points less the two ends: 20 steps leave 19 inner points, at the indices 1 to
        // 19 of xs and ys.
        const size_t inner = static_cast<size_t>(sc.steps - 1);
        const bool parametric = sc.mode[0] == 'P';
        // A parametric reply holds all inner x values and then all inner y values, hence the
        // offset by inner below. For SPLI it holds y alone.
        ASSERT_EQ(want.size(), parametric ? 2 * inner : inner);
        for (size_t i = 0; i < inner; ++i) {
            if (parametric) {
                EXPECT_NEAR(xs[c][i + 1], want[i], 1e-6);
                EXPECT_NEAR(ys[c][i + 1], want[inner + i], 1e-6);
            } else {
                // SPLI divides the x range evenly, so x needs no reference: in the first case the
                // first inner point lies at 0 + 1 * 7 / 20 = 0.35.
                EXPECT_NEAR(xs[c][i + 1], sc.x[0] + (i + 1) * (sc.x.back() - sc.x[0]) / sc.steps, 1e-12);
                EXPECT_NEAR(ys[c][i + 1], want[i], 1e-6);
            }
        }
    }
}

TEST_F(Splines, CubicThroughFourPointsIsTheirPolynomial)
{
    // Four sites and order 4: the spline is the one cubic through them.
    const double x[] = {0, 1, 2, 3}, y[] = {1, 2, 9, 28}; // 1 + x^3
    // Six steps over 0 to 3 put the points 0.5 apart, so half of them fall between the sites, as
    // at x = 0.5, where the cubic gives 1.125.
    splmod(3, 6);
    double xr[7], yr[7];
    int nr = 0;
    spline(x, y, 4, xr, yr, &nr);
    ASSERT_EQ(nr, 7);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(yr[i], 1 + xr[i] * xr[i] * xr[i], 1e-9) << i;
}

TEST_F(Splines, DefaultSplineHas201PointsAndLogarithmicXStepsEvenly)
{
    const double x[] = {1, 10, 100, 1000, 10000}, y[] = {1, 2, 3, 4, 5};
    std::vector<double> xr(201), yr(201);
    int nr = 0;
    spline(x, y, 5, xr.data(), yr.data(), &nr);
    ASSERT_EQ(nr, 201);
    // Index 100 is the middle of 200 steps, here (1 + 10000) / 2.
    EXPECT_NEAR(xr[100], 5000.5, 1e-9);

    // The flag is set directly in the plot state. The steps are then even in log10(x), which runs
    // from 0 to 4: index 100 gives 2, thus x = 100, and index 50 gives 1, thus x = 10.
    s->axis_scale_log[0] = 1;
    spline(x, y, 5, xr.data(), yr.data(), &nr);
    EXPECT_NEAR(xr[100], 100.0, 1e-9) << "halfway in log10(x)";
    EXPECT_NEAR(xr[50], std::pow(10.0, 1.0), 1e-9);
}

TEST_F(Splines, RefusalsWriteNothing)
{
    const std::string w31 = "Incorrect number of points for spline interpolation";
    const std::string w32 = "No increasing x coordinates for spline interpolation";
    // The limit depends on the points times 2k - 1 = 7 for order k = 4: 143 * 7 = 1001 is refused,
    // 142 * 7 = 994 is accepted.
    std::vector<double> x(143), y(143);
    for (int i = 0; i < 143; ++i) {
        x[i] = i;
        y[i] = std::sin(i * 0.1);
    }
    const double dup[] = {1, 2, 2, 3}, dy[] = {0, 1, 2, 1};
    struct Case {
        const char *name;
        std::function<void(double *, double *, int *)> call;
        std::string out;
        int written; // nray afterwards; -1 untouched
    };
    const Case cases[] = {
        {"3 points for order 4", [&](double *a, double *b, int *n) { spline(x.data(), y.data(), 3, a, b, n); },
         warning(31, w31.c_str(), "spline", " 3"), -1},
        {"143 x 7 above 1000", [&](double *a, double *b, int *n) { spline(x.data(), y.data(), 143, a, b, n); },
         warning(31, w31.c_str(), "spline", " 143"), -1},
        {"142 points fit", [&](double *a, double *b, int *n) { spline(x.data(), y.data(), 142, a, b, n); }, "", 201},
        {"equal x for SPLI", [&](double *a, double *b, int *n) { spline(dup, dy, 4, a, b, n); },
         warning(32, w32.c_str(), "spline"), -1},
        {"equal x for PSPL",
         [&](double *a, double *b, int *n) {
             // The mode stays in the plot state between calls, so it is put back after the call
             // for whatever runs later in this test.
             polcrv("PSPL");
             spline(dup, dy, 4, a, b, n);
             polcrv("LINE");
         },
         "", 201},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no input contains shows whether a refused call touched the arrays.
        std::vector<double> xr(201, -7.0), yr(201, -7.0);
        int nr = -1;
        EXPECT_EQ(capture_stdout([&] { c.call(xr.data(), yr.data(), &nr); }), c.out);
        EXPECT_EQ(nr, c.written);
        if (c.written < 0) EXPECT_EQ(xr[0], -7.0);
    }
    // Level 0 means that no plot is open; spline refuses this, unlike bezier and histog further
    // down.
    s->plot_level = 0;
    EXPECT_EQ(capture_stdout([&] {
                  double xr[201], yr[201];
                  int nr;
                  spline(x.data(), y.data(), 5, xr, yr, &nr);
              }),
              " <<<< Warning 3: Incorrect level in spline!   ( 0)\n");
}

TEST_F(Splines, SingularSystemsAreRefused)
{
    // Knots whose interval holds no site: the collocation fails.
    const double tau[] = {0, 1, 2, 3}, t[] = {0, 0, 0, 0, 5, 5, 5, 5};
    // Four functions of order 4 define the spline between t[3] and t[4]. For t this is 0 to 5,
    // which holds all four sites; for bad_t it is 0.5 to 0.6, which holds none.
    const double bad_t[] = {0, 0, 0, 0.5, 0.6, 5, 5, 5};
    // Room for the banded matrix of the collocation: 2k - 1 = 7 entries for each of the 4
    // equations, with one coefficient per site.
    double q[7 * 4], coef[4];
    const double g[] = {1, 2, 3, 4};
    // The return value 1 reports success and 2 a singular system.
    EXPECT_EQ(splint(tau, g, t, 4, 4, q, coef), 1);
    EXPECT_EQ(splint(tau, g, bad_t, 4, 4, q, coef), 2);
    // With one stored row and no bands beside the diagonal, w is the diagonal of a 3 x 3 system,
    // and its first entry is the zero pivot.
    double w[] = {0.0, 1.0, 2.0};
    EXPECT_EQ(banfac(w, 1, 3, 0, 0), 2) << "a zero pivot";
}

// ---- The spline modes of curve -----------------------------------------------

TEST(SplineCurve, SpliAndPsplDrawTheSplinePoints)
{
    for (const SplineCase &c : kSplineCases) {
        SCOPED_TRACE(std::string(c.mode) + " order " + std::to_string(c.order));
        PlotRun run = run_plot([&](PlotState *) {
            axspos(500, 1500);
            // A length of 1001 spans 1000 plot units, which the 20 user units from -10 to 10
            // divide into 50 each.
            axslen(1001, 1001);
            nograf();
            graf(-10., 10., -10., 2., -10., 10., -10., 2.);
            polcrv(c.mode);
            splmod(c.order, c.steps);
            // The points the spline routine gives, printed for the parent.
            Values xr(c.steps + 1), yr(c.steps + 1);
            int nr = 0;
            spline(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), xr.data(), yr.data(), &nr);
            for (int i = 0; i < nr; ++i) std::printf("%.17g %.17g\n", xr[i], yr[i]);
            std::fflush(stdout);
            curve(c.x.data(), c.y.data(), static_cast<int>(c.x.size()));
            return 0;
        });
        ASSERT_EQ(run.exit_code, 0) << run.out;
        // The curve must arrive as one unbroken stroke with a vertex for each spline point, so
        // that the vertices and the printed points can be read in step.
        ASSERT_EQ(run.strokes.size(), 1u) << run.out;
        const Stroke &st = run.strokes[0];
        std::istringstream in(run.out);
        ASSERT_EQ(st.points.size(), static_cast<size_t>(c.steps + 1));
        for (const auto &p : st.points) {
            double u, v;
            ASSERT_TRUE(in >> u >> v);
            // User unit: 50 plot units; (-10, -10) at plot (500, 1500).
            EXPECT_NEAR(p.first, 500 + 50 * (u + 10), 0.6);
            // Plot y grows downwards, hence the minus: v = 0 lies at 1500 - 500 = 1000. The
            // tolerance leaves room for rounding to whole plot units.
            EXPECT_NEAR(p.second, 1500 - 50 * (v + 10), 0.6);
        }
    }
}

TEST(SplineCurve, CurveReportsWhatTheSplineCannotDraw)
{
    PlotRun run = run_plot([](PlotState *) {
        axspos(500, 1500);
        axslen(1001, 1001);
        nograf();
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
        polcrv("SPLI");
        const double x[] = {1, 2, 2, 3}, y[] = {1, 2, 3, 4};
        // The first three x values already contain the equal pair, yet warning 31 is expected: the
        // number of points is tested before the order of x.
        curve(x, y, 3);
        curve(x, y, 4);
        thkcrv(2); // two strokes: the warning comes once per stroke
        curve(x, y, 4);
        return 0;
    });
    const std::string w31 = warning(31, "Incorrect number of points for spline interpolation", "curve", " 3");
    const std::string w32 = warning(32, "No increasing x coordinates for spline interpolation", "curve");
    // One warning 31 from the three points, one warning 32 from the single stroke and two from the
    // double one.
    EXPECT_EQ(run.out, w31 + w32 + w32 + w32);
    EXPECT_TRUE(run.strokes.empty());
}

// ---- Bezier curves ------------------------------------------------------------

TEST_F(Splines, BezierMatchesTheBernsteinForm)
{
    const double cx[] = {0, 1, 4, 6, 3}, cy[] = {0, 5, 6, -2, 1};
    const int m = 4; // degree
    const int n = 33;
    double x[n], y[n];
    bezier(cx, cy, m + 1, x, y, n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        double bx = 0, by = 0;
        for (int j = 0; j <= m; ++j) {
            // The binomial coefficient by way of tgamma(k + 1) = k!: for j = 2 it is 24 / (2 * 2)
            // = 6. At t = 0 and t = 1 the sum still holds, because pow(0, 0) is 1.
            const double c = std::tgamma(m + 1) / (std::tgamma(j + 1) * std::tgamma(m - j + 1)) *
                             std::pow(t, j) * std::pow(1 - t, m - j);
            bx += c * cx[j];
            by += c * cy[j];
        }
        EXPECT_NEAR(x[i], bx, 1e-12) << i;
        EXPECT_NEAR(y[i], by, 1e-12) << i;
    }
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(y[n - 1], 1.0);

    // Two control points: evenly spaced points on the line between them.
    const double lx[] = {1, 5}, ly[] = {2, 10};
    double px[5], py[5];
    // Five points make four steps, so x advances by 1 and y by 2.
    bezier(lx, ly, 2, px, py, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(px[i], 1 + i, 1e-12);
        EXPECT_NEAR(py[i], 2 + 2 * i, 1e-12);
    }
}

TEST_F(Splines, BezierRefusesItsCountsLeavingTheOutputs)
{
    // As long as the largest count passed below. The zeros also differ from the 7s in x and y, so
    // the last call, which is accepted, can be seen to write.
    const double c[22] = {0};
    double x[3] = {7, 7, 7}, y[3] = {7, 7, 7};
    const std::string bad = " <<<< Warning 2: Incorrect parameter in bezier!   (";
    EXPECT_EQ(capture_stdout([&] { bezier(c, c, 1, x, y, 3); }), bad + " 1)\n");
    EXPECT_EQ(capture_stdout([&] { bezier(c, c, 22, x, y, 3); }), bad + " 22)\n");
    EXPECT_EQ(capture_stdout([&] { bezier(c, c, 22, x, y, 1); }), bad + " 22)\n") << "nray is tested first";
    // The arrays hold 3 values, so the count must be refused before anything is written.
    EXPECT_EQ(capture_stdout([&] { bezier(c, c, 3, x, y, 32001); }), bad + " 32001)\n");
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(y[2], 7.0);
    s->plot_level = 0;
    EXPECT_EQ(capture_stdout([&] { bezier(c, c, 3, x, y, 3); }), "") << "works outside a plot";
    EXPECT_EQ(x[0], 0.0);
}

// ---- Linear fits and histograms against numpy -------------------------------------

TEST_F(Splines, LinfitAndHistogAgreeWithNumpy)
{
    // fx[i] and fy[i] belong together. The last pair has two points, which the line meets exactly:
    // slope 4, intercept -1. The second histogram mixes repeated, negative and very large values.
    const Values fx[] = {{0, 1, 2, 3, 4, 5}, {-2, 0.5, 3, 7, 7.5, 11, 12}, {1, 2}};
    const Values fy[] = {{1.1, 2.9, 5.2, 6.8, 9.1, 11.0}, {4, 3, 3.5, -1, 0, -4, -3}, {3, 7}};
    const Values hx[] = {{3, 1, 3, 2, 3}, {0.5, -1, 0.5, 0.5, 2e10, -1, 7}, {4}};
    std::string input;
    // The fits go first and the histograms after them; the replies keep this order, so histogram i
    // is found at std::size(fx) + i.
    for (size_t i = 0; i < std::size(fx); ++i) input += "L" + numbers(fx[i]) + " ;" + numbers(fy[i]) + "\n";
    for (const Values &h : hx) input += "H" + numbers(h) + "\n";
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/charts/splines_reference.py", input, lines))
        GTEST_SKIP() << "no numpy for the reference";
    ASSERT_EQ(lines.size(), std::size(fx) + std::size(hx));
    for (size_t i = 0; i < std::size(fx); ++i) {
        double a = 0, b = 0, r = 0;
        EXPECT_EQ(capture_stdout([&] {
                      linfit(fx[i].data(), fy[i].data(), static_cast<int>(fx[i].size()), &a, &b, &r, "NONE");
                  }),
                  "");
        const Values want = parse(lines[i]);
        ASSERT_EQ(want.size(), 3u);
        // The reply lists slope, intercept and correlation, in the order of linfit's outputs.
        EXPECT_NEAR(a, want[0], 1e-12);
        EXPECT_NEAR(b, want[1], 1e-12);
        EXPECT_NEAR(r, want[2], 1e-12);
    }
    for (size_t i = 0; i < std::size(hx); ++i) {
        const Values &h = hx[i];
        // The outputs are as long as the input, since all its values may be different.
        Values xh(h.size(), -1), yh(h.size(), -1);
        int nh = 0;
        histog(h.data(), static_cast<int>(h.size()), xh.data(), yh.data(), &nh);
        const Values want = parse(lines[std::size(fx) + i]);
        // The reply gives the distinct values and then their counts, nh of each. They are compared
        // exactly, as histog calculates no new fractions.
        ASSERT_EQ(static_cast<size_t>(2 * nh), want.size());
        for (int j = 0; j < nh; ++j) {
            EXPECT_EQ(xh[j], want[j]);
            EXPECT_EQ(yh[j], want[nh + j]);
        }
    }
}

TEST_F(Splines, LinfitRefusals)
{
    const double x[] = {0, 1, 2}, y[] = {1, 3, 5}, same[] = {2, 2, 2};
    double a = 9, b = 9, r = 9;
    // The mode is accepted in small letters too. The points lie on y = 2x + 1, so the correlation
    // is exactly 1.
    linfit(x, y, 3, &a, &b, &r, "none");
    EXPECT_DOUBLE_EQ(a, 2.0);
    EXPECT_DOUBLE_EQ(b, 1.0);
    EXPECT_DOUBLE_EQ(r, 1.0);

    struct Case {
        const char *name;
        std::function<void(double *, double *, double *)> call;
        std::string out;
    };
    const Case cases[] = {
        {"LINE at level 1", [&](double *pa, double *pb, double *pr) { linfit(x, y, 3, pa, pb, pr, "LINE"); },
         " <<<< Warning 3: Incorrect level in linfit!   ( 1)\n"},
        {"unknown mode", [&](double *pa, double *pb, double *pr) { linfit(x, y, 3, pa, pb, pr, "BEST"); },
         " <<<< Warning 2: Incorrect parameter in linfit!   (BEST)\n"},
        {"one point", [&](double *pa, double *pb, double *pr) { linfit(x, y, 1, pa, pb, pr, "NONE"); },
         " <<<< Warning 2: Incorrect parameter in linfit!\n"},
        {"every x equal", [&](double *pa, double *pb, double *pr) { linfit(same, y, 3, pa, pb, pr, "NONE"); },
         " <<<< Warning 38: Singular matrix in linfit!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that a refused call that changes an output is noticed in its
        // own case.
        a = b = r = 9;
        EXPECT_EQ(capture_stdout([&] { c.call(&a, &b, &r); }), c.out);
        EXPECT_EQ(a, 9.0);
        EXPECT_EQ(b, 9.0);
        EXPECT_EQ(r, 9.0);
    }
    // Every y equal: the line is flat, the correlation has no value.
    linfit(x, same, 3, &a, &b, &r, "NONE");
    // With no spread in y the correlation becomes 0 / 0, hence the NaN, while slope and intercept
    // remain defined.
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_TRUE(std::isnan(r));
}

TEST(LinfitDrawing, AllDrawsSymbolsAndTheLineAsTwoCurves)
{
    PlotRun run = run_plot([](PlotState *s) {
        axspos(500, 1500);
        axslen(1001, 1001);
        nograf();
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
        // A step other than 0 makes it visible whether linfit restores the setting after drawing.
        incmrk(1);
        const double x[] = {2, 1, 4}, y[] = {3, 2, 5};
        double a, b, r;
        linfit(x, y, 3, &a, &b, &r, "ALL");
        // Data and line count as two curves; the marker step is back.
        return s->curve_legend_number == 3 && s->curve_marker_step == 1 ? 0 : 5;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The line runs from the first to the last given x, not the extremes:
    // y = x + 1 from x = 2 to x = 4, at 100 plot units a user unit.
    EXPECT_EQ(count_segment(run.strokes, 700, 1200, 900, 1000), 1);
}

TEST_F(Splines, HistogCountsEqualValues)
{
    const double x[] = {3, 1, 3, 2, 3};
    double xh[5], yh[5];
    int nh = 0;
    histog(x, 5, xh, yh, &nh);
    ASSERT_EQ(nh, 3);
    // The distinct values come out in ascending order, whatever the order of the input, each with
    // its count at the same index.
    EXPECT_EQ(Values(xh, xh + 3), (Values{1, 2, 3}));
    EXPECT_EQ(Values(yh, yh + 3), (Values{1, 1, 3}));

    // A negative number cannot be a result, so it shows that the refused call leaves nh alone.
    nh = -5;
    EXPECT_EQ(capture_stdout([&] { histog(x, 0, xh, yh, &nh); }),
              " <<<< Warning 2: Incorrect parameter in histog!   ( 0)\n");
    EXPECT_EQ(nh, -5);
    s->plot_level = 0;
    // The first two values, 3 and 1, differ, so two entries are expected.
    histog(x, 2, xh, yh, &nh);
    EXPECT_EQ(nh, 2) << "works outside a plot";
}

} // namespace
