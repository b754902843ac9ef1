// Curves in a 3D axis system: curv3d (a polyline with symbols, drawn as
// thin lines or as a shaded tube, with the attribute cycles of the 2D
// curve), crvt3d (a tube whose radius and colour change from point to
// point), curv4d (3D symbols coloured by a fourth value) and the tube
// builder they share.
#include "plot3d/curves3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "charts/colour_bar.h"
#include "charts/curves.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/symbols.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/solids.h"

namespace {

constexpr int kLinearInterpolation = 0;
constexpr int kFewestFacets = 8;
constexpr int kMostFacets = 40;
// mshcrv takes any count; beyond a facet per tenth of a degree a tube
// looks no rounder, and a count near the largest int would keep a call
// busy for hours.
constexpr int kFacetLimit = 3600;
// A joint turning the curve by more than this (its cosine) is not mitred:
// the mitre would reach more than four radii beyond the joint, and a curve
// that turns back on itself would grow a spike. Both segments end square.
constexpr double kSharpestMitre = -0.875;

struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double k, V a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(V a) { return std::sqrt(dot(a, a)); }

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
bool finite(V a) { return finite3(a.x, a.y, a.z); }

// The directions across (u, v) and along (d) one segment of a tube; the
// generator at angle a runs at cos(a) u + sin(a) v from the axis.
struct Frame {
    V u, v, d;
};

// The frame of the first segment of a tube, as every tube of the library
// starts its angles.
Frame first_frame(V a, V b, double len)
{
    double m[3][4];
    qqtrfm3d(a.x, a.y, a.z, b.x, b.y, b.z, len, m);
    Frame f;
    f.d = (1 / len) * (b - a);
    const V u{m[0][0], m[1][0], m[2][0]};
    const V w = u - dot(u, f.d) * f.d;
    f.u = (1 / norm(w)) * w;
    f.v = cross(f.d, f.u);
    return f;
}

// The frame of the next segment along the direction d: the previous one
// turned by the smallest rotation that takes its axis to d. Generators of
// the same angle then meet in the plane that bisects the joint; frames
// chosen for each segment alone may twist against each other, and the
// joint would pair generators from different sides of the tube.
Frame carried_frame(const Frame &f, V d)
{
    const double c = dot(f.d, d);
    const V axis = cross(f.d, d);
    const double sn = norm(axis);
    V u = f.u;
    if (sn > 1e-12) {
        const V k = (1 / sn) * axis;
        u = c * f.u + sn * cross(k, f.u) + (dot(k, f.u) * (1 - c)) * k;
    }
    // A reversal turns the frame half round about u: u stays, v flips.
    const V w = u - dot(u, d) * d;
    const double l = norm(w);
    Frame g;
    g.d = d;
    g.u = l > 1e-12 ? (1 / l) * w : f.u;
    g.v = cross(d, g.u);
    return g;
}

// Facets around a tube of nr radii.
int tube_facets(const PlotState *s, const double *r, int nr)
{
    if (s->obj3d_tube_mesh_lines != 0) return std::min(s->obj3d_tube_mesh_lines, kFacetLimit);
    double largest = 0;
    for (int i = 0; i < nr; ++i)
        if (std::isfinite(r[i])) largest = std::max(largest, std::fabs(r[i]));
    const double k = std::floor(200 * largest);
    return static_cast<int>(std::clamp(k, static_cast<double>(kFewestFacets), static_cast<double>(kMostFacets)));
}

// The points of one call in absolute coordinates (before the user
// transformation), with the tests that break a tube.
struct TubePath {
    PlotState *s;
    const double *x, *y, *z;
    int n;
    std::vector<V> a;

