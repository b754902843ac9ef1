// Legends, pie labels, titles, axis labels, axis names and numbers with
// spacings of any size. A line spacing, legend factor or character spacing
// too large for the page moves their parts off it and is held at the
// page's reach, so every larger one, either way, draws the file of one just
// beyond the page, and none of the places they add up leaves the int range
// (the sanitizer build stops at the first overflow).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "axis_test_support.h"
#include "vexlar.h"

namespace {

constexpr double kMax = std::numeric_limits<double>::max(), kInf = std::numeric_limits<double>::infinity();

// Spacings of any size, each drawn as the spacing of the same sign just
// beyond the page (times a text height of 36, and a quarter of it, more
// than the landscape page's width and height); one that is not a number is
// none.
struct Extreme {
    double spacing, same_as;
};
const Extreme kExtremes[] = {
    {1e9, 1e4},   {-1e9, -1e4}, {1e12, 1e4},    {kMax, 1e4},
    {-kMax, -1e4}, {kInf, 1e4},  {-kInf, -1e4}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
};

// A chart drawn with one spacing setting at the value given; `normal` is a
// value that draws it on the page.
struct Scene {
    std::string name;
    std::function<void(double)> draw;
    double normal;
};

std::string drawn(const Scene &scene, double spacing, const std::function<void()> &setup = nullptr)
{
    const PlotRun run = run_plot(
        [&](PlotState *) {
            scene.draw(spacing);
            return 0;
        },
        "VXMF", setup);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    return run.file;
}

template <std::size_t N>
void check_scenes(const std::vector<Scene> &scenes, const Extreme (&extremes)[N], const std::function<void()> &setup)
{
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::map<double, std::string> same;
        for (const double v : {1e4, -1e4, 0.0}) same[v] = drawn(scene, v, setup);
        ASSERT_FALSE(same[1e4].empty());
        EXPECT_NE(same[1e4], drawn(scene, scene.normal, setup)) << "the setting changes nothing";
        for (const Extreme &e : extremes) {
            SCOPED_TRACE(testing::Message() << "spacing " << e.spacing);
            EXPECT_TRUE(drawn(scene, e.spacing, setup) == same[e.same_as]);
        }
    }
}

void check_scenes(const std::vector<Scene> &scenes, const std::function<void()> &setup = nullptr)
{
    check_scenes(scenes, kExtremes, setup);
}

// A legend in an axis system, with a title, a line of two text lines, a
// line of three and a plain one, shown one line per row (VERT), along one
// row (HORI) or as a table (TABL) of two columns filled across.
void draw_legend(const char *layout, int place, const std::function<void()> &settings)
{
    legtyp(layout);
    mixleg();
    static char buf[3 * 20 + 1];
    legini(buf, 3, 20);
    leglin(buf, "alpha/beta", 1);
    leglin(buf, "gamma/delta/eps", 2);
    leglin(buf, "zeta", 3);
    if (std::string(layout) == "TABL") legtbl(2, "HORI");
    settings();
    axspos(500, 1500);
    axslen(1001, 1001);
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    for (int i = 0; i < 3; ++i) {
        const double x[] = {1, 5, 9}, y[] = {1.0 + i, 5.0 - i, 9.0};
        curve(x, y, 3);
    }
    if (place == 0) legpos(700, 300);
    legend(buf, place == 0 ? 1 : place);
    endgrf();
}

TEST(LayoutSpacings, LegendInEveryPlaceWithAnyLineSpacing)
{
    std::vector<Scene> scenes;
    for (int place = 0; place <= 10; ++place)
        scenes.push_back({"place " + std::to_string(place),
                          [place](double v) { draw_legend("VERT", place, [v] { linesp(v); }); }, 1.5});
    check_scenes(scenes);
}

TEST(LayoutSpacings, LegendOfAnyLayoutFrameAndSpacingFactor)
{
    std::vector<Scene> scenes = {
        {"table, inner frame, background",
         [](double v) {
             draw_legend("TABL", 2, [v] {
                 frame(-3);
                 legbgd(5);
                 linesp(v);
             });
         },
         1.5},
        {"one row, blanked",
         [](double v) {
             draw_legend("HORI", 7, [v] {
                 shield("LEGEND", "ON");
                 frame(4);
                 linesp(v);
             });
         },
         1.5},
        {"legopt",
         [](double v) { draw_legend("VERT", 4, [v] { legopt(std::fabs(v), std::fabs(v), std::fabs(v)); }); },
         1.0},
    };
    // A negative factor is a length of its own, of the same size.
    for (const char *key : {"PATT", "MARG", "LINE", "HSPA", "DIST"})
        for (const int place : {3, 6})
            scenes.push_back({std::string("legval ") + key + " place " + std::to_string(place),
                              [key, place](double v) { draw_legend("TABL", place, [v, key] { legval(v, key); }); },
                              0.5});
    check_scenes(scenes);
}

