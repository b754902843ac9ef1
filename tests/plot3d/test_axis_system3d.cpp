// The 3D axis system: graf3d with its refusals and levels, the camera in
// absolute coordinates (default, USER, ANGL, warning 33), the view matrix
// against an independent numpy camera for a table of views, the
// orthographic scale and the clipping distances, the box edges, the planes
// of the box and the check that 3D drawers make first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Default page (2969 x 2099): axes of 1980 x 1400 with the lower left
// corner at (494, 1799): the picture is centred at (1484, 1099) with a
// scale of 700.
constexpr double kCx = 1484, kCy = 1099, kScale = 700;

void graf3d_plain() { graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1); }

void print3(const char *what, const double *v) { std::printf("%s %.6f %.6f %.6f\n", what, v[0], v[1], v[2]); }

TEST(AxisSystem3d, DefaultCameraAndTheCentreOfTheBox)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        std::printf("level %d type %d\n", s->plot_level, s->axis_system_type);
        print3("eye", s->view3d_eye);
        print3("focus", s->view3d_focus);
        std::printf("mode %d scale %.1f centre %.1f %.1f\n", s->view3d_eye_mode, s->view3d_scale,
                    s->view3d_centre[0], s->view3d_centre[1]);
        double xp, yp;
        rel3pt(0, 0, 0, &xp, &yp);
        std::printf("origin %.9f %.9f\n", xp, yp);
        endgrf();
        std::printf("level %d\n", s->plot_level);
        // The projection stays in force after endgrf.
        abs3pt(0, 0, 0, &xp, &yp);
        std::printf("after %.9f %.9f\n", xp, yp);
        return 0;
    });
    EXPECT_EQ(r.out, "level 3 type 3\neye 4.000000 -5.000000 4.000000\nfocus 0.000000 0.000000 0.000000\n"
                     "mode 0 scale 700.0 centre 1484.0 1099.0\norigin 1484.000000000 1099.000000000\n"
                     "level 1\nafter 1484.000000000 1099.000000000\n");
}

struct EyeCase {
    const char *what;
    std::function<void()> set;
    std::string out;
};

// How graf3d places a view point given in each form, and what it keeps for
// a second graf3d in the same plot (with a box of other lengths).
TEST(AxisSystem3d, ViewPointsInEachForm)
{
    const std::string w33 = warning(33, "Incorrect viewpoint", "graf3d");
    const std::vector<EyeCase> cases = {
        {"automatic: follows the box", [] {}, "eye 4.000000 -5.000000 4.000000 mode 0\n"
                                              "eye 8.000000 -2.500000 6.000000 mode 0\n"},
        {"ANGL on the Y axis", [] { view3d(0, 0, 10, "ANGL"); },
         "eye 0.000000 10.000000 0.000000 mode 1\neye 0.000000 10.000000 0.000000 mode 1\n"},
        {"ANGL, lower case", [] { view3d(45, 30, 10, "angl"); },
         "eye 6.123724 6.123724 5.000000 mode 1\neye 6.123724 6.123724 5.000000 mode 1\n"},
        {"USER through the scaling", [] { view3d(20, 10, -2, "USER"); },
         "eye 3.000000 2.000000 -2.000000 mode 1\neye 3.000000 2.000000 -2.000000 mode 1\n"},
        {"USER at the box centre", [] { view3d(5, 0, 0, "USER"); },
         w33 + "eye 4.000000 -5.000000 4.000000 mode 1\neye 4.000000 -5.000000 4.000000 mode 1\n"},
        {"ABS inside the box", [] { view3d(0, 0, 0, "ABS"); },
         w33 + "eye 4.000000 -5.000000 4.000000 mode 1\neye 4.000000 -5.000000 4.000000 mode 1\n"},
        {"ABS on a face counts as inside", [] { view3d(1, 0.5, -1, "ABS"); },
         w33 + "eye 4.000000 -5.000000 4.000000 mode 1\neye 4.000000 -5.000000 4.000000 mode 1\n"},
        {"ABS just outside, then inside the longer box", [] { view3d(1.000001, 0.5, -1, "ABS"); },
         "eye 1.000001 0.500000 -1.000000 mode 1\n" + w33 + "eye 8.000000 -2.500000 6.000000 mode 1\n"},
    };
    for (const EyeCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            c.set();
            graf3d(0, 10, 0, 2, -5, 5, -5, 5, -1, 1, -1, 1);
            std::printf("eye %.6f %.6f %.6f mode %d\n", s->view3d_eye[0], s->view3d_eye[1], s->view3d_eye[2],
                        s->view3d_eye_mode);
            endgrf();
            axis3d(4, 1, 3);
            graf3d(0, 10, 0, 2, -5, 5, -5, 5, -1, 1, -1, 1);
            std::printf("eye %.6f %.6f %.6f mode %d\n", s->view3d_eye[0], s->view3d_eye[1], s->view3d_eye[2],
                        s->view3d_eye_mode);
            return 0;
        });
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

