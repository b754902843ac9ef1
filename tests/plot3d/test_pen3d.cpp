// The 3D pen: clipping to the box, to the view volume and none, on the
// text metafile; points that are not finite; the z-buffer path; the
// segment and polygon clippers against an independent numpy and scipy
// reference; the public pen routines and their refusals.
#include <gtest/gtest.h>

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

// A 3D axis system that draws no axes of its own.
void graf3d_plain()
{
    nograf();
    graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
}

struct P3 {
    double x, y, z;
};

// A pen operation: a move (strt3d) or a draw (conn3d) to an absolute
// point, or a switch to another clipping mode.
struct PenOp {
    int kind;  // 0 move, 1 draw, 2 clip3d(mode)
    P3 p;
    const char *mode;
};

struct ClipCase {
    const char *what;
    std::function<void(PlotState *)> setup;
    std::vector<PenOp> ops;
    std::vector<std::vector<P3>> expected;  // the polylines, absolute points
};

PenOp mv(double x, double y, double z) { return {0, {x, y, z}, nullptr}; }
PenOp ln(double x, double y, double z) { return {1, {x, y, z}, nullptr}; }
PenOp mode(const char *m) { return {2, {0, 0, 0}, m}; }

// The point along the camera's right direction at distance d from the
// centre of the box, for the default view point (4, -5, 4): a line through
// such points runs across the picture at the height of the centre.
P3 across(double d)
{
    const double r = std::hypot(4.0, 5.0);
    return {d * 5 / r, d * 4 / r, 0};
}

TEST(Pen3d, ClippingOnTheTextMetafile)
{
    const double inf = INFINITY;
    // The crossing of the default view volume by the line across the
    // picture: the right-hand distance that lands on the border of the
    // square (x / w = +-1), with w = tan(half angle) * depth.
    const double depth = std::sqrt(16.0 + 25.0 + 16.0);
    const double edge = 0.25 * depth;
    const std::vector<ClipCase> cases = {
        {"WORL: the box ends the segment at its face", nullptr, {mv(0, 0, 0), ln(2, 0, 0)}, {{{0, 0, 0}, {1, 0, 0}}}},
        {"WORL: leaving and coming back starts again at the entry",
         nullptr,
         {mv(0, 0, 0), ln(2, 0, 0), ln(2, 0.5, 0), ln(0, 0.5, 0), ln(0, 0.5, 0.5)},
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0.5, 0}, {0, 0.5, 0}, {0, 0.5, 0.5}}}},
        {"WORL: both ends beyond one face", nullptr, {mv(1.5, 0, 0), ln(2, 1, 0.5)}, {}},
        {"WORL: a segment on a face is inside", nullptr, {mv(1, -1, 0), ln(1, 1, 1)}, {{{1, -1, 0}, {1, 1, 1}}}},
        {"WORL: through two opposite edges", nullptr, {mv(-2, -2, 0.5), ln(2, 2, 0.5)}, {{{-1, -1, 0.5}, {1, 1, 0.5}}}},
        {"WORL: a start outside begins at the entry", nullptr, {mv(0, 0, 3), ln(0, 0, 0)}, {{{0, 0, 1}, {0, 0, 0}}}},
        {"NONE: nothing is clipped", [](PlotState *) { clip3d("NONE"); }, {mv(0, 0, 0), ln(2, 0, 0)},
         {{{0, 0, 0}, {2, 0, 0}}}},
        {"EYE: a crossing segment between its entry and exit", [](PlotState *) { clip3d("eye"); },
         {mv(across(-20).x, across(-20).y, 0), ln(across(20).x, across(20).y, 0)},
         {{across(-edge), across(edge)}}},
        {"EYE: inside the volume but outside the box", [](PlotState *) { clip3d("EYE"); }, {mv(0, 0, 0), ln(1.5, 0, 0)},
         {{{0, 0, 0}, {1.5, 0, 0}}}},
        {"the user transformation first", [](PlotState *) { tr3scl(0.5, 1, 1); }, {mv(0, 0, 0), ln(2, 0, 0)},
         {{{0, 0, 0}, {1, 0, 0}}}},
        {"not a number: no line to or from the point",
         nullptr,
         {mv(0, 0, 0), ln(NAN, 0, 0), ln(0.5, 0.5, 0), ln(0.5, 0, 0.5), ln(0, inf, 0), ln(0, 0, 0)},
         {{{0.5, 0.5, 0}, {0.5, 0, 0.5}}}},
        {"not a number in EYE", [](PlotState *) { clip3d("EYE"); },
         {mv(NAN, 0, 0), ln(0.5, 0.5, 0), ln(0.5, 0, 0.5), ln(-inf, 0, 0), ln(0, 0, 0)}, {{{0.5, 0.5, 0}, {0.5, 0, 0.5}}}},
        {"not a number in NONE", [](PlotState *) { clip3d("NONE"); },
         {mv(0, 0, 0), ln(0, NAN, 0), ln(3, 0, 0), ln(3, 1, 0)}, {{{3, 0, 0}, {3, 1, 0}}}},
        {"NONE after a pen outside the box goes on from the new point",
         [](PlotState *) {},
         {mv(3, 0, 0), mode("NONE"), ln(0, 0, 2), ln(0, 1, 2)},
         {{{0, 0, 2}, {0, 1, 2}}}},
        {"z-buffer: the lines go to the z-buffer, not to the page",
         [](PlotState *s) { s->zbuf_active = 1; },
         {mv(0, 0, 0), ln(0.5, 0, 0), ln(2, 0, 0)},
         {}},
    };
    for (const ClipCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            graf3d_plain();
            if (c.setup) c.setup(s);
            for (const PenOp &op : c.ops) {
                if (op.kind == 0) strt3d(op.p.x, op.p.y, op.p.z);
                else if (op.kind == 1) conn3d(op.p.x, op.p.y, op.p.z);
                else clip3d(op.mode);
            }
            s->zbuf_active = 0;
            std::fflush(stdout);
            for (const auto &line : c.expected)
                for (const P3 &p : line) {
                    double xp, yp;
                    abs3pt(p.x, p.y, p.z, &xp, &yp);
                    std::printf("%.6f %.6f\n", xp, yp);
                }
            return 0;
        });
        std::istringstream in(r.out);
        ASSERT_EQ(r.strokes.size(), c.expected.size()) << c.what << "\n" << r.out;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            const Stroke &st = r.strokes[k];
            ASSERT_EQ(st.points.size(), c.expected[k].size()) << c.what << " polyline " << k;
            for (size_t i = 0; i < st.points.size(); ++i) {
                double x = NAN, y = NAN;
                in >> x >> y;
                EXPECT_NEAR(st.points[i].first, x, 0.6) << c.what << " polyline " << k << " point " << i;
                EXPECT_NEAR(st.points[i].second, y, 0.6) << c.what << " polyline " << k << " point " << i;
            }
        }
    }
}

