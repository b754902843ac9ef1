// Delaunay triangulation: the index sort, the triangles against scipy's
// Delaunay triangulation and the triangle count of the convex hull for
// large sets at several scales, the same triangles whatever the scale or
// position of the data, points of one circle, and the figures and refusals
// of triang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/exact_predicates.h"
#include "fields/triangulation.h"
#include "kernel/index_sort.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// ---- The index sort ----------------------------------------------------------------

TEST(Triangulation, IndexSortOrder)
{
    const double small[] = {3, 1, 3, 2};
    int idx[] = {0, 1, 2, 3};
    qquick(small, idx, 4);
    EXPECT_EQ(std::vector<int>(idx, idx + 4), (std::vector<int>{1, 3, 2, 0}));

    // Sizes around the short-range limit and far beyond it, with few
    // distinct keys (many ties) and with distinct ones.
    std::mt19937 rng(7);
    for (int n : {1, 2, 12, 13, 25, 1000, 100000})
        for (int distinct : {3, 1000000}) {
            SCOPED_TRACE(std::to_string(n) + " keys, " + std::to_string(distinct) + " values");
            std::vector<double> keys(static_cast<std::size_t>(n));
            for (double &k : keys) k = static_cast<double>(rng() % static_cast<unsigned>(distinct));
            std::vector<int> got(keys.size()), want(keys.size());
            std::iota(got.begin(), got.end(), 0);
            std::iota(want.begin(), want.end(), 0);
            qquick(keys.data(), got.data(), n);
            std::sort(want.begin(), want.end(),
                      [&](int a, int b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a > b); });
            EXPECT_EQ(got, want);
        }
    // Already sorted and reversed input.
    std::vector<double> keys(5000);
    std::iota(keys.begin(), keys.end(), 0.0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> got(keys.size());
        std::iota(got.begin(), got.end(), 0);
        qquick(keys.data(), got.data(), static_cast<int>(keys.size()));
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [&](int a, int b) { return keys[a] < keys[b]; }));
        std::reverse(keys.begin(), keys.end());
    }
}

// ---- Helpers -----------------------------------------------------------------------

struct Triangles {
    int count = 0;
    std::vector<int> i1, i2, i3;
    std::string out;
};

// triang on the points with the capacity it asks for (2 n + 1) unless
// nmax says otherwise; the messages are captured.
Triangles run_triang(std::vector<double> x, std::vector<double> y, int nmax = -1)
{
    const int n = static_cast<int>(x.size());
    if (nmax < 0) nmax = 2 * n + 1;
    x.resize(x.size() + 3);
    y.resize(y.size() + 3);
    Triangles t;
    t.i1.assign(static_cast<std::size_t>(std::max(nmax, 1)), 0);
    t.i2 = t.i1;
    t.i3 = t.i1;
    t.out = capture_stdout([&] { t.count = triang(x.data(), y.data(), n, t.i1.data(), t.i2.data(), t.i3.data(), nmax); });
    t.i1.resize(static_cast<std::size_t>(t.count));
    t.i2.resize(static_cast<std::size_t>(t.count));
    t.i3.resize(static_cast<std::size_t>(t.count));
    return t;
}

// The points on the boundary of the convex hull (corners and points on its
// edges), by a monotone chain with exact signs.
int hull_points(const std::vector<double> &x, const std::vector<double> &y)
{
    std::vector<int> idx(x.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
    idx.erase(std::unique(idx.begin(), idx.end(), [&](int a, int b) { return x[a] == x[b] && y[a] == y[b]; }),
              idx.end());
    if (idx.size() < 3) return static_cast<int>(idx.size());
    // Points on the hull's edges stay on the chains: pop only on a right turn.
    std::vector<int> h;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = h.size();
        for (int i : idx) {
            while (h.size() >= base + 2 &&
                   vx::orient2d(x[h[h.size() - 2]], y[h[h.size() - 2]], x[h.back()], y[h.back()], x[i], y[i]) < 0)
                h.pop_back();
            h.push_back(i);
        }
        h.pop_back();
        std::reverse(idx.begin(), idx.end());
    }
    std::sort(h.begin(), h.end());
    return static_cast<int>(std::unique(h.begin(), h.end()) - h.begin());
}

