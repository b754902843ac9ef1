/* Contour lines of a 1000 x 1000 matrix at 20 levels in an axis system,
 * written to one format given on the command line (PNG, PDF, ...). The
 * data are those of the peer tools' contour workload (W3): z = sin(x)
 * cos(y) over [0, 10]^2 at levels -0.95, -0.85, ..., 0.95, so that the
 * figures compare with theirs. The matrix is filled before the clock
 * starts. */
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
    for (int i = 0; i < N; ++i) x[i] = 10.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[(size_t)i * N + j] = sin(x[i]) * cos(x[j]);

    const double t0 = bench_now();
    bench_open(format, file);
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    for (int k = 0; k < LEVELS; ++k) contur(x, N, x, N, z, -0.95 + 0.1 * k);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "contour 1000x1000, 20 levels, %s", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(z);
    return 0;
}
