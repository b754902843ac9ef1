// Cursor input on the headless screen: each loop driven by posted pointer
// and key input, one user step at a time, with its edge cases; the rubber
// bands over the picture; the pointer shapes; units; refusals that still
// write every output; and a window that goes away during a loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/screen/screen.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "support/screen_input.h"
#include "vexlar.h"

namespace si = screen_input;

namespace {

const VxHeadlessScreen kBare = headless_screen(1920, 1080, 24);

WindowSet *window_set() { return qqgglb()->win_record->win_set; }

// A screen plot at level 1 with a curve on it; positions in pixels unless
// a test asks for plot units.
VxWindow *open_screen_plot(bool pixels = true)
{
    fresh_record();
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0.3};
    curve(x, y, 3);
    if (pixels) csruni("PIXE");
    return window_set()->win_hwnd;
}

// What the user does, one step each time a wait finds its queue empty (a
// user acts on what the screen shows); a step may also look at the screen.
struct Steps {
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    std::size_t left() const { return steps.size() - next; }

    static bool take(void *param)
    {
        auto *self = static_cast<Steps *>(param);
        if (self->next >= self->steps.size()) return false;
        self->steps[self->next++]();
        return true;
    }
};

// Runs body with steps as the user, in strict mode: a loop that waits for
// more than the steps give fails the test.
void with_user(Steps &steps, const std::function<void()> &body)
{
    const si::Strict strict;
    vx_headless_set_idle_hook(Steps::take, &steps);
    body();
    vx_headless_set_idle_hook(nullptr, nullptr);
    EXPECT_EQ(si::Strict::unscripted(), "");
    EXPECT_EQ(steps.left(), 0u);
}

std::function<void()> click(VxWindow *w, int x, int y)
{
    return [=] { si::click_left(w, x, y); };
}
std::function<void()> right(VxWindow *w) { return [=] { si::click_right(w, 3, 3); }; }
std::function<void()> press(VxWindow *w, int x, int y) { return [=] { si::press_left(w, x, y); }; }
std::function<void()> release(VxWindow *w, int x, int y) { return [=] { si::release_left(w, x, y); }; }
std::function<void()> move(VxWindow *w, int x, int y) { return [=] { si::move(w, x, y); }; }

// After every loop: no band over the picture and no capture.
void expect_clean(VxWindow *w)
{
    EXPECT_EQ(vx_headless_band_pixels(w), 0);
    EXPECT_EQ(vx_headless_captured(), nullptr);
    EXPECT_EQ(window_set()->win_input_mode, 0);
}

std::vector<std::pair<int, int>> points(const int *x, const int *y, int n)
{
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < n; ++i) p.emplace_back(x[i], y[i]);
    return p;
}

using Points = std::vector<std::pair<int, int>>;

} // namespace

// csrpts keeps one point per left click up to nmax and reports more as
// overflow; the right button ends it.
TEST(CursorInput, ClickedPointsStopAtNmax)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    Steps user{{click(w, 10, 20), click(w, 30, 40), click(w, 50, 60), click(w, 70, 80), click(w, 90, 100),
                right(w)}};
    int x[3] = {}, y[3] = {}, n = -1, overflow = -1;
    with_user(user, [&] { csrpts(x, y, 3, &n, &overflow); });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(points(x, y, n), (Points{{10, 20}, {30, 40}, {50, 60}}));
    expect_clean(w);

    // Fewer clicks than room: no overflow.
    Steps again{{click(w, 5, 6), right(w)}};
    with_user(again, [&] { csrpts(x, y, 3, &n, &overflow); });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(points(x, y, n), (Points{{5, 6}}));
    fresh_record();
}

// csrmov drops the moves before the press; the path starts at the press
// and ends at the release.
TEST(CursorInput, DraggedPathStartsAtThePress)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    Steps user{{move(w, 1, 1), move(w, 2, 2), press(w, 10, 10), move(w, 11, 12), move(w, 13, 14),
                release(w, 13, 14)}};
    int x[8] = {}, y[8] = {}, n = -1, overflow = -1;
    with_user(user, [&] { csrmov(x, y, 8, &n, &overflow); });
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(points(x, y, n), (Points{{10, 10}, {11, 12}, {13, 14}}));
    expect_clean(w);

    Steps longer{{press(w, 0, 0), move(w, 1, 1), move(w, 2, 2), release(w, 2, 2)}};
    with_user(longer, [&] { csrmov(x, y, 2, &n, &overflow); });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(overflow, 1);
    fresh_record();
}

