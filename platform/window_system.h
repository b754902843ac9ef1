// The window-system interface of the screen devices.
//
// Screen windows, their drawables and message boxes are reached only
// through tables of calls, VxWindowSystem, one a back end, chosen once per
// process. Two back ends stand behind it: a headless one, whose windows
// draw into memory surfaces and whose waits end at once (the fallback, and
// the one the headless tests use), and an X11 one in the plug-in
// libvexlar-x11.so, loaded at the first use of a display
// (platform/plugins.h). The table's members are of two scopes
// (platform/window_system_members.def): those about one window, which
// every window carries as its calls (VxWindowCalls: its back end's, or the
// canvas's own for the canvas of a draw widget), and those about the
// display and the thread's queue, which only a back end has. The vx_ws_*
// functions below (platform/window_system.cpp) call through the calls of
// the window they are about, or else through the process's table.
#ifndef VEXLAR_PLATFORM_WINDOW_SYSTEM_H
#define VEXLAR_PLATFORM_WINDOW_SYSTEM_H

#include <cstddef>
#include <cstdint>

#include "platform/plugin_interface.h"

struct VxMetafile;
struct VxWindow;
struct VxWindowCalls;
struct VxEventQueue;
struct VxGlContext;
struct VxGlCalls;

// A drawable: a block of pixels in rows top first; or a metafile context
// (platform/metafile.h) that records what is drawn on it, with no pixels.
// Pixels are R, G, B, A (4 bytes) on true-colour screens, or one palette
// slot a byte on palette screens (4 and 8 bits); 0 counts as 4.
struct VxSurface {
    int32_t width;
    int32_t height;
    int32_t bytes_per_row;
    uint8_t *pixels;
    VxMetafile *metafile;
    int32_t bytes_per_pixel;
};

// What reaches a window's handler. Coordinates are client pixels.
enum class VxEventKind : uint8_t {
    Create,       // inside the window's creation
    Destroy,      // inside its destruction
    Size,         // a: client width, b: client height, c: 1 when minimised, 2 maximised
    ExitSizeMove, // the user let go of the frame
    Paint,
    Close,        // the user asks the window to close
    KeyDown,      // a: key (VxKey or a character code)
    Char,         // a: character code
    LButtonDown,  // a: x, b: y
    LButtonUp,
    RButtonUp,
    MouseMove,
    HScroll,      // a: VxScroll code, b: thumb position
    VScroll,
    // Dialog widgets (platform/toolkit.h): a: the widget's id, b: a
    // VxWidgetNote with its bits, c: the note's value.
    Widget,
    // A keystroke the user typed into a widget of the headless toolkit,
    // waiting in the queue as a display's keystrokes wait: the toolkit
    // takes it when it is dispatched (a: its number), and the widget's
    // notes of it are handled before the next keystroke is taken.
    Typed,
};

// Key codes of KeyDown that are no characters.
enum VxKey : int32_t {
    VX_KEY_RETURN = 13,
    VX_KEY_ESCAPE = 27,
    VX_KEY_LEFT = 37,
    VX_KEY_UP = 38,
    VX_KEY_RIGHT = 39,
    VX_KEY_DOWN = 40,
};

// Scroll codes of HScroll and VScroll.
enum VxScroll : int32_t {
    VX_SCROLL_LINE_BACK,
    VX_SCROLL_LINE_ON,
    VX_SCROLL_PAGE_BACK,
    VX_SCROLL_PAGE_ON,
    VX_SCROLL_THUMB_POSITION,
    VX_SCROLL_THUMB_TRACK,
    VX_SCROLL_START,
    VX_SCROLL_END,
    VX_SCROLL_DONE,
};

// A window's scroll bar: its range and the thumb's position. A window
// without scroll bars keeps the range 0..0.
struct VxScrollBar {
    int32_t minimum, maximum, position;
};

struct VxEvent {
    VxWindow *window;
    VxEventKind kind;
    int32_t a, b, c;
};

// A window's handler; param is the one given when the window was opened.
using VxEventHandler = long (*)(VxWindow *w, const VxEvent &e, void *param);

// One picture of a window icon: width x height pixels, rows top first,
// each pixel 0xAARRGGBB.
struct VxIcon {
    int32_t width, height;
    uint32_t *argb;
};

