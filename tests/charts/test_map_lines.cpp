// Map lines read back from the text metafile: the connection modes of
// mapmod (straight, one-degree steps, great circles checked against pyproj),
// the horizon of azimuthal maps, curvmp's symbols, strokes and warnings, and
// the grid of gridmp on curved and straight maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/map_test_support.h"
#include "charts/maps.h"
#include "kernel/coordinates.h"
#include "kernel/map_projections.h"
#include "kernel/state.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

using Points = MapPoints;


void expect_points(const Points &got, const Points &want, double tol, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tol) << what << " point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tol) << what << " point " << i;
    }
}

// ---- Connection modes ----------------------------------------------------------

struct ModeCase {
    const char *what;
    const char *projection;
    const char *mode;
    double lon1, lat1, lon2, lat2;
    std::vector<std::pair<double, double>> path;  // the points after the first
};

TEST(MapLines, ConnectionModesStepAsTheirMode)
{
    const ModeCase cases[] = {
        {"INTE below one degree is one segment", "EXAC", "INTE", 10, 10, 10.7, 10, {{10.7, 10}}},
        {"INTE 3.5 degrees in three steps and the end once more", "EXAC", "INTE", 10, 10, 13.5, 10, {{10 + 3.5 / 3, 10}, {10 + 7.0 / 3, 10}, {13.5, 10}, {13.5, 10}}},
        {"INTE in both directions", "EXAC", "INTE", 10, 10, 12, 12, {{11, 11}, {12, 12}, {12, 12}}},
        {"INTE on CYLI is straight", "CYLI", "INTE", 10, 10, 13.5, 10, {{13.5, 10}}},
        {"STRA is one segment", "EXAC", "STRA", 10, 10, 13.5, 12, {{13.5, 12}}},
        {"GREA below 0.03 rad is one segment", "EXAC", "GREA", 10, 10, 11.5, 10, {{11.5, 10}}},
    };
    for (const ModeCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            projct(c.projection);
            nograf();
            grafmp(0, 20, 0, 5, 0, 20, 0, 5);
            mapmod(c.mode);
            movemp(s, c.lon1, c.lat1);
            drawmp(s, c.lon2, c.lat2);
            expect_at(s, c.lon1, c.lat1);
            for (const auto &p : c.path) expect_at(s, p.first, p.second);
            return 0;
        });
        ASSERT_EQ(r.strokes.size(), 1u) << c.what << "\n" << r.out;
        expect_points(r.strokes[0].points, expected(r.out), 0.01, c.what);
    }
}

TEST(MapLines, GreatCirclesFollowTheSphere)
{
    struct Route {
        double lon1, lat1, lon2, lat2;
    };
    // Short routes on a map of a few degrees: the metafile keeps the points
    // to a few 1e-6 degrees, and the single-precision step of the fraction
    // stays below that.
    const Route routes[] = {{0.2, 0.3, 2.8, 2.1}, {2.9, 0.1, 0.3, 2.9}, {0.1, 2.9, 2.9, 2.5}, {1.5, 0.1, 1.6, 2.9}};
    for (const Route &rt : routes) {
        const double k = 0.017453292519943295;
        const double a = std::sin((rt.lat1 - rt.lat2) * k / 2), b = std::sin((rt.lon1 - rt.lon2) * k / 2);
        const double d = 2 * std::asin(std::sqrt(a * a + std::cos(rt.lat1 * k) * std::cos(rt.lat2 * k) * b * b));
        const int m = static_cast<int>(d / 0.01);
        ASSERT_GT(m, 2);
        std::vector<std::string> lines;
        char args[200];
        std::snprintf(args, sizeof args, "%g %g %g %g %d", rt.lon1, rt.lat1, rt.lon2, rt.lat2, m - 2);
        if (!run_python_reference("tests/charts/great_circle_reference.py", args, lines))
            GTEST_SKIP() << "python3 with pyproj is not available";
        Points ref;
        for (const std::string &l : lines) {
            double lon, lat;
            ASSERT_EQ(std::sscanf(l.c_str(), "%lf %lf", &lon, &lat), 2);
            ref.push_back({lon, lat});
        }
        const PlotRun r = run_plot([&](PlotState *s) {
            nograf();
            grafmp(0, 20, 0, 5, 0, 20, 0, 5);
            mapmod("GREA");
            movemp(s, rt.lon1, rt.lat1);
            drawmp(s, rt.lon2, rt.lat2);
            // Plot units per degree on both axes, to turn the tolerance
            // into plot units.
            double x0, y0, x1, y1;
            qqpos2(s, 0, 0, &x0, &y0);
            qqpos2(s, 1, 1, &x1, &y1);
            std::printf("U %.9f %.9f\n", x1 - x0, y0 - y1);
            expect_at(s, rt.lon1, rt.lat1);
            for (const auto &p : ref) expect_at(s, p.first, p.second);
            expect_at(s, rt.lon2, rt.lat2);
            return 0;
        });
        ASSERT_EQ(r.strokes.size(), 1u) << r.out;
        double ux = 0, uy = 0;
        ASSERT_EQ(std::sscanf(r.out.substr(r.out.find("U ")).c_str(), "U %lf %lf", &ux, &uy), 2);
        const Points want = expected(r.out);
        const Points &got = r.strokes[0].points;
        ASSERT_EQ(got.size(), want.size());
        // The metafile keeps plot coordinates to about 1e-3 units: on this
        // map of 3 degrees that is below 5e-6 degrees.
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 2e-3) << i << " of " << ux << " units per degree";
            EXPECT_NEAR(got[i].second, want[i].second, 2e-3) << i << " of " << uy << " units per degree";
        }
    }
}

