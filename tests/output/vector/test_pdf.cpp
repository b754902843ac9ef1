// The PDF document layer: object order, cross-reference table, pages,
// fonts, images, content streams with and without deflate, the memory
// document (pdfmod, pdfbuf), bookmarks (pdfmrk) and the byte helpers.
// Every document is read back through its cross-reference table and
// checked by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/pdf.h"
#include "output/vector/test_pdf_support.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

using namespace pdftest;

namespace {

// Draws small plots through the library, most of them via make_plot, and compares the PDF that
// comes out with exact text, object numbers and bytes. The lambdas handed to make_plot follow the
// life of a plot: settings that must precede its start, then the drawing, then a flag for deflate,
// then calls such as pdfbuf that need the finished document. Afterwards p.doc holds the parsed
// objects, p.bytes the raw file, and p.out and p.exit_code what the run printed and returned.
// Cases that need their own sequence of start and end calls go through run_in_tempdir_child
// instead, where a returned number reports the result.
const char *const kPdfinfo = "/usr/bin/pdfinfo";
// The library's font number, counted from 0, while the resource names in the file count from 1:
// font 4 is listed as /F5 and font 0 as /F1.
constexpr int kHelvetica = 4;

// Gives an empty string when the document has no page, so a broken document fails the caller's
// comparison instead of indexing an empty list.
std::string first_page_content(const Plot &p)
{
    const std::vector<int> pages = p.doc.pages();
    return pages.empty() ? "" : p.doc.page_content(pages[0]);
}

// ---- Drawing helpers (all in points) -------------------------------------------------

void character(PlotState *s, int code, double x, double y, int size = 120, int angle = 0, double width = 1.0,
               int font = kHelvetica)
{
    // The angle comes in degrees and the matrix needs radians. The first four entries are the
    // rotation, the next two the position and the last the width factor: angle 0 gives 1, 0, 0, 1,
    // and angle 90 gives 0, 1, -1, 0 up to rounding. The angle is also passed to qqpdf5 on its own
    // and has to agree with the matrix.
    const double a = angle * 3.14159265358979 / 180.0;
    const double m[7] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), x, y, width};
    qqpdf5(s, code, m, angle, font, size);
}

// An image of w x h pixels whose bytes are given (n of them), placed at
// (x, y) with the size sx x sy.
void image(PlotState *s, int w, int h, const std::vector<unsigned char> &bytes, double x, double y, double sx,
           double sy, bool mask = false)
{
    // The last argument of qqpdf2 selects the operation. The mask switch has to come before the
    // image is opened, because the /Mask entry belongs to the dictionary that precedes the pixel
    // data.
    if (mask) qqpdf2(s, 1, 0, 15);
    // Operation 10 opens the image with its pixel size, qqpdf7 supplies the bytes and 11 ends
    // them; 12 and 14 then give position and size on the page. The byte count is passed as it is,
    // even where it does not match w x h x 3, which some tests do on purpose.
    qqpdf2(s, w, h, 10);
    qqpdf7(s, bytes.data(), static_cast<int>(bytes.size()));
    qqpdf2(s, 0, 0, 11);
    qqpdf2(s, x, y, 12);
    qqpdf2(s, sx, sy, 14);
    // The switch outlasts the image, so it is turned off again. Otherwise the next image drawn
    // with mask false would get a /Mask entry as well.
    if (mask) qqpdf2(s, 0, 0, 15);
}

// Repeatable bytes in which neighbours differ by 7 modulo 256, so that a lost or shifted byte
// shows. pixels(6, 1) gives 1, 8, 15, 22, 29, 36, the string "\x01\x08\x0f\x16\x1d\x24" that the
// image tests expect. A shorter run with the same seed is a prefix of a longer one.
std::vector<unsigned char> pixels(int n, int seed)
{
    std::vector<unsigned char> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<unsigned char>((i * 7 + seed) & 255);
    return v;
}

// Many distinct segments: content well beyond a stream buffer.
void long_path(PlotState *s, int segments)
{
    // Operation 3 sets the start of the path and operation 2 adds a segment. The points run in
    // rows of 500: i = 0, 1, 2 give (0, 0.5), (1.25, 0.75), (2.5, 0.5), and i = 500 starts the
    // next row at (0.5, 1.5).
    qqpdf2(s, 0, 0, 3);
    // No two points in a row on one row or column of the page: nothing of
    // the path can be left out.
    for (int i = 0; i < segments; ++i) qqpdf2(s, (i % 500) + 0.25 * (i % 3), (i / 500) % 700 + 0.5 + 0.25 * (i % 2), 2);
}

// ---- Document structure ------------------------------------------------------------

// The content holds the initial graphics state and the colour and line
// width that the plot start selects.
const char *const kEmptyDocument = "%PDF-1.3\n"
                                   "3 0 obj\n<< /Length 4 0 R >>\nstream\n0.709 w\n2 J\n2 j\n"
                                   "0 0 0 RG\n0 0 0 rg\n0.709 w\nendstream\nendobj\n"
                                   "4 0 obj\n42\nendobj\n"
                                   "5 0 obj\n<<\n/Type /Page\n/MediaBox [0 0 553 782]\n/Parent 2 0 R\n/Rotate 90\n"
                                   "/Resources << /ProcSet [/PDF]\n>>\n/Contents 3 0 R\n>>\nendobj\n"
                                   "2 0 obj\n<< /Type /Pages /Kids [\n5 0 R\n] /Count 1\n>>\nendobj\n"
                                   "1 0 obj\n<< /Type /Catalog /Pages 2 0 R\n>>\nendobj\n"
                                   "6 0 obj\n<< /CreationDate (D:20260102030405)\n/Producer (VEXLAR 10.5)\n>>\nendobj\n"
                                   "xref\n0 7\n"
                                   "0000000000 65535 f \n0000000311 00000 n \n0000000252 00000 n \n"
                                   "0000000009 00000 n \n0000000103 00000 n \n0000000121 00000 n \n"
                                   "0000000360 00000 n \n"
                                   "trailer\n<< /Size 7 /Root 1 0 R /Info 6 0 R\n>>\nstartxref\n438\n%%EOF\n";

