// The loops over a line's coordinates, two or four at a time, against the
// rules they stand for written point by point: bounds met exactly, NaN and
// infinities, values beyond the int range, and every length around the
// width of a step, so that both the vector part and the rest are passed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kernel/numeric.h"
#include "kernel/point_loops.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Values that sit on, next to and far from the bounds 0 and 10.
const std::vector<double> kValues = {0.0,  10.0, 5.0,  -0.0, std::nextafter(0.0, -1.0), std::nextafter(10.0, 11.0),
                                     -1e300, 1e300, kNaN, kInf, -kInf, 9.999999};

TEST(PointLoops, BoxTestIsThePointByPointTest)
{
    const auto inside = [](double v) { return v >= 0.0 && v <= 10.0; };
    // Each value once in x and once in y, among inside points, at each
    // place of lines of every length up to nine.
    for (double odd : kValues)
        for (int n = 1; n <= 9; ++n)
            for (int at = 0; at < n; ++at)
                for (int axis = 0; axis < 2; ++axis) {
                    std::vector<double> x(n, 3.0), y(n, 7.0);
                    (axis == 0 ? x : y)[at] = odd;
                    SCOPED_TRACE(testing::Message() << odd << " at " << at << " of " << n << " axis " << axis);
                    EXPECT_EQ(vx_points_in_box(x.data(), y.data(), n, 0.0, 10.0, 0.0, 10.0), inside(odd));
                }
    EXPECT_TRUE(vx_points_in_box(nullptr, nullptr, 0, 0.0, 10.0, 0.0, 10.0));
    const double x[4] = {1, 2, 3, 4};
    EXPECT_FALSE(vx_points_in_box(x, x, 4, kNaN, 10.0, 0.0, 10.0)) << "a NaN bound holds nothing";
}

TEST(PointLoops, ScalingAndRoundingAreThoseOfEachPoint)
{
    const double limit = 1e6;
    const std::vector<double> extra = {2147483647.0, 2147483646.6, -2147483648.0, -2147483648.6, 2147483648.0,
                                       -2147483649.0, 0.5,          -0.5,          1.5,           -1.5,
                                       2.4999999999999996};
    std::vector<double> v = kValues;
    v.insert(v.end(), extra.begin(), extra.end());
    for (int n = 0; n <= static_cast<int>(v.size()); ++n) {
        SCOPED_TRACE(n);
        std::vector<double> scaled(n);
        std::vector<int> rounded(n);
        vx_scale_values(v.data(), n, 3.25, -7.5, 100.0, limit, scaled.data());
        vx_round_values(v.data(), n, rounded.data());
        for (int i = 0; i < n; ++i) {
            double w = 100.0 + (v[i] - 3.25) * -7.5;
            w = w < -limit ? -limit : w > limit ? limit : w;
            if (std::isnan(w))
                EXPECT_TRUE(std::isnan(scaled[i])) << v[i];
            else
                EXPECT_EQ(scaled[i], w) << v[i];
            EXPECT_EQ(rounded[i], sat_int(v[i] + 0.5)) << v[i];
        }
    }
}

TEST(PointLoops, SatIntHoldsTheIntRange)
{
    const struct {
        double v;
        int want;
    } cases[] = {
        {kNaN, 0},       {kInf, INT_MAX},     {-kInf, INT_MIN},         {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX}, {2147483646.9, INT_MAX - 1}, {-2147483648.0, INT_MIN}, {-2147483648.9, INT_MIN},
        {-2147483647.9, INT_MIN + 1}, {-0.9, 0}, {0.9, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
    };
    for (const auto &c : cases) EXPECT_EQ(sat_int(c.v), c.want) << c.v;
}

TEST(PointLoops, StandingPointsAndRunsAreFoundWhereTheyAre)
{
    // A path that stops moving at the marked place, at every place of
    // every length up to eleven.
    for (int n = 2; n <= 11; ++n)
        for (int stop = 1; stop <= n; ++stop) {
            std::vector<int32_t> u(n), v(n);
            for (int i = 0; i < n; ++i) {
                u[i] = i;
                v[i] = 100 - i;
            }
            // A point that repeats one coordinate only keeps moving.
            if (stop > 2) u[stop - 1] = u[stop - 2];
            if (stop < n) {
                u[stop] = u[stop - 1];
                v[stop] = v[stop - 1];
            }
            for (int from = 1; from <= stop; ++from)
                EXPECT_EQ(vx_first_standing(u.data(), v.data(), from, n), stop)
                    << "n " << n << " from " << from;
        }
    for (int n = 1; n <= 12; ++n)
        for (int end = 0; end < n; ++end) {
            std::vector<int32_t> a(n, 7);
            std::vector<int64_t> b(n, 7);
            if (end + 1 < n) a[end + 1] = b[end + 1] = 8;
            for (int s = 0; s <= end; ++s) {
                EXPECT_EQ(vx_run_end(a.data(), s, n), end) << "n " << n << " s " << s;
                EXPECT_EQ(vx_run_end(b.data(), s, n), end) << "n " << n << " s " << s;
            }
        }
}

TEST(PointLoops, ExtremesOfARunAreTheFirstOfEquals)
{
    const struct {
        const char *name;
        std::vector<int32_t> a;
        int lo, hi;
    } cases[] = {
        {"one value", {5}, 0, 0},
        {"ties: the first of each", {3, 9, 1, 9, 1, 4}, 2, 1},
        {"the lowest last, beyond the vector steps", {4, 6, 5, 7, 4, 6, 5, 7, 4, 6, 5, 3}, 11, 3},
        {"the highest in the middle of a step", {0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}, 0, 5},
        {"all equal", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 0, 0},
        {"extreme ints", {0, INT32_MAX, 1, INT32_MIN, 5, 6, 7, 8, 9, INT32_MIN, INT32_MAX}, 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int last = static_cast<int>(c.a.size()) - 1;
        int lo = -1, hi = -1;
        vx_run_extremes(c.a.data(), 0, last, &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        const std::vector<int64_t> wide(c.a.begin(), c.a.end());
        vx_run_extremes(wide.data(), 0, last, &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

} // namespace
