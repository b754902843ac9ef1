// What crowded strokes paint together, as polygons: on a device whose
// viewers render finer than its units, lines closer than its pen is wide
// paint one band, which a polygon of the device fills exactly at every
// resolution where a few of the lines, drawn for them, would leave gaps.
//
// The pieces of the lines of a stretch end on two edges, so between two
// lines a and b they sweep the trapezoid of their ends on a and on b. Each
// stroke is its piece, cut by the clipping window, grown by the pen: the
// union of the strokes is the trapezoid cut by the window and grown by the
// pen, which is the convex hull of the pen placed at each of its corners
// (the sum of two convex sets). A 3D plane cuts the trapezoid to what it
// shows, a convex part that its projection keeps convex.
#include <algorithm>
#include <cmath>

#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/hatch_engine.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"

namespace {

// Points of the hull of a band: its corners (VxConvex), each grown by a
// round pen of sixteen points.
constexpr int kMostCorners = 16;
constexpr int kPenPoints = 16;
constexpr int kMostPoints = kMostCorners * kPenPoints + 8;

struct Polygon {
    double x[kMostPoints], y[kMostPoints];
    int n = 0;
};

// The convex hull of the points (monotone chain), counter-clockwise in
// place.
void hull(Polygon &p)
{
    int idx[kMostPoints];
    for (int i = 0; i < p.n; ++i) idx[i] = i;
    std::sort(idx, idx + p.n, [&](int a, int b) { return p.x[a] < p.x[b] || (p.x[a] == p.x[b] && p.y[a] < p.y[b]); });
    const auto cross = [&](int o, int a, int b) {
        return (p.x[a] - p.x[o]) * (p.y[b] - p.y[o]) - (p.y[a] - p.y[o]) * (p.x[b] - p.x[o]);
    };
    int h[2 * kMostPoints];
    int k = 0;
    for (int i = 0; i < p.n; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], idx[i]) <= 0.0) --k;
        h[k++] = idx[i];
    }
    for (int i = p.n - 2, low = k + 1; i >= 0; --i) {
        while (k >= low && cross(h[k - 2], h[k - 1], idx[i]) <= 0.0) --k;
        h[k++] = idx[i];
    }
    Polygon out;
    for (int i = 0; i + 1 < k && out.n < kMostPoints; ++i) {
        out.x[out.n] = p.x[h[i]];
        out.y[out.n++] = p.y[h[i]];
    }
    p = out;
}

// The page place (plot coordinates with the origin) of the frame point
// (x, e): what the line pipeline does to it before the clipping.
void page_point(const VxHatchFill &f, double x, double e, double *px, double *py)
{
    vx_frame_point(f.frame, x, e, px, py);
    if (f.s->plot3d_plane_state == 1) qqprj3d(f.s, px, py);
    if (f.s->coord_transform_on == 1) btrf01(f.s, px, py);
}

// The pen placed at the page point (px, py) of a stroke running along the
// unit direction (ux, uy): its outline's points into out.
void add_pen(double px, double py, double ux, double uy, const VxPen &pen, Polygon &out)
{
    const double half = pen.width / 2.0, nx = -uy, ny = ux;
    const auto put = [&](double a, double b) {
        if (out.n < kMostPoints) {
            out.x[out.n] = px + a * ux + b * nx;
            out.y[out.n++] = py + a * uy + b * ny;
        }
    };
    switch (pen.cap) {
    case 1: // round: the pen is a disc
        for (int i = 0; i < kPenPoints; ++i) {
            const double a = 2.0 * M_PI * i / kPenPoints;
            put(half * std::cos(a), half * std::sin(a));
        }
        break;
    case 2: // projecting: a square along the line
        for (const double a : {-half, half})
            for (const double b : {-half, half}) put(a, b);
        break;
    default: // butt: the ends stop at the piece, the stroke is a segment across
        put(0.0, -half);
        put(0.0, half);
        break;
    }
}

