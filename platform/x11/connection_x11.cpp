// The X11 back end's connections to the server: the process connection and
// each library thread's own, the error handlers that keep a failed request
// or a lost server from ending the process, the screen, the start of the
// back end, and what a child of fork does with the connections it inherits.
#include <X11/Xatom.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/x11/x11_display.h"

namespace {

const VxWindowHost *g_host = nullptr;

// The screen as read when the process connected: the root window's size and
// the bits a pixel takes in the server's pixmaps.
VxScreenInfo g_screen{};

// The displays the library opened, with their connections (null for a
// display opened only to ask the server something), for the error
// handlers, which Xlib calls with the display only. A display stays listed
// until XCloseDisplay has returned: closing syncs, and a server that went
// away unnoticed shows it there. The list is never freed, as Xlib may call
// the handlers while the process exits.
struct OwnDisplay {
    Display *display;
    X11Connection *connection;
};
std::mutex &displays_lock()
{
    static auto *lock = new std::mutex;
    return *lock;
}
std::vector<OwnDisplay> &own_displays()
{
    static auto *list = new std::vector<OwnDisplay>;
    return *list;
}

void list_display(Display *d, X11Connection *c)
{
    const std::lock_guard<std::mutex> hold(displays_lock());
    own_displays().push_back(OwnDisplay{d, c});
}

// After XCloseDisplay(d): another thread may have been given the same
// address since, so only this entry goes.
void unlist_display(Display *d, X11Connection *c)
{
    const std::lock_guard<std::mutex> hold(displays_lock());
    auto &list = own_displays();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const OwnDisplay &o) { return o.display == d && o.connection == c; });
    if (it != list.end()) list.erase(it);
}

// Whether d is the library's, and its connection (null for a probe).
bool own_display(Display *d, X11Connection **c)
{
    const std::lock_guard<std::mutex> hold(displays_lock());
    for (const OwnDisplay &o : own_displays())
        if (o.display == d) {
            *c = o.connection;
            return true;
        }
    return false;
}

// The handlers the program had before: connections that are not the
// library's still go to them.
XErrorHandler g_previous_error = nullptr;
XIOErrorHandler g_previous_io_error = nullptr;

// A failed request is remembered on its connection and otherwise ignored:
// Xlib's default handler would end the process.
int on_x_error(Display *d, XErrorEvent *e)
{
    X11Connection *c = nullptr;
    if (own_display(d, &c)) {
        if (c != nullptr) c->last_error = e->error_code;
        return 0;
    }
    return g_previous_error != nullptr ? g_previous_error(d, e) : 0;
}

// The default handler prints and ends the process (and so does the default
// exit handler); here a lost connection of the library's is only marked (by
// its exit handler), and the thread's waits see it.
int on_io_error(Display *d)
{
    X11Connection *c = nullptr;
    if (!own_display(d, &c) && g_previous_io_error != nullptr) return g_previous_io_error(d);
    return 0;
}

void on_io_exit(Display *, void *data) { static_cast<X11Connection *>(data)->lost = true; }

void close_connection_display(X11Connection &c)
{
    Display *d = c.display;
    XCloseDisplay(d);
    unlist_display(d, &c);
}

// The process's connection. The back end opens it when it starts (the
// screen is read on it) and keeps it as long as the process lives: a server
// that resets once its last client leaves (a bare Xvfb, a kiosk's server)
// would otherwise reset between the start and the first window, and again
// between two plots, each time taking a tenth of a second or more and
// refusing connections meanwhile. The first thread that asks for a
// connection draws its windows on it; threads after it, while that one
// holds it, open their own (each library thread waits on its own). The
// shared-memory segments kept for later windows, and the questions asked of
// the server, use it too. Never freed: Xlib may call the handlers below
// while the process exits.
X11Connection &process_connection()
{
    static auto *c = [] {
        auto *p = new X11Connection;
        p->queue.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return p;
    }();
    return *c;
}
std::atomic<bool> g_process_claimed{false};
// Held while the process connection is opened or closed, and by every user
// of it but the thread that draws its windows on it.
std::mutex g_pool_lock;

bool is_process(const X11Connection &c) { return &c == &process_connection(); }

// The calling thread's record. A record of the thread's own is closed with
// the thread; one whose windows outlive the thread is left for them. The
// process connection stays open, free for the next thread to take.
struct ThreadConnection {
    X11Connection *c = nullptr;
    ~ThreadConnection()
    {
        if (c == nullptr || !c->windows.empty()) return;
        if (is_process(*c)) {
            {
                const std::lock_guard<std::mutex> hold(c->queue.lock);
                c->queue.events.clear();
                c->queue.quit = false;
            }
            c->sizing = nullptr;
            uint64_t n;
            (void)!::read(c->queue.wake_fd, &n, sizeof n);
            g_process_claimed.store(false);
            return;
        }
        if (c->display != nullptr) close_connection_display(*c);
        if (c->queue.wake_fd >= 0) ::close(c->queue.wake_fd);
        delete c;
    }
};
thread_local ThreadConnection t_connection;