// csrrec: the band is shown over the picture while it is dragged, never in
// the surface; a corner dragged past the window edge stays at its last
// place on the picture; after the release nothing of the band is left.
TEST(CursorInput, RubberRectangleStaysOnThePicture)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    const std::size_t bytes = static_cast<std::size_t>(w->surface.bytes_per_row) * w->height;
    const std::vector<uint8_t> before(w->surface.pixels, w->surface.pixels + bytes);
    int shown = 0;
    bool corner = false, captured = false, surface_same = false;
    Steps user{{press(w, 10, 10), move(w, 50, 40), move(w, w->width + 100, 60), [&] {
                    shown = vx_headless_band_pixels(w);
                    corner = vx_headless_band_at(w, 50, 60) && vx_headless_band_at(w, 10, 10);
                    captured = vx_headless_captured() == w;
                    surface_same = std::memcmp(before.data(), w->surface.pixels, before.size()) == 0;
                },
                release(w, w->width + 100, 60)}};
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    with_user(user, [&] { csrrec(&x1, &y1, &x2, &y2); });
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(y1, 10);
    EXPECT_EQ(x2, 50);
    EXPECT_EQ(y2, 60);
    // The outline of a 41 x 51 rectangle.
    EXPECT_EQ(shown, 2 * 41 + 2 * 49);
    EXPECT_TRUE(corner);
    EXPECT_TRUE(captured);
    EXPECT_TRUE(surface_same);
    expect_clean(w);
    fresh_record();
}

// csrlin gives the ends of the dragged line; csrpt1 the point of one click
// (the moves and the release around it change nothing).
TEST(CursorInput, RubberLineAndSingleClick)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    int shown = 0;
    Steps user{{press(w, 20, 30), move(w, 25, 30), move(w, 60, 30),
                [&] { shown = vx_headless_band_pixels(w); }, release(w, 61, 31)}};
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    with_user(user, [&] { csrlin(&x1, &y1, &x2, &y2); });
    // The last end the band reached, not the release.
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({20, 30, 60, 30}));
    EXPECT_EQ(shown, 41);
    expect_clean(w);

    Steps one{{move(w, 3, 3), click(w, 44, 55)}};
    int x = -1, y = -1;
    with_user(one, [&] { csrpt1(&x, &y); });
    EXPECT_EQ(x, 44);
    EXPECT_EQ(y, 55);
    expect_clean(w);
    fresh_record();
}

// csrpol: each drag adds an edge whose rubber line stays; the right button
// takes every line away, the pending band too.
TEST(CursorInput, PolygonErasesItsLinesAtTheRightButton)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    struct PolygonCase {
        const char *name;
        bool drag_pending;  // the right button comes during a drag
        int nmax;
        Points vertices;
        int overflow;
    };
    const PolygonCase cases[] = {
        {"three edges", false, 10, {{10, 10}, {30, 10}, {30, 40}, {10, 40}}, 0},
        {"a drag pending at the end", true, 10, {{10, 10}, {30, 10}, {30, 40}, {10, 40}}, 0},
        {"more vertices than room", false, 3, {{10, 10}, {30, 10}, {30, 40}}, 1},
    };
    for (const PolygonCase &c : cases) {
        SCOPED_TRACE(c.name);
        int before_right = 0;
        Steps user{{press(w, 10, 10), move(w, 30, 10), release(w, 30, 10), press(w, 30, 10), move(w, 30, 40),
                    release(w, 30, 40), press(w, 30, 40), move(w, 10, 40), release(w, 10, 40)}};
        if (c.drag_pending) {
            user.steps.push_back(press(w, 10, 40));
            user.steps.push_back(move(w, 20, 25));
        }
        user.steps.push_back([&] { before_right = vx_headless_band_pixels(w); });
        user.steps.push_back(right(w));
        int x[10] = {}, y[10] = {}, n = -1, overflow = -1;
        with_user(user, [&] { csrpol(x, y, c.nmax, &n, &overflow); });
        EXPECT_EQ(points(x, y, n), c.vertices);
        EXPECT_EQ(overflow, c.overflow);
        EXPECT_GT(before_right, 0);
        expect_clean(w);
    }
    fresh_record();
}

