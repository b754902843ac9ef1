// Rasterising into the memory raster: dots, thin, wide and smoothed lines,
// polygons, circles, the 24 symbols and triangles. Shapes are compared
// with an independent rasterisation (PIL, shapely) away from their edges,
// where rounding rules may differ, and pixel for pixel where the rules fix
// the pixels. Shapes reaching outside the raster must leave everything
// outside the clip rectangle alone (AddressSanitizer watches the buffer).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "support/python_ref.h"

namespace {

void draw(TestRasterRecord &t, std::vector<int> pts)
{
    std::vector<int> x, y;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        x.push_back(pts[i]);
        y.push_back(pts[i + 1]);
    }
    qqvdraw(t.rec(), x.data(), y.data(), static_cast<int>(x.size()));
}

int fill(TestRasterRecord &t, std::vector<double> pts)
{
    std::vector<double> x, y;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        x.push_back(pts[i]);
        y.push_back(pts[i + 1]);
    }
    int overflow = -1;
    qqvpol(t.get(), x.data(), y.data(), static_cast<int>(x.size()), &overflow);
    return overflow;
}

struct RefShape {
    std::vector<uint8_t> inside, band;
};

std::vector<uint8_t> unpack(const std::string &hex, size_t bits)
{
    std::vector<uint8_t> out(bits);
    for (size_t i = 0; i < bits; ++i) {
        const int byte = std::stoi(hex.substr(i / 8 * 2, 2), nullptr, 16);
        out[i] = (byte >> (7 - i % 8)) & 1;
    }
    return out;
}

// The reference rasterisations of shapes (lines of raster_reference.py's
// input) on a w x h raster; empty when the reference cannot run.
std::vector<RefShape> reference(int w, int h, const std::vector<std::string> &shapes)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/shapes.txt";
    {
        std::ofstream f(path);
        for (const std::string &s : shapes) f << s << "\n";
    }
    std::vector<std::string> lines;
    std::vector<RefShape> out;
    if (!run_python_reference("tests/output/raster/raster_reference.py",
                              std::to_string(w) + " " + std::to_string(h) + " '" + path + "'", lines))
        return out;
    for (const std::string &l : lines) {
        const size_t sp = l.find(' ');
        out.push_back({unpack(l.substr(0, sp), static_cast<size_t>(w) * h),
                       unpack(l.substr(sp + 1), static_cast<size_t>(w) * h)});
    }
    return out;
}

std::string join_ints(const std::vector<int> &v)
{
    std::string s;
    for (int x : v) s += " " + std::to_string(x);
    return s;
}

std::string join_doubles(const std::vector<double> &v)
{
    std::string s;
    char buf[64];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, " %.17g", x);
        s += buf;
    }
    return s;
}

// Pixels that disagree with the reference away from the shape's edges;
// the first few go to where.
int mismatches(TestRasterRecord &t, const RefShape &ref, bool exact = false, std::string *where = nullptr)
{
    const std::vector<uint8_t> m = t.mask();
    int bad = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        if ((!exact && ref.band[i]) || m[i] == ref.inside[i]) continue;
        if (where != nullptr && bad < 12)
            *where += " (" + std::to_string(i % t.width()) + "," + std::to_string(i / t.width()) +
                      (m[i] ? " drawn)" : " missing)");
        ++bad;
    }
    return bad;
}

int count(const std::vector<uint8_t> &m)
{
    int n = 0;
    for (uint8_t v : m) n += v;
    return n;
}

// ---- Dots and straight runs -------------------------------------------------

TEST(RasterLines, DotsByCap)
{
    struct Case {
        int width, cap;
        const char *picture;
    } cases[] = {
        {1, 1, ".......\n.......\n.......\n...#...\n.......\n.......\n.......\n"},
        {5, 0, ".......\n.......\n.......\n...#...\n.......\n.......\n.......\n"},
        // A filled circle of radius 2.
        {5, 1, ".......\n...#...\n.#####.\n.#####.\n.#####.\n...#...\n.......\n"},
        // A 5 x 5 square whose corner lies 2 pixels up and left.
        {5, 2, ".......\n.#####.\n.#####.\n.#####.\n.#####.\n.#####.\n.......\n"},
        {4, 2, ".......\n.####..\n.####..\n.####..\n.####..\n.......\n.......\n"},
    };
    for (const Case &c : cases) {
        TestRasterRecord t(7, 7, false);
        qqvclr(t.get(), 2);
        t.pen(c.width, c.cap);
        draw(t, {3, 3});
        EXPECT_EQ(t.picture(0, 0, 6, 6), c.picture) << "width " << c.width << " cap " << c.cap;
    }
    // The same through the device polyline: a move and a draw to the same
    // pixel.
    TestRasterRecord t(7, 7, false);
    qqvclr(t.get(), 2);
    t.pen(5, 1);
    qqvdrw(t.get(), 3, 3, 3);
    qqvdrw(t.get(), 3, 3, 2);
    qqFlushBuffer(t.rec(), 0);
    EXPECT_EQ(t.picture(0, 0, 6, 6), cases[2].picture);
}

