/* The OpenGL window (device GL) on a display with GLX, for example
 *   xvfb-run -s "-screen 0 1920x1200x24" bench_gl
 * (Mesa's llvmpipe under Xvfb).
 *
 * A 1,000,000-point curve on a 1920 x 1080 GL window, from vxlini to the
 * picture finished after vxlfin, against raw GL 1.1 drawing the same
 * million segments on a window of the same size in the same run (once in
 * immediate mode, once from a vertex array). Goal: the library at most 1.2
 * times the faster raw figure.
 *
 * Then one filled polygon of 10,000 vertices with about 500 crossings a
 * row (the scan-line filler of GL windows). Goal: at most 100 ms.
 *
 * And the resident size before and after 100 plots on two GL windows
 * each, opened and closed (goal: flat).
 *
 * Each workload runs three times; the best time counts. Without a display
 * or GLX the program says so and exits 0. Usage: bench_gl [POINTS] */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bench_common.h"
#include "vexlar.h"

enum { kWidth = 1920, kHeight = 1080 };

/* The curve in window pixels, as the plot's axis system puts it. */
static void curve_points(int n, double *x, double *y)
{
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = sin(x[i] * 7.0) * exp(-0.2 * x[i]);
    }
}

/* Raw GL: a window of the GL visual, the segments, glFinish. */
static double raw_once(Display *d, const double *x, const double *y, int n, int arrays)
{
    int attributes[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
    XVisualInfo *v = glXChooseVisual(d, DefaultScreen(d), attributes);
    if (v == NULL) return -1.0;
    const double t0 = bench_now();
    XSetWindowAttributes a;
    memset(&a, 0, sizeof a);
    a.colormap = XCreateColormap(d, RootWindow(d, v->screen), v->visual, AllocNone);
    Window w = XCreateWindow(d, RootWindow(d, v->screen), 0, 0, kWidth, kHeight, 0, v->depth, InputOutput, v->visual,
                             CWColormap, &a);
    XMapWindow(d, w);
    XSync(d, False);
    GLXContext c = glXCreateContext(d, v, NULL, True);
    glXMakeCurrent(d, w, c);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    /* The plot's axis area: about 80 % of the window. */
    float *xy = malloc(sizeof(float) * 4 * (size_t)n);
    for (int i = 0; i + 1 < n; ++i) {
        xy[4 * i] = (float)(100 + x[i] * 170);
        xy[4 * i + 1] = (float)(540 + y[i] * 400);
        xy[4 * i + 2] = (float)(100 + x[i + 1] * 170);
        xy[4 * i + 3] = (float)(540 + y[i + 1] * 400);
    }
    if (arrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, xy);
        glDrawArrays(GL_LINES, 0, 2 * (n - 1));
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        glBegin(GL_LINES);
        for (int i = 0; i < 2 * (n - 1); ++i) glVertex2f(xy[2 * i], xy[2 * i + 1]);
        glEnd();
    }
    glXSwapBuffers(d, w);
    glFinish();
    const double t = bench_now() - t0;
    free(xy);
    glXMakeCurrent(d, None, NULL);
    glXDestroyContext(d, c);
    XDestroyWindow(d, w);
    XFreeColormap(d, a.colormap);
    XFree(v);
    XSync(d, False);
    return t;
}

static void open_gl(void)
{
    metafl("GL");
    winsiz(kWidth, kHeight);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
}

/* The library: vxlini to the finished picture after vxlfin (the plot's
 * context is still current on this thread until winfin). */
static double library_once(const double *x, const double *y, int n)
{
    const double t0 = bench_now();
    open_gl();
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x, y, n);
    endgrf();
    vxlfin();
    glFinish();
    const double t = bench_now() - t0;
    winfin();
    return t;
}

/* A comb of teeth across the whole height: two crossings a tooth on every
 * row, each edge cut into pieces so that the polygon has count vertices. */
