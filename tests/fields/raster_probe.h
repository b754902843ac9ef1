// Probes of the memory raster for the tests of filled contours.
#ifndef VEXLAR_TESTS_FIELDS_RASTER_PROBE_H
#define VEXLAR_TESTS_FIELDS_RASTER_PROBE_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct PlotState;

using Point = std::pair<double, double>;

// The colour index of the memory raster at each plot point after body drew
// on the axis system of open_contour_axes; samples then lists every
// step-th pixel of the axis area as "px py colour" lines after a line with
// the resolution.
struct RasterRun {
    std::vector<int> at;
    std::string samples;
};
RasterRun raster_run(const std::function<void(PlotState *)> &body, const std::vector<Point> &points, int step = 0);

// The plot point of user (x, y) in the axis system of open_contour_axes.
Point plot_of(double x, double y);

// The values with 17 digits, separated by blanks, and a line feed.
std::string join(const std::vector<double> &v);

#endif
