// The ready-made dialogs on an X server through the GTK plug-in (one
// process and one Xvfb for the suite): message boxes answered with Return
// and Escape, the text and list dialogs driven by XTest (typing, Return,
// Escape, OK and Cancel), a ready-made dialog opened from a running
// dialog's callback, and the file dialog's title.
//
// The script's thread sits in the ready-made dialog's own loop while a
// user thread drives the display from a connection of its own, finding the
// widgets in the plug-in's trace (VEXLAR_UI_TRACE).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/x11_drive.h"
#include "x11/gtk_session.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

using x11_gtk::context;
using x11_gtk::Rect;
using x11_gtk::trace_path;
using x11_gtk::pump_until;

// The newest rectangle of widget id in the trace, waiting for it.
bool traced(int id, Rect *out)
{
    const auto until = std::chrono::steady_clock::now() + 10s;
    do {
        std::ifstream in(trace_path());
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            int got;
            std::string kind;
            Rect r;
            if (s >> got >> kind >> r.x >> r.y >> r.width >> r.height && got == id && r.width > 0) {
                *out = r;
                found = true;
            }
        }
        if (found) return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// The user's part runs on a thread of its own while the script's thread
// is in a ready-made dialog. A user that fails cannot end that dialog: the
// process ends after a grace time instead of hanging the run.
class User {
public:
    explicit User(std::function<bool(x11_drive::Driver &)> body)
        : thread_([this, body] {
              x11_drive::Driver d;
              const bool ok = d.ok() && body(d);
              if (ok) return;
              for (int i = 0; i < 300 && !answered_; ++i) std::this_thread::sleep_for(10ms);
              if (answered_) {
                  failed_ = true;
                  return;
              }
              std::fprintf(stderr, "the user's steps failed and the dialog is still up\n");
              std::fflush(nullptr);
              _exit(1);
          })
    {
    }
    // Called once the dialog has returned.
    bool done()
    {
        answered_ = true;
        thread_.join();
        return !failed_;
    }

private:
    std::atomic<bool> answered_{false}, failed_{false};
    std::thread thread_;
};

Window root_of(x11_drive::Driver &d) { return DefaultRootWindow(d.display()); }

bool steps(x11_drive::Driver &d, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        if (!d.step(root_of(d), line)) {
            ADD_FAILURE() << "step " << line;
            return false;
        }
    return true;
}

// A key over the shown window of that title (found by WM_NAME).
// Whether a window of the title is still shown at the end of the time.
bool stays_up(x11_drive::Driver &d, const std::string &title, std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        const Window w = d.find(title, 0);
        XWindowAttributes a;
        if (w == 0 || !XGetWindowAttributes(d.display(), w, &a) || a.map_state != IsViewable) return false;
        if (std::chrono::steady_clock::now() >= until) return true;
        std::this_thread::sleep_for(20ms);
    }
}

bool key_in(x11_drive::Driver &d, const std::string &title, const std::string &key)
{
    const Window w = d.find(title);
    if (w == 0) {
        ADD_FAILURE() << "no window " << title;
        return false;
    }
    // GTK shows and focuses the box's default button a moment after the
    // window appears, and on a loaded machine a file chooser can take
    // seconds more: a key that came too early is lost, so it is pressed
    // again for as long as the window stays up.
    for (int k = 0; k < 20; ++k) {
        std::this_thread::sleep_for(300ms);
        if (!d.step(w, "key " + key)) return false;
        if (!stays_up(d, title, 1500ms)) return true;
    }
    ADD_FAILURE() << "the window " << title << " stays up";
    return false;
}

class X11Ready : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        delglb();
        // Each case finds its widgets by id from a fresh trace: the ids of
        // the three entries repeat from dialog to dialog.
        if (FILE *f = std::fopen(trace_path().c_str(), "w")) std::fclose(f);
        swgtit("Ready");
    }
    void TearDown() override
    {
        x11_gtk::close_open_dialogs();
        delglb();
    }
};

// The newest rectangle of a table's cell (item from 0) in the trace.
bool traced_cell(int id, int item, Rect *out)
{
    std::ifstream in(trace_path());
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        int got, got_item;
        Rect r;
        if (s >> kind >> got >> got_item >> r.x >> r.y >> r.width >> r.height && kind == "cell" && got == id &&
            got_item == item) {
            *out = r;
            found = true;
        }
    }
    return found;
}

// The shown top-level window of that title (the library keeps a hidden
// window of the dialog's title too).
Window shown_window(Display *d, const std::string &title)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n && found == 0; ++i) {
            XWindowAttributes a;
            char *name = nullptr;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                XFetchName(d, children[i], &name) && name != nullptr && title == name)
                found = children[i];
            if (name != nullptr) XFree(name);
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

