/* Shaded characters (shdcha) of a TrueType font and of a vector font
 * (helve) at density factors whose fill lines crowd the device, from a
 * thousand to astronomically many to one of its lines, each against the
 * same text at the factor 1 in the same run, on PNG, PostScript, SVG and
 * PDF: the time of the whole plot (best of three) and the file's size. Goal: the crowded texts within a few tens of
 * milliseconds whatever the factor, their files within a few times the
 * plain ones (line by line, 1e-5 took seconds on PNG, and the time and the
 * files of vector formats grew with the lines; the vector font's characters
 * took seconds at 1e-4 and a minute at 1e-9).
 *
 * Usage: bench_shaded_text [OUT_DIR] [FONT_FILE] */
#include <stdio.h>
#include <sys/stat.h>

#include "bench_common.h"
#include "vexlar.h"

/* One plot of shaded text; font null: the vector font helve. */
struct shaded_text {
    const char *device, *file, *font;
    double factor;
};

static void shaded_text(const void *arg)
{
    const struct shaded_text *t = arg;
    bench_open(t->device, t->file);
    shdcha();
    shdfac(t->factor);
    height(200);
    if (t->font != NULL)
        ttfont(t->font);
    else
        helve();
    messag("Hg", 300, 600);
    vxlfin();
}

static double best_of(const char *device, const char *file, const char *font, double factor, long *bytes)
{
    const struct shaded_text t = {device, file, font, factor};
    return bench_best_of_three(shaded_text, &t, file, bytes);
}

int main(int argc, char **argv)
{
    const char *dir = argc > 1 ? argv[1] : ".";
    const char *font = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct stat st;
    if (stat(font, &st) != 0) {
        printf("shaded text: no font %s\n", font);
        return 0;
    }
    static const char *const devices[][2] = {{"PNG", "png"}, {"PS", "ps"}, {"SVG", "svg"}, {"PDF", "pdf"}};
    static const double factors[] = {1e-3, 1e-5, 1e-9, 1e-300};
    printf("%-26s %10s %10s %10s %10s\n", "shaded text", "crowd ms", "plain ms", "crowd B", "plain B");
    for (size_t k = 0; k < 2 * (sizeof devices / sizeof devices[0]); ++k) {
        const size_t d = k % (sizeof devices / sizeof devices[0]);
        const char *const kind = k < sizeof devices / sizeof devices[0] ? font : NULL;
        char file[512];
        snprintf(file, sizeof file, "%s/shaded_text.%s", dir, devices[d][1]);
        long plain_bytes = 0, bytes = 0;
        const double plain = best_of(devices[d][0], file, kind, 1.0, &plain_bytes);
        for (size_t f = 0; f < sizeof factors / sizeof factors[0]; ++f) {
            const double t = best_of(devices[d][0], file, kind, factors[f], &bytes);
            char label[64];
            snprintf(label, sizeof label, "%s %s shdfac %g", kind != NULL ? "TTF" : "helve", devices[d][0], factors[f]);
            printf("%-26s %10.1f %10.1f %10ld %10ld\n", label, t * 1e3, plain * 1e3, bytes, plain_bytes);
        }
    }
    return 0;
}
