// Shaded contours of triangulated data: confll fills the bands between
// levels over a triangulation of scattered points. A triangle whose
// corners lie in one band is filled whole; the others are cut along the
// levels into smaller triangles, each filled in the band of its centroid.
#include <cmath>
#include <vector>

#include "fields/contours.h"
#include "fields/triangle_data.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Pieces of one triangle; the count stops growing past kPieceLimit - 2.
constexpr int kPieceLimit = 100;

struct Vertex {
    double x, y, z;
};

// Fill the user triangle in colour c: as a polygon where maps or 3D planes
// bend it, else as one triangle.
void fill_triangle(PlotState *s, const Vertex v[3], int c)
{
    double px[3], py[3];
    for (int k = 0; k < 3; ++k) qqpos2(s, v[k].x, v[k].y, &px[k], &py[k]);
    if (s->proj_type > 9 || s->plot3d_plane_state != 0) {
        qqsclr(s, c);
        qqcnt7(s, px, py, 3);
    } else {
        qqftri(s, px, py, 0, c);
    }
}

// The point where the edge from a to b reaches the value w.
Vertex crossing(const Vertex &a, const Vertex &b, double w)
{
    const double t = (w - a.z) / (b.z - a.z);
    return Vertex{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), w};
}

void load(const double *xs, const double *ys, const double *zs, int k, Vertex v[3])
{
    for (int i = 0; i < 3; ++i) v[i] = Vertex{xs[3 * k + i], ys[3 * k + i], zs[3 * k + i]};
}

void store(double *xs, double *ys, double *zs, int k, const Vertex &a, const Vertex &b, const Vertex &c)
{
    qqcnt8(xs, ys, zs, k + 1, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

} // namespace

void qqcnt8(double *xs, double *ys, double *zs, int k, double x1, double y1, double z1, double x2, double y2,
            double z2, double x3, double y3, double z3)
{
    const int i = 3 * k - 3;
    xs[i] = x1, ys[i] = y1, zs[i] = z1;
    xs[i + 1] = x2, ys[i + 1] = y2, zs[i + 1] = z2;
    xs[i + 2] = x3, ys[i + 2] = y3, zs[i + 2] = z3;
}

int qqcnt5(PlotState *s, const double *x3, const double *y3, const double *z3, const double *L, int nlev)
{
    double xs[3 * kPieceLimit], ys[3 * kPieceLimit], zs[3 * kPieceLimit];
    int pieces = 1;
    store(xs, ys, zs, 0, Vertex{x3[0], y3[0], z3[0]}, Vertex{x3[1], y3[1], z3[1]}, Vertex{x3[2], y3[2], z3[2]});
    const double e = s->coord_epsilon;
    for (int l = 0; l < nlev; ++l) {
        const double w = L[l];
        const int existing = pieces;
        for (int j = 0; j < existing; ++j) {
            if (pieces > kPieceLimit - 2) continue;
            Vertex v[3];
            load(xs, ys, zs, j, v);
            int below[3], above[3], on[3], nb = 0, na = 0, no = 0;
            for (int k = 0; k < 3; ++k) {
                if (w - v[k].z > e)
                    below[nb++] = k;
                else if (v[k].z - w > e)
                    above[na++] = k;
                else
                    on[no++] = k;
            }
            if (nb == 1 && na == 2) {
                const Vertex &b = v[below[0]], &a1 = v[above[0]], &a2 = v[above[1]];
                const Vertex p = crossing(b, a1, w), q = crossing(b, a2, w);
                store(xs, ys, zs, j, b, p, q);
                store(xs, ys, zs, pieces++, p, a1, a2);
                store(xs, ys, zs, pieces++, p, q, a2);
            } else if (na == 1 && nb == 2) {
                const Vertex &a = v[above[0]], &b1 = v[below[0]], &b2 = v[below[1]];
                const Vertex p = crossing(a, b1, w), q = crossing(a, b2, w);
                store(xs, ys, zs, j, a, p, q);
                store(xs, ys, zs, pieces++, p, b1, b2);
                store(xs, ys, zs, pieces++, p, q, b2);
            } else if (na == 1 && nb == 1 && no == 1) {
                const Vertex &a = v[above[0]], &b = v[below[0]], &o = v[on[0]];
                const Vertex p = crossing(a, b, w);
                store(xs, ys, zs, j, o, b, p);
                store(xs, ys, zs, pieces++, o, a, p);
            }
        }
    }
    for (int j = 0; j < pieces; ++j) {
        Vertex v[3];
        load(xs, ys, zs, j, v);
        const double mean = (v[0].z + v[1].z + v[2].z) / 3;
        const int c = qqcnt4(s, L, nlev, qqLevIndex(mean, L, nlev));
        if (c != -1) fill_triangle(s, v, c);
    }
    return pieces;
}

extern "C" VXL_API void confll(const double *x, const double *y, const double *z, int n, const int *i1,
                               const int *i2, const int *i3, int ntri, const double *zlev, int nlev)
{
    PlotState *s = jqqlev(2, 3, "confll");
    if (s == nullptr) return;
    // The colour range and the bands need at least one level.
    if (nlev < 1) {
        warni1(s, Warning::BadParameter, nlev);
        return;
    }
    const vx::TriangleData d{x, y, z, n, i1, i2, i3, ntri};
    if (!d.indices_valid(s)) return;
    if (s->contour_colour_count > 0 && s->contour_colour_count < nlev)
        qqerror(s, Warning::MoreLevelsThanColours, "More contour levels as defined colours");

    std::vector<double> L, order;
    if (!contour_sort_levels(s, zlev, nlev, L, order)) return;
    s->contour_level_order = order.data();
    // The band colours follow the rules of the cells of conshd.
    const int saved_method = s->shade_contour_method;
    s->shade_contour_method = 0;
    const ShadeSaved saved = shade_begin(s, L.data(), nlev, L[0], L[nlev - 1]);

    for (int t = 0; t < ntri; ++t) {
        int v[3];
        if (!d.vertices(t, v)) continue;
        Vertex corner[3];
        int band[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = Vertex{x[v[k]], y[v[k]], z[v[k]]};
            band[k] = qqLevIndex(corner[k].z, L.data(), nlev);
        }
        if (band[0] == band[1] && band[1] == band[2]) {
            const int c = qqcnt4(s, L.data(), nlev, band[0]);
            if (c != -1) fill_triangle(s, corner, c);
            continue;
        }
        const double cx[3] = {corner[0].x, corner[1].x, corner[2].x};
        const double cy[3] = {corner[0].y, corner[1].y, corner[2].y};
        const double cz[3] = {corner[0].z, corner[1].z, corner[2].z};
        qqcnt5(s, cx, cy, cz, L.data(), nlev);
    }
    shade_end(s, saved);
    s->shade_contour_method = saved_method;
}
