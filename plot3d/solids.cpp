// Shaded solids: the polyhedra tables, the frame of every public solid
// routine (sides, clipping, transparency, pattern), the pass that culls,
// lights and draws the faces of one side, and the sphere, cuboid and
// regular polyhedra.
#include "output/raster/transparency.h"
#include "plot3d/solids.h"

#include <cmath>
#include <cstdint>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/zbuffer.h"

// ---- The regular polyhedra ---------------------------------------------------------

namespace {

// The entries are codes, not lengths: the size picks one of the four distances in
// polyhedron_vertex and the sign its direction.
constexpr signed char kTetraVertices[4][3] = {{-1, -1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, -1, 1}};
// Vertex numbers, three in a row for each face, read by qqplat3d as f * corners + k.
constexpr unsigned char kTetraFaces[4 * 3] = {2, 1, 0, 0, 1, 3, 0, 3, 2, 1, 2, 3};

constexpr signed char kOctaVertices[6][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr unsigned char kOctaFaces[8 * 3] = {0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 0, 5, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0};

// With 20 vertices this is the largest table. The point arrays in qqplat3d are sized for it.
constexpr signed char kDodeVertices[20][3] = {
    {-1, 0, -3}, {1, 0, -3}, {1, 0, 3},   {-1, 0, 3},   {0, -3, -1},  {0, 3, -1},  {0, 3, 1},
    {0, -3, 1},  {-3, 1, 0}, {-3, -1, 0}, {3, -1, 0},   {3, 1, 0},    {-2, -2, -2}, {2, -2, -2},
    {2, -2, 2},  {-2, -2, 2}, {-2, 2, -2}, {2, 2, -2},  {2, 2, 2},    {-2, 2, 2}};
constexpr unsigned char kDodeFaces[12 * 5] = {
    10, 11, 18, 2, 14, 11, 10, 13, 1,  17, 7,  4, 13, 10, 14, 4, 7, 15, 9, 12, 2, 3, 15, 7, 14, 3, 2, 18, 6, 19,
    8,  9,  15, 3, 19, 9,  8,  16, 0,  12, 0,  1, 13, 4,  12, 1, 0, 16, 5, 17, 5, 6, 18, 11, 17, 6, 5, 16, 8, 19};

constexpr signed char kIcosaVertices[12][3] = {{-1, 0, -2}, {1, 0, -2}, {1, 0, 2},  {-1, 0, 2},
                                                 {0, -2, -1}, {0, 2, -1}, {0, 2, 1},  {0, -2, 1},
                                                 {-2, 1, 0},  {-2, -1, 0}, {2, -1, 0}, {2, 1, 0}};
constexpr unsigned char kIcosaFaces[20 * 3] = {0, 1, 4,  2,  3, 7, 7, 4, 10, 4, 7, 9,  10, 11, 2, 11, 10, 1, 5, 6,
                                               11, 6, 5, 8,  3,  2, 6, 9, 8,  0, 8, 9,  3,  5,  1, 0,  7,  10, 2, 9,
                                               7, 3, 10, 4,  1,  4, 9, 0, 6,  2, 11, 3, 6,  8,  5, 11, 1,  8,  5, 0};

// The divisor turns the edge length into the unit of the codes. Octahedron corners one unit out on
// two axes are 1.414 units apart, so a unit of e / 1.414 gives edges of length e.
const Polyhedron kPolyhedra[4] = {
    {2.8284271247461903, 4, kTetraVertices, 4, 3, kTetraFaces},
    {1.4142135623730951, 6, kOctaVertices, 8, 3, kOctaFaces},
    {2, 20, kDodeVertices, 12, 5, kDodeFaces},
    {2, 12, kIcosaVertices, 20, 3, kIcosaFaces},
};

// (1 + sqrt 5) / 2, about 1.618.
constexpr double kGoldenRatio = 3.23606797749979 / 2;

} // namespace

// kind counts from 1, in the order of the table, and must lie in 1..4; nothing checks it here.
const Polyhedron &polyhedron(int kind) { return kPolyhedra[kind - 1]; }

void polyhedron_vertex(const Polyhedron &p, double e, int k, double v[3])
{
    // With e = 2 and a divisor of 2, d is 1 and the codes 0 to 3 stand for 0, 1, 1.618 and 2.618.
    // Code -3 then gives -2.618.
    const double d = e / p.divisor, a = kGoldenRatio * d;
    const double unit[4] = {0, d, a, a + d};
    for (int c = 0; c < 3; ++c) {
        const int code = p.vertices[k][c];
        v[c] = code < 0 ? -unit[-code] : unit[code];
    }
}

// ---- The frame ------------------------------------------------------------------

namespace {

constexpr int64_t kSolidPattern = 16;

bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

} // namespace

// Converts a length in axis units to box units: 5 on an axis of 0 to 20 with a box length of 2
// gives 0.5. The absolute value keeps the result positive for negative lengths and for axes that
// run downwards.
double solid_length(const PlotState *s, int axis, double v)
{
    const double *sc = s->axis3d_scaling[axis];
    return std::fabs(v * s->axis3d_box_len[axis] / (sc[1] - sc[0]));
}

// Decides which passes a solid needs. The three explicit settings ignore the kind of surface; only
// the automatic one looks at it.
void solid_sides(const PlotState *s, SolidSurface surface, bool *inner, bool *outer)
{
    switch (s->surface_visible_sides) {
    case 1:  // TOP
        *inner = false, *outer = true;
        break;
    case 2:  // BOTT
        *inner = true, *outer = false;
        break;
    case 3:  // BOTH
        *inner = true, *outer = true;
        break;
    default:  // AUTO: an open surface shows its inside
        *inner = surface == SolidSurface::Open, *outer = true;
        break;
    }
}

SolidFrameState solid_frame_open(PlotState *s, bool inside_box)
{
    SolidFrameState f;
    f.pattern = s->pattern_current;
    // Raster output keeps the user's pattern; otherwise the faces are filled solid until
    // solid_frame_close.
    if (!raster_output(s) && s->pattern_current != kSolidPattern) qqshdpat(s, kSolidPattern);
    // Saved before the line below may switch clipping off, so that closing brings back the user's
    // mode.
    f.clip = s->plot3d_clip_mode;
    // Nothing of an object inside the box can be cut off.
    if (inside_box && s->plot3d_clip_mode == kClipWorld) s->plot3d_clip_mode = kClipNone;
    // Transparency is opened only when it is automatic and the alpha value is not 255. The flag is
    // kept because the state could read differently by the time the frame closes.
    f.alpha = s->colour_alpha_auto == 1 && s->colour_alpha != 255;
    if (f.alpha) qqalpha(s, 1);
    return f;
}

void solid_frame_close(PlotState *s, const SolidFrameState &f)
{
    // Transparency ends first, while the clipping mode and pattern of the solid are still in
    // force. Then both get their old values.
    if (f.alpha) qqalpha(s, 2);
    s->plot3d_clip_mode = f.clip;
    if (s->pattern_current != f.pattern) qqshdpat(s, f.pattern);
}

// ---- One pass -----------------------------------------------------------------

namespace {

// The most corners of a face (the dodecahedron's pentagons).
constexpr int kMaxCorners = 5;

} // namespace

SolidPass::SolidPass(PlotState *s, int side, bool always_fill) : s_(s), side_(side)
{
    // As in CellPainter, the state changed for this side is saved here and restored by the
    // destructor, so the pass must end before the next side begins.
    saved_colour_ = s->colour_current;
    saved_mesh_ = s->surface_mesh_colour[0];
    if (s->surface_mesh_colour[0] == -1) s->surface_mesh_colour[0] = s->colour_current;
    // always_fill turns outlines and points into filled faces by treating modes 3 and above as 0.
    // Modes 1 and 2 are kept.
    mode_ = always_fill && s->surface_mesh_mode >= 3 ? 0 : s->surface_mesh_mode;
    const int mode = mode_;
    // Modes 3 and 4 may count as lit here without effect, since face draws them and returns before
    // it looks at lit_.
    lit_ = s->light_on != 0 && mode != 2;
    base_colour_ = s->colour_current;
    double r[1], g[1], b[1];
    // The colour goes in by address, so the fractions below belong to the colour that comes back.
    if (mode == 2 || (s->light_on == 0 && mode <= 1)) qqclr3d(s, &base_colour_, r, g, b, 1);
    // The fractions go with every fill (the PLY capture keeps them).
    qqgrgb(s, base_colour_, &base_rgb_[0], &base_rgb_[1], &base_rgb_[2]);
}

SolidPass::~SolidPass()
{
    qqsclr(s_, saved_colour_);
    s_->surface_mesh_colour[0] = saved_mesh_;
}

void SolidPass::face(double *x, double *y, double *z, int n, const double *cx, const double *cy, const double *cz,
                     int cull_from)
{
    // One corner that is not finite drops the whole face, before the culling test or the lighting
    // can work with it.
    for (int k = 0; k < n; ++k)
        if (!finite3(x[k], y[k], z[k])) return;
    const int cull = s_->surface_cull_mode;
    // Culling starts at corner cull_from, for faces whose first two corners coincide and give no
    // direction. The test also serves triangles, so a face of four corners shifted by 1 still
    // holds the three it may need.
    if (cull != 0 && jqqbfc(s_, x + cull_from, y + cull_from, z + cull_from, side_) == cull) return;
    const int mode = mode_;
    const int mesh = s_->surface_mesh_colour[0];
    if (mode == 3) {
        qqdl3d(s_, x, y, z, n, mesh);
        return;
    }
    if (mode == 4) {
        // Sized for the pentagon, so n must not exceed kMaxCorners.
        int colours[kMaxCorners];
        for (int k = 0; k < n; ++k) colours[k] = mesh;
        qqdp3d(s_, x, y, z, colours, n);
        return;
    }
    double r[kMaxCorners], g[kMaxCorners], b[kMaxCorners];
    int colour = base_colour_;
    if (lit_) {
        // Given reference points, each corner is lit along the way from its reference point to the
        // corner, which makes curved surfaces look round. Plane faces pass none and go through
        // qqlit3d.
        if (cx != nullptr) qqlitn3d(s_, x, y, z, cx, cy, cz, r, g, b, n, &colour, side_);
        else qqlit3d(s_, x, y, z, r, g, b, n, &colour, side_);
        if (!raster_output(s_)) {
            // The fill is the explicit colour of the mean; the corners
            // carry it too.
            double m[3];
            qqgrgb(s_, colour, &m[0], &m[1], &m[2]);
            for (int k = 0; k < n; ++k) r[k] = m[0], g[k] = m[1], b[k] = m[2];
        }
    } else {
        // Without light all corners carry the same fractions, taken once in the constructor.
        for (int k = 0; k < n; ++k) r[k] = base_rgb_[0], g[k] = base_rgb_[1], b[k] = base_rgb_[2];
    }
    qqds3d(s_, x, y, z, r, g, b, n, colour);
}

namespace {

// No rotation of rot3d is switched on.
bool no_rotation(const PlotState *s)
{
    // Used by the cuboid to decide whether its edges are still parallel to the box.
    return s->view3d_rotation_on[0] == 0 && s->view3d_rotation_on[1] == 0 && s->view3d_rotation_on[2] == 0;
}

} // namespace

// ---- Workers --------------------------------------------------------------------

void qqsphe3d(PlotState *s, double xm, double ym, double zm, double r, int n, int m, int side)
{
    const double pi = s->coord_pi;
    double cx = 0, cy = 0, cz = 0;
    // The centre goes through the same transformation as the corners, so the lighting directions
    // remain radial when the sphere is rotated.
    qqtrf3d(s, &cx, &cy, &cz, 1, xm, ym, zm);
    const double ccx[4] = {cx, cx, cx, cx}, ccy[4] = {cy, cy, cy, cy}, ccz[4] = {cz, cz, cz, cz};
    SolidPass pass(s, side);
    for (int i = 0; i < m; ++i) {
        // m bands run from the south pole to the north pole: with m = 4 the first covers -90 to
        // -45 degrees.
        const double f0 = i * pi / m - pi / 2, f1 = (i + 1) * pi / m - pi / 2;
        for (int j = 0; j < n; ++j) {
            const double l0 = j * 2 * pi / n, l1 = (j + 1) * 2 * pi / n;
            // The corners go around the patch, two on the lower circle and two on the upper one.
            // In the top band it is the last two that meet at the pole, so the culling test can
            // start at corner 0 there.
            const double fi[4] = {f0, f0, f1, f1}, la[4] = {l0, l1, l1, l0};
            double x[4], y[4], z[4];
            for (int k = 0; k < 4; ++k) {
                x[k] = r * std::cos(fi[k]) * std::cos(la[k]);
                y[k] = r * std::cos(fi[k]) * std::sin(la[k]);
                z[k] = r * std::sin(fi[k]);
            }
            qqtrf3d(s, x, y, z, 4, xm, ym, zm);
            // The first two corners of the lowest band meet at the pole.
            pass.face(x, y, z, 4, ccx, ccy, ccz, i == 0 ? 1 : 0);
        }
    }
}

void qqtoru3d(PlotState *s, double xm, double ym, double zm, double r1, double r2, double h, double a1, double a2,
              int n, int m, int side)
{
    // n and m count points, not cells, so there are n - 1 and m - 1 steps and both must be at
    // least 2. A full turn with n = 5 advances by 90 degrees.
    const double du = (a2 - a1) / (n - 1), dv = 2 * s->coord_pi / (m - 1);
    // The placed torus point at the angles (u, v).
    const auto point = [&](double u, double v, double *x, double *y, double *z) {
        // Every point, including those used for the tangents, is placed by the same
        // transformation, so the normals follow any rotation of the solid.
        qqzfun3d(u, v, r1, r2, h, x, y, z);
        qqtrf3d(s, x, y, z, 1, xm, ym, zm);
    };
    SolidPass pass(s, side);
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < m; ++j) {
            // Angles come from the index instead of a running sum, so neighbouring cells compute
            // their shared corners from the same expressions and rounding does not build up along
            // the ring.
            const double u[4] = {a1 + i * du, a1 + (i + 1) * du, a1 + (i + 1) * du, a1 + i * du};
            const double v[4] = {j * dv, j * dv, (j + 1) * dv, (j + 1) * dv};
            double x[4], y[4], z[4], cx[4], cy[4], cz[4];
            for (int k = 0; k < 4; ++k) {
                point(u[k], v[k], &x[k], &y[k], &z[k]);
                // The normal from two tangents through points a hundredth
                // of a step to either side; the lighting takes it as the
                // way from a reference point to the vertex.
                double p[4][3];
                point(u[k] - du / 100, v[k], &p[0][0], &p[0][1], &p[0][2]);
                point(u[k] + du / 100, v[k], &p[1][0], &p[1][1], &p[1][2]);
                point(u[k], v[k] - dv / 100, &p[2][0], &p[2][1], &p[2][2]);
                point(u[k], v[k] + dv / 100, &p[3][0], &p[3][1], &p[3][2]);
                double tu[3], tv[3];
                // Both tangents are taken as the point before minus the point after. The two
                // reversed signs cancel in the cross product, so the normal is the same as with
                // forward tangents.
                for (int c = 0; c < 3; ++c) tu[c] = p[0][c] - p[1][c], tv[c] = p[2][c] - p[3][c];
                double nv[3] = {tu[1] * tv[2] - tu[2] * tv[1], tu[2] * tv[0] - tu[0] * tv[2],
                                tu[0] * tv[1] - tu[1] * tv[0]};
                const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
                // A vanishing cross product is left as it is, since dividing by its length would
                // spoil the reference point.
                if (len > 1e-30)
                    for (double &c : nv) c /= len;
                // The reference point lies one normal length behind the vertex, so the way from it
                // to the vertex is the normal itself.
                cx[k] = x[k] - nv[0], cy[k] = y[k] - nv[1], cz[k] = z[k] - nv[2];
            }
            pass.face(x, y, z, 4, cx, cy, cz);
        }
    }
}

