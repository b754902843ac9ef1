// The calendar and date labels: day numbers and weekdays against Python's
// datetime for every date of 1000..3000, the checks and messages of the
// calendar routines, the texts of date labels in English, German and
// Spanish, the month stepping of date axes and their ticks, and accents
// drawn the way the text routines draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axes.h"
#include "charts/axis_test_support.h"
#include "charts/calendar.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

struct Year {
    int year;
    long long jan1;  // ordinal of 1 January
    int weekday;     // of 1 January, 1 Monday .. 7 Sunday
    int months[12];
};

std::vector<Year> reference_years(int first, int last)
{
    std::vector<std::string> lines;
    if (!run_python_reference("tests/charts/calendar_reference.py", std::to_string(first) + " " + std::to_string(last),
                              lines))
        return {};
    std::vector<Year> years;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        Year y{};
        in >> y.year >> y.jan1 >> y.weekday;
        for (int &m : y.months) in >> m;
        years.push_back(y);
    }
    return years;
}

TEST(Calendar, AgreesWithPythonDatetime)
{
    const std::vector<Year> years = reference_years(1000, 3000);
    ASSERT_EQ(years.size(), 2001u) << "python3 is needed for the reference calendar";
    struct Base {
        int day, month, year;
    };
    const Base bases[] = {{1, 1, 2000}, {5, 7, 1999}, {29, 2, 1600}, {31, 12, 1000}, {28, 2, 2999}, {1, 3, 2400}};
    const PlotRun r = run_plot([&](PlotState *) {
        long long checked = 0;
        int bad = 0;
        auto fail = [&](const char *what, int d, int m, int y, long long want, long long got) {
            if (++bad <= 5) std::printf("%s %d.%d.%d: want %lld got %lld\n", what, d, m, y, want, got);
        };
        for (const Base &b : bases) {
            basdat(b.day, b.month, b.year);
            const Year &by = years[b.year - 1000];
            long long base = by.jan1 + b.day - 1;
            for (int k = 0; k < b.month - 1; ++k) base += by.months[k];
            for (const Year &y : years) {
                long long ordinal = y.jan1;
                for (int m = 1; m <= 12; ++m) {
                    for (int d = 1; d <= y.months[m - 1]; ++d, ++ordinal) {
                        const long long want = ordinal - base;
                        const int got = incdat(d, m, y.year);
                        if (got != want) fail("incdat", d, m, y.year, want, got);
                        int td = -1, tm = -1, ty = -1;
                        trfdat(static_cast<int>(want), &td, &tm, &ty);
                        if (td != d || tm != m || ty != y.year) fail("trfdat", d, m, y.year, want, td * 10000 + tm);
                        if (b.year == 2000) {
                            const int wd = static_cast<int>((y.weekday - 1 + (ordinal - y.jan1)) % 7) + 1;
                            const int gw = nwkday(d, m, y.year);
                            if (gw != wd) fail("nwkday", d, m, y.year, wd, gw);
                        }
                        ++checked;
                    }
                }
            }
        }
        std::printf("checked %lld, wrong %d\n", checked, bad);
        return 0;
    });
    EXPECT_EQ(r.out, "checked " + std::to_string(6LL * 730850) + ", wrong 0\n");
}

