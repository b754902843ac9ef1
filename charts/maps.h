// Map axis systems: the range check and scaling of a map, and the pieces of
// its drawing that the map routines share. The projections themselves are
// the kernel's (kernel/map_projections.h).
//
// A map axis system takes longitudes as X and latitudes as Y, in degrees.
// After the scaling, coord_user_to_plot holds the linear factors of the
// axes in [0] (X), the map scale f in [1] (plot units per projected unit of
// the unit sphere) and the map centre (cx, cy) in [2] and [3] (plot
// coordinates without origin): the middle of the axis rectangle for most
// projections, its lower left corner for CYLI and the user projection.
#ifndef VEXLAR_CHARTS_MAPS_H
#define VEXLAR_CHARTS_MAPS_H

struct PlotState;

// 0 when a map with the longitudes xa..xe and latitudes ya..ye can be drawn
// with proj_type, else 1 after a warning: 2 for values that are not finite,
// 10 for a range whose ends are equal, 2 for a range whose start lies above
// its end or that the projection cannot show.
[[nodiscard]] int errmap(PlotState *s, double xa, double xe, double ya, double ye);
// The map scaling of an axis system whose ranges have been checked: the
// plain scaling of sxyscl, then the map centre and scale, the standard
// parallels of conical maps, the centre of small azimuthal maps and the
// clipping circle of round ones. Sets map_round_outline.
void setxyp(PlotState *s, double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep);

// The angular radius (radians) of the cap a round azimuthal map shows:
// proj_visible_radius, at most 85 degrees on gnomonic maps.
double map_visible_radius(const PlotState *s);
// Whether the outline of the current map is an ellipse or a circle
// (elliptical maps, azimuthal maps of more than 90 degrees of latitude).
bool map_is_round(const PlotState *s);
// The background of a map axis system in axis_background_colour: true when
// the map wants the box of the axis rectangle, which the caller paints;
// round maps are painted here (solid pattern, current colour and pattern
// restored).
bool map_background(PlotState *s);

// ---- Map lines (points in degrees) ---------------------------------------------

// Start a map line at the point; it becomes map_last_point.
void movemp(PlotState *s, double lon, double lat);
// One projected segment to the point. On azimuthal maps the segment runs
// from map_last_point, is clipped at the horizon (nothing drawn when both
// ends are beyond it, a new line started on the horizon when it comes back)
// and the point becomes map_last_point; other maps keep map_last_point.
void pjdraw(PlotState *s, double lon, double lat);
// Draw to the point by map_line_mode: straight in the projection, in steps
// of about a degree, or along the great circle; linear maps draw every
// mode but the great circle straight.
void drawmp(PlotState *s, double lon, double lat);

#endif
