// Calls a hostile caller makes: extreme settings, non-finite points, sizes
// that steer the amount of work. Each case runs in a child process of its
// own with a time bound, in an empty folder, so that a hang, a sanitizer
// report or a stray file shows as the case's failure and not as the end of
// the test program.
#include <gtest/gtest.h>

#include <climits>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "support/child.h"
#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Hostile {
    const char *name;
    std::function<void()> calls;
    const char *want;              // a line the case must print, or nullptr
    uintmax_t max_bytes = 4u << 20; // bound on all files the case writes
};

// The case in a child: its own folder, at most `seconds` of time; prints
// the bytes written at the end.
ChildResult run_hostile(const Hostile &c, unsigned seconds)
{
    return run_child([&c, seconds] {
        alarm(seconds);
        char dir[] = "/tmp/vexlar_hostile_XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 90;
        c.calls();
        uintmax_t bytes = 0;
        for (const auto &e : fs::directory_iterator(fs::current_path()))
            if (e.is_regular_file()) bytes += e.file_size();
        std::printf("bytes %ju\n", bytes);
        fs::current_path("/tmp");
        fs::remove_all(dir);
        return 0;
    });
}

void check_cases(const std::vector<Hostile> &cases, unsigned seconds)
{
    for (const Hostile &c : cases) {
        const ChildResult r = run_hostile(c, seconds);
        EXPECT_EQ(r.signal, 0) << c.name << " (14: did not finish in " << seconds << " s)\n" << r.out;
        EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
        if (c.want != nullptr) EXPECT_NE(r.out.find(c.want), std::string::npos) << c.name << "\n" << r.out;
        const size_t at = r.out.rfind("bytes ");
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_LE(std::strtoumax(r.out.c_str() + at + 6, nullptr, 10), c.max_bytes) << c.name;
    }
}

// A plot on the device, with warnings on standard output.
void open_on(const char *device)
{
    metafl(device);
    vxlini();
}

