// The OpenGL window (device GL) with the headless screen lent OpenGL calls
// that are recorded: the context's set-up, the call stream of every
// primitive, the scan-line filler against a model, pixels, the set-up
// failures and the contexts of several windows. The pixels themselves are
// checked under Xvfb (tests/x11/test_x11_gl.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/screen/screen_gl.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/font_files.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/gl_recorder.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// The headless screen with recorded OpenGL for the scope of a test; a
// failing stage makes every context creation fail there.
class LentOpenGl {
public:
    explicit LentOpenGl(int failing_stage = 0) { vx_headless_set_opengl(GlRecorder::calls(), failing_stage); }
    ~LentOpenGl() { vx_headless_set_opengl(nullptr); }
    GlRecorder gl;
};

constexpr int kWidth = 40, kHeight = 30;

PlotState *open_gl(std::string *printed = nullptr)
{
    fresh_record();
    const std::string out = capture_stdout([] {
        metafl("GL");
        winsiz(kWidth, kHeight);
        vxlini();
    });
    if (printed != nullptr) *printed = out;
    errmod("PROT", "OFF");
    imgmod("RGB");
    return qqgglb();
}

void close_plot()
{
    winmod("NOHO");
    capture_stdout([] { vxlfin(); });
}

bool contains(const std::vector<std::string> &log, const std::string &line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Pixels covered by the quads of the log's vertex arrays: (x, y) in
// OpenGL's rows, each quad from its first to its third corner.
std::set<std::pair<int, int>> drawn_pixels(const std::vector<std::string> &log)
{
    std::set<std::pair<int, int>> out;
    for (const std::string &line : log) {
        std::istringstream in(line);
        std::string head, kind;
        int count = 0;
        in >> head >> kind >> count;
        if (head != "array" || kind != "QUADS") continue;
        for (int q = 0; q < count / 4; ++q) {
            float c[8];
            for (float &v : c) in >> v;
            for (int py = static_cast<int>(c[1]); py < static_cast<int>(c[5]); ++py)
                for (int px = static_cast<int>(c[0]); px < static_cast<int>(c[2]); ++px) out.insert({px, py});
        }
    }
    return out;
}

} // namespace

TEST(ScreenGl, DeviceGlNeedsOpenGlFromTheWindowSystem)
{
    // Headless, as every headless process is: message 181 and XWND.
    fresh_record();
    std::string out = capture_stdout([] { metafl("GL"); });
    EXPECT_EQ(out, " <<<< Warning 181: OPENGL is not supported in metafl!\n");
    EXPECT_EQ(qqgglb()->dev_code, DEV_XWND);
    // With OpenGL the GL device is taken, and its window draws with it.
    LentOpenGl lent;
    PlotState *s = open_gl(&out);
    EXPECT_EQ(out.find("181"), std::string::npos) << out;
    EXPECT_EQ(s->dev_code, DEV_GL);
    EXPECT_EQ(s->win_record->win_opengl, 1);
    ASSERT_EQ(listed_windows().size(), 1u);
    EXPECT_EQ(listed_windows()[0].title, "VEXLAR GL 1 / Working");
    close_plot();
}

TEST(ScreenGl, SetUpGivesTheViewOfOnePixelAUnit)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    const std::vector<std::string> &log = lent.gl.log();
    // Context, view, buffers, tests and the cleared background, in order.
    const std::vector<std::string> first(log.begin(), log.begin() + std::min<std::size_t>(log.size(), 7));
    const std::vector<std::string> expected = {"view 40 30",       "buffers BACK",          "depth_test 0",
                                               "enable SCISSOR 1", "scissor 0 0 40 30",     "clear_colour 0 0 0 1",
                                               "clear COLOUR"};
    EXPECT_EQ(first, expected);
    WindowSet *set = s->win_record->win_set;
    EXPECT_NE(set->win_gl_context, nullptr);
    EXPECT_EQ(set->win_slots[0].slot_gl_context, set->win_gl_context);
    EXPECT_EQ(vx_ws_gl_current(), set->win_gl_context);
    close_plot();
    // A white background clears white.
    LentOpenGl again;
    fresh_record();
    capture_stdout([] {
        metafl("GL");
        winsiz(kWidth, kHeight);
        scrmod("REVERS");
        vxlini();
    });
    EXPECT_TRUE(contains(again.gl.log(), "clear_colour 1 1 1 1"));
    close_plot();
}

