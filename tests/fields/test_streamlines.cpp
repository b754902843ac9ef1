// Streamlines: the points stmpts returns on uniform, vanishing and
// circular fields, the closure test, the refusals and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/stream_fields.h"
#include "fields/streamlines.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// The three sample fields are plain functions that the tests pass to sample to fill a grid. The
// circular one is perpendicular to the position vector, so flow runs counter-clockwise: at (0.5,
// 0) it is (0, 0.5), pointing up.
void uniform(double, double, double *u, double *v) { *u = 1, *v = 0; }
void vanishing(double, double, double *u, double *v) { *u = 0, *v = 0; }
void circular(double x, double y, double *u, double *v) { *u = -y, *v = x; }

struct Points {
    std::vector<double> x, y;
    // Starts at -1 so that a call which never writes the count differs from one that returns 0
    // points.
    int n = -1;
    std::string out;
};

// Runs one stmpts call in a plot session of its own. The setup runs after vxlini and before the
// capture, so what it prints does not end up in out.
Points points_of(const GridOf &g, double x0, double y0, int nmax, const std::function<void()> &setup = nullptr)
{
    Points p;
    // One element more than nmax, filled with -99, serves as a guard behind the output: nmax 102
    // gives 103 elements. The max keeps a negative nmax from turning into a huge size.
    p.x.assign(static_cast<std::size_t>(std::max(nmax, 0)) + 1, -99);
    p.y = p.x;
    metafl("VIRT");
    vxlini();
    if (setup) setup();
    p.out = capture_stdout([&] {
        stmpts(g.u.data(), g.v.data(), g.nx(), g.ny(), g.x.data(), g.y.data(), x0, y0, p.x.data(), p.y.data(), nmax,
               &p.n);
    });
    vxlfin();
    EXPECT_EQ(p.x.back(), -99); // nothing beyond nmax
    return p;
}

// Start 0.5 with step 0.01 on a domain of width 1 gives 50 steps each way, and the shared start
// point makes 50 + 1 + 50 = 101 points. An nmax of 102 allows 51 points per direction, just enough
// for this.
TEST(Streamlines, UniformFieldGivesOneLineInFlowDirection)
{
    const GridOf g = sample(3, 3, 0, 1, 0, 1, uniform);
    for (const char *method : {"EULE", "RK2", "RK4"}) {
        SCOPED_TRACE(method);
        const Points p = points_of(g, 0.5, 0.5, 102, [&] { stmmod(method, "INTE"); });
        ASSERT_EQ(p.n, 101);
        EXPECT_EQ(p.out, "");
        // Strict bounds hold because 0.01f is slightly less than 0.01, so 50 steps end just short
        // of either edge.
        EXPECT_GT(p.x[0], 0.0);
        EXPECT_LT(p.x[100], 1.0);
        // The backward part comes first and in reverse, so the points run along the flow and the
        // start point sits at index 50.
        EXPECT_NEAR(p.x[50], 0.5, 1e-15);
        for (int k = 1; k < p.n; ++k) {
            EXPECT_GT(p.x[k], p.x[k - 1]);
            EXPECT_NEAR(p.x[k] - p.x[k - 1], 0.01, 1e-7);
            // Exact equality is meant: v is 0, so no step changes y.
            EXPECT_EQ(p.y[k], 0.5);
        }
    }
}

