// Plot files and error files named through a folder link that changes
// while they are made: each file is made, given its permission bits and
// its name, or removed when it fails, in the one folder that the link led
// to when the file was begun.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"
#include "support/access_lists.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// A format and the writer that makes its file: the kernel's text file,
// a writer with a file of its own, a binary picture.
struct Format {
    const char *device;
    const char *ext;
};
constexpr Format kFormats[] = {{"SVG", ".svg"}, {"PDF", ".pdf"}, {"PNG", ".png"}};

// The two folders that the link "cur" leads to: one private to its owner
// (no access list; the umask of the plots is 077) and one whose default
// access list lets everybody read and write what is made in it.
struct Folders {
    std::string root, private_dir, listed_dir;
    ~Folders()
    {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

constexpr const char *kLink = "cur";

// The umask of the plots, given back however the test ends.
struct PrivateUmask {
    mode_t was = umask(077);
    ~PrivateUmask() { umask(was); }
};

constexpr const char *kNoLists = "the file system keeps no access lists";

// Lay out both folders under a new root with the link to first.
bool lay_out(Folders *f, bool private_first)
{
    f->root = make_temp_dir();
    f->private_dir = f->root + "/private";
    f->listed_dir = f->root + "/listed";
    if (mkdir(f->private_dir.c_str(), 0700) != 0 || mkdir(f->listed_dir.c_str(), 0755) != 0) return false;
    if (set_default_list(f->listed_dir,
                         {{kOwner, 7, kNoId}, {kGroup, 7, kNoId}, {kMask, 7, kNoId}, {kOthers, 7, kNoId}}) != 0)
        return false;
    return symlink(private_first ? "private" : "listed", (f->root + "/" + kLink).c_str()) == 0;
}

// Point the link at the folder target (a name beside it), in one step.
void point_link(const std::string &root, const char *target)
{
    const std::string next = root + "/" + kLink + ".next";
    ASSERT_EQ(symlink(target, next.c_str()), 0);
    ASSERT_EQ(rename(next.c_str(), (root + "/" + kLink).c_str()), 0);
}

// What a file created 0666 in dir gets there now, at the process's umask.
Access made_in(const std::string &dir)
{
    const std::string made = dir + "/made";
    const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return {};
    close(fd);
    const Access a = access_of(made);
    unlink(made.c_str());
    return a;
}

bool put_text(const std::string &path, const std::string &text)
{
    FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    const bool written = std::fputs(text.c_str(), out) >= 0;
    return std::fclose(out) == 0 && written;
}

// Every entry of a folder with its contents ("a folder" for a folder).
std::map<std::string, std::string> contents(const std::string &dir)
{
    std::map<std::string, std::string> all;
    for (const std::string &n : dir_entries(dir)) {
        struct stat st;
        const std::string path = dir + "/" + n;
        all[n] = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "a folder" : read_file(path);
    }
    return all;
}

// A temporary file of the library's says what it is.
bool is_temporary(const std::string &name) { return name.find(".vexlar-partial") != std::string::npos; }

int temporary_files(const std::string &dir)
{
    int n = 0;
    for (const std::string &e : dir_entries(dir)) n += is_temporary(e) ? 1 : 0;
    return n;
}

// Where the link is changed while a plot is made: at one of the steps of
// making its file inside vxlini (vx_file_step), or between vxlini and
// vxlfin.
std::string g_swap_step, g_swap_root, g_swap_to;

void swap_at(const char *step)
{
    if (g_swap_step != step) return;
    g_swap_step.clear();
    point_link(g_swap_root, g_swap_to.c_str());
}

constexpr const char *kOpenPlot = "open plot";

// A plot of a few hundred lines (many kB in every format) begun and
// ended; the link is changed to swap_to at step.
void begin_plot(const Format &f, const char *mode, const std::string &name)
{
    // Plots of the same drawing are the same bytes.
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    metafl(f.device);
    filmod(mode);
    setfil(name.c_str());
    vxlini();
    if (getlev() != 1) return;
    errmod("PROTOCOL", "OFF");
    for (int i = 0; i < 300; ++i) line((i * 37) % 2969, (i * 53) % 2099, (i * 71) % 2969, (i * 29) % 2099);
}

// The bytes of the plot as it is made where no link changes: in a folder
// of its own reached through a link, with the same earlier files.
std::string plain_plot(const Format &f, const char *mode, const std::map<std::string, std::string> &earlier,
                       std::string *written)
{
    const std::string dir = make_temp_dir();
    std::string bytes;
    const ChildResult r = run_in_process([&] {
        if (chdir(dir.c_str()) != 0 || mkdir("plain", 0700) != 0 || symlink("plain", kLink) != 0) return 1;
        for (const auto &[n, text] : earlier)
            if (!put_text("plain/" + n, text)) return 2;
        begin_plot(f, mode, std::string(kLink) + "/p" + f.ext);
        *written = std::string(getfil()).substr(std::strlen(kLink) + 1);
        vxlfin();
        bytes = read_file("plain/" + *written);
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return bytes;
}

// Every step of making a plot file, and its end, reaches the folder the
// link led to when the plot began: the file lands there whole, as its
// versions there and that folder's default access list (or the umask)
// say, and the other folder keeps what it held. Nothing fails and no
// temporary file is left.
TEST(PlotFolders, APlotStaysInTheFolderItWasBegunIn)
{
    if (!default_lists_kept()) GTEST_SKIP() << kNoLists;
    const char *const steps[] = {"opened", "made", "claimed", kOpenPlot};
    for (const Format &f : kFormats) {
        for (const char *mode : {"DELE", "VERS"}) {
            // The first folder holds p and the second p and p_1 too: a
            // version looked up in the second would be p_2 there.
            const bool versioned = mode[0] == 'V';
            const std::string p = std::string("p") + f.ext, p1 = std::string("p_1") + f.ext;
            const std::map<std::string, std::string> first_earlier = {{p, "earlier in the first folder"}};
            std::map<std::string, std::string> second_earlier = {{p, "earlier in the second folder"}};
            if (versioned) second_earlier[p1] = "a version in the second folder";
            std::string written;
            const std::string bytes = plain_plot(f, mode, first_earlier, &written);
            ASSERT_EQ(written, versioned ? p1 : p);
            for (const char *step : steps) {
                for (const bool private_first : {true, false}) {
                    SCOPED_TRACE(std::string(f.device) + ", " + mode + ", changed at " + step + ", " +
                                 (private_first ? "private" : "listed") + " folder first");
                    Folders folders;
                    ASSERT_TRUE(lay_out(&folders, private_first));
                    const std::string first = private_first ? folders.private_dir : folders.listed_dir;
                    const std::string second = private_first ? folders.listed_dir : folders.private_dir;
                    for (const auto &[n, text] : first_earlier) ASSERT_TRUE(put_text(first + "/" + n, text));
                    for (const auto &[n, text] : second_earlier) ASSERT_TRUE(put_text(second + "/" + n, text));
                    const auto second_before = contents(second);
                    Access want;
                    std::string named;
                    const ChildResult r = run_in_process([&] {
                        const PrivateUmask umask_077;
                        want = made_in(first);
                        if (chdir(folders.root.c_str()) != 0) return 1;
                        g_swap_root = folders.root;
                        g_swap_to = private_first ? "listed" : "private";
                        g_swap_step = step;
                        vx_file_step = swap_at;
                        begin_plot(f, mode, std::string(kLink) + "/p" + f.ext);
                        vx_file_step = nullptr;
                        if (getlev() != 1) return 2;
                        named = getfil();
                        if (g_swap_step == kOpenPlot) swap_at(kOpenPlot);
                        vxlfin();
                        return g_swap_step.empty() ? 0 : 3;
                    });
                    EXPECT_EQ(r.exit_code, 0) << "(3: the link was not changed)";
                    EXPECT_EQ(r.out, "");
                    EXPECT_EQ(named, std::string(kLink) + "/" + written);
                    auto want_first = first_earlier;
                    want_first[written] = bytes;
                    EXPECT_TRUE(contents(first) == want_first) << "the plot is not in the first folder";
                    EXPECT_EQ(access_of(first + "/" + written), want);
                    EXPECT_TRUE(contents(second) == second_before) << "the second folder changed";
                }
            }
        }
    }
}

// A plot that fails after its link changed removes its temporary file
// from the folder it was begun in, and says why; an earlier file of the
// name stays, and the other folder keeps what it held. (A folder that
// cannot be written any more keeps the temporary file: nothing can be
// removed from it.)
TEST(PlotFolders, AFailedPlotLeavesNoTemporaryFile)
{
    if (!default_lists_kept()) GTEST_SKIP() << kNoLists;
    enum class Failure { NameTaken, DiskFull, NotEnded };
    const struct {
        const char *what;
        const char *mode;
        Failure failure;
        const char *reason; // what the warning or note says after the name
    } cases[] = {
        // A folder with a file in it takes the final name before the end.
        {"the name taken, DELE", "DELE", Failure::NameTaken, ": Is a directory\n"},
        {"the name taken, VERS", "VERS", Failure::NameTaken, ": File exists\n"},
        // A file-size limit stands for a full disk: the writes fail.
        {"a full disk", "DELE", Failure::DiskFull, ": File too large\n"},
        // The program ends without vxlfin.
        {"the plot not ended", "DELE", Failure::NotEnded, " is not written: the plot was not ended with vxlfin!\n"},
    };
    constexpr rlim_t kLimit = 1024;
    for (const Format &f : kFormats) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.device) + ", " + c.what);
            Folders folders;
            ASSERT_TRUE(lay_out(&folders, true));
            const std::string p = std::string("p") + f.ext;
            ASSERT_TRUE(put_text(folders.private_dir + "/" + p, "earlier"));
            ASSERT_TRUE(put_text(folders.listed_dir + "/" + p, "the other folder's"));
            const auto first_before = contents(folders.private_dir);
            const auto second_before = contents(folders.listed_dir);
            const std::string name = std::string(kLink) + "/" + p;
            const ChildResult r = run_child([&] {
                const PrivateUmask umask_077;
                if (chdir(folders.root.c_str()) != 0) return 1;
                if (c.failure == Failure::DiskFull) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit = {kLimit, kLimit};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                begin_plot(f, c.mode, name);
                // Many kB: the limit cuts every format's file.
                for (int i = 0; i < 3000; ++i) line((i * 7) % 2969, (i * 11) % 2099, (i * 13) % 2969, 0);
                if (getlev() != 1) return 2;
                const std::string written = getfil();
                point_link(folders.root, "listed");
                if (c.failure == Failure::NameTaken) {
                    const std::string taken = folders.private_dir + "/" + written.substr(std::strlen(kLink) + 1);
                    if ((unlink(taken.c_str()) != 0 && errno != ENOENT) || mkdir(taken.c_str(), 0700) != 0 ||
                        !put_text(taken + "/in it", ""))
                        return 3;
                }
                if (c.failure == Failure::NotEnded) std::exit(0);
                vxlfin();
                return 0;
            });
            EXPECT_EQ(r.exit_code, 0);
            const std::string written = c.mode[0] == 'V' ? std::string("p_1") + f.ext : p;
            const std::string warning =
                c.failure == Failure::NotEnded ? " <<<< Plot file " : " <<<< Warning 36: File error in vxlfin!\n      ";
            EXPECT_EQ(r.out, warning + kLink + "/" + written + c.reason);
            EXPECT_EQ(temporary_files(folders.private_dir), 0);
            // The earlier file stays, unless the test put a folder in its place.
            auto first_want = first_before;
            if (c.failure == Failure::NameTaken) first_want[written] = "a folder";
            EXPECT_TRUE(contents(folders.private_dir) == first_want) << "the first folder holds more";
            EXPECT_TRUE(contents(folders.listed_dir) == second_before) << "the second folder changed";
        }
    }
}

