/* Colour plots: crvmat of a 1000 x 1000 matrix to PNG, and shaded contours
 * (CELL) of a 400 x 400 grid at 20 levels to the format given on the
 * command line (PNG or PDF). Usage: bench_colour_plots WORKLOAD FORMAT FILE
 * with WORKLOAD "crvmat" or "conshd". The crvmat figure covers the whole
 * process from start to the file written; the data of conshd are filled
 * before its clock starts. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static int run_crvmat(const char *format, const char *file)
{
    enum { N = 1000 };
    const double t0 = bench_now();
    double *z = malloc(sizeof(double) * N * N);
    if (z == NULL) return 1;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[(size_t)i * N + j] = sin(i * 0.01) * cos(j * 0.01);
    bench_open(format, file);
    autres(N, N);
    graf3(0., 10., 0., 2., 0., 10., 0., 2., -1., 1., -1., 0.5);
    crvmat(z, N, N, 1, 1);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "crvmat 1000x1000, %s", format);
    bench_report(label, bench_now() - t0);
    free(z);
    return 0;
}

static int run_conshd(const char *format, const char *file)
{
    enum { N = 400, LEVELS = 20 };
    double *x = malloc(sizeof(double) * N), *z = malloc(sizeof(double) * N * N), lev[LEVELS];
    if (x == NULL || z == NULL) return 1;
    for (int i = 0; i < N; ++i) x[i] = 10.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[(size_t)i * N + j] = sin(x[i]) * cos(x[j]);
    for (int k = 0; k < LEVELS; ++k) lev[k] = -0.95 + 0.1 * k;

    const double t0 = bench_now();
    bench_open(format, file);
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    conshd(x, N, x, N, z, lev, LEVELS);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "conshd 400x400 CELL, 20 levels, %s", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(z);
    return 0;
}

int main(int argc, char **argv)
{
    const char *workload = argc > 1 ? argv[1] : "crvmat";
    const char *format = argc > 2 ? argv[2] : "PNG";
    const char *file = argc > 3 ? argv[3] : "bench_colour_plots.out";
    if (strcmp(workload, "conshd") == 0) return run_conshd(format, file);
    return run_crvmat(format, file);
}
