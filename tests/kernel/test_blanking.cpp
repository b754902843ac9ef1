// Blanking regions: the packed region list (words, limit, ids, deleting,
// visibility), the cutting of segments against shapely's geometric
// difference, and the automatic regions of texts, symbols and legends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/blanking.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// The region list as a line "words w0 w1 ...", for the parent to read.
void print_words(const PlotState *s)
{
    // Exactly shield_words_used values follow, so an empty list gives the bare word "words".
    // Flushing at once keeps the line from depending on how the process ends.
    std::printf("words");
    for (int i = 0; i < s->shield_words_used; ++i) std::printf(" %d", s->shield_list[i]);
    std::printf("\n");
    std::fflush(stdout);
}

// What a run printed, split in two. The warnings also hold the "counts" line of regions_after,
// which is why tests cut the text there before comparing.
struct Listed {
    std::vector<int> words;
    std::string warnings; // every other line the child printed
};

// The words of the last "words" line and the other lines.
Listed listed(const std::string &out)
{
    Listed l;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("words", 0) != 0) {
            l.warnings += line + "\n";
            continue;
        }
        l.words.clear();
        std::istringstream w(line.substr(5));
        int v;
        while (w >> v) l.words.push_back(v);
    }
    return l;
}

// Run setup and body (regions defined with frames off) in an open plot,
// then list the regions.
Listed regions_after(const std::function<void(PlotState *)> &body, const std::function<void()> &setup = nullptr)
{
    PlotRun run = run_plot(
        [&](PlotState *s) {
            // Setup runs before anything else because the page origin it sets must be in force
            // when the regions are defined.
            if (setup) setup();
            frame(0);
            body(s);
            print_words(s);
            // Printed after the words line, so listed() files it behind the warnings, where
            // counts_line looks for it.
            std::printf("counts %d %d %d\n", s->shield_region_count, s->shield_user_count, shlind());
            return 0;
        });
    EXPECT_EQ(run.exit_code, 0);
    return listed(run.out);
}

std::vector<int> counts_line(const std::string &warnings)
{
    const size_t at = warnings.find("counts ");
    std::vector<int> c(3, -1);
    if (at != std::string::npos) std::sscanf(warnings.c_str() + at, "counts %d %d %d", &c[0], &c[1], &c[2]);
    return c;
}

TEST(Blanking, EntriesOfEveryKind)
{
    const Listed l = regions_after([](PlotState *) {
        shlrec(100, 200, 50, 40);
        shlrct(300, 300, 20, 10, 30.0);
        shlcir(500, 500, 25);
        shlell(600, 600, 30, 20, 45.0);
        shlpie(700, 700, 50, 30.0, 120.0);
        const int x[] = {0, 100, 100, 0}, y[] = {0, 0, 100, 100};
        shlpol(x, y, 4);
    });
    // Entry layout: a head of 100 times the kind, the id, then the geometry. Both end points
    // belong to a rectangle, so nx 100 with width 50 ends at 100 + 50 - 1 = 149. Angles are in
    // thousandths of a radian: 45 degrees is 0.7854, stored as 785. A polygon has its point count
    // before the pairs.
    const std::vector<int> want = {
        100, 1, 100, 200, 149, 239,                  // rectangle, inclusive corners
        200, 2, 300, 300, 319, 309, 524,             // turned by 30 degrees: 0.5236 rad
        300, 3, 500, 500, 25,                        // circle
        400, 4, 600, 600, 30, 20, 785,               // ellipse at 45 degrees
        500, 5, 700, 700, 50, 524, 2094,             // pie from 30 to 120 degrees
        600, 6, 4, 0, 0, 100, 0, 100, 100, 0, 100,   // polygon
    };
    EXPECT_EQ(l.words, want);
    EXPECT_EQ(counts_line(l.warnings), (std::vector<int>{6, 6, 6}));
}

