// Colour plots of quadrilaterals and triangles: the colours flat and smooth
// figures leave on the memory raster, smooth triangles against
// matplotlib's Gouraud rendering, the z-buffer they start or leave alone,
// outlines and the frame drawn again, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

using UserPoint = std::pair<double, double>;

// User (x, y) lies at plot (1100 + 200 x, 1000 - 200 y) for x, y in -3..3;
// Z runs from 0 to 11 over the colour range.
void open_colour_axes()
{
    // An axis length of 1201 spans 1200 steps, so six user units give 200 plot units each. User x
    // = -3 falls on 500 and y = -3 on 1600; pixel_of repeats these numbers and must change
    // together with them.
    axspos(500, 1600);
    axslen(1201, 1201);
    // Both settings have to be in force before graf3 opens the axis system. Pixels outside the
    // figures then keep index 0, which the tests read as background.
    nograf();
    nobar();
    graf3(-3., 3., -3., 1., -3., 3., -3., 1., 0., 11., 0., 1.);
}

// The raster pixel of a user point.
void pixel_of(const PlotState *s, UserPoint p, int *px, int *py)
{
    *px = static_cast<int>((1100 + 200 * p.first) * s->dev_resolution + 0.5);
    *py = static_cast<int>((1000 - 200 * p.second) * s->dev_resolution + 0.5);
}

// Reads the raster through the window record. x and y must lie on the raster, since neither is
// checked against its size.
int raster_index(PlotState *s, int x, int y)
{
    // Drawing still held in the buffer has to reach the pixels first; otherwise the probe could
    // read the state before the last figure.
    qqFlushBuffer(s->win_record, 0);
    const WindowRecord *w = s->win_record;
    // One byte per pixel, rows counted from the top. The row stride is dev_bytes_per_row and not
    // the visible width, and the cast to size_t makes the product run in the wider type.
    return w->dev_pixels[static_cast<size_t>(y) * w->dev_bytes_per_row + x];
}

// On the memory raster: body draws (after open_colour_axes unless
// open_axes is false), then the colour index at each probe
// and the index nzposn gives each value of want are printed; got holds
// the first, want the second.
struct Probe {
    // got has one entry per probe and want one per value. The two may differ in length, because
    // background probes have no value to look up.
    std::vector<int> got, want;
    std::string out;  // what the child printed before the probes
};

// The drawing happens in the child that run_plot starts, so results come back only as text: the
// child prints the numbers after a marker, and this function splits the output there and parses
// them.
Probe probe_raster(const std::function<void()> &body, const std::vector<UserPoint> &probes,
                   const std::vector<double> &values, bool open_axes = true)
{
    const PlotRun r = run_plot(
        [&](PlotState *s) {
            if (open_axes) open_colour_axes();
            body();
            // The marker separates warnings printed by the drawing calls from the numbers that
            // follow, so a test can also require that nothing was printed.
            std::printf("\nPROBES");
            for (const UserPoint &p : probes) {
                int x, y;
                pixel_of(s, p, &x, &y);
                std::printf(" %d", raster_index(s, x, y));
            }
            // The expected indices are asked for while the same axis system is open, so they rest
            // on the same Z scaling as the figures and no colour number is written into the tests.
            for (double v : values) std::printf(" %d", nzposn(v));
            std::printf("\n");
            return 0;
        },
        "VIRT");
    Probe p;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // A child that stops early prints no marker. Both vectors then stay empty, and the callers'
    // check of got.size() ends the test before anything is indexed.
    const size_t at = r.out.find("\nPROBES");
    if (at == std::string::npos) return p;
    p.out = r.out.substr(0, at);
    // Skips the seven characters of the marker, the newline and PROBES.
    const char *c = r.out.c_str() + at + 7;
    // The numbers come in printed order: with 3 probes and 2 values, entries 0 to 2 go to got and
    // 3 to 4 to want.
    for (size_t k = 0; k < probes.size() + values.size(); ++k) {
        int v = 0, used = 0;
        if (std::sscanf(c, " %d%n", &v, &used) != 1) break;
        (k < probes.size() ? p.got : p.want).push_back(v);
        // %n gave the number of characters consumed, blank included, so the next scan starts right
        // behind this number.
        c += used;
    }
    return p;
}

