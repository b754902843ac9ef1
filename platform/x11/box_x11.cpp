// The X11 back end's message box: a small window of its own with the text,
// lines as the text breaks them, and an OK button, titled with the caption,
// centred on the screen and marked as a modal dialog for a window manager.
// It is drawn with the core protocol only (the server's default font), so
// it needs nothing beyond Xlib. The calling thread waits in it until the
// user answers: OK clicked, RETURN, ESC or the space bar, or the window
// closed. While it waits only the box's own events are taken from the
// connection; those of the plot windows stay queued for the thread's next
// wait.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kMinWidth = 200;

struct Box {
    Display *d;
    Window id;
    GC gc;
    XFontStruct *font;
    std::vector<std::string> lines;
    int width, height, line_height;
    int button_x, button_y, button_width, button_height;
    unsigned long black, white, grey;
};

std::vector<std::string> split_lines(const char *text)
{
    std::vector<std::string> lines(1);
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == '\n') lines.emplace_back();
        else if (*p != '\r') lines.back() += *p;
    }
    return lines;
}

int text_width(const Box &b, const std::string &s)
{
    if (b.font == nullptr) return static_cast<int>(s.size()) * 8;
    return XTextWidth(b.font, s.data(), static_cast<int>(s.size()));
}

void draw(const Box &b)
{
    XSetForeground(b.d, b.gc, b.white);
    XFillRectangle(b.d, b.id, b.gc, 0, 0, static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
    XSetForeground(b.d, b.gc, b.black);
    const int ascent = b.font != nullptr ? b.font->ascent : 12;
    for (std::size_t i = 0; i < b.lines.size(); ++i)
        XDrawString(b.d, b.id, b.gc, kMargin, kMargin + ascent + static_cast<int>(i) * b.line_height,
                    b.lines[i].data(), static_cast<int>(b.lines[i].size()));
    XSetForeground(b.d, b.gc, b.grey);
    XFillRectangle(b.d, b.id, b.gc, b.button_x, b.button_y, static_cast<unsigned>(b.button_width),
                   static_cast<unsigned>(b.button_height));
    XSetForeground(b.d, b.gc, b.black);
    XDrawRectangle(b.d, b.id, b.gc, b.button_x, b.button_y, static_cast<unsigned>(b.button_width - 1),
                   static_cast<unsigned>(b.button_height - 1));
    const std::string ok = "OK";
    XDrawString(b.d, b.id, b.gc, b.button_x + (b.button_width - text_width(b, ok)) / 2,
                b.button_y + (b.button_height + ascent) / 2 - 1, ok.data(), static_cast<int>(ok.size()));
    XFlush(b.d);
}

bool in_button(const Box &b, int x, int y)
{
    return x >= b.button_x && x < b.button_x + b.button_width && y >= b.button_y &&
           y < b.button_y + b.button_height;
}

// The box's own events only.
Bool box_event(Display *, XEvent *ev, XPointer arg) { return ev->xany.window == *reinterpret_cast<Window *>(arg); }

// Whether the event answers the box.
bool answers(Box &b, X11Connection &c, XEvent &ev)
{
    switch (ev.type) {
    case Expose:
        if (ev.xexpose.count == 0) draw(b);
        return false;
    case ButtonRelease: return ev.xbutton.button == Button1 && in_button(b, ev.xbutton.x, ev.xbutton.y);
    case KeyPress: {
        const KeySym sym = XLookupKeysym(&ev.xkey, 0);
        return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
    }
    case ClientMessage:
        return ev.xclient.message_type == c.atoms.wm_protocols &&
               static_cast<Atom>(ev.xclient.data.l[0]) == c.atoms.wm_delete_window;
    case MapNotify:
        // Keys go to the box while it is up (without a window manager
        // nobody else gives it the focus).
        XSetInputFocus(b.d, b.id, RevertToParent, CurrentTime);
        return false;
    case DestroyNotify: return true;
    default: return false;
    }
}

void set_hints(Box &b, X11Connection &c, const char *caption, int x, int y)
{
    Display *d = b.d;
    XSizeHints *size = XAllocSizeHints();
    if (size != nullptr) {
        size->flags = PPosition | PSize | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = b.width;
        size->height = size->min_height = size->max_height = b.height;
        XSetWMNormalHints(d, b.id, size);
        XFree(size);
    }
    XClassHint class_hint{const_cast<char *>("vxlbox"), const_cast<char *>("vxlbox")};
    XSetClassHint(d, b.id, &class_hint);
    Atom protocols[1] = {c.atoms.wm_delete_window};
    XSetWMProtocols(d, b.id, protocols, 1);
    x11_store_title(c, b.id, caption);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, b.id, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&dialog), 1);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(d, b.id, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&modal), 1);
}

} // namespace

