// The device seam: families and mappings, the output line buffer, and what
// the seam itself writes for the devices it routes (text formats, the
// PostScript text of colours, areas, boxes and clips, SVG polygons).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "support/capture.h"
#include "support/text_plot.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

// ---- Families and mappings --------------------------------------------------

TEST(DeviceSeam, FamiliesAndTheirMappings)
{
    struct Case {
        int code;
        DeviceFamily family;
        DeviceMapping mapping;
    };
    const Case cases[] = {
        {72, DeviceFamily::Screen, DeviceMapping::Pixel},     {80, DeviceFamily::Screen, DeviceMapping::Pixel},
        {81, DeviceFamily::OpenGL, DeviceMapping::Pixel},     {201, DeviceFamily::VxMeta, DeviceMapping::Upright},
        {211, DeviceFamily::Cgm, DeviceMapping::Upright},     {221, DeviceFamily::Wmf, DeviceMapping::Pixel},
        {231, DeviceFamily::Wmf, DeviceMapping::Pixel},       {401, DeviceFamily::Hpgl, DeviceMapping::Upright},
        {402, DeviceFamily::Hpgl, DeviceMapping::Plotter},    {405, DeviceFamily::Hpgl, DeviceMapping::Plotter},
        {501, DeviceFamily::PostScript, DeviceMapping::Paper}, {504, DeviceFamily::PostScript, DeviceMapping::Paper},
        {511, DeviceFamily::Pdf, DeviceMapping::Paper},       {601, DeviceFamily::Raster, DeviceMapping::Pixel},
        {603, DeviceFamily::Raster, DeviceMapping::Pixel},    {701, DeviceFamily::Java, DeviceMapping::Pixel},
        {801, DeviceFamily::Svg, DeviceMapping::Pixel},       {802, DeviceFamily::Ipe, DeviceMapping::Upright},
        {0, DeviceFamily::None, DeviceMapping::Pixel},        {702, DeviceFamily::None, DeviceMapping::Pixel},
        {900, DeviceFamily::None, DeviceMapping::Pixel},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vx_device_family(c.code), c.family) << c.code;
        EXPECT_EQ(vx_device_mapping(c.code), c.mapping) << c.code;
    }
}

// The plot point (100, 200) at resolution 2 on a landscape (2969 x 2099)
// and a portrait (2099 x 2969) page, with each page mode (orientation 0
// LAND, 1 PORT, 2 the landscape page kept upright on the paper).
TEST(DeviceSeam, MappingsOverPagesAndOrientations)
{
    struct Case {
        DeviceMapping m;
        bool landscape;
        int orientation;
        double u, v;
    };
    const Case cases[] = {
        // pixel: y downwards; PORT turns the page
        {DeviceMapping::Pixel, true, 0, 200, 400},    {DeviceMapping::Pixel, true, 1, 400, 5738},
        {DeviceMapping::Pixel, true, 2, 200, 400},    {DeviceMapping::Pixel, false, 0, 200, 400},
        {DeviceMapping::Pixel, false, 1, 400, 3998},  {DeviceMapping::Pixel, false, 2, 200, 400},
        // upright: y upwards; PORT exchanges the axes
        {DeviceMapping::Upright, true, 0, 200, 3798}, {DeviceMapping::Upright, true, 1, 400, 200},
        {DeviceMapping::Upright, true, 2, 200, 3798}, {DeviceMapping::Upright, false, 0, 200, 5538},
        {DeviceMapping::Upright, false, 1, 400, 200}, {DeviceMapping::Upright, false, 2, 200, 5538},
        // paper: a landscape page is turned unless the mode keeps it (2)
        {DeviceMapping::Paper, true, 0, 400, 200},    {DeviceMapping::Paper, true, 1, 400, 200},
        {DeviceMapping::Paper, true, 2, 200, 3798},   {DeviceMapping::Paper, false, 0, 200, 5538},
        {DeviceMapping::Paper, false, 1, 200, 5538},  {DeviceMapping::Paper, false, 2, 200, 5538},
        // plotter: the long side along x; the page mode does not count
        {DeviceMapping::Plotter, true, 0, 200, 3798}, {DeviceMapping::Plotter, true, 1, 200, 3798},
        {DeviceMapping::Plotter, true, 2, 200, 3798}, {DeviceMapping::Plotter, false, 0, 5538, 3998},
        {DeviceMapping::Plotter, false, 1, 5538, 3998}, {DeviceMapping::Plotter, false, 2, 5538, 3998},
    };
    PlotState s{};
    s.dev_resolution = 2.0;
    for (const Case &c : cases) {
        s.page_width = c.landscape ? 2969 : 2099;
        s.page_height = c.landscape ? 2099 : 2969;
        s.page_orientation = static_cast<uint8_t>(c.orientation);
        double u, v;
        vx_map_point(&s, c.m, 100, 200, &u, &v);
        EXPECT_DOUBLE_EQ(u, c.u) << static_cast<int>(c.m) << " landscape " << c.landscape << " o " << c.orientation;
        EXPECT_DOUBLE_EQ(v, c.v) << static_cast<int>(c.m) << " landscape " << c.landscape << " o " << c.orientation;
    }
}

