// The IPE writer: the exact bytes of the head, paths, rectangles, labels
// and their TeX escapes, the colour text, pages; whole documents read by
// xmllint and rendered by iperender (which runs LaTeX on the labels).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/doc_plot_support.h"
#include "output/vector/ipe.h"
#include "output/png_test_support.h"
#include "output/vector/svg.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/seam_shapes.h"
#include "support/text_plot.h"
#include "vexlar.h"

using namespace doctest;

namespace {

// The absolute path serves both the command line and the have_program checks, so the tests skip on
// exactly the program they would otherwise run.
const char *const kIperender = "/usr/bin/iperender";

// iperender with its arguments, run in the plot's directory. LaTeX runs in
// that directory too: by default every iperender shares one directory in
// the home folder, and runs at the same time spoil each other's output.
std::string iperender(const DocPlot &p, const std::string &args, int *rc)
{
    // The variable is set in front of the command, so it holds for this one run and leaves the
    // test process's own environment alone.
    return run_command("cd " + p.dir + " && IPELATEXDIR=" + p.dir + " " + kIperender + " " + args, rc);
}

// A document begun without its head, at half a point per plot unit.
struct IpePlot : TextPlot {
    // These tests never send PATH_HEAD, so the constructor prepares by hand what the writer needs:
    // the point buffer and a pen width, seen later as pen="1.250". PATH_END is not sent either,
    // which leaves freeing the buffer to the destructor. The ascender of 1000 gives labels the
    // size 15.0.
    IpePlot() : TextPlot(DEV_IPE, 0.5)
    {
        PlotState *s = state();
        svg_path_start(s);
        s->svg_pen_width = 1.25;
        plain_text(s);
        s->font_ps_ascender = 1000;
    }
    ~IpePlot() { svg_path_free(state()); }
};

// Coordinates given to qqipe2 are already page points with y upwards: 1, 2 comes out as "1.0 2.0",
// without the scale of 0.5 that labels and polygons go through.
void move(PlotState *s, double x, double y) { qqipe2(s, x, y, PATH_MOVE); }
void draw(PlotState *s, double x, double y) { qqipe2(s, x, y, PATH_DRAW); }
void flush(PlotState *s) { qqipe2(s, 0, 0, PATH_FLUSH); }

// Builds the expected text up to the first page's view, so a caller appends only page content and
// the closing tags. The size goes in twice, as paper and as frame, and the time stamps are
// VEXLAR_FIXED_TIME without its separators.
std::string head(const char *size)
{
    return std::string("<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE ipe SYSTEM \"ipe.dtd\">\n"
                       "<ipe version=\"70010\" creator=\"Vexlar 11.5\">\n"
                       "<info created=\"D:20260102030405\" modified=\"D:20260102030405\"/>\n"
                       "<preamble>\\usepackage{times,graphicx}</preamble>\n"
                       "<ipestyle name=\"basic\">\n"
                       "<layout paper=\"") +
           size + "\" frame=\"" + size +
           "\" origin=\"0 0\"/>\n"
           "</ipestyle>\n"
           "<page>\n"
           "<layer name=\"alpha\"/>\n"
           "<view layers=\"alpha\" active=\"alpha\"/>\n";
}

// Uses a bare TextPlot, not IpePlot, because PATH_HEAD itself must create the point buffer and set
// the pen width. The sizes are 2970 by 2100 plot units at half a point, 1485 by 1050, swapped for
// the other orientation.
TEST(IpeWriter, HeadAndEnd)
{
    // Must be set before PATH_HEAD is sent, or the head would carry the current time and the byte
    // comparison would fail.
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    struct Case {
        const char *name;
        int orientation;
        const char *size;
    } cases[] = {{"landscape", 0, "1485 1050"}, {"PORT exchanges the frame with the coordinates", 1, "1050 1485"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextPlot p(DEV_IPE, 0.5);
        PlotState *s = p.state();
        s->page_orientation = c.orientation;
        s->page_unit_factor = 0.5;
        qqipe2(s, 0, 0, PATH_HEAD);
        // Proves the buffer exists, so that the null pointer after PATH_END shows a release and
        // not a buffer that was never made.
        ASSERT_NE(s->svg_path_x, nullptr);
        EXPECT_DOUBLE_EQ(s->svg_pen_width, 2.5);
        qqipe2(s, 0, 0, PATH_END);
        EXPECT_EQ(s->svg_path_x, nullptr);
        EXPECT_EQ(p.text(), head(c.size) + "</page>\n</ipe>\n");
    }
}

TEST(IpeWriter, Paths)
{
    const std::string stroke = "<path layer=\"alpha\" stroke=\"0 0 0\" pen=\"1.250\">\n";
    expect_call_cases<IpePlot>({
        {"a single moved point followed by a move writes no path",
         [](PlotState *s) {
             move(s, 1, 2);
             move(s, 3, 4);
             flush(s);
         },
         ""},
        {"a stroke of three points",
         [](PlotState *s) {
             move(s, 1, 2);
             // 3.25 and 6.75 are exact in binary, so they test how halves are rounded to one
             // decimal: upwards, to 3.3 and 6.8. Plain printf rounding to even would turn 3.25
             // into 3.2.
             draw(s, 3.25, 4);
             draw(s, 5, 6.75);
             flush(s);
         },
         stroke + "1.0 2.0 m\n3.3 4.0 l\n5.0 6.8 l\n</path>\n"},
        {"a draw after a flush starts at the last point",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             flush(s);
             // No move comes first: the flush empties the buffer but keeps 3, 4 as the current
             // point, which becomes the "m" of the next path.
             draw(s, 5, 6);
             // A width request also writes out the pending stroke, so no flush is needed here.
             qqipe2(s, 0, 0, PATH_WIDTH);
         },
         stroke + "1.0 2.0 m\n3.0 4.0 l\n</path>\n" + stroke + "3.0 4.0 m\n5.0 6.0 l\n</path>\n"},
        {"a colour change ends the path",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             // The buffered stroke is written in the old colour before the new one takes effect,
             // and the next path starts at 3, 4 so the line stays joined. 128 / 255 gives 0.502.
             qqipe3(s, 255, 128, 0);
             draw(s, 5, 6);
             flush(s);
         },
         stroke + "1.0 2.0 m\n3.0 4.0 l\n</path>\n<path layer=\"alpha\" stroke=\"1 0.502 0\" pen=\"1.250\">\n" +
             "3.0 4.0 m\n5.0 6.0 l\n</path>\n"},
        {"a rectangle follows the stroke still buffered",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             // The four numbers are two opposite corners, not a corner with width and height: x
             // runs from 10 to 30 and y from 20 to 40. The blue belongs to the fill alone.
             qqipe4(s, 10, 20, 30, 40, 0, 0, 255);
         },
         stroke + "1.0 2.0 m\n3.0 4.0 l\n</path>\n<path layer=\"alpha\" fill=\"0 0 1\">\n" +
             "10.0 20.0 m\n10.0 40.0 l\n30.0 40.0 l\n30.0 20.0 l\n10.0 20.0 l\n</path>\n"},
        {"a solid polygon through the seam",
         [](PlotState *s) {
             qqipe3(s, 0, 255, 0);
             double x[3] = {0, 100, 0}, y[3] = {0, 0, 50};
             // The seam takes plot units with y downwards, so y becomes (2099 - y) * 0.5: 0 gives
             // 1049.5 and 50 gives 1024.5. The first point is repeated to close the outline.
             dareaf(s, x, y, 3);
         },
         "<path layer=\"alpha\" fill=\"0 1 0\" stroke=\"0 1 0\">\n"
         "0.0 1049.5 m\n50.0 1049.5 l\n0.0 1024.5 l\n0.0 1049.5 l\n</path>\n"},
    });
}

