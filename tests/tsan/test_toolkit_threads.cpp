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

// ---- Whole dialogs through the hop -----------------------------------------------

namespace {

// One library thread's dialog: a label, a push button, a text field with
// the INTE mask calling back on each change, and OK; the push button's
// callback copies the field into the label, and the main widget reports
// its resizes. The user's input comes from the toolkit thread, one step
// each time the dialog's loop finds its queue empty.
struct DialogThread {
    int main = 0, label = 0, push = 0, text = 0, ok = 0;
    int pushes = 0, changes = 0;
    std::vector<std::pair<int, int>> resizes;
    std::string label_text, saved;
    int step = 0;
    int width = 0, height = 0;  // the client area first shown
    std::thread thread;

    static thread_local DialogThread *self;

    static void on_push(int, void *data)
    {
        auto *d = static_cast<DialogThread *>(data);
        ++d->pushes;
        char buf[257] = "";
        gwgtxt(d->text, buf);
        swgtxt(d->label, buf);
        VxWidgetView v{};
        if (vx_tkh_view(vx_tkh_find(d->label), &v)) d->label_text = v.text;
    }
    static void on_change(int, void *data) { ++static_cast<DialogThread *>(data)->changes; }
    static void on_resize(int, int width, int height) { self->resizes.emplace_back(width, height); }

    // The next step of the user, made on the toolkit thread; false once
    // every step was made.
    static bool next_step(void *param)
    {
        auto *d = static_cast<DialogThread *>(param);
        VxWidget *dialog = vx_tkh_find(d->main);
        VxWidgetView v{};
        if (dialog == nullptr || !vx_tkh_view(dialog, &v)) return false;
        if (d->width == 0) {
            d->width = v.width;
            d->height = v.height;
        }
        VxWidget *push = vx_tkh_find(d->push), *text = vx_tkh_find(d->text), *ok = vx_tkh_find(d->ok);
        switch (d->step++) {
        case 0: return vx_tk_thread_run([&] { return vx_tkh_resize(dialog, d->width + 10, d->height + 20); });
        case 1: return vx_tk_thread_run([&] { return vx_tkh_type(text, "12a"); });
        case 2: return vx_tk_thread_run([&] { return vx_tkh_click(push); });
        case 3: return vx_tk_thread_run([&] { return vx_tkh_resize(dialog, d->width + 30, d->height + 40); });
        case 4: return vx_tk_thread_run([&] { return vx_tkh_click(ok); });
        default: return false;
        }
    }

    void run()
    {
        self = this;
        swgopt("INTE", "VERI");
        swgopt("CHAN", "CALL");
        main = wgini("VERT");
        label = wglab(main, "label");
        push = wgpbut(main, "copy");
        text = wgtxt(main, "7");
        ok = wgok(main);
        swgcb(push, on_push, this);
        swgcb(text, on_change, this);
        swgcb2(main, on_resize);
        vx_headless_set_idle_hook(next_step, this);
        wgfin();
        vx_headless_set_idle_hook(nullptr, nullptr);
        char buf[257] = "";
        gwgtxt(text, buf);
        saved = buf;
        delglb();
    }
};
thread_local DialogThread *DialogThread::self = nullptr;

} // namespace

// Two library threads each run a dialog with callbacks while every widget
// call hops to the toolkit thread through the hop that the GTK plug-in's
// toolkit thread uses: the dialogs' own state (their resizes, the checks of
// typed text) stays each its own, and nothing races.
TEST(ToolkitThreads, TwoDialogsWithCallbacksRunThroughTheHop)
{
    delglb();
    setenv("VEXLAR_WINDOWS", "headless", 1);
    thrini(2);
    const VxToolkit *tk = vx_tk_on_thread(vx_tk_headless());
    ASSERT_NE(tk, nullptr);
    vx_tk_set(tk);
    DialogThread a, b;
    a.thread = std::thread([&] { a.run(); });
    b.thread = std::thread([&] { b.run(); });
    a.thread.join();
    b.thread.join();
    vx_tk_set(nullptr);
    vx_tk_thread_stop();
    thrfin();
    for (const DialogThread *d : {&a, &b}) {
        EXPECT_EQ(d->step, 5);
        EXPECT_EQ(d->pushes, 1);
        // 1 and 12 are changes; the letter is refused alone.
        EXPECT_EQ(d->changes, 2);
        EXPECT_EQ(d->saved, "12");
        EXPECT_EQ(d->label_text, "12");
        const std::vector<std::pair<int, int>> sizes = {{d->width + 10, d->height + 20},
                                                        {d->width + 30, d->height + 40}};
        EXPECT_EQ(d->resizes, sizes);
    }
}
