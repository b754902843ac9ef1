// 3D curves: tubes measured through the PLY capture (facets by radius,
// mitred joints in the bisecting planes, repeated points, gaps and points
// that are not finite), symbols alone and as solids, the attribute cycles
// and legend entries against the 2D curve, colours of curv4d, the
// hidden-surface set-up by device, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "output/png_test_support.h"
#include "vexlar.h"

namespace {

// Stands for a missing coordinate in the break and counting tests, where a point holding it splits
// the curve.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a reference script measured of the PLY capture, and what the
// drawing printed.
struct Capture {
    // Starts at -1 so that a capture whose script never ran cannot pass the checks for a return
    // code of 0, which the tests make before they trust the measurements.
    int rc = -1;
    std::string out;  // warnings printed while drawing
    std::string raw;  // the script's report
    // Holds the numbers behind each key of the report. A key that occurs on several lines keeps
    // just its last line here, so repeated keys have to be counted in raw.
    std::map<std::string, std::vector<double>> values;
    // The point index is the map key and is dropped from the vector: at(1)[0] is the vertex count
    // of the ring at path point 1, [1] its distance from the plane, [2] and [3] the smallest and
    // largest distance from the point.
    std::map<int, std::vector<double>> at;  // count, plane, dmin, dmax per path point
    std::string digest, xlevels, corners;
    // A key that is missing or has too few numbers gives NaN instead of throwing. NaN equals
    // nothing and lies near nothing, so the equality, tolerance and ordering checks fail on a
    // missing measurement.
    double get(const std::string &key, int i = 0) const
    {
        const auto it = values.find(key);
        return it == values.end() || static_cast<int>(it->second.size()) <= i ? NAN : it->second[i];
    }
};

// A plot on VIRT in the 3D axis system -1..1 with a box of 2 (user and
// absolute coordinates agree), no culling; draw runs inside the PLY
// capture, and script (tube_reference.py or solid_reference.py) measures
// it with the arguments given.
Capture capture(const std::function<void()> &draw, const std::function<void()> &setup = [] {},
                const std::string &script = "tube_reference.py", const std::string &args = "")
{
    const std::string dir = make_temp_dir();
    open_unit_box3d();
    shdmod("OFF", "CULL");
    // Runs after the culling default, so a case may override it, and before plyini, so the
    // settings are in force when the capture starts. Coordinates agree with absolute ones only
    // because the box was opened first; a setup that reopens the axis system would break that.
    setup();
    plyini("STAN");
    Capture c;
    // Only what draw prints lands in out. Tests that compare out with an empty string therefore
    // check the curve call itself and not the opening or closing of the plot.
    c.out = capture_stdout(draw);
    const std::string path = dir + "/tube.ply";
    // The mesh has to be written while the plot is still open, and the script can read the file
    // only after this call. Hence the order plyfin, vxlfin, script.
    plyfin(path.c_str(), "obj");
    capture_stdout([] { vxlfin(); });
    c.raw = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR + "/tests/plot3d/" + script + " " +
                            path + " " + args,
                        &c.rc);
    std::istringstream in(c.raw);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        // These two values are single words and must stay text: a digest is compared as a whole,
        // and the corners come as a comma list such as 4,4,4,4,4,4.
        if (key == "digest" || key == "corners") {
            l >> (key == "digest" ? c.digest : c.corners);
            continue;
        }
        // Keeps the rest of the line unsplit, including the blank after the key. Expected strings
        // for xlevels therefore begin with a blank.
        if (key == "xlevels") {
            std::getline(l, c.xlevels);
            continue;
        }
        std::vector<double> v;
        double d;
        while (l >> d) v.push_back(d);
        // A line "at 1 40 0 0.19 0.35" is stored as at[1] = {40, 0, 0.19, 0.35}. An "at" line
        // without numbers has no index to file it under and goes to values with an empty vector.
        if (key == "at" && !v.empty()) c.at[static_cast<int>(v[0])] = std::vector<double>(v.begin() + 1, v.end());
        else c.values[key] = v;
    }
    return c;
}

// Builds the option that tells tube_reference.py where the path points are. The stream writes six
// significant digits, so a computed coordinate such as 0.5 cos(150 degrees) arrives as -0.433013;
// the tolerances of the plane checks have to leave room for that.
std::string path_args(const std::vector<double> &p)
{
    std::ostringstream o;
    o << "--path";
    for (double v : p) o << ' ' << v;
    return o.str();
}

// Makes curv3d draw tubes where it would draw thin lines. crvt3d draws its tubes without this
// setting, which is why its cases go with an empty setup.
void tubes_on() { shdmod("3D", "CURV"); }

// The tube of curv3d through the points (x, y, z interleaved).
std::function<void()> tube(const std::vector<double> &p)
{
    // The points are captured by value because the returned function runs later, inside the PLY
    // capture, when a temporary vector of the caller would be gone. The loop condition i + 2 <
    // size drops an incomplete triple at the end.
    return [p] {
        std::vector<double> x, y, z;
        for (size_t i = 0; i + 2 < p.size(); i += 3) x.push_back(p[i]), y.push_back(p[i + 1]), z.push_back(p[i + 2]);
        curv3d(x.data(), y.data(), z.data(), static_cast<int>(x.size()));
    };
}

