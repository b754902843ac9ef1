// Every fill of the library through its one hatch engine: where the lines
// crowd the device, what is drawn paints what every line paints, on every
// device and, for files that a viewer renders, at every resolution; and it
// costs what the device shows, whatever the spacing, the page, the plot
// transformation or the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/areas.h"
#include "kernel/hatch_sight.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/seam_shapes.h"
#include "support/plot_cost.h"
#include "vexlar.h"

namespace {

// ---- Pictures compared -------------------------------------------------------------

// A picture's darkness, pixel by pixel: 0 for the page (white), 255 for
// black.
struct Darkness {
    int width, height;
    std::vector<unsigned char> d;
    explicit Darkness(const Picture &p) : width(p.width), height(p.height), d(static_cast<size_t>(p.width) * p.height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char *c = p.at(x, y);
                d[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(255 - (c[0] + c[1] + c[2]) / 3);
            }
    }
    // Per pixel, whether every pixel within r of it (a square, inside the
    // picture) holds: counted from a table of sums.
    std::vector<unsigned char> all_within(int r, bool (*holds)(unsigned char)) const
    {
        const size_t w = static_cast<size_t>(width) + 1;
        std::vector<int> sum(w * (height + 1), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                sum[(y + 1) * w + x + 1] = sum[y * w + x + 1] + sum[(y + 1) * w + x] - sum[y * w + x] +
                                           holds(d[static_cast<size_t>(y) * width + x]);
        std::vector<unsigned char> out(d.size(), 0);
        const int side = 2 * r + 1;
        for (int y = r; y + r < height; ++y)
            for (int x = r; x + r < width; ++x) {
                const size_t top = static_cast<size_t>(y - r) * w, bottom = static_cast<size_t>(y + r + 1) * w;
                const int n = sum[bottom + x + r + 1] - sum[bottom + x - r] - sum[top + x + r + 1] + sum[top + x - r];
                out[static_cast<size_t>(y) * width + x] = n == side * side;
            }
        return out;
    }
};

bool is_dark(unsigned char v) { return v >= 128; }
bool is_blank(unsigned char v) { return v <= 50; }

// Where a merged fill's picture (a) and every line's (b) part: pixels
// that one leaves (nearly) blank amid ink of the other (dark two pixels
// round), a strip between two runs of lines or a line too many; pixels
// painted on one with nothing painted within two pixels on the other; and
// more ink than a fiftieth and what edges may shade. Empty when they paint
// alike, but for
// `allowed` pixels of each inked one. A viewer's smoothing blends the edges
// of thousands of strokes into pixels more black than the strokes cover,
// and thin parts of a drawing come out a pixel wider: edges may differ by a
// pixel and in shade, and dashes of lines on one line of the device, which
// start in phases of their own, inside too (`dashes`).
std::string paints_apart(const Picture &pa, const Picture &pb, bool dashes, double allowed)
{
    if (pa.width != pb.width || pa.height != pb.height)
        return "sizes " + std::to_string(pa.width) + "x" + std::to_string(pa.height) + " and " +
               std::to_string(pb.width) + "x" + std::to_string(pb.height);
    const Darkness a(pa), b(pb);
    const std::vector<unsigned char> amid_a = a.all_within(2, is_dark), amid_b = b.all_within(2, is_dark);
    const std::vector<unsigned char> far_a = a.all_within(2, is_blank), far_b = b.all_within(2, is_blank);
    long holes = 0, stray = 0, edges = 0;
    double ink[2] = {0.0, 0.0};
    for (size_t i = 0; i < a.d.size(); ++i) {
        ink[0] += a.d[i];
        ink[1] += b.d[i];
        edges += is_dark(b.d[i]) && !amid_b[i];
        if (!dashes && ((amid_a[i] && is_blank(b.d[i])) || (amid_b[i] && is_blank(a.d[i])))) ++holes;
        if ((!is_blank(a.d[i]) && far_b[i]) || (!is_blank(b.d[i]) && far_a[i])) ++stray;
    }
    // Ink: within a fiftieth, and a fifth of a pixel's for each pixel at an
    // edge, which smoothing shades as it will.
    const bool share = std::fabs(ink[0] - ink[1]) <= ink[1] / 50 + 255.0 / 5 * edges;
    if (holes + stray <= allowed * ink[1] / 255 + (allowed > 0.0 ? 8 : 0) && share && ink[1] > 0) return "";
    char text[160];
    std::snprintf(text, sizeof text, "ink %.0f of %.0f, %ld amid ink apart, %ld stray", ink[0] / 255, ink[1] / 255,
                  holes, stray);
    return text;
}

// ---- The fillers ----------------------------------------------------------------------

// The fillers of the library: the area seam (flat, on a 3D plane, under a
// plot transformation), text backgrounds on a plane, shaded characters of
// a TrueType and of a vector font, and map shadings (land on a cylindrical
// map, the sea around it on an elliptical one, land cut by the round
// outline of an azimuthal map).
enum class Filler { Area, PlaneArea, TurnedArea, PlaneBackground, TrueType, VectorFont, Land, Sea, RoundLand };

const char *filler_name(Filler f)
{
    static const char *const names[] = {"area",     "plane area",  "turned area", "plane background", "TrueType",
                                        "vector font", "land",     "sea",         "round land"};
    return names[static_cast<int>(f)];
}

// A hatch pattern: angle, kind, density, cross; kind 0 the solid pattern.
struct Hatch {
    int angle, kind, density, cross;
};

// The page of a case, `side` plot units across and three quarters of it
// high.
struct Page {
    int side;
    int width() const { return side; }
    int height() const { return side * 3 / 4; }
};

// A concave pentagon in the middle of the page.
void pentagon(const Page &page)
{
    const double u[5] = {0.2, 0.8, 0.7, 0.5, 0.3}, v[5] = {0.2, 0.25, 0.85, 0.45, 0.8};
    int x[5], y[5];
    for (int i = 0; i < 5; ++i) {
        x[i] = static_cast<int>(u[i] * page.width());
        y[i] = static_cast<int>(v[i] * page.height());
    }
    areaf(x, y, 5);
}

// The map shading of a case: an axis system over the page with a
// projection, the continents' land or the sea, solid.
void map_shading(const Page &page, const char *projection, const char *what)
{
    axspos(page.width() / 20, page.height() * 19 / 20);
    axslen(page.width() * 9 / 10, page.height() * 9 / 10);
    nograf();
    projct(projection);
    if (std::string(projection) == "ORTH") mappol(10, 50);
    grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
    noarln();
    shdpat(16);
    shdmap(what);
    endgrf();
}

// Draw the filler of a case (the plot open, the pattern selected).
void draw_filler(Filler filler, const Page &page)
{
    const int h = std::min(10000, std::max(1, page.height() / 8));
    switch (filler) {
    case Filler::Area: pentagon(page); break;
    case Filler::TurnedArea:
        trfrot(20, page.width() / 2, page.height() / 2);
        trfscl(1.3, 0.7);
        pentagon(page);
        trfres();
        break;
    case Filler::PlaneArea: {
        floor_of_a_box(true);
        const double x[5] = {1, 9, 8, 5, 2}, y[5] = {0.2, 0.3, 1.8, 0.9, 1.7};
        rlarea(x, y, 5);
        floor_of_a_box(false);
        break;
    }
    case Filler::PlaneBackground:
        floor_of_a_box(true);
        txtbgd(3);
        height(h);
        messag("Gap", page.width() / 4, page.height() / 3);
        txtbgd(-1);
        floor_of_a_box(false);
        break;
    case Filler::TrueType:
        shdcha();
        ttfont("DejaVuSans.ttf");
        height(h);
        messag("Ro8", page.width() / 8, page.height() / 3);
        break;
    case Filler::VectorFont:
        shdcha();
        helve();
        height(h);
        messag("Ro8", page.width() / 8, page.height() / 3);
        break;
    case Filler::Land: map_shading(page, "CYLI", "LAND"); break;
    case Filler::Sea: map_shading(page, "MOLL", "SEA"); break;
    case Filler::RoundLand: map_shading(page, "ORTH", "LAND"); break;
    }
}

// The density factor at which the lines of the pattern lie some twenty to
// a line of the device (on the flat page): they crowd it, and every one of
// them can still be drawn and rendered.
constexpr double kCrowd = -1.0;
double crowding_factor(const Hatch &hatch)
{
    double base = 0.99999; // solid, and density 0
    if (hatch.kind == 2) base = 20.0;
    if (hatch.kind == 3) base = 15.0;
    if (hatch.kind == 4) base = 1.0;
    if (hatch.kind != 4 && hatch.density > 0) base = 5.0 * hatch.density + 1.9999;
    return vx_device_line_apart(qqgglb()) / (20.0 * base);
}

// One case: a filler with a pattern at a density factor on a page, against
// every line drawn at the reference factor (the same, or where that many
// lines cannot be drawn, one that crowds the device some twenty lines to
// one of its lines). kCrowd stands for that factor.
struct Case {
    Filler filler;
    Hatch hatch;
    double factor, reference;
    Page page;
};

const char *extension(const char *device)
{
    const std::string d(device);
    return d == "PNG" ? "png" : d == "EPS" ? "eps" : d == "SVG" ? "svg" : "pdf";
}

// The case's plot on the device (every line drawn where `every`) into
// file; the page's size on the device into page_size.
void plot_case(const Case &c, const char *device, bool every, const std::string &file, double page_size[2])
{
    vx_hatch_every_line(every);
    metafl(device);
    setfil(file.c_str());
    filmod("DELE");
    page(c.page.width(), c.page.height());
    if (std::string(device) == "PNG") {
        winsiz(400, 300);
        scrmod("REVERS");
    }
    vxlini();
    errmod("PROT", "OFF");
    const double factor = every ? c.reference : c.factor;
    shdfac(factor == kCrowd ? crowding_factor(c.hatch) : factor);
    if (c.hatch.kind == 0)
        shdpat(16);
    else
        mypat(c.hatch.angle, c.hatch.kind, c.hatch.density, c.hatch.cross);
    draw_filler(c.filler, c.page);
    const PlotState *s = qqgglb();
    page_size[0] = c.page.width() * s->dev_resolution;
    page_size[1] = c.page.height() * s->dev_resolution;
    vxlfin();
    vx_hatch_every_line(false);
}

std::string case_name(const Case &c)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s pattern %d/%d/%d/%d factor %g page %d", filler_name(c.filler), c.hatch.angle,
                  c.hatch.kind, c.hatch.density, c.hatch.cross, c.factor, c.page.width());
    return text;
}

