// The device seam: where device-independent drawing becomes output.
//
// Everything above the seam works in plot coordinates (page units, origin at
// the upper left corner, y downwards) and colour values (an index 0..255 of
// the colour table, or an explicit colour 0x01BBGGRR). Each seam routine
// takes the table of the device (vx_ops), converts the coordinates with the
// table's mapping and hands the result to the table's slot; where the slot
// is empty the seam draws with its own fallback.
//
// The seam reaches every writer through the table of the open device
// (kernel/device_ops.h); the kernel writes three formats itself (the text
// metafile VXMETA, HPGL and the Java applet source).
#ifndef VEXLAR_KERNEL_DEVICE_SEAM_H
#define VEXLAR_KERNEL_DEVICE_SEAM_H

#include <cstdint>

#include "kernel/device_ops.h"

struct PlotState;

// ---- Families and mappings -------------------------------------------------

// The family and the mapping of a device code (from its table,
// kernel/device_ops.h; codes without a writer: None and Pixel).
DeviceFamily vx_device_family(int32_t code);
DeviceMapping vx_device_mapping(int32_t code);
void vx_map_point(const PlotState *s, DeviceMapping m, double x, double y, double *u, double *v);
// Families with integer units take int(value + 0.5) (truncated toward zero,
// as the writers expect); values beyond the int range are clamped, NaN
// gives 0.
int vx_device_int(double value);

// ---- Seam routines ---------------------------------------------------------

// One device operation at plot point (x, y), origin included: PATH_DRAW
// draws to the point (and counts a vector), PATH_MOVE moves to it. Any other
// op goes with the converted point to the point slot of the device, which
// takes the ops it knows (VXMETA, HPGL and Java take only draws and moves).
void xjdraw(PlotState *s, double x, double y, int op);
// A move to the first of n plot points (origin included) and draws to the
// others: what xjdraw does with those moves and draws, a whole line at
// once. The points are mapped and rounded in arrays; devices with a path
// slot get the line in one call, without the draws that stay on the pixel
// the pen is at.
void vx_device_path(PlotState *s, const double *x, const double *y, int n);
// Make colour the current colour (colour_current) and send it to the device.
// Unless a flush is running, the polyline buffer is flushed first so that
// lines already drawn keep their old colour.
void qqsclr(PlotState *s, int colour);
// Fill the polygon x[], y[] (plot coordinates without origin, n points) with
// the current colour and shading pattern: a device polygon where the device
// has one and the pattern is solid, else the outline through the line
// pipeline and the hatch fill. May overwrite both arrays.
void dareaf(PlotState *s, double *x, double *y, int n);
// Fill the rectangle x1..x2, y1..y2 (plot coordinates without origin,
// x1 <= x2, y1 <= y2), clipped to clip_window, in colour. Devices without a
// rectangle primitive get horizontal strokes. VXMETA, CGM, HPGL and Java
// leave colour_current at colour. On a 3D plane: the part of the projected
// rectangle that lies in front of the eye and within clip_window, filled
// solid through dareaf.
void dbox(PlotState *s, double x1, double y1, double x2, double y2, int colour);
// Fill the triangle x[3], y[3] (plot coordinates without origin) in colour,
// which becomes the current colour. orientation is the caller's winding of
// the vertices; the fill does not depend on it. The device's fill of pixel
// triangles where it has one (the memory raster), its triangle where it has
// one, else the area seam; only the area seam while blanking regions, a
// plane of the 3D box or a bending map projection are in force, or the
// hardware fill is off (kernel/triangle_fill.cpp).
void qqftri(PlotState *s, const double x[3], const double y[3], int orientation, int colour);
// Set one pixel (plot coordinates without origin) on a screen or raster.
void dpixel(PlotState *s, double x, double y, int colour);
// Send the colour table to a screen, PostScript/PDF or raster device.
void shwvlt(PlotState *s);
// Hand the clipping rectangle x1, y1, x2, y2 (plot coordinates, origin
// included) to the devices that clip themselves (the clip slot); reset 1
// switches their clipping off, 0 on. Screens, WMF/EMF and rasters get the
// rectangle in pixels (the corners ordered so that x1 <= x2 and y1 <= y2 also
// on a turned page), PostScript "initclip" and "x y w h clp", PDF its clip
// operations. Other devices: nothing.
void qqhwclp(PlotState *s, int x1, int y1, int x2, int y2, int reset);

// The colour value resolved for a device: an explicit colour gives its R, G,
// B (and, on devices of 8 bits per pixel or less, the nearest table index);
// an index (value modulo 256) gives the R, G, B of its table entry on
// devices of more than 8 bits per pixel, else 0, 0, 0.
struct DeviceColour {
    int index;
    int red, green, blue;
};
DeviceColour vx_resolve_colour(PlotState *s, int colour);

// ---- Helpers of the writers ------------------------------------------------

// Select the current colour again (after its table entry changed).
void vx_reselect_colour(PlotState *s);
// Replace the vertices (plot coordinates without origin) by their points
// under the pixel mapping, origin added, not rounded: the polygons of the
// window driver and the raster.
void vx_pixel_polygon(const PlotState *s, double *x, double *y, int n);

