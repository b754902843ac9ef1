// The cartesian axis system: opening and closing with graf and endgrf, the
// refusals and warnings, the conversions both ways, crossed placement and
// centring, the clipping to the axis system (nested pairs, PostScript clip
// paths) and the line routines in user coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/axes.h"
#include "charts/axis_test_support.h"
#include "kernel/coordinates.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

// Default page (2969 x 2099): axes of 1980 x 1400 with the lower left corner
// at (494, 1799).
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400;

// One row of the graf table: v holds the eight arguments in call order, four for X (begin, end,
// first label, step) and then four for Y. The out text is what graf must print before the level
// line.
struct GrafCase {
    const char *what;
    double v[8];
    int level_after;
    std::string out;
};

TEST(AxisSystem, GrafChecksItsAxesAndSetsTheLevel)
{
    // A level of 1 afterwards means that graf refused the axes, 2 that it opened them. Equal ends,
    // a zero step and non-finite values refuse; a first label outside the range or a step of the
    // wrong sign only warns and still opens. With faults on both axes, the X warning comes first.
    const std::vector<GrafCase> cases = {
        {"plain", {0, 10, 0, 2, 0, 5, 0, 1}, 2, ""},
        {"equal ends", {1, 1, 1, 1, 0, 5, 0, 1}, 1, warning(10, "Begin and end of scaling are equal", "graf")},
        {"zero step", {0, 10, 0, 0, 0, 5, 0, 1}, 1, warning(9, "Step equal zero", "graf")},
        {"both axes reported", {0, 10, 0, 0, 3, 3, 3, 1}, 1,
         warning(9, "Step equal zero", "graf") + warning(10, "Begin and end of scaling are equal", "graf")},
        {"start label outside", {0, 10, 11, 2, 0, 5, 0, 1}, 2, warning(12, "Startlabel out of scaling", "graf")},
        {"descending", {10, 0, 10, -2, 0, 5, 0, 1}, 2, ""},
        {"step against the range", {10, 0, 10, 2, 0, 5, 0, 1}, 2, warning(50, "Incorrect sign for step", "graf")},
        {"not finite", {0, NAN, 0, 2, 0, 5, 0, 1}, 1, warning(2, "Incorrect parameter", "graf")},
        {"infinite step", {0, 10, 0, INFINITY, 0, 5, 0, 1}, 1, warning(2, "Incorrect parameter", "graf")},
    };
    // Each row gets a run of its own, so a refused or opened axis system cannot change the level
    // at which the next row starts.
    for (const GrafCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            nograf();
            graf(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
            std::printf("level %d\n", s->plot_level);
            return 0;
        });
        // The whole output is compared, so an extra, missing or reordered warning fails the row
        // just as a wrong level does.
        EXPECT_EQ(r.out, c.out + "level " + std::to_string(c.level_after) + "\n") << c.what;
    }
}

TEST(AxisSystem, LevelsOfGrafAndEndgrf)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        graf(0, 10, 0, 2, 0, 5, 0, 1);  // refused at level 2
        // Also refused, because the axis system is already open. Both refusals print before the
        // first level line, which shows that neither changed the level.
        setgrf("NONE", "NONE", "NONE", "NONE");
        std::printf("level %d\n", s->plot_level);
        endgrf();
        std::printf("level %d\n", s->plot_level);
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        std::printf("level %d\n", s->plot_level);
        endgrf();
        // Set by hand, since endgrf brings the level down to 1 and no further here; level 0 is
        // needed to provoke its refusal.
        s->plot_level = 0;
        endgrf();
        // Restores the level that the last successful endgrf left, before control goes back to
        // run_plot.
        s->plot_level = 1;
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "graf", " 2") + warning(3, "Incorrect level", "setgrf", " 2") +
                         "level 2\nlevel 1\nlevel 2\n" + warning(3, "Incorrect level", "endgrf", " 0"));
}

