// Shaded surfaces over grids, triangles and parameters: the depth-sort
// order against numpy, the sides, culling and the sort's capacity, the
// hidden-surface method each shading takes on each device, the colours of
// the cells, a smooth lit surface against an independent numpy renderer,
// and the refusals of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/colour_bar.h"
#include "kernel/colours.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/png_test_support.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/page_render.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// A grid over -1..1 with z = f(x, y).
struct Grid {
    // Both counts must be at least 2, because the constructor divides by nx - 1 and ny - 1 and a
    // cell needs two points each way.
    int nx, ny;
    // x and y hold the grid lines; z holds one value per point, with the y index running fastest.
    std::vector<double> x, y, z;
    Grid(int nx_, int ny_, const std::function<double(double, double)> &f) : nx(nx_), ny(ny_)
    {
        for (int i = 0; i < nx; ++i) x.push_back(-1 + 2.0 * i / (nx - 1));
        for (int j = 0; j < ny; ++j) y.push_back(-1 + 2.0 * j / (ny - 1));
        // The nesting fixes the layout used throughout the tests: the value at (x[i], y[j]) is z[i
        // * ny + j], so on a 7 by 6 grid point (2, 3) is z[15].
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) z.push_back(f(x[i], y[j]));
    }
    // A cell lies between neighbouring points, so there is one fewer each way: 7 by 6 points make
    // 30 cells.
    int cells() const { return (nx - 1) * (ny - 1); }
};

// The values stay within -0.5..0.5, so the surface never reaches the -1..1 limits of the Z axis.
double wave(double x, double y) { return 0.5 * std::sin(2.5 * x) * std::cos(2 * y); }

