/* 3D flow: evenly spaced streamlines (stream3d with no start points) of a
 * 64^3 helical vortex field to PNG; then vecf3d of 10,000 and 100,000
 * scattered vectors with the automatic length scale to PNG. The closest
 * pair behind the scale is found with a cell grid, so ten times the
 * vectors should take about ten times as long, not a hundred: the ratio of
 * the two times is printed. Last, 10,000 tube segments: one curv3d curve
 * of 10,001 points on a helix, drawn as a shaded tube (shdmod "3D" "CURV",
 * radius 0.02, so 8 facets a segment) to PNG. The data are made before
 * each clock starts.
 * Usage: bench_flow3d [OUT_DIR] */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

/* A vortex about the z axis with an updraft that fades outwards. */
static void vortex(double x, double y, double z, double *u, double *v, double *w)
{
    const double r2 = x * x + y * y;
    *u = -y + 0.1 * x * z;
    *v = x + 0.1 * y * z;
    *w = 0.6 * exp(-2.0 * r2);
}

static void path(char *buf, size_t size, const char *dir, const char *file)
{
    snprintf(buf, size, "%s/%s", dir, file);
}

static void open_box(const char *file)
{
    bench_open("PNG", file);
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
}

static double time_vecf3d(const char *dir, int n)
{
    double *p = malloc(sizeof(double) * 6 * (size_t)n);
    if (p == NULL) exit(1);
    double *x = p, *y = p + n, *z = p + 2 * n, *u = p + 3 * n, *v = p + 4 * n, *w = p + 5 * n;
    srand(7);
    for (int k = 0; k < n; ++k) {
        x[k] = 2.0 * rand() / RAND_MAX - 1.0;
        y[k] = 2.0 * rand() / RAND_MAX - 1.0;
        z[k] = 2.0 * rand() / RAND_MAX - 1.0;
        vortex(x[k], y[k], z[k], &u[k], &v[k], &w[k]);
    }
    char file[1024], name[64];
    snprintf(name, sizeof name, "vecf3d_%d.png", n);
    path(file, sizeof file, dir, name);
    const double t0 = bench_now();
    open_box(file);
    vecf3d(u, v, w, x, y, z, n, -1);
    endgrf();
    vxlfin();
    const double t = bench_now() - t0;
    snprintf(name, sizeof name, "vecf3d %d vectors, PNG", n);
    bench_report(name, t);
    free(p);
    return t;
}

/* One curve of n + 1 points along a helix that winds 40 times through the
 * box: n tube segments with mitred joints. */
static void time_tubes(const char *dir, int n)
{
    double *p = malloc(sizeof(double) * 3 * (size_t)(n + 1));
    if (p == NULL) exit(1);
    double *x = p, *y = p + n + 1, *z = p + 2 * (n + 1);
    for (int k = 0; k <= n; ++k) {
        const double t = (double)k / n, a = 80.0 * 3.14159265358979 * t;
        x[k] = 0.8 * cos(a);
        y[k] = 0.8 * sin(a);
        z[k] = -0.9 + 1.8 * t;
    }
    char file[1024];
    path(file, sizeof file, dir, "curv3d_tubes.png");
    const double t0 = bench_now();
    open_box(file);
    shdmod("3D", "CURV");
    thkc3d(0.02);
    curv3d(x, y, z, n + 1);
    endgrf();
    vxlfin();
    bench_report("curv3d 10,000 tube segments, PNG", bench_now() - t0);
    free(p);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char file[1024];
    enum { N = 64 };
    double *g = malloc(sizeof(double) * N), *f = malloc(sizeof(double) * 3 * N * N * N);
    if (g == NULL || f == NULL) return 1;
    double *u = f, *v = f + N * N * N, *w = f + 2 * N * N * N;
    for (int i = 0; i < N; ++i) g[i] = -1.0 + 2.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k) {
                const int m = (i * N + j) * N + k;
                vortex(g[i], g[j], g[k], &u[m], &v[m], &w[m]);
            }

    path(file, sizeof file, dir, "stream3d.png");
    const double t0 = bench_now();
    open_box(file);
    stream3d(u, v, w, N, N, N, g, g, g, NULL, NULL, NULL, 0);
    endgrf();
    vxlfin();
    bench_report("stream3d 64^3, automatic seeds, PNG", bench_now() - t0);

    const double small = time_vecf3d(dir, 10000), large = time_vecf3d(dir, 100000);
    printf("%-36s %9.2f (10 for n log n, 100 for all pairs)\n", "vecf3d 100,000 / 10,000 vectors", large / small);

    time_tubes(dir, 10000);

    free(g);
    free(f);
    return 0;
}
