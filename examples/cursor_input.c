/* cursor_input.c - points clicked into a screen window.
 *
 * The user clicks points into the axis system of a first window (the
 * right button ends); a second window joins them into a curve, and its
 * plot title and window title give their number; the same picture is kept as a PNG file. In
 * the gallery the clicks come from cursor_input.input (the headless screen
 * reads them from the file that VEXLAR_INPUT names). */
#include <stdio.h>
#include <vexlar.h>

enum { NMAX = 100 };

/* The axis system of both windows and of the file. */
static void axes(const char *heading)
{
    name("x", "X");
    name("y", "Y");
    labdig(1, "XY");
    graf(0., 10., 0., 2., 0., 5., 0., 1.);
    titlin(heading, 4);
    title();
}

/* The clicked points joined into a curve, with their number in the title. */
static void draw_curve(const double *x, const double *y, int n)
{
    char text[64];
    snprintf(text, sizeof text, "Curve through %d clicked points", n);
    axes(text);
    color("RED");
    incmrk(1);      /* a symbol at every point, joined by lines */
    marker(21);
    curve(x, y, n);
    color("FORE");
    endgrf();
}

int main(void)
{
    int px[NMAX], py[NMAX], n = 0, overflow = 0;
    double x[NMAX], y[NMAX];

    /* The first window: the user clicks into the axis system. */
    metafl("XWI1");
    vxlini();
    errmod("PROT", "OFF");
    axes("Click points; the right button ends");
    csrpts(px, py, NMAX, &n, &overflow); /* plot units by default */
    for (int i = 0; i < n; ++i) {
        x[i] = xinvrs(px[i]);            /* plot units to user coordinates */
        y[i] = yinvrs(py[i]);
    }
    color("RED");
    for (int i = 0; i < n; ++i) rlsymb(21, x[i], y[i]);
    color("FORE");
    endgrf();
    winmod("NONE");                      /* the window stays open */
    vxlfin();

    /* The second window: the curve, and the count in the window's title;
     * the right button closes both. */
    metafl("XWI2");
    vxlini();
    errmod("PROT", "OFF");
    draw_curve(x, y, n);
    char caption[64];
    snprintf(caption, sizeof caption, "%d clicked points", n);
    wintit(caption);
    vxlfin();

    /* The same picture as a file. */
    metafl("PNG");
    setfil("cursor_input.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    revscr();
    draw_curve(x, y, n);
    vxlfin();
    printf("%d points%s\n", n, overflow ? " (more were clicked than kept)" : "");
    return 0;
}
