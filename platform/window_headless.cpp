// Headless back end of the window system: windows are memory surfaces,
// nothing is shown, and message boxes go to standard error.
#include "platform/window_headless.h"
#include "platform/input_script.h"
#include "platform/toolkit_headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <deque>
#include <string>
#include <vector>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// The event queue of one thread: other threads may post into it.
struct VxEventQueue {
    // Guards events and quit alike, since a window's queue can be filled from a thread other than
    // the one that drains it.
    std::mutex lock;
    std::deque<VxEvent> events;
    bool quit = false;
};

namespace {

// The screen the headless back end pretends to have, and its open windows
// (listed for tests).
std::mutex g_lock;
// Read and replaced whole under g_lock; headless_open also counts its failing_windows down.
VxHeadlessScreen g_screen;
// A window opened while 256 are listed still gets a handle, but neither window_titled nor
// vx_headless_windows finds it.
constexpr int kMaxListed = 256;
VxWindow *g_windows[kMaxListed];
int g_window_count = 0;

// Every window and outside pixmap has a small handle of its own, never
// reused in a process: the numbers that setxid and getxid see.
struct Handle {
    int64_t handle;
    VxWindow *window;
};
std::vector<Handle> g_handles;
// Owns its surfaces until vx_headless_free_pixmap. Keys come from the same counter as window
// handles, so one number never names both a window and a pixmap.
std::map<int64_t, VxSurface *> g_pixmaps;
int64_t g_next_handle = 0x400001;
// The icon each window shows: the chosen entry's pixels.
struct HeldIcon {
    int32_t width, height;
    std::vector<uint32_t> argb;
};
// Keyed by address, so headless_close must erase the entry: a later window could be allocated at
// the same place and would inherit the icon.
std::map<const VxWindow *, HeldIcon> g_icons;

// The last message box of each thread, for tests that check what a user
// would have seen.
thread_local char t_last_text[512];
thread_local char t_last_caption[64];

// The queue of the calling thread, made at its first use; windows keep a
// pointer to the queue of the thread that opened them.
thread_local std::unique_ptr<VxEventQueue> t_queue;
thread_local VxIdleHook t_idle_hook = nullptr;
// Titles set through headless_set_title on this thread, in order and as cut to fit the window; the
// title given at opening is not added.
thread_local std::vector<std::string> t_titles;
// The window the calling thread made current last (the script's target).
thread_local VxWindow *t_active = nullptr;

void headless_post(const VxEvent &e);
thread_local void *t_idle_param = nullptr;

std::mutex g_strict_lock;
bool g_strict = false;
VxUnscriptedHook g_on_unscripted = nullptr;

VxEventQueue &own_queue()
{
    if (!t_queue) t_queue = std::make_unique<VxEventQueue>();
    return *t_queue;
}

void copy_text(char *dst, std::size_t size, const char *src)
{
    // A null source gives an empty string, and longer text is cut to size - 1 characters, so dst
    // always ends in a zero.
    std::snprintf(dst, size, "%s", src ? src : "");
}

bool make_surface(VxSurface *s, int32_t width, int32_t height, int32_t bytes_per_pixel)
{
    // A surface has either one byte per pixel (palette slots) or four. On every failure *s is left
    // as it was.
    if (width < 1 || height < 1 || (bytes_per_pixel != 1 && bytes_per_pixel != 4)) return false;
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel);
    // The row length is stored as an int32_t, so at 4 bytes per pixel a width of 536870911 still
    // passes (2147483644 bytes) and 536870912 does not. The second test keeps height * row within
    // size_t.
    if (row > INT32_MAX || static_cast<std::size_t>(height) > SIZE_MAX / row) return false;
    auto *pixels = static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(height), row));
    if (pixels == nullptr) return false;
    *s = VxSurface{width, height, static_cast<int32_t>(row), pixels, nullptr, bytes_per_pixel};
    return true;
}

void headless_screen(VxScreenInfo *info)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    *info = VxScreenInfo{g_screen.width,   g_screen.height,  g_screen.bits_per_pixel,
                         g_screen.frame_x, g_screen.frame_y, g_screen.caption};
}

