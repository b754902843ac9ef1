/* two_windows.c - a curve in one screen window and its histogram in a
 * second.
 *
 * Window 1 shows a damped oscillation; window 2, opened beside it on a
 * page of 2000 x 1500 units, the histogram of its values as a step line.
 * Both windows get titles of their own; rimage keeps each window's
 * picture in the library's own image format (two_windows_1.img and
 * two_windows_2.img), and winmod("NONE") leaves them on the screen when
 * the plot ends (winfin closes them). */
#include <math.h>

#include "vexlar.h"

#define N 400
#define BINS 16

int main(void)
{
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 10.0 * i / (N - 1);
        y[i] = sin(2.0 * x[i]) * exp(-0.15 * x[i]);
    }
    /* The histogram: how many values fall into each of BINS bins over
     * -1..1, drawn as steps. */
    double hx[2 * BINS + 2], hy[2 * BINS + 2];
    int count[BINS] = {0};
    for (int i = 0; i < N; ++i) {
        int k = (int)((y[i] + 1.0) / 2.0 * BINS);
        if (k < 0) k = 0;
        if (k >= BINS) k = BINS - 1;
        ++count[k];
    }
    int n = 0;
    hx[n] = -1.0;
    hy[n++] = 0.0;
    for (int k = 0; k < BINS; ++k) {
        hx[n] = -1.0 + 2.0 * k / BINS;
        hy[n++] = count[k];
        hx[n] = -1.0 + 2.0 * (k + 1) / BINS;
        hy[n++] = count[k];
    }
    hx[n] = 1.0;
    hy[n++] = 0.0;

    metafl("XWI1");
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    wintit("Damped oscillation");
    name("t", "X");
    name("y", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    color("RED");
    curve(x, y, N);
    color("FORE");
    endgrf();
    rimage("two_windows_1.img");

    pagwin(2000, 1500);
    opnwin(2);
    wintit("Histogram of y");
    axspos(300, 1300);
    axslen(1500, 1000);
    name("y", "X");
    name("count", "Y");
    graf(-1., 1., -1., 0.5, 0., 100., 0., 20.);
    color("GREEN");
    curve(hx, hy, n);
    color("FORE");
    endgrf();
    rimage("two_windows_2.img");

    selwin(1);
    vxlfin();
    winfin();
    return 0;
}
