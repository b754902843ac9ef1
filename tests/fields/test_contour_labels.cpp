// Contour labels: where the gaps are cut and the texts written, checked on
// the strokes of the text metafile; the text box centred in its gap in
// every direction; the label lengths; the setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contours.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "vexlar.h"

namespace {

constexpr int kTextColour = 50;
constexpr double kLineY = 1000; // plot y of the horizontal test lines

// User (x, y) lies at plot (1100 + 200 x, 1000 - 200 y).
void open_axes()
{
    axspos(500, 1600);
    axslen(1201, 1201);
    nograf();
    graf(-3., 3., -3., 1., -3., 3., -3., 1.);
}

// A polyline given in plot coordinates, drawn by concrv.
void concrv_plot(const std::vector<std::pair<double, double>> &pts, double zlev = 1.0)
{
    std::vector<double> x, y;
    for (const auto &p : pts) {
        x.push_back((p.first - 1100) / 200);
        y.push_back((1000 - p.second) / 200);
    }
    concrv(x.data(), y.data(), static_cast<int>(x.size()), zlev);
}

// A horizontal line at kLineY from x0 with n points 10 plot units apart.
std::vector<std::pair<double, double>> straight(double x0, int n)
{
    std::vector<std::pair<double, double>> v;
    for (int k = 0; k < n; ++k) v.push_back({x0 + 10.0 * k, kLineY});
    return v;
}

// A label run: the strokes and the label length L that the child printed.
struct LabelRun {
    PlotRun run;
    double len = 0;
    std::vector<Stroke> line, text; // strokes of the line and of the label texts
};

LabelRun label_run(const std::function<void()> &body, const char *text = "AB")
{
    LabelRun r;
    r.run = run_plot([&](PlotState *) {
        open_axes();
        labels("CONL", "CON");
        conlab(text);
        labclr(kTextColour, "CON");
        std::printf("L %d\n", nlmess(text) + 36); // the gaps: 2 x 0.5 x the height 36
        std::fflush(stdout);
        body();
        return 0;
    });
    std::sscanf(r.run.out.c_str(), "L %lf", &r.len);
    for (const Stroke &s : r.run.strokes) (s.colour == kTextColour ? r.text : r.line).push_back(s);
    return r;
}

// The x intervals left free between the line strokes that run along y.
std::vector<std::pair<double, double>> gaps_at(const std::vector<Stroke> &line, double y)
{
    std::vector<std::pair<double, double>> spans;
    for (const Stroke &s : line) {
        double lo = 1e300, hi = -1e300;
        bool on = true;
        for (const auto &p : s.points) {
            on &= std::fabs(p.second - y) < 0.3;
            lo = std::min(lo, p.first), hi = std::max(hi, p.first);
        }
        if (on) spans.push_back({lo, hi});
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> gaps;
    double reach = spans.empty() ? 0 : spans[0].second;
    for (size_t k = 1; k < spans.size(); ++k) {
        if (spans[k].first > reach + 0.01) gaps.push_back({reach, spans[k].first});
        reach = std::max(reach, spans[k].second);
    }
    return gaps;
}

Box ink(const std::vector<Stroke> &strokes) { return ink_within(strokes, -1e9, -1e9, 1e9, 1e9); }

// The gap that the stretch rule cuts on a straight line with points 10
// units apart whose stretch starts at x = start: points are held until
// the chord reaches 2 L; S is the last held point closer than L / 2, E the
// first at least 1.5 L away; the gap of length L is centred between them.
// last receives the last held point.
std::pair<double, double> stretch_gap(double start, double L, double *last)
{
    double s = start, e = 0;
    int k = 1;
    for (; 10.0 * k < 2 * L; ++k) {
        if (10.0 * k < 0.5 * L) s = start + 10 * k;
        if (e == 0 && 10.0 * k >= 1.5 * L) e = start + 10 * k;
    }
    *last = start + 10 * k;
    if (e == 0) e = *last;
    return {s + (e - s - L) / 2, s + (e - s + L) / 2};
}

TEST(ContourLabels, GapAndTextWhereTheStretchRuleSaysOnAStraightLine)
{
    const LabelRun r = label_run([] {
        labdis(300, "CON");
        concrv_plot(straight(600, 101));
    });
    ASSERT_GT(r.len, 36);
    // The search passes 100 units of line and starts the stretch at the
    // point before; after a label it passes the label distance.
    double last;
    const auto first = stretch_gap(600 + 90, r.len, &last);
    const auto second = stretch_gap(last + 300 - 10, r.len, &last);
    const std::vector<std::pair<double, double>> gaps = gaps_at(r.line, kLineY);
    ASSERT_EQ(gaps.size(), 2u) << r.run.out;
    EXPECT_NEAR(gaps[0].first, first.first, 0.01);
    EXPECT_NEAR(gaps[0].second, first.second, 0.01);
    EXPECT_NEAR(gaps[1].first, second.first, 0.01);
    EXPECT_NEAR(gaps[1].second, second.second, 0.01);

    // The text: inside its gap, across the line's middle.
    std::vector<Stroke> first_text;
    for (const Stroke &st : r.text)
        if (st.points[0].first < gaps[0].second) first_text.push_back(st);
    ASSERT_FALSE(first_text.empty());
    const Box b = ink(first_text);
    EXPECT_GE(b.x1, gaps[0].first + 18 - 1);
    EXPECT_LE(b.x2, gaps[0].second - 18 + 1);
    EXPECT_LE(std::fabs((b.y1 + b.y2) / 2 - kLineY), 6);
    EXPECT_LE(b.y2 - b.y1, 36);
}

TEST(ContourLabels, ThickLinesCutEqualGapsAndWriteOneText)
{
    const LabelRun thin = label_run([] {
        labdis(300, "CON");
        concrv_plot(straight(600, 101));
    });
    const LabelRun thick = label_run([] {
        labdis(300, "CON");
        thkcrv(3);
        concrv_plot(straight(600, 101));
    });
    const auto want = gaps_at(thin.line, kLineY);
    ASSERT_EQ(want.size(), 2u);
    for (double y : {kLineY - 1, kLineY, kLineY + 1}) {
        SCOPED_TRACE(y);
        const auto got = gaps_at(thick.line, y);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, 0.01);
            EXPECT_NEAR(got[k].second, want[k].second, 0.01);
        }
    }
    ASSERT_EQ(thick.text.size(), thin.text.size()) << "only the first stroke writes the texts";
    for (size_t k = 0; k < thin.text.size(); ++k) EXPECT_EQ(thick.text[k].points.size(), thin.text[k].points.size());
}

