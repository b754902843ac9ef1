// Areas: pattern selection, the hatch fillers (checked against shapely),
// the hatch fill of the area seam, filled characters, polygon clipping and
// the public area routines.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/areas.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "output/image_test_support.h"
#include "output/raster/memory_raster.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "support/text_plot.h"
#include "vexlar.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Recording what a filler draws ---------------------------------------------

struct Segment {
    double y, xa, xb; // xa the end drawn from, xb the end drawn to
};

std::vector<Segment> g_segments;

void record_line(PlotState *s, const double x[2], const double y[2])
{
    EXPECT_EQ(y[0], y[1]);
    if (s->pattern_fill_skip == 0) g_segments.push_back({y[0], x[0], x[1]});
}

// gkwfa on one polygon with room for nmax intersections.
std::vector<Segment> fill(PlotState *s, const std::vector<double> &x, const std::vector<double> &y, double spacing,
                          int nmax = 100)
{
    g_segments.clear();
    const int n = static_cast<int>(x.size());
    std::vector<int> links(n + 2), xlinks(nmax + 2);
    std::vector<double> xs(nmax);
    gkwfa(s, n, x.data(), y.data(), spacing, links.data(), nmax, xs.data(), xlinks.data(), record_line);
    return g_segments;
}

// ---- The shapely reference ------------------------------------------------------

bool have_shapely()
{
    const std::string cmd = std::string(VEXLAR_TEST_PYTHON) + " -c 'import shapely' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// One case for hatch_reference.py.
struct HatchCase {
    std::string text;
    int count = 0;
    void begin(const std::string &name, double tol)
    {
        text += "case " + name + " " + std::to_string(tol) + "\n";
        ++count;
    }
    void ring(const std::vector<double> &x, const std::vector<double> &y)
    {
        text += "ring";
        char buf[64];
        for (size_t i = 0; i < x.size(); ++i) {
            std::snprintf(buf, sizeof buf, " %.17g %.17g", x[i], y[i]);
            text += buf;
        }
        text += "\n";
    }
    void line(const char *fmt, double a, double b = 0, double c = 0, double d = 0)
    {
        char buf[200];
        std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
        text += buf;
        text += "\n";
    }
    void segments(const std::vector<Segment> &segs)
    {
        for (const Segment &g : segs) line("seg %.17g %.17g %.17g", g.y, g.xa, g.xb);
        text += "end\n";
    }
};

std::vector<std::string> run_hatch_reference(const HatchCase &c)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/cases.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return {};
    std::fputs(c.text.c_str(), f);
    std::fclose(f);
    std::vector<std::string> lines;
    if (!run_python_reference("tests/kernel/hatch_reference.py", "'" + path + "'", lines)) lines.clear();
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return lines;
}

void expect_reference_ok(const HatchCase &c)
{
    if (!have_shapely()) GTEST_SKIP() << "python3 with shapely is not available";
    const std::vector<std::string> lines = run_hatch_reference(c);
    ASSERT_EQ(static_cast<int>(lines.size()), c.count);
    for (const std::string &l : lines) EXPECT_EQ(l, "ok");
}

// A star-shaped polygon: simple, often far from convex.
void star(std::mt19937 &rng, double cx, double cy, double rmin, double rmax, int n, std::vector<double> &x,
          std::vector<double> &y)
{
    std::uniform_real_distribution<double> radius(rmin, rmax);
    x.clear();
    y.clear();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.5 * (radius(rng) - rmin) / (rmax - rmin)) / n;
        const double r = radius(rng);
        x.push_back(cx + r * std::cos(a));
        y.push_back(cy + r * std::sin(a));
    }
}

// Hatch segments of a metafile drawing: every two-point polyline.
std::vector<Segment> two_point_lines(const MetaDrawing &d)
{
    std::vector<Segment> out;
    for (const MetaPolyline &p : d.polylines) {
        if (p.points.size() == 2) out.push_back({p.points[0].y, p.points[0].x, p.points[1].x});
    }
    return out;
}

// ---- Patterns --------------------------------------------------------------------

TEST(Patterns, BuiltInPatternsDecodeTheirCodes)
{
    struct Row {
        int angle, kind, density, cross;
    };
    const Row table[18] = {{0, 0, 0, 0},   {45, 1, 5, 0},  {150, 4, 5, 0}, {135, 1, 5, 0}, {45, 4, 5, 0},
                           {45, 1, 5, 1},  {135, 2, 1, 0}, {45, 4, 5, 1},  {30, 1, 4, 0},  {45, 2, 1, 1},
                           {0, 1, 5, 1},   {45, 3, 1, 0},  {70, 4, 7, 0},  {45, 3, 1, 1},  {0, 4, 5, 1},
                           {45, 2, 1, 0},  {0, 1, 0, 0},   {0, 5, 5, 0}};
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 1.0;
    s->pattern_density_factor = 1.0;
    for (int n = 0; n < 18; ++n) {
        shdpat(n);
        const Row &r = table[n];
        EXPECT_EQ(getpat(), n);
        EXPECT_EQ(s->pattern_angle, r.angle) << n;
        EXPECT_EQ(s->pattern_kind, r.kind) << n;
        EXPECT_EQ(s->pattern_density, r.density) << n;
        EXPECT_EQ(s->pattern_cross, r.cross) << n;
        const double lines = static_cast<float>(5.0f * r.density + 1.9999f);
        const double spacing[8] = {lines, lines, 20, 15, 1, lines, lines, lines};
        if (r.kind != 0) EXPECT_DOUBLE_EQ(s->pattern_hatch_spacing, r.density == 0 ? 0.99999f : spacing[r.kind]) << n;
        if (r.kind == 4) {
            EXPECT_EQ(s->pattern_def_work[0], 8);
            EXPECT_EQ(s->pattern_def_work[1], 5 * r.density + 4);
        }
    }
}

