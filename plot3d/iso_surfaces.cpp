// Iso-surfaces: marching cubes over a rectilinear grid, cell by cell, and
// the triangle list of isopts.
#include "plot3d/iso_surfaces.h"

#include <cmath>
#include <utility>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/zbuffer.h"

namespace {

// This is an absolute threshold, so for values of ordinary size it amounts to exact equality. It
// decides when a level sits on a corner value and when a normal is too short to be divided by its
// length.
constexpr double kTiny = 1e-35;

// The corner offsets (x, y, z) of corners 0 to 7.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The four edges along each axis, from the lower to the upper corner.
constexpr int kAlong[3][4][2] = {{{0, 1}, {3, 2}, {4, 5}, {7, 6}},
                                 {{0, 3}, {1, 2}, {4, 7}, {5, 6}},
                                 {{0, 4}, {1, 5}, {2, 6}, {3, 7}}};

} // namespace

void qqcub2(double x0, double y0, double z0, double w0, double x1, double y1, double z1, double w1, double level,
            double *x, double *y, double *z)
{
    double t = 0;
    // Testing the ends first avoids dividing by a zero difference when both values are equal. With
    // t = 1 the far corner is copied below instead of computed, so rounding cannot move the point
    // off the corner.
    if (std::fabs(level - w0) < kTiny || std::fabs(w1 - w0) < kTiny) t = 0;
    else if (std::fabs(level - w1) < kTiny) t = 1;
    else t = (level - w0) / (w1 - w0);
    *x = t == 1 ? x1 : x0 + t * (x1 - x0);
    *y = t == 1 ? y1 : y0 + t * (y1 - y0);
    *z = t == 1 ? z1 : z0 + t * (z1 - z0);
}

// The axes are cut one after another, and each cut works on the corners and values left by the one
// before, so the cell stays a box throughout. The arrays are overwritten, also when a later axis
// rejects the cell, so callers fill them afresh with iso_cell for every cell.
int qqcub0(const PlotState *s, double x[8], double y[8], double z[8], double w[8])
{
    double *c[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        // The resolved range, ordered: an axis may run downwards.
        const double lo = s->axis3d_true_range[a][0], hi = s->axis3d_true_range[a][1];
        int low = 0, high = 1;  // the ends of each edge along the axis
        double c0 = c[a][kAlong[a][0][0]], c1 = c[a][kAlong[a][0][1]];
        // Grid coordinates may descend. Exchanging the two ends makes c0 the smaller coordinate,
        // and low and high then pick the matching corner of each edge.
        if (c0 > c1) {
            std::swap(low, high);
            std::swap(c0, c1);
        }
        // The comparisons are strict, so a cell that only touches a bound is kept.
        if (c1 < lo || c0 > hi) return 1;
        // A face moved to a bound takes the values along its edges there.
        const auto cut = [&](double at, bool upper) {
            for (const auto &e : kAlong[a]) {
                const int p = e[low], q = e[high];
                // The divisor cannot be zero here, since a cut happens only when the bound lies
                // strictly beyond one end of an ordered cell.
                const double v = w[p] + (w[q] - w[p]) * (at - c0) / (c1 - c0);
                const int moved = upper ? q : p;
                w[moved] = v;
                c[a][moved] = at;
            }
            (upper ? c1 : c0) = at;
        };
        if (c0 < lo) cut(lo, false);
        // This cut starts from the c0 that the first one may have moved. For an edge 0 to 10 with
        // values 0 to 100 and a range 2 to 6, the first cut gives 20 at 2, and this one gives 20 +
        // 80 * 4 / 8 = 60 at 6.
        if (c1 > hi) cut(hi, true);
    }
    return 0;
}

