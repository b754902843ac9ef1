// The entries the device seam calls outside itself: the writers of the
// device families (screen, memory raster, CGM, WMF/EMF, PostScript, PDF,
// SVG, IPE) and the kernel services it leans on (line pipeline, hatch fill,
// 3D-plane projection, nearest colour index).
//
// Every coordinate handed to a writer is in that family's device units: the
// seam has already applied the family's device mapping (device_seam.h) and,
// for families with integer units, rounded with int(value + 0.5). Colours
// are colour values (screen, raster) or R, G, B bytes 0..255.
//
// Entries whose module is not built yet have no-op bodies in
// kernel/device_entries_pending.cpp, one block per module; a module that
// lands defines its entries in its own file and deletes its block there.
// A module's own header may repeat these declarations.
#ifndef VEXLAR_KERNEL_DEVICE_ENTRIES_H
#define VEXLAR_KERNEL_DEVICE_ENTRIES_H

#include <cstdint>

struct PlotState;

// ---- Line pipeline -----------------------------------------------------------
// Flush the polyline buffer to the device and empty it.
void qqstrk(PlotState *s);
// Start a polyline at, and connect it to, a plot point without origin; the
// current line style and width apply.
void strtqq(PlotState *s, double x, double y);
void connqq(PlotState *s, double x, double y);

// ---- Areas -------------------------------------------------------------------
// The hatch fill of dareaf with the current shading pattern: hatch lines
// through the line pipeline, rotated by pattern_angle and crossed when
// pattern_cross is 1. x, y: plot coordinates without origin; may be
// overwritten.
void dareaf_hatch(PlotState *s, double *x, double *y, int n);

// ---- Projection onto a 3D plane ---------------------------------------------
// Replace a plot point by its projection onto the current 3D plane.
void qqprj3d(PlotState *s, double *x, double *y);

// ---- Colour table ------------------------------------------------------------
// Nearest index of the colour table to r, g, b (sum of absolute differences;
// 9 candidates for SMAL, 16 for VGA, else 256; lowest index wins ties).
int qqgidx(PlotState *s, int r, int g, int b);

// ---- Screen windows (integer pixels; polygons as double pixels) -------------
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

// ---- Memory raster (integer pixels; polygons as double pixels) --------------
void qqvdrw(PlotState *s, int x, int y, int op);
void qqvclr(PlotState *s, int colour);
void qqvpol(PlotState *s, double *x, double *y, int n, int *overflow);
void qqvfll(PlotState *s, int x1, int y1, int x2, int y2, int colour);
void qqvpix(PlotState *s, int x, int y, int colour);
void qqvers(PlotState *s);
void qqvvlt(PlotState *s, int table_kind, const int32_t *table);
// A plot symbol drawn into the raster, centred at (x, y), size in pixels.
void qqvsym(PlotState *s, int symbol, int x, int y, int size);

// ---- CGM (double VDC units) ---------------------------------------------------
// op 0 start, 2 draw, 3 move, 9 write the pending polyline, 999 the last one.
void drwcgm(PlotState *s, double x, double y, int op);

// ---- WMF and EMF (integer logical units) -------------------------------------
void qqwmf4(PlotState *s, int x, int y, int op);
void qqwmf3(PlotState *s, int r, int g, int b, int pen_width);
// Filled polygon; x, y are plot coordinates without origin (the writer
// converts them itself).
void xjpoly(PlotState *s, double *x, double *y, int n);
void qqwmf5(PlotState *s, int x, int y, int width, int height, int r, int g, int b);

// ---- PostScript (double device units; areas, boxes and colours are
// written by the seam as PostScript text through qpsbuf) -------------------
// op 0 start, 2 draw, 3 move, 9 end the pending path, 999 end the plot.
void drwpsc(PlotState *s, double x, double y, int op);

// ---- PDF (double points) -----------------------------------------------------
// Page operations: 2 draw, 3 move, 5 fill, 16/17 clip corners, 18 clip
// on (x = 0) or off, and the others of the PDF page writer.
void qqpdf2(PlotState *s, double x, double y, int op);
// Colour: fill 1 sets the fill colour, 0 the stroke colour.
void qqpdf3(PlotState *s, int r, int g, int b, int fill);
void qqpdf4(PlotState *s, double x, double y, double width, double height);

// ---- SVG (double pixels) ------------------------------------------------------
// Groups: 0 close, 1 stroke group, 2 text group.
void qqsvg1(PlotState *s, int kind);
// op 1 document head, 2 draw, 3 move, 9 write the pending polyline, 999 end.
void qqsvg2(PlotState *s, double x, double y, int op);
void qqsvg3(PlotState *s, int r, int g, int b);
void qqsvg4(PlotState *s, double x, double y, double width, double height, int r, int g, int b);

// ---- IPE (double points, y upwards) ------------------------------------------
void qqipe2(PlotState *s, double x, double y, int op);
void qqipe3(PlotState *s, int r, int g, int b);
void qqipe4(PlotState *s, double x1, double y1, double x2, double y2, int r, int g, int b);
// The colour text of r, g, b ("1 0.502 0") into text (size bytes with the
// NUL); returns its length.
int qqipec(int r, int g, int b, char *text, int size);

#endif
