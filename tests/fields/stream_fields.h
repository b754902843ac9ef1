// Shared pieces of the vector-field and streamline tests: fields sampled on
// grids, and tables of setting calls checked in a fresh plot.
#ifndef VEXLAR_TESTS_FIELDS_STREAM_FIELDS_H
#define VEXLAR_TESTS_FIELDS_STREAM_FIELDS_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"

// A field sampled on an evenly spaced grid over [x0, x1] x [y0, y1].
struct GridOf {
    std::vector<double> x, y, u, v;
    int nx() const { return static_cast<int>(x.size()); }
    int ny() const { return static_cast<int>(y.size()); }
};

using FieldFn = std::function<void(double, double, double *, double *)>;

inline GridOf sample(int nx, int ny, double x0, double x1, double y0, double y1, const FieldFn &f)
{
    GridOf g;
    for (int i = 0; i < nx; ++i) g.x.push_back(x0 + (x1 - x0) * i / (nx - 1));
    for (int j = 0; j < ny; ++j) g.y.push_back(y0 + (y1 - y0) * j / (ny - 1));
    for (double x : g.x)
        for (double y : g.y) {
            double a, b;
            f(x, y, &a, &b);
            g.u.push_back(a);
            g.v.push_back(b);
        }
    return g;
}

// A setting call, the field it should leave at want and what it prints.
struct SettingCase {
    const char *name;
    std::function<void()> call;
    std::function<double(PlotState *)> read;
    double want;
    std::string out;
};

inline void expect_settings(const std::vector<SettingCase> &cases)
{
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotRun r = run_plot([&](PlotState *s) {
            c.call();
            return c.read(s) == c.want ? 0 : 1;
        });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

#endif
