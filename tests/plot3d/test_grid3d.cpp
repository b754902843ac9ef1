// 2D output on planes of the 3D box (corners against numpy, a plane of
// collinear points, shaded contours inside the face) and the grid lines
// on the faces behind the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Each axis runs from -3 to 3 in steps of 1 without being drawn, so the strokes a test reads come
// from its own calls. The seven labels per axis also set the number of grid lines.
void graf3d_plain()
{
    nograf();
    graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
}

// ---- Planes of the box -----------------------------------------------------------------

TEST(BoxPlanes, BottomFaceCornersAgreeWithNumpy)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf3d_plain();
        // The three points are P1, P2 and P3 of the bottom face: the 2D x axis runs from P1 to P2
        // and the y axis from P2 to P3. The fourth corner follows from these.
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        rline(0, 0, 1, 0);
        rline(1, 0, 1, 1);
        rline(1, 1, 0, 1);
        // With axes of 0 .. 1 over a box of -1 .. 1, (0.5, 0.25) lies at (0, -0.5, -1) and (0.5,
        // 0.75) at (0, 0.5, -1), the last two points sent to the reference.
        rline(0.5, 0.25, 0.5, 0.75);
        grffin();
        return 0;
    });
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/plot3d/project_reference.py",
                                        "eye 4 -5 4\ncentre 1484 1099 700\npoint -1 -1 -1\npoint 1 -1 -1\n"
                                        "point 1 1 -1\npoint -1 1 -1\npoint 0 -0.5 -1\npoint 0 0.5 -1\n",
                                        lines));
    ASSERT_EQ(lines.size(), 6u);
    double p[6][2];
    for (int k = 0; k < 6; ++k) std::istringstream(lines[k]) >> p[k][0] >> p[k][1];
    // Exactly four strokes, one per rline: the inner graf must add none, or the indices below
    // would no longer fit.
    ASSERT_EQ(r.strokes.size(), 4u) << r.out;
    // The first four reference points are listed in the order the lines run round the face, so
    // line k joins points k and k + 1.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(is_segment(r.strokes[k], p[k][0], p[k][1], p[k + 1][0], p[k + 1][1])) << k;
    EXPECT_TRUE(is_segment(r.strokes[3], p[4][0], p[4][1], p[5][0], p[5][1]));
}

// Three points on one line: every 2D point lands on that line.
TEST(BoxPlanes, CollinearPointsGiveALine)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf3d_plain();
        // P2 is the midpoint of P1 and P3, so both plane directions are (1, 0.5, 0) and the face
        // has no area. A 2D point (u, v) depends only on u + v.
        grfini(-1, -1, -1, 0, -0.5, -1, 1, 0, -1);
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        rline(0, 0, 1, 0);
        rline(1, 0, 1, 1);
        rline(0.2, 0.9, 0.7, 0.1);
        grffin();
        double x1, y1, x2, y2;
        // Projected in the child, where the axis system is still open; the parent only gets the
        // printed numbers.
        abs3pt(-1, -1, -1, &x1, &y1);
        abs3pt(1, 0, -1, &x2, &y2);
        std::printf("%.6f %.6f %.6f %.6f\n", x1, y1, x2, y2);
        return 0;
    });
    double x1, y1, x2, y2;
    std::istringstream(r.out) >> x1 >> y1 >> x2 >> y2;
    ASSERT_FALSE(r.strokes.empty());
    const double len = std::hypot(x2 - x1, y2 - y1);
    for (const Stroke &s : r.strokes)
        for (const auto &q : s.points) {
            // The cross product divided by the length of the base line is the distance of the
            // point from it in plot units.
            const double cross = ((x2 - x1) * (q.second - y1) - (y2 - y1) * (q.first - x1)) / len;
            EXPECT_LT(std::fabs(cross), 0.6) << q.first << " " << q.second;
        }
}

