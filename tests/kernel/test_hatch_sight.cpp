// The hatch fill of the area seam where the page shows an area small: a tall
// page that the device draws a few hundred lines high, and a 3D plane seen
// edge-on. The work follows the lines of the device, not the size of the
// area or the spacing that made it, and what shows looks as every line
// would make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_dashes.h"
#include "kernel/hatch_sight.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/seam_shapes.h"
#include "support/plot_cost.h"
#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

// The Vectors figure of the end-of-plot protocol in out, or -1.
long vectors_in(const std::string &out)
{
    const size_t at = out.find("Vectors :");
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 9, nullptr, 10);
}

// Text backgrounds of fixspc(spacing): a name turned upright in the middle
// of a page 2^30 plot units high, whose background runs along the page.
void turned_name_on_a_tall_page(double spacing)
{
    txtbgd(3);
    fixspc(spacing);
    angle(90);
    messag("f(t)", 10, 1 << 29);
}

// The same behind the labels and names of an axis system on the floor of a
// 3D box, with the eye at the floor's height: the floor is seen edge-on,
// and all its hatch lines fall on one line of the page.
void axis_system_on_an_edge_on_plane(double spacing)
{
    view3d(2, -2.5, -1, "ABS");
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    name("f(t)", "Y");
    txtbgd(3);
    fixspc(spacing);
    graf(0, 10, 0, 2, 0, 10, 0, 2);
    endgrf();
    grffin();
    endgrf();
}

struct Shown {
    const char *what;
    bool tall;
    void (*draw)(double spacing);
};

TEST(HatchSight, WorkFollowsTheLinesOfTheDeviceNotTheAreaOrTheSpacing)
{
    const Shown shown[] = {{"tall page", true, turned_name_on_a_tall_page},
                           {"edge-on plane", false, axis_system_on_an_edge_on_plane}};
    for (const Shown &c : shown)
        for (const char *device : {"SVG", "PS", "PDF", "PNG"})
            for (const double spacing : {1e5, 1e6, 1e300}) {
                SCOPED_TRACE(std::string(c.what) + " " + device + " " + std::to_string(spacing));
                const ChildResult r = run_in_tempdir_forked([&c, device, spacing] {
                    // Not a time limit: a fill of a billion lines is ended
                    // here, and shows as the case's failure.
                    alarm(120);
                    if (c.tall) page(36, 1 << 30);
                    metafl(device);
                    setfil("plot.out");
                    vxlini();
                    // The lines of the device across the longer page side.
                    const PlotState *s = qqgglb();
                    const double lines = std::max(s->page_width, s->page_height) * s->dev_resolution /
                                         vx_grain(vx_ops(s));
                    c.draw(spacing);
                    vxlfin();
                    std::printf("lines %.0f bytes %ju\n", lines, static_cast<uintmax_t>(fs::file_size("plot.out")));
                    return 0;
                });
                EXPECT_EQ(r.signal, 0) << r.out;
                EXPECT_EQ(r.exit_code, 0) << r.out;
                if (r.signal != 0 || r.exit_code != 0) continue;
                double lines = 0;
                uintmax_t bytes = 0;
                const size_t at = r.out.rfind("lines ");
                ASSERT_NE(at, std::string::npos) << r.out;
                ASSERT_EQ(std::sscanf(r.out.c_str() + at, "lines %lf bytes %ju", &lines, &bytes), 2) << r.out;
                // The axis system and the texts take about a thousand
                // strokes; the backgrounds add at most a few per line of the
                // device.
                const long strokes = vectors_in(r.out);
                ASSERT_GE(strokes, 0) << r.out;
                EXPECT_LE(strokes, 2000 + 2 * lines);
                EXPECT_LE(bytes, 1u << 20);
            }
}

// A triangle hatched on a page of 2^20 plot units each way, in an axis
// system; with `infinite` its top vertex lies at an infinite user value.
void triangle_on_a_huge_page(int kind, bool infinite, double factor)
{
    page(1 << 20, 1 << 20);
    vxlini();
    errmod("PROT", "OFF");
    if (infinite) nochek();
    graf(0, 10, 0, 2, 0, 10, 0, 2);
    shdfac(factor);
    mypat(45, kind, 5, 0);
    const double x[3] = {1, 9, 5}, y[3] = {1, 1, infinite ? HUGE_VAL : 9};
    rlarea(x, y, 3);
    endgrf();
}

