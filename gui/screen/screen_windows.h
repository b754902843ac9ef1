// Several screen windows: the driver routines behind opnwin, selwin,
// clswin, hidwin, wintit and winico (gui/screen/screen_windows.cpp).
#ifndef VEXLAR_GUI_SCREEN_WINDOWS_H
#define VEXLAR_GUI_SCREEN_WINDOWS_H

struct PlotState;

// Window id (1..8) becomes the current window: its picture, clip rectangle
// and titles ("VEXLAR n / Working" while it is current). Nothing when it
// is current already.
void qqwsel(PlotState *s, int id);
// Close window id and select the main window (the driver side only).
void qqwcls(PlotState *s, int id);
// Title of the current window, kept in its slot: the driver writes no
// titles or hints of its own into it any more.
void qqwtit(PlotState *s, const char *title);
// Icon of the plot windows from an icon file; error 1 when the file cannot
// be read as an icon, else 0.
void qqwico(PlotState *s, const char *path, int *error);
// Hide (1) or show (0) window id, when that changes anything.
void qqwhid(PlotState *s, int id, int hide);

// The id of the main window: device code - 71 for XWI1..XWI8, else 1.
int vx_main_window_id(const PlotState *s);
// Close window id and make the main window current with its own
// resolution, page and clip window: clswin, and the close box of a
// window other than the main window.
void vx_close_window_id(PlotState *s, int id);
// A title as a window keeps it: valid UTF-8 as it is, any other text read
// as Latin-1, cut after whole characters to fit capacity bytes with the
// NUL.
void vx_window_title_text(const char *title, char *out, int capacity);

#endif
