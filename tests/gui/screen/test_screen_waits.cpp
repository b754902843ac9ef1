// The waits of screen plots on the headless screen, driven by posted
// input: how vxlfin ends by winmod and winkey, resizing during the wait,
// the new-page wait, the buffer update, kept windows, strict mode and the
// end-of-plot options.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/headless_screen.h"
#include "support/leaks.h"
#include "support/record.h"
#include "support/screen_input.h"
#include "vexlar.h"

namespace si = screen_input;

namespace {

const VxHeadlessScreen kBare = headless_screen(1920, 1080, 24);

WindowSet *window_set() { return qqgglb()->win_record->win_set; }
VxWindow *current_window() { return window_set()->win_hwnd; }

// A screen plot at level 1 on XWIN with a curve on it.
VxWindow *open_screen_plot(const char *device = "XWIN")
{
    fresh_record();
    vx_headless_clear_titles();
    metafl(device);
    vxlini();
    errmod("PROT", "OFF");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0.3};
    curve(x, y, 3);
    return current_window();
}

bool listed(const VxWindow *w)
{
    for (const ListedWindow &l : listed_windows())
        if (l.window == w) return true;
    return false;
}

std::string last_title()
{
    const std::vector<std::string> titles = vx_headless_titles();
    return titles.empty() ? "" : titles.back();
}

void post_steps(VxWindow *w, const char *steps)
{
    for (const char *c = steps; *c != '\0'; ++c) {
        switch (*c) {
        case 'R': si::click_right(w, 10, 10); break;
        case 'L': si::click_left(w, 10, 10); break;
        case 'N': si::key(w, VX_KEY_RETURN); break;
        case 'E': si::key(w, VX_KEY_ESCAPE); break;
        case '<': si::key(w, VX_KEY_LEFT); break;
        case 'a': si::character(w, 'a'); break;
        case 'C': si::close(w); break;
        default: FAIL() << "unknown step " << *c;
        }
    }
}

// Steps given one at a time, when a wait finds its queue empty, as a user
// acts only on what the screen shows.
struct Script {
    VxWindow *window;
    std::string steps;
    std::size_t next = 0;
    int left() const { return static_cast<int>(steps.size() - next); }
};

bool next_step(void *param)
{
    auto *script = static_cast<Script *>(param);
    if (script->next >= script->steps.size()) return false;
    const char step[2] = {script->steps[script->next++], '\0'};
    post_steps(script->window, step);
    return true;
}

struct WaitCase {
    const char *mode, *key;
    const char *steps;  // R right button, L left click, N RETURN, E ESC, < left arrow, a char, C close
    int left;           // steps not taken when vxlfin returns
    bool stays;         // the window is still open after vxlfin
    const char *title;  // the main window's last title
};

} // namespace

// Which input ends vxlfin, by end mode and end key, and whether the window
// stays. Every wait here ends on its input: strict mode fails a wait that
// runs out.
TEST(ScreenWaits, EndModeAndKeyDecideWhatEndsTheWait)
{
    const HeadlessScreenScope screen(kBare);
    const WaitCase cases[] = {
        {"FULL", "NONE", "R", 0, false, "VEXLAR 1 / Click MB2 to continue ..."},
        {"FULL", "NONE", "NLaR", 0, false, "VEXLAR 1 / Click MB2 to continue ..."},
        {"FULL", "RETU", "NR", 1, false, "VEXLAR 1 / Click MB2 or RETURN to continue ..."},
        {"FULL", "ESCA", "<ER", 1, false, "VEXLAR 1 / Click MB2 or ESC to continue ..."},
        {"FULL", "RETU", "C", 0, false, "VEXLAR 1 / Click MB2 or RETURN to continue ..."},
        {"NOER", "NONE", "RR", 1, true, "VEXLAR 1 / Click MB2 to continue ..."},
        {"NOER", "ESCA", "NER", 1, true, "VEXLAR 1 / Click MB2 or ESC to continue ..."},
        {"NOER", "NONE", "C", 0, false, "VEXLAR 1 / Click MB2 to continue ..."},
        {"NOMB", "ESCA", "RRER", 1, true, "VEXLAR 1 / Press ESC to continue ..."},
        {"NOMB", "RETU", "RENR", 1, true, "VEXLAR 1 / Press RETURN to continue ..."},
        {"NOMB", "NONE", "RNC", 0, false, "VEXLAR 1"},
        // NONE returns at once and leaves the input and the window alone.
        {"NONE", "RETU", "R", 1, true, "VEXLAR 1"},
        // NOHO closes at once; what was queued for the window goes with it.
        {"NOHO", "NONE", "R", 1, false, "VEXLAR 1 / Click MB2 to continue ..."},
    };
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.key + " " + c.steps);
        const si::Strict strict;
        VxWindow *w = open_screen_plot();
        winmod(c.mode);
        winkey(c.key);
        Script script{w, c.steps};
        vx_headless_set_idle_hook(next_step, &script);
        vxlfin();
        vx_headless_set_idle_hook(nullptr, nullptr);
        EXPECT_EQ(script.left(), c.left);
        EXPECT_EQ(listed(w), c.stays);
        EXPECT_EQ(last_title(), c.title);
        EXPECT_EQ(si::Strict::unscripted(), "");
        EXPECT_EQ(window_set()->win_end_phase, 10);
        winfin();
        EXPECT_EQ(vx_headless_pending(), 0);
    }
    fresh_record();
}