// The user projection receives every point the line routines convert,
// unrounded: with a recorder in its place the points of a great circle are
// compared in degrees. The fraction of the arc is stepped by a single-
// precision reciprocal; routes whose step count minus one is a power of two
// make it exact, so that long routes can be held to 1e-6 degrees too. The
// library's degree factor (coord_deg_to_rad) is pi/180 to eight digits: the
// ends go to the reference in true degrees and its points come back in the
// library's.
bool g_recording = false;

void record_point(double *x, double *y)
{
    if (g_recording) std::printf("G %.17g %.17g\n", *x, *y);
}

// The end of the arc of length d (radians) from (lon, lat) at the azimuth
// az (degrees from north), in degrees.
std::pair<double, double> destination(double lon, double lat, double az, double d)
{
    const double k = 0.017453292519943295;
    const double p1 = lat * k, a = az * k;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(a));
    const double l2 = lon * k + std::atan2(std::sin(a) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    return {std::remainder(l2 / k, 360.0), p2 / k};
}

TEST(MapLines, GreatCirclePointsMatchTheSphereInDegrees)
{
    struct Route {
        const char *what;
        double lon, lat, az, d;
    };
    const Route routes[] = {
        {"65 steps north-east of Lisbon", -9.14, 38.72, 40, 0.655},
        {"129 steps towards the south-west", 20, 50, 230, 1.295},
        {"257 steps over the pole", 0, 60, 10, 2.575},
        {"65 steps across the date line", 170, 10, 80, 0.655},
        {"a short route of any step count", 3, -4, 123, 0.137},
    };
    for (const Route &rt : routes) {
        const auto end = destination(rt.lon, rt.lat, rt.az, rt.d);
        const PlotRun r = run_plot([&](PlotState *s) {
            std::printf("K %.17g\n", s->coord_deg_to_rad);
            setcbk(record_point, "MYPR");
            projct("MYPR");
            nograf();
            grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
            mapmod("GREA");
            movemp(s, rt.lon, rt.lat);
            g_recording = true;
            drawmp(s, end.first, end.second);
            g_recording = false;
            return 0;
        });
        double q = 0;
        std::vector<std::pair<double, double>> got;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);) {
            double lon, lat;
            if (std::sscanf(l.c_str(), "G %lf %lf", &lon, &lat) == 2) got.push_back({lon, lat});
            if (std::sscanf(l.c_str(), "K %lf", &lon) == 1) q = lon / 0.017453292519943295;
        }
        const int m = static_cast<int>(rt.d / 0.01);
        std::vector<std::string> lines;
        char args[200];
        std::snprintf(args, sizeof args, "%.17g %.17g %.17g %.17g %d", rt.lon * q, rt.lat * q, end.first * q,
                      end.second * q, m - 2);
        if (!run_python_reference("tests/charts/great_circle_reference.py", args, lines))
            GTEST_SKIP() << "python3 with pyproj is not available";
        // The intermediate points, then the end point.
        ASSERT_EQ(got.size(), lines.size() + 1) << rt.what << "\n" << r.out;
        for (size_t i = 0; i < lines.size(); ++i) {
            double lon, lat;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &lon, &lat), 2);
            lon /= q;
            lat /= q;
            // Longitudes stay within half a turn of the start.
            EXPECT_LE(std::fabs(got[i].first - rt.lon), 180) << rt.what << " point " << i;
            // Apart by less than 1e-6 degrees on the sphere; a longitude
            // brought towards the start may differ by a turn.
            const double dlon = std::remainder(got[i].first - lon, 360.0) * std::cos(lat * 0.017453292519943295);
            EXPECT_LT(std::hypot(dlon, got[i].second - lat), 1e-6) << rt.what << " point " << i;
        }
        EXPECT_NEAR(got.back().first, end.first, 1e-12) << rt.what;
        EXPECT_NEAR(got.back().second, end.second, 1e-12) << rt.what;
    }
}

