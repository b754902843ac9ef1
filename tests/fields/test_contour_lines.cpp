// Contour lines: what contur, contur2 and conmat draw on the text metafile,
// compared with the points that conpts traces; thick lines, the legend
// entry, the settings restored, the fill sink of shaded contours, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "fields/contours.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

using Point = std::pair<double, double>;

// Maps user to plot coordinates: 200 plot units to a user unit, the user origin at (1100, 1000),
// and y turned over because plot y grows downwards. The point (0.5, 1) becomes (1200, 800). The
// numbers must agree with the axes that open_contour_axes sets up, or each comparison with drawn
// points is off.
Point plot_of(Point u) { return {1100 + 200 * u.first, 1000 - 200 * u.second}; }

// The traced points of a level in plot coordinates, line after line.
std::vector<std::vector<Point>> traced(const Field &f, double zlev)
{
    // These sizes are repeated as the capacities in the call of conpts and must change together
    // with them, since conpts knows the room in the arrays only from its arguments.
    std::vector<double> xp(20000), yp(20000);
    std::vector<int> iray(100);
    int nlins = 0;
    conpts(f.x.data(), f.n(), f.y.data(), f.m(), f.z.data(), zlev, xp.data(), yp.data(), 20000, iray.data(), 100,
           &nlins);
    std::vector<std::vector<Point>> lines;
    // conpts stores the points of all lines back to back, so k runs on from line to line and only
    // p starts again; iray[l] is the number of points in line l.
    size_t k = 0;
    for (int l = 0; l < nlins; ++l) {
        lines.emplace_back();
        for (int p = 0; p < iray[l]; ++p, ++k) lines.back().push_back(plot_of({xp[k], yp[k]}));
    }
    return lines;
}

double dist(Point a, Point b) { return std::hypot(a.first - b.first, a.second - b.second); }

// Measures to the points of the set, not to the segments between them. An empty set gives 1e300,
// so a comparison with a run that drew nothing fails instead of passing.
double nearest(const std::vector<Point> &set, Point p)
{
    double best = 1e300;
    for (const Point &q : set) best = std::min(best, dist(p, q));
    return best;
}

std::vector<Point> all_points(const std::vector<Stroke> &strokes)
{
    std::vector<Point> v;
    for (const Stroke &s : strokes) v.insert(v.end(), s.points.begin(), s.points.end());
    return v;
}

// Distance from p to the closed or open polyline.
double to_polyline(const std::vector<Point> &line, Point p)
{
    // A line of fewer than two points has no segment and leaves 1e300, which fails the callers'
    // upper bounds.
    double best = 1e300;
    for (size_t k = 1; k < line.size(); ++k) {
        const Point a = line[k - 1], b = line[k];
        const double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
        // t is where the foot of the perpendicular from p falls along a to b; the clamp below
        // keeps it on the segment. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, cut to
        // 1, and the distance is 5, to b. A repeated point has len2 = 0 and would divide by zero,
        // so t is 0 there.
        double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, dist(p, {a.first + t * dx, a.second + t * dy}));
    }
    return best;
}

// Opens the axes before the body runs, so the body can plot curves at once. The check of the wrong
// level in Refusals goes to run_plot directly to do without them.
PlotRun run_contour(const std::function<void(PlotState *)> &body)
{
    return run_plot([&](PlotState *s) {
        open_contour_axes();
        body(s);
        return 0;
    });
}

TEST(ContourLines, ContourDrawsTheTracedLine)
{
    const Field f = paraboloid(21, 2.0);
    // at(0) throws when no line was traced, so the test fails there instead of reading past an
    // empty vector.
    const std::vector<Point> want = traced(f, 1.7).at(0);
    const PlotRun run = run_contour([&](PlotState *) { contur(f.x.data(), 21, f.y.data(), 21, f.z.data(), 1.7); });
    ASSERT_EQ(run.out, "");
    const std::vector<Point> got = all_points(run.strokes);
    ASSERT_FALSE(got.empty());
    // The two loops are both needed: the first finds drawn points that are off the trace, the
    // second finds parts of the trace that were not drawn.
    for (const Point &p : got) EXPECT_LT(nearest(want, p), 0.01) << p.first << ", " << p.second;
    for (const Point &p : want) EXPECT_LT(nearest(got, p), 0.01) << p.first << ", " << p.second;
    // One line: every piece begins where the one before ended.
    for (size_t k = 1; k < run.strokes.size(); ++k)
        EXPECT_LT(dist(run.strokes[k].points.front(), run.strokes[k - 1].points.back()), 0.01);
}

