/* Several screen windows (headless: pictures in memory): selwin back and
 * forth between 8 windows 10,000 times, with a line drawn in each window
 * after each switch. Goal: at most 50 ms. Runs three times; the best time
 * counts.
 *
 * Usage: bench_windows [SWITCHES] */
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

static double switch_once(int switches)
{
    metafl("XWI1");
    winsiz(200, 150);
    vxlini();
    errmod("ALL", "OFF");
    winmod("NOHO");
    for (int id = 2; id <= 8; ++id) opnwin(id);
    const double t0 = bench_now();
    for (int i = 0; i < switches; ++i) {
        const int id = i % 8 + 1;
        selwin(id);
        line(0, 100 + i % 1000, 2000, 100 + i % 1000);
    }
    const double t = bench_now() - t0;
    vxlfin();
    return t;
}

int main(int argc, char **argv)
{
    const int switches = argc > 1 ? atoi(argv[1]) : 10000;
    if (switches < 1) return 1;
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = switch_once(switches);
        if (t < best) best = t;
    }
    char label[64];
    snprintf(label, sizeof label, "selwin %d times with a line, 8 windows", switches);
    bench_report(label, best);
    printf("%-36s %9.2f ms (goal 50)\n", "selwin and line", best * 1000.0);
    return 0;
}
