// The formula notation on the text metafile: the geometry of each construct
// checked by its rules (a corpus of formulas, one row each), measured
// lengths and text boxes against what is drawn, the messages of faulty
// formulas, and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/formula.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/record.h"
#include "support/text_drawing.h"
#include "vexlar.h"

namespace {

// Tolerance for comparing coordinates. Turned drawings get three times as much, and measured
// lengths half a unit on top, because nlmess returns a whole number.
constexpr double kQuantum = 1e-3;
// The y of a text position is its top and y grows downwards, so a text of height 36 at y = 700 has
// its base line at 700 + 36 - 1 = 735.
constexpr double kX = 500, kBase = 735;  // a text at (500, 700) of height 36
constexpr double kH = 36;

// Heights of the script levels: round(36 x 0.6) and round(36 x 0.5).
constexpr int kH2 = 22, kH3 = 18;
// Expected values built from float constants are computed in float first and then widened, so that
// they carry the same single-precision rounding; 1.1f * 22 is not exactly the double 24.2.
double f32(float v) { return static_cast<double>(v); }

// Along the text (u) and up from its base line (v), angle 0.
double u_of(const MetaPoint &p) { return p.x - kX; }
// The sign is turned here because y grows downwards: a point at y = 710.8 is 24.2 above the base
// line at 735.
double v_of(const MetaPoint &p) { return kBase - p.y; }

// The range is half open: last is one past the final polyline, so box(g, 0, g.size()) covers a
// whole glyph. Its lo_u and hi_u are measured along the text from the start of the text, not from
// the ink.
Reach box(const Lines &lines, size_t first, size_t last) { return reach_of(lines, first, last); }

// A formula drawn at (500, 700) with texmod ON after setup; what nlmess
// measured first is the first number the plot printed.
struct Formula {
    // The polylines stand in drawing order, and the checks of the corpus find each part by
    // counting the polylines before it.
    Lines lines;
    // Everything the plot printed: the measured length and after it any messages, which the corpus
    // test searches for the mark of a warning.
    std::string out;
    // Stays -1 when nothing was printed and becomes 0 when a message precedes the number, so a
    // test for a length above zero catches both.
    int length = -1;
};
Formula formula(const char *f, const std::function<void()> &setup = [] {})
{
    // The setup runs after texmod, so a row can change options of the notation, and before the
    // measuring, so that nlmess and messag work under the same settings.
    const Drawn d = draw_text_plot([&] {
        texmod("ON");
        setup();
        // Measuring comes before drawing because the length is read back as the first number of
        // the output; a message from messag ahead of it would spoil the reading.
        std::printf("%d\n", nlmess(f));
        std::fflush(stdout);
        messag(f, 500, 700);
    });
    Formula r{d.lines, d.out};
    std::istringstream(d.out) >> r.length;
    return r;
}

// A glyph drawn alone: the text t in alphabet k ("STAN", "ITAL", ...) at
// height h, without the formula notation.
Lines glyph(const char *t, const char *k, int h)
{
    // The letters go through the ordinary text drawing, which makes it an independent reference
    // for the shapes in a formula. A string of several letters works too and then includes the
    // spacing between them.
    return text_lines(t, [&] {
        basalf(k);
        height(h);
    });
}

// The polylines all[first..] hold the glyph g (drawn alone at height h) with
// its base line dv above the formula's; returns where along the text it
// starts (its pen), found from its left edge.
double placed(const Lines &all, size_t first, const Lines &g, int h, double dv, const std::string &what)
{
    // The checks record a failure but do not leave the function, and the ASSERT forms cannot be
    // used in a function that returns a value. The return below therefore repeats both conditions;
    // without it the loop would index past the end of all.
    EXPECT_LE(first + g.size(), all.size()) << what;
    EXPECT_FALSE(g.empty()) << what;
    if (first + g.size() > all.size() || g.empty()) return 0;
    // Only the left edges are compared to find the shift. The loop then requires every point to
    // follow with that same shift, so a glyph of another size or shape fails even though its left
    // edge fits.
    const Reach want = box(g, 0, g.size()), got = box(all, first, first + g.size());
    const double du = got.lo_u - want.lo_u;  // the glyph alone starts at u = 0
    // The base line of the reference glyph depends on its own height: at height 22 it lies at y =
    // 721, not at 735.
    const double glyph_base = 700 + h - 1;
    for (size_t i = 0; i < g.size(); ++i) {
        const MetaPolyline &a = all[first + i], &b = g[i];
        EXPECT_EQ(a.points.size(), b.points.size()) << what << " polyline " << i;
        // The second bound keeps the loop inside the shorter polyline when the point counts
        // differ, which has already been reported above.
        for (size_t k = 0; k < a.points.size() && k < b.points.size(); ++k) {
            EXPECT_NEAR(a.points[k].x, b.points[k].x + du, kQuantum) << what;
            // Moves the reference from its own base line to the formula's and then up by dv. For
            // the exponent of height 22 raised by 24.2 this gives y - 721 + 735 - 24.2, that is
            // 10.2 units higher than the glyph drawn alone.
            EXPECT_NEAR(a.points[k].y, b.points[k].y - glyph_base + kBase - dv, kQuantum) << what;
        }
    }
    return du;
}

// A straight line of the formula: two points at height v from u1 to u2.
void expect_line(const MetaPolyline &l, double u1, double u2, double v, const std::string &what)
{
    // This assertion leaves only the helper, not the calling test. The direction counts as well:
    // the first point must be the one at u1.
    ASSERT_EQ(l.points.size(), 2u) << what;
    EXPECT_NEAR(u_of(l.points[0]), u1, kQuantum) << what;
    EXPECT_NEAR(u_of(l.points[1]), u2, kQuantum) << what;
    EXPECT_NEAR(v_of(l.points[0]), v, kQuantum) << what;
    EXPECT_NEAR(v_of(l.points[1]), v, kQuantum) << what;
}

// Width of a digit of complx at height h (its ink starts at 0).
double ink_width(const Lines &g) { return box(g, 0, g.size()).hi_u; }

// ---- The corpus ----------------------------------------------------------------

struct Row {
    const char *formula;
    // Runs inside the plot after texmod("ON") and before the formula is measured and drawn; most
    // rows leave it empty.
    std::function<void()> setup;
    // Receives the drawing and the formula's own text, which labels the failures so that the row
    // can be told from the message.
    std::function<void(const Formula &, const std::string &)> check;
};

// Each check walks through the polylines in drawing order and uses the sizes of the reference
// glyphs already passed as the index of the next part. A change in the order of drawing therefore
// breaks the indices even where the geometry stays right.
TEST(Formula, ConstructsFollowTheirRules)
{
    const Lines x_ital = glyph("x", "ITAL", 36), x_plain = glyph("x", "STAN", 36);
    // Reference glyphs are drawn once for each height they occur in, since a glyph is compared
    // point by point and not scaled from another height.
    const Lines d1 = glyph("1", "STAN", kH2), d2 = glyph("2", "STAN", kH2), d3 = glyph("3", "STAN", kH2);
    const Lines d9 = glyph("9", "STAN", kH2), big2 = glyph("2", "STAN", 36);
    const Lines small1 = glyph("1", "STAN", kH3), small2 = glyph("2", "STAN", kH3);
    const Lines sum = glyph("r", "MATH", 36), integral = glyph("v", "MATH", 36);  // codes 114, 118
    const double w2 = ink_width(big2), w_sum = ink_width(sum);
    // With a = 22 the exponent stands 24.2 above the base line and the index 13.2 below it.
    const double raise = f32(1.1f * kH2), lower = f32(-0.6f * kH2);  // exponent and index of level 2
    // At script height 22 the bar lies 0.42 * 22 = 9.24 above the base line.
    const double bar = 0.42 * kH2;                                      // bar of a fraction in a text
    // Base lines of the two parts: 9.24 + 6.6 = 15.84 for the numerator, and 9.24 - 6.6 - 22 =
    // -19.36 for the denominator, whose top and not its base line keeps the distance of 6.6 from
    // the bar.
    const double numerator = bar + 0.3 * kH2, denominator = bar - 0.3 * kH2 - kH2;

    // The checks capture the glyphs and measures above by reference, so the rows must not outlive
    // this function's locals.
    const Row rows[] = {
        // Scripts: raised 1.1 a and lowered 0.6 a at height a = round(0.6 h).
        {"$x^2$", [] {},
         [&](const Formula &f, const std::string &w) {
             placed(f.lines, 0, x_ital, 36, 0, w + " x");
             placed(f.lines, x_ital.size(), d2, kH2, raise, w + " 2");
         }},
        // Both scripts of one base start at the same place, in either order.
        {"$x_1^2$", [] {},
         [&](const Formula &f, const std::string &w) {
             // Scripts are drawn in the order they are written, so the index comes first here and
             // the exponent first in the next row; only the start along the text has to agree.
             const double a = placed(f.lines, x_ital.size(), d1, kH2, lower, w + " 1");
             const double b = placed(f.lines, x_ital.size() + d1.size(), d2, kH2, raise, w + " 2");
             EXPECT_NEAR(a, b, kQuantum) << w;
         }},
        {"$x^2_1$", [] {},
         [&](const Formula &f, const std::string &w) {
             const double a = placed(f.lines, x_ital.size(), d2, kH2, raise, w + " 2");
             const double b = placed(f.lines, x_ital.size() + d2.size(), d1, kH2, lower, w + " 1");
             EXPECT_NEAR(a, b, kQuantum) << w;
         }},
        // An exponent inside an index rises 0.9 a (a of the second level).
        {"$x_{1^2}$", [] {},
         [&](const Formula &f, const std::string &w) {
             placed(f.lines, x_ital.size(), d1, kH2, lower, w + " 1");
             // The rise starts from the index's base line, not the formula's: -13.2 + 0.9 * 18 =
             // 3, so the small 2 stands 3 units above the base line of x.
             placed(f.lines, x_ital.size() + d1.size(), small2, kH3, lower + f32(0.9f * kH3), w + " 2");
         }},
        // Fractions: the bar 0.42 numerator heights up, the parts 0.3 of
        // their height away from it, the shorter part centred.
        {"$\\frac{1}{22}$", [] {},
         [&](const Formula &f, const std::string &w) {
             const double u1 = placed(f.lines, 0, d1, kH2, numerator, w + " 1");
             const double u2 = placed(f.lines, d1.size(), d2, kH2, denominator, w + " 2");
             // The denominator is two digits with one gap of 0.25 * 22 = 5.5 between them. As the
             // wider part it sets the width of the bar and starts at 0.
             const double width = ink_width(d2) * 2 + 0.25 * kH2;
             EXPECT_NEAR(u2, 0, kQuantum) << w;
             EXPECT_NEAR(u1 + ink_width(d1) / 2, width / 2, kQuantum) << w;
             // The bar is the last polyline of a fraction, after both of its parts.
             expect_line(f.lines.back(), 0, width, bar, w + " bar");
         }},
        {"$\\displaystyle \\frac{2}{2}$", [] {},
         [&](const Formula &f, const std::string &w) {
             // In display style the parts keep the full height 36: the bar lies at 15.12, the
             // numerator's base line at 25.92 and the denominator's at -31.68.
             const double b = 0.42 * kH;
             placed(f.lines, 0, big2, 36, b + 0.3 * kH, w + " numerator");
             placed(f.lines, big2.size(), big2, 36, b - 0.3 * kH - kH, w + " denominator");
             expect_line(f.lines.back(), 0, w2, b, w + " bar");
         }},
        // Nested in the numerator of m: B = B_m + 0.3 h_m + H_d + 0.3 h_n.
        {"$\\frac{\\frac{1}{2}}{3}$", [] {},
         [&](const Formula &f, const std::string &w) {
             // Gives 9.24 + 6.6 + 18 + 5.4 = 39.24. The inner denominator then stands at 39.24 -
             // 5.4 - 18 = 15.84, exactly the base line that a plain numerator has.
             const double inner = bar + 0.3 * kH2 + kH3 + 0.3 * kH3;
             placed(f.lines, 0, small1, kH3, inner + 0.3 * kH3, w + " 1");
             placed(f.lines, small1.size(), small2, kH3, inner - 0.3 * kH3 - kH3, w + " 2");
             const size_t n = small1.size() + small2.size();
             // The inner bar follows directly after the inner parts, so the outer denominator
             // starts at index n + 1 and the outer bar closes the list.
             EXPECT_NEAR(v_of(f.lines[n].points[0]), inner, kQuantum) << w << " inner bar";
             placed(f.lines, n + 1, d3, kH2, denominator, w + " 3");
             EXPECT_NEAR(v_of(f.lines.back().points[0]), bar, kQuantum) << w << " outer bar";
         }},
        // Nested in the denominator of m: B = B_m - 0.3 h_m - H_n - 0.3 h_n.
        {"$\\frac{1}{\\frac{2}{3}}$", [] {},
         [&](const Formula &f, const std::string &w) {
             // Gives 9.24 - 6.6 - 18 - 5.4 = -20.76. The inner numerator stands at -15.36 and its
             // top at 2.64, which is 6.6 below the outer bar.
             const double inner = bar - 0.3 * kH2 - kH3 - 0.3 * kH3;
             placed(f.lines, 0, d1, kH2, numerator, w + " 1");
             placed(f.lines, d1.size(), small2, kH3, inner + 0.3 * kH3, w + " 2");
             // The 3 is drawn alone only to count its polylines; its place is not checked.
             const size_t n = d1.size() + small2.size() + glyph("3", "STAN", kH3).size();
             EXPECT_NEAR(v_of(f.lines[n].points[0]), inner, kQuantum) << w << " inner bar";
             EXPECT_NEAR(v_of(f.lines.back().points[0]), bar, kQuantum) << w << " outer bar";
         }},
        // Roots: the sign around the radicand's top T and depth D.
        {"$\\sqrt{2}$", [] {},
         [&](const Formula &f, const std::string &w) {
             placed(f.lines, 0, big2, 36, 0, w + " radicand");
             // For h = 36 the radicand starts at 43.2, the bar runs 9 past its ink, and it lies at
             // 50.4, which is 0.4 h above the top of the digit.
             const double h = kH, end = 1.2 * h + w2 + 0.25 * h, top = h + 0.4 * h;
             // The sign comes after the radicand as one polyline of five points: a short level
             // start, down to the base line, up to the bar, and along the bar to its end. The
             // index tests below count on the last point being that end.
             const MetaPolyline &sign = f.lines[big2.size()];
             const double us[] = {0, 0.25 * h, 0.5 * h, h, end}, vs[] = {0.5 * h, 0.5 * h, 0, top, top};
             ASSERT_EQ(sign.points.size(), 5u) << w;
             for (int i = 0; i < 5; ++i) {
                 EXPECT_NEAR(u_of(sign.points[i]), us[i], kQuantum) << w << " point " << i;
                 EXPECT_NEAR(v_of(sign.points[i]), vs[i], kQuantum) << w << " point " << i;
             }
             // The second stroke of the sign ends on the base line at 0.4 h, which is 0.1 h to the
             // left of the sign's lowest point.
             const MetaPolyline &tick = f.lines[big2.size() + 1];
             ASSERT_EQ(tick.points.size(), 2u);
             EXPECT_NEAR(u_of(tick.points[0]), 0.15 * h, kQuantum) << w;
             EXPECT_NEAR(u_of(tick.points[1]), 0.4 * h, kQuantum) << w;
             EXPECT_NEAR(v_of(tick.points[1]), 0, kQuantum) << w;
         }},
        // The index starts at the root raised 1.25 a, the radicand 1.2 h on.
        {"$\\sqrt[3]{2}$", [] {},
         [&](const Formula &f, const std::string &w) {
             EXPECT_NEAR(placed(f.lines, 0, d3, kH2, 1.25 * kH2, w + " index"), 0, kQuantum) << w;
             // The radicand starts at 43.2, the same 1.2 h that the plain root reckons with, so an
             // index of this width takes no room of its own.
             EXPECT_NEAR(placed(f.lines, d3.size(), big2, 36, 0, w + " radicand"), 1.2 * kH, kQuantum) << w;
             // The two extra polylines are the sign and its second stroke.
             EXPECT_EQ(f.lines.size(), d3.size() + big2.size() + 2) << w;
         }},
        // A root in a root: the outer bar above the inner sign.
        {"$\\sqrt{\\sqrt{2}}$", [] {},
         [&](const Formula &f, const std::string &w) {
             const size_t n = big2.size();
             // Each root draws two polylines after its radicand, so the inner sign is at n and the
             // outer one at n + 2. Point 4 is the far end of the bar: 50.4 for the inner and 64.8
             // for the outer, one step of 0.4 h more.
             EXPECT_NEAR(v_of(f.lines[n].points[4]), 1.4 * kH, kQuantum) << w << " inner";
             EXPECT_NEAR(v_of(f.lines[n + 2].points[4]), 1.8 * kH, kQuantum) << w << " outer";
         }},
        // Limits: centred on the operator, 2.3 a above and 1.8 a below.
        {"$\\sum_{1}^{9} 2$", [] {},
         [&](const Formula &f, const std::string &w) {
             placed(f.lines, 0, sum, 36, 0, w + " sum");
             // The limits stand 39.6 below and 50.6 above the base line and are drawn lower one
             // first, as written. Centring is checked on the middle of the ink, because the digits
             // may differ in width.
             const double u1 = placed(f.lines, sum.size(), d1, kH2, f32(-1.8f * kH2), w + " lower");
             const double u9 = placed(f.lines, sum.size() + d1.size(), d9, kH2, f32(2.3f * kH2), w + " upper");
             EXPECT_NEAR(u1 + ink_width(d1) / 2, w_sum / 2, kQuantum) << w;
             EXPECT_NEAR(u9 + ink_width(d9) / 2, w_sum / 2, kQuantum) << w;
             const double u2 = placed(f.lines, sum.size() + d1.size() + d9.size(), big2, 36, 0, w + " after");
             EXPECT_NEAR(u2, w_sum + 0.5 * kH, kQuantum) << w;  // the operator's gap and one more
         }},
        // Without limits the scripts follow the operator, two gaps after them.
        {"$\\sum\\nolimits_{1}^{9} 2$", [] {},
         [&](const Formula &f, const std::string &w) {
             const double u1 = placed(f.lines, sum.size(), d1, kH2, lower, w + " index");
             const double u9 = placed(f.lines, sum.size() + d1.size(), d9, kH2, raise, w + " exponent");
             // The gap after the sign belongs to the full height, 0.25 * 36 = 9, while the scripts
             // themselves are of height 22.
             EXPECT_NEAR(u1, w_sum + 0.25 * kH, kQuantum) << w;
             EXPECT_NEAR(u9, u1, kQuantum) << w;
             const double u2 = placed(f.lines, sum.size() + d1.size() + d9.size(), big2, 36, 0, w + " after");
             // All three gaps are taken at the height of the scripts, 3 * 5.5 = 16.5: the one that
             // follows any character and the two added after the scripts.
             EXPECT_NEAR(u2, u9 + ink_width(d9) + 3 * 0.25 * kH2, kQuantum) << w;
         }},
        // Integral limits lean with the sign: half a height right above,
        // left below.
        {"$\\int_{1}^{9}$", [] {},
         [&](const Formula &f, const std::string &w) {
             const double wi = ink_width(integral);
             const double u1 = placed(f.lines, integral.size(), d1, kH2, f32(-1.8f * kH2), w + " lower");
             const double u9 = placed(f.lines, integral.size() + d1.size(), d9, kH2, f32(2.3f * kH2), w + " upper");
             // Both limits start from the middle of the sign and move 18 units in opposite
             // directions, left for the lower and right for the upper.
             EXPECT_NEAR(u1 + ink_width(d1) / 2, wi / 2 - 0.5 * kH, kQuantum) << w;
             EXPECT_NEAR(u9 + ink_width(d9) / 2, wi / 2 + 0.5 * kH, kQuantum) << w;
         }},
        // \lim draws its letters upright, the limit below them.
        {"$\\lim_{2}$", [] {},
         [&](const Formula &f, const std::string &w) {
             // The three letters are drawn as one text, so their spacing is part of the comparison
             // and the limit can be centred on the whole word.
             const Lines lim = glyph("lim", "STAN", 36);
             EXPECT_NEAR(placed(f.lines, 0, lim, 36, 0, w + " lim"), 0, kQuantum);
             const double u = placed(f.lines, lim.size(), d2, kH2, f32(-1.8f * kH2), w + " limit");
             EXPECT_NEAR(u + ink_width(d2) / 2, ink_width(lim) / 2, 0.5) << w;
         }},
        // Operators get space around them in math mode; letters are italic.
        {"$2+2$", [] {},
         [&](const Formula &f, const std::string &w) {
             const Lines plain = text_lines("2+2");
             const size_t n2 = big2.size(), np = glyph("+", "STAN", 36).size();
             ASSERT_EQ(f.lines.size(), plain.size()) << w;
             const double u_plus = box(f.lines, n2, n2 + np).lo_u, u_last = box(f.lines, n2 + np, plain.size()).lo_u;
             // Comparing with the same text outside the notation cancels the widths of the glyphs
             // and leaves only the added space: 7.2 before the plus, and 14.4 by the last digit,
             // where the space on both sides has added up.
             EXPECT_NEAR(u_plus - box(plain, n2, n2 + np).lo_u, 0.2 * kH, kQuantum) << w;
             EXPECT_NEAR(u_last - box(plain, n2 + np, plain.size()).lo_u, 0.4 * kH, kQuantum) << w;
         }},
        {"$x$", [] {}, [&](const Formula &f, const std::string &w) { placed(f.lines, 0, x_ital, 36, 0, w); }},
        {"$\\rm x$", [] {}, [&](const Formula &f, const std::string &w) { placed(f.lines, 0, x_plain, 36, 0, w); }},
        {"$x$", [] { texopt("OFF", "ITAL"); },
         [&](const Formula &f, const std::string &w) { placed(f.lines, 0, x_plain, 36, 0, w + " ITAL OFF"); }},
        // Greek letters and symbols from their alphabets.
        {"\\alpha\\Omega", [] {},
         [&](const Formula &f, const std::string &w) {
             EXPECT_SAME_LINES(f.lines, text_lines("αΩ", [] { chacod("UTF8"); }), w);
         }},
        {"\\infty \\partial", [] {},
         [&](const Formula &f, const std::string &w) {
             // The expected text holds no blank, so the blank after \infty only ends the command
             // and leaves no gap. The braces switch to the mathematical alphabet in the reference
             // text and are not drawn.
             EXPECT_SAME_LINES(f.lines, text_lines("{l}{m}", [] { smxalf("MATH", "{", "}", 1); }), w);
         }},
        // \not lies over the next character; \to is the single arrow.
        {"$\\not <$", [] {},
         [&](const Formula &f, const std::string &w) {
             const Lines slash = text_lines("{\x95}", [] { smxalf("MATH", "{", "}", 1); });
             // The slash leaves the pen where it was, so the character after it must start at 0
             // again. The slash drawn alone is needed only for its number of polylines.
             EXPECT_NEAR(placed(f.lines, slash.size(), glyph("<", "STAN", 36), 36, 0, w), 0, kQuantum) << w;
         }},
        {"\\to", [] {},
         [&](const Formula &f, const std::string &w) {
             EXPECT_SAME_LINES(f.lines, text_lines("{a}", [] { smxalf("MATH", "{", "}", 1); }), w);
         }},
        // Lines over and under a group, by its tall letters and descenders.
        {"\\overline{2}", [] {},
         [&](const Formula &f, const std::string &w) { expect_line(f.lines.back(), 0, w2, 1.3 * kH, w); }},
        {"\\overline{x}", [] {},
         [&](const Formula &f, const std::string &w) {
             expect_line(f.lines.back(), 0, ink_width(x_plain), kH, w);
         }},
        {"\\underline{x}", [] {},
         [&](const Formula &f, const std::string &w) {
             expect_line(f.lines.back(), 0, ink_width(x_plain), -0.3 * kH, w);
         }},
        {"\\underline{y}", [] {},
         [&](const Formula &f, const std::string &w) {
             // The descender of y pushes the line down by another 0.3 h, from -10.8 to -21.6.
             expect_line(f.lines.back(), 0, ink_width(glyph("y", "STAN", 36)), -0.6 * kH, w);
         }},
        {"\\vec{x}", [] {},
         [&](const Formula &f, const std::string &w) {
             const double wx = ink_width(x_plain), g = 0.25 * kH;
             // The shaft is the last but one polyline and the head the last. The head runs through
             // the end of the shaft, with its ends 9 units above and below it.
             expect_line(f.lines[f.lines.size() - 2], 0, wx, kH, w);
             const MetaPolyline &head = f.lines.back();
             ASSERT_EQ(head.points.size(), 3u) << w;
             EXPECT_NEAR(u_of(head.points[0]), wx - g, kQuantum) << w;
             EXPECT_NEAR(v_of(head.points[0]), kH + g, kQuantum) << w;
             EXPECT_NEAR(u_of(head.points[1]), wx, kQuantum) << w;
             EXPECT_NEAR(v_of(head.points[2]), kH - g, kQuantum) << w;
         }},
        // Accent characters centred over the group, 0.1 h below its top
        // (0.3 h lower over short letters).
        {"\\hat{x}", [] {},
         [&](const Formula &f, const std::string &w) {
             // The letter comes first and the accent after it. Over a short letter the accent
             // rises 21.6, which is 0.3 h less than the 0.9 h = 32.4 used for the dot over a digit
             // below.
             const double u = placed(f.lines, x_plain.size(), glyph("^", "STAN", 36), 36, 0.6 * kH, w);
             EXPECT_NEAR(u, ink_width(x_plain) / 2 - 0.4 * kH, kQuantum) << w;
         }},
        {"\\dot{2}", [] {},
         [&](const Formula &f, const std::string &w) {
             // Code 127 of the mathematical alphabet, the same character that the table of symbols
             // gives for \cdot.
             const Lines dot = text_lines("{\x7f}", [] { smxalf("MATH", "{", "}", 1); });
             const Lines expected_dot = dot;
             const double u = placed(f.lines, big2.size(), expected_dot, 36, 0.9 * kH, w);
             EXPECT_NEAR(u, w2 / 2 - 0.5 * kH, kQuantum) << w;
         }},
        // Growing brackets around a fraction: height round(round(T - D) x
        // 0.9), base line D x 0.9.
        {"\\left( \\frac{1}{2} \\right)", [] {},
         [&](const Formula &f, const std::string &w) {
             const double top = numerator + kH2, depth = denominator;
             // With a top of 37.84 and a depth of -19.36 the extent 57.2 rounds to 57, and 57 *
             // 0.9 = 51.3 rounds to 51. Rounding only once at the end could give another height.
             const int H = static_cast<int>(std::round(std::round(top - depth) * 0.9));
             const Lines paren = glyph("(", "STAN", H), close = glyph(")", "STAN", H);
             const double offset = depth * 0.9;
             // Both brackets stand after their content in the drawing, the left one included; the
             // 1 counts the bar of the fraction.
             const size_t parts = d1.size() + d2.size() + 1;
             EXPECT_NEAR(placed(f.lines, parts, paren, H, offset, w + " left"), 0, kQuantum) << w;
             placed(f.lines, parts + paren.size(), close, H, offset, w + " right");
         }},
        // Big brackets: trunc(1.25 h) high, lowered by h (1.25 - 1) / 2.
        {"\\big( 2 \\big)", [] {},
         [&](const Formula &f, const std::string &w) {
             // 36 * 1.25 = 45. The 9 extra units are shared above and below, which lowers the base
             // line by 4.5.
             const int H = static_cast<int>(kH * 1.25);
             placed(f.lines, 0, glyph("(", "STAN", H), H, -kH * 0.25 / 2, w + " left");
             // The closing bracket is found by counting back from the end, so the content between
             // the brackets does not enter the index.
             placed(f.lines, f.lines.size() - glyph(")", "STAN", H).size(), glyph(")", "STAN", H), H, -kH * 0.25 / 2,
                    w + " right");
         }},
        // Sizes and styles.
        {"\\large 2", [] {},
         [&](const Formula &f, const std::string &w) {
             // 36 * 1.2 = 43.2; adding 0.5 and cutting gives 43.
             const int h = static_cast<int>(kH * f32(1.2f) + 0.5);
             placed(f.lines, 0, glyph("2", "STAN", h), h, 0, w);
         }},
        {"\\scriptstyle 2", [] {},
         [&](const Formula &f, const std::string &w) { placed(f.lines, 0, d2, kH2, 0, w); }},
        // Escaped special characters are drawn; spaces move the pen.
        {"\\{\\}\\$\\\\", [] {},
         [&](const Formula &f, const std::string &w) { EXPECT_SAME_LINES(f.lines, text_lines("{}$\\"), w); }},
        {"2\\quad 2", [] {},
         [&](const Formula &f, const std::string &w) {
             // The second digit starts after the usual gap of 9 and one full height of 36. The
             // blank that ends \quad adds nothing.
             const double u = placed(f.lines, big2.size(), big2, 36, 0, w);
             EXPECT_NEAR(u, w2 + 0.25 * kH + kH, kQuantum) << w;
         }},
        {"x^2", [] {},
         [&](const Formula &f, const std::string &w) { EXPECT_SAME_LINES(f.lines, text_lines("x^2"), w); }},
        // Function names upright.
        {"$\\sin$", [] {},
         [&](const Formula &f, const std::string &w) { EXPECT_SAME_LINES(f.lines, text_lines("sin"), w); }},
    };
    for (const Row &r : rows) {
        const Formula f = formula(r.formula, r.setup);
        // This stops the whole test, because the checks take lines.back() and fixed indices that
        // do not exist in an empty drawing. The check for warnings below only records, so the
        // geometry is still compared.
        ASSERT_FALSE(f.lines.empty()) << r.formula << "\n" << f.out;
        EXPECT_EQ(f.out.find("<<<<"), std::string::npos) << r.formula << "\n" << f.out;
        r.check(f, r.formula);
    }
}

// Colours hold within their group.
TEST(Formula, ColoursWithinGroups)
{
    const Drawn d = draw_text_plot([] {
        texmod("ON");
        color("GREEN");
        messag("2{\\red 2}2", 500, 700);
        // A separate text after the formula shows that the colour of the group does not leak into
        // the settings of the plot.
        messag("2", 500, 900);
    });
    const Drawn plain = draw_text_plot([] {
        color("GREEN");
        messag("222", 500, 700);
        // Red is needed only to learn its colour number. The extra digit also gives both plots the
        // same number of polylines.
        color("RED");
        messag("2", 500, 900);
    });
    ASSERT_EQ(d.lines.size(), plain.lines.size());
    const size_t n = glyph("2", "STAN", 36).size();
    const int green = plain.lines[0].colour, red = plain.lines.back().colour;
    // Only the second digit, polylines n to 2n - 1, is red. The third digit proves that the
    // closing brace restores green.
    for (size_t i = 0; i < d.lines.size(); ++i)
        EXPECT_EQ(d.lines[i].colour, i >= n && i < 2 * n ? red : green) << i;
}

// A formula at an angle is the same drawing turned about the start of its
// base line.
TEST(Formula, TurnsWithTheText)
{
    // One formula joins a root, a fraction, a line over a group, scripts, limits and growing
    // brackets, so each of them has to turn together with the text.
    const char *t = "$\\sqrt{\\frac{1}{2}} + \\overline{x}_k^2 \\sum_{i}^{n} \\left( y \\right)$";
    const Lines flat = formula(t).lines;
    ASSERT_FALSE(flat.empty());
    for (int a : {30, 90, 200}) {
        const Lines turned = formula(t, [&] { angle(a); }).lines;
        // Degrees to radians, with pi taken as 3.1415927.
        const double r = a * 0.01745329277777778, ca = std::cos(r), sa = std::sin(r);
        // The text turns about its position (500, 700), and the base line begins 35 units below
        // that point. At 90 degrees this start swings round to (535, 700).
        const double bx = kX + 35 * sa, by = 700 + 35 * ca;
        Lines want = flat;
        for (MetaPolyline &l : want)
            for (MetaPoint &p : l.points) {
                // Both coordinates are taken before p is overwritten, since each of the new ones
                // depends on both. At 90 degrees a step along the text becomes a step up: u = 10
                // gives y = 690.
                const double u = u_of(p), v = v_of(p);
                p = {bx + u * ca - v * sa, by - u * sa - v * ca};
            }
        ASSERT_EQ(turned.size(), want.size()) << a;
        for (size_t i = 0; i < want.size(); ++i) {
            // The counts must agree before the points are compared, because the loop indexes both
            // drawings with the same k.
            ASSERT_EQ(turned[i].points.size(), want[i].points.size()) << a << " polyline " << i;
            for (size_t k = 0; k < want[i].points.size(); ++k) {
                EXPECT_NEAR(turned[i].points[k].x, want[i].points[k].x, 3 * kQuantum) << a;
                EXPECT_NEAR(turned[i].points[k].y, want[i].points[k].y, 3 * kQuantum) << a;
            }
        }
    }
}

// nlmess of a formula ends where its drawing ends.
TEST(Formula, MeasuredLengthIsTheDrawnExtent)
{
    const char *formulas[] = {"$x^2$",
                              "$x_1^2$",
                              "$\\frac{1}{22}$",
                              "$\\frac{\\frac{1}{2}}{3}$",
                              "$\\sqrt{2}$",
                              "$\\sqrt[3]{2}$",
                              "$\\sum_{1}^{9} 2$",
                              "$\\sum_{1111}^{9}$",
                              "\\left( \\frac{1}{2} \\right)",
                              "\\big( 2 \\big)",
                              "\\overline{22}",
                              "\\large 2",
                              "2\\quad 2"};
    for (const char *t : formulas) {
        const Formula f = formula(t);
        ASSERT_GT(f.length, 0) << t;
        // The right edge of the ink is measured from x = 500, where formula() draws. The length is
        // a whole number, so rounding may take it up to half a unit away from the drawing.
        EXPECT_NEAR(box(f.lines, 0, f.lines.size()).hi_u, f.length, 0.5 + kQuantum) << t;
    }
    // Measuring draws nothing, growing brackets included.
    const Drawn d = draw_text_plot([] {
        texmod("ON");
        std::printf("%d\n", nlmess("\\left( \\frac{1}{2} \\right)"));
    });
    EXPECT_TRUE(d.lines.empty());
}

// The frame of frmess and the box of txtbgd around a formula reach its top
// and depth.
TEST(Formula, BoxesTakeTheFormulasExtent)
{
    // The frame and the filled box are expected at the same corners, so both run through one
    // check.
    for (const bool background : {false, true}) {
        const Drawn d = draw_text_plot([&] {
            texmod("ON");
            if (background)
                txtbgd(5);
            else
                frmess(1);
            // The width of the box follows from the measured length, which is printed first and
            // read back below.
            std::printf("%d\n", nlmess("$\\frac{1}{2}$"));
            messag("$\\frac{1}{2}$", 800, 600);
        });
        int length = 0;
        std::istringstream(d.out) >> length;
        // up = int(0.5 + 37.84), down = int(0.5 + 19.36), margin 0.5 h.
        const int up = 38, down = 19, m = 18;
        const double x = 800 - m, y = 600 - m - (up - 36), w = 2 * m + length, h = up + 2 * m + down;
        // The last row and column belong to the box, hence the - 1 on the far sides.
        const MetaPoint corners[4] = {{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}};
        bool found = false;
        for (const MetaPolyline &l : d.lines) {
            // A polyline with fewer points cannot pass through four corners, which skips the
            // strokes that are too short.
            if (l.points.size() < 4) continue;
            bool all = true;
            for (const MetaPoint &c : corners) {
                bool hit = false;
                // A corner may be any point of the polyline, so neither the starting corner nor
                // the direction matters, and a closing point that repeats the first does no harm.
                for (const MetaPoint &p : l.points) hit = hit || (std::fabs(p.x - c.x) < 0.01 && std::fabs(p.y - c.y) < 0.01);
                all = all && hit;
            }
            found = found || all;
        }
        EXPECT_TRUE(found) << (background ? "no background" : "no frame") << " through the corners of the formula's box";
    }
}

// ---- Faulty formulas -------------------------------------------------------------

std::string nested(const char *open, const char *middle, const char *close, int n)
{
    // For example nested("\\sqrt{", "x", "}", 2) gives \sqrt{\sqrt{x}}. With an empty close the
    // opened parts stay open, which the row with too many brackets uses.
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += middle;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

TEST(Formula, FaultyFormulasGiveOneMessageAndDrawNothing)
{
    std::string many_fractions;
    // Twenty-one fractions side by side exceed the total number, not the depth; both limits are
    // reported with the same message.
    for (int i = 0; i < 21; ++i) many_fractions += "\\frac{1}{2}";
    struct Case {
        std::string formula;
        int number;
        const char *text;
    } cases[] = {
        {nested("\\sqrt{", "x", "}", 9), 136, "Too many nested roots"},
        {"\\frac 12", 137, "Syntax error for fractions"},
        {many_fractions, 138, "Too many fractions"},
        {nested("\\frac{", "1", "}{2}", 9), 138, "Too many fractions"},
        {"\\overline x", 139, "Syntax error for overstrike"},
        {"\\hat x", 139, "Syntax error for hat"},
        {"\\tilde x", 139, "Syntax error for tilde"},
        {"\\dot x", 139, "Syntax error for dot"},
        {"\\vec x", 140, "Syntax error for vec"},
        {"\\underline x", 141, "Syntax error for understrike"},
        {"\\alpa", 142, "Unknown TeX command"},
        {"\\alphaalphaalphaalphaalphaalphaalpha", 142, "Unknown TeX command"},
        {"x\\limits", 142, "Unknown TeX command"},
        {"$" + nested("x^{", "y", "}", 9) + "$", 143, "Too many nested exponents/indices"},
        {"\\big x", 143, "Not allowed bracket symbol"},
        {"$x^2^3$", 144, "Syntax error for Indices/Exponents"},
        {"$x^2_1^3$", 144, "Syntax error for Indices/Exponents"},
        {"$x^$", 144, "Syntax error for Indices/Exponents"},
        {"\\sqrt x", 145, "Syntax error - missing root"},
        {"\\sqrt[3] x", 145, "Syntax error - missing root"},
        {nested("{", "x", "}", 9), 146, "Too many nested parenthesis"},
        {"x}", 147, "Unbalanced parenthesis"},
        {"\\frac{1}", 148, "Missing denominator for fractions"},
        {"\\frac{1}x", 148, "Missing denominator for fractions"},
        {"\\left x \\right)", 176, "Not allowed bracket symbol"},
        {"\\left( x \\right x", 176, "Not allowed bracket symbol"},
        {"\\left<x\\right)", 142, "Unknown TeX command"},  // "<" belongs to the word
        {"x \\right)", 176, "Missing left bracket symbol"},
        {nested("\\left(", "x", "", 21), 177, "Too many brackets"},
    };
    for (const Case &c : cases) {
        // Only messag is called: measuring first could add a message of its own, and the whole
        // output is compared.
        const Drawn d = draw_text_plot([&] {
            texmod("ON");
            messag(c.formula.c_str(), 500, 700);
        });
        // The comparison takes the full output, so a second message for the same formula fails as
        // well.
        const std::string want = " <<<< Warning " + std::to_string(c.number) + ": " + c.text + " in messag!\n";
        EXPECT_EQ(d.out, want) << c.formula;
        // Nothing may be drawn even when the fault comes at the end, as in "x}"; the correct part
        // before it must not appear.
        EXPECT_TRUE(d.lines.empty()) << c.formula;
    }
    // Accepted: unfinished groups and constructs; a formula of 8 nested
    // roots, fractions, groups and scripts.
    const char *accepted[] = {"{x", "\\frac{1}{2", "\\sqrt{x", "\\left( x"};
    // A missing closing brace or right bracket at the end of the text is not an error, and what
    // was read is still drawn.
    for (const char *t : accepted) {
        const Drawn d = draw_text_plot([&] {
            texmod("ON");
            messag(t, 500, 700);
        });
        EXPECT_EQ(d.out, "") << t;
        EXPECT_FALSE(d.lines.empty()) << t;
    }
    // Roots, fractions and groups are accepted at depth 8 and scripts at depth 7; nine of each is
    // refused by the cases above.
    for (const std::string &t : {nested("\\sqrt{", "x", "}", 8), nested("\\frac{", "1", "}{2}", 8),
                                 nested("{", "x", "}", 8), "$" + nested("x^{", "y", "}", 7) + "$"}) {
        const Drawn d = draw_text_plot([&] {
            texmod("ON");
            messag(t.c_str(), 500, 700);
        });
        EXPECT_EQ(d.out, "") << t;
    }
}

// Formulas made of random pieces: every one is drawn or refused with one
// message, and measuring it agrees with drawing it.
TEST(Formula, RandomPiecesNeverBreakTheParser)
{
    const char *pieces[] = {"x", "2", " ", "$", "^", "_", "{", "}", "[", "]", "(", ")", "+", "=", "\\",
                            "\\frac", "\\sqrt", "\\sqrt[", "\\sum", "\\int", "\\lim", "\\limits",
                            "\\nolimits", "\\left(", "\\right)", "\\left.", "\\right.", "\\big(",
                            "\\overline", "\\vec", "\\hat", "\\dot", "\\alpha", "\\cdot", "\\not",
                            "\\quad", "\\large", "\\scriptstyle", "\\rm", "\\red", "\\sin", "\\{",
                            "\\copyright", "\\diameter", "\\xyz"};
    const int count = sizeof pieces / sizeof pieces[0];
    const Drawn d = draw_text_plot([&] {
        texmod("ON");
        // The fixed seed makes the same 400 formulas in each run, so a failure can be repeated.
        unsigned state = 12345;
        for (int n = 0; n < 400; ++n) {
            std::string f;
            const int parts = 1 + n % 24;
            for (int i = 0; i < parts; ++i) {
                // Unsigned arithmetic wraps around by definition. The piece is chosen from the
                // upper bits, because the low bits of such a generator repeat after short periods.
                state = state * 1103515245u + 12345u;
                f += pieces[(state >> 16) % count];
            }
            const int length = nlmess(f.c_str());
            // Four columns and eight rows, used again after 32 formulas: n = 37 goes to x = 700, y
            // = 420.
            messag(f.c_str(), 100 + (n % 4) * 600, 200 + (n / 4 % 8) * 220);
            // A negative length prints 1, which the reading below accepts neither as 0 nor as a
            // message, so it fails the test.
            std::printf("%d\n", length >= 0 ? 0 : 1);
        }
    });
    // Nothing but numbers and messages of the formula notation were printed.
    std::istringstream lines(d.out);
    int messages = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line == "0") continue;
        // Searching backwards from position 0 can match only at the start of the line. It admits
        // warnings whose number begins with 1, as those of the faulty formulas do.
        EXPECT_EQ(line.rfind(" <<<< Warning 1", 0), 0u) << line;
        // The message has to name messag; one reported under another routine's name would fail
        // here.
        EXPECT_NE(line.find(" in messag!"), std::string::npos) << line;
        ++messages;
    }
    // Makes sure that the pieces produced refused formulas and drawn ones, as otherwise the loop
    // above would prove little.
    EXPECT_GT(messages, 0);
    EXPECT_FALSE(d.lines.empty());
}

