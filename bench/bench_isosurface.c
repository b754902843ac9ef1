/* The 3D surface drawers of whole grids, each run a process of its own
 * (the first argument names it) timed from start to the written file:
 *   suriso    the iso-surface of a 128^3 field, lit and smooth, to PNG;
 *   surmat    a 300 x 300 matrix as a mesh with hidden lines, to PDF;
 *   conshd3d  a 200 x 200 surface cut along 20 levels, lit, to PNG.
 * Reported with the time per grid cell. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static void axes(void)
{
    nograf();
    graf3d(-2., 2., -2., 1., -2., 2., -2., 1., -2., 2., -2., 1.);
}

static double run_suriso(const char *file)
{
    enum { N = 128 };
    static double x[N];
    double *w = malloc(sizeof(double) * N * N * N);
    if (w == NULL) return 0;
    for (int i = 0; i < N; ++i) x[i] = -2 + 4.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k) {
                const double a = x[i] - 0.6, b = x[i] + 0.6, r2 = x[j] * x[j] + x[k] * x[k];
                w[((size_t)i * N + j) * N + k] = exp(-1.5 * (a * a + r2)) + exp(-1.5 * (b * b + r2));
            }
    bench_open_rgb("PNG", file);
    axes();
    light("ON");
    shdmod("SMOO", "SURF");
    suriso(x, N, x, N, x, N, w, 0.6);
    endgrf();
    vxlfin();
    free(w);
    return (double)(N - 1) * (N - 1) * (N - 1);
}

static double run_surmat(const char *file)
{
    enum { N = 300 };
    static double z[N * N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double x = -2 + 4.0 * i / (N - 1), y = -2 + 4.0 * j / (N - 1);
            z[i * N + j] = 1.2 * exp(-(x - 0.4 * y) * (x - 0.4 * y)) * cos(y) - 0.5;
        }
    bench_open("PDF", file);
    axes();
    surmat(z, N, N, 1, 1);
    endgrf();
    vxlfin();
    return (double)(N - 1) * (N - 1);
}

static double run_conshd3d(const char *file)
{
    enum { N = 200, LEVELS = 20 };
    static double x[N], z[N * N], levels[LEVELS];
    for (int i = 0; i < N; ++i) x[i] = -2 + 4.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[i * N + j] = sin(1.5 * x[i]) * cos(x[j]) * exp(-0.2 * (x[i] * x[i] + x[j] * x[j]));
    for (int k = 0; k < LEVELS; ++k) levels[k] = -0.95 + 0.1 * k;
    bench_open_rgb("PNG", file);
    axes();
    light("ON");
    conshd3d(x, N, x, N, z, levels, LEVELS);
    endgrf();
    vxlfin();
    return (double)(N - 1) * (N - 1);
}

int main(int argc, char **argv)
{
    const double t0 = bench_now();
    const char *what = argc > 1 ? argv[1] : "suriso";
    const char *file = argc > 2 ? argv[2] : "isosurface.png";
    double cells;
    char name[64];
    if (strcmp(what, "surmat") == 0) {
        cells = run_surmat(file);
        snprintf(name, sizeof name, "surmat 300 x 300 hidden lines, PDF");
    } else if (strcmp(what, "conshd3d") == 0) {
        cells = run_conshd3d(file);
        snprintf(name, sizeof name, "conshd3d 200 x 200, 20 levels, PNG");
    } else {
        cells = run_suriso(file);
        snprintf(name, sizeof name, "suriso 128^3 lit smooth, PNG");
    }
    const double t = bench_now() - t0;
    bench_report(name, t);
    printf("%-36s %9.3f us per grid cell\n", name, cells > 0 ? 1e6 * t / cells : 0.0);
    return 0;
}
