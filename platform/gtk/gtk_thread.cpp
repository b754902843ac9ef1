// The toolkit thread of the GTK plug-in: GTK is initialised there and its
// main loop runs there for the life of the process. A library thread hands
// it a call as an idle source of the main context and waits on a condition
// variable; the thread itself never waits for a library thread.
//
// The display's loss is caught by an exit handler on GDK's own Xlib
// connection instead of GDK's, which would end the process. The thread
// then leaves its loop and makes no GTK call any more; callers waiting for
// it are let go with a failure.
#include "platform/gtk/gtk_toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

struct Job {
    std::function<void()> fn;
    bool done = false;
};

std::mutex g_lock;
std::condition_variable g_changed;  // a job done, the start's outcome, the thread's end
std::atomic<bool> g_lost{false};
bool g_started = false, g_start_ok = false, g_ended = false;
char g_start_why[256];
std::atomic<std::thread::id> g_thread_id{};
GMainLoop *g_loop = nullptr;
Display *g_xdisplay = nullptr;
void (*g_lost_hook)() = nullptr;

XErrorHandler g_error_before = nullptr, g_gdk_error = nullptr;
XIOErrorHandler g_io_error_before = nullptr;

int on_error(Display *d, XErrorEvent *e)
{
    if (d == g_xdisplay && g_gdk_error != nullptr) return g_gdk_error(d, e);
    return g_error_before != nullptr ? g_error_before(d, e) : 0;
}

// GDK's own handler ends the process; the loss of its connection is only
// marked here (in the exit handler below), and every other connection keeps
// the handler it had before GTK came.
int on_io_error(Display *d)
{
    if (d == g_xdisplay) return 0;
    return g_io_error_before != nullptr ? g_io_error_before(d) : 0;
}

// After a lost connection GDK goes on with the event it was handling and
// reads replies that never came, which now and then crashes inside GDK.
// So the toolkit's thread does not go back into GDK once the loss is seen
// on it: it tells the dialogs, wakes every waiting caller, and then waits
// here for the process's end.
[[noreturn]] void end_on_lost_display()
{
    if (g_lost_hook != nullptr) g_lost_hook();
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_ended = true;
    }
    g_changed.notify_all();
    for (;;) pause();
}

void on_io_exit(Display *, void *)
{
    g_lost.store(true);
    if (std::this_thread::get_id() == g_thread_id.load()) end_on_lost_display();
    if (g_loop != nullptr) g_main_loop_quit(g_loop);
}

gboolean run_job(gpointer data)
{
    auto *job = static_cast<std::shared_ptr<Job> *>(data);
    if (!g_lost.load()) (*job)->fn();
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        (*job)->done = true;
    }
    g_changed.notify_all();
    return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<std::shared_ptr<Job> *>(data); }

void thread_main()
{
    g_thread_id.store(std::this_thread::get_id());
    gdk_set_allowed_backends("x11");
    // The handlers in place before GDK puts its own.
    g_error_before = XSetErrorHandler(nullptr);
    XSetErrorHandler(g_error_before);
    g_io_error_before = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(g_io_error_before);
    const bool ok = gtk_init_check(nullptr, nullptr) != FALSE;
    if (ok) {
        g_xdisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        g_gdk_error = XSetErrorHandler(on_error);
        XSetIOErrorHandler(on_io_error);
        XSetIOErrorExitHandler(g_xdisplay, on_io_exit, nullptr);
        g_loop = g_main_loop_new(nullptr, FALSE);
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_started = true;
        g_start_ok = ok;
        if (!ok) {
            const char *name = std::getenv("DISPLAY");
            std::snprintf(g_start_why, sizeof g_start_why, "GTK cannot open the display \"%s\"",
                          name != nullptr ? name : "");
            g_ended = true;
        }
    }
    g_changed.notify_all();
    if (!ok) return;
    g_main_loop_run(g_loop);
    // Only a lost display ends the loop.
    if (g_lost_hook != nullptr) g_lost_hook();
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_ended = true;
    }
    g_changed.notify_all();
}

// A forked child has no toolkit thread: its toolkit counts as lost, so that
// it falls back to the headless one instead of waiting for ever.
void after_fork_in_child()
{
    g_lost.store(true);
    g_ended = true;
}

} // namespace

bool gtk_thread_start(char *why, std::size_t why_size)
{
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
    std::thread(thread_main).detach();
    std::unique_lock<std::mutex> hold(g_lock);
    g_changed.wait(hold, [] { return g_started; });
    if (!g_start_ok) std::snprintf(why, why_size, "%s", g_start_why);
    return g_start_ok;
}

bool gtk_thread_is_current() { return g_thread_id.load() == std::this_thread::get_id(); }

bool gtk_display_lost() { return g_lost.load(); }

void gtk_set_lost_hook(void (*hook)()) { g_lost_hook = hook; }

bool gtk_thread_call(const std::function<void()> &fn)
{
    if (g_lost.load()) return false;
    if (gtk_thread_is_current()) {
        fn();
        return true;
    }
    auto job = std::make_shared<Job>();
    job->fn = fn;
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, run_job, new std::shared_ptr<Job>(job), free_job);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    std::unique_lock<std::mutex> hold(g_lock);
    // Bounded waits: a thread that ended on a lost display never runs the
    // job, and the caller must not hang on it.
    while (!job->done) {
        if (g_ended) return false;
        g_changed.wait_for(hold, std::chrono::milliseconds(100));
    }
    return !g_lost.load();
}

void gtk_thread_finish(GtkAwaited *a, int value)
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (a->done) return;
        a->value = value;
        a->done = true;
    }
    g_changed.notify_all();
}

bool gtk_thread_await(GtkAwaited *a)
{
    std::unique_lock<std::mutex> hold(g_lock);
    while (!a->done) {
        if (g_ended) return false;
        g_changed.wait_for(hold, std::chrono::milliseconds(100));
    }
    return true;
}

bool gtk_check_display()
{
    if (g_lost.load()) return true;
    gtk_thread_call([] { XSync(g_xdisplay, False); });
    return g_lost.load();
}
