// The text metafile VXMETA: its records byte for byte, and the test tree's
// reader reading back what was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/text_plot.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// Fields joined into lines of eight, as the metafile holds them.
std::string lines_of(const std::vector<std::string> &fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].size(), 10u) << fields[i];
        out += fields[i];
        if (i % 8 == 7 || i + 1 == fields.size()) out += '\n';
    }
    return out;
}

const char *const kEsc = "99.0000000";

// A page of 1000 x 500 plot units: resolution 1/1000, so the fields are
// easy to read. Moves, draws, colours, a box and an erase.
TEST(Vxmeta, SmallDrawingByteForByte)
{
    TextPlot p(DEV_VXMF, 1.0 / 1000, 1000, 500);
    PlotState *s = p.state();
    qqsclr(s, 1);
    xjdraw(s, 100, 100, 3);
    xjdraw(s, 200, 100, 2);
    xjdraw(s, 200, 300, 2); // same operation: no operation field
    xjdraw(s, 0, 500, 3);
    xjdraw(s, 1000, 0, 2);
    qqsclr(s, 0);
    qqsclr(s, 178);
    dbox(s, 10, 20, 12, 21, 90); // strokes at y = 20 and, finally, y = 21
    erase();                     // nothing on a metafile
    qqsclr(s, 255);
    vxmeta_trailer(s);
    EXPECT_EQ(s->dev_metafile_last_op, 0);
    EXPECT_EQ(s->dev_vector_count, 5);

    const std::vector<std::string> fields = {
        "10.0000000",                                           // colour 1
        " 0.1000000", " 0.4000000", " 3.0000000",               // move
        " 0.2000000", " 0.4000000", " 2.0000000",               // draw
        " 0.2000000", " 0.2000000",                             // draw
        " 0.0000000", " 0.0000000", " 3.0000000",               // move
        " 1.0000000", " 0.5000000", " 2.0000000",               // draw
        kEsc,         kEsc,         "87.0000000",               // colour 0
        kEsc,         "98.0000000",                             // colour 178
        kEsc,         "10.0000000",                             // colour 90
        " 0.0100000", " 0.4800000", " 3.0000000", " 0.0120000", " 0.4800000", " 2.0000000",
        " 0.0100000", " 0.4790000", " 3.0000000", " 0.0120000", " 0.4790000", " 2.0000000",
        kEsc,         kEsc,         "86.0000000",               // colour 255
        " 9.0000000",                                           // end
    };
    const std::string body = p.text();
    EXPECT_EQ(body, lines_of(fields));

    VxMeta m;
    std::string error;
    ASSERT_TRUE(parse_vxmeta("      10.0       5.0\n" + body, &m, &error)) << error;
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(m.colours, std::vector<int>({1, 0, 178, 90, 255}));
    struct Line {
        int colour;
        std::vector<MetaPoint> points;
    };
    const std::vector<Line> expected = {
        {1, {{0.1, 0.4}, {0.2, 0.4}, {0.2, 0.2}}},
        {1, {{0.0, 0.0}, {1.0, 0.5}}},
        {90, {{0.01, 0.48}, {0.012, 0.48}}},
        {90, {{0.01, 0.479}, {0.012, 0.479}}},
    };
    ASSERT_EQ(m.polylines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.polylines[i].colour, expected[i].colour) << i;
        ASSERT_EQ(m.polylines[i].points.size(), expected[i].points.size()) << i;
        for (std::size_t k = 0; k < expected[i].points.size(); ++k) {
            EXPECT_NEAR(m.polylines[i].points[k].x, expected[i].points[k].x, 1e-9) << i << "," << k;
            EXPECT_NEAR(m.polylines[i].points[k].y, expected[i].points[k].y, 1e-9) << i << "," << k;
        }
    }
}

