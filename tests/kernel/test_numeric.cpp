// Sorting, byte swapping, bit transfer and the numeric helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// The order is recognised by its first letter in either case, so "asc" sorts like "A" and
// "Descending" like "D". A single element and repeated values are covered as well.
TEST(Sorting, EdgeCases)
{
    record_at_level(1);
    struct Case {
        std::vector<double> in;
        const char *order;
        std::vector<double> want;
    } cases[] = {
        {{5, 3, 9, 1}, "A", {1, 3, 5, 9}},
        {{5, 3, 9, 1}, "d", {9, 5, 3, 1}},
        {{5, 3, 9, 1}, "asc", {1, 3, 5, 9}},
        {{5, 3, 9, 1}, "Descending", {9, 5, 3, 1}},
        {{7}, "A", {7}},
        {{2, 2, 1, 2}, "A", {1, 2, 2, 2}},
    };
    for (auto &c : cases) {
        std::vector<double> x = c.in;
        EXPECT_EQ(capture_stdout([&] { sortr1(x.data(), static_cast<int>(x.size()), c.order); }), "");
        EXPECT_EQ(x, c.want) << c.order;
    }
    // An unknown order gives a warning and leaves the array as it was. A count of zero or less
    // also changes nothing, so x is compared with the same unsorted values again.
    std::vector<double> x = {5, 3, 9, 1};
    EXPECT_EQ(capture_stdout([&] { sortr1(x.data(), 4, "X"); }),
              " <<<< Warning 2: Incorrect parameter in sortr1!   (X)\n");
    EXPECT_EQ(x, (std::vector<double>{5, 3, 9, 1}));
    sortr1(x.data(), 0, "A");
    sortr1(x.data(), -3, "A");
    EXPECT_EQ(x, (std::vector<double>{5, 3, 9, 1}));

    // sortr2() sorts by the first array and moves the second along with it: 1 was paired with 10
    // before the call and still is afterwards.
    std::vector<double> a = {3, 1, 2}, b = {30, 10, 20};
    sortr2(a.data(), b.data(), 3, "A");
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b, (std::vector<double>{10, 20, 30}));
}

// The two routines differ at level 0 with the output switched off: sortr1() stays silent about a
// bad order, while sortr2() prints its warning all the same. Neither touches the data.
TEST(Sorting, BadOrderOfSortr2IsShownAtLevelZeroEvenWhenSilenced)
{
    PlotState *s = record_at_level(0);
    s->msg_output_on = 0;
    std::vector<double> x = {2, 1}, y = {20, 10};
    EXPECT_EQ(capture_stdout([&] { sortr1(x.data(), 2, "Q"); }), "");
    // Set once more, so that the result for sortr2() does not depend on what the call before did
    // to the switch.
    s->msg_output_on = 0;
    EXPECT_EQ(capture_stdout([&] { sortr2(x.data(), y.data(), 2, "Q"); }),
              " <<<< Warning 2: Incorrect parameter in sortr2!   (Q)\n");
    EXPECT_EQ(x, (std::vector<double>{2, 1}));
    EXPECT_EQ(y, (std::vector<double>{20, 10}));
    record_at_level(0);
}

TEST(Sorting, AgreesWithStdSortOnRandomData)
{
    record_at_level(1);
    // A fixed seed gives the same numbers in every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        // Gives 0 to 199 elements, so empty arrays occur too.
        const int n = static_cast<int>(rng() % 200);
        // Few distinct values half of the time, so that ties are common.
        const int spread = (round % 2) ? 10 : 1000000;
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The remainder is unsigned and has to become an int before the subtraction, or values
            // below the middle would wrap around to huge numbers. With a spread of 10 the
            // numerators run from -5 to 4.
            x[i] = static_cast<double>(static_cast<int>(rng() % spread) - spread / 2) / 7.0;
            // The original index makes each pair unique, so a y value that moved to the wrong x is
            // noticed even among equal x values.
            y[i] = i;
        }
        const bool asc = (round % 3) != 0;
        std::vector<double> want = x;
        if (asc) std::sort(want.begin(), want.end());
        else std::sort(want.begin(), want.end(), std::greater<double>());

        std::vector<double> got = x;
        sortr1(got.data(), n, asc ? "A" : "D");
        ASSERT_EQ(got, want) << "round " << round;

        // sortr2: x sorted the same way, and every pair kept intact.
        std::vector<std::pair<double, double>> pairs_before;
        for (int i = 0; i < n; ++i) pairs_before.push_back({x[i], y[i]});
        std::vector<double> x2 = x, y2 = y;
        sortr2(x2.data(), y2.data(), n, asc ? "a" : "d");
        ASSERT_EQ(x2, want) << "round " << round;
        std::vector<std::pair<double, double>> pairs_after;
        for (int i = 0; i < n; ++i) pairs_after.push_back({x2[i], y2[i]});
        // Equal x values may come out in any order among themselves, so both lists of pairs are
        // sorted before they are compared: this checks that no pair was lost or mixed up, without
        // asking for a stable sort.
        std::sort(pairs_before.begin(), pairs_before.end());
        std::sort(pairs_after.begin(), pairs_after.end());
        ASSERT_EQ(pairs_after, pairs_before) << "round " << round;
    }
}

