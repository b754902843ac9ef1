// The byte sink and the text-line builder that every writer uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/byte_sink.h"

namespace {

// The second and later words bring their own leading blank, while add() copies its text as it is,
// so the wanted length is 5 + 1000 + 6 + 7 + 4 = 1022.
TEST(TextLine, GrowsPastItsFirstBlockWithoutCuttingAnything)
{
    const std::string long_word(1000, 'x');
    TextLine line("head ");
    line.add(long_word.c_str()).word(12345).word(-0.5, 3).add(" end");
    const std::string want = "head " + long_word + " 12345 -0.500 end";
    EXPECT_FALSE(line.failed());
    EXPECT_EQ(line.length(), static_cast<int>(want.size()));
    EXPECT_EQ(std::string(line.text()), want);
}

TEST(TextLine, NumbersKeepTheFormattersLayout)
{
    struct Case {
        const char *what;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own building step.
        void (*build)(TextLine &);
        // A null pointer marks the 300-character rows, which are checked by position instead of by
        // a literal.
        const char *want;
    };
    const Case cases[] = {
        {"padded with zeros", [](TextLine &l) { l.num(7, 3, 1); }, "007"},
        {"padded with blanks", [](TextLine &l) { l.num(-7, 4); }, "  -7"},
        {"decimals in a field", [](TextLine &l) { l.fix(0.5, 7, 10); }, " 0.5000000"},
        {"first word has no blank", [](TextLine &l) { l.word(1).word(2); }, "1 2"},
        {"words after text", [](TextLine &l) { l.add("/Count").word(3); }, "/Count 3"},
        {"a wide field stays whole", [](TextLine &l) { l.fix(2.5, 1, 300); }, nullptr},
        {"a wide integer field stays whole", [](TextLine &l) { l.num(25, 300); }, nullptr},
    };
    for (const Case &c : cases) {
        TextLine line;
        c.build(line);
        if (c.want != nullptr) {
            EXPECT_STREQ(line.text(), c.want) << c.what;
        } else {
            // Right-aligned in 300 characters, beyond the line's first block.
            ASSERT_EQ(line.length(), 300) << c.what;
            const std::string text = line.text();
            // Both wide values start with the digit 2, so the first character that is not a blank
            // must be that digit. "2.5" starts at index 297 and "25" at 298, and the tail from 297
            // covers both.
            EXPECT_EQ(text.find_first_not_of(' '), text.find_first_of("2")) << c.what;
            EXPECT_EQ(text.substr(297).find('2') != std::string::npos, true) << c.what;
        }
    }
}

TEST(ByteSink, FixedBufferNeverWritesPastItsEnd)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The sink is told of 5 bytes out of 8, so the '#' bytes behind them show any overrun. After
    // "abc", "def" would need 6 bytes and is refused whole, with no partial copy. "g" alone would
    // still fit, but the kept error blocks it.
    ByteSink sink = vx_buffer_sink(buffer, 5);
    sink.put("abc");
    sink.put("def"); // does not fit: the first failure is kept
    sink.put("g");   // dropped
    EXPECT_EQ(sink.error, SINK_TOO_SMALL);
    EXPECT_EQ(sink.length, 3u);
    EXPECT_EQ(std::string(buffer, 8), "abc#####");
}

TEST(ByteSink, WithoutABufferItOnlyCounts)
{
    // With a null buffer the given size of 100 is no limit: 12 + 5000 bytes are counted without an
    // error.
    ByteSink sink = vx_buffer_sink(nullptr, 100);
    sink.put("twelve bytes");
    sink.put(std::string(5000, 'x').c_str());
    EXPECT_TRUE(sink.ok());
    EXPECT_EQ(sink.length, 5012u);
}

TEST(ByteSink, MemoryGrowsInItsSteps)
{
    ByteSink sink = vx_memory_sink(4, 10);
    ASSERT_TRUE(sink.ok());
    EXPECT_EQ(sink.capacity, 4u);
    // 13 bytes do not fit into 4, and the new capacity is rounded up to a multiple of the step 10,
    // giving 20.
    sink.put("0123456789abc");
    EXPECT_TRUE(sink.ok());
    EXPECT_EQ(sink.capacity, 20u);
    EXPECT_EQ(std::string(sink.block, sink.length), "0123456789abc");
    vx_sink_free(&sink);
    EXPECT_EQ(sink.block, nullptr);
}

// Many small appends: the block grows by half each time, so that the bytes
// are copied a bounded number of times, not once per step.
TEST(ByteSink, MemoryGrowsGeometrically)
{
    ByteSink sink = vx_memory_sink(10, 10);
    std::size_t last = sink.capacity;
    for (int i = 0; i < 100000; ++i) {
        sink.put("x", 1);
        if (sink.capacity != last) {
            // From a capacity of 10 the next must be at least 15 and also a multiple of 10, so 20
            // or more.
            EXPECT_GE(sink.capacity, last + last / 2) << "at " << sink.length;
            EXPECT_EQ(sink.capacity % 10, 0u);
            last = sink.capacity;
        }
    }
    EXPECT_TRUE(sink.ok());
    EXPECT_EQ(sink.length, 100000u);
    EXPECT_EQ(std::string(sink.block + 99990, 10), "xxxxxxxxxx");
    vx_sink_free(&sink);
}

TEST(ByteSink, AFailedFileWriteIsKeptAndReportedOnce)
{
    // This Linux device opens normally but fails each write with "no space left", which gives a
    // real write error without filling a disk.
    std::FILE *f = std::fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "/dev/full missing";
    ByteSink sink = vx_file_sink(f);
    sink.put(std::string(100000, 'x').c_str()); // larger than the stream's buffer
    sink.put("more");
    // The error from the earlier put must still show here, although "more" came after it. The
    // stream stays open for the test to close.
    EXPECT_FALSE(sink.flush());
    EXPECT_EQ(sink.error, SINK_WRITE_FAILED);
    std::fclose(f);
}

} // namespace
