// PostScript and EPS: header, prolog and trailer of every code and page
// mode, the path writer, the attribute and page operators, psmode and
// psmeta; every variant rendered by Ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/doc_plot_support.h"
#include "output/png_test_support.h"
#include "output/vector/postscript.h"
#include "output/vector/postscript_prolog.h"
#include "kernel/device_seam.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/seam_shapes.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// Fixed path of the interpreter. Tests that render or run PostScript ask have_program(kGs) first
// and skip without it; the others look at the written text alone and run on any machine.
const char *const kGs = "/usr/bin/gs";
// Must stay equal to the whole first line of the prolog, because Plot::find compares complete
// lines. Despite its name the operator cm scales by 0.1417322835 points, which is 1/20 mm, so 150
// cm in a plot file is 7.5 mm or 21.26 points.
const char *const kPrologFirst = "/cm {0.1417322835 mul} def /rgb {255 div} def /lc 1 string def";
// Whole last line of the prolog, leading blank included. If the prolog's end changes,
// after_prolog() comes back empty and the header test stops at its size check.
const char *const kPrologLast = " 8#271 /exclamdown 8#272 /questiondown ] def";

using doctest::split_lines;

// Splits at any white space, line feeds included, so that comparisons by words do not depend on
// where the writer breaks its lines.
std::vector<std::string> split_words(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ends_with(const std::string &s, const std::string &tail)
{
    // The size test has to come first: with a tail longer than s the unsigned difference would
    // wrap around and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The prolog as the writer writes it.
std::string prolog_text()
{
    std::FILE *f = std::tmpfile();
    if (f == nullptr) return "";
    psc_write_prolog(f);
    // The file position after writing is the length of the text. ftell gives -1 on failure, which
    // max turns into an empty string instead of a huge size.
    std::string text(static_cast<std::size_t>(std::max(0L, std::ftell(f))), '\0');
    // The stream goes from writing to reading here, which C allows only after a reposition or a
    // flush. The read then starts at the first byte, and the resize keeps just what was really
    // read.
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

// A plot file made in a child process inside a directory of its own, and
// its lines.
struct Plot : doctest::DocPlot {
    // Filled by the make_plot below from the text of the file; a Plot made in another way has no
    // lines until someone splits them.
    std::vector<std::string> lines;

    // Index of the first line equal to text at or after from (-1: none).
    int find(const std::string &line, int from = 0) const
    {
        // Compares whole lines, trailing blanks included: body lines end in a blank, so "%%Page: 1
        // 2 " is found but "%%Page: 1 2" is not.
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[i] == line) return i;
        return -1;
    }
    std::vector<std::string> before_prolog() const
    {
        const int k = find(kPrologFirst);
        // Without a prolog the whole file is returned, so a failed comparison shows what was
        // written instead.
        return k < 0 ? lines : std::vector<std::string>(lines.begin(), lines.begin() + k);
    }
    std::vector<std::string> after_prolog() const
    {
        const int k = find(kPrologLast);
        // Starts one line past the closing line of the prolog. With no prolog the result is empty.
        return k < 0 ? std::vector<std::string>() : std::vector<std::string>(lines.begin() + k + 1, lines.end());
    }
    // The words written after the marker line (see mark()).
    std::vector<std::string> words_after_mark() const
    {
        // The search text ends in the blank that mark() writes. When the marker is missing k is
        // -1, the loop condition fails at once and the caller gets no words.
        const int k = find("%mark ");
        std::string rest;
        for (int i = k + 1; k >= 0 && i < static_cast<int>(lines.size()); ++i) rest += lines[i] + "\n";
        return split_words(rest);
    }
};

using doctest::Draw;
using doctest::Setup;

void make_plot(Plot &p, const char *device, const Setup &before, const Draw &draw)
{
    // The file is called plot.ps for each device, EPS included; the device alone decides the
    // contents.
    doctest::make_doc_plot(p, device, "plot.ps", before, draw);
    p.lines = split_lines(p.text);
}

// Start the words that a test looks at on a line of their own.
void mark(PlotState *s)
{
    // Mode 9 ends a path that is still pending, so that its words come before the marker. The
    // flush that follows puts %mark at the start of a line, and the last flush ends that line;
    // otherwise the words under test would belong to the PostScript comment.
    drwpsc(s, 0, 0, 9);
    qpsbuf(s, "", -1);
    qpsbuf(s, "%mark ", 6);
    qpsbuf(s, "", -1);
}

// ---- Ghostscript -------------------------------------------------------------

std::string gs(const std::string &device, const std::string &path, int *rc)
{
    // The switches keep gs silent at the start, stop it from waiting between pages and make it
    // quit after the file. What it still prints is therefore either device output or a complaint,
    // which the callers rely on when they expect an empty string.
    return run_command(std::string(kGs) + " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=" + device + " " + path, rc);
}

// Lower left and upper right corner in points, as in a %%BoundingBox comment.
struct Box {
    int x1, y1, x2, y2;
};

// The integer bounding boxes that gs's bbox device reports, one per page.
std::vector<Box> gs_page_boxes(const std::string &path, int *rc)
{
    std::vector<Box> boxes;
    for (const std::string &line : split_lines(gs("bbox", path, rc))) {
        Box b{};
        // In a scanf format %% stands for one percent sign, so the four here match the two of the
        // comment. The %%HiResBoundingBox lines fail at the H, and a line without four integers is
        // passed over.
        if (std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &b.x1, &b.y1, &b.x2, &b.y2) == 4)
            boxes.push_back(b);
    }
    return boxes;
}

// Takes the first line with four numbers. "(atend)" or a missing comment gives false, and b may
// then be partly written.
bool header_box(const Plot &p, Box *b)
{
    for (const std::string &line : p.lines)
        if (std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &b->x1, &b->y1, &b->x2, &b->y2) == 4)
            return true;
    return false;
}

// ---- A drawing with every operator ----------------------------------------------

// A re-encoded Times-Roman for the characters (the font routines write the
// same sequence).
void times_font(PlotState *s)
{
    // ReEncodeSmall takes the base font, the new name and the encoding vector from the stack; the
    // new name and the size 24 then go to font. The characters of standard_drawing come after
    // this, since they are set in the font it selects.
    const char *font = "(Times-Roman) (Times-Roman-German) GermanVec ReEncodeSmall (Times-Roman-German) 24 font ";
    qpsbuf(s, font, static_cast<int>(std::strlen(font)));
}

// Lines in colours, a dot, a polygon, a box, triangles inside a clipping
// rectangle, line attributes and characters, all within the page.
void standard_drawing(PlotState *s)
{
    // The border is drawn half a line width inside the page, so that its
    // strokes stay on the page.
    draw_seam_shapes(s, 2.0);
    // Positions are fractions of the page, so the same drawing fits the landscape and the portrait
    // format.
    const double w = s->page_width, h = s->page_height;
    psc_line_width(s, 10);
    psc_line_cap(s, 1);
    // Join 0 is the mitred join, the one the miter limit set next applies to. The two segments
    // below meet at a corner, so that the join is really drawn.
    psc_line_join(s, 0);
    psc_miter_limit(s, 20);
    // Mode 3 moves and mode 2 draws, as in drwpsc.
    xjdraw(s, w * 0.1, h * 0.9, 3);
    xjdraw(s, w * 0.3, h * 0.7, 2);
    xjdraw(s, w * 0.4, h * 0.9, 2);
    times_font(s);
    psc_char(s, 'A', w * 0.6, h * 0.3, 0);
    // 0177 and 0272 are the first and the last code of GermanVec, so both ends of the re-encoded
    // range are drawn, and with a positive and a negative angle.
    psc_char(s, 0177, w * 0.65, h * 0.3, 30);
    psc_char(s, 0272, w * 0.7, h * 0.3, -45);
}

