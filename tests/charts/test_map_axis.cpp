// Map axis systems: the projection settings and their refusals, the range
// check, the map scaling (read through the conversions and pt2pos), and
// grafmp for each family read back from the text metafile: ticks and
// labels at the cut points of meridians and parallels, the automatic X
// axis, round outlines with their latitude labels, and the refusals of the
// secondary axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/maps.h"
#include "kernel/coordinates.h"
#include "kernel/map_projections.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Default page (2969 x 2099): axes of 1980 x 1400 with the lower left corner
// at (494, 1799); ticks of 24 and 16, label distance 24, text height 36.
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400;
// An axis of n units includes both of its end units, so its ends lie n - 1 apart and not n: the
// top edge is 1799 - 1400 + 1 = 400, the right edge 494 + 1980 - 1 = 2473. Plot y grows downwards,
// so the top has the smaller value.
constexpr int kTop = kY0 - kNy + 1, kRight = kX0 + kNx - 1;
constexpr int kMajor = 24, kH = 36;
// Radians per degree, but not exactly pi / 180: the two differ from the tenth decimal on. Angles
// in the state are divided by this same factor; with pi / 180 a parallel of 60 degrees would come
// out about 9e-7 off, too much for the 1e-9 tolerances below.
constexpr double kK = 0.01745329277777778;