// Focus points and lights given in USER form map the range without taking
// logarithms, so on a log axis with exponents 0..2 the user value 1 (not
// 10) reaches the middle; the points drawn take the logarithm first.
TEST(AxisSystem3d, UserPointsOnALogAxis)
{
    const PlotRun r = run_plot([](PlotState *s) {
        scale("LOG", "X");
        vfoc3d(1, 0, 0, "USER");
        s->light_pos_mode[2] = 2;  // litpos(3, 1, 0, 0, "USER")
        s->light_pos[0][2] = 1;
        s->light_pos[1][2] = 0;
        s->light_pos[2][2] = 0;
        s->light_pos_mode[4] = 3;  // litpos(5, 90, 0, 3, "ANGL")
        s->light_pos[0][4] = 90;
        s->light_pos[1][4] = 0;
        s->light_pos[2][4] = 3;
        graf3d(0, 2, 0, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        print3("focus", s->view3d_focus);
        double xa, ya, za;
        qqpos3(s, 10, 0, 0, &xa, &ya, &za);
        std::printf("user 10 -> %.6f\n", xa);
        std::printf("light 3: %.6f %.6f %.6f mode %d\n", s->light_pos[0][2], s->light_pos[1][2],
                    s->light_pos[2][2], s->light_pos_mode[2]);
        std::printf("light 5: %.6f %.6f %.6f mode %d\n", s->light_pos[0][4], s->light_pos[1][4],
                    s->light_pos[2][4], s->light_pos_mode[4]);
        std::printf("light 1: %.6f %.6f %.6f mode %d\n", s->light_pos[0][0], s->light_pos[1][0],
                    s->light_pos[2][0], s->light_pos_mode[0]);
        std::printf("range %g %g\n", s->axis3d_true_range[0][0], s->axis3d_true_range[0][1]);
        return 0;
    });
    EXPECT_EQ(r.out, "focus 0.000000 0.000000 0.000000\nuser 10 -> 0.000000\n"
                     "light 3: 0.000000 0.000000 0.000000 mode 1\nlight 5: 3.000000 -0.000000 0.000000 mode 1\n"
                     "light 1: 4.000000 -5.000000 4.000000 mode 1\nrange 1 100\n");
}

struct GrafCase {
    const char *what;
    double v[12];
    std::string out;
};

TEST(AxisSystem3d, RefusalsLeaveLevelOne)
{
    const std::vector<GrafCase> cases = {
        {"zero step on Y", {0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1}, warning(9, "Step equal zero", "graf3d")},
        {"every axis is reported",
         {0, 1, 0, 0, 2, 2, 2, 1, 0, NAN, 0, 1},
         warning(9, "Step equal zero", "graf3d") + warning(10, "Begin and end of scaling are equal", "graf3d") +
             warning(2, "Incorrect parameter", "graf3d")},
    };
    for (const GrafCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            const double *v = c.v;
            graf3d(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
            std::printf("level %d type %d\n", s->plot_level, s->axis_system_type);
            box3d();
            tr3rot(10, 0, 0);
            return 0;
        });
        EXPECT_EQ(r.out, c.out + "level 1 type 0\n" + warning(3, "Incorrect level", "box3d", " 1") +
                             warning(3, "Incorrect level", "tr3rot", " 1"))
            << c.what;
    }
    // Only warnings: a start label outside the range and a step against it.
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d(0, 1, 2, 1, 0, 1, 0, 1, 1, 0, 0, 1);
        std::printf("level %d\n", s->plot_level);
        graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        std::printf("level %d\n", s->plot_level);
        return 0;
    });
    EXPECT_EQ(r.out, warning(12, "Startlabel out of scaling", "graf3d") +
                         warning(50, "Incorrect sign for step", "graf3d") + "level 3\n" +
                         warning(3, "Incorrect level", "graf3d", " 3") + "level 3\n");
}

