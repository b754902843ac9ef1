// Claiming the name of a new file: what lies at the name and at its
// temporary name decides whether the writer gets it, for files written
// whole and for files written in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/utf8.h"
#include "platform/new_files.h"
#include "support/access_lists.h"
#include "support/capture.h"
#include "support/users.h"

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
    ReaderLock,  // what a dead writer left, readable by others, under an
                 // exclusive lock taken through a descriptor open to read
    Earlier,     // a running writer of the earlier release, which held an
                 // exclusive lock alone on a file that others could read
};

// What lies there, laid out for the file name (temporary name temp): a
// running writer's record and stream, and a look's descriptor.
struct Laid {
    VxNewFile *holder = nullptr;
    FILE *held = nullptr;
    int look = -1;
    int earlier = -1; // the earlier release's writer's descriptor
    ino_t earlier_file = 0;
};

// What a writer of the earlier release did to claim name: its own file,
// created as the umask makes it, under an exclusive lock (flock) on a
// descriptor open for writing, put under the temporary name. Returns that
// descriptor, or -1.
int claim_as_the_earlier_release(const std::string &temp)
{
    const std::string own = temp + ".Ab12Cd";
    const int fd = open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fchmod(fd, 0644) != 0 || write(fd, "earlier", 7) != 7 ||
        renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, temp.c_str(), RENAME_NOREPLACE) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void lay(Before before, const std::string &name, const std::string &temp, Laid *laid)
{
    if (before == Before::File) put(name, "earlier");
    if (before == Before::DeadWriter || before == Before::LookedAt || before == Before::ReadLocked ||
        before == Before::ReaderLock) {
        put(temp, "dead");
        ASSERT_EQ(chmod(temp.c_str(), 0644), 0);
    }
    if (before == Before::LookedAt || before == Before::ReadLocked || before == Before::ReaderLock) {
        laid->look = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(laid->look, before == Before::ReaderLock ? LOCK_EX : LOCK_SH), 0);
    }
    if (before == Before::Earlier) {
        laid->earlier = claim_as_the_earlier_release(temp);
        ASSERT_GE(laid->earlier, 0);
        struct stat st;
        ASSERT_EQ(fstat(laid->earlier, &st), 0);
        laid->earlier_file = st.st_ino;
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
        // A lock that a reader can take says nothing: such a file is
        // neither the new writer's nor a reason to refuse it.
        {"what a dead writer left, under a reader's exclusive lock", Before::ReaderLock, {0, 0, kTaken}, {0, kTaken}},
        // The same lock, on a file as readable, is all that a writer of the
        // earlier release held: its file is never taken.
        {"a running writer of the earlier release", Before::Earlier, {0, 0, kTaken}, {0, kTaken}},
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
            if (laid.earlier >= 0) {
                // Its file is still its own, and it ends as it would.
                struct stat st;
                ASSERT_EQ(lstat(temp.c_str(), &st), 0);
                EXPECT_EQ(st.st_ino, laid.earlier_file);
                EXPECT_EQ(read_file(temp), "earlier");
                EXPECT_EQ(rename(temp.c_str(), name.c_str()), 0);
                close(laid.earlier);
                EXPECT_EQ(read_file(name), "earlier");
            }
            if (c.before == Before::ReaderLock) {
                EXPECT_EQ(read_file(temp), "dead");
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
        // Either could be the earlier release's running writer.
        {"what a dead writer left, under a reader's exclusive lock", Before::ReaderLock, false, VxLeftover::Written},
        {"a running writer of the earlier release", Before::Earlier, false, VxLeftover::Written},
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
        if (laid.earlier >= 0) close(laid.earlier);
        if (laid.look >= 0) close(laid.look);
    }
}

// A new file is open to its writer alone until it is complete: nobody else
// ever holds a descriptor of it, and so no lock on it. Then it takes the
// permission bits given, or those of a file created 0666 less the umask.
TEST(NewFileClaims, OnlyAFinishedFileIsOpenToOthers)
{
    const mode_t mask = umask(022);
    umask(mask);
    const struct {
        const char *what;
        int given; // -1: none
        mode_t want;
    } cases[] = {
        {"the umask's", -1, 0666 & ~mask},
        {"a program's", 0755, 0755},
        {"a file for the group", 0640, 0640},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        const std::string name = dir + "/plot.ps", temp = vx_new_file_temp_name(name.c_str());
        FILE *f = nullptr;
        int error = 0;
        VxNewFile *file = vx_new_file_create(name.c_str(), VxNewName::Replace, "w", &f, &error);
        ASSERT_NE(file, nullptr);
        if (c.given >= 0) {
            EXPECT_EQ(vx_new_file_set_mode(file, static_cast<unsigned>(c.given)), 0);
        }
        std::fputs("new", f);
        struct stat st;
        ASSERT_EQ(stat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(vx_new_file_commit(file, f), 0);
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.want);
    }
}