// An arrow key during the wait changes the key code only: the wait goes on
// (here until the input runs out, which strict mode reports by name).
TEST(ScreenWaits, ArrowKeySetsTheKeyCodeOnly)
{
    const HeadlessScreenScope screen(kBare);
    const si::Strict strict;
    VxWindow *w = open_screen_plot();
    winmod("NOER");
    winkey("ESCA");
    si::key(w, VX_KEY_UP);
    vxlfin();
    EXPECT_EQ(si::Strict::unscripted(), "the final wait;");
    EXPECT_TRUE(listed(w));
    winfin();
    fresh_record();
}

// Without strict mode a wait left without input ends at once, as by the
// right button: FULL closes the window.
TEST(ScreenWaits, UnscriptedWaitEndsAsByTheRightButton)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    vxlfin();
    EXPECT_FALSE(listed(w));
    const si::Strict strict;
    w = open_screen_plot();
    vxlfin();
    EXPECT_EQ(si::Strict::unscripted(), "the final wait;");
    EXPECT_FALSE(listed(w));
    fresh_record();
}

// DELA shows the delay and closes the window after it, without input.
TEST(ScreenWaits, DelayClosesAfterItsTime)
{
    const HeadlessScreenScope screen(kBare);
    const si::Strict strict;
    VxWindow *w = open_screen_plot();
    winmod("DELA");
    winopt(3, "DELA");
    const auto start = std::chrono::steady_clock::now();
    vxlfin();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 3000);
    EXPECT_EQ(last_title(), "VEXLAR 1 / Delay time 3 seconds");
    EXPECT_FALSE(listed(w));
    EXPECT_EQ(si::Strict::unscripted(), "");
    fresh_record();
}

// A hidden current window, or windows never shown (x11mod PIXM), end the
// plot without a wait.
TEST(ScreenWaits, HiddenWindowsDoNotWait)
{
    const HeadlessScreenScope screen(kBare);
    const si::Strict strict;
    VxWindow *w = open_screen_plot();
    vx_ws_hide_window(w);
    vxlfin();
    EXPECT_FALSE(listed(w));
    fresh_record();
    metafl("XWIN");
    x11mod("PIXM");
    vxlini();
    errmod("PROT", "OFF");
    w = current_window();
    EXPECT_EQ(w->shown, 0);
    vxlfin();
    EXPECT_FALSE(listed(w));
    EXPECT_EQ(si::Strict::unscripted(), "");
    fresh_record();
}

namespace {
std::vector<std::vector<int>> g_callbacks;
void record_callback(int id, int x, int y, int width, int height) { g_callbacks.push_back({id, x, y, width, height}); }
} // namespace

