// Formulas in a standard PostScript font on PostScript and PDF: the
// characters the PostScript file places follow the layout rules of the
// formula notation with the font's own widths, and the same page on both
// devices is read back alike by Ghostscript and poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/page_render.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

constexpr int kHeight = 60;  // character height of the formulas
constexpr int kLeft = 200;   // where every formula starts
constexpr int kFirstRow = 150, kRowStep = 220;

// One plot on a file device in this process; the formulas in the font
// "Times-Roman" with its Greek and italic companions, one per row.
struct FormulaPage {
    std::string dir, path, out;
    std::vector<int> lengths;  // nlmess of each formula
    double resolution = 0, page_height = 0;
};

FormulaPage draw_page(const char *device, const std::vector<std::string> &formulas)
{
    FormulaPage p;
    fresh_record();
    p.dir = make_temp_dir();
    p.path = p.dir + (std::string(device) == "PDF" ? "/page.pdf" : "/page.ps");
    p.out = capture_stdout([&] {
        metafl(device);
        setfil(p.path.c_str());
        setpag("DA4P");
        // The page at the paper's lower left corner, as on the PDF page.
        if (std::string(device) != "PDF") hworig(0, 0);
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        p.resolution = s->dev_resolution;
        p.page_height = s->page_height;
        psfont("Times-Roman");
        psmode("BOTH");
        texmod("ON");
        height(kHeight);
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            p.lengths.push_back(nlmess(formulas[i].c_str()));
            messag(formulas[i].c_str(), kLeft, kFirstRow + static_cast<int>(i) * kRowStep);
        }
        vxlfin();
    });
    return p;
}

void remove_page(const FormulaPage &p)
{
    std::error_code ec;
    std::filesystem::remove_all(p.dir, ec);
}

// ---- Characters of the PostScript file --------------------------------------------

// A character drawn with the prolog's "c": its code, the device point at the
// middle of its base line (y upwards) and the font it was drawn in.
struct PsChar {
    int code;
    double x, y;
    std::string font;
    double size;
};

std::vector<PsChar> ps_chars(const std::string &text)
{
    std::vector<PsChar> chars;
    std::vector<std::string> words;
    std::istringstream in(text.substr(std::min(text.find("%%Page: 1 1"), text.size())));
    std::string font;
    double size = 0;
    for (std::string w; in >> w;) {
        const std::size_t n = words.size();
        if (w == "font" && n >= 2) {
            font = words[n - 2];
            size = std::atof(words[n - 1].c_str());
        } else if (w == "font2" && n >= 3) {
            font = words[n - 3];
            size = std::atof(words[n - 2].c_str());
        } else if (w == "c" && n >= 4 && words[n - 4] != "32") {  // blanks are drawn too
            chars.push_back({std::atoi(words[n - 4].c_str()), std::atof(words[n - 3].c_str()),
                             std::atof(words[n - 2].c_str()), font, size});
        }
        words.push_back(w);
    }
    return chars;
}

// What a rule expects of the characters of one formula, in plot units above
// the text's base line (up) and along it from the formula's start (x).
struct Expect {
    std::size_t index;  // among the formula's characters
    int code;
    double up;
};

struct Row {
    const char *formula;
    std::vector<Expect> chars;
    // Characters whose middles stand at the same place along the text.
    std::vector<std::pair<std::size_t, std::size_t>> aligned;
    double bracket_size = 0;  // size of the font of character 0, 0: not checked
};

