/* Delaunay triangulation of uniform random points in [0, 1000]^2 (fixed
 * seed): 10,000, 100,000 and 1,000,000 points, the last also as a ratio
 * to its goal of 1.0 s; then tripts of one level over the 1,000,000-point
 * triangulation. The points are made, and the caller's triangle arrays
 * written once, before each clock starts: the first write to fresh memory
 * costs a page fault per 4 KiB, which on virtual machines takes as long
 * as the triangulation itself and is the caller's cost, not ours. Usage:
 * bench_delaunay */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static uint64_t state = 88172645463325252ull;

static double next_unit(void)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (double)(state >> 11) / 9007199254740992.0;
}

int main(void)
{
    const int sizes[3] = {10000, 100000, 1000000};
    for (int s = 0; s < 3; ++s) {
        const int n = sizes[s], nmax = 2 * n + 1;
        double *x = malloc(sizeof(double) * (size_t)(n + 3)), *y = malloc(sizeof(double) * (size_t)(n + 3));
        int *i1 = malloc(sizeof(int) * (size_t)nmax), *i2 = malloc(sizeof(int) * (size_t)nmax),
            *i3 = malloc(sizeof(int) * (size_t)nmax);
        if (x == NULL || y == NULL || i1 == NULL || i2 == NULL || i3 == NULL) return 1;
        for (int k = 0; k < n; ++k) {
            x[k] = 1000 * next_unit();
            y[k] = 1000 * next_unit();
        }
        memset(i1, 0, sizeof(int) * (size_t)nmax);
        memset(i2, 0, sizeof(int) * (size_t)nmax);
        memset(i3, 0, sizeof(int) * (size_t)nmax);
        const double t0 = bench_now();
        const int ntri = triang(x, y, n, i1, i2, i3, nmax);
        const double t = bench_now() - t0;
        char label[64];
        snprintf(label, sizeof label, "triang %d points (%d triangles)", n, ntri);
        bench_report(label, t);
        if (n == 1000000) {
            printf("%-36s %9.2f x the goal of 1.0 s\n", "triang 1,000,000 points", t / 1.0);
            double *z = malloc(sizeof(double) * (size_t)n);
            const int maxpts = 4000000, maxray = 100000;
            double *xp = malloc(sizeof(double) * (size_t)maxpts), *yp = malloc(sizeof(double) * (size_t)maxpts);
            int *iray = malloc(sizeof(int) * (size_t)maxray);
            if (z == NULL || xp == NULL || yp == NULL || iray == NULL) return 1;
            for (int k = 0; k < n; ++k) z[k] = sin(x[k] / 50) * cos(y[k] / 50);
            int nlins = 0;
            const double t1 = bench_now();
            tripts(x, y, z, n, i1, i2, i3, ntri, 0.3, xp, yp, maxpts, iray, maxray, &nlins);
            snprintf(label, sizeof label, "tripts on it (%d lines)", nlins);
            bench_report(label, bench_now() - t1);
            free(z);
            free(xp);
            free(yp);
            free(iray);
        }
        free(x);
        free(y);
        free(i1);
        free(i2);
        free(i3);
    }
    return 0;
}
