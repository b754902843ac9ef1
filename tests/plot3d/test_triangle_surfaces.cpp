// Triangulated and parametric surfaces: surtri against surshd of the same
// grid, the side a triangle shows, the cells surfcp walks, the torus
// point, and the refusals of bad vertex numbers and steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

// nograf has to come before graf3d, which would otherwise draw the axes. With -1 to 1 on each
// axis, user coordinates equal the units of the default box.
void graf3d_plain()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

// Opens a depth sort, lets draw fill it and returns the number of stored polygons. A result of -1
// means that the sort could not be opened or has no store, which keeps that failure apart from a
// drawing that stored 0.
int stored_polygons(PlotState *s, const std::function<void()> &draw)
{
    if (dbfini() != 0) return -1;
    draw();
    // The count is read before dbffin, which ends the sort.
    const int n = s->depth_sort_store != nullptr ? s->depth_sort_store->count : -1;
    dbffin();
    return n;
}

// iopt selects the coordinate: 1 gives x, 2 gives y and other values give z. Parameters from 0 to
// 1 map to x and y from -1 to 0 and z from 0 to 0.25, inside the axes, so no cell is lost at the
// box.
double plane(double p, double q, int iopt) { return iopt == 1 ? p - 1 : iopt == 2 ? q - 1 : 0.25 * p; }

// A plane over parameters near 1e17, where adding 4 changes nothing.
double far_plane(double p, double q, int iopt) { return iopt == 1 ? (p - 1e17) / 64 : iopt == 2 ? q - 0.5 : 0; }

// The grid of a surface and its cells split into triangles (0 1 2) and
// (0 2 3), vertex numbers from 1.
struct Mesh {
    // 9 by 7 points make 8 by 6 cells, which is 48 cells and 96 triangles.
    int nx = 9, ny = 7;
    std::vector<double> x, y, z, px, py, pz;
    std::vector<int> i1, i2, i3;
    Mesh()
    {
        // The grid stops at 0.9 on either side, and z stays within 0.5, so the surface lies wholly
        // inside the axes.
        for (int i = 0; i < nx; ++i) x.push_back(-0.9 + 1.8 * i / (nx - 1));
        for (int j = 0; j < ny; ++j) y.push_back(-0.9 + 1.8 * j / (ny - 1));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                // x is the outer loop, so point (i, j) sits at index i * ny + j. surshd reads z in
                // this order and the vertex numbers below rely on it.
                z.push_back(0.5 * std::sin(2 * x[i]) * std::cos(2 * y[j]));
                px.push_back(x[i]);
                py.push_back(y[j]);
                pz.push_back(z.back());
            }
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < ny; ++j) {
                // The corners run counter-clockwise seen from above. For i = j = 0 and ny = 7 they
                // are 1, 8, 9 and 2, giving the triangles 1 8 9 and 1 9 2.
                const int k[4] = {i * ny + j + 1, (i + 1) * ny + j + 1, (i + 1) * ny + j + 2, i * ny + j + 2};
                i1.insert(i1.end(), {k[0], k[0]});
                i2.insert(i2.end(), {k[1], k[2]});
                i3.insert(i3.end(), {k[2], k[3]});
            }
    }
    int triangles() const { return static_cast<int>(i1.size()); }
};

// The picture of a smooth drawing on a PNG raster.
std::vector<uint8_t> smooth_picture(const std::function<void()> &draw)
{
    // Draws on an in-memory raster and returns a copy of its bytes, so two drawings can be
    // compared without a file.
    std::vector<uint8_t> pixels;
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    graf3d_plain();
    shdmod("SMOO", "SURF");
    draw();
    const WindowRecord *r = qqgglb()->win_record;
    // Three bytes per pixel follow from the "RGB" format. The cast comes first so that the product
    // is formed in size_t.
    const std::size_t bytes = static_cast<std::size_t>(r->dev_pixel_width) * r->dev_pixel_height * 3;
    // The bytes are copied while the plot is still open, since the window record belongs to it.
    pixels.assign(r->dev_image, r->dev_image + bytes);
    capture_stdout([] { vxlfin(); });
    return pixels;
}