// csrpos by csrmod's mode: STAN places the pointer and waits, SET only
// places it (clamped to the clip window), READ waits where the pointer is,
// GET answers at once with the pointer and the last key.
TEST(CursorInput, PositionModes)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    const int right_edge = w->width - 1;
    struct PosCase {
        const char *mode;
        int x, y;
        std::vector<std::function<void()>> steps;
        int key, rx, ry;
        int pointer_x, pointer_y;  // where the pointer is afterwards
    };
    const PosCase cases[] = {
        {"SET", 100, 50, {}, 0, 100, 50, 100, 50},
        {"SET", 5000, -30, {}, 0, 5000, -30, right_edge, 0},
        {"STAN", 120, 70, {[=] { si::character(w, 'a'); }}, 'a', 120, 70, 120, 70},
        {"STAN", 120, 70, {click(w, 130, 75)}, 5, 130, 75, 130, 75},
        {"READ", 1, 1, {move(w, 200, 100), [=] { si::key(w, VX_KEY_LEFT); }}, 1, 200, 100, 200, 100},
        {"READ", 1, 1, {right(w)}, 6, 3, 3, 3, 3},
        {"READ", 1, 1, {[=] { si::key(w, VX_KEY_ESCAPE); }}, 27, 3, 3, 3, 3},
        // The last key of the READ before, then cleared.
        {"GET", 0, 0, {}, 27, 3, 3, 3, 3},
        {"GET", 0, 0, {}, 0, 3, 3, 3, 3},
    };
    for (const PosCase &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.x));
        csrmod(c.mode, "POS");
        Steps user{c.steps};
        int x = c.x, y = c.y, key = -2;
        with_user(user, [&] { key = csrpos(&x, &y); });
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(x, c.rx);
        EXPECT_EQ(y, c.ry);
        int px = -1, py = -1;
        EXPECT_TRUE(vx_ws_query_pointer(w, &px, &py));
        EXPECT_EQ(px, c.pointer_x);
        EXPECT_EQ(py, c.pointer_y);
    }
    fresh_record();
}

// csrkey reads the last key without waiting: a button gives 0, ESC gives
// 27 once and then 0.
TEST(CursorInput, KeyReadsTheLastKeyWithoutWaiting)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    csrmod("READ", "POS");
    Steps user{{click(w, 5, 5)}};
    int x = 0, y = 0;
    with_user(user, [&] { EXPECT_EQ(csrpos(&x, &y), 5); });
    const si::Strict strict;
    EXPECT_EQ(csrkey(), 0);
    si::key(w, VX_KEY_ESCAPE);
    sendbf();  // the program shows its picture; the key arrives
    EXPECT_EQ(csrkey(), 27);
    EXPECT_EQ(csrkey(), 0);
    EXPECT_EQ(si::Strict::unscripted(), "");
    fresh_record();
}

// Plot units: a pointer that kept its pixel gives back exactly the
// coordinates passed; a click gives the nearest plot unit of its pixel;
// PIXE gives the pixel.
TEST(CursorInput, PlotUnitsAndPixels)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot(false);
    const double r = qqgglb()->dev_resolution;
    ASSERT_GT(r, 0);
    ASSERT_LT(r, 1);  // several plot units share a pixel
    const int px = static_cast<int>(333 * r + 0.5), py = static_cast<int>(777 * r + 0.5);
    csrmod("SET", "POS");
    int x = 333, y = 777;
    Steps set_only;
    with_user(set_only, [&] { EXPECT_EQ(csrpos(&x, &y), 0); });
    int wx = -1, wy = -1;
    ASSERT_TRUE(vx_ws_query_pointer(w, &wx, &wy));
    EXPECT_EQ(wx, px);
    EXPECT_EQ(wy, py);
    csrmod("GET", "POS");
    Steps none;
    with_user(none, [&] { csrpos(&x, &y); });
    EXPECT_EQ(x, 333);
    EXPECT_EQ(y, 777);

    Steps user{{click(w, 101, 202)}};
    with_user(user, [&] { csrpt1(&x, &y); });
    EXPECT_EQ(x, static_cast<int>(std::floor(101 / r + 0.5)));
    EXPECT_EQ(y, static_cast<int>(std::floor(202 / r + 0.5)));

    csruni("PIXE");
    Steps again{{click(w, 101, 202)}};
    with_user(again, [&] { csrpt1(&x, &y); });
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 202);
    fresh_record();
}

