// Shaded solids: the polyhedra tables proved closed, outward and of the
// right size; spheres, cuboids and polyhedra measured through the PLY
// capture (edges, radii, hull volumes, face orientation, faces per side);
// the cuboid cut at the box walls; mesh modes and culling; the settings a
// solid changes and restores; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/png_test_support.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/solids.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

const double kSqrt5 = std::sqrt(5.0);

// ---- The tables ----------------------------------------------------------------

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

TEST(Solids, PolyhedraTablesAreClosedOutwardAndExact)
{
    const double e = 1.7;
    struct Case {
        int kind;
        const char *name;
        int vertices, faces, corners;
        double volume;  // for the edge 1
    } cases[] = {
        {1, "tetrahedron", 4, 4, 3, 1 / (6 * std::sqrt(2.0))},
        {2, "octahedron", 6, 8, 3, std::sqrt(2.0) / 3},
        {3, "dodecahedron", 20, 12, 5, (15 + 7 * kSqrt5) / 4},
        {4, "icosahedron", 12, 20, 3, 5 * (3 + kSqrt5) / 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Polyhedron &p = polyhedron(c.kind);
        ASSERT_EQ(p.vertex_count, c.vertices);
        ASSERT_EQ(p.face_count, c.faces);
        ASSERT_EQ(p.corners, c.corners);
        std::vector<Vec> v(p.vertex_count);
        for (int k = 0; k < p.vertex_count; ++k) {
            double a[3];
            polyhedron_vertex(p, e, k, a);
            v[k] = {a[0], a[1], a[2]};
        }
        // Every directed edge once, and its reverse once: closed, and
        // every face turned the same way as its neighbours.
        std::set<std::pair<int, int>> directed;
        double volume = 0;
        for (int f = 0; f < p.face_count; ++f) {
            const unsigned char *ix = p.faces + f * p.corners;
            Vec centre{0, 0, 0};
            for (int k = 0; k < p.corners; ++k) {
                const Vec a = v[ix[k]], b = v[ix[(k + 1) % p.corners]];
                EXPECT_NEAR(norm(b - a), e, 1e-12) << "face " << f << " edge " << k;
                EXPECT_TRUE(directed.insert({ix[k], ix[(k + 1) % p.corners]}).second) << "face " << f;
                centre = {centre.x + a.x / p.corners, centre.y + a.y / p.corners, centre.z + a.z / p.corners};
            }
            // Plane normal of the first three corners: outward, and every
            // corner in that plane.
            const Vec n = cross(v[ix[1]] - v[ix[0]], v[ix[2]] - v[ix[1]]);
            EXPECT_GT(dot(n, centre), 0) << "face " << f << " turned inwards";
            for (int k = 3; k < p.corners; ++k) EXPECT_NEAR(dot(n, v[ix[k]] - v[ix[0]]), 0, 1e-12);
            for (int k = 1; k + 1 < p.corners; ++k)
                volume += dot(v[ix[0]], cross(v[ix[k]], v[ix[k + 1]])) / 6;
        }
        for (const auto &d : directed) EXPECT_EQ(directed.count({d.second, d.first}), 1u);
        EXPECT_NEAR(volume, c.volume * e * e * e, 1e-12 * volume);
    }
}

// ---- The PLY capture -------------------------------------------------------------

struct Measure {
    int rc = -1;
    std::string raw;
    std::map<std::string, std::vector<double>> values;
    std::string corners;
    double get(const std::string &key, int i = 0) const
    {
        const auto it = values.find(key);
        return it == values.end() || static_cast<int>(it->second.size()) <= i ? NAN : it->second[i];
    }
};

// A plot on VIRT with the 3D axis system -1..1 in a box of 2: user and
// absolute coordinates agree, and every face is kept (no culling). setup
// runs before the capture starts, draw inside it; the solid_reference
// script measures what was captured.
Measure measure(const std::function<void()> &draw, const std::function<void()> &setup = [] {},
                const char *flags = "")
{
    const std::string dir = make_temp_dir();
    open_unit_box3d();
    shdmod("OFF", "CULL");
    setup();
    plyini("STAN");
    draw();
    const std::string path = dir + "/solid.ply";
    plyfin(path.c_str(), "obj");
    capture_stdout([] { vxlfin(); });
    Measure m;
    m.raw = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR + "/tests/plot3d/solid_reference.py " +
                            path + " " + flags,
                        &m.rc);
    std::istringstream in(m.raw);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "corners") {
            l >> m.corners;
            continue;
        }
        double d;
        while (l >> d) m.values[key].push_back(d);
    }
    return m;
}

double cube(double e) { return e * e * e; }

// Every edge of the captured faces is edge, the hull holds volume, every
// vertex lies at radius from the middle; a size of 0 is not checked.
void expect_sizes(const Measure &m, double edge, double volume, double radius)
{
    if (edge > 0) {
        EXPECT_NEAR(m.get("edges", 0), edge, 1e-6) << m.raw;
        EXPECT_NEAR(m.get("edges", 1), edge, 1e-6) << m.raw;
    }
    if (volume > 0) EXPECT_NEAR(m.get("volume"), volume, 1e-5 * volume) << m.raw;
    if (radius > 0) {
        EXPECT_NEAR(m.get("radius", 0), radius, 1e-6) << m.raw;
        EXPECT_NEAR(m.get("radius", 1), radius, 1e-6) << m.raw;
    }
}

// Draws on the text metafile and returns its strokes.
std::vector<MetaPolyline> metafile_strokes(const std::function<void()> &draw)
{
    const std::string path = make_temp_dir() + "/vertex.met";
    metafl("VXMF");
    setfil(path.c_str());
    capture_stdout([] { vxlini(); });
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    draw();
    capture_stdout([] { vxlfin(); });
    VxMeta m;
    std::string error;
    EXPECT_TRUE(read_vxmeta(path, &m, &error)) << error;
    return m.polylines;
}

