// The fixed-decimals path of the writers against the general formatter: the
// same text for every value the writers pass, and no text at all (the
// general formatter takes over) where the integer arithmetic would not hold.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/numfmt.h"

namespace {

std::string general(double x, int ndig, int width)
{
    char buf[400];
    qqfcha(x, ndig, buf, sizeof buf, width);
    return buf;
}

// The fixed path's text, or "-" when it leaves the value to the general
// formatter.
std::string fixed(double x, int ndig, int width)
{
    char buf[VX_FIXED_TEXT_SIZE + 8];
    std::memset(buf, '#', sizeof buf);
    const int n = vx_fixed_text(x, ndig, width, buf);
    if (n < 0) return "-";
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << x;
    EXPECT_LT(n, VX_FIXED_TEXT_SIZE);
    return buf;
}

std::string through_wrapper(double x, int ndig, int width, int size = 400)
{
    char buf[400];
    vx_format_fixed(x, ndig, buf, size, width);
    return buf;
}

TEST(FixedDecimals, EdgeValuesGiveTheGeneralText)
{
    struct Case {
        double x;
        int ndig, width;
        const char *want;  // "-": left to the general formatter
    } cases[] = {
        // zeros and the sign of values that round to zero
        {0.0, 2, 0, "0.00"},               {-0.0, 2, 0, "0.00"},              {-0.0, 7, 10, " 0.0000000"},
        {-0.004, 2, 0, "0.00"},            {-0.004, 2, 6, " -0.00"},          {0.0, 0, 0, "0."},
        // halves round away from zero
        {0.125, 2, 0, "0.13"},             {-0.125, 2, 0, "-0.13"},           {0.5, 0, 0, "1."},
        {2.5, 0, 0, "3."},                 {-0.5, 0, 0, "-1."},               {9.5, 0, 4, " 10."},
        {9.996, 2, 0, "10.00"},            {0.05, 2, 0, "0.05"},              {123456.789, 1, 0, "123456.8"},
        // the writers' own forms
        {128 / 255.0, 3, 0, "0.502"},      {1.0 / 255, 3, 0, "0.004"},        {0.709, 3, 0, "0.709"},
        {0.0, 7, 10, " 0.0000000"},        {1.0, 7, 10, " 1.0000000"},        {99.0, 7, 10, "99.0000000"},
        {0.12345675, 7, 10, " 0.1234568"}, {29.7, 1, 10, "      29.7"},       {1234.5, 2, 10, "   1234.50"},
        {9, 7, 10, " 9.0000000"},          {87.0, 7, 10, "87.0000000"},       {595.28, 2, 0, "595.28"},
        // the int range limits
        {2147483647.0, 2, 0, "2147483647.00"}, {-2147483648.0, 2, 0, "-2147483648.00"},
        {2147483647.5, 0, 0, "2147483648."},   {-2147483648.5, 0, 3, "-2147483649."},
        {4294967295.0, 1, 0, "4294967295.0"},
        // the edges of the fixed path's range
        {99999999999.99, 2, 0, "99999999999.99"}, {999999999999.0, 0, 0, "999999999999."},
        {1e11, 2, 0, "-"},                 {1e13, 0, 0, "-"},                 {-1e300, 2, 0, "-"},
        {DBL_MIN, 9, 0, "0.000000000"},    {4.9e-324, 2, 0, "0.00"},          {-4.9e-324, 2, 7, "  -0.00"},
        // what it does not take: other decimals, wide fields, non-finite values
        {1.5, 10, 0, "-"},                 {1.5, -1, 0, "-"},                 {1.5, 2, 25, "-"},
        {NAN, 2, 0, "-"},                  {INFINITY, 2, 0, "-"},             {-INFINITY, 7, 10, "-"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fixed(c.x, c.ndig, c.width), c.want) << c.x << " " << c.ndig << " " << c.width;
        if (std::strcmp(c.want, "-") != 0) EXPECT_EQ(general(c.x, c.ndig, c.width), c.want) << c.x;
        EXPECT_EQ(through_wrapper(c.x, c.ndig, c.width), general(c.x, c.ndig, c.width)) << c.x;
    }
    // The wrapper cuts at the buffer's size like qqfcha.
    EXPECT_EQ(through_wrapper(1234.5, 2, 0, 5), "1234");
    EXPECT_EQ(through_wrapper(NAN, 2, 0, 3), "Na");
}

// splitmix64: a fixed sequence, so that a failure repeats.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double between(double a, double b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// One drawn value with the decimals and field width it is written with.
struct Draw {
    double x;
    int ndig, width;
    bool must_take;  // a value of the writers' ranges: the fixed path takes it
};

// The kinds of values the comparison draws from, in turn.
Draw draw(Random &r, int kind)
{
    switch (kind) {
    case 0:  // PDF coordinates and sizes, in points
        return {r.between(-2000.0, 20000.0), 2, 0, true};
    case 1:  // PDF line widths and miter limits
        return {r.between(0.0, 100.0), 3, 0, true};
    case 2:  // colour components
        return {r.below(256) / 255.0, 3, 0, true};
    case 3:  // metafile coordinates and header
        return r.below(8) == 0 ? Draw{r.between(0.0, 500.0), 1, 10, true} : Draw{r.between(0.0, 2.0), 7, 10, true};
    case 4: {  // just around the rounding edges: (k + 1/2) / 10^ndig and its neighbours
        const int ndig = r.below(8);
        double x = (static_cast<double>(r.next() % 1000000000ull) + 0.5) / kPow10[ndig];
        for (int steps = r.below(7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
            x = std::nextafter(x, steps > 0 ? INFINITY : -INFINITY);
        return {r.below(2) != 0 ? -x : x, ndig, r.below(3) == 0 ? 12 : 0, true};
    }
    case 5: {  // around the int range limits
        const double edge = r.below(2) != 0 ? 2147483648.0 : -2147483648.0;
        return {edge + r.between(-1000.0, 1000.0), r.below(3), 0, true};
    }
    case 6: {  // near the top of the fixed path's range, where it must decline in time
        const int ndig = r.below(10);
        return {r.between(0.9e13, 1.1e13) / kPow10[ndig], ndig, 0, false};
    }
    default: {  // any finite double, any decimals and width the path may see
        double x;
        do {
            uint64_t bits = r.next();
            std::memcpy(&x, &bits, sizeof x);
        } while (!std::isfinite(x));
        return {x, r.below(10), r.below(4) == 0 ? r.below(25) : 0, false};
    }
    }
}

TEST(FixedDecimals, RandomValuesOfTheWritersRangesGiveTheGeneralText)
{
    constexpr int kValues = 10000000;
    constexpr int kKinds = 8;
    Random r{20261215};
    int mismatches = 0, declined = 0;
    for (int i = 0; i < kValues; ++i) {
        const Draw d = draw(r, i % kKinds);
        char fast[VX_FIXED_TEXT_SIZE];
        char slow[400];
        const int n = vx_fixed_text(d.x, d.ndig, d.width, fast);
        if (n < 0) {
            if (d.must_take && ++declined <= 5) ADD_FAILURE() << "declined " << d.x << " ndig " << d.ndig;
            continue;
        }
        const int m = qqfcha(d.x, d.ndig, slow, sizeof slow, d.width);
        if ((n != m || std::memcmp(fast, slow, static_cast<size_t>(n) + 1) != 0) && ++mismatches <= 10) {
            char exact[64];
            std::snprintf(exact, sizeof exact, "%.17g", d.x);
            ADD_FAILURE() << exact << " ndig " << d.ndig << " width " << d.width << ": \"" << fast << "\" against \""
                          << slow << "\"";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(declined, 0);
}

// The integer path of the writers: the text of qqicha's general form (and
// of printf) for every int, INT_MIN included.
TEST(IntegerText, EdgeAndRandomValuesGiveTheGeneralText)
{
    std::vector<int> values = {0, 1, -1, 9, -9, 10, -10, 99, 100, -100, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (long long p = 1; p <= 1000000000LL; p *= 10) {
        for (long long d : {-1LL, 0LL, 1LL}) {
            values.push_back(static_cast<int>(p + d));
            values.push_back(static_cast<int>(-(p + d)));
        }
    }
    Random r{20261216};
    for (int i = 0; i < 1000000; ++i) {
        const uint64_t bits = r.next();
        // All magnitudes alike: a random number of significant bits.
        values.push_back(static_cast<int>(static_cast<uint32_t>(bits) >> (bits >> 59)));
    }
    int mismatches = 0;
    for (int v : values) {
        char want[32], fast[VX_INT_TEXT_SIZE], general[32];
        std::snprintf(want, sizeof want, "%d", v);
        std::memset(fast, '#', sizeof fast);
        const int n = vx_int_text(v, fast);
        const int m = qqicha(v, general, sizeof general, 0, 0);
        if ((n != static_cast<int>(std::strlen(want)) || std::strcmp(fast, want) != 0 || m != n ||
             std::strcmp(general, want) != 0) &&
            ++mismatches <= 10)
            ADD_FAILURE() << want << ": \"" << fast << "\" and \"" << general << "\"";
    }
    EXPECT_EQ(mismatches, 0);
    // A buffer too small for the number still gets as much as fits.
    char small[4];
    EXPECT_EQ(qqicha(-12345, small, sizeof small, 0, 0), 3);
    EXPECT_STREQ(small, "-12");
}

}  // namespace
