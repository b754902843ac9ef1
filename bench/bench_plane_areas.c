/* Areas on a 2D axis system placed on a 3D plane (grfini) are hatched with
 * lines a plot unit apart on the plane. Whole plots on PostScript, each
 * against the same plot at an ordinary size in the same run: text
 * backgrounds behind the axis labels and the turned axis name at fixspc and
 * chaspc of 1e5 and 1e300, and a legend whose filled sample symbol is
 * legval 1e7 "SYMB" across, on the back wall of the box and on its floor
 * seen edge-on (all hatch lines on one line of the page). Then a turned
 * text with a background at fixspc on a page 2^30 plot units high, which
 * SVG leaves to the hatch, against PostScript, which fills it itself. Then
 * a triangle across the page hatched with dashed lines (mypat kinds 5 to
 * 7) at a ten-thousandth and a billionth of the spacing, flat and on the
 * floor of the box, against the same triangle hatched with solid lines: the
 * lines crowd the device, and the dashes it shows mark the union of their
 * phases. The time of the whole plot (vxlini to vxlfin, best of three) and
 * the file's size. Goal: each plot in under 1 s, and the huge plots (the
 * dashed ones) within a few times the plain (the solid) ones.
 *
 * Usage: bench_plane_areas [OUT_DIR] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

/* Where the areas lie: the back wall, the floor seen edge-on, a tall page
 * without a 3D box, or a dashed triangle on the page or on the floor. */
enum where { WALL, EDGE_ON, TALL, DASHED, DASHED_FLOOR };

/* The triangle (200, 1900), (2600, 1700), (1200, 200) hatched at 30 degrees
 * with kind `kind` and density 3 at shdfac(factor); on the floor of a box
 * seen from above at a slant. */
static void dashed_triangle(int kind, double factor, int floor)
{
    int x[3] = {200, 2600, 1200}, y[3] = {1900, 1700, 200};
    if (floor) {
        view3d(-3., -5., 4., "ABS");
        graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
        grfini(-1., -1., -1., 1., -1., -1., 1., 1., -1.);
        graf(0., 10., 0., 2., 0., 10., 0., 2.);
    }
    shdfac(factor);
    mypat(30, kind, 3, 0);
    areaf(x, y, 3);
    if (floor) {
        endgrf();
        grffin();
        endgrf();
    }
}

static void turned_text_on_tall_page(double value)
{
    /* The text is wider than the page: its warning is not the point. */
    errmod("WARN", "OFF");
    txtbgd(3);
    fixspc(value);
    angle(90);
    messag("f(t)", 10, 1 << 29);
}

static void axes_on_plane(enum where where, const char *how, double value)
{
    if (where == EDGE_ON) view3d(2., -2.5, -1., "ABS");
    graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
    if (where == EDGE_ON)
        grfini(-1., -1., -1., 1., -1., -1., 1., 1., -1.);
    else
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

/* One plot of bench_plane_areas. */
struct plane_plot {
    const char *device, *file;
    enum where where;
    const char *how;
    double value;
};

static void plane_plot(const void *arg)
{
    const struct plane_plot *p = arg;
    if (p->where == TALL) page(36, 1 << 30);
    bench_open(p->device, p->file);
    if (p->where == TALL)
        turned_text_on_tall_page(p->value);
    else if (p->where == DASHED || p->where == DASHED_FLOOR)
        dashed_triangle(atoi(p->how), p->value, p->where == DASHED_FLOOR);
    else
        axes_on_plane(p->where, p->how, p->value);
    vxlfin();
    if (p->where == TALL) {
        setpag("DA4L");
        errmod("WARN", "ON");
    }
}

static double best_of(const char *device, const char *file, enum where where, const char *how, double value,
                      long *bytes)
{
    const struct plane_plot p = {device, file, where, how, value};
    return bench_best_of_three(plane_plot, &p, file, bytes);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    const struct {
        enum where where;
        const char *device, *how;
        double huge, plain;
    } cases[] = {{WALL, "PS", "fixspc", 1e5, 1.},      {WALL, "PS", "fixspc", 1e300, 1.},
                 {WALL, "PS", "chaspc", 1e5, 0.},      {WALL, "PS", "chaspc", 1e300, 0.},
                 {WALL, "PS", "legend", 1e7, 0.8},     {EDGE_ON, "PS", "fixspc", 1e5, 1.},
                 {EDGE_ON, "PS", "fixspc", 1e300, 1.}, {EDGE_ON, "PS", "legend", 1e7, 0.8},
                 {TALL, "SVG", "fixspc", 1e6, 1.},     {TALL, "SVG", "fixspc", 1e300, 1.},
                 {TALL, "PS", "fixspc", 1e6, 1.},      {DASHED, "PS", "5", 1e-4, 1e-4},
                 {DASHED, "PS", "7", 1e-9, 1e-9},      {DASHED, "SVG", "5", 1e-4, 1e-4},
                 {DASHED, "PNG", "5", 1e-4, 1e-4},     {DASHED_FLOOR, "PS", "5", 1e-4, 1e-4}};
    static const char *const places[] = {"wall", "edge-on", "tall", "dashed", "dashed floor"};
    printf("%-26s %10s %10s %10s %10s\n", "plane areas", "huge ms", "plain ms", "huge B", "plain B");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *ext = strcmp(cases[i].device, "SVG") == 0   ? "svg"
                          : strcmp(cases[i].device, "PNG") == 0 ? "png"
                                                                : "ps";
        /* A dashed triangle against the same triangle hatched solid. */
        const int dashed = cases[i].where == DASHED || cases[i].where == DASHED_FLOOR;
        const char *plain_how = dashed ? "1" : cases[i].how;
        char huge[512], plain[512], label[64];
        snprintf(huge, sizeof huge, "%s/plane_huge.%s", dir, ext);
        snprintf(plain, sizeof plain, "%s/plane_plain.%s", dir, ext);
        snprintf(label, sizeof label, "%s %s %s %g", places[cases[i].where], cases[i].device, cases[i].how,
                 cases[i].huge);
        long huge_bytes = 0, plain_bytes = 0;
        const double t_plain =
            best_of(cases[i].device, plain, cases[i].where, plain_how, cases[i].plain, &plain_bytes);
        const double t_huge = best_of(cases[i].device, huge, cases[i].where, cases[i].how, cases[i].huge, &huge_bytes);
        printf("%-26s %10.2f %10.2f %10ld %10ld\n", label, t_huge * 1000.0, t_plain * 1000.0, huge_bytes,
               plain_bytes);
    }
    return 0;
}
