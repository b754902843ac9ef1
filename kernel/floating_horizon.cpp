// The floating horizon of hidden-line surfaces, and the projection of 2D
// output onto a plane of a 3D axis system.
//
// While a surface is drawn with hidden-line removal (line_hidden_mode 1),
// the line pipeline hands every visible segment to dhline, which walks it
// plot unit by plot unit with Bresenham's algorithm against two horizons
// per page column: the lowest and the highest row (y downwards) reached so
// far. Positions beyond either horizon are visible and are drawn as runs;
// the horizons then rise with the segment.
#include <climits>
#include <cstdlib>

#include "kernel/device_entries.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"

namespace {

// The horizons of a column in which nothing was drawn yet lie beyond any
// row of any page.
constexpr int32_t kNothingBelow = INT32_MIN;  // line_horizon_upper
constexpr int32_t kNothingAbove = INT32_MAX;  // line_horizon_lower

constexpr int kTop = 1, kBottom = 2;  // surface sides

// A plot coordinate as a column or row: int(v + 0.5), held within +-2^30
// (NaN at -2^30) so that the walk's integer arithmetic stays defined.
int32_t to_unit(double v)
{
    constexpr double limit = 1073741824.0;
    if (!(v > -limit)) return -1073741824;
    if (v > limit) return 1073741824;
    return static_cast<int32_t>(v + 0.5);
}

void release(PlotState *s)
{
    std::free(s->line_horizon_upper);
    s->line_horizon_upper = nullptr;
    s->line_horizon_lower = nullptr;
    s->line_horizon_columns = 0;
    s->line_horizon_allocated = 0;
}

const bool g_release_registered = vx_register_release_hook(release);

// Op 0: horizons for every column of the page, cleared.
void start(PlotState *s)
{
    const int64_t columns = static_cast<int64_t>(s->page_width > 0 ? s->page_width : 0) + 1;
    if (s->line_horizon_allocated == 0 || s->line_horizon_columns < columns) {
        release(s);
        auto *block = static_cast<int32_t *>(std::malloc(2 * static_cast<size_t>(columns) * sizeof(int32_t)));
        if (block == nullptr) {
            warnin(s, Warning::NoMemory);
            return;
        }
        s->line_horizon_upper = block;
        s->line_horizon_lower = block + columns;
        s->line_horizon_columns = static_cast<int32_t>(columns);
        s->line_horizon_allocated = 1;
    }
    for (int32_t i = 0; i < s->line_horizon_columns; ++i) {
        s->line_horizon_upper[i] = kNothingBelow;
        s->line_horizon_lower[i] = kNothingAbove;
    }
}

// Columns of the page only: beyond it there is no horizon, and nothing is
// drawn or raised there.
bool on_page(const PlotState *s, int64_t x) { return x >= 0 && x <= s->page_width && x < s->line_horizon_columns; }

// The pen of the horizon: moves go to the seam, draws through the blanking
// regions while there are any.
void pen(PlotState *s, int64_t x, int64_t y, int op)
{
    const double px = static_cast<double>(x), py = static_cast<double>(y);
    if (s->shield_region_count != 0 && op != 3)
        qqbl01(s, s->shield_last_pos[0], s->shield_last_pos[1], px, py);
    else
        xjdraw(s, px, py, op);
    s->shield_last_pos[0] = px;
    s->shield_last_pos[1] = py;
}

// Whether (x, y) lies beyond the horizons on a side that is shown; the
// colour of that side is selected when the surface has side colours.
bool visible(PlotState *s, int64_t x, int64_t y)
{
    if (!on_page(s, x)) return false;
    const bool below = y > s->line_horizon_upper[x];
    const bool above = y < s->line_horizon_lower[x];
    const int sides = s->surface_visible_sides;
    int side = 0;
    if (below && (sides != kTop || above)) side = sides != kTop ? kBottom : kTop;
    if (above && sides != kBottom) side = kTop;
    if (side == 0) return false;
    if (s->surface_colours_on == 1 && side != s->surface_side_applied) {
        int colour = s->surface_colours[side - 1];
        if (colour == -1) colour = s->surface_base_colour;
        qqsclr(s, colour);
        s->surface_side_applied = side;
    }
    return true;
}

void raise(PlotState *s, int64_t x, int64_t y)
{
    if (!on_page(s, x)) return;
    const int32_t row = static_cast<int32_t>(y);
    if (row > s->line_horizon_upper[x]) s->line_horizon_upper[x] = row;
    if (row < s->line_horizon_lower[x]) s->line_horizon_lower[x] = row;
}

// The visible runs of one walk: the pen is at the first position; a change
// of visibility draws to the last visible position or moves to the first
// visible one, and the walk ends with the pen at its end.
struct Runs {
    PlotState *s;
    bool on;                // not in the raise-only mode
    bool shown = false;     // visibility of the previous position
    void visit(int64_t x, int64_t y, int64_t step_x, int64_t step_y, bool first, bool last)
    {
        if (!on) return;
        const bool now = visible(s, x, y);
        if (!first && now != shown) {
            if (shown)
                pen(s, x - step_x, y - step_y, 2);
            else
                pen(s, x, y, 3);
        }
        shown = now;
        if (last) pen(s, x, y, now ? 2 : 3);
    }
};

// Op 2: walk from the walk position to (tx, ty).
void walk(PlotState *s, int32_t tx, int32_t ty)
{
    int64_t x = s->line_horizon_x, y = s->line_horizon_y;
    const int64_t dx = std::llabs(tx - x), dy = std::llabs(ty - y);
    const int64_t sx = tx >= x ? 1 : -1, sy = ty >= y ? 1 : -1;
    const int mode = s->line_horizon_update;
    const bool raising = mode != 0;
    Runs runs{s, mode != 2};
    int64_t step_x = 0, step_y = 0;
    if (dx >= dy) {
        int64_t e = 2 * dy - dx;
        for (int64_t i = 0;; ++i) {
            runs.visit(x, y, step_x, step_y, i == 0, i == dx);
            if (i == dx) break;
            step_y = 0;
            if (e < 0) {
                e += 2 * dy;
            } else {
                e += 2 * dy - 2 * dx;
                step_y = sy;
            }
            if (raising) raise(s, x, y);
            step_x = sx;
            x += step_x;
            y += step_y;
        }
    } else {
        int64_t e = 2 * dx - dy;
        for (int64_t i = 0;; ++i) {
            runs.visit(x, y, step_x, step_y, i == 0, i == dy);
            if (i == dy) break;
            step_x = 0;
            if (e < 0) {
                e += 2 * dx;
            } else {
                e += 2 * dx - 2 * dy;
                // The horizons rise where the walk leaves a column.
                if (raising) raise(s, x, y);
                step_x = sx;
            }
            step_y = sy;
            x += step_x;
            y += step_y;
        }
    }
    s->line_horizon_x = tx;
    s->line_horizon_y = ty;
}

} // namespace

