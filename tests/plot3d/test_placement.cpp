// Object placement and the 3D data checks: the direction matrix of tubes
// and cones, the placement of modelled objects, the closest point of two
// lines, the inside test of solids, the checks of 3D curve data, the
// orientation of projected triangles and autres3d.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

void apply(const double m[3][4], const double p[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
}

TEST(Placement, DirectionMatrixAlongTheVertical)
{
    double m[3][4];
    qqtrfm3d(1, 2, 3, 1, 2, 7, 4, m);
    const double up[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -2}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(m[i][k], up[i][k], 1e-15) << i << k;
    // Downwards: X and Z reversed.
    qqtrfm3d(0, 0, 0, 0, 0, -2, 2, m);
    const double down[3][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 1}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(m[i][k], down[i][k], 1e-15) << i << k;
}

// For any direction the rotation part is orthonormal and takes Z to the
// unit direction from point 1 to point 2.
TEST(Placement, DirectionMatrixForRandomSegments)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> coord(-3, 3);
    for (int n = 0; n < 200; ++n) {
        double p1[3], p2[3], d[3];
        for (int i = 0; i < 3; ++i) {
            p1[i] = coord(gen);
            p2[i] = coord(gen);
            d[i] = p2[i] - p1[i];
        }
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double m[3][4];
        qqtrfm3d(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], len, m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i][2], d[i] / len, 1e-12);
            EXPECT_NEAR(m[i][3], -d[i] / 2, 1e-12);
            for (int j = 0; j < 3; ++j) {
                const double dot = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
                EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-12);
            }
        }
    }
}

// A length a little short of the rise (single precision, say) puts the
// cosine past 1: the angle is then 0, not NaN.
TEST(Placement, DirectionMatrixWithRoundedLength)
{
    double m[3][4];
    qqtrfm3d(0, 0, 0, 0, 0, 0.7, static_cast<float>(0.7), m);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(m[i][k])) << i << k;
    EXPECT_NEAR(m[2][2], 1, 1e-12);
    qqtrfm3d(0, 0, 0.7, 0, 0, 0, static_cast<float>(0.7), m);
    EXPECT_NEAR(m[2][2], -1, 1e-12);
    // A horizontal direction whose cosine rounds past 1.
    qqtrfm3d(0, 0, 0, 1e-300, 1e-320, 0, 1e-300, m);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(m[i][k])) << i << k;
}

TEST(Placement, ApplyingAMatrix)
{
    double m[3][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 2, 3}};
    double x[2] = {1, 0}, y[2] = {0, 1}, z[2] = {0, 1};
    qqtrfp3d(x, y, z, 2, m);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(z[0], 3);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(y[1], 2);
    EXPECT_EQ(z[1], 5);
}

// Object rotations about X, then Y, then Z, the shift, then the user
// transformation.
TEST(Placement, PlacingAnObject)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        double x[1] = {1}, y[1] = {0}, z[1] = {0};
        rot3d(0, 90, 90);  // X to -Z by Y, -Z stays under Z
        qqtrf3d(s, x, y, z, 1, 0.5, 0, 0);
        std::printf("%.6f %.6f %.6f\n", x[0], y[0], z[0]);
        x[0] = 0, y[0] = 1, z[0] = 0;
        rot3d(90, 0, 90);  // Y to Z by X; Z stays under Z
        tr3scl(2, 2, 2);
        qqtrf3d(s, x, y, z, 1, 0, 0, 0.25);
        std::printf("%.6f %.6f %.6f\n", x[0], y[0], z[0]);
        qqtrf3d(s, x, y, z, 0, 9, 9, 9);
        std::printf("%.6f\n", x[0]);
        return 0;
    });
    EXPECT_EQ(r.out, "0.500000 -0.000000 -1.000000\n0.000000 0.000000 2.500000\n0.000000\n");
}

TEST(Placement, ClosestPointOfTwoLines)
{
    double x, y, z;
    qqcut3d(0, 0, 0, 2, 0, 0, 1, -1, 1, 1, 1, 1, &x, &y, &z);
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    EXPECT_NEAR(z, 0, 1e-15);
    qqcut3d(0, 0, 0, 1, 1, 1, 0, 1, 0, 2, 3, 2, &x, &y, &z);  // parallel
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 1);
}

TEST(Placement, SolidsInsideTheBox)
{
    const PlotRun r = run_plot([](PlotState *s) {
        axis3d(2, 4, 1);
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        std::printf("%d %d %d %d %d\n", qqcsph3d(s, 0, 0, 0, 0.5), qqcsph3d(s, 0.5, 1.5, 0, 0.5),
                    qqcsph3d(s, 0.6, 0, 0, 0.5), qqcsph3d(s, 0, 0, 0, 0.51), qqcsph3d(s, 0, NAN, 0, 0.1));
        tr3scl(1, 1, 1);
        std::printf("%d\n", qqcsph3d(s, 0, 0, 0, 0.1));
        return 0;
    });
    EXPECT_EQ(r.out, "1 1 0 0 0\n0\n");
}