// A top-level window and the drawable it shows: the window has no pixels
// of its own, its picture is the surface.
struct VxWindow {
    // The window members of the back end that made the window (a canvas's
    // own for a canvas): the vx_ws_* calls about the window go through them.
    const VxWindowCalls *calls;
    int32_t x, y;          // position of the window's outer corner on the screen
    int32_t width, height; // client size in pixels
    VxSurface surface;
    char title[64];
    uint8_t shown;         // 0 while the window exists but is not shown
    uint8_t popup;         // a window without frame and caption
    uint8_t close_enabled; // 0: a Close from the user is dropped
    uint32_t presented;    // how often the surface was shown
    VxEventHandler handler;
    void *handler_param;
    VxEventQueue *queue;   // the queue of the thread that opened the window
                           // (headless; the X11 back end keeps its own)
    // The scroll bars (draw widgets that show a picture larger than
    // themselves); the handler moves the thumbs.
    VxScrollBar scroll_h, scroll_v;
};

enum class VxBackend { Headless, X11 };

// What the screen driver reads of the screen: its size in pixels, bits per
// pixel, and the frame width, frame height and caption height that a
// framed window adds around its client area.
struct VxScreenInfo {
    int32_t width, height, bits_per_pixel;
    int32_t frame_x, frame_y, caption;
};

// How a window is opened.
struct VxWindowSpec {
    int32_t x, y;          // outer corner on the screen
    int32_t width, height; // client size
    const char *title;
    bool shown;
    bool popup;            // no frame and no caption
    VxEventHandler handler = nullptr;
    void *handler_param = nullptr;
    // 0xRRGGBB: what the window shows where its surface does not reach
    // (beside and below it once the user makes the window larger).
    uint32_t background = 0;
};

// The calls about one window: the window members of
// platform/window_system_members.def, each one set (a back end with
// nothing to do for a call gives it a body that does nothing), so that
// nobody checks a member before calling it.
struct VxWindowCalls {
#define VX_WS_WINDOW(result, name, parameters) result(*name) parameters;
#define VX_WS_DISPLAY(result, name, parameters)
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
};

// One back end: the calls its windows carry, and the display members of
// the list, each one set.
struct VxWindowSystem {
    VxBackend backend;
    VxWindowCalls window;
#define VX_WS_WINDOW(result, name, parameters)
#define VX_WS_DISPLAY(result, name, parameters) result(*name) parameters;
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
};

// The first member that calls (a window's) or table (a back end's, both
// scopes) leaves null, by name, in the list's order; null when it sets
// every one. Each table of the core and the plug-in is checked with it as
// it is compiled, and a plug-in's again as the back end is chosen.
constexpr const char *vx_ws_unset_member(const VxWindowCalls &calls)
{
#define VX_WS_WINDOW(result, name, parameters) \
    if (calls.name == nullptr) return #name;
#define VX_WS_DISPLAY(result, name, parameters)
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
    return nullptr;
}
constexpr const char *vx_ws_unset_member(const VxWindowSystem &table)
{
#define VX_WS_WINDOW(result, name, parameters) \
    if (table.window.name == nullptr) return #name;
#define VX_WS_DISPLAY(result, name, parameters) \
    if (table.name == nullptr) return #name;
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
    return nullptr;
}

// The steps of gl_create that can fail.
enum VxGlFailure : int32_t {
    VX_GL_NO_FORMAT = 1,    // no pixel format (visual) fits
    VX_GL_SET_FORMAT = 2,   // the window cannot take it
    VX_GL_NO_CONTEXT = 3,   // no context can be made
    VX_GL_NOT_CURRENT = 4,  // the context cannot be made current
};

// Pointer shapes of set_cursor.
enum VxCursor : int32_t {
    VX_CURSOR_CROSS = 1,
    VX_CURSOR_ARROW = 2,
    VX_CURSOR_UP_ARROW = 3,
};

// ---- Back ends in plug-ins --------------------------------------------------
// What the core lends a plug-in back end: the calls it makes back into the
// core, which it cannot link against.
struct VxWindowHost {
    // Run the handler of the event's window (vx_ws_dispatch).
    long (*dispatch)(const VxEvent &e);
};

