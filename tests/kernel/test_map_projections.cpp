// Map projections: the family steps against pyproj on the unit sphere, the edge
// cases of the steps, the horizon clip, and points outside a projection's
// domain, which never give NaN or infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/window_record.h"
#include "kernel/coordinates.h"
#include "kernel/map_projections.h"
#include "kernel/state.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// Slightly larger than pi / 180, by about 1.5e-8 of its value, so 180 degrees here correspond to
// about 180.0000027 exact degrees. Expected values must use this factor, or be converted with eff,
// to describe the same angle.
constexpr double kK = 0.01745329277777778;  // the library's degree factor

// The angle the library works with, in degrees: v x kK, as an exact
// degree value for pyproj.
double eff(double deg) { return deg * kK * 180.0 / M_PI; }
// A latitude measured from the north pole, as conical maps measure it.
double eff_polar(double lat) { return 90.0 - (90.0 - lat) * kK * 180.0 / M_PI; }

// The tests share one plot record. SetUp copies it before changing anything and TearDown writes
// the copy back, so projection settings do not pass from one test to the next. What hangs on the
// window record is not covered by that copy.
class MapProjections : public ::testing::Test {
protected:
    PlotState *s = nullptr;
    std::unique_ptr<PlotState> saved;

    void SetUp() override
    {
        s = record_at_level(1);
        vx_window_record(s);  // kept with the record's copy below
        saved = std::make_unique<PlotState>(*s);
        s->axis_system_type = 2;
        s->proj_cone_south = 0;
        // State 0 marks the cone constants as not yet computed; the next conical step then derives
        // them from the parallels.
        s->proj_cone_state = 0;
        s->proj_centre[0] = s->proj_centre[1] = 0.0;
        s->proj_azimuthal_no_horizon_clip = 0;
        // The single-precision value lies just above pi / 2, so the visible cap starts out as a
        // hemisphere, with its rim included.
        s->proj_visible_radius = static_cast<double>(1.57079635f);
        s->coord_internal_flag = 0;
        s->page_origin_bottom = 0;
        s->origin_x = s->origin_y = 0;
    }
    void TearDown() override
    {
        *s = *saved;
        s->plot_level = 0;  // as before the test
    }

    // The standard parallels (degrees, north of the equator) of the next
    // conical step, as the map scaling leaves them.
    void parallels(double lat1, double lat2)
    {
        // Parallels are stored as angles from the north pole in radians: 40 N becomes 50 x kK.
        // Clearing the state is essential, because otherwise the constants of the previous
        // parallels would stay in use.
        s->proj_cone_parallels[0] = (90.0 - lat1) * kK;
        s->proj_cone_parallels[1] = (90.0 - lat2) * kK;
        s->proj_cone_state = 0;
    }
    // A map axis system: the X range (for the centre longitude), the map
    // scale f and the centre (cx, cy).
    void map(double xa, double xe, double ya, double ye, double f, double cx, double cy)
    {
        s->axis_scaling[0][0] = xa;
        s->axis_scaling[0][1] = xe;
        s->axis_scaling[1][0] = ya;
        s->axis_scaling[1][1] = ye;
        s->coord_user_to_plot[1] = f;
        s->coord_user_to_plot[2] = cx;
        s->coord_user_to_plot[3] = cy;
    }
};

// Selects the route through ours. The polyconic map has its own entry although it also goes
// through conprj, because its result is already a plane point and not an angle with a radius.
enum Family { kCyl, kEll, kCone, kPoly, kAzi };

// One projection to compare: the library's code and route, the definition and the ranges handed to
// the reference script, and the setup that puts the matching parameters into the record.
struct ProjCase {
    const char *name;
    int code;
    Family family;
    std::string proj;  // for pyproj
    const char *mode;
    double lon_lo, lon_hi, lat_lo, lat_hi;
    std::function<void(PlotState *)> setup;
};

