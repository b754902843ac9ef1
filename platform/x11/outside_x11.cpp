// The X11 back end's outside windows and pixmaps (windows and pixmaps that
// the program made itself and names by XID) and the icons of the plot
// windows.
//
// An XID is only a number: it is asked about (XGetWindowAttributes,
// XGetGeometry) under the back end's error handler, which keeps a failed
// request from ending the process, before anything is drawn into it. An
// outside window gets a stand-in of our own, with a surface of its client
// size, that the library draws into and presents as it does with its own
// windows; the outside window itself is never destroyed.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/x11/x11_display.h"

namespace {

// XIDs are 29 bits; anything else names nothing.
bool xid_range(int64_t handle) { return handle > 0 && handle <= 0x1fffffff; }

// Every stand-in of the process: a window handed to release_window may be
// none (a window of our own, or a widget's), and may come at the end of a
// thread, when its connection record may be gone already.
std::mutex g_stand_ins_lock;
std::vector<X11Window *> g_stand_ins;

bool is_stand_in(const VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_stand_ins_lock);
    return std::any_of(g_stand_ins.begin(), g_stand_ins.end(), [w](const X11Window *xw) { return &xw->base == w; });
}

// The thread's stand-in for the outside window id, if it has one.
X11Window *stand_in(X11Connection &c, Window id)
{
    for (X11Window *xw : c.windows)
        if (xw->adopted > 0 && xw->id == id && !xw->gone) return xw;
    return nullptr;
}

// The depth and size of drawable id (a window or a pixmap); false when it
// names none.
bool drawable_geometry(X11Connection &c, Window id, unsigned *width, unsigned *height, unsigned *depth)
{
    Window root;
    int x, y;
    unsigned border;
    c.last_error = 0;
    const Status ok = XGetGeometry(c.display, id, &root, &x, &y, width, height, &border, depth);
    return ok != 0 && c.last_error == 0;
}

} // namespace

int64_t x11_window_handle(VxWindow *w) { return w != nullptr ? static_cast<int64_t>(x11_window(w)->id) : 0; }

VxWindow *x11_adopt_window(int64_t handle)
{
    if (!xid_range(handle)) return nullptr;
    X11Connection &c = x11_thread_connection();
    const auto id = static_cast<Window>(handle);
    if (c.display != nullptr && !c.lost) {
        if (X11Window *xw = stand_in(c, id)) {
            ++xw->adopted;
            return &xw->base;
        }
    }
    if (!x11_connect(c)) return nullptr;
    Display *d = c.display;
    XWindowAttributes a{};
    c.last_error = 0;
    const Status ok = XGetWindowAttributes(d, id, &a);
    // Only a window whose pixels take the visual's layout can show the
    // picture as it is converted for our own windows.
    if (ok == 0 || c.last_error != 0 || a.c_class != InputOutput || a.depth != c.depth || a.width < 1 ||
        a.height < 1) {
        x11_disconnect_if_idle(c);
        return nullptr;
    }
    auto *xw = static_cast<X11Window *>(std::calloc(1, sizeof(X11Window)));
    const std::size_t row = static_cast<std::size_t>(a.width) * 4;
    uint8_t *pixels = xw != nullptr ? static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(a.height), row)) : nullptr;
    if (pixels == nullptr) {
        std::free(xw);
        x11_disconnect_if_idle(c);
        return nullptr;
    }
    VxWindow &w = xw->base;
    w.surface = VxSurface{a.width, a.height, static_cast<int32_t>(row), pixels, nullptr, 4};
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, id, a.root, 0, 0, &rx, &ry, &child);
    w.x = rx;
    w.y = ry;
    w.width = a.width;
    w.height = a.height;
    w.shown = a.map_state == IsViewable ? 1 : 0;
    w.close_enabled = 1;
    w.calls = x11_window_calls();
    xw->connection = &c;
    xw->id = id;
    // Drawing into an unmapped window is lost harmlessly; the map events
    // below keep this up to date.
    xw->mapped = true;
    xw->reported_width = a.width;
    xw->reported_height = a.height;
    xw->exposed_x0 = 1;
    xw->exposed_x1 = 0;
    xw->adopted = 1;
    if (!x11_make_image(xw, a.width, a.height)) {
        std::free(pixels);
        std::free(xw);
        x11_disconnect_if_idle(c);
        return nullptr;
    }
    // What the owner's window loses to others is sent again at the next
    // present, and a window destroyed by its owner is no longer drawn
    // into. These are this connection's selections: the owner's own stay.
    XSelectInput(d, id, StructureNotifyMask | ExposureMask);
    c.windows.push_back(xw);
    {
        const std::lock_guard<std::mutex> hold(g_stand_ins_lock);
        g_stand_ins.push_back(xw);
    }
    XSync(d, False);
    return &w;
}

