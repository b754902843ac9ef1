// The kernel services that the device seam and the writers lean on: the
// line pipeline, the hatch fill, the projection onto a 3D plane and the
// nearest colour index. The writers themselves are reached through their
// tables (kernel/device_ops.h); their entries are declared in their own
// headers.
#ifndef VEXLAR_KERNEL_DEVICE_ENTRIES_H
#define VEXLAR_KERNEL_DEVICE_ENTRIES_H

#include <cstdint>

struct PlotState;

// ---- Line pipeline -----------------------------------------------------------
// Flush the polyline buffer to the device and empty it.
void qqstrk(PlotState *s);
// Start a polyline at, and connect it to, a plot point without origin; the
// current line style and width apply.
void strtqq(PlotState *s, double x, double y);
void connqq(PlotState *s, double x, double y);

// ---- Areas -------------------------------------------------------------------
// The hatch fill of dareaf with the current shading pattern: hatch lines
// through the line pipeline, rotated by pattern_angle and crossed when
// pattern_cross is 1. x, y: plot coordinates without origin; may be
// overwritten. A fill of more than a million scan lines visits only those
// that can reach the page; on a 3D plane each hatch line is cut to what
// the page shows of it, and lines crowded closer than the page can tell
// apart towards the plane's horizon are drawn once for all.
void dareaf_hatch(PlotState *s, double *x, double *y, int n);

// ---- Projection onto a 3D plane ---------------------------------------------
// Replace a plot point by its projection onto the current 3D plane.
void qqprj3d(const PlotState *s, double *x, double *y);
// The plot point (origin included) of the plane point at u, v (0..1 along
// the plane's two vectors from its first point), by the 3D view.
void vx_plane_point(const PlotState *s, double u, double v, double *x, double *y);
// qqprj3d in homogeneous coordinates: the plot point p (x, y, w; origin
// included; w = 0 for a direction) becomes h, whose place on the page is
// (h0 / h2, h1 / h2). The map is linear, so h of a line's points is
// linear along the line even where the projection bends distances.
void vx_plane_place(const PlotState *s, const double p[3], double h[3]);

// ---- Colour table ------------------------------------------------------------
// Nearest index of the colour table to r, g, b (sum of absolute differences;
// 9 candidates for SMAL, 16 for VGA, else 256; lowest index wins ties).
int qqgidx(PlotState *s, int r, int g, int b);

#endif