TEST(AxisSystem, ScalingAndTrueRanges)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        // X runs backwards from 10 to 0, so its factor is negative: 1979 / -10 = -197.9 plot units
        // per user unit, against 1399 / 5 = 279.8 for Y. A length of n units spans n - 1 steps,
        // hence 1979 and 1399.
        graf(10, 0, 10, -2, 0, 5, 0, 1);
        const double *f = s->coord_user_to_plot;
        // The last two values are the position of the corner where both axes begin, not of user
        // zero: X gives 494, although x = 0 lies at the other end, at 494 + 1979 = 2473.
        std::printf("%.4f %.4f %.0f %.0f\n", f[0], f[1], f[2], f[3]);
        // The true range is kept in ascending order, 0 to 10, even for a descending axis, whereas
        // getgrf below returns the limits and the step just as graf received them.
        std::printf("%g %g %g %g\n", s->axis_true_range[0][0], s->axis_true_range[0][1], s->axis_true_range[1][0],
                    s->axis_true_range[1][1]);
        double a, e, o, st;
        getgrf(&a, &e, &o, &st, "x");
        std::printf("%g %g %g %g\n", a, e, o, st);
        // Z is a known axis but not available at level 2, so the complaint is about the level; Q
        // is no axis name and is reported as a wrong parameter.
        getgrf(&a, &e, &o, &st, "Z");
        getgrf(&a, &e, &o, &st, "Q");
        endgrf();
        scale("LOG", "Y");
        // On a logarithmic axis graf takes exponents, while the true range holds the values
        // themselves: -1 and 3 become 0.1 and 1000.
        graf(0, 10, 0, 2, -1, 3, -1, 1);
        std::printf("%g %g\n", s->axis_true_range[1][0], s->axis_true_range[1][1]);
        return 0;
    });
    char want[256];
    std::snprintf(want, sizeof want, "%.4f %.4f %d %d\n", (kNx - 1) / -10.0, (kNy - 1) / 5.0, kX0, kY0);
    EXPECT_EQ(r.out, std::string(want) + "0 10 0 5\n10 0 10 -2\n" + warning(3, "Incorrect level", "getgrf", " 2") +
                         warning(2, "Incorrect parameter", "getgrf", "Q") + "0.1 1000\n");
}

// qqrel2 and pt2pos are inverse to each other on linear and logarithmic
// axes, and far-off points are limited to a million plot units.
TEST(AxisSystem, ConversionsRoundTripAndClamp)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        scale("LOG", "Y");
        // Y covers four decades, 1 to 10000, at 1399 / 4 = 349.75 plot units each; X has 197.9
        // plot units per user unit.
        graf(-5, 5, -5, 1, 0, 4, 0, 1);
        int bad = 0;
        const double pts[][2] = {{0, 1}, {-5, 10000}, {3.25, 47.5}, {4.999, 1.0001}, {-2.5, 3162.2776601683795}};
        for (const auto &p : pts) {
            double px, py, u, v;
            qqrel2(s, p[0], p[1], &px, &py);
            pt2pos(px, py, &u, &v);
            // The error allowed on the linear axis is absolute, but on the logarithmic one it
            // scales with the value, because a fixed error in the plot position becomes a fixed
            // ratio there.
            if (std::fabs(u - p[0]) > 1e-9 || std::fabs(v - p[1]) > 1e-9 * p[1]) {
                std::printf("round trip %g %g -> %g %g\n", p[0], p[1], u, v);
                ++bad;
            }
        }
        double px, py;
        // X would land near 2e11 and is cut to 1000000. Y is 1799 - 300 * 349.75 = -103126, still
        // inside the limit, so it must come through unchanged.
        qqrel2(s, 1e9, 1e300, &px, &py);  // 300 decades up: not limited
        std::printf("%.1f %.1f\n", px, py);
        // Plot Y grows downwards, so minus infinity in user terms ends at the positive limit,
        // while the far negative X ends at the negative one.
        qqrel2(s, -1e9, 0.0, &px, &py);  // log10(0) is minus infinity
        std::printf("%.1f %.1f\n", px, py);
        neglog(0.01);
        // After neglog(0.01) a zero is converted as if it were 0.01, and that is the value pt2pos
        // gives back.
        qqrel2(s, 0, 0.0, &px, &py);
        double u, v;
        pt2pos(px, py, &u, &v);
        std::printf("%.6f %.6f\n", u, v);
        // The corners of the axis rectangle.
        qqrel2(s, -5, 1, &px, &py);
        std::printf("%.3f %.3f\n", px, py);
        qqrel2(s, 5, 10000, &px, &py);
        std::printf("%.3f %.3f\n", px, py);
        endgrf();
        // Without an axis system there is nothing to convert with: pt2pos warns and sets both
        // results to 0 rather than leaving the earlier values in u and v.
        pt2pos(1, 1, &u, &v);
        std::printf("%g %g\n", u, v);
        // The number of failed round trips becomes the exit code; the lines printed above for each
        // of them appear in the failure message.
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    char corners[128];
    std::snprintf(corners, sizeof corners, "%.3f %.3f\n%.3f %.3f\n", double(kX0), double(kY0), double(kX0 + kNx - 1),
                  double(kY0 - kNy + 1));
    EXPECT_EQ(r.out, "1000000.0 " + std::to_string(kY0 - 300 * (kNy - 1) / 4) + ".0\n-1000000.0 1000000.0\n0.000000 0.010000\n" + std::string(corners) +
                         warning(3, "Incorrect level", "pt2pos", " 1") + "0 0\n");
}

