/* map_projections.c - nine map projections on one sheet.
 *
 * Each map axis system shows the coastlines in its projection, with ticks
 * and degree labels where the meridians and parallels cut its axes: three
 * cylindrical maps (whose X axes take the projected width of the map),
 * three elliptical ones with round outlines and latitude labels, two
 * conical maps of the same region and an orthographic view of the globe.
 * Written to PDF. */
#include <vexlar.h>

static const struct {
    const char *keyword, *title;
    int nx, ny;
    double v[8]; /* longitudes, first label, step; latitudes, first label, step */
} maps[9] = {
    {"MERC", "Mercator", 720, 440, {-180, 180, -180, 120, -80, 80, -60, 30}},
    {"EQUA", "Cylindrical equal-area", 720, 240, {-180, 180, -180, 90, -90, 90, -60, 60}},
    {"CORR", "Miller", 720, 440, {-180, 180, -180, 90, -80, 80, -60, 30}},
    {"HAMM", "Hammer", 720, 340, {-180, 180, -180, 60, -90, 90, -90, 30}},
    {"MOLL", "Mollweide", 720, 340, {-180, 180, -180, 60, -90, 90, -90, 30}},
    {"WINK", "Winkel tripel", 720, 340, {-180, 180, -180, 60, -90, 90, -90, 30}},
    {"CONF", "Lambert conformal conic", 720, 440, {-60, 60, -60, 30, 20, 70, 20, 10}},
    {"ALBE", "Albers equal-area conic", 720, 440, {-60, 60, -60, 30, 20, 70, 20, 10}},
    {"ORTH", "Orthographic", 720, 440, {-180, 180, -180, 30, -90, 90, -90, 30}},
};

int main(void)
{
    metafl("PDF");
    setfil("map_projections.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    height(24);
    labels("MAP", "XY");
    labdig(-1, "XY");       /* whole degrees                              */
    maplab("BOTH", "LATI"); /* latitude labels beside round outlines */
    mappol(10.0, 40.0);     /* the centre of the orthographic view      */

    for (int i = 0; i < 9; ++i) {
        const int col = i % 3, row = i / 3;
        const int x0 = 200 + col * 960, y0 = 600 + row * 690;
        const double *v = maps[i].v;
        /* Cylindrical maps: the X axis takes the width of the map. */
        mapopt(row == 0 ? "AUTO" : "STAN", "XAXI");
        /* No labels at the poles of the elliptical maps. */
        axends(row == 1 ? "NOENDS" : "NONE", "Y");
        axspos(x0, y0);
        axslen(maps[i].nx, maps[i].ny);
        projct(maps[i].keyword);
        grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        world();
        messag(maps[i].title, x0, y0 - maps[i].ny - 110);
        endgrf();
    }
    vxlfin();
    return 0;
}
