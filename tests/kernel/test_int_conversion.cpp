// The one conversion of computed coordinates to int: truncation, limits
// and NaN, and the routines that round through it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "kernel/device_seam.h"
#include "kernel/numeric.h"

namespace {

TEST(IntConversion, SaturatesAndTruncates)
{
    struct Case {
        double v;
        int want;
    };
    const Case cases[] = {
        {0.0, 0},          {2.9, 2},           {-2.9, -2},           {2147483646.9, 2147483646},
        {2147483647.0, INT_MAX}, {1e300, INT_MAX}, {INFINITY, INT_MAX}, {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN}, {-1e300, INT_MIN}, {-INFINITY, INT_MIN}, {NAN, 0},
        {-NAN, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(sat_int(c.v), c.want) << c.v;
}

// The rounding helpers built on it keep its limits: no NaN or huge value
// reaches a plain conversion.
TEST(IntConversion, RoundingHelpersKeepTheLimits)
{
    EXPECT_EQ(nintqq(2.5), 3);
    EXPECT_EQ(nintqq(-2.5), -3);
    EXPECT_EQ(nintqq(NAN), 0);
    EXPECT_EQ(nintqq(1e20), INT_MAX);
    EXPECT_EQ(nintqq(-1e20), INT_MIN);
    EXPECT_EQ(vx_device_int(10.4), 10);
    EXPECT_EQ(vx_device_int(10.5), 11);
    EXPECT_EQ(vx_device_int(NAN), 0);
    EXPECT_EQ(vx_device_int(-1e12), INT_MIN);
    EXPECT_EQ(vx_device_int(1e12), INT_MAX);
}

} // namespace