TEST(Streamlines, PointCounts)
{
    struct Case {
        const char *name;
        GridOf g;
        double x0, y0;
        int nmax;
        int want;
    };
    // The limit is split between the directions and the start point is shared: nmax 5 gives 5 / 2
    // = 2 points each way, so 2 + 2 - 1 = 3. In the NaN case 25 steps lead from 0.25 to just below
    // 0.5, which makes 26 points each way and 51 in all. A vanishing field does not even return
    // the start point.
    const Case cases[] = {
        {"vanishing field", sample(3, 3, 0, 1, 0, 1, vanishing), 0.5, 0.5, 102, 0},
        // At most 2 points per direction.
        {"nmax 4", sample(3, 3, 0, 1, 0, 1, uniform), 0.5, 0.5, 4, 3},
        {"nmax 5", sample(3, 3, 0, 1, 0, 1, uniform), 0.5, 0.5, 5, 3},
        // From the left edge only the forward part exists.
        {"start on the edge", sample(3, 3, 0, 1, 0, 1, uniform), 0.0, 0.5, 1000, 101},
        // A descending grid of the same field.
        {"descending coordinates", sample(3, 3, 1, 0, 1, 0, uniform), 0.5, 0.5, 102, 101},
        // A NaN component ends the streamline where it comes into play, as a
        // vanishing field does: the forward part stops at the cell that
        // blends it in (x = 0.5), 26 points each way.
        {"NaN in the last column",
         sample(3, 3, 0, 1, 0, 1,
                [](double x, double, double *u, double *v) { *u = x == 1 ? std::nan("") : 1, *v = 0; }),
         0.25, 0.5, 102, 51},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Points p = points_of(c.g, c.x0, c.y0, c.nmax);
        EXPECT_EQ(p.n, c.want);
        EXPECT_EQ(p.out, "");
    }
}

TEST(Streamlines, ClosureEndsACircleWithoutBackwardPart)
{
    // The domain is 2 wide, so the default step of 0.01 becomes 0.02 in user units.
    const GridOf g = sample(41, 41, -1, 1, -1, 1, circular);
    const Points open = points_of(g, 0.5, 0, 2000);
    const Points closed = points_of(g, 0.5, 0, 2000, [] { stmmod("ON", "CLOS"); });
    // Open, the circle runs round until the point limit in both parts.
    EXPECT_EQ(open.n, 1999);
    // These are assertions because the checks below index the points with closed.n - 1 and 1. The
    // upper bound also rules out several turns, since one turn takes about 157 steps.
    ASSERT_GE(closed.n, 10);
    ASSERT_LT(closed.n, 400);
    // One forward part, beginning at the start point and ending within the
    // closure distance (2 x 0.005) of it; one turn of radius 0.5 is about
    // 157 steps.
    EXPECT_EQ(closed.x[0], 0.5);
    EXPECT_EQ(closed.y[0], 0.0);
    EXPECT_LT(std::hypot(closed.x[closed.n - 1] - 0.5, closed.y[closed.n - 1]), 2 * 0.005f);
    // After 157 steps of 0.02 the walk has covered 3.14 of the circumference 3.1416 and is about
    // 0.0016 from the start, inside the closure distance of 0.01. One step earlier the gap is
    // still about 0.0216. With the start point that makes 158.
    EXPECT_NEAR(closed.n, 158, 3);
    EXPECT_GT(closed.y[1], 0.0); // counter-clockwise: forwards
}

