// Lighting and materials: the illumination model against numpy for random
// scenes, its fixed values, the light and material settings with their
// refusals, the exchange of the two sides, the lighting query, and the
// back-face test and normals that the shaded drawers share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/colours.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// Each test calls the library, then compares the plot state s, a returned colour or the printed
// text with what it expects. Public calls such as litmod take no state and act on the current one,
// while routines such as qqglit work on the state they are given, so s has to be the current
// record. Random scenes and random normals go as text to Python scripts that compute them again;
// the fixed cases mostly use one light straight above the origin, where the result can be worked
// out by hand. Within a test the steps build on each other's settings, so their order matters.
class Lighting : public OpenPlotTest {};

// Every light and material field, to see what a call changed.
std::vector<double> lighting_fields(const PlotState *s)
{
    std::vector<double> v;
    auto add = [&v](const double *p, int n) { v.insert(v.end(), p, p + n); };
    // Positions are indexed coordinate first, [3][8], and the colours below light first, [8][3].
    // Both are 24 doubles in a row, so the same count fits.
    add(&s->light_pos[0][0], 24);
    add(&s->light_ambient[0][0], 24);
    add(&s->light_diffuse[0][0], 24);
    add(&s->light_specular[0][0], 24);
    add(s->light_attenuation_const, 8);
    add(s->light_attenuation_linear, 8);
    add(s->light_attenuation_quad, 8);
    add(s->light_material_ambient, 3);
    add(s->light_material_ambient_back, 3);
    add(s->light_material_diffuse, 3);
    add(s->light_material_diffuse_back, 3);
    add(s->light_material_specular, 3);
    add(s->light_material_specular_back, 3);
    add(&s->light_material_exponent, 1);
    add(&s->light_material_exponent_back, 1);
    for (int i = 0; i < 8; ++i) {
        v.push_back(s->light_source_on[i]);
        v.push_back(s->light_pos_mode[i]);
    }
    return v;
}

// Seventeen significant digits bring a double back exactly, so the script works with the same
// numbers as the library. Three of them with their spaces need at most 75 characters, well inside
// the buffer.
void put3(std::ostringstream &o, const double *v)
{
    char b[128];
    std::snprintf(b, sizeof b, " %.17g %.17g %.17g", v[0], v[1], v[2]);
    o << b;
}

