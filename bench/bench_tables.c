/* A table of 100 rows and 20 columns filled by swgtbl (the whole table at
 * once, RTAB) and read back by gwgtbl while its dialog is open: the best of
 * five runs. Headless (VEXLAR_WINDOWS=headless) the goal is at most 10 ms;
 * through the GTK plug-in under a display (tests/support/with_xvfb.sh with
 * VEXLAR_WINDOWS=x11) at most 300 ms.
 *
 * With "make": the time wgtbl takes to build a table of ROWS x COLUMNS
 * cells (default 1000 x 200) against one of a tenth of its rows, a cell
 * each: the goal is the same cost a cell (a ratio of at most 1.5).
 *
 * Usage: bench_tables [ROWS [COLUMNS]] | bench_tables make [ROWS [COLUMNS]] */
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

/* Seconds wgtbl takes for a table of rows x columns. */
static double make_once(int rows, int columns)
{
    const int m = wgini("VERT");
    const double t0 = now();
    const int id = wgtbl(m, rows, columns);
    const double t = now() - t0;
    sendok();
    wgfin();
    return id < 0 ? -1 : t;
}

static int make_tables(int argc, char **argv)
{
    const int rows = argc > 2 ? atoi(argv[2]) : 1000;
    const int columns = argc > 3 ? atoi(argv[3]) : 200;
    if (rows < 10 || columns < 1) return 1;
    const double small = make_once(rows / 10, columns), large = make_once(rows, columns);
    if (small <= 0 || large <= 0) return 2;
    const double a_small = small / ((double)(rows / 10) * columns), a_large = large / ((double)rows * columns);
    printf("wgtbl %d x %d: %.3f s, %.2f us a cell; %d x %d: %.2f us a cell; ratio %.2f (goal: at most 1.5)\n",
           rows, columns, large, a_large * 1e6, rows / 10, columns, a_small * 1e6, a_large / a_small);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && argv[1][0] == 'm') return make_tables(argc, argv);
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
