// Calls a hostile caller makes: extreme settings, non-finite points, sizes
// that steer the amount of work. Each case runs in a child process of its
// own with a time bound, in an empty folder, so that a hang, a sanitizer
// report or a stray file shows as the case's failure and not as the end of
// the test program.
#include <gtest/gtest.h>

#include <climits>
#include <cfloat>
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
#include <zlib.h>

#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One hostile call sequence with its limits. The name only labels failure messages, so several
// cases may share one. The calls run in the child, so the library state they leave behind never
// reaches the next case.
struct Hostile {
    const char *name;
    std::function<void()> calls;
    const char *want;              // a line the case must print, or nullptr
    // Checked for every case; initialisers that stop at want get this 4 MiB (4,194,304 bytes).
    uintmax_t max_bytes = 4u << 20; // bound on all files the case writes
    // In bytes, like max_bytes; 0 switches the check off, although the growth is still measured
    // and printed.
    uintmax_t max_growth = 0;       // bound on the growth of resident memory, or 0
};

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), 0 when absent.
uintmax_t status_kb(const char *key)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    uintmax_t kb = 0;
    // The key has to be followed directly by a colon, so a longer field name that merely starts
    // with it does not match. For a line such as "VmHWM:   5120 kB" the number is read after the
    // colon, blanks are skipped and parsing stops at "kB", giving 5120.
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::strtoumax(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}

// The case in a child: its own folder, at most `seconds` of time; prints
// the bytes written and the growth of its resident memory at the end.
ChildResult run_hostile(const Hostile &c, unsigned seconds)
{
    return run_child([&c, seconds] {
        // SIGALRM is left at its default action, which ends the process, so a hang comes back as
        // signal 14, the number check_cases explains in its message.
        alarm(seconds);
        // The folder has to be current before the calls run, because files they write under
        // relative names are counted and removed there.
        const std::string dir = make_temp_dir();
        if (dir.empty() || chdir(dir.c_str()) != 0) return 90;
        // The peak starts afresh at what the child holds now (writing 5
        // resets it).
        if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        // Read after the reset and directly before the calls, so that memory held by the child
        // already is not charged to the case.
        const uintmax_t resident = status_kb("VmRSS");
        c.calls();
        const uintmax_t peak = status_kb("VmHWM");
        // Both values are unsigned, so a peak below the start must give 0 instead of wrapping
        // round. The result is in bytes: from 5000 kB to a peak of 5300 kB prints 307200.
        std::printf("grew %ju\n", (peak > resident ? peak - resident : 0) * 1024);
        uintmax_t bytes = 0;
        // Only regular files directly in the folder are added up; the walk does not descend into
        // subfolders.
        for (const auto &e : fs::directory_iterator(fs::current_path()))
            if (e.is_regular_file()) bytes += e.file_size();
        std::printf("bytes %ju\n", bytes);
        // Steps out first, so that the child's working directory is not the folder being deleted.
        fs::current_path("/tmp");
        fs::remove_all(dir);
        return 0;
    });
}

// Runs the cases one after another and judges each by its end, its output and its two bounds. An
// EXPECT failure lets the list go on, while a missing "bytes" or "grew" line ends it, since an
// ASSERT returns from this function.
void check_cases(const std::vector<Hostile> &cases, unsigned seconds)
{
    for (const Hostile &c : cases) {
        const ChildResult r = run_hostile(c, seconds);
        // Checked first because a killed child prints no closing lines; this message then explains
        // the missing "bytes" line reported below it.
        EXPECT_EQ(r.signal, 0) << c.name << " (14: did not finish in " << seconds << " s)\n" << r.out;
        EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
        if (c.want != nullptr) EXPECT_NE(r.out.find(c.want), std::string::npos) << c.name << "\n" << r.out;
        // The child prints its figures after the calls, so the search goes from the end and is not
        // misled by the same word in the library's own output. The 6 added below is the length of
        // "bytes ", the 5 that of "grew ".
        const size_t at = r.out.rfind("bytes ");
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_LE(std::strtoumax(r.out.c_str() + at + 6, nullptr, 10), c.max_bytes) << c.name;
        const size_t grew = r.out.rfind("grew ");
        ASSERT_NE(grew, std::string::npos) << c.name;
        if (c.max_growth != 0)
            EXPECT_LE(std::strtoumax(r.out.c_str() + grew + 5, nullptr, 10), c.max_growth) << c.name << "\n" << r.out;
    }
}