void x11_release_window(VxWindow *w)
{
    // Not a stand-in: nothing to let go of.
    if (w == nullptr || !is_stand_in(w)) return;
    X11Window *xw = x11_window(w);
    if (--xw->adopted > 0) return;
    {
        const std::lock_guard<std::mutex> hold(g_stand_ins_lock);
        std::erase(g_stand_ins, xw);
    }
    X11Connection &c = *xw->connection;
    {
        const std::lock_guard<std::mutex> hold(c.queue.lock);
        auto &q = c.queue.events;
        q.erase(std::remove_if(q.begin(), q.end(), [w](const VxEvent &e) { return e.window == w; }), q.end());
    }
    if (c.sizing == xw) c.sizing = nullptr;
    if (x11_usable(xw)) XSelectInput(c.display, xw->id, NoEventMask);
    x11_bands_free(xw);
    x11_free_image(xw);
    std::erase(c.windows, xw);
    std::free(w->surface.pixels);
    std::free(xw);
    if (c.display != nullptr && !c.lost && !c.windows.empty()) XSync(c.display, False);
    x11_disconnect_if_idle(c);
    x11_drain_events(c);
}

bool x11_pixmap_size(int64_t handle, int32_t *width, int32_t *height)
{
    if (!xid_range(handle)) return false;
    X11Connection &c = x11_thread_connection();
    if (!x11_connect(c)) return false;
    unsigned w = 0, h = 0, depth = 0;
    const bool ok = drawable_geometry(c, static_cast<Window>(handle), &w, &h, &depth) &&
                    static_cast<int>(depth) == c.depth;
    x11_disconnect_if_idle(c);
    if (!ok) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

bool x11_write_pixmap(int64_t handle, const VxSurface *src)
{
    if (!xid_range(handle) || src == nullptr || src->pixels == nullptr) return false;
    X11Connection &c = x11_thread_connection();
    if (!x11_connect(c)) return false;
    const auto id = static_cast<Drawable>(handle);
    unsigned pw = 0, ph = 0, depth = 0;
    bool ok = drawable_geometry(c, id, &pw, &ph, &depth) && static_cast<int>(depth) == c.depth;
    const int width = std::min(static_cast<int>(pw), src->width), height = std::min(static_cast<int>(ph), src->height);
    if (ok && width > 0 && height > 0) {
        Display *d = c.display;
        XImage *img = XCreateImage(d, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (img != nullptr)
            img->data = static_cast<char *>(std::malloc(static_cast<std::size_t>(img->bytes_per_line) * height));
        ok = img != nullptr && img->data != nullptr;
        if (ok) {
            const int sb = src->bytes_per_pixel == 1 ? 1 : 4;
            for (int y = 0; y < height; ++y) {
                const uint8_t *p = src->pixels + static_cast<std::size_t>(y) * src->bytes_per_row;
                for (int x = 0; x < width; ++x, p += sb) {
                    // A palette surface goes over as grey levels of its
                    // slot numbers: the pixmap has no palette.
                    const unsigned r = p[0], g = sb == 4 ? p[1] : p[0], b = sb == 4 ? p[2] : p[0];
                    XPutPixel(img, x, y,
                              x11_channel(r, img->red_mask) | x11_channel(g, img->green_mask) |
                                  x11_channel(b, img->blue_mask));
                }
            }
            c.last_error = 0;
            XPutImage(d, id, DefaultGC(d, DefaultScreen(d)), img, 0, 0, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
            // Whoever reads the pixmap next sees the picture.
            XSync(d, False);
            ok = c.last_error == 0;
        }
        if (img != nullptr) XDestroyImage(img); // frees its pixels too
    }
    x11_disconnect_if_idle(c);
    return ok;
}

void x11_set_icon(VxWindow *w, const VxIcon *icons, int32_t count, int32_t chosen)
{
    if (w == nullptr || icons == nullptr || count < 1) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    Display *d = xw->connection->display;
    // Every entry goes, each as width, height and its pixels as 0xAARRGGBB,
    // and the window manager picks the size it shows. The entry of the one
    // picture comes first; others follow as long as the request may take
    // them.
    long limit = XExtendedMaxRequestSize(d);
    if (limit == 0) limit = XMaxRequestSize(d);
    const std::size_t room = limit > 64 ? static_cast<std::size_t>(limit - 64) : 0;
    std::vector<long> data;
    std::vector<int32_t> order;
    if (chosen >= 0 && chosen < count) order.push_back(chosen);
    for (int32_t i = 0; i < count; ++i)
        if (i != chosen) order.push_back(i);
    for (int32_t i : order) {
        const VxIcon &icon = icons[i];
        if (icon.argb == nullptr || icon.width < 1 || icon.height < 1) continue;
        const std::size_t n = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        if (data.size() + 2 + n > room) continue;
        data.push_back(icon.width);
        data.push_back(icon.height);
        for (std::size_t k = 0; k < n; ++k) data.push_back(static_cast<long>(icon.argb[k]));
    }
    if (data.empty()) return;
    const Atom net_wm_icon = XInternAtom(d, "_NET_WM_ICON", False);
    XChangeProperty(d, xw->id, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()));
    XFlush(d);
}