    // The segment from point i - 1 to i cannot be drawn, and the tube
    // ends on both sides of it: a point is not finite or a curve gap
    // lies between them.
    bool breaks(int i) const
    {
        return !finite(a[i - 1]) || !finite(a[i]) || jqqgap3(s, x[i - 1], x[i], y[i - 1], y[i], z[i - 1], z[i]) != 0;
    }
    // A segment too short to have a direction leaves no facets.
    bool empty(int i) const { return !(norm(a[i] - a[i - 1]) >= s->coord_epsilon); }
    // The first segment after i that has facets, when the tube runs on to
    // it without a break; -1 otherwise.
    int next_drawn(int i) const
    {
        for (int j = i + 1; j < n; ++j) {
            if (breaks(j)) return -1;
            if (!empty(j)) return j;
        }
        return -1;
    }
};

double radius_at(const double *r, int nr, int n, int i) { return std::fabs(nr == n ? r[i] : r[0]); }

// A corner placed as every object is: the user transformation when it is
// on.
void place(const PlotState *s, V p, double *x, double *y, double *z)
{
    *x = p.x, *y = p.y, *z = p.z;
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, x, y, z);
}

// The hidden-surface frame of solid geometry: smooth shading needs a
// device with a raster picture (warning 40 elsewhere) and draws into a
// z-buffer; flat shading collects into a depth sort when neither a
// z-buffer nor the image mode is active. The sort starts with its default
// room and grows with the tube.
bool solids_begin(PlotState *s, ShadedFrame *f)
{
    if (s->shade_surface_mode == 1 && !vx_ops(s)->pixel_pictures) {
        warnin(s, Warning::IncompatibleFormat);
        return false;
    }
    return hidden_surface_begin(s, 0, f);
}

// The line style that a curve with these cycle settings draws with.
void curve_line_style(PlotState *s, const CurveCycle &c)
{
    if (c.change_line) {
        const int pos = std::clamp(s->curve_cycle_pos, 1, 30) - 1;
        vx_set_line_style(s, std::clamp(s->curve_line_style_cycle[pos], 0, 7));
    } else {
        vx_set_dash_pattern(s, c.saved_dashes, c.saved_count);
        s->line_style = c.saved_style;
    }
}

bool inside_or_unclipped(const PlotState *s, double xa, double ya, double za)
{
    int cx, cy, cz;
    return s->plot3d_clip_mode == kClipNone || chkvl3(s, xa, ya, za, &cx, &cy, &cz) == 0;
}

// The symbols of curv3d at every |step|-th point, in the marker colour
// when one is set, with solid lines.
void curve_symbols3d(PlotState *s, const double *x, const double *y, const double *z, int n, int colour_before)
{
    vx_set_line_style(s, 0);
    const int marker = s->curve_marker_colour;
    if (marker != -1) qqsclr(s, marker);
    const bool solid = s->plot3d_curve_symbols_3d == 1 || s->zbuf_active == 1 || s->image_mode_on == 1;
    const long long stride = std::llabs(static_cast<long long>(s->curve_marker_step));
    for (long long i = 0; i < n; i += stride) {
        if (!finite3(x[i], y[i], z[i])) continue;
        double xa, ya, za;
        qqbas3(s, x[i], y[i], z[i], &xa, &ya, &za);
        if (!finite3(xa, ya, za) || !inside_or_unclipped(s, xa, ya, za)) continue;
        if (solid) {
            // The symbol applies the user transformation itself.
            double xp, yp, zp;
            qqpos3(s, x[i], y[i], z[i], &xp, &yp, &zp);
            qqsym3d(s, s->curve_symbol, xp, yp, zp);
        } else {
            double xp, yp;
            project_abs3d(s, xa, ya, za, &xp, &yp);
            if (std::isfinite(xp) && std::isfinite(yp))
                dsymbl(s, s->curve_symbol, sat_int(xp + 0.5), sat_int(yp + 0.5));
        }
    }
    if (marker != -1) qqsclr(s, colour_before);
}

// Thick 3D lines are parallel strokes, as in the 2D curve.
void curve_lines3d(PlotState *s, const double *x, const double *y, const double *z, int n)
{
    int strokes = sat_int(s->curve_thickness * s->page_unit_factor + 0.5);
    if (strokes < 1) strokes = 1;
    for (int t = 1; t <= strokes; ++t) {
        const int k = t % 2 == 0 ? t / 2 : -(t - 1) / 2;
        s->line_parallel_offset = k / s->page_unit_factor;
        inityp(s);
        polyl3(s, x, y, z, n);
    }
    s->line_parallel_offset = 0.0;
}