// Corners of the unit square (0, 0) .. (1, 1), listed from the lower edge
// and from the left (vertical) edge.
const std::vector<double> kSquareX = {0, 1, 1, 0}, kSquareY = {0, 0, 1, 1};
// Same square with its corners taken in the opposite sense, so the first edge runs up x = 0. This
// exercises figures whose first two points share one x.
const std::vector<double> kSquareFromLeftX = {0, 0, 1, 1}, kSquareFromLeftY = {0, 1, 1, 0};

// Each case draws with its own shading and compares single pixels with the colour nzposn gives for
// the value expected there. Flat cases must match exactly; smooth ones may differ by two indices,
// as interpolated values need not round alike.
TEST(FigureColours, FlatAndSmoothColoursOnTheRaster)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        const char *shading;
        std::function<void()> draw;
        std::vector<UserPoint> probes;
        std::vector<double> values;  // the colour each probe must show (NaN: the background)
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"flat: the colour of the mean corner value", "FLAT",
         [] {
             // The mean is (0 + 0 + 0 + 4) / 4 = 1. Taking the first corner would give 0 and the
             // largest 4, so the case tells these rules apart.
             const double z[4] = {0, 0, 0, 4};
             crvqdr(kSquareX.data(), kSquareY.data(), z, 4);
         },
         {{0.2, 0.2}, {0.8, 0.7}, {0.3, 0.8}},
         {1, 1, 1},
         0},
        {"n = 7 draws one quadrilateral, the last three points are ignored", "FLAT",
         [] {
             // 7 / 4 leaves one whole quadrilateral. The spare points form a triangle that would
             // cover the probe (-1.8, -1.8) if they were drawn, so that pixel has to stay
             // background.
             const double x[7] = {0, 1, 1, 0, -2, -1, -2}, y[7] = {0, 0, 1, 1, -2, -2, -1};
             const double z[7] = {5, 5, 5, 5, 9, 9, 9};
             crvqdr(x, y, z, 7);
         },
         {{0.5, 0.5}, {-1.8, -1.8}},
         {5, nan},
         0},
        {"flat quadrilateral listed from its vertical first edge", "FLAT",
         [] {
             const double z[4] = {3, 3, 3, 3};
             crvqdr(kSquareFromLeftX.data(), kSquareFromLeftY.data(), z, 4);
         },
         {{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.2}},
         {3, 3, 3},
         0},
        {"smooth quadrilateral listed from its vertical first edge", "SMOO",
         [] {
             // Bilinear from 2 at x = 0 to 10 at x = 1.
             const double z[4] = {2, 2, 10, 10};
             // The value depends on x alone, 2 + 8x, which gives 2.8 at 0.1 and 9.2 at 0.9. Mixing
             // up the corner order would turn the gradient and miss these.
             crvqdr(kSquareFromLeftX.data(), kSquareFromLeftY.data(), z, 4);
         },
         {{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.2}},
         {2.8, 6, 9.2},
         2},
        {"smooth triangle interpolates its corners", "SMOO",
         [] {
             // The plane through the corners is z = 1 + 4x + 2y, so (0.5, 0.5) gives 4 and (1,
             // 0.5) gives 6. The probe (1.5, 1.5) lies beyond the long side x + y = 2.
             const double x[3] = {0, 2, 0}, y[3] = {0, 0, 2}, z[3] = {1, 9, 5};
             // Corner indices count from one, not from zero.
             const int i1[1] = {1}, i2[1] = {2}, i3[1] = {3};
             crvtri(x, y, z, 3, i1, i2, i3, 1);
         },
         {{0.5, 0.5}, {1.0, 0.5}, {0.2, 1.5}, {1.5, 1.5}},
         {1 + 8 * 0.25 + 4 * 0.25, 1 + 8 * 0.5 + 4 * 0.25, 1 + 8 * 0.1 + 4 * 0.75, nan},
         2},
        {"a NaN corner leaves out that figure only", "FLAT",
         [] {
             // Two squares in one call; the NaN is the second corner value of the second square,
             // so the first must still be filled with 4.
             const double x[8] = {0, 1, 1, 0, -2, -1, -1, -2}, y[8] = {0, 0, 1, 1, -2, -2, -1, -1};
             const double z[8] = {4, 4, 4, 4, 7, nan, 7, 7};
             crvqdr(x, y, z, 8);
             // Here the NaN is a coordinate. Only the second triangle uses point 4, so the first
             // is drawn and (2.4, -1.2), which lies outside it, stays background.
             const double tx[4] = {2, 2.5, 2, nan}, ty[4] = {-2, -2, -1.5, 0}, tz[4] = {8, 8, 8, 8};
             const int i1[2] = {1, 1}, i2[2] = {2, 2}, i3[2] = {3, 4};
             crvtri(tx, ty, tz, 4, i1, i2, i3, 2);
         },
         {{0.5, 0.5}, {-1.5, -1.5}, {2.1, -1.9}, {2.4, -1.2}},
         {4, nan, 8, nan},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // NaN entries only mark background probes and must not be passed to nzposn, so the list of
        // values can be shorter than the list of probes.
        std::vector<double> shown;
        for (double v : c.values)
            if (!std::isnan(v)) shown.push_back(v);
        const Probe p = probe_raster(
            [&] {
                shdmod(c.shading, "SURF");
                c.draw();
            },
            c.probes, shown);
        ASSERT_EQ(p.got.size(), c.probes.size());
        // Ignored points and NaN corners are left out silently, without a warning.
        EXPECT_EQ(p.out, "");
        // k counts expected colours and i counts probes; k stays where it is at a background
        // probe, because that one has no entry in want.
        size_t k = 0;
        for (size_t i = 0; i < c.probes.size(); ++i) {
            if (std::isnan(c.values[i])) {
                EXPECT_EQ(p.got[i], 0) << "probe " << i << " lies outside every figure";
                continue;
            }
            EXPECT_NEAR(p.got[i], p.want[k], c.tolerance) << "probe " << i;
            ++k;
        }
    }
}

