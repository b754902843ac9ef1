/* callbacks_tour.c - the library calling back into the program, on one
 * page in a screen window:
 *
 * - a map drawn through a projection of the program's own (setcbk with
 *   "MYPR"): longitude and latitude become a fan whose radius grows
 *   toward the north;
 * - a pie whose largest segment a callback pushes out of the circle
 *   (piecbk);
 * - a surface z = f(x, y) from a function of the program (surfun);
 * - a window callback (wincbk) that reports the window's new size when the
 *   user resized it.
 *
 * rimage keeps the window's picture (callbacks_tour.img). The Perl and
 * Python versions draw the same bytes. Without a display the user's steps
 * come from callbacks_tour.input: a resize, then the right button. */
#include <math.h>
#include <stdio.h>

#include "vexlar.h"

static const double kShares[] = {12., 30., 18., 25., 15.};
enum { kSegments = 5 };

/* Longitude and latitude to plot units from the lower left corner of the
 * axis system, y upwards. */
static void fan(double *x, double *y)
{
    const double r = 450. + 2.5 * *y;
    const double a = *x * 0.004;
    *x = 550. + r * sin(a);
    *y = r * cos(a) - 100.;
}

/* The largest segment moves 60 units out of the circle. */
static void push_out(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx,
                     int *nvy, int *idrw, int *iann)
{
    (void)iseg, (void)xper, (void)nrad, (void)angle, (void)nvx, (void)nvy, (void)idrw, (void)iann;
    double largest = 0.;
    for (int i = 0; i < kSegments; ++i)
        if (kShares[i] > largest) largest = kShares[i];
    if (xdat == largest) *noff = 60;
}

static double ripple(double x, double y) { return sin(x) * cos(y); }

static void resized(int id, int x, int y, int width, int height)
{
    (void)x, (void)y;
    printf("callbacks_tour: window %d is now %d x %d\n", id, width, height);
}

int main(void)
{
    metafl("XWIN");
    window(100, 100, 900, 636);
    vxlini();
    errmod("PROT", "OFF");
    wintit("Callbacks");
    wincbk(resized, "SIZE");
    pagera();
    height(50);
    messag("Callbacks from the library", 1100, 80);
    height(36);

    /* The map. */
    setcbk(fan, "MYPR");
    projct("MYPR");
    axspos(350, 1150);
    axslen(1100, 900);
    noclip();
    labdig(-1, "XY");
    grafmp(-180., 180., -180., 60., -80., 80., -80., 40.);
    gridmp(1, 1);
    color("RED");
    const double lon[] = {-150., -90., -30., 30., 90., 150.};
    const double lat[] = {-60., 30., -30., 60., -10., 40.};
    curvmp(lon, lat, 6);
    color("FORE");
    endgrf();

    /* The pie. */
    axspos(1650, 1150);
    axslen(900, 900);
    labels("PERCENT", "PIE");
    piecbk(push_out);
    piegrf(" ", 0, kShares, kSegments);
    endgrf();

    /* The surface. */
    axspos(400, 1900);
    axslen(2200, 700);
    axis3d(3., 3., 1.5);
    view3d(-4., -5., 3., "ABS");
    graf3d(-3., 3., -3., 1., -3., 3., -3., 1., -1., 1., -1., 0.5);
    color("BLUE");
    surfun(ripple, 2, 0.25, 2, 0.25);
    color("FORE");
    endgrf();

    rimage("callbacks_tour.img");
    vxlfin();
    return 0;
}
