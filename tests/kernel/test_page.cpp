// Page set-up: formats, units, orientation and scaling, the hardware page,
// the origin, and the page-level actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sstream>
#include <utility>
#include <vector>

#include "kernel/devices.h"
#include "kernel/page.h"
#include "kernel/threads.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/record.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// A level-0 record with the first-use page settings.
PlotState *fresh_page_record()
{
    // Sets each page field by hand, without calling the routines under test. 2969 by 2099 is the
    // size listed for DA4L below, so size and name agree. With dev_chosen at 0, setpag is again
    // free to pick the output format.
    PlotState *s = record_at_level(0);
    s->page_width_units = 2969;
    s->page_height_units = 2099;
    std::strcpy(s->page_format_name, "DA4L");
    s->page_unit_factor = 1.0;
    s->page_scale_factor = 1.0;
    s->page_scale_mode = 0;
    s->page_orientation = 0;
    s->page_hardware_size_set = 0;
    s->page_hardware_origin_set = 0;
    s->ps_hardware_scale = 1.0;
    s->dev_chosen = 0;
    s->dev_code = 0;
    return s;
}

// The level-0 page tests leave the first-use settings behind them, for the
// plots that later tests start.
class PageSettings : public ::testing::Test {
protected:
    // Runs after each test of the fixture, also when an ASSERT has ended it early, so a changed
    // page or unit does not reach later tests.
    void TearDown() override { fresh_page_record(); }
};

TEST_F(PageSettings, EveryFormatInBothForms)
{
    // The sizes are the landscape ones, width first. The portrait form is not listed, because the
    // loop derives it by swapping the two.
    struct Case {
        const char *name;
        int w, h;
    } cases[] = {
        {"DA4L", 2969, 2099}, {"DA3L", 4199, 2969}, {"DA2L", 5939, 4199},  {"DA1L", 8409, 5939},
        {"DA0L", 11889, 8409}, {"HP4L", 2716, 1899}, {"HP3L", 3989, 2716},  {"HP2L", 5339, 3359},
        {"HP1L", 7569, 5339}, {"KY4L", 2869, 1999}, {"PS4L", 2799, 1949},  {"USAL", 2789, 2159},
        {"USBL", 4319, 2789}, {"USCL", 5589, 4319}, {"USDL", 8639, 5589},  {"USEL", 11179, 8639},
    };
    PlotState *s = fresh_page_record();
    for (const Case &c : cases) {
        setpag(c.name);
        EXPECT_EQ(s->page_width_units, c.w) << c.name;
        EXPECT_EQ(s->page_height_units, c.h) << c.name;
        EXPECT_STREQ(s->page_format_name, c.name);
        std::string portrait = c.name;
        // The fourth letter carries the orientation, L or P. The name is then put into lower case,
        // so the same call also checks that case does not matter.
        portrait[3] = 'p';
        for (char &ch : portrait) ch = static_cast<char>(std::tolower(ch));
        setpag(portrait.c_str());
        EXPECT_EQ(s->page_width_units, c.h) << portrait;
        EXPECT_EQ(s->page_height_units, c.w) << portrait;
        std::string upper = c.name;
        // Whatever case was passed, the stored name is the upper-case one: "da4p" is kept as
        // "DA4P".
        upper[3] = 'P';
        EXPECT_STREQ(s->page_format_name, upper.c_str());
    }
}

TEST_F(PageSettings, SetpagChoosesTheMetafileOnlyWithoutMetafl)
{
    // With no device chosen, setpag itself selects the metafile.
    PlotState *s = fresh_page_record();
    setpag("da4p");
    EXPECT_EQ(s->page_width_units, 2099);
    EXPECT_STREQ(s->page_format_name, "DA4P");
    EXPECT_EQ(s->dev_code, DEV_VXMF);
    EXPECT_STREQ(s->file_format_name, "VXMF");

    // Sets the record as if a device had been chosen before; setpag must then change the page and
    // leave the device alone.
    s->dev_chosen = 1;
    s->dev_code = DEV_PDF;
    setpag("USAL");
    EXPECT_EQ(s->dev_code, DEV_PDF);
    s->dev_chosen = 0;
}

