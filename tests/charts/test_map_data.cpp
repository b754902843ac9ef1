// Map data files: the own block format read value by value, the GSHHS-format
// records and the MAPG text drawn by world on a linear map and read back
// from the text metafile, the repetition of the world, the polygon tests
// and the messages of missing and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/map_test_support.h"
#include "charts/map_data.h"
#include "kernel/coordinates.h"
#include "kernel/map_projections.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

using Points = MapPoints;

// ---- The own format, value by value ----------------------------------------------

struct OwnCase {
    // Printed when the comparison fails, so each case names the rule of the format it stands for.
    const char *what;
    // Raw numbers as stored. The test turns them into little-endian bytes, so a case may leave out
    // the padding or the -9000 that a regular file has.
    std::vector<int32_t> values;  // the whole file
    std::string items;            // "S<id>" starts and "P<lon>,<lat>" points
};

// Writes the bytes to a temporary file, runs OwnReader over it until kEnd and returns what it
// delivered as one string. A start becomes "S1 " and a point "P10,20 ", each with a trailing
// blank, so an expected text must end in a blank too, and a file without items gives the empty
// string.
std::string read_own(const std::string &bytes)
{
    const std::string dir = make_temp_dir();
    const std::string path = write_bytes(dir + "/own.dat", bytes);
    FILE *f = std::fopen(path.c_str(), "rb");
    std::ostringstream out;
    // The reader only borrows f. It is closed by hand below, after the last call of next and while
    // r is still in scope.
    OwnReader r(f);
    int id = 0;
    double lon = 0, lat = 0;
    // The one call of next per round sits in the condition, so kEnd leaves the loop before
    // anything is written for it. On a start the id is used, on any other item lon and lat.
    for (OwnReader::Item it; (it = r.next(&id, &lon, &lat)) != OwnReader::kEnd;) {
        if (it == OwnReader::kStart)
            out << "S" << id << " ";
        else
            out << "P" << lon << "," << lat << " ";
    }
    // Reading on after the end gives the end again.
    EXPECT_EQ(r.next(&id, &lon, &lat), OwnReader::kEnd);
    std::fclose(f);
    std::remove(path.c_str());
    return out.str();
}