TEST(FormulaPages, PostScriptFontCharactersFollowTheRules)
{
    const double h = kHeight;
    const double a = 36;  // round(0.6 h), the first script level
    const double f = static_cast<double>(0.6f);
    ASSERT_EQ(a, std::trunc(h * f + 0.5));
    const double bar = 0.42 * a;
    const double raise = static_cast<double>(1.1f * static_cast<float>(a));
    const double lower = static_cast<double>(-0.6f * static_cast<float>(a));
    // Growing brackets with a PostScript font take c = 1.0 and rise 0.09 H;
    // around 1 over 2: T = bar + 0.3 a + a, D = bar - 0.3 a - a.
    const double top = bar + 0.3 * a + a, depth = bar - 0.3 * a - a;
    const double grown = std::round(std::round(top - depth) * 1.0);
    const Row rows[] = {
        {"$x^2$", {{0, 'x', 0}, {1, '2', raise}}, {}},
        {"$x_1^2$", {{0, 'x', 0}, {1, '1', lower}, {2, '2', raise}}, {{1, 2}}},
        {"$\\frac{1}{2}$", {{0, '1', bar + 0.3 * a}, {1, '2', bar - 0.3 * a - a}}, {{0, 1}}},
        {"$\\sum_{1}^{9} 2$",
         {{0, '1', static_cast<double>(-1.8f * static_cast<float>(a))},
          {1, '9', static_cast<double>(2.3f * static_cast<float>(a))},
          {2, '2', 0}},
         {{0, 1}}},
        // Big brackets: lowered by h (1.25 - 1) / 2, raised 0.09 h for the
        // PostScript font, drawn at trunc(1.25 h).
        {"\\big( 2 \\big)", {{0, '(', -h * 0.125 + 0.09 * h}, {1, '2', 0}, {2, ')', -h * 0.125 + 0.09 * h}}, {}, 75},
        {"\\left( \\frac{1}{2} \\right)",
         {{0, '1', bar + 0.3 * a}, {1, '2', bar - 0.3 * a - a}, {2, '(', depth + 0.09 * grown},
          {3, ')', depth + 0.09 * grown}},
         {{0, 1}}},
        // Greek from the Symbol font, italic letters from Times-Italic.
        {"$\\alpha + b$", {{0, 'a', 0}, {1, '+', 0}, {2, 'b', 0}}, {}},
    };
    std::vector<std::string> formulas;
    for (const Row &r : rows) formulas.push_back(r.formula);
    const FormulaPage p = draw_page("PS", formulas);
    EXPECT_EQ(p.out, "");
    const std::vector<PsChar> all = ps_chars(read_file(p.path));
    const double r = p.resolution;
    std::size_t next = 0;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.formula);
        // The text's base line: the pen starts h - 1 below the given point.
        const double base = (p.page_height - (kFirstRow + i * kRowStep + h - 1)) * r;
        std::vector<PsChar> mine;
        while (next < all.size() && std::fabs(all[next].y - base) < 3 * h * r) mine.push_back(all[next++]);
        ASSERT_EQ(mine.size(), row.chars.size());
        for (const Expect &e : row.chars) {
            EXPECT_EQ(mine[e.index].code, e.code) << e.index;
            // Device coordinates are whole units: one unit of rounding each.
            EXPECT_NEAR(mine[e.index].y - base, e.up * r, 1.0) << "character " << e.index;
            EXPECT_GE(mine[e.index].x, kLeft * r) << "character " << e.index;
        }
        for (const auto &[m, n] : row.aligned) EXPECT_NEAR(mine[m].x, mine[n].x, 1.0) << m << " and " << n;
        if (row.bracket_size > 0) {
            // A font whose ascender (683 of 1000 in Times-Roman) is the
            // bracket's height, in points.
            EXPECT_NEAR(mine[0].size, row.bracket_size * r * 0.1417322835 * 1000.0 / 683, 0.05);
        }
    }
    EXPECT_EQ(next, all.size());
    // The fonts: Greek from Symbol, math-mode letters italic.
    const PsChar &alpha = all[all.size() - 3], &b = all.back();
    EXPECT_EQ(alpha.font, "(Symbol-German)");
    EXPECT_EQ(b.font, "(Times-Italic-German)");
    remove_page(p);
}

// ---- The page read back ------------------------------------------------------------