// The corner values select a table case, the table names the crossed edges, and qqcub2 places a
// vertex on each. Because clipping changes the values, callers that want the surface cut to the
// axis ranges run qqcub0 first.
int qqcub1(PlotState *s, const double x[8], const double y[8], const double z[8], const double w[8], double level,
           int mode, const double *gx, const double *gy, const double *gz, double *vx, double *vy, double *vz,
           double *nx, double *ny, double *nz)
{
    int index = 0;
    for (int k = 0; k < 8; ++k)
        if (level > w[k]) index |= 1 << k;
    // Swapping below and above leaves the same edges crossed, so half the table is enough. Corners
    // 3, 6 and 7 below give 8 + 64 + 128 = 200, which becomes 55, the case of the other five
    // corners.
    if (index > 127) index = 255 - index;
    const uint8_t *entry = itrray[index];
    const int count = ntrray[entry[0]];
    // Counting leaves before s, the gradients or the output arrays are touched, which is why
    // jqqcu0 may pass null pointers for them.
    if (count == 0 || mode == 1) return count;
    // Each crossing once per cell.
    double px[12], py[12], pz[12], qx[12], qy[12], qz[12];
    bool done[12] = {};
    for (int k = 0; k < 3 * count; ++k) {
        // Edge numbers in the table start at 1, while the arrays here start at 0.
        const int e = entry[1 + k] - 1;
        if (!done[e]) {
            const int a = kIsoEdgeCorners[e][0], b = kIsoEdgeCorners[e][1];
            qqcub2(x[a], y[a], z[a], w[a], x[b], y[b], z[b], w[b], level, &px[e], &py[e], &pz[e]);
            if (mode == 0) {
                double dx, dy, dz;
                qqcub2(gx[a], gy[a], gz[a], w[a], gx[b], gy[b], gz[b], w[b], level, &dx, &dy, &dz);
                // The position is converted in place, so it must happen once per edge; the done
                // flag ensures that when several triangles share the crossing.
                qqbas3(s, px[e], py[e], pz[e], &px[e], &py[e], &pz[e]);
                qqnorm3(s, dx, dy, dz, &qx[e], &qy[e], &qz[e]);
            }
            done[e] = true;
        }
        vx[k] = px[e];
        vy[k] = py[e];
        vz[k] = pz[e];
        if (mode == 0) {
            nx[k] = qx[e];
            ny[k] = qy[e];
            nz[k] = qz[e];
        }
    }
    return count;
}

namespace {

// The derivative along one axis at grid index m of n: central, or one-sided
// at a border or next to a value that is not a number.
template <class Value>
double derivative(const double *c, int n, int m, Value value)
{
    int lo = m > 0 ? m - 1 : m, hi = m + 1 < n ? m + 1 : m;
    if (lo != m && std::isnan(value(lo))) lo = m;
    if (hi != m && std::isnan(value(hi))) hi = m;
    // With no usable neighbour on either side the slope is taken as zero, which also avoids 0 / 0.
    if (lo == hi) return 0;
    return (value(hi) - value(lo)) / (c[hi] - c[lo]);
}

void corner_gradient(const IsoGrid &g, int i, int j, int l, double *gx, double *gy, double *gz)
{
    // The index is widened to 64 bits before multiplying, as a large grid can exceed the range of
    // int.
    const auto at = [&](int a, int b, int c) { return g.w[(static_cast<int64_t>(a) * g.ny + b) * g.nz + c]; };
    *gx = derivative(g.x, g.nx, i, [&](int a) { return at(a, j, l); });
    *gy = derivative(g.y, g.ny, j, [&](int b) { return at(i, b, l); });
    *gz = derivative(g.z, g.nz, l, [&](int c) { return at(i, j, c); });
}

} // namespace

