// Geometric figures: chords of circles and arcs, sectors, rectangles with
// arc corners, the circle through three points (against numpy), the
// figures in user coordinates, and filled and hatched figures rendered by
// Ghostscript from PostScript and PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/figures.h"
#include "kernel/state.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

constexpr double kPi = 3.14159265358979;

size_t chords(const std::vector<Stroke> &strokes)
{
    size_t n = 0;
    for (const Stroke &s : strokes) n += s.points.size() - 1;
    return n;
}

// Every stroke point's distance from (cx, cy) lies within [lo, hi].
void expect_radii(const std::vector<Stroke> &strokes, double cx, double cy, double lo, double hi)
{
    for (const Stroke &s : strokes)
        for (const auto &p : s.points) {
            const double r = std::hypot(p.first - cx, p.second - cy);
            EXPECT_GE(r, lo - 0.01);
            EXPECT_LE(r, hi + 0.01);
        }
}

TEST(Figures, ChordsOfCircles)
{
    struct Case {
        int spacing, radius;
        size_t chords;
    };
    const Case cases[] = {
        {1, 100, 628},   // one chord per plot unit of the circumference
        {1, 1000, 1000}, // at most 1000
        {10, 1, 0},      // too small for one chord at the default spacing
        {10, 20, 12},
        {10, 7, 5},      // at least five
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        PlotRun run = run_plot([&](PlotState *) {
            circsp(c.spacing);
            circle(1400, 1000, c.radius);
            return 0;
        });
        ASSERT_EQ(run.out, "");
        EXPECT_EQ(chords(run.strokes), c.chords);
        expect_radii(run.strokes, 1400, 1000, c.radius, c.radius);
    }
}

TEST(Figures, ArcsAndPies)
{
    // From 350 to 10 degrees: the 20-degree arc through 0, open.
    PlotRun run = run_plot([](PlotState *) {
        arcell(1000, 1000, 200, 100, 350, 10, 0);
        return 0;
    });
    ASSERT_EQ(run.strokes.size(), 1u);
    const Stroke &arc = run.strokes[0];
    for (const auto &p : arc.points) EXPECT_GT(p.first, 1185);
    EXPECT_GT(arc.points.front().second, 1000);  // below the centre: 350 degrees
    EXPECT_LT(arc.points.back().second, 1000);   // above it: 10 degrees
    // The same arc with a fill pattern: outlined and filled through the
    // centre.
    run = run_plot([](PlotState *) {
        shdpat(16);
        arcell(1000, 1000, 200, 100, 350, 10, 0);
        return 0;
    });
    ASSERT_GE(run.strokes.size(), 1u);
    bool centre = false;
    for (const Stroke &s : run.strokes)
        for (const auto &p : s.points) centre = centre || std::hypot(p.first - 1000, p.second - 1000) < 0.01;
    EXPECT_TRUE(centre);
    // A pie without outline and pattern draws nothing; with pattern 16 it
    // is outlined and filled.
    run = run_plot([](PlotState *) {
        noarln();
        pie(1000, 1000, 100, 0, 90);
        return 0;
    });
    EXPECT_TRUE(run.strokes.empty());
    run = run_plot([](PlotState *) {
        shdpat(16);
        pie(1000, 1000, 100, 0, 90);
        return 0;
    });
    EXPECT_GT(run.strokes.size(), 2u);
    const Box b = ink_within(run.strokes, 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 1000, 0.01);
    EXPECT_NEAR(b.x2, 1100, 0.01);
    EXPECT_NEAR(b.y1, 900, 0.01);
    EXPECT_NEAR(b.y2, 1000, 0.01);
}

TEST(Figures, RectanglesWithArcCorners)
{
    // irnd 9 on 100 x 50: corners of radius 25, so the short sides are
    // whole half circles.
    PlotRun run = run_plot([](PlotState *) {
        circsp(1);
        rndrec(1000, 1000, 100, 50, 9);
        return 0;
    });
    ASSERT_EQ(run.out, "");
    const Box b = ink_within(run.strokes, 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 1000, 0.01);
    EXPECT_NEAR(b.x2, 1099, 0.01);
    EXPECT_NEAR(b.y1, 1000, 0.01);
    EXPECT_NEAR(b.y2, 1049, 0.01);
    for (const Stroke &s : run.strokes)
        for (const auto &p : s.points) {
            // The arcs about (1025 or 1074, 1025) above and (.., 1024) below.
            const double cx = p.first < 1025 ? 1025 : 1074;
            if (p.first >= 1025 && p.first <= 1074) continue;
            const double d = std::min(std::fabs(std::hypot(p.first - cx, p.second - 1025) - 25),
                                      std::fabs(std::hypot(p.first - cx, p.second - 1024) - 25));
            EXPECT_LT(d, 0.01);
        }
    // irnd 0 is rectan itself.
    auto rect = [](const std::function<void()> &draw) {
        return run_plot([&](PlotState *) {
                   draw();
                   return 0;
               })
            .strokes;
    };
    const std::vector<Stroke> a = rect([] { rndrec(300, 400, 120, 80, 0); });
    const std::vector<Stroke> r = rect([] { rectan(300, 400, 120, 80); });
    ASSERT_EQ(a.size(), r.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].points, r[i].points);
    EXPECT_TRUE(is_segment(r[0], 300, 400, 419, 400, 0.01) || r[0].points.size() == 5);
}