void draw_curve3d(PlotState *s, const double *x, const double *y, const double *z, int n)
{
    const bool tubes = s->plot3d_curve_tubes == 1;
    const double radius = s->obj3d_tube_radius;
    const int64_t pattern = s->pattern_current;
    const int colour = s->colour_current;
    ShadedFrame frame;
    if ((tubes || s->plot3d_curve_symbols_3d == 1) && !solids_begin(s, &frame)) return;
    const int saved_check = s->curve_check_points;
    s->coord_internal_flag = 1;
    const CurveCycle cycle = curve_cycle_begin(s);
    chksc3(s, x, y, z, n);
    s->curve_check_points = 0;

    if (s->curve_marker_step != 0) {
        curve_symbols3d(s, x, y, z, n, colour);
        curve_line_style(s, cycle);
    }
    if (s->curve_marker_step >= 0) {
        if (s->curve_interpolation != kLinearInterpolation) warnin(s, Warning::LinearInterpolationNeeded);
        if (tubes)
            solid_frame(s, SolidSurface::Closed, false,
                        [&](int side) { qqcurv3d(s, x, y, z, n, &radius, 1, nullptr, 0, side); });
        else
            curve_lines3d(s, x, y, z, n);
    }

    shaded_end(s, frame);
    curve_cycle_end(s, cycle);
    if (s->colour_current != colour) qqsclr(s, colour);
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
    s->coord_internal_flag = 0;
    s->curve_check_points = saved_check;
}

// The checks every 3D curve routine starts with: level 3, a 3D axis
// system, at least fewest points and its arrays, values on log axes.
PlotState *curve3d_guard(const char *name, int n, int fewest, std::initializer_list<const void *> arrays)
{
    PlotState *s = jqqlev(3, 3, name);
    if (s == nullptr || qqini3d(s, -1) != 0) return nullptr;
    bool given = true;
    for (const void *a : arrays) given = given && a != nullptr;
    if (n < fewest || !given) {
        warni1(s, Warning::BadParameter, n);
        return nullptr;
    }
    return s;
}

// One segment of a tube: its ends a and b, its direction d, the radii
// at its ends and the frame its rings are built on.
struct Segment {
    V a, b, d;
    double r0, r1;
    Frame frame;
};

// The joint of segment i with the next drawn one: each generator of this
// one ends where it comes closest to the generator of the same angle of
// the next, which starts there. False (end unchanged) when no segment
// follows or the bend is too sharp for a mitre.
bool mitre_joint(const TubePath &path, int i, const Segment &seg, const double *r, int nr,
                 const std::vector<double> &cs, const std::vector<double> &sn, std::vector<V> &end)
{
    const int m = path.next_drawn(i);
    if (m <= 0) return false;
    const V p = path.a[m - 1], q = path.a[m];
    const double next_len = norm(q - p);
    const V e = (1 / next_len) * (q - p);
    if (dot(seg.d, e) < kSharpestMitre) return false;
    const Frame &frame = seg.frame;
    const Frame g = carried_frame(frame, e);
    const int n = path.n;
    const double q0 = radius_at(r, nr, n, m - 1), q1 = radius_at(r, nr, n, m);
    const int k = static_cast<int>(cs.size()) - 1;
    for (int j = 0; j <= k; ++j) {
        const V w = cs[j] * frame.u + sn[j] * frame.v, wn = cs[j] * g.u + sn[j] * g.v;
        const V g0 = seg.a + seg.r0 * w, g1 = seg.b + seg.r1 * w, h0 = p + q0 * wn, h1 = q + q1 * wn;
        V c;
        qqcut3d(g0.x, g0.y, g0.z, g1.x, g1.y, g1.z, h0.x, h0.y, h0.z, h1.x, h1.y, h1.z, &c.x, &c.y, &c.z);
        if (finite(c)) end[j] = c;
    }
    return true;
}

