// Filled symbols on the vector writers (SVG, PDF, PostScript): one element
// per symbol (outline and fill painted together), later copies of a symbol
// through one definition (an SVG use of a defs path, a PDF form), and the
// same picture as the outline and polygon they replace. The old route is
// still taken where the kernel must bend or cut the symbol; an identity
// coordinate transformation sends the symbols that way, which gives the
// picture to compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "base/path_numbers.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/doc_plot_support.h"
#include "output/png_test_support.h"
#include "output/vector/svg.h"
#include "output/vector/test_pdf_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/text_plot.h"
#include "vexlar.h"

namespace {

const char *const kRsvg = "/usr/bin/rsvg-convert";

// Send every symbol through the line pipeline and the area seam: an
// identity transformation changes no point but rules the one element out.
void old_route(PlotState *s)
{
    // The ones at places 0 and 4 carry x and y over unchanged and the zeros add nothing, so
    // whatever differs between two plots comes from the route alone.
    static const double kIdentity[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i) s->coord_transform_matrix[i] = kIdentity[i];
    s->coord_transform_on = 1;
}

// Every filled symbol in four colours and three sizes, each drawn four times,
// a filled user symbol, an open symbol between them, and a wide pen.
void symbol_sheet(PlotState *s, bool old)
{
    // The route is chosen before anything is drawn and holds for the whole sheet. Both kinds of
    // sheet then make the same calls, which is what allows their pictures to be compared.
    if (old) old_route(s);
    static const char *const kColours[] = {"FORE", "RED", "BLUE", "GREEN"};
    static const int kFilled[] = {16, 17, 18, 19, 20, 21, 23};
    static const int kSizes[] = {60, 150, 300};
    const double ux[] = {-1, 1, 0.5, -0.2}, uy[] = {-1, -0.6, 1, 0.3};
    mysymb(ux, uy, 4, 30, 1);
    for (int c = 0; c < 4; ++c) {
        color(kColours[c]);
        // The wide pen starts with the last colour and is not set back, so the thinner outlines of
        // the first three colours and the thick ones of GREEN are both on the sheet.
        if (c == 3) penwid(3.0);
        for (int k = 0; k < 3; ++k) {
            hsymbl(kSizes[k]);
            for (int j = 0; j < 8; ++j) {
                const int n = j < 7 ? kFilled[j] : 30;
                // Four copies in a row share number, size and colour, which gives the writers a
                // shape worth defining. The small shifts keep them apart: c = 0, k = 1, j = 1,
                // copy = 2 lands at x = 180 + 330 + 50 + 11 = 571 and y = 150 + 140 + 30 = 320.
                for (int copy = 0; copy < 4; ++copy) {
                    const int x = 180 + 330 * j + 25 * copy + 11 * k;
                    const int y = 150 + 470 * c + 140 * k + 15 * copy;
                    symbol(n, x, y);
                }
            }
            // The open symbol follows each group of 32 filled ones, twelve times in all, so the
            // writers must also go from fills to a bare outline and back.
            symbol(3, 2800, 150 + 470 * c + 140 * k);
        }
    }
}

// ---- Pictures ---------------------------------------------------------------------

bool render_svg(const std::string &path, Picture *p)
{
    int rc = -1;
    // The PNG is written next to the plot, inside the directory that DocPlot removes, so it needs
    // no cleaning up of its own.
    const std::string png = path + ".png";
    run_command(std::string(kRsvg) + " -b white -f png -o " + png + " " + path, &rc);
    return rc == 0 && read_png_picture(png, p);
}

// Renderers smooth edges: each pixel is taken as the nearest colour of the
// sheet (white, black, red, green, blue).
void snap_to_sheet_colours(Picture &p)
{
    static const int kColours[5][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        // Distance is the sum of the three channel differences, at most 765, so the first colour
        // tried beats 1 << 30. The strict comparison keeps the earlier colour on a tie. A grey of
        // 127 is 384 from white and 381 from black and turns black; a grey of 128 turns white.
        int best = 0, best_d = 1 << 30;
        for (int k = 0; k < 5; ++k) {
            const int d = std::abs(p.rgb[i] - kColours[k][0]) + std::abs(p.rgb[i + 1] - kColours[k][1]) +
                          std::abs(p.rgb[i + 2] - kColours[k][2]);
            if (d < best_d) best = k, best_d = d;
        }
        for (int c = 0; c < 3; ++c) p.rgb[i + c] = static_cast<unsigned char>(kColours[best][c]);
    }
}

// Both pictures come by value because snapping rewrites their pixels. A failed ASSERT ends only
// this helper, and the calling test goes on.
void expect_same_picture(Picture a, Picture b)
{
    snap_to_sheet_colours(a);
    snap_to_sheet_colours(b);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    const long pa = painted_pixels(a), pb = painted_pixels(b);
    EXPECT_GT(pa, 20000) << "the symbols are drawn, filled";
    // The limit follows the old picture: 30000 painted pixels there allow a difference of 300.
    // Equal totals could still hide a symbol that moved or changed colour, which the share of
    // differing pixels catches.
    EXPECT_NEAR(static_cast<double>(pa), static_cast<double>(pb), 0.01 * pb) << "painted pixels";
    EXPECT_LT(mismatch(a, b, 0, 0), 0.001) << "share of differing pixels";
}

TEST(FilledSymbols, SvgPictureIsTheOutlineAndPolygonPicture)
{
    if (!have_program(kRsvg) || !have_program("/usr/bin/pngtopnm")) GTEST_SKIP() << "rsvg-convert or pngtopnm missing";
    // Both files can be called plot.svg because each DocPlot has its own directory. They stay
    // alive to the end of the test, as the renderer reads them from disk.
    doctest::DocPlot now, before;
    doctest::make_doc_plot(now, "SVG", "plot.svg", nullptr, [](PlotState *s) { symbol_sheet(s, false); });
    doctest::make_doc_plot(before, "SVG", "plot.svg", nullptr, [](PlotState *s) { symbol_sheet(s, true); });
    ASSERT_EQ(now.exit_code, 0) << now.out;
    ASSERT_EQ(before.exit_code, 0) << before.out;
    // One element per symbol: no outline polylines, and the copies by use.
    EXPECT_EQ(doctest::count_of(now.text, "<polygon"), 0);
    // This zero covers the twelve open symbols too, so they must not come out as polylines either.
    EXPECT_EQ(doctest::count_of(now.text, "<polyline"), 0);
    // Symbols, sizes and colours make 8 * 3 * 4 = 96 combinations, and the floor is half of that,
    // 48. It is a loose one: with four copies of a shape, the second to the fourth can each be a
    // use, up to 288.
    EXPECT_GT(doctest::count_of(now.text, "<use "), 8 * 3 * 4 / 2);
    EXPECT_LT(now.text.size() * 2, before.text.size());
    if (doctest::have_xmllint()) {
        EXPECT_EQ(doctest::xmllint_errors(now.path), "");
    }
    Picture a, b;
    ASSERT_TRUE(render_svg(now.path, &a));
    ASSERT_TRUE(render_svg(before.path, &b));
    expect_same_picture(a, b);
}

TEST(FilledSymbols, PdfPictureIsTheOutlineAndPolygonPicture)
{
    if (!have_program(kPdftoppm) || !have_program(kGs)) GTEST_SKIP() << "pdftoppm or gs missing";
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        pdftest::Plot now, before;
        pdftest::make_plot(now, nullptr, [](PlotState *s) { symbol_sheet(s, false); }, compressed);
        pdftest::make_plot(before, nullptr, [](PlotState *s) { symbol_sheet(s, true); }, compressed);
        pdftest::expect_valid(now);
        // The checks below index into the parsed pages, so a file that did not parse ends this
        // round, while the other setting of compressed still gets its turn.
        if (!now.doc.ok || !before.doc.ok) continue;
        if (!compressed) {
            const std::string content = now.doc.page_content(now.doc.pages().at(0));
            // B* fills and strokes a path in one operator, and f* only fills it. No f* on the page
            // therefore means that no symbol was filled apart from its outline.
            EXPECT_GT(doctest::count_of(content, "B*"), 0);
            EXPECT_GT(doctest::count_of(content, " Do Q"), 8 * 3 * 4 / 2);
            EXPECT_EQ(doctest::count_of(content, "f*"), 0);
            EXPECT_FALSE(now.doc.objects_with("/Subtype /Form").empty());
        }
        // Deflated, the repeated paths were cheap already; plain, the forms
        // halve the file even for a few copies of each symbol.
        if (!compressed) EXPECT_LT(now.bytes.size() * 2, before.bytes.size());
        // Each renderer compares two pictures of its own making, so differences in smoothing
        // between the two renderers play no part.
        for (auto render : {render_pdf, render_pdf_gs}) {
            Picture a, b;
            ASSERT_TRUE(render(now.path, &a));
            ASSERT_TRUE(render(before.path, &b));
            expect_same_picture(a, b);
        }
    }
}

