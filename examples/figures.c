/* figures.c - geometric figures, blanking and wind barbs.
 *
 * A row of figures with solid and hatched fills (a circle, annular
 * sectors, a rectangle with arc corners, an ellipse and a pie), a curve
 * whose legend keeps the curve and the grid out of its box (automatic
 * blanking of legends), and a row of wind barbs from calm to 85 knots.
 * Written to PDF; figures.py draws the same page to PNG. */
#include <math.h>
#include <stdio.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 200 };
    double x[N], y1[N], y2[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 10.0 * i / (N - 1);
        y1[i] = sin(x[i]);
        y2[i] = 0.6 * cos(1.5 * x[i]);
    }

    metafl("PDF");
    setfil("figures.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    height(50);
    messag("Figures, blanking and wind barbs", 900, 80);

    /* The figures: outlined in the current colour, filled with the
     * current pattern. */
    height(30);
    shdpat(16);                         /* solid                          */
    color("RED");
    circle(250, 400, 150);
    mypat(45, 1, 3, 0);                 /* hatch lines at 45 degrees      */
    color("BLUE");
    rndrec(500, 260, 400, 280, 6);      /* corners of 6/9 of the half side */
    sector(1150, 420, 60, 150, 30, 150, 0x0100A0FF);  /* orange ring      */
    sector(1150, 420, 0, 150, 200, 340, 0x01B05000);  /* a dark blue pie */
    mypat(0, 1, 2, 1);                  /* crossed hatch                  */
    color("GREEN");
    ellips(1600, 400, 200, 110);
    shdpat(16);
    color("CYAN");
    pie(2050, 420, 160, 40, 320);
    shdpat(0);
    color("FORE");
    arcell(2550, 420, 200, 120, 20, 250, 30);

    /* A curve and its legend; the legend's box is kept free of lines. */
    char buf[2 * 20 + 1];
    legini(buf, 2, 20);
    leglin(buf, "sin(x)", 1);
    leglin(buf, "0.6 cos(1.5 x)", 2);
    legtit("Curves");
    shield("LEGE", "ON");
    axspos(250, 1900);
    axslen(1500, 1100);
    name("x", "X");
    name("y", "Y");
    labdig(1, "Y");
    graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5);
    color("RED");
    curve(x, y1, N);
    color("BLUE");
    curve(x, y2, N);
    color("FORE");
    legend(buf, 7);
    lintyp(2);                          /* dashed lines pass behind it    */
    for (int k = -1; k <= 1; ++k) rline(0.0, 0.5 * k, 10.0, 0.5 * k);
    for (int k = 1; k < 5; ++k) rline(2.0 * k, -1.0, 2.0 * k, 1.0);
    lintyp(0);
    endgrf();

    /* Wind barbs from calm to 85 knots, the wind from the north; the barb
     * size is the symbol size. */
    hsymbl(60);
    const double speeds[] = {0, 5, 10, 25, 50, 65, 85};
    for (int k = 0; k < 7; ++k) {
        const int px = 1950 + 140 * k;
        windbr(speeds[k], px, 1300, 220, 0.0);
        number(speeds[k], -1, px - 20, 1360);
    }
    /* Arrows: an open head, and filled heads at both ends. */
    vector(1950, 1900, 2450, 1900, 1421);
    vector(1950, 1980, 2450, 1980, 2402);

    vxlfin();
    return 0;
}