// The faces of a segment between its rings start and end, shaded by the
// points of the axis from a to b beside them.
void draw_faces(PlotState *s, SolidPass &pass, V a, V b, const std::vector<V> &start, const std::vector<V> &end)
{
    double ax[2], ay[2], az[2];
    place(s, a, &ax[0], &ay[0], &az[0]);
    place(s, b, &ax[1], &ay[1], &az[1]);
    const double cx[4] = {ax[0], ax[0], ax[1], ax[1]}, cy[4] = {ay[0], ay[0], ay[1], ay[1]},
                 cz[4] = {az[0], az[0], az[1], az[1]};
    const int k = static_cast<int>(start.size()) - 1;
    for (int j = 0; j < k; ++j) {
        const V corner[4] = {start[j], start[j + 1], end[j + 1], end[j]};
        double fx[4], fy[4], fz[4];
        for (int c = 0; c < 4; ++c) place(s, corner[c], &fx[c], &fy[c], &fz[c]);
        pass.face(fx, fy, fz, 4, cx, cy, cz);
    }
}

} // namespace

void qqcurv3d(PlotState *s, const double *x, const double *y, const double *z, int n, const double *r, int nr,
              const int *colour, int nc, int side)
{
    if (n < 2 || r == nullptr || nr < 1) return;
    if (colour == nullptr) nc = 0;
    try {
        const int k = tube_facets(s, r, nr);
        std::vector<double> cs(k + 1), sn(k + 1);
        const double step = 2 * s->coord_pi / k;
        for (int j = 0; j < k; ++j) cs[j] = std::cos(j * step), sn[j] = std::sin(j * step);
        // The last generator is the first: the tube closes exactly.
        cs[k] = cs[0], sn[k] = sn[0];

        TubePath path{s, x, y, z, n, std::vector<V>(n)};
        for (int i = 0; i < n; ++i) {
            double xa = NAN, ya = NAN, za = NAN;
            if (finite3(x[i], y[i], z[i])) qqpos3(s, x[i], y[i], z[i], &xa, &ya, &za);
            path.a[i] = {xa, ya, za};
        }

        const int call_colour = s->colour_current;
        double diffuse[3];
        std::copy_n(s->light_material_diffuse, 3, diffuse);
        const bool lit = s->light_on != 0 && s->surface_mesh_mode != 2;

        std::vector<V> start(k + 1), end(k + 1);
        // Everything is allocated: from here on settings change.
        std::optional<SolidPass> pass;
        pass.emplace(s, side);
        bool joined = false;  // start holds the joint ring of the segment before
        bool framed = false;  // frame belongs to the segment drawn before
        Frame frame{};
        for (int i = 1; i < n; ++i) {
            if (path.breaks(i)) {
                joined = framed = false;
                continue;
            }
            if (i <= nc) {
                const int c = colour[i - 1] == -1 ? call_colour : colour[i - 1];
                if (lit) {
                    qqgrgb(s, c, &s->light_material_diffuse[0], &s->light_material_diffuse[1],
                           &s->light_material_diffuse[2]);
                } else if (c != s->colour_current) {
                    // The pass takes its flat colours from the current colour.
                    pass.reset();
                    qqsclr(s, c);
                    pass.emplace(s, side);
                }
            }
            if (path.empty(i)) continue;
            const V a = path.a[i - 1], b = path.a[i];
            const double len = norm(b - a);
            const V d = (1 / len) * (b - a);
            frame = framed ? carried_frame(frame, d) : first_frame(a, b, len);
            framed = true;
            const double r0 = radius_at(r, nr, n, i - 1), r1 = radius_at(r, nr, n, i);
            if (!joined)
                for (int j = 0; j <= k; ++j) start[j] = a + r0 * (cs[j] * frame.u + sn[j] * frame.v);
            for (int j = 0; j <= k; ++j) end[j] = b + r1 * (cs[j] * frame.u + sn[j] * frame.v);

            const Segment seg{a, b, d, r0, r1, frame};
            const bool mitred = mitre_joint(path, i, seg, r, nr, cs, sn, end);
            draw_faces(s, *pass, a, b, start, end);
            joined = mitred;
            if (mitred) start.swap(end);
        }
        pass.reset();
        std::copy_n(diffuse, 3, s->light_material_diffuse);
        if (s->colour_current != call_colour) qqsclr(s, call_colour);
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

extern "C" {

VXL_API void curv3d(const double *x, const double *y, const double *z, int n)
{
    PlotState *s = curve3d_guard("curv3d", n, 1, {x, y, z});
    if (s == nullptr || jqqlg3(s, x, y, z, n) != 0) return;
    s->legend_entry_is_area = 0;
    draw_curve3d(s, x, y, z, n);
    curve_count_attributes(s);
}

VXL_API void crvt3d(const double *x, const double *y, const double *z, const double *r, const int *colour, int n)
{
    PlotState *s = curve3d_guard("crvt3d", n, 2, {x, y, z, r, colour});
    if (s == nullptr || jqqlg3(s, x, y, z, n) != 0) return;
    const int64_t pattern = s->pattern_current;
    ShadedFrame frame;
    if (!solids_begin(s, &frame)) return;
    chksc3(s, x, y, z, n);
    solid_frame(s, SolidSurface::Closed, false,
                [&](int side) { qqcurv3d(s, x, y, z, n, r, n, colour, n, side); });
    shaded_end(s, frame);
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
}

VXL_API void curv4d(const double *x, const double *y, const double *z, const double *w, int n)
{
    PlotState *s = curve3d_guard("curv4d", n, 1, {x, y, z, w});
    if (s == nullptr || jqqlg3(s, x, y, z, n) != 0) return;
    s->legend_entry_is_area = 0;
    if (s->shade_zscale_on == 1) {
        setzpa(s, s->shade_z_range[0], s->shade_z_range[1]);
    } else {
        double lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < n; ++i)
            if (std::isfinite(w[i])) lo = std::min(lo, w[i]), hi = std::max(hi, w[i]);
        if (lo <= hi) setzpa(s, lo, hi);
    }
    const int64_t pattern = s->pattern_current;
    const int colour = s->colour_current;
    const int sides = s->surface_visible_sides;
    // Symbols are closed: both sides are drawn unless the script chose.
    if (sides == 0) s->surface_visible_sides = 3;
    double front[3], back[3];
    std::copy_n(s->light_material_diffuse, 3, front);
    std::copy_n(s->light_material_diffuse_back, 3, back);
    ShadedFrame frame;
    if (solids_begin(s, &frame)) {
        s->coord_internal_flag = 1;
        chksc3(s, x, y, z, n);
        for (int i = 0; i < n; ++i) {
            if (!finite3(x[i], y[i], z[i]) || !std::isfinite(w[i])) continue;
            double xa, ya, za;
            qqbas3(s, x[i], y[i], z[i], &xa, &ya, &za);
            if (!finite3(xa, ya, za) || !inside_or_unclipped(s, xa, ya, za)) continue;
            const int c = jqqclr(s, w[i]);
            if (s->light_on != 0) {
                double *f = s->light_material_diffuse, *b = s->light_material_diffuse_back;
                qqgrgb(s, c, &f[0], &f[1], &f[2]);
                std::copy_n(f, 3, b);
            }
            qqsclr(s, c);
            double xp, yp, zp;
            qqpos3(s, x[i], y[i], z[i], &xp, &yp, &zp);
            qqsym3d(s, s->curve_symbol, xp, yp, zp);
        }
        shaded_end(s, frame);
        s->coord_internal_flag = 0;
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
    s->surface_visible_sides = sides;
    std::copy_n(front, 3, s->light_material_diffuse);
    std::copy_n(back, 3, s->light_material_diffuse_back);
}

} // extern "C"
