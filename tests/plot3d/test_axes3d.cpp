// The axes of the 3D box: the table of standard axes over every region of
// the view point; ticks and labels of the default view against numpy
// projections; reversed user labels; horizontal labels; the regions of a
// view point above the box; logarithmic ticks of the projected axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

struct Pt {
    double x, y;
};

// Plot coordinates of absolute points under the default camera from eye,
// computed by numpy; empty when the reference did not run.
std::vector<Pt> numpy_project(const double eye[3], const std::vector<std::vector<double>> &points)
{
    std::ostringstream in;
    in.precision(17);
    in << "eye " << eye[0] << " " << eye[1] << " " << eye[2] << "\ncentre 1484 1099 700\n";
    for (const auto &p : points) in << "point " << p[0] << " " << p[1] << " " << p[2] << "\n";
    std::vector<std::string> lines;
    std::vector<Pt> out;
    if (!run_python_reference_on("tests/plot3d/project_reference.py", in.str(), lines)) return out;
    for (const std::string &l : lines) {
        Pt p{};
        std::istringstream(l) >> p.x >> p.y;
        out.push_back(p);
    }
    return out;
}

// Strokes in colour with a point within tol of p.
int strokes_at(const std::vector<Stroke> &strokes, int colour, Pt p, double tol = 1.0)
{
    int n = 0;
    for (const Stroke &s : strokes) {
        if (s.colour != colour) continue;
        for (const auto &q : s.points)
            if (std::hypot(q.first - p.x, q.second - p.y) <= tol) {
                ++n;
                break;
            }
    }
    return n;
}

int strokes_in(const std::vector<Stroke> &strokes, int colour)
{
    return static_cast<int>(std::count_if(strokes.begin(), strokes.end(), [&](const Stroke &s) { return s.colour == colour; }));
}

// Points k / 3 apart along an edge of the default box from a to b.
std::vector<std::vector<double>> along(const double a[3], const double b[3], int n = 7)
{
    std::vector<std::vector<double>> pts;
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / (n - 1);
        pts.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
    }
    return pts;
}

// ---- The standard axes -----------------------------------------------------------------

// Every row of the table puts X on an edge along x, Y on an edge along y
// and Z on a vertical edge, each in a face of the box; and graf3d draws
// the axis lines there for a view point in that region.
TEST(Axes3d, StandardAxesForEveryRegion)
{
    const auto corner = [](int digit, int i) {
        static const int kSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        return kSign[digit - 1][i];
    };
    for (int row = 0; row < 27; ++row) {
        for (int k = 0; k < 3; ++k) {
            const int plane = kStanAxes[row][k].plane;
            const int d[3] = {plane / 100, plane / 10 % 10, plane % 10};
            int along12 = 0, along23 = 0, face = 0;
            for (int i = 0; i < 3; ++i) {
                along12 += corner(d[1], i) != corner(d[0], i);
                along23 += corner(d[2], i) != corner(d[1], i);
                face += corner(d[0], i) == corner(d[1], i) && corner(d[1], i) == corner(d[2], i);
            }
            const int axis = k == 2 ? 2 : k;  // the axis the edge must follow
            const int d0 = k == 2 ? d[1] : d[0], d1 = k == 2 ? d[2] : d[1];
            EXPECT_EQ(along12 + along23, 2) << "row " << row + 1 << " axis " << k;
            EXPECT_EQ(face, 1) << "row " << row + 1 << " axis " << k;
            EXPECT_NE(corner(d0, axis), corner(d1, axis)) << "row " << row + 1 << " axis " << k;
        }
    }
    static const double kEye[3][3] = {{-5, 0.2, 5}, {-5, 0.3, 5}, {-5, 1.8, 5}};
    for (int row = 0; row < 27; ++row) {
        const int cx = row / 9, cy = row / 3 % 3, cz = row % 3;
        const PlotRun r = run_plot([&](PlotState *s) {
            view3d(kEye[0][cx], kEye[1][cy], kEye[2][cz], "ABS");
            vang3d(150);  // every view of the box fits on the page
            ticks(0, "XYZ");
            labels("NONE", "XYZ");
            graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
            std::printf("row %d\n", stan_row(s) + 1);
            // Where each axis line must run: X and Y along P1 P2 (seen from
            // below along the far side of the plane), Z along P2 P3 moved to
            // P1.
            for (int k = 0; k < 3; ++k) {
                const int plane = kStanAxes[row][k].plane;
                double p[3][3];
                for (int j = 0; j < 3; ++j) {
                    const int digit = j == 0 ? plane / 100 : j == 1 ? plane / 10 % 10 : plane % 10;
                    static const int kSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
                    for (int i = 0; i < 3; ++i) p[j][i] = kSign[digit - 1][i];
                }
                const bool far = k < 2 && s->view3d_eye[2] < -2;
                double a[3], b[3];
                for (int i = 0; i < 3; ++i) {
                    const double up = p[2][i] - p[1][i];
                    if (k == 2) {
                        a[i] = p[0][i];
                        b[i] = p[0][i] + up;
                    } else {
                        a[i] = p[0][i] + (far ? up : 0);
                        b[i] = p[1][i] + (far ? up : 0);
                    }
                }
                double xa, ya, xb, yb;
                abs3pt(a[0], a[1], a[2], &xa, &ya);
                abs3pt(b[0], b[1], b[2], &xb, &yb);
                std::printf("%.6f %.6f %.6f %.6f\n", xa, ya, xb, yb);
            }
            return 0;
        });
        std::istringstream in(r.out);
        std::string word;
        int got_row = 0;
        in >> word >> got_row;
        EXPECT_EQ(got_row, row + 1) << r.out;
        ASSERT_EQ(r.strokes.size(), 3u) << "row " << row + 1 << "\n" << r.out;
        for (int k = 0; k < 3; ++k) {
            double xa, ya, xb, yb;
            in >> xa >> ya >> xb >> yb;
            EXPECT_TRUE(is_segment(r.strokes[k], xa, ya, xb, yb)) << "row " << row + 1 << " axis " << k;
        }
    }
}

