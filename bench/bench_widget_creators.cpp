// Widget creators on the headless toolkit.
//
// wglis with 100,000 items (goal: at most 50 ms), and repaints of a
// progress bar (the value set, the bar painted and handed to the toolkit,
// as the value setter does; goal: at least 1,000 a second).
//
// Usage: bench_widget_creators [ITEMS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (n < 1) return 1;
    std::string list;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) list += '|';
        char item[16];
        std::snprintf(item, sizeof item, "item%06d", i);
        list += item;
    }
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const int m = wgini("VERT");
        const double t0 = now();
        const int id = wglis(m, list.c_str(), 1);
        best = std::min(best, now() - t0);
        wgfin();
        if (id < 0) return 2;
    }
    std::printf("%-36s %9.3f ms (goal: at most 50 ms)\n", "wglis of 100,000 items", best * 1e3);

    const int m = wgini("VERT");
    const int bar = wgpbar(m, 0., 100., 1.);
    WidgetContext *ctx = qqgglb()->widget_context;
    auto *values = static_cast<float *>(ctx->widget_entries[bar - 1].value.p);
    constexpr int kRepaints = 5000;
    const double t0 = now();
    for (int k = 0; k < kRepaints; ++k) {
        values[3] = static_cast<float>(k % 101);
        qqPlotPBars(ctx, bar - 1);
    }
    const double per_second = kRepaints / (now() - t0);
    wgfin();
    std::printf("%-36s %9.0f a second (goal: at least 1,000)\n", "progress bar repaints", per_second);
    return 0;
}
