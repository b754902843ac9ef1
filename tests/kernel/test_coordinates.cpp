// Coordinates: qqpos2 for each kind of axis system, the page-origin rule,
// the plot transformation and the array conversions trfco1/2/3 and trfmat
// (against numpy and scipy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/coordinates.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// Tests write the fields of the plot state directly, call a conversion or transformation routine,
// and compare the result with worked values or a reference script. The public routines take no
// record argument, yet their effects are read back through s, so s has to be the record they work
// on. SetUp puts the fields used for coordinates into a known state. A test that changes a field
// which neither SetUp nor TearDown resets has to restore it itself.
class Coordinates : public ::testing::Test {
protected:
    PlotState *s = nullptr;

    void SetUp() override
    {
        s = record_at_level(2);
        s->axis_system_type = 0;
        s->proj_type = 0;
        s->axis_scale_log[0] = s->axis_scale_log[1] = 0;
        s->axis_log_replace_on = 0;
        s->axis_smith_admittance = 0;
        s->page_origin_bottom = 0;
        s->coord_internal_flag = 0;
        // The page-origin tests depend on this height: with the origin at the bottom, y = 100
        // becomes 2099 - 100 = 1999.
        s->page_height = 2099;
        s->origin_x = s->origin_y = 0;
        s->coord_transform_on = 0;
    }
    void TearDown() override
    {
        // The record may have no window record, hence the check. Clearing the callback keeps
        // double_xy from staying installed after the test that sets it.
        if (s->win_record) s->win_record->cb_projection = nullptr;
        s->axis_system_type = 0;
        s->proj_type = 0;
        s->page_origin_bottom = 0;
        s->coord_transform_on = 0;
        s->plot_level = 0;
    }
    // Scaling factors and positions of the axis start (coord_user_to_plot).
    void scale(double fx, double fy, double x0, double y0)
    {
        // On linear axes these give px = x0 + (x - X start) * fx and py = y0 - (y - Y start) * fy.
        // The minus sign is there because page y grows downwards.
        s->coord_user_to_plot[0] = fx;
        s->coord_user_to_plot[1] = fy;
        s->coord_user_to_plot[2] = x0;
        s->coord_user_to_plot[3] = y0;
    }
};

// x and y are the input to qqpos2, px and py the expected plot position; what names the case in a
// failure message.
struct PointCase {
    const char *what;
    double x, y;
    double px, py;
};

// A tolerance of 0 demands exact equality, which the linear cases can meet because their numbers
// are exact in doubles.
void expect_points(PlotState *s, const std::vector<PointCase> &cases, double tol)
{
    for (const PointCase &c : cases) {
        // Starting from -1 makes an output that qqpos2 does not write show up as a mismatch.
        double px = -1, py = -1;
        qqpos2(s, c.x, c.y, &px, &py);
        EXPECT_NEAR(px, c.px, tol) << c.what;
        EXPECT_NEAR(py, c.py, tol) << c.what;
    }
}