TEST(Figures, RefusedFigures)
{
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    struct Case {
        std::function<void()> draw;
        std::string out;
    };
    const Case cases[] = {
        {[] { circle(100, 100, 0); }, bad + "circle!   ( 0)\n"},
        {[] { rectan(100, 100, 0, 5); }, bad + "rectan!\n"},
        {[] { rndrec(100, 100, 32001, 5, 3); }, bad + "rndrec!   ( 32001)\n"},
        {[] { rndrec(100, 100, 50, 50, 10); }, bad + "rndrec!   ( 10)\n"},
        {[] { circsp(0); }, bad + "circsp!   ( 0)\n"},
        {[] { sector(500, 500, 10, 0, 0, 90, 1); }, " <<<< Warning 51: Non positive parameter in sector!   ( 0)\n"},
        {[] { sector(500, 500, -1, 10, 0, 90, 1); }, " <<<< Warning 1: Negative parameter in sector!   ( -1)\n"},
        {[] { sector(500, 500, 5, 10, 90, 90, 1); },
         " <<<< Warning 8: Start angle greater/equal end angle in sector!\n"},
        {[] { sector(500, 500, 20, 10, 0, 90, 1); },
         " <<<< Warning 7: First radius greater than second radius in sector!\n"},
        {[] { arcell(500, 500, 10, 10, 0, INFINITY, 0); }, bad + "arcell!\n"},
        {[] { pie(500, 500, 10, NAN, 90); }, bad + "pie!\n"},
        {[] {
             double xm = 0, ym = 0, r = 0;
             circ3p(0, 0, 1, 1, 2, 2, &xm, &ym, &r);
         },
         " <<<< Warning 102: Points are collinear in circ3p!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        PlotRun run = run_plot([&](PlotState *) {
            c.draw();
            return 0;
        });
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.strokes.empty());
    }
}

