/* world_map.c - the world on a Hammer map.
 *
 * Coastlines and political borders from the library's map files, the
 * rivers of the low-resolution shoreline data in blue, a grid of meridians
 * and parallels every 30 degrees, and the great-circle route from Lisbon
 * to Tokyo drawn as a map curve. Written to PNG and PDF. */
#include <vexlar.h>

static void draw(const char *format, const char *file)
{
    /* Lisbon and Tokyo: longitude, latitude. */
    static const double lon[2] = {-9.14, 139.69}, lat[2] = {38.72, 35.69};

    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    if (format[1] == 'N') revscr(); /* dark lines on a white PNG, as on the PDF page */
    pagera();
    height(30);
    titlin("The world on a Hammer map: Lisbon to Tokyo on a great circle", 2);
    axspos(400, 1850);
    axslen(2200, 1100);
    projct("HAMM");
    labels("MAP", "XY");
    labdig(-1, "XY");
    grafmp(-180.0, 180.0, -180.0, 30.0, -90.0, 90.0, -90.0, 30.0);
    /* The rivers of the low-resolution shoreline data in blue, under the
     * coastlines and borders of the own map files. */
    mapbas("GSHL");
    maplev("RIVE");
    setrgb(0.25, 0.45, 0.85);
    world();
    color("FORE");
    mapbas("VEXL");
    mapopt("BOTH", "WORL");
    world();
    gridmp(1, 1);
    mapmod("GREA");
    color("RED");
    thkcrv(5);
    curvmp(lon, lat, 2);
    color("FORE");
    title();
    endgrf();
    vxlfin();
}

int main(void)
{
    draw("PNG", "world_map.png");
    draw("PDF", "world_map.pdf");
    return 0;
}
