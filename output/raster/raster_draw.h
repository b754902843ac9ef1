// Rasterising into the memory raster: device polylines with the pen
// (width, cap, join, smoothing), filled polygons, circles, the native plot
// symbols and the filled triangles of the 3D routines.
//
// Coordinates are pixels of the raster (x to the right, y downwards);
// polygon vertices are doubles. Writes use the current colour (qqvclr) and
// go to the current drawing buffer. The pen lives in the WindowRecord and
// is set through the attribute switch (qqwwid 26, 27, 28, 34):
//   dev_line_width  pen width in pixels (values below 1 count as 1)
//   dev_line_cap    0 butt, 1 round, 2 projecting square
//   dev_line_join   0 miter (no limit), 1 round, 2 bevel
//   dev_line_smooth 1: anti-aliased thin lines on true-colour rasters
// Nothing is ever written outside the raster: every routine clips to the
// clip rectangle (or, for thin lines with clipping off, to the raster).
#ifndef VEXLAR_OUTPUT_RASTER_DRAW_H
#define VEXLAR_OUTPUT_RASTER_DRAW_H

#include <cstddef>
#include <cstdint>

struct PlotState;
struct WindowRecord;

// Fill count pixels of a true-colour buffer (R, G, B, A each) from p with
// one colour: the span writer of the raster's fills, and of the screens'.
void vx_raster_fill_span(uint8_t *p, std::size_t count, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// Draw a device polyline of n points with the pen. One point is a dot
// (one pixel for width 1 or a butt cap, a w x w square for a square cap,
// else a filled circle of radius w / 2); widths of 4 and more are filled
// outlines with caps and joins; thinner lines are walked pixel by pixel.
void qqvdraw(WindowRecord *r, const int *x, const int *y, int n);
// The current pen draws a polyline as the union of its segments' pixels,
// each painted outright (one pixel wide, not smoothed): the runs of a dense
// curve on one pixel column or row may be reduced (kernel/path_runs.h)
// without changing a pixel. Smoothed lines blend every segment, and wider
// pens place their parallels by the polyline: those keep all their points.
bool raster_runs_reducible(const WindowRecord *r);

// Flush the device polyline, then fill the polygon (vertices in pixels) by
// the even-odd rule. *overflow is 1 when a row had more than 99 edge
// crossings (the extra ones were dropped), else 0.
void qqvpol(PlotState *s, double *x, double *y, int n, int *overflow);
// The fill itself: rows from the rounded lowest to the rounded highest
// vertex y, crossings by the half-open rule, spans between pairs of sorted
// crossings (both ends included), all limited to the clip rectangle.
void qqvpolfll(WindowRecord *r, const double *x, const double *y, int n, int *overflow);

// Filled circle of the given radius at (x, y); upper 1 fills only the
// upper half (rows y - radius .. y).
void qqvcircf(WindowRecord *r, int x, int y, int radius, int upper);
// Circle outline by the midpoint method, with the pen width across the
// outline; upper 1 draws only the upper half.
void qqvcirc(WindowRecord *r, int x, int y, int radius, int upper);
// The symmetric points of one midpoint step i of a circle of radius
// (current) radius, with the pen offsets.
void qqvcircpx(WindowRecord *r, int x, int y, int i, int radius, int upper);

// Straight runs: horizontal x1..x2 in row y, vertical y1..y2 in column x,
// for palette (8) and true-colour (32) rasters, each with the pen's
// parallel runs for widths 2 and 3.
void qqvlin8h(WindowRecord *r, int x1, int y, int x2);
void qqvlin8v(WindowRecord *r, int x, int y1, int y2);
void qqvlin32h(WindowRecord *r, int x1, int y, int x2);
void qqvlin32v(WindowRecord *r, int x, int y1, int y2);

// Intersection of the line through (ax1, ay1), (ax2, ay2) with the line
// through (bx1, by1), (bx2, by2) by slope and intercept: 1 with the point,
// or 0 when both are vertical or their slopes differ by less than 0.001 (a
// vertical line meets the other at its x).
int qqvcutlin(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
              double *px, double *py);

// Native plot symbol 0..23 centred at (x, y), size in pixels (half size
// size / 2); other numbers draw nothing. Clipping is on while it is drawn.
void qqvsym(PlotState *s, int symbol, int x, int y, int size);

// Filled triangle with pixel vertices in colour (which becomes the
// current colour).
void qqvftr(PlotState *s, const int *x, const int *y, int colour);
// Indexes of the smallest, middle and largest of three y values, with the
// tie order of the triangle fillers.
void qqSortTriangleInt(const int *y, int *top, int *middle, int *bottom);

#endif