const char *visual_class_name(int c)
{
    switch (c) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
    }
}

int pixmap_bits(Display *d, int depth)
{
    int n = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(d, &n);
    int bits = depth;
    for (int i = 0; i < n; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    return bits;
}

// MIT-SHM works only with a server on this machine: a small segment is
// attached once to find out.
bool shm_works(X11Connection &c)
{
    if (!XShmQueryExtension(c.display)) return false;
    XShmSegmentInfo info{};
    info.shmid = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (info.shmid < 0) return false;
    info.shmaddr = static_cast<char *>(::shmat(info.shmid, nullptr, 0));
    bool ok = info.shmaddr != reinterpret_cast<char *>(-1);
    if (ok) {
        info.readOnly = False;
        c.last_error = 0;
        ok = XShmAttach(c.display, &info) != 0;
        XSync(c.display, False);
        ok = ok && c.last_error == 0;
        if (ok) XShmDetach(c.display, &info);
        XSync(c.display, False);
        ::shmdt(info.shmaddr);
    }
    ::shmctl(info.shmid, IPC_RMID, nullptr);
    return ok;
}

bool open_connection(X11Connection &c)
{
    errno = 0;
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        if (errno == 0) errno = ECONNREFUSED;
        return false;
    }
    c.display = d;
    c.lost = false;
    c.last_error = 0;
    list_display(d, &c);
    XSetIOErrorExitHandler(d, on_io_exit, &c);
    const int screen = DefaultScreen(d);
    c.visual = DefaultVisual(d, screen);
    c.depth = DefaultDepth(d, screen);
    const char *names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME",
                           "UTF8_STRING",  "_MOTIF_WM_HINTS",  "_NET_FRAME_EXTENTS"};
    Atom atoms[6];
    XInternAtoms(d, const_cast<char **>(names), 6, False, atoms);
    c.atoms = X11Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
    // Whether MIT-SHM attaches is the server's and this machine's answer:
    // asked once per process.
    static std::mutex shm_lock;
    static int shm_known = -1;
    {
        const std::lock_guard<std::mutex> hold(shm_lock);
        if (shm_known < 0) shm_known = shm_works(c) ? 1 : 0;
        c.shm = shm_known == 1;
    }
    return true;
}

void close_display(X11Connection &c)
{
    close_connection_display(c);
    c.display = nullptr;
    c.sizing = nullptr;
}

// A thread's own connection closes once it has no window left; the
// process connection only when the server is gone, so that the next
// window can connect afresh.
void disconnect(X11Connection &c)
{
    if (c.display == nullptr) return;
    if (!is_process(c)) {
        close_display(c);
        return;
    }
    if (!c.lost) return;
    const std::lock_guard<std::mutex> hold(g_pool_lock);
    x11_forget_pooled_segments();
    close_display(c);
}

// The connection ready for requests: opened when it is not, or afresh when
// its server went away and no window of it is left; false when the server
// cannot be reached.
bool connect(X11Connection &c)
{
    if (c.display != nullptr && c.lost && c.windows.empty()) disconnect(c);
    if (c.display == nullptr && !is_process(c) && !open_connection(c)) return false;
    if (c.display == nullptr && is_process(c)) {
        std::lock_guard<std::mutex> hold(g_pool_lock);
        if (c.display == nullptr && !open_connection(c)) return false;
    }
    return !c.lost;
}

// The keeper is the process connection. Another thread may be waiting on it
// for its windows' events: a request of the keeper's that reads them from
// the server leaves them in Xlib's queue, where that wait would not see
// them, so its thread is woken to fetch them.
void keeper_synced()
{
    X11Connection &k = process_connection();
    if (k.display != nullptr && !k.lost && XEventsQueued(k.display, QueuedAlready) > 0) {
        const uint64_t one = 1;
        (void)!::write(k.queue.wake_fd, &one, sizeof one);
    }
}

// ---- fork ---------------------------------------------------------------------
// A child of fork shares the parent's sockets: its requests on a connection
// it inherited would join the parent's stream, and both would find their
// replies out of step. The child forgets every connection it inherited: the
// socket is closed in the child only (the parent's stays open), the Display
// record is left alone (closing it would talk to the server), the windows on
// it count as gone, the segments kept for later windows are forgotten (their
// mappings stay, unused), and each queue gets a wake-up descriptor of its
// own. The child's next window connects afresh. The locks are held across
// the fork, so that the child finds none held by a thread it does not have.

