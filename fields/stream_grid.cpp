// The separation grid and queue of evenly spaced streamlines.
#include "fields/stream_grid.h"

#include <cmath>
#include <new>

#include "fields/streamlines.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Grows evenly spaced streamlines, keeping registered points in a grid of cells one separation
// distance wide so that a closeness test looks only at neighbouring cells. seed_streamlines builds
// the grid, traces and registers a first line, then seeds beside the current line and advances the
// queue until no line is left. New lines join the end of the queue while the current one is worked
// on. The shared state is s->stream_grid, which must exist from qqseed1 mode 0 to mode 1.
constexpr int kLineBlock = 100;
constexpr double kMaxCells = 1e8;

// The cell index along one axis, -1 when outside.
long axis_cell(double v, double lo, double size, int cells)
{
    const double t = (v - lo) / size;
    // The negated test also turns away a NaN, and both tests come before the cast so that the
    // value fits a long.
    if (!(t >= 0) || t >= cells) return -1;
    return static_cast<long>(t);
}

// The number of a point's cell, -1 when it has none.
long cell_of(const StreamGrid &g, const double *p)
{
    const long ix = axis_cell(p[0], g.x_min, g.cell_size, g.cells_x);
    const long iy = axis_cell(p[1], g.y_min, g.cell_size, g.cells_y);
    if (ix < 0 || iy < 0) return -1;
    if (g.dimension == 2) return ix * g.cells_y + iy;
    const long iz = axis_cell(p[2], g.z_min, g.cell_size, g.cells_z);
    if (iz < 0) return -1;
    return (ix * g.cells_y + iy) * g.cells_z + iz;
}

// Rounds to the nearest number of steps and adds one, so the cells reach past hi by more than half
// a cell and a point on hi still has one. An extent of 1.0 with d = 0.3 gives 3.33 + 1.5 = 4.83,
// hence 4 cells reaching 1.2.
int cells_along(double lo, double hi, double d)
{
    return static_cast<int>((hi - lo) / d + 1.5);
}

} // namespace

int qqseed1(PlotState *s, const double *bounds, double d, int dimension, int mode)
{
    if (mode == 1) {
        StreamGrid *g = s->stream_grid;
        // Cleared first, so the state keeps no pointer to a deleted grid and a second release
        // finds null and returns 0.
        s->stream_grid = nullptr;
        if (g == nullptr) return 0;
        const int failed = g->memory_failed;
        delete g;
        return failed;
    }
    if (!(d > 0) || !std::isfinite(d)) return 1;
    StreamGrid *g = new (std::nothrow) StreamGrid;
    if (g == nullptr) return 1;
    g->x_min = bounds[0];
    g->x_max = bounds[1];
    g->y_min = bounds[2];
    g->y_max = bounds[3];
    if (dimension == 3) {
        g->z_min = bounds[4];
        g->z_max = bounds[5];
    }
    g->cell_size = d;
    g->dimension = dimension;
    // Counted in double because converting an oversized value to int is undefined; a NaN extent
    // fails the >= 1 tests below.
    const double cx = std::floor((g->x_max - g->x_min) / d + 1.5), cy = std::floor((g->y_max - g->y_min) / d + 1.5);
    const double cz = dimension == 3 ? std::floor((g->z_max - g->z_min) / d + 1.5) : 1.0;
    if (!(cx >= 1 && cy >= 1 && cz >= 1) || cx * cy * cz > kMaxCells) {
        delete g;
        return 1;
    }
    g->cells_x = cells_along(g->x_min, g->x_max, d);
    g->cells_y = cells_along(g->y_min, g->y_max, d);
    g->cells_z = dimension == 3 ? cells_along(g->z_min, g->z_max, d) : 1;
    try {
        g->cells.resize(static_cast<std::size_t>(cx * cy * cz));
        g->lines.reserve(kLineBlock);
    } catch (const std::bad_alloc &) {
        delete g;
        return 1;
    }
    g->line_capacity = kLineBlock;
    // Stored only after the allocations succeeded, so a failed creation leaves the state as it
    // was.
    s->stream_grid = g;
    return 0;
}

int qqseed2(PlotState *s, double *xs, double *ys, double *zs, int *nfwd, int *nbwd)
{
    StreamGrid *g = s->stream_grid;
    if (g == nullptr || g->line_count == 0) return 1;
    StreamLineRecord &done = g->lines[static_cast<std::size_t>(g->current_line)];
    // The swap gives the memory back, which clear() need not do. The cells keep their own copy of
    // the points for later separation tests.
    std::vector<double>().swap(done.points);
    if (g->current_line >= g->line_count - 1) return 1;
    ++g->current_line;
    const StreamLineRecord &next = g->lines[static_cast<std::size_t>(g->current_line)];
    const int n = next.forward_count + next.backward_count, dim = g->dimension;
    double *out[3] = {xs, ys, zs};
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < dim; ++c) out[c][k] = next.points[static_cast<std::size_t>(k) * dim + c];
    *nfwd = next.forward_count;
    *nbwd = next.backward_count;
    return 0;
}

