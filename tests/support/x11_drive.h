// Drives the windows of an X server as a user would, from a connection of
// its own: finds windows by title, replays the steps of the headless input
// script (VEXLAR_INPUT) through XTest, asks windows to close, resizes,
// covers and destroys them, and grabs their pixels.
#ifndef VEXLAR_TESTS_SUPPORT_X11_DRIVE_H
#define VEXLAR_TESTS_SUPPORT_X11_DRIVE_H

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace x11_drive {

// How long a step waits for a widget or an entry to be shown: a program
// under the sanitizers on a loaded machine can take many seconds to start
// (the waits end as soon as what they look for is there).
inline constexpr std::chrono::seconds kShowWait{60};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top first, 3 bytes a pixel
};

class Driver {
public:
    // Connects to DISPLAY; ok() tells whether it could.
    Driver();
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;
    bool ok() const { return display_ != nullptr; }
    Display *display() const { return display_; }

    // The top-level window whose WM_NAME is title, waiting up to timeout_ms
    // (as long as a step waits for a widget) for it to appear; 0 when none
    // does.
    Window find(const std::string &title,
                int timeout_ms = static_cast<int>(std::chrono::milliseconds(kShowWait).count()));
    // The same window once the server shows it (mapped, so that the keys
    // and clicks of a step reach it), waiting up to limit; 0 when it is
    // not shown by then. A window is titled before it is mapped.
    Window shown(const std::string &title, std::chrono::milliseconds limit = kShowWait);
    // The window's WM_NAME and _NET_WM_NAME ("" when unset).
    std::string title(Window w);
    std::string net_title(Window w);
    // Position on the root window and size.
    bool geometry(Window w, int *x, int *y, int *width, int *height);
    // One step of the input script: "click left|right X Y", "press left X
    // Y", "release left|right X Y", "move X Y", "key RETURN|ESCAPE|LEFT|UP|
    // RIGHT|DOWN", "char C", "close", "resize W H"; and the dialog steps
    // "widget N click", "widget N type "TEXT"", "widget N key RETURN|...
    // [shift]", "widget N scroll V" (the scale's thumb dragged until the
    // trace reports value V), "widget N select K" (item K of a list or
    // drop-down list), "widget N cell K click|type "TEXT"|key ..." (cell K
    // of a table, which a key step clicks first), which find widget N in
    // the GTK plug-in's trace (the file that VEXLAR_UI_TRACE names), waiting
    // up to kShowWait for it to be shown, and "menu "TEXT"", which opens the
    // menus above the entry of that text and chooses it. False when the
    // step is not understood or its widget never shows.
    bool step(Window w, const std::string &line);
    // Pastes text into w as a user does who copied it elsewhere: the
    // driver takes the clipboard, presses Ctrl+V with the keyboard on w and
    // answers the paste's requests. True once the text was handed over (it
    // waits for the request as long as a step waits for a widget); the
    // answer reaches w's client before any input the driver sends after.
    bool paste(Window w, const std::string &text);
    // Waits until the toolkit's windows (those that answer a window
    // manager's ping) have taken the input sent before: each is pinged, and
    // a toolkit answers once it has read the events that came before the
    // ping. False when one does not answer while a step would wait for a
    // widget.
    bool settle();
    // Sends WM_DELETE_WINDOW as a window manager does.
    void close(Window w);
    void resize(Window w, int width, int height);
    // Maps a plain white window over w's area and returns it; uncover
    // destroys it again.
    Window cover(Window w);
    void uncover(Window cover);
    void destroy(Window w);
    Picture grab(Window w);
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    bool widget_step(std::istringstream &in);
    bool widget_rect(int id, int *x, int *y, int *width, int *height);
    bool press_key(KeySym sym);
    void click_at(int x, int y);
    bool scroll_to(int id, int value);
    bool choose_entry(const std::string &text);
    // "widget N select K" (tests/support/x11_drive_items.cpp).
    bool select_item(int id, int n);
    Window search(Window parent, const std::string &title, int depth);
    void pointer_to(Window w, int x, int y);
    Display *display_ = nullptr;
};

// The pointer's picture as the server shows it (XFixes): its size, hot
// spot and 0xAARRGGBB pixels; empty when XFixes is missing.
struct CursorPicture {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<uint32_t> argb;
    bool operator==(const CursorPicture &) const = default;
};
// The picture of the pointer wherever it is now.
CursorPicture cursor_picture(Display *d);
// The picture of a shape of the cursor font (XC_crosshair, ...), shown by
// a window of the driver's own at the screen's top left corner, under
// which the pointer is put for the read-back (the window goes again).
CursorPicture font_cursor_picture(Display *d, unsigned shape);

bool write_ppm(const Picture &p, const std::string &path);

// Cell n (from 1, row by row with the headers) of the table of a library
// id, by the trace of the GTK plug-in, waiting up to kShowWait for it to
// be shown (tests/support/x11_drive_items.cpp).
bool cell_rect(int table, int n, int *x, int *y, int *width, int *height);

} // namespace x11_drive

#endif
