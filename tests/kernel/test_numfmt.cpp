// Number formatting: the formatters, the number mode and its settings.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "kernel/messages.h"
#include "kernel/number_mode.h"
#include "kernel/strings.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/locale.h"
#include "support/record.h"
#include "support/child.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Formats into a local buffer and checks on each call that the returned length equals strlen, so a
// wrong count or a misplaced terminator fails in whichever test uses the helper. The default size
// of 81 leaves room for 80 characters and the terminator.
std::string real(double x, int ndig, int width = 0, int size = 81)
{
    char buf[128];
    const int n = qqfcha(x, ndig, buf, size, width);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    return buf;
}

// Makes the same length check for qqicha. Mind the argument order: the helper takes width and zero
// before size, while qqicha wants size, width, zero.
std::string integer(int n, int width = 0, int zero = 0, int size = 41)
{
    char buf[64];
    const int len = qqicha(n, buf, size, width, zero);
    EXPECT_EQ(len, static_cast<int>(std::strlen(buf)));
    return buf;
}

TEST(NumberFormat, RealExamplesAndEdgeCases)
{
    // With ndig 0 the decimal point stays ("3."), with a negative ndig it goes, and -5 acts like
    // -1. Halves round away from zero (-2.5 gives "-3") and a carry may add a digit (9.996 gives
    // "10.00"). A value that rounds to zero loses its minus sign without a width but keeps it in a
    // field: -0.004 gives "0.00" at width 0 and " -0.00" at width 6. A width that is too small
    // does not cut: 12.5 in 2 columns stays "12.5".
    struct Case {
        double x;
        int ndig, width;
        const char *want;
    } cases[] = {
        {3.14159, 2, 0, "3.14"},      {3.14159, 0, 0, "3."},        {3.5, -1, 0, "4"},
        {0.05, 2, 0, "0.05"},         {0.04, 1, 0, "0.0"},          {-12.345, 1, 0, "-12.3"},
        {1234.5, 2, 10, "   1234.50"}, {-0.004, 2, 0, "0.00"},      {-0.004, 2, 6, " -0.00"},
        {9.996, 2, 0, "10.00"},       {123, -1, 0, "123"},          {123, 0, 0, "123."},
        {-2.5, -1, 0, "-3"},          {0.0, 3, 0, "0.000"},         {-0.0, 0, 0, "0."},
        {0.4, -1, 0, "0"},            {-0.4, -1, 0, "0"},           {0.5, -5, 0, "1"},
        {0.000123, 6, 0, "0.000123"}, {1e15, 0, 0, "1000000000000000."},
        {12.5, 1, 2, "12.5"},         {-99.5, 0, 8, "   -100."},
    };
    for (const auto &c : cases) EXPECT_EQ(real(c.x, c.ndig, c.width), c.want) << c.x << " " << c.ndig;
}

TEST(NumberFormat, NonFiniteAndHugeValuesTerminate)
{
    // The decimals have no effect on these texts, but the width does: -Inf in 6 columns gets two
    // leading blanks.
    struct Case {
        double x;
        int ndig, width;
        const char *want;
    } texts[] = {
        {NAN, 2, 0, "NaN"}, {INFINITY, 2, 0, "Inf"}, {-INFINITY, 0, 0, "-Inf"},
        {-INFINITY, -1, 6, "  -Inf"}, {NAN, 1, 5, "  NaN"},
    };
    for (const auto &c : texts) EXPECT_EQ(real(c.x, c.ndig, c.width), c.want);
    char out[81];
    EXPECT_EQ(fcha(NAN, 3, out), 3);
    EXPECT_STREQ(out, "NaN");
    EXPECT_EQ(fcha(-INFINITY, 3, out), 4);
    EXPECT_STREQ(out, "-Inf");
    // flen has to predict the length of these words too, sign included, since it is meant to match
    // the text that fcha writes.
    EXPECT_EQ(flen(NAN, 3), 3);
    EXPECT_EQ(flen(INFINITY, 3), 3);
    EXPECT_EQ(flen(-INFINITY, -1), 4);

    // Values whose scaled magnitude overflows, and absurd decimal counts.
    struct Huge {
        double x;
        int ndig;
    } huge[] = {
        {DBL_MAX, 2}, {-DBL_MAX, 100}, {1e300, 10}, {1e200, 150}, {1.0, 1000}, {0.0, INT_MAX},
        {1e-300, 400}, {-5e-324, INT_MAX}, {1e22, 0}, {123.0, INT_MIN},
    };
    // Each value goes through fcha, which stops at 80 characters, and through qqfcha with a buffer
    // large enough to show the whole text in most rows, so that flen can be compared with a real
    // length.
    for (const auto &h : huge) {
        const int n = fcha(h.x, h.ndig, out);
        EXPECT_LE(n, 80);
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
        std::vector<char> big(8192);
        const int full = qqfcha(h.x, h.ndig, big.data(), static_cast<int>(big.size()), 0);
        // A text that fills the buffer to its last character may have been cut, as with INT_MAX
        // decimals, so there flen can only be held to a lower bound. A shorter text is complete
        // and must match exactly: 1.0 with 1000 decimals takes 1 + 1 + 1000 = 1002 characters.
        if (full < static_cast<int>(big.size()) - 1) EXPECT_EQ(flen(h.x, h.ndig), full) << h.x << " " << h.ndig;
        else EXPECT_GE(flen(h.x, h.ndig), full);
    }
    // 1e22 is exactly representable: every digit is right.
    EXPECT_STREQ(real(1e22, -1).c_str(), "10000000000000000000000");
    // Every digit counts, also past 100 of them.
    EXPECT_EQ(flen(1e150, -1), 150);  // the double is just below 10^150
}