TEST(MapOwnFormat, BlocksPairsSeparatorsAndEnd)
{
    // Two header values and nine pairs make 20 values, exactly one block, without any -9000. The
    // id is 3000 thousandths, hence "S3".
    std::vector<int32_t> full = {3000, -1};
    for (int i = 0; i < 9; ++i) full.insert(full.end(), {lon_value(i), lat_value(1)});
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "P" + std::to_string(i) + ",1 ";
    std::vector<int32_t> cut = full;
    // These five values begin a second block that is never filled up. The expected text stops
    // after the nine points of id 3, so a block that can't be read whole is dropped altogether,
    // including the start of polygon 7.
    cut.insert(cut.end(), {7000, -1, lon_value(5), lat_value(5), -9000});  // 5 values of a block
    std::vector<int32_t> after_end = blocks({1000, -1, lon_value(1), lat_value(2), -9000});
    after_end.insert(after_end.end(), {2000, -1, lon_value(3), lat_value(4)});
    // The first call of blocks closed the data of polygon 1. Polygon 2 is put behind that and
    // padded again, so it lies in readable data and only the earlier -9000 can keep it from being
    // delivered.
    after_end = blocks(after_end);

    // A value is held back until the next one shows its meaning. In "8000, -5" the separator turns
    // the pending 8000 into id 8, and -5 serves as well as -1 for this. -1000 is skipped even
    // between a longitude and its latitude. Zeros are ordinary data: the 16 zeros of the case
    // without -9000 come back as eight points at -180,-90.
    const OwnCase cases[] = {
        {"one polygon", blocks({1000, -1, lon_value(10), lat_value(20), lon_value(-30.5), lat_value(-40.25)}),
         "S1 P10,20 P-30.5,-40.25 "},
        {"two polygons, the id from the dangling value",
         blocks({2000, -1, lon_value(1), lat_value(2), 8000, -5, lon_value(3), lat_value(4)}), "S2 P1,2 S8 P3,4 "},
        {"ids are rounded thousandths", blocks({2499, -1, lon_value(1), lat_value(2), 2501, -1}), "S2 P1,2 S3 "},
        {"-1000 between the halves of a pair", blocks({1000, -1, lon_value(1), -1000, lat_value(2), -1000}), "S1 P1,2 "},
        {"a whole block and a short last one holding -9000", cut, "S3 " + nine},
        {"-9000 ends the data", after_end, "S1 P1,2 "},
        {"no separator: points belong to no polygon", blocks({lon_value(1), lat_value(2), lon_value(3), lat_value(4)}), ""},
        {"only padding", blocks({}), ""},
        {"a separator first gives id 0", blocks({-1, lon_value(1), lat_value(2)}), "S0 P1,2 "},
        {"no -9000 at all", {1000, -1, lon_value(1), lat_value(2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "S1 P1,2 P-180,-90 P-180,-90 P-180,-90 P-180,-90 P-180,-90 P-180,-90 P-180,-90 P-180,-90 "},
        {"a file shorter than one block", {1000, -1, lon_value(1), lat_value(2)}, ""},
    };
    // The label is streamed into the failure text, as all cases share this one line.
    for (const OwnCase &c : cases) EXPECT_EQ(read_own(little_endian(c.values)), c.items) << c.what;
}

// ---- world on a linear map ----------------------------------------------------------

// world on a CYLI map of the whole world (or the map that axes opens) with
// the data directory dir, after setup; the lines are the expected polylines
// in degrees.
PlotRun draw_world(const std::string &dir, const std::function<void()> &setup, const std::vector<Points> &lines,
                   const std::function<void()> &axes = nullptr)
{
    // The order matters: the data directory is set before world looks for its files, the axis
    // system is opened before setup changes the map options, and expect_at runs last, while the
    // map is still open, so that it converts the degrees with the same projection and scaling that
    // world used. Its output lands in r.out, where expect_lines picks it up.
    return run_plot([&](PlotState *s) {
        setenv("VEXLAR", dir.c_str(), 1);
        nograf();
        // The strokes are later counted exactly against the expected polylines, so a frame or
        // labels of the axis system would upset each comparison.
        if (axes)
            axes();
        else
            grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        setup();
        world();
        // The points are written flat, without marks between the polylines. expect_lines restores
        // the grouping from the sizes in its own lines argument, which therefore has to be the
        // same list as the one given here.
        for (const Points &l : lines)
            for (const auto &p : l) expect_at(s, p.first, p.second);
        return 0;
    });
}

// The strokes against the expected polylines, in order.
void expect_lines(const PlotRun &r, const std::vector<Points> &lines, double tol, const std::string &what)
{
    // Pieces of a line that follow on from each other are joined first, so that one stroke stands
    // for one polyline and a lifted pen shows up as an additional stroke.
    const std::vector<Stroke> strokes = joined_strokes(r.strokes);
    // A failed ASSERT leaves only this helper, not the test that called it, so the remaining cases
    // of a table still run.
    ASSERT_EQ(strokes.size(), lines.size()) << what << "\n" << r.out;
    const Points e = expected(r.out);
    // Index into the flat list of expected plot positions. It runs on across the polylines: with
    // sizes 4 and 4, the second line starts at k = 4.
    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(strokes[i].points.size(), lines[i].size()) << what << " line " << i;
        for (size_t j = 0; j < lines[i].size(); ++j, ++k) {
            EXPECT_NEAR(strokes[i].points[j].first, e[k].first, tol) << what << " line " << i << " point " << j;
            EXPECT_NEAR(strokes[i].points[j].second, e[k].second, tol) << what << " line " << i << " point " << j;
        }
    }
}

// Coastlines come from map1.dat and borders from map0.dat. Three stored points of a continent give
// a stroke of four, as world returns to the first one, whereas the border of two points stays
// open.
TEST(MapWorld, OwnFilesOutlineEveryContinentClosed)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/map1.dat",
                little_endian(blocks({1000, -1, lon_value(-170), lat_value(-80), lon_value(170), lat_value(-80),
                                      lon_value(0), lat_value(-70), 8000, -1, lon_value(10), lat_value(10),
                                      lon_value(20), lat_value(10), lon_value(20), lat_value(20)})));
    // Points at 5 and 6 degrees meet no coastline, so a stroke shows by its position which of the
    // two files it came from.
    write_bytes(dir + "/map/map0.dat", little_endian(blocks({0, -1, lon_value(5), lat_value(5), lon_value(6), lat_value(6)})));
    const std::vector<Points> coast = {{{-170, -80}, {170, -80}, {0, -70}, {-170, -80}},
                                       {{10, 10}, {20, 10}, {20, 20}, {10, 10}}};
    const std::vector<Points> border = {{{5, 5}, {6, 6}}};
    expect_lines(draw_world(dir, [] { maplev("LAND"); }, coast), coast, 0.01, "coastlines, maplev ignored");
    // With borders alone the base map GSHL makes no difference: they're still read from map0.dat,
    // and no shoreline file exists in this directory.
    expect_lines(draw_world(dir, [] { mapopt("BORD", "WORL"); mapbas("GSHL"); }, border), border, 0.01, "borders only");
    std::vector<Points> both = coast;
    // The border goes behind the coastlines because expect_lines compares in drawing order.
    both.push_back(border[0]);
    expect_lines(draw_world(dir, [] { mapopt("BOTH", "WORL"); }, both), both, 0.01, "both");
}

