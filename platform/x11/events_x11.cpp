// The X11 back end's events: each library thread waits on its own
// connection and on the eventfd that posts from other threads ring.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/x11/x11_display.h"

namespace {

// How long ConfigureNotify must be quiet before a resize counts as ended.
constexpr auto kSizeSettles = std::chrono::milliseconds(150);

// Searches this connection's own list, so a window that isn't on it, such as a message box's,
// gives null and translate drops its events.
X11Window *window_of(X11Connection &c, Window id)
{
    for (X11Window *xw : c.windows)
        if (xw->id == id) return xw;
    return nullptr;
}

// Queues an event that points into the window record itself. x11_queue_push takes the queue's
// lock, which isn't recursive, so nothing that leads here may run with that lock held.
void push(X11Connection &c, X11Window *xw, VxEventKind kind, int32_t a = 0, int32_t b = 0, int32_t c3 = 0)
{
    x11_queue_push(c.queue, VxEvent{&xw->base, kind, a, b, c3});
}

// Clearing c.sizing keeps it to one ExitSizeMove per resize, whether the button release or the
// timeout comes first; a second call does nothing.
void end_sizing(X11Connection &c)
{
    if (c.sizing == nullptr) return;
    push(c, c.sizing, VxEventKind::ExitSizeMove);
    c.sizing = nullptr;
}

// A window that is no more (destroyed by another client, or its server
// lost) counts as closed by the user, whether or not closing is enabled.
void window_gone(X11Connection &c, X11Window *xw)
{
    // The gone flag lets Close be queued here once only, even if the server is lost after the
    // window was destroyed.
    if (xw->gone) return;
    xw->gone = true;
    xw->mapped = false;
    xw->base.shown = 0;
    xw->base.close_enabled = 1;
    // A resize under way is dropped without its ExitSizeMove.
    if (c.sizing == xw) c.sizing = nullptr;
    push(c, xw, VxEventKind::Close);
}

void key_press(X11Connection &c, X11Window *xw, XKeyEvent &k)
{
    char text[8];
    KeySym sym = NoSymbol;
    const int n = XLookupString(&k, text, sizeof text, &sym, nullptr);
    int32_t key = 0;
    switch (sym) {
    case XK_Left: case XK_KP_Left: key = VX_KEY_LEFT; break;
    case XK_Up: case XK_KP_Up: key = VX_KEY_UP; break;
    case XK_Right: case XK_KP_Right: key = VX_KEY_RIGHT; break;
    case XK_Down: case XK_KP_Down: key = VX_KEY_DOWN; break;
    case XK_Escape: key = VX_KEY_ESCAPE; break;
    case XK_Return: case XK_KP_Enter: key = VX_KEY_RETURN; break;
    default: break;
    }
    // These keys return before the character part, so RETURN and ESC give KeyDown alone although
    // XLookupString also yields a control character for them.
    if (key != 0) {
        push(c, xw, VxEventKind::KeyDown, key);
        return;
    }
    // A character key: its code as the key, then the character.
    if (n == 1) {
        // Through unsigned char a Latin-1 byte stays positive: 0xE9 becomes 233, not -23.
        const int32_t ch = static_cast<unsigned char>(text[0]);
        push(c, xw, VxEventKind::KeyDown, ch);
        push(c, xw, VxEventKind::Char, ch);
    }
}

void configure(X11Connection &c, X11Window *xw, const XConfigureEvent &e)
{
    int x = e.x, y = e.y;
    // A ConfigureNotify sent by a window manager already carries root coordinates; one from the
    // server itself has to be translated.
    if (!e.send_event) {
        // Relative to the parent, which is a window manager's frame when
        // there is one.
        Window child;
        XTranslateCoordinates(c.display, xw->id, DefaultRootWindow(c.display), 0, 0, &x, &y, &child);
    }
    xw->base.x = x;
    xw->base.y = y;
    // A mere move stops here: the position is stored, but no Size is queued and no resize begins.
    if (e.width == xw->reported_width && e.height == xw->reported_height) return;
    xw->reported_width = e.width;
    xw->reported_height = e.height;
    // The other window's ExitSizeMove must be queued before this window takes over c.sizing, or it
    // would never come.
    if (c.sizing != nullptr && c.sizing != xw) end_sizing(c);
    push(c, xw, VxEventKind::Size, e.width, e.height, 0);
    c.sizing = xw;
    // Each new size moves the deadline: sizes at 0 and 100 ms end the resize at 250 ms, not at
    // 150.
    c.sizing_until = std::chrono::steady_clock::now() + kSizeSettles;
}

void translate(X11Connection &c, XEvent &ev)
{
    X11Window *xw = window_of(c, ev.xany.window);
    // A GL window's drawable is a child of the plot window that selects
    // only Expose: uncovered, it repaints as the plot window.
    if (xw == nullptr && ev.type == Expose) xw = x11_gl_window_of(ev.xany.window);
    if (xw == nullptr || xw->gone) return;
    switch (ev.type) {
    case Expose: {
        const XExposeEvent &e = ev.xexpose;
        // x0 greater than x1 marks an empty area. Otherwise the box grows to hold both: x 10 to 29
        // joined with an exposure at x 25, width 10, gives 10 to 34, the ends being inclusive.
        if (xw->exposed_x0 > xw->exposed_x1) {
            xw->exposed_x0 = e.x;
            xw->exposed_y0 = e.y;
            xw->exposed_x1 = e.x + e.width - 1;
            xw->exposed_y1 = e.y + e.height - 1;
        } else {
            xw->exposed_x0 = std::min(xw->exposed_x0, e.x);
            xw->exposed_y0 = std::min(xw->exposed_y0, e.y);
            xw->exposed_x1 = std::max(xw->exposed_x1, e.x + e.width - 1);
            xw->exposed_y1 = std::max(xw->exposed_y1, e.y + e.height - 1);
        }
        // count tells how many Expose events of the same series still follow, so one Paint covers
        // them all.
        if (e.count == 0) push(c, xw, VxEventKind::Paint);
        break;
    }
    case ConfigureNotify: configure(c, xw, ev.xconfigure); break;
    case KeyPress: key_press(c, xw, ev.xkey); break;
    case ButtonPress:
        if (ev.xbutton.button == Button1) push(c, xw, VxEventKind::LButtonDown, ev.xbutton.x, ev.xbutton.y);
        break;
    case ButtonRelease:
        // Letting go of the mouse ends a resize at once.
        end_sizing(c);
        if (ev.xbutton.button == Button1) push(c, xw, VxEventKind::LButtonUp, ev.xbutton.x, ev.xbutton.y);
        else if (ev.xbutton.button == Button3) push(c, xw, VxEventKind::RButtonUp, ev.xbutton.x, ev.xbutton.y);
        break;
    case MotionNotify: push(c, xw, VxEventKind::MouseMove, ev.xmotion.x, ev.xmotion.y); break;
    case ClientMessage:
        if (ev.xclient.message_type == c.atoms.wm_protocols &&
            static_cast<Atom>(ev.xclient.data.l[0]) == c.atoms.wm_delete_window)
            push(c, xw, VxEventKind::Close);
        break;
    case DestroyNotify:
        // Our own windows leave the list before they are destroyed: this one
        // went by another client's hand.
        if (ev.xdestroywindow.window == xw->id) window_gone(c, xw);
        break;
    case MapNotify: xw->mapped = true; break;
    case UnmapNotify: xw->mapped = false; break;
    default: break;
    }
}

// The server went away: every window of the thread counts as closed.
void connection_lost(X11Connection &c)
{
    for (X11Window *xw : c.windows) window_gone(c, xw);
}

// True means an ExitSizeMove was just queued, so x11_get_event looks at its queue again before it
// waits.
bool sizing_due(X11Connection &c)
{
    if (c.sizing == nullptr || std::chrono::steady_clock::now() < c.sizing_until) return false;
    end_sizing(c);
    return true;
}

bool any_live(const X11Connection &c)
{
    return std::any_of(c.windows.begin(), c.windows.end(), [](const X11Window *xw) { return !xw->gone; });
}

} // namespace

