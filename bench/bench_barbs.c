/* A wind barb of speed DBL_MAX (its pennants run from the staff past the
 * station to the page's edge) on each vector format, against the same
 * plot with an ordinary barb (speed 65) in the same run: the time of the
 * whole plot (vxlini to vxlfin, best of five) and the file's size. Goal: the
 * DBL_MAX plot in under 0.1 s with a PostScript file under 10 kB.
 *
 * Usage: bench_barbs [OUT_DIR] */
#include <stdio.h>
#include <sys/stat.h>

#include <float.h>

#include "bench_common.h"
#include "vexlar.h"

static double plot_once(const char *format, const char *file, double speed, long *bytes)
{
    const double t0 = bench_now();
    bench_open(format, file);
    windbr(speed, 1000, 1000, 200, 0);
    vxlfin();
    const double t = bench_now() - t0;
    struct stat st;
    *bytes = stat(file, &st) == 0 ? (long)st.st_size : -1;
    return t;
}

static double best_of(const char *format, const char *file, double speed, long *bytes)
{
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const double t = plot_once(format, file, speed, bytes);
        if (t < best) best = t;
    }
    return best;
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    const char *formats[] = {"PS", "EPS", "PDF", "SVG", "IPE", "WMF", "EMF", "CGM", "HPGL", "VXMF", "JAVA"};
    printf("%-6s %12s %12s %8s %12s %12s\n", "format", "DBL_MAX ms", "speed 65 ms", "ratio", "DBL_MAX B",
           "speed 65 B");
    for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
        char huge[512], plain[512];
        snprintf(huge, sizeof huge, "%s/barb_huge.%s", dir, formats[i]);
        snprintf(plain, sizeof plain, "%s/barb_65.%s", dir, formats[i]);
        long huge_bytes = 0, plain_bytes = 0;
        const double t_plain = best_of(formats[i], plain, 65.0, &plain_bytes);
        const double t_huge = best_of(formats[i], huge, DBL_MAX, &huge_bytes);
        printf("%-6s %12.2f %12.2f %8.2f %12ld %12ld\n", formats[i], t_huge * 1000.0, t_plain * 1000.0,
               t_huge / t_plain, huge_bytes, plain_bytes);
    }
    return 0;
}