// What a plug-in's entry returns. version comes first so that a plug-in of
// any build can be read far enough to be refused.
struct VxWindowPlugin {
    uint32_t version;
    const VxWindowSystem *windows;
    // Connects to the display once per process: false, with the reason in
    // why, when it cannot be used.
    bool (*start)(const VxWindowHost *host, char *why, std::size_t why_size);
};

// The interface version (platform/plugin_interface.h): the member list
// with each member's scope, and the sizes of the table, the window's
// calls, the window, the window's spec, the event, the host and the
// plug-in's record.
constexpr uint32_t vx_ws_interface()
{
    uint32_t h = kVxInterfaceSeed;
#define VX_WS_WINDOW(result, name, parameters) h = vx_interface_mix(h, "window " #result " " #name #parameters ";");
#define VX_WS_DISPLAY(result, name, parameters) h = vx_interface_mix(h, "display " #result " " #name #parameters ";");
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
    const std::size_t sizes[] = {sizeof(VxWindowSystem), sizeof(VxWindowCalls), sizeof(VxWindow),
                                 sizeof(VxWindowSpec),   sizeof(VxEvent),       sizeof(VxWindowHost),
                                 sizeof(VxWindowPlugin)};
    for (const std::size_t size : sizes) h = vx_interface_mix(h, size);
    return h;
}
constexpr uint32_t kVxWindowInterface = vx_ws_interface();
// The C entry every window plug-in exports:
//   extern "C" const VxWindowPlugin *vx_window_plugin(void);
#define VX_WINDOW_PLUGIN_ENTRY "vx_window_plugin"
using VxWindowPluginEntry = const VxWindowPlugin *(*)();

// The process's back end: the headless one until the choice is made.
const VxWindowSystem *vx_ws();
// Make the choice of back end once per process (the first use of a
// display: a screen vxlini, a screen query, a message box):
// VEXLAR_WINDOWS=headless|x11; without it X11 when DISPLAY is set, the
// plug-in loads and the display opens. An X11 asked for by name that fails
// shows the box "Window cannot be created:" with the reason and the
// process stays headless. A scripted run (VEXLAR_INPUT) is headless, said
// once on standard error when a display was there to be used.
const VxWindowSystem *vx_ws_choose();
// Why the process is headless after the choice ("" under X11, or when
// headless was asked for).
const char *vx_ws_choice_reason();
// The reason of a headless choice nobody asked for (no DISPLAY, a display
// that cannot be opened, a plug-in that cannot be used; X11 asked for by
// name shows its box instead) the first time it is asked for in the
// process, "" at every other time: the screen driver tells the user once.
const char *vx_ws_take_fallback_reason();
// The headless back end's table (the fallback of every other).
const VxWindowSystem *vx_ws_headless();

VxBackend vx_ws_backend();

// Screen size in pixels and bits per pixel of the display.
void vx_ws_screen(int32_t *width, int32_t *height, int32_t *bits_per_pixel);
// The screen with its frame metrics.
VxScreenInfo vx_ws_screen_info();

// Whether windows can draw with OpenGL.
bool vx_ws_has_opengl();

// Open a framed, shown window whose client area is width x height pixels at
// (x, y), with a true-colour drawable of the same size cleared to zero.
// Null when it cannot be made.
VxWindow *vx_ws_open_window(int32_t x, int32_t y, int32_t width, int32_t height, const char *title);
// Open a window as spec says, with pixels of bytes_per_pixel (1 or 4).
VxWindow *vx_ws_open(const VxWindowSpec &spec, int32_t bytes_per_pixel);
void vx_ws_close_window(VxWindow *w);
void vx_ws_set_title(VxWindow *w, const char *title);
void vx_ws_show_window(VxWindow *w);

// The calling thread's event queue (each thread waits on its own).
int vx_ws_get_event(VxEvent *e, const char *wait);
// Call the event's window handler now; 0 without a window or handler.
long vx_ws_dispatch(const VxEvent &e);
// Send: a direct call of the window's handler.
long vx_ws_send(VxWindow *w, VxEventKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0);
bool vx_ws_dispatch_pending();
bool vx_ws_has_input();
void vx_ws_post_quit();
// Post an event to the queue of the thread that owns its window.
void vx_ws_post(const VxEvent &e);
// A synchronous Paint of the whole window.
void vx_ws_update(VxWindow *w);
void vx_ws_sleep(int32_t ms);
void vx_ws_set_close_enabled(VxWindow *w, bool enabled);
void vx_ws_hide_window(VxWindow *w);
void vx_ws_raise(VxWindow *w);
void vx_ws_present(VxWindow *w);

