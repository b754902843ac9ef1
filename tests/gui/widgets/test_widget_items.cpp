// Item lists: counting, cutting out and appending items, the separator of
// swgmix, and lists checked against Python's split.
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

// itmstr hands its caller a heap string that is released with free, so the default delete of
// unique_ptr would be the wrong match.
struct Free {
    void operator()(char *p) const { std::free(p); }
};

// Item n, "<null>" when the routine refuses.
std::string item(const char *list, int n)
{
    std::unique_ptr<char, Free> p(itmstr(list, n));
    return p ? std::string(p.get()) : "<null>";
}

// Turns pairs of hex digits into bytes, "c3a4" into two of them. A lone "-" stands for the empty
// string, since an empty field could not be read back with >>.
std::string unhex(const std::string &hex)
{
    std::string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class ItemLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separator and the coding live in global state that outlasts a test. Without this
        // reset a ";" set through swgmix would break the tests that split at "|".
        delglb();
        toolkit_input::clear_boxes();
    }
    void TearDown() override
    {
        toolkit_input::clear_boxes();
        delglb();
    }
};

} // namespace

TEST_F(ItemLists, CountingAndCuttingOut)
{
    // The count is the number of separators plus one: "||x||" has four and so five items, and the
    // empty list has one empty item. Blanks around an item are kept.
    const struct {
        const char *list;
        int count;
        std::vector<std::string> items;
    } cases[] = {
        {"", 1, {""}},
        {"red|green|blue", 3, {"red", "green", "blue"}},
        {"red|green|", 3, {"red", "green", ""}},
        {"|", 2, {"", ""}},
        {" a |b", 2, {" a ", "b"}},
        {"||x||", 5, {"", "", "x", "", ""}},
        {"one", 1, {"one"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(itmcnt(c.list), c.count) << c.list;
        for (std::size_t k = 0; k < c.items.size(); ++k)
            EXPECT_EQ(item(c.list, static_cast<int>(k) + 1), c.items[k]) << c.list << " " << k + 1;
    }
    EXPECT_TRUE(toolkit_input::boxes().empty());
    // Items are numbered from 1, so for three items both 0 and 4 lie just outside the range. The
    // boxes are cleared on each pass so that the message checked comes from this call.
    for (int n : {0, -1, 4, 1000}) {
        toolkit_input::clear_boxes();
        EXPECT_EQ(item("red|green|blue", n), "<null>") << n;
        EXPECT_EQ(toolkit_input::last_box(), "itmstr: >>>> Not allowed index!") << n;
    }
}

TEST_F(ItemLists, AppendingTrimsBlanksAndAddsTheSeparator)
{
    // Trailing blanks go from both the list and the item, leading blanks of the item stay. A list
    // that is empty after trimming gets no separator, while an empty item appended to "a" still
    // leaves "a|".
    const struct {
        const char *list, *item, *result;
    } cases[] = {
        {"a|b", "c", "a|b|c"}, {"", "c", "c"},       {"a   ", "b", "a|b"}, {"   ", "b  ", "b"},
        {"a", "", "a|"},       {"a ", "  ", "a|"},   {"", "", ""},         {"x y", " z", "x y| z"},
    };
    for (const auto &c : cases) {
        char buf[64] = {};
        std::strcpy(buf, c.list);
        itmcat(buf, c.item);
        EXPECT_STREQ(buf, c.result) << c.list << " + " << c.item;
    }
}

TEST_F(ItemLists, BoundedAppendNeverWritesBeyondTheBuffer)
{
    // nmx counts the terminating null. With 6, "abc|d" uses five characters and the null, so "efg"
    // is cut off and the box appears. "ab  " fits into 5 because its blanks are trimmed before the
    // room is measured.
    const struct {
        const char *list;
        int nmx;
        const char *item;
        const char *result;
        bool box;
    } cases[] = {
        {"abc", 6, "defg", "abc|d", true},
        {"abc", 9, "defg", "abc|defg", false},
        {"abc", 8, "defg", "abc|def", true},
        {"abc", 5, "defg", "abc|", true},
        {"abc", 4, "defg", "abc", true},
        {"", 3, "defg", "de", true},
        {"ab  ", 5, "c", "ab|c", false},
        {"", 1, "x", "", true},
    };
    for (const auto &c : cases) {
        toolkit_input::clear_boxes();
        // Four extra '#' bytes lie behind the nmx bytes the routine is told about; a write past
        // the limit would change one of them.
        std::vector<char> buf(static_cast<std::size_t>(c.nmx) + 4, '#');
        std::memcpy(buf.data(), c.list, std::strlen(c.list) + 1);
        itmncat(buf.data(), c.nmx, c.item);
        EXPECT_STREQ(buf.data(), c.result) << c.list << " " << c.nmx;
        for (std::size_t k = static_cast<std::size_t>(c.nmx); k < buf.size(); ++k)
            ASSERT_EQ(buf[k], '#') << c.list << " " << c.nmx;
        EXPECT_EQ(toolkit_input::last_box(), c.box ? "itmncat: >>>> Not enough space in first parameter!" : "");
    }
    // No room at all: the box, and nothing written.
    for (int nmx : {0, -1, -1000}) {
        toolkit_input::clear_boxes();
        // The buffer has no terminating null, so the routine must check nmx before it looks for
        // the end of the list. For the same reason the comparison passes the length 4.
        char buf[4] = {'a', 'b', 'c', 'd'};
        itmncat(buf, nmx, "x");
        EXPECT_EQ(std::string(buf, 4), "abcd");
        EXPECT_EQ(toolkit_input::last_box(), "itmncat: >>>> Not enough space in first parameter!");
    }
}

TEST_F(ItemLists, TheSeparatorOfSwgmix)
{
    // The key is accepted in upper and lower case. Once "#" is the separator, "|" is an ordinary
    // character, and itmcat joins with the new one as well.
    swgmix("#", "SEP");
    EXPECT_EQ(itmcnt("a#b|c"), 2);
    EXPECT_EQ(item("a#b|c", 2), "b|c");
    char buf[16] = "x";
    itmcat(buf, "y");
    EXPECT_STREQ(buf, "x#y");
    EXPECT_TRUE(toolkit_input::boxes().empty());
    swgmix(";", "sep");
    EXPECT_EQ(itmcnt("a;b;c"), 3);
    // A wrong key changes nothing.
    swgmix("!", "SEPA");
    EXPECT_EQ(toolkit_input::last_box(), "swgmix: >>>> Not allowed parameter SEPA!");
    swgmix("!", "X");
    EXPECT_EQ(toolkit_input::last_box(), "swgmix: >>>> Not allowed parameter X!");
    // Two items show that ";" still separates and "!" does not, so neither refused call took
    // effect.
    EXPECT_EQ(itmcnt("a;b!c"), 2);
    // Under UTF8 the separator may be any character.
    qqInitWidgets("swgopt")->widget_coding = kCodingUtf8;
    swgmix("\xC2\xA7", "SEP");
    // The separator is two bytes long here and must be matched and skipped as a whole; the second
    // item then starts at its own first byte.
    EXPECT_EQ(itmcnt("\xC3\xA4\xC2\xA7\xC3\xB6"), 2);
    EXPECT_EQ(item("\xC3\xA4\xC2\xA7\xC3\xB6", 2), "\xC3\xB6");
}

TEST_F(ItemLists, ListsInTheWrongCodingFail)
{
    qqInitWidgets("swgopt")->widget_coding = kCodingUtf8;
    // The byte E4 opens a three-byte sequence in UTF-8, but "|" follows it, so the list is
    // malformed.
    EXPECT_EQ(itmcnt("a|\xE4|b"), -1);
    EXPECT_EQ(toolkit_input::last_box(), "itmcnt: >>>> Syntax error in UTF string!");
    toolkit_input::clear_boxes();
    // Item 1 is a valid "a", yet the call fails: the whole list is checked, not just the item
    // asked for.
    EXPECT_EQ(item("a|\xE4", 1), "<null>");
    EXPECT_EQ(toolkit_input::last_box(), "itmstr: >>>> Syntax error in UTF string!");
}

TEST_F(ItemLists, RandomListsSplitAsPythonSplitsThem)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/gui/widgets/widget_string_reference.py", "items", lines))
        GTEST_SKIP() << "no Python interpreter for the reference";
    // Empty output from the reference would let the loop below pass without comparing anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string list_hex, items_hex;
        int count = 0;
        in >> list_hex >> count >> items_hex;
        const std::string list = unhex(list_hex);
        ASSERT_EQ(itmcnt(list.c_str()), count) << line;
        std::istringstream parts(items_hex);
        std::string part;
        // Items are joined by commas, with "-" for an empty one. That marker matters at the end of
        // a line, where getline would return nothing after a trailing comma and the last empty
        // item would go unchecked.
        for (int k = 1; std::getline(parts, part, ','); ++k) ASSERT_EQ(item(list.c_str(), k), unhex(part)) << line;
    }
}

TEST_F(ItemLists, AHundredThousandItems)
{
    std::string list;
    for (int i = 1; i <= 100000; ++i) {
        // The separator goes in front of items 2 and up, so no trailing one adds an empty item and
        // the count is exactly 100000.
        if (i > 1) list += '|';
        list += "item" + std::to_string(i);
    }
    EXPECT_EQ(itmcnt(list.c_str()), 100000);
    EXPECT_EQ(item(list.c_str(), 100000), "item100000");
    EXPECT_EQ(item(list.c_str(), 1), "item1");
    EXPECT_EQ(item(list.c_str(), 100001), "<null>");
}
