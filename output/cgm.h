// The CGM writer (device 211): a binary metafile of 80-byte records written
// through the line buffer (qqsbuf, LineBuffer::Records). Coordinates are
// double VDC units (the upright mapping of the seam).
//
// What is built: the device table (output/cgm.cpp) and the LINE COLOUR
// element of colour changes; the metafile header, the pictures and the
// path writer arrive with the CGM writer itself, in drwcgm and inicgm.
#ifndef VEXLAR_OUTPUT_CGM_H
#define VEXLAR_OUTPUT_CGM_H

struct PlotState;

// The path writer: op 0 start, 2 draw, 3 move, 9 write the pending
// polyline, 999 the last one (PathOp).
void drwcgm(PlotState *s, double x, double y, int op);

#endif
