// Dialogs on an X server through the GTK toolkit plug-in (each suite in a
// process of its own under an Xvfb of its own, tests/support/with_xvfb.sh):
// where the widgets stand, input sent through XTest reaching the callbacks
// on the script's own thread, the ways a dialog ends, text masks, Tab, the
// message box, and what happens when the plug-in is missing or the display
// goes away.
//
// The script's thread runs the dialog (wgfin, doevnt) while a "user" thread
// drives the display from a connection of its own. The plug-in writes each
// widget's rectangle to the trace file (VEXLAR_UI_TRACE), which the user
// reads to find where to click.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"
#include "support/child.h"
#include "support/x11_drive.h"
#include "x11/gtk_session.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

using x11_gtk::context;
using x11_gtk::Rect;
using x11_gtk::trace_path;
using x11_gtk::pump_until;
using x11_gtk::pump_for;

// Where the trace of the current case begins.
std::streamoff trace_size()
{
    struct stat st;
    return ::stat(trace_path().c_str(), &st) == 0 ? st.st_size : 0;
}
std::streamoff g_trace_from = 0;

// The user: reads the trace from where the case began and acts through
// XTest on a connection of its own.
class User {
public:
    User() : from_(g_trace_from) {}
    bool ok() const { return drive_.ok(); }
    Display *display() const { return drive_.display(); }
    x11_drive::Driver &drive() { return drive_; }

    // The newest rectangle of widget id (in root coordinates), waiting for
    // it to be shown.
    bool rect(int id, Rect *out, int timeout_ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            std::map<int, Rect> seen = read();
            if (auto it = seen.find(id); it != seen.end() && it->second.width > 0) {
                *out = it->second;
                return true;
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    std::map<int, Rect> read() const
    {
        std::map<int, Rect> seen;
        std::ifstream in(trace_path());
        in.seekg(from_);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            int id;
            std::string kind;
            Rect r;
            if (s >> id >> kind >> r.x >> r.y >> r.width >> r.height) seen[id] = r;
        }
        return seen;
    }
    bool click(int id)
    {
        Rect r;
        if (!rect(id, &r)) return false;
        // A little settling time: GTK takes a click only once it knows the
        // pointer is over the widget.
        move(r.cx(), r.cy());
        std::this_thread::sleep_for(30ms);
        XTestFakeButtonEvent(display(), Button1, True, CurrentTime);
        XTestFakeButtonEvent(display(), Button1, False, CurrentTime);
        drive_.sync();
        return true;
    }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
        drive_.sync();
    }
    // A key over the dialog (without a window manager the keyboard follows
    // the pointer).
    bool key(KeySym sym, bool shift = false, int dialog = 1)
    {
        Rect r;
        if (!rect(dialog, &r)) return false;
        move(r.x + 2, r.y + 2);
        const KeyCode code = XKeysymToKeycode(display(), sym);
        const KeyCode shift_code = XKeysymToKeycode(display(), XK_Shift_L);
        if (code == 0) return false;
        if (shift) XTestFakeKeyEvent(display(), shift_code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display(), shift_code, False, CurrentTime);
        drive_.sync();
        return true;
    }
    // RETURN over a top-level window (a message box): false when the
    // window is gone.
    bool return_on(Window w)
    {
        int x, y, width, height;
        if (!drive_.geometry(w, &x, &y, &width, &height)) return false;
        move(x + width / 2, y + 4);
        const KeyCode ret = XKeysymToKeycode(display(), XK_Return);
        XTestFakeKeyEvent(display(), ret, True, CurrentTime);
        XTestFakeKeyEvent(display(), ret, False, CurrentTime);
        drive_.sync();
        return true;
    }

    // The shown top-level window of that title (the library's own hidden
    // window of the dialog has the title too).
    Window find_shown(const std::string &title, int timeout_ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            Window root, parent, *children = nullptr;
            unsigned n = 0;
            Window found = 0;
            if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &n) != 0) {
                for (unsigned i = 0; i < n && found == 0; ++i) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(display(), children[i], &a) && a.map_state == IsViewable &&
                        drive_.title(children[i]) == title)
                        found = children[i];
                }
                if (children != nullptr) XFree(children);
            }
            if (found != 0) return found;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < until);
        return 0;
    }

private:
    x11_drive::Driver drive_;
    std::streamoff from_;
};

// Runs the user's part on a thread of its own while the script's thread
// runs the dialog; its failures are reported once it has ended.
class UserThread {
public:
    // after runs once the user's connection is closed. A user that failed
    // ends the script's dialog as its close box with CLOS OK would, so that
    // the script's wgfin returns.
    explicit UserThread(std::function<void(User &)> body, std::function<void()> after = [] {})
        : events_(newest_events()), thread_([this, body, after] {
              {
                  User user;
                  if (!user.ok()) failed_ = "no display";
                  else body(user);
              }
              if (::testing::Test::HasFailure() && events_ != nullptr) {
                  failed_ = "the user failed";
                  WidgetContext *ctx = context();
                  if (ctx != nullptr && ctx->widget_level > 0)
                      ctx->widget_entries[ctx->widget_level_main[ctx->widget_level - 1] - 1].value2.i = 1;
                  vx_ws_post(VxEvent{events_, VxEventKind::Close, 0, 0, 0});
              }
              after();
          })
    {
    }
    ~UserThread() { join(); }
    void join()
    {
        if (thread_.joinable()) thread_.join();
    }
    std::string failed() const { return failed_; }

private:
    static VxWindow *newest_events()
    {
        WidgetContext *ctx = context();
        if (ctx == nullptr || ctx->widget_level < 1) return nullptr;
        const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
        return ctx->widget_ws_windows[m];
    }
    std::string failed_;
    VxWindow *events_;
    std::thread thread_;
};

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