// Automatic scaling replaces the values of the axes named in setscl, the Z
// axis included.
TEST(AxisSystem3d, AutomaticScalingOfTheZAxis)
{
    const PlotRun r = run_plot([](PlotState *s) {
        const double z[] = {0.3, 7.6, 2.0};
        setscl(z, 3, "Z");
        graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        const double *v = s->axis3d_scaling[2];
        std::printf("%g %g %g %g\n", v[0], v[1], v[2], v[3]);
        double a, e, o, st;
        getgrf(&a, &e, &o, &st, "Z");
        std::printf("%g %g %g %g\n", a, e, o, st);
        return 0;
    });
    EXPECT_EQ(r.out, "0.3 7.6 1 1\n0.3 7.6 1 1\n");
}

// ---- The view matrix against numpy ---------------------------------------------------------

struct Corner {
    double p[3], x, y, depth;
};
struct View {
    std::string line;
    int proj;
    double box[3];
    std::string eye_mode;
    double eye[3], focus[3], up, angle, near_clip, far_clip, width;
    std::vector<Corner> corners;
};

std::vector<View> reference_views()
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/plot3d/view_reference.py", "", lines)) return {};
    std::vector<View> views;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "view") {
            View v;
            v.line = line;
            std::string name;
            in >> name >> v.proj >> v.box[0] >> v.box[1] >> v.box[2] >> v.eye_mode >> v.eye[0] >> v.eye[1] >>
                v.eye[2] >> v.focus[0] >> v.focus[1] >> v.focus[2] >> v.up >> v.angle >> v.near_clip >>
                v.far_clip >> v.width;
            views.push_back(v);
        } else if (kind == "corner" && !views.empty()) {
            Corner c;
            in >> c.p[0] >> c.p[1] >> c.p[2] >> c.x >> c.y >> c.depth;
            views.back().corners.push_back(c);
        }
    }
    return views;
}

TEST(AxisSystem3d, ProjectedCornersAgreeWithNumpy)
{
    const std::vector<View> views = reference_views();
    ASSERT_EQ(views.size(), 10u) << "the numpy reference did not run";
    for (const View &v : views) {
        ASSERT_EQ(v.corners.size(), 8u) << v.line;
        const PlotRun r = run_plot([&](PlotState *s) {
            axis3d(v.box[0], v.box[1], v.box[2]);
            view3d(v.eye[0], v.eye[1], v.eye[2], v.eye_mode.c_str());
            vfoc3d(v.focus[0], v.focus[1], v.focus[2], "ABS");
            vup3d(v.up);
            if (v.angle != 0) vang3d(v.angle);
            vclp3d(v.near_clip, v.far_clip);
            proj3d(v.proj == 1 ? "ORTH" : "PERS");
            vscl3d(v.width);
            graf3d_plain();
            for (const Corner &c : v.corners) {
                double xp, yp, x, y, z, w;
                abs3pt(c.p[0], c.p[1], c.p[2], &xp, &yp);
                qqgsc3(s, c.p[0], c.p[1], c.p[2], &x, &y, &z, &w);
                std::printf("%.17g %.17g %.17g\n", (xp - kCx) / kScale, (yp - kCy) / kScale, z / w);
            }
            return 0;
        });
        std::istringstream got(r.out);
        for (const Corner &c : v.corners) {
            double x = NAN, y = NAN, depth = NAN;
            got >> x >> y >> depth;
            EXPECT_NEAR(x, c.x, 1e-9) << v.line << " corner " << c.p[0] << " " << c.p[1] << " " << c.p[2];
            EXPECT_NEAR(y, c.y, 1e-9) << v.line << " corner " << c.p[0] << " " << c.p[1] << " " << c.p[2];
            EXPECT_NEAR(depth, c.depth, 1e-9) << v.line << " corner " << c.p[0] << " " << c.p[1] << " " << c.p[2];
        }
    }
}