// The range report, the NaN count and the switches that govern them.
TEST(Placement, DataChecksOfCurves)
{
    const PlotRun r = run_plot([](PlotState *s) {
        scale("LOG", "Z");
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 2, 0, 1);
        const double x[] = {0, 11, NAN, 5, -0.5};
        const double y[] = {0, 0, 0, 5, 0};
        const double z[] = {1, 100, 1, 101, 0.5};
        chksc3(s, x, y, z, 5);
        std::printf("nan %d range %d\n", s->msg_nan_count, s->msg_range_count);
        nancrv("ON");
        nochek();
        chksc3(s, x, y, z, 5);
        std::printf("nan %d range %d\n", s->msg_nan_count, s->msg_range_count);
        std::printf("log %d\n", jqqlg3(s, x, y, z, 5));
        return 0;
    });
    const char *report = " <<<< (%s) out of axis scaling in graf3d!\n";
    auto line = [&](const char *numbers) {
        char text[200];
        std::snprintf(text, sizeof text, report, numbers);
        return std::string(text);
    };
    EXPECT_EQ(r.out, line("  1.1000e+01 /  0.0000e+00 /  1.0000e+02") + line("  5.0000e+00 /  5.0000e+00 /  1.0100e+02") +
                         line(" -5.0000e-01 /  0.0000e+00 /  5.0000e-01") + "nan 0 range 3\nnan 1 range 3\nlog 0\n");
}

TEST(Placement, LogChecksStopAtTheFirstAxis)
{
    PlotState *s = record_at_level(3);
    s->axis_log_replace_on = 0;
    const double ok[] = {1, 2}, bad[] = {1, 0};
    s->axis_scale_log[0] = 0;
    s->axis_scale_log[1] = 1;
    s->axis_scale_log[2] = 1;
    const std::string out = capture_stdout([&] {
        std::printf("%d ", jqqlg3(s, bad, ok, ok, 2));
        std::printf("%d ", jqqlg3(s, ok, bad, bad, 2));
        std::printf("%d\n", jqqlg3(s, ok, ok, bad, 2));
    });
    const std::string w27 = warning(27, "Non positive values for log scaling", "test");
    EXPECT_EQ(out, "0 " + w27 + "1 " + w27 + "1\n");
    s->axis_scale_log[1] = s->axis_scale_log[2] = 0;
}

TEST(Placement, CurveGaps)
{
    PlotState *s = record_at_level(3);
    s->curve_gap_on[0] = 1;
    s->curve_gap_limit[0] = 0.5;
    s->curve_gap_on[1] = 0;
    s->curve_gap_on[2] = 1;
    s->curve_gap_limit[2] = 2;
    EXPECT_EQ(jqqgap3(s, 1, 1.5, 0, 0, 0, 0), 0);  // exactly the limit: connected
    EXPECT_EQ(jqqgap3(s, 1, 1.5001, 0, 0, 0, 0), 1);
    EXPECT_EQ(jqqgap3(s, 0, 0, 0, 100, 0, 0), 0);  // Y gaps are off
    EXPECT_EQ(jqqgap3(s, 0, 0, 0, 0, 3, 0.9), 1);
    s->curve_gap_on[0] = s->curve_gap_on[2] = 0;
}

// The orientation of a projected triangle: counter-clockwise on the page
// (y downwards) as seen from the default view gives a negative area.
TEST(Placement, OrientationOfProjectedTriangles)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        const double x[3] = {-1, 1, 1}, y[3] = {-1, -1, 1}, z[3] = {1, 1, 1};
        const double xr[3] = {1, 1, -1}, yr[3] = {1, -1, -1};
        const double xl[3] = {0, 0, 0}, yl[3] = {0, 0, 0};
        std::printf("%d %d %d\n", jqqfce3d(s, x, y, z), jqqfce3d(s, xr, yr, z), jqqfce3d(s, xl, yl, z));
        return 0;
    });
    EXPECT_EQ(r.out, "0 1 1\n");
}

TEST(Placement, Autres3d)
{
    const PlotRun r = run_plot([](PlotState *s) {
        autres3d(2, 10000, 50);
        std::printf("%d %d %d mode %d\n", s->obj3d_symbol_grid_n[0], s->obj3d_symbol_grid_n[1],
                    s->obj3d_symbol_grid_n[2], s->obj3d_symbol_size_mode);
        s->obj3d_symbol_size_mode = 0;
        autres3d(1, 5, 10001);
        std::printf("%d %d %d mode %d\n", s->obj3d_symbol_grid_n[0], s->obj3d_symbol_grid_n[1],
                    s->obj3d_symbol_grid_n[2], s->obj3d_symbol_size_mode);
        vxlfin();
        autres3d(3, 3, 3);
        return 0;
    });
    EXPECT_EQ(r.out, "2 10000 50 mode 2\n" + warning(2, "Incorrect parameter", "autres3d", " 1") +
                         warning(2, "Incorrect parameter", "autres3d", " 10001") + "2 10000 50 mode 0\n" +
                         warning(3, "Incorrect level", "autres3d", " 0"));
}

} // namespace
