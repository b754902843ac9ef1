// The SVG writer (device 801): a picture in double pixels (the pixel
// mapping of the seam) on a canvas of win_width x win_height.
//
// What is built: the device table (output/svg.cpp) and the polygon element
// of solid areas; the document, its groups, strokes, colours, rectangles
// and characters arrive with the SVG writer itself, in the entries below.
#ifndef VEXLAR_OUTPUT_SVG_H
#define VEXLAR_OUTPUT_SVG_H

struct PlotState;

// Groups: 0 close, 1 stroke group, 2 text group.
void qqsvg1(PlotState *s, int kind);
// op 1 document head, 2 draw, 3 move, 6 stroke width x, 9 write the
// pending polyline, 999 end (PathOp).
void qqsvg2(PlotState *s, double x, double y, int op);
void qqsvg3(PlotState *s, int r, int g, int b);
void qqsvg4(PlotState *s, double x, double y, double width, double height, int r, int g, int b);
// One character of the SVG fonts at (x, y) (plot coordinates), width w.
void qqsvg5(PlotState *s, int code, double x, double y, double width);

#endif
