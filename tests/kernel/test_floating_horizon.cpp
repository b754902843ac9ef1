// The floating horizon and the projection onto a 3D plane: what hidden-line
// drawing puts on the text metafile against an independent model
// (horizon_reference.py), the horizons' life, and lines and areas mapped
// onto a plane of a 3D view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/device_entries.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/leaks.h"
#include "support/meta_plot.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "support/vxmeta.h"
#include "vexlar.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// The phases of a case share one pair of horizons, which drawn_strokes sets up once before the
// first phase, so lines raised early can hide parts of later ones.
struct Phase {
    int mode;                   // line_horizon_update
    std::vector<Points> lines;  // polylines drawn in this mode
};

struct HorizonCase {
    const char *what;
    int page_w = 0, page_h = 0;  // 0: the default page
    // In the case table 1 keeps the parts above the horizon, 2 the parts below it, and 0 or 3
    // both.
    int sides = 0;               // surface_visible_sides
    // A negative top_colour switches side colours off altogether; bottom_colour is then not looked
    // at, so the two are set as a pair.
    int top_colour = -1, bottom_colour = -1;
    // The model is not told this value. Opening the window to the left keeps clipping from hiding
    // negative columns, so the horizon walk itself has to leave them out.
    int clip_left = 0;           // clipping window's left edge (negative: beyond the page)
    std::vector<Phase> phases;
};

// Points are in plot coordinates on both sides of the comparison. A colour of -1 on either side
// matches any colour in same_strokes.
struct Stroke {
    int colour;
    std::vector<MetaPoint> points;
};

// For a page width of 999 the result looks like 999 0 - '1:100,500 900,500|100,600 500,400':
// width, sides, colours or a dash, then the phases. A # parts phases, a | parts lines and a blank
// parts points; the single quotes keep them all in one shell word.
std::string model_args(const HorizonCase &c, int page_width)
{
    std::ostringstream a;
    a << page_width << " " << c.sides << " ";
    if (c.top_colour < 0)
        a << "-";
    else
        a << c.top_colour << "," << c.bottom_colour;
    a << " '";
    for (size_t p = 0; p < c.phases.size(); ++p) {
        a << (p ? "#" : "") << c.phases[p].mode << ":";
        for (size_t l = 0; l < c.phases[p].lines.size(); ++l) {
            a << (l ? "|" : "");
            for (size_t i = 0; i < c.phases[p].lines[l].size(); ++i)
                a << (i ? " " : "") << c.phases[p].lines[l][i].first << "," << c.phases[p].lines[l][i].second;
        }
    }
    a << "'";
    return a.str();
}

// Each output line of the model is one stroke, a colour followed by x,y pairs. When *ok comes back
// false the strokes say nothing about the drawing, so the caller tests it before comparing.
std::vector<Stroke> model_strokes(const HorizonCase &c, int page_width, bool *ok)
{
    std::vector<std::string> lines;
    *ok = run_python_reference("tests/kernel/horizon_reference.py", model_args(c, page_width), lines);
    std::vector<Stroke> out;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        Stroke s;
        in >> s.colour;
        std::string p;
        while (in >> p) {
            const size_t comma = p.find(',');
            s.points.push_back({std::stod(p.substr(0, comma)), std::stod(p.substr(comma + 1))});
        }
        out.push_back(s);
    }
    return out;
}