// ---- Settings ----------------------------------------------------------------------

TEST(Formula, Settings)
{
    metafl("VXMF");
    setfil((make_temp_dir() + "/settings.met").c_str());
    vxlini();
    errmod("PROT", "OFF");
    // The pointer is kept through the end of this plot and the start of the next, and the checks
    // of the defaults read through it again.
    PlotState *s = record_at_level(1);
    EXPECT_EQ(s->tex_mode, 0);
    // The option is given in small letters here and in capitals elsewhere; both are accepted.
    texmod("on");
    EXPECT_EQ(s->tex_mode, 1);
    texopt("OFF", "LIMI");
    texopt("OFF", "ITAL");
    texopt("VECT", "BRAC");
    EXPECT_EQ(s->tex_limits, 0);
    EXPECT_EQ(s->tex_italic_letters, 0);
    EXPECT_EQ(s->tex_bracket_style, 1);
    texval(0.5, "EXP");
    texval(2, "H1BR");
    texval(3, "H2BR");
    texval(1.5, "VBRA");
    texval(0.8, "WBRA");
    // Zero is a valid value for this option, while the same value for VBRA is refused below.
    texval(0, "OPER");
    EXPECT_EQ(s->tex_script_factor, 0.5);
    EXPECT_EQ(s->tex_h1_bracket, 2);
    EXPECT_EQ(s->tex_h2_bracket, 3);
    EXPECT_EQ(s->tex_v_bracket, 1.5);
    // Exact comparison works because the value is kept in double precision; 0.8 would not survive
    // storage as a float.
    EXPECT_EQ(s->tex_w_bracket, 0.8);
    EXPECT_EQ(s->tex_operator, 0);
    // Each call is wrong in another way: a value of zero, a negative value, an unknown option, an
    // unknown setting for a known option, and an unknown mode.
    const std::string out = capture_stdout([] {
        texval(0, "VBRA");
        texval(-1, "WBRA");
        texopt("ON", "SIZE");
        texopt("MAYBE", "LIMI");
        texmod("YES");
    });
    // The warnings of texval name no value, while texopt and texmod add the rejected word in
    // parentheses.
    EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in texval!\n"
                   " <<<< Warning 2: Incorrect parameter in texval!\n"
                   " <<<< Warning 2: Incorrect parameter in texopt!   (SIZE)\n"
                   " <<<< Warning 2: Incorrect parameter in texopt!   (MAYBE)\n"
                   " <<<< Warning 2: Incorrect parameter in texmod!   (YES)\n");
    // A refused call must leave the earlier setting in place, so these are the values set above
    // and not the defaults.
    EXPECT_EQ(s->tex_v_bracket, 1.5);
    EXPECT_EQ(s->tex_w_bracket, 0.8);
    EXPECT_EQ(s->tex_limits, 0);
    EXPECT_EQ(s->tex_mode, 1);
    // Every plot starts with the defaults.
    capture_stdout([] { vxlfin(); });
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_EQ(s->tex_mode, 0);
    EXPECT_EQ(s->tex_limits, 1);
    EXPECT_EQ(s->tex_italic_letters, 1);
    EXPECT_EQ(s->tex_v_bracket, 1.0);
    capture_stdout([] { vxlfin(); });
    delglb();
}

