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

namespace {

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
    if (std::fabs(level - w0) < kTiny || std::fabs(w1 - w0) < kTiny) t = 0;
    else if (std::fabs(level - w1) < kTiny) t = 1;
    else t = (level - w0) / (w1 - w0);
    *x = t == 1 ? x1 : x0 + t * (x1 - x0);
    *y = t == 1 ? y1 : y0 + t * (y1 - y0);
    *z = t == 1 ? z1 : z0 + t * (z1 - z0);
}

int qqcub0(const PlotState *s, double x[8], double y[8], double z[8], double w[8])
{
    double *c[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        // The resolved range, ordered: an axis may run downwards.
        const double lo = s->axis3d_true_range[a][0], hi = s->axis3d_true_range[a][1];
        int low = 0, high = 1;  // the ends of each edge along the axis
        double c0 = c[a][kAlong[a][0][0]], c1 = c[a][kAlong[a][0][1]];
        if (c0 > c1) {
            std::swap(low, high);
            std::swap(c0, c1);
        }
        if (c1 < lo || c0 > hi) return 1;
        // A face moved to a bound takes the values along its edges there.
        const auto cut = [&](double at, bool upper) {
            for (const auto &e : kAlong[a]) {
                const int p = e[low], q = e[high];
                const double v = w[p] + (w[q] - w[p]) * (at - c0) / (c1 - c0);
                const int moved = upper ? q : p;
                w[moved] = v;
                c[a][moved] = at;
            }
            (upper ? c1 : c0) = at;
        };
        if (c0 < lo) cut(lo, false);
        if (c1 > hi) cut(hi, true);
    }
    return 0;
}

int qqcub1(const double x[8], const double y[8], const double z[8], const double w[8], double level, int mode,
           double *vx, double *vy, double *vz)
{
    int index = 0;
    for (int k = 0; k < 8; ++k)
        if (level > w[k]) index |= 1 << k;
    if (index > 127) index = 255 - index;
    const uint8_t *entry = itrray[index];
    const int count = ntrray[entry[0]];
    if (count == 0 || mode == 1) return count;
    // Each crossing once per cell.
    double px[12], py[12], pz[12];
    bool done[12] = {};
    for (int k = 0; k < 3 * count; ++k) {
        const int e = entry[1 + k] - 1;
        if (!done[e]) {
            const int a = kIsoEdgeCorners[e][0], b = kIsoEdgeCorners[e][1];
            qqcub2(x[a], y[a], z[a], w[a], x[b], y[b], z[b], w[b], level, &px[e], &py[e], &pz[e]);
            done[e] = true;
        }
        vx[k] = px[e];
        vy[k] = py[e];
        vz[k] = pz[e];
    }
    return count;
}

bool iso_cell(const IsoGrid &g, int ix, int iy, int iz, double x[8], double y[8], double z[8], double w[8])
{
    for (int k = 0; k < 8; ++k) {
        const int i = ix + kCorner[k][0], j = iy + kCorner[k][1], l = iz + kCorner[k][2];
        x[k] = g.x[i];
        y[k] = g.y[j];
        z[k] = g.z[l];
        w[k] = g.w[(static_cast<int64_t>(i) * g.ny + j) * g.nz + l];
        if (std::isnan(w[k])) return false;
    }
    return true;
}

int64_t jqqcu0(const IsoGrid &g, double level)
{
    int64_t n = 0;
    double x[8], y[8], z[8], w[8];
    for (int iz = 0; iz + 1 < g.nz; ++iz)
        for (int iy = 0; iy + 1 < g.ny; ++iy)
            for (int ix = 0; ix + 1 < g.nx; ++ix)
                if (iso_cell(g, ix, iy, iz, x, y, z, w)) n += qqcub1(x, y, z, w, level, 1, nullptr, nullptr, nullptr);
    return n;
}

namespace {

// The checks of a grid: arrays of at least two strictly monotone values.
bool grid_ok(PlotState *s, const IsoGrid &g)
{
    if (g.nx < 2 || g.ny < 2 || g.nz < 2) {
        warnin(s, 2);
        return false;
    }
    if (g.x == nullptr || g.y == nullptr || g.z == nullptr || g.w == nullptr) return false;
    return jqqcmo(s, g.x, g.nx) == 0 && jqqcmo(s, g.y, g.ny) == 0 && jqqcmo(s, g.z, g.nz) == 0;
}

} // namespace

extern "C" {

VXL_API void isopts(const double *xray, int nx, const double *yray, int ny, const double *zray, int nz,
                    const double *wmat, double wlev, double *xtri, double *ytri, double *ztri, int nmax, int *ntri)
{
    if (ntri != nullptr) *ntri = 0;
    PlotState *s = guard_axis3d("isopts");
    if (s == nullptr || ntri == nullptr) return;
    const IsoGrid g{xray, yray, zray, wmat, nx, ny, nz};
    if (!grid_ok(s, g)) return;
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
                const int count = qqcub1(x, y, z, w, wlev, 2, vx, vy, vz);
                for (int t = 0; t < count; ++t) {
                    double *px = vx + 3 * t, *py = vy + 3 * t, *pz = vz + 3 * t;
                    double ax[3], ay[3], az[3];
                    for (int k = 0; k < 3; ++k) qqbas3(s, px[k], py[k], pz[k], &ax[k], &ay[k], &az[k]);
                    // Each triangle faces the viewer.
                    if (jqqbfc(s, ax, ay, az, 0) == 1) {
                        std::swap(px[0], px[2]);
                        std::swap(py[0], py[2]);
                        std::swap(pz[0], pz[2]);
                    }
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