TEST(Figures, FarAnglesAreBroughtNearAtOnce)
{
    // Angles of any size reduce in a few steps; not finite ones give 0.
    for (double a : {1e300, -1e300, 1e17, -7.0, 6.2831954, 12.5663708}) {
        const double r = qqang2(a);
        EXPECT_GE(r, -1e-5) << a;
        EXPECT_LE(r, 6.2831955) << a;
        EXPECT_NEAR(std::sin(r), std::sin(a), 1e-6 + 1e-16 * std::fabs(a)) << a;
    }
    EXPECT_EQ(qqang2(INFINITY), 0.0);
    EXPECT_EQ(qqang2(NAN), 0.0);
    PlotRun run = run_plot([](PlotState *) {
        arcell(1000, 1000, 100, 100, 1e300, 2e300, 1e300);
        sector(1000, 1000, 10, 20, 1e20, 1e20 + 1e6, 3);
        return 0;
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Figures, SectorsElsewhereArePolygons)
{
    // An annular sector from 0 to 90 degrees between radii 50 and 100: the
    // outer arc in 1-degree steps, the inner one back.
    PlotRun run = run_plot([](PlotState *) {
        setclr(7);
        shdpat(5);
        sector(1000, 1000, 50, 100, 0, 90, 3);
        std::printf("colour %d pattern %ld\n", getclr(), static_cast<long>(getpat()));
        return 0;
    });
    EXPECT_EQ(run.out, "colour 7 pattern 5\n");
    ASSERT_FALSE(run.strokes.empty());
    for (const Stroke &s : run.strokes) EXPECT_EQ(s.colour, 3);
    expect_radii({run.strokes[0]}, 1000, 1000, 50, 100);
    const Box b = ink_within(run.strokes, 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 1000, 0.01);
    EXPECT_NEAR(b.x2, 1100, 0.01);
    EXPECT_NEAR(b.y1, 900, 0.01);
    EXPECT_NEAR(b.y2, 1000, 0.01);
}

// The words of the " sec " operator line of a PostScript plot.
std::vector<std::string> sec_words(const std::string &file)
{
    std::istringstream in(file);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
        if (word == "sec" && words.size() >= 10 && words[words.size() - 10] != "def")
            return std::vector<std::string>(words.end() - 10, words.end());
    }
    return {};
}

TEST(Figures, SectorsOnPostScriptAreOneOperator)
{
    struct Case {
        const char *page;
        int colour;
        std::vector<std::string> tail; // angles, red, green, blue, operator
    };
    const Case cases[] = {
        {"DA4P", 0x0100A0FF, {"10.00", "200.50", "255", "160", "0", "sec"}}, // explicit orange
        {"DA4P", 2, {"10.00", "200.50", "255", "0", "0", "sec"}},            // table entry 2, set red
        {"DA4L", 2, {"100.00", "290.50", "255", "0", "0", "sec"}},           // turned onto the paper
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        double r = 0;
        int width = 0, height = 0;
        PlotRun run = run_plot(
            [&](PlotState *s) {
                origin(40, 30);
                setind(2, 1.0, 0.0, 0.0);
                sector(1000, 700, 50, 100, 10, 200.5, c.colour);
                r = s->dev_resolution;
                width = s->page_width, height = s->page_height;
                std::printf("%.9g %d %d\n", r, width, height);
                return 0;
            },
            "PS", [&] { setpag(c.page); });
        ASSERT_EQ(run.exit_code, 0);
        std::sscanf(run.out.c_str(), "%lf %d %d", &r, &width, &height);
        const std::vector<std::string> w = sec_words(run.file);
        ASSERT_EQ(w.size(), 10u) << run.file.substr(run.file.size() > 3000 ? run.file.size() - 3000 : 0);
        const double cx = 1040, cy = 730;
        const bool turned = width > height;
        EXPECT_EQ(std::stoi(w[0]), static_cast<int>(std::lround((turned ? cy : cx) * r)));
        EXPECT_EQ(std::stoi(w[1]), static_cast<int>(std::lround((turned ? cx : height - cy) * r)));
        EXPECT_EQ(std::stoi(w[2]), static_cast<int>(std::lround(50 * r)));
        EXPECT_EQ(std::stoi(w[3]), static_cast<int>(std::lround(100 * r)));
        EXPECT_EQ(std::vector<std::string>(w.begin() + 4, w.end()), c.tail);
    }
}

TEST(Figures, FilledAndHatchedFiguresRenderAlikeInGhostscript)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    auto figures = [](PlotState *) {
        origin(60, 40);
        shdpat(16);
        color("RED");
        circle(400, 500, 150);
        mypat(45, 1, 3, 1);
        color("BLUE");
        rndrec(700, 300, 500, 350, 6);
        sector(600, 1300, 100, 250, 20, 280, 0x0100A0FF);
        shdpat(16);
        color("GREEN");
        pie(1500, 1300, 200, 60, 300);
        mypat(0, 1, 2, 0);
        ellips(1500, 700, 250, 120);
        return 0;
    };
    const std::string dir = make_temp_dir();
    PlotRun ps = run_plot(figures, "PS", [] {
        setpag("DA4P");
        hworig(0, 0); // at the paper's lower left corner, as on the PDF page
    });
    PlotRun pdf = run_plot(figures, "PDF", [] { setpag("DA4P"); });
    ASSERT_EQ(ps.exit_code, 0);
    ASSERT_EQ(pdf.exit_code, 0);
    const std::string ps_path = dir + "/figures.ps", pdf_path = dir + "/figures.pdf";
    for (const auto &f : {std::make_pair(ps_path, &ps.file), std::make_pair(pdf_path, &pdf.file)}) {
        FILE *out = std::fopen(f.first.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(f.second->data(), 1, f.second->size(), out);
        std::fclose(out);
    }
    Picture a, b;
    ASSERT_TRUE(render_pdf_gs(pdf_path, &a));
    ASSERT_TRUE(render_ps(ps_path, &b));
    EXPECT_LT(mismatch(a, b, 0, 842 - a.height), 0.002) << "share of differing pixels";
    // The figures are there: the red circle and the orange sector.
    long red = 0, orange = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char *p = a.at(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
            if (p[0] > 200 && p[1] > 130 && p[1] < 190 && p[2] < 60) ++orange;
        }
    EXPECT_GT(red, 1000);
    EXPECT_GT(orange, 1000);
    int rc = 0;
    run_command("rm -rf '" + dir + "'", &rc);
}

TEST(Figures, CircleThroughThreePointsSolvesTheBisectors)
{
    std::string points, results;
    for (int k = 0; k < 40; ++k) {
        const double t = k * 0.37;
        const double p[6] = {std::cos(t) * 100 + k, std::sin(t * 1.3) * 50, 200 - k * 3.0, std::cos(t * 0.7) * 80,
                             k * 2.5 - 40, 300 + std::sin(t) * 90};
        char line[200];
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g\n", p[0], p[1], p[2], p[3], p[4],
                      p[5]);
        points += line;
        double xm = 0, ym = 0, r = 0;
        circ3p(p[0], p[1], p[2], p[3], p[4], p[5], &xm, &ym, &r);
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", xm, ym, r);
        results += line;
    }
    double xm = 0, ym = 0, r = 0;
    circ3p(0, 0, 2, 0, 0, 2, &xm, &ym, &r);
    EXPECT_DOUBLE_EQ(xm, 1.0);
    EXPECT_DOUBLE_EQ(ym, 1.0);
    EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));

    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/kernel/circ3p_reference.py", points, lines));
    std::istringstream ours(results);
    ASSERT_EQ(lines.size(), 40u);
    for (const std::string &l : lines) {
        double a[3], b[3];
        ours >> b[0] >> b[1] >> b[2];
        ASSERT_EQ(std::sscanf(l.c_str(), "%lf %lf %lf", &a[0], &a[1], &a[2]), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], a[i], 1e-7 * (1 + std::fabs(a[i]))) << l;
    }
}

