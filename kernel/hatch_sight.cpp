// What the page can show of a hatch fill: the band of scan lines that can
// reach the page, the part of each line seen on a 3D plane, and the lines
// that the page cannot tell apart.
#include "kernel/hatch_sight.h"

#include <algorithm>
#include <cmath>

#include "kernel/clipping.h"
#include "kernel/device_entries.h"
#include "kernel/device_seam.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"

namespace {

// Lines closer than this fraction of a device line crowd it: below it one
// line stands for all on its device line. Above it every line is drawn, so
// that the fills of ordinary pages keep each of their lines.
constexpr double kCrowdedLines = 16.0;

double sight_dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void sight_cross3(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A convex polygon of the filler's frame cut by half-planes: a box cut by
// the five sides of a VxPlaneSight has at most nine corners.
struct SightConvex {
    double x[10], y[10];
    int n;
};

// Keep the part of c where f[0] + f[1] x + f[2] y >= 0.
void sight_keep_side(SightConvex &c, const double f[3])
{
    SightConvex out{};
    for (int i = 0; i < c.n; ++i) {
        const int j = i == 0 ? c.n - 1 : i - 1;
        const double fj = f[0] + f[1] * c.x[j] + f[2] * c.y[j];
        const double fi = f[0] + f[1] * c.x[i] + f[2] * c.y[i];
        if ((fi >= 0.0) != (fj >= 0.0) && out.n < 10) {
            const double t = fj / (fj - fi);
            out.x[out.n] = c.x[j] + t * (c.x[i] - c.x[j]);
            out.y[out.n++] = c.y[j] + t * (c.y[i] - c.y[j]);
        }
        if (fi >= 0.0 && out.n < 10) {
            out.x[out.n] = c.x[i];
            out.y[out.n++] = c.y[i];
        }
    }
    c = out;
}

// The corners of the window taken back through the plot transformation, so
// that the band covers what the transformed fill can show. False for a
// transformation that cannot be inverted.
bool sight_untransform(const PlotState *s, double cx[4], double cy[4])
{
    const double *m = s->coord_transform_matrix;
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    for (int i = 0; i < 4; ++i) {
        const double x = cx[i] - m[2], y = cy[i] - m[5];
        cx[i] = (m[4] * x - m[1] * y) / det;
        cy[i] = (m[0] * y - m[3] * x) / det;
        if (!std::isfinite(cx[i]) || !std::isfinite(cy[i])) return false;
    }
    return true;
}

// The direction of the scan lines in plot coordinates: dlinef turns each
// line back by the angle of the hatch pass.
void sight_along(const PlotState *s, double *ax, double *ay)
{
    const bool turned = s->pattern_fill_rotated != 0;
    *ax = turned ? s->pattern_cos : 1.0;
    *ay = -(turned ? s->pattern_sin : 0.0);
}

} // namespace

bool vx_visible_band(const PlotState *s, double spacing, VxScanBand *band)
{
    if (s->plot3d_plane_state == 1) return false;
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double margin = std::fabs(s->line_width) + spacing + 1.0;
    double cx[4] = {x1 - margin, x2 + margin, x2 + margin, x1 - margin};
    double cy[4] = {y1 - margin, y1 - margin, y2 + margin, y2 + margin};
    if (s->coord_transform_on == 1 && !sight_untransform(s, cx, cy)) return false;
    for (int i = 0; i < 4; ++i) {
        cx[i] -= s->origin_x;
        cy[i] -= s->origin_y;
    }
    if (s->pattern_fill_rotated != 0) trfro2(cx, cy, 4, s->pattern_sin, s->pattern_cos);
    band->lo = std::min(std::min(cy[0], cy[1]), std::min(cy[2], cy[3]));
    band->hi = std::max(std::max(cy[0], cy[1]), std::max(cy[2], cy[3]));
    return true;
}

void vx_plane_sight(const PlotState *s, const double *x, const double *y, int n, double spacing, VxPlaneSight *p)
{
    // dlinef's turn back into plot coordinates: the frame's origin and axes
    // on the page.
    double ax, ay;
    sight_along(s, &ax, &ay);
    const double origin[3] = {static_cast<double>(s->origin_x), static_cast<double>(s->origin_y), 1.0};
    const double along[3] = {ax, ay, 0.0}, across[3] = {-ay, ax, 0.0};
    vx_page_place(s, origin, p->h0);
    vx_page_place(s, along, p->hx);
    vx_page_place(s, across, p->hy);
    sight_cross3(p->h0, p->hx, p->l0);
    sight_cross3(p->hy, p->hx, p->l1);

    double y_lo = y[0], y_hi = y[0];
    p->x_lo = p->x_hi = x[0];
    for (int i = 1; i < n; ++i) {
        p->x_lo = std::min(p->x_lo, x[i]);
        p->x_hi = std::max(p->x_hi, x[i]);
        y_lo = std::min(y_lo, y[i]);
        y_hi = std::max(y_hi, y[i]);
    }
    y_lo -= spacing;
    y_hi += spacing;
    SightConvex box{{p->x_lo, p->x_hi, p->x_hi, p->x_lo}, {y_lo, y_lo, y_hi, y_hi}, 4};

    // In front of the eye: W at least a trillionth of its size over the
    // box, where the page point is a finite ratio.
    double w_size = 0.0;
    for (int i = 0; i < 4; ++i)
        w_size = std::max(w_size, std::fabs(p->h0[2] + box.x[i] * p->hx[2] + box.y[i] * p->hy[2]));
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double margin = std::fabs(s->line_width) + 1.0;
    // As forms on h, each >= 0 where seen: W - w_min, X - (x1 - margin) W, ...
    const double sides[5][3] = {{0.0, 0.0, 1.0},
                                {1.0, 0.0, -(x1 - margin)},
                                {-1.0, 0.0, x2 + margin},
                                {0.0, 1.0, -(y1 - margin)},
                                {0.0, -1.0, y2 + margin}};
    for (int k = 0; k < 5; ++k) {
        double *f = p->form[k];
        f[0] = sight_dot3(sides[k], p->h0);
        f[1] = sight_dot3(sides[k], p->hx);
        f[2] = sight_dot3(sides[k], p->hy);
        if (k == 0) f[0] -= 1e-12 * w_size;
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) box.n = 0;
        sight_keep_side(box, f);
    }
    if (box.n == 0 || !(w_size > 0.0)) {
        // Nothing to see: a band beyond the polygon.
        p->band.lo = p->band.hi = y_hi + spacing;
        return;
    }
    p->band.lo = p->band.hi = box.y[0];
    for (int i = 1; i < box.n; ++i) {
        p->band.lo = std::min(p->band.lo, box.y[i]);
        p->band.hi = std::max(p->band.hi, box.y[i]);
    }
}

