// Geometric figures: circles, ellipses, arcs, pie sectors and annular
// sectors, rectangles with arc corners, and the angle helpers that the
// figures and the blanking regions share.
//
// Curved figures are polygons of chords about line_circle_spacing plot
// units long; the outline goes through the line pipeline when outlines are
// on (pattern_outline), the fill through the area seam when a pattern is
// set (pattern_kind).
#ifndef VEXLAR_KERNEL_FIGURES_H
#define VEXLAR_KERNEL_FIGURES_H

struct PlotState;

// Degrees to radians (pi in single precision / 180).
double qqang1(double angle);
// An angle in radians brought into 0..2 pi (within 1e-5). Angles that are
// not finite give 0: callers refuse them first.
double qqang2(double angle);

// The elliptical arc about (nx, ny) (plot, without origin) with the
// semi-axes rx (along x) and ry from alpha to beta degrees, counter-
// clockwise on the page, the whole figure turned by theta degrees. A
// sector (the centre added) when the arc is not whole and close is set or
// a pattern fills it. keep_dash 0 draws solid lines, 1 the current dash
// pattern. rx or ry below 1: warning 2, nothing drawn.
void elpsln(PlotState *s, int nx, int ny, int rx, int ry, double alpha, double beta, double theta, int keep_dash,
            int close);

// The transparency group of a figure: open while the automatic group is on
// (colour_alpha_auto 1) and the alpha is not opaque.
class FigureAlpha {
public:
    explicit FigureAlpha(PlotState *s);
    ~FigureAlpha();
    FigureAlpha(const FigureAlpha &) = delete;
    FigureAlpha &operator=(const FigureAlpha &) = delete;

private:
    PlotState *s_;
    bool open_;
};

// The current colour put back when a drawing changed it.
class KeepCurrentColour {
public:
    explicit KeepCurrentColour(PlotState *s);
    ~KeepCurrentColour();
    KeepCurrentColour(const KeepCurrentColour &) = delete;
    KeepCurrentColour &operator=(const KeepCurrentColour &) = delete;

private:
    PlotState *s_;
    int colour_;
};

#endif