// The copies of the world in drawing order: longitude shifts outside,
// latitude copies inside, mirrored beyond the poles (a northern triangle's
// mirror lies beyond the north pole, a southern one's beyond the south).
TEST(MapWorld, CopiesOfTheWorldInDrawingOrder)
{
    const std::string dir = data_dir();
    write_bytes(dir + "/map/map1.dat",
                little_endian(blocks({2000, -1, lon_value(10), lat_value(10), lon_value(20), lat_value(10), lon_value(20),
                                      lat_value(20), 7000, -1, lon_value(-50), lat_value(-20), lon_value(-40),
                                      lat_value(-20), lon_value(-40), lat_value(-10)})));
    const Points north = {{10, 10}, {20, 10}, {20, 20}, {10, 10}};
    const Points south = {{-50, -20}, {-40, -20}, {-40, -10}, {-50, -20}};
    // The factor is applied before the shift. With f = -1 and ys = 180 latitude 10 becomes 170 and
    // latitude 20 becomes 160, the mirror image beyond the north pole.
    const auto copy = [](const Points &pts, double xs, double ys, double f) {
        Points p;
        for (const auto &q : pts) p.push_back({q.first + xs, q.second * f + ys});
        return p;
    };
    struct CopyCase {
        const char *what;
        std::function<void()> axes;
        std::vector<Points> lines;
    };
    // The unshifted world is drawn last, after its copies. Copies that fall outside the window
    // leave no stroke: mirrored at the south pole the northern triangle would lie at -190 to -200,
    // below the axis end of -180, so only the southern one, at -160 to -170, is expected there.
    const CopyCase cases[] = {
        {"three turns", [] { grafmp(-540, 540, -540, 180, -90, 90, -90, 30); },
         {copy(north, -360, 0, 1), copy(south, -360, 0, 1), copy(north, 360, 0, 1), copy(south, 360, 0, 1), north,
          south}},
        {"over both poles", [] { grafmp(-180, 180, -180, 90, -180, 180, -180, 90); },
         {copy(south, 0, -180, -1), copy(north, 0, 180, -1), north, south}},
        {"east of the date line only", [] { grafmp(180, 540, 180, 90, -90, 90, -90, 30); },
         {copy(north, 360, 0, 1), copy(south, 360, 0, 1)}},
    };
    for (const CopyCase &c : cases)
        expect_lines(draw_world(dir, [] {}, c.lines, c.axes), c.lines, 0.01, c.what);
}

// Antarctica (id 1) of more than 500 points leaves its last two points out
// and stays open; conical maps that start north of the equator skip it.
TEST(MapWorld, AntarcticOutlineRules)
{
    const std::string dir = data_dir();
    std::vector<int32_t> v = {1000, -1};
    Points ring;
    // 501 is the smallest count above the limit of 500. The latitudes alternate between -70 and
    // -71, so neighbouring points never merge into one straight run.
    for (int i = 0; i < 501; ++i) {
        // The step is 359 / 500 = 0.718 degrees, a whole number of thousandths, so the file format
        // stores each longitude without rounding.
        const double lon = -179.5 + i * 359.0 / 500;
        const double lat = -70 - (i % 2);
        ring.push_back({lon, lat});
        v.insert(v.end(), {lon_value(lon), lat_value(lat)});
    }
    v.insert(v.end(), {8000, -1, lon_value(10), lat_value(30), lon_value(20), lat_value(30), lon_value(20), lat_value(40)});
    write_bytes(dir + "/map/map1.dat", little_endian(blocks(v)));
    // 499 of the 501 points remain, and no closing point is appended. The second polygon has id 8
    // and is closed as usual, which shows that the rule is tied to the first one.
    const Points open(ring.begin(), ring.end() - 2);
    const Points lake = {{10, 30}, {20, 30}, {20, 40}, {10, 30}};
    expect_lines(draw_world(dir, [] {}, {open, lake}), {open, lake}, 0.01, "open Antarctica");
    // A conical map north of the equator skips id 1 wherever it lies.
    const std::string conical = data_dir();
    // Here id 1 lies at latitudes 30 to 35, well inside the window of 0 to 60. If it's missing
    // from the plot, that is due to its id and not to clipping.
    write_bytes(conical + "/map/map1.dat",
                little_endian(blocks({1000, -1, lon_value(0), lat_value(30), lon_value(5), lat_value(30), lon_value(5),
                                      lat_value(35), 8000, -1, lon_value(10), lat_value(30), lon_value(20), lat_value(30),
                                      lon_value(20), lat_value(40)})));
    // No expected lines are passed, since only the number of strokes is checked: one, the polygon
    // with id 8.
    const PlotRun north = draw_world(conical, [] {}, {}, [] {
        projct("CONF");
        grafmp(-40, 40, -40, 20, 0, 60, 0, 20);
    });
    EXPECT_EQ(joined_strokes(north.strokes).size(), 1u) << north.out;
}

// The three records carry the levels 1, 2 and 3. LAND keeps level 1 only and LAKE level 2 only,
// while ALL, BOTH and RIVE draw all three. The outlines come out as stored, without the closing
// point that the own format gets.
TEST(MapWorld, GshhsRecordsByVersionAndLevel)
{
    const Points land = {{-10.5, 40}, {-5, 45.123456}, {0, 40}};
    const Points lake = {{100, -10}, {110, -10}};
    const Points island = {{30, 1}, {31, 2}};
    const char *levels[] = {"ALL", "LAND", "LAKE", "BOTH", "RIVE"};
    // Runs parallel to levels: entry l is what levels[l] must draw, in the order of the records in
    // the file.
    const std::vector<std::vector<Points>> want = {{land, lake, island}, {land}, {lake}, {land, lake, island},
                                                   {land, lake, island}};
    for (int version : {0, 1, 6, 7, 9}) {
        const std::string dir = data_dir();
        const std::string bytes = gshhs_record(1, version, 1, land) + gshhs_record(2, version, 2, lake) +
                                  gshhs_record(3, version, 3, island);
        write_bytes(dir + "/map/gshhs_l.b", bytes);
        // RIVE reads the river file instead of the shoreline file. With the same bytes under both
        // names one table of expected lines covers all keywords.
        write_bytes(dir + "/map/wdb_rivers_l.b", bytes);
        for (int l = 0; l < 5; ++l) {
            const PlotRun r = draw_world(dir, [&] {
                mapbas("GSHL");
                maplev(levels[l]);
            }, want[l]);
            expect_lines(r, want[l], 1e-3, std::string("version ") + std::to_string(version) + " " + levels[l]);
            EXPECT_EQ(messages(r.out), "") << version << levels[l];
        }
    }
}

