// Dense polylines reduced to what they draw.
//
// A curve of far more points than the page has device units (a million
// samples across a page) comes to the writers as long runs of points on
// one device column or row: the curve goes up and down along one vertical
// line before it moves on by one unit. Such a run draws the segment between
// its lowest and highest point however often it turns; its interior points
// cost formatting and bytes but change no pixel.
//
// vx_compact_runs keeps, of each run of seven or more points with equal x
// (or equal y): its first two points (the direction of the stroke that
// enters it, so that joins and caps at its start stay as they were), the
// extremes of the points between in their order, and its last two points
// (likewise at its end). The kept points go over the same segment, from
// the same end to the same end. Repeated points are dropped as well.
#ifndef VEXLAR_KERNEL_PATH_RUNS_H
#define VEXLAR_KERNEL_PATH_RUNS_H

#include "kernel/point_loops.h"

// Compact the n points x, y in place; returns the number kept.
template <class T> int vx_compact_runs(T *x, T *y, int n)
{
    int w = 0;
    // Append point i unless it repeats the last one kept.
    const auto keep = [&](int i) {
        const T px = x[i], py = y[i];
        if (w > 0 && x[w - 1] == px && y[w - 1] == py) return;
        x[w] = px;
        y[w] = py;
        ++w;
    };
    int s = 0;
    while (s < n) {
        // The run from s to e on one column (on_x) or row.
        int e = s;
        bool on_x = false;
        if (s + 1 < n && (x[s + 1] == x[s] || y[s + 1] == y[s])) {
            on_x = x[s + 1] == x[s];
            e = vx_run_end(on_x ? x : y, s, n);
        }
        if (e - s < 6) {
            // No run worth reducing: its points up to the last, which
            // begins what follows.
            const int last = e > s ? e : s + 1;
            for (int i = s; i < last; ++i) keep(i);
            s = last;
            continue;
        }
        // The lowest and highest of the points between the ends' pairs
        // (the first of equals).
        int lo, hi;
        vx_run_extremes(on_x ? y : x, s + 2, e - 2, &lo, &hi);
        keep(s);
        keep(s + 1);
        keep(lo < hi ? lo : hi);
        keep(lo < hi ? hi : lo);
        keep(e - 1);
        s = e;
    }
    return w;
}

#endif
