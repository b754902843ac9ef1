// The user 3D transformation: each operation's matrix, the order in which
// they compose (each acts on the result of the earlier ones), the switch
// and its start from the identity, the refusals and the levels.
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
#include "vexlar.h"

namespace {

using Matrix = std::vector<double>;  // 3 x 4, row by row

// The matrix and switch after the calls, in a 3D axis system with X 0..10,
// Y -5..5, Z 0..1 in the default box.
struct Result {
    // Holds 12 values when the output was read completely; the callers check the size before they
    // index it.
    Matrix m;
    int on = -1;
    // What the library printed during the calls, thus empty when no call was refused.
    std::string out;
};

// Runs the calls inside a 3D axis system and brings the switch and matrix back as text, since they
// are read in the run_plot callback.
Result transform(const std::function<void()> &calls)
{
    const PlotRun r = run_plot([&](PlotState *s) {
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
        calls();
        std::printf("on %d\n", s->plot3d_user_matrix_on);
        // 17 significant digits carry a double through text unchanged, which the tolerance of
        // 1e-12 in expect_matrix relies on.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k) std::printf("%.17g\n", s->plot3d_user_matrix[i][k]);
        return 0;
    });
    Result res;
    // The first "on " ends the library's own output, so a warning that passes through here must
    // not contain these three characters.
    const std::size_t at = r.out.find("on ");
    res.out = r.out.substr(0, at);
    std::istringstream in(r.out.substr(at + 3));
    in >> res.on;
    for (double v; in >> v;) res.m.push_back(v);
    return res;
}

// The result applies b first and then a. The missing fourth row counts as 0 0 0 1, so a's own
// shift is added in the last column only. Scaling by 2 after a shift of 0.2 gives a shift of 0.4,
// while the other order leaves 0.2.
Matrix product(const Matrix &a, const Matrix &b)  // both 3 x 4 affine
{
    Matrix c(12);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            c[4 * i + k] = a[4 * i] * b[k] + a[4 * i + 1] * b[4 + k] + a[4 * i + 2] * b[8 + k] + (k == 3 ? a[4 * i + 3] : 0);
    return c;
}

// The rounded value matters: it differs from pi by about 5e-8, far more than the tolerance of
// 1e-12, so the expected matrices match only with the same constant that the library's results
// reflect.
constexpr double kPi = 3.1415927;

// A positive angle turns Y towards Z; the next two functions turn Z towards X and X towards Y,
// which makes all three right-handed.
Matrix rot_x(double deg)
{
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
}
Matrix rot_y(double deg)
{
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
}
Matrix rot_z(double deg)
{
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
}
Matrix scaling(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0}; }
// The arguments are box units, not the user units that tr3shf takes.
Matrix shift(double x, double y, double z) { return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}; }
const Matrix kIdentity = scaling(1, 1, 1);

void expect_matrix(const Result &got, const Matrix &want, const char *what)
{
    // Stops before the loop would index an incomplete matrix, and shows what was printed instead.
    ASSERT_EQ(got.m.size(), 12u) << what << ": " << got.out;
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(got.m[k], want[k], 1e-12) << what << " element " << k;
}

struct Case {
    const char *what;
    std::function<void()> calls;
    Matrix want;
};