TEST_F(Coordinates, LinearAndLogarithmicAxes)
{
    scale(2.0, 3.0, 100.0, 1000.0);
    s->axis_scaling[0][0] = 10.0;  // X start
    // The axis end does not limit a point: x = 1e9 lies far beyond 50 and is cut only at 1e6.
    s->axis_scaling[0][1] = 50.0;
    s->axis_scaling[1][0] = 20.0;  // Y start
    // The point (15, 25) gives 100 + (15 - 10) * 2 = 110 and 1000 - (25 - 20) * 3 = 985. Results
    // beyond 1e6 in size are cut to plus or minus 1e6, each coordinate on its own.
    expect_points(s, {{"inside", 15, 25, 110, 985},
                      {"at the axis start", 10, 20, 100, 1000},
                      {"far right is limited", 1e9, 20, 1e6, 1000},
                      {"far down is limited", 10, 1e12, 100, -1e6},
                      {"far left is limited", -1e9, 20, -1e6, 1000}},
                  0);
    // Logarithmic X: the start is a logarithm too.
    s->axis_scale_log[0] = 1;
    // A start of 0 stands for the value 1, so 100 gives (2 - 0) * 100 = 200 and 0.1 gives -1 * 100
    // = -100.
    s->axis_scaling[0][0] = 0.0;
    scale(100.0, 3.0, 0.0, 1000.0);
    expect_points(s, {{"log 100", 100, 20, 200, 1000}, {"log 0.1", 0.1, 20, -100, 1000}}, 1e-9);
    s->axis_log_replace_on = 1;
    // The replacement is used as the logarithm itself, not as a value to take the logarithm of: -1
    // * 100 = -100 for both zero and negative input.
    s->axis_log_replace_value = -1.0;
    expect_points(s, {{"zero replaced", 0, 20, -100, 1000}, {"negative replaced", -3, 20, -100, 1000}}, 1e-9);
    // Logarithmic Y.
    s->axis_scale_log[0] = 0;
    s->axis_scale_log[1] = 1;
    // The Y axis now starts at 10, whose logarithm is 1. For 1000 the distance is 3 - 1 = 2, so
    // the position is 1000 - 2 * 3 = 994.
    s->axis_scaling[1][0] = 1.0;
    expect_points(s, {{"log y 1000", 0, 1000, 0, 1000 - 2 * 3.0}}, 1e-9);
}

TEST_F(Coordinates, PolarSystems)
{
    s->axis_system_type = 1;
    s->axis_origin[0] = 500;
    s->axis_origin[1] = 400;
    // For polar axes x is the radius and y the angle in radians, and only the first factor counts:
    // radius 2 becomes 20 plot units from the centre (500, 400).
    scale(10.0, 0.0, 0.0, 0.0);
    const double pi = M_PI;
    const double tol = 1e-4;  // pi is taken in single precision
    // start moves angle 0 counter-clockwise in quarter turns: 0 is right, 1 top, 2 left. With
    // start 2 and clockwise set, pi / 2 leads from the left to the top, so radius 3 ends at 400 -
    // 30 = 370.
    struct {
        int start, clockwise;
        std::vector<PointCase> cases;
    } systems[] = {
        {0, 0, {{"angle 0 to the right", 2, 0, 520, 400}, {"quarter turn up", 2, pi / 2, 500, 380}}},
        {1, 0, {{"angle 0 at the top", 2, 0, 500, 380}, {"quarter turn left", 2, pi / 2, 480, 400}}},
        {0, 1, {{"clockwise quarter turn down", 2, pi / 2, 500, 420}}},
        {2, 1, {{"start left, clockwise quarter turn up", 3, pi / 2, 500, 370}}},
    };
    for (const auto &sys : systems) {
        s->axis_polar_start = sys.start;
        s->axis_polar_clockwise = sys.clockwise;
        expect_points(s, sys.cases, tol);
    }
    // Neither SetUp nor TearDown resets these two fields, so the test puts them back.
    s->axis_polar_start = 0;
    s->axis_polar_clockwise = 0;
}

TEST_F(Coordinates, SmithCharts)
{
    s->axis_system_type = 4;
    // The coefficient is (z - 1) / (z + 1), and its value -1 falls on the start positions. For z =
    // 3 it is 0.5, so px = 10 + (0.5 + 1) * 100 = 160 and py = 300 - (0 + 1) * 100 = 200.
    scale(100.0, 100.0, 10.0, 300.0);
    // Reflection coefficients: z = 1 -> 0, z = 0 -> -1, z = i -> i,
    // z = -1 (no coefficient) -> -1.
    expect_points(s, {{"matched", 1, 0, 110, 200},
                      {"short", 0, 0, 10, 200},
                      {"z = i", 0, 1, 110, 100},
                      {"z = -1", -1, 0, 10, 200},
                      {"z = 3", 3, 0, 160, 200}},
                  1e-12);
    s->axis_smith_admittance = 1;
    // Admittance y: z = 1 / y. y = 0 -> open (1, 0); y = 3 -> z = 1/3 -> -0.5.
    expect_points(s, {{"admittance 0", 0, 0, 210, 200}, {"admittance 3", 3, 0, 60, 200}}, 1e-12);
}