// Lines "tag a b ..." that a child printed, as numbers.
std::vector<std::vector<double>> tagged(const std::string &out, const std::string &tag)
{
    // One row for each matching line, in the order printed. A tag that was not printed gives no
    // rows, which is why many tests assert the size before they index.
    std::vector<std::vector<double>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string t;
        // Blank lines, warnings and lines with another tag are passed over. The tag must be the
        // whole first word, so a tag that is the beginning of another one does not match it.
        if (!(l >> t) || t != tag) continue;
        std::vector<double> row;
        // The row ends at the first word that does not read as a number, so a tagged line may have
        // fewer values than its format suggests.
        double v;
        while (l >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// The warnings a run printed, without the tagged lines.
std::string untagged(const std::string &out)
{
    // Only lines that begin with the warning marker are kept, each with its newline put back, so
    // the result compares directly with a concatenation of warning() texts, or with "" where a run
    // must give no warnings.
    std::istringstream in(out);
    std::string line, rest;
    while (std::getline(in, line))
        if (line.rfind(" <<<<", 0) == 0) rest += line + "\n";
    return rest;
}

// ---- Settings ------------------------------------------------------------------------

TEST(MapSettings, ProjectionKeywordsAndCodes)
{
    // The codes are printed on one line in the order of the keywords, so the expected string is
    // the keyword table itself: 23 words, 23 numbers. The last word is in lower case and must be
    // accepted like the others.
    const PlotRun r = run_plot([](PlotState *s) {
        const char *keys[] = {"CYLI", "MERC", "EXAC", "CORR", "UTM", "OBLI", "EQUA", "MOLL", "AITO", "HAMM", "WINK", "SANS",
                              "ELLI", "CONF", "ALBE", "POLY", "CONI", "GNOM", "ORTH", "STER", "AZIM", "LAMB", "mypr"};
        for (const char *k : keys) {
            projct(k);
            std::printf("%d ", s->proj_type);
        }
        std::printf("\n");
        // A known projection is set first, so that the 34 printed after the refused keyword shows
        // that the old value was kept and not reset to a default.
        projct("LAMB");
        projct("XXXX");
        std::printf("%d\n", s->proj_type);
        // grafmp raises the level to 2, where projct has to refuse the call and leave code 34 in
        // place. nograf keeps the axis system from being drawn, as only the level matters here.
        nograf();
        grafmp(-180, 180, -180, 60, -85, 85, -60, 30);
        projct("MERC");  // level 2
        std::printf("%d\n", s->proj_type);
        return 0;
    });
    // Comparing the whole output at once also fixes the order: each warning has to appear between
    // the values printed before and after the refused call.
    EXPECT_EQ(r.out, "0 1 2 3 4 5 6 10 11 12 13 14 15 20 21 22 23 30 31 32 33 34 100 \n" +
                         warning(2, "Incorrect parameter", "projct", "XXXX") + "34\n" +
                         warning(3, "Incorrect level", "projct", " 2") + "34\n");
}

// One call of a settings routine; refused tells whether it must warn and leave the state at its
// defaults.
struct SetterCase {
    const char *what;
    std::function<void()> call;
    bool refused;
};

TEST(MapSettings, ParallelsCentreAndCapAreChecked)
{
    // Many rows stand in pairs on either side of a limit: mapsph takes 90 but neither 90.01 nor 0.
    // For mapref the order of the two parallels is free and one of them may be 0, but a pair of
    // opposite signs, a pair of zeros, or a parallel at a pole is refused.
    const std::vector<SetterCase> cases = {
        {"mapref two parallels", [] { mapref(30, 50); }, false},
        {"mapref in either order", [] { mapref(50, 30); }, false},
        {"mapref south of the equator", [] { mapref(-50, -30); }, false},
        {"mapref below the south pole", [] { mapref(-90.2, 30); }, true},
        {"mapref across the equator", [] { mapref(-30, 30); }, true},
        {"mapref across the equator the other way", [] { mapref(30, -30); }, true},
        {"mapref at the north pole", [] { mapref(40, 90); }, true},
        {"mapref at the south pole", [] { mapref(-90, -40); }, true},
        {"mapref just beyond a pole", [] { mapref(90.05, 90.05); }, true},
        {"mapref both on the equator", [] { mapref(0, 0); }, true},
        {"mapref one on the equator", [] { mapref(0, 30); }, false},
        {"mapref not finite", [] { mapref(NAN, 30); }, true},
        {"mappol", [] { mappol(-180, 90); }, false},
        {"mappol longitude", [] { mappol(180.2, 0); }, true},
        {"mappol latitude", [] { mappol(0, -90.2); }, true},
        {"mappol not finite", [] { mappol(0, NAN); }, true},
        {"mapsph 90", [] { mapsph(90); }, false},
        {"mapsph 0", [] { mapsph(0); }, true},
        {"mapsph above 90", [] { mapsph(90.01); }, true},
        {"mapsph infinite", [] { mapsph(INFINITY); }, true},
    };
    for (const SetterCase &c : cases) {
        // Each case has a run of its own, so the state starts from its defaults and no accepted
        // case can hide what a refused one leaves behind.
        const PlotRun r = run_plot([&](PlotState *s) {
            c.call();
            std::printf("%d %g %g %g %g %.9f\n", s->proj_cone_state, s->proj_cone_parallels[0],
                        s->proj_cone_parallels[1], s->proj_centre[0], s->proj_centre[1], s->proj_visible_radius);
            return 0;
        });
        // The warning has to be the very first output. The text stops after "map", so one test
        // serves mapref, mappol and mapsph alike.
        const bool warned = r.out.find(" <<<< Warning 2: Incorrect parameter in map") == 0;
        EXPECT_EQ(warned, c.refused) << c.what << "\n" << r.out;
        // The newline in front ties the match to the start of the state line after the warning.
        // All settings must still have their defaults: no parallels, centre (0, 0) and a visible
        // radius of 90 degrees. The radius is printed with nine decimals but matched on six, so
        // the last digits do not matter.
        if (c.refused) EXPECT_NE(r.out.find("\n0 0 0 0 0 1.570796"), std::string::npos) << c.what << r.out;
    }
}

TEST(MapSettings, MaplabAndMapopt)
{
    // Three accepted calls give the line "3 1 1". Each of the four calls after it has one word
    // that does not fit its place, and the second printout must be the same as the first.
    const PlotRun r = run_plot([](PlotState *s) {
        maplab("BOTH", "LATI");
        mapopt("AUTO", "XAXI");
        mapopt("BORD", "WORL");
        std::printf("%d %d %d\n", s->map_latitude_labels, s->map_x_axis_mode, s->map_world_mode);
        maplab("UP", "LATI");
        // Here the first word is fine and the second is refused, so the expected warning names
        // LONG and not LEFT.
        maplab("LEFT", "LONG");
        mapopt("BOTH", "XAXI");
        mapopt("STAN", "NONE");
        std::printf("%d %d %d\n", s->map_latitude_labels, s->map_x_axis_mode, s->map_world_mode);
        return 0;
    });
    EXPECT_EQ(r.out, "3 1 1\n" + warning(2, "Incorrect parameter", "maplab", "UP") +
                         warning(2, "Incorrect parameter", "maplab", "LONG") +
                         warning(2, "Incorrect parameter", "mapopt", "BOTH") +
                         warning(2, "Incorrect parameter", "mapopt", "NONE") + "3 1 1\n");
}

// ---- The range check ---------------------------------------------------------------------

struct RangeCase {
    // The projection and the two ranges of one grafmp call, longitude first, with the warning
    // number that is expected for them.
    const char *projection;
    double xa, xe, ya, ye;
    int warning;  // 0 accepted
};

TEST(MapAxisSystem, RangesEachProjectionCanShow)
{
    // Rows on both sides of each limit: CYLI takes longitudes from -540 but not from -541. Equal
    // ends give warning 10, reversed ends warning 2. For STER, 40..130 is accepted and 60..140 is
    // not, though it is shorter: their middles are 85 and 100. Longitudes -190..190 pass together
    // with latitudes 0.5..90.7, while -90..90.2 fails with 10..60.
    const std::vector<RangeCase> cases = {
        {"CYLI", -540, 540, -180, 180, 0},  {"CYLI", -541, 0, 0, 10, 2},      {"CYLI", 0, 10, 0, 180.2, 2},
        {"CYLI", 10, 10, 0, 10, 10},         {"CYLI", 0, 10, 20, 10, 2},       {"CYLI", 0, 10, 10, 10, 10},
        {"MERC", -180, 180, -85, 85, 0},     {"MERC", -180, 180, -85.2, 85, 2}, {"EQUA", -180, 180, -90, 90, 0},
        {"EQUA", -180, 180, -90.2, 90, 2},   {"HAMM", -180, 180.1, -90, 90, 0}, {"HAMM", -180, 180.2, -90, 90, 2},
        {"CONF", -40, 40, -0.1, 60, 0},      {"CONF", -40, 40, -0.2, 60, 2},    {"CONF", -40, 40, -60, 0.2, 2},
        {"CONF", -540, 540, -90, -10, 0},    {"STER", -180, 180, -90, 90, 0},   {"STER", -190, 190, 0.5, 90.7, 0},
        {"STER", -181, 0, 10, 60, 2},        {"STER", -90, 90.2, 10, 60, 2},    {"STER", 0, 90, 60, 140, 2},      {"STER", 0, 90, 40, 130, 0},
        {"STER", 0, 90, 90, 179, 2},         {"MYPR", -1000, 1000, -500, 500, 0},
    };
    for (const RangeCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            projct(c.projection);
            nograf();
            // The first tick value equals the start of the range and the step is 1, so the origin
            // and the step are valid in every row and only the ranges can cause a refusal.
            grafmp(c.xa, c.xe, c.xa, 1, c.ya, c.ye, c.ya, 1);
            std::printf("level %d\n", s->plot_level);
            return 0;
        });
        // An accepted call leads to level 2. A refused one must print its single warning and stay
        // at level 1, which shows that nothing was half set up.
        std::string want = "level 2\n";
        if (c.warning == 10) want = warning(10, "Begin and end of scaling are equal", "grafmp") + "level 1\n";
        if (c.warning == 2) want = warning(2, "Incorrect parameter", "grafmp") + "level 1\n";
        EXPECT_EQ(r.out, want) << c.projection << " " << c.xa << ".." << c.xe << " " << c.ya << ".." << c.ye;
    }
}

TEST(MapAxisSystem, GrafmpRefusesValuesThatAreNotFinite)
{
    const double bad[] = {NAN, INFINITY, -INFINITY};
    // Each of the eight arguments is spoiled in turn while the other seven stay valid. i % 3 walks
    // through the three bad values: argument 0 gets NaN, 1 plus infinity, 2 minus infinity, 3 NaN
    // again.
    for (int i = 0; i < 8; ++i) {
        const PlotRun r = run_plot([&](PlotState *s) {
            double v[8] = {-180, 180, -180, 60, -85, 85, -60, 30};
            v[i] = bad[i % 3];
            projct("MERC");
            grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            std::printf("level %d\n", s->plot_level);
            return 0;
        });
        EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "grafmp") + "level 1\n") << i;
        // nograf is left out of this run on purpose of the check: an accepted call would draw
        // axes, so an empty stroke list shows that the refusal comes before any drawing.
        EXPECT_TRUE(r.strokes.empty()) << i;
    }
}

// ---- Map scaling ----------------------------------------------------------------------------

