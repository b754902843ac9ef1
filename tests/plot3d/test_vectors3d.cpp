// 3D arrows and vector fields: the arrow codes and options of vectr3, the
// shaded cone heads measured through the PLY capture, clipping of arrows
// with 2D heads, the automatic length scale against a
// brute-force reference, the refusals of vecf3d, vecmat3d and field3d, the
// hidden-surface set-up of shaded arrows and the colours by length.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "plot3d/vectors3d.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// A 3D axis system over [-1, 1] on every axis, whose user units are
// absolute units, without axes.
void cube3d()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

PlotRun in_cube(const std::function<void(PlotState *)> &body, const char *device = "VXMF",
                const std::function<void()> &setup = nullptr)
{
    return run_plot(
        [&](PlotState *s) {
            if (setup) setup();
            cube3d();
            body(s);
            return 0;
        },
        device);
}

std::size_t ink(const PlotRun &r)
{
    std::size_t n = 0;
    for (const Stroke &s : r.strokes) n += s.points.size();
    return n;
}

// The projected point of an absolute point in the cube, as the text
// metafile has it.
std::pair<double, double> projected(double x, double y, double z)
{
    std::pair<double, double> p;
    const PlotRun r = in_cube([&](PlotState *) {
        double xp, yp;
        abs3pt(x, y, z, &xp, &yp);
        std::printf("%.17g %.17g\n", xp, yp);
    });
    std::istringstream(r.out) >> p.first >> p.second;
    return p;
}

TEST(Vectors3d, ArrowCodesAndOptions)
{
    const PlotRun base = in_cube([](PlotState *) {});
    struct Case {
        const char *name;
        int ivec;
        std::function<void()> options;
        std::string out;
        bool drawn;
    };
    const Case cases[] = {
        {"code 10000", 10000, nullptr, warning(2, "Incorrect parameter", "vectr3", " 10000"), false},
        {"code -3", -3, nullptr, warning(2, "Incorrect parameter", "vectr3", " -3"), false},
        {"code -1", -1, nullptr, "", true},
        {"coded head", 1201, nullptr, "", true},
        {"cone", -2, nullptr, "", true},
        {"cone without head angle", -2, [] { vecopt(0, "ANGL"); }, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = in_cube([&](PlotState *) {
            if (c.options) c.options();
            vectr3(-0.5, 0, 0, 0.5, 0, 0, c.ivec);
        });
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(ink(r) > ink(base), c.drawn);
    }
    // Without a head angle a cone arrow is its shaft alone: one segment.
    const PlotRun shaft = in_cube([](PlotState *) {
        vecopt(0, "ANGL");
        vectr3(-0.5, 0, 0, 0.5, 0, 0, -2);
    });
    const auto a = projected(-0.5, 0, 0), b = projected(0.5, 0, 0);
    EXPECT_EQ(count_segment(shaft.strokes, a.first, a.second, b.first, b.second), 1);
    // A head as long as the vector leaves no shaft line.
    const PlotRun head_only = in_cube([](PlotState *) {
        vecopt(1, "LENG");
        vectr3(-0.5, 0, 0, 0.5, 0, 0, -2);
    });
    EXPECT_EQ(count_segment(head_only.strokes, a.first, a.second, b.first, b.second), 0);
}

// ---- Cone heads through the PLY capture -------------------------------------------

// What the capture holds after draw: the solid_reference measures, the
// corners face by face, and what the drawing printed.
struct Cone {
    int rc = -1;
    std::string raw, out;
    int faces = -1;
    std::vector<std::array<double, 2>> levels;  // (z, largest distance from the Z axis) upwards
    std::vector<std::array<double, 3>> points;
    std::vector<std::string> colours;
    int colour_after = -1;
};

// A plot on VIRT in the cube (user units are absolute units), with all
// faces kept; setup runs before the capture starts.
Cone capture_cone(const std::function<void()> &draw, const std::function<void()> &setup = nullptr)
{
    const std::string dir = make_temp_dir();
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    cube3d();
    shdmod("OFF", "CULL");
    if (setup) setup();
    plyini("STAN");
    Cone c;
    c.out = capture_stdout(draw);
    c.colour_after = getclr();
    const std::string path = dir + "/cone.ply";
    plyfin(path.c_str(), "obj");
    capture_stdout([] { vxlfin(); });
    c.raw = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR + "/tests/plot3d/solid_reference.py " +
                            path + " --points",
                        &c.rc);
    std::istringstream in(c.raw);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "faces") l >> c.faces;
        if (key == "level") {
            std::array<double, 2> v{};
            l >> v[0] >> v[1];
            c.levels.push_back(v);
        }
        if (key == "point") {
            std::array<double, 3> v{};
            l >> v[0] >> v[1] >> v[2];
            c.points.push_back(v);
        }
        if (key == "colour") c.colours.push_back(line.substr(7));
    }
    return c;
}

