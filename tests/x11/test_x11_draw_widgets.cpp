// Plots in draw widgets on an X server through the GTK plug-in (each suite
// in a process of its own under an Xvfb of its own): the picture a plot
// draws into a draw widget (setxid "WIDG") is on the screen byte for byte
// as the headless toolkit holds it, the widget paints it again when it was
// covered after the plot ended, a draw widget with scroll bars shows the
// picture at the offset its bars report, whether the program or the user's
// pointer moved them, and closing the dialog lets go of the kept picture.
//
// The test's thread is the script's: it pumps the dialog with doevnt while
// it drives the display from a connection of its own. The widget's place on
// the screen comes from the plug-in's trace (VEXLAR_UI_TRACE).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/toolkit.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"
#include "support/x11_drive.h"
#include "x11/gtk_session.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

using x11_gtk::context;
using x11_gtk::Rect;
using x11_gtk::trace_path;
using x11_gtk::trace_size;
using x11_gtk::pump_until;
using x11_gtk::pump_for;

constexpr const char *kTitle = "draw widget on the screen";

std::streamoff g_trace_from = 0;

// The shown rectangle of widget id on the screen.
bool rect_of(int id, Rect *out)
{
    return pump_until([&] {
        std::ifstream in(trace_path());
        in.seekg(g_trace_from);
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            int wid;
            std::string kind;
            Rect r;
            if (s >> wid >> kind >> r.x >> r.y >> r.width >> r.height && wid == id && r.width > 0) {
                *out = r;
                found = true;
            }
        }
        return found;
    });
}

// 0xRRGGBB pixels of a rectangle of the screen, rows top first.
std::vector<uint32_t> grab(Display *d, const Rect &r)
{
    std::vector<uint32_t> out;
    XImage *img = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (img == nullptr) return out;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
}

// A picture's pixels (R, G, B, A or R, G, B, X rows) as 0xRRGGBB, from
// (dx, dy) on, width x height of them.
std::vector<uint32_t> rgb_of(const uint8_t *pixels, int bytes_per_row, int dx, int dy, int width, int height)
{
    std::vector<uint32_t> out;
    out.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t *p = pixels + static_cast<std::size_t>(y + dy) * bytes_per_row + static_cast<std::size_t>(dx) * 4;
        for (int x = 0; x < width; ++x, p += 4) out.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
    return out;
}

// Where two pictures of the same size first differ ("" when they do not).
std::string first_difference(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want, int width)
{
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        if (got[k] != want[k]) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d): %06x, not %06x", static_cast<int>(k % width),
                          static_cast<int>(k / width), got[k], want[k]);
            return text;
        }
    return "";
}

int kept_pictures()
{
    const WindowRecord *r = qqgglb() != nullptr ? qqgglb()->win_record : nullptr;
    int n = 0;
    for (int i = 0; r != nullptr && i < r->widget_pixmap_count; ++i) n += r->widget_pixmaps[i] != nullptr ? 1 : 0;
    return n;
}

const VxSurface *kept_picture()
{
    const WindowRecord *r = qqgglb()->win_record;
    for (int i = 0; r != nullptr && i < r->widget_pixmap_count; ++i)
        if (r->widget_pixmaps[i] != nullptr) return r->widget_pixmaps[i]->pixmap_bitmap;
    return nullptr;
}

VxWindow *dialog_events()
{
    WidgetContext *ctx = context();
    const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
    return ctx->widget_ws_windows[m];
}

// Ends the running dialog as its close box does, with CLOS OK.
void close_dialog()
{
    WidgetContext *ctx = context();
    const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
    ctx->widget_entries[m].value2.i = 1;
    vx_ws_post(VxEvent{dialog_events(), VxEventKind::Close, 0, 0, 0});
    wgfin();
}

// A dialog with one draw widget of 300 x 220 pixels at (10, 10), with or
// without scroll bars, shown; its id.
int draw_dialog(bool bars)
{
    swgtyp(bars ? "SCROLL" : "NOSCROLL", "DRAW");
    swgtit(kTitle);
    const int m = wgini("FORM");
    WidgetContext *ctx = context();
    ctx->widget_x = 10;
    ctx->widget_y = 10;
    ctx->widget_size_x = 300;
    ctx->widget_size_y = 220;
    const int draw = wgdraw(m);
    reawgt();
    return draw;
}

