// The X11 plug-in, libvexlar-x11.so: its table of the window system and
// the one entry the library looks up.
#include "platform/x11/x11_display.h"

namespace {

constexpr VxWindowSystem kX11 = {
    .backend = VxBackend::X11,
    .window = {
        // Windows and titles (platform/x11/window_x11.cpp).
        .close_window = x11_close_window,
        .set_title = x11_set_title,
        .show_window = x11_show_window,
        .hide_window = x11_hide_window,
        .raise = x11_raise,
        .set_close_enabled = x11_set_close_enabled,
        .present = x11_present,
        // Into the queue of the window's thread (events_x11.cpp).
        .post = x11_post,
        // Pointer shapes, capture, warp and rubber bands of the cursor loops.
        .set_cursor = x11_set_cursor,
        .capture_pointer = x11_capture_pointer,
        .release_pointer = x11_release_pointer,
        .warp_pointer = x11_warp_pointer,
        .query_pointer = x11_query_pointer,
        .invert_band = x11_invert_band,
        // Handles and icons (outside_x11.cpp).
        .window_handle = x11_window_handle,
        .set_icon = x11_set_icon,
        // GLX contexts (platform/x11/glx_context.cpp).
        .gl_create = x11_gl_create,
    },
    .screen = x11_screen, // connection_x11.cpp
    .open_window = x11_open_window,
    .message_box = x11_message_box,
    // Each library thread's connection and queue (events_x11.cpp).
    .get_event = x11_get_event,
    .dispatch_pending = x11_dispatch_pending,
    .has_input = x11_has_input,
    .post_quit = x11_post_quit,
    .sleep_ms = x11_sleep,
    // Outside windows and pixmaps (setxid).
    .adopt_window = x11_adopt_window,
    .release_window = x11_release_window,
    .pixmap_size = x11_pixmap_size,
    .write_pixmap = x11_write_pixmap,
    // OpenGL through GLX.
    .has_opengl = x11_has_opengl,
    .gl_make_current = x11_gl_make_current,
    .gl_destroy = x11_gl_destroy,
    .gl_calls = x11_gl_calls,
    .gl_current = x11_gl_current,
};
static_assert(vx_ws_unset_member(kX11) == nullptr, "the X11 back end sets every member");

constexpr VxWindowPlugin kPlugin = {kVxWindowInterface, &kX11, x11_start};

} // namespace

const VxWindowCalls *x11_window_calls() { return &kX11.window; }

extern "C" __attribute__((visibility("default"))) const VxWindowPlugin *vx_window_plugin(void) { return &kPlugin; }