TEST(TriangleSurfaces, TrianglesOfAGridEqualTheGrid)
{
    const Mesh m;
    const std::vector<uint8_t> grid = smooth_picture([&] { surshd(m.x.data(), m.nx, m.y.data(), m.ny, m.z.data()); });
    const std::vector<uint8_t> tri = smooth_picture([&] {
        surtri(m.px.data(), m.py.data(), m.pz.data(), m.nx * m.ny, m.i1.data(), m.i2.data(), m.i3.data(),
               m.triangles());
    });
    // Must hold before the loop, which uses the length of grid to index tri.
    ASSERT_EQ(grid.size(), tri.size());
    std::size_t differ = 0, painted = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        differ += grid[i] != tri[i];
        // The first byte stands for the background. Without this count two blank pictures would
        // pass as equal; it counts bytes, so one pixel can add up to three.
        painted += grid[i] != grid[0];
    }
    EXPECT_GT(painted, 10000u);
    EXPECT_EQ(differ, 0u);
}

TEST(TriangleSurfaces, SidesCountsAndRefusals)
{
    const Mesh m;
    // One triangle counter-clockwise from above, and the same reversed.
    const double tx[3] = {-0.5, 0.5, 0}, ty[3] = {-0.5, -0.5, 0.5}, tz[3] = {0, 0, 0};
    const int up[3] = {1, 2, 3}, down[3] = {1, 3, 2};
    // surtri takes the first, second and third corners in separate arrays with one entry per
    // triangle. a with rb and rc gives 1 3 2, the reversed triangle.
    const int a[1] = {up[0]}, b[1] = {up[1]}, c[1] = {up[2]}, rb[1] = {down[1]}, rc[1] = {down[2]};
    // Passed as bad + 1, so the second corner is number 4 while only three points exist.
    const int bad[2] = {1, 4};
    struct Case {
        const char *what;
        std::function<void()> draw;
        std::string out;
    };
    // With one visible side each parameter cell stores one polygon: steps 0.25 and 0.5 over 0 to 1
    // give 4 by 2, so 8, and 16 when both sides are kept. Facet culling is off in these rows so
    // that it cannot lower the count.
    const std::vector<Case> cases = {
        {"a triangle per half cell, each once",
         [&] {
             surtri(m.px.data(), m.py.data(), m.pz.data(), m.nx * m.ny, m.i1.data(), m.i2.data(), m.i3.data(),
                    m.triangles());
         },
         "stored " + std::to_string(m.triangles()) + "\n"},
        {"no triangles", [&] { surtri(tx, ty, tz, 3, a, b, c, 0); }, "stored 0\n"},
        {"top side of a triangle", [&] { survis("TOP"); surtri(tx, ty, tz, 3, a, b, c, 1); }, "stored 1\n"},
        {"its reverse shows its bottom", [&] { survis("TOP"); surtri(tx, ty, tz, 3, a, rb, rc, 1); }, "stored 0\n"},
        {"bottom of the reverse", [&] { survis("BOTT"); surtri(tx, ty, tz, 3, a, rb, rc, 1); }, "stored 1\n"},
        {"vertex number past n", [&] { surtri(tx, ty, tz, 3, a, bad + 1, c, 1); },
         warning(2, "Incorrect parameter", "surtri", " 4") + "stored 0\n"},
        {"vertex number 0", [&] { const int zero[1] = {0}; surtri(tx, ty, tz, 3, zero, b, c, 1); },
         warning(2, "Incorrect parameter", "surtri", " 0") + "stored 0\n"},
        {"a corner that is not a number",
         [&] {
             // A corner that is not a number drops the triangle silently, unlike a wrong vertex
             // number, which is reported.
             const double nz[3] = {0, std::nan(""), 0};
             surtri(tx, ty, nz, 3, a, b, c, 1);
         },
         "stored 0\n"},
        {"parameters over 4 by 2 cells", [] { survis("TOP"); shdmod("OFF", "CULL"); surfcp(plane, 0, 1, 0.25, 0, 1, 0.5); },
         "stored 8\n"},
        {"the same range from high to low",
         [] { survis("TOP"); shdmod("OFF", "CULL"); surfcp(plane, 1, 0, -0.25, 0, 1, 0.5); }, "stored 8\n"},
        {"steps past the limits", [] { survis("TOP"); shdmod("OFF", "CULL"); surfcp(plane, 0, 1.5, 1, 0, 1.5, 1); },
         "stored 2\n"},
        {"both sides of the parameters", [] { shdmod("OFF", "CULL"); surfcp(plane, 0, 1, 0.25, 0, 1, 0.5); },
         "stored 16\n"},
        {"equal limits", [] { surfcp(plane, 1, 1, 0.25, 0, 1, 0.5); }, "stored 0\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            graf3d_plain();
            // The drawing runs while the argument is evaluated, so its warnings precede the
            // "stored" line.
            std::printf("stored %d\n", stored_polygons(s, k.draw));
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, k.out);
    }
}