// The case drawn with hidden lines on the text metafile in a child, read
// back in plot coordinates.
std::vector<Stroke> drawn_strokes(const HorizonCase &c, int *page_width)
{
    // The metafile is read back under a fixed name, so each case draws in a directory of its own.
    const std::string dir = make_temp_dir();
    const ChildResult r = run_child([&] {
        if (chdir(dir.c_str()) != 0) return 2;
        metafl("VXMF");
        if (c.page_w > 0) page(c.page_w, c.page_h);
        vxlini();
        errmod("PROTOCOL", "OFF");
        PlotState *s = qqgglb();
        // The library's state lives in the child, so the page size travels to the parent as the
        // first line of output, where sscanf picks it up.
        std::printf("%d %d\n", s->page_width, s->page_height);
        s->clip_window[0] = c.clip_left;
        s->surface_visible_sides = c.sides;
        if (c.top_colour >= 0) {
            s->surface_colours_on = 1;
            s->surface_colours[0] = c.top_colour;
            s->surface_colours[1] = c.bottom_colour;
            s->surface_side_applied = 0;
        }
        // The last argument of dhline selects the action: 0 sets up the horizons, 3 moves, 2 walks
        // to the point and 999 frees them. The set-up has to follow the page size, since the
        // number of columns comes from page_width.
        dhline(s, 0, 0, 0);
        s->line_hidden_mode = 1;
        for (const Phase &ph : c.phases) {
            s->line_horizon_update = ph.mode;
            for (const Points &line : ph.lines) {
                // A line needs at least one point, as line[0] is read unchecked. qqstrk ends each
                // line before the next one starts or the mode changes.
                strtqq(s, line[0].first, line[0].second);
                for (size_t i = 1; i < line.size(); ++i) connqq(s, line[i].first, line[i].second);
                qqstrk(s);
            }
        }
        // Hidden mode goes off before the arrays are freed, so no later line is sent through
        // horizons that are gone.
        s->line_hidden_mode = 0;
        dhline(s, 0, 0, 999);
        vxlfin();
        return 0;
    });
    int w = 0, h = 0;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(std::sscanf(r.out.c_str(), "%d %d", &w, &h), 2) << r.out;
    *page_width = w;
    VxMeta meta;
    std::string error;
    const std::string path = dir + "/vexlar.met";
    EXPECT_TRUE(read_vxmeta(path, &meta, &error)) << error;
    // rmdir removes only an empty directory, so the metafile has to go first.
    std::remove(path.c_str());
    rmdir(dir.c_str());
    std::vector<Stroke> out;
    for (const MetaPolyline &pl : meta.polylines) {
        Stroke s{pl.colour, {}};
        for (const MetaPoint &p : pl.points) s.points.push_back(vxmeta_to_plot(p, std::max(w, h), h));
        out.push_back(s);
    }
    return out;
}

// Uses the layout of the model's own output lines, so the two listings in a failure message can be
// compared line by line.
std::string show(const std::vector<Stroke> &strokes)
{
    std::ostringstream o;
    for (const Stroke &s : strokes) {
        o << s.colour;
        for (const MetaPoint &p : s.points) o << " " << p.x << "," << p.y;
        o << "\n";
    }
    return o.str();
}

bool same_strokes(const std::vector<Stroke> &a, const std::vector<Stroke> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].colour != -1 && b[i].colour != -1 && a[i].colour != b[i].colour) return false;
        if (a[i].points.size() != b[i].points.size()) return false;
        for (size_t k = 0; k < a[i].points.size(); ++k)
            if (std::fabs(a[i].points[k].x - b[i].points[k].x) > 0.05 ||
                std::fabs(a[i].points[k].y - b[i].points[k].y) > 0.05)
                return false;
    }
    return true;
}

// A mesh surface seen from the front: rows of a wavy function, the front
// row first (lowest on the page), each row lower in height than its bumps.
std::vector<Points> mesh_rows(unsigned seed, int rows)
{
    // The seed makes the rows repeatable, but uniform_real_distribution may give other values with
    // another standard library. The comparison still holds, because kernel and model get the same
    // points.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 6.283), amp(40, 160);
    std::vector<Points> out;
    for (int r = 0; r < rows; ++r) {
        const double ph = phase(rng), a = amp(rng);
        Points line;
        for (int i = 0; i <= 40; ++i) {
            const int x = 200 + 60 * i + 7 * r;
            // The base lines climb the page by 45 a row (1700, 1655, 1610) while the bumps have
            // amplitudes of 40 to 160, so neighbouring rows overlap and partly hide one another.
            // The cast leaves whole coordinates, which the model's argument text carries without
            // loss.
            line.push_back({x, static_cast<int>(1700 - 45 * r - a * std::sin(ph + i * 0.35))});
        }
        out.push_back(line);
    }
    return out;
}

