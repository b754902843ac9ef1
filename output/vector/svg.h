// The SVG writer (device 801): an SVG 1.0 document in double pixels (the
// pixel mapping of the seam) on a canvas of win_width x win_height.
//
// Strokes go into stroke groups (<g fill="none" stroke=...>) as line and
// polyline elements, areas as polygon and rect elements, and characters of
// the standard PostScript fonts into text groups, one text element each.
// svg_group_state says which group is open: 0 none, 1 stroke, 2 text.
//
// The point buffer of the polylines (svg_path_*) serves the IPE writer
// too; its handling is shared below.
#ifndef VEXLAR_OUTPUT_SVG_H
#define VEXLAR_OUTPUT_SVG_H

#include <cstdint>

struct PlotState;

// Groups: 0 close, 1 stroke group, 2 text group (of font_ps_index).
void qqsvg1(PlotState *s, int kind);
// op 1 document head for a canvas of x by y, 2 draw, 3 move, 6 stroke
// width x, 9 write the pending polyline, 999 end (PathOp).
void qqsvg2(PlotState *s, double x, double y, int op);
// Colour change: the pending polyline is written and the group closed.
void qqsvg3(PlotState *s, int r, int g, int b);
// A filled rectangle in pixels, colour components 0..255.
void qqsvg4(PlotState *s, double x, double y, double width, double height, int r, int g, int b);
// One character of the standard fonts at the pen (x, y) (plot coordinates
// with the origin), of width w in plot units.
void qqsvg5(PlotState *s, int code, double x, double y, double width);

// ---- The point buffer of SVG and IPE ------------------------------------------

// Points a buffered path holds before it is written.
constexpr int kSvgPathPoints = 100;

// A new empty buffer (200 zeroed doubles, and after them the document's
// count of clip paths), last point (0, 0). False when memory ran out.
bool svg_path_start(PlotState *s);
// Free the buffer.
void svg_path_free(PlotState *s);
// The colour of the next path or group: svg_colour_rgb.
void svg_set_colour(PlotState *s, int r, int g, int b);
// The clipping window into w (plot units, origin included) when it leaves
// out part of the page: text, which the kernel does not clip, is cut to it
// by the document. False when the window holds the whole page.
bool svg_text_clip(const PlotState *s, int32_t w[4]);
// Ops 2 (draw), 3 (move) and 9 (flush) on the buffer; write_path writes
// the svg_path_n pending points when the buffer fills, at a move and at a
// flush.
void svg_path_op(PlotState *s, double x, double y, int op, void (*write_path)(PlotState *s));

#endif
