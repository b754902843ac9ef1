/* Draws one plot with the shared library on the device given (PNG into the
 * file given, or a screen device that closes at once) and prints the
 * mappings of the process that belong to Xlib or the window plug-in.
 *   maps_probe PNG FILE | maps_probe XWIN */
#include <stdio.h>
#include <string.h>

#include "vexlar.h"

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    const int png = strcmp(argv[1], "PNG") == 0;
    if (png && argc < 3) return 2;
    metafl(argv[1]);
    if (png) {
        setfil(argv[2]);
        filmod("DELETE");
    }
    vxlini();
    errmod("ALL", "OFF");
    if (!png) winmod("NOHO");
    graf(0., 2., 0., 1., 0., 1., 0., 1.);
    vxlfin();
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) return 1;
    char line[1024];
    while (fgets(line, sizeof line, maps) != NULL)
        if (strstr(line, "libX11") != NULL || strstr(line, "libvexlar-x11") != NULL) fputs(line, stdout);
    fclose(maps);
    return 0;
}
