// Arrows in a 3D axis system: qqvec3, vectr3 (one arrow between absolute
// points), vecf3d and vecmat3d (vector fields at scattered points and on a
// grid) and field3d (arrows between given point pairs).
#include "plot3d/vectors3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "charts/axes.h"
#include "charts/colour_bar.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/vectors.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/solids.h"
#include "plot3d/zbuffer.h"

namespace {

constexpr int kFieldMode = 1;
constexpr double kTiny = 1e-35;
constexpr int kConeAround = 10, kConeAlong = 5;

double distance3(const double *a, const double *b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void shaft3d(PlotState *s, const double *a, const double *b)
{
    KeepCurrentColour keep(s);
    qqst3d(s, a[0], a[1], a[2]);
    qqcn3d(s, b[0], b[1], b[2]);
}

// The shaded cone of a -2 head: a pike of 10 segments around and 5 along
// from the base circle of radius r around base to the apex at tip, in the
// vector colour when one is set, with the sides of an open surface.
void cone_head(PlotState *s, const double *base, const double *tip, double r)
{
    KeepCurrentColour keep(s);
    if (s->vector_colour >= 0) qqsclr(s, s->vector_colour);
    // Lit solids take the colour of their material. A colour chosen for
    // the vectors (vecclr, or their length) becomes the material of the
    // head for the while, or lit heads would all come out alike, the
    // shafts coloured and the cones grey.
    double front[3], back[3];
    std::copy_n(s->light_material_diffuse, 3, front);
    std::copy_n(s->light_material_diffuse_back, 3, back);
    const bool tinted = s->light_on != 0 && s->vector_colour != -1;
    if (tinted) {
        double *f = s->light_material_diffuse;
        qqgrgb(s, s->colour_current, &f[0], &f[1], &f[2]);
        std::copy_n(f, 3, s->light_material_diffuse_back);
    }
    // The head stays on its shaft: rot3d turns solids about their own
    // middle, which would point the cone away from the line it ends.
    uint8_t *on = s->view3d_rotation_on;
    const uint8_t rotation[3] = {on[0], on[1], on[2]};
    on[0] = on[1] = on[2] = 0;
    solid_frame(s, SolidSurface::Open, false, [&](int side) {
        qqtube3d(s, base[0], base[1], base[2], tip[0], tip[1], tip[2], r, kConeAround, kConeAlong, 1, side);
    });
    for (int k = 0; k < 3; ++k) on[k] = rotation[k];
    if (tinted) {
        std::copy_n(front, 3, s->light_material_diffuse);
        std::copy_n(back, 3, s->light_material_diffuse_back);
    }
}

void cone_arrow(PlotState *s, const double *a, const double *b, int mode)
{
    if (mode != 2 && 1 - s->vector_head_length > kTiny) shaft3d(s, a, b);
    if (s->vector_head_angle == 0 || !(s->vector_head_length > kTiny)) return;
    const double d = distance3(a, b);
    const double len = (mode == 2 ? s->obj3d_symbol_size : s->vector_head_length * d) * s->vector_head_size;
    const double r = std::tan(s->vector_head_angle * s->coord_deg_to_rad) * len;
    if (!(r >= kTiny) || !(d >= kTiny)) return;
    double base[3];
    for (int k = 0; k < 3; ++k) base[k] = b[k] + (a[k] - b[k]) * len / d;
    cone_head(s, base, b, r);
}

// A 3D shaft with a 2D head drawn by qqvec on the projected end points.
void headed_arrow(PlotState *s, const double *a, const double *b, int ivec, int mode)
{
    bool shaft_done = false;
    if (s->plot3d_clip_mode != kClipNone) {
        int cx, cy, cz;
        const bool start_out = chkvl3(s, a[0], a[1], a[2], &cx, &cy, &cz) != 0;
        const bool tip_out = chkvl3(s, b[0], b[1], b[2], &cx, &cy, &cz) != 0;
        if (start_out || tip_out) {
            if (mode != 2) shaft3d(s, a, b);
            if (tip_out) return;
            shaft_done = true;
        }
    }
    double x1, y1, x2, y2;
    project_abs3d(s, a[0], a[1], a[2], &x1, &y1);
    project_abs3d(s, b[0], b[1], b[2], &x2, &y2);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const int internal = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    qqvec(s, x1, y1, x2, y2, ivec, mode, shaft_done);
    s->coord_internal_flag = internal;
}

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

bool in_true_range(const PlotState *s, double x, double y, double z)
{
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= s->axis3d_true_range[k][0] && p[k] <= s->axis3d_true_range[k][1])) return false;
    return true;
}

