/* mapimg of pictures whose headers claim more than their files hold, on
 * PostScript and on a VIRT raster: a BMP of 8-bit run lengths claiming
 * 17 x 262,144 pixels and one claiming 17 x 8,388,612 (a few runs, then the
 * end of the picture), against a real picture of 400 x 300 pixels drawn
 * pixel for pixel. The whole plot (vxlini to vxlfin), the peak memory so
 * far and the file's size. Goal: each claiming file costs what the page
 * shows of it, not its claim: under 0.1 s, no more memory than the real
 * picture and under 2 MB of PostScript (a box a pixel once made 123 MB of
 * PostScript of the first and 4 GB of the second, in seconds).
 *
 * Then a picture of which the axis system shows a corner: a 1 kB BMP that
 * claims 16384 x 16384 pixels, one user unit a pixel on axes of 0..100,
 * upright and turned by 30 degrees, on PostScript, PNG and SVG. Goal: what
 * the axis system shows sets the cost, under 1 s each (drawing the cells
 * of the whole picture took 7 to 11 s upright and 53 s turned on PNG, and
 * did not end in 180 s turned on SVG).
 *
 * Then the same file mapped at 1e308 user units a pixel, so that the
 * picture's extent passes the largest double, its pixel (0, 0) over the
 * whole axis system, upright and turned, on PostScript, PNG and SVG. Goal:
 * as cheap as the corner above (the whole picture was taken: 772 MB and 7
 * to 27 s for such a GIF).
 *
 * Then a 799-byte GIF that claims 16384 x 16384 pixels where little of it
 * shows, on PostScript, PNG and SVG: at 1e308 user units a pixel on plain
 * axes (the yardstick), on the floor of a 3D box and under trfrot(10); a
 * singular mapping (1 1 1 1 0 0), its pixels along one diagonal; and the
 * picture fitted into an axis system of 60000 plot units on page(65536).
 * Goal: each as cheap as the plain axes, the fitted picture about as cheap
 * as one fitted into the axes of the default page, which shows as much of
 * it (the whole picture was decoded and drawn: 791 MB, and 13 to over
 * 60 s).
 *
 * Usage: bench_mapimg [OUT_DIR] */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "bench_common.h"
#include "vexlar.h"

static void put_le(unsigned char *p, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k) p[k] = (unsigned char)(v >> (8 * k));
}

/* The 54 bytes of a BMP header: w x h pixels of bits, compression. */
static void bmp_header(unsigned char *b, uint32_t file_size, uint32_t data_at, uint32_t w, uint32_t h, int bits,
                       int compression, uint32_t colours)
{
    memset(b, 0, 54);
    b[0] = 'B';
    b[1] = 'M';
    put_le(b + 2, file_size, 4);
    put_le(b + 10, data_at, 4);
    put_le(b + 14, 40, 4);
    put_le(b + 18, w, 4);
    put_le(b + 22, h, 4);
    put_le(b + 26, 1, 2);
    put_le(b + 28, (uint32_t)bits, 2);
    put_le(b + 30, (uint32_t)compression, 4);
    put_le(b + 38, 2835, 4);
    put_le(b + 42, 2835, 4);
    put_le(b + 46, colours, 4);
}