// Pins the whole file, so a change of one byte anywhere also moves the offsets after it. The
// header takes 9 bytes, hence object 3 at offset 9; its six content lines add up to the 42 stored
// in object 4. When the expected text is edited, the /Length value, the table offsets and the
// startxref value must be worked out again.
TEST(PdfDocument, EmptyPlotUncompressedIsExact)
{
    Plot p;
    make_plot(p, nullptr, nullptr);
    expect_valid(p);
    EXPECT_EQ(p.bytes, kEmptyDocument);
    // Numbers 1 and 2 are reserved for the catalog and the page tree, which are written late: the
    // tree must list every page, but pages already refer to it as 2 0 R. The info object takes the
    // next free number, here 6.
    EXPECT_EQ(p.doc.order, (std::vector<int>{3, 4, 5, 2, 1, 6}));
    // The PDF format fixes a cross-reference entry at 20 bytes including its line end, which is
    // why there is a blank before the newline. Readers compute the place of an entry from that
    // size.
    for (const std::string &line : p.doc.xref_lines) EXPECT_EQ(line.size(), 20u);
}

// With deflate the length stands directly in the stream dictionary, so no separate object holds
// it. The page therefore moves from number 5 to 4 and the info object from 6 to 5, and the size,
// which counts the free entry 0, falls from 7 to 6.
TEST(PdfDocument, EmptyPlotCompressedHasNoLengthObject)
{
    Plot p;
    make_plot(p, nullptr, nullptr, true);
    expect_valid(p);
    EXPECT_EQ(p.doc.order, (std::vector<int>{3, 4, 2, 1, 5}));
    EXPECT_EQ(p.doc.size, 6);
    EXPECT_EQ(p.doc.info, 5);
    const Object *content = p.doc.object(3);
    ASSERT_NE(content, nullptr);
    // The parsed data is already inflated, so the same 42 bytes as in the uncompressed document
    // are expected here.
    EXPECT_EQ(content->data, "0.709 w\n2 J\n2 j\n0 0 0 RG\n0 0 0 rg\n0.709 w\n");
    EXPECT_NE(content->dict.find("<< /Length "), std::string::npos);
    EXPECT_NE(content->dict.find("\n/Filter /FlateDecode\n>>\n"), std::string::npos);
}

// Landscape and portrait share one page box of 553 x 782 points; only /Rotate 90 tells them apart.
// That is why the expected size is the same in both cases and the rotation is checked separately.
TEST(PdfDocument, PageSizeAndCountAfterNewPages)
{
    struct Case {
        const char *page;
        const char *size;
        bool rotated;
    } cases[] = {{"DA4L", "553 x 782 pts", true}, {"DA4P", "553 x 782 pts", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        Plot p;
        make_plot(p, [&] { setpag(c.page); },
                  [](PlotState *) {
                      newpag();
                      newpag();
                  });
        expect_valid(p);
        EXPECT_EQ(p.doc.pages().size(), 3u);
        // newpag gives every new page the line join, cap and width of the
        // plot.
        const std::vector<std::string> attributes = {"2 j", "2 J", "0.709 w"};
        // Starts at the second page, since the plot start writes the attributes of the first one
        // in another order: width, cap, join, and the width again after the colours. The search
        // asks for the three lines directly after one another.
        for (std::size_t k = 1; k < p.doc.pages().size(); ++k) {
            const std::vector<std::string> lines = split_lines(p.doc.page_content(p.doc.pages()[k]));
            EXPECT_NE(std::search(lines.begin(), lines.end(), attributes.begin(), attributes.end()), lines.end());
        }
        EXPECT_EQ(dict_int(p.doc.object(2)->dict, "/Count"), 3);
        for (int page : p.doc.pages())
            EXPECT_EQ(p.doc.object(page)->dict.find("/Rotate 90") != std::string::npos, c.rotated);
        // The external tool is optional: without it the checks above still count and only this
        // part is left out for the case.
        if (!have_tool(kPdfinfo)) continue;
        int rc = -1;
        const std::string info = pdfinfo(p.path, &rc);
        EXPECT_EQ(rc, 0) << info;
        EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Page size:       ") + c.size), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Page rot:        ") + (c.rotated ? "90" : "0")), std::string::npos) << info;
    }
}

// Content streams do not inherit graphics state from an earlier page, so whatever is in force must
// be stated again after the page change. Colours, line width and a clip are set on page one, and
// nothing is drawn on page two, so its content is exactly the restated state.
TEST(PdfDocument, NewPageTakesColoursAttributesAndClipAlong)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        // The last argument chooses the stroke colour (0, operator RG) or the fill colour (1,
        // operator rg). Components run from 0 to 255 and are scaled to the PDF range, so 255
        // becomes 1.
        qqpdf3(s, 255, 0, 0, 0);
        qqpdf3(s, 0, 0, 255, 1);
        qqpdf2(s, 1.5, 0, 6);
        // Operations 16 and 17 give two opposite corners and 18 puts the clip in force. The
        // corners (10, 20) and (30, 40) become the closed path 10 20, 30 20, 30 40, 10 40 in the
        // expected page.
        qqpdf2(s, 10, 20, 16);
        qqpdf2(s, 30, 40, 17);
        qqpdf2(s, 0, 0, 18);
        // Code 4 of xjdraw ends the page and begins the next, which is how the tests here get a
        // new page at this level.
        xjdraw(s, 0, 0, 4);
    });
    expect_valid(p);
    const std::vector<int> pages = p.doc.pages();
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<std::string> first = split_lines(p.doc.page_content(pages[0]));
    ASSERT_FALSE(first.empty());
    // A clip can only be widened again by restoring a saved state, so it is opened with q and the
    // page end has to supply the matching Q.
    EXPECT_EQ(first.back(), "Q");
    EXPECT_EQ(split_lines(p.doc.page_content(pages[1])),
              (std::vector<std::string>{"1 0 0 RG", "0 0 1 rg", "1.500 w", "2 J", "2 j", "q", "10.00 20.00 m",
                                        "30.00 20.00 l", "30.00 40.00 l", "10.00 40.00 l", "h W n", "Q"}));
}

