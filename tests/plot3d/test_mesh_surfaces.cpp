// Mesh surfaces: which lines the walks of surfce, surmat and surfun draw
// (read back from the text metafile and matched to the grid points they
// pass through), the same picture from a reversed array, the horizon that
// shlsur leaves for later lines, the side colours, and the refusals of bad
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "charts/axis_test_support.h"
#include "output/png_test_support.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

void graf3d_plain()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

double ridge(double x, double y) { return 0.6 * std::exp(-4 * x * x) * std::cos(1.5 * y); }

struct Grid {
    int nx, ny;
    std::vector<double> x, y, z;
    Grid(int nx_, int ny_) : nx(nx_), ny(ny_)
    {
        for (int i = 0; i < nx; ++i) x.push_back(-1 + 2.0 * i / (nx - 1));
        for (int j = 0; j < ny; ++j) y.push_back(-1 + 2.0 * j / (ny - 1));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) z.push_back(ridge(x[i], y[j]));
    }
};

// A drawn line of grid points: the columns and rows of its vertices.
struct GridLine {
    std::set<int> columns, rows;
    size_t points = 0;
};

// The polylines of a drawing, each matched vertex by vertex to the grid
// point it lies on (plot coordinates of every grid point are printed by the
// child). A vertex on no grid point fails the test.
std::vector<GridLine> grid_lines(const Grid &g, const std::function<void()> &draw, std::string *messages)
{
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        std::printf("--\n");
        draw();
        std::printf("--\n");
        for (int i = 0; i < g.nx; ++i)
            for (int j = 0; j < g.ny; ++j) {
                double xp, yp;
                qqrel3(s, g.x[i], g.y[j], g.z[i * g.ny + j], &xp, &yp);
                if (std::isfinite(xp) && std::isfinite(yp)) std::printf("%d %d %.6f %.6f\n", i, j, xp, yp);
            }
    });
    EXPECT_TRUE(d.ok) << d.error;
    std::istringstream in(d.out);
    std::string line;
    std::getline(in, line);
    messages->clear();
    while (std::getline(in, line) && line != "--") *messages += line + "\n";
    std::vector<std::array<double, 4>> points;
    for (std::array<double, 4> p; in >> p[0] >> p[1] >> p[2] >> p[3];) points.push_back(p);
    std::vector<GridLine> lines;
    for (const MetaPolyline &pl : d.polylines) {
        GridLine gl;
        for (const MetaPoint &mp : pl.points) {
            int found = -1;
            for (size_t k = 0; k < points.size(); ++k)
                if (std::hypot(points[k][2] - mp.x, points[k][3] - mp.y) < 1.5) found = static_cast<int>(k);
            EXPECT_GE(found, 0) << "a vertex off the grid at " << mp.x << " " << mp.y;
            if (found < 0) continue;
            gl.columns.insert(static_cast<int>(points[found][0]));
            gl.rows.insert(static_cast<int>(points[found][1]));
            ++gl.points;
        }
        lines.push_back(gl);
    }
    return lines;
}

std::set<int> range_of(int from, int to, int step = 1)
{
    std::set<int> r;
    for (int i = from; i <= to; i += step) r.insert(i);
    return r;
}

