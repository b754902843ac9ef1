// Iso-surfaces: the marching-cubes case tables, case by case, the
// triangles of isopts on a sphere against scikit-image and numpy, the
// gradients of the normals, and the passes, culling and refusals of
// suriso (its triangles counted in the PLY mesh they reach).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <set>
#include <utility>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "plot3d/iso_surfaces.h"
#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

// The corners of the six faces of a cell.
const int kFaces[6][4] = {{0, 3, 4, 7}, {1, 2, 5, 6}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

bool on_face(int edge, const int face[4])
{
    int ends = 0;
    for (int k = 0; k < 4; ++k)
        ends += (face[k] == kIsoEdgeCorners[edge - 1][0]) + (face[k] == kIsoEdgeCorners[edge - 1][1]);
    return ends == 2;
}

// Every case of the eight corners, the upper half through its complement:
// the triangles use each edge whose corners lie on both sides of the level
// and no other, their number is that of the class, and together they form
// a patch whose open border runs along the cell's faces, joining the
// crossings of each face in pairs.
TEST(IsoSurfaces, CaseTablesCutEveryCellIntoAClosedPatch)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const uint8_t *entry = itrray[c < 128 ? c : 255 - c];
        ASSERT_LT(entry[0], 15);
        const int triangles = ntrray[entry[0]];
        std::set<int> crossing;
        for (int e = 1; e <= 12; ++e) {
            const bool a = (c >> kIsoEdgeCorners[e - 1][0]) & 1, b = (c >> kIsoEdgeCorners[e - 1][1]) & 1;
            if (a != b) crossing.insert(e);
        }
        std::set<int> used;
        std::map<std::pair<int, int>, int> sides;
        for (int t = 0; t < triangles; ++t) {
            const uint8_t *v = entry + 1 + 3 * t;
            ASSERT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << "triangle " << t;
            for (int k = 0; k < 3; ++k) {
                used.insert(v[k]);
                const int a = v[k], b = v[(k + 1) % 3];
                ++sides[{std::min(a, b), std::max(a, b)}];
            }
        }
        for (int k = 1 + 3 * triangles; k < 13; ++k) EXPECT_EQ(entry[k], 0) << "place " << k;
        EXPECT_EQ(used, crossing);
        // The open border: sides of one triangle only.
        std::map<int, int> degree;
        std::map<int, std::map<int, int>> per_face;  // face -> crossing -> border sides there
        for (const auto &[side, count] : sides) {
            ASSERT_LE(count, 2) << side.first << "-" << side.second;
            if (count == 2) continue;
            int face = -1;
            for (int f = 0; f < 6; ++f)
                if (on_face(side.first, kFaces[f]) && on_face(side.second, kFaces[f])) face = f;
            ASSERT_GE(face, 0) << "border side " << side.first << "-" << side.second << " inside the cell";
            ++degree[side.first];
            ++degree[side.second];
            ++per_face[face][side.first];
            ++per_face[face][side.second];
        }
        for (int e : crossing) EXPECT_EQ(degree[e], 2) << "edge " << e;
        for (int f = 0; f < 6; ++f)
            for (int e : crossing) {
                if (on_face(e, kFaces[f])) EXPECT_EQ(per_face[f][e], 1) << "face " << f << " edge " << e;
            }
    }
}

// The distance from the centre on an n^3 grid over -1..1.
struct SphereField {
    int n;
    std::vector<double> c, w;
    explicit SphereField(int n_) : n(n_)
    {
        for (int i = 0; i < n; ++i) c.push_back(-1 + 2.0 * i / (n - 1));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) w.push_back(std::sqrt(c[i] * c[i] + c[j] * c[j] + c[k] * c[k]));
    }
};

