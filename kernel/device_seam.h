// The device seam: where device-independent drawing becomes output.
//
// Everything above the seam works in plot coordinates (page units, origin at
// the upper left corner, y downwards) and colour values (an index 0..255 of
// the colour table, or an explicit colour 0x01BBGGRR). Each seam routine
// looks at dev_code, converts the coordinates with the device mapping of the
// device's family and hands the result to that family's writer. Writers
// never see plot coordinates.
//
// The kernel writes three formats itself (the text metafile VXMETA, HPGL and
// the Java applet source); every other family is reached through the
// entries declared in kernel/device_entries.h.
#ifndef VEXLAR_KERNEL_DEVICE_SEAM_H
#define VEXLAR_KERNEL_DEVICE_SEAM_H

#include <cstdint>

struct PlotState;

// ---- Device families and mappings ----------------------------------------

// The families the seam dispatches to (from the predicates of
// kernel/devices.h; the OpenGL window is a screen code with lines of its own).
enum class DeviceFamily {
    None,       // no writer: the seam does nothing
    Screen,     // screen windows 72..100 except the OpenGL window
    OpenGL,     // 81
    VxMeta,     // 201
    Cgm,        // 211
    Wmf,        // 221 WMF, 231 EMF
    Hpgl,       // 301..500
    PostScript, // 501..600 except PDF
    Pdf,        // 511
    Raster,     // 601..700
    Java,       // 701
    Svg,        // 801
    Ipe,        // 802
};
DeviceFamily vx_device_family(int32_t code);

// The four ways plot coordinates become device units. With r =
// dev_resolution, W = page_width, H = page_height, o = page_orientation and
// a plot point (X, Y) that includes the origin shift:
//   Pixel    o = 1: (Y r, (W - X) r)   otherwise (X r, Y r)
//            screen, OpenGL, raster, WMF/EMF, Java, SVG (y downwards)
//   Upright  o = 1: (Y r, X r)         otherwise (X r, (H - Y) r)
//            VXMETA, CGM, HPGL 401, IPE (y upwards)
//   Paper    W > H and o != 2: (Y r, X r)   otherwise (X r, (H - Y) r)
//            PostScript and PDF (a landscape page is turned onto the paper)
//   Plotter  W > H: (X r, (H - Y) r)   otherwise ((H - Y) r, (W - X) r)
//            HPGL sheet sizes 402..405 (the page mode is not consulted)
enum class DeviceMapping { Pixel, Upright, Paper, Plotter };
void vx_map_point(const PlotState *s, DeviceMapping m, double x, double y, double *u, double *v);
// The mapping the seam uses for the points of device code (Pixel for codes
// without a writer).
DeviceMapping vx_device_mapping(int32_t code);
// Families with integer units take int(value + 0.5) (truncated toward zero,
// as the writers expect); values beyond the int range are clamped, NaN
// gives 0.
int vx_device_int(double value);

// ---- Seam routines ---------------------------------------------------------

// One device operation at plot point (x, y), origin included: op 2 draws to
// the point (and counts a vector), op 3 moves to it. Any other op goes with
// the converted point to the writers that take it (PostScript, PDF, CGM,
// WMF/EMF, SVG, IPE, screen, raster: page, line-attribute and clip
// requests); VXMETA, HPGL and Java take only 2 and 3.
void xjdraw(PlotState *s, double x, double y, int op);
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
// leave colour_current at colour.
void dbox(PlotState *s, double x1, double y1, double x2, double y2, int colour);
// Set one pixel (plot coordinates without origin) on a screen or raster.
void dpixel(PlotState *s, double x, double y, int colour);
// Send the colour table to a screen, PostScript/PDF or raster device.
void shwvlt(PlotState *s);
// Hand the clipping rectangle x1, y1, x2, y2 (plot coordinates, origin
// included) to the devices that clip themselves; reset 1 switches their
// clipping off, 0 on. Screens, WMF/EMF and rasters get the rectangle in
// pixels (the corners ordered so that x1 <= x2 and y1 <= y2 also on a turned
// page), PostScript "initclip" and "x y w h clp", PDF its clip operations.
// Other devices: nothing.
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

// ---- Output line buffer of the text formats and CGM ------------------------
// file_line_buffer holds file_line_len (80) characters plus a line feed and
// a NUL; file_line_fill counts what it holds.

// Append n bytes as one record. CGM: the file is a sequence of binary
// records of exactly 80 bytes, filled across calls. Text: a record that
// does not fit on the current line starts a new one; a record longer than a
// line gives error 176 "Internal overflow in qqsbuf" and is dropped.
void qqsbuf(PlotState *s, const char *bytes, int n);
// Append the blank-separated words of text[0..n): a word includes its
// trailing blank; repeated and leading blanks are dropped; a word that does
// not fit starts a new line, and a word longer than a line is written on a
// line of its own. n = -1 writes the buffered line (even an empty one).
void qpsbuf(PlotState *s, const char *text, int n);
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
