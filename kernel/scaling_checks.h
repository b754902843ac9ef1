// The checks of user data against the axis scaling that every plotting
// routine makes, in the kernel and in the charts: NaN points, points outside
// the axis range, and non-positive values on logarithmic axes.
#ifndef VEXLAR_KERNEL_SCALING_CHECKS_H
#define VEXLAR_KERNEL_SCALING_CHECKS_H

struct PlotState;

// The kinds of axis system (axis_system_type).
enum AxisSystemType : int { AXIS_CARTESIAN = 0, AXIS_POLAR = 1, AXIS_MAP = 2, AXIS_SMITH = 4 };

// v as printf's "%12.4e" writes it, whatever the locale (size bytes with
// the NUL): the numbers of the out-of-range reports.
void format_e12(PlotState *s, double v, char *out, int size);
// Count NaN points (while NaN handling is on) and report every point outside
// the axis range with "(%12.4e /%12.4e) out of axis scaling" (while point
// checks and messages are on; never in polar systems).
void chkscl(PlotState *s, const double *x, const double *y, int n);
// chkscl in pieces, for a routine that checks its points as it draws them:
// whether points outside are reported is taken once, before drawing
// (vx_scale_reports), and each piece is checked in turn.
[[nodiscard]] bool vx_scale_reports(const PlotState *s);
void vx_check_scale(PlotState *s, const double *x, const double *y, int n, bool report);
// 0 when the point lies in the axis range; 1 (x outside) or 2 (y outside)
// after chkscl's message; a NaN coordinate counts as outside.
int ckpkt2(PlotState *s, double x, double y);
// 1 after warning 27 when axis (1 X, 2 Y) is logarithmic without
// replacement of non-positive values and one of the n values is not
// positive; else 0. jqqlog adds the results of X and Y.
[[nodiscard]] int jqqlgx(PlotState *s, const double *v, int n, int axis);
[[nodiscard]] int jqqlog(PlotState *s, const double *x, const double *y, int n);
// A length in user units as plot units, for polar and Smith systems (0 for
// others).
[[nodiscard]] int jqqglen(PlotState *s, double len);

#endif