// Each scene becomes one S line with the eye and material, eight L lines with the lights and forty
// P lines with a point, its normal and the library's answers. The values are written straight into
// the state, so the setting routines play no part in this test.
TEST_F(Lighting, ModelAndQueryEqualNumpyForRandomScenes)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(0, 1), c(-3, 3);
    std::ostringstream text;
    light("ON");
    for (int scene = 0; scene < 12; ++scene) {
        // The eye height lies between 3 and 9 while the points stay within -1 to 1, so the eye is
        // above each of them.
        const double eye[3] = {c(rng) * 4, c(rng) * 4, 6 + c(rng)};
        for (int i = 0; i < 3; ++i) s->view3d_eye[i] = eye[i];
        for (int j = 0; j < 3; ++j) {
            s->light_scene_ambient[j] = u(rng) * 0.4;
            s->light_material_ambient[j] = u(rng) * 0.5;
            s->light_material_diffuse[j] = u(rng);
            // Every third scene has no specular reflection.
            s->light_material_specular[j] = scene % 3 == 0 ? 0 : u(rng);
        }
        // Scenes 0, 4 and 8 have exponent 0. Scene 0 also has no specular colour, but 4 and 8 do,
        // so a zero exponent is tried together with a real specular term.
        s->light_material_exponent = scene % 4 == 0 ? 0 : u(rng) * 40;
        text << "S";
        put3(text, eye);
        put3(text, s->light_scene_ambient);
        put3(text, s->light_material_ambient);
        put3(text, s->light_material_diffuse);
        put3(text, s->light_material_specular);
        char e[40];
        std::snprintf(e, sizeof e, " %.17g\n", s->light_material_exponent);
        text << e;
        for (int i = 0; i < 8; ++i) {
            // Lights that are off are written too, with their flag, so the script has to leave
            // them out just as the library does.
            s->light_source_on[i] = u(rng) < 0.5 ? 1 : 0;
            for (int k = 0; k < 3; ++k) s->light_pos[k][i] = c(rng) * 3;
            for (int j = 0; j < 3; ++j) {
                s->light_ambient[i][j] = u(rng) * 0.3;
                s->light_diffuse[i][j] = u(rng);
                s->light_specular[i][j] = u(rng);
            }
            // The constant part is at least 0.5 and the other two are never negative, so the
            // attenuation stays well away from zero. Lights with index 0 and 6 have only the
            // constant part; the others mix in a linear part, a quadratic part or both.
            s->light_attenuation_const[i] = 0.5 + u(rng);
            s->light_attenuation_linear[i] = i % 2 == 0 ? 0 : u(rng) * 0.3;
            s->light_attenuation_quad[i] = i % 3 == 0 ? 0 : u(rng) * 0.1;
            // The coordinates of one light lie in three separate rows, so they are gathered here
            // for put3, which reads three neighbouring doubles.
            const double p[3] = {s->light_pos[0][i], s->light_pos[1][i], s->light_pos[2][i]};
            char b[200];
            std::snprintf(b, sizeof b, "L %d", s->light_source_on[i]);
            text << b;
            put3(text, p);
            put3(text, s->light_ambient[i]);
            put3(text, s->light_diffuse[i]);
            put3(text, s->light_specular[i]);
            std::snprintf(b, sizeof b, " %.17g %.17g %.17g\n", s->light_attenuation_const[i],
                          s->light_attenuation_linear[i], s->light_attenuation_quad[i]);
            text << b;
        }
        for (int k = 0; k < 40; ++k) {
            const double p[3] = {c(rng) / 3, c(rng) / 3, c(rng) / 3};
            double n[3] = {c(rng), c(rng), c(rng)};
            // The normals are brought to unit length here, so this test says nothing about normals
            // of other lengths.
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double &v : n) v /= len;
            double r, g, b;
            qqglit(s, p[0], p[1], p[2], n[0], n[1], n[2], &r, &g, &b);
            const double rgb[3] = {r, g, b};
            text << "P";
            put3(text, p);
            put3(text, n);
            put3(text, rgb);
            text << " " << getlit(p[0], p[1], p[2], n[0], n[1], n[2]) << "\n";
        }
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/plot3d/lighting_reference.py", text.str(), lines));
    int points = 0, colours = -1;
    double worst = 1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "points %d maxdiff %lf colours %d", &points, &worst, &colours), 3)
        << lines[0];
    // The count is checked as well, because a script that read no points could also report a small
    // difference.
    EXPECT_EQ(points, 12 * 40);
    EXPECT_LE(worst, 1e-12) << lines[0];
    EXPECT_EQ(colours, 0) << lines[0];
}

// The single-precision defaults: scene and material ambient, diffuse.
const double kAmbient = 0.2f, kDiffuse = 0.8f;

// A scene with only light 1 on at (0, 0, 1) and the view point above.
void single_light(PlotState *s)
{
    s->view3d_eye[0] = 0;
    s->view3d_eye[1] = 0;
    s->view3d_eye[2] = 10;
    s->light_pos[0][0] = 0;
    s->light_pos[1][0] = 0;
    s->light_pos[2][0] = 1;
}

TEST_F(Lighting, FixedValuesOfTheDefaults)
{
    single_light(s);
    double r, g, b;
    // Turned away from the light: scene ambient 0.2 times material ambient
    // 0.2, both the single-precision values.
    qqglit(s, 0, 0, 0, 0, 0, -1, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, kAmbient * kAmbient);
    // 0.2f is about 0.200000003 as a double, so its square is about 0.0400000012. That misses 0.04
    // by more than EXPECT_DOUBLE_EQ allows but lies within 1e-8.
    EXPECT_NEAR(r, 0.04, 1e-8);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    // Lit head-on at distance 1: 0.04 + 0.8, no specular term.
    qqglit(s, 0, 0, 0, 0, 0, 1, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, kAmbient * kAmbient + kDiffuse);
    EXPECT_NEAR(b, 0.84, 1e-7);
    // Full specular with exponent 0 is clipped at 1.
    matopt(1, "SPEC");
    // Ambient and diffuse already give 0.84, so a specular term above 0.16 takes the sum past 1.
    qqglit(s, 0, 0, 0, 0, 0, 1, &r, &g, &b);
    EXPECT_EQ(r, 1.0);
    // A light on the lit point adds only its ambient term (no division by
    // its zero distance).
    matopt(0, "SPEC");
    litop3(1, 0.5, 0.25, 0, "AMBI");
    // The point is the light's own position. With material ambient 0.2 the channels become 0.04 +
    // 0.1 = 0.14, 0.04 + 0.05 = 0.09 and 0.04.
    qqglit(s, 0, 0, 1, 0, 0, 1, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, kAmbient * kAmbient + kAmbient * 0.5);
    EXPECT_DOUBLE_EQ(g, kAmbient * kAmbient + kAmbient * 0.25);
    EXPECT_DOUBLE_EQ(b, kAmbient * kAmbient);
    // Off lights add nothing; an attenuation of 0 is stored as 1e-10.
    litmod(1, "OFF");
    qqglit(s, 0, 0, 0, 0, 0, 1, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, kAmbient * kAmbient);
    litopt(1, 0, "CONS");
    EXPECT_EQ(s->light_attenuation_const[0], 1e-10);
}

