/* Map shading. "countries": a Hammer map of the world with every country
 * and state of the seven regional map files shaded, each in a pattern and
 * colour of its own, and outlined, to PNG; the goal is at most 0.15 s for
 * the whole process. "shore": land and sea from the intermediate
 * shorelines (gshhs_i.b, the finest in the repository) on a Mercator map
 * to PDF; the goal is at most 0.5 s. "huge": land and sea of map1.dat on
 * a Mollweide map as large as a page of 2^20 plot units each way, whose
 * fill lines a plot unit apart crowd the device, to PNG, against the same
 * on a page of 2100 plot units: the fills follow the lines of the device
 * and the map's 22,000 points, not the page's plot units; the goal is at
 * most 20 times the small page (line by line it took 70 times). "round":
 * the same on an orthographic map, whose round outline cuts the fill
 * lines, to PostScript and PDF (FILE's name with .ps and .pdf); the goal is
 * again 20 times the small page (cut by the circle line by line, a page of
 * 2^20 took seconds and wrote hundreds of megabytes). Each prints its time
 * and the time over the goal. VEXLAR must name the data directory. Usage:
 * bench_map_shading countries|shore|huge|round FILE */
#include <stdio.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

typedef void (*shader)(const int *, const long *, const int *, int);

static void report(const char *name, double seconds, double goal)
{
    bench_report(name, seconds);
    printf("%-36s %9.2f\n", "time / goal", seconds / goal);
}

static int countries(const char *file)
{
    static const shader routines[7] = {shdafr, shdasi, shdaus, shdeur, shdnor, shdsou, shdusa};
    static const int highest[7] = {52, 51, 14, 52, 32, 13, 51};
    int ids[52], colours[52];
    long patterns[52];
    const double t0 = bench_now();
    bench_open("PNG", file);
    projct("HAMM");
    grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    for (int r = 0; r < 7; ++r) {
        for (int i = 0; i < highest[r]; ++i) {
            ids[i] = i + 1;
            patterns[i] = 1 + (i + r) % 17;
            colours[i] = 20 + (37 * i + 11 * r) % 230;
        }
        routines[r](ids, patterns, colours, highest[r]);
    }
    endgrf();
    vxlfin();
    report("countries of 7 regions, Hammer, PNG", bench_now() - t0, 0.15);
    return 0;
}

static int shore(const char *file)
{
    const double t0 = bench_now();
    bench_open("PDF", file);
    projct("MERC");
    grafmp(-180.0, 180.0, -180.0, 60.0, -80.0, 80.0, -80.0, 20.0);
    noarln();
    shdpat(16);
    color("GREEN");
    shdmap("GSHI");
    color("BLUE");
    shdmap("ISEA");
    endgrf();
    vxlfin();
    report("land and sea, gshhs_i, Mercator, PDF", bench_now() - t0, 0.5);
    return 0;
}

/* Land and sea on a map filling the page, the page 2^20 plot units each
 * way when huge. */
static double land_and_sea(const char *device, const char *projection, const char *file, int huge)
{
    const double t0 = bench_now();
    const int side = huge ? 1 << 20 : 2100;
    page(side, side);
    bench_open(device, file);
    axspos(side / 20, side - side / 20);
    axslen(side - side / 10, side / 2);
    nograf();
    projct(projection);
    grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0);
    noarln();
    shdpat(16);
    color("GREEN");
    shdmap("LAND");
    color("BLUE");
    shdmap("SEA");
    endgrf();
    vxlfin();
    setpag("DA4L");
    return bench_now() - t0;
}

static int huge(const char *file)
{
    const double plain = land_and_sea("PNG", "MOLL", file, 0);
    const double t = land_and_sea("PNG", "MOLL", file, 1);
    bench_report("land and sea, page 2^20, PNG", t);
    bench_report("land and sea, page 2100, PNG", plain);
    printf("%-36s %9.2f\n", "time / goal", t / (20.0 * plain));
    return 0;
}

static int round_map(const char *file)
{
    static const char *const devices[][2] = {{"PS", "ps"}, {"PDF", "pdf"}};
    for (size_t d = 0; d < sizeof devices / sizeof devices[0]; ++d) {
        char name[512], label[64];
        snprintf(name, sizeof name, "%s.%s", file, devices[d][1]);
        const double plain = land_and_sea(devices[d][0], "ORTH", name, 0);
        const double t = land_and_sea(devices[d][0], "ORTH", name, 1);
        snprintf(label, sizeof label, "round map, page 2^20, %s", devices[d][0]);
        bench_report(label, t);
        snprintf(label, sizeof label, "round map, page 2100, %s", devices[d][0]);
        bench_report(label, plain);
        printf("%-36s %9.2f\n", "time / goal", t / (20.0 * plain));
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s countries|shore|huge|round FILE\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "countries") == 0) return countries(argv[2]);
    if (strcmp(argv[1], "shore") == 0) return shore(argv[2]);
    if (strcmp(argv[1], "huge") == 0) return huge(argv[2]);
    if (strcmp(argv[1], "round") == 0) return round_map(argv[2]);
    fprintf(stderr, "unknown workload %s\n", argv[1]);
    return 2;
}
