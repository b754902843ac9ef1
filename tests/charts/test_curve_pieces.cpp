// Curves drawn a piece of points at a time: the points mapped, checked,
// clipped and rounded in arrays and handed to the device in one call must
// give what the pipeline gives point by point (line_point_by_point). Each
// case on every writer, file for file and message for message, and on a
// screen window picture for picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/vector/doc_plot_support.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A dense line of n points over x = 0 .. n - 1: a slow wave with a fast
// ripple, so that many points fall on each device column, as the
// benchmarks' lines do.
struct Line {
    std::vector<double> x, y;
    explicit Line(int n, double amplitude = 1.0)
    {
        for (int i = 0; i < n; ++i) {
            x.push_back(i);
            y.push_back(amplitude * (std::sin(i / 300.0) + 0.1 * std::sin(i * 0.37)));
        }
    }
    void draw() const { curve(x.data(), y.data(), static_cast<int>(x.size())); }
};

void axes(double xmax, double ymin = -1.2, double ymax = 1.2)
{
    axspos(400, 1700);
    axslen(2200, 1400);
    graf(0., xmax, 0., xmax / 4, ymin, ymax, ymin, (ymax - ymin) / 4);
}

// A line that leaves the axes above and below (clipped, and reported out
// of the axis scaling) and lies inside between.
void leaving_axes()
{
    axes(3000);
    Line l(3001);
    for (int i = 700; i < 760; ++i) l.y[i] = 3.0;
    l.y[1500] = -5.0;
    l.y[2999] = 4.0;
    l.draw();
}

struct Case {
    const char *name;
    std::function<void()> draw;
    const char *page_mode = nullptr;  // pagmod before the plot
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"a dense line inside the axes, across piece and buffer ends",
         [] {
             axes(5000);
             Line(5001).draw();
         }},
        {"a line that leaves the axes and comes back", leaving_axes},
        {"NaN values lift the pen; without nancrv they are points",
         [] {
             axes(2000);
             Line l(2001);
             for (int i : {0, 99, 100, 255, 256, 257, 1000, 1001, 2000}) l.y[i] = kNaN;
             l.x[1500] = kNaN;
             // Two points on one pixel between NaN values: a dot.
             l.y[1599] = l.y[1602] = kNaN;
             l.x[1601] = l.x[1600] + 0.01;
             l.y[1601] = l.y[1600] = 1.1;
             nancrv("ON");
             l.draw();
             nancrv("OFF");
             for (double &v : l.y) v *= 0.5;
             l.draw();
         }},
        {"gaps between points",
         [] {
             axes(3000);
             Line l(3001);
             for (int i = 400; i < 3001; i += 350) l.x[i] += 30;
             gapcrv(10.0);
             l.draw();
         }},
        {"a logarithmic Y axis",
         [] {
             axsscl("LOG", "Y");
             axspos(400, 1700);
             axslen(2200, 1400);
             graf(0., 2000., 0., 500., -1., 1., -1., 1.);
             Line l(2001);
             for (double &v : l.y) v = std::pow(10.0, 0.9 * v);
             l.draw();
         }},
        {"a thick curve, dashes and a wide pen",
         [] {
             axes(2000);
             Line l(2001);
             thkcrv(3);
             l.draw();
             thkcrv(1);
             lintyp(2);
             l.draw();
             lintyp(0);
             linwid(9);
             l.draw();
         }},
        {"an origin shift on a turned page",
         [] {
             origin(37, -21);
             axes(2000);
             Line(2001).draw();
         },
         "PORT"},
        {"a page not turned onto the paper",
         [] {
             axes(2000);
             Line(2001).draw();
         },
         "NONE"},
        {"polar axes clipped to their circle",
         [] {
             axspos(600, 1800);
             axslen(1400, 1400);
             polar(1.2, 0., 0.2, 0., 30.);
             Line l(3000, 1.0);
             for (int i = 0; i < 3000; ++i) l.x[i] = 1.1 + 0.2 * std::sin(i * 0.05);
             for (int i = 0; i < 3000; ++i) l.y[i] = i * 0.004;
             l.draw();
         }},
        {"a blanking region across the line",
         [] {
             axes(2000);
             shlrec(1000, 900, 400, 300);
             Line(2001).draw();
         }},
        {"a plane of the 3D box",
         [] {
             axspos(300, 1800);
             axis3d(2, 2, 2);
             graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
             grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
             nograf();
             graf(0., 2000., 0., 500., -1.2, 1.2, -1.2, 0.6);
             Line(2001).draw();
             endgrf();
             grffin();
         }},
    };
    return all;
}

