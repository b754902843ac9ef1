// Shaded contours of a matrix: conshd on a rectangular grid, conshd2 on a
// curvilinear one, and the level colours of conclr.
//
// Two methods. CELL fills every grid cell on its own: in one colour when
// its corners lie in one band, split along the level when one level
// crosses it, and as small sub-cells when more levels cross it. POLY runs
// the contour tracer for each level and fills every closed line in the
// level's colour, later levels over earlier ones.
//
// Bands: with the levels sorted, L[0] < ... < L[nlev - 1], band k holds
// the values L[k - 1] < z <= L[k] (band 0 everything up to L[0], band nlev
// everything above the highest level).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "charts/axes.h"
#include "charts/colour_bar.h"
#include "charts/legend.h"
#include "fields/contours.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr int kFillPoints = 25000;
// A sub-cell of a cell that several levels cross is about this many plot
// units wide and high.
constexpr int kSubCell = 5;
// The most points one polygon of qqcnt7 outlines on PostScript and PDF.
constexpr int kOutlinePoints = 16;
// How far boxes reach beyond their cell on PostScript and PDF pages, in
// plot units.
constexpr double kBoxOverlap = 0.5;

// The grid of one call: rectangular (x[n], y[m]) or curvilinear (x, y, z
// all n by m), the x index outermost.
struct ShadeGrid {
    const double *x, *y, *z;
    int n, m;
    bool curvilinear;

    std::size_t at(int i, int j) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(m) + j; }
    double xv(int i, int j) const { return curvilinear ? x[at(i, j)] : x[i]; }
    double yv(int i, int j) const { return curvilinear ? y[at(i, j)] : y[j]; }
};

// The user's position (1-based) of the k-th smallest level (1-based).
int level_position(const PlotState *s, int k)
{
    const double *order = s->contour_level_order;
    if (order == nullptr) return k;
    return static_cast<int>(std::lround(order[k - 1]));
}

// The colour the user gave level k (1-based, sorted), or -1 when the
// user's position of that level has no colour. The position decides, so
// that levels given in descending order keep their colours.
int user_colour(const PlotState *s, int k)
{
    const int o = level_position(s, k);
    if (o < 1 || o > s->contour_colour_count) return -1;
    return s->contour_colours[o - 1];
}

// The colour of level k (1-based, sorted): the user's or the mapped one.
int level_colour(PlotState *s, const double *L, int k)
{
    const int c = user_colour(s, k);
    return c >= 0 ? c : jqqclr(s, L[k - 1]);
}

// The plot-unit extent that one sub-cell count may not exceed: a cell far
// larger than the page is cut no finer than the page needs.
int sub_count(const PlotState *s, double extent)
{
    const double page = std::max(s->page_width, s->page_height);
    const double limit = page / kSubCell + 1;
    const double c = std::fabs(extent);
    if (!(c < limit * kSubCell)) return static_cast<int>(limit);
    const int k = static_cast<int>(c) / kSubCell;
    return k < 1 ? 1 : k;
}

bool finite4(const double *v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]); }

// A cell whose corners lie in more than one band beyond a single level:
// cut into sub-cells, each in the colour of its interpolated value.
void subdivide_rectangle(PlotState *s, const double *cx, const double *cy, const double *cz, const double *L,
                         int nlev)
{
    double p0x, p0y, p2x, p2y;
    qqpos2(s, cx[0], cy[0], &p0x, &p0y);
    qqpos2(s, cx[2], cy[2], &p2x, &p2y);
    if (!std::isfinite(p0x) || !std::isfinite(p0y) || !std::isfinite(p2x) || !std::isfinite(p2y)) return;
    const int nx = sub_count(s, p2x - p0x), ny = sub_count(s, p2y - p0y);
    const double dx = (cx[1] - cx[0]) / nx, dy = (cy[3] - cy[0]) / ny;
    for (int a = 0; a < nx; ++a) {
        const double u = (a + 0.5) / nx;
        const double xa = cx[0] + a * dx, xb = a == nx - 1 ? cx[1] : cx[0] + (a + 1) * dx;
        for (int b = 0; b < ny; ++b) {
            const double v = (b + 0.5) / ny;
            const double zc = (1 - u) * (1 - v) * cz[0] + u * (1 - v) * cz[1] + u * v * cz[2] + (1 - u) * v * cz[3];
            const int c = qqcnt4(s, L, nlev, qqLevIndex(zc, L, nlev));
            if (c == -1) continue;
            const double ya = cy[0] + b * dy, yb = b == ny - 1 ? cy[3] : cy[0] + (b + 1) * dy;
            qqcnt0(s, xa, ya, xb, yb, c);
        }
    }
}

