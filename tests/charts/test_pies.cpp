// Pie charts: segment angles, explosion, the callback, 3D pies, label boxes
// and aligned labels, asserted from the strokes that reach the text
// metafile; the refusals and the pie setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "charts/pie.h"
#include "kernel/blanking_list.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// The pie of these axes: centre (900, 1200), radius 400.
constexpr double kCx = 900, kCy = 1200, kR = 400;

// The corner given is the lower left one and plot Y grows downwards, so the centre is (500 + 800 /
// 2, 1600 - 800 / 2) = (900, 1200). Changing either call means changing kCx, kCy and kR with it.
void place_pie()
{
    axspos(500, 1600);
    axslen(800, 800);
}

// Points on the pie's rim, with the angle in degrees counter-clockwise from the right. The Y
// version subtracts the sine because Y grows downwards: edge_y(90) is 1200 - 400 = 800, the top of
// the pie.
double edge_x(double deg, double r = kR) { return kCx + r * std::cos(deg * M_PI / 180); }
double edge_y(double deg, double r = kR) { return kCy - r * std::sin(deg * M_PI / 180); }

// Records what the callback saw, as lines "iseg xdat xper angle".
void print_segment(int iseg, double xdat, double xper, int *, int *noff, double *angle, int *, int *, int *, int *)
{
    // The line ends with a fifth field, the offset, which the explosion test reads. Nothing is
    // written back through the pointers, so the pie is drawn as it was computed.
    std::printf("%d %g %g %g %d\n", iseg, xdat, xper, *angle, *noff);
}