// One straight segment is enough to read the facet count off the mesh. The counts expected without
// mshcrv agree with 200 times the radius, held between 8 and 40: 0.1 gives 20, 0.5 would give 100
// and stays at 40, 0.01 would give 2 and is raised to 8.
TEST(Curves3d, TubeFacetsFollowTheRadius)
{
    const double x[2] = {-0.5, 0.5}, y[2] = {0, 0}, z[2] = {0, 0};
    struct Case {
        const char *name;
        std::function<void()> setup, draw;
        int facets;
        // A value of 0 skips the distance checks, for the crvt3d case whose two ends have
        // different radii.
        double radius;  // of the end rings
    };
    // Returns a setup function and does not apply the radius itself, so it can stand in the table;
    // the mshcrv cases call the result at once, as in radius(0.5)(), and then add their own
    // setting.
    const auto radius = [](double r) {
        return [r] {
            tubes_on();
            thkc3d(r);
        };
    };
    const auto curve = [&] { curv3d(x, y, z, 2); };
    // The mshcrv cases use radius 0.5, whose own count would be 40, so that 12 and 3600 can only
    // come from the setting. The huge request also shows that the count is cut off before any mesh
    // is sized by it.
    const Case cases[] = {
        {"radius 0.04", radius(0.04), curve, 8, 0.04},
        {"radius 0.1", radius(0.1), curve, 20, 0.1},
        {"radius 0.5", radius(0.5), curve, 40, 0.5},
        {"default radius", tubes_on, curve, 8, 0.04},
        {"a thin tube has 8", radius(0.01), curve, 8, 0.01},
        {"mshcrv", [&] { radius(0.5)(); mshcrv(12); }, curve, 12, 0.5},
        {"mshcrv beyond the limit", [&] { radius(0.5)(); mshcrv(2000000000); }, curve, 3600, 0.5},
        {"crvt3d counts by the largest radius", [] {},
         [&] {
             // The second radius is negative and counts by its magnitude: 0.15 gives 30 facets,
             // where 0.05 alone would give 10.
             const double r[2] = {0.05, -0.15};
             const int c[2] = {-1, -1};
             crvt3d(x, y, z, r, c, 2);
         },
         30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture m = capture(c.draw, c.setup, "tube_reference.py", path_args({-0.5, 0, 0, 0.5, 0, 0}));
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.out, "");
        // Each facet is one four-sided face running from ring to ring, and the ends carry no caps.
        // With 8 facets that makes 8 faces, two rings of 8 vertices and 8 open edges at each end,
        // 16 in all.
        EXPECT_EQ(m.get("faces"), c.facets) << m.raw;
        EXPECT_EQ(m.get("vertices"), 2 * c.facets) << m.raw;
        EXPECT_EQ(m.get("boundary"), 2 * c.facets) << "two open ends";
        EXPECT_EQ(m.get("degenerate"), 0);
        for (int end : {0, 1}) {
            ASSERT_EQ(m.at.count(end), 1u) << m.raw;
            EXPECT_EQ(m.at.at(end)[0], c.facets);
            EXPECT_LT(m.at.at(end)[1], 1e-6) << "rings stand square on the axis";
            if (c.radius > 0) {
                EXPECT_NEAR(m.at.at(end)[2], c.radius, 1e-6);
                EXPECT_NEAR(m.at.at(end)[3], c.radius, 1e-6);
            }
        }
    }
}

