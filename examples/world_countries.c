/* world_countries.c - countries, land and sea from the library's map files.
 *
 * Page 1: six countries of Europe shaded on a conformal conic map, each in
 * its own colour and pattern, with a legend. Page 2: the world on a Hammer
 * map, land and sea filled from the low-resolution shorelines. Written to
 * PDF (both pages) and PNG (the world). */
#include <vexlar.h>

static void europe(void)
{
    /* France, Germany, Italy, Poland, Norway and Denmark (whose islands
     * come with it), by their ids in map2.dat. */
    static const int ids[6] = {11, 12, 29, 26, 25, 15};
    static const long patterns[6] = {16, 16, 16, 16, 16, 45122};
    static const int colours[6] = {60, 200, 140, 230, 30, 100};
    static const char *names[6] = {"France", "Germany", "Italy", "Poland", "Norway", "Denmark"};
    char buf[6 * 12 + 1];

    height(30);
    titlin("Countries of Europe on a conformal conic map", 2);
    axspos(500, 1850);
    axslen(1800, 1500);
    projct("CONF");
    labels("MAP", "XY");
    labdig(-1, "XY");
    grafmp(-15.0, 35.0, -10.0, 10.0, 35.0, 72.0, 40.0, 10.0);
    legini(buf, 6, 12);
    for (int i = 0; i < 6; ++i) leglin(buf, names[i], i + 1);
    shdeur(ids, patterns, colours, 6);
    world();
    gridmp(1, 1);
    title();
    legtit("Countries");
    legend(buf, 7);
    endgrf();
}

static void land_and_sea(void)
{
    height(30);
    titlin("Land and sea on a Hammer map", 2);
    axspos(400, 1850);
    axslen(2200, 1100);
    projct("HAMM");
    labels("MAP", "XY");
    labdig(-1, "XY");
    grafmp(-180.0, 180.0, -180.0, 30.0, -90.0, 90.0, -90.0, 30.0);
    noarln();
    shdpat(16);
    /* Land first: the sea, filled as the complement of every shoreline,
     * then covers the lakes. */
    color("GREEN");
    shdmap("GSHL");
    color("BLUE");
    shdmap("LSEA");
    color("FORE");
    gridmp(1, 1);
    title();
    endgrf();
}

int main(void)
{
    metafl("PDF");
    setfil("world_countries.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    pagera();
    europe();
    newpag();
    land_and_sea();
    vxlfin();

    metafl("PNG");
    setfil("world_countries.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    pagera();
    land_and_sea();
    vxlfin();
    return 0;
}
