// The line pipeline end to end: what reaches the text metafile from the
// public and internal line routines, the flush rules that keep the order of
// the calls, clipping on the way, and the clipping-window routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/meta_plot.h"
#include "support/record.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// ---- The text metafile of a plot --------------------------------------------------

using Polyline = std::vector<std::pair<double, double>>;

struct Drawn {
    std::vector<Polyline> lines;   // strokes in plot coordinates
    std::vector<int> line_colours; // the colour of each stroke
    std::vector<int> colours;      // every colour record, in file order
};

// Run body between vxlini and vxlfin on the text metafile (default page) in
// a fresh child and read back what reached the file; out receives what the
// child printed.
Drawn plot(const std::function<void(PlotState *)> &body, std::string *out = nullptr)
{
    MetaDrawing m = draw_on_vxmeta(body);
    EXPECT_TRUE(m.ok) << m.error;
    if (out != nullptr) *out = m.out;
    Drawn d;
    for (const MetaPolyline &pl : m.polylines) {
        Polyline line;
        for (const MetaPoint &p : pl.points) line.push_back({p.x, p.y});
        d.lines.push_back(line);
        d.line_colours.push_back(pl.colour);
    }
    d.colours = m.colours;
    return d;
}

void solid_pattern(PlotState *s)
{
    const int one = 1;
    vx_set_dash_pattern(s, &one, 1);
}

// ---- The buffer --------------------------------------------------------------------

TEST(LinePipeline, LongPolylinesReachTheDeviceInPiecesOfAHundredPoints)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        strtpt(100, 100);
        for (int i = 1; i < 250; ++i) connpt(100 + 10 * i, 100 + (i % 2) * 50);
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 100u);
    EXPECT_EQ(lines[1].size(), 100u);
    EXPECT_EQ(lines[2].size(), 52u);
    // Each piece starts where the one before ended; together they are the line.
    for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_NEAR(lines[k].front().first, lines[k - 1].back().first, 1e-3);
        EXPECT_NEAR(lines[k].front().second, lines[k - 1].back().second, 1e-3);
    }
    EXPECT_NEAR(lines[2].back().first, 100 + 10 * 249, 1e-3);
    EXPECT_NEAR(lines[2].back().second, 150, 1e-3);
}

TEST(LinePipeline, RepeatedPointsOnlyMergeThroughQqdraw)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        strtqq(s, 200, 300);
        connqq(s, 200, 300);  // a zero-length line: a move and a draw
        qqmove(s, 500, 500);
        qqdraw(s, 600, 500);
        qqdraw(s, 700, 500);
        qqdraw(s, 700, 500);  // replaces the point before
        qqdraw(s, 700, 600);
        xmove(900, 900);
        xdraw(950, 900);
        xdraw(950, 900);      // kept
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_NEAR(lines[0][1].first, 200, 1e-3);
    EXPECT_EQ(lines[1].size(), 4u);
    EXPECT_EQ(lines[2].size(), 3u);
}

TEST(LinePipeline, OriginOffsetAndPlotTransformationApply)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        s->origin_x = 50;
        s->origin_y = 20;
        strtpt(100, 100);
        connpt(200, 100);
        // x' = -y + 1000, y' = x: a quarter turn.
        const double m[6] = {0, -1, 1000, 1, 0, 0};
        for (int i = 0; i < 6; ++i) s->coord_transform_matrix[i] = m[i];
        s->coord_transform_on = 1;
        strtpt(100, 100);
        connpt(200, 100);
        s->coord_transform_on = 0;
        s->origin_x = s->origin_y = 0;
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0][0].first, 150, 1e-3);
    EXPECT_NEAR(lines[0][0].second, 120, 1e-3);
    EXPECT_NEAR(lines[0][1].first, 250, 1e-3);
    EXPECT_NEAR(lines[1][0].first, 1000 - 120, 1e-3);
    EXPECT_NEAR(lines[1][0].second, 150, 1e-3);
    EXPECT_NEAR(lines[1][1].second, 250, 1e-3);
}

// ---- Flush rules -------------------------------------------------------------------

TEST(LinePipeline, ColourAndClippingChangesFlushFirst)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        qqsclr(s, 1);
        strtpt(100, 100);
        connpt(300, 100);
        qqsclr(s, 5);              // the line above keeps its colour
        connpt(300, 300);          // its start was flushed: only a move here
        connpt(300, 500);
        clpwin(0, 0, 1000, 1000);
        strtpt(400, 400);
        connpt(1500, 400);         // clipped at 999 ...
        clpwin(0, 0, 2000, 2000);  // ... because the line is drawn first
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(d.line_colours[0], 1);
    EXPECT_NEAR(lines[0][1].first, 300, 1e-3);
    EXPECT_EQ(d.line_colours[1], 5);
    EXPECT_NEAR(lines[1][0].second, 300, 1e-3);  // not from (300, 100)
    EXPECT_NEAR(lines[1][1].second, 500, 1e-3);
    EXPECT_NEAR(lines[2][0].first, 400, 1e-3);
    EXPECT_NEAR(lines[2][1].first, 999, 1e-3);
    // vxlini selects a colour first; then 1 and 5, once each.
    ASSERT_GE(d.colours.size(), 2u);
    EXPECT_EQ(std::vector<int>(d.colours.end() - 2, d.colours.end()), (std::vector<int>{1, 5}));
}

