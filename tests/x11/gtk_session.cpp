/*
 * Gives the GTK tests a common environment and lets them run a dialog from the test's own thread.
 * A static initialiser sets the variables and the trace path at program start. The pump functions
 * then call doevnt at short intervals, and close_open_dialogs ends what the calling thread's
 * widget context still holds open.
 */
#include "x11/gtk_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace x11_gtk {

const std::string &trace_path()
{
    // Built once, on the first call, so a child forked afterwards keeps its parent's pid in the
    // path.
    static const std::string path = [] {
        const char *base = std::getenv("TMPDIR");
        return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vexlar-ui-trace-" +
               std::to_string(getpid());
    }();
    return path;
}

WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

std::streamoff trace_size()
{
    struct stat st;
    return ::stat(trace_path().c_str(), &st) == 0 ? st.st_size : 0;
}

bool pump_until(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // pred is tested before the clock, so a condition met by the last pump counts even past the
    // limit.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        doevnt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void pump_for(std::chrono::milliseconds span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        doevnt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void close_open_dialogs()
{
    for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) {
        WidgetContext *ctx = context();
        // Ids count from 1, entries from 0: at level 1 with main id 1, m is 0.
        const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
        ctx->widget_entries[m].value2.i = 1;
        // Posted before wgfin, which would otherwise wait for a user.
        vx_ws_post(VxEvent{ctx->widget_ws_windows[m], VxEventKind::Close, 0, 0, 0});
        wgfin();
    }
}

namespace {
// GTK's environment, pinned before the plug-in loads (ctest sets the same).
const bool g_environment = [] {
    setenv("GTK_THEME", "Adwaita", 0);
    setenv("GDK_SCALE", "1", 0);
    setenv("GDK_DPI_SCALE", "1", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    setenv("FONTCONFIG_FILE", VEXLAR_TEST_FONTCONFIG, 0);
    // Overwrites an inherited value, since the path is this process's own.
    setenv("VEXLAR_UI_TRACE", trace_path().c_str(), 1);
    // The trace goes with the test program.
    std::atexit([] { std::remove(trace_path().c_str()); });
    return true;
}();
}  // namespace

}  // namespace x11_gtk