// ---- The closest pair of points ---------------------------------------------------------

using Point3 = std::array<double, 3>;

double squared(const Point3 &a, const Point3 &b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// 21 bits of each coordinate of t (0..1) interleaved: points close in
// space mostly lie close in this order.
uint64_t morton(const double *t)
{
    uint64_t code = 0;
    uint32_t q[3];
    for (int k = 0; k < 3; ++k) q[k] = static_cast<uint32_t>(std::min(std::max(t[k], 0.0), 1.0) * 2097151.0);
    for (int bit = 20; bit >= 0; --bit)
        for (int k = 0; k < 3; ++k) code = code << 1 | ((q[k] >> bit) & 1u);
    return code;
}

double all_pairs(const std::vector<Point3> &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            const double d = squared(p[i], p[j]);
            if (d > kTiny && d < best) best = d;
        }
    return best;
}

// The smallest squared distance above 1e-35 between two of the points,
// infinity when there is none. Neighbours in the Morton order give an upper
// bound b of the closest distance; every pair within b then lies in
// neighbouring cells of a grid of cell size b.
double closest_squared(std::vector<Point3> p)
{
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 2) return std::numeric_limits<double>::infinity();
    Point3 lo = p[0], hi = p[0];
    for (const Point3 &q : p)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    std::vector<std::pair<uint64_t, uint32_t>> order(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        double t[3];
        for (int k = 0; k < 3; ++k) t[k] = hi[k] > lo[k] ? (p[i][k] - lo[k]) / (hi[k] - lo[k]) : 0.0;
        order[i] = {morton(t), static_cast<uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
    double bound = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < order.size(); ++i) {
        const double d = squared(p[order[i - 1].second], p[order[i].second]);
        if (d > kTiny && d < bound) bound = d;
    }
    const double cell = std::sqrt(bound);
    double span = 0;
    for (int k = 0; k < 3; ++k) span = std::max(span, (hi[k] - lo[k]) / cell);
    if (!std::isfinite(span) || span > 1e18) return all_pairs(p);
    using Key = std::array<int64_t, 3>;
    std::vector<std::pair<Key, uint32_t>> cells(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        Key key;
        for (int k = 0; k < 3; ++k) key[k] = static_cast<int64_t>(std::floor((p[i][k] - lo[k]) / cell));
        cells[i] = {key, static_cast<uint32_t>(i)};
    }
    std::sort(cells.begin(), cells.end());
    double best = bound;
    for (const auto &c : cells) {
        const Point3 &a = p[c.second];
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const Key key{c.first[0] + dx, c.first[1] + dy, c.first[2] + dz};
                    auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(key, uint32_t{0}));
                    for (; it != cells.end() && it->first == key; ++it) {
                        if (it->second <= c.second) continue;
                        const double d = squared(a, p[it->second]);
                        if (d > kTiny && d < best) best = d;
                    }
                }
    }
    return best;
}

// ---- Fields of arrows --------------------------------------------------------------------

// One arrow of a field in user coordinates: from a to b, with the length
// that picks its colour.
struct FieldArrow {
    double a[3], b[3];
    double length;
};

PlotState *field_guard(const char *routine, int ivec)
{
    PlotState *s = jqqlev(3, 3, routine);
    if (s == nullptr || jqqval(s, ivec, -2, 9999) != 0) return nullptr;
    if (s->axis_system_type != kAxisSystem3d) {
        warnin(s, Warning::Graf3dConfusion);
        return nullptr;
    }
    return s;
}

