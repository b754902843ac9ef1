/* Timing and memory figures for the benchmark programs: wall time of the
 * workload and the peak resident memory of the process. */
#ifndef VEXLAR_BENCH_COMMON_H
#define VEXLAR_BENCH_COMMON_H

#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include "vexlar.h"

static double bench_now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Peak resident memory of this process in MiB. */
static double bench_peak_mib(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_maxrss / 1024.0;
}

static void bench_report(const char *name, double seconds)
{
    printf("%-36s %9.3f s  %8.1f MiB peak\n", name, seconds, bench_peak_mib());
    fflush(stdout);
}

/* The best time of three runs of plot(arg), each a whole plot into file,
 * and the size of the file after them (-1 when it cannot be read). */
static double bench_best_of_three(void (*plot)(const void *arg), const void *arg, const char *file, long *bytes)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t0 = bench_now();
        plot(arg);
        const double t = bench_now() - t0;
        if (t < best) best = t;
    }
    struct stat st;
    *bytes = stat(file, &st) == 0 ? (long)st.st_size : -1;
    return best;
}

/* Start a plot on format into file (replaced when it exists), with the
 * end-of-run protocol off. */
static void bench_open(const char *format, const char *file)
{
    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
}

/* The same for a raster format with RGB pictures. */
static void bench_open_rgb(const char *format, const char *file)
{
    metafl(format);
    setfil(file);
    filmod("DELETE");
    imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");
}

/* A xorshift step of *seed, as a value in [0, 1). */
static double bench_next_unit(unsigned int *seed)
{
    *seed ^= *seed << 13;
    *seed ^= *seed >> 17;
    *seed ^= *seed << 5;
    return (*seed % 1000000) / 1000000.0;
}

/* The z-buffer workload inside an open plot: n small triangles with
 * interpolated colours around random centres, as a fine mesh gives, from
 * the 3D axis system to endgrf. */
static void bench_zbuffer_triangles(unsigned int *seed, int n)
{
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    zbfini();
    for (int i = 0; i < n; ++i) {
        const double cx = 1.8 * bench_next_unit(seed) - 0.9, cy = 1.8 * bench_next_unit(seed) - 0.9,
                     cz = 1.8 * bench_next_unit(seed) - 0.9;
        double x[3], y[3], z[3];
        int c[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = cx + 0.1 * bench_next_unit(seed) - 0.05;
            y[k] = cy + 0.1 * bench_next_unit(seed) - 0.05;
            z[k] = cz + 0.1 * bench_next_unit(seed) - 0.05;
            c[k] = intrgb(bench_next_unit(seed), bench_next_unit(seed), bench_next_unit(seed));
        }
        zbftri(x, y, z, c);
    }
    zbffin();
    endgrf();
}

#endif