TEST(LinePipeline, ColourChangesDuringAFlushDoNotFlushAgain)
{
    // The flush marks itself; a colour change made meanwhile (as the
    // floating horizon does) leaves the buffer alone.
    PlotState *s = record_at_level(1);
    s->line_buffer_n = 3;
    s->line_flush_active = 1;
    s->dev_code = 0;
    qqsclr(s, 7);
    EXPECT_EQ(s->line_buffer_n, 3);
    EXPECT_EQ(s->colour_current, 7);
    s->line_flush_active = 0;
    s->line_buffer_n = 0;
}

// ---- Dashes and clipping on the way --------------------------------------------------

TEST(LinePipeline, DashesReachTheDevice)
{
    const Drawn d = plot([](PlotState *s) {
        const int pat[2] = {10, 10};
        vx_set_dash_pattern(s, pat, 2);
        strtpt(100, 100);
        connpt(125, 100);
        strtpt(300, 100);  // the phase carries on: 5 more of the mark
        connpt(330, 100);  // ... and ends 5 into a gap
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 4u);
    const double want[4][2] = {{100, 110}, {120, 125}, {300, 305}, {315, 325}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(lines[k].front().first, want[k][0], 1e-3) << k;
        EXPECT_NEAR(lines[k].back().first, want[k][1], 1e-3) << k;
    }
}

TEST(LinePipeline, SegmentsAreClippedToTheWindowAndTheCircle)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        clpwin(100, 100, 801, 801);  // 100..900 both ways
        strtpt(50, 500);             // from outside left ...
        connpt(500, 500);            // ... in
        connpt(1000, 500);           // ... and out on the right
        strtpt(50, 50);              // wholly outside
        connpt(90, 950);
        s->clip_circle_on = 1;       // the circle of an axis system
        s->clip_circle[0] = 1500;
        s->clip_circle[1] = 1000;
        s->clip_circle[2] = 200;
        s->clip_window[2] = 2969;
        s->clip_window[3] = 2099;
        strtpt(1000, 1000);
        connpt(2000, 1000);          // the chord 1300..1700
        qqstrk(s);
        s->clip_circle_on = 0;
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_NEAR(lines[0][0].first, 100, 1e-3);
    EXPECT_NEAR(lines[0][1].first, 500, 1e-3);
    EXPECT_NEAR(lines[0][2].first, 900, 1e-3);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_NEAR(lines[1][0].first, 1300, 1e-3);
    EXPECT_NEAR(lines[1][1].first, 1700, 1e-3);
}

TEST(LinePipeline, AFarOffDashedLineEndsWithItsVisibleDashes)
{
    const Drawn d = plot([](PlotState *s) {
        const int pat[2] = {10, 10};
        vx_set_dash_pattern(s, pat, 2);
        strtpt(100, 1000);
        connpt(1e20, 1000);
    });
    const auto &lines = d.lines;
    // Marks of 10 every 20 units from x = 100 to the page edge at 2969.
    ASSERT_EQ(lines.size(), 144u);
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_NEAR(lines[k].front().first, 100 + 20.0 * k, 1e-3) << k;
        EXPECT_NEAR(lines[k].back().first, std::min(110 + 20.0 * k, 2969.0), 1e-3) << k;
    }
}

TEST(LinePipeline, ParallelOffsetShiftsToTheLeftOfTheDirection)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        s->line_parallel_offset = 5;
        strtpt(100, 500);   // nothing yet: the first connection moves
        connpt(300, 500);   // left of rightwards is up the page
        connpt(300, 700);   // left of downwards is to the right
        s->line_parallel_offset = 0;
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 1u);
    const double want[][2] = {{100, 495}, {300, 495}, {305, 500}, {305, 700}};
    ASSERT_EQ(lines[0].size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(lines[0][k].first, want[k][0], 1e-3) << k;
        EXPECT_NEAR(lines[0][k].second, want[k][1], 1e-3) << k;
    }
}