TEST(MeshSurfaces, WalksDrawTheirLines)
{
    const Grid g11(11, 11), g10(10, 10), g75(7, 5);
    Grid holed(7, 5);  // column 3, row 2
    holed.z[3 * 5 + 2] = std::nan("");
    struct Case {
        const char *what;
        const Grid *g;
        std::function<void(const Grid &)> draw;
        // Lines of constant X: the columns they lie on and the rows they
        // pass through; lines of constant Y likewise.
        std::multiset<int> x_columns;
        std::set<int> x_rows;
        std::multiset<int> y_rows;
        std::set<int> y_columns;
    };
    const auto each = [](const std::set<int> &s, int times = 1) {
        std::multiset<int> m;
        for (int v : s)
            for (int k = 0; k < times; ++k) m.insert(v);
        return m;
    };
    const std::vector<Case> cases = {
        {"XISO: a line in X per row", &g75, [](const Grid &g) { suropt("XISO"); surfce(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data()); },
         {}, {}, each(range_of(0, 4)), range_of(0, 6)},
        {"YISO: a line in Y per column", &g75, [](const Grid &g) { suropt("YISO"); surfce(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data()); },
         each(range_of(0, 6)), range_of(0, 4), {}, {}},
        {"every second column", &g11, [](const Grid &g) { surmat(g.z.data(), g.nx, g.ny, -2, 1); },
         each(range_of(0, 10, 2)), range_of(0, 10), each(range_of(0, 10)), range_of(0, 10, 2)},
        {"every fourth column leaves the last out", &g10, [](const Grid &g) { surmat(g.z.data(), g.nx, g.ny, -4, 1); },
         each(range_of(0, 8, 4)), range_of(0, 9), each(range_of(0, 9)), range_of(0, 8, 4)},
        {"every third row", &g10, [](const Grid &g) { surmat(g.z.data(), g.nx, g.ny, 1, -3); },
         each(range_of(0, 9)), range_of(0, 9, 3), each(range_of(0, 9, 3)), range_of(0, 9)},
        {"lines of constant X only", &g10, [](const Grid &g) { surmat(g.z.data(), g.nx, g.ny, 1, 0); },
         each(range_of(0, 9)), range_of(0, 9), {}, {}},
        {"no lines at all", &g10, [](const Grid &g) { surmat(g.z.data(), g.nx, g.ny, 0, 0); }, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string messages;
        const std::vector<GridLine> lines = grid_lines(*c.g, [&] { nohide(); c.draw(*c.g); }, &messages);
        EXPECT_EQ(messages, "");
        std::multiset<int> x_columns, y_rows;
        for (const GridLine &l : lines) {
            ASSERT_GE(l.points, 2u);
            if (l.columns.size() == 1) {
                x_columns.insert(*l.columns.begin());
                EXPECT_EQ(l.rows, c.x_rows);
            } else {
                ASSERT_EQ(l.rows.size(), 1u) << "a line along neither axis";
                y_rows.insert(*l.rows.begin());
                EXPECT_EQ(l.columns, c.y_columns);
            }
        }
        EXPECT_EQ(x_columns, c.x_columns);
        EXPECT_EQ(y_rows, c.y_rows);
    }
    // A value that is no number breaks its line in two and is never drawn.
    std::string messages;
    const std::vector<GridLine> lines = grid_lines(
        holed, [&] { nohide(); suropt("YISO"); surfce(holed.x.data(), holed.nx, holed.y.data(), holed.ny, holed.z.data()); },
        &messages);
    std::vector<std::set<int>> broken;
    for (const GridLine &l : lines) {
        ASSERT_EQ(l.columns.size(), 1u);
        if (*l.columns.begin() == 3) broken.push_back(l.rows);
        else EXPECT_EQ(l.rows, range_of(0, 4));
    }
    EXPECT_EQ(lines.size(), 8u);
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken, (std::vector<std::set<int>>{{0, 1}, {3, 4}}));
}

// The segments of a drawing as a sorted list of rounded end points.
std::multiset<std::string> segments(const MetaDrawing &d)
{
    std::multiset<std::string> out;
    for (const MetaPolyline &pl : d.polylines)
        for (size_t k = 1; k < pl.points.size(); ++k) {
            char a[64], b[64];
            std::snprintf(a, sizeof a, "%.0f %.0f", pl.points[k - 1].x, pl.points[k - 1].y);
            std::snprintf(b, sizeof b, "%.0f %.0f", pl.points[k].x, pl.points[k].y);
            out.insert(std::string(a) < b ? std::string(a) + " " + b : std::string(b) + " " + a);
        }
    return out;
}