VxWindow *headless_open(const VxWindowSpec *spec, int32_t bytes_per_pixel)
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // Lets a test make openings fail: with failing_windows at 2, the next two calls return
        // null and the third goes on.
        if (g_screen.failing_windows > 0) {
            --g_screen.failing_windows;
            return nullptr;
        }
    }
    auto *w = static_cast<VxWindow *>(std::calloc(1, sizeof(VxWindow)));
    if (w == nullptr) return nullptr;
    if (!make_surface(&w->surface, spec->width, spec->height, bytes_per_pixel)) {
        std::free(w);
        return nullptr;
    }
    w->calls = &vx_ws_headless()->window;
    w->x = spec->x;
    w->y = spec->y;
    w->width = spec->width;
    w->height = spec->height;
    w->shown = spec->shown ? 1 : 0;
    w->popup = spec->popup ? 1 : 0;
    w->close_enabled = 1;
    w->handler = spec->handler;
    w->handler_param = spec->handler_param;
    // Ties the window to the thread that opens it: queue_of sends its events here, whichever
    // thread posts them.
    w->queue = &own_queue();
    copy_text(w->title, sizeof w->title, spec->title);
    {
        // Listed before Create is sent, so code reached by that event can already look up the
        // window's handle. The lock is released first because those lookups take it too.
        const std::lock_guard<std::mutex> hold(g_lock);
        if (g_window_count < kMaxListed) g_windows[g_window_count++] = w;
        g_handles.push_back(Handle{g_next_handle++, w});
    }
    vx_ws_send(w, VxEventKind::Create);
    return w;
}

void headless_close(VxWindow *w)
{
    if (w == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        VxWindow **end = g_windows + g_window_count;
        VxWindow **at = std::find(g_windows, end, w);
        if (at != end) {
            // Shifting the rest down keeps the list in opening order, which window_titled and
            // vx_headless_windows rely on for theirs.
            std::copy(at + 1, end, at);
            --g_window_count;
        }
        g_handles.erase(std::remove_if(g_handles.begin(), g_handles.end(),
                                       [w](const Handle &h) { return h.window == w; }),
                        g_handles.end());
        g_icons.erase(w);
    }
    // Sent while the window's memory and surface still exist, but after it has left the lists: a
    // handle lookup during Destroy gives 0.
    vx_ws_send(w, VxEventKind::Destroy);
    // Only the calling thread's current window can be cleared here, as t_active is thread local.
    if (t_active == w) t_active = nullptr;
    vx_headless_forget_pointer(w);
    // Nothing queued may reach the window once it is gone.
    if (w->queue != nullptr) {
        // Done after Destroy, so that events posted while it was handled are removed as well. The
        // lock is needed because other threads may be posting to the same queue.
        const std::lock_guard<std::mutex> hold(w->queue->lock);
        auto &q = w->queue->events;
        q.erase(std::remove_if(q.begin(), q.end(), [w](const VxEvent &e) { return e.window == w; }), q.end());
    }
    std::free(w->surface.pixels);
    std::free(w);
}

void headless_set_title(VxWindow *w, const char *title)
{
    if (w == nullptr) return;
    copy_text(w->title, sizeof w->title, title);
    // Records the window's copy rather than the argument, so a null title is logged as an empty
    // string.
    t_titles.emplace_back(w->title);
}

void headless_show(VxWindow *w)
{
    if (w != nullptr) w->shown = 1;
}

void headless_message_box(const char *text, const char *caption)
{
    copy_text(t_last_text, sizeof t_last_text, text);
    copy_text(t_last_caption, sizeof t_last_caption, caption);
    // The log gets the cut copies, so it shows the same text that vx_ws_last_message_text returns
    // on this thread.
    vx_log_box(t_last_text, t_last_caption);
}

// ---- The input script's steps (platform/input_script.h) ---------------------
// Taken by the first wait that finds its queue empty, whatever thread it
// is on: a window's step goes to the window it names, or to the calling
// thread's current one.