// Scattered points over -2.5..2.5 with the corners and edges of that
// square among them, so that the triangulation covers it.
struct Scatter {
    std::vector<double> x, y, z;
};

// Builds the same 60 points on every run: 20 on the border of the square and 40 inside it.
Scatter scatter()
{
    Scatter d;
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j)
            if (i == 0 || i == 5 || j == 0 || j == 5) {
                d.x.push_back(-2.5 + i), d.y.push_back(-2.5 + j);
            }
    // A fixed seed with unsigned arithmetic, whose wrap at 32 bits is well defined, keeps the
    // points the same on all platforms.
    uint32_t r = 12345;
    auto next = [&] {
        r = r * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so eight are dropped before
        // the rest is reduced to 0 .. 0.9999.
        return ((r >> 8) % 10000) / 10000.0;
    };
    // The range stops at 2.3, short of the border at 2.5, so no random point coincides with a
    // border point.
    for (int k = 0; k < 40; ++k) {
        d.x.push_back(-2.3 + 4.6 * next());
        d.y.push_back(-2.3 + 4.6 * next());
    }
    // Values stay within 0.5 .. 10.5, inside the axis range 0 .. 11, so no corner colour is cut
    // off at the ends of the scale.
    for (size_t k = 0; k < d.x.size(); ++k)
        d.z.push_back(5.5 + 5 * std::sin(d.x[k]) * std::cos(0.7 * d.y[k]));
    return d;
}

