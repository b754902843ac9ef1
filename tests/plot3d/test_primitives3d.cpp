// The 3D primitives on their direct path: the fans of polygons as the
// PostScript writer's "tri" records, the landscape exchange and pagmod
// NONE, clipping to the view volume and to the box, marker sizes, and
// nested transparency blocks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/transparency.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

// The axis box itself is suppressed by nograf, which has to come before graf3d, so the records a
// test finds come from the primitive it draws.
void graf3d_plain()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

// The six numbers of every "tri" record of a PostScript file.
std::vector<std::string> tri_records(const std::string &file)
{
    // The operands stand before the operator in PostScript, so the six tokens ahead of each "tri"
    // are its three corner pairs. A "tri" with fewer than six tokens before it is passed over. The
    // word itself is also kept as a token, so a later record short of operands would pick it up
    // and fail the comparison.
    std::istringstream in(file);
    std::vector<std::string> tokens, records;
    for (std::string t; in >> t;) {
        if (t == "tri" && tokens.size() >= 6) {
            std::string r;
            for (std::size_t i = tokens.size() - 6; i < tokens.size(); ++i)
                r += tokens[i] + (i + 1 < tokens.size() ? " " : "");
            records.push_back(r);
        }
        tokens.push_back(t);
    }
    return records;
}

// The record a plot point (without origin) gives on a landscape page
// turned onto the paper: x from the plot y.
std::string paper_pair(const PlotState *s, double x, double y)
{
    // With resolution 1, no origin and a page 2970 wide and 2100 high, the point (100, 200) gives
    // "200 100" when turned. Unturned it gives "100 1900", because plot y runs down the page and
    // paper y runs up. Adding 0.5 before the cast rounds to the nearest unit.
    const double r = s->dev_resolution;
    int h, k;
    if (s->page_height < s->page_width && s->page_orientation != 2) {
        h = static_cast<int>((s->origin_y + y) * r + 0.5);
        k = static_cast<int>((s->origin_x + x) * r + 0.5);
    } else {
        h = static_cast<int>((s->origin_x + x) * r + 0.5);
        k = static_cast<int>((s->page_height - y - s->origin_y) * r + 0.5);
    }
    return std::to_string(h) + " " + std::to_string(k);
}

// The coordinates are taken by value, so whatever qqds3d does to its arrays, the caller still has
// the original corners for expect_fan.
void fill(PlotState *s, std::vector<double> x, std::vector<double> y, std::vector<double> z, int colour = 5)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> r(n + 8, 0), g(n + 8, 0), b(n + 8, 0);
    qqds3d(s, x.data(), y.data(), z.data(), r.data(), g.data(), b.data(), n, colour);
}

