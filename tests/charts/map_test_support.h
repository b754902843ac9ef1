// Map tests: a child prints where points should land ("E x y" lines, plot
// coordinates of qqpos2) next to its messages; the parent reads both apart.
#ifndef VEXLAR_TESTS_CHARTS_MAP_TEST_SUPPORT_H
#define VEXLAR_TESTS_CHARTS_MAP_TEST_SUPPORT_H

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/coordinates.h"

using MapPoints = std::vector<std::pair<double, double>>;

// Print the plot position of (lon, lat) as an "E x y" line.
inline void expect_at(PlotState *s, double lon, double lat)
{
    double px, py;
    qqpos2(s, lon, lat, &px, &py);
    std::printf("E %.9f %.9f\n", px, py);
}

// The "E" positions a child printed.
inline MapPoints expected(const std::string &out)
{
    MapPoints pts;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        double x, y;
        if (std::sscanf(line.c_str(), "E %lf %lf", &x, &y) == 2) pts.push_back({x, y});
    }
    return pts;
}

// The other lines a child printed (its messages).
inline std::string messages(const std::string &out)
{
    std::istringstream in(out);
    std::string line, rest;
    while (std::getline(in, line))
        if (line.rfind("E ", 0) != 0) rest += line + "\n";
    return rest;
}

// The metafile reader splits long polylines into pieces of 100 points:
// pieces that go on where the last one ended are one line again.
inline std::vector<Stroke> joined_strokes(const std::vector<Stroke> &strokes)
{
    std::vector<Stroke> lines;
    bool full = false;  // the last piece had 100 points
    for (const Stroke &st : strokes) {
        if (full && !st.points.empty() && lines.back().points.back() == st.points.front())
            lines.back().points.insert(lines.back().points.end(), st.points.begin() + 1, st.points.end());
        else
            lines.push_back(st);
        full = st.points.size() == 100;
    }
    return lines;
}

#endif
