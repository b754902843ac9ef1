/* box3d_views.c - one 3D axis box seen from two sides.
 *
 * The same box (X and Y from -3 to 3, Z from 0 to 2) with a helix inside
 * it, viewed from two directions given as azimuth and elevation (view3d
 * "ANGL"). The helix is converted point by point from user to absolute 3D
 * coordinates (pos3pt) and projected onto the page (abs3pt); the axis names
 * and end values are placed at projected points of the box edges (rel3pt).
 * Written to PDF. */
#include <math.h>
#include <vexlar.h>

/* Text centred at the user point (x, y, z) of the 3D axis system moved by
 * (dx, dy) plot units. */
static void label(const char *text, double x, double y, double z, int dx, int dy)
{
    double xp, yp;
    rel3pt(x, y, z, &xp, &yp);
    messag(text, (int)(xp + dx - nlmess(text) / 2.0), (int)(yp + dy - 20));
}

static void view(double azimuth, double elevation, int xpos, const char *caption)
{
    enum { N = 400 };
    /* The X side facing the eye: the Y axis is labelled there, the Z axis on
     * the edge of the other side at the front. */
    const double side = sin(azimuth * M_PI / 180) > 0 ? 3 : -3;
    const int out = side > 0 ? 55 : -55; /* away from the front corner */

    axspos(xpos, 1750);
    view3d(azimuth, elevation, 11, "ANGL");
    graf3d(-3., 3., -3., 1., -3., 3., -3., 1., 0., 2., 0., 0.5);
    box3d();

    label("X", 0, -3, 0, -2 * out, 110);
    label("-3", -3, -3, 0, -out, 50);
    label("3", 3, -3, 0, -out, 50);
    label("Y", side, 0, 0, 2 * out, 110);
    label("-3", side, -3, 0, out, 50);
    label("3", side, 3, 0, out, 50);
    label("Z", -side, -3, 1, -3 * out, 0);
    label("0", -side, -3, 0, -2 * out, 0);
    label("2", -side, -3, 2, -2 * out, 0);

    color("RED");
    for (int i = 0; i <= N; ++i) {
        const double t = 6 * M_PI * i / N;
        double xa, ya, za, xp, yp;
        pos3pt(2.5 * cos(t), 2.5 * sin(t), 2.0 * i / N, &xa, &ya, &za);
        abs3pt(xa, ya, za, &xp, &yp);
        if (i == 0) strtpt(xp, yp);
        else connpt(xp, yp);
    }
    color("FORE");

    titlin(caption, 4);
    title();
    endgrf();
}

int main(void)
{
    metafl("PDF");
    setfil("box3d_views.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    nograf(); /* the box, names and values are drawn here */
    axslen(1200, 1200);
    height(40);
    titlin("A helix in a 3D axis box", 2);
    view(140, 30, 220, "azimuth 140, elevation 30");
    view(220, 15, 1550, "azimuth 220, elevation 15");
    vxlfin();
    return 0;
}