TEST(ContourLabels, LinesThatGetNoLabel)
{
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> pts;
    };
    std::vector<std::pair<double, double>> zigzag;
    for (int k = 0; k < 100; ++k) zigzag.push_back({600 + 10.0 * k, kLineY + (k % 2 == 0 ? 0 : 20)});
    const Case cases[] = {
        {"shorter than 100 units and a stretch", straight(600, 18)},
        {"one segment longer than a stretch", {{600, kLineY}, {1600, kLineY}}},
        {"turning at every point", zigzag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LabelRun r = label_run([&] { concrv_plot(c.pts); });
        EXPECT_TRUE(r.text.empty());
        size_t points = 0;
        for (const Stroke &s : r.line) points += s.points.size() - 1;
        EXPECT_EQ(points + 1, c.pts.size()) << "every point is connected, in one line";
    }
}

TEST(ContourLabels, ACurvedStretchIsAbandonedAndTheSearchGoesOn)
{
    // 200 straight units, a zigzag up to x = 1000, then straight again: the
    // label comes right after the zigzag, without waiting for another
    // label distance.
    std::vector<std::pair<double, double>> pts = straight(600, 20);
    for (int k = 0; k < 20; ++k) pts.push_back({800 + 10.0 * k, kLineY + (k % 2 == 0 ? 20 : 0)});
    for (int k = 0; k < 60; ++k) pts.push_back({1000 + 10.0 * k, kLineY});
    const LabelRun r = label_run([&] { concrv_plot(pts); });
    ASSERT_FALSE(r.text.empty()) << r.run.out;
    const Box b = ink(r.text);
    EXPECT_GT(b.x1, 960);
    EXPECT_LT(b.x2, 1000 + 2 * r.len + 20);
}