// The default view: X on the front edge of the bottom (corners 1 to 2), Y
// on its right edge (2 to 3) without its first label, Z on the front left
// vertical edge without its first label; ticks (a label every 2 units, a
// tick every unit) where numpy projects them.
TEST(Axes3d, DefaultViewTicksAndLabels)
{
    const PlotRun r = run_plot([](PlotState *) {
        ticks(2, "XYZ");
        digits(-1, "XYZ");
        axclrs(11, "TICK", "X");
        axclrs(12, "TICK", "Y");
        axclrs(13, "TICK", "Z");
        axclrs(21, "LABE", "X");
        axclrs(22, "LABE", "Y");
        axclrs(23, "LABE", "Z");
        graf3d(-3, 3, -3, 2, -3, 3, -3, 2, -3, 3, -3, 2);
        return 0;
    });
    const double eye[3] = {4, -5, 4};
    const double c1[3] = {-1, -1, -1}, c2[3] = {1, -1, -1}, c3[3] = {1, 1, -1}, c5[3] = {-1, -1, 1};
    const std::vector<std::vector<double>> edges[3] = {along(c1, c2), along(c2, c3), along(c1, c5)};
    for (int k = 0; k < 3; ++k) {
        const std::vector<Pt> ticks = numpy_project(eye, edges[k]);
        ASSERT_EQ(ticks.size(), 7u) << "numpy did not run";
        EXPECT_EQ(strokes_in(r.strokes, 11 + k), 7) << "axis " << k;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(strokes_at(r.strokes, 11 + k, ticks[i]), 1) << "axis " << k << " tick " << i;
    }
    EXPECT_EQ(ink_marks(r.strokes, 21).size(), 4u);
    EXPECT_EQ(ink_marks(r.strokes, 22).size(), 3u);
    EXPECT_EQ(ink_marks(r.strokes, 23).size(), 3u);
    // flab3d keeps every first label.
    const PlotRun all = run_plot([](PlotState *) {
        flab3d();
        axclrs(22, "LABE", "Y");
        axclrs(23, "LABE", "Z");
        digits(-1, "XYZ");
        graf3d(-3, 3, -3, 2, -3, 3, -3, 2, -3, 3, -3, 2);
        return 0;
    });
    EXPECT_EQ(ink_marks(all.strokes, 22).size(), 4u);
    EXPECT_EQ(ink_marks(all.strokes, 23).size(), 4u);
}