TEST(AxisSystem, ArrayConversionAndThePageOrigin)
{
    const PlotRun r = run_plot([](PlotState *) {
        pagorg("BOTTOM");
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        double x[3] = {0, 10, 5}, y[3] = {0, 5, 2.5};
        // The arrays are converted in place, so from here on x and y hold plot coordinates,
        // measured upwards from the bottom of the page.
        trfrel(x, y, 3);
        for (int i = 0; i < 3; ++i) std::printf("%.2f %.2f\n", x[i], y[i]);
        double u, v;
        // Feeds the converted midpoint (1483.5, 999.5) back in, which checks that pt2pos honours
        // the same page origin as trfrel.
        pt2pos(x[2], y[2], &u, &v);
        std::printf("%.6f %.6f\n", u, v);
        // A count of zero must be accepted without a warning; the expected text ends before this
        // call.
        trfrel(x, y, 0);
        return 0;
    });
    // With the origin at the bottom the lower axis lies at 2099 - 1799 = 300.
    char want[256];
    std::snprintf(want, sizeof want, "%.2f %.2f\n%.2f %.2f\n%.2f %.2f\n5.000000 2.500000\n", double(kX0),
                  2099.0 - kY0, double(kX0 + kNx - 1), 2099.0 - (kY0 - kNy + 1), kX0 + (kNx - 1) / 2.0,
                  2099.0 - (kY0 - (kNy - 1) / 2.0));
    EXPECT_EQ(r.out, want);
}