static int write_file(const char *path, const unsigned char *bytes, size_t n)
{
    FILE *f = fopen(path, "wb");
    if (f == NULL) return 0;
    const int ok = fwrite(bytes, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

/* 17 x rows pixels in run lengths: two colours, a few runs, the end. */
static int write_claiming(const char *path, uint32_t rows)
{
    static const unsigned char runs[] = {17, 1, 0, 0, 9, 0, 8, 1, 0, 0, 17, 0, 0, 1};
    unsigned char b[54 + 8 + sizeof runs];
    bmp_header(b, sizeof b, 62, 17, rows, 8, 1, 2);
    static const unsigned char palette[8] = {0x20, 0x40, 0xE0, 0, 0xF0, 0xF0, 0x10, 0};
    memcpy(b + 54, palette, sizeof palette);
    memcpy(b + 62, runs, sizeof runs);
    return write_file(path, b, sizeof b);
}

/* w x w pixels in run lengths, a palette of 256 colours: a run of each
 * colour along the bottom rows, then the end of the picture. */
static int write_claiming_square(const char *path, uint32_t w)
{
    enum { kRuns = 32 };
    unsigned char b[54 + 1024 + 2 * kRuns + 2];
    const uint32_t data_at = 54 + 1024;
    bmp_header(b, sizeof b, data_at, w, w, 8, 1, 256);
    for (int k = 0; k < 256; ++k) {
        unsigned char *p = b + 54 + 4 * k;
        p[0] = (unsigned char)k;
        p[1] = (unsigned char)(255 - k);
        p[2] = (unsigned char)(k * 7);
        p[3] = 0;
    }
    for (int k = 0; k < kRuns; ++k) {
        b[data_at + 2 * k] = 200;
        b[data_at + 2 * k + 1] = (unsigned char)(8 * k);
    }
    b[data_at + 2 * kRuns] = 0;
    b[data_at + 2 * kRuns + 1] = 1;
    return write_file(path, b, sizeof b);
}

/* 799 bytes of GIF that claim side x side pixels: a table of 256 colours,
 * then the codes of two pixels and the end of the picture. */
static int write_claiming_gif(const char *path, uint32_t side)
{
    unsigned char b[799], *p = b;
    memcpy(p, "GIF89a", 6);
    p += 6;
    put_le(p, side, 2);
    put_le(p + 2, side, 2);
    p[4] = 0xF7;
    p[5] = p[6] = 0;
    p += 7;
    for (int k = 0; k < 256; ++k, p += 3) {
        p[0] = (unsigned char)k;
        p[1] = (unsigned char)(255 - k);
        p[2] = (unsigned char)(k * 7);
    }
    *p++ = 0x2C;
    put_le(p, 0, 4);
    put_le(p + 4, side, 2);
    put_le(p + 6, side, 2);
    p[8] = 0;
    p[9] = 8;
    p += 10;
    /* Codes of 9 bits, the first in the lowest: clear, 5, 200, end. */
    const uint64_t codes = 256 | 5u << 9 | (uint64_t)200 << 18 | (uint64_t)257 << 27;
    *p++ = 5;
    for (int k = 0; k < 5; ++k) *p++ = (unsigned char)(codes >> (8 * k));
    *p++ = 0;
    return write_file(path, b, (size_t)(p - b));
}

/* w x h pixels of 24 bits, every one of them in the file. */
static int write_real(const char *path, uint32_t w, uint32_t h)
{
    const size_t row = (3 * (size_t)w + 3) / 4 * 4, n = 54 + row * h;
    unsigned char *b = calloc(n, 1);
    if (b == NULL) return 0;
    bmp_header(b, (uint32_t)n, 54, w, h, 24, 0, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            unsigned char *p = b + 54 + row * y + 3 * x;
            p[0] = (unsigned char)(x * 3);
            p[1] = (unsigned char)(y * 5);
            p[2] = (unsigned char)(x ^ y);
        }
    const int ok = write_file(path, b, n);
    free(b);
    return ok;
}

/* The time since t0 of the plot into out, the peak memory so far and the
 * size of out (of a file format). */
static void report(const char *label, const char *out, double t0)
{
    const double t = bench_now() - t0;
    struct stat st;
    const long bytes = stat(out, &st) == 0 ? (long)st.st_size : -1;
    printf("%-36s %9.3f s  %8.1f MiB peak", label, t, bench_peak_mib());
    if (bytes >= 0) printf("  %10ld B", bytes);
    printf("\n");
    fflush(stdout);
}

static void plot(const char *format, const char *out, const char *picture, int w, int h, const char *name)
{
    const double t0 = bench_now();
    bench_open(format, out);
    axspos(700, 1900);
    axslen(1700, 1700);
    graf(0., w, 0., w, 0., h, 0., h);
    mapimg(picture, 1., 0., 0., -1., 0.5, h - 0.5);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "mapimg %s on %s", name, format);
    report(label, out, t0);
}

/* The picture of side pixels, one user unit a pixel, its lower left corner
 * at (x0, 0) of axes of 0..100, turned by degrees about that corner. */
static void plot_corner(const char *format, const char *out, const char *picture, int side, double degrees,
                        double x0)
{
    const double t0 = bench_now();
    bench_open(format, out);
    axspos(700, 1900);
    axslen(1700, 1700);
    graf(0., 100., 0., 10., 0., 100., 0., 10.);
    const double r = degrees * 3.14159265358979 / 180., co = cos(r), si = sin(r);
    /* The corner (-0.5, side - 0.5) of pixel (0, side - 1) at (x0, 0). */
    const double e = x0 + 0.5 * co - si * (side - 0.5), f = 0.5 * si + co * (side - 0.5);
    mapimg(picture, co, si, si, -co, e, f);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "mapimg corner %d%s on %s", side, degrees != 0. ? " turned" : "", format);
    report(label, out, t0);
}

/* The picture at per_pixel user units a pixel, pixel (0, 0) about the
 * user point (0, 100) of axes of 0..100, turned by degrees about it. */
static void plot_huge_pixels(const char *format, const char *out, const char *picture, double per_pixel,
                             double degrees)
{
    const double t0 = bench_now();
    bench_open(format, out);
    axspos(700, 1900);
    axslen(1700, 1700);
    graf(0., 100., 0., 10., 0., 100., 0., 10.);
    const double r = degrees * 3.14159265358979 / 180., co = cos(r) * per_pixel, si = sin(r) * per_pixel;
    mapimg(picture, co, si, si, -co, 0., 100.);
    endgrf();
    vxlfin();
    char label[64];
    snprintf(label, sizeof label, "mapimg %g a pixel%s on %s", per_pixel, degrees != 0. ? " turned" : "", format);
    report(label, out, t0);
}