TEST(ScreenGl, PrimitivesGoToOpenGlWithTheirCornersFlipped)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    const int red = 0x010000FF;
    struct Case {
        const char *what;
        void (*draw)(PlotState *);
        std::vector<std::string> stream;
    } cases[] = {
        {"a segment shorter than half a pixel is a point",
         [](PlotState *s) { qqgllin(s, 10.2, 5, 10.6, 5.3); },
         {"array POINTS 1 10.5 24.5"}},
        {"dots on one pixel are one point, and dots and lines keep their order",
         [](PlotState *s) {
             qqgllin(s, 10.2, 5, 10.6, 5.3);
             qqgllin(s, 10.6, 5.3, 10.9, 5.4);
             qqgllin(s, 10.9, 5.4, 11.2, 5.5);
             qqgllin(s, 11.2, 5.5, 20, 5.5);
             qqgllin(s, 20, 5.5, 20.1, 5.5);
         },
         {"array POINTS 1 10.5 24.5", "array LINES 2 11.5 24.5 20.5 24.5", "array POINTS 1 20.5 24.5"}},
        {"segments of one state are one array of lines",
         [](PlotState *s) {
             qqgllin(s, 1, 2, 5, 2);
             qqgllin(s, 5, 2, 5, 9);
         },
         {"array LINES 4 1.5 27.5 5.5 27.5 5.5 27.5 5.5 20.5"}},
        {"a colour change draws the lines held before it",
         [](PlotState *s) {
             qqgllin(s, 1, 2, 5, 2);
             qqwclr(s, 0x0100FF00);
             qqgllin(s, 5, 2, 5, 9);
         },
         {"array LINES 2 1.5 27.5 5.5 27.5", "colour 0 1 0 1", "array LINES 2 5.5 27.5 5.5 20.5"}},
        {"a box covers its pixels",
         [](PlotState *s) { qqwfll(s, 2, 3, 4, 5, 0x010000FF); },
         {"colour 1 0 0 1", "begin QUADS", "vertex 2 27 0", "vertex 6 27 0", "vertex 6 22 0", "vertex 2 22 0", "end"}},
        {"an empty box is nothing", [](PlotState *s) { qqwfll(s, 2, 3, 0, 5, 0x010000FF); }, {}},
        {"a pixel is a point", [](PlotState *s) { qqwpix(s, 4, 6, 0x010000FF); },
         {"colour 1 0 0 1", "begin POINTS", "vertex 4.5 23.5 0", "end"}},
        {"erase clears the colour buffer", [](PlotState *s) { qqwers(s); }, {"clear COLOUR"}},
        {"a triangle goes straight to OpenGL",
         [](PlotState *s) {
             const int x[3] = {1, 5, 3}, y[3] = {2, 2, 8}, c = 0x010000FF;
             qqwftr(s, x, y, &c);
         },
         {"colour 1 0 0 1", "begin TRIANGLES", "vertex 1.5 27.5 0", "vertex 5.5 27.5 0", "vertex 3.5 21.5 0", "end"}},
        {"a polygon of three vertices is a triangle, rounded",
         [](PlotState *s) {
             double x[3] = {1.2, 5.5, 3.4}, y[3] = {2.6, 2.4, 8.49};
             int failed = -1;
             qqwpol(s, x, y, 3, &failed);
         },
         {"begin TRIANGLES", "vertex 1.5 26.5 0", "vertex 6.5 27.5 0", "vertex 3.5 21.5 0", "end"}},
        {"a polygon of four vertices is a quad",
         [](PlotState *s) {
             double x[4] = {1, 5, 5, 1}, y[4] = {2, 2, 8, 8};
             int failed = -1;
             qqwpol(s, x, y, 4, &failed);
         },
         {"begin QUADS", "vertex 1.5 27.5 0", "vertex 5.5 27.5 0", "vertex 5.5 21.5 0", "vertex 1.5 21.5 0", "end"}},
        {"a square symbol is a line strip",
         [](PlotState *s) { qqwsym(s, 0, 10, 10, 4); },
         {"begin LINE_STRIP", "vertex 8.5 21.5 0", "vertex 12.5 21.5 0", "vertex 12.5 17.5 0", "vertex 8.5 17.5 0",
          "vertex 8.5 21.5 0", "end"}},
        {"circles are not drawn on OpenGL windows",
         [](PlotState *s) {
             for (int symbol : {15, 21, 22, 23}) qqwsym(s, symbol, 10, 10, 6);
         },
         {}},
        {"vertices that are no numbers never reach OpenGL",
         [](PlotState *s) {
             qqgllin(s, NAN, 1, 2, 3);
             qqgllin(s, 1, 1, INFINITY, 3);
             qqgllin(s, 1, 1, 1e300, 3);
             double x[5] = {1, 5, NAN, 1, 0}, y[5] = {2, 2, 8, 8, 3};
             int failed = -1;
             qqwpol(s, x, y, 5, &failed);
             double hx[3] = {1, 1e12, 3}, hy[3] = {1, 2, 3};
             qqwpol(s, hx, hy, 3, &failed);
         },
         {}},
    };
    for (const Case &c : cases) {
        qqwclr(s, red);
        lent.gl.clear();
        c.draw(s);
        EXPECT_EQ(lent.gl.log(), c.stream) << c.what;
    }
    // Triangles and quads never needed the row buffer.
    EXPECT_EQ(s->win_record->gl_row_buffer, nullptr);
    close_plot();
}