TEST(RasterLines, StraightRunsWithPenAndClip)
{
    struct Case {
        int width;
        bool vertical;
        int clip_bottom;  // -1: clipping off
        const char *picture;
    } cases[] = {
        {2, false, -1, "........\n........\n..####..\n..####..\n........\n"},
        {3, false, -1, "........\n..####..\n..####..\n..####..\n........\n"},
        // The run's row is the clip rectangle's bottom row: rows y and y - 1.
        {3, false, 2, "........\n..####..\n..####..\n........\n........\n"},
        {3, true, -1, "........\n.###....\n.###....\n.###....\n.###....\n"},
        // Thin vertical runs are filled as columns, cut to the clip rectangle.
        {1, true, -1, "........\n..#.....\n..#.....\n..#.....\n..#.....\n"},
        {1, true, 2, "........\n..#.....\n..#.....\n........\n........\n"},
    };
    for (const Case &c : cases) {
        TestRasterRecord t(8, 5, true);
        qqvclr(t.get(), 3);
        t.pen(c.width);
        if (c.clip_bottom >= 0) t.clip(0, 0, 7, c.clip_bottom);
        if (c.vertical)
            draw(t, {2, 4, 2, 1});
        else
            draw(t, {5, 2, 2, 2});
        EXPECT_EQ(t.picture(0, 0, 7, 4), c.picture) << c.width;
    }
    // A run whose row lies outside the clip rectangle draws nothing, not
    // even its parallels inside it.
    TestRasterRecord t(8, 5, false);
    qqvclr(t.get(), 3);
    t.pen(3);
    t.clip(0, 0, 7, 2);
    draw(t, {1, 3, 6, 3});
    EXPECT_EQ(t.painted_count(), 0);

    // Thin columns on both kinds of raster: a column outside the clip
    // rectangle draws nothing, one through the whole int range fills its
    // column and nothing else, and a polyline of columns and steps paints
    // what its segments drawn one by one paint.
    for (bool true_colour : {false, true}) {
        TestRasterRecord a(8, 5, true_colour), b(8, 5, true_colour);
        for (TestRasterRecord *r : {&a, &b}) {
            qqvclr(r->get(), 3);
            r->clip(0, 0, 5, 4);
        }
        draw(a, {7, 0, 7, 4});
        EXPECT_EQ(a.painted_count(), 0) << true_colour;
        draw(a, {4, INT_MIN, 4, INT_MAX});
        EXPECT_EQ(a.picture(0, 0, 7, 4), "....#...\n....#...\n....#...\n....#...\n....#...\n") << true_colour;
        const std::vector<int> line = {0, 4, 0, 1, 1, 0, 1, 3, 3, 3, 3, 3, 3, 0, 6, 0, 6, 4, 7, 4, 7, 0};
        TestRasterRecord one(8, 5, true_colour), apart(8, 5, true_colour);
        for (TestRasterRecord *r : {&one, &apart}) {
            qqvclr(r->get(), 3);
            r->clip(0, 0, 6, 4);
        }
        draw(one, line);
        for (size_t i = 0; i + 3 < line.size(); i += 2)
            draw(apart, {line[i], line[i + 1], line[i + 2], line[i + 3]});
        EXPECT_EQ(one.bytes(), apart.bytes()) << true_colour;
        EXPECT_EQ(one.picture(0, 0, 7, 4), ".#.####.\n##.#..#.\n##.#..#.\n####..#.\n#.....#.\n") << true_colour;
    }
}

// ---- Thin lines ----------------------------------------------------------------

// Segments whose major difference is odd and prime to the minor one have
// no halfway pixels, so every correct line walk gives the same pixels.
const std::vector<std::vector<int>> kTieFree = {
    {10, 10, 47, 23}, {60, 5, 13, 40}, {5, 70, 22, 3}, {70, 60, 3, 51}, {30, 2, 31, 77}, {2, 40, 77, 41},
};

TEST(RasterLines, ThinLinesEqualIndependentRasterisation)
{
    std::vector<std::string> shapes;
    for (const auto &l : kTieFree) shapes.push_back("line" + join_ints(l));
    const auto ref = reference(80, 80, shapes);
    if (ref.empty()) GTEST_SKIP() << "python3 with PIL and shapely is needed";
    for (size_t i = 0; i < kTieFree.size(); ++i) {
        for (bool clipped : {false, true}) {
            TestRasterRecord t(80, 80, false);
            qqvclr(t.get(), 2);
            if (clipped) t.clip(0, 0, 79, 79);  // the clipped walk, from the other end
            draw(t, kTieFree[i]);
            std::string where;
            EXPECT_EQ(mismatches(t, ref[i], true, &where), 0) << join_ints(kTieFree[i]) << (clipped ? " clipped" : "")
                                                               << where;
        }
    }
}

