// The 2D axis system and the drawing of its axes: the routines that the
// axis systems, charts, contours and the kernel's user-coordinate routines
// share.
//
// Coordinates: user coordinates are the axis system's values; plot
// coordinates are page units, origin at the upper left, y downwards,
// without the origin offset (origin_x, origin_y) unless a comment says
// otherwise. The axis rectangle spans x from axis_pos[0] to axis_pos[0] +
// nx - 1 and y from axis_pos[1] - ny + 1 (top) to axis_pos[1] (bottom).
#ifndef VEXLAR_CHARTS_AXES_H
#define VEXLAR_CHARTS_AXES_H

#include <string>

#include "kernel/numeric.h"
#include "kernel/scaling_checks.h"

struct PlotState;

// ---- Places ------------------------------------------------------------------

// a + b held to the int range: an axis may be placed and sized anywhere in
// that range, and the places beside it reach past its ends.
inline int vx_sat_add(int a, int b) { return vx_sat_sum(static_cast<long long>(a) + b); }
// -v held to the int range: the smallest int, which has no negative there,
// gives the largest.
inline int vx_sat_neg(int v) { return vx_sat_sum(-static_cast<long long>(v)); }

// ---- The axis system ----------------------------------------------------------

// Check one axis: 1 when it cannot be used (range or step shorter than
// coord_epsilon, length below 2, each with its warning), else 0. A start
// label outside the range, a step against the range and a position off the
// page only warn.
[[nodiscard]] int erraxs(PlotState *s, double a, double e, double org, double step, int len, int x, int y);
// Store the X and Y scaling, the conversion factors and the true ranges from
// axis_length and axis_pos.
void sxyscl(PlotState *s, double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep);
// The clipping window, clipping circle and legend corner of a rectangle of
// nx by ny at axis_pos.
void setclp(PlotState *s, int nx, int ny);
// Centre the axis system with its ticks, labels, names and titles on the
// page by rewriting origin_x and origin_y.
void newori(PlotState *s);
// Paint the background of the current axis system in
// axis_background_colour.
void qqaxsbgd(PlotState *s);
// Reduce (phase 0) or restore (phase 1) the settings of one side for its
// drawing by axis_side_mode: side 1 lower X, 2 right Y, 3 upper X, 4 left Y.
void sgrafp(PlotState *s, int side, int phase);
// Exchange the per-axis appearance settings of axes a and b (1 X, 2 Y,
// 3 Z); any other pair does nothing. Twice restores them.
void swapxy(PlotState *s, int a, int b);
void swapqq(int *a, int *b);
void fswapq(double *a, double *b);
// Exchange two strings of at most len characters through buffer (len + 1
// bytes).
void sswapq(char *a, char *b, char *buffer, int len);

// The user point (x, y) in plot units (without origin) for cartesian,
// polar and Smith systems; no map projection. Results of linear and
// logarithmic axes are limited to -1e6..1e6. Declared in
// kernel/coordinates.h next to qqpos2.

// The data checks against the axis scaling (chkscl, ckpkt2, jqqlgx, jqqlog),
// their number format (format_e12) and jqqglen are the kernel's:
// kernel/scaling_checks.h.

// Clipping to the axis system: mode 0 starts it, mode 1 ends it; always
// flushes first. Pairs nest: only the outermost pair saves and restores
// the kernel's clipping window (declared in kernel/line_pipeline.h).

// The automatic scaling of an axis (1 X, 2 Y, 3 Z): replaces the four
// values when a data range was given for the axis.
void gscale(PlotState *s, double *a, double *e, double *org, double *step, int axis);

// ---- Settings -------------------------------------------------------------------

// The axes an axis selector names: each of X, Y and Z (either case) among
// its first three characters selects that axis.
void gaxsop(const char *axes, bool sel[3]);

// ---- Axis drawing ----------------------------------------------------------------

// Draw one axis: line, ticks, labels and name. kind 1 horizontal with the X
// settings, 2 vertical with the Y settings; side 0 puts ticks, labels and
// name below (right of) the axis, 1 above (left of) it; (x, y) is the left
// (lower) end.
void daxis(PlotState *s, double a, double e, double org, double step, int len, const char *name, int side, int x,
           int y, int log, int kind);
// Give both tick lengths the sign that points them to the labels (LABE,
// CENT) or into the axis system (REVE); settic(0, 0) makes them positive.
void settic(PlotState *s, int side, int tickpos);
void markx(PlotState *s, double a, double e, double org, double step, int len, int minor, int major, int nticks,
           int x, int y, int log, int tickpos, int kind);
// Draw the labels; returns the extent of the label band across the axis.
int labelx(PlotState *s, double a, double e, double org, double step, int len, int side, int x, int y, int log,
           int kind);
void namex(PlotState *s, const char *name, int len, int side, int x, int y, int extent, int kind);
// The text of label k with value v of axis kind (1..3) into out (size bytes
// with the NUL); returns its length.
int glabxy(PlotState *s, double v, int k, int log, int kind, char *out, int size);
// The whole text of that label: a number label at any length, which the
// labels draw (inside a WholeTexts scope, as LabelTextScope opens one).
std::string vx_label_text(PlotState *s, double v, int k, int log, int kind);
// The width in plot units of that label as the axis drawing measures it.
int label_width(PlotState *s, double v, int k, int log, int kind);
// Decimal places needed to show v; -1 for an integer.
int jqqdig(double v);
// Width in plot units of the widest label of axis kind.
int maxnuy(PlotState *s, double e, double org, double step, int kind);
// Plot units taken outside the axis rectangle by side 0 (lower X), 1 (right
// Y), 2 (upper X) or 3 (left Y).
int jqqdist(PlotState *s, int side);
// The label indices 0..n reduced by a label-end mode.
void endpar(int n, int mode, int *first, int *last, int *inc);
// One tick line, alternately forwards and backwards.
void rvline(PlotState *s, int x1, int y1, int x2, int y2);

#endif