// The pages are chosen to tell use from listing: page one uses Helvetica, page two draws no text,
// and page three uses Helvetica again and Times for the first time.
TEST(PdfDocument, FontIsWrittenOnceAfterTheFirstPageThatUsesIt)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        character(s, 'A', 100, 100);
        xjdraw(s, 0, 0, 4);
        xjdraw(s, 0, 0, 4);
        character(s, 'B', 100, 100);
        character(s, 'C', 120, 100, 120, 0, 1.0, 0);
    });
    expect_valid(p);
    const std::vector<int> helvetica = p.doc.objects_with("/BaseFont /Helvetica\n");
    const std::vector<int> times = p.doc.objects_with("/BaseFont /Times-Roman\n");
    ASSERT_EQ(helvetica.size(), 1u);
    ASSERT_EQ(times.size(), 1u);
    // Content 3 and its length 4 come first, the font follows at once.
    EXPECT_EQ(p.doc.order[2], helvetica[0]);
    EXPECT_NE(p.doc.object(helvetica[0])->dict.find("/Encoding /WinAnsiEncoding"), std::string::npos);
    const std::vector<int> pages = p.doc.pages();
    ASSERT_EQ(pages.size(), 3u);
    const std::string f5 = "/F5 " + std::to_string(helvetica[0]) + " 0 R\n";
    const std::string f1 = "/F1 " + std::to_string(times[0]) + " 0 R\n";
    // The font list of a page grows with the document and is not reset: even the page without text
    // lists /F5, while /F1 appears from page three on, where k is 2. The font object itself must
    // still exist only once.
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const std::string &dict = p.doc.object(pages[k])->dict;
        EXPECT_NE(dict.find("/Resources << /ProcSet [/PDF /Text]\n/Font <<\n" + f5), std::string::npos) << dict;
        EXPECT_EQ(dict.find(f1) != std::string::npos, k == 2) << dict;
    }
}

// These two fonts carry their own built-in encoding. Naming WinAnsiEncoding for them, as is done
// for Helvetica, would select glyphs by Latin names that they do not have.
TEST(PdfDocument, SymbolAndDingbatsHaveNoEncoding)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        character(s, 'a', 100, 100, 120, 0, 1.0, 34);
        character(s, 'a', 120, 100, 120, 0, 1.0, 17);
    });
    expect_valid(p);
    for (const char *name : {"/BaseFont /Symbol\n", "/BaseFont /ZapfDingbats\n"}) {
        const std::vector<int> font = p.doc.objects_with(name);
        ASSERT_EQ(font.size(), 1u) << name;
        EXPECT_EQ(p.doc.object(font[0])->dict.find("/Encoding"), std::string::npos);
    }
}

// Image numbers run through the whole document, so the first image of page two is /Image3. Unlike
// fonts, images are listed only by the page that draws them, which the missing /Image1 on page two
// shows.
TEST(PdfDocument, ImagesAreNamedInDocumentOrderAndListedByTheirPage)
{
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        Plot p;
        make_plot(p, nullptr,
                  [](PlotState *s) {
                      image(s, 2, 1, pixels(6, 1), 10, 20, 30, 40, true);
                      image(s, 3, 2, pixels(18, 2), 50, 20, 30, 40);
                      xjdraw(s, 0, 0, 4);
                      image(s, 1, 1, pixels(3, 3), 10, 20, 30, 40);
                  },
                  compressed);
        expect_valid(p);
        const std::vector<int> images = p.doc.objects_with("<< /Type /XObject /Subtype /Image\n");
        ASSERT_EQ(images.size(), 3u);
        const Object *first = p.doc.object(images[0]);
        // The mask is a colour key: a lower and an upper bound for red, green and blue. With 255
        // for all six only pure white pixels are left out when the image is painted.
        EXPECT_NE(first->dict.find("   /ColorSpace /DeviceRGB\n   /Mask [255 255 255 255 255 255]\n"
                                   "   /Width 2 /Height 1 /BitsPerComponent 8\n"),
                  std::string::npos)
            << first->dict;
        // The first image switched masking on and off again; the second must not show a trace of
        // it.
        EXPECT_EQ(p.doc.object(images[1])->dict.find("/Mask"), std::string::npos);
        EXPECT_EQ(first->data, std::string("\x01\x08\x0f\x16\x1d\x24", 6));
        EXPECT_EQ(p.doc.object(images[1])->data.size(), 18u);
        const std::vector<int> pages = p.doc.pages();
        ASSERT_EQ(pages.size(), 2u);
        const std::string &d1 = p.doc.object(pages[0])->dict;
        const std::string &d2 = p.doc.object(pages[1])->dict;
        EXPECT_NE(d1.find("/Resources << /ProcSet [/PDF /ImageC]\n/XObject <<\n/Image1 " +
                          std::to_string(images[0]) + " 0 R\n/Image2 " + std::to_string(images[1]) + " 0 R\n>>\n"),
                  std::string::npos)
            << d1;
        EXPECT_NE(d2.find("/XObject <<\n/Image3 " + std::to_string(images[2]) + " 0 R\n>>\n"), std::string::npos)
            << d2;
        EXPECT_EQ(d2.find("/Image1"), std::string::npos);
        // The images split the page into content streams.
        EXPECT_NE(d1.find("/Contents [\n"), std::string::npos);
        const std::vector<std::string> lines = split_lines(first_page_content(p));
        // The page content is joined from several streams here, so a count of one also shows that
        // no drawing operator was lost or doubled at a split.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "/Image2 Do"), 1);
    }
}