bool vx_plane_slice(const VxPlaneSight &p, double e, double *t1, double *t2)
{
    *t1 = p.x_lo;
    *t2 = p.x_hi;
    for (const auto &f : p.form) vx_keep_where(f[0] + f[2] * e, f[1], t1, t2);
    return *t1 <= *t2;
}

double vx_device_line_apart(const PlotState *s)
{
    const double r = s->dev_resolution;
    const double apart = vx_ops(s)->device_line / r;
    return r > 0.0 && std::isfinite(apart) ? apart : 0.0;
}

namespace {

// The largest distance on the page, over the ends t1 and t2 of what is seen
// of line e, that one frame unit across the lines moves a point of it,
// relative to the length of the line's page form: line k on lies within d
// of line e at both ends when within(k, d).
struct PlaneCrowding {
    const VxPlaneSight &p;
    double e, spacing, m;
    PlaneCrowding(const VxPlaneSight &sight, double at, double t1, double t2, double step)
        : p(sight), e(at), spacing(step), m(0.0)
    {
        for (const double t : {t1, t2}) {
            double h[3];
            for (int i = 0; i < 3; ++i) h[i] = p.h0[i] + e * p.hy[i] + t * p.hx[i];
            m = std::max(m, std::fabs(sight_dot3(p.l1, h) / h[2]));
        }
    }
    bool within(double k, double d) const
    {
        const double y = e + k * spacing;
        return k * spacing * m <= d * std::hypot(p.l0[0] + y * p.l1[0], p.l0[1] + y * p.l1[1]);
    }
};

// A place on the device counted in lines of the device, rounded as
// vx_device_int rounds (the integer part of the value + 0.5), not held to
// the int range.
double device_grid(double u, double line)
{
    const double a = u / line + 0.5;
    return a == a ? std::trunc(a) : 0.0;
}

} // namespace

