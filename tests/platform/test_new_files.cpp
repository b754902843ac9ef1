// Claiming the name of a new file: what lies at the name and at its
// temporary name decides whether the writer gets it, for files written
// whole and for files written in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"
#include "platform/new_files.h"
#include "support/capture.h"

namespace {

void put(const std::string &path, const char *text)
{
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text, f);
    std::fclose(f);
}

// What lies at the name or its temporary name before the new file comes.
enum class Before {
    Nothing,
    File,        // a file of the name
    Writer,      // a running writer holds the name
    DeadWriter,  // a writer that is gone left its temporary file
    Unclaimable, // a folder at the temporary name, which no writer takes
    LookedAt,    // what a dead writer left, with a look's shared lock on it
    ReadLocked,  // the same, also under somebody's record lock to read it
    Link,        // a link at the temporary name
};

// What lies there, laid out for the file name (temporary name temp): a
// running writer's record and stream, and a look's descriptor.
struct Laid {
    VxNewFile *holder = nullptr;
    FILE *held = nullptr;
    int look = -1;
};

void lay(Before before, const std::string &name, const std::string &temp, Laid *laid)
{
    if (before == Before::File) put(name, "earlier");
    if (before == Before::DeadWriter || before == Before::LookedAt || before == Before::ReadLocked) put(temp, "dead");
    if (before == Before::LookedAt || before == Before::ReadLocked) {
        laid->look = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(laid->look, LOCK_SH), 0);
    }
    struct flock to_read = {};
    to_read.l_type = F_RDLCK;
    to_read.l_whence = SEEK_SET;
    if (before == Before::ReadLocked) ASSERT_EQ(fcntl(laid->look, F_OFD_SETLK, &to_read), 0);
    if (before == Before::Unclaimable) ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    if (before == Before::Link) {
        const std::string target = name.substr(0, name.rfind('/') + 1) + "target";
        put(target, "not a leftover");
        ASSERT_EQ(symlink(target.c_str(), temp.c_str()), 0);
    }
    if (before == Before::Writer) {
        int error = 0;
        laid->holder = vx_new_file_create(name.c_str(), VxNewName::Keep, "w", &laid->held, &error);
        ASSERT_NE(laid->holder, nullptr);
    }
}

constexpr int kTaken = EEXIST;

TEST(NewFileClaims, WhatLiesThereDecides)
{
    const struct {
        const char *what;
        Before before;
        // The error of vx_new_file_create by Replace, Keep, Version, and
        // of vx_new_file_create_in_place by Keep and Version (0: created).
        int whole[3];
        int in_place[2];
    } cases[] = {
        {"nothing", Before::Nothing, {0, 0, 0}, {0, 0}},
        {"a file of the name", Before::File, {0, kTaken, kTaken}, {kTaken, kTaken}},
        {"a running writer", Before::Writer, {kTaken, kTaken, kTaken}, {kTaken, kTaken}},
        {"what a dead writer left", Before::DeadWriter, {0, 0, 0}, {0, 0}},
        {"a folder at the temporary name", Before::Unclaimable, {0, 0, kTaken}, {0, kTaken}},
        // Only a writer's lock says "being written".
        {"what a dead writer left, looked at", Before::LookedAt, {0, 0, 0}, {0, 0}},
        // It cannot be taken over then, but it does not refuse the name:
        // only a version moves on.
        {"what a dead writer left, record-locked", Before::ReadLocked, {0, 0, kTaken}, {0, kTaken}},
    };
    const VxNewName rules[] = {VxNewName::Replace, VxNewName::Keep, VxNewName::Version};
    const char *const rule_names[] = {"Replace", "Keep", "Version"};
    for (const auto &c : cases) {
        for (int k = 0; k < 5; ++k) {
            const bool in_place = k >= 3;
            const int rule = in_place ? k - 2 : k;
            const VxNewName how = rules[rule];
            const int want = in_place ? c.in_place[k - 3] : c.whole[k];
            SCOPED_TRACE(std::string(c.what) + (in_place ? ", in place, " : ", whole, ") + rule_names[rule]);
            const std::string dir = make_temp_dir();
            const std::string name = dir + "/plot.ps", temp = vx_new_file_temp_name(name.c_str());
            Laid laid;
            ASSERT_NO_FATAL_FAILURE(lay(c.before, name, temp, &laid));
            const std::set<std::string> there = dir_entries(dir);

            int error = 0;
            FILE *f = nullptr;
            VxNewFile *file = nullptr;
            if (in_place) {
                f = vx_new_file_create_in_place(name.c_str(), how, "w", &error);
            } else {
                file = vx_new_file_create(name.c_str(), how, "w", &f, &error);
            }
            EXPECT_EQ(error, want);
            EXPECT_EQ(f != nullptr, want == 0);
            if (f == nullptr) {
                // Refused: nothing of the writer's is left behind.
                EXPECT_EQ(dir_entries(dir), there);
            } else {
                std::fputs("new", f);
                if (in_place) {
                    EXPECT_EQ(std::fclose(f), 0);
                } else {
                    EXPECT_EQ(vx_new_file_commit(file, f), 0);
                }
                EXPECT_EQ(read_file(name), "new");
            }
            if (laid.holder != nullptr) {
                // The writer that held the name keeps it to the end.
                std::fputs("held", laid.held);
                EXPECT_EQ(vx_new_file_commit(laid.holder, laid.held), 0);
                EXPECT_EQ(read_file(name), "held");
            }
            if (c.before == Before::File && want != 0) {
                EXPECT_EQ(read_file(name), "earlier");
            }
            if (laid.look >= 0) close(laid.look);
        }
    }
}