// The pointer shapes: setcsr's at once and for windows opened later; the
// csrtyp shape during a loop, the window's own again after it; NONE keeps
// the window's own.
TEST(CursorInput, PointerShapes)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    EXPECT_EQ(vx_headless_cursor(w), VX_CURSOR_ARROW);
    setcsr("VARR");
    EXPECT_EQ(vx_headless_cursor(w), VX_CURSOR_UP_ARROW);

    struct ShapeCase {
        const char *type;
        int during;
    };
    const ShapeCase cases[] = {{"CROS", VX_CURSOR_CROSS}, {"ARRO", VX_CURSOR_ARROW}, {"NONE", VX_CURSOR_UP_ARROW}};
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.type);
        csrtyp(c.type);
        int during = 0;
        Steps user{{move(w, 9, 9), [&] { during = vx_headless_cursor(w); }, click(w, 9, 9)}};
        int x, y;
        with_user(user, [&] { csrpt1(&x, &y); });
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(vx_headless_cursor(w), VX_CURSOR_UP_ARROW);
    }
    // The next plot's window starts with the class cursor.
    winmod("NONE");
    vxlfin();
    winfin();
    metafl("XWIN");
    vxlini();
    EXPECT_EQ(vx_headless_cursor(window_set()->win_hwnd), VX_CURSOR_UP_ARROW);
    fresh_record();
}

// A loop on a window other than the main window greys that window's Close
// for its duration.
TEST(CursorInput, SecondaryWindowCannotCloseDuringALoop)
{
    const HeadlessScreenScope screen(kBare);
    open_screen_plot();
    PlotState *s = qqgglb();
    int x = 0, y = 0, width = 300, height = 200, sx = 0, sy = 0;
    qqwopn(s, 73, s->page_width, s->page_height, 1, &x, &y, &width, &height, &sx, &sy);
    VxWindow *second = window_set()->win_hwnd;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(window_set()->win_current_slot, window_set()->win_main_slot);
    ASSERT_EQ(second->close_enabled, 1);
    int during = -1;
    Steps user{{[&] { during = second->close_enabled; }, click(second, 7, 8)}};
    int px = -1, py = -1;
    with_user(user, [&] { csrpt1(&px, &py); });
    EXPECT_EQ(during, 0);
    EXPECT_EQ(second->close_enabled, 1);
    EXPECT_EQ(px, 7);
    EXPECT_EQ(py, 8);
    fresh_record();
}

// Refusals write every output: a file device gives message 161 and zeros
// (-1 from csrpos and csrkey), nmax <= 0 gives n = 0 and overflow 0 without
// a wait and without touching the arrays.
TEST(CursorInput, RefusalsWriteEveryOutput)
{
    const HeadlessScreenScope screen(kBare);
    const si::Strict strict;
    fresh_record();
    metafl("VIRT");
    vxlini();
    errmod("PROT", "OFF");
    int x[2] = {77, 77}, y[2] = {77, 77}, n = 77, overflow = 77;
    const std::string said = capture_stdout([&] { csrpts(x, y, 2, &n, &overflow); });
    EXPECT_NE(said.find("Bad output device in csrpts"), std::string::npos) << said;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(overflow, 0);
    int v[4] = {77, 77, 77, 77};
    capture_stdout([&] { csrrec(&v[0], &v[1], &v[2], &v[3]); });
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0));
    v[0] = v[1] = 77;
    capture_stdout([&] { csrpt1(&v[0], &v[1]); });
    EXPECT_EQ(v[0] + v[1], 0);
    int key = 0;
    const std::string key_said = capture_stdout([&] { key = csrkey(); });
    EXPECT_EQ(key, -1);
    EXPECT_NE(key_said.find("Bad output device in csrpos"), std::string::npos) << key_said;
    capture_stdout([&] { key = csrpos(&v[0], &v[1]); });
    EXPECT_EQ(key, -1);
    vxlfin();

    VxWindow *w = open_screen_plot();
    (void)w;
    n = overflow = 77;
    x[0] = 77;
    csrpts(x, y, 0, &n, &overflow);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(x[0], 77);
    csrmov(x, y, -5, &n, &overflow);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(si::Strict::unscripted(), "");

    // Level 0: warning 3, and still every output written.
    fresh_record();
    n = overflow = 77;
    capture_stdout([&] { csrpol(x, y, 2, &n, &overflow); });
    EXPECT_EQ(n + overflow, 0);
    fresh_record();
}

