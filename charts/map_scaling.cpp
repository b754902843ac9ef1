// Map projections of map axis systems: the settings projct, mapref,
// mappol and mapsph, the range check errmap and the map scaling setxyp
// that fits a projected map into its axis rectangle.
#include "charts/maps.h"

#include <cmath>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// One axis range of a map: EqualScalingEnds when its ends are equal,
// BadParameter when its start lies above its end, else None.
Warning range_order(double a, double e)
{
    if (a == e) return Warning::EqualScalingEnds;
    return a > e ? Warning::BadParameter : Warning::None;
}

// Whether the projection cannot show the (ordered) ranges.
bool outside_projection(int code, double xa, double xe, double ya, double ye)
{
    const bool lon_out = xa < -540.1 || xe > 540.1;
    if (code == kProjLinear) return lon_out || ya < -180.1 || ye > 180.1;
    if (code == kProjMercator) return lon_out || ya < -85.1 || ye > 85.1;
    const bool lat_out = ya < -90.1 || ye > 90.1;
    if (is_cylindrical_projection(code)) return lon_out || lat_out;
    if (is_elliptical_projection(code)) return lon_out || lat_out || xe - xa > 360.1;
    if (is_conical_projection(code)) return lon_out || lat_out || (ye > 0.1 && ya < -0.1);
    if (ye - ya > 90.0) return false;
    const double mid = (ya + ye) / 2.0;
    return xa < -180.1 || xe > 180.1 || xe - xa > 180.1 || ya < -180.1 || ye > 180.1 || mid < -90.1 || mid > 90.1;
}

// The diameter of the visible cap of a round azimuthal map on the unit
// sphere's projection (gnomonic maps show at most 85 degrees).
double cap_diameter(const PlotState *s)
{
    const double v = map_visible_radius(s);
    switch (s->proj_type) {
    case kProjGnomonic: return 2.0 * std::tan(v);
    case kProjOrthographic: return 2.0 * std::sin(v);
    case kProjStereographic: return 4.0 * std::tan(v / 2.0);
    case kProjAzimuthal: return 2.0 * v;
    case kProjLambert: return 4.0 * std::sin(v / 2.0);
    default: return 0.0;
    }
}

// Standard parallels that the map chooses itself stay off the poles, where
// the cone constants have no value.
constexpr double kParallelLimit = static_cast<double>(89.99f);

} // namespace

int errmap(PlotState *s, double xa, double xe, double ya, double ye)
{
    if (!finite2(xa, xe) || !finite2(ya, ye)) {
        warnin(s, Warning::BadParameter);
        return 1;
    }
    for (const Warning w : {range_order(xa, xe), range_order(ya, ye)}) {
        if (w == Warning::None) continue;
        warnin(s, w);
        return 1;
    }
    if (outside_projection(s->proj_type, xa, xe, ya, ye)) {
        warnin(s, Warning::BadParameter);
        return 1;
    }
    return 0;
}

bool map_is_round(const PlotState *s) { return s->map_round_outline == 1; }

void setxyp(PlotState *s, double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep)
{
    s->map_round_outline = 0;
    sxyscl(s, xa, xe, xor_, xstep, ya, ye, yor, ystep);
    const int code = s->proj_type;
    if (code == kProjLinear || code == kProjUser) return;
    const double k = s->coord_deg_to_rad;
    const double nx = s->axis_length[0], ny = s->axis_length[1];
    double *f = s->coord_user_to_plot;
    double cx = s->axis_pos[0], cy = s->axis_pos[1];
    if (is_elliptical_projection(code)) s->map_round_outline = 1;
    cx += nx * 0.5;
    if (code > 9) cy -= ny * 0.5;
    f[2] = cx;
    f[3] = cy;
    if (is_azimuthal_projection(code) && ye - ya > 90.0) {
        const double m = nx < ny ? nx : ny;
        s->clip_circle[0] = cx + s->origin_x;
        s->clip_circle[1] = cy + s->origin_y;
        s->clip_circle[2] = s->axis_clip_grace + m * 0.5;
        s->map_round_outline = 1;
        f[1] = (m - 1.0) / cap_diameter(s);
        return;
    }
    if (is_azimuthal_projection(code)) {
        s->proj_centre[0] = (xa + xe) / 2.0;
        s->proj_centre[1] = (ya + ye) / 2.0;
    }
    if (is_conical_projection(code)) {
        double *par = s->proj_cone_parallels;
        if (s->proj_cone_state != -1) {
            par[0] = std::fmax(-kParallelLimit, std::fmin(kParallelLimit, ya + (ye - ya) * 0.25));
            par[1] = std::fmax(-kParallelLimit, std::fmin(kParallelLimit, ya + (ye - ya) * 0.75));
        }
        s->proj_cone_state = 0;
        s->proj_cone_south = (ya + ye) / 2.0 < 0.0 ? 1 : 0;
        par[0] = poldis(s, par[0]) * k;
        par[1] = poldis(s, par[1]) * k;
    }
    // The scale is taken at the middle longitude, as given. The y of our
    // transverse and oblique Mercator and polyconic formulas depends on the
    // longitude: theirs is taken on the central meridian of the map.
    const bool central = code == kProjTransverse || code == kProjOblique || code == kProjPolyconic;
    const double lon_c = central ? 0.0 : (xa + xe) / 2.0;
    double x1 = lon_c, y1 = ya, x2 = lon_c, y2 = ye;
    pktprj(s, &x1, &y1);
    pktprj(s, &x2, &y2);
    if (code <= 19) f[1] = (ny - 1.0) / (y2 - y1);
    else if (is_conical_projection(code)) f[1] = (ny - 1.0) / std::fabs(y2 - y1);
    else f[1] = (ny - 1.0) / (std::fabs(y1) + std::fabs(y2));
    if (is_conical_projection(code)) s->proj_cone_centre_y = (y1 + y2) / 2.0;
    if (is_cylindrical_projection(code)) {
        x1 = lon_c;
        y1 = ya;
        pktprj(s, &x1, &y1);
        f[3] = cy + f[1] * y1;
    }
}

