// The vx_ws_* calls of platform/window_system.h: a call about one window
// goes through the window members the window carries, any other through
// the process's back end (vx_ws(), chosen at the first use of a display);
// and what is common to every back end: the event's dispatch to the
// window's handler, the message box's log and its answer from the input
// script, the thread's OpenGL calls.
#include <cstdio>

#include "platform/gl_facade.h"
#include "platform/input_script.h"
#include "platform/toolkit.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"

namespace {

// The window members a call about w goes through: the window's own, or
// for no window the process's back end's, which take a null window
// harmlessly.
const VxWindowCalls *calls_of(const VxWindow *w) { return w != nullptr ? w->calls : &vx_ws()->window; }

} // namespace

// A question about the display, a screen window: the first use of a
// display, where the back end is chosen.
VxBackend vx_ws_backend() { return vx_ws_choose()->backend; }

VxScreenInfo vx_ws_screen_info()
{
    VxScreenInfo info{};
    vx_ws_choose()->screen(&info);
    return info;
}

void vx_ws_screen(int32_t *width, int32_t *height, int32_t *bits_per_pixel)
{
    const VxScreenInfo info = vx_ws_screen_info();
    if (width) *width = info.width;
    if (height) *height = info.height;
    if (bits_per_pixel) *bits_per_pixel = info.bits_per_pixel;
}

// A question about the display: the back end is chosen first.
bool vx_ws_has_opengl() { return vx_ws_choose()->has_opengl(); }

VxWindow *vx_ws_open(const VxWindowSpec &spec, int32_t bytes_per_pixel)
{
    return vx_ws_choose()->open_window(&spec, bytes_per_pixel);
}

VxWindow *vx_ws_open_window(int32_t x, int32_t y, int32_t width, int32_t height, const char *title)
{
    return vx_ws_open(VxWindowSpec{x, y, width, height, title, true, false}, 4);
}

void vx_ws_close_window(VxWindow *w) { calls_of(w)->close_window(w); }
void vx_ws_set_title(VxWindow *w, const char *title) { calls_of(w)->set_title(w, title); }
void vx_ws_show_window(VxWindow *w) { calls_of(w)->show_window(w); }

void vx_log_box(const char *text, const char *caption)
{
    if (text == nullptr) text = "";
    // A box without a title has nothing to put before its text.
    if (caption == nullptr || caption[0] == '\0')
        std::fprintf(stderr, "%s\n", text);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

void vx_ws_message_box(const char *text, const char *caption)
{
    // Every box reaches standard error (and the thread's last box) for
    // logs, whatever shows it: the headless back end's box is that log.
    vx_ws_headless()->message_box(text, caption);
    // The input script answers it as any other box, and a scripted run
    // shows none, so that a batch run never waits for a user who is not
    // there.
    if (vx_script_takes_box()) return;
    // A box chooses the back end as a window does, also when it is the
    // first use of the display (the protocol of a file plot, an error
    // before any window).
    const VxWindowSystem *ws = vx_ws_choose();
    if (ws == vx_ws_headless()) return;
    // On the display, modal: drawn by the widget toolkit while it shows
    // the dialogs there, so that all boxes look alike, else by the window
    // system's own box.
    const VxToolkit *tk = vx_tk();
    if (tk->on_display()) tk->message_box(text != nullptr ? text : "", caption != nullptr ? caption : "", VX_BOX_OK);
    else ws->message_box(text, caption);
}

int vx_ws_get_event(VxEvent *e, const char *wait) { return vx_ws()->get_event(e, wait); }

long vx_ws_dispatch(const VxEvent &e)
{
    if (e.kind == VxEventKind::Typed) return vx_tkh_take_typed(e);
    VxWindow *w = e.window;
    if (w == nullptr || w->handler == nullptr) return 0;
    if (e.kind == VxEventKind::Close && w->close_enabled == 0) return 0;
    // The client area follows a size change; a minimise keeps it.
    if (e.kind == VxEventKind::Size && e.c == 0 && e.a > 0 && e.b > 0) {
        w->width = e.a;
        w->height = e.b;
    }
    return w->handler(w, e, w->handler_param);
}

long vx_ws_send(VxWindow *w, VxEventKind kind, int32_t a, int32_t b, int32_t c)
{
    return vx_ws_dispatch(VxEvent{w, kind, a, b, c});
}

bool vx_ws_dispatch_pending() { return vx_ws()->dispatch_pending(); }
bool vx_ws_has_input() { return vx_ws()->has_input(); }
void vx_ws_post_quit() { vx_ws()->post_quit(); }
void vx_ws_post(const VxEvent &e) { calls_of(e.window)->post(e); }
void vx_ws_update(VxWindow *w) { vx_ws_send(w, VxEventKind::Paint); }
void vx_ws_sleep(int32_t ms) { vx_ws()->sleep_ms(ms); }
void vx_ws_set_close_enabled(VxWindow *w, bool enabled) { calls_of(w)->set_close_enabled(w, enabled); }
void vx_ws_hide_window(VxWindow *w) { calls_of(w)->hide_window(w); }
void vx_ws_raise(VxWindow *w) { calls_of(w)->raise(w); }
void vx_ws_present(VxWindow *w) { calls_of(w)->present(w); }

void vx_ws_set_cursor(VxWindow *w, int32_t shape) { calls_of(w)->set_cursor(w, shape); }
void vx_ws_capture_pointer(VxWindow *w) { calls_of(w)->capture_pointer(w); }
void vx_ws_release_pointer(VxWindow *w) { calls_of(w)->release_pointer(w); }
void vx_ws_warp_pointer(VxWindow *w, int32_t x, int32_t y) { calls_of(w)->warp_pointer(w, x, y); }
bool vx_ws_query_pointer(VxWindow *w, int32_t *x, int32_t *y) { return calls_of(w)->query_pointer(w, x, y); }
void vx_ws_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line)
{
    calls_of(w)->invert_band(w, x1, y1, x2, y2, line);
}

