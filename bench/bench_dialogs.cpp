/* Dialogs through the GTK toolkit plug-in under a display (run it under
 * tests/support/with_xvfb.sh with the environment of the x11 tests). The
 * yardsticks are plain GTK programs measured on this machine (load 8 to 15):
 *   - start-up, the first wgini until its window is shown: gtk_init took
 *     0.40 s (goal: at most 50 ms more);
 *   - 500 labels and 500 text fields, wgini until the picture is drawn
 *     after reawgt: the same widgets in a GtkFixed took 0.55 s (goal: at
 *     most 1.5 times);
 *   - a click sent through XTest until the C callback runs on the script's
 *     thread: GTK's own "clicked" came after a median 0.33 ms, p99 1.5 ms
 *     (goals: median at most 1 ms, p99 at most 5 ms). bench_gtk_click
 *     measures that yardstick again, to be run beside this one under the
 *     same load;
 *   - the hop of a setter from the library thread to the toolkit thread
 *     and back (goal: median at most 50 us).
 *
 * Usage: bench_dialogs [CLICKS [HOPS]] */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

std::string g_trace;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The newest rectangle of each widget in the trace.
std::map<int, Rect> read_trace()
{
    std::map<int, Rect> seen;
    std::ifstream in(g_trace);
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

bool wait_traced(int id, Rect *out, double seconds = 30)
{
    const double until = now() + seconds;
    while (now() < until) {
        const std::map<int, Rect> seen = read_trace();
        if (auto it = seen.find(id); it != seen.end()) {
            if (out != nullptr) *out = it->second;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

// The position and size of the next widget of a FORM dialog.
void place(int x, int y, int width, int height)
{
    WidgetContext *ctx = context();
    ctx->widget_x = x;
    ctx->widget_y = y;
    ctx->widget_size_x = width;
    ctx->widget_size_y = height;
    ctx->widget_position_set = 1;
    ctx->widget_size_set = 1;
}

std::atomic<int> g_clicks{0};
std::atomic<double> g_clicked_at{0};
void clicked(int)
{
    g_clicked_at = now();
    ++g_clicks;
}

void click(Display *d, const Rect &r)
{
    XTestFakeMotionEvent(d, DefaultScreen(d), r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XFlush(d);
}

} // namespace

int main(int argc, char **argv)
{
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 200;
    const int hops = argc > 2 ? std::atoi(argv[2]) : 20000;
    g_trace = "/tmp/vexlar-bench-trace-" + std::to_string(getpid());
    setenv("VEXLAR_UI_TRACE", g_trace.c_str(), 1);
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no display: run under tests/support/with_xvfb.sh\n");
        return 77;
    }

    // ---- Start-up: the first dialog until its window is shown ----
    const double t0 = now();
    int m = wgini("VERT");
    const int push = wgpbut(m, "push");
    const int ok = wgok(m);
    reawgt();
    Rect push_rect, ok_rect;
    if (!wait_traced(push, &push_rect) || !wait_traced(ok, &ok_rect)) {
        std::printf("the dialog was not shown (toolkit: %s)\n", vx_tk()->name);
        return 1;
    }
    const double startup = now() - t0;
    std::printf("start-up, first wgini to the shown window: %.3f s (toolkit %s; goal 0.45 s)\n", startup,
                vx_tk()->name);

    // ---- Clicks until the callback runs on the script's thread ----
    swgcbk(push, clicked);
    std::vector<double> latencies;
    std::thread user([&] {
        Display *d = XOpenDisplay(nullptr);
        if (d == nullptr) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < clicks; ++i) {
            const int before = g_clicks.load();
            const double sent = now();
            click(d, push_rect);
            const double until = sent + 2;
            while (g_clicks.load() == before && now() < until) std::this_thread::yield();
            if (g_clicks.load() != before) latencies.push_back(g_clicked_at.load() - sent);
            // Apart from each other, so that no two make a double click.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        click(d, ok_rect);
        XCloseDisplay(d);
    });
    wgfin();
    user.join();
    std::printf("click to the C callback: median %.3f ms, p99 %.3f ms over %zu (goals 1 ms, 5 ms)\n",
                1e3 * percentile(latencies, 0.5), 1e3 * percentile(latencies, 0.99), latencies.size());

    // ---- 500 labels and 500 text fields ----
    const double t1 = now();
    m = wgini("FORM");
    int last = 0;
    for (int i = 0; i < 500; ++i) {
        const int column = i % 10, row = i / 10;
        char text[32];
        std::snprintf(text, sizeof text, "label %d", i);
        place(10 + column * 120, 10 + row * 40, 55, 18);
        wglab(m, text);
        place(70 + column * 120, 10 + row * 40, 55, 24);
        last = wgtxt(m, "text");
    }
    reawgt();
    const bool drawn = wait_traced(last, nullptr);
    const double many = now() - t1;
    std::printf("500 labels and 500 text fields, wgini to the drawn picture: %.3f s%s (raw GTK 0.55 s; goal 0.83 s)\n",
                many, drawn ? "" : " (not seen drawn)");

    // ---- The hop to the toolkit thread and back ----
    VxWidget *w = context()->widget_windows[last - 1];
    std::vector<double> hop;
    hop.reserve(static_cast<std::size_t>(hops));
    for (int i = 0; i < hops; ++i) {
        const double a = now();
        vx_tk()->set_enabled(w, true);
        hop.push_back(now() - a);
    }
    std::printf("toolkit hop, a setter and back: median %.1f us, p99 %.1f us over %d (goal: median 50 us)\n",
                1e6 * percentile(hop, 0.5), 1e6 * percentile(hop, 0.99), hops);

    // The dialog ends as by its close box with CLOS OK.
    const int main_index = m - 1;
    context()->widget_entries[main_index].value2.i = 1;
    vx_ws_post(VxEvent{context()->widget_ws_windows[main_index], VxEventKind::Close, 0, 0, 0});
    wgfin();
    std::remove(g_trace.c_str());
    return 0;
}