bool vx_plane_crowded(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double device)
{
    return device > 0.0 && PlaneCrowding(p, e, t1, t2, spacing).within(1.0, device / kCrowdedLines);
}

double vx_plane_step(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double most,
                     double apart)
{
    double step = 1.0;
    if (!(apart > 0.0)) return step;
    const PlaneCrowding c(p, e, t1, t2, spacing);
    while (step * 2.0 <= most && c.within(step * 2.0, apart)) step *= 2.0;
    return step;
}

namespace {

// Whether flat lines `spacing` apart, running along (ax, ay) in plot
// coordinates, crowd the device (vx_flat_crowded).
bool crowded_along(const PlotState *s, double spacing, double device, double ax, double ay)
{
    if (!(device > 0.0)) return false;
    // The distance of neighbouring lines on the page: under the plot
    // transformation the area of the parallelogram of the along and the
    // across step, over the length of the along step.
    double gap = spacing;
    if (s->coord_transform_on == 1) {
        const double *m = s->coord_transform_matrix;
        const double det = m[0] * m[4] - m[1] * m[3];
        gap = spacing * std::fabs(det) / std::hypot(m[0] * ax + m[1] * ay, m[3] * ax + m[4] * ay);
    }
    return gap * kCrowdedLines <= device; // gap 0: every line on one
}

} // namespace

bool vx_flat_crowded(const PlotState *s, double spacing, double device)
{
    double ax, ay;
    sight_along(s, &ax, &ay);
    return crowded_along(s, spacing, device, ax, ay);
}

bool vx_rows_crowded(const PlotState *s, double spacing, double device)
{
    return s->plot3d_plane_state != 1 && crowded_along(s, spacing, device, 1.0, 0.0);
}

bool vx_flat_dashes_unseen(const PlotState *s)
{
    double ax, ay;
    sight_along(s, &ax, &ay);
    return vx_dashes_unseen(s, ax, ay);
}

namespace {

// The device point of the frame point (x, e): what dlinef and the line
// pipeline do to it, in device units.
void sight_device_point(const PlotState *s, double x, double e, double *u, double *v)
{
    double px[1] = {x}, py[1] = {e};
    if (s->pattern_fill_rotated != 0) trfro2(px, py, 1, -s->pattern_sin, s->pattern_cos);
    px[0] += s->origin_x;
    py[0] += s->origin_y;
    if (s->plot3d_plane_state == 1) qqprj3d(s, &px[0], &py[0]);
    if (s->coord_transform_on == 1) btrf01(s, &px[0], &py[0]);
    vx_map_point(s, vx_ops(s)->mapping, px[0], py[0], u, v);
}

} // namespace

VxDeviceAcross vx_device_across(const PlotState *s, double x0, double x1, double e)
{
    VxDeviceAcross a{0.0, 0.0, 0.0};
    double u0, v0, u1, v1;
    sight_device_point(s, x0, e, &u0, &v0);
    sight_device_point(s, x1, e, &u1, &v1);
    const double du = u1 - u0, dv = v1 - v0, d = std::hypot(du, dv);
    const DeviceOps *ops = vx_ops(s);
    if (!(d > 0.0) || !std::isfinite(d)) return a;
    // Counted as the device steps from line to line: along its columns
    // for a line that runs more along the rows (the place where the line
    // crosses the column u = 0), else along its rows.
    const double major = std::fabs(du) >= std::fabs(dv) ? du : -dv;
    a.nx = -dv / major;
    a.ny = du / major;
    a.line = ops->device_line > 0.0 ? ops->device_line : 1.0;
    return a;
}

