// Scan lines and their crossings with the polygons of a fill: the sort of
// the fillers (gksort), the walk of each polygon's y-sorted chain, and the
// ends of lines along the outline of a map.
#include <algorithm>
#include <cmath>

#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/hatch_engine.h"
#include "kernel/state.h"

void gksort(const double *keys, int n, int *links)
{
    if (n < 1) {
        if (n == 0) links[1] = 0;
        return;
    }
    // A merge sort of the chain 1 -> 2 -> ... -> n, runs doubling in
    // length; ties keep the earlier index first.
    for (int k = 1; k < n; ++k) links[k] = k + 1;
    links[n] = 0;
    int head = 1;
    for (int run = 1;; run *= 2) {
        int p = head;
        int tail = 0;
        head = 0;
        int merges = 0;
        while (p != 0) {
            ++merges;
            int q = p;
            int psize = 0;
            for (int i = 0; i < run && q != 0; ++i) {
                ++psize;
                q = links[q];
            }
            int qsize = run;
            while (psize > 0 || (qsize > 0 && q != 0)) {
                int e;
                if (psize == 0) {
                    e = q;
                    q = links[q];
                    --qsize;
                } else if (qsize == 0 || q == 0 || keys[p - 1] <= keys[q - 1] || !(keys[q - 1] == keys[q - 1])) {
                    e = p;
                    p = links[p];
                    --psize;
                } else {
                    e = q;
                    q = links[q];
                    --qsize;
                }
                if (tail != 0)
                    links[tail] = e;
                else
                    head = e;
                tail = e;
            }
            p = q;
        }
        links[tail] = 0;
        if (merges <= 1) break;
    }
    links[n + 1] = head;
}

namespace {

// Walk the active vertices of one polygon (n vertices, its y-sorted chain
// in links, head at links[n + 1]) for the scan line at height e: finished
// vertices leave the chain for good, every edge from a vertex at or below e
// to a neighbour above e gives its crossing. An edge counts from its lower
// end (included) to its upper end (excluded); horizontal edges never count.
// next_vertex receives the height of the lowest vertex above e: up to
// there the same edges cross every scan line, and a walk at any height
// between e and it leaves the chain as the walk at e did.
void polygon_crossings(const double *x, const double *y, int n, long base, int *links, double e, VxCrossings &out,
                       double *next_vertex)
{
    int prev = n + 1;
    int k = links[n + 1];
    while (k != 0 && y[k - 1] <= e) {
        const int v = k - 1;
        const int next = v + 1 == n ? 0 : v + 1;
        const int before = v == 0 ? n - 1 : v - 1;
        const double yv = y[v], yn = y[next], yp = y[before];
        if ((yv >= yn && yv >= yp) || (e >= yn && e >= yp)) {
            links[prev] = links[k];
            k = links[k];
            continue;
        }
        for (const int w : {next, before}) {
            const VxEdge g{x[v], yv, x[w], y[w], base + (w == next ? v : before)};
            if (e < y[w]) out.add(vx_edge_crossing(g, e), g);
        }
        prev = k;
        k = links[k];
    }
    *next_vertex = k != 0 ? y[k - 1] : HUGE_VAL;
}

} // namespace

int vx_cancel_pairs(double *xs, int m)
{
    int kept = 0;
    for (int i = 0; i < m;) {
        int j = i + 1; // advances on NaN as well, which equals nothing
        while (j < m && xs[j] == xs[i]) ++j;
        if ((j - i) % 2 == 1) xs[kept++] = xs[i];
        i = j;
    }
    return kept;
}

int vx_sort_and_cancel(double *xs, int m, int *xlinks)
{
    gksort(xs, m, xlinks);
    // Ranks from the chain, then the values put into rank order in place.
    int rank = 0;
    for (int k = xlinks[m + 1]; k != 0;) {
        const int next = xlinks[k];
        xlinks[k] = rank++;
        k = next;
    }
    for (int i = 0; i < m; ++i) {
        while (xlinks[i + 1] != i) {
            const int j = xlinks[i + 1];
            std::swap(xs[i], xs[j]);
            std::swap(xlinks[i + 1], xlinks[j + 1]);
        }
    }
    return vx_cancel_pairs(xs, m);
}

bool vx_shape_chains(VxHatchShape &shape, int links_size, long *vertices)
{
    long used = 0;
    *vertices = 0;
    for (int k = 0; k < shape.npoly; ++k) {
        const int n = shape.counts[k];
        if (n < 0) return false;
        used += n + 2L;
        if (used > links_size) return false;
        gksort(shape.y + *vertices, n, shape.links + (used - n - 2));
        *vertices += n;
    }
    return true;
}

void vx_shape_crossings(const VxHatchShape &shape, double e, VxCrossings &c, double *next)
{
    long start = 0, offset = 0;
    *next = HUGE_VAL;
    for (int k = 0; k < shape.npoly; ++k) {
        const int n = shape.counts[k];
        double above = HUGE_VAL;
        if (n > 0) polygon_crossings(shape.x + start, shape.y + start, n, start, shape.links + offset, e, c, &above);
        *next = std::min(*next, above);
        start += n;
        offset += n + 2L;
    }
}

void vx_map_outline_ends(PlotState *s, double e, float *latitude, double *h, double *l)
{
    double px, py;
    for (;;) {
        qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
        if (s->origin_y + py > e) break;
        *latitude -= 0.05f;
        if (*latitude < -90.0f) {
            *latitude = -90.0f;
            break;
        }
    }
    qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
    *h = s->origin_x + px;
    qqpos2(s, s->axis_scaling[0][1], *latitude, &px, &py);
    *l = s->origin_x + px;
}
