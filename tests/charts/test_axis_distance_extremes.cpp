// Label and name distances of any int (labdis and namdis check none), and
// axis systems as long as the int range (axslen has no upper bound), in
// every kind of 2D axis drawing. The axis drawing turns the distances of an
// axis labelled above or left of it and adds them to the places beside the
// axis; none of that may leave the int range (the sanitizer build stops at
// the first overflow). A distance that large moves the labels and names
// off the page and leaves the axis lines and ticks where they were. Tick
// lengths and positions have ranges of their own, which refuse the ends of
// the int range.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "vexlar.h"

namespace {

// An axis drawing; `placed_by_room` when where it stands follows the room
// its labels and names take (centring, colour bars beside the labels).
struct AxisScene {
    std::string name;
    std::function<void()> draw;
    bool placed_by_room = false;
};

void name_every_axis()
{
    name("Distance", "X");
    name("Height", "Y");
    name("Level", "Z");
}

void cartesian(const std::function<void()> &settings)
{
    name_every_axis();
    setgrf("NAME", "NAME", "NAME", "NAME");
    settings();
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    endgrf();
}

// A colour bar (colours apart from those of the axis parts) beside an axis
// system.
void colour_bar(const char *place, const std::function<void()> &settings)
{
    name_every_axis();
    setgrf("NAME", "NAME", "NAME", "NAME");
    colran(10, 17);
    posbar(place);
    settings();
    graf3(0., 10., 0., 2., 0., 10., 0., 2., 0., 10., 0., 2.);
    endgrf();
}

std::vector<AxisScene> axis_scenes()
{
    std::vector<AxisScene> scenes = {
        {"names on every side", [] { cartesian([] {}); }},
        {"vertical labels, centred ticks, turned Y name", [] {
             cartesian([] {
                 labtyp("VERT", "XY");
                 ticpos("CENT", "XY");
                 rvynam();
             });
         }},
        {"reversed ticks, shifted labels", [] {
             cartesian([] {
                 ticpos("REVE", "XY");
                 labpos("SHIF", "XY");
             });
         }},
        {"powers of ten", [] {
             cartesian([] {
                 axsscl("LOG", "XY");
                 labels("LOG", "XY");
             });
         }},
        {"crossed axes", [] {
             name_every_axis();
             axstyp("CROS");
             graf(-10., 10., -10., 5., -10., 10., -10., 5.);
             endgrf();
         }},
        {"centred, with a title",
         [] {
             cartesian([] {
                 titlin("Title", 1);
                 center();
             });
         },
         true},
        {"extra labels", [] {
             name_every_axis();
             graf(0., 10., 0., 2., 0., 10., 0., 2.);
             addlab("low", 5., 1, "X");
             addlab("top", 5., 1, "XTOP");
             addlab("left", 5., 2, "Y");
             addlab("right", 5., 2, "YRIG");
             endgrf();
         }},
        {"logarithmic colour bar in a frame",
         [] {
             colour_bar("RIGHT", [] {
                 axsscl("LOG", "Z");
                 expzlb("BOTH");
                 frmbar(2);
             });
         },
         true},
        {"colour bar on top, centred, under a title",
         [] {
             colour_bar("TOP", [] {
                 titlin("Title", 1);
                 center();
                 frmbar(2);
             });
         },
         true},
        {"polar", [] {
             name_every_axis();
             grafp(10, 0, 2, 0, 30);
             endgrf();
         }},
        {"polar, horizontal labels", [] {
             name_every_axis();
             labtyp("HORI", "POL");
             grafp(10, 0, 2, 0, 30);
             endgrf();
         }},
        {"Smith chart", [] {
             name_every_axis();
             const double re[] = {0, 0.5, 1, 2}, im[] = {-1, 0, 1};
             grafr(re, 4, im, 3);
             endgrf();
         }},
        {"cylindrical map", [] {
             name_every_axis();
             grafmp(-180, 180, -180, 60, -85, 85, -60, 30);
             endgrf();
         }},
        {"conical map", [] {
             name_every_axis();
             projct("CONF");
             grafmp(-40, 40, -40, 20, 30, 70, 30, 10);
             endgrf();
         }},
        {"single axes", [] {
             colran(10, 17);
             xaxis(0., 10., 0., 2., 1000, "X", 0, 500, 1500);
             yaxis(0., 10., 0., 2., 1000, "Y", 1, 500, 1500);
             xaxlg(0., 3., 0., 1., 1000, "L", 1, 500, 400);
             zaxis(0., 10., 0., 2., 800, "Z", 0, 0, 2000, 1500);
             zaxis(0., 10., 0., 2., 800, "Z", 1, 1, 2000, 500);
         }},
    };
    for (const char *place : {"LEFT", "BOTTOM"})
        scenes.push_back({std::string("colour bar ") + place, [place] { colour_bar(place, [] {}); }, true});
    return scenes;
}

PlotRun draw_scene(const AxisScene &scene, const std::function<void()> &settings)
{
    return run_plot([&](PlotState *) {
        colour_axis_parts();
        settings();
        scene.draw();
        return 0;
    });
}

// A distance given to labdis moves the labels and the names beyond them,
// one given to namdis the names alone; with either at an end of the int
// range what moves is off the page, and the axis lines and ticks stay
// where they were (unless the axes stand where the room of their labels
// puts them). Axis systems as long as the int range lie at its ends
// themselves: there the distances only have to leave the axes in place.
TEST(AxisDistanceExtremes, DistancesOfAnyIntMoveOnlyLabelsAndNames)
{
    for (const AxisScene &scene : axis_scenes()) {
        SCOPED_TRACE(scene.name);
        for (const bool longest : {false, true}) {
            SCOPED_TRACE(longest ? "axslen(INT_MAX, INT_MAX)" : "default axis lengths");
            const auto length = [longest] {
                if (longest) axslen(INT_MAX, INT_MAX);
            };
            const PlotRun base = draw_scene(scene, length);
            ASSERT_EQ(base.exit_code, 0) << base.out;
            const bool on_page = !longest && !scene.placed_by_room;
            if (on_page) ASSERT_FALSE(stroke_points(base.strokes, kNameColour).empty());
            for (const DistanceSetter &setter : kDistanceSetters)
                for (const int v : kIntEnds) {
                    SCOPED_TRACE(testing::Message() << setter.name << "(" << v << ")");
                    const PlotRun run = draw_scene(scene, [&] {
                        length();
                        setter.set(v);
                    });
                    ASSERT_EQ(run.exit_code, 0) << run.out;
                    if (!scene.placed_by_room) expect_only_labels_and_names_moved(run, base, setter, on_page);
                }
        }
    }
}

// Of an axis system as long as the int range, the page shows the corner at
// axspos: its lower and left axes run from there to the page's edges, with
// the ticks and labels of their first values.
TEST(AxisDistanceExtremes, AnAxisSystemAsLongAsTheIntRangeStartsAtItsCorner)
{
    const PlotRun run = run_plot([](PlotState *) {
        colour_axis_parts();
        axspos(500, 1800);
        axslen(INT_MAX, INT_MAX);
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
        endgrf();
        return 0;
    });
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::vector<Stroke> &st = run.strokes;
    EXPECT_EQ(stroke_points(st, kLineColour).size(), 2u);
    EXPECT_EQ(count_segment(st, 500, 1800, 2969, 1800), 1);
    EXPECT_EQ(count_segment(st, 500, 1800, 500, 0), 1);
    EXPECT_EQ(stroke_points(st, kTickColour).size(), 2u);
    EXPECT_EQ(count_segment(st, 500, 1800, 500, 1824), 1);
    EXPECT_EQ(count_segment(st, 500, 1800, 476, 1800), 1);
    // The first labels, "0.0" left of the Y axis and below the X axis:
    // all of their ink lies at the corner.
    int left = 0, below = 0;
    for (const auto &points : stroke_points(st, kLabelColour))
        for (const auto &[x, y] : points) {
            EXPECT_TRUE(x > 300 && x < 600 && y > 1750 && y < 1900) << x << " " << y;
            left += x < 476;
            below += y > 1824;
        }
    EXPECT_GT(left, 0);
    EXPECT_GT(below, 0);
}

// Tick lengths (1..10000) and axis places (on the page) refuse the ends of
// the int range, as axis lengths (at least 2) refuse the negative ones:
// warning 2 with the value, and the plot draws as without the call.
TEST(AxisDistanceExtremes, SettingsWithRangesRefuseTheIntEnds)
{
    struct Refused {
        const char *routine;
        void (*set)(int);
        std::vector<int> values;
        int warnings;
    };
    const Refused refused[] = {
        {"ticlen", [](int v) { ticlen(v, v); }, {INT_MIN, INT_MIN + 1, INT_MAX}, 2},
        {"axspos", [](int v) { axspos(v, v); }, {INT_MIN, INT_MIN + 1, INT_MAX}, 1},
        {"axsorg", [](int v) { axsorg(v, v); }, {INT_MIN, INT_MIN + 1, INT_MAX}, 1},
        {"axslen", [](int v) { axslen(v, v); }, {INT_MIN, INT_MIN + 1}, 1},
    };
    const AxisScene scene{"names on every side", [] { cartesian([] {}); }};
    const PlotRun base = draw_scene(scene, [] {});
    for (const Refused &r : refused)
        for (const int v : r.values) {
            SCOPED_TRACE(testing::Message() << r.routine << "(" << v << ")");
            const PlotRun run = draw_scene(scene, [&] { r.set(v); });
            std::string expected;
            for (int k = 0; k < r.warnings; ++k)
                expected += warning(2, "Incorrect parameter", r.routine, " " + std::to_string(v));
            EXPECT_EQ(run.out, expected);
            EXPECT_TRUE(run.file == base.file);
        }
}

} // namespace