TEST(Patterns, CodesGetpatAndTheDensityFactor)
{
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 2.0;
    s->pattern_density_factor = 1.0;
    shdpat(16);
    EXPECT_EQ(getpat(), 16);
    mypat(45, 1, 5, 0);
    EXPECT_EQ(getpat(), 45150);
    // The last digit of a code counts modulo 2.
    shdpat(45152);
    EXPECT_EQ(getpat(), 45152);
    EXPECT_EQ(s->pattern_cross, 0);
    EXPECT_EQ(s->pattern_angle, 45);
    EXPECT_EQ(s->pattern_density, 5);
    // Kinds 2 and 3 keep their group counts; the spacing is in plot units.
    mypat(10, 3, 4, 1);
    EXPECT_EQ(getpat(), 10341);
    EXPECT_EQ(s->pattern_def_work[0], 3);
    EXPECT_EQ(s->pattern_def_work[1], 4);
    EXPECT_DOUBLE_EQ(s->pattern_hatch_spacing, 7.5);
    // The density factor waits for the next selection.
    shdpat(1);
    const double before = s->pattern_hatch_spacing;
    shdfac(2.0);
    EXPECT_EQ(s->pattern_hatch_spacing, before);
    shdpat(1);
    EXPECT_DOUBLE_EQ(s->pattern_hatch_spacing, 2 * before);
    // On WMF the solid spacing is finer.
    s->dev_code = 221;
    shdfac(1.0);
    shdpat(16);
    EXPECT_DOUBLE_EQ(s->pattern_hatch_spacing, 0.39999f / 2.0);
    s->dev_code = 0;
    s->page_unit_factor = 1.0;
    s->plot_level = 0;
    EXPECT_EQ(capture_stdout([] { EXPECT_EQ(getpat(), 0); }),
              " <<<< Warning 3: Incorrect level in getpat!   ( 0)\n");
}

TEST(Patterns, BadArgumentsWarnAndKeepThePattern)
{
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 1.0;
    shdpat(3);
    const double spacing = s->pattern_hatch_spacing;
    struct Case {
        long n;
        const char *value;
    } cases[] = {
        {-1, "-1"},
        {45851, "45851"},               // kind 8 lies beyond the pattern table
        {45951, "45951"},               // kind 9
        {180150, "180150"},             // angle 180
        {4294967296L + 16, "4294967312"}, // not cut to an int
        {LONG_MAX, "9223372036854775807"},
    };
    for (const Case &c : cases) {
        const std::string out = capture_stdout([&] { shdpat(c.n); });
        EXPECT_EQ(out, std::string(" <<<< Warning 2: Incorrect parameter in shdpat!   ( ") + c.value + ")\n");
        EXPECT_EQ(getpat(), 3);
        EXPECT_EQ(s->pattern_hatch_spacing, spacing);
    }
    // mypat reports every bad part, in the order angle, cross, kind, density.
    EXPECT_EQ(capture_stdout([] { mypat(180, 8, 10, 2); }),
              " <<<< Warning 2: Incorrect parameter in mypat!   ( 180)\n"
              " <<<< Warning 2: Incorrect parameter in mypat!   ( 2)\n"
              " <<<< Warning 2: Incorrect parameter in mypat!   ( 8)\n"
              " <<<< Warning 2: Incorrect parameter in mypat!   ( 10)\n");
    EXPECT_EQ(getpat(), 3);
    const double factor = s->pattern_density_factor;
    for (double bad : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        EXPECT_EQ(capture_stdout([&] { shdfac(bad); }), " <<<< Warning 2: Incorrect parameter in shdfac!\n");
        EXPECT_EQ(s->pattern_density_factor, factor);
    }
    s->text_shaded_chars = 0;
    shdcha();
    EXPECT_EQ(s->text_shaded_chars, 1);
}

TEST(Patterns, EveryPlotStartsWithoutFilling)
{
    const MetaDrawing d = draw_on_vxmeta([](PlotState *s) {
        shdpat(5);
        shdcha();
        vxlfin();
        vxlini();
        errmod("PROTOCOL", "OFF");
        std::printf("%d %d %d\n", getpat(), s->pattern_kind, s->text_shaded_chars);
        // The reset key of the pattern selects pattern 0 as well.
        shdpat(5);
        reset("SHDP");
        std::printf("%d %d %d\n", getpat(), s->pattern_kind, s->pattern_cross);
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, "0 0 0\n0 0 0\n");
}

// ---- gksort and gkwfa ---------------------------------------------------------------

TEST(HatchFiller, GksortChainsStably)
{
    const double keys[7] = {3, 1, 2, 1, 3, -5, 2};
    int links[9];
    gksort(keys, 7, links);
    std::vector<int> order;
    for (int k = links[8]; k != 0 && order.size() < 10; k = links[k]) order.push_back(k);
    EXPECT_EQ(order, (std::vector<int>{6, 2, 4, 3, 7, 1, 5}));
    int one[3];
    gksort(keys, 1, one);
    EXPECT_EQ(one[2], 1);
    EXPECT_EQ(one[1], 0);
}

TEST(HatchFiller, LinesOnTheGridFromTheLargerX)
{
    PlotState *s = record_at_level(1);
    shdpat(1);
    // Rectangle 10..100 by 10..100: lines at the multiples of 7 inside.
    std::vector<Segment> got = fill(s, {10, 100, 100, 10}, {10, 10, 100, 100}, 7);
    ASSERT_EQ(got.size(), 13u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].y, 7.0 * (i + 2));
        EXPECT_EQ(got[i].xa, 100);
        EXPECT_EQ(got[i].xb, 10);
    }
    EXPECT_EQ(s->clip_circle_fill_mode, 0);
    // Negative coordinates stay on the same grid.
    got = fill(s, {-50, 0, -30}, {-100, -100, -3}, 7);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().y, -98);
    EXPECT_EQ(got.back().y, -7);
}

TEST(HatchFiller, TouchingVerticesAndHorizontalEdges)
{
    PlotState *s = record_at_level(1);
    shdpat(1);
    // A diamond whose lowest and highest vertices lie on scan lines: the two
    // crossings at a touching vertex cancel, so no dot appears there.
    // A trapezoid whose horizontal edges lie on scan lines: a horizontal
    // edge gives no crossing itself; the sides count from their lower end
    // on, so only the line along the bottom edge is drawn.
    struct Case {
        std::vector<double> xy;
        double first, last;
        size_t count;
    } cases[] = {
        {{50, 14, 80, 42, 50, 70, 20, 42}, 21, 63, 7},
        {{20, 14, 80, 14, 70, 70, 30, 70}, 14, 63, 8},
    };
    for (const Case &c : cases) {
        std::vector<double> x, y;
        for (size_t i = 0; i < c.xy.size(); i += 2) {
            x.push_back(c.xy[i]);
            y.push_back(c.xy[i + 1]);
        }
        const std::vector<Segment> got = fill(s, x, y, 7);
        ASSERT_EQ(got.size(), c.count);
        EXPECT_EQ(got.front().y, c.first);
        EXPECT_EQ(got.back().y, c.last);
        for (const Segment &g : got) EXPECT_GT(g.xa, g.xb);
    }
    EXPECT_EQ(fill(s, {20, 80, 70, 30}, {14, 14, 70, 70}, 7).front().xb, 20);
}

