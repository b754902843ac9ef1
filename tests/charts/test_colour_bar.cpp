// The colour-bar axis system: colours of z values, the colour bar of graf3
// at every position and justification, logarithmic bars with decade
// labels, refusals and switches, stand-alone bars, colour points and their
// sizes, and titles above a colour bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/axes.h"
#include "charts/axis_test_support.h"
#include "charts/colour_bar.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Default page: axes of 1980 x 1400 with the lower left corner at (494,
// 1799); the colour bar is as long as the Y axis, 85 wide and 85 away.
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400, kNz = 1400, kW = 85, kS = 85;

// A smaller axis system with room for a colour bar and titles on every
// side; its colour bar is shorter than both axes.
constexpr int kSmallX0 = 700, kSmallY0 = 1600, kSmallNx = 1400, kSmallNy = 800, kSmallNz = 700;

// Meant to run inside run_plot before graf3. With 700 the bar is shorter than the Y axis (800) as
// well as the X axis (1400), so the three justifications of jusbar give three different places
// whether the bar stands or lies.
void place_small(PlotState *s)
{
    axslen(kSmallNx, kSmallNy);
    axspos(kSmallX0, kSmallY0);
    s->axis_length[2] = kSmallNz;
}

// The box around every stroke drawn in one of the colours of the scale.
Box colour_ink(const std::vector<Stroke> &strokes, int c1 = 1, int c2 = 254)
{
    Box b;
    for (const Stroke &s : strokes) {
        // By default the colours 0 and 255 are left out: jqqclr gives them to values below and
        // above the scale, and the axis lines are not drawn in 1..254 either. The box therefore
        // holds the bar or colour points alone, without ticks and labels.
        if (s.colour < c1 || s.colour > c2) continue;
        for (const auto &p : s.points) {
            b.x1 = std::fmin(b.x1, p.first);
            b.y1 = std::fmin(b.y1, p.second);
            b.x2 = std::fmax(b.x2, p.first);
            b.y2 = std::fmax(b.y2, p.second);
        }
    }
    return b;
}

void expect_box(const Box &b, double x1, double y1, double x2, double y2, const std::string &what)
{
    // A fatal failure here leaves only this helper; the calling test goes on with its next check.
    ASSERT_FALSE(b.empty()) << what;
    EXPECT_NEAR(b.x1, x1, 1) << what;
    EXPECT_NEAR(b.y1, y1, 1) << what;
    EXPECT_NEAR(b.x2, x2, 1) << what;
    EXPECT_NEAR(b.y2, y2, 1) << what;
}

TEST(ColourBar, ColourOfZ)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // The range is 254 wide for 254 colours, so a colour is one unit of z: 127 gives 128 and
        // 253.9 gives 254. The end value 254 would fall one past the last colour and is held at
        // 254. With the range reversed, -1 lies beyond the end and gives 255, while 300 lies
        // before the start and gives 0. NAN gives 0 both ways.
        const double zs[] = {0, 0.5, 127, 253.9, 254, -1, 300, NAN};
        for (double za : {0.0, 254.0}) {
            setzpa(s, za, 254 - za);
            for (double z : zs) std::printf("%d ", jqqclr(s, z));
            std::printf("\n");
        }
        // Ten colours over -1..1 make each 0.2 wide: -0.2 is four widths from the start and gives
        // 14, 0 gives 15, and both 0.999 and the end value 1 give 19.
        colran(10, 19);
        setzpa(s, -1, 1);
        for (double z : {-1.0, -0.2, 0.0, 0.999, 1.0}) std::printf("%d ", jqqclr(s, z));
        std::printf("\n");
        colran(1, 254);
        // On a logarithmic scale setzpa takes exponents but jqqclr takes the values themselves: 10
        // is halfway between 10^0 and 10^2 and gives 128. 0.5 lies below the range, and -1, which
        // has no logarithm, gives 0 like it. The true range is stored as powers, 1 and 100.
        scale("LOG", "Z");
        setzpa(s, 0, 2);
        for (double z : {0.5, 1.0, 10.0, 100.0, -1.0}) std::printf("%d ", jqqclr(s, z));
        std::printf("%g %g\n", s->axis_true_range[2][0], s->axis_true_range[2][1]);
        // Equal ends would divide by zero; the factor becomes 0 instead, and a value on the range
        // gets the first colour.
        setzpa(s, 3, 3);
        std::printf("%g %d\n", s->colour_z_factor, jqqclr(s, 1000));
        return 0;
    });
    EXPECT_EQ(r.out, "1 1 128 254 254 0 255 0 \n254 254 128 1 1 255 0 255 \n10 14 15 19 19 \n0 1 128 254 0 1 100\n"
                     "0 1\n");
}