// Resizing during the final wait ends it when the frame is let go, if a
// window callback wants the new size; the callback then runs once. A
// minimise or an empty client area is no size change. Without a callback
// the wait goes on.
TEST(ScreenWaits, ResizeEndsTheWaitForTheWindowCallback)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24, 4, 4, 23));
    {
        const si::Strict strict;
        g_callbacks.clear();
        VxWindow *w = open_screen_plot();
        winmod("NOER");
        qqgglb()->win_record->cb_window = record_callback;
        si::minimise(w);
        si::resize(w, 0, 0);
        si::resize(w, 640, 480);
        vxlfin();
        EXPECT_EQ(si::Strict::unscripted(), "");
        ASSERT_EQ(g_callbacks.size(), 1u);
        EXPECT_EQ(g_callbacks[0], (std::vector<int>{1, w->x + 4, w->y + 23 + 4 - 1, 640, 480}));
        EXPECT_TRUE(listed(w));
        winfin();
    }
    {
        const si::Strict strict;
        g_callbacks.clear();
        VxWindow *w = open_screen_plot();
        winmod("NOER");
        si::resize(w, 640, 480);
        vxlfin();
        EXPECT_EQ(si::Strict::unscripted(), "the final wait;");
        EXPECT_TRUE(g_callbacks.empty());
        winfin();
    }
    fresh_record();
}

// The new-page wait: its hint, ended by the right button or the plot's end
// key, and the plain title after it.
TEST(ScreenWaits, NewPageWaitsForTheUser)
{
    const HeadlessScreenScope screen(kBare);
    const si::Strict strict;
    VxWindow *w = open_screen_plot();
    endgrf();
    winkey("RETU");
    Script script{w, "R"};
    vx_headless_set_idle_hook(next_step, &script);
    newpag();
    EXPECT_EQ(script.left(), 0);
    std::vector<std::string> titles = vx_headless_titles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[titles.size() - 2], "VEXLAR 1 / Click MB2 for next page ...");
    EXPECT_EQ(titles.back(), "VEXLAR 1");
    // ESC is not this plot's key: the wait goes on to RETURN.
    script = Script{w, "ENR"};
    newpag();
    EXPECT_EQ(script.left(), 1);
    vx_headless_set_idle_hook(nullptr, nullptr);
    EXPECT_EQ(si::Strict::unscripted(), "");
    winmod("NONE");  // no new-page wait
    newpag();
    EXPECT_EQ(si::Strict::unscripted(), "");
    vxlfin();
    winfin();
    fresh_record();
}

// sendbf and winupd show the picture; bufmod OFF stops endgrf showing it.
TEST(ScreenWaits, BufferUpdateShowsThePicture)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    winmod("NONE");
    uint32_t before = w->presented;
    sendbf();
    EXPECT_EQ(w->presented, before + 1);
    winupd();
    EXPECT_EQ(w->presented, before + 2);
    before = w->presented;
    endgrf();
    EXPECT_EQ(w->presented, before + 1);
    bufmod("OFF", "SEND");
    graf(0, 1, 0, 1, 0, 1, 0, 1);
    before = w->presented;
    endgrf();
    EXPECT_EQ(w->presented, before);
    // Pending input is dispatched first; a Paint among it shows the picture.
    si::post(w, VxEventKind::Paint);
    before = w->presented;
    sendbf();
    EXPECT_EQ(w->presented, before + 1);
    EXPECT_EQ(vx_headless_pending(), 0);
    vxlfin();
    winfin();
    fresh_record();
}

// A window kept by NONE repaints its last picture; winfin closes it.
TEST(ScreenWaits, KeptWindowsRepaintUntilWinfin)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    winmod("NONE");
    vxlfin();
    ASSERT_TRUE(listed(w));
    const std::vector<uint8_t> picture = surface_rgb(qqgglb()->win_record, &w->surface);
    const uint32_t before = w->presented;
    vx_ws_update(w);
    EXPECT_EQ(w->presented, before + 1);
    EXPECT_EQ(surface_rgb(qqgglb()->win_record, &w->surface), picture);
    bool drawn = false;
    for (uint8_t v : picture) drawn = drawn || v != 0;
    EXPECT_TRUE(drawn);
    winfin();
    EXPECT_FALSE(listed(w));
    fresh_record();
}

// The main window cannot be closed while its plot runs; in the final wait
// a Close ends the wait.
TEST(ScreenWaits, CloseIsDroppedDuringThePlot)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    si::close(w);
    sendbf();
    EXPECT_TRUE(listed(w));
    const si::Strict strict;
    si::close(w);
    vxlfin();
    EXPECT_FALSE(listed(w));
    EXPECT_EQ(si::Strict::unscripted(), "");
    fresh_record();
}