TEST(HatchFiller, GroupsOfLines)
{
    PlotState *s = record_at_level(1);
    s->page_unit_factor = 1.0;
    struct Case {
        int kind, density;
        const char *pattern; // from the first scan line: D drawn, L left out
    } cases[] = {
        {2, 3, "DLLLDDLLLDDLLLD"},
        {3, 1, "DDLDDDLDDDLDDDL"},
        {4, 0, "DDDDDDDLLLLDDDD"},
        {1, 3, "DDDDDDDDDDDDDDD"},
        // No line left out: every line is drawn (a left-out count of 0
        // would otherwise never end the first gap).
        {2, 0, "DDDDDDDDDDDDDDD"},
        {3, 0, "DDDDDDDDDDDDDDD"},
    };
    for (const Case &c : cases) {
        mypat(0, c.kind, c.density, 0);
        // Scan lines at 0, 7, ..., 98, all inside the rectangle.
        std::vector<Segment> got = fill(s, {0, 10, 10, 0}, {-3, -3, 101, 101}, 7);
        std::string seen(15, 'L');
        for (const Segment &g : got) seen[static_cast<size_t>(g.y / 7)] = 'D';
        EXPECT_EQ(seen, c.pattern) << "kind " << c.kind << " density " << c.density;
    }
    // Kinds 6 and 7 group with the counts stored by the last pattern of
    // kind 2, 3 or 4; kind 5 never groups.
    mypat(0, 2, 3, 0);
    mypat(0, 6, 3, 0);
    std::vector<Segment> got = fill(s, {0, 10, 10, 0}, {-3, -3, 101, 101}, 7);
    EXPECT_EQ(got.size(), 6u);
    mypat(0, 5, 3, 0);
    got = fill(s, {0, 10, 10, 0}, {-3, -3, 101, 101}, 7);
    EXPECT_EQ(got.size(), 15u);
}

TEST(HatchFiller, TooManyIntersectionsEndTheFill)
{
    PlotState *s = record_at_level(1);
    shdpat(1);
    // A comb: every scan line through its teeth crosses 8 edges.
    std::vector<double> x, y;
    for (int t = 0; t < 4; ++t) {
        x.insert(x.end(), {t * 20.0, t * 20.0 + 10});
        y.insert(y.end(), {0, 0});
        x.insert(x.end(), {t * 20.0 + 10, t * 20.0 + 20});
        y.insert(y.end(), {50, 50});
    }
    x.back() = 70;
    x.insert(x.end(), {70, 0});
    y.insert(y.end(), {100, 100});
    std::vector<Segment> got;
    const std::string out = capture_stdout([&] { got = fill(s, x, y, 7, 6); });
    EXPECT_EQ(out, " <<<< Warning 26: Too many intersections in shdpat!   ( 8)\n");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(s->clip_circle_fill_mode, 0);
    EXPECT_TRUE(capture_stdout([&] { got = fill(s, x, y, 7, 8); }).empty());
    // Lines 0..49 through the four teeth (the one at 0 along their bottom
    // edges), lines 56..98 once across.
    EXPECT_EQ(got.size(), 8u * 4 + 7);
}

TEST(HatchFiller, SegmentsAreTheInteriorOfThePolygon)
{
    std::mt19937 rng(1251);
    PlotState *s = record_at_level(1);
    shdpat(1);
    HatchCase c;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        std::vector<double> x, y;
        star(rng, 400 * unit(rng), 300 * unit(rng), 5 + 40 * unit(rng), 60 + 200 * unit(rng), 3 + i % 17, x, y);
        const double spacing = 0.7 + 12 * unit(rng);
        c.begin("star" + std::to_string(i), 1e-6);
        c.ring(x, y);
        c.line("grid %.17g", spacing);
        c.segments(fill(s, x, y, spacing));
    }
    expect_reference_ok(c);
}

// ---- Several polygons: gkwfa2 ----------------------------------------------------------

// gkwfa2 inside a plot on the metafile; the polygons one after the other.
MetaDrawing fill_several(int mode, const std::vector<std::vector<double>> &rings, double spacing,
                         const int axis[4] = nullptr, int nmax = 100)
{
    return draw_on_vxmeta([&](PlotState *s) {
        if (axis != nullptr) {
            s->axis_pos[0] = axis[0];
            s->axis_pos[1] = axis[1];
            s->axis_length[0] = axis[2];
            s->axis_length[1] = axis[3];
        }
        std::vector<double> x, y;
        std::vector<int> counts;
        for (const auto &r : rings) {
            for (size_t i = 0; i < r.size(); i += 2) {
                x.push_back(r[i]);
                y.push_back(r[i + 1]);
            }
            counts.push_back(static_cast<int>(r.size() / 2));
        }
        std::vector<int> links(x.size() + 2 * rings.size()), xlinks(nmax + 2);
        std::vector<double> xs(nmax);
        gkwfa2(s, mode, x.data(), y.data(), counts.data(), static_cast<int>(rings.size()), spacing, links.data(),
               static_cast<int>(links.size()), nmax, xs.data(), xlinks.data());
        std::printf("%d\n", s->clip_circle_fill_mode);
    });
}

void add_rings(HatchCase &c, const std::vector<std::vector<double>> &rings)
{
    for (const auto &r : rings) {
        std::vector<double> x, y;
        for (size_t i = 0; i < r.size(); i += 2) {
            x.push_back(r[i]);
            y.push_back(r[i + 1]);
        }
        c.ring(x, y);
    }
}

