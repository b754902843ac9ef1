// Clipping geometry: the point codes, the cut helpers, rectangle and circle
// clipping of segments (checked against shapely) and the visible span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kernel/clipping.h"
#include "support/capture.h"
#include "support/python_ref.h"

namespace {

// Each axis gets its own code: 1 below the range, 2 within it, 3 above it. The return value counts
// the axes that are outside, so (-1, 200) against x 10..100 and y 20..80 gives 1, 3 and 2. The
// bounds have a slack of about 0.001, and a NaN is coded as above the range, never as inside.
TEST(ClipGeometry, PointCodes)
{
    struct Case {
        double x, y;
        int ix, iy, n;
    } cases[] = {
        {50, 50, 2, 2, 0},      {10, 20, 2, 2, 0},      {100, 80, 2, 2, 0},    // inside, on the corners
        {9.9995, 50, 2, 2, 0},  {100.0009, 50, 2, 2, 0},                        // within the slack
        {9.998, 50, 1, 2, 1},   {100.002, 50, 3, 2, 1},                         // just beyond it
        {50, 0, 2, 1, 1},       {50, 500, 2, 3, 1},     {-1, 200, 1, 3, 2},
        {NAN, 50, 3, 2, 1},     {50, INFINITY, 2, 3, 1}, {-INFINITY, 50, 1, 2, 1},
    };
    for (const auto &c : cases) {
        int ix = 0, iy = 0;
        EXPECT_EQ(chkval(c.x, c.y, &ix, &iy, 10, 20, 100, 80), c.n) << c.x << "," << c.y;
        EXPECT_EQ(ix, c.ix) << c.x << "," << c.y;
        EXPECT_EQ(iy, c.iy) << c.x << "," << c.y;
    }
}

TEST(ClipGeometry, CutsAndDirection)
{
    // xcut gives the x at which the line through two points reaches a given y, and ycut the y at a
    // given x. From (0,0) to (10,20), y = 5 is met at x = 2.5 and x = 5 at y = 10. A line parallel
    // to the cut has no single crossing, so the first point's coordinate comes back.
    EXPECT_DOUBLE_EQ(xcut(0, 0, 10, 20, 5), 2.5);
    EXPECT_DOUBLE_EQ(ycut(0, 0, 10, 20, 5), 10);
    EXPECT_DOUBLE_EQ(xcut(3, 7, 9, 7, 100), 3);        // horizontal: x1
    EXPECT_DOUBLE_EQ(ycut(4, 1, 4, 9, 100), 1);        // vertical: y1
    EXPECT_DOUBLE_EQ(ycut(-8, 2, 8, -2, 0), 0);
    // A far-off end costs no precision where the line crosses near the other.
    EXPECT_NEAR(ycut(1e20, 1e20, 100, 50, 0), 50 - 100 * ((1e20 - 50) / (1e20 - 100)), 1e-9);
    // The slope is about -3, so going from y = 10 down to 0 moves x by 10/3. Doubles near 1e18 lie
    // 128 apart, so a result worked out from the far end would lose this; it has to start from the
    // near point.
    EXPECT_NEAR(xcut(-1e18, 3e18, 10, 10, 0), 10 + 10.0 / 3.0, 1e-6);

    EXPECT_DOUBLE_EQ(qqatan(1, 1), std::atan2(1.0, 1.0));
    EXPECT_DOUBLE_EQ(qqatan(-2, -1), std::atan2(-2.0, -1.0));
    // With an x this close to zero the result is the rounded constant 1.570796 with the sign of y,
    // not the full atan2 value. At (0, 0) it is positive.
    EXPECT_DOUBLE_EQ(qqatan(5, 1e-7), 1.570796);
    EXPECT_DOUBLE_EQ(qqatan(0, 0), 1.570796);
    EXPECT_DOUBLE_EQ(qqatan(-5, -1e-6), -1.570796);
}

TEST(ClipGeometry, EllipseIntersections)
{
    double xs[2], ys[2];
    // The first two arguments are the half axes of an ellipse around the origin, followed by two
    // points of the line. With radius 5 and y = 3 the crossings are at x = -4 and 4, since 3, 4
    // and 5 form a right triangle. The return value tells how many entries of xs and ys to read.
    ASSERT_EQ(cutcrc(5, 5, -10, 3, 10, 3, xs, ys), 2);
    EXPECT_DOUBLE_EQ(xs[0], -4);  // met first from the first point
    EXPECT_DOUBLE_EQ(xs[1], 4);
    EXPECT_DOUBLE_EQ(ys[0], 3);
    EXPECT_DOUBLE_EQ(ys[1], 3);
    ASSERT_EQ(cutcrc(4, 2, 0, -9, 0, 9, xs, ys), 2);  // vertical through an ellipse
    EXPECT_DOUBLE_EQ(xs[0], 0);
    EXPECT_DOUBLE_EQ(ys[0], -2);
    EXPECT_DOUBLE_EQ(ys[1], 2);
    ASSERT_EQ(cutcrc(4, 2, 8, 0, -8, 0, xs, ys), 2);  // reversed direction
    EXPECT_DOUBLE_EQ(xs[0], 4);
    EXPECT_DOUBLE_EQ(xs[1], -4);
    EXPECT_EQ(cutcrc(3, 3, -5, 3, 5, 3, xs, ys), 1);  // tangent
    EXPECT_DOUBLE_EQ(xs[0], 0);
    EXPECT_DOUBLE_EQ(ys[0], 3);
    EXPECT_EQ(cutcrc(3, 3, -5, 4, 5, 4, xs, ys), 0);  // misses
    EXPECT_EQ(cutcrc(3, 3, 1, 1, 1, 1, xs, ys), 0);   // no line
    EXPECT_EQ(cutcrc(0, 3, -5, 0, 5, 0, xs, ys), 0);  // no ellipse
}

TEST(ClipGeometry, RectangleCases)
{
    // The window holds its lower x and y first, then its upper x and y.
    const int32_t win[4] = {100, 100, 200, 200};
    struct Case {
        double x1, y1, x2, y2;
        // The flag tells the caller about the pen: CLIP_MOVED means the first point was cut and
        // the pen must go there, CLIP_KEEP that the first point stayed, even if the second was
        // cut, and CLIP_NONE that nothing is drawn. Projections 21 and 25 drop a segment cut at
        // both the left and the right side.
        int proj, flag;
        double cx1, cy1, cx2, cy2;
    } cases[] = {
        {120, 120, 180, 150, 0, CLIP_KEEP, 120, 120, 180, 150},  // inside
        {10, 120, 50, 190, 0, CLIP_NONE},                       // both left
        {10, 150, 300, 150, 0, CLIP_MOVED, 100, 150, 200, 150}, // across, both sides cut
        {10, 150, 300, 150, 25, CLIP_NONE},                     // ... dropped on a conical map
        {300, 150, 10, 150, 21, CLIP_NONE},
        {150, 10, 150, 300, 25, CLIP_MOVED, 150, 100, 150, 200}, // top to bottom stays on cones
        {150, 150, 150, 400, 0, CLIP_KEEP, 150, 150, 150, 200},
        {0, 0, 300, 300, 0, CLIP_MOVED, 100, 100, 200, 200},     // through two corners
        {50, 160, 160, 50, 0, CLIP_MOVED, 100, 110, 110, 100},
        {0, 150, 150, 0, 0, CLIP_NONE},                          // misses the corner
        {150, 150, 1e300, 150, 0, CLIP_KEEP, 150, 150, 200, 150},
        {-1e300, 1e300, 1e300, -1e300, 0, CLIP_NONE},
        {-1e308, 1e308, 1e308, -1e308, 0, CLIP_NONE},            // overflows: nothing
        {NAN, 150, 150, 150, 0, CLIP_NONE},
        {150, 150, INFINITY, 150, 0, CLIP_NONE},
    };
    for (const auto &c : cases) {
        // The clipping changes the end points in place, so it works on copies and the messages can
        // still show the original segment.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const int flag = clip_segment_rect(win, c.proj, &x1, &y1, &x2, &y2);
        EXPECT_EQ(flag, c.flag) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // Rows with CLIP_NONE give no cut points, so their expected values are just zeros and must
        // not be compared. A wrong flag has already been reported above.
        if (flag == CLIP_NONE || c.flag == CLIP_NONE) continue;
        EXPECT_NEAR(x1, c.cx1, 1e-9);
        EXPECT_NEAR(y1, c.cy1, 1e-9);
        EXPECT_NEAR(x2, c.cx2, 1e-9);
        EXPECT_NEAR(y2, c.cy2, 1e-9);
    }
}

TEST(ClipGeometry, CircleCases)
{
    const ClipCircle c{500, 400, 100, false};
    double x1 = 300, y1 = 400, x2 = 700, y2 = 400;  // crosses: the chord
    ASSERT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_MOVED);
    EXPECT_NEAR(x1, 400, 1e-9);
    EXPECT_NEAR(x2, 600, 1e-9);
    EXPECT_DOUBLE_EQ(y1, 400);

