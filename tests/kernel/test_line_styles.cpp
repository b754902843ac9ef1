// Line styles and widths: dash patterns, dash colours, and the width, cap,
// join and miter limit on the devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// Copies just the first line_dash_count entries. Entries left behind by an earlier, longer pattern
// lie beyond that count and must not take part in a comparison.
std::vector<int> pattern(const PlotState *s)
{
    return std::vector<int>(s->line_dash_pattern, s->line_dash_pattern + s->line_dash_count);
}

TEST(LineStyles, TheEightPatternsScaledByTheUnit)
{
    using P = std::vector<int>;
    // Each row holds a unit factor and the patterns expected for styles 0 to 7. The lengths are
    // those of the unit 1 row divided by the factor, rounded to the nearest whole number and
    // raised to at least 1. With 2.54, 15 becomes 5.9 and so 6, while 1 becomes 0.39 and stays 1;
    // with 100 even 30 shrinks to 0.3, so the whole row is ones.
    struct Case {
        double unit;
        P styles[8];
    } cases[] = {
        {1.0, {{1}, {1, 10}, {10, 10}, {30, 15, 10, 15}, {1, 15, 15, 15}, {20, 15}, {1, 20}, {30, 20}}},
        {2.5399999618530273, {{1}, {1, 4}, {4, 4}, {12, 6, 4, 6}, {1, 6, 6, 6}, {8, 6}, {1, 8}, {12, 8}}},
        {0.35277798771858215,
         {{3}, {3, 28}, {28, 28}, {85, 43, 28, 43}, {3, 43, 43, 43}, {57, 43}, {3, 57}, {85, 57}}},
        {0.17638899385929108,
         {{6}, {6, 57}, {57, 57}, {170, 85, 57, 85}, {6, 85, 85, 85}, {113, 85}, {6, 113}, {170, 113}}},
        {100.0, {{1}, {1, 1}, {1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    };
    PlotState *s = record_at_level(1);
    for (const Case &c : cases) {
        // The factor has to be in the record before lintyp runs, because the scaled lengths are
        // read back from the record straight after the style is chosen.
        s->page_unit_factor = c.unit;
        for (int style = 0; style < 8; ++style) {
            lintyp(style);
            EXPECT_EQ(pattern(s), c.styles[style]) << "unit " << c.unit << " style " << style;
            EXPECT_EQ(gettyp(), style);
        }
    }
    // The named routines select the same styles.
    s->page_unit_factor = 1.0;
    // The position in this array is the style number the routine must select, so its order has to
    // match the columns of the table above.
    void (*named[8])() = {solid, dot, dash, chndsh, chndot, dashm, dotl, dashl};
    // Counting down leaves the record on style 0 when the test ends.
    for (int style = 7; style >= 0; --style) {
        named[style]();
        EXPECT_EQ(s->line_style, style);
        EXPECT_EQ(pattern(s), cases[0].styles[style]);
    }
}

TEST(LineStyles, StylesRestartTheDashWalk)
{
    // The four walk fields are set to values that differ from the expected start values, as if a
    // line had stopped in the middle of a pattern. A field that the style change forgets would
    // therefore show up.
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 1.0;
    lintyp(3);
    s->line_dash_pen_up = 1;
    s->line_dash_element = 3;
    s->line_dash_colour_index = 2;
    s->line_dash_remaining = 0.25;
    // At unit 1 this selects {10, 10}, so the walk must stand at the start of the first dash: pen
    // down, element 1, colour 1 (both counted from 1) and the full 10 units left.
    dash();
    EXPECT_EQ(s->line_dash_pen_up, 0);
    EXPECT_EQ(s->line_dash_element, 1);
    EXPECT_EQ(s->line_dash_colour_index, 1);
    EXPECT_EQ(s->line_dash_remaining, 10.0);
}

TEST(LineStyles, RefusedOutsideAPlotOrOutOfRange)
{
    PlotState *s = record_at_level(1);
    lintyp(2);
    // 8 is the first number past the valid styles 0 to 7. The style chosen before must survive the
    // refusal.
    const std::string out = capture_stdout([] { lintyp(8); });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in lintyp!   ( 8)\n");
    EXPECT_EQ(s->line_style, 2);
    s->plot_level = 0;
    // The named routine reports a wrong level under its own name, not as lintyp. Both requests are
    // otherwise valid, so the level alone causes the refusal, and the number printed is the
    // current level.
    const std::string level = capture_stdout([] {
        dot();
        lintyp(1);
    });
    EXPECT_EQ(level, " <<<< Warning 3: Incorrect level in dot!   ( 0)\n"
                     " <<<< Warning 3: Incorrect level in lintyp!   ( 0)\n");
    EXPECT_EQ(s->line_style, 2);
}

TEST(UserPatterns, MylineKeepsTheStyleAndChecksEveryLength)
{
    PlotState *s = record_at_level(1);
    // A style other than the default-looking 0 is chosen first, so that the checks below can tell
    // whether myline touches line_style; it must replace the pattern and restart the walk at the
    // first length, 7, but leave the style number at 5.
    lintyp(5);
    const int mine[3] = {7, 3, 2};
    myline(mine, 3);
    EXPECT_EQ(pattern(s), (std::vector<int>{7, 3, 2}));
    EXPECT_EQ(s->line_style, 5);
    EXPECT_EQ(s->line_dash_remaining, 7.0);

    // Ten lengths is the longest pattern accepted; the list of eleven below is refused.
    const int ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    myline(ten, 10);
    EXPECT_EQ(s->line_dash_count, 10);

    // The zero stands in the middle, so checking the first length alone would miss it. The warning
    // shows the offending value: the length 0 here, but the count for the calls with 11 and 0
    // entries.
    const int zero[3] = {5, 0, 4};
    const int eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::string out = capture_stdout([&] {
        myline(zero, 3);
        myline(eleven, 11);
        myline(mine, 0);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in myline!   ( 0)\n"
                   " <<<< Warning 2: Incorrect parameter in myline!   ( 11)\n"
                   " <<<< Warning 2: Incorrect parameter in myline!   ( 0)\n");
    // The last accepted pattern must be intact in every entry, which means a refused list may not
    // be copied in part: the valid 5 in front of the zero must not have replaced the 1.
    EXPECT_EQ(pattern(s), (std::vector<int>(ten, ten + 10)));
}

TEST(UserPatterns, DashColoursAreCheckedAndStored)
{
    PlotState *s = record_at_level(1);
    // The large second value must be stored unchanged next to the small ones.
    const int colours[3] = {50, 0x01FF0000, 200};
    linclr(colours, 3);
    EXPECT_EQ(s->line_colour_count, 3);
    EXPECT_EQ(s->line_colour_list[1], 0x01FF0000);
    // The first entry is valid and the second is not. Since line_colour_list[0] must still be 50
    // afterwards, the list has to be checked to its end before anything is stored.
    const int bad[2] = {4, -1};
    const std::string out = capture_stdout([&] {
        linclr(bad, 2);
        // The array holds three values, so the count of 11 must be refused before the entries are
        // read.
        linclr(colours, 11);
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in linclr!   ( -1)\n"
                   " <<<< Warning 2: Incorrect parameter in linclr!   ( 11)\n");
    EXPECT_EQ(s->line_colour_count, 3);
    EXPECT_EQ(s->line_colour_list[0], 50);
    // A count of zero is a valid request that empties the list, and it needs no array.
    linclr(nullptr, 0);
    EXPECT_EQ(s->line_colour_count, 0);
}

TEST(LineSpacing, StoredAsGiven)
{
    PlotState *s = record_at_level(1);
    linesp(2.25);
    EXPECT_EQ(s->text_line_spacing, 2.25);
    linesp(1.5);
}

// ---- Widths, caps, joins and miter limits on the devices ----------------------

void end_plot()
{
    errmod("PROT", "OFF");
    vxlfin();
}

// The words of a text file, separated by single blanks.
std::string words_of(const std::string &path)
{
    // A blank is dropped when the output is empty or already ends in one, so leading blanks vanish
    // and runs shrink: "a\n  b" becomes "a b". A single blank at the end stays. This lets an
    // expected operator sequence be compared across line breaks.
    std::string text = read_file(path), out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// The memory raster takes the width in pixels, the cap and the join through
// its attribute switch; widths it draws itself are marked negative.
TEST(LineWidths, RasterAttributes)
{
    // The plot runs in a child process, which returns the number of failed checks as its exit
    // code. Each failed check also prints the widths it found, and the parent shows that output
    // when the code is not 0.
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("VIRT");
        vxlini();
        PlotState *s = record_at_level(1);
        const WindowRecord *w = s->win_record;
        const double res = s->dev_resolution;
        int bad = 0;
        auto check = [&](bool ok, const char *what) {
            if (!ok) {
                std::printf("%s: width %d, device %d %d %d\n", what, s->line_width, w->dev_line_width,
                            w->dev_line_cap, w->dev_line_join);
                ++bad;
            }
        };
        check(s->line_width == -1 && w->dev_line_width == 1, "start");
        linwid(20);
        check(s->line_width == -20 && getlin() == 20 && w->dev_line_width == static_cast<int>(20 * res + 0.5), "linwid");
        // The width is rounded to 10 before it is turned into pixels, so the device width follows
        // from 10 x res and not from 10.4 x res.
        penwid(10.4);
        check(s->line_width == -10 && w->dev_line_width == static_cast<int>(10 * res + 0.5), "penwid");
        lncap("ROUN");
        lnjoin("SHAR");
        check(s->line_cap == 1 && s->line_join == 0 && w->dev_line_cap == 1 && w->dev_line_join == 0, "cap, join");
        lnmlt(4.0);
        check(s->line_miter_limit == 4.0, "miter");
        // Switching hardware widths off keeps the size but turns the sign positive, and the device
        // pen drops to one pixel.
        hwmode("OFF", "LINE"); // the width goes back to the pipeline's outlines
        check(s->line_width == 10 && w->dev_line_width == 1, "hwmode off");
        linwid(30);
        check(s->line_width == 30 && w->dev_line_width == 1, "linwid without hardware widths");
        // Switching them on again does not convert the width in force. The sign stays positive
        // until a width is set again.
        hwmode("ON", "LINE");
        check(s->line_width == 30 && w->dev_line_width == 1, "hwmode on keeps an outlined width");
        // Hardware widths are on at this point, so the missing window system alone keeps the sign
        // positive.
        s->dev_window_system = 0; // no window system: always one pixel
        linwid(30);
        check(s->line_width == 30 && w->dev_line_width == 1, "no window system");
        end_plot();
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// PostScript gets the width in tenths of a millimetre ("cm" of its prolog),
// at least 5, scaled by the page scale factor; the cap and join as their
// operators; the miter limit after a sharp join and after each width while
// the join is sharp.
TEST(LineWidths, PostscriptOperators)
{
    const ChildResult r = run_in_tempdir_child([] {
        record_at_level(0);
        metafl("POST");
        sclfac(0.5);
        vxlini();
        linwid(2);        // 4 is below 5: 5 at scale 0.5
        linwid(10);       // 20
        penwid(0.5);      // 2.5
        lnjoin("SHAR");   // join 0 and the miter limit 5 x 2
        linwid(3);        // 6, then the miter limit again: 6 x 2
        lncap("CUT");
        lncap("WIDE");    // warns and sends the cap in force
        lnmlt(3.0);       // 6 x 3
        hwmode("OFF", "LINE");
        linwid(9);        // without hardware widths: 5
        // The name is asked for while the plot is open, but the file is read after end_plot has
        // finished it.
        const std::string file = getfil();
        end_plot();
        std::printf("%s\n", words_of(file).c_str());
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    // A search limited to position 0 succeeds only if the output starts with the warning, so
    // nothing may be printed ahead of it.
    EXPECT_EQ(r.out.rfind(" <<<< Warning 2: Incorrect parameter in lncap!   (WIDE)\n", 0), 0u) << r.out;
    // The scale 0.5 applies to the widths but not to the miter limits: linwid(3) gives 3.00 and 3
    // x 2 x 2 = 12. With hardware widths off, the last linwid(9) writes the minimum width of 5 x
    // 0.5 = 2.50, yet its miter limit still follows the requested width, 9 x 2 x 3 = 54.
    const char *want = "2.50 cm setlinewidth 2.50 cm setlinewidth 10.00 cm setlinewidth 1.25 cm setlinewidth "
                       "0 setlinejoin 10 cm setmiterlimit 3.00 cm setlinewidth 12 cm setmiterlimit "
                       "0 setlinecap 0 setlinecap 18 cm setmiterlimit "
                       "2.50 cm setlinewidth 18 cm setmiterlimit 2.50 cm setlinewidth 54 cm setmiterlimit ";
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
}

// Devices whose writers keep the pen in the record: the pen width of WMF
// and EMF in logical units, the stroke width of IPE, and the sign of
// line_width (negative: the device draws the width).
TEST(LineWidths, PenWidthsOfTheFileWriters)
{
    struct Case {
        const char *label;
        int32_t code;
        int hardware, window_system;
        bool fractional; // penwid instead of linwid
        double width;
        int line_width;       // afterwards
        int wmf_pen;          // -1: not checked
        double ipe_pen;       // < 0: not checked
        double resolution = 4.0;  // device units per plot unit
    };
    // This must equal the default resolution in Case, since the IPE expectations are computed from
    // it.
    const double r = 4.0; // device units per plot unit
    const double f = r / 2.0; // resolution / unit factor (unit factor 2)
    // With r = 4 a WMF pen is 3 x 4 = 12, but 2 x 4 = 8 is raised to 10. penwid(3.5) stores the
    // rounded width -4 while its WMF pen is 3.5 x 4 = 14. EMF instead scales the rounded width:
    // 8.6 becomes 9, and 9 x 602 / 2099 = 2.58 gives 3, where 8.6 itself would give 2.47 and so 2.
    const Case cases[] = {
        {"WMF wide", DEV_WMF, 1, 1, false, 3, -3, 12, -1},
        {"WMF thin", DEV_WMF, 1, 1, false, 2, -2, 10, -1},
        {"WMF off", DEV_WMF, 0, 1, false, 3, 3, 10, -1},
        {"WMF penwid thin", DEV_WMF, 1, 1, true, 0.5, -1, 5, -1},
        {"WMF penwid mid", DEV_WMF, 1, 1, true, 2.4, -2, 10, -1},
        {"WMF penwid wide", DEV_WMF, 1, 1, true, 3.5, -4, 14, -1},
        {"WMF penwid off", DEV_WMF, 0, 1, true, 3.5, 4, 10, -1},
        {"EMF", DEV_EMF, 1, 1, false, 3, -3, 12, -1},
        {"EMF no window system", DEV_EMF, 1, 0, false, 3, 3, 1, -1},
        {"EMF penwid", DEV_EMF, 1, 1, true, 0.2, -1, 4, -1},
        // n x r rounded as the screen and raster pens are, not cut: the
        // default EMF picture has r = 602 / 2099.
        {"EMF 2.58 units", DEV_EMF, 1, 1, false, 9, -9, 3, -1, 602.0 / 2099.0},
        {"EMF 3.44 units", DEV_EMF, 1, 1, false, 12, -12, 3, -1, 602.0 / 2099.0},
        {"EMF 0.29 units", DEV_EMF, 1, 1, false, 1, -1, 1, -1, 602.0 / 2099.0},
        {"EMF penwid 8.6 as 9", DEV_EMF, 1, 1, true, 8.6, -9, 3, -1, 602.0 / 2099.0},
        {"SVG", DEV_SVG, 1, 1, false, 3, -3, -1, -1},
        {"SVG off", DEV_SVG, 0, 1, false, 3, 3, -1, -1},
        {"SVG penwid", DEV_SVG, 1, 1, true, 0.3, -1, -1, -1},
        {"IPE", DEV_IPE, 1, 1, false, 3, -3, -1, 12.0},
        {"IPE thin", DEV_IPE, 1, 1, false, 1, 1, -1, 2.5 * f},
        {"IPE off", DEV_IPE, 0, 1, false, 3, 3, -1, 2.5 * f},
        {"IPE penwid one", DEV_IPE, 1, 1, true, 1.0005, 1, -1, 2.5 * f},
        {"IPE penwid thin", DEV_IPE, 1, 1, true, 0.5, -1, -1, f * 2.5 * 0.5},
        {"IPE penwid wide", DEV_IPE, 1, 1, true, 3.0, -3, -1, 12.0},
        {"PDF", DEV_PDF, 1, 1, false, 3, -3, -1, -1},
        {"PDF off", DEV_PDF, 0, 1, false, 3, 3, -1, -1},
        {"VXMF", DEV_VXMF, 1, 1, false, 3, 3, -1, -1},
        {"CGM", DEV_CGM, 1, 1, true, 2.6, 3, -1, -1},
        {"HPGL", DEV_HPGL, 1, 1, false, 7, 7, -1, -1},
    };
    for (const Case &c : cases) {
        // No device is opened; the fields that the width routines look at are forced into the
        // record for each row.
        PlotState *s = record_at_level(1);
        s->dev_code = c.code;
        s->dev_resolution = c.resolution;
        s->page_unit_factor = 2.0;
        s->line_hardware_width = static_cast<uint8_t>(c.hardware);
        s->dev_window_system = static_cast<uint8_t>(c.window_system);
        s->line_join = JOIN_TRUNC;
        // No checked pen expects -1, so a width call that leaves its field unwritten fails instead
        // of passing on the value of the row before.
        s->wmf_pen_width = -1;
        s->svg_pen_width = -1;
        if (c.fractional)
            penwid(c.width);
        else
            linwid(static_cast<int>(c.width));
        EXPECT_EQ(s->line_width, c.line_width) << c.label;
        EXPECT_EQ(getlin(), std::abs(c.line_width)) << c.label;
        if (c.wmf_pen >= 0) EXPECT_EQ(s->wmf_pen_width, c.wmf_pen) << c.label;
        // The IPE stroke width is kept in svg_pen_width. The SVG rows leave it unchecked.
        if (c.ipe_pen >= 0) EXPECT_DOUBLE_EQ(s->svg_pen_width, c.ipe_pen) << c.label;
    }
    // Takes the forced device code and unit factor out of the record again.
    PlotState *s = record_at_level(0);
    s->dev_code = 0;
    s->page_unit_factor = 1.0;
}

TEST(LineWidths, ChecksLeaveTheSettings)
{
    PlotState *s = record_at_level(1);
    // For this device the stored width stays positive, as the VXMF row above shows, so linwid(4)
    // must read back as 4.
    s->dev_code = DEV_VXMF;
    linwid(4);
    lnmlt(3.0);
    lncap("LONG");
    lnjoin("TRUN");
    const std::string out = capture_stdout([] {
        linwid(40000);
        linwid(0);
        penwid(0.0);
        penwid(32000.5);
        lnmlt(0.99);
        // NaN compares false with everything, so a test for "below the minimum" alone would let it
        // through; the check has to reject it as well.
        lnmlt(NAN);
        lnjoin("MITE");
    });
    // Warnings for whole numbers and keywords show the refused value, those for fractional
    // parameters do not.
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in linwid!   ( 40000)\n"
                   " <<<< Warning 2: Incorrect parameter in linwid!   ( 0)\n"
                   " <<<< Warning 2: Incorrect parameter in penwid!\n"
                   " <<<< Warning 2: Incorrect parameter in penwid!\n"
                   " <<<< Warning 2: Incorrect parameter in lnmlt!\n"
                   " <<<< Warning 2: Incorrect parameter in lnmlt!\n"
                   " <<<< Warning 2: Incorrect parameter in lnjoin!   (MITE)\n");
    EXPECT_EQ(s->line_width, 4);
    EXPECT_EQ(s->line_miter_limit, 3.0);
    EXPECT_EQ(s->line_cap, CAP_LONG);
    EXPECT_EQ(s->line_join, JOIN_TRUNC);
    penwid(0.4); // rounds to 0: width 1
    EXPECT_EQ(s->line_width, 1);
    s->plot_level = 0;
    EXPECT_EQ(capture_stdout([] { linwid(2); }), " <<<< Warning 3: Incorrect level in linwid!   ( 0)\n");
    s->dev_code = 0;
}

} // namespace
