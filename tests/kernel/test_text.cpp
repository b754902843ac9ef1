// The text engine with the vector fonts, checked on the geometry that
// reaches the text metafile: base line, justification, continuation,
// measuring against drawing, boxes and frames, scripts; the European shift
// conversion, UTF-8 input, the settings and drawn numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/numbers_draw.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "support/capture.h"
#include "support/record.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

constexpr double kLong = 2969, kHigh = 2099;  // the default page
// One step of the file is 2969 / 10^7, about 3e-4 plot units, so two coordinates that were each
// rounded to it still agree within 1e-3.
constexpr double kQuantum = 1e-3;               // VXMETA keeps 7 decimals of 1/2969

using Lines = std::vector<MetaPolyline>;

// A plot on the text metafile: vxlini in SetUp; finish() ends the plot and
// returns the polylines in plot coordinates.
class TextPlotTest : public ::testing::Test {
protected:
    // The record of the plot that SetUp opened. Tests use it to set or read values directly; SetUp
    // fetches it again for each plot it starts.
    PlotState *s = nullptr;
    std::string file;
    // True while the plot of SetUp still has to be ended. finish() clears it, so that TearDown
    // does not call vxlfin a second time.
    bool open = false;

    // Some tests call this by hand after finish() to start a second plot in the same test; it then
    // sets s, file and open anew, and TearDown ends that plot as usual.
    void SetUp() override
    {
        file = make_temp_dir() + "/text.met";
        metafl("VXMF");
        setfil(file.c_str());
        vxlini();
        errmod("PROT", "OFF");
        s = record_at_level(1);
        open = true;
    }
    void TearDown() override
    {
        if (open) capture_stdout([] { vxlfin(); });
    }
    // Ends the plot before reading, since the metafile is read back as a complete file. Tests that
    // make their plots with draw() call this first and drop the result, because draw() starts
    // plots of its own.
    Lines finish(std::vector<int> *colours = nullptr)
    {
        capture_stdout([] { vxlfin(); });
        open = false;
        VxMeta m;
        std::string error;
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value and so does not compile in
        // a function that returns Lines. After a failed read the function goes on with what m
        // holds.
        EXPECT_TRUE(read_vxmeta(file, &m, &error)) << error;
        Lines out = m.polylines;
        for (MetaPolyline &l : out)
            for (MetaPoint &p : l.points) p = vxmeta_to_plot(p, kLong, kHigh);
        if (colours) *colours = m.colours;
        return out;
    }
};

// A point in the frame of a text: along the base line from B and up from
// it, for text angle a in degrees.
struct Frame {
    // (bx, by) is the start of the base line and ca, sa the cosine and sine of the angle. y grows
    // down the page, which is why the formulas for up carry minus signs.
    double bx, by, ca, sa;
    Frame(double x, double y, double h, double a)
    {
        const double r = a * M_PI / 180;
        ca = std::cos(r);
        sa = std::sin(r);
        // The given corner is the top of the text, and the base line runs h - 1 below it, turned
        // with the text. For (500, 700), h = 36 and angle 0 it starts at (500, 735); at 90 degrees
        // it starts at (535, 700).
        bx = x + (h - 1) * sa;
        by = y + (h - 1) * ca;
    }
    // With the base line starting at (500, 735) and angle 0, the point (510, 700) has along = 10
    // and up = 35.
    double along(const MetaPoint &p) const { return (p.x - bx) * ca - (p.y - by) * sa; }
    double up(const MetaPoint &p) const { return -(p.x - bx) * sa - (p.y - by) * ca; }
};

// The range of a set of points in a Frame. The limits start reversed, so the first point sets all
// four; with points == 0 they mean nothing, which is why tests check the count first.
struct Extent {
    double lo_along = 1e300, hi_along = -1e300, lo_up = 1e300, hi_up = -1e300;
    int points = 0;
};

Extent extent(const Lines &lines, const Frame &f)
{
    Extent e;
    for (const MetaPolyline &l : lines)
        for (const MetaPoint &p : l.points) {
            e.lo_along = std::min(e.lo_along, f.along(p));
            e.hi_along = std::max(e.hi_along, f.along(p));
            e.lo_up = std::min(e.lo_up, f.up(p));
            e.hi_up = std::max(e.hi_up, f.up(p));
            ++e.points;
        }
    return e;
}

// The extents of the glyphs of a text, the polylines assigned by where they
// end along the text: glyph i ends at ends[i] (measured lengths of the
// text up to that glyph).
std::vector<Extent> by_glyph(const Lines &lines, const Frame &f, const std::vector<int> &ends)
{
    // The ends must be in rising order and there must be at least one, because out[0] is used
    // without a check. A glyph that gets no polyline keeps points == 0.
    std::vector<Extent> out(ends.size());
    for (const MetaPolyline &l : lines) {
        const Extent e = extent({l}, f);
        // The ends are whole numbers while the strokes end at fractions, hence the 0.5. With ends
        // {20, 45}, a polyline reaching 20.4 belongs to glyph 0 and one reaching 21 to glyph 1.
        // The last glyph takes whatever reaches further.
        size_t g = 0;
        while (g + 1 < ends.size() && e.hi_along > ends[g] + 0.5) ++g;
        Extent &x = out[g];
        x.lo_along = std::min(x.lo_along, e.lo_along);
        x.hi_along = std::max(x.hi_along, e.hi_along);
        x.lo_up = std::min(x.lo_up, e.lo_up);
        x.hi_up = std::max(x.hi_up, e.hi_up);
        x.points += e.points;
    }
    return out;
}

// Every point of b equals the point of a moved by (dx, dy).
void expect_shifted(const Lines &a, const Lines &b, double dx, double dy, const std::string &what)
{
    // The sizes are asserted before the points are indexed, as b is read with the indices of a. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].points.size(), b[i].points.size()) << what;
        for (size_t k = 0; k < a[i].points.size(); ++k) {
            EXPECT_NEAR(b[i].points[k].x, a[i].points[k].x + dx, kQuantum) << what;
            EXPECT_NEAR(b[i].points[k].y, a[i].points[k].y + dy, kQuantum) << what;
        }
    }
}

