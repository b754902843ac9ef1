/* The C peer of bench_bindings.pl and .py: the widget family's calls per
 * second on a shown headless dialog, the yardstick of the script modules'
 * overhead. swgval advances a progress bar (each call a new value, so each
 * repaints the bar), then sets the value it has (no repaint: the call
 * alone), gwgscl reads a scale; goal for the scripts: at most 500 ns per
 * call. Then a 100 x 20 table filled by swgtbl and read back by
 * gwgtbl (best of five).
 *
 * Usage: bench_bindings [CALLS] */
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
    const int calls = argc > 1 ? atoi(argv[1]) : 200000;
    if (calls < 1) return 1;
    const int m = wgini("VERT");
    const int bar = wgpbar(m, 0.0, 100.0, 1.0);
    const int scale = wgscl(m, "Scale", 0.0, 10.0, 4.0, 1);
    reawgt();
    double t0 = now();
    for (int k = 0; k < calls; ++k) swgval(bar, 100.0 * k / calls);
    const double t_val = now() - t0;
    t0 = now();
    for (int k = 0; k < calls; ++k) swgval(bar, 50.0);
    const double t_same = now() - t0;
    double sum = 0;
    t0 = now();
    for (int k = 0; k < calls; ++k) sum += gwgscl(scale);
    const double t_scl = now() - t0;
    sendok();
    wgfin();
    printf("%-36s %9.3f s  (%.0f ns per call)\n", "c swgval x 2e5", t_val, t_val / calls * 1e9);
    printf("%-36s %9.3f s  (%.0f ns per call)\n", "c swgval unchanged x 2e5", t_same, t_same / calls * 1e9);
    printf("%-36s %9.3f s  (%.0f ns per call)%s\n", "c gwgscl x 2e5", t_scl, t_scl / calls * 1e9,
           sum == 4.0 * calls ? "" : " VALUES WRONG");

    enum { ROWS = 100, COLUMNS = 20, N = ROWS * COLUMNS };
    static double in[N], out[N];
    for (int k = 0; k < N; ++k) in[k] = k * 0.25;
    double best = 1e30;
    int wrong = 0;
    for (int run = 0; run < 5; ++run) {
        const int mt = wgini("VERT");
        const int id = wgtbl(mt, ROWS, COLUMNS);
        reawgt();
        t0 = now();
        swgtbl(id, in, N, 2, 0, "RTAB");
        gwgtbl(id, out, N, 0, "RTAB");
        const double t = now() - t0;
        if (t < best) best = t;
        for (int k = 0; k < N; ++k) wrong += out[k] != in[k];
        sendok();
        wgfin();
    }
    printf("%-36s %9.3f ms%s\n", "c swgtbl + gwgtbl 100 x 20", best * 1e3, wrong != 0 ? " VALUES WRONG" : "");
    return wrong != 0 ? 3 : 0;
}