TEST(HatchFiller, SeveralPolygonsByTheEvenOddRule)
{
    const std::vector<std::vector<std::vector<double>>> shapes = {
        // A square with a square hole, a hole in the hole, and two
        // overlapping triangles whose overlap stays empty.
        {{100, 100, 500, 100, 500, 500, 100, 500}, {200, 200, 400, 200, 400, 400, 200, 400}},
        {{100, 100, 600, 120, 580, 600, 90, 580},
         {200, 200, 450, 210, 460, 470, 190, 450},
         {300, 290, 380, 300, 350, 390}},
        {{100.5, 600.25, 700.5, 620.75, 400.25, 900.5}, {300.25, 550.5, 800.75, 700.25, 250.5, 850.75}},
    };
    HatchCase c;
    int k = 0;
    for (const auto &rings : shapes) {
        const MetaDrawing d = fill_several(0, rings, 9.5);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, "0\n");
        double lower = 1e9, upper = -1e9;
        for (const auto &r : rings) {
            for (size_t i = 1; i < r.size(); i += 2) {
                lower = std::min(lower, r[i]);
                upper = std::max(upper, r[i]);
            }
        }
        c.begin("rings" + std::to_string(k++), 0.01);
        add_rings(c, rings);
        c.line("from %.17g %.17g %.17g", lower - 4.75, upper + 4.75, 9.5);
        c.segments(two_point_lines(d));
    }
    // Mode 1: the complement inside the axis system (left 300, bottom 1500,
    // 1200 by 900 plot units), with and without polygons.
    const int axis[4] = {300, 1500, 1200, 900};
    const std::vector<std::vector<double>> land = {{500, 800, 900, 700, 1000, 1200, 600, 1300},
                                                   {1100, 900, 1400, 950, 1300, 1100}};
    for (const auto &rings : {land, std::vector<std::vector<double>>{}}) {
        const MetaDrawing d = fill_several(1, rings, 20, axis);
        ASSERT_TRUE(d.ok) << d.error;
        c.begin("sea" + std::to_string(k++), 0.01);
        add_rings(c, rings.empty() ? std::vector<std::vector<double>>{{0, 0, 1, 0, 1, 1}} : rings);
        c.line("frame %.17g %.17g %.17g %.17g", 300, 600, 1500, 1500);
        c.line("from %.17g %.17g %.17g", 590, 1510, 20);
        c.segments(two_point_lines(d));
        // Every scan line runs from the left to the right side of the axis
        // system, 20 apart from 590 on.
        std::map<long, std::pair<double, double>> rows;
        for (const MetaPolyline &p : d.polylines) {
            auto &r = rows.try_emplace(std::lround(p.points[0].y), 1e9, -1e9).first->second;
            for (const MetaPoint &q : p.points) {
                r.first = std::min(r.first, q.x);
                r.second = std::max(r.second, q.x);
            }
        }
        ASSERT_EQ(rows.size(), 47u);
        EXPECT_EQ(rows.begin()->first, 590);
        for (const auto &[row, ends] : rows) {
            EXPECT_NEAR(ends.first, 300, 0.01) << row;
            EXPECT_NEAR(ends.second, 1500, 0.01) << row;
        }
    }
    expect_reference_ok(c);
}

TEST(HatchFiller, SeveralPolygonsStopAtTheIntersectionLimit)
{
    const MetaDrawing d = fill_several(0, {{0, 0, 100, 0, 100, 100, 0, 100}, {20, 20, 80, 20, 80, 80, 20, 80},
                                           {40, 40, 60, 40, 60, 60, 40, 60}},
                                       10, nullptr, 4);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, " <<<< Warning 26: Too many intersections in errmod!   ( 6)\n0\n");
}

// ---- The hatch fill of the area seam ---------------------------------------------------

struct Poly {
    std::vector<int> x, y;
};

MetaDrawing hatch(const std::vector<Poly> &polys, long pattern, const std::function<void(PlotState *)> &setup = {})
{
    return draw_on_vxmeta([&](PlotState *s) {
        if (setup) setup(s);
        shdpat(pattern);
        for (const Poly &p : polys) areaf(p.x.data(), p.y.data(), static_cast<int>(p.x.size()));
    });
}

// The hatch segments of a drawing in the frame turned by angle degrees
// (plot coordinates, as the seam turns the polygon), as polylines of two
// points.
std::vector<Segment> in_pattern_frame(const MetaDrawing &d, int angle)
{
    const double r = angle * kPi / 180, sn = std::sin(r), cs = std::cos(r);
    std::vector<Segment> out;
    for (const MetaPolyline &p : d.polylines) {
        if (p.points.size() != 2) continue;
        const MetaPoint a = p.points[0], b = p.points[1];
        const double ya = sn * a.x + cs * a.y, yb = sn * b.x + cs * b.y;
        EXPECT_NEAR(ya, yb, 0.01);
        out.push_back({ya, cs * a.x - sn * a.y, cs * b.x - sn * b.y});
    }
    return out;
}

TEST(AreaSeam, HatchLinesAreTurnedOnTheGridAndFillTheArea)
{
    std::mt19937 rng(3606);
    std::uniform_real_distribution<double> unit(0, 1);
    HatchCase c;
    int k = 0;
    for (long pattern : {1L, 2L, 3L, 8L, 12L, 60150L}) {
        std::vector<double> x, y;
        star(rng, 1000 + 500 * unit(rng), 1000, 100, 400, 7 + k, x, y);
        Poly p;
        for (size_t i = 0; i < x.size(); ++i) {
            p.x.push_back(static_cast<int>(x[i]));
            p.y.push_back(static_cast<int>(y[i]));
        }
        const MetaDrawing d = hatch({p}, pattern, [](PlotState *s) { s->pattern_outline = 0; });
        ASSERT_TRUE(d.ok) << d.error;
        const long code = pattern <= 17 ? std::vector<long>{0, 45150, 150450, 135150, 45450, 45151, 135210, 45451,
                                                              30140}[pattern % 9]
                                        : pattern;
        const long table_code = pattern == 12 ? 70470 : code;
        const int angle = static_cast<int>(table_code / 1000);
        const int kind = static_cast<int>(table_code % 1000 / 100), density = static_cast<int>(table_code % 100 / 10);
        const double spacing = kind == 4 ? 1.0 : static_cast<float>(5.0f * density + 1.9999f);
        std::vector<double> tx(x.size()), ty(y.size());
        const double r = angle * kPi / 180;
        for (size_t i = 0; i < x.size(); ++i) {
            tx[i] = std::cos(r) * p.x[i] - std::sin(r) * p.y[i];
            ty[i] = std::sin(r) * p.x[i] + std::cos(r) * p.y[i];
        }
        std::vector<Segment> segs = in_pattern_frame(d, angle);
        ASSERT_FALSE(segs.empty()) << pattern;
        if (kind == 1) {
            c.begin("pattern" + std::to_string(pattern), 0.01);
            c.ring(tx, ty);
            c.line("grid %.17g", spacing);
            c.segments(segs);
        } else {
            // Grouped lines: each drawn line still lies on the grid.
            for (const Segment &g : segs) {
                EXPECT_NEAR(g.y / spacing, std::round(g.y / spacing), 0.01 / spacing) << pattern;
            }
        }
        ++k;
    }
    expect_reference_ok(c);
}