// The base radius of a head of length len under the head angle in degrees.
double cone_radius(double degrees, double len) { return std::tan(degrees * M_PI / 180) * len; }

// The levels of an upright cone from base z0 to apex z1 of base radius r
// in five rings.
std::vector<std::array<double, 2>> upright(double z0, double z1, double r)
{
    std::vector<std::array<double, 2>> v;
    for (int k = 0; k <= 5; ++k) v.push_back({z0 + k * (z1 - z0) / 5, r * (5 - k) / 5});
    return v;
}

TEST(Vectors3d, ConeHeadsAreShadedPikes)
{
    // The arrow runs up the Z axis from -0.5 to 0.5: the head is a cone of
    // 10 x 5 facets per side, its apex at the tip.
    const auto arrow = [] { vectr3(0, 0, -0.5, 0, 0, 0.5, -2); };
    const double r = cone_radius(20, 0.25);
    // The head alone that streamlines draw: as long as the 3D symbol size.
    const auto head = [] { qqvec3(qqgglb(), 0, 0, -0.5, 0, 0, 0.5, -2, 2); };
    const double symbol = 0.07999999821186066;
    struct Case {
        const char *name;
        std::function<void()> setup;
        int faces;
        std::vector<std::array<double, 2>> levels;
        std::function<void()> draw = nullptr;
    };
    const Case cases[] = {
        // An open surface: inside and outside under AUTO.
        {"defaults", nullptr, 100, upright(0.25, 0.5, r)},
        {"TOP", [] { survis("TOP"); }, 50, upright(0.25, 0.5, r)},
        {"BOTT", [] { survis("BOTT"); }, 50, upright(0.25, 0.5, r)},
        {"head as long as the vector", [] { vecopt(1, "LENG"); }, 100, upright(-0.5, 0.5, cone_radius(20, 1))},
        {"angle 40, size 1.5", [] {
             vecopt(40, "ANGL");
             vecopt(1.5, "SIZE");
         },
         100, upright(0.5 - 0.375, 0.5, cone_radius(40, 0.375))},
        {"no head angle", [] { vecopt(0, "ANGL"); }, 0, {}},
        // rot3d turns solids about their middle; a head stays on its shaft.
        {"object rotation", [] { rot3d(30, 40, 50); }, 100, upright(0.25, 0.5, r)},
        // The user transformation moves the whole arrow once.
        {"user shift", [] { tr3shf(0, 0, 0.2); }, 100, upright(0.45, 0.7, r)},
        {"user rotation", [] { tr3rot(0, 0, 90); }, 100, upright(0.25, 0.5, r)},
        {"streamline head", nullptr, 100, upright(0.5 - symbol, 0.5, cone_radius(20, symbol)), head},
        {"streamline head, hsym3d and size", [] {
             hsym3d(0.2);
             vecopt(1.5, "SIZE");
         },
         100, upright(0.2, 0.5, cone_radius(20, 0.3)), head},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Cone m = capture_cone(c.draw ? c.draw : arrow, c.setup);
        ASSERT_EQ(m.rc, 0) << m.raw;
        EXPECT_EQ(m.out, "");
        EXPECT_EQ(m.faces, c.faces) << m.raw;
        if (c.faces == 0) continue;
        ASSERT_EQ(m.levels.size(), c.levels.size()) << m.raw;
        for (std::size_t k = 0; k < c.levels.size(); ++k) {
            EXPECT_NEAR(m.levels[k][0], c.levels[k][0], 2e-6) << k;
            EXPECT_NEAR(m.levels[k][1], c.levels[k][1], 2e-6) << k;
        }
    }
}

