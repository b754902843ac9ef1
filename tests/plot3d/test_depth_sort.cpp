// The depth sort on the text metafile: the order of the fills against
// numpy's order by mean depth, the vertex limit, the mesh modes at the end
// of a collection, dbfmod, the messages, and outline values that keep
// their kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

// Every axis runs from -1 to 1, so the test polygons, whose corners stay within 0.8 of the origin,
// lie inside the box.
void graf3d_plain()
{
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

// Parallel arrays with one entry per corner. The three vectors must have the same length, because
// fill() takes the corner count from x alone.
struct Polygon {
    std::vector<double> x, y, z;
    int colour;
};

// Hands one polygon to qqds3d with a single colour number and zeroed r, g and b arrays. Between
// dbfini and dbffin the polygon is collected; with the depth mode off it is drawn at once.
void fill(PlotState *s, const Polygon &p)
{
    const int n = static_cast<int>(p.x.size());
    std::vector<double> r(n, 0), g(n, 0), b(n, 0);
    qqds3d(s, p.x.data(), p.y.data(), p.z.data(), r.data(), g.data(), b.data(), n, p.colour);
}

// The colours of the fills in file order, each run counted once, of the
// colours in wanted.
std::vector<int> fill_order(const MetaDrawing &d, const std::set<int> &wanted)
{
    // Unwanted colours are skipped without ending a run: with wanted {20, 30}, the sequence 20 7
    // 20 30 30 gives 20 30. A colour that comes back after another wanted one is listed again, so
    // a polygon drawn in two separate pieces makes the comparison fail.
    std::vector<int> order;
    for (int c : d.colours)
        if (wanted.count(c) != 0 && (order.empty() || order.back() != c)) order.push_back(c);
    return order;
}

// A xorshift generator whose state is its result. The state must not be zero, as zero would stay
// zero for ever; the fixed seed gives the same polygons on every run.
uint32_t next(uint32_t &x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

TEST(DepthSort, FillOrderIsNumpysOrderByMeanDepth)
{
    std::vector<Polygon> polygons;
    uint32_t seed = 99;
    for (int k = 0; k < 24; ++k) {
        Polygon p;
        // 3 to 5 corners.
        const int n = 3 + static_cast<int>(next(seed) % 3);
        for (int i = 0; i < n; ++i) {
            // The remainder 0 to 1599 becomes -0.8 to 0.799 in steps of 0.001.
            p.x.push_back((next(seed) % 1600) / 1000.0 - 0.8);
            p.y.push_back((next(seed) % 1600) / 1000.0 - 0.8);
            p.z.push_back((next(seed) % 1600) / 1000.0 - 0.8);
        }
        // The colour serves as the polygon's identity in the drawing, so it must be unique: 10 to
        // 33 here, and 100, 106, 112 and 118 for the twins, which makes 28 polygons.
        p.colour = 10 + k;
        polygons.push_back(p);
        // Equal keys: the same polygon again in another colour.
        if (k % 6 == 0) {
            // The twin directly follows its original, so only a stable sort is certain to keep the
            // pair in this order.
            Polygon twin = p;
            twin.colour = 100 + k;
            polygons.push_back(twin);
        }
    }
    std::string reference_input;
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
        graf3d_plain();
        ASSERT_EQ(dbfini(), 0);
        for (const Polygon &p : polygons) fill(s, p);
        // The count has to be read before dbffin, which leaves the store pointer null.
        EXPECT_EQ(s->depth_sort_store->count, static_cast<int>(polygons.size()));
        dbffin();
        EXPECT_EQ(s->depth_sort_store, nullptr);
        EXPECT_EQ(s->depth_sort_active, 0);
        // The matrix for the reference, row by row.
        for (int i = 0; i < 4; ++i)
            std::printf("%.17g %.17g %.17g %.17g\n", s->view3d_matrix[i][0], s->view3d_matrix[i][1],
                        s->view3d_matrix[i][2], s->view3d_matrix[i][3]);
        // The rows must have left the stdio buffer to appear in d.out, which becomes the head of
        // the script's input.
        std::fflush(stdout);
    });
    ASSERT_TRUE(d.ok) << d.error << d.out;
    std::ostringstream input;
    // The script takes the first four lines as the matrix, so nothing else may be printed ahead of
    // them.
    input << d.out;
    for (const Polygon &p : polygons) {
        input << p.colour;
        // The stream's default six digits are enough for coordinates in steps of 0.001. A twin
        // gets the same text as its original, and therefore exactly the same key in numpy.
        for (std::size_t i = 0; i < p.x.size(); ++i) input << " " << p.x[i] << " " << p.y[i] << " " << p.z[i];
        input << "\n";
    }
    // The key is the mean over the corners of z/w after the matrix is applied. Negating the keys
    // sorts the largest depth first, and the stable sort leaves equal keys in input order: keys
    // 0.2, 0.9, 0.2 give the order 1, 0, 2.
    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "m = np.array([[float(v) for v in lines[i].split()] for i in range(4)])\n"
        "keys, colours = [], []\n"
        "for line in lines[4:]:\n"
        "    if not line.strip(): continue\n"
        "    v = line.split()\n"
        "    pts = np.array([float(a) for a in v[1:]]).reshape(-1, 3)\n"
        "    clip = np.c_[pts, np.ones(len(pts))] @ m.T\n"
        "    keys.append(np.float64(np.mean(clip[:, 2] / clip[:, 3])))\n"
        "    colours.append(int(v[0]))\n"
        "order = np.argsort(-np.array(keys), kind='stable')\n"
        "print(' '.join(str(colours[i]) for i in order))\n";
    const std::string dir = make_temp_dir();
    for (const auto &[name, text] : {std::pair<std::string, std::string>{"/order.py", script},
                                     std::pair<std::string, std::string>{"/input.txt", input.str()}}) {
        FILE *f = std::fopen((dir + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    const std::string cmd = "/usr/bin/python3 " + dir + "/order.py " + dir + "/input.txt";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[4096] = {};
    // One byte stays free, so the zeroed buffer is always terminated and can be printed in the
    // size check below. The 28 short numbers need less than 100 bytes.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, p);
    // A non-zero status means that the script did not run to its end, for example because numpy is
    // missing, and stops the test before its output is compared.
    ASSERT_EQ(pclose(p), 0);
    std::istringstream expected_text(std::string(buffer, got));
    std::vector<int> expected;
    for (int c; expected_text >> c;) expected.push_back(c);
    ASSERT_EQ(expected.size(), polygons.size()) << buffer;
    std::set<int> wanted;
    for (const Polygon &poly : polygons) wanted.insert(poly.colour);
    // Equality also demands that each polygon forms exactly one run of its colour, with none
    // missing.
    EXPECT_EQ(fill_order(d, wanted), expected);
}

TEST(DepthSort, CollectionsModesAndMessages)
{
    // near and far cover the same square and differ only in z, 0.5 against -0.5, so depth alone
    // decides their order.
    const Polygon near = {{-0.5, 0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, 20};
    const Polygon far = {{-0.5, 0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5, 0.5}, {-0.5, -0.5, -0.5, -0.5}, 30};
    Polygon big;  // 14 vertices on a circle
    for (int i = 0; i < 14; ++i) {
        big.x.push_back(0.8 * std::cos(i * 2 * M_PI / 14));
        big.y.push_back(0.8 * std::sin(i * 2 * M_PI / 14));
        big.z.push_back(0);
    }
    big.colour = 40;
    // body runs inside the open drawing and can look at the plot state; check sees only the
    // finished drawing.
    struct Case {
        const char *what;
        std::function<void(PlotState *)> body;
        std::function<void(const MetaDrawing &)> check;
    };
    const std::vector<Case> cases = {
        {"drawn far first, and the colour before dbffin is current again",
         [&](PlotState *s) {
             qqsclr(s, 7);
             dbfini();
             // The near polygon is stored first, so the expected order 30, 20 can't come from the
             // order of the calls.
             fill(s, near);
             fill(s, far);
             dbffin();
             EXPECT_EQ(s->colour_current, 7);
         },
         [](const MetaDrawing &d) {
             EXPECT_EQ(fill_order(d, {20, 30}), (std::vector<int>{30, 20}));
             EXPECT_EQ(d.colours.back(), 7);
         }},
        {"a polygon of 14 vertices is drawn with its first 12",
         [&](PlotState *s) {
             // The mesh outline makes the corners countable, and its own colour 50 tells it apart
             // from other lines.
             surmsh("ON");
             mshclr(50);
             dbfini();
             fill(s, big);
             dbffin();
         },
         [](const MetaDrawing &d) {
             int outlines = 0;
             for (const MetaPolyline &p : d.polylines) {
                 if (p.colour != 50) continue;
                 ++outlines;
                 EXPECT_EQ(p.points.size(), 13u);  // 12 corners, closed
             }
             EXPECT_EQ(outlines, 1);
         }},
        {"mesh mode LINE at dbffin draws none of the polygons",
         [&](PlotState *s) {
             dbfini();
             fill(s, near);
             // The mode changes after the polygon has been stored, so the result shows that the
             // mode at dbffin decides.
             surmsh("LINE");
             dbffin();
         },
         [](const MetaDrawing &d) { EXPECT_TRUE(fill_order(d, {20}).empty()); }},
        {"dbfmod OFF: nothing is stored, polygons are drawn at once",
         [&](PlotState *s) {
             EXPECT_EQ(dbfmod("OFF"), 1);
             EXPECT_EQ(dbfini(), 0);
             // dbfini reports success although it creates no store, so a script can keep its
             // dbfini and dbffin calls with the mode off.
             EXPECT_EQ(s->depth_sort_store, nullptr);
             fill(s, near);
             fill(s, far);
             dbffin();
             EXPECT_EQ(s->depth_sort_active, 0);
             EXPECT_EQ(capture_stdout([] { EXPECT_EQ(dbfmod("HALF"), 0); }),
                       " <<<< Warning 2: Incorrect parameter in dbfmod!   (HALF)\n");
             // The rejected keyword leaves the mode as OFF had set it.
             EXPECT_EQ(s->depth_mode, 0);
         },
         [](const MetaDrawing &d) { EXPECT_EQ(fill_order(d, {20, 30}), (std::vector<int>{20, 30})); }},
        {"messages: a second start, an end without start",
         [&](PlotState *s) {
             EXPECT_EQ(capture_stdout([] { dbffin(); }),
                       " <<<< Warning 115: No initialization of depth buffer in dbffin!\n");
             EXPECT_EQ(dbfini(), 0);
             // Starts at a value other than the expected 1. It is assigned inside the lambda
             // because capture_stdout returns the printed text.
             int again = -1;
             EXPECT_EQ(capture_stdout([&] { again = dbfini(); }),
                       " <<<< Warning 120: Depth buffer is already in use in dbfini!\n");
             EXPECT_EQ(again, 1);
             // The refused second start has not closed the first collection, which still takes
             // this polygon.
             fill(s, near);
             // vxlfin draws the open collection.
         },
         [](const MetaDrawing &d) { EXPECT_EQ(fill_order(d, {20}), (std::vector<int>{20})); }},
        {"an edge number stays an edge number when the switch changes before the end",
         [&](PlotState *s) {
             surmsh("ON");
             mshclr(50);
             dbfini();
             // While this switch is set, the outline value stored with a polygon is an edge
             // number. Clearing it before dbffin checks that the kind was stored too: a 2 read as
             // a colour would give an outline in colour 2.
             s->contour_edge_outline = 2;
             fill(s, near);
             s->contour_edge_outline = 0;
             dbffin();
         },
         [](const MetaDrawing &d) {
             // One edge in the mesh colour, no closed outline in colour 2.
             int edges = 0;
             for (const MetaPolyline &p : d.polylines) {
                 EXPECT_NE(p.colour, 2);
                 if (p.colour == 50) {
                     ++edges;
                     // Two points are a single edge; the closed outline of this square would have
                     // five.
                     EXPECT_EQ(p.points.size(), 2u);
                 }
             }
             EXPECT_EQ(edges, 1);
         }},
        {"outlines of the depth sort wait; LINE outlines are drawn at once",
         [&](PlotState *s) {
             surmsh("ON");
             dbfini();
             qqdl3d(s, near.x.data(), near.y.data(), near.z.data(), 4, 60);
             // The outline does not enter the store, and colour 60 does not turn up in the drawing
             // either.
             EXPECT_EQ(s->depth_sort_store->count, 0);
             surmsh("LINE");
             qqdl3d(s, far.x.data(), far.y.data(), far.z.data(), 4, 61);
             dbffin();
         },
         [](const MetaDrawing &d) {
             int first = 0, second = 0;
             for (const MetaPolyline &p : d.polylines) {
                 first += p.colour == 60;
                 second += p.colour == 61;
             }
             EXPECT_EQ(first, 0);
             EXPECT_GT(second, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a drawing of its own, so modes set by one body are not carried over by
        // the test itself.
        const MetaDrawing d = draw_on_vxmeta([&](PlotState *s) {
            graf3d_plain();
            c.body(s);
        });
        ASSERT_TRUE(d.ok) << d.error << d.out;
        c.check(d);
    }
}

} // namespace

namespace {

// The fills of a shaded surface on an uncompressed PDF page, drawn alone
// or collected by the script's own depth sort, with the script's pattern.
int surface_triangles(const std::string &file, bool collected, int pattern, int *pattern_after)
{
    // A hill on a 3 by 3 grid: 4 cells of two triangles each, hence the minimum of 8 fills in the
    // test below.
    static const double x[3] = {-1, 0, 1}, y[3] = {-1, 0, 1};
    static const double z[9] = {0, 0.5, 0, 0.5, 1, 0.5, 0, 0.5, 0};
    metafl("PDF");
    // Without compression the page operators stand in the file as plain text, which the count
    // below relies on.
    pdfmod("OFF", "COMP");
    setfil(file.c_str());
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    shdpat(pattern);
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, 0, 1, 0, 1);
    // With culling off, the direction a face points in does not change the number of fills.
    shdmod("OFF", "CULL");
    if (collected) dbfini();
    surshd(x, 3, y, 3, z);
    if (collected) dbffin();
    *pattern_after = getpat();
    endgrf();
    vxlfin();
    FILE *f = std::fopen(file.c_str(), "r");
    // -1 can't pass for a count, so a missing file fails the minimum of 8.
    if (f == nullptr) return -1;
    // f and f* are PDF's fill operators for the non-zero and the even-odd rule. Only an operator
    // alone on its line is counted.
    int count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strcmp(line, "f*\n") == 0 || std::strcmp(line, "f\n") == 0) ++count;
    std::fclose(f);
    return count;
}

} // namespace

// The faces a script collects between dbfini and dbffin are filled when
// the collection is drawn, whatever pattern the script has selected, and
// the script's pattern is current again afterwards.
TEST(DepthSort, CollectedFacesAreFilledWithTheScriptsPattern)
{
    const std::string dir = make_temp_dir();
    for (int pattern : {0, 5, 16}) {
        SCOPED_TRACE(pattern);
        // -1 is none of the tested patterns, so a value that was never set is noticed.
        int after_alone = -1, after_collected = -1;
        const int alone = surface_triangles(dir + "/alone.pdf", false, pattern, &after_alone);
        const int collected = surface_triangles(dir + "/collected.pdf", true, pattern, &after_collected);
        EXPECT_GE(alone, 8);
        // Equal counts mean that collecting neither loses faces nor draws them twice.
        EXPECT_EQ(collected, alone);
        EXPECT_EQ(after_alone, pattern);
        EXPECT_EQ(after_collected, pattern);
    }
}