// An orthographic map of the hemisphere around (0, 0): a curve that goes
// beyond the horizon and comes back is drawn in two pieces that end and
// start on the horizon, at the azimuths of the points beyond it.
// A great circle over the date line of a -180..180 map is drawn up to the
// east edge and goes on from the west edge at the same latitude: two
// strokes, none of whose steps crosses the map.
TEST(MapLines, GreatCirclesBreakAtTheEdgeOfTheMap)
{
    struct Case {
        const char *projection;
        double lat_lo, lat_hi;
        double lon1, lat1, lon2, lat2;
        bool eastwards;
    };
    const Case cases[] = {
        {"CYLI", -90, 90, 170, 10, -170, 10, true},
        {"MERC", -80, 80, 170, 10, -170, 10, true},
        {"CYLI", -90, 90, -175, -30, 160, -20, false},
        {"AITO", -90, 90, 170, 10, -170, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.projection);
        const PlotRun r = run_plot([&](PlotState *s) {
            projct(c.projection);
            nograf();
            grafmp(-180, 180, -180, 90, c.lat_lo, c.lat_hi, c.lat_lo, 10);
            mapmod("GREA");
            const double lon[] = {c.lon1, c.lon2}, lat[] = {c.lat1, c.lat2};
            curvmp(lon, lat, 2);
            // The two ends, the edges at the latitudes of the two strokes'
            // ends (printed by the checks below), and the map's width.
            expect_at(s, c.lon1, c.lat1);
            expect_at(s, c.lon2, c.lat2);
            double w0, w1, y;
            qqpos2(s, -180, (c.lat1 + c.lat2) / 2, &w0, &y);
            qqpos2(s, 180, (c.lat1 + c.lat2) / 2, &w1, &y);
            std::printf("W %.9f\n", std::fabs(w1 - w0));
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0);
        const Points e = expected(r.out);
        ASSERT_EQ(e.size(), 2u);
        double width = 0;
        ASSERT_EQ(std::sscanf(r.out.substr(r.out.find("W ")).c_str(), "W %lf", &width), 1);
        ASSERT_EQ(r.strokes.size(), 2u) << r.out;
        const Points &first = r.strokes[0].points, &second = r.strokes[1].points;
        EXPECT_NEAR(first.front().first, e[0].first, 0.01);
        EXPECT_NEAR(first.front().second, e[0].second, 0.01);
        EXPECT_NEAR(second.back().first, e[1].first, 0.01);
        EXPECT_NEAR(second.back().second, e[1].second, 0.01);
        for (const Points *stroke : {&first, &second})
            for (size_t k = 1; k < stroke->size(); ++k)
                EXPECT_LT(std::hypot((*stroke)[k].first - (*stroke)[k - 1].first,
                                     (*stroke)[k].second - (*stroke)[k - 1].second),
                          0.05 * width)
                    << "a step across the map";
        // The break: the first stroke ends on one edge, the second starts on
        // the other, at the same latitude (the same height on maps whose
        // edges are straight and vertical, up to the clipping window's
        // grace).
        const double end_x = first.back().first, start_x = second.front().first;
        if (c.eastwards) {
            EXPECT_GT(end_x, start_x + 0.9 * width);
        } else {
            EXPECT_LT(end_x, start_x - 0.9 * width);
        }
        if (std::string(c.projection) != "AITO") EXPECT_NEAR(first.back().second, second.front().second, 2.0);
    }
}

TEST(MapLines, AzimuthalLinesStopAtTheHorizon)
{
    const PlotRun r = run_plot([](PlotState *s) {
        projct("ORTH");
        nograf();
        grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        mapmod("STRA");
        const double lon[] = {0, 120, -120, 0};
        const double lat[] = {10, 10, 10, -10};
        curvmp(lon, lat, 4);
        const auto horizon = [s](double x, double y) {
            double a = x, p = y, px, py;
            azipxy(s, &a, &p);
            azimuthal_plot_point(s, a, s->proj_visible_radius, &px, &py);
            std::printf("E %.9f %.9f\n", px, py);
        };
        expect_at(s, 0, 10);
        horizon(120, 10);
        horizon(-120, 10);
        expect_at(s, 0, -10);
        return 0;
    });
    const Points e = expected(r.out);
    ASSERT_EQ(r.strokes.size(), 2u) << r.out;
    // The clipping circle of the round map may cut the horizon ends by a
    // fraction of a plot unit.
    expect_points(r.strokes[0].points, {e[0], e[1]}, 1.0, "leaving");
    expect_points(r.strokes[1].points, {e[2], e[3]}, 1.0, "coming back");
}

// ---- Curves --------------------------------------------------------------------

TEST(MapCurves, NegativeMarkerStepDrawsEverySecondSymbolAndNoLine)
{
    const PlotRun r = run_plot([](PlotState *s) {
        projct("MERC");
        nograf();
        grafmp(-180, 180, -180, 90, -80, 80, -80, 40);
        incmrk(-2);
        const double lon[] = {-120, -60, 0, 60, 120};
        const double lat[] = {0, 20, 0, 20, 0};
        curvmp(lon, lat, 5);
        for (int i = 0; i < 5; ++i) expect_at(s, lon[i], lat[i]);
        return 0;
    });
    const Points e = expected(r.out);
    ASSERT_EQ(e.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const Box b = ink_within(r.strokes, e[i].first - 60, e[i].second - 60, e[i].first + 60, e[i].second + 60);
        EXPECT_EQ(b.empty(), i % 2 == 1) << "point " << i + 1;
    }
    // No stroke reaches from one point towards the next.
    for (const Stroke &st : r.strokes)
        for (size_t i = 1; i < st.points.size(); ++i)
            EXPECT_LT(std::hypot(st.points[i].first - st.points[i - 1].first, st.points[i].second - st.points[i - 1].second), 60);
}

TEST(MapCurves, ThickLinesLieOnBothSidesAndWarnOncePerStroke)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        thkcrv(3);
        polcrv("SPLI");
        const double lon[] = {-100, 100};
        const double lat[] = {0, 0};
        curvmp(lon, lat, 2);
        expect_at(s, -100, 0);
        return 0;
    });
    ASSERT_EQ(r.strokes.size(), 3u) << r.out;
    const double y = expected(r.out).at(0).second;
    std::vector<double> offsets;
    for (const Stroke &st : r.strokes) offsets.push_back(std::round(st.points.at(0).second - y));
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<double>{-1, 0, 1}));
    const std::string w14 = warning(14, "Linear interpolation must be used", "curvmp");
    EXPECT_EQ(messages(r.out), w14 + w14 + w14);
}

