/* curves_legend.c - several curves with symbols and a legend.
 *
 * Three measured series, each drawn as a line with a symbol at every point,
 * in colours the library changes from one curve to the next; the legend
 * shows which is which. Written to PDF. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 11 };
    double x[N], y[3][N];
    for (int i = 0; i < N; ++i) {
        x[i] = i;
        y[0][i] = 2.0 + 0.5 * i;
        y[1][i] = 1.0 + 0.08 * i * i;
        y[2][i] = 4.0 + 2.0 * sin(0.6 * i);
    }

    metafl("PDF");
    setfil("curves_legend.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    char buf[3 * 20 + 1];       /* the legend buffer: 3 lines of 20 chars */
    legini(buf, 3, 20);
    leglin(buf, "linear", 1);
    leglin(buf, "quadratic", 2);
    leglin(buf, "periodic", 3);
    legtit("Series");

    name("sample", "X");
    name("value", "Y");
    graf(0., 10., 0., 2., 0., 10., 0., 2.);

    chncrv("COLO");             /* the next curve takes the next colour   */
    incmrk(1);                  /* a line and a symbol at every point     */
    for (int k = 0; k < 3; ++k)
        curve(x, y[k], N);      /* symbols change with the colours        */

    legend(buf, 8);             /* upper left corner inside the axes      */
    endgrf();
    vxlfin();
    return 0;
}
