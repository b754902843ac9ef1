// Streamlines drawn by stream and stmtri: given start points, the arrows
// along the flow, the triangle field against the grid field, the evenly
// spaced seeding and the refusals, read back from the text metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "fields/stream_fields.h"
#include "fields/streamlines.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// Plot coordinates of a user point in open_contour_axes, and back.
double px(double x) { return 1100 + 200 * x; }
double py(double y) { return 1000 - 200 * y; }
double ux(double p) { return (p - 1100) / 200; }
double uy(double p) { return (1000 - p) / 200; }

const FieldFn rightwards = [](double, double, double *u, double *v) { *u = 1, *v = 0; };
const FieldFn upwards = [](double, double, double *u, double *v) { *u = 0, *v = 1; };
const FieldFn still = [](double, double, double *u, double *v) { *u = 0, *v = 0; };
const FieldFn circling = [](double x, double y, double *u, double *v) { *u = -y, *v = x; };
// Two vortices turning opposite ways and a drift: streamlines of every
// direction, closed and open.
const FieldFn vortices = [](double x, double y, double *u, double *v) {
    const double r1 = (x - 0.3) * (x - 0.3) + (y - 0.5) * (y - 0.5) + 0.01;
    const double r2 = (x - 0.7) * (x - 0.7) + (y - 0.4) * (y - 0.4) + 0.01;
    *u = -(y - 0.5) / r1 + (y - 0.4) / r2 + 0.5;
    *v = (x - 0.3) / r1 - (x - 0.7) / r2 + 0.2 * std::sin(3 * x);
};

PlotRun in_axes(const std::function<void()> &body)
{
    return run_plot([&](PlotState *) {
        open_contour_axes();
        body();
        return 0;
    });
}

PlotRun streams(const GridOf &g, const std::vector<double> &xs, const std::vector<double> &ys,
                const std::function<void()> &setup = nullptr)
{
    return in_axes([&] {
        if (setup) setup();
        stream(g.u.data(), g.v.data(), g.nx(), g.ny(), g.x.data(), g.y.data(), xs.data(), ys.data(),
               static_cast<int>(xs.size()));
    });
}

// The drawn streamlines: strokes that share an end point belong to one line
// (pieces of a long polyline, the forward and backward part at the start
// point); different lines never touch. User coordinates.
struct Line {
    std::vector<std::pair<double, double>> points;
    double length = 0;
    double x_min = 1e300, x_max = -1e300, y_min = 1e300, y_max = -1e300;
};

std::vector<Line> lines_of(const std::vector<Stroke> &strokes, int colour)
{
    std::vector<const Stroke *> st;
    for (const Stroke &s : strokes)
        if (s.colour == colour && s.points.size() >= 2) st.push_back(&s);
    std::vector<std::size_t> parent(st.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<std::size_t(std::size_t)> root = [&](std::size_t k) {
        return parent[k] == k ? k : parent[k] = root(parent[k]);
    };
    std::map<std::pair<long, long>, std::size_t> ends;
    for (std::size_t k = 0; k < st.size(); ++k)
        for (const auto &p : {st[k]->points.front(), st[k]->points.back()}) {
            const std::pair<long, long> key{std::lround(p.first * 1000), std::lround(p.second * 1000)};
            auto [it, fresh] = ends.insert({key, k});
            if (!fresh) parent[root(k)] = root(it->second);
        }
    std::map<std::size_t, Line> by_root;
    for (std::size_t k = 0; k < st.size(); ++k) {
        Line &l = by_root[root(k)];
        const auto &pts = st[k]->points;
        for (std::size_t m = 0; m < pts.size(); ++m) {
            const double x = ux(pts[m].first), y = uy(pts[m].second);
            l.points.push_back({x, y});
            l.x_min = std::min(l.x_min, x), l.x_max = std::max(l.x_max, x);
            l.y_min = std::min(l.y_min, y), l.y_max = std::max(l.y_max, y);
            if (m > 0) l.length += std::hypot(pts[m].first - pts[m - 1].first, pts[m].second - pts[m - 1].second) / 200;
        }
    }
    std::vector<Line> out;
    for (auto &kv : by_root) out.push_back(std::move(kv.second));
    return out;
}

int line_colour(const PlotRun &r)
{
    for (const Stroke &s : r.strokes)
        if (s.points.size() >= 2) return s.colour;
    return -1;
}

} // namespace