// Callbacks and the thread they ran on.
std::atomic<int> g_calls{0};
std::atomic<int> g_last_id{0};
std::thread::id g_callback_thread;
void called(int id)
{
    g_callback_thread = std::this_thread::get_id();
    g_last_id = id;
    ++g_calls;
}

// The title of the next dialog.
void set_title(const char16_t *title)
{
    qqInitWidgets("wgini");
    std::size_t n = 0;
    while (title[n] != 0 && n + 1 < kWidgetTitle) {
        context()->widget_title[n] = title[n];
        ++n;
    }
    context()->widget_title[n] = 0;
    context()->widget_title_set = 1;
}

// The next case of a loop starts afresh: the dialogs a case left open
// closed, the library reset, the trace read from here on, and the title of
// the next dialog (ASCII).
void next_case(const std::string &title)
{
    x11_gtk::close_open_dialogs();
    delglb();
    g_trace_from = trace_size();
    const std::u16string wide(title.begin(), title.end());
    set_title(wide.c_str());
}

// The shown window of that title and its place and size on the screen.
bool window_of(User &user, const std::string &title, Window *w, Rect *r)
{
    *w = user.find_shown(title);
    return *w != 0 && user.drive().geometry(*w, &r->x, &r->y, &r->width, &r->height);
}

// The child-process cases need a process that has not started GTK: a
// forked child has no toolkit thread.
bool gtk_started() { return std::strcmp(vx_tk()->name, "gtk") == 0; }

std::u16string saved_text(int id)
{
    const auto *p = static_cast<const char16_t *>(context()->widget_entries[id - 1].value.p);
    return p != nullptr ? std::u16string(p) : std::u16string();
}

class X11Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        delglb();
        g_calls = 0;
        vx_tkh_clear_boxes();
        g_trace_from = trace_size();
    }
    void TearDown() override
    {
        x11_gtk::close_open_dialogs();
        delglb();
    }
};

} // namespace

// ---- Layout --------------------------------------------------------------------------

TEST_F(X11Dialogs, TheLayoutIsTheArithmeticWithTheDisplaysMetrics)
{
    const int m = wgini("VERT");
    ASSERT_EQ(m, 1);
    ASSERT_STREQ(vx_tk()->name, "gtk") << vx_tk_choice_reason();
    WidgetContext *ctx = context();
    const int cw = ctx->widget_char_width, lh = ctx->widget_char_height;
    // The metrics are the display font's, not the headless 8 x 16.
    int32_t tk_cw = 0, tk_lh = 0;
    vx_tk()->metrics(&tk_cw, &tk_lh);
    EXPECT_EQ(cw, tk_cw);
    EXPECT_EQ(lh, tk_lh);
    EXPECT_GT(cw, 3);
    EXPECT_GT(lh, 8);
    // A larger font of the font cache measures larger.
    const VxFontSpec big{"DejaVu Sans", 2 * lh, true, false};
    int32_t big_cw = 0, big_lh = 0;
    ASSERT_TRUE(vx_tk()->font_measure(&big, &big_cw, &big_lh));
    EXPECT_GT(big_cw, cw);
    EXPECT_GE(big_lh, 2 * lh);
    const int hs = ctx->widget_hspace_px, vs = ctx->widget_vspace_px;
    const int labels[3] = {wglab(m, "one"), wglab(m, "two"), wglab(m, "three")};
    const int base = wgbas(m, "HORI");
    const int text = wgtxt(base, "text");
    const int push = wgpbut(base, "push");
    reawgt();
    User user;
    ASSERT_TRUE(user.ok());
    Rect d;
    ASSERT_TRUE(user.rect(m, &d));
    // The client area.
    // The client area: the row of two below is the widest.
    EXPECT_EQ(d.width, 2 * 20 * cw + 2 * hs);
    for (int k = 0; k < 3; ++k) {
        Rect r;
        ASSERT_TRUE(user.rect(labels[k], &r)) << k;
        EXPECT_EQ(r.x - d.x, hs / 2) << k;
        EXPECT_EQ(r.y - d.y, vs + k * (lh + vs)) << k;
        EXPECT_EQ(r.width, 20 * cw) << k;
        EXPECT_EQ(r.height, lh) << k;
    }
    // The row of the horizontal base below them: a field and a taller
    // push button side by side.
    Rect t, p;
    ASSERT_TRUE(user.rect(text, &t));
    ASSERT_TRUE(user.rect(push, &p));
    EXPECT_EQ(t.x - d.x, hs / 2);
    EXPECT_EQ(t.y - d.y, vs + 3 * (lh + vs));
    EXPECT_EQ(t.height, lh * 3 / 2);
    EXPECT_EQ(p.x - d.x, hs / 2 + 20 * cw + hs);
    EXPECT_EQ(p.y, t.y);
    EXPECT_EQ(p.height, lh * 3 / 2);
    // A text that is no UTF-8 reaches GTK with its bad byte replaced.
    VxWidget *label = ctx->widget_windows[labels[0] - 1];
    vx_tk()->set_text(label, "a\xff" "b");
    char buf[16];
    vx_tk()->get_text(label, buf, sizeof buf);
    EXPECT_STREQ(buf, "a\xef\xbf\xbd" "b");
}

