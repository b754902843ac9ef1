// The X11 back end's windows: connections, window creation, titles, the
// picture sent to the server, the screen and the error handlers.
#include <X11/Xatom.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/mman.h>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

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

void forget_keeper_segments();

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
    forget_keeper_segments();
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

// ---- The picture in the visual's layout -----------------------------------

// Shared-memory segments outlive their windows. The first write to a fresh
// segment costs a page fault per page here, and the server's first read
// costs one per page there: on a virtual machine that is 15 to 20 ms for
// each side of an 853 x 603 window, most of a small plot's time. So a
// segment goes back to a pool when its window closes, and the next window
// that fits takes it, already mapped on both sides: the server keeps its
// mapping because a connection of the process's own (the keeper, which has
// no windows) stays attached to every pooled segment, and a window's
// connection attaching the same segment shares that mapping.
struct Segment {
    int shmid;
    char *addr;
    std::size_t bytes;
    XShmSegmentInfo keeper_info; // the keeper's attachment
    bool in_use;
};

// At most this much is kept for windows to come.
constexpr std::size_t kPoolFreeBytes = 32u << 20;

std::vector<Segment> g_segments; // attached to the keeper, in use or free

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

void detach_from_keeper(Segment &g)
{
    X11Connection &k = process_connection();
    if (k.display != nullptr && !k.lost) {
        XShmDetach(k.display, &g.keeper_info);
        XSync(k.display, False);
        keeper_synced();
    }
    ::shmdt(g.addr);
}

// With the pool's lock held: the server that held the segments is gone, and
// the connection closes. The free segments go; those in use are let go of
// by their windows.
void forget_keeper_segments_locked()
{
    std::erase_if(g_segments, [](Segment &g) {
        if (g.in_use) return false;
        ::shmdt(g.addr);
        return true;
    });
    for (Segment &g : g_segments) g.keeper_info.shmseg = 0;
    X11Connection &k = process_connection();
    if (k.display != nullptr) close_display(k);
}

void forget_keeper_segments()
{
    const std::lock_guard<std::mutex> hold(g_pool_lock);
    forget_keeper_segments_locked();
}

// Whether the keeper can hold segments for the process (under the pool's
// lock). A lost keeper gives up its free segments at once; it connects
// again with the next window of the process connection's thread.
bool keeper_ready()
{
    X11Connection &k = process_connection();
    if (k.display != nullptr && k.lost) {
        std::erase_if(g_segments, [](Segment &g) {
            if (g.in_use) return false;
            ::shmdt(g.addr);
            return true;
        });
        return false;
    }
    return k.display != nullptr && k.shm;
}

