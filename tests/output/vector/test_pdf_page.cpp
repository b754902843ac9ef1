// What a PDF page holds: the operators that paths, fills, line
// attributes, colours, rectangles, characters, clipping and placed images
// write into the content stream, and what the close adds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/pdf.h"
#include "output/vector/test_pdf_support.h"

using namespace pdftest;

namespace {

// Sends short call sequences to the PDF device and compares the lines they leave in the content
// stream with fixed lists. cases() is the table; ContentOperators makes a new plot for each entry,
// so no state passes between cases, and compares what follows a mark line, which keeps the set-up
// operators out. The last argument of qqpdf2 selects the operation, such as 3 for a move and 2 for
// a draw. The second test compares the whole stream, because its subject is what the plot start
// writes.
constexpr int kHelvetica = 4;

// The size is in tenths of a point (120 gives "12.0 Tf"), the angle in degrees, and the width a
// factor that comes out in percent (0.5 gives "50 Tz").
void character(PlotState *s, int code, double x, double y, int size = 120, int angle = 0, double width = 1.0)
{
    const double a = angle * 3.14159265358979 / 180.0;
    // Six entries in the order of the Tm operands, then the width factor. An angle of 90 gives 0 1
    // -1 0, and 30 gives 0.87 0.50 -0.50 0.87.
    const double m[7] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), x, y, width};
    qqpdf5(s, code, m, angle, kHelvetica, size);
}

// Hands over two opposite corners with operations 16 and 17; operation 18 with 0 then switches the
// clip on. The corners stay stored, so a second 18 needs no new call here.
void clip_rect(PlotState *s, double x1, double y1, double x2, double y2)
{
    qqpdf2(s, x1, y1, 16);
    qqpdf2(s, x2, y2, 17);
}

struct Case {
    const char *name;
    std::function<void(PlotState *)> draw;
    std::vector<std::string> lines;  // after the mark, to the end of the page
};

// The opening q saves the graphics state, so an expected list that contains this block needs a
// matching Q later.
const std::vector<std::string> kClip = {"q", "10.00 20.00 m", "300.00 20.00 l", "300.00 400.00 l", "10.00 400.00 l",
                                        "h W n"};

