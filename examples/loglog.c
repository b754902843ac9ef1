/* loglog.c - a log-log plot of three power laws.
 *
 * On logarithmic axes the arguments of graf are exponents of ten: 0..3
 * stands for 1 to 1000. Written to Encapsulated PostScript. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 50 };
    double x[N], y[3][N];
    for (int i = 0; i < N; ++i) {
        x[i] = pow(10.0, 3.0 * i / (N - 1));
        y[0][i] = x[i];
        y[1][i] = 0.01 * x[i] * x[i];
        y[2][i] = 30.0 * sqrt(x[i]);
    }

    metafl("EPS");
    setfil("loglog.eps");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    axsscl("LOG", "XY");        /* both axes logarithmic                  */
    name("frequency", "X");
    name("power", "Y");
    graf(0., 3., 0., 1., -2., 4., -2., 1.);

    chncrv("LINE");             /* solid, dotted, dashed ...              */
    for (int k = 0; k < 3; ++k)
        curve(x, y[k], N);

    endgrf();
    vxlfin();
    return 0;
}