TEST(FloatingHorizon, DrawsWhatTheModelShows)
{
    // Several cases use the same pair: a flat line at y 500, then a peak from 600 to 400 and back.
    // The peak changes 200 rows in 400 columns, so it crosses the flat line near x 300 and x 700.
    // As y grows down the page, the piece between the crossings lies above and is what sides 1
    // keeps; the two outer pieces lie below and are what sides 2 keeps.
    const std::vector<HorizonCase> cases = {
        {"first line wholly visible; a second one visible above and below it", 0, 0, 0, -1, -1, 0,
         {{1, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}}}}},
        {"a line just below shows only where it goes beyond", 0, 0, 0, -1, -1, 0,
         {{1, {{{100, 500}, {500, 700}, {900, 500}}, {{100, 520}, {900, 520}}}}}},
        {"mode 0 draws crossing lines completely", 0, 0, 0, -1, -1, 0,
         {{0, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}}}}},
        {"mode 2 raises without drawing; mode 1 then hides", 0, 0, 0, -1, -1, 0,
         {{2, {{{100, 500}, {900, 500}}}}, {1, {{{100, 600}, {500, 400}, {900, 600}}}}}},
        {"TOP shows only what rises above", 0, 0, 1, -1, -1, 0,
         {{1, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}}}}},
        {"BOTT shows only what falls below", 0, 0, 2, -1, -1, 0,
         {{1, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}}}}},
        {"BOTH", 0, 0, 3, -1, -1, 0, {{1, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}}}}},
        {"steep and diagonal walks", 0, 0, 0, -1, -1, 0,
         {{1,
           {{{400, 900}, {420, 300}, {900, 800}},
            {{300, 1000}, {700, 200}},
            {{350, 950}, {380, 100}, {395, 1200}},
            {{500, 500}, {500, 900}}}}}},
        {"zero-length segments", 0, 0, 0, -1, -1, 0,
         {{1, {{{100, 500}, {900, 500}}, {{300, 500}, {300, 500}}, {{400, 300}, {400, 300}}, {{450, 600}, {450, 600}}}}}},
        {"side colours", 0, 0, 0, 50, 150, 0,
         {{1, {{{100, 500}, {900, 500}}, {{100, 600}, {500, 400}, {900, 600}}, {{100, 450}, {900, 650}}}}}},
        {"a mesh surface", 0, 0, 0, -1, -1, 0, {{1, mesh_rows(7, 12)}}},
        {"a mesh surface with side colours, bottom only", 0, 0, 2, 20, 30, 0, {{1, mesh_rows(11, 9)}}},
        {"columns left of the page are not drawn", 0, 0, 0, -1, -1, -300,
         {{1, {{{-200, 400}, {300, 400}}, {{-250, 300}, {200, 500}}}}}},
        {"rows beyond 10000 on a tall page", 3000, 30000, 0, -1, -1, 0,
         {{1, {{{100, 25000}, {2000, 25000}}, {{100, 26000}, {1000, 12000}, {2000, 29000}}}}}},
    };
    for (const HorizonCase &c : cases) {
        SCOPED_TRACE(c.what);
        int page_width = 0;
        // Drawing comes first, because the model needs the page width that the child reports.
        const std::vector<Stroke> drawn = drawn_strokes(c, &page_width);
        bool ok = false;
        const std::vector<Stroke> model = model_strokes(c, page_width, &ok);
        ASSERT_TRUE(ok) << "the reference model did not run";
        // Two empty lists would compare as equal, so an empty model result has to fail on its own.
        EXPECT_FALSE(model.empty());
        EXPECT_TRUE(same_strokes(drawn, model)) << "drawn:\n" << show(drawn) << "model:\n" << show(model);
    }
}