TEST(MeshSurfaces, HiddenLinesDoNotDependOnTheArrayDirection)
{
    const Grid g(15, 12);
    Grid r = g;
    for (int i = 0; i < g.nx; ++i) {
        r.x[i] = g.x[g.nx - 1 - i];
        for (int j = 0; j < g.ny; ++j) r.z[i * g.ny + j] = g.z[(g.nx - 1 - i) * g.ny + j];
    }
    const auto draw = [](const Grid &grid) {
        return draw_on_vxmeta([&](PlotState *) {
            graf3d_plain();
            surfce(grid.x.data(), grid.nx, grid.y.data(), grid.ny, grid.z.data());
        });
    };
    const MetaDrawing a = draw(g), b = draw(r);
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    const MetaDrawing all = draw_on_vxmeta([&](PlotState *) {
        graf3d_plain();
        nohide();
        surfce(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
    });
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(segments(a), segments(b));
    // Hidden lines removed leave less drawn than the whole net.
    double hidden = 0, whole = 0;
    for (const auto *d : {&a, &all})
        for (const MetaPolyline &pl : d->polylines)
            for (size_t k = 1; k < pl.points.size(); ++k)
                (d == &a ? hidden : whole) += std::hypot(pl.points[k].x - pl.points[k - 1].x, pl.points[k].y - pl.points[k - 1].y);
    EXPECT_LT(hidden, 0.97 * whole);
    EXPECT_GT(hidden, 0.5 * whole);
}

double length_in(const MetaDrawing &d, int colour)
{
    double length = 0;
    for (const MetaPolyline &pl : d.polylines)
        if (pl.colour == colour)
            for (size_t k = 1; k < pl.points.size(); ++k)
                length += std::hypot(pl.points[k].x - pl.points[k - 1].x, pl.points[k].y - pl.points[k - 1].y);
    return length;
}

// The length of what a 3D line in the middle of the box, just below a flat
// surface, draws after that surface.
double line_after_surface(const std::function<void()> &setup)
{
    const Grid g(9, 9);
    const std::vector<double> flat(g.z.size(), 0.0);
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        graf3d_plain();
        setup();
        surfce(g.x.data(), g.nx, g.y.data(), g.ny, flat.data());
        setclr(200);
        strt3d(-0.4, 0.1, -0.1);
        conn3d(0.4, -0.1, -0.1);
    });
    EXPECT_TRUE(d.ok) << d.error;
    return length_in(d, 200);
}

// The mesh pixels of a hilly surface seen from low down, drawn to PNG
// with or without hidden lines, measured by an independent numpy
// rasteriser of the surface's depth: how many of them lie within one pixel
// of a grid line that the surface does not cover.
struct HiddenLineScore {
    int mesh = 0, visible = 0, reference = 0;
};

HiddenLineScore hidden_line_score(bool hide, const std::string &dir)
{
    const int n = 25;
    std::vector<double> x(n), y(n), z(n * n);
    for (int i = 0; i < n; ++i) x[i] = y[i] = -1 + 2.0 * i / (n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) z[i * n + j] = 0.7 * std::sin(3 * x[i]) * std::cos(2.5 * y[j]);
    const std::string png = dir + (hide ? "/hidden.png" : "/all.png");
    metafl("PNG");
    setfil(png.c_str());
    filmod("DELE");
    capture_stdout([] { vxlini(); });
    view3d(-3.5, -6.0, 1.6, "ABS");
    graf3d_plain();
    if (!hide) nohide();
    surfce(x.data(), n, y.data(), n, z.data());
    PlotState *s = qqgglb();
    std::ostringstream grid;
    grid << s->win_width << " " << s->win_height << " " << n << " " << n << "\n";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double xa, ya, za, px, py, u, v, X, Y, Z, W;
            qqpos3(s, x[i], y[j], z[i * n + j], &xa, &ya, &za);
            project_abs3d(s, xa, ya, za, &px, &py);
            plot_to_raster(s, px, py, &u, &v);
            qqgsc3(s, xa, ya, za, &X, &Y, &Z, &W);
            grid << u << " " << v << " " << Z / W << "\n";
        }
    capture_stdout([] { vxlfin(); });
    std::ofstream(dir + "/grid.txt") << grid.str();
    int rc = 0;
    const std::string out = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR +
                                            "/tests/plot3d/hidden_line_reference.py " + dir + "/grid.txt " + png,
                                        &rc);
    HiddenLineScore r;
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(std::sscanf(out.c_str(), "mesh %d visible %d reference %d", &r.mesh, &r.visible, &r.reference), 3)
        << out;
    return r;
}

TEST(MeshSurfaces, HiddenLinesAgreeWithAnIndependentDepthRaster)
{
    const std::string dir = make_temp_dir();
    const HiddenLineScore hidden = hidden_line_score(true, dir);
    ASSERT_GT(hidden.mesh, 2000);
    EXPECT_GE(hidden.visible, 0.98 * hidden.mesh) << hidden.visible << " of " << hidden.mesh;
    // The reference must tell hidden lines apart: drawn all, the lines
    // behind the hills are far off it.
    const HiddenLineScore all = hidden_line_score(false, dir);
    EXPECT_GT(all.mesh, hidden.mesh * 1.15);
    EXPECT_LT(all.visible, 0.9 * all.mesh) << all.visible << " of " << all.mesh;
}