// The depth z / w of points at the distances d in front of an eye at
// (0, -10, 0) looking along +Y.
void print_depths(PlotState *s, std::initializer_list<double> distances)
{
    for (double d : distances) {
        double x, y, z, w;
        qqgsc3(s, 0, -10 + d, 0, &x, &y, &z, &w);
        std::printf("%.6f ", z / w);
    }
}

// The depth z / w runs from 0 at the front plane to 1 at the back plane
// (20 (d - 2) / (18 d) at distance d); without a back plane it is
// (d - 2) / d and approaches 1 only far away.
TEST(AxisSystem3d, DepthBetweenTheClippingPlanes)
{
    const PlotRun r = run_plot([](PlotState *s) {
        view3d(0, -10, 0, "ABS");
        vclp3d(2, 20);
        graf3d_plain();
        print_depths(s, {2.0, 11.0, 20.0});
        endgrf();
        vclp3d(2, -1);
        graf3d_plain();
        print_depths(s, {2.0, 20.0, 2e6});
        std::printf("\n");
        return 0;
    });
    EXPECT_EQ(r.out, "0.000000 0.909091 1.000000 0.000000 0.900000 0.999999 \n");
}

// A back plane kept from before that a new front plane passes leaves no
// depth range: the view then has no back plane instead of depths divided
// by zero or turned round.
TEST(AxisSystem3d, BackPlaneBeforeTheFrontPlane)
{
    const PlotRun r = run_plot([](PlotState *s) {
        view3d(0, -10, 0, "ABS");
        vclp3d(2, 7);
        vclp3d(8, 5);  // the front moves, the back is refused and stays at 7
        std::printf("clip %g %g\n", s->view3d_near_clip, s->view3d_far_clip);
        graf3d_plain();
        print_depths(s, {8.0, 10.0, 16.0});
        std::printf("\n");
        return 0;
    });
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "vclp3d") + "clip 8 7\n0.000000 0.200000 0.500000 \n");
}

// Orthographic projection: the divisor is 2 / width, so doubling vscl3d
// doubles the picture; proj3d works at level 1 only.
TEST(AxisSystem3d, OrthographicZoom)
{
    const PlotRun r = run_plot([](PlotState *s) {
        proj3d("ORTH");
        graf3d_plain();
        double x1, y1;
        abs3pt(1, -1, 1, &x1, &y1);
        std::printf("w %.3f\n", s->view3d_matrix[3][3]);
        proj3d("PERS");
        endgrf();
        vscl3d(2);
        graf3d_plain();
        double x2, y2;
        abs3pt(1, -1, 1, &x2, &y2);
        std::printf("ratio %.9f %.9f\n", (x2 - kCx) / (x1 - kCx), (y2 - kCy) / (y1 - kCy));
        return 0;
    });
    EXPECT_EQ(r.out, "w 2.000\n" + warning(3, "Incorrect level", "proj3d", " 3") + "ratio 2.000000000 2.000000000\n");
}

// A view point straight above the focus shows X to the right and Y up; one
// straight below looks up with X still to the right and positive depths.
// A unit at the distance 6 is 1 / (6 tan(half angle)) of the scale.
TEST(AxisSystem3d, ViewsAlongTheVertical)
{
    const PlotRun r = run_plot([](PlotState *s) {
        for (double z : {6.0, -6.0}) {
            view3d(0, 0, z, "ABS");
            graf3d_plain();
            double x0, y0, xx, yx, xy, yy, cx, cy, cz, w;
            abs3pt(0, 0, 0, &x0, &y0);
            abs3pt(1, 0, 0, &xx, &yx);
            abs3pt(0, 1, 0, &xy, &yy);
            qqgsc3(s, 0, 0, 0, &cx, &cy, &cz, &w);
            std::printf("x %+.0f %+.0f y %+.0f %+.0f w %s\n", xx - x0, yx - y0, xy - x0, yy - y0,
                        w > 0 ? "positive" : "not positive");
            endgrf();
        }
        return 0;
    });
    EXPECT_EQ(r.out, "x +467 +0 y +0 -467 w positive\nx +467 +0 y +0 +467 w positive\n");
}