// The window going away during a loop ends it with nothing: n = 0 and
// overflow 0; so does the input running out during a rubber band.
TEST(CursorInput, WindowGoneEndsTheLoopWithNothing)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    Steps user{{click(w, 1, 2), click(w, 3, 4), [] { winfin(); }}};
    int x[4] = {}, y[4] = {}, n = -1, overflow = -1;
    with_user(user, [&] { csrpts(x, y, 1, &n, &overflow); });
    EXPECT_EQ(n, 0);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(window_set()->win_input_mode, 0);
    EXPECT_EQ(vx_headless_captured(), nullptr);

    // Out of input during a drag: the band goes, the loop gives zeros.
    w = open_screen_plot();
    Steps drag{{press(w, 5, 5), move(w, 40, 40)}};
    int v[4] = {-1, -1, -1, -1};
    vx_headless_set_idle_hook(Steps::take, &drag);
    csrrec(&v[0], &v[1], &v[2], &v[3]);
    vx_headless_set_idle_hook(nullptr, nullptr);
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0));
    expect_clean(w);
    fresh_record();
}

// The keywords: unknown ones give the keyword warning and change nothing;
// csrmod's second argument must be "POS".
TEST(CursorInput, OptionKeywords)
{
    struct OptionCase {
        const char *name;
        void (*call)();
        const char *warnings;
        int units, shape, pos;
    };
    const OptionCase cases[] = {
        {"csruni", [] { csruni("pixe"); }, "", 1, 1, 0},
        {"csruni unknown", [] { csruni("INCH"); }, " <<<< Warning 2: Incorrect parameter in csruni!   (INCH)\n", 0, 1,
         0},
        {"csrtyp", [] { csrtyp("VARR"); }, "", 0, 3, 0},
        {"csrtyp none", [] { csrtyp("NONE"); }, "", 0, 0, 0},
        {"csrtyp unknown", [] { csrtyp("HAND"); }, " <<<< Warning 2: Incorrect parameter in csrtyp!   (HAND)\n", 0, 1,
         0},
        {"csrmod", [] { csrmod("GET", "POS"); }, "", 0, 1, 3},
        {"csrmod unknown", [] { csrmod("WAIT", "POS"); }, " <<<< Warning 2: Incorrect parameter in csrmod!   (WAIT)\n",
         0, 1, 0},
        {"csrmod second", [] { csrmod("SET", "KEY"); }, " <<<< Warning 2: Incorrect parameter in csrmod!   (KEY)\n", 0,
         1, 0},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_record();
        PlotState *s = record_at_level(1);
        s->win_cursor_units = 0;
        s->win_cursor_shape = 1;
        s->win_cursor_pos_mode = 0;
        EXPECT_EQ(capture_stdout(c.call), c.warnings);
        EXPECT_EQ(s->win_cursor_units, c.units);
        EXPECT_EQ(s->win_cursor_shape, c.shape);
        EXPECT_EQ(s->win_cursor_pos_mode, c.pos);
    }
    fresh_record();
    PlotState *s = record_at_level(1);
    EXPECT_EQ(capture_stdout([] { setcsr("HAND"); }), " <<<< Warning 2: Incorrect parameter in setcsr!   (HAND)\n");
    (void)s;
    fresh_record();
}

