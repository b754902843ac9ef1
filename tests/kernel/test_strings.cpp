// Bounded string helpers, the monotony check and the UTF-8 conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/utf8.h"
#include "support/capture.h"
#include "support/record.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Runs the string helpers, the monotony check and the UTF-8 converters over small tables of input
// and expected result. The helpers write into a buffer of the caller and return the resulting
// length, so text and return value are checked together. Functions that can warn are called inside
// capture_stdout, after record_at_level has supplied a record, and their printed message is part
// of the expected result. The converters are also checked for writes beyond their limit, and last
// against byte sequences from a Python script, in both directions.
TEST(StringHelpers, BoundedCopyAndAppend)
{
    char buf[16];
    EXPECT_EQ(qqscpy(buf, "abcdef", 3), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(qqscpy(buf, "", 3), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(qqscpy(buf, "abc", 0), 0);
    EXPECT_STREQ(buf, "");

    std::strcpy(buf, "hello");
    EXPECT_EQ(qqscat(buf, "xyz", 5), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(qqscat(buf, "xyz", 7), 7);
    EXPECT_STREQ(buf, "helloxy");

    // The limit n counts the whole result without its NUL, and a blank is put before the number if
    // the buffer is not empty. So "ab" with 12345 and limit 5 has room for the blank and two
    // digits, "ab 12", and a full "abcde" stays as it is.
    struct Case {
        const char *start;
        int v;
        int n;
        const char *want;
    } ints[] = {
        {"", 12, 10, "12"}, {"x", 12, 10, "x 12"}, {"x", -2147483647 - 1, 20, "x -2147483648"},
        {"ab", 12345, 5, "ab 12"}, {"abcde", 7, 5, "abcde"},
    };
    for (const auto &c : ints) {
        char b[32];
        std::strcpy(b, c.start);
        EXPECT_EQ(qqicat(b, c.v, c.n), static_cast<int>(std::strlen(c.want))) << c.want;
        EXPECT_STREQ(b, c.want);
    }
    std::strcpy(buf, "");
    // No blank here, as the buffer is empty. The next call adds one, and with 0 decimals -0.5
    // becomes "-1.", point included: 4 + 1 + 3 = 8 characters.
    EXPECT_EQ(qqfcat(buf, 3.14159, 2, 15), 4);
    EXPECT_STREQ(buf, "3.14");
    EXPECT_EQ(qqfcat(buf, -0.5, 0, 15), 8);
    EXPECT_STREQ(buf, "3.14 -1.");

    // Only a to z change; the byte 0xE4, a letter in some one-byte codings, must pass through.
    char up[] = "abz AZ 09_{}\xe4";
    upstr(up);
    EXPECT_STREQ(up, "ABZ AZ 09_{}\xe4");

    // Only trailing blanks are cut. A tab at the end counts as text, and blanks in front or inside
    // are kept.
    EXPECT_EQ(trmlen("ab  "), 2);
    EXPECT_EQ(trmlen("   "), 0);
    EXPECT_EQ(trmlen("ab\t"), 3);
    EXPECT_EQ(trmlen(" a b "), 4);
}

TEST(StringHelpers, IntegerOfALine)
{
    const char *line = " 10  -20\t+30";
    // k counts the words of the line from 1; a k of 0 or past the last word gives 0. Letters
    // inside a word are skipped, so "12a3" is 123, and a word without digits still counts, which
    // makes "12a3" the second word of "x 12a3 7". Values too large stop at 2147483647 with their
    // sign.
    struct { const char *text; int k, want; } cases[] = {
        {line, 1, 10}, {line, 2, -20}, {line, 3, 30}, {line, 4, 0}, {line, 0, 0},
        {"12a3", 1, 123}, {"x 12a3 7", 2, 123}, {"-", 1, 0}, {"", 1, 0},
        {"5\n6", 1, 5}, {"\t\t42", 1, 42}, {"99999999999999999999", 1, 2147483647},
        {"-99999999999999999999", 1, -2147483647},
    };
    for (auto c : cases) EXPECT_EQ(qqgint(c.text, c.k), c.want) << '"' << c.text << "\" " << c.k;
}

TEST(StringHelpers, MonotonyCheck)
{
    PlotState *s = record_at_level(1);
    // The warning ends with the routine name from the record, so it has to be set before the check
    // runs.
    qqscpy(s->msg_routine_name, "contur", 8);
    // The result 1 means the check failed. Rising and falling are both accepted, but two equal
    // neighbours are not; one value or none passes.
    struct { std::vector<double> v; int want; } cases[] = {
        {{1, 2, 2, 3}, 1}, {{3, 3}, 1}, {{1, 2, 3}, 0}, {{3, 2, 1}, 0}, {{1, 3, 2, 4}, 1},
        {{5}, 0}, {{}, 0},
    };
    for (auto &c : cases) {
        int got = -1;
        const std::string out = capture_stdout([&] { got = jqqcmo(s, c.v.data(), static_cast<int>(c.v.size())); });
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(out, c.want ? " <<<< Warning 124: Arrays must be monoton in contur!\n" : "");
    }
}

TEST(Utf8, DecodingAndEncodingTable)
{
    record_at_level(0);
    // n is the room in codes. A result of -1 is bad input, -2 too little room, and otherwise it is
    // the number of codes without trailing blanks. For example c3 a4 gives 3 * 64 + 0x24 = 0xE4.
    struct Dec {
        const char *text;
        int n;
        int want;
        std::vector<int> codes;
        const char *message;
    } dec[] = {
        {"a   ", 10, 1, {'a'}, nullptr},
        {"   ", 10, 0, {}, nullptr},
        {"", 10, 0, {}, nullptr},
        {" a", 10, 2, {' ', 'a'}, nullptr},
        {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", 10, 3, {0xE4, 0x20AC, 0x1F600}, nullptr},
        {"\xc0\x80", 10, 1, {0}, nullptr},                    // overlong forms are accepted
        {"\xf7\xbf\xbf\xbf", 10, 1, {0x1FFFFF}, nullptr},
        {"\x80", 10, -1, {}, "Syntax error in UTF string"},
        {"a\xc3", 10, -1, {}, "Syntax error in UTF string"},  // cut at the end
        {"\xe2\x82x", 10, -1, {}, "Syntax error in UTF string"},
        {"\xf8\x80\x80\x80\x80", 10, -1, {}, "Syntax error in UTF string"},
        {"abc", 2, -2, {}, "Not enough space in array"},
        {"ab ", 2, -2, {}, "Not enough space in array"},    // blanks count while decoding
        {"a", 0, -2, {}, "Not enough space in array"},
    };
    for (const auto &c : dec) {
        // More elements than the largest n, all set to a value no decoded code can have, so a
        // write past the limit shows.
        std::vector<int> codes(16, -7);
        int got = 0;
        const std::string out = capture_stdout([&] { got = utfint(c.text, codes.data(), c.n); });
        EXPECT_EQ(got, c.want) << c.text;
        if (got > 0) EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + got), c.codes) << c.text;
        EXPECT_EQ(codes[static_cast<size_t>(c.n > 0 ? c.n : 0)], -7) << "wrote past n: " << c.text;
        EXPECT_EQ(out, c.message ? std::string(" <<<< Warning 174: ") + c.message + " in utfint!\n" : "");
    }

    // size is the room in bytes including the NUL: the euro sign needs 3 + 1, so a size of 3 is
    // refused. A null bytes entry means there is no room even for an empty text, and the buffer
    // must stay untouched.
    struct Enc {
        std::vector<int> codes;
        int size;
        int want;
        const char *bytes;
        const char *message;
    } enc[] = {
        {{'a', 0xE4, 0x20AC, 0x1F600}, 16, 10, "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", nullptr},
        {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}, 32, 15,
         "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80", nullptr},
        {{0x1FFFFF}, 8, 4, "\xf7\xbf\xbf\xbf", nullptr},
        {{}, 1, 0, "", nullptr},
        {{0x200000}, 8, -1, "", "Number too big for UTF8 conversion"},
        {{'a', -1}, 8, -1, "", "Number too big for UTF8 conversion"},
        {{'a', 'b'}, 2, -1, "", "Not enough space in string"},  // the NUL must fit too
        {{0x20AC}, 3, -1, "", "Not enough space in string"},
        {{'a'}, 0, -1, nullptr, "Not enough space in string"},
    };
    for (const auto &c : enc) {
        char text[40];
        // The marker at index size must survive each call; for size 0 that is the very first byte.
        std::memset(text, '#', sizeof text);
        int got = 0;
        const std::string out = capture_stdout(
            [&] { got = intutf(c.codes.data(), static_cast<int>(c.codes.size()), text, c.size); });
        EXPECT_EQ(got, c.want);
        if (c.bytes != nullptr) EXPECT_STREQ(text, c.bytes);
        EXPECT_EQ(text[c.size], '#') << "wrote past size";
        EXPECT_EQ(out, c.message ? std::string(" <<<< Warning 174: ") + c.message + " in intutf!\n" : "");
    }
}

TEST(Utf8, OtherCodingsMapBytes)
{
    PlotState *s = record_at_level(1);
    int32_t codes[8];
    EXPECT_EQ(jqqutf(s, "\xe4\x80 ", codes, 8, kCodingIso1), 2);
    EXPECT_EQ(codes[0], 0xE4);
    EXPECT_EQ(codes[1], 0x80);
    // 0x141 does not fit in one byte, and only its low byte 0x41 is stored.
    const int32_t back[] = {0xE4, 0x141, 'z'};
    char text[8];
    EXPECT_EQ(jqqutf2(s, back, 3, text, 8, kCodingStan), 3);
    EXPECT_STREQ(text, "\xe4\x41z");
}

TEST(Utf8, AgreesWithPythonsCodec)
{
    record_at_level(0);
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/utf8_reference.py", "2024 400", lines))
        GTEST_SKIP() << "no Python interpreter for the reference";
    // Each line holds the codes in decimal, separated by commas, then one blank and the encoded
    // bytes as pairs of hex digits.
    for (const std::string &line : lines) {
        const size_t gap = line.find(' ');
        ASSERT_NE(gap, std::string::npos);
        std::vector<int> codes;
        std::stringstream list(line.substr(0, gap));
        for (std::string item; std::getline(list, item, ',');) codes.push_back(std::stoi(item));
        std::string bytes;
        const std::string hex = line.substr(gap + 1);
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));

        char text[200];
        const int n = intutf(codes.data(), static_cast<int>(codes.size()), text, sizeof text);
        ASSERT_EQ(n, static_cast<int>(bytes.size())) << line;
        ASSERT_EQ(std::string(text, static_cast<size_t>(n)), bytes) << line;

        // Sized for all codes, trailing blanks included, since these take up room while decoding
        // even though the result does not count them.
        std::vector<int> decoded(codes.size());
        const int m = utfint(bytes.c_str(), decoded.data(), static_cast<int>(decoded.size()));
        // utfint leaves out trailing blanks, so the expected length does too: codes 65, 32, 32
        // leave 1.
        size_t want = codes.size();
        while (want > 0 && codes[want - 1] == 32) --want;
        ASSERT_EQ(m, static_cast<int>(want)) << line;
        decoded.resize(want);
        codes.resize(want);
        ASSERT_EQ(decoded, codes) << line;
    }
}

} // namespace
