// Shaded contours on 3D surfaces: the pieces conshd3d fills (read from the
// PLY mesh they reach: their number, bands and colours), the mesh lines
// along the contour lines (read from the text metafile and matched to the
// level crossings of the grid's triangles), the refusals, and smooth
// renderings on PostScript and PDF pages against the PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/page_render.h"
#include "vexlar.h"

namespace {

struct Grid {
    int n, m;
    std::vector<double> x, y, z;
    Grid(int n_, int m_, const std::function<double(double, double)> &f) : n(n_), m(m_)
    {
        for (int i = 0; i < n; ++i) x.push_back(-1 + 2.0 * i / (n - 1));
        for (int j = 0; j < m; ++j) y.push_back(-1 + 2.0 * j / (m - 1));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) z.push_back(f(x[i], y[j]));
    }
};

struct Face {
    double x[3], y[3], z[3];
    std::tuple<int, int, int> colour;
};

// conshd3d on VIRT (flat shading, top side unless settings say else), its
// filled triangles as the PLY mesh holds them, and what it printed.
struct Filled {
    std::vector<Face> faces;
    std::string out;
};

Filled fill(const Grid &g, const std::vector<double> &levels, const std::function<void()> &settings = [] {})
{
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    survis("TOP");
    shdmod("OFF", "CULL");
    shdmod("FLAT", "SURF");
    shdmod("BOTH", "CELL");
    settings();
    plyini("STAN");
    Filled r;
    r.out = capture_stdout([&] {
        conshd3d(g.x.data(), g.n, g.y.data(), g.m, g.z.data(), levels.data(), static_cast<int>(levels.size()));
    });
    const PlyMesh *p = qqgglb()->obj3d_ply_mesh;
    for (int w = 0; p != nullptr && w < p->face_words;) {
        const int32_t n = p->faces[w++];
        Face f{};
        for (int k = 0; k < n; ++k, ++w) {
            const int v = p->faces[w];
            if (k < 3) {
                f.x[k] = p->x[v];
                f.y[k] = p->y[v];
                f.z[k] = p->z[v];
                f.colour = {p->red[v], p->green[v], p->blue[v]};
            }
        }
        EXPECT_EQ(n, 3);
        r.faces.push_back(f);
    }
    const std::string dir = make_temp_dir();
    capture_stdout([&] {
        plyfin((dir + "/m.ply").c_str(), "c");
        vxlfin();
    });
    return r;
}

double xy_area(const Face &f)
{
    return 0.5 * std::fabs((f.x[1] - f.x[0]) * (f.y[2] - f.y[0]) - (f.x[2] - f.x[0]) * (f.y[1] - f.y[0]));
}

TEST(ContourSurfaces, PiecesAndTheirBands)
{
    const Grid hill(9, 7, [](double x, double y) { return 0.5 + 0.3 * x * y; });
    const int cells = 8 * 6;
    // Between two levels: two triangles per cell in one colour.
    Filled r = fill(hill, {0.1, 0.9});
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.faces.size(), 2u * cells);
    std::set<std::tuple<int, int, int>> colours;
    for (const Face &f : r.faces) colours.insert(f.colour);
    EXPECT_EQ(colours.size(), 1u);

    // Both sides with flat shading: each piece twice.
    r = fill(hill, {0.1, 0.9}, [] { survis("BOTH"); });
    EXPECT_EQ(r.faces.size(), 4u * cells);

    // A flat surface on a level belongs to the band above it: UPPE leaves
    // out only what lies below the lowest level.
    const Grid flat(4, 4, [](double, double) { return 0.5; });
    const Grid below(4, 4, [](double, double) { return 0.5 - 1e-6; });
    EXPECT_EQ(fill(flat, {0.5}, [] { shdmod("UPPE", "CELL"); }).faces.size(), 18u);
    EXPECT_EQ(fill(below, {0.5}, [] { shdmod("UPPE", "CELL"); }).faces.size(), 0u);

    // A slope cut by three levels: every piece within one band, the pieces
    // covering the grid once; under UPPE the half below 0 is left out.
    const Grid slope(6, 5, [](double x, double y) { return 0.8 * x + 0.1 * y; });
    const std::vector<double> levels = {0.4, -0.3, 0.0};  // sorted by the routine
    for (const char *bands : {"BOTH", "UPPE"}) {
        SCOPED_TRACE(bands);
        r = fill(slope, levels, [&] { shdmod(bands, "CELL"); });
        double area = 0;
        for (const Face &f : r.faces) {
            double lo = f.z[0], hi = f.z[0];
            for (double v : f.z) {
                lo = std::fmin(lo, v);
                hi = std::fmax(hi, v);
            }
            for (double level : levels) EXPECT_FALSE(lo < level - 1e-6 && hi > level + 1e-6) << lo << " " << hi;
            if (bands[0] == 'U') {
                EXPECT_GE(lo, -0.3 - 1e-6);
            }
            area += xy_area(f);
        }
        // The part of the square where 0.8 x + 0.1 y >= -0.3.
        double upper = 0;
        const int k = 400;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                upper += 0.8 * (-1 + 2 * (i + 0.5) / k) + 0.1 * (-1 + 2 * (j + 0.5) / k) >= -0.3;
        const double want = bands[0] == 'U' ? 4.0 * upper / (k * k) : 4.0;
        EXPECT_NEAR(area, want, 0.01);
    }

    // A cell with a value that is not a number stays empty.
    Grid holed = hill;
    holed.z[4 * 7 + 3] = std::nan("");
    EXPECT_EQ(fill(holed, {0.1, 0.9}).faces.size(), 2u * (cells - 4));
}