// The point at fraction t from a to b.
double lerp(double a, double b, double t) { return a + t * (b - a); }

// The same on a curvilinear grid: the quadrilateral cut bilinearly, each
// sub-quadrilateral in the colour of the mean of its corner values.
void subdivide_quad(PlotState *s, const double *cx, const double *cy, const double *cz, const double *L, int nlev)
{
    double px[4], py[4];
    for (int k = 0; k < 4; ++k) {
        qqpos2(s, cx[k], cy[k], &px[k], &py[k]);
        if (!std::isfinite(px[k]) || !std::isfinite(py[k])) return;
    }
    const double ex = std::max(std::fabs(px[1] - px[0]), std::fabs(px[3] - px[2]));
    const double ey = std::max(std::fabs(py[2] - py[1]), std::fabs(py[3] - py[0]));
    const int nu = sub_count(s, ex), nv = sub_count(s, ey);
    // The point of the cell at fractions (a / nu, b / nv): along c0-c1 and
    // c3-c2, then between the two.
    auto at = [&](int a, int b, double *x, double *y, double *z) {
        const double t = static_cast<double>(a) / nu, r = static_cast<double>(b) / nv;
        *x = lerp(lerp(cx[0], cx[1], t), lerp(cx[3], cx[2], t), r);
        *y = lerp(lerp(cy[0], cy[1], t), lerp(cy[3], cy[2], t), r);
        *z = lerp(lerp(cz[0], cz[1], t), lerp(cz[3], cz[2], t), r);
    };
    for (int a = 0; a < nu; ++a) {
        for (int b = 0; b < nv; ++b) {
            double ux[4], uy[4], uz[4];
            at(a, b, &ux[0], &uy[0], &uz[0]);
            at(a + 1, b, &ux[1], &uy[1], &uz[1]);
            at(a + 1, b + 1, &ux[2], &uy[2], &uz[2]);
            at(a, b + 1, &ux[3], &uy[3], &uz[3]);
            const int c = qqcnt4(s, L, nlev, qqLevIndex((uz[0] + uz[1] + uz[2] + uz[3]) / 4, L, nlev));
            if (c == -1) continue;
            double qx[4], qy[4];
            for (int k = 0; k < 4; ++k) qqpos2(s, ux[k], uy[k], &qx[k], &qy[k]);
            qqsclr(s, c);
            qqcnt7(s, qx, qy, 4);
        }
    }
}

