// The committed map data of data/map: the library's readers give the same
// polygons as an independent reader written with Python's struct, and world
// draws every data base from it without a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/map_data.h"
#include "charts/map_readers.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

const std::string kMapDir = std::string(VEXLAR_SOURCE_DIR) + "/data/map/";

std::string format_line(const char *fmt, double a, double b)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The lines of map_data_reference.py, from the library's readers (room for
// about as many as the reference gave).
std::vector<std::string> read_with_library(const std::string &name, std::size_t expected)
{
    std::vector<std::string> lines;
    lines.reserve(expected + 1);
    FILE *f = std::fopen((kMapDir + name).c_str(), "rb");
    if (f == nullptr) return {"cannot open " + name};
    if (name.find(".dat") != std::string::npos) {
        OwnReader r(f);
        int id = 0;
        double lon = 0, lat = 0;
        // The reference drops polygons without points: keep a start only
        // once its first point comes.
        std::string start;
        for (OwnReader::Item it; (it = r.next(&id, &lon, &lat)) != OwnReader::kEnd;) {
            if (it == OwnReader::kStart) {
                start = "S " + std::to_string(id);
                continue;
            }
            if (!start.empty()) lines.push_back(start), start.clear();
            lines.push_back(format_line("P %.3f %.3f", lon, lat));
        }
    } else {
        GshhsReader r(f);
        GshhsHeader h;
        for (GshhsReader::Status st; (st = r.header(&h)) == GshhsReader::kOk;) {
            lines.push_back("R " + std::to_string(h.id) + " " + std::to_string(h.level) + " " + std::to_string(h.n));
            double lon, lat;
            for (int32_t i = 0; i < h.n && r.point(&lon, &lat) == GshhsReader::kOk; ++i)
                lines.push_back(format_line("P %.6f %.6f", lon, lat));
        }
    }
    std::fclose(f);
    lines.push_back("E");
    return lines;
}

TEST(MapDataFiles, LibraryReadersAgreeWithTheStructReader)
{
    const char *files[] = {"map0.dat", "map1.dat", "map2.dat", "map3.dat",  "map4.dat",       "map5.dat",
                           "map6.dat", "map7.dat", "map8.dat", "gshhs_l.b", "gshhs_i.b",      "wdb_rivers_l.b",
                           "wdb_rivers_i.b"};
    for (const char *name : files) {
        std::vector<std::string> ref;
        ASSERT_TRUE(run_python_reference("tests/charts/map_data_reference.py", kMapDir + name, ref)) << name;
        while (!ref.empty() && ref.back().empty()) ref.pop_back();
        const std::vector<std::string> ours = read_with_library(name, ref.size());
        ASSERT_EQ(ours.size(), ref.size()) << name;
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], ref[i]) << name << " line " << i;
        EXPECT_GT(ours.size(), 1u) << name;
    }
}

// world with every data base, level and map kind reads the committed
// files and draws lines; the high and full files are installed only where
// the data is at hand, and without them the intermediate ones draw with a
// warning.
TEST(MapDataFiles, WorldDrawsEveryBaseWithoutMessages)
{
    struct Case {
        const char *what, *base, *level, *mode, *projection;
        double lat;  // latitude range -lat..lat
        bool lines;
        const char *finer;  // the high or full file the base asks for
    };
    const Case cases[] = {
        {"own coastlines", "VEXL", "ALL", "COAS", "HAMM", 90, true, nullptr},
        {"own coastlines and borders", "VEXL", "ALL", "BOTH", "CYLI", 90, true, nullptr},
        {"borders", "VEXL", "ALL", "BORD", "ORTH", 90, true, nullptr},
        {"shorelines, low", "GSHL", "ALL", "COAS", "HAMM", 90, true, nullptr},
        {"shorelines, intermediate, land", "GSHI", "LAND", "COAS", "MERC", 80, true, nullptr},
        {"shorelines, high, lakes", "GSHH", "LAKE", "COAS", "CYLI", 90, true, "gshhs_h.b"},
        {"shorelines, full", "GSHF", "BOTH", "COAS", "MOLL", 90, true, "gshhs_f.b"},
        {"rivers, low", "GSHL", "RIVE", "COAS", "HAMM", 90, true, nullptr},
        {"rivers, intermediate", "GSHI", "RIVE", "COAS", "CYLI", 90, true, nullptr},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *) {
            setenv("VEXLAR", (std::string(VEXLAR_SOURCE_DIR) + "/data").c_str(), 1);
            nograf();
            projct(c.projection);
            grafmp(-180, 180, -180, 90, -c.lat, c.lat, -c.lat, 10);
            mapbas(c.base);
            maplev(c.level);
            mapopt(c.mode, "WORL");
            world();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << c.what;
        // Without the file asked for, the next coarser one that is there.
        const auto present = [](const std::string &name) {
            FILE *f = std::fopen((kMapDir + name).c_str(), "rb");
            if (f != nullptr) std::fclose(f);
            return f != nullptr;
        };
        std::string want;
        if (c.finer != nullptr && !present(c.finer)) {
            const std::string used = present("gshhs_h.b") ? "gshhs_h.b" : "gshhs_i.b";
            want = " <<<< Warning 140: Map file missing, drawn from " + used + " in world!   (" + kMapDir + c.finer +
                   ")\n";
        }
        EXPECT_EQ(r.out, want) << c.what;
        EXPECT_EQ(!r.strokes.empty(), c.lines) << c.what << ": " << r.strokes.size() << " lines";
    }
}

// The lakes and rivers of the low shorelines: maplev "LAKE" draws lake
// outlines in a window around each of the great lakes, and "RIVE" river
// lines in the basins of great rivers. The Caspian is a lake, not a sea:
// "LAND" draws nothing around it.
TEST(MapDataFiles, LakesAndRiversWhereTheyAre)
{
    struct Window {
        const char *what, *level;
        double xa, xe, ya, ye;
        bool lines;
    };
    const Window windows[] = {
        {"Caspian Sea", "LAKE", 46, 55, 36, 48, true},
        {"Great Lakes", "LAKE", -93, -75, 41, 49, true},
        {"Lake Victoria", "LAKE", 31, 35, -3.5, 0.7, true},
        {"Lake Baikal", "LAKE", 103, 110.5, 51, 56, true},
        {"Caspian Sea: no sea shore around it", "LAND", 46, 55, 36, 48, false},
        {"Amazon", "RIVE", -70, -50, -8, 0, true},
        {"Mississippi", "RIVE", -95, -88, 30, 40, true},
        {"Nile", "RIVE", 30, 34, 15, 25, true},
    };
    for (const Window &w : windows) {
        const PlotRun r = run_plot([&](PlotState *) {
            setenv("VEXLAR", (std::string(VEXLAR_SOURCE_DIR) + "/data").c_str(), 1);
            nograf();
            projct("CYLI");
            grafmp(w.xa, w.xe, w.xa, w.xe - w.xa, w.ya, w.ye, w.ya, w.ye - w.ya);
            mapbas("GSHL");
            maplev(w.level);
            world();
            return 0;
        });
        EXPECT_EQ(r.out, "") << w.what;
        EXPECT_EQ(!r.strokes.empty(), w.lines) << w.what << ": " << r.strokes.size() << " lines";
    }
}

} // namespace
