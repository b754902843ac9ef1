// symfil: handing a finished plot file to an external driver program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// A directory with the three driver programs as scripts: each records its
// name and its arguments (each ended by a NUL) in $DRIVER_LOG and exits with
// $DRIVER_EXIT.
std::string driver_dir()
{
    const std::string dir = make_temp_dir() + "/bin";
    ::mkdir(dir.c_str(), 0755);
    for (const char *name : {"vxldrv", "vxlhpj", "vxldot"}) {
        const std::string path = dir + "/" + name;
        FILE *f = std::fopen(path.c_str(), "w");
        std::fputs("#!/bin/sh\n"
                   "{ printf '%s\\0' \"${0##*/}\"; printf '%s\\0' \"$@\"; } > \"$DRIVER_LOG\"\n"
                   "exit ${DRIVER_EXIT:-0}\n",
                   f);
        std::fclose(f);
        ::chmod(path.c_str(), 0755);
    }
    return dir;
}

// A finished plot as symfil sees it after vxlfin.
struct Plot {
    // The test tables fill these members by position, so their order matters: {511, "a b.pdf", 6,
    // 2, 1, "my colours.tab"} sets colour table 6, background 2 and x11_mode 1. A member left out
    // keeps its default.
    int code = 501;
    std::string file = "vexlar.psc";
    int colour_table = 1;
    int background = 0;
    int x11_mode = 0;
    std::string colour_file; // saved by vltfil when not empty
    // 1 is a finished plot file, 0 one still open and -1 a deleted one; symfil goes ahead only
    // with 1.
    int state = 1;
    int level = 0;
};

struct Outcome {
    std::string out;         // warnings, then "|status=S state=P"
    std::vector<std::string> argv; // what the driver received (empty: not run)
};

