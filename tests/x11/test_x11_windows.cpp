// Plot windows on an X server (tests/support/with_xvfb.sh gives each test
// a display of its own, 1280 x 1024 x 24 without a window manager): where
// they go, their titles, how input sent through XTest ends the waits, the
// pixels the server shows, resizing, threads, the choice of back end, and
// what the server or another client may do to the windows.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "gui/screen/screen.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "platform/x11/x11_display.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/record.h"
#include "support/x11_drive.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

// A screen plot with a curve, left open at level 1; setup runs before
// vxlini, and the end mode and key (when given) are set after it.
void open_plot(const char *device, const std::function<void()> &setup = [] {}, const char *mode = nullptr,
               const char *key = nullptr)
{
    fresh_record();
    metafl(device);
    setup();
    vxlini();
    errmod("PROT", "OFF");
    if (mode != nullptr) winmod(mode);
    if (key != nullptr) winkey(key);
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 0.5, 1, 2}, y[] = {0, 1, 0.2, 0.7};
    curve(x, y, 4);
    color("RED");
    rlrec(0.2, 0.2, 0.5, 0.3);
    color("FORE");
}

// What a command prints.
std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
}

// The number after "label:" in xwininfo's report of the window titled title.
int xwininfo_value(const std::string &report, const std::string &label)
{
    const std::size_t at = report.find(label);
    return at == std::string::npos ? -99999 : std::atoi(report.c_str() + at + label.size());
}

// A plot in a thread of its own, which ends by itself once its wait ends.
class PlotThread {
public:
    explicit PlotThread(std::function<void()> body)
        : done_(std::async(std::launch::async, [body = std::move(body)] {
              body();
              delglb();
          }))
    {
    }
    ~PlotThread()
    {
        if (done_.valid()) done_.wait();
    }
    bool ends_within(std::chrono::milliseconds t) { return done_.wait_for(t) == std::future_status::ready; }

private:
    std::future<void> done_;
};

const char *const kHint = "VEXLAR 1 / Click MB2 to continue ...";

} // namespace

// Where the windows go on the 1280 x 1024 screen without frames, as the
// server reports them: two thirds of the screen's width for the landscape
// page, at each device's place.
TEST(X11Placement, WindowsStandWhereTheirDeviceSays)
{
    struct Case {
        const char *device;
        const char *title;
        int x, y, width, height;
        void (*setup)();
    } cases[] = {
        {"XWIN", "VEXLAR 1", 427, 421, 853, 603, nullptr},
        {"XWI2", "VEXLAR 2", 427, 0, 853, 603, nullptr},
        {"XWI3", "VEXLAR 3", 0, 0, 853, 603, nullptr},
        {"XWI4", "VEXLAR 4", 0, 421, 853, 603, nullptr},
        {"XWI5", "VEXLAR 5", 213, 210, 853, 603, nullptr},
        {"XWI6", "VEXLAR 6", 80, 63, 853, 603, nullptr},
        {"XWI8", "VEXLAR 8", 240, 191, 853, 603, nullptr},
        {"XWND", "VEXLAR 1", 0, 119, 1280, 905, nullptr},
        {"XWIN", "VEXLAR 1", 880, 724, 400, 300, [] { winsiz(400, 300); }},
        {"XWI3", "VEXLAR 3", 10, 20, 300, 200, [] { window(10, 20, 300, 200); }},
        // A popup is titled " " while it is drawn, and as the others after.
        {"XWIN", "VEXLAR 1", 427, 421, 853, 603, [] { wintyp("POPU"); }},
    };
    x11_drive::Driver d;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.width));
        open_plot(c.device, [&] {
            if (c.setup) c.setup();
        }, "NONE");
        vxlfin();
        const Window w = d.find(c.title, 2000);
        ASSERT_NE(w, 0u);
        const std::string id = std::to_string(w);
        const std::string report = run("xwininfo -id " + id);
        EXPECT_EQ(xwininfo_value(report, "Absolute upper-left X:"), c.x) << report;
        EXPECT_EQ(xwininfo_value(report, "Absolute upper-left Y:"), c.y);
        EXPECT_EQ(xwininfo_value(report, "Width:"), c.width);
        EXPECT_EQ(xwininfo_value(report, "Height:"), c.height);
        EXPECT_NE(report.find("IsViewable"), std::string::npos);
        // A popup asks the window manager for no decorations.
        const std::string hints = run("xprop -id " + id + " _MOTIF_WM_HINTS");
        if (&c == &cases[std::size(cases) - 1])
            EXPECT_EQ(hints, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0\n");
        else
            EXPECT_EQ(hints.find("0x2, 0x0"), std::string::npos) << hints;
        EXPECT_NE(run("xprop -id " + id + " WM_CLASS").find("\"vxlmain\""), std::string::npos);
        winfin();
    }
    int kind = -1;
    qqwchk(&kind);
    EXPECT_EQ(kind, 1) << "the plot ran on the X server";
}