// The bar beside the axis system for every position and justification;
// the space taken by the sides of the axis system comes from jqqdist.
TEST(ColourBar, BarAtEveryPosition)
{
    // The order matters: the formulas below go by index, with 1 for left, 2 for right, and 3 and
    // up for the horizontal bars.
    const char *const positions[] = {"FIXE", "LEFT", "RIGH", "BOTT", "TOP"};
    const char *const justs[] = {"STAR", "CENT", "END"};
    for (int p = 0; p < 5; ++p) {
        for (int j = 0; j < 3; ++j) {
            int dist[4] = {0, 0, 0, 0};
            const int sx = 7, sy = 11;
            const PlotRun r = run_plot([&](PlotState *s) {
                place_small(s);
                posbar(positions[p]);
                jusbar(justs[j]);
                // Two different odd shifts show up any mix-up of the directions. Page y grows
                // downwards, so the X shift is added below and the Y shift subtracted.
                s->colour_bar_shift[0] = sx;
                s->colour_bar_shift[1] = sy;
                graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
                std::printf("%d %d %d %d %d", s->plot_level, jqqdist(s, 0), jqqdist(s, 1), jqqdist(s, 2), jqqdist(s, 3));
                return 0;
            });
            const std::string what = std::string(positions[p]) + " " + justs[j];
            int level = 0;
            // The side distances are known only inside the plot, after graf3, so they come back
            // through the printed text.
            ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d %d %d %d", &level, &dist[0], &dist[1], &dist[2], &dist[3]), 5)
                << what << r.out;
            ASSERT_EQ(level, 3) << what;
            int x, y;
            const bool horizontal = p >= 3;
            const int x0 = kSmallX0, y0 = kSmallY0, nx = kSmallNx, ny = kSmallNy, nz = kSmallNz;
            if (horizontal) {
                // Here x and y are the lower left corner of the bar. Below the axes the bar's own
                // width is added to get to its lower edge; above them the gap and the side
                // distance are enough. A centred bar starts at 700 + 7 + (1400 - 700) / 2 = 1057.
                y = p == 3 ? y0 - sy + kS + kW + dist[0] : y0 - ny - sy - kS - dist[2];
                x = j == 2 ? x0 + nx - nz + sx : j == 1 ? x0 + sx + (nx - nz) / 2 : x0 + sx;
                expect_box(colour_ink(r.strokes), x, y - kW + 1, x + nz - 1, y, what);
            } else {
                // FIXE differs from RIGH only in ignoring the space taken by the right side of the
                // axis system: its x is 700 + 1400 + 7 + 85 = 2192 whatever is drawn there. At END
                // the top edges of bar and Y axis line up, apart from the shift: 1489 - 700 + 1 =
                // 790, which is 801 - 11.
                x = p == 1 ? x0 + sx - dist[3] - kW - kS : p == 2 ? x0 + nx + sx + kS + dist[1] : x0 + nx + sx + kS;
                y = j == 2 ? y0 - ny + nz - sy : j == 1 ? y0 - sy - (ny - nz) / 2 : y0 - sy;
                expect_box(colour_ink(r.strokes), x, y - nz + 1, x + kW - 1, y, what);
            }
        }
    }
}

