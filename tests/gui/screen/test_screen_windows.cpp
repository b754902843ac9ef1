// Screen windows on the headless screen: where vxlini places them, what
// they are titled, the screen and frame queries, the option routines that
// steer them, and a window that cannot be made.
#include <gtest/gtest.h>

#include <string>

#include "gui/screen/screen.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// The current window of the thread's screen plot.
const VxWindow *current_window()
{
    const PlotState *s = qqgglb();
    return s->win_record != nullptr && s->win_record->win_set != nullptr ? s->win_record->win_set->win_hwnd
                                                                         : nullptr;
}

struct Placed {
    int x, y, width, height;
};

struct PlacementCase {
    const char *name;
    const char *device;
    bool frames;          // 4 / 4 / 23, else none
    void (*setup)();      // options at level 0
    Placed expected;
    const char *title;
};

void no_options() {}

const VxHeadlessScreen kFramed = headless_screen(1920, 1080, 24, 4, 4, 23);
const VxHeadlessScreen kBare = headless_screen(1920, 1080, 24);

// The outer corner and client size of each device's window, on a 1920 x
// 1080 screen: by default at the device's place with two thirds of the
// screen's width (a landscape page) or height (a portrait page).
TEST(ScreenPlacement, WindowsGoWhereTheirDeviceAndOptionsSay)
{
    const PlacementCase cases[] = {
        {"XWIN bottom right", "XWIN", true, no_options, {632, 144, 1280, 905}, "VEXLAR 1 / Working"},
        {"XWIN without frames", "XWIN", false, no_options, {640, 175, 1280, 905}, "VEXLAR 1 / Working"},
        {"XWI1 is XWIN", "XWI1", true, no_options, {632, 144, 1280, 905}, "VEXLAR 1 / Working"},
        {"XWI2 top right", "XWI2", true, no_options, {632, 0, 1280, 905}, "VEXLAR 2 / Working"},
        {"XWI3 top left", "XWI3", true, no_options, {0, 0, 1280, 905}, "VEXLAR 3 / Working"},
        {"XWI4 bottom left", "XWI4", true, no_options, {0, 144, 1280, 905}, "VEXLAR 4 / Working"},
        {"XWI5 centred", "XWI5", true, no_options, {316, 72, 1280, 905}, "VEXLAR 5 / Working"},
        {"XWI6 cascades", "XWI6", true, no_options, {124, 93, 1280, 905}, "VEXLAR 6 / Working"},
        {"XWI8 cascades further", "XWI8", true, no_options, {364, 228, 1280, 905}, "VEXLAR 8 / Working"},
        // The full width of a landscape page would reach below the screen:
        // both sides shrink by the page's ratio.
        {"XWND fits the screen", "XWND", true, no_options, {428, 0, 1484, 1049}, "VEXLAR 1 / Working"},
        {"XWIN portrait page", "XWIN", true, [] { pagmod("PORT"); }, {1403, 329, 509, 720}, "VEXLAR 1 / Working"},
        {"XWND portrait page", "XWND", true, [] { pagmod("PORT"); }, {1170, 0, 742, 1049}, "VEXLAR 1 / Working"},
        {"RTOP on XWI4", "XWI4", true, [] { winjus("RTOP"); }, {632, 0, 1280, 905}, "VEXLAR 4 / Working"},
        {"LBOT on XWIN", "XWIN", false, [] { winjus("LBOT"); }, {0, 175, 1280, 905}, "VEXLAR 1 / Working"},
        {"CENT on XWI3", "XWI3", true, [] { winjus("CENT"); }, {316, 72, 1280, 905}, "VEXLAR 3 / Working"},
        {"window beyond the screen", "XWIN", true, [] { window(10, 20, 3000, 2000); }, {10, 20, 1912, 1049},
         "VEXLAR 1 / Working"},
        {"window keeps its corner", "XWI5", false, [] { window(1800, 1000, 300, 200); }, {1800, 1000, 300, 200},
         "VEXLAR 5 / Working"},
        {"winsiz at the device's place", "XWIN", true, [] { winsiz(400, 300); }, {1512, 749, 400, 300},
         "VEXLAR 1 / Working"},
        {"winsiz centred", "XWI5", false, [] { winsiz(400, 300); }, {760, 390, 400, 300}, "VEXLAR 5 / Working"},
        {"CENT after window", "XWI3", true,
         [] {
             window(10, 20, 300, 200);
             winjus("CENT");
         },
         {316, 72, 1280, 905}, "VEXLAR 3 / Working"},
        {"popup has no frames", "XWIN", true, [] { wintyp("POPU"); }, {640, 175, 1280, 905}, " "},
        {"popup on XWI6", "XWI6", true, [] { wintyp("POPU"); }, {120, 66, 1280, 905}, " "},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HeadlessScreenScope screen(c.frames ? kFramed : kBare);
        fresh_record();
        metafl(c.device);
        c.setup();
        vxlini();
        errmod("PROT", "OFF");
        const VxWindow *w = current_window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->x, c.expected.x);
        EXPECT_EQ(w->y, c.expected.y);
        EXPECT_EQ(w->width, c.expected.width);
        EXPECT_EQ(w->height, c.expected.height);
        EXPECT_STREQ(w->title, c.title);
        EXPECT_TRUE(w->shown);
        EXPECT_EQ(w->popup != 0, std::string(c.title) == " ");
        // vxlini learns the placement back, and the picture is the client
        // area.
        const PlotState *s = qqgglb();
        EXPECT_EQ(s->win_pos_x, c.expected.x);
        EXPECT_EQ(s->win_width, c.expected.width);
        EXPECT_EQ(w->surface.width, c.expected.width);
        EXPECT_EQ(w->surface.height, c.expected.height);
        vxlfin();
        fresh_record();
    }
}

