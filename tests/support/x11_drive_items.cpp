// The driver's steps for the items of lists, drop-down lists and tables:
// "widget N select K" chooses item K (from 1) of a list or drop-down list
// with the pointer and keys, and a table's cell K (from 1, in the order of
// the table's cell list: row by row, headers included) is found by the
// line that the GTK plug-in's trace gives each cell.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "support/x11_drive.h"

namespace x11_drive {

namespace {

struct Rect {
    int x, y, width, height;
};

// Whether an override-redirect window (a popup menu) is shown.
bool popup_shown(Display *d)
{
    Window root, up, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &n)) return false;
    bool shown = false;
    for (unsigned i = 0; i < n && !shown; ++i) {
        XWindowAttributes a;
        shown = XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect;
    }
    if (children != nullptr) XFree(children);
    return shown;
}

} // namespace

bool cell_rect(int table, int n, int *x, int *y, int *width, int *height)
{
    const char *path = std::getenv("VEXLAR_UI_TRACE");
    if (path == nullptr || n < 1) return false;
    const auto until = std::chrono::steady_clock::now() + kShowWait;
    do {
        // The plug-in traces a cell as "cell <table id> <item> x y width
        // height", its item the place in the cell list from 0; the newest
        // line counts (cells are traced again when the table scrolls).
        std::ifstream trace(path);
        bool found = false;
        for (std::string line; std::getline(trace, line);) {
            std::istringstream fields(line);
            std::string kind;
            int got = 0, item = -1;
            Rect r{};
            if (fields >> kind >> got >> item >> r.x >> r.y >> r.width >> r.height && kind == "cell" &&
                got == table && item == n - 1 && r.width > 0 && r.height > 0) {
                *x = r.x;
                *y = r.y;
                *width = r.width;
                *height = r.height;
                found = true;
            }
        }
        if (found) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool Driver::select_item(int id, int n)
{
    int x, y, width, height;
    if (n < 1 || !widget_rect(id, &x, &y, &width, &height)) return false;
    // A click on a list's first row selects it; on a drop-down list it
    // opens the list as a popup menu. Home goes to the first item either
    // way, Down to the next; Return chooses in the popup.
    click_at(x + 12, y + std::min(6, height / 2));
    bool popup = false;
    for (int round = 0; round < 20 && !popup; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        popup = popup_shown(display_);
    }
    if (!press_key(XK_Home)) return false;
    for (int k = 1; k < n; ++k) press_key(XK_Down);
    if (popup) press_key(XK_Return);
    sync();
    // A click while the popup goes away can be lost: the next step waits
    // until it has gone.
    for (int round = 0; round < 80 && popup && popup_shown(display_); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (popup) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

} // namespace x11_drive