TEST(MeshSurfaces, KeptHorizonHidesLaterLines)
{
    const double free_line = line_after_surface([] {});
    const double hidden_line = line_after_surface([] { shlsur(); });
    EXPECT_GT(free_line, 100);
    EXPECT_LT(hidden_line, 0.01 * free_line);
}

TEST(MeshSurfaces, SideColoursAndTheColourAfterwards)
{
    const Grid g(21, 21);
    const std::vector<double> flat(g.z.size(), 0.0);
    const auto below = [] { view3d(-3, -3, -2, "ABS"); };
    // The front edges meet an empty horizon and show on either side; from
    // below everything after them lies below what was drawn.
    for (const auto &[what, view, seen_from_below] : std::vector<std::tuple<const char *, std::function<void()>, bool>>{
             {"from above", [] {}, false}, {"from below", below, true}}) {
        SCOPED_TRACE(what);
        // The lambdas below capture a reference: not every compiler lets them
        // capture a structured binding.
        const std::function<void()> &setup = view;
        const auto draw = [&](const std::function<void()> &sides) {
            return draw_on_vxmeta([&](PlotState *s) {
                setup();
                graf3d_plain();
                setclr(50);
                surclr(2, 3);
                sides();
                std::printf("%d ", s->colour_current);
                surfce(g.x.data(), g.nx, g.y.data(), g.ny, flat.data());
                std::printf("%d\n", s->colour_current);
            });
        };
        const MetaDrawing both = draw([] {}), top = draw([] { survis("TOP"); }), bottom = draw([] { survis("BOTT"); });
        for (const MetaDrawing *d : {&both, &top, &bottom}) {
            ASSERT_TRUE(d->ok) << d->error;
            EXPECT_EQ(d->out, "50 50\n");
            EXPECT_EQ(length_in(*d, 50), 0);
            EXPECT_EQ(d->colours.back(), 50);
        }
        const double t2 = length_in(both, 2), b3 = length_in(both, 3);
        EXPECT_GT(t2 + b3, 1000);
        if (seen_from_below) {
            EXPECT_GT(b3, 5 * t2);
            EXPECT_EQ(length_in(top, 3), 0);
            EXPECT_LT(length_in(top, 2), 0.5 * b3);
            // The front edges too, on the empty horizon.
            EXPECT_NEAR(length_in(bottom, 3), b3 + t2, 1);
        } else {
            EXPECT_EQ(b3, 0);
            EXPECT_LT(length_in(bottom, 2) + length_in(bottom, 3), 0.3 * t2);
            EXPECT_NEAR(length_in(top, 2), t2, 1);
        }
    }
}

TEST(MeshSurfaces, SubLinesBetweenTheColumns)
{
    // Without hidden lines the two directions come in passes of their own:
    // surmat's sub-lines pass through the matrix rows (columns) only, those
    // of surfun are sampled finer. With hidden lines one pass of lines and
    // rungs draws the same net, less what is hidden.
    const Grid g(5, 5);
    struct Case {
        bool hide;
        std::function<void()> draw;
        size_t lines, points;
    };
    const Case cases[] = {
        {false, [&] { surmat(g.z.data(), g.nx, g.ny, 2, 2); }, 18, 5},
        {true, [&] { surmat(g.z.data(), g.nx, g.ny, 2, 2); }, 0, 0},
        {false, [] { surfun(ridge, 2, 0.5, 2, 0.5); }, 10, 9},
        {true, [] { surfun(ridge, 2, 0.5, 2, 0.5); }, 0, 0},
    };
    double lengths[2] = {0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hide);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
            graf3d_plain();
            if (!c.hide) nohide();
            c.draw();
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, "");
        double length = 0;
        for (const MetaPolyline &pl : d.polylines) {
            if (!c.hide) EXPECT_EQ(pl.points.size(), c.points);
            for (size_t k = 1; k < pl.points.size(); ++k)
                length += std::hypot(pl.points[k].x - pl.points[k - 1].x, pl.points[k].y - pl.points[k - 1].y);
        }
        if (!c.hide) EXPECT_EQ(d.polylines.size(), c.lines);
        lengths[c.hide] = length;
        if (c.hide) {
            EXPECT_LT(lengths[1], lengths[0]);
            EXPECT_GT(lengths[1], 0.5 * lengths[0]);
        }
    }
}