// The polylines of one drawing made in a plot of its own.
template <class F>
Lines draw(F body)
{
    // Needs that no other plot is open, so tests of the fixture call finish() before the first
    // draw(). Settings made in one body do not reach the next, so each body chooses its font,
    // height and angle again.
    const std::string file = make_temp_dir() + "/part.met";
    metafl("VXMF");
    setfil(file.c_str());
    vxlini();
    errmod("PROT", "OFF");
    record_at_level(1);
    // The body runs between vxlini and vxlfin. Lengths it needs must be measured here and handed
    // out through captured variables, since nlmess gives 0 outside a plot.
    body();
    capture_stdout([] { vxlfin(); });
    VxMeta m;
    std::string error;
    EXPECT_TRUE(read_vxmeta(file, &m, &error)) << error;
    for (MetaPolyline &l : m.polylines)
        for (MetaPoint &p : l.points) p = vxmeta_to_plot(p, kLong, kHigh);
    return m.polylines;
}

// ---- Placement -------------------------------------------------------------------

TEST_F(TextPlotTest, MessagStandsOnTheBaseLineAtEveryAngle)
{
    finish();
    for (int a : {0, 30, 90, 200}) {
        for (int h : {36, 80}) {
            const Lines lines = draw([&] {
                complx();
                height(h);
                angle(a);
                messag("HL", 500, 700);
            });
            const Extent e = extent(lines, Frame(500, 700, h, a));
            ASSERT_GT(e.points, 0);
            // H and L stand on the base line, h - 1 below the given corner,
            // and reach up no higher than the corner.
            EXPECT_NEAR(e.lo_up, 0.0, kQuantum) << a << " " << h;
            // Together with the next check this ties the glyph to the height: for h = 36 the top
            // must lie above 21.6 and at most 35 over the base line.
            EXPECT_LE(e.hi_up, h - 1 + kQuantum) << a << " " << h;
            EXPECT_GT(e.hi_up, 0.6 * h) << a << " " << h;
            EXPECT_GE(e.lo_along, -kQuantum);
        }
    }
}

// Sets the origin and the page origin directly in the record and compares with the same text drawn
// without them. The text must move as a whole, by exactly the origin.
TEST_F(TextPlotTest, StartPointFollowsOriginAndPageOrigin)
{
    finish();
    const Lines plain = draw([] { messag("H", 300, 400); });
    const Lines shifted = draw([] {
        PlotState *st = record_at_level(1);
        st->origin_x = 20;
        st->origin_y = -10;
        messag("H", 300, 400);
    });
    expect_shifted(plain, shifted, 20, -10, "origin");
    const Lines bottom = draw([] {
        record_at_level(1)->page_origin_bottom = 1;
        // Counted from the bottom of a page 2099 high, 2099 - 400 = 1699 is the same place as 400
        // from the top, so no shift is expected.
        messag("H", 300, 2099 - 400);
    });
    expect_shifted(plain, bottom, 0, 0, "page origin at the bottom");
}

// Compares each of the nine justifications with the left, top aligned text. Only the start point
// may differ, so the expected result is one shift for the whole drawing.
TEST_F(TextPlotTest, JustificationOffsets)
{
    finish();
    const char *text = "Wide text";
    for (int a : {0, 90, 30}) {
        const Lines left = draw([&] {
            complx();
            angle(a);
            messag(text, 1000, 800);
        });
        for (const char *h : {"LEFT", "CENT", "RIGH"})
            for (const char *v : {"TOP", "MIDD", "BOTT"}) {
                int length = 0, ht = 0;
                const Lines moved = draw([&] {
                    complx();
                    angle(a);
                    txtjus(h);
                    txtjus(v);
                    // Length and height are taken inside the plot, after the font is set, because
                    // the expected offsets are built from them.
                    length = nlmess(text);
                    ht = gethgt();
                    messag(text, 1000, 800);
                });
                // The distances to go back along the text and up from the given point: none, half
                // or all of the length and of the height. For MIDD at height 36 that is 18.
                const double dx = h[0] == 'L' ? 0 : h[0] == 'C' ? length * 0.5 : length;
                const double dy = v[0] == 'T' ? 0 : v[0] == 'M' ? ht * 0.5 : ht;
                // The factor is 3.1415927 / 180, not the M_PI / 180 used in Frame. The start point
                // is cut to whole units below, so at a borderline value another factor could move
                // it by one.
                const double r = a * 0.01745329277777778, ca = std::cos(r), sa = std::sin(r);
                // For angle 90, CENT and TOP with a length of 200, dx is 100 and the start becomes
                // (1000, 900): the text reads up the page, so its start moves down by half its
                // length.
                const int x = static_cast<int>(1000 - dx * ca - dy * sa + 0.5);
                const int y = static_cast<int>(800 + dx * sa - dy * ca + 0.5);
                // The start point is a whole number, so the shift is the difference of whole
                // numbers and can be checked to kQuantum in spite of the rounding.
                expect_shifted(left, moved, x - 1000, y - 800, std::string(h) + v + std::to_string(a));
            }
    }
}

// At (999, 999) a left, top aligned text starts where the pen of the last one stopped. Text drawn
// in two pieces must therefore give the same polylines as text drawn in one, also along a slanted
// base line.
TEST_F(TextPlotTest, ContinuationAt999)
{
    finish();
    for (int a : {0, 45}) {
        const Lines whole = draw([&] {
            complx();
            angle(a);
            messag("AB C", 400, 600);
        });
        const Lines pieces = draw([&] {
            complx();
            angle(a);
            messag("AB", 400, 600);
            messag(" C", 999, 999);
        });
        expect_shifted(whole, pieces, 0, 0, "continued at " + std::to_string(a));
    }
    // Measuring in between does not move the pen.
    const Lines measured = draw([] {
        complx();
        messag("AB", 400, 600);
        nlmess("something else");
        messag(" C", 999, 999);
    });
    const Lines whole = draw([] {
        complx();
        messag("AB C", 400, 600);
    });
    expect_shifted(whole, measured, 0, 0, "nlmess between");
    // Centred, 999 is an ordinary position.
    int length = 0;
    const Lines centred = draw([&] {
        complx();
        messag("AB", 400, 600);
        txtjus("CENT");
        // Must be measured in this plot, before the next draw() runs, since that one computes its
        // start from it. For a length of 31 it is 999 - 15.5 + 0.5 = 984.
        length = nlmess("C");
        messag("C", 999, 999);
    });
    const Lines apart = draw([&] {
        complx();
        messag("AB", 400, 600);
        messag("C", static_cast<int>(999 - length * 0.5 + 0.5), 999);
    });
    expect_shifted(apart, centred, 0, 0, "centred 999");
}

