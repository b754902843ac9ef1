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
 * Usage: bench_mapimg [OUT_DIR] */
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
    const double t = bench_now() - t0;
    struct stat st;
    const long bytes = stat(out, &st) == 0 ? (long)st.st_size : -1;
    char label[64];
    snprintf(label, sizeof label, "mapimg %s on %s", name, format);
    printf("%-36s %9.3f s  %8.1f MiB peak", label, t, bench_peak_mib());
    if (bytes >= 0) printf("  %10ld B", bytes);
    printf("\n");
    fflush(stdout);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    char claim_small[512], claim_large[512], real[512], out[512];
    snprintf(claim_small, sizeof claim_small, "%s/mapimg_17x262144.bmp", dir);
    snprintf(claim_large, sizeof claim_large, "%s/mapimg_17x8388612.bmp", dir);
    snprintf(real, sizeof real, "%s/mapimg_400x300.bmp", dir);
    if (!write_claiming(claim_small, 262144) || !write_claiming(claim_large, 8388612) || !write_real(real, 400, 300)) {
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
    return 0;
}