// A pie of three segments, the last exploded, labelled with a buffer line
// and the value and percentage, as a 2D or 3D pie.
void draw_pie(const char *type, const char *place, double spacing, int thickness)
{
    static char buf[3 * 12 + 1];
    legini(buf, 3, 12);
    for (int i = 1; i <= 3; ++i) leglin(buf, "Segment", i);
    pietyp(type);
    labels("BOTH", "PIE");
    labpos(place, "PIE");
    frame(thickness);
    linesp(spacing);
    axspos(500, 1600);
    axslen(800, 800);
    const double x[] = {1, 2, -3};
    piegrf(buf, 1, x, 3);
    endgrf();
}

TEST(LayoutSpacings, PieLabelsWithAnyLineSpacing)
{
    std::vector<Scene> scenes;
    for (const char *type : {"2D", "3D"})
        for (const char *place : {"INTE", "EXTE", "ALIG"})
            for (const int thickness : {3, -3})
                scenes.push_back({std::string(type) + " " + place + " frame " + std::to_string(thickness),
                                  [type, place, thickness](double v) { draw_pie(type, place, v, thickness); }, 1.5});
    check_scenes(scenes);
}

// Four title lines, the second underlined, above or below an axis system
// (`axes` "CENT": centred on the page, whose room for the titles follows
// the spacing too), or above the colour bar on top of a centred one
// ("BAR").
void draw_titles(const char *pos, const char *axes, double spacing)
{
    linesp(spacing);
    titlin("First", 1);
    titlin("Second", -2);
    titlin("Third", 3);
    titlin("Fourth", 4);
    titpos(pos);
    const std::string kind = axes;
    if (kind != "") center();
    if (kind == "BAR") {
        posbar("TOP");
        graf3(0., 10., 0., 2., 0., 10., 0., 2., 0., 1., 0., 0.5);
    } else {
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
    }
    title();
    endgrf();
}

TEST(LayoutSpacings, TitlesWithAnyLineSpacing)
{
    std::vector<Scene> scenes;
    for (const char *pos : {"ABOVE", "BELOW"})
        for (const char *axes : {"", "CENT", "BAR"})
            scenes.push_back({std::string(pos) + " " + axes,
                              [pos, axes](double v) { draw_titles(pos, axes, v); }, 1.5});
    check_scenes(scenes);
}

// On a page as large as the int range allows, legends, pie labels and
// titles draw the same with any spacing beyond that page: their places are
// added up beyond the int range and come to the kernel held at its ends.
TEST(LayoutSpacings, OnThePageOfTheLargestSize)
{
    const auto setup = [] { page(2000000000, 2000000000); };
    const std::vector<Scene> scenes = {
        {"linesp", [](double v) { draw_legend("VERT", 2, [v] { linesp(v); }); }, 1.5},
        {"legval PATT", [](double v) { draw_legend("TABL", 3, [v] { legval(v, "PATT"); }); }, 4.0},
        {"legval DIST", [](double v) { draw_legend("HORI", 9, [v] { legval(v, "DIST"); }); }, 1.0},
        {"pie", [](double v) { draw_pie("2D", "EXTE", v, -3); }, 1.5},
        {"titles", [](double v) { draw_titles("ABOVE", "BAR", v); }, 1.5},
    };
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::string beyond = drawn(scene, 1e12, setup);
        ASSERT_FALSE(beyond.empty());
        for (const double v : {1e15, kMax, kInf}) {
            SCOPED_TRACE(v);
            EXPECT_TRUE(drawn(scene, v, setup) == beyond);
        }
    }
}

// Axis labels and names on every side, in each orientation, justification
// and label position, the labels of a logarithmic axis and the extra
// labels, an axis system centred on the page (whose room for the labels
// follows their widths), colour bars beside the labels, and numbers, each
// drawn with a character spacing (chaspc) or a fixed pitch (fixspc) of any
// size. Their widths and the places made of them reach the int range's
// ends; on a page of 36 x 2^30 units they do even with the characters held
// to the page's reach.
struct SpacingSetter {
    const char *name;
    void (*set)(double);
};
const SpacingSetter kChaspc{"chaspc", [](double v) { chaspc(v); }};
const SpacingSetter kFixspc{"fixspc", [](double v) { fixspc(v); }};  // refuses a pitch that is not above 0
const Extreme kCharacterExtremes[] = {
    {1e9, 1e4}, {-1e9, -1e4}, {1e300, 1e4}, {-1e300, -1e4}, {kInf, 1e4}, {-kInf, -1e4},
};

const auto kTallPage = [] { page(36, 1073741824); };

// On the tall page a spacing of 1e8 already sets characters farther apart
// than the page is tall, and every larger one draws the same.
void check_on_tall_page(const std::vector<Scene> &scenes)
{
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::map<double, std::string> beyond;
        for (const double v : {1e8, -1e8}) beyond[v] = drawn(scene, v, kTallPage);
        ASSERT_FALSE(beyond[1e8].empty());
        for (const Extreme &e : kCharacterExtremes) {
            SCOPED_TRACE(testing::Message() << "spacing " << e.spacing);
            EXPECT_TRUE(drawn(scene, e.spacing, kTallPage) == beyond[e.same_as < 0 ? -1e8 : 1e8]);
        }
    }
}