extern "C" {

// The projections of map axis systems. Where a family has no single
// formula, these are ours, all on the unit sphere and in the units of the
// family's other projections:
//   EXAC  equidistant cylindrical (y = latitude in radians);
//   CORR  Miller's cylindrical (y = 1.25 ln tan(pi/4 + 0.4 lat));
//   UTM   transverse Mercator about the central meridian of the map, scale 1
//         along it;
//   OBLI  oblique Mercator whose central line runs through the map centre at
//         an azimuth of 45 degrees, turned so that north is up at the centre;
//   MOLL  Mollweide (the auxiliary angle by Newton's method);
//   ELLI  Eckert IV (likewise);
//   POLY  polyconic about the central meridian with the equator as its
//         reference parallel; it has no single centre of angle and radius,
//         so its points are placed by their own x and y.
VXL_API void projct(const char *keyword)
{
    PlotState *s = jqqlev(1, 1, "projct");
    if (s == nullptr) return;
    static const char kList[] =
        "CYLI+MERC+EXAC+CORR+UTM +OBLI+EQUA+MOLL+AITO+HAMM+WINK+SANS+ELLI+CONF+ALBE+POLY+CONI+GNOM+ORTH+STER+AZIM+"
        "LAMB+MYPR";
    static const int kCodes[] = {kProjLinear,      kProjMercator,     kProjEquidistant,   kProjMiller,
                                 kProjTransverse,  kProjOblique,      kProjEqualArea,     kProjMollweide,
                                 kProjAitoff,      kProjHammer,       kProjWinkel,        kProjSinusoidal,
                                 kProjEckert,      kProjConformal,    kProjAlbers,        kProjPolyconic,
                                 kProjConic,       kProjGnomonic,     kProjOrthographic,  kProjStereographic,
                                 kProjAzimuthal,   kProjLambert,      kProjUser};
    const int n = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);
    const int i = jqqind(s, kList, n, keyword);
    if (i != 0) s->proj_type = kCodes[i - 1];
}

VXL_API void mapref(double lat1, double lat2)
{
    PlotState *s = jqqlev(1, 1, "mapref");
    if (s == nullptr) return;
    // A cone touching a pole, lying flat on the equator or reaching across
    // it (in either order of the parallels) has no constants.
    const bool across = (lat1 < -0.1 && lat2 > 0.1) || (lat2 < -0.1 && lat1 > 0.1);
    const bool bad = !finite2(lat1, lat2) || lat1 < -90.1 || lat2 > 90.1 || across || std::fabs(lat1) >= 90.0 ||
                     std::fabs(lat2) >= 90.0 || (lat1 == 0.0 && lat2 == 0.0);
    if (bad) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->proj_cone_parallels[0] = lat1;
    s->proj_cone_parallels[1] = lat2;
    s->proj_cone_state = -1;
}

VXL_API void mappol(double lon, double lat)
{
    PlotState *s = jqqlev(1, 1, "mappol");
    if (s == nullptr) return;
    if (!(lon >= -180.1 && lon <= 180.1) || !(lat >= -90.1 && lat <= 90.1)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->proj_centre[0] = lon;
    s->proj_centre[1] = lat;
}

VXL_API void mapsph(double angle)
{
    PlotState *s = jqqlev(1, 1, "mapsph");
    if (s == nullptr) return;
    if (!(angle > 0.0 && angle <= 90.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->proj_visible_radius = angle * s->coord_deg_to_rad;
}

} // extern "C"