// ---- Given start points ---------------------------------------------------------------

TEST(StreamDrawing, GivenStartPoints)
{
    const GridOf g = sample(7, 7, -3, 3, -3, 3, rightwards);
    const double nan = std::nan("");
    struct Case {
        const char *name;
        std::vector<double> xs, ys;
        std::vector<double> line_ys; // a line from x = -3 (or the seed) to 3 at each
        std::string out;
    };
    const std::string outside = warning(180, "Starting point is outside", "stream");
    const Case cases[] = {
        {"two seeds", {-3, 0}, {0, 1}, {0, 1}, ""},
        {"one outside", {-3, 4}, {1, 0}, {1}, outside},
        {"NaN seed", {nan, 0}, {0, nan}, {}, outside + outside},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = streams(g, c.xs, c.ys);
        EXPECT_EQ(r.out, c.out);
        const std::vector<Line> lines = lines_of(r.strokes, line_colour(r));
        ASSERT_EQ(lines.size(), c.line_ys.size());
        for (const Line &l : lines) {
            EXPECT_TRUE(std::any_of(c.line_ys.begin(), c.line_ys.end(),
                                    [&](double y) { return std::fabs(y - l.y_min) < 1e-6; }))
                << l.y_min;
            EXPECT_NEAR(l.y_max, l.y_min, 1e-6);
            EXPECT_NEAR(l.x_max, 3, 0.06);
            EXPECT_NEAR(l.x_min, -3, 0.01); // clipped at the axis line
        }
    }
}

TEST(StreamDrawing, RefusedCalls)
{
    const GridOf g = sample(3, 3, -1, 1, -1, 1, rightwards);
    struct Case {
        const char *name;
        int nx, ny;
        std::vector<double> x;
        int n;
        std::string out;
    };
    const Case cases[] = {
        {"nx 1", 1, 3, g.x, 1, warning(2, "Incorrect parameter", "stream", " 1")},
        {"ny 1", 3, 1, g.x, 1, warning(2, "Incorrect parameter", "stream", " 1")},
        {"not monotone", 3, 3, {-1, 1, 0}, 1, warning(124, "Arrays must be monoton", "stream")},
        {"NaN coordinate", 3, 3, {-1, std::nan(""), 1}, 0, warning(124, "Arrays must be monoton", "stream")},
        {"negative count", 3, 3, g.x, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double xs[1] = {0}, ys[1] = {0};
        const PlotRun r = in_axes([&] {
            stream(g.u.data(), g.v.data(), c.nx, c.ny, c.x.data(), g.y.data(), xs, ys, c.n);
        });
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.strokes.empty());
    }
    // Outside an axis system: the level check.
    const PlotRun r = run_plot([&](PlotState *) {
        const double xs[1] = {0}, ys[1] = {0};
        stream(g.u.data(), g.v.data(), 3, 3, g.x.data(), g.y.data(), xs, ys, 1);
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "stream", " 1"));
}

// ---- Arrows -------------------------------------------------------------------------

namespace {

// The ink of the arrow heads (colour 5) as separate marks.
std::vector<Box> heads(const PlotRun &r) { return ink_marks(r.strokes, 5, 2); }

} // namespace

