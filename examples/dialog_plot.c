/* dialog_plot.c - a plot inside a dialog.
 *
 * The dialog holds a table of six x and y values, a scale for the line
 * width, a Plot button and a draw widget. Plot reads the table and the
 * scale and draws the curve through the values into the draw widget
 * (setxid "WIDG": the plot's window is the widget); OK ends the dialog and
 * the values it ended with are printed. rimage keeps the draw widget's
 * picture of the last plot (dialog_plot.img). In the gallery the user's
 * steps come from dialog_plot.input; dialog_plot.pl and dialog_plot.py
 * print the same lines and keep the same picture. */
#include <stdio.h>
#include <vexlar.h>

enum { N = 6 };

static int table, width_scale, draw;

/* The table's columns: x in the first, y in the second. */
static void read_table(double *x, double *y)
{
    gwgtbl(table, x, N, 1, "COLU");
    gwgtbl(table, y, N, 2, "COLU");
}

static void print_values(const char *what, const double *v)
{
    printf("dialog_plot: %s", what);
    for (int i = 0; i < N; ++i) printf(" %g", v[i]);
    printf("\n");
}

static void plot(int id)
{
    (void)id;
    double x[N], y[N];
    read_table(x, y);
    const int width = (int)gwgscl(width_scale);

    setxid(draw, "WIDG");
    metafl("XWIN");
    filmod("DELETE");         /* rimage replaces the last plot's file */
    vxlini();
    errmod("PROT", "OFF");
    erase();                  /* the widget still shows the last plot */
    pagera();
    axspos(450, 1800);
    axslen(2200, 1400);
    name("x", "X");
    name("y", "Y");
    labdig(1, "XY");
    graf(0., 5., 0., 1., 0., 10., 0., 2.);
    color("RED");
    linwid(6 * width);        /* about width pixels in this widget  */
    incmrk(1);
    marker(21);
    curve(x, y, N);
    color("FORE");
    endgrf();
    rimage("dialog_plot.img");
    vxlfin();
    setxid(0, "NONE");
    printf("dialog_plot: plotted %d points with line width %d\n", N, width);
}

int main(void)
{
    const double x[N] = {0., 1., 2., 3., 4., 5.};
    const double y[N] = {1., 4., 3., 7., 6., 9.};

    swgtit("Dialog plot");
    swgwth(-25);              /* a quarter of the screen wide       */
    swgopt("ON", "EDIT");     /* the user may change the values     */
    swgopt("COLU", "HEAD");   /* a header row above the two columns */
    swgdrw(0.75);             /* the draw widget: 3/4 as high as wide */
    int main_id = wgini("VERT");
    wglab(main_id, "x and y values:");
    table = wgtbl(main_id, N, 2);
    swgtbs(table, "x", 0, 1, "VALU");
    swgtbs(table, "y", 0, 2, "VALU");
    double values[2 * N];
    for (int i = 0; i < N; ++i) {
        values[i] = x[i];
        values[N + i] = y[i];
    }
    swgtbl(table, values, 2 * N, -2, 0, "CTAB");
    swgstp(1.);               /* the scale moves in whole widths    */
    width_scale = wgscl(main_id, "Line width", 1., 10., 3., 0);
    int button = wgpbut(main_id, "Plot");
    draw = wgdraw(main_id);
    wgok(main_id);
    swgcbk(button, plot);
    wgfin();

    double xs[N], ys[N];
    read_table(xs, ys);
    print_values("x", xs);
    print_values("y", ys);
    printf("dialog_plot: line width %d\n", (int)gwgscl(width_scale));
    return 0;
}
