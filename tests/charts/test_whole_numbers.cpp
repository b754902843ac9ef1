// Numbers drawn whole: every text that the library makes from a number for
// the page (number, rlnumb and nlnumb, the labels of the axis kinds,
// contour, pie and bar labels) shows all of its digits, however long the
// text, also beyond the 256 codes of a caller's text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "kernel/number_mode.h"
#include "output/vector/doc_plot_support.h"
#include "vexlar.h"

using namespace doctest;

namespace {

struct LongNumber {
    double x;
    int ndig;
};

// Texts of 304, 305, 302 and 91 characters: each is cut by a buffer of 51
// and by one of 81.
const LongNumber kLongNumbers[] = {
    {1e300, 2},
    {-1e300, 2},
    {1e200, 100},
    {123456789012345678901234567890.0, 60},
};

// The formatter's whole text, in a buffer larger than any of them.
std::string whole_text(double x, int ndig)
{
    std::vector<char> buf(2048);
    qqfcha(x, ndig, buf.data(), static_cast<int>(buf.size()), 0);
    return buf.data();
}

// text with the blank as the thousands separator, as the number mode
// groups it.
std::string in_threes(const std::string &text)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.resize(text.size() * 2 + 2, '\0');
    const int n = gnustr(buf.data(), static_cast<int>(buf.size()) - 1, static_cast<int>(text.size()), ". 00");
    return std::string(buf.data(), static_cast<size_t>(n));
}

// The characters that an SVG plot drew in a standard font (one text
// element per character), in the order drawn.
std::string drawn_characters(const std::string &svg)
{
    static const std::regex kChar("<text [^>]*>([^<]*)</text>");
    std::string drawn;
    for (std::sregex_iterator it(svg.begin(), svg.end(), kChar), end; it != end; ++it) drawn += (*it)[1].str();
    return drawn;
}

// A wide page with small characters of a standard font: every character
// of the longest number lies on it.
void small_characters()
{
    page(40000, 4000);
}

void set_up_text()
{
    psfont("Helvetica");
    height(8);
}