TEST(ContourLines, LabelsCutGapsIntoTheTracedLine)
{
    const Field f = paraboloid(21, 2.0);
    const std::vector<Point> want = traced(f, 1.7).at(0);
    const PlotRun run = run_contour([&](PlotState *) {
        labels("FLOA", "CON");
        // The labels get a colour of their own because colour 50 is how the loop below tells their
        // strokes from those of the line.
        labclr(50, "CON");
        labdis(300, "CON");
        contur(f.x.data(), 21, f.y.data(), 21, f.z.data(), 1.7);
    });
    ASSERT_EQ(run.out, "");
    int texts = 0, breaks = 0;
    const Stroke *previous = nullptr;
    for (const Stroke &st : run.strokes) {
        if (st.colour == 50) {
            texts += 1;
            continue;
        }
        // The line keeps to the traced line; the ends of the gaps lie on
        // the chord of the stretch, near it.
        for (size_t k = 0; k < st.points.size(); ++k) {
            const bool end = k == 0 || k + 1 == st.points.size();
            EXPECT_LT(to_polyline(want, st.points[k]), end ? 5 : 0.01) << st.points[k].first << ", " << st.points[k].second;
        }
        // A gap counts when a line stroke begins more than 1 unit from the end of the line stroke
        // before it. Label strokes never become previous, so a label drawn between two pieces adds
        // no break of its own.
        if (previous != nullptr && dist(st.points.front(), previous->points.back()) > 1) breaks += 1;
        previous = &st;
    }
    EXPECT_GT(texts, 0);
    EXPECT_GE(breaks, 2) << "the labels' gaps";
}

TEST(ContourLines, CurvilinearGridsMapTheTrace)
{
    // contur2 on a sheared grid draws the sheared lines of contur: the
    // walk is the same, and linear maps keep crossings and cell centres.
    const Field f = paraboloid(11, 2.0);
    std::vector<double> gx, gy;
    for (double u : f.x)
        for (double v : f.y) {
            // x is the outer loop and y the inner one, so entry i * 11 + j belongs to the same
            // grid point as f.z[i * 11 + j]. The corner (2, 2) is sheared to (1.5, 2).
            gx.push_back(0.5 * u + 0.25 * v);
            gy.push_back(v);
        }
    const std::vector<Point> line = traced(f, 1.7).at(0);
    const PlotRun run = run_contour([&](PlotState *) { contur2(gx.data(), gy.data(), f.z.data(), 11, 11, 1.7); });
    ASSERT_EQ(run.out, "");
    std::vector<Point> want;
    for (const Point &p : line) {
        // Undoes plot_of, so that the shear is applied in user coordinates as it was to the grid.
        // The plot point (1300, 800) goes back to (1, 1), is sheared to (0.75, 1) and lands on
        // (1250, 800).
        const double u = (p.first - 1100) / 200, v = (1000 - p.second) / 200;
        want.push_back(plot_of({0.5 * u + 0.25 * v, v}));
    }
    const std::vector<Point> got = all_points(run.strokes);
    ASSERT_FALSE(got.empty());
    for (const Point &p : got) EXPECT_LT(nearest(want, p), 0.01);
    for (const Point &p : want) EXPECT_LT(nearest(got, p), 0.01);
}

TEST(ContourLines, ThickLinesAreParallelTraces)
{
    const Field f = paraboloid(21, 2.0);
    const std::vector<Point> centre = traced(f, 1.7).at(0);
    const PlotRun run = run_contour([&](PlotState *) {
        thkcrv(3);
        contur(f.x.data(), 21, f.y.data(), 21, f.z.data(), 1.7);
    });
    ASSERT_EQ(run.out, "");
    // Each drawn point lies on the traced line, or one unit inside or
    // outside it; each of the three traces is drawn whole.
    int count[3] = {0, 0, 0};
    for (const Point &p : all_points(run.strokes)) {
        const double d = to_polyline(centre, p);
        // to_polyline gives a distance without a sign, so the side comes from the distance to the
        // centre of the plot, compared with that of the first traced point.
        const double r = dist(p, {1100, 1000}), r0 = dist(centre[0], {1100, 1000});
        const int side = d < 0.25 ? 0 : r < r0 ? 1 : 2;
        // Only distances below 0.25 or between 0.75 and 1.25 pass. A point at 0.9 that is nearer
        // to the centre counts as inside and is 0.1 off; one at 0.5 is too far from each of the
        // traces and stops the test.
        ASSERT_LT(std::fabs(d - (side == 0 ? 0 : 1)), 0.25) << p.first << ", " << p.second;
        count[side] += 1;
    }
    EXPECT_GT(count[0], 0);
    EXPECT_GT(count[1], 0);
    // Checks the outer trace as well: were count[2] zero, the tolerance would be zero too, and the
    // positive count[1] could not meet it.
    EXPECT_NEAR(count[1], count[2], count[2] / 10.0);
}