TEST(ColourBar, RefusalsAndSwitches)
{
    struct Case {
        const char *what;
        void (*setup)();
        double z[4];
        std::string out;
        bool bar, axes;
    };
    // The present flag stays 1 for nobar, nograf and a reversed colour range, so it tells that
    // graf3 set up the axes and not that a bar was drawn. Refused calls leave level 1 and draw
    // nothing. The X step is checked under the name graf, the Z values under graf3.
    const Case cases[] = {
        {"plain", [] {}, {0, 100, 0, 20}, "level 3 present 1\n", true, true},
        {"nograf", [] { nograf(); }, {0, 100, 0, 20}, "level 3 present 1\n", false, false},
        {"nobar", [] { nobar(); }, {0, 100, 0, 20}, "level 3 present 1\n", false, true},
        {"reversed colour range", [] { colran(200, 100); }, {0, 100, 0, 20}, "level 3 present 1\n", false, true},
        {"equal Z ends", [] {}, {5, 5, 5, 1}, warning(10, "Begin and end of scaling are equal", "graf3") +
                                                   "level 1 present 0\n", false, false},
        {"zero Z step", [] {}, {0, 100, 0, 0}, warning(9, "Step equal zero", "graf3") + "level 1 present 0\n",
         false, false},
        {"bad X", [] {}, {0, 100, 0, 20},
         warning(9, "Step equal zero", "graf") + "level 1 present 0\n", false, false},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            c.setup();
            // This case is picked by its name, since the table holds only Z values; renaming it
            // there without changing it here would turn it into a plain call.
            const double xstep = std::strcmp(c.what, "bad X") == 0 ? 0 : 2;
            graf3(0, 10, 0, xstep, 0, 10, 0, 2, c.z[0], c.z[1], c.z[2], c.z[3]);
            std::printf("level %d present %d\n", s->plot_level, s->axis_colour_bar_present);
            return 0;
        });
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(!colour_ink(r.strokes).empty(), c.bar) << c.what;
        EXPECT_EQ(count_segment(r.strokes, kX0, kY0, kX0 + kNx - 1, kY0) > 0, c.axes) << c.what;
    }
    // A second graf3 is refused at level 3 and leaves the first axis system in place; endgrf then
    // goes back to level 1 and clears the present flag.
    const PlotRun r = run_plot([](PlotState *s) {
        graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
        graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
        endgrf();
        std::printf("level %d present %d\n", s->plot_level, s->axis_colour_bar_present);
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "graf3", " 3") + "level 1 present 0\n");
}

// A logarithmic bar from 10^0.5 to 10^2 whose labels start (FIRS) or
// start and end (BOTH) on whole decades: the axis runs from 10^0, and the
// colours cover the part from 10^0.5.
TEST(ColourBar, LogarithmicBarWithDecadeLabels)
{
    for (const char *mode : {"FIRS", "BOTH", "NONE"}) {
        const PlotRun r = run_plot([&](PlotState *s) {
            scale("LOG", "Z");
            expzlb(mode);
            graf3(0, 10, 0, 2, 0, 10, 0, 2, 0.5, 2, 1, 1);
            std::printf("%d", s->plot_level);
            return 0;
        });
        ASSERT_EQ(r.out, "3") << mode;
        const int x = kX0 + kNx + kS;
        // With FIRS or BOTH the axis spans exponents 0 to 2 and the colours start a quarter of the
        // way up: 1399 * 0.5 / 2 = 349.75, rounded to 350. With NONE the axis itself starts at
        // 0.5, so the colours fill its whole length.
        const int shift = std::strcmp(mode, "NONE") == 0 ? 0 : static_cast<int>(std::lround((kNz - 1) * 0.5 / 2));
        expect_box(colour_ink(r.strokes), x, kY0 - kNz + 1, x + kW - 1, kY0 - shift, mode);
    }
}

// An axis from 10^0.4 to 10^2.6 rounded outwards to whole decades.
TEST(ColourBar, DecadesOfLogarithmicBars)
{
    // Mode 1 rounds the beginning only, mode 2 both ends. Outwards depends on the direction of the
    // axis: from 2.6 down to 0.4 the beginning goes up to 3 and the end down to 0. Whole exponents
    // stay as they are.
    const struct {
        double a, e;
        int mode;
        double want_a, want_e;
    } cases[] = {{0.4, 2.6, 1, 0, 2.6}, {0.4, 2.6, 2, 0, 3}, {-1.5, 2, 2, -2, 2},
                 {-1, 2, 2, -1, 2},     {2.6, 0.4, 2, 3, 0}, {-0.5, -2.5, 2, 0, -3}};
    for (const auto &c : cases) {
        double a = c.a, e = c.e, org = 99;
        // The origin follows the rounded beginning; starting it at 99 shows that it is really
        // written.
        newzsc(nullptr, &a, &e, &org, c.mode);
        EXPECT_EQ(a, c.want_a) << c.a << " " << c.e;
        EXPECT_EQ(e, c.want_e) << c.a << " " << c.e;
        EXPECT_EQ(org, c.want_a);
    }
}

