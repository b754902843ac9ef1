// The separation grid of evenly spaced streamlines: candidate seeds beside
// segments, the distance test against a brute-force search, cell counts of
// wide domains, the first-in, first-out queue and its release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "fields/stream_grid.h"
#include "kernel/state.h"

namespace {

using Record = std::unique_ptr<PlotState, void (*)(void *)>;

Record blank_record()
{
    return Record(static_cast<PlotState *>(std::calloc(1, sizeof(PlotState))), std::free);
}

TEST(StreamGrid, CandidateBesideSegment)
{
    struct Case {
        double a[2], b[2];
        int side;
        double offset;
        double want[2];
    };
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        {{0, 0}, {1, 0}, 1, 0.5, {0, 0.5}},     {{0, 0}, {1, 0}, 2, -0.5, {1, -0.5}},
        {{0, 0}, {0, 1}, 1, 0.5, {-0.5, 0}},    {{3, 2}, {3, 1}, 2, 0.25, {2.75, 1}},
        {{0, 0}, {1, 1}, 1, r2, {-1, 1}},       {{1, 1}, {0, 0}, 2, r2, {1, -1}},
    };
    for (const Case &c : cases) {
        double seed[2];
        qqstm3(c.a, c.b, c.side, c.offset, seed);
        EXPECT_NEAR(seed[0], c.want[0], 1e-12);
        EXPECT_NEAR(seed[1], c.want[1], 1e-12);
    }
}