TEST(AreaSeam, HatchingContinuesAcrossNeighbouringAreas)
{
    const Poly left{{100, 300, 300, 100}, {100, 100, 400, 400}};
    const Poly right{{300, 500, 500, 300}, {100, 100, 400, 400}};
    const MetaDrawing d = hatch({left, right}, 1, [](PlotState *s) { s->pattern_outline = 0; });
    ASSERT_TRUE(d.ok) << d.error;
    std::vector<double> from_left, from_right;
    for (const MetaPolyline &p : d.polylines) {
        ASSERT_EQ(p.points.size(), 2u);
        for (const MetaPoint &q : p.points) {
            if (std::fabs(q.x - 300) > 0.01) continue;
            const bool of_left = std::min(p.points[0].x, p.points[1].x) < 299;
            (of_left ? from_left : from_right).push_back(q.y);
        }
    }
    std::sort(from_left.begin(), from_left.end());
    std::sort(from_right.begin(), from_right.end());
    ASSERT_EQ(from_left.size(), from_right.size());
    ASSERT_GT(from_left.size(), 5u);
    for (size_t i = 0; i < from_left.size(); ++i) EXPECT_NEAR(from_left[i], from_right[i], 0.01);
}

TEST(AreaSeam, CrossingPatternsDrawTwoFamilies)
{
    const Poly square{{1000, 1400, 1400, 1000}, {600, 600, 1000, 1000}};
    struct Case {
        long pattern;
        int first, second;
    } cases[] = {{5, 45, 135}, {10, 0, 90}, {120151, 120, 60}, {90151, 90, 0}};
    for (const Case &c : cases) {
        const MetaDrawing d = hatch({square}, c.pattern, [](PlotState *s) { s->pattern_outline = 0; });
        ASSERT_TRUE(d.ok) << d.error;
        int families[2] = {0, 0};
        for (const MetaPolyline &p : d.polylines) {
            ASSERT_EQ(p.points.size(), 2u);
            // A line through a corner can be too short to have a direction.
            if (std::hypot(p.points[1].x - p.points[0].x, p.points[1].y - p.points[0].y) < 1) continue;
            // Direction counter-clockwise on the page, modulo 180.
            double a = std::atan2(-(p.points[1].y - p.points[0].y), p.points[1].x - p.points[0].x) * 180 / kPi;
            a = std::fmod(a + 360.0, 180.0);
            const int angle = static_cast<int>(std::lround(a)) % 180;
            if (angle == c.first) ++families[0];
            else if (angle == c.second) ++families[1];
            else ADD_FAILURE() << "pattern " << c.pattern << " line at " << a;
        }
        EXPECT_GT(families[0], 5) << c.pattern;
        EXPECT_GT(families[1], 5) << c.pattern;
    }
}

TEST(AreaSeam, PatternZeroOutlinesOnlyAndSolidIsOutlinedAndHatched)
{
    const Poly square{{100, 200, 200, 100}, {100, 100, 200, 200}};
    MetaDrawing d = hatch({square}, 0);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.polylines.size(), 1u);
    EXPECT_EQ(d.polylines[0].points.size(), 5u);
    // Solid on the metafile: the outline of dareaf and hatch lines a
    // plot unit apart.
    d = hatch({square}, 16, [](PlotState *s) { s->pattern_outline = 0; });
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.polylines.size(), 1u + 100u);
    EXPECT_EQ(d.polylines[0].points.size(), 5u);
    const double spacing = 0.99999f;
    for (size_t i = 1; i < d.polylines.size(); ++i) {
        EXPECT_NEAR(d.polylines[i].points[0].y, (101 + i - 1) * spacing, 0.001);
        EXPECT_NEAR(d.polylines[i].points[0].x, 200, 0.001);
        EXPECT_NEAR(d.polylines[i].points[1].x, 100, 0.001);
    }
}

TEST(AreaSeam, DashedHatchLinesRestoreTheLineStyle)
{
    const MetaDrawing d = draw_on_vxmeta([](PlotState *s) {
        const int square_x[4] = {100, 400, 400, 100}, square_y[4] = {100, 100, 400, 400};
        s->pattern_outline = 0;
        lintyp(2);
        const int before = s->line_dash_pattern[0];
        mypat(0, 5, 3, 0); // long dots
        areaf(square_x, square_y, 4);
        std::printf("%d %d %d\n", s->line_style, s->line_dash_count, s->line_dash_pattern[0] == before);
    });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.out, "2 2 1\n");
    // Dotted lines: many short pieces on each hatch line.
    EXPECT_GT(d.polylines.size(), 200u);
}

TEST(AreaSeam, HugeAreasFillOnlyWhatCanBeSeen)
{
    // A square far larger than the page: the fill visits only the scan
    // lines that can reach the page, and still covers it.
    const MetaDrawing d = hatch({Poly{{-2000000000, 2000000000, 2000000000, -2000000000},
                                      {-2000000000, -2000000000, 2000000000, 2000000000}}},
                                10, [](PlotState *s) { s->pattern_outline = 0; });
    ASSERT_TRUE(d.ok) << d.error;
    int horizontal = 0, vertical = 0;
    for (const MetaPolyline &p : d.polylines) {
        const MetaPoint a = p.points.front(), b = p.points.back();
        if (std::fabs(a.y - b.y) < 0.01 && std::fabs(std::fabs(a.x - b.x) - 2969) < 0.01) ++horizontal;
        if (std::fabs(a.x - b.x) < 0.01 && std::fabs(std::fabs(a.y - b.y) - 2099) < 0.01) ++vertical;
    }
    EXPECT_EQ(horizontal, static_cast<int>(2099 / 26.9999f) + 1);
    EXPECT_EQ(vertical, static_cast<int>(2969 / 26.9999f) + 1);
}

// ---- Areas on a 3D plane ----------------------------------------------------------------

// A 2D axis system on a face of a 3D box seen in perspective: the back wall,
// whose horizon lies off the page, or the floor seen from just above it,
// whose horizon crosses the page.
enum class Face { BackWall, Floor };

void open_face(Face face)
{
    if (face == Face::Floor) view3d(30, 4, 8, "ANGL");
    axslen(1500, 1500);
    axspos(700, 1850);
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    if (face == Face::Floor)
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    else
        grfini(-1, 1, -1, 1, 1, -1, 1, 1, 1);
    nograf();
    graf(0, 10, 0, 2, 0, 10, 0, 2);
}

// The page place of plot points (without origin) on the plane as a 3 x 3
// matrix H: h = H (x, y, 1), page point (h0 / h2, h1 / h2).
struct PlaneMap {
    double h[3][3];