TEST(ColourBar, StandAloneBars)
{
    // No graf3 comes first: the bars are drawn at level 1. Only the first call draws, with (300,
    // 1500) as its lower left corner; the other two just give their messages, so the box is that
    // of the first bar alone.
    const PlotRun r = run_plot([](PlotState *) {
        zaxis(0, 100, 0, 20, 500, "Z", 0, 0, 300, 1500);
        zaxis(0, 100, 0, 20, 1, "Z", 0, 0, 300, 1500);
        zaxis(5, 5, 0, 20, 500, "Z", 0, 0, 300, 1500);
        return 0;
    });
    EXPECT_EQ(r.out, warning(11, "Axis length < 2", "zaxis") + warning(10, "Begin and end of scaling are equal", "zaxis"));
    expect_box(colour_ink(r.strokes), 300, 1001, 300 + kW - 1, 1500, "vertical");
    const PlotRun h = run_plot([](PlotState *) {
        frmbar(2);
        zaxlg(0, 3, 0, 1, 600, "", 1, 1, 1000, 800);
        return 0;
    });
    EXPECT_EQ(h.out, "");
    expect_box(colour_ink(h.strokes), 1000, 800 - kW + 1, 1599, 800, "horizontal");
}

TEST(ColourBar, PointSizes)
{
    const PlotRun r = run_plot([](PlotState *s) {
        int w, hh;
        // A point is as wide as the distance between neighbours, rounded up, plus one for overlap:
        // 100 / 10 = 10 gives 11, and 99 / 6 = 16.5 gives 17 and then 18. On a screen the extra
        // one is dropped. Rounding up also keeps very dense points at least 1 high, as with 10000
        // points over 10.
        gautrs(s, &w, &hh, 11, 7, 101, 100);
        std::printf("%d %d ", w, hh);
        s->dev_code = 80;  // a screen: no overlap
        gautrs(s, &w, &hh, 11, 7, 101, 100);
        std::printf("%d %d ", w, hh);
        gautrs(s, &w, &hh, 2, 10000, 3, 10);
        std::printf("%d %d\n", w, hh);
        s->dev_code = 201;
        // A count of 1 is refused because sizes divide by the count less one. One bad value
        // rejects the pair, so the mode is still 0.
        autres(1, 5);
        autres(20000, -1);
        std::printf("mode %d\n", s->colour_point_size_mode);
        // Negative counts are accepted: the sign goes into the mode, and the count is stored
        // without it.
        autres(-50, 20);
        std::printf("mode %d %d %d\n", s->colour_point_size_mode, s->colour_point_grid_n[0], s->colour_point_grid_n[1]);
        autres(0, 0);
        std::printf("mode %d\n", s->colour_point_size_mode);
        autres(21, -11);
        // graf3 sizes the points from the counts of autres.
        graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
        std::printf("mode %d size %d %d\n", s->colour_point_size_mode, s->colour_point_size[0], s->colour_point_size[1]);
        endgrf();
        // Only 300 is reported, so 0 is a valid colour here, yet it is not stored either: the
        // range changes as a pair or not at all.
        colran(0, 300);
        colran(-1, 256);
        std::printf("range %d %d\n", s->colour_range[0], s->colour_range[1]);
        return 0;
    });
    // The integer division plus one stands for rounding up, which holds only because neither
    // division is exact: 1979 / 20 gives 98, so the width is 100, and the height is 141.
    EXPECT_EQ(r.out, "11 18 10 17 2 1\n" + warning(2, "Incorrect parameter", "autres", " 1") +
                         warning(2, "Incorrect parameter", "autres", " 20000") +
                         warning(2, "Incorrect parameter", "autres", " -1") + "mode 0\nmode 4 50 20\nmode 2\n" +
                         "mode 5 size " + std::to_string((kNx - 1) / 20 + 1 + 1) + " " +
                         std::to_string((kNy - 1) / 10 + 1 + 1) + "\n" +
                         warning(2, "Incorrect parameter", "colran", " 300") +
                         warning(2, "Incorrect parameter", "colran", " -1") +
                         warning(2, "Incorrect parameter", "colran", " 256") + "range 1 254\n");
}