void qqquad3d(PlotState *s, double xm, double ym, double zm, double xl, double yl, double zl, int side)
{
    // The signs of the eight corners, multiplied below by half the edge lengths.
    static constexpr signed char kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                                   {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    // Corner numbers of the six faces, each listed around its edge.
    static constexpr unsigned char kFaces[6][4] = {{0, 1, 2, 3}, {0, 3, 7, 4}, {1, 5, 6, 2},
                                                   {4, 7, 6, 5}, {7, 3, 2, 6}, {0, 4, 5, 1}};
    const double half[3] = {xl / 2, yl / 2, zl / 2};
    double px[8], py[8], pz[8];
    for (int k = 0; k < 8; ++k) {
        px[k] = kCorners[k][0] * half[0];
        py[k] = kCorners[k][1] * half[1];
        pz[k] = kCorners[k][2] * half[2];
    }
    // The corners must be placed before the clamping below, because the walls are known in box
    // coordinates only.
    qqtrf3d(s, px, py, pz, 8, xm, ym, zm);
    // Without rotation or user transformation the cuboid stays parallel to
    // the box, so cutting it at the walls is clamping its corners.
    if (s->plot3d_user_matrix_on != 1 && no_rotation(s) && s->plot3d_clip_mode != kClipNone) {
        double *p[3] = {px, py, pz};
        for (int a = 0; a < 3; ++a) {
            // The box is centred on the origin, so its walls lie at -h and h. With a box length of
            // 2, a corner at 1.4 moves to 1 and one at 0.3 stays.
            const double h = s->axis3d_box_len[a] / 2;
            for (int k = 0; k < 8; ++k) p[a][k] = std::fmin(std::fmax(p[a][k], -h), h);
        }
    }
    SolidPass pass(s, side);
    for (const auto &f : kFaces) {
        double x[4], y[4], z[4];
        for (int k = 0; k < 4; ++k) x[k] = px[f[k]], y[k] = py[f[k]], z[k] = pz[f[k]];
        // Without reference points, as each face is plane.
        pass.face(x, y, z, 4);
    }
}

void qqplat3d(PlotState *s, double xm, double ym, double zm, double e, int kind, int side)
{
    const Polyhedron &p = polyhedron(kind);
    // Enough for the dodecahedron, which has the most vertices of the four solids.
    double px[20], py[20], pz[20];
    for (int k = 0; k < p.vertex_count; ++k) {
        double v[3];
        polyhedron_vertex(p, e, k, v);
        px[k] = v[0], py[k] = v[1], pz[k] = v[2];
    }
    // All vertices are placed once and the faces then pick them by number, so faces that share an
    // edge use identical coordinates.
    qqtrf3d(s, px, py, pz, p.vertex_count, xm, ym, zm);
    SolidPass pass(s, side);
    for (int f = 0; f < p.face_count; ++f) {
        double x[kMaxCorners], y[kMaxCorners], z[kMaxCorners];
        for (int k = 0; k < p.corners; ++k) {
            // The faces lie one after another in a flat list: with five corners, face 2 starts at
            // entry 10.
            const int v = p.faces[f * p.corners + k];
            x[k] = px[v], y[k] = py[v], z[k] = pz[v];
        }
        pass.face(x, y, z, p.corners);
    }
}

void qqpyra3d(PlotState *s, double xa, double ya, double za, double e, double hlow, double hhigh, int n, int side)
{
    // Both tables are indexed by n - 3, so n must be 3 or 4. The base corners are 0 to n - 1 and
    // the apex is corner n.
    static constexpr unsigned char kApexFaces[2][4][3] = {{{0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
                                                          {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}};
    // For the cut pyramid the upper corners follow the base as n to 2n - 1, each one above base
    // corner k at n + k.
    static constexpr unsigned char kCutFaces[2][4][4] = {{{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}},
                                                         {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
    const double sqrt3 = 1.7320508075688772, two_sqrt3 = 3.4641016151377544;
    // A triangle of side e with its centre on the axis: for e = 1 the front edge lies at y =
    // -0.289 and the back corner at 0.577.
    const double tri[3][2] = {{-e / 2, -e / two_sqrt3}, {e / 2, -e / two_sqrt3}, {0, e / sqrt3}};
    const double sq[4][2] = {{-e / 2, -e / 2}, {e / 2, -e / 2}, {e / 2, e / 2}, {-e / 2, e / 2}};
    // hhigh is the height up to the apex and hlow the height at which the pyramid is cut, so equal
    // heights leave the apex in place.
    const bool complete = hlow == hhigh;
    // The scale of the upper ring against the base: a pyramid of height 10 cut at 6 keeps 0.4 of
    // the base edge.
    const double top = complete ? 0 : (hhigh - hlow) / hhigh;
    double px[8], py[8], pz[8];
    for (int k = 0; k < n; ++k) {
        const double *b = n == 3 ? tri[k] : sq[k];
        // The body is built around its middle, from -hlow / 2 to hlow / 2. Placing it at za + hlow
        // / 2 brings the base to za.
        px[k] = b[0], py[k] = b[1], pz[k] = -hlow / 2;
        px[n + k] = b[0] * top, py[n + k] = b[1] * top, pz[n + k] = hlow / 2;
    }
    // In a complete pyramid the upper ring shrinks to one point, so only its first entry is
    // transformed and used as the apex.
    const int points = complete ? n + 1 : 2 * n;
    qqtrf3d(s, px, py, pz, points, xa, ya, za + hlow / 2);
    SolidPass pass(s, side);
    // Only the n side faces are drawn, neither the base nor the cut top. That is why pyra3d
    // declares the surface open.
    for (int f = 0; f < n; ++f) {
        const int corners = complete ? 3 : 4;
        const unsigned char *ix = complete ? kApexFaces[n - 3][f] : kCutFaces[n - 3][f];
        double x[4], y[4], z[4];
        for (int k = 0; k < corners; ++k) x[k] = px[ix[k]], y[k] = py[ix[k]], z[k] = pz[ix[k]];
        pass.face(x, y, z, corners);
    }
}

void qqtube3d(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1,
              int nsk2, int taper, int side)
{
    // The length is taken between the converted end points, and the same value sets the heights of
    // the rings and the frame.
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
    const double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2, zm = (z1 + z2) / 2;
    double frame[3][4];
    // The tube is built upright along z. frame turns its points towards the second end point, then
    // qqtrf3d places them about the midpoint.
    qqtrfm3d(x1, y1, z1, x2, y2, z2, len, frame);
    const double step = 2 * s->coord_pi / nsk1;
    SolidPass pass(s, side);
    for (int i = 0; i < nsk2; ++i) {
        const double h[2] = {i * len / nsk2, (i + 1) * len / nsk2};
        // Without taper both rings have the full radius. With it the radius falls evenly to 0 at
        // the second point: r = 4 in four sections gives 4, 3, 2, 1, 0.
        const double rr[2] = {taper == 0 ? r : r - i * r / nsk2, taper == 0 ? r : r - (i + 1) * r / nsk2};
        // The axis points at the heights of the two rings: the lighting
        // normals are radial, also on the pike.
        double ax[2] = {0, 0}, ay[2] = {0, 0}, az[2] = {h[0], h[1]};
        // The axis points take the same two steps as the corners below, in the same order.
        // Otherwise the lighting directions would not match the surface.
        qqtrfp3d(ax, ay, az, 2, frame);
        qqtrf3d(s, ax, ay, az, 2, xm, ym, zm);
        // Corners 0 and 1 lie on the lower ring and 2 and 3 on the upper, so each gets the axis
        // point at its own height.
        const double cx[4] = {ax[0], ax[0], ax[1], ax[1]}, cy[4] = {ay[0], ay[0], ay[1], ay[1]},
                     cz[4] = {az[0], az[0], az[1], az[1]};
        for (int j = 0; j < nsk1; ++j) {
            // The corners go around the patch: forward along the lower ring and back along the
            // upper one.
            const double a[4] = {j * step, (j + 1) * step, (j + 1) * step, j * step};
            const int ring[4] = {0, 0, 1, 1};
            double x[4], y[4], z[4];
            for (int k = 0; k < 4; ++k) {
                x[k] = rr[ring[k]] * std::cos(a[k]);
                y[k] = rr[ring[k]] * std::sin(a[k]);
                z[k] = h[ring[k]];
            }
            qqtrfp3d(x, y, z, 4, frame);
            qqtrf3d(s, x, y, z, 4, xm, ym, zm);
            pass.face(x, y, z, 4, cx, cy, cz);
        }
    }
}

void qqcone3d(PlotState *s, double xa, double ya, double za, double r, double e, double f, int nsk1, int nsk2,
              int side)
{
    // The mantle of the cone with its apex at e, cut at f: the radius
    // shrinks linearly to 0 at e, so that two heights make a frustum and
    // never a second cone beyond the apex.
    const double step = 2 * s->coord_pi / nsk1;
    // The cosine of the angle between the side and the axis, equal to e / sqrt(r * r + e * e). For
    // r = 3 and e = 4 it is 0.8.
    const double cos_t = std::cos(std::atan(r / e));
    const double dz = f / nsk2;
    const double zc = za + e / 2;  // the placement point: half the cone's height
    SolidPass pass(s, side);
    for (int k = 0; k < nsk2; ++k) {
        const double hz[2] = {k * dz, (k + 1) * dz};
        // Measured against the full height e, not the cut f: with r = 2 and e = 4, the ring at
        // height 1 has a radius of 1.5.
        const double rk[2] = {r * (1 - hz[0] / e), r * (1 - hz[1] / e)};
        // Where the perpendicular to the side through a ring meets the
        // axis: the reference point of its lighting normals.
        double ix[2] = {0, 0}, iy[2] = {0, 0}, iz[2];
        // The slant distance from the apex to the ring, divided by the cosine, is the distance
        // from the apex down the axis. For r = 3, e = 4 and the base ring that is 5 / 0.8 = 6.25,
        // so the point lies 2.25 below the base. Subtracting e / 2 moves it into the centred
        // coordinates of the corners.
        for (int q = 0; q < 2; ++q)
            iz[q] = e - std::sqrt((e - hz[q]) * (e - hz[q]) + rk[q] * rk[q]) / cos_t - e / 2;
        // Placed exactly like the corners below, so that the lighting directions turn with the
        // cone.
        qqtrf3d(s, ix, iy, iz, 2, xa, ya, zc);
        const double cx[4] = {ix[0], ix[0], ix[1], ix[1]}, cy[4] = {iy[0], iy[0], iy[1], iy[1]},
                     cz[4] = {iz[0], iz[0], iz[1], iz[1]};
        for (int j = 0; j < nsk1; ++j) {
            const double a[4] = {j * step, (j + 1) * step, (j + 1) * step, j * step};
            const int ring[4] = {0, 0, 1, 1};
            double x[4], y[4], z[4];
            for (int c = 0; c < 4; ++c) {
                x[c] = rk[ring[c]] * std::cos(a[c]);
                y[c] = rk[ring[c]] * std::sin(a[c]);
                // Heights are centred on half the full height, also for a cut cone, which matches
                // the placement point zc and brings the base to za.
                z[c] = hz[ring[c]] - e / 2;
            }
            qqtrf3d(s, x, y, z, 4, xa, ya, zc);
            pass.face(x, y, z, 4, cx, cy, cz);
        }
    }
}

void qqdisk3d(PlotState *s, double xa, double ya, double za, double r1, double r2, int nsk1, int nsk2, int side)
{
    const double step = 2 * s->coord_pi / nsk1;
    // The width of one ring: radii of 2 and 6 in four rings give a width of 1.
    const double ring = (r2 - r1) / nsk2;
    SolidPass pass(s, side);
    for (int k = 0; k < nsk2; ++k) {
        const double p0 = r1 + k * ring, p1 = p0 + ring;
        for (int j = 0; j < nsk1; ++j) {
            const double a0 = j * step, a1 = a0 + step;
            // The angles run from a1 back to a0, which fixes the turning sense that the culling
            // test sees. When r1 is 0 the first and last corners meet at the centre, while the
            // first three stay distinct.
            const double rad[4] = {p0, p1, p1, p0}, ang[4] = {a1, a1, a0, a0};
            double x[4], y[4], z[4];
            for (int c = 0; c < 4; ++c) {
                x[c] = rad[c] * std::cos(ang[c]);
                y[c] = rad[c] * std::sin(ang[c]);
                z[c] = 0;
            }
            qqtrf3d(s, x, y, z, 4, xa, ya, za);
            // The disk is plane, so no reference points are passed.
            pass.face(x, y, z, 4);
        }
    }
}

// ---- Public routines --------------------------------------------------------------

namespace {

bool all_finite(std::initializer_list<double> v)
{
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

// The guard of a public solid routine: level 3, then warning 2 when a
// count check failed or a value is not finite.
PlotState *solid_guard(const char *name, bool counts_ok, std::initializer_list<double> values)
{
    // The level is tested first, so a call at the wrong level returns before its arguments are
    // looked at.
    PlotState *s = jqqlev(3, 3, name);
    if (s == nullptr) return nullptr;
    if (!counts_ok || !all_finite(values)) {
        warnin(s, Warning::BadParameter);
        return nullptr;
    }
    return s;
}

} // namespace

extern "C" {

VXL_API void sphe3d(double xm, double ym, double zm, double r, int n, int m)
{
    PlotState *s = solid_guard("sphe3d", n >= 1 && m >= 1, {xm, ym, zm, r});
    // The 3D setup has to succeed before the axis scaling and box lengths are used for conversion.
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    // A radius is measured on the x axis scale only, so the sphere stays round even if the axes
    // are scaled differently.
    const double ra = solid_length(s, 0, r);
    // Written as a negated comparison so that NaN is rejected too. A radius too small to draw ends
    // the call without a warning.
    if (!(ra >= s->coord_epsilon)) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    if (!finite3(xa, ya, za)) return;
    // A sphere wholly inside the box lets the frame switch off world clipping.
    const bool inside = qqcsph3d(s, xa, ya, za, ra) == 1;
    solid_frame(s, SolidSurface::Closed, inside, [&](int side) { qqsphe3d(s, xa, ya, za, ra, n, m, side); });
}

VXL_API void torus3d(double xm, double ym, double zm, double r1, double r2, double h, double a1, double a2, int n,
                     int m)
{
    PlotState *s = solid_guard("torus3d", r1 < r2 && n >= 2 && m >= 2, {xm, ym, zm, r1, r2, h, a1, a2});
    if (s == nullptr) return;
    const double eps = s->coord_epsilon;
    // The angles are compared in degrees, as passed in, and before the 3D setup is touched.
    if (!(a2 - a1 >= eps)) {
        warnin(s, Warning::StartAngleNotBelowEnd);
        return;
    }
    if (qqini3d(s, 1) != 0) return;
    const double ra = solid_length(s, 0, r1), rb = solid_length(s, 0, r2), ha = solid_length(s, 2, h);
    // The inner radius is not tested, so it may be 0; the outer radius and the height must not
    // vanish.
    if (!(rb >= eps && ha >= eps)) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    if (!finite3(xa, ya, za)) return;
    // The tolerance lets a span that rounding left just below 360 degrees still count as a full
    // ring.
    const bool complete = a2 - a1 + eps >= 360;
    const double rad = s->coord_deg_to_rad;
    // A longer span is cut to a single turn, so that 0 to 400 degrees does not draw the first 40
    // twice.
    const double u1 = a1 * rad, u2 = complete ? u1 + 360 * rad : a2 * rad;
    // A partial ring has no end caps, so the automatic setting must show its inside as well. A
    // full ring hides it.
    solid_frame(s, complete ? SolidSurface::Closed : SolidSurface::Open, false,
                [&](int side) { qqtoru3d(s, xa, ya, za, ra, rb, ha, u1, u2, n, m, side); });
}

VXL_API void quad3d(double xm, double ym, double zm, double xl, double yl, double zl)
{
    PlotState *s = solid_guard("quad3d", true, {xm, ym, zm, xl, yl, zl});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    // Each edge is converted on its own axis, so equal values give a cube only where the axes are
    // scaled alike.
    const double a = solid_length(s, 0, xl), b = solid_length(s, 1, yl), c = solid_length(s, 2, zl);
    const double eps = s->coord_epsilon;
    if (!(a >= eps && b >= eps && c >= eps)) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    if (!finite3(xa, ya, za)) return;
    solid_frame(s, SolidSurface::Closed, false, [&](int side) { qqquad3d(s, xa, ya, za, a, b, c, side); });
}

VXL_API void plat3d(double xm, double ym, double zm, double xl, const char *kind)
{
    PlotState *s = solid_guard("plat3d", true, {xm, ym, zm, xl});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    // One edge length from the x axis serves all directions, which keeps the solid regular.
    const double e = solid_length(s, 0, xl);
    if (!(e >= s->coord_epsilon)) return;
    // The result counts from 1 in the order of the list, and 0 ends the call.
    const int k = jqqind(s, "CUBE+TETR+OCTA+DODE+ICOS", 5, kind != nullptr ? kind : "");
    if (k == 0) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    if (!finite3(xa, ya, za)) return;
    solid_frame(s, SolidSurface::Closed, false, [&](int side) {
        // The cube has no entry in the polyhedra table and goes through the cuboid worker. The
        // others move down by one, so TETR, number 2, becomes kind 1.
        if (k == 1) qqquad3d(s, xa, ya, za, e, e, e, side);
        else qqplat3d(s, xa, ya, za, e, k - 1, side);
    });
}

} // extern "C"

namespace {

// tube3d and pike3d: the two points, the radius and the counts checked and
// converted, then the worker for each side.
void tube_or_pike(const char *name, double x1, double y1, double z1, double x2, double y2, double z2, double r,
                  int nsk1, int nsk2, int taper)
{
    PlotState *s = solid_guard(name, nsk1 >= 1 && nsk2 >= 1, {x1, y1, z1, x2, y2, z2, r});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    const double ra = solid_length(s, 0, r);
    double a[3], b[3];
    qqpos3(s, x1, y1, z1, &a[0], &a[1], &a[2]);
    qqpos3(s, x2, y2, z2, &b[0], &b[1], &b[2]);
    // Measured after the conversion, so differing axis scales are already accounted for.
    const double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                 (b[2] - a[2]) * (b[2] - a[2]));
    const double eps = s->coord_epsilon;
    // A coordinate that is not finite makes the length infinite or NaN, so this single test covers
    // all six.
    if (!(ra >= eps && len >= eps) || !std::isfinite(len)) return;
    solid_frame(s, SolidSurface::Open, false, [&](int side) {
        qqtube3d(s, a[0], a[1], a[2], b[0], b[1], b[2], ra, nsk1, nsk2, taper, side);
    });
}

} // namespace

extern "C" {

VXL_API void pyra3d(double xm, double ym, double zm, double xl, double h1, double h2, int n)
{
    PlotState *s = solid_guard("pyra3d", n == 3 || n == 4, {xm, ym, zm, xl, h1, h2});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    const double e = solid_length(s, 0, xl), a = solid_length(s, 2, h1), b = solid_length(s, 2, h2);
    // The two heights may come in either order: the larger one reaches the apex and the smaller
    // one is the cut.
    const double low = std::fmin(a, b), high = std::fmax(a, b);
    if (!(e >= s->coord_epsilon && high >= s->coord_epsilon) || !finite3(xa, ya, za)) return;
    solid_frame(s, SolidSurface::Open, false, [&](int side) { qqpyra3d(s, xa, ya, za, e, low, high, n, side); });
}

VXL_API void tube3d(double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1, int nsk2)
{
    // Taper 0 keeps the radius constant along the tube.
    tube_or_pike("tube3d", x1, y1, z1, x2, y2, z2, r, nsk1, nsk2, 0);
}

VXL_API void pike3d(double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1, int nsk2)
{
    // Taper 1 lets the radius shrink to a tip at the second point.
    tube_or_pike("pike3d", x1, y1, z1, x2, y2, z2, r, nsk1, nsk2, 1);
}

VXL_API void cone3d(double xm, double ym, double zm, double r, double h1, double h2, int nsk1, int nsk2)
{
    PlotState *s = solid_guard("cone3d", nsk1 >= 1 && nsk2 >= 1, {xm, ym, zm, r, h1, h2});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    const double ra = solid_length(s, 0, r), a = solid_length(s, 2, h1), b = solid_length(s, 2, h2);
    const double eps = s->coord_epsilon;
    if (!(ra >= eps && a >= eps && b >= eps) || !finite3(xa, ya, za)) return;
    // The order of h1 and h2 does not matter. With equal heights the cone is drawn up to its apex,
    // otherwise it is cut at f.
    const double e = std::fmax(a, b), f = std::fmin(a, b);
    // A sphere about the base centre reaches the rim at ra and the apex at e, so the larger of the
    // two encloses the whole cone.
    const bool inside = qqcsph3d(s, xa, ya, za, std::fmax(ra, e)) == 1;
    solid_frame(s, SolidSurface::Open, inside,
                [&](int side) { qqcone3d(s, xa, ya, za, ra, e, f, nsk1, nsk2, side); });
}

VXL_API void cyli3d(double xm, double ym, double zm, double r, double h, int nsk1, int nsk2)
{
    PlotState *s = solid_guard("cyli3d", nsk1 >= 1 && nsk2 >= 1, {xm, ym, zm, r, h});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    const double ra = solid_length(s, 0, r), ha = solid_length(s, 2, h);
    const double eps = s->coord_epsilon;
    if (!(ra >= eps && ha >= eps) || !finite3(xa, ya, za)) return;
    // The test sphere sits at half height and its radius is generous: for ha = 6 and ra = 8 it is
    // 10, while the rims are only about 8.5 away.
    const bool inside = qqcsph3d(s, xa, ya, za + ha / 2, std::sqrt(ha * ha + ra * ra)) == 1;
    // A cylinder is the tube worker run straight up from the base point, without end caps and
    // therefore open.
    solid_frame(s, SolidSurface::Open, inside,
                [&](int side) { qqtube3d(s, xa, ya, za, xa, ya, za + ha, ra, nsk1, nsk2, 0, side); });
}

VXL_API void disk3d(double xm, double ym, double zm, double r1, double r2, int nsk1, int nsk2)
{
    PlotState *s = solid_guard("disk3d", nsk1 >= 1 && nsk2 >= 1 && !(r1 > r2), {xm, ym, zm, r1, r2});
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    double xa, ya, za;
    qqpos3(s, xm, ym, zm, &xa, &ya, &za);
    const double a = solid_length(s, 0, r1), b = solid_length(s, 0, r2);
    // Only the outer radius must be large enough; an inner radius of 0 gives a full disk without a
    // hole.
    if (!(b >= s->coord_epsilon) || !finite3(xa, ya, za)) return;
    solid_frame(s, SolidSurface::Open, false, [&](int side) { qqdisk3d(s, xa, ya, za, a, b, nsk1, nsk2, side); });
}

} // extern "C"

