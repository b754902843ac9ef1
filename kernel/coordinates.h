// User coordinates to plot coordinates, the page-origin rule and the plot
// transformation.
//
// Plot coordinates are doubles in page units, origin at the upper left
// corner and y downwards, without the origin offset (origin_x, origin_y),
// which the line pipeline and the device seam add.
#ifndef VEXLAR_KERNEL_COORDINATES_H
#define VEXLAR_KERNEL_COORDINATES_H

struct PlotState;

// The user point (x, y) in plot units for the current axis system, by
// axis_system_type and proj_type: polar (1), Smith chart (4), map
// projections (2 with proj_type 1..39) and the user projection (proj_type
// 100, see setcbk; both in kernel/map_projections.h), else linear or logarithmic axes (cartesian, 3D and maps
// without projection). Only the linear and logarithmic branch limits its
// results to -1e6..1e6. Reports nothing: values that are not positive on a
// logarithmic axis must have been rejected before (unless they are
// replaced, axis_log_replace_on).
void qqpos2(PlotState *s, double x, double y, double *px, double *py);
// qqpos2 without map projections and the user projection: polar, Smith
// chart, and linear or logarithmic axes for every other system.
void qqrel2(PlotState *s, double x, double y, double *px, double *py);
// qqrel2 of n points into px, py (arrays of their own): linear axes in one
// pass.
void vx_rel2_points(PlotState *s, const double *x, const double *y, int n, double *px, double *py);

// The page-origin rule for a y in plot units given by the user: page_height
// - y when the page origin is at the bottom (page_origin_bottom) and the
// coordinates are not already internal (coord_internal_flag), else y
// (limited to the int range).
int jqqyvl(const PlotState *s, int y);

// Start the plot transformation from the identity when it is off; nothing
// when it is on.
void btrini(PlotState *s);

// Rotate n points in place: x' = c x - s y, y' = s x + c y (s and c the sine
// and cosine of the angle; on the page, y downwards, a positive angle turns
// clockwise).
void trfro2(double *x, double *y, int n, double s, double c);

// The reflection coefficient (u, v) = (z - 1) / (z + 1) of the impedance
// z = x + iy (of the admittance 1 / z when axis_smith_admittance is 1):
// the conversion of Smith charts, without the level guard of getrco.
void vx_reflection_coefficient(PlotState *s, double x, double y, double *u, double *v);

#endif