// The points 0 to 149 make two paths. The first has its opening line, points 0 to 99 and its end,
// 102 lines; the second repeats point 99 as its start, so the stroke has no gap, and holds 51
// points up to 149. That makes 155 lines, with the last point at index 153.
TEST(IpeWriter, LongStrokeIsSplitAtTheHundredthPoint)
{
    IpePlot p;
    PlotState *s = p.state();
    move(s, 0, 0);
    for (int i = 1; i < 150; ++i) draw(s, i, 0);
    flush(s);
    const std::vector<std::string> lines = split_lines(p.text());
    ASSERT_EQ(lines.size(), 2u + 100 + 2 + 51);
    EXPECT_EQ(lines[100], "99.0 0.0 l");
    EXPECT_EQ(lines[101], "</path>");
    EXPECT_EQ(lines[103], "99.0 0.0 m");
    EXPECT_EQ(lines[153], "149.0 0.0 l");
}

TEST(IpeWriter, ColourText)
{
    struct Case {
        int r, g, b, size;
        const char *want;
    } cases[] = {
        {255, 128, 0, 24, "1 0.502 0"},
        {0, 0, 0, 24, "0 0 0"},
        {1, 254, 255, 24, "0.004 0.996 1"},
        {255, 128, 0, 4, "1 0"},  // cut to the room given
        {255, 128, 0, 1, ""},
    };
    for (const Case &c : cases) {
        // Filled to the end with x, so a missing terminator or a write that never happened shows
        // in the comparison.
        char text[24] = "xxxxxxxxxxxxxxxxxxxxxxx";
        // The size counts the terminator: room for 4 keeps three characters, "1 0", and room for 1
        // keeps none. The result is the length actually stored, not the length the full text would
        // have had.
        const int n = qqipec(c.r, c.g, c.b, text, c.size);
        EXPECT_STREQ(text, c.want);
        EXPECT_EQ(n, static_cast<int>(std::string(c.want).size()));
    }
}