// A property of 32-bit items (as longs).
std::vector<long> property(Display *d, Window w, const char *name)
{
    std::vector<long> out;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32)
        out.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + count);
    if (data != nullptr) XFree(data);
    return out;
}

} // namespace

TEST_F(X11Ready, MessageBoxesAnswerReturnWithTheirDefaultAndEscape)
{
    struct Case {
        const char *name;
        int def;          // dwgbut's default; -1 msgbox
        const char *key;
        int result;       // dwgbut's answer
    } cases[] = {
        {"msgbox Return", -1, "RETURN", 0},
        {"msgbox Escape", -1, "ESCAPE", 0},
        {"Yes by default", 1, "RETURN", 1},
        {"No by default", 0, "RETURN", 0},
        {"Escape on Yes", 1, "ESCAPE", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = std::string("Box ") + c.name;
        swgtit(title.c_str());
        User user([&](x11_drive::Driver &d) { return key_in(d, title, c.key); });
        if (c.def < 0) dwgmsg("One|two|three");
        else EXPECT_EQ(dwgbut("Go on?", c.def), c.result);
        EXPECT_TRUE(user.done());
    }
}

TEST_F(X11Ready, TheTextDialogTakesTypingAndEndsByReturnOkEscapeAndCancel)
{
    // Outside a dialog the entries are 1 (the field), 2 (OK), 3 (Cancel).
    struct Case {
        const char *name;
        std::vector<std::string> steps;
        const char *result;
        int cancelled;
    } cases[] = {
        {"Return", {"widget 1 type \"typed 1\"", "widget 1 key RETURN"}, "typed 1", 0},
        {"OK", {"widget 1 type \"by ok\"", "widget 2 click"}, "by ok", 0},
        {"Escape", {"widget 1 type \"lost\"", "widget 1 key ESCAPE"}, "default", 1},
        {"Cancel", {"widget 1 type \"lost\"", "widget 3 click"}, "default", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (FILE *f = std::fopen(trace_path().c_str(), "w")) std::fclose(f);
        User user([&](x11_drive::Driver &d) { return steps(d, c.steps); });
        char *text = dwgtxt("First line|second line", "default");
        EXPECT_TRUE(user.done());
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.result);
        std::free(text);
        EXPECT_EQ(dwgerr(), c.cancelled);
        EXPECT_EQ(context()->widget_count, 0);
    }
}

TEST_F(X11Ready, TheListDialogGivesTheChosenItemOrItsPreselectionWhenCancelled)
{
    struct Case {
        const char *name;
        bool escape;  // else: the first row clicked, Down, OK
        int result;
        int cancelled;
    } cases[] = {{"chosen", false, 2, 0}, {"Escape", true, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (FILE *f = std::fopen(trace_path().c_str(), "w")) std::fclose(f);
        User user([&](x11_drive::Driver &d) {
            Rect list;
            if (!traced(1, &list)) return false;
            // The list opens with its third item selected and OK focused.
            if (c.escape) return steps(d, {"widget 2 key ESCAPE"});
            std::this_thread::sleep_for(200ms);
            return steps(d, {"click left " + std::to_string(list.x + list.width / 2) + " " + std::to_string(list.y + 4),
                             "widget 1 key DOWN", "widget 2 click"});
        });
        EXPECT_EQ(dwglis("Pick one", "alpha|beta|gamma|delta", 3), c.result);
        EXPECT_TRUE(user.done());
        EXPECT_EQ(dwgerr(), c.cancelled);
    }
}

// OK and Cancel of the input dialogs are both eight characters wide and
// as high as each other, and the window is the default width plus the two
// offsets wide.
TEST_F(X11Ready, OkAndCancelOfTheInputDialogsAreOneSize)
{
    const struct {
        const char *title;
        std::function<void()> run;
    } cases[] = {
        {"Text input", [] { std::free(dwgtxt("Name", "default")); }},
        {"List input", [] { dwglis("Pick one", "alpha|beta", 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        if (FILE *f = std::fopen(trace_path().c_str(), "w")) std::fclose(f);
        swgtit(c.title);
        Rect ok, cancel;
        int window_width = 0;
        User user([&](x11_drive::Driver &d) {
            if (!traced(2, &ok) || !traced(3, &cancel)) return false;
            const Window w = d.find(c.title);
            int x = 0, y = 0, h = 0;
            if (w == 0 || !d.geometry(w, &x, &y, &window_width, &h)) return false;
            return steps(d, {"widget 3 click"});
        });
        c.run();
        EXPECT_TRUE(user.done());
        EXPECT_EQ(dwgerr(), 1);
        const WidgetContext *ctx = context();
        EXPECT_EQ(ok.width, 8 * ctx->widget_char_width);
        EXPECT_EQ(cancel.width, ok.width);
        EXPECT_EQ(cancel.height, ok.height);
        EXPECT_EQ(window_width, 20 * ctx->widget_char_width + 2 * ctx->widget_left_offset);
    }
}

namespace {
std::string g_inner;
void ask_inside(int)
{
    char *t = dwgtxt("Inner", "x");
    g_inner = t != nullptr ? t : "(null)";
    std::free(t);
}
} // namespace

TEST_F(X11Ready, ATextDialogFromACallbackLeavesTheRunningDialogWorking)
{
    const int m = wgini("VERT");
    const int field = wgtxt(m, "outer");
    const int ask = wgpbut(m, "Ask");
    swgcbk(ask, ask_inside);
    wgok(m);
    // The running dialog has 4 entries: the inner dialog's are 5, 6, 7.
    User user([&](x11_drive::Driver &d) {
        return steps(d, {"widget " + std::to_string(ask) + " click", "widget 5 type \"inner text\"",
                         "widget 5 key RETURN", "widget " + std::to_string(field) + " type \"after\"",
                         "widget 4 click"});
    });
    wgfin();
    EXPECT_TRUE(user.done());
    EXPECT_EQ(g_inner, "inner text");
    char buf[257] = "";
    gwgtxt(field, buf);
    EXPECT_STREQ(buf, "after");
}

TEST_F(X11Ready, TheFileDialogShowsItsLabelAsTitle)
{
    User user([&](x11_drive::Driver &d) { return key_in(d, "Choose the data", "ESCAPE"); });
    char *name = dwgfil("Choose the data", "start.dat", "*.dat");
    EXPECT_TRUE(user.done());
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "start.dat");
    std::free(name);
    EXPECT_EQ(dwgerr(), 1);
}

// The user scrolls a table with the wheel: GTK scrolls the view, the
// library learns the thumb's position, and the grid lines it computes for
// that position still run along the cells' edges on the screen.
TEST_F(X11Ready, ATableScrolledByTheUserTellsTheLibraryAndKeepsItsGrid)
{
    swgopt("ON", "EDIT");
    swgiop(3, "TABL");
    const double narrow[2] = {5, 5};
    swgray(narrow, 2, "TABL");
    const int m = wgini("VERT");
    const int t = wgtbl(m, 12, 2);
    ASSERT_GT(t, 0);
    reawgt();
    const auto *r = static_cast<const TableRecord *>(context()->widget_entries[t - 1].value.p);
    ASSERT_EQ(r->scroll_mode, 2);
    Rect table;
    ASSERT_TRUE(pump_until([&] { return traced(t, &table); }));
    x11_drive::Driver d;
    ASSERT_TRUE(d.ok());
    XTestFakeMotionEvent(d.display(), DefaultScreen(d.display()), table.x + table.width / 3, table.y + table.height / 2,
                         CurrentTime);
    d.sync();
    std::this_thread::sleep_for(50ms);
    for (int k = 0; k < 3; ++k) {
        XTestFakeButtonEvent(d.display(), 5, True, CurrentTime);
        XTestFakeButtonEvent(d.display(), 5, False, CurrentTime);
        d.sync();
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(pump_until([&] { return r->scroll_y > 0; }));
    // Let the last wheel steps and the repaint settle.
    const auto settle = std::chrono::steady_clock::now() + 500ms;
    pump_until([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(r->scroll_x, 0);
    // A cell wholly in view: the grid line under it is black, its inside
    // is not.
    bool checked = false;
    for (int item = 0; item < r->cell_count && !checked; ++item) {
        Rect c;
        if (!traced_cell(t, item, &c) || c.y < table.y + 2 || c.y + c.height + 2 > table.y + table.height) continue;
        XImage *img = XGetImage(d.display(), DefaultRootWindow(d.display()), c.x, c.y, static_cast<unsigned>(c.width),
                                static_cast<unsigned>(c.height + 1), AllPlanes, ZPixmap);
        ASSERT_NE(img, nullptr);
        const unsigned long below = XGetPixel(img, c.width / 2, c.height) & 0xFFFFFF;
        const unsigned long inside = XGetPixel(img, c.width / 2, c.height / 2) & 0xFFFFFF;
        XDestroyImage(img);
        EXPECT_EQ(below, 0u) << "cell " << item;
        EXPECT_NE(inside, 0u) << "cell " << item;
        checked = true;
    }
    EXPECT_TRUE(checked);
}

// MENU, MINI and MAXI reach the window manager's hints of the dialog's
// window; ICON its icon.
TEST_F(X11Ready, FrameButtonsAndTheIconReachTheDialogWindow)
{
    const std::string dir = make_temp_dir();
    const std::string ico = dir + "/frame.ico";
    ASSERT_EQ(std::system(("convert -size 16x12 xc:red " + ico).c_str()), 0);
    swgtit("Framed");
    const int m = wgini("VERT");
    wglab(m, "A framed dialog");
    swgatt(m, "OFF", "MAXI");
    swgatt(m, ico.c_str(), "ICON");
    reawgt();
    x11_drive::Driver d;
    ASSERT_TRUE(d.ok());
    Window w = 0;
    ASSERT_TRUE(pump_until([&] { return (w = shown_window(d.display(), "Framed")) != 0; }));
    // flags, functions, decorations: functions 8 minimise, 16 maximise, 32
    // close; decorations 16 menu, 32 minimise, 64 maximise.
    std::vector<long> hints = property(d.display(), w, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    EXPECT_EQ(hints[1] & (8 | 16 | 32), 8 | 32);
    EXPECT_EQ(hints[2] & (16 | 32 | 64), 16 | 32);
    // Without the window menu the frame shows no buttons and cannot close.
    swgatt(m, "OFF", "MENU");
    EXPECT_TRUE(pump_until([&] {
        hints = property(d.display(), w, "_MOTIF_WM_HINTS");
        return hints.size() >= 3 && (hints[2] & (16 | 32 | 64)) == 0 && (hints[1] & 32) == 0;
    }));
    EXPECT_EQ(hints[1] & (8 | 16 | 32), 8);
    // The icon: width, height, then 0xAARRGGBB pixels.
    std::vector<long> icon;
    ASSERT_TRUE(pump_until([&] { return (icon = property(d.display(), w, "_NET_WM_ICON")).size() >= 2; }));
    EXPECT_EQ(icon[0], 16);
    EXPECT_EQ(icon[1], 12);
    ASSERT_EQ(icon.size(), 2u + 16 * 12);
    EXPECT_EQ(static_cast<unsigned long>(icon[2]) & 0xFFFFFFFFu, 0xFFFF0000u);
    std::remove(ico.c_str());
    ::rmdir(dir.c_str());
}

namespace {

// The widest shown popup window (an opened drop-down list); 0 for none.
int widest_popup(Display *d)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    int widest = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
                widest = std::max(widest, a.width);
        }
        if (children != nullptr) XFree(children);
    }
    return widest;
}

} // namespace

// The opened list of a drop-down list is as wide as swgiop DLIS asks
// (pixels below 0, characters above 0), and as the control without it.
TEST_F(X11Ready, TheOpenedDropDownListHasTheWidthAsked)
{
    const int m = wgini("VERT");
    swgiop(-300, "DLIS");
    const int pixels = wgdlis(m, "x|y|z", 1);
    swgiop(30, "DLIS");
    const int chars = wgdlis(m, "x|y|z", 1);
    swgiop(0, "DLIS");
    const int own = wgdlis(m, "x|y|z", 1);
    reawgt();
    const int cw = context()->widget_char_width;
    x11_drive::Driver d;
    ASSERT_TRUE(d.ok());
    struct Case {
        int id;
        int width;  // 0: the control's
    } cases[] = {{pixels, 300}, {chars, 30 * cw}, {own, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Rect r;
        ASSERT_TRUE(pump_until([&] { return traced(c.id, &r); }));
        ASSERT_LT(r.width, 300);
        XTestFakeMotionEvent(d.display(), DefaultScreen(d.display()), r.x + r.width / 2, r.y + r.height / 2,
                             CurrentTime);
        d.sync();
        std::this_thread::sleep_for(50ms);
        XTestFakeButtonEvent(d.display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(d.display(), 1, False, CurrentTime);
        d.sync();
        int widest = 0;
        EXPECT_TRUE(pump_until([&] { return (widest = widest_popup(d.display())) == (c.width > 0 ? c.width : r.width); }))
            << widest << " for " << (c.width > 0 ? c.width : r.width);
        const KeyCode escape = XKeysymToKeycode(d.display(), XK_Escape);
        XTestFakeKeyEvent(d.display(), escape, True, CurrentTime);
        XTestFakeKeyEvent(d.display(), escape, False, CurrentTime);
        d.sync();
        ASSERT_TRUE(pump_until([&] { return widest_popup(d.display()) == 0; }));
    }
}