// GL cannot be chosen on the headless screen (no OpenGL): its placement is
// XWND's corner with XWIN's size.
TEST(ScreenPlacement, OpenGlWindowIsPlacedLikeXwndWithTheDefaultSize)
{
    struct Case {
        int code, justification, mode, page_w, page_h, sw, sh, fx, fy, c;
        Placed in, expected;
    };
    const Case cases[] = {
        {81, 0, 0, 2969, 2099, 1920, 1080, 4, 4, 23, {0, 0, 0, 0}, {632, 144, 1280, 905}},
        {80, 0, 0, 2969, 2099, 1920, 1080, 4, 4, 23, {0, 0, 0, 0}, {428, 0, 1484, 1049}},
        // A wide screen: the default window would be taller than the screen.
        {72, 0, 0, 2969, 2099, 3840, 1080, 0, 0, 0, {0, 0, 0, 0}, {2312, 0, 1528, 1080}},
        // Justification 3 (LTOP) overrides the device's place.
        {81, 3, 0, 2969, 2099, 1920, 1080, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 1280, 905}},
        // Mode 1 keeps the given corner even where the window reaches off
        // the screen; mode 2 places it.
        {72, 0, 1, 2969, 2099, 800, 600, 4, 4, 23, {700, 500, 900, 700}, {700, 500, 792, 569}},
        {74, 0, 2, 2969, 2099, 800, 600, 4, 4, 23, {700, 500, 900, 700}, {0, 0, 792, 569}},
        // A window as large as the screen leaves no room: the corner stays
        // on the screen.
        {72, 0, 2, 2969, 2099, 800, 600, 0, 0, 0, {0, 0, 900, 900}, {0, 0, 800, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " screen " << c.sw << "x" << c.sh);
        Placed p = c.in;
        vx_place_window(c.code, c.justification, c.mode, c.page_w, c.page_h, c.sw, c.sh, c.fx, c.fy, c.c, &p.x, &p.y,
                        &p.width, &p.height);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(ScreenWindows, PixmapModeMakesTheWindowUnshownAndStillDraws)
{
    const HeadlessScreenScope screen(kBare);
    fresh_record();
    metafl("XWIN");
    x11mod("PIXM");
    scrmod("REVERS");
    vxlini();
    errmod("PROT", "OFF");
    const VxWindow *w = current_window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->shown);
    color("RED");
    line(100, 100, 2000, 100);
    const int y = static_cast<int>(100 * qqgglb()->dev_resolution + 0.5);
    const int x = static_cast<int>(1000 * qqgglb()->dev_resolution + 0.5);
    sendbf();
    const uint8_t *p = w->surface.pixels + static_cast<std::size_t>(y) * w->surface.bytes_per_row + 4u * x;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    vxlfin();
    fresh_record();
}

// The screen is read once while windows are open; the frames of a popup
// window are 0.
TEST(ScreenWindows, ScreenAndFrameQueries)
{
    const HeadlessScreenScope screen(kFramed);
    fresh_record();
    int w = 0, h = 0, bits = 0;
    qqwscr(record_at_level(0), &w, &h, &bits, 0);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    WindowRecord *r = qqgglb()->win_record;
    int fx = -1, fy = -1, c = -1;
    qqGetWindowFrame(r, &fx, &fy, &c);
    EXPECT_EQ(fx, 4);
    EXPECT_EQ(fy, 4);
    EXPECT_EQ(c, 23);
    qqGetScreenSize(r, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    r->win_set->win_popup = 1;
    qqGetWindowFrame(r, &fx, &fy, &c);
    EXPECT_EQ(fx + fy + c, 0);
    r->win_set->win_popup = 0;
    vxlfin();
    fresh_record();
}

// A second window drops the " / Working" of the one before; NONE keeps
// every window with its plain title after the plot.
TEST(ScreenWindows, TitlesFollowTheCurrentWindow)
{
    const HeadlessScreenScope screen(kBare);
    fresh_record();
    metafl("XWI2");
    vxlini();
    errmod("PROT", "OFF");
    qqgglb()->win_end_mode = 2;  // NONE: the windows stay
    VxWindow *first = qqgglb()->win_record->win_set->win_hwnd;
    vxlfin();
    EXPECT_STREQ(first->title, "VEXLAR 2");
    metafl("XWI3");
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_STREQ(current_window()->title, "VEXLAR 3 / Working");
    EXPECT_STREQ(first->title, "VEXLAR 2");
    vxlfin();
    fresh_record();
}

// A window that cannot be made: the box says so once, and the plot goes on
// into an off-screen picture of the window's size, unseen; nothing waits
// for input that cannot come.
TEST(ScreenWindows, AWindowThatCannotBeMadeLeavesAnOffScreenPicture)
{
    VxHeadlessScreen failing = kBare;
    failing.failing_windows = 1;
    const HeadlessScreenScope screen(failing);
    fresh_record();
    vx_ws_clear_last_message();
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_EQ(std::string(vx_ws_last_message_text()).rfind("Window cannot be created: ", 0), 0u);
    EXPECT_STREQ(vx_ws_last_message_caption(), "vxlini");
    const WindowSet *set = qqgglb()->win_record->win_set;
    EXPECT_EQ(set->win_hwnd, nullptr);
    const WindowSlot &slot = set->win_slots[0];
    ASSERT_NE(slot.slot_dc, nullptr);
    EXPECT_EQ(slot.slot_dc->width, 1280);
    EXPECT_EQ(slot.slot_dc->height, 905);
    EXPECT_EQ(slot.slot_hidden, 1);
    EXPECT_TRUE(listed_windows().empty());
    color("RED");
    line(100, 100, 2000, 100);
    vxlfin();
    fresh_record();
}

// ---- The option routines -------------------------------------------------

struct OptionCase {
    const char *name;
    void (*call)();
    const char *warnings;
    // What the state holds after the call (from the first-use defaults).
    int place_mode, user_x, user_width, justification, type, x11_mode, screen_mode;
};

TEST(ScreenOptions, SettersStoreOrWarnAndChangeNothing)
{
    const OptionCase cases[] = {
        {"window", [] { window(10, 20, 300, 200); }, "", 1, 10, 300, 0, 0, 0, 4},
        {"window drops winjus",
         [] {
             winjus("RTOP");
             window(10, 20, 300, 200);
         },
         "", 1, 10, 300, 0, 0, 0, 4},
        {"window with size 0", [] { window(10, 10, 0, 400); },
         " <<<< Warning 2: Incorrect parameter in window!   ( 0)\n", 0, 0, 0, 0, 0, 0, 4},
        {"window off the screen", [] { window(-5, 10, 100, 100); },
         " <<<< Warning 2: Incorrect parameter in window!   ( -5)\n", 0, 0, 0, 0, 0, 0, 4},
        {"winsiz", [] { winsiz(640, 480); }, "", 2, 0, 640, 0, 0, 0, 4},
        {"winsiz negative", [] { winsiz(640, -3); }, " <<<< Warning 2: Incorrect parameter in winsiz!   ( -3)\n", 0, 0,
         0, 0, 0, 0, 4},
        {"CENT after window drops the position",
         [] {
             window(10, 20, 300, 200);
             winjus("CENT");
         },
         "", 0, 10, 300, 5, 0, 0, 4},
        {"winjus keeps winsiz", [] {
             winsiz(640, 480);
             winjus("lbot");
         },
         "", 2, 0, 640, 4, 0, 0, 4},
        {"winjus unknown", [] { winjus("MIDL"); }, " <<<< Warning 2: Incorrect parameter in winjus!   (MIDL)\n", 0, 0, 0,
         0, 0, 0, 4},
        {"wintyp", [] { wintyp("POPU"); }, "", 0, 0, 0, 0, 1, 0, 4},
        {"x11mod", [] { x11mod("PIXM"); }, "", 0, 0, 0, 0, 0, 3, 4},
        {"scrmod NORE is ERAS", [] { scrmod("NORE"); }, "", 0, 0, 0, 0, 0, 0, 0},
        {"scrmod REVE", [] { scrmod("REVERS"); }, "", 0, 0, 0, 0, 0, 0, 2},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_record();
        record_at_level(0);
        const std::string out = capture_stdout(c.call);
        EXPECT_EQ(out, c.warnings);
        const PlotState *s = qqgglb();
        EXPECT_EQ(s->win_place_mode, c.place_mode);
        EXPECT_EQ(s->win_user_pos_x, c.user_x);
        EXPECT_EQ(s->win_user_width, c.user_width);
        EXPECT_EQ(s->win_justification, c.justification);
        EXPECT_EQ(s->win_type, c.type);
        EXPECT_EQ(s->win_x11_mode, c.x11_mode);
        EXPECT_EQ(s->screen_mode_request, c.screen_mode);
    }
    fresh_record();
}

// wintyp acts on the next plot only; the placement options persist.
TEST(ScreenOptions, WintypLastsOnePlotAndPlacementPersists)
{
    const HeadlessScreenScope screen(kBare);
    fresh_record();
    metafl("XWIN");
    wintyp("POPU");
    winsiz(400, 300);
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_STREQ(current_window()->title, " ");
    vxlfin();
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_STREQ(current_window()->title, "VEXLAR 1 / Working");
    EXPECT_EQ(current_window()->width, 400);
    vxlfin();
    fresh_record();
}

// linmod at plot levels only, with SMOO as its second word.
TEST(ScreenOptions, LinmodSmoothsLinesInsideAPlot)
{
    fresh_record();
    std::string out = capture_stdout([] {
        record_at_level(0);
        linmod("ON", "SMOO");
    });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in linmod!   ( 0)\n");
    metafl("VIRT");
    vxlini();
    errmod("PROT", "OFF");
    out = capture_stdout([] {
        linmod("ON", "SMOO");
        linmod("OFF", "FAST");
    });
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in linmod!   (FAST)\n");
    EXPECT_EQ(qqgglb()->win_record->dev_line_smooth, 1);
    linmod("OFF", "SMOO");
    EXPECT_EQ(qqgglb()->win_record->dev_line_smooth, 0);
    vxlfin();
    fresh_record();
}

} // namespace
