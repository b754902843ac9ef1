// Two threads each run a cursor loop on their own window: the clicks
// posted to one thread's window reach that thread's loop only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace {

using Clock = std::chrono::steady_clock;

// A loop with an empty queue says that it waits, and looks again until
// input arrives, for up to ten seconds.
bool wait_for_input(void *param)
{
    static_cast<std::atomic<bool> *>(param)->store(true);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (vx_headless_pending() > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct Clicker {
    std::atomic<VxWindow *> window{nullptr};
    std::atomic<bool> in_loop{false};
    int x[8] = {}, y[8] = {}, n = -1, overflow = -1;
    std::thread thread;

    void start()
    {
        thread = std::thread([this] {
            vx_headless_set_idle_hook(wait_for_input, &in_loop);
            metafl("XWIN");
            vxlini();
            errmod("PROT", "OFF");
            csruni("PIXE");
            window.store(qqgglb()->win_record->win_set->win_hwnd);
            csrpts(x, y, 8, &n, &overflow);
            vx_headless_set_idle_hook(nullptr, nullptr);
            winmod("NONE");
            vxlfin();
            winfin();
            delglb();
        });
    }
};

// The window of a clicker whose loop waits (input posted before the loop
// runs would be dispatched by the loop's own picture update and lost).
VxWindow *window_of(const Clicker &c)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!c.in_loop.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return c.in_loop.load() ? c.window.load() : nullptr;
}

void click(VxWindow *w, int x, int y)
{
    vx_headless_post(VxEvent{w, VxEventKind::LButtonDown, x, y, 0});
    vx_headless_post(VxEvent{w, VxEventKind::LButtonUp, x, y, 0});
}

} // namespace

TEST(ScreenCursorThreads, EachLoopSeesOnlyItsOwnWindowsInput)
{
    delglb();
    thrini(2);
    Clicker a, b;
    a.start();
    b.start();
    VxWindow *wa = window_of(a);
    VxWindow *wb = window_of(b);
    ASSERT_NE(wa, nullptr);
    ASSERT_NE(wb, nullptr);
    // Interleaved: each thread's loop takes the clicks of its own window.
    for (int i = 0; i < 3; ++i) {
        click(wa, 10 + i, 20 + i);
        click(wb, 100 + i, 200 + i);
    }
    click(wb, 103, 203);
    vx_headless_post(VxEvent{wa, VxEventKind::RButtonUp, 1, 1, 0});
    vx_headless_post(VxEvent{wb, VxEventKind::RButtonUp, 1, 1, 0});
    a.thread.join();
    b.thread.join();
    ASSERT_EQ(a.n, 3);
    ASSERT_EQ(b.n, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.x[i], 10 + i);
        EXPECT_EQ(a.y[i], 20 + i);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.x[i], 100 + i);
        EXPECT_EQ(b.y[i], 200 + i);
    }
    EXPECT_EQ(a.overflow + b.overflow, 0);
    thrfin();
}
