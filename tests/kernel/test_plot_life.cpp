// Start and end of a plot: levels, files, device resolutions, window and
// raster sizes, failures that leave nothing behind, and what survives.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/vector/pdf.h"
#include "output/vector/wmf.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/leaks.h"
#include "vexlar.h"

namespace {

// Succeeds for whatever stat can reach, a directory as well as a file. A relative name is looked
// up in the current directory, so the tests that use it run where the plot writes its files.
bool exists(const char *name)
{
    struct stat st;
    return ::stat(name, &st) == 0;
}

// Number of entries in the current directory (without . and ..).
int entries()
{
    // When ls writes to a pipe it puts one name on a line, so wc counts the entries, hidden ones
    // included. The result is 0 if the pipe cannot be opened and -1 if no number comes back. The
    // caller compares two counts and never uses the absolute value.
    int n = 0;
    if (FILE *p = ::popen("ls -A | wc -l", "r")) {
        if (std::fscanf(p, "%d", &n) != 1) n = -1;
        ::pclose(p);
    }
    return n;
}

// The child's return value names the step that failed and arrives as exit_code. The printed text
// is checked in the parent, because the warnings and the closing listing go to the output.
TEST(PlotLife, DefaultPlotWritesTheTextMetafile)
{
    auto r = run_in_tempdir_child([] {
        vxlini();
        if (getlev() != 1) return 1;
        if (std::strcmp(getmfl(), "VXMF") != 0) return 2;
        if (std::strcmp(getfil(), "vexlar.met") != 0) return 3;
        vxlini();  // refused at level 1
        if (getlev() != 1) return 4;
        vxlfin();
        if (getlev() != 0 || !exists("vexlar.met")) return 5;
        const PlotState *s = qqgglb();
        // The state record can still be read after vxlfin. The stream and line buffer must be null
        // by then, so that a later plot does not meet stale pointers.
        if (s->file_plot_state != 1 || s->file_plot_stream != nullptr || s->file_line_buffer != nullptr) return 6;
        // Marks the end of the listing from vxlfin. The parent cuts the output here and compares
        // the rest exactly, so no further text may be printed after the two level warnings.
        std::printf("--\n");
        vxlfin();  // refused at level 0
        getmfl();  // level 0
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const std::string refused = " <<<< Warning 3: Incorrect level in vxlini!   ( 1)\n";
    // The output must begin with this warning, which also shows that the first vxlini printed
    // nothing. The number in brackets is the level at the time of the refused call.
    EXPECT_EQ(r.out.substr(0, refused.size()), refused);
    EXPECT_NE(r.out.find("Warnings: 1 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find("--\n")),
              "--\n <<<< Warning 3: Incorrect level in vxlfin!   ( 0)\n"
              " <<<< Warning 3: Incorrect level in getmfl!   ( 0)\n");
}

// A record with the default page, as vxlini leaves it before the device
// steps.
PlotState page(int code, bool portrait, int scale_mode)
{
    // The landscape sides, 2969 x 2099, come from the first-use defaults, and portrait exchanges
    // them. Scale factor, orientation and window size may be changed on the returned record
    // without another defvar.
    PlotState s{};
    vx_state_first_use(&s);
    s.dev_code = code;
    if (portrait) {
        s.page_width_units = 2099.0;
        s.page_height_units = 2969.0;
    }
    s.page_scale_mode = static_cast<uint8_t>(scale_mode);
    // Must follow the page sides. A test that changes a side afterwards has to call defvar again,
    // as the WMF test does.
    defvar(&s);
    s.win_width = portrait ? 603 : 853;
    s.win_height = portrait ? 853 : 603;
    return s;
}

TEST(PlotLife, DeviceResolutions)
{
    const int DOWN = 0, FULL = 1;
    // About 0.1417 points to a paper unit, so the short paper side of 3900 units is 552.8 points.
    const double pt = 0.5 * 72 / 254;  // paper units to points
    // The expected values follow a few rules. Fitted devices take the smaller ratio of device side
    // to page side: POST has 3900/2099 = 1.858 against 5600/2969 = 1.886, so 1.858 wins. DOWN adds
    // an upper limit that grows with the scale, for POST 2 x S, which binds at S = 0.5 with 1.0.
    // FULL leaves that limit out on fitted devices. CGM, HPGL and IPE have no fit and multiply a
    // fixed factor by the scale. Pixel devices count steps between pixels, hence 852 and 602 for
    // 853 x 603.
    struct Case {
        const char *what;
        int code;
        bool portrait;
        int mode;
        double scale;  // page_scale_factor (the unit factor is 1)
        double want;
    } cases[] = {
        {"VXMF: the longer side", DEV_VXMF, false, DOWN, 1, 1.0 / 2969},
        {"VXMF portrait", DEV_VXMF, true, DOWN, 1, 1.0 / 2969},
        {"CGM", DEV_CGM, false, DOWN, 1, 2.0},
        {"CGM scaled", DEV_CGM, false, FULL, 0.5, 1.0},
        {"WMF", DEV_WMF, false, DOWN, 1, 5.6692914962768555},
        {"EMF", DEV_EMF, false, DOWN, 1, 602.0 / 2099},
        {"EMF portrait", DEV_EMF, true, FULL, 1, 602.0 / 2099},
        {"EMF down binds", DEV_EMF, false, DOWN, 0.5, 0.5 * 852 / 2969},
        {"EMF portrait down binds", DEV_EMF, true, DOWN, 0.5, 0.5 * 852 / 2969},
        {"EMF full ignores the scale", DEV_EMF, false, FULL, 0.5, 602.0 / 2099},
        {"HPGL", DEV_HPGL, false, DOWN, 1, 4.0},
        {"HPGL scaled", DEV_HPGL, false, FULL, 0.5, 2.0},
        {"HPA4 full", DEV_HPA4, false, FULL, 1, 7600.0 / 2099},
        {"HPA4 down", DEV_HPA4, false, DOWN, 1, 7600.0 / 2099},
        {"HPA4 down binds", DEV_HPA4, false, DOWN, 0.5, 2.0},
        {"HPA3 full", DEV_HPA3, false, FULL, 1, 10870.0 / 2099},
        {"HPA2 portrait full", DEV_HPA2, true, FULL, 1, 13440.0 / 2099},
        {"HPA1 full", DEV_HPA1, false, FULL, 1, 21360.0 / 2099},
        {"POST landscape", DEV_POST, false, DOWN, 1, 3900.0 / 2099},
        {"POST portrait", DEV_POST, true, DOWN, 1, 3900.0 / 2099},
        {"POST down binds", DEV_POST, false, DOWN, 0.5, 1.0},
        {"EPS full", DEV_EPS, false, FULL, 0.5, 3900.0 / 2099},
        {"PDF landscape", DEV_PDF, false, DOWN, 1, 3900.0 * pt / 2099},
        {"PDF portrait full", DEV_PDF, true, FULL, 1, 3900.0 * pt / 2099},
        {"PDF down binds", DEV_PDF, false, DOWN, 0.5, 0.5 * 72 / 254},
        {"PNG", DEV_PNG, false, DOWN, 1, 602.0 / 2099},
        {"PNG down binds", DEV_PNG, false, DOWN, 0.5, 0.5 * 852 / 2969},
        {"TIFF portrait", DEV_TIFF, true, FULL, 1, 602.0 / 2099},
        {"JAVA", DEV_JAVA, false, FULL, 1, 602.0 / 2099},
        {"SVG down binds", DEV_SVG, false, DOWN, 0.5, 0.5 * 852 / 2969},
        {"IPE", DEV_IPE, false, DOWN, 1, 72.0 / 254},
        {"IPE scaled", DEV_IPE, false, FULL, 0.5, 36.0 / 254},
    };
    for (const Case &c : cases) {
        PlotState s = page(c.code, c.portrait, c.mode);
        s.page_scale_factor = c.scale;
        // The tolerance still tells the two sides of a raster apart: 602/2099 = 0.28680 and
        // 852/2969 = 0.28697 differ by 0.00016, more than ten times the margin.
        EXPECT_NEAR(vx_file_resolution(&s), c.want, 1e-5) << c.what;
    }
}

TEST(PlotLife, ScaleAndPaperChangeTheLimits)
{
    // Twice the scale: POST keeps the paper fit, DOWN's limit 2 x S moves.
    PlotState s = page(DEV_POST, false, 0);
    s.page_scale_factor = 0.5;
    EXPECT_DOUBLE_EQ(vx_file_resolution(&s), 1.0);
    // A hardware page gives the paper sides: P = 2 x height, Q = 2 x width.
    s = page(DEV_POST, false, 1);
    // The stored sides are width 1000 and height 2000, giving a paper of 4000 x 2000 units. The
    // turned landscape page then fits by 2000/2099 = 0.953, below 4000/2969 = 1.347.
    s.page_hardware_size_set = 1;
    s.page_hardware_size[0] = 1000;
    s.page_hardware_size[1] = 2000;
    EXPECT_DOUBLE_EQ(vx_file_resolution(&s), 2000.0 / 2099);
    // Page mode NONE: the landscape page is not turned onto the paper.
    s = page(DEV_POST, false, 1);
    // Unturned, the long page side lies across the short paper side: 3900/2969 = 1.314 is smaller
    // than 5600/2099 = 2.668 and decides.
    s.page_orientation = 2;
    EXPECT_DOUBLE_EQ(vx_file_resolution(&s), 3900.0 / 2969);
    // Movie mode exchanges the page sides of pixel devices.
    s = page(DEV_PNG, false, 1);
    // The page is still landscape while the raster is upright. Without the exchange the fit would
    // be 602/2969 = 0.203 instead of 0.287.
    s.page_orientation = 1;
    s.win_width = 603;
    s.win_height = 853;
    EXPECT_DOUBLE_EQ(vx_file_resolution(&s), 602.0 / 2099);
}

TEST(PlotLife, PdfPageSizeInPoints)
{
    // The size is the page times the resolution, rounded. The first row has 3900 units = 552.76
    // points over 2099, or 0.26335, so 2969 becomes 781.9 and gives 782. With NONE the factor is
    // 552.76/2969 = 0.18618, and the height 2099 becomes 390.8, giving 391.
    struct Case {
        bool portrait;
        int orientation;
        int width, height, rotated;
    } cases[] = {
        // The paper is 5600 x 3900 units, 793.7 x 552.8 points.
        {false, 0, 553, 782, 1},  // a landscape page turned onto the paper
        {true, 0, 553, 782, 0},
        {false, 2, 553, 391, 0},  // NONE: not turned, fitted across
    };
    for (const Case &c : cases) {
        PlotState s = page(DEV_PDF, c.portrait, 0);
        s.page_orientation = static_cast<uint8_t>(c.orientation);
        // The start value -1 is neither of the valid answers 0 and 1, so a flag that is never
        // written fails the comparison.
        int w = 0, h = 0, rotated = -1;
        vx_pdf_page_size(&s, vx_file_resolution(&s), &w, &h, &rotated);
        EXPECT_EQ(w, c.width) << c.portrait << c.orientation;
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(rotated, c.rotated);
    }
}

TEST(PlotLife, WmfFallsBackToTheScaleBeyond32700Units)
{
    PlotState s = page(DEV_WMF, false, 0);
    double res = vx_file_resolution(&s);
    int nx, ny, rescaled;
    // The resolution is passed by address because the call may replace it. Here 2969 units give an
    // extent of 16832, below the limit, so it stays as it was.
    vx_wmf_extent(&s, &res, &nx, &ny, &rescaled);
    EXPECT_EQ(nx, static_cast<int>(2969 * 5.6692914962768555 + 0.5));
    EXPECT_EQ(rescaled, 0);
    s.page_width_units = 9999.0;  // 56688 units wide
    defvar(&s);
    res = vx_file_resolution(&s);
    vx_wmf_extent(&s, &res, &nx, &ny, &rescaled);
    EXPECT_EQ(rescaled, 1);
    // The caller's resolution has been overwritten with the page scale, 1 here, and both extents
    // follow from it. The height therefore drops to the plain 2099 although it was not too large
    // itself.
    EXPECT_EQ(res, 1.0);
    EXPECT_EQ(nx, 9999);
    EXPECT_EQ(ny, 2099);
}

TEST(PlotLife, ScreenResolution)
{
    PlotState s = page(DEV_XWIN, false, 0);
    // The page sides are passed as arguments, and the window loses one pixel on each side before
    // the division. The smaller ratio wins: 602/2099 against 852/2969.
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2969, 2099, 853, 603), 602.0 / 2099);
    // DOWN limits a big window to the page's size at scale S.
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2969, 2099, 4000, 3000), 3999.0 / 2969);
    // The limit is the scale times the fit of the longer page side: 0.5 x 3999/2969 = 0.673, well
    // under the full fit of 1.347.
    s.page_scale_factor = 0.5;
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2969, 2099, 4000, 3000), 0.5 * 3999 / 2969);
    // The scale is still 0.5 from above. In mode 1 it no longer counts, so the plain fit comes
    // back, and in the next case the lower window makes the height decide with 1999/2099.
    s.page_scale_mode = 1;
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2969, 2099, 4000, 3000), 3999.0 / 2969);
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2969, 2099, 4000, 2000), 1999.0 / 2099);
    EXPECT_DOUBLE_EQ(vx_screen_resolution(&s, 2099, 2969, 603, 853), 602.0 / 2099);
}

