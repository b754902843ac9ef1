/* 1,000,000 segments of a 3D polyline drawn with the 3D pen (strt3d,
 * conn3d) to one format given on the command line (PNG or PDF): a helix
 * that leaves the box and comes back, so that the segments inside cost two
 * region tests and a projection and the others are clipped to the box.
 * The same polyline without clipping (clip3d "NONE") is timed too, and the
 * ratio of the two is printed. No goal: the figures are reported. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static double draw(const char *format, const char *file, const char *mode)
{
    const int n = 1000000;
    const double t0 = bench_now();
    bench_open(format, file);
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    box3d();
    clip3d(mode);
    strt3d(1.2, 0., -1.);
    for (int i = 1; i <= n; ++i) {
        const double t = 200.0 * M_PI * i / n;
        /* Radius 1.2 in a box of half side 1: the corners of each turn lie
         * outside. */
        conn3d(1.2 * cos(t), 1.2 * sin(t), -1.0 + 2.0 * i / n);
    }
    endgrf();
    vxlfin();
    return bench_now() - t0;
}

int main(int argc, char **argv)
{
    const char *format = argc > 1 ? argv[1] : "PNG";
    const char *file = argc > 2 ? argv[2] : "bench_pen3d.out";
    char label[64];
    const double world = draw(format, file, "WORL");
    snprintf(label, sizeof label, "3D pen 1e6 segments WORL, %s", format);
    bench_report(label, world);
    const double none = draw(format, file, "NONE");
    snprintf(label, sizeof label, "3D pen 1e6 segments NONE, %s", format);
    bench_report(label, none);
    printf("%-36s %9.2f\n", "  clipping to the box / none", world / none);
    return 0;
}
