// The IPE writer (device 802): an XML drawing in double points with y
// upwards (the upright mapping of the seam).
//
// What is built: the device table (output/ipe.cpp), the path element of
// solid areas, the page break and the pen widths; the document, paths,
// colours, rectangles and characters arrive with the IPE writer itself, in
// the entries below.
#ifndef VEXLAR_OUTPUT_IPE_H
#define VEXLAR_OUTPUT_IPE_H

struct PlotState;

// op 1 document head, 2 draw, 3 move, 9 write the pending path, 999 end
// (PathOp).
void qqipe2(PlotState *s, double x, double y, int op);
void qqipe3(PlotState *s, int r, int g, int b);
void qqipe4(PlotState *s, double x1, double y1, double x2, double y2, int r, int g, int b);
// One character of the IPE fonts at (x, y) (plot coordinates), width w.
void qqipe5(PlotState *s, int code, double x, double y, double width);
// The colour text of r, g, b ("1 0.502 0") into text (size bytes with the
// NUL); returns its length.
int qqipec(int r, int g, int b, char *text, int size);

#endif
