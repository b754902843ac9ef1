// Streamlines of 3D fields: the points stmpts3d returns on uniform and
// helical fields against scipy, the refusals, the candidate seeds on
// circles around a segment, the evenly spaced seeding (distances checked
// with a k-d tree), what stream3d draws and prints, the point limit of its
// runs and the direction of its cone heads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "fields/stream_grid.h"
#include "fields/streamlines.h"
#include "kernel/state.h"
#include "plot3d/streamlines3d.h"
#include "plot3d/zbuffer.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

using Field3 = std::function<void(double, double, double, double *)>;

// A field sampled on an evenly spaced grid (component (i, j, k) at
// (i ny + j) nz + k).
struct Grid3 {
    std::vector<double> x, y, z, u, v, w;
    int nx() const { return static_cast<int>(x.size()); }
    int ny() const { return static_cast<int>(y.size()); }
    int nz() const { return static_cast<int>(z.size()); }
};

std::vector<double> axis(int n, double a, double b)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(a + (b - a) * i / (n - 1));
    return v;
}

Grid3 sample3(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
              const Field3 &f)
{
    Grid3 g{x, y, z, {}, {}, {}};
    for (double a : x)
        for (double b : y)
            for (double c : z) {
                double d[3];
                f(a, b, c, d);
                g.u.push_back(d[0]);
                g.v.push_back(d[1]);
                g.w.push_back(d[2]);
            }
    return g;
}

Grid3 cube(int n, const Field3 &f) { return sample3(axis(n, 0, 1), axis(n, 0, 1), axis(n, 0, 1), f); }

const Field3 along_x = [](double, double, double, double *d) { d[0] = 1, d[1] = 0, d[2] = 0; };
const Field3 along_z = [](double, double, double, double *d) { d[0] = 0, d[1] = 0, d[2] = 1; };
const Field3 still = [](double, double, double, double *d) { d[0] = d[1] = d[2] = 0; };
constexpr double kRise = 0.3;
// Linear in every coordinate, so that the trilinear interpolation gives
// it exactly: streamlines are helices about the z axis.
const Field3 helix = [](double x, double y, double, double *d) { d[0] = -y, d[1] = x, d[2] = kRise; };

struct Points {
    std::vector<double> x, y, z;
    int n = -1;
    std::string out;
};

// stmpts3d in a fresh plot; nothing may be written beyond nmax.
Points points_of(const Grid3 &g, double x0, double y0, double z0, int nmax,
                 const std::function<void()> &setup = nullptr, int nx = -1)
{
    Points p;
    const std::size_t room = static_cast<std::size_t>(std::max(nmax, 0)) + 1;
    p.x.assign(room, -99);
    p.y = p.z = p.x;
    std::ostringstream text;
    const PlotRun r = run_plot([&](PlotState *) {
        if (setup) setup();
        int n = -7;
        std::vector<double> x(room, -99), y(room, -99), z(room, -99);
        stmpts3d(g.u.data(), g.v.data(), g.w.data(), nx < 0 ? g.nx() : nx, g.ny(), g.nz(), g.x.data(), g.y.data(),
                 g.z.data(), x0, y0, z0, x.data(), y.data(), z.data(), nmax, &n);
        std::printf("n %d\n", n);
        for (std::size_t k = 0; k < room; ++k) std::printf("p %.17g %.17g %.17g\n", x[k], y[k], z[k]);
        return 0;
    });
    std::istringstream in(r.out);
    std::ostringstream rest;
    std::size_t k = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("n ", 0) == 0) p.n = std::stoi(line.substr(2));
        else if (line.rfind("p ", 0) == 0 && k < room) {
            std::istringstream v(line.substr(2));
            v >> p.x[k] >> p.y[k] >> p.z[k];
            ++k;
        } else rest << line << "\n";
    }
    p.out = rest.str();
    EXPECT_EQ(p.x.back(), -99); // nothing beyond nmax
    return p;
}

