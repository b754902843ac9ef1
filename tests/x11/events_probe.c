/* Makes COUNT window plots one after another with the shared library, each
 * window closing at the end of its plot (winmod NOHO), as a long-running
 * program does, and prints how many events then wait unread in Xlib's
 * queues of the connections the library opened:
 *   events_probe COUNT
 * With a file name, COUNT PNG plots of that file instead, each ending in
 * the end-of-run box on the display (winapp WIND), which a user answers:
 *   events_probe COUNT FILE
 * The program stands in front of Xlib's XOpenDisplay to learn those
 * connections. It does not link Xlib itself: the window plug-in brings it,
 * and its calls are looked up once it is there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "vexlar.h"

typedef void *(*OpenDisplay)(const char *);
typedef int (*EventsQueued)(void *, int);

static void *g_displays[16];
static int g_display_count;

/* Xlib as the plug-in loaded it (for itself alone, out of the global
 * scope). */
static void *xlib_call(const char *name)
{
    void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return xlib != NULL ? dlsym(xlib, name) : NULL;
}

void *XOpenDisplay(const char *name)
{
    OpenDisplay real = (OpenDisplay)xlib_call("XOpenDisplay");
    void *d = real != NULL ? real(name) : NULL;
    if (d != NULL && g_display_count < 16) g_displays[g_display_count++] = d;
    return d;
}

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    const int count = atoi(argv[1]);
    const char *file = argc > 2 ? argv[2] : NULL;
    for (int i = 0; i < count; ++i) {
        if (file != NULL) {
            metafl("PNG");
            setfil(file);
            filmod("DELETE");
            winapp("WIND");
        } else {
            metafl("XWIN");
        }
        vxlini();
        if (file == NULL) errmod("ALL", "OFF");
        winmod("NOHO");
        graf(0., 2., 0., 1., 0., 1., 0., 1.);
        const double x[] = {0., 0.5, 1., 2.}, y[] = {0., 1., 0.2, 0.7};
        curve(x, y, 4);
        vxlfin();
    }
    EventsQueued queued = (EventsQueued)xlib_call("XEventsQueued");
    if (queued == NULL || g_display_count == 0) return 1;
    int waiting = 0;
    /* QueuedAlready (0): what Xlib holds, without reading the server. */
    for (int k = 0; k < g_display_count; ++k) waiting += queued(g_displays[k], 0);
    printf("events waiting: %d, connections: %d\n", waiting, g_display_count);
    return 0;
}
