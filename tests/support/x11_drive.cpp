/*
 * Plays the user at an X display: windows are found by title, pointer, buttons and keys are driven
 * through XTest, and pictures of windows and cursors are read back. step takes one script line and
 * passes the widget and menu verbs on to widget_step and choose_entry, which learn positions and
 * values from the trace file named by VEXLAR_UI_TRACE. That file is read afresh on each look,
 * because it may grow meanwhile, and waits are polls up to a deadline. All drivers of the process
 * share one locked list of connections and one saved error handler.
 */
#include "support/x11_drive.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

// For XESetError, a connection's own error hook; the header defines min
// and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace x11_drive {

namespace {

// Reads a property of 8-bit units; the limit of 1024 counts 32-bit units, so at most 4096 bytes
// come back. A missing property, a vanished window or another format gives an empty text.
std::string property_text(Display *d, Window w, Atom property)
{
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char *>(data), n);
    if (data != nullptr) XFree(data);
    return text;
}

// Errors on the drivers' own connections are ignored (a window may go
// while it is looked at); any other connection's go to the handler the
// process had before the first driver, which is put back when the last one
// ends.
std::mutex g_drivers_lock;
std::vector<Display *> g_drivers;
XErrorHandler g_outer_handler = nullptr;

int driver_errors(Display *d, XErrorEvent *e)
{
    XErrorHandler outer = nullptr;
    {
        // The lock covers just the lookup. The outer handler is called after it is released, so it
        // may cause another X error without this thread waiting for its own mutex.
        const std::lock_guard<std::mutex> hold(g_drivers_lock);
        if (std::find(g_drivers.begin(), g_drivers.end(), d) != g_drivers.end()) return 0;
        outer = g_outer_handler;
    }
    return outer != nullptr ? outer(d, e) : 0;
}

// Xlib asks this hook about errors of requests that wait for a reply. The 1 says the error is
// dealt with, and the 0 in ret_code becomes the failed status of the request. Errors of requests
// without a reply still arrive at driver_errors.
int drop_own_error(Display *, xError *, XExtCodes *, int *ret_code)
{
    *ret_code = 0;
    return 1;
}

// A quoted text: "..." with \" and \\ inside.
bool read_quoted(std::istream &in, std::string *out)
{
    in >> std::ws;
    if (in.get() != '"') return false;
    out->clear();
    // A backslash takes the next character as it is, so \" gives a quote and \n gives the letter
    // n. A text that ends before the closing quote fails.
    for (int c; (c = in.get()) != EOF;) {
        if (c == '"') return true;
        if (c == '\\' && (c = in.get()) == EOF) return false;
        out->push_back(static_cast<char>(c));
    }
    return false;
}

// The trace's lines, newest last; empty without a trace.
std::vector<std::string> trace_lines()
{
    std::vector<std::string> lines;
    const char *path = std::getenv("VEXLAR_UI_TRACE");
    if (path == nullptr) return lines;
    std::ifstream trace(path);
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    return lines;
}

// The newest "<id> <what> <a> <b>" line of the widget from line first on.
bool traced(const std::vector<std::string> &lines, std::size_t first, int id, const std::string &what, int *a,
            int *b)
{
    // Later matches overwrite earlier ones. When nothing matches, *a and *b keep what the caller
    // put in, which scroll_to uses for its default range.
    bool found = false;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        int got = 0, x = 0, y = 0;
        std::string kind;
        // Lines of another shape fail to parse and are passed over; anything after the second
        // number is ignored.
        if (fields >> got >> kind >> x >> y && got == id && kind == what) {
            *a = x;
            *b = y;
            found = true;
        }
    }
    return found;
}

} // namespace

