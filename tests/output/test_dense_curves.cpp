// Curves of far more points than the page has device units: the writers
// reduce the runs of points on one device column or row to what they draw
// (first two, extremes, last two). The reduction itself on tables of
// cases; the pictures of dense zigzags on the raster (pixel for pixel),
// PostScript and PDF (rendered) against the same segments drawn one by
// one, which nothing reduces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/path_runs.h"
#include "kernel/state.h"
#include "output/vector/doc_plot_support.h"
#include "output/raster/memory_raster.h"
#include "output/vector/pdf.h"
#include "output/png_test_support.h"
#include "output/vector/postscript.h"
#include "output/raster/raster_draw.h"
#include "output/raster/raster_test_support.h"
#include "output/vector/test_pdf_support.h"
#include "support/page_render.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

Points compact(Points p)
{
    std::vector<int> x, y;
    for (const auto &q : p) {
        x.push_back(q.first);
        y.push_back(q.second);
    }
    const int n = vx_compact_runs(x.data(), y.data(), static_cast<int>(p.size()));
    Points out;
    for (int i = 0; i < n; ++i) out.emplace_back(x[i], y[i]);
    return out;
}

TEST(DenseCurves, RunsKeepTheirEndsAndExtremes)
{
    const struct {
        const char *name;
        Points in, want;
    } cases[] = {
        {"a zigzag on one column: first two, lowest and highest in order, last two",
         {{0, 0}, {5, 3}, {5, 9}, {5, 1}, {5, 12}, {5, -4}, {5, 7}, {5, 2}, {5, 6}, {8, 8}},
         {{0, 0}, {5, 3}, {5, 9}, {5, 12}, {5, -4}, {5, 2}, {5, 6}, {8, 8}}},
        {"the lowest before the highest keeps that order",
         {{5, 3}, {5, 9}, {5, 20}, {5, 1}, {5, -6}, {5, 4}, {5, 2}, {5, 6}},
         {{5, 3}, {5, 9}, {5, 20}, {5, -6}, {5, 2}, {5, 6}}},
        {"a run along a row", {{0, 4}, {3, 4}, {1, 4}, {9, 4}, {-2, 4}, {6, 4}, {2, 4}, {7, 4}},
         {{0, 4}, {3, 4}, {9, 4}, {-2, 4}, {2, 4}, {7, 4}}},
        {"six points on a column stay", {{1, 1}, {1, 5}, {1, 2}, {1, 6}, {1, 0}, {1, 3}},
         {{1, 1}, {1, 5}, {1, 2}, {1, 6}, {1, 0}, {1, 3}}},
        {"no runs: repeated points go, the rest stay", {{0, 0}, {1, 2}, {1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 6}},
         {{0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 6}}},
        {"two runs in a row share their joining point",
         {{0, 0}, {0, 5}, {0, 1}, {0, 7}, {0, -3}, {0, 2}, {0, 4}, {3, 4}, {3, 9}, {3, 0}, {3, 8}, {3, -1}, {3, 5}, {3, 6}},
         {{0, 0}, {0, 5}, {0, 7}, {0, -3}, {0, 2}, {0, 4}, {3, 4}, {3, 9}, {3, 8}, {3, -1}, {3, 5}, {3, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(c.in), c.want);
    }
}

// A band of dense zigzags across the page in device units: many points on
// each column, through every column between a and b.
void zigzag(const std::function<void(double, double, int)> &point, double a, double b, double y0, double h,
            bool one_by_one)
{
    double px = a, py = y0;
    point(px, py, PATH_MOVE);
    for (int i = 1; i < 60000; ++i) {
        const double x = a + (b - a) * i / 60000.0;
        const double y = y0 + h * (0.5 + 0.4 * std::sin(i * 0.37) + 0.1 * std::sin(i / 900.0));
        if (one_by_one) point(px, py, PATH_MOVE);
        point(x, y, PATH_DRAW);
        px = x;
        py = y;
    }
}

// One-pixel lines, with and without a clipping rectangle: a polyline
// paints the pixels of its segments, so the segments one by one are the
// reference.
TEST(DenseCurves, RasterPixelsAreThoseOfTheSegments)
{
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped);
        TestRasterRecord a(400, 300, true, true), b(400, 300, true, true);
        if (clipped) {
            a.clip(50, 60, 300, 200);
            b.clip(50, 60, 300, 200);
        }
        zigzag([&](double x, double y, int op) { qqvdrw(a.get(), static_cast<int>(x), static_cast<int>(y), op); }, 10,
               380, 20, 250, false);
        zigzag([&](double x, double y, int op) { qqvdrw(b.get(), static_cast<int>(x), static_cast<int>(y), op); }, 10,
               380, 20, 250, true);
        qqFlushBuffer(a.rec(), 0);
        qqFlushBuffer(b.rec(), 0);
        EXPECT_GT(a.painted_count(), 10000);
        const std::vector<uint8_t> ma = a.mask(), mb = b.mask();
        int differ = 0, first = -1;
        for (std::size_t i = 0; i < ma.size(); ++i)
            if (ma[i] != mb[i]) {
                if (first < 0) first = static_cast<int>(i);
                ++differ;
            }
        EXPECT_EQ(differ, 0) << "first at " << first % 400 << "," << first / 400;
    }
}

