// The SVG writer: the exact bytes of the head, the groups, polylines,
// rectangles and characters; whole plots read by xmllint and librsvg, the
// shared seam drawing against its PostScript rendering, and texts in the
// standard fonts read back as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "output/vector/doc_plot_support.h"
#include "output/vector/svg.h"
#include "support/capture.h"
#include "support/locale.h"
#include "support/page_render.h"
#include "support/seam_shapes.h"
#include "support/text_plot.h"
#include "vexlar.h"

using namespace doctest;

namespace {

// Exercises the SVG writer at two levels. The SvgWriter tests call the qqsvg functions directly on
// a PlotState, whose svg fields (buffered path, open group, pen width, font) decide what the next
// call writes, and compare the text left behind. The SvgPlot tests run complete plots through
// make_doc_plot, check exit code, messages and document text, and some hand the file to external
// programs. A test that needs a missing program or locale skips at that point, so checks placed
// before it still count.
const char *const kRsvg = "/usr/bin/rsvg-convert";
const char *const kPdftotext = "/usr/bin/pdftotext";

// A document begun without its head: the calls of a test are all there is.
struct SvgPlot : TextPlot {
    // The 0.5 is the number of user units per plot unit, so text placed at plot position 100, 200
    // comes out at 50.00, 100.00. Group state 0 means that no group is open, which is why the
    // first stroke of a case has to write its group tag.
    SvgPlot() : TextPlot(DEV_SVG, 0.5)
    {
        PlotState *s = state();
        svg_path_start(s);
        s->svg_group_state = 0;
        s->svg_pen_width = 1.0;
        plain_text(s);
    }
    // Pairs with svg_path_start in the constructor. The cases on this fixture do not send
    // PATH_END, which is the call that drops the buffer in a finished document.
    ~SvgPlot() { svg_path_free(state()); }
};

// These helpers pass user units, which the writer prints unconverted: 3.5 stays 3.5. The
// characters of qqsvg5 differ, as they are given in plot units.
void move(PlotState *s, double x, double y) { qqsvg2(s, x, y, PATH_MOVE); }
void draw(PlotState *s, double x, double y) { qqsvg2(s, x, y, PATH_DRAW); }
// The zeros are placeholders. A flush does not take them as a position, as the case that draws on
// after a flush shows.
void flush(PlotState *s) { qqsvg2(s, 0, 0, PATH_FLUSH); }

// The stroke group that matches the state set by SvgPlot: black, and pen width 1.0 printed with
// three decimals.
const std::string kBlackGroup = "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n";

// " x, y" pairs of the points i = first..last of (i, 2i), five to a line.
std::string points(int first, int last)
{
    // The break is counted from first, not from the value of i, so points(100, 150) breaks after
    // 104. No break follows the last point: points(1, 5) ends in 5, 10 and the closing quote comes
    // on the same line, while points(1, 6) puts 6, 12 on a second line.
    std::string out;
    for (int i = first; i <= last; ++i) {
        out += " " + std::to_string(i) + ", " + std::to_string(2 * i);
        if ((i - first + 1) % 5 == 0 && i < last) out += "\n";
    }
    return out;
}

TEST(SvgWriter, HeadAndEnd)
{
    // Pins the clock that the head prints, so the date line can be compared byte for byte.
    setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
    // Uses TextPlot and not SvgPlot because PATH_HEAD itself has to set up the path buffer and the
    // pen and group state checked below.
    TextPlot p(DEV_SVG, 0.5);
    PlotState *s = p.state();
    // The arguments are the largest coordinates, so the document is one unit larger each way: 852
    // x 602 gives width 853 and height 603.
    qqsvg2(s, 852, 602, PATH_HEAD);
    ASSERT_NE(s->svg_path_x, nullptr);
    // Both coordinate arrays lie in one block, with y starting kSvgPathPoints after x.
    EXPECT_EQ(s->svg_path_y, s->svg_path_x + kSvgPathPoints);
    EXPECT_EQ(s->svg_pen_width, 1.0);
    EXPECT_EQ(s->svg_group_state, 0);
    move(s, 1, 2);
    draw(s, 3, 4);
    // No flush comes before the end, so PATH_END has to write the buffered line, close the open
    // group, close the document and drop the buffer, in that order.
    qqsvg2(s, 0, 0, PATH_END);
    EXPECT_EQ(s->svg_path_x, nullptr);
    EXPECT_EQ(p.text(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n"
                        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n"
                        "  \"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n"
                        "<!-- Created by VEXLAR (Vexlar plotting library)\n"
                        "Version: 11.5\n"
                        "Date   : 02.01.2026 03:04:05\n"
                        "-->\n"
                        "<svg width=\"853\" height=\"603\"\n"
                        "  xmlns=\"http://www.w3.org/2000/svg\"\n"
                        "  xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
                        "\n" +
                            kBlackGroup +
                            "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n"
                            "</g>\n"
                            "</svg>\n");
}

// Each case gives a name, the calls and the complete text expected from them, so an extra or
// missing group tag fails as surely as a wrong coordinate.
TEST(SvgWriter, Strokes)
{
    expect_call_cases<SvgPlot>({
        {"two points give a line",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3.5, 4.25);
             flush(s);
         },
         kBlackGroup + "<line x1=\"1\" y1=\"2\" x2=\"3.5\" y2=\"4.25\"/>\n"},
        {"five points give a polyline on two lines",
         [](PlotState *s) {
             // The move supplies the first point and the loop the other four, which fills exactly
             // one line of five pairs.
             move(s, 1, 2);
             for (int i = 2; i <= 5; ++i) draw(s, i, 2 * i);
             flush(s);
         },
         kBlackGroup + "<polyline points=\"\n" + points(1, 5) + "\"/>\n"},
        {"the sixth point starts a new line",
         [](PlotState *s) {
             move(s, 1, 2);
             for (int i = 2; i <= 6; ++i) draw(s, i, 2 * i);
             flush(s);
         },
         kBlackGroup + "<polyline points=\"\n" + points(1, 6) + "\"/>\n"},
        {"a move after a move writes nothing for the single point",
         [](PlotState *s) {
             // The second move ends the path begun by the first. Neither path has two points, so
             // no element is written, but the group has already been opened and stays in the text.
             move(s, 1, 2);
             move(s, 3, 4);
             flush(s);
         },
         kBlackGroup},
        {"a draw after a flush starts at the last point",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             flush(s);
             // The flush empties the buffer but keeps 3, 4 as the current point, so this draw
             // needs no new move.
             draw(s, 5, 6);
             flush(s);
         },
         kBlackGroup + "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n" +
             "<line x1=\"3\" y1=\"4\" x2=\"5\" y2=\"6\"/>\n"},
        {"150 points: 100, then 51 from the 100th",
         [](PlotState *s) {
             move(s, 1, 2);
             // A full polyline of 100 points is written while drawing goes on. Point 100 is
             // repeated as the start of the next one, or the curve would have a gap; the second
             // polyline thus holds points 100 to 150, which are 51.
             for (int i = 2; i <= 150; ++i) draw(s, i, 2 * i);
             flush(s);
         },
         kBlackGroup + "<polyline points=\"\n" + points(1, 100) + "\"/>\n<polyline points=\"\n" + points(100, 150) +
             "\"/>\n"},
        {"a colour change ends the group",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             // The buffered line belongs to the old colour and must be written before the group
             // closes. Each component becomes two hex digits with a leading zero: 255, 16, 1 gives
             // ff1001.
             qqsvg3(s, 255, 16, 1);
             move(s, 5, 6);
             draw(s, 7, 8);
             flush(s);
         },
         kBlackGroup + "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n</g>\n" +
             "<g fill=\"none\" stroke=\"#ff1001\" stroke-width=\"1.000\">\n" +
             "<line x1=\"5\" y1=\"6\" x2=\"7\" y2=\"8\"/>\n"},
        {"a width ends the group and the line",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             // PATH_WIDTH carries the width in the x argument. It writes the pending line with the
             // old width and closes the group, but the current point 3, 4 survives and starts the
             // next line.
             qqsvg2(s, 2.5, 0, PATH_WIDTH);
             draw(s, 5, 6);
             flush(s);
         },
         kBlackGroup + "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n</g>\n" +
             "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"2.500\">\n" +
             "<line x1=\"3\" y1=\"4\" x2=\"5\" y2=\"6\"/>\n"},
        {"a rectangle follows the stroke still buffered",
         [](PlotState *s) {
             move(s, 1, 2);
             draw(s, 3, 4);
             // The arguments are x, y, width and height in user units, then red, green and blue.
             // Writing the pending stroke first keeps the painting order, since later SVG elements
             // cover earlier ones. The rectangle sits in the open stroke group and overrides its
             // fill and stroke.
             qqsvg4(s, 10, 20, 30.5, 40, 0, 128, 255);
         },
         kBlackGroup + "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n" +
             "<rect x=\"10.00\" y=\"20.00\" width=\"30.50\" height=\"40.00\"\n fill=\"#0080ff\" stroke=\"none\"/>\n"},
        {"groups open once and close once",
         [](PlotState *s) {
             // An argument of 1 asks for a stroke group and 0 for none. Repeating either request
             // writes nothing, so tags stay balanced however often callers ask.
             qqsvg1(s, 1);
             qqsvg1(s, 1);
             qqsvg1(s, 0);
             qqsvg1(s, 0);
         },
         kBlackGroup + "</g>\n"},
    });
}