// Titles while plotting and at each wait, read with xprop, and the input
// that ends each wait, sent through XTest or as a window manager's close.
TEST(X11Waits, TitlesShowTheWaitAndInputEndsIt)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    struct Case {
        const char *mode, *key;
        const char *hint;
        const char *ignored; // input that must not end the wait ("" none)
        const char *ends;    // input that ends it ("" none: ends by itself)
        bool stays;          // the window is still there afterwards
    } cases[] = {
        {"FULL", "NONE", kHint, "click left 5 5", "click right 10 10", false},
        {"FULL", "RETU", "VEXLAR 1 / Click MB2 or RETURN to continue ...", "key ESCAPE", "key RETURN", false},
        {"NOER", "NONE", kHint, "char a", "click right 3 4", true},
        {"NOMB", "ESCA", "VEXLAR 1 / Press ESC to continue ...", "click right 10 10", "key ESCAPE", true},
        {"FULL", "NONE", kHint, "key LEFT", "close", false},
        {"NONE", "NONE", "VEXLAR 1", "", "", true},
        {"NOHO", "NONE", "", "", "", false},
    };
    x11_drive::Driver d;
    ASSERT_TRUE(d.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.key);
        std::promise<void> plotted, go_on, ended, finish;
        PlotThread plot([&] {
            open_plot("XWIN", [] {}, c.mode, c.key);
            plotted.set_value();
            go_on.get_future().wait();
            vxlfin();
            ended.set_value();
            // What the wait left on the screen stays until the test looked.
            finish.get_future().wait();
            winfin();
        });
        std::future<void> end = ended.get_future();
        plotted.get_future().wait();
        const Window working = d.find("VEXLAR 1 / Working");
        ASSERT_NE(working, 0u);
        EXPECT_EQ(run("xprop -id " + std::to_string(working) + " WM_NAME"),
                  "WM_NAME(STRING) = \"VEXLAR 1 / Working\"\n");
        go_on.set_value();
        if (*c.ends != '\0') {
            const Window w = d.find(c.hint);
            EXPECT_EQ(w, working);
            EXPECT_EQ(run("xprop -id " + std::to_string(working) + " WM_NAME"),
                      std::string("WM_NAME(STRING) = \"") + c.hint + "\"\n");
            EXPECT_TRUE(d.step(working, c.ignored));
            EXPECT_NE(end.wait_for(300ms), std::future_status::ready) << c.ignored << " ended the wait";
            EXPECT_TRUE(d.step(working, c.ends));
        }
        const bool ends = end.wait_for(x11_drive::kShowWait) == std::future_status::ready;
        EXPECT_TRUE(ends) << "the wait did not end";
        // FULL and NOHO closed the window; the others leave it as it was.
        d.sync();
        EXPECT_EQ(d.title(working), c.stays ? c.hint : "");
        finish.set_value();
        if (!ends) break;
    }
}

// The picture the server shows is the surface of the same plot on the
// headless screen, byte for byte, also after the window was covered and
// exposed again.
TEST(X11Pictures, WindowShowsTheHeadlessSurface)
{
    const auto setup = [] { winsiz(400, 300); };
    const ChildResult headless = run_child([&] {
        setenv("VEXLAR_WINDOWS", "headless", 1);
        open_plot("XWIN", setup, "NONE");
        vxlfin();
        VxWindow *w = nullptr;
        if (vx_headless_windows(&w, 1) != 1) return 1;
        for (int y = 0; y < w->surface.height; ++y)
            for (int x = 0; x < w->surface.width; ++x)
                std::fwrite(w->surface.pixels + y * w->surface.bytes_per_row + 4 * x, 1, 3, stdout);
        return 0;
    });
    ASSERT_EQ(headless.exit_code, 0);
    ASSERT_EQ(headless.out.size(), 400u * 300u * 3u);

    open_plot("XWIN", setup, "NONE");
    vxlfin();
    x11_drive::Driver d;
    const Window w = d.find("VEXLAR 1");
    ASSERT_NE(w, 0u);
    const x11_drive::Picture shown = d.grab(w);
    ASSERT_EQ(shown.width, 400);
    ASSERT_EQ(shown.height, 300);
    EXPECT_TRUE(std::memcmp(shown.rgb.data(), headless.out.data(), headless.out.size()) == 0);

    // A white window over it; once it goes, the plot's thread repaints
    // what was covered as soon as it looks at its events.
    d.uncover(d.cover(w));
    // The Expose may reach the plot's connection a moment after the
    // driver's own round trip.
    bool painted = false;
    for (int i = 0; i < 200 && !painted; ++i) {
        painted = vx_ws_dispatch_pending();
        if (!painted) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(painted) << "the exposed window was painted";
    const x11_drive::Picture again = d.grab(w);
    ASSERT_EQ(again.rgb.size(), headless.out.size());
    EXPECT_TRUE(std::memcmp(again.rgb.data(), headless.out.data(), headless.out.size()) == 0);
    winfin();
}

namespace {

// The surface of a finished plot (mode NONE) on the headless screen, as
// R, G, B bytes: what the server must show for the same plot.
std::string headless_picture(const std::function<void()> &setup)
{
    const ChildResult headless = run_child([&] {
        setenv("VEXLAR_WINDOWS", "headless", 1);
        open_plot("XWIN", setup, "NONE");
        vxlfin();
        VxWindow *w = nullptr;
        if (vx_headless_windows(&w, 1) != 1) return 1;
        for (int y = 0; y < w->surface.height; ++y)
            for (int x = 0; x < w->surface.width; ++x)
                std::fwrite(w->surface.pixels + y * w->surface.bytes_per_row + 4 * x, 1, 3, stdout);
        return 0;
    });
    return headless.exit_code == 0 ? headless.out : std::string();
}

} // namespace

// A closed window's shared memory goes to the next window that fits, with
// the last picture still in it: each later window shows its own plot, of
// a smaller size or of the same size.
TEST(X11Pictures, LaterWindowsShowTheirOwnPlotsInKeptMemory)
{
    struct Step {
        int width, height;
        const char *background;
    } const steps[] = {{400, 300, nullptr}, {300, 200, "REVERS"}, {400, 300, "REVERS"}, {400, 300, nullptr}};
    const auto setup = [](const Step &step) {
        return [step] {
            winsiz(step.width, step.height);
            if (step.background != nullptr) scrmod(step.background);
        };
    };
    // The headless pictures first: the back end is chosen once per process,
    // and a child forked later would inherit the display.
    std::vector<std::string> expected;
    for (const Step &step : steps) {
        expected.push_back(headless_picture(setup(step)));
        ASSERT_EQ(expected.back().size(), static_cast<std::size_t>(step.width) * step.height * 3);
    }
    x11_drive::Driver d;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step &step = steps[k];
        open_plot("XWIN", setup(step), "NONE");
        vxlfin();
        const Window w = d.find("VEXLAR 1");
        ASSERT_NE(w, 0u);
        const x11_drive::Picture shown = d.grab(w);
        ASSERT_EQ(shown.width, step.width);
        ASSERT_EQ(shown.height, step.height);
        EXPECT_TRUE(std::memcmp(shown.rgb.data(), expected[k].data(), expected[k].size()) == 0) << "step " << k;
    }
    winfin();
}

