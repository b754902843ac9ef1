/*
 * Runs a drawing callback in a plot on the memory raster and brings pixel colours back as text.
 * The callback inside run_plot prints the colour under each requested point on one line and, for a
 * positive step, the resolution and a grid of samples; raster_run then parses the first line into
 * numbers and passes the rest on unparsed. The body must print nothing itself, since its output
 * would come first and be read as colours.
 */
#include "fields/raster_probe.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "charts/axis_test_support.h"
#include "fields/contour_fields.h"
#include "kernel/window_record.h"
#include "kernel/state.h"
#include "output/raster/memory_raster.h"

RasterRun raster_run(const std::function<void(PlotState *)> &body, const std::vector<Point> &points, int step)
{
    const PlotRun r = run_plot(
        [&](PlotState *s) {
            open_contour_axes();
            body(s);
            qqFlushBuffer(s->win_record, 0);
            const WindowRecord *w = s->win_record;
            const double res = s->dev_resolution;
            // One byte per pixel, with no range check: points must lie on the raster.
            auto pixel = [&](int x, int y) {
                return static_cast<int>(w->dev_pixels[static_cast<size_t>(y) * w->dev_bytes_per_row + x]);
            };
            for (const Point &p : points)
                std::printf("%d ", pixel(static_cast<int>(p.first * res + 0.5), static_cast<int>(p.second * res + 0.5)));
            std::printf("\n");
            if (step > 0) {
                std::printf("%.17g\n", res);
                for (int y = static_cast<int>(400 * res) + 1; y < 1600 * res - 1; y += step)
                    for (int x = static_cast<int>(500 * res) + 1; x < 1700 * res - 1; x += step)
                        std::printf("%d %d %d\n", x, y, pixel(x, y));
            }
            return 0;
        },
        "VIRT");
    RasterRun out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const size_t eol = r.out.find('\n');
    size_t pos = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        int v = -1, used = 0;
        // The blank before %n makes used include the separator, so pos lands on the next number.
        if (std::sscanf(r.out.c_str() + pos, "%d %n", &v, &used) != 1) break;
        out.at.push_back(v);
        pos += used;
    }
    if (eol != std::string::npos) out.samples = r.out.substr(eol + 1);
    return out;
}

Point plot_of(double x, double y) { return {1100 + 200 * x, 1000 - 200 * y}; }

std::string join(const std::vector<double> &v)
{
    std::string s;
    char buf[40];
    for (double d : v) {
        std::snprintf(buf, sizeof buf, "%.17g ", d);
        s += buf;
    }
    return s + "\n";
}
