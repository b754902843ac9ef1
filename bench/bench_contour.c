/* Contour lines of a 1000 x 1000 matrix at 20 levels in an axis system,
 * written to one format given on the command line (PNG, PDF, ...). The
 * matrix is filled before the clock starts. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *format = argc > 1 ? argv[1] : "PNG";
    const char *file = argc > 2 ? argv[2] : "bench_contour.out";
    enum { N = 1000, LEVELS = 20 };
    double *x = malloc(sizeof(double) * N), *z = malloc(sizeof(double) * N * N);
    if (x == NULL || z == NULL) return 1;
    for (int i = 0; i < N; ++i) x[i] = -3.0 + 6.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double u = x[i], v = x[j];
            z[(size_t)i * N + j] = exp(-((u + 1) * (u + 1) + v * v)) + 0.8 * exp(-2 * ((u - 1.2) * (u - 1.2) + (v - 0.5) * (v - 0.5))) +
                                   0.05 * sin(5 * u) * cos(4 * v);
        }

    const double t0 = bench_now();
    bench_open(format, file);
    graf(-3., 3., -3., 1., -3., 3., -3., 1.);
    for (int k = 0; k < LEVELS; ++k) contur(x, N, x, N, z, 0.05 * (k + 0.5));
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "contour 1000x1000, 20 levels, %s", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(z);
    return 0;
}