// vxlini places the window or raster: 853 x 603 for a landscape page,
// 603 x 853 for a portrait one, or the size of window/winsiz.
TEST(PlotLife, WindowAndRasterSizes)
{
    // Screen sizes keep the page's proportions inside two thirds of the screen. Landscape takes
    // the width 1280, and 1280 x 2099/2969 = 904.9 gives 905. Portrait is held by the height 720,
    // and 720 x 2099/2969 = 509.0 gives 509. Place mode 0 ignores the user fields, 1 uses position
    // and size, and the row with 2 takes the user size.
    struct Case {
        const char *device;
        bool portrait;
        int place, user_w, user_h;
        int want_w, want_h, bits;
    } cases[] = {
        {"PNG", false, 0, 0, 0, 853, 603, 8},
        {"PNG", true, 0, 0, 0, 603, 853, 8},
        {"PPM", false, 2, 300, 200, 300, 200, 24},
        // Screen windows take two thirds of the headless 1920 x 1080 screen.
        {"XWIN", false, 0, 0, 0, 1280, 905, 24},
        {"XWI3", true, 0, 0, 0, 509, 720, 24},
        {"XWND", false, 1, 640, 480, 640, 480, 24},
    };
    for (const Case &c : cases) {
        auto r = run_in_tempdir_child([&c] {
            metafl(c.device);
            PlotState *s = qqgglb();
            if (c.portrait) {
                s->page_width_units = 2099.0;
                s->page_height_units = 2969.0;
            }
            // These fields are filled in for each row, after metafl and before vxlini, which reads
            // them. Rows with mode 0 thus also show that the position 10,20 is ignored.
            s->win_place_mode = c.place;
            s->win_user_pos_x = 10;
            s->win_user_pos_y = 20;
            s->win_user_width = c.user_w;
            s->win_user_height = c.user_h;
            vxlini();
            // The sizes are read while the plot is open, first from the state and then from the
            // window record. Both must agree, and -1 stands for a record that does not exist.
            std::printf("%d %d %d\n", s->win_width, s->win_height, s->dev_bits_per_pixel);
            const WindowRecord *w = s->win_record;
            std::printf("%d %d\n", w ? w->dev_pixel_width : -1, w ? w->dev_pixel_height : -1);
            if (is_screen_device(s->dev_code))
                std::printf("window %d at %d,%d\n", s->win_current_id, s->win_pos_x, s->win_pos_y);
            std::fflush(stdout);
            vxlfin();
            return 0;
        });
        const std::string size = std::to_string(c.want_w) + " " + std::to_string(c.want_h);
        // Cuts out the first two lines. The first is the size, a blank and one or two digits, so a
        // search from size + 4 starts behind its line end and finds the second one: for "853 603
        // 8" the line ends at index 9 and the search starts at 11.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n', size.size() + 4) + 1),
                  size + " " + std::to_string(c.bits) + "\n" + size + "\n")
            << c.device << " " << c.portrait;
        if (c.place == 1) EXPECT_NE(r.out.find("window 1 at 10,20"), std::string::npos) << r.out;
        if (std::string(c.device) == "XWI3") EXPECT_NE(r.out.find("window 3 at 0,0"), std::string::npos) << r.out;
    }
}