// The unit direction on the page of the scan line at the frame point
// (x, e), from the page places of it and of a point `reach` along the line;
// false where they are no numbers.
bool page_direction(const VxHatchFill &f, double x, double e, double reach, double *ux, double *uy)
{
    double px, py, qx, qy;
    page_point(f, x, e, &px, &py);
    page_point(f, x + reach, e, &qx, &qy);
    const double d = std::hypot(qx - px, qy - py);
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    *ux = (qx - px) / d;
    *uy = (qy - py) / d;
    return true;
}

} // namespace

bool vx_device_pen(const PlotState *s, VxPen *pen)
{
    const DeviceOps *ops = vx_ops(s);
    double width = 0.0;
    int cap = 0;
    if (ops->stroke_pen == nullptr || !ops->stroke_pen(s, &width, &cap)) return false;
    const double r = s->dev_resolution;
    pen->width = r > 0.0 ? width / r : 0.0;
    pen->cap = cap;
    return std::isfinite(pen->width) && pen->width > 0.0;
}

bool vx_band_piece(const VxHatchFill &f, double ea, double lo_a, double hi_a, double eb, double lo_b, double hi_b,
                   const VxPen &pen)
{
    PlotState *s = f.s;
    const DeviceOps *ops = vx_ops(s);
    VxConvex trapezoid{{lo_a, hi_a, hi_b, lo_b}, {ea, ea, eb, eb}, 4};
    if (f.plane != nullptr)
        for (const auto &form : f.plane->form) trapezoid.keep(form[0], form[1], form[2]);
    if (trapezoid.n == 0) return true;
    // The directions of the first and the last line on the page (on a 3D
    // plane the lines run towards a vanishing point): each corner takes
    // that of the nearer.
    const double reach = std::max({std::fabs(hi_a - lo_a), std::fabs(hi_b - lo_b), 1.0});
    double ua[2], ub[2];
    if (!page_direction(f, lo_a, ea, reach, &ua[0], &ua[1]) || !page_direction(f, lo_b, eb, reach, &ub[0], &ub[1]))
        return false;
    // The part of the trapezoid on the page that the clipping window shows:
    // each line is cut there, and its stroke, the pen along it, reaches
    // beyond by its half.
    VxConvex shown = trapezoid;
    for (int c = 0; c < trapezoid.n; ++c) {
        page_point(f, trapezoid.x[c], trapezoid.y[c], &shown.x[c], &shown.y[c]);
        if (!std::isfinite(shown.x[c]) || !std::isfinite(shown.y[c])) return false;
    }
    double x1, y1, x2, y2, sides[5][3];
    clip_bounds(s, &x1, &y1, &x2, &y2);
    vx_shown_sides(x1, y1, x2, y2, sides);
    for (int k = 1; k < 5; ++k) shown.keep(sides[k][2], sides[k][0], sides[k][1]);
    if (shown.n == 0) return true;
    double pa[2], pb[2];
    page_point(f, lo_a, ea, &pa[0], &pa[1]);
    page_point(f, lo_b, eb, &pb[0], &pb[1]);
    Polygon band;
    for (int c = 0; c < shown.n; ++c) {
        const bool nearer_a = std::hypot(shown.x[c] - pa[0], shown.y[c] - pa[1]) <=
                              std::hypot(shown.x[c] - pb[0], shown.y[c] - pb[1]);
        const double *u = nearer_a ? ua : ub;
        add_pen(shown.x[c], shown.y[c], u[0], u[1], pen, band);
    }
    hull(band);
    if (band.n < 3) return true;
    for (int c = 0; c < band.n; ++c) {
        band.x[c] -= s->origin_x;
        band.y[c] -= s->origin_y;
    }
    qqstrk(s);
    if (ops->band == nullptr || !ops->band(s, band.x, band.y, band.n)) return false;
    // The band stands for the strokes of its lines: the end-of-run protocol
    // counts it as one element drawn.
    s->dev_vector_count += 1;
    return true;
}
