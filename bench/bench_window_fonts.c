/* Text in the window font on the screen without a display (the headless
 * screen) against the same plot on PNG, where the text is the library's own
 * font: a label should cost about the same on every device. Two workloads,
 * each the best of three runs:
 *   - qplcon on a 2 x 2 matrix with 4,000 levels (a label at each level,
 *     each at its own height and angle);
 *   - 4,000 labels, each at a new angle and every tenth at a new height,
 *     after winfnt.
 * Goal: the screen at most 8 times the PNG time for each (the screen fills
 * the TrueType outlines of its characters, PNG strokes the library's own
 * font; finding and decoding the font file again at each new height or
 * angle made it hundreds of times).
 *
 * Usage: bench_window_fonts [LABELS] (run with VEXLAR_WINDOWS=headless) */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "bench_common.h"
#include "vexlar.h"

static int g_labels = 4000;

static void contour_levels(const char *device)
{
    const double z[4] = {0., 1., 2., 3.};
    metafl(device);
    setfil("bench_window_fonts.png");
    filmod("DELETE");
    /* The quick plot prints its end-of-run protocol: not in the figures. */
    fflush(stdout);
    const int out = dup(1), null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    qplcon(z, 2, 2, g_labels);
    fflush(stdout);
    if (out >= 0) dup2(out, 1);
    if (out >= 0) close(out);
    if (null >= 0) close(null);
}

static void turned_labels(const char *device)
{
    metafl(device);
    setfil("bench_window_fonts.png");
    filmod("DELETE");
    vxlini();
    errmod("ALL", "OFF");
    winmod("NOHO");
    winfnt("Arial");
    for (int i = 0; i < g_labels; ++i) {
        if (i % 10 == 0) height(20 + i / 10 % 40);
        angle(i % 360);
        messag("Label", 400 + i % 2000, 300 + i % 1500);
    }
    vxlfin();
}

static double best_of_three(void (*workload)(const char *), const char *device)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t0 = bench_now();
        workload(device);
        const double t = bench_now() - t0;
        if (t < best) best = t;
    }
    return best;
}

int main(int argc, char **argv)
{
    if (argc > 1) g_labels = atoi(argv[1]);
    if (g_labels < 1) return 1;
    const struct {
        const char *name;
        void (*workload)(const char *);
    } cases[] = {{"qplcon levels", contour_levels}, {"turned labels, winfnt", turned_labels}};
    for (int k = 0; k < 2; ++k) {
        const double screen = best_of_three(cases[k].workload, "XWIN");
        const double png = best_of_three(cases[k].workload, "PNG");
        const double ratio = screen / (png > 1e-4 ? png : 1e-4);
        printf("%-28s %5d: screen %8.3f s, PNG %8.3f s, ratio %6.2f (goal: at most 8)\n", cases[k].name, g_labels,
               screen, png, ratio);
    }
    remove("bench_window_fonts.png");
    return 0;
}