TEST(ContourLines, OneLegendEntryAndTheSettingsBack)
{
    const Field f = paraboloid(11, 2.0);
    const PlotRun run = run_contour([&](PlotState *s) {
        setclr(77);
        angle(30);
        incmrk(3);
        labels("FLOA", "CON");
        labclr(120, "CON");
        thkcrv(2);
        // Copied before the first contur, since the state is live and a window changed by the
        // calls would otherwise be compared with itself.
        const int window[4] = {s->clip_window[0], s->clip_window[1], s->clip_window[2], s->clip_window[3]};
        contur(f.x.data(), 11, f.y.data(), 11, f.z.data(), 1.7);
        contur(f.x.data(), 11, f.y.data(), 11, f.z.data(), 3.1);
        // Two calls at thickness 2 make two entries, not four: the count goes by the call, not by
        // the parallel strokes.
        EXPECT_EQ(s->legend_curve_count, 2);
        EXPECT_EQ(s->legend_stored_count, 2);
        EXPECT_EQ(s->legend_entry_symbol[1], -1);
        EXPECT_EQ(s->legend_entry_colour[1], 77);
        EXPECT_EQ(s->colour_current, 77);
        EXPECT_EQ(s->text_angle, 30);
        EXPECT_EQ(s->curve_marker_step, 3);
        EXPECT_EQ(s->contour_label_kind, 1);
        EXPECT_EQ(s->line_parallel_offset, 0);
        EXPECT_EQ(s->contour_labels_active, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s->clip_window[k], window[k]) << k;
        EXPECT_EQ(s->contour_label_buffers[0], nullptr);
        EXPECT_EQ(s->contour_cell_mask, nullptr);
        // Comes after the other checks because endgrf sets the curve count back to 0.
        endgrf();
        EXPECT_EQ(s->legend_curve_count, 0);
    });
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

TEST(ContourLines, ConmatSpreadsTheMatrixOverItsRange)
{
    // conmat takes no coordinates, so the fields supply them for contur: f spans the whole axis
    // scaling, g the range from -2 to 2 that the second case hands to sursze.
    const Field f = paraboloid(13, 3.0);
    const Field g = paraboloid(13, 2.0);
    struct Case {
        const char *name;
        std::function<void()> conmat_call, contur_call;
    };
    const Case cases[] = {
        {"over the axis scaling", [&] { conmat(f.z.data(), 13, 13, 2.0); },
         [&] { contur(f.x.data(), 13, f.y.data(), 13, f.z.data(), 2.0); }},
        {"over the range of sursze",
         [&] {
             sursze(-2, 2, -2, 2);
             conmat(g.z.data(), 13, 13, 2.0);
         },
         [&] { contur(g.x.data(), 13, g.y.data(), 13, g.z.data(), 2.0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun a = run_contour([&](PlotState *) { c.conmat_call(); });
        const PlotRun b = run_contour([&](PlotState *) { c.contur_call(); });
        ASSERT_EQ(a.out, "");
        // Without this, two runs that both drew nothing would agree.
        ASSERT_FALSE(a.strokes.empty());
        ASSERT_EQ(a.strokes.size(), b.strokes.size());
        for (size_t k = 0; k < a.strokes.size(); ++k) {
            ASSERT_EQ(a.strokes[k].points.size(), b.strokes[k].points.size());
            for (size_t p = 0; p < a.strokes[k].points.size(); ++p)
                EXPECT_LT(dist(a.strokes[k].points[p], b.strokes[k].points[p]), 1e-6);
        }
    }
}

TEST(ContourLines, Refusals)
{
    const Field f = paraboloid(5, 1.0);
    // Far shorter than the sizes passed with it below: the case relies on the allocation failing
    // before the arrays are read.
    const double big[2] = {1, 2};
    struct Case {
        const char *name;
        std::function<void(PlotState *)> body;
        std::string out;
        // The legend count expected after the body: 0 where the call is refused by its parameter
        // or scaling checks, 1 where contur gets past them, even if it then draws nothing.
        int legend_entries;
    };
    const Case cases[] = {
        {"conmat with one row", [&](PlotState *) { conmat(f.z.data(), 5, 1, 0.5); },
         warning(2, "Incorrect parameter", "conmat", " 1"), 0},
        {"sursze with equal ends", [&](PlotState *) { sursze(1, 1, 0, 2); },
         warning(10, "Begin and end of scaling are equal", "sursze"), 0},
        {"a value that a logarithmic axis cannot show",
         [&](PlotState *s) {
             s->axis_scale_log[0] = 1;
             contur(f.x.data(), 5, f.y.data(), 5, f.z.data(), 0.5);
         },
         warning(27, "Non positive values for log scaling", "contur"), 0},
        {"contur2 checks its whole matrix",
         [&](PlotState *s) {
             s->axis_scale_log[1] = 1;
             std::vector<double> gx(25, 1.0), gy(25, 1.0);
             // Only the last of the 25 values is not positive, so a check that stopped early would
             // miss it.
             gy[24] = 0;
             contur2(gx.data(), gy.data(), f.z.data(), 5, 5, 0.5);
         },
         warning(27, "Non positive values for log scaling", "contur2"), 0},
        {"no memory for the visited mask: one warning per stroke",
         [&](PlotState *) {
             thkcrv(2);
             contur(big, 2000000000, big, 2000000000, big, 0.5);
         },
         warning(53, "Not enough memory", "contur") + warning(53, "Not enough memory", "contur"), 1},
        {"a single row draws nothing and says nothing",
         [&](PlotState *) { contur(f.x.data(), 5, f.y.data(), 1, f.z.data(), 0.5); }, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun run = run_contour([&](PlotState *s) {
            c.body(s);
            EXPECT_EQ(s->legend_curve_count, c.legend_entries);
        });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.strokes.empty());
    }
    // No axes are opened here, so contur is called at level 1 and must refuse.
    const PlotRun outside = run_plot([&](PlotState *) {
        contur(f.x.data(), 5, f.y.data(), 5, f.z.data(), 0.5);
        return 0;
    });
    EXPECT_EQ(outside.out, warning(3, "Incorrect level", "contur", " 1"));
}

TEST(ContourLines, CellsWithANaNAreHoles)
{
    // One NaN among 81 values: the cells around it are left out, so every
    // stroke is finite and no step is longer than a cell's diagonal (the
    // grid steps 0.5 apart, 100 plot units); the line around the hole
    // stops at it.
    const Field f = paraboloid(9, 2.0);
    // Grid points i * 9 + j: the centre (40), a corner (0) and an inner point off the centre (32).
    for (int at : {4 * 9 + 4, 0, 3 * 9 + 5}) {
        SCOPED_TRACE(at);
        std::vector<double> z = f.z;
        z[static_cast<std::size_t>(at)] = std::nan("");
        const PlotRun run = run_contour([&](PlotState *) {
            for (double lev : {0.3, 1.7, 3.1, 6.0}) contur(f.x.data(), 9, f.y.data(), 9, z.data(), lev);
        });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.strokes.empty());
        double longest = 0;
        bool finite = true;
        for (const Stroke &st : run.strokes)
            for (size_t k = 0; k < st.points.size(); ++k) {
                // Finiteness needs its own flag: std::max(longest, NaN) keeps longest, so a NaN
                // step would not show in the length check.
                finite = finite && std::isfinite(st.points[k].first) && std::isfinite(st.points[k].second);
                if (k > 0) longest = std::max(longest, dist(st.points[k - 1], st.points[k]));
            }
        EXPECT_TRUE(finite);
        EXPECT_LE(longest, 100 * std::sqrt(2.0) + 1);
    }
}

TEST(ContourLines, FillSinkFillsClosedLinesOnly)
{
    // The sink of shaded contours: a line whose ends meet is filled with
    // the current colour; lines that end on the grid boundary are not.
    const Field f = paraboloid(21, 2.0);
    auto fill = [&](double zlev) {
        return run_contour([&](PlotState *s) {
            std::vector<double> bx(25000), by(25000);
            // The state only borrows these vectors. The pointers are cleared again before the
            // lambda returns, because the vectors die with it and the state would be left pointing
            // at freed memory.
            s->contour_fill_buffers[0] = bx.data();
            s->contour_fill_buffers[1] = by.data();
            s->contour_fill_point_count = 0;
            s->contour_fill_polygon_mode = 1;
            setclr(70);
            shdpat(16);
            contu1(s, f.x.data(), 21, f.y.data(), 21, f.z.data(), zlev);
            s->contour_fill_polygon_mode = 0;
            s->contour_fill_buffers[0] = s->contour_fill_buffers[1] = nullptr;
        });
    };
    const PlotRun closed = fill(1.7);
    ASSERT_EQ(closed.out, "");
    bool middle = false;
    // The contour itself runs far from (1100, 1000), so only a fill stroke in colour 70 can pass
    // within 2 units of it.
    for (const Stroke &st : closed.strokes) middle |= st.colour == 70 && to_polyline(st.points, {1100, 1000}) < 2;
    EXPECT_TRUE(middle) << "the middle of the closed line is filled";
    // This box begins 300 plot units, or 1.5 user units, above the centre. The line at 1.7 reaches
    // only about sqrt(1.7) = 1.3 units, so ink here would mean that the fill had spilled over the
    // line.
    const Box outer = ink_within(closed.strokes, 500, 400, 1700, 700);
    EXPECT_TRUE(outer.empty());
    // On a grid from -2 to 2 the level 5 is passed only near the corners, so its lines end on the
    // boundary and do not close.
    const PlotRun open = fill(5.0);
    EXPECT_TRUE(open.strokes.empty()) << "the arcs in the corners stay unfilled";
}

} // namespace
