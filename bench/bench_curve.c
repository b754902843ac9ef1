/* A curve of 1,000,000 points in an axis system, written to one format
 * given on the command line (PNG, PDF, POST, SVG, VXMF, ...). One format per
 * process, so that the peak memory is that format's. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *format = argc > 1 ? argv[1] : "PNG";
    const char *file = argc > 2 ? argv[2] : "bench_curve.out";
    const int n = 1000000;
    double *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = sin(x[i] * 7.0) * exp(-0.2 * x[i]);
    }

    const double t0 = bench_now();
    bench_open(format, file);
    name("t", "X");
    name("signal", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x, y, n);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "curve 1e6 points, %s", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(y);
    return 0;
}
