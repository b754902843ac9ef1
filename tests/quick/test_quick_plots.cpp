// Quick plots: each one writes on PDF, PNG and the text metafile the same
// bytes as the plot built from its parts; the fixed scaling of qplscl and
// its life beyond vxlini; the warnings and messages of the refusals; the
// screen opened when no device was chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// The result of one draw; exit_code stays -1 until the run's own code is stored.
struct Plot {
    int exit_code = -1;
    std::string out;  // what was printed: warnings and the protocol
    std::string file; // the plot file
};

// With a fresh library in a temporary directory: metafl(device), the file
// name, then body. The plot is ended if body left it open.
Plot draw(const char *device, const std::function<void()> &body)
{
    // Made outside the run, because the plot file is read back by its full path once the run has
    // ended.
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/plot.out";
    const ChildResult r = run_in_process([&] {
        if (chdir(dir.c_str()) != 0) return 120;
        metafl(device);
        setfil("plot.out");
        body();
        // Level 0 means that no plot is open, as after a quick plot or a refusal, and vxlfin is
        // then left out.
        if (getlev() != 0) vxlfin();
        return 0;
    });
    Plot p;
    p.exit_code = r.exit_code;
    // The protocol names the plot file with its folder, which differs from
    // run to run.
    for (size_t at = 0; at < r.out.size();) {
        // One past the newline, or the end of the text if the last line has none, so that kept
        // lines keep their newline and the loop always moves on.
        size_t end = r.out.find('\n', at);
        end = end == std::string::npos ? r.out.size() : end + 1;
        if (r.out.compare(at, 13, " <<  Metafile") != 0) p.out.append(r.out, at, end - at);
        at = end;
    }
    p.file = read_file(path);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return p;
}

// The page frame and device font that open every quick plot.
void opened()
{
    vxlini();
    pagera();
    hwfont();
}

const double kX[] = {0.0, 1.0, 2.5, 4.0, 7.0};
const double kY[] = {3.0, -1.0, 2.0, 8.5, 6.0};
const double kPie[] = {3.0, 1.0, 4.0, 1.5};
const double kBars[] = {1.0, 4.0, 2.0};

// A 4 by 5 matrix with a hill, z[i * 5 + j].
std::vector<double> hill()
{
    std::vector<double> z;
    // j runs fastest: z[7] is i = 1, j = 2.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) z.push_back(std::sin(0.9 * i) * std::cos(0.6 * j) * 10.0 + i);
    return z;
}

// The zeros given to graf leave the limits to setscl, which must therefore come first. The data
// give the range: kX 0 to 7, kY -1 to 8.5.
void auto_xy(const double *x, const double *y, int n)
{
    setscl(x, n, "X");
    setscl(y, n, "Y");
    graf(0, 0, 0, 0, 0, 0, 0, 0);
}

// Axes count matrix indices from 1, so the two end values are enough: 4 by 5 gives 1 to 4 and 1 to
// 5. The axis call is left to the caller, since it may be graf, graf3 or graf3d.
void matrix_xy(int nx, int ny)
{
    const double xr[] = {1.0, static_cast<double>(nx)}, yr[] = {1.0, static_cast<double>(ny)};
    setscl(xr, 2, "X");
    setscl(yr, 2, "Y");
}

void bars_long_form(const double *y, int n, double ylo, double yhi)
{
    opened();
    std::vector<double> pos, zero(n, 0.0), top(y, y + n);
    for (int i = 0; i < n; ++i) pos.push_back(i + 1);
    const double xr[] = {0.5, n + 0.5}, yr[] = {ylo, yhi};
    setscl(xr, 2, "X");
    setscl(yr, 2, "Y");
    graf(0, 0, 0, 0, 0, 0, 0, 0);
    shdpat(16);
    labpos("outside", "bars");
    labels("second", "bars");
    bars(pos.data(), zero.data(), top.data(), n);
    color("fore");
    title();
    vxlfin();
}

