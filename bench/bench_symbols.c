/* 100,000 symbols on a PNG page. */
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *file = argc > 1 ? argv[1] : "bench_symbols.png";
    const double t0 = bench_now();
    bench_open("PNG", file);
    unsigned seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        /* Unsigned overflow wraps, so the fixed seed gives the same positions on each run; the
           shift drops the low bits, which repeat with short periods in such a generator. */
        seed = seed * 1103515245u + 12345u;
        const int x = 100 + (int)((seed >> 8) % 2700);
        seed = seed * 1103515245u + 12345u;
        const int y = 100 + (int)((seed >> 8) % 1900);
        symbol(i % 24, x, y);
    }
    /* Ends the plot before the clock is read, so the time covers opening and closing as well as
       the symbols. */
    vxlfin();
    bench_report("symbols 1e5, PNG", bench_now() - t0);
    return 0;
}
