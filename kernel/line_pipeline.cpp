// The polyline buffer, its flush into the device seam, and the small line
// helpers built on it.
#include "kernel/line_pipeline.h"

#include <algorithm>
#include <cmath>

#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_seam.h"
#include "kernel/state.h"

namespace {

constexpr int kBufferSize = 100;

// A dash pattern of two to ten lengths, each at least 1; anything else
// (a single length, or a record no pattern was ever set in) draws solid.
bool dashed(const PlotState *s)
{
    const int n = s->line_dash_count;
    if (n < 2 || n > 10) return false;
    for (int i = 0; i < n; ++i) {
        if (s->line_dash_pattern[i] < 1) return false;
    }
    return true;
}

int current_mark_colour(const PlotState *s)
{
    int k = s->line_dash_colour_index;
    if (k < 1 || k > s->line_colour_count) k = 1;
    return s->line_colour_list[k - 1];
}

// Store a point (plot, origin included) at index i of the buffer, projected
// onto the 3D plane and transformed.
void store_point(PlotState *s, int i, double x, double y)
{
    if (s->plot3d_plane_state == 1) qqprj3d(s, &x, &y);
    if (s->coord_transform_on == 1) btrf01(s, &x, &y);
    s->line_buffer_x[i] = x;
    s->line_buffer_y[i] = y;
}

// A full buffer is flushed and restarts from its last point.
void flush_full(PlotState *s)
{
    const double x = s->line_buffer_x[kBufferSize - 1], y = s->line_buffer_y[kBufferSize - 1];
    qqstrk(s);
    s->line_buffer_x[0] = x;
    s->line_buffer_y[0] = y;
    s->line_buffer_n = 1;
}

// Append a point already projected and transformed.
void append_stored(PlotState *s)
{
    if (++s->line_buffer_n < kBufferSize) return;
    flush_full(s);
}

void dash_draw(PlotState *s, double x, double y) { qqdraw(s, x, y); }
void dash_move(PlotState *s, double x, double y) { qqmove(s, x, y); }
void dash_colour(PlotState *s, int colour) { qqsclr(s, colour); }
constexpr DashOutput kToBuffer{dash_draw, dash_move, dash_colour};

// The line is drawn in the current colour: the colour the dash colours
// leave behind is undone.
struct KeepColour {
    PlotState *s;
    int colour;
    explicit KeepColour(PlotState *st) : s(st), colour(st->colour_current) {}
    ~KeepColour()
    {
        if (s->colour_current != colour) qqsclr(s, colour);
    }
    KeepColour(const KeepColour &) = delete;
    KeepColour &operator=(const KeepColour &) = delete;
};

// The buffer's points one by one: each segment clipped, hidden behind the
// floating horizon or cut by the blanking regions as it needs.
void stroke_points(PlotState *s, const double *x, const double *y, int n)
{
    int outside = jqqclp(s, x[0], y[0]);
    if (!outside) xjdraw(s, x[0], y[0], PATH_MOVE);
    for (int i = 1; i < n && i < kBufferSize; ++i) {
        if (outside || jqqclp(s, x[i], y[i])) {
            outside = 1;
            clip2d(s, x[i - 1], y[i - 1], x[i], y[i]);
        } else if (s->line_hidden_mode == 1) {
            dhline(s, x[i - 1], y[i - 1], 3);
            dhline(s, x[i], y[i], 2);
        } else if (s->shield_region_count == 0) {
            xjdraw(s, x[i], y[i], PATH_DRAW);
        } else {
            qqbl01(s, x[i - 1], y[i - 1], x[i], y[i]);
        }
    }
}

VxAlphaGroup g_alpha_group = nullptr;

} // namespace

bool vx_register_alpha_group(VxAlphaGroup group)
{
    g_alpha_group = group;
    return true;
}

void vx_alpha_group(PlotState *s, int kind)
{
    if (g_alpha_group != nullptr) g_alpha_group(s, kind);
}

void btrf01(const PlotState *s, double *x, double *y)
{
    const double *m = s->coord_transform_matrix;
    const double px = *x, py = *y;
    *x = m[0] * px + m[1] * py + m[2];
    *y = m[3] * px + m[4] * py + m[5];
}

