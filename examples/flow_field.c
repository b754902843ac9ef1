/* flow_field.c - potential flow around a cylinder: uniform flow from the
 * left bends around a disc of radius 1 at the origin.
 *
 * The velocity is sampled on a 120 x 80 grid. Evenly spaced streamlines
 * with arrows along the flow (stream with no start points) run over a
 * sparse field of vectors coloured by the speed (vecmat with vecclr(-2)).
 * Written to PDF and to PNG. */
#include <math.h>
#include <vexlar.h>

enum { NX = 120, NY = 80, STEP = 8, SX = NX / STEP, SY = NY / STEP };

/* The velocity at (x, y); nothing flows inside the cylinder. */
static void velocity(double x, double y, double *u, double *v)
{
    const double r2 = x * x + y * y;
    if (r2 < 1.0) {
        *u = *v = 0.0;
        return;
    }
    *u = 1.0 - (x * x - y * y) / (r2 * r2);
    *v = -2.0 * x * y / (r2 * r2);
}

static void plot(const char *format, const char *file)
{
    static double gx[NX], gy[NY], u[NX * NY], v[NX * NY];
    static double sx[SX], sy[SY], su[SX * SY], sv[SX * SY];
    for (int i = 0; i < NX; ++i) gx[i] = -3.0 + 6.0 * i / (NX - 1);
    for (int j = 0; j < NY; ++j) gy[j] = -2.0 + 4.0 * j / (NY - 1);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) velocity(gx[i], gy[j], &u[i * NY + j], &v[i * NY + j]);
    for (int i = 0; i < SX; ++i) sx[i] = gx[i * STEP + STEP / 2];
    for (int j = 0; j < SY; ++j) sy[j] = gy[j * STEP + STEP / 2];
    for (int i = 0; i < SX; ++i)
        for (int j = 0; j < SY; ++j) velocity(sx[i], sy[j], &su[i * SY + j], &sv[i * SY + j]);

    metafl(format);
    setfil(file);
    filmod("DELETE");
    page(2600, 1900);
    vxlini();
    errmod("PROT", "OFF");
    if (format[1] == 'N') revscr(); /* dark lines on a white PNG */
    axspos(300, 1650);
    axslen(2100, 1400);
    name("x", "X");
    name("y", "Y");
    titlin("Potential flow around a cylinder", 2);
    graf(-3., 3., -3., 1., -2., 2., -2., 1.);
    title();

    vecclr(-2);
    vecmat(su, sv, SX, SY, sx, sy, -1);
    color("FORE");
    stmmod("ON", "ARRO");
    stmval(0.03, "DIST");
    stream(u, v, NX, NY, gx, gy, NULL, NULL, 0);
    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PDF", "flow_field.pdf");
    plot("PNG", "flow_field.png");
    return 0;
}
