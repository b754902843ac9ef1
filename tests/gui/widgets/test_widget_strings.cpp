// Widget strings: the converters of the four string codings against
// Python's codecs, their failures, the wide-string helpers, the verify
// masks against Python's re, and the exponent fix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "support/python_ref.h"
#include "support/toolkit_input.h"

namespace {

// These tests release the converters' results with std::free, so the smart pointers carry this
// deleter in place of the default delete.
struct Free {
    void operator()(void *p) const { std::free(p); }
};
using Wide = std::unique_ptr<char16_t, Free>;
using Narrow = std::unique_ptr<char, Free>;

// Reads two hex digits per byte, so "c3a4" gives the bytes C3 A4. The reference writes "-" for an
// empty text, because an empty field could not be read back with >>. A single digit left at the
// end is dropped by the loop's condition.
std::string unhex(const std::string &hex)
{
    std::string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads four hex digits per UTF-16 unit, high digit first. A character above U+FFFF therefore
// takes eight: "d83dde00" gives the surrogate pair of U+1F600.
std::u16string units_of(const std::string &hex)
{
    std::u16string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 3 < hex.size(); i += 4)
        out.push_back(static_cast<char16_t>(std::stoi(hex.substr(i, 4), nullptr, 16)));
    return out;
}

class WidgetStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        // The name passed here comes back as the prefix of the message boxes, which is why the
        // tests below expect "wgtxt: >>>> ...". The context is fetched after delglb, so it belongs
        // to the state this test runs on.
        ctx_ = qqInitWidgets("wgtxt");
        toolkit_input::clear_boxes();
    }
    void TearDown() override
    {
        toolkit_input::clear_boxes();
        delglb();
    }
    // Takes ownership of the converter's result and copies it. A null result becomes the text
    // "<null>", so a failed conversion shows as a plain mismatch instead of building a string from
    // a null pointer.
    std::u16string wide(const std::string &text, int coding)
    {
        Wide w(qqGetUnicode(ctx_, text.c_str(), coding));
        return w ? std::u16string(w.get()) : u"<null>";
    }
    std::string narrow(const std::u16string &text, int coding)
    {
        Narrow n(qqGetString(ctx_, text.c_str(), coding));
        return n ? std::string(n.get()) : "<null>";
    }
    WidgetContext *ctx_ = nullptr;
};

// Gives the lines the Python script prints for one mode. When the run fails, lines already
// collected are thrown away, so an empty result is the callers' sign to skip the test.
std::vector<std::string> reference(const char *mode)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/gui/widgets/widget_string_reference.py", mode, lines)) lines.clear();
    return lines;
}

} // namespace