// qqwmb2 ends a wait as the right button does.
TEST(ScreenWaits, Qqwmb2ActsAsTheRightButton)
{
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    WindowSet *set = window_set();
    set->win_end_phase = 1;
    set->win_end_wait = 1;
    qqwmb2(qqgglb());
    VxEvent e;
    EXPECT_EQ(vx_ws_get_event(&e, "test"), 0);  // the quit flag
    set->win_end_phase = 10;
    set->win_end_wait = 0;
    EXPECT_TRUE(listed(w));
    vxlfin();
    fresh_record();
}

// The end options: stored values, and warnings that leave them unchanged.
TEST(ScreenWaits, EndOptionsStoreOrWarn)
{
    struct OptionCase {
        const char *name;
        void (*call)();
        const char *warnings;
        int mode, key, delay, send;
    };
    const OptionCase cases[] = {
        {"winmod", [] { winmod("nomb"); }, "", 5, 0, 10000, 1},
        {"winmod unknown", [] { winmod("WAIT"); }, " <<<< Warning 2: Incorrect parameter in winmod!   (WAIT)\n", 0,
         0, 10000, 1},
        {"winkey", [] { winkey("ESCA"); }, "", 0, 2, 10000, 1},
        {"winkey unknown", [] { winkey("TAB"); }, " <<<< Warning 2: Incorrect parameter in winkey!   (TAB)\n", 0, 0,
         10000, 1},
        {"winopt seconds", [] { winopt(3, "DELA"); }, "", 0, 0, 3000, 1},
        {"winopt milliseconds", [] { winopt(250, "MDEL"); }, "", 0, 0, 250, 1},
        {"winopt largest", [] { winopt(2147483647, "MDEL"); }, "", 0, 0, 2147483647, 1},
        {"winopt seconds beyond int", [] { winopt(2147484, "DELA"); },
         " <<<< Warning 2: Incorrect parameter in winopt!   ( 2147484)\n", 0, 0, 10000, 1},
        {"winopt negative", [] { winopt(-1, "DELA"); }, " <<<< Warning 2: Incorrect parameter in winopt!   ( -1)\n",
         0, 0, 10000, 1},
        {"winopt unit", [] { winopt(5, "MINU"); }, " <<<< Warning 2: Incorrect parameter in winopt!   (MINU)\n", 0,
         0, 10000, 1},
        {"bufmod", [] { bufmod("OFF", "SEND"); }, "", 0, 0, 10000, 0},
        {"bufmod option", [] { bufmod("OFF", "KEEP"); }, " <<<< Warning 2: Incorrect parameter in bufmod!   (KEEP)\n",
         0, 0, 10000, 1},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_record();
        PlotState *s = record_at_level(1);
        s->win_end_mode = 0;
        s->win_close_key = 0;
        s->win_delay = 10000;
        s->win_send_at_axis_end = 1;
        EXPECT_EQ(capture_stdout(c.call), c.warnings);
        EXPECT_EQ(s->win_end_mode, c.mode);
        EXPECT_EQ(s->win_close_key, c.key);
        EXPECT_EQ(s->win_delay, c.delay);
        EXPECT_EQ(s->win_send_at_axis_end, c.send);
    }
    fresh_record();
}

// An empty scroll range scrolls nothing.
TEST(ScreenWaits, ScrollOffset)
{
    EXPECT_EQ(vx_scroll_offset(5, 0, 10, 1200, 1000), 100);
    EXPECT_EQ(vx_scroll_offset(5, 3, 3, 1200, 1000), 0);
    EXPECT_EQ(vx_scroll_offset(0, 5, 2, 1200, 1000), 0);
    EXPECT_EQ(vx_scroll_offset(-4, 0, 10, 1200, 1000), 0);
}

