// The toolkit thread and the table that hops to it. The hop itself is the
// one the GTK plug-in's toolkit thread makes (platform/toolkit_hop.h); here
// a thread of its own serves it.
#include "platform/toolkit_thread.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/toolkit_hop.h"

namespace {

VxToolkitHop g_hop(nullptr, nullptr);

// Each thread started has a generation; a stop ends the threads up to it
// once no call is pending, and a thread started meanwhile (a later
// generation) stays.
std::mutex g_lock;
int g_generation = 0;
std::thread g_thread;

// A thread still running at the end of the process is ended first.
struct StopAtExit {
    ~StopAtExit();
} g_stop_at_exit;

void run_loop(int generation)
{
    g_hop.set_thread(std::this_thread::get_id());
    g_hop.serve(generation);
}

} // namespace

bool vx_tk_thread_is_current() { return g_hop.is_current(); }

void vx_tk_thread_call(void (*fn)(void *), void *arg)
{
    if (g_hop.is_current()) {
        fn(arg);
        return;
    }
    VxToolkitHop::Call call;
    call.fn = fn;
    call.arg = arg;
    {
        // Handed over together with the start, so that a stop cannot come
        // between them and leave the call without a thread.
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_thread.joinable()) g_thread = std::thread(run_loop, ++g_generation);
        g_hop.post(&call);
    }
    g_hop.wait(&call);
}

void vx_tk_thread_stop()
{
    std::thread t;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_thread.joinable()) return;
        g_hop.stop(g_generation);
        t = std::move(g_thread);
    }
    t.join();
    // A call from another thread may have started a new one meanwhile.
    const std::lock_guard<std::mutex> hold(g_lock);
    if (!g_thread.joinable()) g_hop.set_thread(std::thread::id{});
}

StopAtExit::~StopAtExit() { vx_tk_thread_stop(); }

// ---- The hopping table --------------------------------------------------------

