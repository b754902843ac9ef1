/* family_plot FAMILY DEVICE FILE: one drawing per family of routines
 * (output, charts, fields, plot3d) through the C interface, the calls of
 * tests/bindings/families.json in their order. The Perl and Python tests
 * make the same calls from the same list and compare the files byte for
 * byte; the names of the calls go to standard error, one line, so that a
 * list that drifts from this program shows as such. */
#include <stdio.h>
#include <string.h>

#include <vexlar.h>

#define STEP(routine, ...)                   \
    do {                                     \
        routine(__VA_ARGS__);                \
        fprintf(stderr, "%s ", #routine);    \
    } while (0)

/* The matrix of the fields and 3D drawings, 5 by 3, row i the values at
 * x[i]. */
static const double kZ[5][3] = {{0.0, 1.0, 0.5}, {2.0, 3.5, 1.0}, {1.0, 4.0, 2.5}, {0.5, 2.0, 3.0}, {0.0, 1.0, 0.25}};
static const double kX[5] = {0.0, 1.0, 2.0, 3.0, 4.0};

static void output_family(void)
{
    STEP(page, 1200, 900);
    STEP(pdfmod, "OFF", "COMPRESSION");
    STEP(vxlini);
    STEP(pagera);
    STEP(imgini);
    STEP(wpixel, 100, 100, 3);
    STEP(wpixel, 101, 100, 4);
    STEP(wpixel, 300, 250, 250);
    STEP(imgfin);
    STEP(color, "GREEN");
    STEP(line, 50, 50, 1150, 850);
}

static void charts_family(void)
{
    static const double x1[] = {0.0, 1.5, 3.25, 5.0, 7.5, 10.0}, y1[] = {0.5, 2.0, 1.25, 3.5, 0.0, 2.75};
    static const double x2[] = {1.0, 4.0, 6.5, 9.0}, y2[] = {3.0, -0.5, 2.25, 1.0};
    static const double x3[] = {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}, y3[] = {1.0, 3.0, 0.5, 2.5, 1.5, 3.75};
    double bx[] = {2.0, 5.0, 8.0}, by1[] = {0.0, 0.0, 0.0}, by2[] = {1.5, 2.5, -0.75};
    static const double mx[] = {-10.0, 0.0, 15.0, 30.0}, my[] = {40.0, 52.5, 48.0, 60.0};
    STEP(page, 2400, 1800);
    STEP(vxlini);
    STEP(pagera);
    STEP(axspos, 300, 800);
    STEP(axslen, 1000, 600);
    STEP(name, "Time", "X");
    STEP(labdig, 1, "X");
    STEP(graf, 0.0, 10.0, 0.0, 2.5, -1.0, 4.0, -1.0, 1.0);
    STEP(curve, x1, y1, 6);
    STEP(incmrk, -1);
    STEP(marker, 4);
    STEP(hsymbl, 25);
    STEP(curve, x2, y2, 4);
    STEP(incmrk, 0);
    STEP(polcrv, "SPLINE");
    STEP(color, "RED");
    STEP(curve, x3, y3, 6);
    STEP(color, "FORE");
    STEP(bars, bx, by1, by2, 3);
    STEP(title);
    STEP(endgrf);
    STEP(axspos, 1400, 1600);
    STEP(axslen, 900, 600);
    STEP(projct, "MERCATOR");
    STEP(grafmp, -20.0, 40.0, -20.0, 20.0, 30.0, 70.0, 30.0, 10.0);
    STEP(world);
    STEP(curve, mx, my, 4);
    STEP(endgrf);
}

static void fields_family(void)
{
    static const double y[] = {0.0, 1.5, 3.0};
    STEP(page, 2400, 1800);
    STEP(vxlini);
    STEP(pagera);
    STEP(axspos, 300, 1500);
    STEP(axslen, 800, 800);
    STEP(graf, 0.0, 4.0, 0.0, 1.0, 0.0, 3.0, 0.0, 1.0);
    STEP(contur, kX, 5, y, 3, &kZ[0][0], 1.75);
    STEP(conmat, &kZ[0][0], 5, 3, 2.75);
    STEP(endgrf);
    STEP(axspos, 1250, 1500);
    STEP(axslen, 600, 800);
    STEP(graf3, 0.0, 4.0, 0.0, 1.0, 0.0, 3.0, 0.0, 1.0, 0.0, 4.0, 0.0, 1.0);
    STEP(crvmat, &kZ[0][0], 5, 3, 4, 4);
    STEP(endgrf);
}

static void plot3d_family(void)
{
    static const double y[] = {0.0, 1.0, 2.0};
    STEP(page, 2400, 1800);
    STEP(vxlini);
    STEP(pagera);
    STEP(axspos, 400, 1500);
    STEP(axis3d, 2.0, 2.0, 1.5);
    STEP(view3d, -4.0, -6.0, 3.5, "ABS");
    STEP(graf3d, 0.0, 4.0, 0.0, 1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 4.0, 0.0, 1.0);
    STEP(box3d);
    STEP(shdmod, "SMOOTH", "SURFACE");
    STEP(surshd, kX, 5, y, 3, &kZ[0][0]);
    STEP(surmsh, "ON");
    STEP(surshd, kX, 5, y, 3, &kZ[0][0]);
    STEP(endgrf);
}

int main(int argc, char **argv)
{
    static const struct {
        const char *name;
        void (*draw)(void);
    } families[] = {{"output", output_family}, {"charts", charts_family}, {"fields", fields_family},
                    {"plot3d", plot3d_family}};
    if (argc != 4) {
        fprintf(stderr, "usage: family_plot FAMILY DEVICE FILE\n");
        return 2;
    }
    for (size_t i = 0; i < sizeof families / sizeof families[0]; ++i) {
        if (strcmp(argv[1], families[i].name) != 0) continue;
        STEP(metafl, argv[2]);
        STEP(setfil, argv[3]);
        families[i].draw();
        STEP(vxlfin);
        fprintf(stderr, "\n");
        return 0;
    }
    fprintf(stderr, "no family %s\n", argv[1]);
    return 2;
}