void double_xy(double *x, double *y)
{
    *x *= 2;
    *y *= 3;
}

TEST_F(Coordinates, UserProjectionThroughTheCallback)
{
    s->axis_system_type = 2;
    s->proj_type = 100;
    // Factors of 7 would show at once if they were applied: (1, 1) would move by 7 units instead
    // of landing on (51, 59).
    scale(7.0, 7.0, 50.0, 60.0);  // no scaling applies to this projection
    // Without a callback the point passes unchanged.
    if (s->win_record) s->win_record->cb_projection = nullptr;
    expect_points(s, {{"no callback", 1, 1, 51, 59}}, 0);
    // The lower-case keyword is accepted without a message.
    std::string out = capture_stdout([] { setcbk(double_xy, "mypr"); });
    EXPECT_EQ(out, "");
    ASSERT_NE(s->win_record, nullptr);
    // The callback changes the point in place before the start positions are added: (1, 1) becomes
    // (2, 3), then 50 + 2 = 52 and 60 - 3 = 57. The limit of 1e6 for linear axes does not apply
    // here.
    expect_points(s, {{"callback", 1, 1, 52, 57}, {"not limited", 1e7, 0, 2e7 + 50, 60}}, 0);
    // A wrong keyword keeps the function.
    out = capture_stdout([] { setcbk(nullptr, "MYPX"); });
    EXPECT_NE(out.find("Warning 2"), std::string::npos) << out;
    EXPECT_EQ(s->win_record->cb_projection, double_xy);
    // Maps without a projection convert like linear axes.
    s->proj_type = 0;
    // With both starts at 0 the factors of 7 count again: 50 + 7 = 57 and 60 - 7 = 53.
    s->axis_scaling[0][0] = 0;
    s->axis_scaling[1][0] = 0;
    expect_points(s, {{"map without projection", 1, 1, 57, 53}}, 0);
}

TEST_F(Coordinates, PageOriginRule)
{
    scale(1.0, 1.0, 0.0, 1000.0);
    s->axis_scaling[0][0] = s->axis_scaling[1][0] = 0.0;
    // Only the bottom origin without the internal flag flips y. The user point y = 10 lies at 1000
    // - 10 = 990, which then reads 2099 - 990 = 1109; x stays the same in all four cases.
    struct {
        int bottom, internal;
        int y_in, y_out;
        double y2d;
    } cases[] = {
        {0, 0, 100, 100, 990},
        {1, 0, 100, 1999, 2099 - 990},
        {1, 1, 100, 100, 990},
        {0, 1, 100, 100, 990},
    };
    for (const auto &c : cases) {
        s->page_origin_bottom = static_cast<uint8_t>(c.bottom);
        s->coord_internal_flag = static_cast<uint8_t>(c.internal);
        EXPECT_EQ(jqqyvl(s, c.y_in), c.y_out) << c.bottom << c.internal;
        EXPECT_DOUBLE_EQ(y2dpos(5, 10), c.y2d) << c.bottom << c.internal;
        EXPECT_DOUBLE_EQ(x2dpos(5, 10), 5.0);
        double xp = 0, yp = 0;
        pos2pt(5, 10, &xp, &yp);
        EXPECT_DOUBLE_EQ(xp, 5.0);
        EXPECT_DOUBLE_EQ(yp, c.y2d);
    }
    s->coord_internal_flag = 0;
}

TEST_F(Coordinates, PublicConversionsRefusedOutsideAxisSystems)
{
    scale(1.0, 1.0, 3.0, 4.0);
    // At level 1 no axis system exists, so both functions warn and return 0. The starts 3 and 4
    // make a real conversion give 4 and 3, which cannot be mistaken for the refusal.
    s->plot_level = 1;
    double x = 1, y = 1;
    const std::string out = capture_stdout([&] {
        x = x2dpos(1, 1);
        y = y2dpos(1, 1);
    });
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_NE(out.find("Warning 3"), std::string::npos);
    EXPECT_NE(out.find("x2dpos"), std::string::npos);
    // getrco needs a plot; pos2pt needs none.
    double u = 7, v = 7;
    s->plot_level = 0;
    // A refused getrco leaves its outputs alone, so the 7 survives.
    capture_stdout([&] { getrco(1, 0, &u, &v); });
    EXPECT_EQ(u, 7.0);
    s->plot_level = 1;
    // The impedance i has the reflection coefficient (i - 1) / (i + 1) = i, hence (0, 1).
    getrco(0, 1, &u, &v);
    EXPECT_NEAR(u, 0.0, 1e-15);
    EXPECT_NEAR(v, 1.0, 1e-15);
}