double signed_area(const std::vector<double> &x, const std::vector<double> &y, const Triangles &t, int k)
{
    const int a = t.i1[k] - 1, b = t.i2[k] - 1, c = t.i3[k] - 1;
    return 0.5 * ((x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]));
}

// Every triangle counter-clockwise (exact sign), and no point strictly
// inside a circumcircle (exact sign; every point against every triangle).
// The points are scaled by a power of two (exact) to an extent near 1 for
// the tests, whose products must not underflow.
void expect_delaunay(std::vector<double> x, std::vector<double> y, const Triangles &t)
{
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    const double extent = std::max(*x1 - *x0, *y1 - *y0);
    if (extent > 0) {
        const int e = -std::ilogb(extent);
        for (double &v : x) v = std::ldexp(v, e);
        for (double &v : y) v = std::ldexp(v, e);
    }
    int flat = 0, filled = 0;
    for (int k = 0; k < t.count; ++k) {
        const int a = t.i1[k] - 1, b = t.i2[k] - 1, c = t.i3[k] - 1;
        if (!(vx::orient2d(x[a], y[a], x[b], y[b], x[c], y[c]) > 0)) ++flat;
        for (std::size_t p = 0; p < x.size(); ++p)
            if (vx::incircle(x[a], y[a], x[b], y[b], x[c], y[c], x[p], y[p]) > 0) ++filled;
    }
    EXPECT_EQ(flat, 0) << "triangles not counter-clockwise";
    EXPECT_EQ(filled, 0) << "points inside circumcircles";
}

// Uniform points in [shift, shift + scale]^2 (fixed seed per n).
void random_points(int n, double scale, double shift, std::vector<double> &x, std::vector<double> &y)
{
    std::mt19937_64 rng(static_cast<uint64_t>(n) * 7919);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        x[k] = shift + scale * unit(rng);
        y[k] = shift + scale * unit(rng);
    }
}

// ---- Large sets against scipy ------------------------------------------------------------

struct Spread {
    const char *name;
    double scale, shift;
};
constexpr Spread kSpreads[] = {{"unit square", 1, 0}, {"[0, 1000]^2", 1000, 0}, {"unit square + 1e6", 1, 1e6}};

TEST(Triangulation, LargeSetsAgreeWithScipy)
{
    const std::string dir = make_temp_dir();
    std::string args;
    std::vector<std::string> names, files;
    for (int n : {10000, 100000})
        for (const Spread &sp : kSpreads) {
            std::vector<double> x, y;
            random_points(n, sp.scale, sp.shift, x, y);
            const Triangles t = run_triang(x, y);
            const std::string name = std::to_string(n) + " points, " + sp.name;
            EXPECT_EQ(t.out, "") << name;
            // Every point of a random set is used, none of three on a line.
            EXPECT_EQ(t.count, 2 * n - 2 - hull_points(x, y)) << name;
            const std::string pts = dir + "/points" + std::to_string(names.size()) + ".bin";
            const std::string tri = dir + "/triangles" + std::to_string(names.size()) + ".bin";
            std::ofstream p(pts, std::ios::binary), q(tri, std::ios::binary);
            p.write(reinterpret_cast<const char *>(x.data()), static_cast<std::streamsize>(n * sizeof(double)));
            p.write(reinterpret_cast<const char *>(y.data()), static_cast<std::streamsize>(n * sizeof(double)));
            for (const std::vector<int> *a : {&t.i1, &t.i2, &t.i3})
                q.write(reinterpret_cast<const char *>(a->data()), static_cast<std::streamsize>(t.count * sizeof(int)));
            names.push_back(name);
            files.push_back(pts);
            files.push_back(tri);
            args += " '" + pts + "' '" + tri + "'";
        }
    std::vector<std::string> lines;
    const bool ran = run_python_reference("tests/fields/delaunay_check.py", args, lines);
    for (const std::string &f : files) std::remove(f.c_str());
    std::remove(dir.c_str());
    if (!ran) GTEST_SKIP() << "no Python with numpy and scipy";
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(lines[k], "same 1 count 1 positive 1 empty 1") << names[k];
}

TEST(Triangulation, MillionPointsCoverTheHull)
{
    const int n = 1000000;
    std::vector<double> x, y;
    random_points(n, 1, 0, x, y);
    const Triangles t = run_triang(x, y);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.count, 2 * n - 2 - hull_points(x, y));
}