// Pens of width 2 and 3 add the pixels beside each pixel of the thin line
// along the minor axis (+1, then -1).
TEST(RasterLines, ThinPensWidenAlongMinorAxis)
{
    for (const auto &l : kTieFree) {
        const bool ymajor = std::abs(l[3] - l[1]) >= std::abs(l[2] - l[0]);
        for (int width : {2, 3}) {
            TestRasterRecord wide(80, 80, false), thin(80, 80, false);
            qqvclr(wide.get(), 2);
            qqvclr(thin.get(), 2);
            wide.pen(width);
            draw(wide, l);
            for (int d : {0, 1, -1}) {
                if (d == -1 && width == 2) continue;
                const int dx = ymajor ? d : 0, dy = ymajor ? 0 : d;
                draw(thin, {l[0] + dx, l[1] + dy, l[2] + dx, l[3] + dy});
            }
            EXPECT_EQ(wide.bytes(), thin.bytes()) << join_ints(l) << " width " << width;
        }
    }
}

// A line reaching far outside the raster gives, inside it, the pixels of
// the same line drawn on a larger raster: nothing is lost or wrapped.
TEST(RasterLines, LinesBeyondTheRasterMatchALargerRaster)
{
    const std::vector<std::vector<int>> lines = {
        {-150, 20, 250, 70}, {250, 90, -150, 5}, {40, -300, 60, 400}, {-1000, -999, 1000, 1001},
        {90, 95, -500, -40}, {-30, 50, 10, 50},
    };
    for (const auto &l : lines) {
        for (int width : {1, 3}) {
            for (bool clipping : {false, true}) {
                TestRasterRecord small(100, 100, true), big(2200, 2200, true);
                for (TestRasterRecord *t : {&small, &big}) {
                    qqvclr(t->get(), 4);
                    t->pen(width);
                    if (clipping) t->clip(0, 0, t->width() - 1, t->height() - 1);
                }
                draw(small, l);
                draw(big, {l[0] + 1100, l[1] + 1100, l[2] + 1100, l[3] + 1100});
                int bad = 0, seen = 0;
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 100; ++x) {
                        bad += small.painted(x, y) != big.painted(x + 1100, y + 1100);
                        seen += small.painted(x, y);
                    }
                EXPECT_EQ(bad, 0) << join_ints(l) << " width " << width << " clipping " << clipping;
                EXPECT_GT(seen, 0) << join_ints(l);
            }
        }
    }
}

TEST(RasterLines, ClippedLinesStayInsideTheClipRectangle)
{
    for (const auto &l : kTieFree) {
        for (int width : {1, 2, 3, 6}) {
            TestRasterRecord clipped(80, 80, true), free(80, 80, true);
            qqvclr(clipped.get(), 5);
            qqvclr(free.get(), 5);
            clipped.pen(width);
            free.pen(width);
            clipped.clip(20, 15, 55, 60);
            free.clip(0, 0, 79, 79);
            draw(clipped, l);
            draw(free, l);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x) {
                    const bool in = x >= 20 && x <= 55 && y >= 15 && y <= 60;
                    ASSERT_EQ(clipped.painted(x, y), in && free.painted(x, y))
                        << join_ints(l) << " width " << width << " at " << x << "," << y;
                }
        }
    }
}