TEST_F(TextPlotTest, EveryPlotStartsWithTheFixedPitchFont)
{
    EXPECT_EQ(s->font_vector_type, 1);
    EXPECT_EQ(nlmess("i"), nlmess("W"));
    // The change of font has two uses: it shows that equal lengths of i and W come from the font,
    // and it leaves a setting behind that the next plot must not inherit.
    complx();
    EXPECT_LT(nlmess("i"), nlmess("W"));
    finish();
    // Starts a second plot by hand, which is allowed because finish() has ended the first. s is
    // fetched again here, so the checks below read the new plot.
    SetUp();
    EXPECT_EQ(s->font_vector_type, 1);
    EXPECT_EQ(nlmess("i"), nlmess("W"));
}

// Runs several fonts, heights and angles, leading blanks included, because boxes, justification
// and continuation all depend on the measured length matching what is drawn.
TEST_F(TextPlotTest, MeasuredLengthIsTheDrawnLength)
{
    finish();
    struct Case {
        const char *font;
        const char *text;
        int height, angle;
    } cases[] = {
        {"complx", "Hello, world", 36, 0},   {"complx", "W q 1/7", 50, 30},    {"simplx", "mmm", 20, 90},
        {"triplx", "Axis label", 44, 200},   {"helve", "Sans 12", 60, 0},      {"serif", "Outline", 33, 315},
        {"complx", "  lead", 36, 10},        {"duplx", "j", 101, 0},
    };
    for (const Case &c : cases) {
        int length = -1;
        const Lines lines = draw([&] {
            if (std::string(c.font) == "complx") complx();
            if (std::string(c.font) == "simplx") simplx();
            if (std::string(c.font) == "triplx") triplx();
            if (std::string(c.font) == "duplx") duplx();
            if (std::string(c.font) == "helve") helve();
            if (std::string(c.font) == "serif") serif();
            height(c.height);
            angle(c.angle);
            length = nlmess(c.text);
            messag(c.text, 1200, 900);
        });
        // Positions are taken along the turned base line, so one comparison serves all angles. The
        // length is a whole number, hence the tolerance of half a unit.
        const Extent e = extent(lines, Frame(1200, 900, c.height, c.angle));
        // The last glyph ends where the measured length ends.
        EXPECT_NEAR(e.hi_along, length, 0.5 + kQuantum) << c.font << " '" << c.text << "'";
    }
}

TEST_F(TextPlotTest, EmptyAndBlankTexts)
{
    // Blanks at the end add no length, so a text of blanks alone measures 0, while blanks in front
    // do count because they move the visible characters.
    EXPECT_EQ(nlmess(""), 0);
    EXPECT_EQ(nlmess("    "), 0);
    const int a = nlmess("ab");
    EXPECT_EQ(nlmess("ab   "), a);
    EXPECT_GT(nlmess("  ab"), a);
    // Background and frame are switched on so that a box drawn around nothing would show up as a
    // polyline in the file.
    txtbgd(3);
    frmess(2);
    messag("", 100, 100);
    messag("   ", 100, 100);
    EXPECT_TRUE(finish().empty());
}

// ---- Boxes ---------------------------------------------------------------------------

// The box of a plain text at (x, y): upper left corner, width, height.
struct Box {
    int x, y, w, h;
};

Box plain_box(int x, int y, int h, int length, double spacing, double a)
{
    const double m = (spacing - 1) * h, d = -m;
    const double r = a * 0.01745329277777778, ca = std::cos(r), sa = std::sin(r);
    // Each value is cut to a whole number by itself, and 2 m is cut before the length is added.
    // Tests compare corners to 0.01, so changing the place of a cast can shift the expected box by
    // a full unit.
    return {static_cast<int>(x - m * ca + d * sa), static_cast<int>(y + m * sa + d * ca),
            static_cast<int>(2 * m) + length, static_cast<int>(h + 2 * m)};
}

// The four corners of a box turned by a about its upper left corner.
std::vector<MetaPoint> corners(const Box &b, double a)
{
    const double r = a * 0.01745329277777778, ca = std::cos(r), sa = std::sin(r);
    std::vector<MetaPoint> out;
    // A side of w units ends w - 1 from its start: the box {682, 482, 136, 72} reaches to (817,
    // 553). The order is upper left, lower left, lower right, upper right.
    const double px[4] = {0, 0, b.w - 1.0, b.w - 1.0}, py[4] = {0, b.h - 1.0, b.h - 1.0, 0};
    for (int i = 0; i < 4; ++i) out.push_back({b.x + ca * px[i] + sa * py[i], b.y - sa * px[i] + ca * py[i]});
    return out;
}

bool same_point(const MetaPoint &a, const MetaPoint &b) { return std::fabs(a.x - b.x) < 0.01 && std::fabs(a.y - b.y) < 0.01; }

// Whether a polyline of the drawing runs through all four corners.
bool has_outline(const Lines &lines, const std::vector<MetaPoint> &c)
{
    // All four corners must lie on one polyline, in any order and with other points between them.
    // c must hold exactly four points, as the count is compared with 4.
    for (const MetaPolyline &l : lines) {
        int found = 0;
        for (const MetaPoint &want : c)
            for (const MetaPoint &p : l.points)
                if (same_point(p, want)) {
                    ++found;
                    // Counts a corner once even if the polyline passes it twice, as a closed
                    // outline does at its start point.
                    break;
                }
        if (found == 4) return true;
    }
    return false;
}

