/* Areas on a 2D axis system placed on a 3D plane (grfini) are hatched with
 * lines a plot unit apart on the plane. Whole plots on PostScript, each
 * against the same plot at an ordinary size in the same run: text
 * backgrounds behind the axis labels and the turned axis name at fixspc and
 * chaspc of 1e5 and 1e300, and a legend whose filled sample symbol is
 * legval 1e7 "SYMB" across. The time of the whole plot (vxlini to vxlfin,
 * best of three) and the file's size. Goal: each plot in under 1 s.
 *
 * Usage: bench_plane_areas [OUT_DIR] */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "bench_common.h"
#include "vexlar.h"

static void axes_on_wall(const char *how, double value)
{
    graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
    grfini(-1., 1., -1., 1., 1., -1., 1., 1., 1.);
    name("f(t)", "Y");
    if (strcmp(how, "legend") != 0) {
        txtbgd(3);
        if (strcmp(how, "fixspc") == 0)
            fixspc(value);
        else
            chaspc(value);
    }
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
    if (strcmp(how, "legend") == 0) {
        char buf[2 * 8 + 1];
        const double x[3] = {1., 2., 3.}, y[3] = {1., 5., 3.};
        legini(buf, 2, 8);
        leglin(buf, "first", 1);
        leglin(buf, "second", 2);
        legval(value, "SYMB");
        marker(21);
        incmrk(-1);
        curve(x, y, 3);
        curve(x, y, 3);
        legend(buf, 3);
    }
    endgrf();
    grffin();
    endgrf();
}

static double best_of(const char *file, const char *how, double value, long *bytes)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t0 = bench_now();
        bench_open("PS", file);
        axes_on_wall(how, value);
        vxlfin();
        const double t = bench_now() - t0;
        if (t < best) best = t;
    }
    struct stat st;
    *bytes = stat(file, &st) == 0 ? (long)st.st_size : -1;
    return best;
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    const struct {
        const char *how;
        double huge, plain;
    } cases[] = {{"fixspc", 1e5, 1.}, {"fixspc", 1e300, 1.}, {"chaspc", 1e5, 0.}, {"chaspc", 1e300, 0.},
                 {"legend", 1e7, 0.8}};
    printf("%-16s %10s %10s %10s %10s\n", "plane areas", "huge ms", "plain ms", "huge B", "plain B");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char huge[512], plain[512], label[64];
        snprintf(huge, sizeof huge, "%s/plane_huge.ps", dir);
        snprintf(plain, sizeof plain, "%s/plane_plain.ps", dir);
        snprintf(label, sizeof label, "%s %g", cases[i].how, cases[i].huge);
        long huge_bytes = 0, plain_bytes = 0;
        const double t_plain = best_of(plain, cases[i].how, cases[i].plain, &plain_bytes);
        const double t_huge = best_of(huge, cases[i].how, cases[i].huge, &huge_bytes);
        printf("%-16s %10.2f %10.2f %10ld %10ld\n", label, t_huge * 1000.0, t_plain * 1000.0, huge_bytes,
               plain_bytes);
    }
    return 0;
}
