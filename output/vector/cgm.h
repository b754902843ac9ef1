// The CGM writer (device 211): a binary metafile of 80-byte records written
// through the line buffer (qqsbuf, LineBuffer::Records). Coordinates are
// double VDC units (the upright mapping of the seam), two per tenth of a
// millimetre at scale 1, stored as 16-bit integers.
#ifndef VEXLAR_OUTPUT_CGM_H
#define VEXLAR_OUTPUT_CGM_H

struct PlotState;

// The path writer: op 0 start, 2 draw, 3 move, 9 write the pending
// polyline, 999 the last one (PathOp). A polyline holds at most 100
// points; a longer stroke continues from the last point written.
void drwcgm(PlotState *s, double x, double y, int op);
// kind 1: the metafile header and the first picture header; kind 2: end
// the current picture and begin the next.
void inicgm(PlotState *s, int kind);
// A string parameter in the short form: length word n + 1, count byte n,
// the characters and a zero byte when n is even (at most 254 characters).
void qqcgm1(PlotState *s, const char *text);

#endif