TEST(IpeWriter, Labels)
{
    // Plot point 100, 200 at half a point per unit, with y turned upwards: 100 * 0.5 = 50 and
    // (2099 - 200) * 0.5 = 949.5.
    const std::string at = "<text pos=\"50.0 949.5\" type=\"label\" valign=\"baseline\" ";
    expect_call_cases<IpePlot>({
        {"black text has no stroke",
         [](PlotState *s) { qqipe5(s, 'A', 100, 200, 20); },
         at + "size=\"15.0\">A</text>\n"},
        {"red text has a stroke, after the path before it",
         [](PlotState *s) {
             qqipe3(s, 255, 0, 0);
             move(s, 1, 2);
             draw(s, 3, 4);
             // The font size grows as the ascender shrinks: 15 * 1000 / 750 = 20, hence
             // size="20.0" below.
             s->font_ps_ascender = 750;
             qqipe5(s, 'A', 100, 200, 20);
         },
         "<path layer=\"alpha\" stroke=\"1 0 0\" pen=\"1.250\">\n1.0 2.0 m\n3.0 4.0 l\n</path>\n" + at +
             "stroke=\"1 0 0\" size=\"20.0\">A</text>\n"},
        {"text at 90 degrees is turned and aligned right",
         [](PlotState *s) {
             // qqipe5 is called directly, so angle, sine and cosine are set together by hand here.
             s->text_angle = 90;
             s->text_angle_sin = 1;
             s->text_angle_cos = 0;
             qqipe5(s, 'A', 100, 200, 20);
         },
         at + "size=\"15.0\"\nhalign=\"right\" >\\rotatebox{90}{A}</text>\n"},
        {"text at 45 degrees is turned only",
         [](PlotState *s) {
             s->text_angle = 45;
             s->text_angle_sin = 0;  // keeps the reference point
             qqipe5(s, ' ', 100, 200, 20);
         },
         at + "size=\"15.0\"\n>\\rotatebox{45}{ }</text>\n"},
        {"text under a clipping window narrower than the page is cut to it",
         [](PlotState *s) {
             // Plot x 100..300, y 200..260 at 0.5 points per unit, y upwards.
             s->clip_window[0] = 100;
             s->clip_window[1] = 200;
             s->clip_window[2] = 300;
             s->clip_window[3] = 260;
             // The window edges become 50 and 150 in x, and (2099 - 200) * 0.5 = 949.5 and (2099 -
             // 260) * 0.5 = 919.5 in y. The clip group must close right after the label.
             qqipe5(s, 'A', 100, 200, 20);
         },
         "<group clip=\"50.0 949.5 m 150.0 949.5 l 150.0 919.5 l 50.0 919.5 l h\">\n" + at +
             "size=\"15.0\">A</text>\n</group>\n"},
    });
}