TEST(Vectors3d, SlantedConeHeadsFollowTheirShaft)
{
    // Every corner lies on the cone of length len and base radius r along
    // the arrow, and the corner furthest along is the tip.
    const double a[3] = {-0.4, 0.3, -0.2}, b[3] = {0.5, -0.1, 0.6};
    double axis[3], d = 0;
    for (int k = 0; k < 3; ++k) d += (b[k] - a[k]) * (b[k] - a[k]);
    d = std::sqrt(d);
    for (int k = 0; k < 3; ++k) axis[k] = (b[k] - a[k]) / d;
    const double len = 0.25 * d, r = cone_radius(20, len);
    const Cone m = capture_cone([&] { vectr3(a[0], a[1], a[2], b[0], b[1], b[2], -2); }, [] { survis("TOP"); });
    ASSERT_EQ(m.rc, 0) << m.raw;
    EXPECT_EQ(m.faces, 50);
    ASSERT_EQ(m.points.size(), 200u);
    double furthest = -1;
    std::array<double, 3> apex{};
    for (const auto &p : m.points) {
        double along = 0, off = 0;
        for (int k = 0; k < 3; ++k) along += (p[k] - a[k]) * axis[k];
        for (int k = 0; k < 3; ++k) {
            const double q = p[k] - a[k] - along * axis[k];
            off += q * q;
        }
        const double t = (along - (d - len)) / len;  // 0 at the base, 1 at the tip
        EXPECT_GE(t, -1e-6);
        EXPECT_LE(t, 1 + 1e-6);
        EXPECT_NEAR(std::sqrt(off), r * (1 - t), 1e-6);
        if (along > furthest) furthest = along, apex = p;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(apex[k], b[k], 1e-6);
}

TEST(Vectors3d, ConeHeadsTakeTheVectorColour)
{
    const auto arrow = [] {
        color("GREEN");
        vectr3(0, 0, -0.5, 0, 0, 0.5, -2);
    };
    // Unlit: the cone in the vector colour when one is set, else in the
    // current colour, which is current again afterwards.
    const Cone own = capture_cone(arrow);
    const Cone red = capture_cone(arrow, [] { vecclr(intrgb(1, 0, 0)); });
    ASSERT_EQ(own.rc, 0) << own.raw;
    ASSERT_EQ(red.rc, 0) << red.raw;
    EXPECT_EQ(own.colours, std::vector<std::string>{"0 255 0"}) << own.raw;
    EXPECT_EQ(red.colours, std::vector<std::string>{"255 0 0"}) << red.raw;
    EXPECT_EQ(red.colour_after, own.colour_after);
    // Colours by length: the short arrow's cone in the lowest colour of the
    // scale, the long one's in the highest, each cone in one colour.
    const double x1[2] = {-0.5, 0.5}, y1[2] = {0, 0}, z1[2] = {-0.5, -0.5}, z2[2] = {0, 0.5};
    const Cone by_length = capture_cone([&] { field3d(x1, y1, z1, x1, y1, z2, 2, -2); }, [] { vecclr(-2); });
    ASSERT_EQ(by_length.rc, 0) << by_length.raw;
    EXPECT_EQ(by_length.faces, 200);
    EXPECT_EQ(by_length.colours.size(), 2u) << by_length.raw;
    const auto first = by_length.raw.find("first "), last = by_length.raw.find("last ");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(by_length.raw.substr(first + 6, by_length.raw.find('\n', first) - first - 6),
              by_length.raw.substr(last + 5, by_length.raw.find('\n', last) - last - 5));

    // Lit: a head takes its material's colour, grey by default, unless a
    // colour is chosen for the vectors: that one tints the material for
    // the head alone. A red head, then one of the current colour: the
    // vertices are red shades and then greys again.
    const Cone lit = capture_cone(
        [] {
            color("GREEN");
            vecclr(intrgb(1, 0, 0));
            vectr3(-0.5, 0, -0.5, -0.5, 0, 0.5, -2);
            vecclr(-1);
            vectr3(0.5, 0, -0.5, 0.5, 0, 0.5, -2);
        },
        [] { light("ON"); });
    ASSERT_EQ(lit.rc, 0) << lit.raw;
    int reds = 0, greys = 0;
    for (const std::string &c : lit.colours) {
        int r = 0, g = 0, b = 0;
        std::istringstream(c) >> r >> g >> b;
        if (r == g && g == b) ++greys;
        else if (r > g && g == b) ++reds;
        else ADD_FAILURE() << "neither red nor grey: " << c;
    }
    EXPECT_GT(reds, 0) << lit.raw;
    EXPECT_GT(greys, 0) << lit.raw;
}

TEST(Vectors3d, ClippedArrowsWithTwoDimensionalHeads)
{
    const PlotRun base = in_cube([](PlotState *) {});
    const auto edge_lo = projected(-1, 0, 0), edge_hi = projected(1, 0, 0), mid = projected(0.5, 0, 0);
    // The tip outside: the shaft up to the face of the box and no head.
    const PlotRun tip_out = in_cube([](PlotState *) { vectr3(0.5, 0, 0, 2, 0, 0, -1); });
    EXPECT_EQ(count_segment(tip_out.strokes, mid.first, mid.second, edge_hi.first, edge_hi.second), 1);
    EXPECT_EQ(ink(tip_out), ink(base) + 2);
    // The start outside: the clipped shaft and the whole head at the tip.
    const PlotRun start_out = in_cube([](PlotState *) { vectr3(-2, 0, 0, 0.5, 0, 0, -1); });
    EXPECT_EQ(count_segment(start_out.strokes, edge_lo.first, edge_lo.second, mid.first, mid.second), 1);
    EXPECT_EQ(ink(start_out), ink(base) + 2 + 3);
    EXPECT_EQ(count_through(start_out.strokes, mid.first, mid.second), 2);
    // Both inside: one shaft from start to tip and the head.
    const PlotRun inside = in_cube([](PlotState *) { vectr3(-0.5, 0, 0, 0.5, 0, 0, -1); });
    const auto start = projected(-0.5, 0, 0);
    EXPECT_EQ(count_segment(inside.strokes, start.first, start.second, mid.first, mid.second), 1);
    // Without clipping the tip outside keeps its head.
    const PlotRun unclipped = in_cube([](PlotState *) {
        clip3d("NONE");
        vectr3(0.5, 0, 0, 2, 0, 0, -1);
    });
    EXPECT_EQ(ink(unclipped), ink(base) + 2 + 3);
}

// The user transformation moves an arrow once, whatever its head, and is
// in force again afterwards: the same file as the moved arrow drawn
// without it.
TEST(Vectors3d, UserTransformationMovesTheArrowOnce)
{
    for (const int code : {-2, -1, 1201}) {
        SCOPED_TRACE(code);
        const PlotRun moved = in_cube([&](PlotState *s) {
            tr3shf(0.2, -0.1, 0.3);
            vectr3(-0.5, 0, 0, 0.3, 0.2, 0.1, code);
            std::printf("on %d\n", s->plot3d_user_matrix_on);
        });
        const PlotRun placed = in_cube([&](PlotState *) {
            vectr3(-0.3, -0.1, 0.3, 0.5, 0.1, 0.4, code);
            std::printf("on 1\n");
        });
        EXPECT_EQ(moved.out, "on 1\n");
        EXPECT_GT(moved.file.size(), in_cube([](PlotState *) {}).file.size());
        EXPECT_EQ(moved.file, placed.file);
    }
}

// The scale vecf3d finds for the points, printed by a child.
double scale_of(const std::vector<double> &p, const std::vector<double> &v)
{
    const long n = static_cast<long>(p.size() / 3);
    std::vector<double> x(n), y(n), z(n), u(n), w(n), t(n);
    for (long k = 0; k < n; ++k) {
        x[k] = p[3 * k], y[k] = p[3 * k + 1], z[k] = p[3 * k + 2];
        u[k] = v[3 * k], w[k] = v[3 * k + 1], t[k] = v[3 * k + 2];
    }
    const PlotRun r = in_cube([&](PlotState *s) {
        std::printf("%.17g\n", vector_scale3d(s, u.data(), w.data(), t.data(), x.data(), y.data(), z.data(), n));
    });
    return std::stod(r.out);
}

TEST(Vectors3d, AutomaticScale)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        std::vector<double> p, v;
        double want;
    };
    const Case cases[] = {
        {"coincident points", {0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1, 0.2, 0.3}, {1, 0, 0, 0, 2, 0, 0, 0, 3}, 1.0},
        {"two points 1 apart", {0, 0, 0, 0, 0, 1}, {4, 0, 0, 0, 1, 0}, 0.25},
        // The point outside the axes takes no part, nor its long vector.
        {"one outside", {0, 0, 0, 0, 0.5, 0, 3, 0, 0}, {1, 0, 0, 1, 0, 0, 100, 0, 0}, 0.5},
        {"NaN point left out", {0, 0, 0, 0, 0.5, 0, nan, 0, 0}, {2, 0, 0, 1, 0, 0, 100, 0, 0}, 0.25},
        {"vanishing vectors", {0, 0, 0, 0, 0.5, 0}, {0, 0, 0, 0, 0, 0}, 1.0},
        {"single point", {0, 0, 0}, {1, 1, 1}, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(scale_of(c.p, c.v), c.want);
    }
}

