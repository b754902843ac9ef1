/* 200,000 random triangles with interpolated colours drawn into the
 * z-buffer (zbftri) on PNG and on a PDF page raster whose factor (zbfscl
 * 2.4) makes it about 2000 x 1500 pixels. No goal: the figures are
 * reported. The depth sort of many polygons is timed by bench_depth_sort. */
#include <stdio.h>
#include <stdlib.h>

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

static double draw(const char *format, const char *file, int n)
{
    const double t0 = bench_now();
    metafl(format);
    setfil(file);
    filmod("DELETE");
    imgfmt("RGB");
    vxlini();
    if (format[1] == 'D') zbfscl(2.4);
    errmod("PROT", "OFF");
    nograf();
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    zbfini();
    for (int i = 0; i < n; ++i) {
        /* Small triangles around a random centre, as a fine mesh gives. */
        const double cx = 1.8 * next_unit() - 0.9, cy = 1.8 * next_unit() - 0.9, cz = 1.8 * next_unit() - 0.9;
        double x[3], y[3], z[3];
        int c[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = cx + 0.1 * next_unit() - 0.05;
            y[k] = cy + 0.1 * next_unit() - 0.05;
            z[k] = cz + 0.1 * next_unit() - 0.05;
            c[k] = intrgb(next_unit(), next_unit(), next_unit());
        }
        zbftri(x, y, z, c);
    }
    zbffin();
    endgrf();
    vxlfin();
    return bench_now() - t0;
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char file[512];
    snprintf(file, sizeof file, "%s/zbuffer.png", dir);
    bench_report("200,000 zbftri triangles on PNG", draw("PNG", file, 200000));
    snprintf(file, sizeof file, "%s/zbuffer.pdf", dir);
    bench_report("200,000 zbftri triangles on PDF", draw("PDF", file, 200000));
    return 0;
}