// Shaded contours on the wall y = 1 land inside the projected wall.
TEST(BoxPlanes, ShadedContoursStayInTheFace)
{
    const PlotRun r = run_plot([](PlotState *) {
        graf3d_plain();
        double face[4][2];
        // The corners go round the wall in order, which the edge loop below relies on when it
        // joins corner k to k + 1.
        const double c[4][3] = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
        for (int k = 0; k < 4; ++k) abs3pt(c[k][0], c[k][1], c[k][2], &face[k][0], &face[k][1]);
        grfini(-1, 1, -1, 1, 1, -1, 1, 1, 1);
        // Both axes run from 0 to 9, the range of the ten grid coordinates, so the shading fills
        // the wall up to its borders.
        graf(0, 9, 0, 3, 0, 9, 0, 3);
        double x[10], y[10], z[100], lev[6];
        for (int i = 0; i < 10; ++i) x[i] = y[i] = i;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) z[i * 10 + j] = std::sin(0.5 * i) * std::cos(0.4 * j);
        // Six levels from -0.9 to 0.85 in steps of 0.35, within the range -1 .. 1 of the sine and
        // cosine product.
        for (int k = 0; k < 6; ++k) lev[k] = -0.9 + 0.35 * k;
        conshd(x, 10, y, 10, z, lev, 6);
        grffin();
        for (const auto &f : face) std::printf("%.6f %.6f\n", f[0], f[1]);
        return 0;
    });
    double f[4][2];
    std::istringstream in(r.out);
    for (auto &q : f) in >> q[0] >> q[1];
    // An empty plot would have no point outside the wall, so a minimum number of strokes is
    // required first.
    ASSERT_GT(r.strokes.size(), 10u) << r.out;
    // Inside the convex quadrilateral: on the inner side of every edge.
    double area = 0;
    // Twice the signed area of the projected wall. Only its sign is used: it tells which way round
    // the corners appear on the page.
    for (int k = 0; k < 4; ++k) area += f[k][0] * f[(k + 1) % 4][1] - f[(k + 1) % 4][0] * f[k][1];
    const double sign = area > 0 ? 1 : -1;
    int outside = 0;
    for (const Stroke &s : r.strokes)
        for (const auto &q : s.points)
            for (int k = 0; k < 4; ++k) {
                const double *a = f[k], *b = f[(k + 1) % 4];
                const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
                const double c = ((b[0] - a[0]) * (q.second - a[1]) - (b[1] - a[1]) * (q.first - a[0])) / len;
                // Multiplied by the sign, distances are positive on the inner side of each edge.
                // Up to 1.5 plot units outside are allowed for rounding.
                if (c * sign < -1.5) ++outside;
            }
    EXPECT_EQ(outside, 0);
}

// ---- The grid on the box ---------------------------------------------------------------

// The six faces of the default box: P1, P2, P3 with the first direction
// P1 P2 and the second P2 P3.
struct Face {
    const char *name;
    double p[3][3];
};
const Face kFaces[6] = {
    {"bottom", {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}}}, {"top", {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}},
    {"x=-1", {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},   {"x=+1", {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}}},
    {"y=-1", {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},   {"y=+1", {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}}},
};

// In the child: the projected ends of the 14 grid lines of each face (7 in
// each direction, one per label step of -3..3), one face a line.
void print_face_lines()
{
    // Faces, directions and lines are printed in the order drawn_faces reads them; the two loops
    // must be changed together.
    for (const Face &f : kFaces) {
        for (int dir = 0; dir < 2; ++dir) {
            for (int k = 0; k < 7; ++k) {
                const double t = k / 6.0;
                double a[3], b[3];
                for (int i = 0; i < 3; ++i) {
                    const double e1 = f.p[1][i] - f.p[0][i], e2 = f.p[2][i] - f.p[1][i];
                    // Direction 0 steps along P1 P2 and draws parallel to P2 P3; direction 1 is
                    // the reverse. On the bottom face, direction 0 with k = 3 gives t = 0.5 and
                    // the line from (0, -1, -1) to (0, 1, -1).
                    a[i] = f.p[0][i] + (dir == 0 ? t * e1 : t * e2);
                    b[i] = a[i] + (dir == 0 ? e2 : e1);
                }
                double xa, ya, xb, yb;
                abs3pt(a[0], a[1], a[2], &xa, &ya);
                abs3pt(b[0], b[1], b[2], &xb, &yb);
                std::printf(" %.6f %.6f %.6f %.6f", xa, ya, xb, yb);
            }
        }
        std::printf("\n");
    }
}

