/* mesh_surface.c - a ridge drawn as a mesh with hidden lines.
 *
 * surmat spreads a 40 x 40 matrix over the X and Y axes and draws its
 * lines front to back: a floating horizon hides every part that a nearer
 * line covers. surclr gives the parts seen from above and from below
 * colours of their own. Written to PDF. */
#include <math.h>
#include <vexlar.h>

enum { N = 40 };

int main(void)
{
    static double z[N * N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double x = -3 + 6.0 * i / (N - 1), y = -3 + 6.0 * j / (N - 1);
            z[i * N + j] = 1.6 * exp(-(x - 0.4 * y) * (x - 0.4 * y)) * cos(0.5 * y) - 0.3;
        }

    metafl("PDF");
    setfil("mesh_surface.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    axspos(700, 1750);
    axslen(1400, 1400);
    name("X", "X");
    name("Y", "Y");
    name("Z", "Z");
    view3d(-6.0, -8.0, 3.0, "ABS");
    graf3d(-3., 3., -3., 1., -3., 3., -3., 1., -1., 2., -1., 0.5);

    surclr(50, 220);
    surmat(z, N, N, 1, 1);

    titlin("A ridge with hidden lines", 2);
    title();
    endgrf();
    vxlfin();
    return 0;
}
