// 3D bars: the faces drawn for every octant of the view point against the
// faces numpy finds visible, legend entries per colour, limits of the Z
// range, bars outside the X range, outlines, an open depth sort and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "plot3d/zbuffer.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

struct Bars {
    std::vector<double> x, y, z1, z2, xw, yw;
    std::vector<int> colour;
    int n() const { return static_cast<int>(x.size()); }
    void draw() const
    {
        bars3d(x.data(), y.data(), z1.data(), z2.data(), xw.data(), yw.data(), colour.data(), n());
    }
};

Bars one_bar(double x, double y, double z1, double z2, double w, int colour = 5)
{
    return Bars{{x}, {y}, {z1}, {z2}, {w}, {w}, {colour}};
}

// The faces the bars put into the PLY capture, each printed by the child
// as "face" with its user corners, named by the plane they lie in.
struct Faces {
    std::vector<std::vector<double>> corners; // x, y, z per corner
    std::string out;
};

Faces faces_of(const Bars &b, const std::function<void()> &setup)
{
    const PlotRun r = run_plot([&](PlotState *s) {
        nograf();
        if (setup) setup();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        plyini("STAN");
        b.draw();
        const PlyMesh *m = s->obj3d_ply_mesh;
        for (int w = 0, f = 0; m != nullptr && f < m->face_count; ++f) {
            const int n = m->faces[w++];
            std::printf("face");
            for (int k = 0; k < n; ++k, ++w) {
                const int v = m->faces[w];
                std::printf(" %.9g %.9g %.9g", m->x[v], m->y[v], m->z[v]);
            }
            std::printf("\n");
        }
        plyfin("bars.ply", "bars");
        return 0;
    });
    Faces f;
    std::istringstream in(r.out);
    std::ostringstream rest;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("face", 0) != 0) {
            rest << line << "\n";
            continue;
        }
        std::istringstream v(line.substr(4));
        std::vector<double> c;
        for (double a; v >> a;) c.push_back(a);
        f.corners.push_back(c);
    }
    f.out = rest.str();
    return f;
}

// The name of the face of the box lo..hi that the corners lie on ("x-",
// "z+", ...), or "?".
std::string face_name(const std::vector<double> &c, const double *lo, const double *hi)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const double v = side == 0 ? lo[axis] : hi[axis];
            bool on = c.size() >= 9;
            for (std::size_t k = axis; k < c.size(); k += 3) on = on && std::fabs(c[k] - v) < 1e-6;
            if (on) return std::string(1, "xyz"[axis]) + (side == 0 ? "-" : "+");
        }
    return "?";
}

TEST(Bars3d, FacesSeenFromEveryOctant)
{
    const double lo[3] = {-0.25, -0.25, -0.5}, hi[3] = {0.25, 0.25, 0.5};
    const Bars bar = one_bar(0, 0, -0.5, 0.5, 0.5);
    for (int octant = 0; octant < 8; ++octant) {
        const double e[3] = {octant & 1 ? 3.5 : -3.5, octant & 2 ? 3.0 : -3.0, octant & 4 ? 2.5 : -2.5};
        SCOPED_TRACE(std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]));
        const Faces f = faces_of(bar, [&] { view3d(e[0], e[1], e[2], "ABS"); });
        EXPECT_EQ(f.out, "");
        std::set<std::string> drawn;
        for (const auto &c : f.corners) drawn.insert(face_name(c, lo, hi));
        std::ostringstream args;
        args << e[0] << " " << e[1] << " " << e[2];
        for (int k = 0; k < 3; ++k) args << " " << lo[k] << " " << hi[k];
        std::vector<std::string> out;
        if (!run_python_reference("tests/plot3d/bars3d_reference.py", args.str(), out))
            GTEST_SKIP() << "numpy is not installed";
        ASSERT_EQ(out.size(), 1u);
        std::set<std::string> seen;
        std::istringstream names(out[0]);
        for (std::string n; names >> n;) seen.insert(n);
        EXPECT_EQ(drawn, seen);
    }
}

