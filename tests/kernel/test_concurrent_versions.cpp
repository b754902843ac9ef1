// Many processes that write files of one name at once in COUN or VERS
// mode: each plot file and each error file gets a version of its own, is
// whole, and nobody is refused or loses a finished file to another writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kernel/files.h"
#include "kernel/messages.h"
#include "platform/new_files.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

constexpr int kWriters = 8;
constexpr int kFilesEach = 50;
constexpr int kFiles = kWriters * kFilesEach;

// body(i) in n processes at once, working in dir: the processes are forked
// first and released together, so that they race for the same names from
// their first file on. Returns what each printed on standard output, or
// a note of how it ended when that was not 0.
std::vector<std::string> run_together(int n, const std::string &dir, const std::function<int(int)> &body)
{
    const std::string outs = make_temp_dir();
    int go[2];
    if (pipe(go) != 0) return {};
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            const std::string out = outs + "/" + std::to_string(i);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(90);
            close(fd);
            char c = 0;
            if (read(go[0], &c, 1) != 0) _exit(91);
            const int code = body(i);
            std::fflush(nullptr);
            _exit(code);
        }
        if (pid > 0) pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // the start for every writer at once
    std::vector<std::string> printed;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        std::string out = read_file(outs + "/" + std::to_string(i));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "[ended with status " + std::to_string(status) + "]";
        printed.push_back(out);
    }
    return printed;
}

// name and its versions 1 .. count - 1 (base and number stay within eight
// characters here, so COUN and VERS name them alike).
std::set<std::string> name_and_versions(const std::string &base, const std::string &ext, int count)
{
    std::set<std::string> names = {base + ext};
    for (int v = 1; v < count; ++v) names.insert(base + "_" + std::to_string(v) + ext);
    return names;
}

// The names of a that b lacks, one line each.
std::string difference(const std::set<std::string> &a, const std::set<std::string> &b)
{
    std::string out;
    for (const std::string &n : a)
        if (b.count(n) == 0) out += n + "\n";
    return out;
}

// A few hundred lines: a plot that takes a while to write.
void draw_lines()
{
    for (int i = 0; i < 300; ++i) line((i * 37) % 2969, (i * 53) % 2099, (i * 71) % 2969, (i * 29) % 2099);
}

// Fifty PostScript plots to plot.ps; what a failed vxlini or vxlfin says
// goes to standard output.
int write_plots(const char *mode)
{
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    metafl("PS");
    filmod(mode);
    setfil("plot.ps");
    for (int i = 0; i < kFilesEach; ++i) {
        vxlini();
        if (getlev() != 1) continue;
        errmod("PROTOCOL", "OFF");
        draw_lines();
        vxlfin();
    }
    return 0;
}

// Fifty plots whose one warning opens a new error file plot.err.
int write_error_files(const char *mode)
{
    errdev("FILE");
    filmod(mode);
    metafl("VIRT");
    winsiz(40, 30);  // a small raster: the error file is the point
    for (int i = 0; i < kFilesEach; ++i) {
        // The name the last error file took is kept; each starts anew.
        errfil("plot.err");
        vxlini();
        errmod("PROTOCOL", "OFF");
        lintyp(9);
        vxlfin();
    }
    return 0;
}

TEST(ConcurrentVersions, EveryWriterGetsAWholeFileOfItsOwn)
{
    const std::string warning = " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n";
    const struct {
        const char *what;
        const char *mode;
        bool error_files;
    } cases[] = {
        {"plot files, COUN", "COUN", false},
        {"plot files, VERS", "VERS", false},
        {"error files, COUN", "COUN", true},
        {"error files, VERS", "VERS", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        const std::vector<std::string> printed = run_together(kWriters, dir, [&](int) {
            return c.error_files ? write_error_files(c.mode) : write_plots(c.mode);
        });
        ASSERT_EQ(printed.size(), static_cast<std::size_t>(kWriters));
        for (const std::string &out : printed) EXPECT_EQ(out, "");

        // Every file under a name of its own, nothing left beside them.
        const std::set<std::string> names = dir_entries(dir);
        const std::set<std::string> want = name_and_versions("plot", c.error_files ? ".err" : ".ps", kFiles);
        EXPECT_EQ(difference(names, want), "") << "files that should not be there";
        EXPECT_EQ(difference(want, names), "") << "files missing";
        // And each whole: the same plot (or the same warning) in every one.
        std::string first;
        for (const std::string &n : names) {
            const std::string text = read_file(dir + "/" + n);
            if (c.error_files) {
                EXPECT_EQ(text, warning) << n;
                continue;
            }
            if (first.empty()) {
                first = text;
                ASSERT_EQ(first.rfind("%!PS-Adobe-2.0\n", 0), 0u) << n;
                ASSERT_EQ(first.substr(first.rfind('\n', first.size() - 2)), "\n%%EOF \n") << n;
            }
            EXPECT_EQ(text, first) << n;
        }
    }
}

// Other writers of the name look at what a dead writer left under its
// temporary name, again and again (COUN writers pass it on their way to a
// free version); each look holds a shared lock for a moment. A DELE writer
// that finds such a leftover every time takes it over every time: a look
// is no writer.
TEST(ConcurrentVersions, LooksAtALeftoverRefuseNoWriter)
{
    constexpr int kLookers = 3;
    constexpr int kRounds = 100;
    const std::string dir = make_temp_dir();
    const std::vector<std::string> printed = run_together(kLookers + 1, dir, [](int i) {
        if (i < kLookers) {
            // Until the writer is done (bounded all the same).
            PlotState *s = jqqlev(0, 0, "filmod");
            for (long n = 0; n < 2000000 && access("done", F_OK) != 0; ++n) {
                char name[257] = "plot.met";
                if (gfilnn(s, name) != 0) return 1;
            }
            return 0;
        }
        filmod("DELE");
        setfil("plot.met");
        const std::string temp = vx_new_file_temp_name("plot.met");
        for (int round = 0; round < kRounds; ++round) {
            FILE *left = std::fopen(temp.c_str(), "w");
            if (left == nullptr) return 1;
            std::fputs("left by a writer that died", left);
            std::fclose(left);
            vxlini();
            errmod("PROTOCOL", "OFF");
            vxlfin();
        }
        FILE *done = std::fopen("done", "w");
        return done != nullptr && std::fclose(done) == 0 ? 0 : 1;
    });
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(kLookers + 1));
    for (const std::string &out : printed) EXPECT_EQ(out, "");
    EXPECT_EQ(dir_entries(dir), (std::set<std::string>{"done", "plot.met"}));
}

} // namespace