double vx_device_row(const PlotState *s, const VxDeviceAcross &a, double x, double e)
{
    double u, v;
    sight_device_point(s, x, e, &u, &v);
    return device_grid(a.nx * u + a.ny * v, a.line);
}

double vx_frame_device_lines(const PlotState *s, double t, double e)
{
    double ax, ay;
    sight_along(s, &ax, &ay);
    double px[1] = {t}, py[1] = {e};
    if (s->pattern_fill_rotated != 0) trfro2(px, py, 1, -s->pattern_sin, s->pattern_cos);
    return vx_device_lines_along(s, px[0] + s->origin_x, py[0] + s->origin_y, ax, ay);
}

bool vx_hatch_piece(const double *xs, int i, double t1, double t2, double px[2])
{
    px[0] = std::min(xs[i + 1], t2);
    px[1] = std::max(xs[i], t1);
    return px[0] >= px[1];
}

bool operator==(const VxLineOnDevice &a, const VxLineOnDevice &b)
{
    if (a.alone || b.alone || a.n != b.n) return false;
    for (int i = 0; i < a.n; ++i)
        if (a.at[i] != b.at[i]) return false;
    return true;
}

int vx_piece_on_device(const PlotState *s, double x0, double y0, double x1, double y1, double at[4])
{
    double px[2] = {x0, x1}, py[2] = {y0, y1};
    for (int j = 0; j < 2; ++j) {
        if (s->plot3d_plane_state == 1) qqprj3d(s, &px[j], &py[j]);
        if (s->coord_transform_on == 1) btrf01(s, &px[j], &py[j]);
    }
    if (jqqclp(s, px[0], py[0]) != 0 || jqqclp(s, px[1], py[1]) != 0) {
        if (s->clip_circle_on == 1) return -1;
        if (vx_clip_segment(s, &px[0], &py[0], &px[1], &py[1]) == CLIP_NONE) {
            at[0] = HUGE_VAL; // a piece that shows nothing
            return 1;
        }
    }
    const DeviceOps *ops = vx_ops(s);
    const double line = ops->device_line > 0.0 ? ops->device_line : 1.0;
    for (int j = 0; j < 2; ++j) {
        double u, v;
        vx_map_point(s, ops->mapping, px[j], py[j], &u, &v);
        at[2 * j] = device_grid(u, line);
        at[2 * j + 1] = device_grid(v, line);
    }
    return 4;
}

void vx_line_on_device(const PlotState *s, double e, const double *xs, int m, double t1, double t2,
                       VxLineOnDevice *out)
{
    // Each line in the colour of its phase.
    out->alone = s->line_dash_count > 1 && s->line_colour_count > 0;
    out->n = 0;
    constexpr int kMostValues = static_cast<int>(sizeof out->at / sizeof out->at[0]);
    for (int i = 0; i + 1 < m && !out->alone; i += 2) {
        double px[2], py[2] = {e, e};
        if (!vx_hatch_piece(xs, i, t1, t2, px)) continue;
        if (out->n + 4 > kMostValues) {
            out->alone = true;
            break;
        }
        // What dlinef does to the piece's two ends before the line
        // pipeline.
        if (s->pattern_fill_rotated != 0) trfro2(px, py, 2, -s->pattern_sin, s->pattern_cos);
        for (int j = 0; j < 2; ++j) {
            px[j] += s->origin_x;
            py[j] += s->origin_y;
        }
        const int values = vx_piece_on_device(s, px[0], py[0], px[1], py[1], out->at + out->n);
        if (values < 0)
            out->alone = true;
        else
            out->n += values;
    }
}

bool vx_device_lines_exact(const PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    if (!ops->integer_units && !ops->on_device_lines) return false;
    return s->shield_region_count == 0 && s->line_hidden_mode != 1 && !vx_width_as_lines(s) &&
           s->line_parallel_offset == 0.0;
}
