// Shaded contours on 3D surfaces (conshd3d): every cell of the matrix is
// split into two triangles, each triangle is cut along the levels into
// pieces of one band, and each piece is drawn as a shaded 3D triangle in
// its band's colour. Mesh lines outline only the piece edges on a level,
// so they show the contour lines on the surface.
#include "plot3d/contour_surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/colour_bar.h"
#include "fields/contours.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/shaded_surfaces.h"
#include "plot3d/zbuffer.h"

namespace {

constexpr int64_t kSolidPattern = 16;
// The pieces of one cell: the list never grows past this, as a piece is
// drawn whole once the list holds more than kPieceLimit.
constexpr int kMaxPieces = 100;
constexpr int kPieceLimit = 97;

bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

struct Vertex {
    double x, y, z;
};

// The pieces of a cell, in one allocation for the whole call.
struct PieceList {
    double *x, *y, *z;  // 3 per piece
    int count = 0;
    void set(int k, const Vertex &a, const Vertex &b, const Vertex &c)
    {
        const Vertex v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            x[3 * k + i] = v[i].x;
            y[3 * k + i] = v[i].y;
            z[3 * k + i] = v[i].z;
        }
    }
    void append(const Vertex &a, const Vertex &b, const Vertex &c) { set(count++, a, b, c); }
    Vertex at(int k, int i) const { return {x[3 * k + i], y[3 * k + i], z[3 * k + i]}; }
};

// The point of the edge p q where the values reach the level g; it takes
// the value g itself.
Vertex crossing(const Vertex &p, const Vertex &q, double g)
{
    const double t = (g - p.z) / (q.z - p.z);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), g};
}

// What one side draws with: the cell's normal, the levels and the mesh mode.
struct Side {
    PlotState *s;
    const double *L;
    int nlev;
    const double *normal;  // null without lighting
    bool lower_edges;      // mesh lines also on the lower level of a band
};

// The edge (1: vertices 0-1, 2: 1-2, 3: 2-0) whose two ends lie within
// the tolerance of level, or -1.
int edge_on(const PlotState *s, const Vertex v[3], double level)
{
    const double eps = s->coord_epsilon;
    for (int e = 0; e < 3; ++e) {
        const Vertex &a = v[e], &b = v[(e + 1) % 3];
        if (std::fabs(a.z - level) <= eps && std::fabs(b.z - level) <= eps) return e + 1;
    }
    return -1;
}

// Draw one piece in a band colour with its outline value.
void draw_piece(const Side &d, const Vertex &a, const Vertex &b, const Vertex &c, int colour, int outline)
{
    if (colour == -1) return;
    PlotState *s = d.s;
    s->contour_edge_outline = outline;
    const Vertex v[3] = {a, b, c};
    double x[3], y[3], z[3], r[3] = {}, g[3] = {}, bl[3] = {};
    for (int i = 0; i < 3; ++i) qqbas3(s, v[i].x, v[i].y, v[i].z, &x[i], &y[i], &z[i]);
    if (d.normal != nullptr) {
        double *m = s->light_material_diffuse;
        qqgrgb(s, colour, &m[0], &m[1], &m[2]);
    }
    int flat = colour;
    qqconlit(s, x, y, z, 3, r, g, bl, d.normal, &flat);
    qqds3d(s, x, y, z, r, g, bl, 3, flat);
}

// A piece drawn whole in band b: its outline, under mesh lines on, is an
// edge on the band's lower level.
void draw_whole(const Side &d, const Vertex v[3], int band)
{
    const int outline = d.lower_edges && band > 0 ? edge_on(d.s, v, d.L[band - 1]) : -1;
    draw_piece(d, v[0], v[1], v[2], qqcnt4(d.s, d.L, d.nlev, band), outline);
}