TEST(HostileCalls, StringHelpersWithoutRoomWriteNothing)
{
    const int codes[3] = {'a', 0x20AC, 'c'};
    for (const int size : {INT_MIN, -1, 0}) {
        const ChildResult r = run_child([&codes, size] {
            char text[4] = {'#', '#', '#', '#'};
            const int got = intutf(codes, 3, text, size);
            std::printf("%d %.4s\n", got, text);
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << size;
        EXPECT_EQ(r.out, " <<<< Warning 174: Not enough space in string in intutf!\n-1 ####\n") << size;
    }
}

TEST(HostileCalls, NonFiniteAreasAreNotFilled)
{
    static const double xs[][3] = {{kNaN, 1, 2}, {0, kInf, 2}, {0, 1, -kInf}};
    std::vector<Hostile> cases;
    for (const char *device : {"HPGL", "VXMF", "PS", "PNG"})
        for (const auto &x : xs)
            cases.push_back({device, [device, &x] {
                                 open_on(device);
                                 const double y[3] = {0, 300, 0};
                                 shdpat(16);
                                 trifll(x, y);
                                 shdpat(5);
                                 trifll(x, y);
                                 vxlfin();
                             }, nullptr});
    // The background of a text is an area too.
    cases.push_back({"text background at an infinite spacing", [] {
                         open_on("HPGL");
                         txtbgd(3);
                         linesp(kInf);
                         messag("A", 100, 100);
                         vxlfin();
                     }, nullptr});
    check_cases(cases, 20);
}

TEST(HostileCalls, WorkIsBoundedByWhatThePageShows)
{
    const std::vector<Hostile> cases = {
        {"dashes under a transformation of scale 0", [] {
             open_on("VXMF");
             trfscl(0, 0);
             dashm();
             line(-47, 23, 10000, 120000000);
             vxlfin();
         }, nullptr},
        {"dotted border of a page 250 million units wide", [] {
             page(250267109, 111);
             open_on("PDF");
             dotl();
             pagera();
             vxlfin();
         }, nullptr},
        {"rotated text background of nominal height 1e6 lines", [] {
             open_on("HPGL");
             txtbgd(3);
             linesp(1e6);
             trfrot(30, 0, 0);
             messag("A", 100, 100);
             vxlfin();
         }, nullptr},
        {"text frame of INT_MAX strokes", [] {
             open_on("VXMF");
             frmess(INT_MAX);
             messag("A", 100, 100);
             frmess(-INT_MAX);
             messag("A", 100, 100);
             vxlfin();
         }, nullptr},
        {"axis of 100,000 ticks", [] {
             open_on("VXMF");
             graf(-1000000, 624, 0, 10, 0, 2, 1, 6.25);
             vxlfin();
         }, nullptr},
        {"axis of 9,900 labels", [] {
             open_on("VXMF");
             graf(-1000000, 0, -1000000, 101, 0, 2, 1, 6.25);
             vxlfin();
         }, nullptr},
        {"turned text frame of INT_MAX strokes far off the page", [] {
             open_on("VXMF");
             frmess(INT_MAX);
             angle(45);
             messag("A", -2000000000, 2000000000);
             vxlfin();
         }, nullptr},
    };
    check_cases(cases, 30);
}

TEST(HostileCalls, ExtremeSettingsAreRefusedOrSaturate)
{
    std::vector<Hostile> cases;
    for (const int n : {INT_MIN, INT_MAX, -INT_MAX}) {
        const std::function<void()> after[] = {
            [] { pagfll(2); },
            [] { pagera(); },
            [] { paghdr("a", "b", 1, 0); },
            [] { graf(0, 10, 0, 2, 0, 10, 0, 2); box2d(); },
            [] { trfrot(30, 5, 5); line(0, 0, 100, 100); },
            [] { symbol(3, 100, 100); },
        };
        for (const auto &then : after)
            cases.push_back({"origin", [n, then] {
                                 open_on("VXMF");
                                 origin(n, n);
                                 then();
                                 vxlfin();
                             }, n == INT_MIN ? " <<<< Warning 2: Incorrect parameter in origin!" : nullptr});
    }
    cases.push_back({"frmess(INT_MIN)", [] {
                         open_on("VXMF");
                         frmess(INT_MIN);
                         messag("A", 100, 100);
                         vxlfin();
                     }, " <<<< Warning 2: Incorrect parameter in frmess!"});
    cases.push_back({"sclfac(inf)", [] {
                         sclfac(kInf);
                         open_on("PS");
                         line(0, 0, 100, 100);
                         vxlfin();
                     }, " <<<< Warning 2: Incorrect parameter in sclfac!"});
    for (const int at : {INT_MAX - 1, INT_MIN + 1})
        cases.push_back({"single axes at the end of the int range", [at] {
                             open_on("VXMF");
                             xaxis(0, 10, 0, 2, 500, "Name", 0, at, at);
                             yaxis(0, 10, 0, 2, 500, "Name", 1, at, at);
                             yaxlg(1, 100, 1, 1, 500, "Name", 0, at, at);
                             vxlfin();
                         }, nullptr});
    cases.push_back({"colour bar at INT_MIN", [] {
                         open_on("VXMF");
                         zaxlg(1, 100, 1, 1, 500, "Z", 0, 0, 100, INT_MIN);
                         vxlfin();
                     }, " <<<< Warning 2: Incorrect parameter in zaxlg!"});
    cases.push_back({"map grid of INT_MAX lines per label", [] {
                         open_on("VXMF");
                         grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
                         gridmp(1, INT_MAX);
                         gridmp(INT_MAX, 1);
                         endgrf();
                         vxlfin();
                     }, " <<<< Warning 2: Incorrect parameter in gridmp!"});
    // A finite factor too large for any page: a WMF refuses the page, an
    // EMF saturates its extent.
    for (const char *device : {"WMF", "EMF"})
        cases.push_back({device, [device] {
                             sclfac(1.12e39);
                             open_on(device);
                             line(0, 0, 100, 100);
                             linwid(5);
                             messag("A", 100, 100);
                             vxlfin();
                         }, std::strcmp(device, "WMF") == 0 ? " <<<< Warning 2: Incorrect parameter in vxlini!" : nullptr});
    cases.push_back({"text angle of a billion degrees in a window", [] {
                         open_on("XWIN");
                         angle(1021401296);
                         messag("A", 100, 100);
                         vxlfin();
                     }, nullptr});
    for (const int n : {2147483646, INT_MIN, INT_MAX / 2 + 1})
        cases.push_back({"hworig on PostScript", [n] {
                             metafl("PS");
                             hworig(n, 1);
                             vxlini();
                             line(0, 0, 100, 100);
                             vxlfin();
                         }, " <<<< Warning 2: Incorrect parameter in hworig!"});
    check_cases(cases, 20);
}

TEST(HostileCalls, SortsAreFastOnEqualValuesAndNaN)
{
    const struct {
        const char *name;
        double value;
    } fills[] = {{"equal", 1.5}, {"NaN", kNaN}};
    for (const auto &f : fills) {
        const ChildResult r = run_child([&f] {
            alarm(20);
            std::vector<double> x(100000, f.value), y(100000);
            for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<double>(i);
            sortr1(x.data(), static_cast<int>(x.size()), "A");
            sortr2(x.data(), y.data(), static_cast<int>(x.size()), "D");
            for (size_t i = 0; i < y.size(); ++i)
                if (y[i] != static_cast<double>(i)) return 3;  // equal keys keep their order
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << f.name;
        EXPECT_EQ(r.exit_code, 0) << f.name;
    }
}

TEST(HostileCalls, SortOrderOfTiesAndNaN)
{
    const struct {
        const char *order;
        std::vector<double> x, y, want_x, want_y;
    } cases[] = {
        {"A", {2, 1, 2, 1}, {0, 1, 2, 3}, {1, 1, 2, 2}, {1, 3, 0, 2}},
        {"D", {2, 1, 2, 1}, {0, 1, 2, 3}, {2, 2, 1, 1}, {0, 2, 1, 3}},
        {"A", {kNaN, 3, kNaN, -1}, {0, 1, 2, 3}, {-1, 3, kNaN, kNaN}, {3, 1, 0, 2}},
        {"D", {kNaN, 3, kNaN, -1}, {0, 1, 2, 3}, {3, -1, kNaN, kNaN}, {1, 3, 0, 2}},
    };
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
        return a.size() == b.size();
    };
    for (const auto &c : cases) {
        std::vector<double> x = c.x, y = c.y, x1 = c.x;
        sortr2(x.data(), y.data(), 4, c.order);
        EXPECT_TRUE(same(x, c.want_x)) << c.order;
        EXPECT_TRUE(same(y, c.want_y)) << c.order;
        sortr1(x1.data(), 4, c.order);
        EXPECT_TRUE(same(x1, c.want_x)) << c.order;
    }
}

TEST(HostileCalls, TooManyThreadsEndsTheProcessAtOnce)
{
    const ChildResult r = run_child([] {
        alarm(20);
        thrini(1);
        std::thread a([] {
            for (int i = 0; i < 2000; ++i) metafl("PDF");
        });
        std::thread b([] {
            for (int i = 0; i < 2000; ++i) metafl("SVG");
        });
        a.join();
        b.join();
        return 0;
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    // Said once, last: nothing ran after it.
    const std::string said = ">>>> Too many threads!\n";
    EXPECT_EQ(r.out.find(said), r.out.size() - said.size()) << r.out;
}

} // namespace