static double polygon_once(int teeth, int count)
{
    const int per_edge = count / (2 * teeth);
    double *px = malloc(sizeof(double) * (size_t)(count + 4)), *py = malloc(sizeof(double) * (size_t)(count + 4));
    int m = 0;
    const double step = 2600.0 / teeth;
    for (int t = 0; t < teeth; ++t) {
        const double left = 150 + t * step, right = left + step / 2;
        for (int k = 0; k < per_edge; ++k) {
            px[m] = left;
            py[m++] = 1900 - 1700.0 * k / per_edge;
        }
        for (int k = 0; k < per_edge; ++k) {
            px[m] = right;
            py[m++] = 200 + 1700.0 * k / per_edge;
        }
    }
    px[m] = 2750;
    py[m++] = 1950;
    px[m] = 150;
    py[m++] = 1950;
    int *ix = malloc(sizeof(int) * (size_t)m), *iy = malloc(sizeof(int) * (size_t)m);
    for (int i = 0; i < m; ++i) {
        ix[i] = (int)px[i];
        iy[i] = (int)py[i];
    }
    open_gl();
    shdpat(16);
    color("RED");
    glFinish();
    const double t0 = bench_now();
    areaf(ix, iy, m);
    glFinish();
    const double t = bench_now() - t0;
    vxlfin();
    winfin();
    free(ix);
    free(iy);
    free(px);
    free(py);
    return t;
}

static long resident_kib(void)
{
    long pages = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f == NULL) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/* A small GL plot in two windows, opened and closed. */
static void cycle_once(void)
{
    metafl("GL");
    winsiz(120, 90);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    opnwin(2);
    line(0, 0, 1000, 1500);
    line(1000, 1500, 2000, 300);
    vxlfin();
    winfin();
}

int main(int argc, char **argv)
{
    const int n = argc > 1 ? atoi(argv[1]) : 1000000;
    if (n < 2) return 1;
    Display *d = XOpenDisplay(NULL);
    int eb, ev;
    if (d == NULL || !glXQueryExtension(d, &eb, &ev)) {
        printf("bench_gl: no display with GLX, nothing measured\n");
        return 0;
    }
    double *x = malloc(sizeof(double) * (size_t)n), *y = malloc(sizeof(double) * (size_t)n);
    curve_points(n, x, y);
    double raw[2] = {1e30, 1e30}, lib = 1e30, fill = 1e30;
    for (int k = 0; k < 3; ++k) {
        for (int a = 0; a < 2; ++a) {
            const double t = raw_once(d, x, y, n, a);
            if (t >= 0 && t < raw[a]) raw[a] = t;
        }
        const double t = library_once(x, y, n);
        if (t < lib) lib = t;
        const double f = polygon_once(250, 10000);
        if (f < fill) fill = f;
    }
    /* 100 plots on GL windows opened and closed: the resident size after
     * them against the size before (after 20 to warm up). */
    for (int k = 0; k < 20; ++k) cycle_once();
    const long before = resident_kib();
    for (int k = 0; k < 100; ++k) cycle_once();
    const long after = resident_kib();
    char label[64];
    snprintf(label, sizeof label, "raw GL, %d segments, immediate", n - 1);
    bench_report(label, raw[0]);
    snprintf(label, sizeof label, "raw GL, %d segments, arrays", n - 1);
    bench_report(label, raw[1]);
    snprintf(label, sizeof label, "curve %d points, GL window", n);
    bench_report(label, lib);
    const double best_raw = raw[0] < raw[1] ? raw[0] : raw[1];
    printf("%-36s %9.2f x (goal 1.2)\n", "GL window / raw GL", lib / best_raw);
    printf("%-36s %9.1f ms (goal 100 ms)\n", "10,000-vertex polygon, 500 a row", 1000.0 * fill);
    printf("%-36s %9ld KiB -> %ld KiB (flat)\n", "100 GL plots, resident", before, after);
    free(x);
    free(y);
    XCloseDisplay(d);
    return 0;
}