TEST(FilledSymbols, PostScriptPictureIsTheOutlineAndPolygonPicture)
{
    if (!have_program(kGs)) GTEST_SKIP() << "gs missing";
    doctest::DocPlot now, before;
    doctest::make_doc_plot(now, "PS", "plot.ps", nullptr, [](PlotState *s) { symbol_sheet(s, false); });
    doctest::make_doc_plot(before, "PS", "plot.ps", nullptr, [](PlotState *s) { symbol_sheet(s, true); });
    ASSERT_EQ(now.exit_code, 0) << now.out;
    ASSERT_EQ(before.exit_code, 0) << before.out;
    // Every fill is a symbol's one path: 8 filled symbols x 4 copies x 3
    // sizes x 4 colours (the lines of the file end after a blank anywhere).
    std::string words = now.text;
    // The line ends are dropped, not turned into blanks: the blank before each one is already
    // there, and a second would break the search for the phrase below.
    words.erase(std::remove(words.begin(), words.end(), '\n'), words.end());
    // eofill uses up the current path, and the gsave and grestore around it bring the path back
    // for what follows. Finding 384 phrases and also 384 plain eofill words shows that no fill
    // stands outside the phrase.
    EXPECT_EQ(doctest::count_of(words, "gsave eofill grestore p "), 8 * 4 * 3 * 4);
    EXPECT_EQ(doctest::count_of(words, "eofill"), 8 * 4 * 3 * 4);
    Picture a, b;
    ASSERT_TRUE(render_ps(now.path, &a));
    ASSERT_TRUE(render_ps(before.path, &b));
    expect_same_picture(a, b);
}