// ---- User coordinates ----------------------------------------------------------------

// An axis system of 0..10 on both axes, 1000 by 1000 plot units with its
// lower left corner at (500, 1500), then body.
PlotRun in_axes(const std::function<void(PlotState *)> &body, bool bottom = false)
{
    return run_plot([&](PlotState *s) {
        if (bottom) pagorg("BOTTOM");
        axspos(500, bottom ? 2099 - 1500 : 1500);
        axslen(1001, 1001);
        graf(0, 10, 0, 2, 0, 10, 0, 2);
        setclr(3);
        body(s);
        return 0;
    });
}

std::vector<Stroke> coloured(const PlotRun &run, int colour)
{
    std::vector<Stroke> out;
    for (const Stroke &s : run.strokes)
        if (s.colour == colour) out.push_back(s);
    return out;
}

TEST(Figures, UserCoordinates)
{
    // rlrec: (x, y) is the upper left corner.
    PlotRun run = in_axes([](PlotState *) { rlrec(2, 8, 3, 2); });
    Box b = ink_within(coloured(run, 3), 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 700, 0.01);
    EXPECT_NEAR(b.y1, 700, 0.01);
    EXPECT_NEAR(b.x2, 999, 0.01);
    EXPECT_NEAR(b.y2, 899, 0.01);
    // rlcirc: the radius in user units along x.
    run = in_axes([](PlotState *) { rlcirc(5, 5, 1); });
    b = ink_within(coloured(run, 3), 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 900, 0.01);
    EXPECT_NEAR(b.x2, 1100, 0.01);
    // rlsec with the page origin at the bottom: at the converted point.
    for (bool bottom : {false, true}) {
        SCOPED_TRACE(bottom);
        run = in_axes([](PlotState *) { rlsec(5, 5, 0, 1, 0, 90, 3); }, bottom);
        b = ink_within(coloured(run, 3), 0, 0, 3000, 3000);
        EXPECT_NEAR(b.x1, 1000, 0.01);
        EXPECT_NEAR(b.x2, 1100, 0.01);
        EXPECT_NEAR(b.y2, 1000, 0.01);
        EXPECT_NEAR(b.y1, 900, 0.01);
    }
    // rlpoin: a point outside the scaling is reported and not drawn.
    run = in_axes([](PlotState *) {
        rlpoin(5, 5, 10, 10, 3);
        rlpoin(12, 5, 10, 10, 4);
    });
    EXPECT_FALSE(coloured(run, 3).empty());
    EXPECT_TRUE(coloured(run, 4).empty());
    EXPECT_NE(run.out.find("out of axis scaling"), std::string::npos);
    // rlarea: all points on one: the point shows; fewer than one: nothing.
    run = in_axes([](PlotState *) {
        const double x[] = {4, 4, 4}, y[] = {6, 6, 6};
        rlarea(x, y, 3);
        rlarea(x, y, 0);
    });
    b = ink_within(coloured(run, 3), 0, 0, 3000, 3000);
    EXPECT_NEAR(b.x1, 900, 0.01);
    EXPECT_NEAR(b.y1, 900, 0.01);
    // A value that is not positive on a logarithmic axis draws nothing.
    run = run_plot([](PlotState *) {
        axsscl("LOG", "X");
        graf(0, 2, 0, 1, 0, 10, 0, 2);
        setclr(3);
        rlcirc(-1, 5, 1);
        return 0;
    });
    EXPECT_TRUE(coloured(run, 3).empty());
    EXPECT_NE(run.out.find("Warning 27"), std::string::npos);
}

} // namespace
