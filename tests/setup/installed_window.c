/* A screen plot from an installed copy: prints the display type and
 * whether the server shows the plot's window (xwininfo's map state of the
 * window that getxid names), while the window is still open. */
#include <stdio.h>
#include <stdlib.h>

#include "vexlar.h"

int main(void)
{
    metafl("XWIN");
    printf("display %s\n", getdsp());
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    graf(0., 2., 0., 1., 0., 1., 0., 1.);
    const int id = getxid("WIND");
    endgrf();
    vxlfin();
    char command[96];
    snprintf(command, sizeof command, "xwininfo -id %d | grep 'Map State'", id);
    fflush(stdout);
    const int status = system(command);
    winfin();
    return status == 0 ? 0 : 1;
}