// The arrows in the hidden-surface frame of shaded arrows, in the colour of
// their length under vecclr(-2), as field arrows.
void draw_field(PlotState *s, const std::vector<FieldArrow> &arrows, int ivec)
{
    if (qqini3d(s, -1) != 0) return;
    ShadedArrows frame;
    if (ivec == -2 && !shaded_arrows_begin(s, &frame)) return;
    const bool by_length = s->vector_colour == -2;
    if (by_length) {
        if (s->shade_zscale_on == 1) {
            setzpa(s, s->shade_z_range[0], s->shade_z_range[1]);
        } else {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (const FieldArrow &f : arrows) {
                if (std::isnan(f.length)) continue;
                lo = std::min(lo, f.length);
                hi = std::max(hi, f.length);
            }
            if (lo <= hi) setzpa(s, lo, hi);
        }
    }
    {
        KeepCurrentColour keep(s);
        for (const FieldArrow &f : arrows) {
            double a[3], b[3];
            qqpos3(s, f.a[0], f.a[1], f.a[2], &a[0], &a[1], &a[2]);
            qqpos3(s, f.b[0], f.b[1], f.b[2], &b[0], &b[1], &b[2]);
            if (!finite3(a[0], a[1], a[2]) || !finite3(b[0], b[1], b[2])) continue;
            if (by_length) qqsclr(s, jqqclr(s, f.length));
            qqvec3(s, a[0], a[1], a[2], b[0], b[1], b[2], ivec, kFieldMode);
        }
    }
    shaded_arrows_end(s, frame);
}

