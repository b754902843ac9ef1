/* A 1,000,000-point curve with axes on a screen window (headless: the
 * window's picture in memory), from vxlini to the picture ready after
 * vxlfin, against the same plot on the VIRT raster of the same pixel size
 * and true colour in the same run. Goal: the window within 1.2 times the
 * raster's time. Each workload runs three times; the best time counts.
 * The window's end-of-plot wait ended by a scripted right button (the
 * headless input script, VEXLAR_INPUT) against the same plot without a
 * wait (winmod NONE, then winfin): goal within 1 ms.
 *
 * Then the pictures of windows: rimage of a 1920 x 1080 window (goal: at
 * most 20 ms); transparency groups over the whole window against the same
 * groups on VIRT (goal 1.2 x); 200,000 z-buffer triangles on the window
 * against VIRT (goal 1.2 x).
 *
 * bench_screen csrmov (on a display: tests/support/with_xvfb.sh): csrmov
 * on an X11 window under a burst of 10,000 pointer moves sent through XTest
 * from a second connection while the left button is held. Goals: no point
 * lost before nmax, and at least 50,000 points stored per second. The same
 * burst read by a plain Xlib client in the same run shows what the server
 * and the machine allow. Three rounds each; the best rate counts.
 *
 * Usage: bench_screen [POINTS [DIR]] | bench_screen csrmov */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bench_common.h"
#include "vexlar.h"

/* The window's end mode; null: the default (FULL, a wait that headless
 * ends at once when no input is scripted). */
static const char *end_mode = NULL;
/* The time of the last plot's end (vxlfin, and winfin after NONE). */
static double end_time = 0.0;

static double plot_once(const char *device, const double *x, const double *y, int n)
{
    const double t0 = bench_now();
    metafl(device);
    imgfmt("RGB");
    /* The raster's default size: the window gets the same pixels. */
    if (strcmp(device, "VIRT") != 0) winsiz(853, 603);
    vxlini();
    errmod("PROT", "OFF");
    if (end_mode != NULL) winmod(end_mode);
    name("t", "X");
    name("signal", "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x, y, n);
    endgrf();
    const double t1 = bench_now();
    vxlfin();
    if (end_mode != NULL && strcmp(end_mode, "NONE") == 0) winfin();
    const double t2 = bench_now();
    end_time = t2 - t1;
    return t2 - t0;
}

static double best_of_three(const char *device, const double *x, const double *y, int n)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = plot_once(device, x, y, n);
        if (t < best) best = t;
    }
    return best;
}

/* rimage of a window of width x height with something drawn on it: the
 * time of the call alone. */
static double rimage_once(const char *file, int width, int height)
{
    metafl("XWIN");
    imgfmt("RGB");
    winsiz(width, height);
    vxlini();
    errmod("PROT", "OFF");
    filmod("DELETE");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    endgrf();
    const double t0 = bench_now();
    rimage(file);
    const double t = bench_now() - t0;
    winmod("NONE");
    vxlfin();
    return t;
}

/* 20 transparency groups, each a filled rectangle over the whole picture. */
static double group_once(const char *device)
{
    metafl(device);
    imgfmt("RGB");
    if (strcmp(device, "VIRT") != 0) winsiz(853, 603);
    vxlini();
    errmod("PROT", "OFF");
    int x[4] = {0, 2969, 2969, 0}, y[4] = {0, 0, 2099, 2099};
    color("RED");
    shdpat(16);
    areaf(x, y, 4);
    tprval(0.5);
    color("BLUE");
    const double t0 = bench_now();
    for (int k = 0; k < 20; ++k) {
        tprini();
        areaf(x, y, 4);
        tprfin();
    }
    const double t = bench_now() - t0;
    winmod("NONE");
    vxlfin();
    return t;
}

static unsigned int zseed;

/* n z-buffer triangles as bench_zbuffer draws them, from vxlini to vxlfin. */
static double zbuffer_once(const char *device, int n)
{
    zseed = 2463534242u;
    const double t0 = bench_now();
    metafl(device);
    imgfmt("RGB");
    if (strcmp(device, "VIRT") != 0) winsiz(853, 603);
    vxlini();
    errmod("PROT", "OFF");
    bench_zbuffer_triangles(&zseed, n);
    winmod("NONE");
    vxlfin();
    return bench_now() - t0;
}