VxWindow *window_titled(const std::string &title)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    // When several windows share a title, the one listed first, that is the one opened earliest,
    // is taken.
    for (int i = 0; i < g_window_count; ++i)
        if (title == g_windows[i]->title) return g_windows[i];
    return nullptr;
}

// Takes the next step of the script; false when the script is done.
bool next_script_step()
{
    VxScriptStep step;
    // Steps that find no target are reported and passed over; the loop ends at the first step that
    // took effect, so the waiting caller can look at its queue again.
    while (vx_script_next(&step)) {
        if (step.answer != 0) {
            vx_tkh_answer(step.answer);
            return true;
        }
        if (!step.widget_step.empty()) {
            if (vx_tkh_run_step(step.widget_step.c_str())) return true;
            std::fprintf(stderr, "vexlar: VEXLAR_INPUT line %d names no widget of an open dialog and is skipped\n",
                         step.line);
            continue;
        }
        // A step without a target goes to the window last raised on this thread, and is skipped if
        // there is none.
        VxWindow *w = step.target == nullptr ? t_active : window_titled(*step.target);
        if (w == nullptr) {
            std::fprintf(stderr, "vexlar: VEXLAR_INPUT line %d names no open window and is skipped\n", step.line);
            continue;
        }
        // Each event is copied because the script does not know the window pointer. The copies go
        // to the queue of the window's own thread, which need not be the one waiting here.
        for (VxEvent e : step.events) {
            e.window = w;
            headless_post(e);
        }
        return true;
    }
    return false;
}

void report_unscripted(const char *wait)
{
    VxUnscriptedHook hook;
    {
        const std::lock_guard<std::mutex> hold(g_strict_lock);
        // Copied under the lock and called without it, so the hook may itself call
        // vx_headless_set_strict without deadlock.
        hook = g_on_unscripted;
    }
    if (hook != nullptr) {
        // With a hook the wait is only reported and control returns to the waiter; without one the
        // process aborts below.
        hook(wait);
        return;
    }
    std::fprintf(stderr, "vexlar: %s waits for input that no script gives\n", wait);
    std::fflush(stderr);
    std::abort();
}

int headless_get_event(VxEvent *e, const char *wait)
{
    VxEventQueue &q = own_queue();
    // Returns 1 with an event, 0 for quit and -1 when nothing can supply input. The sources are
    // tried in order: queue, quit flag, idle hook, script. After the hook or the script has done
    // something, the search starts again from the queue.
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(q.lock);
            if (!q.events.empty()) {
                *e = q.events.front();
                q.events.pop_front();
                vx_headless_note_pointer(*e);
                return 1;
            }
            // Looked at only once the queue is empty, so events still queued are delivered before
            // the quit. Clearing the flag makes one quit end one wait.
            if (q.quit) {
                q.quit = false;
                return 0;
            }
        }
        // Called with the queue unlocked, as the hook may post to this very queue. Its true result
        // means "look again", so a hook that always returns true without posting keeps the loop
        // running.
        if (t_idle_hook != nullptr && t_idle_hook(t_idle_param)) continue;
        if (next_script_step()) continue;
        if (vx_headless_strict()) report_unscripted(wait != nullptr ? wait : "a wait");
        return -1;
    }
}

bool headless_dispatch_pending()
{
    VxEventQueue &q = own_queue();
    bool painted = false;
    // Runs until the queue is empty, including events that handlers add on the way. The quit flag,
    // idle hook and script are left for headless_get_event.
    for (;;) {
        VxEvent e;
        {
            // Held only while one event is taken out: a handler run by the dispatch below may post
            // to this queue, which would deadlock under the lock.
            const std::lock_guard<std::mutex> hold(q.lock);
            if (q.events.empty()) break;
            e = q.events.front();
            q.events.pop_front();
        }
        if (e.kind == VxEventKind::Paint) painted = true;
        vx_headless_note_pointer(e);
        vx_ws_dispatch(e);
    }
    return painted;
}

