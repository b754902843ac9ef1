/* screen_wait.c - a plot on the screen that waits for the user.
 *
 * The damped oscillation of function_plot.c in a window (XWIN). At the
 * end of the plot vxlfin keeps the window on the screen until the user
 * clicks the right mouse button into it (or presses RETURN, chosen with
 * winkey); then the window closes and the program ends.
 *
 * Without a display the library draws into windows in memory. The input
 * of such a run comes from the file named by VEXLAR_INPUT, one step a
 * line: screen_wait.input clicks the right button once. */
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

    metafl("XWIN");             /* a window on the screen                  */
    vxlini();
    errmod("PROT", "OFF");
    winmod("FULL");             /* vxlfin waits, then closes the window    */
    winkey("RETURN");           /* RETURN ends the wait as the button does */

    name("time t [s]", "X");
    name("amplitude", "Y");
    labdig(1, "Y");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    color("RED");
    curve(x, y, N);
    color("FORE");
    endgrf();

    /* The title reads "VEXLAR 1 / Click MB2 or RETURN to continue ..."
     * until the user answers. */
    vxlfin();
    return 0;
}