TEST(DeviceSeam, IntegerUnitsRoundHalfUpAndClamp)
{
    EXPECT_EQ(vx_device_int(2.5), 3);
    EXPECT_EQ(vx_device_int(2.49), 2);
    EXPECT_EQ(vx_device_int(-0.7), 0); // truncated toward zero after adding 0.5
    EXPECT_EQ(vx_device_int(-1.7), -1);
    EXPECT_EQ(vx_device_int(1e300), INT_MAX);
    EXPECT_EQ(vx_device_int(-1e300), INT_MIN);
    EXPECT_EQ(vx_device_int(std::nan("")), 0);
}

// ---- Output line buffer -------------------------------------------------------

TEST(OutputBuffer, RecordsFillLinesOf80AndNeverSplit)
{
    TextPlot p(DEV_HPGL, 1.0);
    for (int i = 0; i < 9; ++i) qqsbuf(p.state(), "0123456789", 10);
    qqsbuf(p.state(), "abc", 3);
    qqsbuf(p.state(), "0123456789012345678901234567890123456789012345678901234567890123456789", 70);
    const std::string ten = "0123456789";
    std::string first;
    for (int i = 0; i < 8; ++i) first += ten;
    EXPECT_EQ(p.text(), first + "\n" + ten + "abc\n" + ten.substr(0) +
                            "012345678901234567890123456789012345678901234567890123456789" + "\n");
}

TEST(OutputBuffer, OverlongRecordIsReportedAndDropped)
{
    TextPlot p(DEV_VXMF, 1.0);
    qqsbuf(p.state(), "ab", 2);
    const std::string big(81, 'x');
    const std::string out = capture_stdout([&] { qqsbuf(p.state(), big.c_str(), 81); });
    EXPECT_NE(out.find("Internal overflow in qqsbuf"), std::string::npos) << out;
    EXPECT_EQ(p.text(), "ab\n");
}

TEST(OutputBuffer, CgmRecordsAreExactly80Bytes)
{
    TextPlot p(DEV_CGM, 1.0);
    std::string bytes;
    for (int i = 0; i < 170; ++i) bytes += static_cast<char>(i);
    qqsbuf(p.state(), bytes.data(), 50);
    qqsbuf(p.state(), bytes.data() + 50, 120);
    EXPECT_EQ(p.state()->file_line_fill, 10);
    std::string all = p.text(); // the 10 buffered bytes come back with a line feed here
    ASSERT_EQ(all.size(), 171u);
    EXPECT_EQ(all.substr(0, 170), bytes);
}

TEST(OutputBuffer, WordsDropRepeatedBlanksAndWrap)
{
    TextPlot p(DEV_POST, 1.0);
    qpsbuf(p.state(), "  a  b ", 7);
    EXPECT_EQ(std::string(p.state()->file_line_buffer, p.state()->file_line_fill), "a b ");
    qpsbuf(p.state(), "x", 0);  // nothing
    qpsbuf(p.state(), "", -1);  // ends the line
    qpsbuf(p.state(), "", -1);  // an empty line
    std::string words;
    for (int i = 0; i < 30; ++i) words += "12 ";
    qpsbuf(p.state(), words.c_str(), static_cast<int>(words.size()));
    std::string line;
    for (int i = 0; i < 26; ++i) line += "12 ";
    EXPECT_EQ(p.text(), "a b \n\n" + line + "\n12 12 12 12 \n");
}