// The event goes in before the descriptor is rung, so a thread woken by it finds the event there.
void x11_queue_push(X11Queue &q, const VxEvent &e)
{
    {
        const std::lock_guard<std::mutex> hold(q.lock);
        q.events.push_back(e);
    }
    const uint64_t one = 1;
    if (q.wake_fd >= 0) (void)!::write(q.wake_fd, &one, sizeof one);
}

// Returns whether anything was handled, which need not have queued an event. XPending also flushes
// pending requests, and XNextEvent can't block after it reports a positive count.
bool x11_read_events(X11Connection &c)
{
    if (c.display == nullptr) return false;
    bool any = false;
    if (!c.lost) {
        while (XPending(c.display) > 0 && !c.lost) {
            XEvent ev;
            XNextEvent(c.display, &ev);
            translate(c, ev);
            any = true;
        }
    }
    // Once the windows are marked gone, any_live is false, so a loss is reported a single time.
    if (c.lost && any_live(c)) {
        connection_lost(c);
        any = true;
    }
    return any;
}

// On a connection already lost nothing is done here; the Close events then come from the thread's
// next read.
void x11_drain_events(X11Connection &c)
{
    if (c.display != nullptr && !c.lost) x11_read_events(c);
}

// Returns 1 with an event, 0 for a quit, -1 when no window is left. Queued events go first, so a
// quit is seen only once the queue is empty, and is used up by being returned.
int x11_get_event(VxEvent *e, const char *)
{
    X11Connection &c = x11_thread_connection();
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(c.queue.lock);
            if (!c.queue.events.empty()) {
                *e = c.queue.events.front();
                c.queue.events.pop_front();
                return 1;
            }
            if (c.queue.quit) {
                c.queue.quit = false;
                return 0;
            }
        }
        // Xlib may already hold events it read earlier, which poll on the socket would not show,
        // so they are fetched before waiting.
        if (x11_read_events(c) || sizing_due(c)) continue;
        // Nothing can come any more: no window of this thread is left.
        if (!any_live(c) || c.display == nullptr) return -1;
        pollfd fds[2] = {{c.queue.wake_fd, POLLIN, 0}, {ConnectionNumber(c.display), POLLIN, 0}};
        int timeout = -1;
        if (c.sizing != nullptr) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.sizing_until -
                                                                                   std::chrono::steady_clock::now());
            // The cast cuts fractions: 12.7 ms left gives 12, and the added 1 wakes the thread
            // after the deadline, not just before it. A deadline already past gives 0, as a
            // negative timeout would wait without end.
            timeout = static_cast<int>(std::max<int64_t>(0, left.count() + 1));
        }
        ::poll(fds, 2, timeout);
        if (fds[0].revents & POLLIN) {
            // One read resets the eventfd's count however many posts rang it; left unread, it
            // would make each later poll return at once.
            uint64_t n;
            (void)!::read(c.queue.wake_fd, &n, sizeof n);
        }
    }
}