// Reference byte reversal through the object representation.
template <class T>
T reversed_bytes(T v)
{
    unsigned char b[sizeof(T)];
    // Copying the bytes works for any alignment and keeps clear of the aliasing rules that a cast
    // pointer would break.
    std::memcpy(b, &v, sizeof b);
    std::reverse(b, b + sizeof b);
    std::memcpy(&v, b, sizeof b);
    return v;
}

TEST(ByteSwap, SpecifiedBytesAndRandomData)
{
    // The values are given as bytes in memory and not as numbers, so the expected result is the
    // same on machines of either byte order.
    unsigned char two[2] = {0x12, 0x34};
    short h;
    std::memcpy(&h, two, 2);
    swapi2(&h, 1);
    std::memcpy(two, &h, 2);
    EXPECT_EQ(two[0], 0x34);
    EXPECT_EQ(two[1], 0x12);

    unsigned char four[4] = {0x12, 0x34, 0x56, 0x78};
    int w;
    std::memcpy(&w, four, 4);
    swapi4(&w, 1);
    std::memcpy(four, &w, 4);
    EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{0x78, 0x56, 0x34, 0x12}));

    std::mt19937 rng(7);
    // One element more than is swapped, so that a loop that runs one too far changes the last one
    // and is caught.
    std::vector<short> a(1001);
    std::vector<int> b(1001);
    for (auto &v : a) v = static_cast<short>(rng());
    for (auto &v : b) v = static_cast<int>(rng());
    std::vector<short> a0 = a;
    std::vector<int> b0 = b;
    swapi2(a.data(), 1000);  // the last element stays
    swapi4(b.data(), 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a[i], reversed_bytes(a0[i])) << i;
        ASSERT_EQ(b[i], reversed_bytes(b0[i])) << i;
    }
    EXPECT_EQ(a[1000], a0[1000]);
    EXPECT_EQ(b[1000], b0[1000]);
    swapi2(a.data(), 0);
    swapi4(b.data(), -1);
}

// Reference bit transfer, one bit at a time (bit 0 the most significant).
uint32_t transfer_reference(int width, int nbits, uint32_t source, int spos, uint32_t target, int tpos)
{
    // Bits are only ever added to the target, so those already set there stay set. Bits that would
    // be read or written beyond the end of the word are left out. In a word of 16 bits, position 0
    // means a shift by 15.
    for (int k = 0; k < nbits; ++k) {
        const int from = spos + k, to = tpos + k;
        if (from >= width || to >= width) continue;
        if ((source >> (width - 1 - from)) & 1u) target |= 1u << (width - 1 - to);
    }
    return target;
}