TEST(MapWorld, MapgLinesSplitAtHashesAndBlankLines)
{
    const std::string dir = data_dir();
    // The input mixes blanks, a tab and a carriage return as they occur in real text files. The
    // point 30 -40 stands alone between "#" and an empty line, and the last point stands alone
    // after the line of 200 blanks, so neither leaves a stroke.
    const std::string path = write_bytes(
        dir + "/points.txt",
        "# first\n   10 20\n11\t21\n12.5 22.5\r\n#\n30 -40\n\n31 -41\n32 -42 trailing\n" + std::string(200, ' ') +
            "\n40 50" + std::string(140, '0') + " 60\n");
    // "#" and blank lines (also one of more than 131 blanks) split the
    // lines; a line of one point draws nothing; a field after the two
    // numbers is ignored; an over-long line is read up to 131 characters.
    const std::vector<Points> lines = {{{10, 20}, {11, 21}, {12.5, 22.5}}, {{31, -41}, {32, -42}}};
    const PlotRun r = draw_world(dir, [&] {
        mapbas("MAPF");
        mapfil(path.c_str(), "MAPG");
    }, lines);
    expect_lines(r, lines, 0.01, "mapg");
    EXPECT_EQ(messages(r.out), "");
}

// Where the readers of GSHHS-format and MAPG files lift the pen: at a jump
// of more than 15 degrees of longitude (the date line) and, on elliptical
// maps, at points outside the window. A MAPG line without a separator is
// the point (0, 0).
TEST(MapWorld, PenLiftsOfTheShorelineAndTextReaders)
{
    const std::string dir = data_dir();
    // From 179 to -179 the longitude changes by 358 degrees, far above 15, so the line is split
    // there and both ends are kept.
    const Points crossing = {{170, 10}, {179, 10}, {-179, 11}, {-170, 11}};
    // Only -95 lies outside the window of -90 to 90. The step from -95 to -85 is just 10 degrees,
    // too short for the jump rule, so it is the window rule that keeps the pen up until -85.
    const Points window = {{-80, 0}, {-75, 0}, {-95, 0}, {-85, 5}, {-80, 5}};
    const std::string gshhs_crossing = write_bytes(dir + "/crossing.b", gshhs_record(1, 7, 1, crossing));
    const std::string gshhs_window = write_bytes(dir + "/window.b", gshhs_record(1, 7, 1, window));
    const std::string mapg_crossing = write_bytes(dir + "/crossing.txt", "170 10\n179 10\n-179 11\n-170 11\n");
    const std::string mapg_window = write_bytes(dir + "/window.txt", "-80 0\n-75 0\n-95 0\n-85 5\n-80 5\n");
    // The line "12" has no separator and "x y" has one but no numbers. Both count as points, so
    // the stroke has three points, two of them at (0, 0).
    const std::string mapg_bare = write_bytes(dir + "/bare.txt", "10 10\n12\nx y\n");
    const auto hammer = [] {
        projct("HAMM");
        grafmp(-90, 90, -90, 30, -60, 60, -60, 30);
    };
    struct LiftCase {
        const char *what;
        std::string file;
        const char *kind;
        // An empty function selects the default map of the whole world in draw_world.
        std::function<void()> axes;
        std::vector<Points> lines;
    };
    const LiftCase cases[] = {
        {"GSHHS across the date line", gshhs_crossing, "GSHH", nullptr, {{{170, 10}, {179, 10}}, {{-179, 11}, {-170, 11}}}},
        {"MAPG across the date line", mapg_crossing, "MAPG", nullptr, {{{170, 10}, {179, 10}}, {{-179, 11}, {-170, 11}}}},
        {"GSHHS outside an elliptical window", gshhs_window, "GSHH", hammer, {{{-80, 0}, {-75, 0}}, {{-85, 5}, {-80, 5}}}},
        {"MAPG outside an elliptical window", mapg_window, "MAPG", hammer, {{{-80, 0}, {-75, 0}}, {{-85, 5}, {-80, 5}}}},
        {"MAPG without a separator or numbers", mapg_bare, "MAPG", nullptr, {{{10, 10}, {0, 0}, {0, 0}}}},
    };
    for (const LiftCase &c : cases) {
        const PlotRun r = draw_world(dir, [&] {
            mapbas("MAPF");
            mapfil(c.file.c_str(), c.kind);
        }, c.lines, c.axes);
        expect_lines(r, c.lines, 0.01, c.what);
        EXPECT_EQ(messages(r.out), "") << c.what;
    }
}