struct Variant {
    std::string device;
    std::string page;
    std::string mode;  // psmode MULT or SING
    Setup paper;       // hworig, hwscal ... (may be empty)
    // Label for SCOPED_TRACE. An empty paper function tests false and adds nothing to the name.
    std::string name() const { return device + " " + page + " " + mode + (paper ? " on moved, scaled paper" : ""); }
};

// Every code in both orientations and both page modes, and one plot on
// paper with its own origin and scale.
std::vector<Variant> variants()
{
    // Four devices, two page formats and two modes give 16 variants; the one with its own paper
    // settings makes 17.
    std::vector<Variant> all;
    for (const char *device : {"POST", "PSCL", "EPS", "PS"})
        for (const char *page : {"DA4L", "DA4P"})
            for (const char *mode : {"MULT", "SING"}) all.push_back({device, page, mode, nullptr});
    all.push_back({"PSCL", "DA4L", "MULT", [] {
                       hworig(100, 50);
                       hwscal(0.5);
                   }});
    return all;
}

// ---- Header, prolog and trailer ---------------------------------------------------

struct HeaderCase {
    // One expected file frame. The lines in before must match the whole text ahead of the prolog,
    // while after is compared as a prefix, so it may stop where the case has shown its point.
    const char *name;
    const char *device;
    Setup setup;
    std::vector<std::string> before;  // lines before the prolog
    std::vector<std::string> after;   // the first lines after it
    // False for the psmode SING cases, whose header also has the page comment and the cap and join
    // line ahead of the prolog instead of behind it.
    bool multi;                       // trailer of MULT mode
};

// The header lines are compared whole, so these plots have to be made with the clock standing at
// this time.
const char *const kDate = "%%CreationDate: 02.01.2026 , 03:04:05";
const char *const kBox = "%%BoundingBox:  21 28 575 811";
// The default origin hworig(75, 100) appears doubled, since the file counts in 1/20 mm. Both
// numbers and the scale are printed at fixed widths, which explains the blanks.
const char *const kScale = "  150 cm   200 cm translate   1.000000  1.000000 scale";

std::vector<HeaderCase> header_cases()
{
    const auto portrait = [] { setpag("DA4P"); };
    // Makes the writer paint a black page box with the operator e where a PS plot otherwise has
    // erasepage and an EPS plot has nothing. PSCL paints that box without this setting.
    const auto black = [] { qqgglb()->screen_mode_request = 0; };
    const auto single = [] { psmode("SING"); };
    return {
        {"post landscape", "POST", nullptr,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "erasepage", "2 setlinecap 2 setlinejoin"},
         true},
        {"post portrait", "POST", portrait,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 P", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "erasepage", "2 setlinecap 2 setlinejoin"},
         true},
        {"pscl landscape", "PSCL", nullptr,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "0 0 3900 5516 0 0 0 e ",
          "2 setlinecap 2 setlinejoin"},
         true},
        {"pscl portrait", "PSCL", portrait,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 P", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "0 5516 3900 0 0 0 0 e ",
          "2 setlinecap 2 setlinejoin"},
         true},
        {"eps landscape", "EPS", nullptr,
         {"%!PS-Adobe-3.0 EPSF-3.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%EndComments", "%%BeginProlog"},
         {kScale, "%%EndProlog", "%%Page: 1 1", "2 setlinecap 2 setlinejoin"},
         true},
        {"eps portrait, black background", "EPS",
         [=] {
             // The lambda copies portrait and black. The setups run after header_cases() has
             // returned, so capturing its locals by reference would leave them dangling.
             portrait();
             black();
         },
         {"%!PS-Adobe-3.0 EPSF-3.0", kBox, "%%Creator: VEXLAR  11.5 P", kDate, "%%EndComments", "%%BeginProlog"},
         {kScale, "%%EndProlog", "%%Page: 1 1", "0 5516 3900 0 0 0 0 e ", "2 setlinecap 2 setlinejoin"},
         true},
        {"ps landscape", "PS", nullptr,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "erasepage", "2 setlinecap 2 setlinejoin"},
         true},
        {"ps portrait, black background", "PS",
         [=] {
             portrait();
             black();
         },
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 P", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale, "0 5516 3900 0 0 0 0 e ",
          "2 setlinecap 2 setlinejoin"},
         true},
        {"ps landscape single", "PS", single,
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%EndComments", "%%Page: 1 1",
          "2 setlinecap 2 setlinejoin"},
         {kScale, "erasepage"},
         false},
        {"pscl portrait single", "PSCL",
         [=] {
             portrait();
             single();
         },
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 P", kDate, "%%EndComments", "%%Page: 1 1",
          "2 setlinecap 2 setlinejoin"},
         {kScale, "0 5516 3900 0 0 0 0 e "},
         false},
        {"eps landscape single", "EPS", single,
         {"%!PS-Adobe-3.0 EPSF-3.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%EndComments", "%%Page: 1 1",
          "2 setlinecap 2 setlinejoin"},
         {kScale},
         false},
        {"hworig(75, 100) is the default origin", "PS", [] { hworig(75, 100); },
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)", "%%EndComments",
          "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale},
         true},
        {"hworig and hwscal", "PS",
         [] {
             // The origin is doubled to 200 and 100, so the lower corner is 28.35, 14.17 points.
             // The upper one takes half the page: (200 + 1950) * 0.1417322835 = 304.72 and (100 +
             // 2758) * 0.1417322835 = 405.07, rounded up to 305 406.
             hworig(100, 50);
             hwscal(0.5);
         },
         {"%!PS-Adobe-2.0", "%%BoundingBox:  28 14 305 406", "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)",
          "%%EndComments", "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", "  200 cm   100 cm translate   0.500000  0.500000 scale"},
         true},
        {"hwpage paper", "PS", [] { hwpage(1000, 1400); },
         {"%!PS-Adobe-2.0", "%%BoundingBox:  21 28 302 426", "%%Creator: VEXLAR  11.5 L", kDate, "%%Pages: (atend)",
          "%%EndComments", "%%BeginProlog"},
         {"%%EndProlog", "%%Page: 1 1", "initgraphics", kScale},
         true},
        {"psmeta text", "PS", [] { psmeta("%%Title: A Vexlar plot", "INFO"); },
         {"%!PS-Adobe-2.0", kBox, "%%Creator: VEXLAR  11.5 L", kDate, "%%Title: A Vexlar plot", "%%Pages: (atend)",
          "%%EndComments", "%%BeginProlog"},
         {"%%EndProlog"},
         true},
    };
}

