// Start and end of a plot: the steps of vxlini and vxlfin, the per-plot
// defaults, the device resolutions and the end-of-run protocol.
#ifndef VEXLAR_KERNEL_PLOT_LIFE_H
#define VEXLAR_KERNEL_PLOT_LIFE_H

#include <cstdint>

struct PlotState;

// Page in plot units (page_width, page_height), the default axis lengths
// and position, and page_number 1.
void defvar(PlotState *s);

// vxlini's device steps: vxli01 opens the screen window; vxli02 names and
// opens the plot file and returns true when it created that file (after a
// warning it sets level 0); vxli03 computes the resolution and lets the
// device write its header; when it fails it removes a file that vxli02
// created (created) with the line buffer and the stream, and sets level 0.
void vxli01(PlotState *s);
bool vxli02(PlotState *s);
void vxli03(PlotState *s, bool created);

// Device resolution (device units per plot unit) of the file device
// dev_code, from the page, the scaling and win_width/win_height.
double vx_file_resolution(const PlotState *s);
// Resolution of a screen window whose page sides are page_w, page_h and
// whose drawable is sx x sy pixels.
double vx_screen_resolution(const PlotState *s, int page_w, int page_h, int sx, int sy);
// PDF page size in points for resolution res; rotated is 1 when the
// landscape page is turned onto portrait paper.
void vx_pdf_page_size(const PlotState *s, double res, int *width, int *height, int *rotated);
// WMF/EMF picture size nx, ny for resolution *res; a WMF picture beyond
// 32700 units falls back to res = S and sets *rescaled.
void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled);

// Store every per-plot default (vxlini and reset("ALL")).
void resall(PlotState *s);
// Groups of per-plot defaults that resall and reset share.
void vx_route_messages(PlotState *s);                // stream and switch
void vx_clip_to_page(PlotState *s);                  // clip_window = page
void vx_default_axis_lengths(PlotState *s, bool with_z);
void vx_default_axis_pos(PlotState *s);
void vx_default_circle_spacing(PlotState *s);
void vx_free_ps_info(PlotState *s);
void vx_restart_cycles(PlotState *s);                // resatt

// The end-of-run protocol: the text block on the message stream, the
// message box, and the routing of vxlfin between them. flag: 0 no file
// name, 1 the plot file, 10 only the error file, 11 both.
void dprcol(PlotState *s, int flag);
void qqmprc(PlotState *s, int flag);
void vx_end_protocol(PlotState *s, int flag);

// Screen attributes through the screen driver: set (recording codes 0 and
// 1 in win_external) and query.
void qqwext(PlotState *s, int code, int value);
void qqwxid(PlotState *s, int code, int *value);
// The window system of the screen driver: 0 none (headless), 1 X11.
void qqwchk(int *kind);
// Callbacks receive their arguments by address (n = 0) or by value (1).
void qqlang(int n);
// 1 when x is a NaN and NaN skipping is on (curve_nan_mode 1).
int jqqnan(const PlotState *s, double x);

#endif
