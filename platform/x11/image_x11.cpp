// The picture of an X11 window in the visual's layout: the image the
// surface is converted into and sent from, in shared memory when the
// server is on this machine (segments pooled for the windows to come), and
// the surfaces of closed windows kept for the next ones.
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/x11/x11_display.h"

namespace {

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

// The segments no window uses let go of (under the pool's lock).
void drop_free_segments()
{
    std::erase_if(g_segments, [](Segment &g) {
        if (g.in_use) return false;
        ::shmdt(g.addr);
        return true;
    });
}

void detach_from_keeper(Segment &g)
{
    X11Connection &k = x11_process_connection();
    if (k.display != nullptr && !k.lost) {
        XShmDetach(k.display, &g.keeper_info);
        XSync(k.display, False);
        x11_keeper_synced();
    }
    ::shmdt(g.addr);
}

// Whether the keeper can hold segments for the process (under the pool's
// lock). A lost keeper gives up its free segments at once; it connects
// again with the next window of the process connection's thread.
bool keeper_ready()
{
    X11Connection &k = x11_process_connection();
    if (k.display != nullptr && k.lost) {
        drop_free_segments();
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
    X11Connection &k = x11_process_connection();
    k.last_error = 0;
    const bool attached = XShmAttach(k.display, &g.keeper_info) != 0;
    XSync(k.display, False);
    x11_keeper_synced();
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
    const X11Connection &k = x11_process_connection();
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
        const std::lock_guard<std::mutex> hold(x11_pool_lock());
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
    std::unique_lock<std::mutex> hold(x11_pool_lock());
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

// Surfaces of closed windows are kept for the next ones as well: the
// allocator hands a window's worth of memory back to the system and takes
// fresh pages for the next, whose faults cost as much as the segment's.
constexpr std::size_t kKeptSurfaceBytes = 32u << 20;

struct KeptSurface {
    uint8_t *pixels;
    std::size_t bytes;
};
std::mutex g_surfaces_lock;
// The list is never destroyed: a window closed while the process exits
// still finds it. The surfaces in it are freed at exit (after which a
// closed window's surface is freed at once), so that nothing the process
// held is left unfreed.
std::vector<KeptSurface> &g_surfaces = *new std::vector<KeptSurface>;
bool g_exited = false;

struct FreeKeptAtExit {
    ~FreeKeptAtExit()
    {
        const std::lock_guard<std::mutex> hold(g_surfaces_lock);
        for (const KeptSurface &k : g_surfaces) std::free(k.pixels);
        g_surfaces.clear();
        g_exited = true;
    }
};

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

} // namespace

void x11_forget_pooled_segments()
{
    drop_free_segments();
    for (Segment &g : g_segments) g.keeper_info.shmseg = 0;
}

void x11_pictures_lock() { g_surfaces_lock.lock(); }

void x11_pictures_unlock() { g_surfaces_lock.unlock(); }

void x11_pictures_forget_segments() { g_segments.clear(); }

// A new picture for the window: nothing of it has been sent, so the next
// present sends it whole.
bool x11_make_image(X11Window *xw, int width, int height)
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

void x11_free_image(X11Window *xw)
{
    const X11Connection &c = *xw->connection;
    free_image(xw, c.display != nullptr && !c.lost);
}

// bytes of zeros: the smallest kept surface that holds them, else new.
uint8_t *x11_take_surface(std::size_t bytes)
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

// A surface of x11_take_surface (of bytes) kept, or freed when enough are.
void x11_give_surface(uint8_t *pixels, std::size_t bytes)
{
    if (pixels == nullptr) return;
    // Made with the first surface kept, so that its end comes before the
    // leak checkers look.
    static FreeKeptAtExit at_exit;
    {
        const std::lock_guard<std::mutex> hold(g_surfaces_lock);
        std::size_t kept = bytes;
        for (const KeptSurface &k : g_surfaces) kept += k.bytes;
        if (!g_exited && kept <= kKeptSurfaceBytes) {
            g_surfaces.push_back(KeptSurface{pixels, bytes});
            return;
        }
    }
    std::free(pixels);
}

// Converts the surface into the image and returns the bounding box of the
// pixels that changed (x0 > x1 when none did); every pixel counts as
// changed when all is set. The common layout (32-bit pixels, red at bits
// 16..23) is written in place, noting the change as it goes; any other is
// converted aside first and only its changed span copied into the image.
void x11_convert(X11Window *xw, bool all, int *x0, int *y0, int *x1, int *y1)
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