TEST_F(WidgetStrings, TheEdgeCasesOfEachCoding)
{
    const struct {
        int coding;
        std::string bytes;
        std::u16string units;
        // Differs from the input bytes where reading is not one to one: C1 81 decodes to 1 * 64 +
        // 1 = 0x41, an "A", which is written back as one byte, and the gaps of the Greek page come
        // back as blanks.
        std::string back;  // what the units give back
    } cases[] = {
        {kCodingAnsi, "abc", u"abc", "abc"},
        {kCodingUtf8, "abc", u"abc", "abc"},
        {kCodingRuss, "abc", u"abc", "abc"},
        {kCodingGree, "abc", u"abc", "abc"},
        {kCodingAnsi, "\xE4\xFF", u"\u00e4\u00ff", "\xE4\xFF"},
        {kCodingUtf8, "\xC3\xA4", u"\u00e4", "\xC3\xA4"},
        {kCodingUtf8, "\xE2\x82\xAC", u"\u20ac", "\xE2\x82\xAC"},
        {kCodingUtf8, "\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {kCodingUtf8, "\xF4\x8F\xBF\xBF", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Overlong forms are read, and written back short.
        {kCodingUtf8, "\xC1\x81", u"A", "A"},
        {kCodingRuss, "\xC0", u"\u0410", "\xC0"},
        {kCodingRuss, "\x80\x98", u"\u0402\u0098", "\x80\x98"},
        {kCodingGree, "\xD9\xA4\xA5\xAA", u"\u03a9\u20ac\u20af\u037a", "\xD9\xA4\xA5\xAA"},
        {kCodingGree, "\xAE\xD2\xFF", u"   ", "   "},
        {kCodingGree, "\x9F\xA0", u"\u009f\u00a0", "\x9F\xA0"},
    };
    // Each case runs both ways, and the way back starts from the expected units rather than from
    // the converted ones, so a fault in one direction cannot hide one in the other.
    for (const auto &c : cases) {
        EXPECT_EQ(wide(c.bytes, c.coding), c.units) << c.coding << " " << c.bytes;
        EXPECT_EQ(narrow(c.units, c.coding), c.back) << c.coding << " " << c.bytes;
    }
    // Characters a code page lacks become blanks.
    EXPECT_EQ(narrow(u"\u00e4x", kCodingRuss), " x");
    EXPECT_EQ(narrow(u"\u0410", kCodingGree), " ");
    // ANSI has no blank for characters out of its range: it keeps the low byte of the unit, so
    // U+0410 becomes 0x10.
    EXPECT_EQ(narrow(u"\u0410", kCodingAnsi), "\x10");
    // Neither a lossy character nor an overlong form counts as an error, so no box may have come
    // up.
    EXPECT_TRUE(toolkit_input::boxes().empty());
}

TEST_F(WidgetStrings, EveryByteOfTheCodePagesAgreesWithPython)
{
    const std::vector<std::string> lines = reference("codepages");
    if (lines.empty()) GTEST_SKIP() << "no Python interpreter for the reference";
    // Two code pages of 256 bytes each. Each line holds the page's name, the byte and its code
    // point, which is negative where the page leaves the byte undefined.
    ASSERT_EQ(lines.size(), 512u);
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string name;
        int byte = 0, point = 0;
        in >> name >> byte >> point;
        const int coding = name == "RUSS" ? kCodingRuss : kCodingGree;
        const char bytes[2] = {static_cast<char>(byte), 0};
        // Byte 0 is the terminator, so it cannot stand as a character in a C string.
        if (byte == 0) continue;
        // The code pages' gaps: 0x98 of cp1251 stands for itself, those of
        // ISO 8859-7 for the blank.
        const int want = point >= 0 ? point : coding == kCodingRuss ? byte : 0x20;
        ASSERT_EQ(wide(bytes, coding), std::u16string(1, static_cast<char16_t>(want))) << line;
        // Only defined bytes are checked on the way back. A Greek gap reads as 0x20, and 0x20 is
        // written as itself, not as the gap's byte.
        if (point >= 0) { ASSERT_EQ(narrow(std::u16string(1, static_cast<char16_t>(point)), coding), bytes) << line; }
    }
    // ANSI: the byte is the character.
    for (int b = 1; b < 256; ++b) {
        const char bytes[2] = {static_cast<char>(b), 0};
        ASSERT_EQ(wide(bytes, kCodingAnsi), std::u16string(1, static_cast<char16_t>(b)));
        ASSERT_EQ(narrow(std::u16string(1, static_cast<char16_t>(b)), kCodingAnsi), bytes);
    }
}

TEST_F(WidgetStrings, RandomTextsRoundTripThroughUtf8AsPythonEncodesThem)
{
    const std::vector<std::string> lines = reference("utf8");
    if (lines.empty()) GTEST_SKIP() << "no Python interpreter for the reference";
    // Each line carries one text twice, as UTF-8 bytes and as UTF-16 units, both in hex, so the
    // two directions are held against Python and not merely against each other.
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string bytes_hex, units_hex;
        in >> bytes_hex >> units_hex;
        const std::string bytes = unhex(bytes_hex);
        const std::u16string units = units_of(units_hex);
        ASSERT_EQ(wide(bytes, kCodingUtf8), units) << line;
        ASSERT_EQ(narrow(units, kCodingUtf8), bytes) << line;
        // The toolkit has its own pair of UTF-8 converters, which must agree with the library's on
        // the same texts.
        Narrow toolkit(vx_widget_utf8(units.c_str()));
        ASSERT_EQ(std::string(toolkit.get()), bytes) << line;
        Wide back(vx_widget_from_utf8(bytes.c_str()));
        ASSERT_EQ(std::u16string(back.get()), units) << line;
    }
    EXPECT_TRUE(toolkit_input::boxes().empty());
}