TEST(TriangleSurfaces, StepsThatWouldNeverEndAreRefused)
{
    const double inf = INFINITY, nan = std::nan("");
    struct Case {
        // Each triple is start, end and step of one parameter.
        double p[3], q[3];
        int warning_number;
    };
    // Warning 2 covers a zero step, a step that points away from the end, and limits or steps that
    // are not finite. The steps of 1e-300 are valid numbers in the right direction but ask for far
    // too many cells, hence warning 53.
    const Case cases[] = {
        {{0, 1, 0}, {0, 1, 0.5}, 2},      {{0, 1, 0.25}, {0, 1, -0.5}, 2}, {{1, 0, 0.25}, {0, 1, 0.5}, 2},
        {{0, 1, nan}, {0, 1, 0.5}, 2},    {{-inf, 0, 1}, {0, 1, 0.5}, 2},  {{0, 1, 0.25}, {0, nan, 0.5}, 2},
        {{0, 1, 1e-300}, {0, 1, 1e-300}, 53},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p[2]);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            graf3d_plain();
            std::printf("stored %d\n",
                        stored_polygons(s, [&] { surfcp(plane, c.p[0], c.p[1], c.p[2], c.q[0], c.q[1], c.q[2]); }));
        });
        ASSERT_TRUE(d.ok) << d.error;
        const std::string w = c.warning_number == 2 ? warning(2, "Incorrect parameter", "surfcp")
                                                    : warning(53, "Not enough memory", "surfcp");
        EXPECT_EQ(d.out, w + "stored 0\n");
    }
    // A large parameter that a step no longer changes ends all the same.
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        survis("TOP");
        shdmod("OFF", "CULL");
        // Doubles near 1e17 are 16 apart, so 1e17 + 4 rounds back to 1e17 and a loop that kept
        // adding the step would never reach the end.
        std::printf("stored %d\n", stored_polygons(s, [] { surfcp(far_plane, 1e17, 1e17 + 64, 4, 0, 1, 0.5); }));
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, "stored 34\n");
}

// The expected values fit x = (2 + cos v) cos u, y = (2 + cos v) sin u and z = sin v, with u and v
// the first two arguments. For u = 0 and v = pi/2 this gives 2, 0, 1.
TEST(TriangleSurfaces, TorusPoints)
{
    double x, y, z;
    qqzfun3d(0, 0, 1, 3, 2, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(z, 0);
    qqzfun3d(0, M_PI / 2, 1, 3, 2, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_NEAR(y, 0, 1e-15);
    EXPECT_DOUBLE_EQ(z, 1);
    qqzfun3d(M_PI / 2, M_PI, 1, 3, 2, &x, &y, &z);
    // The cosine of M_PI / 2 is about 6e-17, not 0. EXPECT_DOUBLE_EQ allows only a few units in
    // the last place, which is next to nothing around zero, so an absolute tolerance is needed.
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(y, 1);
}

} // namespace
