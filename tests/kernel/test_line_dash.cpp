// The dash walk of connqq, checked against an independent model of where
// the marks of a pattern fall along a path, and its bounded work on lines
// to points far off the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/state.h"
#include "support/record.h"

namespace {

// ---- Recording what the walk sends -------------------------------------------

struct Event {
    char kind; // 'd' draw, 'm' move, 'c' colour
    double x, y;
    int colour;
};

std::vector<Event> *g_events = nullptr;

void rec_draw(PlotState *, double x, double y) { g_events->push_back({'d', x, y, 0}); }
void rec_move(PlotState *, double x, double y) { g_events->push_back({'m', x, y, 0}); }
void rec_colour(PlotState *, int c) { g_events->push_back({'c', 0, 0, c}); }
constexpr DashOutput kRecorder{rec_draw, rec_move, rec_colour};

// A drawn piece: from the pen position to the point of a draw.
struct Piece {
    double x1, y1, x2, y2;
};

std::vector<Piece> pieces_of(const std::vector<Event> &ev)
{
    std::vector<Piece> out;
    double px = NAN, py = NAN;
    for (const Event &e : ev) {
        if (e.kind == 'c') continue;
        if (e.kind == 'd' && !std::isnan(px)) out.push_back({px, py, e.x, e.y});
        px = e.x;
        py = e.y;
    }
    return out;
}

PlotState *dash_record(std::vector<int> pattern)
{
    PlotState *s = record_at_level(1);
    s->origin_x = s->origin_y = 0;
    s->page_width = 2969;
    s->page_height = 2099;
    s->clip_window[0] = 0;
    s->clip_window[1] = 0;
    s->clip_window[2] = 2969;
    s->clip_window[3] = 2099;
    s->clip_circle_on = 0;
    s->coord_transform_on = 0;
    s->plot3d_plane_state = 0;
    s->line_width = 1;
    s->line_colour_count = 0;
    s->line_parallel_offset = 0;
    vx_set_dash_pattern(s, pattern.data(), static_cast<int>(pattern.size()));
    return s;
}

// ---- The model -------------------------------------------------------------------
// The pattern repeats along the arc length of the whole path, marks and
// gaps alternating from a mark at distance 0. The marks meeting [d0, d1]
// are the drawn intervals there.
std::vector<std::pair<double, double>> model_marks(const std::vector<int> &pat, double d0, double d1)
{
    std::vector<std::pair<double, double>> out;
    double sum = 0;
    for (int v : pat) sum += v;
    const double period = (pat.size() % 2 == 1) ? 2 * sum : sum;
    double start = std::floor(d0 / period) * period;
    bool mark = true;
    size_t k = 0;
    while (start <= d1) {
        const double end = start + pat[k];
        if (mark && end > d0 && start < d1) out.push_back({std::max(start, d0), std::min(end, d1)});
        start = end;
        k = (k + 1) % pat.size();
        mark = !mark;
    }
    return out;
}

// The pen at distance d of the path: 0 in a mark, 1 in a gap. At a
// boundary the next element is in force.
int model_pen_at(const std::vector<int> &pat, double d)
{
    double sum = 0;
    for (int v : pat) sum += v;
    double pos = std::fmod(d, (pat.size() % 2 == 1) ? 2 * sum : sum);
    int pen = 0;
    for (size_t k = 0; pos >= pat[k]; k = (k + 1) % pat.size()) {
        pos -= pat[k];
        pen = 1 - pen;
    }
    return pen;
}

// The drawn pieces of one straight segment as intervals of its arc length.
std::vector<std::pair<double, double>> on_segment(const std::vector<Piece> &ps, double ax, double ay, double bx,
                                                  double by)
{
    const double len = std::hypot(bx - ax, by - ay);
    const double ux = (bx - ax) / len, uy = (by - ay) / len;
    std::vector<std::pair<double, double>> out;
    for (const Piece &p : ps) {
        const double t1 = (p.x1 - ax) * ux + (p.y1 - ay) * uy, t2 = (p.x2 - ax) * ux + (p.y2 - ay) * uy;
        if (t2 - t1 > 1e-7) out.push_back({t1, t2});
    }
    return out;
}

void expect_intervals(const std::vector<std::pair<double, double>> &got,
                      const std::vector<std::pair<double, double>> &want, double tol, const char *what)
{
    std::vector<std::pair<double, double>> w;
    for (const auto &iv : want) {
        if (iv.second - iv.first > 1e-7) w.push_back(iv);
    }
    ASSERT_EQ(got.size(), w.size()) << what;
    for (size_t i = 0; i < w.size(); ++i) {
        EXPECT_NEAR(got[i].first, w[i].first, tol) << what << " mark " << i;
        EXPECT_NEAR(got[i].second, w[i].second, tol) << what << " mark " << i;
    }
}

// ---- Cases -------------------------------------------------------------------------

TEST(DashWalk, MarkGapMarkCarriedIntoTheNextSegment)
{
    PlotState *s = dash_record({10, 10});
    std::vector<Event> ev;
    g_events = &ev;
    dash_walk(s, 100, 100, 125, 100, kRecorder);  // 25 units
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, 'd');  // a mark of 10 ends
    EXPECT_DOUBLE_EQ(ev[0].x, 110);
    EXPECT_EQ(ev[1].kind, 'm');  // a gap of 10 ends
    EXPECT_DOUBLE_EQ(ev[1].x, 120);
    EXPECT_EQ(ev[2].kind, 'd');  // 5 of the next mark to the end
    EXPECT_DOUBLE_EQ(ev[2].x, 125);
    EXPECT_EQ(s->line_dash_pen_up, 0);
    EXPECT_DOUBLE_EQ(s->line_dash_remaining, 5);