TEST(Curves3d, JointsLieInTheBisectingPlanes)
{
    // Two truncated cones of equal length, 0.1 growing to 0.2 and back.
    const std::vector<double> bend = {-0.5, 0, 0, 0, 0, 0, 0, 0.5, 0};
    // The largest radius, 0.2, sets 40 facets for both cones, so two segments give 80 faces. Three
    // rings of 40 make 120 vertices; separate rings on either side of the joint would make 160.
    // The turn is 90 degrees with the joint at the origin, which puts the bisecting plane at x + y
    // = 0.
    const Capture cones = capture(
        [] {
            const double x[3] = {-0.5, 0, 0}, y[3] = {0, 0, 0.5}, z[3] = {0, 0, 0}, r[3] = {0.1, 0.2, 0.1};
            const int c[3] = {-1, -1, -1};
            crvt3d(x, y, z, r, c, 3);
        },
        [] {}, "tube_reference.py", path_args(bend));
    ASSERT_EQ(cones.rc, 0) << cones.raw;
    EXPECT_EQ(cones.get("faces"), 80) << cones.raw;
    EXPECT_EQ(cones.get("vertices"), 120) << "the joint ring is shared";
    EXPECT_EQ(cones.get("components"), 1);
    EXPECT_EQ(cones.get("boundary"), 80) << "open only at the two ends";
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(cones.at.count(i), 1u) << cones.raw;
        EXPECT_EQ(cones.at.at(i)[0], 40) << "point " << i;
        EXPECT_LT(cones.at.at(i)[1], 1e-6) << "point " << i;
    }
    EXPECT_NEAR(cones.at.at(0)[2], 0.1, 1e-6);
    EXPECT_NEAR(cones.at.at(2)[3], 0.1, 1e-6);
    // The generator at cos(a) y + sin(a) z, growing by 0.1 over 0.5,
    // meets the plane x + y = 0 at sqrt(1 + cos^2 a) / (5 + cos a) from the
    // joint: sqrt(2) / 4 outside the bend, sqrt(1.04) / 5.2 at least.
    EXPECT_NEAR(cones.at.at(1)[3], std::sqrt(2.0) / 4, 1e-6);
    // The distance is smallest at cos a = 0.2, where it is sqrt(1.04) / 5.2, about 0.196. No ring
    // vertex needs to stand at exactly that angle, so this is a lower bound and not an equality.
    EXPECT_GE(cones.at.at(1)[2], std::sqrt(1.04) / 5.2 - 1e-6);
    // Generators with cos a between 0 and about 0.417 meet the plane nearer than the nominal
    // radius. With 40 facets, 9 degrees apart, some vertex falls into that range, so a ring that
    // merely kept radius 0.2 would fail here.
    EXPECT_LT(cones.at.at(1)[2], 0.2);

    // A tube of constant radius through points that do not lie in one
    // plane: the frames of its segments must not twist against each other.
    const std::vector<double> skew = {-0.6, -0.5, -0.4, 0, -0.3, 0.1, 0.2, 0.4, -0.2, 0.6, 0.5, 0.5};
    // Radius 0.05 gives 10 facets, so three segments make 30 faces and the two open ends 20 edges.
    // If neighbouring segments numbered their corners from different directions, the shared rings
    // would not close and the components or boundary edges would rise.
    const Capture twisted = capture(tube(skew), [] { tubes_on(); thkc3d(0.05); }, "tube_reference.py",
                                    path_args(skew));
    ASSERT_EQ(twisted.rc, 0) << twisted.raw;
    EXPECT_EQ(twisted.get("faces"), 30);
    EXPECT_EQ(twisted.get("components"), 1);
    EXPECT_EQ(twisted.get("boundary"), 20);
    EXPECT_EQ(twisted.get("degenerate"), 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(twisted.at.count(i), 1u) << twisted.raw;
        EXPECT_EQ(twisted.at.at(i)[0], 10) << "point " << i;
        EXPECT_LT(twisted.at.at(i)[1], 1e-5) << "point " << i << "\n" << twisted.raw;
        // A slanted cut through a round tube is an ellipse whose short half axis is the radius, so
        // a mitred corner may lie farther from the point than 0.05 but not nearer.
        EXPECT_GE(twisted.at.at(i)[2], 0.05 - 1e-6) << "point " << i;
    }
}

// The same bend is drawn once plainly, once with its middle point doubled and once with each of
// its three points doubled. A zero-length segment treated like any other would add 10 faces
// without area and leave the joint without a direction, so the mesh has to match the plain one
// down to its digest.
TEST(Curves3d, RepeatedPointsLeaveNoEmptySegment)
{
    const auto setup = [] { tubes_on(); thkc3d(0.05); };
    const std::vector<double> bend = {-0.5, 0, 0, 0, 0, 0, 0, 0.5, 0.2};
    const std::vector<double> doubled = {-0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.2};
    const std::vector<double> tripled = {-0.5, 0, 0, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.2, 0, 0.5, 0.2};
    const Capture once = capture(tube(bend), setup);
    ASSERT_EQ(once.rc, 0) << once.raw;
    EXPECT_EQ(once.get("faces"), 20);
    for (const auto &p : {doubled, tripled}) {
        const Capture m = capture(tube(p), setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), 20) << m.raw;
        EXPECT_EQ(m.get("degenerate"), 0);
        EXPECT_EQ(m.get("components"), 1) << "the joint is not broken";
        EXPECT_EQ(m.digest, once.digest) << "the same mitred joint";
    }
}