TEST(RasterLines, ExtremeCoordinates)
{
    TestRasterRecord t(50, 40, true);
    qqvclr(t.get(), 2);
    draw(t, {INT_MIN, 10, INT_MAX, 10});
    for (int x = 0; x < 50; ++x) EXPECT_TRUE(t.painted(x, 10)) << x;
    EXPECT_EQ(t.painted_count(), 50);
    draw(t, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    for (int k = 0; k < 40; ++k) EXPECT_TRUE(t.painted(k, k)) << k;
    for (int width : {1, 3, 9}) {
        for (int cap = 0; cap <= 2; ++cap) {
            t.pen(width, cap, cap);
            t.smooth(width == 1);
            draw(t, {INT_MAX, INT_MIN, INT_MIN, INT_MAX, 20, 20, INT_MAX, INT_MAX});
            draw(t, {INT_MIN, 5});
            draw(t, {-5, -5, -100, 39});
        }
    }
    t.smooth(false);
}

// ---- Smoothed lines ------------------------------------------------------------

TEST(RasterLines, SmoothedLines)
{
    TestRasterRecord t(12, 6, true, true);
    qqvclr(t.get(), 0x010000FF);  // red over white
    t.smooth(true);
    draw(t, {0, 0, 9, 3});
    // End points in full colour; between them the two pixels around the
    // ideal line share the colour by their distance.
    EXPECT_EQ(t.rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(t.rgb(9, 3), 0xFF0000u);
    // x = 1: the line is at y = 1/3: pixel (1, 1) weight 1/3, (1, 0) 2/3.
    EXPECT_EQ(t.rgb(1, 1), 0xFFAAAAu);
    EXPECT_EQ(t.rgb(1, 0), 0xFF5555u);
    // x = 3: exactly on row 1 (weight 1 there, 0 on row 2).
    EXPECT_EQ(t.rgb(3, 1), 0xFF0000u);
    EXPECT_EQ(t.rgb(3, 2), 0xFFFFFFu);
    EXPECT_EQ(t.at(3, 2)[3], 255);  // touched with weight 0: painted
    // Diagonals are plain pixels.
    draw(t, {11, 0, 6, 5});
    EXPECT_EQ(t.rgb(10, 1), 0xFF0000u);
    EXPECT_EQ(t.rgb(10, 2), 0xFFFFFFu);
    EXPECT_EQ(t.rgb(10, 0), 0xFFFFFFu);

    // A palette raster ignores smoothing.
    TestRasterRecord p(12, 6, false), q(12, 6, false);
    qqvclr(p.get(), 2);
    qqvclr(q.get(), 2);
    p.smooth(true);
    draw(p, {0, 0, 9, 3});
    draw(q, {0, 0, 9, 3});
    EXPECT_EQ(p.bytes(), q.bytes());
}

// ---- Wide lines ------------------------------------------------------------------

struct Stroke {
    int width, cap, join;
    std::vector<int> pts;
};

TEST(RasterWideLines, EqualIndependentOutlines)
{
    const std::vector<std::vector<int>> paths = {
        {20, 30, 90, 30, 120, 90},                 // a turn of about 63 degrees
        {20, 120, 70, 40, 120, 120, 150, 60},      // a zig-zag
        {30, 30, 130, 130},                        // one diagonal segment
        {140, 20, 140, 130},                       // vertical, downwards
        {60, 140, 60, 40},                         // vertical, upwards
        {30, 60, 130, 60, 130, 130, 30, 130, 30, 60},  // closed: first point = last
        {40, 40, 140, 70, 70, 130, 40, 40},         // a closed triangle
    };
    std::vector<Stroke> strokes;
    for (const auto &p : paths)
        for (int width : {4, 7, 12})
            for (int cap = 0; cap <= 2; ++cap)
                for (int join = 0; join <= 2; ++join) {
                    const bool closed = p[0] == p[p.size() - 2] && p[1] == p.back();
                    if (closed && cap > 0) continue;  // closed lines have no caps
                    strokes.push_back({width, cap, join, p});
                }
    std::vector<std::string> shapes;
    for (const Stroke &s : strokes) {
        const bool closed = s.pts[0] == s.pts[s.pts.size() - 2] && s.pts[1] == s.pts.back();
        shapes.push_back("stroke " + std::to_string(s.width) + " " + std::to_string(s.cap) + " " +
                         std::to_string(s.join) + " " + (closed ? "1" : "0") + join_ints(s.pts));
    }
    const auto ref = reference(170, 170, shapes);
    if (ref.empty()) GTEST_SKIP() << "python3 with PIL and shapely is needed";
    ASSERT_EQ(ref.size(), strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Stroke &s = strokes[i];
        TestRasterRecord t(170, 170, false);
        qqvclr(t.get(), 2);
        t.pen(s.width, s.cap, s.join);
        draw(t, s.pts);
        std::string where;
        EXPECT_EQ(mismatches(t, ref[i], false, &where), 0) << shapes[i] << where;
        EXPECT_GT(count(ref[i].inside), 0);
    }
}

TEST(RasterWideLines, SquareCapOfAnUpwardLineLiesAboveItsEnd)
{
    TestRasterRecord t(40, 60, false);
    qqvclr(t.get(), 2);
    t.pen(10, 2);
    draw(t, {20, 50, 20, 20});
    EXPECT_TRUE(t.painted(20, 16));   // the end cap, above the end point
    EXPECT_TRUE(t.painted(20, 54));   // the start cap, below the start
    EXPECT_FALSE(t.painted(20, 14));
    EXPECT_FALSE(t.painted(20, 56));
    EXPECT_TRUE(t.painted(16, 30));
    EXPECT_FALSE(t.painted(14, 30));
    TestRasterRecord butt(40, 60, false);
    qqvclr(butt.get(), 2);
    butt.pen(10, 0);
    draw(butt, {20, 50, 20, 20});
    EXPECT_FALSE(butt.painted(20, 18));
    EXPECT_TRUE(butt.painted(20, 22));
}

// A closed wide line has no caps: where it starts and ends it gets the
// join of its other corners, so it does not matter at which corner the
// path begins.
TEST(RasterWideLines, ClosedLineJoinsAtItsStart)
{
    for (int join = 0; join <= 2; ++join) {
        for (int cap = 0; cap <= 2; ++cap) {
            TestRasterRecord a(70, 70, false), b(70, 70, false);
            for (TestRasterRecord *t : {&a, &b}) {
                qqvclr(t->get(), 2);
                t->pen(8, cap, join);
            }
            draw(a, {15, 15, 50, 20, 45, 50, 12, 40, 15, 15});
            draw(b, {45, 50, 12, 40, 15, 15, 50, 20, 45, 50});
            EXPECT_EQ(a.bytes(), b.bytes()) << "join " << join << " cap " << cap;
        }
    }
    // An open line with the same points has caps at its ends instead.
    TestRasterRecord open(70, 70, false), closed(70, 70, false);
    for (TestRasterRecord *t : {&open, &closed}) {
        qqvclr(t->get(), 2);
        t->pen(8, 2, 2);
    }
    draw(open, {15, 15, 50, 20, 45, 50, 12, 40, 15, 16});
    draw(closed, {15, 15, 50, 20, 45, 50, 12, 40, 15, 15});
    EXPECT_NE(open.bytes(), closed.bytes());
}

// ---- Polygons ----------------------------------------------------------------------

TEST(RasterPolygons, EqualIndependentFill)
{
    const std::vector<std::vector<double>> polys = {
        {10, 10, 90, 20, 60, 85},                                   // triangle
        {20.3, 5.7, 95.2, 50.1, 40.8, 94.6, 5.5, 60.2, 50, 50},     // concave, fractional
        {50, 5, 61, 38, 95, 38, 67, 58, 78, 92, 50, 71, 22, 92, 33, 58, 5, 38, 39, 38},  // star
        {10, 10, 90, 10, 90, 90, 10, 90, 10, 30, 70, 30, 70, 70, 30, 70, 30, 10},         // with a hole
        {5, 50, 50, 5, 95, 50, 50, 95, 50, 70, 70, 50, 50, 30, 30, 50, 50, 70, 50, 95},   // self-crossing
    };
    std::vector<std::string> shapes;
    for (const auto &p : polys) shapes.push_back("poly" + join_doubles(p));
    const auto ref = reference(100, 100, shapes);
    if (ref.empty()) GTEST_SKIP() << "python3 with PIL and shapely is needed";
    for (size_t i = 0; i < polys.size(); ++i) {
        for (bool tc : {false, true}) {
            TestRasterRecord t(100, 100, tc);
            qqvclr(t.get(), 6);
            EXPECT_EQ(fill(t, polys[i]), 0);
            std::string where;
            EXPECT_EQ(mismatches(t, ref[i], false, &where), 0) << shapes[i] << where;
        }
    }
}

// Rows are taken by the half-open rule: an edge counts for the rows after
// its upper end, so a rectangle starts one row below its top edge, and a
// vertex at a top or bottom gives no lone crossing.
TEST(RasterPolygons, HalfOpenRows)
{
    TestRasterRecord t(12, 12, false);
    qqvclr(t.get(), 2);
    fill(t, {2, 3, 8, 3, 8, 7, 2, 7});
    EXPECT_EQ(t.picture(0, 2, 11, 8),
              "............\n............\n..#######...\n..#######...\n..#######...\n..#######...\n"
              "............\n");
    TestRasterRecord d(12, 12, false);
    qqvclr(d.get(), 2);
    fill(d, {5, 0, 10, 5, 5, 10, 0, 5});
    EXPECT_EQ(d.picture(0, 0, 11, 0), "............\n");
    EXPECT_EQ(d.picture(0, 5, 11, 5), "###########.\n");
    EXPECT_EQ(d.picture(0, 10, 11, 10), ".....#......\n");
}

// A comb of 200 vertices crosses each middle row 200 times: the row is
// filled from the first 99 crossings only (pairs 1-3, 5-7, ... 193-195;
// the 99th is left unpaired) and the overflow is reported.
TEST(RasterPolygons, NinetyNineCrossings)
{
    std::vector<double> comb;
    for (int k = 0; k < 100; ++k) {
        comb.insert(comb.end(), {4.0 * k, 0.0, 4.0 * k + 2, 20.0});
    }
    TestRasterRecord t(420, 30, false);
    qqvclr(t.get(), 2);
    EXPECT_EQ(fill(t, comb), 1);
    std::string want(420, '.');
    for (int k = 0; k < 49; ++k)
        for (int x = 4 * k + 1; x <= 4 * k + 3; ++x) want[x] = '#';
    EXPECT_EQ(t.picture(0, 10, 419, 10), want + "\n");
    TestRasterRecord few(420, 30, false);
    qqvclr(few.get(), 2);
    EXPECT_EQ(fill(few, {0, 0, 10, 20, 20, 0}), 0);
}

TEST(RasterPolygons, OutsideAndDamagedVertices)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const std::vector<std::vector<double>> polys = {
        {-1e300, -1e300, 1e300, -1e300, 1e300, 1e300},
        {-50, -50, -10, -50, -10, -10},
        {nan, 5, 10, 5, 10, 15},
        {inf, -inf, 5, 5, -inf, inf},
        {-100, 10, 300, 12, 300, 30, -100, 28},
    };
    for (const auto &p : polys) {
        TestRasterRecord t(30, 20, true);
        qqvclr(t.get(), 2);
        t.clip(5, 5, 24, 14);
        fill(t, p);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                if (x < 5 || x > 24 || y < 5 || y > 14) ASSERT_FALSE(t.painted(x, y)) << join_doubles(p);
    }
}

// ---- Circles -------------------------------------------------------------------------

TEST(RasterCircles, FilledAndOutlined)
{
    TestRasterRecord t(11, 11, false);
    qqvclr(t.get(), 2);
    qqvcircf(t.rec(), 5, 5, 3, 0);
    EXPECT_EQ(t.picture(0, 0, 10, 10), "...........\n...........\n.....#.....\n...#####...\n..#######..\n"
                                       "..#######..\n..#######..\n...#####...\n.....#.....\n...........\n"
                                       "...........\n");
    TestRasterRecord o(11, 11, false);
    qqvclr(o.get(), 2);
    qqvcirc(o.rec(), 5, 5, 3, 0);
    EXPECT_EQ(o.picture(0, 0, 10, 10), "...........\n...........\n....###....\n...#...#...\n..#.....#..\n"
                                       "..#.....#..\n..#.....#..\n...#...#...\n....###....\n...........\n"
                                       "...........\n");
    // Upper halves: the rows down to the centre row.
    TestRasterRecord u(11, 11, false), uf(11, 11, false);
    qqvclr(u.get(), 2);
    qqvclr(uf.get(), 2);
    qqvcirc(u.rec(), 5, 5, 3, 1);
    qqvcircf(uf.rec(), 5, 5, 3, 1);
    const std::string empty_rows = "...........\n...........\n...........\n...........\n...........\n";
    EXPECT_EQ(u.picture(0, 0, 10, 10), o.picture(0, 0, 10, 5) + empty_rows);
    EXPECT_EQ(uf.picture(0, 0, 10, 10), t.picture(0, 0, 10, 5) + empty_rows);
}

TEST(RasterCircles, WidePenOutlineAndClipping)
{
    TestRasterRecord t(40, 40, true);
    qqvclr(t.get(), 2);
    t.pen(3);
    qqvcirc(t.rec(), 20, 20, 10, 0);
    // Each outline pixel gets its neighbours across the outline: a ring of
    // radius about 9 to 11.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x - 20, y - 20);
            if (t.painted(x, y)) EXPECT_TRUE(d > 8.2 && d < 11.9) << x << "," << y;
            if (d > 9.6 && d < 10.4) EXPECT_TRUE(t.painted(x, y)) << x << "," << y;
        }
    // A large circle that only touches the raster: its visible part equals
    // that of the same circle on a raster holding all of it.
    for (int width : {1, 3}) {
        for (int upper : {0, 1}) {
            TestRasterRecord small(100, 100, false), big(1500, 1500, false);
            for (TestRasterRecord *r : {&small, &big}) {
                qqvclr(r->get(), 2);
                r->pen(width);
            }
            qqvcirc(small.rec(), -600, 150, 680, upper);
            qqvcirc(big.rec(), 100, 850, 680, upper);
            int bad = 0, seen = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    bad += small.painted(x, y) != big.painted(x + 700, y + 700);
                    seen += small.painted(x, y);
                }
            EXPECT_EQ(bad, 0) << width << " " << upper;
            EXPECT_GT(seen, 50);
        }
    }
    TestRasterRecord c(40, 40, true);
    qqvclr(c.get(), 2);
    c.clip(10, 10, 25, 30);
    qqvcircf(c.rec(), 20, 20, 100, 0);
    qqvcirc(c.rec(), 0, 0, 30, 0);
    qqvcircf(c.rec(), INT_MAX, INT_MIN, INT_MAX, 0);
    qqvcirc(c.rec(), INT_MAX, INT_MAX, 5, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(c.painted(x, y), x >= 10 && x <= 25 && y >= 10 && y <= 30);
}

