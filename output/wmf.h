// The WMF and EMF writer (devices 221 and 231): Windows metafiles written
// record by record, in integer logical units (the pixel mapping of the
// seam). The pen follows the window driver's attributes.
//
// What is built: the device tables (output/wmf.cpp), the picture size and
// the pen widths; the records themselves arrive with the WMF/EMF writer, in
// the entries below (qqwmf1 opens the file, qqwmf2 ends it).
#ifndef VEXLAR_OUTPUT_WMF_H
#define VEXLAR_OUTPUT_WMF_H

struct PlotState;

// A move (op 3) or draw (2) in logical units.
void qqwmf4(PlotState *s, int x, int y, int op);
// The pen and brush colour and the pen width.
void qqwmf3(PlotState *s, int r, int g, int b, int pen_width);
// Filled polygon; x, y are plot coordinates without origin (the writer
// converts them itself).
void xjpoly(PlotState *s, double *x, double *y, int n);
// A filled rectangle: upper left corner, width and height in logical units.
void qqwmf5(PlotState *s, int x, int y, int width, int height, int r, int g, int b);

// WMF/EMF picture size nx, ny for resolution *res; a WMF picture beyond
// 32700 units falls back to res = S and sets *rescaled.
void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled);

#endif