// A wide domain keeps its own cell count per axis, and every point of it
// has a cell.
TEST(StreamGrid, CellsCoverTheDomain)
{
    Record rec = blank_record();
    PlotState *s = rec.get();
    const double bounds[4] = {0, 2, 0, 1};
    ASSERT_EQ(qqseed1(s, bounds, 0.1, 2, 0), 0);
    const StreamGrid &g = *s->stream_grid;
    EXPECT_EQ(g.cells_x, 21);
    EXPECT_EQ(g.cells_y, 11);
    EXPECT_EQ(g.cells_z, 1);
    EXPECT_EQ(g.line_capacity, 100);
    const double corners[4][2] = {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    for (const auto &p : corners) EXPECT_EQ(qqseed3(s, p, 0.999), 0);
    const double outside[4][2] = {{-0.01, 0.5}, {2.01, 0.5}, {1, 1.01}, {NAN, 0.5}};
    for (const auto &p : outside) EXPECT_EQ(qqseed3(s, p, 0.999), 1);
    EXPECT_EQ(qqseed1(s, nullptr, 0, 2, 1), 0);
    EXPECT_EQ(s->stream_grid, nullptr);
    // No grid for a cell size that is not positive.
    EXPECT_EQ(qqseed1(s, bounds, 0.0, 2, 0), 1);
    EXPECT_EQ(qqseed1(s, bounds, NAN, 2, 0), 1);
    EXPECT_EQ(s->stream_grid, nullptr);
}

// The test of the 3 by 3 (by 3) block finds exactly the points that a
// search over all registered points finds.
TEST(StreamGrid, SeparationTestMatchesBruteForce)
{
    for (int dim : {2, 3}) {
        SCOPED_TRACE(dim);
        Record rec = blank_record();
        PlotState *s = rec.get();
        const double bounds[6] = {-1, 1, 0, 0.5, 0, 0.3};
        const double d = 0.07;
        ASSERT_EQ(qqseed1(s, bounds, d, dim, 0), 0);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ux(-1, 1), uy(0, 0.5), uz(0, 0.3);
        std::vector<double> xs, ys, zs;
        for (int k = 0; k < 300; ++k) {
            xs.push_back(ux(rng));
            ys.push_back(uy(rng));
            zs.push_back(uz(rng));
        }
        ASSERT_EQ(qqseed4(s, xs.data(), ys.data(), zs.data(), 150, 150, 1), 0);
        for (double factor : {0.5, 0.999, 1.0}) {
            int refused = 0;
            for (int t = 0; t < 2000; ++t) {
                const double p[3] = {ux(rng), uy(rng), uz(rng)};
                bool near = false;
                for (std::size_t k = 0; k < xs.size(); ++k) {
                    double d2 = (p[0] - xs[k]) * (p[0] - xs[k]) + (p[1] - ys[k]) * (p[1] - ys[k]);
                    if (dim == 3) d2 += (p[2] - zs[k]) * (p[2] - zs[k]);
                    near = near || std::sqrt(d2) < d * factor;
                }
                ASSERT_EQ(qqseed3(s, p, factor), near ? 1 : 0) << p[0] << " " << p[1] << " " << p[2];
                refused += near;
            }
            EXPECT_GT(refused, 100);
        }
        EXPECT_EQ(qqseed1(s, nullptr, 0, dim, 1), 0);
    }
}

// Streamlines are seeded around in the order they were registered; the
// current one's copy goes when the queue moves on.
TEST(StreamGrid, QueueIsFirstInFirstOut)
{
    Record rec = blank_record();
    PlotState *s = rec.get();
    const double bounds[4] = {0, 1, 0, 1};
    ASSERT_EQ(qqseed1(s, bounds, 0.1, 2, 0), 0);
    double x[3] = {0.15, 0.25, 0.35}, y[3] = {0.55, 0.55, 0.55};
    double wx[8], wy[8];
    int nf = -1, nb = -1;
    EXPECT_EQ(qqseed2(s, wx, wy, nullptr, &nf, &nb), 1); // nothing registered
    EXPECT_EQ(qqseed4(s, x, y, nullptr, 0, 0, 1), 0);    // an empty line is not registered
    EXPECT_EQ(s->stream_grid->line_count, 0);
    ASSERT_EQ(qqseed4(s, x, y, nullptr, 2, 0, 1), 0);
    y[0] = y[1] = y[2] = 0.75;
    ASSERT_EQ(qqseed4(s, x, y, nullptr, 0, 3, 0), 0);
    y[0] = y[1] = y[2] = 0.95;
    ASSERT_EQ(qqseed4(s, x, y, nullptr, 2, 1, 0), 0);
    EXPECT_EQ(s->stream_grid->line_count, 3);
    EXPECT_EQ(s->stream_grid->current_line, 0);
    // Points reach their cells in order: cell (1, 5) holds the first line's
    // point and then none of the others.
    EXPECT_EQ(s->stream_grid->cells[1 * 11 + 5].count, 1);
    EXPECT_EQ(s->stream_grid->cells[1 * 11 + 7].count, 1);

    ASSERT_EQ(qqseed2(s, wx, wy, nullptr, &nf, &nb), 0);
    EXPECT_EQ(nf, 0);
    EXPECT_EQ(nb, 3);
    EXPECT_EQ(wy[2], 0.75);
    EXPECT_TRUE(s->stream_grid->lines[0].points.empty());
    // A line registered now joins the end of the queue.
    y[0] = y[1] = y[2] = 0.35;
    ASSERT_EQ(qqseed4(s, x, y, nullptr, 3, 0, 0), 0);
    ASSERT_EQ(qqseed2(s, wx, wy, nullptr, &nf, &nb), 0);
    EXPECT_EQ(wy[0], 0.95);
    EXPECT_EQ(nf + nb, 3);
    ASSERT_EQ(qqseed2(s, wx, wy, nullptr, &nf, &nb), 0);
    EXPECT_EQ(wy[0], 0.35);
    EXPECT_EQ(qqseed2(s, wx, wy, nullptr, &nf, &nb), 1);
    EXPECT_TRUE(s->stream_grid->lines[3].points.empty());
    // The registered points stay in the cells until the grid goes.
    const double p[2] = {0.25, 0.36};
    EXPECT_EQ(qqseed3(s, p, 0.5), 1);
    // A failed cell growth is reported on release.
    s->stream_grid->memory_failed = 1;
    EXPECT_EQ(qqseed1(s, nullptr, 0, 2, 1), 1);
    EXPECT_EQ(s->stream_grid, nullptr);
}

// The line list grows past its first block.
TEST(StreamGrid, LineListGrows)
{
    Record rec = blank_record();
    PlotState *s = rec.get();
    const double bounds[4] = {0, 1, 0, 1};
    ASSERT_EQ(qqseed1(s, bounds, 0.1, 2, 0), 0);
    const double x[2] = {0.55, 0.65}, y[2] = {0.55, 0.55};
    for (int k = 0; k < 250; ++k) ASSERT_EQ(qqseed4(s, x, y, nullptr, 2, 0, 0), 0);
    EXPECT_EQ(s->stream_grid->line_count, 250);
    EXPECT_EQ(s->stream_grid->line_capacity, 300);
    EXPECT_EQ(s->stream_grid->cells[5 * 11 + 5].count, 250);
    EXPECT_EQ(qqseed1(s, nullptr, 0, 2, 1), 0);
}

} // namespace
