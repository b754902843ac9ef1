/* Streamlines and vector fields: evenly spaced streamlines (stream with no
 * start points) of a 200 x 200 field of several vortices to PNG, as a
 * ratio to its goal of 0.3 s; then vecfld of 100,000 scattered vectors with
 * the automatic length scale to PNG. The data are made before each clock
 * starts. Usage: bench_streamlines [OUT_DIR] */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

/* Four vortices of alternating sense and a weak drift. */
static void vortices(double x, double y, double *u, double *v)
{
    static const double cx[4] = {0.3, 0.7, 0.3, 0.7}, cy[4] = {0.3, 0.3, 0.7, 0.7}, sense[4] = {1, -1, -1, 1};
    *u = 0.3;
    *v = 0.1;
    for (int k = 0; k < 4; ++k) {
        const double dx = x - cx[k], dy = y - cy[k], r2 = dx * dx + dy * dy + 0.005;
        *u += -sense[k] * dy / r2 * 0.1;
        *v += sense[k] * dx / r2 * 0.1;
    }
}

static void path(char *buf, size_t size, const char *dir, const char *file)
{
    snprintf(buf, size, "%s/%s", dir, file);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char file[1024];
    enum { N = 200, NV = 100000 };
    double *x = malloc(sizeof(double) * N), *u = malloc(sizeof(double) * N * N), *v = malloc(sizeof(double) * N * N);
    if (x == NULL || u == NULL || v == NULL) return 1;
    for (int i = 0; i < N; ++i) x[i] = (double)i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) vortices(x[i], x[j], &u[i * N + j], &v[i * N + j]);

    path(file, sizeof file, dir, "streamlines.png");
    double t0 = bench_now();
    bench_open("PNG", file);
    graf(0., 1., 0., 0.2, 0., 1., 0., 0.2);
    stream(u, v, N, N, x, x, NULL, NULL, 0);
    endgrf();
    vxlfin();
    double t = bench_now() - t0;
    bench_report("stream 200x200, automatic seeds, PNG", t);
    printf("%-36s %9.2f x the goal of 0.3 s\n", "stream 200x200, automatic seeds", t / 0.3);

    double *px = malloc(sizeof(double) * NV), *py = malloc(sizeof(double) * NV), *pu = malloc(sizeof(double) * NV),
           *pv = malloc(sizeof(double) * NV);
    if (px == NULL || py == NULL || pu == NULL || pv == NULL) return 1;
    srand(7);
    for (int k = 0; k < NV; ++k) {
        px[k] = (double)rand() / RAND_MAX;
        py[k] = (double)rand() / RAND_MAX;
        vortices(px[k], py[k], &pu[k], &pv[k]);
    }
    path(file, sizeof file, dir, "vecfld.png");
    t0 = bench_now();
    bench_open("PNG", file);
    graf(0., 1., 0., 0.2, 0., 1., 0., 0.2);
    vecfld(pu, pv, px, py, NV, -1);
    endgrf();
    vxlfin();
    bench_report("vecfld 100,000 vectors, PNG", bench_now() - t0);

    free(x);
    free(u);
    free(v);
    free(px);
    free(py);
    free(pu);
    free(pv);
    return 0;
}