void graf3d_plain()
{
    nograf();
    // The box fills most of the page.
    axspos(300, 2000);
    axslen(2400, 1900);
    // All three axes get the same limits as Grid, so a surface spans the full width and depth of
    // the box.
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

// The polygons that one drawing stores into a depth sort of the caller's.
int stored_polygons(PlotState *s, const std::function<void()> &draw)
{
    // With a sort already open, the surface adds its polygons to that one, and they can be counted
    // before they are drawn.
    EXPECT_EQ(dbfini(), 0);
    draw();
    // The count has to be read before dbffin ends the sort. A missing store gives -1, which cannot
    // be mistaken for the 0 of an empty one.
    const int n = s->depth_sort_store != nullptr ? s->depth_sort_store->count : -1;
    dbffin();
    return n;
}

// Uses colour as the identity of a cell: the drawing reports each cell's colour and corners, the
// Python script works out the order from the corners, and the colours found in the metafile must
// follow that order.
TEST(ShadedSurfaces, EachCellOnceFarthestFirst)
{
    // Colour values whose cell means give every cell its own colour.
    const Grid g(7, 6, wave);
    std::vector<double> c(g.z.size());
    // Each point's value is its own index, so neighbouring cell means differ by at least 1. With
    // ny = 6, cell (0, 0) averages 0, 6, 7 and 1 to 3.5, cell (0, 1) gives 4.5 and cell (1, 0)
    // gives 9.5.
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j) c[i * g.ny + j] = i * g.ny + j;
    std::string input;
    std::set<int> colours;
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        std::ostringstream text;
        // Seventeen significant digits carry a double through text unchanged, so the script sorts
        // exactly the same numbers.
        text.precision(17);
        // The matrix takes the first four lines of the text; the code reading it back relies on
        // that count.
        for (int i = 0; i < 4; ++i)
            text << s->view3d_matrix[i][0] << " " << s->view3d_matrix[i][1] << " " << s->view3d_matrix[i][2] << " "
                 << s->view3d_matrix[i][3] << "\n";
        surshc(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data(), c.data());
        // The reference gets each cell's colour and absolute corners.
        for (int i = 0; i + 1 < g.nx; ++i)
            for (int j = 0; j + 1 < g.ny; ++j) {
                // The corners go round the cell rather than row by row: for cell (0, 0) with ny =
                // 6 they are points 0, 6, 7 and 1.
                const int k[4] = {i * g.ny + j, (i + 1) * g.ny + j, (i + 1) * g.ny + j + 1, i * g.ny + j + 1};
                const int colour = jqqclr(s, (c[k[0]] + c[k[1]] + c[k[2]] + c[k[3]]) / 4);
                text << colour;
                for (int n : k) {
                    double a[3];
                    // Division and remainder undo the layout of z: point 15 with ny = 6 is x[2],
                    // y[3].
                    qqbas3(s, g.x[n / g.ny], g.y[n % g.ny], g.z[n], &a[0], &a[1], &a[2]);
                    text << " " << a[0] << " " << a[1] << " " << a[2];
                }
                text << "\n";
            }
        std::printf("%s", text.str().c_str());
    });
    ASSERT_TRUE(d.ok) << d.error << d.out;
    std::istringstream cells(d.out);
    std::string line;
    // Skips the four matrix lines. The test of i comes first, so once i is 4 no further line is
    // read and the first cell line is left for the next loop.
    for (int i = 0; i < 4 && std::getline(cells, line);) ++i;
    while (std::getline(cells, line)) colours.insert(std::stoi(line));
    // Each cell line starts with its colour, and stoi stops at the blank after it. Two cells
    // sharing a colour would make the order ambiguous, so the test stops here if the set is
    // smaller than the number of cells.
    ASSERT_EQ(static_cast<int>(colours.size()), g.cells());
    const std::string dir = make_temp_dir();
    FILE *f = std::fopen((dir + "/cells.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(d.out.c_str(), f);
    std::fclose(f);
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference("tests/plot3d/surface_reference.py", "order " + dir + "/cells.txt", lines));
    // The script's first line lists the cell colours in the expected drawing order.
    std::istringstream want_text(lines[0]);
    std::vector<int> want;
    for (int v; want_text >> v;) want.push_back(v);
    std::vector<int> got;
    // Colours that belong to no cell are dropped, and a run of one colour counts once: 12 12 15
    // becomes 12 15. A cell that comes back later is kept as a second entry and makes the
    // comparison fail.
    for (int v : d.colours)
        if (colours.count(v) != 0 && (got.empty() || got.back() != v)) got.push_back(v);
    EXPECT_EQ(got, want);
}