// The digits are those of the double's exact value, also where the value
// scaled by its decimals is beyond the integers a double holds exactly
// (from 2^52 on, where adding the half no longer is exact); below that the
// texts are the ones the writers and goldens have always had.
TEST(NumberFormat, DigitsOfTheExactValueAtEveryMagnitude)
{
    // 123.5 with 40 decimals has the 5 as its first decimal, which leaves 39 zeros to fill.
    const std::string zeros39(39, '0');
    // The rows fall on both sides of 2^52 = 4503599627370496. 450359962737049.75 with one decimal
    // scales to 4503599627370497.5, which is beyond it, so the exact value decides and the half
    // goes up to .8. 0.15 scales to 1.5, far below it, and gives "0.2", although the double itself
    // lies slightly under 0.15. Changing the limit or the rounding on either side changes these
    // texts.
    struct Case {
        double x;
        int ndig;
        std::string want;
    } cases[] = {
        // exact doubles far beyond 2^53, with decimals
        {1e20, 5, "100000000000000000000.00000"},
        {1e21, 5, "1000000000000000000000.00000"},
        {-1e22, 3, "-10000000000000000000000.000"},
        {0x1p70, 2, "1180591620717411303424.00"},
        // few digits of its own, many decimals asked for
        {123.5, 40, "123.5" + zeros39},
        {-0.75, 45, "-0.750000000000000000000000000000000000000000000"},
        // a value that is not a short decimal shows its binary digits
        {0.1, 40, "0.1000000000000000055511151231257827021182"},
        {1e23, -1, "99999999999999991611392"},
        // integers between 2^52 and 2^53 keep their last digit
        {4503599627370497.0, -1, "4503599627370497"},
        {4503599627370499.0, 0, "4503599627370499."},
        {-9007199254740991.0, 1, "-9007199254740991.0"},
        // scaled past 2^52 by the decimals: the exact value rounds, halves up
        {450359962737049.88, 1, "450359962737049.9"},
        {450359962737049.75, 1, "450359962737049.8"},
        {999999999999999.9, 1, "999999999999999.9"},
        {99999999999999.99, 4, "99999999999999.9844"},
        // below 2^52: the scaled double rounds, as it always has
        {0.15, 1, "0.2"},
        {0.015, 2, "0.02"},
        {3.14159, 2, "3.14"},
        {1e15, 1, "1000000000000000.0"},
        {-2147483648.5, 0, "-2147483649."},
        {450359962737049.5, 0, "450359962737050."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(real(c.x, c.ndig, 0, 200), c.want) << c.x << " " << c.ndig;
        // flen knows nothing of a field width, so the text it is compared with is formatted with
        // width 0.
        EXPECT_EQ(flen(c.x, c.ndig), static_cast<int>(c.want.size())) << c.x << " " << c.ndig;
    }

    // The largest double has 309 digits of its own.
    std::vector<char> big(2048);
    // Length 309 means no sign and no point: ndig -1 leaves the digits alone.
    EXPECT_EQ(qqfcha(DBL_MAX, -1, big.data(), 2048, 0), 309);
    EXPECT_STREQ(big.data(),
                 "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558"
                 "632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245"
                 "490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168"
                 "738177180919299881250404026184124858368");
    // The smallest subnormal: 751 digits, the last at its 1074th decimal.
    EXPECT_EQ(qqfcha(5e-324, 1074, big.data(), 2048, 0), 1076);
    // The 1076 characters are "0." and 1074 decimals, so the last 12 start at index 1064.
    EXPECT_EQ(std::string(big.data() + 1064), "533447265625");
    // The first 326 characters are "0.", 323 zeros and the first significant digit, because the
    // value is about 4.9e-324. The 4 is a digit of the exact value, not a rounded one.
    EXPECT_EQ(std::string(big.data(), 326), "0." + std::string(323, '0') + "4");

    // A text longer than its buffer keeps its leading digits: fcha's 80.
    char out[81];
    // The whole text would be 309 digits and a point, which is the 310 that flen reports below.
    // fcha returns the 80 it kept, so the two lengths part once a text is cut.
    EXPECT_EQ(fcha(1e308, 0, out), 80);
    EXPECT_STREQ(out, "10000000000000000109790636294404554174049230967731184633681068290315758540491149");
    EXPECT_EQ(flen(1e308, 0), 310);
    EXPECT_EQ(fcha(-1e300, 2, out), 80);
    EXPECT_EQ(std::string(out, 30), "-10000000000000000525047602552");
    // The text of 28 characters is first set in 30 columns, then cut to size - 1 = 11: two blanks
    // and nine digits.
    EXPECT_EQ(real(1e21, 5, 30, 12), "  100000000");
    EXPECT_EQ(real(-1e21, 5, 30), " -1000000000000000000000.00000");
}

TEST(NumberFormat, OutputIsCutAtTheBufferSize)
{
    EXPECT_EQ(real(1234.5, 2, 0, 4), "123");
    // Padding comes before cutting, so the blanks of the field use up the room: "   1234.50" cut
    // to four characters is "   1".
    EXPECT_EQ(real(1234.5, 2, 10, 5), "   1");
    EXPECT_EQ(real(1234.5, 2, 0, 1), "");
    // The marks show whether a size of 0 really writes nothing, not even a terminator.
    char buf[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(qqfcha(1.0, 2, buf, 0, 0), 0);
    EXPECT_EQ(qqicha(5, buf, 0, 3, 1), 0);
    EXPECT_EQ(std::string(buf, 4), "####");
    // Unlike qqfcha, qqicha first shrinks the field to the room there is and then fills it. In the
    // next check the field becomes 3 wide and gives "007"; filling 10 columns and then cutting
    // would give "000" and lose the digit.
    EXPECT_EQ(integer(123456, 0, 0, 4), "123");
    EXPECT_EQ(integer(7, 10, 1, 4), "007");  // the field is min(width, size - 1)
}

TEST(NumberFormat, Integers)
{
    // A width below the number's length is ignored, so 123 in 2 columns stays whole. INT_MIN is
    // here because its magnitude does not fit an int: code that simply negates the value would
    // fail on it.
    struct Case {
        int n, width, zero;
        const char *want;
    } cases[] = {
        {0, 0, 0, "0"},          {7, 2, 1, "07"},      {-7, 4, 0, "  -7"},
        {-7, 4, 1, "  -7"},      // no zero filling for negative values
        {123, 2, 1, "123"},      {INT_MAX, 0, 0, "2147483647"},
        {INT_MIN, 0, 0, "-2147483648"}, {INT_MIN, 13, 0, "  -2147483648"},
    };
    for (const auto &c : cases) EXPECT_EQ(integer(c.n, c.width, c.zero), c.want) << c.n;

    // The minus sign counts, so INT_MIN takes 11 characters. The loop holds intlen, intcha and the
    // standard library to the same answer.
    struct { int n, len; } lens[] = {
        {0, 1}, {-5, 2}, {123456789, 9}, {2147483647, 10}, {INT_MIN, 11}, {-10, 3}, {9, 1}, {10, 2},
    };
    char out[81];
    for (auto l : lens) {
        EXPECT_EQ(intlen(l.n), l.len) << l.n;
        EXPECT_EQ(intcha(l.n, out), l.len) << l.n;
        EXPECT_EQ(std::string(out), std::to_string(l.n));
    }
    // flen must round before it counts: 9.996 has one digit before the point, but its text "10.00"
    // has two.
    EXPECT_EQ(flen(9.996, 2), 5);
    EXPECT_EQ(flen(-0.004, 2), 4);  // like fcha's "0.00"
    EXPECT_EQ(flen(123, -1), 3);
    EXPECT_EQ(flen(-123, 0), 5);
    EXPECT_EQ(fcha(-12.345, 1, out), 5);
    EXPECT_STREQ(out, "-12.3");
}

TEST(NumberFormat, NumberMode)
{
    // The mode's characters are, in order, the decimal mark, the group separator, the plus sign
    // and the flag for the equal sign; '0' stands for none. Groups of three are counted outward
    // from the decimal mark on both sides, so 1234567.12345 becomes "1 234 567.123 45".
    struct Case {
        const char *mode, *in;
        // For gnustr the size counts characters without the terminator, unlike qqfcha. With 7, "1
        // 234 567" keeps the seven characters "1 234 5".
        int size;
        const char *want;
    } cases[] = {
        {". 00", "1234567.12345", 50, "1 234 567.123 45"},
        {",.00", "12345.68", 50, "12.345,68"},
        {".000", "12345.68", 50, "12345.68"},
        {",000", "-3.5", 50, "-3,5"},
        {". 00", "-123456", 50, "-123 456"},   // no separator after the minus sign
        {". 00", "-12", 50, "-12"},
        {".0+0", "5.", 50, "+5."},
        {". +0", "-1234", 50, "-1 234"},      // no sign character before a minus
        {". +0", "1234.5", 50, "+1 234.5"},
        {". 00", "1234567", 7, "1 234 5"},
        {".0+0", "123", 3, "+12"},
    };
    for (const auto &c : cases) {
        char text[64];
        // gnustr edits its argument in place and may lengthen it, so the input is copied to an
        // array with room to spare.
        std::strcpy(text, c.in);
        const int n = gnustr(text, c.size, static_cast<int>(std::strlen(c.in)), c.mode);
        EXPECT_STREQ(text, c.want) << c.mode << " " << c.in;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
    }
}

TEST(NumberFormat, NumodeAndNumfmtSettings)
{
    PlotState *s = record_at_level(1);
    // A known start that differs from the expected result in its first two places, so the call has
    // to change them.
    std::strcpy(s->text_number_mode, ".000");
    numode("COMM", "POIN", "NONE", "NOEQ");
    EXPECT_STREQ(s->text_number_mode, ",.00");
    // The text that number(12345.678, 2) draws in this mode.
    char text[51];
    // The array of 51 serves both conventions: qqfcha is given the full size, gnustr the 50
    // characters that leave room for the terminator.
    const int n = qqfcha(12345.678, 2, text, sizeof text, 0);
    gnustr(text, 50, n, s->text_number_mode);
    EXPECT_STREQ(text, "12.345,68");

    // Keywords are accepted in lower case, and "equa" shows up as '1' in the fourth place.
    numode("poin", "spac", "plus", "equa");
    EXPECT_STREQ(s->text_number_mode, ". +1");
    // A bad keyword costs only its own place: the separator is still the blank set by the call
    // before, while the other three keywords are stored.
    std::string out = capture_stdout([] { numode("COMM", "DASH", "NONE", "NOEQ"); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in numode!   (DASH)\n");
    EXPECT_STREQ(s->text_number_mode, ", 00");

    // BOGUS comes right after FLOA, which has stored 0, so the 0 expected for it shows that a bad
    // keyword selects no other format.
    struct { const char *kw; int want; } formats[] = {
        {"EXP", 1}, {"fexp", 2}, {"LOG", 3}, {"XEXP", 4}, {"FLOA", 0}, {"BOGUS", 0},
    };
    for (auto f : formats) {
        capture_stdout([&] { numfmt(f.kw); });
        EXPECT_EQ(s->text_number_format, f.want) << f.kw;
    }

    // At level 0 the two routines differ: numode warns and keeps the old mode, numfmt warns but
    // stores the format.
    record_at_level(0);
    out = capture_stdout([] { numode("COMM", "NONE", "NONE", "NOEQ"); });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in numode!   ( 0)\n");
    EXPECT_STREQ(s->text_number_mode, ", 00");
    out = capture_stdout([] { numfmt("LOG"); });  // lenient: warns and stores
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in numfmt!   ( 0)\n");
    EXPECT_EQ(s->text_number_format, 3);
    s->text_number_format = 0;
}

// Parse "[text]" at the given position; the text may contain blanks.
std::string bracketed(const std::string &line, size_t &pos)
{
    const size_t open = line.find('[', pos);
    const size_t close = line.find(']', open);
    // Moves the position past the closing bracket, so a second call with the same variable reads
    // the next text on the line. The text itself must not contain a ']'.
    pos = close + 1;
    return line.substr(open + 1, close - open - 1);
}

// The reference passes doubles as their 64 bits in hexadecimal, so the value tested is exactly the
// one it used, with no decimal conversion in between.
double from_bits(const char *hex)
{
    const uint64_t b = std::strtoull(hex, nullptr, 16);
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

TEST(NumberFormat, AgreesWithTheReferenceOnRandomCases)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/numfmt_reference.py", "31337 6000", lines))
        GTEST_SKIP() << "no Python interpreter for the reference";
    int checked = 0;
    for (const std::string &line : lines) {
        // The field widths in the formats below, %31s and %7s, match these arrays less their
        // terminators.
        char hex[32], mode[8];
        int a = 0, b = 0, c = 0, d = 0;
        size_t pos = 0;
        char buf[128];
        switch (line[0]) {
        case 'F': {
            ASSERT_EQ(std::sscanf(line.c_str(), "F %31s %d %d %d", hex, &a, &b, &c), 4);
            const std::string want = bracketed(line, pos);
            // Fresh marks for each line make a write beyond the terminator visible in the last
            // check of this case.
            std::memset(buf, '#', sizeof buf);
            // An F line lists decimals, width and size in that order; the call takes size before
            // width.
            const int n = qqfcha(from_bits(hex), a, buf, c, b);
            ASSERT_EQ(n, static_cast<int>(want.size())) << line;
            if (c > 0) ASSERT_EQ(std::string(buf), want) << line;
            // The terminator sits at index n, so the byte at n + 1 must be untouched. With size 0
            // nothing may be written at all, and the first byte is the one to look at.
            ASSERT_EQ(buf[c > 0 ? n + 1 : 0], '#') << line;
            break;
        }
        case 'L':
            ASSERT_EQ(std::sscanf(line.c_str(), "L %31s %d %d", hex, &a, &b), 3);
            ASSERT_EQ(flen(from_bits(hex), a), b) << line;
            break;
        case 'I': {
            ASSERT_EQ(std::sscanf(line.c_str(), "I %d %d %d %d", &a, &b, &c, &d), 4);
            const std::string want = bracketed(line, pos);
            ASSERT_EQ(qqicha(a, buf, c, b, d), static_cast<int>(want.size())) << line;
            ASSERT_EQ(std::string(buf), want) << line;
            break;
        }
        case 'N':
            ASSERT_EQ(std::sscanf(line.c_str(), "N %d %d", &a, &b), 2);
            ASSERT_EQ(intlen(a), b) << line;
            break;
        case 'G': {
            ASSERT_EQ(std::sscanf(line.c_str(), "G %7s %d", mode, &a), 2);
            // A blank in the mode would end the %7s field early, so the reference writes it as an
            // underscore.
            for (char *m = mode; *m; ++m)
                if (*m == '_') *m = ' ';
            // The input must be read before the wanted text: both calls advance the same position.
            std::string in = bracketed(line, pos);
            const std::string want = bracketed(line, pos);
            std::snprintf(buf, sizeof buf, "%s", in.c_str());
            const int n = gnustr(buf, a, static_cast<int>(in.size()), mode);
            ASSERT_EQ(std::string(buf), want) << line;
            ASSERT_EQ(n, static_cast<int>(want.size())) << line;
            break;
        }
        default:
            FAIL() << line;
        }
        ++checked;
    }
    // A reference that ends early would pass the loop without a mismatch; the fixed total catches
    // that.
    EXPECT_EQ(checked, 30000);
}

// Formatting must not follow the C locale's decimal point. A locale with a
// decimal comma is taken from the system, else compiled into a private
// directory when localedef can do so; without either the test is skipped.
TEST(NumberFormat, IgnoresADecimalCommaLocale)
{
    const std::string dir = make_temp_dir();
    // The locale belongs to the whole process, so it is changed in a child. The exit code tells
    // what happened: 77 for no such locale, 4 for a locale not in force, 1 to 3 for the formatter
    // that followed it.
    const auto r = run_child([&] {
        if (!use_decimal_comma_locale(dir)) return 77;
        char libc[16];
        std::snprintf(libc, sizeof libc, "%.2f", 3.25);
        if (std::strcmp(libc, "3,25") != 0) return 4;  // the locale is really in force
        char out[81];
        fcha(3.25, 2, out);
        if (std::strcmp(out, "3.25") != 0) return 1;
        char field[20];
        // "-1234.5" has 7 characters, so the 9 columns add two blanks; the point must hold in a
        // padded field as well.
        qqfcha(-1234.5, 1, field, sizeof field, 9);
        if (std::strcmp(field, "  -1234.5") != 0) return 2;
        // The string starts empty, so the result must be the number alone.
        char with_number[40] = "";
        qqfcat(with_number, 0.5, 3, 39);
        return std::strcmp(with_number, "0.500") == 0 ? 0 : 3;
    });
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    if (r.exit_code == 77) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(r.exit_code, 0);
}

} // namespace
