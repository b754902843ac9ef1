/* lic_texture.c - the flow around a cylinder of flow_field.c as a line
 * integral convolution: a noise texture (txture) is averaged along short
 * streamlines of the 120 x 80 field (licpts), so that the grain follows
 * the flow, and the result is shown as a colour plot (crvmat) in the grey
 * scale. Written to PNG. */
#include <vexlar.h>

enum { NX = 120, NY = 80 };

int main(void)
{
    static double u[NX * NY], v[NX * NY], wmat[NX * NY];
    static int texture[NX * NY], hits[NX * NY];
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) {
            const double x = -3.0 + 6.0 * i / (NX - 1), y = -2.0 + 4.0 * j / (NY - 1);
            const double r2 = x * x + y * y;
            /* Nothing flows inside the cylinder. */
            u[i * NY + j] = r2 < 1.0 ? 0.0 : 1.0 - (x * x - y * y) / (r2 * r2);
            v[i * NY + j] = r2 < 1.0 ? 0.0 : -2.0 * x * y / (r2 * r2);
        }
    metafl("PNG");
    setfil("lic_texture.png");
    filmod("DELETE");
    page(2600, 1900);
    vxlini();
    errmod("PROT", "OFF");
    txture(texture, NX, NY);
    licpts(u, v, NX, NY, texture, hits, wmat);
    setvlt("GREY");
    axspos(300, 1650);
    ax3len(1800, 1200, 1200);
    name("x", "X");
    name("y", "Y");
    titlin("Line integral convolution of the flow", 2);
    autres(NX, NY);
    graf3(-3., 3., -3., 1., -2., 2., -2., 1., 0., 255., 0., 51.);
    title();
    crvmat(wmat, NX, NY, 1, 1);
    endgrf();
    vxlfin();
    return 0;
}
