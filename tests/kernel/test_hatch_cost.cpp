// What a fill costs on every writer of the device table: on a writer that
// fits the page to its paper (or its window), a larger page is the same
// picture with closer lines, and once their strokes overlap the file and
// the strokes stop growing; on a writer whose paper grows with the page, a
// larger page is a larger picture, and the cost follows its area and no
// more. Fills that ran for minutes (degenerate vertices, planes and
// transformations at the smallest density factors) end at once and cost
// what the device shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/plot_cost.h"
#include "vexlar.h"

namespace {

// A hatch pattern of the table: angle, kind, density, cross, and a dash
// pattern of the user's (myline) on lines of a solid kind.
struct Pattern {
    const char *name;
    int angle, kind, density, cross;
    std::vector<int> dashes;
};

// Each at density 0: its lines overlap the pen on the default page
// already, so that a larger page changes only how many of them fall on one
// place of the device.
const Pattern kPatterns[] = {
    {"solid lines", 45, 1, 0, 0, {}},
    {"crossed", 45, 1, 0, 1, {}},
    {"dashed kind 5", 45, 5, 0, 0, {}},
    {"dashed kind 7", 30, 7, 0, 0, {}},
    {"dashed line type", 60, 1, 0, 0, {10, 10}},
};

// The pages of the table, the default first.
const int kPages[] = {0, 16384, 60000, 1 << 18, 1 << 22, 1 << 30};
const double kFactors[] = {1.0, 1e-6};

// Cost of one plot: the plot file's bytes (none for the devices without
// one) and the strokes sent to the device; the lines of the device (its
// grain) across the page's longer side.
struct Cost {
    double bytes = 0, strokes = 0, extent = 0;
};

long file_bytes(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// A triangle on an axis system that fills a page of `side` plot units
// across (0: the default page) with a pattern at a density factor; a
// small one (a hundredth of the area) where `small`.
void triangle(int side, const Pattern &p, double factor, bool small)
{
    // A page set before a plot outlasts it: the default one is set again.
    if (side > 0)
        page(side, static_cast<int>(side * (2100.0 / 2970.0)));
    else
        setpag("DA4L");
    vxlini();
    errmod("ALL", "OFF");
    int w = 0, h = 0;
    getpag(&w, &h);
    axspos(0, h - 1);
    axslen(w, h);
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    shdfac(factor);
    mypat(p.angle, p.kind, p.density, p.cross);
    if (!p.dashes.empty()) myline(p.dashes.data(), static_cast<int>(p.dashes.size()));
    double x[3] = {1, 9, 5}, y[3] = {1, 1, 9};
    if (small)
        for (int i = 0; i < 3; ++i) {
            x[i] = 1 + (x[i] - 1) / 10;
            y[i] = 1 + (y[i] - 1) / 10;
        }
    rlarea(x, y, 3);
    endgrf();
}

// The plot of draw (which opens it) on the device of keyword into
// plot.out, ended, and its cost printed under label: bytes, strokes, and the
// lines of the device across the page's longer side.
void print_cost(const char *keyword, const std::string &label, const std::function<void()> &draw)
{
    metafl(keyword);
    setfil("plot.out");
    filmod("DELE");
    draw();
    const PlotState *s = qqgglb();
    const double extent = std::max(s->page_width, s->page_height) * s->dev_resolution / vx_grain(vx_ops(s));
    const int strokes = s->dev_vector_count;
    vxlfin();
    std::printf("%s: %ld %d %.17g\n", label.c_str(), file_bytes("plot.out"), strokes, extent);
    std::remove("plot.out");
    std::fflush(stdout);
}

bool printed(const std::string &out, const std::string &label, Cost *c)
{
    const size_t at = out.find("\n" + label + ": ");
    if (at == std::string::npos) return false;
    return std::sscanf(out.c_str() + at + label.size() + 3, "%lf %lf %lf", &c->bytes, &c->strokes, &c->extent) == 3;
}

// Every keyword of the device table whose table no keyword before it has,
// with its code.
std::vector<const DeviceFormat *> one_keyword_a_table()
{
    std::vector<const DeviceFormat *> out;
    std::vector<const DeviceOps *> seen;
    for (int i = 0; vx_device_format(i) != nullptr; ++i) {
        const DeviceFormat *f = vx_device_format(i);
        const DeviceOps *ops = vx_ops_for(f->code);
        if (ops->family == DeviceFamily::None || std::find(seen.begin(), seen.end(), ops) != seen.end()) continue;
        seen.push_back(ops);
        out.push_back(f);
    }
    return out;
}

std::string row(const Pattern &p, int side, double factor)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s page %d factor %g", p.name, side, factor);
    return text;
}

} // namespace

