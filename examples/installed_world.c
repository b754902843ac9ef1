/* installed_world.c - the first program against an installed copy.
 *
 * After vexlar-setup (or cmake --install) has installed the library:
 *
 *     cc installed_world.c -I<prefix>/include -L<prefix>/lib -lvexlar \
 *        -Wl,-rpath,<prefix>/lib -o installed_world
 *     ./installed_world
 *
 * VEXLAR need not be set: the library reads its data folder from the
 * registry store that the setup program wrote. Draws the coastlines of the
 * library's map files on an equidistant map with a 30-degree grid into
 * installed_world.png; installed_world.py and installed_world.pl draw the
 * same file. */
#include <vexlar.h>

int main(void)
{
    metafl("PNG");
    setfil("installed_world.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    revscr();
    pagera();
    height(30);
    titlin("The world, from the installed copy", 2);
    axspos(400, 1850);
    axslen(2200, 1100);
    labdig(-1, "XY");
    grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    world();
    gridmp(1, 1);
    title();
    endgrf();
    vxlfin();
    return 0;
}
