// The screen driver: opening and ending screen output, the window callback
// and the drawing entries. The attribute switch, the window status and the message box
// work on the device record (kernel/window_record.h).
#ifndef VEXLAR_GUI_SCREEN_H
#define VEXLAR_GUI_SCREEN_H

#include <cstdint>

struct PlotState;
struct RasterTarget;
struct WindowRecord;

// Open screen window device code (72..81). page_w, page_h: the page in
// plot units as the screen shows it; place_mode, x, y, width, height: the
// placement (position and size come back as placed); bits: out, the bits
// per pixel of the window; sx, sy: out, the drawable size in pixels.
// options = window type x 100 + justification x 10 + background mode.
void qqwini(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *bits, int colour_mode, int buffer_mode, int options, int *sx, int *sy);
// End screen output at vxlfin: code % 10 is the end mode, code / 10 the
// closing key (or the delay in milliseconds in mode DELA).
void qqwfin(PlotState *s, int code);
// Call the window callback once when a window changed size.
void qqwwincb(PlotState *s);

// ---- Drawing entries (integer pixels; polygons as double pixels) ------------
// The device table of the screens (gui/screen_ops.cpp) reaches them; the
// drawing itself waits for the screen driver proper (gui/screen_draw.cpp).
void qqwdrw(PlotState *s, int x, int y, int op);
void qqgllin(PlotState *s, double x1, double y1, double x2, double y2);
void qqwclr(PlotState *s, int colour);
void qqwpol(PlotState *s, double *x, double *y, int n, int *failed);
void qqwfll(PlotState *s, int x, int y, int width, int height, int colour);
void qqwpix(PlotState *s, int x, int y, int colour);
void qqwers(PlotState *s);
void qqwsbf(PlotState *s);
void qqwvlt(PlotState *s, int table_kind, const int32_t *table);
// A plot symbol drawn by the window driver, centred at (x, y), size in pixels.
void qqwsym(PlotState *s, int symbol, int x, int y, int size);

// A window's picture as the target of the z-buffer and the 3D rasterisers
// (the raster_target of the screen tables).
extern const RasterTarget vx_screen_raster_target;
// The palette slot of a screen window for a colour index.
int qqIndexToPixel(const WindowRecord *r, int index);

#endif