// isopts into arrays of nmax vertices: "count area" printed by the child.
std::string triangles(const std::function<void()> &axes, const SphereField &f, double level, int nmax)
{
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        nograf();
        axes();
        std::vector<double> x(nmax > 0 ? nmax : 1), y(x.size()), z(x.size());
        int n = -1;
        isopts(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, f.w.data(), level, x.data(), y.data(), z.data(),
               nmax, &n);
        double area = 0;
        for (int t = 0; nmax > 0 && t + 2 < n; t += 3) {
            const double u[3] = {x[t + 1] - x[t], y[t + 1] - y[t], z[t + 1] - z[t]};
            const double v[3] = {x[t + 2] - x[t], y[t + 2] - y[t], z[t + 2] - z[t]};
            area += 0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                                    std::pow(u[0] * v[1] - u[1] * v[0], 2));
        }
        std::printf("%d %.4f\n", n, area);
    });
    EXPECT_TRUE(d.ok) << d.error;
    return d.out;
}

TEST(IsoSurfaces, SphereTriangles)
{
    const SphereField f(50);
    const double r = 0.8, sphere = 4 * M_PI * r * r;
    const auto box = [] { graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1); };
    const auto reversed = [] { graf3d(1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1, 1); };
    const auto half = [] { graf3d(0, 1, 0, 1, -1, 1, -1, 1, -1, 1, -1, 1); };
    int count = 0;
    ASSERT_EQ(std::sscanf(triangles(box, f, r, 0).c_str(), "%d", &count), 1);
    ASSERT_GT(count, 1000);
    struct Case {
        const char *what;
        std::function<void()> axes;
        double area;
    };
    const Case cases[] = {
        {"the whole sphere", box, sphere},
        {"an X axis running downwards", reversed, sphere},
        {"half the sphere, cut at x = 0", half, sphere / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int n = 0;
        double area = 0;
        ASSERT_EQ(std::sscanf(triangles(c.axes, f, r, 9 * count).c_str(), "%d %lf", &n, &area), 2);
        EXPECT_NEAR(area, c.area, 0.01 * c.area);
        if (c.area == sphere) {
            EXPECT_EQ(n, 3 * count);
        }
    }
    // Levels outside the values, a short store.
    EXPECT_EQ(triangles(box, f, -1, 0), "0 0.0000\n");
    EXPECT_EQ(triangles(box, f, 2, 300), "0 0.0000\n");
    EXPECT_EQ(triangles(box, f, r, 7).substr(0, 2), "7 ");
}

// The vertices of isopts on the sphere field of n points at the level,
// checked by scikit-image's marching cubes and numpy's edge crossings.
TEST(IsoSurfaces, SphereAgreesWithScikitImageAndTheGridCrossings)
{
    struct Case {
        int n;
        double level;
        bool compare_area;
    };
    // 21 points put 0.5 on the grid: a level equal to corner values.
    for (const Case &c : {Case{50, 0.8, true}, Case{21, 0.5, false}}) {
        SCOPED_TRACE(c.n);
        const SphereField f(c.n);
        const std::string dir = make_temp_dir(), path = dir + "/triangles.txt";
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            int count = 0;
            isopts(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, f.w.data(), c.level, nullptr, nullptr, nullptr,
                   0, &count);
            std::vector<double> x(3 * count), y(x.size()), z(x.size());
            int n = 0;
            isopts(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, f.w.data(), c.level, x.data(), y.data(),
                   z.data(), 3 * count, &n);
            std::FILE *out = std::fopen(path.c_str(), "w");
            std::fprintf(out, "%d %.17g\n", f.n, c.level);
            for (int k = 0; k < n; ++k) std::fprintf(out, "%.17g %.17g %.17g\n", x[k], y[k], z[k]);
            std::fclose(out);
            std::printf("%d\n", n);
        });
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_GT(std::atoi(d.out.c_str()), 300) << d.out;
        std::vector<std::string> lines;
        ASSERT_TRUE(run_python_reference("tests/plot3d/iso_reference.py", path, lines));
        double ours = 0, theirs = 0;
        int off = -1;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "area %lf skimage %lf off-edge %d", &ours, &theirs, &off), 3)
            << lines[0];
        EXPECT_EQ(off, 0) << lines[0];
        EXPECT_TRUE(std::isfinite(ours)) << lines[0];
        if (c.compare_area) {
            EXPECT_NEAR(ours, theirs, 0.01 * theirs) << lines[0];
        }
    }
}

