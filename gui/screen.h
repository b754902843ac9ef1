// The screen driver as the kernel reaches it: the numbered attribute
// switch, window status and message boxes, opening and ending screen
// output, and the window callback.
#ifndef VEXLAR_GUI_SCREEN_H
#define VEXLAR_GUI_SCREEN_H

#include <cstdint>

struct PlotState;

// Device attribute switch: set = 1 applies code to *value, set = 0 writes
// the answer of a query into *value (-1 for codes without an answer).
// Creates the thread's WindowRecord, and its WindowSet for the codes that
// need windows. Unknown codes change nothing.
void qqwwid(PlotState *s, int code, int *value, int set);
// Window 0: 1 when windows can draw with OpenGL; 1..8: 1 when that window
// is open and not kept from an earlier plot.
int qqwsta(PlotState *s, int window);
// Screen (kind 0) or current window size (kind 1) and position (kind 2).
void qqwscr(PlotState *s, int *a, int *b, int *bits, int kind);
// A modal message box with an OK button.
void qqwmsg(const char *text, const char *caption);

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