TEST(HatchCost, EveryWriterCostsWhatItsFileShows)
{
    // Each writer of the table and pattern in a child of its own (ended
    // after two minutes: a fill that draws every one of a billion lines
    // shows as its row's failure). A writer fits the page where the
    // device's extent of a page half as large again is that of the default
    // page: there, from 16384 up, each row costs a small multiple of the
    // default page's. Elsewhere a page twice as wide is a picture four times as
    // large, and a small triangle keeps the file of a test's size.
    std::string failed;
    for (const DeviceFormat *f : one_keyword_a_table()) {
        const ChildResult r = run_cost_bounded([f] {
            const Pattern &solid = kPatterns[0];
            print_cost(f->keyword, "extent default", [&] { triangle(0, solid, 1.0, true); });
            print_cost(f->keyword, "extent 4455", [&] { triangle(4455, solid, 1.0, true); });
            return 0;
        });
        Cost at_default, at_large;
        if (r.exit_code != 0 || !printed("\n" + r.out, "extent default", &at_default) ||
            !printed("\n" + r.out, "extent 4455", &at_large)) {
            failed += std::string(f->keyword) + ": no extent (" + r.out + ")\n";
            continue;
        }
        const bool fits = at_large.extent <= 1.2 * at_default.extent;
        for (const Pattern &p : kPatterns) {
            const ChildResult costs = run_cost_bounded([f, fits, &p] {
                if (fits) {
                    for (const double factor : kFactors)
                        for (const int side : kPages)
                            print_cost(f->keyword, row(p, side, factor), [&] { triangle(side, p, factor, false); });
                } else {
                    for (const int side : {0, 5940})
                        print_cost(f->keyword, row(p, side, 1.0), [&] { triangle(side, p, 1.0, true); });
                }
                return 0;
            });
            const std::string out = "\n" + costs.out;
            const std::vector<double> factors = fits ? std::vector<double>(std::begin(kFactors), std::end(kFactors))
                                                     : std::vector<double>{1.0};
            for (const double factor : factors) {
                Cost base;
                if (!printed(out, row(p, 0, factor), &base)) {
                    failed += std::string(f->keyword) + " " + row(p, 0, factor) + ": did not end\n";
                    continue;
                }
                const std::vector<int> sides = fits ? std::vector<int>(std::begin(kPages) + 1, std::end(kPages))
                                                    : std::vector<int>{5940};
                for (const int side : sides) {
                    Cost c;
                    const std::string name = row(p, side, factor);
                    if (!printed(out, name, &c)) {
                        failed += std::string(f->keyword) + " " + name + ": did not end\n";
                        break;
                    }
                    // The same picture: a small multiple of the default
                    // page's; one four times as large: twice its area's
                    // multiple.
                    const double most = 8.0;
                    if (c.bytes > most * base.bytes + (64 << 10) || c.strokes > most * base.strokes + 1024)
                        failed += std::string(f->keyword) + " " + name + ": " + std::to_string(c.bytes) +
                                  " bytes, " + std::to_string(c.strokes) + " strokes against " +
                                  std::to_string(base.bytes) + " and " + std::to_string(base.strokes) + "\n";
                }
            }
        }
    }
    EXPECT_EQ(failed, "");
}

namespace {

// The least positive double.
constexpr double tiny = 4.9406564584124654e-324;

// A fill that ran for minutes, as the last call of a plot on its device.
struct Degenerate {
    const char *what, *keyword;
    std::function<void()> plot;
};

// rlarea on graf(0, 10, 0, 2, 0, 10, 0, 2), ending the axis system.
void user_area(std::vector<double> x, std::vector<double> y)
{
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    rlarea(x.data(), y.data(), static_cast<int>(x.size()));
    endgrf();
}

// A grouped pattern on a 3D plane nearly edge-on at the least density
// factor, PNG page 2^20.
void plane_edge_on(double y0)
{
    page(1048576, 1048576);
    winsiz(156, 150);
    vxlini();
    errmod("ALL", "OFF");
    shdfac(4.9406564584124654e-324);
    mypat(93, 2, 1, 1);
    linwid(9);
    lintyp(7);
    graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
    grfini(0, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 1);
    user_area({100, 0.1, -4.9406564584124654e-324}, {y0, 100, 1e300});
    grffin();
    endgrf();
}

} // namespace

