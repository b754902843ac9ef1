/* shaded_contours.c - shaded contours of a function with two humps.
 *
 * f(x, y) = exp(-((x + 1)^2 + y^2)) + 0.8 exp(-2 ((x - 1.2)^2 + (y - 0.5)^2))
 * sampled on a 121 x 101 grid. Twelve levels from 0.05 to 0.95 fill the
 * bands between them cell by cell, the contour lines of the same levels
 * run on top, and the colour bar of graf3 shows the mapping. Written to
 * PDF and to PNG. */
#include <math.h>
#include <vexlar.h>

enum { NX = 121, NY = 101, LEVELS = 12 };

static double f(double x, double y)
{
    return exp(-((x + 1) * (x + 1) + y * y)) +
           0.8 * exp(-2 * ((x - 1.2) * (x - 1.2) + (y - 0.5) * (y - 0.5)));
}

static void plot(const char *format, const char *file, const double *x, const double *y, const double *z,
                 const double *lev)
{
    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    if (format[1] == 'N') revscr(); /* dark lines on a white PNG */

    axspos(350, 1800);
    axslen(1700, 1500);
    name("x", "X");
    name("y", "Y");
    name("f(x, y)", "Z");
    titlin("Two humps, shaded", 2);
    graf3(-3., 3., -3., 1., -2.5, 2.5, -2.5, 0.5, 0., 1., 0., 0.1);
    title();

    shdmod("CELL", "CONT");
    conshd(x, NX, y, NY, z, lev, LEVELS);
    color("FORE");
    for (int k = 0; k < LEVELS; ++k) contur(x, NX, y, NY, z, lev[k]);
    endgrf();
    vxlfin();
}

int main(void)
{
    static double x[NX], y[NY], z[NX * NY], lev[LEVELS];
    for (int i = 0; i < NX; ++i) x[i] = -3.0 + 6.0 * i / (NX - 1);
    for (int j = 0; j < NY; ++j) y[j] = -2.5 + 5.0 * j / (NY - 1);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) z[i * NY + j] = f(x[i], y[j]);
    for (int k = 0; k < LEVELS; ++k) lev[k] = 0.05 + k * (0.9 / (LEVELS - 1));
    plot("PDF", "shaded_contours.pdf", x, y, z, lev);
    plot("PNG", "shaded_contours.png", x, y, z, lev);
    return 0;
}