// ---- Box edges, box planes and label settings --------------------------------------------

double dist(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

// The twelve edges, the user transformation left out.
TEST(AxisSystem3d, BoxEdges)
{
    double corner[8][2];
    const PlotRun r = run_plot([&](PlotState *s) {
        axis3d(2, 3, 1);
        nograf();
        graf3d_plain();
        tr3rot(30, 10, 0);
        box3d();
        std::printf("on %d\n", s->plot3d_user_matrix_on);
        for (int k = 0; k < 8; ++k) {
            double xp, yp;
            abs3pt(k & 1 ? 1 : -1, k & 2 ? 1.5 : -1.5, k & 4 ? 0.5 : -0.5, &xp, &yp);
            std::printf("%.6f %.6f\n", xp, yp);
        }
        endgrf();
        box3d();
        return 0;
    });
    std::istringstream in(r.out.substr(r.out.find('\n') + 1));
    for (auto &c : corner) in >> c[0] >> c[1];
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "on 1\n");
    EXPECT_NE(r.out.find(warning(3, "Incorrect level", "box3d", " 1")), std::string::npos) << r.out;
    // Corner k: bit 0 X, bit 1 Y, bit 2 Z.
    const int loop[10] = {0, 1, 3, 2, 0, 4, 5, 7, 6, 4};
    ASSERT_EQ(r.strokes.size(), 4u);
    ASSERT_EQ(r.strokes[0].points.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto &p = r.strokes[0].points[i];
        EXPECT_LT(dist(p.first, p.second, corner[loop[i]][0], corner[loop[i]][1]), 0.6) << i;
    }
    const int posts[3][2] = {{1, 5}, {3, 7}, {2, 6}};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(is_segment(r.strokes[1 + k], corner[posts[k][0]][0], corner[posts[k][0]][1],
                               corner[posts[k][1]][0], corner[posts[k][1]][1]))
            << k;
}

TEST(AxisSystem3d, PlanesOfTheBox)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        std::printf("level %d state %d plane", s->plot_level, s->plot3d_plane_state);
        for (double v : s->plot3d_plane) std::printf(" %g", v);
        std::printf("\n");
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);  // level 2: refused
        endgrf();
        grffin();
        std::printf("level %d type %d state %d\n", s->plot_level, s->axis_system_type, s->plot3d_plane_state);
        grffin();
        std::printf("level %d\n", s->plot_level);
        endgrf();
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        s->plot_level = 3;  // a level-3 system that is not 3D
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        s->plot_level = 2;
        return 0;
    });
    EXPECT_EQ(r.out, "level 1 state 1 plane -1 -1 -1 2 0 0 0 2 0\n" + warning(3, "Incorrect level", "grfini", " 2") +
                         "level 3 type 3 state 0\n" + warning(34, "No call to grfini before", "grffin") + "level 3\n" +
                         warning(35, "Confusion of graf3d and graf3", "grfini"));
}

// A 2D axis system opened on the bottom face: its lower edge runs along
// the front edge of the box, its right edge along the right one.
TEST(AxisSystem3d, TwoDimensionalOutputOnTheBottomFace)
{
    const PlotRun r = run_plot([](PlotState *) {
        nograf();
        graf3d_plain();
        const double c[3][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}};
        for (const auto &p : c) {
            double xp, yp;
            abs3pt(p[0], p[1], p[2], &xp, &yp);
            std::printf("%.6f %.6f\n", xp, yp);
        }
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        nograf();
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        rline(0, 0, 1, 0);
        rline(1, 0, 1, 1);
        endgrf();
        grffin();
        return 0;
    });
    double corner[3][2] = {};
    std::istringstream in(r.out);
    for (auto &c : corner) in >> c[0] >> c[1];
    ASSERT_EQ(r.strokes.size(), 2u) << r.out;
    EXPECT_TRUE(is_segment(r.strokes[0], corner[0][0], corner[0][1], corner[1][0], corner[1][1]));
    EXPECT_TRUE(is_segment(r.strokes[1], corner[1][0], corner[1][1], corner[2][0], corner[2][1]));
}