// One cell of the CELL method, corners counter-clockwise from (i, j).
void shade_cell(PlotState *s, const ShadeGrid &g, int i, int j, const double *L, int nlev)
{
    const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
    double cx[4], cy[4], cz[4];
    for (int k = 0; k < 4; ++k) {
        cx[k] = g.xv(ci[k], cj[k]);
        cy[k] = g.yv(ci[k], cj[k]);
        cz[k] = g.z[g.at(ci[k], cj[k])];
    }
    // A cell with a missing value or coordinate stays empty.
    if (!finite4(cz) || !finite4(cx) || !finite4(cy)) return;
    if (s->proj_type >= 30 && s->proj_type <= 39 && s->map_round_outline == 1 && qqchkazi(s, cx, cy, 4) == 1)
        return;
    int band[4];
    for (int k = 0; k < 4; ++k) band[k] = qqLevIndex(cz[k], L, nlev);
    const int lo = std::min({band[0], band[1], band[2], band[3]});
    const int hi = std::max({band[0], band[1], band[2], band[3]});
    if (lo == hi) {
        const int c = qqcnt4(s, L, nlev, lo);
        if (c == -1) return;
        if (!g.curvilinear) {
            qqcnt0(s, cx[0], cy[0], cx[2], cy[2], c);
            return;
        }
        double px[4], py[4];
        for (int k = 0; k < 4; ++k) qqpos2(s, cx[k], cy[k], &px[k], &py[k]);
        qqsclr(s, c);
        qqcnt7(s, px, py, 4);
    } else if (hi == lo + 1) {
        qqcnt1(s, cx, cy, cz, band, L, nlev);
    } else if (g.curvilinear) {
        subdivide_quad(s, cx, cy, cz, L, nlev);
    } else {
        subdivide_rectangle(s, cx, cy, cz, L, nlev);
    }
}

// What the refusals of conshd and conshd2 have in common: no level, a
// missing level, a grid too small to hold a cell.
bool arguments_refused(PlotState *s, int n, int m, const double *zlev, int nlev)
{
    if (nlev < 1) {
        warni1(s, Warning::BadParameter, nlev);
        return true;
    }
    for (int k = 0; k < nlev; ++k)
        if (std::isnan(zlev[k])) {
            warnin(s, Warning::BadParameter);
            return true;
        }
    if (n < 2 || m < 2) {
        warni1(s, Warning::BadParameter, n < m ? n : m);
        return true;
    }
    return false;
}

void trace_polygons(PlotState *s, const ShadeGrid &g, const double *zlev, int nlev)
{
    double *buffer = static_cast<double *>(std::malloc(2 * kFillPoints * sizeof(double)));
    if (buffer == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    s->contour_fill_buffers[0] = buffer;
    s->contour_fill_buffers[1] = buffer + kFillPoints;
    s->contour_fill_point_count = 0;
    s->contour_fill_polygon_mode = 1;
    // Fills carry no labels.
    const int saved_kind = s->contour_label_kind;
    s->contour_label_kind = 0;
    for (int i = 1; i <= nlev; ++i) {
        qqsclr(s, qqcnt4(s, zlev, nlev, i));
        if (g.curvilinear)
            contu12(s, g.x, g.y, g.z, g.n, g.m, zlev[i - 1]);
        else
            contu1(s, g.x, g.n, g.y, g.m, g.z, zlev[i - 1]);
    }
    s->contour_label_kind = saved_kind;
    s->contour_fill_polygon_mode = 0;
    s->contour_fill_buffers[0] = s->contour_fill_buffers[1] = nullptr;
    std::free(buffer);
}

void shade(PlotState *s, const ShadeGrid &g, const double *zlev, int nlev)
{
    if (s->contour_colour_count > 0 && s->contour_colour_count < nlev)
        qqerror(s, Warning::MoreLevelsThanColours, "More contour levels as defined colours");
    if (g.curvilinear) {
        if (contour_log_refused(s, g.x, g.n, g.m, 1) || contour_log_refused(s, g.y, g.n, g.m, 2)) return;
    } else if (jqqlgx(s, g.x, g.n, 1) != 0 || jqqlgx(s, g.y, g.m, 2) != 0) {
        return;
    }

    const bool poly = s->shade_contour_method == 1;
    std::vector<double> order, sorted;
    if (poly) {
        try {
            order.resize(static_cast<std::size_t>(nlev));
        } catch (...) {
            warnin(s, Warning::NoMemory);
            return;
        }
        std::iota(order.begin(), order.end(), 1.0);
    } else if (!contour_sort_levels(s, zlev, nlev, sorted, order)) {
        return;
    }
    const double *L = poly ? zlev : sorted.data();
    s->contour_level_order = order.data();
    const auto range = std::minmax_element(zlev, zlev + nlev);
    const ShadeSaved saved = shade_begin(s, L, nlev, *range.first, *range.second);

    if (poly) {
        trace_polygons(s, g, zlev, nlev);
    } else {
        for (int i = 0; i < g.n - 1; ++i)
            for (int j = 0; j < g.m - 1; ++j) shade_cell(s, g, i, j, L, nlev);
    }
    shade_end(s, saved);
}

} // namespace