TEST(Calendar, ChecksBaseDateAndMessages)
{
    const PlotRun r = run_plot(
        [](PlotState *s) {
            // Before any basdat: messages, and trfdat leaves its outputs.
            int d = 7, m = 7, y = 7;
            std::printf("%d\n", incdat(1, 1, 2000));
            trfdat(5, &d, &m, &y);
            std::printf("%d %d %d\n", d, m, y);
            std::printf("%d %d %d\n", nwkday(5, 7, 1999), nwkday(1, 1, 2000), nwkday(4, 7, 1999));
            basdat(29, 2, 1900);
            basdat(1, 1, 999);
            basdat(1, 13, 2000);
            basdat(32, 1, 2000);
            std::printf("set %d\n", s->axis_base_date_set);
            basdat(29, 2, 2000);
            basdat(1, 1, 2000);
            std::printf("%d %d %d\n", incdat(1, 3, 2000), incdat(31, 12, 1999), incdat(1, 1, 2000));
            std::printf("%d %d\n", incdat(31, 4, 2001), incdat(1, 5, 2001));
            const int bad_day = incdat(30, 2, 2000);
            std::printf("%d %d\n", bad_day, nwkday(29, 2, 2001));
            for (int n : {60, -1, 366, -365 * 1000}) {
                trfdat(n, &d, &m, &y);
                std::printf("%d.%d.%d ", d, m, y);
            }
            // The far ends of the day numbers neither hang nor overflow.
            trfdat(2147483647, &d, &m, &y);
            std::printf("%d.%d.%d ", d, m, y);
            trfdat(-2147483647 - 1, &d, &m, &y);
            std::printf("%d.%d.%d\n", d, m, y);
            // The base date lives through the end of the plot and the next.
            vxlfin();
            std::printf("%d\n", incdat(2, 1, 2000));
            vxlini();
            errmod("PROTOCOL", "OFF");
            std::printf("%d\n", incdat(3, 1, 2000));
            return 0;
        },
        "VXMF", [] {
            std::printf("%d\n", incdat(1, 1, 2000));
            int d = 0, m = 0, y = 0;
            trfdat(1, &d, &m, &y);
        });
    const std::string none105 = warning(105, "No base date is defined with basdat", "incdat");
    const std::string none111 = warning(111, "No base date is defined with basdat", "trfdat");
    EXPECT_EQ(r.out, none105 + "0\n" + none111 + none105 + "0\n" + none111 + "7 7 7\n1 6 7\n" +
                         warning(2, "Incorrect parameter", "basdat", " 29") +
                         warning(2, "Incorrect parameter", "basdat", " 999") +
                         warning(2, "Incorrect parameter", "basdat", " 13") +
                         warning(2, "Incorrect parameter", "basdat", " 32") + "set 0\n60 -1 0\n486 486\n" +
                         warning(2, "Incorrect parameter", "incdat", " 30") +
                         warning(2, "Incorrect parameter", "nwkday", " 29") +
                         "0 0\n1.3.2000 31.12.1999 1.1.2001 31.8.1000 11.7.5881610 22.6.-5877611\n1\n2\n");
}

// ---- Date labels ----------------------------------------------------------------

struct DateLabel {
    const char *settings;  // labmod key=value pairs, blank-separated
    int day, month, year;
    const char *want;
};

TEST(DateLabels, TextsInThreeLanguages)
{
    const DateLabel cases[] = {
        {"", 5, 3, 2024, "5-Mar-2024"},
        {"DAY=LONG", 5, 3, 2024, "05-Mar-2024"},
        {"DAY=NAME", 5, 3, 2024, "Tue-Mar-2024"},
        {"DAY=FULL MONTH=NONE YEAR=NONE", 9, 3, 2024, "Saturday"},
        {"MONTH=NONE", 5, 3, 2024, "5-2024"},
        {"MONTH=FULL YEAR=SHOR FORM=YMD SEP=/", 25, 12, 2009, "09/December/25"},
        {"MONTH=LONG FORM=MDY SEP=.", 5, 3, 2024, "03.5.2024"},
        {"MONTH=SHOR FORM=DYM", 5, 11, 2024, "5-2024-11"},
        {"MONTH=TINY FORM=MYD", 5, 1, 2024, "J-2024-5"},
        {"FORM=YDM CASE=UPPE DAY=NAME", 5, 3, 2024, "2024-TUE-MAR"},
        {"SEP=", 5, 3, 2024, "5Mar2024"},
        {"YEAR=FULL", 5, 3, 1000, "5-Mar-1000"},
        // German: the umlaut as "!a", three drawn letters of the month,
        // two of the weekday, Sa for Saturday.
        {"LANG=GERM", 5, 3, 2024, "5-M!ar-2024"},
        {"LANG=GERM MONTH=FULL", 5, 3, 2024, "5-M!arz-2024"},
        {"LANG=GERM CASE=UPPE", 5, 3, 2024, "5-M!AR-2024"},
        {"LANG=GERM DAY=NAME", 9, 3, 2024, "Sa-M!ar-2024"},
        {"LANG=GERM DAY=NAME", 10, 3, 2024, "So-M!ar-2024"},
        {"LANG=GERM DAY=FULL", 9, 3, 2024, "Sonnabend-M!ar-2024"},
        {"LANG=GERM MONTH=TINY", 5, 10, 2024, "5-O-2024"},
        {"LANG=GERM MONTH=FULL", 5, 12, 2024, "5-Dezember-2024"},
        // Spanish: the acute accent as "!e", "!a".
        {"LANG=SPAN DAY=NAME", 6, 3, 2024, "Mi!e-Mar-2024"},
        {"LANG=SPAN DAY=NAME", 9, 3, 2024, "S!ab-Mar-2024"},
        {"LANG=SPAN DAY=FULL CASE=UPPE", 6, 3, 2024, "MI!ERCOLES-MAR-2024"},
        {"LANG=SPAN MONTH=TINY", 5, 1, 2024, "5-E-2024"},
        {"LANG=SPAN MONTH=FULL", 5, 9, 2024, "5-Septiembre-2024"},
    };
    for (const DateLabel &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            std::istringstream in(c.settings);
            std::string pair;
            while (in >> pair) {
                const size_t eq = pair.find('=');
                labmod(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), "Y");
            }
            basdat(1, 1, 2000);
            labels("DATE", "Y");
            char text[81];
            glabxy(s, incdat(c.day, c.month, c.year) + 0.4, 0, 0, 2, text, sizeof text);
            std::printf("%s", text);
            return 0;
        });
        EXPECT_EQ(r.out, c.want) << c.settings;
    }
}