// A triangle across a quarter of a page of the default size, hatched at
// 30 degrees; on a 3D plane, the floor of a box.
void triangle_on_the_page(int kind, double factor, bool plane)
{
    vxlini();
    errmod("PROT", "OFF");
    if (plane) floor_of_a_box(true);
    shdfac(factor);
    mypat(30, kind, 3, 0);
    int x[3] = {200, 1400, 700}, y[3] = {1900, 1800, 1050};
    areaf(x, y, 3);
    if (plane) floor_of_a_box(false);
}

TEST(HatchSight, DashedLinesCostWhatTheDeviceShows)
{
    // Dashed hatch lines closer than the device can tell apart paint
    // together what they paint on its lines, and cost what those show, not
    // what the spacing makes: walked line by line and dash by dash, a
    // triangle at a ten-thousandth of the spacing wrote a gigabyte of
    // PostScript, and the dashes of a page of 2^20 plot units (a hundredth
    // of a line of the device) hundreds of megabytes (gigabytes to an
    // infinite vertex). Each kind's strokes are held to a few per line of
    // the device, its file to a few megabytes; a longer one ends the child.
    struct Place {
        const char *what;
        void (*fill)(int kind, double factor);
        std::vector<double> factors;
    };
    const Place places[] = {
        {"huge page", [](int kind, double factor) { triangle_on_a_huge_page(kind, false, factor); },
         {1.0, 0.01, 1e-4, 1e-9, 1e-300}},
        {"huge page, infinite vertex", [](int kind, double factor) { triangle_on_a_huge_page(kind, true, factor); },
         {1.0}},
        {"page", [](int kind, double factor) { triangle_on_the_page(kind, factor, false); }, {1e-4, 1e-9, 1e-300}},
        {"3D plane", [](int kind, double factor) { triangle_on_the_page(kind, factor, true); }, {1e-4, 1e-9, 1e-300}},
    };
    for (const char *device : {"PS", "SVG", "PDF", "PNG"})
        for (const Place &place : places)
            for (const double factor : place.factors) {
                SCOPED_TRACE(std::string(device) + " " + place.what + " factor " + std::to_string(factor));
                const ChildResult r = run_cost_bounded([device, &place, factor] {
                    for (const int kind : {5, 6, 7}) {
                        metafl(device);
                        setfil("plot.out");
                        filmod("DELE");
                        place.fill(kind, factor);
                        finish_printing_cost("kind " + std::to_string(kind), "plot.out");
                    }
                    return 0;
                });
                EXPECT_EQ(r.signal, 0) << r.out;
                EXPECT_EQ(r.exit_code, 0) << r.out;
                for (const int kind : {5, 6, 7}) {
                    PlotCost cost;
                    ASSERT_TRUE(printed_cost(r.out, "kind " + std::to_string(kind), &cost)) << r.out;
                    EXPECT_LE(cost.bytes, 4u << 20) << "kind " << kind;
                    EXPECT_LE(cost.strokes, 16 * cost.lines) << "kind " << kind;
                }
            }
}