TEST(AxisSystem, CrossedAxes)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axstyp("CROS");
        nograf();
        graf(-5, 5, -5, 1, -2, 8, -2, 2);
        std::printf("origin %d %d level %d\n", s->axis_origin[0], s->axis_origin[1], s->plot_level);
        endgrf();
        // X from 1 to 5 does not contain 0, so there is no point at which the axes could cross.
        // This call and the logarithmic one after it leave the level at 1, which is why the third
        // graf can open without an endgrf.
        graf(1, 5, 1, 1, 0, 5, 0, 1);  // no origin
        scale("LOG", "X");
        graf(-5, 5, -5, 1, -2, 8, -2, 2);
        scale("LIN", "X");
        // From here the crossing point is given and the rectangle follows from it, the reverse of
        // the first case, where the rectangle was fixed and the origin computed.
        axsorg(1000, 1000);
        graf(-5, 5, -5, 1, -2, 8, -2, 2);
        std::printf("pos %d %d level %d\n", s->axis_pos[0], s->axis_pos[1], s->plot_level);
        double px, py;
        qqrel2(s, 0, 0, &px, &py);
        std::printf("zero at %.1f %.1f\n", px, py);
        return 0;
    });
    // Zero lies at 0.5 of the range -5 to 5 and at 0.2 of -2 to 8. The added 0.5 precedes
    // truncation: X gives 494 + 989.5 + 0.5 = 1484, Y gives 1799 - 279.8 + 0.5 = 1519.7, cut to
    // 1519.
    const int ox = static_cast<int>(kX0 + (kNx - 1) * 0.5 + 0.5);
    const int oy = static_cast<int>(kY0 - (kNy - 1) * 0.2 + 0.5);
    // Placed by the origin: the rectangle starts half its length to the left
    // and a fifth below.
    const int px = 1000 + static_cast<int>((kNx - 1) * -5 / 10.0);
    // The part above the origin is 8 / 10 of the height: 1400 - 1119.2 = 280.8, cut to 280, so the
    // lower edge is at 1279; the left edge is at 1000 - 989 = 11. Truncating both is why user zero
    // lands at (1000.5, 999.2) and not exactly at (1000, 1000).
    const int py = 1000 - 1 + static_cast<int>(kNy - (kNy - 1) * 8 / 10.0);
    EXPECT_EQ(r.out, "origin " + std::to_string(ox) + " " + std::to_string(oy) + " level 2\n" +
                         warning(151, "No origin found for crossed axis system", "graf") +
                         warning(150, "Crossed axis systems must have linear scaling", "graf") + "pos " +
                         std::to_string(px) + " " + std::to_string(py) + " level 2\n" + "zero at " +
                         "1000.5 999.2\n");
}

// Centring shifts the origin so that the axis system with its labels and
// name sits in the middle of the page.
TEST(AxisSystem, CentringRewritesTheOrigin)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axslen(1000, 600);
        center();
        ax2grf();
        s->axis_no_draw = 2;  // no margins: the rectangle alone is centred
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        std::printf("%d %d %d\n", s->origin_x, s->origin_y, s->axis_centre_request);
        const int *w = s->clip_axis_window;
        std::printf("%d %d %d %d\n", w[0], w[1], w[2], w[3]);
        endgrf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);  // centred once only
        std::printf("%d %d\n", s->origin_x, s->origin_y);
        return 0;
    });
    // The rectangle should start at (2969 - 1000) / 2 = 984 and end at the bottom at (600 + 2099)
    // / 2 = 1349. The origin is the shift from the axis position to there: 984 - 494 = 490 and
    // 1349 - 1799 = -450.
    const int ox = (2969 - 1000) / 2 - kX0, oy = (600 + 2099) / 2 - kY0;
    // The clipping window lies one unit inside the shifted rectangle on each side: 985 to 1982
    // across and 751 to 1348 down, in page coordinates that already include the origin.
    const int x0 = kX0 + ox + 1, y0 = kY0 + oy - 600 + 2;
    EXPECT_EQ(r.out, std::to_string(ox) + " " + std::to_string(oy) + " 2\n" + std::to_string(x0) + " " +
                         std::to_string(y0) + " " + std::to_string(x0 + 997) + " " + std::to_string(y0 + 597) +
                         "\n" + std::to_string(ox) + " " + std::to_string(oy) + "\n");
}

// ---- Clipping to the axis system ---------------------------------------------------------

