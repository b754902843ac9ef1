// The Smith chart: getrco and getico against numpy, the labels and ticks of
// grafr read back from the text metafile, the refusals, and curves in CURV
// mode, which follow the circles of constant resistance and reactance, also
// through the impedance -1.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Default page: the chart of diameter 1400 centred in the axis rectangle
// 1980 x 1400 at (494, 1799); reflection coefficient (u, v) lies at
// ((u + 1) F + kXs, kYs - (v + 1) F).
constexpr int kCx = 1484, kCy = 1099, kXs = 784, kYs = 1799;
constexpr double kF = 1399 / 2.0;
constexpr double kPi = 3.14159265358979;

double plot_x(double u) { return (u + 1) * kF + kXs; }
double plot_y(double v) { return kYs - (v + 1) * kF; }
double gamma_u(double x) { return (x - kXs) / kF - 1; }
double gamma_v(double y) { return (kYs - y) / kF - 1; }

std::vector<double> numbers(std::istringstream &in, size_t n)
{
    std::vector<double> v(n);
    for (double &x : v) in >> x;
    return v;
}

bool near_rel(double got, double want) { return std::fabs(got - want) <= 1e-12 * std::fmax(1.0, std::fabs(want)); }

TEST(SmithChart, ConversionsAgreeWithNumpy)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/charts/smith_reference.py", "40 40", lines))
        GTEST_SKIP() << "no Python interpreter with numpy";
    std::string script;
    std::vector<std::vector<double>> want;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string kind, sep;
        in >> kind;
        if (kind != "rco" && kind != "ico") continue;
        int form;
        in >> form;
        const std::vector<double> arg = numbers(in, 2);
        in >> sep;
        want.push_back(numbers(in, 2));
        want.back().insert(want.back().begin(), {kind == "rco" ? 0.0 : 1.0, double(form), arg[0], arg[1]});
    }
    ASSERT_EQ(want.size(), 80u);
    const PlotRun r = run_plot([&](PlotState *s) {
        for (const std::vector<double> &w : want) {
            s->axis_smith_admittance = static_cast<int>(w[1]);
            double a = 0, b = 0;
            if (w[0] == 0) getrco(w[2], w[3], &a, &b);
            else getico(w[2], w[3], &a, &b);
            std::printf("%.17g %.17g\n", a, b);
        }
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::istringstream out(r.out);
    for (const std::vector<double> &w : want) {
        double a, b;
        ASSERT_TRUE(out >> a >> b);
        EXPECT_TRUE(near_rel(a, w[4]) && near_rel(b, w[5]))
            << (w[0] == 0 ? "getrco" : "getico") << " form " << w[1] << " (" << w[2] << ", " << w[3] << "): " << a
            << ", " << b << " instead of " << w[4] << ", " << w[5];
    }
}

TEST(SmithChart, ConversionsAtTheirEdges)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // (+ 0.0 shows a negative zero as 0.)
        const auto show = [](double a, double b) { std::printf("%.6g %.6g\n", a + 0.0, b + 0.0); };
        double a = 7, b = 7;
        getrco(1, 0, &a, &b);
        show(a, b);
        getrco(0, 1, &a, &b);
        show(a, b);
        getrco(-1, 0, &a, &b);  // z = -1
        show(a, b);
        getico(0, 0, &a, &b);
        show(a, b);
        getico(1, 0, &a, &b);  // reflection coefficient 1
        show(a, b);
        axstyp("ADMI");
        getrco(0.5, 0, &a, &b);  // the admittance 0.5 is the impedance 2
        show(a, b);
        getrco(0, 0, &a, &b);
        show(a, b);
        getico(1.0 / 3, 0, &a, &b);
        show(a, b);
        getico(1, 0, &a, &b);  // infinite impedance: no admittance
        show(a, b);
        s->plot_level = 0;
        a = b = 7;
        getico(0, 0, &a, &b);
        getrco(0, 0, &a, &b);
        show(a, b);
        s->plot_level = 1;
        return 0;
    });
    EXPECT_EQ(r.out, "0 0\n0 1\n-1 0\n1 0\n1e+35 0\n0.333333 0\n1 0\n0.5 0\n1e-35 0\n" +
                         warning(3, "Incorrect level", "getico", " 0") +
                         warning(3, "Incorrect level", "getrco", " 0") + "7 7\n");
}