// ---- What every kind of shaded contours does around its fills ----------------------------

bool contour_sort_levels(PlotState *s, const double *zlev, int nlev, std::vector<double> &L,
                         std::vector<double> &order)
{
    std::vector<int> idx;
    try {
        L.resize(static_cast<std::size_t>(nlev));
        order.resize(static_cast<std::size_t>(nlev));
        idx.resize(static_cast<std::size_t>(nlev));
    } catch (...) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return zlev[a] < zlev[b]; });
    for (int k = 0; k < nlev; ++k) {
        L[k] = zlev[idx[k]];
        order[k] = idx[k] + 1;
    }
    return true;
}

ShadeSaved shade_begin(PlotState *s, const double *L, int nlev, double zmin, double zmax)
{
    if (s->shade_zscale_on == 1)
        setzpa(s, s->shade_z_range[0], s->shade_z_range[1]);
    else
        setzpa(s, zmin, zmax);
    const ShadeSaved saved{s->colour_current, s->pattern_current};
    s->coord_internal_flag = 1;
    qqshdpat(s, 16);
    shade_legend(s, L, nlev);
    sclpax(s, 0);
    return saved;
}

void shade_legend(PlotState *s, const double *L, int nlev)
{
    s->legend_entry_is_area = 1;
    for (int k = 1; k <= nlev; ++k) {
        const int c = qqcnt4(s, L, nlev, k);
        if (c == -1) continue;
        qqsclr(s, c);
        slegnd(s, k);
    }
}

void shade_end(PlotState *s, const ShadeSaved &saved)
{
    s->contour_level_order = nullptr;
    sclpax(s, 1);
    if (s->colour_current != saved.colour) qqsclr(s, saved.colour);
    if (s->pattern_current != saved.pattern) qqshdpat(s, saved.pattern);
    s->coord_internal_flag = 0;
}

// ---- Bands and their colours -----------------------------------------------------

int qqLevIndex(double z, const double *L, int nlev)
{
    // The first k with z <= L[k]; nlev when there is none.
    return static_cast<int>(std::lower_bound(L, L + nlev, z) - L);
}

int qqcnt4(PlotState *s, const double *L, int nlev, int k)
{
    if (s->shade_contour_method == 1) return k == 0 ? s->colour_index_low : level_colour(s, L, k);
    const int bands = s->shade_cell_bands;   // 0 BOTH, 1 UPPE, 2 LOWE, 3 NONE
    const int choice = s->shade_colour_choice; // 0 LOWE, 1 MIDD, 2 UPPE
    if (k >= nlev) {
        if (bands == 2 || bands == 3) return -1;
        if (choice == 2) return s->colour_index_high;
        return level_colour(s, L, nlev);
    }
    if (k <= 0) {
        if (bands == 1 || bands == 3) return -1;
        if (choice != 2) return s->colour_index_low;
        return nlev < 1 ? s->colour_index_high : level_colour(s, L, 1);
    }
    if (choice == 0) return level_colour(s, L, k);
    if (choice == 2) return level_colour(s, L, k + 1);
    const int c = user_colour(s, k);
    return c >= 0 ? c : jqqclr(s, (L[k - 1] + L[k]) / 2);
}

// ---- Filling ------------------------------------------------------------------------