TEST(PostScript, HeaderAndTrailerOfEveryCodeAndMode)
{
    for (const HeaderCase &c : header_cases()) {
        SCOPED_TRACE(c.name);
        Plot p;
        // No draw function: the files hold just what the library writes around an empty page.
        make_plot(p, c.device, c.setup, nullptr);
        ASSERT_EQ(p.exit_code, 0) << p.out;
        EXPECT_EQ(p.before_prolog(), c.before);
        const std::vector<std::string> after = p.after_prolog();
        // Needed before the next line, which would build a range past the end of a shorter vector.
        ASSERT_GE(after.size(), c.after.size());
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + c.after.size()), c.after);

        // The trailer: the page is shown at the end of the last body line.
        const bool eps = std::strcmp(c.device, "EPS") == 0;
        const int n = static_cast<int>(p.lines.size());
        // The trailer comments stand after the page only in MULT mode outside EPS. There the last
        // body line is the fourth from the end; in the other cases it is the last line of the
        // file.
        if (c.multi && !eps) {
            ASSERT_GE(n, 4);
            EXPECT_TRUE(ends_with(p.lines[n - 4], "gsave showpage grestore ")) << p.lines[n - 4];
            EXPECT_EQ(p.lines[n - 3], "%%Trailer ");
            EXPECT_EQ(p.lines[n - 2], "%%Pages: 1 ");
            EXPECT_EQ(p.lines[n - 1], "%%EOF ");
        } else {
            ASSERT_GE(n, 1);
            // SING shows the page with a plain showpage, MULT wraps it in gsave and grestore. Both
            // end in a blank, which the comparison includes.
            EXPECT_TRUE(ends_with(p.lines[n - 1], c.multi ? "gsave showpage grestore " : "showpage "))
                << p.lines[n - 1];
            EXPECT_EQ(p.text.find("%%Trailer"), std::string::npos);
        }
        EXPECT_EQ(p.text.back(), '\n');
    }
}

TEST(PostScript, PsmetaTextServesOnePlot)
{
    Plot p;
    p.dir = make_temp_dir();
    // Both plots run in one child process because the question is whether the text survives from
    // the first to the second. make_plot makes a single plot and could not show that.
    ChildResult r = run_child([&] {
        // 99 tells a failed directory change from the ordinary end, so the plots are not written
        // into the caller's directory.
        if (chdir(p.dir.c_str()) != 0) return 99;
        metafl("PS");
        // The lower case option checks that psmeta does not depend on the case of its keyword.
        psmeta("%%Title: first", "info");
        setfil("one.ps");
        vxlini();
        vxlfin();
        setfil("two.ps");
        vxlini();
        vxlfin();
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string one = read_file(p.dir + "/one.ps"), two = read_file(p.dir + "/two.ps");
    const std::size_t at = one.find("%%Title: first\n");
    ASSERT_NE(at, std::string::npos);
    // The text must follow the date line directly: the date line starts one line length and one
    // line feed before it. Of kDate only the length counts here, 37 characters, so the real date
    // of these plots does not matter.
    EXPECT_EQ(one.rfind("%%CreationDate: ", at), at - std::strlen(kDate) - 1);
    EXPECT_EQ(one.find("%%Title: first", at + 1), std::string::npos);
    EXPECT_EQ(two.find("%%Title"), std::string::npos);
}

TEST(PostScript, PrologIsWrittenLineByLine)
{
    Plot p;
    make_plot(p, "PS", nullptr, nullptr);
    ASSERT_EQ(p.exit_code, 0) << p.out;
    const int first = p.find(kPrologFirst);
    ASSERT_GE(first, 0);
    // The writer's prolog stands whole in the file, nothing between its lines.
    const std::vector<std::string> prolog = split_lines(prolog_text());
    // first is known to be at least 0 here, so the sum with the unsigned size is right, and the
    // range built below stays inside the file.
    ASSERT_LE(first + prolog.size(), p.lines.size());
    EXPECT_EQ(std::vector<std::string>(p.lines.begin() + first, p.lines.begin() + first + prolog.size()), prolog);

    // ReEncodeSmall: 29 lines indented by two to eight blanks, after its
    // dictionary.
    const int dict = p.find("/Reencsmalldict 12 dict def", first);
    ASSERT_GT(dict, first);
    const int re = dict + 1;
    const int vec = p.find(" /GermanVec [ 8#177 /Adieresis", re);
    // A GermanVec line that is not found gives -1 and so a negative difference, which fails here
    // before any line is indexed.
    ASSERT_EQ(vec - re, 29);
    EXPECT_EQ(p.lines[re].rfind("/ReEncodeSmall", 0), 0u);
    // Leaves out the first of the 29 lines, which is not indented, and the last one, which is not
    // held to the rule. A blank line would give npos, which is odd and fails the test.
    for (int i = re + 1; i < vec - 1; ++i) {
        const std::size_t indent = p.lines[i].find_first_not_of(' ');
        EXPECT_TRUE(indent % 2 == 0 && indent >= 2 && indent <= 8) << p.lines[i];
    }

    // GermanVec: the pairs of the codes 8#177 to 8#272 in order, three a
    // line between the opening and the closing line.
    const int last = p.find(kPrologLast, vec);
    // 19 full lines of three pairs lie between the opening and the closing line, 57 pairs. With
    // one pair on the opening line and two on the closing line that makes 60, the number of codes
    // from 0177 (127) to 0272 (186).
    ASSERT_EQ(last - vec, 20);
    // In code order: entry i belongs to code 127 + i, so an insertion or a swap here shifts the
    // expected codes.
    const char *const glyphs[] = {
        "Adieresis",   "Odieresis",   "Udieresis",   "adieresis",   "odieresis",   "udieresis",
        "germandbls",  "Aring",       "Oslash",      "AE",          "aring",       "oslash",
        "ae",          "Ntilde",      "ntilde",      "Ccedilla",    "ccedilla",    "Edieresis",
        "Idieresis",   "edieresis",   "idieresis",   "Aacute",      "Eacute",      "Iacute",
        "Oacute",      "Uacute",      "aacute",      "eacute",      "iacute",      "oacute",
        "uacute",      "Agrave",      "Egrave",      "Igrave",      "Ograve",      "Ugrave",
        "agrave",      "egrave",      "igrave",      "ograve",      "ugrave",      "Acircumflex",
        "Ecircumflex", "Icircumflex", "Ocircumflex", "Ucircumflex", "acircumflex", "ecircumflex",
        "icircumflex", "ocircumflex", "ucircumflex", "Atilde",      "atilde",      "Otilde",
        "otilde",      "Yacute",      "yacute",      "ydieresis",   "exclamdown",  "questiondown",
    };
    std::vector<std::string> pairs;
    for (int i = vec + 1; i < last; ++i) {
        const std::vector<std::string> w = split_words(p.lines[i]);
        EXPECT_EQ(w.size(), 6u) << p.lines[i];
        EXPECT_EQ(p.lines[i][0], ' ');
        // Words go in twos, code and glyph name. The bound k + 1 keeps a line with an odd number
        // of words from being read past its end.
        for (std::size_t k = 0; k + 1 < w.size(); k += 2) pairs.push_back(w[k] + " " + w[k + 1]);
    }
    // The pairs of the opening and closing lines can be written as constants because both lines
    // were found by their full text, which contains them.
    pairs.insert(pairs.begin(), "8#177 /Adieresis");
    pairs.push_back("8#271 /exclamdown");
    pairs.push_back("8#272 /questiondown");
    ASSERT_EQ(pairs.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        char expected[40];
        // Builds the pair from the index, for example i = 57: 127 + 57 = 184, in octal 270, gives
        // "8#270 /ydieresis".
        std::snprintf(expected, sizeof expected, "8#%o /%s", 0177 + i, glyphs[i]);
        EXPECT_EQ(pairs[i], expected);
    }
}

// What Ghostscript prints for program run after the prolog.
std::string gs_after_prolog(const char *program, int *rc)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/prolog.ps";
    FILE *f = std::fopen(path.c_str(), "w");
    // Returned as output, not as an exit status: rc stays as the caller set it, and the comparison
    // of the printed text fails and shows the reason.
    if (f == nullptr) return "cannot write " + path;
    // The file has the prolog and the program but no plot header or page setup, so the result
    // depends on the definitions alone.
    psc_write_prolog(f);
    std::fputs(program, f);
    std::fclose(f);
    // nullpage draws nothing and writes no file, so the returned text is what the program prints
    // and what the interpreter reports.
    const std::string out = gs("nullpage", path, rc);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return out;
}

// Every operator that the body writes is a procedure of the prolog.
TEST(PostScript, PrologDefinesEveryOperatorOfTheBody)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    int rc = 0;
    // where looks each name up in the dictionary stack. A name with an executable value is dropped
    // silently, one without a definition or with a plain value is printed, so the empty output
    // expected below means that the 13 names passed.
    const std::string out =
        gs_after_prolog("[/u /d /p /e /f /clp /text /font /font2 /c /sec /tri /ReEncodeSmall] {\n"
                        "  dup where { 1 index get xcheck { pop } { (not a procedure: ) print == } ifelse }\n"
                        "  { (missing: ) print == } ifelse\n"
                        "} forall\n",
                        &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "");
}