const std::vector<std::string> kCorpus = {
    "$x^2 + y_1^2 = r^2$",
    "$\\frac{1}{2} + \\frac{a+b}{c}$",
    "$\\sqrt{x} + \\sqrt[3]{y}$",
    "$\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}$",
    "$\\int_{0}^{\\infty} e^{-x} dx = 1$",
    "$\\lim_{x \\to 0} \\frac{\\sin x}{x}$",
    "$\\left( \\frac{\\alpha}{\\beta} \\right) \\big[ \\Omega \\big]$",
    "$\\overline{AB} \\underline{y} \\vec{v} \\hat{a} \\dot{x}$",
};

bool dark(const unsigned char *c) { return c[0] + c[1] + c[2] < 3 * 128; }

// Rows of a rendered page: the ink between two lines of pixels, from the
// left edge to the rightmost dark pixel (-1 without ink).
int ink_right(const Picture &page, int top, int bottom)
{
    int right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, page.height); ++y)
        for (int x = 0; x < page.width; ++x)
            if (dark(page.at(x, y))) right = std::max(right, x);
    return right;
}

double inked_share(const Picture &page)
{
    long n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) n += dark(page.at(x, y)) ? 1 : 0;
    return static_cast<double>(n) / (static_cast<double>(page.width) * page.height);
}

TEST(FormulaPages, SameFormulasOnPostScriptAndPdfRenderAlike)
{
    if (!have_program(kGs) || !have_program(kPdftoppm)) GTEST_SKIP() << "gs or pdftoppm missing";
    const FormulaPage ps = draw_page("PS", kCorpus), pdf = draw_page("PDF", kCorpus);
    EXPECT_EQ(ps.out, "");
    EXPECT_EQ(pdf.out, "");
    Picture by_poppler, pdf_by_gs, ps_by_gs;
    ASSERT_TRUE(render_pdf(pdf.path, &by_poppler));
    ASSERT_TRUE(render_pdf_gs(pdf.path, &pdf_by_gs));
    ASSERT_TRUE(render_ps(ps.path, &ps_by_gs));
    ASSERT_EQ(by_poppler.width, pdf_by_gs.width);
    ASSERT_EQ(by_poppler.height, pdf_by_gs.height);
    // The PDF page lies at the lower left corner of the A4 paper (842
    // points) of the PostScript rendering.
    // Compared both ways against the share of inked pixels, so that one
    // formula missing or misplaced on either page shows.
    const double ink = inked_share(pdf_by_gs);
    ASSERT_GT(ink, 0.002);
    EXPECT_LT(mismatch(pdf_by_gs, ps_by_gs, 0, 842 - pdf_by_gs.height), 0.1 * ink) << "gs: PDF against PostScript";
    EXPECT_LT(mismatch(by_poppler, pdf_by_gs, 0, 0), 0.1 * ink) << "poppler against gs";
    EXPECT_LT(mismatch(pdf_by_gs, by_poppler, 0, 0), 0.1 * ink) << "gs against poppler";
    // Each formula is there and ends where nlmess said, less the gap after
    // its last character (in points, one pixel each at 72 dpi).
    const double points = pdf.resolution;
    for (std::size_t i = 0; i < kCorpus.size(); ++i) {
        SCOPED_TRACE(kCorpus[i]);
        const double y = kFirstRow + static_cast<double>(i) * kRowStep;
        const int top = static_cast<int>((y - kHeight) * points), bottom = static_cast<int>((y + 2.5 * kHeight) * points);
        const int end = static_cast<int>(std::lround((kLeft + pdf.lengths[i] - 0.1 * kHeight) * points));
        for (const Picture *page : {&by_poppler, &pdf_by_gs}) {
            const int right = ink_right(*page, top, bottom);
            ASSERT_GT(right, 0);
            EXPECT_NEAR(right, end, 3);
        }
    }
    remove_page(ps);
    remove_page(pdf);
}

} // namespace