// Counts the polygons each setting puts into the sort, then calls shaded_begin and shaded_end
// directly to check the capacity they reserve and the state they put back.
TEST(ShadedSurfaces, SidesCullingAndTheSortsCapacity)
{
    const Grid wavy(9, 8, wave);
    // A plane whose X runs backwards: its top faces down, away from the
    // default view point above the box.
    Grid turned(5, 4, [](double, double) { return 0.0; });
    // The X values are symmetric about 0, so negating them leaves the plane where it was and only
    // reverses the direction in which its cells are walked.
    for (double &v : turned.x) v = -v;
    const Grid plane(5, 4, [](double, double) { return 0.0; });
    Grid holed = wavy;
    // Point (3, 4) is inside the grid and so is a corner of four cells. All four must be left out,
    // 56 - 4 = 52; a point on the border would take away only two, or one at a corner.
    holed.z[3 * holed.ny + 4] = std::nan("");
    struct Case {
        const char *what;
        std::function<void()> settings;
        // Points to one of the grids above, which must outlive the table.
        const Grid *grid;
        int want;
    };
    // The wavy grid has 8 * 7 = 56 cells, so 112 polygons are expected with culling off; the
    // planes have 4 * 3 = 12.
    const std::vector<Case> cases = {
        {"defaults: every cell once", [] {}, &wavy, wavy.cells()},
        {"cull off: every cell twice", [] { shdmod("OFF", "CULL"); }, &wavy, 2 * wavy.cells()},
        {"top seen from above", [] { survis("TOP"); }, &plane, plane.cells()},
        {"top seen from below: holes", [] { survis("TOP"); }, &turned, 0},
        {"bottom of the turned plane", [] { survis("BOTT"); }, &turned, turned.cells()},
        {"front faces culled", [] { shdmod("FRON", "CULL"); }, &wavy, wavy.cells()},
        {"a corner that is not a number", [] { shdmod("OFF", "CULL"); survis("TOP"); }, &holed,
         holed.cells() - 4},
        {"outlines only go straight to the device", [] { surmsh("LINE"); }, &wavy, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            graf3d_plain();
            c.settings();
            const Grid &g = *c.grid;
            const int n = stored_polygons(s, [&] { surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data()); });
            std::printf("stored %d\n", n);
        });
        // The whole output is compared, so an unexpected warning fails a case just as a wrong
        // count does.
        ASSERT_TRUE(d.ok) << d.error << d.out;
        EXPECT_EQ(d.out, "stored " + std::to_string(c.want) + "\n");
    }

    // An own depth sort holds room for both sides unless one side is
    // chosen, and is gone afterwards with the pattern restored.
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        for (const char *sides : {"AUTO", "BOTH", "TOP", "BOTT"}) {
            survis(sides);
            ShadedFrame f;
            // The pattern is noted before shaded_begin, which switches to 16 for the filling;
            // shaded_end must bring back this value.
            const int64_t pattern = s->pattern_current;
            if (!shaded_begin(s, 30, -1, 1, &f)) return;
            // The 30 cells need 60 places under AUTO and BOTH, where a cell may be stored from
            // either side, and 30 under TOP or BOTT.
            std::printf("%s %d %d\n", sides, s->depth_sort_store->capacity, s->pattern_current == 16 ? 1 : 0);
            shaded_end(s, f);
            std::printf("%d %d\n", s->depth_sort_store == nullptr ? 1 : 0, s->pattern_current == pattern ? 1 : 0);
        }
        ShadedFrame f;
        // 2^31 cells is one more than an int can count, so shaded_begin must return false with
        // warning 53. The message names survis, the last plotting routine called before it.
        std::printf("%d\n", shaded_begin(s, int64_t{1} << 31, -1, 1, &f) ? 1 : 0);
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, "AUTO 60 1\n1 1\nBOTH 60 1\n1 1\nTOP 30 1\n1 1\nBOTT 30 1\n1 1\n" +
                         warning(53, "Not enough memory", "survis") + "0\n");
}