std::string num(double v)
{
    // Seventeen significant digits bring a double back unchanged when the text is read, so the
    // reference works with the very same numbers. The longest result has 24 characters and fits
    // the buffer.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Our value of (lon, lat) for the case, in pyproj's plane coordinates.
void ours(PlotState *s, const ProjCase &c, double lon, double lat, double *x, double *y)
{
    // The projection steps overwrite their arguments, so they work on copies.
    double u = lon, v = lat;
    switch (c.family) {
    case kCyl:
        cylprj(s, &u, &v);
        break;
    case kEll:
        ellprj(s, &u, &v);
        break;
    case kPoly:
        conprj(s, &u, &v);
        break;
    // conprj leaves the angle in its first argument and the radius in its second. Projecting the
    // pole first gives the apex radius r0, and measuring y from it puts the pole at y = 0, which
    // matches lat_0=90 in the reference definitions.
    case kCone: {
        double t0 = 0.0, r0 = 90.0;  // the apex
        conprj(s, &t0, &r0);
        conprj(s, &u, &v);
        const double t = u, r = v;
        u = r * std::sin(t);
        v = r0 - r * std::cos(t);
        break;
    }
    // azipxy turns the point into an azimuth and an angular distance from the centre, and aziprj
    // turns that distance into a plane radius. The azimuth is saved before u is overwritten, as
    // both coordinates need it.
    case kAzi: {
        azipxy(s, &u, &v);
        const double r = aziprj(s, v);
        const double a = u;
        u = r * std::cos(a);
        v = r * std::sin(a);
        break;
    }
    }
    *x = u;
    *y = v;
}

TEST_F(MapProjections, FamilyStepsAgreeWithPyprojOnTheUnitSphere)
{
    const auto cone = [](double lat1, double lat2) {
        // The returned function captures by value because it runs long after lat1 and lat2 have
        // gone out of scope.
        return [=](PlotState *st) {
            st->proj_cone_parallels[0] = (90.0 - lat1) * kK;
            st->proj_cone_parallels[1] = (90.0 - lat2) * kK;
            st->proj_cone_state = 0;
        };
    };
    const auto centre = [](double lon, double lat) {
        return [=](PlotState *st) {
            st->proj_centre[0] = lon;
            st->proj_centre[1] = lat;
        };
    };
    const auto none = [](PlotState *) {};
    const std::string lcc = "+proj=lcc +lat_0=90 +lat_1=";
    // The centre goes through eff, so that pyproj projects about exactly the angle the library
    // gets from 35 and 20 with its own factor.
    const std::string at35 = " +lat_0=" + num(eff(35)) + " +lon_0=" + num(eff(20));
    // The ranges keep to where both sides are defined and well behaved; Mercator, for example,
    // stops at 85 degrees because its y is infinite at the poles.
    const std::vector<ProjCase> cases = {
        {"MERC", kProjMercator, kCyl, "+proj=merc", "deg", -180, 180, -85, 85, none},
        {"EQUA", kProjEqualArea, kCyl, "+proj=cea", "deg", -180, 180, -90, 90, none},
        {"EXAC", kProjEquidistant, kCyl, "+proj=eqc", "deg", -180, 180, -90, 90, none},
        {"CORR", kProjMiller, kCyl, "+proj=mill", "deg", -180, 180, -90, 90, none},
        {"UTM", kProjTransverse, kCyl, "+proj=tmerc +lat_0=0 +lon_0=0 +k_0=1", "deg", -80, 80, -85, 85, none},
        {"OBLI", kProjOblique, kCyl, "+proj=omerc +lat_0=" + num(eff(40)) + " +lonc=0 +alpha=45 +k_0=1", "deg", -60,
         60, -10, 85,
         [](PlotState *st) {
             // The latitude range 20 to 60 has its middle at 40, the lat_0 of the reference
             // definition.
             st->axis_scaling[1][0] = 20;
             st->axis_scaling[1][1] = 60;
         }},
        {"SANS", kProjSinusoidal, kEll, "+proj=sinu", "deg", -180, 180, -90, 90, none},
        {"AITO", kProjAitoff, kEll, "+proj=aitoff", "deg", -180, 180, -90, 90, none},
        {"HAMM", kProjHammer, kEll, "+proj=hammer", "deg", -180, 180, -90, 90, none},
        {"WINK", kProjWinkel, kEll, "+proj=wintri +lat_1=" + num(std::acos(0.7660444) * 180.0 / M_PI), "deg", -180,
         180, -90, 90, none},
        // pyproj's Mollweide iteration stops short of the poles (x of 2e-5
        // there); the poles are an edge case below.
        {"MOLL", kProjMollweide, kEll, "+proj=moll", "deg", -180, 180, -89.9, 89.9, none},
        {"ELLI", kProjEckert, kEll, "+proj=eck4", "deg", -180, 180, -90, 90, none},
        {"CONF1", kProjConformal, kCone, lcc + num(eff_polar(40)) + " +lat_2=" + num(eff_polar(40)), "pole", -150,
         150, 0, 90, cone(40, 40)},
        {"CONF2", kProjConformal, kCone, lcc + num(eff_polar(30)) + " +lat_2=" + num(eff_polar(60)), "pole", -150,
         150, 0, 90, cone(30, 60)},
        {"CONI1", kProjConic, kCone,
         "+proj=eqdc +lat_0=90 +lat_1=" + num(eff_polar(40)) + " +lat_2=" + num(eff_polar(40)), "pole", -150, 150,
         -30, 90, cone(40, 40)},
        {"CONI2", kProjConic, kCone,
         "+proj=eqdc +lat_0=90 +lat_1=" + num(eff_polar(30)) + " +lat_2=" + num(eff_polar(60)), "pole", -150, 150,
         -30, 90, cone(30, 60)},
        {"ALBE1", kProjAlbers, kCone, "+proj=aea +lat_0=90 +lat_2=90 +lat_1=" + num(eff_polar(40)), "pole", -150,
         150, -60, 90, cone(40, 40)},
        {"ALBE2", kProjAlbers, kCone,
         "+proj=aea +lat_0=90 +lat_1=" + num(eff_polar(30)) + " +lat_2=" + num(eff_polar(60)), "pole", -150, 150,
         -60, 90, cone(30, 60)},
        {"ALBE2WIDE", kProjAlbers, kCone,
         "+proj=aea +lat_0=90 +lat_1=" + num(eff_polar(20)) + " +lat_2=" + num(eff_polar(60)), "pole", -150, 150,
         -60, 90, cone(20, 60)},
        {"POLY", kProjPolyconic, kPoly, "+proj=poly +lat_0=0 +lon_0=0", "deg", -150, 150, -85, 85, none},
        {"GNOM", kProjGnomonic, kAzi, "+proj=gnom" + at35, "deg", -20, 60, -5, 75, centre(20, 35)},
        {"ORTH", kProjOrthographic, kAzi, "+proj=ortho" + at35, "deg", -40, 80, -25, 89, centre(20, 35)},
        {"STER", kProjStereographic, kAzi, "+proj=stere" + at35, "deg", -40, 80, -25, 90, centre(20, 35)},
        {"AZIM", kProjAzimuthal, kAzi, "+proj=aeqd" + at35, "deg", -100, 140, -60, 90, centre(20, 35)},
        {"LAMB", kProjLambert, kAzi, "+proj=laea" + at35, "deg", -100, 140, -60, 90, centre(20, 35)},
        {"STERPOLE", kProjStereographic, kAzi, "+proj=stere +lat_0=90 +lon_0=" + num(eff(20)), "polar", -180, 180,
         10, 90, centre(20, 90)},
    };
    std::string args;
    // The reply lines name their case, and this map leads back to it. It holds pointers into
    // cases, which must therefore not be changed or moved while the map is in use.
    std::map<std::string, const ProjCase *> by_name;
    for (const ProjCase &c : cases) {
        by_name[c.name] = &c;
        // Each case is one argument with its fields separated by semicolons, since the definitions
        // contain blanks. The single quotes keep the shell from splitting at either.
        args += " '" + std::string(c.name) + ";" + c.proj + ";" + c.mode + ";" + num(c.lon_lo) + ";" +
                num(c.lon_hi) + ";" + num(c.lat_lo) + ";" + num(c.lat_hi) + "'";
    }
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/projection_reference.py", args, lines))
        GTEST_SKIP() << "no Python interpreter with pyproj and numpy";
    std::map<std::string, int> counts;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string name;
        double lon, lat, x, y;
        ASSERT_TRUE(static_cast<bool>(in >> name >> lon >> lat >> x >> y)) << line;
        // Checked before the lookup, because operator[] would insert a null pointer for an unknown
        // name and the next line would follow it.
        ASSERT_TRUE(by_name.count(name)) << line;
        const ProjCase &c = *by_name[name];
        s->proj_type = c.code;
        // The setup runs again for each point, so cases may arrive in any order; conical cases
        // compute their constants anew each time.
        c.setup(s);
        double u, v;
        ours(s, c, lon, lat, &u, &v);
        // The tolerance is absolute up to a coordinate of 1 and relative beyond it: 1e-6 for x =
        // 0.01, but 4e-6 for x = 4.
        const double tol = 1e-6;
        EXPECT_NEAR(u, x, tol * std::fmax(1.0, std::fabs(x))) << name << " at " << lon << ", " << lat;
        EXPECT_NEAR(v, y, tol * std::fmax(1.0, std::fabs(y))) << name << " at " << lon << ", " << lat;
        ++counts[name];
    }
    // Without this count a case for which the script returned no points would pass unnoticed.
    for (const ProjCase &c : cases) EXPECT_EQ(counts[c.name], 20) << c.name;
}

