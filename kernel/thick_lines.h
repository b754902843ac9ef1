// Emulated thick lines and the line geometry they share with the blanking
// regions.
//
// A line wider than one plot unit on a device that does not draw widths
// itself is drawn as its centre line and then as nested closed outlines
// around it, 0.15 mm apart, the outermost at half the width (the stroker,
// vx_thick_line_outlines, declared in kernel/line_pipeline.h). Ends get the
// current cap (CUT flush, ROUN a half circle, LONG extended by the
// half-distance), corners the current join (SHAR mitered up to the miter
// limit, else bevelled; ROUN and TRUN bevelled). Every outline segment goes
// through clip2d.
#ifndef VEXLAR_KERNEL_THICK_LINES_H
#define VEXLAR_KERNEL_THICK_LINES_H

struct PlotState;

// The round cap of an outline at distance d around the end point (zx, zy)
// of a segment of direction phi (radians, counter-clockwise on the page):
// an arc around the far side of the end, chords about 2.5 plot units, from
// the corner (*x, *y) where the pen is towards the opposite corner, which
// it leaves out. Fewer than three chords: no arc. (*x, *y) becomes the last
// point drawn.
void qqlcap(PlotState *s, double zx, double zy, double d, double phi, double *x, double *y);

// The intersection of the line through (x1, y1) of direction a1 with the
// line through (x2, y2) of direction a2 (radians, counter-clockwise on the
// page): 1 and the point, or 0 when the lines are parallel (their
// directions differ by less than 0.001, also modulo pi) or both vertical.
int qqcut1(double x1, double y1, double x2, double y2, double a1, double a2, double *x, double *y);
// The intersection of the line through the two points a with the line
// through the two points b: 1 and the point, or 0 when both are vertical
// or their slopes differ by less than 0.001.
int qqcut2(const double xa[2], const double ya[2], const double xb[2], const double yb[2], double *x, double *y);

#endif
