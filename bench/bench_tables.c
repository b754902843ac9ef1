/* A table of 100 rows and 20 columns filled by swgtbl (the whole table at
 * once, RTAB) and read back by gwgtbl while its dialog is open: the best of
 * five runs. Headless (VEXLAR_WINDOWS=headless) the goal is at most 10 ms;
 * through the GTK plug-in under a display (tests/support/with_xvfb.sh with
 * VEXLAR_WINDOWS=x11) at most 300 ms.
 *
 * Usage: bench_tables [ROWS [COLUMNS]] */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "vexlar.h"

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? atoi(argv[1]) : 100;
    const int columns = argc > 2 ? atoi(argv[2]) : 20;
    if (rows < 1 || columns < 1) return 1;
    const int n = rows * columns;
    double *in = malloc((size_t)n * sizeof *in), *out = malloc((size_t)n * sizeof *out);
    if (in == NULL || out == NULL) return 1;
    for (int k = 0; k < n; ++k) in[k] = k * 0.25;
    double best = 1e30;
    int wrong = 0;
    for (int run = 0; run < 5; ++run) {
        swgopt("ON", "EDIT");
        const int m = wgini("VERT");
        const int id = wgtbl(m, rows, columns);
        if (id < 0) return 2;
        const double t0 = now();
        swgtbl(id, in, n, 2, 0, "RTAB");
        gwgtbl(id, out, n, 0, "RTAB");
        const double t = now() - t0;
        if (t < best) best = t;
        for (int k = 0; k < n; ++k) wrong += out[k] != in[k];
        /* The dialog ends at once headless, and at the OK of the menu on a display. */
        sendok();
        wgfin();
    }
    char what[64];
    snprintf(what, sizeof what, "table %d x %d, swgtbl + gwgtbl", rows, columns);
    const char *goal = getenv("VEXLAR_WINDOWS") != NULL && getenv("VEXLAR_WINDOWS")[0] == 'x' ? "300" : "10";
    printf("%-36s %9.3f ms (goal: at most %s ms)%s\n", what, best * 1e3, goal, wrong != 0 ? " VALUES WRONG" : "");
    free(in);
    free(out);
    return wrong != 0 ? 3 : 0;
}
