// Many processes that write files of one name at once in COUN or VERS
// mode: each plot file and each error file gets a version of its own, is
// whole, and nobody is refused or loses a finished file to another writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// What a writer of the earlier release did to claim the version name final
// (temporary name temp): its own file, created as the umask makes it and
// locked (flock) through a descriptor open for writing, put under the
// temporary name. A file found there was taken over when its exclusive
// lock could be had through a descriptor open to read; else the version
// was passed by, as it was when the name existed once claimed. Returns the
// descriptor of the claimed file, or -1 when the version is passed by.
int claim_as_the_earlier_release(const std::string &final, const std::string &temp, int *serial)
{
    std::string own;
    int fd = -1;
    while (fd < 0) {
        char tail[8];
        std::snprintf(tail, sizeof tail, ".%06d", (getpid() * 1000 + (*serial)++) % 1000000);
        own = temp + tail;
        fd = open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return -1;
    }
    bool claimed = flock(fd, LOCK_EX | LOCK_NB) == 0;
    for (int attempt = 0; claimed && attempt < 8; ++attempt) {
        if (renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, temp.c_str(), RENAME_NOREPLACE) == 0) break;
        claimed = false;
        if (errno != EEXIST) break;
        const int look = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (look < 0) {
            claimed = errno == ENOENT;
            continue;
        }
        struct stat a, b;
        if (flock(look, LOCK_EX | LOCK_NB) == 0 && fstat(look, &a) == 0 && lstat(temp.c_str(), &b) == 0 &&
            a.st_ino == b.st_ino) {
            claimed = rename(own.c_str(), temp.c_str()) == 0;
            close(look);
            break;
        }
        close(look);
        break;
    }
    struct stat st;
    if (!claimed || lstat(final.c_str(), &st) == 0) {
        unlink(claimed ? temp.c_str() : own.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

// Writers of the earlier release and of this one, side by side on the
// versions of one name: every file is its writer's, whole, under a version
// of its own; no writer loses its unfinished file to another.
TEST(ConcurrentVersions, WritersOfTheEarlierReleaseBesideThisOne)
{
    constexpr int kEach = 40;
    const std::string dir = make_temp_dir();
    const std::vector<std::string> printed = run_together(kWriters, dir, [](int i) {
        const bool earlier = i % 2 == 1;
        int serial = 0;
        for (int n = 0; n < kEach; ++n) {
            const std::string text = "writer " + std::to_string(i) + " file " + std::to_string(n) + "\n";
            bool done = false;
            for (int v = 0; !done && v < 10 * kFiles; ++v) {
                const std::string name = v == 0 ? "plot.ps" : "plot_" + std::to_string(v) + ".ps";
                if (earlier) {
                    const std::string temp = vx_new_file_temp_name(name.c_str());
                    const int fd = claim_as_the_earlier_release(name, temp, &serial);
                    if (fd < 0) continue;
                    for (char c : text) {
                        // A byte at a time: the file stays unfinished a while.
                        if (write(fd, &c, 1) != 1) return 1;
                    }
                    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
                        std::printf("%s: %s\n", name.c_str(), std::strerror(errno));
                        return 2;
                    }
                    close(fd);
                    done = true;
                    continue;
                }
                FILE *f = nullptr;
                int error = 0;
                VxNewFile *file = vx_new_file_create(name.c_str(), VxNewName::Version, "w", &f, &error);
                if (file == nullptr) continue;
                for (char c : text) {
                    std::fputc(c, f);
                    std::fflush(f);
                }
                if (const int rc = vx_new_file_commit(file, f)) {
                    std::printf("%s: %d\n", name.c_str(), rc);
                    return 3;
                }
                done = true;
            }
            if (!done) return 4;
        }
        return 0;
    });
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(kWriters));
    for (const std::string &out : printed) EXPECT_EQ(out, "");
    // Each file is one writer's, whole, and no file is missing.
    std::set<std::string> texts, want;
    for (int i = 0; i < kWriters; ++i)
        for (int n = 0; n < kEach; ++n) want.insert("writer " + std::to_string(i) + " file " + std::to_string(n) + "\n");
    const std::set<std::string> names = dir_entries(dir);
    for (const std::string &n : names) texts.insert(read_file(dir + "/" + n));
    EXPECT_EQ(names.size(), want.size());
    EXPECT_EQ(difference(want, texts), "") << "texts missing";
    EXPECT_EQ(difference(texts, want), "") << "texts that should not be there";
}

} // namespace
