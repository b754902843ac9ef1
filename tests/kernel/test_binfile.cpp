// Binary file units: status codes, and bytes written, positioned and read
// back through the units.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// The unit table belongs to the process: every test uses units of its own.

TEST(BinaryFiles, WriteSeekReadBack)
{
    record_at_level(0);
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/data.bin", expect = dir + "/expect.bin";

    std::vector<unsigned char> bytes(1000);
    // The factor 37 is odd, so the pattern repeats after 256 bytes and not sooner: bytes 0, 1 and
    // 6 are 11, 48 and 233. A read that starts at a nearby wrong offset therefore shows as a
    // mismatch.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);

    ASSERT_EQ(openfl(path.c_str(), 10, 1), 0);
    EXPECT_EQ(writfl(10, bytes.data(), 600), 600);
    EXPECT_EQ(tellfl(10), 600);
    EXPECT_EQ(closfl(10), 0);
    ASSERT_EQ(openfl(path.c_str(), 10, 2), 0);  // append the rest
    EXPECT_EQ(writfl(10, bytes.data() + 600, 400), 400);
    EXPECT_EQ(closfl(10), 0);

    FILE *f = std::fopen(expect.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // cmp reads the file without going through the units and gives 0 only for equal length and
    // content, so an error shared by writfl and readfl cannot hide here.
    EXPECT_EQ(std::system(("cmp -s '" + path + "' '" + expect + "'").c_str()), 0);

    ASSERT_EQ(openfl(path.c_str(), 11, 0), 0);
    // Traced position: 10, back 4 to 6, four bytes read to 10, skip 90 to 100. That leaves 1000 -
    // 100 = 900 bytes for the request of 1100.
    EXPECT_EQ(posifl(11, 10), 0);
    EXPECT_EQ(tellfl(11), 10);
    EXPECT_EQ(skipfl(11, -4), 0);
    EXPECT_EQ(tellfl(11), 6);
    unsigned char got[1100];
    EXPECT_EQ(readfl(11, got, 4), 4);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), std::vector<unsigned char>(bytes.begin() + 6, bytes.begin() + 10));
    EXPECT_EQ(skipfl(11, 90), 0);
    EXPECT_EQ(readfl(11, got, 1100), 900);  // short read at the end
    EXPECT_EQ(std::vector<unsigned char>(got, got + 900), std::vector<unsigned char>(bytes.begin() + 100, bytes.end()));
    EXPECT_EQ(readfl(11, got, 10), 0);      // at the end
    // A refused position leaves the unit usable, as the move back to 0 shows. The zero count after
    // it returns 0 with data still ahead, so 0 alone does not mean the end of the file.
    EXPECT_EQ(posifl(11, -1), -1);
    EXPECT_EQ(posifl(11, 0), 0);
    EXPECT_EQ(readfl(11, got, 0), 0);
    EXPECT_EQ(closfl(11), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(BinaryFiles, StatusCodes)
{
    record_at_level(0);
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/u.bin";

    // The bracketed value is the argument that was refused: the unit for 100 and -1, the mode for
    // 3 on the valid unit 5.
    std::string out = capture_stdout([&] { EXPECT_EQ(openfl(path.c_str(), 100, 0), -1); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in OPENFL!   ( 100)\n");
    out = capture_stdout([&] { EXPECT_EQ(openfl(path.c_str(), -1, 1), -1); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in OPENFL!   ( -1)\n");
    out = capture_stdout([&] { EXPECT_EQ(openfl(path.c_str(), 5, 3), -1); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in OPENFL!   ( 3)\n");
    out = capture_stdout([] { EXPECT_EQ(closfl(100), -1); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in CLOSFL!   ( 100)\n");

    // These failures are told by the return value alone: 1 when the file does not open, 2 when the
    // unit is taken. One capture around them all proves that none prints.
    out = capture_stdout([&] {
        EXPECT_EQ(openfl((dir + "/missing/x.bin").c_str(), 5, 1), 1);  // cannot be created
        EXPECT_EQ(openfl((dir + "/absent.bin").c_str(), 5, 0), 1);      // does not exist
        EXPECT_EQ(openfl(nullptr, 5, 0), 1);
        EXPECT_EQ(closfl(5), -1);  // never opened: no warning
        EXPECT_EQ(openfl(path.c_str(), 5, 1), 0);
        EXPECT_EQ(openfl((dir + "/other.bin").c_str(), 5, 1), 2);  // in use, keeps its file
        EXPECT_EQ(writfl(5, reinterpret_cast<const unsigned char *>("abc"), 3), 3);
        EXPECT_EQ(closfl(5), 0);
        EXPECT_EQ(closfl(5), -1);
        EXPECT_EQ(openfl(path.c_str(), 5, 2), 0);  // usable again
        EXPECT_EQ(closfl(5), 0);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file(path), "abc");
    EXPECT_EQ(read_file(dir + "/other.bin"), "");

    // Bad and closed units, negative counts: -1 and no memory touched (a
    // null buffer proves it for the negative counts).
    ASSERT_EQ(openfl(path.c_str(), 6, 0), 0);
    unsigned char buf[4] = {1, 2, 3, 4};
    // Unit 7 is not opened here and unit 6 is open, so in readfl the last three rows fail for the
    // count or the null buffer alone. The lowest int is spelled as a difference because 2147483648
    // does not fit an int literal.
    struct { int unit; int n; unsigned char *buffer; } bad[] = {
        {-1, 4, buf}, {100, 4, buf}, {7, 4, buf}, {6, -1, nullptr}, {6, -2147483647 - 1, nullptr}, {6, 4, nullptr},
    };
    for (auto b : bad) {
        EXPECT_EQ(readfl(b.unit, b.buffer, b.n), -1) << b.unit << " " << b.n;
        EXPECT_EQ(writfl(b.unit, b.buffer, b.n), -1) << b.unit << " " << b.n;
    }
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    for (int unit : {-1, 100, 7}) {
        EXPECT_EQ(skipfl(unit, 1), -1);
        EXPECT_EQ(posifl(unit, 0), -1);
        EXPECT_EQ(tellfl(unit), -1);
    }
    EXPECT_EQ(tellfl(6), 0);
    EXPECT_EQ(closfl(6), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(BinaryFiles, ALostWriteIsReportedAtClose)
{
    record_at_level(0);
    // Skips the test on systems without this device, which opens normally but fails writes as if
    // the disk were full.
    FILE *probe = std::fopen("/dev/full", "wb");
    if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
    std::fclose(probe);
    ASSERT_EQ(openfl("/dev/full", 12, 1), 0);
    const unsigned char data[16] = {};
    writfl(12, data, 16);  // buffered: the failure shows when it is flushed
    EXPECT_EQ(closfl(12), -1);
    EXPECT_EQ(closfl(12), -1);  // and the unit is closed all the same
    // Status 0 instead of 2 shows that the failed close has released unit 12.
    EXPECT_EQ(openfl("/dev/null", 12, 1), 0);
    EXPECT_EQ(closfl(12), 0);
}

} // namespace
