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
// opens the plot file (after a warning it sets level 0); vxli03 computes
// the resolution and lets the device write its header; when that fails the
// plot file and the line buffer go again and the level is 0.
void vxli01(PlotState *s);
void vxli02(PlotState *s);
void vxli03(PlotState *s);

// Device resolution (device units per plot unit) of the file device
// dev_code, from the page, the scaling and win_width/win_height: the
// resolution slot of its table, else vx_pixel_resolution.
double vx_file_resolution(const PlotState *s);
// Resolution of a screen window whose page sides are page_w, page_h and
// whose drawable is sx x sy pixels.
double vx_screen_resolution(const PlotState *s, int page_w, int page_h, int sx, int sy);

// The pieces the writers' resolution slots are made of. S: the page scale
// (page_scale_factor x page_unit_factor).
double vx_page_scale(const PlotState *s);
// W' and H': the page as a device with its own orientation sees it (page
// sides exchanged when page_orientation is 1).
void vx_oriented_page(const PlotState *s, double *w, double *h);
// A picture of win_width x win_height pixels: the page fits it (DOWN
// scaling: at most S x the picture's long side / 2969).
double vx_pixel_resolution(const PlotState *s);
// The paper sides P (long) and Q (short) of PostScript and PDF in plot
// units: 5600 and 3900, or twice the hwpage values.
void vx_paper_sides(const PlotState *s, double *p, double *q);
// The page on paper of sides p, q, turned when the page is landscape and
// page_orientation is not 2; DOWN scaling: at most limit.
double vx_paper_resolution(const PlotState *s, double p, double q, double limit);

// The plot file: file_plot_name made free under the file-creation lock
// (gfilnn's rules, except that in DELE mode an existing file stays until
// the new one replaces it) and created under a temporary name beside it
// (vx_open_new_file), opened with mode into file_plot_stream. Writers with
// files of their own call it from begin_plot. false after the warning with
// the name and the reason (begin_plot then returns -1).
bool vx_open_plot_file(PlotState *s, const char *mode);
// The plot file is not to be kept: its writer failed and said so. vxlfin
// then removes it, and an earlier file of its name stays.
void vx_plot_file_failed(PlotState *s);
// Close the plot stream; the plot file takes its name. A write error of
// the stream (or of the close or the rename) gives warning 36 once, with
// the name and the reason; the file is then removed. false when a plot
// file was lost (also after vx_plot_file_failed).
bool vx_close_plot_stream(PlotState *s);

// Store every per-plot default (vxlini and reset("ALL")).
void resall(PlotState *s);
// Groups of per-plot defaults that resall and reset share.
void vx_route_messages(PlotState *s);                // stream and switch
void vx_clip_to_page(PlotState *s);                  // clip_window = page
void vx_default_axis_lengths(PlotState *s, bool with_z);
void vx_default_axis_pos(PlotState *s);
void vx_default_text_height(PlotState *s);           // height 36 u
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

// What the folders above the kernel leave open at vxlfin is ended by
// their own routines, registered from a static initialiser and run in the
// order of the stages before the device's trailer: Output3D the 3D output
// (a depth sort drawn, z-buffer output ended, a PLY mesh being collected
// discarded; plot3d/primitives3d.cpp), then ImageMode image mode still on
// (ended as imgfin ends it; output/images/image_mode.cpp). Returns true.
enum class PlotEnd { Output3D, ImageMode, Count };
using VxPlotEndHook = void (*)(PlotState *s);
bool vx_register_plot_end(PlotEnd stage, VxPlotEndHook hook);
// Run the registered routines in stage order.
void vx_run_plot_end(PlotState *s);

#endif
