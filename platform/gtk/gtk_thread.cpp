// The toolkit thread of the GTK plug-in: GTK is initialised there and its
// main loop runs there for the life of the process. A library thread's
// call goes there through the hop of platform/toolkit_hop.h, which wakes
// the main loop with an idle source; the thread itself never waits for a
// library thread.
//
// The display's loss is caught by an exit handler on GDK's own Xlib
// connection instead of GDK's, which would end the process. The thread
// then leaves its loop and makes no GTK call any more; callers waiting for
// it are let go with a failure.
#include "platform/gtk/gtk_toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "platform/toolkit_hop.h"

namespace {

gboolean run_pending(gpointer hop)
{
    static_cast<VxToolkitHop *>(hop)->run_pending();
    return G_SOURCE_REMOVE;
}

// The hop's wake: the calls handed over run from the main loop, before
// anything of lower priority.
void wake_loop(void *hop)
{
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, run_pending, hop, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

VxToolkitHop g_hop(wake_loop, &g_hop);

// The start's outcome.
std::mutex g_start_lock;
std::condition_variable g_start_changed;
bool g_started = false, g_start_ok = false;
char g_start_why[256];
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
    g_hop.end();
    for (;;) pause();
}

void on_io_exit(Display *, void *)
{
    g_hop.lose();
    if (g_hop.is_current()) end_on_lost_display();
    if (g_loop != nullptr) g_main_loop_quit(g_loop);
}

void thread_main()
{
    g_hop.set_thread(std::this_thread::get_id());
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
    } else {
        const char *name = std::getenv("DISPLAY");
        std::snprintf(g_start_why, sizeof g_start_why, "GTK cannot open the display \"%s\"",
                      name != nullptr ? name : "");
        g_hop.end();
    }
    {
        const std::lock_guard<std::mutex> hold(g_start_lock);
        g_started = true;
        g_start_ok = ok;
    }
    g_start_changed.notify_all();
    if (!ok) return;
    g_main_loop_run(g_loop);
    // Only a lost display ends the loop.
    if (g_lost_hook != nullptr) g_lost_hook();
    g_hop.end();
}

// A forked child has no toolkit thread: its toolkit counts as lost, so that
// it falls back to the headless one instead of waiting for ever.
void after_fork_in_child() { g_hop.forked(); }

} // namespace

bool vx_gtk_thread_start(char *why, std::size_t why_size)
{
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
    std::thread(thread_main).detach();
    std::unique_lock<std::mutex> hold(g_start_lock);
    g_start_changed.wait(hold, [] { return g_started; });
    if (!g_start_ok) std::snprintf(why, why_size, "%s", g_start_why);
    return g_start_ok;
}

bool vx_gtk_thread_is_current() { return g_hop.is_current(); }

bool vx_gtk_display_lost() { return g_hop.lost(); }

void vx_gtk_set_lost_hook(void (*hook)()) { g_lost_hook = hook; }

bool vx_gtk_thread_call(const std::function<void()> &fn)
{
    return g_hop.call([](void *f) { (*static_cast<const std::function<void()> *>(f))(); },
                      const_cast<std::function<void()> *>(&fn));
}

void vx_gtk_thread_finish(VxGtkAwaited *a, int value) { g_hop.finish(a, value); }

bool vx_gtk_thread_await(VxGtkAwaited *a) { return g_hop.await(a); }

bool vx_gtk_check_display()
{
    if (g_hop.lost()) return true;
    vx_gtk_thread_call([] { XSync(g_xdisplay, False); });
    return g_hop.lost();
}
