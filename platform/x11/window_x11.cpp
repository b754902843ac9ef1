// The X11 back end's windows: creation, titles, showing and hiding, and
// the picture sent to the server at each present.
#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11/x11_display.h"

namespace {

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

// ---- Windows -------------------------------------------------------------------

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


// The record of a window as spec asks, on connection c, with a surface of
// zeros and no window on the server yet; null (errno set) when memory runs
// out.
X11Window *new_record(const VxWindowSpec *spec, X11Connection &c)
{
    auto *xw = static_cast<X11Window *>(std::calloc(1, sizeof(X11Window)));
    if (xw == nullptr) return nullptr;
    VxWindow &w = xw->base;
    const std::size_t row = static_cast<std::size_t>(spec->width) * 4;
    w.surface.pixels = row > INT32_MAX ? nullptr : x11_take_surface(static_cast<std::size_t>(spec->height) * row);
    if (w.surface.pixels == nullptr) {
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
    w.calls = x11_window_calls();
    xw->connection = &c;
    xw->reported_width = spec->width;
    xw->reported_height = spec->height;
    xw->exposed_x0 = 1;
    xw->exposed_x1 = 0;
    return xw;
}

// The record's window on the server, with the events the back end reads;
// false when the server is gone. A server that went away without the
// connection noticing yet (nothing was read from it since) shows it here.
bool create_on_server(X11Window *xw, const VxWindowSpec *spec)
{
    X11Connection &c = *xw->connection;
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
    XSync(d, False);
    return !c.lost;
}

// What a window manager reads of the window: the place and size asked for,
// its class, the close protocol, no frame for a popup, and its title.
void describe_to_window_manager(X11Window *xw, const VxWindowSpec *spec)
{
    const X11Connection &c = *xw->connection;
    Display *d = c.display;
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
    x11_store_title(*xw->connection, xw->id, xw->base.title);
}

// A record whose window could not be made goes, with errno set to error;
// without other windows the next one connects afresh.
void drop_record(X11Window *xw, int error)
{
    X11Connection &c = *xw->connection;
    std::free(xw->base.surface.pixels);
    std::free(xw);
    x11_disconnect_if_idle(c);
    errno = error;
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

VxWindow *x11_open_window(const VxWindowSpec *spec, int32_t bytes_per_pixel)
{
    // Palette surfaces belong to palette screens, which this back end refuses.
    if (bytes_per_pixel != 4 || spec->width < 1 || spec->height < 1) {
        errno = EINVAL;
        return nullptr;
    }
    X11Connection &c = x11_thread_connection();
    if (!x11_connect(c)) {
        if (c.display != nullptr) errno = ECONNRESET;
        return nullptr;
    }
    Display *d = c.display;
    X11Window *xw = new_record(spec, c);
    if (xw == nullptr) return nullptr;
    // No window is built on a lost connection.
    if (!create_on_server(xw, spec)) {
        drop_record(xw, ECONNRESET);
        return nullptr;
    }
    describe_to_window_manager(xw, spec);
    if (!x11_make_image(xw, spec->width, spec->height)) {
        XDestroyWindow(d, xw->id);
        XFlush(d);
        drop_record(xw, ENOMEM);
        return nullptr;
    }
    c.windows.push_back(xw);
    VxWindow &w = xw->base;
    x11_host()->dispatch(VxEvent{&w, VxEventKind::Create, 0, 0, 0});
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
    x11_host()->dispatch(VxEvent{w, VxEventKind::Destroy, 0, 0, 0});
    {
        // Nothing queued may reach the window once it is gone.
        const std::lock_guard<std::mutex> hold(c.queue.lock);
        auto &q = c.queue.events;
        q.erase(std::remove_if(q.begin(), q.end(), [w](const VxEvent &e) { return e.window == w; }), q.end());
    }
    if (c.sizing == xw) c.sizing = nullptr;
    const bool alive = c.display != nullptr && !c.lost;
    x11_free_image(xw);
    x11_bands_free(xw);
    if (alive && !xw->gone) XDestroyWindow(c.display, xw->id);
    std::erase(c.windows, xw);
    x11_give_surface(w->surface.pixels, static_cast<std::size_t>(w->surface.bytes_per_row) * w->surface.height);
    std::free(xw);
    x11_disconnect_if_idle(c);
    // Gone from the server once this returns.
    if (c.display != nullptr && !c.lost) XSync(c.display, False);
    x11_drain_events(c);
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
    x11_convert(xw, !xw->sent_once, &x0, &y0, &x1, &y1);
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
