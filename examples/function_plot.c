/* function_plot.c - a function plot with labelled axes.
 *
 * The damped oscillation y = exp(-x/4) sin(2x) for x in 0..10, on a PNG
 * page. This is the smallest complete plot: choose the output, open the
 * plot, open an axis system, draw, close both. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 400 };
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 10.0 * i / (N - 1);
        y[i] = exp(-x[i] / 4.0) * sin(2.0 * x[i]);
    }

    metafl("PNG");              /* the output format: a PNG file ...      */
    setfil("function_plot.png");/* ... with this name                      */
    filmod("DELETE");           /* replace the file of an earlier run      */
    vxlini();                   /* open the plot (level 1)                 */
    errmod("PROT", "OFF");      /* no summary on the console at the end */
    revscr();                   /* dark lines on a white page              */

    name("time t [s]", "X");    /* axis names, drawn by graf               */
    name("amplitude", "Y");
    labdig(1, "Y");             /* one decimal in the Y labels             */
    /* X from 0 to 10, first label 0, a label every 2; Y from -1 to 1,
     * first label -1, a label every 0.5. Opens the axis system (level 2). */
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);

    color("RED");
    curve(x, y, N);             /* the data in user coordinates            */
    color("FORE");

    endgrf();                   /* back to level 1                         */
    vxlfin();                   /* write the file and end the plot         */
    return 0;
}