TEST(PdfDocument, ImageKeepsExactlyItsPixelBytes)
{
    // Missing rows are black, surplus bytes are dropped: the length written
    // up front stays true, with and without deflate.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        Plot p;
        make_plot(p, nullptr,
                  [](PlotState *s) {
                      // Needs 2 x 2 x 3 = 12 bytes but gets 6, so the other 6 must be filled with
                      // zeros.
                      image(s, 2, 2, pixels(6, 0), 10, 20, 30, 40);
                      // Needs 2 x 1 x 3 = 6 bytes but gets 20. The expected value pixels(6, 5) is
                      // exactly the beginning of pixels(20, 5).
                      image(s, 2, 1, pixels(20, 5), 10, 20, 30, 40);
                  },
                  compressed);
        expect_valid(p);
        const std::vector<int> images = p.doc.objects_with("/Subtype /Image");
        ASSERT_EQ(images.size(), 2u);
        std::vector<unsigned char> short_rows = pixels(6, 0);
        short_rows.resize(12, 0);
        const std::vector<unsigned char> long_rows = pixels(6, 5);
        EXPECT_EQ(p.doc.object(images[0])->data, std::string(short_rows.begin(), short_rows.end()));
        EXPECT_EQ(p.doc.object(images[1])->data, std::string(long_rows.begin(), long_rows.end()));
    }
}

TEST(PdfDocument, CompressedImageLargerThanAContentBufferStaysWhole)
{
    Plot p;
    // 400 x 300 x 3 = 360000 bytes, more than the 300000 that a content stream may hold in these
    // tests. Page content may be split at that limit, but an image has to remain one object.
    const std::vector<unsigned char> big = pixels(400 * 300 * 3, 9);
    make_plot(p, nullptr, [&](PlotState *s) { image(s, 400, 300, big, 0, 0, 400, 300); }, true);
    expect_valid(p);
    const std::vector<int> images = p.doc.objects_with("/Subtype /Image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(p.doc.object(images[0])->dict.find("   /Filter /FlateDecode\n"), std::string::npos);
    EXPECT_EQ(p.doc.object(images[0])->data, std::string(big.begin(), big.end()));
}

// One image has no width; the other would need 100000 x 100000 x 3 bytes, which does not fit a
// 32-bit int. In both cases the calls after the refused opening, for data, position and size, must
// leave the page untouched as well. The mark separates what these calls write from the lines of
// the plot start.
TEST(PdfDocument, RefusedImageWritesNothing)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        mark(s);
        image(s, 0, 5, pixels(6, 0), 10, 20, 30, 40);
        image(s, 100000, 100000, pixels(6, 0), 10, 20, 30, 40);
    });
    expect_valid(p);
    EXPECT_TRUE(p.doc.objects_with("/Subtype /Image").empty());
    EXPECT_TRUE(lines_after_mark(first_page_content(p)).empty());
}

// Draws the same path with and without deflate, so the plain document supplies the expected
// content of the packed one.
TEST(PdfDocument, CompressedPageIsSplitIntoContentStreams)
{
    const auto draw = [](PlotState *s) { long_path(s, 30000); };
    Plot packed, plain;
    make_plot(packed, nullptr, draw, true);
    make_plot(plain, nullptr, draw, false);
    expect_valid(packed);
    expect_valid(plain);
    const std::vector<int> pages = packed.doc.pages();
    ASSERT_EQ(pages.size(), 1u);
    const std::string &dict = packed.doc.object(pages[0])->dict;
    const std::size_t open = dict.find("/Contents [\n");
    ASSERT_NE(open, std::string::npos) << dict;
    // The 12 skipped characters are the length of "/Contents [" and its newline. What remains up
    // to the bracket is one reference per line, such as "7 0 R", of which atoi reads just the
    // object number.
    const std::vector<std::string> refs = split_lines(dict.substr(open + 12, dict.find(']', open) - open - 12));
    EXPECT_GE(refs.size(), 2u);
    for (const std::string &r : refs) {
        const Object *o = packed.doc.object(std::atoi(r.c_str()));
        ASSERT_NE(o, nullptr);
        EXPECT_LE(o->data.size(), 300000u);
    }
    // Split at line ends: the joined streams are the uncompressed page.
    EXPECT_EQ(first_page_content(packed), first_page_content(plain));
    // Guards the test itself: a path that fitted into one buffer would never be split, and the
    // comparison above would then prove nothing.
    EXPECT_GT(first_page_content(plain).size(), 300000u);
}

