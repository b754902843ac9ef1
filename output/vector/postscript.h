// The PostScript family: POST (501), PSCL (502), EPS (503) and PS (504).
//
// A plot becomes one PostScript program. vxlini writes the header and the
// prolog (inipsc mode 0), every stroke goes through the path writer drwpsc,
// and vxlfin writes the trailer (inipsc mode 1). Body text goes through the
// 80-column packer qpsbuf; the header is written straight to the file.
//
// Coordinates handed to these entries are device units: integers of the
// prolog's "cm" unit (1/20 mm, 0.1417322835 points), reached from plot
// coordinates by the seam's paper mapping (a landscape page is turned onto
// upright paper). The path writer rounds them itself.
//
// Operators of the body (defined by the prolog): "x y u" new path and move,
// "x y d" line to, "p" stroke, "R G B f" colour, "x y w v R G B e" a filled
// rectangle between (x, y) and (w, v), "x y w v clp" clip to such a
// rectangle, "x1 y1 x2 y2 x3 y3 tri" a filled triangle, "code x y a c" one
// centred character, "(name) size font" and "(name) h w font2" fonts,
// "(base) (new) GermanVec ReEncodeSmall" a re-encoded font.
#ifndef VEXLAR_OUTPUT_POSTSCRIPT_H
#define VEXLAR_OUTPUT_POSTSCRIPT_H

#include <cstdio>

struct PageImageOps;
struct PlotState;

// Header and prolog (mode 0) or trailer (mode 1) of the plot on file.
// Returns 0; -2 when the path buffer cannot be allocated at the header (the
// caller gives warning 53 and abandons the plot).
int inipsc(PlotState *s, FILE *file, int mode);

// The path writer. op 0 allocates the path buffer (100 points), 2 draws to
// (x, y), 3 moves there, 9 writes the pending path and keeps its last point
// as the current point, 999 writes the pending path and frees the buffer.
// Any other op acts as a move. A path is written as "x y u", "x y d" ...
// "p"; a path of 100 points is written and continued from its last point;
// a point repeating the previous one is dropped, except that a segment of
// length zero is written 4 units wide (x - 2 to x + 2) so that it shows.
void drwpsc(PlotState *s, double x, double y, int op);

// Line attributes, each after ending the pending path:
//   v cm setlinewidth   (page_scale_factor x v with two decimals)
//   n setlinecap, n setlinejoin
// and the miter limit "m cm setmiterlimit" (m = nint(f), at least 8: the
// limit reaches the interpreter as m x 0.1417 and must not fall below 1),
// written without ending the path.
void psc_line_width(PlotState *s, double v);
void psc_line_cap(PlotState *s, int cap);
void psc_line_join(PlotState *s, int join);
void psc_miter_limit(PlotState *s, double f);

// The page is painted (black, or colour 0 on a new page) rather than left
// as the paper: PSCL, EPS and PS unless the background is white.
bool psc_page_painted(const PlotState *s);

// New page (newpag), after page_number was raised: the pending path,
// "copypage", "%%Page: 1 n", the page background (PSCL and PS without a
// white background: filled with colour 0; otherwise "erasepage"), and cap,
// join and the width w (in cm units) again. EPS has one page only: nothing.
void psc_new_page(PlotState *s, int w);

// One character of a PostScript font: code (0..255, the code in the
// re-encoded font; other codes write nothing) centred at the plot point
// (x, y) (origin included), rotated by angle degrees counter-clockwise.
// Written as "code u v a c" with the paper mapping; a turned landscape page
// adds 90 degrees. The pending path is not ended.
void psc_char(PlotState *s, int code, double x, double y, double angle);
// The font_name that vx_psfont made current, re-encoded with the accented
// letters under font_name "-German" (which font_name becomes) and selected
// at the text height; nothing while the text engine measures.
void psc_select_font(PlotState *s);
// The current font selected again at a new text height.
void psc_font_height(PlotState *s);
// Where a character of a standard font sits on the page that keeps its text
// as text (PDF, SVG, IPE): the pen (x, y) moved across the text direction
// by the script and raise offsets and, in fixed-width text, along it so
// that the character of width w is centred in its cell. Plot coordinates.
void ps_char_reference(const PlotState *s, double x, double y, double w, double *rx, double *ry);

// A filled triangle in the current colour: device points (u[i], v[i]) as
// "u1 v1 u2 v2 u3 v3 tri".
void psc_triangle(PlotState *s, const double u[3], const double v[3]);

// The images of image mode painted onto the page (the image slot of the
// PostScript tables, output/vector/ps_images.cpp).
extern const PageImageOps vx_postscript_images;
// sector as one operator of the prolog (the sector slot): centre (cx, cy)
// in plot coordinates with origin, radii in plot units, angles in degrees.
void vx_postscript_sector(PlotState *s, double cx, double cy, int nr1, int nr2, double alpha, double beta, int colour);

#endif
