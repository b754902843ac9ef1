/* fields_tour.c - one page of a field f(x, y) = x exp(-x^2 - y^2) on a
 * 41 x 41 grid, three ways: contour lines, a colour plot with its colour
 * bar, and a shaded surface. fields_tour.py and
 * fields_tour.pl draw the same page; the three PNG files are the same
 * bytes. */
#include <math.h>
#include <vexlar.h>

enum { N = 41 };

int main(void)
{
    static double x[N], y[N], z[N * N];
    for (int i = 0; i < N; ++i) {
        x[i] = -2.0 + 4.0 * i / (N - 1);
        y[i] = x[i];
    }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) z[i * N + j] = x[i] * exp(-x[i] * x[i] - y[j] * y[j]);

    metafl("PNG");
    setfil("fields_tour.png");
    filmod("DELETE");
    imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");
    pagera();
    name("x", "X");
    name("y", "Y");

    /* Contour lines, every 0.05 from -0.4 to 0.4, the zero line thicker. */
    axspos(350, 1000);
    axslen(700, 700);
    graf(-2., 2., -2., 1., -2., 2., -2., 1.);
    for (int k = -8; k <= 8; ++k) {
        thkcrv(k == 0 ? 3 : 1);
        setclr(k < 0 ? 50 : k > 0 ? 220 : 0);
        contur(x, N, y, N, z, 0.05 * k);
    }
    color("FORE");
    thkcrv(1);
    endgrf();

    /* The same values in colour, four interpolated points a cell. */
    axspos(1550, 1000);
    ax3len(700, 700, 700);
    autres(4 * (N - 1) + 1, 4 * (N - 1) + 1);
    graf3(-2., 2., -2., 1., -2., 2., -2., 1., -0.45, 0.45, -0.4, 0.2);
    crvmat(z, N, N, 4, 4);
    endgrf();

    /* And as a surface. */
    axspos(750, 2000);
    axslen(1500, 850);
    axis3d(2., 2., 1.);
    view3d(-5., -7., 4., "ABS");
    name("z", "Z");
    graf3d(-2., 2., -2., 1., -2., 2., -2., 1., -0.5, 0.5, -0.5, 0.25);
    box3d();
    shdmod("SMOOTH", "SURFACE");
    surshd(x, N, y, N, z);
    endgrf();
    vxlfin();
    return 0;
}