TEST(Solids, CapturedSolidsHaveTheirSizes)
{
    struct Case {
        const char *what;
        std::function<void()> draw;
        int faces;
        double edge;    // every edge, or 0: not checked
        double volume;  // hull volume
        double radius;  // every vertex from the centre, or 0
    };
    const double e = 0.8;
    const Case cases[] = {
        {"tetrahedron", [&] { plat3d(0.1, -0.1, 0.2, e, "TETR"); }, 4, e, cube(e) / (6 * std::sqrt(2.0)), 0},
        {"octahedron", [&] { plat3d(0.1, -0.1, 0.2, e, "octa"); }, 8, e, std::sqrt(2.0) / 3 * cube(e), 0},
        {"dodecahedron", [&] { plat3d(0.1, -0.1, 0.2, e / 2, "Dode"); }, 12, e / 2,
         (15 + 7 * kSqrt5) / 4 * cube(e / 2), 0},
        {"icosahedron", [&] { plat3d(0.1, -0.1, 0.2, e, "ICOS"); }, 20, e, 5 * (3 + kSqrt5) / 12 * cube(e), 0},
        {"cube", [&] { plat3d(0.1, -0.1, 0.2, e, "cube"); }, 6, e, cube(e), 0},
        {"cuboid", [] { quad3d(0.1, 0, -0.1, 0.4, 0.6, 0.8); }, 6, 0, 0.4 * 0.6 * 0.8, 0},
        {"sphere", [] { sphe3d(0.1, 0.2, -0.1, 0.5, 24, 12); }, 24 * 12, 0, 0, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        EXPECT_EQ(m.get("outward"), c.faces) << m.raw;
        expect_sizes(m, c.edge, c.volume, c.radius);
    }
}

TEST(Solids, SidesCullingMeshModesAndClamping)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void()> draw;
        double faces;
        double volume;  // or 0: not checked
    };
    const Case cases[] = {
        // Closed surfaces show their outer side under AUTO, both under BOTH.
        {"sphere AUTO", [] {}, [] { sphe3d(0, 0, 0, 0.5, 8, 4); }, 32, 0},
        {"sphere BOTH", [] { survis("BOTH"); }, [] { sphe3d(0, 0, 0, 0.5, 8, 4); }, 64, 0},
        {"sphere BOTT", [] { survis("BOTT"); }, [] { sphe3d(0, 0, 0, 0.5, 8, 4); }, 32, 0},
        {"polyhedron BOTH", [] { survis("BOTH"); }, [] { plat3d(0, 0, 0, 0.5, "ICOS"); }, 40, 0},
        // One segment each way: a single face from pole to pole.
        {"sphere 1 x 1", [] {}, [] { sphe3d(0, 0, 0, 0.5, 1, 1); }, 1, 0},
        // Outlines and points fill nothing.
        {"LINE", [] { surmsh("LINE"); }, [] { quad3d(0, 0, 0, 0.5, 0.5, 0.5); }, 0, 0},
        {"POIN", [] { surmsh("POIN"); }, [] { plat3d(0, 0, 0, 0.5, "DODE"); }, 0, 0},
        {"ONLY", [] { surmsh("ONLY"); }, [] { quad3d(0, 0, 0, 0.5, 0.5, 0.5); }, 6, 0},
        // A cuboid larger than the box is cut at its walls; after a
        // rotation it is left whole for the polygon clipping.
        {"clamped", [] {}, [] { quad3d(0, 0, 0, 3, 3, 3); }, 6, 8},
        {"rotated", [] { rot3d(10, 0, 0); }, [] { quad3d(0, 0, 0, 3, 3, 3); }, 6, 27},
        {"rotated back", [] { rot3d(0, 0, 0); }, [] { quad3d(0, 0, 0, 3, 3, 3); }, 6, 8},
        {"user transformation", [] { tr3shf(0.1, 0, 0); }, [] { quad3d(0, 0, 0, 3, 3, 3); }, 6, 27},
        // Sizes that vanish, and equal points, draw nothing.
        {"zero radius", [] {}, [] { sphe3d(0, 0, 0, 0, 8, 4); }, 0, 0},
        {"zero edge", [] {}, [] { quad3d(0, 0, 0, 0.5, 0, 0.5); }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw, c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        if (c.volume > 0) EXPECT_NEAR(m.get("volume"), c.volume, 1e-5 * c.volume);
    }
    // Culling keeps the faces turned one way: those kept by ON and by FRON
    // together make the solid, and neither keeps all of it.
    for (const char *kind : {"CUBE", "ICOS", "DODE"}) {
        SCOPED_TRACE(kind);
        const auto draw = [&] { plat3d(0, 0, 0, 0.5, kind); };
        const Measure all = measure(draw);
        const Measure back = measure(draw, [] { shdmod("ON", "CULL"); });
        const Measure front = measure(draw, [] { shdmod("FRON", "CULL"); });
        EXPECT_GT(back.get("faces"), 0);
        EXPECT_GT(front.get("faces"), 0);
        EXPECT_EQ(back.get("faces") + front.get("faces"), all.get("faces"));
    }
}

// The area of the regular n-gon of circumradius r.
double ngon(int n, double r) { return n / 2.0 * r * r * std::sin(2 * M_PI / n); }