/* Where little of a picture of side x side pixels shows (see the top),
 * and the picture fitted into the axes of the default page. */
enum little { PLAIN, PLANE, TRFROT, SINGULAR, LARGE_PAGE, DEFAULT_PAGE };

static void plot_little_shown(const char *format, const char *out, const char *picture, int side, enum little how)
{
    static const char *names[] = {"plain axes", "3D plane", "trfrot", "singular", "page(65536)", "default page"};
    const double t0 = bench_now();
    if (how == LARGE_PAGE) page(65536, 65536);
    bench_open(format, out);
    if (how == PLANE) {
        view3d(2.5, -3.5, 2., "ABS");
        graf3d(-1., 1., -1., 1., -1., 1., -1., 1., -1., 1., -1., 1.);
        grfini(-1., -1., -1., 1., -1., -1., 1., 1., -1.);
    }
    if (how == TRFROT) trfrot(10., 1500, 1000);
    if (how == LARGE_PAGE) {
        axspos(2000, 62000);
        axslen(60000, 60000);
    } else if (how == DEFAULT_PAGE) {
        axspos(700, 1900);
        axslen(1700, 1700);
    }
    if (how == LARGE_PAGE || how == DEFAULT_PAGE) {
        graf(0., side, 0., side, 0., side, 0., side);
        mapimg(picture, 1., 0., 0., -1., 0.5, side - 0.5);
    } else {
        graf(0., 100., 0., 10., 0., 100., 0., 10.);
        if (how == SINGULAR)
            mapimg(picture, 1., 1., 1., 1., 0., 0.);
        else
            mapimg(picture, 1e308, 0., 0., -1e308, 0., 100.);
    }
    endgrf();
    if (how == PLANE) {
        grffin();
        endgrf();
    }
    vxlfin();
    /* The next plot has the default page again. */
    if (how == LARGE_PAGE) setpag("DA4L");
    char label[64];
    snprintf(label, sizeof label, "mapimg GIF %s on %s", names[how], format);
    report(label, out, t0);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char claim_small[512], claim_large[512], real[512], square[512], gif[512], out[512];
    snprintf(claim_small, sizeof claim_small, "%s/mapimg_17x262144.bmp", dir);
    snprintf(claim_large, sizeof claim_large, "%s/mapimg_17x8388612.bmp", dir);
    snprintf(real, sizeof real, "%s/mapimg_400x300.bmp", dir);
    snprintf(square, sizeof square, "%s/mapimg_16384x16384.bmp", dir);
    snprintf(gif, sizeof gif, "%s/mapimg_16384x16384.gif", dir);
    if (!write_claiming(claim_small, 262144) || !write_claiming(claim_large, 8388612) || !write_real(real, 400, 300) ||
        !write_claiming_square(square, 16384) || !write_claiming_gif(gif, 16384)) {
        fprintf(stderr, "bench_mapimg: cannot write the pictures into %s\n", dir);
        return 1;
    }
    const char *formats[] = {"PS", "VIRT"};
    for (int i = 0; i < 2; ++i) {
        snprintf(out, sizeof out, "%s/mapimg.%s", dir, formats[i]);
        plot(formats[i], out, real, 400, 300, "400 x 300, real");
        plot(formats[i], out, claim_small, 17, 262144, "claims 17 x 262144");
        plot(formats[i], out, claim_large, 17, 8388612, "claims 17 x 8388612");
    }
    const char *corner_formats[] = {"PS", "PNG", "SVG"};
    for (int i = 0; i < 3; ++i) {
        snprintf(out, sizeof out, "%s/mapimg_corner.%s", dir, corner_formats[i]);
        plot_corner(corner_formats[i], out, square, 16384, 0., 0.);
        plot_corner(corner_formats[i], out, square, 16384, 30., 50.);
    }
    for (int i = 0; i < 3; ++i) {
        snprintf(out, sizeof out, "%s/mapimg_huge_pixels.%s", dir, corner_formats[i]);
        plot_huge_pixels(corner_formats[i], out, square, 1e308, 0.);
        plot_huge_pixels(corner_formats[i], out, square, 1e308, 30.);
    }
    for (int i = 0; i < 3; ++i) {
        snprintf(out, sizeof out, "%s/mapimg_little_shown.%s", dir, corner_formats[i]);
        for (int how = PLAIN; how <= DEFAULT_PAGE; ++how)
            plot_little_shown(corner_formats[i], out, gif, 16384, (enum little)how);
    }
    return 0;
}
