// The walk through the grid that contour lines and contour points share.
//
// A line is followed from grid edge to grid edge. The current edge joins a
// low point A to its high neighbour B; the cell examined lies on the left
// of B - A (x to the right, y upwards), with C next to A and D next to B.
// The cell's centre M takes the mean value of the four corners and cuts the
// cell into four triangles, through which the line goes on linearly; that
// settles saddle cells by their centre value. Every crossing goes to the
// caller's emitter as (high point, low point).
//
// Lines start from the grid boundary before the interior: the boundary is
// walked counter-clockwise and a line starts where it passes from low to
// high, so an open line is followed once, from that end. Interior starts
// are the edges along x with the low end left whose visited bit is clear;
// the walk sets that bit on every such edge it crosses and stops when it
// meets one already set, so a closed line is traced once and ends with a
// repetition of its first point.
//
// A cell with a corner that is NaN or infinite (value or coordinate) is a
// hole in the grid: lines end at its edges as at the grid boundary, and
// lines that begin there start from the edges around it, after those of
// the boundary. No crossing with such a corner is ever emitted.
#ifndef VEXLAR_FIELDS_CONTOUR_TRACE_H
#define VEXLAR_FIELDS_CONTOUR_TRACE_H

#include <cmath>
#include <cstddef>
#include <utility>

#include "fields/contours.h"
#include "kernel/state.h"

namespace vx {

// The grid of one trace. For a rectangular grid x has n and y has m
// values; for a curvilinear one both have n * m.
struct ContourGrid {
    const double *x, *y, *z;
    int n, m;
    bool curvilinear;

    std::size_t at(int i, int j) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(m) + j; }
    double zv(int i, int j) const { return z[at(i, j)]; }
    double xv(int i, int j) const { return curvilinear ? x[at(i, j)] : x[i]; }
    double yv(int i, int j) const { return curvilinear ? y[at(i, j)] : y[j]; }
    bool inside(int i, int j) const { return i >= 0 && i < n && j >= 0 && j < m; }
    bool finite(int i, int j) const { return std::isfinite(zv(i, j)) && std::isfinite(xv(i, j)) && std::isfinite(yv(i, j)); }
    // The cell with the lower left corner (i, j) lies in the grid and has
    // finite corners.
    bool cell(int i, int j) const
    {
        return i >= 0 && i < n - 1 && j >= 0 && j < m - 1 && finite(i, j) && finite(i + 1, j) && finite(i, j + 1) &&
               finite(i + 1, j + 1);
    }
    // The cell on the left of the edge from (ai, aj) to (bi, bj) is a cell
    // of finite corners; its corners are those ends and the next points on
    // the left.
    bool left_cell(int ai, int aj, int bi, int bj) const
    {
        const int di = bi - ai, dj = bj - aj, ei = bi - dj, ej = bj + di;
        return cell(ai < ei ? ai : ei, aj < ej ? aj : ej);
    }
};