// What the pen keeps: absolute points in WORL and NONE and under a
// z-buffer (where a move always counts as outside), clip coordinates in
// EYE; the count of coordinates outside the box in WORL.
TEST(Pen3d, PenState)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        const auto show = [s](const char *what) {
            std::printf("%s %.3f %.3f %.3f %.3f clipped %d\n", what, s->plot3d_pen_pos[0], s->plot3d_pen_pos[1],
                        s->plot3d_pen_pos[2], s->plot3d_pen_pos[3], s->plot3d_pen_clipped);
        };
        strt3d(2, -3, 0.5);
        show("WORL");
        tr3shf(1.5, 0, 0);  // user units: 0.5 absolute
        strt3d(0, 0, 0);
        show("shifted");
        tr3res();
        s->zbuf_active = 1;
        strt3d(0, 0, 0);
        show("z-buffer move");
        conn3d(0.5, 0.5, 0.5);
        show("z-buffer draw");
        s->zbuf_active = 0;
        clip3d("EYE");
        strt3d(0, 0, 0);
        double x, y, z, w;
        qqgsc3(s, 0, 0, 0, &x, &y, &z, &w);
        std::printf("%s\n", std::fabs(s->plot3d_pen_pos[3] - w) < 1e-12 && s->plot3d_pen_clipped == 0
                                ? "EYE keeps clip coordinates"
                                : "EYE wrong");
        clip3d("SIDE");
        std::printf("mode %d\n", s->plot3d_clip_mode);
        return 0;
    });
    EXPECT_EQ(r.out, "WORL 2.000 -3.000 0.500 1.000 clipped 2\nshifted 0.500 0.000 0.000 1.000 clipped 0\n"
                     "z-buffer move 0.000 0.000 0.000 1.000 clipped 1\n"
                     "z-buffer draw 0.500 0.500 0.500 1.000 clipped 1\nEYE keeps clip coordinates\n" +
                         warning(2, "Incorrect parameter", "clip3d", "SIDE") + "mode 1\n");
}

