/* 1,000,000 map points converted to plot coordinates in each projection
 * family (trfrel, the map branch of the conversion), one projection per
 * family and the user projection. The goal: at most 0.1 s per family in a
 * release build; the conical constants are computed once per axis
 * system, not per point. */
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

static void user_projection(double *x, double *y)
{
    *x = *x * 4.0;
    *y = *y * 5.0;
}

int main(int argc, char **argv)
{
    const char *file = argc > 1 ? argv[1] : "bench_map_projections.met";
    const int n = 1000000;
    double *lon = malloc(sizeof(double) * n), *lat = malloc(sizeof(double) * n);
    double *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (lon == NULL || lat == NULL || x == NULL || y == NULL) return 1;
    for (int i = 0; i < n; ++i) {
        lon[i] = -179.0 + 358.0 * (double)((i * 7919LL) % n) / n;
        lat[i] = 10.0 + 70.0 * (double)((i * 104729LL) % n) / n;
    }
    static const struct {
        const char *keyword, *family;
        double ya, ye;
    } maps[] = {
        {"MERC", "cylindrical", -80.0, 80.0}, {"HAMM", "elliptical", -90.0, 90.0},
        {"MOLL", "elliptical (Newton)", -90.0, 90.0}, {"CONF", "conical", 10.0, 80.0},
        {"ORTH", "azimuthal", -90.0, 90.0}, {"MYPR", "user", -90.0, 90.0},
    };
    bench_open("VXMF", file);
    setcbk(user_projection, "MYPR");
    nograf();
    for (size_t m = 0; m < sizeof maps / sizeof maps[0]; ++m) {
        projct(maps[m].keyword);
        grafmp(-180.0, 180.0, -180.0, 60.0, maps[m].ya, maps[m].ye, maps[m].ya, 10.0);
        for (int i = 0; i < n; ++i) {
            x[i] = lon[i];
            y[i] = lat[i];
        }
        const double t0 = bench_now();
        trfrel(x, y, n);
        char label[64];
        snprintf(label, sizeof label, "map 1e6 points, %s %s", maps[m].family, maps[m].keyword);
        bench_report(label, bench_now() - t0);
        endgrf();
    }
    vxlfin();
    free(lon);
    free(lat);
    free(x);
    free(y);
    return 0;
}