// The length of a mitre grows without bound as the curve folds back: at radius 0.05 its reach is
// 0.05 / cos(turn / 2), about 0.07 at 90 degrees, 0.19 at 150, 0.29 at 160 and 5.7 at 179. The
// cases stand close on both sides of the switch to square ends, which must lie between 150 and 160
// degrees.
TEST(Curves3d, SharpTurnsEndSquareInsteadOfSpiking)
{
    const auto setup = [] { tubes_on(); thkc3d(0.05); };
    struct Case {
        const char *name;
        double angle;  // degrees the curve turns at the middle point
        bool mitred;
    };
    const Case cases[] = {{"right angle", 90, true}, {"150 degrees", 150, true}, {"160 degrees", 160, false},
                          {"turning back", 179, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.angle * std::acos(-1.0) / 180;
        // The first segment runs along +X into the origin, so the angle between +X and the last
        // point is the turn itself: 0 would go straight on and 180 straight back.
        const std::vector<double> p = {-0.5, 0, 0, 0, 0, 0, 0.5 * std::cos(a), 0.5 * std::sin(a), 0};
        const Capture m = capture(tube(p), setup, "tube_reference.py", path_args(p));
        ASSERT_EQ(m.rc, 0) << m.raw;
        ASSERT_EQ(m.at.count(1), 1u) << m.raw;
        EXPECT_EQ(m.get("faces"), 20);
        // A mitre shares one ring in the bisecting plane, reaching out to
        // r / cos(turn / 2) at most; square ends keep a ring each (meeting
        // only where they cross), every corner one radius from the joint.
        if (c.mitred) {
            // Three rings of 10 vertices, the middle one shared by both segments.
            EXPECT_EQ(m.get("vertices"), 30) << m.raw;
            EXPECT_LT(m.at.at(1)[1], 1e-6);
            EXPECT_GT(m.at.at(1)[3], 0.05 + 1e-3);
            EXPECT_LE(m.at.at(1)[3], 0.05 / std::cos(a / 2) + 1e-6);
        } else {
            // Four separate rings would have 40 vertices, 20 of them at the joint. The two square
            // rings there cross in two places, and corners that coincide may be merged, so up to
            // two fewer are accepted.
            EXPECT_GE(m.get("vertices"), 38) << m.raw;
            EXPECT_GE(m.at.at(1)[0], 18);
            EXPECT_NEAR(m.at.at(1)[2], 0.05, 1e-6);
            EXPECT_NEAR(m.at.at(1)[3], 0.05, 1e-6);
        }
    }
}

TEST(Curves3d, TubesFollowTheUserTransformationAndStayWhole)
{
    const auto setup = [] { tubes_on(); thkc3d(0.05); };
    const std::vector<double> p = {-0.5, 0, 0, 0, 0.2, 0.1, 0.4, 0.3, -0.2};
    // The points of p moved by (0.2, 0.1, 0), the shift that tr3shf applies in the second capture.
    // Equal digests mean that the tube is built from transformed points and comes out as if drawn
    // there directly.
    const std::vector<double> shifted = {-0.3, 0.1, 0, 0.2, 0.3, 0.1, 0.6, 0.4, -0.2};
    const Capture plain = capture(tube(p), setup);
    const Capture moved = capture(tube(p), [&] { setup(); tr3shf(0.2, 0.1, 0); });
    const Capture there = capture(tube(shifted), setup);
    ASSERT_EQ(moved.rc, 0) << moved.raw;
    EXPECT_EQ(moved.digest, there.digest) << "the user transformation moves the tube";
    // The object rotation turns a solid about its own centre; a tube turned
    // segment by segment about their middles would fall apart at every
    // joint, so curves do not take it.
    const Capture turned = capture(tube(p), [&] { setup(); rot3d(30, 20, 0); });
    EXPECT_EQ(turned.get("components"), 1) << turned.raw;
    EXPECT_EQ(turned.get("boundary"), 20);
    // The digest equals that of the unrotated tube, so rot3d has no effect at all on the curve and
    // not merely none on its joints.
    EXPECT_EQ(turned.digest, plain.digest);
}

// Each case leaves two separate segments of radius 0.05. That makes 2 times 10 faces and four open
// rings of 10 edges, or 40 boundary edges.
TEST(Curves3d, GapsAndPointsThatAreNotFiniteSplitTheTube)
{
    // Square open ends on both sides of the break: every vertex stands on
    // one of the four end planes x = -0.8, -0.4, 0.4, 0.8, also where the
    // curve turns across the gap.
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::vector<double> points;
    };
    // The limit in each gap case lies between the step that must break and those that must hold:
    // in X the steps are 0.4, 0.8 and 0.4 against 0.5, in Z they are 0, 0.5 and 0 against 0.3. The
    // cases with a bad point set no gap, so the point alone has to split the tube.
    const Case cases[] = {
        {"gap in X", [] { gapsiz(0.5, "X"); }, {-0.8, 0, 0, -0.4, 0, 0, 0.4, 0.4, 0, 0.8, 0.4, 0}},
        {"gap in Z", [] { gapsiz(0.3, "Z"); }, {-0.8, 0, 0, -0.4, 0, 0, 0.4, 0, 0.5, 0.8, 0, 0.5}},
        {"NaN point", [] {}, {-0.8, 0, 0, -0.4, 0, 0, kNaN, 0, 0, 0.4, 0.4, 0, 0.8, 0.4, 0}},
        {"infinite point", [] {}, {-0.8, 0, 0, -0.4, 0, 0, 0.1, HUGE_VAL, 0, 0.4, 0.4, 0, 0.8, 0.4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture m = capture(tube(c.points), [&] { tubes_on(); thkc3d(0.05); c.setup(); });
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), 20) << m.raw;
        EXPECT_EQ(m.get("components"), 2);
        EXPECT_EQ(m.get("boundary"), 40) << "four open ends";
        // A mitre towards the other side of the break would tilt an inner ring and add further X
        // values to this list. The leading blank belongs to the stored text.
        EXPECT_EQ(m.xlevels, " -0.800000 -0.400000 0.400000 0.800000");
    }
}