TEST(Pen3d, PublicRoutinesNeedA3dAxisSystem)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        strt3d(0, 0, 0);
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        conn3d(0, 0, 0);
        endgrf();
        graf3d_plain();
        polyl3(s, nullptr, nullptr, nullptr, 0);
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "strt3d", " 1") + warning(3, "Incorrect level", "conn3d", " 2"));
    EXPECT_TRUE(r.strokes.empty());
}

// polyl3 takes user coordinates and breaks the line at curve gaps; the
// colour it started with is selected again at the end.
TEST(Pen3d, PolylineInUserCoordinates)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        gapcrv(2);
        const double x[] = {-3, -1, 1.5, 3}, y[] = {0, 0, 0, 0}, z[] = {0, 0, 0, 0};
        polyl3(s, x, y, z, 4);
        for (double v : {-3.0, -1.0, 1.5, 3.0}) {
            double xp, yp;
            qqrel3(s, v, 0, 0, &xp, &yp);
            std::printf("%.6f %.6f\n", xp, yp);
        }
        return 0;
    });
    std::istringstream in(r.out);
    double p[4][2];
    for (auto &q : p) in >> q[0] >> q[1];
    ASSERT_EQ(r.strokes.size(), 2u) << r.out;
    EXPECT_TRUE(is_segment(r.strokes[0], p[0][0], p[0][1], p[1][0], p[1][1]));
    EXPECT_TRUE(is_segment(r.strokes[1], p[2][0], p[2][1], p[3][0], p[3][1]));
}

// ---- The clippers ------------------------------------------------------------------------

TEST(Pen3d, RegionsAndCrossings)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axis3d(2, 4, 6);
        graf3d_plain();
        const double pts[][3] = {{0, 0, 0}, {1, 2, 3}, {-1.0001, 2.0001, 0}, {5, -5, -5}, {NAN, 0, 0}};
        for (const auto &p : pts) {
            int cx, cy, cz;
            const int n = chkvl3(s, p[0], p[1], p[2], &cx, &cy, &cz);
            std::printf("%d%d%d %d\n", cx, cy, cz, n);
        }
        double a = 9, b = 9;
        int k = xycut3(0, 0, 1, 1, 1, 1, 2, &a, &b);
        std::printf("%d ", k);
        k = xycut3(3, 4, 2, 1, 1, 2, 2, &a, &b);
        std::printf("%d %g %g ", k, a, b);
        k = xzcut3(0, 0, 0, 2, 4, 6, 1, &a, &b);
        std::printf("%d %g %g ", k, a, b);
        k = yzcut3(0, 0, 0, 2, 4, 6, 1, &a, &b);
        std::printf("%d %g %g\n", k, a, b);
        std::printf("%d %d %d\n", qqcsc3(0, 0, 0.5, 1), qqcsc3(1.1, -1, 1, 1), qqcsc3(NAN, 0, 0, 1));
        std::printf("%d%d%d%d%d%d%d\n", qqpolc3d(1, 0, 0, 1, 1), qqpolc3d(1, 0, 0, 1, 2), qqpolc3d(0, 2, 0, 1, 3),
                    qqpolc3d(0, 2, 0, 1, 4), qqpolc3d(0, 0, 0, 1, 5), qqpolc3d(0, 0, 0, 1, 6),
                    qqpolc3d(0, 0, 0, 1, 9));
        // Segments that share an outside side of the view volume are gone;
        // one crossing it is cut to it.
        double x[2] = {-3, -2}, y[2] = {0, 0}, z[2] = {0.5, 0.5}, w[2] = {1, 1};
        std::printf("%d ", qqclp3(x, y, z, w));
        double x2[2] = {-3, 3}, y2[2] = {0, 0}, z2[2] = {0.5, 0.5}, w2[2] = {1, 1};
        k = qqclp3(x2, y2, z2, w2);
        std::printf("%d %g %g\n", k, x2[0], x2[1]);
        return 0;
    });
    EXPECT_EQ(r.out, "222 0\n222 0\n132 2\n311 3\n322 1\n"
                     "1 0 3 4 0 0.5 1.5 0 2 3\n0 1 1\n1110011\n0 1 -1 1\n");
}

