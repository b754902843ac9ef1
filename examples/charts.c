/* charts.c - measured points, bars and a pie.
 *
 * Measured points with error bars, their least-squares line and a spline
 * through them; a grouped bar chart of three series with its legend; and a
 * pie chart whose smallest share is pulled out of the pie. The same page
 * is written to PDF and to PNG; charts.py draws it from Python. */
#include <stdio.h>
#include <vexlar.h>

static void draw_page(const char *device, const char *file)
{
    metafl(device);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    if (device[1] == 'N') revscr(); /* dark lines on a white PNG page */

    height(50);
    messag("Error bars, fits, bars and pies", 900, 80);
    height(30);

    /* Measured points with their errors below and above, the fitted line
     * and a spline through the points. */
    const double x[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const double y[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1};
    const double lo[] = {0.4, 0.5, 0.3, 0.6, 0.4, 0.5, 0.7, 0.4};
    const double hi[] = {0.5, 0.4, 0.6, 0.3, 0.7, 0.4, 0.5, 0.6};
    axspos(350, 1000);
    axslen(1050, 750);
    name("x", "X");
    name("y", "Y");
    titlin("Measured points, fit and spline", 4);
    graf(0.0, 9.0, 0.0, 1.0, 0.0, 18.0, 0.0, 3.0);
    title();
    marker(21);
    hsymbl(20);
    color("RED");
    errbar(x, y, lo, hi, 8);
    double a, b, r;
    color("BLUE");
    linfit(x, y, 8, &a, &b, &r, "LINE");
    char text[80];
    snprintf(text, sizeof text, "y = %.2f x + %.2f, r = %.4f", a, b, r);
    color("FORE");
    rlmess(text, 0.5, 16.5);
    polcrv("SPLI");
    color("GREEN");
    curve(x, y, 8);
    polcrv("LINE");
    color("FORE");
    endgrf();

    /* Three series side by side at each of four positions, hatched in
     * turn, with a legend. */
    double pos[] = {1, 2, 3, 4}, zero[] = {0, 0, 0, 0};
    double s1[] = {3, 5, 4, 6}, s2[] = {2, 4, 5, 5}, s3[] = {1, 3, 2, 4};
    char buf[3 * 10 + 1];
    legini(buf, 3, 10);
    leglin(buf, "2024", 1);
    leglin(buf, "2025", 2);
    leglin(buf, "2026", 3);
    axspos(1650, 1000);
    axslen(1150, 750);
    titlin("Grouped bars", 4);
    graf(0.5, 4.5, 1.0, 1.0, 0.0, 9.0, 0.0, 1.0);
    title();
    bargrp(3, 0.1);
    shdpat(3);
    labels("SECO", "BARS");
    labpos("OUTS", "BARS");
    labdig(-1, "BARS");
    bars(pos, zero, s1, 4);
    bars(pos, zero, s2, 4);
    bars(pos, zero, s3, 4);
    legpos(1700, 270);
    legend(buf, 3);
    endgrf();
    shdpat(0);

    /* A pie of five shares; the negative one is exploded. */
    const double shares[] = {30, 25, 20, 15, -10};
    char pbuf[5 * 8 + 1];
    legini(pbuf, 5, 8);
    leglin(pbuf, "North", 1);
    leglin(pbuf, "East", 2);
    leglin(pbuf, "South", 3);
    leglin(pbuf, "West", 4);
    leglin(pbuf, "Centre", 5);
    axspos(1000, 1900);
    axslen(600, 600);
    clrcyc(1, 0x01800080); /* purple: the first cycle colour is white */
    chnpie("BOTH");
    labels("PERC", "PIE");
    piegrf(pbuf, 1, shares, 5);
    endgrf();

    vxlfin();
}

int main(void)
{
    draw_page("PDF", "charts.pdf");
    draw_page("PNG", "charts.png");
    return 0;
}