TEST(Solids, TubesConesCylindersAndDisks)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void()> draw;
        double faces;
        double volume;                // hull volume, or 0: not checked
        std::vector<double> levels;   // (z, largest distance from the Z axis) upwards, or none
    };
    const double r = 0.4;
    const double slant = std::sqrt(0.7 * 0.7 + 0.5 * 0.5 + 0.3 * 0.3);
    const Case cases[] = {
        // Open surfaces show both sides under AUTO.
        {"tube", [] {}, [] { tube3d(-0.3, -0.2, -0.1, 0.4, 0.3, 0.2, 0.2, 12, 3); }, 72, ngon(12, 0.2) * slant, {}},
        {"tube TOP", [] { survis("TOP"); }, [] { tube3d(-0.3, -0.2, -0.1, 0.4, 0.3, 0.2, 0.2, 12, 3); }, 36, 0, {}},
        {"tube equal points", [] {}, [] { tube3d(0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 12, 3); }, 0, 0, {}},
        {"pike", [] { survis("TOP"); }, [] { pike3d(0, 0, -0.5, 0, 0, 0.5, 0.2, 8, 2); }, 16, ngon(8, 0.2) / 3,
         {-0.5, 0.2, 0, 0.1, 0.5, 0}},
        // Rings r, 3r/4, r/2, r/4 and the apex, whichever height comes first.
        {"cone", [] { survis("TOP"); }, [&] { cone3d(0, 0, -0.5, r, 1, 1, 16, 4); }, 64, ngon(16, r) / 3,
         {-0.5, r, -0.25, 0.75 * r, 0, 0.5 * r, 0.25, 0.25 * r, 0.5, 0}},
        // Two heights: the frustum of the cone with its apex at the larger
        // one, cut at the smaller.
        {"frustum", [] { survis("TOP"); }, [&] { cone3d(0, 0, -0.5, r, 0.5, 1, 16, 2); }, 32,
         0.5 / 3 * (ngon(16, r) + ngon(16, r / 2) + std::sqrt(ngon(16, r) * ngon(16, r / 2))),
         {-0.5, r, -0.25, 0.75 * r, 0, 0.5 * r}},
        {"frustum reversed", [] { survis("TOP"); }, [&] { cone3d(0, 0, -0.5, r, 1, 0.5, 16, 2); }, 32, 0,
         {-0.5, r, -0.25, 0.75 * r, 0, 0.5 * r}},
        // Only the mantle: every vertex at the radius, none on the axis.
        {"cylinder", [] { survis("TOP"); }, [&] { cyli3d(0, 0, -0.5, r, 1, 16, 2); }, 32, ngon(16, r),
         {-0.5, r, 0, r, 0.5, r}},
        {"cylinder BOTH", [] { survis("BOTH"); }, [&] { cyli3d(0, 0, -0.5, r, 1, 16, 2); }, 64, 0, {}},
        {"cylinder BOTT", [] { survis("BOTT"); }, [&] { cyli3d(0, 0, -0.5, r, 1, 16, 2); }, 32, 0, {}},
        {"ring", [] { survis("TOP"); }, [] { disk3d(0, 0, 0.2, 0.2, 0.6, 12, 2); }, 24, 0, {0.2, 0.6}},
        {"full disk", [] { survis("TOP"); }, [] { disk3d(0, 0, 0.2, 0, 0.6, 12, 2); }, 24, 0, {0.2, 0.6}},
        // A complete triangular pyramid with its apex 2 above the base, and
        // a square frustum of height 1 whose top edge is half the base edge.
        {"pyramid", [] { survis("TOP"); }, [] { pyra3d(0, 0, -1, 1, 2, 2, 3); }, 3, std::sqrt(3.0) / 4 * 2 / 3,
         {-1, 1 / std::sqrt(3.0), 1, 0}},
        {"pyramid AUTO", [] {}, [] { pyra3d(0, 0, -1, 1, 2, 2, 3); }, 6, 0, {}},
        {"frustum of a pyramid", [] { survis("TOP"); }, [] { pyra3d(0, 0, -0.5, 1, 1, 2, 4); }, 4,
         (1 + 0.25 + 0.5) / 3, {-0.5, std::sqrt(0.5), 0.5, std::sqrt(0.5) / 2}},
        {"LINE", [] { surmsh("LINE"); }, [&] { cone3d(0, 0, -0.5, r, 1, 1, 16, 4); }, 0, 0, {}},
        {"POIN", [] { surmsh("POIN"); }, [&] { cyli3d(0, 0, -0.5, r, 1, 16, 2); }, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw, c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        if (c.volume > 0) EXPECT_NEAR(m.get("volume"), c.volume, 1e-5 * c.volume) << m.raw;
        if (c.levels.empty()) continue;
        const auto it = m.values.find("level");
        ASSERT_NE(it, m.values.end()) << m.raw;
        ASSERT_EQ(it->second.size(), c.levels.size()) << m.raw;
        for (std::size_t k = 0; k < c.levels.size(); ++k) EXPECT_NEAR(it->second[k], c.levels[k], 2e-6) << k;
    }
}

// The picture of a lit, smooth drawing through the z-buffer of a raster.
std::vector<uint8_t> smooth_picture(const std::function<void()> &draw)
{
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    shdmod("SMOO", "SURF");
    litmod(1, "ON");
    zbfini();
    draw();
    zbffin();
    const WindowRecord *r = qqgglb()->win_record;
    const std::size_t bytes = static_cast<std::size_t>(r->dev_pixel_width) * r->dev_pixel_height * 3;
    std::vector<uint8_t> pixels(r->dev_image, r->dev_image + bytes);
    capture_stdout([] { vxlfin(); });
    return pixels;
}

TEST(Solids, SolidsInsideTheBoxLookTheSameUnclipped)
{
    // Inside the box the cone, the cylinder and the sphere switch clipping
    // off for themselves; what they draw must not change by it.
    const std::vector<std::function<void()>> solids = {
        [] { cone3d(0.1, 0, -0.4, 0.3, 0.8, 0.8, 24, 6); },
        [] { cyli3d(-0.2, 0.1, -0.3, 0.25, 0.6, 24, 3); },
        [] { sphe3d(0, 0, 0, 0.4, 24, 12); },
    };
    for (std::size_t k = 0; k < solids.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<uint8_t> world = smooth_picture(solids[k]);
        const std::vector<uint8_t> none = smooth_picture([&] {
            clip3d("NONE");
            solids[k]();
        });
        ASSERT_EQ(world.size(), none.size());
        std::size_t differ = 0, painted = 0;
        for (std::size_t i = 0; i < world.size(); ++i) {
            differ += world[i] != none[i];
            painted += world[i] != world[0];
        }
        EXPECT_GT(painted, 3000u);
        EXPECT_EQ(differ, 0u);
    }
}