TEST(AxisClipping, WindowGraceAndNestedPairs)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        auto show = [s](const char *what) {
            const int *w = s->clip_window;
            std::printf("%s %d %d %d %d\n", what, w[0], w[1], w[2], w[3]);
        };
        show("page");
        // An argument of 0 begins clipping to the axis system and 1 ends it. The pairs nest: only
        // the end that matches the outermost begin brings the page window back.
        sclpax(s, 0);
        show("axis");
        sclpax(s, 0);
        sclpax(s, 1);
        show("inner end");
        sclpax(s, 1);
        show("outer end");
        sclpax(s, 1);  // unmatched: nothing
        show("unmatched");
        endgrf();
        // Set between two axis systems. The window now reaches 10 units beyond the rectangle, 484
        // to 2483 in X, instead of stopping one unit inside the axis lines at 495 and 2472.
        grace(10);
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        sclpax(s, 0);
        show("grace");
        sclpax(s, 1);
        // With this mode the begin call leaves the page window in place, but the pair is still
        // closed as usual.
        clpmod("NONE");
        sclpax(s, 0);
        show("none");
        sclpax(s, 1);
        return 0;
    });
    char want[512];
    std::snprintf(want, sizeof want,
                  "page 0 0 2969 2099\naxis %d %d %d %d\ninner end %d %d %d %d\nouter end 0 0 2969 2099\n"
                  "unmatched 0 0 2969 2099\ngrace %d %d %d %d\nnone 0 0 2969 2099\n",
                  kX0 + 1, kY0 - kNy + 2, kX0 + kNx - 2, kY0 - 1, kX0 + 1, kY0 - kNy + 2, kX0 + kNx - 2, kY0 - 1,
                  kX0 - 10, kY0 - kNy + 1 - 10, kX0 + kNx - 1 + 10, kY0 + 10);
    EXPECT_EQ(r.out, want);
}

// clpbor("AXIS") clips everything until the page border comes back; the
// plotting routines' own pairs do not end it, and the page border ends it
// for good.
TEST(AxisClipping, PermanentClippingAndThePageBorder)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        clpbor("AXIS");
        // Draws with a clipping pair of its own; the window start of 495 and the kind 2 printed
        // next show that its end did not drop the permanent clipping.
        rline(0, 0, 10, 5);
        std::printf("%d %d\n", s->clip_window[0], s->clip_window_kind);
        clpbor("PAGE");
        std::printf("%d %d\n", s->clip_window[0], s->clip_window_kind);
        // An ordinary pair must still work once the permanent clipping has been ended.
        sclpax(s, 0);
        std::printf("%d\n", s->clip_window[0]);
        sclpax(s, 1);
        // Left on deliberately: endgrf has to return to the page window, since the axis rectangle
        // no longer exists.
        clpbor("AXIS");
        endgrf();
        std::printf("%d %d\n", s->clip_window[0], s->clip_window_kind);
        return 0;
    });
    EXPECT_EQ(r.out, std::to_string(kX0 + 1) + " 2\n0 0\n" + std::to_string(kX0 + 1) + "\n0 0\n");
}

// The line routines in user coordinates draw inside the axis rectangle
// only; a point that cannot be scaled on a logarithmic axis stops them.
TEST(AxisClipping, LinesInUserCoordinates)
{
    const PlotRun r = run_plot([](PlotState *) {
        nograf();
        graf(0, 10, 0, 2, 0, 5, 0, 1);
        // Both ends are outside the X range, so each is reported in its own message, yet the
        // visible part is still drawn.
        rline(-10, 2.5, 20, 2.5);   // clipped at the axis lines
        rlstrt(2, 1);
        rlconn(4, 1);
        rlconn(4, 2);
        endgrf();
        scale("LOG", "Y");
        graf(0, 10, 0, 2, 0, 2, 0, 1);
        // A value with no logarithm drops the whole line, unlike an end that is merely out of
        // range.
        rline(1, 0, 2, 10);          // 0 on a log axis
        rlstrt(1, -1);
        rline(12, 5, 1, 5);          // out of range: reported, drawn clipped
        return 0;
    });
    // A Y coordinate in spite of its name: 1799 - 699.5 = 1099.5, the height of user y = 2.5.
    const double xm = kY0 - (kNy - 1) / 2.0;
    ASSERT_GE(r.strokes.size(), 2u);
    EXPECT_TRUE(is_segment(r.strokes[0], kX0 + 1, xm, kX0 + kNx - 2, xm)) << r.strokes[0].points.size();
    const double f = (kNx - 1) / 10.0, g = (kNy - 1) / 5.0;
    ASSERT_EQ(r.strokes[1].points.size(), 3u);
    // The start and the two connections form a single stroke of three points. They are expected at
    // x = 494 + 395.8 and y = 1799 - 559.6; the tolerance of 0.6 leaves room for rounding to whole
    // plot units.
    EXPECT_NEAR(r.strokes[1].points[0].first, kX0 + 2 * f, 0.6);
    EXPECT_NEAR(r.strokes[1].points[2].second, kY0 - 2 * g, 0.6);
    EXPECT_EQ(r.out, " <<<< ( -1.0000e+01 /  2.5000e+00) out of axis scaling in rline!\n"
                     " <<<< (  2.0000e+01 /  2.5000e+00) out of axis scaling in rline!\n" +
                         warning(27, "Non positive values for log scaling", "rline") +
                         warning(27, "Non positive values for log scaling", "rlstrt") +
                         " <<<< (  1.2000e+01 /  5.0000e+00) out of axis scaling in rline!\n");
    // The clipped line, the connected one and the final out-of-range line make three, so the two
    // calls with non-positive values drew nothing.
    EXPECT_EQ(r.strokes.size(), 3u);
}