// The input script's press, move and release steps drive a drag.
TEST(CursorInput, InputScriptDrivesADrag)
{
    const HeadlessScreenScope screen(kBare);
    const ChildResult child = run_in_tempdir_child([] {
        {
            std::FILE *f = std::fopen("input.txt", "w");
            if (f == nullptr) return 10;
            std::fputs("move 3 3\npress left 10 20\nmove 15 25\nmove 20 30\nrelease left 20 30\n", f);
            std::fclose(f);
        }
        setenv("VEXLAR_INPUT", "input.txt", 1);
        vx_headless_reload_script();
        const si::Strict strict;
        open_screen_plot();
        int x[4] = {}, y[4] = {}, n = 0, overflow = 0;
        csrmov(x, y, 4, &n, &overflow);
        if (n != 3 || overflow != 0) return 1;
        if (x[0] != 10 || y[0] != 20 || x[2] != 20 || y[2] != 30) return 2;
        return si::Strict::unscripted().empty() ? 0 : 3;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}

// A script that runs out inside a loop that collects points: the points
// it gave before are the answer, as far as they fit.
TEST(CursorInput, AScriptThatRunsOutGivesThePointsBefore)
{
    const HeadlessScreenScope screen(kBare);
    const struct {
        const char *name, *script;
        void (*loop)(int *, int *, int, int *, int *);
        int nmax;
        Points points;
        int overflow;
    } cases[] = {
        {"csrpts", "click left 10 20\nclick left 30 40\n", csrpts, 4, {{10, 20}, {30, 40}}, 0},
        {"csrpts beyond nmax", "click left 10 20\nclick left 30 40\n", csrpts, 1, {{10, 20}}, 1},
        {"csrmov during the drag", "move 1 1\npress left 5 5\nmove 6 7\nmove 8 9\n", csrmov, 4,
         {{5, 5}, {6, 7}, {8, 9}}, 0},
        {"csrpol", "press left 10 10\nmove 30 10\nrelease left 30 10\npress left 30 10\nmove 30 40\n"
                   "release left 30 40\npress left 30 40\nmove 20 20\n",
         csrpol, 4, {{10, 10}, {30, 10}, {30, 40}}, 0},
        {"no points", "move 3 3\n", csrpts, 4, {}, 0},
    };
    struct Answer {
        Points points;
        int overflow;
        bool clean;
    };
    std::vector<Answer> answers;
    const ChildResult child = run_in_tempdir_child([&] {
        for (const auto &c : cases) {
            const si::InputScript script(c.script);
            VxWindow *w = open_screen_plot();
            int x[4] = {}, y[4] = {}, n = -1, overflow = -1;
            c.loop(x, y, c.nmax, &n, &overflow);
            const bool clean = vx_headless_band_pixels(w) == 0 && vx_headless_captured() == nullptr &&
                               window_set()->win_input_mode == 0;
            answers.push_back(Answer{points(x, y, n), overflow, clean});
        }
        fresh_record();
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.out;
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t k = 0; k < answers.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(answers[k].points, cases[k].points);
        EXPECT_EQ(answers[k].overflow, cases[k].overflow);
        EXPECT_TRUE(answers[k].clean);
    }
}

// Points on an outside window with scroll bars come back in the picture's
// coordinates: the scroll offset is added (and subtracted for a pointer
// placed by the program); other windows have none.
TEST(CursorInput, ScrollOffsetOfOutsideWindows)
{
    const HeadlessScreenScope screen(kBare);
    open_screen_plot();
    WindowRecord *r = qqgglb()->win_record;
    WindowSet *set = r->win_set;
    WindowSlot &slot = set->win_slots[set->win_current_slot];
    int32_t x[2] = {10, 20}, y[2] = {30, 40};
    qqGetScrollPosition(r, x, y, 2, 0);
    EXPECT_EQ(std::vector<int>({x[0], x[1], y[0], y[1]}), std::vector<int>({10, 20, 30, 40}));

    // A picture of 1200 x 900 in a client area of 1000 x 800, the thumbs
    // half-way along ranges of 0..10.
    VxWindow *w = slot.slot_hwnd;
    w->scroll_h = VxScrollBar{0, 10, 5};
    w->scroll_v = VxScrollBar{0, 10, 10};
    slot.slot_pixmap_width = 1200;
    slot.slot_client_width = 1000;
    slot.slot_pixmap_height = 900;
    slot.slot_client_height = 800;
    slot.slot_scrolled = 1;
    set->win_external_window_on = 1;
    qqGetScrollPosition(r, x, y, 2, 0);
    EXPECT_EQ(std::vector<int>({x[0], x[1], y[0], y[1]}), std::vector<int>({110, 120, 130, 140}));
    qqGetScrollPosition(r, x, y, 1, 1);
    EXPECT_EQ(std::vector<int>({x[0], y[0]}), std::vector<int>({10, 30}));
    set->win_external_window_on = 0;
    slot.slot_scrolled = 0;
    fresh_record();
}
