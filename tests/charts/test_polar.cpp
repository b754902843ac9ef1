// Polar axis systems read back from the text metafile: the angle labels
// and ticks around the circle, the radius labels on the diameter, polmod's
// turn and sense, horizontal labels, ypolar, the refusals, the user's axis
// lengths, centring, and the round background counted on the memory
// raster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/window_record.h"
#include "kernel/state.h"
#include "output/raster/memory_raster.h"
#include "vexlar.h"

namespace {

// Default page (2969 x 2099), axes 1980 x 1400 at (494, 1799): the circle
// has diameter 1400 and its centre in the middle of the rectangle.
constexpr int kCx = 494 + 990, kCy = 1799 - 700, kR = 700;
// The rectangle is 1980 wide and the circle 1400, which leaves (1980 - 1400) / 2 = 290 on either
// side. The value 784 equals kCx - kR.
constexpr int kXs = 494 + 290;  // left end of the horizontal diameter
constexpr double kPi = 3.14159265358979;

// Distinct colours for the parts of the Y (angle) and X (radius) axes.
constexpr int kAngleLabels = 2, kAngleTicks = 3, kRadiusLabels = 4, kRadiusTicks = 5, kRadiusName = 6;

// Gives each part a colour of its own, so that the strokes of one part can be picked out of the
// metafile by colour. It has to run before the axis system is drawn.
void colour_parts()
{
    axclrs(kRadiusName, "NAME", "X");
    axclrs(kAngleLabels, "LABE", "Y");
    axclrs(kAngleTicks, "TICK", "Y");
    axclrs(kRadiusLabels, "LABE", "X");
    axclrs(kRadiusTicks, "TICK", "X");
}

double cx_of(const Box &b) { return (b.x1 + b.x2) / 2; }
double cy_of(const Box &b) { return (b.y1 + b.y2) / 2; }

// The direction of a point from the centre in degrees, 0..360,
// counter-clockwise on the page.
double direction(double x, double y)
{
    // Y grows downwards on the page, so the difference is taken as kCy - y to make angles rise
    // counter-clockwise. A point straight below the centre gives -90 and is returned as 270.
    double a = std::atan2(kCy - y, x - kCx) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// The smaller angle between two directions, from 0 to 180, whichever way round the circle it lies.
// For 10 and 350, 10 - 350 + 720 = 380 leaves 20; swapped, 1060 leaves 340, and 360 - 340 is 20
// again. The 720 keeps the argument of fmod positive for directions within one turn.
double angle_gap(double a, double b)
{
    const double d = std::fabs(std::fmod(a - b + 720, 360.0));
    return d > 180 ? 360 - d : d;
}

// The ends are ordered, so from is the end nearer the centre and to - from is the length of a
// radial tick.
struct Tick {
    double angle, from, to;  // direction and radii of its ends
};

std::vector<Tick> ticks_of(const std::vector<Stroke> &strokes, int colour)
{
    std::vector<Tick> out;
    for (const Stroke &s : strokes) {
        // Ticks are strokes of two points; longer polylines of the same colour are passed over.
        if (s.colour != colour || s.points.size() != 2) continue;
        const auto &a = s.points[0], &b = s.points[1];
        double ra = std::hypot(a.first - kCx, a.second - kCy), rb = std::hypot(b.first - kCx, b.second - kCy);
        if (ra > rb) std::swap(ra, rb);
        // The direction is taken at the middle of the tick, which does not depend on the order in
        // which its ends were drawn.
        out.push_back({direction((a.first + b.first) / 2, (a.second + b.second) / 2), ra, rb});
    }
    return out;
}

TEST(PolarAxes, TwelveAngleLabelsAndRadiusLabelsOnTheRightHalf)
{
    const PlotRun r = run_plot([](PlotState *) {
        colour_parts();
        name("Radius", "X");
        // Radius 10 with labels from 0 in steps of 2, and angles from 0 in steps of 30 degrees.
        // The expected counts and positions below all follow from these numbers.
        grafp(10, 0, 2, 0, 30);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // The X name is centred below the right radius.
    const std::vector<Box> name = ink_marks(r.strokes, kRadiusName);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_NEAR(cx_of(name[0]), kCx + kR / 2, 8);
    // Below the diameter come the ticks, 24 long, then 24 units of space and the radius labels, 36
    // high. The name has to start lower than all of these, past 1099 + 84 = 1183.
    EXPECT_GT(name[0].y1, kCy + 24 + 24 + 36);
    // Angle labels 0, 30, ..., 330: 360 is left out, it would cover 0.
    const std::vector<Box> labels = ink_marks(r.strokes, kAngleLabels);
    ASSERT_EQ(labels.size(), 12u);
    std::vector<bool> seen(12, false);
    for (const Box &b : labels) {
        const double a = direction(cx_of(b), cy_of(b));
        // The remainder folds a label just short of a full turn back to the first slot: 359 / 30
        // rounds to 12, which becomes 0. The comparison through angle_gap then gives 1 degree and
        // not 359.
        const int k = static_cast<int>(std::lround(a / 30)) % 12;
        EXPECT_LT(angle_gap(a, k * 30), 3) << a;
        EXPECT_GT(std::hypot(cx_of(b) - kCx, cy_of(b) - kCy), kR + 24 + 24) << a;
        seen[k] = true;
    }
    // The count of twelve alone would also pass if one angle were labelled twice and another not
    // at all.
    for (int k = 0; k < 12; ++k) EXPECT_TRUE(seen[k]) << k * 30;
    // Radius labels 0, 2, ..., 10 below the right half of the diameter,
    // none below the left half.
    std::vector<Stroke> radius_ink;
    for (const Stroke &s : r.strokes)
        if (s.colour == kRadiusLabels) radius_ink.push_back(s);
    // Plot units per radius unit. The diameter covers -10 to 10, so 20 units, and 1400 plot units
    // from first to last make 1399 steps: 1399 / 20 = 69.95.
    const double f = (2 * kR - 1) / 20.0;
    for (int k = 0; k <= 5; ++k) {
        const double x = kXs + (10 + 2.0 * k) * f;
        // Neighbouring labels are 2 * 69.95 = 139.9 apart, so windows of 65 to either side do not
        // overlap and each holds one label.
        const Box b = ink_within(radius_ink, x - 65, kCy, x + 65, kCy + 200);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_NEAR(cx_of(b), x, 10) << k;
        EXPECT_GT(b.y1, kCy + 24) << k;
    }
    // The label 0 is centred on the diameter and may reach a little to the left, so the empty area
    // ends 65 units before the centre.
    EXPECT_TRUE(ink_within(radius_ink, 0, 0, kCx - 65, 2099).empty());
    // Angle ticks every 15 degrees, major ones (24 long) at the labels.
    int major = 0;
    for (const Tick &t : ticks_of(r.strokes, kAngleTicks)) {
        EXPECT_NEAR(t.from, kR, 1);
        // A major tick is 24 long, so 20 separates it from the shorter ones between the labels.
        const bool is_major = t.to - t.from > 20;
        EXPECT_LT(angle_gap(t.angle, 15 * std::lround(t.angle / 15)), 1);
        if (is_major) {
            ++major;
            EXPECT_LT(angle_gap(t.angle, 30 * std::lround(t.angle / 30)), 1);
        }
    }
    EXPECT_EQ(major, 13) << "0 and 360 both get their tick";
    // The circle itself.
    int circle = 0;
    // A stroke counts as the circle if it has at least 20 points and every one lies within 1 unit
    // of the radius, which rules out ticks and the short strokes of characters.
    for (const Stroke &s : r.strokes) {
        if (s.points.size() < 20) continue;
        bool round = true;
        for (const auto &p : s.points) round = round && std::fabs(std::hypot(p.first - kCx, p.second - kCy) - kR) < 1;
        circle += round;
    }
    EXPECT_GE(circle, 1);
}

TEST(PolarAxes, PolmodTurnsAndMirrorsTheAngles)
{
    // Labels 0.0, 90.0, 180.0, 270.0 written horizontally: their widths
    // tell them apart.
    const PlotRun r = run_plot([](PlotState *s) {
        colour_parts();
        labtyp("HORI", "POL");
        // The turn and the sense must be set before grafp. Zero then lies at the top and angles
        // grow clockwise, so 90 falls at the right, 180 at the bottom and 270 at the left.
        polmod("TOP", "CLOC");
        grafp(10, 0, 2, 0, 90);
        double x, y;
        // The angle is passed in radians although the axis is labelled in degrees. Radius 10 is
        // the outer circle, 1399 / 2 = 699.5 units from the centre, so the point prints as 2183.5
        // 1099.0.
        pos2pt(10, kPi / 2, &x, &y);  // 90 degrees: at the right
        std::printf("%.1f %.1f\n", x, y);
        pos2pt(10, 0, &x, &y);  // 0: at the top
        std::printf("%.1f %.1f\n", x, y);
        return s->axis_polar_start == 1 && s->axis_polar_clockwise == 1 ? 0 : 3;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    char expect[64];
    std::snprintf(expect, sizeof expect, "%.1f %.1f\n%.1f %.1f\n", kCx + (2 * kR - 1) / 2.0, double(kCy),
                  double(kCx), kCy - (2 * kR - 1) / 2.0);
    EXPECT_EQ(r.out, expect);
    const std::vector<Box> labels = ink_marks(r.strokes, kAngleLabels);
    ASSERT_EQ(labels.size(), 4u);
    // The four labels are identified by where they stand, within 10 degrees of an axis. The
    // pointers refer into labels, which does not change afterwards.
    const Box *top = nullptr, *right = nullptr, *bottom = nullptr, *left = nullptr;
    for (const Box &b : labels) {
        const double a = direction(cx_of(b), cy_of(b));
        if (angle_gap(a, 90) < 10) top = &b;
        if (angle_gap(a, 0) < 10) right = &b;
        if (angle_gap(a, 270) < 10) bottom = &b;
        if (angle_gap(a, 180) < 10) left = &b;
    }
    ASSERT_TRUE(top && right && bottom && left);
    // "0.0" has three characters, "90.0" four and the other two five. A counter-clockwise axis
    // would put 90.0 at the left and fail the comparisons below.
    const double w0 = top->x2 - top->x1, w90 = right->x2 - right->x1;
    EXPECT_LT(w0, w90) << "0.0 at the top, 90.0 at the right";
    EXPECT_LT(w90, bottom->x2 - bottom->x1) << "180.0 at the bottom";
    EXPECT_LT(w90, left->x2 - left->x1) << "270.0 at the left";
    // Horizontal labels: centred above the top, starting right of the
    // right end, ending left of the left end, centred below the bottom.
    const int R = kR + 24 + 24;
    EXPECT_NEAR(cx_of(*top), kCx, 6);
    EXPECT_LE(top->y2, kCy - R + 1);
    // The labels begin past the ticks and the space behind them, at 700 + 24 + 24 = 748 from the
    // centre, so this one starts near x = 2232.
    EXPECT_NEAR(right->x1, kCx + R, 4);
    EXPECT_NEAR(cy_of(*right), kCy, 6);
    EXPECT_LE(left->x2, kCx - R + 1);
    EXPECT_GE(left->x2, kCx - R - 16);
    EXPECT_NEAR(cx_of(*bottom), kCx, 6);
    EXPECT_GE(bottom->y1, kCy + R - 1);
}

TEST(PolarAxes, TangentialLabelsRunAlongTheCircle)
{
    const PlotRun r = run_plot([](PlotState *) {
        colour_parts();
        labtyp("VERT", "Y");
        grafp(10, 0, 2, 0, 90);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<Box> labels = ink_marks(r.strokes, kAngleLabels);
    ASSERT_EQ(labels.size(), 4u);
    for (const Box &b : labels) {
        const double a = direction(cx_of(b), cy_of(b));
        // Across the radius the label is one text height deep.
        const bool across_x = angle_gap(a, 0) < 10 || angle_gap(a, 180) < 10;
        // A label along the circle runs up or down the page at the left and right, so its depth is
        // its width in X there and its height in Y at the top and bottom.
        const double depth = across_x ? b.x2 - b.x1 : b.y2 - b.y1;
        EXPECT_LE(depth, 36) << a;
        // The middle of a label must lie between 748 and 784 from the centre, that is, inside a
        // band one text height deep that starts where labels may begin.
        EXPECT_GE(std::hypot(cx_of(b) - kCx, cy_of(b) - kCy), kR + 48) << a;
        EXPECT_LE(std::hypot(cx_of(b) - kCx, cy_of(b) - kCy), kR + 48 + 36) << a;
    }
}

TEST(PolarAxes, YpolarAddsAnAngleAxisOutside)
{
    const PlotRun r = run_plot([](PlotState *) {
        grafp(10, 0, 2, 0, 30);
        // The colours are set after grafp has drawn the first axis, so they mark only what ypolar
        // adds.
        axclrs(6, "LABE", "Y");
        axclrs(7, "TICK", "Y");
        axclrs(8, "LINE", "Y");
        // From 0 to 24 in steps of 2 gives 12 intervals of 30 degrees. The label 24 would fall on
        // 0 and is left out, while both ends keep their tick, hence 12 labels and 13 major ticks.
        // The last argument puts the axis 100 units outside the circle.
        ypolar(0, 24, 0, 2, "", 100);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    const std::vector<Box> labels = ink_marks(r.strokes, 6);
    ASSERT_EQ(labels.size(), 12u);
    for (const Box &b : labels) EXPECT_GT(std::hypot(cx_of(b) - kCx, cy_of(b) - kCy), kR + 100 + 48);
    int major = 0;
    for (const Tick &t : ticks_of(r.strokes, 7)) {
        EXPECT_NEAR(t.from, kR + 100, 1);
        if (t.to - t.from > 20) {
            ++major;
            EXPECT_LT(angle_gap(t.angle, 30 * std::lround(t.angle / 30)), 1) << "on a label";
        }
    }
    EXPECT_EQ(major, 13);
    bool circle = false;
    for (const Stroke &s : r.strokes)
        if (s.colour == 8 && s.points.size() > 20)
            circle = std::fabs(std::hypot(s.points[0].first - kCx, s.points[0].second - kCy) - (kR + 100)) < 1;
    EXPECT_TRUE(circle);
}

TEST(PolarAxes, RefusalsAndTheUserAxisLengths)
{
    const PlotRun r = run_plot([](PlotState *s) {
        scale("LOG", "X");
        grafp(10, 0, 2, 0, 30);
        std::printf("level %d\n", s->plot_level);
        // Back to linear scaling, or the next calls would be refused for the scaling and never
        // reach the check of the step.
        scale("LIN", "X");
        grafp(10, 0, 0, 0, 30);
        std::printf("level %d\n", s->plot_level);
        // Here the angle step is zero, where the call before had a zero radius step. The warning
        // carries the name of the routine that was called, polar instead of grafp.
        polar(10, 0, 2, 0, 0);
        std::printf("level %d\n", s->plot_level);
        // A rectangle that is not square: the circle takes the shorter side, so the factor is (600
        // - 1) / 20 = 29.95.
        axslen(1000, 600);
        nograf();
        polar(10, 0, 2, 0, 30);
        std::printf("level %d type %d factor %.4f\n", s->plot_level, s->axis_system_type, s->coord_user_to_plot[0]);
        endgrf();
        // After endgrf the lengths must read 1000 and 600 again, as the user set them, and not the
        // square of the circle.
        std::printf("%d %d\n", s->axis_length[0], s->axis_length[1]);
        // At level 1 ypolar has no axis system to add to. The grafp after it opens one, so that
        // the last call gets as far as the check for equal limits.
        ypolar(0, 24, 0, 2, "", 100);
        grafp(10, 0, 2, 0, 30);
        ypolar(0, 0, 0, 2, "", 100);
        return 0;
    });
    EXPECT_EQ(r.out, warning(132, "Polar axis systems must have linear scaling", "grafp") + "level 1\n" +
                         warning(9, "Step equal zero", "grafp") + "level 1\n" +
                         warning(9, "Step equal zero", "polar") + "level 1\n" + "level 2 type 1 factor 29.9500\n" +
                         "1000 600\n" + warning(3, "Incorrect level", "ypolar", " 1") +
                         warning(10, "Begin and end of scaling are equal", "ypolar"));
}

TEST(PolarAxes, CentringCentresTheCircle)
{
    const PlotRun r = run_plot([](PlotState *s) {
        center();
        setgrf("NONE", "NONE", "NONE", "NONE");
        axslen(1800, 1000);
        grafp(10, 0, 2, 0, 30);
        std::printf("%d %d\n", s->axis_origin[0] + s->origin_x, s->axis_origin[1] + s->origin_y);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The page is 2969 x 2099, so its middle is (1484.5, 1049.5). Either rounding is accepted in
    // both directions, which makes four results.
    const std::vector<std::string> ok = {"1484 1049\n", "1484 1050\n", "1485 1049\n", "1485 1050\n"};
    EXPECT_NE(std::find(ok.begin(), ok.end(), r.out), ok.end()) << r.out;
}

// The pixels painted on the memory raster (those that differ from the
// corner pixel, which nothing here paints), and the largest distance of one
// of them from the centre of the axis system, in pixels.
int painted_pixels(PlotState *s, double *far)
{
    // Drawing still held in the buffer has to reach the raster before the pixels are read.
    qqFlushBuffer(s->win_record, 0);
    const WindowRecord *w = s->win_record;
    const int bpp = w->dev_bytes_per_row / w->dev_pixel_width;
    const double r = s->dev_resolution;
    // For a polar system the origin is the centre of the circle. The resolution turns plot units
    // into pixels.
    const double cx = (s->axis_origin[0] + s->origin_x) * r, cy = (s->axis_origin[1] + s->origin_y) * r;
    int count = 0;
    *far = 0;
    for (int y = 0; y < w->dev_pixel_height; ++y)
        for (int x = 0; x < w->dev_pixel_width; ++x) {
            // The cast makes the row offset a size_t product, so it cannot overflow an int on a
            // large raster.
            const uint8_t *p = w->dev_pixels + static_cast<size_t>(y) * w->dev_bytes_per_row + x * bpp;
            if (std::memcmp(p, w->dev_pixels, bpp) == 0) continue;
            ++count;
            *far = std::fmax(*far, std::hypot(x - cx, y - cy));
        }
    return count;
}

TEST(PolarAxes, BackgroundFillsExactlyTheCircle)
{
    for (const char *system : {"polar", "smith"}) {
        const PlotRun r = run_plot(
            [system](PlotState *s) {
                // Labels, ticks, lines, frame and names are all switched off, so that the painted
                // pixels come from the background alone.
                axsbgd(3);
                labels("NONE", "XY");
                ticks(0, "XY");
                noline("XY");
                frame(0);
                name("", "XY");
                if (std::strcmp(system, "polar") == 0) {
                    grafp(10, 0, 2, 0, 30);
                } else {
                    const double re[] = {0.5};
                    grafr(re, 1, re, 0);
                }
                double radius;
                const int n = painted_pixels(s, &radius);
                const double res = s->dev_resolution;
                std::printf("%d %.3f %.3f\n", n, kR * res, radius);
                return 0;
            },
            "VIRT");
        ASSERT_EQ(r.exit_code, 0) << system << r.out;
        int n = 0;
        double r_px = 0, far = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %lf %lf", &n, &r_px, &far), 3) << r.out;
        const double area = kPi * r_px * r_px;
        // The two checks need each other. The count within 2 per cent shows that the area is right
        // but not its shape; the distance shows that nothing lies outside the circle. With the
        // right area and no spill, the circle must be nearly full.
        EXPECT_NEAR(n / area, 1.0, 0.02) << system << ": " << n << " pixels for " << area;
        EXPECT_LT(far, r_px + 1.5) << system;
    }
}

} // namespace