// Each filler of the table on the device, against every line: the picture
// of a raster as drawn, files rendered as their viewers render them
// (Ghostscript, poppler, librsvg), smoothed, at 100 and 600 dots per inch
// (the large pages fitted to 400 and 1200 pixels across).
void fillers_on(const char *device)
{
    const Hatch solid{0, 0, 0, 0}, grouped{30, 4, 3, 1}, dashed{30, 6, 3, 0}, fine{135, 1, 0, 0}, level{0, 1, 0, 0};
    const Page small{400}, large{1 << 20}, text{1 << 16};
    std::vector<Case> cases = {
        {Filler::Area, fine, kCrowd, kCrowd, small},
        {Filler::Area, level, 0.01, 0.01, small},
        {Filler::Area, grouped, kCrowd, kCrowd, small},
        {Filler::Area, dashed, kCrowd, kCrowd, small},
        {Filler::Area, solid, 1e-4, kCrowd, large},
        {Filler::TurnedArea, fine, 1e-9, kCrowd, small},
        {Filler::PlaneArea, solid, kCrowd, kCrowd, small},
        {Filler::PlaneBackground, solid, kCrowd, kCrowd, text},
        {Filler::TrueType, solid, 1e-300, kCrowd, text},
        {Filler::VectorFont, solid, 1e-15, kCrowd, small},
    };
    const std::string d(device);
    // PostScript: the fillers of the area seam and the characters on it,
    // and one large page.
    if (d == "EPS")
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [](const Case &c) {
                                       return c.filler == Filler::PlaneBackground ||
                                              (c.filler == Filler::Area && c.page.side > 400);
                                   }),
                    cases.end());
    // Map shadings draw their lines a plot unit apart: on a page of 2^13
    // plot units some twenty crowd a line of the raster and of SVG, on one
    // of 2^14 a point of PDF. PostScript's lines are finer: its map
    // shadings would need a page of 2^17, a hundred thousand lines to
    // render; the raster tries the same runs of its lines. SVG fills its
    // bands as PDF does: the sea around an elliptical map stands for them.
    const Page maps{d == "PDF" ? 1 << 14 : 1 << 13};
    for (const Filler f : {Filler::Land, Filler::Sea, Filler::RoundLand})
        if (d == "PNG" || d == "PDF" || (d == "SVG" && f == Filler::Sea)) cases.push_back({f, solid, 1.0, 1.0, maps});
    const bool raster = std::string(device) == "PNG";
    std::string failed;
    for (const Case &c : cases) {
        const std::string file[2] = {std::string("merged.") + extension(device),
                                     std::string("every.") + extension(device)};
        const ChildResult r = run_in_tempdir_child([&] {
            double page_size[2];
            for (int i = 0; i < 2; ++i) plot_case(c, device, i == 1, file[i], page_size);
            const double resolutions[2] = {100.0, 600.0};
            for (int k = 0; k < (raster ? 1 : 2); ++k) {
                Picture p[2];
                for (int i = 0; i < 2; ++i) {
                    const bool ok = raster                      ? read_png_picture(file[i], &p[i])
                                    : c.page.side < (1 << 13)   ? render_at(file[i], resolutions[k], &p[i], page_size[0],
                                                                            page_size[1])
                                                                : render_to_width(file[i], k == 0 ? 400 : 1200, &p[i]);
                    if (!ok) {
                        std::printf("%s not rendered\n", file[i].c_str());
                        return 1;
                    }
                }
                // Lines at another factor end nearer the edges, dashes of
                // lines on one line of the device start in phases of their
                // own, and viewers adjust strokes to their pixels, which
                // they do not for areas: a few pixels in ten thousand of the
                // drawing may differ. What reaches the device alike draws
                // the same pixels.
                const bool alike = raster && c.factor == c.reference && c.hatch.kind < 5;
                const std::string differ = paints_apart(p[0], p[1], c.hatch.kind >= 5, alike ? 0.0 : 3e-4);
                if (!differ.empty()) std::printf("at %g dpi: %s\n", resolutions[k], differ.c_str());
            }
            return 0;
        });
        if (r.exit_code != 0 || r.signal != 0 || !r.out.empty()) failed += case_name(c) + ": " + r.out + "\n";
    }
    EXPECT_EQ(failed, "") << device;
}