TEST(Solids, VisibleSidesInnerFirst)
{
    // Unlit faces take the top colour outside and, between the exchanges
    // of top and bottom settings, the bottom colour inside: the colours of
    // the first and the last face tell which side was drawn first.
    const std::vector<double> red = {255, 0, 0}, blue = {0, 0, 255};
    struct Case {
        const char *what;
        const char *sides;
        std::function<void()> draw;
        int faces;
        std::vector<double> first, last;
    };
    const auto sphere = [] { sphe3d(0, 0, 0, 0.5, 8, 4); };
    const auto cylinder = [] { cyli3d(0, 0, -0.5, 0.4, 1, 8, 2); };
    const auto half_torus = [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 180, 5, 5); };
    const auto symbol = [] { symb3d(3, 0, 0, 0); };
    const Case cases[] = {
        {"sphere", "AUTO", sphere, 32, red, red},
        {"sphere", "TOP", sphere, 32, red, red},
        {"sphere", "BOTT", sphere, 32, blue, blue},
        {"sphere", "BOTH", sphere, 64, blue, red},
        {"cylinder", "AUTO", cylinder, 32, blue, red},
        {"cylinder", "TOP", cylinder, 16, red, red},
        {"cylinder", "BOTT", cylinder, 16, blue, blue},
        {"cylinder", "BOTH", cylinder, 32, blue, red},
        {"half torus", "AUTO", half_torus, 32, blue, red},
        {"symbol", "BOTH", symbol, 24, blue, red},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.sides);
        const Measure m = measure(c.draw, [&] {
            surclr(intrgb(1, 0, 0), intrgb(0, 0, 1));
            survis(c.sides);
        });
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        EXPECT_EQ(m.values.at("first"), c.first) << m.raw;
        EXPECT_EQ(m.values.at("last"), c.last) << m.raw;
    }
}

TEST(Solids, SmoothShadingNeedsAPixelDevice)
{
    // On a vector file smooth shading has no pixels to interpolate on: every
    // routine refuses with warning 40 and draws nothing.
    const double x[3] = {0, 0.5, 0}, y[3] = {0, 0, 0.5}, z[3] = {0, 0, 0};
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"sphe3d", [] { sphe3d(0, 0, 0, 0.5, 8, 4); }},
        {"torus3d", [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 8, 8); }},
        {"cone3d", [] { cone3d(0, 0, 0, 0.5, 1, 1, 8, 2); }},
        {"sym3d", [] { symb3d(1, 0, 0, 0); }},
        {"tria3d", [&] { tria3d(x, y, z); }},
        {"vtx3d", [&] { vtx3d(x, y, z, 3, "TRIA"); }},
    };
    for (const auto &call : calls) {
        SCOPED_TRACE(call.first);
        std::string out;
        const std::vector<MetaPolyline> strokes = metafile_strokes([&] {
            errmod("PROT", "OFF");
            shdmod("SMOO", "SURF");
            out = capture_stdout(call.second);
        });
        EXPECT_TRUE(strokes.empty());
        EXPECT_EQ(out, std::string(" <<<< Warning 40: File format and output device are incompatible in ") +
                           call.first + "!\n");
    }
}

// ---- The torus -----------------------------------------------------------------

TEST(Solids, TorusPointsFollowTheTorusFormula)
{
    // Every grid point of the angles is a vertex and every vertex a grid
    // point: 13 points from 30 to 300 degrees, 9 about the tube.
    const double pi = 3.1415927410125732, rad = 0.01745329277777778;
    const double centre[3] = {0.1, -0.2, 0.05}, r1 = 0.2, r2 = 0.6, h = 0.4;
    const int n = 13, m = 9;
    const Measure got =
        measure([&] { torus3d(centre[0], centre[1], centre[2], r1, r2, h, 30, 300, n, m); }, [] { survis("TOP"); },
                "--points");
    ASSERT_EQ(got.rc, 0) << got.raw;
    EXPECT_EQ(got.get("faces"), (n - 1) * (m - 1));
    const std::vector<double> &pts = got.values.at("point");
    ASSERT_EQ(pts.size() % 3, 0u);
    std::vector<Vec> grid, seen;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            double x, y, z;
            qqzfun3d(30 * rad + i * 270 * rad / (n - 1), j * 2 * pi / (m - 1), r1, r2, h, &x, &y, &z);
            grid.push_back({x + centre[0], y + centre[1], z + centre[2]});
        }
    for (std::size_t k = 0; k < pts.size(); k += 3) seen.push_back({pts[k], pts[k + 1], pts[k + 2]});
    const auto near_one = [](const Vec &p, const std::vector<Vec> &set) {
        for (const Vec &q : set)
            if (norm(p - q) < 1e-6) return true;
        return false;
    };
    for (const Vec &p : grid) EXPECT_TRUE(near_one(p, seen)) << p.x << " " << p.y << " " << p.z;
    for (const Vec &p : seen) EXPECT_TRUE(near_one(p, grid)) << p.x << " " << p.y << " " << p.z;
}

TEST(Solids, TorusSidesAndCounts)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void()> draw;
        int faces;
    };
    const Case cases[] = {
        // A complete torus is closed: only its outer side under AUTO.
        {"complete", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 13, 9); }, 12 * 8},
        {"more than complete", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, -90, 400, 13, 9); }, 12 * 8},
        {"complete BOTH", [] { survis("BOTH"); }, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 13, 9); },
         2 * 12 * 8},
        // A part shows its inside through the cut ends.
        {"half", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 180, 13, 9); }, 2 * 12 * 8},
        {"half TOP", [] { survis("TOP"); }, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 180, 13, 9); }, 12 * 8},
        {"half BOTT", [] { survis("BOTT"); }, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 180, 13, 9); }, 12 * 8},
        // Two points each way make one step: a single face.
        {"two by two", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 2, 2); }, 1},
        {"outlines", [] { surmsh("LINE"); }, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 13, 9); }, 0},
        {"flat", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0, 0, 360, 13, 9); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw, c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
    }
}

// ---- 3D symbols and the triangle ----------------------------------------------------

