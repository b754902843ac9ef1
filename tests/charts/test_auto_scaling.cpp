// Automatic scaling: the axis parameters that setscl and graf choose for a
// table of data ranges (linear, logarithmic, time and date axes, labels
// along or across the axis, exponent labels), the selection and removal of
// recorded ranges, and gaxpar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

struct ScaleCase {
    const char *what;
    std::function<void()> setup;  // settings before setscl, at level 1
    std::vector<double> data;
    const char *axis;  // the axis scaled and read back: "X" or "Y"
    std::string want;  // "start end first step digits", after any warnings
};

std::string scaled(const ScaleCase &c)
{
    const PlotRun r = run_plot([&](PlotState *s) {
        if (c.setup) c.setup();
        setscl(c.data.data(), static_cast<int>(c.data.size()), c.axis);
        nograf();
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        if (s->plot_level != 2) return 0;
        double a, e, o, st;
        getgrf(&a, &e, &o, &st, c.axis);
        int dx, dy, dz;
        getdig(&dx, &dy, &dz);
        std::printf("%.15g %.15g %.15g %.15g %d", a, e, o, st, c.axis[0] == 'X' ? dx : dy);
        return 0;
    });
    return r.out;
}

TEST(AutoScaling, AxisParametersForDataRanges)
{
    const auto len = [](int nx, int ny) { return [=] { axslen(nx, ny); }; };
    const ScaleCase cases[] = {
        // k = 0, n = 7: step 1 (2000 / 7 leaves room for labels along X).
        {"0..7.3", len(2000, 1400), {0, 7.3, 3}, "X", "0 7.3 0 1 -1"},
        {"0..1.2", len(2000, 1400), {1.2, 0, 0.5}, "X", "0 1.2 0 0.2 1"},
        {"one value", len(2000, 1400), {3}, "X",
         warning(25, "Minimum equal maximum (added -1 and +1)", "setscl") + "2 4 2 0.5 1"},
        // Labels along a short axis need more room: halved instead of
        // fifthed; vertical X labels run across it.
        {"short X", len(600, 600), {0, 1.2}, "X", "0 1.2 0 0.5 1"},
        {"short X, vertical labels", [] { axslen(600, 600); labtyp("VERT", "X"); }, {0, 1.2}, "X",
         "0 1.2 0 0.2 1"},
        {"nine along X", len(1000, 1000), {0, 9}, "X", "0 9 0 2 -1"},
        {"nine across Y", len(1000, 1000), {0, 9}, "Y", "0 9 0 1 -1"},
        {"negative", nullptr, {-7.3, -1.2}, "Y", "-7.3 -1.2 -7 1 -1"},
        {"first label after a", nullptr, {0.35, 0.93}, "Y", "0.35 0.93 0.4 0.1 1"},
        {"small", nullptr, {0, 0.00123}, "Y", "0 0.00123 0 0.0002 4"},
        {"large", nullptr, {-250000, 1750000}, "Y", "-250000 1750000 0 500000 -1"},
        {"beyond int steps", nullptr, {1e12, 1e12 + 5}, "Y", "1000000000000 1000000000005 1000000000000 5 3"},
        // Logarithmic axes: exponents; non-positive ends are replaced.
        {"log", [] { scale("LOG", "X"); }, {1, 1000}, "X", "0 3 0 1 -1"},
        {"log 0..100", [] { scale("LOG", "X"); }, {0, 100}, "X",
         warning(23, "Non positive minimum for log scaling (set to 0.1)", "graf") + "-1 2 -1 1 -1"},
        {"log negative", [] { scale("LOG", "Y"); }, {-5, -1}, "Y",
         warning(23, "Non positive minimum for log scaling (set to 0.1)", "graf") +
             warning(24, "Non positive maximum for log scaling (set to 1.0)", "graf") + "-1 0 -1 1 -1"},
        {"log decades", [] { scale("LOG", "Y"); }, {1e-3, 1e12}, "Y", "-3 12 -3 1 -1"},
        // Exponent labels: the mantissas get the places they need.
        {"exp", [] { labels("EXP", "X"); }, {0, 12345}, "X", "0 12345 0 2000 1"},
        {"exp small", [] { labels("EXP", "Y"); }, {0, 0.00123}, "Y", "0 0.00123 0 0.0002 1"},
        // Time axes in seconds: steps of seconds, minutes and hours.
        {"time 1 min", [] { labels("TIME", "X"); }, {0, 40}, "X", "0 40 0 10 1"},
        {"time 166 min", [] { labels("TIME", "X"); }, {0, 10000}, "X", "0 10000 0 1800 1"},
        {"time 16 h", [] { labels("TIME", "X"); }, {0, 60000}, "X", "0 60000 0 7200 1"},
        {"time 5 days", [] { labels("SECO", "X"); }, {0, 432000}, "X", "0 432000 0 86400 1"},
        {"time late start", [] { labels("HOUR", "X"); }, {100, 10000}, "X", "100 10000 1800 1800 1"},
        {"time before zero", [] { labels("TIME", "X"); }, {-7000, 0}, "X", "-7000 0 -6300 900 1"},
        {"not finite", nullptr, {NAN, 1}, "X", warning(2, "Incorrect parameter", "graf")},
        {"infinite", nullptr, {-INFINITY, 1}, "Y", warning(2, "Incorrect parameter", "graf")},
    };
    for (const ScaleCase &c : cases) EXPECT_EQ(scaled(c), c.want) << c.what;
}

