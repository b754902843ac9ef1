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

// The attributes one curve takes from the cycles, and what they replaced.
struct CurveCycle {
    bool change_colour;  // curve_attribute_change COLO or BOTH
    bool change_line;    // LINE or BOTH
    int saved_colour;
    int saved_style;
    int saved_count;
    int saved_dashes[10];
};
// The start of a curve (2D, map or 3D): the colour and line style of
// curve_cycle_pos made current as curve_attribute_change asks, the colour,
// line style and dash pattern in force before saved; then the pending
// legend entry stored with these attributes.
CurveCycle curve_cycle_begin(PlotState *s);
// The end of that curve: the colour back when it differs, and after a line
// style change the saved line style and dash pattern.
void curve_cycle_end(PlotState *s, const CurveCycle &c);

// The spline of curve_interpolation (SPLI or PSPL) through the n points,
// drawn with the line pipeline; warnings 31, 32, 38 or 53 and nothing
// drawn when it cannot be made.
void bspllx(PlotState *s, const double *x, const double *y, int n);
// The polyline of n impedances in a Smith chart: each straight segment
// between two of them drawn as its image in the chart, in pieces of at
// most 10 plot units. Where a segment runs through or near the impedance
// -1, whose image is infinitely far, the pen is lifted over the part
// beyond sight. Points that are not finite lift the pen.
void qqsmith1(PlotState *s, const double *x, const double *y, int n);

#endif