namespace {

// The inner tables by hopping table; a hopping call finds its inner one
// through the table it was called on, which the members cannot see, so
// each inner table gets its own instance of the members below.
template <int N> struct Hop {
    static inline const VxToolkit *inner = nullptr;
    static void metrics(int32_t *cw, int32_t *lh) { vx_tk_thread_run([&] { inner->metrics(cw, lh); }); }
    static VxWidget *create(const VxWidgetSpec *s) { return vx_tk_thread_run([&] { return inner->create(s); }); }
    static void destroy(VxWidget *w) { vx_tk_thread_run([&] { inner->destroy(w); }); }
    static void set_text(VxWidget *w, const char *t) { vx_tk_thread_run([&] { inner->set_text(w, t); }); }
    static int32_t get_text(VxWidget *w, char *b, int32_t n)
    {
        return vx_tk_thread_run([&] { return inner->get_text(w, b, n); });
    }
    static void set_value(VxWidget *w, int32_t v) { vx_tk_thread_run([&] { inner->set_value(w, v); }); }
    static int32_t get_value(VxWidget *w) { return vx_tk_thread_run([&] { return inner->get_value(w); }); }
    static void set_items(VxWidget *w, const char *const *i, int32_t n)
    {
        vx_tk_thread_run([&] { inner->set_items(w, i, n); });
    }
    static void set_selection(VxWidget *w, int32_t i) { vx_tk_thread_run([&] { inner->set_selection(w, i); }); }
    static int32_t get_selection(VxWidget *w) { return vx_tk_thread_run([&] { return inner->get_selection(w); }); }
    static void set_enabled(VxWidget *w, bool e) { vx_tk_thread_run([&] { inner->set_enabled(w, e); }); }
    static void set_visible(VxWidget *w, bool v) { vx_tk_thread_run([&] { inner->set_visible(w, v); }); }
    static void set_rect(VxWidget *w, int32_t x, int32_t y, int32_t wd, int32_t h)
    {
        vx_tk_thread_run([&] { inner->set_rect(w, x, y, wd, h); });
    }
    static void set_colours(VxWidget *w, int32_t b, int32_t t, uint8_t f)
    {
        vx_tk_thread_run([&] { inner->set_colours(w, b, t, f); });
    }
    static void set_font(VxWidget *w, const VxFontSpec *f) { vx_tk_thread_run([&] { inner->set_font(w, f); }); }
    static void focus(VxWidget *w) { vx_tk_thread_run([&] { inner->focus(w); }); }
    static int32_t message_box(const char *t, const char *c, int32_t b)
    {
        return vx_tk_thread_run([&] { return inner->message_box(t, c, b); });
    }
    static bool font_measure(const VxFontSpec *f, int32_t *cw, int32_t *lh)
    {
        return vx_tk_thread_run([&] { return inner->font_measure(f, cw, lh); });
    }
    // The members an inner table may leave null hop only when it has them.
    static void set_picture(VxWidget *w, const uint8_t *p, int32_t wd, int32_t h)
    {
        if (inner->set_picture != nullptr) vx_tk_thread_run([&] { inner->set_picture(w, p, wd, h); });
    }
    static void set_range(VxWidget *w, int32_t a, int32_t b)
    {
        if (inner->set_range != nullptr) vx_tk_thread_run([&] { inner->set_range(w, a, b); });
    }
    static void get_range(VxWidget *w, int32_t *a, int32_t *b)
    {
        if (inner->get_range != nullptr) vx_tk_thread_run([&] { inner->get_range(w, a, b); });
    }
    static void set_tooltip(VxWidget *w, const char *t)
    {
        if (inner->set_tooltip != nullptr) vx_tk_thread_run([&] { inner->set_tooltip(w, t); });
    }
    static int32_t get_tooltip(VxWidget *w, char *b, int32_t n)
    {
        if (inner->get_tooltip == nullptr) return 0;
        return vx_tk_thread_run([&] { return inner->get_tooltip(w, b, n); });
    }
    static int32_t file_dialog(VxWidget *o, const char *f, const char *d, char *n, int32_t sz, int32_t save)
    {
        if (inner->file_dialog == nullptr) return 0;
        return vx_tk_thread_run([&] { return inner->file_dialog(o, f, d, n, sz, save); });
    }
    // Scrolling dialogs, backdrops and the beep.
    static void set_content_size(VxWidget *w, int32_t wd, int32_t h)
    {
        if (inner->set_content_size != nullptr) vx_tk_thread_run([&] { inner->set_content_size(w, wd, h); });
    }
    static void set_backdrop(VxWidget *w, const uint8_t *p, int32_t wd, int32_t h)
    {
        if (inner->set_backdrop != nullptr) vx_tk_thread_run([&] { inner->set_backdrop(w, p, wd, h); });
    }
    static void beep(VxWidget *w)
    {
        if (inner->beep != nullptr) vx_tk_thread_run([&] { inner->beep(w); });
    }
    static void set_drop_width(VxWidget *w, int32_t width)
    {
        if (inner->set_drop_width != nullptr) vx_tk_thread_run([&] { inner->set_drop_width(w, width); });
    }
    static void set_grid(VxWidget *w, const int32_t *l, int32_t n, int32_t cw, int32_t ch)
    {
        if (inner->set_grid != nullptr) vx_tk_thread_run([&] { inner->set_grid(w, l, n, cw, ch); });
    }
    // Widget values and the ready-made dialogs.
    static int32_t item_count(VxWidget *w)
    {
        if (inner->item_count == nullptr) return 0;
        return vx_tk_thread_run([&] { return inner->item_count(w); });
    }
    static int32_t message_box_flags(const char *t, const char *c, int32_t b, int32_t f)
    {
        if (inner->message_box_flags == nullptr) return message_box(t, c, b);
        return vx_tk_thread_run([&] { return inner->message_box_flags(t, c, b, f); });
    }
    // Draw widgets' scroll bars.
    static void set_bars(VxWidget *w, int32_t h, int32_t v)
    {
        if (inner->set_bars != nullptr) vx_tk_thread_run([&] { inner->set_bars(w, h, v); });
    }
    // The file dialog's title and the frames of dialogs.
    static int32_t file_dialog_titled(VxWidget *o, const char *f, const char *d, char *n, int32_t sz, int32_t save,
                                      const char *t)
    {
        if (inner->file_dialog_titled == nullptr) return file_dialog(o, f, d, n, sz, save);
        return vx_tk_thread_run([&] { return inner->file_dialog_titled(o, f, d, n, sz, save, t); });
    }
    static void set_frame_button(VxWidget *w, int32_t b, bool shown)
    {
        if (inner->set_frame_button != nullptr) vx_tk_thread_run([&] { inner->set_frame_button(w, b, shown); });
    }
    static void set_dialog_icon(const uint8_t *p, int32_t wd, int32_t h)
    {
        if (inner->set_dialog_icon != nullptr) vx_tk_thread_run([&] { inner->set_dialog_icon(p, wd, h); });
    }
    static constexpr VxToolkit table = {"on the toolkit thread", metrics,       create,        destroy,     set_text,
                                        get_text,               set_value,     get_value,     set_items,   set_selection,
                                        get_selection,          set_enabled,   set_visible,   set_rect,    set_colours,
                                        set_font,               focus,         message_box, font_measure,
                                        set_picture,            set_range,     get_range,     set_tooltip, get_tooltip,
                                        file_dialog,
                                        set_content_size,       set_backdrop,  beep,
                                        set_drop_width,
                                        set_grid,
                                        item_count,             message_box_flags,
                                        set_bars,
                                        file_dialog_titled,     set_frame_button, set_dialog_icon};
};

constexpr int kHopSlots = 4;
template <int... I> const VxToolkit *slot_table(int k, const VxToolkit *inner, std::integer_sequence<int, I...>)
{
    const VxToolkit *out = nullptr;
    ((I == k ? ((inner != nullptr ? (Hop<I>::inner = inner) : nullptr), out = &Hop<I>::table, 0) : 0), ...);
    return out;
}

} // namespace

const VxToolkit *vx_tk_on_thread(const VxToolkit *inner)
{
    static std::mutex lock;
    static const VxToolkit *inners[kHopSlots] = {};
    const std::lock_guard<std::mutex> hold(lock);
    for (int k = 0; k < kHopSlots; ++k) {
        if (inners[k] == inner) return slot_table(k, nullptr, std::make_integer_sequence<int, kHopSlots>{});
        if (inners[k] == nullptr) {
            inners[k] = inner;
            return slot_table(k, inner, std::make_integer_sequence<int, kHopSlots>{});
        }
    }
    return nullptr;
}