// Piece k of the list: drawn whole when it lies in one band, else its part
// in the lowest band drawn and the rest appended to the list.
void cut_piece(const Side &d, PieceList &list, int k)
{
    PlotState *s = d.s;
    const Vertex v[3] = {list.at(k, 0), list.at(k, 1), list.at(k, 2)};
    int band[3];
    for (int i = 0; i < 3; ++i) band[i] = contour_band(s, v[i].z, d.L, d.nlev);
    // A full list draws the piece whole in the band of its first vertex.
    if (list.count > kPieceLimit || (band[0] == band[1] && band[1] == band[2])) {
        draw_whole(d, v, band[0]);
        return;
    }
    // c: a vertex of the lowest band b; the others follow it in turn.
    int c = 0;
    for (int i = 1; i < 3; ++i)
        if (band[i] < band[c]) c = i;
    const int b = band[c];
    const double g = d.L[b];
    const int u = qqcnt4(s, d.L, d.nlev, b);
    const Vertex &P = v[c], &Q = v[(c + 1) % 3], &R = v[(c + 2) % 3];
    const bool q_low = band[(c + 1) % 3] == b, r_low = band[(c + 2) % 3] == b;
    const double eps = s->coord_epsilon;
    const bool q_on = !q_low && std::fabs(Q.z - g) <= eps, r_on = !r_low && std::fabs(R.z - g) <= eps;
    if (!q_low && !r_low) {
        // P alone in band b.
        if (q_on && r_on) {
            draw_piece(d, P, Q, R, u, 2);
        } else if (q_on) {
            const Vertex X = crossing(P, R, g);
            draw_piece(d, P, Q, X, u, 2);
            list.append(X, Q, R);
        } else if (r_on) {
            const Vertex X = crossing(P, Q, g);
            draw_piece(d, P, X, R, u, 2);
            list.append(X, Q, R);
        } else {
            const Vertex X = crossing(P, Q, g), Y = crossing(P, R, g);
            draw_piece(d, P, X, Y, u, 2);
            list.append(X, Q, R);
            list.append(R, Y, X);
        }
        return;
    }
    // Two vertices in band b: the lower one first, then the one above.
    const Vertex &A = q_low ? P : R, &B = q_low ? Q : P, &E = q_low ? R : Q;
    const bool e_on = q_low ? r_on : q_on;
    if (e_on) {
        const Vertex w[3] = {A, B, E};
        const int outline = d.lower_edges && b > 0 ? edge_on(s, w, d.L[b - 1]) : -1;
        draw_piece(d, A, B, E, u, outline);
        return;
    }
    const Vertex XB = crossing(B, E, g), XA = crossing(A, E, g);
    const Vertex first[3] = {A, B, XB};
    draw_piece(d, A, B, XB, u, d.lower_edges && b > 0 ? edge_on(s, first, d.L[b - 1]) : -1);
    draw_piece(d, A, XB, XA, u, 2);
    list.append(XA, XB, E);
}

} // namespace

int contour_band(const PlotState *s, double value, const double *L, int nlev)
{
    return static_cast<int>(std::upper_bound(L, L + nlev, value + s->coord_epsilon) - L);
}

void qqconlit(PlotState *s, const double *x3, const double *y3, const double *z3, int np, double *r, double *g,
              double *b, const double normal[3], int *colour)
{
    if (s->light_on == 1 && normal != nullptr) {
        double m[3] = {0, 0, 0};
        for (int i = 0; i < np; ++i) {
            qqglit(s, x3[i], y3[i], z3[i], normal[0], normal[1], normal[2], &r[i], &g[i], &b[i]);
            m[0] += r[i] / np;
            m[1] += g[i] / np;
            m[2] += b[i] / np;
        }
        if (!raster_output(s)) {
            *colour = lit_colour_value(m[0], m[1], m[2]);
        } else if (s->shade_surface_mode != 1) {
            for (int i = 0; i < np; ++i) {
                r[i] = m[0];
                g[i] = m[1];
                b[i] = m[2];
            }
        }
        return;
    }
    if (!raster_output(s)) return;
    for (int i = 0; i < np; ++i) qqgrgb(s, *colour, &r[i], &g[i], &b[i]);
}