// Two spacings give two margins, 18 and 36 at height 36, and two angles check that the box turns
// with the text. The order of the polylines matters too: text drawn before its background would be
// covered.
TEST_F(TextPlotTest, BackgroundBoxGeometry)
{
    finish();
    for (double spacing : {1.5, 2.0})
        for (int a : {0, 30}) {
            int length = 0;
            std::vector<int> colours;
            const Lines lines = draw([&] {
                complx();
                angle(a);
                txtbgd(7);
                record_at_level(1)->text_line_spacing = spacing;
                length = nlmess("Box");
                messag("Box", 800, 600);
            });
            const Box b = plain_box(800, 600, 36, length, spacing, a);
            EXPECT_TRUE(has_outline(lines, corners(b, a))) << spacing << " " << a;
            // The outline comes first, in the background colour; the text
            // follows in the current colour.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().colour, 7);
            EXPECT_NE(lines.back().colour, 7);
        }
}

TEST_F(TextPlotTest, BoxOfAContinuedTextSurroundsIt)
{
    finish();
    int length = 0;
    double pen = 0;
    const Lines lines = draw([&] {
        complx();
        messag("AB", 400, 600);
        txtbgd(5);
        length = nlmess("C");
        // Read before the second messag, because drawing moves the pen. The nlmess above leaves it
        // where it was.
        pen = record_at_level(1)->text_pen_pos[0];
        messag("C", 999, 999);
    });
    // The box is built from whole coordinates, so the fractional pen position is rounded first.
    // The y of 600 is that of the first piece, not the 999 passed to messag.
    const int x = static_cast<int>(std::lround(pen));
    EXPECT_TRUE(has_outline(lines, corners(plain_box(x, 600, 36, length, 1.5, 0), 0)));
}

TEST_F(TextPlotTest, FrameGeometryWithScripts)
{
    finish();
    int length = 0;
    const Lines lines = draw([&] {
        complx();
        frmess(1);
        length = nlmess("Frame");
        messag("Frame", 700, 500);
    });
    EXPECT_TRUE(has_outline(lines, corners(plain_box(700, 500, 36, length, 1.5, 0), 0)));
    // An exponent makes the box higher by (size + shift - 1) h at the top.
    const Lines raised = draw([&] {
        complx();
        frmess(1);
        // Turns on the control characters, so that "[" raises the 2 instead of being drawn.
        record_at_level(1)->text_mixed_alphabets = 1;
        length = nlmess("x[2");
        messag("x[2", 700, 500);
    });
    // Here (0.8 + 0.6 - 1) 36 = 14.4: the exponent starts 0.6 h up and is 0.8 h high, so it passes
    // the normal top by 0.4 h. The factors are floats widened to double, to keep their exact float
    // values.
    const double e = (static_cast<double>(0.8f) + static_cast<double>(0.6f) - 1) * 36;
    Box b = plain_box(700, 500, 36, length, 1.5, 0);
    // 500 - 18 - 14.4 = 467.6 is cut to 467, and the height 86.4 to 86. The plain box has 482 and
    // 72, so the growth is all at the top; the lower edge moves by one unit through the cuts.
    b.y = static_cast<int>(500 - 18 - e);
    b.h = static_cast<int>(36 + 36 + e);
    EXPECT_TRUE(has_outline(raised, corners(b, 0)));
}

TEST_F(TextPlotTest, OutlineFontsFillOnlyWithShadedCharacters)
{
    finish();
    const int h = 101;  // half a plot unit per font unit
    const double u = (h - 1) / 200.0;
    const Frame f(500, 500, h, 0);
    // Font units of helve's capital A to plot coordinates.
    auto at = [&](double x, double y) { return MetaPoint{500 + x * u, 500 + (h - 1) - y * u}; };
    for (bool shaded : {false, true}) {
        const Lines lines = draw([&] {
            helve();
            height(h);
            if (shaded) shdcha();
            messag("A", 500, 500);
        });
        // First the outline: the outer contour and the counter, closed.
        ASSERT_GE(lines.size(), 2u) << shaded;
        // The checks below rely on this order: polylines 0 and 1 are contours, and lines[0] gives
        // the box that the filling must stay in.
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(same_point(lines[i].points.front(), lines[i].points.back()));
        if (!shaded) {
            EXPECT_EQ(lines.size(), 2u);
            continue;
        }
        // Then the filling: segments across the glyph inside its box that
        // cover the legs but not the counter.
        ASSERT_GT(lines.size(), 40u);
        const Extent box = extent({lines[0]}, f);
        // Takes the filling as upright segments: it compares the x of the first point alone, with
        // 0.6 to spare, and then asks whether p lies between the two ends in y. Filling in another
        // direction would need another test here.
        auto covered = [&](const MetaPoint &p) {
            for (size_t i = 2; i < lines.size(); ++i) {
                const MetaPoint &a = lines[i].points.front(), &b = lines[i].points.back();
                if (std::fabs(a.x - p.x) < 0.6 && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) return true;
            }
            return false;
        };
        for (size_t i = 2; i < lines.size(); ++i) {
            const Extent e = extent({lines[i]}, f);
            EXPECT_GE(e.lo_along, box.lo_along - kQuantum);
            EXPECT_LE(e.hi_along, box.hi_along + kQuantum);
            EXPECT_GE(e.lo_up, box.lo_up - kQuantum);
            EXPECT_LE(e.hi_up, box.hi_up + kQuantum);
        }
        EXPECT_TRUE(covered(at(15, 5)));     // left leg
        EXPECT_TRUE(covered(at(177, 5)));    // right leg
        EXPECT_TRUE(covered(at(97, 190)));   // apex
        EXPECT_FALSE(covered(at(97, 110)));  // the counter stays open
        EXPECT_FALSE(covered(at(97, 20)));   // below the cross bar, between the legs
    }
}

// ---- Scripts ---------------------------------------------------------------------------