// Date axes: a step in days for short ranges, else labels on the first day
// of every month, quarter, half-year or year after the start.
TEST(AutoScaling, DateAxes)
{
    struct DateCase {
        int day, month, year, days;
        const char *want;  // first label as a date, step, label step kind
    };
    const DateCase cases[] = {
        {15, 3, 2024, 3, "15.3.2024 1 0"},     {15, 3, 2024, 10, "15.3.2024 2 0"},
        {15, 3, 2024, 15, "15.3.2024 3 0"},    {15, 3, 2024, 20, "15.3.2024 7 0"},
        {15, 3, 2024, 100, "1.4.2024 1 1"},    {1, 3, 2024, 100, "1.3.2024 1 1"},
        {15, 3, 2024, 200, "1.4.2024 1 2"},    {15, 5, 2024, 200, "1.7.2024 1 2"},
        {15, 3, 2024, 700, "1.7.2024 1 3"},    {15, 3, 2024, 2000, "1.1.2025 1 4"},
        {1, 1, 2024, 2000, "1.1.2024 1 4"},
    };
    for (const DateCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            basdat(1, 1, 2020);
            labels("DATE", "X");
            ticmod("DAYS", "X");
            const double start = incdat(c.day, c.month, c.year);
            const double data[2] = {start, start + c.days};
            setscl(data, 2, "X");
            nograf();
            graf(0, 1, 0, 1, 0, 1, 0, 1);
            double a, e, o, st;
            getgrf(&a, &e, &o, &st, "X");
            int d, m, y;
            trfdat(static_cast<int>(o), &d, &m, &y);
            std::printf("%d.%d.%d %g %d %d", d, m, y, st, s->label_date_step[0], s->tick_date_mode[0]);
            return 0;
        });
        EXPECT_EQ(r.out, std::string(c.want) + " 0") << c.day << "." << c.month << " + " << c.days;
    }
}