TEST(StreamDrawing, ArrowsAlongTheFlow)
{
    // Axis length 1201: arrows every c = 300.25 plot units, the first at
    // c / 2; a step is 0.06 user units, 12 plot units.
    const GridOf flat = sample(7, 7, -3, 3, -3, 3, rightwards);
    struct Case {
        const char *name;
        double x0;
        std::vector<double> tips; // plot x of the heads' points, all pointing right
    };
    const Case cases[] = {
        // Forward only: after 13 steps, then every 26.
        {"from the left edge", -3, {px(-3) + 156, px(-3) + 468, px(-3) + 780, px(-3) + 1092}},
        // Both parts from the middle; the backward heads point along the flow
        // too, so their points lie one step nearer the start.
        {"from the middle", 0, {px(0) - 468 + 12, px(0) - 156 + 12, px(0) + 156, px(0) + 468}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = streams(flat, {c.x0}, {0}, [] {
            stmmod("ON", "ARRO");
            vecclr(5);
        });
        EXPECT_EQ(r.out, "");
        const std::vector<Box> marks = heads(r);
        ASSERT_EQ(marks.size(), c.tips.size());
        for (std::size_t k = 0; k < marks.size(); ++k) {
            EXPECT_NEAR(marks[k].x2, c.tips[k], 0.5);
            EXPECT_GT(marks[k].x2 - marks[k].x1, 20); // a head, pointing right
            EXPECT_NEAR((marks[k].y1 + marks[k].y2) / 2, py(0), 0.5);
        }
        // The line keeps the colour of entry.
        EXPECT_NE(line_colour(r), 5);
    }
}

TEST(StreamDrawing, ArrowsOnClosedStreamlines)
{
    const double c = 1201 * 0.25;
    // A circle of length 1.05 c walked round 13 times (forward part only),
    // points 0.02 user units apart.
    const double radius = 1.05 * c / (2 * M_PI * 200);
    std::vector<double> cx, cy;
    for (int k = 0; k < 1000; ++k) {
        const double a = k * 0.02 / radius;
        cx.push_back(radius * std::cos(a));
        cy.push_back(radius * std::sin(a));
    }
    const GridOf g = sample(41, 41, -1, 1, -1, 1, circling);
    struct Case {
        const char *name;
        std::function<void()> draw;
        std::size_t min_heads, max_heads;
    };
    const Case cases[] = {
        // A closed circle shorter than c: one head at c / 2, none after.
        {"short closed circle",
         [&] {
             stmmod("ON", "CLOS");
             const double xs[1] = {0.2}, ys[1] = {0};
             stream(g.u.data(), g.v.data(), g.nx(), g.ny(), g.x.data(), g.y.data(), xs, ys, 1);
         },
         1, 1},
        {"circle walked round", [&] { qqstm2(qqgglb(), cx.data(), cy.data(), 1000, 0); }, 10, 14},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        const PlotRun r = in_axes([&] {
            stmmod("ON", "ARRO");
            stmopt(1221, "ARRO"); // open heads: one stroke each, the point in the middle
            vecclr(5);
            cs.draw();
        });
        EXPECT_EQ(r.out, "");
        std::vector<std::pair<double, double>> tips;
        for (const Stroke &s : r.strokes)
            if (s.colour == 5 && s.points.size() == 3) tips.push_back(s.points[1]);
        EXPECT_GE(tips.size(), cs.min_heads);
        EXPECT_LE(tips.size(), cs.max_heads);
        // A head due within c / 10 of the last one waits, so that heads do
        // not pile up where the turns meet.
        for (std::size_t k = 1; k < tips.size(); ++k)
            EXPECT_GE(std::hypot(tips[k].first - tips[k - 1].first, tips[k].second - tips[k - 1].second), c / 10);
    }
}

// ---- The triangle field -------------------------------------------------------------

namespace {

// The points of an nx by ny grid over [-1, 1]^2 and its Delaunay triangles,
// with a linear field at the points.
struct Triangulated {
    std::vector<double> x, y, u, v;
    std::vector<int> i1, i2, i3;
    int n = 0, ntri = 0;
};

void linear(double x, double y, double *u, double *v)
{
    *u = 1 + 0.3 * x - 0.2 * y;
    *v = 0.5 + 0.1 * x + 0.4 * y;
}

Triangulated triangulate(const GridOf &g, const FieldFn &f)
{
    Triangulated t;
    for (double x : g.x)
        for (double y : g.y) {
            t.x.push_back(x);
            t.y.push_back(y);
            double a, b;
            f(x, y, &a, &b);
            t.u.push_back(a);
            t.v.push_back(b);
        }
    t.n = static_cast<int>(t.x.size());
    t.x.resize(t.n + 3);
    t.y.resize(t.n + 3);
    const int nmax = 2 * t.n + 1;
    t.i1.resize(nmax), t.i2.resize(nmax), t.i3.resize(nmax);
    t.ntri = triang(t.x.data(), t.y.data(), t.n, t.i1.data(), t.i2.data(), t.i3.data(), nmax);
    t.i1.resize(t.ntri), t.i2.resize(t.ntri), t.i3.resize(t.ntri);
    return t;
}

} // namespace

TEST(StreamDrawing, TriangleFieldFollowsTheGridField)
{
    const GridOf g = sample(6, 6, -1, 1, -1, 1, linear);
    const Triangulated t = triangulate(g, linear);
    ASSERT_GT(t.ntri, 40);
    const double starts[][2] = {{0, 0}, {-0.5, 0.7}, {0.9, -0.9}, {-1, -1}};
    for (int method = 0; method < 3; ++method)
        for (const auto &st : starts) {
            SCOPED_TRACE(std::to_string(method) + " " + std::to_string(st[0]) + "," + std::to_string(st[1]));
            vx::TraceSettings set;
            set.method = method;
            const double h = 2 * static_cast<double>(0.01f);
            std::vector<double> gx(2000), gy(2000), tx(2000), ty(2000);
            double *gout[2] = {gx.data(), gy.data()}, *tout[2] = {tx.data(), ty.data()};
            int gf = 0, gb = 0, tf = 0, tb = 0;
            vx::GridField grid(g.u.data(), g.v.data(), g.nx(), g.ny(), g.x.data(), g.y.data());
            vx::TriangleField tri(t.u.data(), t.v.data(), t.x.data(), t.y.data(), t.i1.data(), t.i2.data(),
                                  t.i3.data(), t.ntri);
            vx::trace_streamline(grid, st, h, set, gout, &gf, &gb);
            vx::trace_streamline(tri, st, h, set, tout, &tf, &tb);
            EXPECT_GT(gf + gb, 20);
            ASSERT_EQ(tf, gf);
            ASSERT_EQ(tb, gb);
            for (int k = 0; k < gf + gb; ++k) {
                EXPECT_NEAR(tx[k], gx[k], 1e-9);
                EXPECT_NEAR(ty[k], gy[k], 1e-9);
            }
        }
    // Drawn: stmtri and stream give the same strokes.
    const std::vector<double> xs = {0, -0.5, 0.9}, ys = {0, 0.7, -0.9};
    const PlotRun on_grid = streams(g, xs, ys);
    const PlotRun on_triangles = in_axes([&] {
        stmtri(t.u.data(), t.v.data(), t.x.data(), t.y.data(), t.n, t.i1.data(), t.i2.data(), t.i3.data(), t.ntri,
               xs.data(), ys.data(), 3);
    });
    EXPECT_EQ(on_triangles.out, "");
    ASSERT_EQ(on_triangles.strokes.size(), on_grid.strokes.size());
    for (std::size_t k = 0; k < on_grid.strokes.size(); ++k) {
        const auto &a = on_grid.strokes[k].points, &b = on_triangles.strokes[k].points;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t m = 0; m < a.size(); ++m) {
            EXPECT_NEAR(a[m].first, b[m].first, 1e-3);
            EXPECT_NEAR(a[m].second, b[m].second, 1e-3);
        }
    }
}

