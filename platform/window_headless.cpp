// Headless back end of the window system: windows are memory surfaces,
// nothing is shown, and message boxes go to standard error.
#include "platform/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The screen the headless back end pretends to have.
constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
constexpr int32_t kScreenBits = 24;

// The last message box of each thread, for tests that check what a user
// would have seen.
thread_local char t_last_text[512];
thread_local char t_last_caption[64];

void copy_text(char *dst, std::size_t size, const char *src)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

} // namespace

VxBackend vx_ws_backend() { return VxBackend::Headless; }

void vx_ws_screen(int32_t *width, int32_t *height, int32_t *bits_per_pixel)
{
    if (width) *width = kScreenWidth;
    if (height) *height = kScreenHeight;
    if (bits_per_pixel) *bits_per_pixel = kScreenBits;
}

bool vx_ws_has_opengl() { return false; }

VxWindow *vx_ws_open_window(int32_t x, int32_t y, int32_t width, int32_t height, const char *title)
{
    if (width < 1 || height < 1) return nullptr;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (row / 4 != static_cast<std::size_t>(width)) return nullptr;
    auto *w = static_cast<VxWindow *>(std::calloc(1, sizeof(VxWindow)));
    if (w == nullptr) return nullptr;
    w->surface.pixels = static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(height), row));
    if (w->surface.pixels == nullptr) {
        std::free(w);
        return nullptr;
    }
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->surface.width = width;
    w->surface.height = height;
    w->surface.bytes_per_row = static_cast<int32_t>(row);
    copy_text(w->title, sizeof w->title, title);
    return w;
}

void vx_ws_close_window(VxWindow *w)
{
    if (w == nullptr) return;
    std::free(w->surface.pixels);
    std::free(w);
}

void vx_ws_set_title(VxWindow *w, const char *title)
{
    if (w != nullptr) copy_text(w->title, sizeof w->title, title);
}

void vx_ws_message_box(const char *text, const char *caption)
{
    copy_text(t_last_text, sizeof t_last_text, text);
    copy_text(t_last_caption, sizeof t_last_caption, caption);
    std::fprintf(stderr, "%s: %s\n", t_last_caption, t_last_text);
    std::fflush(stderr);
}

const char *vx_ws_last_message_text() { return t_last_text; }
const char *vx_ws_last_message_caption() { return t_last_caption; }

void vx_ws_clear_last_message()
{
    t_last_text[0] = '\0';
    t_last_caption[0] = '\0';
}
