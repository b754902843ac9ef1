// The X11 back end's own records: one connection per library thread, and
// the windows it opened. Only the X11 plug-in includes this.
#ifndef VEXLAR_PLATFORM_X11_X11_DISPLAY_H
#define VEXLAR_PLATFORM_X11_X11_DISPLAY_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/window_system.h"

struct X11Window;

// Atoms interned once per connection.
struct X11Atoms {
    Atom wm_protocols, wm_delete_window, net_wm_name, utf8_string, motif_wm_hints, net_frame_extents;
};

// The event queue of one library thread: its own X events once read, and
// what other threads post. A post wakes the thread's wait through an
// eventfd.
struct X11Queue {
    std::mutex lock;
    std::deque<VxEvent> events;
    bool quit = false;
    int wake_fd = -1;
};

// A connection to the server with the event queue of the thread that draws
// its windows on it: the process connection, opened when the back end starts
// and kept for the life of the process, or a connection of a thread's own,
// opened at its first window and closed with its last one
// (connection_x11.cpp). The queue lives as long as the thread.
struct X11Connection {
    Display *display = nullptr;
    bool lost = false;          // the server went away: no more requests
    int last_error = 0;         // the last X error code on this connection
    X11Atoms atoms{};
    Visual *visual = nullptr;
    int depth = 0;
    bool shm = false;           // MIT-SHM works (a local server)
    X11Queue queue;
    std::vector<X11Window *> windows;
    // A resize burst: ExitSizeMove follows once ConfigureNotify has been
    // quiet for a while, or at the next button release.
    X11Window *sizing = nullptr;
    std::chrono::steady_clock::time_point sizing_until{};
};

// A window of the X11 back end: the VxWindow the core sees comes first.
struct X11Window {
    VxWindow base;
    X11Connection *connection;
    Window id;
    bool mapped;
    bool gone;                  // destroyed by another client, or the server was lost
    int32_t reported_width, reported_height; // the last Size queued
    // The picture as last sent, in the visual's layout.
    XImage *image;
    XShmSegmentInfo shm_info;
    bool shm;
    bool sent_once;
    // Area exposed since the last present (x0 > x1: none).
    int32_t exposed_x0, exposed_y0, exposed_x1, exposed_y1;
    // Outside windows and rubber bands (platform/x11/outside_x11.cpp,
    // pointer_x11.cpp): how many holders a stand-in for an outside window
    // has (0: one of our own windows), and the bands shown over the picture.
    int32_t adopted;
    struct X11Bands *bands;
};

inline X11Window *x11_window(VxWindow *w) { return reinterpret_cast<X11Window *>(w); }

// Whether requests about the window can go to the server: the window is
// still there, on a connection that is open and not lost.
inline bool x11_usable(const X11Window *xw)
{
    const X11Connection *c = xw->connection;
    return !xw->gone && c != nullptr && c->display != nullptr && !c->lost;
}

// ---- platform/x11/plugin_x11.cpp ----------------------------------------
// The back end's window members, which each of its windows carries.
const VxWindowCalls *x11_window_calls();

// ---- platform/x11/connection_x11.cpp ------------------------------------
// Connects the process once (XInitThreads, the error handlers, the process
// connection, on which the screen is read); false with the reason.
bool x11_start(const VxWindowHost *host, char *why, std::size_t why_size);
void x11_screen(VxScreenInfo *info);
// What the core lent the back end at its start.
const VxWindowHost *x11_host();
// The calling thread's connection record (made at its first use; its
// display may be closed).
X11Connection &x11_thread_connection();
// The thread's connection opened when it is not (false when it cannot be).
bool x11_connect(X11Connection &c);
// Closes a thread's own connection once no window of the thread is left
// (the process connection stays).
void x11_disconnect_if_idle(X11Connection &c);
// Ask the server something on the process connection, from any thread;
// false, without asking, when it has no server.
bool x11_ask_server(const std::function<void(Display *)> &ask);
// The process connection, which keeps the pooled shared-memory segments
// attached (the keeper; image_x11.cpp), and the lock held by every user of
// it but the thread that draws its windows on it, and while it is opened
// or closed.
X11Connection &x11_process_connection();
std::mutex &x11_pool_lock();
// After a request of the keeper's: the thread waiting on the process
// connection is woken when the request left events of its windows in
// Xlib's queue.
void x11_keeper_synced();

// ---- platform/x11/image_x11.cpp -------------------------------------------
// The picture in the visual's layout for a window of width x height, and
// its end; nothing of a new picture has been sent yet.
bool x11_make_image(X11Window *xw, int width, int height);
void x11_free_image(X11Window *xw);
// Converts the window's surface into its picture: the bounding box of the
// pixels that changed (x0 > x1 when none did), every pixel when all is set.
void x11_convert(X11Window *xw, bool all, int *x0, int *y0, int *x1, int *y1);
// bytes of zeros for a window's surface, from the surfaces kept of closed
// windows when one is large enough; a surface given back is kept for the
// next window, or freed when enough are kept.
uint8_t *x11_take_surface(std::size_t bytes);
void x11_give_surface(uint8_t *pixels, std::size_t bytes);
// Under the pool's lock, when the keeper's server is gone: the free
// segments go, those in use are let go of by their windows.
void x11_forget_pooled_segments();
// Around fork: the kept surfaces' lock is held across it, and the child
// forgets the segments (the parent's keeper holds them).
void x11_pictures_lock();
void x11_pictures_unlock();
void x11_pictures_forget_segments();