bool headless_has_input()
{
    VxEventQueue &q = own_queue();
    const std::lock_guard<std::mutex> hold(q.lock);
    // A pending quit does not count as input.
    return !q.events.empty();
}

void headless_post_quit()
{
    VxEventQueue &q = own_queue();
    const std::lock_guard<std::mutex> hold(q.lock);
    // A flag rather than an event, so it does not overtake anything in the queue, even what is
    // posted after it.
    q.quit = true;
}

VxEventQueue &queue_of(const VxEvent &e)
{
    // An event without a window, or for a window without a queue, stays with the calling thread.
    return e.window != nullptr && e.window->queue != nullptr ? *e.window->queue : own_queue();
}

void headless_post(const VxEvent &e)
{
    VxEventQueue &q = queue_of(e);
    const std::lock_guard<std::mutex> hold(q.lock);
    q.events.push_back(e);
}

void headless_sleep(int32_t ms)
{
    // Zero and negative times return at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void headless_set_close_enabled(VxWindow *w, bool enabled)
{
    if (w != nullptr) w->close_enabled = enabled ? 1 : 0;
}

// Stacking has no meaning here; raising only makes w the target for script steps that name no
// window. A null w clears the target.
void headless_raise(VxWindow *w) { t_active = w; }

void headless_hide(VxWindow *w)
{
    if (w != nullptr) w->shown = 0;
}

void headless_present(VxWindow *w)
{
    // Nothing is drawn; the counter is the only trace of a present.
    if (w != nullptr) ++w->presented;
}

// ---- Handles, outside pixmaps and icons ----------------------------------------

int64_t headless_window_handle(VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (const Handle &h : g_handles)
        if (h.window == w) return h.handle;
    // Handles start at 0x400001, so 0 can stand for a window that is not known.
    return 0;
}

// An outside window of the headless screen is one of its own windows: the
// plot draws into its surface.
VxWindow *headless_adopt(int64_t handle)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    // Gives the window itself, not a copy. A pixmap's handle is not in this list and yields null.
    for (const Handle &h : g_handles)
        if (h.handle == handle) return h.window;
    return nullptr;
}

// Adopting created nothing, so there is nothing to undo; the window lives on until headless_close.
void headless_release_window(VxWindow *) {}

bool headless_pixmap_size(int64_t handle, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto at = g_pixmaps.find(handle);
    // For an unknown handle the outputs are left untouched.
    if (at == g_pixmaps.end()) return false;
    *width = at->second->width;
    *height = at->second->height;
    return true;
}

// Pixels are copied as R, G, B, A; a palette surface's slots go over as
// grey levels of their numbers (the pixmap has no palette).
bool headless_write_pixmap(int64_t handle, const VxSurface *src)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto at = g_pixmaps.find(handle);
    if (at == g_pixmaps.end() || src == nullptr || src->pixels == nullptr) return false;
    VxSurface *dst = at->second;
    // Only the top left part common to both is written: a 100 by 50 source on an 80 by 60 pixmap
    // fills 80 by 50, and the last 10 rows keep their pixels.
    const int32_t w = std::min(dst->width, src->width), h = std::min(dst->height, src->height);
    const int32_t sb = src->bytes_per_pixel == 1 ? 1 : 4;
    for (int32_t y = 0; y < h; ++y) {
        // Each side uses its own row length, since the two widths and pixel sizes may differ. The
        // pixmap side has 4 bytes per pixel, as vx_headless_new_pixmap makes it.
        const uint8_t *s = src->pixels + static_cast<std::size_t>(y) * src->bytes_per_row;
        uint8_t *d = dst->pixels + static_cast<std::size_t>(y) * dst->bytes_per_row;
        for (int32_t x = 0; x < w; ++x, s += sb, d += 4) {
            if (sb == 4) {
                std::memcpy(d, s, 4);
            } else {
                // Slot 200, for example, becomes 200, 200, 200 with alpha 255.
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
            }
        }
    }
    return true;
}