TEST_F(TextPlotTest, ExponentIndexAndReset)
{
    finish();
    const int h = 40;
    // Vertical extent of one H at a given height: the same glyph scaled.
    auto plain_h = [](int ht) {
        const Lines l = draw([&] {
            complx();
            height(ht);
            messag("H", 500, 500);
        });
        const Extent e = extent(l, Frame(500, 500, ht, 0));
        return e.hi_up - e.lo_up;
    };
    // For h = 40 the heights are 32 after the exponent and 25.6, rounded to 26, after the index.
    // Each step starts from the rounded height before it, so h2 must be computed from h1 and not
    // from h.
    const int h1 = static_cast<int>(h * static_cast<double>(0.8f) + 0.5);   // after the exponent
    const int h2 = static_cast<int>(h1 * static_cast<double>(0.8f) + 0.5);  // after the index
    std::vector<int> ends;
    const Lines lines = draw([&] {
        complx();
        height(h);
        record_at_level(1)->text_mixed_alphabets = 1;
        // The length of each beginning of the text marks where its last H ends, which is what
        // by_glyph needs to sort the strokes.
        for (const char *part : {"H", "H[H", "H[H]H", "H[H]H$H"}) ends.push_back(nlmess(part));
        messag("H[H]H$H", 500, 500);
    });
    const std::vector<Extent> glyphs = by_glyph(lines, Frame(500, 500, h, 0), ends);
    // The exponent rises by 0.6 of the height before it shrinks, 24, while the index drops by 0.6
    // of its own reduced height, 15.6. The third H thus stands at 8.4 and not back on the base
    // line, and "$" returns to 0.
    const double raise = h * static_cast<double>(0.6f);
    const double lower = h2 * static_cast<double>(0.6f);
    const double base[4] = {0, raise, raise - lower, 0};
    const double size[4] = {plain_h(h), plain_h(h1), plain_h(h2), plain_h(h)};
    for (int i = 0; i < 4; ++i) {
        ASSERT_GT(glyphs[i].points, 0) << "glyph " << i;
        EXPECT_NEAR(glyphs[i].lo_up, base[i], 2 * kQuantum) << "glyph " << i;
        EXPECT_NEAR(glyphs[i].hi_up - glyphs[i].lo_up, size[i], 2 * kQuantum) << "glyph " << i;
    }
}

TEST_F(TextPlotTest, ScriptsEndOnTheBaseLine)
{
    finish();
    const Lines lines = draw([] {
        complx();
        record_at_level(1)->text_mixed_alphabets = 1;
        messag("x[2", 500, 500);
        EXPECT_EQ(gethgt(), 36);  // restored at the end of the text
        // The second text is drawn with the control characters off and continues at the pen, so a
        // raise left over from the unclosed exponent would carry into it.
        record_at_level(1)->text_mixed_alphabets = 0;
        messag("H", 999, 999);
    });
    // The last glyph, H, stands on the base line again.
    ASSERT_FALSE(lines.empty());
    // Looks at the last polyline alone, so the check counts on the stroke of H drawn last reaching
    // down to the base line.
    const Extent e = extent({lines.back()}, Frame(500, 500, 36, 0));
    EXPECT_NEAR(e.lo_up, 0.0, kQuantum);
}