TEST(StreamDrawing, BarycentricTest)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        double px, py;
        double x[3], y[3];
        int inside;
        double wu, wv;
    };
    const Case cases[] = {
        {"inside", 0.25, 0.25, {0, 1, 0}, {0, 0, 1}, 1, 0.25, 0.25},
        {"on an edge", 0.5, 0.5, {0, 1, 0}, {0, 0, 1}, 1, 0.5, 0.5},
        {"at a vertex", 0, 1, {0, 1, 0}, {0, 0, 1}, 1, 1, 0},
        {"outside", 0.6, 0.6, {0, 1, 0}, {0, 0, 1}, 0, 0, 0},
        {"no area", 0.5, 0.5, {0, 1, 2}, {0, 1, 2}, 0, 0, 0},
        {"one point", 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, 0},
        {"NaN point", nan, 0.2, {0, 1, 0}, {0, 0, 1}, 0, 0, 0},
        {"NaN vertex", 0.2, 0.2, {0, nan, 0}, {0, 0, 1}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double wu = -7, wv = -7;
        const int in = jqqbcc(c.px, c.py, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], &wu, &wv);
        EXPECT_EQ(in, c.inside);
        if (in == 1) {
            EXPECT_DOUBLE_EQ(wu, c.wu);
            EXPECT_DOUBLE_EQ(wv, c.wv);
        }
    }
}

