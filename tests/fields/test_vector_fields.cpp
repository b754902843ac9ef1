// Vector fields: the length scale of vecfld and vecmat (automatic and
// fixed) read back from the arrow shafts on the text metafile, the colours
// by length, the settings of vecopt and vecclr and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "fields/stream_fields.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Plot coordinates of a user point in open_contour_axes.
double px(double x) { return 1100 + 200 * x; }
double py(double y) { return 1000 - 200 * y; }

PlotRun in_axes(const std::function<void()> &body, const std::function<void()> &setup = nullptr)
{
    return run_plot([&](PlotState *) {
        if (setup) setup();
        open_contour_axes();
        body();
        return 0;
    });
}

struct Arrow {
    double x1, y1, x2, y2; // user coordinates of the shaft
};

void expect_shafts(const PlotRun &r, const std::vector<Arrow> &arrows)
{
    for (const Arrow &a : arrows) {
        SCOPED_TRACE(std::to_string(a.x1) + "," + std::to_string(a.y1) + " -> " + std::to_string(a.x2) + "," +
                     std::to_string(a.y2));
        EXPECT_GE(count_segment(r.strokes, px(a.x1), py(a.y1), px(a.x2), py(a.y2)), 1);
    }
}

TEST(VectorFields, LengthScale)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::function<void()> draw;
        std::vector<Arrow> shafts;
        std::string out = "";
    };
    const std::string outside = " <<<< (  5.0000e+00 /  1.0000e+00) out of axis scaling in vecfld!\n"
                                " <<<< (  5.0100e+00 /  1.0000e+00) out of axis scaling in vecfld!\n";
    const Case cases[] = {
        // Two points 1 apart, lengths 2 and 4: b = 0.25.
        {"two points", nullptr,
         [] {
             const double u[2] = {2, 4}, v[2] = {0, 0}, x[2] = {0, 1}, y[2] = {0, 0};
             vecfld(u, v, x, y, 2, -1);
         },
         {{0, 0, 0.5, 0}, {1, 0, 2, 0}}},
        // A 3 by 3 grid with spacing 0.5 and vectors (1, 0): b = 0.5.
        {"grid", nullptr,
         [] {
             const double u[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, v[9] = {}, x[3] = {-0.5, 0, 0.5}, y[3] = {-1, -0.5, 0};
             vecmat(u, v, 3, 3, x, y, -1);
         },
         {{-0.5, -1, 0, -1}, {0, -0.5, 0.5, -0.5}, {0.5, 0, 1, 0}}},
        // One vector: no pair, b = 1.
        {"one vector", nullptr,
         [] {
             const double u[1] = {1}, v[1] = {1.5}, x[1] = {-1}, y[1] = {0.5};
             vecfld(u, v, x, y, 1, -1);
         },
         {{-1, 0.5, 0, 2}}},
        // A fixed scale whatever the spacing.
        {"fixed scale", [] { vecopt(0.5, "SCAL"); },
         [] {
             const double u[2] = {2, 0}, v[2] = {0, -4}, x[2] = {0, 0.1}, y[2] = {0, 0};
             vecfld(u, v, x, y, 2, -1);
         },
         {{0, 0, 1, 0}, {0.1, 0, 0.1, -2}}},
        // Points outside the axis system do not take part in the scale:
        // the far pair is closer than the inner one.
        {"outside points ignored", nullptr,
         [] {
             const double u[4] = {1, 1, 100, 100}, v[4] = {}, x[4] = {-2, 0, 5, 5.01}, y[4] = {1, 1, 1, 1};
             vecfld(u, v, x, y, 4, -1);
         },
         {{-2, 1, 0, 1}, {0, 1, 2, 1}},
         outside},
        // Repeated points have no spacing; the next pair sets it.
        {"repeated point", nullptr,
         [] {
             const double u[3] = {1, 1, 1}, v[3] = {}, x[3] = {0, 0, 0}, y[3] = {0, 0, 1.5};
             vecfld(u, v, x, y, 3, -1);
         },
         {{0, 0, 1.5, 0}, {0, 1.5, 1.5, 1.5}}},
        {"field", nullptr,
         [] {
             const double x1[2] = {0, 1}, y1[2] = {0, 1}, x2[2] = {1, -1}, y2[2] = {2, 1};
             field(x1, y1, x2, y2, 2, -1);
         },
         {{0, 0, 1, 2}, {1, 1, -1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = in_axes(c.draw, c.setup);
        EXPECT_EQ(r.out, c.out);
        expect_shafts(r, c.shafts);
    }
}

// The automatic scale of scattered points equals the one from comparing
// every pair, also with clusters, repeated points and equal coordinates.
TEST(VectorFields, AutomaticScaleMatchesAllPairs)
{
    std::mt19937 rng(46);
    std::uniform_real_distribution<double> pos(-2.9, 2.9), comp(-1, 1);
    std::vector<double> x, y, u, v;
    for (int k = 0; k < 150; ++k) {
        x.push_back(pos(rng));
        y.push_back(pos(rng));
    }
    for (int k = 0; k < 20; ++k) { // a column of equal x and a repeated point
        x.push_back(1.25);
        y.push_back(-2.5 + 0.25 * k);
    }
    x.push_back(x[3]);
    y.push_back(y[3]);
    for (std::size_t k = 0; k < x.size(); ++k) {
        u.push_back(comp(rng));
        v.push_back(comp(rng));
    }
    double dmin = 1e300, lmax = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        lmax = std::max(lmax, std::hypot(u[i], v[i]));
        for (std::size_t j = i + 1; j < x.size(); ++j) {
            const double d = std::hypot(x[i] - x[j], y[i] - y[j]);
            if (d > 1e-35) dmin = std::min(dmin, d);
        }
    }
    const double b = dmin / lmax;
    const int n = static_cast<int>(x.size());
    const PlotRun r = in_axes([&] { vecfld(u.data(), v.data(), x.data(), y.data(), n, 0); });
    std::vector<Arrow> shafts;
    for (int k = 0; k < 150; k += 7) shafts.push_back({x[k], y[k], x[k] + b * u[k], y[k] + b * v[k]});
    expect_shafts(r, shafts);
}

TEST(VectorFields, ColourByLength)
{
    const PlotRun r = in_axes(
        [] {
            const double u[3] = {3, 1, 2}, v[3] = {0, 0, 0}, x[3] = {0, 1, 2}, y[3] = {0, 0, 0};
            vecopt(0.1, "SCAL");
            vecfld(u, v, x, y, 3, -1);
        },
        [] { vecclr(-2); });
    ASSERT_EQ(r.out, "");
    // 1 and 254 are the first and last colours of the default range.
    const PlotRun range = run_plot([](PlotState *s) { return s->colour_range[0] == 1 && s->colour_range[1] == 254 ? 0 : 1; });
    EXPECT_EQ(range.exit_code, 0);
    int shortest = -1, longest = -1;
    for (const Stroke &st : r.strokes) {
        if (is_segment(st, px(1), py(0), px(1.1), py(0))) shortest = st.colour;
        if (is_segment(st, px(0), py(0), px(0.3), py(0))) longest = st.colour;
    }
    EXPECT_EQ(shortest, 1);
    EXPECT_EQ(longest, 254);
}

TEST(VectorFields, Settings)
{
    auto angle = [](PlotState *s) { return static_cast<double>(s->vector_head_angle); };
    expect_settings({
        {"angle rounded", [] { vecopt(44.6, "ANGL"); }, angle, 45, ""},
        {"angle 91", [] { vecopt(91, "ANGL"); }, angle, 20, warning(2, "Incorrect parameter", "vecopt")},
        {"angle NaN", [] { vecopt(std::nan(""), "ANGL"); }, angle, 20, warning(2, "Incorrect parameter", "vecopt")},
        {"length 1", [] { vecopt(1, "LENG"); }, [](PlotState *s) { return s->vector_head_length; }, 1,
         ""},
        {"length 1.5", [] { vecopt(1.5, "LENG"); }, [](PlotState *s) { return s->vector_head_length; },
         0.25, warning(2, "Incorrect parameter", "vecopt")},
        {"size 0", [] { vecopt(0, "SIZE"); }, [](PlotState *s) { return s->vector_head_size; }, 1,
         warning(2, "Incorrect parameter", "vecopt")},
        {"scale -1", [] { vecopt(-1, "SCAL"); }, [](PlotState *s) { return s->vector_length_scale; }, 0,
         warning(2, "Incorrect parameter", "vecopt")},
        {"unknown keyword", [] { vecopt(1, "HEAD"); }, angle, 20, warning(2, "Incorrect parameter", "vecopt", "HEAD")},
        {"colour -2", [] { vecclr(-2); }, [](PlotState *s) { return static_cast<double>(s->vector_colour); }, -2, ""},
        {"colour -3", [] { vecclr(-3); }, [](PlotState *s) { return static_cast<double>(s->vector_colour); }, -1,
         warning(2, "Incorrect parameter", "vecclr", " -3")},
    });
}

TEST(VectorFields, RefusedCallsDrawNothing)
{
    const double u[2] = {1, 1}, v[2] = {0, 0}, x[2] = {0, 1}, y[2] = {0, 0};
    struct Case {
        const char *name;
        std::function<void()> call;
        std::string out;
    };
    const Case cases[] = {
        {"code 10000", [&] { vecfld(u, v, x, y, 2, 10000); }, warning(2, "Incorrect parameter", "vecfld", " 10000")},
        {"code -2", [&] { field(x, y, u, v, 2, -2); }, warning(2, "Incorrect parameter", "field", " -2")},
        {"no vectors", [&] { vecfld(u, v, x, y, 0, -1); }, warning(2, "Incorrect parameter", "vecfld", " 0")},
        {"no arrows", [&] { field(x, y, u, v, 0, -1); }, warning(2, "Incorrect parameter", "field")},
        {"grid nx 0", [&] { vecmat(u, v, 0, 2, x, y, -1); }, warning(2, "Incorrect parameter", "vecmat", " 0")},
        {"grid ny -1", [&] { vecmat(u, v, 2, -1, x, y, -1); }, warning(2, "Incorrect parameter", "vecmat", " -1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = in_axes(c.call);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(count_through(r.strokes, px(0), py(0)), 0);
    }
    const PlotRun log = run_plot([&](PlotState *) {
        nograf();
        axsscl("LOG", "X");
        graf(0., 1., 0., 1., 0., 1., 0., 1.);
        vecfld(u, v, x, y, 2, -1);
        return 0;
    });
    EXPECT_EQ(log.out, warning(27, "Non positive values for log scaling", "vecfld"));
    // In a 3D axis system the three routines refuse alike.
    const PlotRun in3d = run_plot([&](PlotState *) {
        graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
        vecfld(u, v, x, y, 2, -1);
        vecmat(u, v, 2, 1, x, y, -1);
        field(x, y, u, v, 2, -1);
        endgrf();
        return 0;
    });
    const char *confusion = "Confusion of graf3d and graf3";
    EXPECT_EQ(in3d.out, warning(35, confusion, "vecfld") + warning(35, confusion, "vecmat") +
                            warning(35, confusion, "field"));
}

TEST(VectorFields, NaNComponentsDrawNoArrow)
{
    const double nan = std::nan("");
    const PlotRun r = in_axes([&] {
        const double u[3] = {1, nan, 1}, v[3] = {0, 0, 0}, x[3] = {0, 1, nan}, y[3] = {0, 0, 1};
        vecfld(u, v, x, y, 3, -1);
    });
    // The NaN vector and the NaN point draw nothing; the scale comes from
    // the remaining pair.
    expect_shafts(r, {{0, 0, 1, 0}});
    // A NaN grid coordinate leaves its column out of the scale and the
    // drawing; the others keep the spacing of the rest (1, so b = 1).
    const PlotRun grid = in_axes([&] {
        const double u[6] = {1, 1, 1, 1, 1, 1}, v[6] = {}, x[3] = {-1, nan, 0}, y[2] = {0, 1};
        vecmat(u, v, 3, 2, x, y, -1);
    });
    EXPECT_EQ(grid.out, "");
    expect_shafts(grid, {{-1, 0, 0, 0}, {-1, 1, 0, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}});
}

} // namespace
