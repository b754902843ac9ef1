// Curves and the automatic change of their attributes, shared with the map
// and 3D curve routines.
#ifndef VEXLAR_CHARTS_CURVES_H
#define VEXLAR_CHARTS_CURVES_H

struct PlotState;

// 1 when the step from (x_old, y_old) to (x_new, y_new) is a gap: the X
// test is on and the X distance exceeds its limit, or else the same for Y.
// Equal distances and NaN differences connect.
int jqqgap(const PlotState *s, double x_new, double x_old, double y_new, double y_old);
// The attribute change at the end of a change interval: next cycle
// position, legend entry and (with symbols on) symbol. Nothing while the
// current attributes have drawn only one curve.
void chnatt_state(PlotState *s);
// Count one more curve with the current attributes; at the end of the
// change interval change them.
void curve_count_attributes(PlotState *s);

// Spline interpolation of the whole curve (the spline routines stand in
// here until they exist: nothing is drawn) and the Smith-chart curve.
void bspllx(PlotState *s, const double *x, const double *y, int n);
void qqsmith1(PlotState *s, const double *x, const double *y, int n);

#endif