std::vector<std::string> join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Case> cases()
{
    return {
        {"a dot after a move; a repeated point writes nothing",
         [](PlotState *s) {
             // The dot is a line of about 0.7 centred on the point: 10 - 0.35 = 9.65 to 10.35. The
             // S comes from the close of the plot.
             qqpdf2(s, 10, 10, 3);
             qqpdf2(s, 10, 10, 2);
             qqpdf2(s, 10, 10, 2);
         },
         {"9.65 10 m", "10.35 10 l", "S"}},
        {"draw, draw, colour change",
         [](PlotState *s) {
             qqpdf2(s, 0, 0, 3);
             qqpdf2(s, 100, 0, 2);
             // A tie in the third decimal: 50.125 must round up to 50.13, where rounding half to
             // even would give 50.12.
             qqpdf2(s, 100, 50.125, 2);
             // The path has to be stroked before the new colour is written, or it would be painted
             // in that colour. A last argument of 0 sets the stroke colour (RG), 1 the fill colour
             // (rg).
             qqpdf3(s, 255, 0, 0, 0);
         },
         {"0 0 m", "100 0 l", "100 50.13 l", "S", "1 0 0 RG"}},
        {"a path goes on from its last point after a move to it",
         [](PlotState *s) {
             qqpdf2(s, 1, 2, 3);
             qqpdf2(s, 3, 4, 2);
             // The move strokes the path even though it goes nowhere, so the next draw must write
             // "3 4 m" again.
             qqpdf2(s, 3, 4, 3);
             qqpdf2(s, 5, 6, 2);
         },
         {"1 2 m", "3 4 l", "S", "3 4 m", "5 6 l", "S"}},
        {"polygon fill: no stroke before the next operation",
         [](PlotState *s) {
             qqpdf2(s, 10, 10, 3);
             qqpdf2(s, 50, 10, 2);
             qqpdf2(s, 30, 40, 2);
             // The fill closes the path and uses it up, which is why the line width after it
             // brings no S.
             qqpdf2(s, 0, 0, 5);
             qqpdf2(s, 1, 1, 6);
         },
         {"10 10 m", "50 10 l", "30 40 l", "h", "f*", "1.000 w"}},
        {"a fill without a segment writes nothing",
         [](PlotState *s) {
             qqpdf2(s, 10, 10, 3);
             qqpdf2(s, 0, 0, 5);
         },
         {}},
        {"colours: 0, 255 and fractions with three decimals",
         [](PlotState *s) {
             qqpdf3(s, 255, 128, 0, 1);
             // Components are divided by 255 and held to at most 1: 1 gives 0.004, 254 gives 0.996
             // and 300 gives 1.
             qqpdf3(s, 1, 254, 300, 0);
         },
         {"1 0.502 0 rg", "0.004 0.996 1 RG"}},
        {"rectangles: a zero side becomes 0.708 centred on the point",
         [](PlotState *s) {
             qqpdf4(s, 100, 50, 0, 20);
             // A side need not be exactly zero to be widened: 0.001 becomes 0.708, and y moves
             // down by half of that, 20 - 0.354 = 19.65.
             qqpdf4(s, 10, 20, 30.004, 0.001);
         },
         {"99.65 50.00 0.71 20.00 re", "f", "10.00 19.65 30.00 0.71 re", "f"}},
        {"a rectangle ends an open path first",
         [](PlotState *s) {
             qqpdf2(s, 0, 0, 3);
             qqpdf2(s, 5, 5, 2);
             qqpdf4(s, 1, 2, 3, 4);
         },
         {"0 0 m", "5 5 l", "S", "1.00 2.00 3.00 4.00 re", "f"}},
        {"line attributes",
         [](PlotState *s) {
             qqpdf2(s, 0.5, 0, 6);
             // Join and cap are whole numbers in PDF, so 1.4 and 0.6 both round to 1.
             qqpdf2(s, 1.4, 0, 7);
             qqpdf2(s, 0.6, 0, 8);
             qqpdf2(s, 10, 0, 9);
         },
         {"0.500 w", "1 j", "1 J", "10.000 M"}},
        {"characters share a text object until the size changes",
         [](PlotState *s) {
             character(s, 'A', 100, 200);
             character(s, 'B', 110, 200);
             // Position and rotation go into Tm for each character, but the size belongs to Tf, so
             // a new size starts a new text object.
             character(s, 'C', 120, 200, 140);
         },
         {"BT", "/F5 12.0 Tf", "100 Tz", "1 0 0 1 100.00 200.00 Tm", "(A) Tj", "1 0 0 1 110.00 200.00 Tm", "(B) Tj",
          "ET", "BT", "/F5 14.0 Tf", "100 Tz", "1 0 0 1 120.00 200.00 Tm", "(C) Tj", "ET"}},
        {"escapes and internal codes",
         [](PlotState *s) {
             // Parentheses and the backslash are special in PDF strings and come out as octal
             // escapes: 40 is \50, 41 is \51, 92 is \134. Codes 200 and 10 become \40, a space.
             for (int code : {40, 41, 92, 130, 127, 187, 200, 10}) character(s, code, 1, 2);
         },
         {"BT", "/F5 12.0 Tf", "100 Tz", "1 0 0 1 1.00 2.00 Tm", "(\\50) Tj", "1 0 0 1 1.00 2.00 Tm", "(\\51) Tj",
          "1 0 0 1 1.00 2.00 Tm", "(\\134) Tj", "1 0 0 1 1.00 2.00 Tm", "(\\344) Tj", "1 0 0 1 1.00 2.00 Tm",
          "(\\304) Tj", "1 0 0 1 1.00 2.00 Tm", "(\\251) Tj", "1 0 0 1 1.00 2.00 Tm", "(\\40) Tj",
          "1 0 0 1 1.00 2.00 Tm", "(\\40) Tj", "ET"}},
        {"turned characters; a new width factor opens a new text object",
         [](PlotState *s) {
             character(s, 'x', 5, 6, 95, 90);
             character(s, 'y', 5, 6, 95, 30);
             character(s, 'z', 5, 6, 95, 0, 0.5);
         },
         {"BT", "/F5 9.5 Tf", "100 Tz", "0 1 -1 0 5.00 6.00 Tm", "(x) Tj", "0.87 0.50 -0.50 0.87 5.00 6.00 Tm",
          "(y) Tj", "ET", "BT", "/F5 9.5 Tf", "50 Tz", "1 0 0 1 5.00 6.00 Tm", "(z) Tj", "ET"}},
        {"a character ends a path; a page operation ends the text",
         [](PlotState *s) {
             qqpdf2(s, 0, 0, 3);
             qqpdf2(s, 5, 5, 2);
             character(s, 'a', 1, 1);
             // Path operators may not stand inside a text object, so ET has to come before "7 8
             // m".
             qqpdf2(s, 7, 8, 3);
             qqpdf2(s, 9, 8, 2);
         },
         {"0 0 m", "5 5 l", "S", "BT", "/F5 12.0 Tf", "100 Tz", "1 0 0 1 1.00 1.00 Tm", "(a) Tj", "ET",
          "7 8 m", "9 8 l", "S"}},
        {"clip on twice; the close ends the clip",
         [](PlotState *s) {
             clip_rect(s, 10, 20, 300, 400);
             qqpdf2(s, 0, 0, 18);
             qqpdf3(s, 0, 0, 255, 0);
             // Switching on again first ends the old clip. Q brings back the state from before q,
             // so colours and line attributes set since then must be written again before the next
             // q.
             qqpdf2(s, 0, 0, 18);
         },
         join({kClip, {"0 0 1 RG", "Q", "0 0 1 RG", "0 0 0 rg", "0.709 w", "2 J", "2 j"}, kClip, {"Q"}})},
        {"clip off takes fill colour and line attributes back after Q",
         [](PlotState *s) {
             clip_rect(s, 10, 20, 300, 400);
             qqpdf2(s, 0, 0, 18);
             qqpdf3(s, 255, 0, 0, 1);
             qqpdf3(s, 0, 255, 0, 0);
             qqpdf2(s, 2, 0, 6);
             qqpdf2(s, 1, 0, 8);
             qqpdf2(s, 0, 0, 7);
             qqpdf2(s, 4, 0, 9);
             qqpdf2(s, 1, 0, 18);
             // The clip is already off here, so nothing is written; a second Q would have no q to
             // match.
             qqpdf2(s, 1, 0, 18);
         },
         join({kClip,
               {"1 0 0 rg", "0 1 0 RG", "2.000 w", "1 J", "0 j", "4.000 M", "Q", "0 1 0 RG", "1 0 0 rg", "2.000 w",
                "1 J", "0 j", "4.000 M"}})},
        {"a placed image",
         [](PlotState *s) {
             const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
             qqpdf2(s, 1, 0, 15);
             // Cut to whole numbers this is 2 x 1 pixels, which fits the 6 bytes of RGB data;
             // rounding 2.9 up would call for 9.
             qqpdf2(s, 2.9, 1.2, 10);
             qqpdf7(s, rgb, 6);
             qqpdf2(s, 0, 0, 11);
             // The steps build up one q ... Q block: 11 opens it, 12 translates, 13 turns, and 14
             // scales, draws the image and closes it.
             qqpdf2(s, 10, 20, 12);
             qqpdf2(s, 0, 0, 13);
             qqpdf2(s, 30, 40, 14);
             qqpdf2(s, 0, 0, 15);
         },
         {"q", "1 0 0 1 10.00 20.00 cm", "0 1 -1 0 0 0 cm", "30.00 0 0 40.00 0 0 cm", "/Image1 Do", "Q"}},
        {"only the end of an image is taken while its rows are written",
         [](PlotState *s) {
             const unsigned char rgb[3] = {1, 2, 3};
             qqpdf2(s, 1, 1, 10);
             // From here to the character, the calls fall between the image's start and its end
             // and must leave no trace on the page.
             qqpdf2(s, 5, 5, 2);
             qqpdf3(s, 9, 9, 9, 1);
             qqpdf4(s, 1, 1, 1, 1);
             character(s, 'a', 1, 1);
             qqpdf7(s, rgb, 3);
             qqpdf2(s, 0, 0, 11);
             qqpdf2(s, 30, 40, 14);
         },
         {"q", "30.00 0 0 40.00 0 0 cm", "/Image1 Do", "Q"}},
        {"placement without an image writes nothing",
         [](PlotState *s) {
             qqpdf2(s, 0, 0, 11);
             qqpdf2(s, 10, 20, 12);
             qqpdf2(s, 0, 0, 13);
             qqpdf2(s, 30, 40, 14);
         },
         {}},
        {"unknown operations only end the path",
         [](PlotState *s) {
             qqpdf2(s, 0, 0, 3);
             qqpdf2(s, 1, 1, 2);
             qqpdf2(s, 0, 0, 99);
         },
         {"0 0 m", "1 1 l", "S"}},
    };
}

TEST(PdfPage, ContentOperators)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Plot p;
        make_plot(p, nullptr, [&](PlotState *s) {
            mark(s);
            c.draw(s);
        });
        expect_valid(p);
        // A failed ASSERT inside expect_valid returns from that function alone, so the test has to
        // check for itself before it uses the document.
        if (!p.doc.ok) continue;
        const std::vector<int> pages = p.doc.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(lines_after_mark(p.doc.page_content(pages[0])), c.lines);
    }
}

TEST(PdfPage, BlackBackgroundFillsThePage)
{
    Plot p;
    // The scrmod setting that the colour routines make (a black background).
    make_plot(p, [] { qqgglb()->screen_mode_request = 0; }, nullptr);
    expect_valid(p);
    if (!p.doc.ok) return;
    // The page of 553 x 782 points is filled up to its unrounded size;
    // then the plot start selects its colour and line width.
    EXPECT_EQ(split_lines(p.doc.page_content(p.doc.pages()[0])),
              (std::vector<std::string>{"0.709 w", "2 J", "2 j", "0 0 0 rg", "0.00 0.00 553.76 782.86 re", "f",
                                        "1 1 1 RG", "1 1 1 rg", "0.709 w"}));
}

} // namespace