TEST(ContourLabels, TextsRunAlongOrAcrossTheLine)
{
    struct Case {
        const char *name;
        const char *orient;
        bool vertical_line;
        bool tall_text;
    };
    const Case cases[] = {
        {"HORI on a horizontal line", "HORI", false, false},
        {"HORI on a vertical line", "HORI", true, true},
        {"VERT on a horizontal line", "VERT", false, true},
        {"VERT on a vertical line", "VERT", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, double>> pts;
        for (int k = 0; k < 80; ++k)
            pts.push_back(c.vertical_line ? std::make_pair(1100.0, 1500 - 10.0 * k) : std::make_pair(700 + 10.0 * k, kLineY));
        const LabelRun r = label_run(
            [&] {
                labtyp(c.orient, "CON");
                concrv_plot(pts);
            },
            "ABCDE");
        ASSERT_FALSE(r.text.empty()) << r.run.out;
        const Box b = ink(r.text);
        const double w = b.x2 - b.x1, h = b.y2 - b.y1;
        if (c.tall_text)
            EXPECT_GT(h, 2 * w);
        else
            EXPECT_GT(w, 2 * h);
        // The text sits on the line's middle across it.
        if (c.vertical_line)
            EXPECT_LE(std::fabs((b.x1 + b.x2) / 2 - 1100), 8);
        else
            EXPECT_LE(std::fabs((b.y1 + b.y2) / 2 - kLineY), 8);
    }
}

TEST(ContourLabels, LabelsAtThePageEdgeGiveNoStartPointWarning)
{
    // A line 5 units below the upper page edge: its texts start above the
    // page.
    const PlotRun run = run_plot([](PlotState *) {
        axspos(500, 1200);
        axslen(1201, 1201);
        nograf();
        graf(-3., 3., -3., 1., -3., 3., -3., 1.);
        labels("CONL", "CON");
        conlab("edge");
        labclr(kTextColour, "CON");
        std::vector<double> x, y;
        for (int k = 0; k < 100; ++k) x.push_back(-2.5 + 0.05 * k), y.push_back(2.975);
        concrv(x.data(), y.data(), 100, 1.0);
        return 0;
    });
    EXPECT_EQ(run.out, "");
    bool text = false;
    for (const Stroke &s : run.strokes) text |= s.colour == kTextColour;
    EXPECT_TRUE(text);
}

TEST(ContourLabels, TextAngleAfterTheCall)
{
    const PlotRun run = run_plot([](PlotState *s) {
        open_axes();
        labels("FLOA", "CON");
        angle(30);
        const double x[] = {-2, 2}, y[] = {0, 0};
        concrv(x, y, 2, 1.0);
        if (s->text_angle != 0) return 3;
        angle(30);
        const double gx[] = {0, 1}, gy[] = {0, 1}, z[] = {0, 1, 1, 2};
        contur(gx, 2, gy, 2, z, 1.0);
        return s->text_angle == 30 ? 0 : 4;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

TEST(ContourLabels, LabelLengths)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        const char *text; // nullptr: the length across the line
    };
    const Case cases[] = {
        {"two digits", [] { labels("FLOA", "CON"); labdig(2, "CON"); }, "1.70"},
        {"automatic digits", [] { labels("FLOA", "CON"); labdig(-2, "CON"); }, "1.7"},
        {"an integer", [] { labels("FLOA", "CON"); labdig(-1, "CON"); }, "2"},
        {"the conlab text", [] { labels("CONL", "CON"); conlab("level A"); }, "level A"},
        {"across the line", [] { labels("CONL", "CON"); labtyp("VERT", "CON"); }, nullptr},
        {"a wider gap", [] { labels("FLOA", "CON"); congap(1.5); }, "1.7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun run = run_plot([&](PlotState *s) {
            c.setup();
            s->contour_level = 1.7;
            contour_label_lengths(s);
            const double gap = 2 * s->contour_label_gap * s->text_height;
            const double want = gap + (c.text != nullptr ? nlmess(c.text) : s->text_height);
            return s->contour_label_len == want && s->contour_label_gap_len == gap ? 0 : 3;
        });
        EXPECT_EQ(run.exit_code, 0) << run.out;
    }
}

// The text box of a label, from its angle and upper left corner, is
// centred on the middle of the span in every direction.
TEST(ContourLabels, TextBoxCentredInTheGapInEveryDirection)
{
    std::unique_ptr<PlotState, void (*)(void *)> rec(static_cast<PlotState *>(std::calloc(1, sizeof(PlotState))),
                                                     std::free);
    PlotState *s = rec.get();
    s->coord_pi = 3.1415927410125732;
    s->text_height = 36;
    s->contour_label_gap_len = 36;
    const int textlen = 120;
    const double pi = 3.141592653589793;
    for (int orient = 0; orient < 2; ++orient) {
        s->contour_label_orient = orient;
        s->contour_label_len = 36 + (orient == 0 ? textlen : 36);
        for (int step = 0; step < 48; ++step) {
            const double phi = step * pi / 24; // counter-clockwise on the page
            const double sx = 1000, sy = 1000, d = 400;
            double ex = sx + d * std::cos(phi), ey = sy - d * std::sin(phi);
            if (step % 12 == 0) ex = std::round(ex), ey = std::round(ey); // exactly along an axis
            int a, tx, ty;
            contour_label_position(s, sx, sy, ex, ey, textlen, &a, &tx, &ty);
            SCOPED_TRACE(std::to_string(orient) + " " + std::to_string(step * 7.5) + " -> " + std::to_string(a));
            const double r = a * pi / 180;
            const double ux = std::cos(r), uy = -std::sin(r); // along the text
            const double vx = std::sin(r), vy = std::cos(r);  // down the glyphs
            const double cx = tx + ux * textlen / 2 + vx * 36 / 2, cy = ty + uy * textlen / 2 + vy * 36 / 2;
            EXPECT_LE(std::hypot(cx - (sx + ex) / 2, cy - (sy + ey) / 2), 2.0);
            EXPECT_GT(a, -91);
            EXPECT_LE(a, 90);
            // Along the line, or across it.
            const double rel = std::fmod(std::fabs(a - phi * 180 / pi) + 720, 180.0);
            const double want = orient == 0 ? 0.0 : 90.0;
            EXPECT_LE(std::min(std::fabs(rel - want), 180 - std::fabs(rel - want)), 0.51);
        }
    }
}

using ContourLabelSettings = OpenPlotTest;

TEST_F(ContourLabelSettings, SettersCheckTheirValues)
{
    EXPECT_EQ(s->contour_label_gap, 0.5);
    EXPECT_EQ(s->contour_label_space_factor, 0.5);
    EXPECT_EQ(s->contour_label_curvature_limit, 1.5);
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    EXPECT_EQ(capture_stdout([] { congap(-0.1); }), bad + "congap!\n");
    EXPECT_EQ(capture_stdout([] { congap(std::nan("")); }), bad + "congap!\n");
    EXPECT_EQ(capture_stdout([] { conmod(-1, 2); }), bad + "conmod!\n");
    EXPECT_EQ(capture_stdout([] { conmod(1, 1); }), bad + "conmod!\n");
    EXPECT_EQ(s->contour_label_gap, 0.5);
    EXPECT_EQ(s->contour_label_curvature_limit, 1.5);
    EXPECT_EQ(capture_stdout([] {
                  congap(0);
                  conmod(0, 1.01);
              }),
              "");
    EXPECT_EQ(s->contour_label_gap, 0);
    EXPECT_EQ(s->contour_label_space_factor, 0);
    EXPECT_EQ(s->contour_label_curvature_limit, 1.01);
    conlab("a text of more than twenty characters");
    EXPECT_STREQ(s->contour_label_text, "a text of more than ");
}

} // namespace