// ---- Scale, position and the hull ------------------------------------------------------

TEST(Triangulation, SameTrianglesAtAnyScaleAndPosition)
{
    // Coordinates on a grid of 2^-20 in the unit square: shifted by 1e6
    // they stay exact, so the shifted points are the same points.
    const int n = 3000;
    std::mt19937_64 rng(11);
    std::vector<double> x(n), y(n);
    for (int k = 0; k < n; ++k) {
        x[k] = std::ldexp(static_cast<double>(rng() % (1u << 20)), -20);
        y[k] = std::ldexp(static_cast<double>(rng() % (1u << 20)), -20);
    }
    const Triangles base = run_triang(x, y);
    ASSERT_EQ(base.out, "");
    ASSERT_EQ(base.count, 2 * n - 2 - hull_points(x, y));
    expect_delaunay(x, y, base);
    struct Move {
        const char *name;
        double scale, shift;
    };
    const Move moves[] = {{"times 1e-6", 1e-6, 0}, {"times 1e6", 1e6, 0}, {"shifted by 1e6", 1, 1e6},
                          {"shifted by -1e6", 1, -1e6}, {"times 1e-300", 1e-300, 0}, {"times 1e300", 1e300, 0}};
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        std::vector<double> u(n), v(n);
        for (int k = 0; k < n; ++k) u[k] = x[k] * m.scale + m.shift, v[k] = y[k] * m.scale + m.shift;
        const Triangles t = run_triang(u, v);
        EXPECT_EQ(t.out, "");
        EXPECT_EQ(t.i1, base.i1);
        EXPECT_EQ(t.i2, base.i2);
        EXPECT_EQ(t.i3, base.i3);
    }
}

TEST(Triangulation, TrianglesCoverTheConvexHull)
{
    // A flat triangle on the hull's lower edge: three triangles, none left
    // out at the edge.
    const Triangles four = run_triang({0, 2, 1, 1}, {0, 0, 0.05, 1});
    EXPECT_EQ(four.count, 3);
    expect_delaunay({0, 2, 1, 1}, {0, 0, 0.05, 1}, four);

    // Random points: the triangles tile the hull (no gap, no overlap).
    std::vector<double> x, y;
    random_points(2000, 10, 0, x, y);
    const Triangles t = run_triang(x, y);
    EXPECT_EQ(t.count, 2 * 2000 - 2 - hull_points(x, y));
    double area = 0;
    for (int k = 0; k < t.count; ++k) area += signed_area(x, y, t, k);
    // The hull's area by the shoelace formula over its corners.
    std::vector<int> idx(x.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return x[a] < x[b]; });
    std::vector<int> h;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = h.size();
        for (int i : idx) {
            while (h.size() >= base + 2 &&
                   vx::orient2d(x[h[h.size() - 2]], y[h[h.size() - 2]], x[h.back()], y[h.back()], x[i], y[i]) <= 0)
                h.pop_back();
            h.push_back(i);
        }
        h.pop_back();
        std::reverse(idx.begin(), idx.end());
    }
    double hull = 0;
    for (std::size_t k = 0; k < h.size(); ++k) {
        const int a = h[k], b = h[(k + 1) % h.size()];
        hull += 0.5 * (x[a] * y[b] - x[b] * y[a]);
    }
    EXPECT_NEAR(area, hull, 1e-9 * hull);
    expect_delaunay(x, y, t);
}

// ---- Points of one circle ----------------------------------------------------------------