// A column six characters wide (swgwth 6) holds a control whose text is far
// wider: the window is as wide as the layout computes, and the control as
// wide as its column, whatever its kind; the text is cut off instead.
TEST_F(X11Dialogs, ANarrowColumnHoldsEveryKindToTheLayoutsWidth)
{
    const char *long_text = "a text far wider than six characters";
    const struct {
        const char *kind;
        std::function<int(int)> make;
    } cases[] = {
        {"push button", [&](int m) { return wgpbut(m, long_text); }},
        {"check button", [&](int m) { return wgbut(m, long_text, 1); }},
        {"drop-down list", [&](int m) { return wgdlis(m, "a text far wider than six characters|two", 1); }},
        {"label", [&](int m) { return wglab(m, long_text); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string title = std::string("narrow ") + c.kind;
        next_case(title);
        swgwth(6);
        const int m = wgini("VERT");
        const int id = c.make(m);
        ASSERT_GT(id, 0);
        reawgt();
        const WidgetContext *ctx = context();
        const int column = 6 * ctx->widget_char_width;
        User user;
        ASSERT_TRUE(user.ok());
        Rect r;
        ASSERT_TRUE(user.rect(id, &r));
        EXPECT_EQ(r.width, column);
        Window w;
        Rect window;
        ASSERT_TRUE(window_of(user, title, &w, &window));
        EXPECT_EQ(window.width, column + 2 * ctx->widget_left_offset);
    }
}

// A widget font's height is that of its character cell: swgfnt("DejaVu
// Sans", h) gives lines h pixels high, measured by the display's toolkit
// before a dialog as after one, and text drawn in it is as high. A full
// block (U+2588) fills the cell from the font's ascent to its descent.
TEST_F(X11Dialogs, AFontsHeightIsItsCellsBeforeAndAfterADialog)
{
    for (const int height : {12, 24}) {
        SCOPED_TRACE(height);
        const std::string title = "cell " + std::to_string(height);
        next_case(title);
        swgfnt("DejaVu Sans", height);
        EXPECT_STREQ(vx_tk()->name, "gtk");
        EXPECT_EQ(context()->widget_char_height, height);
        swgopt("UTF8", "CODI");
        // A label three lines high: the text stands in its middle, whole.
        const int m = wgini("FORM");
        swgwin(10, 10, 100, 3 * height);
        const int block = wglab(m, "\xe2\x96\x88\xe2\x96\x88");
        reawgt();
        User user;
        ASSERT_TRUE(user.ok());
        Rect r;
        ASSERT_TRUE(user.rect(block, &r));
        EXPECT_EQ(r.height, 3 * height);
        Window w;
        Rect window;
        ASSERT_TRUE(window_of(user, title, &w, &window));
        // How many rows the block covers down a column of the label, once
        // it is drawn: its edges may cover a row in part (smoothed), so each
        // row counts by how far it is from the background towards the text.
        double covered = 0;
        for (int tries = 0; tries < 100 && covered < 1; ++tries) {
            doevnt();
            const x11_drive::Picture pic = user.drive().grab(w);
            const int x = r.x - window.x + 2, top = r.y - window.y;
            if (x < 0 || x >= pic.width || top < 0 || top + r.height > pic.height) break;
            const auto green = [&](int y) { return double(pic.rgb[(static_cast<std::size_t>(y) * pic.width + x) * 3 + 1]); };
            const double background = green(top);
            double text = background;
            for (int y = top; y < top + r.height; ++y) text = std::min(text, green(y));
            covered = 0;
            if (background - text > 100)
                for (int y = top; y < top + r.height; ++y) covered += (background - green(y)) / (background - text);
            if (covered < 1) std::this_thread::sleep_for(20ms);
        }
        EXPECT_NEAR(covered, height, 1.0);
        x11_gtk::close_open_dialogs();
        // The dialog's end drops its fonts: the next swgfnt measures anew.
        swgfnt("DejaVu Sans", height);
        EXPECT_EQ(context()->widget_char_height, height);
    }
}

// ---- Input and callbacks -----------------------------------------------------------------

TEST_F(X11Dialogs, AClickRunsTheCallbackOnTheScriptsThread)
{
    const int m = wgini("VERT");
    const int push = wgpbut(m, "push me");
    const int ok = wgok(m);
    swgcbk(push, called);
    UserThread u([&](User &user) {
        ASSERT_TRUE(user.click(push));
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (g_calls == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(user.click(ok));
    });
    wgfin();
    u.join();
    EXPECT_EQ(u.failed(), "");
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_last_id, push);
    EXPECT_EQ(g_callback_thread, std::this_thread::get_id());
}

TEST_F(X11Dialogs, OkTheMenusOkAndReturnEndWgfinWithTheValuesSaved)
{
    struct Case {
        const char *name;
        std::function<void(User &, int text, int ok)> end;
    };
    const Case cases[] = {
        {"OK button", [](User &u, int, int ok) { EXPECT_TRUE(u.click(ok)); }},
        {"menu &OK",
         [](User &u, int, int) {
             // The menu bar's "&Exit" (the menu has no widget id: 0), then
             // its "&OK" item in the popup.
             ASSERT_TRUE(u.click(0));
             Rect item;
             ASSERT_TRUE(u.rect(-901, &item));
             EXPECT_TRUE(u.click(-901));
         }},
        {"Tab to OK and Return",
         [](User &u, int, int) {
             EXPECT_TRUE(u.key(XK_Tab));
             std::this_thread::sleep_for(100ms);
             EXPECT_TRUE(u.key(XK_Return));
         }},
    };
    for (const Case &c : cases) {
        delglb();
        g_trace_from = trace_size();
        const int m = wgini("VERT");
        const int text = wgtxt(m, "old");
        const int ok = wgok(m);
        UserThread u([&](User &user) {
            ASSERT_TRUE(user.click(text));
            // Select all and type over it.
            const KeyCode ctrl = XKeysymToKeycode(user.display(), XK_Control_L);
            XTestFakeKeyEvent(user.display(), ctrl, True, CurrentTime);
            XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), XK_a), True, CurrentTime);
            XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), XK_a), False, CurrentTime);
            XTestFakeKeyEvent(user.display(), ctrl, False, CurrentTime);
            for (KeySym k : {XK_n, XK_e, XK_w}) {
                XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), k), True, CurrentTime);
                XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), k), False, CurrentTime);
            }
            user.drive().sync();
            std::this_thread::sleep_for(100ms);
            c.end(user, text, ok);
        });
        wgfin();
        u.join();
        EXPECT_EQ(u.failed(), "") << c.name;
        EXPECT_EQ(context()->widget_level, 0) << c.name;
        EXPECT_EQ(saved_text(text), u"new") << c.name;
    }
}

