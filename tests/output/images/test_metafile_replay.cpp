// incfil's replay of VXMETA and CGM files: the polylines of a replayed file
// equal the original's scaled into the box; colours and filclr; the frame;
// damaged, empty and foreign files end with their messages; the settings
// filbox, filwin, filclr and hpgmod.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/locale.h"
#include "support/python_ref.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// A directory of plot files made in a child process.
struct Plots {
    // Each Plots owns a new temporary directory from construction on, so the file names of one
    // test cannot collide with those of another.
    std::string dir = make_temp_dir();
    ChildResult run;
    ~Plots()
    {
        // The error_code overload reports a failed removal in ec instead of throwing, which a
        // destructor must not do. The result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string &file) const { return dir + "/" + file; }
    // body runs in the directory, in a fresh library.
    void make(const std::function<void()> &body)
    {
        // The directory change takes place in the child, so the test process keeps its own working
        // directory and has to open the results through path(). Bare names such as "a.met" inside
        // body resolve to dir. Code 99 tells a failed chdir from a failure in body.
        run = run_in_process([&] {
            if (chdir(dir.c_str()) != 0) return 99;
            body();
            return 0;
        });
    }
};

// One plot on device into file.
void plot(const char *device, const char *file, const std::function<void()> &before, const std::function<void()> &draw)
{
    // The device and file name are set before vxlini opens the plot. before runs at that same
    // early point, for settings such as pagmod, while draw runs between vxlini and vxlfin. Either
    // one may be null, and a null draw gives a plot without strokes of its own.
    metafl(device);
    setfil(file);
    if (before) before();
    vxlini();
    if (draw) draw();
    vxlfin();
}

// A drawing with several strokes, colours and a stroke longer than one
// CGM polyline.
void original_drawing()
{
    // Three colour changes follow the one made by vxlini, so a VXMETA file of this drawing holds
    // four colour fields. ColoursAndFrame counts on that number.
    setclr(50);
    strtpt(100, 100);
    connpt(2800, 100);
    connpt(2800, 2000);
    color("RED");
    strtpt(300, 1800);
    // With its start point the curve is issued as 131 points, the last at x = 300 + 15 * 130 =
    // 2250.
    for (int i = 1; i <= 130; ++i) connpt(300 + 15 * i, 1800 - 10 * std::sin(i / 5.0) * 50);
    color("GREEN");
    strtpt(1500, 200);
    connpt(1400, 900);
}

VxMeta read_meta(const std::string &path)
{
    VxMeta m;
    std::string error;
    // EXPECT, not ASSERT, because ASSERT can only be used in a function returning void. After a
    // failed read the caller still gets m, so tests that need content check for it themselves.
    EXPECT_TRUE(read_vxmeta(path, &m, &error)) << path << ": " << error;
    return m;
}

// A point of a landscape VXMETA page of the default size, in plot units.
MetaPoint on_page(MetaPoint p) { return vxmeta_to_plot(p, 2969, 2099); }

// A target box in plot units: x and y are its upper left corner, and y grows downwards.
struct Box {
    double x, y, w, h;
};

// Compare replayed polylines (the first ones of got) with want, each point
// of want mapped by map.
void expect_polylines(const std::vector<MetaPolyline> &want, const std::vector<MetaPolyline> &got,
                      const std::function<MetaPoint(MetaPoint)> &map, double tol)
{
    // got may hold more polylines than want, for instance those of a frame, so callers that expect
    // equal numbers check that themselves. Both size assertions also keep the indexing below in
    // range. A failing one leaves only this helper, and the calling test goes on.
    ASSERT_GE(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("polyline " + std::to_string(i));
        ASSERT_EQ(got[i].points.size(), want[i].points.size());
        for (std::size_t k = 0; k < want[i].points.size(); ++k) {
            // The two sides start in different units: want is in whatever the source file uses and
            // map must bring it to plot units, while got is always read from a VXMETA file and
            // goes through on_page.
            const MetaPoint w = map(want[i].points[k]), g = on_page(got[i].points[k]);
            EXPECT_NEAR(g.x, w.x, tol) << "point " << k;
            EXPECT_NEAR(g.y, w.y, tol) << "point " << k;
        }
    }
}

TEST(MetafileReplay, VxmetaIntoABox)
{
    // A landscape page into a box of 1000 x 1000: the full width and about
    // 707 units of height at the top of the box.
    const Box box{500, 300, 1000, 1000};
    Plots p;
    // a.met has to be finished before the second plot starts, since incfil reads it from the same
    // directory.
    p.make([&] {
        plot("VXMF", "a.met", nullptr, original_drawing);
        plot("VXMF", "b.met", nullptr,
             [] {
                 // These numbers repeat box above and must change together with it.
                 filbox(500, 300, 1000, 1000);
                 frame(0);
                 incfil("a.met");
             });
    });
    ASSERT_EQ(p.run.exit_code, 0) << p.run.out;
    const VxMeta a = read_meta(p.path("a.met")), b = read_meta(p.path("b.met"));
    // The page size is in centimetres and a plot unit is a hundredth of one, so 29.7 cm become
    // 2970 units.
    const double w = 100 * a.width_cm, h = 100 * a.height_cm;
    // The smaller ratio wins, so the page fits in both directions. For 2970 x 2100 units, s =
    // min(1000 / 2100, 1000 / 2970) = 0.3367, f = 2970 * 0.3367 = 1000, and base, the lower edge
    // of the replayed page, is 300 + 707.07 = 1007.07. The file's y grows upwards from that edge,
    // hence base - f * q.y.
    const double s = std::min(box.h / h, box.w / w), f = std::max(w, h) * s, base = box.y + h * s;
    expect_polylines(
        a.polylines, b.polylines,
        // The file's fractions of the longer side, scaled by f.
        [&](MetaPoint q) { return MetaPoint{box.x + f * q.x, base - f * q.y}; },
        0.01);
    EXPECT_EQ(b.polylines.size(), a.polylines.size()) << "frame(0) draws no frame";
    ASSERT_FALSE(b.polylines.empty());
    // This bound does not depend on the mapping above: no replayed point may lie right of x = 1500
    // or below y = 1008, the 707.07 units of height rounded up.
    double max_x = 0, max_y = 0;
    for (const MetaPolyline &l : b.polylines) {
        for (const MetaPoint &q : l.points) {
            max_x = std::max(max_x, on_page(q).x);
            max_y = std::max(max_y, on_page(q).y);
        }
    }
    EXPECT_LE(max_x, box.x + box.w);
    EXPECT_LE(max_y, box.y + 708);
    // The colours come back as indexes: the file's colour fields in order
    // after the one vxlini of the new plot selected.
    std::vector<int> replayed(b.colours.begin() + 1, b.colours.end());
    EXPECT_EQ(replayed, a.colours);
}

// The header's page size "29.7" is read with its decimal point whatever the
// locale: the replay under a decimal-comma locale writes the very file that
// it writes under "C".
TEST(MetafileReplay, VxmetaPlacementIgnoresTheLocale)
{
    Plots p;
    bool no_locale = false;
    p.make([&] {
        plot("VXMF", "a.met", nullptr, original_drawing);
        // Both replays use the same box and leave the frame setting alone, so the locale is the
        // only difference between the two output files.
        const auto replay = [](const char *file) {
            plot("VXMF", file, nullptr, [] {
                filbox(500, 300, 1000, 1000);
                incfil("a.met");
            });
        };
        // Written before the locale changes, which makes c.met the reference.
        replay("c.met");
        no_locale = !use_decimal_comma_locale(".");
        if (!no_locale) replay("comma.met");
    });
    if (no_locale) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_EQ(p.run.exit_code, 0) << p.run.out;
    // The output of the whole child is searched, so a warning from any of its plots fails the
    // test.
    EXPECT_EQ(p.run.out.find("<<<< Warning"), std::string::npos) << p.run.out;
    const VxMeta a = read_meta(p.path("a.met"));
    // The width needs a fraction for the test to mean anything: a reader that stopped at the
    // decimal point would get 29 instead of 29.7.
    EXPECT_NEAR(a.width_cm, 29.7, 0.001) << "the page of the included file";
    const std::string c = read_file(p.path("c.met")), comma = read_file(p.path("comma.met"));
    // Two empty strings would compare equal, so the reference must have content first.
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(comma, c);
}

// The CGM walker's POLYLINE points.
std::vector<MetaPolyline> cgm_polylines(const std::string &path, std::vector<std::string> *colours)
{
    std::vector<std::string> lines;
    // The quotes keep the path together as one argument, so the path itself must not contain a
    // single quote.
    EXPECT_TRUE(run_python_reference("tests/output/vector/cgm_walker.py", "'" + path + "'", lines));
    std::vector<MetaPolyline> out;
    for (const std::string &line : lines) {
        const std::size_t at = line.find("POLYLINE ");
        // Colour lines are collected before the continue below, which drops every line without a
        // POLYLINE. The text in front of LINE_COLOUR is cut off.
        if (line.find("LINE_COLOUR ") != std::string::npos) colours->push_back(line.substr(line.find("LINE_COLOUR")));
        if (at == std::string::npos) continue;
        MetaPolyline l;
        // 9 is the length of "POLYLINE ", so c starts at the first coordinate pair.
        const char *c = line.c_str() + at + 9;
        int x = 0, y = 0, n = 0;
        // %n stores the number of characters read and does not count in the result, so 2 means a
        // full pair. In "10,20 30,40" the first pass sets n to 5, and the second reads " 30,40"
        // with n = 6, as %d skips the blank. The end of the string ends the loop.
        while (std::sscanf(c, "%d,%d%n", &x, &y, &n) == 2) {
            l.points.push_back({double(x), double(y)});
            c += n;
        }
        out.push_back(l);
    }
    return out;
}

TEST(MetafileReplay, CgmIntoABox)
{
    struct Case {
        const char *name;
        Box box;
        // Null leaves pagmod uncalled for a.cgm, so the page keeps its default orientation.
        const char *page_mode;
    } cases[] = {
        {"landscape into a square", {200, 150, 800, 800}, nullptr},
        {"portrait page into a wide box", {100, 1000, 2500, 900}, "PORT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plots p;
        p.make([&] {
            plot("CGM", "a.cgm", [&] { if (c.page_mode != nullptr) pagmod(c.page_mode); }, original_drawing);
            // The replay page is set to landscape even when a.cgm is portrait, because on_page
            // converts with the landscape size.
            plot("VXMF", "b.met", [] { pagmod("LAND"); },
                 [&] {
                     // The boxes hold whole numbers, so the casts lose nothing.
                     filbox(int(c.box.x), int(c.box.y), int(c.box.w), int(c.box.h));
                     frame(0);
                     incfil("a.cgm");
                 });
        });
        ASSERT_EQ(p.run.exit_code, 0) << p.run.out;
        std::vector<std::string> colours;
        const std::vector<MetaPolyline> a = cgm_polylines(p.path("a.cgm"), &colours);
        ASSERT_FALSE(a.empty());
        // Unlike the VXMETA test, the scale comes from the extent of the drawn points, not from a
        // page size. A CGM coordinate is half a plot unit: q.x = 5600 gives floor(2800 + 0.5) + 1
        // = 2801.
        double X = 0, Y = 0;
        for (const MetaPolyline &l : a) {
            for (const MetaPoint &q : l.points) {
                X = std::max(X, std::floor(q.x * 0.5 + 0.5) + 1);
                Y = std::max(Y, std::floor(q.y * 0.5 + 0.5) + 1);
            }
        }
        // As with VXMETA the smaller ratio wins. base is where the file's y = 0 lands, Y * s below
        // the top of the box.
        const double s = std::min(c.box.h / Y, c.box.w / X), base = c.box.y + Y * s;
        const VxMeta b = read_meta(p.path("b.met"));
        expect_polylines(
            a, b.polylines, [&](MetaPoint q) { return MetaPoint{c.box.x + q.x * 0.5 * s, base - q.y * 0.5 * s}; },
            0.01);
        EXPECT_EQ(b.polylines.size(), a.size());
        // Red, green and the table colour 50 come back as colours; black
        // as the foreground.
        EXPECT_GE(b.colours.size(), colours.size());
    }
}

// Files that end early, hold nothing to scale, or are of another kind.
TEST(MetafileReplay, DamagedAndForeignFiles)
{
    struct Case {
        const char *name;
        // Called in the test process, whose working directory is not the plot directory, so each
        // function builds full paths from its argument.
        std::function<void(const std::string &)> make; // writes f in the directory
        // b.met is read back with read_meta, so this must be a device that writes VXMETA.
        const char *device;
        // Only a part of the output; the child may print more around it.
        const char *printed;  // in what the child printed
        bool drawn;           // strokes reached the plot
    } cases[] = {
        {"a CGM file cut inside a polyline",
         [](const std::string &src) {
             std::filesystem::copy_file(src + "/a.cgm", src + "/f");
             // A cut CGM file is expected to leave no strokes at all, in contrast to the cut
             // VXMETA file below, whose strokes up to the cut are kept.
             std::filesystem::resize_file(src + "/f", 300);
         },
         "VXMF", "Unexpected end of CGM file", false},
        {"a CGM file cut after its first element",
         [](const std::string &src) {
             std::filesystem::copy_file(src + "/a.cgm", src + "/f");
             std::filesystem::resize_file(src + "/f", 9);
         },
         "VXMF", "Unexpected end of CGM file", false},
        {"a CGM file without a polyline",
         [](const std::string &src) { std::filesystem::copy_file(src + "/empty.cgm", src + "/f"); }, "VXMF",
         "Warning 56: Incorrect file format", false},
        {"a VXMETA file cut in its body draws what it holds",
         [](const std::string &src) {
             std::filesystem::copy_file(src + "/a.met", src + "/f");
             std::filesystem::resize_file(src + "/f", 400);
         },
         "VXMF", "The VXMETA file is not complete!", true},
        {"a VXMETA page of width 0",
         [](const std::string &src) {
             // Only the width is zero. The records after the header would give a stroke, so the
             // refusal has to come from the page size, which the scale is divided by.
             FILE *f = std::fopen((src + "/f").c_str(), "w");
             std::fputs("       0.0      21.0\n 0.1000000 0.1000000 3.0000000 0.2000000 0.2000000 2.0000000 9.0000000\n",
                        f);
             std::fclose(f);
         },
         "VXMF", "Warning 56: Incorrect file format", false},
        {"a text file of one line",
         [](const std::string &src) {
             FILE *f = std::fopen((src + "/f").c_str(), "w");
             std::fputs("hello\n", f);
             std::fclose(f);
         },
         "VXMF", "Warning 56: Incorrect file format", false},
        {"a PostScript file", [](const std::string &src) { std::filesystem::copy_file(src + "/a.ps", src + "/f"); },
         "VXMF", "Warning 56: Incorrect file format", false},
        {"a PNG image on a metafile", [](const std::string &src) { std::filesystem::copy_file(src + "/a.png", src + "/f"); },
         "VXMF", "Warning 40: File format and output device are incompatible", false},
        {"a missing file", [](const std::string &) {}, "VXMF", "Warning 36: File error", false},
    };
    Plots p;
    // The source files are made once and shared by all cases, which work on a copy named f or on a
    // file of their own.
    p.make([] {
        plot("CGM", "a.cgm", nullptr, original_drawing);
        plot("CGM", "empty.cgm", nullptr, nullptr);
        plot("VXMF", "a.met", nullptr, original_drawing);
        plot("PS", "a.ps", nullptr, nullptr);
        plot("PNG", "a.png", nullptr, nullptr);
    });
    ASSERT_EQ(p.run.exit_code, 0) << p.run.out;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // copy_file throws if its target exists, and the case of the missing file needs f to be
        // gone. The error of a file that was not there is ignored.
        std::filesystem::remove(p.path("f"), ec);
        // Without this, a b.met left from the case before could pass for the result of the current
        // one.
        std::filesystem::remove(p.path("b.met"), ec);
        c.make(p.dir);
        Plots q;
        q.dir = p.dir;
        q.make([&] { plot(c.device, "b.met", nullptr, [] { incfil("f"); }); });
        q.dir.clear(); // p removes the directory
        // A bad include file must not end the program: the child exits normally, and b.met must
        // still be a readable VXMETA file, whether or not strokes reached it.
        EXPECT_EQ(q.run.exit_code, 0) << q.run.out;
        EXPECT_NE(q.run.out.find(c.printed), std::string::npos) << q.run.out;
        const VxMeta b = read_meta(p.path("b.met"));
        EXPECT_EQ(!b.polylines.empty(), c.drawn);
    }
}

TEST(MetafileReplay, ColoursAndFrame)
{
    struct Case {
        const char *name;
        std::function<void()> before;
        int frame;
        // 4 stands for the fields stored in a.met: the one from its vxlini, then 50, RED and
        // GREEN. The frame adds none, as the cases with and without it expect the same number.
        int extra_colours;   // colour fields beyond vxlini's first
        bool framed;
    } cases[] = {
        {"colours as stored, a frame of 1", nullptr, 1, 4, true},
        {"filclr NONE keeps the current colour", [] { filclr("NONE"); }, 1, 0, true},
        {"frame 0 draws none", nullptr, 0, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plots p;
        p.make([&] {
            plot("VXMF", "a.met", nullptr, original_drawing);
            plot("VXMF", "b.met", nullptr,
                 [&] {
                     filbox(100, 100, 600, 600);
                     // Runs after vxlini, unlike the before argument of plot(), because filclr
                     // needs an open plot.
                     if (c.before) c.before();
                     frame(c.frame);
                     incfil("a.met");
                 });
        });
        ASSERT_EQ(p.run.exit_code, 0) << p.run.out;
        const VxMeta a = read_meta(p.path("a.met")), b = read_meta(p.path("b.met"));
        EXPECT_EQ(b.colours.size(), 1u + c.extra_colours);
        // The frame shows only as polylines beyond those of a.met, so the comparison must be true
        // exactly when a frame is expected.
        EXPECT_EQ(b.polylines.size() > a.polylines.size(), c.framed);
    }
}

TEST(FileIncludeSettings, Checks)
{
    struct Case {
        // Not just a label: a name beginning with "hpgmod" makes the loop below skip vxlini and
        // vxlfin, so a new case must be named with that in mind.
        const char *name;
        std::function<void()> call;
        // The complete output of the call, compared exactly; empty means that no warning is
        // allowed.
        std::string printed;
        // Looks at the state after the call. For a refused call it checks that the setting is
        // still at 0, so a warning alone is not enough.
        std::function<bool(const PlotState *)> holds;
    } cases[] = {
        {"filbox stores the box", [] { filbox(10, 20, 300, 400); }, "",
         [](const PlotState *s) {
             return s->file_include_box_set == 1 && s->file_include_box[0] == 10 && s->file_include_box[1] == 20 &&
                    s->file_include_box[2] == 300 && s->file_include_box[3] == 400;
         }},
        {"filbox with a zero height", [] { filbox(100, 100, 0, 50); },
         " <<<< Warning 2: Incorrect parameter in filbox!   ( 0)\n",
         [](const PlotState *s) { return s->file_include_box_set == 0; }},
        {"filbox with a negative corner", [] { filbox(-5, -7, 10, 10); },
         " <<<< Warning 1: Negative parameter in filbox!   ( -7)\n",
         [](const PlotState *s) { return s->file_include_box_set == 0; }},
        {"filbox beyond the page", [] { filbox(2900, 0, 100, 100); },
         " <<<< Warning 2: Incorrect parameter in filbox!\n",
         [](const PlotState *s) { return s->file_include_box_set == 0; }},
        {"filwin has no page check", [] { filwin(5000, 6000, 10, 20); }, "",
         [](const PlotState *s) { return s->file_include_window_set == 1 && s->file_include_window[1] == 6000; }},
        {"filwin with a zero width", [] { filwin(0, 0, 0, 5); },
         " <<<< Warning 2: Incorrect parameter in filwin!   ( 0)\n",
         [](const PlotState *s) { return s->file_include_window_set == 0; }},
        {"filclr NONE", [] { filclr("NONE"); }, "",
         [](const PlotState *s) { return s->file_include_colour_mode == 1; }},
        {"hpgmod ARIS", [] { hpgmod("ARIS", "plot"); }, "", [](const PlotState *s) { return s->hpgl_plot_mode == 1; }},
        {"hpgmod with another keyword", [] { hpgmod("ARIS", "PLAN"); },
         " <<<< Warning 2: Incorrect parameter in hpgmod!   (PLAN)\n",
         [](const PlotState *s) { return s->hpgl_plot_mode == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The include settings belong to an open plot; hpgmod to level 0.
        const bool open = std::string(c.name).rfind("hpgmod", 0) != 0;
        // The child's exit code names the failed step: 1 for a wrong message, 2 for a wrong state.
        ChildResult r = run_in_tempdir_child([&] {
            // Opened outside capture_stdout, so what vxlini may print is not compared with the
            // expected text.
            if (open) vxlini();
            std::string out = capture_stdout(c.call);
            if (out != c.printed) {
                // Goes to the child's output, from where the failure message below shows it
                // through r.out.
                std::printf("printed [%s]", out.c_str());
                return 1;
            }
            // Read while the plot is still open, so that vxlfin cannot change the settings first.
            const bool held = c.holds(qqgglb());
            if (open) vxlfin();
            return held ? 0 : 2;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
}

} // namespace
