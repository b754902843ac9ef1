/* scattered_data.c - 2,000 scattered measurements of a function with two
 * humps, shown two ways.
 *
 * Left: the points are triangulated (triang); the bands between ten
 * levels fill the triangles (confll) and the contour lines of the same
 * levels run over them (contri). Right: the same points gridded onto a
 * 60 x 50 matrix by inverse-distance weights (getmat) and shaded as a
 * matrix (conshd). Written to PDF and to PNG. */
#include <math.h>
#include <stdlib.h>
#include <vexlar.h>

enum { N = 2000, LEVELS = 10, NX = 60, NY = 50 };

static double f(double x, double y)
{
    return exp(-((x + 1) * (x + 1) + y * y)) +
           0.8 * exp(-2 * ((x - 1.2) * (x - 1.2) + (y - 0.5) * (y - 0.5)));
}

static void plot(const char *format, const char *file, double *x, double *y, const double *z, const double *lev)
{
    static int i1[2 * N + 1], i2[2 * N + 1], i3[2 * N + 1];
    static double zmat[NX * NY], wmat[NX * NY], gx[NX], gy[NY];
    static int imat[NX * NY];
    metafl(format);
    setfil(file);
    filmod("DELETE");
    page(3300, 1800);
    vxlini();
    errmod("PROT", "OFF");
    if (format[1] == 'N') revscr(); /* dark lines on a white PNG */
    const int ntri = triang(x, y, N, i1, i2, i3, 2 * N + 1);

    axslen(1200, 1100);
    name("x", "X");
    name("y", "Y");
    axspos(400, 1500);
    titlin("Triangulated: confll and contri", 2);
    graf(-3., 3., -3., 1., -2.5, 2.5, -2.5, 0.5);
    title();
    confll(x, y, z, N, i1, i2, i3, ntri, lev, LEVELS);
    color("FORE");
    for (int k = 0; k < LEVELS; ++k) contri(x, y, z, N, i1, i2, i3, ntri, lev[k]);
    endgrf();

    axspos(1950, 1500);
    titlin("Gridded: getmat and conshd", 2);
    graf(-3., 3., -3., 1., -2.5, 2.5, -2.5, 0.5);
    title();
    getmat(x, y, z, N, zmat, NX, NY, 0., imat, wmat);
    for (int i = 0; i < NX; ++i) gx[i] = -3.0 + 6.0 * i / (NX - 1);
    for (int j = 0; j < NY; ++j) gy[j] = -2.5 + 5.0 * j / (NY - 1);
    conshd(gx, NX, gy, NY, zmat, lev, LEVELS);
    endgrf();
    vxlfin();
}

int main(void)
{
    static double x[N + 3], y[N + 3], z[N], lev[LEVELS];
    srand(45);
    for (int k = 0; k < N; ++k) {
        x[k] = -3.0 + 6.0 * rand() / RAND_MAX;
        y[k] = -2.5 + 5.0 * rand() / RAND_MAX;
        z[k] = f(x[k], y[k]);
    }
    for (int k = 0; k < LEVELS; ++k) lev[k] = 0.05 + k * 0.1;
    plot("PDF", "scattered_data.pdf", x, y, z, lev);
    plot("PNG", "scattered_data.png", x, y, z, lev);
    return 0;
}