TEST(ColourBar, ColourPoints)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // Without the axes and the bar, the strokes found below come from the colour points alone.
        nograf();
        graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
        rpoint(5.0, 5.0, 50.0, 20, 10);    // public: colour 128
        rpoint(s, 11, 5, 50, 20, 10);      // outside: reported
        rpoint(s, NAN, 5, 50, 20, 10);     // NaN: counted
        // Must follow the calls above and precede the next one: -5 gets colour 0, which is left
        // out only while this switch is on.
        s->colour_skip_background = 1;
        rpoint(s, 1, 1, -5, 20, 10);       // the low colour: skipped
        rpoint2(s, 1, 1, 2, 3, NAN);       // counted
        rpoint2(s, 8, 8, 9, 9, 101);       // the high colour
        std::printf("nan %d range %d\n", s->msg_nan_count, s->msg_range_count);
        return 0;
    });
    EXPECT_EQ(r.out, " <<<< (  1.1000e+01 /  5.0000e+00) out of axis scaling in rpoint!\nnan 2 range 1\n");
    // Plot units per axis unit, 197.9 and 139.9. The point at (5, 5) is centred on (1483.5,
    // 1099.5) and reaches half its size to each side. For rpoint2 the upper Y value 9 gives the
    // smaller page coordinate.
    const double fx = (kNx - 1) / 10.0, fy = (kNy - 1) / 10.0;
    const double px = kX0 + 5 * fx, py = kY0 - 5 * fy;
    expect_box(colour_ink(r.strokes, 128, 128), px - 10, py - 5, px + 10, py + 5, "point");
    expect_box(colour_ink(r.strokes, 255, 255), kX0 + 8 * fx, kY0 - 9 * fy, kX0 + 9 * fx, kY0 - 8 * fy, "rpoint2");
    EXPECT_TRUE(colour_ink(r.strokes, 0, 0).empty());

    // Before graf3 there is no axis system to place a point in, so the call is refused with the
    // level message.
    const PlotRun level = run_plot([](PlotState *) {
        rpoint(1.0, 1.0, 1.0, 5, 5);
        return 0;
    });
    EXPECT_EQ(level.out, warning(3, "Incorrect level", "rpoint", " 1"));
}

// Title lines keep their slots above the axis system and move above a
// colour bar on top by the bar's whole extent, not for a bar at the right.
TEST(ColourBar, TitlesAboveTheBar)
{
    const int h = 36;
    const double s = 1.5;
    for (const char *pos : {"TOP", "RIGH"}) {
        // Stays 0 for the bar at the right, where the titles keep their usual slots.
        int clearance = 0;
        const PlotRun r = run_plot([&](PlotState *st) {
            place_small(st);
            for (int i = 1; i <= 4; ++i) titlin(("Title line " + std::to_string(i)).c_str(), i);
            posbar(pos);
            name("Z name", "Z");
            graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
            if (std::strcmp(pos, "TOP") == 0)
                clearance = jqqdist(st, 2) + kS + kW + h + st->label_distance[2] + st->name_height + st->name_distance[2];
            // Printed before title so that the output holds just this number for atoi; the sum
            // needs distances that are known only inside the plot.
            std::printf("%d", clearance);
            title();
            return 0;
        });
        clearance = std::atoi(r.out.c_str());
        const int top_of_axes = kSmallY0 - kSmallNy + 1;
        for (int i = 1; i <= 4; ++i) {
            const int top = static_cast<int>(kSmallY0 - clearance - kSmallNy - (4 - i) * s * h - 3.0 * h);
            // The margin of 2 is well inside the 18 units between lines, so ink of a neighbouring
            // line is not taken in.
            const Box b = ink_within(r.strokes, 600, top - 2, 2400, top + h + 2);
            ASSERT_FALSE(b.empty()) << pos << " line " << i;
            EXPECT_NEAR(b.y1, top, 2) << pos << " line " << i;
            EXPECT_LE(b.y2, top + h + 1) << pos << " line " << i;
        }
        // The bar on top lies between the axis system and the titles.
        if (std::strcmp(pos, "TOP") == 0) {
            const Box bar = colour_ink(r.strokes);
            EXPECT_LT(bar.y2, top_of_axes);
            EXPECT_GT(bar.y1, kSmallY0 - clearance - kSmallNy - 3.0 * h + h);
        }
    }
}

} // namespace