TEST(MapScaling, CylindricalMapsPutTheLowerLatitudeOnTheLowerEdge)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // One child serves all the cylindrical projections. endgrf closes every pass, because
        // projct is refused at level 2.
        for (const char *p : {"MERC", "EQUA", "EXAC", "CORR", "UTM", "OBLI"}) {
            projct(p);
            nograf();
            grafmp(-100, 60, -100, 40, -50, 70, -50, 30);
            // The longitudes -100..60 have their middle at -20. Both points lie on that meridian,
            // one at the lower and one at the upper latitude, and are converted while the axis
            // system is still open.
            double x, y, xe, ye;
            qqpos2(s, -20, -50, &x, &y);  // the middle longitude
            qqpos2(s, -20, 70, &xe, &ye);
            std::printf("%s %.6f %.6f %.6f\n", p, x, y, ye);
            endgrf();
        }
        return 0;
    });
    const auto rows = tagged(r.out, "MERC");
    ASSERT_EQ(rows.size(), 1u) << r.out;
    for (const char *p : {"MERC", "EQUA", "EXAC", "CORR", "UTM", "OBLI"}) {
        const auto row = tagged(r.out, p);
        ASSERT_EQ(row.size(), 1u) << p;
        // The middle meridian runs through the map centre (on the oblique
        // Mercator map only the centre itself lies there).
        if (std::string(p) != "OBLI") EXPECT_NEAR(row[0][0], kX0 + kNx * 0.5, 1e-6) << p;
        // Plot y grows downwards: latitude -50 belongs at 1799 and latitude 70 at 1799 - 1399 =
        // 400, the same value as kTop.
        EXPECT_NEAR(row[0][1], kY0, 1e-6) << p;
        EXPECT_NEAR(row[0][2], kY0 - (kNy - 1), 1e-6) << p;  // and the upper latitude on the upper edge
    }
}

TEST(MapScaling, ConicalParallelsAndTheSouthernCone)
{
    const PlotRun r = run_plot([](PlotState *s) {
        projct("CONF");
        nograf();
        // No mapref call comes first, so the scaling has to choose the parallels. It is expected
        // to take latitudes 30 and 50, a quarter of the 40-degree range inside either end of
        // 20..60.
        grafmp(-40, 40, -40, 20, 20, 60, 20, 10);
        // The state holds the parallels in radians as polar distances, so the degrees printed here
        // are 90 minus the latitude: 60 for latitude 30 and 40 for latitude 50.
        std::printf("auto %.12f %.12f %d\n", s->proj_cone_parallels[0] / kK, s->proj_cone_parallels[1] / kK,
                    s->proj_cone_state);
        double x, y;
        qqpos2(s, 10, 45, &x, &y);
        std::printf("after %d\n", s->proj_cone_state);
        // The lower and upper latitude on the central meridian span the axis.
        double xl, yl, xu, yu;
        qqpos2(s, 0, 20, &xl, &yl);
        qqpos2(s, 0, 60, &xu, &yu);
        // Distance and middle of the two ends of the central meridian: 1399 units, centred at 1799
        // - 700 = 1099.
        std::printf("span %.6f %.6f\n", yl - yu, (yl + yu) / 2);
        // Two points off the central meridian are kept for the comparison with the southern map
        // further down. Their x differs from the centre on both sides, so a map mirrored left to
        // right would be noticed as well.
        double north[4];
        qqpos2(s, 25, 30, &north[0], &north[1]);
        qqpos2(s, -5, 55, &north[2], &north[3]);
        endgrf();
        // Parallels set by the user apply to the next grafmp only. The run with mapref(40, 40) has
        // to show a polar distance of 50 and state 1, and the grafmp after it has to be back at
        // the automatic 60.
        mapref(40, 40);
        grafmp(-40, 40, -40, 20, 20, 60, 20, 10);
        qqpos2(s, 10, 45, &x, &y);
        std::printf("mapref %d %.12f\n", s->proj_cone_state, s->proj_cone_parallels[0] / kK);
        endgrf();
        grafmp(-40, 40, -40, 20, 20, 60, 20, 10);  // mapref is used up
        std::printf("next %.12f\n", s->proj_cone_parallels[0] / kK);
        endgrf();
        grafmp(-40, 40, -40, 20, -60, -20, -60, 10);
        double south[4];
        qqpos2(s, 25, -30, &south[0], &south[1]);
        qqpos2(s, -5, -55, &south[2], &south[3]);
        // For a mirrored map the x values are equal, and the two y values lie equally far above
        // and below the centre, so their sum is twice the centre's y. All four printed differences
        // should therefore be 0.
        std::printf("south %d %.6f %.6f %.6f %.6f\n", s->proj_cone_south, south[0] - north[0],
                    south[1] + north[1] - 2 * s->coord_user_to_plot[3], south[2] - north[2],
                    south[3] + north[3] - 2 * s->coord_user_to_plot[3]);
        return 0;
    });
    EXPECT_EQ(untagged(r.out), "");
    const auto a = tagged(r.out, "auto");
    ASSERT_EQ(a.size(), 1u) << r.out;
    EXPECT_NEAR(a[0][0], 90 - 30, 1e-9);  // polar distances of 30 and 50 degrees
    EXPECT_NEAR(a[0][1], 90 - 50, 1e-9);
    EXPECT_EQ(a[0][2], 2);  // computed by the scaling's own conversions
    EXPECT_EQ(tagged(r.out, "after")[0][0], 2);
    const auto span = tagged(r.out, "span")[0];
    EXPECT_NEAR(span[0], kNy - 1, 1e-6);
    EXPECT_NEAR(span[1], kY0 - kNy * 0.5, 1e-6);
    const auto m = tagged(r.out, "mapref")[0];
    EXPECT_EQ(m[0], 1);
    EXPECT_NEAR(m[1], 50, 1e-9);
    EXPECT_NEAR(tagged(r.out, "next")[0][0], 60, 1e-9);
    // The southern cone is the northern one mirrored about the map centre.
    const auto so = tagged(r.out, "south")[0];
    EXPECT_EQ(so[0], 1);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(so[i], 0, 1e-6) << i;
}

