// Canvas windows: windows of the library's own that no back end knows,
// for draw widgets that plots draw into. Their pictures are shown by their
// owner, so they work alike under every back end; the vx_ws_* calls check
// for them first (platform/window_headless.cpp).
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

bool vx_ws_is_canvas(const VxWindow *w)
{
    if (w == nullptr) return false;
    const std::lock_guard<std::mutex> hold(g_lock);
    return std::any_of(g_canvases.begin(), g_canvases.end(), [w](const Canvas &c) { return c.window == w; });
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

// What the vx_ws_* calls ask of a canvas.
int64_t vx_canvas_handle(const VxWindow *w)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (const Canvas &c : g_canvases)
        if (c.window == w) return c.handle;
    return 0;
}

void vx_canvas_show(VxWindow *w)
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
