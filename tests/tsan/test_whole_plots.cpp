// Whole plots in many threads at once, under ThreadSanitizer: every thread
// makes the same plot on ten devices, each in its own record and file, and
// each file must come out byte for byte as the same plot made alone. Also
// the thread limit: a thread beyond the slots ends the process, and nothing
// the library still runs then races with the end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

const char *const kDevices[] = {"PS", "EPS", "PDF", "SVG", "PNG", "PPM", "VXMF", "HPGL", "WMF", "IPE"};
constexpr int kThreads = 8;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An axis system with a curve, a legend, a title, a filled rectangle and a
// text on a background, written to `file` (same length for every thread,
// so that a name the file may carry takes the same room).
std::string whole_plot(const char *device, const std::string &file)
{
    double x[20], y[20], y2[20];
    for (int i = 0; i < 20; ++i) {
        x[i] = 0.5 * i;
        y[i] = (i % 5) * 0.4;
        y2[i] = 2 - y[i];
    }
    metafl(device);
    setfil(file.c_str());
    filmod("DELE");
    vxlini();
    pagera();
    titlin("Plots in threads", 1);
    name("X axis", "X");
    // Tick lines alternate their direction by a toggle that all threads
    // share, so they would make the bytes differ: the axes go without.
    ticks(0, "XY");
    graf(0, 10, 0, 2, 0, 2, 0, 0.5);
    char legend_text[2 * 12 + 1];
    legini(legend_text, 2, 12);
    leglin(legend_text, "first", 1);
    leglin(legend_text, "second", 2);
    color("RED");
    curve(x, y, 20);
    color("BLUE");
    dashm();
    curve(x, y2, 20);
    color("FORE");
    legend(legend_text, 3);
    title();
    endgrf();
    shdpat(16);
    recfll(200, 1500, 300, 200, 70);
    txtbgd(3);
    messag("Threads", 600, 1600);
    vxlfin();
    return read_file(file);
}

// Up to 16 bytes from `at`, in hex.
std::string hex(const std::string &bytes, size_t at)
{
    std::string out;
    char two[4];
    for (size_t i = at; i < bytes.size() && i < at + 16; ++i) {
        std::snprintf(two, sizeof two, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += two;
    }
    return out;
}

// The name of a plot's file: the folder of the run, then the thread and
// device in fixed widths.
std::string file_name(const std::string &dir, int thread, int device)
{
    char name[64];
    std::snprintf(name, sizeof name, "/t%02d_d%02d.out", thread, device);
    return dir + name;
}

} // namespace

TEST(ThreadModeRaces, WholePlotsOnTenDevicesInEightThreads)
{
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    char tmpl[] = "/tmp/vexlar_tsan_plots_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    constexpr int n = sizeof kDevices / sizeof kDevices[0];
    // The same plots made alone, outside thread mode, under the name a
    // thread gives them (a file may carry its own name).
    std::vector<std::vector<std::string>> want(kThreads, std::vector<std::string>(n));
    for (int t = 0; t < kThreads; ++t)
        for (int d = 0; d < n; ++d) {
            want[t][d] = whole_plot(kDevices[d], file_name(dir, t, d));
            ASSERT_GT(want[t][d].size(), 100u) << kDevices[d];
            fs::remove(file_name(dir, t, d));
            // Each from a fresh record, as each thread's one plot on a
            // device is (a record keeps some device values from plot to
            // plot); thread mode then starts without a record.
            delglb();
        }
    thrini(kThreads);
    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(n));
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([t, &dir, &got] {
            // Each thread starts at another device, so that different
            // writers run side by side.
            for (int k = 0; k < n; ++k) {
                const int d = (t + k) % n;
                got[t][d] = whole_plot(kDevices[d], file_name(dir, t, d));
            }
            delglb();
        });
    for (auto &t : ts) t.join();
    thrfin();
    for (int t = 0; t < kThreads; ++t)
        for (int d = 0; d < n; ++d) {
            const std::string &g = got[t][d], &w = want[t][d];
            size_t at = 0;
            while (at < g.size() && at < w.size() && g[at] == w[at]) ++at;
            EXPECT_TRUE(g == w) << "thread " << t << " " << kDevices[d] << ": " << g.size() << " bytes, alone "
                                << w.size() << "; first difference at " << at << ": " << hex(g, at) << " made alone "
                                << hex(w, at);
        }
    fs::remove_all(dir);
}

// The body of the next test, run only in the fresh process it starts (the
// library's thread mode, once on, stays on for the process).
TEST(ThreadModeRaces, ChildTwoThreadsOnOneSlot)
{
    if (std::getenv("VEXLAR_TSAN_CHILD") == nullptr) GTEST_SKIP() << "runs in the child of the next test";
    thrini(1);
    std::thread a([] {
        for (int i = 0; i < 2000; ++i) metafl("PDF");
    });
    std::thread b([] {
        for (int i = 0; i < 2000; ++i) metafl("SVG");
    });
    a.join();
    b.join();
}

TEST(ThreadModeRaces, AThreadBeyondTheSlotsEndsTheProcessAlone)
{
    // The test program once more, in a fresh process whose standard output
    // and error both come back through a pipe: the sanitizer's reports go
    // to standard error.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        alarm(120);
        setenv("VEXLAR_TSAN_CHILD", "1", 1);
        execl("/proc/self/exe", "vexlar_tsan_tests", "--gtest_filter=ThreadModeRaces.ChildTwoThreadsOnOneSlot",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_EQ(out.find("ThreadSanitizer"), std::string::npos) << out;
    // Said once, last: nothing ran after it.
    const std::string said = ">>>> Too many threads!\n";
    EXPECT_EQ(out.find(said), out.size() - said.size()) << out;
}