// Runs each case on its own device and compares everything printed, both the warnings and the
// state that the case reports.
TEST(ShadedSurfaces, MethodsOnEachDeviceAndTheirMessages)
{
    const Grid g(6, 5, wave);
    auto draw = [&g] { surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data()); };
    struct Case {
        const char *what;
        const char *device;
        std::function<void(PlotState *)> body;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"smooth on HPGL", "HPGL",
         [&](PlotState *) {
             shdmod("SMOO", "SURF");
             draw();
         },
         warning(40, "File format and output device are incompatible", "surshd")},
        {"smooth on the text metafile", "VXMF",
         [&](PlotState *) {
             shdmod("SMOO", "SURF");
             draw();
         },
         warning(40, "File format and output device are incompatible", "surshd")},
        {"smooth inside the caller's z-buffer", "PNG",
         [&](PlotState *s) {
             shdmod("SMOO", "SURF");
             zbfini();
             draw();
             // The z-buffer belongs to the caller, so it must still be active after the surface;
             // only zbffin ends it.
             std::printf("active %d\n", s->zbuf_active);
             zbffin();
         },
         "active 1\n"},
        {"smooth on its own z-buffer", "PNG",
         [&](PlotState *s) {
             shdmod("SMOO", "SURF");
             draw();
             // Without a z-buffer of the caller's the surface sets one up for itself, and nothing
             // of it may remain after the call.
             std::printf("active %d painted %d\n", s->zbuf_active, s->win_record->zbuf_allocated);
         },
         "active 0 painted 0\n"},
        {"flat inside a z-buffer sorts nothing", "PNG",
         [&](PlotState *s) {
             // With both a z-buffer and a depth sort open, the z-buffer takes the polygons and the
             // sort stays empty.
             zbfini();
             dbfini();
             draw();
             std::printf("stored %d\n", s->depth_sort_store->count);
             dbffin();
             zbffin();
         },
         "stored 0\n"},
        {"too few points", "VXMF",
         [](PlotState *) {
             // One point along X in the first call, and none along Y in the second, fall below the
             // two that a cell needs.
             const double v[2] = {0, 1};
             surshd(v, 1, v, 2, v);
             surshc(v, 2, v, 0, v, v);
         },
         warning(2, "Incorrect parameter", "surshd") + warning(2, "Incorrect parameter", "surshc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        // Every case starts and ends a complete plot in a run of its own, so shading modes and
        // open buffers do not carry over to the next.
        const ChildResult r = run_in_process([&] {
            metafl(c.device);
            setfil((dir + "/out").c_str());
            vxlini();
            errmod("PROT", "OFF");
            graf3d_plain();
            c.body(qqgglb());
            vxlfin();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
    }
    // Outside a 3D axis system.
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        // The three calls meet three states: level 1 before any axis system, level 2 inside graf,
        // and a graf3 system, which is three-dimensional but of the wrong kind. endgrf has to
        // close the first system before graf3 can open the next.
        draw();
        graf(-1, 1, -1, 1, -1, 1, -1, 1);
        draw();
        endgrf();
        graf3(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        draw();
    });
    EXPECT_EQ(d.out, warning(3, "Incorrect level", "surshd", " 1") + warning(3, "Incorrect level", "surshd", " 2") +
                         warning(35, "Confusion of graf3d and graf3", "surshd"));
}

TEST(ShadedSurfaces, ColoursOfFlatCells)
{
    // A tilted plane of 3 * 2 = 6 cells: all share one normal, and z stays within -0.5..0.5.
    const Grid g(4, 3, [](double x, double y) { return 0.3 * x + 0.2 * y; });
    std::vector<double> constant(g.z.size(), 7.0);
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        // A constant colour matrix: the range has equal ends and every cell
        // takes the first colour of the range.
        shdmod("OFF", "CULL");
        // With culling off and only the top side chosen, each cell is stored exactly once; this
        // stays in force for the later parts of the test.
        survis("TOP");
        dbfini();
        surshc(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data(), constant.data());
        std::set<int> seen;
        // A set collapses equal colours, so a size of 1 means that every stored cell has the same
        // one.
        for (int k = 0; k < s->depth_sort_store->count; ++k) seen.insert(s->depth_sort_store->colours[k]);
        std::printf("constant %zu %d\n", seen.size(), *seen.begin() == s->colour_range[0] ? 1 : 0);
        dbffin();
        // Without z colours every cell is in the surclr top colour.
        shdmod("OFF", "ZSCA");
        surclr(33, 44);
        dbfini();
        surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
        // Entries 0 and 5 are the first and last of the six cells. Both must be 33; the bottom
        // colour 44 may not appear while only the top is visible.
        std::printf("surclr %d %d\n", s->depth_sort_store->colours[0], s->depth_sort_store->colours[5]);
        dbffin();
        // Lit flat cells: the explicit colour of the mean of the four lit
        // corners under the cell's normal.
        light("ON");
        dbfini();
        surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
        double x[4], y[4], z[4];
        // The corners of the first cell in walking order, points 0, 3, 4 and 1. They match entry 0
        // of the store because the polygons are read before dbffin.
        const int k[4] = {0, g.ny, g.ny + 1, 1};
        for (int c = 0; c < 4; ++c) qqbas3(s, g.x[k[c] / g.ny], g.y[k[c] % g.ny], g.z[k[c]], &x[c], &y[c], &z[c]);
        double n[3], m[3] = {0, 0, 0};
        // Three corners are enough for the normal, since the fourth lies in the same plane.
        qqgnvc(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], &n[0], &n[1], &n[2], 0);
        for (int c = 0; c < 4; ++c) {
            double rgb[3];
            qqglit(s, x[c], y[c], z[c], n[0], n[1], n[2], &rgb[0], &rgb[1], &rgb[2]);
            // Each corner is lit separately and adds a quarter; lighting the cell's centre once
            // could give a different colour.
            for (int j = 0; j < 3; ++j) m[j] += rgb[j] / 4;
        }
        std::printf("lit %d\n", s->depth_sort_store->colours[0] == lit_colour_value(m[0], m[1], m[2]) ? 1 : 0);
        dbffin();
        // Read after the last surface: the current colour and the diffuse material, which the
        // shading may change while it works, must be back at their earlier values.
        std::printf("restored %d %g\n", s->colour_current, s->light_material_diffuse[0]);
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, "constant 1 1\nsurclr 33 33\nlit 1\nrestored 255 0.8\n");
}

