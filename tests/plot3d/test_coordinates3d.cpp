// The 3D coordinate routines: user to absolute and plot coordinates, the
// user transformation in them, the page-origin flip, the round trips
// between them, and their levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "vexlar.h"

namespace {

void graf3d_x_0_10() { graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1); }

TEST(Coordinates3d, UserToAbsolute)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf3d_x_0_10();
        std::printf("%g %g %g %g\n", x3dpos(5, 0, 0), x3dpos(10, 0, 0), y3dpos(0, -5, 0), z3dpos(0, 0, 0.25));
        tr3shf(5, 0, 0);
        std::printf("%g %g\n", x3dpos(5, 0, 0), x3dpos(10, 0, 0));
        double x = 9, y = 9, z = 9;
        pos3pt(10, 5, 1, &x, &y, &z);
        std::printf("%g %g %g\n", x, y, z);
        return 0;
    });
    EXPECT_EQ(r.out, "0 1 -1 -0.5\n1 2\n2 1 1\n");
}

// x3drel is x3dabs of the absolute point; rel3pt gives both; everything
// agrees with the internal projection and, on a log axis, the inverse
// conversion returns the user point.
TEST(Coordinates3d, RoundTrips)
{
    const PlotRun r = run_plot([](PlotState *s) {
        scale("LOG", "Z");
        view3d(-30, 25, 7, "ANGL");
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, -1, 2, -1, 1);
        tr3rot(10, -20, 30);
        tr3shf(1, 2, 0.5);
        int bad = 0;
        const double pts[][3] = {{0, 0, 1}, {10, 5, 100}, {3.3, -4.1, 0.2}, {7, 2, 31.6}};
        for (const auto &p : pts) {
            double xa, ya, za, xp, yp;
            pos3pt(p[0], p[1], p[2], &xa, &ya, &za);
            rel3pt(p[0], p[1], p[2], &xp, &yp);
            const double ax = x3dabs(xa, ya, za), ay = y3dabs(xa, ya, za);
            const double rx = x3drel(p[0], p[1], p[2]), ry = y3drel(p[0], p[1], p[2]);
            double bx, by;
            abs3pt(xa, ya, za, &bx, &by);
            if (ax != xp || ay != yp || rx != xp || ry != yp || bx != xp || by != yp) {
                std::printf("plot %g %g %g: %g %g %g %g %g %g %g %g\n", p[0], p[1], p[2], xp, yp, ax, ay, rx, ry, bx,
                            by);
                ++bad;
            }
            if (x3dpos(p[0], p[1], p[2]) != xa || y3dpos(p[0], p[1], p[2]) != ya || z3dpos(p[0], p[1], p[2]) != za)
                ++bad;
            // Without the user transformation, qqusr3 inverts qqpos3.
            double qa, qb, qc, u, v, w;
            qqpos3(s, p[0], p[1], p[2], &qa, &qb, &qc);
            qqusr3(s, qa, qb, qc, &u, &v, &w);
            if (std::fabs(u - p[0]) > 1e-12 || std::fabs(v - p[1]) > 1e-12 || std::fabs(w - p[2]) > 1e-12 * p[2]) {
                std::printf("user %g %g %g -> %g %g %g\n", p[0], p[1], p[2], u, v, w);
                ++bad;
            }
        }
        std::printf("bad %d\n", bad);
        return 0;
    });
    EXPECT_EQ(r.out, "bad 0\n");
}

// With the page origin at the bottom the Y results are page_height minus
// those of the default origin; X stays.
TEST(Coordinates3d, PageOriginAtTheBottom)
{
    double top[4] = {}, bottom[4] = {};
    for (double *out : {top, bottom}) {
        const bool flip = out == bottom;
        const PlotRun r = run_plot([&](PlotState *) {
            if (flip) pagorg("BOTTOM");
            graf3d_x_0_10();
            double x, y;
            rel3pt(2, 3, 0.5, &x, &y);
            std::printf("%.9f %.9f %.9f %.9f\n", x, y, x3dabs(0.3, -0.2, 0.9), y3dabs(0.3, -0.2, 0.9));
            return 0;
        });
        std::sscanf(r.out.c_str(), "%lf %lf %lf %lf", &out[0], &out[1], &out[2], &out[3]);
    }
    EXPECT_DOUBLE_EQ(bottom[0], top[0]);
    EXPECT_NEAR(bottom[1], 2099 - top[1], 1e-9);
    EXPECT_DOUBLE_EQ(bottom[2], top[2]);
    EXPECT_NEAR(bottom[3], 2099 - top[3], 1e-9);
    EXPECT_GT(top[1], 0);
}

TEST(Coordinates3d, LevelsAndAxisSystems)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        std::printf("%g\n", x3dpos(1, 2, 3));
        double x = 7, y = 7;
        rel3pt(1, 2, 3, &x, &y);
        std::printf("%g %g\n", x, y);
        endgrf();
        graf3(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        std::printf("%g\n", y3drel(1, 2, 3));
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "x3dpos", " 2") + "0\n" +
                         warning(3, "Incorrect level", "rel3pt", " 2") + "7 7\n" +
                         warning(35, "Confusion of graf3d and graf3", "y3drel") + "0\n");
}

// abs3pt works at every level with the last projection; before the first
// 3D axis system it has none.
TEST(Coordinates3d, Abs3ptBeforeAnyAxisSystem)
{
    const PlotRun r = run_plot([](PlotState *) {
        double x = 7, y = 7;
        abs3pt(0, 0, 0, &x, &y);
        std::printf("%g %g\n", x, y);
        graf3d_x_0_10();
        endgrf();
        vxlfin();
        abs3pt(0, 0, 0, &x, &y);
        std::printf("%g %g\n", x, y);
        return 0;
    });
    EXPECT_EQ(r.out, warning(35, "Confusion of graf3d and graf3", "abs3pt") + "0 0\n1484 1099\n");
}

} // namespace