// A finished file is open to whom a file created 0666 in its folder is
// open, at that umask: in a folder with a default access list, to whom the
// list names, as the list gives it (the umask does not apply there); as a
// file that a program made and then gave the bits to, where the writer
// gives them. A file written in place (an error file) the same.
TEST(NewFileClaims, AFinishedFileIsOpenToWhomANewFileOfItsFolderIs)
{
    const struct {
        const char *what;
        std::vector<ListEntry> list; // the folder's default list
        mode_t with_022, with_077;   // the bits of a file created 0666
    } folders[] = {
        {"no list", {}, 0644, 0600},
        {"a list that lets the group write",
         {{kOwner, 7, kNoId}, {kGroup, 7, kNoId}, {kMask, 7, kNoId}, {kOthers, 5, kNoId}},
         0664,
         0664},
        {"a list that names a user and a group",
         {{kOwner, 6, kNoId},
          {kUser, 7, kWriterUser},
          {kGroup, 4, kNoId},
          {kNamedGroup, 6, kWriterUser},
          {kMask, 7, kNoId},
          {kOthers, 0, kNoId}},
         0660,
         0660},
        {"a list without a mask", {{kOwner, 7, kNoId}, {kGroup, 6, kNoId}, {kOthers, 4, kNoId}}, 0664, 0664},
        {"a mask narrower than the group",
         {{kOwner, 6, kNoId}, {kGroup, 7, kNoId}, {kMask, 5, kNoId}, {kOthers, 0, kNoId}},
         0640,
         0640},
    };
    // The umask of the process, given back however the test ends.
    struct KeptUmask {
        mode_t was = umask(022);
        ~KeptUmask() { umask(was); }
    } kept;
    for (const auto &folder : folders) {
        for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
            // Whole with the folder's bits, whole with bits given, in place.
            for (int how = 0; how < 3; ++how) {
                SCOPED_TRACE(std::string(folder.what) + (mask == 022 ? ", umask 022" : ", umask 077") +
                             (how == 0 ? ", whole" : how == 1 ? ", whole, 0640 given" : ", in place"));
                const std::string dir = make_temp_dir();
                if (!folder.list.empty()) {
                    if (const int error = set_default_list(dir, folder.list)) {
                        if (error == EOPNOTSUPP) GTEST_SKIP() << "the file system keeps no access lists";
                        FAIL() << std::strerror(error);
                    }
                }
                umask(mask);
                // What the system makes there.
                const std::string made = dir + "/made";
                const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                ASSERT_GE(fd, 0);
                if (how == 1) {
                    ASSERT_EQ(fchmod(fd, 0640), 0);
                } else {
                    EXPECT_EQ(access_of(made).bits, mask == 022 ? folder.with_022 : folder.with_077);
                }
                close(fd);

                const std::string name = dir + "/plot.ps";
                int error = 0;
                if (how == 2) {
                    FILE *f = vx_new_file_create_in_place(name.c_str(), VxNewName::Keep, "w", &error);
                    ASSERT_NE(f, nullptr);
                    EXPECT_EQ(std::fclose(f), 0);
                } else {
                    FILE *f = nullptr;
                    VxNewFile *file = vx_new_file_create(name.c_str(), VxNewName::Keep, "w", &f, &error);
                    ASSERT_NE(file, nullptr);
                    if (how == 1) {
                        EXPECT_EQ(vx_new_file_set_mode(file, 0640), 0);
                    }
                    std::fputs("new", f);
                    // Its writer's alone until then.
                    EXPECT_EQ(access_of(vx_new_file_temp_name(name.c_str())).bits & 077, 0u);
                    EXPECT_EQ(vx_new_file_commit(file, f), 0);
                }
                EXPECT_EQ(access_of(name), access_of(made));
            }
        }
    }
}

// What a writer of the earlier release did with a file under the temporary
// name it wanted: took it over when it got the exclusive lock (flock)
// through a descriptor open to read, or else the shared lock and a record
// lock to write through one open to write; left it to its writer when not
// even the shared lock could be had; and left it alone, keeping a name of
// its own, when it could not open it.
enum class EarlierSees { Takes, Running, LeavesAlone };

EarlierSees as_the_earlier_release_sees(const std::string &temp)
{
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return EarlierSees::LeavesAlone;
    EarlierSees seen = EarlierSees::Takes;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
            seen = errno == EWOULDBLOCK ? EarlierSees::Running : EarlierSees::LeavesAlone;
        } else {
            const int rw = open(temp.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            struct flock whole = {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (rw < 0 || flock(rw, LOCK_SH | LOCK_NB) != 0 || fcntl(rw, F_OFD_SETLK, &whole) != 0)
                seen = EarlierSees::Running;
            if (rw >= 0) close(rw);
        }
    }
    close(fd);
    return seen;
}

// Writers of the earlier release, beside this one's, never take a file
// that this release writes, and take over only what it left when it died.
TEST(NewFileClaims, WritersOfTheEarlierReleaseLeaveThisOnesFilesToIt)
{
    const bool others = other_users_available();
    const struct {
        const char *what;
        bool running;    // the writer of this release runs still
        bool as_another; // the earlier release's writer is another user
        EarlierSees want;
    } cases[] = {
        {"a running writer", true, false, EarlierSees::Running},
        {"a running writer, to another user", true, true, EarlierSees::LeavesAlone},
        {"what a writer left when it died", false, false, EarlierSees::Takes},
        {"what a writer left when it died, to another user", false, true, EarlierSees::LeavesAlone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_another && !others) continue;
        const std::string dir = make_temp_dir();
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        const std::string name = dir + "/plot.ps", temp = vx_new_file_temp_name(name.c_str());
        FILE *f = nullptr;
        VxNewFile *file = nullptr;
        if (c.running) {
            int error = 0;
            file = vx_new_file_create(name.c_str(), VxNewName::Keep, "w", &f, &error);
            ASSERT_NE(file, nullptr);
            std::fputs("this release", f);
        } else {
            // Killed while it wrote: nothing of it runs at its exit.
            std::fflush(nullptr);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int error = 0;
                FILE *g = nullptr;
                _exit(vx_new_file_create(name.c_str(), VxNewName::Keep, "w", &g, &error) != nullptr ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_EQ(status, 0);
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.as_another && !become_writer()) _exit(77);
            _exit(static_cast<int>(as_the_earlier_release_sees(temp)));
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 77) << "cannot become another user";
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.want));
        if (file != nullptr) {
            EXPECT_EQ(vx_new_file_commit(file, f), 0);
            EXPECT_EQ(read_file(name), "this release");
        }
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
