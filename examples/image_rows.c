/* image_rows.c - a photo-like picture written row by row into an axis
 * box, and a PNG file placed in a plot.
 *
 * The picture (a sky over hills, with a sun) is computed pixel by pixel
 * and written with wpxrow, one row at a time, in image mode:
 *   - on PNG and on the library's own image format the rows go straight
 *     into the page raster, at the pixel position of the axis box;
 *   - on PDF the rows fill an image raster of the box's size in pixels
 *     (imgsiz), which imgfin paints into the axis box (imgbox).
 * Then the PNG file is read back with mapimg and drawn once more, shrunk
 * into a second axis system, one rectangle per pixel. */
#include <math.h>
#include <stdlib.h>
#include <vexlar.h>

enum { NX = 160, NY = 100 };

/* R, G, B of pixel (i, j) of the picture, j = 0 the top row. */
static void scene(int i, int j, unsigned char *rgb)
{
    double x = (double)i / (NX - 1), y = (double)j / (NY - 1);
    double hill = 0.62 + 0.08 * sin(7.0 * x) + 0.05 * cos(17.0 * x + 1.0);
    double sun = sqrt((x - 0.72) * (x - 0.72) + (y - 0.25) * (y - 0.25));
    double r, g, b;
    if (y > hill) { /* hills: greens getting darker downwards */
        double d = (y - hill) / (1.0 - hill + 1e-9);
        r = 0.15 + 0.2 * (1 - d);
        g = 0.45 + 0.35 * (1 - d);
        b = 0.12;
    } else if (sun < 0.09) {
        r = 1.0;
        g = 0.9 - sun;
        b = 0.4;
    } else { /* sky: deep blue at the top to pale near the horizon */
        r = 0.25 + 0.6 * y;
        g = 0.45 + 0.45 * y;
        b = 0.95;
    }
    rgb[0] = (unsigned char)(255 * (r > 1 ? 1 : r) + 0.5);
    rgb[1] = (unsigned char)(255 * (g > 1 ? 1 : g) + 0.5);
    rgb[2] = (unsigned char)(255 * (b > 1 ? 1 : b) + 0.5);
}

/* The axis system whose box the picture fills. */
static void axes(const char *title)
{
    axspos(400, 1700);
    axslen(1600, 1000);
    name("x", "X");
    name("y", "Y");
    titlin(title, 1);
    graf(0., 16., 0., 2., 0., 10., 0., 2.);
}

/* One plot of the picture on device into file. */
static void picture(const char *device, const char *file)
{
    int on_page = device[0] == 'P' && device[1] == 'D';
    imgfmt("RGB");
    metafl(device);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    axes("Rows of a picture");
    imgmod("RGB");
    int x0 = 0, y0 = 0;
    if (on_page) {
        /* The box of the axis system, upper left corner first. */
        imgbox(401, 700, 1599, 1000);
        imgsiz(NX, NY);
    } else {
        /* The axis box's pixels on the page raster, scaled by rows. */
        x0 = nxpixl(401, 701);
        y0 = nypixl(401, 701);
    }
    imgini();
    int w = on_page ? NX : nxpixl(2000, 1700) - x0;
    int h = on_page ? NY : nypixl(2000, 1700) - y0;
    unsigned char *line = malloc(3 * (size_t)w);
    for (int j = 0; j < h && line != NULL; ++j) {
        for (int i = 0; i < w; ++i) scene(i * NX / w, j * NY / h, line + 3 * i);
        wpxrow(line, x0, y0 + j, w);
    }
    free(line);
    imgfin();
    title();
    vxlfin();
}

int main(void)
{
    picture("PNG", "image_rows.png");
    picture("PDF", "image_rows.pdf");
    picture("IMAG", "image_rows.img");

    /* The PNG file again, the whole page shrunk into an axis system: pixel
     * (p, q) of a w x h file lies at x = 16 p / w, y = 10 - 10 q / h. */
    int w = 0, h = 0;
    filsiz("image_rows.png", &w, &h);
    imgfmt("RGB");
    metafl("PNG");
    setfil("image_rows_map.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    axes("The PNG file in an axis system");
    if (w > 0 && h > 0) {
        double sx = 16.0 / w, sy = 10.0 / h;
        mapimg("image_rows.png", sx, 0., 0., -sy, sx / 2, 10. - sy / 2);
    }
    title();
    endgrf();
    vxlfin();
    return 0;
}
