// Contours of triangulated data: tripts against matplotlib's tricontour
// on a triangulation of scattered points, the worked figures of levels
// through vertices and edges, the overflow rules and refusals, and what
// contri draws in segment and line mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "fields/raster_probe.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Points with values and triangles, point numbers from 1.
struct Mesh {
    std::vector<double> x, y, z;
    std::vector<int> i1, i2, i3;
    int n() const { return static_cast<int>(x.size()); }
    int ntri() const { return static_cast<int>(i1.size()); }
};

using Line = std::vector<std::pair<double, double>>;

// The result of one tripts call: the line count, the point count of each line, the lines cut out
// of the packed point arrays, and the captured messages.
struct Lines {
    // A value tripts is not expected to leave behind: if the count were not set, the splitting
    // loop would run zero times and the tests on the count would fail.
    int nlins = -1;
    std::vector<int> iray;
    std::vector<Line> lines;
    std::string out;
};

// Runs tripts with the given capacities and splits its packed output into one point list per line.
// Both output arrays get one slot more than the capacity passed, so a write just past the end
// changes a marker value instead of foreign memory.
Lines points_of(const Mesh &m, double zlev, int maxpts = 100000, int maxray = 1000)
{
    Lines r;
    // The marker -99 lies outside the coordinates of the meshes used here. A capacity of 0 still
    // leaves one element, the marker itself.
    std::vector<double> xp(static_cast<std::size_t>(std::max(maxpts, 0)) + 1, -99), yp(xp.size(), -99);
    r.iray.assign(static_cast<std::size_t>(std::max(maxray, 0)) + 1, -7);
    r.out = capture_stdout([&] {
        tripts(m.x.data(), m.y.data(), m.z.data(), m.n(), m.i1.data(), m.i2.data(), m.i3.data(), m.ntri(), zlev,
               xp.data(), yp.data(), maxpts, r.iray.data(), maxray, &r.nlins);
    });
    // Nothing beyond the capacities.
    EXPECT_EQ(xp[static_cast<std::size_t>(std::max(maxpts, 0))], -99);
    EXPECT_EQ(r.iray[static_cast<std::size_t>(std::max(maxray, 0))], -7);
    std::size_t k = 0;
    // The points of all lines lie one after another, so k runs on across lines while iray[l] says
    // where each one ends. After an overflow iray holds the full count, so k must also stop at the
    // capacity: with maxpts 2 and iray[0] = 3, the line gets two points and the marker is not
    // taken as a third.
    for (int l = 0; l < r.nlins; ++l) {
        Line line;
        for (int p = 0; p < r.iray[l] && k < static_cast<std::size_t>(std::max(maxpts, 0)); ++p, ++k)
            line.push_back({xp[k], yp[k]});
        r.lines.push_back(line);
    }
    return r;
}

// Random points in [0, 6]^2, triangulated by triang, with the smooth values sin(x) cos(y). The
// fixed seed gives the same mesh on each run.
Mesh scattered(int n, unsigned seed)
{
    Mesh m;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 6.0);
    // The arrays passed to triang are three elements longer than the point count; the spare ones
    // are dropped again when the mesh is filled.
    std::vector<double> x(n + 3), y(n + 3);
    for (int k = 0; k < n; ++k) x[k] = u(rng), y[k] = u(rng);
    // triang refuses a capacity of 2 * n, so 2 * n + 1 is the least that works; only the first
    // ntri entries are kept afterwards.
    std::vector<int> i1(2 * n + 1), i2(2 * n + 1), i3(2 * n + 1);
    const int ntri = triang(x.data(), y.data(), n, i1.data(), i2.data(), i3.data(), 2 * n + 1);
    m.x.assign(x.begin(), x.begin() + n);
    m.y.assign(y.begin(), y.begin() + n);
    for (int k = 0; k < n; ++k) m.z.push_back(std::sin(m.x[k]) * std::cos(m.y[k]));
    m.i1.assign(i1.begin(), i1.begin() + ntri);
    m.i2.assign(i2.begin(), i2.begin() + ntri);
    m.i3.assign(i3.begin(), i3.begin() + ntri);
    return m;
}

std::string ints(const std::vector<int> &v)
{
    std::string s;
    for (int i : v) s += std::to_string(i) + " ";
    return s + "\n";
}