void headless_set_icon(VxWindow *w, const VxIcon *icons, int32_t count, int32_t chosen)
{
    // An index outside the list leaves the icon already held in place.
    if (w == nullptr || icons == nullptr || chosen < 0 || chosen >= count) return;
    const VxIcon &icon = icons[chosen];
    HeldIcon held{icon.width, icon.height, {}};
    // The pixels are copied, so the caller's array need not outlive the call. The copy is made
    // before g_lock is taken, which keeps the lock short.
    held.argb.assign(icon.argb, icon.argb + static_cast<std::size_t>(icon.width) * icon.height);
    const std::lock_guard<std::mutex> hold(g_lock);
    g_icons[w] = std::move(held);
}

constexpr VxWindowSystem kHeadless = {
    .backend = VxBackend::Headless,
    .window = {
        .close_window = headless_close,
        .set_title = headless_set_title,
        .show_window = headless_show,
        .hide_window = headless_hide,
        .raise = headless_raise,
        .set_close_enabled = headless_set_close_enabled,
        .present = headless_present,
        .post = headless_post,
        // The pointer and its rubber bands (platform/window_headless_pointer.cpp).
        .set_cursor = vx_headless_set_cursor,
        .capture_pointer = vx_headless_capture_pointer,
        .release_pointer = vx_headless_release_pointer,
        .warp_pointer = vx_headless_warp_pointer,
        .query_pointer = vx_headless_query_pointer,
        .invert_band = vx_headless_invert_band,
        .window_handle = headless_window_handle,
        .set_icon = headless_set_icon,
        // OpenGL only when a test lends one (platform/window_headless_gl.cpp).
        .gl_create = vx_headless_gl_create,
    },
    .screen = headless_screen,
    .open_window = headless_open,
    .message_box = headless_message_box,
    .get_event = headless_get_event,
    .dispatch_pending = headless_dispatch_pending,
    .has_input = headless_has_input,
    .post_quit = headless_post_quit,
    .sleep_ms = headless_sleep,
    .adopt_window = headless_adopt,
    .release_window = headless_release_window,
    .pixmap_size = headless_pixmap_size,
    .write_pixmap = headless_write_pixmap,
    .has_opengl = vx_headless_has_opengl,
    .gl_make_current = vx_headless_gl_make_current,
    .gl_destroy = vx_headless_gl_destroy,
    .gl_calls = vx_headless_gl_calls,
    .gl_current = vx_headless_gl_current,
};
// Fails the build when a member is added to the table type and not set here, instead of leaving a
// null pointer to be called at run time.
static_assert(vx_ws_unset_member(kHeadless) == nullptr, "the headless back end sets every member");

} // namespace

const VxWindowSystem *vx_ws_headless() { return &kHeadless; }


VxHeadlessScreen vx_headless_screen()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    return g_screen;
}

bool vx_headless_set_screen(const VxHeadlessScreen &screen)
{
    const int32_t b = screen.bits_per_pixel;
    // Only these depths are accepted; a refused screen leaves the current one in force.
    if (b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return false;
    if (screen.width < 1 || screen.height < 1 || screen.frame_x < 0 || screen.frame_y < 0 || screen.caption < 0)
        return false;
    const std::lock_guard<std::mutex> hold(g_lock);
    g_screen = screen;
    return true;
}

int vx_headless_windows(VxWindow **out, int max)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const int n = std::min(max, g_window_count);
    for (int i = 0; i < n; ++i) out[i] = g_windows[i];
    // The full count, not the number copied: with 5 windows and a max of 3, three are written and
    // 5 is returned, which tells the caller that its array was too short.
    return g_window_count;
}

void vx_headless_post(const VxEvent &e) { headless_post(e); }

void vx_headless_post_first(const VxEvent &e)
{
    VxEventQueue &q = queue_of(e);
    const std::lock_guard<std::mutex> hold(q.lock);
    // Put ahead of everything queued, so it is the next event that the window's thread takes.
    // Several calls in a row therefore come out in reverse order.
    q.events.push_front(e);
}