// Here the curve is a thin line, so the break shows in the number of strokes and their points. In
// the gap case the steps are 0.2, 0.6, 0.2 and 0.2 against a limit of 0.3: two points before the
// break and three after it.
TEST(Curves3d, LinesBreakAtGapsAndPointsThatAreNotFinite)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::vector<double> x;
        std::vector<size_t> points;  // of each stroke
    };
    const Case cases[] = {
        {"whole", [] {}, {-0.6, -0.2, 0.2, 0.6}, {4}},
        {"NaN point", [] {}, {-0.6, -0.2, kNaN, 0.2, 0.6}, {2, 2}},
        {"NaN point counted", [] { nancrv("ON"); }, {-0.6, -0.2, kNaN, 0.2, 0.6}, {2, 2}},
        {"gap", [] { gapsiz(0.3, "X"); }, {-0.6, -0.4, 0.2, 0.4, 0.6}, {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = run_plot([&](PlotState *) {
            // Without the axis graphics the recorded strokes are those of the curve, so the list
            // of point counts can be compared as a whole.
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            c.setup();
            const std::vector<double> y(c.x.size(), 0.1), z(c.x.size(), 0.2);
            curv3d(c.x.data(), y.data(), z.data(), static_cast<int>(c.x.size()));
            return 0;
        });
        EXPECT_EQ(r.out, "");
        std::vector<size_t> points;
        for (const Stroke &st : r.strokes) points.push_back(st.points.size());
        EXPECT_EQ(points, c.points);
    }
}

TEST(Curves3d, NaNPointsAreCountedWhileNaNHandlingIsOn)
{
    // Two points are bad, one through its X and one through its Y, so the count expected is of
    // points with a NaN in any of the arrays tested and not of one coordinate.
    const double x[4] = {-0.5, kNaN, 0.2, 0.5}, y[4] = {0, 0, kNaN, 0}, z[4] = {0, 0, 0, 0}, w[4] = {1, 2, 3, 4};
    const double r[4] = {0.1, 0.1, 0.1, 0.1};
    const int c[4] = {-1, -1, -1, -1};
    struct Case {
        const char *name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"curv3d", [&] { curv3d(x, y, z, 4); }},
        {"crvt3d", [&] { crvt3d(x, y, z, r, c, 4); }},
        {"curv4d", [&] { curv4d(x, y, z, w, 4); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (const bool on : {false, true}) {
            const PlotRun run = run_plot([&](PlotState *s) {
                nograf();
                graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
                if (on) nancrv("ON");
                // The counter is read before and after the call, so the result does not depend on
                // what opening the plot may have counted.
                const int before = s->msg_nan_count;
                k.call();
                std::printf("nan %d\n", s->msg_nan_count - before);
                return 0;
            });
            EXPECT_EQ(run.out, on ? "nan 2\n" : "nan 0\n");
        }
    }
}

TEST(Curves3d, NegativeMarkerStepDrawsSymbolsAlone)
{
    // 2D symbols on the text metafile, and the line between the two
    // points only when it is drawn.
    for (const int step : {-1, 1}) {
        SCOPED_TRACE(step);
        const PlotRun r = run_plot([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            incmrk(step);
            marker(3);
            const double x[2] = {-0.6, 0.6}, y[2] = {0, 0}, z[2] = {0, 0};
            curv3d(x, y, z, 2);
            // Prints the projected ends in the order of the points, so that the strokes can be
            // looked up in plot coordinates without assuming a view.
            for (const double e : {-0.6, 0.6}) {
                double xp, yp;
                abs3pt(e, 0, 0, &xp, &yp);
                std::printf("%.6f %.6f\n", xp, yp);
            }
            return 0;
        });
        double ax, ay, bx, by;
        std::istringstream(r.out) >> ax >> ay >> bx >> by;
        // With step 1 the connecting line is expected once, with step -1 not at all. The line also
        // passes through both symbols, which is why the counts below go from 2 to 3.
        EXPECT_EQ(count_segment(r.strokes, ax, ay, bx, by, 1.0), step > 0 ? 1 : 0) << r.out;
        // The cross of symbol 3 at each point: two strokes through it.
        EXPECT_EQ(count_through(r.strokes, ax, ay, 20.0), step > 0 ? 3 : 2);
        EXPECT_EQ(count_through(r.strokes, bx, by, 20.0), step > 0 ? 3 : 2);
    }
    // 3D symbols are solids: symbol 0 is a cube of the 3D symbol size, and
    // neither a line nor a tube comes with them.
    const Capture cube = capture(
        [] {
            const double x[1] = {0.1}, y[1] = {-0.1}, z[1] = {0.2};
            curv3d(x, y, z, 1);
        },
        [] {
            // Tubes are switched on as well, to show that a negative step suppresses them too. The
            // cube of edge 0.3 must have volume 0.027 and nothing else may add to its 6 faces.
            incmrk(-1);
            shdmod("3D", "SYMB");
            tubes_on();
            hsym3d(0.3);
        },
        "solid_reference.py");
    ASSERT_EQ(cube.rc, 0) << cube.raw;
    EXPECT_EQ(cube.get("faces"), 6) << cube.raw;
    EXPECT_EQ(cube.corners, "4,4,4,4,4,4");
    EXPECT_NEAR(cube.get("volume"), 0.027, 1e-6);
    EXPECT_NEAR(cube.get("edges", 0), 0.3, 1e-6);
    EXPECT_NEAR(cube.get("edges", 1), 0.3, 1e-6);
    const Capture three = capture(
        [] {
            const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.3, 0}, z[3] = {0, 0, 0.2};
            curv3d(x, y, z, 3);
        },
        [] {
            incmrk(-1);
            shdmod("3D", "SYMB");
            hsym3d(0.1);
        },
        "tube_reference.py");
    // One cube of 6 faces per point and no tube between them: 3 times 6 faces in three unconnected
    // parts.
    EXPECT_EQ(three.get("faces"), 18) << three.raw;
    EXPECT_EQ(three.get("components"), 3);
}

// The attribute state after each curve, the legend entries and the stroke
// colours of a run, as text to compare.
std::string cycle_report(bool three_d)
{
    const PlotRun r = run_plot([&](PlotState *s) {
        nograf();
        if (three_d) graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        else graf(-1, 1, -1, 1, -1, 1, -1, 1);
        chncrv("BOTH");
        // The cycle moves on after every second curve. The five curves below fall into the groups
        // 0-1, 2-3 and 4, which take the colours 20, 40 and 60 and give three legend entries.
        inccrv(2);
        incmrk(1);
        clrcyc(1, 20);
        clrcyc(2, 40);
        clrcyc(3, 60);
        lincyc(2, 3);
        // A current colour outside the cycle shows in the report whether the curve puts it back
        // after drawing in a cycle colour.
        setclr(77);
        std::ostringstream o;
        for (int k = 0; k < 5; ++k) {
            const double x[2] = {-0.5, 0.5}, y[2] = {0.1 * k, 0.1 * k}, z[2] = {0, 0};
            if (three_d) curv3d(x, y, z, 2);
            else curve(x, y, 2);
            o << "curve " << k << ": pos " << s->curve_cycle_pos << " symbol " << s->curve_symbol << " legend "
              << s->curve_legend_number << " stored " << s->legend_stored_count << " colour " << s->colour_current
              << " style " << s->line_style << " pending " << s->curve_legend_pending << "\n";
        }
        for (int e = 0; e < s->legend_stored_count; ++e)
            o << "entry " << e << ": colour " << s->legend_entry_colour[e] << " style "
              << s->legend_entry_line_style[e] << " symbol " << s->legend_entry_symbol[e] << " area "
              << s->legend_entry_is_area << "\n";
        std::fputs(o.str().c_str(), stdout);
        return 0;
    });
    std::string colours;
    // Successive strokes of one colour are reported once, so the text does not depend on how many
    // strokes a curve or symbol takes. The start value lies outside the colours used, so the first
    // stroke is recorded.
    int last = -2;
    for (const Stroke &st : r.strokes)
        if (st.colour != last) colours += " " + std::to_string(last = st.colour);
    return r.out + "strokes" + colours + "\n";
}

TEST(Curves3d, AttributeCyclesAndLegendMatchTheTwoDimensionalCurve)
{
    const std::string flat = cycle_report(false), solid = cycle_report(true);
    EXPECT_EQ(solid, flat);
    // Not the same by doing nothing: three intervals, three entries, and
    // the cycle colours on the strokes.
    EXPECT_NE(flat.find("curve 4: pos 3 symbol 2 legend 3 stored 3 colour 77 style 0"), std::string::npos) << flat;
    // The second cycle step pairs colour 40 with line style 3, so this entry shows that
    // chncrv("BOTH") moves colour and style together.
    EXPECT_NE(flat.find("entry 1: colour 40 style 3"), std::string::npos) << flat;
    EXPECT_NE(flat.find("strokes 20 40 60"), std::string::npos) << flat;
}

TEST(Curves3d, Curv4dColoursByTheFourthValue)
{
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.2, 0}, z[3] = {0, 0, 0.3};
    const auto symbols = [] { hsym3d(0.1); };
    // Equal values leave a range of zero width, which has to give one valid colour; the rising
    // ones spread over the range and must give three.
    const double equal[3] = {5, 5, 5}, rising[3] = {0, 0.5, 1};
    const Capture same = capture([&] { curv4d(x, y, z, equal, 3); }, symbols, "solid_reference.py");
    const Capture spread = capture([&] { curv4d(x, y, z, rising, 3); }, symbols, "solid_reference.py");
    ASSERT_EQ(same.rc, 0) << same.raw;
    ASSERT_EQ(spread.rc, 0) << spread.raw;
    // Cubes on both sides of every face: AUTO shows the insides too.
    EXPECT_EQ(same.get("faces"), 36) << same.raw;
    // solid_reference prints one line per distinct vertex colour.
    const auto colours = [](const Capture &c) {
        // Counts in the raw report, because the map of values keeps only the last of several lines
        // with the same key.
        int count = 0;
        std::istringstream in(c.raw);
        std::string line;
        while (std::getline(in, line)) count += line.rfind("colour ", 0) == 0;
        return count;
    };
    EXPECT_EQ(colours(same), 1) << same.raw;
    EXPECT_EQ(colours(spread), 3) << spread.raw;
    // The single colour is that of the lowest value.
    EXPECT_EQ(same.get("first", 0), spread.get("first", 0));
    EXPECT_EQ(same.get("first", 1), spread.get("first", 1));
    EXPECT_EQ(same.get("first", 2), spread.get("first", 2));
    // Packs the three channels into one number, so the colours count as different if any channel
    // differs; a check per channel would fail on two colours that share one.
    EXPECT_NE(spread.get("first", 0) * 65536 + spread.get("first", 1) * 256 + spread.get("first", 2),
              spread.get("last", 0) * 65536 + spread.get("last", 1) * 256 + spread.get("last", 2));
}

