/* The yardstick of bench_dialogs' click figure: a plain GTK program (one
 * button in a GtkFixed, GTK on the main thread, the environment of the x11
 * tests) clicked through XTest from a thread of its own, timed from the
 * click sent until GTK's "clicked" runs. Run it under
 * tests/support/with_xvfb.sh beside bench_dialogs, so that both see the
 * same load.
 *
 * Usage: bench_gtk_click [CLICKS] */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static atomic_int g_clicks;
static _Atomic double g_clicked_at;
static int g_wanted = 300;
static int g_x, g_y;
static _Atomic int g_placed;
static double g_latency[100000];
static int g_count;

static void clicked(GtkButton *b, gpointer data)
{
    (void)b;
    (void)data;
    g_clicked_at = now();
    atomic_fetch_add(&g_clicks, 1);
}

/* Where the button is on the screen, once its window is mapped. */
static gboolean mapped(GtkWidget *win, GdkEvent *e, gpointer data)
{
    (void)e;
    GtkWidget *button = data;
    GtkAllocation a;
    gtk_widget_get_allocation(button, &a);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(win), &ox, &oy);
    g_x = ox + a.x + a.width / 2;
    g_y = oy + a.y + a.height / 2;
    g_placed = 1;
    return FALSE;
}

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static void *user(void *arg)
{
    (void)arg;
    Display *d = XOpenDisplay(NULL);
    if (d == NULL) return NULL;
    while (!g_placed) g_usleep(1000);
    g_usleep(300000);
    for (int i = 0; i < g_wanted && g_count < 100000; ++i) {
        const int before = atomic_load(&g_clicks);
        const double sent = now();
        XTestFakeMotionEvent(d, DefaultScreen(d), g_x, g_y, CurrentTime);
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
        XFlush(d);
        while (atomic_load(&g_clicks) == before && now() < sent + 2) sched_yield();
        if (atomic_load(&g_clicks) != before) g_latency[g_count++] = g_clicked_at - sent;
        /* Apart from each other, so that no two make a double click. */
        g_usleep(30000);
    }
    XCloseDisplay(d);
    g_idle_add((GSourceFunc)gtk_main_quit, NULL);
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc > 1) g_wanted = atoi(argv[1]);
    if (getenv("DISPLAY") == NULL) {
        printf("no display: run under tests/support/with_xvfb.sh\n");
        return 77;
    }
    XInitThreads();
    gtk_init(&argc, &argv);
    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *fixed = gtk_fixed_new();
    GtkWidget *button = gtk_button_new_with_label("push");
    gtk_widget_set_size_request(button, 120, 30);
    gtk_fixed_put(GTK_FIXED(fixed), button, 10, 10);
    gtk_container_add(GTK_CONTAINER(win), fixed);
    g_signal_connect(button, "clicked", G_CALLBACK(clicked), NULL);
    g_signal_connect(win, "map-event", G_CALLBACK(mapped), button);
    gtk_widget_show_all(win);
    pthread_t t;
    pthread_create(&t, NULL, user, NULL);
    gtk_main();
    pthread_join(t, NULL);
    qsort(g_latency, (size_t)g_count, sizeof g_latency[0], compare);
    if (g_count == 0) {
        printf("raw GTK click: no click arrived\n");
        return 1;
    }
    printf("raw GTK, click to \"clicked\" in GTK's thread: median %.3f ms, p99 %.3f ms over %d\n",
           1e3 * g_latency[g_count / 2], 1e3 * g_latency[(int)(0.99 * (g_count - 1))], g_count);
    return 0;
}
