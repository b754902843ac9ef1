/* ldimg_table DIR: the pictures of the ldimg table and what the C routine
 * gives for each of them in each layout. It writes into DIR a PNG and
 * uncompressed TIFF files of 8 and 16 bits with 1, 3 and 5 samples in both
 * byte orders, each in a picture of an odd byte count (5 x 3 pixels) and
 * one of an even count (6 x 4), and then DIR/answers.json: one row per file
 * and layout nc (-1 to 3) with the size that the routine asks for
 * ("need", nmax 0), the count that it fills into a zeroed array of that
 * size ("got"), the elements filled as signed 16-bit values and, for layout
 * -1, the array's first 2 got bytes in memory order. The Perl and Python
 * tests read it and hold their ldimg to it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlar.h>

enum { kSizes = 2, kLayouts = 5 };
static const int kWidth[kSizes] = {5, 6}, kHeight[kSizes] = {3, 4};
static const char *const kSizeName[kSizes] = {"odd", "even"};

/* Sample s of pixel p: high and low bytes that differ, and high bytes above
 * 127, so that a swapped or sign-extended value shows. */
static unsigned sample(int p, int s, int bits)
{
    const unsigned high = (unsigned)(p * 53 + s * 29 + 140) & 0xFF, low = (unsigned)(p * 17 + s * 71 + 3) & 0xFF;
    return bits == 16 ? high << 8 | low : high;
}

static FILE *out_file(const char *dir, const char *name)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE *f = fopen(path, "wb");
    if (f == NULL) {
        perror(path);
        exit(1);
    }
    return f;
}

static void put(FILE *f, int big, unsigned v, int bytes)
{
    for (int i = 0; i < bytes; ++i) fputc((int)(v >> 8 * (big ? bytes - 1 - i : i)) & 0xFF, f);
}

/* One directory entry; more than one short points at the value's offset. */
static void entry(FILE *f, int big, unsigned tag, unsigned type, unsigned count, unsigned value)
{
    put(f, big, tag, 2);
    put(f, big, type, 2);
    put(f, big, count, 4);
    if (type == 3 && count == 1) {
        put(f, big, value, 2);
        put(f, big, 0, 2);
    } else {
        put(f, big, value, 4);
    }
}

/* An uncompressed TIFF of one strip: grey for 1 and 5 samples (so that
 * five 16-bit samples are the raw kind), RGB for 3. */
static void write_tiff(const char *dir, const char *name, int big, int bits, int samples, int w, int h)
{
    FILE *f = out_file(dir, name);
    enum { kEntries = 10 };
    const unsigned ifd = 8, bits_at = ifd + 2 + 12 * kEntries + 4, data_at = bits_at + 2 * (unsigned)samples;
    const unsigned data_bytes = (unsigned)(w * h * samples * bits / 8);
    fputs(big ? "MM" : "II", f);
    put(f, big, 42, 2);
    put(f, big, ifd, 4);
    put(f, big, kEntries, 2);
    entry(f, big, 256, 3, 1, (unsigned)w);
    entry(f, big, 257, 3, 1, (unsigned)h);
    entry(f, big, 258, 3, (unsigned)samples, samples == 1 ? (unsigned)bits : bits_at);
    entry(f, big, 259, 3, 1, 1);
    entry(f, big, 262, 3, 1, samples == 3 ? 2 : 1);
    entry(f, big, 273, 4, 1, data_at);
    entry(f, big, 277, 3, 1, (unsigned)samples);
    entry(f, big, 278, 3, 1, (unsigned)h);
    entry(f, big, 279, 4, 1, data_bytes);
    entry(f, big, 284, 3, 1, 1);
    put(f, big, 0, 4);
    for (int s = 0; s < samples; ++s) put(f, big, (unsigned)bits, 2);
    for (int p = 0; p < w * h; ++p)
        for (int s = 0; s < samples; ++s) put(f, big, sample(p, s, bits), bits / 8);
    fclose(f);
}

/* A PNG of the same pixels as the 8-bit RGB TIFF, written by the library. */
static void write_png(const char *dir, const char *name, int w, int h)
{
    unsigned char rgb[6 * 4 * 3];
    for (int p = 0; p < w * h; ++p)
        for (int s = 0; s < 3; ++s) rgb[3 * p + s] = (unsigned char)sample(p, s, 8);
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    imgfmt("RGB");
    metafl("VIRT");
    vxlini();
    errmod("PROT", "OFF");
    imgini();
    imgmod("RGB");
    wpixls(rgb, 0, 0, w, h);
    imgfin();
    imgclp(0, 0, w, h);
    rpng(path);
    vxlfin();
}

/* The rows of one file, as C gives them. */
static void answer(FILE *json, const char *dir, const char *name, int *first)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    for (int nc = -1; nc < kLayouts - 1; ++nc) {
        const int need = ldimg(path, NULL, 0, nc);
        short *array = need > 0 ? calloc((size_t)need, sizeof(short)) : NULL;
        const int got = array != NULL ? ldimg(path, array, need, nc) : 0;
        fprintf(json, "%s\n {\"file\": \"%s\", \"nc\": %d, \"need\": %d, \"got\": %d, \"elements\": [", *first ? "" : ",",
                name, nc, need, got);
        *first = 0;
        for (int i = 0; i < got; ++i) fprintf(json, "%s%d", i ? ", " : "", array[i]);
        fputs("], \"bytes\": [", json);
        const unsigned char *bytes = (const unsigned char *)array;
        for (int i = 0; nc == -1 && i < 2 * got; ++i) fprintf(json, "%s%d", i ? ", " : "", bytes[i]);
        fputs("]}", json);
        free(array);
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: ldimg_table DIR\n", stderr);
        return 2;
    }
    const char *dir = argv[1];
    FILE *json = out_file(dir, "answers.json");
    int first = 1;
    fputc('[', json);
    char name[64];
    for (int k = 0; k < kSizes; ++k) {
        snprintf(name, sizeof name, "rgb_%s.png", kSizeName[k]);
        write_png(dir, name, kWidth[k], kHeight[k]);
        answer(json, dir, name, &first);
        for (int bits = 8; bits <= 16; bits += 8) {
            for (int samples = 1; samples <= 5; samples += 2) {
                for (int big = 0; big <= 1; ++big) {
                    snprintf(name, sizeof name, "%s_%d_bit_%d_samples_%s.tif", big ? "mm" : "ii", bits, samples,
                             kSizeName[k]);
                    write_tiff(dir, name, big, bits, samples, kWidth[k], kHeight[k]);
                    answer(json, dir, name, &first);
                }
            }
        }
    }
    fputs("\n]\n", json);
    fclose(json);
    return 0;
}