// Every vector form of the pixel conversion that this processor runs,
// against the one pixel at a time: every row length around the vector
// widths, rows that differ from the picture before anywhere, nowhere, or
// only at their ends.
TEST(X11Pixels, VectorRowsAgreeWithOnePixelAtATime)
{
    X11PixelRows forms[8];
    const int count = std::min(x11_pixel_row_forms(forms, 8), 8);
    ASSERT_GE(count, 1);
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int form = 0; form < count; ++form) {
        for (int n = 0; n <= 100; ++n) {
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<uint8_t> src(static_cast<std::size_t>(n) * 4);
                for (uint8_t &b : src) b = static_cast<uint8_t>(next() >> 24);
                // The picture before: this row converted, then changed as
                // kind says.
                std::vector<uint32_t> before(static_cast<std::size_t>(n));
                int f = 0, l = 0;
                x11_rgba_to_x_rgb_scalar(src.data(), before.data(), n, &f, &l);
                if (kind == 0)
                    for (uint32_t &v : before) v = next();
                if (kind == 2 && n > 0) before[0] ^= 0x10;
                if (kind == 3 && n > 0) before[static_cast<std::size_t>(n) - 1] ^= 0x100;
                std::vector<uint32_t> fast = before, slow = before;
                int ff = 0, fl = 0, sf = 0, sl = 0;
                forms[form](src.data(), fast.data(), n, &ff, &fl);
                x11_rgba_to_x_rgb_scalar(src.data(), slow.data(), n, &sf, &sl);
                SCOPED_TRACE(testing::Message() << "form " << form << " n " << n << " kind " << kind);
                EXPECT_EQ(fast, slow);
                if (n > 0) EXPECT_EQ(slow[0], (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2]);
                // The same pixels changed: the span covers them all (it may
                // take in unchanged neighbours), and is empty when none did.
                if (sf > sl) {
                    EXPECT_GT(ff, fl);
                } else {
                    EXPECT_LE(ff, sf);
                    EXPECT_GE(fl, sl);
                    EXPECT_GE(ff, 0);
                    EXPECT_LT(fl, n);
                }
            }
        }
    }
    // The form in use is the last.
    std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint32_t> a(2), b(2);
    int f = 0, l = 0;
    x11_rgba_to_x_rgb(src.data(), a.data(), 2, &f, &l);
    forms[count - 1](src.data(), b.data(), 2, &f, &l);
    EXPECT_EQ(a, b);
}

namespace {
std::atomic<int> g_callbacks{0};
int g_callback_args[5];
void window_callback(int id, int x, int y, int width, int height)
{
    ++g_callbacks;
    const int a[5] = {id, x, y, width, height};
    std::memcpy(g_callback_args, a, sizeof a);
}
} // namespace

// The user resizes the window during the final wait: once the resize ends
// the wait ends, and the window callback learns the new client size once,
// also when the end mode closed the windows before the callback ran.
TEST(X11Resize, AResizeEndsTheWaitAndCallsTheCallbackOnce)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    x11_drive::Driver d;
    for (const char *mode : {"NOER", "FULL"}) {
        SCOPED_TRACE(mode);
        g_callbacks = 0;
        std::memset(g_callback_args, 0, sizeof g_callback_args);
        PlotThread plot([mode] {
            open_plot("XWIN", [] {}, mode);
            qqgglb()->win_record->cb_window = window_callback;
            vxlfin();
            winfin();
        });
        const Window w = d.find(kHint);
        ASSERT_NE(w, 0u);
        int x, y, width, height;
        ASSERT_TRUE(d.geometry(w, &x, &y, &width, &height));
        d.resize(w, 500, 410);
        d.resize(w, 520, 400);
        ASSERT_TRUE(plot.ends_within(x11_drive::kShowWait));
        EXPECT_EQ(g_callbacks.load(), 1);
        const int expected[5] = {1, x, y - 1, 520, 400};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(g_callback_args[i], expected[i]) << "argument " << i;
    }
}

