// Canvas windows: windows of the library's own that no back end knows,
// for draw widgets that plots draw into. Their pictures are shown by their
// owner, so they work alike under every back end. Each canvas carries the
// window members below; the calls about the display never reach a canvas
// (they go to the process's back end).
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/window_system.h"

namespace {

struct Canvas {
    VxWindow *window;
    int64_t handle;
    VxCanvasShow show;
};

std::mutex g_lock;
std::vector<Canvas> g_canvases;
// Above the 29 bits of X11 resource ids and the headless handles.
constexpr int64_t kFirstHandle = 0x60000001;
int64_t g_next = kFirstHandle;

// ---- The calls about one canvas ------------------------------------------------

int64_t canvas_handle(VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (const Canvas &c : g_canvases)
        if (c.window == w) return c.handle;
    return 0;
}

void canvas_present(VxWindow *w)
{
    VxCanvasShow show = nullptr;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        for (const Canvas &c : g_canvases)
            if (c.window == w) show = c.show;
    }
    ++w->presented;
    if (show != nullptr) show(w);
}

// What the owner does for the canvas (its title, its place among windows,
// its pointer, its icon) the canvas leaves alone.
void canvas_leaves_it(VxWindow *) {}
void canvas_leaves_title(VxWindow *, const char *) {}
void canvas_leaves_close(VxWindow *, bool) {}
void canvas_leaves_cursor(VxWindow *, int32_t) {}
void canvas_leaves_warp(VxWindow *, int32_t, int32_t) {}
void canvas_leaves_band(VxWindow *, int32_t, int32_t, int32_t, int32_t, bool) {}
void canvas_leaves_icon(VxWindow *, const VxIcon *, int32_t, int32_t) {}
bool canvas_has_no_pointer(VxWindow *, int32_t *, int32_t *) { return false; }
// Its input comes as the widget's: nothing is queued for it.
void canvas_drops_event(const VxEvent &) {}
// A canvas has no drawable of the display, so no OpenGL context.
VxGlContext *canvas_refuses_gl(VxWindow *, bool, int32_t *stage, int32_t *error)
{
    *stage = VX_GL_NO_FORMAT;
    *error = 0;
    return nullptr;
}

constexpr VxWindowCalls kCanvas = {
    .close_window = vx_ws_close_canvas,
    .set_title = canvas_leaves_title,
    .show_window = canvas_leaves_it,
    .hide_window = canvas_leaves_it,
    .raise = canvas_leaves_it,
    .set_close_enabled = canvas_leaves_close,
    .present = canvas_present,
    .post = canvas_drops_event,
    .set_cursor = canvas_leaves_cursor,
    .capture_pointer = canvas_leaves_it,
    .release_pointer = canvas_leaves_it,
    .warp_pointer = canvas_leaves_warp,
    .query_pointer = canvas_has_no_pointer,
    .invert_band = canvas_leaves_band,
    .window_handle = canvas_handle,
    .set_icon = canvas_leaves_icon,
    .gl_create = canvas_refuses_gl,
};
static_assert(vx_ws_unset_member(kCanvas) == nullptr, "the canvas sets every window member");

} // namespace

VxWindow *vx_ws_open_canvas(int32_t width, int32_t height, VxEventHandler handler, VxCanvasShow show)
{
    if (width < 1 || height < 1 || width > (1 << 15) || height > (1 << 15)) return nullptr;
    auto *w = static_cast<VxWindow *>(std::calloc(1, sizeof(VxWindow)));
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    auto *pixels = w != nullptr ? static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(height), row)) : nullptr;
    if (pixels == nullptr) {
        std::free(w);
        return nullptr;
    }
    w->calls = &kCanvas;
    w->width = width;
    w->height = height;
    w->surface = VxSurface{width, height, static_cast<int32_t>(row), pixels, nullptr, 4};
    w->shown = 1;
    w->close_enabled = 1;
    w->handler = handler;
    const std::lock_guard<std::mutex> hold(g_lock);
    // Handles wrap within their range rather than reach a back end's.
    if (g_next > 0x7FFFFFFF) g_next = kFirstHandle;
    g_canvases.push_back(Canvas{w, g_next++, show});
    return w;
}

void vx_ws_close_canvas(VxWindow *w)
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        const auto at = std::find_if(g_canvases.begin(), g_canvases.end(), [w](const Canvas &c) { return c.window == w; });
        if (at == g_canvases.end()) return;
        g_canvases.erase(at);
    }
    std::free(w->surface.pixels);
    std::free(w);
}

VxWindow *vx_ws_canvas_of(int64_t handle)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (const Canvas &c : g_canvases)
        if (static_cast<uint32_t>(c.handle) == static_cast<uint32_t>(handle)) return c.window;
    return nullptr;
}

int vx_ws_canvas_count()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int>(g_canvases.size());
}