TEST_F(X11Dialogs, AnIntegerFieldRefusesALetterAndCallsBackPerChange)
{
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    ctx->widget_verify_mask = 2;    // INTE
    ctx->widget_text_callback = 1;  // CHAN
    const int text = wgtxt(m, "12");
    swgcbk(text, called);
    reawgt();
    User user;
    ASSERT_TRUE(user.ok());
    ASSERT_TRUE(user.click(text));
    // The caret to the end, then a letter.
    user.key(XK_End);
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 20; ++i) {
        doevnt();
        std::this_thread::sleep_for(5ms);
    }
    user.key(XK_a);
    std::this_thread::sleep_for(300ms);
    // GTK's entry refused it itself: it never showed, so it made no
    // change for the library to put back.
    EXPECT_FALSE(vx_ws_has_input());
    for (int i = 0; i < 20; ++i) {
        doevnt();
        std::this_thread::sleep_for(5ms);
    }
    char buf[64];
    vx_tk()->get_text(ctx->widget_windows[text - 1], buf, sizeof buf);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(saved_text(text), u"12");
    EXPECT_EQ(g_calls, 0);
    // A digit is a change, called back once.
    user.key(XK_7);
    ASSERT_TRUE(pump_until([] { return g_calls > 0; }));
    vx_tk()->get_text(ctx->widget_windows[text - 1], buf, sizeof buf);
    EXPECT_STREQ(buf, "127");
    EXPECT_EQ(g_calls, 1);
}

namespace {
std::vector<std::pair<int, int>> g_resizes;
void resized(int, int width, int height) { g_resizes.emplace_back(width, height); }
} // namespace

