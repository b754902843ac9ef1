// The SVG writer's filled symbols (svg_figures.cpp): each one path
// element, and a shape that repeats a definition that its uses share.
#ifndef VEXLAR_OUTPUT_SVG_FIGURES_H
#define VEXLAR_OUTPUT_SVG_FIGURES_H

class TextLine;
struct PlotState;
struct SvgFigures;

// The figure slot of the SVG table (DeviceOps::figure): the symbol through
// the n points (cx + u[i], cy + v[i]) as one path element, stroked by the
// open group and filled in svg_colour_rgb; false when it is left to the
// kernel (no document, no memory, a vertex outside the clipping window).
bool svg_figure(PlotState *s, const double *u, const double *v, int n, double cx, double cy);
// Free a document's table of filled symbols (null: nothing).
void svg_figures_free(SvgFigures *t);

// From the writer's file (svg.cpp): the document's table of filled
// symbols, kept beside the point buffer (null until the first symbol);
// "#rrggbb" in lower-case hex digits.
SvgFigures *&svg_figures_of(PlotState *s);
void svg_add_colour(TextLine &line, int r, int g, int b);

#endif