TEST(Solids, SymbolsHaveTheirKindsAndSizes)
{
    // The default symbol size is the single-precision 0.08.
    const double size = 0.07999999821186066;
    struct Case {
        const char *what;
        std::function<void()> draw;
        int faces;
        double edge;    // every edge, or 0: not checked
        double volume;  // hull volume, or 0
        double radius;  // every vertex from the centre, or 0
    };
    const auto sym = [](int n) { return [n] { qqsym3d(qqgglb(), n, 0.3, -0.2, 0.1); }; };
    const Case cases[] = {
        {"cube", [] { symb3d(0, 0.3, -0.2, 0.1); }, 6, size, cube(size), 0},
        {"tetrahedron", [] { symb3d(1, 0.3, -0.2, 0.1); }, 4, 1.25 * size, 0, 0},
        {"octahedron", [] { symb3d(2, 0.3, -0.2, 0.1); }, 8, size, 0, 0},
        {"dodecahedron", [] { symb3d(3, 0.3, -0.2, 0.1); }, 12, 0.5 * size, 0, 0},
        {"icosahedron", [] { symb3d(4, 0.3, -0.2, 0.1); }, 20, 0.800000011920929 * size, 0, 0},
        {"sphere", [] { symb3d(5, 0.3, -0.2, 0.1); }, 50, 0, 0, 0.625 * size},
        {"sphere of hsym3d", [] { hsym3d(0.2); symb3d(5, 0, 0, 0); }, 50, 0, 0, 0.125},
        {"both sides", [] { survis("BOTH"); symb3d(0, 0, 0, 0); }, 12, size, 0, 0},
        // The number is taken modulo 6 with the sign kept.
        {"number 7", sym(7), 4, 1.25 * size, 0, 0},
        {"number 11", sym(11), 50, 0, 0, 0.625 * size},
        {"number -1", sym(-1), 0, 0, 0, 0},
        {"number -3", sym(-3), 0, 0, 0, 0},
        {"number -6", sym(-6), 6, size, 0, 0},
        // setres3d sizes cubes only, in absolute units; hsym3d takes them
        // back to its own size.
        {"setres3d cube", [] { setres3d(0.1, 0.2, 0.3); symb3d(0, 0, 0, 0); }, 6, 0, 0.1 * 0.2 * 0.3, 0},
        {"setres3d octahedron", [] { setres3d(0.1, 0.2, 0.3); symb3d(2, 0, 0, 0); }, 8, size, 0, 0},
        {"hsym3d after setres3d", [] { setres3d(0.1, 0.2, 0.3); hsym3d(0.1); symb3d(0, 0, 0, 0); }, 6, 0.1,
         0.001, 0},
        // autres3d divides the box sides (2 each) into steps.
        {"autres3d cube", [] { autres3d(3, 5, 9); symb3d(0, 0, 0, 0); }, 6, 0, 1 * 0.5 * 0.25, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        expect_sizes(m, c.edge, c.volume, c.radius);
    }
}

TEST(Solids, SymbolSizeSettings)
{
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    PlotState *s = qqgglb();
    EXPECT_EQ(s->obj3d_symbol_size, 0.07999999821186066);
    EXPECT_EQ(s->obj3d_tube_radius, 0.03999999910593033);
    struct Case {
        const char *what;
        std::function<void()> call;
        double size, radius;
        int mode;
        const char *out;
    };
    const Case cases[] = {
        {"setres3d", [] { setres3d(0.1, 0.2, 0.3); }, 0.07999999821186066, 0.03999999910593033, 1, ""},
        {"hsym3d", [] { hsym3d(0.25); }, 0.25, 0.03999999910593033, 0, ""},
        {"hsym3d 0", [] { hsym3d(0); }, 0.25, 0.03999999910593033, 0,
         " <<<< Warning 2: Incorrect parameter in hsym3d!\n"},
        {"hsym3d infinite", [] { hsym3d(INFINITY); }, 0.25, 0.03999999910593033, 0,
         " <<<< Warning 2: Incorrect parameter in hsym3d!\n"},
        {"thkc3d", [] { thkc3d(0.5); }, 0.25, 0.5, 0, ""},
        {"thkc3d -1", [] { thkc3d(-1); }, 0.25, 0.5, 0, " <<<< Warning 2: Incorrect parameter in thkc3d!\n"},
        {"thkc3d NaN", [] { thkc3d(NAN); }, 0.25, 0.5, 0, " <<<< Warning 2: Incorrect parameter in thkc3d!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capture_stdout(c.call), c.out);
        EXPECT_EQ(s->obj3d_symbol_size, c.size);
        EXPECT_EQ(s->obj3d_tube_radius, c.radius);
        EXPECT_EQ(s->obj3d_symbol_size_mode, c.mode);
    }
    capture_stdout([] { vxlfin(); });
    // Outside a plot the setters warn and store all the same.
    EXPECT_NE(capture_stdout([] { hsym3d(0.3); }).find("Warning 3"), std::string::npos);
    EXPECT_NE(capture_stdout([] { thkc3d(0.3); }).find("Warning 3"), std::string::npos);
}

TEST(Solids, TriangleFacesCullingAndSides)
{
    // Counter-clockwise seen from above, where the default view point is.
    const auto up = [] {
        const double x[3] = {0, 0.5, 0}, y[3] = {0, 0, 0.5}, z[3] = {0, 0, 0};
        tria3d(x, y, z);
    };
    const auto down = [] {
        const double x[3] = {0, 0, 0.5}, y[3] = {0, 0.5, 0}, z[3] = {0, 0, 0};
        tria3d(x, y, z);
    };
    const auto colours = [] { surclr(intrgb(1, 0, 0), intrgb(0, 0, 1)); };
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void()> draw;
        int faces;
        std::vector<double> colour;  // the one vertex colour, or none
    };
    const Case cases[] = {
        {"facing, culled back faces", [&] { colours(); shdmod("ON", "CULL"); }, up, 1, {255, 0, 0}},
        {"away, culled back faces", [&] { colours(); shdmod("ON", "CULL"); }, down, 0, {}},
        {"facing, culled front faces", [&] { colours(); shdmod("FRON", "CULL"); }, up, 0, {}},
        {"away, culled front faces", [&] { colours(); shdmod("FRON", "CULL"); }, down, 1, {0, 0, 255}},
        {"away, no culling", colours, down, 1, {0, 0, 255}},
        {"facing, no culling", colours, up, 1, {255, 0, 0}},
        // visible sides are not the triangle's business
        {"facing, bottom side only", [&] { colours(); survis("BOTT"); }, up, 1, {255, 0, 0}},
        {"outline only", [] { surmsh("LINE"); }, up, 0, {}},
        {"points only", [] { surmsh("POIN"); }, down, 0, {}},
        // The user transformation moves the vertices.
        {"shifted", [] { tr3shf(0, 0, 0.25); }, up, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(c.draw, c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), c.faces) << m.raw;
        if (!c.colour.empty()) {
            const auto it = m.values.find("colour");
            ASSERT_NE(it, m.values.end()) << m.raw;
            EXPECT_EQ(it->second, c.colour) << m.raw;
        }
    }
    EXPECT_EQ(measure(up, [] { tr3shf(0, 0, 0.25); }).get("level", 0), 0.25);
}

TEST(Solids, SymbolsReachingOutOfTheBoxAreClipped)
{
    // The octahedron's corners reach farther than half its edge: one whose
    // corner passes the wall is cut there, while one well inside draws the
    // same with and without clipping.
    const auto at = [](double x) {
        return [x] {
            hsym3d(0.4);
            symb3d(2, x, 0, 0);
        };
    };
    struct Case {
        const char *what;
        double x;
        bool differs;
    };
    for (const Case &c : {Case{"inside", 0.3, false}, Case{"corner outside", 0.75, true}}) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> world = smooth_picture(at(c.x));
        const std::vector<uint8_t> none = smooth_picture([&] {
            clip3d("NONE");
            at(c.x)();
        });
        std::size_t differ = 0;
        for (std::size_t i = 0; i < world.size(); ++i) differ += world[i] != none[i];
        if (c.differs) EXPECT_GT(differ, 30u);
        else EXPECT_EQ(differ, 0u);
    }
}

