// The IPE writer (device 802): a document of the Ipe drawing editor (file
// format 70010) in double points with y upwards (the upright mapping of
// the seam): stroked paths, filled rectangles and polygons, and one text
// label per character with TeX escapes; pages separated by "</page>" and
// "<page>". It shares the point buffer and the colour of the SVG writer
// (output/vector/svg.h).
#ifndef VEXLAR_OUTPUT_IPE_H
#define VEXLAR_OUTPUT_IPE_H

struct PlotState;

// op 1 document head, 2 draw, 3 move, 6 and 9 write the pending path, 999
// end (PathOp).
void qqipe2(PlotState *s, double x, double y, int op);
// Colour change: the pending path is written, the colour kept for the
// next path.
void qqipe3(PlotState *s, int r, int g, int b);
// A filled rectangle between the corners (x1, y1) and (x2, y2) in points.
void qqipe4(PlotState *s, double x1, double y1, double x2, double y2, int r, int g, int b);
// One character of the standard fonts at the pen (x, y) (plot coordinates
// with the origin), of width w in plot units.
void qqipe5(PlotState *s, int code, double x, double y, double width);
// The colour text of r, g, b ("1 0.502 0": 0 and 1 as integers, the rest
// with three decimals) into text, at most size - 1 characters and a NUL;
// returns its length.
int qqipec(int r, int g, int b, char *text, int size);

#endif