namespace {

// Until the window shows what want says of each pixel (or 5 s have passed):
// the first pixel that differs ("" when none does).
std::string wait_for_picture(x11_drive::Driver &d, Window w, int width, int height,
                             const std::function<const uint8_t *(int x, int y)> &want)
{
    std::string differs = "the window was not grabbed";
    const auto until = std::chrono::steady_clock::now() + 5s;
    do {
        const x11_drive::Picture got = d.grab(w);
        differs = "";
        if (got.width != width || got.height != height)
            differs = "size " + std::to_string(got.width) + " x " + std::to_string(got.height);
        for (int y = 0; y < height && differs.empty(); ++y)
            for (int x = 0; x < width && differs.empty(); ++x) {
                const uint8_t *p = got.rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
                const uint8_t *q = want(x, y);
                if (std::memcmp(p, q, 3) != 0)
                    differs = "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(p[0]) +
                              " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ", not " +
                              std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]);
            }
        if (differs.empty()) break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    return differs;
}

} // namespace

// Resized by the user during the final wait, the window shows its picture
// from its top left corner: cut by a smaller window, and with the window's
// background (black, or white after scrmod REVERS) right of it and below it
// in a larger one. Nothing of what the screen showed there before (the root
// window's pattern) stays.
TEST(X11Resize, ThePictureStaysAtTheCornerOnTheBackground)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    x11_drive::Driver d;
    for (const bool white : {false, true}) {
        SCOPED_TRACE(white ? "white background" : "black background");
        PlotThread plot([white] {
            open_plot("XWIN", [white] {
                window(10, 10, 400, 300);
                if (white) scrmod("REVERS");
            });
            vxlfin();
        });
        const Window w = d.find(kHint);
        ASSERT_NE(w, 0u);
        const x11_drive::Picture picture = d.grab(w);
        ASSERT_EQ(picture.width, 400);
        ASSERT_EQ(picture.height, 300);
        const auto picture_at = [&picture](int x, int y) {
            return picture.rgb.data() + 3 * (static_cast<std::size_t>(y) * picture.width + x);
        };
        const uint8_t background[3] = {uint8_t(white ? 255 : 0), uint8_t(white ? 255 : 0), uint8_t(white ? 255 : 0)};
        // A grey window of another client under the plot window, larger
        // than it: what shows of it is what the enlarged window must not keep.
        Display *x = d.display();
        const Window under = XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, 600, 450, 0, 0, 0x808080);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(x, under, CWOverrideRedirect, &a);
        XMapWindow(x, under);
        XLowerWindow(x, under);
        d.sync();
        d.resize(w, 200, 150);
        EXPECT_EQ(wait_for_picture(d, w, 200, 150, picture_at), "") << "shrunk";
        d.resize(w, 600, 450);
        EXPECT_EQ(wait_for_picture(d, w, 600, 450,
                                   [&](int x, int y) { return x < 400 && y < 300 ? picture_at(x, y) : background; }),
                  "")
            << "enlarged";
        XDestroyWindow(x, under);
        d.sync();
        ASSERT_TRUE(d.step(w, "click right 500 400"));
        EXPECT_TRUE(plot.ends_within(x11_drive::kShowWait));
    }
}

// Two threads, each with a window and a wait: input to one window ends
// only its own thread's wait.
TEST(X11Threads, EachWaitEndsOnlyByInputToItsOwnWindow)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    x11_drive::Driver d;
    PlotThread first([] {
        open_plot("XWIN");
        vxlfin();
    });
    PlotThread second([] {
        open_plot("XWI2");
        vxlfin();
    });
    const Window one = d.find(kHint);
    const Window two = d.find("VEXLAR 2 / Click MB2 to continue ...");
    ASSERT_NE(one, 0u);
    ASSERT_NE(two, 0u);
    // The windows overlap from y 421 to 602: the clicks stay outside that.
    ASSERT_TRUE(d.step(two, "click right 20 20"));
    EXPECT_TRUE(second.ends_within(x11_drive::kShowWait));
    EXPECT_FALSE(first.ends_within(300ms));
    ASSERT_TRUE(d.step(one, "key RETURN"));
    EXPECT_FALSE(first.ends_within(300ms)) << "RETURN is no end key without winkey";
    ASSERT_TRUE(d.step(one, "click right 20 300"));
    EXPECT_TRUE(first.ends_within(x11_drive::kShowWait));
}

namespace {

struct Choice {
    int kind = -1;          // qqwchk: 1 on X11
    std::string box;        // the message box's text, "" when none
    std::string warnings;   // the lines of numbered warnings the plots printed,
                            // each with the indented lines under it
    bool plotted = false;   // a screen plot ran to its end
    int pixel = -1;         // rpixel inside a red box the plot filled
};

// The choice of back end in a fresh process with the environment changed
// as given (a null value unsets the variable): two screen plots, the first
// with a red box read back with rpixel.
Choice choose_in_child(std::initializer_list<std::pair<const char *, const char *>> env)
{
    const ChildResult r = run_child([&] {
        for (const auto &[name, value] : env) {
            if (value != nullptr) setenv(name, value, 1);
            else unsetenv(name);
        }
        vx_ws_clear_last_message();
        open_plot("XWIN", [] {}, "NOHO");
        recfll(100, 100, 200, 200, 0x010000FF);
        const int at = static_cast<int>(200 * qqgglb()->dev_resolution + 0.5);
        int pixel = -1;
        imgmod("RGB");
        imgini();
        rpixel(at, at, &pixel);
        imgfin();
        vxlfin();
        int kind = -1;
        qqwchk(&kind);
        open_plot("XWIN", [] {}, "NOHO");
        vxlfin();
        std::printf("\nkind=%d\npixel=%d\nbox=%s\n", kind, pixel, vx_ws_last_message_text());
        return 0;
    });
    Choice c;
    for (std::size_t line = 0; (line = r.out.find(" <<<< Warning", line)) != std::string::npos;) {
        std::size_t end = r.out.find('\n', line);
        while (end != std::string::npos && r.out.compare(end + 1, 6, "      ") == 0) end = r.out.find('\n', end + 1);
        c.warnings += r.out.substr(line, end - line + 1);
        line = end;
    }
    const std::size_t at = r.out.find("\nkind=");
    if (r.exit_code != 0 || at == std::string::npos) return c;
    c.plotted = true;
    c.kind = std::atoi(r.out.c_str() + at + 6);
    c.pixel = std::atoi(r.out.c_str() + r.out.find("\npixel=", at) + 7);
    const std::size_t box = r.out.find("\nbox=", at);
    c.box = r.out.substr(box + 5);
    if (!c.box.empty() && c.box.back() == '\n') c.box.pop_back();
    return c;
}

} // namespace