// A curve with axes drawn into draw widget id, picture width x height
// (0: the widget's own size).
void plot_into(int id, int width = 0, int height = 0)
{
    setxid(id, "WIDG");
    if (width > 0) window(0, 0, width, height);
    metafl("XWIN");
    vxlini();
    winmod("NONE");
    errmod("PROT", "OFF");
    name("x", "X");
    name("y", "Y");
    graf(0, 2, 0, 0.5, 0, 1, 0, 0.25);
    std::vector<double> x(400), y(400);
    for (int k = 0; k < 400; ++k) {
        x[k] = k * 2.0 / 399;
        y[k] = 0.5 + 0.45 * std::sin(x[k] * 7.0);
    }
    color("RED");
    curve(x.data(), y.data(), 400);
    vxlfin();
    setxid(0, "NONE");
}

class X11DrawWidgetsBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        delglb();
        g_trace_from = trace_size();
    }
    void TearDown() override
    {
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) close_dialog();
        delglb();
        EXPECT_EQ(vx_ws_canvas_count(), 0);
    }
};

class X11DrawWidgets : public X11DrawWidgetsBase {};
class X11DrawWidgetsScrolled : public X11DrawWidgetsBase {};

} // namespace

TEST_F(X11DrawWidgets, APlotShowsAsHeadlessAndIsPaintedAgain)
{
    x11_drive::Driver drive;
    ASSERT_TRUE(drive.ok());
    const int draw = draw_dialog(false);
    ASSERT_STREQ(vx_tk()->name, "gtk");
    plot_into(draw);
    const VxWindow *canvas = vx_widget_canvas_of(context(), draw - 1);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->width, 300);
    ASSERT_EQ(canvas->height, 220);
    EXPECT_EQ(kept_pictures(), 1);
    Rect r;
    ASSERT_TRUE(rect_of(draw, &r));
    const Rect at{r.x, r.y, canvas->width, canvas->height};
    const std::vector<uint32_t> want =
        rgb_of(canvas->surface.pixels, canvas->surface.bytes_per_row, 0, 0, canvas->width, canvas->height);
    std::vector<uint32_t> shown;
    // Drawn a moment after it is handed over: looked at until it matches.
    pump_until([&] { return (shown = grab(drive.display(), at)) == want; }, 5s);
    ASSERT_EQ(first_difference(shown, want, at.width), "");

    // Covered and uncovered after the plot ended: painted again.
    const Window dialog = drive.find(kTitle);
    ASSERT_NE(dialog, 0u);
    const Window cover = drive.cover(dialog);
    pump_for(100ms);
    const std::vector<uint32_t> covered = grab(drive.display(), at);
    EXPECT_NE(covered, want);
    drive.uncover(cover);
    pump_until([&] { return (shown = grab(drive.display(), at)) == want; }, 5s);
    EXPECT_EQ(first_difference(shown, want, at.width), "");

    // Closing the dialog lets go of the kept picture and the canvas.
    close_dialog();
    EXPECT_EQ(kept_pictures(), 0);
    EXPECT_EQ(vx_ws_canvas_count(), 0);

    // The same dialog and plot with the headless toolkit: its picture is
    // what the screen showed, byte for byte.
    const VxToolkit *gtk = vx_tk();
    vx_tk_set(vx_tk_headless());
    const int again = draw_dialog(false);
    plot_into(again);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    const bool pictured = vx_tkh_picture(vx_tkh_find(again), &rgba, &w, &h);
    close_dialog();
    vx_tk_set(gtk);
    ASSERT_TRUE(pictured);
    ASSERT_EQ(w, at.width);
    ASSERT_EQ(h, at.height);
    EXPECT_EQ(first_difference(shown, rgb_of(rgba.data(), w * 4, 0, 0, w, h), w), "");
}