TEST(MapCurves, RefusalsAndKeywords)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        const double v[] = {0, 1};
        curvmp(v, v, 0);
        curvmp(v, v, -3);
        mapmod("GREA");
        mapmod("XXXX");
        std::printf("mode %d\n", s->map_line_mode);
        return 0;
    });
    EXPECT_TRUE(r.strokes.empty());
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "curvmp", " 0") + warning(2, "Incorrect parameter", "curvmp", " -3") +
                         warning(2, "Incorrect parameter", "mapmod", "XXXX") + "mode 2\n");
}

// ---- Grid ----------------------------------------------------------------------

TEST(MapGrid, CurvedOnAitoffStraightOnMercator)
{
    struct GridCase {
        const char *projection;
        double ya, ye;
        size_t min_points, max_points;
    };
    const GridCase cases[] = {{"AITO", -90, 90, 180, 400}, {"MERC", -80, 80, 2, 2}};
    for (const GridCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            projct(c.projection);
            nograf();
            grafmp(-180, 180, -150, 60, c.ya, c.ye, -75, 30);
            gridmp(1, 1);
            return 0;
        });
        // Parallels -75..75 by 30 and meridians -150..150 by 60.
        const std::vector<Stroke> lines = joined_strokes(r.strokes);
        ASSERT_EQ(lines.size(), 12u) << c.projection << "\n" << r.out;
        for (const Stroke &st : lines) {
            EXPECT_GE(st.points.size(), c.min_points) << c.projection;
            EXPECT_LE(st.points.size(), c.max_points) << c.projection;
        }
    }
}

TEST(MapGrid, LinesPerLabelStepAndStepSign)
{
    // Two lines per label step (the meridians at -180 and 180 on the edges
    // included), and a step whose sign contradicts the range still ends.
    // Origins 1e12 degrees beyond the ends give the lines of their steps
    // within the range (six meridians, parallels -75 + 30 k) at once, not
    // after walking there in 3e10 steps.
    struct StepCase {
        double xstep, ystep;
        int nx, ny;
        size_t strokes;
        double xorg = -150, yorg = -60;
    };
    const StepCase cases[] = {{60, 30, 2, 2, 13 + 11},
                              {-60, -30, 1, 1, 11},
                              {60, 30, 0, 1, 5},
                              {60, 30, -1, 0, 0},
                              {60, 30, 1, 1, 6 + 6, -1e12, 1e12 + 5},
                              {-60, -30, 1, 1, 6 + 6, 1e12, -1e12 - 5}};
    for (const StepCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            projct("MERC");
            nograf();
            grafmp(-180, 180, c.xorg, c.xstep, -80, 80, c.yorg, c.ystep);
            gridmp(c.nx, c.ny);
            return 0;
        });
        EXPECT_EQ(r.strokes.size(), c.strokes) << c.xstep << " " << c.nx << " " << c.ny << "\n" << r.out;
    }
}

} // namespace
