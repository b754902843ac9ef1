// The X11 back end's pointer for the cursor-input routines: shapes from
// the cursor font, the capture of the pointer during a drag, warping and
// reading it in client coordinates, and the rubber bands.
//
// A band is inverted on the window with a GC of function GXinvert, never
// drawn into the surface: showing it and taking it away are the same call.
// The bands that are shown are remembered, so that a present, which puts
// the picture without them over part of the window, draws them there again.
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/x11/x11_display.h"

struct X11Band {
    int32_t x1, y1, x2, y2;
    bool line;
    bool operator==(const X11Band &) const = default;
};

// What the pointer code keeps per window.
struct X11Bands {
    GC gc = nullptr;          // GXinvert, made at the first band
    std::vector<X11Band> shown;
    int32_t cursor = 0;       // the shape set last (0: the server's default)
    bool captured = false;
};

namespace {

X11Bands &extras(X11Window *xw)
{
    if (xw->bands == nullptr) xw->bands = new X11Bands;
    return *xw->bands;
}

// Corners far outside the window are held where the 16-bit coordinates of
// the protocol still reach and the drawn part stays the same.
int16_t held(int32_t v, int32_t size)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, -2 - 0x3fff, size + 1 + 0x3fff));
}

// Inverts a band's pixels: a line, or a rectangle's outline with every
// pixel once (as four strips, so the corners are not inverted twice).
void draw(X11Window *xw, GC gc, const X11Band &b)
{
    Display *d = xw->connection->display;
    const int32_t width = xw->base.width, height = xw->base.height;
    if (b.line) {
        // A thin line of the default cap style has both end points; one of
        // no length is a point (the server's choice otherwise).
        if (b.x1 == b.x2 && b.y1 == b.y2) XDrawPoint(d, xw->id, gc, held(b.x1, width), held(b.y1, height));
        else XDrawLine(d, xw->id, gc, held(b.x1, width), held(b.y1, height), held(b.x2, width), held(b.y2, height));
        return;
    }
    const int32_t left = std::max(std::min(b.x1, b.x2), -2), right = std::min(std::max(b.x1, b.x2), width + 1);
    const int32_t top = std::max(std::min(b.y1, b.y2), -2), bottom = std::min(std::max(b.y1, b.y2), height + 1);
    if (left > right || top > bottom) return;
    const auto span = [](int32_t from, int32_t to) { return static_cast<unsigned>(to - from + 1); };
    if (std::min(b.y1, b.y2) >= -2) XFillRectangle(d, xw->id, gc, left, top, span(left, right), 1);
    if (bottom != top && std::max(b.y1, b.y2) <= height + 1)
        XFillRectangle(d, xw->id, gc, left, bottom, span(left, right), 1);
    if (bottom - top > 1) {
        if (std::min(b.x1, b.x2) >= -2) XFillRectangle(d, xw->id, gc, left, top + 1, 1, span(top + 1, bottom - 1));
        if (right != left && std::max(b.x1, b.x2) <= width + 1)
            XFillRectangle(d, xw->id, gc, right, top + 1, 1, span(top + 1, bottom - 1));
    }
}

} // namespace

void x11_set_cursor(VxWindow *w, int32_t shape)
{
    if (w == nullptr || shape < VX_CURSOR_CROSS || shape > VX_CURSOR_UP_ARROW) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    X11Bands &e = extras(xw);
    // The loops set the shape at every move: only a change reaches the
    // server.
    if (e.cursor == shape) return;
    static constexpr unsigned kGlyph[] = {0, XC_crosshair, XC_left_ptr, XC_sb_up_arrow};
    Display *d = xw->connection->display;
    const Cursor cursor = XCreateFontCursor(d, kGlyph[shape]);
    XDefineCursor(d, xw->id, cursor);
    // The window keeps the shape; the cursor itself is not needed any more.
    XFreeCursor(d, cursor);
    // Seen once this returns (the loops change it only when it changes).
    XSync(d, False);
    e.cursor = shape;
}

void x11_capture_pointer(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    Display *d = xw->connection->display;
    const int got = XGrabPointer(d, xw->id, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    extras(xw).captured = got == GrabSuccess;
}

void x11_release_pointer(VxWindow *w)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    Display *d = xw->connection->display;
    if (xw->bands != nullptr && xw->bands->captured) {
        XUngrabPointer(d, CurrentTime);
        xw->bands->captured = false;
    }
    // The end of every loop: what it drew and took away is on the screen
    // before the routine returns.
    XSync(d, False);
}

void x11_warp_pointer(VxWindow *w, int32_t x, int32_t y)
{
    if (w == nullptr) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    Display *d = xw->connection->display;
    XWarpPointer(d, None, xw->id, 0, 0, 0, 0, held(x, w->width), held(y, w->height));
    // Where the pointer is once this returns, for every client.
    XSync(d, False);
}

bool x11_query_pointer(VxWindow *w, int32_t *x, int32_t *y)
{
    if (w == nullptr) return false;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return false;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    xw->connection->last_error = 0;
    if (!XQueryPointer(xw->connection->display, xw->id, &root, &child, &rx, &ry, &wx, &wy, &mask) ||
        xw->connection->last_error != 0)
        return false;
    *x = wx;
    *y = wy;
    return true;
}

void x11_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line)
{
    if (w == nullptr || w->width < 1 || w->height < 1) return;
    X11Window *xw = x11_window(w);
    if (!x11_usable(xw)) return;
    X11Bands &e = extras(xw);
    Display *d = xw->connection->display;
    if (e.gc == nullptr) {
        XGCValues v{};
        v.function = GXinvert;
        v.plane_mask = AllPlanes;
        e.gc = XCreateGC(d, xw->id, GCFunction | GCPlaneMask, &v);
    }
    const X11Band band{x1, y1, x2, y2, line};
    const auto at = std::find(e.shown.begin(), e.shown.end(), band);
    if (at != e.shown.end()) e.shown.erase(at);
    else e.shown.push_back(band);
    draw(xw, e.gc, band);
    XFlush(d);
}

void x11_bands_repaint(X11Window *xw, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (xw->bands == nullptr || xw->bands->shown.empty() || xw->bands->gc == nullptr || x0 > x1 || y0 > y1) return;
    Display *d = xw->connection->display;
    XRectangle clip{static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0 + 1),
                    static_cast<unsigned short>(y1 - y0 + 1)};
    XSetClipRectangles(d, xw->bands->gc, 0, 0, &clip, 1, Unsorted);
    for (const X11Band &b : xw->bands->shown) draw(xw, xw->bands->gc, b);
    XSetClipMask(d, xw->bands->gc, None);
    XFlush(d);
}

void x11_bands_free(X11Window *xw)
{
    if (xw->bands == nullptr) return;
    X11Connection *c = xw->connection;
    if (xw->bands->gc != nullptr && c != nullptr && c->display != nullptr && !c->lost)
        XFreeGC(c->display, xw->bands->gc);
    if (xw->bands->captured && x11_usable(xw)) XUngrabPointer(c->display, CurrentTime);
    delete xw->bands;
    xw->bands = nullptr;
}