// Each event is dispatched with the lock released, so a handler may post, and what it posts to
// this thread is dispatched in the same loop. A pending quit is left for x11_get_event.
bool x11_dispatch_pending()
{
    X11Connection &c = x11_thread_connection();
    x11_read_events(c);
    sizing_due(c);
    bool painted = false;
    for (;;) {
        VxEvent e;
        {
            const std::lock_guard<std::mutex> hold(c.queue.lock);
            if (c.queue.events.empty()) break;
            e = c.queue.events.front();
            c.queue.events.pop_front();
        }
        if (e.kind == VxEventKind::Paint) painted = true;
        x11_host()->dispatch(e);
    }
    return painted;
}

// Counts any queued event, paints and closes included, but not a pending quit.
bool x11_has_input()
{
    X11Connection &c = x11_thread_connection();
    x11_read_events(c);
    sizing_due(c);
    const std::lock_guard<std::mutex> hold(c.queue.lock);
    return !c.queue.events.empty();
}

// Needs no ring of the descriptor: the flag belongs to the calling thread, which is not waiting
// while it runs this.
void x11_post_quit()
{
    X11Connection &c = x11_thread_connection();
    const std::lock_guard<std::mutex> hold(c.queue.lock);
    c.queue.quit = true;
}

// An event for a window goes to the thread whose connection holds it and wakes that thread; one
// without a window stays with the caller.
void x11_post(const VxEvent &e)
{
    X11Queue &q = e.window != nullptr ? x11_window(e.window)->connection->queue : x11_thread_connection().queue;
    x11_queue_push(q, e);
}

// Zero or a negative time returns at once, and no events are read during the sleep.
void x11_sleep(int32_t ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