TEST(FigureColours, SmoothTrianglesMatchMatplotlibGouraud)
{
    const Scatter d = scatter();
    const int n = static_cast<int>(d.x.size());
    // The child writes the triangles, the colour index of each point and
    // the raster block of the square -2.5..2.5.
    const PlotRun r = run_plot(
        [&](PlotState *s) {
            open_colour_axes();
            // triang gets copies with three places beyond the n points, while crvtri below draws
            // from the unchanged originals.
            std::vector<double> x = d.x, y = d.y;
            x.resize(n + 3), y.resize(n + 3);
            // A triangulation of n points has fewer than 2n triangles, so the 121 places for 60
            // points are enough.
            const int nmax = 2 * n + 1;
            std::vector<int> i1(nmax), i2(nmax), i3(nmax);
            const int ntri = triang(x.data(), y.data(), n, i1.data(), i2.data(), i3.data(), nmax);
            shdmod("SMOO", "SURF");
            crvtri(d.x.data(), d.y.data(), d.z.data(), n, i1.data(), i2.data(), i3.data(), ntri);
            // The reference receives the colour index of each point instead of its z, so both
            // sides start from the same corner colours.
            std::vector<int> colours(n);
            colray(d.z.data(), colours.data(), n);
            int x0, y0, x1, y1;
            // User y grows upwards and raster rows downwards, so the upper left corner of the
            // square gives the smallest pixel in both directions.
            pixel_of(s, {-2.5, 2.5}, &x0, &y0);
            pixel_of(s, {2.5, -2.5}, &x1, &y1);
            // The lines that follow have a fixed order: this header, x, y, colours, triangles,
            // then the raster rows. 17 significant digits bring a double back unchanged.
            std::printf("%.17g %d %d %d %d\n", s->dev_resolution, x0, y0, x1, y1);
            for (int k = 0; k < n; ++k) std::printf("%.17g ", d.x[k]);
            std::printf("\n");
            for (int k = 0; k < n; ++k) std::printf("%.17g ", d.y[k]);
            std::printf("\n");
            for (int k = 0; k < n; ++k) std::printf("%d ", colours[k]);
            std::printf("\n");
            for (int t = 0; t < ntri; ++t) std::printf("%d %d %d ", i1[t], i2[t], i3[t]);
            std::printf("\n");
            for (int v = y0; v <= y1; ++v) {
                for (int u = x0; u <= x1; ++u) std::printf("%d ", raster_index(s, u, v));
                std::printf("\n");
            }
            return 0;
        },
        "VIRT");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/plot3d/gouraud_reference.py", r.out, lines))
        GTEST_SKIP() << "numpy or matplotlib missing";
    ASSERT_FALSE(lines.empty());
    int checked = 0, worst = -1;
    double exact = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "checked %d worst %d exact %lf", &checked, &worst, &exact), 3)
        << lines[0];
    // Without a lower bound on the pixels compared, a reference that looked at none would report
    // no difference and pass.
    EXPECT_GT(checked, 10000);
    std::string detail;
    for (const std::string &l : lines) detail += l + "\n";
    EXPECT_LE(worst, 3) << "colour levels apart from matplotlib's tripcolor\n" << detail;
    EXPECT_GE(exact, 0);
    EXPECT_LT(exact, 2.5) << "colour levels apart from the linear interpolant";
}

// Figures on a device without pixels, where the strokes can be read; no
// axis frame.
PlotRun on_metafile(const std::function<void()> &body, const char *device = "VXMF")
{
    // Uses the same axes as the raster tests, so plot coordinates can be worked out as there; the
    // device is a parameter for the PostScript and refusal cases.
    return run_plot(
        [&](PlotState *) {
            // Has to come before the axis system is opened, or the frame's own strokes would be
            // counted with those of the figure.
            frame(0);
            open_colour_axes();
            body();
            return 0;
        },
        device);
}

// Draws one unit square with unequal corner values, so that shading and mesh mode are all that
// differs between callers.
void square(const char *shading, const char *mesh)
{
    shdmod(shading, "SURF");
    surmsh(mesh);
    const double z[4] = {1, 2, 3, 4};
    crvqdr(kSquareX.data(), kSquareY.data(), z, 4);
}