TEST(AutoScaling, SelectingAndRemovingRanges)
{
    const PlotRun r = run_plot([](PlotState *s) {
        const double v[3] = {0, 5, 10};
        auto flags = [&] {
            int x, y, z;
            getscm(&x, &y, &z);
            std::printf("%d%d%d ", x, y, z);
        };
        setscl(v, 3, "YAXIS");  // only Y, though an X is among the letters
        flags();
        setscl(v, 3, "xz");
        flags();
        setscl(v, 3, "YRESET");
        flags();
        setscl(v, 3, "RESET");
        flags();
        setscl(v, 3, "");  // nothing
        setscl(v, 3, "Q");  // no axis
        flags();
        setscl(v, 0, "X");
        setscl(v, -3, "X");
        setscl(nullptr, 3, "X");
        flags();
        setscl(v, 3, "XYZ");
        flags();
        std::printf("%g %g\n", s->axis_data_min[2], s->axis_data_max[2]);
        // Ranges stay for every axis system until removed.
        nograf();
        for (int k = 0; k < 2; ++k) {
            graf(0, 1, 0, 1, 0, 1, 0, 1);
            double a, e, o, st;
            getgrf(&a, &e, &o, &st, "Y");
            std::printf("%g %g %g %g\n", a, e, o, st);
            setscl(v, 3, "X");  // refused at level 2
            endgrf();
        }
        return 0;
    });
    EXPECT_EQ(r.out, "010 111 101 000 000 " + warning(2, "Incorrect parameter", "setscl", " 0") +
                         warning(2, "Incorrect parameter", "setscl", " -3") +
                         warning(2, "Incorrect parameter", "setscl", " 3") + "000 111 0 10\n0 10 0 2\n" +
                         warning(3, "Incorrect level", "setscl", " 2") + "0 10 0 2\n" +
                         warning(3, "Incorrect level", "setscl", " 2"));
}

TEST(AutoScaling, Gaxpar)
{
    const PlotRun r = run_plot([](PlotState *s) {
        auto show = [](double x1, double x2, const char *opt, const char *axis) {
            double a = -9, e = -9, o = -9, st = -9;
            int nd = -9;
            gaxpar(x1, x2, opt, axis, &a, &e, &o, &st, &nd);
            std::printf("%g %g %g %g %d\n", a, e, o, st, nd);
        };
        show(7, 1, "EXTE", "X");
        show(1, 7, "NOEX", "x");
        show(0.35, 0.93, "NOEX", "Y");
        show(0.35, 0.93, "EXTE", "Y");
        show(0.93, 0.35, "EXTE", "Y");
        show(3, 3, "NOEX", "Z");
        show(1, 7, "MAYB", "X");
        show(1, 7, "EXTE", "W");
        // Ends that are not finite: nothing is scaled.
        show(std::nan(""), 1, "EXTE", "X");
        show(0, HUGE_VAL, "NOEX", "Y");
        show(-HUGE_VAL, 0, "EXTE", "Z");
        scale("LOG", "X");
        show(0.5, 3.2, "EXTE", "X");
        show(0.5, 400, "EXTE", "X"); // 10^400 is not finite
        // The settings of the axis are as before.
        int x, y, z;
        getscm(&x, &y, &z);
        std::printf("%d%d%d %d %d\n", x, y, z, s->label_digits[0], s->label_number_form[0]);
        return 0;
    });
    const std::string nonfinite = warning(2, "Incorrect parameter", "gaxpar") + "-9 -9 -9 -9 -9\n";
    EXPECT_EQ(r.out, "7 1 7 -1 -1\n1 7 1 1 -1\n0.35 0.93 0.4 0.1 1\n0.3 1 0.3 0.1 1\n1 0.3 1 -0.1 1\n" +
                         warning(25, "Minimum equal maximum (added -1 and +1)", "gaxpar") + "2 4 2 0.5 1\n" +
                         warning(2, "Incorrect parameter", "gaxpar", "MAYB") +
                         "-9 -9 -9 -9 -9\n" + warning(2, "Incorrect parameter", "gaxpar", "W") +
                         "-9 -9 -9 -9 -9\n" + nonfinite + nonfinite + nonfinite + "0 4 0 1 -1\n" + nonfinite +
                         "000 1 2\n");
}

} // namespace