TEST(MeshSurfaces, BarsStandOnTheZAxisStart)
{
    // On a logarithmic Z axis from 10^0 every bar starts at 1; a value below
    // the axis gives no bar.
    const double x[3] = {-0.5, 0, 0.5}, y[3] = {-0.5, 0, 0.5};
    const double z[9] = {10, 100, 0.5, 2, 500, 30, 4, 50, 200};
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        nograf();
        axsscl("LOG", "Z");
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, 0, 3, 0, 1);
        nohide();
        polcrv("BARS");
        surfce(x, 3, y, 3, z);
        const double h = 0.75 * 0.5 / 2;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (double top : {z[3 * i + j], 1.0})
                    for (int corner = 0; corner < 4; ++corner) {
                        double xp, yp;
                        qqrel3(s, x[i] + (corner & 1 ? h : -h), y[j] + (corner & 2 ? h : -h), top, &xp, &yp);
                        std::printf("%.6f %.6f\n", xp, yp);
                    }
    });
    ASSERT_TRUE(d.ok) << d.error;
    std::istringstream in(d.out);
    std::vector<std::array<double, 2>> corners;
    for (std::array<double, 2> p; in >> p[0] >> p[1];) corners.push_back(p);
    // A path round each bar and its last edge.
    EXPECT_EQ(d.polylines.size(), 16u);
    for (const MetaPolyline &pl : d.polylines)
        for (const MetaPoint &p : pl.points) {
            bool found = false;
            for (size_t k = 0; k < corners.size(); ++k)
                found |= k / 8 != 2 && std::hypot(corners[k][0] - p.x, corners[k][1] - p.y) < 1.5;
            EXPECT_TRUE(found) << p.x << " " << p.y;
        }
}

double tilted(double x, double y) { return 0.3 * x + 0.2 * y; }

TEST(MeshSurfaces, FunctionLinesReachTheEndOfTheRange)
{
    // Lines of constant X only, each a polyline: their count.
    struct Case {
        double xdelta;
        size_t lines;
    };
    const Case cases[] = {{0.1, 21}, {0.3, 7}, {2.0 / 3.0, 4}, {5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdelta);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
            graf3d_plain();
            nohide();
            surfun(tilted, 0, c.xdelta, 4, 0.5);
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.polylines.size(), c.lines);
        for (const MetaPolyline &pl : d.polylines) EXPECT_EQ(pl.points.size(), 17u);
    }
}

TEST(MeshSurfaces, Refusals)
{
    const Grid g(4, 4);
    struct Case {
        const char *what;
        std::function<void()> draw;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"a 2D axis system", [&] {
             nograf();
             graf(0, 1, 0, 1, 0, 1, 0, 1);
             // A 2D axis system at the surface's level.
             qqgglb()->plot_level = 3;
             surfce(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
             qqgglb()->plot_level = 2;
         },
         warning(35, "Confusion of graf3d and graf3", "surfce")},
        {"before an axis system", [&] { surmat(g.z.data(), g.nx, g.ny, 1, 1); },
         warning(3, "Incorrect level", "surmat", " 1")},
        {"one column", [&] { graf3d_plain(); surfce(g.x.data(), 1, g.y.data(), g.ny, g.z.data()); },
         warning(2, "Incorrect parameter", "surfce")},
        {"one row of a matrix", [&] { graf3d_plain(); surmat(g.z.data(), g.nx, 1, 1, 1); },
         warning(2, "Incorrect parameter", "surmat")},
        {"a step of 0", [&] { graf3d_plain(); surfun(tilted, 1, 0, 1, 0.5); }, warning(2, "Incorrect parameter", "surfun")},
        {"a step that is no number", [&] { graf3d_plain(); surfun(tilted, 1, 0.5, 1, std::nan("")); },
         warning(2, "Incorrect parameter", "surfun")},
        {"a negative count", [&] { graf3d_plain(); surfun(tilted, -1, 0.5, 1, 0.5); },
         warning(2, "Incorrect parameter", "surfun")},
        {"both counts 0", [&] { graf3d_plain(); surfun(tilted, 0, 0.5, 0, 0.5); }, ""},
        {"steps finer than any page", [&] { graf3d_plain(); surfun(tilted, 1, 1e-300, 1000, 0.5); },
         warning(2, "Incorrect parameter", "surfun")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *) { c.draw(); });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, c.out);
        EXPECT_TRUE(d.polylines.empty());
    }
}

} // namespace