Driver::Driver()
{
    display_ = XOpenDisplay(nullptr);
    // The object lives on without a connection: find, shown, paste, settle and the destructor test
    // for that, while the other methods that talk to the server need an open display.
    if (display_ == nullptr) {
        const char *name = std::getenv("DISPLAY");
        std::fprintf(stderr, "x11_drive: cannot open display \"%s\"\n", name != nullptr ? name : "");
        return;
    }
    // The connection's own errors are dropped before any process-wide
    // handler sees them: a toolkit in the same process swaps that handler
    // for its error traps and puts back the one it saw, so ours can be gone
    // just when a window vanishes under a request of the driver.
    if (XExtCodes *codes = XAddExtension(display_); codes != nullptr)
        XESetError(display_, codes->extension, drop_own_error);
    const std::lock_guard<std::mutex> hold(g_drivers_lock);
    // Only the first driver saves the handler. A second one would save driver_errors itself as the
    // outer handler, which would then call itself without end.
    if (g_drivers.empty()) g_outer_handler = XSetErrorHandler(driver_errors);
    g_drivers.push_back(display_);
}

Driver::~Driver()
{
    if (display_ == nullptr) return;
    // Closed while still in the list and before the lock is taken: closing flushes requests whose
    // errors may arrive in driver_errors, which takes the same lock and must still recognise the
    // connection.
    XCloseDisplay(display_);
    const std::lock_guard<std::mutex> hold(g_drivers_lock);
    g_drivers.erase(std::find(g_drivers.begin(), g_drivers.end(), display_));
    if (g_drivers.empty()) XSetErrorHandler(g_outer_handler);
}

// Returns once the server has handled all requests sent so far; events stay in the queue.
void Driver::sync() { XSync(display_, False); }