// The cone constants are computed by the first step after a scaling and
// kept: one standard parallel gives state 1, two give state 2.
TEST_F(MapProjections, ConeConstantsAreComputedOnceAndKept)
{
    s->proj_type = kProjConformal;
    // Equal parallels stand for a cone with one standard parallel, different ones for a cone with
    // two.
    for (const auto &p : {std::pair<double, double>{40, 40}, {30, 50}}) {
        parallels(p.first, p.second);
        double x = 10, y = 45;
        conprj(s, &x, &y);
        EXPECT_EQ(s->proj_cone_state, p.first == p.second ? 1 : 2);
        double kept[7];
        std::copy(s->proj_cone_constants, s->proj_cone_constants + 7, kept);
        // A stale set of parallels no longer matters until the next scaling.
        s->proj_cone_parallels[0] = 1.0;
        // A second, different point also shows that the constants do not depend on the point
        // projected.
        x = -20;
        y = 60;
        conprj(s, &x, &y);
        // The comparison is exact, since the kept constants should not be written at all.
        EXPECT_TRUE(std::equal(kept, kept + 7, s->proj_cone_constants));
    }
}

// A statement and the predicate that tests it. The text is shown when the predicate returns false.
struct Edge {
    const char *what;
    std::function<bool(PlotState *)> holds;
};

