// Shaded contours: the band colour rule, the figures of the CELL method
// (sub-cells, levels met exactly, saddles), the POLY fills, the band
// colours of whole pictures against numpy and matplotlib, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/colour_bar.h"
#include "fields/contour_fields.h"
#include "fields/contours.h"
#include "fields/raster_probe.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/png_test_support.h"
#include "output/vector/test_pdf_support.h"
#include "support/page_render.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// ---- The band colour rule ----------------------------------------------------------

TEST(ShadedContours, BandColourRule)
{
    // Levels 1, 2, 3 with the user colours 10, 20, 30; the low and high
    // colours of the table are 0 and 255. -2 in a row stands for the mapped
    // colour of the middle between two levels.
    struct Case {
        const char *method, *bands, *choice;
        // Band 0 lies below the first level, band k between levels k and k + 1, band 3 above the
        // last; -1 means the band gets no colour. With BOTH and UPPE each band takes the colour of
        // the level above it, 10, 20, 30, and band 3, which has no level above it, takes the high
        // colour 255.
        int want[4];
    };
    // The POLY row sets NONE and UPPE yet expects 0, 10, 20, 30: that method follows neither the
    // band selection nor the colour choice.
    const Case cases[] = {
        {"CELL", "BOTH", "LOWE", {0, 10, 20, 30}},     {"CELL", "BOTH", "MIDD", {0, -2, -2, 30}},
        {"CELL", "BOTH", "UPPE", {10, 20, 30, 255}},   {"CELL", "UPPE", "LOWE", {-1, 10, 20, 30}},
        {"CELL", "UPPE", "UPPE", {-1, 20, 30, 255}},   {"CELL", "LOWE", "LOWE", {0, 10, 20, -1}},
        {"CELL", "LOWE", "MIDD", {0, -2, -2, -1}},     {"CELL", "LOWE", "UPPE", {10, 20, 30, -1}},
        {"CELL", "NONE", "LOWE", {-1, 10, 20, -1}},    {"CELL", "NONE", "MIDD", {-1, -2, -2, -1}},
        {"CELL", "NONE", "UPPE", {-1, 20, 30, -1}},    {"CELL", "UPPE", "MIDD", {-1, -2, -2, 30}},
        {"POLY", "NONE", "UPPE", {0, 10, 20, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.bands + " " + c.choice);
        const PlotRun r = run_plot([&](PlotState *s) {
            const double L[3] = {1, 2, 3};
            shdmod(c.method, "CONT");
            shdmod(c.bands, "CELL");
            shdmod(c.choice, "COLO");
            // The mapped colours depend on this range, so it is set before the first call of
            // jqqclr or qqcnt4.
            setzpa(s, 1, 3);
            // MIDD takes the mapped colour where no user colour exists.
            const bool midd = std::string(c.choice) == "MIDD";
            const int user[3] = {10, 20, 30};
            conclr(user, midd ? 0 : 3);
            for (int k = 0; k <= 3; ++k) {
                int want = c.want[k];
                // -2 occurs only in bands 1 and 2, so L[k - 1] and L[k] both exist; the middles
                // are 1.5 and 2.5.
                if (want == -2) want = jqqclr(s, (L[k - 1] + L[k]) / 2);
                // With no user colours set, the 30 in the MIDD rows cannot apply. The band above
                // the last level then takes the mapped colour of that level, 3.
                if (midd && k == 3 && want == 30) want = jqqclr(s, 3);
                // Results leave the plot run as text in the form band:got/want and are parsed
                // again after it.
                std::printf("%d:%d/%d ", k, qqcnt4(s, L, 3, k), want);
            }
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0);
        for (int k = 0; k <= 3; ++k) {
            int got = 0, want = 0, kk = -1;
            // In the printed text only a band number stands before a colon, so searching for "0:"
            // cannot land on the last digit of a colour such as 10.
            const size_t at = r.out.find(std::to_string(k) + ":");
            ASSERT_NE(at, std::string::npos) << r.out;
            ASSERT_EQ(std::sscanf(r.out.c_str() + at, "%d:%d/%d", &kk, &got, &want), 3);
            EXPECT_EQ(got, want) << "band " << k;
        }
    }
}

// User colours belong to the levels in the order the user gave them, while qqcnt4 works on sorted
// levels. It has to look a sorted level up in contour_level_order: level 1 stands third there and
// so takes the third colour, 30.
TEST(ShadedContours, UserColoursFollowTheUsersLevelOrder)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // Levels given as 3, 2, 1 with colours 10, 20, 30: sorted, the
        // lowest level is the user's third.
        const double L[3] = {1, 2, 3};
        double order[3] = {3, 2, 1};
        const int user[3] = {10, 20, 30};
        conclr(user, 3);
        s->contour_level_order = order;
        std::printf("%d %d %d", qqcnt4(s, L, 3, 1), qqcnt4(s, L, 3, 2), qqcnt4(s, L, 3, 3));
        // Two colours for three levels: the user's third level has none,
        // so the lowest sorted level takes the mapped colour.
        conclr(user, 2);
        // From here a mapped colour is expected, and mapping needs the range of the levels.
        setzpa(s, 1, 3);
        std::printf(" %d/%d", qqcnt4(s, L, 3, 1), jqqclr(s, 1));
        // The state holds only a pointer to the local array order, so it is cleared before that
        // array goes out of scope.
        s->contour_level_order = nullptr;
        // An explicit RGB value keeps its low 8 bits, a colour index.
        const int rgb[1] = {0x01FF0080};
        conclr(rgb, 1);
        std::printf(" %d %d", s->contour_colours[0], s->contour_colour_count);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0);
    int a, b, c, d, e, f, g;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d %d %d/%d %d %d", &a, &b, &c, &d, &e, &f, &g), 7) << r.out;
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(c, 10);
    EXPECT_EQ(d, e);
    EXPECT_EQ(f, 0x80);
    EXPECT_EQ(g, 1);
}

