/* surshd of a 200 x 200 grid with lighting on, written to PNG, once with
 * flat shading (depth sort) and once with smooth shading (z-buffer). Each
 * run is a process of its own (the first argument names the shading), so
 * its time is the whole process from start to the written file, reported
 * with its ratio to the goal of 0.12 s. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

enum { N = 200 };

int main(int argc, char **argv)
{
    const double t0 = bench_now();
    const char *shading = argc > 1 ? argv[1] : "FLAT";
    const char *file = argc > 2 ? argv[2] : "surface.png";
    static double x[N], y[N], z[N * N];
    for (int i = 0; i < N; ++i) x[i] = y[i] = -3 + 6.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[i * N + j] = sin(x[i] * 1.3) * cos(y[j]) * exp(-0.1 * (x[i] * x[i] + y[j] * y[j]));

    bench_open_rgb("PNG", file);
    nograf();
    graf3d(-3., 3., -3., 1., -3., 3., -3., 1., -1., 1., -1., 0.5);
    light("ON");
    litmod(2, "ON");
    litpos(2, -4., 4., 3., "ABS");
    shdmod(strcmp(shading, "SMOO") == 0 ? "SMOO" : "FLAT", "SURF");
    surshd(x, N, y, N, z);
    endgrf();
    vxlfin();

    const double t = bench_now() - t0;
    char name[64];
    snprintf(name, sizeof name, "surshd 200 x 200 lit, %s, PNG", shading);
    bench_report(name, t);
    printf("%-36s %9.2f x the goal of 0.12 s\n", name, t / 0.12);
    return 0;
}