TEST(MapScaling, AzimuthalCentresAndRoundMaps)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // Axes of unequal length, so that the checks can tell that a round map takes its size from
        // the shorter one, 1200.
        axslen(1600, 1200);
        projct("STER");
        mappol(10, 40);
        nograf();
        // The latitudes 30..90 cover 60 degrees, so the centre comes from the ranges and becomes
        // (10, 60) in spite of mappol. The middle longitude is 10 either way; only the latitude,
        // 60 against 40, tells the two sources apart.
        grafmp(-20, 40, -20, 20, 30, 90, 30, 10);  // at most 90: centred on the ranges
        std::printf("small %g %g %d\n", s->proj_centre[0], s->proj_centre[1], s->map_round_outline);
        endgrf();
        // The small map has left its own centre in the state, so (10, 40) has to be set again
        // before the round map.
        mappol(10, 40);
        grafmp(-180, 180, -180, 30, -90, 90, -90, 30);  // round, about mappol's centre
        double x, y;
        qqpos2(s, 10, 40, &x, &y);
        std::printf("round %g %g %d %.6f %.6f\n", s->proj_centre[0], s->proj_centre[1], s->map_round_outline, x, y);
        endgrf();
        // mappol is not called again: the centre (10, 40) has to last through endgrf, projct and
        // mapsph, as the horizon point below is computed from it.
        for (const char *p : {"ORTH", "STER", "AZIM", "LAMB", "GNOM"}) {
            projct(p);
            mapsph(60);
            grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
            // A point on the horizon: 60 degrees south of the centre.
            qqpos2(s, 10, 40 - 60, &x, &y);
            std::printf("%s %.6f %.6f %.6f %d\n", p, x, y, s->clip_circle[2], s->axis_clip_grace);
            endgrf();
        }
        // The radius of a gnomonic map grows with the tangent of the angle, which has no finite
        // value at 90 degrees. The expected scale is that of a cap of 85 degrees: 1199 / (2 * tan
        // 85), about 52.45 plot units per projection unit.
        projct("GNOM");
        mapsph(90);
        grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
        std::printf("gnom90 %.9f\n", s->coord_user_to_plot[1]);
        return 0;
    });
    EXPECT_EQ(untagged(r.out), "");
    const int nx = 1600, ny = 1200;
    const double cx = kX0 + nx * 0.5, cy = kY0 - ny * 0.5;
    const auto small = tagged(r.out, "small")[0];
    EXPECT_EQ(small[0], 10);  // (-20 + 40) / 2
    EXPECT_EQ(small[1], 60);
    EXPECT_EQ(small[2], 0);
    const auto round = tagged(r.out, "round")[0];
    EXPECT_EQ(round[0], 10);
    EXPECT_EQ(round[1], 40);
    EXPECT_EQ(round[2], 1);
    EXPECT_NEAR(round[3], cx, 1e-6);
    EXPECT_NEAR(round[4], cy, 1e-6);
    // The visible cap fills the circle of diameter min(nx, ny) - 1.
    for (const char *p : {"ORTH", "STER", "AZIM", "LAMB", "GNOM"}) {
        const auto row = tagged(r.out, p);
        ASSERT_EQ(row.size(), 1u) << p;
        EXPECT_NEAR(row[0][0], cx, 1e-3) << p;
        // The horizon point lies south of the centre and so below it: (1200 - 1) / 2 = 599.5 units
        // further down, with no shift in x.
        EXPECT_NEAR(row[0][1] - cy, (ny - 1) / 2.0, 1e-6) << p;
        EXPECT_NEAR(row[0][2], ny * 0.5 + row[0][3], 1e-3) << p;  // the clipping circle
    }
    // Gnomonic maps show at most 85 degrees.
    EXPECT_NEAR(tagged(r.out, "gnom90")[0][0], (ny - 1) / (2 * std::tan(85 * kK)), 1e-9);
}

// pt2pos finds the user point of a plot point of every projection family.
TEST(MapScaling, Pt2posRoundTrips)
{
    // One map for each way of scaling: cylindrical, elliptical, conical, azimuthal centred on its
    // ranges, and round azimuthal. The test points lie away from the tick values and the centre.
    // The one for ORTH is about 53 degrees from the default centre (0, 0), and so on the visible
    // side.
    const PlotRun r = run_plot([](PlotState *) {
        struct {
            const char *p;
            double v[8];
            double lon, lat;
        } maps[] = {
            {"MERC", {-180, 180, -180, 60, -80, 80, -60, 30}, 33.3, -41.7},
            {"HAMM", {-180, 180, -180, 60, -90, 90, -90, 30}, -63.4, 26.7},
            {"CONF", {-40, 40, -40, 20, 20, 60, 20, 10}, 12.5, 37.25},
            {"STER", {-20, 40, -20, 20, 30, 90, 30, 10}, 7.5, 55.5},
            {"ORTH", {-180, 180, -180, 30, -90, 90, -90, 30}, 45.5, 30.5},
        };
        for (const auto &m : maps) {
            projct(m.p);
            nograf();
            grafmp(m.v[0], m.v[1], m.v[2], m.v[3], m.v[4], m.v[5], m.v[6], m.v[7]);
            double px, py, lon, lat;
            // pos2pt gives the plot point and pt2pos has to lead back from it. What is printed is
            // the error in degrees, which may reach 0.01 in either coordinate.
            pos2pt(m.lon, m.lat, &px, &py);
            pt2pos(px, py, &lon, &lat);
            std::printf("trip %.6f %.6f\n", lon - m.lon, lat - m.lat);
            endgrf();
        }
        return 0;
    });
    const auto rows = tagged(r.out, "trip");
    ASSERT_EQ(rows.size(), 5u) << r.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_LT(std::fabs(rows[i][0]), 0.01) << i;
        EXPECT_LT(std::fabs(rows[i][1]), 0.01) << i;
    }
}

// ---- grafmp -------------------------------------------------------------------------------------

struct Cuts {
    std::vector<double> lower, left;  // tick positions: x on the lower axis, y on the left axis
    std::vector<double> lower_labels;
};