// The gradients of a cell along a row, partly taken over from the cell
// before, equal central differences of x^2 y + z^3 on an uneven grid
// (one-sided on the borders and on an axis of two points).
TEST(IsoSurfaces, CornerGradientsAlongARow)
{
    const std::vector<double> x = {-1, -0.7, -0.1, 0.4, 1.2}, y = {0, 0.5, 2}, z = {-2, 1};
    std::vector<double> w;
    for (double a : x)
        for (double b : y)
            for (double c : z) w.push_back(a * a * b + c * c * c);
    const IsoGrid g{x.data(), y.data(), z.data(), w.data(), 5, 3, 2};
    const auto diff = [](const std::vector<double> &c, int m, const std::function<double(int)> &v) {
        const int lo = m > 0 ? m - 1 : m, hi = m + 1 < static_cast<int>(c.size()) ? m + 1 : m;
        return (v(hi) - v(lo)) / (c[hi] - c[lo]);
    };
    const auto at = [&](int i, int j, int l) { return w[(i * 3 + j) * 2 + l]; };
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int iy = 0; iy < 2; ++iy) {
        double gx[8], gy[8], gz[8];
        for (int ix = 0; ix < 4; ++ix) {
            qqgngr(g, ix, iy, 0, gx, gy, gz);
            for (int k = 0; k < 8; ++k) {
                SCOPED_TRACE(testing::Message() << "cell " << ix << " " << iy << " corner " << k);
                const int i = ix + corner[k][0], j = iy + corner[k][1], l = corner[k][2];
                EXPECT_DOUBLE_EQ(gx[k], diff(x, i, [&](int a) { return at(a, j, l); }));
                EXPECT_DOUBLE_EQ(gy[k], diff(y, j, [&](int b) { return at(i, b, l); }));
                EXPECT_DOUBLE_EQ(gz[k], 3.0);  // (1 - (-8)) / 3 on two points
            }
        }
    }
}

// suriso on VIRT with lighting, its filled triangles collected in a PLY
// mesh: their number, and whether every vertex is finite.
struct Drawn {
    int triangles = -1;
    bool finite = true;
    std::string out;
};

Drawn suriso_triangles(const SphereField &f, double level, const std::function<void()> &settings)
{
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    light("ON");
    survis("AUTO");
    shdmod("OFF", "CULL");
    shdmod("FLAT", "SURF");
    surmsh("OFF");
    settings();
    plyini("STAN");
    Drawn r;
    r.out = capture_stdout([&] { suriso(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, f.w.data(), level); });
    const PlyMesh *m = qqgglb()->obj3d_ply_mesh;
    r.triangles = m != nullptr ? m->face_count : 0;
    for (int k = 0; m != nullptr && k < m->vertex_count; ++k)
        r.finite = r.finite && std::isfinite(m->x[k]) && std::isfinite(m->y[k]) && std::isfinite(m->z[k]);
    const std::string dir = make_temp_dir();
    capture_stdout([&] {
        plyfin((dir + "/m.ply").c_str(), "iso");
        vxlfin();
    });
    return r;
}

TEST(IsoSurfaces, SurisoPassesAndCulling)
{
    const SphereField f(12);
    const double r = 0.7;
    int count = 0;
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        isopts(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, f.w.data(), r, nullptr, nullptr, nullptr, 0, &count);
        std::printf("%d", count);
    });
    ASSERT_TRUE(d.ok) << d.error;
    count = std::atoi(d.out.c_str());
    ASSERT_GT(count, 100);
    struct Case {
        const char *what;
        std::function<void()> settings;
        int triangles;
    };
    const auto sides = [](const char *v, const char *cull, const char *shading) {
        return [=] {
            survis(v);
            shdmod(cull, "CULL");
            shdmod(shading, "SURF");
        };
    };
    const Case cases[] = {
        {"both passes", sides("AUTO", "OFF", "FLAT"), 2 * count},
        {"both sides", sides("BOTH", "OFF", "SMOO"), 2 * count},
        {"top only", sides("TOP", "OFF", "FLAT"), count},
        {"bottom only", sides("BOTT", "OFF", "SMOO"), count},
        // Culled, each triangle faces the viewer on exactly one side.
        {"culled back faces", sides("AUTO", "ON", "FLAT"), count},
        {"culled front faces", sides("AUTO", "FRON", "SMOO"), count},
        {"outlines fill nothing", [] { surmsh("LINE"); }, 0},
        {"a level above every value", [] {}, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn got = suriso_triangles(f, c.triangles == -2 ? 5.0 : r, c.settings);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.triangles, c.triangles == -2 ? 0 : c.triangles);
        EXPECT_TRUE(got.finite);
    }
    // Culling against the view: the culled passes keep fewer than all.
    const Drawn top_culled = suriso_triangles(f, r, sides("TOP", "ON", "FLAT"));
    EXPECT_GT(top_culled.triangles, count / 4);
    EXPECT_LT(top_culled.triangles, 3 * count / 4);
}