TEST(ScreenGl, FilledSymbolsAreOutlinedAndFilled)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    lent.gl.clear();
    qqwsym(s, 18, 10, 10, 4);
    const std::vector<std::string> expected = {
        "begin LINE_STRIP", "vertex 10.5 21.5 0", "vertex 12.5 17.5 0", "vertex 8.5 17.5 0", "vertex 10.5 21.5 0",
        "end",           "begin POLYGON",      "vertex 10.5 21.5 0", "vertex 12.5 17.5 0", "vertex 8.5 17.5 0",
        "end"};
    EXPECT_EQ(lent.gl.log(), expected);
    close_plot();
}

TEST(ScreenGl, AttributesReachOpenGl)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    lent.gl.clear();
    int width = 3;
    qqwwid(s, WIN_ATTR_LINE_WIDTH, &width, 1);
    int clip[4] = {5, 6, 20, 25};
    for (int i = 0; i < 4; ++i) qqwwid(s, WIN_ATTR_CLIP_X1 + i, &clip[i], 1);
    int on = 0, off = 1, smooth = 2;
    qqwwid(s, WIN_ATTR_CLIP_SWITCH, &on, 1);
    qqwwid(s, WIN_ATTR_LINE_SMOOTH, &smooth, 1);
    qqwwid(s, WIN_ATTR_CLIP_SWITCH, &off, 1);
    const std::vector<std::string> &log = lent.gl.log();
    EXPECT_TRUE(contains(log, "line_width 3"));
    // The rectangle in OpenGL's rows: x1, h - 1 - y2, width, height.
    EXPECT_TRUE(contains(log, "scissor 5 4 16 20"));
    EXPECT_TRUE(contains(log, "enable LINE_SMOOTH 1"));
    // Clipping off leaves the whole window.
    EXPECT_EQ(log.back(), "scissor 0 0 40 30");
    close_plot();
}

namespace {

// The fill of a polygon by rows of pixels, as a model: for every row the
// polygon's crossings (a near-horizontal edge at its first x), sorted and
// paired; each pair fills from the first to the second pixel, cut to the
// clip box. Rows in OpenGL's numbering.
std::set<std::pair<int, int>> model_fill(const std::vector<double> &x, const std::vector<double> &y, int x1, int y1,
                                         int x2, int y2, int h)
{
    std::set<std::pair<int, int>> out;
    const std::size_t n = x.size();
    for (int r = y1; r <= y2; ++r) {
        std::vector<int> c;
        for (std::size_t k = 0; k < n; ++k) {
            const double ya = y[k], yb = y[(k + 1) % n], xa = x[k], xb = x[(k + 1) % n];
            const bool crosses = (r > ya && r <= yb) || (r > yb && r <= ya);
            if (!crosses) continue;
            const double cx = std::fabs(ya - yb) < 0.01 ? xa : xa + (r - ya) / (yb - ya) * (xb - xa);
            c.push_back(static_cast<int>(cx + 0.5));
        }
        std::sort(c.begin(), c.end());
        for (std::size_t i = 0; i + 1 < c.size(); i += 2)
            for (int px = std::max(c[i], x1); px <= std::min(c[i + 1], x2); ++px) out.insert({px, h - 1 - r});
    }
    return out;
}

} // namespace