    ev.clear();
    dash_walk(s, 125, 100, 125, 140, kRecorder);  // turns down the page
    ASSERT_GE(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, 'd');  // the mark goes on for 5 more units
    EXPECT_NEAR(ev[0].x, 125, 1e-9);
    EXPECT_NEAR(ev[0].y, 105, 1e-9);
    g_events = nullptr;
}

TEST(DashWalk, OddPatternsSwapRolesAndColoursFollowTheMarks)
{
    PlotState *s = dash_record({4, 6, 8});
    const int colours[3] = {3, 5, 7};
    for (int i = 0; i < 3; ++i) s->line_colour_list[i] = colours[i];
    s->line_colour_count = 3;
    std::vector<Event> ev;
    g_events = &ev;
    dash_walk(s, 0, 0, 35, 0, kRecorder);
    g_events = nullptr;
    // Marks 4 (mark), 6 (gap), 8 (mark), 4 (gap), 6 (mark), 8 (gap): the
    // lengths change roles on the second pass. The line ends 7 into the gap.
    const std::vector<Event> want = {
        {'d', 4, 0, 0},  {'c', 0, 0, 5}, {'m', 10, 0, 0}, {'d', 18, 0, 0},
        {'c', 0, 0, 7},  {'m', 22, 0, 0}, {'d', 28, 0, 0}, {'m', 35, 0, 0},
    };
    ASSERT_EQ(ev.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ev[i].kind, want[i].kind) << i;
        EXPECT_NEAR(ev[i].x, want[i].x, 1e-9) << i;
        EXPECT_EQ(ev[i].colour, want[i].colour) << i;
    }
    EXPECT_EQ(s->line_dash_colour_index, 1);  // three marks ended: back to the first colour
    EXPECT_EQ(s->line_dash_pen_up, 1);
    EXPECT_DOUBLE_EQ(s->line_dash_remaining, 1);
}

