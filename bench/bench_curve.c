/* A curve in an axis system, written to one format given on the command
 * line (PNG, PDF, POST, SVG, VXMF, ...), or drawn in a window of 853 x 603
 * pixels on the display (XWIN; the process ends with the picture shown).
 * One format per process, so that the peak memory is that format's.
 *
 * Usage: bench_curve FORMAT FILE [POINTS] [smooth|peer|quick]
 *   FORMAT DATA: only the data are made, nothing is drawn: the part of the
 *         whole process that is not the library's (start-up, the caller's
 *         arrays and sines), to set beside the formats' times;
 *   smooth (default): y = sin(7x) exp(-0.2x) over x = 0..10, 1,000,000 points;
 *   peer: the peer tools' line workload (W1), x = 0..N-1 and
 *         y = sin(x/1000) + 0.1 sin(0.37x), whose every point shows on the
 *         page, so that the figures compare with theirs;
 *   quick: the smooth data drawn by the quick plot qplot, which scales the
 *         axes to the data itself. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *format = argc > 1 ? argv[1] : "PNG";
    const char *file = argc > 2 ? argv[2] : "bench_curve.out";
    const int n = argc > 3 ? atoi(argv[3]) : 1000000;
    const int peer = argc > 4 && strcmp(argv[4], "peer") == 0;
    const int quick = argc > 4 && strcmp(argv[4], "quick") == 0;
    if (n < 2) return 1;
    double *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < n; ++i) {
        if (peer) {
            x[i] = i;
            y[i] = sin(x[i] / 1000.0) + 0.1 * sin(x[i] * 0.37);
        } else {
            x[i] = 10.0 * i / (n - 1);
            y[i] = sin(x[i] * 7.0) * exp(-0.2 * x[i]);
        }
    }

    if (strcmp(format, "DATA") == 0) {
        printf("%.17g\n", y[n - 1]);  /* the values are used */
        free(x);
        free(y);
        return 0;
    }
    const double t0 = bench_now();
    if (quick) {
        metafl(format);
        setfil(file);
        filmod("DELETE");
        qplot(x, y, n);
        char label[64];
        snprintf(label, sizeof label, "qplot %d points, %s", n, format);
        bench_report(label, bench_now() - t0);
        free(x);
        free(y);
        return 0;
    }
    const int screen = strcmp(format, "XWIN") == 0;
    if (screen) winsiz(853, 603);
    bench_open(format, file);
    /* The window stays until the process ends: vxlfin shows the picture
     * and returns. */
    if (screen) winmod("NONE");
    if (peer) {
        name("x", "X");
        name("y", "Y");
        const double top = n - 1.0;
        graf(0., top, 0., top / 5, -1.2, 1.2, -1.2, 0.4);
    } else {
        name("t", "X");
        name("signal", "Y");
        graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    }
    curve(x, y, n);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "curve %d points%s, %s", n, peer ? " (peer data)" : "", format);
    bench_report(label, bench_now() - t0);
    free(x);
    free(y);
    return 0;
}