TEST(HatchSight, PhaseBinsHoldThePhasesOfEveryLine)
{
    // The phases in which the lines of a run start their dashes, c + a g +
    // b g (g - 1) / 2 modulo the period, placed into bins without visiting
    // every line: against a visit of every line, no line's bin is missed
    // (until every bin is hit), and what a bin holds (its lowest to its
    // highest phase) lies nowhere farther than a bin from a line's phase.
    // Slow sweeps near whole periods and near halves and thirds of one,
    // where arcs stand for many lines, and fast ones; a few lines and many.
    uint64_t seed = 12345;
    const auto uniform = [&seed] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    const double period = 21.0;
    for (int trial = 0; trial < 60; ++trial) {
        VxPhaseBins bins;
        ASSERT_TRUE(vx_phase_bins_open(&bins, period, 0.5 + 2.0 * uniform(), 1));
        const double near[] = {0.0, period / 2.0, period / 3.0, 2.0 * period / 3.0, 0.37 * period};
        const double a = 7.0 * period + near[trial % 5] + (uniform() - 0.5) * std::pow(10.0, -1.0 - 6.0 * uniform());
        const double count = std::floor(std::pow(10.0, 1.0 + 4.0 * uniform()));
        // The lengths change by a few bins over the run, as between two
        // vertices on one line of the device, by many, or not at all.
        const double drift = trial % 4 == 0 ? 0.0 : trial % 2 == 0 ? 10.0 : 300.0;
        const double b = (uniform() - 0.5) * drift * bins.bin / count;
        const double c = period * uniform();
        const double first = trial % 3 == 0 ? std::floor(1000.0 * uniform()) : 0.0;
        vx_phase_hits(&bins, c, a, b, first, count);
        std::vector<double> phases;
        for (double g = first; g < first + count; g += 1.0) {
            const double o = std::fmod(c + a * g + b * (g * (g - 1.0) / 2.0), period);
            phases.push_back(o < 0.0 ? o + period : o);
        }
        std::sort(phases.begin(), phases.end());
        // The distance from z to the nearest line's phase, round the period.
        const auto apart = [&](double z) {
            const auto at = std::lower_bound(phases.begin(), phases.end(), z);
            const double above = at == phases.end() ? phases.front() + period : *at;
            const double below = at == phases.begin() ? phases.back() - period : *(at - 1);
            return std::min(above - z, z - below);
        };
        SCOPED_TRACE("a " + std::to_string(a) + " b " + std::to_string(b) + " lines " + std::to_string(count));
        for (int i = 0; i < bins.count; ++i) {
            if (!(bins.lo[i] <= bins.hi[i])) {
                if (bins.hit < bins.count) EXPECT_GT(apart((i + 0.5) * bins.bin), 0.5 * bins.bin) << "bin " << i;
                continue;
            }
            for (double z = bins.lo[i]; z < bins.hi[i] + bins.bin / 8.0; z += bins.bin / 8.0)
                EXPECT_LE(apart(std::min(z, bins.hi[i])), 1.001 * bins.bin) << "bin " << i;
        }
        vx_phase_bins_close(&bins);
    }
}

// ---- What shows -------------------------------------------------------------------

// The raster with every line sent: the line buffer flushed, then the
// raster's own.
std::vector<uint8_t> raster_pixels(PlotState *s)
{
    qqstrk(s);
    const WindowRecord *w = s->win_record;
    qqFlushBuffer(s->win_record, 0);
    const size_t n = static_cast<size_t>(w->dev_bytes_per_row) * w->dev_pixel_height;
    return std::vector<uint8_t>(w->dev_pixels, w->dev_pixels + n);
}

// The hatch fill of the area seam as it would be with every hatch line
// drawn: its passes, each through gkwfa, which draws every scan line. The
// polygon is in plot coordinates without origin.
void every_line(PlotState *s, std::vector<double> x, std::vector<double> y)
{
    const int n = static_cast<int>(x.size());
    std::vector<int> links(n + 20), xlinks(112);
    double xs[100];
    const int style[8] = {0, 0, 0, 0, 0, 6, 5, 4};
    const int saved_style = s->line_style, saved_count = s->line_dash_count;
    int saved[10];
    std::memcpy(saved, s->line_dash_pattern, sizeof saved);
    vx_set_line_style(s, style[s->pattern_kind]);
    // The polygon turned in place as the seam turns it, and back between
    // the passes.
    int angle = s->pattern_angle;
    for (int pass = 1; pass <= 2; ++pass) {
        s->pattern_fill_rotated = angle;
        const double r = angle * s->coord_deg_to_rad;
        s->pattern_sin = std::sin(r);
        s->pattern_cos = std::cos(r);
        if (angle != 0) trfro2(x.data(), y.data(), n, s->pattern_sin, s->pattern_cos);
        gkwfa(s, n, x.data(), y.data(), s->pattern_hatch_spacing, links.data(), 100, xs, xlinks.data(), dlinef);
        if (s->pattern_cross != 1) break;
        if (angle != 0) trfro2(x.data(), y.data(), n, -s->pattern_sin, s->pattern_cos);
        // The crossing family, as the seam turns it.
        const int a = s->pattern_angle;
        angle = a <= 89 ? a + 90 : (180 - a == a ? 0 : 180 - a);
    }
    vx_set_dash_pattern(s, saved, saved_count);
    s->line_style = saved_style;
}

struct Fill {
    int kind, density;
};