TEST(Streamlines3d, UniformFieldsCrossTheBox)
{
    const double h = static_cast<double>(0.01f);
    for (const char *method : {"EULE", "RK2", "RK4"}) {
        SCOPED_TRACE(method);
        const Points p = points_of(cube(3, along_x), 0.5, 0.5, 0.5, 2002, [&] { stmmod(method, "INTE"); });
        ASSERT_EQ(p.n, 101);
        EXPECT_EQ(p.out, "");
        EXPECT_GT(p.x[0], 0.0);
        EXPECT_LT(p.x[0], h);
        EXPECT_LT(p.x[100], 1.0);
        EXPECT_GT(p.x[100], 1.0 - h);
        for (int k = 1; k < p.n; ++k) {
            EXPECT_NEAR(p.x[k] - p.x[k - 1], h, 1e-12);
            EXPECT_EQ(p.y[k], 0.5);
            EXPECT_EQ(p.z[k], 0.5);
        }
    }
    // Steps are a fraction of the x extent, 0.01 here, so the height of 10
    // takes 1000 of them.
    const Grid3 tall = sample3(axis(3, 0, 1), axis(3, 0, 1), axis(3, 10, 20), along_z);
    const Points p = points_of(tall, 0.5, 0.5, 15, 2002);
    ASSERT_EQ(p.n, 1001);
    EXPECT_GT(p.z[0], 10.0);
    EXPECT_LT(p.z[0], 10.0 + h);
    EXPECT_LT(p.z[1000], 20.0);
    EXPECT_GT(p.z[1000], 20.0 - h);
    for (int k = 1; k < p.n; ++k) {
        EXPECT_GT(p.z[k], p.z[k - 1]);
        EXPECT_EQ(p.x[k], 0.5);
        EXPECT_EQ(p.y[k], 0.5);
    }
}

TEST(Streamlines3d, PointCounts)
{
    const Field3 nan_far_side = [](double x, double, double, double *d) {
        d[0] = x == 1 ? std::nan("") : 1, d[1] = d[2] = 0;
    };
    struct Case {
        const char *name;
        Grid3 g;
        double x0, y0, z0;
        int nmax;
        int want;
    };
    const Case cases[] = {
        {"vanishing field", cube(3, still), 0.5, 0.5, 0.5, 102, 0},
        // At most 2 points per run, the start point shared.
        {"nmax 4", cube(3, along_x), 0.5, 0.5, 0.5, 4, 3},
        {"nmax 5", cube(3, along_x), 0.5, 0.5, 0.5, 5, 3},
        // On the face: inside, and only the forward run exists.
        {"start on the face", cube(3, along_x), 0.0, 0.5, 0.5, 1000, 101},
        {"start on a corner", cube(3, along_x), 0.0, 1.0, 0.0, 1000, 101},
        {"descending coordinates", sample3(axis(3, 1, 0), axis(3, 1, 0), axis(3, 1, 0), along_x), 0.5, 0.5, 0.5, 102,
         101},
        // A NaN component ends the line in the cell that blends it in.
        {"NaN in the last plane", cube(3, nan_far_side), 0.25, 0.5, 0.5, 102, 51},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Points p = points_of(c.g, c.x0, c.y0, c.z0, c.nmax);
        EXPECT_EQ(p.n, c.want);
        EXPECT_EQ(p.out, "");
    }
}