// The contour segments of the grid's triangles (P00, P10, P11) and (P11,
// P01, P00) at the level, in plot coordinates.
std::vector<std::array<double, 4>> level_segments(PlotState *s, const Grid &g, double level)
{
    std::vector<std::array<double, 4>> out;
    const auto corner = [&](int i, int j) { return std::array<double, 3>{g.x[i], g.y[j], g.z[i * g.m + j]}; };
    for (int i = 0; i + 1 < g.n; ++i)
        for (int j = 0; j + 1 < g.m; ++j) {
            const std::array<double, 3> p00 = corner(i, j), p10 = corner(i + 1, j), p11 = corner(i + 1, j + 1),
                                        p01 = corner(i, j + 1);
            for (const auto &t : {std::array{p00, p10, p11}, std::array{p11, p01, p00}}) {
                std::vector<std::array<double, 2>> cut;
                for (int e = 0; e < 3; ++e) {
                    const auto &a = t[e], &b = t[(e + 1) % 3];
                    if ((a[2] - level) * (b[2] - level) >= 0) continue;
                    const double u = (level - a[2]) / (b[2] - a[2]);
                    double xp, yp;
                    qqrel3(s, a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]), level, &xp, &yp);
                    cut.push_back({xp, yp});
                }
                if (cut.size() == 2) out.push_back({cut[0][0], cut[0][1], cut[1][0], cut[1][1]});
            }
        }
    return out;
}

TEST(ContourSurfaces, MeshLinesRunAlongTheContourLines)
{
    const Grid g(8, 8, [](double x, double y) { return 0.7 * std::exp(-2 * (x * x + y * y)) - 0.2 * x; });
    const std::vector<double> levels = {0.05, 0.25, 0.45};
    struct Case {
        const char *what;
        bool script_sort;
    };
    for (const Case &c : {Case{"own depth sort", false}, Case{"inside dbfini and dbffin", true}}) {
        SCOPED_TRACE(c.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            survis("TOP");
            shdmod("OFF", "CULL");
            surmsh("ON");
            // The mesh colour -1 takes the current colour; a collection of
            // the script's is drawn after the call, so it is given.
            if (c.script_sort) mshclr(255);
            else setclr(255);
            if (c.script_sort) dbfini();
            conshd3d(g.x.data(), g.n, g.y.data(), g.m, g.z.data(), levels.data(), 3);
            if (c.script_sort) dbffin();
            for (double level : levels)
                for (const auto &seg : level_segments(s, g, level))
                    std::printf("%.6f %.6f %.6f %.6f\n", seg[0], seg[1], seg[2], seg[3]);
        });
        ASSERT_TRUE(d.ok) << d.error;
        std::vector<std::array<double, 4>> want;
        std::istringstream in(d.out);
        for (std::array<double, 4> v; in >> v[0] >> v[1] >> v[2] >> v[3];) want.push_back(v);
        ASSERT_GT(want.size(), 40u);
        // The strokes in the mesh colour: each on a contour segment (a
        // later level may cross a piece cut earlier, so a segment can come
        // in parts), and every contour segment covered end to end.
        std::vector<std::vector<std::pair<double, double>>> covered(want.size());
        int strokes = 0;
        for (const MetaPolyline &pl : d.polylines) {
            if (pl.colour != 255 || pl.points.size() != 2) continue;
            ++strokes;
            const MetaPoint &a = pl.points[0], &b = pl.points[1];
            bool found = false;
            for (size_t k = 0; k < want.size(); ++k) {
                const auto &w = want[k];
                const double dx = w[2] - w[0], dy = w[3] - w[1], len2 = dx * dx + dy * dy;
                if (len2 <= 0) continue;
                // Parameters along the segment, and distances from it.
                const double ta = ((a.x - w[0]) * dx + (a.y - w[1]) * dy) / len2;
                const double tb = ((b.x - w[0]) * dx + (b.y - w[1]) * dy) / len2;
                const double da = std::hypot(a.x - w[0] - ta * dx, a.y - w[1] - ta * dy);
                const double db = std::hypot(b.x - w[0] - tb * dx, b.y - w[1] - tb * dy);
                const double slack = 1.5 / std::sqrt(len2);
                if (da > 1.5 || db > 1.5 || std::fmin(ta, tb) < -slack || std::fmax(ta, tb) > 1 + slack) continue;
                found = true;
                covered[k].push_back({std::fmin(ta, tb), std::fmax(ta, tb)});
            }
            EXPECT_TRUE(found) << "a mesh stroke off the contour lines: " << a.x << " " << a.y << " " << b.x << " "
                               << b.y;
        }
        EXPECT_GE(strokes, static_cast<int>(want.size()));
        for (size_t k = 0; k < want.size(); ++k) {
            std::sort(covered[k].begin(), covered[k].end());
            const double len = std::hypot(want[k][2] - want[k][0], want[k][3] - want[k][1]);
            double reach = 0;
            for (const auto &[from, to] : covered[k])
                if (from * len <= reach * len + 1.5) reach = std::fmax(reach, to);
            EXPECT_GE(reach * len, len - 1.5) << "contour segment " << k << " (" << want[k][0] << " " << want[k][1] << " " << want[k][2] << " " << want[k][3] << ") drawn only to " << reach;
        }
    }
}

