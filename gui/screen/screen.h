// The screen driver: opening and ending screen output, the window callback
// and the drawing entries. The attribute switch, the window status and the message box
// work on the device record (kernel/window_record.h).
#ifndef VEXLAR_GUI_SCREEN_H
#define VEXLAR_GUI_SCREEN_H

#include <cstdint>
#include <cstdio>

struct PlotState;
struct RasterTarget;
struct WindowRecord;
struct VxWindow;
struct VxSurface;

// Open screen window device code (72..81). page_w, page_h: the page in
// plot units as the screen shows it; place_mode, x, y, width, height: the
// placement (position and size come back as placed); bits: out, the bits
// per pixel of the window; sx, sy: out, the drawable size in pixels.
// options = window type x 100 + justification x 10 + background mode.
void qqwini(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *bits, int colour_mode, int buffer_mode, int options, int *sx, int *sy);
// Open the window of device code in its slot: placement on the screen,
// creation, picture and clip rectangle. The arguments mean what qqwini's
// do; the placement comes back in x, y, width and height.
void qqwopn(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *sx, int *sy);
// The screen size in pixels.
void qqGetScreenSize(const WindowRecord *r, int *width, int *height);
// Frame width, frame height and caption height of a window; all 0 for a
// popup window.
void qqGetWindowFrame(const WindowRecord *r, int *frame_x, int *frame_y, int *caption);
// Give the current slot its picture: the window's surface, with and
// without double buffering.
void qqCreatePixmap(PlotState *s, VxWindow *w);
// The placement arithmetic of qqwopn: the client size (width, height in
// and out) by placement mode (0 from the page's ratio, 1 and 2 as given)
// and, unless the mode is 1, the outer corner (x, y) by justification (0
// by device, 1..5 RBOT, RTOP, LTOP, LBOT, CENT) on a screen of sw x sh
// with frame widths fx, fy and caption height c.
void vx_place_window(int code, int justification, int place_mode, int page_w, int page_h, int sw, int sh, int fx,
                     int fy, int c, int *x, int *y, int *width, int *height);

// ---- The picture (gui/screen/screen_draw.cpp) ------------------------------------
// Bytes a pixel of the screen's surfaces: 1 on palette screens, else 4.
int vx_screen_pixel_bytes(const WindowRecord *r);
// The record's drawing buffer becomes the current window's picture.
void vx_screen_select(WindowRecord *r);
// A picture goes away: the record stops drawing into it.
void vx_screen_forget_picture(WindowRecord *r, const VxSurface *picture);
// The surface pixel of a colour index on the screen (palette slot on
// palette screens, the index otherwise), and back.
int qqIndexToPixel(const WindowRecord *r, int index);
int qqPixelToIndex(const WindowRecord *r, int pixel);
// R, G, B of pixel (x, y) of a screen surface (palette slots resolved).
void vx_screen_pixel_rgb(const WindowRecord *r, const VxSurface *surface, int x, int y, uint8_t rgb[3]);

