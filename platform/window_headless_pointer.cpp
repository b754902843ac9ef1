// The headless back end's pointer: the shapes, the capture, the position
// and the rubber bands of the cursor-input routines, kept for tests to read
// (platform/window_headless.h).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/window_headless.h"

namespace {

// Per window: the shape shown over it, the last pointer position the
// window saw (from its input or a warp), and the overlay of rubber bands:
// one byte a client pixel, 1 where a band shows over the picture.

struct PointerState {
    int32_t cursor = 0;
    bool known = false;
    int32_t x = 0, y = 0;
    int32_t overlay_width = 0, overlay_height = 0;
    std::vector<uint8_t> overlay;
};

std::mutex g_pointer_lock;
std::map<const VxWindow *, PointerState> g_pointer;
// The window that holds the calling thread's pointer capture.
thread_local VxWindow *t_captured = nullptr;

std::size_t overlay_index(const PointerState &p, int32_t x, int32_t y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(p.overlay_width) + static_cast<std::size_t>(x);
}

void invert_pixel(PointerState &p, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= p.overlay_width || y >= p.overlay_height) return;
    p.overlay[overlay_index(p, x, y)] ^= 1;
}

} // namespace

void vx_headless_note_pointer(const VxEvent &e)
{
    switch (e.kind) {
    case VxEventKind::LButtonDown:
    case VxEventKind::LButtonUp:
    case VxEventKind::RButtonUp:
    case VxEventKind::MouseMove: break;
    default: return;
    }
    if (e.window == nullptr) return;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    PointerState &p = g_pointer[e.window];
    p.known = true;
    p.x = e.a;
    p.y = e.b;
}

void vx_headless_forget_pointer(const VxWindow *w)
{
    if (t_captured == w) t_captured = nullptr;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    g_pointer.erase(w);
}

void vx_headless_set_cursor(VxWindow *w, int32_t shape)
{
    if (w == nullptr || shape < VX_CURSOR_CROSS || shape > VX_CURSOR_UP_ARROW) return;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    g_pointer[w].cursor = shape;
}

void vx_headless_capture_pointer(VxWindow *w) { t_captured = w; }

void vx_headless_release_pointer(VxWindow *w)
{
    if (t_captured == w) t_captured = nullptr;
}

void vx_headless_warp_pointer(VxWindow *w, int32_t x, int32_t y)
{
    if (w == nullptr) return;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    PointerState &p = g_pointer[w];
    p.known = true;
    p.x = x;
    p.y = y;
}

bool vx_headless_query_pointer(VxWindow *w, int32_t *x, int32_t *y)
{
    if (w == nullptr) return false;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    const auto it = g_pointer.find(w);
    if (it == g_pointer.end() || !it->second.known) return false;
    *x = it->second.x;
    *y = it->second.y;
    return true;
}

void vx_headless_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line)
{
    if (w == nullptr || w->width < 1 || w->height < 1) return;
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    PointerState &p = g_pointer[w];
    // A window of another size starts a fresh overlay (its bands went with
    // the old size).
    if (p.overlay_width != w->width || p.overlay_height != w->height) {
        p.overlay_width = w->width;
        p.overlay_height = w->height;
        p.overlay.assign(static_cast<std::size_t>(w->width) * static_cast<std::size_t>(w->height), 0);
    }
    // Far-off corners are held to a range where the steps below cannot
    // overflow; every pixel is inverted once, so a second call undoes the
    // first exactly.
    const auto hold_in = [](int32_t v) { return std::clamp<int32_t>(v, -(1 << 20), 1 << 20); };
    x1 = hold_in(x1);
    y1 = hold_in(y1);
    x2 = hold_in(x2);
    y2 = hold_in(y2);
    if (line) {
        const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int32_t err = dx + dy, x = x1, y = y1;
        for (;;) {
            invert_pixel(p, x, y);
            if (x == x2 && y == y2) break;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        return;
    }
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    for (int32_t x = std::max(left, -1); x <= std::min(right, p.overlay_width); ++x) {
        invert_pixel(p, x, top);
        if (bottom != top) invert_pixel(p, x, bottom);
    }
    for (int32_t y = std::max(top + 1, -1); y <= std::min(bottom - 1, p.overlay_height); ++y) {
        invert_pixel(p, left, y);
        if (right != left) invert_pixel(p, right, y);
    }
}

int32_t vx_headless_cursor(const VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    const auto it = g_pointer.find(w);
    return it == g_pointer.end() ? 0 : it->second.cursor;
}

VxWindow *vx_headless_captured() { return t_captured; }

int vx_headless_band_pixels(const VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    const auto it = g_pointer.find(w);
    if (it == g_pointer.end()) return 0;
    return static_cast<int>(std::count(it->second.overlay.begin(), it->second.overlay.end(), 1));
}

bool vx_headless_band_at(const VxWindow *w, int32_t x, int32_t y)
{
    const std::lock_guard<std::mutex> hold(g_pointer_lock);
    const auto it = g_pointer.find(w);
    if (it == g_pointer.end()) return false;
    const PointerState &p = it->second;
    if (x < 0 || y < 0 || x >= p.overlay_width || y >= p.overlay_height) return false;
    return p.overlay[overlay_index(p, x, y)] != 0;
}
