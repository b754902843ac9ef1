// Arrows: the internal arrow routine that the public vector routines, the
// vector fields and the streamlines share.
#ifndef VEXLAR_KERNEL_VECTORS_H
#define VEXLAR_KERNEL_VECTORS_H

struct PlotState;

// The arrow from (x1, y1) to (x2, y2) (plot, without origin) with arrow
// code ivec (-1, or 1000 w + 100 l + 10 f + p). Mode 0 plain; 1 the head
// length also scaled by the vector length / 100 (vector fields); 2 no
// shaft for plain lines, code -1 and forms 0, 2, 3, and a code -1 head
// curve_symbol_size long (streamlines). A form above 5 or a position above
// 3: warning 2 with the digit, no head. Shorter than 0.001 both ways:
// nothing. shaft_done: the caller drew the shaft already (clipped), so
// only the heads are drawn, sized as the mode says.
void qqvec(PlotState *s, double x1, double y1, double x2, double y2, int ivec, int mode, bool shaft_done = false);

#endif