// Each body draws into a PostScript file and prints the records it expects to stdout; the loop at
// the end compares the two texts. Anything else printed during the run would count as an expected
// record and fail the case.
TEST(Primitives3d, FansClippingAndPageRecords)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<void(PlotState *)> body;  // prints the expected records, one a line
        std::size_t records;
    };
    // A regular polygon of n corners in the plane z = 0.
    auto ring = [](int n, std::vector<double> &x, std::vector<double> &y, std::vector<double> &z) {
        // The radius 0.7 keeps every corner inside the box of -1 to 1, so clipping leaves the
        // corner count alone. For n = 4 the corners are (0.7, 0), (0, 0.7), (-0.7, 0) and (0,
        // -0.7).
        for (int i = 0; i < n; ++i) {
            x.push_back(0.7 * std::cos(i * 2 * M_PI / n));
            y.push_back(0.7 * std::sin(i * 2 * M_PI / n));
            z.push_back(0);
        }
    };
    auto expect_fan = [](PlotState *s, const std::vector<double> &x, const std::vector<double> &y,
                         const std::vector<double> &z, const std::vector<std::array<int, 3>> &fan) {
        // Each triple holds indices into the corner lists. The order of triangles and of corners
        // within them matters, since the records are compared as text.
        for (const auto &t : fan) {
            std::string line;
            for (int i : t) {
                double px, py;
                project_abs3d(s, x[i], y[i], z[i], &px, &py);
                line += (line.empty() ? "" : " ") + paper_pair(s, px, py);
            }
            std::printf("%s\n", line.c_str());
        }
    };
    const std::vector<Case> cases = {
        {"a quadrilateral is the triangles (0, 1, 2) and (0, 3, 2)", nullptr,
         [&](PlotState *s) {
             std::vector<double> x, y, z;
             ring(4, x, y, z);
             fill(s, x, y, z);
             expect_fan(s, x, y, z, {{0, 1, 2}, {0, 3, 2}});
         },
         2},
        {"a hexagon is (0, 1, 2), (0, 3, 2), (0, 3, 4), (0, 5, 4)", nullptr,
         [&](PlotState *s) {
             std::vector<double> x, y, z;
             ring(6, x, y, z);
             fill(s, x, y, z);
             // Six corners give 6 - 2 = 4 triangles, all starting at corner 0. Each one replaces a
             // single corner of the one before: 1 by 3, then 2 by 4, then 3 by 5.
             expect_fan(s, x, y, z, {{0, 1, 2}, {0, 3, 2}, {0, 3, 4}, {0, 5, 4}});
         },
         4},
        {"pagmod NONE: the page is not turned", [] { pagmod("NONE"); },
         [&](PlotState *s) {
             std::vector<double> x, y, z;
             ring(3, x, y, z);
             fill(s, x, y, z);
             // paper_pair chooses its branch from the plot state, so the same helper serves turned
             // and unturned pages.
             expect_fan(s, x, y, z, {{0, 1, 2}});
         },
         1},
        {"EYE: a vertex behind the near plane drops the polygon", [] {},
         [&](PlotState *s) {
             clip3d("EYE");
             const double *e = s->view3d_eye;
             // Twice the eye vector lies beyond the eye as seen from the origin. The polygon is
             // dropped whole, not cut, so nothing is printed.
             fill(s, {0, 0.5, 2 * e[0]}, {0, 0, 2 * e[1]}, {0, 0, 2 * e[2]});
         },
         0},
        {"WORL: the polygon is cut at the box", [] {},
         [&](PlotState *s) {
             fill(s, {0, 3, 0}, {0, 0, 0.5}, {0, 0, 0});
             // The cut: x = 1 meets the edges from (3, 0) and to (0, 0.5).
             const std::vector<double> x = {0, 1, 1, 0}, y = {0, 0, 0.5 * 2 / 3.0, 0.5}, z = {0, 0, 0, 0};
             // On the sloping edge y falls from 0.5 at x = 0 to 0 at x = 3, so at x = 1 it is 0.5
             // * 2 / 3 = 0.333. The cut turns the triangle into a quadrilateral, hence two
             // records.
             expect_fan(s, x, y, z, {{0, 1, 2}, {0, 3, 2}});
         },
         2},
        {"NaN vertices and fewer than three draw nothing", [] {},
         [&](PlotState *s) {
             fill(s, {0, NAN, 0}, {0, 0, 0.5}, {0, 0, 0});
             fill(s, {0, 0.5}, {0, 0}, {0, 0});
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun r = run_plot(
            [&](PlotState *s) {
                graf3d_plain();
                std::fflush(stdout);
                c.body(s);
                std::fflush(stdout);
                return 0;
            },
            "PS", c.setup);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        std::vector<std::string> expected;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            if (!l.empty()) expected.push_back(l);
        // Two empty lists would compare equal, so the count is checked against the case's own
        // number first.
        EXPECT_EQ(expected.size(), c.records) << r.out;
        EXPECT_EQ(tri_records(r.file), expected) << r.out;
    }
}

// The marker is expected as two strokes of colour 9, each twice the half length: 14 for size 36
// and 18 for size 40. The half length is not proportional to the size.
TEST(Primitives3d, MarkerSizesAndOutlines)
{
    for (const auto &[size, half] : {std::pair<int, int>{36, 7}, {40, 9}}) {
        SCOPED_TRACE(size);
        // The init-capture copies size because a structured binding cannot be captured directly
        // before C++20.
        const MetaDrawing d = draw_on_vxmeta([&, size = size](PlotState *s) {
            graf3d_plain();
            s->curve_symbol_size = size;
            const double x[1] = {0}, y[1] = {0}, z[1] = {0};
            const int colour[1] = {9};
            qqdp3d(s, x, y, z, colour, 1);
        });
        ASSERT_TRUE(d.ok) << d.error;
        int strokes = 0;
        for (const MetaPolyline &p : d.polylines) {
            if (p.colour != 9) continue;
            ++strokes;
            // This must stop the test on failure, because the next line reads points[1].
            ASSERT_EQ(p.points.size(), 2u);
            const double length = std::hypot(p.points[1].x - p.points[0].x, p.points[1].y - p.points[0].y);
            EXPECT_NEAR(length, 2 * half, 0.6);
        }
        // Without this count a drawing with no marker at all would pass, as the loop would check
        // nothing.
        EXPECT_EQ(strokes, 2);
    }
}

// Mode 1 opens a block and mode 2 closes it, with the depth counting the open ones. Closing the
// inner block must leave the buffer state at 2; only closing the outer one, at depth 0, ends it.
TEST(Primitives3d, NestedTransparencyBlocks)
{
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    PlotState *s = qqgglb();
    WindowRecord *r = s->win_record;
    qqalpha(s, 1);
    qqalpha(s, 1);
    EXPECT_EQ(s->colour_alpha_depth, 2);
    qqalpha(s, 2);
    EXPECT_EQ(s->colour_alpha_depth, 1);
    EXPECT_EQ(r->dev_buffer_state, 2);
    qqalpha(s, 2);
    EXPECT_EQ(s->colour_alpha_depth, 0);
    EXPECT_NE(r->dev_buffer_state, 2);
    // Under the z-buffer the block switches per-pixel blending instead.
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    // A failed zbfini stops the test here, since the checks below hold only while the z-buffer is
    // active. The block is closed again before zbffin.
    ASSERT_EQ(zbfini(), 0);
    qqalpha(s, 1);
    EXPECT_EQ(r->dev_alpha_active, 1);
    EXPECT_NE(r->dev_buffer_state, 2);
    qqalpha(s, 2);
    EXPECT_EQ(r->dev_alpha_active, 0);
    zbffin();
    capture_stdout([] { vxlfin(); });
}

} // namespace