// A long segment whose ends are far outside on several axes is cut at most
// once per face; rounding cannot make the loop run on.
TEST(Pen3d, SegmentClippingEndsAfterSixCuts)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        double x[2] = {-1e300, 1e300}, y[2] = {-3e299, 3e299}, z[2] = {1e-300, -1e-300};
        const int k = qqclp1(s, x, y, z);
        bool inside = true;
        for (int e = 0; e < 2; ++e)
            inside = inside && std::fabs(x[e]) <= 1 && std::fabs(y[e]) <= 1 && std::fabs(z[e]) <= 1;
        std::printf("%d %s\n", k, inside ? "inside" : "outside");
        double x2[2] = {-1.0 - 1e-15, 1e17}, y2[2] = {1.0 + 1e-15, -1e17}, z2[2] = {0.3, 0.3};
        std::printf("%d\n", qqclp1(s, x2, y2, z2) <= 1);
        double x3[2] = {0, INFINITY}, y3[2] = {0, 0}, z3[2] = {0, 0};
        std::printf("%d\n", qqclp1(s, x3, y3, z3));
        return 0;
    });
    EXPECT_EQ(r.out, "1 inside\n1\n0\n");
}

// A quadrilateral that reaches 9 vertices at the z >= -1 stage of the box
// clipping (and 7 at the end): with room for n + 6 vertices it is drawn,
// with the room of 8 it would be dropped.
TEST(Pen3d, PolygonsNeedingMoreThanEightVerticesAreKept)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        for (int cap : {8, 10}) {
            double x[10] = {1.2, 0, -1.2, 0}, y[10] = {0, 1.2, 0, -1.2}, z[10];
            for (int i = 0; i < 4; ++i) z[i] = -1.5 * x[i] - 1.3 * y[i] + 0.6;
            double rr[10] = {0}, g[10] = {0}, b[10] = {0};
            const int n = qqclp2(s, x, y, z, rr, g, b, 4, cap);
            std::printf("cap %d: %d\n", cap, n);
            for (int i = 0; i < n; ++i) {
                if (std::fabs(x[i]) > 1 || std::fabs(y[i]) > 1 || std::fabs(z[i]) > 1 + 1e-12 ||
                    std::fabs(z[i] + 1.5 * x[i] + 1.3 * y[i] - 0.6) > 1e-12)
                    std::printf("vertex %d off the box or the plane\n", i);
            }
        }
        return 0;
    });
    EXPECT_EQ(r.out, "cap 8: 0\ncap 10: 7\n");
}

// Vertex colours follow the cut while a z-buffer or image mode is active,
// interpolated by the distance along the edge.
TEST(Pen3d, PolygonColoursAtTheCut)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        for (int zbuf : {1, 0}) {
            s->zbuf_active = zbuf;
            double x[3] = {0, 3, 0}, y[3] = {0, 0, 0.5}, z[3] = {0, 0, 0};
            double rr[3] = {0, 0.9, 0}, g[3] = {1, 1, 1}, b[3] = {0.2, 0.2, 0.2};
            double xo[8], yo[8], zo[8], ro[8] = {-1, -1, -1, -1}, go[8], bo[8];
            const int n = qqclpedg(s, x, y, z, rr, g, b, 3, xo, yo, zo, ro, go, bo, 8, 1, 2);
            std::printf("%d:", n);
            for (int i = 0; i < n; ++i) std::printf(" (%g %g %g)", xo[i], yo[i], ro[i]);
            std::printf("\n");
        }
        s->zbuf_active = 0;
        return 0;
    });
    EXPECT_EQ(r.out, "4: (0 0 0) (1 0 0.3) (1 0.333333 0.3) (0 0.5 0)\n4: (0 0 -1) (1 0 -1) (1 0.333333 -1) (0 0.5 -1)\n");
}

// ---- Against numpy and scipy -------------------------------------------------------------

// A small generator of the same numbers on every run.
struct Lcg {
    unsigned long long v = 12345;
    double next(double lo, double hi)
    {
        v = v * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<double>(v >> 11) / 9007199254740992.0;
    }
};