// Plots of every format while another thread changes the link all the
// time: each lands whole in one folder, with that folder's bits, none
// fails, and no temporary file is left. Which folder each takes depends
// on the moment; that each takes one does not.
TEST(PlotFolders, PlotsWhileTheLinkKeepsChanging)
{
    if (!default_lists_kept()) GTEST_SKIP() << kNoLists;
    Folders folders;
    ASSERT_TRUE(lay_out(&folders, true));
    std::map<std::string, std::string> plain;
    for (const Format &f : kFormats) {
        std::string written;
        plain[f.ext] = plain_plot(f, "DELE", {}, &written);
    }
    constexpr int kPlots = 60;
    Access want_private, want_listed;
    const ChildResult r = run_in_process([&] {
        const PrivateUmask umask_077;
        want_private = made_in(folders.private_dir);
        want_listed = made_in(folders.listed_dir);
        if (chdir(folders.root.c_str()) != 0) return 1;
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            for (bool listed = true; !stop.load(); listed = !listed)
                point_link(folders.root, listed ? "listed" : "private");
        });
        for (int k = 0; k < kPlots; ++k) {
            const Format &f = kFormats[k % 3];
            begin_plot(f, k % 2 == 0 ? "DELE" : "VERS", std::string(kLink) + "/p_" + std::to_string(k) + f.ext);
            vxlfin();
        }
        stop = true;
        swapper.join();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    const auto in_private = contents(folders.private_dir), in_listed = contents(folders.listed_dir);
    EXPECT_EQ(in_private.size() + in_listed.size(), static_cast<std::size_t>(kPlots)) << "temporary files are left";
    for (int k = 0; k < kPlots; ++k) {
        const Format &f = kFormats[k % 3];
        const std::string n = "p_" + std::to_string(k) + f.ext;
        SCOPED_TRACE(n);
        const bool is_private = in_private.count(n) != 0;
        ASSERT_NE(is_private, in_listed.count(n) != 0) << "in neither folder, or in both";
        EXPECT_TRUE((is_private ? in_private : in_listed).at(n) == plain[f.ext]) << "not whole";
        const std::string dir = is_private ? folders.private_dir : folders.listed_dir;
        EXPECT_EQ(access_of(dir + "/" + n), is_private ? want_private : want_listed);
    }
}