    explicit PlaneMap(const PlotState *s)
    {
        const double px[3] = {1, 0, 0}, py[3] = {0, 1, 0}, po[3] = {double(s->origin_x), double(s->origin_y), 1};
        double c[3][3];
        vx_page_place(s, px, c[0]);
        vx_page_place(s, py, c[1]);
        vx_page_place(s, po, c[2]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) h[i][j] = c[j][i];
    }
    // The plot point (without origin) that lands on page point (u, v), and
    // whether it lies in front of the eye.
    bool back(double u, double v, double *x, double *y) const
    {
        const double q[3] = {u, v, 1};
        double inv[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
                inv[i][j] = h[i1][j1] * h[i2][j2] - h[i1][j2] * h[i2][j1];
            }
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = inv[i][0] * q[0] + inv[i][1] * q[1] + inv[i][2] * q[2];
        *x = r[0] / r[2];
        *y = r[1] / r[2];
        return h[2][0] * *x + h[2][1] * *y + h[2][2] > 0;
    }
};

// Areas on the plane, filled with pattern (plot coordinates without
// origin), drawn on the metafile without their outlines.
MetaDrawing hatch_on(Face face, long pattern, const std::function<std::vector<std::vector<double>>(PlotState *)> &areas)
{
    return draw_on_vxmeta([&](PlotState *s) {
        open_face(face);
        s->pattern_outline = 0;
        shdpat(pattern);
        for (std::vector<double> xy : areas(s)) {
            const int n = static_cast<int>(xy.size() / 2);
            std::vector<double> x(n), y(n);
            for (int i = 0; i < n; ++i) {
                x[i] = xy[2 * i];
                y[i] = xy[2 * i + 1];
            }
            dareaf(s, x.data(), y.data(), n);
        }
        endgrf();
        grffin();
        endgrf();
    });
}

// Both ends of every segment drawn, in order (a line that starts where the
// one before it ended continues its polyline).
std::vector<MetaPoint> segment_ends(const MetaDrawing &d)
{
    std::vector<MetaPoint> ends;
    for (const MetaPolyline &p : d.polylines)
        for (size_t i = 1; i < p.points.size(); ++i) {
            ends.push_back(p.points[i - 1]);
            ends.push_back(p.points[i]);
        }
    return ends;
}

std::vector<double> square(double half) { return {-half, -half, half, -half, half, half, -half, half}; }

TEST(AreaSeam, HugeAreasOnA3DPlaneShowWhatThePartOnThePageShows)
{
    // The page lies wholly in front of the eye on the back wall's plane.
    // An area far larger than what the page shows of the plane, and the
    // part of it that the page shows (the window taken back onto the
    // plane, a little grown), give the same hatch lines: the huge one
    // costs only what can be seen.
    const auto part_on_the_page = [](PlotState *s) {
        const PlaneMap map(s);
        const double u[4] = {-5, 2974, 2974, -5}, v[4] = {-5, -5, 2104, 2104};
        std::vector<double> part;
        for (int i = 0; i < 4; ++i) {
            double x, y;
            EXPECT_TRUE(map.back(u[i], v[i], &x, &y)) << i;
            part.push_back(x);
            part.push_back(y);
        }
        return std::vector<std::vector<double>>{part};
    };
    for (const long pattern : {150L, 45150L, 10L}) {
        const MetaDrawing small = hatch_on(Face::BackWall, pattern, part_on_the_page);
        ASSERT_TRUE(small.ok) << small.error;
        const MetaDrawing huge = hatch_on(Face::BackWall, pattern, [](PlotState *) {
            return std::vector<std::vector<double>>{square(4e7)};
        });
        ASSERT_TRUE(huge.ok) << huge.error;
        const std::vector<MetaPoint> a = segment_ends(small), b = segment_ends(huge);
        ASSERT_GT(a.size(), 100u) << pattern;
        ASSERT_EQ(b.size(), a.size()) << pattern;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 0.01) << pattern << " point " << i;
            EXPECT_NEAR(a[i].y, b[i].y, 0.01) << pattern << " point " << i;
        }
    }
}

TEST(AreaSeam, HatchLinesCrowdedTowardsTheHorizonOfA3DPlaneStandForEachOther)
{
    // The floor's horizon crosses the page: towards it a solid fill's
    // lines, one plot unit apart on the plane, come ever closer on the page.
    // Whatever the size of the area, the lines drawn are those the page can
    // tell apart, and they still reach the horizon.
    std::vector<double> drawn;
    for (const double half : {1.3e6, 2e6}) {
        double horizon[3] = {0, 0, 0};
        const MetaDrawing d = hatch_on(Face::Floor, 16, [&horizon, half](PlotState *s) {
            const PlaneMap map(s);
            const double vx[3] = {map.h[0][0], map.h[1][0], map.h[2][0]}, vy[3] = {map.h[0][1], map.h[1][1], map.h[2][1]};
            horizon[0] = vx[1] * vy[2] - vx[2] * vy[1];
            horizon[1] = vx[2] * vy[0] - vx[0] * vy[2];
            horizon[2] = vx[0] * vy[1] - vx[1] * vy[0];
            return std::vector<std::vector<double>>{square(half)};
        });
        ASSERT_TRUE(d.ok) << d.error;
        const double norm = std::hypot(horizon[0], horizon[1]);
        ASSERT_GT(std::fabs(horizon[1]), 0.0);
        // The horizon crosses the middle of the page.
        const double at_middle = -(horizon[0] * 1485 + horizon[2]) / horizon[1];
        EXPECT_GT(at_middle, 500) << half;
        EXPECT_LT(at_middle, 1600) << half;
        // Millions of lines on the plane, some thousands on the page.
        EXPECT_GT(d.polylines.size(), 5000u) << half;
        EXPECT_LT(d.polylines.size(), 20000u) << half;
        double nearest = 1e300;
        for (const MetaPolyline &p : d.polylines)
            for (const MetaPoint &q : p.points)
                nearest = std::min(nearest, std::fabs(horizon[0] * q.x + horizon[1] * q.y + horizon[2]) / norm);
        EXPECT_LT(nearest, 1.0) << half;
        drawn.push_back(static_cast<double>(d.polylines.size()));
    }
    // Half as large again, the area draws as many lines.
    EXPECT_NEAR(drawn[1], drawn[0], drawn[0] / 100);
}