// Random segments clipped to the box (WORL) and to the view volume (EYE)
// and projected, against a numpy clipper that works on its own.
TEST(Pen3d, ClippedSegmentsAgreeWithNumpy)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axis3d(2, 3, 1.5);
        view3d(3.5, -2, 2.5, "ABS");
        vclp3d(2.5, 7);
        graf3d_plain();
        std::printf("box %.17g %.17g %.17g\n", s->axis3d_box_len[0], s->axis3d_box_len[1], s->axis3d_box_len[2]);
        std::printf("centre %.17g %.17g %.17g\n", s->view3d_centre[0], s->view3d_centre[1], s->view3d_scale);
        for (const auto &row : s->view3d_matrix)
            std::printf("matrix %.17g %.17g %.17g %.17g\n", row[0], row[1], row[2], row[3]);
        Lcg rnd;
        for (int k = 0; k < 400; ++k) {
            double p[2][3];
            for (auto &q : p)
                for (double &c : q) c = rnd.next(-3, 3);
            std::printf("segment %.17g %.17g %.17g %.17g %.17g %.17g", p[0][0], p[0][1], p[0][2], p[1][0], p[1][1],
                        p[1][2]);
            double x[2] = {p[0][0], p[1][0]}, y[2] = {p[0][1], p[1][1]}, z[2] = {p[0][2], p[1][2]};
            if (qqclp1(s, x, y, z) == 1) {
                double a[2], b[2];
                project_abs3d(s, x[0], y[0], z[0], &a[0], &b[0]);
                project_abs3d(s, x[1], y[1], z[1], &a[1], &b[1]);
                std::printf(" world %.17g %.17g %.17g %.17g", a[0], b[0], a[1], b[1]);
            } else {
                std::printf(" world none");
            }
            double cx[2], cy[2], cz[2], cw[2];
            for (int e = 0; e < 2; ++e) qqgsc3(s, p[e][0], p[e][1], p[e][2], &cx[e], &cy[e], &cz[e], &cw[e]);
            if (qqclp3(cx, cy, cz, cw) == 1) {
                std::printf(" eye");
                for (int e = 0; e < 2; ++e)
                    std::printf(" %.17g %.17g", s->view3d_centre[0] + s->view3d_scale * cx[e] / cw[e],
                                s->view3d_centre[1] - s->view3d_scale * cy[e] / cw[e]);
            } else {
                std::printf(" eye none");
            }
            std::printf("\n");
        }
        return 0;
    });
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/plot3d/clip_reference.py", r.out, lines)) << "numpy did not run";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "segments 400 world 400 eye 400") << lines[1];
    double worst = 1;
    std::istringstream(lines[1].substr(lines[1].find(' ') + 1)) >> worst;
    EXPECT_LT(worst, 1e-6) << lines[1];
}

// Random convex polygons in random planes clipped to the box: the areas
// agree with scipy's intersection of half-planes.
TEST(Pen3d, ClippedPolygonAreasAgreeWithScipy)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axis3d(2, 1, 1.5);
        graf3d_plain();
        std::printf("box %.17g %.17g %.17g\n", s->axis3d_box_len[0], s->axis3d_box_len[1], s->axis3d_box_len[2]);
        Lcg rnd;
        for (int k = 0; k < 200; ++k) {
            // n points on an ellipse around a centre near the box, in a
            // random plane: a convex polygon.
            const int n = 3 + k % 10;
            double c[3], u[3], v[3];
            for (double &q : c) q = rnd.next(-1.2, 1.2);
            for (double &q : u) q = rnd.next(-2, 2);
            for (double &q : v) q = rnd.next(-2, 2);
            std::vector<double> t(n);
            for (int i = 0; i < n; ++i) t[i] = 2 * M_PI * (i + rnd.next(0.05, 0.95)) / n;
            std::vector<double> x(n + 6), y(n + 6), z(n + 6), rr(n + 6), g(n + 6), b(n + 6);
            std::printf("polygon");
            for (int i = 0; i < n; ++i) {
                x[i] = c[0] + u[0] * std::cos(t[i]) + v[0] * std::sin(t[i]);
                y[i] = c[1] + u[1] * std::cos(t[i]) + v[1] * std::sin(t[i]);
                z[i] = c[2] + u[2] * std::cos(t[i]) + v[2] * std::sin(t[i]);
                std::printf(" %.17g %.17g %.17g", x[i], y[i], z[i]);
            }
            const int m = qqclp2(s, x.data(), y.data(), z.data(), rr.data(), g.data(), b.data(), n, n + 6);
            std::printf("\nclipped");
            for (int i = 0; i < m; ++i) std::printf(" %.17g %.17g %.17g", x[i], y[i], z[i]);
            std::printf("\n");
        }
        return 0;
    });
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/plot3d/clip_area_reference.py", r.out, lines)) << "scipy did not run";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "polygons 200 agree 200");
}

} // namespace