TEST(ScreenGl, PolyFillMatchesTheModel)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    WindowRecord *r = s->win_record;
    qqwclr(s, 0x010000FF);
    // A comb of 60 teeth: 120 crossings on the rows through its teeth,
    // more than a fixed store of 99 would keep.
    std::vector<double> comb_x, comb_y;
    for (int t = 0; t < 60; ++t) {
        const double a = 0.3 + 0.6 * t;
        comb_x.insert(comb_x.end(), {a, a, a + 0.3, a + 0.3});
        comb_y.insert(comb_y.end(), {20, 5, 5, 20});
    }
    comb_x.insert(comb_x.end(), {36.3, 0.3});
    comb_y.insert(comb_y.end(), {25, 25});
    struct Case {
        const char *what;
        std::vector<double> x, y;
        int clip[4];
    } cases[] = {
        {"concave", {2, 30, 30, 16, 10, 2}, {2, 2, 26, 10.5, 26, 20}, {0, 0, 39, 29}},
        {"two spans on a row", {2, 36, 36, 30, 20, 10, 2}, {3, 3, 25, 25, 8, 25, 25}, {0, 0, 39, 29}},
        {"the left span wholly left of the clip box", {2, 36, 36, 30, 20, 10, 2}, {3, 3, 25, 25, 8, 25, 25},
         {22, 2, 39, 27}},
        {"horizontal edges never cross", {4, 12, 12, 20, 20, 4}, {4, 4, 10, 10, 16, 16}, {0, 0, 39, 29}},
        {"more than 99 crossings on a row", comb_x, comb_y, {0, 0, 39, 29}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i) r->dev_clip_rect[i] = c.clip[i];
        r->dev_clip_active = 1;
        lent.gl.clear();
        int error = -1;
        qqPolyFillGL(r, c.x.data(), c.y.data(), static_cast<int>(c.x.size()), &error);
        EXPECT_EQ(error, 0) << c.what;
        int ymin = 1 << 30, ymax = -(1 << 30);
        for (double v : c.y) {
            ymin = std::min(ymin, static_cast<int>(v + 0.5));
            ymax = std::max(ymax, static_cast<int>(v + 0.5));
        }
        const auto expected = model_fill(c.x, c.y, c.clip[0], std::max(ymin, c.clip[1]), c.clip[2],
                                         std::min(ymax, c.clip[3]), kHeight);
        const auto drawn = drawn_pixels(lent.gl.log());
        EXPECT_EQ(drawn, expected) << c.what;
        EXPECT_FALSE(drawn.empty()) << c.what;
        // Only quads: no pixel rows.
        for (const std::string &line : lent.gl.log()) EXPECT_EQ(line.rfind("array QUADS", 0), 0u) << line;
    }
    // The left span of the clipped case is gone, the right one is there.
    const auto clipped = model_fill(cases[2].x, cases[2].y, 22, 3, 39, 25, kHeight);
    EXPECT_EQ(clipped.count({25, kHeight - 1 - 20}), 0u);
    EXPECT_EQ(clipped.count({34, kHeight - 1 - 20}), 1u);
    // The comb's rows hold all 60 teeth.
    const auto comb = model_fill(comb_x, comb_y, 0, 5, 39, 25, kHeight);
    int teeth_row = 0;
    for (int px = 0; px < kWidth; ++px) teeth_row += static_cast<int>(comb.count({px, kHeight - 1 - 12}));
    EXPECT_GE(teeth_row, 30);
    close_plot();
}