TEST(ContourSurfaces, Refusals)
{
    const Grid g(3, 3, [](double x, double y) { return x + y; });
    const double same[2] = {0.5, 0.5}, two[2] = {0, 1}, nan_level[2] = {0, std::nan("")};
    struct Case {
        const char *what;
        std::function<void()> call;
        std::string out;
    };
    const auto shade = [&](int n, int m, const double *levels, int nlev) {
        return [=, &g] { conshd3d(g.x.data(), n, g.y.data(), m, g.z.data(), levels, nlev); };
    };
    const std::vector<Case> cases = {
        {"identical levels", shade(3, 3, same, 2), " <<<< Warning 124: Identical levels in conshd3d"},
        {"no levels", shade(3, 3, two, 0), warning(2, "Incorrect parameter", "conshd3d")},
        {"a level that is no number", shade(3, 3, nan_level, 2), warning(2, "Incorrect parameter", "conshd3d")},
        {"one column", shade(1, 3, two, 2), warning(2, "Incorrect parameter", "conshd3d")},
        {"fewer colours than levels",
         [&] {
             const int one = 40;
             conclr(&one, 1);
             conshd3d(g.x.data(), 3, g.y.data(), 3, g.z.data(), two, 2);
         },
         " <<<< Warning 162: More contour levels as defined colours in conshd3d"},
        {"a 2D axis system",
         [&] {
             endgrf();
             graf(-1, 1, -1, 1, -1, 1, -1, 1);
             conshd3d(g.x.data(), 3, g.y.data(), 3, g.z.data(), two, 2);
         },
         " <<<< Warning 3: Incorrect level in conshd3d!   ( 2)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            c.call();
            std::printf("edge %d mesh %d\n", s->contour_edge_outline, s->surface_mesh_colour[0]);
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out.substr(0, c.out.size()), c.out);
        EXPECT_NE(d.out.find("edge 0 mesh -1\n"), std::string::npos) << d.out;
    }
}

// suriso and conshd3d with smooth shading on PNG, and on PostScript and
// PDF pages whose page raster Ghostscript renders: the same colours.
TEST(ContourSurfaces, SmoothRenderingsOnPagesLookLikeThePng)
{
    if (!have_program(kGs)) GTEST_SKIP() << "Ghostscript is missing";
    const Grid g(30, 30, [](double x, double y) { return 0.6 * std::sin(2 * x) * std::cos(1.5 * y); });
    const int n = 24;
    std::vector<double> c(n), w;
    for (int i = 0; i < n; ++i) c[i] = -1 + 2.0 * i / (n - 1);
    for (double a : c)
        for (double b : c)
            for (double d : c) w.push_back(std::exp(-3 * ((a - 0.3) * (a - 0.3) + b * b + d * d)) +
                                           std::exp(-3 * ((a + 0.3) * (a + 0.3) + b * b + d * d)));
    const std::vector<double> levels = {-0.45, -0.3, -0.15, 0, 0.15, 0.3, 0.45};
    const std::function<void()> draws[] = {
        [&] { suriso(c.data(), n, c.data(), n, c.data(), n, w.data(), 0.8); },
        [&] { conshd3d(g.x.data(), g.n, g.y.data(), g.m, g.z.data(), levels.data(), 7); },
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "suriso" : "conshd3d");
        // Band borders and the lit colours of a block may differ a little
        // between the picture and the page's image.
        const ThreePages p = draw_on_three_pages(
            [&] {
                nograf();
                graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
                light("ON");
                shdmod("SMOO", "SURF");
                draws[k]();
            },
            84, 60, 16);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_GT(p.blocks.inside, 60);
        EXPECT_EQ(p.blocks.off, 0) << "of " << p.blocks.inside << ", worst " << p.blocks.worst;
        const double on_pdf = static_cast<double>(p.painted_pdf), on_ps = static_cast<double>(p.painted_ps);
        EXPECT_GT(on_pdf, 3000);
        EXPECT_NEAR(on_ps / on_pdf, 1.0, 0.05);
    }
}

} // namespace