// What a stopped writer left goes only when nobody writes it any more, as
// a new writer would take it over; what no writer left stays.
TEST(NewFileClaims, LeftoversGoWhenNoWriterHoldsThem)
{
    const struct {
        const char *what;
        Before before;
        bool long_name; // a name whose temporary name is cut and hashed
        VxLeftover want;
    } cases[] = {
        {"nothing", Before::Nothing, false, VxLeftover::None},
        {"a running writer", Before::Writer, false, VxLeftover::Written},
        {"what a dead writer left", Before::DeadWriter, false, VxLeftover::Removed},
        {"what a dead writer left, of a long name", Before::DeadWriter, true, VxLeftover::Removed},
        {"what a dead writer left, looked at", Before::LookedAt, false, VxLeftover::Removed},
        {"what a dead writer left, record-locked", Before::ReadLocked, false, VxLeftover::Other},
        {"a folder at the temporary name", Before::Unclaimable, false, VxLeftover::Other},
        {"a link at the temporary name", Before::Link, false, VxLeftover::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        const std::string name = dir + "/" + (c.long_name ? std::string(250, 'n') : "plot") + ".ps";
        const std::string temp = vx_new_file_temp_name(name.c_str());
        Laid laid;
        ASSERT_NO_FATAL_FAILURE(lay(c.before, name, temp, &laid));
        const std::set<std::string> there = dir_entries(dir);

        std::string got;
        int error = -1;
        EXPECT_EQ(vx_remove_leftover_native(name, &got, &error), c.want);
        EXPECT_EQ(got, temp);
        EXPECT_EQ(error, 0);
        std::set<std::string> left = there;
        if (c.want == VxLeftover::Removed) left.erase(temp.substr(dir.size() + 1));
        EXPECT_EQ(dir_entries(dir), left);
        if (c.before == Before::Link) EXPECT_EQ(read_file(dir + "/target"), "not a leftover");
        if (laid.holder != nullptr) {
            // The writer keeps its file to the end.
            std::fputs("held", laid.held);
            EXPECT_EQ(vx_new_file_commit(laid.holder, laid.held), 0);
            EXPECT_EQ(read_file(name), "held");
        }
        if (laid.look >= 0) close(laid.look);
    }
}

// A UTF-8 text that holds nothing but whole characters.
bool whole_utf8(const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const int n = vx_utf8_sequence(p + at, text.size() - at);
        if (n == 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(NewFileClaims, TemporaryNamesAreKnownByTheirForm)
{
    // The library's own, of short and of long names (whose start is kept,
    // cut between characters, and the rest hashed).
    const std::string emoji = "\U0001F600";
    std::string long_utf8;
    for (int i = 0; i < 70; ++i) long_utf8 += emoji;
    const std::string named[] = {"plot.svg", "dir/plot.svg", std::string(250, 'n') + ".svg", long_utf8 + ".svg",
                                 "a" + long_utf8 + ".svg"};
    for (const std::string &name : named) {
        const std::string temp = vx_new_file_temp_name(name.c_str());
        EXPECT_TRUE(vx_is_temp_name(temp.c_str())) << temp;
        EXPECT_TRUE(whole_utf8(temp)) << temp;
        EXPECT_LE(temp.size() - temp.rfind('/') - 1, 255u - 7) << "no room for a writer's own name";
    }
    const struct {
        const char *name;
        bool temporary;
    } cases[] = {
        {".x.svg.vexlar-partial", true},      {"dir/.x.svg.vexlar-partial", true},
        {"dir\\.x.svg.vexlar-partial", true}, {".x.svg.vexlar-partial.Ab12Cd", true},
        {"x.svg", false},                     {".x.svg", false},
        {"x.svg.vexlar-partial", false},      {".vexlar-partial", false},
        {".x.vexlar-partial.svg", false},     {".x.svg.vexlar-partial.Ab12C", false},
        {".x.vexlar-partial/y.svg", false},
    };
    for (const auto &c : cases) EXPECT_EQ(vx_is_temp_name(c.name), c.temporary) << c.name;
}

} // namespace