// A box on a 3D plane (recfll; the cells of mapimg and the shading of the
// colour plots take the same road) paints the part of it that the page
// shows: in front of the eye and within the page. Its corners, projected,
// were filled as they came: a box reaching behind the eye (the floor seen
// sideways) was drawn through points that the projection throws anywhere,
// over the page above the floor, and one reaching past the foot of the page
// painted the raster (600 x 450 pixels, the page 424 rows) past it. Each
// pixel is looked for on the plane; those on the box's edges are left to
// the rounding.
TEST(AreaSeam, ABoxOnA3DPlanePaintsWhatThePageShowsOfIt)
{
    const struct {
        const char *name;
        double eye[3], focus[3];
        int x, y, w, h; // recfll's box, plot units
        bool shows;
    } cases[] = {
        {"seen sideways, in front of the eye", {0.0, -1.2, -0.6}, {3.0, -1.0, -1.0}, 1600, 300, 1200, 1500, true},
        {"reaching behind the eye", {0.0, -1.2, -0.6}, {3.0, -1.0, -1.0}, 1000, 300, 1800, 1500, true},
        {"wholly behind the eye", {0.0, -1.2, -0.6}, {3.0, -1.0, -1.0}, 300, 300, 900, 1500, false},
        {"past the foot of the page", {0.0, -1.5, -0.6}, {0.0, 0.0, -1.0}, 800, 1000, 1300, 800, true},
    };
    constexpr int kWidth = 600, kHeight = 450, kGreen = 0x0100FF00;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlotState *s = open_image_plot("VIRT", 1, kWidth, kHeight);
        std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
        long expected = 0, painted = 0, wrong = 0;
        capture_stdout([&] {
            view3d(c.eye[0], c.eye[1], c.eye[2], "ABS");
            vfoc3d(c.focus[0], c.focus[1], c.focus[2], "ABS");
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
            nograf();
            graf(0, 10, 0, 2, 0, 10, 0, 2);
            recfll(c.x, c.y, c.w, c.h, kGreen);
            qqvrdr(s, pixels.data(), 0, 0, kWidth, kHeight, 1);
            // Whether the box paints each pixel: the plot point under it
            // lies on the page, and on the plane in front of the eye within
            // the box.
            const PlaneMap map(s);
            const double r = s->dev_resolution;
            std::vector<char> inside(static_cast<std::size_t>(kWidth) * kHeight);
            for (int v = 0; v < kHeight; ++v)
                for (int u = 0; u < kWidth; ++u) {
                    const double px = u / r, py = v / r;
                    double x, y;
                    inside[static_cast<std::size_t>(v) * kWidth + u] =
                        px <= s->page_width && py <= s->page_height && map.back(px, py, &x, &y) && x >= c.x &&
                        x <= c.x + c.w - 1 && y >= c.y && y <= c.y + c.h - 1;
                }
            const auto in = [&](int u, int v) { return inside[static_cast<std::size_t>(v) * kWidth + u] != 0; };
            for (int v = 1; v + 1 < kHeight; ++v)
                for (int u = 1; u + 1 < kWidth; ++u) {
                    const uint8_t *p = pixels.data() + 3 * (static_cast<std::size_t>(v) * kWidth + u);
                    const bool green = p[0] == 0 && p[1] == 255 && p[2] == 0;
                    expected += in(u, v);
                    painted += green;
                    bool edge = false;
                    for (int k = 0; k < 9 && !edge; ++k) edge = in(u + k % 3 - 1, v + k / 3 - 1) != in(u, v);
                    wrong += !edge && green != in(u, v);
                }
            endgrf();
            grffin();
            endgrf();
        });
        end_image_plot();
        EXPECT_EQ(wrong, 0) << expected << " pixels of the box show, " << painted << " painted";
        if (c.shows) {
            EXPECT_GT(expected, 1000);
        } else {
            EXPECT_EQ(painted, 0);
        }
    }
}

// ---- Filled characters ----------------------------------------------------------------

TEST(FilledCharacters, VerticalLinesFillTheOutlineWithItsHoles)
{
    // An outline as the vector fonts collect it: the outer contour, the
    // inner one, and the bridge back to the end of the outer contour.
    const std::vector<double> x = {1000, 1100, 1100, 1000, 1000, 1030, 1030, 1070, 1070, 1030, 1000};
    const std::vector<double> y = {500, 500, 700, 700, 500, 550, 650, 650, 550, 550, 500};
    for (int shaded : {0, 1}) {
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            s->text_shaded_chars = shaded;
            shdpat(6); // grouped lines: the characters do not care
            for (size_t i = 0; i < x.size(); ++i) {
                s->text_shade_x[i] = x[i];
                s->text_shade_y[i] = y[i];
            }
            shdfll(s, static_cast<int>(x.size()));
        });
        ASSERT_TRUE(d.ok) << d.error;
        if (shaded == 0) {
            EXPECT_TRUE(d.polylines.empty());
            continue;
        }
        // Turned back by 90 degrees the lines are horizontal scan lines.
        std::vector<Segment> segs;
        for (const MetaPolyline &p : d.polylines) {
            ASSERT_EQ(p.points.size(), 2u);
            EXPECT_NEAR(p.points[0].x, p.points[1].x, 0.001);
            segs.push_back({-p.points[0].x, p.points[0].y, p.points[1].y});
        }
        HatchCase c;
        c.begin("glyph", 0.01);
        std::vector<double> tx, ty;
        for (size_t i = 0; i < x.size(); ++i) {
            tx.push_back(y[i]);
            ty.push_back(-x[i]);
        }
        c.ring({tx.begin(), tx.begin() + 5}, {ty.begin(), ty.begin() + 5});
        c.ring({tx.begin() + 5, tx.begin() + 10}, {ty.begin() + 5, ty.begin() + 10});
        c.line("grid %.17g", 0.99999f);
        c.segments(segs);
        EXPECT_GT(segs.size(), 130u);
        expect_reference_ok(c);
    }
}

// ---- polclp ----------------------------------------------------------------------------