TEST(PlotLife, ScreenPlotOpensAndEndsItsWindow)
{
    auto r = run_child([] {
        metafl("XWIN");
        vxlini();
        const PlotState *s = qqgglb();
        const WindowRecord *w = s->win_record;
        if (w == nullptr || w->win_set == nullptr || w->win_screen_mode != 1) return 1;
        const WindowSlot &slot = w->win_set->win_slots[0];
        if (slot.slot_open != 1 || slot.slot_hwnd == nullptr) return 2;
        if (slot.slot_hwnd->width != 1280 || slot.slot_hwnd->surface.height != 905) return 3;
        // The window is 1280 x 905, so the height decides: 904/2099 = 0.43068 against 1279/2969 =
        // 0.43078. The saved copy in the first slot must be the identical value, hence the exact
        // comparison.
        if (s->dev_resolution != 904.0 / 2099 || s->win_saved_resolution[0] != s->dev_resolution) return 4;
        if (w->cb_by_address != 0) return 5;  // callbacks by value during the plot
        vxlfin();
        // Reads through the pointer taken during the plot, so the window record and its set have
        // to outlive vxlfin, with only the slot marked closed.
        if (w->win_set->win_slots[0].slot_open != 0) return 6;  // FULL closes the window
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Fileformat: XWIN  <<\n <<  Metafile:      "), std::string::npos) << r.out;
}

// Whatever fails while a plot opens leaves level 0, prints its warning and
// leaves no stream, no buffer and no file behind.
TEST(PlotLife, FailuresLeaveNothingBehind)
{
    // The setup functions capture nothing, which lets them convert to plain function pointers.
    // Each prepares level 0, and the failure itself must come from vxlini.
    struct Case {
        const char *what;
        void (*setup)();
        const char *warning;
    } cases[] = {
        {"existing file with BREA",
         [] {
             if (FILE *f = std::fopen("vexlar.met", "w")) {
                 std::fputs("keep", f);
                 std::fclose(f);
             }
             filmod("BREA");
         },
         " <<<< Warning 169: Plotfile does exist in vxlini!\n      vexlar.met: File exists\n"},
        {"directory that cannot be written", [] { setfil("missing/dir/plot.met"); },
         " <<<< Warning 36: File error in vxlini!\n      missing/dir/plot.met: No such file or directory\n"},
        {"no memory for the raster",
         [] {
             metafl("PNG");
             PlotState *s = qqgglb();
             s->win_place_mode = 2;
             // Each side fits an int, but the product is 4e18 pixels, beyond what a 32-bit count
             // holds and what can be allocated.
             s->win_user_width = 2000000000;
             s->win_user_height = 2000000000;
         },
         " <<<< Warning 53: Not enough memory in vxlini!\n"},
    };
    for (const Case &c : cases) {
        auto r = run_in_tempdir_forked([&c] {
            c.setup();
            // Counted after the setup, so the file that the BREA case creates belongs to the
            // starting state and only files from vxlini would show up.
            const int before = entries();
            vxlini();
            const PlotState *s = qqgglb();
            if (getlev() != 0) return 1;
            if (s->file_plot_stream != nullptr || s->file_line_buffer != nullptr) return 2;
            if (entries() != before) return 3;  // no new (empty) file
            // The refused file must keep its old content; a count of entries alone would not
            // notice that it had been truncated.
            if (std::strcmp(c.what, "existing file with BREA") == 0 && read_file("vexlar.met") != "keep") return 4;
            if (leaks_found()) return 5;
            vxlfin();  // nothing is open
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << c.what;
        // The whole output is compared. A failed start therefore gives its one warning and no
        // closing listing, and the following vxlfin is refused at level 0.
        EXPECT_EQ(r.out, std::string(c.warning) + " <<<< Warning 3: Incorrect level in vxlfin!   ( 0)\n") << c.what;
    }
}

// A plot file that cannot be written completely gives warning 36 at
// vxlfin instead of a quiet success.
TEST(PlotLife, WriteErrorsShowAtTheEnd)
{
    auto r = run_in_tempdir_forked([] {
        // The default action of this signal ends the process. Ignored, it lets the write past the
        // limit fail with an error that vxlfin can report.
        std::signal(SIGXFSZ, SIG_IGN);
        vxlini();
        PlotState *s = qqgglb();
        // A pending output line larger than the files may grow.
        std::memset(s->file_line_buffer, 'x', 80);
        s->file_line_fill = 80;
        // Set after vxlini, so that opening the file is not affected. The 80 pending bytes exceed
        // the 16 allowed, and the error appears when vxlfin writes out the line.
        struct rlimit limit = {16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
        // Switches the closing listing off, which leaves the warning as the only output.
        errmod("PROT", "OFF");
        vxlfin();
        // Exit code 0 here means that the level went back to 0 even though the write failed.
        return s->plot_level;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< Warning 36: File error in vxlfin!\n      vexlar.met: File too large\n");
}

// Ending thread mode while plots are open frees their files, buffers and
// rasters with the records.
TEST(PlotLife, ThreadEndWithOpenPlotsLeaksNothing)
{
    for (const char *device : {"VXMF", "PNG", "XWIN"}) {
        auto r = run_in_tempdir_forked([device] {
            // Thread mode has to start before the plot is set up. There is no vxlfin on purpose:
            // thrfin alone must release what the open plot and the error file hold, and the leak
            // check comes after it.
            thrini(1);
            metafl(device);
            errdev("FILE");
            vxlini();
            warnin(qqgglb(), 2);  // opens the error file
            thrfin();
            return leaks_found() ? 1 : 0;
        });
        EXPECT_EQ(r.exit_code, 0) << device;
    }
}

TEST(PlotLife, LevelZeroSettingsSurviveAndPerPlotOnesDoNot)
{
    auto r = run_in_tempdir_child([] {
        metafl("POST");
        setfil("plot.ps");
        filmod("VERS");
        PlotState *s = qqgglb();
        s->page_scale_factor = 0.5;
        s->screen_mode_request = 2;
        vxlini();
        // Needed in both plots, because the setting does not last beyond one. Without either call
        // a listing would appear and the final comparison with an empty output would fail.
        errmod("PROT", "OFF");
        s->win_end_mode = 3;
        s->origin_x = 100;
        vxlfin();
        // Checked between the plots, at level 0: device, file mode and scale were set before the
        // first vxlini and must not be reset by vxlfin.
        if (s->dev_code != DEV_POST || s->file_exists_mode != 3 || s->page_scale_factor != 0.5) return 1;
        vxlini();
        // The first plot left plot.ps behind, so VERS makes the second one choose a numbered name
        // instead of overwriting it.
        if (std::strcmp(getfil(), "plot_1.ps") != 0 || std::strcmp(getmfl(), "POST") != 0) return 2;
        if (s->dev_background_mode != 2 || s->dev_background_mode_first != 2) return 3;
        // These three were changed at level 1 in the first plot, and the second starts again from
        // the defaults 1, 0 and 0.
        if (s->msg_protocol_mode != 1 || s->win_end_mode != 0 || s->origin_x != 0) return 4;
        if (s->dev_resolution != 1.0) return 5;  // the DOWN limit 2 x S
        errmod("PROT", "OFF");
        vxlfin();
        return exists("plot.ps") && exists("plot_1.ps") ? 0 : 6;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

TEST(PlotLife, SmallRoutines)
{
    PlotState s{};
    vx_state_first_use(&s);
    // The answer is 1 only when the mode is on and the value is a NaN. With the mode off, a NaN is
    // treated like an ordinary number.
    s.curve_nan_mode = 1;
    EXPECT_EQ(jqqnan(&s, __builtin_nan("")), 1);
    EXPECT_EQ(jqqnan(&s, 1.0), 0);
    s.curve_nan_mode = 0;
    EXPECT_EQ(jqqnan(&s, __builtin_nan("")), 0);
    int kind = -1;
    qqwchk(&kind);
    EXPECT_EQ(kind, 0);  // the headless window system
    // Nothing is compared after these last two calls; the test shows that they can be called
    // without an open plot and return.
    vxllog();
    cmap(1, 2, 3, 4);
}

} // namespace