// The upper left (a) and lower right (b) pixel corners of the plot rectangle
// x1..x2, y1..y2 (origin included) under the pixel mapping, rounded.
void vx_pixel_box(const PlotState *s, double x1, double y1, double x2, double y2, int a[2], int b[2]);
// The rectangle's left, bottom, right and top edges in plot units on the
// paper of PostScript and PDF (a turned landscape page exchanges the axes).
void vx_paper_edges(const PlotState *s, double x1, double y1, double x2, double y2, double e[4]);
// Every vertex of the polygon (plot coordinates without origin), rounded
// with the origin added, lies inside clip_window or on its edge (at most
// a unit beyond it).
bool vx_inside_clip_window(const PlotState *s, const double *x, const double *y, int n);
// A vector writer's polygon slot may fill the polygon itself: it lies
// inside clip_window (or on its edge), or it is a projected box of a 3D
// plane, which dbox has cut to the window. Otherwise the polygon is left to
// the outline and hatch fill.
bool vx_polygon_in_window(const PlotState *s, const double *x, const double *y, int n);
// The window driver's clipping rectangle (device pixels: upper left, lower
// right corner) and its switch (reset 1 off), through the attribute switch:
// the clip slots of screens and rasters.
void vx_window_clip(PlotState *s, const int rect[4], int reset);
// The same for a rectangle in plot coordinates (origin included), ordered
// with vx_pixel_box: the clip slot of screens, rasters and WMF/EMF.
void vx_window_clip_plot(PlotState *s, int x1, int y1, int x2, int y2, int reset);

// ---- Output line buffer of the text formats and CGM ------------------------
// file_line_buffer holds file_line_len (80) characters plus a line feed and
// a NUL; file_line_fill counts what it holds.

// Append n bytes as one record. LineBuffer::Records (CGM): the file is a
// sequence of binary records of exactly 80 bytes, filled across calls. Text: a record that
// does not fit on the current line starts a new one; a record longer than a
// line gives error 176 "Internal overflow in qqsbuf" and is dropped.
void qqsbuf(PlotState *s, const char *bytes, int n);
// Append the blank-separated words of text[0..n): a word includes its
// trailing blank; repeated and leading blanks are dropped; a word that does
// not fit starts a new line, and a word longer than a line is written on a
// line of its own. n = -1 writes the buffered line (even an empty one).
void qpsbuf(PlotState *s, const char *text, int n);
// qpsbuf of the text "x y op " (op: n characters without a blank), built
// without a line: the vertices of the PostScript paths, by the million.
void vx_pack_point(PlotState *s, int x, int y, const char *op, int n);
// Write what the line buffer still holds (vxlfin): a record is padded with
// blanks to its full length, a text line ended with a line feed.
void vx_end_line_buffer(PlotState *s);
// The low and high byte of word, each as a signed byte (-128..127).
void gbyt01(int word, int16_t *low, int16_t *high);
// Red (bits 16..23), green (8..15) and blue (0..7) of a table entry 0xRRGGBB.
void gbyt03(int value, int *red, int *green, int *blue);

// ---- The kernel's own formats ---------------------------------------------
// Headers are written by vxlini after the plot file is open and the line
// buffer allocated (dev_resolution set); trailers by vxlfin before the last
// buffered line is written and the file closed.

// VXMETA: the page size line; the end field " 9.0000000" (and
// dev_metafile_last_op back to 0).
void vxmeta_header(PlotState *s);
void vxmeta_trailer(PlotState *s);
// One point (upright device units) and its operation field when op differs
// from the last one written; a colour index as its colour fields.
void vxmeta_point(PlotState *s, double u, double v, int op);
void vxmeta_colour(PlotState *s, int index);

// HPGL: "IN;SP1;LT;PU;" (plot mode ARIS) and " SP1;" straight to the file;
// the trailer "PU0,0;".
void hpgl_header(PlotState *s);
void hpgl_trailer(PlotState *s);
// "PD" (op 2) or "PU" (op 3) with the device point, and "SP" with a pen.
void hpgl_point(PlotState *s, int u, int v, int op);
void hpgl_colour(PlotState *s, int index);

// Java applet source: the comment block, imports, class and paint method;
// the closing braces.
void applet_header(PlotState *s);
void applet_trailer(PlotState *s);
// A draw (op 2) writes drawLine from the last pen position; both ops store
// the pen position (pixels).
void applet_point(PlotState *s, int u, int v, int op);
void applet_colour(PlotState *s, int red, int green, int blue);
void applet_fill_rect(PlotState *s, int x, int y, int width, int height);
void applet_clear(PlotState *s);
// The applet's class name for a plot file name: the stem after the last
// "/", "\" or ":" without the extension, made a valid Java identifier
// (characters other than letters, digits, "_" and "$" become "_", a leading
// digit or a reserved word gets a "_", an empty stem becomes "applet"), at
// most 60 characters. out holds size bytes with the NUL.
void applet_class_name(const char *file_name, char *out, int size);
// Rewrite the stem of name (at most 256 characters, in place) to the class
// name, so that the source file is named after its public class. Called
// for the Java device before the plot file is versioned and opened.
void applet_file_name(char *name);

#endif
