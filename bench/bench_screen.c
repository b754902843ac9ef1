/* A 1,000,000-point curve with axes on a screen window (headless: the
 * window's picture in memory), from vxlini to the picture ready after
 * vxlfin, against the same plot on the VIRT raster of the same pixel size
 * and true colour in the same run. Goal: the window within 1.2 times the
 * raster's time. Each workload runs three times; the best time counts.
 *
 * Usage: bench_screen [POINTS] */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static double plot_once(const char *device, const double *x, const double *y, int n)
{
    const double t0 = bench_now();
    metafl(device);
    imgfmt("RGB");
    /* The raster's default size: the window gets the same pixels. */
    if (strcmp(device, "VIRT") != 0) winsiz(853, 603);
    vxlini();
    errmod("PROT", "OFF");
    name("t", "X");
    name("signal", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x, y, n);
    endgrf();
    vxlfin();
    return bench_now() - t0;
}

static double best_of_three(const char *device, const double *x, const double *y, int n)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = plot_once(device, x, y, n);
        if (t < best) best = t;
    }
    return best;
}

int main(int argc, char **argv)
{
    const int n = argc > 1 ? atoi(argv[1]) : 1000000;
    if (n < 2) return 1;
    double *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = sin(x[i] * 7.0) * exp(-0.2 * x[i]);
    }
    char label[64];
    const double virt = best_of_three("VIRT", x, y, n);
    snprintf(label, sizeof label, "curve %d points, VIRT", n);
    bench_report(label, virt);
    const double xwin = best_of_three("XWIN", x, y, n);
    snprintf(label, sizeof label, "curve %d points, XWIN (headless)", n);
    bench_report(label, xwin);
    printf("%-36s %9.2f x (goal 1.2)\n", "XWIN / VIRT", xwin / virt);
    free(x);
    free(y);
    return 0;
}