// Widths the device draws are plot units converted to user units like the
// coordinates (0.5 here), at least one user unit; emulated widths are one.
TEST(SvgWriter, StrokeWidthsInUserUnits)
{
    // At 0.5 user units per plot unit, linwid(20) gives 10.000 and penwid(7.5) gives 3.750, while
    // linwid(1) would give 0.5 and is raised to 1.000.
    struct Case {
        const char *name;
        std::function<void()> width;
        int hardware;
        const char *want;
    } cases[] = {
        {"linwid(20)", [] { linwid(20); }, 1, "10.000"},
        {"linwid(40)", [] { linwid(40); }, 1, "20.000"},
        {"linwid(1) keeps one user unit", [] { linwid(1); }, 1, "1.000"},
        {"penwid(7.5)", [] { penwid(7.5); }, 1, "3.750"},
        {"penwid(0.5) keeps one user unit", [] { penwid(0.5); }, 1, "1.000"},
        {"linwid(20) emulated by the pipeline", [] { linwid(20); }, 0, "1.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SvgPlot p;
        PlotState *s = p.state();
        // Set before the width call, so that the choice between a device width and an emulated one
        // is made with this value in force.
        s->line_hardware_width = static_cast<uint8_t>(c.hardware);
        c.width();
        move(s, 1, 2);
        draw(s, 3, 4);
        flush(s);
        const std::string text = p.text();
        EXPECT_NE(text.find(std::string("stroke-width=\"") + c.want + "\">"), std::string::npos) << text;
        // A negative line_width marks a width left to the device. Under emulation it must not be
        // negative, or the line would not be widened by the pipeline.
        EXPECT_EQ(s->line_width < 0, c.hardware == 1) << "the device draws the width";
    }
}

TEST(SvgWriter, Characters)
{
    // The group expected for the font, height and colour that SvgPlot leaves in the state; the
    // cases that keep these settings share it.
    const std::string times = "<g font-family=\"Times\" font-weight=\"normal\" font-style=\"normal\"\n"
                              "font-size=\"22\" stroke=\"none\" fill=\"#000000\">\n";
    expect_call_cases<SvgPlot>({
        {"red Helvetica-Bold after strokes",
         [](PlotState *s) {
             // The colour set here serves both kinds of group: as stroke for the line and as fill
             // for the characters.
             qqsvg3(s, 255, 0, 0);
             move(s, 1, 2);
             draw(s, 3, 4);
             s->font_ps_index = 5;
             // No flush is needed before text: the first character writes the pending line, closes
             // the stroke group and opens a font group. The second has the same font and size and
             // joins that group.
             qqsvg5(s, 'A', 100, 200, 20);
             qqsvg5(s, 'b', 120, 200, 20);
         },
         "<g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1.000\">\n"
         "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n</g>\n"
         "<g font-family=\"Helvetica\" font-weight=\"bold\" font-style=\"normal\"\n"
         "font-size=\"22\" stroke=\"none\" fill=\"#ff0000\">\n"
         "<text x=\"50.00\" y=\"100.00\">A</text>\n<text x=\"60.00\" y=\"100.00\">b</text>\n"},
        {"text at 90 degrees",
         [](PlotState *s) {
             // The angle is kept together with its sine and cosine, so a case that sets one by
             // hand must set all three. The sign is reversed in the output because y runs
             // downwards in SVG and a positive rotation there turns clockwise.
             s->text_angle = 90;
             s->text_angle_sin = 1;
             s->text_angle_cos = 0;
             qqsvg5(s, 'A', 100, 200, 20);
         },
         times + "<text x=\"50.00\" y=\"100.00\" transform=\"rotate(-90 50.00 100.00)\">A</text>\n"},
        {"text at 30 degrees turns about its reference point",
         [](PlotState *s) {
             s->text_angle = 30;
             s->text_angle_sin = 0.5;
             // The cosine of 30 degrees. The reference point stays at 50.00, 100.00 because the
             // rotation is written about that same point.
             s->text_angle_cos = std::sqrt(0.75);
             qqsvg5(s, 'A', 100, 200, 20);
         },
         times + "<text x=\"50.00\" y=\"100.00\" transform=\"rotate(-30 50.00 100.00)\">A</text>\n"},
        {"another font opens another group",
         [](PlotState *s) {
             qqsvg5(s, 'A', 100, 200, 20);
             // A change of font index must close the font group, since the family is an attribute
             // of the group and not of the single character.
             s->font_ps_index = 34;
             qqsvg5(s, 'a', 100, 200, 20);
             s->font_ps_index = 20;
             // Font size is a group attribute too: height 60 gives 44 where the fixture's height
             // gives 22.
             s->text_height = 60;
             qqsvg5(s, 'c', 100, 200, 20);
         },
         times + "<text x=\"50.00\" y=\"100.00\">A</text>\n</g>\n" +
             "<g font-family=\"Symbol\" font-weight=\"normal\" font-style=\"normal\"\n"
             "font-size=\"22\" stroke=\"none\" fill=\"#000000\">\n<text x=\"50.00\" y=\"100.00\">a</text>\n</g>\n" +
             "<g font-family=\"Courier\" font-weight=\"normal\" font-style=\"oblique\"\n"
             "font-size=\"44\" stroke=\"none\" fill=\"#000000\">\n<text x=\"50.00\" y=\"100.00\">c</text>\n"},
        {"a line after text opens a stroke group",
         [](PlotState *s) {
             qqsvg5(s, 'A', 100, 200, 20);
             // The line is only buffered here. When it is written, the text group has to be closed
             // first, as it carries a fill and no stroke.
             move(s, 1, 2);
             draw(s, 3, 4);
             flush(s);
         },
         times + "<text x=\"50.00\" y=\"100.00\">A</text>\n</g>\n" + kBlackGroup +
             "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>\n"},
        {"a raised character in fixed-width text",
         [](PlotState *s) {
             // Raised by 10 across the text, and centred in its cell of
             // (30 - 1) x 0.6 x 1 x 1 = 17.4 units: moved by 3.7.
             s->text_raise_offset = 10;
             s->text_cur_fixed = 1;
             s->text_cur_fixed_value = 0.6;
             s->text_fixed_pitch_factor = 1;
             s->text_cur_width_factor = 1;
             // The last argument is the character's own width of 10. The cell leaves 17.4 - 10 =
             // 7.4 units free, half of it on each side, so x is 103.7 x 0.5 = 51.85. The raise
             // gives y as (200 - 10) x 0.5 = 95.00.
             qqsvg5(s, 'A', 100, 200, 10);
         },
         times + "<text x=\"51.85\" y=\"95.00\">A</text>\n"},
    });
}

// Text under a clipping window narrower than the page is written in a group
// that clips it to that window, as the kernel clips lines and areas.
TEST(SvgWriter, ClippedCharacters)
{
    // Left without its closing bracket, so that a case can append either the bracket or the
    // clip-path attribute.
    const std::string group = "<g font-family=\"Times\" font-weight=\"normal\" font-style=\"normal\"\n"
                              "font-size=\"22\" stroke=\"none\" fill=\"#000000\"";
    // The window 100..300 x 200..260 at 0.5 user units per plot unit.
    const std::string clip1 = "<clipPath id=\"vxclip1\">\n<rect x=\"50.00\" y=\"100.00\" width=\"101.00\" "
                              "height=\"31.00\"/>\n</clipPath>\n";
    // The window as clpwin sets it, and the page as clpbor("PAGE") does.
    const auto window = [](PlotState *s, int x1, int y1, int x2, int y2) {
        // The window fields and the device call are set together, with the last argument 0 for a
        // window and 1 for the whole page.
        s->clip_window[0] = x1;
        s->clip_window[1] = y1;
        s->clip_window[2] = x2;
        s->clip_window[3] = y2;
        qqhwclp(s, x1, y1, x2, y2, 0);
    };
    const auto page = [](PlotState *s) {
        s->clip_window[0] = s->clip_window[1] = 0;
        s->clip_window[2] = s->page_width;
        s->clip_window[3] = s->page_height;
        qqhwclp(s, 0, 0, s->page_width, s->page_height, 1);
    };
    const std::string a = "<text x=\"50.00\" y=\"100.00\">A</text>\n";
    expect_call_cases<SvgPlot>({
        {"the whole page clips nothing", [](PlotState *s) { qqsvg5(s, 'A', 100, 200, 20); }, group + ">\n" + a},
        {"a window: the clip path, then the group that takes it; more text keeps the group",
         [&](PlotState *s) {
             // The clip rectangle is the span in user units plus one: (300 - 100) x 0.5 + 1 =
             // 101.00 wide and (260 - 200) x 0.5 + 1 = 31.00 high.
             window(s, 100, 200, 300, 260);
             qqsvg5(s, 'A', 100, 200, 20);
             qqsvg5(s, 'A', 100, 200, 20);
         },
         clip1 + group + " clip-path=\"url(#vxclip1)\">\n" + a + a},
        {"another window ends the group and numbers the next clip path; the page clips nothing again",
         [&](PlotState *s) {
             window(s, 100, 200, 300, 260);
             qqsvg5(s, 'A', 100, 200, 20);
             // Each new window takes the next number, since ids must be unique within an XML
             // document. The old group is closed before the new clip path is written. Here the
             // size is 2969 x 0.5 + 1 = 1485.50 by 1000 x 0.5 + 1 = 501.00.
             window(s, 0, 0, 2969, 1000);
             qqsvg5(s, 'A', 100, 200, 20);
             // Back on the full page, the clipped group must still be ended, or this character
             // would be cut by the previous window.
             page(s);
             qqsvg5(s, 'A', 100, 200, 20);
         },
         clip1 + group + " clip-path=\"url(#vxclip1)\">\n" + a + "</g>\n" +
             "<clipPath id=\"vxclip2\">\n<rect x=\"0.00\" y=\"0.00\" width=\"1485.50\" height=\"501.00\"/>\n"
             "</clipPath>\n" +
             group + " clip-path=\"url(#vxclip2)\">\n" + a + "</g>\n" + group + ">\n" + a},
    });
}

TEST(SvgWriter, CharacterCodes)
{
    // The bytes are Latin-1, in agreement with the encoding named in the head: code 130 becomes
    // e4. A double quote needs no escape in element content, and codes such as 7, 187 and 200 come
    // out as a blank.
    struct Case {
        int code;
        std::string want;
    } cases[] = {
        {'A', "A"},     {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "\""},
        {130, "\xe4"},  {127, "\xc4"},  {186, "\xbf"}, {187, " "},    {200, " "},
        {7, " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        SvgPlot p;
        PlotState *s = p.state();
        // Pretends that a text group for font 0 is already open, so that qqsvg5 writes the text
        // element alone and each comparison covers just the character.
        s->svg_group_state = 2;
        s->svg_group_font = 0;
        qqsvg5(s, c.code, 0, 0, 0);
        EXPECT_EQ(p.text(), "<text x=\"0.00\" y=\"0.00\">" + c.want + "</text>\n");
    }
}

// ---- Whole plots ---------------------------------------------------------------------

// Lines and widths, the seam drawing, and texts in three standard fonts.
void full_page(PlotState *s)
{
    draw_seam_shapes(s, 20.0);
    linwid(5);
    // The last argument of xjdraw is the pen: 3 moves to the point and 2 draws to it.
    xjdraw(s, 300, 1800, 3);
    xjdraw(s, 900, 1500, 2);
    xjdraw(s, 1200, 1800, 2);
    linwid(1);
    psfont("Helvetica-Bold");
    height(60);
    color("RED");
    // The ampersand and the angle brackets must be escaped for the document to stay well-formed.
    messag("Red & <bold>", 1500, 1500);
    psfont("Times-Roman");
    angle(90);
    color("BLUE");
    messag("Up", 2700, 1900);
    // Only the two letters of the text before this are turned, and a test below counts exactly two
    // rotations.
    angle(0);
    psfont("Courier");
    height(40);
    messag("Fixed 100%", 1500, 1800);
}

TEST(SvgPlot, DocumentIsReadByXmllintAndLibrsvg)
{
    DocPlot p;
    // The fourth argument prepares the state before the plot and the fifth draws on the page;
    // either may be null.
    make_doc_plot(p, "SVG", "plot.svg", nullptr, full_page);
    ASSERT_EQ(p.exit_code, 0) << p.out;
    EXPECT_EQ(p.out.find("<<<< Warning"), std::string::npos) << p.out;
    // The closing text is 5 + 7 = 12 bytes long, so finding it at size - 12 means that nothing
    // follows it.
    EXPECT_EQ(p.text.rfind("</g>\n</svg>\n"), p.text.size() - 12);
    // The white page is not painted.
    EXPECT_EQ(p.text.find("<rect x=\"0.00\" y=\"0.00\""), std::string::npos);
    EXPECT_EQ(count_of(p.text, "<g "), count_of(p.text, "</g>"));
    // linwid(5): five plot units of 0.2868 user units each.
    EXPECT_NE(p.text.find("stroke-width=\"1.434\""), std::string::npos);
    EXPECT_NE(p.text.find(">&amp;</text>"), std::string::npos);
    EXPECT_EQ(count_of(p.text, " transform=\"rotate(-90 "), 2) << "the turned text";
    EXPECT_EQ(p.text.find(" rotate=\""), std::string::npos);
    // The XML check comes before the test for rsvg-convert, because a skip leaves the function at
    // once.
    if (have_xmllint()) EXPECT_EQ(xmllint_errors(p.path), "");
    if (!have_program(kRsvg)) GTEST_SKIP() << "rsvg-convert missing";
    int rc = -1;
    const std::string out = run_command(std::string(kRsvg) + " -o " + p.dir + "/plot.png " + p.path, &rc);
    EXPECT_EQ(rc, 0) << out;
}

TEST(SvgPlot, PageThatIsNotWhiteIsPaintedBlack)
{
    DocPlot p;
    make_doc_plot(p, "SVG", "plot.svg", [] { qqgglb()->screen_mode_request = 0; }, nullptr);
    ASSERT_EQ(p.exit_code, 0) << p.out;
    // The first blank line ends the head, so the comparison starts after both newlines and does
    // not depend on the date or the page size in the head.
    const std::size_t body = p.text.find("\n\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(p.text.substr(body + 2), kBlackGroup +
                                           "<rect x=\"0.00\" y=\"0.00\" width=\"852.00\" height=\"602.00\"\n"
                                           " fill=\"#000000\" stroke=\"none\"/>\n</g>\n</svg>\n");
}

// Both text documents write their numbers without the locale.
TEST(SvgPlot, NumbersIgnoreADecimalCommaLocale)
{
    struct Case {
        const char *device, *file, *wide;
    } cases[] = {{"SVG", "plot.svg", "stroke-width=\"1.434\""}, {"IPE", "plot.ipe", " pen=\"1.417\""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        DocPlot p;
        const std::string dir = make_temp_dir();
        bool no_locale = false;
        // The locale is switched in the set-up step, so it is already in force when the document
        // is begun and its numbers are written.
        make_doc_plot(p, c.device, c.file, [&] { no_locale = !use_decimal_comma_locale(dir); }, full_page);
        std::error_code ec;
        // Removed before the skip below, which would otherwise return and leave the directory
        // behind.
        std::filesystem::remove_all(dir, ec);
        if (no_locale) GTEST_SKIP() << "no locale with a decimal comma";
        ASSERT_EQ(p.exit_code, 0) << p.out;
        // Commas that separate coordinates are followed by a blank, as in 1, 2, so only a decimal
        // comma puts a digit on both sides.
        EXPECT_FALSE(std::regex_search(p.text, std::regex("[0-9],[0-9]"))) << p.text.substr(0, 2000);
        EXPECT_NE(p.text.find(c.wide), std::string::npos);
    }
}

TEST(SvgPlot, FileThatCannotBeWrittenGivesWarning36)
{
    DocPlot p;
    make_doc_plot(p, "SVG", "plot.svg", nullptr, [](PlotState *s) {
        // The plot's own file is closed first, as its pointer is overwritten next. Writes to
        // /dev/full fail with a full-disk error, and since stdio buffers its output, the failure
        // can show up long after the call that caused it.
        std::fclose(s->file_plot_stream);
        s->file_plot_stream = std::fopen("/dev/full", "w");
        // Every seventh point is a move, starting with i = 0, so the path has a start and the
        // writer puts out many separate strokes. However many of these writes fail, the warning
        // must appear once.
        for (int i = 0; i < 2000; ++i) xjdraw(s, i, i % 100, i % 7 == 0 ? 3 : 2);
    });
    EXPECT_EQ(count_of(p.out, "Warning 36: File error in vxlfin!"), 1) << p.out;
}

// librsvg smooths edges: each pixel is taken as the nearest colour of the
// drawing (white, black, red, green, blue, cyan).
void snap_to_drawing_colours(Picture &p)
{
    static const unsigned char kColours[6][3] = {{255, 255, 255}, {0, 0, 0},   {255, 0, 0},
                                                 {0, 255, 0},     {0, 0, 255}, {0, 255, 255}};
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        // The start distance exceeds the largest possible one, 3 x 255 = 765. On a tie the earlier
        // colour stays. Mid grey (128, 128, 128) is 381 from white and 384 from black, so it
        // becomes white.
        int best = 0, best_d = 1 << 30;
        for (int k = 0; k < 6; ++k) {
            const int d = std::abs(p.rgb[i] - kColours[k][0]) + std::abs(p.rgb[i + 1] - kColours[k][1]) +
                          std::abs(p.rgb[i + 2] - kColours[k][2]);
            if (d < best_d) best = k, best_d = d;
        }
        for (int c = 0; c < 3; ++c) p.rgb[i + c] = kColours[best][c];
    }
}

// White over the rectangle x1..x2, y1..y2.
void blank(Picture &p, int x1, int y1, int x2, int y2)
{
    // Both ends are inclusive and cut to the picture, so callers may pass edges that are negative
    // or past the last row or column.
    for (int y = std::max(0, y1); y <= y2 && y < p.height; ++y)
        for (int x = std::max(0, x1); x <= x2 && x < p.width; ++x) {
            // Widened before the multiplication, so that a large picture cannot overflow int; each
            // pixel takes three bytes.
            unsigned char *q = p.rgb.data() + (static_cast<std::size_t>(y) * p.width + x) * 3;
            q[0] = q[1] = q[2] = 255;
        }
}

// The seam drawing rendered by librsvg and its PostScript twin by
// Ghostscript. PostScript fits the landscape page onto A4 at 0.26334
// points per plot unit, 782 x 553 points at the paper's lower left corner;
// a canvas of 783 x 554 pixels gives the SVG nearly the same scale at 72
// pixels per inch.
TEST(SvgPlot, SeamDrawingMatchesPostScript)
{
    if (!have_program(kRsvg) || !have_program(kGs)) GTEST_SKIP() << "rsvg-convert or gs missing";
    DocPlot svg;
    make_doc_plot(svg, "SVG", "plot.svg", [] {
        PlotState *s = qqgglb();
        s->win_place_mode = 2;
        s->win_user_width = 783;
        s->win_user_height = 554;
    }, [](PlotState *s) { draw_seam_shapes(s, 20.0); });
    ASSERT_EQ(svg.exit_code, 0) << svg.out;
    DocPlot ps;
    make_doc_plot(ps, "PS", "plot.ps", [] { hworig(0, 0); }, [](PlotState *s) { draw_seam_shapes(s, 20.0); });
    ASSERT_EQ(ps.exit_code, 0) << ps.out;
    int rc = -1;
    const std::string png = svg.dir + "/plot.png";
    // The document does not paint a white page, so the background has to be given here or it would
    // stay transparent in the PNG.
    const std::string out = run_command(std::string(kRsvg) + " -b white -f png -o " + png + " " + svg.path, &rc);
    ASSERT_EQ(rc, 0) << out;
    Picture a, b;
    ASSERT_TRUE(read_png_picture(png, &a));
    ASSERT_TRUE(render_ps(ps.path, &b));
    ASSERT_EQ(a.width, 783);
    ASSERT_EQ(a.height, 554);
    snap_to_drawing_colours(a);
    // Counted before the area around the triangle is blanked: the comparison below cannot notice a
    // triangle that is missing altogether.
    long cyan = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) cyan += a.at(x, y)[0] == 0 && a.at(x, y)[1] == 255 && a.at(x, y)[2] == 255;
    EXPECT_GT(cyan, 1000) << "the triangle is drawn";
    // The triangle is cut by a clipping rectangle that the device takes
    // (qqhwclp); the SVG writer has no clipping of its own, so the region
    // around that rectangle is left out of the comparison.
    const Picture turned = turned_back(a);
    Picture upright = turned;
    // With r near 0.2634 the blanked area is columns 218 to 555 and rows -3 to 472; blank cuts off
    // what lies outside the picture. The three extra pixels on each side take in smoothed edges
    // and rounding.
    const double r = 782.0 / 2969;
    // Plot (x, y) is at column y r, row 782 - x r of the turned picture.
    const int left = static_cast<int>(0.4 * 2099 * r) - 3, right = static_cast<int>(2099 * r) + 3;
    const int top = static_cast<int>(782 - 2969 * r) - 3, bottom = static_cast<int>(782 - 0.4 * 2969 * r) + 3;
    blank(upright, left, top, right, bottom);
    // The PostScript page is 842 rows high and the plot sits at its bottom, so the same area lies
    // 842 - 783 = 59 rows lower there. The comparison uses the same shift.
    blank(b, left, top + 842 - upright.height, right, bottom + 842 - upright.height);
    const double m = mismatch(upright, b, 0, 842 - upright.height);
    EXPECT_LT(m, 0.002) << "share of differing pixels";
}

TEST(SvgPlot, TextsInStandardFontsReadBackAsText)
{
    if (!have_program(kRsvg) || !have_program(kPdftotext)) GTEST_SKIP() << "rsvg-convert or pdftotext missing";
    DocPlot p;
    make_doc_plot(p, "SVG", "plot.svg", nullptr, [](PlotState *) {
        psfont("Helvetica");
        height(50);
        messag("Plot & <axes>", 200, 300);
        // The accented letters of the library's codes (130 a umlaut, 133
        // sharp s) in Latin-1.
        psfont("Times-Roman");
        messag("Gr", 200, 600);
        PlotState *s = qqgglb();
        // The two codes go straight to the writer, in the font and size just set and on the same
        // y, with x values that place them after the two letters.
        qqsvg5(s, 130, 300, 600, 25);
        qqsvg5(s, 133, 330, 600, 25);
    });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    if (have_xmllint()) EXPECT_EQ(xmllint_errors(p.path), "");
    int rc = -1;
    const std::string pdf = p.dir + "/plot.pdf";
    std::string out = run_command(std::string(kRsvg) + " -f pdf -o " + pdf + " " + p.path, &rc);
    ASSERT_EQ(rc, 0) << out;
    out = run_command(std::string(kPdftotext) + " -enc UTF-8 " + pdf + " -", &rc);
    ASSERT_EQ(rc, 0) << out;
    // One text element per character: pdftotext may set blanks between
    // them, so the letters are compared without blanks.
    std::string letters;
    // Line ends and the form feed that pdftotext puts after a page are dropped as well, which
    // joins all texts into one string.
    for (char c : out)
        if (c != ' ' && c != '\n' && c != '\f') letters += c;
    EXPECT_NE(letters.find("Plot&<axes>"), std::string::npos) << out;
    // The Latin-1 bytes e4 and df return as the UTF-8 pairs c3 a4 and c3 9f, which shows that the
    // encoding named in the head was honoured.
    EXPECT_NE(letters.find("Gr\xc3\xa4\xc3\x9f"), std::string::npos) << out;
}

} // namespace