void dhline(PlotState *s, double x, double y, int op)
{
    switch (op) {
    case 0:
        start(s);
        break;
    case 3:
        s->line_horizon_x = to_unit(x);
        s->line_horizon_y = to_unit(y);
        break;
    case 2:
        if (s->line_horizon_allocated != 0 && s->line_horizon_upper != nullptr) walk(s, to_unit(x), to_unit(y));
        break;
    case 999:
        release(s);
        break;
    default:
        break;
    }
}

void vx_plane_point(const PlotState *s, double u, double v, double *x, double *y)
{
    const double *plane = s->plot3d_plane;
    double p[4];
    for (int i = 0; i < 3; ++i) p[i] = plane[i] + u * plane[3 + i] + v * plane[6 + i];
    p[3] = 1.0;
    const auto row = [&](int r) {
        const double *m = s->view3d_matrix[r];
        return m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3] * p[3];
    };
    const double w = row(3);
    *x = row(0) * s->view3d_scale / w + s->view3d_centre[0] + s->origin_x;
    *y = -s->view3d_scale * row(1) / w + s->view3d_centre[1] + s->origin_y;
}

void vx_plane_place(const PlotState *s, const double p[3], double h[3])
{
    // qqprj3d with every step multiplied through by w and by the
    // perspective divisor.
    const double w = p[2];
    const double u = (p[0] - (s->axis_pos[0] + s->origin_x) * w) / (s->axis_length[0] - 1);
    const double v = ((s->origin_y + s->axis_pos[1]) * w - p[1]) / (s->axis_length[1] - 1);
    const double *plane = s->plot3d_plane;
    double q[4];
    for (int i = 0; i < 3; ++i) q[i] = plane[i] * w + u * plane[3 + i] + v * plane[6 + i];
    q[3] = w;
    const auto row = [&](int r) {
        const double *m = s->view3d_matrix[r];
        return m[0] * q[0] + m[1] * q[1] + m[2] * q[2] + m[3] * q[3];
    };
    const double d = row(3);
    h[0] = row(0) * s->view3d_scale + (s->view3d_centre[0] + s->origin_x) * d;
    h[1] = -s->view3d_scale * row(1) + (s->view3d_centre[1] + s->origin_y) * d;
    h[2] = d;
}

void qqprj3d(const PlotState *s, double *x, double *y)
{
    // Where the point lies in the 2D axis system, 0..1 along each axis
    // (v upwards), and there on the plane.
    const double u = (*x - s->axis_pos[0] - s->origin_x) / (s->axis_length[0] - 1);
    const double v = (s->origin_y + s->axis_pos[1] - *y) / (s->axis_length[1] - 1);
    vx_plane_point(s, u, v, x, y);
}