// Vectors (u, v, w) standing at the points (x, y, z), scaled by the fixed
// or the automatic length scale; points or vectors that are not finite
// are left out.
void vector_field(PlotState *s, const double *u, const double *v, const double *w, const double *x, const double *y,
                  const double *z, long n, int ivec)
{
    try {
        const double b = vector_scale3d(s, u, v, w, x, y, z, n);
        std::vector<FieldArrow> arrows;
        arrows.reserve(static_cast<std::size_t>(n));
        for (long k = 0; k < n; ++k) {
            if (!finite3(x[k], y[k], z[k]) || !finite3(u[k], v[k], w[k])) continue;
            arrows.push_back({{x[k], y[k], z[k]},
                              {x[k] + b * u[k], y[k] + b * v[k], z[k] + b * w[k]},
                              std::sqrt(u[k] * u[k] + v[k] * v[k] + w[k] * w[k])});
        }
        draw_field(s, arrows, ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

} // namespace

void qqvec3(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, int ivec, int mode)
{
    const bool transformed = s->plot3d_user_matrix_on == 1;
    if (transformed) {
        apply_user_matrix(s, &x1, &y1, &z1);
        apply_user_matrix(s, &x2, &y2, &z2);
        s->plot3d_user_matrix_on = 0;
    }
    const double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
    if (ivec == -2) cone_arrow(s, a, b, mode);
    else headed_arrow(s, a, b, ivec, mode);
    if (transformed) s->plot3d_user_matrix_on = 1;
}

bool shaded_arrows_begin(PlotState *s, ShadedArrows *f)
{
    int status = 0;
    if (s->shade_surface_mode == 1) {
        if (!vx_ops(s)->pixel_pictures) {
            warnin(s, Warning::IncompatibleFormat);
            return false;
        }
        return zbuffer_for_drawing(s, &f->own_zbuffer);
    }
    if (s->zbuf_active == 1 || s->image_mode_on == 1 || s->depth_sort_active == 1 || s->surface_mesh_mode >= 3)
        return true;
    qqzdbf(s, 0, 0, &status);
    if (status != 0) return false;
    f->own_depth_sort = true;
    return true;
}

void shaded_arrows_end(PlotState *s, const ShadedArrows &f)
{
    int status = 0;
    if (f.own_zbuffer) qqzzbf(s, 1, &status);
    if (f.own_depth_sort) qqzdbf(s, 1, 0, &status);
}

double vector_scale3d(const PlotState *s, const double *u, const double *v, const double *w, const double *x,
                      const double *y, const double *z, long n)
{
    if (s->vector_length_scale > kTiny) return s->vector_length_scale;
    std::vector<Point3> points;
    double longest = 0;
    for (long k = 0; k < n; ++k) {
        if (!finite3(x[k], y[k], z[k]) || !in_true_range(s, x[k], y[k], z[k])) continue;
        points.push_back({x[k], y[k], z[k]});
        const double l = u[k] * u[k] + v[k] * v[k] + w[k] * w[k];
        if (l > longest) longest = l;
    }
    const double m = closest_squared(std::move(points));
    if (!(std::sqrt(longest) > kTiny) || !std::isfinite(m)) return 1.0;
    return std::sqrt(m) / std::sqrt(longest);
}

extern "C" {

VXL_API void vectr3(double x1, double y1, double z1, double x2, double y2, double z2, int ivec)
{
    PlotState *s = jqqlev(3, 3, "vectr3");
    if (s == nullptr || jqqval(s, ivec, -2, 9999) != 0) return;
    if (qqini3d(s, -1) != 0) return;
    // A shaded cone needs the hidden-surface set-up of a field's cones.
    ShadedArrows frame;
    if (ivec == -2 && !shaded_arrows_begin(s, &frame)) return;
    qqvec3(s, x1, y1, z1, x2, y2, z2, ivec, 0);
    shaded_arrows_end(s, frame);
}

VXL_API void vecf3d(const double *u, const double *v, const double *w, const double *xp, const double *yp,
                    const double *zp, int n, int ivec)
{
    PlotState *s = field_guard("vecf3d", ivec);
    if (s == nullptr) return;
    if (n < 1) return warni1(s, Warning::BadParameter, n);
    if (jqqlg3(s, xp, yp, zp, n) != 0) return;
    chksc3(s, xp, yp, zp, n);
    vector_field(s, u, v, w, xp, yp, zp, n, ivec);
}

VXL_API void vecmat3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xp,
                      const double *yp, const double *zp, int ivec)
{
    PlotState *s = field_guard("vecmat3d", ivec);
    if (s == nullptr) return;
    for (const int c : {nx, ny, nz})
        if (c < 1) return warni1(s, Warning::BadParameter, c);
    if (jqqlgx(s, xp, nx, 1) != 0 || jqqlgx(s, yp, ny, 2) != 0 || jqqlgx(s, zp, nz, 3) != 0) return;
    try {
        const std::size_t total = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * nz;
        std::vector<double> x(total), y(total), z(total);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k) {
                    const std::size_t m = (static_cast<std::size_t>(i) * ny + j) * nz + k;
                    x[m] = xp[i];
                    y[m] = yp[j];
                    z[m] = zp[k];
                }
        vector_field(s, u, v, w, x.data(), y.data(), z.data(), static_cast<long>(total), ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

VXL_API void field3d(const double *x1, const double *y1, const double *z1, const double *x2, const double *y2,
                     const double *z2, int n, int ivec)
{
    PlotState *s = field_guard("field3d", ivec);
    if (s == nullptr) return;
    if (n < 1) return warni1(s, Warning::BadParameter, n);
    try {
        std::vector<FieldArrow> arrows;
        for (int k = 0; k < n; ++k) {
            const double xs[2] = {x1[k], x2[k]}, ys[2] = {y1[k], y2[k]}, zs[2] = {z1[k], z2[k]};
            if (jqqlg3(s, xs, ys, zs, 2) != 0) continue;
            chksc3(s, xs, ys, zs, 2);
            const double dx = x2[k] - x1[k], dy = y2[k] - y1[k], dz = z2[k] - z1[k];
            arrows.push_back({{x1[k], y1[k], z1[k]}, {x2[k], y2[k], z2[k]}, std::sqrt(dx * dx + dy * dy + dz * dz)});
        }
        draw_field(s, arrows, ivec);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

} // extern "C"