int64_t vx_ws_window_handle(VxWindow *w) { return w != nullptr ? w->calls->window_handle(w) : 0; }
VxWindow *vx_ws_adopt_window(int64_t handle)
{
    if (VxWindow *canvas = vx_ws_canvas_of(handle); canvas != nullptr) return canvas;
    return vx_ws()->adopt_window(handle);
}
// The window may be closed already: only the back end that adopted it
// knows it, by its address.
void vx_ws_release_window(VxWindow *w) { vx_ws()->release_window(w); }
bool vx_ws_pixmap_size(int64_t handle, int32_t *width, int32_t *height)
{
    return vx_ws()->pixmap_size(handle, width, height);
}
bool vx_ws_write_pixmap(int64_t handle, const VxSurface *surface) { return vx_ws()->write_pixmap(handle, surface); }
void vx_ws_set_icon(VxWindow *w, const VxIcon *icons, int32_t count, int32_t chosen)
{
    calls_of(w)->set_icon(w, icons, count, chosen);
}

VxGlContext *vx_ws_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error)
{
    *stage = VX_GL_NO_FORMAT;
    *error = 0;
    // Contexts are the process's back end's, as is the question whether it
    // has any; a canvas refuses one itself.
    if (w == nullptr || !vx_ws()->has_opengl()) return nullptr;
    VxGlContext *c = w->calls->gl_create(w, double_buffer, stage, error);
    if (c != nullptr) vx_gl_set(vx_ws()->gl_calls());
    return c;
}
bool vx_ws_gl_make_current(VxGlContext *c)
{
    const bool made = vx_ws()->gl_make_current(c);
    vx_gl_set(c != nullptr && made ? vx_ws()->gl_calls() : nullptr);
    return made;
}
void vx_ws_gl_destroy(VxGlContext *c)
{
    if (c == nullptr) return;
    // Whatever is held back for the context goes to it before it goes.
    vx_gl_release_held();
    const bool was_current = vx_ws_gl_current() == c;
    vx_ws()->gl_destroy(c);
    if (was_current) vx_gl_set(nullptr);
}
VxGlContext *vx_ws_gl_current() { return vx_ws()->gl_current(); }