// Values that are not numbers leave out the cells around them; a level on
// the values of whole grid planes gives no vertex that is not finite.
// The triangles of suriso reach the PLY file wound one way: counter-
// clockwise seen from the side of lower values, for a field that grows
// outwards (distance from the centre) and for one that falls (its
// negative). The file is read back by meshio and a parser of its own; the
// sphere is closed, so every edge is run once each way.
TEST(IsoSurfaces, PlyWindingFacesLowerValues)
{
    const SphereField f(32);
    struct Field {
        const char *name;
        double sign; // of w
        int outwards; // the side of lower values: 1 outside, -1 inside
    };
    for (const Field &fd : {Field{"distance", 1, -1}, Field{"minus the distance", -1, 1}}) {
        SCOPED_TRACE(fd.name);
        std::vector<double> w = f.w;
        for (double &v : w) v *= fd.sign;
        metafl("VIRT");
        imgfmt("RGB");
        capture_stdout([] { vxlini(); });
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        light("ON");
        surmsh("OFF");
        plyini("STAN");
        capture_stdout([&] { suriso(f.c.data(), f.n, f.c.data(), f.n, f.c.data(), f.n, w.data(), 0.7 * fd.sign); });
        const std::string dir = make_temp_dir();
        const std::string path = dir + "/iso.ply";
        capture_stdout([&] {
            plyfin(path.c_str(), "iso");
            vxlfin();
        });
        std::vector<std::string> lines;
        const bool read = run_python_reference("tests/plot3d/ply_reference.py", "'" + path + "'", lines);
        std::remove(path.c_str());
        std::remove(dir.c_str());
        if (!read) GTEST_SKIP() << "no Python with numpy and meshio";
        ASSERT_FALSE(lines.empty());
        int nv = 0, nf = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "vertices %d", &nv), 1);
        std::vector<std::array<double, 3>> v(static_cast<std::size_t>(nv));
        for (int k = 0; k < nv; ++k)
            ASSERT_EQ(std::sscanf(lines[1 + k].c_str(), "%lf %lf %lf", &v[k][0], &v[k][1], &v[k][2]), 3);
        ASSERT_EQ(std::sscanf(lines[1 + nv].c_str(), "faces %d", &nf), 1);
        ASSERT_GT(nf, 1000);
        int wrong = 0;
        std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> runs;
        for (int t = 0; t < nf; ++t) {
            int a, b, c;
            ASSERT_EQ(std::sscanf(lines[2 + nv + t].c_str(), "%d %d %d", &a, &b, &c), 3);
            const auto &p = v[a], &q = v[b], &r = v[c];
            const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, e[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
            const double n[3] = {u[1] * e[2] - u[2] * e[1], u[2] * e[0] - u[0] * e[2], u[0] * e[1] - u[1] * e[0]};
            const double out = n[0] * (p[0] + q[0] + r[0]) + n[1] * (p[1] + q[1] + r[1]) + n[2] * (p[2] + q[2] + r[2]);
            wrong += out * fd.outwards <= 0;
            ++runs[{p, q}];
            ++runs[{q, r}];
            ++runs[{r, p}];
        }
        EXPECT_EQ(wrong, 0) << "of " << nf << " triangles";
        int unpaired = 0;
        for (const auto &[edge, count] : runs) unpaired += count != 1 || runs.count({edge.second, edge.first}) == 0;
        EXPECT_EQ(unpaired, 0) << "edges not run once each way";
    }
}