int qqseed3(const PlotState *s, const double *p, double factor)
{
    const StreamGrid &g = *s->stream_grid;
    const int dim = g.dimension;
    // Written as a negated conjunction so that a NaN coordinate is refused; points exactly on the
    // extents pass.
    if (!(p[0] >= g.x_min && p[0] <= g.x_max && p[1] >= g.y_min && p[1] <= g.y_max)) return 1;
    if (dim == 3 && !(p[2] >= g.z_min && p[2] <= g.z_max)) return 1;
    if (cell_of(g, p) < 0) return 1;
    const long ix = static_cast<long>((p[0] - g.x_min) / g.cell_size);
    const long iy = static_cast<long>((p[1] - g.y_min) / g.cell_size);
    const long iz = dim == 3 ? static_cast<long>((p[2] - g.z_min) / g.cell_size) : 0;
    // One ring of neighbours is enough only while factor is at most 1: a point nearer than
    // cell_size is at most one cell away on each axis.
    const double limit = g.cell_size * factor;
    // In 2D the z loop runs once with c = 0, and cells_z = 1 makes the index below agree with
    // cell_of.
    const long zlo = dim == 3 ? iz - 1 : 0, zhi = dim == 3 ? iz + 1 : 0;
    for (long a = ix - 1; a <= ix + 1; ++a) {
        if (a < 0 || a >= g.cells_x) continue;
        for (long b = iy - 1; b <= iy + 1; ++b) {
            if (b < 0 || b >= g.cells_y) continue;
            for (long c = zlo; c <= zhi; ++c) {
                if (c < 0 || c >= g.cells_z) continue;
                const StreamCell &cell = g.cells[static_cast<std::size_t>((a * g.cells_y + b) * g.cells_z + c)];
                for (int k = 0; k < cell.count; ++k) {
                    const double *q = &cell.points[static_cast<std::size_t>(k) * dim];
                    double d2 = 0;
                    for (int m = 0; m < dim; ++m) d2 += (p[m] - q[m]) * (p[m] - q[m]);
                    if (std::sqrt(d2) < limit) return 1;
                }
            }
        }
    }
    return 0;
}

int qqseed4(PlotState *s, const double *xs, const double *ys, const double *zs, int nfwd, int nbwd,
            int make_current)
{
    StreamGrid *g = s->stream_grid;
    const int n = nfwd + nbwd;
    // An empty trace counts as success but is not queued, so the queue holds only lines with
    // points.
    if (g == nullptr || n == 0) return 0;
    const int dim = g->dimension;
    const double *in[3] = {xs, ys, zs};
    try {
        if (g->line_count >= g->line_capacity) {
            g->lines.reserve(static_cast<std::size_t>(g->line_capacity) + kLineBlock);
            // Raised after reserve, so a failed allocation leaves the count matching the storage.
            g->line_capacity += kLineBlock;
        }
        StreamLineRecord rec;
        rec.points.resize(static_cast<std::size_t>(n) * dim);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < dim; ++c) rec.points[static_cast<std::size_t>(k) * dim + c] = in[c][k];
        rec.forward_count = nfwd;
        rec.backward_count = nbwd;
        g->lines.push_back(std::move(rec));
    } catch (const std::bad_alloc &) {
        return 1;
    }
    // Must precede the increment: the old line_count is the index of the record just pushed.
    if (make_current) g->current_line = g->line_count;
    ++g->line_count;
    for (int k = 0; k < n; ++k) {
        double p[3] = {xs[k], ys[k], dim == 3 ? zs[k] : 0.0};
        const long c = cell_of(*g, p);
        // A point without a cell stays in the line's record but takes no part in separation tests.
        if (c < 0) continue;
        StreamCell &cell = g->cells[static_cast<std::size_t>(c)];
        try {
            cell.points.insert(cell.points.end(), p, p + dim);
            // Counted only once the insert has succeeded. A failure here does not undo the
            // registration; it sets memory_failed, which qqseed1 returns on release.
            ++cell.count;
        } catch (const std::bad_alloc &) {
            g->memory_failed = 1;
        }
    }
    return 0;
}