TEST(Streamlines3d, RefusedCallsReturnNoPoints)
{
    const Grid3 g = cube(3, along_x);
    Grid3 bent = g;
    bent.z = {0, 1, 0.5};
    const double nan = std::nan("");
    struct Case {
        const char *name;
        Grid3 g;
        int nx;
        double x0, y0, z0;
        int nmax;
        std::string out;
    };
    const Case cases[] = {
        {"nx 1", g, 1, 0.5, 0.5, 0.5, 102, warning(2, "Incorrect parameter", "stmpts3d", " 1")},
        {"nmax 3", g, 3, 0.5, 0.5, 0.5, 3, warning(2, "Incorrect parameter", "stmpts3d", " 3")},
        {"z not monotone", bent, 3, 0.5, 0.5, 0.5, 102, warning(124, "Arrays must be monoton", "stmpts3d")},
        {"start outside in z", g, 3, 0.5, 0.5, 1.5, 102, warning(180, "Starting point is outside", "stmpts3d")},
        {"NaN start", g, 3, 0.5, nan, 0.5, 102, warning(180, "Starting point is outside", "stmpts3d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Points p = points_of(c.g, c.x0, c.y0, c.z0, c.nmax, nullptr, c.nx);
        EXPECT_EQ(p.n, 0);
        EXPECT_EQ(p.out, c.out);
        EXPECT_EQ(p.x[0], -99);
    }
}

// Reference points of the helix at the given arc lengths from its start.
bool helix_reference(double x0, double y0, double z0, const std::vector<double> &lengths,
                     std::vector<std::vector<double>> &points)
{
    std::ostringstream args;
    args.precision(17);
    args << kRise << " " << x0 << " " << y0 << " " << z0;
    for (double l : lengths) args << " " << l;
    std::vector<std::string> lines;
    if (!run_python_reference("tests/fields/stream3d_reference.py", args.str(), lines)) return false;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::vector<double> p(3);
        in >> p[0] >> p[1] >> p[2];
        points.push_back(p);
    }
    return points.size() == lengths.size();
}

TEST(Streamlines3d, HelixFollowsTheReferenceWithFourthOrderError)
{
    const Grid3 g = sample3(axis(9, -1, 1), axis(9, -1, 1), axis(9, 0, 4), helix);
    // Arc length 1.6 forwards: 20 steps of 0.08 or 40 of 0.04 (steps are
    // fractions of the x extent 2).
    struct Run {
        double step;
        int index;
    };
    const Run runs[] = {{0.04, 20}, {0.02, 40}};
    std::vector<std::vector<double>> want;
    if (!helix_reference(0.5, 0, 0.5, {1.6}, want)) GTEST_SKIP() << "scipy is not installed";
    double error[2];
    for (int r = 0; r < 2; ++r) {
        const Points p = points_of(g, 0.5, 0, 0.5, 2000, [&] {
            stmmod("RK4", "INTE");
            stmval(runs[r].step, "STEP");
        });
        ASSERT_GT(p.n, 0);
        // The backward run comes first, reversed: find the start point.
        int start = -1;
        for (int k = 0; k < p.n && start < 0; ++k)
            if (p.x[k] == 0.5 && p.y[k] == 0 && p.z[k] == 0.5) start = k;
        ASSERT_GE(start, 0);
        const int k = start + runs[r].index;
        ASSERT_LT(k, p.n);
        error[r] = std::sqrt((p.x[k] - want[0][0]) * (p.x[k] - want[0][0]) +
                             (p.y[k] - want[0][1]) * (p.y[k] - want[0][1]) +
                             (p.z[k] - want[0][2]) * (p.z[k] - want[0][2]));
    }
    EXPECT_LT(error[0], 1e-4);
    EXPECT_GT(error[0] / error[1], 12.0);
    EXPECT_LT(error[0] / error[1], 20.0);

    // With the default step every point lies on the reference curve, within
    // the fourth-order error of 200 steps.
    // The backward run leaves the box at z = 0 after 48 steps.
    const Points p = points_of(g, 0.5, 0, 0.5, 400, [] { stmmod("RK4", "INTE"); });
    int start = -1;
    for (int k = 0; k < p.n && start < 0; ++k)
        if (p.x[k] == 0.5 && p.y[k] == 0 && p.z[k] == 0.5) start = k;
    ASSERT_EQ(start, 48);
    ASSERT_EQ(p.n, start + 200);
    std::vector<double> lengths;
    const double h = 2 * static_cast<double>(0.01f);
    for (int k = 0; k < 200; ++k) lengths.push_back(k * h);
    std::vector<std::vector<double>> ref;
    ASSERT_TRUE(helix_reference(0.5, 0, 0.5, lengths, ref));
    for (int k = 0; k < 200; ++k) {
        const int at = start + k;
        EXPECT_NEAR(p.x[at], ref[k][0], 5e-8) << k;
        EXPECT_NEAR(p.y[at], ref[k][1], 5e-8) << k;
        EXPECT_NEAR(p.z[at], ref[k][2], 5e-8) << k;
    }
}

// Candidates on the circle of radius d around a (side 1) or b (side 2),
// perpendicular to the segment, in an axis system whose user units are
// absolute units.
TEST(Streamlines3d, CandidatesLieOnCirclesAroundTheSegment)
{
    const PlotRun r = run_plot([](PlotState *s) {
        nograf();
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        struct Case {
            double a[3], b[3];
            int side;
        };
        const Case cases[] = {
            {{0, 0, 0}, {0.1, 0, 0}, 1}, {{0, 0, 0}, {0, 0, 0.1}, 2}, {{0.2, -0.1, 0.3}, {0.25, -0.05, 0.2}, 1},
            {{0.2, -0.1, 0.3}, {0.25, -0.05, 0.2}, 2}, {{0, 0, 0}, {0, 0, -0.1}, 1},
        };
        int bad = 0;
        const double d = 0.08;
        for (const Case &c : cases) {
            const double *g = c.side == 1 ? c.a : c.b;
            double prev[3] = {0, 0, 0};
            for (int e = 0; e < 6; ++e) {
                double seed[3];
                if (qqstm33d(s, c.a, c.b, c.side, d, 2 * M_PI * e / 6, seed) != 0) ++bad;
                double r2 = 0, along = 0;
                for (int k = 0; k < 3; ++k) {
                    r2 += (seed[k] - g[k]) * (seed[k] - g[k]);
                    along += (seed[k] - g[k]) * (c.b[k] - c.a[k]);
                }
                if (std::fabs(std::sqrt(r2) - d) > 1e-12 || std::fabs(along) > 1e-12) ++bad;
                // Neighbouring directions are 60 degrees apart: a chord of d.
                if (e > 0) {
                    double c2 = 0;
                    for (int k = 0; k < 3; ++k) c2 += (seed[k] - prev[k]) * (seed[k] - prev[k]);
                    if (std::fabs(std::sqrt(c2) - d) > 1e-6) ++bad;
                }
                for (int k = 0; k < 3; ++k) prev[k] = seed[k];
            }
        }
        const double p[3] = {0.3, 0.3, 0.3};
        double seed[3];
        if (qqstm33d(s, p, p, 1, d, 0, seed) != 1) ++bad;
        return bad;
    });
    EXPECT_EQ(r.exit_code, 0);
}

// The lines of evenly spaced seeding in the unit cube, one "line x y z"
// row per point, and the separation distance of the call.
struct Seeded {
    std::vector<std::vector<double>> lines; // x, y, z interleaved
    double d = 0;
    std::string out;
};

Seeded seeded(const Grid3 &g, const std::function<void()> &setup = nullptr)
{
    const PlotRun r = run_plot([&](PlotState *s) {
        nograf();
        graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        if (setup) setup();
        vx::GridField3 f(g.u.data(), g.v.data(), g.w.data(), g.nx(), g.ny(), g.nz(), g.x.data(), g.y.data(),
                         g.z.data());
        double box[6];
        f.bounds(box);
        const double width = box[1] - box[0];
        const double d = width * s->stream_seed_directions * s->stream_distance;
        std::printf("d %.17g\n", d);
        int line = 0;
        const long ny = g.ny(), nz = g.nz();
        seed_streamlines3d(
            s, f, box, d, width * s->stream_step, vx::trace_settings(s, width * s->stream_closure_distance),
            static_cast<long>(g.nx()) * ny * nz,
            [&](long k, double *p) {
                p[0] = g.x[k / (ny * nz)];
                p[1] = g.y[k / nz % ny];
                p[2] = g.z[k % nz];
            },
            [&](const vx::TraceArrays &w) {
                for (int k = 0; k < w.nfwd + w.nbwd; ++k)
                    std::printf("%d %.17g %.17g %.17g\n", line, w.x[k], w.y[k], w.z[k]);
                ++line;
            });
        return 0;
    });
    Seeded out;
    std::istringstream in(r.out);
    std::ostringstream rest;
    for (std::string text; std::getline(in, text);) {
        std::istringstream v(text);
        if (text.rfind("d ", 0) == 0) {
            out.d = std::stod(text.substr(2));
            continue;
        }
        int line;
        double x, y, z;
        if (!(v >> line >> x >> y >> z)) {
            rest << text << "\n";
            continue;
        }
        if (line >= static_cast<int>(out.lines.size())) out.lines.resize(static_cast<std::size_t>(line) + 1);
        out.lines[static_cast<std::size_t>(line)].insert(out.lines[static_cast<std::size_t>(line)].end(), {x, y, z});
    }
    out.out = rest.str();
    return out;
}

// The smallest distance between points of different lines (k-d tree).
double closest_between_lines(const Seeded &s, double bound, bool *ran)
{
    std::ostringstream in;
    in.precision(17);
    in << "bound " << bound << "\n";
    for (std::size_t k = 0; k < s.lines.size(); ++k)
        for (std::size_t i = 0; i + 2 < s.lines[k].size(); i += 3)
            in << k << " " << s.lines[k][i] << " " << s.lines[k][i + 1] << " " << s.lines[k][i + 2] << "\n";
    std::vector<std::string> out;
    *ran = run_python_reference_on("tests/fields/stream_separation.py", in.str(), out) && out.size() == 1;
    if (!*ran) return 0;
    return out[0] == "inf" ? INFINITY : std::stod(out[0]);
}

TEST(Streamlines3d, SeedingDirectionsSetTheLattice)
{
    // Straight lines along x: their (y, z) positions form a square lattice
    // of spacing d with four directions, a triangular one of spacing 1.5
    // times that with six.
    const Grid3 g = cube(5, along_x);
    const double d4 = 4 * static_cast<double>(0.02f);
    struct Case {
        int directions;
        double spacing;
    };
    for (const Case c : {Case{4, d4}, Case{6, 1.5 * d4}}) {
        SCOPED_TRACE(c.directions);
        const Seeded s = seeded(g, [&] { stmopt(c.directions, "STRE"); });
        EXPECT_EQ(s.out, "");
        EXPECT_NEAR(s.d, c.spacing, 1e-12);
        ASSERT_GT(s.lines.size(), 20u);
        double closest = INFINITY;
        for (std::size_t a = 0; a < s.lines.size(); ++a) {
            // Each line runs across the whole box at one y and z.
            const std::vector<double> &la = s.lines[a];
            for (std::size_t i = 0; i < la.size(); i += 3) {
                EXPECT_NEAR(la[i + 1], la[1], 1e-9);
                EXPECT_NEAR(la[i + 2], la[2], 1e-9);
            }
            for (std::size_t b = a + 1; b < s.lines.size(); ++b)
                closest = std::min(closest, std::hypot(la[1] - s.lines[b][1], la[2] - s.lines[b][2]));
        }
        EXPECT_NEAR(closest, c.spacing, 1e-6 * c.spacing + 1e-7);
    }
}

TEST(Streamlines3d, SeededLinesKeepTheirDistance)
{
    const Grid3 g = sample3(axis(9, 0, 1), axis(9, 0, 1), axis(9, 0, 1), [](double x, double y, double, double *d) {
        d[0] = -(y - 0.5), d[1] = x - 0.5, d[2] = 0.2;
    });
    for (const double test : {0.5, 0.8}) {
        SCOPED_TRACE(test);
        const Seeded s = seeded(g, [&] { stmval(test, "TEST"); });
        ASSERT_GT(s.lines.size(), 5u);
        bool ran = false;
        const double closest = closest_between_lines(s, test * s.d, &ran);
        if (!ran) GTEST_SKIP() << "scipy is not installed";
        EXPECT_GE(closest, test * s.d * (1 - 1e-12));
    }
}

// stream3d in a 3D axis system over the unit cube on the text metafile.
PlotRun streams3d(const Grid3 &g, const std::vector<double> &xs, const std::vector<double> &ys,
                  const std::vector<double> &zs, const std::function<void()> &setup = nullptr,
                  const char *device = "VXMF", int nx = -1)
{
    return run_plot(
        [&](PlotState *) {
            nograf();
            graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
            if (setup) setup();
            stream3d(g.u.data(), g.v.data(), g.w.data(), nx < 0 ? g.nx() : nx, g.ny(), g.nz(), g.x.data(),
                     g.y.data(), g.z.data(), xs.data(), ys.data(), zs.data(), static_cast<int>(xs.size()));
            return 0;
        },
        device);
}

std::size_t points_of(const std::vector<Stroke> &strokes)
{
    std::size_t n = 0;
    for (const Stroke &s : strokes) n += s.points.size();
    return n;
}

TEST(Streamlines3d, StreamDrawsAndRefuses)
{
    const Grid3 g = cube(3, along_x);
    const PlotRun none = run_plot([](PlotState *) {
        nograf();
        graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        return 0;
    });
    const std::size_t base = points_of(none.strokes);

    const PlotRun one = streams3d(g, {0.5}, {0.5}, {0.5});
    EXPECT_EQ(one.out, "");
    EXPECT_GT(points_of(one.strokes), base + 50);

    const PlotRun arrows = streams3d(g, {0.5}, {0.5}, {0.5}, [] { stmmod("ON", "ARRO"); });
    EXPECT_EQ(arrows.out, "");
    EXPECT_GT(points_of(arrows.strokes), points_of(one.strokes));

    const PlotRun seeded_run = streams3d(g, {}, {}, {});
    EXPECT_EQ(seeded_run.out, "");
    EXPECT_GT(points_of(seeded_run.strokes), points_of(one.strokes) * 10);

    struct Case {
        const char *name;
        int nx;
        std::vector<double> xs;
        std::string out;
        bool drawn;
    };
    const Case cases[] = {
        {"nx 1", 1, {0.5}, warning(2, "Incorrect parameter", "stream3d", " 1"), false},
        {"one start outside", -1, {1.5, 0.5},
         warning(180, "Starting point is outside", "stream3d"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> ys(c.xs.size(), 0.5), zs(c.xs.size(), 0.5);
        const PlotRun r = streams3d(g, c.xs, ys, zs, nullptr, "VXMF", c.nx);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(points_of(r.strokes) > base, c.drawn);
    }
    Grid3 bent = g;
    bent.y = {0, 1, 0.5};
    const PlotRun bad = streams3d(bent, {0.5}, {0.5}, {0.5});
    EXPECT_EQ(bad.out, warning(124, "Arrays must be monoton", "stream3d"));
    EXPECT_EQ(points_of(bad.strokes), base);

    // Outside a 3D axis system the level check refuses.
    const PlotRun flat = run_plot([&](PlotState *) {
        graf(0, 1, 0, 1, 0, 1, 0, 1);
        const double s0 = 0.5;
        stream3d(g.u.data(), g.v.data(), g.w.data(), 3, 3, 3, g.x.data(), g.y.data(), g.z.data(), &s0, &s0, &s0,
                 1);
        return 0;
    });
    EXPECT_EQ(flat.out, warning(3, "Incorrect level", "stream3d", " 2"));
}

// A line that winds slowly up a vortex neither leaves the box soon nor
// closes: its runs end at the point limit.
TEST(Streamlines3d, RunsEndAtThePointLimit)
{
    const Field3 vortex = [](double x, double y, double, double *d) { d[0] = 0.5 - y, d[1] = x - 0.5, d[2] = 0.02; };
    const Grid3 g = cube(5, vortex);
    const std::size_t base = points_of(streams3d(g, {}, {}, {}, nullptr, "VXMF", 1).strokes);
    const PlotRun free_run = streams3d(g, {0.8}, {0.5}, {0.5});
    const PlotRun limited = streams3d(g, {0.8}, {0.5}, {0.5}, [] { stmopt(100, "POIN"); });
    EXPECT_EQ(limited.out, "");
    EXPECT_GT(points_of(free_run.strokes), base + 1000);
    // Two polylines from the start, forwards and backwards, of at most
    // 100 points each.
    EXPECT_GT(points_of(limited.strokes), base + 150);
    EXPECT_LE(points_of(limited.strokes), base + 200);
}

// The cone heads of a line along +x, both of its forward and of its
// backward run, point downstream: their apex on the line lies beyond
// their base ring.
TEST(Streamlines3d, ConeHeadsPointDownstream)
{
    const Grid3 g = cube(3, along_x);
    // The child reads the capture: per cone of 50 faces, the x of its apex
    // (the corner on the line) against the largest x of its ring.
    const PlotRun cones = run_plot([&](PlotState *s) {
        nograf();
        graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
        stmmod("ON", "ARRO");
        stmopt(-2, "ARRO");
        survis("TOP");
        shdmod("OFF", "CULL");
        plyini("STAN");
        const double s0 = 0.5;
        stream3d(g.u.data(), g.v.data(), g.w.data(), 3, 3, 3, g.x.data(), g.y.data(), g.z.data(), &s0, &s0, &s0, 1);
        const PlyMesh *m = s->obj3d_ply_mesh;
        int downstream = 0, upstream = 0, faces = m != nullptr ? m->face_count : 0;
        double apex = NAN, ring = -1;
        for (int w = 0, f = 0; f < faces; ++f) {
            const int n = m->faces[w++];
            for (int k = 0; k < n; ++k, ++w) {
                const int v = m->faces[w];
                const bool on_line = std::fabs(m->y[v] - 0.5) < 1e-6 && std::fabs(m->z[v] - 0.5) < 1e-6;
                if (on_line) apex = m->x[v];
                else ring = std::fmax(ring, m->x[v]);
            }
            if (f % 50 == 49) {
                (apex > ring ? downstream : upstream) += 1;
                apex = NAN, ring = -1;
            }
        }
        std::printf("faces %d downstream %d upstream %d\n", faces, downstream, upstream);
        plyfin("cones.ply", "cones");
        return 0;
    });
    int faces = 0, down = 0, up = -1;
    std::sscanf(cones.out.c_str(), "faces %d downstream %d upstream %d", &faces, &down, &up);
    EXPECT_EQ(faces % 50, 0) << cones.out;
    EXPECT_GE(down, 4) << cones.out;
    EXPECT_EQ(down * 50, faces) << cones.out;
    EXPECT_EQ(up, 0) << cones.out;
}

TEST(Streamlines3d, SmoothConesNeedARasterDevice)
{
    const Grid3 g = cube(3, along_x);
    const auto cones = [] {
        stmmod("ON", "ARRO");
        stmopt(-2, "ARRO");
        shdmod("SMOOTH", "SURFACE");
    };
    const PlotRun hpgl = streams3d(g, {0.5}, {0.5}, {0.5}, cones, "HPGL");
    EXPECT_EQ(hpgl.out, warning(40, "File format and output device are incompatible", "stream3d"));
    // Flat cones on the same device are depth sorted: no warning.
    const PlotRun flat = streams3d(g, {0.5}, {0.5}, {0.5}, [] {
        stmmod("ON", "ARRO");
        stmopt(-2, "ARRO");
    }, "HPGL");
    EXPECT_EQ(flat.out, "");
    EXPECT_GT(flat.file.size(), hpgl.file.size());
}

} // namespace