    ClipCircle round_map = c;
    // With this switch a segment whose ends both lie outside is dropped, even where it crosses the
    // circle as the same chord did before.
    round_map.drop_outside_pairs = true;  // lines of round maps end at the outline
    x1 = 300, y1 = 400, x2 = 700, y2 = 400;
    EXPECT_EQ(clip_segment_circle(round_map, &x1, &y1, &x2, &y2), CLIP_NONE);

    x1 = 300, y1 = 100, x2 = 700, y2 = 100;  // passes by
    EXPECT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_NONE);
    // The endless line would meet the circle at x = 400 and 600, but the segment stops at 350.
    // Crossings must therefore lie between the two ends to count.
    x1 = 300, y1 = 400, x2 = 350, y2 = 400;  // on the line of a chord, but short of it
    EXPECT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_NONE);
    x1 = 300, y1 = 400, x2 = 300.04, y2 = 400.05;  // too short to matter
    EXPECT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_NONE);

    // Inside to outside and back: the boundary within 0.1, the pen kept or moved.
    x1 = 500, y1 = 400, x2 = 500, y2 = 900;
    ASSERT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_KEEP);
    EXPECT_NEAR(y2, 500, 0.1);
    // The first end is outside and the second inside, so only the first moves to the boundary and
    // the inner point must come back unchanged.
    x1 = 500, y1 = -100, x2 = 520, y2 = 410;
    ASSERT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_MOVED);
    EXPECT_NEAR(std::hypot(x1 - 500, y1 - 400), 100, 0.1);
    EXPECT_DOUBLE_EQ(x2, 520);

    // A segment far longer than the circle still ends on it, not outside.
    x1 = 510, y1 = 400, x2 = 1e12, y2 = 3e11;
    ASSERT_EQ(clip_segment_circle(c, &x1, &y1, &x2, &y2), CLIP_KEEP);
    EXPECT_NEAR(std::hypot(x2 - 500, y2 - 400), 100, 0.1);
}