// Which faces carry their whole grid: " name" for each, and the count of
// lines of the first direction found on faces that carry only the second.
std::string drawn_faces(const PlotRun &r)
{
    const std::string marker = "faces\n";
    const size_t at = r.out.find(marker);
    if (at == std::string::npos) return "no faces printed";
    std::istringstream in(r.out.substr(at + marker.size()));
    std::string result;
    for (const Face &f : kFaces) {
        int found[2] = {0, 0};
        for (int dir = 0; dir < 2; ++dir)
            for (int k = 0; k < 7; ++k) {
                double xa, ya, xb, yb;
                in >> xa >> ya >> xb >> yb;
                // Counts a line once however often it was drawn, since neighbouring faces share an
                // edge that both grids may stroke.
                if (count_segment(r.strokes, xa, ya, xb, yb) > 0) ++found[dir];
            }
        // All seven lines are required because a face without a grid can still show single lines
        // on edges shared with a drawn one. Any smaller number leaves the face out of the result.
        if (found[0] == 7 && found[1] == 7) result += std::string(" ") + f.name;
        else if (found[1] == 7) result += std::string(" ") + f.name + "(second only)";
    }
    return result;
}

struct GridCase {
    const char *what;
    double eye[3];
    int nx, ny;
    const char *option;
    std::string warnings, faces;
};

// The walls expected are those opposite the eye: an eye at x = 4, y = -5 gives x=-1 and y=+1. The
// bottom stays expected for an eye below the box. With the eye on x = 0 no wall is expected, not
// even y=+1.
TEST(Grid3d, FacesBehindTheData)
{
    const std::vector<GridCase> cases = {
        {"default view", {4, -5, 4}, 1, 1, "ALL", "", " bottom x=-1 y=+1"},
        {"bottom only", {4, -5, 4}, 1, 1, "bott", "", " bottom"},
        {"walls only", {4, -5, 4}, 1, 1, "BACK", "", " x=-1 y=+1"},
        {"eye on the plane x = 0", {0, -5, 4}, 1, 1, "ALL", "", " bottom"},
        {"eye behind on the left", {-4, 5, 4}, 1, 1, "ALL", "", " bottom x=+1 y=-1"},
        {"unknown keyword: ALL", {4, 5, -4}, 1, 1, "SIDE", warning(2, "Incorrect parameter", "grid3d", "SIDE"),
         " bottom x=-1 y=-1"},
        {"negative counts: 0", {4, -5, 4}, -1, 1, "BOTT", warning(2, "Incorrect parameter", "grid3d", " -1"),
         " bottom(second only)"},
    };
    for (const GridCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            // The viewpoint is set before the axis system opens, and print_face_lines later
            // projects with that same view.
            view3d(c.eye[0], c.eye[1], c.eye[2], "ABS");
            graf3d_plain();
            // Remembered so that the test can show grid3d leaves the switch as it found it, here
            // with nograf in force.
            const int no_draw = s->axis_no_draw;
            grid3d(c.nx, c.ny, c.option);
            std::printf("level %d type %d kept %d\n", s->plot_level, s->axis_system_type,
                        s->axis_no_draw == no_draw);
            std::printf("faces\n");
            print_face_lines();
            return 0;
        });
        // Everything before the marker is compared, so a missing, extra or repeated warning fails
        // the case.
        EXPECT_EQ(r.out.substr(0, r.out.find("faces")), c.warnings + "level 3 type 3 kept 1\n") << c.what;
        EXPECT_EQ(drawn_faces(r), c.faces) << c.what;
    }
}

// grid3d is refused at level 1 and inside a 2D axis system at level 2, and accepted only after
// graf3d.
TEST(Grid3d, LevelsAndTheAxisSwitch)
{
    const PlotRun r = run_plot([](PlotState *s) {
        grid3d(1, 1, "ALL");
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        grid3d(1, 1, "ALL");
        // Closes the 2D system, which graf3d needs before it can open its own.
        endgrf();
        graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -3, 3, -3, 1);
        // nograf is not called here, so the switch is 0 before and after; together with the cases
        // above both of its states are covered.
        std::printf("switch %d\n", s->axis_no_draw);
        grid3d(2, 2, "ALL");
        std::printf("switch %d\n", s->axis_no_draw);
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "grid3d", " 1") + warning(3, "Incorrect level", "grid3d", " 2") +
                         "switch 0\nswitch 0\n");
}

} // namespace