TEST(StreamDrawing, TriangleRefusals)
{
    const GridOf g = sample(4, 4, -1, 1, -1, 1, linear);
    const Triangulated base = triangulate(g, linear);
    const std::string bad = "Incorrect parameter";
    struct Case {
        const char *name;
        std::function<void(Triangulated &)> change;
        std::vector<double> xs, ys;
        std::string out;
        bool drawn;
    };
    const Case cases[] = {
        {"three points", [](Triangulated &t) { t.n = 3; }, {0}, {0}, warning(2, bad.c_str(), "stmtri", " 3"), false},
        {"one triangle", [](Triangulated &t) { t.ntri = 1; }, {0}, {0}, warning(2, bad.c_str(), "stmtri", " 1"),
         false},
        {"point number 0", [](Triangulated &t) { t.i2[3] = 0; }, {0}, {0}, warning(2, bad.c_str(), "stmtri", " 0"),
         false},
        {"point number n + 1", [](Triangulated &t) { t.i3[0] = t.n + 1; }, {0}, {0},
         warning(2, bad.c_str(), "stmtri", " 17"), false},
        {"start outside", nullptr, {2, 0}, {0, 0}, warning(180, "Starting point is outside", "stmtri"), true},
        // A triangle without area first in the list holds no point.
        {"flat triangle first",
         [](Triangulated &t) {
             t.i1.insert(t.i1.begin(), 1);
             t.i2.insert(t.i2.begin(), 2);
             t.i3.insert(t.i3.begin(), 3);
             ++t.ntri;
         },
         {0}, {0}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Triangulated t = base;
        if (c.change) c.change(t);
        const PlotRun r = in_axes([&] {
            stmtri(t.u.data(), t.v.data(), t.x.data(), t.y.data(), t.n, t.i1.data(), t.i2.data(), t.i3.data(),
                   t.ntri, c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()));
        });
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(!r.strokes.empty(), c.drawn);
    }
}

// ---- Evenly spaced streamlines ------------------------------------------------------