TEST(FloatingHorizon, HorizonsLife)
{
    PlotState *s = record_at_level(1);
    s->page_width = 99;
    // Without arrays a walk draws nothing and changes nothing.
    dhline(s, 10, 10, 3);
    dhline(s, 50, 10, 2);
    // The move (3) stores its position even without arrays. Had the walk (2) run, x would now be
    // 50.
    EXPECT_EQ(s->line_horizon_x, 10);
    dhline(s, 0, 0, 0);
    ASSERT_EQ(s->line_horizon_allocated, 1);
    // The set-up makes page_width + 1 columns: 99 gives 100, numbered 0 to 99.
    ASSERT_EQ(s->line_horizon_columns, 100);
    // The start values lie far outside the page, upper low and lower high, so the first row to
    // reach a column replaces both.
    EXPECT_LT(s->line_horizon_upper[0], -1000000);
    EXPECT_GT(s->line_horizon_lower[99], 1000000);
    // Raise only: a flat walk raises every column but its end, a steep one
    // only where it leaves a column.
    s->line_horizon_update = 2;
    // Coordinates become whole numbers, 10.4 to 10 and 20.4 to 20, which makes this walk flat over
    // columns 10, 11 and 12.
    dhline(s, 10.4, 20, 3);
    dhline(s, 13, 20.4, 2);
    EXPECT_EQ(s->line_horizon_x, 13);
    for (int x = 10; x < 13; ++x) EXPECT_EQ(s->line_horizon_upper[x], 20) << x;
    EXPECT_LT(s->line_horizon_upper[13], -1000000);
    dhline(s, 30, 10, 3);
    dhline(s, 31, 14, 2);  // x changes once, after rows 10 and 11: raised at (30, 11)
    EXPECT_EQ(s->line_horizon_upper[30], 11);
    EXPECT_EQ(s->line_horizon_lower[30], 11);
    EXPECT_LT(s->line_horizon_upper[31], -1000000);
    // A wider page: the arrays grow; a narrower one keeps them.
    s->page_width = 199;
    dhline(s, 0, 0, 0);
    EXPECT_EQ(s->line_horizon_columns, 200);
    // A new set-up also clears what was raised before: column 30 held 11 until here.
    EXPECT_LT(s->line_horizon_upper[30], -1000000);
    s->page_width = 50;
    dhline(s, 0, 0, 0);
    EXPECT_EQ(s->line_horizon_columns, 200);
    dhline(s, 0, 0, 999);
    EXPECT_EQ(s->line_horizon_allocated, 0);
    EXPECT_EQ(s->line_horizon_upper, nullptr);
    // Far-off and NaN coordinates are held to the walk's range.
    dhline(s, NAN, 1e300, 3);
    // The limits are minus and plus 2 to the power 30. NaN ends at the lower one and 1e300 at the
    // upper one; converting either straight to int would be undefined.
    EXPECT_EQ(s->line_horizon_x, -1073741824);
    EXPECT_EQ(s->line_horizon_y, 1073741824);
}

