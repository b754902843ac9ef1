// Areas: shading patterns, the software hatch fillers and the filling of
// character outlines.
//
// A pattern is solid (number 16) or a family of parallel hatch lines with an
// angle, a spacing, an optional grouping of the lines (so many drawn, so
// many left out) and an optional second, crossing family. The pattern
// fields of the record (pattern_*) hold the pattern last selected; the
// device seam reads them when it fills a polygon (dareaf, dareaf_hatch).
//
// Pattern codes: angle x 1000 + kind x 100 + density x 10 + cross, with
// angle 0..179, kind 0..7 (0: no filling), density 0..9 and cross 0 or 1.
// A code decoded from a number takes the code modulo 2 as the cross flag,
// so the last digit 2 stands for 0.
//
// The fillers allocate nothing: their link and intersection arrays come
// from the callers. Scan lines are parallel to the x axis; the area seam
// rotates the polygon by the hatch angle first and the line callback turns
// every hatch line back.
#ifndef VEXLAR_KERNEL_AREAS_H
#define VEXLAR_KERNEL_AREAS_H

#include <cstdint>

struct PlotState;

// ---- Patterns ------------------------------------------------------------------

// Select pattern n: the built-in patterns 0..17, any larger number is used
// as a pattern code itself (the caller has checked it). pattern_current
// becomes n.
void qqshdpat(PlotState *s, int64_t n);
// Set the pattern fields from the four digits (not checked) and compute
// the hatch spacing with the density factor in force; pattern_current
// becomes the code built from them.
void qqmypat(PlotState *s, int angle, int kind, int density, int cross);
// Whether code is a valid pattern code: not negative, angle 0..179 and
// kind 0..7 (the density digit and the cross flag, code modulo 2, are
// always valid).
bool vx_pattern_code_valid(int64_t code);

// ---- The hatch fillers ------------------------------------------------------------

// Where a filler sends one hatch line: x[0], y[0] is the end of larger x,
// x[1], y[1] the end of smaller x, both at the height of the scan line.
using HatchLine = void (*)(PlotState *s, const double x[2], const double y[2]);

// Order keys[0..n) ascending and stable, as a chain of 1-based indices:
// links[n + 1] holds the first index, links[k] the index that follows k,
// 0 ends the chain. links has n + 2 entries.
void gksort(const double *keys, int n, int *links);

// Hatch-fill one polygon of n vertices with scan lines `spacing` apart on
// the grid of multiples of the spacing (so hatching continues across
// neighbouring areas), grouping the lines as the current pattern says.
// links: n + 2 ints; xs: nmax doubles; xlinks: nmax + 2 ints. A scan line
// with more than nmax intersections gives warning 26 and ends the fill.
void gkwfa(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax,
           double *xs, int *xlinks, HatchLine line);

// Hatch-fill npoly polygons as one shape by the even-odd rule (polygons
// inside polygons become holes); counts[k] vertices for polygon k, the
// vertices one polygon after the other in x, y (absolute plot coordinates,
// origin included). links holds sum(counts[k] + 2) ints (links_size);
// xs nmax doubles and xlinks nmax + 2 ints for all polygons of one scan
// line together. Lines run from the lowest to the highest vertex - half a
// spacing beyond each - and are drawn with qqmove and qqdraw.
// Mode 1 fills the complement inside the axis system instead: every scan
// line crosses the axis system (or, on elliptical map projections, the
// map's outline) from left to right, and the polygons cut holes into it.
// Where more than a few scan lines fall on one line of the device, the
// fill draws what they paint together (kernel/hatch_engine.h), so that the
// work follows the lines of the device.
void gkwfa2(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly,
            double spacing, int *links, int links_size, int nmax, double *xs, int *xlinks);

// While on (for the calling thread), every fill draws each of its scan
// lines, also where they crowd the device: the picture that the fills that
// draw what crowded lines paint together must paint.
void vx_hatch_every_line(bool on);

// ---- Filled characters ---------------------------------------------------------------

// Fill the outline of the current character (n points in text_shade_x,
// text_shade_y, absolute plot coordinates) with vertical lines 0.99999
// plot units apart (0.39999 on WMF) times the density factor, whatever the
// pattern. Nothing unless shaded characters are on (text_shaded_chars).
void shdfll(PlotState *s, int n);
// The line callback of shdfll: turns the line back by -90 degrees and
// draws it with qqmove and qqdraw (no dash pattern).
void ffllin(PlotState *s, const double x[2], const double y[2]);
// Fill n points (absolute plot coordinates; turned in place) by the
// even-odd rule with vertical lines spacing apart, as shdfll fills a
// character: the points are turned by 90 degrees so that gkwfa's scan lines
// run across them, and ffllin turns each line back. Leaves pattern_sin and
// pattern_cos at the turn. Work arrays as for gkwfa.
void vertical_fill(PlotState *s, double *x, double *y, int n, double spacing, int *links, int nmax, double *xs,
                   int *xlinks);

// ---- Services of the 3D subsystem that triflc uses ----------------------------------
// The 3D subsystem registers them from a static initialiser
// (plot3d/primitives3d.cpp: qqzzbf and qqtric).
struct ZBufferServices {
    // Z-buffer control: mode 0 starts z-buffer output (error 1 when it
    // cannot), mode 1 ends it; 2 resets the depths and 3 clears the picture.
    void (*control)(PlotState *s, int mode, int *error);
    // One triangle (plot coordinates without origin) into the active
    // z-buffer, the colours of its vertices interpolated.
    void (*triangle)(PlotState *s, const double x[3], const double y[3], const int colours[3]);
};
// Returns true. Without registered services no z-buffer can be started
// (error 1).
bool vx_register_zbuffer(const ZBufferServices *services);

// The z-buffer of one call of the 2D colour routines (triflc, crvqdr,
// crvtri): when none is active one is started with zbuf_mode 0 for the
// call, else the active one is used as it is. False when it cannot be
// started (nothing is left running then).
struct CallZBuffer {
    bool temporary;
    uint8_t saved_mode;
};
bool begin_call_zbuffer(PlotState *s, CallZBuffer *z);
// Ends what begin_call_zbuffer started and restores zbuf_mode.
void end_call_zbuffer(PlotState *s, const CallZBuffer &z);
// Whether the device holds pixels to interpolate colours in: screens, the
// memory rasters and the PostScript family's page raster.
bool interpolates_colours(PlotState *s);

#endif