// ---- The SVG path data ------------------------------------------------------------

// The points of an SVG path of M, L, l and z commands, absolute.
std::vector<std::pair<double, double>> path_points(const std::string &d)
{
    // Numbers may touch, so the pattern has to split them as SVG does: a second point or a minus
    // sign starts a new one. "1.5.25" gives 1.5 and .25, and "-.75-1.76" gives -.75 and -1.76.
    static const std::regex kToken("([MLlz])|(-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+))");
    std::vector<std::pair<double, double>> out;
    char kind = 0;
    std::vector<double> pending;
    double x = 0, y = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), kToken); it != std::sregex_iterator(); ++it) {
        const std::string t = it->str();
        if (t == "M" || t == "L" || t == "l" || t == "z") {
            // Pairs that follow the first one after M are absolute line ends, so M is kept as L. A
            // z brings no numbers and adds no point; the closing edge stays implied.
            kind = t == "M" ? 'L' : t[0];
            continue;
        }
        pending.push_back(std::strtod(t.c_str(), nullptr));
        if (pending.size() < 2) continue;
        if (kind == 'l') {
            // Relative pairs count from the point just reached, not from the start of the path.
            // "M50 50l5 0 0 5z" reads as 50,50 then 55,50 then 55,55.
            x += pending[0];
            y += pending[1];
        } else {
            x = pending[0];
            y = pending[1];
        }
        out.emplace_back(x, y);
        pending.clear();
    }
    return out;
}

// " x, y" pairs of a polygon element.
std::vector<std::pair<double, double>> polygon_points(const std::string &points)
{
    std::vector<std::pair<double, double>> out;
    static const std::regex kPair("(-?[0-9.]+), (-?[0-9.]+)");
    for (auto it = std::sregex_iterator(points.begin(), points.end(), kPair); it != std::sregex_iterator(); ++it)
        out.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return out;
}

