/* axes3d.c - a labelled 3D axis box with grid lines, a helix and a 2D
 * plot on its back wall.
 *
 * The X axis counts days from 1 January 2025 and shows them as dates, the
 * Z axis is logarithmic from 0.1 to 100. grid3d draws grid lines on the
 * bottom and on the two walls behind the data. A helix is drawn with the
 * 3D pen (strt3d, conn3d) in absolute 3D coordinates: it leaves the box at
 * its corners and is clipped there. A small 2D plot with axes of its own
 * lies on the back wall y = 1: grfini opens the wall for 2D output, graf
 * and curve draw there, grffin returns to the 3D axis system. Written to
 * PDF and PNG. */
#include <math.h>
#include <vexlar.h>

static void plot(const char *format, const char *file)
{
    enum { N = 600, M = 100 };
    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    if (format[1] == 'N') revscr(); /* dark lines on a white page */
    errmod("PROT", "OFF");

    basdat(1, 1, 2025);
    labels("DATE", "X");
    labmod("YEAR", "NONE", "X");
    axsscl("LOG", "Z");
    name("date", "X");
    name("y", "Y");
    name("value", "Z");
    axslen(1500, 1500);
    axspos(700, 1850);
    graf3d(0., 120., 0., 30., -1., 1., -1., 0.5, -1., 2., -1., 1.);
    grid3d(1, 1, "ALL");

    /* A helix of radius 1.15 about the vertical axis of the box. */
    color("RED");
    strt3d(1.15, 0., -1.);
    for (int i = 1; i <= N; ++i) {
        const double t = 6 * M_PI * i / N;
        conn3d(1.15 * cos(t), 1.15 * sin(t), -1. + 2. * i / N);
    }
    color("FORE");

    /* A damped wave on the back wall y = 1, with axes of its own. */
    grfini(-1., 1., -1., 1., 1., -1., 1., 1., 1.);
    labels("FLOA", "X");
    name("t", "X");
    name("f(t)", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    double t[M], f[M];
    for (int i = 0; i < M; ++i) {
        t[i] = 10. * i / (M - 1);
        f[i] = exp(-0.2 * t[i]) * cos(2. * t[i]);
    }
    color("BLUE");
    curve(t, f, M);
    color("FORE");
    endgrf();
    grffin();

    titlin("3D axes, grid lines and the 3D pen", 2);
    title();
    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PDF", "axes3d.pdf");
    plot("PNG", "axes3d.png");
    return 0;
}
