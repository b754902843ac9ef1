// Iso-surfaces: the marching-cubes case tables, case by case, and the
// triangles of isopts on a sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <set>
#include <utility>

#include "charts/axis_test_support.h"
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
        if (c.area == sphere) EXPECT_EQ(n, 3 * count);
    }
    // Levels outside the values, a short store.
    EXPECT_EQ(triangles(box, f, -1, 0), "0 0.0000\n");
    EXPECT_EQ(triangles(box, f, 2, 300), "0 0.0000\n");
    EXPECT_EQ(triangles(box, f, r, 7).substr(0, 2), "7 ");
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