TEST(Triangulation, PointsOfOneCircle)
{
    struct Circle {
        const char *name;
        std::vector<double> x, y;
    };
    std::vector<Circle> circles;
    // Radius 1000, neighbours about 100 apart and closer: every four points
    // lie on one circle up to rounding.
    for (int n : {51, 63, 200, 1000, 20000}) {
        Circle c{"radius 1000", {}, {}};
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            c.x.push_back(1000 * std::cos(a));
            c.y.push_back(1000 * std::sin(a));
        }
        circles.push_back(c);
    }
    {
        // Integer points exactly on one circle: x^2 + y^2 = r^2 with
        // r = 5 * 13 * 17 (many ways to write r^2 as a sum of two squares),
        // in the order found (not around the circle).
        Circle c{"exact integer circle", {}, {}};
        const long long r = 5 * 13 * 17;
        for (long long i = -r; i <= r; ++i) {
            const long long j2 = r * r - i * i;
            const long long j = std::llround(std::sqrt(static_cast<double>(j2)));
            if (j * j != j2) continue;
            c.x.push_back(static_cast<double>(i)), c.y.push_back(static_cast<double>(j));
            if (j != 0) c.x.push_back(static_cast<double>(i)), c.y.push_back(static_cast<double>(-j));
        }
        circles.push_back(c);
    }
    for (const Circle &c : circles) {
        const int n = static_cast<int>(c.x.size());
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " points");
        const Triangles t = run_triang(c.x, c.y);
        EXPECT_EQ(t.out, "");
        ASSERT_EQ(t.count, n - 2);
        // n - 2 counter-clockwise triangles that fill the polygon fill it
        // without overlap.
        double area = 0, polygon = 0;
        for (int k = 0; k < t.count; ++k) {
            const int a = t.i1[k] - 1, b = t.i2[k] - 1, d = t.i3[k] - 1;
            EXPECT_GT(vx::orient2d(c.x[a], c.y[a], c.x[b], c.y[b], c.x[d], c.y[d]), 0) << "triangle " << k;
            area += signed_area(c.x, c.y, t, k);
        }
        std::vector<int> around(static_cast<std::size_t>(n));
        std::iota(around.begin(), around.end(), 0);
        std::sort(around.begin(), around.end(),
                  [&](int a, int b) { return std::atan2(c.y[a], c.x[a]) < std::atan2(c.y[b], c.x[b]); });
        for (int k = 0; k < n; ++k) {
            const int a = around[k], b = around[(k + 1) % n];
            polygon += 0.5 * (c.x[a] * c.y[b] - c.x[b] * c.y[a]);
        }
        EXPECT_NEAR(area, polygon, 1e-9 * polygon);
        if (n <= 1000) expect_delaunay(c.x, c.y, t);
    }
}

// ---- The predicates -------------------------------------------------------------------

TEST(Triangulation, PredicatesGiveExactSigns)
{
    // Near-degenerate cases where the plain floating-point determinant has
    // the wrong sign or none: points on a line through a point far from
    // the origin, nudged by one ulp.
    const double big = 1e6 + 0.1;
    const double up = std::nextafter(big, 2e6);
    struct Orient {
        double ax, ay, bx, by, cx, cy;
        int sign;
    };
    const Orient orients[] = {
        {0.5, 0.5, 12, 12, 24, 24, 0},
        {big, big, big + 1, big + 1, big + 2, big + 2, 0},
        {big, big, big + 1, big + 1, big + 2, std::nextafter(big + 2, 3e6), 1},
        {big, big, big + 1, big + 1, std::nextafter(big + 2, 3e6), big + 2, -1},
        {0.1, 0.1, 0.3, 0.3, 0.2, 0.2 + 1e-17, 0},
    };
    for (const Orient &o : orients) {
        const double v = vx::orient2d(o.ax, o.ay, o.bx, o.by, o.cx, o.cy);
        EXPECT_EQ((v > 0) - (v < 0), o.sign) << o.ax << " " << o.cy;
        const double e = vx::orient2d_exact(o.ax, o.ay, o.bx, o.by, o.cx, o.cy);
        EXPECT_EQ((e > 0) - (e < 0), o.sign);
    }
    // The four corners of a square far from the origin lie on one circle;
    // a corner moved by one ulp leaves it or enters it.
    struct Circle {
        double dx, dy;
        int sign;
    };
    const Circle circles[] = {{big, big, 0}, {up, big, 1}, {std::nextafter(big, 0.0), big, -1}};
    for (const Circle &c : circles) {
        const double v = vx::incircle(big + 1, big, big + 1, big + 1, big, big + 1, c.dx, c.dy);
        EXPECT_EQ((v > 0) - (v < 0), c.sign) << c.dx;
        const double e = vx::incircle_exact(big + 1, big, big + 1, big + 1, big, big + 1, c.dx, c.dy);
        EXPECT_EQ((e > 0) - (e < 0), c.sign);
    }
}