TEST(Curves3d, SegmentColoursOfCrvt3d)
{
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.3, 0}, z[3] = {0, 0, 0.2}, r[3] = {0.1, 0.1, 0.1};
    // The colour of a single segment drawn in colour c.
    const auto alone = [&](int c) {
        // Passing two points draws the first segment by itself. Both ends have colour c, so the
        // capture gives the reference shade for that index whichever end the routine reads.
        const int colours[2] = {c, c};
        return capture([&] { crvt3d(x, y, z, r, colours, 2); }, [] { setclr(50); }, "solid_reference.py");
    };
    const Capture current = alone(50), other = alone(200);
    // Segment k takes the colour of its first point: -1 resolves to the current colour 50, the
    // second segment is 200, and the final 0 must appear nowhere. Radius 0.1 gives 20 facets, so
    // the two segments have 40 faces.
    const int colours[3] = {-1, 200, 0};
    const Capture both = capture([&] { crvt3d(x, y, z, r, colours, 3); }, [] { setclr(50); }, "solid_reference.py");
    ASSERT_EQ(both.rc, 0) << both.raw;
    EXPECT_EQ(both.get("faces"), 40);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(both.get("first", k), current.get("first", k)) << "-1 is the colour current at the call";
        EXPECT_EQ(both.get("last", k), other.get("last", k)) << "the last point's colour is not used";
    }
    EXPECT_NE(current.get("first", 0) * 65536 + current.get("first", 1) * 256 + current.get("first", 2),
              other.get("first", 0) * 65536 + other.get("first", 1) * 256 + other.get("first", 2));
}