// A segment of at least bytes attached to the keeper and marked in use:
// the smallest free one that fits, else a new one. Null without a keeper.
Segment *take_segment(std::size_t bytes)
{
    Segment *best = nullptr;
    for (Segment &g : g_segments)
        if (!g.in_use && g.bytes >= bytes && (best == nullptr || g.bytes < best->bytes)) best = &g;
    if (best != nullptr) {
        best->in_use = true;
        return best;
    }
    Segment g{};
    g.bytes = bytes;
    g.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (g.shmid < 0) return nullptr;
    void *at = ::shmat(g.shmid, nullptr, 0);
    if (at == reinterpret_cast<void *>(-1)) {
        ::shmctl(g.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    g.addr = static_cast<char *>(at);
#ifdef MADV_POPULATE_WRITE
    // The first present writes every page: one call maps them all rather
    // than a fault for each (a kernel before 5.14 refuses, and they fault).
    ::madvise(at, bytes, MADV_POPULATE_WRITE);
#endif
    g.keeper_info.shmid = g.shmid;
    g.keeper_info.shmaddr = g.addr;
    g.keeper_info.readOnly = False;
    X11Connection &k = process_connection();
    k.last_error = 0;
    const bool attached = XShmAttach(k.display, &g.keeper_info) != 0;
    XSync(k.display, False);
    keeper_synced();
    // The segment goes once both sides let go of it.
    ::shmctl(g.shmid, IPC_RMID, nullptr);
    if (!attached || k.last_error != 0 || k.lost) {
        ::shmdt(at);
        return nullptr;
    }
    g.in_use = true;
    g_segments.push_back(g);
    return &g_segments.back();
}

// The segment at addr back to the pool, or let go when the pool is full
// or its keeper gone; false when addr is no pooled segment.
bool give_segment(const char *addr)
{
    const auto it = std::find_if(g_segments.begin(), g_segments.end(),
                                 [addr](const Segment &g) { return g.addr == addr; });
    if (it == g_segments.end()) return false;
    std::size_t free_bytes = it->bytes;
    for (const Segment &g : g_segments)
        if (!g.in_use) free_bytes += g.bytes;
    const X11Connection &k = process_connection();
    if (k.display == nullptr || k.lost || it->keeper_info.shmseg == 0 || free_bytes > kPoolFreeBytes) {
        if (it->keeper_info.shmseg != 0) detach_from_keeper(*it);
        else ::shmdt(it->addr);
        g_segments.erase(it);
    } else {
        it->in_use = false;
    }
    return true;
}

void free_image(X11Window *xw, bool server_alive)
{
    if (xw->image == nullptr) return;
    X11Connection &c = *xw->connection;
    if (xw->shm) {
        // (A window a forked child inherited has no attachment of its own.)
        if (server_alive && xw->shm_info.shmseg != 0) {
            XShmDetach(c.display, &xw->shm_info);
            XSync(c.display, False);
        }
        xw->image->data = nullptr;
        XDestroyImage(xw->image);
        const std::lock_guard<std::mutex> hold(g_pool_lock);
        if (!give_segment(xw->shm_info.shmaddr)) ::shmdt(xw->shm_info.shmaddr);
    } else {
        XDestroyImage(xw->image); // frees its pixels too
    }
    xw->image = nullptr;
}

// The window's picture in shared memory: a pooled segment when the keeper
// holds one, else one of the window's own; attached to the window's
// connection. Its pixels are whatever was there: the first present writes
// them all.
bool make_shm_image(X11Window *xw, int width, int height)
{
    X11Connection &c = *xw->connection;
    XImage *img = XShmCreateImage(c.display, c.visual, c.depth, ZPixmap, nullptr, &xw->shm_info, width, height);
    if (img == nullptr) return false;
    const std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * height;
    std::unique_lock<std::mutex> hold(g_pool_lock);
    const Segment *pooled = keeper_ready() ? take_segment(bytes) : nullptr;
    char *addr = nullptr;
    if (pooled != nullptr) {
        xw->shm_info.shmid = pooled->shmid;
        addr = pooled->addr;
    } else {
        hold.unlock();
        xw->shm_info.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void *at = xw->shm_info.shmid >= 0 ? ::shmat(xw->shm_info.shmid, nullptr, 0) : reinterpret_cast<void *>(-1);
        if (at == reinterpret_cast<void *>(-1)) {
            if (xw->shm_info.shmid >= 0) ::shmctl(xw->shm_info.shmid, IPC_RMID, nullptr);
            img->data = nullptr;
            XDestroyImage(img);
            return false;
        }
        addr = static_cast<char *>(at);
    }
    xw->shm_info.shmaddr = img->data = addr;
    xw->shm_info.readOnly = False;
    c.last_error = 0;
    const bool attached = XShmAttach(c.display, &xw->shm_info) != 0;
    XSync(c.display, False);
    if (pooled == nullptr) ::shmctl(xw->shm_info.shmid, IPC_RMID, nullptr);
    if (attached && c.last_error == 0) {
        xw->image = img;
        xw->shm = true;
        return true;
    }
    img->data = nullptr;
    XDestroyImage(img);
    if (!hold.owns_lock()) hold.lock();
    if (!give_segment(addr)) ::shmdt(addr);
    return false;
}

// A new picture for the window: nothing of it has been sent, so the next
// present sends it whole.
bool make_image(X11Window *xw, int width, int height)
{
    X11Connection &c = *xw->connection;
    xw->sent_once = false;
    if (c.shm && make_shm_image(xw, width, height)) return true;
    XImage *img = XCreateImage(c.display, c.visual, c.depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (img == nullptr) return false;
    img->data = static_cast<char *>(std::calloc(static_cast<std::size_t>(img->bytes_per_line), height));
    if (img->data == nullptr) {
        XDestroyImage(img);
        return false;
    }
    xw->image = img;
    xw->shm = false;
    return true;
}

// Surfaces of closed windows are kept for the next ones as well: the
// allocator hands a window's worth of memory back to the system and takes
// fresh pages for the next, whose faults cost as much as the segment's.
constexpr std::size_t kKeptSurfaceBytes = 32u << 20;

struct KeptSurface {
    uint8_t *pixels;
    std::size_t bytes;
};
std::mutex g_surfaces_lock;
std::vector<KeptSurface> g_surfaces;

// bytes of zeros: the smallest kept surface that holds them, else new.
uint8_t *take_surface(std::size_t bytes)
{
    {
        const std::lock_guard<std::mutex> hold(g_surfaces_lock);
        auto best = g_surfaces.end();
        for (auto it = g_surfaces.begin(); it != g_surfaces.end(); ++it)
            if (it->bytes >= bytes && (best == g_surfaces.end() || it->bytes < best->bytes)) best = it;
        if (best != g_surfaces.end()) {
            uint8_t *p = best->pixels;
            g_surfaces.erase(best);
            std::memset(p, 0, bytes);
            return p;
        }
    }
    return static_cast<uint8_t *>(std::calloc(bytes, 1));
}

// A surface of take_surface (of bytes) kept, or freed when enough are.
void give_surface(uint8_t *pixels, std::size_t bytes)
{
    if (pixels == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(g_surfaces_lock);
        std::size_t kept = bytes;
        for (const KeptSurface &k : g_surfaces) kept += k.bytes;
        if (kept <= kKeptSurfaceBytes) {
            g_surfaces.push_back(KeptSurface{pixels, bytes});
            return;
        }
    }
    std::free(pixels);
}

// The first and the last pixel of n in which a and b differ (first > last
// when none does), comparing in blocks.
void changed_span(const uint8_t *a, const uint8_t *b, int n, int bytes, int *first, int *last)
{
    constexpr int kBlock = 64;
    int lo = 0;
    while (lo < n) {
        const int m = std::min(kBlock, n - lo);
        if (std::memcmp(a + static_cast<std::size_t>(lo) * bytes, b + static_cast<std::size_t>(lo) * bytes,
                        static_cast<std::size_t>(m) * bytes) != 0)
            break;
        lo += m;
    }
    if (lo >= n) {
        *first = n;
        *last = -1;
        return;
    }
    while (std::memcmp(a + static_cast<std::size_t>(lo) * bytes, b + static_cast<std::size_t>(lo) * bytes,
                       static_cast<std::size_t>(bytes)) == 0)
        ++lo;
    int hi = n - 1;
    while (std::memcmp(a + static_cast<std::size_t>(hi) * bytes, b + static_cast<std::size_t>(hi) * bytes,
                       static_cast<std::size_t>(bytes)) == 0)
        --hi;
    *first = lo;
    *last = hi;
}

// Converts the surface into the image and returns the bounding box of the
// pixels that changed (x0 > x1 when none did); every pixel counts as
// changed when all is set. The common layout (32-bit pixels, red at bits
// 16..23) is written in place, noting the change as it goes; any other is
// converted aside first and only its changed span copied into the image.
void convert(X11Window *xw, bool all, int *x0, int *y0, int *x1, int *y1)
{
    const VxSurface &s = xw->base.surface;
    XImage *img = xw->image;
    const int width = std::min(s.width, img->width), height = std::min(s.height, img->height);
    *x0 = width;
    *y0 = height;
    *x1 = -1;
    *y1 = -1;
    const unsigned long rm = img->red_mask, gm = img->green_mask, bm = img->blue_mask;
    const bool plain = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && rm == 0xff0000 &&
                       gm == 0xff00 && bm == 0xff;
    const int bytes = img->bits_per_pixel / 8;
    thread_local std::vector<uint8_t> row;
    if (!plain) row.resize(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = s.pixels + static_cast<std::size_t>(y) * s.bytes_per_row;
        auto *dst = reinterpret_cast<uint8_t *>(img->data) + static_cast<std::size_t>(y) * img->bytes_per_line;
        int first = 0, last = width - 1;
        if (plain) {
            x11_rgba_to_x_rgb(src, reinterpret_cast<uint32_t *>(dst), width, &first, &last);
            if (all) first = 0, last = width - 1;
        } else {
            for (int x = 0; x < width; ++x) {
                const uint8_t *p = src + 4 * x;
                const unsigned long v = x11_channel(p[0], rm) | x11_channel(p[1], gm) | x11_channel(p[2], bm);
                for (int k = 0; k < bytes && k < 4; ++k) {
                    const int byte = img->byte_order == LSBFirst ? k : bytes - 1 - k;
                    row[static_cast<std::size_t>(x) * bytes + byte] = static_cast<uint8_t>(v >> (8 * k));
                }
            }
            if (!all) changed_span(row.data(), dst, width, bytes, &first, &last);
            if (last >= first)
                std::memcpy(dst + static_cast<std::size_t>(first) * bytes,
                            row.data() + static_cast<std::size_t>(first) * bytes,
                            static_cast<std::size_t>(last - first + 1) * bytes);
        }
        if (last < first) continue;
        *x0 = std::min(*x0, first);
        *x1 = std::max(*x1, last);
        *y0 = std::min(*y0, y);
        *y1 = y;
    }
}

// ---- Titles --------------------------------------------------------------------

// The length of the valid UTF-8 sequence at p (up to end), 0 when none.
int utf8_length(const unsigned char *p, const unsigned char *end, unsigned *code)
{
    const unsigned c = p[0];
    int n;
    unsigned v;
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    if (c >= 0xc2 && c <= 0xdf) n = 2, v = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef) n = 3, v = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, v = c & 0x07;
    else return 0;
    if (end - p < n) return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3f);
    }
    if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10ffff)) || (v >= 0xd800 && v <= 0xdfff))
        return 0;
    *code = v;
    return n;
}

