// The CGM writer: the element list of whole plots as the independent walker
// (cgm_walker.py) reads it, string parameters and their padding, polylines
// split at 100 points, colour changes, pictures of newpag, the settings
// cgmpic, cgmver and cgmbgd, and pages too large for 16-bit coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "output/vector/doc_plot_support.h"
#include "support/python_ref.h"
#include "vexlar.h"

using namespace doctest;

namespace {

const char *const kWalker = "tests/output/vector/cgm_walker.py";

struct Walk {
    std::vector<std::string> elements; // without the class/id/length prefix
    std::vector<std::string> raw;      // the walker's lines
};

// The walker's lines of a file; each element also without its numbers.
Walk walk(const std::string &path)
{
    Walk w;
    if (!run_python_reference(kWalker, "'" + path + "'", w.raw)) {
        ADD_FAILURE() << "the walker did not run on " << path;
        return w;
    }
    for (const std::string &line : w.raw) {
        std::size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
        w.elements.push_back(line.rfind("end ", 0) == 0 || line.rfind("bad:", 0) == 0 || at == std::string::npos
                                 ? line
                                 : line.substr(at + 1));
    }
    return w;
}

std::vector<std::string> of_kind(const Walk &w, const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &e : w.elements) {
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

// A CGM plot in a child: setup before vxlini, draw between vxlini and vxlfin.
struct CgmPlot {
    DocPlot doc;
    Walk walk;
    CgmPlot(const char *file, const Setup &before, const Draw &draw)
    {
        make_doc_plot(doc, "CGM", file, before, draw);
        if (!doc.text.empty()) walk = ::walk(doc.path);
    }
};

std::string description(const char *profile)
{
    return std::string("METAFILE_DESCRIPTION \"\"ProfileId:") + profile +
           "\",\"ProfileEd:1.0\",\"Source:VEXLAR 11.5\",\"Date:20260102\",\"ColourClass:colour\"\"";
}

TEST(CgmWriter, EmptyPlotElements)
{
    // Default page 2969 x 2099 at two VDC units per plot unit; vxlini selects
    // the foreground colour.
    struct Case {
        const char *name;
        int version;
        const char *pagmod;
        std::vector<std::string> want;
    } cases[] = {
        {"version 1",
         1,
         nullptr,
         {"BEGIN_METAFILE \"e.cgm\"", "METAFILE_VERSION 1", description("CALS"), "METAFILE_ELEMENT_LIST 1 -1 1",
          "BEGIN_PICTURE \"Picture 1\"", "COLOUR_SELECTION_MODE 1", "VDC_EXTENT 0 0 5938 4198",
          "BACKGROUND_COLOUR 255 255 255", "BEGIN_PICTURE_BODY", "LINE_COLOUR 0 0 0", "END_PICTURE", "END_METAFILE"}},
        {"version 4 scales metrically",
         4,
         nullptr,
         {"BEGIN_METAFILE \"e.cgm\"", "METAFILE_VERSION 4", description("WebCGM"), "METAFILE_ELEMENT_LIST 1 -1 1",
          "BEGIN_PICTURE \"Picture 1\"", "SCALING_MODE 1 0.0499999821", "COLOUR_SELECTION_MODE 1",
          "VDC_EXTENT 0 0 5938 4198", "BACKGROUND_COLOUR 255 255 255", "BEGIN_PICTURE_BODY", "LINE_COLOUR 0 0 0", "END_PICTURE",
          "END_METAFILE"}},
        {"PORT exchanges the extent",
         1,
         "PORT",
         {"BEGIN_METAFILE \"e.cgm\"", "METAFILE_VERSION 1", description("CALS"), "METAFILE_ELEMENT_LIST 1 -1 1",
          "BEGIN_PICTURE \"Picture 1\"", "COLOUR_SELECTION_MODE 1", "VDC_EXTENT 0 0 4198 5938",
          "BACKGROUND_COLOUR 255 255 255", "BEGIN_PICTURE_BODY", "LINE_COLOUR 0 0 0", "END_PICTURE", "END_METAFILE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CgmPlot p(
            "e.cgm",
            [&] {
                cgmver(c.version);
                if (c.pagmod != nullptr) pagmod(c.pagmod);
            },
            nullptr);
        ASSERT_EQ(p.doc.exit_code, 0) << p.doc.out;
        ASSERT_FALSE(p.walk.elements.empty());
        std::vector<std::string> got(p.walk.elements.begin(), p.walk.elements.end() - 1);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(p.doc.text.size() % 80, 0u);
        EXPECT_EQ(p.walk.elements.back().rfind("end ", 0), 0u) << p.walk.elements.back();
    }
}

TEST(CgmWriter, HeaderBytesAndPadding)
{
    // The first bytes pin the header words and the string form; the file
    // ends in blanks after 00 A0 00 40.
    struct Case {
        const char *file;
        std::string start;
    } cases[] = {
        {"ab.cgm", std::string("\x00\x3F\x00\x07\x06" "ab.cgm\x00\x10\x22\x00\x01", 15)},
        {"a.cgm", std::string("\x00\x3F\x00\x06\x05" "a.cgm\x10\x22\x00\x01", 14)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        DocPlot p;
        make_doc_plot(p, "CGM", c.file, nullptr, nullptr);
        ASSERT_EQ(p.exit_code, 0) << p.out;
        EXPECT_EQ(p.text.substr(0, c.start.size()), c.start);
        ASSERT_EQ(p.text.size() % 80, 0u);
        const std::size_t end = p.text.rfind(std::string("\x00\xA0\x00\x40", 4));
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(p.text.find_first_not_of(' ', end + 4), std::string::npos);
        EXPECT_LT(p.text.size() - (end + 4), 80u);
    }
}

TEST(CgmWriter, PolylinesAndColours)
{
    struct Case {
        const char *name;
        Draw draw;
        std::vector<std::string> want; // POLYLINE and LINE_COLOUR elements in order
    } cases[] = {
        {"a stroke of 250 points becomes 100, 100 and 52 points, each continuing the last",
         [](PlotState *s) {
             xjdraw(s, 0, 2099, PATH_MOVE);
             for (int i = 1; i < 250; ++i) xjdraw(s, i, 2099, PATH_DRAW);
         },
         {}},
        {"a colour change writes the pending polyline; the next draw starts where it ended",
         [](PlotState *s) {
             xjdraw(s, 10, 2089, PATH_MOVE);
             xjdraw(s, 20, 2079, PATH_DRAW);
             qqsclr(s, 0x01FF8000); // explicit colour: blue 255, green 128, red 0
             xjdraw(s, 30, 2069, PATH_DRAW);
         },
         {"LINE_COLOUR 0 0 0", "POLYLINE 20,20 40,40", "LINE_COLOUR 0 128 255", "POLYLINE 40,40 60,60"}},
        {"a move ends the polyline; a lone moved point is no polyline",
         [](PlotState *s) {
             xjdraw(s, 0, 2099, PATH_MOVE);
             xjdraw(s, 1.3, 2098.8, PATH_DRAW);
             xjdraw(s, 5, 2099, PATH_MOVE);
             xjdraw(s, 7, 2099, PATH_MOVE);
         },
         {"LINE_COLOUR 0 0 0", "POLYLINE 0,0 3,0"}},
    };
    // The long stroke: three pieces, each after the first starting with the
    // last point of the one before.
    std::string piece[3];
    for (int k = 0; k < 3; ++k) {
        const int first = 99 * k, last = k < 2 ? first + 99 : 249;
        piece[k] = "POLYLINE";
        for (int i = first; i <= last; ++i) piece[k] += " " + std::to_string(2 * i) + ",0";
    }
    cases[0].want = {"LINE_COLOUR 0 0 0", piece[0], piece[1], piece[2]};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CgmPlot p("p.cgm", nullptr, c.draw);
        ASSERT_EQ(p.doc.exit_code, 0) << p.doc.out;
        std::vector<std::string> got;
        for (const std::string &e : p.walk.elements) {
            if (e.rfind("POLYLINE", 0) == 0 || e.rfind("LINE_COLOUR", 0) == 0) got.push_back(e);
        }
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(of_kind(p.walk, "bad").empty()) << p.walk.raw.back();
    }
}

// The points of each POLYLINE element.
std::vector<int> polyline_sizes(const Walk &w)
{
    std::vector<int> sizes;
    for (const std::string &e : of_kind(w, "POLYLINE ")) {
        int n = 0;
        for (char c : e) n += c == ',';
        sizes.push_back(n);
    }
    return sizes;
}

// Strokes of 1 to 1000 points through the line pipeline, which restarts its
// own buffer every 100 points with a move to the point it ended at: every
// element has two points or more, and a stroke of k points is written as
// pieces of 100 points, each after the first continuing from the last point
// of the one before (a single point writes nothing).
TEST(CgmWriter, PipelineStrokesHaveNoSinglePointPolylines)
{
    struct Case {
        const char *name;
        int first, last;
    } cases[] = {
        {"one stroke of 250 points", 250, 250},
        {"every stroke from 1 to 1000 points", 1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CgmPlot p("k.cgm", nullptr, [&](PlotState *) {
            for (int k = c.first; k <= c.last; ++k) {
                const int y = 50 + 2 * (k % 1000);
                strtpt(100, y);
                for (int i = 1; i < k; ++i) connpt(100 + 2 * i, y + (i % 2));
            }
        });
        ASSERT_EQ(p.doc.exit_code, 0) << p.doc.out;
        ASSERT_TRUE(of_kind(p.walk, "bad").empty()) << p.walk.raw.back();
        std::vector<int> want;
        for (int k = c.first; k <= c.last; ++k) {
            for (int left = k; left >= 2; left -= 99) want.push_back(left > 100 ? 100 : left);
        }
        const std::vector<int> got = polyline_sizes(p.walk);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](int n) { return n < 2; }), 0);
        EXPECT_EQ(got, want);
    }
}

TEST(CgmWriter, PagesArePictures)
{
    CgmPlot p("n.cgm", nullptr, [](PlotState *s) {
        xjdraw(s, 0, 2099, PATH_MOVE);
        xjdraw(s, 10, 2099, PATH_DRAW);
        newpag();
        xjdraw(s, 0, 2099, PATH_MOVE);
        xjdraw(s, 0, 2089, PATH_DRAW);
    });
    ASSERT_EQ(p.doc.exit_code, 0) << p.doc.out;
    std::vector<std::string> got;
    for (const std::string &e : p.walk.elements) {
        if (e.rfind("POLYLINE", 0) == 0 || e.rfind("BEGIN_PICTURE ", 0) == 0 || e == "END_PICTURE") got.push_back(e);
    }
    const std::vector<std::string> want = {"BEGIN_PICTURE \"Picture 1\"", "POLYLINE 0,0 20,0", "END_PICTURE",
                                           "BEGIN_PICTURE \"Picture 2\"", "POLYLINE 0,0 0,20", "END_PICTURE"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.walk.elements.back().rfind("end ", 0), 0u) << p.walk.elements.back();
}

TEST(CgmWriter, Settings)
{
    struct Case {
        const char *name;
        doctest::Setup before;
        std::string want;    // an element the file must hold
        std::string printed; // part of what the child printed ("" none)
    } cases[] = {
        {"cgmbgd(1, 0.5, 0)", [] { cgmbgd(1, 0.5, 0); }, "BACKGROUND_COLOUR 255 128 0", ""},
        {"cgmbgd(1.1, 0, 0) keeps white", [] { cgmbgd(1.1, 0, 0); }, "BACKGROUND_COLOUR 255 255 255",
         "Incorrect parameter"},
        {"cgmver(2) keeps version 1", [] { cgmver(2); }, "METAFILE_VERSION 1", "Incorrect parameter"},
        {"cgmpic names every picture", [] { cgmpic("Plan A"); }, "BEGIN_PICTURE \"Plan A\"", ""},
        {"a picture id of 300 characters keeps 254", [] { cgmpic(std::string(300, 'q').c_str()); },
         "BEGIN_PICTURE \"" + std::string(254, 'q') + "\"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CgmPlot p("s.cgm", c.before, nullptr);
        ASSERT_EQ(p.doc.exit_code, 0) << p.doc.out;
        EXPECT_EQ(of_kind(p.walk, c.want).size(), 1u) << p.walk.raw.size();
        if (c.printed.empty()) {
            EXPECT_EQ(p.doc.out.find("<<<< Warning"), std::string::npos) << p.doc.out;
        } else {
            EXPECT_NE(p.doc.out.find(c.printed), std::string::npos) << p.doc.out;
        }
    }
}

TEST(CgmWriter, PageBeyondSixteenBitsIsRefused)
{
    // 20000 plot units are 40000 VDC units: more than a 16-bit coordinate.
    DocPlot p;
    make_doc_plot(p, "CGM", "big.cgm", [] { page(20000, 10000); }, nullptr);
    EXPECT_EQ(p.exit_code, 98) << p.out; // no plot opened
    EXPECT_NE(p.out.find("Too many pages for CGM file"), std::string::npos) << p.out;
}

} // namespace