void vx_headless_set_idle_hook(VxIdleHook hook, void *param)
{
    // Set for the calling thread alone; a wait on another thread does not run this hook.
    t_idle_hook = hook;
    t_idle_param = param;
}

void vx_headless_set_strict(bool strict, VxUnscriptedHook on_unscripted)
{
    const std::lock_guard<std::mutex> hold(g_strict_lock);
    g_strict = strict;
    g_on_unscripted = on_unscripted;
}

bool vx_headless_strict()
{
    // The environment is read once, at the first call. Later changes to the variable have no
    // effect, and vx_headless_set_strict(false) cannot switch off what it turned on.
    static const bool from_env = [] {
        const char *v = std::getenv("VEXLAR_WINDOWS_STRICT");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    const std::lock_guard<std::mutex> hold(g_strict_lock);
    return g_strict || from_env;
}


int vx_headless_pending()
{
    VxEventQueue &q = own_queue();
    const std::lock_guard<std::mutex> hold(q.lock);
    return static_cast<int>(q.events.size());
}

int64_t vx_headless_new_pixmap(int32_t width, int32_t height)
{
    VxSurface *surface = vx_ws_new_surface(width, height, 4);
    // 0 reports a refused size or a failed allocation; no handle is used up.
    if (surface == nullptr) return 0;
    const std::lock_guard<std::mutex> hold(g_lock);
    const int64_t handle = g_next_handle++;
    g_pixmaps[handle] = surface;
    return handle;
}

const VxSurface *vx_headless_pixmap(int64_t handle)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto at = g_pixmaps.find(handle);
    // The map keeps ownership: the pointer is good until vx_headless_free_pixmap is called for
    // this handle.
    return at == g_pixmaps.end() ? nullptr : at->second;
}

void vx_headless_free_pixmap(int64_t handle)
{
    VxSurface *surface = nullptr;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        const auto at = g_pixmaps.find(handle);
        if (at == g_pixmaps.end()) return;
        surface = at->second;
        // Once erased, no lookup can find the surface, so it can be freed after the lock is
        // released.
        g_pixmaps.erase(at);
    }
    vx_ws_free_surface(surface);
}

std::vector<uint32_t> vx_headless_icon(const VxWindow *w, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto at = g_icons.find(w);
    *width = *height = 0;
    // The sizes are already zero here, so a window without an icon gives 0 by 0 and no pixels.
    if (at == g_icons.end()) return {};
    *width = at->second.width;
    *height = at->second.height;
    return at->second.argb;
}

std::vector<std::string> vx_headless_titles() { return t_titles; }

VxEventQueue *vx_headless_queue() { return &own_queue(); }

void vx_headless_unscripted(const char *wait)
{
    // For waits that do not go through headless_get_event; outside strict mode it does nothing.
    if (vx_headless_strict()) report_unscripted(wait != nullptr ? wait : "a wait");
}


void vx_headless_clear_titles() { t_titles.clear(); }

// ---- Memory surfaces and the log of message boxes -----------------------------

VxSurface *vx_ws_new_surface(int32_t width, int32_t height, int32_t bytes_per_pixel)
{
    auto *s = static_cast<VxSurface *>(std::calloc(1, sizeof(VxSurface)));
    if (s == nullptr) return nullptr;
    // make_surface allocates the pixels separately, so on failure only the header has to be freed;
    // vx_ws_free_surface releases both.
    if (!make_surface(s, width, height, bytes_per_pixel)) {
        std::free(s);
        return nullptr;
    }
    return s;
}

void vx_ws_free_surface(VxSurface *surface)
{
    if (surface == nullptr) return;
    std::free(surface->pixels);
    std::free(surface);
}

const char *vx_ws_last_message_text() { return t_last_text; }
const char *vx_ws_last_message_caption() { return t_last_caption; }

void vx_ws_clear_last_message()
{
    // Clears the calling thread's texts only; each thread keeps its own last box.
    t_last_text[0] = '\0';
    t_last_caption[0] = '\0';
}