TEST(Vxmeta, ColourRecords)
{
    struct Case {
        int index;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {0, {kEsc, kEsc, "87.0000000"}}, {1, {"10.0000000"}},        {88, {"97.0000000"}},
        {89, {"98.0000000"}},            {90, {kEsc, "10.0000000"}}, {178, {kEsc, "98.0000000"}},
        {179, {kEsc, kEsc, "10.0000000"}}, {255, {kEsc, kEsc, "86.0000000"}},
    };
    for (const Case &c : cases) {
        TextPlot p(DEV_VXMF, 1.0);
        vxmeta_colour(p.state(), c.index);
        EXPECT_EQ(p.text(), lines_of(c.fields)) << c.index;
        VxMeta m;
        std::string error;
        ASSERT_TRUE(parse_vxmeta("       1.0       1.0\n" + p.text(), &m, &error)) << error;
        EXPECT_EQ(m.colours, std::vector<int>({c.index}));
    }
}

// Points off the page still read back as coordinates (never as operation
// or colour fields).
TEST(Vxmeta, CoordinatesStayCoordinates)
{
    TextPlot p(DEV_VXMF, 1.0 / 1000, 1000, 500);
    xjdraw(p.state(), -50, 600, 3);
    xjdraw(p.state(), 2500, -2000, 2);
    EXPECT_EQ(p.text(), lines_of({" 0.0000000", " 0.0000000", " 3.0000000", " 1.9999999", " 1.9999999", " 2.0000000"}));
}

TEST(Vxmeta, ReaderRejectsDamagedFiles)
{
    const std::string head = "      29.7      21.0\n";
    const char *const bad[] = {
        "",                                      // no header
        "29.7 21.0\n",                           // header not two 10-character fields
        "      29.7      21.0\n 0.1000000 0.2", // a cut field
        "      29.7      21.0\n 0.10000x0",      // not a number
        "      29.7      21.0\n 5.0000000",      // unknown kind
        "      29.7      21.0\n 0.1000000 3.0000000", // half a pair
        "      29.7      21.0\n99.000000099.000000099.000000010.0000000", // index beyond 255
        "      29.7      21.0\n 9.0000000 0.1000000", // fields after the end
    };
    for (const char *text : bad) {
        VxMeta m;
        std::string error;
        EXPECT_FALSE(parse_vxmeta(text, &m, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    VxMeta m;
    std::string error;
    EXPECT_TRUE(parse_vxmeta(head + " 0.1000000 0.2000000 3.0000000 0.3000000 0.4000000 2.0000000\n", &m, &error))
        << error;
    EXPECT_FALSE(m.complete);
    ASSERT_EQ(m.polylines.size(), 1u);
    EXPECT_FALSE(read_vxmeta("/nonexistent/vexlar.met", &m, &error));
}

// The whole plot on the default device: vexlar.met with the page size line,
// the drawing and the end field, read back in plot coordinates.
TEST(Vxmeta, DefaultPlotFileReadsBack)
{
    const ChildResult r = run_in_tempdir_child([] {
        vxlini();
        PlotState *s = jqqlev(1, 3, "test");
        if (s == nullptr || s->dev_code != DEV_VXMF) return 1;
        const double square[5][2] = {{100, 100}, {600, 100}, {600, 400}, {100, 400}, {100, 100}};
        qqsclr(s, 50);
        for (int i = 0; i < 5; ++i) xjdraw(s, square[i][0], square[i][1], i == 0 ? 3 : 2);
        vxlfin();
        VxMeta m;
        std::string error;
        if (!read_vxmeta("vexlar.met", &m, &error)) {
            std::printf("%s\n", error.c_str());
            return 2;
        }
        if (read_file("vexlar.met").substr(0, 21) != "      29.7      21.0\n") return 3;
        if (!m.complete || m.polylines.empty()) return 4;
        const MetaPolyline &line = m.polylines.back();
        if (line.colour != 50 || line.points.size() != 5) return 5;
        for (int i = 0; i < 5; ++i) {
            const MetaPoint q = vxmeta_to_plot(line.points[i], 2969, 2099);
            if (std::abs(q.x - square[i][0]) > 1e-3 || std::abs(q.y - square[i][1]) > 1e-3) return 10 + i;
        }
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// With pagmod("PORT") the header gives the page sides exchanged.
TEST(Vxmeta, PortraitPageModeExchangesTheHeader)
{
    const ChildResult r = run_in_tempdir_child([] {
        pagmod("PORT");
        vxlini();
        vxlfin();
        return read_file("vexlar.met").substr(0, 21) == "      21.0      29.7\n" ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