TEST(X11Choice, TheEnvironmentAndThePluginChooseTheBackEnd)
{
    // Deep enough that the reason, which names the plug-in, is longer than
    // a message line: it stays whole on a line of its own.
    const std::string damaged = make_temp_dir() + "/" + std::string(120, 'd');
    mkdir(damaged.c_str(), 0700);
    {
        std::ofstream f(damaged + "/libvexlar-x11.so", std::ios::binary);
        f << "\177ELF but nothing more";
    }
    const std::string script = damaged + "/input";
    std::ofstream(script) << "# no steps\n";
    const char *box = "Window cannot be created: ";
    // A fallback nobody asked for says why once, in the first plot's
    // vxlini; an X11 asked for by name says it in its box instead.
    const char *warning = " <<<< Warning 205: Drawn off screen in vxlini!\n      ";
    const std::string damaged_warning = warning + ("cannot load " + damaged + "/libvexlar-x11.so: ");
    struct Case {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> env;
        int kind;
        const char *box;     // the start of the box's text, "" for none
        std::string warning; // the start of the one warning, "" for none
    } cases[] = {
        {"DISPLAY set: X11", {}, 1, "", ""},
        {"headless asked for", {{"VEXLAR_WINDOWS", "headless"}}, 0, "", ""},
        // A scripted run is kept off screen, where its script reaches it
        // (said on standard error, not as a warning).
        {"input script", {{"VEXLAR_INPUT", script.c_str()}}, 0, "", ""},
        {"x11 asked for, input script", {{"VEXLAR_WINDOWS", "x11"}, {"VEXLAR_INPUT", script.c_str()}}, 0, "", ""},
        {"DISPLAY unset", {{"DISPLAY", nullptr}}, 0, "", warning + std::string("DISPLAY is not set\n")},
        {"x11 asked for, DISPLAY unset", {{"VEXLAR_WINDOWS", "x11"}, {"DISPLAY", nullptr}}, 0, box, ""},
        {"x11 asked for, no server", {{"VEXLAR_WINDOWS", "x11"}, {"DISPLAY", ":9876"}}, 0, box, ""},
        {"DISPLAY names no server",
         {{"VEXLAR_WINDOWS", nullptr}, {"DISPLAY", ":9876"}},
         0,
         "",
         warning + std::string("the display \":9876\" cannot be opened (")},
        {"plug-in of another version",
         {{"VEXLAR_PLUGIN_DIR", VEXLAR_STALE_PLUGIN_DIR}},
         0,
         "",
         warning + std::string("the window plug-in is of interface version")},
        {"x11 asked for, plug-in of another version",
         {{"VEXLAR_WINDOWS", "x11"}, {"VEXLAR_PLUGIN_DIR", VEXLAR_STALE_PLUGIN_DIR}}, 0,
         "Window cannot be created: the window plug-in is of interface version", ""},
        {"x11 asked for, plug-in that leaves a call unset",
         {{"VEXLAR_WINDOWS", "x11"}, {"VEXLAR_PLUGIN_DIR", VEXLAR_INCOMPLETE_PLUGIN_DIR}}, 0,
         "Window cannot be created: the window plug-in leaves the call screen unset", ""},
        {"damaged plug-in", {{"VEXLAR_PLUGIN_DIR", damaged.c_str()}}, 0, "", damaged_warning},
        {"x11 asked for, damaged plug-in", {{"VEXLAR_WINDOWS", "x11"}, {"VEXLAR_PLUGIN_DIR", damaged.c_str()}}, 0,
         "Window cannot be created: cannot load", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Choice got = choose_in_child(c.env);
        EXPECT_TRUE(got.plotted) << "the plot was drawn off screen";
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.pixel, 0x010000FF) << "the picture is read back";
        if (*c.box == '\0') EXPECT_EQ(got.box, "");
        else EXPECT_EQ(got.box.rfind(c.box, 0), 0u) << got.box;
        if (c.warning.empty()) {
            EXPECT_EQ(got.warnings, "");
        } else {
            EXPECT_EQ(got.warnings.rfind(c.warning, 0), 0u) << got.warnings;
            // The warning, and its reason whole on the line under it.
            EXPECT_EQ(std::count(got.warnings.begin(), got.warnings.end(), '\n'), 2) << got.warnings;
        }
    }
}

