/* fits_image.c - a FITS image in an axis system, with a see-through legend.
 *
 * Reads nebula.fits (64 x 48 16-bit values of a synthetic galaxy, written
 * by tools/make_example_fits.py), shows each value as a cell of the axis
 * system in a black-red-yellow-white scale, and lays the legend over the
 * image at half opacity. Transparency blends true-colour pixels: the plot
 * goes to PPM, a raster format that always holds them. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vexlar.h>

/* Black through red and yellow to white, for t in 0..1. */
static int heat(double t)
{
    double r = 3 * t, g = 3 * t - 1, b = 3 * t - 2;
    return intrgb(r > 1 ? 1 : r, g < 0 ? 0 : g > 1 ? 1 : g, b < 0 ? 0 : b);
}

int main(void)
{
    /* The header tells the size, the data range and the name. */
    if (fitsopn("nebula.fits") != 0) return 1;
    int nx = fitsval("NAXIS1"), ny = fitsval("NAXIS2");
    double vmax = fitsflt("DATAMAX");
    char object[81];
    fitsstr("OBJECT", object, sizeof object);
    /* The data as stored: big-endian 16-bit values, the bottom row first. */
    int nbytes = fitsimg(NULL, 0);
    unsigned char *data = malloc(nbytes);
    if (data == NULL || fitsimg(data, nbytes) != nbytes || fitsval("BITPIX") != 16) return 1;
    fitscls();

    metafl("PPM");
    setfil("fits_image.ppm");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    axspos(450, 1800);
    axslen(1920, 1440);           /* 64 x 48 cells of 30 plot units */
    name("column", "X");
    name("row", "Y");
    labdig(-1, "XY");             /* integer labels */
    titlin(object, 1);
    graf(0., nx, 0., 8., 0., ny, 0., 8.);

    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const unsigned char *p = data + 2 * (j * nx + i);
            short v = (short)(p[0] << 8 | p[1]);
            /* Above the sky level, a square-root stretch shows the faint
             * arms next to the core. */
            double t = v > 400 ? sqrt((v - 400) / (vmax - 400)) : 0;
            double x1, y1, x2, y2;
            pos2pt(i, j + 1, &x1, &y1);
            pos2pt(i + 1, j, &x2, &y2);
            int left = (int)(x1 + 0.5), top = (int)(y1 + 0.5);
            recfll(left, top, (int)(x2 + 0.5) - left, (int)(y2 + 0.5) - top, heat(t));
        }
    }
    free(data);
    title();

    /* The legend, drawn into the transparency layer and blended at once. */
    char buf[3 * 24 + 1];
    legini(buf, 3, 24);
    leglin(buf, "field and arms", 1);
    leglin(buf, "inner arms", 2);
    leglin(buf, "core and stars", 3);
    legpat(-1, 1, -1, heat(0.3), 16, 1);
    legpat(-1, 1, -1, heat(0.6), 16, 2);
    legpat(-1, 1, -1, heat(0.95), 16, 3);
    legtit("Brightness");
    legbgd(intrgb(0.15, 0.2, 0.5));
    tprval(0.5);
    tprini();
    legend(buf, 7);
    tprfin();

    endgrf();
    vxlfin();
    return 0;
}