// The error file, new (FILE) or appended to (APPE), through a link that
// changes while it is opened: it is made, or appended to, in the folder
// the link led to first.
TEST(PlotFolders, ErrorFilesStayInTheFolderTheyWereBegunIn)
{
    if (!default_lists_kept()) GTEST_SKIP() << kNoLists;
    const std::string warning = " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n";
    const struct {
        const char *device;
        const char *step;
        const char *written; // the file that takes the messages
    } cases[] = {
        {"FILE", "opened", "plot_1.err"},
        {"FILE", "made", "plot_1.err"},
        {"FILE", "claimed", "plot_1.err"},
        {"APPE", "opened", "plot.err"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.device) + ", changed at " + c.step);
        Folders folders;
        ASSERT_TRUE(lay_out(&folders, true));
        ASSERT_TRUE(put_text(folders.private_dir + "/plot.err", "earlier\n"));
        ASSERT_TRUE(put_text(folders.listed_dir + "/plot.err", "the other folder's\n"));
        ASSERT_TRUE(put_text(folders.listed_dir + "/plot_1.err", "the other folder's version\n"));
        const auto second_before = contents(folders.listed_dir);
        Access want;
        const ChildResult r = run_in_process([&] {
            const PrivateUmask umask_077;
            want = made_in(folders.private_dir);
            if (chdir(folders.root.c_str()) != 0) return 1;
            errdev(c.device);
            errfil((std::string(kLink) + "/plot.err").c_str());
            metafl("VIRT");
            vxlini();
            errmod("PROTOCOL", "OFF");
            g_swap_root = folders.root;
            g_swap_to = "listed";
            g_swap_step = c.step;
            vx_file_step = swap_at;
            lintyp(9);
            vx_file_step = nullptr;
            vxlfin();
            errdev("CONS");
            return g_swap_step.empty() ? 0 : 3;
        });
        EXPECT_EQ(r.exit_code, 0) << "(3: the link was not changed)";
        EXPECT_EQ(r.out, "");
        const std::string path = folders.private_dir + "/" + c.written;
        EXPECT_EQ(read_file(path), c.device[0] == 'A' ? "earlier\n" + warning : warning);
        if (c.device[0] == 'F') {
            EXPECT_EQ(read_file(folders.private_dir + "/plot.err"), "earlier\n");
            EXPECT_EQ(access_of(path), want);
        }
        EXPECT_EQ(temporary_files(folders.private_dir), 0);
        EXPECT_TRUE(contents(folders.listed_dir) == second_before) << "the second folder changed";
    }
}

} // namespace