TEST_F(WidgetStrings, MalformedUtf8GivesTheSyntaxBoxAndNull)
{
    const char *cases[] = {
        "\xA4",             // a lone continuation byte
        "ab\xBF",           // one after text
        "\xC3",             // a lead byte before the terminator
        "\xE2\x82",         // a three-byte lead short of one
        "\xE2\x82" "A",     // a wrong continuation byte
        "\xF0\x9F\x98",     // a four-byte lead short of one
        "\xF8\x80\x80\x80", // a lead byte of a five-byte form
        "\xFF",
        "\xE4\xF6\xFC",     // Latin-1 bytes under UTF8
    };
    for (const char *c : cases) {
        // Cleared for each case, so the box of an earlier text cannot pass for that of a later
        // one.
        toolkit_input::clear_boxes();
        // Exactly the text and its terminator: nothing beyond may be read.
        const std::size_t n = std::strlen(c) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), c, n);
        EXPECT_EQ(qqGetUnicode(ctx_, exact.get(), kCodingUtf8), nullptr) << c;
        EXPECT_EQ(toolkit_input::last_box(), "wgtxt: >>>> Syntax error in UTF string!") << c;
    }
}

TEST_F(WidgetStrings, ATargetTooSmallGivesTheSpaceBox)
{
    const struct {
        std::u16string text;
        int coding;
        // Counts the terminator too: "abc" fits in 4 bytes but not in 3. A text that does not fit
        // keeps the whole characters that do, so two umlauts of 2 bytes each in 4 bytes leave only
        // the first, as both need 2 + 2 + 1 = 5.
        std::size_t size;
        bool fits;
        std::string kept;
    } cases[] = {
        {u"abc", kCodingAnsi, 4, true, "abc"},
        {u"abc", kCodingAnsi, 3, false, "ab"},
        {u"abc", kCodingRuss, 1, false, ""},
        {u"abc", kCodingRuss, 0, false, ""},
        {u"\u00e4\u00e4", kCodingUtf8, 5, true, "\xC3\xA4\xC3\xA4"},
        {u"\u00e4\u00e4", kCodingUtf8, 4, false, "\xC3\xA4"},
        {u"\U0001F600", kCodingUtf8, 4, false, ""},
        {u"\U0001F600", kCodingUtf8, 5, true, "\xF0\x9F\x98\x80"},
    };
    for (const auto &c : cases) {
        toolkit_input::clear_boxes();
        // One byte more than the converter is told of; it must still hold the '#' afterwards.
        std::string buf(c.size + 1, '#');
        EXPECT_EQ(vx_widget_encode(ctx_, c.text.c_str(), c.coding, buf.data(), c.size), c.fits) << c.size;
        // With size 0 there is no room even for the terminator, so the text kept is checked only
        // from size 1 on.
        if (c.size > 0) { EXPECT_EQ(std::string(buf.c_str()), c.kept); }
        EXPECT_EQ(buf[c.size], '#');  // nothing beyond the buffer
        EXPECT_EQ(toolkit_input::last_box(), c.fits ? "" : "wgtxt: >>>> Not enough space in string!");
    }
}

TEST_F(WidgetStrings, LongTextsConvertInOnePass)
{
    // 1048576 characters, each one byte and one unit, so the length must be the same in both
    // directions.
    const std::string text(1 << 20, 'a');
    Wide w(qqGetUnicode(ctx_, text.c_str(), kCodingUtf8));
    ASSERT_TRUE(w);
    EXPECT_EQ(qqLengthUnicode(w.get()), 1 << 20);
    Narrow n(qqGetString(ctx_, w.get(), kCodingUtf8));
    ASSERT_TRUE(n);
    EXPECT_EQ(std::strlen(n.get()), std::size_t{1} << 20);
}

