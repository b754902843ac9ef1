// Windows fonts of the screen windows (font kind 2), registered in the
// kernel's font table (kernel/hardware_fonts.h) as the kind FONTS_WINDOWS.
#ifndef VEXLAR_GUI_WINDOW_FONTS_H
#define VEXLAR_GUI_WINDOW_FONTS_H

#include <cstdint>

struct PlotState;
struct WindowRecord;

// Create the Windows font `name` of `size` pixels turned by `angle`
// degrees for the current window (or, without one, for measuring only),
// replacing the previous one, and measure it: widths[0..232] receive the
// text extents of codes 32..264 (mapped for `coding`) in tenths of a pixel.
// *status 0, or 1 when the font cannot be made (nothing changes then).
void qqwfnt(PlotState *s, const char *name, int size, int angle, int16_t *widths, int coding, int *status);
// Draw one character of the Windows font with the top left of its cell at
// device pixel (x, y) on the current window.
void qqwcha(PlotState *s, int code, int x, int y, int coding);
// Width of one character of the Windows font in tenths of a pixel.
void qqwcln(PlotState *s, int code, int coding, int *width);
// The 256 display lists of the window font (characters 0..255) in the
// current OpenGL context, from list base font_win_metrics[3] (taken on the
// first call); nothing without a font or a context, nor when the context
// holds this font's lists already (unless it was just made: new_context).
void vx_gl_font_lists(WindowRecord *r, bool new_context);

#endif