// Plain TEST keeps the fixture from preparing a record first. The outputs start at 5, so zeros
// prove that pos2pt wrote them; the child reports this through its exit code.
TEST(CoordinatesNoRecord, Pos2ptBeforeAnythingElse)
{
    const ChildResult r = run_child([] {
        double x = 5, y = 5;
        pos2pt(1, 2, &x, &y);
        return x == 0.0 && y == 0.0 ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0);
}

// ---- Plot transformation ---------------------------------------------------

struct Op {
    char kind;  // 's' scale, 'h' shift, 'r' rotate
    // Scaling uses a and b as factors, shifting uses them as distances, and rotation takes the
    // angle a in degrees about the centre (b, c).
    double a, b, c;
};

// The point after the operations applied one after the other (page y
// downwards, rotation counter-clockwise on the page about (b, c)).
void apply(const std::vector<Op> &ops, double *x, double *y)
{
    for (const Op &op : ops) {
        if (op.kind == 's') {
            *x *= op.a;
            *y *= op.b;
        } else if (op.kind == 'h') {
            *x += op.a;
            *y += op.b;
        } else {
            // dx and dy are taken before x is overwritten, since the new y needs the old x. At 90
            // degrees about the origin, (1, 0) goes to (0, -1), which is up on the page.
            const double t = op.a * M_PI / 180, dx = *x - op.b, dy = *y - op.c;
            *x = op.b + std::cos(t) * dx + std::sin(t) * dy;
            *y = op.c - std::sin(t) * dx + std::cos(t) * dy;
        }
    }
}

// Shifts and rotation centres are cut to integers here but not in apply, so the sequences must use
// whole numbers there for the two to agree.
void run(const std::vector<Op> &ops)
{
    for (const Op &op : ops) {
        if (op.kind == 's') trfscl(op.a, op.b);
        if (op.kind == 'h') trfshf(static_cast<int>(op.a), static_cast<int>(op.b));
        if (op.kind == 'r') trfrot(op.a, static_cast<int>(op.b), static_cast<int>(op.c));
    }
}

void transform(const PlotState *s, double x, double y, double *tx, double *ty)
{
    // The matrix holds two rows of three, the third entry of each row being the shift.
    const double *m = s->coord_transform_matrix;
    *tx = m[0] * x + m[1] * y + m[2];
    *ty = m[3] * x + m[4] * y + m[5];
}

TEST_F(Coordinates, TransformationAppliesInCallOrder)
{
    s->plot_level = 1;
    const std::vector<std::vector<Op>> sequences = {
        {{'h', 10, 0, 0}, {'r', 90, 0, 0}},
        {{'r', 90, 0, 0}, {'h', 10, 0, 0}},
        {{'s', 2, 0.5, 0}, {'r', 30, 100, 200}, {'h', -7, 13, 0}},
        {{'r', -45, 50, 60}, {'s', -1, 3, 0}, {'r', 120, 0, 10}},
    };
    for (const auto &ops : sequences) {
        // Transformations accumulate, so each sequence has to start from a reset.
        trfres();
        run(ops);
        ASSERT_EQ(s->coord_transform_on, 1);
        // Three points that are not on one line determine an affine map completely, so agreement
        // on them covers the whole plane.
        for (const auto &p : {std::pair{0.0, 0.0}, {100.0, 0.0}, {37.0, -210.0}}) {
            double ex = p.first, ey = p.second, tx, ty;
            apply(ops, &ex, &ey);
            transform(s, p.first, p.second, &tx, &ty);
            EXPECT_NEAR(tx, ex, 1e-3) << ops.size() << " ops, point " << p.first << ", " << p.second;
            EXPECT_NEAR(ty, ey, 1e-3);
        }
    }
    // Shift then rotate is not rotate then shift: exact matrices.
    trfres();
    // Shift by 10, then rotate by 90 degrees: x' = y and y' = -(x + 10), which gives the rows (0,
    // 1, 0) and (-1, 0, -10).
    run(sequences[0]);
    // The pointer refers to the array inside the record, so it shows the second sequence too after
    // the next trfres and run.
    const double *m = s->coord_transform_matrix;
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);
    EXPECT_NEAR(m[2], 0, 1e-5);
    EXPECT_NEAR(m[3], -1, 1e-6);
    EXPECT_NEAR(m[4], 0, 1e-6);
    EXPECT_NEAR(m[5], -10, 1e-5);
    trfres();
    run(sequences[1]);
    EXPECT_NEAR(m[2], 10, 1e-5);
    EXPECT_NEAR(m[5], 0, 1e-5);
}