static void windows_pictures(const char *dir)
{
    char file[512], label[64];
    snprintf(file, sizeof file, "%s/bench_screen.img", dir);
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = rimage_once(file, 1920, 1080);
        if (t < best) best = t;
    }
    bench_report("rimage of a 1920 x 1080 window", best);
    printf("%-36s %9.2f ms (goal 20)\n", "rimage", best * 1000.0);
    remove(file);

    double virt = 1e30, xwin = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double v = group_once("VIRT"), x = group_once("XWIN");
        if (v < virt) virt = v;
        if (x < xwin) xwin = x;
    }
    bench_report("20 transparency groups, VIRT", virt);
    bench_report("20 transparency groups, XWIN", xwin);
    printf("%-36s %9.2f x (goal 1.2)\n", "XWIN / VIRT", xwin / virt);

    virt = 1e30;
    xwin = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double v = zbuffer_once("VIRT", 200000), x = zbuffer_once("XWIN", 200000);
        if (v < virt) virt = v;
        if (x < xwin) xwin = x;
    }
    snprintf(label, sizeof label, "200,000 zbftri triangles, VIRT");
    bench_report(label, virt);
    snprintf(label, sizeof label, "200,000 zbftri triangles, XWIN");
    bench_report(label, xwin);
    printf("%-36s %9.2f x (goal 1.2)\n", "XWIN / VIRT", xwin / virt);
}

#ifdef VEXLAR_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pthread.h>

enum { BURST_MOVES = 10000 };

/* Where move i of the burst goes in the 400 x 300 window: every move
 * somewhere else than the one before. */
static int burst_x(int i) { return 10 + i % 300; }
static int burst_y(int i) { return 10 + (i / 300) * 2 + i % 2; }

static Window burst_window;
static double burst_start;

/* The user: a press, the burst, the release, from a connection of its own. */
static void *burst_sender(void *unused)
{
    (void)unused;
    Display *d = XOpenDisplay(NULL);
    if (d == NULL) return NULL;
    const int screen = DefaultScreen(d);
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(d, burst_window, DefaultRootWindow(d), 0, 0, &ox, &oy, &child);
    /* csrmov shows its picture first and then waits. */
    usleep(200000);
    XTestFakeMotionEvent(d, screen, ox + burst_x(0), oy + burst_y(0), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    burst_start = bench_now();
    for (int i = 1; i <= BURST_MOVES; ++i)
        XTestFakeMotionEvent(d, screen, ox + burst_x(i), oy + burst_y(i), CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return NULL;
}

/* The peer in the same run: a plain Xlib client of its own that reads the
 * same burst on a window of the same size and counts the moves until the
 * release; points per second. */
static double raw_burst_rate(void)
{
    Display *d = XOpenDisplay(NULL);
    if (d == NULL) return 0.0;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 880, 724, 400, 300, 0, 0, 0);
    XSelectInput(d, w, PointerMotionMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify) break;
    }
    burst_window = w;
    pthread_t sender;
    pthread_create(&sender, NULL, burst_sender, NULL);
    long moves = 0;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == ButtonPress) moves = 0;
        else if (ev.type == MotionNotify) ++moves;
        else if (ev.type == ButtonRelease) break;
    }
    const double t = bench_now() - burst_start;
    pthread_join(sender, NULL);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return (moves + 1) / t;
}

/* One csrmov under the burst: points per second; *n and *lost the points
 * stored and the moves of the burst missing from them (in order). */