// The VEXLAR_INPUT script: steps consumed in order by the waits; a
// malformed line and a step for a window that does not exist are reported
// once with their line number and skipped.
TEST(ScreenWaits, InputScriptDrivesTheWaits)
{
    const HeadlessScreenScope screen(kBare);
    const ChildResult child = run_in_tempdir_child([] {
        {
            std::ofstream script("input.txt");
            script << "# two plots\n"
                      "key RETURN\n"
                      "click right 120 80\n"
                      "click middle 1 1\n"
                      "window \"VEXLAR 7\"\n"
                      "key ESCAPE\n"
                      "window\n"
                      "resize 640 480\n"
                      "key ESCAPE\n";
        }
        if (std::freopen("err.txt", "w", stderr) == nullptr) return 10;
        setenv("VEXLAR_INPUT", "input.txt", 1);
        vx_headless_reload_script();
        const si::Strict strict;
        // NOER: RETURN is no end key here; the right button ends the wait.
        VxWindow *w = open_screen_plot();
        winmod("NOER");
        vxlfin();
        if (!listed(w) || qqgglb()->win_record->win_set->win_key_code != 6) return 1;
        winfin();
        // NOMB with ESC: the resize does not end it, ESC does.
        w = open_screen_plot();
        winmod("NOMB");
        winkey("ESCA");
        vxlfin();
        if (w->width != 640 || !listed(w)) return 2;
        winfin();
        // The script is done: the next wait runs out.
        w = open_screen_plot();
        vxlfin();
        if (si::Strict::unscripted() != "the final wait;") return 3;
        std::fflush(stderr);
        const std::string err = read_file("err.txt");
        const std::string want = "vexlar: VEXLAR_INPUT line 4 is not understood and is skipped: click middle 1 1\n"
                                 "vexlar: VEXLAR_INPUT line 6 names no open window and is skipped\n";
        if (err != want) {
            std::printf("%s", err.c_str());
            return 4;
        }
        unsetenv("VEXLAR_INPUT");
        vx_headless_reload_script();
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}

// A window step reaches the window whose whole title it names as the step
// is taken: at the final wait the main window's title ends in its hint,
// another window's is plain; the beginning of a title reaches nothing.
TEST(ScreenWaits, AWindowStepNamesTheWholeTitle)
{
    const HeadlessScreenScope screen(kBare);
    const ChildResult child = run_in_tempdir_child([] {
        const si::InputScript script("window \"VEXLAR 2\"\n"
                                     "move 5 7\n"
                                     "window \"VEXLAR 1\"\n"
                                     "click right 3 3\n"
                                     "window \"VEXLAR 1 / Click MB2 to continue ...\"\n"
                                     "click right 3 3\n");
        const si::Strict strict;
        open_screen_plot();
        opnwin(2);
        VxWindow *second = current_window();
        winmod("NOER");
        const std::string err = capture_stderr([] { vxlfin(); });
        int32_t x = 0, y = 0;
        const bool moved = vx_headless_query_pointer(second, &x, &y) && x == 5 && y == 7;
        winfin();
        if (!moved) return 1;
        if (err != "vexlar: VEXLAR_INPUT line 4 names no open window and is skipped\n") {
            std::printf("%s", err.c_str());
            return 2;
        }
        return si::Strict::unscripted().empty() ? 0 : 3;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}

// A script that cannot be read is named on standard error with the reason;
// the waits then end as unscripted ones.
TEST(ScreenWaits, AnUnreadableInputScriptIsNamed)
{
    const HeadlessScreenScope screen(kBare);
    const ChildResult child = run_in_tempdir_child([] {
        if (std::freopen("err.txt", "w", stderr) == nullptr) return 10;
        setenv("VEXLAR_INPUT", "no-such-script.txt", 1);
        vx_headless_reload_script();
        open_screen_plot();
        vxlfin();
        winfin();
        std::fflush(stderr);
        const std::string err = read_file("err.txt");
        const std::string want = "vexlar: VEXLAR_INPUT names no-such-script.txt, which cannot be read (No such file or "
                                 "directory): no step is scripted\n";
        unsetenv("VEXLAR_INPUT");
        vx_headless_reload_script();
        if (err.find(want) == std::string::npos) {
            std::printf("%s", err.c_str());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}

namespace {
// The window's owner destroys it while a wait runs (no Close from the user).
bool destroy_window(void *param)
{
    auto *w = static_cast<VxWindow **>(param);
    if (*w == nullptr) return false;
    vx_ws_close_window(*w);
    *w = nullptr;
    return true;
}
} // namespace

// A window destroyed during the final or the new-page wait ends that wait
// in every waiting mode, and nothing reaches the freed window afterwards
// (the sanitizer build catches any access): the rest of the plot, winfin
// and the next plot run on.
TEST(ScreenWaits, WindowDestroyedDuringTheWaitEndsIt)
{
    const HeadlessScreenScope screen(kBare);
    for (const char *mode : {"FULL", "NOER", "NOMB", "NEWPAGE"}) {
        SCOPED_TRACE(mode);
        const si::Strict strict;
        VxWindow *w = open_screen_plot();
        VxWindow *doomed = w;
        vx_headless_set_idle_hook(destroy_window, &doomed);
        if (std::string(mode) == "NEWPAGE") {
            endgrf();
            newpag();
            EXPECT_EQ(doomed, nullptr);
            // The page goes on without a window.
            graf(0, 2, 0, 1, 0, 1, 0, 1);
            const double x[] = {0, 2}, y[] = {1, 0};
            curve(x, y, 2);
        } else {
            winmod(mode);
            winkey("ESCA");
        }
        vxlfin();
        vx_headless_set_idle_hook(nullptr, nullptr);
        EXPECT_EQ(doomed, nullptr);
        EXPECT_EQ(si::Strict::unscripted(), "");
        const WindowSet *set = window_set();
        EXPECT_EQ(set->win_hwnd, nullptr);
        for (const WindowSlot &slot : set->win_slots) {
            EXPECT_EQ(slot.slot_hwnd, nullptr);
            EXPECT_EQ(slot.slot_dc, nullptr);
        }
        winfin();
        VxWindow *next = open_screen_plot();
        winmod("NOHO");
        vxlfin();
        EXPECT_FALSE(listed(next));
    }
    fresh_record();
}

// After a plot in an outside window, its picture stays with the window as
// a widget picture (in the first free element of the list, else appended):
// the window repaints it, winfin leaves the window alone, and destroying
// the window drops the picture. Without double buffering nothing is
// handed over.
TEST(ScreenWaits, OutsidePicturesStayWithTheirWindows)
{
    struct HandOverCase {
        const char *buffer;  // x11mod
        int listed_before;   // widget pictures listed before: 0, 1 free element, 2: one taken
        int at;              // where the picture lands; -1: not handed over
        int count;
    };
    const HandOverCase cases[] = {
        {"STOR", 0, 0, 1},
        {"STOR", 1, 0, 1},
        {"STOR", 2, 1, 2},
        {"NOST", 0, -1, 0},
    };
    const HeadlessScreenScope screen(kBare);
    for (const HandOverCase &c : cases) {
        SCOPED_TRACE(std::string(c.buffer) + " " + std::to_string(c.listed_before));
        fresh_record();
        metafl("XWIN");
        x11mod(c.buffer);
        vxlini();
        errmod("PROT", "OFF");
        VxWindow *w = current_window();
        WindowRecord *r = qqgglb()->win_record;
        WindowSet *set = r->win_set;
        // The plot's window stands in for a window handed in from outside.
        set->win_external_window_on = 1;
        set->win_slots[0].slot_external = 1;
        VxWindow *other = nullptr;
        if (c.listed_before > 0) {
            r->widget_pixmaps = static_cast<WidgetPixmap **>(std::calloc(1, sizeof(WidgetPixmap *)));
            r->widget_pixmap_count = 1;
        }
        if (c.listed_before == 2) {
            other = vx_ws_open_window(0, 0, 20, 20, "draw widget");
            r->widget_pixmaps[0] = static_cast<WidgetPixmap *>(std::calloc(1, sizeof(WidgetPixmap)));
            r->widget_pixmaps[0]->pixmap_hwnd = other;
        }
        graf(0, 2, 0, 1, 0, 1, 0, 1);
        vxlfin();
        ASSERT_EQ(r->widget_pixmap_count, c.count);
        if (c.at >= 0) {
            const WidgetPixmap *p = r->widget_pixmaps[c.at];
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->pixmap_hwnd, w);
            EXPECT_EQ(p->pixmap_dc, &w->surface);
            EXPECT_EQ(p->pixmap_bitmap, &w->surface);
            EXPECT_EQ(p->pixmap_client_width, w->width);
            EXPECT_EQ(p->pixmap_client_height, w->height);
            EXPECT_EQ(p->pixmap_width, w->surface.width);
            EXPECT_EQ(p->pixmap_height, w->surface.height);
            EXPECT_EQ(p->pixmap_scrolled, 0);
            EXPECT_EQ(set->win_slots[0].slot_open, 0);
            const uint32_t before = w->presented;
            vx_ws_update(w);
            EXPECT_EQ(w->presented, before + 1);
        }
        winfin();
        EXPECT_TRUE(listed(w));
        vx_ws_close_window(w);
        if (c.at >= 0) EXPECT_EQ(r->widget_pixmaps[c.at], nullptr);
        sendbf();
        if (other != nullptr) vx_ws_close_window(other);
    }
    fresh_record();
}

// The scroll bars of a window move by the scroll codes, clamped to the
// range; every code but the end of scrolling shows the pictures anew.
TEST(ScreenWaits, ScrollBarsMoveAndShowThePicture)
{
    struct ScrollCase {
        VxEventKind kind;
        int code, thumb;
        int start, maximum;
        int position;
        bool shown;
    };
    const ScrollCase cases[] = {
        {VxEventKind::VScroll, VX_SCROLL_LINE_BACK, 0, 50, 100, 49, true},
        {VxEventKind::VScroll, VX_SCROLL_LINE_ON, 0, 50, 100, 51, true},
        {VxEventKind::HScroll, VX_SCROLL_PAGE_BACK, 0, 50, 100, 40, true},
        {VxEventKind::HScroll, VX_SCROLL_PAGE_ON, 0, 95, 100, 100, true},
        {VxEventKind::VScroll, VX_SCROLL_PAGE_BACK, 0, 5, 100, 0, true},
        {VxEventKind::VScroll, VX_SCROLL_THUMB_POSITION, 70, 50, 100, 70, true},
        {VxEventKind::HScroll, VX_SCROLL_THUMB_TRACK, 130, 50, 100, 100, true},
        {VxEventKind::VScroll, VX_SCROLL_START, 0, 50, 100, 0, true},
        {VxEventKind::VScroll, VX_SCROLL_END, 0, 50, 100, 100, true},
        {VxEventKind::VScroll, VX_SCROLL_DONE, 0, 50, 100, 50, false},
        {VxEventKind::HScroll, VX_SCROLL_DONE, 0, 120, 100, 100, false},
        {VxEventKind::VScroll, 42, 0, 50, 100, 50, false},
        // No scroll bar: the range 0..0 holds the thumb at 0.
        {VxEventKind::VScroll, VX_SCROLL_LINE_ON, 0, 0, 0, 0, true},
    };
    const HeadlessScreenScope screen(kBare);
    VxWindow *w = open_screen_plot();
    winmod("NONE");
    vxlfin();
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " from " + std::to_string(c.start));
        VxScrollBar &bar = c.kind == VxEventKind::HScroll ? w->scroll_h : w->scroll_v;
        const VxScrollBar &still = c.kind == VxEventKind::HScroll ? w->scroll_v : w->scroll_h;
        bar = VxScrollBar{0, c.maximum, c.start};
        const uint32_t before = w->presented;
        vx_ws_send(w, c.kind, c.code, c.thumb);
        EXPECT_EQ(bar.position, c.position);
        EXPECT_EQ(still.position, 0);
        EXPECT_EQ(w->presented, before + (c.shown ? 1 : 0));
        bar = VxScrollBar{};
    }
    winfin();
    fresh_record();
}

// The last transparency layer is freed at the end of a screen plot, not
// kept until the record goes.
TEST(ScreenWaits, TransparencyLayerIsFreedAtTheEnd)
{
    const HeadlessScreenScope screen(kBare);
    const ChildResult child = run_in_tempdir_forked([] {
        open_screen_plot();
        WindowRecord *r = qqgglb()->win_record;
        r->dev_alpha_layer = static_cast<uint8_t *>(std::malloc(4096));
        winmod("NONE");
        vxlfin();
        if (r->dev_alpha_layer != nullptr) return 1;
        winfin();
        return leaks_found() ? 2 : 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}