// The pictures of a hatch fill that differ: the case, and how many pixels.
std::string pixels_apart(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, const char *what)
{
    long differ = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) differ += a[k] != b[k];
    return differ == 0 && a.size() == b.size() ? "" : std::string(what) + ": " + std::to_string(differ) + " pixels\n";
}

// Inked pixels of a dashed fill's picture against every line's: within 1%
// of every line's, and a pixel at each end of each line of the device
// across the inked box (`ends`, its width and height), where the last dash
// of a line decides it.
bool same_share(long merged, long every, long ends) { return std::labs(merged - every) <= every / 100 + ends; }

// A dashed fill's picture (merged) against every line's: the dashes of
// lines on one device line start in phases of their own, and where a dash
// ends depends on where within a pixel its ends fall, so the pixels may
// differ; but the picture inks no pixel farther than one from a pixel that
// every line inks, and the same share of the area (same_share). So too a
// fill of lines closer than a thousand to a pixel against one of lines a
// thousand to a pixel.
std::string ink_apart(const std::vector<uint8_t> &merged, const std::vector<uint8_t> &every, const WindowRecord *w,
                      const char *what)
{
    const int width = w->dev_pixel_width, height = w->dev_pixel_height, row = w->dev_bytes_per_row;
    const auto inked = [&](const std::vector<uint8_t> &p, int x, int y) { return p[y * row + x] != 0; };
    long ink[2] = {0, 0}, stray = 0;
    int x_lo = width, x_hi = -1, y_lo = height, y_hi = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ink[0] += inked(merged, x, y);
            if (inked(every, x, y)) {
                ++ink[1];
                x_lo = std::min(x_lo, x);
                x_hi = std::max(x_hi, x);
                y_lo = std::min(y_lo, y);
                y_hi = std::max(y_hi, y);
            }
            if (!inked(merged, x, y)) continue;
            bool near = false;
            for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1) && !near; ++v)
                for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1) && !near; ++u)
                    near = inked(every, u, v);
            stray += near ? 0 : 1;
        }
    const long ends = x_hi >= x_lo ? (x_hi - x_lo + 1) + (y_hi - y_lo + 1) : 0;
    if (stray == 0 && same_share(ink[0], ink[1], ends)) return "";
    return std::string(what) + ": inked " + std::to_string(ink[0]) + " of " + std::to_string(ink[1]) + ", " +
           std::to_string(stray) + " apart\n";
}

