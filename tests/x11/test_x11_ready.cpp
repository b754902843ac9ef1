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
#include <X11/keysym.h>

#include <unistd.h>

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

#include "gui/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit.h"
#include "support/x11_drive.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

std::string trace_path()
{
    static const std::string path = "/tmp/vexlar-ui-trace-" + std::to_string(getpid());
    return path;
}

const bool g_environment = [] {
    setenv("GTK_THEME", "Adwaita", 0);
    setenv("GDK_SCALE", "1", 0);
    setenv("GDK_DPI_SCALE", "1", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    setenv("FONTCONFIG_FILE", VEXLAR_TEST_FONTCONFIG, 0);
    setenv("VEXLAR_UI_TRACE", trace_path().c_str(), 1);
    return true;
}();

WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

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
bool key_in(x11_drive::Driver &d, const std::string &title, const std::string &key)
{
    const Window w = d.find(title);
    if (w == 0) {
        ADD_FAILURE() << "no window " << title;
        return false;
    }
    // GTK shows and focuses the box's default button a moment after the
    // window appears.
    std::this_thread::sleep_for(300ms);
    return d.step(w, "key " + key);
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
    void TearDown() override { delglb(); }
};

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