// Every writer's format, and with it each of the device mappings, the
// integer devices with and without a path of their own.
const char *const kFormats[] = {"PNG ", "GIF ", "PDF ", "POST", "SVG ", "VXMF", "CGM ",
                                "WMF ", "HPGL", "HPA4", "IPE ", "JAVA"};

void draw_case(const Case &c, PlotState *s, bool point_by_point)
{
    s->line_point_by_point = point_by_point ? 1 : 0;
    c.draw();
}

TEST(CurvePieces, EveryWriterWritesWhatThePointByPointRouteWrites)
{
    for (const Case &c : cases()) {
        for (const char *format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " on " + format);
            doctest::DocPlot pieces, points;
            const auto page = [&c] {
                if (c.page_mode != nullptr) pagmod(c.page_mode);
            };
            doctest::make_doc_plot(pieces, format, "plot.out", page, [&](PlotState *s) { draw_case(c, s, false); });
            doctest::make_doc_plot(points, format, "plot.out", page, [&](PlotState *s) { draw_case(c, s, true); });
            ASSERT_EQ(pieces.exit_code, 0) << pieces.out;
            EXPECT_GT(pieces.text.size(), 200u);
            EXPECT_TRUE(pieces.text == points.text) << "the files differ";
            EXPECT_EQ(pieces.out, points.out);
        }
    }
}

// The reports of points outside the axis scaling, which a curve drawn in
// pieces makes piece by piece as it draws: each point once, in order.
TEST(CurvePieces, PointsOutsideTheScalingAreReportedOnceInOrder)
{
    doctest::DocPlot p;
    doctest::make_doc_plot(p, "PNG ", "plot.png", nullptr, [](PlotState *) { leaving_axes(); });
    ASSERT_EQ(p.exit_code, 0) << p.out;
    std::vector<std::string> reports;
    for (const std::string &line : doctest::split_lines(p.out))
        if (line.find("out of axis scaling") != std::string::npos) reports.push_back(line);
    ASSERT_EQ(reports.size(), 62u) << p.out;
    const auto report = [](const char *point) { return std::string(" <<<< (") + point + ") out of axis scaling in curve!"; };
    EXPECT_EQ(reports[0], report("  7.0000e+02 /  3.0000e+00"));
    EXPECT_EQ(reports[59], report("  7.5900e+02 /  3.0000e+00"));
    EXPECT_EQ(reports[60], report("  1.5000e+03 / -5.0000e+00"));
    EXPECT_EQ(reports[61], report("  2.9990e+03 /  4.0000e+00"));
}

std::vector<uint8_t> window_picture(const Case &c, bool point_by_point)
{
    fresh_record();
    metafl("XWIN");
    winsiz(853, 603);
    if (c.page_mode != nullptr) pagmod(c.page_mode);
    vxlini();
    errmod("PROT", "OFF");
    PlotState *s = qqgglb();
    draw_case(c, s, point_by_point);
    sendbf();
    const WindowRecord *r = s->win_record;
    std::vector<uint8_t> rgb = surface_rgb(r, r->win_set->win_draw_dc);
    vxlfin();
    return rgb;
}

// A screen window shows the same picture either way, on a true-colour and
// on a palette screen.
TEST(CurvePieces, WindowPicturesAreThoseOfThePointByPointRoute)
{
    for (int bits : {24, 8}) {
        const HeadlessScreenScope screen(headless_screen(1920, 1080, bits));
        for (const Case &c : cases()) {
            SCOPED_TRACE(std::string(c.name) + " on a screen of " + std::to_string(bits) + " bits");
            const std::vector<uint8_t> pieces = window_picture(c, false);
            const std::vector<uint8_t> points = window_picture(c, true);
            ASSERT_EQ(pieces.size(), points.size());
            std::size_t differ = 0, first = 0;
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (pieces[i] != points[i] && differ++ == 0) first = i / 3;
            EXPECT_EQ(differ, 0u) << "first at " << first % 853 << "," << first / 853;
        }
    }
    fresh_record();
}

} // namespace
