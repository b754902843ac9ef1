// Line attributes: the dash pattern (styles 0..7 or a user pattern), the
// colours of successive dashes, and the width, cap, join and miter limit
// that the line pipeline and the devices apply to every line.
//
// Dash lengths are plot units. Widths are plot units too; line_width is
// stored negative while the device draws the width itself (then the
// pipeline draws single lines and getlin hides the sign).
#ifndef VEXLAR_KERNEL_LINE_STYLES_H
#define VEXLAR_KERNEL_LINE_STYLES_H

struct PlotState;

// Line caps (line_cap) and joins (line_join).
enum LineCap : int { CAP_CUT = 0, CAP_ROUND = 1, CAP_LONG = 2 };
enum LineJoin : int { JOIN_SHARP = 0, JOIN_ROUND = 1, JOIN_TRUNC = 2 };

// Restart the dash walk: pen down, first element, first dash colour, the
// whole first length to go. Callers reset the phase before a curve,
// contour line, legend line or map frame.
void inityp(PlotState *s);

// Set the dash pattern (n lengths, 1..10, each >= 1; count 1 is solid) and
// restart the dash walk. No validation, no flush: points already connected
// keep their dashes.
void vx_set_dash_pattern(PlotState *s, const int *lengths, int n);
// line_style = style (0..7) and its pattern, scaled from tenths of a
// millimetre to plot units (at least 1 each).
void vx_set_line_style(PlotState *s, int style);

// The width, cap, join and miter limit, flushed and sent to the device as
// linwid, penwid, lncap, lnjoin and lnmlt do, without their checks. The
// reset of every plot calls vx_line_width(s, 1).
void vx_line_width(PlotState *s, int n);
void vx_pen_width(PlotState *s, double x);
void vx_line_cap(PlotState *s, int cap);
void vx_line_join(PlotState *s, int join);
void vx_miter_limit(PlotState *s, double x);

// The line_width mark of a width x that the device draws itself: -nint(x),
// -1 when that is 0.
int vx_device_width_mark(double x);

// The widths of PostScript and PDF in tenths of a millimetre, for linwid n
// (2n, at least 5) and penwid x (5x below 0.99, else 2x, at least 5); 5
// without hardware widths. With hardware widths line_width gets the mark of
// a width the device draws.
double vx_paper_line_width(PlotState *s, int n);
double vx_paper_pen_width(PlotState *s, double x);
// The sharp join's miter length depends on the width: a device that draws
// widths gets the miter limit again after a width or a join.
void vx_resend_miter_limit(PlotState *s);

// The pen of the window driver, through the attribute switch: the line
// slots of screens, rasters and (for caps and joins) WMF and EMF. A width
// drawn by the device (hardware widths on and a window system) becomes
// n x r pixels, at least 1, and marks line_width; otherwise 1 pixel. A cap
// or join is sent when there is a window system, and a device width is
// then set again so that the pen takes the new ends.
void vx_window_line_width(PlotState *s, int n);
void vx_window_line_cap(PlotState *s, int cap);
// The pen of the window driver's strokes (screens, rasters), a
// DeviceOps::stroke_pen: the width it draws itself where the device draws
// widths (line_width < 0), in pixels, else one pixel (the pipeline draws
// wider lines as parallel ones); the cap set.
bool vx_window_stroke_pen(const PlotState *s, double *width, int *cap);
// The pen of a device whose every stroke is one of its units wide with
// butt ends (the pipeline draws wider lines as parallel ones).
bool vx_unit_stroke_pen(const PlotState *s, double *width, int *cap);
void vx_window_line_join(PlotState *s, int join);

#endif