namespace {

// vx_page_place with the plot transformation applied in T.
template <typename T> void page_place(const PlotState *s, const double p[3], T h[3])
{
    double q[3] = {p[0], p[1], p[2]};
    if (s->plot3d_plane_state == 1) vx_plane_place(s, p, q);
    if (s->coord_transform_on != 1) {
        for (int i = 0; i < 3; ++i) h[i] = q[i];
        return;
    }
    const double *m = s->coord_transform_matrix;
    h[0] = static_cast<T>(m[0]) * q[0] + static_cast<T>(m[1]) * q[1] + static_cast<T>(m[2]) * q[2];
    h[1] = static_cast<T>(m[3]) * q[0] + static_cast<T>(m[4]) * q[1] + static_cast<T>(m[5]) * q[2];
    h[2] = q[2];
}

} // namespace

void vx_page_place(const PlotState *s, const double p[3], double h[3]) { page_place(s, p, h); }

void vx_page_place_long(const PlotState *s, const double p[3], long double h[3]) { page_place(s, p, h); }

namespace {

// The segment from c to p shifted by the parallel offset o to its side
// (the shift in dx, dy), as connqq draws a line beside its path.
void shift_aside(double o, double *cx, double *cy, double *px, double *py, double *dx, double *dy)
{
    const double theta = qqatan(*cy - *py, *px - *cx);
    *dx = -std::sin(theta) * o;
    *dy = -std::cos(theta) * o;
    *cx += *dx;
    *cy += *dy;
    *px += *dx;
    *py += *dy;
}

} // namespace

void strtqq(PlotState *s, double x, double y)
{
    s->line_current_x = x + s->origin_x;
    s->line_current_y = y + s->origin_y;
    if (s->line_parallel_offset != 0.0) {
        s->line_offset_start_pending = 1;
        return;
    }
    if (dashed(s) && s->line_colour_count > 0) qqsclr(s, current_mark_colour(s));
    qqstrk(s);
    store_point(s, 0, s->line_current_x, s->line_current_y);
    s->line_buffer_n = 1;
}

void connqq(PlotState *s, double x, double y)
{
    double px = x + s->origin_x, py = y + s->origin_y;
    const double o = s->line_parallel_offset;
    if (!dashed(s) && o == 0.0) {
        s->line_current_x = px;
        s->line_current_y = py;
        vx_draw_unmerged(s, px, py);
        return;
    }
    double cx = s->line_current_x, cy = s->line_current_y;
    if (o != 0.0) {
        double dx, dy;
        shift_aside(o, &cx, &cy, &px, &py, &dx, &dy);
        if (s->line_offset_start_pending == 1) {
            if (dashed(s) && s->line_colour_count > 0) qqsclr(s, current_mark_colour(s));
            qqmove(s, cx, cy);
            s->line_offset_start_pending = 0;
        } else if (s->line_dash_pen_up == 0 || !dashed(s)) {
            qqdraw(s, cx, cy);
        } else {
            qqmove(s, cx, cy);
        }
        if (dashed(s)) dash_walk(s, cx, cy, px, py, kToBuffer);
        else qqdraw(s, px, py);
        s->line_current_x = px - dx;
        s->line_current_y = py - dy;
        return;
    }
    dash_walk(s, cx, cy, px, py, kToBuffer);
    s->line_current_x = px;
    s->line_current_y = py;
}

void vx_connect_points(PlotState *s, const double *x, const double *y, int n)
{
    if (n <= 0) return;
    // Dashes, parallel offsets, a 3D plane and the plot transformation work
    // on each point.
    if (s->line_point_by_point || dashed(s) || s->line_parallel_offset != 0.0 || s->plot3d_plane_state == 1 ||
        s->coord_transform_on == 1) {
        for (int i = 0; i < n; ++i) connqq(s, x[i], y[i]);
        return;
    }
    const double ox = s->origin_x, oy = s->origin_y;
    for (int i = 0; i < n;) {
        int b = s->line_buffer_n;
        if (b < 0 || b >= kBufferSize) b = 0;
        const int take = std::min(n - i, kBufferSize - b);
        double *bx = s->line_buffer_x + b, *by = s->line_buffer_y + b;
        for (int k = 0; k < take; ++k) {
            bx[k] = x[i + k] + ox;
            by[k] = y[i + k] + oy;
        }
        i += take;
        s->line_buffer_n = b + take;
        if (s->line_buffer_n == kBufferSize) flush_full(s);
    }
    s->line_current_x = x[n - 1] + ox;
    s->line_current_y = y[n - 1] + oy;
}

void qqmove(PlotState *s, double x, double y)
{
    qqstrk(s);
    store_point(s, 0, x, y);
    s->line_buffer_n = 1;
}