TEST_F(MapProjections, EdgeCases)
{
    // Returns only y, taken on the meridian 0, where the latitude alone matters for the Mercator
    // checks.
    const auto cyl = [](PlotState *st, int code, double lat) {
        st->proj_type = code;
        double x = 0, y = lat;
        cylprj(st, &x, &y);
        return y;
    };
    const auto plot = [](PlotState *st, double lon, double lat, double *px, double *py) {
        qqpos2(st, lon, lat, px, py);
    };
    const std::vector<Edge> edges = {
        {"Mercator at 90 is Mercator at the single-precision 89.99",
         [&](PlotState *st) {
             return cyl(st, 1, 90) == cyl(st, 1, 89.98999786376953) &&
                    cyl(st, 1, -90) == cyl(st, 1, -89.98999786376953) && std::isfinite(cyl(st, 1, 90));
         }},
        {"Mercator at 89.999 is projected as given: large and finite",
         [&](PlotState *st) {
             // The replacement of the pole must not affect latitudes near it: 89.999 gives a y of
             // about 11.65, while the pole, treated as 89.99, gives about 9.35.
             const double y = cyl(st, 1, 89.999);
             return std::isfinite(y) && y > cyl(st, 1, 90) && std::fabs(y - std::log(std::tan((89.999 * 0.5 + 45) * kK))) < 1e-12;
         }},
        {"a conical longitude of 200 from the centre is wrapped to -160",
         [&](PlotState *st) {
             st->proj_type = kProjConformal;
             st->proj_cone_south = 0;
             st->proj_cone_centre_y = 1.0;
             // The parallels are given directly as angles from the pole, so these are latitudes 30
             // and 50. The state is cleared so that they take effect.
             st->proj_cone_parallels[0] = 60 * kK;
             st->proj_cone_parallels[1] = 40 * kK;
             st->proj_cone_state = 0;
             double a, b, c, d;
             plot(st, 200, 45, &a, &b);
             plot(st, -160, 45, &c, &d);
             // Exact equality is expected, because 200 - 360 is exactly -160 and both calls then
             // compute with the same number.
             return a == c && b == d && std::isfinite(a);
         }},
        {"Mollweide poles are points, Eckert IV poles lines of half the equator",
         [&](PlotState *st) {
             const auto x_at = [&](int code, double lat) {
                 st->proj_type = code;
                 // Longitude 180 is the edge of the map, where the width of a pole line shows. On
                 // the centre meridian x would be 0 at each latitude and prove nothing.
                 double x = 180, y = lat;
                 ellprj(st, &x, &y);
                 return x;
             };
             return std::fabs(x_at(kProjMollweide, 90)) < 1e-12 && std::fabs(x_at(kProjMollweide, -90)) < 1e-12 &&
                    std::fabs(x_at(kProjEckert, 90) - x_at(kProjEckert, 0) / 2) < 1e-12;
         }},
        {"orthographic: the far side lies in the ring outside, at radius 2 - sin p",
         [&](PlotState *st) {
             // Plain sin p would fold the far side back: 120 degrees would land at 0.866, on top
             // of 60 degrees. With 2 - sin p it lies at 1.134, which is 113.4 plot units from the
             // centre.
             st->proj_type = kProjOrthographic;
             st->proj_centre[0] = 0;
             st->proj_centre[1] = 0;
             double x, y;
             plot(st, 120, 0, &x, &y);  // f 100 about (1000, 500)
             return std::fabs(std::hypot(x - 1000, y - 500) - 100 * (2 - std::sin(120 * kK))) < 1e-9 &&
                    std::fabs(aziprj(st, 120 * kK) - (2 - std::sin(120 * kK))) < 1e-15;
         }},
        {"gnomonic: the far hemisphere stays finite, far outside, in its own direction",
         [&](PlotState *st) {
             // The tangent of 135 degrees is -1, which would put the point on the opposite side of
             // the centre. It must instead lie to the right, beyond x = 501000. The centre (0, 0)
             // is not set here but comes from the edge before, so keep that in mind when
             // reordering.
             st->proj_type = kProjGnomonic;
             double x, y;
             plot(st, 135, 0, &x, &y);
             return std::isfinite(x) && x > 1000 + 100 * 5000 && std::fabs(y - 500) < 0.1;
         }},
        {"azimuthal equidistant: the antipode has a finite place at radius pi",
         [&](PlotState *st) {
             // The antipode of (10, 20) has no definite azimuth, so only its distance from the
             // centre is tested: 100 x pi, about 314.16 plot units.
             st->proj_type = kProjAzimuthal;
             st->proj_centre[0] = 10;
             st->proj_centre[1] = 20;
             double x, y;
             plot(st, -170, -20, &x, &y);
             return std::isfinite(x) && std::isfinite(y) &&
                    std::fabs(std::hypot(x - 1000, y - 500) - 100 * M_PI) < 1e-4;
         }},
        {"a map centred on the north pole measures azimuths from the centre meridian",
         [&](PlotState *st) {
             st->proj_type = kProjAzimuthal;
             st->proj_centre[0] = 30;
             st->proj_centre[1] = 90;
             double x, y;
             // Latitude 60 is 30 degrees from the pole, so the point lies about 52.36 units from
             // the centre. Plot y grows downwards, hence the larger y of about 552.36.
             plot(st, 30, 60, &x, &y);  // straight down from the pole
             return std::fabs(x - 1000) < 1e-4 && std::fabs(y - (500 + 100 * 30 * kK)) < 1e-9;
         }},
    };
    // The axis type and the scaling are renewed before each edge, but the projection fields keep
    // what earlier edges set. An edge has to set the ones it depends on, or rely on its place in
    // the list.
    for (const Edge &e : edges) {
        s->axis_system_type = 2;
        map(-180, 180, -90, 90, 100, 1000, 500);
        EXPECT_TRUE(e.holds(s)) << e.what;
    }
}