// ---- Symbols -------------------------------------------------------------------------

TEST(RasterSymbols, AllTwentyFour)
{
    // Whether the centre pixel belongs to the symbol.
    const bool centre[24] = {false, false, false, true, true, false, false, true,  true,  true,  true,  false,
                             true,  true,  false, false, true, true,  true,  true, true,  true,  true,  true};
    for (int sym = 0; sym < 24; ++sym) {
        TestRasterRecord t(41, 41, false);
        qqvclr(t.get(), 2);
        qqvsym(t.get(), sym, 20, 20, 21);  // half size 10
        EXPECT_EQ(t.painted(20, 20), centre[sym]) << sym << "\n" << t.picture(8, 8, 32, 32);
        int n = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                if (t.painted(x, y)) {
                    ++n;
                    EXPECT_TRUE(x >= 10 && x <= 30 && y >= 10 && y <= 30) << sym << " at " << x << "," << y;
                }
        EXPECT_GT(n, 10) << sym;
        // The symbols built from straight and diagonal lines and circles
        // are mirror images of themselves.
        const bool triangles = sym == 2 || sym == 6 || sym == 11 || sym == 14 || sym == 18 || sym == 20;
        if (!triangles)
            for (int y = 0; y < 41; ++y)
                for (int x = 0; x < 41; ++x) EXPECT_EQ(t.painted(x, y), t.painted(40 - x, y)) << sym;
        // Filled shapes hold everything inside their outline.
        if (sym == 16) EXPECT_EQ(t.painted_count(), 21 * 21);
        if (sym == 19) EXPECT_EQ(t.painted_count(), 2 * 10 * 11 + 1);
    }
    for (int sym : {-1, 24, 99}) {
        TestRasterRecord t(41, 41, false);
        qqvclr(t.get(), 2);
        qqvsym(t.get(), sym, 20, 20, 21);
        EXPECT_EQ(t.painted_count(), 0) << sym;
    }
}

