// Plot symbols: the 24 built-in shapes and the user symbol, drawn centred
// on a point through the line pipeline and the area seam.
#ifndef VEXLAR_KERNEL_SYMBOLS_H
#define VEXLAR_KERNEL_SYMBOLS_H

struct PlotState;

// Draw symbol n (-1: nothing) centred on the plot point (x, y) (without the
// origin) in the current symbol size (curve_symbol_size) and angle
// (symbol_angle). The number of the user symbol draws the user symbol.
void dsymbl(PlotState *s, int n, int x, int y);

#endif