// The symbols at awkward places and sizes: the path of each reads back as
// the corners of the polygon that the area seam writes for it, to the
// hundredth (repeated corners left out), the used copies to the hundredth
// of their centre and of their defined shape.
TEST(FilledSymbols, SvgPathsReadBackAsThePolygonCorners)
{
    const auto draw = [](PlotState *s, bool old) {
        if (old) old_route(s);
        // Sizes run from 7 to 111 and repeat every 9 symbols, while the number alternates between
        // 21 and 17, so a number and size come back after 18. Symbols 0, 18 and 36 are the same
        // shape at three places, which brings definitions and uses into the test.
        for (int i = 0; i < 40; ++i) {
            hsymbl(7 + 13 * (i % 9));
            symbol(i % 2 == 0 ? 21 : 17, 101 + 67 * i, 133 + 47 * i);
        }
    };
    doctest::DocPlot now, before;
    doctest::make_doc_plot(now, "SVG", "plot.svg", nullptr, [&](PlotState *s) { draw(s, false); });
    doctest::make_doc_plot(before, "SVG", "plot.svg", nullptr, [&](PlotState *s) { draw(s, true); });
    ASSERT_EQ(now.exit_code, 0) << now.out;
    ASSERT_EQ(before.exit_code, 0) << before.out;

    std::vector<std::vector<std::pair<double, double>>> want;
    static const std::regex kPolygon("<polygon fill=\"#[0-9a-f]{6}\" points=\"\\n([^\"]*)\"/>");
    for (auto it = std::sregex_iterator(before.text.begin(), before.text.end(), kPolygon);
         it != std::sregex_iterator(); ++it)
        want.push_back(polygon_points((*it)[1]));
    // One polygon per symbol, in drawing order, is what lets the loop at the end pair the two
    // files by index.
    ASSERT_EQ(want.size(), 40u);

    std::vector<std::vector<std::pair<double, double>>> defined;
    std::vector<std::vector<std::pair<double, double>>> got;
    // Groups 1, 2 to 3, and 4 to 6 belong to a path drawn in place, a definition and a use. A
    // definition's path has its id before the fill, so the first alternative cannot match inside
    // defs.
    static const std::regex kElement(
        "<path fill=\"#000000\" d=\"([^\"]*)\"/>|<defs><path id=\"m([0-9]+)\" fill=\"#000000\" d=\"([^\"]*)\"/></defs>|"
        "<use xlink:href=\"#m([0-9]+)\" x=\"([-.0-9]+)\" y=\"([-.0-9]+)\"/>");
    for (auto it = std::sregex_iterator(now.text.begin(), now.text.end(), kElement); it != std::sregex_iterator();
         ++it) {
        const std::smatch &m = *it;
        if (m[1].matched) {
            got.push_back(path_points(m[1]));
        } else if (m[2].matched) {
            ASSERT_EQ(std::stoul(m[2]), defined.size() + 1) << "definitions are numbered in order";
            // A definition paints nothing by itself, so it adds no entry to got. The use that
            // follows stands for the symbol.
            defined.push_back(path_points(m[3]));
        } else {
            const std::size_t id = std::stoul(m[4]);
            ASSERT_TRUE(id >= 1 && id <= defined.size()) << "a use follows its definition";
            std::vector<std::pair<double, double>> placed = defined[id - 1];
            // The defined points are relative to the symbol's centre, and x and y of the use put
            // them back on the page. Ids start at 1, hence the index id - 1.
            for (auto &p : placed) p = {p.first + std::stod(m[5]), p.second + std::stod(m[6])};
            got.push_back(placed);
        }
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE("symbol " + std::to_string(k));
        std::vector<std::pair<double, double>> corners;
        // Only neighbouring corners are compared, with 0.001 well below the hundredth that the
        // numbers are written to. A last corner equal to the first would be kept.
        for (const auto &p : want[k])
            if (corners.empty() || std::fabs(corners.back().first - p.first) > 0.001 ||
                std::fabs(corners.back().second - p.second) > 0.001)
                corners.push_back(p);
        ASSERT_EQ(got[k].size(), corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // A used copy is the sum of two rounded numbers, the centre and the offset, and the
            // polygon is rounded as well, so the limit is two hundredths and a little for the
            // floating point arithmetic.
            EXPECT_NEAR(got[k][i].first, corners[i].first, 0.0201) << i;
            EXPECT_NEAR(got[k][i].second, corners[i].second, 0.0201) << i;
        }
    }
}

