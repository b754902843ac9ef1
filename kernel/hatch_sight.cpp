// What the page can show of a hatch fill: the band of scan lines that can
// reach the page, the part of each line seen on a 3D plane, and the lines
// that the page cannot tell apart.
#include "kernel/hatch_sight.h"

#include <algorithm>
#include <cmath>

#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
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

// The page place of the frame's origin and of its two unit directions
// (h = h0 + x hx + e hy), worked out in long double: a plot transformation
// of factors near the largest double takes the places of ordinary points
// past what a double holds, where the sides of the window would no longer
// be told.
struct PlaceForms {
    long double h0[3], hx[3], hy[3];
};

PlaceForms frame_places(const PlotState *s, const VxHatchFrame &f)
{
    PlaceForms p{};
    const double ax = f.turned ? f.cos : 1.0, ay = -(f.turned ? f.sin : 0.0);
    const double origin[3] = {f.ox, f.oy, 1.0}, along[3] = {ax, ay, 0.0}, across[3] = {-ay, ax, 0.0};
    vx_page_place_long(s, origin, p.h0);
    vx_page_place_long(s, along, p.hx);
    vx_page_place_long(s, across, p.hy);
    return p;
}

// The half-plane side . h >= 0 in the frame, scaled so that its largest
// coefficient is 1 (the side is the same; the numbers stay doubles).
void frame_form(const PlaceForms &p, const double side[3], double out[3])
{
    long double g[3] = {0.0L, 0.0L, 0.0L};
    for (int i = 0; i < 3; ++i) {
        g[0] += side[i] * p.h0[i];
        g[1] += side[i] * p.hx[i];
        g[2] += side[i] * p.hy[i];
    }
    const long double big = std::max({std::fabs(g[0]), std::fabs(g[1]), std::fabs(g[2])});
    for (int i = 0; i < 3; ++i) out[i] = big > 0.0L && std::isfinite(big) ? static_cast<double>(g[i] / big) : 0.0;
    if (!std::isfinite(big)) out[0] = -1.0; // nothing seen where no place is a number
}

// The frame box x_lo..x_hi, y_lo..y_hi cut to what the clipping window
// grown by margin shows (and, on a 3D plane, to what lies in front of the
// eye): the five forms into p->form, the band into p->band (a band beyond
// the box when nothing shows).
void sight_of_box(const PlotState *s, const VxHatchFrame &f, double x_lo, double x_hi, double y_lo, double y_hi,
                  double margin, double beyond, VxPlaneSight *p)
{
    const PlaceForms places = frame_places(s, f);
    VxConvex box = VxConvex::box(x_lo, y_lo, x_hi, y_hi);
    // In front of the eye: W at least a trillionth of its size over the
    // box, where the page point is a finite ratio.
    long double w_size = 0.0L;
    for (int i = 0; i < 4; ++i)
        w_size = std::max(w_size, std::fabs(places.h0[2] + box.x[i] * places.hx[2] + box.y[i] * places.hy[2]));
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    // As forms on h, each >= 0 where seen: W - w_min, X - (x1 - margin) W, ...
    double sides[5][3];
    vx_shown_sides(x1 - margin, y1 - margin, x2 + margin, y2 + margin, sides);
    for (int k = 0; k < 5; ++k) {
        double *form = p->form[k];
        if (k == 0) {
            long double g[3] = {places.h0[2] - 1e-12L * w_size, places.hx[2], places.hy[2]};
            const long double big = std::max({std::fabs(g[0]), std::fabs(g[1]), std::fabs(g[2])});
            for (int i = 0; i < 3; ++i) form[i] = big > 0.0L ? static_cast<double>(g[i] / big) : 0.0;
        } else {
            frame_form(places, sides[k], form);
        }
        box.keep(form[0], form[1], form[2]);
    }
    if (box.n == 0 || !(w_size > 0.0L)) {
        p->band.lo = p->band.hi = y_hi + beyond;
        return;
    }
    double left, right;
    box.bounds(&left, &p->band.lo, &right, &p->band.hi);
}

} // namespace

VxHatchFrame vx_pattern_frame(const PlotState *s)
{
    return {s->pattern_fill_rotated != 0, s->pattern_sin, s->pattern_cos, static_cast<double>(s->origin_x),
            static_cast<double>(s->origin_y)};
}

void vx_frame_point(const VxHatchFrame &f, double x, double e, double *px, double *py)
{
    double u[1] = {x}, v[1] = {e};
    if (f.turned) trfro2(u, v, 1, -f.sin, f.cos);
    *px = u[0] + f.ox;
    *py = v[0] + f.oy;
}