TEST(PdfDocument, StreamsDeflatedBesideTheDrawingKeepTheirPlace)
{
    // Long pages fill more content streams than are deflated at once; a
    // font, an image, a new page and the document end come while streams
    // are still being deflated and must follow them in the file.
    const auto draw = [](PlotState *s) {
        // The first run of segments fills several streams, so that the font and the image arrive
        // while work is still pending; the run after the image does the same for the page change,
        // and the last one for the document end.
        long_path(s, 100000);
        character(s, 'x', 10, 10);
        image(s, 2, 1, pixels(6, 1), 1, 2, 3, 4);
        long_path(s, 40000);
        xjdraw(s, 0, 0, 4);
        long_path(s, 30000);
    };
    Plot packed, plain;
    make_plot(packed, nullptr, draw, true);
    make_plot(plain, nullptr, draw, false);
    expect_valid(packed);
    expect_valid(plain);
    const std::vector<int> pages = packed.doc.pages();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(plain.doc.pages().size(), 2u);
    // The text is compared inside EXPECT_TRUE, so a mismatch names the page and does not print two
    // very long strings.
    for (std::size_t k = 0; k < pages.size(); ++k)
        EXPECT_TRUE(packed.doc.page_content(pages[k]) == plain.doc.page_content(plain.doc.pages()[k])) << "page " << k;
    const std::vector<int> images = packed.doc.objects_with("/Subtype /Image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(packed.doc.object(images[0])->data, std::string("\x01\x08\x0f\x16\x1d\x24", 6));
    int streams = 0;
    for (const auto &[n, o] : packed.doc.objects) {
        // Images are skipped so that only content streams are counted.
        if (!o.has_stream || o.dict.find("/Subtype /Image") != std::string::npos) continue;
        streams += 1;
        EXPECT_NE(o.dict.find("/Filter /FlateDecode"), std::string::npos) << "object " << n;
    }
    EXPECT_GE(streams, 8);
    // The objects stand in the file in the order of their numbers, but
    // for the reserved ones at the end.
    std::vector<int> sorted = packed.doc.order;
    // The last three entries are the page tree, the catalog and the info object, as in the order
    // 3, 4, 2, 1, 5 of the empty compressed document. Sorting only the part before them leaves the
    // list unchanged exactly when that part was already ascending.
    std::sort(sorted.begin(), sorted.end() - 3);
    EXPECT_EQ(packed.doc.order, sorted);

    // The same document kept in memory, and made again: the same bytes.
    Plot memory, again;
    make_plot(memory, [] { pdfmod("ON", "BUFF"); }, draw, true, [] {
        // The query with a null buffer returns the length and keeps the document; the second call
        // copies it. The lower bounds on the sizes keep a failed query from turning a zero or
        // negative result into a huge unsigned size. The copy goes to a file because this code
        // runs apart from the test, which can only read back what was left in the directory.
        const int n = pdfbuf(nullptr, 0);
        std::vector<char> buffer(static_cast<std::size_t>(n > 0 ? n : 1));
        const int got = pdfbuf(buffer.data(), n);
        FILE *f = std::fopen("memory.pdf", "wb");
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got > 0 ? got : 0), f);
        std::fclose(f);
    });
    EXPECT_EQ(memory.exit_code, 0) << memory.out;
    EXPECT_TRUE(read_file(memory.dir + "/memory.pdf") == packed.bytes);
    make_plot(again, nullptr, draw, true);
    EXPECT_TRUE(again.bytes == packed.bytes);
}

// Each image interrupts the page content, so besides its own object it brings further objects for
// the streams around it. Sixty of them push the object count above 180, well past the first
// hundred, and every entry must survive the growth of the table.
TEST(PdfDocument, ObjectTableGrowsPastItsFirstHundred)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        for (int i = 0; i < 60; ++i) image(s, 1, 1, pixels(3, i), i, 10, 5, 5);
    });
    expect_valid(p);
    EXPECT_GT(p.doc.size, 180);
    EXPECT_EQ(p.doc.objects_with("/Subtype /Image").size(), 60u);
}

// The comparison includes the creation date in the info object, so it holds only while that date
// is the same for all three plots. One validity check is enough because the other two files must
// equal the first byte for byte.
TEST(PdfDocument, SameDrawingSameBytes)
{
    const auto draw = [](PlotState *s) {
        long_path(s, 200);
        character(s, 'x', 10, 10);
        image(s, 2, 1, pixels(6, 1), 1, 2, 3, 4);
    };
    Plot a, b, c;
    make_plot(a, nullptr, draw, true);
    make_plot(b, nullptr, draw, true);
    make_plot(c, nullptr, draw, true);
    expect_valid(a);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.bytes, c.bytes);
}

TEST(PdfDocument, FileThatCannotBeWrittenGivesWarning36)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        // The document's file is the plot file, which the kernel closes.
        std::fclose(s->file_plot_stream);
        s->file_plot_stream = s->pdf_writer->sink.file = std::fopen("/dev/full", "wb");
        // Opening /dev/full succeeds, but writing to it fails with a full-disk error. Since stdio
        // buffers its output, the failure may appear only later, and the test expects it to be
        // reported by vxlfin.
        long_path(s, 1000);
    });
    EXPECT_NE(p.out.find("Warning 36: File error in vxlfin!"), std::string::npos) << p.out;
}