TEST(WholeNumbers, EveryCallerDrawsTheWholeText)
{
    struct Caller {
        const char *name;
        // Draws value x with ndig decimals.
        std::function<void(double, int)> draw;
        bool magnitude = false;  // draws |x|
        bool grouped = false;    // in threes, blanks between
        const char *also = "";   // another whole text that it draws
    } const callers[] = {
        {"number",
         [](double x, int ndig) {
             number(x, ndig, 100, 300);
         }},
        {"number in threes",
         [](double x, int ndig) {
             numode("POIN", "SPAC", "NONE", "NOEQ");
             number(x, ndig, 100, 300);
         },
         false, true},
        {"rlnumb",
         [](double x, int ndig) {
             labels("NONE", "XY");
             graf(0, 1, 0, 1, 0, 1, 0, 1);
             rlnumb(x, ndig, 0.5, 0.5);
         }},
        {"X axis labels",
         [](double x, int ndig) {
             labdig(ndig, "X");
             labels("NONE", "Y");
             graf(std::fmin(0, x), std::fmax(0, x), std::fmin(0, x), std::fabs(x), 0, 1, 0, 1);
         }},
        {"Y axis labels",
         [](double x, int ndig) {
             labdig(ndig, "Y");
             labels("NONE", "X");
             graf(0, 1, 0, 1, std::fmin(0, x), std::fmax(0, x), std::fmin(0, x), std::fabs(x));
         }},
        {"colour bar labels",
         [](double x, int ndig) {
             labdig(ndig, "Z");
             labels("NONE", "XY");
             graf3(0, 1, 0, 1, 0, 1, 0, 1, std::fmin(0, x), std::fmax(0, x), std::fmin(0, x), std::fabs(x));
         }},
        {"polar labels",
         [](double x, int ndig) {
             // The radii on the X axis, the angles at the circle.
             labdig(ndig, "X");
             labdig(100, "Y");
             polar(std::fabs(x), 0, std::fabs(x), 0, 90);
         },
         true, false, "90.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
        {"contour labels",
         [](double x, int ndig) {
             axslen(38000, 3000);
             labels("NONE", "XY");
             labels("FLOA", "CON");
             labdig(ndig, "CON");
             graf(0, 10, 0, 5, 0, 1, 0, 1);
             // A straight line of points 19 plot units apart.
             std::vector<double> cx, cy;
             for (int k = 0; k <= 2000; ++k) {
                 cx.push_back(k * 0.005);
                 cy.push_back(0.5);
             }
             concrv(cx.data(), cy.data(), static_cast<int>(cx.size()), x);
         }},
        {"pie labels",
         [](double x, int ndig) {
             labels("DATA", "PIE");
             labdig(ndig, "DAT");
             const double values[] = {std::fabs(x)};
             piegrf(" ", 0, values, 1);
         },
         true},
        {"bar labels",
         [](double x, int ndig) {
             labdig(ndig, "BAR");
             labels("SECO", "BAR");
             labels("NONE", "XY");
             graf(0, 2, 0, 1, std::fmin(0, x), std::fmax(0, x), std::fmin(0, x), std::fabs(x));
             double bx[1] = {1}, y1[1] = {0}, y2[1] = {x};
             bars(bx, y1, y2, 1);
         }},
    };
    for (const Caller &c : callers) {
        for (const LongNumber &v : kLongNumbers) {
            DocPlot p;
            make_doc_plot(p, "SVG", "plot.svg", small_characters, [&](PlotState *) {
                set_up_text();
                c.draw(v.x, v.ndig);
            });
            ASSERT_EQ(p.exit_code, 0) << p.out;
            std::string expected = whole_text(c.magnitude ? std::fabs(v.x) : v.x, v.ndig);
            if (c.grouped) expected = in_threes(expected);
            EXPECT_NE(drawn_characters(p.text).find(expected), std::string::npos)
                << c.name << ", " << v.x << " with " << v.ndig << " decimals: " << expected.size()
                << " characters, drawn: " << drawn_characters(p.text) << "\n" << p.out;
            EXPECT_NE(drawn_characters(p.text).find(c.also), std::string::npos) << c.name;
        }
    }
}

// The text of x in the exponent form FEXP with ndig decimals.
std::string fexp_text(double x, int ndig)
{
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    return whole_text(x / std::pow(10.0, e), ndig) + "E" + std::to_string(e);
}

// Numbers in exponent form keep every decimal of their mantissa, and map
// labels every decimal of their degrees.
TEST(WholeNumbers, MantissasAndDegreesAreDrawnWhole)
{
    struct Case {
        const char *name;
        std::function<void()> draw;
        std::string want;
    };
    const LongNumber a = kLongNumbers[2], b = kLongNumbers[3];
    const Case cases[] = {
        {"number FEXP", [&] { numfmt("FEXP"); number(a.x, a.ndig, 100, 300); }, fexp_text(a.x, a.ndig)},
        {"number FEXP", [&] { numfmt("FEXP"); number(b.x, b.ndig, 100, 300); }, fexp_text(b.x, b.ndig)},
        {"FEXP axis labels",
         [&] {
             labels("FEXP", "X");
             labels("NONE", "Y");
             labdig(b.ndig, "X");
             graf(0, b.x, 0, b.x, 0, 1, 0, 1);
         },
         fexp_text(b.x, b.ndig)},
        {"map labels",
         [] {
             labdig(100, "X");
             grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
         },
         whole_text(180, 100)},
    };
    for (const Case &c : cases) {
        DocPlot p;
        make_doc_plot(p, "SVG", "plot.svg", small_characters, [&](PlotState *) {
            set_up_text();
            c.draw();
        });
        ASSERT_EQ(p.exit_code, 0) << p.out;
        EXPECT_NE(drawn_characters(p.text).find(c.want), std::string::npos)
            << c.name << ": " << c.want << "\ndrawn: " << drawn_characters(p.text);
    }
}

// A long number keeps its codes whole through every road of the text
// engine: a background box and a frame measure it again while it is drawn,
// the formula notation reads its codes, and LOG raises it as an exponent.
TEST(WholeNumbers, EveryTextSettingDrawsTheWholeText)
{
    struct Setting {
        const char *name;
        std::function<void()> set;
        const char *before;  // drawn before the number's text
    } const settings[] = {
        {"background and frame",
         [] {
             txtbgd(3);
             frmess(2);
         },
         ""},
        {"formula notation", [] { texmod("ON"); }, ""},
        {"LOG", [] { numfmt("LOG"); }, "10"},
    };
    for (const Setting &setting : settings) {
        for (const LongNumber &v : kLongNumbers) {
            DocPlot p;
            make_doc_plot(p, "SVG", "plot.svg", small_characters, [&](PlotState *) {
                set_up_text();
                setting.set();
                number(v.x, v.ndig, 100, 300);
            });
            ASSERT_EQ(p.exit_code, 0) << p.out;
            const std::string expected = setting.before + whole_text(v.x, v.ndig);
            EXPECT_NE(drawn_characters(p.text).find(expected), std::string::npos)
                << setting.name << ", " << v.x << " with " << v.ndig << " decimals, drawn: "
                << drawn_characters(p.text) << "\n" << p.out;
        }
    }
}

// nlnumb measures the text that number draws, whole: as long as its two
// halves side by side with the gap between two characters.
TEST(WholeNumbers, NlnumbMeasuresTheWholeText)
{
    for (const LongNumber &v : kLongNumbers) {
        int length = 0, first = 0, second = 0, gap = 0;
        DocPlot p;
        make_doc_plot(p, "SVG", "plot.svg", small_characters, [&](PlotState *) {
            set_up_text();
            const std::string text = whole_text(v.x, v.ndig);
            const size_t half = text.size() / 2;
            length = nlnumb(v.x, v.ndig);
            first = nlmess(text.substr(0, half).c_str());
            second = nlmess(text.substr(half).c_str());
            gap = nlmess("00") - 2 * nlmess("0");
            FILE *f = std::fopen("lengths", "w");
            if (f == nullptr) return;
            std::fprintf(f, "%d %d %d %d\n", length, first, second, gap);
            std::fclose(f);
        });
        ASSERT_EQ(p.exit_code, 0) << p.out;
        FILE *f = std::fopen((p.dir + "/lengths").c_str(), "r");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fscanf(f, "%d %d %d %d", &length, &first, &second, &gap), 4);
        std::fclose(f);
        EXPECT_GT(gap, 0);
        EXPECT_NEAR(length, first + gap + second, 2) << v.x << " with " << v.ndig << " decimals";
    }
}

} // namespace
