// Long PDF pages in several threads at once, under ThreadSanitizer: each
// page fills more content streams than are deflated at once, so every
// plot's worker threads run beside the other plots' drawing; each file
// must come out byte for byte as the same plot made alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 4;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A curve of 150,000 distinct points (some 2 MB of page content), then a
// second page; compressed, in file or memory mode.
std::string long_plot(const std::string &file, bool memory)
{
    const int n = 150000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = std::sin(i * 0.37) + 0.001 * i / n;
    }
    metafl("PDF");
    setfil(file.c_str());
    filmod("DELE");
    if (memory) pdfmod("ON", "BUFF");
    vxlini();
    graf(0, n - 1.0, 0, 30000, -1.2, 1.2, -1.2, 0.4);
    curve(x.data(), y.data(), n);
    endgrf();
    newpag();
    graf(0, n - 1.0, 0, 30000, -1.2, 1.2, -1.2, 0.4);
    curve(x.data(), y.data(), n / 3);
    endgrf();
    vxlfin();
    if (!memory) return read_file(file);
    const int size = pdfbuf(nullptr, 0);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    const int got = size > 0 ? pdfbuf(bytes.data(), size) : 0;
    bytes.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return bytes;
}

std::string file_name(const std::string &dir, int thread)
{
    char name[32];
    std::snprintf(name, sizeof name, "/t%02d.pdf", thread);
    return dir + name;
}

} // namespace

TEST(ThreadModeRaces, LongPdfPagesDeflatedInEveryThread)
{
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    char tmpl[] = "/tmp/vexlar_tsan_pdf_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::vector<std::string> want(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        want[t] = long_plot(file_name(dir, t), t % 2 == 1);
        // More content streams than are deflated at once.
        int streams = 0;
        for (std::size_t at = want[t].find("/FlateDecode"); at != std::string::npos; at = want[t].find("/FlateDecode", at + 1))
            streams += 1;
        ASSERT_GE(streams, 6);
        fs::remove(file_name(dir, t));
        delglb();
    }
    thrini(kThreads);
    std::vector<std::string> got(kThreads);
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([t, &dir, &got] {
            got[t] = long_plot(file_name(dir, t), t % 2 == 1);
            delglb();
        });
    for (auto &t : ts) t.join();
    thrfin();
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(got[t] == want[t]) << "thread " << t;
    fs::remove_all(dir);
}