void abandon_after_fork(X11Connection &c)
{
    if (c.queue.wake_fd >= 0) {
        ::close(c.queue.wake_fd);
        c.queue.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    c.queue.events.clear();
    c.queue.quit = false;
    c.sizing = nullptr;
    for (X11Window *xw : c.windows) {
        xw->gone = true;
        xw->mapped = false;
        xw->shm_info.shmseg = 0;
    }
    if (c.display == nullptr) return;
    ::close(ConnectionNumber(c.display));
    c.display = nullptr;
    c.lost = false;
}

void before_fork()
{
    g_pool_lock.lock();
    x11_pictures_lock();
    displays_lock().lock();
}

void after_fork_in_parent()
{
    displays_lock().unlock();
    x11_pictures_unlock();
    g_pool_lock.unlock();
}

void after_fork_in_child()
{
    X11Connection &p = process_connection();
    abandon_after_fork(p);
    if (t_connection.c != nullptr && t_connection.c != &p) abandon_after_fork(*t_connection.c);
    g_process_claimed.store(t_connection.c == &p);
    x11_pictures_forget_segments();
    own_displays().clear();
    after_fork_in_parent();
}

} // namespace

const VxWindowHost *x11_host() { return g_host; }

bool x11_ask_server(const std::function<void(Display *)> &ask)
{
    const std::lock_guard<std::mutex> hold(g_pool_lock);
    X11Connection &k = process_connection();
    if (k.display == nullptr || k.lost) return false;
    ask(k.display);
    keeper_synced();
    return true;
}

X11Connection &x11_thread_connection()
{
    if (t_connection.c == nullptr) {
        bool free = false;
        if (g_process_claimed.compare_exchange_strong(free, true)) {
            t_connection.c = &process_connection();
        } else {
            t_connection.c = new X11Connection;
            t_connection.c->queue.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        }
    }
    return *t_connection.c;
}

bool x11_start(const VxWindowHost *host, char *why, std::size_t why_size)
{
    g_host = host;
    XInitThreads();
    static std::once_flag fork_handlers;
    std::call_once(fork_handlers, [] { ::pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child); });
    // Started again, the handlers must not become their own predecessors.
    const XErrorHandler error = XSetErrorHandler(on_x_error);
    if (error != on_x_error) g_previous_error = error;
    const XIOErrorHandler io_error = XSetIOErrorHandler(on_io_error);
    if (io_error != on_io_error) g_previous_io_error = io_error;
    const char *name = std::getenv("DISPLAY");
    X11Connection &c = process_connection();
    const std::lock_guard<std::mutex> hold(g_pool_lock);
    if (c.display == nullptr && !open_connection(c)) {
        std::snprintf(why, why_size, "the display \"%s\" cannot be opened (%s)", name != nullptr ? name : "",
                      std::strerror(errno));
        return false;
    }
    Display *d = c.display;
    const int screen = DefaultScreen(d);
    const Visual *visual = DefaultVisual(d, screen);
    const int visual_class = visual->c_class;
    if (visual_class != TrueColor) {
        std::snprintf(why, why_size, "the screen's visual is %s, and only TrueColor screens are used",
                      visual_class_name(visual_class));
        close_display(c);
        return false;
    }
    g_screen = VxScreenInfo{DisplayWidth(d, screen), DisplayHeight(d, screen),
                            pixmap_bits(d, DefaultDepth(d, screen)), 0, 0, 0};
    return true;
}

void x11_screen(VxScreenInfo *info)
{
    *info = g_screen;
    // The frame a window manager puts around a window, from one of the
    // thread's windows (none without a window manager).
    X11Connection &c = x11_thread_connection();
    if (c.display == nullptr || c.lost) return;
    for (X11Window *xw : c.windows) {
        if (xw->gone || xw->base.popup) continue;
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(c.display, xw->id, c.atoms.net_frame_extents, 0, 4, False, XA_CARDINAL, &type,
                               &format, &n, &after, &data) == Success &&
            data != nullptr && n == 4 && format == 32) {
            const long *e = reinterpret_cast<const long *>(data);
            // left, right, top, bottom: the caption is what the top adds to
            // the frame.
            info->frame_x = static_cast<int32_t>(e[0]);
            info->frame_y = static_cast<int32_t>(e[3]);
            info->caption = static_cast<int32_t>(std::max(0L, e[2] - e[3]));
        }
        if (data != nullptr) XFree(data);
        return;
    }
}

bool x11_connect(X11Connection &c) { return connect(c); }

void x11_disconnect_if_idle(X11Connection &c)
{
    if (c.windows.empty()) disconnect(c);
}

X11Connection &x11_process_connection() { return process_connection(); }

std::mutex &x11_pool_lock() { return g_pool_lock; }

void x11_keeper_synced() { keeper_synced(); }