void qqcon3d(PlotState *s, const double *x, int n, const double *y, int m, const double *z, const double *L,
             int nlev, int side)
{
    double *store = static_cast<double *>(std::malloc(3 * 3 * kMaxPieces * sizeof(double)));
    if (store == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    double diffuse[3];
    std::copy(s->light_material_diffuse, s->light_material_diffuse + 3, diffuse);
    const bool lit = s->light_on == 1;
    const int cull = s->surface_cull_mode;
    double normal[3];
    const Side d{s, L, nlev, lit ? normal : nullptr, s->surface_mesh_mode == 1};
    PieceList list{store, store + 3 * kMaxPieces, store + 6 * kMaxPieces};
    const auto at = [&](int i, int j) { return Vertex{x[i], y[j], z[static_cast<int64_t>(i) * m + j]}; };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < m; ++j) {
            const Vertex p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
            if (std::isnan(p00.z) || std::isnan(p10.z) || std::isnan(p11.z) || std::isnan(p01.z)) continue;
            if (cull != 0 || lit) {
                double ax[3], ay[3], az[3];
                const Vertex t[3] = {p00, p10, p11};
                for (int k = 0; k < 3; ++k) qqbas3(s, t[k].x, t[k].y, t[k].z, &ax[k], &ay[k], &az[k]);
                if (cull != 0 && jqqbfc(s, ax, ay, az, side) == cull) continue;
                if (lit)
                    qqgnvc(ax[0], ay[0], az[0], ax[1], ay[1], az[1], ax[2], ay[2], az[2], &normal[0], &normal[1],
                           &normal[2], side);
            }
            list.count = 0;
            list.append(p00, p10, p11);
            list.append(p11, p01, p00);
            for (int k = 0; k < list.count; ++k) cut_piece(d, list, k);
        }
    std::copy(diffuse, diffuse + 3, s->light_material_diffuse);
    std::free(store);
}

extern "C" {

VXL_API void conshd3d(const double *x, int n, const double *y, int m, const double *z, const double *zlev, int nlev)
{
    PlotState *s = jqqlev(3, 3, "conshd3d");
    if (s == nullptr || qqini3d(s, 0) != 0) return;
    if (s->contour_colour_count > 0 && s->contour_colour_count < nlev)
        qqerror(s, Warning::MoreLevelsThanColours, "More contour levels as defined colours");
    if (n <= 1 || m <= 1 || nlev <= 0) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (x == nullptr || y == nullptr || z == nullptr || zlev == nullptr) return;
    // A level that is no number has no place among the others.
    for (int k = 0; k < nlev; ++k)
        if (std::isnan(zlev[k])) {
            warnin(s, Warning::BadParameter);
            return;
        }
    std::vector<double> L, order;
    if (!contour_sort_levels(s, zlev, nlev, L, order)) return;
    for (int k = 0; k + 1 < nlev; ++k)
        if (!(L[k + 1] - L[k] >= s->coord_epsilon)) {
            qqerror(s, Warning::IdenticalLevels, "Identical levels");
            return;
        }
    if (s->shade_zscale_on == 1) setzpa(s, s->shade_z_range[0], s->shade_z_range[1]);
    else setzpa(s, s->axis3d_scaling[2][0], s->axis3d_scaling[2][1]);

    const int colour = s->colour_current, mesh = s->surface_mesh_colour[0], method = s->shade_contour_method;
    const int64_t pattern = s->pattern_current;
    qqshdpat(s, kSolidPattern);
    if (s->surface_mesh_colour[0] == -1) s->surface_mesh_colour[0] = colour;
    // Band colours by the cell rules.
    s->shade_contour_method = 0;
    s->contour_level_order = order.data();
    shade_legend(s, L.data(), nlev);
    qqsclr(s, colour);

    ShadedFrame frame;
    if (hidden_surface_begin(s, static_cast<int64_t>(n) * m, &frame, 4)) {
        shaded_passes(s, [&](int side) { qqcon3d(s, x, n, y, m, z, L.data(), nlev, side); });
        shaded_end(s, frame);
    }
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
    if (s->colour_current != colour) qqsclr(s, colour);
    s->surface_mesh_colour[0] = mesh;
    s->shade_contour_method = method;
    s->contour_edge_outline = 0;
    s->contour_level_order = nullptr;
}

} // extern "C"