void qqcnt0(PlotState *s, double xa, double ya, double xb, double yb, int colour)
{
    if (s->proj_type > 9 || s->plot3d_plane_state != 0) {
        double px[4], py[4];
        qqpos2(s, xa, ya, &px[0], &py[0]);
        qqpos2(s, xb, ya, &px[1], &py[1]);
        qqpos2(s, xb, yb, &px[2], &py[2]);
        qqpos2(s, xa, yb, &px[3], &py[3]);
        qqsclr(s, colour);
        qqcnt7(s, px, py, 4);
        return;
    }
    double x1, y1, x2, y2;
    qqpos2(s, xa, ya, &x1, &y1);
    qqpos2(s, xb, yb, &x2, &y2);
    // PostScript and PDF renderers can leave a hairline between boxes that
    // only touch; half a plot unit more on each side closes it, as the
    // outline does for polygons.
    const double grow = vx_ops(s)->fill_overlap != 0 ? kBoxOverlap : 0.0;
    dbox(s, std::min(x1, x2) - grow, std::min(y1, y2) - grow, std::max(x1, x2) + grow, std::max(y1, y2) + grow,
         colour);
}

void qqcnt7(PlotState *s, double *xp, double *yp, int np)
{
    if (np < 3) return;
    // The fill may overwrite the points; the outline needs them after it.
    double ox[kOutlinePoints], oy[kOutlinePoints];
    const bool outline = vx_ops(s)->fill_overlap != 0 && np <= kOutlinePoints;
    if (outline) {
        std::copy(xp, xp + np, ox);
        std::copy(yp, yp + np, oy);
    }
    if (s->plot3d_plane_state == 1) {
        s->plot3d_plane_state = 2;
        for (int k = 0; k < np; ++k) {
            double x = xp[k] + s->origin_x, y = yp[k] + s->origin_y;
            qqprj3d(s, &x, &y);
            if (x < s->clip_window[0] || x > s->clip_window[2] || y < s->clip_window[1] || y > s->clip_window[3])
                s->plot3d_plane_state = 3;
            xp[k] = x - s->origin_x;
            yp[k] = y - s->origin_y;
        }
        dareaf(s, xp, yp, np);
        s->plot3d_plane_state = 1;
    } else {
        dareaf(s, xp, yp, np);
    }
    // PostScript and PDF renderers leave hairline gaps between adjacent
    // fills; the outline in the fill colour closes them.
    if (outline) arealx(s, ox, oy, np);
}

// ---- The exact split of a cell that one level crosses ------------------------------

void qqgpkt(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, double w, double *xp,
            double *yp)
{
    const double h = z1 == z2 ? 1.0 : (z2 - w) / (z2 - z1);
    qqpos2(s, x2 - h * (x2 - x1), y2 - h * (y2 - y1), xp, yp);
}

void qqcnt1(PlotState *s, const double *x, const double *y, const double *z, const int *band, const double *L,
            int nlev)
{
    const int u = std::min({band[0], band[1], band[2], band[3]});
    const int v = u + 1;
    // Turn the corners so that the first is in the lower band and the next
    // one (counter-clockwise) in the upper.
    int first = 0;
    for (int k = 0; k < 4; ++k)
        if (band[k] == u && band[(k + 1) % 4] == v) {
            first = k;
            break;
        }
    double rx[4], ry[4], rz[4];
    for (int k = 0; k < 4; ++k) {
        rx[k] = x[(first + k) % 4];
        ry[k] = y[(first + k) % 4];
        rz[k] = z[(first + k) % 4];
    }
    const double w = L[u];
    const double zm = (z[0] + z[1] + z[2] + z[3]) / 4;
    qqcnt3(s, rx, ry, rz, u, v, L, nlev, w, zm > w ? 0 : 1);
}