// A plot on the device, with warnings on standard output.
void open_on(const char *device)
{
    // The device is chosen before the plot is opened. Cases that set the page, the scale factor or
    // the file name do so before calling this function; the hworig case makes both calls itself,
    // because its setting goes between them.
    metafl(device);
    vxlini();
}

TEST(HostileCalls, StringHelpersWithoutRoomWriteNothing)
{
    const int codes[3] = {'a', 0x20AC, 'c'};
    // Three kinds of unusable size: the lowest int, which has no positive counterpart, a plain
    // negative one, and zero.
    for (const int size : {INT_MIN, -1, 0}) {
        const ChildResult r = run_child([&codes, size] {
            // The marks show any write into the buffer. The array has no terminating zero, so the
            // print below is limited to four characters.
            char text[4] = {'#', '#', '#', '#'};
            const int got = intutf(codes, 3, text, size);
            std::printf("%d %.4s\n", got, text);
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << size;
        // The whole output is compared, so a second warning or a changed mark fails as well.
        EXPECT_EQ(r.out, " <<<< Warning 174: Not enough space in string in intutf!\n-1 ####\n") << size;
    }
}

TEST(HostileCalls, NonFiniteAreasAreNotFilled)
{
    // Each row spoils a different corner with a different value: NaN in the first, plus infinity
    // in the second, minus infinity in the third. The cases keep references to these rows and run
    // only after the loops, which static storage allows.
    static const double xs[][3] = {{kNaN, 1, 2}, {0, kInf, 2}, {0, 1, -kInf}};
    std::vector<Hostile> cases;
    // Four devices times three rows give twelve cases. With no line wanted, a case passes by
    // ending in time, without a signal and with at most 4 MiB of files.
    for (const char *device : {"HPGL", "VXMF", "PS", "PNG"})
        for (const auto &x : xs)
            cases.push_back({device, [device, &x] {
                                 open_on(device);
                                 const double y[3] = {0, 300, 0};
                                 // The same triangle is filled under two patterns, since one
                                 // pattern passing says nothing about the other.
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
             // Before the transformation the line spans 119,999,977 units in y, so work that
             // follows this length instead of the transformed one breaks the time or size bound.
             line(-47, 23, 10000, 120000000);
             vxlfin();
         }, nullptr},
        {"dotted border of a page 250 million units wide", [] {
             // Set before the plot is opened, so that the page already has this width when vxlini
             // runs.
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
             // -INT_MAX is the lowest value whose sign can be turned within int; INT_MIN itself is
             // among the refused settings further down.
             frmess(-INT_MAX);
             messag("A", 100, 100);
             vxlfin();
         }, nullptr},
        {"axis of 100,000 ticks", [] {
             open_on("VXMF");
             // The X axis covers 1,000,624 units in steps of 10, which makes about 100,000 ticks.
             graf(-1000000, 624, 0, 10, 0, 2, 1, 6.25);
             vxlfin();
         }, nullptr},
        {"axis of 9,900 labels", [] {
             open_on("VXMF");
             // 1,000,000 / 101 is about 9,901 steps, each with a label that is far longer than the
             // space it has on the page.
             graf(-1000000, 0, -1000000, 101, 0, 2, 1, 6.25);
             vxlfin();
         }, nullptr},
        {"turned text frame of INT_MAX strokes far off the page", [] {
             open_on("VXMF");
             frmess(INT_MAX);
             angle(45);
             // Both coordinates still fit an int, but 2,000,000,000 plus a frame of INT_MAX
             // strokes does not.
             messag("A", -2000000000, 2000000000);
             vxlfin();
         }, nullptr},
    };
    check_cases(cases, 30);
}

// A 2D axis system on the back wall of a 3D box: areas there are hatched
// with lines a plot unit apart on the plane, projected one by one. The
// name of the Y axis is turned by 90 degrees.
void on_a_3d_plane(const std::function<void()> &draw)
{
    // The calls nest: the 3D system is opened first, then the plane, then the 2D system that draw
    // has to open with graf. The first endgrf closes that 2D system, grffin leaves the plane and
    // the last endgrf closes the box, so a draw without graf would upset the pairing.
    open_on("PS");
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    // Three corners, (-1,1,-1), (1,1,-1) and (1,1,1); y is 1 in all of them, which places the
    // plane on the wall at the far end of the Y axis.
    grfini(-1, 1, -1, 1, 1, -1, 1, 1, 1);
    // Has to be set before draw, because the axis name is drawn with the axes by graf.
    name("f(t)", "Y");
    draw();
    endgrf();
    grffin();
    endgrf();
    vxlfin();
}

TEST(HostileCalls, AreasOnA3DPlaneCostWhatThePageShows)
{
    std::vector<Hostile> cases;
    // Text backgrounds behind the axis labels and the turned axis name,
    // billions of plot units long.
    for (const double spacing : {1e5, 1e300}) {
        // The spacing is captured by value at both levels: the case runs in check_cases, after
        // this loop variable is gone.
        cases.push_back({"text backgrounds at fixspc", [spacing] {
                             on_a_3d_plane([spacing] {
                                 txtbgd(3);
                                 fixspc(spacing);
                                 graf(0, 10, 0, 2, 0, 10, 0, 2);
                             });
                         }, nullptr});
        cases.push_back({"text backgrounds at chaspc", [spacing] {
                             on_a_3d_plane([spacing] {
                                 txtbgd(3);
                                 chaspc(spacing);
                                 graf(0, 10, 0, 2, 0, 10, 0, 2);
                                 angle(30);
                                 messag("A B", 300, 300);
                             });
                         }, nullptr});
    }
    // A legend's filled sample symbol 3.6e8 plot units across.
    cases.push_back({"legend symbol at legval SYMB", [] {
                         on_a_3d_plane([] {
                             graf(0, 10, 0, 2, 0, 10, 0, 2);
                             // Two legend lines of eight characters each and one character for the
                             // terminator, matching the 2 and 8 given to legini.
                             char buf[2 * 8 + 1];
                             legini(buf, 2, 8);
                             leglin(buf, "first", 1);
                             leglin(buf, "second", 2);
                             legval(1e7, "SYMB");
                             const double x[3] = {1, 2, 3}, y[3] = {1, 5, 3};
                             marker(21);
                             incmrk(-1);
                             curve(x, y, 3);
                             curve(x, y, 3);
                             legend(buf, 3);
                         });
                     }, nullptr});
    check_cases(cases, 30);
}

TEST(HostileCalls, ExtremeSettingsAreRefusedOrSaturate)
{
    std::vector<Hostile> cases;
    // INT_MIN must be refused with a warning, while INT_MAX and -INT_MAX may be accepted and then
    // have to survive the drawing that follows. Three values times six follow-up calls give
    // eighteen cases.
    for (const int n : {INT_MIN, INT_MAX, -INT_MAX}) {
        const std::function<void()> after[] = {
            [] { pagfll(2); },
            [] { pagera(); },
            [] { paghdr("a", "b", 1, 0); },
            [] { graf(0, 10, 0, 2, 0, 10, 0, 2); box2d(); },
            [] { trfrot(30, 5, 5); line(0, 0, 100, 100); },
            [] { symbol(3, 100, 100); },
        };
        // Each follow-up is copied into its case, since the array is destroyed at the end of every
        // pass of the outer loop.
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
    // One unit inside either end of the range the position itself is valid, but 2147483646 plus
    // the axis length of 500 is past INT_MAX.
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
                         // The huge count is tried in each argument in turn, so that a check of
                         // only one of them does not cover both.
                         gridmp(1, INT_MAX);
                         gridmp(INT_MAX, 1);
                         endgrf();
                         vxlfin();
                     }, " <<<< Warning 2: Incorrect parameter in gridmp!"});
    // A finite factor too large for any page: a WMF refuses the page, an
    // EMF saturates its extent.
    for (const char *device : {"WMF", "EMF"})
        cases.push_back({device, [device] {
                             // Unlike the infinite factor above, this one passes a test for finite
                             // numbers, yet it is beyond the largest float, about 3.4e38. On WMF
                             // the warning comes from vxlini, so the calls after it also have to
                             // cope with a plot that did not open.
                             sclfac(1.12e39);
                             open_on(device);
                             line(0, 0, 100, 100);
                             linwid(5);
                             messag("A", 100, 100);
                             vxlfin();
                         }, std::strcmp(device, "WMF") == 0 ? " <<<< Warning 2: Incorrect parameter in vxlini!" : nullptr});
    cases.push_back({"text angle of a billion degrees in a window", [] {
                         open_on("XWIN");
                         // 1021401296 is 2,837,225 full turns plus 296 degrees, so taking off 360
                         // at a time would need millions of steps.
                         angle(1021401296);
                         messag("A", 100, 100);
                         vxlfin();
                     }, nullptr});
    // INT_MAX / 2 + 1 is 1073741824, the smallest int whose double, 2147483648, no longer fits;
    // the other two lie at the ends of the range.
    for (const int n : {2147483646, INT_MIN, INT_MAX / 2 + 1})
        cases.push_back({"hworig on PostScript", [n] {
                             metafl("PS");
                             // Called before vxlini, and the page is then opened and drawn on as
                             // usual: the refused origin must not stop the plot.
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
            // This child does not go through run_hostile, so it sets its own time bound. A sort
            // that turns quadratic on equal keys would need billions of comparisons for 100,000
            // values.
            alarm(20);
            std::vector<double> x(100000, f.value), y(100000);
            // y holds each element's starting index. With all keys alike a stable sort leaves it
            // unchanged, in descending order too, so any moved element shows.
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
    // Ties keep their input order in both directions, and NaN goes last in both. In the second
    // case the two 2s come from places 0 and 2 and the 1s from 1 and 3, so y becomes 0, 2, 1, 3.
    const struct {
        const char *order;
        std::vector<double> x, y, want_x, want_y;
    } cases[] = {
        {"A", {2, 1, 2, 1}, {0, 1, 2, 3}, {1, 1, 2, 2}, {1, 3, 0, 2}},
        {"D", {2, 1, 2, 1}, {0, 1, 2, 3}, {2, 2, 1, 1}, {0, 2, 1, 3}},
        {"A", {kNaN, 3, kNaN, -1}, {0, 1, 2, 3}, {-1, 3, kNaN, kNaN}, {3, 1, 0, 2}},
        {"D", {kNaN, 3, kNaN, -1}, {0, 1, 2, 3}, {3, -1, kNaN, kNaN}, {1, 3, 0, 2}},
    };
    // Comparing the vectors with == would fail on every NaN, since NaN is not equal to itself;
    // here two NaN at the same place count as a match.
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
        return a.size() == b.size();
    };
    for (const auto &c : cases) {
        // x1 is a second unsorted copy, because sortr2 has already ordered x by the time sortr1 is
        // tried.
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
        // Two threads use the library below while the limit is set to 1. Which of them is turned
        // away depends on timing, so the checks look only at the exit code and the message.
        thrini(1);
        std::thread a([] {
            for (int i = 0; i < 2000; ++i) metafl("PDF");
        });
        std::thread b([] {
            for (int i = 0; i < 2000; ++i) metafl("SVG");
        });
        a.join();
        b.join();
        // Reached only when neither thread was turned away; the 0 then fails the check for exit
        // code 1.
        return 0;
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    // Said once, last: nothing ran after it.
    const std::string said = ">>>> Too many threads!\n";
    // find returns the first occurrence, so its being at the very end of the output shows both
    // that the message appears once and that nothing follows it.
    EXPECT_EQ(r.out.find(said), r.out.size() - said.size()) << r.out;
}

// A PNG of w x h RGB pixels whose image data is the given rows, compressed
// (rows may hold fewer bytes than the header declares).
void write_png(const char *path, uint32_t w, uint32_t h, const std::vector<uint8_t> &rows)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its numbers with the highest byte first: 400 (0x190) becomes 00 00 01 90.
    const auto be32 = [&out](uint32_t v) {
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, but the
    // checksum covers type and data, which is why start is taken after the length has been
    // written.
    const auto chunk = [&](const char *type, const std::vector<uint8_t> &data) {
        be32(static_cast<uint32_t>(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k) ihdr.push_back(static_cast<uint8_t>(v >> (8 * k)));
    // Completes the 13 bytes of the header: 8 bits per sample, colour type 2 for RGB, and zeros
    // for the compression, filter and interlace methods.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    // compressBound gives the largest size the result can have, and compress then replaces it with
    // the real one. Without the resize below, the chunk would carry unused bytes after the
    // compressed data.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    z.resize(size);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::FILE *f = std::fopen(path, "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// The 26 bytes of a GIF that declares a screen of w x h pixels.
void write_gif(const char *path, uint16_t w, uint16_t h)
{
    // GIF stores its numbers with the lowest byte first, so 60000 (0xEA60) becomes 60 EA. The size
    // appears twice, for the screen and for the image, and the image data ends at once without a
    // pixel.
    const uint8_t gif[26] = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                             static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0, 0, 0, 0x2C, 0, 0, 0, 0,
                             static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                             static_cast<uint8_t>(h >> 8), 0, 2, 0, 0x3B};
    std::FILE *f = std::fopen(path, "wb");
    std::fwrite(gif, 1, sizeof gif, f);
    std::fclose(f);
}

// A plain plot after a hostile call: the process and the library go on.
void normal_plot()
{
    open_on("VXMF");
    graf(0, 10, 0, 2, 0, 10, 0, 2);
    const double x[3] = {0, 5, 10}, y[3] = {1, 9, 4};
    curve(x, y, 3);
    vxlfin();
    // Printed only after the whole plot has been closed, so a case that wants this line proves
    // that the hostile call left the library usable.
    std::puts("normal plot drawn");
}

TEST(HostileCalls, NewerRoutinesBoundTheirWork)
{
    std::vector<Hostile> cases;
    for (const int length : {INT_MAX, INT_MAX - 101, 1 << 22})
        cases.push_back({"licpts with a huge kernel length", [length] {
                             open_on("VXMF");
                             // Has to come before licpts, which takes no length argument of its
                             // own. The 4 x 4 field explains the 16 elements of every array.
                             stmopt(length, "LICL");
                             std::vector<double> u(16, 1.0), v(16, 0.5), w(16, -7.0);
                             std::vector<int> tex(16, 100), hits(16, -7);
                             licpts(u.data(), v.data(), 4, 4, tex.data(), hits.data(), w.data());
                             if (hits[0] != -7 || w[15] != -7.0) std::puts("licpts wrote its outputs");
                             vxlfin();
                             normal_plot();
                         }, " <<<< Warning 53: Not enough memory in licpts!"});
    // A few dozen bytes that declare a picture of 400 (3600) megapixels.
    // The first is within the readers' limits and is held to its box, the
    // others are beyond them.
    for (const char *device : {"PS", "PDF"}) {
        for (const uint32_t side : {16000u, 20000u})
            cases.push_back({"PNG header of a huge picture", [device, side] {
                                 // A picture of 16000 x 16000 declares 16000 rows of 48001 bytes
                                 // (a filter byte and 3 bytes per pixel), about 768 MB, while only
                                 // 7 bytes are supplied. The growth bound of 100 MiB fails a
                                 // reader that reserves memory by the header.
                                 write_png("bomb.png", side, side, std::vector<uint8_t>(7, 0));
                                 open_on(device);
                                 filbox(100, 100, 300, 200);
                                 incfil("bomb.png");
                                 vxlfin();
                                 normal_plot();
                             }, side == 16000u ? " <<<< Warning 123: Syntax error in image file in incfil!"
                                               : " <<<< Warning 53: Not enough memory in incfil!",
                             4u << 20, 100u << 20});
        cases.push_back({"GIF of 60,000 x 60,000 pixels", [device] {
                             write_gif("bomb.gif", 60000, 60000);
                             open_on(device);
                             incfil("bomb.gif");
                             vxlfin();
                             normal_plot();
                         }, " <<<< Warning 53: Not enough memory in incfil!", 4u << 20, 100u << 20});
    }
    // Every pair has to be refused. In most of them one step is out of range beside a harmless 1;
    // in the last, neither number is extreme but their product is 100 million.
    for (const std::pair<int, int> steps : {std::pair{INT_MIN, 1}, {1, INT_MIN}, {-5, 1}, {1, -5}, {INT_MAX, 1},
                                            {1, INT_MAX}, {10000, 10000}})
        cases.push_back({"surmat steps", [ix = steps.first, iy = steps.second] {
                             open_on("VXMF");
                             graf3d(0, 4, 0, 1, 0, 4, 0, 1, 0, 4, 0, 1);
                             const double z[25] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 0, 2, 3, 4, 0, 1, 3, 4, 0, 1, 2, 4, 0, 1, 2, 3};
                             surmat(z, 5, 5, ix, iy);
                             endgrf();
                             vxlfin();
                             normal_plot();
                         }, " <<<< Warning 2: Incorrect parameter in surmat!"});
    // Thirty segments to a longitude of 1e18 took ten million steps each.
    for (const double far : {kNaN, 1e18, -kInf})
        cases.push_back({"curvmp to a longitude that is not on any map", [far] {
                             open_on("VXMF");
                             mapmod("INTE");
                             grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
                             std::vector<double> lon(31), lat(31, 10.0);
                             // Even places run from -20 to 10 in steps of 2 and odd places hold
                             // the far value, so each of the 30 segments has exactly one end off
                             // the map.
                             for (size_t i = 0; i < lon.size(); ++i) lon[i] = i % 2 == 0 ? -20.0 + i : far;
                             curvmp(lon.data(), lat.data(), static_cast<int>(lon.size()));
                             endgrf();
                             vxlfin();
                             normal_plot();
                         }, "normal plot drawn"});
    for (const double end : {-1e308, 1e308, -DBL_MAX})
        cases.push_back({"graf3d with an axis to the end of the doubles", [end] {
                             open_on("VXMF");
                             // With the end at -1e308 a step of -1 is lost in rounding, so a loop
                             // that adds it would stop advancing; with the end at 1e308 the step
                             // points away from it.
                             graf3d(-3, end, -3, -1, 0, 4, 0, 1, 0, 4, 0, 1);
                             endgrf();
                             // Here the steps are as large as the axes themselves, so few labels
                             // fit, but sums of such values come close to the largest double.
                             graf3d(0, 4, 0, 1, -3, end, -3, end / 4, -3, end, -3, end / 2);
                             endgrf();
                             vxlfin();
                             normal_plot();
                         }, "normal plot drawn"});
    check_cases(cases, 20);
}

// The pictures of a PostScript page are held to their box: a picture of
// more pixels than the box shows at the page's resolution is thinned,
// its first and last columns still in place.
TEST(HostileCalls, LargePictureOnAPageIsThinnedToItsBox)
{
    // Goes through run_hostile directly instead of check_cases, because the test has to read the
    // width out of the output.
    const ChildResult r = run_hostile({"thinned", [] {
        constexpr uint32_t w = 400, h = 40;
        std::vector<uint8_t> rows;
        for (uint32_t y = 0; y < h; ++y) {
            // Every PNG row starts with a filter byte, 0 for none, so a row takes 1 + 400 * 3 =
            // 1201 bytes.
            rows.push_back(0);
            for (uint32_t x = 0; x < w; ++x)
                rows.insert(rows.end(), {static_cast<uint8_t>(x < w / 2 ? 255 : 0), 0, static_cast<uint8_t>(x < w / 2 ? 0 : 255)});
        }
        write_png("wide.png", w, h, rows);
        // Gives the output a known name, so that the child can open it again below.
        setfil("wide.ps");
        open_on("PS");
        filbox(100, 100, 50, 50);
        incfil("wide.png");
        vxlfin();
        // Opened only after vxlfin, when the plot has been finished and its file is complete.
        std::FILE *f = std::fopen("wide.ps", "rb");
        std::string text;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
        const size_t at = text.find("/Width ");
        const size_t data = text.find(">> image");
        if (at == std::string::npos || data == std::string::npos) return 3;
        // The 40 characters have to reach past the width to the height, which the parent looks for
        // in the same output.
        std::printf("%.40s|", text.c_str() + at);
        // The 8 skips ">> image" and the search then skips the white space before the data. Twelve
        // hex digits are two RGB pixels, and the bars on both sides let the parent match exactly
        // these.
        std::printf("%.12s|", text.c_str() + text.find_first_not_of(" \n\r", data + 8));
        return 0;
    }, nullptr}, 20);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // 50 units at the page's resolution: the 400 columns become about a
    // hundred, the 40 rows stay; red on the left, blue on the right.
    const size_t at = r.out.find("/Width ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const int width = std::atoi(r.out.c_str() + at + 7);
    // Below 400 shows that columns were dropped, and at least 50 that no fewer are left than the
    // box has units.
    EXPECT_LT(width, 400) << r.out;
    EXPECT_GE(width, 50) << r.out;
    EXPECT_NE(r.out.find("/Height 40"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("|FF0000FF0000|"), std::string::npos) << r.out;
}

// Callbacks of the caller that try to end the plot or free the record
// while the routine that called them still draws: each is refused, the
// routine finishes, and the plot ends normally afterwards.
void end_everything()
{
    // All three calls are made each time a callback runs, so the refusals must leave the library
    // in a state where the next callback can try again.
    vxlfin();
    delglb();
    thrfin();
}
// Still returns a usable value after the attempts, so that surfun can finish. Over 0 to 4 in both
// directions x * y stays within 0 to 16, the range of the case's Z axis.
double surface_that_ends(double x, double y)
{
    end_everything();
    return x * y;
}
void projection_that_ends(double *x, double *y)
{
    end_everything();
    *x *= 3;
    *y *= 3;
}
// Leaves the values behind its pointers as they are, so the pie is drawn with the settings piegrf
// passed in.
void pie_that_ends(int, double, double, int *, int *, double *, int *, int *, int *, int *) { end_everything(); }

TEST(HostileCalls, CallbacksCannotEndThePlotUnderTheirCaller)
{
    const struct {
        const char *name;
        std::function<void()> draw;
    } cases[] = {
        {"surfun", [] {
             graf3d(0, 4, 0, 1, 0, 4, 0, 1, 0, 16, 0, 4);
             surfun(surface_that_ends, 1, 1.0, 1, 1.0);
             endgrf();
         }},
        {"setcbk", [] {
             // The callback is registered under a name and projct then selects it by that name;
             // both must be done before grafmp sets up the map.
             setcbk(projection_that_ends, "MYPR");
             projct("MYPR");
             grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
             const double lon[3] = {0, 10, 20}, lat[3] = {0, 10, 0};
             curvmp(lon, lat, 3);
             endgrf();
         }},
        {"piecbk", [] {
             piecbk(pie_that_ends);
             const double x[3] = {1, 2, 3};
             piegrf(" ", 0, x, 3);
             endgrf();
         }},
    };
    for (const auto &c : cases) {
        const ChildResult r = run_hostile({c.name, [&c] {
                                              open_on("VXMF");
                                              c.draw();
                                              // Level 1 here shows that the plot is still open
                                              // after the callbacks; had one of their vxlfin calls
                                              // taken effect, it would already be 0. The level 0
                                              // printed below comes from the regular end.
                                              std::printf("level %d\n", getlev());
                                              vxlfin();
                                              std::printf("level %d\n", getlev());
                                          }, nullptr}, 20);
        EXPECT_EQ(r.signal, 0) << c.name << "\n" << r.out;
        EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
        for (const char *routine : {"vxlfin", "delglb"})
            EXPECT_NE(r.out.find(std::string(" <<<< Warning 106: Not allowed while a callback runs in ") + routine + "!"),
                      std::string::npos)
                << c.name << " " << routine << "\n" << r.out;
        // The search for level 0 starts where level 1 was found, so the two must appear in this
        // order.
        const size_t open = r.out.find("level 1\n");
        EXPECT_NE(open, std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find("level 0\n", open), std::string::npos) << c.name << "\n" << r.out;
    }
}

} // namespace