// Files written by the encoders of tools/mapdata come back through world
// as the points they were made of: own files to the thousandth of a degree,
// GSHHS-format files to the micro-degree, on maps small enough that one
// such step is more than a plot unit.
TEST(MapWorld, EncodedFilesComeBackAsTheirPoints)
{
    // The script gets this directory as its argument and puts the map files there. What it prints
    // is the list of points that went into them.
    const std::string dir = make_temp_dir();
    std::vector<std::string> lines;
    if (!run_python_reference("tests/charts/map_fixtures.py", "'" + dir + "'", lines))
        GTEST_SKIP() << "python3 is not available";
    // A line "F name" opens a file, "L" opens a polyline in it, and two numbers add a point to the
    // latest polyline. Numbers before the first "L" are passed over.
    std::map<std::string, std::vector<Points>> files;
    // Points into the map. Adding further files doesn't move the elements of a std::map, so the
    // pointer stays valid until the next "F" line replaces it.
    std::vector<Points> *current = nullptr;
    for (const std::string &l : lines) {
        double lon, lat;
        if (l.rfind("F ", 0) == 0)
            current = &files[l.substr(2)];
        else if (l == "L" && current != nullptr)
            current->emplace_back();
        else if (current != nullptr && !current->empty() && std::sscanf(l.c_str(), "%lf %lf", &lon, &lat) == 2)
            current->back().push_back({lon, lat});
    }
    struct TripCase {
        const char *file, *base;
        // The smallest difference the file format can store, 0.001 degrees for map1.dat and
        // 0.000001 for the GSHHS format.
        double quantum;  // degrees
        double xa, xe, ya, ye;
        // True where world returns to the first point by itself, so that the expected polyline
        // needs it once more at the end.
        bool closed;
    };
    const TripCase cases[] = {
        {"map1.dat", "VEXL", 1e-3, 10, 11, 20, 21, true},
        {"gshhs_l.b", "GSHL", 1e-6, 10, 10.001, 20, 20.001, false},
    };
    for (const TripCase &c : cases) {
        // The subscript creates an empty entry for a name the script didn't print, which the next
        // check then reports.
        std::vector<Points> want = files[c.file];
        ASSERT_FALSE(want.empty()) << c.file;
        if (c.closed)
            for (Points &p : want) p.push_back(p.front());
        const PlotRun r = draw_world(dir, [&] { mapbas(c.base); }, want, [&] {
            // The window is 1000 steps of the format wide in both directions. The axis step equals
            // the whole range, as labels don't matter here.
            grafmp(c.xa, c.xe, c.xa, c.xe - c.xa, c.ya, c.ye, c.ya, c.ye - c.ya);
            PlotState *s = qqgglb();
            double x0, y0, x1, y1;
            qqpos2(s, c.xa, c.ya, &x0, &y0);
            qqpos2(s, c.xa + c.quantum, c.ya + c.quantum, &x1, &y1);
            // Reports how many plot units one step of the format covers. The y difference is taken
            // the other way round because plot coordinates grow downwards. The line ends up in the
            // captured output, so the check for messages below has to cut the text at "U ".
            std::printf("U %.9f %.9f\n", x1 - x0, y0 - y1);
        });
        double ux = 0, uy = 0;
        ASSERT_EQ(std::sscanf(r.out.substr(r.out.find("U ")).c_str(), "U %lf %lf", &ux, &uy), 2) << r.out;
        // Plot positions can't resolve less than this. With a step of more than one unit, a point
        // that is off by one step misses by over four times the tolerance of 0.25.
        ASSERT_GT(std::min(ux, uy), 1.0) << c.file << ": one step of the format must span a plot unit";
        // A quarter of a step: a point off by one step of the format fails.
        expect_lines(r, want, 0.25, c.file);
        EXPECT_EQ(messages(r.out).substr(0, messages(r.out).find("U ")), "") << c.file;
    }
}

TEST(MapWorld, MessagesOfMissingAndDamagedFiles)
{
    const std::string dir = data_dir();
    const std::string truncated = dir + "/cut.b";
    // Keeps 64 bytes: a header of 32 + 12 = 44 bytes, two whole points of 8 bytes and half of the
    // third. The header still announces three points.
    write_bytes(truncated, gshhs_record(1, 7, 1, {{1, 1}, {2, 2}, {3, 3}}).substr(0, 32 + 12 + 20));
    const std::string negative = dir + "/negative.b";
    // The second number is the point count, here -5. The third holds the level in its low byte and
    // the version above it, so 1 | 7 << 8 means level 1, version 7. Twelve zero bytes fill the
    // header up to 44.
    write_bytes(negative, big_endian({1, -5, 1 | 7 << 8, 0, 0, 0, 0, 0}) + std::string(12, '\0'));
    const std::string huge = dir + "/huge.b";
    // The header claims 2147483647 points, but of the 40 zero bytes 12 still belong to the header
    // and only 28 follow, three and a half points. The count must lead to a read error and not to
    // a buffer of that size.
    write_bytes(huge, big_endian({1, 0x7fffffff, 1 | 7 << 8, 0, 0, 0, 0, 0}) + std::string(40, '\0'));
    struct MessageCase {
        const char *what;
        std::function<void()> setup;
        std::string want;
    };
    // The directory holds no map files at all, so the first two cases fail on opening. In the last
    // one mapfil refuses the keyword and doesn't take over the file name either, so world still
    // finds none and adds its own warning 118.
    const MessageCase cases[] = {
        {"own file missing", [] {}, warning(36, "File error", "world", dir + "/map/map1.dat")},
        {"shoreline file missing", [] { mapbas("GSHI"); maplev("RIVE"); },
         warning(36, "File error", "world", dir + "/map/wdb_rivers_i.b")},
        {"no mapfil", [] { mapbas("MAPF"); }, warning(118, "No call to MAPFIL before", "world")},
        {"a truncated record", [&] { mapbas("MAPF"); mapfil(truncated.c_str(), "GSHH"); },
         warning(119, "Read error", "world")},
        {"a negative count", [&] { mapbas("MAPF"); mapfil(negative.c_str(), "GSHH"); }, warning(119, "Read error", "world")},
        {"a count beyond the file", [&] { mapbas("MAPF"); mapfil(huge.c_str(), "GSHH"); }, warning(119, "Read error", "world")},
        {"a bad keyword keeps the name", [] { mapbas("MAPF"); mapfil("x", "XXXX"); },
         warning(2, "Incorrect parameter", "mapfil", "XXXX") + warning(118, "No call to MAPFIL before", "world")},
    };
    for (const MessageCase &c : cases) {
        // The expected lines stay empty because only the text of the messages is compared.
        const PlotRun r = draw_world(dir, c.setup, {});
        EXPECT_EQ(messages(r.out), c.want) << c.what;
    }
}