// A reversed axis (X seen from (-5, 5, 5) runs from x = 1 to -1) keeps
// each user label at its own value: the labels run backwards along the
// drawing.
TEST(Axes3d, ReversedAxisWithUserLabels)
{
    const PlotRun r = run_plot([](PlotState *) {
        view3d(-5, 5, 5, "ABS");
        labels("MYLA", "X");
        const char *texts[] = {"1", "22", "333", "4444"};
        for (int k = 0; k < 4; ++k) mylab(texts[k], k + 1, "X");
        axclrs(21, "LABE", "X");
        graf3d(-3, 3, -3, 2, -3, 3, -3, 2, -3, 3, -3, 2);
        return 0;
    });
    const double eye[3] = {-5, 5, 5};
    const double a[3] = {-1, 1, -1}, b[3] = {1, 1, -1};
    const std::vector<Pt> ticks = numpy_project(eye, along(a, b, 4));
    ASSERT_EQ(ticks.size(), 4u) << "numpy did not run";
    const std::vector<Box> marks = ink_marks(r.strokes, 21);
    ASSERT_EQ(marks.size(), 4u);
    // The label nearest to each value, and its width.
    std::vector<double> widths;
    for (const Pt &t : ticks) {
        const Box *best = nullptr;
        double dbest = 1e300;
        for (const Box &m : marks) {
            const double d = std::hypot((m.x1 + m.x2) / 2 - t.x, (m.y1 + m.y2) / 2 - t.y);
            if (d < dbest) dbest = d, best = &m;
        }
        widths.push_back(std::hypot(best->x2 - best->x1, best->y2 - best->y1));
    }
    for (size_t k = 1; k < widths.size(); ++k) EXPECT_GT(widths[k], widths[k - 1]) << "label " << k;
}

// HORI: every label horizontal, the Z labels right-aligned at a fixed
// distance left of their axis; the projected axes keep their first labels.
TEST(Axes3d, HorizontalLabels)
{
    const PlotRun r = run_plot([](PlotState *s) {
        labl3d("HORI");
        axclrs(21, "LABE", "X");
        axclrs(22, "LABE", "Y");
        axclrs(23, "LABE", "Z");
        graf3d(-3000, 3000, -3000, 2000, -3000, 3000, -3000, 2000, -3000, 3000, -3000, 2000);
        std::printf("%d\n", s->text_height);
        return 0;
    });
    const double h = std::stod(r.out);
    for (int colour : {21, 22, 23}) {
        const std::vector<Box> marks = ink_marks(r.strokes, colour);
        ASSERT_EQ(marks.size(), 4u) << colour;
        // Upright numbers of up to five characters: no taller than a line.
        for (const Box &m : marks) EXPECT_LE(m.y2 - m.y1, 1.2 * h) << colour;
    }
    const double eye[3] = {4, -5, 4};
    const double a[3] = {-1, -1, -1}, b[3] = {-1, -1, 1};
    const std::vector<Pt> ticks = numpy_project(eye, along(a, b, 4));
    ASSERT_EQ(ticks.size(), 4u) << "numpy did not run";
    std::vector<Box> z = ink_marks(r.strokes, 23);
    std::sort(z.begin(), z.end(), [](const Box &p, const Box &q) { return p.y1 > q.y1; });  // upwards
    ASSERT_EQ(z.size(), 4u);
    double lo = 1e300, hi = -1e300;
    for (size_t k = 0; k < z.size(); ++k) {
        const double gap = ticks[k].x - z[k].x2;
        EXPECT_GT(gap, 0);
        lo = std::min(lo, gap), hi = std::max(hi, gap);
    }
    EXPECT_LT(hi - lo, 3.0);
}

// Region codes of the view point: z against the whole box length, so a
// view point above the centre between lz / 2 and lz is a side view.
TEST(Axes3d, RegionsOfAViewPointAboveTheBox)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        for (double z : {1.5, 2.0, 2.5, -2.5}) {
            view3d(0, 0, z, "ABS");
            graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
            std::printf("%d ", stan_row(s) + 1);
            endgrf();
        }
        std::printf("\n");
        return 0;
    });
    EXPECT_EQ(r.out, "14 14 15 13 \n");
}