// A word longer than the line is written on a line of its own; the line
// buffer is never overrun (the test build runs under AddressSanitizer).
TEST(OutputBuffer, WordLongerThanTheLineGetsALineOfItsOwn)
{
    TextPlot p(DEV_POST, 1.0);
    const std::string word(120, 'w');
    const std::string text = "abc " + word + " def ";
    qpsbuf(p.state(), text.c_str(), static_cast<int>(text.size()));
    EXPECT_EQ(p.text(), "abc \n" + word + " \ndef \n");
    const std::string exact(80, 'e');
    qpsbuf(p.state(), exact.c_str(), 80);
    EXPECT_EQ(p.state()->file_line_fill, 80);
}

// The vertices of the PostScript paths are packed without a line of text:
// the file must be the one the general packer makes of "x y op ", for every
// line length (words longer than a short line included) and every width of
// number.
TEST(OutputBuffer, PointWordsPackLikeTheirText)
{
    const int values[] = {0, 7, -7, 42, 999, -1000, 12345, 853, 603, INT_MAX, INT_MIN, -99999};
    const std::string long_op(20, 'o');
    for (int len : {80, 79, 13, 12, 11, 5, 1}) {
        auto draw = [&](bool packer) {
            TextPlot p(DEV_POST, 1.0);
            p.state()->file_line_len = len;
            qpsbuf(p.state(), "start ", 6);
            int k = 0;
            for (int round = 0; round < 40; ++round) {
                for (int v : values) {
                    const int w = values[(k++ * 5) % (sizeof values / sizeof *values)];
                    const std::string op = round == 7 ? long_op : (k % 3 == 0 ? "u" : "d");
                    if (packer) {
                        vx_pack_point(p.state(), v, w, op.c_str(), static_cast<int>(op.size()));
                    } else {
                        const std::string text = std::to_string(v) + " " + std::to_string(w) + " " + op + " ";
                        qpsbuf(p.state(), text.c_str(), static_cast<int>(text.size()));
                    }
                }
            }
            return p.text();
        };
        const std::string want = draw(false);
        EXPECT_EQ(draw(true), want) << "line length " << len;
        EXPECT_NE(want.find("-2147483648 "), std::string::npos);
    }
}

TEST(OutputBuffer, ByteSplitters)
{
    int16_t lo, hi;
    gbyt01(0x80FF, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -128);
    gbyt01(0x7F01, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 127);
    int r, g, b;
    gbyt03(0x12A4FE, &r, &g, &b);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0xA4);
    EXPECT_EQ(b, 0xFE);
}

// ---- Colours ------------------------------------------------------------------

TEST(DeviceSeam, ColoursResolvePerDeviceDepth)
{
    TextPlot p(DEV_PSCL, 1.0);
    PlotState *s = p.state();
    s->colour_table[7] = 0x102030;
    DeviceColour c = vx_resolve_colour(s, 7 + 256 * 3);
    EXPECT_EQ(c.index, 7);
    EXPECT_EQ(c.red, 0x10);
    EXPECT_EQ(c.green, 0x20);
    EXPECT_EQ(c.blue, 0x30);
    c = vx_resolve_colour(s, 0x01332211); // explicit: red in the low byte
    EXPECT_EQ(c.red, 0x11);
    EXPECT_EQ(c.green, 0x22);
    EXPECT_EQ(c.blue, 0x33);
    s->dev_bits_per_pixel = 8; // index devices: nearest table entry, no components
    c = vx_resolve_colour(s, 0x01404040);
    EXPECT_EQ(c.index, 0x40);
    c = vx_resolve_colour(s, 9);
    EXPECT_EQ(c.index, 9);
    EXPECT_EQ(c.red + c.green + c.blue, 0);
    c = vx_resolve_colour(s, -1);
    EXPECT_EQ(c.index, 255);
}

// ---- PostScript text written by the seam -------------------------------------

