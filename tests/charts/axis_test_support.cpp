/*
 * Runs drawing code in a child process and turns the plot file it leaves into strokes that tests
 * can query. The parent sees the child's work only through its exit code, its printed output and
 * that file. The other helpers work on the resulting strokes: they match segments, select by
 * colour or gather ink into boxes. The colours set on the axis parts before drawing are what later
 * tells lines, ticks, labels and names apart.
 */
#include "charts/axis_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/vxmeta.h"
#include "vexlar.h"

PlotRun run_plot(const std::function<int(PlotState *)> &body, const char *device,
                 const std::function<void()> &setup)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/plot.out";
    PlotRun run;
    const ChildResult r = run_in_process([&] {
        // The child returns 120 if it cannot enter the directory, so that value from a body would
        // look the same.
        if (chdir(dir.c_str()) != 0) return 120;
        metafl(device);
        setfil(path.c_str());
        if (setup) setup();
        vxlini();
        errmod("PROTOCOL", "OFF");
        const int code = body(qqgglb());
        // A body may end the plot itself; the level is then 0 and vxlfin is not called a second
        // time.
        if (getlev() != 0) vxlfin();
        return code;
    });
    run.exit_code = r.exit_code;
    run.out = r.out;
    run.file = read_file(path);
    if (std::strcmp(device, "VXMF") == 0) {
        VxMeta meta;
        std::string error;
        // A fatal ASSERT needs a function returning void, so a parse failure is recorded here and
        // the run is still returned.
        EXPECT_TRUE(parse_vxmeta(run.file, &meta, &error)) << error;
        run.strokes.reserve(meta.polylines.size());
        for (const MetaPolyline &pl : meta.polylines) {
            Stroke st;
            st.colour = pl.colour;
            st.points.reserve(pl.points.size());
            for (const MetaPoint &p : pl.points) {
                const MetaPoint q = vxmeta_to_plot(p, 2969, 2099);
                st.points.push_back({q.x, q.y});
            }
            run.strokes.push_back(std::move(st));
        }
    }
    std::remove(path.c_str());
    // rmdir removes only an empty directory, so the plot file has to go first.
    rmdir(dir.c_str());
    return run;
}

int count_through(const std::vector<Stroke> &strokes, double x, double y, double tol)
{
    int n = 0;
    for (const Stroke &st : strokes)
        for (const auto &p : st.points)
            if (std::fabs(p.first - x) <= tol && std::fabs(p.second - y) <= tol) {
                ++n;
                // One match is enough: a stroke passing the place twice still counts once.
                break;
            }
    return n;
}

// The value is put between the brackets as given, so callers supply any leading blank: " 0" ends
// the line with "   ( 0)".
std::string warning(int n, const char *text, const char *routine, const std::string &value)
{
    std::string w = " <<<< Warning " + std::to_string(n) + ": " + text + " in " + routine + "!";
    if (!value.empty()) w += "   (" + value + ")";
    return w + "\n";
}

namespace {

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

} // namespace

bool is_segment(const Stroke &s, double x1, double y1, double x2, double y2, double tol)
{
    if (s.points.size() != 2) return false;
    const auto &a = s.points[0], &b = s.points[1];
    const bool forward = near(a.first, x1, tol) && near(a.second, y1, tol) && near(b.first, x2, tol) &&
                         near(b.second, y2, tol);
    const bool backward = near(a.first, x2, tol) && near(a.second, y2, tol) && near(b.first, x1, tol) &&
                          near(b.second, y1, tol);
    return forward || backward;
}

int count_segment(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2, double tol)
{
    int n = 0;
    for (const Stroke &s : strokes)
        if (is_segment(s, x1, y1, x2, y2, tol)) ++n;
    return n;
}

