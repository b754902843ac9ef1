// Two library threads each run a dialog of the headless toolkit on the
// toolkit thread: their widget calls hop there and back while the toolkit
// thread posts user input, and each thread's queue receives only the input
// of its own dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit.h"
#include "platform/toolkit_headless.h"
#include "platform/toolkit_thread.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "vexlar.h"

namespace {

constexpr int kWidgets = 4, kClicks = 60;

struct Library {
    int first_id;
    std::atomic<VxWidget *> buttons[kWidgets] = {};
    std::atomic<bool> ready{false}, finished{false};
    std::vector<int> seen;  // ids of the clicks that reached this thread
    int foreign = 0;
    std::thread thread;

    static long handler(VxWindow *, const VxEvent &e, void *param)
    {
        auto *l = static_cast<Library *>(param);
        if (e.kind != VxEventKind::Widget || (e.b & VX_NOTE_MASK) != VX_NOTE_CLICK) return 0;
        if (e.a < l->first_id || e.a >= l->first_id + kWidgets) ++l->foreign;
        l->seen.push_back(e.a);
        return 0;
    }

    void run(const VxToolkit *tk)
    {
        VxWindow *w = vx_ws_open(VxWindowSpec{0, 0, 100, 100, "dialog", false, false, handler, this}, 4);
        VxWidgetSpec d{VxWidgetType::Dialog, nullptr, 0, 0, 100, 100, "dialog", 0, first_id - 1, 0, w};
        VxWidget *dialog = tk->create(&d);
        for (int k = 0; k < kWidgets; ++k) {
            VxWidgetSpec b{VxWidgetType::PushButton, dialog, 0, 20 * k, 80, 16, "button", 0, first_id + k, 0, nullptr};
            buttons[k].store(tk->create(&b));
        }
        ready.store(true);
        // Widget calls of this thread, between the input of the other side.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int round = 0;
        while (static_cast<int>(seen.size()) < kClicks && std::chrono::steady_clock::now() < until) {
            VxWidget *b = buttons[round % kWidgets].load();
            const std::string text = "t" + std::to_string(first_id + round++);
            tk->set_text(b, text.c_str());
            char buf[32];
            tk->get_text(b, buf, sizeof buf);
            if (text != buf) ++foreign;
            tk->set_value(b, round);
            (void)itmcnt("a|b|c");
            vx_ws_dispatch_pending();
            std::this_thread::yield();
        }
        finished.store(true);
        tk->destroy(dialog);
        vx_ws_close_window(w);
        delglb();
    }
};

} // namespace

TEST(ToolkitThreads, EachThreadSeesOnlyTheInputOfItsOwnDialog)
{
    delglb();
    thrini(2);
    const VxToolkit *tk = vx_tk_on_thread(vx_tk_headless());
    ASSERT_NE(tk, nullptr);
    Library a, b;
    a.first_id = 100;
    b.first_id = 200;
    a.thread = std::thread([&] { a.run(tk); });
    b.thread = std::thread([&] { b.run(tk); });
    while (!a.ready.load() || !b.ready.load()) std::this_thread::yield();
    // The toolkit thread clicks the buttons of both dialogs in turn.
    for (int i = 0; i < kClicks && !(a.finished.load() && b.finished.load()); ++i) {
        VxWidget *wa = a.buttons[i % kWidgets].load();
        VxWidget *wb = b.buttons[(i + 1) % kWidgets].load();
        vx_tk_thread_run([&] {
            vx_tkh_click(wa);
            vx_tkh_click(wb);
        });
    }
    a.thread.join();
    b.thread.join();
    EXPECT_EQ(static_cast<int>(a.seen.size()), kClicks);
    EXPECT_EQ(static_cast<int>(b.seen.size()), kClicks);
    EXPECT_EQ(a.foreign, 0);
    EXPECT_EQ(b.foreign, 0);
    vx_tk_thread_stop();
    thrfin();
}