// A file plot never loads the plug-in, and the library does not link the
// display libraries: a PNG plot's process starts as fast as before. A
// screen plot of the same program finds the plug-in beside libvexlar.so.
TEST(X11Choice, APngPlotNeverLoadsThePlugin)
{
    const std::string file = std::string(::testing::TempDir()) + "x11_png_" + std::to_string(getpid()) + ".png";
    const std::string probe = "env -u VEXLAR_PLUGIN_DIR -u VEXLAR_WINDOWS '" VEXLAR_MAPS_PROBE "' ";
    EXPECT_EQ(run(probe + "PNG '" + file + "'"), "");
    struct stat st;
    EXPECT_EQ(stat(file.c_str(), &st), 0) << "the PNG was written";
    std::remove(file.c_str());
    const std::string screen = run(probe + "XWIN");
    EXPECT_NE(screen.find("/vexlar/libvexlar-x11.so"), std::string::npos) << screen;
    EXPECT_NE(screen.find("libX11"), std::string::npos);

    const std::string needed = run("readelf -d '" VEXLAR_LIBRARY_FILE "'");
    EXPECT_NE(needed.find("NEEDED"), std::string::npos);
    EXPECT_EQ(needed.find("libX"), std::string::npos) << needed;
}

// Without the plug-in anywhere (a copy of the library in a folder of its
// own, outside the build tree) the process stays headless, and says why:
// in a warning, or in the box when X11 was asked for.
TEST(X11Choice, AMissingPluginLeavesTheProcessHeadless)
{
    const std::string dir = make_temp_dir();
    ASSERT_EQ(std::system(("cp '" VEXLAR_LIBRARY_FILE "' '" + dir + "/libvexlar.so.11'").c_str()), 0);
    const std::string probe = "env -u VEXLAR_PLUGIN_DIR LD_LIBRARY_PATH='" + dir + "' '" VEXLAR_MAPS_PROBE "' XWIN";
    EXPECT_EQ(run(probe + " 2>&1"),
              " <<<< Warning 205: Drawn off screen in vxlini!\n      libvexlar-x11.so was not found\n");
    EXPECT_EQ(run("VEXLAR_WINDOWS=x11 " + probe + " 2>&1"),
              "vxlini: Window cannot be created: libvexlar-x11.so was not found\n");
    std::remove((dir + "/libvexlar.so.11").c_str());
    rmdir(dir.c_str());
}

// A long-running program that makes window plots one after another
// without a wait: nothing the server sent about its windows stays queued
// on its connection once they are gone (each event kept would cost memory
// for the life of the process), and at its exit the leak checker finds
// nothing left unfreed, the picture kept for a next window included.
TEST(X11LongRun, WindowAfterWindowLeavesNoEventsAndNothingUnfreed)
{
    EXPECT_EQ(run("ASAN_OPTIONS=detect_leaks=1 '" VEXLAR_EVENTS_PROBE "' 40 2>&1"),
              "events waiting: 0, connections: 1\n");
}

// The same for message boxes: a program whose file plots each end in the
// end-of-run box on the display keeps nothing of a box once it is
// answered, though no window of its own ever waits and reads the
// connection.
TEST(X11LongRun, BoxAfterBoxLeavesNoEvents)
{
    constexpr int kBoxes = 4;
    const std::string file = std::string(::testing::TempDir()) + "x11_boxes_" + std::to_string(getpid()) + ".png";
    x11_drive::Driver d;
    ASSERT_TRUE(d.ok());
    // The boxes' texts go to standard error as well: only the count is read.
    FILE *probe = popen(("'" VEXLAR_EVENTS_PROBE "' " + std::to_string(kBoxes) + " '" + file + "'").c_str(), "r");
    ASSERT_NE(probe, nullptr);
    Window last = 0;
    for (int k = 0; k < kBoxes; ++k) {
        SCOPED_TRACE(k);
        // The next box is a window of its own, shown once the last is gone;
        // it is titled before it is shown, and a key sent before is lost.
        Window w = 0;
        const auto until = std::chrono::steady_clock::now() + x11_drive::kShowWait;
        while ((w == 0 || w == last) && std::chrono::steady_clock::now() < until) w = d.shown("vxlfin", 100ms);
        ASSERT_NE(w, 0u);
        ASSERT_NE(w, last);
        ASSERT_TRUE(d.step(w, "key RETURN"));
        last = w;
    }
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, probe) != nullptr) out += buf;
    EXPECT_EQ(pclose(probe), 0);
    std::remove(file.c_str());
    EXPECT_EQ(out, "events waiting: 0, connections: 1\n");
}

namespace {

// The sockets this process holds: its connections to the X server (the
// test opens no others).
int open_sockets()
{
    int n = 0;
    const std::filesystem::path fds("/proc/self/fd");
    for (const auto &entry : std::filesystem::directory_iterator(fds)) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind("socket:", 0) == 0) ++n;
    }
    return n;
}

} // namespace

// A server that resets once its last client leaves (with_xvfb.sh --reset,
// no other client): the back end holds one connection from the first
// question to the server on, so the server never resets under it, and plot
// after plot gets its window.
TEST(X11Reset, PlotAfterPlotOnOneConnection)
{
    EXPECT_EQ(open_sockets(), 0);
    int width = 0, height = 0;
    getscr(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(open_sockets(), 1);
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        vx_ws_clear_last_message();
        open_plot("XWIN", [] {}, "NOHO");
        EXPECT_GT(getxid("WIND"), 0) << "the window was created";
        EXPECT_EQ(open_sockets(), 1);
        vxlfin();
        EXPECT_STREQ(vx_ws_last_message_text(), "");
        EXPECT_EQ(open_sockets(), 1);
    }
}