// The size a dialog is shown with is its start: the user's first resize is
// reported to the resize callback as the second is, with the client size
// (whether or not GTK lays the dialog out again once it is shown).
TEST_F(X11Dialogs, TheFirstResizeReachesTheCallbackAsTheSecondDoes)
{
    const struct {
        const char *title;
        std::function<void(int)> fill;
    } cases[] = {
        {"resized field", [](int m) { wgtxt(m, "text"); }},
        {"resized label",
         [](int m) {
             wglab(m, "a label");
             wgpbut(m, "push");
         }},
        {"resized without menus", [](int m) { wglab(m, "a label"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const std::string title = c.title;
        next_case(title);
        g_resizes.clear();
        if (title == "resized without menus")
            for (const char *off : {"NOOK", "NOQU", "NOHE"}) swgpop(off);
        const int m = wgini("VERT");
        c.fill(m);
        swgcb2(m, resized);
        reawgt();
        User user;
        ASSERT_TRUE(user.ok());
        Rect client;
        ASSERT_TRUE(user.rect(m, &client));
        Window w;
        Rect window;
        ASSERT_TRUE(window_of(user, title, &w, &window));
        for (int k = 1; k <= 2; ++k) {
            SCOPED_TRACE(k);
            user.drive().resize(w, window.width + 40 * k, window.height + 30 * k);
            ASSERT_TRUE(pump_until([&] { return static_cast<int>(g_resizes.size()) >= k; }, 5s));
            EXPECT_EQ(g_resizes.back(), std::make_pair(client.width + 40 * k, client.height + 30 * k));
        }
        pump_for(300ms);
        EXPECT_EQ(g_resizes.size(), 2u);
    }
}

TEST_F(X11Dialogs, TabFollowsTheLibrarysOrderBothWays)
{
    const int m = wgini("VERT");
    const int a = wgtxt(m, "");
    wglab(m, "not focusable");
    const int b = wgpbut(m, "b");
    const int c = wgpbut(m, "c");
    swgcbk(b, called);
    swgcbk(c, called);
    reawgt();
    User user;
    ASSERT_TRUE(user.click(a));
    // From the field: Tab passes the label by, Return presses b.
    EXPECT_EQ(context()->widget_focus, a - 1);
    user.key(XK_Tab);
    ASSERT_TRUE(pump_until([&] { return context()->widget_focus == b - 1; }));
    std::this_thread::sleep_for(100ms);
    user.key(XK_Return);
    ASSERT_TRUE(pump_until([] { return g_calls > 0; }));
    EXPECT_EQ(g_last_id, b);
    // Shift+Tab from the field wraps round to the last one, c.
    ASSERT_TRUE(user.click(a));
    user.key(XK_Tab, true);
    ASSERT_TRUE(pump_until([&] { return context()->widget_focus == c - 1; }));
    std::this_thread::sleep_for(100ms);
    user.key(XK_Return);
    ASSERT_TRUE(pump_until([] { return g_calls > 1; }));
    EXPECT_EQ(g_last_id, c);
}

TEST_F(X11Dialogs, ReawgtShowsTheDialogAndDoevntDeliversAQueuedClick)
{
    set_title(u"Dialog \u00e9t\u00e9");
    const int m = wgini("VERT");
    const int push = wgpbut(m, "push");
    swgcbk(push, called);
    reawgt();
    User user;
    // WM_NAME holds the title in Latin-1, _NET_WM_NAME in UTF-8.
    const Window w = user.find_shown("Dialog \xe9t\xe9");
    ASSERT_NE(w, 0u);
    const std::string info = run("xwininfo -id " + std::to_string(w));
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;
    const std::string prop = run("LC_ALL=C.UTF-8 xprop -id " + std::to_string(w) + " _NET_WM_NAME");
    EXPECT_NE(prop.find("\"Dialog \xc3\xa9t\xc3\xa9\""), std::string::npos) << prop;
    ASSERT_TRUE(user.click(push));
    std::this_thread::sleep_for(200ms);
    // Nothing runs until the script pumps.
    EXPECT_EQ(g_calls, 0);
    ASSERT_TRUE(pump_until([] { return g_calls > 0; }));
    EXPECT_EQ(g_callback_thread, std::this_thread::get_id());
}

TEST_F(X11Dialogs, AMessageBoxIsModalAndReturnGivesItsDefault)
{
    const int m = wgini("VERT");
    const int push = wgpbut(m, "push");
    swgcbk(push, called);
    reawgt();
    UserThread u([&](User &user) {
        const Window box = user.find_shown("A question");
        ASSERT_NE(box, 0u);
        std::this_thread::sleep_for(200ms);
        // The dialog behind takes no click while the box is up.
        user.click(push);
        ASSERT_TRUE(user.return_on(box));
    });
    const int answer = vx_tk()->message_box("Go on?", "A question", VX_BOX_YES_NO);
    u.join();
    EXPECT_EQ(u.failed(), "");
    EXPECT_EQ(answer, VX_ANSWER_YES);
    for (int i = 0; i < 20; ++i) {
        doevnt();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(g_calls, 0);
}

// While the toolkit plug-in is in use, the window system's error boxes are
// its message boxes too (not the window system's own box), and just as
// modal.
TEST_F(X11Dialogs, AnErrorBoxIsTheToolkitsOwn)
{
    wgini("VERT");
    ASSERT_STREQ(vx_tk()->name, "gtk") << vx_tk_choice_reason();
    std::string made_by;
    UserThread u([&](User &user) {
        const Window box = user.find_shown("vxlini");
        ASSERT_NE(box, 0u);
        XClassHint hint{};
        if (XGetClassHint(user.display(), box, &hint) != 0) {
            made_by = hint.res_class != nullptr ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        ASSERT_TRUE(user.return_on(box));
    });
    vx_ws_message_box("Window cannot be created: 11", "vxlini");
    u.join();
    EXPECT_EQ(u.failed(), "");
    EXPECT_NE(made_by, "");
    EXPECT_NE(made_by, "vxlbox");
    EXPECT_STREQ(vx_ws_last_message_text(), "Window cannot be created: 11");
}

// ---- Ends of the process (in child processes, before GTK is loaded) -----------------------

TEST(X11DialogsEnds, TheCloseBoxAndQuitEndTheProcessOrReturn)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    struct Case {
        const char *name;
        int close_option;
        bool quit;  // the Quit button, else the close box
        int expect; // exit code; 7 when wgfin returned
    };
    const Case cases[] = {
        {"close box", 0, false, 0},
        {"close box with CLOS OK", 1, false, 7},
        {"Quit with CLOS OK", 1, true, 0},
    };
    if (gtk_started()) GTEST_SKIP() << "GTK runs in this process already";
    for (const Case &c : cases) {
        const ChildResult r = run_child([&c] {
            set_title(u"Ends");
            const int m = wgini("VERT");
            context()->widget_entries[m - 1].value2.i = c.close_option;
            const int quit = wgquit(m);
            UserThread u([&](User &user) {
                if (c.quit) {
                    // A click can be lost while GTK has not yet seen the
                    // pointer enter the button (a loaded machine): click
                    // again until Quit ends the process.
                    for (int k = 0; k < 40; ++k) {
                        user.click(quit);
                        std::this_thread::sleep_for(250ms);
                    }
                    return;
                }
                const Window w = user.find_shown("Ends");
                Rect d;
                ASSERT_NE(w, 0u);
                ASSERT_TRUE(user.rect(m, &d));
                user.drive().close(w);
            });
            wgfin();
            u.join();
            return 7;
        });
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.exit_code, c.expect) << c.name;
    }
}

// A widget plug-in that cannot be used (no shared object, of another
// interface version, or one that leaves calls unset) is refused as the
// window plug-in is: the headless toolkit serves, after one box that says
// why, and the refused plug-in is never started.
TEST(X11DialogsEnds, ARefusedPluginLeavesTheHeadlessToolkitWithOneBox)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (gtk_started()) GTEST_SKIP() << "GTK runs in this process already";
    const struct Case {
        const char *name;
        const char *plugin;  // the file to use as libvexlar-gtk.so; null: one that is no shared object
        const char *why;     // in the box, after the file's name
    } cases[] = {
        {"damaged", nullptr, "cannot load "},
        {"of another version", VEXLAR_STALE_WIDGET_PLUGIN_FILE, "the widget plug-in is of interface version "},
        {"calls unset", VEXLAR_INCOMPLETE_WIDGET_PLUGIN_FILE, "the widget plug-in leaves the call metrics unset ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run_child([&c] {
            char dir[] = "/tmp/vexlar-gtk-XXXXXX";
            if (mkdtemp(dir) == nullptr) return 3;
            const std::string folder = dir;
            // The X11 plug-in of the build beside the widget plug-in.
            if (symlink(VEXLAR_X11_PLUGIN_FILE, (folder + "/libvexlar-x11.so").c_str()) != 0) return 4;
            if (c.plugin == nullptr) std::ofstream(folder + "/libvexlar-gtk.so") << "not a plug-in";
            else if (symlink(c.plugin, (folder + "/libvexlar-gtk.so").c_str()) != 0) return 4;
            setenv("VEXLAR_PLUGIN_DIR", dir, 1);
            const int m = wgini("VERT");
            wglab(m, "label");
            const bool headless = std::strcmp(vx_tk()->name, "headless") == 0;
            const std::vector<VxBoxRecord> boxes = vx_tkh_boxes();
            wgfin();
            run(("rm -rf " + folder).c_str());
            if (!headless) return 5;
            for (const VxBoxRecord &box : boxes) std::printf("box: %s\n", box.text.c_str());
            return 0;
        });
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        const std::string box = "box: The widget plug-in libvexlar-gtk.so cannot be used (" + std::string(c.why);
        EXPECT_EQ(r.out.rfind(box, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one box\n" << r.out;
    }
}

// ---- A box before any dialog (a suite of its own: its process has not used the display) ----

// A widget routine's error before any dialog or window is the process's
// first use of the display: the toolkit is opened for its box as for a
// dialog, so the box is shown there, titled with the routine, and the
// routine waits for its answer; its text goes to standard error as well.
TEST(X11DialogsFirstUse, WidgetErrorsBeforeAnyDialogAreShownOnTheDisplay)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (gtk_started()) GTEST_SKIP() << "GTK runs in this process already";
    testing::internal::CaptureStderr();
    UserThread u([](User &user) {
        for (const char *routine : {"itmstr", "wglab"}) {
            const Window box = user.find_shown(routine, 60000);
            ASSERT_NE(box, 0u) << routine;
            ASSERT_TRUE(user.return_on(box));
        }
    });
    char *item = itmstr("a|b", 5);
    wglab(1, "label");
    u.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(u.failed(), "");
    EXPECT_EQ(item, nullptr);
    EXPECT_TRUE(gtk_started());
    EXPECT_NE(said.find("itmstr: >>>> Not allowed index!\n"), std::string::npos) << said;
    EXPECT_NE(said.find("wglab: >>>> No call between wgini and wgfin!\n"), std::string::npos) << said;
}

// ---- The lost display (the server is killed; last in its process) --------------------------

TEST(X11DialogsLost, WgfinReturnsAndTheNextDialogIsHeadlessAfterOneBox)
{
    const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
    if (std::getenv("DISPLAY") == nullptr || pid == nullptr) GTEST_SKIP() << "no display of our own";
    delglb();
    const int m = wgini("VERT");
    const int text = wgtxt(m, "before");
    UserThread u([&](User &user) {
        ASSERT_TRUE(user.click(text));
        const KeyCode end = XKeysymToKeycode(user.display(), XK_End);
        XTestFakeKeyEvent(user.display(), end, True, CurrentTime);
        XTestFakeKeyEvent(user.display(), end, False, CurrentTime);
        XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), XK_x), True, CurrentTime);
        XTestFakeKeyEvent(user.display(), XKeysymToKeycode(user.display(), XK_x), False, CurrentTime);
        user.drive().sync();
        std::this_thread::sleep_for(300ms);
    }, [pid] { ::kill(std::atoi(pid), SIGKILL); });
    wgfin();
    u.join();
    EXPECT_EQ(context()->widget_level, 0);
    // The values the toolkit reported last.
    EXPECT_EQ(saved_text(text), u"beforex");
    vx_tkh_clear_boxes();
    const int again = wgini("VERT");
    EXPECT_GT(again, 0);
    EXPECT_STREQ(vx_tk()->name, "headless");
    const std::vector<VxBoxRecord> boxes = vx_tkh_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Display lost");
    wgfin();
    EXPECT_EQ(context()->widget_level, 0);
}