TEST_F(Coordinates, TransformationStartsFromIdentityAfterTrfres)
{
    s->plot_level = 1;
    // If this shift outlived trfres, the scaling would turn it into 5 * 2 = 10 and 6 * 3 = 18 in
    // the last column instead of the expected zeros.
    trfshf(5, 6);
    trfres();
    EXPECT_EQ(s->coord_transform_on, 0);
    trfscl(2, 3);
    const double *m = s->coord_transform_matrix;
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{2, 0, 0, 0, 3, 0}));
    // btrini leaves a running transformation alone.
    btrini(s);
    EXPECT_EQ(m[0], 2.0);
}

TEST_F(Coordinates, RotationCentreTakesOriginAndPageOrigin)
{
    s->plot_level = 1;
    s->origin_x = 5;
    s->origin_y = 7;
    s->page_origin_bottom = 1;
    trfres();
    trfrot(180, 100, 99);  // centre (105, 2099 - 99 + 7)
    double tx, ty;
    // The centre of a rotation maps to itself, which confirms where it was placed. A point 10
    // units to its right must land 10 units to its left, at 95.
    transform(s, 105, 2007, &tx, &ty);
    EXPECT_NEAR(tx, 105, 1e-3);
    EXPECT_NEAR(ty, 2007, 1e-3);
    transform(s, 115, 2007, &tx, &ty);
    EXPECT_NEAR(tx, 95, 1e-3);
    // The shift takes internal units: no page-origin rule.
    trfres();
    trfshf(0, 10);
    EXPECT_EQ(s->coord_transform_matrix[5], 10.0);
}

TEST_F(Coordinates, TransformationThatIsNotFiniteIsRefused)
{
    // An angle or factor that is not finite, or factors whose product leaves
    // the doubles, would place every point nowhere (and a hatch fill would
    // walk its whole area for that): warning 2 with the value, and the
    // transformation in force stays, off or on.
    s->plot_level = 1;
    struct Call {
        const char *routine;
        // The lambdas capture nothing and therefore convert to plain function pointers.
        void (*call)(double value);
        bool scales; // a finite value may leave the doubles
    };
    const Call calls[] = {{"trfrot", [](double v) { trfrot(v, 10, 20); }, false},
                          {"trfscl", [](double v) { trfscl(v, 1); }, true},
                          {"trfscl", [](double v) { trfscl(2, v); }, true},
                          {"trfscl", [](double v) { trfscl(v, v); }, true}};
    for (const Call &c : calls)
        for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300})
            for (const bool on : {false, true}) {
                SCOPED_TRACE(std::string(c.routine) + " " + std::to_string(value) + (on ? " on" : " off"));
                trfres();
                if (on) {
                    trfrot(30, 0, 0);
                    // The matrix entries reach about 1e10, so a further factor of 1e300 gives
                    // about 1e310, above the largest double of roughly 1.8e308.
                    trfscl(1e10, 1e10); // 1e300 after it leaves the doubles
                }
                // A copy is needed, because the call under test works on the same array.
                const std::vector<double> before(s->coord_transform_matrix, s->coord_transform_matrix + 6);
                const std::string out = capture_stdout([&] { c.call(value); });
                // The finite 1e300 is accepted as a rotation angle, and also as a factor when
                // nothing is in force. It is refused only when it multiplies the large entries set
                // above.
                const bool refused = !std::isfinite(value) || (on && c.scales);
                // A refused call keeps the previous on or off state; an accepted one always
                // switches the transformation on.
                EXPECT_EQ(s->coord_transform_on, refused ? (on ? 1 : 0) : 1);
                if (!refused) continue;
                EXPECT_EQ(std::vector<double>(s->coord_transform_matrix, s->coord_transform_matrix + 6), before);
                char text[40];
                std::snprintf(text, sizeof text, "( %g)", value);
                EXPECT_NE(out.find(std::string("Warning 2: Incorrect parameter in ") + c.routine), std::string::npos)
                    << out;
                EXPECT_NE(out.find(text), std::string::npos) << out;
            }
}