// The bounding box of everything a PostScript page marks, by Ghostscript.
bool ghostscript_bbox(const std::string &ps, double b[4])
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/page.ps";
    FILE *f = std::fopen(file.c_str(), "w");
    if (f == nullptr) return false;
    std::fputs(ps.c_str(), f);
    // The callers pass only the front part of a page, cut off before its own end, so the page has
    // to be finished here for Ghostscript to report on it.
    std::fputs("\nshowpage\n", f);
    std::fclose(f);
    // The bbox device writes its result to standard error, so that stream is joined to the one the
    // pipe reads.
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox " + file + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    if (p != nullptr) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    // The file has to go first, because rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(dir.c_str());
    const size_t at = out.find("%%HiResBoundingBox:");
    // 19 is the length of the marker, so scanning starts at the first number. If Ghostscript could
    // not run or reported no box, the marker is absent and the result is false.
    return at != std::string::npos &&
           std::sscanf(out.c_str() + at + 19, "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) == 4;
}

TEST(AxisClipping, PostScriptClipsToTheAxisRectangle)
{
    const PlotRun r = run_plot(
        [](PlotState *) {
            nograf();
            graf(0, 10, 0, 2, 0, 5, 0, 1);
            // Inside the axes this line runs from (0, 0) to (5, 5) and spans the full height; the
            // next one falls from y = 2.5 to y = 2 and spans the full width. Together their ink
            // must fill the window's extent in both directions.
            rline(-50, -50, 50, 50);
            rline(-50, 5, 50, 0);
            endgrf();
            line(10, 10, 2900, 2000);  // outside the axis system: not clipped
            return 0;
        },
        "POST");
    const std::string &ps = r.file;
    const size_t first = ps.find("initclip");
    ASSERT_NE(first, std::string::npos);
    const size_t clp = ps.find(" clp", first);
    ASSERT_NE(clp, std::string::npos);
    const size_t end = ps.find("initclip", clp);
    ASSERT_NE(end, std::string::npos);
    // The clipped drawing lies between the clip path and its end.
    const size_t stroke = ps.find(" u ", clp);
    // This also fails when no stroke is found at all, because npos is larger than any position.
    EXPECT_LT(stroke, end);
    int v[4];
    // The window's four numbers follow the keyword directly, and 8 is the length of "initclip".
    ASSERT_EQ(std::sscanf(ps.c_str() + first + 8, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]), 4);

    // Ghostscript: the ink of the clipped lines stays inside the clip path,
    // and the two lines reach across the whole window.
    char rect[160];
    // Outlines the clip window with the page's own drawing operators. Appended to the text before
    // the first clipping, it is measured under the same page setup as the ink, so both boxes are
    // in the same units.
    std::snprintf(rect, sizeof rect, "\n%d %d u %d %d d %d %d d %d %d d %d %d d p\n", v[0], v[1], v[2], v[1], v[2],
                  v[3], v[0], v[3], v[0], v[1]);
    double ink[4], window[4];
    // Each rline clips on its own: the second one's pair ends the drawing.
    const size_t second = ps.find("initclip", ps.find(" clp", end));
    ASSERT_NE(second, std::string::npos);
    // The text is cut where the second clipping ends, which keeps the unclipped line across the
    // page out of the measurement.
    ASSERT_TRUE(ghostscript_bbox(ps.substr(0, second), ink));
    ASSERT_TRUE(ghostscript_bbox(ps.substr(0, first) + rect, window));
    EXPECT_GE(ink[0], window[0] - 0.5);
    EXPECT_GE(ink[1], window[1] - 0.5);
    EXPECT_LE(ink[2], window[2] + 0.5);
    EXPECT_LE(ink[3], window[3] + 0.5);
    EXPECT_NEAR(ink[2] - ink[0], window[2] - window[0], 1.5);
    EXPECT_NEAR(ink[3] - ink[1], window[3] - window[1], 1.5);
}