// The title as UTF-8 and, when it has a Latin-1 form, as Latin-1. A text
// that is not UTF-8 is taken as Latin-1.
void title_forms(const char *title, std::string *utf8, std::string *latin1, bool *has_latin1)
{
    const auto *p = reinterpret_cast<const unsigned char *>(title);
    const auto *end = p + std::strlen(title);
    bool valid = true;
    std::string as_latin1;
    for (const unsigned char *q = p; q < end && valid;) {
        unsigned code = 0;
        const int n = utf8_length(q, end, &code);
        if (n == 0) valid = false;
        else if (code > 0xff) *has_latin1 = false;
        else as_latin1 += static_cast<char>(code);
        q += n == 0 ? 1 : n;
    }
    if (valid) {
        utf8->assign(title);
        *latin1 = as_latin1;
        return;
    }
    *has_latin1 = true;
    latin1->assign(title);
    utf8->clear();
    for (const unsigned char *q = p; q < end; ++q) {
        if (*q < 0x80) {
            *utf8 += static_cast<char>(*q);
        } else {
            *utf8 += static_cast<char>(0xc0 | *q >> 6);
            *utf8 += static_cast<char>(0x80 | (*q & 0x3f));
        }
    }
}

} // namespace

void x11_store_title(X11Connection &c, Window id, const char *title)
{
    std::string utf8, latin1;
    bool has_latin1 = true;
    title_forms(title, &utf8, &latin1, &has_latin1);
    const auto *u = reinterpret_cast<const unsigned char *>(utf8.data());
    if (has_latin1)
        XChangeProperty(c.display, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(latin1.data()), static_cast<int>(latin1.size()));
    else
        XChangeProperty(c.display, id, XA_WM_NAME, c.atoms.utf8_string, 8, PropModeReplace, u,
                        static_cast<int>(utf8.size()));
    XChangeProperty(c.display, id, c.atoms.net_wm_name, c.atoms.utf8_string, 8, PropModeReplace, u,
                    static_cast<int>(utf8.size()));
}