TEST(UserTransform, OperationsAndTheirOrder)
{
    // tr3shf takes user units: X 0..10 and Y -5..5 on 2 units, Z 0..1 on 2.
    const std::vector<Case> cases = {
        {"turns about X, Y, Z in this order", [] { tr3rot(20, 30, 40); },
         product(rot_z(40), product(rot_y(30), rot_x(20)))},
        {"tr3rot(90, 0, 0) takes Y to Z", [] { tr3rot(90, 0, 0); }, rot_x(90)},
        {"small angles are left out", [] { tr3rot(0.001, -0.0005, 0); }, kIdentity},
        {"shift, then scale: the shift is scaled", [] { tr3shf(1, 0, 0), tr3scl(2, 1, 1); },
         product(scaling(2, 1, 1), shift(0.2, 0, 0))},
        {"scale, then shift", [] { tr3scl(2, 1, 1), tr3shf(1, 0, 0); }, product(shift(0.2, 0, 0), scaling(2, 1, 1))},
        {"shift, then turn: about the box centre", [] { tr3shf(0, 5, 0.5), tr3rot(0, 0, 90); },
         product(rot_z(90), shift(0, 1, 1))},
        {"tr3axs about Z equals tr3rot about Z", [] { tr3axs(0, 0, 3, 90); }, rot_z(90)},
        {"tr3axs about -X turns the other way", [] { tr3axs(-2, 0, 0, 25); }, rot_x(-25)},
        {"tr3axs with 0.001 degrees turns", [] { tr3axs(1, 0, 0, 0.001); }, rot_x(0.001)},
        {"tr3res, then a new start from the identity", [] { tr3rot(10, 20, 30), tr3res(), tr3scl(1, 1, 1); },
         kIdentity},
        {"negative and zero factors are taken", [] { tr3scl(-1, 0, 3); }, scaling(-1, 0, 3)},
    };
    for (const Case &c : cases) {
        const Result r = transform(c.calls);
        EXPECT_EQ(r.out, "") << c.what;
        // The switch is on even where the matrix is the identity, and after tr3res the next
        // operation turns it on again.
        EXPECT_EQ(r.on, 1) << c.what;
        expect_matrix(r, c.want, c.what);
    }
}

// A general axis: the turn leaves the axis fixed and turns a point
// perpendicular to it by the angle.
TEST(UserTransform, TurnAboutAnyAxis)
{
    const Result r = transform([] { tr3axs(1, 2, 2, 60); });
    ASSERT_EQ(r.m.size(), 12u);
    // u is the axis (1, 2, 2) divided by its length 3. p also has length 1 and is perpendicular to
    // u, as 2/9 + 2/9 - 4/9 = 0, so the products below are directly the cosine and sine of the
    // turn.
    const double u[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0}, p[3] = {2 / 3.0, 1 / 3.0, -2 / 3.0};
    double mu[3], mp[3];
    for (int i = 0; i < 3; ++i) {
        mu[i] = r.m[4 * i] * u[0] + r.m[4 * i + 1] * u[1] + r.m[4 * i + 2] * u[2];
        mp[i] = r.m[4 * i] * p[0] + r.m[4 * i + 1] * p[1] + r.m[4 * i + 2] * p[2];
        EXPECT_NEAR(mu[i], u[i], 1e-12);
    }
    EXPECT_NEAR(mp[0] * p[0] + mp[1] * p[1] + mp[2] * p[2], std::cos(60 * kPi / 180), 1e-12);
    // Right-handed: u x p turned towards.
    const double cross[3] = {u[1] * p[2] - u[2] * p[1], u[2] * p[0] - u[0] * p[2], u[0] * p[1] - u[1] * p[0]};
    // The cosine is the same for 60 and -60 degrees; only the sign of this product tells the
    // direction.
    EXPECT_NEAR(mp[0] * cross[0] + mp[1] * cross[1] + mp[2] * cross[2], std::sin(60 * kPi / 180), 1e-12);
}

