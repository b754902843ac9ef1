// The OpenGL window (device GL): its context and view, and the OpenGL side
// of the screen driver's drawing, pixel and transparency routines. The
// routines of gui/screen/screen_draw.cpp and gui/screen/screen_pixels.cpp come here while
// the record's win_opengl is set; every call reaches OpenGL through the
// thread's table of platform/gl_facade.h.
//
// Device pixels (origin top left, y down) become OpenGL window coordinates
// with y_gl = height - 1 - y. Points and line ends lie on the centres of
// the pixels that hold them (+0.5), and fills cover whole pixels, so that a
// GL picture matches the picture the surface path draws.
#ifndef VEXLAR_GUI_SCREEN_GL_H
#define VEXLAR_GUI_SCREEN_GL_H

#include <cstdint>

struct PlotState;
struct WindowRecord;
struct WindowSlot;
struct VxPoint;

// The context and view of slot's window, made current: 1, or 0 after a
// message box captioned "vxlini" naming the step that failed.
int qqCreateViewGL(WindowRecord *r, int width, int height, int slot);
// Scan-line fill of a polygon of n vertices in device pixels (even-odd,
// every crossing of a row kept); *error 1 when memory for the crossings
// cannot be had.
void qqPolyFillGL(WindowRecord *r, const double *x, const double *y, int n, int *error);

// ---- Drawing (win_opengl set) -----------------------------------------------
void vx_gl_colour(WindowRecord *r, int colour);
void vx_gl_box(WindowRecord *r, int x, int y, int width, int height);
void vx_gl_pixel(WindowRecord *r, int x, int y);
void vx_gl_erase(WindowRecord *r);
void vx_gl_triangle(WindowRecord *r, const int *x, const int *y);
// qqwpol's branch: the vertices rounded; 3 a triangle, 4 a quad, others
// qqPolyFillGL. Non-finite or huge vertices drop the polygon.
void vx_gl_polygon(WindowRecord *r, const double *x, const double *y, int n, int *error);
void vx_gl_polyline(WindowRecord *r, const VxPoint *points, int n);
void vx_gl_polyfill(WindowRecord *r, const VxPoint *points, int n);
void vx_gl_symbol(WindowRecord *r, int symbol, int x, int y, int size);

// ---- Presenting and the contexts of the slots --------------------------------
// Every open slot's back buffer to its front (only: that window's slots),
// then the current window's context again; OpenGL flushed.
struct VxWindow;
void vx_gl_present(WindowRecord *r, const VxWindow *only);
// The slot's context becomes current (qqwsel).
void vx_gl_select(WindowRecord *r, int slot);
// The slot's context goes, none current afterwards (qqwcls, a slot opened
// again).
void vx_gl_release_slot(WindowRecord *r, WindowSlot &slot);

// ---- Pixels and transparency -------------------------------------------------
void vx_gl_write_pixel(WindowRecord *r, int x, int y, const uint8_t rgb[3]);
// A row of count pixels from (x, y): R, G, B triples (rgb 1) or indexes;
// the transparent colour skipped.
void vx_gl_write_row(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb);
// R, G, B of a pixel: false outside the window.
bool vx_gl_read_pixel(WindowRecord *r, int x, int y, uint8_t rgb[3]);
// rows of count entries (3 bytes R, G, B, or 1 byte nearest index) from
// (x, y), downwards, or upwards for a negative rows; zeros outside.
void vx_gl_read_pixels(WindowRecord *r, uint8_t *buffer, int x, int y, int count, int rows, int rgb);
// Blend the open layer into the window: 0, or 1 without memory.
int vx_gl_blend(WindowRecord *r);
void vx_gl_blending(bool on);

// Tests: while set, every buffer of the calling thread's OpenGL windows
// (the row buffer, the filler's stores) fails to allocate.
void vx_gl_memory_fails(bool fails);

#endif