// ReEncodeSmall in the interpreter: the new font has the GermanVec glyphs
// at their codes, keeps the others, and leaves the base font alone.
TEST(PostScript, ReEncodeSmallDefinesTheReEncodedFont)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    int rc = 0;
    // The encoding is copied with dup for the codes 127, 186 and 160 and used up by 65, which
    // leaves the font for its FontName. Code 160 is entry 33 of GermanVec, Igrave, and 65 is
    // outside the vector and stays A. The last line reads the base font, where 127 must still be
    // .notdef.
    const std::string out = gs_after_prolog("(Times-Roman) (Times-Roman-German) GermanVec ReEncodeSmall\n"
                                            "/Times-Roman-German findfont dup /Encoding get\n"
                                            "dup 127 get == dup 186 get == dup 160 get == 65 get ==\n"
                                            "/FontName get ==\n"
                                            "/Times-Roman findfont /Encoding get 127 get ==\n",
                                            &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "/Adieresis\n/questiondown\n/Igrave\n/A\n/Times-Roman-German\n/.notdef\n");
}

// ---- The path writer --------------------------------------------------------------

TEST(PostScript, LongPolylineIsWrittenAsPathsOfAHundredPoints)
{
    Plot p;
    make_plot(p, "PS", nullptr, [](PlotState *s) {
        mark(s);
        // One move and 249 draws. The height changes from point to point, so no two neighbours
        // round to the same position and none is dropped.
        for (int i = 0; i < 250; ++i) xjdraw(s, 100 + 10 * i, 100 + (i % 7) * 50, i == 0 ? 3 : 2);
        drwpsc(s, 0, 0, 9);
        qpsbuf(s, "", -1);
        // Ends the words to be counted, so that the operators which close the page are not taken
        // for a path.
        qpsbuf(s, "%end ", 5);
    });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    std::vector<std::vector<std::string>> paths;  // the points "x y" of each path
    const std::vector<std::string> w = p.words_after_mark();
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "%end") break;
        if (w[i] == "u") paths.emplace_back();
        // u and d come after their two coordinates, so the point is the two words before the
        // operator.
        if ((w[i] == "u" || w[i] == "d") && i >= 2 && !paths.empty()) paths.back().push_back(w[i - 2] + " " + w[i - 1]);
        if (w[i] == "p") ASSERT_FALSE(paths.empty());
    }
    // A full path has 100 points and the next one starts again at its last point, or the line
    // would have gaps. The first covers points 1 to 100, the second 100 to 199 and the third 199
    // to 250, which is 52 points.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].size(), 100u);
    EXPECT_EQ(paths[1].size(), 100u);
    EXPECT_EQ(paths[2].size(), 52u);
    EXPECT_EQ(paths[1].front(), paths[0].back());
    EXPECT_EQ(paths[2].front(), paths[1].back());
    // The first point: plot (100, 100) on the turned A4 page.
    const double r = 3900.0 / 2099.0;
    char first[40];
    std::snprintf(first, sizeof first, "%d %d", static_cast<int>(100 * r + 0.5), static_cast<int>(100 * r + 0.5));
    EXPECT_EQ(paths[0].front(), first);
}

// What draw writes on the PS device with page format page begins with
// the given words.
void expect_words(const char *page, const std::function<void(PlotState *)> &draw, const char *words)
{
    Plot p;
    make_plot(p, "PS", [&] { setpag(page); },
              [&](PlotState *s) {
                  mark(s);
                  draw(s);
                  // Ends a path that draw left pending, so that its closing p is in the file
                  // behind the other words.
                  drwpsc(s, 0, 0, 9);
              });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    const std::vector<std::string> w = p.words_after_mark();
    const std::vector<std::string> expected = split_words(words);
    // Only the beginning is compared, since the words that finish the page follow. It also keeps
    // the range below from running past the end.
    ASSERT_GE(w.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + expected.size()), expected);
}

struct PathCase {
    const char *name;
    std::function<void(PlotState *)> draw;  // in device units of an upright page
    const char *words;
};

TEST(PostScript, PathWriterCases)
{
    // These calls give device units to drwpsc directly, so the expected numbers are the rounded
    // arguments with no paper mapping in between.
    const PathCase cases[] = {
        {"a zero-length segment is a 4-unit horizontal stroke",
         [](PlotState *s) {
             // Both ends round to 500 700. A path whose single segment has no length becomes a
             // stroke two units to either side of the point, from 498 to 502, so that dots are
             // visible.
             drwpsc(s, 500, 700, 3);
             drwpsc(s, 500.2, 699.8, 2);
         },
         "498 700 u 502 700 d p"},
        {"a repeated point inside a path is dropped",
         [](PlotState *s) {
             // 30.4 rounds to 30 and repeats the point before it. Here the path has other
             // segments, so the point is left out instead of becoming a dot.
             drwpsc(s, 10, 20, 3);
             drwpsc(s, 30, 40, 2);
             drwpsc(s, 30.4, 40, 2);
             drwpsc(s, 50, 60, 2);
         },
         "10 20 u 30 40 d 50 60 d p"},
        {"coordinates round half up",
         [](PlotState *s) {
             // Rounding is floor(value + 0.5): 10.5 gives 11, 20.49 gives 20, 30.5 gives 31 and
             // 40.51 gives 41.
             drwpsc(s, 10.5, 20.49, 3);
             drwpsc(s, 30.5, 40.51, 2);
         },
         "11 20 u 31 41 d p"},
        {"ending the path keeps its last point for the next draw",
         [](PlotState *s) {
             // The second mode 9 finds nothing pending and writes nothing. The X proves that the
             // path was closed before other words, and the draw after it opens a new path at the
             // remembered point 30 40.
             drwpsc(s, 10, 20, 3);
             drwpsc(s, 30, 40, 2);
             drwpsc(s, 0, 0, 9);
             drwpsc(s, 0, 0, 9);
             qpsbuf(s, "X ", 2);
             drwpsc(s, 50, 60, 2);
         },
         "10 20 u 30 40 d p X 30 40 u 50 60 d p"},
        {"a move writes the pending path",
         [](PlotState *s) {
             // The move must stroke the pending path first, or the operators of the two paths
             // would run into each other.
             drwpsc(s, 10, 20, 3);
             drwpsc(s, 30, 40, 2);
             drwpsc(s, 1, 2, 3);
             drwpsc(s, 3, 4, 2);
         },
         "10 20 u 30 40 d p 1 2 u 3 4 d p"},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        expect_words("DA4P", c.draw, c.words);
    }
}