TEST(RasterSymbols, ExactShapes)
{
    struct Case {
        int symbol;
        const char *picture;  // size 9 at the centre of 11 x 11
    } cases[] = {
        {0, "...........\n.#########.\n.#.......#.\n.#.......#.\n.#.......#.\n.#.......#.\n"
            ".#.......#.\n.#.......#.\n.#.......#.\n.#########.\n...........\n"},
        {3, "...........\n.....#.....\n.....#.....\n.....#.....\n.....#.....\n.#########.\n"
            ".....#.....\n.....#.....\n.....#.....\n.....#.....\n...........\n"},
        {5, "...........\n.....#.....\n....#.#....\n...#...#...\n..#.....#..\n.#.......#.\n"
            "..#.....#..\n...#...#...\n....#.#....\n.....#.....\n...........\n"},
    };
    for (const Case &c : cases) {
        TestRasterRecord t(11, 11, false);
        qqvclr(t.get(), 2);
        qqvsym(t.get(), c.symbol, 5, 5, 9);
        EXPECT_EQ(t.picture(0, 0, 10, 10), c.picture) << c.symbol;
    }
    // Symbol 22: the upper half circle of radius 4 and the run from x - 4
    // to x + 4 in the centre row.
    TestRasterRecord s(11, 11, false), parts(11, 11, false);
    qqvclr(s.get(), 2);
    qqvclr(parts.get(), 2);
    qqvsym(s.get(), 22, 5, 5, 9);
    qqvcirc(parts.rec(), 5, 5, 4, 1);
    draw(parts, {1, 5, 9, 5});
    EXPECT_EQ(s.bytes(), parts.bytes());
    EXPECT_EQ(s.picture(0, 5, 10, 6), ".#########.\n...........\n");
}

