// Delaunay triangulation: the index sort, the triangles against a plain
// transcription of the list scan in Python (element for element, failures
// included), against scipy for a large set, and the figures and refusals
// of triang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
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

// ---- Against the list scan ------------------------------------------------------------

struct Result {
    int status = -1, ntri = -1;
    std::vector<int> i1, i2, i3;
    std::vector<double> cx, cy; // the enclosing triangle
};

std::string points_text(const std::vector<double> &x, const std::vector<double> &y, int nmax)
{
    std::ostringstream out;
    out << x.size() << ' ' << nmax << '\n';
    char buf[80];
    for (std::size_t k = 0; k < x.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%.17g %.17g\n", x[k], y[k]);
        out << buf;
    }
    return out.str();
}

bool reference(const std::vector<double> &x, const std::vector<double> &y, int nmax, Result &r)
{
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/fields/delaunay_reference.py", points_text(x, y, nmax), lines)) return false;
    if (lines.size() < 7) return false;
    std::istringstream(lines[0]) >> r.status >> r.ntri;
    std::vector<int> *arrays[3] = {&r.i1, &r.i2, &r.i3};
    for (int a = 0; a < 3; ++a) {
        std::istringstream in(lines[1 + a]);
        for (int v; in >> v;) arrays[a]->push_back(v);
    }
    for (int k = 0; k < 3; ++k) {
        double u, v;
        std::istringstream(lines[4 + k]) >> u >> v;
        r.cx.push_back(u);
        r.cy.push_back(v);
    }
    return true;
}

Result ours(std::vector<double> x, std::vector<double> y, int nmax)
{
    Result r;
    int n = static_cast<int>(x.size());
    x.resize(x.size() + 3);
    y.resize(y.size() + 3);
    r.i1.assign(static_cast<std::size_t>(nmax), 0);
    r.i2.assign(static_cast<std::size_t>(nmax), 0);
    r.i3.assign(static_cast<std::size_t>(nmax), 0);
    qqdlau(x.data(), y.data(), &n, r.i1.data(), r.i2.data(), r.i3.data(), &nmax, &r.ntri, &r.status);
    r.cx.assign(x.end() - 3, x.end());
    r.cy.assign(y.end() - 3, y.end());
    return r;
}

struct PointSet {
    std::string name;
    std::vector<double> x, y;
    int expect_status; // -1: whatever the reference says
};