TEST(HatchSight, LinesOnOneDeviceLinePaintWhatAllOfThemPaint)
{
    // A concave pentagon hatched by the area seam on the raster, where its
    // lines crowd the pixels (up to about 1200 lines a pixel), against the
    // same with every line drawn, for every kind of pattern (single,
    // grouped, dashed, crossed), density, angle, density factor and size of
    // the picture, flat and on a 3D plane. Solid lines paint the same
    // pixels, and the crowded solid fills draw a fraction of their lines.
    // Dashed lines (kinds 6 and 7 grouped as kind 4 left them), a hundred
    // to a pixel, ink what ink_apart allows; and so in a square whose lines
    // are a whole number of periods of kinds 5 and 6 long, where all lines
    // start their dashes in one phase and their marks leave the same gaps.
    const Fill fills[] = {{1, 0}, {1, 3}, {1, 9}, {2, 3}, {3, 1}, {4, 0}, {4, 3}, {4, 9}, {5, 0}, {6, 3}, {7, 9}};
    // Each window with the density factors that crowd its pixels with
    // solid lines: a pixel is 25 and 10 plot units.
    struct Window {
        int width, height;
        double factors[2];
    };
    const Window windows[] = {{120, 85, {1.0, 0.1}}, {300, 212, {0.1, 0.02}}};
    // Angles of the first family, and whether a crossing one follows (at
    // 120 and at 0 degrees).
    const int passes[][2] = {{0, 0}, {30, 0}, {135, 0}, {30, 1}, {90, 1}};
    struct Shape {
        std::vector<double> x, y;
        bool square;
    };
    const Shape shapes[] = {{{900, 1450, 1320, 1170, 1000}, {700, 760, 1220, 900, 1190}, false},
                            {{1000, 1420, 1420, 1000}, {700, 700, 1120, 1120}, true}};
    const ChildResult r = run_in_tempdir_child([&] {
        std::string failed;
        long strokes[2] = {0, 0}; // of the solid fills: merged, every line
        for (const auto &w : windows)
            for (const bool plane : {false, true}) {
                metafl("VIRT");
                winsiz(w.width, w.height);
                vxlini();
                errmod("PROT", "OFF");
                if (plane) floor_of_a_box(true);
                PlotState *s = qqgglb();
                for (const Fill &f : fills)
                    for (const Shape &shape : shapes)
                        for (const auto &pass : passes)
                            for (int i_factor = 0; i_factor < 2; ++i_factor) {
                                // Dashed lines: a hundred a pixel (of the
                                // flat picture).
                                const bool square_case = f.kind >= 5 && pass[0] % 90 == 0;
                                if ((f.kind >= 5 && i_factor == 1) || (shape.square && !square_case)) continue;
                                const double pixel = 2970.0 / w.width, spacing = 5.0 * f.density + 1.9999;
                                const double factor = f.kind < 5 ? w.factors[i_factor] : pixel / (100.0 * spacing);
                                shdfac(factor);
                                mypat(pass[0], f.kind, f.density, pass[1]);
                                std::vector<uint8_t> pictures[2];
                                for (int i = 0; i < 2; ++i) {
                                    erase();
                                    const int before = s->dev_vector_count;
                                    std::vector<double> u = shape.x, v = shape.y;
                                    if (i == 0)
                                        dareaf_hatch(s, u.data(), v.data(), static_cast<int>(u.size()));
                                    else
                                        every_line(s, u, v);
                                    if (f.kind < 5) strokes[i] += s->dev_vector_count - before;
                                    pictures[i] = raster_pixels(s);
                                }
                                char what[160];
                                std::snprintf(what, sizeof what,
                                              "%dx%d%s%s kind %d density %d angle %d cross %d factor %g", w.width,
                                              w.height, plane ? " plane" : "", shape.square ? " square" : "", f.kind,
                                              f.density, pass[0], pass[1], factor);
                                failed += f.kind < 5 ? pixels_apart(pictures[0], pictures[1], what)
                                                     : ink_apart(pictures[0], pictures[1], s->win_record, what);
                                if (std::count(pictures[1].begin(), pictures[1].end(), 0) ==
                                    static_cast<long>(pictures[1].size()))
                                    failed += std::string(what) + ": nothing drawn\n";
                            }
                if (plane) floor_of_a_box(false);
                vxlfin();
            }
        std::printf("%sstrokes of solid fills %ld of %ld\n", failed.c_str(), strokes[0], strokes[1]);
        return failed.empty() && strokes[0] * 4 < strokes[1] ? 0 : 1;
    });
    EXPECT_EQ(r.signal, 0) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// Rings of points (x, y, x, y, ...): a ring in a ring around a ring, two
// rings whose edges cross, and a concave ring with a triangle.
using Rings = std::vector<std::vector<double>>;
const Rings kSeveralRings[] = {
    {{900, 700, 1400, 720, 1380, 1200, 880, 1180},
     {1000, 800, 1280, 810, 1290, 1090, 990, 1080},
     {1100, 900, 1190, 910, 1150, 1000}},
    {{900, 700, 1300, 760, 1000, 1150}, {950, 1180, 1450, 1100, 1050, 720}},
    {{900, 700, 1450, 760, 1320, 1220, 1170, 900, 1000, 1190}, {1350, 650, 1460, 700, 1380, 760}},
};

// The rings filled together (gkwfa2), each turned by `angle` degrees about
// the point (1100, 950), as a text angle turns a character's outlines; with
// `every`, every scan line drawn.
void fill_several(PlotState *s, int mode, const Rings &rings, int angle, double spacing, bool every)
{
    std::vector<double> x, y;
    std::vector<int> counts;
    const double r = angle * s->coord_deg_to_rad;
    for (const auto &ring : rings) {
        for (size_t i = 0; i + 1 < ring.size(); i += 2) {
            const double u = ring[i] - 1100, v = ring[i + 1] - 950;
            x.push_back(1100 + u * std::cos(r) + v * std::sin(r));
            y.push_back(950 - u * std::sin(r) + v * std::cos(r));
        }
        counts.push_back(static_cast<int>(ring.size() / 2));
    }
    const int nmax = 200;
    std::vector<int> links(x.size() + 2 * rings.size()), xlinks(nmax + 2);
    std::vector<double> xs(nmax);
    const int npoly = static_cast<int>(rings.size()), size = static_cast<int>(links.size());
    vx_hatch_every_line(every);
    gkwfa2(s, mode, x.data(), y.data(), counts.data(), npoly, spacing, links.data(), size, nmax, xs.data(),
           xlinks.data());
    vx_hatch_every_line(false);
}

TEST(HatchSight, SeveralPolygonsOnOneDeviceLinePaintWhatAllOfThemPaint)
{
    // Polygons filled together by the even-odd rule, as shaded characters
    // and map shadings fill them, on the raster where their scan lines
    // crowd the pixels (20 and 100 lines a pixel), against the same with
    // every line drawn: the same pixels, for a ring in a ring around a
    // ring, two rings whose edges cross, and a concave ring with a
    // triangle; upright, turned, and under a plot transformation; the
    // polygons (mode 0) and their complement in an axis system (mode 1),
    // on a map whose outline is an ellipse too; on pictures of two sizes.
    // The crowded fills draw a fraction of their lines. Lines too close for
    // their numbers (1e300 a pixel) paint what a thousand a pixel paint, to
    // a pixel where their ends fall within a thousandth of one from the
    // edge of a pixel (ink_apart).
    struct Turn {
        int angle;
        bool transformed; // trfrot about the picture's middle
    };
    const Turn turns[] = {{0, false}, {30, false}, {135, false}, {0, true}};
    struct Window {
        int width, height;
    };
    const Window windows[] = {{120, 85}, {300, 212}};
    const ChildResult r = run_in_tempdir_child([&] {
        std::string failed;
        long strokes[2] = {0, 0}; // merged, every line
        for (const auto &w : windows)
            for (const char *map : {"", "CYLI", "MOLL"}) {
                metafl("VIRT");
                winsiz(w.width, w.height);
                vxlini();
                errmod("PROT", "OFF");
                if (*map != 0) {
                    // The axis system around the polygons: a map, or (with
                    // CYLI) any axis system, whose outline is its box.
                    axspos(700, 1350);
                    axslen(900, 800);
                    nograf();
                    projct(map);
                    grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
                }
                PlotState *s = qqgglb();
                const double pixel = 2970.0 / w.width;
                for (const Rings &shape : kSeveralRings)
                    for (const Turn &turn : turns)
                        for (const double per_pixel : {20.0, 100.0, 1e300}) {
                            // Lines too close for their numbers, upright,
                            // against every line a thousand to a pixel.
                            if (per_pixel > 1000.0 && (turn.angle != 0 || turn.transformed)) continue;
                            if (turn.transformed) trfrot(25, 1485, 1050);
                            std::vector<uint8_t> pictures[2];
                            for (int i = 0; i < 2; ++i) {
                                const int before = s->dev_vector_count;
                                erase();
                                const double spacing = pixel / (i == 0 ? per_pixel : std::min(per_pixel, 1000.0));
                                fill_several(s, *map != 0 ? 1 : 0, shape, turn.angle, spacing, i == 1);
                                strokes[i] += s->dev_vector_count - before;
                                pictures[i] = raster_pixels(s);
                            }
                            if (turn.transformed) trfres();
                            char what[160];
                            std::snprintf(what, sizeof what, "%dx%d mode %d%s%s shape %d angle %d%s, %g a pixel",
                                          w.width, w.height, *map != 0 ? 1 : 0, *map != 0 ? " " : "", map,
                                          static_cast<int>(&shape - kSeveralRings), turn.angle,
                                          turn.transformed ? " transformed" : "", per_pixel);
                            failed += per_pixel < 1000.0 ? pixels_apart(pictures[0], pictures[1], what)
                                                         : ink_apart(pictures[0], pictures[1], s->win_record, what);
                            if (std::count(pictures[1].begin(), pictures[1].end(), 0) ==
                                static_cast<long>(pictures[1].size()))
                                failed += std::string(what) + ": nothing drawn\n";
                        }
                if (*map != 0) endgrf();
                vxlfin();
            }
        std::printf("%sstrokes %ld of %ld\n", failed.c_str(), strokes[0], strokes[1]);
        return failed.empty() && strokes[0] * 4 < strokes[1] ? 0 : 1;
    });
    EXPECT_EQ(r.signal, 0) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(HatchSight, LinesTooCloseToNumberPaintWhatCrowdedLinesPaint)
{
    // Lines whose numbers pass what a double holds whole (density factors
    // of 1e-14 and below on a fill of the page) paint what lines a
    // thousand to a pixel paint, for single, grouped and dashed kinds, at
    // an angle and crossed, flat and on a 3D plane: the fill is not lost.
    // On the plane, whose lines come closer towards the horizon, against
    // lines at a factor of 1e-9, and to within what merged lines on a plane
    // paint (ink_apart) where flat solid lines paint the same pixels.
    const Fill fills[] = {{1, 3}, {4, 3}, {5, 3}, {6, 3}};
    const int passes[][2] = {{0, 0}, {30, 0}, {30, 1}};
    const double factors[] = {1e-14, 1e-20, 1e-300};
    const std::vector<double> shape_x = {900, 1450, 1320, 1170, 1000}, shape_y = {700, 760, 1220, 900, 1190};
    const ChildResult r = run_in_tempdir_child([&] {
        std::string failed;
        metafl("VIRT");
        winsiz(300, 212);
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        for (const bool plane : {false, true}) {
            if (plane) floor_of_a_box(true);
            for (const Fill &f : fills)
                for (const auto &pass : passes) {
                    std::vector<uint8_t> crowded;
                    for (int i = -1; i < 3; ++i) {
                        const double spacing = 5.0 * f.density + 1.9999;
                        // A thousand lines to a pixel of 10 plot units.
                        const double reference = plane ? 1e-9 : 10.0 / (1000.0 * spacing);
                        shdfac(i < 0 ? reference : factors[i]);
                        mypat(pass[0], f.kind, f.density, pass[1]);
                        erase();
                        std::vector<double> u = shape_x, v = shape_y;
                        dareaf_hatch(s, u.data(), v.data(), static_cast<int>(u.size()));
                        std::vector<uint8_t> picture = raster_pixels(s);
                        if (i < 0) {
                            crowded = std::move(picture);
                            continue;
                        }
                        char what[120];
                        std::snprintf(what, sizeof what, "%skind %d angle %d cross %d factor %g",
                                      plane ? "plane " : "", f.kind, pass[0], pass[1], factors[i]);
                        failed += f.kind < 5 && !plane ? pixels_apart(picture, crowded, what)
                                                       : ink_apart(picture, crowded, s->win_record, what);
                        if (std::count(picture.begin(), picture.end(), 0) == static_cast<long>(picture.size()))
                            failed += std::string(what) + ": nothing drawn\n";
                    }
                }
            if (plane) floor_of_a_box(false);
        }
        vxlfin();
        std::printf("%s", failed.c_str());
        return failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.signal, 0) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// Painted pixels (not nearly white) of a rendered page that have no painted
// pixel within `reach` pixels on the other page.
long painted_apart(const Picture &a, const Picture &b, int reach)
{
    const auto painted = [](const Picture &p, int x, int y) {
        const unsigned char *c = p.at(x, y);
        return c[0] < 200 || c[1] < 200 || c[2] < 200;
    };
    long apart = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!painted(a, x, y)) continue;
            bool near = false;
            for (int v = std::max(0, y - reach); v <= std::min(b.height - 1, y + reach) && !near; ++v)
                for (int u = std::max(0, x - reach); u <= std::min(b.width - 1, x + reach) && !near; ++u)
                    near = painted(b, u, v);
            apart += near ? 0 : 1;
        }
    return apart;
}

// The width and the height of the box of a rendered page's painted pixels.
long painted_box(const Picture &p)
{
    int x_lo = p.width, x_hi = -1, y_lo = p.height, y_hi = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char *c = p.at(x, y);
            if (c[0] >= 200 && c[1] >= 200 && c[2] >= 200) continue;
            x_lo = std::min(x_lo, x);
            x_hi = std::max(x_hi, x);
            y_lo = std::min(y_lo, y);
            y_hi = std::max(y_hi, y);
        }
    return x_hi >= x_lo ? (x_hi - x_lo + 1) + (y_hi - y_lo + 1) : 0;
}

// The page of a PostScript, PDF or SVG file rendered; false when it
// cannot be.
bool render_page(const char *device, const char *file, Picture *picture)
{
    if (std::strcmp(device, "PS") == 0) return render_ps(file, picture);
    if (std::strcmp(device, "PDF") == 0) return render_pdf(file, picture);
    int rc = -1;
    run_command(std::string("/usr/bin/rsvg-convert -b white -f png -o plot.png ") + file, &rc);
    return rc == 0 && read_png_picture("plot.png", picture);
}

TEST(HatchSight, VectorPagesOfCrowdedLinesShowWhatAllOfThemShow)
{
    // Grouped lines at an angle, fifty to a line of the device: rendered,
    // the page shows what the page of every line shows: PostScript, PDF and
    // SVG fill the band that the strokes of a run paint together.
    // Dashed lines, some twenty to a line of the PostScript device and more
    // on the others, mark together what their phases mark: rendered, each
    // page inks the same share as every line's, and nothing a pixel apart.
    // Rings filled together (turned as text turns them) likewise, fifty
    // lines to a line of the device.
    struct Hatch {
        int kind, density;
        double factor, size; // the pentagon's size
        bool dashed;
        bool several; // rings filled together, fifty lines to a device line
    };
    const Hatch hatches[] = {
        {4, 3, 0.02, 1.0, false, false}, {6, 3, 0.0019, 0.3, true, false}, {0, 0, 0.0, 1.0, false, true}};
    struct Page {
        const char *device, *file;
        int reach;
    };
    const Page pages[] = {{"PS", "plot.ps", 1}, {"PDF", "plot.pdf", 1}, {"SVG", "plot.svg", 1}};
    for (const Page &page : pages)
        for (const Hatch &hatch : hatches) {
            SCOPED_TRACE(std::string(page.device) + " kind " + std::to_string(hatch.kind));
            if (!have_program(std::strcmp(page.device, "PS") == 0    ? kGs
                              : std::strcmp(page.device, "PDF") == 0 ? kPdftoppm
                                                                     : "/usr/bin/rsvg-convert"))
                GTEST_SKIP() << "no renderer for " << page.device;
            Picture pictures[2];
            uintmax_t bytes[2] = {0, 0};
            for (int i = 0; i < 2; ++i) {
                const ChildResult r = run_in_tempdir_child([&page, &hatch, i, &pictures, &bytes] {
                    metafl(page.device);
                    setfil(page.file);
                    vxlini();
                    errmod("PROT", "OFF");
                    PlotState *s = qqgglb();
                    if (hatch.several) {
                        fill_several(s, 0, kSeveralRings[0], 30, vx_device_line_apart(s) / 50.0, i == 1);
                        vxlfin();
                        bytes[i] = fs::file_size(page.file);
                        return render_page(page.device, page.file, &pictures[i]) ? 0 : 1;
                    }
                    shdfac(hatch.factor);
                    mypat(30, hatch.kind, hatch.density, hatch.dashed ? 0 : 1);
                    std::vector<double> x = {900, 1450, 1320, 1170, 1000}, y = {700, 760, 1220, 900, 1190};
                    for (size_t k = 0; k < x.size(); ++k) {
                        x[k] = 1100 + (x[k] - 1100) * hatch.size;
                        y[k] = 900 + (y[k] - 900) * hatch.size;
                    }
                    if (i == 0)
                        dareaf_hatch(s, x.data(), y.data(), static_cast<int>(x.size()));
                    else
                        every_line(s, x, y);
                    vxlfin();
                    bytes[i] = fs::file_size(page.file);
                    return render_page(page.device, page.file, &pictures[i]) ? 0 : 1;
                });
                ASSERT_EQ(r.exit_code, 0) << r.out;
            }
            const long painted[2] = {painted_pixels(pictures[0]), painted_pixels(pictures[1])};
            const int reach = hatch.dashed ? 1 : page.reach;
            EXPECT_GT(painted[1], hatch.dashed ? 500 : 5000);
            EXPECT_LE(painted_apart(pictures[0], pictures[1], reach), 0);
            EXPECT_LE(painted_apart(pictures[1], pictures[0], reach), 0);
            if (hatch.dashed) EXPECT_TRUE(same_share(painted[0], painted[1], painted_box(pictures[1])));
            EXPECT_LT(bytes[0] * 2, bytes[1]);
        }
}

} // namespace

