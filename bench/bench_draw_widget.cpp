/* A 1,000,000-point curve with axes into a draw widget with scroll bars
 * whose picture is 2000 x 2000 pixels (setxid "WIDG"), shown through the
 * GTK plug-in, against the same plot in a plot window of 2000 x 2000 pixels
 * on the same display in the same run. Each plot is timed from vxlini to
 * the return of vxlfin (winmod NONE): the window's picture is then on the
 * screen (the X11 back end syncs each present), the draw widget's handed to
 * GTK. Goal: the draw widget within 1.2 times the window's time. Each runs
 * ROUNDS times (default 5), alternately; the best time counts.
 *
 * Run it under a display with the environment of the x11 tests:
 *   tests/support/with_xvfb.sh --size 2048x2048 bench_draw_widget [POINTS [ROUNDS]] */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace {

constexpr int kSide = 2000;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

// Ends the dialog of main widget m as its close box does (CLOS OK).
void end_dialog(int m)
{
    context()->widget_entries[m - 1].value2.i = 1;
    vx_ws_post(VxEvent{context()->widget_ws_windows[m - 1], VxEventKind::Close, 0, 0, 0});
    wgfin();
}

// The plot; draw: into that draw widget, else into a plot window.
double plot_once(int draw, const std::vector<double> &x, const std::vector<double> &y)
{
    if (draw > 0) setxid(draw, "WIDG");
    window(0, 0, kSide, kSide);
    metafl("XWIN");
    const double t0 = now();
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    name("t", "X");
    name("signal", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x.data(), y.data(), static_cast<int>(x.size()));
    endgrf();
    vxlfin();
    const double t = now() - t0;
    if (draw > 0) setxid(0, "NONE");
    else winfin();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (n < 2 || rounds < 1) return 1;
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no display: run under tests/support/with_xvfb.sh\n");
        return 77;
    }
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = std::sin(x[i] * 7.0) * std::exp(-0.2 * x[i]);
    }
    swgtyp("SCROLL", "DRAW");
    swgtit("bench_draw_widget");
    const int m = wgini("VERT");
    const int draw = wgdraw(m);
    reawgt();
    for (int k = 0; k < 20 && context() != nullptr; ++k) {
        doevnt();
        usleep(10000);
    }
    double window_best = 1e30, widget_best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        window_best = std::min(window_best, plot_once(0, x, y));
        widget_best = std::min(widget_best, plot_once(draw, x, y));
        doevnt();
    }
    // The widget shows the picture from the middle.
    swgscl(draw, 50);
    swgscl(-draw, 50);
    doevnt();
    end_dialog(m);
    std::printf("%-44s %9.3f s\n", "curve 1e6 points, plot window 2000 x 2000", window_best);
    std::printf("%-44s %9.3f s\n", "curve 1e6 points, scrolled draw widget", widget_best);
    std::printf("%-44s %9.2f (goal 1.2)\n", "draw widget / plot window", widget_best / window_best);
    return 0;
}
