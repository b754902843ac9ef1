// Files the library writes appear whole or not at all: a plot or an export
// that dies or fails in the middle leaves the earlier file of its name byte
// for byte and no cut file under that name or a version name; the next run
// neither counts nor keeps what a dead writer left. File errors name the
// file and the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/new_files.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/users.h"
#include "vexlar.h"

namespace {

// A writer family: the device, the file's name, and whether the file is
// rimage's export of a VIRT plot rather than the plot file.
struct Family {
    const char *what;
    const char *device;
    const char *name;
    bool rimage;
};

constexpr Family kFamilies[] = {
    {"PostScript", "POST", "plot.ps", false}, {"PDF", "PDF", "plot.pdf", false},
    {"SVG", "SVG", "plot.svg", false},        {"PNG", "PNG", "plot.png", false},
    {"TIFF", "TIFF", "plot.tif", false},      {"GIF", "GIF", "plot.gif", false},
    {"BMP", "BMP", "plot.bmp", false},        {"own metafile", "VXMF", "plot.met", false},
    {"rimage export", "VIRT", "plot.img", true},
};

// How a run ends: as it should; killed (SIGKILL) before the file is
// finished (before vxlfin, or before rimage); killed by the file-size limit
// in the middle of writing (SIGXFSZ); or stopped by that limit with the
// signal ignored, so that the library sees the failed write.
enum class End { Normal, Killed, SizeKilled, SizeFailed };

// The file may grow to this many bytes in the runs with a size limit.
constexpr rlim_t kSizeLimit = 4096;

void limit_file_size()
{
    struct rlimit limit = {kSizeLimit, kSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Lines all over the page, a different set for each variant: many kB in
// every format, so that the streams are written while the plot runs.
void draw(int variant)
{
    uint32_t seed = 12345u + static_cast<uint32_t>(variant) * 7919u;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 6000; ++i) line(next(2969), next(2099), next(2969), next(2099));
}

// One run of the family in dir with the filmod mode; returns 0 when the
// plot opened and ended.
int run_plot(const Family &f, const std::string &dir, const char *mode, int variant, End end)
{
    const std::string path = dir + "/" + f.name;
    const bool sized = end == End::SizeKilled || end == End::SizeFailed;
    if (sized) {
        std::signal(SIGXFSZ, end == End::SizeKilled ? SIG_DFL : SIG_IGN);
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
    metafl(f.device);
    filmod(mode);
    if (!f.rimage) setfil(path.c_str());
    if (sized && !f.rimage) limit_file_size();
    vxlini();
    if (getlev() != 1) return 1;
    errmod("PROTOCOL", "OFF");
    draw(variant);
    if (end == End::Killed) std::raise(SIGKILL);
    if (f.rimage) {
        if (sized) limit_file_size();
        rimage(path.c_str());
    }
    vxlfin();
    return 0;
}

// A temporary file says what it is.
bool is_temporary(const std::string &name) { return name[0] == '.' && name.find(".vexlar-partial") != std::string::npos; }

// The entries of dir that are no temporary files.
std::set<std::string> finished_files(const std::string &dir)
{
    std::set<std::string> names;
    for (const std::string &n : dir_entries(dir))
        if (!is_temporary(n)) names.insert(n);
    return names;
}

// The name with _1 before its extension.
std::string first_version(const char *name)
{
    const std::string n(name);
    const std::size_t dot = n.rfind('.');
    return n.substr(0, dot) + "_1" + n.substr(dot);
}

TEST(WholeFiles, AFailedPlotLeavesTheEarlierFileAndNoCutOne)
{
    for (const Family &f : kFamilies) {
        SCOPED_TRACE(f.what);
        const std::string dir = make_temp_dir();
        const std::string path = dir + "/" + f.name;
        ChildResult r = run_in_process([&] { return run_plot(f, dir, "DELE", 1, End::Normal); });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const std::string first = read_file(path);
        ASSERT_GT(first.size(), kSizeLimit) << "the drawing must outgrow the size limit";

        // Deaths before the end and in the middle of writing, replacing the
        // file (DELE) and beside it (COUN, whose version would be _1).
        const struct {
            End end;
            const char *mode;
            int signal;
        } deaths[] = {{End::Killed, "DELE", SIGKILL}, {End::Killed, "COUN", SIGKILL},
                      {End::SizeKilled, "DELE", SIGXFSZ}, {End::SizeKilled, "COUN", SIGXFSZ}};
        for (const auto &d : deaths) {
            SCOPED_TRACE(std::string(d.mode) + (d.signal == SIGKILL ? " killed" : " killed by the size limit"));
            r = run_child([&] { return run_plot(f, dir, d.mode, 2, d.end); });
            EXPECT_EQ(r.signal, d.signal) << r.out;
            EXPECT_EQ(read_file(path), first);
            // Besides the earlier file at most temporary files are left.
            EXPECT_EQ(finished_files(dir), std::set<std::string>{f.name});
        }

        // The library sees the failed write: the warning names the file and
        // the reason, and removes what it wrote.
        r = run_child([&] { return run_plot(f, dir, "DELE", 3, End::SizeFailed); });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(r.out, std::string(" <<<< Warning 36: File error in ") + (f.rimage ? "rimage" : "vxlfin") +
                             "!\n      " + path + ": File too large\n");
        EXPECT_EQ(read_file(path), first);
        EXPECT_EQ(finished_files(dir), std::set<std::string>{f.name});

        // The next run in COUN mode takes version 1: what the dead writer of
        // that version left is neither counted nor kept.
        r = run_in_process([&] {
            if (run_plot(f, dir, "COUN", 4, End::Normal) != 0) return 1;
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(dir_entries(dir), (std::set<std::string>{f.name, first_version(f.name)}));
        EXPECT_EQ(read_file(path), first);
    }
}

// Two plots to one name at the same time never share a file: the second
// sees the first one's name as taken while the first is still writing it.
TEST(WholeFiles, TwoWritersOfOneNameKeepApart)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/plot.met";
    int opened[2], go[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(go), 0);
    std::fflush(stdout);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        setfil(path.c_str());
        vxlini();
        line(0, 0, 100, 100);  // one line
        const char ready = getlev() == 1 ? 'y' : 'n';
        (void)!write(opened[1], &ready, 1);
        char c = 0;
        (void)!read(go[0], &c, 1);
        vxlfin();
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(opened[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');

    // COUN: the next version. DELE: refused, the first writer's file stays
    // its own.
    const ChildResult counted = run_child([&] {
        setfil(path.c_str());
        vxlini();
        errmod("PROTOCOL", "OFF");
        std::printf("%s\n", getfil());
        draw(1);  // thousands
        vxlfin();
        return 0;
    });
    EXPECT_EQ(counted.out, dir + "/plot_1.met\n");
    const ChildResult refused = run_child([&] {
        filmod("DELE");
        setfil(path.c_str());
        vxlini();
        return getlev();
    });
    EXPECT_EQ(refused.exit_code, 0);
    EXPECT_EQ(refused.out, " <<<< Warning 168: Plotfile cannot be deleted in vxlini!\n      " + path +
                               ": another plot is writing this file now\n");

    const char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {opened[0], opened[1], go[0], go[1]}) close(fd);
    // Each file is its writer's: one line, and thousands.
    const std::size_t one = read_file(path).size(), many = read_file(dir + "/plot_1.met").size();
    EXPECT_GT(one, 0u);
    EXPECT_GT(many, one + 6000 * 10);
    EXPECT_EQ(dir_entries(dir), (std::set<std::string>{"plot.met", "plot_1.met"}));
}

// A file part as long as the folder allows still works: the temporary name
// is shortened to fit, not the file's own name.
TEST(WholeFiles, LongestFileNameStillWorks)
{
    const std::string dir = make_temp_dir();
    const std::string name = std::string(251, 'n') + ".met";
    const ChildResult r = run_in_process([&] {
        if (chdir(dir.c_str()) != 0) return 1;
        setfil(name.c_str());
        vxlini();
        errmod("PROTOCOL", "OFF");
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir_entries(dir), std::set<std::string>{name});
    EXPECT_LE(vx_new_file_temp_name(name.c_str()).size(), 255u);
}

// The folder of a name is read-only for this process, or the test cannot
// make it so (root ignores the mode bits; it runs as nobody then).
bool read_only_for_me(const std::string &dir)
{
    if (geteuid() == 0 && !become_writer()) return false;
    const std::string probe = dir + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return errno == EACCES;
    close(fd);
    unlink(probe.c_str());
    return false;
}

TEST(WholeFiles, FileErrorsNameTheFileAndTheReason)
{
    const std::string dir = make_temp_dir();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    FILE *plain = std::fopen((dir + "/a-file").c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
    const std::string too_long = std::string(252, 'n') + ".png";
    const struct {
        const char *what;
        std::function<void()> call;
        std::string out;
    } cases[] = {
        {"missing folder",
         [&] {
             metafl("PNG");
             setfil((dir + "/missing/plot.png").c_str());
             vxlini();
         },
         " <<<< Warning 36: File error in vxlini!\n      " + dir + "/missing/plot.png: No such file or directory\n"},
        {"a file in place of the folder",
         [&] {
             metafl("PDF");
             setfil((dir + "/a-file/plot.pdf").c_str());
             vxlini();
         },
         " <<<< Warning 36: File error in vxlini!\n      " + dir + "/a-file/plot.pdf: Not a directory\n"},
        {"name beyond the system's limit",
         [&] {
             metafl("PNG");
             setfil(too_long.c_str());
             vxlini();
         },
         " <<<< Warning 36: File error in vxlini!\n      " + too_long + ": File name too long\n"},
        {"export into a missing folder",
         [&] {
             metafl("VIRT");
             vxlini();
             errmod("PROTOCOL", "OFF");
             rpng((dir + "/missing/x.png").c_str());
             rimage((dir + "/missing/x.img").c_str());
             vxlfin();
         },
         " <<<< Warning 36: File error in rpng!\n      " + dir + "/missing/x.png: No such file or directory\n" +
             " <<<< Warning 36: File error in rimage!\n      " + dir + "/missing/x.img: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        const ChildResult r = run_in_process([&] {
            if (chdir(dir.c_str()) != 0) return 1;
            c.call();
            return getlev();
        });
        EXPECT_EQ(r.exit_code, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
    EXPECT_EQ(dir_entries(dir), std::set<std::string>{"a-file"});
}

TEST(WholeFiles, ReadOnlyFolder)
{
    const std::string dir = make_temp_dir();
    const std::string ro = dir + "/ro";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    FILE *old = std::fopen((ro + "/old.svg").c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    // A new file; and in DELE mode an existing one that could not be
    // replaced (the number of a file that cannot be deleted).
    const ChildResult r = run_child([&] {
        if (!read_only_for_me(ro)) return 77;
        metafl("SVG");
        setfil((ro + "/new.svg").c_str());
        vxlini();
        setfil((ro + "/old.svg").c_str());
        filmod("DELE");
        vxlini();
        return getlev();
    });
    chmod(ro.c_str(), 0755);
    if (r.exit_code == 77) GTEST_SKIP() << "a read-only folder cannot be had here (no user to run as)";
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< Warning 36: File error in vxlini!\n      " + ro + "/new.svg: Permission denied\n" +
                         " <<<< Warning 168: Plotfile cannot be deleted in vxlini!\n      " + ro +
                         "/old.svg: Permission denied\n");
    EXPECT_EQ(read_file(ro + "/old.svg"), "old");
    EXPECT_EQ(dir_entries(ro), std::set<std::string>{"old.svg"});
}

// A file with text that belongs to owner; false when it cannot be made.
bool put_file(const std::string &path, const char *text, uid_t owner)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    std::fputs(text, f);
    return std::fclose(f) == 0 && give_to(path, owner);
}

// What another user left at the temporary name of a plot file in a folder
// that everybody writes (a stale file of a writer that was killed, a link,
// a FIFO) never stops the plot: COUN takes the next version, DELE and BREA
// write the file under a temporary name of their own. The leftover stays
// as it was, and so does the file a link points to.
TEST(WholeFiles, AnotherUsersLeftoverNeverStopsAPlot)
{
    if (!other_users_available()) GTEST_SKIP() << "needs root, to plant another user's files";
    enum Leftover { Stale, Link, Fifo };
    const struct {
        const char *what;
        Leftover leftover;
    } leftovers[] = {{"a stale file", Stale}, {"a symbolic link", Link}, {"a FIFO", Fifo}};
    const struct {
        const char *mode;
        bool earlier; // an earlier plot.ps of the writer's
        const char *made;
    } modes[] = {{"COUN", false, "plot_1.ps"}, {"DELE", true, "plot.ps"}, {"BREA", false, "plot.ps"}};
    for (const auto &l : leftovers) {
        for (const auto &m : modes) {
            SCOPED_TRACE(std::string(l.what) + ", " + m.mode);
            const std::string dir = shared_folder();
            ASSERT_FALSE(dir.empty());
            const std::string partial = dir + "/.plot.ps.vexlar-partial", target = dir + "/target";
            std::set<std::string> want = {".plot.ps.vexlar-partial", m.made};
            if (l.leftover == Stale) {
                ASSERT_TRUE(put_file(partial, "stale", kOtherUser));
                ASSERT_EQ(chmod(partial.c_str(), 0644), 0);
            } else if (l.leftover == Link) {
                ASSERT_TRUE(put_file(target, "target", kWriterUser));
                ASSERT_EQ(symlink(target.c_str(), partial.c_str()), 0);
                ASSERT_TRUE(give_to(partial, kOtherUser));
                want.insert("target");
            } else {
                ASSERT_EQ(mkfifo(partial.c_str(), 0666), 0);
                ASSERT_TRUE(give_to(partial, kOtherUser));
            }
            if (m.earlier) ASSERT_TRUE(put_file(dir + "/plot.ps", "earlier", kWriterUser));
            const ChildResult r = run_child([&] {
                if (!become_writer()) return 77;
                if (chdir(dir.c_str()) != 0) return 1;
                metafl("POST");
                filmod(m.mode);
                setfil("plot.ps");
                vxlini();
                if (getlev() != 1) return 2;
                errmod("PROTOCOL", "OFF");
                std::printf("%s\n", getfil());
                draw(1);
                vxlfin();
                return 0;
            });
            ASSERT_NE(r.exit_code, 77) << "cannot write as another user";
            EXPECT_EQ(r.exit_code, 0) << r.out;
            EXPECT_EQ(r.out, std::string(m.made) + "\n");
            EXPECT_EQ(read_file(dir + "/" + m.made).rfind("%!PS-Adobe", 0), 0u);
            EXPECT_EQ(dir_entries(dir), want);
            struct stat st;
            ASSERT_EQ(lstat(partial.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kOtherUser);
            if (l.leftover == Stale) EXPECT_EQ(read_file(partial), "stale");
            if (l.leftover == Link) EXPECT_TRUE(S_ISLNK(st.st_mode) && read_file(target) == "target");
            if (l.leftover == Fifo) EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

// A program that ends normally with its plot still open (main returns, or
// exit is called) is told at exit which plot file is not written and why;
// the earlier file of the name stays. A killed process cannot say it.
TEST(WholeFiles, APlotNotEndedIsNamedAtExit)
{
    const struct {
        const char *what;
        const char *device;
        const char *name;
        const char *mode;
        bool killed;
        const char *named; // the file named at exit, null for none
    } cases[] = {
        {"PostScript, exit", "POST", "plot.ps", "DELE", false, "plot.ps"},
        {"PNG, exit, a new version", "PNG", "plot.png", "COUN", false, "plot_1.png"},
        {"killed", "POST", "plot.ps", "DELE", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(put_file(path, "earlier", geteuid()));
        const ChildResult r = run_child([&] {
            metafl(c.device);
            filmod(c.mode);
            setfil(path.c_str());
            vxlini();
            draw(1);
            if (c.killed) std::raise(SIGKILL);
            std::exit(3);
            return 0;
        });
        EXPECT_EQ(r.exit_code, c.killed ? -1 : 3);
        EXPECT_EQ(r.out, c.named == nullptr ? std::string()
                                            : " <<<< Plot file " + dir + "/" + c.named +
                                                  " is not written: the plot was not ended with vxlfin!\n");
        EXPECT_EQ(read_file(path), "earlier");
        EXPECT_EQ(finished_files(dir), std::set<std::string>{c.name});
    }
}

} // namespace
