/* 100,000 filled-circle markers (symbol 21, curve with incmrk(-1)) in an
 * axis system, written to one format given on the command line (PNG, PDF,
 * POST, ...). The points are those of the peer tools' scatter workload (W2):
 * a Gaussian cloud made with Box-Muller from the R2 sequence, so that the
 * figures compare with theirs.
 *
 * Usage: bench_markers FORMAT FILE */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *format = argc > 1 ? argv[1] : "PNG";
    const char *file = argc > 2 ? argv[2] : "bench_markers.out";
    enum { M = 100000 };
    double *x = malloc(sizeof(double) * M), *y = malloc(sizeof(double) * M);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < M; ++i) {
        double u = (i + 0.5) * 0.7548776662466927, v = (i + 0.5) * 0.5698402909980532;
        u -= floor(u);
        v -= floor(v);
        const double r = sqrt(-2.0 * log(v));
        x[i] = r * cos(2 * M_PI * u);
        y[i] = r * sin(2 * M_PI * u);
    }

    /* DATA: the cloud alone, the part of the process that is not drawing. */
    if (strcmp(format, "DATA") == 0) {
        printf("%.17g\n", x[M - 1] + y[M - 1]);
        free(x);
        free(y);
        return 0;
    }
    const double t0 = bench_now();
    bench_open(format, file);
    name("x", "X");
    name("y", "Y");
    graf(-6., 6., -6., 2., -6., 6., -6., 2.);
    marker(21);
    hsymbl(10);
    incmrk(-1);
    curve(x, y, M);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "markers 1e5, %s", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(y);
    return 0;
}