constexpr int kReLabels = 2, kReTicks = 3, kImLabels = 4, kImTicks = 5, kReName = 6, kImName = 7;

TEST(SmithChart, LabelsOnTheRealAxisAndAroundTheCircle)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axclrs(kReLabels, "LABE", "X");
        axclrs(kReTicks, "TICK", "X");
        axclrs(kReName, "NAME", "X");
        axclrs(kImLabels, "LABE", "Y");
        axclrs(kImTicks, "TICK", "Y");
        axclrs(kImName, "NAME", "Y");
        name("Resistance", "X");
        name("Reactance", "Y");
        const double re[] = {0, 0.5, 1, 2};
        const double im[] = {1, -1, 0.5};
        grafr(re, 4, im, 3);
        return s->plot_level == 2 && s->axis_system_type == 4 ? 0 : 3;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // Left end, a third of the radius left of the centre, the centre, a
    // third right of it: centred below the ticks.
    const double at[] = {plot_x(-1), plot_x(-1.0 / 3), plot_x(0), plot_x(1.0 / 3)};
    const std::vector<Box> labels = ink_marks(r.strokes, kReLabels);
    ASSERT_EQ(labels.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR((labels[k].x1 + labels[k].x2) / 2, at[k], 8) << k;
        EXPECT_GE(labels[k].y1, kCy + 24 + 24 - 1) << k;
        EXPECT_LE(labels[k].y2, kCy + 24 + 24 + 36) << k;
        // The ticks stand on the rounded points of the real axis.
        const double x = std::trunc(at[k] + 0.5), y = std::trunc(plot_y(0) + 0.5);
        EXPECT_EQ(count_segment(r.strokes, x, y, x, y + 24), 1) << k;
    }
    // Reactance ticks at the angles of the reflection coefficients of 1i,
    // -1i and 0.5i: 90, 270 and 126.87 degrees.
    const double angles[] = {90, 270, 180 - std::atan2(0.8, 0.6) * 180 / kPi};
    int found = 0;
    for (const Stroke &s : r.strokes) {
        if (s.colour != kImTicks) continue;
        ASSERT_EQ(s.points.size(), 2u);
        for (const double a : angles) {
            const double c = std::cos(a * kPi / 180), sn = std::sin(a * kPi / 180);
            if (is_segment(s, std::lround(kCx + 700 * c), std::lround(kCy - 700 * sn), std::lround(kCx + 724 * c),
                           std::lround(kCy - 724 * sn)))
                ++found;
        }
    }
    EXPECT_EQ(found, 3);
    const std::vector<Box> im_labels = ink_marks(r.strokes, kImLabels);
    ASSERT_EQ(im_labels.size(), 3u);
    // Names: X just below the real-axis labels, Y below the circle.
    const std::vector<Box> xname = ink_marks(r.strokes, kReName, 20);
    ASSERT_EQ(xname.size(), 1u);
    EXPECT_NEAR((xname[0].x1 + xname[0].x2) / 2, kCx, 8);
    EXPECT_GE(xname[0].y1, kCy + 24 + 24 + 36 + 30 - 1);
    const std::vector<Box> yname = ink_marks(r.strokes, kImName, 20);
    ASSERT_EQ(yname.size(), 1u);
    EXPECT_NEAR((yname[0].x1 + yname[0].x2) / 2, kCx, 8);
    EXPECT_GE(yname[0].y1, kCy + 700 + 24 + 30 - 1);
}

