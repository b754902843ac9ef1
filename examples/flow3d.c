/* flow3d.c - a helical vortex in a box.
 *
 * The field turns about the vertical axis, rises in the core and sinks
 * near the walls; it is sampled on a 24 x 24 x 24 grid. Evenly spaced
 * streamlines (stream3d with no start points) carry shaded cones along
 * the flow, and a sparse field of arrows on a 4 x 4 x 4 grid is coloured
 * by the speed (vecmat3d with vecclr(-2)). Lit, and hidden surfaces
 * through a z-buffer. Written to PNG. */
#include <math.h>
#include <vexlar.h>

enum { N = 24, S = 4 };

static void velocity(double x, double y, double z, double *u, double *v, double *w)
{
    const double r2 = x * x + y * y;
    *u = -y - 0.2 * x * z;
    *v = x - 0.2 * y * z;
    *w = 0.8 * exp(-3.0 * r2) - 0.3;
}

int main(void)
{
    static double g[N], u[N * N * N], v[N * N * N], w[N * N * N];
    static double s[S], su[S * S * S], sv[S * S * S], sw[S * S * S];
    for (int i = 0; i < N; ++i) g[i] = -1.0 + 2.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k) {
                const int m = (i * N + j) * N + k;
                velocity(g[i], g[j], g[k], &u[m], &v[m], &w[m]);
            }
    for (int i = 0; i < S; ++i) s[i] = -0.75 + 0.5 * i;
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            for (int k = 0; k < S; ++k) {
                const int m = (i * S + j) * S + k;
                velocity(s[i], s[j], s[k], &su[m], &sv[m], &sw[m]);
            }

    metafl("PNG");
    setfil("flow3d.png");
    filmod("DELETE");
    imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");
    axspos(700, 1750);
    axslen(1400, 1400);
    name("X", "X");
    name("Y", "Y");
    name("Z", "Z");
    view3d(-3.5, -6.0, 3.0, "ABS");
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    light("ON");
    zbfini();

    stmmod("ON", "ARRO");
    stmopt(-2, "ARRO");
    stmval(0.04, "DIST");
    color("FORE");
    stream3d(u, v, w, N, N, N, g, g, g, NULL, NULL, NULL, 0);

    vecclr(-2);
    vecopt(0.3, "LENG");
    vecmat3d(su, sv, sw, S, S, S, s, s, s, -2);
    zbffin();

    titlin("A helical vortex: stream3d and vecmat3d", 2);
    title();
    endgrf();
    vxlfin();
    return 0;
}
