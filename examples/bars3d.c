/* bars3d.c - a table of 6 x 4 values as 3D bars with a legend.
 *
 * Four series (one colour each) over six categories stand on the x-y
 * plane; bars3d sorts their faces by depth, outlines them and stores one
 * legend entry per colour. Written to PDF. */
#include <vexlar.h>

enum { NX = 6, NY = 4, N = NX * NY };

int main(void)
{
    static const double table[NY][NX] = {{3.1, 4.0, 4.6, 5.2, 4.8, 5.9},
                                         {2.2, 2.9, 3.8, 3.5, 4.1, 4.4},
                                         {1.4, 1.8, 2.5, 2.9, 3.3, 3.0},
                                         {0.8, 1.1, 1.3, 1.9, 2.4, 2.6}};
    static const char *const series[NY] = {"North", "East", "South", "West"};
    double x[N], y[N], z1[N], z2[N], xw[N], yw[N];
    int colour[N];
    char buf[4 * 12];

    metafl("PDF");
    setfil("bars3d.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    axspos(600, 1850);
    axslen(1300, 1300);
    name("Year", "X");
    name("Region", "Y");
    name("Sales", "Z");
    labdig(-1, "XY");
    view3d(-4.5, -7.0, 5.0, "ABS");
    graf3d(0.5, 6.5, 1., 1., 0.5, 4.5, 1., 1., 0., 6., 0., 1.);
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) {
            const int k = j * NX + i;
            x[k] = i + 1;
            y[k] = j + 1;
            z1[k] = 0.0;
            z2[k] = table[j][i];
            xw[k] = 0.6;
            yw[k] = 0.6;
            colour[k] = intrgb(0.2 + 0.2 * j, 0.4, 0.9 - 0.2 * j);
        }
    bars3d(x, y, z1, z2, xw, yw, colour, N);

    legini(buf, NY, 12);
    for (int j = 0; j < NY; ++j) leglin(buf, series[j], j + 1);
    legtit("Regions");
    legend(buf, 3);
    titlin("Sales by year and region", 2);
    title();
    endgrf();
    vxlfin();
    return 0;
}
