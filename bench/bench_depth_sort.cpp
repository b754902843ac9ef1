// 500,000 quadrilaterals collected by the depth sort (dbfini ... dbffin)
// and drawn back to front on PDF. The polygons reach the sort through the
// 3D polygon primitive, which no public routine offers alone yet, so this
// program links the library's objects and calls it. No goal: the figures
// are reported, for the collection and for the sort with the drawing.
#include <cstdio>
#include <cstdint>

#include "bench_common.h"
#include "kernel/threads.h"
#include "plot3d/zbuffer.h"
#include "vexlar.h"

int main(int argc, char **argv)
{
    const char *file = argc > 1 ? argv[1] : "depth_sort.pdf";
    const int n = 500000;
    uint32_t seed = 2463534242u;
    auto unit = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (seed % 1000000) / 1000000.0;
    };
    const double t0 = bench_now();
    bench_open("PDF", file);
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    PlotState *s = qqgglb();
    dbfini();
    for (int i = 0; i < n; ++i) {
        const double cx = 1.8 * unit() - 0.9, cy = 1.8 * unit() - 0.9, cz = 1.8 * unit() - 0.9;
        double x[8] = {cx, cx + 0.02, cx + 0.02, cx}, y[8] = {cy, cy, cy + 0.02, cy + 0.02};
        double z[8] = {cz, cz + 0.01, cz, cz - 0.01}, r[8] = {}, g[8] = {}, b[8] = {};
        qqds3d(s, x, y, z, r, g, b, 4, 1 + i % 250);
    }
    const double t1 = bench_now();
    dbffin();
    endgrf();
    vxlfin();
    const double t2 = bench_now();
    bench_report("500,000 polygons collected", t1 - t0);
    bench_report("500,000 polygons sorted and drawn", t2 - t1);
    return 0;
}