std::vector<PointSet> reference_sets()
{
    std::vector<PointSet> sets;
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto random_set = [&](const std::string &name, int n, double scale) {
        PointSet p{name, {}, {}, -1};
        for (int k = 0; k < n; ++k) {
            p.x.push_back(unit(rng) * scale);
            p.y.push_back(unit(rng) * scale);
        }
        return p;
    };
    for (int n : {5, 50, 500, 2000}) sets.push_back(random_set("random " + std::to_string(n), n, 1000));
    {
        // Cocircular points everywhere, and the same grid in another order.
        PointSet g{"integer grid", {}, {}, 0};
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 15; ++j) g.x.push_back(i), g.y.push_back(j);
        sets.push_back(g);
        PointSet h{"integer grid, rows first", {}, {}, 0};
        for (int j = 0; j < 15; ++j)
            for (int i = 0; i < 20; ++i) h.x.push_back(i), h.y.push_back(j);
        sets.push_back(h);
    }
    {
        PointSet d = random_set("duplicates", 300, 100);
        for (int k = 0; k < 100; ++k) {
            const std::size_t from = rng() % 300;
            d.x.push_back(d.x[from]);
            d.y.push_back(d.y[from]);
        }
        d.x.push_back(d.x[0] + 1e-9); // within the tolerance: a duplicate as well
        d.y.push_back(d.y[0]);
        d.expect_status = 0;
        sets.push_back(d);
    }
    {
        // Runs of points on lines: along x, along y (equal x) and diagonal.
        PointSet c = random_set("collinear runs", 100, 50);
        for (int k = 0; k < 30; ++k) {
            c.x.push_back(10 + k), c.y.push_back(20);
            c.x.push_back(33), c.y.push_back(1 + 1.5 * k);
            c.x.push_back(2 + k), c.y.push_back(3 + k);
        }
        sets.push_back(c);
    }
    {
        // Enough points for the sort of large sets: x on a quarter grid
        // (long runs of equal x) of both signs, some of them -0 and +0,
        // which sort as equal.
        PointSet t = random_set("5,000 points, equal x of both signs", 5000, 1000);
        for (std::size_t k = 0; k < t.x.size(); ++k) {
            t.x[k] = std::round((t.x[k] - 500) * 4) / 4;
            t.y[k] -= 500;
            if (k % 97 == 0) t.x[k] = k % 2 == 0 ? 0.0 : -0.0;
        }
        t.expect_status = 0;
        sets.push_back(t);
    }
    for (int k = 0; k < 6; ++k) sets.push_back(random_set("small scale " + std::to_string(k), 8 + k, 1e-3));
    {
        // The hole around the centre of 40 points on a half circle has more
        // edges than the buffer takes.
        PointSet s{"edge buffer full", {}, {}, 3};
        for (int i = 0; i < 40; ++i) {
            const double a = M_PI / 2 + M_PI * i / 39;
            s.x.push_back(10 + 5 * std::cos(a));
            s.y.push_back(10 + 5 * std::sin(a));
        }
        s.x.push_back(10), s.y.push_back(10);
        sets.push_back(s);
    }
    sets.push_back(PointSet{"degenerate", {0, 1e-5, 0, 0.5e-5}, {0, 0, 1e-5, 0.3e-5}, 4});
    sets.push_back(PointSet{"triangles full",
                            {0.000174, 0.000634, 0.00021, 0.00075, 0.000178, 0.000194, 0.000738},
                            {0.000262, 0.00075, 0.000729, 1.3e-05, 0.000554, 0.000132, 0.000831},
                            5});
    return sets;
}

TEST(Triangulation, MatchesListScan)
{
    for (const PointSet &p : reference_sets()) {
        SCOPED_TRACE(p.name);
        const int nmax = 2 * static_cast<int>(p.x.size()) + 1;
        Result want;
        if (!reference(p.x, p.y, nmax, want)) GTEST_SKIP() << "python3 not available";
        const Result got = ours(p.x, p.y, nmax);
        if (p.expect_status >= 0) EXPECT_EQ(want.status, p.expect_status);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.ntri, want.ntri);
        EXPECT_EQ(got.i1, want.i1);
        EXPECT_EQ(got.i2, want.i2);
        EXPECT_EQ(got.i3, want.i3);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        if (want.status == 0) EXPECT_GT(want.ntri, 0);
    }
}

// ---- Second opinions on a large set ------------------------------------------------------

TEST(Triangulation, AgreesWithScipyOnLargeSet)
{
    const int n = 100000;
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    std::vector<double> x(n + 3), y(n + 3);
    for (int k = 0; k < n; ++k) x[k] = coord(rng), y[k] = coord(rng);
    std::vector<int> tri(3 * static_cast<std::size_t>(2 * n + 1));
    int *i1 = tri.data(), *i2 = i1 + (2 * n + 1), *i3 = i2 + (2 * n + 1);
    const int ntri = triang(x.data(), y.data(), n, i1, i2, i3, 2 * n + 1);
    ASSERT_GT(ntri, 2 * n - 1000);

    const std::string dir = make_temp_dir();
    {
        std::ofstream pts(dir + "/points.bin", std::ios::binary);
        pts.write(reinterpret_cast<const char *>(x.data()), n * sizeof(double));
        pts.write(reinterpret_cast<const char *>(y.data()), n * sizeof(double));
        std::ofstream t(dir + "/triangles.bin", std::ios::binary);
        for (const int *a : {i1, i2, i3}) t.write(reinterpret_cast<const char *>(a), ntri * sizeof(int));
    }
    std::vector<std::string> lines;
    const bool ran = run_python_reference("tests/fields/delaunay_check.py",
                                          "'" + dir + "/points.bin' '" + dir + "/triangles.bin'", lines);
    std::remove((dir + "/points.bin").c_str());
    std::remove((dir + "/triangles.bin").c_str());
    std::remove(dir.c_str());
    if (!ran) GTEST_SKIP() << "no Python with numpy and scipy";
    EXPECT_EQ(lines, (std::vector<std::string>{"same 1", "positive 1", "empty 1"}));
}