TEST(ScreenGl, PixelsAreWrittenAndReadInOpenGl)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    // The picture OpenGL answers reads with: pixel (x, y_gl) = (x, y_gl, 7).
    std::vector<uint8_t> picture;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) picture.insert(picture.end(), {uint8_t(x), uint8_t(y), 7, 255});
    GlRecorder::set_picture(kWidth, kHeight, picture);
    imgini();
    lent.gl.clear();
    wpixel(3, 4, 0x01030201);
    EXPECT_EQ(lent.gl.log(), (std::vector<std::string>{"raster_pos 3 25", "draw_pixels 1 1 1 2 3 255"}));
    int c = 0;
    rpixel(3, 4, &c);
    EXPECT_EQ(c, 0x01000000 | (7 << 16) | (25 << 8) | 3);
    // Outside the window nothing is written, and reads give zero.
    lent.gl.clear();
    wpixel(-1, 4, 0x01030201);
    wpixel(3, kHeight, 0x01030201);
    int ox = kWidth, oy = 0, one = 1;
    qqwrpx(s, &ox, &oy, &c, &one);
    EXPECT_TRUE(lent.gl.log().empty());
    EXPECT_EQ(c, 0);
    // A row past both edges is cut before it is drawn.
    std::vector<uint8_t> row(3 * 50);
    for (int i = 0; i < 50; ++i) row[3 * i] = static_cast<uint8_t>(i);
    lent.gl.clear();
    wpxrow(row.data(), -5, 2, 50);
    ASSERT_EQ(lent.gl.log().size(), 2u);
    EXPECT_EQ(lent.gl.log()[0], "raster_pos 0 27");
    EXPECT_EQ(lent.gl.log()[1].rfind("draw_pixels 40 1 5 0 0 255 6 0 0 255", 0), 0u);
    // With a transparent colour each run is drawn at its own place, the last
    // run in the same colours as the others.
    imgtpr(0x01000000 | 9);
    row.assign(3 * 6, 0);
    const uint8_t reds[6] = {1, 9, 9, 4, 9, 6};
    for (int i = 0; i < 6; ++i) row[3 * i] = reds[i];
    lent.gl.clear();
    wpxrow(row.data(), 10, 2, 6);
    const std::vector<std::string> runs = {"raster_pos 10 27", "draw_pixels 1 1 1 0 0 255",
                                           "raster_pos 13 27", "draw_pixels 1 1 4 0 0 255",
                                           "raster_pos 15 27", "draw_pixels 1 1 6 0 0 255"};
    EXPECT_EQ(lent.gl.log(), runs);
    imgtpr(-1);
    // Rows read downwards, or upwards with a negative height; outside the
    // window (which the public routines refuse before): 0.
    std::vector<uint8_t> read(3 * 3 * 2);
    int x = 38, y = 5, w = 3, h = 1, rgb = 1;
    qqwrdr(s, read.data(), &x, &y, &w, &h, &rgb);
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 9),
              (std::vector<uint8_t>{38, 24, 7, 39, 24, 7, 0, 0, 0}));
    read.assign(read.size(), 99);
    x = 0, y = 6, h = -2;
    qqwrdr(s, read.data(), &x, &y, &w, &h, &rgb);
    EXPECT_EQ(read, (std::vector<uint8_t>{0, 23, 7, 1, 23, 7, 2, 23, 7, 0, 24, 7, 1, 24, 7, 2, 24, 7}));
    imgfin();
    close_plot();
}

TEST(ScreenGl, FailedSetUpsShowTheirBoxAndDrawThroughTheSurface)
{
    const char *texts[] = {"Pixel format for OPENGL not available: 22", "Can't set pixel format for OPENGL: 22",
                           "Can't create an OPENGL rendering context: 22",
                           "Can't activate the OPENGL rendering context: 22"};
    for (int stage = 1; stage <= 4; ++stage) {
        LentOpenGl lent(stage);
        vx_ws_clear_last_message();
        PlotState *s = open_gl();
        EXPECT_STREQ(vx_ws_last_message_text(), texts[stage - 1]);
        EXPECT_STREQ(vx_ws_last_message_caption(), "vxlini");
        EXPECT_EQ(s->win_record->win_opengl, 0);
        EXPECT_EQ(vx_headless_gl_contexts(), 0);
        // The plot goes on in the window's surface.
        lent.gl.clear();
        color("RED");
        line(0, 0, 2000, 1400);
        const VxSurface *surface = s->win_record->win_set->win_draw_dc;
        ASSERT_NE(surface, nullptr);
        sendbf();
        int red = 0;
        for (int i = 0; i < surface->width * surface->height; ++i)
            red += surface->pixels[4 * i] == 255 && surface->pixels[4 * i + 1] == 0 ? 1 : 0;
        EXPECT_GT(red, 10) << stage;
        EXPECT_TRUE(std::none_of(lent.gl.log().begin(), lent.gl.log().end(),
                                 [](const std::string &l) { return l.rfind("array", 0) == 0; }));
        close_plot();
    }
}