// End screen output at vxlfin: code % 10 is the end mode (0 FULL, 1 NOER,
// 2 NONE, 3 NOHO, 4 DELA, 5 NOMB), code / 10 the end key (0 none, 1
// RETURN, 2 ESC); delay_ms is the wait of mode DELA.
void qqwfin(PlotState *s, int code, int delay_ms);
// The new-page wait of a screen plot.
void qqwnnp(PlotState *s);
// A right-button release sent to the current window.
void qqwmb2(PlotState *s);
// Enable (1) or disable (0) closing the current window by the user.
void qqSetCloseButton(WindowRecord *r, int enable);
// The window procedure of plot windows and draw widgets.
struct VxEvent;
long VxlProc(VxWindow *w, const VxEvent &e, void *param);
// Close the window of slot k and free its picture.
void vx_screen_close_slot(WindowRecord *r, int k);
// Window w is being destroyed: the slots and widget pictures that show it
// let go of it, so that nothing reaches the freed window.
void vx_screen_forget_window(WindowRecord *r, const VxWindow *w);
// Offset of a scrolled picture for a scroll position in minimum..maximum:
// 0 when the range is empty.
int vx_scroll_offset(int position, int minimum, int maximum, int picture, int client);
// The position a scroll bar's step code (VX_SCROLL_LINE_BACK ..
// VX_SCROLL_END) asks for from position p, top the bar's end; false for the
// thumb's codes, whose position the toolkit holds. Not clamped.
bool vx_scroll_step(int code, int32_t p, int32_t top, int64_t *n);
// Dispatch the calling thread's events until the queue gives none: 0 when
// the quit flag ended the wait, -1 when no input is left (the headless back
// end without a script). wait names the wait in the input script's trace.
int vx_run_events(const char *wait);
// Call the window callback once when a window changed size.
void qqwwincb(PlotState *s);
// Store fn as the window callback (null removes it), creating the
// WindowRecord when the thread has none (gui/screen/screen_options.cpp).
using WindowCallback = void (*)(int id, int x, int y, int width, int height);
void qqswincb(PlotState *s, WindowCallback fn);

// ---- Cursor input (gui/screen/screen_cursor.cpp) -----------------------------------
// The loops collect pixel positions in the current window's client area
// while VxlProc feeds them the input. Every output is written on every
// path: zeros (count 0, overflow 0) when the loop cannot run or its window
// goes away.
// Points clicked with the left button until the right button (mode 1), the
// path dragged with the left button (2), and the vertices of a polygon of
// rubber lines ended by the right button (7): at most nmax into x, y; the
// count and overflow (1: more came than fit) in count and overflow, which
// is also the result.
int qqwcu1(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow);
int qqwcu2(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow);
int qqwcu7(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow);
// One left click.
void qqwcu3(PlotState *s, int *x, int *y);
// Pointer and key by *mode: 0 STAN places the pointer at (x, y) and waits
// for a key or button; 1 SET only places it; 2 READ waits; 3 GET reads
// the pointer and the last key at once; 4 the last key at once, buttons as
// 0. x, y come back with the pointer's position (unchanged where it is not
// known); key gets the key code.
void qqwcu4(PlotState *s, int *x, int *y, int *key, const int *mode);
// The corners of a dragged rubber rectangle (5) or the ends of a rubber
// line (6).
void qqwcu5(PlotState *s, int *x1, int *y1, int *x2, int *y2);
void qqwcu6(PlotState *s, int *x1, int *y1, int *x2, int *y2);
// The pointer shape over w: 1 cross, 2 arrow, 3 up arrow; others nothing.
void qqSetCursor(VxWindow *w, int shape);
// A rubber line (line != 0) or rectangle outline over w's picture, by
// inversion: drawn once it shows, drawn again it is gone.
void qqDrawBox(VxWindow *w, int x1, int y1, int x2, int y2, int line);
// Add (subtract = 0) or subtract (1) the current window's scroll offset
// to n points.
void qqGetScrollPosition(WindowRecord *r, int32_t *x, int32_t *y, int n, int subtract);
// VxlProc's part while a cursor loop runs: true when the event was the
// loop's alone.
bool vx_cursor_event(PlotState *s, VxWindow *w, const VxEvent &e);