// A missing shoreline or river file of a finer resolution is replaced by
// the next coarser one that is there, with a warning that names the
// missing file and the one drawn; the low file has nothing coarser.
TEST(MapWorld, MissingFinerFilesFallBackToCoarserOnes)
{
    const Points coast = {{10, 10}, {20, 10}, {20, 20}};
    const Points river = {{-30, 5}, {-25, 6}};
    struct FallbackCase {
        // In mapbas the last letter of the name picks the resolution: GSHF, GSHH, GSHI and GSHL
        // open the files ending in _f, _h, _i and _l. GSHH in mapfil is something else, the format
        // of the file.
        const char *what, *base, *level;
        std::vector<std::string> present;  // files of the map folder
        // With missing set and used null the file error 36 is expected; with both null, no
        // message.
        const char *missing, *used;        // used null: no warning
        std::vector<Points> lines;
    };
    // The search goes down step by step, past files that are absent too: from _f over the absent
    // _h to _i. It stays within one kind of file, so gshhs_i.b is no substitute for a river file,
    // neither when wdb_rivers_l.b exists nor when there is none.
    const FallbackCase cases[] = {
        {"full from intermediate", "GSHF", "ALL", {"gshhs_l.b", "gshhs_i.b"}, "gshhs_f.b", "gshhs_i.b", {coast}},
        {"high from low", "GSHH", "LAND", {"gshhs_l.b"}, "gshhs_h.b", "gshhs_l.b", {coast}},
        {"rivers, full from low", "GSHF", "RIVE", {"gshhs_i.b", "wdb_rivers_l.b"}, "wdb_rivers_f.b", "wdb_rivers_l.b",
         {river}},
        {"present: no warning", "GSHH", "ALL", {"gshhs_l.b", "gshhs_h.b"}, nullptr, nullptr, {coast}},
        {"nothing coarser: the file error", "GSHI", "RIVE", {"gshhs_l.b", "gshhs_i.b"}, "wdb_rivers_i.b", nullptr, {}},
    };
    for (const FallbackCase &c : cases) {
        const std::string dir = data_dir();
        // River files get other points than shoreline files, so the strokes show which kind was
        // really opened, independently of the warning.
        for (const std::string &name : c.present)
            write_bytes(dir + "/map/" + name, gshhs_record(1, 7, 1, name.rfind("wdb", 0) == 0 ? river : coast));
        const PlotRun r = draw_world(dir, [&] {
            mapbas(c.base);
            maplev(c.level);
        }, c.lines);
        std::string want;
        if (c.used != nullptr)
            want = " <<<< Warning 140: Map file missing, drawn from " + std::string(c.used) + " in world!   (" + dir +
                   "/map/" + c.missing + ")\n";
        else if (c.missing != nullptr)
            want = warning(36, "File error", "world", dir + "/map/" + c.missing);
        EXPECT_EQ(messages(r.out), want) << c.what;
        expect_lines(r, c.lines, 1e-3, c.what);
    }
}

TEST(MapWorld, DataDirectoryTooLongIsRefused)
{
    const std::string dir = data_dir();
    // Over 5000 characters, more than a path may have. The run must end in the ordinary file
    // error, with nothing drawn.
    const std::string longer = dir + "/" + std::string(5000, 'a');
    const PlotRun r = draw_world(longer, [] {}, {});
    // Only the fixed start of the message is searched for, so the test doesn't depend on how the
    // long path is shown after it.
    EXPECT_NE(messages(r.out).find("Warning 36: File error in world!"), std::string::npos) << r.out;
    EXPECT_TRUE(r.strokes.empty());
}

// ---- Repetition and polygon tests ----------------------------------------------------