TEST(ScreenGl, EachWindowKeepsItsContextUntilItCloses)
{
    LentOpenGl lent;
    PlotState *s = open_gl();
    WindowSet *set = s->win_record->win_set;
    opnwin(2);
    EXPECT_EQ(vx_headless_gl_contexts(), 2);
    VxGlContext *one = set->win_slots[0].slot_gl_context, *two = set->win_slots[1].slot_gl_context;
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(vx_ws_gl_current(), two);
    selwin(1);
    EXPECT_EQ(vx_ws_gl_current(), one);
    EXPECT_EQ(set->win_gl_context, one);
    // A present shows every window's back buffer, then goes back.
    lent.gl.clear();
    sendbf();
    EXPECT_EQ(std::count(lent.gl.log().begin(), lent.gl.log().end(), "copy_to_front 40 30"), 2);
    EXPECT_EQ(vx_ws_gl_current(), one);
    selwin(2);
    clswin(2);
    EXPECT_EQ(vx_headless_gl_contexts(), 1);
    EXPECT_EQ(vx_ws_gl_current(), one);
    EXPECT_EQ(set->win_slots[1].slot_gl_context, nullptr);
    close_plot();
    EXPECT_EQ(vx_headless_gl_contexts(), 0);
    EXPECT_EQ(vx_ws_gl_current(), nullptr);
    EXPECT_EQ(s->win_record == nullptr || s->win_record->gl_row_buffer == nullptr, true);
}

namespace {

bool have_fonts()
{
    std::string path;
    return vx_find_system_font("LiberationSans-Regular.ttf", &path);
}

std::vector<std::string> lines_starting(const std::vector<std::string> &log, const std::string &head)
{
    std::vector<std::string> out;
    for (const std::string &line : log)
        if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
}

} // namespace

// Window-font characters on GL windows are display lists: 256 outlines in
// every context that draws while the font is there, one list call a
// character, scaled by the font size and turned by the text angle.
TEST(ScreenGl, WindowFontCharactersAreDisplayLists)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    LentOpenGl lent;
    PlotState *s = open_gl();
    WindowSet *set = s->win_record->win_set;
    lent.gl.clear();
    height(200);
    angle(30);
    winfnt("Arial");
    const int size = set->font_win_metrics[2];
    ASSERT_GT(size, 4);
    std::vector<std::string> log = lent.gl.log();
    EXPECT_EQ(lines_starting(log, "gen_lists"), std::vector<std::string>{"gen_lists 256 1"});
    const std::vector<std::string> lists = lines_starting(log, "outline_list");
    ASSERT_EQ(lists.size(), 256u);
    EXPECT_EQ(set->font_win_metrics[3], 1);
    // The blank has no outline; H is one contour standing on the base line,
    // in units of the font size.
    EXPECT_EQ(lists[32].rfind("outline_list 33 0 0 ", 0), 0u) << lists[32];
    std::istringstream h(lists['H']);
    std::string head;
    unsigned list = 0;
    int contours = 0, points = 0;
    float x0, y0, x1, y1;
    h >> head >> list >> contours >> points >> x0 >> y0 >> x1 >> y1;
    EXPECT_EQ(list, 1u + 'H');
    EXPECT_EQ(contours, 1);
    EXPECT_EQ(y0, 0.0f);
    EXPECT_GT(y1, 0.5f);
    EXPECT_LT(y1, 0.8f);

    // Characters: their lists, the mapped code of an accented letter, and
    // nothing for a code above 255.
    struct Case {
        const char *coding, *text;
        std::vector<unsigned> lists;
    };
    const Case cases[] = {
        {"STAN", "Hi", {1u + 'H', 1u + 'i'}},
        {"ISO1", "\xE4", {1u + 228}},
        {"UTF8", "\xD0\x96" "A", {1u + 'A'}},
    };
    for (const Case &c : cases) {
        chacod(c.coding);
        lent.gl.clear();
        messag(c.text, 500, 1000);
        const std::vector<std::string> calls = lines_starting(lent.gl.log(), "call_list");
        ASSERT_EQ(calls.size(), c.lists.size()) << c.coding;
        float previous_x = -1;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            std::istringstream in(calls[i]);
            float x, y, scale, degrees;
            in >> head >> list >> x >> y >> scale >> degrees;
            EXPECT_EQ(list, c.lists[i]) << calls[i];
            EXPECT_EQ(scale, static_cast<float>(size));
            EXPECT_EQ(degrees, 30.0f);
            EXPECT_GT(x, previous_x);
            previous_x = x;
        }
    }
    chacod("STAN");

    // Another window's context gets lists of its own under the same names.
    // Selecting a window builds them in its context when it lacks those of
    // the current font.
    opnwin(2);
    log = lent.gl.log();
    EXPECT_EQ(lines_starting(log, "outline_list").size(), 256u);
    EXPECT_TRUE(lines_starting(log, "gen_lists").empty());
    const auto built_at = [&](int window) {
        lent.gl.clear();
        selwin(window);
        return lines_starting(lent.gl.log(), "outline_list").size();
    };
    EXPECT_EQ(built_at(1), 0u);
    EXPECT_EQ(built_at(2), 0u);
    winfnt("Times");
    EXPECT_EQ(built_at(1), 256u);
    EXPECT_EQ(built_at(2), 0u);
    // A window opened again has a new context, which gets the lists.
    clswin(2);
    lent.gl.clear();
    opnwin(2);
    EXPECT_EQ(lines_starting(lent.gl.log(), "outline_list").size(), 256u);
    close_plot();
    // The font goes with the windows: the next GL plot builds no lists.
    EXPECT_TRUE(s->win_record == nullptr || s->win_record->win_set->font_win_selected == 0);
    LentOpenGl again;
    open_gl();
    EXPECT_TRUE(lines_starting(again.gl.log(), "outline_list").empty());
    close_plot();
}

