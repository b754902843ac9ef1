/* solids.c - shaded solids in a lit box.
 *
 * A small molecule of spheres joined by tubes, a cone, a torus and the
 * five regular polyhedra stand in a 3D axis box lit by two lights. Every
 * object takes its own material colour. On PNG the solids go through the
 * z-buffer with smooth shading; on PDF they are collected by the depth
 * sort and drawn back to front with one colour per face. */
#include <vexlar.h>

static void material(double r, double g, double b) { matop3(r, g, b, "DIFF"); }

static void scene(void)
{
    /* The molecule: a centre atom and four around it. */
    static const double atoms[4][3] = {{-1.0, -2.2, 1.8}, {-2.4, -1.4, 2.2}, {-1.6, -0.6, 1.0}, {-2.2, -2.4, 0.8}};
    const double cx = -1.8, cy = -1.6, cz = 1.5;
    material(0.7, 0.7, 0.75);
    for (int k = 0; k < 4; ++k) tube3d(cx, cy, cz, atoms[k][0], atoms[k][1], atoms[k][2], 0.08, 12, 1);
    material(0.9, 0.2, 0.15);
    sphe3d(cx, cy, cz, 0.45, 24, 12);
    material(0.95, 0.95, 0.95);
    for (int k = 0; k < 4; ++k) sphe3d(atoms[k][0], atoms[k][1], atoms[k][2], 0.3, 18, 9);

    material(0.95, 0.7, 0.1);
    cone3d(1.6, -1.6, -2.9, 0.9, 2.2, 2.2, 32, 6);
    material(0.2, 0.6, 0.95);
    torus3d(1.4, 1.4, 1.2, 0.4, 1.3, 0.6, 0., 360., 48, 16);

    /* The five polyhedra in a row at the back. */
    static const char *kinds[5] = {"CUBE", "TETR", "OCTA", "DODE", "ICOS"};
    static const double edges[5] = {0.8, 1.1, 0.9, 0.55, 0.75};
    for (int k = 0; k < 5; ++k) {
        material(0.3 + 0.15 * k, 0.85 - 0.12 * k, 0.4);
        plat3d(-2.4 + 1.2 * k, 2.3, -2.2, edges[k], kinds[k]);
    }
}

static void plot(const char *format, const char *file)
{
    const int png = format[1] == 'N';
    metafl(format);
    setfil(file);
    filmod("DELETE");
    if (png) imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");

    axspos(700, 1750);
    axslen(1400, 1400);
    name("X", "X");
    name("Y", "Y");
    name("Z", "Z");
    /* Whole numbers every 2 units: the labels of the short, steep axes
     * stay apart, and none sits under an axis name. */
    labdig(-1, "XYZ");
    graf3d(-3., 3., -3., 2., -3., 3., -3., 2., -3., 3., -3., 2.);

    light("ON");
    litpos(1, -6.0, -8.0, 6.0, "USER");
    litmod(2, "ON");
    litpos(2, 6.0, -2.0, 2.0, "USER");
    litop3(2, 0.4, 0.4, 0.5, "DIFF");
    matopt(0.4, "SPEC");
    matopt(30.0, "EXPO");
    if (png) {
        shdmod("SMOO", "SURF");
        zbfini();
        scene();
        zbffin();
    } else {
        dbfini();
        scene();
        dbffin();
    }

    titlin("Spheres, tubes, a cone, a torus and the five polyhedra", 2);
    title();
    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PNG", "solids.png");
    plot("PDF", "solids.pdf");
    return 0;
}
