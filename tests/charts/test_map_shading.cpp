// Continent, land, sea and country shading from small fixture map files,
// drawn on the text metafile and read back: which polygons are outlined,
// which points the fills cover, the pen lifts at the date line, the pole
// closure, the regional routines' entries and legend, and the messages of
// overflows and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/map_shading.h"
#include "charts/map_test_support.h"
#include "support/python_ref.h"
#include "kernel/state.h"
#include "support/page_render.h"
#include "support/plot_cost.h"
#include "vexlar.h"

namespace {

using Points = MapPoints;

// The own format's values of a square polygon of the given id, corner and
// side (degrees).
std::vector<int32_t> own_square(int id, double lon, double lat, double side)
{
    return {id * 1000,         -1,
            lon_value(lon),    lat_value(lat),
            lon_value(lon + side), lat_value(lat),
            lon_value(lon + side), lat_value(lat + side),
            lon_value(lon),    lat_value(lat + side)};
}

std::vector<int32_t> join(const std::vector<std::vector<int32_t>> &parts)
{
    std::vector<int32_t> v;
    for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return blocks(v);
}

// The body in a plot on a CYLI map of the whole world (or the map that axes
// opens), with the map files of dir (the library's own data when dir is
// empty).
PlotRun shade(const std::string &dir, const std::function<void(PlotState *)> &body,
              const std::function<void()> &axes = nullptr)
{
    return run_plot([&](PlotState *s) {
        setenv("VEXLAR", dir.empty() ? VEXLAR_SOURCE_DIR "/data" : dir.c_str(), 1);
        nograf();
        if (axes)
            axes();
        else
            grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        body(s);
        return 0;
    });
}

// Whether a horizontal piece of some stroke, within a plot unit of (x, y)
// in height, covers x: the scan lines of a fill.
bool covered(const std::vector<Stroke> &strokes, double x, double y)
{
    for (const Stroke &st : strokes)
        for (size_t i = 1; i < st.points.size(); ++i) {
            const auto &a = st.points[i - 1], &b = st.points[i];
            if (std::fabs(a.second - b.second) < 0.01 && std::fabs(a.second - y) <= 1.0 &&
                std::min(a.first, b.first) <= x && x <= std::max(a.first, b.first))
                return true;
        }
    return false;
}

int count_text(const std::string &out, const std::string &text)
{
    int n = 0;
    for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
    return n;
}

const char *const kOverflow = "Overflow of map coordinates";

// ---- shdmap with map1.dat --------------------------------------------------------------

// A square per continent id 1..8, 30 degrees apart, and one more of id 2
// after the lakes that only ALL reaches: the reading of a continent stops at
// the first larger id.
struct ContinentFixture {
    std::string dir = data_dir();
    ContinentFixture()
    {
        std::vector<std::vector<int32_t>> parts;
        for (int id = 1; id <= 8; ++id) parts.push_back(own_square(id, corner(id), 0, 10));
        parts.push_back(own_square(2, corner(9), 0, 10));
        write_bytes(dir + "/map/map1.dat", little_endian(join(parts)));
    }
    static double corner(int k) { return -170 + 35 * (k - 1); }
};

TEST(MapShading, ContinentKeywordsSelectTheirPolygons)
{
    const ContinentFixture fx;
    struct KeywordCase {
        const char *keyword;
        std::vector<int> squares;  // 1..9, 9 the late id-2 square
    };
    const KeywordCase cases[] = {
        {"ALL", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"ANTA", {1}}, {"AFRI", {2}}, {"EURA", {3, 5}}, {"EURO", {3, 5}},
        {"AUST", {4}}, {"NORT", {6}}, {"SOUT", {7}}, {"lake", {8}},
    };
    std::vector<Stroke> eura;
    for (const KeywordCase &c : cases) {
        const PlotRun r = shade(fx.dir, [&](PlotState *s) {
            for (int k = 1; k <= 9; ++k) expect_at(s, ContinentFixture::corner(k), 0);
            shdmap(c.keyword);
        });
        const Points corners = expected(r.out);
        ASSERT_EQ(corners.size(), 9u);
        std::vector<int> drawn;
        for (const Stroke &st : joined_strokes(r.strokes)) {
            ASSERT_EQ(st.points.size(), 5u) << c.keyword << ": a closed outline";
            for (int k = 0; k < 9; ++k)
                if (std::hypot(st.points[0].first - corners[k].first, st.points[0].second - corners[k].second) < 0.6)
                    drawn.push_back(k + 1);
        }
        EXPECT_EQ(drawn, c.squares) << c.keyword;
        EXPECT_EQ(messages(r.out), "") << c.keyword;
        if (std::string(c.keyword) == "EURA") eura = r.strokes;
        if (std::string(c.keyword) == "EURO") {
            ASSERT_EQ(r.strokes.size(), eura.size());
            for (size_t i = 0; i < eura.size(); ++i) EXPECT_EQ(r.strokes[i].points, eura[i].points);
        }
    }
    const PlotRun bad = shade(fx.dir, [](PlotState *) { shdmap("WORL"); });
    EXPECT_TRUE(bad.strokes.empty());
    EXPECT_EQ(bad.out, warning(2, "Incorrect parameter", "shdmap", "WORL")) << bad.out;
}

// LAND and SEA fill every polygon together by the even-odd rule, a lake
// (id 8) cutting its hole into the land; a continent keyword fills its own
// polygon alone.
TEST(MapShading, LandSeaAndContinentFills)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/map1.dat", little_endian(join({own_square(2, -60, -40, 100), own_square(8, -20, -10, 20)})));
    struct FillCase {
        const char *keyword;
        bool lake, land, sea;  // covered at (0, 0), (30, 30) and (120, 0)
    };
    const FillCase cases[] = {
        {"LAND", false, true, false},
        {"SEA", true, false, true},
        {"AFRI", true, true, false},
    };
    for (const FillCase &c : cases) {
        const PlotRun r = shade(dir, [&](PlotState *s) {
            expect_at(s, 0, 0);
            expect_at(s, 30, 30);
            expect_at(s, 120, 0);
            noarln();
            shdpat(16);
            shdmap(c.keyword);
        });
        const Points p = expected(r.out);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(covered(r.strokes, p[0].first, p[0].second), c.lake) << c.keyword;
        EXPECT_EQ(covered(r.strokes, p[1].first, p[1].second), c.land) << c.keyword;
        EXPECT_EQ(covered(r.strokes, p[2].first, p[2].second), c.sea) << c.keyword;
        EXPECT_EQ(messages(r.out), "") << c.keyword;
    }
}

