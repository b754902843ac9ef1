// Map projections: the forward step of each projection family on the unit
// sphere, the horizon of azimuthal maps and the conversion of a map point
// to plot coordinates (the map branch of qqpos2).
//
// Longitudes and latitudes come in degrees; the family steps turn them
// into projected units of the unit sphere, which the map scaling of the
// axis system (charts/maps.h, setxyp) fits into the axis rectangle: the map
// scale f in coord_user_to_plot[1] and the map centre (cx, cy) in
// coord_user_to_plot[2], [3]. Every angle is taken with the single-precision
// degree factor coord_deg_to_rad (k below) and coord_pi.
//
// Projection codes (proj_type) and families:
//   0 CYLI linear (no projection)
//   1..9 cylindrical: 1 MERC, 2 EXAC, 3 CORR, 4 UTM, 5 OBLI, 6 EQUA
//   10..19 elliptical: 10 MOLL, 11 AITO, 12 HAMM, 13 WINK, 14 SANS, 15 ELLI
//   20..29 conical: 20 CONF, 21 ALBE, 22 POLY, 23 CONI
//   30..39 azimuthal: 30 GNOM, 31 ORTH, 32 STER, 33 AZIM, 34 LAMB
//   100 the user projection (setcbk with "MYPR")
//
// No point makes a step return NaN or infinity: latitudes beyond the poles,
// the poles of Mercator-like projections and the far side of gnomonic maps
// give large but finite values (a point of NaN still gives NaN).
#ifndef VEXLAR_KERNEL_MAP_PROJECTIONS_H
#define VEXLAR_KERNEL_MAP_PROJECTIONS_H

struct PlotState;

enum MapProjection {
    kProjLinear = 0,
    kProjMercator = 1,
    kProjEquidistant = 2,
    kProjMiller = 3,
    kProjTransverse = 4,
    kProjOblique = 5,
    kProjEqualArea = 6,
    kProjMollweide = 10,
    kProjAitoff = 11,
    kProjHammer = 12,
    kProjWinkel = 13,
    kProjSinusoidal = 14,
    kProjEckert = 15,
    kProjConformal = 20,
    kProjAlbers = 21,
    kProjPolyconic = 22,
    kProjConic = 23,
    kProjGnomonic = 30,
    kProjOrthographic = 31,
    kProjStereographic = 32,
    kProjAzimuthal = 33,
    kProjLambert = 34,
    kProjUser = 100
};

inline bool is_cylindrical_projection(int code) { return code >= 1 && code <= 9; }
inline bool is_elliptical_projection(int code) { return code >= 10 && code <= 19; }
inline bool is_conical_projection(int code) { return code >= 20 && code <= 29; }
inline bool is_azimuthal_projection(int code) { return code >= 30 && code <= 39; }

// ---- Family steps (by proj_type) ---------------------------------------------

// Cylindrical: x, the longitude relative to the map centre, and y, the
// latitude, become the projected x and y.
void cylprj(PlotState *s, double *x, double *y);
// Elliptical: likewise.
void ellprj(PlotState *s, double *x, double *y);
// Conical: x, the longitude relative to the map centre (within -180..180),
// and y, the latitude, become the angle (radians) and the radius of the
// developed cone; the polyconic projection (22) gives its x and y instead.
// The first call after a map scaling computes the cone constants from
// proj_cone_parallels (polar distances in radians) into
// proj_cone_constants and sets proj_cone_state to 1 (one standard
// parallel) or 2 (two).
void conprj(PlotState *s, double *x, double *y);
// Polar distance in degrees of a latitude: from the south pole when
// proj_cone_south is 1, else from the north pole.
double poldis(const PlotState *s, double lat);
// Azimuthal: the absolute longitude and latitude become the azimuth a
// (radians, counter-clockwise from the right on the page) and the angular
// distance p (radians, 0..pi) from proj_centre.
void azipxy(PlotState *s, double *lon, double *lat);
// The radius on the unit sphere's projection of an angular distance p by
// proj_type (0 for codes that are not azimuthal). Orthographic points of the
// far side land in the ring outside the unit circle (radius 2 - sin p);
// gnomonic ones at the radius of 89.99 degrees, outside any map.
double aziprj(const PlotState *s, double p);
// The horizon clip of a segment whose ends have angular distances p1 and
// p2, against proj_visible_radius: 0 draw it as it is, 1 the end beyond
// the horizon was moved onto it, -1 both ends are beyond (draw nothing).
// Always 0 while proj_azimuthal_no_horizon_clip is 1.
int aziclp(const PlotState *s, double *p1, double *p2);
// The n points (longitudes, latitudes) against the map's window xa..xe,
// ya..ye: 0 all inside (also for n of 0 or less), 1 wholly outside (all
// left of xa, all right of xe, or no latitude inside ya..ye and all on one
// side of it), -1 partly inside.
int qqchkmap(const double *x, const double *y, int n, double xa, double xe, double ya, double ye);
// The n points (longitudes, latitudes) against the visible cap of an
// azimuthal map: 0 all visible, 1 none visible, 2 some of each (also for n
// of 0 or less).
int qqchkazi(PlotState *s, const double *x, const double *y, int n);
// The family step of proj_type on (x, y): cylindrical, elliptical and
// conical as above; azimuthal gives the azimuth and the projected radius
// (aziprj of the angular distance). Other codes leave the point as it is.
void pktprj(PlotState *s, double *x, double *y);

// ---- Plot coordinates --------------------------------------------------------------

// The plot position (origin not included) of the azimuthal point with
// azimuth a and angular distance p: (cx + r cos a, cy - r sin a) with
// r = aziprj(p) x map scale.
void azimuthal_plot_point(const PlotState *s, double a, double p, double *px, double *py);
// The map branch of qqpos2: the plot position of (lon, lat) in a map axis
// system with projection code proj_type. False for codes without a
// projection (0 and codes outside the families), which convert like
// linear axes. The user projection (100) passes the point to the callback
// of setcbk and places its answer relative to the lower left corner of the
// axis system, y upwards; without a callback, or when the answer is not
// finite, the point itself is taken as the offsets.
bool map_forward(PlotState *s, double lon, double lat, double *px, double *py);

#endif