TEST_F(MapProjections, HorizonClipOfASegment)
{
    const double v = 60 * kK;
    s->proj_visible_radius = v;
    struct Case {
        // p1 and p2 are the angular distances of the two ends from the map centre, q1 and q2 what
        // must be left in them. The result is 0 for a segment kept whole, 1 for one cut at the
        // horizon and -1 for one with both ends hidden.
        double p1, p2;
        int result;
        double q1, q2;
    } cases[] = {
        {0.2, 0.9, 0, 0.2, 0.9},   // both inside
        {0.2, v, 0, 0.2, v},       // the second end on the horizon
        {0.2, 1.5, 1, 0.2, v},     // leaves the cap
        {2.5, 0.3, 1, v, 0.3},     // comes back
        {1.2, 3.0, -1, 1.2, 3.0},  // beyond on both ends
    };
    for (const Case &c : cases) {
        // aziclp changes the distances in place. An end that is cut gets the visible radius
        // itself, which is why exact comparison works below.
        double p1 = c.p1, p2 = c.p2;
        EXPECT_EQ(aziclp(s, &p1, &p2), c.result) << c.p1 << " " << c.p2;
        EXPECT_EQ(p1, c.q1);
        EXPECT_EQ(p2, c.q2);
    }
    // With the clip switched off, the same segment that gave -1 above is passed through unchanged.
    s->proj_azimuthal_no_horizon_clip = 1;
    double p1 = 1.2, p2 = 3.0;
    EXPECT_EQ(aziclp(s, &p1, &p2), 0);
    EXPECT_EQ(p2, 3.0);
}