// The raster mapping and the lights of a plot, as surface_reference.py
// reads them.
std::string scene_text(PlotState *s)
{
    std::ostringstream o;
    o.precision(17);
    o << s->win_width << " " << s->win_height << "\n";
    for (int i = 0; i < 4; ++i)
        o << s->view3d_matrix[i][0] << " " << s->view3d_matrix[i][1] << " " << s->view3d_matrix[i][2] << " "
          << s->view3d_matrix[i][3] << "\n";
    o << s->dev_resolution * s->zbuf_raster_scale << " " << s->origin_x << " " << s->origin_y << " "
      << s->view3d_centre[0] << " " << s->view3d_centre[1] << " " << s->view3d_scale << "\n";
    // Each number is preceded by a blank, so the values can follow a tag or another value
    // directly.
    auto put = [&o](const double *v) { o << " " << v[0] << " " << v[1] << " " << v[2]; };
    o << "S";
    put(s->view3d_eye);
    put(s->light_scene_ambient);
    put(s->light_material_ambient);
    put(s->light_material_diffuse);
    put(s->light_material_specular);
    o << " " << s->light_material_exponent << "\n";
    // All eight lights are written, switched on or not; the flag after the L tells the script
    // which ones count.
    for (int i = 0; i < 8; ++i) {
        // Positions are stored by coordinate first and light second, unlike the colours below, so
        // the three values have to be gathered before put can take them.
        const double p[3] = {s->light_pos[0][i], s->light_pos[1][i], s->light_pos[2][i]};
        o << "L " << s->light_source_on[i];
        put(p);
        put(s->light_ambient[i]);
        put(s->light_diffuse[i]);
        put(s->light_specular[i]);
        o << " " << s->light_attenuation_const[i] << " " << s->light_attenuation_linear[i] << " "
          << s->light_attenuation_quad[i] << "\n";
    }
    return o.str();
}