namespace {

// Map a window and wait until the server shows it (at most two seconds: a
// window manager may hold it back).
void map_and_wait(X11Window *xw)
{
    X11Connection &c = *xw->connection;
    XMapWindow(c.display, xw->id);
    XFlush(c.display);
    xw->mapped = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(c.display, xw->id, MapNotify, &ev)) return;
        if (c.lost) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{ConnectionNumber(c.display), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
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
    g_surfaces_lock.lock();
    displays_lock().lock();
}

void after_fork_in_parent()
{
    displays_lock().unlock();
    g_surfaces_lock.unlock();
    g_pool_lock.unlock();
}

void after_fork_in_child()
{
    X11Connection &p = process_connection();
    abandon_after_fork(p);
    if (t_connection.c != nullptr && t_connection.c != &p) abandon_after_fork(*t_connection.c);
    g_process_claimed.store(t_connection.c == &p);
    g_segments.clear();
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

VxWindow *x11_open_window(const VxWindowSpec *spec, int32_t bytes_per_pixel)
{
    // Palette surfaces belong to palette screens, which this back end refuses.
    if (bytes_per_pixel != 4 || spec->width < 1 || spec->height < 1) {
        errno = EINVAL;
        return nullptr;
    }
    X11Connection &c = x11_thread_connection();
    if (!connect(c)) {
        if (c.display != nullptr) errno = ECONNRESET;
        return nullptr;
    }
    auto *xw = static_cast<X11Window *>(std::calloc(1, sizeof(X11Window)));
    if (xw == nullptr) return nullptr;
    VxWindow &w = xw->base;
    const std::size_t row = static_cast<std::size_t>(spec->width) * 4;
    w.surface.pixels = row > INT32_MAX ? nullptr : take_surface(static_cast<std::size_t>(spec->height) * row);
    if (w.surface.pixels == nullptr) {
        std::free(w.surface.pixels);
        std::free(xw);
        errno = ENOMEM;
        return nullptr;
    }
    w.surface.width = spec->width;
    w.surface.height = spec->height;
    w.surface.bytes_per_row = static_cast<int32_t>(row);
    w.surface.bytes_per_pixel = 4;
    w.x = spec->x;
    w.y = spec->y;
    w.width = spec->width;
    w.height = spec->height;
    w.popup = spec->popup ? 1 : 0;
    w.close_enabled = 1;
    w.handler = spec->handler;
    w.handler_param = spec->handler_param;
    std::snprintf(w.title, sizeof w.title, "%s", spec->title != nullptr ? spec->title : "");
    w.back_end = x11_windows();
    xw->connection = &c;
    xw->reported_width = spec->width;
    xw->reported_height = spec->height;
    xw->exposed_x0 = 1;
    xw->exposed_x1 = 0;

    Display *d = c.display;
    XSetWindowAttributes a{};
    // The picture stays at the top left corner when the window is resized;
    // what the user's larger window adds around it the server paints in
    // the background at once (the surface covers the rest at the next
    // present).
    a.background_pixel = x11_channel((spec->background >> 16) & 0xff, c.visual->red_mask) |
                         x11_channel((spec->background >> 8) & 0xff, c.visual->green_mask) |
                         x11_channel(spec->background & 0xff, c.visual->blue_mask);
    a.border_pixel = 0;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask;
    c.last_error = 0;
    xw->id = XCreateWindow(d, DefaultRootWindow(d), spec->x, spec->y, static_cast<unsigned>(spec->width),
                           static_cast<unsigned>(spec->height), 0, c.depth, InputOutput, c.visual,
                           CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &a);
    // A server that went away without the connection noticing yet (nothing
    // was read from it since) shows it here: no window is built on a lost
    // connection, and without other windows the next one opens afresh.
    XSync(d, False);
    if (c.lost) {
        std::free(w.surface.pixels);
        std::free(xw);
        if (c.windows.empty()) disconnect(c);
        errno = ECONNRESET;
        return nullptr;
    }
    XSizeHints *hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = USPosition | USSize | PPosition | PSize;
        hints->x = spec->x;
        hints->y = spec->y;
        hints->width = spec->width;
        hints->height = spec->height;
        XSetWMNormalHints(d, xw->id, hints);
        XFree(hints);
    }
    XClassHint class_hint{const_cast<char *>("vxlmain"), const_cast<char *>("vxlmain")};
    XSetClassHint(d, xw->id, &class_hint);
    Atom protocols[1] = {c.atoms.wm_delete_window};
    XSetWMProtocols(d, xw->id, protocols, 1);
    if (spec->popup) {
        // flags: decorations given; decorations: none.
        long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(d, xw->id, c.atoms.motif_wm_hints, c.atoms.motif_wm_hints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(motif), 5);
    }
    x11_store_title(c, xw->id, w.title);
    if (!make_image(xw, spec->width, spec->height)) {
        XDestroyWindow(d, xw->id);
        XFlush(d);
        std::free(w.surface.pixels);
        std::free(xw);
        if (c.windows.empty()) disconnect(c);
        errno = ENOMEM;
        return nullptr;
    }
    c.windows.push_back(xw);
    g_host->dispatch(VxEvent{&w, VxEventKind::Create, 0, 0, 0});
    if (spec->shown) {
        map_and_wait(xw);
        w.shown = 1;
    }
    XFlush(d);
    return &w;
}

void x11_close_window(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    X11Connection &c = *xw->connection;
    g_host->dispatch(VxEvent{w, VxEventKind::Destroy, 0, 0, 0});
    {
        // Nothing queued may reach the window once it is gone.
        const std::lock_guard<std::mutex> hold(c.queue.lock);
        auto &q = c.queue.events;
        q.erase(std::remove_if(q.begin(), q.end(), [w](const VxEvent &e) { return e.window == w; }), q.end());
    }
    if (c.sizing == xw) c.sizing = nullptr;
    const bool alive = c.display != nullptr && !c.lost;
    free_image(xw, alive);
    x11_bands_free(xw);
    if (alive && !xw->gone) XDestroyWindow(c.display, xw->id);
    std::erase(c.windows, xw);
    give_surface(w->surface.pixels, static_cast<std::size_t>(w->surface.bytes_per_row) * w->surface.height);
    std::free(xw);
    if (c.windows.empty()) disconnect(c);
    // Gone from the server once this returns.
    if (c.display != nullptr && !c.lost) XSync(c.display, False);
}

void x11_set_title(VxWindow *w, const char *title)
{
    if (w == nullptr) return;
    std::snprintf(w->title, sizeof w->title, "%s", title != nullptr ? title : "");
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    x11_store_title(*xw->connection, xw->id, title != nullptr ? title : "");
    // Shown once this returns: whoever reads it next sees the new title.
    XSync(xw->connection->display, False);
}

void x11_show_window(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    w->shown = 1;
    if (x11_usable(xw) && !xw->mapped) map_and_wait(xw);
}

void x11_hide_window(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    w->shown = 0;
    if (!x11_usable(xw) || !xw->mapped) return;
    XUnmapWindow(xw->connection->display, xw->id);
    XFlush(xw->connection->display);
    xw->mapped = false;
}

void x11_raise(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw) || !xw->mapped) return;
    XRaiseWindow(xw->connection->display, xw->id);
    XFlush(xw->connection->display);
}