TEST(PdfDocument, FileThatCannotBeCreatedLeavesLevelZero)
{
    const ChildResult r = run_in_tempdir_child([] {
        metafl("PDF");
        setfil("no-such-dir/plot.pdf");
        vxlini();
        // The level becomes the exit code of the child, so the 0 checked below means that the plot
        // was not started, not merely that the child ended well.
        return getlev();
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Warning 36"), std::string::npos) << r.out;
}

TEST(PdfDocument, MemoryDocumentLeavesFilesOfItsNameAlone)
{
    // A document kept in memory writes no file: an existing file of the
    // plot file's name is neither deleted nor a reason to refuse the plot.
    const ChildResult r = run_in_tempdir_child([] {
        FILE *f = std::fopen("plot.pdf", "w");
        std::fputs("keep", f);
        std::fclose(f);
        metafl("PDF");
        setfil("plot.pdf");
        pdfmod("ON", "BUFF");
        // Covers both modes for an existing file, deleting it and refusing the plot. The pdfbuf
        // query does not release the document, so the second vxlini also starts while the first
        // document is still unread.
        for (const char *mode : {"DELE", "BREA"}) {
            filmod(mode);
            vxlini();
            // The return values 1, 2 and 3 tell which step went wrong: the start was refused, no
            // document was in memory, or the old file was changed.
            if (getlev() != 1) return 1;
            vxlfin();
            if (pdfbuf(nullptr, 0) <= 0) return 2;
        }
        return read_file("plot.pdf") == "keep" ? 0 : 3;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// ---- Memory document ------------------------------------------------------------------

TEST(PdfMemory, PdfbufGivesTheBytesOfTheFile)
{
    // Uncompressed and long enough that the memory document grows.
    const auto draw = [](PlotState *s) {
        long_path(s, 50000);
        character(s, 'x', 10, 10);
    };
    // The file version is made first and serves as the reference for the bytes and the length of
    // the memory version.
    Plot file;
    make_plot(file, nullptr, draw);
    expect_valid(file);
    ASSERT_GT(file.bytes.size(), 512000u);  // the memory document grew
    Plot memory;
    make_plot(memory, [] { pdfmod("ON", "BUFF"); }, draw, false, [] {
        const int n = pdfbuf(nullptr, 0);
        std::vector<char> buffer(static_cast<std::size_t>(n) + 5);
        // The buffer is 5 bytes larger than needed, so this shows that pdfbuf returns the length
        // of the document and not the size it was offered.
        const int got = pdfbuf(buffer.data(), n + 5);
        FILE *f = std::fopen("memory.pdf", "wb");
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), f);
        std::fclose(f);
        std::printf("n=%d got=%d\n", n, got);
    });
    EXPECT_EQ(memory.exit_code, 0);
    // With the buffer mode on, no plot file may appear beside the memory document.
    EXPECT_TRUE(memory.bytes.empty());
    const std::string copy = read_file(memory.dir + "/memory.pdf");
    EXPECT_EQ(copy, file.bytes);
    const std::string n = std::to_string(file.bytes.size());
    EXPECT_NE(memory.out.find("n=" + n + " got=" + n), std::string::npos) << memory.out;
}

TEST(PdfMemory, PdfbufMessages)
{
    Plot p;
    make_plot(p, [] { pdfmod("ON", "BUFF"); }, nullptr, true, [] {
        // A query leaves the document in place, which the repeated one confirms. The two refused
        // copies below, one byte too small and negative, keep it too, as the exact copy after them
        // still succeeds.
        const int n = pdfbuf(nullptr, 0);
        std::printf("query=%d again=%d\n", n > 0 ? 1 : 0, pdfbuf(nullptr, 0) == n ? 1 : 0);
        std::vector<char> buffer(static_cast<std::size_t>(n));
        std::printf("small=%d\n", pdfbuf(buffer.data(), n - 1));
        std::printf("negative=%d\n", pdfbuf(buffer.data(), -4));
        std::printf("copy=%d\n", pdfbuf(buffer.data(), n) == n ? 1 : 0);
        // The copy has no terminating zero, so the output is limited to the 8 characters of
        // "%PDF-1.3".
        std::printf("head=%.8s\n", buffer.data());
        // A successful copy releases the document. From here on both a copy and a query find it
        // empty and return 0.
        std::printf("second=%d\n", pdfbuf(buffer.data(), n));
        std::printf("query after=%d\n", pdfbuf(nullptr, 0));
        // The order of the checks shows here: the document is already empty, yet with the mode off
        // warning 128 comes and not 129. After the change to PS the mode is still off, and 127
        // comes first.
        pdfmod("OFF", "BUFF");
        std::printf("off=%d\n", pdfbuf(buffer.data(), n));
        metafl("PS");
        std::printf("ps=%d\n", pdfbuf(buffer.data(), n));
    });
    ASSERT_EQ(p.exit_code, 0);
    const std::string expected = "query=1 again=1\n"
                                 " <<<< Warning 130: Buffer too small for PDF file in pdfbuf!\n"
                                 "small=0\n"
                                 " <<<< Warning 130: Buffer too small for PDF file in pdfbuf!\n"
                                 "negative=0\n"
                                 "copy=1\n"
                                 "head=%PDF-1.3\n"
                                 " <<<< Warning 129: Internal PDF buffer is empty in pdfbuf!\n"
                                 "second=0\n"
                                 " <<<< Warning 129: Internal PDF buffer is empty in pdfbuf!\n"
                                 "query after=0\n"
                                 " <<<< Warning 128: Buffer output is not enabled for PDF in pdfbuf!\n"
                                 "off=0\n"
                                 " <<<< Warning 127: Output format is not PDF in pdfbuf!\n"
                                 "ps=0\n";
    EXPECT_NE(p.out.find(expected), std::string::npos) << p.out;
}

TEST(PdfMemory, DocumentThatCouldNotGrowGivesWarning53)
{
    Plot p;
    // Sets the error state of the sink by hand, since running out of memory cannot be brought
    // about reliably. The query must then report it and return 0 even though part of a document
    // exists.
    make_plot(p, [] { pdfmod("ON", "BUFF"); }, [](PlotState *s) { s->pdf_writer->sink.error = SINK_NO_MEMORY; }, true,
              [] { std::printf("n=%d\n", pdfbuf(nullptr, 0)); });
    EXPECT_NE(p.out.find(" <<<< Warning 53: Not enough memory in pdfbuf!\nn=0\n"), std::string::npos) << p.out;
}

TEST(PdfMemory, NextPlotReleasesAnUnreadDocument)
{
    // A file plot after an unread memory plot: pdfbuf never pairs the old
    // bytes with the new document's length.
    const ChildResult r = run_in_tempdir_child([] {
        metafl("PDF");
        pdfmod("ON", "BUFF");
        vxlini();
        vxlfin();
        pdfmod("OFF", "BUFF");
        setfil("big.pdf");
        vxlini();
        // This child calls the library directly and is not handed a state, so it fetches the
        // current one. The 5000 segments make the new document far longer than the unread empty
        // one.
        long_path(qqgglb(), 5000);
        vxlfin();
        // The mode has to be on again before the query; otherwise warning 128 would come first and
        // hide whether the old document was released.
        pdfmod("ON", "BUFF");
        return pdfbuf(nullptr, 0);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Internal PDF buffer is empty"), std::string::npos) << r.out;
}

// Each accepted call changes one bit of pdf_mode_bits: 1 stands for compression and 2 for the
// memory document, so both together give 3.
TEST(PdfMemory, PdfmodKeywordsAndValues)
{
    const ChildResult r = run_in_tempdir_child([] {
        PlotState *s = nullptr;
        pdfmod("OFF", "COMPRESSION");
        s = qqgglb();
        std::printf("a=%d\n", s->pdf_mode_bits);
        // Lower case is accepted, and so are the long form COMPRESSION and the short form COMP.
        // The two-letter CO is refused; a refused keyword or value leaves the bits as they were,
        // hence c is still 2.
        pdfmod("on", "buff");
        std::printf("b=%d\n", s->pdf_mode_bits);
        pdfmod("ON", "CO");
        pdfmod("MAYBE", "COMP");
        std::printf("c=%d\n", s->pdf_mode_bits);
        pdfmod("ON", "COMP");
        std::printf("d=%d\n", s->pdf_mode_bits);
        metafl("PDF");
        pdfmod("ON", "BUFF");
        vxlini();
        // The mode cannot change while a plot is open: the call gives warning 3 and e stays 3.
        pdfmod("OFF", "BUFF");
        std::printf("e=%d\n", s->pdf_mode_bits);
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    const std::string expected = "a=0\nb=2\n"
                                 " <<<< Warning 2: Incorrect parameter in pdfmod!   (CO)\n"
                                 " <<<< Warning 2: Incorrect parameter in pdfmod!   (MAYBE)\n"
                                 "c=2\nd=3\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Warning 3:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("e=3\n"), std::string::npos) << r.out;
}

// ---- Bookmarks --------------------------------------------------------------------------

struct Outline {
    // Stays 0 when the document does not hold exactly one outline dictionary; marks is then empty
    // too, so the size checks in the tests stop them before they use an index.
    int dictionary = 0;
    // The object numbers of the bookmarks. The tests index this list in the order of their
    // accepted pdfmrk calls.
    std::vector<int> marks;
};

Outline outline_of(const Plot &p)
{
    Outline o;
    const std::vector<int> found = p.doc.objects_with("<< /Type /Outlines\n");
    if (found.size() != 1) return o;
    o.dictionary = found[0];
    o.marks = p.doc.objects_with("<< /Title (");
    return o;
}

// Three nested marks make each parent's first and last child the same object. The counts include
// all levels below: 3 for the outline dictionary, 2 for the chapter with its section and
// subsection, and 1 for the section.
TEST(PdfBookmarks, ChapterSectionSubsection)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *) {
        pdfmrk("Chapter", "CHAP");
        pdfmrk("Section", "SECT");
        pdfmrk("Sub", "SUBS");
    });
    expect_valid(p);
    const Outline o = outline_of(p);
    ASSERT_EQ(o.marks.size(), 3u);
    const int chap = o.marks[0], sect = o.marks[1], subs = o.marks[2];
    EXPECT_EQ(chap, o.dictionary + 1);
    const std::string &top = p.doc.object(o.dictionary)->dict;
    EXPECT_EQ(dict_int(top, "/First"), chap);
    EXPECT_EQ(dict_int(top, "/Last"), chap);
    EXPECT_EQ(dict_int(top, "/Count"), 3);
    const std::string &c = p.doc.object(chap)->dict;
    EXPECT_EQ(dict_int(c, "/Parent"), o.dictionary);
    EXPECT_EQ(dict_int(c, "/First"), sect);
    EXPECT_EQ(dict_int(c, "/Last"), sect);
    EXPECT_EQ(dict_int(c, "/Count"), 2);
    const std::string &s = p.doc.object(sect)->dict;
    EXPECT_EQ(dict_int(s, "/Parent"), chap);
    EXPECT_EQ(dict_int(s, "/Count"), 1);
    EXPECT_EQ(dict_int(s, "/Last"), subs);
    const std::string &u = p.doc.object(subs)->dict;
    EXPECT_EQ(dict_int(u, "/Parent"), sect);
    EXPECT_EQ(dict_int(u, "/Count"), -1);
    EXPECT_EQ(u.find("/Prev"), std::string::npos);
    EXPECT_EQ(u.find("/Next"), std::string::npos);
    const int page = p.doc.pages()[0];
    // The target is the upper left corner of the page: x is 0 and y is 782, the height of the page
    // box. The final 0 tells the reader to keep its current zoom.
    EXPECT_NE(u.find("   /Dest [" + std::to_string(page) + " 0 R /XYZ 0 782 0]\n"), std::string::npos) << u;
    const std::string &catalog = p.doc.object(1)->dict;
    // The catalog, object 1, is what makes the bookmarks reachable; /PageMode asks the reader to
    // open with the bookmark panel shown.
    EXPECT_NE(catalog.find("   /Outlines " + std::to_string(o.dictionary) + " 0 R\n   /PageMode /UseOutlines\n"),
              std::string::npos)
        << catalog;
}

TEST(PdfBookmarks, SiblingsPagesAndTitles)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *s) {
        pdfmrk("One", "CHAP");
        // The page change comes between the chapters, so each mark must keep the page that was
        // current when it was made, not the last one of the document.
        xjdraw(s, 0, 0, 4);
        pdfmrk("a(b)c\\d", "CHAP");
        pdfmrk("Two.1", "SECT");
        pdfmrk("Two.2", "SECT");
    });
    expect_valid(p);
    const Outline o = outline_of(p);
    ASSERT_EQ(o.marks.size(), 4u);
    const std::vector<int> pages = p.doc.pages();
    ASSERT_EQ(pages.size(), 2u);
    const std::string &one = p.doc.object(o.marks[0])->dict;
    const std::string &two = p.doc.object(o.marks[1])->dict;
    EXPECT_EQ(dict_int(one, "/Next"), o.marks[1]);
    EXPECT_EQ(dict_int(two, "/Prev"), o.marks[0]);
    EXPECT_NE(one.find("/Dest [" + std::to_string(pages[0]) + " 0 R"), std::string::npos);
    EXPECT_NE(two.find("/Dest [" + std::to_string(pages[1]) + " 0 R"), std::string::npos);
    EXPECT_NE(two.find("<< /Title (a\\50b\\51c\\134d)\n"), std::string::npos) << two;
    EXPECT_EQ(dict_int(two, "/Count"), 2);
    EXPECT_EQ(dict_int(two, "/Last"), o.marks[3]);
    EXPECT_EQ(dict_int(p.doc.object(o.marks[2])->dict, "/Next"), o.marks[3]);
    // The last child of the outline is the second chapter, although two sections were made after
    // it: only top-level marks count here.
    EXPECT_EQ(dict_int(p.doc.object(o.dictionary)->dict, "/Last"), o.marks[1]);
}

TEST(PdfBookmarks, SkippedLevelStillGivesATree)
{
    // A subsection straight under a chapter: its section sibling that
    // follows is linked to it, so that readers walk one chain of children.
    Plot p;
    make_plot(p, nullptr, [](PlotState *) {
        pdfmrk("A", "CHAP");
        pdfmrk("A.1", "SECT");
        pdfmrk("B", "CHAP");
        // The marks are numbered 0 to 4 here, so B is 2, B.a is 3 and B.1 is 4. An earlier section
        // A.1 exists, but it belongs to chapter A; B.a must become a child of B.
        pdfmrk("B.a", "SUBS");
        pdfmrk("B.1", "SECT");
    });
    expect_valid(p);
    const Outline o = outline_of(p);
    ASSERT_EQ(o.marks.size(), 5u);
    const std::string &b = p.doc.object(o.marks[2])->dict;
    EXPECT_EQ(dict_int(b, "/First"), o.marks[3]);
    EXPECT_EQ(dict_int(b, "/Last"), o.marks[4]);
    EXPECT_EQ(dict_int(b, "/Count"), 2);
    EXPECT_EQ(dict_int(p.doc.object(o.marks[3])->dict, "/Next"), o.marks[4]);
    EXPECT_EQ(dict_int(p.doc.object(o.marks[4])->dict, "/Prev"), o.marks[3]);
    EXPECT_EQ(dict_int(p.doc.object(o.marks[4])->dict, "/Parent"), o.marks[2]);
}

// Refused marks must leave no trace in the tree: of four calls only the chapter counts, and the
// document remains valid.
TEST(PdfBookmarks, Refusals)
{
    Plot p;
    make_plot(p, nullptr, [](PlotState *) {
        pdfmrk("early", "SECT");
        pdfmrk("odd", "PART");
        pdfmrk("ok", "CHAP");
        // A subsection under a chapter is refused in this document, where no section has been made
        // at all, whereas B.a in the test before is accepted after an earlier section.
        pdfmrk("deep", "SUBS");
        std::printf("count=%d\n", qqgglb()->pdf_writer->bookmark_count);
    });
    expect_valid(p);
    EXPECT_NE(p.out.find(" <<<< Warning 131: Bad structure for bookmarks in pdfmrk!\n"
                         " <<<< Warning 2: Incorrect parameter in pdfmrk!   (PART)\n"
                         " <<<< Warning 131: Bad structure for bookmarks in pdfmrk!\n"
                         "count=1\n"),
              std::string::npos)
        << p.out;
    const ChildResult other = run_in_tempdir_child([] {
        metafl("VXMF");
        vxlini();
        // The same call is made twice: during a plot of another format it reports the format, and
        // after vxlfin it reports the level.
        pdfmrk("x", "CHAP");
        vxlfin();
        pdfmrk("x", "CHAP");
        return 0;
    });
    EXPECT_NE(other.out.find("Warning 127: Output format is not PDF in pdfmrk!"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("Warning 3:"), std::string::npos) << other.out;
}

// ---- Byte helpers -------------------------------------------------------------------------

TEST(PdfBytes, Qqpbuf)
{
    unsigned char dest[8] = {};
    const unsigned char src[4] = {1, 2, 3, 4};
    EXPECT_EQ(qqpbuf(dest, 8, 2, src, 4), 6);
    EXPECT_EQ(dest[2], 1);
    EXPECT_EQ(dest[5], 4);
    // A capacity of 0 writes nothing and just adds up: 100 + 4 = 104.
    EXPECT_EQ(qqpbuf(dest, 0, 100, src, 4), 104);  // counting only
    EXPECT_EQ(qqpbuf(dest, 8, 5, src, 4), 0);      // does not fit
    // 5 + 4 = 9 exceeds the capacity of 8. Index 7 would have received a 3 in a partial copy, so
    // its 0 shows that nothing was written.
    EXPECT_EQ(dest[7], 0);
    // A count of zero or below copies nothing and returns the position unchanged, which is not
    // treated as a failure.
    EXPECT_EQ(qqpbuf(dest, 8, 3, src, 0), 3);
    EXPECT_EQ(qqpbuf(dest, 8, 3, src, -2), 3);
    EXPECT_EQ(qqpbuf(dest, 8, -1, src, 2), 0);
    // The position is the largest int, so a plain sum of position and count would overflow; the
    // request still has to be refused with 0.
    EXPECT_EQ(qqpbuf(dest, 8, 2147483647, src, 4), 0);
}

TEST(PdfBytes, QqgbytServesBlocksAndTheShortLastOne)
{
    // The sizes lie around the block of 80 bytes: an empty file, a single byte, one below, exactly
    // one block, one above, and two full blocks with a rest of 40.
    for (int size : {0, 1, 79, 80, 81, 200}) {
        SCOPED_TRACE(size);
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < size; ++i) std::fputc((i * 13) & 255, f);
        std::rewind(f);
        unsigned char block[80];
        // These two variables and the block carry the reading state between the calls, so they
        // must stay together for one file. A refill of 1 makes the first call read a block before
        // it takes a byte.
        int refill = 1, pos = 0;
        std::vector<int> got;
        // The limit of 1000 ends the loop if the end of the file were never reported. Bytes come
        // back as 0 to 255, so a byte of 255, as at index 59 (59 x 13 = 767), is not mistaken for
        // the end, which is negative.
        for (int b; (b = qqgbyt(f, &refill, &pos, block)) >= 0 && got.size() < 1000;) got.push_back(b);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], (i * 13) & 255);
        // Asking again after the end must give -1 once more and not serve old bytes from the
        // block.
        EXPECT_EQ(qqgbyt(f, &refill, &pos, block), -1);
        std::fclose(f);
    }
}

} // namespace