TEST(LinePipeline, LineKeepsTheCurrentColourAndHatchLinesTurnBack)
{
    const Drawn d = plot([](PlotState *s) {
        const int pat[2] = {10, 10};
        vx_set_dash_pattern(s, pat, 2);
        const int colours[2] = {3, 4};
        linclr(colours, 2);
        qqsclr(s, 9);
        line(100, 100, 150, 100);  // marks in 3, 4, 3; then 9 again
        linclr(colours, 0);
        solid_pattern(s);
        // A hatch line of a fill turned by 90 degrees is turned back.
        s->pattern_fill_rotated = 90;
        s->pattern_sin = 1;
        s->pattern_cos = 0;
        const double hx[2] = {-200, -300}, hy[2] = {400, 400};
        dlinef(s, hx, hy);
        s->pattern_fill_skip = 1;  // skipped lines draw nothing
        dlinef(s, hx, hy);
        s->pattern_fill_skip = 0;
        s->pattern_fill_rotated = 0;
    });
    ASSERT_GE(d.colours.size(), 5u);
    EXPECT_EQ(std::vector<int>(d.colours.end() - 5, d.colours.end()), (std::vector<int>{9, 3, 4, 3, 9}));
    const auto &lines = d.lines;
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NEAR(lines.back().front().first, 400, 1e-3);
    EXPECT_NEAR(lines.back().front().second, 200, 1e-3);
    EXPECT_NEAR(lines.back().back().first, 400, 1e-3);
    EXPECT_NEAR(lines.back().back().second, 300, 1e-3);
}

// ---- Polygons ----------------------------------------------------------------------

TEST(LinePipeline, AreafOutlinesClosedPolygons)
{
    const Drawn d = plot([](PlotState *s) {
        solid_pattern(s);
        s->pattern_outline = 1;
        s->pattern_kind = 0;
        const int nx[4] = {100, 400, 400, 100}, ny[4] = {100, 100, 300, 300};
        areaf(nx, ny, 4);
        const int px[3] = {700, 700, 700}, py[3] = {700, 700, 700};
        areaf(px, py, 3);  // all points equal: the point itself
    });
    const auto &lines = d.lines;
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_NEAR(lines[0][4].first, 100, 1e-3);
    EXPECT_NEAR(lines[0][4].second, 100, 1e-3);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_NEAR(lines[1][1].first, 700, 1e-3);
}

// ---- The clipping window -----------------------------------------------------------

TEST(ClippingWindow, RoutinesRoundTrip)
{
    const auto body = [](PlotState *s) {
        int x, y, w, h;
        getclp(&x, &y, &w, &h);
        std::printf("page %d %d %d %d\n", x, y, w, h);
        clpwin(100, 200, 300, 400);
        getclp(&x, &y, &w, &h);
        std::printf("window %d %d %d %d kind %d\n", x, y, w, h, s->clip_window_kind);
        clpwin(-5, 10, 300, 400);    // refused, window kept
        clpwin(10, 10, 0, 400);
        clpwin(10, 10, 2961, 100);   // beyond the page
        getclp(&x, &y, &w, &h);
        std::printf("kept %d %d %d %d\n", x, y, w, h);
        pagorg("BOTTOM");            // y measured from the bottom
        clpwin(100, 1000, 300, 400);
        getclp(&x, &y, &w, &h);
        std::printf("bottom %d %d %d %d stored y %d\n", x, y, w, h, s->clip_window[1]);
        pagorg("TOP");
        clpbor("PAGE");              // level 1: refused
        s->plot_level = 2;
        clpbor("PAGE");
        getclp(&x, &y, &w, &h);
        std::printf("border %d %d %d %d kind %d\n", x, y, w, h, s->clip_window_kind);
        clpbor("EDGE");
        s->plot_level = 1;
        const char *modes[] = {"NONE", "circ", "Rect", "AUTO", "BOX"};
        for (const char *m : modes) {
            clpmod(m);
            std::printf("%d ", s->clip_mode);
        }
        clpmod("RECT");
        noclip();
        std::printf("noclip %d\n", s->clip_mode);
    };
    std::string out;
    plot(body, &out);
    EXPECT_EQ(out,
              "page 0 0 2970 2100\n"
              "window 100 200 300 400 kind 1\n"
              " <<<< Warning 2: Incorrect parameter in clpwin!   ( -5)\n"
              " <<<< Warning 2: Incorrect parameter in clpwin!   ( 0)\n"
              " <<<< Warning 2: Incorrect parameter in clpwin!\n"
              "kept 100 200 300 400\n"
              "bottom 100 1000 300 400 stored y 1099\n"
              " <<<< Warning 3: Incorrect level in clpbor!   ( 1)\n"
              "border 0 0 2970 2100 kind 0\n"
              " <<<< Warning 2: Incorrect parameter in clpbor!   (EDGE)\n"
              "1 2 3 0  <<<< Warning 2: Incorrect parameter in clpmod!   (BOX)\n"
              "0 noclip 1\n");
}

} // namespace