// Body operators that other routines write through the writer's entries.
TEST(PostScript, OperatorsOfTheBody)
{
    struct OpCase {
        const char *name;
        const char *page;
        std::function<void(PlotState *)> draw;
        const char *words;
    };
    // Plot units times 1.85803 give device units: 100, 200, 1000 and 1500 become 186, 372, 1858
    // and 2787. A turned page exchanges x and y and adds 90 degrees to an angle, so 30 becomes
    // 120. An upright page turns y over: (2969 - 200) * r = 5145 and (2969 - 1500) * r = 2729. A
    // miter limit of 8 cm is 1.13, the smallest whole number that stays above PostScript's minimum
    // of 1, as 7 cm would be 0.99.
    const OpCase cases[] = {
        {"line width at scale 1", "DA4L", [](PlotState *s) { psc_line_width(s, 5); }, "5.00 cm setlinewidth"},
        {"line width at scale 0.5", "DA4L",
         [](PlotState *s) {
             // The width is scaled when it is written, so the field has to be set before the call:
             // 15 * 0.5 = 7.50.
             s->page_scale_factor = 0.5;
             psc_line_width(s, 15);
         },
         "7.50 cm setlinewidth"},
        {"cap and join end the path first", "DA4P",
         [](PlotState *s) {
             // PostScript strokes with the attributes that hold at the stroke, so the path must be
             // written before the cap changes. The join then finds no pending path and adds no
             // second p.
             drwpsc(s, 1, 2, 3);
             drwpsc(s, 3, 4, 2);
             psc_line_cap(s, 1);
             psc_line_join(s, 0);
         },
         "1 2 u 3 4 d p 1 setlinecap 0 setlinejoin"},
        {"miter limit", "DA4L", [](PlotState *s) { psc_miter_limit(s, 10.4); }, "10 cm setmiterlimit"},
        {"a miter limit below one in the interpreter is raised", "DA4L",
         [](PlotState *s) { psc_miter_limit(s, 5); }, "8 cm setmiterlimit"},
        {"clipping rectangle by its corners, turned page", "DA4L",
         [](PlotState *s) { qqhwclp(s, 100, 200, 1000, 1500, 0); },
         "initclip 372 186 2787 1858 clp"},
        {"clipping rectangle by its corners, upright page", "DA4P",
         [](PlotState *s) { qqhwclp(s, 100, 200, 1000, 1500, 0); },
         "initclip 186 2729 1858 5145 clp"},
        {"clipping off", "DA4L", [](PlotState *s) { qqhwclp(s, 100, 200, 1000, 1500, 1); }, "initclip"},
        {"triangle in its colour", "DA4P",
         [](PlotState *s) {
             // The colour has red in the low byte, then green and blue: 0x01030201 is written as 1
             // 2 3, and its top byte does not appear.
             const double x[3] = {100, 1000, 100}, y[3] = {200, 200, 1500};
             qqftri(s, x, y, 0, 0x01030201);
         },
         "1 2 3 f 186 5145 1858 5145 186 2729 tri"},
        {"character on an upright page", "DA4P", [](PlotState *s) { psc_char(s, 65, 100, 200, 30); },
         "65 186 5145 30 c"},
        {"character on a turned page", "DA4L", [](PlotState *s) { psc_char(s, 0272, 100, 200, 30); },
         "186 372 186 120 c"},
        {"character codes outside the font write nothing", "DA4L",
         [](PlotState *s) {
             // Codes on both sides of the range 0 to 255. The X behind them must be the first word
             // after the marker, which shows that neither call wrote anything.
             psc_char(s, 256, 100, 200, 0);
             psc_char(s, -1, 100, 200, 0);
             qpsbuf(s, "X ", 2);
         },
         "X"},
        {"a box ends the pending path", "DA4P",
         [](PlotState *s) {
             // The pending path is stroked before the box. Otherwise the box, which is filled
             // later in the file, would lie under a line drawn before it.
             drwpsc(s, 1, 2, 3);
             drwpsc(s, 3, 4, 2);
             dbox(s, 100, 200, 1000, 1500, 0x01030201);
         },
         "1 2 u 3 4 d p 186 2729 1858 5145 1 2 3 e"},
    };
    for (const OpCase &c : cases) {
        SCOPED_TRACE(c.name);
        expect_words(c.page, c.draw, c.words);
    }
}

// ---- New pages ----------------------------------------------------------------------

void new_page(PlotState *s)
{
    // The number is raised before the call because the page record carries it: page 2 is written
    // as "%%Page: 1 2". The 5 is the line width that the new page starts with.
    s->page_number += 1;
    psc_new_page(s, 5);
}

TEST(PostScript, NewPageRecords)
{
    Plot p;
    make_plot(p, "PSCL", [] { setpag("DA4P"); },
              [](PlotState *s) {
                  // Leaves a path pending on purpose: it belongs to the old page and has to be
                  // written before copypage.
                  drwpsc(s, 1, 2, 3);
                  drwpsc(s, 3, 4, 2);
                  new_page(s);
              });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    const int k = p.find("%%Page: 1 2 ");
    // Not at the first line, so that the line before the page comment exists and can be checked.
    ASSERT_GT(k, 0);
    EXPECT_TRUE(ends_with(p.lines[k - 1], "1 2 u 3 4 d p copypage ")) << p.lines[k - 1];
    ASSERT_LT(k + 2, static_cast<int>(p.lines.size()));
    // PSCL paints the background again on the new page; the cap, join and line width are repeated
    // too, the width as the 5 that new_page passes.
    EXPECT_EQ(p.lines[k + 1], "0 5516 3900 0 0 0 0 e ");
    EXPECT_EQ(p.lines[k + 2], "2 setlinecap 2 setlinejoin 5 cm setlinewidth ");

    Plot white;
    make_plot(white, "PS", nullptr, new_page);
    const int j = white.find("%%Page: 1 2 ");
    ASSERT_GT(j, 0);
    // A PS plot without a background colour clears the page instead of painting a box.
    EXPECT_EQ(white.lines[j + 1], "erasepage ");
}

