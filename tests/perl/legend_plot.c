/*
 * The C side of the legend that tests/perl/legend.t draws from Perl and
 * Python: legend_plot DEVICE FILE draws three curves and their legend, with
 * automatic blanking of the legend, into FILE, and writes the legend's
 * width and height to standard error.
 */
#include <math.h>
#include <stdio.h>

#include <vexlar.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: legend_plot DEVICE FILE\n");
        return 2;
    }
    enum { N = 21 };
    double x[N], y1[N], y2[N], y3[N];
    for (int i = 0; i < N; ++i) {
        x[i] = i * 0.5;
        y1[i] = sin(x[i]);
        y2[i] = cos(x[i]);
        y3[i] = 0.1 * x[i] - 0.5;
    }
    char buf[3 * 16 + 1];
    metafl(argv[1]);
    setfil(argv[2]);
    vxlini();
    legini(buf, 3, 16);
    leglin(buf, "sine", 1);
    leglin(buf, "cosine", 2);
    leglin(buf, "line", 3);
    legtit("Curves");
    shield("LEGE", "ON");
    graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5);
    curve(x, y1, N);
    curve(x, y2, N);
    curve(x, y3, N);
    legend(buf, 7);
    fprintf(stderr, "%d %d\n", nxlegn(buf), nylegn(buf));
    endgrf();
    vxlfin();
    return 0;
}