TEST(IsoSurfaces, NanValuesAndLevelsOnCorners)
{
    SphereField f(12);
    const auto count = [&](const SphereField &field, double level) {
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            int n = 0;
            isopts(field.c.data(), field.n, field.c.data(), field.n, field.c.data(), field.n, field.w.data(), level,
                   nullptr, nullptr, nullptr, 0, &n);
            std::printf("%d", n);
        });
        EXPECT_TRUE(d.ok) << d.error;
        return std::atoi(d.out.c_str());
    };
    const int whole = count(f, 0.7);
    // A point on the surface: the eight cells around it hold triangles.
    int hole = -1;
    for (int k = 0; k < f.n * f.n * f.n && hole < 0; ++k)
        if (std::fabs(f.w[k] - 0.7) < 0.08 && k / (f.n * f.n) > 0 && k / (f.n * f.n) < f.n - 1) hole = k;
    ASSERT_GE(hole, 0);
    f.w[hole] = std::nan("");
    const int holed = count(f, 0.7);
    EXPECT_LT(holed, whole);
    EXPECT_GT(holed, whole - 8 * 5);
    const Drawn d = suriso_triangles(f, 0.7, [] {});
    EXPECT_EQ(d.triangles, 2 * holed);
    EXPECT_TRUE(d.finite);

    // w = x + y + z on integers: the level 1 runs through grid points.
    SphereField plane(5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int l = 0; l < 5; ++l) plane.w[(i * 5 + j) * 5 + l] = i + j + l;
    const Drawn on = suriso_triangles(plane, 4, [] {});
    EXPECT_GT(on.triangles, 0);
    EXPECT_TRUE(on.finite);
}

TEST(IsoSurfaces, Refusals)
{
    const SphereField f(3);
    const double bent[3] = {0, 2, 1};
    double x[9], y[9], z[9];
    struct Case {
        const char *what;
        std::function<void(int *)> call;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"a grid coordinate out of order", [&](int *n) { isopts(bent, 3, f.c.data(), 3, f.c.data(), 3, f.w.data(), 0.5, x, y, z, 9, n); },
         " <<<< Warning 124: Arrays must be monoton in isopts"},
        {"two points on an axis are enough", [&](int *n) { isopts(f.c.data(), 2, f.c.data(), 3, f.c.data(), 3, f.w.data(), 0.5, x, y, z, 0, n); }, ""},
        {"one point on an axis", [&](int *n) { isopts(f.c.data(), 1, f.c.data(), 3, f.c.data(), 3, f.w.data(), 0.5, x, y, z, 9, n); },
         warning(2, "Incorrect parameter", "isopts")},
        {"suriso: a grid coordinate out of order", [&](int *) { suriso(f.c.data(), 3, bent, 3, f.c.data(), 3, f.w.data(), 0.5); },
         " <<<< Warning 124: Arrays must be monoton in suriso"},
        {"suriso: one point on an axis", [&](int *) { suriso(f.c.data(), 3, f.c.data(), 3, f.c.data(), 1, f.w.data(), 0.5); },
         warning(2, "Incorrect parameter", "suriso")},
        {"suriso: smooth shading on a vector file", [&](int *) { shdmod("SMOO", "SURF"); suriso(f.c.data(), 3, f.c.data(), 3, f.c.data(), 3, f.w.data(), 0.5); },
         warning(40, "File format and output device are incompatible", "suriso")},
        {"conshd3d: smooth shading on a vector file", [&](int *) { shdmod("SMOO", "SURF"); conshd3d(f.c.data(), 3, f.c.data(), 3, f.w.data(), bent, 1); },
         warning(40, "File format and output device are incompatible", "conshd3d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            int n = -1;
            c.call(&n);
            std::printf("n %d\n", n);
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out.substr(0, c.out.size()), c.out);
    }
}

} // namespace