TEST(StreamDrawing, EvenlySpacedParallelLines)
{
    struct Case {
        const char *name;
        GridOf g;
        bool across; // lines x = const (flow upwards) instead of y = const
        double width;
    };
    const Case cases[] = {
        // The first line runs along y = 0 from the grid point (0, 0), the
        // others follow d = 0.02 apart, each from x = 0.
        {"unit square", sample(11, 11, 0, 1, 0, 1, rightwards), false, 1},
        // Twice as wide as high: d = 0.04 and lines over the whole width.
        {"wide domain", sample(21, 11, 0, 2, 0, 1, upwards), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = streams(c.g, {}, {});
        EXPECT_EQ(r.out, "");
        std::vector<Line> lines = lines_of(r.strokes, line_colour(r));
        ASSERT_EQ(lines.size(), 51u);
        const double d = c.width * static_cast<double>(0.02f);
        std::vector<double> at;
        for (const Line &l : lines) {
            const double lo = c.across ? l.x_min : l.y_min, hi = c.across ? l.x_max : l.y_max;
            const double from = c.across ? l.y_min : l.x_min, to = c.across ? l.y_max : l.x_max;
            EXPECT_NEAR(hi, lo, 1e-6);
            EXPECT_NEAR(from, 0, 1e-6);
            EXPECT_GT(to, 0.97);
            at.push_back(lo);
        }
        std::sort(at.begin(), at.end());
        for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], k * d, 1e-5);
    }
}

namespace {

// The smallest distance between points of different drawn lines (up to
// bound), from the reference; infinity when none comes that close.
double closest_approach(const std::vector<Line> &lines, double bound, bool *ran)
{
    std::ostringstream in;
    in.precision(17);
    in << "bound " << bound << "\n";
    for (std::size_t k = 0; k < lines.size(); ++k)
        for (const auto &p : lines[k].points) in << k << " " << p.first << " " << p.second << "\n";
    std::vector<std::string> out;
    *ran = run_python_reference_on("tests/fields/stream_separation.py", in.str(), out) && out.size() == 1;
    if (!*ran) return 0;
    return out[0] == "inf" ? INFINITY : std::stod(out[0]);
}

double mean_length(const std::vector<Line> &lines)
{
    double sum = 0;
    for (const Line &l : lines) sum += l.length;
    return lines.empty() ? 0 : sum / lines.size();
}

} // namespace

TEST(StreamDrawing, EvenlySpacedLinesKeepTheirDistance)
{
    const GridOf g = sample(60, 60, 0, 1, 0, 1, vortices);
    const Triangulated t = triangulate(sample(20, 20, 0, 1, 0, 1, vortices), vortices);
    const double d = static_cast<double>(0.02f);
    struct Case {
        const char *name;
        bool triangles;
        double test;
    };
    const Case cases[] = {{"grid", false, 0.5}, {"grid, TEST 1", false, 1.0}, {"triangles", true, 0.5}};
    std::map<std::string, double> lengths;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = in_axes([&] {
            stmval(c.test, "TEST");
            if (c.triangles)
                stmtri(t.u.data(), t.v.data(), t.x.data(), t.y.data(), t.n, t.i1.data(), t.i2.data(), t.i3.data(),
                       t.ntri, nullptr, nullptr, 0);
            else
                stream(g.u.data(), g.v.data(), g.nx(), g.ny(), g.x.data(), g.y.data(), nullptr, nullptr, 0);
        });
        EXPECT_EQ(r.out, "");
        const std::vector<Line> lines = lines_of(r.strokes, line_colour(r));
        EXPECT_GT(lines.size(), 20u);
        lengths[c.name] = mean_length(lines);
        // A new line stops before it comes within TEST d of another; its
        // seed keeps 0.999 d.
        const double limit = std::min(c.test, 0.999) * d;
        bool ran = false;
        const double closest = closest_approach(lines, d, &ran);
        if (!ran) GTEST_SKIP() << "no scipy";
        EXPECT_GE(closest, limit * (1 - 1e-5));
        EXPECT_LT(closest, d); // the lines do fill the domain
    }
    EXPECT_LT(lengths["grid, TEST 1"], 0.8 * lengths["grid"]);
}

TEST(StreamDrawing, VanishingFieldDrawsNothing)
{
    const PlotRun r = streams(sample(5, 5, 0, 1, 0, 1, still), {}, {});
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.strokes.empty());
}