TEST(DateLabels, JoiningParts)
{
    char out[32];
    qqlbd2("abc", 2, "", 0, "xyz", 3, '-', out, sizeof out);
    EXPECT_STREQ(out, "ab-xyz");
    qqlbd2("", 0, "", 0, "", 0, '-', out, sizeof out);
    EXPECT_STREQ(out, "");
    qqlbd2("", 3, "day", 3, "", 0, '/', out, sizeof out);
    EXPECT_STREQ(out, "day");
    qqlbd2("abcdef", 6, "ghijkl", 6, "mnopqr", 6, '+', out, 10);
    EXPECT_STREQ(out, "abcdef+gh");
}

// Month steps: from 15 January towards 20 April three months fit (the
// sums 31, 59, 90 stay within 95 days), one quarter; steps backwards
// subtract the lengths of the months before.
TEST(DateLabels, MonthSteps)
{
    const PlotRun r = run_plot([](PlotState *s) {
        basdat(1, 1, 2001);
        const double jan15 = incdat(15, 1, 2001), apr20 = incdat(20, 4, 2001);
        std::printf("%d %d %d\n", jqqnlb(s, jan15, apr20, 1), jqqnlb(s, jan15, apr20, 2), jqqnlb(s, jan15, apr20, 8));
        std::printf("%d\n", jqqnlb(s, apr20, jan15, 1));
        double len = 0;
        const double mar1 = incdat(1, 3, 2004);
        const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 0};
        for (int kind : kinds) {
            const double v = qqxlab(s, mar1, mar1 + 1, &len, 2, kind);
            int d, m, y;
            trfdat(static_cast<int>(v), &d, &m, &y);
            std::printf("%d.%d.%d/%g ", d, m, y, len);
        }
        std::printf("\n");
        const double back = qqxlab(s, mar1, mar1 - 1, &len, 1, 2);
        int d, m, y;
        trfdat(static_cast<int>(back), &d, &m, &y);
        std::printf("%d.%d.%d %g\n", d, m, y, qqxlab(s, mar1, 0, &len, 0, 1) - mar1);
        return 0;
    });
    EXPECT_EQ(r.out, "3 1 0\n3\n1.5.2004/30 1.9.2004/30 1.3.2005/30 1.3.2006/365 1.7.2004/30 1.3.2008/730 "
                     "1.3.2012/1461 1.3.2004/30 \n1.12.2003 0\n");
}

// ---- Date axes drawn ------------------------------------------------------------

// Default page: axes of 1980 x 1400 with the lower left corner at (494,
// 1799).
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kMajor = 24, kMinor = 16;  // tick lengths

double x_of(double v, double a, double e) { return (v - a) * (kNx - 1) / (e - a) + kX0; }