// The plot that qplcon must match: one conmat call for each level, in the order given. The order
// counts, since the files are compared byte by byte.
void contour_long_form(const std::vector<double> &z, int nx, int ny, const std::vector<double> &levels)
{
    opened();
    matrix_xy(nx, ny);
    labels("float", "contour");
    graf(0, 0, 0, 0, 0, 0, 0, 0);
    // The contours are drawn at height 25 and the title at 36, so the two height calls have to
    // stand around the loop.
    height(25);
    for (double lev : levels) conmat(z.data(), nx, ny, lev);
    height(36);
    title();
    vxlfin();
}

// A quick plot and the calls it stands for. Both run once for each device, so neither may rely on
// an earlier run.
struct Equivalence {
    const char *what;
    std::function<void()> quick, long_form;
};

// A failed ASSERT leaves only this function: the case's remaining devices are skipped, but the
// caller goes on to its next case.
void expect_same_plots(const Equivalence &c, const char *const *devices, int ndev)
{
    for (int d = 0; d < ndev; ++d) {
        const Plot q = draw(devices[d], c.quick), l = draw(devices[d], c.long_form);
        ASSERT_EQ(q.exit_code, 0) << c.what << " " << devices[d] << "\n" << q.out;
        ASSERT_EQ(l.exit_code, 0) << c.what << " " << devices[d] << "\n" << l.out;
        // Two empty files would compare equal, so a plot of some size is required first.
        ASSERT_GT(q.file.size(), 100u) << c.what << " " << devices[d];
        // Compared with == so that a failure prints the two sizes and not the bytes of the files.
        EXPECT_TRUE(q.file == l.file) << c.what << " on " << devices[d] << ": " << q.file.size() << " against "
                                      << l.file.size() << " bytes";
        EXPECT_EQ(q.out, l.out) << c.what << " on " << devices[d];
    }
}

// VXMF stands last so that kDevices + 2 with a count of 1 selects it alone.
const char *const kDevices[] = {"PDF", "PNG", "VXMF"};