void qqgngr(const IsoGrid &g, int ix, int iy, int iz, double gx[8], double gy[8], double gz[8])
{
    // Corners 1, 2, 5, 6 of the previous cell are corners 0, 3, 4, 7 here.
    static constexpr int kShared[4][2] = {{1, 0}, {2, 3}, {5, 4}, {6, 7}};
    // This relies on the arrays still holding the cell at ix - 1, so a caller must visit every
    // cell of a row in order, including those it will not draw. The copies come before the loop
    // below overwrites corners 1, 2, 5 and 6.
    if (ix > 0) {
        for (const auto &p : kShared) {
            gx[p[1]] = gx[p[0]];
            gy[p[1]] = gy[p[0]];
            gz[p[1]] = gz[p[0]];
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (ix > 0 && kCorner[k][0] == 0) continue;
        corner_gradient(g, ix + kCorner[k][0], iy + kCorner[k][1], iz + kCorner[k][2], &gx[k], &gy[k], &gz[k]);
    }
}

bool iso_cell(const IsoGrid &g, int ix, int iy, int iz, double x[8], double y[8], double z[8], double w[8])
{
    for (int k = 0; k < 8; ++k) {
        const int i = ix + kCorner[k][0], j = iy + kCorner[k][1], l = iz + kCorner[k][2];
        x[k] = g.x[i];
        y[k] = g.y[j];
        z[k] = g.z[l];
        w[k] = g.w[(static_cast<int64_t>(i) * g.ny + j) * g.nz + l];
        // The arrays are only partly filled when this returns, so the caller has to drop the cell.
        if (std::isnan(w[k])) return false;
    }
    return true;
}

// Cells beyond the axis ranges are counted too, since qqcub0 is not called here.
int64_t jqqcu0(const IsoGrid &g, double level)
{
    int64_t n = 0;
    double x[8], y[8], z[8], w[8];
    for (int iz = 0; iz + 1 < g.nz; ++iz)
        for (int iy = 0; iy + 1 < g.ny; ++iy)
            for (int ix = 0; ix + 1 < g.nx; ++ix)
                if (iso_cell(g, ix, iy, iz, x, y, z, w))
                    n += qqcub1(nullptr, x, y, z, w, level, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr);
    return n;
}

namespace {

// The checks of a grid: arrays of at least two strictly monotone values.
bool grid_ok(PlotState *s, const IsoGrid &g)
{
    if (g.nx < 2 || g.ny < 2 || g.nz < 2) {
        warnin(s, Warning::BadParameter);
        return false;
    }
    if (g.x == nullptr || g.y == nullptr || g.z == nullptr || g.w == nullptr) return false;
    // The checks stop at the first axis that fails. Strict monotony keeps the coordinate
    // differences in derivative and qqcub0 away from zero.
    return jqqcmo(s, g.x, g.nx) == 0 && jqqcmo(s, g.y, g.ny) == 0 && jqqcmo(s, g.z, g.nz) == 0;
}

// Put the corners of a triangle of the surface (absolute coordinates, with
// the gradients of w there) in the order that runs counter-clockwise seen
// from the side of lower values, the same for every triangle: a closed
// surface then has one consistent winding, which readers of the PLY mesh
// shade by. The order changes nothing that is drawn.
void orient_downhill(double *px, double *py, double *pz, double *gx, double *gy, double *gz)
{
    const double ax = px[1] - px[0], ay = py[1] - py[0], az = pz[1] - pz[0];
    const double bx = px[2] - px[0], by = py[2] - py[0], bz = pz[2] - pz[0];
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // This is the triangle's normal against the sum of its three gradients. For (0,0,0), (1,0,0),
    // (0,1,0) the normal is (0,0,1); with gradients (0,0,1) the result is 3, so corners 1 and 2
    // change places and the normal turns to lower values.
    const double up = nx * (gx[0] + gx[1] + gx[2]) + ny * (gy[0] + gy[1] + gy[2]) + nz * (gz[0] + gz[1] + gz[2]);
    // Written as a negation so that a result that is not a number leaves the order alone, as zero
    // does.
    if (!(up > 0)) return;
    std::swap(px[1], px[2]);
    std::swap(py[1], py[2]);
    std::swap(pz[1], pz[2]);
    // The gradients move with their corners, otherwise each corner would be lit with the normal of
    // another.
    std::swap(gx[1], gx[2]);
    std::swap(gy[1], gy[2]);
    std::swap(gz[1], gz[2]);
}

} // namespace

void qqsuriso(PlotState *s, const IsoGrid &g, double level, int back)
{
    // The painter keeps and restores the colour, the top mesh colour (the
    // current colour when it is -1) and the diffuse material.
    CellPainter painter(s, back, false);
    const int internal = s->coord_internal_flag, clip = s->plot3d_clip_mode;
    // The vertices from qqcub1 in mode 0 are already absolute coordinates.
    s->coord_internal_flag = 1;
    // The cells are cut to the axis ranges already.
    if (s->light_on != 0 && clip == kClipWorld) s->plot3d_clip_mode = kClipNone;
    const int mode = s->surface_mesh_mode, cull = s->surface_cull_mode;
    const double *eye = s->view3d_eye;
    // Normals follow the gradient towards higher values on the front pass and are reversed for the
    // back.
    const double sign = back == 1 ? -1.0 : 1.0;
    double x[8], y[8], z[8], w[8], gx[8], gy[8], gz[8];
    // Twelve places hold the four triangles a cell can have.
    double vx[12], vy[12], vz[12], nx[12], ny[12], nz[12];
    for (int iz = 0; iz + 1 < g.nz; ++iz)
        for (int iy = 0; iy + 1 < g.ny; ++iy)
            for (int ix = 0; ix + 1 < g.nx; ++ix) {
                // Gradients first: the next cell of the row takes over four.
                qqgngr(g, ix, iy, iz, gx, gy, gz);
                if (!iso_cell(g, ix, iy, iz, x, y, z, w) || qqcub0(s, x, y, z, w) != 0) continue;
                const int count = qqcub1(s, x, y, z, w, level, 0, gx, gy, gz, vx, vy, vz, nx, ny, nz);
                for (int t = 0; t < count; ++t) {
                    double *px = vx + 3 * t, *py = vy + 3 * t, *pz = vz + 3 * t;
                    double *qx = nx + 3 * t, *qy = ny + 3 * t, *qz = nz + 3 * t;
                    // The winding is settled before the sign is applied; afterwards the reversed
                    // normals of the back pass would turn the triangles the other way.
                    orient_downhill(px, py, pz, qx, qy, qz);
                    for (int k = 0; k < 3; ++k) {
                        qx[k] *= sign;
                        qy[k] *= sign;
                        qz[k] *= sign;
                    }
                    if (cull != 0) {
                        // The mean normal against the view from the middle
                        // of vertices 0 and 2: 1 when it points away.
                        const double n[3] = {qx[0] + qx[1] + qx[2], qy[0] + qy[1] + qy[2], qz[0] + qz[1] + qz[2]};
                        const double c[3] = {(px[0] + px[2]) / 2 - eye[0], (py[0] + py[2]) / 2 - eye[1],
                                             (pz[0] + pz[2]) / 2 - eye[2]};
                        // With the eye at (0, 0, 10), a triangle at the origin and a summed normal
                        // (0, 0, 3), the product is -30, so facing is 2 and the triangle is
                        // dropped only when cull is 2.
                        const int facing = n[0] * c[0] + n[1] * c[1] + n[2] * c[2] > 0 ? 1 : 2;
                        if (facing == cull) continue;
                    }
                    // Modes 3 and 4 use the mesh colour alone and skip the lighting.
                    if (mode == 3) {
                        qqdl3d(s, px, py, pz, 3, s->surface_mesh_colour[0]);
                        continue;
                    }
                    if (mode == 4) {
                        const int colours[3] = {s->surface_mesh_colour[0], s->surface_mesh_colour[0],
                                                s->surface_mesh_colour[0]};
                        qqdp3d(s, px, py, pz, colours, 3);
                        continue;
                    }
                    double rgb[9] = {};
                    if (painter.lit()) {
                        for (int k = 0; k < 3; ++k) {
                            const double len = std::sqrt(qx[k] * qx[k] + qy[k] * qy[k] + qz[k] * qz[k]);
                            // A vanishing gradient has no direction, so it is passed on as it is
                            // rather than divided by zero.
                            if (len > kTiny) {
                                qx[k] /= len;
                                qy[k] /= len;
                                qz[k] /= len;
                            }
                            painter.light_corner(px[k], py[k], pz[k], qx[k], qy[k], qz[k], level, &rgb[3 * k]);
                        }
                    }
                    // All corners carry the level itself, so any colour taken from the value is
                    // uniform over the surface.
                    const double values[3] = {level, level, level};
                    painter.draw(px, py, pz, values, rgb, 3);
                }
            }
    s->plot3d_clip_mode = clip;
    s->coord_internal_flag = internal;
}

extern "C" {

VXL_API void suriso(const double *xray, int nx, const double *yray, int ny, const double *zray, int nz,
                    const double *wmat, double wlev)
{
    PlotState *s = jqqlev(3, 3, "suriso");
    if (s == nullptr || qqini3d(s, 0) != 0) return;
    const IsoGrid g{xray, yray, zray, wmat, nx, ny, nz};
    // The grid is checked before hidden_surface_begin, so a rejected one leaves nothing for
    // shaded_end to finish.
    if (!grid_ok(s, g)) return;
    ShadedFrame frame;
    if (!hidden_surface_begin(s, 0, &frame)) return;
    shaded_passes(s, [&](int side) { qqsuriso(s, g, wlev, side); });
    shaded_end(s, frame);
}

VXL_API void isopts(const double *xray, int nx, const double *yray, int ny, const double *zray, int nz,
                    const double *wmat, double wlev, double *xtri, double *ytri, double *ztri, int nmax, int *ntri)
{
    // Cleared first, so that every early return reports nothing stored.
    if (ntri != nullptr) *ntri = 0;
    PlotState *s = guard_axis3d("isopts");
    if (s == nullptr || ntri == nullptr) return;
    const IsoGrid g{xray, yray, zray, wmat, nx, ny, nz};
    if (!grid_ok(s, g)) return;
    // A limit of zero or less asks only for the number of triangles, capped at the largest int,
    // and needs no output arrays.
    if (nmax <= 0) {
        const int64_t n = jqqcu0(g, wlev);
        *ntri = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
        return;
    }
    if (xtri == nullptr || ytri == nullptr || ztri == nullptr) return;
    int stored = 0;
    double x[8], y[8], z[8], w[8], vx[12], vy[12], vz[12];
    for (int iz = 0; iz + 1 < nz; ++iz)
        for (int iy = 0; iy + 1 < ny; ++iy)
            for (int ix = 0; ix + 1 < nx; ++ix) {
                if (!iso_cell(g, ix, iy, iz, x, y, z, w) || qqcub0(s, x, y, z, w) != 0) continue;
                const int count = qqcub1(s, x, y, z, w, wlev, 2, nullptr, nullptr, nullptr, vx, vy, vz, nullptr, nullptr,
                                         nullptr);
                for (int t = 0; t < count; ++t) {
                    double *px = vx + 3 * t, *py = vy + 3 * t, *pz = vz + 3 * t;
                    double ax[3], ay[3], az[3];
                    // Absolute coordinates serve only the facing test; the points handed back stay
                    // in user coordinates.
                    for (int k = 0; k < 3; ++k) qqbas3(s, px[k], py[k], pz[k], &ax[k], &ay[k], &az[k]);
                    // Each triangle faces the viewer.
                    if (jqqbfc(s, ax, ay, az, 0) == 1) {
                        std::swap(px[0], px[2]);
                        std::swap(py[0], py[2]);
                        std::swap(pz[0], pz[2]);
                    }
                    // The limit counts points, three to a triangle, and so does the number
                    // returned after the loops. Once it is reached the remaining cells are still
                    // visited but store nothing.
                    for (int k = 0; k < 3 && stored < nmax; ++k, ++stored) {
                        xtri[stored] = px[k];
                        ytri[stored] = py[k];
                        ztri[stored] = pz[k];
                    }
                }
            }
    *ntri = stored;
}

} // extern "C"