// ---- Drawing entries (integer pixels; polygons as double pixels) ------------
// The device table of the screens (gui/screen/screen_ops.cpp) reaches them; they
// paint the current window's picture (gui/screen/screen_draw.cpp).
// Move (op 3 and others), draw (2) or flush and go on from the last point
// (999), batching up to 100 points a line.
void qqwdrw(PlotState *s, int x, int y, int op);
// The path slot: qqwdrw's move to the first of n points (with move) and
// draws to the others, in one call.
void vx_screen_path(PlotState *s, const int *x, const int *y, int n, bool move);
void qqgllin(PlotState *s, double x1, double y1, double x2, double y2);
void qqwclr(PlotState *s, int colour);
void qqwpol(PlotState *s, double *x, double *y, int n, int *failed);
void qqwfll(PlotState *s, int x, int y, int width, int height, int colour);
void qqwpix(PlotState *s, int x, int y, int colour);
void qqwers(PlotState *s);
void qqwsbf(PlotState *s);
void qqwvlt(PlotState *s, int table_kind, const int32_t *table);
// Filled triangle with pixel corners in colour (by address, as the 3D
// routines pass it).
void qqwftr(PlotState *s, const int *x, const int *y, const int *colour);
// A line through n points with the pen (one point: a dot, unless it is
// the polyline buffer's lone start point).
struct VxPoint;
void qqDrawLineGDI(WindowRecord *r, const VxPoint *points, int n);
// One pixel of the window's pixel copy in the current colour (image mode).
void qqDrawPixelGDI(WindowRecord *r, int x, int y);
// Open polyline and filled polygon of n points in the current colour.
void qqPolyLine(WindowRecord *r, const VxPoint *points, int n);
void qqPolyFill(WindowRecord *r, const VxPoint *points, int n);
// Draw the screen windows' pending polyline (mode 1; mode 0 is the
// memory raster's).
void vx_screen_flush(WindowRecord *r, int mode);
// A plot symbol drawn by the window driver, centred at (x, y), size in pixels.
void qqwsym(PlotState *s, int symbol, int x, int y, int size);

// ---- Pixel access, image mode and transparency (gui/screen/screen_pixels.cpp) -------
// Image mode on the current window: *mode 0 copies the picture into
// win_pixel_copy (B, G, R at 24 bits, B, G, R, X at 32, palette slots at 8
// and below; none at 16 bits, whose pixels stay in the surface) and, with a
// transparency layer open, into the layer; any other mode writes the copy
// back (or blends the layer) and frees it. *error 1 when memory cannot be
// had.
void qqwimg(PlotState *s, int *mode, int *error);
// One pixel in a colour value (index or 0x01BBGGRR).
void qqwwpx(PlotState *s, int *x, int *y, int *colour);
// A row of count pixels from (x, y): R, G, B triples (rgb 1) or indexes.
void qqwrow(PlotState *s, const uint8_t *row, int *x, int *y, int *count, int *rgb);
void qqDrawRowGDI(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb);
// One pixel's colour value: 0x01BBGGRR (rgb 1) or a colour index.
void qqwrpx(PlotState *s, int *x, int *y, int *colour, int *rgb);
// height rows of width pixels from (x, y); a negative height reads the rows
// y + height + 1 .. y, the bottom row first.
void qqwrdr(PlotState *s, uint8_t *buffer, int *x, int *y, int *width, int *height, int *rgb);
// The own image format of the window's picture: mode 0 writes it to f, any
// other loads the file name into it; *status an IMAGE_FILE_* value.
void qqwfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status);
// The window's transparency layer: op 1 opens it, 2 blends it into the
// surface, 3 and 4 switch per-pixel blending on and off (the alpha_layer
// of the window's picture table). *failure 1 when memory cannot be had.
void vx_screen_alpha_layer(PlotState *s, int op, int *failure);
// Blend the open layer into the current window's surface: 0, or 1 when
// memory cannot be had.
int vx_screen_blend(WindowRecord *r);

// A window's picture as a picture table (kernel/raster_target.h): the
// raster_target of the screen tables.
extern const RasterTarget vx_screen_raster_target;

// ---- Draw widgets as outside windows (gui/screen/screen_options.cpp) --------
// setxid "WIDG" sends plots to the canvas of a draw widget. The widgets lie
// above the screen driver, so they answer through a lookup they register
// from a static initialiser: for widget id of the thread's dialog, whether
// it is a draw widget and, when its canvas can be had, the canvas's handle
// and whether it scrolls (1) or not (0).
enum class VxDrawWidgetTarget : uint8_t { NotDrawWidget, NoCanvas, Canvas };
using VxDrawWidgetLookup = VxDrawWidgetTarget (*)(PlotState *s, int id, int *handle, int *scrolled);
bool vx_register_draw_widget_lookup(VxDrawWidgetLookup lookup);

#endif