TEST(PostScript, MultiPagePlotsHaveTheirPageCount)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    struct PageCase {
        const char *device;
        const char *mode;
        int new_pages;
        int pages;
    };
    const PageCase cases[] = {
        {"POST", "MULT", 2, 3}, {"PS", "MULT", 1, 2}, {"PSCL", "SING", 2, 3}, {"EPS", "MULT", 2, 1},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.mode);
        Plot p;
        make_plot(p, c.device, [&] { psmode(c.mode); }, [&](PlotState *) {
            for (int i = 0; i <= c.new_pages; ++i) {
                // No new page before the first line, so n calls make n + 1 pages. Each page gets a
                // line, which gives gs a mark to measure on it.
                if (i > 0) newpag();
                line(100 + 100 * i, 100, 1000, 1000 + 100 * i);
            }
        });
        ASSERT_EQ(p.exit_code, 0) << p.out;
        int rc = 0;
        // The bbox device reports one box for each page shown, so the number of boxes is the
        // number of pages. EPS stays at one page in spite of two calls of newpag.
        EXPECT_EQ(gs_page_boxes(p.path, &rc).size(), static_cast<std::size_t>(c.pages));
        EXPECT_EQ(rc, 0);
        // The page count is part of the trailer, which SING mode and EPS do not have. PSCL in SING
        // mode therefore has three pages and no count.
        const bool counted = std::strcmp(c.device, "EPS") != 0 && std::strcmp(c.mode, "MULT") == 0;
        EXPECT_EQ(p.find("%%Pages: " + std::to_string(c.pages) + " ") != -1, counted);
    }
}

// ---- Every variant in Ghostscript ---------------------------------------------------------

TEST(PostScript, GhostscriptRendersEveryVariantInsideItsBoundingBox)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    for (const Variant &v : variants()) {
        SCOPED_TRACE(v.name());
        Plot p;
        make_plot(p, v.device.c_str(),
                  [&] {
                      setpag(v.page.c_str());
                      psmode(v.mode.c_str());
                      // Most variants have no paper setup, and calling an empty std::function
                      // throws.
                      if (v.paper) v.paper();
                  },
                  standard_drawing);
        ASSERT_EQ(p.exit_code, 0) << p.out;
        // One run of the bbox device interprets the whole file: beside its
        // box lines it must say nothing (no error, no warning).
        int rc = 0;
        const std::string out = gs("bbox", p.path, &rc);
        EXPECT_EQ(rc, 0) << out;
        std::string other;
        std::vector<Box> pages;
        for (const std::string &line : split_lines(out)) {
            Box b{};
            // Sorts the output into boxes and the rest. The high resolution lines repeat the boxes
            // and are dropped; what remains in other is a message and fails the test.
            if (std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &b.x1, &b.y1, &b.x2, &b.y2) == 4)
                pages.push_back(b);
            else if (line.rfind("%%HiResBoundingBox: ", 0) != 0)
                other += line + "\n";
        }
        EXPECT_EQ(other, "");
        Box header{};
        ASSERT_TRUE(header_box(p, &header));
        ASSERT_EQ(pages.size(), 1u);
        const Box &b = pages[0];
        // The header box is rounded outwards, so marks inside the page must stay within it on the
        // four sides.
        EXPECT_GE(b.x1, header.x1);
        EXPECT_GE(b.y1, header.y1);
        EXPECT_LE(b.x2, header.x2);
        EXPECT_LE(b.y2, header.y2);
        // The page border is drawn: the marks reach the box within a point.
        EXPECT_LE(b.x1 - header.x1, 1);
        // Checked at the left and at the top, where the lower left origin and the page height both
        // enter. Without these two lines an empty corner or a drawing that is far too small would
        // pass.
        EXPECT_LE(header.y2 - b.y2, 2);
    }
}

// ---- The same drawing on PostScript and in the text metafile -------------------------

// A picture of R, G, B pixels, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    // Starts white, the colour that unmatched and fill_polygon take as empty paper.
    Picture(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 3, 255) {}
    // The cast keeps the index from being computed in int. There is no range check here: set makes
    // one itself, while callers of get have to stay inside the picture.
    uint8_t *at(int x, int y) { return px.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
    const uint8_t *at(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void set(int x, int y, int rgb)
    {
        // Points outside are dropped, so lines and fills may run over the edge of the sheet.
        if (!inside(x, y)) return;
        uint8_t *p = at(x, y);
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
    }
    int get(int x, int y) const
    {
        const uint8_t *p = at(x, y);
        // Gives 0xRRGGBB, the same layout that set takes, so colours can be compared as integers.
        return p[0] << 16 | p[1] << 8 | p[2];
    }
};

// A binary PPM as gs writes it (P6, maximum 255, comment lines in the
// header).
bool read_ppm(const std::string &path, Picture *out)
{
    const std::string data = read_file(path);
    std::istringstream in(data);
    const auto field = [&in](std::string *word) {
        while (in >> *word && (*word)[0] == '#') in.ignore(1 << 20, '\n');
        return static_cast<bool>(in);
    };
    std::string magic, ws, hs, maxs;
    if (!field(&magic) || !field(&ws) || !field(&hs) || !field(&maxs) || magic != "P6" || maxs != "255") return false;
    const int w = std::atoi(ws.c_str()), h = std::atoi(hs.c_str());
    if (w <= 0 || h <= 0) return false;
    // Exactly one white space character separates the maximum from the pixels. Skipping white
    // space in general would also eat pixel bytes that happen to have the value of a blank or line
    // feed.
    in.get();
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    // A file cut short is refused here, before memcpy reads w * h * 3 bytes from it.
    if (data.size() < offset + static_cast<std::size_t>(w) * h * 3) return false;
    *out = Picture(w, h);
    std::memcpy(out->px.data(), data.data() + offset, out->px.size());
    return true;
}

// Plot coordinates to pixels of a page rendered at dpi on A4 paper: the
// paper mapping, the translation to (150, 200) in 1/20 mm and the prolog's
// unit, then y downwards from the top of the sheet.
struct PaperView {
    // Device units for one plot unit, read from the plot itself.
    double r;         // device resolution
    double w, h;      // page_width, page_height
    bool turned;      // landscape page turned onto the paper
    double dpi;
    int sheet_height; // pixels
    void pixel(double x, double y, double *px, double *py) const
    {
        // On a turned page plot y runs to the right and plot x up the sheet. On an upright one x
        // runs to the right and y, which points down in the plot, is turned over. For example,
        // plot (0, 0) of a turned page at 72 dpi lands 150 * 0.14173 = 21.26 pixels from the left
        // and 28.35 from the bottom.
        const double u = turned ? y * r : x * r;
        const double v = turned ? x * r : (h - y) * r;
        const double f = 0.1417322835 * dpi / 72.0;
        *px = (150 + u) * f;
        *py = sheet_height - (200 + v) * f;
    }
};

void draw_segment(Picture *p, double x0, double y0, double x1, double y1, int rgb)
{
    // Two samples for each pixel of the longer direction, so no pixel is jumped over: 10 pixels
    // give 21 steps. The added 1 keeps a line without length from dividing by zero; it sets its
    // one pixel.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // floor and not a plain cast, which would move -0.5 to pixel 0 and draw points from
        // outside on the edge of the sheet.
        p->set(static_cast<int>(std::floor(x0 + (x1 - x0) * t)), static_cast<int>(std::floor(y0 + (y1 - y0) * t)),
               rgb);
    }
}