TEST(UserTransform, RefusalsAndLevels)
{
    // A null axis changes nothing: off stays off.
    Result r = transform([] { tr3axs(0, 0, 0, 30); });
    // Without a direction there is no turn to build, so the call is refused before the switch is
    // touched.
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "tr3axs"));
    EXPECT_EQ(r.on, 0);
    // A null angle still switches the transformation on.
    r = transform([] { tr3axs(0, 1, 0, 0); });
    EXPECT_EQ(r.on, 1);
    expect_matrix(r, kIdentity, "null angle");

    // Four refusals in one plot: tr3rot before any axis system at level 1, tr3scl inside graf at
    // level 2, then tr3shf and tr3res inside graf3. There the level check passes and the kind of
    // axis system is what gets refused, hence warning 35 instead of 3.
    const PlotRun run = run_plot([](PlotState *s) {
        tr3rot(30, 0, 0);
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        tr3scl(2, 2, 2);
        // Returns to level 1, where graf3 can start the next axis system.
        endgrf();
        graf3(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        tr3shf(1, 0, 0);
        tr3res();
        std::printf("on %d\n", s->plot3d_user_matrix_on);
        return 0;
    });
    // The final 0 shows that none of the refused calls switched the transformation on.
    EXPECT_EQ(run.out, warning(3, "Incorrect level", "tr3rot", " 1") + warning(3, "Incorrect level", "tr3scl", " 2") +
                           warning(35, "Confusion of graf3d and graf3", "tr3shf") +
                           warning(35, "Confusion of graf3d and graf3", "tr3res") + "on 0\n");
}

// The transformation outlives endgrf and reaches the next 3D axis system;
// vxlini switches it off.
TEST(UserTransform, LifeAcrossAxisSystemsAndPlots)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
        tr3scl(2, 2, 2);
        endgrf();
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
        double x, y, z;
        // The upper corner of the axes lies at (1, 1, 1) in the box, so a result of 2 2 2 proves
        // that the scaling set before endgrf still acts.
        pos3pt(10, 5, 1, &x, &y, &z);
        std::printf("%g %g %g on %d\n", x, y, z, s->plot3d_user_matrix_on);
        vxlfin();
        // The second plot starts inside the same callback, so s shows the switch as vxlini left
        // it.
        vxlini();
        errmod("PROT", "OFF");
        std::printf("on %d\n", s->plot3d_user_matrix_on);
        return 0;
    });
    EXPECT_EQ(r.out, "2 2 2 on 1\non 0\n");
}

// The conversions that apply the transformation, and the one that does not.
TEST(UserTransform, WhichConversionsApplyIt)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
        tr3shf(5, 0, 0);
        tr3rot(0, 0, 90);
        double p[3], q[3];
        // In box units the point is (1, 0, -1), and qqpos3 returns just that. qqbas3 adds the
        // shift of 1 to get (2, 0, -1), which the quarter turn takes to (0, 2, -1).
        qqpos3(s, 10, 0, 0, &p[0], &p[1], &p[2]);
        qqbas3(s, 10, 0, 0, &q[0], &q[1], &q[2]);
        std::printf("pos %.6f %.6f %.6f bas %.6f %.6f %.6f\n", p[0], p[1], p[2], q[0], q[1], q[2]);
        double x[2] = {10, 0}, y[2] = {0, 5}, z[2] = {0, 1};
        // Converts the arrays in place. The second point starts at (-1, 1, 1), is shifted to (0,
        // 1, 1) and turned to (-1, 0, 1).
        qqbas3d(s, x, y, z, 2);
        std::printf("bas3d %.6f %.6f %.6f %.6f %.6f %.6f\n", x[0], y[0], z[0], x[1], y[1], z[1]);
        // Here 5 user units along X count as a length of 1, not as a position; the shift makes it
        // 2 and the turn moves it to Y. Z stays 0 where the point conversions give -1.
        qqnorm3(s, 5, 0, 0, &p[0], &p[1], &p[2]);
        std::printf("norm %.6f %.6f %.6f\n", p[0], p[1], p[2]);
        return 0;
    });
    // The "-0.000000" entries come from the rounded pi: the cosine of the quarter turn is about
    // -2e-8, so the zeros carry a minus sign.
    EXPECT_EQ(r.out, "pos 1.000000 0.000000 -1.000000 bas -0.000000 2.000000 -1.000000\n"
                     "bas3d -0.000000 2.000000 -1.000000 -1.000000 -0.000000 1.000000\n"
                     "norm -0.000000 2.000000 0.000000\n");
}

} // namespace