// Two layers of escaping meet here: & is escaped for TeX and then for XML, giving \&amp;, while <
// and > become TeX commands and need no XML escape. Codes above 127 are the plot's own character
// codes, not Unicode: 130 is written as the UTF-8 bytes of U+00E4.
TEST(IpeWriter, LabelCharactersAreEscaped)
{
    struct Case {
        int code;
        std::string want;
    } cases[] = {
        {'A', "A"},
        {'$', "\\$"},
        {'{', "\\{"},
        {'}', "\\}"},
        {'%', "\\%"},
        {'#', "\\#"},
        {'_', "\\_"},
        {'&', "\\&amp;"},
        {'^', "\\textasciicircum"},
        {'~', "\\textasciitilde"},
        {'\\', "\\textbackslash"},
        {'<', "\\textless"},
        {'>', "\\textgreater"},
        {130, "\xc3\xa4"},  // the document is UTF-8
        {186, "\xc2\xbf"},
        {187, " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        IpePlot p;
        // At y = 2099 the label lands on 0.0. The size stays 15.0 although the last argument is 0,
        // so that argument does not set it.
        qqipe5(p.state(), c.code, 0, 2099, 0);
        EXPECT_EQ(p.text(), "<text pos=\"0.0 0.0\" type=\"label\" valign=\"baseline\" size=\"15.0\">" + c.want +
                                "</text>\n");
    }
}

// ---- Whole documents ------------------------------------------------------------

// The seam drawing, a wide line, and labels with every escaped character,
// turned and upright, on two pages.
void full_document(PlotState *s)
{
    draw_seam_shapes(s, 20.0);
    linwid(5);
    xjdraw(s, 300, 1800, 3);
    xjdraw(s, 900, 1500, 2);
    linwid(1);
    psfont("Times-Bold");
    height(60);
    color("RED");
    // TeX mode is off, so the dollar signs, underscore and circumflex are plain characters that
    // the writer has to escape.
    messag("$x_1^2$ {a} 50% #1 & <b> ~\\", 300, 1000);
    angle(90);
    messag("Up", 2700, 1900);
    angle(180);
    messag("Down", 2700, 300);
    // The angle stays in force until changed; without this reset the label on the second page
    // would be upside down.
    angle(0);
    newpag();
    color("BLUE");
    xjdraw(s, 100, 100, 3);
    xjdraw(s, 2000, 1500, 2);
    messag("Page 2", 300, 300);
}

// Checks on the text itself come first, so they run even where iperender is missing and the rest
// is skipped.
TEST(IpePlot, DocumentIsReadByXmllintAndRenderedByIperender)
{
    DocPlot p;
    make_doc_plot(p, "IPE", "plot.ipe", nullptr, full_document);
    ASSERT_EQ(p.exit_code, 0) << p.out;
    EXPECT_EQ(p.out.find("<<<< Warning"), std::string::npos) << p.out;
    EXPECT_EQ(count_of(p.text, "<page>"), 2);
    EXPECT_EQ(count_of(p.text, "</page>"), 2);
    // The layer and view are written for the first page only, so two pages still give one of each.
    EXPECT_EQ(count_of(p.text, "<layer "), 1);
    EXPECT_EQ(count_of(p.text, "<view "), 1);
    // The closing text is 15 characters long, so this holds only if nothing follows it.
    EXPECT_EQ(p.text.rfind("</page>\n</ipe>\n"), p.text.size() - 15);
    if (have_xmllint()) EXPECT_EQ(xmllint_errors(p.path), "");
    if (!have_program(kIperender)) GTEST_SKIP() << "iperender missing";
    for (const char *page : {"1", "2"}) {
        SCOPED_TRACE(page);
        int rc = -1;
        const std::string png = p.dir + "/page" + page + ".png";
        // Without -nocrop the picture would shrink to the drawing and the page size check below
        // would fail.
        const std::string out =
            iperender(p, std::string("-png -nocrop -resolution 36 -page ") + page + " " + p.path + " " + png, &rc);
        ASSERT_EQ(rc, 0) << out;
        Picture shown;
        ASSERT_TRUE(read_png_picture(png, &shown)) << out;
        // The landscape page at 36 dpi, and something drawn on it.
        EXPECT_NEAR(shown.width, 421, 1);
        // A4 is 11.69 by 8.27 inches, which at 36 dpi is 420.9 by 297.6; the tolerance of one
        // pixel allows rounding either way.
        EXPECT_NEAR(shown.height, 298, 1);
        long coloured = 0;
        // Counts pixels whose blue exceeds red by more than 60. White, black and grey have equal
        // channels and red labels go the other way, so only bluish ink counts, such as the line on
        // the second page.
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) coloured += shown.at(x, y)[2] > shown.at(x, y)[0] + 60;
        EXPECT_GT(coloured, 100);
    }
}