TEST(QuickPlots, EachIsItsLongForm)
{
    const std::vector<double> z = hill();
    const Equivalence cases[] = {
        {"qplot", [] { qplot(kX, kY, 5); },
         [] {
             opened();
             auto_xy(kX, kY, 5);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
        {"qplsca", [] { qplsca(kX, kY, 5); },
         [] {
             opened();
             incmrk(-1);
             auto_xy(kX, kY, 5);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
        {"qplcrv FIRS, NEXT, LAST",
         [] {
             const double y2[] = {1, 2, 3, 4, 5}, y3[] = {5, 0, 5, 0, 5};
             // The three calls share one plot, which FIRS opens and LAST ends. The lower-case next
             // checks that the option is read without regard to case.
             qplcrv(kX, kY, 5, "FIRS");
             qplcrv(kX, y2, 5, "next");
             qplcrv(kX, y3, 5, "LAST");
         },
         [] {
             const double y2[] = {1, 2, 3, 4, 5}, y3[] = {5, 0, 5, 0, 5};
             opened();
             auto_xy(kX, kY, 5);
             curve(kX, kY, 5);
             title();
             // The title belongs to the first call, so it comes before the other two curves. Each
             // later curve follows a sendbf, and vxlfin comes once, at the end.
             sendbf();
             curve(kX, y2, 5);
             sendbf();
             curve(kX, y3, 5);
             vxlfin();
         }},
        {"qplpie", [] { qplpie(kPie, 4); },
         [] {
             opened();
             // The pie is drawn twice: first with pattern 16 throughout the cycle and no labels,
             // then with pattern 0 in the foreground colour, with the data labels outside.
             chnpie("both");
             for (int i = 1; i <= 30; ++i) patcyc(i, 16);
             labels("none", "pie");
             piegrf(" ", 0, kPie, 4);
             endgrf();
             shdpat(0);
             color("fore");
             chnpie("none");
             labels("data", "pie");
             labpos("external", "pie");
             piegrf(" ", 0, kPie, 4);
             title();
             vxlfin();
         }},
        {"qplbar 1, 4, 2: bars at 1..3, axes 0.5..3.5 and 0..6", [] { qplbar(kBars, 3); },
         [] { bars_long_form(kBars, 3, 0.0, 6.0); }},
        {"qplclr", [z] { qplclr(z.data(), 4, 5); },
         [z] {
             opened();
             matrix_xy(4, 5);
             // 20 is 4 * 5, so the Z range is taken from the whole matrix.
             setscl(z.data(), 20, "Z");
             autres(4, 5);
             graf3(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
             crvmat(z.data(), 4, 5, 1, 1);
             title();
             vxlfin();
         }},
        {"qplsur", [z] { qplsur(z.data(), 4, 5); },
         [z] {
             opened();
             matrix_xy(4, 5);
             setscl(z.data(), 20, "Z");
             graf3d(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
             surmat(z.data(), 4, 5, 1, 1);
             title();
             vxlfin();
         }},
        {"qplcon with 4 levels", [z] { qplcon(z.data(), 4, 5, 4); },
         [z] {
             // Four levels have three gaps, hence the division by 3: the first level is the
             // minimum and lo + 3 * d the maximum.
             const auto mm = std::minmax_element(z.begin(), z.end());
             const double lo = *mm.first, d = (*mm.second - lo) / 3;
             contour_long_form(z, 4, 5, {lo, lo + d, lo + 2 * d, lo + 3 * d});
         }},
    };
    for (const Equivalence &c : cases) expect_same_plots(c, kDevices, 3);
}

// Settings made before a quick plot apply to it, and one called in an open
// plot draws into that plot.
TEST(QuickPlots, SettingsBeforeAndAnOpenPlotApply)
{
    const Equivalence cases[] = {
        {"page and axis names set at level 0",
         [] {
             setpag("da4p");
             qplot(kX, kY, 5);
         },
         [] {
             setpag("da4p");
             opened();
             auto_xy(kX, kY, 5);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
        {"a plot already open with a title",
         [] {
             // qplot finds the plot open and must not start another, yet it still ends this one.
             // The long form calls pagera and hwfont itself, because opened would call vxlini
             // again.
             vxlini();
             titlin("Quick", 1);
             name("time", "x");
             qplot(kX, kY, 5);
         },
         [] {
             vxlini();
             titlin("Quick", 1);
             name("time", "x");
             pagera();
             hwfont();
             auto_xy(kX, kY, 5);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
    };
    for (const Equivalence &c : cases) expect_same_plots(c, kDevices + 2, 1);
}

TEST(QuickPlots, FixedScalingSurvivesVxliniUntilReset)
{
    const Equivalence cases[] = {
        {"X fixed to 0..10 by 2, Y automatic, set before vxlini",
         [] {
             // The four numbers return in the same order in the long form's graf. Only Y goes
             // through setscl there, so only Y has zeros.
             qplscl(0, 10, 0, 2, "x");
             vxlini();
             qplot(kX, kY, 5);
         },
         [] {
             opened();
             setscl(kY, 5, "Y");
             graf(0, 10, 0, 2, 0, 0, 0, 0);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
        {"xre returns X to automatic scaling",
         [] {
             // XY fixes both axes at 0 to 10, xre frees X alone, and yes, taken for its Y,
             // replaces the Y numbers with -2 to 10 by 4.
             qplscl(0, 10, 0, 2, "XY");
             qplscl(0, 0, 0, 0, "xre");
             qplscl(-2, 10, -2, 4, "yes");
             qplot(kX, kY, 5);
         },
         [] {
             opened();
             setscl(kX, 5, "X");
             graf(0, 0, 0, 0, -2, 10, -2, 4);
             curve(kX, kY, 5);
             title();
             vxlfin();
         }},
    };
    for (const Equivalence &c : cases) expect_same_plots(c, kDevices + 2, 1);
}

TEST(QuickPlots, QplsclSwitchesTheNamedAxes)
{
    // The flags expected after a call with axes. In turn, x sets X, YZ adds the other two, zre
    // clears only Z, abc names no axis and changes nothing, XRE clears X, and res clears all.
    struct Case {
        const char *axes;
        int x, y, z;
    };
    // Each step starts from the flags the step before left.
    const Case steps[] = {
        {"x", 1, 0, 0},  {"YZ", 1, 1, 1},  {"zre", 1, 1, 0}, {"abc", 1, 1, 0},
        {"XRE", 0, 1, 0}, {"res", 0, 0, 0}, {"zyx", 1, 1, 1}, {"", 1, 1, 1},
    };
    // This test does not go through draw, so the flags are cleared first; res without an axis
    // letter resets all three.
    qplscl(-1, 5, -1, 2, "res");
    PlotState *s = qqgglb();
    ASSERT_NE(s, nullptr);
    for (const Case &c : steps) {
        qplscl(1, 9, 1, 2, c.axes);
        EXPECT_EQ(s->quickplot_scale_set[0], c.x) << c.axes;
        EXPECT_EQ(s->quickplot_scale_set[1], c.y) << c.axes;
        EXPECT_EQ(s->quickplot_scale_set[2], c.z) << c.axes;
    }
    // Index 0 is X, 1 is Y and 2 is Z. The numbers are those of the steps, not the -1 and 5 passed
    // with the reset.
    EXPECT_EQ(s->quickplot_scale_min[0], 1);
    EXPECT_EQ(s->quickplot_scale_max[1], 9);
    EXPECT_EQ(s->quickplot_scale_step[2], 2);
}

TEST(QuickPlots, MessagesAndTheirPlots)
{
    const std::vector<double> z = hill();
    // The values cycle from 1 to 7, so the first 100 already hold a 7 and the upper limit is 1.5 *
    // 7 = 10.5.
    std::vector<double> many(120);
    for (int i = 0; i < 120; ++i) many[i] = (i % 7) + 1;
    // The lowest bar sets the lower limit: 1.5 * -4 = -6.
    const std::vector<double> negative = {-1.0, -4.0, -2.0};
    const Equivalence cases[] = {
        {"more than 100 bars: the first 100", [many] { qplbar(many.data(), 120); },
         [many] {
             // The long form prints the expected warning itself, so that comparing the two outputs
             // also checks its wording.
             std::printf(" <<<< Warning 112: Too many points in qplbar!\n");
             bars_long_form(many.data(), 100, 0.0, 10.5);
         }},
        {"bars all negative: Y from 1.5 min to 0", [negative] { qplbar(negative.data(), 3); },
         [negative] { bars_long_form(negative.data(), 3, -6.0, 0.0); }},
        {"qplcon nlev 0: 8 levels", [z] { qplcon(z.data(), 4, 5, 0); },
         [z] {
             std::printf(" <<<< Warning 113: Bad number of levels in qplcon!\n");
             const auto mm = std::minmax_element(z.begin(), z.end());
             // Eight levels have seven gaps, so i = 7 lands on the maximum.
             const double lo = *mm.first, d = (*mm.second - lo) / 7;
             std::vector<double> levels;
             for (int i = 0; i < 8; ++i) levels.push_back(lo + i * d);
             contour_long_form(z, 4, 5, levels);
         }},
        {"qplcon nlev 1: one line at the minimum", [z] { qplcon(z.data(), 4, 5, 1); },
         [z] { contour_long_form(z, 4, 5, {*std::min_element(z.begin(), z.end())}); }},
    };
    for (const Equivalence &c : cases) {
        const Plot q = draw("VXMF", c.quick), l = draw("VXMF", [&] {
            c.long_form();
            // Pushes the warning printed by the long form out of the stdio buffer, so that it is
            // in the output that draw compares.
            std::fflush(stdout);
        });
        ASSERT_EQ(q.exit_code, 0) << c.what << "\n" << q.out;
        EXPECT_TRUE(q.file == l.file) << c.what;
        EXPECT_EQ(q.out, l.out) << c.what;
        // Two equal outputs could both hold this warning, so it is ruled out separately.
        EXPECT_EQ(q.out.find("Warning 25"), std::string::npos) << c.what;
    }
}

TEST(QuickPlots, RefusalsDrawNothing)
{
    const double v[] = {1, 2, 3};
    struct Case {
        const char *what;
        std::function<void()> call;
        // What the output must begin with; more may follow.
        const char *warning;
    };
    const Case cases[] = {
        {"qplot n 0", [&] { qplot(v, v, 0); }, " <<<< Warning 2: Incorrect parameter in qplot!   ( 0)\n"},
        {"qplsca n -1", [&] { qplsca(v, v, -1); }, " <<<< Warning 2: Incorrect parameter in qplsca!   ( -1)\n"},
        {"qplcrv n 0", [&] { qplcrv(v, v, 0, "FIRS"); }, " <<<< Warning 2: Incorrect parameter in qplcrv!   ( 0)\n"},
        {"qplpie n 0", [&] { qplpie(v, 0); }, " <<<< Warning 2: Incorrect parameter in qplpie!   ( 0)\n"},
        {"qplbar n 0", [&] { qplbar(v, 0); }, " <<<< Warning 2: Incorrect parameter in qplbar!   ( 0)\n"},
        {"qplclr nx 0", [&] { qplclr(v, 0, 3); }, " <<<< Warning 2: Incorrect parameter in qplclr!   ( 0)\n"},
        {"qplsur ny -2", [&] { qplsur(v, 3, -2); }, " <<<< Warning 2: Incorrect parameter in qplsur!   ( -2)\n"},
        {"qplcon nx 0", [&] { qplcon(v, 0, 0, 3); }, " <<<< Warning 2: Incorrect parameter in qplcon!   ( 0)\n"},
        {"NEXT before FIRS", [&] { qplcrv(v, v, 3, "NEXT"); }, " <<<< Warning 3: Incorrect level in qplcrv!   ( 0)\n"},
        {"LAST in an open plot", [&] {
             vxlini();
             errmod("PROTOCOL", "OFF");
             qplcrv(v, v, 3, "LAST");
             // Level 1 after the refusal shows that a refused LAST leaves the plot open.
             std::printf("level %d\n", getlev());
             std::fflush(stdout);
             vxlfin();
         },
         " <<<< Warning 3: Incorrect level in qplcrv!   ( 1)\nlevel 1\n"},
        {"an unknown option", [&] { qplcrv(v, v, 3, "MORE"); }, " <<<< Warning 2: Incorrect parameter in qplcrv!"},
    };
    for (const Case &c : cases) {
        const Plot p = draw("VXMF", c.call);
        ASSERT_EQ(p.exit_code, 0) << c.what << "\n" << p.out;
        // With start 0, rfind can match only at the front, so a warning that comes after other
        // text fails.
        EXPECT_EQ(p.out.rfind(c.warning, 0), 0u) << c.what << "\n" << p.out;
        // The LAST case opens a plot itself and so may leave a file. For the others the text must
        // be empty, which is also what read_file returns when the file does not exist.
        if (std::string(c.what).rfind("LAST", 0) != 0) {
            EXPECT_EQ(p.file, "") << c.what;
        }
    }
}

// With no device chosen the quick plot opens the screen, and ends its plot
// without waiting: the headless window system has no input to wait for.
TEST(QuickPlots, NoDeviceChosenOpensTheScreenAndEnds)
{
    // draw would choose a device through metafl, so it is not used here. The exit code carries the
    // result: 0 only if the device is the screen and the plot has ended.
    const ChildResult r = run_in_tempdir_child([] {
        errmod("PROTOCOL", "OFF");
        qplot(kX, kY, 5);
        const PlotState *s = qqgglb();
        return s->dev_code == DEV_XWND && getlev() == 0 ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
