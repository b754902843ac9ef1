// Item lists and the toolkit thread.
//
// itmcnt over a list of 100,000 items (about 1 MB) and itmstr of its last
// item: each call walks the list once (goal: at most 5 ms each). Then one
// hop to the toolkit thread and back with the headless toolkit there: a
// widget call made from this thread, median of many (goal: at most 20 us).
// Last a dialog of 1,000 widgets, labels and text fields in turn, built
// and shown on the headless toolkit (wgini to reawgt; goal: at most 20 ms).
//
// Usage: bench_widgets [ITEMS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "platform/toolkit_thread.h"
#include "vexlar.h"

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F> double best_of(int runs, F f)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const double t0 = now();
        f();
        best = std::min(best, now() - t0);
    }
    return best;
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
    int count = 0;
    const double t_count = best_of(5, [&] { count = itmcnt(list.c_str()); });
    char *last = nullptr;
    const double t_item = best_of(5, [&] {
        std::free(last);
        last = itmstr(list.c_str(), n);
    });
    if (count != n || last == nullptr) return 2;
    std::free(last);
    std::printf("%-36s %9.3f ms (goal: at most 5 ms), %.2f MB\n", "itmcnt of 100,000 items", t_count * 1e3,
                static_cast<double>(list.size()) / 1e6);
    std::printf("%-36s %9.3f ms (goal: at most 5 ms)\n", "itmstr of the last item", t_item * 1e3);

    const VxToolkit *tk = vx_tk_on_thread(vx_tk_headless());
    VxWidgetSpec spec{VxWidgetType::Dialog, nullptr, 0, 0, 100, 100, "bench", 0, 1, 0, nullptr};
    VxWidget *dialog = tk->create(&spec);
    constexpr int kHops = 20000;
    std::vector<double> hops(kHops);
    for (int i = 0; i < kHops; ++i) {
        const double t0 = now();
        tk->set_value(dialog, i);
        hops[i] = now() - t0;
    }
    std::nth_element(hops.begin(), hops.begin() + kHops / 2, hops.end());
    std::printf("%-36s %9.2f us median of %d (goal: at most 20 us)\n", "hop to the toolkit thread and back",
                hops[kHops / 2] * 1e6, kHops);
    tk->destroy(dialog);
    vx_tk_thread_stop();

    // The dialog runs on this thread's headless toolkit; wgfin without
    // input ends it as OK.
    setenv("VEXLAR_WINDOWS", "headless", 1);
    constexpr int kWidgets = 1000;
    int made = 0;
    double t_dialog = 1e30;
    for (int run = 0; run < 5; ++run) {
        const double t0 = now();
        const int m = wgini("VERT");
        made = 0;
        for (int i = 0; i < kWidgets; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "widget %d", i);
            made += (i % 2 == 0 ? wglab(m, text) : wgtxt(m, text)) > 0;
        }
        reawgt();
        t_dialog = std::min(t_dialog, now() - t0);
        wgfin();  // not timed: the dialog ends as OK
    }
    if (made != kWidgets) return 3;
    std::printf("%-36s %9.3f ms (goal: at most 20 ms)\n", "dialog of 1,000 labels and text fields", t_dialog * 1e3);
    return 0;
}