// Round caps and joins: the segments one by one paint what the polyline
// paints.
void round_pen_ps(PlotState *s)
{
    psc_line_width(s, 6);
    psc_line_cap(s, 1);
    psc_line_join(s, 1);
}

void dense_on_seam(PlotState *s, bool one_by_one)
{
    const double w = s->page_width, h = s->page_height;
    const auto point = [s](double x, double y, int op) { xjdraw(s, x, y, op); };
    // A narrow band: dozens of points on each column even of the PDF's
    // hundredths of a point.
    zigzag(point, 0.49 * w, 0.51 * w, 0.1 * h, 0.6 * h, one_by_one);
}

TEST(DenseCurves, PostScriptPictureIsThatOfTheSegments)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs missing";
    doctest::DocPlot now, apart;
    doctest::make_doc_plot(now, "PS", "plot.ps", nullptr, [](PlotState *s) {
        round_pen_ps(s);
        dense_on_seam(s, false);
    });
    doctest::make_doc_plot(apart, "PS", "plot.ps", nullptr, [](PlotState *s) {
        round_pen_ps(s);
        dense_on_seam(s, true);
    });
    ASSERT_EQ(now.exit_code, 0) << now.out;
    EXPECT_LT(now.text.size() * 10, apart.text.size());
    Picture a, b;
    ASSERT_TRUE(render_ps(now.path, &a));
    ASSERT_TRUE(render_ps(apart.path, &b));
    EXPECT_GT(painted_pixels(a), 3000);
    EXPECT_LT(mismatch(a, b, 0, 0), 0.001);
}

TEST(DenseCurves, PdfPictureIsThatOfTheSegments)
{
    if (!have_program(kPdftoppm)) GTEST_SKIP() << "pdftoppm missing";
    const auto draw = [](bool one_by_one) {
        return [one_by_one](PlotState *s) {
            qqpdf2(s, 1.0, 0, PDF_LINE_WIDTH);
            qqpdf2(s, 1, 0, PDF_LINE_CAP);
            qqpdf2(s, 1, 0, PDF_LINE_JOIN);
            dense_on_seam(s, one_by_one);
        };
    };
    pdftest::Plot now, apart;
    pdftest::make_plot(now, nullptr, draw(false));
    pdftest::make_plot(apart, nullptr, draw(true));
    pdftest::expect_valid(now);
    EXPECT_LT(now.bytes.size() * 4, apart.bytes.size());
    Picture a, b;
    ASSERT_TRUE(render_pdf(now.path, &a));
    ASSERT_TRUE(render_pdf(apart.path, &b));
    EXPECT_GT(painted_pixels(a), 3000);
    EXPECT_LT(mismatch(a, b, 0, 0), 0.001);
}

// A line handed to the seam whole (vx_device_path: mapped and rounded in
// pieces, the draws that stay on the pen's pixel dropped before a path
// slot) draws what its moves and draws draw one by one through xjdraw, on
// each writer: from a dot (a move and a draw to the same pixel), over runs
// of standing points, across the ends of the pieces.
TEST(DenseCurves, WholeLinesDrawWhatTheirPointsDraw)
{
    std::vector<double> x, y;
    const auto add = [&](double u, double v) {
        x.push_back(u);
        y.push_back(v);
    };
    add(1000.2, 300.2);
    add(1000.3, 300.1);
    for (int i = 0; i < 900; ++i) {
        const double u = 1000.0 + i * 0.7, v = 300.0 + 100.0 * std::sin(i * 0.37) + 50.0 * std::sin(i / 90.0);
        add(u, v);
        if (i % 97 == 0)
            for (int k = 0; k < 5; ++k) add(u, v);  // standing draws
    }
    for (int i = 0; i < 300; ++i) add(1630.0 + 0.01 * i, 200.0);  // one pixel, many points
    add(1700.0, 400.0);
    ASSERT_GT(x.size(), 3u * 128u);
    const auto draw = [&](bool whole) {
        return [&, whole](PlotState *s) {
            // The whole line, and its start alone (a dot, a point, past
            // the first piece) each in a place of its own.
            double shift = 0.0;
            for (int n : {static_cast<int>(x.size()), 2, 1, 129}) {
                std::vector<double> u(x.begin(), x.begin() + n), v(y.begin(), y.begin() + n);
                for (double &e : v) e += shift;
                shift += 400.0;
                if (whole) {
                    vx_device_path(s, u.data(), v.data(), n);
                } else {
                    xjdraw(s, u[0], v[0], PATH_MOVE);
                    for (int i = 1; i < n; ++i) xjdraw(s, u[i], v[i], PATH_DRAW);
                }
                std::printf("vectors %d\n", s->dev_vector_count);
            }
        };
    };
    for (const char *format : {"PNG ", "GIF ", "PDF ", "POST", "SVG ", "VXMF", "WMF ", "HPGL", "HPA4", "JAVA"}) {
        SCOPED_TRACE(format);
        doctest::DocPlot whole, one_by_one;
        doctest::make_doc_plot(whole, format, "plot.out", nullptr, draw(true));
        doctest::make_doc_plot(one_by_one, format, "plot.out", nullptr, draw(false));
        ASSERT_EQ(whole.exit_code, 0) << whole.out;
        EXPECT_GT(whole.text.size(), 200u);
        EXPECT_TRUE(whole.text == one_by_one.text) << "the files differ";
        EXPECT_EQ(whole.out, one_by_one.out);
    }
}

} // namespace
