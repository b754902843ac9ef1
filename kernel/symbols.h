// Plot symbols: the 24 built-in shapes and the user symbol, drawn centred
// on a point through the line pipeline and the area seam.
#ifndef VEXLAR_KERNEL_SYMBOLS_H
#define VEXLAR_KERNEL_SYMBOLS_H

struct PlotState;

// Draw symbol n (-1: nothing) centred on the plot point (x, y) (without the
// origin) in the current symbol size (curve_symbol_size) and angle
// (symbol_angle). The number of the user symbol draws the user symbol.
void dsymbl(PlotState *s, int n, int x, int y);

// A filled symbol as one figure where the device paints outline and fill
// in one element (the figure slot of the device table): the outline through
// (cx + u[i], cy + v[i]), plot coordinates with origin, in the current line
// and colour, and its polygon filled solid. Returns false, having drawn
// nothing, where the line pipeline or the area seam would change the
// figure (clipping, 3D planes, transformations, blanking regions, hidden
// lines, emulated thick lines): the caller then draws outline and fill
// apart. Part of the device seam (device_seam.cpp).
bool dfigure(PlotState *s, const double *u, const double *v, int n, double cx, double cy);

#endif
