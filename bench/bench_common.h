/* Timing and memory figures for the benchmark programs: wall time of the
 * workload and the peak resident memory of the process. */
#ifndef VEXLAR_BENCH_COMMON_H
#define VEXLAR_BENCH_COMMON_H

#include <stdio.h>
#include <sys/resource.h>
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

#endif