// The settings the 3D curves change while they draw.
struct Settings {
    // The order of the fields matters, because settings() fills them by position. A setting added
    // here also needs a line in operator== and in settings(), otherwise the comparison passes over
    // it.
    int colour, style, sides, mesh, internal, check;
    long long pattern;
    // Front material in 0 to 2, back material in 3 to 5.
    double diffuse[6];
    // The diffuse values are compared exactly on purpose: a routine that saves and restores them
    // gives back the same bits, and a recomputed value that is merely close counts as changed.
    bool operator==(const Settings &o) const
    {
        for (int k = 0; k < 6; ++k)
            if (diffuse[k] != o.diffuse[k]) return false;
        return colour == o.colour && style == o.style && sides == o.sides && mesh == o.mesh &&
               internal == o.internal && check == o.check && pattern == o.pattern;
    }
};

Settings settings(const PlotState *s)
{
    Settings t{s->colour_current, s->line_style, s->surface_visible_sides, s->surface_mesh_colour[0],
               s->coord_internal_flag, s->curve_check_points, static_cast<long long>(s->pattern_current), {}};
    for (int k = 0; k < 3; ++k) {
        t.diffuse[k] = s->light_material_diffuse[k];
        t.diffuse[3 + k] = s->light_material_diffuse_back[k];
    }
    return t;
}