void axes_with(const std::function<void()> &settings)
{
    name("Distance", "X");
    name("Height", "Y");
    settings();
    graf(0., 1000., 0., 200., 0., 1000., 0., 200.);
    endgrf();
}

class SceneList {
public:
    explicit SceneList(const SpacingSetter &spacing) : spacing_(spacing) {}
    void add(const std::string &label, const std::function<void()> &draw)
    {
        const auto set = spacing_.set;
        scenes_.push_back({std::string(spacing_.name) + ", " + label,
                           [set, draw](double v) {
                               set(v);
                               draw();
                           },
                           1.0});
    }
    const std::vector<Scene> &scenes() const { return scenes_; }

private:
    SpacingSetter spacing_;
    std::vector<Scene> scenes_;
};

std::vector<Scene> label_scenes(const SpacingSetter &spacing)
{
    SceneList list(spacing);
    list.add("labels and names", [] { axes_with([] {}); });
    for (const char *orientation : {"HORI", "VERT"}) {
        for (const char *just : {"AUTO", "LEFT", "RIGH", "OUTW", "INWA"})
            list.add(std::string("every side, ") + orientation + " " + just, [orientation, just] {
                axes_with([orientation, just] {
                    setgrf("NAME", "NAME", "NAME", "NAME");
                    labtyp(orientation, "XY");
                    labjus(just, "XY");
                });
            });
        for (const char *pos : {"SHIF", "CENT"})
            list.add(std::string("every side, ") + orientation + " " + pos, [orientation, pos] {
                axes_with([orientation, pos] {
                    setgrf("NAME", "NAME", "NAME", "NAME");
                    labtyp(orientation, "XY");
                    labpos(pos, "XY");
                });
            });
    }
    list.add("turned Y name, vertical labels", [] {
        axes_with([] {
            setgrf("NAME", "NAME", "NAME", "NAME");
            rvynam();
            labtyp("VERT", "XY");
            namjus("LEFT", "X");
            namjus("RIGH", "Y");
        });
    });
    list.add("powers of ten and exponents", [] {
        name("Mass", "X");
        axsscl("LOG", "X");
        labels("LOG", "X");
        labels("EXP", "Y");
        graf(0., 3., 0., 1., 0., 1000., 0., 200.);
        endgrf();
    });
    list.add("centred", [] {
        setgrf("NAME", "NAME", "NAME", "NAME");
        center();
        axes_with([] {});
    });
    list.add("extra labels", [] {
        graf(0., 1000., 0., 200., 0., 1000., 0., 200.);
        addlab("peak", 500., 2, "X");
        addlab("top", 300., 1, "XTOP");
        addlab("mid", 500., 2, "Y");
        addlab("edge", 700., 1, "YRIG");
        endgrf();
    });
    list.add("numbers", [] {
        for (const char *just : {"LEFT", "CENT", "RIGH"}) {
            txtjus(just);
            number(1234.5, 2, 10, 300);
        }
        graf(0., 1000., 0., 200., 0., 1000., 0., 200.);
        rlnumb(-56.78, 2, 500., 500.);
        endgrf();
    });
    return list.scenes();
}

// A colour bar of eight colours on each side of an axis system labelled on
// every side, with a title above, in place or centred on the page with the
// room the bar and the labels take.
std::vector<Scene> colour_bar_scenes()
{
    SceneList list(kChaspc);
    for (const char *place : {"RIGHT", "LEFT", "TOP", "BOTTOM"})
        for (const bool centred : {false, true})
            list.add(std::string("colour bar ") + place + (centred ? ", centred" : ""), [place, centred] {
                setgrf("NAME", "NAME", "NAME", "NAME");
                name("Level", "Z");
                titlin("Title", 1);
                posbar(place);
                colran(1, 8);
                axslen(600, 600);
                if (centred) center();
                graf3(0., 1000., 0., 200., 0., 1000., 0., 200., 0., 1000., 0., 200.);
                title();
                endgrf();
            });
    return list.scenes();
}

TEST(LayoutSpacings, AxisLabelsNamesAndNumbersWithAnyCharacterSpacing)
{
    for (const SpacingSetter &spacing : {kChaspc, kFixspc})
        check_scenes(label_scenes(spacing), kCharacterExtremes, nullptr);
}

TEST(LayoutSpacings, AxisLabelsNamesAndNumbersOnATallPage)
{
    for (const SpacingSetter &spacing : {kChaspc, kFixspc}) check_on_tall_page(label_scenes(spacing));
}

TEST(LayoutSpacings, ColourBarsBesideLabelsOfAnyCharacterSpacing)
{
    check_scenes(colour_bar_scenes(), kCharacterExtremes, nullptr);
    check_on_tall_page(colour_bar_scenes());
}

} // namespace