TEST(Bars3d, RangesAndSkippedBars)
{
    const auto eye = [] { view3d(3.5, -3, 2.5, "ABS"); };
    // A bottom below the Z range starts at the limit.
    const Faces low = faces_of(one_bar(0, 0, -5, 0.5, 0.5), eye);
    ASSERT_EQ(low.corners.size(), 3u);
    for (const auto &c : low.corners)
        for (std::size_t k = 2; k < c.size(); k += 3) EXPECT_GE(c[k], -1.0 - 1e-6);
    // A bar whose centre lies outside the X range is left out, with the
    // report of the point check, and the later bars are drawn; so are the
    // bars after one with a NaN value.
    Bars b = one_bar(0.5, 0, 0, 0.5, 0.2);
    for (const double x : {2.0, -0.5, std::nan(""), 0.0}) {
        b.x.push_back(x);
        b.y.push_back(0);
        b.z1.push_back(0);
        b.z2.push_back(0.5);
        b.xw.push_back(0.2);
        b.yw.push_back(0.2);
        b.colour.push_back(5);
    }
    // A NaN top or width takes out its bar only.
    for (int k = 0; k < 2; ++k) {
        b.x.push_back(-0.7);
        b.y.push_back(0.5);
        b.z1.push_back(0);
        b.z2.push_back(k == 0 ? std::nan("") : 0.5);
        b.xw.push_back(0.2);
        b.yw.push_back(k == 1 ? std::nan("") : 0.2);
        b.colour.push_back(5);
    }
    const Faces skipped = faces_of(b, eye);
    EXPECT_EQ(skipped.corners.size(), 9u);
    EXPECT_NE(skipped.out.find("out of axis scaling"), std::string::npos);
    // A wide bar at the edge is cut at the range.
    const Faces wide = faces_of(one_bar(0.9, 0, 0, 0.5, 0.6), eye);
    for (const auto &c : wide.corners)
        for (std::size_t k = 0; k < c.size(); k += 3) EXPECT_LE(c[k], 1.0 + 1e-6);
}

TEST(Bars3d, LegendEntriesPerColour)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        setclr(7);
        const Bars b{{-0.5, 0, 0.5, 0.7}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5},
                     {0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}, {2, 5, 2, -1}};
        b.draw();
        std::printf("area %d colour %d stored %d\n", s->legend_entry_is_area, s->colour_current,
                    s->legend_stored_count);
        for (int k = 0; k < 3; ++k)
            std::printf("entry %d %lld\n", s->legend_entry_colour[k],
                        static_cast<long long>(s->legend_entry_pattern[k]));
        return 0;
    });
    EXPECT_EQ(r.out, "area 1 colour 7 stored 3\nentry 2 16\nentry 5 16\nentry 7 16\n");
}

TEST(Bars3d, RefusalsAndAnOpenDepthSort)
{
    const Bars bar = one_bar(0, 0, 0, 0.5, 0.2);
    const Bars none{{}, {}, {}, {}, {}, {}, {}};
    const Bars log_bar = one_bar(0, 0.5, 0, 0.5, 0.2);
    struct Case {
        const char *name;
        std::function<void(PlotState *)> call;
        std::string out;
    };
    const Case cases[] = {
        {"n 0", [&](PlotState *) { none.draw(); }, warning(2, "Incorrect parameter", "bars3d")},
        {"x not positive on a log axis", [&](PlotState *) {
             endgrf();
             axsscl("LOG", "X");
             graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
             log_bar.draw();
         },
         warning(27, "Non positive values for log scaling", "bars3d")},
        // A collection the caller opened takes the bars and stays open:
        // its own polygons are kept and dbffin closes it without a message.
        {"a depth sort the caller opened", [&](PlotState *s) {
             dbfini();
             const double x[3] = {0.5, 0.9, 0.5}, y[3] = {0.5, 0.5, 0.9}, z[3] = {0, 0, 0};
             const double rgb[3] = {0, 0, 1};
             qqds3d(s, x, y, z, rgb, rgb, rgb, 3, 3);
             bar.draw();
             int count = 0;
             qqsini(s, 3, 0, &count);
             std::printf("open %d polygons %d\n", s->depth_sort_active, count);
             dbffin();
             std::printf("open %d\n", s->depth_sort_active);
         },
         "open 1 polygons 4\nopen 0\n"},
        // Without an open collection bars3d closes its own.
        {"own depth sort", [&](PlotState *s) {
             bar.draw();
             std::printf("open %d mesh %d\n", s->depth_sort_active, s->surface_mesh_mode);
         },
         "open 0 mesh 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = run_plot([&](PlotState *s) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            c.call(s);
            return 0;
        });
        EXPECT_EQ(r.out, c.out);
    }
}

// Outlines in the bar border colour, or the foreground colour when that is
// -1: never the mesh colour's default -1.
TEST(Bars3d, OutlinesInTheBorderColour)
{
    const Bars bar = one_bar(0, 0, 0, 0.5, 0.4, 3);
    for (const int border : {-1, 6}) {
        SCOPED_TRACE(border);
        const PlotRun r = run_plot([&](PlotState *s) {
            nograf();
            graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
            if (border >= 0) s->bar_border_colour = border;
            std::printf("fore %d\n", s->colour_foreground);
            bar.draw();
            return 0;
        });
        int fore = -1;
        std::sscanf(r.out.c_str(), "fore %d", &fore);
        const int want = border == -1 ? fore : border;
        int outlines = 0;
        for (const Stroke &st : r.strokes) {
            EXPECT_GE(st.colour, 0);
            if (st.colour == want && st.points.size() >= 4) ++outlines;
        }
        EXPECT_EQ(outlines, 3);
    }
}

} // namespace