TEST(TriangleContours, TriptsMatchesTricontour)
{
    const Mesh m = scattered(400, 11);
    // A triangulation of n points with h of them on the hull has 2n - 2 - h triangles, here 798 -
    // h, so the bound only fails if points were lost or the hull were improbably large.
    ASSERT_GT(m.ntri(), 700);
    for (double level : {-0.6, 0.0, 0.25, 0.8}) {
        SCOPED_TRACE(level);
        const Lines r = points_of(m, level);
        EXPECT_EQ(r.out, "");
        ASSERT_GT(r.nlins, 0);
        // The order is part of the contract with the script: level, x, y, z, the three vertex
        // arrays, then the points of each line as alternating x and y.
        std::string input = join({level}) + join(m.x) + join(m.y) + join(m.z) + ints(m.i1) + ints(m.i2) + ints(m.i3);
        for (const Line &l : r.lines) {
            std::vector<double> flat;
            for (const auto &p : l) flat.push_back(p.first), flat.push_back(p.second);
            input += join(flat);
        }
        std::vector<std::string> lines;
        // The skip returns from the whole test, so the remaining levels are not tried either.
        if (!run_python_reference_on("tests/fields/tricontour_reference.py", input, lines))
            GTEST_SKIP() << "numpy or matplotlib missing";
        ASSERT_EQ(lines.size(), 3u);
        int a = -1, b = -2;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "lines %d %d", &a, &b), 2);
        EXPECT_EQ(a, b) << "line count";
        ASSERT_EQ(std::sscanf(lines[1].c_str(), "closed %d %d", &a, &b), 2);
        EXPECT_EQ(a, b) << "closed lines";
        int u = -1;
        // Besides equal totals, no segment may be left without a partner, which catches lines that
        // agree in number but not in place.
        ASSERT_EQ(std::sscanf(lines[2].c_str(), "segments %d %d unmatched %d", &a, &b, &u), 3);
        EXPECT_EQ(a, b) << "segments";
        EXPECT_EQ(u, 0) << "unmatched segments";
    }
}

// Four triangles around the centre (1, 1) of the square [0, 2]^2; z = y
// except where given.
Mesh square_fan(double centre_z)
{
    // The corners are points 1 to 4 counter-clockwise and the centre is point 5, shared by all
    // four triangles. With centre_z = 1 the surface is the plane z = y, so level 1 is the
    // horizontal through the centre: the right triangle gives (2, 1) to (1, 1), the left one (1,
    // 1) to (0, 1).
    return Mesh{{0, 2, 2, 0, 1}, {0, 0, 2, 2, 1}, {0, 0, 2, 2, centre_z}, {1, 2, 3, 4}, {2, 3, 4, 1}, {5, 5, 5, 5}};
}

// Two triangles sharing the edge from (1, 0) to (0, 1).
Mesh shared_edge() { return Mesh{{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 2}, {1, 3}, {2, 2}, {3, 4}}; }

