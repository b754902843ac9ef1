// The separation grid of evenly spaced streamlines: cells of the
// separation distance holding the points of every registered streamline,
// and the first-in, first-out queue of streamlines still to be seeded
// around. It lives in the state record only during one seeding call.
#ifndef VEXLAR_FIELDS_STREAM_GRID_H
#define VEXLAR_FIELDS_STREAM_GRID_H

#include <cstdint>
#include <functional>
#include <vector>

#include "fields/streamlines.h"

struct PlotState;

struct StreamCell {
    std::vector<double> points; // dimension values per point, in registration order
    int32_t count = 0;
};

struct StreamLineRecord {
    std::vector<double> points; // interleaved; released once seeded around
    int32_t forward_count = 0, backward_count = 0;
};

struct StreamGrid {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    double cell_size = 0;
    int32_t dimension = 2;
    int32_t cells_x = 0, cells_y = 0, cells_z = 1;
    int32_t line_count = 0, line_capacity = 0, current_line = 0;
    std::vector<StreamCell> cells;
    std::vector<StreamLineRecord> lines;
    uint8_t memory_failed = 0;
};

// Mode 0: create the grid over bounds (x_min, x_max, y_min, y_max and in 3D
// z_min, z_max) with cell size d and store it in the state record; mode 1:
// release it. 1 on failure (no memory, or memory_failed on release), else 0.
int qqseed1(PlotState *s, const double *bounds, double d, int dimension, int mode);
// Advance the queue: load the next registered streamline into xs, ys (zs
// in 3D) with its counts; 1 ("done") when there is none.
int qqseed2(PlotState *s, double *xs, double *ys, double *zs, int *nfwd, int *nbwd);
// 1 ("refused") when p lies outside the extents or within cell_size *
// factor of a registered point in the neighbouring cells, else 0.
int qqseed3(const PlotState *s, const double *p, double factor);
// Register a traced streamline; 1 when it could not be registered.
int qqseed4(PlotState *s, const double *xs, const double *ys, const double *zs, int nfwd, int nbwd,
            int make_current);
// The candidate seed at signed distance offset beside the segment from a to
// b, placed at a (side 1) or b (side 2).
void qqstm3(const double *a, const double *b, int side, double offset, double *seed);

namespace vx {
// Candidates placed at the full distance from their own streamline pass
// qqseed3 with this factor, whatever the rounding of the offset.
constexpr double kCandidateFactor = static_cast<double>(0.999f);
} // namespace vx

// The field of a new streamline: a point joins only where the separation
// grid finds no registered point closer than factor times the distance.
class SeparatedField : public vx::StreamField {
public:
    SeparatedField(vx::StreamField &inner, const PlotState *s, double factor)
        : vx::StreamField(inner.dimension()), inner_(inner), s_(s), factor_(factor)
    {
    }
    bool direction(const double *p, double *d) override { return inner_.direction(p, d); }
    bool accepts(const double *p) override { return inner_.accepts(p) && qqseed3(s_, p, factor_) == 0; }

private:
    vx::StreamField &inner_;
    const PlotState *s_;
    double factor_;
};

// Evenly spaced streamlines of the 2D field f over box (x_min, x_max,
// y_min, y_max), traced with step h, drawn with qqstm2: the first
// streamline from the first of the nfirst seeds (first_seed(k, p) gives
// seed k) that gets a part of more than 2 points, then streamlines from
// candidates beside the registered ones, each stopping near the others.
// Warning 53 when the grid or the work arrays cannot be had.
void seed_streamlines(PlotState *s, vx::StreamField &f, const double *box, double h, const vx::TraceSettings &t,
                      long nfirst, const std::function<void(long, double *)> &first_seed);

#endif