bool vx_visible_band(const PlotState *s, const VxHatchFrame &f, double spacing, VxScanBand *band)
{
    if (s->plot3d_plane_state == 1) return false;
    // The page place of the frame point (x, e) is c + A (x, e): the corners
    // of the window taken back through A, in long double so that factors
    // near the largest double neither overflow nor lose the window.
    const PlaceForms p = frame_places(s, f);
    const long double a = p.hx[0], b = p.hy[0], c = p.hx[1], d = p.hy[1];
    const long double det = a * d - b * c;
    const long double size = std::max({std::fabs(a * d), std::fabs(b * c)});
    // A transformation that collapses the lines onto one line of the page
    // has no inverse: every line may show, and they crowd there.
    if (!(std::fabs(det) > 1e-12L * size) || !std::isfinite(det)) return false;
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double margin = std::fabs(s->line_width) + spacing + 1.0;
    const double cx[4] = {x1 - margin, x2 + margin, x2 + margin, x1 - margin};
    const double cy[4] = {y1 - margin, y1 - margin, y2 + margin, y2 + margin};
    long double lo = HUGE_VALL, hi = -HUGE_VALL;
    for (int i = 0; i < 4; ++i) {
        const long double u = cx[i] - p.h0[0], v = cy[i] - p.h0[1];
        const long double e = (a * v - c * u) / det;
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    if (!(lo <= hi)) return false;
    band->lo = static_cast<double>(std::max(lo, static_cast<long double>(-HUGE_VAL)));
    band->hi = static_cast<double>(std::min(hi, static_cast<long double>(HUGE_VAL)));
    return true;
}

void vx_plane_sight(const PlotState *s, const VxHatchFrame &f, double x_lo, double x_hi, double y_lo, double y_hi,
                    double spacing, VxPlaneSight *p)
{
    // dlinef's turn back into plot coordinates: the frame's origin and axes
    // on the page.
    const double ax = f.turned ? f.cos : 1.0, ay = -(f.turned ? f.sin : 0.0);
    const double origin[3] = {f.ox, f.oy, 1.0};
    const double along[3] = {ax, ay, 0.0}, across[3] = {-ay, ax, 0.0};
    vx_page_place(s, origin, p->h0);
    vx_page_place(s, along, p->hx);
    vx_page_place(s, across, p->hy);
    sight_cross3(p->h0, p->hx, p->l0);
    sight_cross3(p->hy, p->hx, p->l1);
    p->x_lo = x_lo;
    p->x_hi = x_hi;
    sight_of_box(s, f, x_lo, x_hi, y_lo - spacing, y_hi + spacing, std::fabs(s->line_width) + 1.0, 2.0 * spacing, p);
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
    const DeviceOps *ops = vx_ops(s);
    double line = vx_grain(ops), pen = 0.0;
    int cap = 0;
    if (ops->stroke_pen != nullptr && ops->stroke_pen(s, &pen, &cap) && std::isfinite(pen))
        line = std::max(line, 2.0 * pen);
    const double apart = line / r;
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
    // The page length of line y's form.
    double form_length(double y) const { return std::hypot(p.l0[0] + y * p.l1[0], p.l0[1] + y * p.l1[1]); }
    bool within(double k, double d) const { return k * spacing * m <= d * form_length(e + k * spacing); }
    double gap(double k) const { return k * spacing * m / form_length(e + k * spacing); }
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

double vx_plane_gap(const VxPlaneSight &p, double e, double t1, double t2, double spacing, double lines)
{
    const double g = PlaneCrowding(p, e, t1, t2, spacing).gap(lines);
    return std::isfinite(g) ? g : HUGE_VAL;
}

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

double vx_plane_spread(const VxPlaneSight &p)
{
    // The spread of the lines at a frame point of line e: the page distance
    // to the next line per frame unit, |l1 . h| / (W |L(e)|). Along a line
    // it is a ratio of linear functions, largest at an end of what shows;
    // across the lines it is sampled finely over the band.
    constexpr int kSamples = 512;
    if (!(p.band.lo <= p.band.hi) || !std::isfinite(p.band.lo) || !std::isfinite(p.band.hi)) return 0.0;
    double most = 0.0;
    for (int i = 0; i <= kSamples; ++i) {
        const double e = p.band.lo + (p.band.hi - p.band.lo) * (i / static_cast<double>(kSamples));
        double t1, t2;
        if (!vx_plane_slice(p, e, &t1, &t2)) continue;
        const PlaneCrowding c(p, e, t1, t2, 1.0);
        const double spread = c.m / c.form_length(e);
        if (std::isfinite(spread)) most = std::max(most, spread);
    }
    return most;
}

double vx_flat_gap(const PlotState *s, const VxHatchFrame &f, double spacing)
{
    if (s->coord_transform_on != 1) return spacing;
    // The area of the parallelogram of the along and the across step on
    // the page over the length of the along step.
    const double *m = s->coord_transform_matrix;
    const long double ax = f.turned ? f.cos : 1.0, ay = -(f.turned ? f.sin : 0.0);
    const long double det = static_cast<long double>(m[0]) * m[4] - static_cast<long double>(m[1]) * m[3];
    const long double along = std::hypot(m[0] * ax + m[1] * ay, m[3] * ax + m[4] * ay);
    const long double gap = spacing * std::fabs(det) / along;
    return std::isfinite(gap) ? static_cast<double>(gap) : (det == 0.0L ? 0.0 : HUGE_VAL);
}

bool vx_flat_crowded(const PlotState *s, const VxHatchFrame &f, double spacing, double device)
{
    return device > 0.0 && vx_flat_gap(s, f, spacing) * kCrowdedLines <= device; // gap 0: every line on one
}

bool vx_flat_dashes_unseen(const PlotState *s, const VxHatchFrame &f)
{
    return vx_dashes_unseen(s, f.turned ? f.cos : 1.0, -(f.turned ? f.sin : 0.0));
}

bool vx_flat_gaps_painted(const PlotState *s, const VxHatchFrame &f)
{
    const DeviceOps *ops = vx_ops(s);
    double pen = 0.0;
    int cap = 0;
    VxDashMarks m;
    // Marks of colours of their own keep them.
    if (s->line_colour_count > 0 || ops->stroke_pen == nullptr || !ops->stroke_pen(s, &pen, &cap) || cap == 0 ||
        !vx_dash_marks(s, &m) || m.n < 1)
        return false;
    // The widest gap of a period, from the end of each mark to the start of
    // the next (round the period's end).
    double widest = m.from[0] + m.period - m.to[m.n - 1];
    for (int i = 1; i < m.n; ++i) widest = std::max(widest, m.from[i] - m.to[i - 1]);
    // Both in lines of the device along the lines of the fill.
    const double along = vx_device_lines_along(s, f.ox, f.oy, f.turned ? f.cos : 1.0, -(f.turned ? f.sin : 0.0));
    return along > 0.0 && widest * along <= pen / vx_grain(ops);
}

bool vx_frame_circle(const PlotState *s, const VxHatchFrame &f, VxFrameCircle *c)
{
    c->on = false;
    if (s->clip_circle_on != 1 || s->plot3d_plane_state == 1) return false;
    const PlaceForms p = frame_places(s, f);
    for (int i = 0; i < 2; ++i) {
        c->c0[i] = p.h0[i];
        c->a[i] = p.hx[i];
        c->b[i] = p.hy[i];
        c->centre[i] = s->clip_circle[i];
    }
    c->r = s->clip_circle[2];
    const long double det = c->a[0] * c->b[1] - c->b[0] * c->a[1];
    const long double along = std::hypot(c->a[0], c->a[1]);
    if (!(std::fabs(det) > 1e-12L * along * std::hypot(c->b[0], c->b[1])) || !std::isfinite(det) ||
        !(c->r > 0.0L) || !(along > 0.0L))
        return false;
    // A hair inside on the page: far beyond what placing a point of the
    // page in doubles can be off by, far below anything a device shows.
    const long double hair = 1e-9L * c->r + 1e-12L * (std::fabs(c->centre[0]) + std::fabs(c->centre[1]));
    c->inside = hair / along;
    // The leftmost and rightmost points: the circle's points where the
    // frame's x, the first row of the inverse of (a b), is least and most.
    const long double row0[2] = {c->b[1] / det, -c->b[0] / det}, row1[2] = {-c->a[1] / det, c->a[0] / det};
    const long double n0 = std::hypot(row0[0], row0[1]);
    for (int k = 0; k < 2; ++k) {
        const long double sign = k == 0 ? -1.0L : 1.0L;
        const long double px = c->centre[0] + sign * c->r * row0[0] / n0 - c->c0[0];
        const long double py = c->centre[1] + sign * c->r * row0[1] / n0 - c->c0[1];
        c->turns[k] = static_cast<double>(row1[0] * px + row1[1] * py);
    }
    c->on = std::isfinite(c->turns[0]) && std::isfinite(c->turns[1]);
    return c->on;
}

bool vx_circle_chord(const VxFrameCircle &c, double e, double *x1, double *x2)
{
    // |x a + w| <= r with w = c0 + e b - centre: a quadratic in x.
    const long double w[2] = {c.c0[0] + e * c.b[0] - c.centre[0], c.c0[1] + e * c.b[1] - c.centre[1]};
    const long double aa = c.a[0] * c.a[0] + c.a[1] * c.a[1], aw = c.a[0] * w[0] + c.a[1] * w[1];
    const long double ww = w[0] * w[0] + w[1] * w[1];
    const long double disc = aw * aw - aa * (ww - c.r * c.r);
    if (!(disc >= 0.0L)) return false;
    const long double root = std::sqrt(disc);
    const long double lo = (-aw - root) / aa + c.inside, hi = (-aw + root) / aa - c.inside;
    if (!(lo <= hi)) return false;
    *x1 = static_cast<double>(lo);
    *x2 = static_cast<double>(hi);
    return true;
}

double vx_circle_event(const VxFrameCircle &c, double e, double xv, double yv, double xw, double yw)
{
    double event = HUGE_VAL;
    for (const double t : c.turns)
        if (t > e) event = std::min(event, t);
    // The edge on the page: p + t q, t in 0..1, meets the circle where
    // |p + t q - centre| = r.
    const long double p[2] = {c.c0[0] + xv * c.a[0] + yv * c.b[0] - c.centre[0],
                              c.c0[1] + xv * c.a[1] + yv * c.b[1] - c.centre[1]};
    const long double q[2] = {(xw - xv) * c.a[0] + (yw - yv) * c.b[0], (xw - xv) * c.a[1] + (yw - yv) * c.b[1]};
    const long double qq = q[0] * q[0] + q[1] * q[1], pq = p[0] * q[0] + p[1] * q[1];
    const long double disc = pq * pq - qq * (p[0] * p[0] + p[1] * p[1] - c.r * c.r);
    if (!(qq > 0.0L) || !(disc >= 0.0L)) return event;
    const long double root = std::sqrt(disc);
    for (const long double t : {(-pq - root) / qq, (-pq + root) / qq}) {
        const double at = static_cast<double>(yv + t * (yw - yv));
        if (t >= 0.0L && t <= 1.0L && at > e) event = std::min(event, at);
    }
    return event;
}

namespace {

// The device point of the frame point (x, e): what the line pipeline does
// to it, in device units.
void sight_device_point(const PlotState *s, const VxHatchFrame &f, double x, double e, double *u, double *v)
{
    double px, py;
    vx_frame_point(f, x, e, &px, &py);
    if (s->plot3d_plane_state == 1) qqprj3d(s, &px, &py);
    if (s->coord_transform_on == 1) btrf01(s, &px, &py);
    vx_map_point(s, vx_ops(s)->mapping, px, py, u, v);
}

} // namespace

VxDeviceAcross vx_device_across(const PlotState *s, const VxHatchFrame &f, double x0, double x1, double e)
{
    VxDeviceAcross a{0.0, 0.0, 0.0};
    double u0, v0, u1, v1;
    sight_device_point(s, f, x0, e, &u0, &v0);
    sight_device_point(s, f, x1, e, &u1, &v1);
    const double du = u1 - u0, dv = v1 - v0, d = std::hypot(du, dv);
    const DeviceOps *ops = vx_ops(s);
    if (!(d > 0.0) || !std::isfinite(d)) return a;
    // Counted as the device steps from line to line: along its columns
    // for a line that runs more along the rows (the place where the line
    // crosses the column u = 0), else along its rows.
    const double major = std::fabs(du) >= std::fabs(dv) ? du : -dv;
    a.nx = -dv / major;
    a.ny = du / major;
    // Rows a line of the device wide where the device's picture is its
    // pixels; where a viewer renders finer, lines within half a pen of each
    // other overlap, and a row is as wide where that is wider.
    a.line = vx_grain(ops);
    double pen = 0.0;
    int cap = 0;
    if (ops->finer && ops->stroke_pen != nullptr && ops->stroke_pen(s, &pen, &cap) && std::isfinite(pen))
        a.line = std::max(a.line, pen / 2.0);
    return a;
}

double vx_device_row(const PlotState *s, const VxHatchFrame &f, const VxDeviceAcross &a, double x, double e)
{
    double u, v;
    sight_device_point(s, f, x, e, &u, &v);
    return device_grid(a.nx * u + a.ny * v, a.line);
}

double vx_frame_device_lines(const PlotState *s, const VxHatchFrame &f, double t, double e)
{
    double px, py;
    vx_frame_point(f, t, e, &px, &py);
    return vx_device_lines_along(s, px, py, f.turned ? f.cos : 1.0, -(f.turned ? f.sin : 0.0));
}

int vx_piece_on_device(const PlotState *s, double x0, double y0, double x1, double y1, double line, double at[4])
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
    for (int j = 0; j < 2; ++j) {
        double u, v;
        vx_map_point(s, ops->mapping, px[j], py[j], &u, &v);
        at[2 * j] = device_grid(u, line);
        at[2 * j + 1] = device_grid(v, line);
    }
    return 4;
}