void qqcnt3(PlotState *s, const double *x, const double *y, const double *z, int u, int v, const double *L, int nlev,
            double w, int centre_low)
{
    const double xm = (x[0] + x[1] + x[2] + x[3]) / 4, ym = (y[0] + y[1] + y[2] + y[3]) / 4;
    const double zm = (z[0] + z[1] + z[2] + z[3]) / 4;
    // A corner is on the centre's side when it lies in the centre's band.
    bool same[4];
    for (int k = 0; k < 4; ++k) same[k] = (z[k] > w) == (centre_low == 0);
    // The crossing on the half-diagonal from the centre to corner k and on
    // the edge from corner k to corner k + 1.
    auto diagonal = [&](int k, double *px, double *py) { qqgpkt(s, xm, ym, zm, x[k], y[k], z[k], w, px, py); };
    auto edge = [&](int k, double *px, double *py) {
        const int l = (k + 1) % 4;
        qqgpkt(s, x[k], y[k], z[k], x[l], y[l], z[l], w, px, py);
    };
    auto corner = [&](int k, double *px, double *py) { qqpos2(s, x[k], y[k], px, py); };

    const int centre_colour = qqcnt4(s, L, nlev, centre_low ? u : v);
    const int other_colour = qqcnt4(s, L, nlev, centre_low ? v : u);
    double px[12], py[12];

    // The tips of the other band first: each run of consecutive corners on
    // the other side, from the edge crossing before it along the corners to
    // the edge crossing after it and back along the half-diagonals.
    if (other_colour != -1) {
        int start = 0;
        while (!same[start]) start = (start + 1) % 4; // a corner on the centre's side exists
        for (int step = 1; step <= 4; ++step) {
            const int a = (start + step) % 4;
            if (same[a] || !same[(a + 3) % 4]) continue;
            int np = 0;
            edge((a + 3) % 4, &px[np], &py[np]), ++np;
            int b = a;
            for (;;) {
                corner(b, &px[np], &py[np]), ++np;
                if (same[(b + 1) % 4]) break;
                b = (b + 1) % 4;
            }
            edge(b, &px[np], &py[np]), ++np;
            for (int k = b;; k = (k + 3) % 4) {
                diagonal(k, &px[np], &py[np]), ++np;
                if (k == a) break;
            }
            qqsclr(s, other_colour);
            qqcnt7(s, px, py, np);
        }
    }
    // Then the part around the centre, one polygon star-shaped from it.
    if (centre_colour != -1) {
        int np = 0;
        for (int k = 0; k < 4; ++k) {
            if (same[k]) corner(k, &px[np], &py[np]);
            else diagonal(k, &px[np], &py[np]);
            ++np;
            if (same[k] != same[(k + 1) % 4]) edge(k, &px[np], &py[np]), ++np;
        }
        qqsclr(s, centre_colour);
        qqcnt7(s, px, py, np);
    }
}

// ---- Public routines ---------------------------------------------------------------

extern "C" {

VXL_API void conshd(const double *x, int n, const double *y, int m, const double *z, const double *zlev, int nlev)
{
    PlotState *s = jqqlev(2, 3, "conshd");
    if (s == nullptr || arguments_refused(s, n, m, zlev, nlev)) return;
    shade(s, ShadeGrid{x, y, z, n, m, false}, zlev, nlev);
}

VXL_API void conshd2(const double *x, const double *y, const double *z, int n, int m, const double *zlev, int nlev)
{
    PlotState *s = jqqlev(2, 3, "conshd2");
    if (s == nullptr || arguments_refused(s, n, m, zlev, nlev)) return;
    shade(s, ShadeGrid{x, y, z, n, m, true}, zlev, nlev);
}

VXL_API void conclr(const int *nclr, int n)
{
    PlotState *s = chkini("conclr");
    if (n < 0 || n > 256) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    for (int k = 0; k < n; ++k) s->contour_colours[k] = nclr[k] & 255;
    s->contour_colour_count = n;
}

} // extern "C"