TEST(SmithChart, AutomaticDecimalPlacesSuitTheResistances)
{
    // The resistance labels are written with the Y settings: with
    // automatic decimal places they get the places of their own values.
    const PlotRun r = run_plot([](PlotState *) {
        labdig(-2, "XY");
        axclrs(kReLabels, "LABE", "X");
        const double re[] = {0.25}, im[] = {1};
        grafr(re, 1, im, 1);
        std::printf("%d %d\n", nlmess("0.25"), nlmess("0.3"));
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    int wide = 0, narrow = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d", &wide, &narrow), 2) << r.out;
    const std::vector<Box> labels = ink_marks(r.strokes, kReLabels);
    ASSERT_EQ(labels.size(), 1u);
    const double ink = labels[0].x2 - labels[0].x1;
    EXPECT_LT(std::fabs(ink - wide), std::fabs(ink - narrow)) << ink << " " << wide << " " << narrow;
}

TEST(SmithChart, Refusals)
{
    const PlotRun r = run_plot([](PlotState *s) {
        const double re[] = {0, -0.5}, im[] = {1, NAN};
        grafr(re, 2, im, 1);
        std::printf("level %d\n", s->plot_level);
        grafr(re, 1, im, 2);
        std::printf("level %d\n", s->plot_level);
        scale("LOG", "Y");
        grafr(re, 1, im, 1);
        std::printf("level %d\n", s->plot_level);
        return 0;
    });
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "grafr") + "level 1\n" +
                         warning(2, "Incorrect parameter", "grafr") + "level 1\n" +
                         warning(132, "Axis systems must have linear scaling", "grafr") + "level 1\n");
}

// The strokes of one colour as one path of plot points.
std::vector<std::pair<double, double>> path_of(const std::vector<Stroke> &strokes, int colour)
{
    std::vector<std::pair<double, double>> path;
    for (const Stroke &s : strokes)
        if (s.colour == colour)
            for (const auto &p : s.points)
                if (path.empty() || p != path.back()) path.push_back(p);
    return path;
}

TEST(SmithChart, CurvesFollowTheCirclesOfTheChart)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/charts/smith_reference.py", "1 0", lines))
        GTEST_SKIP() << "no Python interpreter with numpy";
    std::vector<std::vector<double>> segs;  // x1 y1 x2 y2 cu cv r
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string kind, sep;
        in >> kind;
        if (kind != "seg") continue;
        std::vector<double> v = numbers(in, 4);
        in >> sep;
        const std::vector<double> c = numbers(in, 3);
        v.insert(v.end(), c.begin(), c.end());
        segs.push_back(v);
    }
    ASSERT_EQ(segs.size(), 7u);
    // One more: along the outer circle from z = 0 to z = 10i.
    segs.push_back({0, 0, 0, 10, 0, 0, 1});
    const PlotRun r = run_plot([&](PlotState *) {
        grace(0);  // the chart's rim lies on the edges of the axis system
        const double re[] = {0};
        grafr(re, 1, re, 0);
        polcrv("CURV");
        for (size_t k = 0; k < segs.size(); ++k) {
            setclr(static_cast<int>(10 + k));
            const double x[] = {segs[k][0], segs[k][2]}, y[] = {segs[k][1], segs[k][3]};
            curve(x, y, 2);
        }
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    for (size_t k = 0; k < segs.size(); ++k) {
        const std::vector<double> &g = segs[k];
        const auto path = path_of(r.strokes, static_cast<int>(10 + k));
        ASSERT_GE(path.size(), 3u) << k;
        double a1, b1, a2, b2;
        // Ends at the images of the two impedances.
        const auto image = [](double x, double y, double *px, double *py) {
            const double d = (x + 1) * (x + 1) + y * y;
            *px = plot_x(((x - 1) * (x + 1) + y * y) / d);
            *py = plot_y((y * (x + 1) - (x - 1) * y) / d);
        };
        image(g[0], g[1], &a1, &b1);
        image(g[2], g[3], &a2, &b2);
        EXPECT_NEAR(path.front().first, a1, 0.6) << k;
        EXPECT_NEAR(path.front().second, b1, 0.6) << k;
        EXPECT_NEAR(path.back().first, a2, 0.6) << k;
        EXPECT_NEAR(path.back().second, b2, 0.6) << k;
        double longest = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            const double u = gamma_u(path[i].first), v = gamma_v(path[i].second);
            EXPECT_NEAR(std::hypot(u - g[4], v - g[5]) * kF, g[6] * kF, 0.6) << k << " point " << i;
            if (i > 0)
                longest = std::fmax(longest, std::hypot(path[i].first - path[i - 1].first,
                                                        path[i].second - path[i - 1].second));
        }
        EXPECT_LE(longest, 10.01) << k;
        EXPECT_GT(longest, 5) << k << ": pieces as long as allowed";
    }
}