// A refused call must print its warning, set the count to 0 and leave the output arrays untouched.
TEST(Streamlines, RefusedCalls)
{
    const GridOf g = sample(3, 3, 0, 1, 0, 1, uniform);
    const double nan = std::nan("");
    struct Case {
        const char *name;
        int nx, ny;
        std::vector<double> x;
        double x0, y0;
        int nmax;
        std::string out;
    };
    const Case cases[] = {
        {"nx 1", 1, 3, g.x, 0.5, 0.5, 102, warning(2, "Incorrect parameter", "stmpts", " 1")},
        {"ny 0", 3, 0, g.x, 0.5, 0.5, 102, warning(2, "Incorrect parameter", "stmpts", " 0")},
        {"nmax 3", 3, 3, g.x, 0.5, 0.5, 3, warning(2, "Incorrect parameter", "stmpts", " 3")},
        {"not monotone", 3, 3, {0, 1, 0.5}, 0.5, 0.5, 102, warning(124, "Arrays must be monoton", "stmpts")},
        {"NaN coordinate", 3, 3, {0, nan, 1}, 0.5, 0.5, 102, warning(124, "Arrays must be monoton", "stmpts")},
        {"start outside", 3, 3, g.x, 1.5, 0.5, 102, warning(180, "Starting point is outside", "stmpts")},
        {"NaN start", 3, 3, g.x, nan, 0.5, 102, warning(180, "Starting point is outside", "stmpts")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the x coordinates are swapped; u and v keep their full 3 by 3 size even where a
        // case passes a smaller nx or ny.
        GridOf h = g;
        h.x = c.x;
        Points p;
        p.x.assign(200, -99);
        p.y = p.x;
        metafl("VIRT");
        vxlini();
        p.out = capture_stdout([&] {
            stmpts(h.u.data(), h.v.data(), c.nx, c.ny, h.x.data(), h.y.data(), c.x0, c.y0, p.x.data(), p.y.data(),
                   c.nmax, &p.n);
        });
        vxlfin();
        EXPECT_EQ(p.out, c.out);
        EXPECT_EQ(p.n, 0);
        EXPECT_EQ(p.x[0], -99);
    }
}

TEST(Streamlines, Settings)
{
    auto bad = [](const char *routine) { return warning(2, "Incorrect parameter", routine); };
    // Each row holds a call, the field it should affect, the value expected afterwards and the
    // expected output. Refused values must leave the default in place. The unknown method row
    // expects 1 although the rows before it set 2 and 0, so rows must not inherit state from each
    // other.
    expect_settings({
        {"RK4", [] { stmmod("RK4", "INTE"); }, [](PlotState *s) { return s->stream_integration; }, 2, ""},
        {"Euler", [] { stmmod("eule", "inte"); }, [](PlotState *s) { return s->stream_integration; }, 0, ""},
        {"unknown method", [] { stmmod("RK3", "INTE"); }, [](PlotState *s) { return s->stream_integration; }, 1,
         warning(2, "Incorrect parameter", "stmmod", "RK3")},
        {"closure on", [] { stmmod("ON", "CLOS"); }, [](PlotState *s) { return s->stream_closure_test; }, 1, ""},
        {"arrows on", [] { stmmod("ON", "ARRO"); }, [](PlotState *s) { return s->stream_arrows; }, 1, ""},
        {"points 1", [] { stmopt(1, "POIN"); }, [](PlotState *s) { return s->stream_max_points; }, 1000,
         bad("stmopt")},
        {"points 2", [] { stmopt(2, "POIN"); }, [](PlotState *s) { return s->stream_max_points; }, 2, ""},
        {"arrow -3", [] { stmopt(-3, "ARRO"); }, [](PlotState *s) { return s->stream_arrow_form; }, 1201,
         bad("stmopt")},
        {"arrow 10000", [] { stmopt(10000, "ARRO"); }, [](PlotState *s) { return s->stream_arrow_form; }, 1201,
         bad("stmopt")},
        {"arrow -2", [] { stmopt(-2, "ARRO"); }, [](PlotState *s) { return s->stream_arrow_form; }, -2, ""},
        {"directions 3", [] { stmopt(3, "STRE"); }, [](PlotState *s) { return s->stream_seed_directions; }, 4,
         bad("stmopt")},
        {"kernel length", [] { stmopt(7, "LICL"); }, [](PlotState *s) { return s->lic_kernel_len; }, 7, ""},
        {"step 0", [] { stmval(0, "STEP"); }, [](PlotState *s) { return s->stream_step; }, 0.01f, bad("stmval")},
        {"test 1", [] { stmval(1, "TEST"); }, [](PlotState *s) { return s->stream_test_factor; }, 1, ""},
        {"test 1.5", [] { stmval(1.5, "TEST"); }, [](PlotState *s) { return s->stream_test_factor; }, 0.5,
         bad("stmval")},
        {"closure NaN", [] { stmval(std::nan(""), "CLOS"); },
         [](PlotState *s) { return s->stream_closure_distance; }, 0.005f, bad("stmval")},
        {"LIC step", [] { stmval(0.25, "LICS"); }, [](PlotState *s) { return s->lic_step; }, 0.25, ""},
    });
}

// The result i names the interval between a[i] and a[i + 1], for ascending and descending arrays
// alike. An inner grid point belongs to the interval before it: 1 in {0, 1, 2, 4} gives 0. Values
// outside the range and NaN give -1.
TEST(Streamlines, IntervalSearch)
{
    const double up[4] = {0, 1, 2, 4}, down[4] = {4, 2, 1, 0};
    struct Case {
        const double *a;
        double x;
        int want;
    };
    const Case cases[] = {
        {up, 0, 0},   {up, 0.5, 0}, {up, 1, 0},   {up, 3, 2},    {up, 4, 2},     {up, -0.1, -1},
        {up, 4.1, -1}, {down, 4, 0}, {down, 2, 0}, {down, 0.5, 2}, {down, 0, 2}, {down, 5, -1},
        {up, std::nan(""), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(qqitrv(c.a, 4, c.x), c.want);
    }
    double a = 3, b = -1;
    qqextr(&a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 3);
}

} // namespace

namespace {

// An analytic field for the integrator: the vortex (-y, x) or the saddle
// (x, -y), accepted everywhere.
class AnalyticField : public vx::StreamField {
public:
    explicit AnalyticField(bool vortex) : vx::StreamField(2), vortex_(vortex) {}
    bool direction(const double *p, double *d) override
    {
        d[0] = vortex_ ? -p[1] : p[0];
        d[1] = vortex_ ? p[0] : -p[1];
        // Normalising makes h a length along the curve, whatever the field strength, so the number
        // of steps times h is the distance travelled.
        return vx::unit_direction(d, 2);
    }
    // With no boundary to stop at, the point limit ends the trace, which end_point relies on for
    // its exact counts.
    bool accepts(const double *) override { return true; }

private:
    bool vortex_;
};

// The end point after `steps` steps of length h from start.
std::pair<double, double> end_point(bool vortex, int method, const double *start, double h, int steps)
{
    AnalyticField f(vortex);
    vx::TraceSettings t;
    t.method = method;
    // The limit counts the start point, so n steps need n + 1 points.
    t.max_points = steps + 1;
    std::vector<double> x(2 * t.max_points), y(2 * t.max_points);
    double *out[2] = {x.data(), y.data()};
    int nfwd = 0, nbwd = 0;
    vx::trace_streamline(f, start, h, t, out, &nfwd, &nbwd);
    EXPECT_EQ(nfwd, steps + 1);
    EXPECT_EQ(nbwd, steps + 1);
    // Here the forward part is stored first, with the start at index 0, so index steps is its end
    // point. This differs from the order stmpts returns.
    return {x[steps], y[steps]};
}

// Halving the step shrinks the error by the order of the method.
TEST(Streamlines, IntegratorOrderAgainstReference)
{
    struct Case {
        const char *name;
        bool vortex;
        double x0, y0;
    };
    const Case fields[] = {{"vortex", true, 1.0, 0.0}, {"saddle", false, 0.2, 1.0}};
    // Must agree with the " 1.0" passed to the reference script, or the end points would lie at
    // different distances along the curve.
    const double length = 1.0;
    for (const Case &c : fields) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        const std::string args = std::string(c.name) + " " + std::to_string(c.x0) + " " + std::to_string(c.y0) + " 1.0";
        if (!run_python_reference("tests/fields/stream_reference.py", args, lines)) GTEST_SKIP() << "no scipy";
        ASSERT_EQ(lines.size(), 1u);
        std::istringstream in(lines[0]);
        double rx = 0, ry = 0;
        in >> rx >> ry;
        const double start[2] = {c.x0, c.y0};
        // Indexed by method number: halving the step divides the error by 2 to the power of the
        // order, here 1, 2 and 4.
        const double ratios[3] = {2, 4, 16};
        for (int method = 0; method < 3; ++method) {
            SCOPED_TRACE(method);
            // Both runs cover the same distance, 20 steps of 0.05 and 40 of 0.025, so only the
            // step size differs.
            const auto coarse = end_point(c.vortex, method, start, length / 20, 20);
            const auto fine = end_point(c.vortex, method, start, length / 40, 40);
            const double e1 = std::hypot(coarse.first - rx, coarse.second - ry);
            const double e2 = std::hypot(fine.first - rx, fine.second - ry);
            // The ratio is exact only in the limit of small steps, hence the 20 percent margin:
            // 12.8 to 19.2 passes for the fourth-order method.
            EXPECT_NEAR(e1 / e2, ratios[method], ratios[method] * 0.2) << e1 << " " << e2;
        }
    }
}

} // namespace