// Symbols keep clipping on while they are drawn and restore the switch.
TEST(RasterSymbols, ClippedAndOutside)
{
    for (bool tc : {false, true}) {
        for (int width : {1, 3, 6}) {
            TestRasterRecord t(30, 30, tc);
            qqvclr(t.get(), 2);
            t.pen(width, 1, 0);
            t.clip(5, 5, 24, 24, false);
            const int places[][2] = {{5, 5}, {24, 24}, {0, 15}, {29, 29}, {-40, 15}, {15, 70}, {INT_MAX, INT_MIN},
                                     {INT_MIN, 15}};
            for (const auto &p : places)
                for (int sym = 0; sym < 24; ++sym) {
                    qqvsym(t.get(), sym, p[0], p[1], 13);
                    qqvsym(t.get(), sym, p[0], p[1], INT_MAX);
                    qqvsym(t.get(), sym, p[0], p[1], -9);
                }
            EXPECT_EQ(t.rec()->dev_clip_active, 0);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x)
                    if (x < 5 || x > 24 || y < 5 || y > 24) ASSERT_FALSE(t.painted(x, y)) << x << "," << y;
        }
    }
}

// ---- Triangles ----------------------------------------------------------------------

TEST(RasterTriangles, Rows)
{
    TestRasterRecord t(8, 8, false);
    const int fx[3] = {0, 4, 0}, fy[3] = {0, 0, 4};
    qqvftr(t.get(), fx, fy, 3);
    EXPECT_EQ(t.rec()->dev_colour_index, 3);  // the colour became current
    EXPECT_EQ(t.picture(0, 0, 7, 5), "#####...\n####....\n###.....\n##......\n#.......\n........\n");
    TestRasterRecord flat(8, 3, false);
    const int lx[3] = {5, 1, 3}, ly[3] = {1, 1, 1};
    qqvftr(flat.get(), lx, ly, 2);
    EXPECT_EQ(flat.picture(0, 0, 7, 2), "........\n.#####..\n........\n");
}