TEST_F(Lighting, SettingsStoreWhereTheyShouldAndRefuseBadValues)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*call)();
        std::string printed;
    };
    const std::string neg = " <<<< Warning 1: Negative parameter in ";
    const Case cases[] = {
        {"light number 0", [] { litmod(0, "ON"); }, warning(2, "Incorrect parameter", "litmod", " 0")},
        {"light number 9", [] { litpos(9, 1, 2, 3, "ABS"); }, warning(2, "Incorrect parameter", "litpos", " 9")},
        {"keyword", [] { litopt(1, 1, "BRIG"); }, warning(2, "Incorrect parameter", "litopt", "BRIG")},
        {"negative value", [] { litopt(2, -0.5, "DIFF"); }, neg + "litopt!\n"},
        {"negative component", [] { litop3(2, 0.1, -1, 0.1, "SPEC"); }, neg + "litop3!\n"},
        {"negative material", [] { matopt(-1, "EXPO"); }, neg + "matopt!\n"},
        {"negative material colour", [] { matop3(0, 0, -0.1, "AMBI"); }, neg + "matop3!\n"},
        {"not a number", [] { matopt(std::nan(""), "DIFF"); }, warning(2, "Incorrect parameter", "matopt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The snapshot is taken anew for each case, so a wrong store is reported under the case
        // that made it. A stored NaN would show too, since NaN is unequal to itself.
        const std::vector<double> before = lighting_fields(s);
        EXPECT_EQ(capture_stdout(c.call), c.printed);
        EXPECT_EQ(lighting_fields(s), before);
    }

    // Callers count lights from 1 and the arrays from 0, so light 3 is found at index 2.
    litop3(3, 0.1, 0.2, 0.3, "DIFF");
    litopt(3, 0.5, "LINE");
    litopt(3, 0.25, "QUAD");
    // A single value goes to all three colour components; the check below reads the last one.
    litopt(4, 0.7, "SPEC");
    litmod(5, "ON");
    EXPECT_EQ(s->light_diffuse[2][1], 0.2);
    EXPECT_EQ(s->light_attenuation_linear[2], 0.5);
    EXPECT_EQ(s->light_attenuation_quad[2], 0.25);
    EXPECT_EQ(s->light_specular[3][2], 0.7);
    EXPECT_EQ(s->light_source_on[4], 1);
    // With no 3D axis system open, the angles and the distance are kept as given and only the mode
    // records that they are angles.
    litpos(2, 90, 0, 3, "ANGL");
    EXPECT_EQ(s->light_pos_mode[1], 3);
    EXPECT_EQ(s->light_pos[0][1], 90);

    // matopt's colours address the front side whatever setfce says, its
    // exponent and matop3 the sides chosen.
    setfce("BOTT");
    matopt(0.5, "DIFF");
    matop3(0.25, 0.25, 0.25, "DIFF");
    matopt(7, "EXPO");
    EXPECT_EQ(s->light_material_diffuse[0], 0.5);
    EXPECT_EQ(s->light_material_diffuse_back[0], 0.25);
    EXPECT_EQ(s->light_material_exponent, 0.0);
    EXPECT_EQ(s->light_material_exponent_back, 7.0);
    setfce("TOP");
    matop3(0.1, 0.2, 0.3, "SPEC");
    EXPECT_EQ(s->light_material_specular[2], 0.3);
    EXPECT_EQ(s->light_material_specular_back[2], 0.0);
    setfce("BOTH");
    matop3(0.6, 0.6, 0.6, "AMBI");
    matopt(3, "EXPO");
    EXPECT_EQ(s->light_material_ambient[1], 0.6);
    EXPECT_EQ(s->light_material_ambient_back[1], 0.6);
    EXPECT_EQ(s->light_material_exponent, 3.0);
    EXPECT_EQ(s->light_material_exponent_back, 3.0);
}

TEST_F(Lighting, LevelsOfTheSettings)
{
    capture_stdout([] { vxlfin(); });
    // litmod warns at level 0 and stores; the others refuse.
    EXPECT_EQ(capture_stdout([] { litmod(3, "ON"); }), warning(3, "Incorrect level", "litmod", " 0"));
    // The state is fetched again through qqgglb, since the plot has been closed since s was set.
    EXPECT_EQ(qqgglb()->light_source_on[2], 1);
    EXPECT_EQ(capture_stdout([] { EXPECT_EQ(getlit(0, 0, 0, 0, 0, 1), 0); }),
              warning(3, "Incorrect level", "getlit", " 0"));
    EXPECT_EQ(capture_stdout([] { light("ON"); }), warning(3, "Incorrect level", "light", " 0"));
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    // The plot has been closed and opened again, so s is set to the record that is current now.
    s = qqgglb();
}

TEST_F(Lighting, SwitchReachesTheDeviceAndTheQueryFollowsIt)
{
    setclr(77);
    // While lighting is off the query ignores point and normal and returns the current colour.
    EXPECT_EQ(getlit(0, 0, 0, 0, 0, 1), 77);
    setrgb(0.2, 0.4, 0.6);
    EXPECT_EQ(getlit(0, 0, 0, 0, 0, 1), s->colour_current);
    light("ON");
    EXPECT_EQ(s->light_on, 1);
    EXPECT_EQ(s->win_record->zbuf_span_option, 1);
    const int c = getlit(0, 0, 0, 0, 0, 1);
    // A lit colour is an RGB value marked by 1 in its top byte, whereas a table index such as 77
    // has 0 there.
    EXPECT_EQ(c >> 24, 1);
    // A zero normal: the ambient terms only.
    single_light(s);
    EXPECT_EQ(getlit(0, 0, 0, 0, 0, 0), intrgb(kAmbient * kAmbient, kAmbient * kAmbient, kAmbient * kAmbient));
    light("OFF");
    EXPECT_EQ(s->win_record->zbuf_span_option, 0);
}

TEST_F(Lighting, SwappingTheSidesTwiceChangesNothing)
{
    // Front and back get different values, since a swap of equal sides would go unseen. The calls
    // after setfce("BOTT") change the back only.
    surclr(3, 4);
    mshclr(5);
    setfce("BOTT");
    mshclr(6);
    matop3(0.1, 0.2, 0.3, "SPEC");
    matopt(9, "EXPO");
    for (const char *on : {"OFF", "ON"}) {
        SCOPED_TRACE(on);
        light(on);
        // The whole record is copied byte by byte, so a change in a field that nobody thought of
        // is found as well.
        const std::string before(reinterpret_cast<const char *>(s), sizeof(PlotState));
        qqmswp(s);
        EXPECT_EQ(s->surface_colours[0], 4);
        EXPECT_EQ(s->surface_mesh_colour[0], 6);
        // Surface and mesh colours change sides in both rounds, but the material does so only
        // while lighting is on. With it off, the front keeps exponent 0 and the 9 stays at the
        // back.
        EXPECT_EQ(s->light_material_exponent, s->light_on ? 9.0 : 0.0);
        EXPECT_EQ(s->light_material_specular[1], s->light_on ? 0.2 : 0.0);
        qqmswp(s);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(s), sizeof(PlotState)), before);
    }
}