// Tests recorded points only, limits included: a line crossing the box without a point in it adds
// nothing. With no point inside, the box keeps its inverted limits and empty() is true.
Box ink_within(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2)
{
    Box b;
    for (const Stroke &s : strokes)
        for (const auto &p : s.points) {
            if (p.first < x1 || p.first > x2 || p.second < y1 || p.second > y2) continue;
            b.x1 = std::fmin(b.x1, p.first);
            b.y1 = std::fmin(b.y1, p.second);
            b.x2 = std::fmax(b.x2, p.first);
            b.y2 = std::fmax(b.y2, p.second);
        }
    return b;
}

std::vector<std::vector<std::pair<double, double>>> stroke_points(const std::vector<Stroke> &strokes, int colour)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Stroke &st : strokes)
        if (st.colour == colour) out.push_back(st.points);
    return out;
}

void colour_axis_parts()
{
    axclrs(kLineColour, "LINE", "XYZ");
    axclrs(kTickColour, "TICK", "XYZ");
    axclrs(kLabelColour, "LABE", "XYZ");
    axclrs(kNameColour, "NAME", "XYZ");
}

// The extern declarations in the header give these const arrays external linkage; without them
// they would be local to this file.
const DistanceSetter kDistanceSetters[2] = {
    {"labdis", [](int v) { labdis(v, "XYZ"); }, true},
    {"namdis", [](int v) { namdis(v, "XYZ"); }, false},
};
const int kIntEnds[3] = {INT_MIN, INT_MIN + 1, INT_MAX};

void expect_only_labels_and_names_moved(const PlotRun &run, const PlotRun &base, const DistanceSetter &setter,
                                        bool off_page)
{
    // Compares coordinates exactly and in drawing order, with no tolerance.
    const auto same = [&](int colour) {
        return stroke_points(run.strokes, colour) == stroke_points(base.strokes, colour);
    };
    EXPECT_TRUE(same(kLineColour));
    EXPECT_TRUE(same(kTickColour));
    if (!off_page) return;
    if (setter.moves_labels) EXPECT_TRUE(stroke_points(run.strokes, kLabelColour).empty());
    else EXPECT_TRUE(same(kLabelColour));
    EXPECT_TRUE(stroke_points(run.strokes, kNameColour).empty());
}

std::vector<Box> ink_marks(const std::vector<Stroke> &strokes, int colour, double gap)
{
    std::vector<Box> marks;
    for (const Stroke &st : strokes) {
        if (st.colour != colour || st.points.empty()) continue;
        Box b;
        for (const auto &p : st.points) {
            b.x1 = std::fmin(b.x1, p.first);
            b.y1 = std::fmin(b.y1, p.second);
            b.x2 = std::fmax(b.x2, p.first);
            b.y2 = std::fmax(b.y2, p.second);
        }
        marks.push_back(b);
    }
    auto close = [gap](const Box &a, const Box &b) {
        // Boxes must come within gap on both axes. With gap 40, x ranges 0..100 and 130..200 are
        // close, as 130 - 40 = 90 is not beyond 100.
        return a.x1 - gap <= b.x2 && b.x1 - gap <= a.x2 && a.y1 - gap <= b.y2 && b.y1 - gap <= a.y2;
    };
    // A merged box may now reach marks already passed over, so the search restarts after each
    // merge. Every merge removes one box, which ends the loop.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < marks.size() && !merged; ++i)
            for (size_t j = i + 1; j < marks.size(); ++j) {
                if (!close(marks[i], marks[j])) continue;
                Box &a = marks[i];
                const Box &b = marks[j];
                a.x1 = std::fmin(a.x1, b.x1);
                a.y1 = std::fmin(a.y1, b.y1);
                a.x2 = std::fmax(a.x2, b.x2);
                a.y2 = std::fmax(a.y2, b.y2);
                // Erasing shifts the later elements, so b must not be used after this; a stays
                // valid because i < j.
                marks.erase(marks.begin() + static_cast<long>(j));
                merged = true;
                break;
            }
    }
    std::sort(marks.begin(), marks.end(), [](const Box &a, const Box &b) { return a.x1 < b.x1; });
    return marks;
}