TEST(TriangleContours, WorkedFigures)
{
    struct Case {
        const char *name;
        Mesh mesh;
        double level;
        std::vector<Line> want; // as stored, in order
    };
    // In the shared edge case points 2 and 3 both have the value 1, so the edge belongs to two
    // triangles but must come out as one line. A level that only touches a vertex, a flat triangle
    // and a NaN value must give no line and no message.
    const Case cases[] = {
        // The level passes through the centre vertex: the segments of the
        // two triangles meet there by the vertex's key.
        {"through a vertex", square_fan(1), 1, {{{2, 1}, {1, 1}, {0, 1}}}},
        {"a shared edge on the level", shared_edge(), 1, {{{0, 1}, {1, 0}}}},
        {"one vertex on, two above", Mesh{{0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {1}, {2}, {3}}, 1, {}},
        {"no triangle crossed", square_fan(1), 5, {}},
        {"a triangle without area", Mesh{{0, 1, 2}, {0, 1, 2}, {0, 2, 4}, {1}, {2}, {3}}, 1, {}},
        {"a NaN value", Mesh{{0, 1, 0}, {0, 0, 1}, {0, std::nan(""), 4}, {1}, {2}, {3}}, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines r = points_of(c.mesh, c.level);
        EXPECT_EQ(r.out, "");
        // Must stop the test on a mismatch, since the loop below indexes r.lines by the expected
        // count.
        ASSERT_EQ(r.nlins, static_cast<int>(c.want.size()));
        // Exact comparison, including the direction of the line; the expected coordinates are all
        // whole numbers.
        for (std::size_t l = 0; l < c.want.size(); ++l) EXPECT_EQ(r.lines[l], c.want[l]);
    }
}

TEST(TriangleContours, ClosedLineRepeatsItsFirstPoint)
{
    // A peak in the middle of eight triangles around it.
    Mesh m{{0, 1, 2, 2, 2, 1, 0, 0, 1}, {0, 0, 0, 1, 2, 2, 2, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 4}, {}, {}, {}};
    // The modulo closes the ring: for k = 7 the triangle is 8, 1, 9.
    for (int k = 0; k < 8; ++k) {
        m.i1.push_back(k + 1);
        m.i2.push_back((k + 1) % 8 + 1);
        m.i3.push_back(9);
    }
    // The rim is at 0 and the centre at 4, so level 1 crosses each of the eight spokes once, a
    // quarter of the way in. Eight crossings and the repeated first point make the 9 expected
    // below.
    const Lines r = points_of(m, 1);
    ASSERT_EQ(r.nlins, 1);
    ASSERT_EQ(r.iray[0], 9);
    EXPECT_EQ(r.lines[0].front(), r.lines[0].back());
}

TEST(TriangleContours, OverflowsAndRefusals)
{
    const char k116[] = " <<<< Warning 116: Overflow - Too many contour points in tripts!\n";
    const char k117[] = " <<<< Warning 117: Overflow - Too many contour lines in tripts!\n";
    const Mesh fan = square_fan(1);
    {
        // Room for 2 of the 3 points: message 116 once, the full count.
        const Lines r = points_of(fan, 1, 2);
        EXPECT_EQ(r.out, k116);
        ASSERT_EQ(r.nlins, 1);
        EXPECT_EQ(r.iray[0], 3);
    }
    {
        // No room for the count of the one line.
        const Lines r = points_of(fan, 1, 100, 0);
        EXPECT_EQ(r.out, k117);
        EXPECT_EQ(r.nlins, 0);
    }
    struct Bad {
        const char *name;
        int vertex;
    };
    // The fan has five points, so 6 is the first number past the end and 0 the last one before the
    // start.
    for (const Bad &b : {Bad{"zero", 0}, Bad{"n + 1", 6}, Bad{"negative", -3}}) {
        SCOPED_TRACE(b.name);
        Mesh m = fan;
        // The bad number sits in the third triangle; the two good ones before it must still give
        // no line.
        m.i2[2] = b.vertex;
        const Lines r = points_of(m, 1);
        EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "tripts", " " + std::to_string(b.vertex)));
        EXPECT_EQ(r.nlins, 0);
    }
}

// ---- contri ----------------------------------------------------------------------------

TEST(TriangleContours, ContriSegmentAndLineMode)
{
    const Mesh m = shared_edge();
    // The shared edge runs from user (1, 0) to (0, 1): plot (1300, 1000)
    // to (1100, 800).
    struct Case {
        const char *name;
        int thickness;
        int segments; // strokes that are exactly the edge
    };
    // In segment mode each of the two triangles strokes the shared edge, hence 2; in line mode the
    // segments are joined first and the edge is stroked once.
    for (const Case &c : {Case{"segment mode", 1, 2}, Case{"line mode", 3, 1}}) {
        SCOPED_TRACE(c.name);
        const PlotRun r = run_plot([&](PlotState *s) {
            open_contour_axes();
            thkcrv(c.thickness);
            // A non-zero angle makes a change visible: it is still 30 after segment mode, but 0
            // after line mode.
            angle(30);
            contri(m.x.data(), m.y.data(), m.z.data(), m.n(), m.i1.data(), m.i2.data(), m.i3.data(), m.ntri(), 1.0);
            std::printf("angle %d", s->text_angle);
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0);
        EXPECT_EQ(count_segment(r.strokes, 1300, 1000, 1100, 800), c.segments);
        EXPECT_EQ(r.out, c.thickness == 1 ? "angle 30" : "angle 0");
    }
}

TEST(TriangleContours, ContriRefusesBadVertexNumbers)
{
    Mesh m = shared_edge();
    // The mesh has four points. The first triangle is valid, yet nothing may be drawn for it.
    m.i3[1] = 9;
    const PlotRun r = run_plot([&](PlotState *) {
        open_contour_axes();
        contri(m.x.data(), m.y.data(), m.z.data(), m.n(), m.i1.data(), m.i2.data(), m.i3.data(), m.ntri(), 1.0);
        return 0;
    });
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "contri", " 9"));
    EXPECT_TRUE(r.strokes.empty());
}

} // namespace