// A document of its own for the exact bytes: the writer's head left out.
struct SvgPlot : TextPlot {
    // The factor 0.5 halves every coordinate, so a centre of 100 appears as 50 in the expected
    // bytes. With svg_group_state at 0 the first figure that writes anything also opens the group,
    // and the pen width of 1.0 and the black of plain_text appear in that tag.
    SvgPlot() : TextPlot(DEV_SVG, 0.5)
    {
        PlotState *s = state();
        svg_path_start(s);
        s->svg_group_state = 0;
        s->svg_pen_width = 1.0;
        doctest::plain_text(s);
    }
    // This body runs before the TextPlot base is destroyed, so state() can still be used to free
    // what svg_path_start set up.
    ~SvgPlot() { svg_path_free(state()); }
};

// The corners u and v are offsets from the centre cx, cy. The count is taken from u, so v must be
// at least as long. The result is false when no figure was written.
bool figure(PlotState *s, const std::vector<double> &u, const std::vector<double> &v, double cx, double cy)
{
    return vx_ops(s)->figure(s, u.data(), v.data(), static_cast<int>(u.size()), cx, cy);
}

TEST(FilledSymbols, SvgFigureBytes)
{
    const std::string group = "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n";
    // Each corner is written in the shorter form, and the absolute one stays when both are equally
    // long. After "M50 50" the corner 55,50 takes "l5 0" instead of " 55 50"; after "M0 0" the
    // corner 5,0 costs four characters either way and stays absolute.
    const std::vector<doctest::CallCase> cases = {
        {"one symbol is one path: shortest numbers, relative where shorter",
         [](PlotState *s) { figure(s, {0, 10, 10}, {0, 0, 10}, 100, 100); },
         group + "<path fill=\"#000000\" d=\"M50 50l5 0 0 5z\"/>\n"},
        {"no blank before a minus sign or a second point",
         [](PlotState *s) { figure(s, {0.5, -1, 2}, {1.01, -2.5, -2}, 20.1, 40.2); },
         group + "<path fill=\"#000000\" d=\"M10.3 20.61l-.75-1.76 1.5.25z\"/>\n"},
        {"the second copy defines the shape, later ones use it",
         [](PlotState *s) {
             figure(s, {0, 10, 10}, {0, 0, 10}, 100, 100);
             // The second copy costs a definition around the centre plus a use at 200 / 2 = 100
             // and 101 / 2 = 50.5. The third needs the use alone, even at 0,0.
             figure(s, {0, 10, 10}, {0, 0, 10}, 200, 101);
             figure(s, {0, 10, 10}, {0, 0, 10}, 0, 0);
         },
         group + "<path fill=\"#000000\" d=\"M50 50l5 0 0 5z\"/>\n" +
             "<defs><path id=\"m1\" fill=\"#000000\" d=\"M0 0 5 0 5 5z\"/></defs>\n"
             "<use xlink:href=\"#m1\" x=\"100\" y=\"50.5\"/>\n<use xlink:href=\"#m1\" x=\"0\" y=\"0\"/>\n"},
        {"another colour is another shape",
         [](PlotState *s) {
             figure(s, {0, 10, 10}, {0, 0, 10}, 100, 100);
             // The colour change closes the black group and opens a red one. The same corners then
             // count as a first copy again, because the fill colour is part of the shape.
             qqsvg3(s, 255, 0, 0);
             figure(s, {0, 10, 10}, {0, 0, 10}, 200, 100);
         },
         group + "<path fill=\"#000000\" d=\"M50 50l5 0 0 5z\"/>\n</g>\n" +
             "<g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1.000\">\n"
             "<path fill=\"#ff0000\" d=\"M100 50l5 0 0 5z\"/>\n"},
        {"each colour keeps its definition when the colours alternate",
         [](PlotState *s) {
             // Copies 0 and 1 are black, 2 and 3 red, 4 black again. The last one goes straight to
             // m1 at 40 / 2 = 20, although m2 was defined in between.
             for (int k = 0; k < 5; ++k) {
                 if (k == 2) qqsvg3(s, 255, 0, 0);
                 if (k == 4) qqsvg3(s, 0, 0, 0);
                 figure(s, {0, 10, 10}, {0, 0, 10}, 10 * k, 0);
             }
         },
         group + "<path fill=\"#000000\" d=\"M0 0 5 0 5 5z\"/>\n" +
             "<defs><path id=\"m1\" fill=\"#000000\" d=\"M0 0 5 0 5 5z\"/></defs>\n"
             "<use xlink:href=\"#m1\" x=\"5\" y=\"0\"/>\n</g>\n"
             "<g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1.000\">\n"
             "<path fill=\"#ff0000\" d=\"M10 0l5 0 0 5z\"/>\n"
             "<defs><path id=\"m2\" fill=\"#ff0000\" d=\"M0 0 5 0 5 5z\"/></defs>\n"
             "<use xlink:href=\"#m2\" x=\"15\" y=\"0\"/>\n</g>\n"
             "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.000\">\n"
             "<use xlink:href=\"#m1\" x=\"20\" y=\"0\"/>\n"},
        {"another size after a used shape is a shape of its own",
         [](PlotState *s) {
             figure(s, {0, 10, 10}, {0, 0, 10}, 0, 0);
             figure(s, {0, 10, 10}, {0, 0, 10}, 10, 0);
             // Twice the size is a new shape and gets a plain path, with no definition since it
             // occurs once. The small shape after it still finds m1.
             figure(s, {0, 20, 20}, {0, 0, 20}, 20, 0);
             figure(s, {0, 10, 10}, {0, 0, 10}, 30, 0);
         },
         group + "<path fill=\"#000000\" d=\"M0 0 5 0 5 5z\"/>\n" +
             "<defs><path id=\"m1\" fill=\"#000000\" d=\"M0 0 5 0 5 5z\"/></defs>\n"
             "<use xlink:href=\"#m1\" x=\"5\" y=\"0\"/>\n"
             "<path fill=\"#000000\" d=\"M10 0 20 0l0 10z\"/>\n"
             "<use xlink:href=\"#m1\" x=\"15\" y=\"0\"/>\n"},
        {"points that round together leave too few: nothing is written",
         [](PlotState *s) { EXPECT_FALSE(figure(s, {0, 0.001, 0.002}, {0, 0, 0}, 10, 10)); }, ""},
    };
    // Every case has a new SvgPlot, so ids start again at m1. In the last case the corners 5,
    // 5.0005 and 5.001 all round to 5, and not even the group is opened.
    doctest::expect_call_cases<SvgPlot>(cases);
}

