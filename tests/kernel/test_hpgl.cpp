// HPGL: its records, its header and trailer, and plot files that hp2xx
// converts with the extents of the resolution table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/text_plot.h"
#include "vexlar.h"

namespace {

TEST(Hpgl, PenAndColourRecords)
{
    TextPlot p(DEV_HPGL, 1.0);
    PlotState *s = p.state();
    hpgl_point(s, 12, 345, 3);
    hpgl_point(s, 1234, 567, 2);
    qqsclr(s, 5);
    qqsclr(s, 0x010000FF); // explicit red: the nearest index of the grey table is black
    dbox(s, 10, 20, 11, 20, 7); // one stroke, then the final one on y2
    hpgl_trailer(s);
    EXPECT_EQ(p.text(), "PU12,345;PD1234,567;SP5;SP0;SP7;PU10,2079;PD11,2079;PU10,2079;PD11,2079;PU0,0;\n");
}

TEST(Hpgl, HeaderWithAndWithoutInitialisation)
{
    {
        TextPlot p(DEV_HPA4, 1.0);
        p.state()->hpgl_plot_mode = 0;
        hpgl_header(p.state());
        EXPECT_EQ(p.text(), " SP1;\n");
    }
    TextPlot p(DEV_HPGL, 1.0);
    p.state()->hpgl_plot_mode = 1;
    hpgl_header(p.state());
    EXPECT_EQ(p.text(), "IN;SP1;LT;PU;\n SP1;\n");
    p.state()->hpgl_plot_mode = 0;
}

// What hp2xx says about a file: whether it read it without complaint, and
// the coordinate range it found.
struct Hp2xxReport {
    bool clean = false;
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    std::string log;
};

Hp2xxReport run_hp2xx(const char *file)
{
    Hp2xxReport r;
    const std::string command = std::string("hp2xx -m hpgl -f hp2xx.out ") + file + " </dev/null 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char line[512];
    bool ignored = true;
    int unexpected = -1, high_pens = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        r.log += line;
        int n;
        if (std::sscanf(line, "HPGL command(s) ignored: %d", &n) == 1) ignored = n != 0;
        if (std::sscanf(line, "Unexpected event(s): %d", &n) == 1) unexpected = n;
        // Every plot starts in the table's foreground, index 255 of the
        // default table: hp2xx has fewer pens and takes one of its own.
        if (std::sscanf(line, "Illegal pen number %d", &n) == 1 && n == 255) ++high_pens;
        std::sscanf(line, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &r.x1, &r.y1, &r.x2, &r.y2);
    }
    r.clean = pclose(pipe) == 0 && !ignored && unexpected == high_pens;
    return r;
}

// A frame around the whole page on each HPGL device: hp2xx must read the
// file cleanly, and the frame's extent is the page at the device's
// resolution, with the long side along x on the sheet sizes.
TEST(Hpgl, Hp2xxReadsEveryDeviceWithTheTableExtents)
{
    if (std::system("command -v hp2xx >/dev/null") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    struct Case {
        const char *device;
        const char *page;
        double long_limit, short_limit; // 0: resolution 4 (HPGL)
    };
    const Case cases[] = {
        {"HPGL", "DA4L", 0, 0},           {"HPA4", "DA4L", 10870, 7600},  {"HPA3", "DA4L", 15970, 10870},
        {"HPA2", "DA4L", 21360, 13440},   {"HPA1", "DA4L", 30280, 21360}, {"HPA4", "DA4P", 10870, 7600},
        {"HPGL", "DA4P", 0, 0},
    };
    for (const Case &c : cases) {
        const ChildResult r = run_in_tempdir_child([&] {
            metafl(c.device);
            setpag(c.page);
            vxlini();
            PlotState *s = jqqlev(1, 3, "test");
            if (s == nullptr) return 1;
            const int w = s->page_width, h = s->page_height;
            const double g = std::max(w, h), k = std::min(w, h);
            double res = 4.0;
            if (c.long_limit > 0) res = std::min(4.0, std::min(c.long_limit / g, c.short_limit / k));
            if (std::abs(s->dev_resolution - res) > 1e-12) {
                std::printf("resolution %.17g, expected %.17g\n", s->dev_resolution, res);
                return 2;
            }
            qqsclr(s, 2);
            const int corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
            for (int i = 0; i < 5; ++i) xjdraw(s, corners[i][0], corners[i][1], i == 0 ? 3 : 2);
            const bool sheet = std::strcmp(c.device, "HPGL") != 0;
            // The sheet sizes turn a portrait page; HPGL keeps the page upright.
            const double ex = vx_device_int((sheet ? g : w) * res), ey = vx_device_int((sheet ? k : h) * res);
            vxlfin();
            const Hp2xxReport rep = run_hp2xx("vexlar.hpg");
            std::printf("%s", rep.log.c_str());
            if (!rep.clean) return 3;
            if (rep.x1 != 0 || rep.y1 != 0 || rep.x2 != ex || rep.y2 != ey) {
                std::printf("range %g %g %g %g, expected 0 0 %g %g\n", rep.x1, rep.y1, rep.x2, rep.y2, ex, ey);
                return 4;
            }
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << c.device << " " << c.page << "\n" << r.out;
    }
}

} // namespace
