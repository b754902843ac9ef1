/* quick_plots.c - whole plots in one call each.
 *
 * qplot opens the plot, scales both axes to the data, frames the page,
 * draws the curve and ends the plot; qplbar does the same for a bar graph
 * with each bar labelled by its value. The output is chosen beforehand as
 * for any plot; without metafl a quick plot goes to the screen. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 300 };
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 6.0 * i / (N - 1);
        y[i] = sin(2.0 * x[i]) * exp(-x[i] / 3.0);
    }

    metafl("PNG");
    setfil("quick_plots.png");
    filmod("DELETE");
    qplot(x, y, N);             /* a complete plot: axes, curve, end */

    const double heights[3] = {1.0, 4.0, 2.0};
    metafl("PNG");
    setfil("quick_plots_bars.png");
    qplbar(heights, 3);         /* bars at 1, 2, 3, axes 0.5..3.5 and 0..6 */
    return 0;
}