TEST(MapCopiesOfTheWorld, ShiftsByRangeAndProjection)
{
    struct CopyCase {
        double xa, xe, ya, ye;
        int code;
        // Longitude shifts, latitude shifts and latitude factors. The last two belong together by
        // index: shift 180 goes with factor -1, shift 0 with factor 1.
        std::vector<double> xs, ys, fs;
    };
    // Copies come first and the unshifted world last, if the window shows it at all: for 180 to
    // 540 only the shift 360 is left. Projection code 20 gets no copies even on a range of three
    // turns. Limits that overshoot by 0.05 degrees, as rounding may cause, don't bring in a
    // neighbouring copy.
    const CopyCase cases[] = {
        {-180, 180, -90, 90, 0, {0}, {0}, {1}},
        {-540, 540, -90, 90, 0, {-360, 360, 0}, {0}, {1}},
        {-540, 540, -90, 90, 20, {0}, {0}, {1}},
        {-180, 180, -180, 180, 0, {0}, {-180, 180, 0}, {-1, -1, 1}},
        {180, 540, 90, 180, 1, {360}, {180}, {-1}},
        {-180.05, 180.05, -90.05, 90.05, 0, {0}, {0}, {1}},
    };
    for (const CopyCase &c : cases) {
        // Everything starts at zero, and the test fills in only the axis limits (first index 0 for
        // x and 1 for y, second index 0 for the start and 1 for the end) and the projection code.
        PlotState s{};
        s.axis_scaling[0][0] = c.xa;
        s.axis_scaling[0][1] = c.xe;
        s.axis_scaling[1][0] = c.ya;
        s.axis_scaling[1][1] = c.ye;
        s.proj_type = c.code;
        MapCopies m;
        qqshfmap(&s, &m);
        // Only the first nx or ny entries count, so the vectors are built from exactly that many.
        // This compares the number of copies, their values and their order at once.
        EXPECT_EQ(std::vector<double>(m.xshift, m.xshift + m.nx), c.xs) << c.xa << " " << c.code;
        EXPECT_EQ(std::vector<double>(m.yshift, m.yshift + m.ny), c.ys) << c.ya << " " << c.code;
        EXPECT_EQ(std::vector<double>(m.yfactor, m.yfactor + m.ny), c.fs) << c.ya << " " << c.code;
    }
}

TEST(MapPolygonTests, InsideOutsideAndPartly)
{
    struct ChkCase {
        const char *what;
        std::vector<double> x, y;
        // 0 when no point is outside, which includes an empty polygon; 1 when all points lie
        // beyond the same edge; -1 when the polygon has to be clipped.
        int want;
    };
    // The window is -10 to 10 both ways. Points below and above it give -1 although none is
    // inside, because the edge between them may cross the window; only a common side proves that
    // nothing is visible.
    const ChkCase cases[] = {
        {"inside", {1, 2, 3}, {1, 2, 3}, 0},
        {"no points", {}, {}, 0},
        {"all left", {-20, -15}, {0, 5}, 1},
        {"all right", {20, 25}, {0, 5}, 1},
        {"all below", {0, 5}, {-20, -30}, 1},
        {"all above", {0, 5}, {20, 30}, 1},
        {"below and above, none inside", {0, 5}, {-20, 20}, -1},
        {"crossing the left edge", {-20, 5}, {0, 0}, -1},
    };
    for (const ChkCase &c : cases)
        EXPECT_EQ(qqchkmap(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), -10, 10, -10, 10), c.want) << c.what;
}

} // namespace