// ---- trfco1, trfco2, trfco3 and trfmat ---------------------------------------

TEST_F(Coordinates, ConversionEdgeCases)
{
    // The degree factor of the conversions is pi / 180 to about 1e-10.
    constexpr double tol = 1e-7;
    double x[] = {-1, 0}, y[] = {0, 0};
    // The conversion works in place: x receives the angle in degrees and y the radius, so (-1, 0)
    // becomes (180, 1), while the origin gives 0 for both.
    trfco2(x, y, 2, "RECT", "POLA");
    EXPECT_NEAR(x[0], 180, tol);
    EXPECT_DOUBLE_EQ(y[0], 1);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(y[1], 0.0);
    // A negative zero x at the origin is still angle 0.
    double nz[] = {-0.0}, z0[] = {0.0};
    // atan2(0.0, -0.0) is pi, so a direct call would give 180 degrees here.
    trfco2(nz, z0, 1, "rect", "pola");
    EXPECT_EQ(nz[0], 0.0);
    // (-1, 1, 0) -> longitude 135, latitude 0, radius sqrt 2; the poles
    // get latitude +-90 (not 0).
    double a[] = {-1, 0, 0}, b[] = {1, 0, 0}, c[] = {0, 5, -2};
    trfco3(a, b, c, 3, "RECT", "SPHE");
    EXPECT_NEAR(a[0], 135, tol);
    EXPECT_DOUBLE_EQ(b[0], 0);
    EXPECT_DOUBLE_EQ(c[0], std::sqrt(2.0));
    EXPECT_EQ(a[1], 0.0);
    EXPECT_NEAR(b[1], 90, tol);
    EXPECT_DOUBLE_EQ(c[1], 5);
    EXPECT_NEAR(b[2], -90, tol);
    EXPECT_DOUBLE_EQ(c[2], 2);
    // On the axis of a cylinder too.
    double p[] = {30}, r[] = {0}, h[] = {4};
    // Angle 30, radius 0 and height 4 describe a point on the positive axis: the longitude stays
    // 30, the latitude is 90 and the distance 4.
    trfco3(p, r, h, 1, "CYLI", "SPHE");
    EXPECT_DOUBLE_EQ(p[0], 30);
    EXPECT_NEAR(r[0], 90, tol);
    EXPECT_DOUBLE_EQ(h[0], 4);
}

TEST_F(Coordinates, ConversionKeywordFailures)
{
    struct {
        const char *from, *to;
        const char *expect;  // messages in order
    } cases[] = {
        {"DEGR", "DEGR", "110"},
        {"DEGX", "RADI", "Warning 2"},
        {"DEGR", "XXXX", "Warning 2"},
        {"XXXX", "YYYY", "Warning 2|Warning 2|110"},
    };
    for (const auto &c : cases) {
        double v[] = {90.0};
        const std::string out = capture_stdout([&] { trfco1(v, 1, c.from, c.to); });
        // Whether the keywords are unknown or equal, the data must come back unchanged.
        EXPECT_EQ(v[0], 90.0) << c.from << " " << c.to;
        std::stringstream want(c.expect);
        std::string item;
        size_t at = 0;
        while (std::getline(want, item, '|')) {
            at = out.find(item, at);
            ASSERT_NE(at, std::string::npos) << c.from << " " << c.to << ": " << out;
            // Moving past the start of the match forces the next search to find a later message,
            // so two expected warnings need two occurrences in the output.
            ++at;
        }
        if (std::string(c.expect).find("110") != std::string::npos)
            EXPECT_NE(out.find("No conversion necessary"), std::string::npos) << out;
    }
}