// LAND and SEA on a map as large as a page of 2^20 plot units each way,
// which the device draws a few thousand lines high: their scan lines, a
// plot unit apart, crowd its lines, and the fills cost what the device
// shows, not what the page's plot units number: a few strokes per line of
// the device, a file of a few megabytes. Line by line they wrote a stroke
// for each of a million lines. The sea on a cylindrical and an elliptical
// map, where its lines end at the map's outline.
TEST(MapShading, FillsOnAHugePageCostWhatTheDeviceShows)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/map1.dat", little_endian(join({own_square(2, -60, -40, 100), own_square(8, -20, -10, 20),
                                                           own_square(4, 100, -50, 30)})));
    const char *const fills[][2] = {{"CYLI", "LAND"}, {"CYLI", "SEA"}, {"MOLL", "SEA"}};
    for (const char *device : {"PNG", "PS", "SVG", "PDF"}) {
        SCOPED_TRACE(device);
        const ChildResult r = run_cost_bounded([device, &dir, &fills] {
            setenv("VEXLAR", dir.c_str(), 1);
            for (const auto &fill : fills) {
                metafl(device);
                std::string file = std::string("plot.") + device;
                for (char &c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                setfil(file.c_str());
                filmod("DELE");
                page(1 << 20, 1 << 20);
                vxlini();
                errmod("PROT", "OFF");
                axspos(1000, (1 << 20) - 1000);
                axslen((1 << 20) - 2000, (1 << 19));
                nograf();
                projct(fill[0]);
                grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
                noarln();
                shdpat(16);
                shdmap(fill[1]);
                const std::string what = std::string(fill[0]) + " " + fill[1];
                finish_printing_cost(what, file.c_str());
                // What the fill shows: the share of the picture covered
                // (crowded lines paint areas on the files that a viewer may
                // render finer: their strokes no longer tell).
                Picture shown;
                if (!render_to_width(file, 400, &shown)) return 1;
                std::printf("%s covered %.4f\n", what.c_str(),
                            static_cast<double>(covered_pixels(shown)) / (shown.width * shown.height));
            }
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << r.out;
        EXPECT_EQ(r.exit_code, 0) << r.out;
        for (const auto &fill : fills) {
            const std::string what = std::string(fill[0]) + " " + fill[1];
            PlotCost cost;
            ASSERT_TRUE(printed_cost(r.out, what, &cost)) << r.out;
            EXPECT_LE(cost.bytes, 4u << 20) << what;
            EXPECT_LE(cost.strokes, 16 * cost.lines) << what;
            const size_t at = r.out.find(what + " covered ");
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_GT(std::strtod(r.out.c_str() + at + what.size() + 9, nullptr), 0.01) << what << ": filled";
        }
    }
}

// ---- GSHHS-format shorelines ------------------------------------------------------------

// A polygon that crosses the date line twice: out to the east of it at its
// third point and back at its sixth.
const Points kChukotka = {{170, 60}, {179, 60}, {-175, 60}, {-170, 65}, {-175, 70}, {179, 70}, {170, 70}};

TEST(MapShading, ShorelineAcrossTheDateLineTwice)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/gshhs_l.b", gshhs_record(1, 7, 1, kChukotka));
    // The outline is lifted at both crossings.
    const PlotRun outline = shade(dir, [&](PlotState *s) {
        for (const auto &p : kChukotka) expect_at(s, p.first, p.second);
        shdmap("GSHL");
    });
    const Points at = expected(outline.out);
    const std::vector<Stroke> lines = joined_strokes(outline.strokes);
    ASSERT_EQ(lines.size(), 3u) << outline.out;
    const std::vector<std::vector<int>> pieces = {{0, 1}, {2, 3, 4}, {5, 6}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(lines[i].points.size(), pieces[i].size()) << "piece " << i;
        for (size_t j = 0; j < pieces[i].size(); ++j) {
            EXPECT_NEAR(lines[i].points[j].first, at[pieces[i][j]].first, 0.6);
            EXPECT_NEAR(lines[i].points[j].second, at[pieces[i][j]].second, 0.6);
        }
    }
    // Filled in two parts: the piece beyond the date line on its own, the
    // rest with a strip at the date line; nothing across the map between.
    const PlotRun fill = shade(dir, [&](PlotState *s) {
        expect_at(s, -172, 65);
        expect_at(s, 175, 65);
        expect_at(s, 0, 65);
        noarln();
        shdpat(16);
        shdmap("GSHL");
    });
    const Points p = expected(fill.out);
    EXPECT_TRUE(covered(fill.strokes, p[0].first, p[0].second));
    EXPECT_TRUE(covered(fill.strokes, p[1].first, p[1].second));
    EXPECT_FALSE(covered(fill.strokes, p[2].first, p[2].second));
    EXPECT_EQ(messages(fill.out), "");
}

// An Antarctic polygon (north limit below -60 degrees) runs once around the
// pole and is closed along it: the fill reaches the pole, the sea stops at
// the coast, and the outline ends at the first of the two pole points.
TEST(MapShading, AntarcticShorelineClosedOverThePole)
{
    const std::string dir = data_dir();
    Points ring;
    for (int k = 0; k < 36; ++k) ring.push_back({-175 + 10 * k, -70 + (k % 2) * 2});
    ring.push_back({-175, -70});
    write_bytes(dir + "/map/gshhs_l.b", gshhs_record(1, 7, 1, ring, -63000000));
    struct PoleCase {
        const char *keyword;
        bool pole, ocean;  // covered at (0, -80) and (0, -50)
    };
    for (const PoleCase &c : {PoleCase{"GSHL", true, false}, PoleCase{"LSEA", false, true}}) {
        const PlotRun r = shade(dir, [&](PlotState *s) {
            expect_at(s, 0, -80);
            expect_at(s, 0, -50);
            noarln();
            shdpat(16);
            shdmap(c.keyword);
        });
        const Points p = expected(r.out);
        EXPECT_EQ(covered(r.strokes, p[0].first, p[0].second), c.pole) << c.keyword;
        EXPECT_EQ(covered(r.strokes, p[1].first, p[1].second), c.ocean) << c.keyword;
    }
    const PlotRun outline = shade(dir, [&](PlotState *s) {
        expect_at(s, 175, -90);
        shdmap("GSHL");
    });
    const std::vector<Stroke> lines = joined_strokes(outline.strokes);
    ASSERT_EQ(lines.size(), 1u) << outline.out;
    // The 36 points of the coast, the repeated first one's jump replaced by
    // the first pole point: the line stops short of the last two points.
    ASSERT_EQ(lines[0].points.size(), 37u);
    const Points pole = expected(outline.out);
    EXPECT_NEAR(lines[0].points.back().first, pole[0].first, 0.6);
    // The pole lies on the lower edge of the axis system, whose clip keeps
    // it a plot unit inside.
    EXPECT_NEAR(lines[0].points.back().second, pole[0].second, 1.1);
}

// The sea keeps only polygons of more than 20, 50 or 100 points by
// resolution: a smaller island is sea.
TEST(MapShading, SeaDropsPolygonsUnderTheMinimumSize)
{
    const auto circle = [](double lon, int n) {
        Points p;
        for (int i = 0; i < n; ++i)
            p.push_back({lon + 10 * std::cos(2 * M_PI * i / n), 10 * std::sin(2 * M_PI * i / n)});
        return p;
    };
    struct SizeCase {
        const char *file, *keyword;
        int minimum;
    };
    for (const SizeCase &c : {SizeCase{"gshhs_l.b", "LSEA", 20}, SizeCase{"gshhs_i.b", "ISEA", 50},
                              SizeCase{"gshhs_h.b", "HSEA", 100}}) {
        const std::string dir = data_dir();
        write_bytes(dir + "/map/" + c.file,
                    gshhs_record(1, 7, 1, circle(-60, c.minimum)) + gshhs_record(2, 7, 1, circle(60, c.minimum + 1)));
        const PlotRun r = shade(dir, [&](PlotState *s) {
            expect_at(s, -60, 0);
            expect_at(s, 60, 0);
            noarln();
            shdmap(c.keyword);
        });
        const Points p = expected(r.out);
        EXPECT_TRUE(covered(r.strokes, p[0].first, p[0].second)) << c.keyword << ": too small, sea";
        EXPECT_FALSE(covered(r.strokes, p[1].first, p[1].second)) << c.keyword << ": an island";
        EXPECT_EQ(messages(r.out), "") << c.keyword;
    }
}

// The four levels of the shorelines nested in each other: the land fill
// covers them all, and the sea, by the even-odd rule, covers the sea, the
// lake and the pond but neither the land nor the island in the lake.
TEST(MapShading, ShorelineLevelsNestedInTheSea)
{
    const auto square = [](double half) {
        Points p;
        for (int side = 0; side < 4; ++side)
            for (int i = 0; i < 8; ++i) {
                const double t = -half + 2 * half * i / 8;
                const double x[4] = {t, half, -t, -half}, y[4] = {-half, t, half, -t};
                p.push_back({x[side], y[side]});
            }
        p.push_back(p.front());
        return p;
    };
    const std::string dir = data_dir();
    write_bytes(dir + "/map/gshhs_l.b", gshhs_record(1, 7, 1, square(60)) + gshhs_record(2, 7, 2, square(40)) +
                                            gshhs_record(3, 7, 3, square(20)) + gshhs_record(4, 7, 4, square(8)));
    // sea, land, lake, island in the lake, pond on the island
    const double probes[5] = {120, 50, 30, 14, 0};
    struct LevelCase {
        const char *keyword;
        bool covered[5];
    };
    const LevelCase cases[] = {
        {"GSHL", {false, true, true, true, true}},
        {"LSEA", {true, false, true, false, true}},
    };
    for (const LevelCase &c : cases) {
        const PlotRun r = shade(dir, [&](PlotState *s) {
            for (double x : probes) expect_at(s, x, 1);
            noarln();
            shdpat(16);
            shdmap(c.keyword);
        });
        const Points p = expected(r.out);
        ASSERT_EQ(p.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(covered(r.strokes, p[i].first, p[i].second), c.covered[i]) << c.keyword << " probe " << i;
        EXPECT_EQ(messages(r.out), "") << c.keyword;
    }
}

// A sea polygon that crosses the date line twice in the far north: the
// piece beyond it lies on the eastern edge in the polygon and once more on
// the western edge as a polygon of its own, so that neither side of the
// map between them becomes land.
TEST(MapShading, SeaAcrossTheDateLineInTheNorth)
{
    Points ring;
    for (int lon = 100; lon <= 170; lon += 10) ring.push_back({lon, 65});
    ring.push_back({179, 65});
    for (const auto &p : Points{{-179, 68}, {-175, 66}, {-170, 68}, {-170, 72}, {-175, 74}, {-179, 72}}) ring.push_back(p);
    ring.push_back({179, 72});
    for (int lon = 170; lon >= 100; lon -= 10) ring.push_back({lon, 75});
    const std::string dir = data_dir();
    write_bytes(dir + "/map/gshhs_l.b", gshhs_record(1, 7, 1, ring));
    struct SeaCase {
        double lon, lat;
        bool sea;
    };
    const SeaCase cases[] = {{-175, 70, false}, {150, 70, false}, {175, 70, false}, {0, 70, true}, {-120, 70, true}};
    const PlotRun r = shade(dir, [&](PlotState *s) {
        for (const SeaCase &c : cases) expect_at(s, c.lon, c.lat);
        shdmap("LSEA");
    });
    const Points at = expected(r.out);
    ASSERT_EQ(at.size(), std::size(cases));
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(covered(r.strokes, at[i].first, at[i].second), cases[i].sea) << cases[i].lon << " " << cases[i].lat;
    EXPECT_EQ(messages(r.out), "");
}

// Antarctica is neither read nor drawn on a conical map from 20 to 70
// degrees north, from the fixture files and from the library's data; a
// map that shows the south reads it.
TEST(MapShading, NorthernConicalMapsReadNoAntarcticPolygon)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/map1.dat", little_endian(join({own_square(1, -40, -80, 20), own_square(2, 0, 30, 10)})));
    write_bytes(dir + "/map/gshhs_l.b", gshhs_record(1, 7, 1, {{-40, -80}, {-20, -80}, {-20, -70}}, -70000000) +
                                            gshhs_record(2, 7, 1, {{0, 30}, {10, 30}, {10, 40}}));
    const auto conical = [] {
        projct("CONF");
        grafmp(-40, 40, -40, 20, 20, 70, 20, 10);
    };
    const auto southern = [] {
        projct("CONF");
        grafmp(-40, 40, -40, 20, -70, -20, -70, 10);
    };
    struct ReadCase {
        const char *what;
        bool own_data;
        std::function<void()> axes;
        bool reads;  // any Antarctic polygon, per keyword
    };
    const ReadCase cases[] = {
        {"north, fixtures", false, conical, false},
        {"north, library data", true, conical, false},
        {"linear, fixtures", false, nullptr, true},
        {"south, library data", true, southern, true},
    };
    for (const ReadCase &c : cases) {
        for (const char *keyword : {"ALL", "ANTA", "LAND", "GSHL", "LSEA"}) {
            const PlotRun r = shade(c.own_data ? "" : dir, [&](PlotState *) {
                const int before = map_antarctic_reads();
                shdmap(keyword);
                std::printf("R %d\n", map_antarctic_reads() - before);
            }, c.axes);
            int reads = -1;
            const size_t at = r.out.find("R ");
            ASSERT_NE(at, std::string::npos) << r.out;
            std::sscanf(r.out.c_str() + at, "R %d", &reads);
            EXPECT_EQ(reads > 0, c.reads) << c.what << " " << keyword << ": " << reads;
            if (!c.own_data && c.reads) {
                EXPECT_EQ(reads, 1) << c.what << " " << keyword;
            }
        }
    }
}

// ---- The regional routines -------------------------------------------------------------

// map2.dat and map4.dat with a square per id of the list, 12 degrees apart.
const std::vector<int> kRegionIds = {15, 16, 29, 34, 35, 36, 40, 43, 44, 45};

std::string region_fixture()
{
    const std::string dir = data_dir();
    std::vector<std::vector<int32_t>> parts;
    for (size_t k = 0; k < kRegionIds.size(); ++k) parts.push_back(own_square(kRegionIds[k], -170 + 30.0 * k, 0, 8));
    const std::string bytes = little_endian(join(parts));
    write_bytes(dir + "/map/map2.dat", bytes);
    write_bytes(dir + "/map/map4.dat", bytes);
    return dir;
}

TEST(MapShading, RegionalEntriesSelectAndColourPolygons)
{
    const std::string dir = region_fixture();
    using Shader = void (*)(const int *, const long *, const int *, int);
    struct EntryCase {
        const char *what;
        Shader routine;
        std::vector<int> ids, colours;
        std::vector<int> want;  // colour per id of kRegionIds, -1 not drawn
    };
    const EntryCase cases[] = {
        {"Europe: 15 takes 34, 35, 40, 43, 45", shdeur, {15}, {3}, {3, -1, -1, 3, 3, -1, 3, 3, -1, 3}},
        {"Europe: 29 takes 36, 44", shdeur, {29}, {6}, {-1, -1, 6, -1, -1, 6, -1, -1, 6, -1}},
        {"Africa: 15 alone", shdafr, {15}, {3}, {3, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"0 selects all, a later entry overrides", shdeur, {0, 16}, {4, 5}, {4, 5, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"a later 0 overrides every earlier entry", shdeur, {16, 0}, {5, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const EntryCase &c : cases) {
        const std::vector<long> patterns(c.ids.size(), 0);
        const PlotRun r = shade(dir, [&](PlotState *s) {
            for (size_t k = 0; k < kRegionIds.size(); ++k) expect_at(s, -170 + 30.0 * k, 0);
            c.routine(c.ids.data(), patterns.data(), c.colours.data(), static_cast<int>(c.ids.size()));
        });
        const Points corners = expected(r.out);
        std::vector<int> got(kRegionIds.size(), -1);
        for (const Stroke &st : joined_strokes(r.strokes))
            for (size_t k = 0; k < corners.size(); ++k)
                if (std::hypot(st.points[0].first - corners[k].first, st.points[0].second - corners[k].second) < 0.6)
                    got[k] = st.colour;
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(messages(r.out), "") << c.what;
    }
}

// Each entry is a legend entry with its pattern and colour; the colour -1
// and a pattern that is no pattern code take the caller's, who gets both
// back; n below 1 stores nothing; bad ids and patterns warn while the
// shading runs.
TEST(MapShading, RegionalLegendEntriesAndWarnings)
{
    const std::string dir = region_fixture();
    const PlotRun r = shade(dir, [](PlotState *s) {
        const int ids[3] = {15, 16, 53};
        const long patterns[3] = {16, 45120, 4294967312L};
        const int colours[3] = {3, -1, 7};
        char buf[240];
        legini(buf, 3, 80);
        setclr(9);
        shdpat(5);
        shdeur(ids, patterns, colours, 3);
        std::printf("N %d\n", s->legend_stored_count);
        for (int j = 0; j < 3; ++j)
            std::printf("P %lld C %d\n", static_cast<long long>(s->legend_entry_pattern[j]), s->legend_entry_colour[j]);
        std::printf("now %lld %d\n", static_cast<long long>(s->pattern_current), s->colour_current);
        shdeur(ids, patterns, colours, 0);
        std::printf("N %d\n", s->legend_stored_count);
    });
    EXPECT_EQ(messages(r.out), warning(2, "Incorrect parameter", "shdeur", " 53") +
                                   warning(2, "Incorrect parameter", "shdeur", " 4294967312") +
                                   "N 3\nP 16 C 3\nP 45120 C 9\nP 5 C 7\nnow 5 9\n" +
                                   warning(2, "Incorrect parameter", "shdeur", " 0") + "N 3\n");
    EXPECT_FALSE(r.strokes.empty()) << "the shading ran";
}

// ---- Capacities and damaged files --------------------------------------------------------

std::vector<int32_t> long_polygon(int id, int points)
{
    std::vector<int32_t> v = {id * 1000, -1};
    for (int i = 0; i < points; ++i) v.insert(v.end(), {lon_value(-100 + 200.0 * i / points), lat_value(i % 2)});
    return v;
}

TEST(MapShading, OverflowDropsTheRestWithOneMessage)
{
    struct OverflowCase {
        const char *what, *file;
        std::string bytes;
        std::function<void()> call;
        int outline_points;  // of the first stroke, closed; 0: not checked
    };
    std::vector<std::vector<int32_t>> many;
    for (int k = 0; k < 501; ++k) many.push_back(own_square(2, -170 + (k % 30) * 11, -80 + (k / 30) * 9, 2));
    Points shore;
    for (int i = 0; i < 8300; ++i) shore.push_back({-100 + 200.0 * i / 8300, (i % 2) * 0.5});
    const OverflowCase cases[] = {
        {"a continent of 4100 points", "map1.dat", little_endian(join({long_polygon(2, 4100), long_polygon(2, 4100)})),
         [] { shdmap("AFRI"); }, 4001},
        {"land of 501 polygons", "map1.dat", little_endian(join(many)), [] { shdmap("LAND"); }, 0},
        {"a country of 25100 points", "map2.dat", little_endian(join({long_polygon(3, 25100)})),
         [] {
             const int id = 3;
             const long pattern = 0;
             const int colour = -1;
             shdeur(&id, &pattern, &colour, 1);
         },
         25001},
        {"a shoreline of 8300 points", "gshhs_l.b", gshhs_record(1, 7, 1, shore), [] { shdmap("GSHL"); }, 8200},
    };
    for (const OverflowCase &c : cases) {
        const std::string dir = data_dir();
        write_bytes(dir + "/map/" + c.file, c.bytes);
        const PlotRun r = shade(dir, [&](PlotState *) { c.call(); });
        EXPECT_EQ(count_text(r.out, kOverflow), 1) << c.what << "\n" << r.out;
        EXPECT_FALSE(r.strokes.empty()) << c.what;
        if (c.outline_points > 0) {
            const std::vector<Stroke> lines = joined_strokes(r.strokes);
            EXPECT_EQ(lines[0].points.size(), static_cast<size_t>(c.outline_points)) << c.what;
        }
    }
}

// Damaged files end the reading with message 119 (GSHHS-format records) or
// draw nothing from what cannot be read; a missing file gives warning 36.
TEST(MapShading, DamagedAndMissingFiles)
{
    const Points tri = {{0, 0}, {10, 0}, {10, 10}};
    const std::string good = gshhs_record(1, 7, 1, tri);
    std::string negative = gshhs_record(2, 7, 1, tri);
    negative[4] = '\xff';  // the point count's top byte: negative
    std::string huge = gshhs_record(2, 7, 1, tri);
    huge[4] = '\x7f';
    const std::string truncated = gshhs_record(2, 7, 1, {{20, 20}, {30, 20}, {30, 30}}).substr(0, 52);
    struct DamageCase {
        const char *what, *file;
        std::string bytes;
        const char *keyword;
        int strokes;  // outlines drawn
        int read_errors;
    };
    const DamageCase cases[] = {
        {"negative point count", "gshhs_l.b", good + negative, "GSHL", 1, 1},
        {"huge point count", "gshhs_l.b", good + huge, "GSHL", 1, 1},
        {"truncated record", "gshhs_l.b", good + truncated, "GSHL", 1, 1},
        {"truncated header", "gshhs_l.b", good + truncated.substr(0, 20), "GSHL", 1, 0},
        {"truncated record, sea: no fill", "gshhs_l.b", good + truncated, "LSEA", 0, 1},
        {"separators without points", "map1.dat", little_endian(blocks({1000, -1, 2000, -1, -1, -1, 3000, -1})), "ALL",
         0, 0},
    };
    for (const DamageCase &c : cases) {
        const std::string dir = data_dir();
        write_bytes(dir + "/map/" + c.file, c.bytes);
        const PlotRun r = shade(dir, [&](PlotState *) { shdmap(c.keyword); });
        EXPECT_EQ(r.exit_code, 0) << c.what;
        EXPECT_EQ(joined_strokes(r.strokes).size(), static_cast<size_t>(c.strokes)) << c.what;
        EXPECT_EQ(count_text(r.out, "Read error"), c.read_errors) << c.what << "\n" << r.out;
    }
    const std::string empty = data_dir();
    const PlotRun missing = shade(empty, [](PlotState *) {
        shdmap("ALL");
        const int id = 1;
        const long pattern = 16;
        const int colour = 2;
        shdusa(&id, &pattern, &colour, 1);
        shdmap("HSEA");
    });
    EXPECT_EQ(count_text(missing.out, "Warning 36"), 3) << missing.out;
    EXPECT_TRUE(missing.strokes.empty());
}

// ---- Land against sea on the library's shorelines ---------------------------------------

// The 1:110m shorelines on a Mercator map to PNG: land first, then the sea
// over it; tests/charts/map_shading_pixels.py checks 200 pixels away from
// the coasts against point-in-polygon on the file's polygons.
TEST(MapShading, LandAgainstSeaByPixels)
{
    const PlotRun r = run_plot(
        [](PlotState *s) {
            setenv("VEXLAR", VEXLAR_SOURCE_DIR "/data", 1);
            projct("MERC");
            nograf();
            grafmp(-180, 180, -180, 90, -80, 80, -80, 20);
            std::printf("M %.17g %.17g %.17g %.17g %.17g %d\n", s->coord_deg_to_rad, s->coord_user_to_plot[1],
                        s->coord_user_to_plot[2], s->coord_user_to_plot[3],
                        (s->axis_scaling[0][0] + s->axis_scaling[0][1]) / 2, s->page_width);
            noarln();
            shdpat(16);
            setrgb(0, 1, 0);
            shdmap("GSHL");
            setrgb(0, 0, 1);
            shdmap("LSEA");
            return 0;
        },
        "PNG");
    const size_t at = r.out.find("M ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double k, f, cx, cy, lonc;
    int page_width;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "M %lf %lf %lf %lf %lf %d", &k, &f, &cx, &cy, &lonc, &page_width), 6);
    EXPECT_EQ(r.out.substr(0, at), "") << "no messages";
    ASSERT_GT(r.file.size(), 24u);
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(r.file[i])); };
    const unsigned width = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
    const std::string dir = make_temp_dir();
    const std::string png = write_bytes(dir + "/map.png", r.file);
    char args[512];
    std::snprintf(args, sizeof args, "'%s' '%s/map/gshhs_l.b' %.17g %.17g %.17g %.17g %.17g %.17g", png.c_str(),
                  VEXLAR_SOURCE_DIR "/data", k, f, cx, cy, lonc, static_cast<double>(width) / page_width);
    std::vector<std::string> lines;
    if (!run_python_reference("tests/charts/map_shading_pixels.py", args, lines) || lines.empty())
        GTEST_SKIP() << "python3 with numpy, PIL and shapely is not available";
    int land = 0, sea = 0;
    for (const std::string &l : lines) {
        EXPECT_EQ(l.rfind("BAD", 0), std::string::npos) << l;
        std::sscanf(l.c_str(), "land %d sea %d", &land, &sea);
    }
    EXPECT_EQ(land + sea, 200);
    EXPECT_GT(land, 30);
    EXPECT_GT(sea, 30);
    std::remove(png.c_str());
}

} // namespace
