// Emulated thick lines: the nested outlines, their caps and joins, checked
// against the buffer of the centre line (shapely), and the line
// intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/thick_lines.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
enum { CUT = 0, ROUN = 1, LONG = 2 };
enum { SHAR = 0, JROU = 1, TRUN = 2 };

struct Style {
    double width;
    int cap = CUT, join = SHAR;
    double limit = 2.0;
    double unit_factor = 1.0;
};

// The centre line x, y (absolute plot coordinates) drawn with the style on
// the metafile.
MetaDrawing stroke(const std::vector<double> &x, const std::vector<double> &y, const Style &st)
{
    return draw_on_vxmeta([&](PlotState *s) {
        s->page_unit_factor = st.unit_factor;
        s->line_width = st.width;
        s->line_cap = st.cap;
        s->line_join = st.join;
        s->line_miter_limit = st.limit;
        qqmove(s, x[0], y[0]);
        for (size_t i = 1; i < x.size(); ++i) qqdraw(s, x[i], y[i]);
        qqstrk(s);
        s->page_unit_factor = 1.0;
        s->line_width = 1.0;
    });
}

TEST(ThickLines, LayersOfATwoPointLine)
{
    struct Case {
        Style style;
        std::vector<double> d; // half-distance of each layer, inside out
    } cases[] = {
        {{2}, {1.0}},
        {{10}, {1.5, 3.0, 5.0}},
        {{10, LONG}, {1.5, 3.0, 5.0}},
        {{10, ROUN}, {1.5, 3.0, 5.0}},
        {{5, CUT, SHAR, 2.0, 2.0}, {0.75, 1.5, 2.5}},
        {{7}, {1.5, 3.5}},
        {{1}, {}},
        {{-3}, {}},
    };
    for (const Case &c : cases) {
        const MetaDrawing d = stroke({100, 600}, {500, 500}, c.style);
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.polylines.size(), 1 + c.d.size()) << "width " << c.style.width;
        for (size_t i = 0; i < c.d.size(); ++i) {
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const MetaPoint &p : d.polylines[i + 1].points) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            const double h = c.d[i];
            EXPECT_NEAR(y0, 500 - h, 0.01) << c.style.width << " layer " << i;
            EXPECT_NEAR(y1, 500 + h, 0.01) << c.style.width << " layer " << i;
            double reach = 0; // beyond each end
            if (c.style.cap == LONG) reach = h;
            // A round cap of fewer than three chords is flat; else its arc
            // reaches to within a chord of the radius.
            if (c.style.cap == ROUN && static_cast<int>(h * 3.1415927 / 2.5) >= 3) reach = h;
            EXPECT_NEAR(x0, 100 - reach, 0.03 * reach + 0.01) << c.style.width << " layer " << i;
            EXPECT_NEAR(x1, 600 + reach, 0.03 * reach + 0.01) << c.style.width << " layer " << i;
        }
    }
}

// One shapely case: the outermost outline of a stroked centre line.
struct Reference {
    std::string text;
    int count = 0;
    void add(const std::string &name, const std::vector<double> &x, const std::vector<double> &y, const Style &st,
             const char *join, bool closed)
    {
        const MetaDrawing d = stroke(x, y, st);
        ASSERT_TRUE(d.ok) << d.error;
        const int h = static_cast<int>(st.width * st.unit_factor + 0.5);
        const size_t layers = static_cast<size_t>((h + 1) / 3), per_layer = closed ? 2 : 1;
        ASSERT_EQ(d.polylines.size(), 1 + layers * per_layer) << name;
        static const char *caps[3] = {"flat", "round", "square"};
        char buf[200];
        std::snprintf(buf, sizeof buf, "case %s %.17g %s %s %.17g %d\n", name.c_str(), h / 2.0 / st.unit_factor,
                      caps[st.cap], join, st.limit, closed ? 1 : 0);
        text += buf;
        text += "centre";
        for (size_t i = 0; i < x.size(); ++i) {
            std::snprintf(buf, sizeof buf, " %.17g %.17g", x[i], y[i]);
            text += buf;
        }
        text += "\n";
        for (size_t k = d.polylines.size() - per_layer; k < d.polylines.size(); ++k) {
            text += "line";
            for (const MetaPoint &p : d.polylines[k].points) {
                std::snprintf(buf, sizeof buf, " %.17g %.17g", p.x, p.y);
                text += buf;
            }
            text += "\n";
        }
        text += "end\n";
        ++count;
    }
};

// A polyline from (x0, y0) of segments of the given lengths, each turning
// by the given angle (degrees, counter-clockwise on the page) from the last.
void walk(double x0, double y0, double heading, const std::vector<double> &lengths, const std::vector<double> &turns,
          std::vector<double> &x, std::vector<double> &y)
{
    x = {x0};
    y = {y0};
    double a = heading;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (i > 0) a += turns[(i - 1) % turns.size()];
        x.push_back(x.back() + lengths[i] * std::cos(a * kPi / 180));
        y.push_back(y.back() - lengths[i] * std::sin(a * kPi / 180));
    }
}

