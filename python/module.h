/*
 * module.h - what the module's own sources share beyond the frame helpers of
 * bindings/python_frame.h: the module statics that mirror library state, and
 * the few helpers of the hand-written wrappers.
 */
#ifndef VEXLAR_PYTHON_MODULE_H
#define VEXLAR_PYTHON_MODULE_H

#include "compat.h"
#include "python_frame.h"

/* Module statics, one copy for the process, read and written only with the
 * interpreter lock held.
 *   nspline   points a spline delivers less one: 200 at load and after each
 *             vxlini that starts a plot; splmod sets it
 *   imgop     1 while the library's pixel mode is RGB, else 0
 *   g_imetfl  1 once the script has chosen the output with metafl */
extern int nspline;
extern int imgop;
extern int g_imetfl;

/* True while the library sends its messages to a stream that was set (unit
 * with a stream, or the open error file); bindings/library_state.cpp. */
bool vxl_message_stream_set(void);

/* Bytes a pixel of the calling thread's pixel mode: 3 in RGB mode, else 1;
 * bindings/library_state.cpp. */
int vxl_pixel_bytes(void);

/* Bytes of the legend buffer that the calling thread's legend layout uses
 * (0 while no legend is started); bindings/library_state.cpp. */
long vxl_legend_bytes(void);

/* The warnings that the calling thread's library state has given so far,
 * shown or not (vxlini starts the count afresh); bindings/library_state.cpp. */
int vxl_warnings_given(void);

/* True when warnings came after the count of given and the last of them was
 * the library's "Not enough memory"; bindings/library_state.cpp. */
bool vxl_short_of_memory_since(int given);

/* The calling thread's number of spline points as the library keeps it
 * (200 before the first plot); bindings/library_state.cpp. */
int vxl_spline_points(void);

/* True in thread mode: each thread draws with a record of its own, and the
 * callables that a thread registers serve that thread alone; otherwise one
 * record, and one callable a kind, serve every thread; library_state.cpp. */
bool vxl_thread_mode(void);

/* Clip to the current axis system (on 1) or back to the clipping window
 * before (on 0), in pairs; bindings/library_state.cpp. */
void vxl_clip_to_axes(int on);

/* Every set quick-plot variable applied to the open plot (nothing at level
 * 0); quick_plots.cpp. */
void vxp_apply_quick_vars(void);

/* Raise MemoryError with the message; NULL for the wrapper to return. */
PyObject *vxp_no_memory(const char *message);

/* A new (bytes, count) tuple: the first count bytes of data, or an empty
 * byte string when count is 0 or negative (a failure count is returned as
 * it is, never used as a length). */
PyObject *vxp_bytes_count(const char *data, int count);

#endif /* VEXLAR_PYTHON_MODULE_H */