// Ticks below the lower X axis that start on the axis, by length.
std::vector<double> ticks_below(const std::vector<Stroke> &strokes, int length)
{
    std::vector<double> xs;
    for (const Stroke &s : strokes) {
        if (s.points.size() != 2) continue;
        const auto &p = s.points[0], &q = s.points[1];
        if (std::fabs(p.first - q.first) > 0.6) continue;
        const double top = std::fmin(p.second, q.second), bottom = std::fmax(p.second, q.second);
        if (std::fabs(top - kY0) < 0.6 && std::fabs(bottom - top - length) < 0.6) xs.push_back(std::round(p.first));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// A date axis from 1 January 2023 with a month-type label step and a tick
// mode, drawn with its line and ticks only.
PlotRun date_axis(const char *label_step, const char *tick_mode, double e)
{
    return run_plot([&](PlotState *) {
        basdat(1, 1, 2023);
        labels("DATE", "X");
        labmod("STEP", label_step, "X");
        ticmod(tick_mode, "X");
        setgrf("TICK", "NONE", "NONE", "NONE");
        graf(0, e, 0, 1, 0, 1, 0, 1);
        return 0;
    });
}

TEST(DateAxes, MonthLabelsAndTicks)
{
    // One year with a label on the first of every quarter and a minor tick
    // on the first of every month.
    const double a = 0, e = 364;
    const PlotRun r = date_axis("QUAR", "MONT", e);
    ASSERT_EQ(r.out, "");
    const int firsts[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::vector<double> major, minor;
    for (int k = 0; k < 12; ++k) {
        const double x = static_cast<int>(x_of(firsts[k], a, e) + 0.5);
        if (k % 3 == 0) major.push_back(x);
        // Month ticks also fall on the quarters, under the labels' ticks.
        if (k > 0) minor.push_back(x);
    }
    const std::vector<double> got_major = ticks_below(r.strokes, kMajor);
    std::vector<double> got_minor = ticks_below(r.strokes, kMinor);
    EXPECT_EQ(got_major, major);
    EXPECT_EQ(got_minor, minor);

    // Daily minor ticks between the monthly labels.
    const PlotRun days = date_axis("MONT", "DAYS", 59);
    EXPECT_EQ(ticks_below(days.strokes, kMajor).size(), 3u);
    EXPECT_EQ(ticks_below(days.strokes, kMinor).size(), 60u);

    // Month steps over millions of years, and without a base date: no
    // labels or ticks beyond what an axis can show, and no end of waiting.
    const PlotRun huge = run_plot([&](PlotState *) {
        basdat(1, 1, 2023);
        labels("DATE", "X");
        labmod("STEP", "MONT", "X");
        ticmod("MONT", "X");
        graf(-1e9, 1e9, -1e9, 1, 0, 1, 0, 1);
        return 0;
    });
    EXPECT_EQ(huge.out, "");
    EXPECT_TRUE(ticks_below(huge.strokes, kMajor).empty());
    const PlotRun unset = run_plot([&](PlotState *) {
        labels("DATE", "X");
        labmod("STEP", "QUAR", "X");
        setgrf("NAME", "NONE", "NONE", "NONE");
        graf(0, 100, 0, 1, 0, 1, 0, 1);
        return 0;
    });
    EXPECT_NE(unset.out.find("Warning 111: No base date is defined with basdat in graf!"), std::string::npos);
}

// A German date label is drawn with its umlaut, exactly as a text with the
// umlaut shift character is; the settings of the text routines are as
// before afterwards.
TEST(DateAxes, AccentsDrawnAsTheTextRoutinesDrawThem)
{
    struct Case {
        const char *language, *shift, *text;
        int day, month;
    };
    const Case cases[] = {{"GERM", "GERM", "1-M!ar-2024", 1, 3}, {"SPAN", "ACUT", "Mi!e", 6, 3}};
    for (const Case &c : cases) {
        const int label_x = 1000, label_y = 1000;
        const PlotRun label = run_plot([&](PlotState *s) {
            basdat(1, 1, 2024);
            labels("DATE", "X");
            labmod("LANG", c.language, "X");
            if (c.day == 6) {
                labmod("DAY", "NAME", "X");
                labmod("MONTH", "NONE", "X");
                labmod("YEAR", "NONE", "X");
            }
            nograf();
            graf(0, 400, 0, 100, 0, 1, 0, 1);
            const double v = incdat(c.day, c.month, 2024);
            // One label at v on an axis of length 1000 from (label_x,
            // label_y).
            labelx(s, v, v + 10, v, 100, 1000, 0, label_x, label_y, 0, 1);
            std::printf("%d %d\n", s->text_eu_shift_on, s->text_eu_shift_chars[0]);
            return 0;
        });
        const PlotRun text = run_plot([&](PlotState *s) {
            eushft(c.shift, "!");
            const int w = text_measure(s, c.text);
            dtext(s, c.text, static_cast<int>(label_x + 0.5 - w / 2.0), label_y + 24 + 24, 0, s->text_height);
            return 0;
        });
        EXPECT_EQ(label.out, "0 0\n") << c.language;
        ASSERT_FALSE(text.strokes.empty());
        ASSERT_EQ(label.strokes.size(), text.strokes.size()) << c.language;
        for (size_t k = 0; k < text.strokes.size(); ++k)
            EXPECT_EQ(label.strokes[k].points, text.strokes[k].points) << c.language << " stroke " << k;
    }
}

} // namespace
