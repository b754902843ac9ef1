// The window driver of the tests itself: it keeps the X errors of its own
// connections to itself, and without a display it says so and finds
// nothing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "support/x11_drive.h"

namespace {

int g_errors = 0;
int count_errors(Display *, XErrorEvent *)
{
    ++g_errors;
    return 0;
}

} // namespace

// A program's own connection keeps its handler while drivers live (nested
// ones too), the drivers' failed requests never reach it, and the handler
// is the process's again once the last driver has ended.
TEST(X11Drive, OtherConnectionsKeepTheirErrorHandler)
{
    const XErrorHandler before = XSetErrorHandler(count_errors);
    Display *mine = XOpenDisplay(nullptr);
    ASSERT_NE(mine, nullptr);
    // A window that no longer exists: every request on it fails.
    const Window gone = XCreateSimpleWindow(mine, DefaultRootWindow(mine), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(mine, gone);
    XSync(mine, False);
    {
        x11_drive::Driver outer;
        ASSERT_TRUE(outer.ok());
        {
            x11_drive::Driver inner;
            ASSERT_TRUE(inner.ok());
            EXPECT_EQ(inner.title(gone), "");
            inner.sync();
        }
        EXPECT_EQ(outer.title(gone), "");
        outer.sync();
        EXPECT_EQ(g_errors, 0);
        XMapWindow(mine, gone);
        XSync(mine, False);
        EXPECT_EQ(g_errors, 1);
    }
    XMapWindow(mine, gone);
    XSync(mine, False);
    EXPECT_EQ(g_errors, 2);
    EXPECT_EQ(XSetErrorHandler(before), count_errors);
    XCloseDisplay(mine);
}

// A toolkit in the same process swaps the process's handler for its error
// traps and puts back the one it saw, which can drop the drivers' handler
// while a driver lives: the driver's failed requests still reach no
// handler (Xlib's default one would end the process).
TEST(X11Drive, ItsErrorsStayItsOwnWhenTheHandlerIsSwapped)
{
    g_errors = 0;
    const XErrorHandler before = XSetErrorHandler(count_errors);
    {
        x11_drive::Driver d;
        ASSERT_TRUE(d.ok());
        const Window gone = XCreateSimpleWindow(d.display(), DefaultRootWindow(d.display()), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(d.display(), gone);
        d.sync();
        // What a toolkit's trap does behind the driver's back.
        XSetErrorHandler(count_errors);
        EXPECT_EQ(d.title(gone), "");
        d.sync();
        EXPECT_EQ(g_errors, 0);
    }
    XSetErrorHandler(before);
}

TEST(X11Drive, NoDisplayFindsNothing)
{
    const char *display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    // No server listens there.
    setenv("DISPLAY", ":65000", 1);
    testing::internal::CaptureStderr();
    {
        x11_drive::Driver d;
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.find("VEXLAR 1", 50), 0u);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    if (display != nullptr) setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_NE(said.find("x11_drive: cannot open display \":65000\""), std::string::npos) << said;
}