// The cut points by bisection on fine steps: where each meridian of the
// tick values meets the lower axis line, where each parallel meets the
// left one.
void print_cuts(PlotState *s, double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
                double ystep)
{
    // Follows one curve, given by at(t, u, w), and prints where it meets an axis line. u runs
    // along the axis and w across it, c is the w of the line, and lo_limit..hi_limit is the part
    // of u that the axis covers. At most one line is printed per curve; a curve that never meets
    // the axis prints nothing.
    const auto cross = [&](std::function<void(double, double *, double *)> at, double lo, double hi, double c,
                           double lo_limit, double hi_limit, const char *tag) {
        // The first crossing from lo upwards, found on 0.01-degree steps and
        // refined by bisection.
        double pu, pw;
        at(lo, &pu, &pw);
        for (double t = lo + 0.01; t <= hi + 1e-9; t += 0.01) {
            double u, w;
            at(t, &u, &w);
            // The product is negative when the step begins and ends on different sides of the
            // line, and zero when one end lies exactly on it; both count as a crossing.
            if ((pw - c) * (w - c) <= 0) {
                double a = t - 0.01, b = t;
                // The crossing stays between a and b: b moves to the middle when that is already
                // on or beyond the line, otherwise a does. Sixty halvings of a 0.01-degree step go
                // down to the limit of double precision.
                for (int i = 0; i < 60; ++i) {
                    const double m = (a + b) / 2;
                    double mu, mw;
                    at(m, &mu, &mw);
                    if ((pw - c) * (mw - c) <= 0) b = m;
                    else a = m;
                }
                at(b, &u, &w);
                // Half a plot unit of tolerance keeps cuts that fall on the very ends of the axis,
                // where rounding could put them just outside.
                if (u >= lo_limit - 0.5 && u <= hi_limit + 0.5) {
                    std::printf("%s %.6f\n", tag, u);
                    return;
                }
                // u and w now hold the crossing point itself, whose w is almost equal to c. The
                // values at the end of the step have to be fetched again, otherwise the sign test
                // of the next step would start from a point with no clear side.
                at(t, &u, &w);  // outside the axis line: walk on
            }
            pu = u;
            pw = w;
        }
    };
    const bool cylindrical = is_cylindrical_projection(s->proj_type);
    // Walks in half steps, as there are two ticks per label, from ten steps before the origin, so
    // that ticks before the origin are found too; values below the range are skipped. For -60..60
    // with origin -60 and step 20 this tries 13 meridians, of which 7 carry a label.
    for (double v = xor_ - 10 * xstep; v <= xe + 1e-9; v += xstep / 2) {
        if (v < xa - 1e-9) continue;
        // A label belongs only to whole steps from the origin. With origin -60 and step 20, -40
        // leaves a remainder of 0 and is labelled, -50 leaves 10 and gets just a tick.
        const bool major = std::fabs(std::remainder(v - xor_, xstep)) < 1e-9;
        // Meridians of a cylindrical map are taken as running straight up, so the point at the
        // lower latitude is already the cut and no search is needed.
        if (cylindrical) {
            double x, y;
            qqpos2(s, v, ya, &x, &y);
            if (x < kX0 - 0.5 || x > kRight + 0.5) continue;
            std::printf("lower %.6f\n", x);
            if (major) std::printf("label %.6f\n", x);
            continue;
        }
        const auto meridian = [&](double lat, double *u, double *w) { qqpos2(s, v, lat, u, w); };
        // Goes from the south pole to the north pole and compares y with the lower axis line; the
        // x found there must lie between the ends of that axis.
        cross(meridian, -90, 90, kY0, kX0, kRight, "lower");
        if (major) cross(meridian, -90, 90, kY0, kX0, kRight, "label");
    }
    for (double v = yor - 10 * ystep; v <= ye + 1e-9; v += ystep / 2) {
        if (v < ya - 1e-9) continue;
        if (cylindrical) {
            double x, y;
            qqpos2(s, xa, v, &x, &y);
            if (y >= kTop - 0.5 && y <= kY0 + 0.5) std::printf("left %.6f\n", y);
            continue;
        }
        // The last two arguments are swapped compared with the meridians: the left axis is
        // vertical, so y is the coordinate along it and x the one across it.
        const auto parallel = [&](double lon, double *u, double *w) { qqpos2(s, lon, v, w, u); };
        cross(parallel, -180, 180, kX0, kTop, kY0, "left");
    }
}

// Tick strokes: segments of the tick lengths leaving the lower axis line
// downwards (the x of each) or the left one to the left (the y of each).
std::vector<double> ticks_of(const PlotRun &r, bool lower)
{
    // Recognises ticks by shape alone: a stroke of two points, at a right angle to the axis,
    // starting on the axis line and 24 or 16 units long. The positions are sorted, so they can be
    // compared pair by pair with the expected cuts.
    std::vector<double> at;
    for (const Stroke &st : r.strokes) {
        if (st.points.size() != 2) continue;
        // Along the tick (u) and across it (w).
        const auto u = [&](int i) { return lower ? st.points[i].second : st.points[i].first; };
        const auto w = [&](int i) { return lower ? st.points[i].first : st.points[i].second; };
        if (std::fabs(w(0) - w(1)) > 0.01) continue;
        // The end on the axis line is the smaller y for ticks that point down and the larger x for
        // ticks that point left. Ticks drawn inwards have their other end there and are not
        // counted.
        const double base = lower ? std::min(u(0), u(1)) : std::max(u(0), u(1));
        const double len = std::fabs(u(0) - u(1));
        if (std::fabs(base - (lower ? kY0 : kX0)) < 0.01 && (std::fabs(len - 24) < 0.01 || std::fabs(len - 16) < 0.01))
            at.push_back(w(0));
    }
    std::sort(at.begin(), at.end());
    return at;
}

std::vector<double> lower_ticks(const PlotRun &r) { return ticks_of(r, true); }
std::vector<double> left_ticks(const PlotRun &r) { return ticks_of(r, false); }

std::vector<double> column(const std::vector<std::vector<double>> &rows)
{
    // The first number of each row, sorted. Every row must have at least one value.
    std::vector<double> v;
    for (const auto &r : rows) v.push_back(r[0]);
    std::sort(v.begin(), v.end());
    return v;
}

struct FamilyCase {
    const char *projection;
    // In the order of the grafmp arguments: start, end, first label and step of the longitudes,
    // then the same four for the latitudes.
    double v[8];
};

