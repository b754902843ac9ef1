/* contour_lines.c - contour lines of a function with two humps.
 *
 * f(x, y) = exp(-((x + 1)^2 + y^2)) + 0.8 exp(-2 ((x - 1.2)^2 + (y - 0.5)^2))
 * sampled on a 121 x 101 grid. Nine levels, each in its own colour and
 * labelled with its value in gaps cut into the line; a legend names the
 * levels. Written to PDF and to PNG. */
#include <math.h>
#include <stdio.h>
#include <vexlar.h>

enum { NX = 121, NY = 101, LEVELS = 9 };

static double f(double x, double y)
{
    return exp(-((x + 1) * (x + 1) + y * y)) +
           0.8 * exp(-2 * ((x - 1.2) * (x - 1.2) + (y - 0.5) * (y - 0.5)));
}

static void plot(const char *format, const char *file, const double *x, const double *y, const double *z)
{
    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    if (format[1] == 'N') revscr(); /* dark lines on a white PNG        */

    char buf[LEVELS * 12 + 1];  /* the legend buffer: a line per level  */
    legini(buf, LEVELS, 12);
    legtit("Level");

    axspos(350, 1800);
    axslen(1900, 1500);
    name("x", "X");
    name("y", "Y");
    titlin("Two humps", 2);
    graf(-3., 3., -3., 1., -2.5, 2.5, -2.5, 0.5);
    title();

    labels("FLOA", "CON");      /* the level on each line               */
    labdig(1, "CON");
    thkcrv(2);
    for (int k = 0; k < LEVELS; ++k) {
        const double level = 0.1 * (k + 1);
        char text[12];
        snprintf(text, sizeof text, "z = %.1f", level);
        leglin(buf, text, k + 1);
        setclr(30 + 25 * k);    /* blue through red on the rainbow table */
        contur(x, NX, y, NY, z, level);
    }
    color("FORE");
    legend(buf, 3);             /* upper right corner of the page       */
    endgrf();
    vxlfin();
}

int main(void)
{
    static double x[NX], y[NY], z[NX * NY];
    for (int i = 0; i < NX; ++i) x[i] = -3.0 + 6.0 * i / (NX - 1);
    for (int j = 0; j < NY; ++j) y[j] = -2.5 + 5.0 * j / (NY - 1);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) z[i * NY + j] = f(x[i], y[j]);

    plot("PDF", "contour_lines.pdf", x, y, z);
    plot("PNG", "contour_lines.png", x, y, z);
    return 0;
}