TEST(Pies, SegmentAnglesFollowTheValues)
{
    PlotRun run = run_plot([](PlotState *s) {
        place_pie();
        chnpie("NONE");
        labels("NONE", "PIE");
        piecbk(print_segment);
        // The sum is 4, so the shares are 25, 25 and 50 per cent, or 90, 90 and 180 degrees. The
        // callback gets the middle of each segment: the first runs from 315 to 405, which gives
        // 360 and not 0.
        const double x[] = {1, 1, 2};
        piegrf(" ", 0, x, 3);
        std::fflush(stdout);
        // Left at level 2 with a legend entry per segment, marked as areas.
        return s->plot_level == 2 && s->legend_entry_is_area == 1 ? 0 : 3;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Segment 1 spans 315..45 (centred on 0), 2 45..135, 3 135..315.
    EXPECT_EQ(run.out, "1 1 25 360 0\n2 1 25 90 0\n3 2 50 225 0\n");
    // Each of these angles is the border of two neighbouring segments, and both outlines pass
    // through its rim point, hence at least two strokes.
    for (double a : {45.0, 135.0, 315.0}) EXPECT_GE(count_through(run.strokes, edge_x(a), edge_y(a), 1.5), 2) << a;
    EXPECT_GE(count_through(run.strokes, kCx, kCy, 1.5), 3) << "every sector meets the centre";
}

TEST(Pies, NegativeValuesExplodeTheirSegment)
{
    PlotRun run = run_plot([](PlotState *) {
        place_pie();
        chnpie("NONE");
        labels("NONE", "PIE");
        piecbk(print_segment);
        // The minus sign only marks the segment. The shares use the absolute value, so the sum is
        // still 4 and the angles match those of the test above.
        const double x[] = {1, -1, 2};
        piegrf(" ", 0, x, 3);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // round(400 x 8 / 100) = 32 for segment 2 only; its value is counted
    // as 1.
    EXPECT_EQ(run.out, "1 1 25 360 0\n2 1 25 90 32\n3 2 50 225 0\n");
    // Segment 2 is centred on 90 degrees, so its offset points straight up the page. Its tip moves
    // from (900, 1200) to (900, 1168), and its corner at 45 degrees rises by the same 32 units
    // without moving sideways.
    EXPECT_GE(count_through(run.strokes, kCx, kCy - 32, 1.5), 1);
    EXPECT_GE(count_through(run.strokes, edge_x(45) , edge_y(45) - 32, 1.5), 1);
}

// Halves the radius of segment 3 and suppresses segment 2, leaving the other arguments as they
// came. The blanking test uses it too, so a change to which segment is hidden alters the count
// expected there.
void shrink_and_hide(int iseg, double, double, int *nrad, int *, double *, int *, int *, int *idrw, int *)
{
    if (iseg == 3) *nrad = 200;
    if (iseg == 2) *idrw = 0;
}

TEST(Pies, TheCallbackChangesRadiusAndDrawing)
{
    PlotRun run = run_plot([](PlotState *) {
        place_pie();
        chnpie("NONE");
        labels("NONE", "PIE");
        piecbk(shrink_and_hide);
        const double x[] = {1, 1, 2};
        piegrf(" ", 0, x, 3);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // With segment 2 hidden, only the outline of segment 3 can pass through this point on the
    // border at 135 degrees.
    EXPECT_GE(count_through(run.strokes, edge_x(135, 200), edge_y(135, 200), 1.5), 1);
    EXPECT_GE(count_through(run.strokes, edge_x(315, 200), edge_y(315, 200), 1.5), 1);
    // The two empty points lie at the middle angles of segments 3 and 2, far from the borders at
    // 45, 135 and 315 degrees. A neighbour's outline therefore cannot reach them and hide a
    // failure.
    EXPECT_EQ(count_through(run.strokes, edge_x(225), edge_y(225), 3), 0) << "segment 3 is smaller";
    EXPECT_EQ(count_through(run.strokes, edge_x(90), edge_y(90), 3), 0) << "segment 2 is not drawn";
    EXPECT_GE(count_through(run.strokes, edge_x(0), edge_y(0), 3), 1) << "segment 1 is";
}

TEST(Pies, ThreeDimensionalPies)
{
    // Seen from above the top is a circle; the wall (80 high) hangs below
    // its front half.
    PlotRun run = run_plot([](PlotState *) {
        place_pie();
        pietyp("3D");
        // A thickness of 0.2 times the radius 400 gives the wall its 80 units, and 90 degrees is
        // the view from straight above, which keeps the top an unflattened circle.
        pieopt(0.2, 90);
        chnpie("NONE");
        labels("NONE", "PIE");
        const double x[] = {1, 1, 2};
        piegrf(" ", 0, x, 3);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_GE(count_through(run.strokes, kCx, kCy - kR, 1.5), 1);
    EXPECT_GE(count_through(run.strokes, kCx, kCy + kR + 80, 6), 1);
    // A wall drawn upwards instead of downwards would put ink here, 80 units above the top of the
    // circle at (900, 800).
    EXPECT_EQ(count_through(run.strokes, kCx, kCy - kR - 80, 3), 0);

    // A pie in an axis system of one unit still draws, without dividing by
    // zero.
    run = run_plot([](PlotState *) {
        axspos(500, 1600);
        axslen(1, 1);
        pietyp("3D");
        pieopt(0.2, 5);
        labels("NONE", "PIE");
        const double x[] = {1, 3};
        piegrf(" ", 0, x, 2);
        return 0;
    });
    // A pie this small leaves no positions worth checking, so only a normal exit is asked for.
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

TEST(Pies, AutomaticBlankingStoresEveryDrawnSegment)
{
    PlotRun run = run_plot([](PlotState *s) {
        place_pie();
        labels("NONE", "PIE");
        shield("PIE", "ON");
        piecbk(shrink_and_hide); // segment 2 is not drawn
        const double x[] = {1, 1, 2};
        piegrf(" ", 0, x, 3);
        int n = 0;
        // Three segments less the hidden one leave two pie entries in the blanking list. The
        // object class must also be back at 0 once piegrf has returned, or the check returns 3.
        for (ShieldWalk w(s); w.next();) n += w.entry.region_class == SHIELD_CLASS_PIE;
        return n == 2 && s->shield_object_class == 0 ? 0 : 3;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

TEST(Pies, Refusals)
{
    PlotRun run = run_plot([](PlotState *s) {
        const double x[] = {0, 0}, y[] = {1};
        // The order matters: both refused calls must leave the level at 1, so that the next call
        // can succeed and raise it to 2. The last call has valid data and is refused for its level
        // alone.
        piegrf(" ", 0, y, 0);
        piegrf(" ", 0, x, 2);
        if (s->plot_level != 1) return 3;
        piegrf(" ", 0, y, 1);
        piegrf(" ", 0, y, 1); // now at level 2
        return 0;
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out, warning(2, "Incorrect parameter", "piegrf", " 0") +
                           warning(29, "Sum of data is zero", "piegrf") +
                           " <<<< Warning 3: Incorrect level in piegrf!   ( 2)\n");
}

TEST(Pies, AlignedLabelsShareOneWidthInTwoColumns)
{
    PlotRun run = run_plot([](PlotState *) {
        place_pie();
        chnpie("NONE");
        labpos("ALIG", "PIE");
        height(20);
        // Four lines of 20 characters take 21 places each, plus one at the end: 85 in all. The
        // same sum gives 3 * 11 + 1 in the test of the label lines.
        char buf[4 * 21 + 1];
        legini(buf, 4, 20);
        leglin(buf, "A", 1);
        // This text is far longer than the others, so the frames would differ in width if each
        // were fitted to its own label.
        leglin(buf, "Longer text", 2);
        leglin(buf, "B", 3);
        leglin(buf, "C", 4);
        const double x[] = {1, 1, 1, 1};
        piegrf(buf, 1, x, 4);
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The frames: closed axis-parallel rectangles beside the pie.
    std::vector<Box> frames;
    for (const Stroke &st : run.strokes) {
        // A closed rectangle repeats its first corner, which makes five points.
        if (st.points.size() != 5) continue;
        Box b;
        bool axis_parallel = true;
        // One pass collects the bounds and checks each side: two successive corners must agree in
        // X or in Y, with 0.6 units allowed for rounding.
        for (size_t i = 0; i < 5; ++i) {
            const auto &p = st.points[i];
            b.x1 = std::min(b.x1, p.first), b.x2 = std::max(b.x2, p.first);
            b.y1 = std::min(b.y1, p.second), b.y2 = std::max(b.y2, p.second);
            if (i > 0) {
                const auto &q = st.points[i - 1];
                axis_parallel = axis_parallel && (std::fabs(p.first - q.first) < 0.6 || std::fabs(p.second - q.second) < 0.6);
            }
        }
        // (Characters like "0" can be small rectangles too.)
        if (axis_parallel && b.x2 - b.x1 > 40 && (b.x1 > kCx + kR || b.x2 < kCx - kR)) frames.push_back(b);
    }
    ASSERT_EQ(frames.size(), 4u);
    // Distance factor 1: d_x = d_y = 80; right boxes start at
    // cx + R + 40 + 80, left ones end at cx - R - 40 - 80 (frames inset by
    // 1; a frame w units wide covers x .. x + w - 1).
    const double w = frames[0].x2 - frames[0].x1;
    // Right frames start at 900 + 400 + 120 + 1 = 1421. A left box ends before 380, so its last
    // unit is 379 and the inset frame stops at 378.
    for (const Box &b : frames) {
        EXPECT_NEAR(b.x2 - b.x1, w, 0.6);
        if (b.x1 > kCx)
            EXPECT_NEAR(b.x1, kCx + kR + 120 + 1, 0.6);
        else
            EXPECT_NEAR(b.x2, kCx - kR - 120 - 2, 0.6);
    }
}

// ---- Label boxes and setters (no drawing) ------------------------------------------

using PieSettings = OpenPlotTest;

TEST_F(PieSettings, LabelBoxLines)
{
    char buf[3 * 11 + 1];
    legini(buf, 3, 10);
    leglin(buf, "Apples", 1);
    leglin(buf, "   ", 2);
    leglin(buf, "Pears", 3);
    labels("BOTH", "PIE");
    pielab("Value:", "LEFT");
    pielab("EUR", "RIGH");
    PieSegment seg;
    seg.iseg = 1;
    seg.value = 2;
    seg.percent = 50;
    pie_label_lines(s, buf, 1, &seg);
    // The texts set by pielab go around the value line. The percentage stands on a line of its own
    // and stays bare.
    EXPECT_EQ(seg.lines, (std::vector<std::string>{"Apples", "Value: 2.0 EUR", "50.0 %"}));
    const double h = s->text_height, sp = s->text_line_spacing;
    EXPECT_EQ(seg.box_h, static_cast<int>(std::lround(2.5 * h * sp + h + 2 * s->axis_frame_width)));

    // Blank lines do not count; lines beyond the buffer do not exist.
    seg.iseg = 2;
    labels("PERC", "PIE");
    pie_label_lines(s, buf, 2, &seg);
    EXPECT_EQ(seg.lines, (std::vector<std::string>{"Pears", "Value: 50.0 % EUR"}));
    labels("NONE", "PIE");
    seg.iseg = 4;
    pie_label_lines(s, buf, 1, &seg);
    // The same seg still held two lines from the call before, so this also shows that old contents
    // are replaced.
    EXPECT_TRUE(seg.lines.empty());
    EXPECT_EQ(seg.box_w, 0);
}

TEST_F(PieSettings, SettersCheckTheirValues)
{
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    // Taken in pairs, (3, 5) passes, (4, -3) fails on its second colour and (-2, 6) on its first,
    // which explains why -3 is reported before -2.
    const int fill[] = {3, 4, -2}, wall[] = {5, -3, 6};
    struct Case {
        std::function<void()> call;
        std::string warning;
    };
    const Case cases[] = {
        {[] { pietyp("3D"); }, ""},
        {[] { pietyp("4D"); }, bad + "pietyp!   (4D)\n"},
        {[] { pieopt(0, 95); }, bad + "pieopt!\n" + bad + "pieopt!\n"},
        {[] { pieopt(0.5, 30); }, ""},
        {[] { chnpie("BOTH"); }, ""},
        {[] { chnpie("ALL"); }, bad + "chnpie!   (ALL)\n"},
        {[&] { pieclr(fill, wall, 3); }, bad + "pieclr!   ( -3)\n" + bad + "pieclr!   ( -2)\n"},
        {[] { piebor(-2); }, bad + "piebor!   ( -2)\n"},
        {[] { pielab("A text of more than twenty", "LEFT"); }, ""},
        {[] { pievec(10000, "STRA"); }, bad + "pievec!   ( 10000)\n"},
        {[] { pieval(0, "DIST"); }, bad + "pieval!\n"},
        {[] { pieval(2.5, "DIST"); }, ""},
        {[] { pieval(-4, "GAP"); }, ""},
    };
    // The calls run in table order on one plot state, so the checks below see what the last
    // accepted call of each setter left behind.
    for (const Case &c : cases) EXPECT_EQ(capture_stdout(c.call), c.warning);
    EXPECT_EQ(s->pie_type, 1);
    EXPECT_EQ(s->pie_angle3d, 30.0);
    EXPECT_EQ(s->pie_thickness3d, 0.5);
    // Left by chnpie("BOTH"); the refused "ALL" after it changes nothing.
    EXPECT_EQ(s->pie_attribute_change, 3);
    // The pair that passed is stored; the count stays.
    EXPECT_EQ(s->pie_fill_colours[0], 3);
    EXPECT_EQ(s->pie_border_colours[0], 5);
    EXPECT_EQ(s->pie_colour_count, 0);
    // The text is cut after 20 characters, and the blank at the end is the twentieth.
    EXPECT_EQ(std::string(s->pie_label_left), "A text of more than ");
    EXPECT_EQ(s->pie_label_arrow, 2301);
    EXPECT_EQ(s->pie_label_line_style, 1);
    // One accepted distance fills both elements. Zero was refused as a distance, while the gap
    // below may be negative.
    EXPECT_EQ(s->pie_label_distance[0], 2.5);
    EXPECT_EQ(s->pie_label_distance[1], 2.5);
    EXPECT_EQ(s->pie_label_gap, -4.0);

    const int f2[] = {7, 8}, w2[] = {-1, 9};
    pieclr(f2, w2, 2);
    // A call without a bad pair sets the count. The -1 in w2 is accepted as a colour, unlike the
    // -2 and -3 above.
    EXPECT_EQ(s->pie_colour_count, 2);
    EXPECT_EQ(s->pie_fill_colours[2], -1) << "slots beyond n are cleared";
}

} // namespace