// Moves along the left normal (-sin, cos) of the direction from a to b. For a = (0, 0), b = (3,
// 4), side 1 and offset 5 the seed is (-4, 3).
void qqstm3(const double *a, const double *b, int side, double offset, double *seed)
{
    const double *g = side == 1 ? a : b;
    // Coincident points land here too and are offset in y. The axis-parallel branches ignore which
    // way the segment runs; seed_around tries both signs, so both sides are still covered.
    if (std::fabs(a[1] - b[1]) < 1e-35) {
        seed[0] = g[0];
        seed[1] = g[1] + offset;
    } else if (std::fabs(a[0] - b[0]) < 1e-35) {
        seed[0] = g[0] - offset;
        seed[1] = g[1];
    } else {
        const double theta = std::atan2(b[1] - a[1], b[0] - a[0]);
        seed[0] = g[0] - offset * std::sin(theta);
        seed[1] = g[1] + offset * std::cos(theta);
    }
}

// ---- The seeding loop ------------------------------------------------------------------

namespace {

// New streamlines from candidates at +d and -d beside every stored point of
// the current one; the junction of its forward and backward part counts as
// a segment like the others.
void seed_around(PlotState *s, vx::StreamField &f, double d, double h, const vx::TraceSettings &t,
                 const vx::TraceArrays &cur, vx::TraceArrays &fresh)
{
    // Reads the live grid, so every line registered in this loop also limits the ones traced after
    // it.
    SeparatedField separated(f, s, s->stream_test_factor);
    const int n = cur.nfwd + cur.nbwd;
    for (const double offset : {d, -d}) {
        for (int k = 0; k < n; ++k) {
            double seed[2];
            if (k >= 1) {
                const double a[2] = {cur.x[k], cur.y[k]}, b[2] = {cur.x[k - 1], cur.y[k - 1]};
                qqstm3(a, b, 1, offset, seed);
            } else if (n >= 2) {
                // Point 0 has no predecessor, so it borrows the segment of point 1 with side 2,
                // keeping the same direction and thus the same side.
                const double a[2] = {cur.x[1], cur.y[1]}, b[2] = {cur.x[0], cur.y[0]};
                qqstm3(a, b, 2, offset, seed);
            } else {
                seed[0] = cur.x[0];
                seed[1] = cur.y[0] + offset;
            }
            // The seed is tested here because trace_part stores its start point without asking
            // accepts.
            if (qqseed3(s, seed, vx::kCandidateFactor) != 0) continue;
            fresh.trace(separated, seed, h, t);
            // Registered only after tracing, so a line is not stopped by its own points;
            // make_current 0 leaves the queue position alone.
            qqseed4(s, fresh.x.data(), fresh.y.data(), nullptr, fresh.nfwd, fresh.nbwd, 0);
            qqstm2(s, fresh.x.data(), fresh.y.data(), fresh.nfwd, fresh.nbwd);
        }
    }
}

} // namespace

void seed_streamlines(PlotState *s, vx::StreamField &f, const double *box, double h, const vx::TraceSettings &t,
                      long nfirst, const std::function<void(long, double *)> &first_seed)
{
    const double d = (box[1] - box[0]) * s->stream_distance;
    if (qqseed1(s, box, d, 2, 0) != 0) return warnin(s, Warning::NoMemory);
    try {
        vx::TraceArrays cur(t.max_points), fresh(t.max_points);
        bool found = false;
        for (long k = 0; k < nfirst && !found; ++k) {
            double seed[2];
            first_seed(k, seed);
            // Uses the plain field, as nothing is registered yet to keep away from.
            cur.trace(f, seed, h, t);
            found = cur.nfwd > 2 || cur.nbwd > 2;
        }
        if (found) {
            qqstm2(s, cur.x.data(), cur.y.data(), cur.nfwd, cur.nbwd);
            qqseed4(s, cur.x.data(), cur.y.data(), nullptr, cur.nfwd, cur.nbwd, 1);
            // cur already holds the first line, so the body runs before qqseed2 releases that
            // record and loads the next.
            do
                seed_around(s, f, d, h, t, cur, fresh);
            while (qqseed2(s, cur.x.data(), cur.y.data(), nullptr, &cur.nfwd, &cur.nbwd) == 0);
        }
    } catch (const std::bad_alloc &) {
        qqseed1(s, box, d, 2, 1);
        return warnin(s, Warning::NoMemory);
    }
    // Releases the grid even when no seed gave a line, and reports points that could not be stored
    // in their cells.
    if (qqseed1(s, box, d, 2, 1) != 0) warnin(s, Warning::NoMemory);
}