void x11_set_close_enabled(VxWindow *w, bool enabled)
{
    if (w != nullptr) w->close_enabled = enabled ? 1 : 0;
}

void x11_present(VxWindow *w)
{
    if (w == nullptr) return;
    ++w->presented;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw) || !xw->mapped || xw->image == nullptr) return;
    int x0, y0, x1, y1;
    convert(xw, !xw->sent_once, &x0, &y0, &x1, &y1);
    xw->sent_once = true;
    // What the server lost to an Expose is sent again even when unchanged.
    if (xw->exposed_x0 <= xw->exposed_x1) {
        x0 = std::min(x0, xw->exposed_x0);
        y0 = std::min(y0, xw->exposed_y0);
        x1 = std::max(x1, std::min(xw->exposed_x1, xw->image->width - 1));
        y1 = std::max(y1, std::min(xw->exposed_y1, xw->image->height - 1));
        xw->exposed_x0 = 1;
        xw->exposed_x1 = 0;
    }
    if (x0 > x1 || y0 > y1) return;
    Display *d = xw->connection->display;
    GC gc = DefaultGC(d, DefaultScreen(d));
    const auto width = static_cast<unsigned>(x1 - x0 + 1), height = static_cast<unsigned>(y1 - y0 + 1);
    if (xw->shm) {
        XShmPutImage(d, xw->id, gc, xw->image, x0, y0, x0, y0, width, height, False);
        // The segment is written again at the next present: the server must
        // have read it by then.
        XSync(d, False);
    } else {
        XPutImage(d, xw->id, gc, xw->image, x0, y0, x0, y0, width, height);
        // Shown once this returns, as with MIT-SHM.
        XSync(d, False);
    }
    // Rubber bands shown over the part just covered stay shown.
    x11_bands_repaint(xw, x0, y0, x1, y1);
}

// The core has written the box to standard error already.
void x11_message_box(const char *text, const char *caption) { (void)x11_show_box(text, caption); }

// ---- For outside windows and rubber bands ----------------------------------

bool x11_connect(X11Connection &c) { return connect(c); }

void x11_disconnect_if_idle(X11Connection &c)
{
    if (c.windows.empty()) disconnect(c);
}

bool x11_make_image(X11Window *xw, int width, int height) { return make_image(xw, width, height); }

void x11_free_image(X11Window *xw)
{
    const X11Connection &c = *xw->connection;
    free_image(xw, c.display != nullptr && !c.lost);
}