TEST_F(PageSettings, UnknownFormatsWarnAndChangeNothing)
{
    // Starts from USBL rather than the first-use DA4L, so a bad name that fell back to the default
    // would be noticed as well.
    PlotState *s = fresh_page_record();
    setpag("USBL");
    // The names fail in different ways: an unlisted size, a missing orientation letter, a wrong
    // one, and texts that are too short. Each must give the warning with the text as passed and
    // leave size and name as they were.
    for (const char *bad : {"DA5L", "DA4", "DA4X", "", "USB"}) {
        const std::string out = capture_stdout([bad] { setpag(bad); });
        EXPECT_EQ(out, std::string(" <<<< Warning 2: Incorrect parameter in setpag!   (") + bad + ")\n");
        EXPECT_EQ(s->page_width_units, 4319);
        EXPECT_STREQ(s->page_format_name, "USBL");
    }
}

TEST_F(PageSettings, FactorsAreTheSinglePrecisionValues)
{
    PlotState *s = fresh_page_record();
    // The factors are the float values of 2.54 and its like, widened to double. The comparison is
    // exact, so replacing them with double constants such as 2.54 would fail here and would shift
    // the page sizes computed from them.
    struct Case {
        const char *key;
        double factor;
    } cases[] = {{"INCH", 2.5399999618530273}, {"POIN", 0.35277798771858215}, {"twips", 0.17638899385929108},
                 {"CM", 1.0}};
    for (const Case &c : cases) {
        units(c.key);
        EXPECT_EQ(s->page_unit_factor, c.factor) << c.key;
    }
    units("INCH");
    // page stores the size less one, times the unit factor in force, as a double: 3000 gives 2999
    // x 2.54, about 7617.46. units must therefore be called before page.
    page(3000, 2000);
    EXPECT_EQ(s->page_width_units, 2999 * 2.5399999618530273);
    EXPECT_EQ(s->page_height_units, 1999 * 2.5399999618530273);
    EXPECT_STREQ(s->page_format_name, "PAGE");
    // hwpage takes the size without subtracting one and rounds to an integer. 1000 x 2.53999996 is
    // just under 2540, so truncation would give 2539.
    hwpage(1000, 700);
    EXPECT_EQ(s->page_hardware_size[0], 2540);
    EXPECT_EQ(s->page_hardware_size[1], 1778);
    EXPECT_EQ(s->page_hardware_size_set, 1);
    hworig(10, 20); // stored as given
    EXPECT_EQ(s->page_hardware_origin[0], 10);
    EXPECT_EQ(s->page_hardware_origin[1], 20);
    units("CM");

    const std::string out = capture_stdout([] {
        units("MM");
        page(0, 5);
        hwpage(5, -1);
        // A paper whose size in tenths of a millimetre leaves the int range.
        units("INCH");
        // 900000000 x 2.54 is about 2.29e9, above the largest int, 2147483647. Both arguments are
        // tried, as each is converted separately.
        hwpage(900000000, 700);
        hwpage(700, 900000000);
        units("CM");
    });
    // Each warning names the value that was refused, not the first argument: hwpage(5, -1) reports
    // -1.
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in units!   (MM)\n"
                   " <<<< Warning 2: Incorrect parameter in page!   ( 0)\n"
                   " <<<< Warning 2: Incorrect parameter in hwpage!   ( -1)\n"
                   " <<<< Warning 2: Incorrect parameter in hwpage!   ( 900000000)\n"
                   " <<<< Warning 2: Incorrect parameter in hwpage!   ( 900000000)\n");
    EXPECT_EQ(s->page_unit_factor, 1.0);
    // The hardware size still holds the last accepted call, so a refused call stores neither of
    // its two values.
    EXPECT_EQ(s->page_hardware_size[0], 2540);
    EXPECT_EQ(s->page_hardware_size[1], 1778);
}