TEST(BitTransfer, SpecifiedCasesAndRandomData)
{
    record_at_level(1);
    // Worked by hand: the four leading bits of F000 move four places to the right and give 0F00.
    // In the next line they stay in place and join the lowest bit of the target, which gives F001.
    EXPECT_EQ(static_cast<uint16_t>(bitsi2(4, static_cast<short>(0xF000), 0, 0, 4)), 0x0F00);
    EXPECT_EQ(static_cast<uint16_t>(bitsi2(4, static_cast<short>(0xF000), 0, 1, 0)), 0xF001);
    // The full width is a case of its own: a mask made by shifting a 32-bit value by 32 places
    // would be undefined.
    EXPECT_EQ(static_cast<uint32_t>(bitsi4(32, -1, 0, 0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(bitsi4(1, 1, 31, 0, 0)), 0x80000000u);

    std::mt19937 rng(99);
    for (int i = 0; i < 20000; ++i) {
        // Counts start at 1 and positions at 0, so each single value is valid, but together they
        // often run past the end: 16 bits from position 8 leave only 8 to transfer.
        const int nb2 = 1 + static_cast<int>(rng() % 16), sp2 = static_cast<int>(rng() % 16),
                  tp2 = static_cast<int>(rng() % 16);
        // Joining two random numbers with "and" leaves about a quarter of the bits set, so the
        // target has many clear bits in which a transferred one can be seen.
        const uint16_t s2 = static_cast<uint16_t>(rng()), t2 = static_cast<uint16_t>(rng() & rng());
        ASSERT_EQ(static_cast<uint16_t>(bitsi2(nb2, static_cast<short>(s2), sp2, static_cast<short>(t2), tp2)),
                  transfer_reference(16, nb2, s2, sp2, t2, tp2))
            << nb2 << " " << sp2 << " " << tp2;
        const int nb4 = 1 + static_cast<int>(rng() % 32), sp4 = static_cast<int>(rng() % 32),
                  tp4 = static_cast<int>(rng() % 32);
        const uint32_t s4 = rng(), t4 = rng() & rng();
        ASSERT_EQ(static_cast<uint32_t>(bitsi4(nb4, static_cast<int>(s4), sp4, static_cast<int>(t4), tp4)),
                  transfer_reference(32, nb4, s4, sp4, t4, tp4))
            << nb4 << " " << sp4 << " " << tp4;
    }
}

// The count must lie between 1 and the width of the word and each position between 0 and the width
// less 1. Otherwise the target comes back unchanged and the warning shows the value that was
// refused. The source has all bits set, so that a transfer made in spite of this would be noticed.
TEST(BitTransfer, CountsAndPositionsOutsideTheWordAreRefused)
{
    record_at_level(1);
    struct Case {
        bool wide;
        int nbits, spos, tpos;
        const char *shown;
    } cases[] = {
        {false, 0, 0, 0, "( 0)"},   {false, 17, 0, 0, "( 17)"}, {false, -1, 0, 0, "( -1)"},
        {false, 4, 16, 0, "( 16)"}, {false, 4, 0, -2, "( -2)"}, {true, 33, 0, 0, "( 33)"},
        {true, 0, 0, 0, "( 0)"},    {true, 8, 32, 0, "( 32)"},  {true, 8, 0, 40, "( 40)"},
    };
    for (const auto &c : cases) {
        int got = 0;
        const std::string out = capture_stdout([&] {
            got = c.wide ? bitsi4(c.nbits, -1, c.spos, 0x1234, c.tpos)
                         : bitsi2(c.nbits, static_cast<short>(-1), c.spos, 0x1234, c.tpos);
        });
        EXPECT_EQ(got, 0x1234) << c.shown;
        const std::string name = c.wide ? "bitsi4" : "bitsi2";
        EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in " + name + "!   " + c.shown + "\n");
    }
}

TEST(NumericHelpers, Table)
{
    const int ints[] = {4, -2, 9, 9, 0};
    const double reals[] = {0.0, -0.0, 3.5, -7.25, 3.5};
    EXPECT_EQ(jqqmax(ints, 5), 9);
    EXPECT_EQ(jqqmin(ints, 5), -2);
    EXPECT_EQ(jqqmax(ints, 1), 4);
    EXPECT_EQ(jqqmin(ints + 1, 1), -2);
    EXPECT_EQ(qqmaxf(reals, 5), 3.5);
    EXPECT_EQ(qqminf(reals, 5), -7.25);
    // The first of equal values wins: 0.0 before -0.0.
    EXPECT_FALSE(std::signbit(qqmaxf(reals, 2)));
    EXPECT_FALSE(std::signbit(qqminf(reals, 2)));
    // The two zeros compare equal, so only the sign bit tells them apart. A lone -0.0 must keep
    // its sign, which shows that the search starts from the first element and not from a constant
    // 0.
    EXPECT_TRUE(std::signbit(qqmaxf(reals + 1, 1)));
    // n <= 0 reads nothing and gives 0 (a null array proves it).
    EXPECT_EQ(jqqmax(nullptr, 0), 0);
    EXPECT_EQ(jqqmin(nullptr, -4), 0);
    EXPECT_EQ(qqmaxf(nullptr, 0), 0.0);
    EXPECT_EQ(qqminf(nullptr, -1), 0.0);

    EXPECT_EQ(amin1(2.0, 3.0), 2.0);
    EXPECT_EQ(amin1(3.0, -2.0), -2.0);

    // Positions count from 1, so that 0 is free to mean "not found": "lo" begins at the fourth
    // letter of "hello".
    EXPECT_EQ(jindex("hello", "lo"), 4);
    EXPECT_EQ(jindex("hello", "xy"), 0);
    EXPECT_EQ(jindex("hello", "h"), 1);
    EXPECT_EQ(jindex("", "a"), 0);

    // Halves are rounded away from zero, so -2.5 gives -3. Values beyond the range of int stop at
    // its ends and NaN gives 0, since converting them directly would be undefined.
    struct { double x; int want; } near[] = {
        {2.5, 3}, {-2.5, -3}, {-0.4, 0}, {0.49, 0}, {1.5, 2}, {-1.49, -1},
        {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0}, {2147483646.6, 2147483647},
    };
    for (auto c : near) EXPECT_EQ(nintqq(c.x), c.want) << c.x;
}

TEST(NumericHelpers, DefaultLengthsInPlotUnits)
{
    PlotState *s = record_at_level(0);
    const double saved = s->page_unit_factor;
    // The wanted lengths are n divided by the factor, rounded to the nearest integer: 36 / 2.54 =
    // 14.17 gives 14, and 16 / 0.176389 = 90.7 gives 91.
    struct { double factor; int n, want; } cases[] = {
        {1.0, 36, 36}, {2.54, 36, 14}, {0.352778, 36, 102}, {0.176389, 16, 91}, {2.54, 0, 0},
    };
    for (auto c : cases) {
        s->page_unit_factor = c.factor;
        EXPECT_EQ(jqquni(s, c.n), c.want) << c.factor << " " << c.n;
    }
    // The factor is part of the shared record, so the old one is put back for the tests that run
    // later.
    s->page_unit_factor = saved;
}

} // namespace