static double csrmov_once(int *n, int *lost)
{
    *n = 0;
    *lost = BURST_MOVES + 1;
    metafl("XWIN");
    winsiz(400, 300);
    vxlini();
    errmod("ALL", "OFF");
    winmod("NONE");
    csruni("PIXE");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    sendbf();
    if (strcmp(getdsp(), "XWIN") != 0) {
        fprintf(stderr, "bench_screen csrmov: no X11 window (run it on a display)\n");
        vxlfin();
        return 0.0;
    }
    burst_window = (Window)getxid("WIND");
    const int nmax = BURST_MOVES + 10;
    int *x = malloc(sizeof(int) * nmax), *y = malloc(sizeof(int) * nmax);
    if (x == NULL || y == NULL) return 0.0;
    pthread_t sender;
    pthread_create(&sender, NULL, burst_sender, NULL);
    int overflow = 0;
    csrmov(x, y, nmax, n, &overflow);
    const double t = bench_now() - burst_start;
    pthread_join(sender, NULL);
    int found = 0;
    for (int i = 0; i < *n && found <= BURST_MOVES; ++i)
        if (x[i] == burst_x(found) && y[i] == burst_y(found)) ++found;
    *lost = BURST_MOVES + 1 - found;
    vxlfin();
    winfin();
    free(x);
    free(y);
    return *n / t;
}

/* Three rounds of each; the best rate counts, and every lost point. */
static int csrmov_burst(void)
{
    double raw = 0.0, ours = 0.0;
    int n = 0, lost = 0;
    for (int round = 0; round < 3; ++round) {
        const double r = raw_burst_rate();
        if (r > raw) raw = r;
        int got = 0, missing = 0;
        const double rate = csrmov_once(&got, &missing);
        if (rate == 0.0) return 1;
        if (rate > ours) ours = rate;
        if (missing > lost || round == 0) n = got;
        if (missing > lost) lost = missing;
    }
    printf("%-36s %9d points, %d lost (goal 0)\n", "csrmov, 10,000 XTest moves", n, lost);
    printf("%-36s %9.0f points/s (goal 50000)\n", "csrmov points stored", ours);
    printf("%-36s %9.0f points/s\n", "the same burst read by plain Xlib", raw);
    return lost == 0 ? 0 : 1;
}
#endif

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "csrmov") == 0) {
#ifdef VEXLAR_BENCH_XTEST
        return csrmov_burst();
#else
        fprintf(stderr, "bench_screen csrmov: built without XTest\n");
        return 1;
#endif
    }
    const int n = argc > 1 ? atoi(argv[1]) : 1000000;
    if (n < 2) return 1;
    double *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (x == NULL || y == NULL) return 1;
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = sin(x[i] * 7.0) * exp(-0.2 * x[i]);
    }
    /* One right button for each of the three scripted plots; the script is
     * read at the first wait that finds no input. */
    char script[] = "/tmp/bench_screen_XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0) return 1;
    FILE *f = fdopen(fd, "w");
    if (f == NULL) return 1;
    fputs("click right 400 300\nclick right 400 300\nclick right 400 300\n", f);
    fclose(f);
    setenv("VEXLAR_WINDOWS", "headless", 1);
    setenv("VEXLAR_INPUT", script, 1);
    char label[64];
    const double virt = best_of_three("VIRT", x, y, n);
    snprintf(label, sizeof label, "curve %d points, VIRT", n);
    bench_report(label, virt);
    /* The scripted plots come before the others, whose waits find no input
     * once the script is done. */
    /* The whole plots vary by milliseconds on a busy machine: the ends
     * alone (best of the three) show what the wait adds. */
    double ends[2];
    for (int k = 0; k < 2; ++k) {
        end_mode = k == 0 ? "NONE" : "FULL";
        ends[k] = 1e30;
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            const double t = plot_once("XWIN", x, y, n);
            if (t < best) best = t;
            if (end_time < ends[k]) ends[k] = end_time;
        }
        snprintf(label, sizeof label, "curve %d points, XWIN %s", n, k == 0 ? "no wait" : "MB2 wait");
        bench_report(label, best);
    }
    printf("%-36s %9.3f ms, %.3f ms (goal within 1 ms)\n", "end without wait, with MB2 wait", 1000.0 * ends[0],
           1000.0 * ends[1]);
    end_mode = NULL;
    const double xwin = best_of_three("XWIN", x, y, n);
    snprintf(label, sizeof label, "curve %d points, XWIN (headless)", n);
    bench_report(label, xwin);
    printf("%-36s %9.2f x (goal 1.2)\n", "XWIN / VIRT", xwin / virt);
    unlink(script);
    free(x);
    free(y);
    windows_pictures(argc > 2 ? argv[2] : ".");
    return 0;
}