// Random segments, clipped here and checked by the reference script.
struct Generated {
    std::string input;
    int count = 0;
};

double grid_value(std::mt19937 &rng, double lo, double hi)
{
    // Mostly any value, sometimes a round one on a bound or a grid line.
    std::uniform_real_distribution<double> any(lo, hi);
    std::uniform_int_distribution<int> pick(0, 9);
    // One value in ten is rounded to a multiple of 50, for example 137 to 150. The rectangle
    // bounds are mostly such multiples, so ends exactly on an edge do occur, which plain random
    // values would hardly ever give.
    if (pick(rng) == 0) return std::round(any(rng) / 50.0) * 50.0;
    return any(rng);
}

void add_case(Generated &g, const char *head, int flag, double x1, double y1, double x2, double y2)
{
    char buf[512];
    g.input += head;
    std::snprintf(buf, sizeof buf, " %d", flag);
    g.input += buf;
    if (flag != CLIP_NONE) {
        // 17 significant digits carry a double through text unchanged, so the reference judges
        // exactly the values computed here.
        std::snprintf(buf, sizeof buf, " %.17g %.17g %.17g %.17g", x1, y1, x2, y2);
        g.input += buf;
    }
    g.input += "\n";
    ++g.count;
}

// The import runs in the interpreter the tests are configured with, its output silenced. An exit
// status of 0 means the module can be loaded.
bool have_shapely()
{
    const std::string cmd = std::string(VEXLAR_TEST_PYTHON) + " -c 'import shapely' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A file that cannot be opened or a failed script gives an empty list. The count check in
// expect_all_ok then fails, so a broken reference run cannot pass as agreement.
std::vector<std::string> run_reference(const Generated &g)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/cases.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return {};
    std::fputs(g.input.c_str(), f);
    std::fclose(f);
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/clip_reference.py", "'" + path + "'", lines)) lines.clear();
    std::remove(path.c_str());
    return lines;
}