// There is no call with 999 here, so delglb itself has to free the arrays. Exit code 1 means the
// set-up made none, which would leave the leak check with nothing to find; 2 means a leak.
TEST(FloatingHorizon, ArraysGoWithTheRecord)
{
    auto r = run_child([] {
        PlotState *s = record_at_level(0);
        dhline(s, 0, 0, 0);
        if (s->line_horizon_upper == nullptr) return 1;
        delglb();
        return leaks_found() ? 2 : 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// ---- Projection onto a 3D plane ----------------------------------------------------

// A view looking along -z with perspective: w grows with depth.
void set_plane(PlotState *s)
{
    // The position is the lower left corner and the lengths count both end points: 1201 columns
    // from 400 end at 1600, and 801 rows up from 1600 end at 800.
    s->axis_pos[0] = 400;
    s->axis_pos[1] = 1600;
    s->axis_length[0] = 1201;
    s->axis_length[1] = 801;
    // A point followed by two vectors. Vector 2 also lowers z from 0.5 to 0, so w runs from 3.95
    // on the lower edge to 4 on the upper one and the perspective varies across the plane.
    const double plane[9] = {-1, -1, 0.5, 2, 0, 0, 0, 2, -0.5};
    for (int i = 0; i < 9; ++i) s->plot3d_plane[i] = plane[i];
    const double m[4][4] = {{1, 0.2, 0, 0}, {0, 1, 0.3, 0}, {0, 0, 1, 0}, {0, 0, -0.1, 4}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s->view3d_matrix[i][j] = m[i][j];
    s->view3d_scale = 1000;
    s->view3d_centre[0] = 1500;
    s->view3d_centre[1] = 1000;
}

// The projection of the point p (absolute 3D coordinates) as the view shows it.
std::pair<double, double> view(const PlotState *s, const double p[3])
{
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = s->view3d_matrix[i][0] * p[0] + s->view3d_matrix[i][1] * p[1] + s->view3d_matrix[i][2] * p[2] +
               s->view3d_matrix[i][3];
    // y is negated because page rows grow downwards, and the origin is added after the division so
    // that w does not scale it. For (-1, -1, 0.5), r[0] is -1.2, r[1] is -0.85 and w is 3.95,
    // which gives about (1196.2, 1215.2) with a zero origin.
    return {r[0] * s->view3d_scale / r[3] + s->view3d_centre[0] + s->origin_x,
            -s->view3d_scale * r[1] / r[3] + s->view3d_centre[1] + s->origin_y};
}

// a and b are fractions along the two vectors: 0.5 and 0.5 give the 3D point (0, 0, 0.25).
std::pair<double, double> corner(const PlotState *s, double a, double b)
{
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = s->plot3d_plane[i] + a * s->plot3d_plane[3 + i] + b * s->plot3d_plane[6 + i];
    return view(s, p);
}

TEST(PlaneProjection, AxisCornersGoToThePlaneCorners)
{
    PlotState *s = record_at_level(1);
    set_plane(s);
    for (int origin : {0, 37}) {
        s->origin_x = origin;
        s->origin_y = -origin;
        const struct {
            double x, y, a, b;
        } cases[] = {
            {400, 1600, 0, 0},      // lower left: the plane's point
            {1600, 1600, 1, 0},     // lower right: + vector 1
            {400, 800, 0, 1},       // upper left: + vector 2
            {1600, 800, 1, 1},      // upper right
            {1000, 1200, 0.5, 0.5}, // centre
        };
        for (const auto &c : cases) {
            // The input moves with the origin, so both rounds meet the same place on the plane,
            // and corner adds the same shift to the expected point.
            double x = c.x + origin, y = c.y - origin;
            qqprj3d(s, &x, &y);
            const auto want = corner(s, c.a, c.b);
            EXPECT_NEAR(x, want.first, 1e-9) << c.x << "," << c.y;
            EXPECT_NEAR(y, want.second, 1e-9) << c.x << "," << c.y;
        }
    }
}

// The homogeneous page place of a point is where the buffer stores it,
// with or without the plane and the plot transformation; and it is linear,
// so that a point moved along a direction (w = 0) keeps to the line's
// homogeneous places even where the projection bends distances.
TEST(PlaneProjection, HomogeneousPagePlacesAreWhereTheBufferStoresPoints)
{
    PlotState *s = record_at_level(1);
    set_plane(s);
    s->origin_x = 37;
    s->origin_y = -11;
    // As 0.8 and 0.6 squared add up to 1, this is a rotation without scaling, plus a shift.
    const double turn[6] = {0.8, -0.6, 300, 0.6, 0.8, -50};
    for (int i = 0; i < 6; ++i) s->coord_transform_matrix[i] = turn[i];
    const struct {
        const char *what;
        int plane, transform;
    } modes[] = {{"plain", 0, 0}, {"transformed", 0, 1}, {"on the plane", 1, 0}, {"on the plane, transformed", 1, 1}};
    const double points[][2] = {{400, 1600}, {1000, 1200}, {1600, 800}, {-2500, 5000}};
    // The direction has length 1, so t is a distance in plot units.
    const double dir[3] = {0.6, -0.8, 0.0};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.what);
        s->plot3d_plane_state = m.plane;
        s->coord_transform_on = m.transform;
        for (const auto &p : points) {
            for (const double t : {0.0, 250.0, -1.0e4}) {
                const double x = p[0] + t * dir[0], y = p[1] + t * dir[1];
                qqmove(s, x, y);
                const double at[3] = {p[0], p[1], 1.0};
                double h[3], d[3];
                vx_page_place(s, at, h);
                vx_page_place(s, dir, d);
                // The sum has to be formed before the division by h[2]; dividing the point and the
                // direction separately would lose the perspective along the line.
                for (int i = 0; i < 3; ++i) h[i] += t * d[i];
                const double tol = 1e-9 * (1.0 + std::fabs(s->line_buffer_x[0]) + std::fabs(s->line_buffer_y[0]));
                EXPECT_NEAR(h[0] / h[2], s->line_buffer_x[0], tol) << p[0] << "," << p[1] << " + " << t;
                EXPECT_NEAR(h[1] / h[2], s->line_buffer_y[0], tol) << p[0] << "," << p[1] << " + " << t;
                // Emptying the buffer makes the next qqmove store at index 0 again, where the
                // checks look.
                s->line_buffer_n = 0;
            }
        }
    }
    s->plot3d_plane_state = 0;
    s->coord_transform_on = 0;
}

TEST(PlaneProjection, LinesAndAreasOnThePlane)
{
    // A line across the axis system and a solid square in it: the line's
    // ends and the square's outline land on the projected points, and every
    // stroke of the fill lies inside the projected square.
    MetaDrawing d = draw_on_vxmeta([](PlotState *s) {
        set_plane(s);
        s->plot3d_plane_state = 1;
        color("RED");
        strtpt(400, 1600);
        connpt(1600, 800);
        qqstrk(s);
        color("BLUE");
        shdpat(16);
        // The corners sit at quarter points of the axis system: (700 - 400) / 1200 = 0.25 and
        // (1600 - 1400) / 800 = 0.25, the opposite ones at 0.75. These are the fractions given to
        // corner for q below.
        const int x[4] = {700, 1300, 1300, 700}, y[4] = {1400, 1400, 1000, 1000};
        areaf(x, y, 4);
        s->plot3d_plane_state = 0;
    });
    ASSERT_TRUE(d.ok) << d.error;
    // A zeroed record with the same plane is enough for corner, which reads just the plane, the
    // view and the origin.
    PlotState probe{};
    set_plane(&probe);
    const auto a = corner(&probe, 0, 0), b = corner(&probe, 1, 1);
    ASSERT_FALSE(d.polylines.empty());
    // The line was drawn before the area, so it comes first in the metafile; the fill loop below
    // starts at 1 to pass over it.
    const MetaPolyline &line = d.polylines.front();
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_NEAR(line.points[0].x, a.first, 0.05);
    EXPECT_NEAR(line.points[0].y, a.second, 0.05);
    EXPECT_NEAR(line.points[1].x, b.first, 0.05);
    EXPECT_NEAR(line.points[1].y, b.second, 0.05);

    // The square's corners on the plane, in order around it.
    std::pair<double, double> q[4] = {corner(&probe, 0.25, 0.25), corner(&probe, 0.75, 0.25),
                                      corner(&probe, 0.75, 0.75), corner(&probe, 0.25, 0.75)};
    // A point is inside a convex outline when it lies on the same side of all four edges. Only
    // agreement of the signs is tested, so the direction in which q runs does not matter.
    auto inside = [&](const MetaPoint &p) {
        int sign = 0;
        for (int i = 0; i < 4; ++i) {
            const auto &u = q[i], &v = q[(i + 1) % 4];
            const double cross = (v.first - u.first) * (p.y - u.second) - (v.second - u.second) * (p.x - u.first);
            // The cross product is the distance from the edge times its length. The edges are
            // roughly 240 to 250 long, so the limit of 1.0 lets through points within about 0.004
            // of an edge's line.
            if (std::fabs(cross) < 1.0) continue;  // on the edge
            const int sg = cross > 0 ? 1 : -1;
            if (sign != 0 && sg != sign) return false;
            sign = sg;
        }
        return true;
    };
    int fill_points = 0;
    bool outline_found = false;
    for (size_t i = 1; i < d.polylines.size(); ++i) {
        const MetaPolyline &pl = d.polylines[i];
        for (const MetaPoint &p : pl.points) {
            EXPECT_TRUE(inside(p)) << p.x << "," << p.y;
            ++fill_points;
        }
        // Five points are taken for a closed square whose last point repeats the first, so four
        // are compared, starting at q[0] and in its order.
        if (pl.points.size() == 5) {
            bool all = true;
            for (int k = 0; k < 4; ++k)
                all = all && std::fabs(pl.points[k].x - q[k].first) < 0.05 && std::fabs(pl.points[k].y - q[k].second) < 0.05;
            outline_found = outline_found || all;
        }
    }
    EXPECT_TRUE(outline_found) << "the square's outline through the projected corners";
    // Without a minimum count, a fill that drew next to nothing would pass the inside checks.
    EXPECT_GT(fill_points, 100);
}

} // namespace
