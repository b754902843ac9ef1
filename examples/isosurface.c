/* isosurface.c - the iso-surface of two merging blobs, lit and smooth.
 *
 * The sum of two Gaussian blobs on a 48 x 48 x 48 grid; suriso draws the
 * surface where it takes the value 0.22, where the blobs have just grown
 * together. Lighting comes from the gradient of the field, smooth shading
 * interpolates it over each triangle through a z-buffer. Written to PNG. */
#include <math.h>
#include <vexlar.h>

enum { N = 48 };

int main(void)
{
    static double x[N], w[N * N * N];
    for (int i = 0; i < N; ++i) x[i] = -2 + 4.0 * i / (N - 1);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k) {
                const double a = x[i] - 0.9, b = x[i] + 0.9, r2 = x[j] * x[j] + x[k] * x[k];
                w[(i * N + j) * N + k] = exp(-2.5 * (a * a + r2)) + exp(-2.5 * (b * b + r2));
            }

    metafl("PNG");
    setfil("isosurface.png");
    filmod("DELETE");
    imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");

    axspos(700, 1750);
    axslen(1400, 1400);
    name("X", "X");
    name("Y", "Y");
    name("Z", "Z");
    view3d(-4.5, -7.0, 4.0, "ABS");
    graf3d(-2., 2., -2., 1., -2., 2., -2., 1., -2., 2., -2., 1.);

    light("ON");
    litop3(1, 1.0, 0.8, 0.5, "DIFF");
    matopt(0.4, "SPEC");
    matopt(30.0, "EXPO");
    shdmod("SMOO", "SURF");
    suriso(x, N, x, N, x, N, w, 0.22);

    titlin("Two blobs merging: the surface w = 0.22", 2);
    title();
    endgrf();
    vxlfin();
    return 0;
}