// The projected axes: one major tick per decade and the 2..9 ticks on a
// logarithmic axis, in every direct mode; nograf draws nothing at all.
TEST(Axes3d, ProjectedAxesOnALogarithmicAxis)
{
    for (const char *mode : {"HORI", "PARA", "OTHE"}) {
        const PlotRun r = run_plot([&](PlotState *) {
            labl3d(mode);
            axsscl("LOG", "Z");
            ticks(2, "XYZ");
            axclrs(13, "TICK", "Z");
            axclrs(21, "LABE", "X");
            axclrs(23, "LABE", "Z");
            name("X axis", "X");
            name("Z axis", "Z");
            axclrs(31, "NAME", "XZ");
            digits(-1, "X");
            graf3d(-3, 3, -3, 2, -3, 3, -3, 1, 0, 2, 0, 1);
            return 0;
        });
        EXPECT_EQ(strokes_in(r.strokes, 13), 3 + 16) << mode;
        EXPECT_EQ(ink_marks(r.strokes, 21).size(), 4u) << mode;
        EXPECT_EQ(ink_marks(r.strokes, 23).size(), 3u) << mode;
        EXPECT_GE(ink_marks(r.strokes, 31).size(), 2u) << mode;
        EXPECT_EQ(r.out, "") << mode;
    }
    const PlotRun none = run_plot([](PlotState *) {
        labl3d("PARA");
        nograf();
        graf3d(-3, 3, -3, 1, -3, 3, -3, 1, 0, 2, 0, 1);
        return 0;
    });
    EXPECT_TRUE(none.strokes.empty());
}

struct TickCase {
    const char *what;
    std::function<void()> set;
    double z[4];
    int x_ticks, z_ticks;
};

// Ticks of the projected axes: date axes one per step, every day (DAYS) or
// every hour (HOUR); log axes with a step of two decades get the decade
// ticks only with FULL.
TEST(Axes3d, ProjectedTicksOfDateAndLogarithmicAxes)
{
    const std::vector<TickCase> cases = {
        {"linear", [] {}, {0, 4, 0, 2}, 11, 5},
        {"dates", [] { labels("DATE", "X"); }, {0, 4, 0, 2}, 6, 5},
        {"dates, a tick a day", [] { labels("DATE", "X"), ticmod("DAYS", "X"); }, {0, 4, 0, 2}, 11, 5},
        {"dates, a tick an hour", [] { labels("DATE", "X"), ticmod("HOUR", "X"); }, {0, 4, 0, 2}, 241, 5},
        {"log, two decades a step", [] { axsscl("LOG", "Z"); }, {0, 4, 0, 2}, 11, 5},
        {"log FULL", [] { axsscl("LOG", "Z"), logtic("FULL"); }, {0, 4, 0, 2}, 11, 5 + 32},
        {"log AUTO, one decade a step", [] { axsscl("LOG", "Z"); }, {0, 3, 0, 1}, 11, 4 + 24},
    };
    for (const TickCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            labl3d("PARA");
            ticks(2, "XYZ");
            axclrs(11, "TICK", "X");
            axclrs(13, "TICK", "Z");
            c.set();
            graf3d(0, 10, 0, 2, -3, 3, -3, 1, c.z[0], c.z[1], c.z[2], c.z[3]);
            return 0;
        });
        EXPECT_EQ(strokes_in(r.strokes, 11), c.x_ticks) << c.what;
        EXPECT_EQ(strokes_in(r.strokes, 13), c.z_ticks) << c.what;
    }
}

// Label and name distances of any int (labdis and namdis check none) on
// the axes of the 3D box, in each label mode and seen from below: the
// labels, or the names alone, move off the page; the axis lines and ticks
// stay. The drawing turns the distances of some axes and adds them to the
// places beside them without leaving the int range (the sanitizer build
// stops at the first overflow).
TEST(Axes3d, LabelAndNameDistancesOfAnyInt)
{
    for (const char *mode : {"STAN", "HORI", "PARA", "OTHE"})
        for (const bool below : {false, true}) {
            SCOPED_TRACE(testing::Message() << mode << (below ? ", seen from below" : ""));
            const auto draw = [mode, below](const std::function<void()> &settings) {
                return run_plot([&](PlotState *) {
                    colour_axis_parts();
                    name("Distance", "X");
                    name("Width", "Y");
                    name("Height", "Z");
                    labl3d(mode);
                    if (below) view3d(4, -5, -4, "ABS");
                    settings();
                    graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
                    endgrf();
                    return 0;
                });
            };
            const PlotRun base = draw([] {});
            ASSERT_EQ(base.exit_code, 0) << base.out;
            ASSERT_FALSE(stroke_points(base.strokes, kNameColour).empty());
            for (const DistanceSetter &setter : kDistanceSetters)
                for (const int v : kIntEnds) {
                    SCOPED_TRACE(testing::Message() << setter.name << "(" << v << ")");
                    const PlotRun run = draw([&] { setter.set(v); });
                    ASSERT_EQ(run.exit_code, 0) << run.out;
                    expect_only_labels_and_names_moved(run, base, setter, true);
                }
        }
}

} // namespace