namespace {

TEST(MapClipping, ClipsDensifiesAndKeepsWhatFits)
{
    PlotState *s = record_at_level(2);
    ASSERT_NE(s, nullptr);
    s->axis_scaling[0][0] = 0;
    s->axis_scaling[0][1] = 10;
    s->axis_scaling[1][0] = 0;
    s->axis_scaling[1][1] = 10;
    // x and y are input and result at once, wx and wy are work space. All four have room for the
    // 200 points passed as the limit.
    std::vector<double> x(200), y(200), wx(200), wy(200);
    // Has to be called before each clip, since the previous one has overwritten x, y and n.
    const auto load = [&](const Points &p) {
        for (size_t i = 0; i < p.size(); ++i) {
            x[i] = p[i].first;
            y[i] = p[i].second;
        }
        return static_cast<int>(p.size());
    };
    // A square inside: each 6-degree edge gets int(6 x 5) = 30 points, the
    // walk starts from the last corner and writes it once more at the end.
    int n = load({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    ASSERT_EQ(qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, 200), 0);
    // Four edges with 30 extra points and one corner each, plus the starting point: 4 * 31 + 1 =
    // 125.
    ASSERT_EQ(n, 4 * 31 + 1);
    EXPECT_EQ(std::make_pair(x[0], y[0]), std::make_pair(2.0, 8.0));
    EXPECT_NEAR(y[1], 8 - 6.0 / 30, 1e-12);
    // The 30 extra points go in steps of 6 / 30 = 0.2 from y = 8, so the thirtieth already reaches
    // the corner at y = 2. The corner itself follows as point 31, at the same place.
    EXPECT_EQ(std::make_pair(x[30], y[30]), std::make_pair(2.0, 2.0));
    EXPECT_EQ(std::make_pair(x[n - 1], y[n - 1]), std::make_pair(2.0, 8.0));
    // Short edges get no extra points; the clip cuts at the window.
    n = load({{-1, 1}, {1, 1}, {1, 2}});
    ASSERT_EQ(qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, 200), 0);
    EXPECT_EQ(n, 5);
    for (int i = 0; i < n; ++i) EXPECT_GE(x[i], 0.0) << i;
    // Nothing left outside the window.
    n = load({{20, 20}, {30, 20}, {30, 30}});
    // The result 1 says that there is nothing to draw, so n and the arrays aren't looked at.
    EXPECT_EQ(qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, 200), 1);
    // Overflow: message 114, the points that fit kept.
    n = load({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    // The same square needs 125 points but may use only 50. The call still returns 0, so the
    // caller draws the shortened outline, and its first points are the same as without the limit.
    const std::string out = capture_stdout([&] { EXPECT_EQ(qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, 50), 0); });
    EXPECT_EQ(n, 50);
    EXPECT_NE(out.find("114: Internal error: Overflow of map coordinates"), std::string::npos) << out;
    EXPECT_EQ(std::make_pair(x[31], y[31]), std::make_pair(2.0, 2.0));
}

// Before densification the clipped polygon is the intersection with the
// window: compared with shapely's on a window small enough that no edge
// inside it gets extra points.
TEST(MapClipping, ClipEqualsTheIntersectionWithTheWindow)
{
    const std::vector<Points> cases = {
        {{-0.5, 0.2}, {0.6, 0.3}, {0.1, 0.9}},                            // across the left edge
        {{-0.3, -0.3}, {1.3, -0.3}, {1.3, 1.3}, {-0.3, 1.3}},             // around the window
        {{0.2, 0.2}, {0.8, 0.2}, {0.8, 1.4}, {0.6, 1.4}, {0.6, 0.5}, {0.2, 0.5}},  // concave, across the top
        {{0.5, 0.5}, {1.4, 0.6}, {1.3, -0.2}, {0.7, -0.4}, {0.4, 0.1}},   // across a corner
        {{0.1, 0.1}, {0.9, 0.2}, {0.5, 0.8}},                             // inside
    };
    // One polygon per line. std::to_string writes six decimals, which is why the polygons for
    // qqclpmap go through the same text below: both sides must start from identical numbers.
    std::string input;
    for (const Points &p : cases) {
        for (const auto &q : p) input += std::to_string(q.first) + " " + std::to_string(q.second) + " ";
        input += "\n";
    }
    std::vector<std::string> lines;
    if (!run_python_reference_on("tests/charts/map_clip_reference.py", input, lines))
        GTEST_SKIP() << "python3 with shapely is not available";
    std::vector<double> areas;
    std::vector<Points> outlines;
    for (const std::string &l : lines) {
        double a, b;
        // The answer for a polygon is a line "A" with the area, followed by a line "V" for each
        // corner. The "A" line also opens the outline that the corners are added to, so it has to
        // come first.
        if (std::sscanf(l.c_str(), "A %lf", &a) == 1) {
            areas.push_back(a);
            outlines.emplace_back();
        } else if (std::sscanf(l.c_str(), "V %lf %lf", &a, &b) == 2) {
            outlines.back().push_back({a, b});
        }
    }
    // One area per input also means that each intersection is a single piece; the areas and
    // outlines are matched to the cases by index alone.
    ASSERT_EQ(areas.size(), cases.size());
    PlotState *s = record_at_level(2);
    ASSERT_NE(s, nullptr);
    s->axis_scaling[0][0] = s->axis_scaling[1][0] = 0;
    s->axis_scaling[0][1] = s->axis_scaling[1][1] = 1;
    // Distance from a point to the nearest edge of the ring. t is the foot of the perpendicular
    // along the edge, held between 0 and 1 so that beyond an end the distance to the corner
    // counts. The modulo joins the last corner to the first.
    const auto on_outline = [](const Points &ring, double x, double y) {
        double best = 1e9;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto &a = ring[i], &b = ring[(i + 1) % ring.size()];
            const double dx = b.first - a.first, dy = b.second - a.second;
            const double t = std::clamp(((x - a.first) * dx + (y - a.second) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(a.first + t * dx - x, a.second + t * dy - y));
        }
        return best;
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<double> x(100), y(100), wx(100), wy(100);
        int n = static_cast<int>(cases[c].size());
        for (int i = 0; i < n; ++i) {
            x[i] = std::stod(std::to_string(cases[c][i].first));
            y[i] = std::stod(std::to_string(cases[c][i].second));
        }
        ASSERT_EQ(qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, 100), 0) << c;
        // The walk writes the last point first and once more at the end.
        ASSERT_GE(n, 4) << c;
        EXPECT_EQ(std::make_pair(x[0], y[0]), std::make_pair(x[n - 1], y[n - 1])) << c;
        // Shoelace sum, twice the signed area. The repeated end point already closes the ring, so
        // no wrap-around term is needed, and fabs makes the direction of the walk irrelevant. For
        // the inside triangle the sum is 0.8 * 0.7 - 0.4 * 0.1 = 0.52, an area of 0.26.
        double area = 0;
        for (int i = 0; i + 1 < n; ++i) area += x[i] * y[i + 1] - x[i + 1] * y[i];
        EXPECT_NEAR(std::fabs(area) / 2, areas[c], 1e-12) << c;
        // Together with the corner search below this checks both directions: no clipped point may
        // leave the reference outline, and no reference corner may be missing. Order and starting
        // corner may differ between the two programs, so the points aren't compared one to one.
        for (int i = 0; i < n; ++i) EXPECT_LT(on_outline(outlines[c], x[i], y[i]), 1e-12) << c << " point " << i;
        for (const auto &v : outlines[c]) {
            bool found = false;
            for (int i = 0; i < n; ++i) found = found || std::hypot(x[i] - v.first, y[i] - v.second) < 1e-12;
            EXPECT_TRUE(found) << c << ": corner " << v.first << " " << v.second;
        }
    }
}

} // namespace
