// Two threads each wait at the end of a screen plot, on their own event
// queue: input posted to one thread's window ends that thread's wait only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait with an empty queue looks again until input arrives, for up to
// ten seconds.
bool wait_for_input(void *)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (vx_headless_pending() > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct Waiter {
    std::atomic<VxWindow *> window{nullptr};
    std::atomic<bool> done{false};
    std::thread thread;

    void start()
    {
        thread = std::thread([this] {
            vx_headless_set_idle_hook(wait_for_input, nullptr);
            metafl("XWIN");
            vxlini();
            errmod("PROT", "OFF");
            winmod("FULL");
            window.store(qqgglb()->win_record->win_set->win_hwnd);
            vxlfin();
            done.store(true);
            vx_headless_set_idle_hook(nullptr, nullptr);
            delglb();
        });
    }
};

VxWindow *window_of(const Waiter &w)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (w.window.load() == nullptr && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return w.window.load();
}

} // namespace

TEST(ScreenWaitThreads, InputEndsOnlyTheWaitOfItsWindowsThread)
{
    delglb();
    thrini(2);
    Waiter a, b;
    a.start();
    b.start();
    VxWindow *wa = window_of(a);
    VxWindow *wb = window_of(b);
    ASSERT_NE(wa, nullptr);
    ASSERT_NE(wb, nullptr);
    vx_headless_post(VxEvent{wa, VxEventKind::RButtonUp, 5, 5, 0});
    a.thread.join();
    EXPECT_TRUE(a.done.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(b.done.load());
    vx_headless_post(VxEvent{wb, VxEventKind::RButtonUp, 5, 5, 0});
    b.thread.join();
    EXPECT_TRUE(b.done.load());
    thrfin();
}