// The band is the number of levels strictly below z. A value equal to a level therefore stays in
// the lower band: 2 gives 1, and 2.0000001 gives 2. The infinities fall into the outermost bands.
TEST(ShadedContours, LevelIndex)
{
    const double L[3] = {1, 2, 3};
    const struct {
        double z;
        int band;
    } cases[] = {{0, 0}, {1, 0}, {1.5, 1}, {2, 1}, {2.0000001, 2}, {3, 2}, {3.5, 3}, {-INFINITY, 0}, {INFINITY, 3}};
    for (const auto &c : cases) EXPECT_EQ(qqLevIndex(c.z, L, 3), c.band) << c.z;
}

// ---- Figures on the text metafile and the memory raster ---------------------------------

// The x extent of the strokes in each colour.
std::vector<std::pair<int, Box>> extents(const std::vector<Stroke> &strokes)
{
    // Colours are listed in the order of their first stroke, and the tests that index the result
    // rely on that order.
    std::vector<std::pair<int, Box>> out;
    for (const Stroke &st : strokes) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &p) { return p.first == st.colour; });
        // A colour seen for the first time gets a fresh Box. The min and max below need it to
        // start inside out, so that the first point sets all four sides.
        if (it == out.end()) it = out.insert(out.end(), {st.colour, Box{}});
        for (const auto &p : st.points) {
            it->second.x1 = std::min(it->second.x1, p.first);
            it->second.x2 = std::max(it->second.x2, p.first);
            it->second.y1 = std::min(it->second.y1, p.second);
            it->second.y2 = std::max(it->second.y2, p.second);
        }
    }
    return out;
}

// The cell is split at half its width, not at the level lines. Along x the value rises from 0 to
// 10, so the middle of the left half has 2.5, below level 3, and that of the right half 7.5, above
// level 6. Band 1 with its colour 50 appears nowhere, although values between 3 and 6 occur in the
// cell.
TEST(ShadedContours, TwoLevelsCutATwelveBySevenCellIntoTwoSubCells)
{
    const double x[2] = {0, 0.06}, y[2] = {0, 0.035}; // 12 by 7 plot units
    const double z[4] = {0, 0, 10, 10};               // rising along x
    const double lev[2] = {3, 6};
    const int user[2] = {40, 50};
    const PlotRun r = run_plot([&](PlotState *) {
        open_contour_axes();
        shdmod("UPPE", "COLO"); // band 0: colour of level 1; band 2: the high colour
        conclr(user, 2);
        conshd(x, 2, y, 2, z, lev, 2);
        return 0;
    });
    ASSERT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.out, "");
    const auto e = extents(r.strokes);
    // Exactly two colours: a third would mean that the cell was cut more finely or that something
    // else was drawn.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, 40);
    EXPECT_NEAR(e[0].second.x1, 1100, 0.6);
    EXPECT_NEAR(e[0].second.x2, 1106, 0.6);
    EXPECT_EQ(e[1].first, 255);
    EXPECT_NEAR(e[1].second.x1, 1106, 0.6);
    EXPECT_NEAR(e[1].second.x2, 1112, 0.6);
    for (const auto &c : e) {
        // Plot coordinates grow downwards, so the 7 units of height reach from 1000 up to 993.
        EXPECT_NEAR(c.second.y1, 993, 0.6);
        EXPECT_NEAR(c.second.y2, 1000, 0.6);
    }
}