// Run symfil in a child with the drivers first on PATH.
Outcome run_symfil(const Plot &p, const char *device, const char *option, int driver_exit = 0,
                   bool drivers_on_path = true, int calls = 1)
{
    // Made before the child starts, so that the parent knows the log's path and can read it once
    // the child has ended.
    const std::string bin = driver_dir();
    const std::string log = bin + "/../log";
    ChildResult r = run_child([&] {
        const char *path = std::getenv("PATH");
        // The scripts come before the real PATH, so they win over installed drivers of the same
        // name. Without them PATH is a single directory that is never created, so no driver can be
        // found there.
        const std::string search = drivers_on_path ? bin + ":" + (path ? path : "/usr/bin:/bin") : bin + "/../empty";
        ::setenv("PATH", search.c_str(), 1);
        ::setenv("DRIVER_LOG", log.c_str(), 1);
        ::setenv("DRIVER_EXIT", std::to_string(driver_exit).c_str(), 1);
        // The record is filled in by hand instead of drawing a plot, which lets a case set up
        // states such as "still open" or "deleted" directly.
        PlotState *s = jqqlev(0, 3, "test");
        s->dev_code = p.code;
        std::snprintf(s->file_plot_name, sizeof s->file_plot_name, "%s", p.file.c_str());
        s->colour_table_id = p.colour_table;
        s->dev_background_mode = p.background;
        s->win_x11_mode = p.x11_mode;
        s->colour_table_file_saved = p.colour_file.empty() ? 0 : 1;
        std::snprintf(s->colour_table_file_name, sizeof s->colour_table_file_name, "%s", p.colour_file.c_str());
        s->file_plot_state = p.state;
        s->plot_level = p.level;
        int status = 0;
        // Only the last call's status is kept; warnings of earlier calls still show in the output.
        for (int i = 0; i < calls; ++i) status = symfil(device, option);
        std::printf("|status=%d state=%d", status, s->file_plot_state);
        return 0;
    });
    Outcome o;
    o.out = r.out;
    // A driver that never ran leaves no log; the text is then empty, and so is argv.
    const std::string text = read_file(log);
    for (std::size_t at = 0; at < text.size();) {
        // For "vxldrv", NUL, "p.hpg", NUL the first search ends at 6 and the second starts at 7.
        // An empty argument would come out as an empty string, not vanish.
        const std::size_t end = text.find('\0', at);
        o.argv.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return o;
}

using Args = std::vector<std::string>;

TEST(Symfil, DriverReceivesExactlyItsArgumentVector)
{
    // A shell that parsed this name unquoted would split it at the blanks, end the command at the
    // semicolon and run both substitutions. It has both kinds of quote, so simply wrapping it in
    // either kind would not do.
    const std::string odd = "my plot; $(touch owned) `id` 'q\"*.psc";
    struct Case {
        const char *what;
        Plot plot;
        const char *device, *option;
        // Program, file, device, option and colour table keyword, then the flags. The device
        // arrives in capitals and cut to four characters ("pdfviewer" becomes PDFV), and NODE
        // arrives as KEEP. For the vxldrv cases x11_mode 0 gives -BS, 1 gives -NB and 2 gives
        // neither.
        Args want;
        const char *result;
    } cases[] = {
        {"PostScript, name with blanks and shell characters", {501, odd}, "post", "keep",
         {"vxldrv", odd, "POST", "KEEP", "rain", "-Q", "-BS"}, "|status=0 state=1"},
        {"PDF with DELE, white background, no backing store, colour file", {511, "a b.pdf", 6, 2, 1, "my colours.tab"},
         "pdfviewer", "DELE", {"vxldrv", "a b.pdf", "PDFV", "DELE", "rgre", "REVERS", "-Q", "-NB", "V=my colours.tab"},
         "|status=0 state=-1"},
        {"raster file: no -Q", {604, "vexlar.png", 7}, "HPLJ", "NODE", {"vxlhpj", "vexlar.png", "HPLJ", "KEEP", "vga"},
         "|status=0 state=1"},
        {"Java source", {701, "vexlar.java", 0, 2}, "view", "KEEP",
         {"vxldot", "vexlar.java", "VIEW", "KEEP", "smal", "REVERS"}, "|status=0 state=1"},
        {"HPGL, backing-store mode without an option, user table", {401, "p.hpg", 8, 0, 2}, "hp", "KEEP",
         {"vxldrv", "p.hpg", "HP", "KEEP", "temp", "-Q"}, "|status=0 state=1"},
        {"names written with backslashes reach the driver with slashes", {211, "out\\p.cgm", 3, 0, 0, "c\\t.tab"},
         "CGM", "KEEP", {"vxldrv", "out/p.cgm", "CGM", "KEEP", "grey", "-Q", "-BS", "V=c/t.tab"}, "|status=0 state=1"},
    };
    for (const Case &c : cases) {
        const Outcome o = run_symfil(c.plot, c.device, c.option);
        EXPECT_EQ(o.argv, c.want) << c.what;
        // The whole output is compared, so an unexpected warning fails the case too.
        EXPECT_EQ(o.out, c.result) << c.what;
    }
}

TEST(Symfil, ReturnsTheDriversStatusAndDeletesOnlyOnSuccess)
{
    Plot p;
    // The driver's exit code comes back as 3, not as the raw wait status (3 * 256 = 768). Seven
    // arguments show that the driver did run, yet state stays 1 despite DELE.
    Outcome o = run_symfil(p, "POST", "DELE", 3);
    EXPECT_EQ(o.out, "|status=3 state=1");
    EXPECT_EQ(o.argv.size(), 7u);
    // 127 is the shell's usual status for a command that is not found. It is returned without a
    // warning, and the file still counts as there.
    o = run_symfil(p, "POST", "DELE", 0, /*drivers_on_path=*/false);
    EXPECT_EQ(o.out, "|status=127 state=1");
    EXPECT_TRUE(o.argv.empty());
}

TEST(Symfil, RefusalsAndWarnings)
{
    struct Case {
        const char *what;
        Plot plot;
        const char *device, *option;
        const char *out;
        // Whether a driver must have been started, checked through its log and so independently of
        // the returned status.
        bool runs;
    } cases[] = {
        {"screen device", {80}, "POST", "KEEP", " <<<< Warning 20: No metafile in symfil!\n|status=-1 state=1", false},
        {"no device", {0}, "POST", "KEEP", " <<<< Warning 20: No metafile in symfil!\n|status=-1 state=1", false},
        {"raster kept in memory", {603}, "POST", "KEEP", " <<<< Warning 20: No metafile in symfil!\n|status=-1 state=1",
         false},
        {"plot still open", {.state = 0}, "POST", "KEEP",
         " <<<< Warning 21: The routine must be called after vxlfin in symfil!\n|status=-1 state=0", false},
        {"file deleted", {.state = -1}, "POST", "KEEP",
         " <<<< Warning 22: The metafile is deleted before in symfil!\n|status=-1 state=-1", false},
        {"bad option is read as KEEP", {}, "POST", "REMOVE",
         " <<<< Warning 2: Incorrect parameter in symfil!   (REMOVE)\n|status=0 state=1", true},
        {"no driver for SVG", {801, "vexlar.svg"}, "VIEW", "KEEP",
         " <<<< Warning 40: File format and output device are incompatible in symfil!\n|status=-1 state=1", false},
        {"level 1", {.level = 1}, "POST", "KEEP", " <<<< Warning 3: Incorrect level in symfil!   ( 1)\n|status=-1 state=1",
         false},
    };
    for (const Case &c : cases) {
        const Outcome o = run_symfil(c.plot, c.device, c.option);
        EXPECT_EQ(o.out, c.out) << c.what;
        EXPECT_EQ(!o.argv.empty(), c.runs) << c.what;
        // Index 3 is the option, after program, file and device.
        if (c.runs) EXPECT_EQ(o.argv[3], "KEEP") << c.what;
    }
}

TEST(Symfil, CommandLineOfMoreThan255CharactersIsRefused)
{
    // "vxldrv " + name + " POST KEEP rain -Q -BS" is 29 characters plus the
    // name.
    Plot p;
    // 222 + 4 = 226 characters of name and 29 of the rest make 255, the longest line accepted.
    p.file = std::string(226 - 4, 'n') + ".psc";
    Outcome o = run_symfil(p, "POST", "KEEP");
    EXPECT_EQ(o.out, "|status=0 state=1");
    EXPECT_EQ(o.argv.at(1), p.file);

    // One character more gives 227 + 29 = 256. DELE is as long as KEEP, so the sum still holds,
    // and the refusal must leave the file undeleted.
    p.file = "n" + p.file;
    o = run_symfil(p, "POST", "DELE");
    EXPECT_EQ(o.out, " <<<< Warning 2: Incorrect parameter in symfil!\n|status=-1 state=1");
    EXPECT_TRUE(o.argv.empty());
}

TEST(Symfil, DeviceNoneDeletesOrKeepsTheFile)
{
    const std::string dir = make_temp_dir();
    Plot p;
    p.file = dir + "/vexlar.psc";
    FILE *f = std::fopen(p.file.c_str(), "w");
    std::fclose(f);

    // The drivers are on PATH here, so an empty argv means that none was started, not that none
    // was found. The lower-case device name is accepted as well.
    Outcome o = run_symfil(p, "none", "KEEP");
    EXPECT_EQ(o.out, "|status=0 state=1");
    EXPECT_EQ(::access(p.file.c_str(), F_OK), 0);
    EXPECT_TRUE(o.argv.empty());

    // Deleted; a second call finds it gone.
    o = run_symfil(p, "NONE", "DELE", 0, true, /*calls=*/2);
    // The first call deletes the file silently and sets the state to -1; the warning and the
    // status -1 both come from the second call.
    EXPECT_EQ(o.out, " <<<< Warning 22: The metafile is deleted before in symfil!\n|status=-1 state=-1");
    EXPECT_NE(::access(p.file.c_str(), F_OK), 0);
    EXPECT_TRUE(o.argv.empty());

    // A file that cannot be deleted stays counted as there.
    ASSERT_EQ(::mkdir(p.file.c_str(), 0755), 0);
    // The entry makes the directory non-empty, so neither unlink nor rmdir can remove it, not even
    // for root.
    f = std::fopen((p.file + "/x").c_str(), "w");
    std::fclose(f);
    o = run_symfil(p, "NONE", "DELE");
    // The state stays 1 after the failed deletion, so a later call is not turned away with warning
    // 22.
    EXPECT_EQ(o.out, " <<<< Warning 36: File error in symfil!\n      " + p.file + ": Is a directory\n|status=-1 state=1");
}

} // namespace