TEST(Formula, CommandTables)
{
    // Receives the value that belongs to a command, such as a factor or a width. The return value
    // is the command's code, 0 where only the value or the match counts, and -1 for a name the
    // table does not hold.
    double v = 0;
    EXPECT_EQ(qqchktex("alpha", kTexGreek, &v), 'a');
    EXPECT_EQ(qqchktex("Omega", kTexGreek, &v), 'W');
    EXPECT_EQ(qqchktex("qquad", kTexSpaces, &v), 0);
    EXPECT_EQ(v, 36);
    EXPECT_EQ(qqchktex("Bigg", kTexBrackets, &v), 0);
    EXPECT_EQ(v, 2.0);
    EXPECT_EQ(qqchktex("not=", kTexSymbols, &v), 73);
    EXPECT_EQ(qqchktex("cdot", kTexSymbols, &v), 127);
    EXPECT_EQ(qqchktex("cal", kTexAlphabets, &v), 5);
    EXPECT_EQ(qqchktex("SS", kTexStyles, &v), kTexStyleBase + 3);
    EXPECT_EQ(qqchktex("Huge", kTexSizes, &v), 0);
    // The size is stored as a float constant, so it equals the widened float and not the double
    // 2.488.
    EXPECT_EQ(v, f32(2.488f));
    EXPECT_EQ(qqchktex("magenta", kTexColours, &v), 0);
    EXPECT_EQ(qqchktex("arctan", kTexFunctions, &v), 0);
    EXPECT_EQ(qqchktex("oint", kTexConstructs, &v), kTexOint);
    EXPECT_EQ(qqchktex("nolimits", kTexModifiers, &v), kTexNolimits);
    // A name is looked up only in the table asked for: alpha is known as a Greek letter but not as
    // a symbol. The table number 14 in the next check gives -1 in the same way.
    EXPECT_EQ(qqchktex("alpha", kTexSymbols, &v), -1);
    EXPECT_EQ(qqchktex("alpha", 14, &v), -1);
}

} // namespace