// One cell with two high corners on a diagonal can be joined or separated through its centre. The
// centre counts as the mean of the four corners, and that mean against the level decides the case.
TEST(ShadedContours, CellFigures)
{
    const double x[2] = {-2, 2}, y[2] = {-2, 2};
    const int user[1] = {40};
    const double lev[1] = {0.5};
    // Corners (counter-clockwise from the lower left) and what the centre
    // and the corners' neighbourhoods show: colour 0 below the level, 40
    // above (UPPE: band 0 takes the level's colour, band 1 the high colour).
    struct Case {
        const char *what;
        double c[4];
        int centre;
    };
    // The fourth corner tips the balance around the level 0.5: (1 + 0 + 1 - 0.2) / 4 = 0.45 lies
    // below it and gives 40, while (1 + 0 + 1 + 0.2) / 4 = 0.55 lies above it and gives 255.
    const Case cases[] = {
        {"a low centre leaves the high corners as tips", {1, 0, 1, -0.2}, 40},
        {"a high centre joins the high corners", {1, 0, 1, 0.2}, 255},
        {"corners equal to the level lie below it", {0.5, 0.5, 0.5, 0.5}, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // z[i * 2 + j]: corner (i, j); c0 (0,0), c1 (1,0), c2 (1,1), c3 (0,1).
        const double z[4] = {c.c[0], c.c[3], c.c[1], c.c[2]};
        const RasterRun r = raster_run(
            [&](PlotState *) {
                shdmod("UPPE", "COLO");
                conclr(user, 1);
                conshd(x, 2, y, 2, z, lev, 1);
            },
            {plot_of(0, 0), plot_of(-1.8, -1.8), plot_of(1.8, -1.8), plot_of(1.8, 1.8), plot_of(-1.8, 1.8)});
        ASSERT_EQ(r.at.size(), 5u);
        EXPECT_EQ(r.at[0], c.centre);
        // The probes after the centre follow the corner order of c, so at[k + 1] belongs to c[k].
        // The strict comparison puts a corner equal to the level below it.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r.at[k + 1], c.c[k] > 0.5 ? 255 : 40) << "corner " << k;
    }
}

TEST(ShadedContours, PolyFillsClosedLinesOnly)
{
    // Around the minimum of the paraboloid the line of 1.7 closes: its
    // inside takes the level's colour although the values there are below
    // it. The lines of 5 end on the border and stay unfilled.
    const Field f = paraboloid(21, 2.0);
    const double lev[2] = {1.7, 5.0};
    const int user[2] = {40, 50};
    const RasterRun r = raster_run(
        [&](PlotState *) {
            shdmod("POLY", "CONT");
            conclr(user, 2);
            conshd(f.x.data(), 21, f.y.data(), 21, f.z.data(), lev, 2);
        },
        {plot_of(0, 0), plot_of(1.6, 0), plot_of(1.9, 1.9)});
    ASSERT_EQ(r.at.size(), 3u);
    EXPECT_EQ(r.at[0], 40);
    // This point lies outside the closed line of 1.7. No closed line surrounds it, so it keeps the
    // 0 of an unfilled pixel.
    EXPECT_EQ(r.at[1], 0);
    EXPECT_EQ(r.at[2], 0);
}

// ---- Whole pictures against numpy and matplotlib ----------------------------------

// Two humps over [-3, 3]^2 on an uneven grid; every level line closes.
Field humps(int n)
{
    Field f;
    for (int i = 0; i < n; ++i) {
        const double t = -1 + 2.0 * i / (n - 1);
        // The factor runs from 0.8 in the middle to 1 at the ends, so x still reaches -3 and 3
        // while the columns crowd towards 0.
        f.x.push_back(3 * t * (0.8 + 0.2 * t * t));
    }
    // Four rows fewer than columns, so that swapped dimensions show up. The divisor n - 5 requires
    // n above 5.
    for (int j = 0; j < n - 4; ++j) f.y.push_back(-3 + 6.0 * j / (n - 5));
    // x is the outer loop, which puts the value of column i and row j at i * m + j, the layout
    // conshd reads.
    for (double u : f.x)
        for (double v : f.y)
            f.z.push_back(std::exp(-((u - 1) * (u - 1) + v * v)) +
                          0.8 * std::exp(-((u + 1.2) * (u + 1.2) + (v - 0.5) * (v - 0.5)) / 0.5));
    return f;
}


// Shades the humps with one method and lets a Python script judge the sampled colours. The ASSERT
// and skip macros return from this helper only, so a calling test must not do further work that
// depends on its success.
void expect_bands_match(const char *method, int n)
{
    const Field f = humps(n);
    // The second hump peaks at about 0.81, so the level 0.85 closes around the first hump alone.
    const std::vector<double> lev = {0.1, 0.25, 0.4, 0.55, 0.7, 0.85};
    const int user[6] = {10, 20, 30, 40, 50, 60};
    const RasterRun r = raster_run(
        [&](PlotState *) {
            shdmod(method, "CONT");
            conclr(user, 6);
            conshd(f.x.data(), f.n(), f.y.data(), f.m(), f.z.data(), lev.data(), 6);
        },
        {}, 3);
    // The first line of the samples is a header. It is moved to the head of the script's input,
    // and the sample rows go to the end, after the field and the levels.
    const size_t eol = r.samples.find('\n');
    ASSERT_NE(eol, std::string::npos);
    // Six levels make seven bands: the colour list starts with 0 for the band below the lowest
    // level and goes on with the user colours. The order of the parts is fixed by what the script
    // reads.
    const std::string input = std::string(method) + " " + r.samples.substr(0, eol) + " 1100 200 1000 200\n" +
                              join(f.x) + join(f.y) + join(f.z) + join(lev) + "0 10 20 30 40 50 60\n" +
                              r.samples.substr(eol + 1);
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/fields/shade_reference.py", input, lines))
        GTEST_SKIP() << "numpy or matplotlib missing";
    ASSERT_FALSE(lines.empty());
    int checked = 0, bad = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "checked %d mismatched %d", &checked, &bad), 2) << lines[0];
    // Zero mismatches mean little if hardly any samples were compared, so a minimum is required as
    // well.
    EXPECT_GT(checked, 5000);
    std::string detail;
    for (const std::string &l : lines) detail += l + "\n";
    EXPECT_EQ(bad, 0) << detail;
}