// ---- Vertex primitives -------------------------------------------------------------

// Vertex k of the lists below: on a wavy circle inside the box, so that no
// three are in line.
Vec spiral(int k) { return {0.5 * std::cos(k * 0.9), 0.5 * std::sin(k * 0.9), 0.3 * std::sin(k * 0.5) - 0.2}; }

struct VertexArrays {
    std::vector<double> x, y, z, xn, yn, zn;
    std::vector<int> colours;
    explicit VertexArrays(int n)
    {
        for (int k = 0; k < n; ++k) {
            const Vec p = spiral(k);
            x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
            xn.push_back(0), yn.push_back(0), zn.push_back(1);
            colours.push_back(10 * (k + 1));
        }
    }
};

TEST(Solids, VertexPolygonKindsWalkTheirLists)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        char routine;  // p plain, c colours, n normals
        int n;
        const char *kind;
        std::vector<int> corners;  // the vertex numbers of the faces, in order
        int per_face;
    };
    const Case cases[] = {
        {"triangles", [] {}, 'p', 5, "TRIA", {0, 1, 2}, 3},
        {"triangles in lower case", [] {}, 'p', 6, "tria", {0, 1, 2, 3, 4, 5}, 3},
        {"strip", [] {}, 'p', 5, "TSTR", {0, 1, 2, 2, 1, 3, 2, 3, 4}, 3},
        {"strip with colours", [] {}, 'c', 6, "TSTR", {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, 3},
        {"strip with normals", [] {}, 'n', 5, "TSTR", {0, 1, 2, 2, 1, 3, 2, 3, 4}, 3},
        {"fan", [] {}, 'p', 5, "POLY", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 3},
        {"fan with colours", [] {}, 'c', 5, "POLY", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 3},
        {"quadrilaterals", [] {}, 'p', 11, "QUAD", {0, 1, 2, 3, 4, 5, 6, 7}, 4},
        {"quadrilateral strip of 6", [] {}, 'p', 6, "QSTR", {0, 1, 3, 2, 2, 3, 5, 4}, 4},
        {"quadrilateral strip of 7", [] {}, 'n', 7, "QSTR", {0, 1, 3, 2, 2, 3, 5, 4}, 4},
        {"two vertices", [] {}, 'p', 2, "TRIA", {}, 3},
        {"one vertex strip", [] {}, 'p', 1, "QSTR", {}, 4},
        {"no vertices", [] {}, 'p', 0, "TRIA", {}, 3},
        // The mesh modes LINE and POIN fill the polygons all the same.
        {"outline mesh mode", [] { surmsh("LINE"); }, 'p', 3, "TRIA", {0, 1, 2}, 3},
        {"point mesh mode", [] { surmsh("POIN"); }, 'n', 3, "TRIA", {0, 1, 2}, 3},
        // Both sides: the inner one first; vtxc3d draws one side only.
        {"both sides", [] { survis("BOTH"); }, 'p', 3, "TRIA", {0, 1, 2, 0, 1, 2}, 3},
        {"both sides with colours", [] { survis("BOTH"); }, 'c', 3, "TRIA", {0, 1, 2}, 3},
        // Points and lines make no faces.
        {"points", [] {}, 'p', 4, "POIN", {}, 3},
        {"polyline", [] {}, 'c', 4, "PLIN", {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VertexArrays v(c.n);
        const Measure m = measure(
            [&] {
                if (c.routine == 'p') vtx3d(v.x.data(), v.y.data(), v.z.data(), c.n, c.kind);
                if (c.routine == 'c') vtxc3d(v.x.data(), v.y.data(), v.z.data(), v.colours.data(), c.n, c.kind);
                if (c.routine == 'n')
                    vtxn3d(v.x.data(), v.y.data(), v.z.data(), v.xn.data(), v.yn.data(), v.zn.data(), c.n, c.kind);
            },
            c.setup, "--points");
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.get("faces"), static_cast<double>(c.corners.size() / c.per_face)) << m.raw;
        const auto it = m.values.find("point");
        const std::vector<double> pts = it == m.values.end() ? std::vector<double>() : it->second;
        ASSERT_EQ(pts.size(), 3 * c.corners.size()) << m.raw;
        for (std::size_t k = 0; k < c.corners.size(); ++k) {
            const Vec want = spiral(c.corners[k]);
            EXPECT_LT(norm(Vec{pts[3 * k], pts[3 * k + 1], pts[3 * k + 2]} - want), 1e-6) << "corner " << k;
        }
    }
}

TEST(Solids, VertexColoursAndNormals)
{
    const VertexArrays v(3);
    const int rgb[3] = {intrgb(1, 0, 0), intrgb(0, 1, 0), intrgb(0, 0, 1)};
    const auto coloured = [&] { vtxc3d(v.x.data(), v.y.data(), v.z.data(), rgb, 3, "TRIA"); };
    const auto in_zbuffer = [](const char *shading) {
        return [shading] {
            shdmod(shading, "SURF");
            zbfini();
        };
    };
    // The z-buffer keeps vertex colours under smooth shading and gives
    // every vertex the mean under flat shading; lighting leaves them be.
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::vector<double> colours;
    };
    const Case cases[] = {
        {"smooth", in_zbuffer("SMOO"), {0, 0, 255, 0, 255, 0, 255, 0, 0}},
        {"smooth and lit",
         [&] {
             in_zbuffer("SMOO")();
             light("ON");
         },
         {0, 0, 255, 0, 255, 0, 255, 0, 0}},
        {"flat", in_zbuffer("FLAT"), {85, 85, 85}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Measure m = measure(
            [&] {
                coloured();
                zbffin();
            },
            c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        const auto it = m.values.find("colour");
        ASSERT_NE(it, m.values.end()) << m.raw;
        EXPECT_EQ(it->second, c.colours) << m.raw;
    }
    // Lit with the vertex normals: the normal of the face gives what vtx3d
    // gives from the face; the reversed normal another colour.
    const auto lit = [] { light("ON"); };
    std::vector<double> face_colour, along, against;
    {
        const Vec n = cross(spiral(1) - spiral(0), spiral(2) - spiral(1));
        const double len = norm(n);
        VertexArrays w(3);
        for (int k = 0; k < 3; ++k) w.xn[k] = n.x / len, w.yn[k] = n.y / len, w.zn[k] = n.z / len;
        face_colour = measure([&] { vtx3d(w.x.data(), w.y.data(), w.z.data(), 3, "TRIA"); }, lit).values["colour"];
        along = measure([&] { vtxn3d(w.x.data(), w.y.data(), w.z.data(), w.xn.data(), w.yn.data(), w.zn.data(), 3,
                                     "TRIA"); },
                        lit)
                    .values["colour"];
        for (int k = 0; k < 3; ++k) w.xn[k] = -w.xn[k], w.yn[k] = -w.yn[k], w.zn[k] = -w.zn[k];
        against = measure([&] { vtxn3d(w.x.data(), w.y.data(), w.z.data(), w.xn.data(), w.yn.data(), w.zn.data(),
                                       3, "TRIA"); },
                          lit)
                      .values["colour"];
    }
    ASSERT_EQ(face_colour.size(), 3u);
    EXPECT_EQ(along, face_colour);
    EXPECT_NE(against, face_colour);
}

TEST(Solids, VertexPointsAndLines)
{
    struct Case {
        const char *what;
        bool colours;
        int n;
        const char *kind;
        std::vector<int> points;   // points per stroke
        std::vector<int> colour;   // colour per stroke, or none
        bool closed;               // the last stroke ends where the first begins
    };
    const Case cases[] = {
        // Three chunks of at most 100 points join into one polyline.
        {"polyline of 250", false, 250, "CURV", {250}, {}, false},
        {"closed polyline of 250", false, 250, "PLIN", {251}, {}, true},
        {"closed polyline of 100", false, 100, "plin", {101}, {}, true},
        {"lines of 5", false, 5, "LINE", {2, 2}, {}, false},
        {"lines of 1", false, 1, "LINE", {}, {}, false},
        {"polyline of 1", false, 1, "CURV", {}, {}, false},
        // Each segment in the colour of its first vertex, the closing one
        // in the last vertex's; lines in the current colour.
        {"coloured polyline", true, 5, "CURV", {2, 2, 2, 2}, {10, 20, 30, 40}, false},
        {"coloured closed polyline", true, 3, "PLIN", {2, 2, 2}, {10, 20, 30}, true},
        {"coloured lines", true, 4, "LINE", {2, 2}, {255, 255}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VertexArrays v(c.n);
        std::vector<int> colours = v.colours;
        const std::vector<MetaPolyline> strokes = metafile_strokes([&] {
            if (c.colours) vtxc3d(v.x.data(), v.y.data(), v.z.data(), colours.data(), c.n, c.kind);
            else vtx3d(v.x.data(), v.y.data(), v.z.data(), c.n, c.kind);
        });
        // The device passes long polylines on in pieces of 100 points; a
        // piece of one colour that starts where the last one ended goes on
        // with it.
        std::vector<int> points, colour;
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            const MetaPolyline &p = strokes[k];
            if (k > 0 && p.colour == colour.back()) {
                const MetaPoint a = strokes[k - 1].points.back(), b = p.points.front();
                if (a.x == b.x && a.y == b.y) {
                    points.back() += static_cast<int>(p.points.size()) - 1;
                    continue;
                }
            }
            points.push_back(static_cast<int>(p.points.size()));
            colour.push_back(p.colour);
        }
        EXPECT_EQ(points, c.points);
        if (!c.colour.empty()) EXPECT_EQ(colour, c.colour);
        if (c.closed && !strokes.empty()) {
            const MetaPoint a = strokes.front().points.front(), b = strokes.back().points.back();
            EXPECT_NEAR(a.x, b.x, 1e-6);
            EXPECT_NEAR(a.y, b.y, 1e-6);
        }
    }
    // Points: a cross of two strokes each.
    const VertexArrays v(3);
    EXPECT_EQ(metafile_strokes([&] { vtx3d(v.x.data(), v.y.data(), v.z.data(), 3, "POIN"); }).size(), 6u);
}

// ---- State and refusals ----------------------------------------------------------

void graf3d_plain()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

TEST(Solids, SettingsComeBackAfterEverySolid)
{
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    graf3d_plain();
    PlotState *s = qqgglb();
    color("RED");
    surmsh("ON");
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    const int mesh[2] = {s->surface_mesh_colour[0], s->surface_mesh_colour[1]};
    survis("BOTH");
    litmod(1, "ON");
    for (const auto &draw : std::vector<std::function<void()>>{
             [] { sphe3d(0, 0, 0, 0.3, 8, 4); },      // inside the box: drawn without clipping
             [] { sphe3d(0.9, 0, 0, 0.3, 8, 4); },    // reaching out of it
             [] { quad3d(0, 0, 0, 3, 1, 1); }, [] { plat3d(0, 0, 0, 0.4, "DODE"); }}) {
        draw();
        EXPECT_EQ(s->plot3d_clip_mode, 0);
        EXPECT_EQ(s->colour_current, colour);
        EXPECT_EQ(s->pattern_current, pattern);
        EXPECT_EQ(s->surface_mesh_colour[0], mesh[0]);
        EXPECT_EQ(s->surface_mesh_colour[1], mesh[1]);
    }
    capture_stdout([] { vxlfin(); });
}

TEST(Solids, Refusals)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void()> draw;
        const char *out;
    };
    const double nan = NAN, inf = INFINITY;
    const Case cases[] = {
        {"no longitude segments", [] {}, [] { sphe3d(0, 0, 0, 0.5, 0, 5); },
         " <<<< Warning 2: Incorrect parameter in sphe3d!\n"},
        {"NaN centre", [] {}, [&] { sphe3d(nan, 0, 0, 0.5, 8, 4); },
         " <<<< Warning 2: Incorrect parameter in sphe3d!\n"},
        {"infinite edge", [] {}, [&] { quad3d(0, 0, 0, inf, 1, 1); },
         " <<<< Warning 2: Incorrect parameter in quad3d!\n"},
        {"unknown polyhedron", [] {}, [] { plat3d(0, 0, 0, 0.5, "PENT"); },
         " <<<< Warning 2: Incorrect parameter in plat3d!   (PENT)\n"},
        {"disk radii reversed", [] {}, [] { disk3d(0, 0, 0, 0.5, 0.2, 8, 2); },
         " <<<< Warning 2: Incorrect parameter in disk3d!\n"},
        {"no cone segments", [] {}, [] { cone3d(0, 0, 0, 0.5, 1, 1, 8, 0); },
         " <<<< Warning 2: Incorrect parameter in cone3d!\n"},
        {"pyramid of five", [] {}, [] { pyra3d(0, 0, 0, 0.5, 1, 1, 5); },
         " <<<< Warning 2: Incorrect parameter in pyra3d!\n"},
        {"NaN tube end", [] {}, [&] { tube3d(0, 0, 0, 0, nan, 1, 0.1, 8, 2); },
         " <<<< Warning 2: Incorrect parameter in tube3d!\n"},
        {"smooth without z-buffer", [] { shdmod("SMOO", "SURF"); }, [] { sphe3d(0, 0, 0, 0.5, 8, 4); },
         " <<<< Warning 115: No initialization of z-buffer in sphe3d!\n"},
        {"torus radii reversed", [] {}, [] { torus3d(0, 0, 0, 2, 1, 0.4, 0, 360, 8, 8); },
         " <<<< Warning 2: Incorrect parameter in torus3d!\n"},
        {"torus of one point around", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 1, 8); },
         " <<<< Warning 2: Incorrect parameter in torus3d!\n"},
        {"NaN torus height", [] {}, [&] { torus3d(0, 0, 0, 0.2, 0.6, nan, 0, 360, 8, 8); },
         " <<<< Warning 2: Incorrect parameter in torus3d!\n"},
        {"empty torus angles", [] {}, [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 90, 90, 8, 8); },
         " <<<< Warning 8: Start angle greater/equal end angle in torus3d!\n"},
        {"smooth torus without z-buffer", [] { shdmod("SMOO", "SURF"); },
         [] { torus3d(0, 0, 0, 0.2, 0.6, 0.4, 0, 360, 8, 8); },
         " <<<< Warning 115: No initialization of z-buffer in torus3d!\n"},
        {"unknown vertex kind", [] {},
         [] {
             const double x[3] = {0, 1, 0};
             vtx3d(x, x, x, 3, "TRIS");
         },
         " <<<< Warning 2: Incorrect parameter in vtx3d!   (TRIS)\n"},
        {"NaN vertex", [] {},
         [&] {
             const double x[3] = {0, 0.5, 0}, y[3] = {0, 0, 0.5}, z[3] = {0, nan, 0};
             const int c[3] = {1, 2, 3};
             vtxc3d(x, y, z, c, 3, "TRIA");
         },
         " <<<< Warning 2: Incorrect parameter in vtxc3d!\n"},
        {"infinite normal", [] {},
         [&] {
             const double x[3] = {0, 0.5, 0}, y[3] = {0, 0, 0.5}, n[3] = {0, 0, 1}, m[3] = {0, inf, 0};
             vtxn3d(x, y, n, n, m, n, 3, "TSTR");
         },
         " <<<< Warning 2: Incorrect parameter in vtxn3d!\n"},
        {"smooth vertices without z-buffer", [] { shdmod("SMOO", "SURF"); },
         [] {
             const double x[3] = {0, 0.5, 0};
             vtx3d(x, x, x, 3, "CURV");
         },
         " <<<< Warning 115: No initialization of z-buffer in vtx3d!\n"},
        {"symbol number 6", [] {}, [] { symb3d(6, 0, 0, 0); },
         " <<<< Warning 2: Incorrect parameter in sym3d!   ( 6)\n"},
        {"symbol number -1", [] {}, [] { symb3d(-1, 0, 0, 0); },
         " <<<< Warning 2: Incorrect parameter in sym3d!   ( -1)\n"},
        {"NaN symbol point", [] {}, [&] { symb3d(1, 0, nan, 0); },
         " <<<< Warning 2: Incorrect parameter in sym3d!\n"},
        {"smooth symbol without z-buffer", [] { shdmod("SMOO", "SURF"); }, [] { symb3d(5, 0, 0, 0); },
         " <<<< Warning 115: No initialization of z-buffer in sym3d!\n"},
        {"infinite triangle corner", [] {},
         [&] {
             const double x[3] = {0, 1, inf}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0};
             tria3d(x, y, z);
         },
         " <<<< Warning 2: Incorrect parameter in tria3d!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        metafl("VIRT");
        capture_stdout([] { vxlini(); });
        errmod("PROT", "OFF");
        graf3d_plain();
        c.setup();
        plyini("STAN");
        EXPECT_EQ(capture_stdout(c.draw), c.out);
        PlotState *s = qqgglb();
        EXPECT_TRUE(s->obj3d_ply_mesh == nullptr || s->obj3d_ply_mesh->face_count == 0);
        plyfin((make_temp_dir() + "/x.ply").c_str(), "obj");
        capture_stdout([] { vxlfin(); });
    }
    // Outside a 3D axis system.
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    EXPECT_EQ(capture_stdout([] { sphe3d(0, 0, 0, 0.5, 8, 4); }).substr(0, 20), " <<<< Warning 3: Inc");
    EXPECT_NE(capture_stdout([] { symb3d(1, 0, 0, 0); }).find("Warning 3: Incorrect level in sym3d"),
              std::string::npos);
    capture_stdout([] { vxlfin(); });
}

} // namespace