TEST_F(Lighting, PolygonsTakeTheMeanOrTheVertexColours)
{
    light("ON");
    single_light(s);
    // A slanted triangle: its corners see the light at different angles.
    const double x[3] = {-1, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0.5};
    double r[3], g[3], b[3];
    int colour = -1;
    qqlit3d(s, x, y, z, r, g, b, 3, &colour, 0);
    EXPECT_NE(r[0], r[2]);
    // Without a z-buffer the polygon gets one colour, made from the mean of the corners, while the
    // arrays keep the separate corner values.
    EXPECT_EQ(colour, lit_colour_value((r[0] + r[1] + r[2]) / 3, (g[0] + g[1] + g[2]) / 3,
                                       (b[0] + b[1] + b[2]) / 3));
    // Under a z-buffer flat shading gives every vertex the mean, smooth
    // shading keeps them.
    s->zbuf_active = 1;
    qqlit3d(s, x, y, z, r, g, b, 3, &colour, 0);
    EXPECT_EQ(r[0], r[2]);
    shdmod("SMOO", "SURF");
    qqlit3d(s, x, y, z, r, g, b, 3, &colour, 0);
    EXPECT_NE(r[0], r[2]);
    // Flipped, the face turns away from the light: ambient only.
    qqlit3d(s, x, y, z, r, g, b, 3, &colour, 1);
    EXPECT_DOUBLE_EQ(r[0], kAmbient * kAmbient);
    // Vertex normals from reference points below each vertex.
    const double cx[3] = {-1, 1, 0}, cy[3] = {0, 0, 1}, cz[3] = {-2, -2, -1.5};
    // A normal runs from the reference point to its vertex. For the third corner that is (0, 1,
    // 0.5) minus (0, 1, -1.5), or (0, 0, 2), which has the direction (0, 0, 1) used in the check.
    qqlitn3d(s, x, y, z, cx, cy, cz, r, g, b, 3, &colour, 0);
    double want;
    // All three channels may share one variable because the light and material are grey here and
    // the channels are equal.
    qqglit(s, 0, 1, 0.5, 0, 0, 1, &want, &want, &want);
    EXPECT_DOUBLE_EQ(b[2], want);
    // The flag was set by hand without opening a z-buffer, so it is cleared before the test ends.
    s->zbuf_active = 0;
}

