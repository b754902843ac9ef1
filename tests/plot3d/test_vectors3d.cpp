// 3D arrows and vector fields: the arrow codes and options of vectr3,
// clipping of arrows with 2D heads, the automatic length scale against a
// brute-force reference, the refusals of vecf3d, vecmat3d and field3d, the
// hidden-surface set-up of shaded arrows and the colours by length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/vectors3d.h"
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

TEST(Vectors3d, ShadedArrowsChooseTheirHiddenSurfaces)
{
    const double x[2] = {-0.5, 0}, y[2] = {0, 0.5}, z[2] = {0, 0}, u[2] = {0.3, 0.2}, v[2] = {0.1, 0.2},
                 w[2] = {0.2, 0.1};
    const auto smooth = [] { shdmod("SMOOTH", "SURFACE"); };
    for (const char *device : {"VXMF", "HPGL"}) {
        SCOPED_TRACE(device);
        const PlotRun r = in_cube([&](PlotState *) {
            smooth();
            vecf3d(u, v, w, x, y, z, 2, -2);
        }, device);
        EXPECT_EQ(r.out, warning(40, "File format and output device are incompatible", "vecf3d"));
    }
    // On PostScript the z-buffer of the field writes a page raster; flat
    // shading does not.
    const PlotRun ps = in_cube([&](PlotState *s) {
        smooth();
        vecf3d(u, v, w, x, y, z, 2, -2);
        std::printf("zbuffer %d\n", s->zbuf_active);
    }, "PS");
    EXPECT_EQ(ps.out, "zbuffer 0\n");
    EXPECT_NE(ps.file.find("/ImageType 4"), std::string::npos);
    const PlotRun flat = in_cube([&](PlotState *s) {
        vecf3d(u, v, w, x, y, z, 2, -2);
        std::printf("sort %d\n", s->depth_sort_active);
    }, "PS");
    EXPECT_EQ(flat.out, "sort 0\n");
    EXPECT_EQ(flat.file.find("/ImageType 4"), std::string::npos);
    // A depth sort the caller opened stays open.
    const PlotRun open = in_cube([&](PlotState *s) {
        dbfini();
        field3d(x, y, z, u, v, w, 2, -2);
        std::printf("sort %d\n", s->depth_sort_active);
        dbffin();
    }, "PS");
    EXPECT_EQ(open.out, "sort 1\n");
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