TEST(FigureColours, OutlinesAndMeshModes)
{
    // Strokes in colour that run through all four plot corners of the
    // square, (1100, 1000) .. (1300, 800): its outlines.
    auto outlines = [](const PlotRun &r, int colour) {
        int count = 0;
        for (const Stroke &st : r.strokes) {
            if (st.colour != colour) continue;
            // count_through takes a list, so each stroke is wrapped alone. That demands one stroke
            // through all four corners; four separate edges would not count as an outline.
            const std::vector<Stroke> one = {st};
            count += count_through(one, 1100, 1000) && count_through(one, 1300, 1000) &&
                     count_through(one, 1300, 800) && count_through(one, 1100, 800);
        }
        return count;
    };
    // Strokes in any colour but the outline's are taken as filling. The outline colours 50 and 77
    // are set explicitly to keep the two apart.
    auto others = [](const PlotRun &r, int colour) {
        int count = 0;
        for (const Stroke &st : r.strokes) count += st.colour != colour;
        return count;
    };
    struct Case {
        const char *name;
        const char *shading, *mesh;
        int mesh_colour;  // -1: the current colour 50
        int outlines;
        bool filled;
    };
    const Case cases[] = {
        {"ONLY: just the outline, no pixels needed when smooth", "SMOO", "ONLY", 77, 1, false},
        {"ON: filled and outlined in the mesh colour", "FLAT", "ON", 77, 1, true},
        {"LINE: outlined in the current colour", "FLAT", "LINE", -1, 1, true},
        {"OFF: no outline", "FLAT", "OFF", 77, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = on_metafile([&] {
            setclr(50);
            // For LINE no mesh colour is set, so the outline can only be recognised by the current
            // colour 50.
            if (c.mesh_colour != -1) mshclr(c.mesh_colour);
            square(c.shading, c.mesh);
        });
        EXPECT_EQ(r.out, "");
        const int colour = c.mesh_colour == -1 ? 50 : c.mesh_colour;
        EXPECT_EQ(outlines(r, colour), c.outlines);
        // Checks both ways: ONLY must leave no stroke in another colour, the other modes at least
        // one.
        EXPECT_EQ(others(r, colour) > 0, c.filled) << "fill strokes in the colours of the values";
    }
}

TEST(FigureColours, ZBufferStartedOnlyWhenNeeded)
{
    // A started z-buffer places a raster image on the PostScript page.
    auto images = [](const PlotRun &r) {
        size_t count = 0;
        // The leading blank keeps this search from matching inside colorimage, which the next loop
        // counts, so no operator is counted twice.
        for (size_t at = r.file.find(" image"); at != std::string::npos; at = r.file.find(" image", at + 1)) ++count;
        for (size_t at = r.file.find("colorimage"); at != std::string::npos; at = r.file.find("colorimage", at + 1))
            ++count;
        return count;
    };
    const PlotRun smooth = on_metafile([] { square("SMOO", "OFF"); }, "PSCL");
    EXPECT_EQ(smooth.out, "");
    EXPECT_GT(images(smooth), 0u);
    // Shading is smooth here as well, so the missing image follows from the mesh mode alone.
    const PlotRun only = on_metafile([] { square("SMOO", "ONLY"); }, "PSCL");
    EXPECT_EQ(only.out, "");
    EXPECT_EQ(images(only), 0u) << "surmsh(\"ONLY\") starts no z-buffer";

    // Inside zbfini ... zbffin the figures go into that z-buffer, which is
    // left running; alone, the call's own z-buffer ends and zbuf_mode is
    // as it was.
    const PlotRun r = run_plot(
        [](PlotState *s) {
            open_colour_axes();
            square("SMOO", "OFF");
            // Printed after the call has returned: the z-buffer is inactive again and the mode is
            // 1, the same mode as in the second line.
            std::printf("alone %d %d\n", s->zbuf_active, s->zbuf_mode);
            zbfini();
            square("SMOO", "OFF");
            std::printf("inside %d %d\n", s->zbuf_active, s->zbuf_mode);
            zbffin();
            return 0;
        },
        "VIRT");
    // Comparing the whole output also shows that neither square printed a warning.
    EXPECT_EQ(r.out, "alone 0 1\ninside 1 1\n");
}

TEST(FigureColours, FrameDrawnAgainOverSmoothFigures)
{
    // graf3 draws neither axes nor a frame; a frame set afterwards appears
    // at the left edge (plot x 500) only when a smooth plot draws the frame
    // again, and not when nograf suppressed the axis system's drawing.
    struct Case {
        const char *name;
        const char *shading;
        int frame_width;
        bool no_graf;
        bool framed;
    };
    const Case cases[] = {
        {"smooth, frame of 3", "SMOO", 3, false, true},
        {"smooth, no frame", "SMOO", 0, false, false},
        {"smooth after nograf", "SMOO", 3, true, false},
        {"flat", "FLAT", 3, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Probe p = probe_raster(
            [&] {
                frame(0);
                axspos(500, 1600);
                axslen(1201, 1201);
                setgrf("NONE", "NONE", "NONE", "NONE");
                if (c.no_graf) nograf();
                nobar();
                graf3(-3., 3., -3., 1., -3., 3., -3., 1., 0., 11., 0., 1.);
                frame(c.frame_width);
                shdmod(c.shading, "SURF");
                // The square reaches past the axes on all sides, so its left border at -4 cannot
                // be mistaken for a frame at x = -3.
                const double x[4] = {-4, 4, 4, -4}, y[4] = {-4, -4, 4, 4}, z[4] = {6, 6, 6, 6};
                crvqdr(x, y, z, 4);
            },
            {{-3, 0}, {0, 0}}, {6}, false);
        ASSERT_EQ(p.got.size(), 2u);
        // Probe 1 is the centre. It proves the figure was drawn, so a background pixel at the edge
        // is not just the result of an empty plot.
        EXPECT_EQ(p.got[1], p.want[0]) << "the figure";
        if (c.framed) {
            EXPECT_NE(p.got[0], 0);
            // The edge pixel must differ from the figure's colour too, which shows that the frame
            // lies over the filling.
            EXPECT_NE(p.got[0], p.want[0]);
        } else {
            EXPECT_EQ(p.got[0], 0);
        }
    }
}

// Each refused call must print exactly its warning and draw nothing. The number at the end of a
// parameter warning is the offending argument.
TEST(FigureColours, Refusals)
{
    const double x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {1, 2, 3, 4};
    struct Case {
        const char *name;
        const char *device;
        std::function<void()> call;
        std::string out;
    };
    auto tri = [&](std::vector<int> i1, int n, int ntri) {
        const int i2[2] = {2, 2}, i3[2] = {3, 3};
        // Pads the list to two entries, as i2 and i3 have; the added zero is an invalid index, but
        // ntri = 1 keeps it out of use.
        i1.resize(2);
        crvtri(x, y, z, n, i1.data(), i2, i3, ntri);
    };
    const std::vector<Case> cases = {
        {"crvqdr with three points", "VXMF", [&] { crvqdr(x, y, z, 3); },
         warning(2, "Incorrect parameter", "crvqdr", " 3")},
        {"crvtri without triangles", "VXMF", [&] { tri({1}, 3, 0); },
         warning(2, "Incorrect parameter", "crvtri", " 0")},
        {"crvtri with point 4 of 3", "VXMF", [&] { tri({1, 4}, 3, 2); },
         warning(2, "Incorrect parameter", "crvtri", " 4")},
        {"crvtri with point 0", "VXMF", [&] { tri({0}, 3, 1); },
         warning(2, "Incorrect parameter", "crvtri", " 0")},
        {"smooth on the text metafile", "VXMF",
         [&] {
             shdmod("SMOO", "SURF");
             crvqdr(x, y, z, 4);
         },
         warning(40, "File format and output device are incompatible", "crvqdr")},
        {"smooth on HPGL", "HPGL",
         [&] {
             shdmod("SMOO", "SURF");
             tri({1}, 3, 1);
         },
         warning(40, "File format and output device are incompatible", "crvtri")},
        {"smooth on SVG", "SVG",
         [&] {
             shdmod("SMOO", "SURF");
             crvqdr(x, y, z, 4);
         },
         warning(40, "File format and output device are incompatible", "crvqdr")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = on_metafile(c.call, c.device);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.strokes.empty());
        // The file is searched as well as the strokes, because output in another form would not
        // show up as a stroke.
        EXPECT_EQ(r.file.find(" tri"), std::string::npos);
    }

    // Outside level 3 and inside a 3D axis system.
    const PlotRun r = run_plot([&](PlotState *) {
        // No axis system is open yet, so this call is refused for its level, 1. The two calls
        // after graf3d pass the level check and fail on the kind of axis system.
        crvqdr(x, y, z, 4);
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        crvqdr(x, y, z, 4);
        // One index serves all three corners. The triangle would have no area, but the call is
        // refused before that matters.
        const int i[1] = {1};
        crvtri(x, y, z, 3, i, i, i, 1);
        return 0;
    });
    EXPECT_EQ(r.out, warning(3, "Incorrect level", "crvqdr", " 1") +
                         warning(35, "Confusion of graf3d and graf3", "crvqdr") +
                         warning(35, "Confusion of graf3d and graf3", "crvtri"));
}

} // namespace