// Looks at the children of parent, and below each one that does not match for depth further
// levels: 0 means direct children alone. 0 is returned when no title fits or the parent has gone.
Window Driver::search(Window parent, const std::string &title, int depth)
{
    Window root, up, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    // The server lists children from bottom to top, so counting down finds the uppermost of
    // several windows with one title.
    for (unsigned i = n; i-- > 0 && found == 0;) {
        if (property_text(display_, children[i], XA_WM_NAME) == title) found = children[i];
        else if (depth > 0) found = search(children[i], title, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window Driver::find(const std::string &title, int timeout_ms)
{
    if (display_ == nullptr) return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Below a window manager's frames too.
        const Window w = search(DefaultRootWindow(display_), title, 1);
        // The search comes before the clock, so a timeout of 0 still looks once. The window may
        // exist without being mapped; shown waits for that as well.
        if (w != 0 || std::chrono::steady_clock::now() >= until) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Window Driver::shown(const std::string &title, std::chrono::milliseconds limit)
{
    if (display_ == nullptr) return 0;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const Window w = search(DefaultRootWindow(display_), title, 1);
        XWindowAttributes a;
        // IsViewable means that the window and all its ancestors are mapped. A window that is
        // found but not yet viewable is looked up again, as it may be replaced meanwhile.
        if (w != 0 && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable) return w;
        if (std::chrono::steady_clock::now() >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string Driver::title(Window w) { return property_text(display_, w, XA_WM_NAME); }

// The title as window managers prefer it, in UTF-8; it is a property apart from the one title
// reads, so the two can differ.
std::string Driver::net_title(Window w)
{
    return property_text(display_, w, XInternAtom(display_, "_NET_WM_NAME", False));
}

bool Driver::geometry(Window w, int *x, int *y, int *width, int *height)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return false;
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root window.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, x, y, &child);
    *width = a.width;
    *height = a.height;
    return true;
}

// Takes a point in the window's own coordinates; XTest moves the pointer in those of the screen.
// CurrentTime is 0 and stands here for no delay.
void Driver::pointer_to(Window w, int x, int y)
{
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
}

// Carries out one line such as "click left 10 20", with positions relative to w. An unknown verb,
// a missing argument or a failed action gives false; whatever was sent before the failure is not
// taken back.
bool Driver::step(Window w, const std::string &line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    int x = 0, y = 0;
    if (verb == "click" || verb == "press" || verb == "release") {
        std::string button;
        if (!(in >> button >> x >> y) || (button != "left" && button != "right")) return false;
        const unsigned b = button == "left" ? Button1 : Button3;
        pointer_to(w, x, y);
        // A click passes both tests and so sends press and release; each of the other two verbs
        // passes one.
        if (verb != "release") XTestFakeButtonEvent(display_, b, True, CurrentTime);
        if (verb != "press") XTestFakeButtonEvent(display_, b, False, CurrentTime);
    } else if (verb == "move") {
        if (!(in >> x >> y)) return false;
        pointer_to(w, x, y);
    } else if (verb == "key" || verb == "char") {
        std::string name;
        if (!(in >> name)) return false;
        KeySym sym = NoSymbol;
        // XStringToKeysym goes by key symbol names. Letters and digits are their own names, but a
        // comma is called "comma", so the sign itself finds no symbol and the step fails.
        if (verb == "char" && name.size() == 1) {
            const char text[2] = {name[0], 0};
            sym = XStringToKeysym(text);
        } else if (verb == "key") {
            static const struct {
                const char *name;
                KeySym sym;
            } keys[] = {{"RETURN", XK_Return}, {"ESCAPE", XK_Escape}, {"LEFT", XK_Left},
                        {"UP", XK_Up},         {"RIGHT", XK_Right},   {"DOWN", XK_Down}};
            for (const auto &k : keys)
                if (name == k.name) sym = k.sym;
        }
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (code == 0) return false;
        // Without a window manager the keyboard follows the pointer.
        XWindowAttributes a;
        XGetWindowAttributes(display_, w, &a);
        pointer_to(w, a.width / 2, a.height / 2);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    } else if (verb == "widget") {
        if (!widget_step(in)) return false;
    } else if (verb == "menu") {
        std::string text;
        if (!read_quoted(in, &text) || !choose_entry(text)) return false;
    } else if (verb == "close") {
        close(w);
    } else if (verb == "resize") {
        if (!(in >> x >> y)) return false;
        resize(w, x, y);
    } else {
        return false;
    }
    sync();
    return true;
}

// The widget's rectangle on the screen from the trace, waiting up to kShowWait for it to appear.
// Without a trace it fails at once.
bool Driver::widget_rect(int id, int *x, int *y, int *width, int *height)
{
    const char *path = std::getenv("VEXLAR_UI_TRACE");
    if (path == nullptr) return false;
    const auto until = std::chrono::steady_clock::now() + kShowWait;
    do {
        // The newest line of the widget counts.
        std::ifstream trace(path);
        std::string line;
        bool found = false;
        while (std::getline(trace, line)) {
            std::istringstream fields(line);
            int got = 0;
            std::string kind;
            int rx, ry, rw, rh;
            // A line counts with any word after the id, provided four numbers follow and the size
            // is positive. That leaves out "value" and "range" lines with two numbers, and widgets
            // that have no size yet.
            if (fields >> got >> kind >> rx >> ry >> rw >> rh && got == id && rw > 0 && rh > 0) {
                *x = rx;
                *y = ry;
                *width = rw;
                *height = rh;
                found = true;
            }
        }
        // The whole file is read before the answer, so a widget that moved is given at its latest
        // place.
        if (found) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Types one symbol on whatever key carries it in the present keyboard mapping; false when no key
// does.
bool Driver::press_key(KeySym sym)
{
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    // A symbol on the key's shifted level is typed with Shift.
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    // On a usual layout XK_a is the key's plain level and goes out bare, while XK_A differs from
    // it and needs Shift held around the press.
    if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    return true;
}

// Reads "id action", or "id cell n action" for one cell of a table. select and scroll have their
// own methods; click, type and key all bring the pointer to the middle of the widget or cell
// first.
bool Driver::widget_step(std::istringstream &in)
{
    int id = 0, cell = 0;
    std::string action;
    if (!(in >> id >> action)) return false;
    // Cells count from 1, so cell == 0 means the widget as a whole from here on. The real action
    // is read into the same variable.
    if (action == "cell" && (!(in >> cell >> action) || cell < 1)) return false;
    if (action == "select" && cell == 0) {
        int n = 0;
        return in >> n && select_item(id, n);
    }
    std::string text, key;
    bool shifted = false;
    if (action == "type") {
        in >> std::ws;
        // The text runs to the next quote and knows no escapes, unlike the menu texts read by
        // read_quoted.
        if (in.get() != '"' || !std::getline(in, text, '"')) return false;
    } else if (action == "key") {
        if (!(in >> key)) return false;
        // "key TAB shift": with Shift held, as the input script says it.
        std::string held;
        // Nothing or "shift" may follow the key's name.
        if (in >> held && held != "shift") return false;
        shifted = held == "shift";
    } else if (action == "scroll") {
        int value = 0;
        if (!(in >> value)) return false;
        return scroll_to(id, value);
    } else if (action != "click") {
        return false;
    }
    int x, y, width, height;
    if (!(cell > 0 ? cell_rect(id, cell, &x, &y, &width, &height) : widget_rect(id, &x, &y, &width, &height)))
        return false;
    // GTK takes a click only once it knows the pointer is over the widget;
    // without a window manager the keyboard follows the pointer.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x + width / 2, y + height / 2, CurrentTime);
    sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Typing needs the focus, which the click gives. A key sent to a whole widget goes without
    // one, since a click could set the widget off; in a table the click picks the cell.
    if (action == "click" || action == "type" || cell > 0) {
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        if (action == "click") return true;
        sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The first character replaces the whole text, as the headless
        // toolkit types: Ctrl+A selects it. Then letters, digits, space and
        // the printable ASCII signs, whose key symbols are their codes.
        if (action == "type") {
            // Control is held around the A and released before the text, or the letters would act
            // as shortcuts.
            const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
            XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
            press_key(XK_a);
            XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
            // The first character that is out of range or on no key ends the step with false;
            // those before it have been typed.
            for (const char c : text)
                if (c < 0x20 || c > 0x7E || !press_key(static_cast<KeySym>(c))) return false;
            return true;
        }
    }
    static const struct {
        const char *name;
        KeySym sym;
    } keys[] = {{"RETURN", XK_Return}, {"ESCAPE", XK_Escape}, {"LEFT", XK_Left}, {"UP", XK_Up},
                {"RIGHT", XK_Right},   {"DOWN", XK_Down},     {"TAB", XK_Tab}};
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const auto &k : keys)
        if (key == k.name) {
            if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
            const bool pressed = press_key(k.sym);
            if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
            return pressed;
        }
    return false;
}

// Hands text to the program as a clipboard paste. In X the owner of a selection keeps the data and
// serves it on request, so after Ctrl+V this method must answer events itself until the text has
// been fetched or kShowWait is over.
bool Driver::paste(Window w, const std::string &text)
{
    Display *d = display_;
    if (d == nullptr) return false;
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom plain = XInternAtom(d, "TEXT", False);
    // A selection must belong to a window; this one is never mapped.
    const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, clipboard, owner, CurrentTime);
    bool given = false;
    // Taking the selection has no reply of its own, so the server is asked who owns it now.
    if (XGetSelectionOwner(d, clipboard) == owner) {
        // Without a window manager the keyboard follows the pointer.
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        pointer_to(w, a.width / 2, a.height / 2);
        const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
        XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
        press_key(XK_v);
        XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
        XFlush(d);
        const auto until = std::chrono::steady_clock::now() + kShowWait;
        while (!given && std::chrono::steady_clock::now() < until) {
            // The socket is polled only when Xlib's own queue is empty: events already read into
            // the queue would not wake the poll.
            if (XPending(d) == 0) {
                pollfd p{ConnectionNumber(d), POLLIN, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != SelectionRequest) continue;
            const XSelectionRequestEvent &q = ev.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = d;
            reply.requestor = q.requestor;
            reply.selection = q.selection;
            reply.target = q.target;
            reply.time = q.time;
            // A property of None refuses the request, and that stays the answer for targets not
            // handled below.
            reply.property = None;
            // A requestor of the old kind names no property: the target's is used.
            const Atom property = q.property != None ? q.property : q.target;
            // Programs commonly ask for the list of formats first and then for the text in one of
            // them, so this answer does not end the loop.
            if (q.target == targets) {
                const Atom offered[] = {targets, utf8, XA_STRING, plain};
                // Xlib takes 32-bit property data as an array of longs, which is the size of an
                // Atom.
                XChangeProperty(d, q.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(offered), 4);
                reply.property = property;
            } else if (q.target == utf8 || q.target == XA_STRING || q.target == plain) {
                XChangeProperty(d, q.requestor, property, q.target == utf8 ? utf8 : XA_STRING, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
                reply.property = property;
                // One delivery of the text is enough. Destroying the owner afterwards also gives
                // up the selection, so a later paste finds nothing from here.
                given = true;
            }
            XSendEvent(d, q.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
            XFlush(d);
        }
    }
    XDestroyWindow(d, owner);
    sync();
    return given;
}

// Waits until the programs on the display have worked through their input: each top-level window
// that takes part in _NET_WM_PING gets a ping, which its program answers from its event loop,
// after the events that came before. True as well when no window takes part.
bool Driver::settle()
{
    Display *d = display_;
    if (d == nullptr) return false;
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(d);
    // The answers are sent to the root window.
    XSelectInput(d, root, SubstructureNotifyMask);
    std::vector<Window> waiting;
    Window up, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &up, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n; ++i) {
            Atom *atoms = nullptr;
            int count = 0;
            if (XGetWMProtocols(d, children[i], &atoms, &count) != 0) {
                // Windows that do not announce the protocol would never answer, so they are not
                // waited for.
                if (std::find(atoms, atoms + count, ping) != atoms + count) waiting.push_back(children[i]);
                XFree(atoms);
            }
        }
        if (children != nullptr) XFree(children);
    }
    for (const Window w : waiting) {
        XClientMessageEvent m{};
        m.type = ClientMessage;
        m.window = w;
        m.message_type = protocols;
        m.format = 32;
        // The answer is the same message sent to the root window, so the window id in the third
        // value tells later whose it is.
        m.data.l[0] = static_cast<long>(ping);
        m.data.l[1] = CurrentTime;
        m.data.l[2] = static_cast<long>(w);
        XSendEvent(d, w, False, NoEventMask, reinterpret_cast<XEvent *>(&m));
    }
    XFlush(d);
    const auto until = std::chrono::steady_clock::now() + kShowWait;
    while (!waiting.empty() && std::chrono::steady_clock::now() < until) {
        XEvent ev;
        if (!XCheckTypedWindowEvent(d, root, ClientMessage, &ev)) {
            // A window gone meanwhile answers no more.
            XWindowAttributes a;
            // Without this, a window closed after its ping would hold the loop until the deadline.
            waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                         [&](Window w) { return XGetWindowAttributes(d, w, &a) == 0; }),
                          waiting.end());
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 20);
            continue;
        }
        // Other client messages on the root window are taken from the queue and ignored.
        if (ev.xclient.message_type == protocols && static_cast<Atom>(ev.xclient.data.l[0]) == ping)
            waiting.erase(std::remove(waiting.begin(), waiting.end(), static_cast<Window>(ev.xclient.data.l[2])),
                          waiting.end());
    }
    XSelectInput(d, root, NoEventMask);
    // Events sent before the selection ended are in the queue after this, so the loop below can
    // clear them all out.
    XSync(d, False);
    // The root's other news is of no use here.
    XEvent ev;
    while (XCheckWindowEvent(d, root, SubstructureNotifyMask, &ev) ||
           XCheckTypedWindowEvent(d, root, ClientMessage, &ev)) {
    }
    return waiting.empty();
}

// Clicks at a point of the screen. The pause lets the program see the pointer arrive before the
// button goes down.
void Driver::click_at(int x, int y)
{
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    sync();
}

// Drags the thumb of a scroll bar until the trace reports target. The program's own "value" lines
// steer the drag, as the size of the thumb and the ends of the bar are not known here.
bool Driver::scroll_to(int id, int target)
{
    int x, y, width, height;
    if (!widget_rect(id, &x, &y, &width, &height)) return false;
    int low = 0, high = 100;
    // Without a "range" line the preset 0 to 100 stands.
    traced(trace_lines(), 0, id, "range", &low, &high);
    if (target < low || target > high || high <= low) return false;
    // A press on the bar puts the thumb's middle under the pointer; while
    // the button is down the thumb follows it. The pointer goes where the
    // value should be, then is nudged until the trace reports the value.
    const bool across = width >= height;
    const int length = across ? width : height;
    auto at = [&](int p) {
        // Kept inside the bar, off its outermost pixels. The clamped position is returned, so
        // later nudges start from where the pointer really is.
        p = std::clamp(p, 1, length - 2);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), across ? x + p : x + width / 2,
                             across ? y + height / 2 : y + p, CurrentTime);
        sync();
        return p;
    };
    // Only lines after this point count, or a value from an earlier drag could pass for the result
    // of this one.
    const std::size_t before = trace_lines().size();
    // First guess by proportion: target 25 in 0 to 100 on a bar of 200 pixels gives 25 * 200 / 100
    // = 50.
    int p = at(static_cast<int>(static_cast<long>(target - low) * length / (high - low)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    sync();
    bool reached = false;
    int last = INT32_MIN, waited = 0;
    for (int round = 0; round < 100 && !reached; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        int value = 0, unused = 0;
        bool moved = traced(trace_lines(), before, id, "value", &value, &unused);
        if (moved && value == target) {
            // A motion still on its way may move the thumb on: the value
            // counts once the trace has stayed quiet for a while.
            std::size_t lines = trace_lines().size();
            // Quiet means five equal line counts in a row, 50 ms apart; any new line starts the
            // count again. After 60 waits, about 3 seconds, the value is taken as it stands.
            for (int quiet = 0, waits = 0; quiet < 5 && waits < 60; ++waits) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::size_t now = trace_lines().size();
                quiet = now == lines ? quiet + 1 : 0;
                lines = now;
            }
            // Read again, since lines written during the wait may carry another value.
            moved = traced(trace_lines(), before, id, "value", &value, &unused);
        }
        if (moved && value == target) {
            reached = true;
        } else if (moved && value != last) {
            // The pointer is corrected once per new value; repeating it on an old value would add
            // up moves whose effect has not been reported yet.
            last = value;
            waited = 0;
            // On 200 pixels for a range of 100, a value 3 too low moves 6 pixels on. Where the
            // division gives 0, as with 5 of 1000 on 100 pixels, one pixel in the right direction
            // is taken.
            const long step = static_cast<long>(target - value) * length / (high - low);
            p = at(p + static_cast<int>(step != 0 ? step : target > value ? 1 : -1));
        } else if (++waited >= 4) {
            // The thumb did not move (the press was on it): a pixel on.
            waited = 0;
            p = at(p + (!moved || target > value ? 1 : -1));
        }
    }
    // Released on failure too, or every later motion would go on dragging.
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    sync();
    return reached;
}

// Opens the menus that lead to an entry and clicks it. The trace names each entry with its
// parent's id, and the path is built from those lines; it waits up to kShowWait for the entry to
// be traced.
bool Driver::choose_entry(const std::string &text)
{
    // The entry by its text, and the menus above it, from the trace.
    const auto until = std::chrono::steady_clock::now() + kShowWait;
    std::vector<int> way;
    do {
        std::map<int, int> parent_of;
        int entry = 0;
        for (const std::string &line : trace_lines()) {
            std::istringstream fields(line);
            int id = 0, parent = 0;
            std::string kind, said;
            if (fields >> id >> kind >> parent && kind == "entry" && read_quoted(fields, &said)) {
                parent_of[id] = parent;
                // Of several entries with one text the latest in the trace wins.
                if (said == text) entry = id;
            }
        }
        // Climbs from the entry, putting each parent in front, and stops at a parent that is no
        // entry itself. With 12 under 7 and 7 under an untraced 1, way becomes 7, 12. The limit of
        // 16 ends the climb if ids ever form a circle.
        for (int id = entry; id != 0 && way.size() < 16;) {
            way.insert(way.begin(), id);
            const auto up = parent_of.find(id);
            id = up != parent_of.end() && parent_of.count(up->second) != 0 ? up->second : 0;
        }
        if (!way.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    if (way.empty()) return false;
    // Each menu opens the next; the entry itself is chosen last.
    for (const int id : way) {
        int x, y, width, height;
        if (!widget_rect(id, &x, &y, &width, &height)) return false;
        // A popup is shown once GTK has placed it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The popup may have moved while it was being placed; if this reading fails, the first
        // rectangle still holds.
        widget_rect(id, &x, &y, &width, &height);
        click_at(x + width / 2, y + height / 2);
    }
    return true;
}

// Asks as a window manager's close button does, by a WM_DELETE_WINDOW message, so the program
// decides what happens; destroy removes the window without asking.
void Driver::close(Window w)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &ev);
    sync();
}

void Driver::resize(Window w, int width, int height)
{
    XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
}

// Lays a white window exactly over w. The caller passes the result to uncover, after which the
// server can ask the program to paint the hidden part again.
Window Driver::cover(Window w)
{
    int x, y, width, height;
    geometry(w, &x, &y, &width, &height);
    XSetWindowAttributes a{};
    a.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    // Keeps a window manager from framing or moving the cover, which has to sit at these
    // coordinates.
    a.override_redirect = True;
    const Window c = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(display_, c);
    sync();
    return c;
}

void Driver::uncover(Window c)
{
    XDestroyWindow(display_, c);
    sync();
}

// Removes a window, which may belong to another client; its program only hears of it afterwards.
void Driver::destroy(Window w)
{
    XDestroyWindow(display_, w);
    sync();
}

// Copies the window's pixels as 8-bit red, green and blue, row by row from the top. When the
// window has gone or the server gives no image, as for one that is not viewable, the picture comes
// back as it was constructed.
Picture Driver::grab(Window w)
{
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return p;
    XImage *img = XGetImage(display_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (img == nullptr) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    // Moves a channel down to bit 0 and stretches it to 0..255. With mask 0xF800 the shift is 11
    // and the mask becomes 31, so a channel value of 16 gives 16 * 255 / 31 = 131.
    auto scale = [](unsigned long v, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        // A visual without colour masks gives 0 here in place of a division by zero.
        return mask == 0 ? 0 : static_cast<uint8_t>(((v >> shift) & mask) * 255 / mask);
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned long v = XGetPixel(img, x, y);
            uint8_t *o = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            o[0] = scale(v, img->red_mask);
            o[1] = scale(v, img->green_mask);
            o[2] = scale(v, img->blue_mask);
        }
    XDestroyImage(img);
    return p;
}

// The cursor shown on the display at this moment, whichever window set it. Without the XFixes
// extension the result stays as constructed.
CursorPicture cursor_picture(Display *d)
{
    CursorPicture p;
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(d, &event_base, &error_base)) return p;
    XFixesCursorImage *img = XFixesGetCursorImage(d);
    if (img == nullptr) return p;
    p.width = img->width;
    p.height = img->height;
    p.xhot = img->xhot;
    p.yhot = img->yhot;
    // Xlib hands the 32-bit pixels over in longs.
    for (int i = 0; i < p.width * p.height; ++i) p.argb.push_back(static_cast<uint32_t>(img->pixels[i]));
    XFree(img);
    return p;
}

// Gives the picture of a standard cursor for comparison with cursor_picture: a small window
// wearing the cursor is put under the pointer and the display is read. The pointer stays at (20,
// 20) afterwards.
CursorPicture font_cursor_picture(Display *d, unsigned shape)
{
    XSetWindowAttributes a{};
    a.override_redirect = True;
    // An input-only window shows nothing but still has a cursor; it spans 0 to 39 both ways, so
    // the pointer at 20, 20 lies inside.
    const Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWOverrideRedirect, &a);
    const Cursor c = XCreateFontCursor(d, shape);
    XDefineCursor(d, w, c);
    XMapRaised(d, w);
    XTestFakeMotionEvent(d, DefaultScreen(d), 20, 20, CurrentTime);
    // The window must be mapped and the pointer moved before the cursor is read.
    XSync(d, False);
    const CursorPicture p = cursor_picture(d);
    XDestroyWindow(d, w);
    XFreeCursor(d, c);
    XSync(d, False);
    return p;
}

bool write_ppm(const Picture &p, const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    const bool ok = std::fwrite(p.rgb.data(), 1, p.rgb.size(), f) == p.rgb.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors of data that was still buffered.
    return std::fclose(f) == 0 && ok;
}

} // namespace x11_drive
