/* Map lines and map data. "track": curvmp of a track of 1,000,000 points
 * 0.01 degrees apart (INTE) on a Hammer map to PDF, beside the same points
 * drawn by curve in a plain axis system (the ratio is what the projection
 * costs); the goal is at most 0.4 s in a release build. "world": a Hammer
 * map with the coastlines and all borders of the own map files to PNG, the
 * goal at most 0.15 s for the whole process (VEXLAR must name the data
 * directory). Usage: bench_map_lines track|world FILE */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static int track(const char *file)
{
    const int n = 1000000;
    double *lon = malloc(sizeof(double) * n), *lat = malloc(sizeof(double) * n);
    if (lon == NULL || lat == NULL) return 1;
    /* Back and forth between 170 W and 170 E, slowly from south to north. */
    for (int i = 0; i < n; ++i) {
        const double run = fmod(i * 0.01, 680.0);
        lon[i] = run < 340.0 ? -170.0 + run : 510.0 - run;
        lat[i] = -80.0 + 160.0 * i / n;
    }
    bench_open("PDF", file);
    nograf();
    graf(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    double t0 = bench_now();
    curve(lon, lat, n);
    const double plain = bench_now() - t0;
    bench_report("curve 1e6 points, plain axes", plain);
    endgrf();
    projct("HAMM");
    mapmod("INTE");
    grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    t0 = bench_now();
    curvmp(lon, lat, n);
    const double map = bench_now() - t0;
    bench_report("curvmp 1e6 points, Hammer INTE", map);
    printf("%-36s %9.2f\n", "curvmp / curve", map / plain);
    endgrf();
    vxlfin();
    free(lon);
    free(lat);
    return 0;
}

static int world_map(const char *file)
{
    const double t0 = bench_now();
    bench_open("PNG", file);
    projct("HAMM");
    grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    mapopt("BOTH", "WORL");
    world();
    gridmp(1, 1);
    endgrf();
    vxlfin();
    bench_report("world, coastlines and borders, PNG", bench_now() - t0);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s track|world FILE\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "track") == 0) return track(argv[2]);
    if (strcmp(argv[1], "world") == 0) return world_map(argv[2]);
    fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
