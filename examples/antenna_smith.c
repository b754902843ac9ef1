/* antenna_smith.c - a polar plot and a Smith chart on one page.
 *
 * Left: the radiation patterns of a half-wave dipole and of a two-element
 * end-fire array over a polar grid (circles every quarter of the radius,
 * rays every 30 degrees), with 0 degrees at the top and the angles running
 * clockwise like a compass. Right: the impedance of a
 * series RLC load from half to twice its resonance, drawn in CURV mode so
 * that the curve follows the circle of constant resistance between the
 * computed points, over the chart's resistance and reactance lines.
 * Written to PDF. */
#include <math.h>
#include <vexlar.h>

#define PI 3.14159265358979

static double dipole(double t)
{
    const double s = sin(t);
    return fabs(s) < 1e-9 ? 0.0 : fabs(cos(PI / 2 * cos(t)) / s);
}

static double end_fire(double t)
{
    /* two elements a quarter wave apart, fed 90 degrees out of phase */
    return fabs(cos(PI / 4 * (cos(t) - 1.0)));
}

int main(void)
{
    enum { N = 361, LOAD = 9 };
    double r1[N], r2[N], t[N];
    for (int i = 0; i < N; ++i) {
        t[i] = i * PI / 180.0;
        r1[i] = dipole(t[i]);
        r2[i] = end_fire(t[i]);
    }

    metafl("PDF");
    setfil("antenna_smith.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    
    /* The polar plot. */
    axslen(1100, 1100);
    axspos(250, 1550);
    polmod("TOP", "CLOC");
    labtyp("HORI", "POL");
    labdig(-1, "Y");
    labdig(1, "X");
    name("relative field strength", "X");
    titlin("Antenna patterns", 2);
    grafp(1.0, 0.0, 0.5, 0.0, 30.0);
    title();
    color("GRAY");
    grid(2, 1);
    color("RED");
    curve(r1, t, N);
    color("GREE");
    curve(r2, t, N);
    color("FORE");
    endgrf();

    /* The Smith chart with its lines of constant resistance and reactance. */
    const double re[] = {0.0, 0.2, 0.5, 1.0, 2.0, 5.0};
    const double im[] = {0.2, 0.5, 1.0, 2.0, 5.0, -0.2, -0.5, -1.0, -2.0, -5.0};
    axspos(1650, 1550);
    labdig(1, "XY");
    name("", "X");
    titlin("Series RLC load", 2);
    grafr(re, 6, im, 10);
    title();
    color("GRAY");
    for (int i = 1; i < 6; ++i) gridre(re[i], -50.0, 50.0, 400);
    for (int j = 0; j < 10; ++j) gridim(im[j], 0.0, 50.0, 400);

    /* z = R + i (w L - 1 / (w C)), normalised, at a few frequencies. */
    double x[LOAD], y[LOAD];
    for (int k = 0; k < LOAD; ++k) {
        const double f = pow(2.0, -1.0 + 2.0 * k / (LOAD - 1)); /* 0.5 .. 2 */
        x[k] = 0.6;
        y[k] = 1.5 * (f - 1.0 / f);
    }
    color("RED");
    polcrv("CURV");
    incmrk(1);
    marker(21);
    curve(x, y, LOAD);
    color("FORE");
    endgrf();

    vxlfin();
    return 0;
}