// Where a fill's lines crowd the device, what is drawn paints what every
// line paints: each filler of the library (the area seam flat, turned and
// on a 3D plane, text backgrounds on a plane, shaded TrueType and vector
// font characters, map shadings with the outlines of elliptical and round
// maps), solid, grouped and dashed, at density factors from about twenty
// lines to a line of the device down to the least positive doubles, on a
// page of 1000 plot units and on one of 2^20. Lines drawn as their first
// and last on a PDF left strips between them at 600 dpi; characters of the
// vector fonts and fills on 3D planes were not merged at all (the
// reference, every line, is what they drew).
TEST(HatchEngine, EveryFillerPaintsWhatItsLinesPaintOnARaster) { fillers_on("PNG"); }
TEST(HatchEngine, EveryFillerPaintsWhatItsLinesPaintOnPostScript) { fillers_on("EPS"); }
TEST(HatchEngine, EveryFillerPaintsWhatItsLinesPaintOnSvg) { fillers_on("SVG"); }
TEST(HatchEngine, EveryFillerPaintsWhatItsLinesPaintOnPdf) { fillers_on("PDF"); }

} // namespace

namespace {

// ---- What fills cost ---------------------------------------------------------------

// Countries (or states) shaded on a map of a page `side` plot units
// across (0: the default page and axis system), the map over most of the
// page; the page turned by `turn` degrees about a point near its corner.
void countries_on_a_map(const char *projection, bool usa, double side, double factor, double turn)
{
    if (side > 0) page(static_cast<int>(side), static_cast<int>(side / 4 * 3));
    vxlini();
    errmod("PROT", "OFF");
    if (turn != 0.0) trfrot(turn, 100, 100);
    shdfac(factor);
    if (side > 0) {
        axspos(static_cast<int>(side / 20), static_cast<int>(side / 10 * 7));
        axslen(static_cast<int>(side / 10 * 9), static_cast<int>(side / 10 * 6));
    }
    nograf();
    projct(projection);
    grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
    const int ids[1] = {0};
    const long patterns[1] = {16};
    const int colours[1] = {50};
    if (usa)
        shdusa(ids, patterns, colours, 1);
    else
        shdeur(ids, patterns, colours, 1);
    endgrf();
}

// A pattern's fill of a polygon in user coordinates of an axis system over
// a page `side` plot units across; `style`, a line style set before (-1:
// none).
void polygon_in_axes(int side, double factor, long pattern, const Hatch &hatch, int style, std::vector<double> x,
                     std::vector<double> y)
{
    page(side, side);
    vxlini();
    errmod("PROT", "OFF");
    nochek();
    graf(0, 10, 0, 2, 0, 10, 0, 2);
    shdfac(factor);
    if (pattern >= 0)
        shdpat(pattern);
    else
        mypat(hatch.angle, hatch.kind, hatch.density, hatch.cross);
    if (style >= 0) lintyp(style);
    rlarea(x.data(), y.data(), static_cast<int>(x.size()));
    endgrf();
}

// A dashed fill of a rectangle of the default page under a plot
// transformation.
void transformed_rectangle(double scale_x, double scale_y, double turn, double factor, const Hatch &hatch)
{
    vxlini();
    errmod("PROT", "OFF");
    trfscl(scale_x, scale_y);
    if (turn != 0.0) trfrot(turn, 1485, 1050);
    shdfac(factor);
    mypat(hatch.angle, hatch.kind, hatch.density, hatch.cross);
    const int x[4] = {100, 1100, 1100, 100}, y[4] = {100, 100, 900, 900};
    areaf(x, y, 4);
}

// A fill of a plot of a number (a density factor, a page's size, a plot
// transformation), costed at an ordinary value and at the value that made
// it take minutes.
struct CostCase {
    const char *what;
    const char *device;
    std::function<void(double)> plot; // from vxlini on, the plot left open
    double ordinary, extreme;
    // Where the number changes what shows (a turn of the page), strokes per
    // line of the device at most, instead.
    double per_line = 0.0;
};

TEST(HatchEngine, FillsThatTookMinutesCostWhatTheDeviceShows)
{
    // Fills whose work followed a number rather than what the device shows:
    // shaded characters of the vector fonts at tiny density factors; map
    // shadings cut by the round outline of azimuthal maps on huge pages and
    // under a turn of the page; dashed hatching under a transformation that
    // scales it out of sight or collapses it onto a line; fills of huge
    // pages at tiny factors with infinite or huge vertices; a 3D plane that
    // is nearly a line; a map shading on a 3D plane. At the extreme value
    // each costs about what it costs at an ordinary one, the device's lines
    // being the same: strokes and file. One that took minutes is ended by
    // the child's time limit and shows as the case's failure.
    const Hatch kind7{30, 7, 3, 0}, dashed{45, 5, 0, 0}, grouped{93, 2, 1, 1}, dashed6{47, 6, 2, 1};
    const auto shaded_text = [](double factor) {
        winsiz(120, 85);
        vxlini();
        errmod("PROT", "OFF");
        shdfac(factor);
        shdcha();
        helve();
        height(200);
        messag("Shaded", 300, 300);
        angle(30);
        messag("Shaded", 900, 1400);
    };
    const auto grouped_on_a_thin_plane = [grouped](double factor) {
        page(1 << 20, 1 << 20);
        vxlini();
        errmod("PROT", "OFF");
        view3d(-3, -5, 4, "ABS");
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        grfini(-1, -1, -1, 0.999999, -1, -1, 0.999999, 0.999999, -1);
        shdfac(factor);
        mypat(grouped.angle, grouped.kind, grouped.density, grouped.cross);
        const int x[4] = {100, 1 << 19, 1 << 19, 100}, y[4] = {100, 100, 1 << 19, 1 << 19};
        areaf(x, y, 4);
        grffin();
        endgrf();
    };
    const auto land_on_a_plane = [](double side) {
        page(static_cast<int>(side), static_cast<int>(side));
        vxlini();
        errmod("PROT", "OFF");
        view3d(-3, -5, 4, "ABS");
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        nograf();
        projct("CYLI");
        grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        shdpat(16);
        shdmap("LAND");
        endgrf();
        grffin();
        endgrf();
    };
    const std::vector<double> tri_x = {1, 9, 5}, tri_y = {1, 1, 1.5};
    const std::vector<double> inf_x = {1, 9, 9, 1}, inf_y = {0.5, 0.5, 1.5, -HUGE_VAL};
    const std::vector<double> max_x = {-DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX}, max_y = {-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX};
    const std::vector<CostCase> cases = {
        {"vector font (factor)", "PNG", shaded_text, 1e-2, 1e-9},
        {"vector font (factor)", "PDF", shaded_text, 1e-2, 1e-9},
        {"Europe on an ORTH map (page)", "PNG", [](double side) { countries_on_a_map("ORTH", false, side, 0.01, 0); },
         65536, 1 << 30},
        {"Europe on an ORTH map (page)", "SVG", [](double side) { countries_on_a_map("ORTH", false, side, 0.01, 0); },
         65536, 1 << 20},
        {"USA on a LAMB map (page)", "PS", [](double side) { countries_on_a_map("LAMB", true, side, 0.01, 0); }, 65536,
         1 << 20},
        {"Europe on an ORTH map at 5e-324 (turn)", "PNG",
         [](double turn) { countries_on_a_map("ORTH", false, 0, 5e-324, turn); }, 30, 1e308, 64},
        {"dashed (trfscl)", "PS", [dashed](double scale) { transformed_rectangle(scale, scale, 0, 1e-5, dashed); }, 1,
         1e300},
        {"dashed (trfscl)", "PS", [dashed](double scale) { transformed_rectangle(scale, scale, 0, 1e-2, dashed); }, 1,
         1e308},
        {"dashed (trfscl mirrored)", "PS",
         [dashed6](double scale) { transformed_rectangle(-scale, scale, 0, 1e-3, dashed6); }, 1, 1e308},
        {"dashed, turned (trfscl's y)", "PS", [dashed](double y) { transformed_rectangle(1, y, 1, 1e-6, dashed); }, 0.5,
         0},
        {"kind 7 on a page of 2^30 (factor)", "SVG",
         [&](double factor) { polygon_in_axes(1 << 30, factor, -1, kind7, -1, tri_x, tri_y); }, 1e-3, 1e-12},
        {"kind 7 on a page of 2^30 (factor)", "PNG",
         [&](double factor) { polygon_in_axes(1 << 30, factor, -1, kind7, -1, tri_x, tri_y); }, 1e-3, 1e-300},
        {"pattern 4, style 3, an infinite vertex (factor)", "SVG",
         [&](double factor) { polygon_in_axes(1 << 20, factor, 4, {}, 3, inf_x, inf_y); }, 1e-2, 5e-324},
        {"pattern 8, style 3, an infinite vertex (factor)", "PS",
         [&](double factor) { polygon_in_axes(1 << 20, factor, 8, {}, 3, inf_x, inf_y); }, 1e-2, 5e-324},
        {"kind 6, vertices at the largest doubles (factor)", "PNG",
         [&](double factor) { polygon_in_axes(1 << 20, factor, -1, dashed6, -1, max_x, max_y); }, 1e-2, 1e-300},
        {"grouped on a plane nearly a line (factor)", "PNG", grouped_on_a_thin_plane, 1e-2, 5e-324},
        {"land on a map on a 3D plane (page)", "PDF", land_on_a_plane, 65536, 1 << 20},
    };
    std::string failed;
    for (const CostCase &c : cases) {
        const ChildResult r = run_cost_bounded([&c] {
            for (const double value : {c.ordinary, c.extreme}) {
                metafl(c.device);
                setfil("plot.out");
                filmod("DELE");
                if (std::string(c.device) == "PNG") winsiz(400, 300);
                c.plot(value);
                finish_printing_cost(value == c.ordinary ? "ordinary" : "extreme", "plot.out");
            }
            return 0;
        });
        const std::string what = std::string(c.what) + " on " + c.device;
        PlotCost ordinary, extreme;
        if (r.signal != 0 || r.exit_code != 0 || !printed_cost(r.out, "ordinary", &ordinary) ||
            !printed_cost(r.out, "extreme", &extreme)) {
            failed += what + ": did not end (" + r.out + ")\n";
            continue;
        }
        const bool more = c.per_line > 0.0 ? extreme.strokes > c.per_line * extreme.lines
                                           : extreme.bytes > 2 * ordinary.bytes + (64u << 10) ||
                                                 extreme.strokes > 2 * ordinary.strokes + 256;
        if (more || extreme.bytes > (4u << 20))
            failed += what + ": " + std::to_string(extreme.strokes) + " strokes and " + std::to_string(extreme.bytes) +
                      " bytes against " + std::to_string(ordinary.strokes) + " and " +
                      std::to_string(ordinary.bytes) + "\n";
    }
    EXPECT_EQ(failed, "");
}

} // namespace