TEST_F(X11DrawWidgetsScrolled, ThePictureShowsAtTheOffsetOfTheBars)
{
    x11_drive::Driver drive;
    ASSERT_TRUE(drive.ok());
    const int draw = draw_dialog(true);
    ASSERT_STREQ(vx_tk()->name, "gtk");
    plot_into(draw, 600, 500);
    const VxSurface *picture = kept_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 600);
    ASSERT_EQ(picture->height, 500);
    const VxWindow *canvas = vx_widget_canvas_of(context(), draw - 1);
    ASSERT_NE(canvas, nullptr);
    // The bars take their room on the right and at the bottom.
    ASSERT_EQ(canvas->width, 300 - VX_DRAW_BAR_WIDTH);
    ASSERT_EQ(canvas->height, 220 - VX_DRAW_BAR_WIDTH);
    Rect r;
    ASSERT_TRUE(rect_of(draw, &r));
    const Rect at{r.x, r.y, canvas->width, canvas->height};
    // The screen shows the picture from the offset that gwgscl reports.
    auto shows_offset = [&](const char *what) {
        const int h = static_cast<int>(gwgscl(draw)), v = static_cast<int>(gwgscl(-draw));
        const int dx = h * (600 - at.width) / 100, dy = v * (500 - at.height) / 100;
        const std::vector<uint32_t> want = rgb_of(picture->pixels, picture->bytes_per_row, dx, dy, at.width, at.height);
        std::vector<uint32_t> shown;
        pump_until([&] { return (shown = grab(drive.display(), at)) == want; }, 5s);
        EXPECT_EQ(first_difference(shown, want, at.width), "") << what << " at " << h << ", " << v;
    };
    struct Case {
        int h, v;
    } cases[] = {{0, 0}, {50, 0}, {0, 100}, {30, 70}, {100, 100}};
    for (const Case &c : cases) {
        swgscl(draw, c.h);
        swgscl(-draw, c.v);
        ASSERT_EQ(gwgscl(draw), c.h);
        ASSERT_EQ(gwgscl(-draw), c.v);
        shows_offset("swgscl");
    }

    // The bars' thumbs show where the program put them: the rows of the
    // vertical bar that change between positions 0 and 100 lie near its
    // top and near its bottom.
    const Rect vbar{r.x + at.width, r.y, VX_DRAW_BAR_WIDTH, at.height};
    swgscl(-draw, 100);
    pump_for(200ms);
    const std::vector<uint32_t> at_end = grab(drive.display(), vbar);
    swgscl(draw, 0);
    swgscl(-draw, 0);
    std::vector<uint32_t> at_start;
    pump_until([&] { return (at_start = grab(drive.display(), vbar)) != at_end; }, 3s);
    ASSERT_EQ(at_start.size(), at_end.size());
    int top = at.height, bottom = -1;
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < VX_DRAW_BAR_WIDTH; ++x)
            if (at_start[static_cast<std::size_t>(y) * VX_DRAW_BAR_WIDTH + x] !=
                at_end[static_cast<std::size_t>(y) * VX_DRAW_BAR_WIDTH + x]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_LT(top, at.height / 4);
    EXPECT_GT(bottom, at.height * 3 / 4);

    // The user's pointer on the bars: the vertical thumb taken from the top
    // to the middle, the horizontal one from the left to three quarters.
    pump_for(100ms);
    struct Drag {
        const char *what;
        bool vertical;
        int low, high;  // where the bar may end up
    } drags[] = {{"vertical thumb", true, 30, 70}, {"horizontal thumb", false, 55, 95}};
    for (const Drag &d : drags) {
        const int x0 = d.vertical ? r.x + at.width + VX_DRAW_BAR_WIDTH / 2 : r.x + 3;
        const int y0 = d.vertical ? r.y + 3 : r.y + at.height + VX_DRAW_BAR_WIDTH / 2;
        XTestFakeMotionEvent(drive.display(), DefaultScreen(drive.display()), x0, y0, CurrentTime);
        drive.sync();
        pump_for(50ms);
        XTestFakeButtonEvent(drive.display(), Button1, True, CurrentTime);
        drive.sync();
        for (int k = 1; k <= 10; ++k) {
            const int x = d.vertical ? x0 : x0 + k * at.width * 3 / 40;
            const int y = d.vertical ? y0 + k * at.height / 20 : y0;
            XTestFakeMotionEvent(drive.display(), DefaultScreen(drive.display()), x, y, CurrentTime);
            drive.sync();
            pump_for(20ms);
        }
        XTestFakeButtonEvent(drive.display(), Button1, False, CurrentTime);
        drive.sync();
        const int id = d.vertical ? -draw : draw;
        EXPECT_TRUE(pump_until([&] { return gwgscl(id) >= d.low; }, 3s)) << d.what;
        pump_for(200ms);
        EXPECT_GE(gwgscl(id), d.low) << d.what;
        EXPECT_LE(gwgscl(id), d.high) << d.what;
        shows_offset(d.what);
    }
    EXPECT_GT(gwgscl(-draw), 0.0);  // the first drag left the vertical bar

    close_dialog();
    EXPECT_EQ(kept_pictures(), 0);
    EXPECT_EQ(vx_ws_canvas_count(), 0);
}
