// Arrows and wind barbs, asserted from the strokes on the text metafile:
// the digits of the arrow code, the heads of the vector fields, the modes,
// and the pennants, barbs and half barbs of the wind barbs.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/device_entries.h"
#include "kernel/state.h"
#include "kernel/vectors.h"
#include "vexlar.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

PlotRun draw(const std::function<void(PlotState *)> &body)
{
    return run_plot([&](PlotState *s) {
        body(s);
        return 0;
    });
}

// Whether the stroke runs through exactly these points.
bool same_points(const Stroke &s, const Points &want, double tol = 0.02)
{
    if (s.points.size() != want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (std::fabs(s.points[i].first - want[i].first) > tol || std::fabs(s.points[i].second - want[i].second) > tol)
            return false;
    return true;
}

int count_strokes(const std::vector<Stroke> &strokes, const Points &want)
{
    int n = 0;
    for (const Stroke &s : strokes) n += same_points(s, want) ? 1 : 0;
    return n;
}

constexpr double kThird = 50.0 / 3.0; // half-width of a w = 1 head of length 50

TEST(Vectors, ArrowCodes)
{
    struct Case {
        int code;
        std::vector<Points> strokes; // the outline strokes expected among those drawn
        size_t at_least;             // strokes in all (fills add their own)
        std::string out;
    };
    const Points shaft = {{100, 100}, {500, 100}};
    const Case cases[] = {
        // Open head at the end, full shaft.
        {1421, {shaft, {{450, 100 - kThird}, {500, 100}, {450, 100 + kThird}}}, 2, ""},
        // Filled heads at both ends pointing outwards over the full shaft.
        {1402,
         {shaft,
          {{450, 100 - kThird}, {500, 100}, {450, 100 + kThird}, {450, 100 - kThird}},
          {{150, 100 - kThird}, {100, 100}, {150, 100 + kThird}, {150, 100 - kThird}}},
         4, ""},
        // Outlined triangle: the shaft ends at its base.
        {1411, {{{100, 100}, {450, 100}}, {{450, 100 - kThird}, {500, 100}, {450, 100 + kThird}, {450, 100 - kThird}}}, 2,
         ""},
        // Outlined notched head: the shaft ends at the notch.
        {1451,
         {{{100, 100}, {500 - 2 * 50.0 / 3, 100}},
          {{450, 100 - kThird}, {500, 100}, {450, 100 + kThird}, {500 - 2 * 50.0 / 3, 100}, {450, 100 - kThird}}},
         2, ""},
        // Both heads pointing along: the second one's base at the start.
        {1413,
         {{{150, 100}, {450, 100}},
          {{100, 100 - kThird}, {150, 100}, {100, 100 + kThird}, {100, 100 - kThird}}},
         3, ""},
        // No head: a plain line.
        {10, {shaft}, 1, ""},
        // A form above 5: nothing; a position above 3: the shaft, then the warning.
        {1461, {}, 0, " <<<< Warning 2: Incorrect parameter in vector!   ( 6)\n"},
        {1004, {shaft}, 1, " <<<< Warning 2: Incorrect parameter in vector!   ( 4)\n"},
        {10000, {}, 0, " <<<< Warning 2: Incorrect parameter in vector!   ( 10000)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const PlotRun run = draw([&](PlotState *) { vector(100, 100, 500, 100, c.code); });
        EXPECT_EQ(run.out, c.out);
        if (c.at_least == 0) {
            EXPECT_TRUE(run.strokes.empty());
            continue;
        }
        EXPECT_GE(run.strokes.size(), c.at_least);
        // A filled head's fill adds its outline again on this device.
        for (const Points &p : c.strokes) EXPECT_GE(count_strokes(run.strokes, p), 1) << p.size() << " points";
    }
}

TEST(Vectors, HeadSizeModesAndTheFieldHead)
{
    struct Case {
        const char *what;
        std::function<void(PlotState *)> draw;
        std::vector<Points> strokes; // exactly these
    };
    const double hw = 100 * std::tan(20 * 0.01745329277777778); // the field head: 20 degrees
    const Case cases[] = {
        {"a zero-length vector draws nothing", [](PlotState *) { vector(300, 300, 300, 300, 1421); }, {}},
        {"code -1: a head of a quarter of the length at 20 degrees",
         [](PlotState *) { vector(100, 100, 500, 100, -1); },
         {{{100, 100}, {500, 100}}, {{400, 100 - hw}, {500, 100}, {400, 100 + hw}}}},
        {"mode 2 leaves the shaft of form 2 out",
         [](PlotState *s) { qqvec(s, 100, 100, 500, 100, 1421, 2); },
         {{{450, 100 - kThird}, {500, 100}, {450, 100 + kThird}}}},
        {"mode 2 takes the head of code -1 from the symbol size",
         [](PlotState *s) {
             hsymbl(40);
             qqvec(s, 100, 100, 500, 100, -1, 2);
         },
         {{{460, 100 - 0.4 * hw}, {500, 100}, {460, 100 + 0.4 * hw}}}},
        {"mode 1 scales the head by the length / 100",
         [](PlotState *s) { qqvec(s, 100, 100, 300, 100, 1421, 1); },
         {{{100, 100}, {300, 100}}, {{200, 100 - 2 * kThird}, {300, 100}, {200, 100 + 2 * kThird}}}},
        {"pointing up: the head turns with it",
         [](PlotState *) { vector(300, 500, 300, 100, 1421); },
         {{{300, 500}, {300, 100}}, {{300 - kThird, 150}, {300, 100}, {300 + kThird, 150}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun run = draw(c.draw);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(run.strokes.size(), c.strokes.size());
        for (size_t i = 0; i < c.strokes.size(); ++i) EXPECT_TRUE(same_points(run.strokes[i], c.strokes[i])) << i;
    }
}

TEST(Vectors, UserCoordinatesCheckTheCode)
{
    const PlotRun run = draw([](PlotState *) {
        graf(0, 10, 0, 2, 0, 10, 0, 2);
        setclr(3);
        rlvec(1, 1, 5, 5, 12000);
        rlvec(1, 1, 5, 5, -2);
    });
    EXPECT_EQ(run.out, " <<<< Warning 2: Incorrect parameter in rlvec!   ( 12000)\n"
                       " <<<< Warning 2: Incorrect parameter in rlvec!   ( -2)\n");
    for (const Stroke &s : run.strokes) EXPECT_NE(s.colour, 3);
}

// ---- Wind barbs ---------------------------------------------------------------------

TEST(WindBarbs, CountsOfPennantsBarbsAndHalfBarbs)
{
    // Symbol size 60: barbs 60 long, a third apart (v = 20), on a staff of
    // 200 upwards from (1000, 1000).
    struct Case {
        double speed;
        int nw;
        std::vector<Points> strokes; // the outline strokes expected (exactly, with no pennant)
        bool pennant;
    };
    const Points staff = {{1000, 1000}, {1000, 800}};
    const Case cases[] = {
        {2.4, 200, {staff}, false},                                          // the staff alone
        {5, 200, {staff, {{1000, 830}, {1030, 800}}}, false},                // a half barb, set back
        {15, 200, {staff, {{1000, 800}, {1060, 780}}, {{1000, 820}, {1030, 810}}}, false},
        {20, -200, {staff, {{1000, 800}, {940, 780}}, {{1000, 820}, {940, 800}}}, false}, // other side
        // 65: a pennant (pos 40 after it), a full barb, a half barb.
        {65, 200, {staff, {{1000, 840}, {1060, 820}}, {{1000, 860}, {1030, 850}}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        const PlotRun run = draw([&](PlotState *) {
            hsymbl(60);
            windbr(c.speed, 1000, 1000, c.nw, 0);
        });
        EXPECT_EQ(run.out, "");
        if (!c.pennant) ASSERT_EQ(run.strokes.size(), c.strokes.size());
        for (const Points &p : c.strokes) EXPECT_EQ(count_strokes(run.strokes, p), 1) << p[1].first << "," << p[1].second;
        if (c.pennant) {
            // The pennant: the triangle (1000, 800), (1060, 800), (1000, 820).
            const Box b = ink_within(run.strokes, 1001, 799, 1100, 821);
            EXPECT_NEAR(b.x2, 1060, 0.02);
            EXPECT_NEAR(b.y1, 800, 0.02);
        }
    }
}

TEST(WindBarbs, CalmDirectionAndState)
{
    // Calm: two circles, of the symbol size and four fifths of it.
    PlotRun run = draw([](PlotState *) {
        hsymbl(60);
        windbr(0.4, 1000, 1000, 200, 0);
        std::printf("%d\n", getsym(nullptr, nullptr));
    });
    EXPECT_EQ(run.out, "60\n");
    ASSERT_EQ(run.strokes.size(), 2u);
    EXPECT_NEAR(ink_within({run.strokes[0]}, 0, 0, 3000, 3000).x2, 1000 + 0.49 * 60, 0.02);
    EXPECT_NEAR(ink_within({run.strokes[1]}, 0, 0, 3000, 3000).x2, 1000 + 0.49 * 48, 0.02);
    // From the east (90 degrees): the staff points right, the barb turns
    // with it; colour and pattern come back.
    run = draw([](PlotState *) {
        hsymbl(60);
        setclr(5);
        shdpat(3);
        windbr(10, 1000, 1000, 200, 90);
        std::printf("%d %d\n", getclr(), getpat());
    });
    EXPECT_EQ(run.out, "5 3\n");
    ASSERT_EQ(run.strokes.size(), 2u);
    EXPECT_TRUE(same_points(run.strokes[0], {{1000, 1000}, {1200, 1000}}));
    EXPECT_TRUE(same_points(run.strokes[1], {{1200, 1000}, {1220, 1060}}));
    // The page origin at the bottom flips the station; rlwind puts it at
    // the user point.
    run = draw([](PlotState *) {
        pagorg("BOTTOM");
        hsymbl(60);
        windbr(2, 1000, 1000, 200, 0);
    });
    ASSERT_EQ(run.strokes.size(), 1u);
    EXPECT_TRUE(same_points(run.strokes[0], {{1000, 1099}, {1000, 899}}));
}

// A huge speed asks for millions of pennants (DBL_MAX: some 1e306). Those
// that can reach the page are drawn, down the staff and past the station
// to the page's edge, and no more; under a transformation that shrinks the
// plot, the page shows more of them.
TEST(WindBarbs, HugeSpeedsDrawWhatReachesThePageAndNoMore)
{
    // Symbol size 60: pennants 30 apart, each 60 wide and 20 high.
    struct Case {
        const char *name;
        double speed;
        int nw;
        double top;    // where the pennants begin on the page (to a step), unscaled
        double scale;  // of trfscl
    };
    const Case cases[] = {
        {"DBL_MAX", DBL_MAX, 200, 800, 1},
        {"1e6", 1e6, 200, 800, 1},
        {"DBL_MAX on a staff from far off the page", DBL_MAX, INT_MAX, 0, 1},
        {"DBL_MAX on a page shrunk to a quarter", DBL_MAX, 200, 800, 0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun run = draw([&](PlotState *) {
            hsymbl(60);
            if (c.scale != 1) trfscl(c.scale, c.scale);
            windbr(c.speed, 1000, 1000, c.nw, 0);
        });
        EXPECT_EQ(run.out, "");
        // The pennants fill the column right of the staff from their first
        // to the bottom of the page (2099), and nothing else is inked.
        const double k = c.scale, x = 1000 * k;
        const Box b = ink_within(run.strokes, x + 1, -10, x + 100 * k, 2200);
        EXPECT_GE(b.y1, c.top * k - 0.5);
        EXPECT_LT(b.y1, (c.top + 30) * k);
        EXPECT_GT(b.y2, 2099 - 30 * k);
        EXPECT_NEAR(b.x2, x + 60 * k, 0.5);
        EXPECT_TRUE(ink_within(run.strokes, x + 100 * k, -10, 3000, 2200).empty());
        EXPECT_TRUE(ink_within(run.strokes, -10, -10, x - 1, 2200).empty());
        // At most the pennants of a staff's line across the whole page
        // and its reach beyond: the page's diagonal (3636) twice, 30 k
        // apart, a few strokes each.
        EXPECT_LT(run.strokes.size(), 2 * 3636 / (30 * k) * 8) << run.strokes.size();
    }
}

// The same bound on every vector format: a wind barb of speed DBL_MAX
// gives the very file of a speed whose 200 pennants already run off the
// page (10,000), and a staff from far off the page the file of a speed
// whose pennants reach the page from there; the formats that fill
// natively get less than 10 kB more than an empty plot.
TEST(WindBarbs, HugeSpeedsAddOnlyWhatThePageShowsToEveryVectorFile)
{
    const struct {
        const char *device;
        bool native_fills;  // else the fills are strokes, which take more room
        bool names_itself;  // the file holds its own path (a folder of its own each time)
    } devices[] = {{"PS", true, false},   {"EPS", true, false},  {"PDF", true, false},   {"SVG", true, false},
                   {"IPE", true, false},  {"WMF", true, false},  {"EMF", true, false},   {"CGM", false, true},
                   {"HPGL", false, false}, {"VXMF", false, false}, {"JAVA", false, false}};
    for (const auto &d : devices) {
        SCOPED_TRACE(d.device);
        const auto file_of = [&d](const std::function<void()> &body) {
            const PlotRun run = run_plot(
                [&body](PlotState *) {
                    body();
                    return 0;
                },
                d.device, [] { pdfmod("OFF", "COMP"); });
            EXPECT_EQ(run.exit_code, 0) << run.out;
            return run.file;
        };
        const auto expect_same = [&d](const std::string &a, const std::string &b) {
            EXPECT_EQ(a.size(), b.size());
            if (!d.names_itself) EXPECT_TRUE(a == b);
        };
        const std::string empty = file_of([] {});
        const std::string huge = file_of([] { windbr(DBL_MAX, 1000, 1000, 200, 30); });
        expect_same(huge, file_of([] { windbr(10000, 1000, 1000, 200, 30); }));
        EXPECT_GT(huge.size(), empty.size());
        if (d.native_fills) EXPECT_LT(huge.size() - empty.size(), 10240u) << huge.size() << " against " << empty.size();
        // A staff of INT_MAX units ends far off the page; its pennants
        // reach the page past the station, as those of any speed that
        // gets there (1e12: 2e10 pennants).
        expect_same(file_of([] { windbr(DBL_MAX, 1000, 1000, INT_MAX, 210); }),
                    file_of([] { windbr(1e12, 1000, 1000, INT_MAX, 210); }));
    }
}

// ---- Wind barbs on a 3D plane ---------------------------------------------------------

// A 2D axis system on the bottom face of a 3D box: its page square 1200..1799
// by 601..1200 is projected onto the face, some 400 units wide on the page
// and seen at a slant.
void open_bottom_face()
{
    axspos(1200, 1200);
    axslen(600, 600);
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    nograf();
    graf(0, 1, 0, 1, 0, 1, 0, 1);
}

// Under the projection what is seen is decided where the barb is seen: a
// window around the projected barb but not around its place on the plot's
// own page, and a staff whose end lies off that page (but on the face's
// plane seen on the page), keep every pennant and barb.
TEST(WindBarbs, OnA3dPlaneTheProjectedPlaceDecidesWhatIsSeen)
{
    struct Case {
        const char *what;
        int nw;
        bool clip;  // clpwin around the projected barb
    };
    const Case cases[] = {
        {"on the face", 400, false},
        {"clipped to where it is seen", 400, true},
        {"a staff that ends off the page before the projection", 3000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun run = draw([&](PlotState *s) {
            open_bottom_face();
            hsymbl(60);
            if (c.clip) clpwin(1400, 900, 300, 200);
            // 165: three pennants, a barb, a half barb, up from (1500, 900).
            windbr(165, 1500, 900, c.nw, 0);
            // The outer corner of each, projected: the pennants 30 apart from
            // the staff's end, the barb at 100 and the half barb at 120.
            const double tips[5][2] = {{60, 0}, {60, 30}, {60, 60}, {60, 80}, {30, 110}};
            for (const auto &t : tips) {
                double x = 1500 + t[0], y = 900 - c.nw + t[1];
                qqprj3d(s, &x, &y);
                std::printf("%.3f %.3f\n", x, y);
            }
        });
        std::istringstream tips(run.out);
        double x, y;
        int n = 0;
        while (tips >> x >> y) {
            ++n;
            bool drawn = false;
            for (const Stroke &st : run.strokes)
                for (const auto &p : st.points)
                    drawn = drawn || (std::fabs(p.first - x) < 0.05 && std::fabs(p.second - y) < 0.05);
            EXPECT_TRUE(drawn) << "element " << n << " at " << x << ", " << y;
        }
        EXPECT_EQ(n, 5) << run.out;
    }
}

// The bound on huge speeds holds under the projection too: a wind barb of
// speed DBL_MAX on the face gives the very file of a speed whose 200
// pennants already run off the page, on every vector format, and that file
// stays small (the pennants come towards the eye and leave the page after
// some fifty; on the plane fills are hatch lines).
TEST(WindBarbs, HugeSpeedsOnA3dPlaneAddOnlyWhatThePageShows)
{
    const struct {
        const char *device;
        bool names_itself;  // the file holds its own path (a folder of its own each time)
    } devices[] = {{"PS", false},  {"EPS", false},  {"PDF", false},  {"SVG", false},
                   {"IPE", false}, {"WMF", false},  {"EMF", false},  {"CGM", true},
                   {"HPGL", false}, {"VXMF", false}, {"JAVA", false}};
    for (const auto &d : devices) {
        SCOPED_TRACE(d.device);
        const auto file_of = [&d](double speed) {
            const PlotRun run = run_plot(
                [speed](PlotState *) {
                    open_bottom_face();
                    hsymbl(60);
                    windbr(speed, 1500, 900, 400, 0);
                    return 0;
                },
                d.device, [] { pdfmod("OFF", "COMP"); });
            EXPECT_EQ(run.exit_code, 0) << run.out;
            return run.file;
        };
        const std::string huge = file_of(DBL_MAX), plain = file_of(10000);
        EXPECT_EQ(huge.size(), plain.size());
        if (!d.names_itself) EXPECT_TRUE(huge == plain);
        EXPECT_LT(huge.size(), 256u * 1024u);
    }
}

} // namespace
