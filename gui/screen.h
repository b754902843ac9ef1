// The screen driver: opening and ending screen output and the window
// callback. The attribute switch, the window status and the message box
// work on the device record (kernel/window_record.h).
#ifndef VEXLAR_GUI_SCREEN_H
#define VEXLAR_GUI_SCREEN_H

#include <cstdint>

struct PlotState;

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

#endif