// The plot leaves a PNG and a text description of the same scene in one directory; the script
// renders the scene by itself and compares the two pictures pixel by pixel.
TEST(ShadedSurfaces, SmoothLitSurfaceEqualsAnIndependentRenderer)
{
    const Grid g(14, 12, [](double x, double y) { return 0.6 * std::sin(2 * x) * std::cos(1.5 * y); });
    const std::string dir = make_temp_dir();
    std::string scene;
    const ChildResult r = run_in_process([&] {
        metafl("PNG");
        setfil((dir + "/smooth.png").c_str());
        imgfmt("RGB");
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        graf3d_plain();
        light("ON");
        // A second light with a bluish diffuse part, a specular material and a low exponent bring
        // more terms of the lighting formula into play than the default light would.
        litmod(2, "ON");
        litpos(2, -3, -3, 2, "ABS");
        litop3(2, 0.2, 0.3, 0.9, "DIFF");
        matopt(0.4, "SPEC");
        matopt(3, "EXPO");
        shdmod("SMOO", "SURF");
        surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
        // The G line gives the point counts, and 14 * 12 = 168 vertex lines follow, with y running
        // fastest.
        std::string text = scene_text(s) + "G " + std::to_string(g.nx) + " " + std::to_string(g.ny) + "\n";
        // Six numbers of at most 24 characters with their separators need about 150 bytes.
        char b[300];
        for (int i = 0; i < g.nx; ++i)
            for (int j = 0; j < g.ny; ++j) {
                double a[3], rgb[3];
                qqbas3(s, g.x[i], g.y[j], g.z[i * g.ny + j], &a[0], &a[1], &a[2]);
                // This is the vertex colour that follows from z alone. The lighting is left to the
                // script, so that it does not simply repeat the result under test.
                qqgrgb(s, jqqclr(s, g.z[i * g.ny + j]), &rgb[0], &rgb[1], &rgb[2]);
                std::snprintf(b, sizeof b, "%.17g %.17g %.17g %.17g %.17g %.17g\n", a[0], a[1], a[2], rgb[0], rgb[1],
                              rgb[2]);
                text += b;
            }
        std::FILE *f = std::fopen((dir + "/scene.txt").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        vxlfin();
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference("tests/plot3d/surface_reference.py",
                                     "smooth " + dir + "/scene.txt " + dir + "/smooth.png", lines));
    // The starting value -1 cannot come from a valid report, and both numbers must be read before
    // they are compared.
    int compared = 0, mismatched = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "compared %d mismatched %d", &compared, &mismatched), 2) << lines[0];
    std::string all;
    for (const std::string &l : lines) all += l + "\n";
    // The rasteriser places a vertex within a fraction of a pixel: on the
    // steepest colour ramps a rare pixel may be 3 levels off.
    EXPECT_LE(mismatched, compared / 100000) << all;
    // Without a minimum, an empty picture would pass with nothing to mismatch. The limit above
    // uses integer division: below 100000 compared pixels no mismatch is allowed, and 250000 allow
    // 2.
    EXPECT_GT(compared, 20000) << all;
}

TEST(ShadedSurfaces, SmoothSurfaceOnPostScriptAndPdfPagesLooksLikeThePng)
{
    // The vector pages have to be turned into pixels before they can be compared, so without
    // Ghostscript the test is skipped rather than failed.
    if (!have_program(kGs)) GTEST_SKIP() << "Ghostscript is missing";
    const Grid g(30, 30, [](double x, double y) { return 0.6 * std::sin(2 * x) * std::cos(1.5 * y); });
    const ThreePages p = draw_on_three_pages(
        [&] {
            graf3d_plain();
            light("ON");
            shdmod("SMOO", "SURF");
            surshd(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data());
        },
        84, 60, 12);
    ASSERT_TRUE(p.ok) << p.error;
    // Blocks wholly inside the surface on the PNG (black page) and on the
    // PDF page (white paper) have close colours.
    EXPECT_GT(p.blocks.inside, 100);
    // Zero blocks off means something only together with the minimum number of inside blocks
    // checked before it.
    EXPECT_EQ(p.blocks.off, 0) << "of " << p.blocks.inside << ", worst " << p.blocks.worst;
    // The PostScript paper shows as much surface as the PDF page.
    const double on_pdf = static_cast<double>(p.painted_pdf), on_ps = static_cast<double>(p.painted_ps);
    // A minimum of painted pixels keeps the ratio below meaningful; it may differ from 1 by 5
    // percent, so 10000 on the PDF page allow 9500 to 10500 on the PostScript one.
    EXPECT_GT(on_pdf, 5000);
    EXPECT_NEAR(on_ps / on_pdf, 1.0, 0.05);
}

} // namespace
