// The headless back end's screen and the windows it holds, for tests: the
// screen can take another size, depth and frame metrics, window creation
// can be made to fail, and the open windows can be listed.
#ifndef VEXLAR_PLATFORM_WINDOW_HEADLESS_H
#define VEXLAR_PLATFORM_WINDOW_HEADLESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/window_system.h"

struct VxHeadlessScreen {
    int32_t width = 1920, height = 1080;
    // 4, 8, 16, 24 or 32; 4 and 8 are palette screens (one byte a pixel).
    int32_t bits_per_pixel = 24;
    int32_t frame_x = 0, frame_y = 0, caption = 0;
    // The next this many windows cannot be made.
    int32_t failing_windows = 0;
};

// The screen in use (process-wide) and its replacement; a depth other than
// 4, 8, 16, 24 or 32 or a size below 1 leaves the screen as it was and
// returns false.
VxHeadlessScreen vx_headless_screen();
bool vx_headless_set_screen(const VxHeadlessScreen &screen);

// The open windows of every thread, oldest first: up to max of them into
// out; the result is their number.
int vx_headless_windows(VxWindow **out, int max);

// ---- Input ------------------------------------------------------------------
// Input is posted to the queue of the thread that owns the window (any
// thread may post). A wait that finds its queue empty first calls the
// calling thread's idle hook (which may post more and return true to look
// again), then takes the next step of the input script
// (platform/input_script.h); without either the wait has no input left and
// ends in its natural way.
void vx_headless_post(const VxEvent &e);
// Before every event waiting in the queue: what stands for the rest of
// an input already under way.
void vx_headless_post_first(const VxEvent &e);
using VxIdleHook = bool (*)(void *param);
void vx_headless_set_idle_hook(VxIdleHook hook, void *param);
// Strict mode: a wait left without input calls on_unscripted with the
// wait's name (no hook: the name goes to standard error and the process
// aborts). VEXLAR_WINDOWS_STRICT=1 turns it on for the process.
using VxUnscriptedHook = void (*)(const char *wait);
void vx_headless_set_strict(bool strict, VxUnscriptedHook on_unscripted);
bool vx_headless_strict();
// Events waiting in the calling thread's queue.
int vx_headless_pending();
// The pointer: the shape shown over w (0 before any was set), the window
// that holds the calling thread's pointer capture (null: none), and the
// rubber bands over w's picture: how many pixels show a band, and whether
// pixel (x, y) does.
int32_t vx_headless_cursor(const VxWindow *w);
VxWindow *vx_headless_captured();
int vx_headless_band_pixels(const VxWindow *w);
bool vx_headless_band_at(const VxWindow *w, int32_t x, int32_t y);
// The table members behind it (platform/window_headless_pointer.cpp), and
// what the back end's queue and windows tell it: the position of a pointer
// event as it is taken, and a window that closes.
void vx_headless_set_cursor(VxWindow *w, int32_t shape);
void vx_headless_capture_pointer(VxWindow *w);
void vx_headless_release_pointer(VxWindow *w);
void vx_headless_warp_pointer(VxWindow *w, int32_t x, int32_t y);
bool vx_headless_query_pointer(VxWindow *w, int32_t *x, int32_t *y);
void vx_headless_invert_band(VxWindow *w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool line);
void vx_headless_note_pointer(const VxEvent &e);
void vx_headless_forget_pointer(const VxWindow *w);
// ---- Outside pixmaps and icons ------------------------------------------------
// A pixmap of width x height (R, G, B, A, cleared to zero) that a program
// made on its own, for setxid "PIXM"; its handle (0 when it cannot be
// made). The pixels can be read back until it is freed.
int64_t vx_headless_new_pixmap(int32_t width, int32_t height);
const VxSurface *vx_headless_pixmap(int64_t handle);
void vx_headless_free_pixmap(int64_t handle);
// The icon window w shows (0xAARRGGBB, rows top first); empty and 0 x 0
// when it has none.
std::vector<uint32_t> vx_headless_icon(const VxWindow *w, int32_t *width, int32_t *height);

// Every title the calling thread gave a window, oldest first; clear
// empties the list.
std::vector<std::string> vx_headless_titles();
void vx_headless_clear_titles();

// ---- OpenGL lent by a test --------------------------------------------------
// The headless screen has no OpenGL unless a test lends it calls (a
// recorder): then GL windows get contexts whose calls are those. A failing
// stage (VxGlFailure, 0 none) makes every context creation fail there.
// Null calls take OpenGL away again.
void vx_headless_set_opengl(const VxGlCalls *calls, int32_t failing_stage = 0);
// Contexts alive (of every thread).
int vx_headless_gl_contexts();
// The table members behind it.
bool vx_headless_has_opengl();
VxGlContext *vx_headless_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error);
bool vx_headless_gl_make_current(VxGlContext *c);
void vx_headless_gl_destroy(VxGlContext *c);
const VxGlCalls *vx_headless_gl_calls();
VxGlContext *vx_headless_gl_current();

// ---- For the headless toolkit (platform/toolkit_headless.cpp) ---------------
// The calling thread's queue.
VxEventQueue *vx_headless_queue();
// A wait named wait found no input: in strict mode the failure report,
// else nothing.
void vx_headless_unscripted(const char *wait);

#endif