TEST(HatchCost, DegenerateFillsEndAtOnce)
{
    // Fills whose crossings come out equal on one scan line and apart on
    // the next (edges that nearly coincide, a needle's tip, vertices at the
    // largest doubles or at an infinity, a plane seen nearly edge-on, a
    // singular scaling) took a stretch of lines each and ran for minutes
    // with the smallest density factors; a count of lines that is no number
    // was cast. Each draws what the device shows: a few hundred of its
    // lines, some strokes for each.
    const std::vector<Degenerate> cases = {
        {"grouped on a plane nearly edge-on", "PNG", [] { plane_edge_on(9007199254740992.); }},
        {"grouped on a plane nearly edge-on, 1e15", "PNG", [] { plane_edge_on(1e15); }},
        {"dashed kind and line type, vertices at the largest doubles", "PNG",
         [] {
             page(1048576, 1048576);
             winsiz(417, 454);
             vxlini();
             errmod("ALL", "OFF");
             shdfac(1e-300);
             mypat(47, 6, 2, 1);
             linwid(38);
             mypat(7, 7, 7, 0);
             lintyp(5);
             axspos(1048576, -1073741824);
             axslen(1, 2147483647);
             user_area({4503599627370496., 4503599627370496., 1, 2.5}, {DBL_MAX, -DBL_MAX, -1e300, 0.5});
         }},
        {"kind 7 across a page of 2^30", "PNG",
         [] {
             page(1073741824, 1073741824);
             winsiz(280, 179);
             vxlini();
             errmod("ALL", "OFF");
             shdfac(1e-300);
             mypat(75, 7, 5, 0);
             lintyp(7);
             int x[6] = {2970, 1, 2970, 2970, 2970, 2970}, y[6] = {1000, 1073741824, 2970, 2970, 2970, 2970};
             areaf(x, y, 6);
         }},
        {"pattern 8, style 3, a vertex at -inf", "PS",
         [] {
             page(1048576, 1048576);
             vxlini();
             errmod("ALL", "OFF");
             shdfac(1e-300);
             shdpat(8);
             lintyp(3);
             user_area({1, -1e300, 12345.678, 1e-300, -1e9}, {tiny, -INFINITY, 0, 9007199254740992., 100});
         }},
        {"pattern 4, style 3, a vertex at -inf", "SVG",
         [] {
             page(1048576, 1048576);
             vxlini();
             errmod("ALL", "OFF");
             shdfac(tiny);
             shdpat(4);
             lintyp(3);
             user_area({-0., 100, 0.001}, {-INFINITY, -1e300, -1e9});
         }},
        {"singular trfscl(0.001, -0) under a tiny turn", "PNG",
         [] {
             page(1073741824, 36);
             winsiz(659, 458);
             vxlini();
             errmod("ALL", "OFF");
             trfrot(7.8264324102661582e-200, 1500, 41824);
             trfscl(0.001, -0.);
             shdfac(0.0001);
             shdpat(0);
             lintyp(4);
             mypat(68, 7, 1, 0);
             lintyp(5);
             user_area({1e15, -1, 0.5}, {1e-300, 1e154, -1e300});
         }},
        {"singular trfscl(1, 0), then a turn", "PS",
         [] {
             page(2970, 2100);
             vxlini();
             errmod("ALL", "OFF");
             trfscl(1, 0);
             trfrot(1, 2100, 10);
             shdfac(1e-6);
             mypat(168, 3, 6, 0);
             mypat(67, 5, 7, 1);
             lintyp(6);
             axspos(-2147483647 - 1, -1073741824);
             axslen(2970, 0);
             user_area({100, 100, 100}, {4503599627370496., 100, -0.});
         }},
        {"kind 6 on a page of 2^30", "SVG",
         [] {
             page(1073741824, 1073741824);
             vxlini();
             errmod("ALL", "OFF");
             trfres();
             shdfac(1e-12);
             mypat(90, 7, 4, 0);
             mypat(2, 6, 3, 1);
             lintyp(6);
             axspos(10, 1);
             axslen(2147483647, 2147483647);
             user_area({-1e9, 1e-300, 10000}, {0.5, 2.5, 100});
         }},
        {"countries in a grouped pattern under trfscl(10000, -4.9e-324) at the least factor", "IPE",
         [] {
             vxlini();
             errmod("ALL", "OFF");
             trfscl(10000, -tiny);
             shdfac(tiny);
             shdpat(5);
             nograf();
             projct("ORTH");
             grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
             const int ids[1] = {0};
             const long patterns[1] = {2};
             const int colours[1] = {50};
             shdeur(ids, patterns, colours, 1);
             endgrf();
         }},
    };
    std::string failed;
    for (const Degenerate &c : cases) {
        const ChildResult r = run_cost_bounded([&c] {
            print_cost(c.keyword, "cost", c.plot);
            return 0;
        });
        Cost cost;
        if (r.exit_code != 0 || !printed("\n" + r.out, "cost", &cost)) {
            failed += std::string(c.what) + " on " + c.keyword + ": did not end (" + r.out + ")\n";
            continue;
        }
        if (cost.bytes > (4 << 20) || cost.strokes > 1024 * cost.extent + 4096)
            failed += std::string(c.what) + " on " + c.keyword + ": " + std::to_string(cost.bytes) + " bytes, " +
                      std::to_string(cost.strokes) + " strokes for " + std::to_string(cost.extent) +
                      " lines of the device\n";
    }
    EXPECT_EQ(failed, "");
}