void qqdraw(PlotState *s, double x, double y)
{
    // Compared after projection and transformation, as stored.
    if (s->plot3d_plane_state == 1) qqprj3d(s, &x, &y);
    if (s->coord_transform_on == 1) btrf01(s, &x, &y);
    int n = s->line_buffer_n;
    if (n < 0 || n >= kBufferSize) n = 0;
    if (n == 2 && s->line_buffer_x[0] == s->line_buffer_x[1] && s->line_buffer_y[0] == s->line_buffer_y[1]) {
        n = 1;
    } else if (n > 2 && s->line_buffer_x[n - 1] == x && s->line_buffer_y[n - 1] == y) {
        n = n - 1;
    }
    s->line_buffer_n = n;
    s->line_buffer_x[n] = x;
    s->line_buffer_y[n] = y;
    append_stored(s);
}

void vx_draw_unmerged(PlotState *s, double x, double y)
{
    int n = s->line_buffer_n;
    if (n < 0 || n >= kBufferSize) n = s->line_buffer_n = 0;
    store_point(s, n, x, y);
    append_stored(s);
}

bool vx_width_as_lines(const PlotState *s)
{
    // Widths the device draws itself are stored negative.
    return s->line_width > 1 && s->line_width * s->page_unit_factor + 0.5 >= 2.0;
}

void qqstrk(PlotState *s)
{
    const int n = s->line_buffer_n;
    if (n <= 0 || s->line_flush_active) return;
    s->line_flush_active = 1;
    const double *x = s->line_buffer_x, *y = s->line_buffer_y;
    // A line wholly inside the window, drawn straight: the device takes it
    // in one piece. Lines projected onto a 3D plane keep going point by
    // point.
    const bool straight = !s->line_point_by_point && s->line_hidden_mode != 1 && s->shield_region_count == 0 &&
                          s->plot3d_plane_state != 1;
    if (straight && vx_all_inside_clip(s, x, y, std::min(n, kBufferSize))) {
        vx_device_path(s, x, y, std::min(n, kBufferSize));
    } else {
        stroke_points(s, x, y, n);
    }
    if (vx_width_as_lines(s) && n >= 2) {
        vx_thick_line_outlines(s, x, y, n);
    }
    s->line_buffer_n = 0;
    s->line_flush_active = 0;
}

void qqLineDraw(PlotState *s, double x1, double y1, double x2, double y2, int flag)
{
    if (flag == -1) return;
    if (flag == 1) xjdraw(s, x1, y1, PATH_MOVE);
    if (s->line_hidden_mode == 1) {
        dhline(s, x1, y1, 3);
        dhline(s, x2, y2, 2);
    } else if (s->shield_region_count != 0) {
        qqbl01(s, x1, y1, x2, y2);
    } else {
        xjdraw(s, x2, y2, PATH_DRAW);
    }
}

void lineqq(PlotState *s, int x1, int y1, int x2, int y2)
{
    KeepColour keep(s);
    strtqq(s, x1, y1);
    connqq(s, x2, y2);
}

void vx_line_phase_set(PlotState *s, double x1, double y1, double x2, double y2, const VxPhaseSet &set,
                       double start)
{
    double cx = x1 + s->origin_x, cy = y1 + s->origin_y, px = x2 + s->origin_x, py = y2 + s->origin_y;
    if (s->line_parallel_offset != 0.0) {
        double dx, dy;
        shift_aside(s->line_parallel_offset, &cx, &cy, &px, &py, &dx, &dy);
        s->line_offset_start_pending = 0;
    }
    vx_phase_set_walk(s, cx, cy, px, py, set, start, kToBuffer);
    s->line_current_x = x2 + s->origin_x;
    s->line_current_y = y2 + s->origin_y;
}

void xline(PlotState *s, const double x[2], const double y[2])
{
    qqmove(s, x[0], y[0]);
    qqdraw(s, x[1], y[1]);
}

void arealx(PlotState *s, const double *x, const double *y, int n)
{
    if (n < 1) return;
    KeepColour keep(s);
    strtqq(s, x[0], y[0]);
    for (int i = 1; i < n; ++i) connqq(s, x[i], y[i]);
    connqq(s, x[0], y[0]);
}

void dlinef(PlotState *s, const double x[2], const double y[2])
{
    if (s->pattern_fill_skip) return;
    double px[2] = {x[0], x[1]}, py[2] = {y[0], y[1]};
    if (s->pattern_fill_rotated != 0) trfro2(px, py, 2, -s->pattern_sin, s->pattern_cos);
    KeepColour keep(s);
    strtqq(s, px[0], py[0]);
    connqq(s, px[1], py[1]);
}