// ---- triang: figures and refusals ------------------------------------------------------------

TEST(Triangulation, CountsAndMessages)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        std::vector<double> x, y;
        int nmax; // -1: 2n + 1
        int count;
        std::string out;
    };
    const std::string collinear = warning(102, "Points are collinear", "triang");
    const Case cases[] = {
        {"unit square", {0, 1, 1, 0}, {0, 0, 1, 1}, -1, 2, ""},
        {"one point", {3}, {4}, -1, 0, ""},
        {"two points", {3, 5}, {4, 1}, -1, 0, ""},
        {"two equal points", {3, 3}, {4, 4}, -1, 0, ""},
        {"three collinear points", {0, 1, 2}, {0, 1, 2}, -1, 0, ""},
        {"ten collinear points, shuffled", {4, 0, 9, 2, 7, 1, 8, 3, 6, 5}, {8, 0, 18, 4, 14, 2, 16, 6, 12, 10}, -1, 0,
         ""},
        {"collinear points on x = 1", {1, 1, 1, 1}, {3, 0, 2, 1}, -1, 0, ""},
        {"collinear points and one beside", {1, 1, 1, 1, 2}, {3, 0, 2, 1, 1}, -1, 3, ""},
        {"five equal points", {2, 2, 2, 2, 2}, {7, 7, 7, 7, 7}, -1, 0, collinear},
        {"equal points and one more", {2, 2, 2, 5}, {7, 7, 7, 1}, -1, 0, ""},
        {"a square of side 1e-5", {0, 1e-5, 0, 1e-5}, {0, 0, 1e-5, 1e-5}, -1, 2, ""},
        {"a square of side 1e-300", {0, 1e-300, 0, 1e-300}, {0, 0, 1e-300, 1e-300}, -1, 2, ""},
        {"a square of side 1e300", {0, 1e300, 0, 1e300}, {0, 0, 1e300, 1e300}, -1, 2, ""},
        {"nmax of 2n", {0, 1, 1, 0}, {0, 0, 1, 1}, 8, 0, warning(2, "Incorrect parameter", "triang", " 8")},
        {"NaN coordinate", {0, 1, nan, 0}, {0, 0, 1, 1}, -1, 0, warning(2, "Incorrect parameter", "triang")},
        {"infinite coordinate", {0, 1, 1, 0}, {0, 0, HUGE_VAL, 1}, -1, 0,
         warning(2, "Incorrect parameter", "triang")},
        {"no points", {}, {}, 5, 0, warning(2, "Incorrect parameter", "triang", " 0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Triangles r = run_triang(c.x, c.y, c.nmax);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.out, c.out);
        if (r.count > 0) expect_delaunay(c.x, c.y, r);
    }
}

TEST(Triangulation, EqualPointsUseTheFirstInOrder)
{
    // Points 4 and 5 are equal, and point 6 lies within 1e-8 of the data's
    // extent of them; among equal x the larger index comes first, so point
    // 6 is used and points 4 and 5 are in no triangle. The same holds at
    // any scale.
    for (double scale : {1.0, 1e-9, 1e9}) {
        SCOPED_TRACE(scale);
        std::vector<double> x = {0, 2, 0, 2, 2, 2}, y = {0, 0, 2, 2, 2, 2 + 1e-9};
        for (double &v : x) v *= scale;
        for (double &v : y) v *= scale;
        const Triangles r = run_triang(x, y);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(r.count, 2);
        int uses6 = 0;
        for (int t = 0; t < r.count; ++t)
            for (int v : {r.i1[t], r.i2[t], r.i3[t]}) {
                EXPECT_NE(v, 4);
                EXPECT_NE(v, 5);
                uses6 += v == 6;
            }
        EXPECT_GT(uses6, 0);
    }
}

TEST(Triangulation, InputArraysAreOnlyRead)
{
    std::vector<double> x, y;
    random_points(100, 1, 0, x, y);
    x.resize(103, -7.0);
    y.resize(103, -7.0);
    const std::vector<double> x0 = x, y0 = y;
    std::vector<int> i1(201), i2(201), i3(201);
    EXPECT_GT(triang(x.data(), y.data(), 100, i1.data(), i2.data(), i3.data(), 201), 0);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
}

} // namespace