TEST(ThickLines, TheOutermostOutlineIsTheBufferOfTheCentreLine)
{
    const std::string python = std::string(VEXLAR_TEST_PYTHON) + " -c 'import shapely' >/dev/null 2>&1";
    if (std::system(python.c_str()) != 0) GTEST_SKIP() << "python3 with shapely is not available";
    Reference ref;
    std::vector<double> x, y;
    // Gentle turns: mitered by sharp joins within the limit, bevelled by the
    // others; every cap.
    walk(300, 900, 10, {200, 150, 180, 220, 160}, {40, -55, 30, -20}, x, y);
    for (int cap : {CUT, ROUN, LONG}) {
        ref.add("gentle_sharp" + std::to_string(cap), x, y, {10, cap, SHAR}, "mitre", false);
        ref.add("gentle_round" + std::to_string(cap), x, y, {10, cap, JROU}, "bevel", false);
        ref.add("gentle_trun" + std::to_string(cap), x, y, {12, cap, TRUN}, "bevel", false);
    }
    // Right angles are mitered (1 / sin 45 degrees is below 2); a turn of
    // 170 degrees is bevelled, and so is a right angle under a limit of 1.2.
    walk(800, 400, 0, {300, 250, 300}, {90, -90}, x, y);
    ref.add("right", x, y, {16, ROUN, SHAR}, "mitre", false);
    ref.add("right_limited", x, y, {16, CUT, SHAR, 1.2}, "bevel", false);
    walk(800, 1200, 0, {400, 400, 400}, {170, -170}, x, y);
    ref.add("sharp", x, y, {10, CUT, SHAR}, "bevel", false);
    // Closed polylines: ends within 0.5 are joined without caps.
    x = {1500, 1900, 1700, 1500.3};
    y = {1500, 1500, 1200, 1500.2};
    ref.add("closed_sharp", x, y, {10, ROUN, SHAR}, "mitre", true);
    ref.add("closed_trun", x, y, {10, LONG, TRUN}, "bevel", true);
    // Ends 0.5 apart are not closed: the line gets its caps.
    x.back() = 1500.5;
    ref.add("open_triangle", x, y, {10, ROUN, TRUN}, "bevel", false);
    // A page unit factor scales the distances.
    walk(300, 300, -20, {300, 200}, {60}, x, y);
    ref.add("unit_factor", x, y, {6, LONG, SHAR, 2.0, 2.54}, "mitre", false);

    const std::string dir = make_temp_dir();
    const std::string path = dir + "/thick.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(ref.text.c_str(), f);
    std::fclose(f);
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference("tests/kernel/thick_reference.py", "'" + path + "'", lines));
    std::remove(path.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(static_cast<int>(lines.size()), ref.count);
    for (const std::string &l : lines) EXPECT_EQ(l, "ok");
}

TEST(ThickLines, LineIntersections)
{
    struct Cut2 {
        double xa[2], ya[2], xb[2], yb[2];
        int found;
        double x, y;
    } cut2[] = {
        {{0, 10}, {0, 10}, {0, 10}, {10, 0}, 1, 5, 5},
        {{3, 3}, {0, 10}, {0, 10}, {4, 4}, 1, 3, 4},       // the first vertical
        {{0, 10}, {4, 4}, {3, 3}, {-1, 9}, 1, 3, 4},       // the second vertical
        {{1, 1}, {0, 1}, {5, 5}, {0, 7}, 0, 0, 0},         // both vertical
        {{0, 10}, {0, 10}, {0, 10}, {1, 11.005}, 0, 0, 0}, // slopes 1 and 1.0005
        {{0, 10}, {0, 10}, {0, 10}, {1, 11.02}, 1, -500, -500},
    };
    for (const Cut2 &c : cut2) {
        double x = 0, y = 0;
        ASSERT_EQ(qqcut2(c.xa, c.ya, c.xb, c.yb, &x, &y), c.found) << c.x << " " << c.y;
        if (c.found == 0) continue;
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
    // Directions counter-clockwise on the page, where y runs downwards.
    struct Cut1 {
        double x1, y1, x2, y2, a1, a2;
        int found;
        double x, y;
    } cut1[] = {
        {0, 0, 10, 0, kPi / 4, 3 * kPi / 4, 1, 5, -5},
        {2, 0, 0, 7, kPi / 2, 0, 1, 2, 7},     // the first vertical
        {0, 7, 2, 0, 0, -kPi / 2, 1, 2, 7},    // the second vertical
        {0, 0, 5, 5, kPi / 2, -kPi / 2, 0, 0, 0},
        {0, 0, 5, 5, 0.3, 0.3005, 0, 0, 0},
        {0, 0, 5, 5, 0.3, 0.3 + kPi, 0, 0, 0}, // opposite directions: parallel too
    };
    for (const Cut1 &c : cut1) {
        double x = 0, y = 0;
        ASSERT_EQ(qqcut1(c.x1, c.y1, c.x2, c.y2, c.a1, c.a2, &x, &y), c.found) << c.a1 << " " << c.a2;
        if (c.found == 0) continue;
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

} // namespace