TEST(DeviceSeam, PostScriptColourAreaBoxAndClip)
{
    // Portrait page so that the paper mapping is (X r, (H - Y) r).
    TextPlot p(DEV_PSCL, 2.0, 2099, 2969);
    PlotState *s = p.state();
    s->colour_table[3] = 0xFF8000;
    qqsclr(s, 3);
    EXPECT_EQ(s->colour_current, 3);
    double x[3] = {10, 110, 10};
    double y[3] = {20, 20, 220};
    dareaf(s, x, y, 3);
    dbox(s, 100, 200, 300, 250, 0x01030201);
    dbox(s, 100, 200, 100.1, 250, 3); // thinner than a device unit: 4 wide
    qqhwclp(s, 0, 0, 1000, 500, 0);
    qqhwclp(s, 0, 0, 1000, 500, 1);
    // The words as written, then the lines they were broken into.
    const std::string text = p.text();
    std::string words;
    std::size_t longest = 0, start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            words += text[i];
            continue;
        }
        longest = std::max(longest, i - start);
        start = i + 1;
    }
    EXPECT_LE(longest, 80u);
    EXPECT_EQ(words, "255 128 0 f 20 5898 u 220 5898 d 20 5498 d 20 5898 d eofill 200 5438 600 5538 1 2 3 e "
                        "198 5438 202 5538 255 128 0 e initclip 0 4938 2000 5938 clp initclip ");
}

TEST(DeviceSeam, PatternedAreaNeverReachesTheDevicePolygon)
{
    TextPlot p(DEV_PSCL, 2.0, 2099, 2969);
    PlotState *s = p.state();
    double x[3] = {10, 110, 10};
    double y[3] = {20, 20, 220};
    s->pattern_current = 5;
    dareaf(s, x, y, 3);
    s->pattern_current = 16;
    s->shade_hardware_fill = 0;
    dareaf(s, x, y, 3);
    s->shade_hardware_fill = 1;
    s->shield_region_count = 1;
    dareaf(s, x, y, 3);
    EXPECT_EQ(p.text(), "");
}

TEST(DeviceSeam, SvgPolygonInsideTheClipWindowOnly)
{
    TextPlot p(DEV_SVG, 0.5);
    PlotState *s = p.state();
    s->svg_colour_rgb[0] = 0xff;
    s->svg_colour_rgb[1] = 0x08;
    s->svg_colour_rgb[2] = 0x00;
    s->svg_pen_width = 1.0;
    double x[6] = {0, 10, 20, 30, 40, 51};
    double y[6] = {0, 10, 20, 30, 40, 51};
    dareaf(s, x, y, 6);
    // The polygon goes into a stroke group, which outlines it.
    const std::string polygon = "<g fill=\"none\" stroke=\"#ff0800\" stroke-width=\"1.000\">\n"
                                "<polygon fill=\"#ff0800\" points=\"\n 0, 0 5, 5 10, 10 15, "
                                "15 20, 20\n 25.5, 25.5\"/>\n";
    EXPECT_EQ(p.text(), polygon);
    // One vertex outside the clipping window: outlined and hatched instead.
    s->clip_window[2] = 50;
    double x2[3] = {0, 52, 0};
    double y2[3] = {0, 0, 10};
    dareaf(s, x2, y2, 3);
    EXPECT_EQ(p.text(), polygon);
}

// The writers without a clip of their own take a polygon whose corners lie
// on the clipping window's edge as inside: a corner that rounds to a unit
// beyond the window (where the axis line runs, a unit outside the window
// of an axis system) is on the edge, one more unit is outside.
TEST(DeviceSeam, PolygonCornersOnTheWindowEdgeAreInside)
{
    struct Case {
        const char *what;
        double x, y; // the third corner of a triangle from (150, 150) and (160, 150)
        bool inside;
    };
    const Case cases[] = {
        {"inside", 170, 180, true},
        {"on the right edge", 200, 180, true},
        {"a unit right of the window", 201, 180, true},
        {"rounding to a unit right", 201.4, 180, true},
        {"rounding to two units right", 201.5, 180, false},
        {"a unit left", 99, 180, true},
        {"two units left", 98, 180, false},
        {"a unit above", 170, 99, true},
        {"a unit below", 170, 201, true},
        {"two units below", 170, 202, false},
    };
    const struct {
        int device;
        const char *polygon; // the start of the writer's filled polygon
    } devices[] = {{DEV_SVG, "<polygon fill="}, {DEV_IPE, "<path layer=\"alpha\" fill="}};
    for (const auto &d : devices) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(d.device));
            TextPlot p(d.device, 0.5);
            PlotState *s = p.state();
            s->clip_window[0] = s->clip_window[1] = 100;
            s->clip_window[2] = s->clip_window[3] = 200;
            double x[3] = {150, 160, c.x}, y[3] = {150, 150, c.y};
            dareaf(s, x, y, 3);
            EXPECT_EQ(p.text().find(d.polygon) != std::string::npos, c.inside) << p.text();
        }
    }
}