TEST(MapAxisSystem, TicksAndLabelsStandWhereMeridiansAndParallelsCutTheAxes)
{
    // In the MERC row the first label, -60, is not the start of the range: the half steps of 15
    // degrees still reach -75, which must have a tick without a label.
    const std::vector<FamilyCase> cases = {
        {"CYLI", {-180, 180, -180, 60, -90, 90, -90, 30}},
        {"MERC", {-180, 180, -180, 60, -75, 75, -60, 30}},
        {"CONF", {-60, 60, -60, 20, 20, 70, 20, 10}},
        {"ALBE", {-40, 40, -40, 20, -70, -20, -70, 10}},
        {"STER", {-40, 60, -40, 20, 20, 80, 20, 10}},
        {"POLY", {-90, 90, -90, 30, 10, 80, 10, 10}},
    };
    for (const FamilyCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            projct(c.projection);
            labels("MAP", "XY");
            grafmp(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
            // The linear projection is worked out directly, with positions rounded to whole units.
            // Longitude -150 gives 494.5 + 30 * 1979 / 360 = 659.4, so the tick is expected at
            // 659.
            if (s->proj_type == kProjLinear) {
                for (double v = c.v[0]; v <= c.v[1]; v += c.v[3] / 2) {
                    const int x = static_cast<int>(kX0 + 0.5 + (v - c.v[0]) * (kNx - 1) / (c.v[1] - c.v[0]));
                    std::printf("lower %d\n", x);
                    if (std::fabs(std::remainder(v - c.v[2], c.v[3])) < 1e-9) std::printf("label %d\n", x);
                }
                for (double v = c.v[4]; v <= c.v[5]; v += c.v[7] / 2)
                    std::printf("left %d\n", static_cast<int>(kY0 + 0.5 - (v - c.v[4]) * (kNy - 1) / (c.v[5] - c.v[4])));
                return 0;
            }
            s->coord_internal_flag = 1;
            print_cuts(s, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0) << c.projection;
        EXPECT_EQ(untagged(r.out), "") << c.projection;
        const std::vector<double> want_lower = column(tagged(r.out, "lower"));
        const std::vector<double> want_left = column(tagged(r.out, "left"));
        const std::vector<double> got_lower = lower_ticks(r), got_left = left_ticks(r);
        // At least three cuts are demanded on both axes, so that the comparison cannot pass with
        // two empty lists.
        ASSERT_GE(want_lower.size(), 3u) << c.projection;
        ASSERT_GE(want_left.size(), 3u) << c.projection;
        // Equal counts rule out missing and surplus ticks; only then does comparing the sorted
        // lists pair by pair make sense.
        ASSERT_EQ(got_lower.size(), want_lower.size()) << c.projection;
        ASSERT_EQ(got_left.size(), want_left.size()) << c.projection;
        for (size_t i = 0; i < want_lower.size(); ++i)
            EXPECT_NEAR(got_lower[i], want_lower[i], 1.0) << c.projection << " lower tick " << i;
        for (size_t i = 0; i < want_left.size(); ++i)
            EXPECT_NEAR(got_left[i], want_left[i], 1.0) << c.projection << " left tick " << i;
        // The lower labels are centred on their cut points, below the ticks.
        // They are centred by their advance, which ends with the gap after
        // the last character: the ink sits a few units left of the point.
        const int base = kY0 + kMajor + 24;
        std::vector<double> shifts;
        for (const double x : column(tagged(r.out, "label"))) {
            const Box b = ink_within(r.strokes, x - 70, base - 2, x + 70, base + kH + 2);
            ASSERT_FALSE(b.empty()) << c.projection << " label at " << x;
            shifts.push_back((b.x1 + b.x2) / 2 - x);
        }
        ASSERT_GE(shifts.size(), 3u) << c.projection;
        for (const double d : shifts) {
            EXPECT_GT(d, -16) << c.projection;
            EXPECT_LT(d, 0) << c.projection;
        }
    }
}

// A meridian that does not reach an axis line of a conical map gives no
// tick and no label there.
TEST(MapAxisSystem, MeridiansWithoutACutGiveNoTick)
{
    const PlotRun r = run_plot([](PlotState *s) {
        projct("CONF");
        frame(0);
        // Only the third of the four axes, the upper one, is asked for, and there is no frame, so
        // the ink near the top edge belongs to that axis.
        setgrf("NONE", "NONE", "LABE", "NONE");
        ticks(1, "X");
        labels("MAP", "X");
        grafmp(-120, 120, -120, 40, 20, 70, 20, 10);
        s->coord_internal_flag = 1;
        for (int lon = -120; lon <= 120; lon += 40) {
            // Where the meridian reaches the top edge, by bisection.
            double lo = -90, hi = 90, x, y;
            // y falls as the latitude rises, so a point still below the top edge moves the lower
            // bound north. A meridian that never gets there ends at latitude 90.
            for (int i = 0; i < 60; ++i) {
                const double m = (lo + hi) / 2;
                qqpos2(s, lon, m, &x, &y);
                if (y > kTop) lo = m;
                else hi = m;
            }
            qqpos2(s, lon, hi, &x, &y);
            std::printf("top %.6f\n", x);
        }
        return 0;
    });
    std::vector<double> inside;
    for (const double x : column(tagged(r.out, "top")))
        if (x >= kX0 - 0.5 && x <= kRight + 0.5) inside.push_back(x);
    // Seven meridians are tried, but those at 80 and 120 degrees on either side meet the height of
    // the top edge beyond the ends of the axis.
    ASSERT_EQ(inside.size(), 3u);  // -40, 0, 40
    std::vector<double> ticks_at;
    // Upright two-point strokes whose distances from the top edge add up to less than 30.5. A tick
    // from 400 to 376 gives 0 + 24; strokes of the labels begin at least 48 units away and give
    // far more.
    for (const Stroke &st : r.strokes)
        if (st.points.size() == 2 && std::fabs(st.points[0].second - kTop) + std::fabs(st.points[1].second - kTop) < 30.5 &&
            std::fabs(st.points[0].first - st.points[1].first) < 0.01)
            ticks_at.push_back(st.points[0].first);
    std::sort(ticks_at.begin(), ticks_at.end());
    ASSERT_EQ(ticks_at.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ticks_at[i], inside[i], 1.0);
    // Three labels above the axis, none beyond the outer ticks.
    EXPECT_TRUE(ink_within(r.strokes, 0, 0, inside[0] - 150, kTop - 1).empty());
    EXPECT_TRUE(ink_within(r.strokes, inside[2] + 150, 0, 2969, kTop - 1).empty());
}

TEST(MapAxisSystem, AutomaticXAxisTakesTheProjectedWidth)
{
    const PlotRun r = run_plot([](PlotState *s) {
        mapopt("AUTO", "XAXI");
        projct("MERC");
        nograf();
        // With the height fixed at 1399 units, Mercator latitudes -80..80 need about 1804 units
        // for the full circle of longitudes, so the axis should shrink from 1980 to about 1805.
        grafmp(-180, 180, -180, 60, -80, 80, -60, 30);
        double x1, x2, y;
        qqpos2(s, -180, -80, &x1, &y);
        qqpos2(s, 180, -80, &x2, &y);
        std::printf("auto %d %d %.6f %.6f\n", s->axis_pos[0], s->axis_length[0], x1, x2);
        endgrf();
        // A map too wide for the page keeps its axis.
        axslen(1980, 1800);
        // Latitudes -30..30 on an axis 1800 high would need a width of about 10290 units on a page
        // of 2969. The automatic mode is still on, so grafmp has to warn and keep position 494 and
        // length 1980.
        axspos(494, 1999);
        grafmp(-180, 180, -180, 60, -30, 30, -30, 30);
        std::printf("wide %d %d\n", s->axis_pos[0], s->axis_length[0]);
        return 0;
    });
    const auto a = tagged(r.out, "auto");
    ASSERT_EQ(a.size(), 1u) << r.out;
    // From the rounded left to the rounded right end of the map, centred on
    // the old axis.
    const double w = a[0][3] - a[0][2];
    EXPECT_EQ(a[0][0], std::floor(a[0][2] + 0.5));
    // The last unit of an axis is position + length - 1, so this checks the right end
    // independently of the rounding of the left one.
    EXPECT_EQ(a[0][0] + a[0][1] - 1, std::floor(a[0][3] + 0.5));
    EXPECT_NEAR(a[0][1], w + 1, 1.0);
    EXPECT_NEAR(a[0][0] + (a[0][1] - 1) / 2, kX0 + kNx / 2.0, 1.0);
    EXPECT_EQ(untagged(r.out), warning(168, "X-axis does not fit the page", "grafmp"));
    EXPECT_EQ(tagged(r.out, "wide")[0], (std::vector<double>{494, 1980}));
}

// A round azimuthal map: no rectangular axes, the outline circles of the
// frame width, and the latitude labels on the horizon.
TEST(MapAxisSystem, RoundAzimuthalOutlineAndHorizonLabels)
{
    // Draws the same map with a given choice of latitude labels, so that the run with BOTH and the
    // run with NONE differ in nothing else.
    const auto run = [](const char *labels_at) {
        return run_plot([=](PlotState *s) {
            axslen(1400, 1400);
            frame(-2);
            projct("ORTH");
            labels("MAP", "XY");
            maplab(labels_at, "LATI");
            grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
            std::printf("centre %.6f %.6f\n", s->coord_user_to_plot[2], s->coord_user_to_plot[3]);
            // Seen from the default centre (0, 0) the horizon lies at longitudes -90 and 90. One
            // degree beyond it is practically the same place, as sin 91 is 0.99985, and the search
            // windows for the labels are far wider than that.
            for (double lat = -60; lat <= 60; lat += 30) {
                double x, y;
                qqpos2(s, -91, lat, &x, &y);
                std::printf("west %.6f %.6f\n", x, y);
                qqpos2(s, 91, lat, &x, &y);
                std::printf("east %.6f %.6f\n", x, y);
            }
            return 0;
        });
    };
    const PlotRun r = run("BOTH");
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(untagged(r.out), "");
    const auto c = tagged(r.out, "centre")[0];
    // Two circles: radius 700, then one unit inside; nothing between them.
    int at700 = 0, at699 = 0, between = 0;
    for (const Stroke &st : r.strokes)
        for (const auto &p : st.points) {
            // Every stroke point is sorted by its distance from the centre. Points near the
            // outline that are on neither circle are counted apart and must not occur.
            const double d = std::hypot(p.first - c[0], p.second - c[1]);
            if (std::fabs(d - 700) < 0.02) ++at700;
            else if (std::fabs(d - 699) < 0.02) ++at699;
            else if (d > 698.5 && d < 700.5) ++between;
        }
    EXPECT_GE(at700, 360);
    EXPECT_GE(at699, 360);
    // The upper bound makes sure that the outer circle is drawn once: a second pass would at least
    // double the count of 360.
    EXPECT_LT(at700, 380);
    EXPECT_EQ(between, 0);
    // No axis lines or ticks of the rectangle.
    EXPECT_EQ(count_segment(r.strokes, kX0, kY0, kX0 + 1399, kY0), 0);
    EXPECT_TRUE(lower_ticks(r).empty());
    EXPECT_TRUE(left_ticks(r).empty());
    // Labels beside the horizon points at -60 .. 60, left and right.
    const auto west = tagged(r.out, "west"), east = tagged(r.out, "east");
    for (size_t i = 0; i < west.size(); ++i) {
        // The windows begin 20 units outside the horizon point, so the outline itself does not
        // count as label ink.
        const Box l = ink_within(r.strokes, west[i][0] - 250, west[i][1] - 60, west[i][0] - 20, west[i][1] + 60);
        const Box rr = ink_within(r.strokes, east[i][0] + 20, east[i][1] - 60, east[i][0] + 250, east[i][1] + 60);
        EXPECT_FALSE(l.empty()) << i;
        EXPECT_FALSE(rr.empty()) << i;
    }
    // Without latitude labels nothing lies outside the circles.
    const PlotRun none = run("NONE");
    const Box outside = ink_within(none.strokes, 0, 0, c[0] - 702, 2099);
    EXPECT_TRUE(outside.empty());
}

TEST(MapAxisSystem, EllipticalOutlineAndBackground)
{
    const PlotRun r = run_plot([](PlotState *s) {
        frame(2);
        axsbgd(3);
        projct("HAMM");
        grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
        for (int lat = -90; lat <= 90; lat += 45) {
            double x, y;
            qqpos2(s, -180, lat, &x, &y);
            std::printf("edge %.6f %.6f\n", x, y);
        }
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(untagged(r.out), "");
    // The outline passes through the points of the left meridian.
    for (const auto &e : tagged(r.out, "edge")) {
        // The outline must have a vertex of its own within 0.01 units of each of these points; a
        // line that merely passes nearby is not enough.
        bool found = false;
        for (const Stroke &st : r.strokes)
            for (const auto &p : st.points)
                if (std::hypot(p.first - e[0], p.second - e[1]) < 0.01) found = true;
        EXPECT_TRUE(found) << e[0] << " " << e[1];
    }
    // The background fills the ellipse (lines across its centre), not the
    // corners of the rectangle.
    EXPECT_TRUE(ink_within(r.strokes, kX0, kTop, kX0 + 100, kTop + 100).empty());
    // The ellipse is twice as wide as it is high, so around its centre (1484, 1099) it reaches
    // about 1399 units to each side, well beyond the axis rectangle. Fill lines near the middle
    // therefore cover more than 1000 units both ways, which no line limited to the rectangle could
    // do.
    const double cx = kX0 + kNx / 2.0, cy = kY0 - kNy / 2.0;
    int across = 0;
    for (const Stroke &st : r.strokes)
        for (size_t i = 1; i < st.points.size(); ++i) {
            const auto &a = st.points[i - 1], &b = st.points[i];
            if (std::fabs(a.second - b.second) < 0.01 && std::fabs(a.second - cy) < 10 &&
                std::min(a.first, b.first) < cx - 1000 && std::max(a.first, b.first) > cx + 1000)
                ++across;
        }
    EXPECT_GE(across, 10);
}

// Latitude labels of elliptical maps beside the outline: on Aitoff and
// Hammer maps shifted along its curve, on the others half a text height
// towards the equator from 30 degrees on.
TEST(MapAxisSystem, LatitudeLabelsOfEllipticalMaps)
{
    struct Case {
        const char *projection, *side;
    } cases[] = {{"HAMM", "LEFT"}, {"MOLL", "RIGH"}};
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            // Half as high as the default: the labels stay on the page.
            axslen(kNx, kNy / 2);
            projct(c.projection);
            labels("MAP", "Y");
            labdig(-1, "Y");
            maplab(c.side, "LATI");
            grafmp(-180, 180, -180, 60, -90, 90, -60, 30);
            for (int lat = -60; lat <= 90; lat += 30) {
                double x, y;
                // The point on the outline at the side where the labels stand: the left end of the
                // parallel for LEFT, the right end otherwise.
                qqpos2(s, c.side[0] == 'L' ? -180 : 180, lat, &x, &y);
                std::printf("point %d %.6f %.6f\n", lat, x, y);
            }
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0) << c.projection;
        const bool left = c.side[0] == 'L';
        const double gap = kMajor + 24;
        for (const auto &p : tagged(r.out, "point")) {
            const double lat = p[0];
            // Shift of the text from its place beside the outline point; dx is towards the map and
            // a negative dy is upwards. For HAMM at latitude 60 both are 36 * 60 / 90 = 24 units,
            // inwards and up. For MOLL at 60 the text moves up by 18 and not sideways.
            int dx = 0, dy = 0;
            if (std::string(c.projection) == "HAMM") {
                dx = static_cast<int>(std::fabs(kH * lat / 90));
                dy = static_cast<int>(-lat * kH / 90);
            } else if (lat >= 30) {
                dy = -kH / 2;
            } else if (lat <= -30) {
                dy = kH / 2;
            }
            // The upper edge of the text is cut to a whole unit before the shift is added, with
            // the text centred on the point: half of the height 36 lies above it.
            const double top = static_cast<int>(p[2] - kH / 2.0) + dy;
            const Box b = left ? ink_within(r.strokes, p[1] - gap - 250 + dx, top - 12, p[1] - gap + dx + 1, top + kH + 12)
                               : ink_within(r.strokes, p[1] + gap - dx - 1, top - 12, p[1] + gap - dx + 250, top + kH + 12);
            ASSERT_FALSE(b.empty()) << c.projection << " " << lat;
            EXPECT_NEAR((b.y1 + b.y2) / 2, top + kH / 2.0, 5) << c.projection << " " << lat << " " << b.y1 << " " << b.y2 << " " << b.x1 << " " << b.x2;
            // The text ends (LEFT) or starts (RIGH) at the gap beside the point.
            if (left) EXPECT_NEAR(b.x2, p[1] - gap + dx, 16) << c.projection << " " << lat;
            else EXPECT_NEAR(b.x1, p[1] + gap - dx, 6) << c.projection << " " << lat;
        }
        // Nothing beyond the outline on the other side (it reaches out to
        // twice the half height, 699, from the centre).
        const double cx = kX0 + kNx / 2.0;
        if (left) EXPECT_TRUE(ink_within(r.strokes, cx + 702, 0, 2969, 2099).empty()) << c.projection;
        else EXPECT_TRUE(ink_within(r.strokes, 0, 0, cx - 702, 2099).empty()) << c.projection;
    }
}

// A call of a secondary axis routine and the output expected from it at level 2; an empty text
// means that the axis is accepted and drawn.
struct AxisRefusal {
    const char *what;
    std::function<void()> call;
    std::string out;
};

TEST(MapAxisSystem, SecondaryAxesAreCheckedBeforeTheyDraw)
{
    const std::vector<AxisRefusal> cases = {
        {"xaxmap", [] { xaxmap(-120, 120, -120, 60, "", 0, 300); }, ""},
        {"yaxmap", [] { yaxmap(-60, 60, -60, 30, "", 1, 1500); }, ""},
        {"xaxmap equal ends", [] { xaxmap(20, 20, 20, 60, "", 0, 300); },
         warning(10, "Begin and end of scaling are equal", "xaxmap")},
        {"xaxmap reversed", [] { xaxmap(120, -120, 120, -60, "", 0, 300); }, warning(2, "Incorrect parameter", "xaxmap")},
        {"xaxmap beyond Mercator", [] { xaxmap(-600, 120, -120, 60, "", 0, 300); },
         warning(2, "Incorrect parameter", "xaxmap")},
        {"xaxmap zero step", [] { xaxmap(-120, 120, -120, 0, "", 0, 300); }, warning(9, "Step equal zero", "xaxmap")},
        {"xaxmap not finite", [] { xaxmap(-120, NAN, -120, 60, "", 0, 300); }, warning(2, "Incorrect parameter", "xaxmap")},
        {"yaxmap beyond Mercator", [] { yaxmap(-86, 60, -60, 30, "", 1, 1500); }, warning(2, "Incorrect parameter", "yaxmap")},
        {"yaxmap not finite", [] { yaxmap(-60, 60, INFINITY, 30, "", 1, 1500); }, warning(2, "Incorrect parameter", "yaxmap")},
        {"yaxmap zero step", [] { yaxmap(-60, 60, -60, 0, "", 1, 1500); }, warning(9, "Step equal zero", "yaxmap")},
    };
    for (const AxisRefusal &c : cases) {
        // The same call is made twice, first inside the axis system and then after endgrf. nograf
        // keeps the main axes out of the strokes, so whatever is drawn comes from the secondary
        // axis.
        const PlotRun r = run_plot([&](PlotState *) {
            projct("MERC");
            nograf();
            grafmp(-180, 180, -180, 60, -75, 75, -60, 30);
            c.call();
            endgrf();
            c.call();  // level 1
            return 0;
        });
        // The routine name is read from the first six characters of the description, so every
        // description has to begin with it.
        const std::string routine = std::string(c.what).substr(0, 6);
        // At level 1 even the calls with bad arguments may give only the level warning, so the
        // level has to be checked before the arguments.
        EXPECT_EQ(r.out, c.out + warning(3, "Incorrect level", routine.c_str(), " 1")) << c.what;
        // Strokes must exist exactly when the first call was accepted; a refused axis leaves
        // nothing on the page.
        EXPECT_EQ(r.strokes.empty(), !c.out.empty()) << c.what;
    }
}

} // namespace