TEST_F(Coordinates, TrfmatDimensionsAndCentre)
{
    const double z[] = {1, 2, 3, 10};
    double out[9] = {};
    // The corners of the 2 by 2 grid stay corners of the 3 by 3 grid, and the middle is (1 + 2 + 3
    // + 10) / 4 = 4.
    trfmat(z, 2, 2, out, 3, 3);
    EXPECT_DOUBLE_EQ(out[4], 4.0);  // mean of the corners
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[2], 2);
    EXPECT_DOUBLE_EQ(out[6], 3);
    EXPECT_DOUBLE_EQ(out[8], 10);
    double untouched[4] = {-1, -1, -1, -1};
    // A dimension of 1 is refused with a warning before the output is written.
    const std::string msg = capture_stdout([&] { trfmat(z, 2, 1, untouched, 2, 2); });
    EXPECT_NE(msg.find("Warning 2"), std::string::npos);
    EXPECT_EQ(untouched[0], -1);
}

std::vector<double> numbers(std::istringstream &in, size_t n)
{
    std::vector<double> v(n);
    // A missing or malformed number sets the stream's fail state, which the caller checks once
    // after the whole line is read.
    for (double &d : v) in >> d;
    return v;
}

TEST_F(Coordinates, ConversionsAgreeWithNumpyAndScipy)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/coordinates_reference.py", "2024 60", lines))
        GTEST_SKIP() << "no Python interpreter with numpy and scipy";
    int checked = 0;
    // Each line holds the routine name, its keywords or sizes, the input numbers, a semicolon and
    // the expected numbers.
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string name, sep;
        in >> name;
        std::vector<double> got, want;
        if (name == "trfmat") {
            int nx, ny, nx2, ny2;
            in >> nx >> ny >> nx2 >> ny2;
            const std::vector<double> z = numbers(in, static_cast<size_t>(nx * ny));
            in >> sep;
            want = numbers(in, static_cast<size_t>(nx2 * ny2));
            got.assign(want.size(), 0.0);
            trfmat(z.data(), nx, ny, got.data(), nx2, ny2);
        } else {
            std::string from, to;
            int n;
            in >> from >> to >> n;
            const int arrays = name == "trfco1" ? 1 : name == "trfco2" ? 2 : 3;
            // The arrays follow one another in a single block of n values each, so the second
            // starts at p + n and the third at p + 2 * n. The routines overwrite them with the
            // result.
            got = numbers(in, static_cast<size_t>(arrays * n));
            in >> sep;
            want = numbers(in, got.size());
            double *p = got.data();
            if (arrays == 1) trfco1(p, n, from.c_str(), to.c_str());
            if (arrays == 2) trfco2(p, p + n, n, from.c_str(), to.c_str());
            if (arrays == 3) trfco3(p, p + n, p + 2 * n, n, from.c_str(), to.c_str());
        }
        // A wrong count of input numbers would shift the separator, so this check catches a line
        // that was read out of step.
        ASSERT_EQ(sep, ";") << line;
        ASSERT_FALSE(in.fail()) << line;
        // The tolerance has an absolute part for values near zero and a relative part for large
        // ones: at 1000 it is 1e-7 + 1e-6.
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-7 + 1e-9 * std::fabs(want[i])) << line << " at " << i;
        ++checked;
    }
    // Without a minimum count, a script that printed few or no lines would let the test pass with
    // almost nothing compared.
    EXPECT_GT(checked, 300);
}

} // namespace