// Even-odd fill at pixel centres, inside the clip rectangle (pixels).
// The renderer's fill edge may lie a pixel further out than the centres
// say, so strokes drawn before the fill give up their pixels next to it.
void fill_polygon(Picture *p, const std::vector<double> &x, const std::vector<double> &y, int rgb,
                  const double clip[4])
{
    const std::size_t n = x.size();
    std::vector<char> inside(static_cast<std::size_t>(p->width) * p->height, 0);
    for (int row = 0; row < p->height; ++row) {
        // A pixel counts as filled when its centre is inside, so the row is cut at its middle.
        const double cy = row + 0.5;
        if (cy < clip[1] || cy > clip[3]) continue;
        std::vector<double> cuts;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // An edge is cut when exactly one end is at or above the line, which counts a corner
            // on the line once for edges passing through. Horizontal edges and the empty edge of a
            // repeated closing point are skipped too, so the division below has a nonzero divisor.
            if ((y[i] <= cy) == (y[j] <= cy)) continue;
            cuts.push_back(x[i] + (cy - y[i]) * (x[j] - x[i]) / (y[j] - y[i]));
        }
        std::sort(cuts.begin(), cuts.end());
        // Sorted cuts go in pairs: inside between the first and second, outside up to the third.
        // This gives the even-odd rule for outlines that cross themselves.
        for (std::size_t k = 0; k + 1 < cuts.size(); k += 2)
            for (int col = 0; col < p->width; ++col) {
                const double cx = col + 0.5;
                if (cx >= cuts[k] && cx <= cuts[k + 1] && cx >= clip[0] && cx <= clip[2]) {
                    p->set(col, row, rgb);
                    // The mask is kept apart from the colours, since a stroke drawn earlier may
                    // have the same colour as the fill.
                    inside[static_cast<std::size_t>(row) * p->width + col] = 1;
                }
            }
    }
    const auto filled = [&](int col, int row) {
        // The range test has to come first, because the neighbours of pixels on the edge lie
        // outside the mask.
        return p->inside(col, row) && inside[static_cast<std::size_t>(row) * p->width + col] != 0;
    };
    for (int row = 0; row < p->height; ++row)
        for (int col = 0; col < p->width; ++col) {
            const int c = p->get(col, row);
            // Blank paper stays blank, so the fill does not grow; only other strokes beside it
            // take its colour. The mask is not changed in this pass, so the effect ends one pixel
            // from the fill.
            if (c == 0xFFFFFF || c == rgb) continue;
            bool next_to_fill = false;
            for (int dy = -1; dy <= 1 && !next_to_fill; ++dy)
                for (int dx = -1; dx <= 1 && !next_to_fill; ++dx) next_to_fill = filled(col + dx, row + dy);
            if (next_to_fill) p->set(col, row, rgb);
        }
}

// Every pixel of a colour other than white in a has one of the same colour
// within one pixel in b. Returns the number of pixels without one.
int unmatched(const Picture &a, const Picture &b, std::string *where)
{
    int misses = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // The comparison goes one way: what b has and a lacks is not noticed. The caller
            // therefore runs it in both directions.
            const int c = a.get(x, y);
            if (c == 0xFFFFFF) continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = b.inside(x + dx, y + dy) && b.get(x + dx, y + dy) == c;
            // The count goes up for each miss, but only the first five are described, so a wholly
            // different picture does not flood the message.
            if (!found && misses++ < 5) {
                char text[64];
                std::snprintf(text, sizeof text, " (%d, %d) %06x", x, y, c);
                *where += text;
            }
        }
    return misses;
}

// Lines, a dashed polyline, filled polygons, colours and a clipping window
// whose polygon the device has to clip. Points are thousandths of the
// page's sides; the colours are table indexes.
struct Drawing {
    static constexpr int kClip[4] = {500, 450, 350, 300};  // x, y, width, height
    // First row x, second row y. The corners reach past the window, which spans 500 to 850 and 450
    // to 750, on its four sides: x from 420 to 930 and y from 400 to 850.
    static constexpr int kClipped[2][4] = {{420, 930, 780, 450}, {400, 540, 850, 800}};

    // Multiplied before the division, as f / 1000 would be 0 in integers.
    static int px(const PlotState *s, int f) { return f * s->page_width / 1000; }
    static int py(const PlotState *s, int f) { return f * s->page_height / 1000; }

    static void draw(PlotState *s)
    {
        // The solid shading pattern: fills go to the device polygon.
        s->pattern_current = 16;
        s->pattern_kind = 1;
        s->shade_hardware_fill = 1;
        // Each part has its own colour index (50, 200, 100, 150, 250), so the pixel comparison
        // also notices a part drawn in the wrong colour.
        qqsclr(s, 50);
        line(px(s, 30), py(s, 50), px(s, 970), py(s, 950));
        line(px(s, 30), py(s, 950), px(s, 970), py(s, 50));
        const int dashes[2] = {60, 40};
        myline(dashes, 2);
        qqsclr(s, 200);
        strtpt(px(s, 70), py(s, 480));
        connpt(px(s, 480), py(s, 140));
        connpt(px(s, 930), py(s, 480));
        // Back to unbroken lines, so that the dashes do not carry over to the later outlines and
        // the last line.
        solid();
        qqsclr(s, 100);
        const int tx[3] = {px(s, 100), px(s, 350), px(s, 250)}, ty[3] = {py(s, 620), py(s, 670), py(s, 900)};
        areaf(tx, ty, 3);
        clpwin(px(s, kClip[0]), py(s, kClip[1]), px(s, kClip[2]), py(s, kClip[3]));
        qqsclr(s, 150);
        int cx[4], cy[4];
        for (int i = 0; i < 4; ++i) {
            cx[i] = px(s, kClipped[0][i]);
            cy[i] = py(s, kClipped[1][i]);
        }
        areaf(cx, cy, 4);
        // Index 250 must stay reserved for this line: the test below recognises the last line by
        // it.
        qqsclr(s, 250);
        line(px(s, 450), py(s, 700), px(s, 950), py(s, 700));
    }
};

struct RenderCase {
    const char *name;
    const char *page;
};

