/* zbuffer.c - two interpenetrating colour-interpolated meshes and a line,
 * hidden by the z-buffer.
 *
 * A saddle and a tilted wave cross each other inside a 3D axis box. Each is
 * a grid of triangles whose vertices are coloured by their height; the
 * z-buffer (zbfini ... zbffin) draws each pixel of the nearer surface only,
 * so the crossing curve of the two shows itself. A line pierces both
 * surfaces (zbflin): only its visible pieces are drawn. The meshes are also
 * collected (plyini) and written as a PLY file (plyfin). Written to PNG and
 * PDF; on the PDF page the z-buffer picture is an image of the page. */
#include <math.h>
#include <vexlar.h>

enum { N = 24 };

/* A colour from blue through green to red for t in 0..1. */
static int ramp(double t)
{
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return intrgb(t, 1 - fabs(2 * t - 1), 1 - t);
}

static double saddle(double x, double y) { return 0.8 * (x * x - y * y); }
static double wave(double x, double y) { return 0.4 * sin(3 * x) + 0.3 * y; }

static void mesh(double (*f)(double, double))
{
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            const double x0 = -1 + 2.0 * i / N, x1 = -1 + 2.0 * (i + 1) / N;
            const double y0 = -1 + 2.0 * j / N, y1 = -1 + 2.0 * (j + 1) / N;
            const double qx[4] = {x0, x1, x1, x0}, qy[4] = {y0, y0, y1, y1};
            double qz[4];
            int qc[4];
            for (int k = 0; k < 4; ++k) {
                qz[k] = f(qx[k], qy[k]);
                qc[k] = ramp((qz[k] + 0.8) / 1.6);
            }
            const double ax[3] = {qx[0], qx[1], qx[2]}, ay[3] = {qy[0], qy[1], qy[2]}, az[3] = {qz[0], qz[1], qz[2]};
            const int ac[3] = {qc[0], qc[1], qc[2]};
            const double bx[3] = {qx[0], qx[2], qx[3]}, by[3] = {qy[0], qy[2], qy[3]}, bz[3] = {qz[0], qz[2], qz[3]};
            const int bc[3] = {qc[0], qc[2], qc[3]};
            zbftri(ax, ay, az, ac);
            zbftri(bx, by, bz, bc);
        }
    }
}

static void plot(const char *format, const char *file, int with_ply)
{
    metafl(format);
    setfil(file);
    filmod("DELETE");
    if (format[1] == 'N') imgfmt("RGB");
    vxlini();
    if (format[1] == 'N') revscr(); /* dark lines on a white page */
    errmod("PROT", "OFF");

    axspos(700, 1750);
    axslen(1400, 1400);
    name("x", "X");
    name("y", "Y");
    name("z", "Z");
    graf3d(-1., 1., -1., 0.5, -1., 1., -1., 0.5, -1., 1., -1., 0.5);
    if (with_ply) plyini("STAN");

    zbfini();
    mesh(saddle);
    mesh(wave);
    zbflin(-1., -1., -0.9, 1., 1., 0.9);
    zbffin();
    if (with_ply) plyfin("zbuffer.ply", "two meshes");

    titlin("Two meshes and a line in the z-buffer", 2);
    title();
    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PNG", "zbuffer.png", 1);
    plot("PDF", "zbuffer.pdf", 0);
    return 0;
}