// Where a point lies along the line from p to q: 0 at p, 1 at q; and how
// far it lies from that line.
void along(double x, double y, double px, double py, double qx, double qy, double *t, double *off)
{
    const double dx = qx - px, dy = qy - py, len2 = dx * dx + dy * dy;
    *t = ((x - px) * dx + (y - py) * dy) / len2;
    *off = std::fabs((x - px) * dy - (y - py) * dx) / std::sqrt(len2);
}

TEST(SmithChart, CurvesThroughTheImpedanceMinusOneEnd)
{
    // Through -1 the image runs off to infinity and comes back from the
    // other side: the curve must end, and must not cut across the chart.
    // Without clipping to the axis system the page shows what lies
    // outside the chart.
    const PlotRun r = run_plot([](PlotState *) {
        alarm(60);
        const double re[] = {0};
        grafr(re, 1, re, 0);
        clpmod("NONE");
        nochek();
        polcrv("CURV");
        setclr(10);
        const double x1[] = {-0.1, -1.9}, y1[] = {1, -1};  // through -1 at its middle
        curve(x1, y1, 2);
        setclr(11);
        const double x2[] = {-2, 0}, y2[] = {0, 0};  // along the real axis
        curve(x2, y2, 2);
        setclr(12);
        const double x3[] = {-1, 1, 2}, y3[] = {0, 0, 1};  // starting at -1
        curve(x3, y3, 3);
        setclr(13);
        const double x4[] = {0.5, NAN, 1, 2}, y4[] = {0, 0, 0, 1};
        curve(x4, y4, 4);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << "signal " << r.out;
    EXPECT_EQ(r.out, "");
    // Curve 1: on the straight line through the images of its ends (and
    // through the chart's point (1, 0)), but only beyond those ends.
    const double p1x = plot_x(0.0055248618784530384), p1y = plot_y(1.1049723756906078);
    const double p2x = plot_x(1.9944751381215469), p2y = plot_y(-1.1049723756906078);
    const auto one = path_of(r.strokes, 10);
    EXPECT_GT(one.size(), 10u);
    for (const auto &p : one) {
        double t, off;
        along(p.first, p.second, p1x, p1y, p2x, p2y, &t, &off);
        EXPECT_LT(off, 1);
        EXPECT_TRUE(t <= 1e-3 || t >= 1 - 1e-3) << t;
    }
    // Curve 2: from (3, 0) outwards to the right, and in from the left to
    // the chart's left end (-1, 0): nothing crosses the chart.
    const auto two = path_of(r.strokes, 11);
    EXPECT_GT(two.size(), 10u);
    for (const auto &p : two) {
        EXPECT_NEAR(gamma_v(p.second), 0, 1 / kF);
        EXPECT_TRUE(gamma_u(p.first) <= -1 + 1e-3 || gamma_u(p.first) >= 3 - 1e-3) << gamma_u(p.first);
    }
    // Curve 3 starts at -1 (drawn at the chart's left end) and comes in
    // from the far left along the real axis: no piece longer than 10.
    for (const Stroke &s : r.strokes) {
        if (s.colour != 12) continue;
        for (size_t i = 1; i < s.points.size(); ++i)
            EXPECT_LE(std::hypot(s.points[i].first - s.points[i - 1].first,
                                 s.points[i].second - s.points[i - 1].second),
                      10.01);
    }
    // Curve 4: the segments next to the missing point are left out.
    const auto four = path_of(r.strokes, 13);
    EXPECT_FALSE(four.empty());
    for (const auto &p : four) EXPECT_GE(gamma_u(p.first), -1e-3);
}

} // namespace