// The pointer of the cursor-input routines (see VxWindowSystem).
void vx_ws_set_cursor(VxWindow *w, int32_t shape);
void vx_ws_capture_pointer(VxWindow *w);
void vx_ws_release_pointer(VxWindow *w);
void vx_ws_warp_pointer(VxWindow *w, int32_t x, int32_t y);
bool vx_ws_query_pointer(VxWindow *w, int32_t *x, int32_t *y);
void vx_ws_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line);
// Outside windows and pixmaps (see the table) and window icons.
int64_t vx_ws_window_handle(VxWindow *w);
VxWindow *vx_ws_adopt_window(int64_t handle);
void vx_ws_release_window(VxWindow *w);
bool vx_ws_pixmap_size(int64_t handle, int32_t *width, int32_t *height);
bool vx_ws_write_pixmap(int64_t handle, const VxSurface *surface);
void vx_ws_set_icon(VxWindow *w, const VxIcon *icons, int32_t count, int32_t chosen);
// OpenGL windows (see the table). make_current also makes the back end's
// calls the thread's GL table (vx_gl_set), or none with a null context.
VxGlContext *vx_ws_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error);
bool vx_ws_gl_make_current(VxGlContext *c);
void vx_ws_gl_destroy(VxGlContext *c);
VxGlContext *vx_ws_gl_current();

// An off-screen surface of width x height pixels of bytes_per_pixel (1 or
// 4), cleared to zero; null when it cannot be made. Freed by
// vx_ws_free_surface (null is harmless).
VxSurface *vx_ws_new_surface(int32_t width, int32_t height, int32_t bytes_per_pixel);
void vx_ws_free_surface(VxSurface *surface);

// A modal message box with an OK button. Every box is written to standard
// error (vx_log_box) and remembered as the calling thread's last box (for
// tests). It chooses the back end as a window does, also as the
// process's first use of the display; on a display it is shown and waits
// for the user: drawn by the widget toolkit's plug-in when one is in use,
// else by the window system's own box. The input script (VEXLAR_INPUT) answers it instead:
// its "answer" step when one comes next, and in a scripted run on a
// display nothing is shown.
void vx_ws_message_box(const char *text, const char *caption);
// The line of a message box on standard error, of every back end and
// toolkit: "caption: text", or the text alone for a box without a caption.
// Null stands for "".
void vx_log_box(const char *text, const char *caption);
// The text and caption of the calling thread's last message box ("" when
// none was shown); clear empties them.
const char *vx_ws_last_message_text();
const char *vx_ws_last_message_caption();
void vx_ws_clear_last_message();


// ---- Canvas windows (draw widgets that plots draw into) ---------------------
// A window that no back end shows: its surface is shown by the one who
// made it (the widget toolkit's picture of a draw widget), through show at
// every present. Its handle lies above every handle of a back end (X11
// resource ids stay below 2^29), so setxid can tell it apart. A canvas
// carries window members of its own: present calls show, close frees it,
// window_handle gives its handle (and adopt finds it by that), gl_create
// refuses it, the others leave it alone. A canvas has no display members:
// the calls about the display go to the process's back end.
using VxCanvasShow = void (*)(VxWindow *w);
// A canvas of width x height pixels (R, G, B, A, cleared to zero) whose
// events go to handler; null when it cannot be made.
VxWindow *vx_ws_open_canvas(int32_t width, int32_t height, VxEventHandler handler, VxCanvasShow show);
// Frees the canvas without a Destroy event (the owner has let go of it).
void vx_ws_close_canvas(VxWindow *w);
// The canvas of a handle (its low 32 bits), or null.
VxWindow *vx_ws_canvas_of(int64_t handle);
// Canvases alive in the process (tests: leak checks).
int vx_ws_canvas_count();

#endif