TEST(AxisSystem3d, LabelSettingsAndBoxLengths)
{
    const PlotRun r = run_plot([](PlotState *s) {
        labl3d("para");
        std::printf("mode %d\n", s->axis3d_label_mode);
        labl3d("SIDE");
        flab3d();
        std::printf("mode %d origin %d\n", s->axis3d_label_mode, s->axis3d_origin_label);
        axis3d(1, 0, 2);
        axis3d(1, 2, NAN);
        axis3d(1, 2.5, 3);
        print3("box", s->axis3d_box_len);
        return 0;
    });
    EXPECT_EQ(r.out, "mode 2\n" + warning(2, "Incorrect parameter", "labl3d", "SIDE") + "mode 2 origin 0\n" +
                         warning(2, "Incorrect parameter", "axis3d") + warning(2, "Incorrect parameter", "axis3d") +
                         "box 1.000000 2.500000 3.000000\n");
}

// nograf sets up the system and draws nothing; centring moves the origin,
// not the picture's centre.
TEST(AxisSystem3d, NografAndCentring)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        center();
        axspos(200, 1500);
        graf3d_plain();
        std::printf("level %d centre %.1f %.1f origin %d %d\n", s->plot_level, s->view3d_centre[0],
                    s->view3d_centre[1], s->origin_x, s->origin_y);
        return 0;
    });
    EXPECT_EQ(r.out, "level 3 centre 1190.0 800.0 origin 294 249\n");
    EXPECT_TRUE(r.strokes.empty());
}

// ---- The check of 3D drawers -----------------------------------------------------------

struct InitCase {
    const char *device;
    int smooth, mode, zbuffer;
    std::string out;
};

TEST(AxisSystem3d, PrerequisitesOfDrawers)
{
    const std::string w40 = warning(40, "File format and output device are incompatible", "test3d");
    const std::string m115 = warning(115, "No initialization of z-buffer", "test3d");
    const std::vector<InitCase> cases = {
        {"VXMF", 0, 1, 0, "0\n"},     {"VXMF", 1, 0, 0, w40 + "1\n"}, {"VXMF", 1, -1, 0, "0\n"},
        {"SVG", 1, 1, 0, w40 + "1\n"}, {"PNG", 1, 0, 0, "0\n"},       {"PNG", 1, 1, 0, m115 + "1\n"},
        {"PNG", 1, 1, 1, "0\n"},       {"PDF", 1, 1, 0, m115 + "1\n"}, {"POST", 1, 0, 0, "0\n"},
    };
    for (const InitCase &c : cases) {
        const PlotRun r = run_plot(
            [&](PlotState *s) {
                graf3d_plain();
                s->shade_surface_mode = c.smooth;
                s->zbuf_active = c.zbuffer;
                jqqlev(3, 3, "test3d");
                std::printf("%d\n", qqini3d(s, c.mode));
                s->zbuf_active = 0;
                return 0;
            },
            c.device);
        EXPECT_EQ(r.out, c.out) << c.device << " smooth " << c.smooth << " mode " << c.mode;
    }
    const PlotRun r = run_plot([](PlotState *s) {
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        jqqlev(2, 2, "test3d");
        std::printf("%d\n", qqini3d(s, -1));
        return 0;
    });
    EXPECT_EQ(r.out, warning(35, "Confusion of graf3d and graf3", "test3d") + "1\n");
}

// The pending polyline is flushed before a 3D drawer draws.
TEST(AxisSystem3d, DrawersFlushTheLinesBefore)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d_plain();
        strtpt(100, 100);
        connpt(200, 100);
        std::printf("%d ", s->line_buffer_n);
        EXPECT_EQ(qqini3d(s, 0), 0);
        std::printf("%d\n", s->line_buffer_n);
        return 0;
    });
    EXPECT_EQ(r.out, "2 0\n");
}

} // namespace