namespace {

// ---- Solid fills on a 3D plane ----------------------------------------------------------

TEST(HatchEngine, ASolidFillOfAPlaneIsSolidFromAnyEye)
{
    // The floor of a 3D box filled solid and a text's background on it,
    // seen from an eye close above it (where the projection spreads the
    // plane's lines apart on the page), from one at the floor's edge and
    // from ones far above: at the solid pattern's density factor the fill
    // covers what lines a thousandth as far apart cover, and leaves no
    // pixel blank amid their ink. Spaced on the plane as flat, lines close
    // to the eye lay pixels apart: rows 290 to 420 of the first picture
    // were a quarter covered; and lines rounded to the pixels one by one
    // left seams between them, 382 pixels in rows 258 to 407 of the floor
    // seen from (2.5, -3.5, 2).
    struct Eye {
        double x, y, z;
        bool focused; // on the floor's middle
    };
    const Eye eyes[] = {{0, -1.01, -0.99, true}, {0, -1.5, -0.6, true}, {-3, -5, 4, false}, {2.5, -3.5, 2, false}};
    const ChildResult r = run_in_tempdir_child([&] {
        std::string failed;
        for (const Eye &eye : eyes)
            for (const bool text : {false, true}) {
                Picture p[2];
                for (int i = 0; i < 2; ++i) {
                    const std::string file = "plane" + std::to_string(i) + ".png";
                    metafl("PNG");
                    setfil(file.c_str());
                    filmod("DELE");
                    winsiz(600, 450);
                    scrmod("REVERS");
                    vxlini();
                    errmod("PROT", "OFF");
                    view3d(eye.x, eye.y, eye.z, "ABS");
                    if (eye.focused) vfoc3d(0, 0, -1, "ABS");
                    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
                    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
                    graf(0, 10, 0, 2, 0, 10, 0, 2);
                    shdfac(i == 0 ? 1.0 : 1e-3);
                    if (text) {
                        txtbgd(3);
                        height(120);
                        messag("Gap", 300, 500);
                    } else {
                        shdpat(16);
                        const double x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 2, 2};
                        rlarea(x, y, 4);
                    }
                    endgrf();
                    grffin();
                    endgrf();
                    vxlfin();
                    if (!read_png_picture(file, &p[i])) return 1;
                }
                // Inside what the closer lines paint (their pixels and all
                // their neighbours inked), no pixel is left blank.
                const Darkness a(p[0]), b(p[1]);
                const std::vector<unsigned char> amid = b.all_within(2, is_dark);
                long inside = 0, blank = 0;
                for (size_t k = 0; k < amid.size(); ++k) {
                    inside += amid[k];
                    blank += amid[k] && is_blank(a.d[k]);
                }
                if (inside == 0 || blank > 0)
                    failed += "eye " + std::to_string(eye.x) + " " + std::to_string(eye.y) + " " +
                              std::to_string(eye.z) + (text ? " text" : " floor") + ": " + std::to_string(blank) +
                              " of " + std::to_string(inside) + " blank\n";
            }
        std::printf("%s", failed.c_str());
        return failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace

namespace {

TEST(HatchEngine, TextBackgroundsOnAPlaneInkWhatTheirLinesInk)
{
    // The axis labels of an axis system on the floor of a 3D box, with
    // backgrounds (txtbgd), on PDF pages of 8910 x 6300 and 20000 x 14000
    // plot units rendered at 100 dots per inch: the page inks what it inks
    // with every line of the backgrounds drawn. Filled as bands, the
    // backgrounds reached about a pixel past what their strokes paint, 2.7%
    // more ink.
    const ChildResult r = run_in_tempdir_child([] {
        std::string failed;
        for (const int side : {8910, 20000}) {
            double ink[2] = {0.0, 0.0};
            for (int i = 0; i < 2; ++i) {
                vx_hatch_every_line(i == 1);
                metafl("PDF");
                setfil("labels.pdf");
                filmod("DELE");
                page(side, side * 63 / 89);
                vxlini();
                errmod("PROT", "OFF");
                txtbgd(3);
                height(side / 60);
                floor_of_a_box(true);
                floor_of_a_box(false);
                vxlfin();
                vx_hatch_every_line(false);
                Picture p;
                if (!render_at("labels.pdf", 100.0, &p, 0.0, 0.0)) return 1;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) {
                        const unsigned char *c = p.at(x, y);
                        ink[i] += 255 - (c[0] + c[1] + c[2]) / 3;
                    }
            }
            if (!(std::fabs(ink[0] - ink[1]) <= ink[1] / 200))
                failed += "page " + std::to_string(side) + ": ink " + std::to_string(ink[0] / 255) + " of " +
                          std::to_string(ink[1] / 255) + "\n";
        }
        std::printf("%s", failed.c_str());
        return failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace

namespace {

TEST(HatchEngine, DashesBelowTheWindowRunOnAsIfDrawn)
{
    // A dashed fill whose lines start below the clipping window, near or
    // far: the lines passed over there run the dash phase on as drawn
    // lines would, so that within the window the page shows the dashes it
    // shows where the window holds the whole axis system. (They were
    // walked one by one up to a million of them, a second for a triangle
    // with a vertex far off the page, and beyond that passed over with
    // their dashes not run on.)
    const ChildResult r = run_in_tempdir_child([] {
        std::string failed;
        for (const double far : {1.5, 1000.0, 32000.0, -1000.0, -32000.0}) {
            Picture p[2];
            for (int i = 0; i < 2; ++i) {
                metafl("PNG");
                setfil("dashes.png");
                filmod("DELE");
                winsiz(600, 450);
                scrmod("REVERS");
                vxlini();
                errmod("PROT", "OFF");
                mypat(45, 5, 0, 0);
                graf(0, 10, 0, 2, 0, 10, 0, 2);
                if (i == 1) clpwin(200, 300, 2500, 700);
                double x[4] = {0.5, 9.5, 9, 1}, y[4] = {0.1, 0.2, far, 1.9};
                rlarea(x, y, 4);
                endgrf();
                vxlfin();
                if (!read_png_picture("dashes.png", &p[i])) return 1;
            }
            // The window's pixels, two inside its edges.
            const double r = 600.0 / 2970.0;
            long differ = 0, inked = 0;
            for (int y = static_cast<int>(300 * r) + 2; y < static_cast<int>(1000 * r) - 2; ++y)
                for (int x = static_cast<int>(200 * r) + 2; x < static_cast<int>(2700 * r) - 2; ++x) {
                    const unsigned char *a = p[0].at(x, y), *b = p[1].at(x, y);
                    differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
                    inked += a[0] < 128;
                }
            // The lengths passed over are summed a stretch at a time, not a
            // line at a time: a dash's end may fall a rounding apart, a
            // pixel in ten thousand.
            if (differ * 10000 > inked || inked == 0)
                failed += "far vertex at " + std::to_string(far) + ": " + std::to_string(differ) + " pixels differ of " +
                          std::to_string(inked) + " inked\n";
        }
        std::printf("%s", failed.c_str());
        return failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