// Where the kernel must cut, bend or thicken the symbol, or the device
// cannot paint it at once, the outline and the polygon are drawn as
// before.
TEST(FilledSymbols, OutlineAndPolygonWhereOneElementWouldDiffer)
{
    struct Case {
        const char *name;
        std::function<void(PlotState *)> setup;
    };
    // Each setup draws the symbol itself, after making the condition that rules out a single
    // element. The blanked rectangle at 1500,1500 does not touch the symbol at 500,300: that such
    // a region exists is enough for the old route.
    const std::vector<Case> cases = {
        {"crossing the clipping window", [](PlotState *) { hsymbl(100); symbol(21, 2, 300); }},
        {"a transformation", [](PlotState *s) { old_route(s); symbol(21, 500, 300); }},
        {"a blanking region elsewhere", [](PlotState *) { shlrec(1500, 1500, 100, 100); symbol(21, 500, 300); }},
        {"crossing a round clipping region",
         [](PlotState *s) {
             // The circle is put into the state directly, so the origin is added to match the plot
             // coordinates given to symbol. It reaches left to 520 - 30 = 490, while the symbol is
             // centred at 500 with size 40 and so extends past it.
             s->clip_circle_on = 1;
             s->clip_circle[0] = 520 + s->origin_x;
             s->clip_circle[1] = 300 + s->origin_y;
             s->clip_circle[2] = 30;
             symbol(21, 500, 300);
         }},
        {"a thick line the pipeline draws",
         [](PlotState *s) {
             // The hardware width is set to 0 before linwid asks for 20, so that the width is left
             // to the line pipeline and not to the device.
             s->line_hardware_width = 0;
             linwid(20);
             symbol(21, 500, 300);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        doctest::DocPlot p;
        doctest::make_doc_plot(p, "SVG", "plot.svg", nullptr, [&](PlotState *s) {
            // The default size comes before the setup, so a case can replace it, as the first one
            // does with 100.
            hsymbl(40);
            c.setup(s);
        });
        ASSERT_EQ(p.exit_code, 0) << p.out;
        EXPECT_EQ(doctest::count_of(p.text, "<path"), 0);
        // The outline may come out as polylines or as single lines depending on the case, so the
        // two are counted together.
        EXPECT_GT(doctest::count_of(p.text, "<polyline") + doctest::count_of(p.text, "<line"), 0);
    }
}

TEST(FilledSymbols, PdfSingleSymbolIsAPathAndRepeatsAreOneForm)
{
    pdftest::Plot one, three;
    pdftest::make_plot(one, nullptr, [](PlotState *) {
        hsymbl(40);
        symbol(21, 500, 500);
    });
    pdftest::make_plot(three, nullptr, [](PlotState *) {
        hsymbl(40);
        // Three copies of one size, then a fourth symbol of size 50, which must not be drawn with
        // the form made for size 40.
        for (int i = 0; i < 3; ++i) symbol(21, 500 + 100 * i, 500);
        hsymbl(50);
        symbol(21, 900, 500);
    });
    pdftest::expect_valid(one);
    pdftest::expect_valid(three);
    ASSERT_TRUE(one.doc.ok && three.doc.ok);
    const std::string a = one.doc.page_content(one.doc.pages().at(0));
    EXPECT_EQ(doctest::count_of(a, "B*"), 1);
    EXPECT_EQ(doctest::count_of(a, " Do"), 0);
    EXPECT_TRUE(one.doc.objects_with("/Subtype /Form").empty());
    // The whole file is searched here, so a plot without repeats must not carry even an empty
    // entry for forms.
    EXPECT_EQ(one.bytes.find("/XObject"), std::string::npos);

    // The first copy is a path, the next two the form; another size is a
    // path again.
    const std::string b = three.doc.page_content(three.doc.pages().at(0));
    // One B* is the first copy and the other the symbol of size 50. The path inside the form is in
    // an object of its own and is not part of the page content.
    EXPECT_EQ(doctest::count_of(b, "B*"), 2);
    EXPECT_EQ(doctest::count_of(b, "/S1 Do Q"), 2);
    const std::vector<int> forms = three.doc.objects_with("/Subtype /Form");
    ASSERT_EQ(forms.size(), 1u);
    // The resource entry must point at the very form object that was found: its number, generation
    // 0 and R make a PDF reference.
    EXPECT_NE(three.bytes.find("/S1 " + std::to_string(forms[0]) + " 0 R"), std::string::npos);
}

TEST(FilledSymbols, PdfFormsReachEveryLaterPage)
{
    pdftest::Plot p;
    pdftest::make_plot(p, nullptr, [](PlotState *) {
        hsymbl(40);
        symbol(21, 500, 500);
        symbol(21, 600, 500);
        newpag();
        // This is the third copy of a shape defined on the page before, so the new page must draw
        // it by name without a path of its own.
        symbol(21, 700, 500);
    });
    pdftest::expect_valid(p);
    ASSERT_TRUE(p.doc.ok);
    const std::vector<int> pages = p.doc.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(doctest::count_of(p.doc.page_content(pages[1]), "/S1 Do Q"), 1);
    // A PDF page looks names up in its own resources, so a form drawn on page 2 has to be listed
    // there and not only on the page where it was first used.
    for (int page : pages) EXPECT_NE(p.doc.object(page)->dict.find("/S1 "), std::string::npos) << page;
}

TEST(FilledSymbols, ShortestNumberTexts)
{
    // Values are rounded to two decimals first, then trailing zeros, the zero before the point and
    // the sign of a zero are dropped. So 12.499 becomes 12.50 and then 12.5, and -0.001 becomes 0,
    // not -0.
    const struct {
        double x;
        const char *want;
    } cases[] = {{12.5, "12.5"}, {12.499, "12.5"}, {3.0, "3"}, {0.25, ".25"}, {-0.25, "-.25"}, {-0.001, "0"},
                 {0.0, "0"},     {100.004, "100"}, {0.005, ".01"}, {-3.999, "-4"}, {-10.1, "-10.1"}, {7.07, "7.07"}};
    for (const auto &c : cases) {
        char text[VX_FIXED_TEXT_SIZE];
        // The result is the length of the text without its terminating null, which lets a caller
        // append it without measuring again.
        EXPECT_EQ(vx_short_text(c.x, 2, text), static_cast<int>(std::strlen(c.want))) << c.x;
        EXPECT_STREQ(text, c.want) << c.x;
    }
    char text[VX_FIXED_TEXT_SIZE];
    // A number that is too large is refused with -1: 1e300 has 301 digits before the point. What
    // text then holds is not checked.
    EXPECT_EQ(vx_short_text(1e300, 2, text), -1);
}

} // namespace