TEST_F(PageSettings, OrientationScalingAndHardwareScale)
{
    // The order of the keys matters: starting from 0, each call must change the stored value (1,
    // 0, 1, 0, 2), so a key that was silently ignored would show.
    PlotState *s = fresh_page_record();
    struct Case {
        const char *key;
        int orientation;
    } modes[] = {{"PORT", 1}, {"LAND", 0}, {"MOVI", 1}, {"COMI", 0}, {"NONE", 2}};
    for (const Case &c : modes) {
        pagmod(c.key);
        EXPECT_EQ(s->page_orientation, c.orientation) << c.key;
    }
    sclmod("FULL");
    EXPECT_EQ(s->page_scale_mode, 1);
    sclmod("NONE");
    EXPECT_EQ(s->page_scale_mode, 2);
    // sclfac sets two things, the factor and scale mode 0, so it cancels an earlier sclmod. A
    // program that wants both has to call sclmod last.
    sclfac(0.5);
    EXPECT_EQ(s->page_scale_factor, 0.5);
    EXPECT_EQ(s->page_scale_mode, 0);
    hwscal(2.0);
    EXPECT_EQ(s->ps_hardware_scale, 2.0);
    // Zero and negative factors are refused; the checks below find the earlier 0.5 and 2.0 still
    // in place.
    const std::string out = capture_stdout([] {
        sclfac(0.0);
        hwscal(-1.0);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in sclfac!\n"
                   " <<<< Warning 2: Incorrect parameter in hwscal!\n");
    EXPECT_EQ(s->page_scale_factor, 0.5);
    EXPECT_EQ(s->ps_hardware_scale, 2.0);
    pagmod("LAND");
    sclfac(1.0);

    // Level-0 settings are refused inside a plot.
    s->plot_level = 1;
    const std::string level = capture_stdout([] { setpag("DA3L"); });
    EXPECT_EQ(level, " <<<< Warning 3: Incorrect level in setpag!   ( 1)\n");
    s->plot_level = 0;
}

TEST(PageOrigin, BottomOriginRoundTripsThroughGetor)
{
    PlotState *s = record_at_level(1);
    // Puts the origin at the top first, where y is stored just as given.
    s->page_origin_bottom = 0;
    origin(100, 50);
    int nx = 0, ny = 0;
    getor(&nx, &ny);
    EXPECT_EQ(nx, 100);
    EXPECT_EQ(ny, 50);
    EXPECT_EQ(s->origin_y, 50);

    // With the origin at the bottom, y is stored with its sign turned, 50 as -50, and getor turns
    // it back, so the caller sees the value it passed. Code that reads origin_y directly has to
    // expect the stored sign.
    pagorg("BOTT");
    EXPECT_EQ(s->page_origin_bottom, 1);
    origin(100, 50);
    EXPECT_EQ(s->origin_x, 100);
    EXPECT_EQ(s->origin_y, -50);
    getor(&nx, &ny);
    EXPECT_EQ(nx, 100);
    EXPECT_EQ(ny, 50);
    pagorg("top");
    EXPECT_EQ(s->page_origin_bottom, 0);

    // origin works at level 1 only; the getters refuse level 0 and leave
    // their outputs alone.
    s->plot_level = 2;
    const std::string out = capture_stdout([] { origin(1, 1); });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in origin!   ( 2)\n");
    s->plot_level = 0;
    // -9 is a value getor would not produce here, so finding it unchanged shows that the refused
    // call did not write.
    nx = ny = -9;
    capture_stdout([&] { getor(&nx, &ny); });
    EXPECT_EQ(nx, -9);
    // These fields outlive the test, and a leftover origin would shift the plots of later ones.
    s->origin_x = s->origin_y = 0;
    s->page_origin_bottom = 0;
}

TEST(PageOrigin, GetuniReturnsTheMessageStream)
{
    // Relies on the stream being null on entry, which is why the test sets it back to null before
    // it ends.
    PlotState *s = record_at_level(1);
    EXPECT_EQ(getuni(), nullptr);
    s->msg_output_stream = stderr;
    EXPECT_EQ(getuni(), stderr);
    s->msg_output_stream = nullptr;
    s->plot_level = 0;
}

// The page as vxlini derives it, over formats, units, orientations and
// scaling modes, on the memory raster and on PostScript: the page size that
// getpag returns, the raster size and the device resolution. Expected values
// follow the documented formulas.
TEST(PageOnDevices, SizesAndResolutionsOverFormatsUnitsAndOrientations)
{
    // The child returns the number of mismatches as its exit code. There are 180 combinations at
    // most, so the count fits the eight bits of an exit status and cannot wrap to 0. The details
    // of each mismatch go to its output, which the parent shows on failure.
    const ChildResult r = run_in_tempdir_child([] {
        struct Format {
            const char *name; // null: page(3000, 2000)
            double w, h;      // base units minus one
        } formats[] = {{"DA4L", 2969, 2099}, {"DA4P", 2099, 2969}, {"USAL", 2789, 2159}, {"HP2P", 3359, 5339},
                       {nullptr, 2999, 1999}};
        // The factors have to be the same widened float values that units stores, since the
        // resolutions below are compared to within 1e-12.
        struct Unit {
            const char *name;
            double factor;
        } unit_list[] = {{"CM", 1.0}, {"INCH", 2.5399999618530273}, {"POIN", 0.35277798771858215}};
        const char *orientations[] = {"LAND", "PORT", "NONE"};
        const char *scalings[] = {"DOWN", "FULL"};
        const char *devices[] = {"VIRT", "POST"};
        errmod("PROT", "OFF");
        int bad = 0, cases = 0;
        for (const Format &f : formats)
            for (const Unit &u : unit_list)
                for (int o = 0; o < 3; ++o)
                    for (int sc = 0; sc < 2; ++sc)
                        for (const char *dev : devices) {
                            metafl(dev);
                            filmod("DELE");
                            // units comes before the page size because page multiplies by the
                            // factor in force; setpag stores its sizes in base units whatever the
                            // unit.
                            units(u.name);
                            if (f.name) setpag(f.name); else page(3000, 2000);
                            pagmod(orientations[o]);
                            sclmod(scalings[sc]);
                            vxlini();
                            PlotState *s = record_at_level(1);
                            // Page size in base units: the listed formats are in them already,
                            // while page(3000, 2000) counts in the current unit and needs the
                            // factor.
                            const double wu = f.name ? f.w : f.w * u.factor, hu = f.name ? f.h : f.h * u.factor;
                            // Back to the current unit, rounded to the nearest. DA4L in inches:
                            // 2969 / 2.54 is about 1168.9, so W is 1169 and getpag must return
                            // 1170.
                            const int W = static_cast<int>(wu / u.factor + 0.5), H = static_cast<int>(hu / u.factor + 0.5);
                            int nx = 0, ny = 0;
                            getpag(&nx, &ny);
                            const bool down = sc == 0;
                            double res;
                            int ww = 0, wh = 0;
                            if (std::strcmp(dev, "VIRT") == 0) {
                                // The raster turns with the shape of the page, not with the
                                // orientation keyword: 853 by 603 if it is wider than high, else
                                // 603 by 853.
                                ww = W > H ? 853 : 603;
                                wh = W > H ? 603 : 853;
                                // PORT exchanges the sides of the page before it is fitted to the
                                // raster, which itself stays as it is.
                                const double w2 = o == 1 ? H : W, h2 = o == 1 ? W : H;
                                // The smaller ratio lets the whole page fit. The raster counts
                                // less one, as the distance from first to last pixel: DA4L in CM
                                // with LAND gives min(852 / 2969, 602 / 2099), about 0.2868.
                                res = std::min((ww - 1) / w2, (wh - 1) / h2);
                                // DOWN only shrinks: it caps the resolution at that of a page 2969
                                // base units long. page(3000, 2000) in POIN with LAND could have
                                // 852 / 2999, about 0.284, but is held at 0.3528 x 852 / 2969,
                                // about 0.101.
                                if (down) res = std::min(res, u.factor * (w2 > h2 ? ww - 1 : wh - 1) / 2969.0);
                            } else {
                                // The sheet is 3900 by 5600 device units. A wide page is laid
                                // along the long side unless the orientation is NONE: DA4L in CM
                                // gets min(5600 / 2969, 3900 / 2099), about 1.858, but with NONE
                                // only 3900 / 2969, about 1.314.
                                res = (W > H && o != 2) ? std::min(5600.0 / W, 3900.0 / H) : std::min(3900.0 / W, 5600.0 / H);
                                // Here the cap for DOWN is two device units per base unit, so a
                                // small page is not blown up to fill the sheet.
                                if (down) res = std::min(res, 2.0 * u.factor);
                            }
                            // ww stays 0 for PostScript, where there is no raster size to compare.
                            const bool raster_ok = ww == 0 || (s->win_width == ww && s->win_height == wh);
                            if (nx != W + 1 || ny != H + 1 || std::fabs(s->dev_resolution - res) > 1e-12 || !raster_ok) {
                                std::printf("%s %s %s %s %s: page %d x %d (want %d x %d), raster %d x %d, res %.15g (want %.15g)\n",
                                            f.name ? f.name : "page", u.name, orientations[o], scalings[sc], dev, nx, ny,
                                            W + 1, H + 1, s->win_width, s->win_height, s->dev_resolution, res);
                                ++bad;
                            }
                            ++cases;
                            // Ends the plot within the loop, because setpag is refused above level
                            // 0 and the next pass has to set the page again.
                            vxlfin();
                        }
        std::printf("%d cases\n", cases);
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // 5 formats x 3 units x 3 orientations x 2 scalings x 2 devices. Without this check a child
    // that ran fewer passes could return 0 and succeed.
    EXPECT_NE(r.out.find("180 cases"), std::string::npos) << r.out;
}

// ---- Page actions in the plot files -------------------------------------------

// The words of a text file, separated by single blanks.
std::string words_of(const std::string &path)
{
    std::string out;
    for (char c : read_file(path)) {
        const bool blank = c == ' ' || c == '\n';
        // Drops blanks at the start and after another blank, so expected texts can be written on
        // one line wherever the file breaks its lines. A single blank may remain at the end.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// Callers ask getfil for the file name before this call and read the file only after it, when the
// plot has been finished.
void end_plot()
{
    errmod("PROT", "OFF");
    vxlfin();
}

// The body fields of a text metafile, each as its number (the header line
// of the page size is skipped).
std::vector<double> metafile_fields(const std::string &path)
{
    std::istringstream in(read_file(path));
    std::string line, body;
    bool first = true;
    while (std::getline(in, line)) {
        // Only the very first line can be the header, and only if it has 20 characters and a line
        // end. A last line without a line end sets eof and is kept as body, as is a later line
        // that happens to have 20 characters.
        if (first && line.size() == 20 && !in.eof()) {
            first = false;
            continue;
        }
        first = false;
        body += line;
    }
    std::vector<double> out;
    // Fields are cut by position, ten characters each, and not at blanks, since a value such as
    // 99.0000000 fills its field and touches the one before. A remainder of fewer than ten
    // characters is dropped.
    for (std::size_t i = 0; i + 10 <= body.size(); i += 10) out.push_back(std::strtod(body.substr(i, 10).c_str(), nullptr));
    return out;
}

// What a fill of the whole page leaves in the metafile: its colour, the
// strokes (each a move and a draw across the page), the colour before it.
struct FillSummary {
    std::vector<int> colours; // colour indexes in order
    int strokes = 0;
    // The limits start outside the range of coordinates, which are below 2, and the wrong way
    // round, so the first point replaces all four.
    double left = 9, right = -9, bottom = 9, top = -9;
};

// Reads the fields by their size: below 2 is a coordinate, 10 and above belongs to a colour, and
// what lies between is an operation code. A point takes two fields, the others one.
FillSummary summarise(const std::vector<double> &f)
{
    FillSummary r;
    int escapes = 0;
    for (std::size_t i = 0; i < f.size();) {
        const double v = f[i];
        if (v < 2.0) { // a point: x, y, then maybe its operation
            r.left = std::min(r.left, v);
            r.right = std::max(r.right, v);
            r.bottom = std::min(r.bottom, f[i + 1]);
            r.top = std::max(r.top, f[i + 1]);
            i += 2;
            // The operation is only looked at here and not stepped over. The next pass meets it as
            // a value that is neither point nor colour and skips it. 3.0 is the draw that
            // completes a stroke.
            if (i < f.size() && f[i] == 3.0) ++r.strokes;
            continue;
        }
        if (v == 99.0) {
            ++escapes;
        } else if (v >= 10.0) {
            // One field can name 89 colours, 10 to 98, and each 99 before it adds another 89.
            // Colour 5 is the single field 14; 255 is 99, 99, 86, since 2 x 89 + 86 - 9 = 255. The
            // count of 99s must restart after each colour.
            const int index = 89 * escapes + static_cast<int>(v) - 9;
            // Colour 0 has no field value of its own in this scheme and is written as index 256.
            r.colours.push_back(index == 256 ? 0 : index);
            escapes = 0;
        }
        ++i;
    }
    return r;
}

TEST(PageActions, PagfllAndNewpagInTheMetafile)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VXMF");
        filmod("DELE");
        vxlini();
        origin(100, 50); // the whole page all the same
        pagfll(5);
        newpag();
        // Taken after the first newpag, hence the 2 in the expected text. The second newpag must
        // add no colour or stroke to the summary.
        const int page_after = qqgglb()->page_number;
        newpag();
        const std::string file = getfil();
        end_plot();
        // The expected 1501 strokes follow from the page height: steps of 1.4 from 0 up to 2099
        // give 1500 rows, the last at 1499 x 1.4 = 2098.6, and one more stroke lies at 2099
        // itself.
        const FillSummary f = summarise(metafile_fields(file));
        std::printf("pages %d colours", page_after);
        for (int c : f.colours) std::printf(" %d", c);
        std::printf(" strokes %d x %.4f..%.4f y %.4f..%.4f\n", f.strokes, f.left, f.right, f.bottom, f.top);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    // The foreground of the first table, the fill colour, the foreground
    // again; one stroke every 1.4 units and one at the last row; the page
    // spans 0..1 across and 0..2099/2969 up (fractions of its longer side).
    EXPECT_EQ(r.out, "pages 2 colours 255 5 255 strokes 1501 x 0.0000..1.0000 y 0.0000..0.7070\n");
}

TEST(PageActions, NewPagesOnPostscript)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        int bad = 0;
        // The order of the devices matters to the parent, which cuts the output apart at their
        // labels.
        for (const char *device : {"POST", "PSCL", "EPS"}) {
            metafl(device);
            filmod("DELE");
            vxlini();
            // Gives the line width a value of its own, so that its return after each new page can
            // be recognised in the file.
            linwid(4);
            newpag();
            newpag();
            // The page number advances to 3 for EPS too, although that device writes no new page.
            bad += qqgglb()->page_number != 3;
            const std::string file = getfil();
            end_plot();
            std::printf("%s: %s\n", device, words_of(file).c_str());
        }
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const std::size_t post = r.out.find("POST: "), pscl = r.out.find("PSCL: "), eps = r.out.find("EPS: ");
    // Stops the test here if a label is absent or out of order, because the cuts below are
    // computed from these positions. As eps is the largest and is not npos, the other two were
    // found as well.
    ASSERT_TRUE(post < pscl && pscl < eps && eps != std::string::npos) << r.out;
    const std::string post_words = r.out.substr(post, pscl - post), pscl_words = r.out.substr(pscl, eps - pscl),
                      eps_words = r.out.substr(eps);
    // POST: a new page, erased, with the line attributes again (width
    // 2 x 4 tenths of a millimetre), then the current colour again.
    EXPECT_NE(post_words.find("0 0 0 f 5.00 cm setlinewidth 8.00 cm setlinewidth copypage %%Page: 1 2 erasepage "
                              "2 setlinecap 2 setlinejoin 8 cm setlinewidth 0 0 0 f copypage %%Page: 1 3 "),
              std::string::npos)
        << post_words;
    // PSCL: the page is filled with colour 0 (black) instead of erased, and
    // the current colour (white) selected again.
    EXPECT_NE(pscl_words.find("copypage %%Page: 1 2 0 0 3900 5516 0 0 0 e 2 setlinecap 2 setlinejoin 8 cm setlinewidth 255 255 255 f copypage"),
              std::string::npos)
        << pscl_words;
    // The fill replaces the erase: having both would pass the check above only if the order of the
    // words changed, so the absence is checked separately.
    EXPECT_EQ(pscl_words.find("copypage %%Page: 1 2 erasepage"), std::string::npos) << pscl_words;
    // EPS has one page only: nothing is written.
    EXPECT_EQ(eps_words.find("copypage"), std::string::npos) << eps_words;
}

// ---- Page border and header line ---------------------------------------------

// Every point the metafile holds, in plot coordinates.
std::vector<MetaPoint> plot_points(const std::string &file, double longer, double height)
{
    VxMeta vx;
    std::string error;
    std::vector<MetaPoint> out;
    // A file that cannot be read gives an empty list and no message; the caller has to notice that
    // there are no points.
    if (!read_vxmeta(file, &vx, &error)) return out;
    for (const MetaPolyline &pl : vx.polylines)
        for (const MetaPoint &m : pl.points) out.push_back(vxmeta_to_plot(m, longer, height));
    return out;
}

TEST(PageActions, PageraDrawsThePageBorderWhateverTheOrigin)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VXMF");
        filmod("DELE");
        vxlini();
        // An origin away from zero would move the border by 100 and 50 if pagera drew relative to
        // it. The expected corners are those of the page itself.
        origin(100, 50);
        pagera();
        PlotState *s = qqgglb();
        // Copied while the plot is still open, before end_plot.
        const int w = s->page_width, h = s->page_height;
        const std::string file = getfil();
        end_plot();
        VxMeta vx;
        std::string error;
        if (!read_vxmeta(file, &vx, &error)) return std::printf("%s\n", error.c_str()), 1;
        std::printf("page %d %d:", w, h);
        for (const MetaPolyline &pl : vx.polylines) {
            std::printf(" |");
            for (const MetaPoint &m : pl.points) {
                // The metafile holds fractions of the longer side, so that side is the scale for
                // both directions; the height is passed as well to get y in plot coordinates,
                // which run downwards.
                const MetaPoint p = vxmeta_to_plot(m, std::max(w, h), h);
                std::printf(" %.0f,%.0f", p.x, p.y);
            }
        }
        std::printf("\n");
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "page 2969 2099: | 0,0 0,2099 2969,2099 2969,0 0,0\n");
}

TEST(PageHeader, LineOfTextsDateTimeAndVersion)
{
    const ChildResult r = run_child([] {
        // Fixes the clock so that the date and time in the line can be compared. It is set in the
        // child and does not reach the other tests.
        setenv("VEXLAR_FIXED_TIME", "2026-12-04T09:05:07", 1);
        const std::string a90(90, 'a'), a132(132, 'a'), a200(200, 'a'), b20(20, 'b');
        // The sign of pos picks the form of the date: positive gives 04.12.2026, negative
        // 12/04/2026. Null texts count as empty, so that line is a blank and the 34 characters of
        // the stamp, 35 in all.
        const struct {
            const char *text1, *text2;
            int pos;
        } cases[] = {
            {"run", "", 1},         {"run", "", -1},         {"run", "two", 3}, {nullptr, nullptr, -4},
            {a90.c_str(), b20.c_str(), 2}, {a132.c_str(), "b", 1}, {a200.c_str(), "b", 1},
        };
        for (const auto &c : cases) {
            char line[kPageHeaderLineSize];
            const int n = vx_page_header_line(c.text1, c.text2, c.pos, line);
            std::printf("%d [%s]\n", n, line);
        }
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    const std::string stamp = "04.12.2026, 09:05:07, VEXLAR 11.5 ";
    const std::string us = "12/04/2026, 09:05:07, VEXLAR 11.5 ";
    // A first text of 90 leaves 90 + 1 + 34 = 125 characters, so 7 of the 20 b's fit up to 132.
    // The first text itself is cut at 132, which is why 200 a's give the same 132 + 1 + 34 = 167
    // as 132 of them.
    const std::string a90(90, 'a'), a132(132, 'a');
    EXPECT_EQ(r.out, "38 [run " + stamp + "]\n" +
                         "38 [run " + us + "]\n" +
                         "41 [run " + stamp + "two]\n" +
                         "35 [ " + us + "]\n" +
                         // text2 fills the line up to 132 characters
                         "132 [" + a90 + " " + stamp + "bbbbbbb]\n" +
                         // a line longer than 131 characters gets no text2
                         "167 [" + a132 + " " + stamp + "]\n" +
                         "167 [" + a132 + " " + stamp + "]\n");
}

// The header line in each corner, horizontal and vertical: the extent of
// its strokes against the box the line of length n and height h fills.
TEST(PageHeader, PlacedInEachCornerAndDirection)
{
    const ChildResult r = run_in_tempdir_child([] {
        setenv("VEXLAR_FIXED_TIME", "2026-12-04T09:05:07", 1);
        record_at_level(0);
        for (int dir = 0; dir <= 1; ++dir)
            for (int pos = 1; pos <= 4; ++pos) {
                metafl("VXMF");
                filmod("DELE");
                vxlini();
                // Height and angle are set to unusual values for two reasons: the header must be
                // drawn at 0.6 of this height and without the tilt, and both values must be back
                // afterwards.
                height(50);
                angle(10);
                paghdr("Run", "", pos, dir);
                PlotState *s = qqgglb();
                const int w = s->page_width, h = s->page_height;
                // Has to be read before the height(30) below, which changes the same field.
                const int kept = s->text_height == 50 && s->text_angle == 10;
                char line[kPageHeaderLineSize];
                vx_page_header_line("Run", "", pos, line);
                // Sets the height the header was drawn with, 0.6 x 50, so that nlmess returns the
                // length the line has on the page. The line is rebuilt with the same arguments and
                // the fixed clock, so it is the same text.
                height(30);
                const int n = nlmess(line);
                const std::string file = getfil();
                end_plot();
                double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
                for (const MetaPoint &p : plot_points(file, std::max(w, h), h)) {
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                }
                std::printf("%d %d %d %d %d %d %.1f %.1f %.1f %.1f\n", dir, pos, kept, w, h, n, x0, x1, y0, y1);
            }
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::istringstream in(r.out);
    int dir, pos, kept, w, h, n, cases = 0;
    double x0, x1, y0, y1;
    const int ch = 30; // 0.6 x the height 50
    while (in >> dir >> pos >> kept >> w >> h >> n >> x0 >> x1 >> y0 >> y1) {
        SCOPED_TRACE("dir " + std::to_string(dir) + " pos " + std::to_string(pos));
        ++cases;
        EXPECT_EQ(kept, 1) << "height and angle restored";
        // Makes sure there is a line of some length; with n near the character height of 30 the
        // last comparison of the loop would prove nothing.
        EXPECT_GT(n, 300);
        // The box the line fills: along the text n, across it the height.
        const bool left = pos == 1 || pos == 4, bottom = pos == 1 || pos == 2;
        // The corners run from 1 at bottom left to 2 at bottom right, 3 at top right and 4 at top
        // left. y grows downwards, so the bottom ones are measured from h.
        double bx0, bx1, by0, by1;
        if (dir == 0) {
            // The margin is 100 along the text and 15 across it. On a page of 2969 by 2099, corner
            // 2 ends at x = 2869 and covers y from 2099 - 15 - 30 = 2054 to 2084.
            bx0 = left ? 100 : w - 100 - n, bx1 = bx0 + n;
            by0 = bottom ? h - 15 - ch : 15, by1 = by0 + ch;
        } else {
            // For vertical text the margins change places: 15 from the side edge, 100 from top or
            // bottom, and the length n now runs along y.
            bx0 = left ? 15 : w - 15 - ch, bx1 = bx0 + ch;
            by0 = bottom ? h - 100 - n : 100, by1 = by0 + n;
        }
        // The strokes stay within the box but for the comma's tail and the
        // glyphs' side bearings, and fill it along the text.
        const double m = ch / 2.0;
        EXPECT_GE(x0, bx0 - m);
        EXPECT_LE(x1, bx1 + m);
        EXPECT_GE(y0, by0 - m);
        EXPECT_LE(y1, by1 + m);
        // This is also the check that catches a plot without strokes: the limits then keep their
        // starting values of 1e9 and -1e9, which satisfy the four comparisons above but give a
        // negative extent.
        if (dir == 0)
            EXPECT_GE(x1 - x0, n - ch);
        else
            EXPECT_GE(y1 - y0, n - ch);
    }
    // Two directions and four corners. Reading stops at the first line that does not parse, so a
    // shorter count points to damaged output.
    EXPECT_EQ(cases, 8) << r.out;
}

// A bad corner or direction warns and takes 1: the line drawn for it is
// the line of corner 1 or of the vertical direction.
TEST(PageHeader, BadCornerOrDirectionWarnsAndTakesOne)
{
    const ChildResult r = run_in_tempdir_child([] {
        // With the clock fixed, two plots of the same header give the same file, and whole files
        // can be compared.
        setenv("VEXLAR_FIXED_TIME", "2026-12-04T09:05:07", 1);
        record_at_level(0);
        // Each row holds a valid corner and direction, then the pair with one bad value that must
        // draw the same: corner 5 like 1, direction 2 like 1, corner -7 like 1.
        const int calls[][4] = {{1, 0, 5, 0}, {4, 1, 4, 2}, {1, 0, -7, 0}};
        for (const auto &c : calls) {
            std::string drawn[2], warnings;
            for (int k = 0; k < 2; ++k) {
                metafl("VXMF");
                filmod("DELE");
                vxlini();
                // k = 0 takes the first pair of the row as the reference, k = 1 the second.
                const int pos = c[2 * k], dir = c[2 * k + 1];
                const std::string out = capture_stdout([&] { paghdr("Run", "", pos, dir); });
                // Only the bad call's warning is kept for the comparison with the expected text.
                if (k == 1) warnings = out;
                const std::string file = getfil();
                end_plot();
                // Comparing the files also covers the date: -7 must draw exactly what 1 draws, so
                // its minus sign no longer selects the month-first form. The warning prints 7, the
                // corner without its sign.
                drawn[k] = read_file(file);
            }
            std::printf("%s%s\n", warnings.c_str(), drawn[0] == drawn[1] ? "same" : "different");
        }
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< Warning 2: Incorrect parameter in paghdr!   ( 5)\nsame\n"
                     " <<<< Warning 2: Incorrect parameter in paghdr!   ( 2)\nsame\n"
                     " <<<< Warning 2: Incorrect parameter in paghdr!   ( 7)\nsame\n");
}

} // namespace