// ---- Data checks -------------------------------------------------------------------------

TEST(AxisChecks, RangeLogAndNanChecks)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        scale("LOG", "X");
        graf(0, 2, 0, 1, -1, 1, -1, 1);
        // The X axis covers 1 to 100 and Y covers -1 to 1. In order, the points are valid, too
        // small, too large, not a number, and both non-positive in X and too high in Y.
        const double x[] = {1, 0.5, 200, NAN, -3};
        const double y[] = {0, 0, 0, 0, 2};
        std::printf("log %d\n", jqqlog(s, x, y, 5));
        // The first three values are all positive, so only the count decides that the -3 further
        // on is not seen.
        std::printf("log %d\n", jqqlog(s, x, y, 3));
        s->curve_nan_mode = 1;
        // The NaN is counted separately and prints no message; 0.5, 200 and -3 give one range
        // message each, the last only one although both its coordinates are outside.
        chkscl(s, x, y, 5);
        std::printf("nan %d range %d\n", s->msg_nan_count, s->msg_range_count);
        // The results are stored first because C++ leaves the order of evaluating call arguments
        // open, and these calls print messages whose order is compared. X out of range or NaN
        // gives 1, Y out of range gives 2.
        const int p1 = ckpkt2(s, 10, 0), p2 = ckpkt2(s, 10, 5), p3 = ckpkt2(s, 1000, 0), p4 = ckpkt2(s, NAN, 0);
        std::printf("pkt %d %d %d %d\n", p1, p2, p3, p4);
        nochek();
        // After nochek the range messages stop, but ckpkt2 still returns 1 for the point outside.
        chkscl(s, x, y, 5);
        std::printf("pkt %d\n", ckpkt2(s, 1000, 0));
        // With a substitute value set, jqqlog no longer objects to the -3 and returns 0 without a
        // warning.
        neglog(1);
        std::printf("log %d\n", jqqlog(s, x, y, 5));
        std::printf("glen %d\n", jqqglen(s, 2));
        return 0;
    });
    // The numbers are passed as ready text, 12 characters wide, so the padding in front of the
    // sign is compared as well.
    auto msg = [](const char *x, const char *y, const char *routine) {
        return std::string(" <<<< (") + x + " /" + y + ") out of axis scaling in " + routine + "!\n";
    };
    EXPECT_EQ(r.out, warning(27, "Non positive values for log scaling", "graf") + "log 1\nlog 0\n" +
                         msg("  5.0000e-01", "  0.0000e+00", "graf") + msg("  2.0000e+02", "  0.0000e+00", "graf") +
                         msg(" -3.0000e+00", "  2.0000e+00", "graf") + "nan 1 range 3\n" +
                         msg("  1.0000e+01", "  5.0000e+00", "graf") + msg("  1.0000e+03", "  0.0000e+00", "graf") +
                         "pkt 0 2 1 1\npkt 1\nlog 0\nglen 0\n");
}

} // namespace
