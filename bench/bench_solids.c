/* Shaded solids: one lit sphere of 400 x 200 segments and 10,000 sphere
 * symbols (symb3d), each on PNG through the z-buffer with smooth shading
 * and on PDF through the depth sort with flat shading. No goal: the
 * figures are reported. */
#include <stdio.h>
#include <string.h>

#include "bench_common.h"
#include "vexlar.h"

static unsigned int seed = 2463534242u;

static double next_unit(void)
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (seed % 1000000) / 1000000.0;
}

static void big_sphere(void) { sphe3d(0., 0., 0., 0.8, 400, 200); }

static void many_symbols(void)
{
    hsym3d(0.05);
    for (int i = 0; i < 10000; ++i)
        symb3d(5, 1.8 * next_unit() - 0.9, 1.8 * next_unit() - 0.9, 1.8 * next_unit() - 0.9);
}

static double draw(const char *format, const char *file, void (*scene)(void))
{
    const double t0 = bench_now();
    const int raster = strcmp(format, "PNG") == 0;
    bench_open_rgb(format, file);
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    light("ON");
    if (raster) {
        shdmod("SMOO", "SURF");
        zbfini();
    } else {
        dbfini();
    }
    scene();
    if (raster) zbffin();
    else dbffin();
    endgrf();
    vxlfin();
    return bench_now() - t0;
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char file[512];
    snprintf(file, sizeof file, "%s/solids_sphere.png", dir);
    bench_report("sphere of 400 x 200 on PNG", draw("PNG", file, big_sphere));
    snprintf(file, sizeof file, "%s/solids_sphere.pdf", dir);
    bench_report("sphere of 400 x 200 on PDF", draw("PDF", file, big_sphere));
    snprintf(file, sizeof file, "%s/solids_symbols.png", dir);
    bench_report("10,000 symb3d spheres on PNG", draw("PNG", file, many_symbols));
    snprintf(file, sizeof file, "%s/solids_symbols.pdf", dir);
    bench_report("10,000 symb3d spheres on PDF", draw("PDF", file, many_symbols));
    return 0;
}