// ---- Boxes as strokes ----------------------------------------------------------

TEST(DeviceSeam, BoxesAreClippedBeforeTheyAreStroked)
{
    TextPlot p(DEV_VXMF, 1.0 / 2969);
    PlotState *s = p.state();
    s->clip_window[0] = 100;
    s->clip_window[1] = 100;
    s->clip_window[2] = 200;
    s->clip_window[3] = 200;
    dbox(s, 150, 195, 300, 400, 5); // clipped to 150..200, 195..200
    dbox(s, 300, 300, 400, 400, 6); // wholly outside: nothing, not even its colour
    VxMeta m;
    std::string error;
    std::string text = "      29.7      21.0\n" + p.text();
    ASSERT_TRUE(parse_vxmeta(text, &m, &error)) << error;
    EXPECT_EQ(m.colours, std::vector<int>({5}));
    ASSERT_EQ(m.polylines.size(), 5u); // y = 195, 196.4, 197.8, 199.2 and 200
    for (const MetaPolyline &line : m.polylines) {
        ASSERT_EQ(line.points.size(), 2u);
        const MetaPoint a = vxmeta_to_plot(line.points[0], 2969, 2099);
        const MetaPoint b = vxmeta_to_plot(line.points[1], 2969, 2099);
        EXPECT_NEAR(a.x, 150, 1e-3);
        EXPECT_NEAR(b.x, 200, 1e-3);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    EXPECT_NEAR(vxmeta_to_plot(m.polylines.back().points[0], 2969, 2099).y, 200, 1e-3);
    EXPECT_EQ(s->dev_vector_count, 5);
}

// Devices that clip themselves in pixels get the rectangle with its corners
// ordered, also on a turned page where the mapping exchanges them.
TEST(DeviceSeam, HardwareClipInPixelsOnATurnedPage)
{
    TextPlot p(DEV_PNG, 0.5);
    PlotState *s = p.state();
    s->page_orientation = 1;
    qqhwclp(s, 100, 200, 300, 400, 0);
    ASSERT_NE(s->win_record, nullptr);
    const WindowRecord *r = s->win_record;
    EXPECT_EQ(r->dev_clip_rect[0], 100);
    EXPECT_EQ(r->dev_clip_rect[1], 1335);
    EXPECT_EQ(r->dev_clip_rect[2], 200);
    EXPECT_EQ(r->dev_clip_rect[3], 1435);
    EXPECT_EQ(r->dev_clip_active, 1);
    qqhwclp(s, 100, 200, 300, 400, 1);
    EXPECT_EQ(r->dev_clip_active, 0);
    EXPECT_EQ(p.text(), "");
}

// ---- Erase, sendbf, winupd ---------------------------------------------------------

TEST(DeviceSeam, EraseOnlyWhereThePageCanBeCleared)
{
    {
        TextPlot p(DEV_POST, 1.0);
        erase();
        EXPECT_EQ(p.text(), "");
    }
    {
        TextPlot p(DEV_JAVA, 1.0);
        erase();
        sendbf();
        winupd();
        EXPECT_EQ(p.text(), "  g.clearRect (0,0,853,603);\n");
    }
    const std::string out = capture_stdout([] { erase(); }); // level 0
    EXPECT_NE(out.find("erase"), std::string::npos) << out;
}

TEST(DeviceSeam, OnlyPenOperationsReachTheKernelFormats)
{
    TextPlot p(DEV_HPGL, 1.0);
    PlotState *s = p.state();
    xjdraw(s, 1, 2, 3);
    xjdraw(s, 3, 4, 2);
    xjdraw(s, 5, 6, 16); // a request of the page writers: not for HPGL
    EXPECT_EQ(s->dev_vector_count, 1);
    EXPECT_EQ(p.text(), "PU1,2097;PD3,2095;\n");
}

} // namespace