// 15 columns by 11 rows: the cells are coarse, so the way values are interpolated inside a cell
// shows in the samples.
TEST(ShadedContours, CellBandsMatchTheTriangleInterpolant) { expect_bands_match("CELL", 15); }

TEST(ShadedContours, PolyBandsMatchContourf) { expect_bands_match("POLY", 61); }

// ---- PostScript and PDF -------------------------------------------------------------

// The white pixels inside the box of everything drawn, 2 pixels in from
// its edges: the gaps between adjacent fills.
int gaps(const Picture &p)
{
    // The box starts inside out, so the first pixel that is not white sets all four sides.
    int x1 = p.width, y1 = p.height, x2 = -1, y2 = -1;
    auto white = [&](int x, int y) {
        const unsigned char *c = p.at(x, y);
        return c[0] == 255 && c[1] == 255 && c[2] == 255;
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!white(x, y)) x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    // A blank page leaves x2 below x1 and ends here too. The -1 differs from every real count, so
    // a missing picture cannot pass as one without gaps.
    if (x2 - x1 < 50 || y2 - y1 < 50) return -1;
    int count = 0;
    for (int y = y1 + 2; y <= y2 - 2; ++y)
        for (int x = x1 + 2; x <= x2 - 2; ++x) count += white(x, y) ? 1 : 0;
    return count;
}