TEST(Polclp, ClipsAgainstOneEdge)
{
    record_at_level(1);
    const double x[4] = {0, 2, 2, 0}, y[4] = {0, 0, 2, 2};
    double xo[8], yo[8];
    ASSERT_EQ(polclp(x, y, 4, xo, yo, 8, 1.0, "LEFT"), 4);
    const double want_x[4] = {1, 2, 2, 1}, want_y[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(xo[i], want_x[i]);
        EXPECT_EQ(yo[i], want_y[i]);
    }
    EXPECT_EQ(polclp(x, y, 4, xo, yo, 8, 1.5, "top"), 4);
    const double top_x[4] = {0, 0, 2, 2}, top_y[4] = {1.5, 0, 0, 1.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(xo[i], top_x[i]);
        EXPECT_EQ(yo[i], top_y[i]);
    }
    EXPECT_EQ(polclp(x, y, 4, xo, yo, 8, 5, "BOTT"), 0);
    EXPECT_EQ(polclp(x, y, 4, xo, yo, 8, 5, "RIGH"), 4);
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(polclp(x, y, 4, xo, yo, 8, 1, "MIDD"), 0); }),
              " <<<< Warning 2: Incorrect parameter in polclp!   (MIDD)\n");
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(polclp(x, y, 0, xo, yo, 8, 1, "LEFT"), 0); }),
              " <<<< Warning 2: Incorrect parameter in polclp!\n");
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(polclp(x, y, 4, xo, yo, 0, 1, "LEFT"), 0); }),
              " <<<< Warning 2: Incorrect parameter in polclp!\n");
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(polclp(x, y, 4, xo, yo, 3, 1, "LEFT"), 0); }),
              " <<<< Warning 112: Too many points in polclp!\n");
    // Allowed before a plot.
    PlotState *s = record_at_level(0);
    EXPECT_EQ(polclp(x, y, 4, xo, yo, 8, 1.0, "RIGH"), 4);
    s->plot_level = 1;
}

TEST(Polclp, AgreesWithAHalfPlaneIntersection)
{
    if (!have_shapely()) GTEST_SKIP() << "python3 with shapely is not available";
    record_at_level(1);
    std::mt19937 rng(3700);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string input;
    int count = 0;
    const char *edges[4] = {"TOP", "LEFT", "BOTT", "RIGH"};
    for (int i = 0; i < 200; ++i) {
        std::vector<double> x, y;
        star(rng, 0, 0, 2, 10, 3 + i % 13, x, y);
        const int e = i % 4;
        const double value = -9 + 18 * unit(rng);
        const int n = static_cast<int>(x.size());
        std::vector<double> xo(3 * n), yo(3 * n);
        const int m = polclp(x.data(), y.data(), n, xo.data(), yo.data(), 3 * n, value, edges[e]);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.17g %d", edges[e], value, n);
        input += buf;
        for (int k = 0; k < n; ++k) {
            std::snprintf(buf, sizeof buf, " %.17g %.17g", x[k], y[k]);
            input += buf;
        }
        input += " " + std::to_string(m);
        for (int k = 0; k < m; ++k) {
            std::snprintf(buf, sizeof buf, " %.17g %.17g", xo[k], yo[k]);
            input += buf;
        }
        input += "\n";
        ++count;
    }
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/polclp.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(input.c_str(), f);
    std::fclose(f);
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference("tests/kernel/polclp_reference.py", "'" + path + "'", lines));
    std::remove(path.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(static_cast<int>(lines.size()), count);
    for (const std::string &l : lines) EXPECT_EQ(l, "ok");
}

// ---- trifll, triflc, recfll -----------------------------------------------------------

TEST(AreaRoutines, TrifllFillsSolidAndKeepsThePattern)
{
    for (int bottom : {0, 1}) {
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            shdpat(3);
            s->page_origin_bottom = static_cast<uint8_t>(bottom);
            const double x[3] = {100, 300, 200}, y[3] = {100, 100, 300};
            trifll(x, y);
            std::printf("%d %d\n", getpat(), s->pattern_kind);
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, "3 1\n");
        // The outline of the solid fill, then its hatch lines.
        ASSERT_GT(d.polylines.size(), 150u);
        const std::vector<MetaPoint> &outline = d.polylines[0].points;
        ASSERT_EQ(outline.size(), 4u);
        const double y0 = bottom ? 2099 - 100 : 100, y2 = bottom ? 2099 - 300 : 300;
        EXPECT_NEAR(outline[0].x, 100, 0.01);
        EXPECT_NEAR(outline[0].y, y0, 0.01);
        EXPECT_NEAR(outline[2].x, 200, 0.01);
        EXPECT_NEAR(outline[2].y, y2, 0.01);
    }
}

TEST(AreaRoutines, TriflcTakesWholeTrianglesOnPixelDevices)
{
    // File formats without pixels refuse.
    for (int device : {201, 211, 221, 401, 701, 801, 802}) {
        TextPlot plot(device, 1.0);
        const std::string before = plot.text();
        const double x[3] = {0, 10, 0}, y[3] = {0, 0, 10};
        const int colours[3] = {1, 2, 3};
        EXPECT_EQ(capture_stdout([&] { triflc(x, y, colours, 3); }),
                  " <<<< Warning 40: File format and output device are incompatible in triflc!\n")
            << device;
        EXPECT_EQ(plot.text(), before) << device;
    }
    // Seven points make two triangles; the seventh point is never read
    // beyond (the arrays are exactly as long as n).
    TextPlot plot(501, 1.0);
    PlotState *s = plot.state();
    s->colour_current = 7;
    // The page raster of the z-buffer takes its size from the plot's factor.
    s->zbuf_resolution_factor = 1.5;
    std::vector<double> x = {100, 200, 100, 300, 400, 300, 500};
    std::vector<double> y = {100, 100, 200, 100, 100, 200, 500};
    std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7};
    for (int n : {7, 8, 9}) {
        x.resize(n, 600);
        y.resize(n, 600);
        colours.resize(n, 9);
        x.shrink_to_fit();
        y.shrink_to_fit();
        colours.shrink_to_fit();
        EXPECT_TRUE(capture_stdout([&] { triflc(x.data(), y.data(), colours.data(), n); }).empty());
        EXPECT_EQ(s->colour_current, 7);
        EXPECT_EQ(s->image_full_area_plot, 0);
    }
}

TEST(AreaRoutines, RecfllFillsAndKeepsTheColour)
{
    for (int bottom : {0, 1}) {
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            qqsclr(s, 5);
            s->page_origin_bottom = static_cast<uint8_t>(bottom);
            recfll(100, 200, 50, 20, 9);
            std::printf("%d\n", s->colour_current);
        });
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.out, "5\n");
        ASSERT_FALSE(d.polylines.empty());
        const double top = bottom ? 2099 - 200 : 200;
        for (const MetaPolyline &p : d.polylines) {
            EXPECT_EQ(p.colour, 9);
            for (const MetaPoint &q : p.points) {
                EXPECT_GE(q.x, 100 - 0.01);
                EXPECT_LE(q.x, 149 + 0.01);
                EXPECT_GE(q.y, top - 0.01);
                EXPECT_LE(q.y, top + 19 + 0.01);
            }
        }
        ASSERT_GE(d.colours.size(), 2u);
        EXPECT_EQ(d.colours.back(), 5);
    }
}

} // namespace