// ---- triang: figures and refusals ------------------------------------------------------------

struct Call {
    int count;
    std::vector<int> i1, i2, i3;
    std::string out;
};

Call call_triang(std::vector<double> x, std::vector<double> y, int nmax = -1)
{
    const int n = static_cast<int>(x.size());
    if (nmax < 0) nmax = 2 * n + 1;
    x.resize(x.size() + 3);
    y.resize(y.size() + 3);
    Call c;
    c.i1.assign(static_cast<std::size_t>(std::max(nmax, 1)), 0);
    c.i2 = c.i1;
    c.i3 = c.i1;
    c.out = capture_stdout([&] { c.count = triang(x.data(), y.data(), n, c.i1.data(), c.i2.data(), c.i3.data(), nmax); });
    return c;
}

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
    const Case cases[] = {
        {"unit square", {0, 1, 1, 0}, {0, 0, 1, 1}, -1, 2, ""},
        {"one point", {3}, {4}, -1, 0, ""},
        {"two points", {3, 5}, {4, 1}, -1, 0, ""},
        {"two equal points", {3, 3}, {4, 4}, -1, 0, ""},
        {"three collinear points", {0, 1, 2}, {0, 1, 2}, -1, 0, ""},
        {"nmax of 2n", {0, 1, 1, 0}, {0, 0, 1, 1}, 8, 0, warning(2, "Incorrect parameter", "triang", " 8")},
        {"points within 1e-5", {0, 1e-5, 0, 1e-5}, {0, 0, 1e-5, 1e-5}, -1, 0,
         warning(102, "Points are collinear", "triang")},
        {"NaN coordinate", {0, 1, nan, 0}, {0, 0, 1, 1}, -1, 0, warning(2, "Incorrect parameter", "triang")},
        {"infinite coordinate", {0, 1, 1, 0}, {0, 0, HUGE_VAL, 1}, -1, 0,
         warning(2, "Incorrect parameter", "triang")},
        {"no points", {}, {}, 5, 0, warning(2, "Incorrect parameter", "triang", " 0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Call r = call_triang(c.x, c.y, c.nmax);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.out, c.out);
        for (int t = 0; t < r.count; ++t) {
            const int a = r.i1[t] - 1, b = r.i2[t] - 1, d = r.i3[t] - 1;
            const double det = (c.x[b] - c.x[a]) * (c.y[d] - c.y[a]) - (c.y[b] - c.y[a]) * (c.x[d] - c.x[a]);
            EXPECT_GT(det, 0) << "triangle " << t;
        }
    }
}

TEST(Triangulation, EqualPointsUseTheFirstInOrder)
{
    // Points 4 and 5 are equal; among equal x the larger index comes first,
    // so point 5 is used and point 4 is in no triangle.
    const Call r = call_triang({0, 2, 0, 2, 2}, {0, 0, 2, 2, 2});
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.count, 2);
    for (int t = 0; t < r.count; ++t)
        for (int v : {r.i1[t], r.i2[t], r.i3[t]}) EXPECT_NE(v, 4);
    int uses5 = 0;
    for (int t = 0; t < r.count; ++t) uses5 += r.i1[t] == 5 || r.i2[t] == 5 || r.i3[t] == 5;
    EXPECT_GT(uses5, 0);
}

} // namespace