TEST(ShadedContours, PostScriptAndPdfFillWithoutGaps)
{
    if (!have_program(kGs) || !have_program(kPdftoppm)) GTEST_SKIP() << "gs or pdftoppm missing";
    // The process number keeps test processes that run at the same time out of each other's files.
    const std::string dir = std::filesystem::temp_directory_path() / ("vexlar-shade-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const Field f = paraboloid(31, 2.0);
    const double lev[8] = {0.5, 1, 1.5, 2, 3, 4, 5, 6};
    for (const char *device : {"PDF", "PSCL"}) {
        SCOPED_TRACE(device);
        const std::string path = dir + (std::string(device) == "PDF" ? "/shade.pdf" : "/shade.ps");
        const PlotRun r = run_plot(
            [&](PlotState *) {
                axspos(300, 1500);
                axslen(1200, 1200);
                // Axis lines or labels beyond the filled square would widen the box in which gaps
                // counts, and the white between them and the fills would be counted as well.
                nograf();
                graf(-2., 2., -2., 1., -2., 2., -2., 1.);
                // CELL goes on the first page and POLY on the second. The count of white pixels
                // covers the first page only.
                for (const char *method : {"CELL", "POLY"}) {
                    shdmod(method, "CONT");
                    conshd(f.x.data(), 31, f.y.data(), 31, f.z.data(), lev, 8);
                    if (std::string(method) == "CELL") {
                        // The axis system is closed before the page changes and opened again on
                        // the new one; without the second graf the POLY call would have no axes to
                        // draw in.
                        endgrf();
                        newpag();
                        graf(-2., 2., -2., 1., -2., 2., -2., 1.);
                    }
                }
                return 0;
            },
            device,
            [&] {
                setpag("DA4P");
                setfil(path.c_str());
            });
        ASSERT_EQ(r.exit_code, 0) << r.out;
        Picture page;
        if (std::string(device) == "PDF") {
            // qpdf is optional: without it the structure check is left out, but the page is still
            // rendered and measured.
            if (have_program("/usr/bin/qpdf")) {
                int rc = -1;
                const std::string report = pdftest::qpdf_check(path, &rc);
                EXPECT_EQ(rc, 0) << report;
            }
            ASSERT_TRUE(render_pdf(path, &page));
        } else {
            ASSERT_TRUE(render_ps(path, &page));
        }
        EXPECT_EQ(gaps(page), 0) << "the first page, CELL";
    }
    std::filesystem::remove_all(dir);
}

// ---- Refusals -----------------------------------------------------------------------

TEST(ShadedContours, Refusals)
{
    const Field f = paraboloid(5, 2.0);
    const double lev[2] = {1, 2}, nan_lev[2] = {1, std::nan("")};
    // One element is enough for the counts -1 and 257 too, because conclr must refuse them before
    // it reads the array.
    const int colours[1] = {7};
    struct Case {
        const char *what;
        std::function<void()> call;
        std::string out;
        // Whether strokes are expected. A warning does not always mean a refusal: with too few
        // colours conshd warns and still draws.
        bool draws;
    };
    // Where a count is at fault, the message ends with the offending number; the NaN level is
    // reported without a value. The curvilinear case passes f.z for the coordinates as well, since
    // the level count alone has to stop the call.
    const std::vector<Case> cases = {
        {"no level", [&] { conshd(f.x.data(), 5, f.y.data(), 5, f.z.data(), lev, 0); },
         warning(2, "Incorrect parameter", "conshd", " 0"), false},
        {"a NaN level", [&] { conshd(f.x.data(), 5, f.y.data(), 5, f.z.data(), nan_lev, 2); },
         warning(2, "Incorrect parameter", "conshd"), false},
        {"one row", [&] { conshd(f.x.data(), 5, f.y.data(), 1, f.z.data(), lev, 2); },
         warning(2, "Incorrect parameter", "conshd", " 1"), false},
        {"curvilinear without levels", [&] { conshd2(f.z.data(), f.z.data(), f.z.data(), 5, 5, lev, -3); },
         warning(2, "Incorrect parameter", "conshd2", " -3"), false},
        {"negative conclr count", [&] { conclr(colours, -1); }, warning(2, "Incorrect parameter", "conclr", " -1"),
         false},
        {"conclr above 256", [&] { conclr(colours, 257); }, warning(2, "Incorrect parameter", "conclr", " 257"),
         false},
        {"fewer colours than levels",
         [&] {
             conclr(colours, 1);
             conshd(f.x.data(), 5, f.y.data(), 5, f.z.data(), lev, 2);
         },
         warning(162, "More contour levels as defined colours", "conshd"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun r = run_plot([&](PlotState *) {
            open_contour_axes();
            c.call();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
        // The refused cases expect no strokes at all, so this also requires that open_contour_axes
        // draws none itself.
        EXPECT_EQ(!r.strokes.empty(), c.draws);
    }
}

TEST(ShadedContours, NaNCornersLeaveTheirCellsEmpty)
{
    Field f = paraboloid(11, 2.0);
    // Index 60 is the middle point of the 11 by 11 grid, a corner shared by four cells.
    f.z[5 * 11 + 5] = std::nan("");
    const double lev[3] = {0.5, 1.7, 4};
    for (const char *method : {"CELL", "POLY"}) {
        SCOPED_TRACE(method);
        const RasterRun r = raster_run(
            [&](PlotState *) {
                shdmod(method, "CONT");
                conshd(f.x.data(), 11, f.y.data(), 11, f.z.data(), lev, 3);
            },
            {plot_of(0.1, 0.1), plot_of(1.0, 1.0)});
        ASSERT_EQ(r.at.size(), 2u);
        // For POLY neither colour is checked; the test then shows only that the run gets past the
        // missing value and returns both samples.
        if (std::string(method) == "POLY") continue; // the closed line around the gap is filled
        EXPECT_EQ(r.at[0], 0) << "the cells around the missing value stay empty";
        // A cell away from the gap must still be filled, so leaving the whole field empty would
        // not pass.
        EXPECT_NE(r.at[1], 0);
    }
}

} // namespace