TEST_F(TextPlotTest, RlmessAtUserCoordinates)
{
    finish();
    // px = (x - 10) 2 + 100, py = 1000 - (y - 20) 3; positions round to the
    // nearest unit, also left of and above the page.
    struct Case {
        double x, y;
        // The second case gives px = -3.7 and py = -2.6, which round to -4 and -3. Adding 0.5 and
        // cutting would give -3 and -2, so negative values need rounding of their own.
        int nx, ny;
    } cases[] = {{15, 25, 110, 985}, {-41.85, 354.2, -4, -3}, {-41.6, 354.0, -3, -2}};
    for (const Case &c : cases) {
        const Lines plot = draw([&] {
            complx();
            // Two of the cases start off the page and print a message about it; the capture keeps
            // that out of the test output.
            capture_stdout([&] { messag("H", c.nx, c.ny); });
        });
        const Lines user = draw([&] {
            PlotState *st = record_at_level(2);
            st->axis_system_type = 0;
            st->axis_scaling[0][0] = 10;
            st->axis_scaling[1][0] = 20;
            st->coord_user_to_plot[0] = 2;
            st->coord_user_to_plot[1] = 3;
            st->coord_user_to_plot[2] = 100;
            st->coord_user_to_plot[3] = 1000;
            st->page_origin_bottom = 1;  // does not apply: the position is internal
            complx();
            capture_stdout([&] { rlmess("H", c.x, c.y); });
            // rlmess marks its position as internal for the call, and the mark must be gone
            // afterwards or the next messag would ignore the page origin.
            EXPECT_EQ(st->coord_internal_flag, 0);
            // Puts the level back to 1 before draw() ends the plot.
            st->plot_level = 1;
        });
        expect_shifted(plot, user, 0, 0, "rlmess at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    }
}

// Clipping needs both the label flag and the circle switch, and it goes by the centre of the
// character. The corner x = 1095 is inside the circle of radius 100, but its centre at 1105 is
// not.
TEST_F(TextPlotTest, HardwareCharactersOfContourLabelsClipToTheCircle)
{
    s->clip_circle[0] = 1000;
    s->clip_circle[1] = 1000;
    s->clip_circle[2] = 100;
    s->text_angle_sin = 0;
    s->text_angle_cos = 1;
    struct Case {
        int labels, circle;
        double x, y;
        int clipped;
    } cases[] = {
        {1, 1, 1000, 1000, 0}, {1, 1, 1200, 1000, 1}, {0, 1, 1200, 1000, 0}, {1, 0, 1200, 1000, 0},
        {1, 1, 1080, 1010, 0},  // centre (1090, 1000): inside
        {1, 1, 1095, 1010, 1},  // centre (1105, 1000): outside
    };
    for (const Case &c : cases) {
        s->contour_labels_active = static_cast<uint8_t>(c.labels);
        s->clip_circle_on = c.circle;
        EXPECT_EQ(jqqhwc(s, c.x, c.y, 10, 10), c.clipped) << c.x << " " << c.labels << c.circle;
    }
    s->contour_labels_active = 0;
    s->clip_circle_on = 0;
}

// ---- Messages ------------------------------------------------------------------------------

TEST_F(TextPlotTest, PointsOutsideThePage)
{
    std::string out = capture_stdout([] { messag("H", -5, 100); });
    EXPECT_NE(out.find("Startpoint (   -5/  100) out of page"), std::string::npos) << "[" << out << "]";
    // The start lies on the page and the end goes past 2969, so just the message about the end
    // point may appear.
    out = capture_stdout([] { messag("Long text", 2900, 100); });
    EXPECT_EQ(out.find("Startpoint"), std::string::npos) << out;
    EXPECT_NE(out.find("Endpoint ("), std::string::npos) << out;
    EXPECT_NE(out.find("193"), std::string::npos) << out;
    out = capture_stdout([] { messag("ok", 100, 100); });
    EXPECT_EQ(out, "");
}

TEST_F(TextPlotTest, BadInputIsNotDrawn)
{
    chacod("UTF8");
    // A byte 0x80 can only continue a UTF-8 sequence, so after "a" it is malformed and the whole
    // text is refused.
    std::string out = capture_stdout([] { messag("a\x80", 100, 100); });
    EXPECT_NE(out.find("Syntax error in UTF string"), std::string::npos) << out;
    const std::string many(257, 'x');
    out = capture_stdout([&] { EXPECT_EQ(nlmess(many.c_str()), 0); });
    EXPECT_NE(out.find("Not enough space in array"), std::string::npos) << out;
    capture_stdout([&] { messag(many.c_str(), 100, 100); });
    // 256 characters are the most a text may have; 257 give the message and the length 0.
    EXPECT_GT(nlmess(std::string(256, 'x').c_str()), 0);
    EXPECT_TRUE(finish().empty());
}

TEST_F(TextPlotTest, Utf8InputGivesOneCharacterPerSequence)
{
    // vxlalf is fixed pitch: the length counts the characters.
    const int one = nlmess("A");
    // The extra length per neighbour. A text of n characters then measures n one + (n - 1) gap, so
    // the length shows how many characters the engine saw.
    const int gap = nlmess("AA") - 2 * one;
    chacod("UTF8");
    // Sequences of one, two, three, four and one bytes, five characters in all. The literal is
    // split before B because B is a hex digit and would otherwise be read as part of the escape
    // \x80.
    EXPECT_EQ(nlmess("A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80" "B"), 5 * one + 4 * gap);
    chacod("ISO1");
    EXPECT_EQ(nlmess("A\xC3\xA4" "B"), 4 * one + 3 * gap);  // two bytes, two characters
    s->text_coding = 6;
    messag("\xC3\xA4", 100, 100);
    // messag leaves the decoded characters in the record. The two bytes give (3 << 6) + 0x24 =
    // 0xE4, a single code.
    EXPECT_EQ(s->text_code_n, 1);
    EXPECT_EQ(s->text_codes[0], 0xE4);
}

// ---- European shift characters --------------------------------------------------

TEST_F(TextPlotTest, EuropeanShiftByCoding)
{
    struct Case {
        const char *coding;
        const char *kind;
        char base;
        // The expected code depends on the coding: 130 or 228 for the same German a. Code 32, a
        // blank, is expected where a coding has no such letter, as for S with cedilla in ISO1.
        int code;
    } cases[] = {
        {"STAN", "GERM", 'a', 130}, {"ISO1", "GERM", 'a', 228}, {"UTF8", "GERM", 'a', 228},
        {"ISO2", "GERM", 's', 223}, {"ISO3", "GERM", 'U', 220}, {"STAN", "DANI", 'E', 136},
        {"ISO1", "DANI", 'o', 248}, {"ISO2", "DANI", 'A', 32},  {"STAN", "SPAN", '?', 186},
        {"ISO1", "SPAN", '!', 161}, {"ISO3", "SPAN", '!', 32},  {"ISO3", "SPAN", 'n', 241},
        {"STAN", "FREN", 'i', 147}, {"ISO2", "FREN", 'E', 32},  {"ISO2", "FREN", 'e', 235},
        {"STAN", "ACUT", 'u', 157}, {"ISO3", "ACUT", 'O', 211}, {"STAN", "GRAV", 'A', 158},
        {"ISO2", "GRAV", 'e', 32},  {"ISO3", "GRAV", 'e', 232}, {"STAN", "CIRC", 'o', 176},
        {"ISO2", "CIRC", 'E', 32},  {"ISO2", "CIRC", 'I', 206}, {"STAN", "TURK", 'G', 241},
        {"ISO1", "TURK", 'S', 32},  {"ISO2", "TURK", 's', 186}, {"ISO3", "TURK", 'i', 185},
    };
    for (const Case &c : cases) {
        // The cases give "#" to one kind after another, and a character already taken by another
        // kind is refused with Warning 57. Clearing the flag lets each definition start afresh.
        s->text_eu_shift_on = 0;
        eushft(c.kind, "#");
        chacod(c.coding);
        // strsft works in place: the shift character and its letter become one code, y moves up by
        // one and n drops from 4 to 3.
        int32_t codes[] = {'x', '#', c.base, 'y'};
        int n = 4;
        strsft(s, codes, &n);
        ASSERT_EQ(n, 3) << c.coding << " " << c.kind;
        EXPECT_EQ(codes[1], c.code) << c.coding << " " << c.kind << " " << c.base;
        EXPECT_EQ(codes[2], 'y');
    }
}

TEST_F(TextPlotTest, EuropeanShiftSpecialCases)
{
    eushft("GERM", "\"");
    chacod("STAN");
    struct Case {
        const char *in;
        std::vector<int> out;
        bool warns;
    } cases[] = {
        {"\"\"a", {'"', 'a'}, false},         // doubled: the character itself
        {"\"x", {'"', 'x'}, true},            // unknown letter: warning 18, both stay
        {"a\"", {'a', '"'}, false},           // at the end it stays
        {"\"a\"o", {130, 131}, false},
    };
    for (const Case &c : cases) {
        int32_t codes[8];
        int n = 0;
        // The cast keeps bytes above 127 positive; a plain char may be signed and would give
        // negative codes.
        for (const char *p = c.in; *p; ++p) codes[n++] = static_cast<unsigned char>(*p);
        const std::string out = capture_stdout([&] { strsft(s, codes, &n); });
        EXPECT_EQ(std::vector<int>(codes, codes + n), c.out) << c.in;
        EXPECT_EQ(out.find("Warning 18") != std::string::npos, c.warns) << c.in << out;
        if (c.warns) EXPECT_NE(out.find("(x)"), std::string::npos) << out;
    }
    // ISO5, KOI8 and ISO7 texts are left alone.
    chacod("ISO5");
    int32_t codes[] = {'"', 'a'};
    int n = 2;
    strsft(s, codes, &n);
    EXPECT_EQ(n, 2);
}

// getshf tells two states apart: a blank while no shift character is defined or the name is
// unknown, and an empty string for a known kind without one once another kind has been defined.
TEST_F(TextPlotTest, EushftAndGetshf)
{
    EXPECT_STREQ(getshf("GERM"), " ");  // nothing defined yet
    eushft("GERM", "#");
    EXPECT_STREQ(getshf("germ"), "#");
    EXPECT_STREQ(getshf("DANI"), "");
    const std::string out = capture_stdout([] { eushft("DANI", "#"); });
    EXPECT_NE(out.find("Warning 57"), std::string::npos) << out;
    EXPECT_STREQ(getshf("DANI"), "");
    eushft("DANI", "&");
    EXPECT_STREQ(getshf("DANI"), "&");
    capture_stdout([] { EXPECT_STREQ(getshf("XXXX"), " "); });
    // The first call of the next plot clears the characters of this one.
    finish();
    SetUp();
    eushft("SPAN", "~");
    EXPECT_STREQ(getshf("GERM"), "");
    // A shift character drawn: "#a" draws the umlaut glyph of the font.
    eushft("GERM", "#");
    EXPECT_EQ(nlmess("#a"), nlmess("a"));
}

// ---- Settings ------------------------------------------------------------------------------

TEST_F(TextPlotTest, SettingsAndTheirChecks)
{
    struct Bad {
        // A plain function pointer is enough, as lambdas without captures convert to it; the bad
        // values therefore stand inside the lambdas.
        void (*call)();
        const char *what;
    } bad[] = {
        {[] { height(0); }, "height 0"},       {[] { height(10001); }, "height 10001"},
        {[] { chawth(2.0); }, "chawth 2"},     {[] { chawth(0.0); }, "chawth 0"},
        {[] { chaang(61); }, "chaang 61"},     {[] { fixspc(0); }, "fixspc 0"},
        {[] { txtbgd(-2); }, "txtbgd -2"},     {[] { txtjus("MIDL"); }, "txtjus MIDL"},
        {[] { chacod("ISO9"); }, "chacod ISO9"},
    };
    for (const Bad &b : bad) {
        // Collects the settings the bad calls could change as doubles, so that one comparison
        // before and after shows that a refused call leaves all of them as they were.
        auto settings = [this] {
            return std::vector<double>{double(s->text_height),  s->text_width_factor,        s->text_slant,
                                       double(s->text_fixed_on), double(s->text_background), double(s->text_coding),
                                       double(s->text_just_v)};
        };
        const std::vector<double> before = settings();
        const std::string out = capture_stdout(b.call);
        EXPECT_NE(out.find("Warning 2"), std::string::npos) << b.what << out;
        EXPECT_EQ(settings(), before) << b.what;
    }
    height(50);
    EXPECT_EQ(gethgt(), 50);
    angle(33);
    EXPECT_EQ(getang(), 33);
    EXPECT_NEAR(s->text_angle_sin, std::sin(33 * M_PI / 180), 1e-7);
    chaang(30);
    // The slant is kept as a tangent, not as an angle: 30 degrees give 1 / tan 60 = 0.577.
    EXPECT_NEAR(s->text_slant, 1 / std::tan(60 * M_PI / 180), 1e-7);
    // One routine sets both directions, told apart by the keyword. The second call must leave the
    // horizontal setting of the first in place.
    txtjus("RIGH");
    txtjus("BOTT");
    EXPECT_EQ(s->text_just_h, 2);
    EXPECT_EQ(s->text_just_v, 2);
    fixspc(0.5);
    EXPECT_EQ(s->text_fixed_on, 1);
    EXPECT_EQ(s->text_fixed_value, 0.5);
    chacod("KOI8");
    EXPECT_EQ(s->text_coding, 5);
    // Getters outside a plot.
    finish();
    std::string out = capture_stdout([] {
        EXPECT_EQ(gethgt(), 0);
        EXPECT_EQ(getang(), 0);
        EXPECT_EQ(nlmess("x"), 0);
        EXPECT_STREQ(getshf("GERM"), " ");
    });
    EXPECT_NE(out.find("Warning 3"), std::string::npos);
}

TEST_F(TextPlotTest, WidthSpacingAndFixedPitch)
{
    complx();
    const int plain = nlmess("abc");
    chawth(0.5);
    EXPECT_LT(nlmess("abc"), plain);
    chawth(1.0);
    chaspc(1.0);  // one height more after each character but the last
    // Three characters have two gaps, so the text grows by 2 * 36 = 72. The tolerance of 1 allows
    // for both lengths being whole numbers.
    EXPECT_NEAR(nlmess("abc"), plain + 2 * 36, 1);
    chaspc(0.0);
    fixspc(1.0);
    // Fixed pitch: every character takes the same cell.
    EXPECT_EQ(nlmess("iii"), nlmess("WWW"));
}

TEST_F(TextPlotTest, DsblnkAndDtext)
{
    char text[] = " a b  c ";
    // Only the first 5 characters, " a b ", are looked at. The result is closed after "ab", so the
    // c behind them is gone from the string.
    EXPECT_EQ(dsblnk(text, 5), 2);
    EXPECT_STREQ(text, "ab");
    // dtext draws at its own height and angle and never continues.
    messag("A", 100, 100);
    const double pen = s->text_pen_pos[0];
    dtext(s, "B", 999, 999, 90, 60);
    EXPECT_EQ(gethgt(), 36);
    EXPECT_EQ(getang(), 0);
    EXPECT_NE(s->text_pen_pos[0], pen + 0);
    // At 90 degrees the base line lies h - 1 = 59 to the right of the corner, and the kept
    // position is one more than the 999 given. Had 999 meant continuation, the start would be near
    // the A at 100.
    EXPECT_NEAR(s->text_start_pos[0], 1000 + 59, 1e-9);
}

// ---- Numbers -----------------------------------------------------------------------------

TEST_F(TextPlotTest, NumberTexts)
{
    struct Case {
        const char *format;
        // In order: the decimal sign, the grouping of digits, what stands before positive numbers,
        // and equal spacing. NOEQ is used throughout, since the last one changes the drawing.
        const char *mode[4];
        double x;
        // -1 drops the decimal sign as well, 0 keeps it: 3.5 gives "4" and 5e7 gives "5.E7".
        // Rounding can carry into the exponent, as when 9.96 with one decimal becomes "1.0E1".
        // With LOG the number given is itself the exponent.
        int ndig;
        const char *text;
    } cases[] = {
        {"FLOA", {"POIN", "NONE", "NONE", "NOEQ"}, 3.14159, 2, "3.14"},
        {"FLOA", {"COMM", "POIN", "NONE", "NOEQ"}, 12345.678, 2, "12.345,68"},
        {"FLOA", {"POIN", "SPAC", "PLUS", "NOEQ"}, 1234567.12345, 5, "+1 234 567.123 45"},
        {"FLOA", {"POIN", "NONE", "PLUS", "NOEQ"}, -2.5, 1, "-2.5"},
        {"FLOA", {"POIN", "NONE", "NONE", "NOEQ"}, 3.5, -1, "4"},
        {"EXP", {"POIN", "NONE", "NONE", "NOEQ"}, 1234.5, 2, "1.23*10[3$"},
        {"EXP", {"COMM", "NONE", "NONE", "NOEQ"}, -0.00456, 1, "-4,6*10[-3$"},
        {"FEXP", {"POIN", "NONE", "NONE", "NOEQ"}, 0.000123, 1, "1.2E-4"},
        {"FEXP", {"POIN", "NONE", "NONE", "NOEQ"}, 9.96, 1, "1.0E1"},
        {"FEXP", {"POIN", "NONE", "NONE", "NOEQ"}, 9.6, -1, "1E1"},
        {"FEXP", {"POIN", "NONE", "NONE", "NOEQ"}, 0.0, 2, "0.00E0"},
        {"FEXP", {"POIN", "NONE", "SPAC", "NOEQ"}, 5e7, 0, " 5.E7"},
        {"LOG", {"POIN", "NONE", "NONE", "NOEQ"}, 2, -1, "10[2$"},
        {"LOG", {"COMM", "NONE", "NONE", "NOEQ"}, -1.5, 1, "10[-1,5$"},
        {"XEXP", {"POIN", "NONE", "NONE", "NOEQ"}, 25000, 1, "2.5{D}10[4$"},
    };
    for (const Case &c : cases) {
        numfmt(c.format);
        numode(c.mode[0], c.mode[1], c.mode[2], c.mode[3]);
        char text[256];
        const int n = number_text(s, c.x, c.ndig, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.format << " " << c.x;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST_F(TextPlotTest, NumbersDrawWithTheirOwnSettings)
{
    complx();
    // FLOA draws its text as it is.
    EXPECT_EQ(nlnumb(3.14159, 2), nlmess("3.14"));
    // LOG: the control characters are on for the call only.
    numfmt("LOG");
    const int log_length = nlnumb(2, -1);
    EXPECT_EQ(s->text_mixed_alphabets, 0);
    // Set by hand so that nlmess reads "[" and "$" as nlnumb did during its call; otherwise the
    // two lengths could not agree.
    s->text_mixed_alphabets = 1;
    EXPECT_EQ(log_length, nlmess("10[2$"));
    s->text_mixed_alphabets = 0;
    EXPECT_GT(nlmess("10[2$"), log_length);  // brackets drawn when the control is off
    // Equal spacing: fixed pitch 0.7 for the call only.
    numfmt("FLOA");
    numode("POIN", "NONE", "NONE", "EQUA");
    const int equal = nlnumb(11.11, 2);
    EXPECT_EQ(s->text_fixed_on, 0);
    fixspc(static_cast<double>(0.7f));
    EXPECT_EQ(equal, nlmess("11.11"));
    s->text_fixed_on = 0;
    // XEXP defines the first mixed alphabet for the call only.
    numfmt("XEXP");
    // An arbitrary mark: if nlnumb did not put back the alphabet it replaces for the call, the 5
    // would be lost.
    s->text_mixed_alphabet[0] = 5;
    nlnumb(25000, 1);
    EXPECT_EQ(s->text_mixed_alphabet[0], 5);
    EXPECT_EQ(s->text_mixed_alphabets_on, 0);
    // Bad decimals.
    const std::string out = capture_stdout([] {
        // 101 and -2 lie outside the accepted decimals; -1 is still valid and means no decimal
        // sign.
        EXPECT_EQ(nlnumb(1, 101), 0);
        number(1, -2, 100, 100);
    });
    EXPECT_NE(out.find("Warning 2"), std::string::npos);
}

TEST_F(TextPlotTest, LogNumberDrawsARaisedExponent)
{
    finish();
    std::vector<int> ends;
    const Lines lines = draw([&] {
        complx();
        ends.push_back(nlmess("10"));
        numfmt("LOG");
        ends.push_back(nlnumb(2, -1));
        number(2, -1, 500, 500);
    });
    // "10" on the base line, "2" raised by 0.6 h.
    const std::vector<Extent> glyphs = by_glyph(lines, Frame(500, 500, 36, 0), {ends[0], ends[1]});
    EXPECT_NEAR(glyphs[0].lo_up, 0, kQuantum);
    EXPECT_NEAR(glyphs[1].lo_up, 36 * static_cast<double>(0.6f), 2 * kQuantum);
    const Lines same = draw([] {
        complx();
        record_at_level(1)->text_mixed_alphabets = 1;
        messag("10[2$", 500, 500);
    });
    expect_shifted(same, lines, 0, 0, "LOG as its text");
}

TEST_F(TextPlotTest, NumberAt999AndRlnumb)
{
    finish();
    const Lines continued = draw([] {
        complx();
        messag("x =", 300, 300);
        number(1.5, 1, 999, 999);
    });
    const Lines whole = draw([] {
        complx();
        messag("x =1.5", 300, 300);
    });
    expect_shifted(whole, continued, 0, 0, "number at 999");
    // rlnumb at 999 ignores the axis system.
    const Lines rl = draw([] {
        complx();
        messag("x =", 300, 300);
        PlotState *st = record_at_level(2);
        st->axis_system_type = 0;
        st->coord_user_to_plot[0] = 1e6;  // would throw the number off the page
        // The user position need not be exactly 999: values 0.05 away still count as continuation.
        // The scale of 1e6 set above would show at once if they were converted.
        rlnumb(1.5, 1, 999.05, 998.95);
        st->plot_level = 1;
    });
    expect_shifted(whole, rl, 0, 0, "rlnumb at 999");
}

} // namespace