// A polygon against the visible cap of an azimuthal map (centre 20 E 35 N,
// cap of 60 degrees): fields skip cells whose corners are all hidden.
TEST_F(MapProjections, PolygonAgainstTheVisibleCap)
{
    s->proj_type = kProjStereographic;
    s->proj_centre[0] = 20;
    s->proj_centre[1] = 35;
    s->proj_visible_radius = 60 * kK;
    struct Case {
        const char *what;
        std::vector<double> lon, lat;
        // 0 means that all corners are visible, 1 that all are hidden, and 2 that they are mixed
        // or that there are none. In the mixed case the corner (120, 35) is about 78 degrees from
        // the centre, beyond the cap of 60.
        int result;
    } cases[] = {
        {"all near the centre", {10, 30, 25}, {30, 40, 50}, 0},
        {"all on the far side", {-160, -150, 170}, {-30, -40, -20}, 1},
        {"one corner beyond the horizon", {10, 30, 120}, {30, 40, 35}, 2},
        {"the antipode alone", {-160}, {-35}, 1},
        {"no points", {}, {}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qqchkazi(s, c.lon.data(), c.lat.data(), static_cast<int>(c.lon.size())), c.result) << c.what;
    double lon = 0, lat = 0;
    // A negative count is treated like an empty polygon.
    EXPECT_EQ(qqchkazi(s, &lon, &lat, -1), 2);
}

TEST_F(MapProjections, PolygonAgainstTheMapWindow)
{
    // The window is longitudes -10..10, latitudes -10..10.
    struct Case {
        const char *what;
        std::vector<double> lon, lat;
        // 0 means that all corners are inside, with the edges counted as inside, and 1 that they
        // all lie beyond the same side of the window. Anything else is -1: corners above and below
        // are all outside, but the polygon between them can still cross the window.
        int result;
    } cases[] = {
        {"all inside", {-5, 5, 0}, {-5, 5, 9}, 0},
        {"on the edges", {-10, 10}, {-10, 10}, 0},
        {"all left", {-30, -11, -20}, {-5, 0, 50}, 1},
        {"all right", {11, 40}, {-50, 0}, 1},
        {"all below", {-5, 0, 5}, {-20, -11, -30}, 1},
        {"all above", {-50, 0, 50}, {20, 11, 30}, 1},
        {"above and below, none between", {0, 0}, {-20, 20}, -1},
        {"left and right, none between", {-20, 20}, {0, 0}, -1},
        {"one corner outside", {-5, 5, 15}, {0, 0, 0}, -1},
        {"no points", {}, {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qqchkmap(c.lon.data(), c.lat.data(), static_cast<int>(c.lon.size()), -10, 10, -10, 10), c.result)
            << c.what;
    double lon = 50, lat = 50;
    // The point lies outside the window, so the result 0 shows that a negative count keeps it from
    // being read. An empty polygon gives 0 here, but 2 from qqchkazi.
    EXPECT_EQ(qqchkmap(&lon, &lat, -1, -10, 10, -10, 10), 0);
}

// A segment cut at the horizon keeps the azimuth of its end: the clipped
// end stands on the horizon circle in the direction of the end.
TEST_F(MapProjections, AClippedEndStandsOnTheHorizonInItsDirection)
{
    s->proj_type = kProjStereographic;
    s->proj_visible_radius = 50 * kK;
    map(-180, 180, -90, 90, 100, 1000, 500);
    // Seen from the centre (0, 0) set by SetUp, the first end is 10 degrees away and the second
    // about 100, so only the second lies beyond the horizon of 50 degrees.
    double a1 = 0, p1 = 10, a2 = 100, p2 = -5;  // (lon, lat) of both ends
    // From here on a1 and a2 are azimuths and p1 and p2 angular distances; the longitudes and
    // latitudes are gone.
    azipxy(s, &a1, &p1);
    azipxy(s, &a2, &p2);
    const double far_azimuth = a2;
    ASSERT_EQ(aziclp(s, &p1, &p2), 1);
    double x, y;
    azimuthal_plot_point(s, a2, p2, &x, &y);
    // The stereographic radius is 2 tan(p / 2), and the clipped p is 50 degrees, so the end stands
    // about 93.26 plot units from the centre.
    EXPECT_NEAR(std::hypot(x - 1000, y - 500), 100 * 2 * std::tan(25 * kK), 1e-9);
    // The y difference is reversed because plot y grows downwards. The remainder brings the
    // azimuth into the range from -pi to pi that atan2 returns.
    EXPECT_NEAR(std::atan2(500 - y, x - 1000), std::remainder(far_azimuth, 2 * M_PI), 1e-9);
}

// Points outside a projection's domain never give NaN or infinity.
TEST_F(MapProjections, PointsOutsideTheDomainStayFinite)
{
    const int codes[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 30, 31, 32, 33, 34};
    // The points include the poles and places just short of them, latitudes beyond 90, the map
    // edges and longitudes several turns away.
    const double points[][2] = {{0, 90},   {0, -90},  {0, 100},  {30, -100}, {1000, 45}, {-1000, -95},
                                {180, 0},  {-180, 0}, {90, 0},   {-90, 0},   {179.9, 89.999999},
                                {0, 89.99999999}, {180, -20}, {200, 45}};
    for (const int code : codes) {
        s->proj_type = code;
        for (const bool south : {false, true}) {
            s->proj_cone_south = south ? 1 : 0;
            s->proj_cone_centre_y = 2.0;
            s->proj_cone_parallels[0] = 40 * kK;
            s->proj_cone_parallels[1] = 60 * kK;
            // Cleared for both hemispheres, so that the second pass does not reuse the cone
            // constants of the first.
            s->proj_cone_state = 0;
            s->proj_centre[0] = 0;
            s->proj_centre[1] = 20;
            map(-180, 180, 20, 60, 100, 1000, 500);
            for (const auto &p : points) {
                double x, y;
                qqpos2(s, p[0], p[1], &x, &y);
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y))
                    << "code " << code << " south " << south << " at " << p[0] << ", " << p[1];
            }
        }
    }
}

void nan_answer(double *x, double *y)
{
    *x = NAN;
    *y = INFINITY;
}

void shift_answer(double *x, double *y)
{
    *x += 10;
    *y *= 2;
}

TEST_F(MapProjections, UserProjectionWithoutOrWithABadAnswer)
{
    s->proj_type = kProjUser;
    // The expected values show that degrees are added to the corner directly, without the scale
    // 100: (40, 20) lands at 300 + 40 = 340 and 900 - 20 = 880.
    map(-180, 180, -90, 90, 100, 300, 900);  // (cx, cy): the lower left corner
    WindowRecord *w = vx_window_record(s);
    ProjectionCallback old = w->cb_projection;
    // Without a callback, or with one that answers NaN and infinity, the unprojected point is
    // used. shift_answer turns (40, 20) into (50, 40), which gives 350 and 860, so it also proves
    // that the callback receives the longitude and latitude.
    const struct {
        ProjectionCallback fn;
        double x, y;
    } cases[] = {{nullptr, 340, 880}, {nan_answer, 340, 880}, {shift_answer, 350, 860}};
    for (const auto &c : cases) {
        w->cb_projection = c.fn;
        double x, y;
        qqpos2(s, 40, 20, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // The callback lives in the window record, which TearDown does not restore, so it has to be
    // put back by hand.
    w->cb_projection = old;
}

} // namespace