// The cases cover the different ways through the routines: tubes, lines, both sides, lit and
// unlit, outlines, and smooth shading. Each way changes other settings while drawing and has to
// undo its own.
TEST(Curves3d, SettingsComeBackAfterTheCall)
{
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.3, 0}, z[3] = {0, 0, 0.2}, r[3] = {0.1, 0.2, 0.1},
                 w[3] = {1, 2, 3};
    const int c[3] = {30, 90, 200};
    struct Case {
        const char *name;
        std::function<void()> setup, call;
    };
    const Case cases[] = {
        {"curv3d tubes and 3D symbols, lit",
         [] { light("ON"); tubes_on(); shdmod("3D", "SYMB"); incmrk(1); chncrv("BOTH"); mrkclr(7); },
         [&] { curv3d(x, y, z, 3); }},
        {"curv3d lines with symbols", [] { incmrk(2); chncrv("LINE"); lintyp(4); }, [&] { curv3d(x, y, z, 3); }},
        {"crvt3d lit, both sides", [] { light("ON"); survis("BOTH"); }, [&] { crvt3d(x, y, z, r, c, 3); }},
        {"crvt3d unlit, outlines", [] { surmsh("ON"); }, [&] { crvt3d(x, y, z, r, c, 3); }},
        {"curv4d lit", [] { light("ON"); }, [&] { curv4d(x, y, z, w, 3); }},
        {"curv4d smooth in a z-buffer", [] { shdmod("SMOOTH", "SURFACE"); }, [&] { curv4d(x, y, z, w, 3); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const PlotRun run = run_plot(
            [&](PlotState *s) {
                nograf();
                graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
                // Colour and pattern are set to chosen values first, so that a routine which
                // resets them to fixed ones instead of restoring them is noticed.
                setclr(150);
                shdpat(3);
                k.setup();
                // Taken after the setup of the case, since those settings are the state the call
                // must return to. The two flags printed with the result show that neither a
                // z-buffer nor a depth sort stays open.
                const Settings before = settings(s);
                k.call();
                std::printf("%s %d %d\n", settings(s) == before ? "same" : "changed", s->zbuf_active,
                            s->depth_sort_active);
                return 0;
            },
            "PNG");
        EXPECT_EQ(run.out, "same 0 0\n");
    }
}

// Only the combination of tubes and smooth shading needs a pixel buffer. The table therefore
// varies one of the two at a time: lines with smooth shading and tubes with flat shading must pass
// without a warning on vector devices.
TEST(Curves3d, SmoothTubesNeedARasterPicture)
{
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.3, 0}, z[3] = {0, 0, 0.2};
    const std::string w40 = warning(40, "File format and output device are incompatible", "curv3d");
    struct Case {
        const char *device;
        bool tubes, smooth;
        std::string out;
        bool page_raster;  // PostScript: the z-buffer's image
    };
    const Case cases[] = {
        {"VXMF", true, true, w40, false},
        {"HPGL", true, true, w40, false},
        {"SVG", true, true, w40, false},
        {"VXMF", false, true, "", false},  // thin lines draw on every device
        {"SVG", true, false, "", false},   // flat tubes too
        {"PS", true, true, "zbuffer 0\n", true},
        {"PS", true, false, "zbuffer 0\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.tubes ? " tubes" : " lines") + (c.smooth ? " smooth" : " flat"));
        const PlotRun r = run_plot(
            [&](PlotState *s) {
                nograf();
                graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
                if (c.tubes) tubes_on();
                if (c.smooth) shdmod("SMOOTH", "SURFACE");
                curv3d(x, y, z, 3);
                // The buffer must be closed again once its image is on the page, so 0 is expected
                // for the smooth case too. Whether it was used at all shows in the file, by the
                // image dictionary looked for below.
                if (std::string(c.device) == "PS") std::printf("zbuffer %d\n", s->zbuf_active);
                return 0;
            },
            c.device);
        EXPECT_EQ(r.out, c.out);
        if (std::string(c.device) == "PS")
            EXPECT_EQ(r.file.find("/ImageType") != std::string::npos, c.page_raster);
        // An empty output alone would also result from a call that silently draws nothing, so the
        // strokes are checked too.
        if (std::string(c.device) == "VXMF" && !c.tubes) EXPECT_FALSE(r.strokes.empty());
    }
}

// Each refusal must print its one warning and leave the drawing as it was. The least number of
// points differs: curv3d refuses 0 but accepts a single point, which can carry a symbol, while
// crvt3d refuses 1 because a tube needs a segment.
TEST(Curves3d, Refusals)
{
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {0, 0.3, 0}, z[3] = {0, 0, 0.2}, w[3] = {1, 2, 3};
    const double r[3] = {0.1, 0.1, 0.1}, neg[3] = {-1, 1, 2};
    const int c[3] = {-1, -1, -1};
    const std::string w2 = "Incorrect parameter";
    struct Case {
        const char *name;
        std::function<void()> setup, call;
        std::string out;
    };
    const Case cases[] = {
        {"curv3d n 0", tubes_on, [&] { curv3d(x, y, z, 0); }, warning(2, w2.c_str(), "curv3d", " 0")},
        {"crvt3d n 1", [] {}, [&] { crvt3d(x, y, z, r, c, 1); }, warning(2, w2.c_str(), "crvt3d", " 1")},
        {"curv4d n -1", [] {}, [&] { curv4d(x, y, z, w, -1); }, warning(2, w2.c_str(), "curv4d", " -1")},
        {"crvt3d without colours", [] {}, [&] { crvt3d(x, y, z, r, nullptr, 3); },
         warning(2, w2.c_str(), "crvt3d", " 3")},
        {"log axis", [] { tubes_on(); },
         [&] {
             // The scaling has to be set before the axis system is opened, so the one already open
             // is closed and built again. The first X value, -1, has no logarithm.
             endgrf();
             axsscl("LOG", "X");
             graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
             curv3d(neg, y, z, 3);
         },
         warning(27, "Non positive values for log scaling", "curv3d")},
        {"smooth crvt3d on a vector file", [] { shdmod("SMOOTH", "SURFACE"); }, [&] { crvt3d(x, y, z, r, c, 3); },
         warning(40, "File format and output device are incompatible", "crvt3d")},
        {"smooth curv4d", [] { shdmod("SMOOTH", "SURFACE"); }, [&] { curv4d(x, y, z, w, 3); },
         warning(40, "File format and output device are incompatible", "curv4d")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The same plot without the curve. Comparing stroke counts with it shows that nothing was
        // drawn, without assuming that an empty axis system records no strokes.
        const PlotRun base = run_plot([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            return 0;
        });
        const PlotRun run = run_plot([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            k.setup();
            k.call();
            return 0;
        });
        EXPECT_EQ(run.out, k.out);
        EXPECT_EQ(run.strokes.size(), base.strokes.size()) << "nothing drawn";
    }
    // Outside a 3D axis system: the level guard in 2D, warning 35 in the
    // colour-bar system of level 3.
    const PlotRun flat = run_plot([&](PlotState *) {
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        curv3d(x, y, z, 3);
        return 0;
    });
    EXPECT_EQ(flat.out, warning(3, "Incorrect level", "curv3d", " 2"));
    // The colour-bar system passes the level guard, so each routine has to notice by itself that
    // the axes are not those of graf3d.
    const PlotRun bar = run_plot([&](PlotState *) {
        nograf();
        graf3(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        curv3d(x, y, z, 3);
        crvt3d(x, y, z, r, c, 3);
        curv4d(x, y, z, w, 3);
        return 0;
    });
    EXPECT_EQ(bar.out, warning(35, "Confusion of graf3d and graf3", "curv3d") +
                           warning(35, "Confusion of graf3d and graf3", "crvt3d") +
                           warning(35, "Confusion of graf3d and graf3", "curv4d"));
    // Other interpolations: warning 14, and straight lines all the same.
    const PlotRun spline = run_plot([&](PlotState *) {
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        polcrv("SPLI");
        curv3d(x, y, z, 3);
        return 0;
    });
    EXPECT_EQ(spline.out, warning(14, "Linear interpolation must be used", "curv3d"));
    // The three points arrive as one stroke with no points in between; an interpolated curve would
    // have more. The assertion on the size protects the access to the first stroke.
    ASSERT_EQ(spline.strokes.size(), 1u);
    EXPECT_EQ(spline.strokes[0].points.size(), 3u);
}

} // namespace