TEST_F(Lighting, BaseColourOfFigures)
{
    double r[4], g[4], b[4];
    int c = -1;
    setclr(40);
    surclr(7, 8);
    // The choice depends on settings that pile up through the test: the surface colour 7 without
    // lighting, the current colour 40 with it, and the background once only the mesh is drawn.
    qqclr3d(s, &c, r, g, b, 4);
    EXPECT_EQ(c, 7);
    light("ON");
    qqclr3d(s, &c, r, g, b, 4);
    EXPECT_EQ(c, 40);
    surmsh("ONLY");
    qqclr3d(s, &c, r, g, b, 4);
    EXPECT_EQ(c, s->colour_background);
    s->zbuf_active = 1;
    s->dev_background_mode = 2;
    s->colour_background = 0;
    qqclr3d(s, &c, r, g, b, 4);
    // With the z-buffer flag set and background mode 2, background index 0 is replaced by 255. The
    // vertex arrays must hold the RGB of that replaced index.
    EXPECT_EQ(c, 255);
    double wr, wg, wb;
    qqgrgb(s, 255, &wr, &wg, &wb);
    EXPECT_EQ(r[3], wr);
    EXPECT_EQ(b[3], wb);
    s->zbuf_active = 0;
}

TEST_F(Lighting, PositionsGivenInsideA3DAxisSystemLightItAtOnce)
{
    // An axis box of 2 by 2 by 2 runs from -1 to 1 on each axis. User values 0 to 10 map onto it,
    // so 10, 0, 5 becomes 1, -1, 0.
    axis3d(2, 2, 2);
    nograf();
    graf3d(0, 10, 0, 5, 0, 10, 0, 5, 0, 10, 0, 5);
    struct Case {
        double x, y, z;
        const char *mode;
        double ax, ay, az;
    };
    const Case cases[] = {
        {10, 0, 5, "USER", 1, -1, 0},
        {0.5, 1, 2, "ABS", 0.5, 1, 2},
        {90, 0, 3, "ANGL", 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        litpos(2, c.x, c.y, c.z, c.mode);
        // Whatever mode was given, the position is converted on the spot and mode 1 marks it as
        // absolute.
        EXPECT_EQ(s->light_pos_mode[1], 1);
        EXPECT_NEAR(s->light_pos[0][1], c.ax, 1e-6);
        EXPECT_NEAR(s->light_pos[1][1], c.ay, 1e-6);
        EXPECT_NEAR(s->light_pos[2][1], c.az, 1e-6);
    }
    endgrf();
    // Outside the axis system the next graf3d places it.
    litpos(2, 10, 10, 10, "USER");
    // Mode 2 marks user coordinates still waiting for a scale. The next graf3d turns 10 into 1 and
    // sets the mode to 1.
    EXPECT_EQ(s->light_pos_mode[1], 2);
    nograf();
    graf3d(0, 10, 0, 5, 0, 10, 0, 5, 0, 10, 0, 5);
    EXPECT_EQ(s->light_pos_mode[1], 1);
    EXPECT_NEAR(s->light_pos[2][1], 1, 1e-12);
    endgrf();
}

// This test does not use the fixture, so it makes its own record and replaces it again at the end.
TEST(BackFacesAndNormals, AgainstNumpyAndOnDegenerateTriangles)
{
    fresh_record();
    PlotState *s = record_at_level(1);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> c(-1, 1);
    std::ostringstream text;
    text.precision(17);
    std::vector<double> ours;
    for (int k = 0; k < 50; ++k) {
        double p[9];
        for (double &v : p) v = c(rng);
        // The same triangle is sent for both sides, so the script also checks what the side flag
        // does to the normal.
        for (int side = 0; side < 2; ++side) {
            double n[3];
            qqgnvc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], &n[0], &n[1], &n[2], side);
            for (double v : p) text << v << " ";
            text << side << "\n";
            ours.insert(ours.end(), n, n + 3);
        }
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference_on("tests/plot3d/normal_reference.py", text.str(), lines));
    // Each text line stands for three numbers in ours. Equal sizes must be certain before the loop
    // uses 3 * i + j as an index.
    ASSERT_EQ(lines.size(), ours.size() / 3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double n[3];
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &n[0], &n[1], &n[2]), 3);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ours[3 * i + j], n[j], 1e-12) << i;
    }

    // Degenerate: collinear points face the viewer; a zero normal stays
    // zero; a tiny one is returned unscaled.
    s->view3d_eye[0] = 3;
    s->view3d_eye[1] = -4;
    s->view3d_eye[2] = 5;
    const double x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, z[3] = {0, 1, 2};
    // The result 2 means facing the viewer and 1 means turned away. Collinear points give 2 for
    // both sides, so neither side is dropped as a back face.
    EXPECT_EQ(jqqbfc(s, x, y, z, 0), 2);
    EXPECT_EQ(jqqbfc(s, x, y, z, 1), 2);
    const double nan = std::nan("");
    const double xn[3] = {nan, 1, 0}, yn[3] = {0, 0, 1}, zn[3] = {0, 0, 0};
    // A corner that is not a number gives 2 as well.
    EXPECT_EQ(jqqbfc(s, xn, yn, zn, 0), 2);
    double n[3];
    qqgnvc(0, 0, 0, 1, 1, 1, 2, 2, 2, &n[0], &n[1], &n[2], 0);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[2], 0.0);
    // The edges are 1e-20 long along x and y, so their cross product has z = 1e-20 * 1e-20 =
    // 1e-40, and that value comes back without being stretched to length 1.
    qqgnvc(0, 0, 0, 1e-20, 0, 0, 1e-20, 1e-20, 0, &n[0], &n[1], &n[2], 0);
    EXPECT_EQ(n[2], 1e-40);
    // A triangle counter-clockwise seen from the view point faces it on
    // its top side and away on its bottom side; orthographic projection
    // looks along the direction to the focus.
    const double tx[3] = {0, 1, 0}, ty[3] = {0, 0, 1}, tz[3] = {0, 0, 0};
    // The normal is (0, 0, 1) and the eye is at height 5, so the top side is seen.
    EXPECT_EQ(jqqbfc(s, tx, ty, tz, 0), 2);
    EXPECT_EQ(jqqbfc(s, tx, ty, tz, 1), 1);
    s->view3d_orthographic = 1;
    s->view3d_focus[0] = s->view3d_focus[1] = s->view3d_focus[2] = 0;
    s->view3d_eye[2] = -5;
    // From the eye (3, -4, -5) to the focus at the origin the view runs along (-3, 4, 5). That
    // goes the same way as the normal (0, 0, 1), so the top side is now turned away.
    EXPECT_EQ(jqqbfc(s, tx, ty, tz, 0), 1);
    fresh_record();
}

} // namespace