TEST(IpePlot, LabelsReadBackAsText)
{
    // LaTeX sets the escaped characters as themselves (the underscore as a
    // rule, which carries no text; circumflex and tilde as accents).
    if (!have_program(kIperender) || !have_program("/usr/bin/pdftotext")) GTEST_SKIP() << "iperender or pdftotext missing";
    DocPlot p;
    make_doc_plot(p, "IPE", "plot.ipe", nullptr, [](PlotState *) {
        psfont("Times-Roman");
        height(60);
        messag("$x_1$ {a} 50% #1 & <b> \\ ~^", 300, 1000);
    });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    int rc = -1;
    const std::string pdf = p.dir + "/plot.pdf";
    std::string out = iperender(p, "-pdf -nocrop " + p.path + " " + pdf, &rc);
    ASSERT_EQ(rc, 0) << out;
    out = run_command("/usr/bin/pdftotext -enc UTF-8 " + pdf + " -", &rc);
    ASSERT_EQ(rc, 0) << out;
    std::string letters;
    // Blanks, line breaks and the form feed after a page depend on how pdftotext lays out the
    // text, so only the visible characters are compared.
    for (char c : out)
        if (c != ' ' && c != '\n' && c != '\f') letters += c;
    // The last four bytes are U+02DC and U+02C6, the accent forms in which tilde and circumflex
    // come back.
    EXPECT_EQ(letters, "$x1$" "{a}50%#1&<b>\\" "\xcb\x9c\xcb\x86") << out;
}

// The other side is covered by the document test above, which selects Times-Bold and expects no
// warning at all.
TEST(IpePlot, PsfontKnowsTheTimesFontsOnly)
{
    DocPlot p;
    make_doc_plot(p, "IPE", "plot.ipe", nullptr, [](PlotState *) { psfont("Helvetica"); });
    EXPECT_NE(p.out.find("Warning 49"), std::string::npos) << p.out;
}

} // namespace