TEST(DashWalk, AgreesWithTheModelOnRandomPolylines)
{
    std::mt19937 rng(424242);
    std::uniform_int_distribution<int> count(2, 6), len(1, 40), npts(2, 12);
    std::uniform_real_distribution<double> coord(50, 2900);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<int> pat(count(rng));
        for (int &v : pat) v = len(rng);
        PlotState *s = dash_record(pat);
        double walked = 0;  // the phase carries across segments and polylines
        for (int line = 0; line < 3; ++line) {
            const int n = npts(rng);
            std::vector<double> x(n), y(n);
            for (int i = 0; i < n; ++i) {
                x[i] = coord(rng);
                y[i] = coord(rng) * 0.7;
                if (i > 0 && trial % 5 == 0) y[i] = y[i - 1];  // some horizontal runs
            }
            for (int i = 1; i < n; ++i) {
                std::vector<Event> ev;
                g_events = &ev;
                ev.push_back({'m', x[i - 1], y[i - 1], 0});  // the pen is at the start
                dash_walk(s, x[i - 1], y[i - 1], x[i], y[i], kRecorder);
                g_events = nullptr;
                const double seg = std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
                auto want = model_marks(pat, walked, walked + seg);
                for (auto &iv : want) {
                    iv.first -= walked;
                    iv.second -= walked;
                }
                expect_intervals(on_segment(pieces_of(ev), x[i - 1], y[i - 1], x[i], y[i]), want, 1e-6,
                                 "random polyline");
                walked += seg;
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Far-off lines: what reaches the window is what a walk of every dash would
// give, and the walk ends having sent a handful of points.
TEST(DashWalk, FarOffLinesEndAtOnceWithTheVisibleDashesRight)
{
    struct Case {
        const char *name;
        std::vector<int> pat;
        double ax, bx;     // horizontal line at y = 500 from ax to bx
        double scale;      // plot transformation x' = scale x + shift
        double shift;
        bool exact_phase;  // the final phase is exactly predictable
        size_t max_points; // what the walk may send at most
    } cases[] = {
        {"to 1e7", {10, 10}, 100, 1e7 + 3, 1, 0, true, 400},
        {"from -1e7", {10, 10}, -1e7, 1005, 1, 0, true, 400},
        {"odd from -1e7", {7, 3, 5}, -1e7 + 0.5, 2000, 1, 0, true, 800},
        {"to 1e20", {10, 10}, 100, 1e20, 1, 0, false, 400},
        {"beyond 2^53 dashes", {1, 1}, 100, 3e16, 1, 0, false, 3100},
        // With both ends this far, where a point lies is known to a few
        // thousand units only: the walk covers that much more.
        {"both ends far", {6, 4}, -4e18, 5e18, 1, 0, false, 4000},
        {"transformed", {10, 10}, 100, 1e9 + 7, 0.5, 300, true, 700},
    };
    for (const Case &c : cases) {
        PlotState *s = dash_record(c.pat);
        if (c.scale != 1 || c.shift != 0) {
            s->coord_transform_on = 1;
            const double m[6] = {c.scale, 0, c.shift, 0, 1, 0};
            for (int i = 0; i < 6; ++i) s->coord_transform_matrix[i] = m[i];
        }
        std::vector<Event> ev;
        g_events = &ev;
        ev.push_back({'m', c.ax, 500, 0});
        dash_walk(s, c.ax, 500, c.bx, 500, kRecorder);
        g_events = nullptr;
        s->coord_transform_on = 0;
        EXPECT_LT(ev.size(), c.max_points) << c.name;
        ASSERT_FALSE(ev.empty());
        EXPECT_EQ(ev.back().x, c.bx) << c.name << ": the walk ends at the end point";
        // The window 0..2969 in the coordinates of the walk.
        const double lo = (0 - c.shift) / c.scale, hi = (2969 - c.shift) / c.scale;
        std::vector<std::pair<double, double>> got;
        for (const Piece &p : pieces_of(ev)) {
            const double a = std::max(std::min(p.x1, p.x2), lo), b = std::min(std::max(p.x1, p.x2), hi);
            if (b - a > 1e-7) got.push_back({a, b});
        }
        std::vector<std::pair<double, double>> want;
        if (c.exact_phase) {
            const double a = std::max(c.ax, lo), b = std::min(c.bx, hi);
            want = model_marks(c.pat, a - c.ax, b - c.ax);
            for (auto &iv : want) {
                iv.first += c.ax;
                iv.second += c.ax;
            }
            expect_intervals(got, want, 1e-6, c.name);
            // The phase at the end, as far along the pattern as the model.
            EXPECT_EQ(s->line_dash_pen_up, model_pen_at(c.pat, c.bx - c.ax)) << c.name;
        } else {
            // The phase far off is not representable; the visible marks are
            // still marks and gaps of the pattern, evenly repeated.
            ASSERT_GT(got.size(), 10u) << c.name;
            double sum = 0;
            for (int v : c.pat) sum += v;
            for (size_t i = 1; i + 1 < got.size(); ++i) {
                const double w = got[i].second - got[i].first;
                EXPECT_TRUE(std::find_if(c.pat.begin(), c.pat.end(), [&](int v) {
                                return std::fabs(v - w) < 1e-6;
                            }) != c.pat.end())
                    << c.name << " mark " << i << " of length " << w;
            }
        }
        EXPECT_GE(s->line_dash_element, 1);
        EXPECT_LE(s->line_dash_element, static_cast<int>(c.pat.size()));
        EXPECT_GT(s->line_dash_remaining, 0.0);
        EXPECT_LE(s->line_dash_remaining, *std::max_element(c.pat.begin(), c.pat.end()));
    }
}

TEST(DashWalk, ProjectedLinesEndTooKeepingTheirEnds)
{
    // Onto a 3D plane the visible part is not known before projecting: the
    // walk covers both ends of a very long segment and leaves its middle out.
    PlotState *s = dash_record({10, 10});
    s->plot3d_plane_state = 1;
    std::vector<Event> ev;
    g_events = &ev;
    ev.push_back({'m', 100, 500, 0});
    dash_walk(s, 100, 500, 1e20, 500, kRecorder);
    g_events = nullptr;
    s->plot3d_plane_state = 0;
    EXPECT_LT(ev.size(), 600000u);
    EXPECT_EQ(ev.back().x, 1e20);
    std::vector<std::pair<double, double>> got;
    for (const Piece &p : pieces_of(ev)) {
        if (p.x1 < 2969) got.push_back({p.x1, std::min(p.x2, 2969.0)});
    }
    auto want = model_marks({10, 10}, 0, 2869);
    for (auto &iv : want) {
        iv.first += 100;
        iv.second += 100;
    }
    expect_intervals(got, want, 1e-6, "projected");
    for (const Piece &p : pieces_of(ev)) {
        EXPECT_FALSE(p.x1 < 1e7 && p.x2 > 1e7) << "no line across the middle";
        if (p.x2 < 1e7) EXPECT_LE(p.x2 - p.x1, 10 + 1e-6);
    }
}

TEST(DashWalk, AdvanceMatchesAWalkOfEveryDash)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> count(2, 5), len(1, 9);
    std::uniform_real_distribution<double> dist(0, 400);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<int> pat(count(rng));
        for (int &v : pat) v = len(rng);
        const int colours[4] = {1, 2, 3, 4};
        PlotState *s = dash_record(pat);
        for (int i = 0; i < 4; ++i) s->line_colour_list[i] = colours[i];
        s->line_colour_count = 1 + trial % 4;
        const double d0 = dist(rng), d = dist(rng) * (trial % 3 + 1);
        std::vector<Event> ev;
        g_events = &ev;
        dash_walk(s, 0, 0, d0, 0, kRecorder);
        auto walked = std::make_unique<PlotState>(*s);
        dash_walk(walked.get(), d0, 0, d0 + d, 0, kRecorder);
        g_events = nullptr;
        dash_advance(s, d);
        EXPECT_EQ(s->line_dash_element, walked->line_dash_element) << trial;
        EXPECT_EQ(s->line_dash_pen_up, walked->line_dash_pen_up) << trial;
        EXPECT_EQ(s->line_dash_colour_index, walked->line_dash_colour_index) << trial;
        EXPECT_NEAR(s->line_dash_remaining, walked->line_dash_remaining, 1e-9) << trial;
    }
}

} // namespace
