// Map tests: a child prints where points should land ("E x y" lines, plot
// coordinates of qqpos2) next to its messages; the parent reads both apart.
#ifndef VEXLAR_TESTS_CHARTS_MAP_TEST_SUPPORT_H
#define VEXLAR_TESTS_CHARTS_MAP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/coordinates.h"
#include "support/capture.h"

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

// ---- Fixture map files -------------------------------------------------------------

inline std::string write_bytes(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

inline std::string little_endian(const std::vector<int32_t> &values)
{
    std::string b;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return b;
}

inline std::string big_endian(const std::vector<int32_t> &values)
{
    std::string b;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 3; i >= 0; --i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return b;
}

// The own format's values of a point.
inline int32_t lon_value(double lon) { return static_cast<int32_t>(std::lround((lon + 180) * 1000)); }
inline int32_t lat_value(double lat) { return static_cast<int32_t>(std::lround((lat + 90) * 1000)); }

// Values padded with -9000 to whole blocks of 20.
inline std::vector<int32_t> blocks(std::vector<int32_t> v)
{
    while (v.size() % 20 != 0) v.push_back(-9000);
    return v;
}

// A temporary data directory with a map folder.
inline std::string data_dir()
{
    const std::string dir = make_temp_dir();
    mkdir((dir + "/map").c_str(), 0755);
    return dir;
}

// One GSHHS-format record of the given version and level (north limit in
// micro-degrees).
inline std::string gshhs_record(int id, int version, int level, const MapPoints &pts, int32_t north = 0)
{
    std::vector<int32_t> v = {id, static_cast<int32_t>(pts.size()), level | version << 8, 0, 0, 0, north, 0};
    std::string b = big_endian(v);
    b += std::string(version == 0 ? 4 : version >= 7 ? 12 : 0, '\x7f');
    for (const auto &p : pts) {
        const double lon = p.first < 0 ? p.first + 360 : p.first;
        b += big_endian({static_cast<int32_t>(std::lround(lon * 1e6)), static_cast<int32_t>(std::lround(p.second * 1e6))});
    }
    return b;
}

#endif