TEST(PostScript, RenderedDrawingMatchesTheTextMetafile)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs is not installed";
    for (const RenderCase &c : {RenderCase{"landscape, turned", "DA4L"}, RenderCase{"portrait", "DA4P"}}) {
        SCOPED_TRACE(c.name);
        Plot ps, meta;
        double resolution = 0;
        int page_w = 0, page_h = 0;
        make_plot(ps, "PS", [&] { setpag(c.page); },
                  [&](PlotState *s) {
                      Drawing::draw(s);
                      // The colour table of the drawing, for the metafile's indexes.
                      if (FILE *f = std::fopen("table.txt", "w")) {
                          for (int i = 0; i < 256; ++i) std::fprintf(f, "%d\n", s->colour_table[i]);
                          // 17 significant digits bring a double back unchanged when it is read.
                          std::fprintf(f, "%.17g %d %d\n", s->dev_resolution, s->page_width, s->page_height);
                          std::fclose(f);
                      }
                  });
        make_plot(meta, "VXMF", [&] { setpag(c.page); }, Drawing::draw);
        ASSERT_EQ(ps.exit_code, 0) << ps.out;
        ASSERT_EQ(meta.exit_code, 0) << meta.out;
        std::vector<int> table(256);
        {
            std::istringstream in(read_file(ps.dir + "/table.txt"));
            // Same order as written: 256 colours, then the resolution and the page size. A missing
            // table makes the next assertion fail.
            for (int &v : table) in >> v;
            ASSERT_TRUE(in >> resolution >> page_w >> page_h);
        }

        // PostScript through Ghostscript at 72 dots per inch.
        const std::string ppm = ps.dir + "/page.ppm";
        int rc = 0;
        // At 72 dots per inch one pixel is one point. The fixed A4 sheet keeps the file from
        // changing the picture size that PaperView reckons with.
        const std::string out = run_command(std::string(kGs) +
                                                " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ppmraw -r72 -sPAPERSIZE=a4"
                                                " -dFIXEDMEDIA -sOutputFile=" +
                                                ppm + " " + ps.path,
                                            &rc);
        ASSERT_EQ(rc, 0) << out;
        Picture rendered(1, 1);
        ASSERT_TRUE(read_ppm(ppm, &rendered));

        // The metafile's strokes, and the fills of its closed outlines, on the
        // same sheet.
        VxMeta vx;
        std::string error;
        ASSERT_TRUE(read_vxmeta(meta.path, &vx, &error)) << error;
        const PaperView view{resolution, double(page_w), double(page_h), page_w > page_h, 72.0, rendered.height};
        // Same size as the rendered page, so that unmatched can compare pixels by position.
        Picture expected(rendered.width, rendered.height);
        const double longer = std::max(page_w, page_h);
        const double no_clip[4] = {0, 0, 1e9, 1e9};
        // The line drawn last (colour 250) lies over the clipped polygon's
        // fill: it is drawn after that fill below.
        auto draw_polylines = [&](bool last_line) {
            for (const MetaPolyline &pl : vx.polylines) {
                // Takes either the last line or everything else, depending on the argument.
                if ((pl.colour == 250) != last_line) continue;
                std::vector<double> px, py;
                for (const MetaPoint &m : pl.points) {
                    const MetaPoint q = vxmeta_to_plot(m, longer, page_h);
                    double x, y;
                    view.pixel(q.x, q.y, &x, &y);
                    px.push_back(x);
                    py.push_back(y);
                }
                // A negative colour has no entry in the table and is read as index 0.
                const int rgb = table[pl.colour < 0 ? 0 : pl.colour];
                // A closed outline repeats its first point, so the smallest one, a triangle, has
                // four. The tolerance allows for coordinates that went through text.
                const bool closed = pl.points.size() > 3 &&
                                    std::fabs(pl.points.front().x - pl.points.back().x) < 1e-6 &&
                                    std::fabs(pl.points.front().y - pl.points.back().y) < 1e-6;
                // The fill comes before the outline, so that the outline's pixels are set last.
                if (closed) fill_polygon(&expected, px, py, rgb, no_clip);
                for (std::size_t i = 1; i < px.size(); ++i)
                    draw_segment(&expected, px[i - 1], py[i - 1], px[i], py[i], rgb);
            }
        };
        draw_polylines(false);
        // The clipped polygon: its outline reaches the metafile in pieces,
        // its fill is the polygon within the clipping window.
        PlotState page{};
        page.page_width = page_w;
        page.page_height = page_h;
        std::vector<double> qx, qy;
        for (int i = 0; i < 4; ++i) {
            double x, y;
            view.pixel(Drawing::px(&page, Drawing::kClipped[0][i]), Drawing::py(&page, Drawing::kClipped[1][i]), &x,
                       &y);
            qx.push_back(x);
            qy.push_back(y);
        }
        const int x1 = Drawing::px(&page, Drawing::kClip[0]), y1 = Drawing::py(&page, Drawing::kClip[1]);
        double a[2], b[2];
        view.pixel(x1, y1, &a[0], &a[1]);
        // A window of width w that starts at x1 ends at x1 + w - 1, because the first unit is
        // counted in it.
        view.pixel(x1 + Drawing::px(&page, Drawing::kClip[2]) - 1, y1 + Drawing::py(&page, Drawing::kClip[3]) - 1,
                   &b[0], &b[1]);
        // Turning the page and counting pixels downwards can exchange the corners, while
        // fill_polygon expects the smaller value first on each axis.
        const double clip[4] = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
        fill_polygon(&expected, qx, qy, table[150], clip);
        draw_polylines(true);

        std::string where;
        // This direction finds marks that PostScript has too many, the next one marks that it
        // lacks. One pixel of difference is allowed for rounding.
        EXPECT_EQ(unmatched(rendered, expected, &where), 0) << "rendered pixels not in the metafile:" << where;
        where.clear();
        EXPECT_EQ(unmatched(expected, rendered, &where), 0) << "metafile pixels not rendered:" << where;
    }
}

// ---- psmode and psmeta ---------------------------------------------------------------------

TEST(PostScript, PsmodeAndPsmetaSettingsAndWarnings)
{
    // The checks run in the child, so each has its own return value, and the exit code in the
    // parent names the one that failed.
    auto r = run_in_tempdir_child([] {
        getlev();
        PlotState *s = qqgglb();
        psmode("sing");
        if (s->ps_page_mode != 1) return 1;
        psmode("MULT");
        if (s->ps_page_mode != 0) return 2;
        psmode("BOTH");
        // BOTH goes to the font mode, while SING and MULT go to the page mode: one routine sets
        // two separate fields.
        if (s->font_ps_mode != 3) return 3;
        psmode("XXXX");  // warning 2
        psmeta("text", "NONE");  // warning 2, nothing kept
        if (s->ps_info_set != 0) return 4;
        psmeta("first", "INFO");
        psmeta("second", "INFO");
        // A second text replaces the first and is not added to it.
        if (s->ps_info_set != 1 || std::strcmp(s->ps_info_text, "second") != 0) return 5;
        metafl("PS");
        vxlini();
        // Divides the output, so that the warnings from before and after vxlini can be checked
        // separately.
        std::printf("--\n");
        psmode("GREE");
        // The font keywords are still accepted after vxlini, unlike the page mode, which the
        // header already depends on.
        if (s->font_ps_mode != 1) return 6;
        psmode("SING");  // warning 3: the page mode is fixed
        if (s->ps_page_mode != 0) return 7;
        psmeta("late", "INFO");  // warning 3
        // The text given earlier has been used up by vxlini, and the late one is refused, so
        // nothing is left for a later plot.
        if (s->ps_info_set != 0) return 8;
        vxlfin();
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string before = r.out.substr(0, r.out.find("--\n"));
    EXPECT_EQ(before, " <<<< Warning 2: Incorrect parameter in psmode!   (XXXX)\n"
                      " <<<< Warning 2: Incorrect parameter in psmeta!   (NONE)\n");
    const std::string after = r.out.substr(r.out.find("--\n"));
    // Compared as a prefix, because vxlfin may print messages of its own after the two warnings.
    EXPECT_EQ(after.rfind("--\n <<<< Warning 3: Incorrect level in psmode!   ( 1)\n"
                          " <<<< Warning 3: Incorrect level in psmeta!   ( 1)\n",
                          0),
              0u)
        << after;
}

}  // namespace
