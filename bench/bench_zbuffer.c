/* 200,000 random triangles with interpolated colours drawn into the
 * z-buffer (zbftri) on PNG and on a PDF page raster whose factor (zbfscl
 * 2.4) makes it about 2000 x 1500 pixels. No goal: the figures are
 * reported. The depth sort of many polygons is timed by bench_depth_sort. */
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "vexlar.h"

static unsigned int seed = 2463534242u;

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
    bench_zbuffer_triangles(&seed, n);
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