TEST(Vectors3d, AutomaticScaleEqualsAllPairs)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> in(-1, 1);
    // Random points, a clustered set and points on a coarse lattice with
    // repeats: the cell grid must find exactly the closest pair.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<double> p, v;
        for (int k = 0; k < 700; ++k) {
            for (int a = 0; a < 3; ++a) {
                double c = in(gen);
                if (kind == 1) c = k < 350 ? c * 1e-3 : c;
                if (kind == 2) c = std::round(c * 4) / 4;
                p.push_back(c);
                v.push_back(in(gen));
            }
        }
        std::ostringstream rows;
        rows.precision(17);
        for (std::size_t k = 0; k < p.size(); k += 3)
            rows << p[k] << " " << p[k + 1] << " " << p[k + 2] << " " << v[k] << " " << v[k + 1] << " " << v[k + 2]
                 << "\n";
        std::vector<std::string> out;
        if (!run_python_reference_on("tests/plot3d/vector3d_reference.py", rows.str(), out))
            GTEST_SKIP() << "numpy is not installed";
        ASSERT_EQ(out.size(), 1u);
        EXPECT_DOUBLE_EQ(scale_of(p, v), std::stod(out[0]));
    }
}

TEST(Vectors3d, FieldRefusals)
{
    const double x[2] = {0, 0.5}, y[2] = {0, 0}, z[2] = {0, 0};
    const double g[2] = {-0.5, 0.5}, u[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const double lg[2] = {-1, 1};
    struct Case {
        const char *name;
        std::function<void()> call;
        std::string out;
    };
    const Case cases[] = {
        {"vecf3d n 0", [&] { vecf3d(u, u, u, x, y, z, 0, -1); }, warning(2, "Incorrect parameter", "vecf3d", " 0")},
        {"vecf3d code -3", [&] { vecf3d(u, u, u, x, y, z, 2, -3); }, warning(2, "Incorrect parameter", "vecf3d", " -3")},
        {"vecmat3d nx 0", [&] { vecmat3d(u, u, u, 0, 2, 2, g, g, g, -1); },
         warning(2, "Incorrect parameter", "vecmat3d", " 0")},
        {"vecmat3d ny -1", [&] { vecmat3d(u, u, u, 2, -1, 2, g, g, g, -1); },
         warning(2, "Incorrect parameter", "vecmat3d", " -1")},
        {"field3d n -2", [&] { field3d(x, y, z, x, y, z, -2, -1); },
         warning(2, "Incorrect parameter", "field3d", " -2")},
        {"field3d code 10000", [&] { field3d(x, y, z, x, y, z, 2, 10000); },
         warning(2, "Incorrect parameter", "field3d", " 10000")},
        {"vecmat3d on a log axis", [&] {
             endgrf();
             axsscl("LOG", "X");
             graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
             vecmat3d(u, u, u, 2, 2, 2, lg, g, g, -1);
         },
         warning(27, "Non positive values for log scaling", "vecmat3d")},
        {"vecf3d on a log axis", [&] {
             endgrf();
             axsscl("LOG", "Z");
             graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
             const double zp[2] = {1, 0};
             vecf3d(u, u, u, lg, lg, zp, 2, -1);
         },
         warning(27, "Non positive values for log scaling", "vecf3d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun base = in_cube([](PlotState *) {});
        const PlotRun r = in_cube([&](PlotState *) { c.call(); });
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(ink(r), ink(base));
    }
    // In a 2D axis system.
    const PlotRun flat = run_plot([&](PlotState *) {
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        vecf3d(u, u, u, x, y, z, 2, -1);
        return 0;
    });
    EXPECT_EQ(flat.out, warning(3, "Incorrect level", "vecf3d", " 2"));
}

// A bad value takes out its own arrow and no other: NaN start points
// (counted by the point check when NaN handling is on) and vectors, and a
// field3d arrow reaching a non-positive value on a logarithmic axis.
TEST(Vectors3d, BadValuesSkipOnlyTheirArrow)
{
    const double nan = std::nan("");
    const double x[3] = {-0.5, 0.1, 0.4}, y[3] = {0, 0.2, -0.3}, z[3] = {0.1, 0, 0.2};
    const double u[3] = {0.3, 0.1, -0.2}, v[3] = {0.1, 0.2, 0.2}, w[3] = {0.2, -0.1, 0.1};
    const double xn[3] = {-0.5, nan, 0.4}, un[3] = {0.3, nan, -0.2};
    // The first and last of the three, alone.
    const double x2[2] = {-0.5, 0.4}, y2[2] = {0, -0.3}, z2[2] = {0.1, 0.2};
    const double u2[2] = {0.3, -0.2}, v2[2] = {0.1, 0.2}, w2[2] = {0.2, 0.1};
    const double ex[3] = {x[0] + u[0], x[1] + u[1], x[2] + u[2]}, ey[3] = {y[0] + v[0], y[1] + v[1], y[2] + v[2]},
                 ez[3] = {z[0] + w[0], z[1] + w[1], z[2] + w[2]};
    const double ex2[2] = {ex[0], ex[2]}, ey2[2] = {ey[0], ey[2]}, ez2[2] = {ez[0], ez[2]};
    // A 2 x 1 x 1 grid whose second vector is NaN, and its first alone.
    const double gx[2] = {-0.5, 0.5}, g0[1] = {0}, gu[2] = {0.3, nan}, gv[2] = {0.1, 0.1}, gw[2] = {0.2, 0.2};
    struct Case {
        const char *name;
        std::function<void()> bad, good;
        std::string out;  // what the bad call prints
        int nan_count;
    };
    const Case cases[] = {
        // A fixed scale: the NaN vector's point would count in the spacing.
        {"vecf3d NaN point", [&] { vecf3d(u, v, w, xn, y, z, 3, -1); },
         [&] { vecf3d(u2, v2, w2, x2, y2, z2, 2, -1); }, "", 1},
        {"vecf3d NaN vector", [&] {
             vecopt(0.5, "SCAL");
             vecf3d(un, v, w, x, y, z, 3, 1201);
         },
         [&] {
             vecopt(0.5, "SCAL");
             vecf3d(u2, v2, w2, x2, y2, z2, 2, 1201);
         },
         "", 0},
        {"vecmat3d NaN vector", [&] {
             vecopt(1, "SCAL");
             vecmat3d(gu, gv, gw, 2, 1, 1, gx, g0, g0, -1);
         },
         [&] {
             vecopt(1, "SCAL");
             vecf3d(gu, gv, gw, gx, g0, g0, 1, -1);
         },
         "", 0},
        {"field3d NaN end", [&] {
             const double exn[3] = {ex[0], nan, ex[2]};
             field3d(x, y, z, exn, ey, ez, 3, -1);
         },
         [&] { field3d(x2, y2, z2, ex2, ey2, ez2, 2, -1); }, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun bad = in_cube([&](PlotState *s) {
            c.bad();
            std::printf("nan %d\n", s->msg_nan_count);
        }, "VXMF", [] { nancrv("ON"); });
        const PlotRun good = in_cube([&](PlotState *) { c.good(); });
        EXPECT_EQ(bad.out, c.out + "nan " + std::to_string(c.nan_count) + "\n");
        EXPECT_GT(ink(good), ink(in_cube([](PlotState *) {})));
        EXPECT_EQ(bad.strokes.size(), good.strokes.size());
        EXPECT_EQ(ink(bad), ink(good));
    }
    // On a logarithmic X axis the arrow reaching x <= 0 is refused with
    // warning 27; the arrows before and after it are drawn.
    const auto log_x = [] {
        nograf();
        axsscl("LOG", "X");
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    };
    const double lx1[3] = {0.2, 0.5, 2}, lx2[3] = {2, -1, 5}, ly[3] = {0, 0.5, -0.5}, lz[3] = {0, 0.2, -0.2};
    const double kx1[2] = {0.2, 2}, kx2[2] = {2, 5}, ky[2] = {0, -0.5}, kz[2] = {0, -0.2};
    const auto on_log = [&](const std::function<void()> &draw) {
        return run_plot([&](PlotState *) {
            log_x();
            draw();
            return 0;
        });
    };
    const PlotRun with_bad = on_log([&] { field3d(lx1, ly, lz, lx2, ly, lz, 3, -1); });
    const PlotRun without = on_log([&] { field3d(kx1, ky, kz, kx2, ky, kz, 2, -1); });
    EXPECT_EQ(with_bad.out, warning(27, "Non positive values for log scaling", "field3d"));
    EXPECT_EQ(without.out, "");
    EXPECT_EQ(ink(with_bad), ink(without));
    EXPECT_GT(ink(without), ink(on_log([] {})));
}

TEST(Vectors3d, ShadedArrowsChooseTheirHiddenSurfaces)
{
    const double x[2] = {-0.5, 0}, y[2] = {0, 0.5}, z[2] = {0, 0}, u[2] = {0.3, 0.2}, v[2] = {0.1, 0.2},
                 w[2] = {0.2, 0.1};
    const auto smooth = [] { shdmod("SMOOTH", "SURFACE"); };
    struct Caller {
        const char *name;
        std::function<void()> draw;
    };
    // One arrow, a field at scattered points and arrows between points
    // share the set-up.
    const Caller callers[] = {
        {"vectr3", [] { vectr3(-0.5, 0, 0, 0.3, 0.1, 0.2, -2); }},
        {"vecf3d", [&] { vecf3d(u, v, w, x, y, z, 2, -2); }},
        {"field3d", [&] { field3d(x, y, z, u, v, w, 2, -2); }},
    };
    for (const Caller &c : callers) {
        SCOPED_TRACE(c.name);
        for (const char *device : {"VXMF", "HPGL", "CGM", "SVG"}) {
            SCOPED_TRACE(device);
            const PlotRun base = in_cube([](PlotState *) {}, device);
            const PlotRun r = in_cube([&](PlotState *) {
                smooth();
                c.draw();
            }, device);
            EXPECT_EQ(r.out, warning(40, "File format and output device are incompatible", c.name));
            EXPECT_EQ(r.file.size(), base.file.size());
        }
        // On PostScript the z-buffer of the arrows writes a page raster;
        // flat shading sorts the cone facets and fills them as polygons.
        const PlotRun ps = in_cube([&](PlotState *s) {
            smooth();
            c.draw();
            std::printf("zbuffer %d\n", s->zbuf_active);
        }, "PS");
        EXPECT_EQ(ps.out, "zbuffer 0\n");
        EXPECT_NE(ps.file.find("/ImageType 4"), std::string::npos);
        const PlotRun flat = in_cube([&](PlotState *s) {
            c.draw();
            std::printf("sort %d\n", s->depth_sort_active);
        }, "PS");
        EXPECT_EQ(flat.out, "sort 0\n");
        EXPECT_EQ(flat.file.find("/ImageType 4"), std::string::npos);
        const PlotRun shaft = in_cube([&](PlotState *) {
            vecopt(0, "ANGL");
            c.draw();
        }, "PS");
        EXPECT_GT(flat.file.size(), shaft.file.size() + 1000);
        // A depth sort the caller opened stays open.
        const PlotRun open = in_cube([&](PlotState *s) {
            dbfini();
            c.draw();
            std::printf("sort %d\n", s->depth_sort_active);
            dbffin();
        }, "PS");
        EXPECT_EQ(open.out, "sort 1\n");
    }
}

TEST(Vectors3d, ColoursByLength)
{
    const double x1[3] = {-0.5, 0, 0.5}, y1[3] = {0, 0, 0}, z1[3] = {0, 0, 0};
    const double x2[3] = {-0.5, 0, 0.5}, y2[3] = {0.5, 0.5, 0.5}, z2[3] = {0, 0, 0};
    const double y3[3] = {0.1, 0.5, 0.9};
    struct Case {
        const char *name;
        const double *y2;
        std::vector<int> want;  // the colours of the three arrows
    };
    // Equal lengths: every arrow in the lower colour of the scale.
    const Case cases[] = {{"equal lengths", y2, {1}}, {"rising lengths", y3, {1, 128, 254}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = in_cube([&](PlotState *s) {
            vecclr(-2);
            field3d(x1, y1, z1, x2, c.y2, z2, 3, -1);
            std::printf("colour %d\n", s->colour_current);
        });
        // The arrows in turn, equal neighbours counted once.
        std::vector<int> colours;
        for (const Stroke &st : r.strokes)
            if (colours.empty() || colours.back() != st.colour) colours.push_back(st.colour);
        EXPECT_EQ(r.out, "colour 255\n");
        EXPECT_EQ(colours, c.want);
    }
}

} // namespace