TEST(Blanking, SpecialDefinitions)
{
    struct Case {
        const char *what;
        std::function<void()> define;
        std::vector<int> words;
        std::function<void()> setup = nullptr;
    };
    // Point 2 repeats point 1 and point 6 closes the ring, so four of the six remain.
    const int px[] = {10, 10, 50, 50, 90, 10}, py[] = {10, 10, 10, 60, 10, 10};
    // Numbers behind the rows: the 400 degrees of the pie pass a full turn; 0.0005 degrees is far
    // below a thousandth of a radian; ny 200 flips to 1899, as the two add up to 2099, and 1899 +
    // 40 - 1 = 1938; 10 degrees is 0.1745 rad, stored as 175; -90 degrees is stored as 270, which
    // is 4.712 rad.
    const Case cases[] = {
        {"a whole turn of a pie is a circle", [] { shlpie(500, 500, 50, 0.0, 400.0); }, {300, 1, 500, 500, 50}},
        {"a tiny angle gives a plain rectangle", [] { shlrct(100, 200, 50, 40, 0.0005); },
         {100, 1, 100, 200, 149, 239}},
        {"repeated points and the closing point are left out", [&] { shlpol(px, py, 6); },
         {600, 1, 4, 10, 10, 50, 10, 50, 60, 90, 10}},
        {"the page origin at the bottom: a turned rectangle flips ny",
         [] { shlrct(100, 200, 50, 40, 10.0); },
         {200, 1, 100, 1899, 149, 1938, 175},
         [] { pagorg("BOTTOM"); }},
        {"the page origin at the bottom: a plain rectangle keeps ny",
         [] { shlrct(100, 200, 50, 40, 0.0); },
         {100, 1, 100, 200, 149, 239},
         [] { pagorg("BOTTOM"); }},
        {"an ellipse turned by -90 degrees", [] { shlell(600, 600, 30, 20, -90.0); },
         {400, 1, 600, 600, 30, 20, 4712}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Listed l = regions_after([&](PlotState *) { c.define(); }, c.setup);
        EXPECT_EQ(l.words, c.words);
    }
}

TEST(Blanking, RefusedDefinitions)
{
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    struct Case {
        std::function<void()> define;
        std::string warning;
    };
    // Four points pass the check on the count, but they hold just two distinct ones, (10, 10) and
    // (50, 10). That is why the second shlpol case gets warning 30 with the value 2.
    const int px[] = {10, 10, 50, 50}, py[] = {10, 10, 10, 10};
    // The bracketed value is the argument refused, or the number of points left. For the NaN angle
    // the message has no bracket at all.
    const Case cases[] = {
        {[] { shlrec(1, 1, 0, 5); }, bad + "shlrec!   ( 0)\n"},
        {[] { shlrct(1, 1, 5, -3, 10); }, bad + "shlrct!   ( -3)\n"},
        {[] { shlcir(1, 1, 10001); }, bad + "shlcir!   ( 10001)\n"},
        {[] { shlell(1, 1, 0, 5, 0); }, bad + "shlell!   ( 0)\n"},
        {[] { shlpie(1, 1, 0, 0, 90); }, bad + "shlpie!   ( 0)\n"},
        {[&] { shlpol(px, py, 2); }, bad + "shlpol!   ( 2)\n"},
        {[&] { shlpol(px, py, 4); }, " <<<< Warning 30: Incorrect number of points in shlpol!   ( 2)\n"},
        {[] { shldel(-1); }, bad + "shldel!   ( -1)\n"},
        {[] { shlres(0); }, bad + "shlres!   ( 0)\n"},
        {[] { shlvis(1, "MAYBE"); }, bad + "shlvis!   (MAYBE)\n"},
        {[] { shield("TEXT", "ON"); }, bad + "shield!   (TEXT)\n"},
        {[] { shield("MESS", "SOON"); }, bad + "shield!   (SOON)\n"},
        // A page beyond 16 bits would wrap around in the list.
        {[] { shlcir(33000, 100, 10); }, bad + "shlcir!   ( 33000)\n"},
        {[] { shlpie(1, 1, 10, NAN, 90); }, bad + "shlpie!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning);
        const Listed l = regions_after([&](PlotState *) { c.define(); });
        EXPECT_TRUE(l.words.empty());
        EXPECT_EQ(l.warnings.substr(0, l.warnings.find("counts")), c.warning);
    }
}

// A polygon of n distinct points: (x0 + k, y0 + k % 2).
std::vector<int> zigzag_x(int n, int x0)
{
    std::vector<int> x(n);
    // x grows by 1 at every step, so no point repeats its neighbour or the first one and shlpol
    // keeps all n.
    for (int k = 0; k < n; ++k) x[k] = x0 + k;
    return x;
}
std::vector<int> zigzag_y(int n, int y0)
{
    std::vector<int> y(n);
    for (int k = 0; k < n; ++k) y[k] = y0 + k % 2;
    return y;
}

TEST(Blanking, TheListHoldsAThousandWords)
{
    // 995 words in use: a circle (5 words) still fits.
    Listed l = regions_after([](PlotState *) {
        // A polygon takes 3 + 2 * 496 = 995 words; the 5 of the circle fill the list to exactly
        // 1000.
        const std::vector<int> x = zigzag_x(496, 100), y = zigzag_y(496, 100);
        shlpol(x.data(), y.data(), 496);
        shlcir(500, 500, 20);
    });
    EXPECT_EQ(l.words.size(), 1000u);
    EXPECT_EQ(l.warnings.substr(0, l.warnings.find("counts")), "");
    // 996 in use: a rectangle (6 words) does not, and the next region gets
    // the next id all the same.
    l = regions_after([](PlotState *) {
        // Here 3 + 2 * 494 = 991 and the circle make 996, so 6 more would reach 1002.
        const std::vector<int> x = zigzag_x(494, 100), y = zigzag_y(494, 100);
        shlpol(x.data(), y.data(), 494);
        shlcir(500, 500, 20);
        shlrec(10, 10, 20, 20);
        // Frees the 5 words of the circle, so 991 + 6 = 997 fits. The accepted rectangle gets id
        // 3: the freed id 2 is not handed out again.
        shldel(2);
        shlrec(10, 10, 20, 20);
    });
    EXPECT_EQ(l.warnings.substr(0, l.warnings.find("counts")),
              " <<<< Warning 47: Blanking buffer overflow in shlrec!\n");
    ASSERT_EQ(l.words.size(), 991u + 6u);
    EXPECT_EQ(std::vector<int>(l.words.end() - 6, l.words.end()), (std::vector<int>{100, 3, 10, 10, 29, 29}));
}

// The ids of the regions in the list, in order.
std::vector<int> ids(const std::vector<int> &words)
{
    std::vector<int> out;
    // Words per entry by kind, head and id included. Kind 6 is not in the table, as its length
    // follows from its point count: 4 points take 3 + 2 * 4 = 11 words.
    static const int sizes[] = {0, 6, 7, 5, 7, 7};
    for (size_t at = 0; at + 2 <= words.size();) {
        out.push_back(words[at + 1]);
        // The division drops the two lower digits, so 121 and 100 both give kind 1. The walk needs
        // heads from 100 to 699 to step correctly from entry to entry.
        const int kind = words[at] / 100;
        at += kind == 6 ? 3 + 2 * words[at + 2] : sizes[kind];
    }
    return out;
}

TEST(Blanking, DeletingCountsAgainAndRestartsIds)
{
    struct Case {
        const char *what;
        std::function<void()> body;
        // The third count, shlind, equals the number of regions in all these cases, not the
        // highest id: ids 1 and 3 give 2.
        std::vector<int> ids, counts; // regions, user regions, shlind
    };
    const Case cases[] = {
        {"the third deleted, then the last of the others",
         [] {
             shlrec(1, 1, 5, 5);
             shlrec(2, 2, 5, 5);
             shlrec(3, 3, 5, 5);
             shldel(3);
             shlres(1);
         },
         {1}, {1, 1, 1}},
        {"ids start again once the list is empty",
         [] {
             shlcir(100, 100, 5);
             shlcir(200, 100, 5);
             // Id 0 deletes every region. Without the restart the circle that follows would have
             // id 3.
             shldel(0);
             shlcir(300, 100, 5);
         },
         {1}, {1, 1, 1}},
        {"shlres keeps the automatic regions; shield DELE removes them",
         [] {
             shield("MESS", "ON");
             messag("text", 100, 100);
             shlrec(1, 1, 5, 5);
             messag("more", 100, 300);
             // Asks for five though there is one user region, id 2. That one goes, and the texts
             // with ids 1 and 3 stay.
             shlres(5);
         },
         {1, 3}, {2, 0, 2}},
        {"after DELE of the texts only the user regions count",
         [] {
             shield("MESS", "ON");
             messag("text", 100, 100);
             shlrec(1, 1, 5, 5);
             messag("more", 100, 300);
             shield("MESS", "DELE");
         },
         {2}, {1, 1, 1}},
        {"RESE switches the texts off and removes their regions",
         [] {
             shield("MESS", "ON");
             messag("text", 100, 100);
             shield("MESS", "RESE");
             messag("more", 100, 300);
         },
         {}, {0, 0, 0}},
        {"shldel of an id removes an automatic region too",
         [] {
             shield("SYMB", "ON");
             symbol(3, 500, 500);
             symbol(3, 600, 500);
             shldel(1);
         },
         {2}, {1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Listed l = regions_after([&](PlotState *) { c.body(); });
        EXPECT_EQ(ids(l.words), c.ids);
        EXPECT_EQ(counts_line(l.warnings), c.counts);
    }
}

TEST(Blanking, VisibilityDigits)
{
    const Listed l = regions_after([](PlotState *) {
        shlrec(1, 1, 5, 5);
        shlcir(100, 100, 5);
        shield("SYMB", "ON");
        symbol(3, 500, 500);
        shlvis(0, "OFF");
        shlvis(2, "ON");
        shield("SYMB", "NOVI");
    });
    // Entries of 6, 5 and 6 words, so the heads lie at 0, 6 and 11. The last digit is 1 for a
    // region switched off; the tens digit is 2 for a symbol. Hence 121: rectangle, symbol, off.
    ASSERT_EQ(l.words.size(), 17u);
    EXPECT_EQ(l.words[0], 101);
    EXPECT_EQ(l.words[6], 300);
    EXPECT_EQ(l.words[11], 121);
    const Listed on = regions_after([](PlotState *) {
        shield("SYMB", "ON");
        symbol(3, 500, 500);
        shlvis(0, "OFF");
        shield("SYMB", "VIS");
    });
    ASSERT_EQ(on.words.size(), 6u);
    // VIS undoes what shlvis(0, "OFF") did to the symbol: 121 becomes 120.
    EXPECT_EQ(on.words[0], 120);
}

// ---- Cutting ---------------------------------------------------------------------------

// A repeatable stream of numbers in 0..1.
struct Lcg {
    uint32_t x;
    double next()
    {
        x = x * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, since the low bits of such a generator repeat quickly. Dividing
        // by 2^24 gives values from 0 up to but not including 1.
        return (x >> 8) / 16777216.0;
    }
};

struct Segment {
    double x1, y1, x2, y2;
};

// Random segments around (cx, cy) within span, and a few through the
// centre along the axes.
std::vector<Segment> segments_around(double cx, double cy, double span, int n, uint32_t seed)
{
    Lcg r{seed};
    // Four fixed segments come first, one of them drawn from right to left and one just 5 units
    // wide near the centre. They are present even for n below 4.
    std::vector<Segment> out = {{cx - span, cy, cx + span, cy}, {cx, cy - span, cx, cy + span},
                                {cx + span, cy + 1.5, cx - span, cy - 1.5}, {cx - 2, cy - 1, cx + 3, cy + 2}};
    while (static_cast<int>(out.size()) < n) {
        // Values in a braced list are evaluated from left to right, so x1, y1, x2, y2 take
        // successive numbers of the stream on any compiler. Each coordinate lies within span of
        // the centre.
        out.push_back({cx + (r.next() - 0.5) * 2 * span, cy + (r.next() - 0.5) * 2 * span,
                       cx + (r.next() - 0.5) * 2 * span, cy + (r.next() - 0.5) * 2 * span});
    }
    return out;
}

void append_points(std::string *text, const char *tag, const Stroke &st)
{
    *text += tag;
    char buf[64];
    for (const auto &p : st.points) {
        std::snprintf(buf, sizeof buf, " %.4f %.4f", p.first, p.second);
        *text += buf;
    }
    *text += "\n";
}

// One case of the reference file: the list, the segments (each drawn in
// colour 10 + k) with their pieces, and the ink strokes (colour 3).
std::string reference_case(const char *name, const PlotRun &run, const std::vector<Segment> &segs)
{
    const Listed l = listed(run.out);
    std::string text = std::string("case ") + name + "\nwords";
    for (int w : l.words) text += " " + std::to_string(w);
    text += "\n";
    for (size_t k = 0; k < segs.size(); ++k) {
        char buf[160];
        // A segment blanked altogether still gets its seg line, with no piece line after it, so
        // the script sees that nothing was drawn.
        std::snprintf(buf, sizeof buf, "seg %.4f %.4f %.4f %.4f\n", segs[k].x1, segs[k].y1, segs[k].x2, segs[k].y2);
        text += buf;
        for (const Stroke &st : run.strokes)
            if (st.colour == static_cast<int>(10 + k)) append_points(&text, "piece", st);
    }
    // Ink cannot be mistaken for a piece: its colour 3 lies below 10, the colour of segment 0.
    for (const Stroke &st : run.strokes)
        if (st.colour == 3) append_points(&text, "ink", st);
    return text + "end\n";
}

void expect_reference_ok(const std::string &text, int cases)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/kernel/blanking_reference.py", text, lines));
    ASSERT_EQ(static_cast<int>(lines.size()), cases);
    for (const std::string &l : lines) EXPECT_EQ(l, "ok");
}

// The segments cut by qqbl01 directly, each in a colour of its own.
PlotRun cut_segments(const std::function<void(PlotState *)> &define, const std::vector<Segment> &segs)
{
    return run_plot([&](PlotState *s) {
        frame(0);
        define(s);
        print_words(s);
        for (size_t k = 0; k < segs.size(); ++k) {
            // The colour is the key by which reference_case finds the pieces again: segment 5 is
            // drawn in 15, however many pieces the cut leaves.
            qqsclr(s, static_cast<int>(10 + k));
            xjdraw(s, segs[k].x1, segs[k].y1, 3);
            qqbl01(s, segs[k].x1, segs[k].y1, segs[k].x2, segs[k].y2);
        }
        return 0;
    });
}

// A star of 2n points about (cx, cy), radii r and r / 2.
void star(int n, int cx, int cy, int r, std::vector<int> *x, std::vector<int> *y)
{
    for (int k = 0; k < 2 * n; ++k) {
        // Even k lie on radius r, odd k on r / 2, at steps of pi / n. The last point is one step
        // short of the full turn, so the closing point is not repeated.
        const double a = k * 3.14159265358979 / n, rr = k % 2 == 0 ? r : r / 2.0;
        x->push_back(static_cast<int>(std::lround(cx + rr * std::cos(a))));
        // The minus turns angles counterclockwise on a page whose y grows downwards.
        y->push_back(static_cast<int>(std::lround(cy - rr * std::sin(a))));
    }
}

TEST(Blanking, CuttingEqualsTheGeometricDifference)
{
    struct Case {
        const char *name;
        std::function<void(PlotState *)> define;
    };
    std::vector<int> sx, sy, gx, gy;
    star(7, 1200, 900, 220, &sx, &sy);
    star(200, 1200, 900, 200, &gx, &gy); // 400 edges: more lines than the cut list holds
    const Case cases[] = {
        {"rectangle", [](PlotState *) { shlrec(1050, 800, 300, 200); }},
        {"rotated", [](PlotState *) { shlrct(1100, 800, 300, 200, 35.0); }},
        {"circle", [](PlotState *) { shlcir(1200, 900, 150); }},
        {"ellipse", [](PlotState *) { shlell(1200, 900, 220, 90, 25.0); }},
        {"pie", [](PlotState *) { shlpie(1200, 900, 180, 40.0, 250.0); }},
        {"pie_through_0", [](PlotState *) { shlpie(1200, 900, 180, 300.0, 60.0); }},
        {"star", [&](PlotState *) { shlpol(sx.data(), sy.data(), static_cast<int>(sx.size())); }},
        {"big_polygon", [&](PlotState *) { shlpol(gx.data(), gy.data(), static_cast<int>(gx.size())); }},
        {"union_with_an_inactive_region",
         [&](PlotState *) {
             shlrec(1000, 850, 250, 100);
             shlcir(1250, 900, 120);
             shlpol(sx.data(), sy.data(), static_cast<int>(sx.size()));
             shlell(1200, 700, 150, 60, 10.0);
             // Ids count from 1, so this is the ellipse. It stays in the list with head 401 and
             // must not cut anything.
             shlvis(4, "OFF");
         }},
    };
    std::string text;
    uint32_t seed = 7;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new seed per case varies the segments, while every run of the test repeats them. The
        // span of 320 exceeds the star's radius of 220, so segments can end outside a region as
        // well as inside.
        const std::vector<Segment> segs = segments_around(1200, 900, 320, 120, seed++);
        const PlotRun run = cut_segments(c.define, segs);
        ASSERT_EQ(run.exit_code, 0);
        // cut_segments prints no counts line, so any text here is a warning.
        EXPECT_EQ(listed(run.out).warnings, "") << "no warning 26";
        text += reference_case(c.name, run, segs);
    }
    expect_reference_ok(text, static_cast<int>(sizeof cases / sizeof cases[0]));
}

TEST(Blanking, LinesThroughTheRegions)
{
    // A line through a circle: drawn up to it, moved across, drawn after.
    PlotRun run = run_plot([](PlotState *) {
        frame(0);
        shlcir(1000, 1000, 100);
        line(500, 1000, 1500, 1000);
        return 0;
    });
    // The circle covers x from 1000 - 100 = 900 to 1100; the pieces end on its edge.
    ASSERT_EQ(run.strokes.size(), 2u);
    EXPECT_TRUE(is_segment(run.strokes[0], 500, 1000, 900, 1000, 0.01));
    EXPECT_TRUE(is_segment(run.strokes[1], 1100, 1000, 1500, 1000, 0.01));

    // Inside a rectangle: nothing; after shlvis(0, "OFF") all of it, and
    // after "ON" nothing again.
    run = run_plot([](PlotState *) {
        frame(0);
        shlrec(400, 400, 300, 300);
        line(450, 500, 650, 600);
        shlvis(0, "OFF");
        line(450, 500, 650, 600);
        shlvis(0, "ON");
        // Shifted by 20 in y against the other two, so had it been drawn in place of the second
        // line, the check of the coordinates would fail.
        line(450, 520, 650, 620);
        return 0;
    });
    ASSERT_EQ(run.strokes.size(), 1u);
    EXPECT_TRUE(is_segment(run.strokes[0], 450, 500, 650, 600, 0.01));
}

TEST(Blanking, FramesOfUserRegions)
{
    // frame(2): two strokes outside the circle, 1 unit apart; a fill
    // pattern does not fill the frame, and noarln does not hide it.
    PlotRun run = run_plot([](PlotState *) {
        frame(2);
        shdpat(16);
        noarln();
        // The settings have to precede the region, whose frames are the only ink of this plot.
        shlcir(1000, 1000, 100);
        return 0;
    });
    ASSERT_EQ(run.strokes.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Box b = ink_within({run.strokes[i]}, 0, 0, 3000, 3000);
        // Distances from the centre to the right and to the top: 100 for the first stroke, 101 for
        // the second.
        EXPECT_NEAR(b.x2 - 1000, 100 + i, 0.01);
        EXPECT_NEAR(1000 - b.y1, 100 + i, 0.5);
    }
    // A pie frame inside (frame -1): the arc and the two radii meet at
    // the centre.
    run = run_plot([](PlotState *) {
        frame(-1);
        shlpie(1000, 1000, 100, 0, 90);
        return 0;
    });
    ASSERT_EQ(run.strokes.size(), 1u);
    const Stroke &pie = run.strokes[0];
    EXPECT_NEAR(pie.points.front().first, 1100, 0.01);
    EXPECT_NEAR(pie.points.back().first, 1100, 0.01);
    bool apex = false;
    for (const auto &p : pie.points) apex = apex || (std::fabs(p.first - 1000) < 0.01 && std::fabs(p.second - 1000) < 0.01);
    EXPECT_TRUE(apex);
    // A polygon frame of width 3 given clockwise lies outside it.
    run = run_plot([](PlotState *) {
        frame(3);
        const int x[] = {1000, 1200, 1200, 1000}, y[] = {1000, 1000, 1200, 1200};
        shlpol(x, y, 4);
        return 0;
    });
    ASSERT_EQ(run.strokes.size(), 3u);
    // Strokes run outwards, 1 unit apart: the third is 2 units out, at 1000 - 2 = 998 and 1200 + 2
    // = 1202.
    const Box outer = ink_within({run.strokes[2]}, 0, 0, 3000, 3000);
    EXPECT_NEAR(outer.x1, 998, 0.01);
    EXPECT_NEAR(outer.y2, 1202, 0.01);
}

// ---- Automatic regions --------------------------------------------------------------

// Horizontal and slanted lines across the bounding box of the last region
// of the list (kinds 1 and 2), through the pipeline, each in colour 10 + k
// and printed as "seg x1 y1 x2 y2" for the parent.
void lines_across_last_region(PlotState *s)
{
    // Stays -1 for an empty list, and then no line is drawn.
    int at = -1;
    static const int sizes[] = {0, 6, 7, 5, 7, 7};
    for (int i = 0; i + 2 <= s->shield_words_used;) {
        at = i;
        const int kind = s->shield_list[i] / 100;
        i += kind == 6 ? 3 + 2 * s->shield_list[i + 2] : sizes[kind];
    }
    if (at < 0) return;
    // Skips head and id: v[0] to v[3] are the two corners, and v[4] is the angle for kind 2.
    const int16_t *v = s->shield_list + at + 2;
    double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
    if (s->shield_list[at] / 100 == 2) {
        // The corners of the turned rectangle.
        const double a = v[4] / 1000.0, w = v[2] - v[0], h = v[3] - v[1];
        const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
        x1 = y1 = 1e9;
        x2 = y2 = -1e9;
        for (int k = 0; k < 4; ++k) {
            // Turns about the first corner, counterclockwise with y downwards: at 30 degrees a
            // corner w to the right moves to 0.866 w right and 0.5 w up.
            const double px = v[0] + cx[k] * std::cos(a) + cy[k] * std::sin(a);
            const double py = v[1] - cx[k] * std::sin(a) + cy[k] * std::cos(a);
            x1 = std::min(x1, px), x2 = std::max(x2, px), y1 = std::min(y1, py), y2 = std::max(y2, py);
        }
    }
    std::vector<Segment> out;
    // Box edges are whole numbers for kind 1, so the start 10.5 above keeps these lines half a
    // unit off them and none runs along an edge. The size limit bounds the number of colours.
    for (double y = y1 - 10.5; y <= y2 + 10.5 && out.size() < 200; y += 6.0) out.push_back({x1 - 60, y, x2 + 60, y});
    out.push_back({x1 - 30, y1 - 30, x2 + 30, y2 + 30});
    out.push_back({x1 - 30, y2 + 30, x2 + 30, y1 - 30});
    for (size_t k = 0; k < out.size(); ++k) {
        qqsclr(s, static_cast<int>(10 + k));
        qqmove(s, out[k].x1, out[k].y1);
        qqdraw(s, out[k].x2, out[k].y2);
        // Finishing the path here keeps segments of different colours in strokes of their own.
        qqstrk(s);
        std::printf("seg %.4f %.4f %.4f %.4f\n", out[k].x1, out[k].y1, out[k].x2, out[k].y2);
    }
}

// The "seg" lines the child printed.
std::vector<Segment> printed_segments(const std::string &out)
{
    std::vector<Segment> segs;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        Segment g;
        if (std::sscanf(line.c_str(), "seg %lf %lf %lf %lf", &g.x1, &g.y1, &g.x2, &g.y2) == 4) segs.push_back(g);
    }
    return segs;
}

TEST(Blanking, AutomaticRegionsLeaveExactlyTheirBoxesBlank)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::function<void()> object; // drawn in colour 3
        int head;                     // of the region it stores
    };
    auto text = [](int degrees) {
        // Captured by value, because the parameter is gone by the time the returned lambda runs.
        return [degrees] {
            shield("MESS", "ON");
            height(50);
            angle(degrees);
            messag("Blanked", 1000, 900);
        };
    };
    auto symbols = [](int n) {
        return [n] {
            shield("SYMB", "ON");
            hsymbl(60);
            symbol(n, 1200, 900);
        };
    };
    auto bottom = [] { pagorg("BOTTOM"); };
    auto legend_object = [] {
        // Two lines of 12 characters and one byte more; "second line" needs 11.
        static char buf[2 * 12 + 1];
        legini(buf, 2, 12);
        leglin(buf, "first", 1);
        leglin(buf, "second line", 2);
        // Switched on before the curve, since a first region for the legend is stored when the
        // curve begins.
        shield("LEGE", "ON");
        setclr(5); // the axis system is no ink of the legend
        graf(0, 10, 0, 2, 0, 10, 0, 2);
        setclr(4);
        const double x[] = {0, 10}, y[] = {0, 10};
        curve(x, y, 2);
        setclr(3);
        legend(buf, 7);
        endgrf();
    };
    // Heads read digit by digit: kind 1, or 2 when turned; then the class, 1 for texts, 2 for
    // symbols and 5 for legends; then 0 for active.
    const Case cases[] = {
        {"text", nullptr, text(0), 110},
        {"rotated_text", nullptr, text(30), 210},
        {"text_bottom", bottom, text(0), 110},
        {"rotated_text_bottom", bottom, text(30), 210},
        {"symbol", nullptr, symbols(3), 120},
        {"symbol_bottom", bottom, symbols(8), 120},
        {"legend", nullptr, legend_object, 150},
        {"legend_bottom", bottom, legend_object, 150},
    };
    std::string reference;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun run = run_plot(
            [&](PlotState *s) {
                if (c.setup) c.setup();
                frame(1);
                setclr(3);
                c.object();
                // The list is printed before the test lines are drawn, as the object left it.
                print_words(s);
                lines_across_last_region(s);
                return 0;
            });
        ASSERT_EQ(run.exit_code, 0) << run.out;
        const Listed l = listed(run.out);
        ASSERT_FALSE(l.words.empty());
        // One region of the object's class (the legend's first one, stored
        // when the curve began, is replaced by the box it drew).
        EXPECT_EQ(ids(l.words).size(), 1u);
        EXPECT_EQ(l.words[0], c.head);
        const std::vector<Segment> segs = printed_segments(run.out);
        // An empty set of lines would prove nothing about the region.
        ASSERT_GT(segs.size(), 10u);
        reference += reference_case(c.name, run, segs);
    }
    expect_reference_ok(reference, static_cast<int>(sizeof cases / sizeof cases[0]));
}

} // namespace