bool x11_show_box(const char *text, const char *caption)
{
    X11Connection &c = x11_thread_connection();
    if (!x11_connect(c)) return false;
    Display *d = c.display;
    const int screen = DefaultScreen(d);
    Box b{};
    b.d = d;
    b.lines = split_lines(text != nullptr ? text : "");
    b.font = XQueryFont(d, XGContextFromGC(DefaultGC(d, screen)));
    b.line_height = b.font != nullptr ? b.font->ascent + b.font->descent + 2 : 16;
    int text_w = 0;
    for (const std::string &line : b.lines) text_w = std::max(text_w, text_width(b, line));
    b.button_width = kButtonWidth;
    b.button_height = b.line_height + 10;
    b.width = std::max(kMinWidth, text_w + 2 * kMargin);
    b.width = std::min(b.width, DisplayWidth(d, screen));
    b.height = 2 * kMargin + static_cast<int>(b.lines.size()) * b.line_height + kMargin + b.button_height;
    b.button_x = (b.width - b.button_width) / 2;
    b.button_y = b.height - kMargin - b.button_height;
    b.black = BlackPixel(d, screen);
    b.white = WhitePixel(d, screen);
    XColor grey{};
    grey.red = grey.green = grey.blue = 0xd8d8;
    b.grey = XAllocColor(d, DefaultColormap(d, screen), &grey) != 0 ? grey.pixel : b.white;
    const int x = std::max(0, (DisplayWidth(d, screen) - b.width) / 2);
    const int y = std::max(0, (DisplayHeight(d, screen) - b.height) / 2);

    c.last_error = 0;
    XSetWindowAttributes a{};
    a.background_pixel = b.white;
    a.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    b.id = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(b.width),
                         static_cast<unsigned>(b.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixel | CWEventMask, &a);
    set_hints(b, c, caption != nullptr ? caption : "", x, y);
    // A new GC draws in the server's default font, whose metrics b.font holds.
    b.gc = XCreateGC(d, b.id, 0, nullptr);
    Window focus = None;
    int revert = RevertToParent;
    XGetInputFocus(d, &focus, &revert);
    XMapRaised(d, b.id);
    XSync(d, False);
    bool shown = c.last_error == 0 && !c.lost;
    bool destroyed = false;
    while (shown && !c.lost) {
        XEvent ev;
        if (XCheckIfEvent(d, &ev, box_event, reinterpret_cast<XPointer>(&b.id))) {
            destroyed = ev.type == DestroyNotify;
            if (answers(b, c, ev)) break;
            continue;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, 100);
        // Reads what came into Xlib's queue (the box's events and others').
        XEventsQueued(d, QueuedAfterReading);
    }
    if (!c.lost) {
        XFreeGC(d, b.gc);
        if (!destroyed) XDestroyWindow(d, b.id);
        // The focus goes back where it was (a window gone since takes none).
        c.last_error = 0;
        if (focus != None && focus != b.id) XSetInputFocus(d, focus, revert, CurrentTime);
        XSync(d, False);
    }
    if (b.font != nullptr) XFreeFontInfo(nullptr, b.font, 1);
    // The box's last events (its unmapping and destruction) are dropped, and
    // those of the plot windows that came meanwhile go to the thread's
    // queue, where its next wait finds them: a program that shows box after
    // box and never waits would otherwise keep the box's events in Xlib's
    // queue for the life of the connection.
    x11_drain_events(c);
    x11_disconnect_if_idle(c);
    return shown;
}
