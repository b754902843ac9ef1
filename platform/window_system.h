// The window-system interface of the screen devices.
//
// Screen windows, their drawables and message boxes are reached only
// through this interface. Two back ends stand behind it: a headless one,
// whose windows draw into memory surfaces and whose waits end at once (the
// default, and the one every test uses), and an X11 one used when DISPLAY
// is set. Only the headless back end exists so far.
#ifndef VEXLAR_PLATFORM_WINDOW_SYSTEM_H
#define VEXLAR_PLATFORM_WINDOW_SYSTEM_H

#include <cstdint>

struct VxMetafile;

// A drawable: a block of 32-bit pixels (R, G, B, A) in rows top first; or
// a metafile context (platform/metafile.h) that records what is drawn on
// it, with no pixels.
struct VxSurface {
    int32_t width;
    int32_t height;
    int32_t bytes_per_row;
    uint8_t *pixels;
    VxMetafile *metafile;
};

// A top-level window and the drawable it shows.
struct VxWindow {
    int32_t x, y;          // position of the client area on the screen
    int32_t width, height; // client size in pixels
    VxSurface surface;
    char title[64];
};

enum class VxBackend { Headless, X11 };

VxBackend vx_ws_backend();

// Screen size in pixels and bits per pixel of the display.
void vx_ws_screen(int32_t *width, int32_t *height, int32_t *bits_per_pixel);

// Whether windows can draw with OpenGL.
bool vx_ws_has_opengl();

// Open a window whose client area is width x height pixels at (x, y), with
// a drawable of the same size cleared to zero. Null when it cannot be made.
VxWindow *vx_ws_open_window(int32_t x, int32_t y, int32_t width, int32_t height, const char *title);
void vx_ws_close_window(VxWindow *w);
void vx_ws_set_title(VxWindow *w, const char *title);

// A modal message box with an OK button. The headless back end writes
// "caption: text" to standard error instead and remembers the last box of
// the calling thread for tests.
void vx_ws_message_box(const char *text, const char *caption);
// The text and caption of the calling thread's last message box ("" when
// none was shown); clear empties them.
const char *vx_ws_last_message_text();
const char *vx_ws_last_message_caption();
void vx_ws_clear_last_message();

#endif