TEST(RasterTriangles, EqualIndependentFill)
{
    const std::vector<std::vector<int>> tris = {
        {10, 10, 90, 30, 40, 95}, {95, 5, 5, 50, 60, 60}, {50, 2, 52, 98, 48, 50}, {3, 90, 97, 91, 50, 10},
    };
    std::vector<std::string> shapes;
    for (const auto &p : tris) shapes.push_back("poly" + join_ints(p));
    const auto ref = reference(100, 100, shapes);
    if (ref.empty()) GTEST_SKIP() << "python3 with PIL and shapely is needed";
    for (size_t i = 0; i < tris.size(); ++i) {
        // Every order of the vertices gives the same triangle.
        const int orders[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
        std::vector<uint8_t> first;
        for (const auto &o : orders) {
            TestRasterRecord t(100, 100, true);
            const int x[3] = {tris[i][2 * o[0]], tris[i][2 * o[1]], tris[i][2 * o[2]]};
            const int y[3] = {tris[i][2 * o[0] + 1], tris[i][2 * o[1] + 1], tris[i][2 * o[2] + 1]};
            qqvftr(t.get(), x, y, 0x01336699);
            std::string where;
            EXPECT_EQ(mismatches(t, ref[i], false, &where), 0) << shapes[i] << where;
            if (first.empty()) first = t.bytes();
            EXPECT_EQ(t.bytes(), first) << shapes[i];
        }
    }
    // Reaching outside: only the clip rectangle is touched.
    TestRasterRecord t(30, 30, false);
    t.clip(3, 4, 20, 25);
    const int x[3] = {INT_MIN, INT_MAX, 10}, y[3] = {-5, 10, INT_MAX};
    qqvftr(t.get(), x, y, 2);
    for (int yy = 0; yy < 30; ++yy)
        for (int xx = 0; xx < 30; ++xx)
            if (xx < 3 || xx > 20 || yy < 4 || yy > 25) ASSERT_FALSE(t.painted(xx, yy));
}

TEST(RasterTriangles, SortOrder)
{
    struct Case {
        int y[3], top, middle, bottom;
    } cases[] = {
        {{1, 2, 3}, 0, 1, 2}, {{1, 3, 2}, 0, 2, 1}, {{2, 3, 1}, 2, 0, 1}, {{3, 2, 1}, 2, 1, 0},
        {{2, 1, 3}, 1, 0, 2}, {{3, 1, 2}, 1, 2, 0}, {{1, 1, 1}, 2, 1, 0}, {{1, 2, 1}, 2, 0, 1},
        {{1, 1, 2}, 1, 0, 2},
    };
    for (const Case &c : cases) {
        int t, m, b;
        qqSortTriangleInt(c.y, &t, &m, &b);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(m, c.middle);
        EXPECT_EQ(b, c.bottom);
    }
}

TEST(RasterLines, LineIntersection)
{
    double x = 0, y = 0;
    EXPECT_EQ(qqvcutlin(0, 0, 10, 10, 0, 10, 10, 0, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_EQ(qqvcutlin(3, 0, 3, 10, 0, 1, 10, 2, &x, &y), 1);  // a vertical line meets at its x
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 1.3);
    EXPECT_EQ(qqvcutlin(3, 0, 3, 10, 5, 0, 5, 1, &x, &y), 0);
    EXPECT_EQ(qqvcutlin(0, 0, 1000, 1, 0, 5, 1000, 6.5, &x, &y), 0);  // slopes 0.001 and 0.0015
    EXPECT_EQ(qqvcutlin(0, 0, 1000, 1, 0, 5, 1000, 8, &x, &y), 1);
}

} // namespace