// A child of fork that plots on the screen connects afresh: the parent's
// connection, which it shares the socket of, would take the requests of
// both processes in one stream, and the parent's next plot would find its
// replies out of step.
TEST(X11Reset, AForkedChildPlotsOnAConnectionOfItsOwn)
{
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        open_plot("XWIN", [] {}, "NOHO");
        EXPECT_GT(getxid("WIND"), 0);
        vxlfin();
        const ChildResult r = run_child([] {
            vx_ws_clear_last_message();
            open_plot("XWIN", [] {}, "NOHO");
            const int window = getxid("WIND");
            vxlfin();
            return window > 0 && *vx_ws_last_message_text() == '\0' ? 0 : 3;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }
    open_plot("XWIN", [] {}, "NOHO");
    EXPECT_GT(getxid("WIND"), 0);
    vxlfin();
    EXPECT_EQ(open_sockets(), 1);
}

namespace {

// The atoms of a window's property of atoms (_NET_WM_STATE), by name.
std::vector<std::string> atom_names(Display *d, Window w, const char *name)
{
    std::vector<std::string> out;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
        for (unsigned long i = 0; i < count; ++i) {
            char *atom = XGetAtomName(d, reinterpret_cast<Atom *>(data)[i]);
            out.emplace_back(atom != nullptr ? atom : "");
            if (atom != nullptr) XFree(atom);
        }
    if (data != nullptr) XFree(data);
    return out;
}

} // namespace

// An error box on the display: a window titled by its caption, a modal
// dialog for a window manager, in which the caller waits until the user
// answers it (RETURN, or a click on OK), and on standard error as always.
// A scripted run (VEXLAR_INPUT) shows none and does not wait.
TEST(X11Boxes, AnErrorBoxWaitsOnTheDisplayForTheUser)
{
    // The box's caller runs in a thread of its own, with a record of its own.
    thrini(4);
    int width = 0, height = 0;
    getscr(&width, &height);
    ASSERT_EQ(vx_ws_backend(), VxBackend::X11);
    x11_drive::Driver d;
    for (const char *answer : {"key RETURN", "click OK"}) {
        SCOPED_TRACE(answer);
        std::string last;
        PlotThread box([&last] {
            vx_ws_message_box("Window cannot be created: 11", "vxlini");
            last = vx_ws_last_message_text();
        });
        // Shown: the answer's key or click reaches it.
        const Window w = d.shown("vxlini");
        ASSERT_NE(w, 0u);
        EXPECT_FALSE(box.ends_within(0ms)) << "the caller waits for the answer";
        const std::vector<std::string> state = atom_names(d.display(), w, "_NET_WM_STATE");
        EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL"), state.end());
        EXPECT_EQ(atom_names(d.display(), w, "_NET_WM_WINDOW_TYPE"),
                  std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
        int x, y, box_width, box_height;
        ASSERT_TRUE(d.geometry(w, &x, &y, &box_width, &box_height));
        EXPECT_EQ(x, (1280 - box_width) / 2) << "centred on the screen";
        const std::string step = std::string(answer) == "click OK"
                                     ? "click left " + std::to_string(box_width / 2) + " " +
                                           std::to_string(box_height - 28)
                                     : answer;
        ASSERT_TRUE(d.step(w, step));
        EXPECT_TRUE(box.ends_within(x11_drive::kShowWait));
        EXPECT_EQ(last, "Window cannot be created: 11");
        // The box went before its caller was let go.
        EXPECT_EQ(d.find("vxlini", 0), 0u) << "the box is gone";
    }
    // A scripted run: answered at once, nothing shown.
    const std::string script = std::string(::testing::TempDir()) + "vx_box_input_" + std::to_string(getpid());
    std::ofstream(script) << "# no steps\n";
    setenv("VEXLAR_INPUT", script.c_str(), 1);
    PlotThread scripted([] { vx_ws_message_box("Window cannot be created: 11", "vxlini"); });
    EXPECT_TRUE(scripted.ends_within(x11_drive::kShowWait));
    EXPECT_EQ(d.find("vxlini", 0), 0u);
    unsetenv("VEXLAR_INPUT");
    std::remove(script.c_str());
}

// A box that is the process's first use of the display (the end-of-run
// protocol of a file plot, before any window or screen query) chooses the
// back end as a window would: it is shown there, titled with its routine,
// and the plot waits for the answer; its text goes to standard error too.
TEST(X11Boxes, TheProtocolOfAFilePlotIsTheFirstUseOfTheDisplay)
{
    thrini(4);
    const std::string file = std::string(::testing::TempDir()) + "x11_protocol_" + std::to_string(getpid()) + ".png";
    x11_drive::Driver d;
    std::string caption, text;
    testing::internal::CaptureStderr();
    PlotThread plot([&] {
        metafl("PNG");
        setfil(file.c_str());
        filmod("DELETE");
        winapp("WIND");
        vxlini();
        graf(0, 2, 0, 1, 0, 1, 0, 1);
        vxlfin();
        caption = vx_ws_last_message_caption();
        text = vx_ws_last_message_text();
    });
    const Window w = d.shown("vxlfin");
    EXPECT_NE(w, 0u) << "the protocol is shown on the display";
    if (w != 0) {
        EXPECT_FALSE(plot.ends_within(0ms)) << "vxlfin waits for the answer";
        EXPECT_TRUE(d.step(w, "key RETURN"));
    }
    EXPECT_TRUE(plot.ends_within(x11_drive::kShowWait));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(caption, "vxlfin");
    EXPECT_EQ(text.rfind("           END OF VEXLAR / VERSION", 0), 0u) << text;
    EXPECT_NE(said.find("vxlfin:            END OF VEXLAR / VERSION"), std::string::npos) << said;
    EXPECT_EQ(vx_ws_backend(), VxBackend::X11);
    std::remove(file.c_str());
}

// ---- A scripted run on a display ---------------------------------------------

// With VEXLAR_INPUT set, nothing waits for a person, display or not: the
// window's wait, the dialog and the boxes all take the script's steps (the
// run is kept off screen and says so once), and once the script has run
// out the waits end as they do without input. A wait for a person would
// hang: the child is ended by its alarm then.
TEST(X11Script, EveryWaitDialogAndBoxTakesTheScript)
{
    const std::string script = std::string(::testing::TempDir()) + "vx_script_" + std::to_string(getpid());
    std::ofstream(script) << "# the window's wait, then the dialog's user\n"
                             "click right 400 300\n"
                             "widget 3 type \"typed by the script\"\n"
                             "widget 4 click\n"
                             "widget 5 click\n"
                             "answer NO\n";
    const ChildResult r = run_child([&script] {
        alarm(60);
        dup2(1, 2);
        setenv("VEXLAR_INPUT", script.c_str(), 1);
        open_plot("XWIN");
        vxlfin();
        const int m = wgini("VERT");
        wglab(m, "Say something");
        const int text = wgtxt(m, "");
        const int push = wgpbut(m, "Push");
        wgok(m);
        wgfin();
        char said[257] = "";
        gwgtxt(text, said);
        std::printf("\ntext=%s push=%d\n", said, gwgbut(push));
        std::printf("question=%d\n", dwgbut("Go on?", 1));
        // The script has run out: the default button answers.
        std::printf("again=%d\n", dwgbut("Go on?", 1));
        itmstr("a|b", 5);
        msgbox("Done");
        open_plot("XWIN");
        vxlfin();
        return 0;
    });
    std::remove(script.c_str());
    EXPECT_EQ(r.signal, 0) << "a wait for a person: ended by the alarm\n" << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("\ntext=typed by the script push=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nquestion=0\nagain=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("itmstr: >>>> Not allowed index!\n"), std::string::npos) << r.out;
    // msgbox has no title: its text stands alone.
    EXPECT_NE(r.out.find("\nDone\n"), std::string::npos) << r.out;
    const std::string note = "vexlar: VEXLAR_INPUT names an input script: windows and dialogs stay off screen and "
                             "take their input from it\n";
    const std::size_t first = r.out.find(note);
    EXPECT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(note, first + 1), std::string::npos) << "said once\n" << r.out;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
}

// ---- What the server or other clients may do --------------------------------

TEST(X11BadInput, AWindowDestroyedByAnotherClientEndsTheWait)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    x11_drive::Driver d;
    PlotThread plot([] {
        open_plot("XWIN");
        vxlfin();
    });
    const Window w = d.find(kHint);
    ASSERT_NE(w, 0u);
    d.destroy(w);
    EXPECT_TRUE(plot.ends_within(x11_drive::kShowWait));
}

TEST(X11BadInput, AServerKilledDuringAWaitEndsItAndLaterPlotsGoOffScreen)
{
    // Each plot thread owns a record of its own.
    thrini(4);
    const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
    ASSERT_NE(pid, nullptr) << "run under tests/support/with_xvfb.sh";
    std::string box;
    PlotThread plot([&] {
        open_plot("XWIN");
        vxlfin();
        // The thread goes on without a server.
        vx_ws_clear_last_message();
        open_plot("XWIN", [] {}, "NOHO");
        box = vx_ws_last_message_text();
        vxlfin();
    });
    {
        x11_drive::Driver d;
        ASSERT_NE(d.find(kHint), 0u);
    }
    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
    ASSERT_TRUE(plot.ends_within(x11_drive::kShowWait));
    EXPECT_EQ(box.rfind("Window cannot be created: ", 0), 0u) << box;
}

TEST(X11BadInput, ATitleThatIsNoUtf8IsShownAsLatin1)
{
    open_plot("XWIN", [] {}, "NONE");
    vxlfin();
    VxWindow *w = qqgglb()->win_record->win_set->win_hwnd;
    ASSERT_NE(w, nullptr);
    x11_drive::Driver d;
    const struct {
        const char *title, *wm_name, *net_wm_name;
    } cases[] = {
        {"Caf\xe9 \xb5m", "Caf\xe9 \xb5m", "Caf\xc3\xa9 \xc2\xb5m"},
        {"Caf\xc3\xa9", "Caf\xe9", "Caf\xc3\xa9"},
        {"\xce\xa9 ohm", "\xce\xa9 ohm", "\xce\xa9 ohm"},
    };
    for (const auto &c : cases) {
        vx_ws_set_title(w, c.title);
        const Window x = d.find(c.wm_name, 2000);
        ASSERT_NE(x, 0u) << c.title;
        EXPECT_EQ(d.net_title(x), c.net_wm_name);
    }
    winfin();
}

// A screen of 8 bits has a palette visual: the X11 back end refuses it,
// and a plot asked for on X11 goes off screen with the box.
TEST(X11Depth8, APaletteScreenIsRefused)
{
    const Choice c = choose_in_child({{"VEXLAR_WINDOWS", "x11"}});
    EXPECT_TRUE(c.plotted);
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.box, "Window cannot be created: the screen's visual is PseudoColor, and only TrueColor screens "
                     "are used");
}
