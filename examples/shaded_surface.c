/* shaded_surface.c - a lit surface with smooth shading.
 *
 * The ripple sin(r)/r over a 60 x 60 grid, coloured by its height and lit
 * by two coloured lights: a warm one from the front left and a blue one
 * from behind on the right. Smooth shading (shdmod "SMOO") interpolates
 * the lit colours between the corners of each cell and hides what lies
 * behind through a z-buffer; on the PDF page that is an image of the
 * page. Written to PNG and PDF. */
#include <math.h>
#include <vexlar.h>

enum { N = 60 };

static void plot(const char *format, const char *file)
{
    static double x[N], y[N], z[N * N];
    for (int i = 0; i < N; ++i) {
        x[i] = -12 + 24.0 * i / (N - 1);
        y[i] = -12 + 24.0 * i / (N - 1);
    }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const double r = sqrt(x[i] * x[i] + y[j] * y[j]);
            z[i * N + j] = r < 1e-9 ? 1.0 : sin(r) / r;
        }

    metafl(format);
    setfil(file);
    filmod("DELETE");
    if (format[1] == 'N') imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");

    axspos(700, 1750);
    axslen(1400, 1400);
    name("X", "X");
    name("Y", "Y");
    name("Z", "Z");
    view3d(-5.0, -8.0, 5.0, "ABS");
    /* Four whole-number labels on the short X and Y axes keep apart. */
    labdig(-1, "XY");
    graf3d(-12., 12., -12., 8., -12., 12., -12., 8., -0.4, 1., -0.4, 0.2);

    light("ON");
    litpos(1, -8.0, -12.0, 2.0, "USER"); /* placed in the box at once */
    litop3(1, 1.0, 0.85, 0.6, "DIFF");
    litmod(2, "ON");
    litpos(2, 12.0, 12.0, 1.5, "USER");
    litop3(2, 0.3, 0.45, 1.0, "DIFF");
    matopt(0.5, "SPEC");
    matopt(20.0, "EXPO");
    shdmod("SMOO", "SURF");
    surshd(x, N, y, N, z);

    titlin("sin(r)/r lit by two lights", 2);
    title();
    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PNG", "shaded_surface.png");
    plot("PDF", "shaded_surface.pdf");
    return 0;
}