void expect_all_ok(const Generated &g, const std::vector<std::string> &lines)
{
    // This must come before the loop below, which indexes the answers by case number. A failed
    // ASSERT leaves only this function.
    ASSERT_EQ(static_cast<int>(lines.size()), g.count);
    std::vector<std::string> input_lines;
    std::string cur;
    for (char ch : g.input) {
        if (ch == '\n') {
            input_lines.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The message shows the full input line, so a failing case can be repeated alone.
    for (int i = 0; i < g.count; ++i) EXPECT_EQ(lines[i], "ok") << input_lines[i];
}

TEST(ClipGeometry, RectangleAgreesWithShapely)
{
    std::mt19937 rng(20240611);
    Generated g;
    // An ordinary window, one starting at zero, and one only 10 wide but 1000 high, where many
    // segments cut both long sides.
    const int32_t wins[3][4] = {{100, 200, 900, 700}, {0, 0, 2969, 2099}, {400, 400, 410, 1400}};
    for (const auto &win : wins) {
        for (int i = 0; i < 400; ++i) {
            double x1 = grid_value(rng, -600, 3600), y1 = grid_value(rng, -600, 2700);
            double x2 = grid_value(rng, -600, 3600), y2 = grid_value(rng, -600, 2700);
            // The ends are changed after all four draws, so these special cases do not shift the
            // random sequence. When i is a multiple of 77 both apply and leave a single point,
            // which is skipped without being counted.
            if (i % 7 == 0) x2 = x1;  // vertical
            if (i % 11 == 0) y2 = y1; // horizontal
            if (x1 == x2 && y1 == y2) continue;
            char head[256];
            // The original segment has to be printed before the clipping overwrites its ends;
            // add_case then appends the result to the same line.
            std::snprintf(head, sizeof head, "R %d %d %d %d %.17g %.17g %.17g %.17g", win[0], win[1], win[2],
                          win[3], x1, y1, x2, y2);
            const int flag = clip_segment_rect(win, 0, &x1, &y1, &x2, &y2);
            add_case(g, head, flag, x1, y1, x2, y2);
        }
    }
    // Asked only after all segments are clipped, so the clipping code runs even where the
    // comparison is skipped.
    if (!have_shapely()) GTEST_SKIP() << "python3 with shapely is not available";
    expect_all_ok(g, run_reference(g));
}

TEST(ClipGeometry, CircleAgreesWithShapely)
{
    std::mt19937 rng(7031);
    Generated g;
    const double circles[3][3] = {{500, 400, 250}, {1484, 1049, 1000}, {300, 300, 3}};
    for (const auto &c : circles) {
        const ClipCircle cc{c[0], c[1], c[2], false};
        // The ends fall in a square reaching 1.6 radii from the centre, of which the circle covers
        // about 31 percent. This mixes inside and outside ends for a radius of 3 as well as of
        // 1000.
        const double spread = 1.6 * c[2];
        for (int i = 0; i < 400; ++i) {
            double x1 = grid_value(rng, c[0] - spread, c[0] + spread);
            double y1 = grid_value(rng, c[1] - spread, c[1] + spread);
            double x2 = grid_value(rng, c[0] - spread, c[0] + spread);
            double y2 = grid_value(rng, c[1] - spread, c[1] + spread);
            if (i % 9 == 0) x2 = x1;
            // For the smallest circle the range is 295.2 to 304.8, so each rounded value becomes
            // 300, its centre. Two ends can then coincide even without the forced vertical.
            if (x1 == x2 && y1 == y2) continue;
            char head[256];
            std::snprintf(head, sizeof head, "C %.17g %.17g %.17g %.17g %.17g %.17g %.17g", c[0], c[1], c[2], x1, y1,
                          x2, y2);
            const int flag = clip_segment_circle(cc, &x1, &y1, &x2, &y2);
            add_case(g, head, flag, x1, y1, x2, y2);
        }
    }
    if (!have_shapely()) GTEST_SKIP() << "python3 with shapely is not available";
    expect_all_ok(g, run_reference(g));
}

} // namespace
