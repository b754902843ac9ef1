/* Lists and scales through the GTK toolkit plug-in under a display (run it
 * under tests/support/with_xvfb.sh with the environment of the x11 tests):
 *   - wglis with 100,000 items: the call itself, and from the call until
 *     the list is shown after reawgt (goal: at most 1 s);
 *   - scale callbacks a second while XTest drags the thumb back and forth
 *     (SCRO TRAC: each step of the drag calls back; reported).
 *
 * Usage: bench_gtk_widgets [ITEMS [DRAG_SECONDS]] */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string g_trace;
std::streamoff g_trace_from = 0;  // where the trace of the current dialog begins

void trace_from_here()
{
    std::ifstream in(g_trace, std::ios::ate);
    g_trace_from = in ? static_cast<std::streamoff>(in.tellg()) : 0;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

bool wait_traced(int id, Rect *out, double seconds = 30)
{
    const double until = now() + seconds;
    while (now() < until) {
        std::map<int, Rect> seen;
        std::ifstream in(g_trace);
        in.seekg(g_trace_from);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            int wid;
            std::string kind;
            Rect r;
            if (s >> wid >> kind >> r.x >> r.y >> r.width >> r.height) seen[wid] = r;
        }
        if (auto it = seen.find(id); it != seen.end() && it->second.width > 0) {
            if (out != nullptr) *out = it->second;
            return true;
        }
        doevnt();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

void end_dialog(int m)
{
    context()->widget_entries[m - 1].value2.i = 1;
    vx_ws_post(VxEvent{context()->widget_ws_windows[m - 1], VxEventKind::Close, 0, 0, 0});
    wgfin();
}

std::atomic<long> g_scrolled{0};
void scrolled(int) { ++g_scrolled; }

} // namespace

int main(int argc, char **argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const double drag_seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    g_trace = "/tmp/vexlar-bench-gtk-widgets-" + std::to_string(getpid());
    setenv("VEXLAR_UI_TRACE", g_trace.c_str(), 1);
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no display: run under tests/support/with_xvfb.sh\n");
        return 77;
    }
    // GTK started before the figures.
    int m = wgini("VERT");
    wgok(m);
    reawgt();
    end_dialog(m);

    // ---- A list of many items ----
    std::string list;
    list.reserve(static_cast<std::size_t>(items) * 8);
    for (int i = 0; i < items; ++i) {
        if (i > 0) list += '|';
        list += "item " + std::to_string(i);
    }
    trace_from_here();
    m = wgini("VERT");
    const double t0 = now();
    const int lis = wglis(m, list.c_str(), items);
    const double made = now() - t0;
    wgok(m);
    reawgt();
    const bool shown = wait_traced(lis, nullptr);
    const double total = now() - t0;
    std::printf("wglis of %d items under GTK: the call %.3f s, until shown %.3f s%s (goal 1 s; toolkit %s)\n", items,
                made, total, shown ? "" : " (not seen)", vx_tk()->name);
    end_dialog(m);

    // ---- Scale callbacks while the thumb is dragged ----
    trace_from_here();
    m = wgini("VERT");
    swgopt("TRAC", "SCRO");
    const int s = wgscl(m, "", 0, 1000, 0, 0);
    swgcbk(s, scrolled);
    wgok(m);
    reawgt();
    Rect r;
    if (!wait_traced(s, &r)) {
        std::printf("the scale was not shown\n");
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread user([&] {
        Display *d = XOpenDisplay(nullptr);
        if (d == nullptr) {
            done = true;
            return;
        }
        const int y = r.y + r.height / 2;
        XTestFakeMotionEvent(d, DefaultScreen(d), r.x + 3, y, CurrentTime);
        XSync(d, False);
        // GTK takes the press once it knows the pointer is over the bar.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        XFlush(d);
        const double until = now() + drag_seconds;
        int k = 0;
        while (now() < until) {
            // Back and forth across the bar, a pixel a step.
            const int span = r.width - 6, at = k % (2 * span);
            XTestFakeMotionEvent(d, DefaultScreen(d), r.x + 3 + (at < span ? at : 2 * span - at), y, CurrentTime);
            XFlush(d);
            ++k;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
        done = true;
    });
    const double t1 = now();
    while (!done) {
        doevnt();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double span = now() - t1;
    user.join();
    std::printf("scale callbacks while XTest drags the thumb: %.0f a second (%ld in %.2f s)\n",
                static_cast<double>(g_scrolled.load()) / span, g_scrolled.load(), span);
    end_dialog(m);
    std::remove(g_trace.c_str());
    return 0;
}