// ---- platform/x11/window_x11.cpp ----------------------------------------
VxWindow *x11_open_window(const VxWindowSpec *spec, int32_t bytes_per_pixel);
void x11_close_window(VxWindow *w);
void x11_set_title(VxWindow *w, const char *title);
void x11_show_window(VxWindow *w);
void x11_hide_window(VxWindow *w);
void x11_raise(VxWindow *w);
void x11_set_close_enabled(VxWindow *w, bool enabled);
void x11_present(VxWindow *w);
void x11_message_box(const char *text, const char *caption);
// The title of window id (WM_NAME in Latin-1 where it can be, and
// _NET_WM_NAME in UTF-8).
void x11_store_title(X11Connection &c, Window id, const char *title);

// ---- platform/x11/box_x11.cpp ---------------------------------------------
// A modal message box on the display with an OK button, titled caption:
// returns once the user answered it; false when it could not be shown.
bool x11_show_box(const char *text, const char *caption);

// ---- platform/x11/events_x11.cpp ----------------------------------------
int x11_get_event(VxEvent *e, const char *wait);
bool x11_dispatch_pending();
bool x11_has_input();
void x11_post_quit();
void x11_post(const VxEvent &e);
void x11_sleep(int32_t ms);

// ---- platform/x11/glx_context.cpp ----------------------------------------
// OpenGL windows (the GL block of the table).
bool x11_has_opengl();
VxGlContext *x11_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error);
bool x11_gl_make_current(VxGlContext *c);
void x11_gl_destroy(VxGlContext *c);
const VxGlCalls *x11_gl_calls();
VxGlContext *x11_gl_current();
// The plot window whose GL drawable has the id (its Expose events repaint
// the plot window); null for any other id.
X11Window *x11_gl_window_of(Window id);

// Reads every X event the connection has into its queue; true when any
// was read.
bool x11_read_events(X11Connection &c);
// After a window of c went: the events Xlib's queue holds are read, those
// of the windows left into the thread's queue, those of windows that are
// gone (the last Expose, the DestroyNotify) dropped. Nothing else reads
// them in a process that makes window after window without a wait, and
// each one kept would stay for the life of the connection.
void x11_drain_events(X11Connection &c);
// Push an event to a queue and wake its thread.
void x11_queue_push(X11Queue &q, const VxEvent &e);

// ---- platform/x11/pixels_x11.cpp ----------------------------------------
// n R, G, B, A pixels written over dst as 32-bit X pixels with red at bits
// 16..23, green at 8..15 and blue at 0..7; first..last covers every pixel
// that differed from what dst held (first > last when none did), and may
// take in a few unchanged ones beside them. The fastest form the processor
// has; the _scalar form does the same a pixel at a time.
void x11_rgba_to_x_rgb(const uint8_t *src, uint32_t *dst, int n, int *first, int *last);
void x11_rgba_to_x_rgb_scalar(const uint8_t *src, uint32_t *dst, int n, int *first, int *last);
// Every form this processor runs (the fastest last): how many, and up to
// max of them in forms.
using X11PixelRows = void (*)(const uint8_t *src, uint32_t *dst, int n, int *first, int *last);
int x11_pixel_row_forms(X11PixelRows *forms, int max);
// One channel of 0..255 scaled into the bits of mask, a colour mask of a
// visual or an image (0 for an empty mask).
unsigned long x11_channel(unsigned v, unsigned long mask);

// ---- Outside windows, pixmaps, icons (platform/x11/outside_x11.cpp) ------
int64_t x11_window_handle(VxWindow *w);
VxWindow *x11_adopt_window(int64_t handle);
void x11_release_window(VxWindow *w);
bool x11_pixmap_size(int64_t handle, int32_t *width, int32_t *height);
bool x11_write_pixmap(int64_t handle, const VxSurface *surface);
void x11_set_icon(VxWindow *w, const VxIcon *icons, int32_t count, int32_t chosen);

// ---- The pointer and rubber bands (platform/x11/pointer_x11.cpp) ----------
void x11_set_cursor(VxWindow *w, int32_t shape);
void x11_capture_pointer(VxWindow *w);
void x11_release_pointer(VxWindow *w);
void x11_warp_pointer(VxWindow *w, int32_t x, int32_t y);
bool x11_query_pointer(VxWindow *w, int32_t *x, int32_t *y);
void x11_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line);
// The bands shown over w drawn again inside the rectangle a present has just
// covered with the picture; forgets them with the window.
void x11_bands_repaint(X11Window *xw, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void x11_bands_free(X11Window *xw);

#endif