// ---- Scrolling dialogs and the background picture --------------------------------------

TEST_F(X11Dialogs, AScrollingDialogKeepsItsSizeAndShowsTheBackgroundPicture)
{
    // A 2 x 2 picture of one colour, 24 bits (rows padded to 8 bytes).
    const std::string path = ::testing::TempDir() + "x11_dialog_backdrop.bmp";
    std::vector<uint8_t> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                0,   0,   1,  0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    bmp.resize(54, 0);
    for (int row = 0; row < 2; ++row) {
        for (int px = 0; px < 2; ++px) bmp.insert(bmp.end(), {90, 40, 200});  // B, G, R
        bmp.insert(bmp.end(), {0, 0});
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
    swgopt(path.c_str(), "BACK");
    swgtyp("SCRO", "MAIN");
    swgsiz(300, 200);
    set_title(u"scrolling");
    const int m = wgini("VERT");
    ASSERT_STREQ(vx_tk()->name, "gtk") << vx_tk_choice_reason();
    for (int k = 0; k < 40; ++k) wglab(m, "line");
    reawgt();
    swgtyp("NOSC", "MAIN");
    User user;
    Rect client;
    ASSERT_TRUE(user.rect(m, &client));
    // The window keeps the size asked for; the content is far taller.
    EXPECT_EQ(client.width, 300);
    EXPECT_EQ(client.height, 200);
    EXPECT_GT(context()->widget_extent_y, 40 * context()->widget_char_height);
    const Window w = user.find_shown("scrolling");
    ASSERT_NE(w, 0u);
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(user.drive().geometry(w, &wx, &wy, &ww, &wh));
    // Right of the column of labels, above the scroll bar: the picture.
    const int px = client.x - wx + 3 * client.width / 4, py = client.y - wy + 2;
    bool shown = false;
    x11_drive::Picture pic;
    for (int tries = 0; tries < 100 && !shown; ++tries) {
        doevnt();
        pic = user.drive().grab(w);
        if (px < pic.width && py < pic.height) {
            const uint8_t *p = &pic.rgb[(static_cast<std::size_t>(py) * pic.width + px) * 3];
            shown = p[0] == 200 && p[1] == 40 && p[2] == 90;
        }
        if (!shown) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(shown) << "pixel at " << px << ", " << py << " of " << pic.width << " x " << pic.height;
    std::remove(path.c_str());
}

// ---- Own colours -------------------------------------------------------------------------------

namespace {

// How many pixels of a root rectangle lie within tol of 0xRRGGBB in each
// channel.
int near_pixels(Display *d, const Rect &r, uint32_t rgb, int tol = 24)
{
    XImage *img = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (img == nullptr) return -1;
    const int want[3] = {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
    int n = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const int got[3] = {int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF};
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(got[c] - want[c]) <= tol;
            n += near ? 1 : 0;
        }
    XDestroyImage(img);
    return n;
}

} // namespace

TEST_F(X11Dialogs, OwnColoursReachTheControls)
{
    // A blue dialog; then blue backgrounds, red text, and widgets of the
    // theme's colours.
    swgclr(0, 0, 1, "BACK");
    const int m = wgini("VERT");
    swgclr(0, 0, 0, "RESE");
    swgclr(0, 0, 1, "BACK");
    const int label = wglab(m, "blue label");
    const int push = wgpbut(m, "blue button");
    const int text = wgtxt(m, "blue field");
    swgclr(0, 0, 0, "RESE");
    swgclr(1, 0, 0, "FORE");
    const int red = wglab(m, "HHHH MMMM red");
    const int red_push = wgpbut(m, "HHHH MMMM red");
    swgclr(0, 0, 0, "RESE");
    const int plain = wglab(m, "HHHH MMMM plain");
    const int plain_push = wgpbut(m, "plain");
    reawgt();
    User user;
    ASSERT_TRUE(user.ok());
    Rect d;
    ASSERT_TRUE(user.rect(m, &d));
    struct Case {
        const char *name;
        int id;
        uint32_t rgb;
        double least;  // share of the widget's pixels, at least
        double most;   // and at most
    };
    const Case cases[] = {
        {"label background", label, 0x0000FF, 0.8, 1.0},
        {"button background", push, 0x0000FF, 0.5, 1.0},
        {"field background", text, 0x0000FF, 0.5, 1.0},
        {"label text", red, 0xFF0000, 0.005, 0.5},
        {"button text", red_push, 0xFF0000, 0.005, 0.5},
        // (A blue neighbour's shadow may reach a row in.)
        {"the theme's label keeps red off", plain, 0xFF0000, 0.0, 0.02},
        {"the theme's button keeps blue off", plain_push, 0x0000FF, 0.0, 0.02},
    };
    // Drawn some time after it is shown.
    Rect first;
    ASSERT_TRUE(user.rect(label, &first));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (near_pixels(user.display(), first, 0x0000FF) < first.width * first.height / 2 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(200ms);
    for (const Case &c : cases) {
        Rect r;
        ASSERT_TRUE(user.rect(c.id, &r)) << c.name;
        const double share = double(near_pixels(user.display(), r, c.rgb)) / (r.width * r.height);
        EXPECT_GE(share, c.least) << c.name;
        EXPECT_LE(share, c.most) << c.name;
    }
    // The dialog's own background shows between the widgets: the strip
    // below the first label.
    Rect gap{d.x + 1, first.y + first.height, d.width - 2, 2};
    EXPECT_EQ(near_pixels(user.display(), gap, 0x0000FF), gap.width * gap.height);
}

namespace {

// The first and the last row of a root rectangle that hold a pixel of dark
// text (each channel below 100), -1 and -1 without one.
std::pair<int, int> ink_rows(Display *d, const Rect &r)
{
    XImage *img = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (img == nullptr) return {-1, -1};
    int first = -1, last = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    XDestroyImage(img);
    return {first, last};
}

} // namespace

// A push button's caption stands in the middle of the button's rectangle
// as the layout gives it, with none of its glyphs cut off at the edges:
// the descenders of "Apply" and "gjpqy", the accents above capitals, and
// both at once.
TEST_F(X11Dialogs, PushButtonCaptionsStandWholeInTheMiddle)
{
    const int m = wgini("VERT");
    const struct {
        const char *caption;
        int id;
        bool spans_cell;  // reaches from the top of the cell to its bottom
    } cases[] = {
        {"Apply", wgpbut(m, "Apply"), false},
        {"gjpqy", wgpbut(m, "gjpqy"), false},
        {"accents above", wgpbut(m, "\xC9\xC2\xC5\xD6"), false},
        {"both", wgpbut(m, "\xC9gy"), true},
    };
    reawgt();
    User user;
    ASSERT_TRUE(user.ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        Rect r;
        ASSERT_TRUE(user.rect(c.id, &r));
        // Black until the dialog is first drawn.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (near_pixels(user.display(), r, 0xFFFFFF, 80) < r.width * r.height / 2 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(100ms);
        const std::pair<int, int> ink = ink_rows(user.display(), r);
        ASSERT_GE(ink.first, 0) << "drawn";
        // Nothing under the two-pixel border, and as much room above as
        // below a caption as high as the font's cell.
        EXPECT_GE(ink.first, 2);
        EXPECT_LE(ink.second, r.height - 3);
        if (c.spans_cell) EXPECT_LE(std::abs(ink.first - (r.height - 1 - ink.second)), 1);
    }
}

// ---- Floods and a hop cut short ------------------------------------------------------------------

namespace {
std::atomic<int> g_changes{0};
void changed(int) { ++g_changes; }
} // namespace

// 10,000 keys typed as fast as XTest sends them: each one calls back once,
// in order. In each group of seventeen keys the first digit stays and
// eight letters are typed and rubbed out again, so that a key taken out of order
// shows in the text (a BackSpace before its letter takes the digit).
TEST_F(X11Dialogs, AFloodOfKeysArrivesInOrderAndOnce)
{
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    ctx->widget_text_callback = 1;  // CHAN
    const int text = wgtxt(m, "");
    swgcbk(text, changed);
    g_changes = 0;
    reawgt();
    User user;
    ASSERT_TRUE(user.ok());
    ASSERT_TRUE(user.click(text));
    Display *dpy = user.display();
    const KeyCode back = XKeysymToKeycode(dpy, XK_BackSpace);
    KeyCode digits[10], letters[8];
    for (int i = 0; i < 10; ++i) digits[i] = XKeysymToKeycode(dpy, XK_0 + i);
    for (int i = 0; i < 8; ++i) letters[i] = XKeysymToKeycode(dpy, XK_a + i);
    const int keys = 10000;
    std::string expect;
    int sent = 0;
    const auto press = [&](KeyCode k) {
        XTestFakeKeyEvent(dpy, k, True, CurrentTime);
        XTestFakeKeyEvent(dpy, k, False, CurrentTime);
        ++sent;
    };
    for (int g = 0; sent < keys; ++g) {
        press(digits[g % 10]);
        expect += char('0' + g % 10);
        for (int k = 0; k < 8 && sent + 2 <= keys; ++k) {
            press(letters[k]);
            press(back);
        }
        if (g % 64 == 0) XFlush(dpy);
        // The script takes what has come meanwhile.
        if (g % 256 == 0) doevnt();
    }
    user.drive().sync();
    ASSERT_EQ(sent, keys);
    VxWidget *w = ctx->widget_windows[text - 1];
    const auto read = [&] {
        std::string got(expect.size() + 16, '\0');
        vx_tk()->get_text(w, got.data(), static_cast<int32_t>(got.size()));
        got.resize(std::strlen(got.c_str()));
        return got;
    };
    // GTK takes a few hundred keys a second here under the sanitizers, far
    // fewer with every core busy: wait as long as keys keep coming.
    bool arrived = false;
    for (int before = -1; !arrived && g_changes > before;) {
        before = g_changes;
        arrived = pump_until([&] { return g_changes >= keys; });
    }
    EXPECT_TRUE(arrived) << g_changes << " of " << keys << " changes";
    // Nothing more comes after the last one.
    for (int i = 0; i < 20; ++i) {
        doevnt();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(g_changes, keys);
    EXPECT_FALSE(vx_ws_has_input());
    const std::string got = read();
    EXPECT_EQ(got.size(), expect.size());
    EXPECT_TRUE(got == expect) << "first difference at "
                               << (std::mismatch(got.begin(), got.end(), expect.begin(), expect.end()).first -
                                   got.begin());
}

// The display goes while a call waits on the toolkit thread (a message box
// is up): the call comes back with the box's default answer and later
// calls return at once, without a hang. In a suite of its own: the server
// is killed.
TEST(X11DialogsLostHop, ACallWaitingWhenTheDisplayGoesReturns)
{
    const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
    if (std::getenv("DISPLAY") == nullptr || pid == nullptr) GTEST_SKIP() << "no display of our own";
    delglb();
    const int m = wgini("VERT");
    const int label = wglab(m, "label");
    reawgt();
    ASSERT_STREQ(vx_tk()->name, "gtk");
    std::atomic<bool> done{false};
    std::atomic<int32_t> answer{-1};
    std::thread caller([&] {
        answer = vx_tk()->message_box("Go on?", "Cut short", VX_BOX_YES_NO_CANCEL);
        done = true;
    });
    {
        User user;
        ASSERT_TRUE(user.ok());
        ASSERT_NE(user.find_shown("Cut short"), 0u);
    }
    ::kill(std::atoi(pid), SIGKILL);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    if (!done) {
        // A hung hop would hold the process for ever.
        ADD_FAILURE() << "the waiting call did not come back";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    caller.join();
    EXPECT_EQ(answer, VX_ANSWER_YES);
    // Later calls do not wait: a setter, a box and the toolkit's state.
    const auto before = std::chrono::steady_clock::now();
    VxWidget *w = context()->widget_windows[label - 1];
    vx_tk()->set_text(w, "after");
    EXPECT_EQ(vx_tk()->message_box("Again?", "Cut short", VX_BOX_OK), VX_ANSWER_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // The open dialog ends as by its close box.
    context()->widget_entries[m - 1].value2.i = 1;
    wgfin();
    EXPECT_EQ(context()->widget_level, 0);
}

// ---- Tables --------------------------------------------------------------------------

namespace {

class X11DialogsTables : public X11Dialogs {};

std::atomic<int> g_cell_calls{0};
std::atomic<int> g_cell_last{0};
void cell_called(int, int row, int col)
{
    g_cell_last = row * 10 + col;
    ++g_cell_calls;
}

} // namespace

TEST_F(X11DialogsTables, TypedCellsAndTabComeBackThroughGwgtbl)
{
    g_cell_calls = 0;
    swgopt("ON", "EDIT");
    const int m = wgini("VERT");
    const int t = wgtbl(m, 2, 2);
    ASSERT_GT(t, 0);
    swgcb2(t, cell_called);
    reawgt();
    const auto *r = static_cast<const TableRecord *>(context()->widget_entries[t - 1].value.p);
    vx_tk()->focus(r->cells[0]->window);
    User user;
    ASSERT_TRUE(user.ok());
    Rect table;
    ASSERT_TRUE(user.rect(t, &table));
    const KeySym digits[4] = {XK_1, XK_2, XK_3, XK_4};
    const int cells[4] = {11, 12, 21, 22};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(user.key(digits[k]));
        ASSERT_TRUE(pump_until([&] { return g_cell_calls == k + 1; })) << k;
        EXPECT_EQ(g_cell_last, cells[k]);
        if (k == 3) break;
        // Tab goes to the next cell through the library; its focus is set
        // once the note is handled.
        ASSERT_TRUE(user.key(XK_Tab));
        pump_for(300ms);
    }
    double values[4] = {0, 0, 0, 0};
    gwgtbl(t, values, 4, 0, "RTAB");
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1, 2, 3, 4}));
    // Shift+Tab goes back a cell.
    ASSERT_TRUE(user.key(XK_Tab, true));
    pump_for(300ms);
    ASSERT_TRUE(user.key(XK_9));
    // The focus given by the library selects the cell's text: typing
    // replaces it (the selection goes, then the digit comes: two changes).
    ASSERT_TRUE(pump_until([&] { return gwgtbi(t, 2, 1) == 9; }));
    pump_for(100ms);
    EXPECT_GE(g_cell_calls, 5);
    EXPECT_EQ(g_cell_last, 21);
}