TEST(WidgetWideStrings, CopyCatAndLocate)
{
    char16_t dst[8];
    const struct {
        std::u16string src;
        // The most characters to copy, not counting the terminator: a limit of 3 turns "abcdef"
        // into "abc". Zero and negative limits give an empty, terminated string.
        int n;
        int copied;
        std::u16string result;
    } copies[] = {{u"abc", 5, 3, u"abc"}, {u"abcdef", 3, 3, u"abc"}, {u"", 3, 0, u""}, {u"abc", 0, 0, u""},
                  {u"abc", -2, 0, u""}};
    for (const auto &c : copies) {
        // Overwrites what the previous case left, so an old result cannot be taken for a new one.
        std::fill(std::begin(dst), std::end(dst), u'#');
        EXPECT_EQ(qqCopyUnicode(dst, c.src.c_str(), c.n), c.copied);
        EXPECT_EQ(std::u16string(dst), c.result);
    }
    const struct {
        std::u16string a, b;
        // Limits the length of the whole result, not of the part added: "ab" and "cdef" with 3
        // give "abc".
        int n;
        std::u16string result;
    } cats[] = {{u"ab", u"cd", 7, u"abcd"}, {u"ab", u"cdef", 3, u"abc"}, {u"ab", u"", 7, u"ab"}, {u"", u"xy", 1, u"x"}};
    for (const auto &c : cats) {
        std::fill(std::begin(dst), std::end(dst), u'#');
        qqCopyUnicode(dst, c.a.c_str(), 7);
        qqCatUnicode(dst, c.b.c_str(), c.n);
        EXPECT_EQ(std::u16string(dst), c.result);
    }
    const char16_t *s = u"abcabc";
    EXPECT_EQ(qqLocateUnicode(s, u"ca"), s + 2);
    // An empty search text is found at the very start, while one longer than the text, as two
    // lines below, is not found at all.
    EXPECT_EQ(qqLocateUnicode(s, u""), s);
    EXPECT_EQ(qqLocateUnicode(s, u"cb"), nullptr);
    EXPECT_EQ(qqLocateUnicode(s, u"abcabcd"), nullptr);
    EXPECT_EQ(qqLengthUnicode(s), 6);
    EXPECT_EQ(qqLengthUnicode(u""), 0);
}

TEST(WidgetVerifyMasks, EachMaskAgreesWithPythonsRe)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/gui/widgets/widget_string_reference.py", "masks", lines))
        GTEST_SKIP() << "no Python interpreter for the reference";
    // The script must give more than 500 texts for each of the 13 masks; a shorter list would mean
    // the reference was cut off.
    ASSERT_GT(lines.size(), 13u * 500u);
    int rejected = 0;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        int mask = 0, want = 0;
        std::string hex;
        in >> mask >> hex >> want;
        Wide text(vx_widget_from_utf8(unhex(hex).c_str()));
        // The result is 1 for a text the mask rejects and 0 for one it takes, which is why the sum
        // below counts the rejected ones.
        ASSERT_EQ(qqVerifyText(text.get(), mask), want) << line;
        rejected += want;
    }
    // Both outcomes have to occur among the texts, or a function returning a constant could pass
    // the loop.
    EXPECT_GT(rejected, 0);
    EXPECT_LT(rejected, static_cast<int>(lines.size()));
    // The named cases; NONE and values above 13 take everything.
    EXPECT_EQ(qqVerifyText(u"12.5e3", 2), 1);
    // The same text was rejected by mask 2 just above: mask 4 takes an exponent, mask 2 does not.
    EXPECT_EQ(qqVerifyText(u"12.5e3", 4), 0);
    EXPECT_EQ(qqVerifyText(u"1.5D3", 3), 0);
    EXPECT_EQ(qqVerifyText(u"0xFF", 12), 0);
    EXPECT_EQ(qqVerifyText(u"0xfG", 12), 1);
    // An empty text passes a mask, so a cell can be cleared while it has one.
    EXPECT_EQ(qqVerifyText(u"", 5), 0);
    EXPECT_EQ(qqVerifyText(u"\u00e4 ?", 0), 0);
    EXPECT_EQ(qqVerifyText(u"\u00e4 ?", 14), 0);
    EXPECT_EQ(qqVerifyText(u"\u00e4", 7), 1);
}

TEST(WidgetNumbers, TheExponentFixReplacesEveryD)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"1.5D3", "1.5e3"}, {"2d-4", "2e-4"}, {"DdD", "eee"}, {"1.5E3", "1.5E3"}, {"", ""}};
    for (const auto &c : cases) {
        std::string text = c.in;
        // Works in place through data(). Each replacement is one character for one, so the
        // string's length stays right.
        qqFixExponent(text.data());
        EXPECT_EQ(text, c.out);
    }
    // strtod knows no D exponent and would stop after 1.5; only with the letter replaced does it
    // read 1500.
    std::string text = "1.5D3";
    qqFixExponent(text.data());
    EXPECT_DOUBLE_EQ(std::strtod(text.c_str(), nullptr), 1500.0);
}