// Emit(xa, ya, za, xb, yb, zb) receives every crossing, a high and b low.
template <class Emit>
void contour_follow(PlotState *s, const ContourGrid &g, int ai, int aj, int bi, int bj, Emit &&emit)
{
    const double zlev = s->contour_level;
    s->contour_trace_state = 3;
    for (;;) {
        emit(g.xv(bi, bj), g.yv(bi, bj), g.zv(bi, bj), g.xv(ai, aj), g.yv(ai, aj), g.zv(ai, aj));
        const int di = bi - ai, dj = bj - aj;
        if (di == 1 && dj == 0 && icrmsk(s, bi, bj, 1) != 0) return;
        const int ci = ai - dj, cj = aj + di;
        if (!g.inside(ci, cj) || !g.left_cell(ai, aj, bi, bj)) return;
        const int ei = bi - dj, ej = bj + di; // D

        // The centre, from the corners in one fixed order, so that a cell
        // that two lines pass through gives both the same centre value.
        const int i0 = ai < ei ? ai : ei, j0 = aj < ej ? aj : ej;
        const double zm = (g.zv(i0, j0) + g.zv(i0 + 1, j0) + g.zv(i0, j0 + 1) + g.zv(i0 + 1, j0 + 1)) / 4;
        double xm, ym;
        if (g.curvilinear) {
            xm = (g.xv(i0, j0) + g.xv(i0 + 1, j0) + g.xv(i0, j0 + 1) + g.xv(i0 + 1, j0 + 1)) / 4;
            ym = (g.yv(i0, j0) + g.yv(i0 + 1, j0) + g.yv(i0, j0 + 1) + g.yv(i0 + 1, j0 + 1)) / 4;
        } else {
            xm = (g.x[i0] + g.x[i0 + 1]) / 2;
            ym = (g.y[j0] + g.y[j0 + 1]) / 2;
        }
        const double za = g.zv(ai, aj), zb = g.zv(bi, bj), zc = g.zv(ci, cj), zd = g.zv(ei, ej);
        const double xa = g.xv(ai, aj), ya = g.yv(ai, aj), xb = g.xv(bi, bj), yb = g.yv(bi, bj);
        const double xc = g.xv(ci, cj), yc = g.yv(ci, cj), xd = g.xv(ei, ej), yd = g.yv(ei, ej);
        if (zm > zlev) {
            emit(xm, ym, zm, xa, ya, za);
            if (zc > zlev) { // A to C
                bi = ci, bj = cj;
                continue;
            }
            emit(xm, ym, zm, xc, yc, zc);
            if (zd > zlev) { // C to D
                ai = ci, aj = cj, bi = ei, bj = ej;
                continue;
            }
            emit(xm, ym, zm, xd, yd, zd);
            ai = ei, aj = ej; // D to B
        } else {
            emit(xb, yb, zb, xm, ym, zm);
            if (!(zd > zlev)) { // D to B
                ai = ei, aj = ej;
                continue;
            }
            emit(xd, yd, zd, xm, ym, zm);
            if (!(zc > zlev)) { // C to D
                ai = ci, aj = cj, bi = ei, bj = ej;
                continue;
            }
            emit(xc, yc, zc, xm, ym, zm);
            bi = ci, bj = cj; // A to C
        }
    }
}

// Scan the start edges of level contour_level in their order and follow a
// line from each; Follow(i1, j1, i2, j2) follows one. The visited mask must
// be allocated.
template <class Follow>
void contour_scan(PlotState *s, const ContourGrid &g, Follow &&follow)
{
    const double zlev = s->contour_level;
    const int n = g.n, m = g.m;
    bool holes = false;
    for (int i = 0; i < n && !holes; ++i)
        for (int j = 0; j < m && !holes; ++j) holes = !g.finite(i, j);
    // A line starts on an edge from a low to a high point; in a grid with
    // holes only where the cell it enters is whole.
    auto starts = [&](int ai, int aj, int bi, int bj) {
        return !(g.zv(ai, aj) > zlev) && g.zv(bi, bj) > zlev && (!holes || g.left_cell(ai, aj, bi, bj));
    };
    for (int i = 1; i <= n - 1; ++i)
        if (starts(i - 1, 0, i, 0)) follow(i - 1, 0, i, 0);
    for (int j = 0; j <= m - 2; ++j)
        if (starts(n - 1, j, n - 1, j + 1)) follow(n - 1, j, n - 1, j + 1);
    for (int i = n - 2; i >= 0; --i)
        if (starts(i + 1, m - 1, i, m - 1)) follow(i + 1, m - 1, i, m - 1);
    for (int j = m - 2; j >= 0; --j)
        if (starts(0, j + 1, 0, j)) follow(0, j + 1, 0, j);
    if (holes) {
        // The edges where a whole cell meets a hole, low end first: lines
        // that begin at a hole, followed from there.
        auto from_hole = [&](int ai, int aj, int bi, int bj) {
            if (g.zv(ai, aj) > zlev) {
                std::swap(ai, bi);
                std::swap(aj, bj);
            }
            if (!starts(ai, aj, bi, bj)) return;
            const int di = bi - ai, dj = bj - aj, ei = bi + dj, ej = bj - di; // the right-hand cell
            const int i0 = ai < ei ? ai : ei, j0 = aj < ej ? aj : ej;
            if (i0 < 0 || i0 >= n - 1 || j0 < 0 || j0 >= m - 1 || g.cell(i0, j0)) return;
            follow(ai, aj, bi, bj);
        };
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                if (!g.finite(i, j)) continue;
                if (i + 1 < n && g.finite(i + 1, j)) from_hole(i, j, i + 1, j);
                if (j + 1 < m && g.finite(i, j + 1)) from_hole(i, j, i, j + 1);
            }
    }
    for (int j = 1; j <= m - 2; ++j)
        for (int i = 1; i <= n - 1; ++i)
            if (icrmsk(s, i, j, 0) == 0 && starts(i - 1, j, i, j)) follow(i - 1, j, i, j);
}

} // namespace vx

#endif