// Text at a new angle on an OpenGL window keeps the font and its lists:
// the list call turns the characters. A new height makes a new font.
TEST(ScreenGl, ANewTextAngleKeepsTheFontAndItsLists)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    LentOpenGl lent;
    open_gl();
    height(200);
    winfnt("Arial");
    lent.gl.clear();
    for (int a : {30, 90, 45}) {
        angle(a);
        messag("H", 500, 1000);
    }
    EXPECT_TRUE(lines_starting(lent.gl.log(), "outline_list").empty());
    const std::vector<std::string> calls = lines_starting(lent.gl.log(), "call_list");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].substr(calls[2].rfind(' ')), " 45");
    height(100);
    EXPECT_EQ(lines_starting(lent.gl.log(), "outline_list").size(), 256u);
    close_plot();
}

// Without memory for the OpenGL window's buffers nothing is drawn: a
// polygon for the scan-line filler is not filled and gives error 1 (warning
// 53 from areaf),
// pixel rows are not written, reads give zeros, and a transparency group
// that cannot be blended reports it.
TEST(ScreenGl, NoMemoryForItsBuffersDrawsNothing)
{
    LentOpenGl lent;
    open_gl();
    std::vector<uint8_t> picture(4 * kWidth * kHeight, 200);
    GlRecorder::set_picture(kWidth, kHeight, picture);
    struct Failing {
        ~Failing() { vx_gl_memory_fails(false); }
    } failing;
    vx_gl_memory_fails(true);
    const auto drawn = [&] {
        const std::vector<std::string> &log = lent.gl.log();
        return std::count_if(log.begin(), log.end(), [](const std::string &l) {
            return l.rfind("array QUADS", 0) == 0 || l.rfind("draw_pixels", 0) == 0 || l.rfind("read_pixels", 0) == 0;
        });
    };
    lent.gl.clear();
    const int px[5] = {100, 2000, 2500, 1500, 200}, py[5] = {100, 200, 1500, 2000, 1200};
    color("RED");
    shdpat(16);
    const std::string out = capture_stdout([&] { areaf(px, py, 5); });
    EXPECT_EQ(out, " <<<< Warning 53: Not enough memory in areaf!\n");
    // The area's outline is drawn; its fill is not.
    EXPECT_EQ(drawn(), 0);

    imgini();
    lent.gl.clear();
    std::vector<uint8_t> row(3 * 10, 50);
    wpxrow(row.data(), 2, 2, 10);
    rpxrow(row.data(), 2, 3, 10);
    EXPECT_EQ(drawn(), 0);
    EXPECT_EQ(row, std::vector<uint8_t>(3 * 10, 0));
    imgfin();

    tprini();
    areaf(px, py, 4);
    lent.gl.clear();
    const std::string group = capture_stdout([] { tprfin(); });
    EXPECT_NE(group.find("Warning 53"), std::string::npos) << group;
    EXPECT_EQ(drawn(), 0);
    vx_gl_memory_fails(false);
    close_plot();
}
