/* screen_gallery.c - a test page on a screen window, kept as a picture.
 *
 * The page shows line styles and widths, markers, filled areas, texts at
 * several angles and justifications, a small picture written pixel by
 * pixel, a curve and a clipped circle. It is drawn on a screen window (XWIN); before
 * the window closes, rimage keeps the window's picture in the library's own
 * image format (screen_gallery.img), so that the gallery shows what a plot
 * on the screen looks like. On a display (getdsp gives XWIN) the page is
 * drawn a second time on the OpenGL window (GL) and kept as
 * screen_gallery_gl.img. */
#include <math.h>
#include <string.h>
#include <vexlar.h>

static void line_styles(void)
{
    static const char *styles[] = {"SOLID", "DOT", "DASH", "CHNDSH", "CHNDOT", "DASHM", "DOTL", "DASHL"};
    for (int i = 0; i < 8; ++i) {
        lintyp(i);
        linwid(1 + 2 * (i % 4));
        color(i % 2 == 0 ? "BLUE" : "RED");
        line(150, 200 + 60 * i, 900, 200 + 60 * i);
        height(28);
        messag(styles[i], 950, 185 + 60 * i);
    }
    lintyp(0);
    linwid(1);
}

static void markers(void)
{
    color("GREEN");
    hsymbl(40);
    for (int i = 0; i < 24; ++i) symbol(i, 200 + 100 * (i % 12), 800 + 100 * (i / 12));
}

static void fills(void)
{
    static const char *colours[] = {"RED", "ORANGE", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA"};
    for (int i = 0; i < 7; ++i) {
        color(colours[i]);
        shdpat(i == 0 ? 16 : i);
        rectan(200 + 160 * i, 1100, 140, 180);
    }
    shdpat(16);
    color("WHITE");
}

static void texts(void)
{
    height(36);
    color("FORE");
    for (int a = 0; a < 360; a += 45) {
        angle(a);
        messag("  angle", 2200, 600);
    }
    angle(0);
    static const char *just[] = {"LEFT", "CENT", "RIGHT"};
    for (int i = 0; i < 3; ++i) {
        txtjus(just[i]);
        messag(just[i], 2200, 1000 + 60 * i);
    }
    txtjus("LEFT");
}

/* A 64 x 48 picture of colour ramps, written row by row in image mode. */
static void picture(void)
{
    unsigned char row[64 * 3];
    imgini();
    imgmod("RGB");
    const int x0 = nxpixl(1500, 1100), y0 = nypixl(1500, 1100);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            row[3 * x] = (unsigned char)(4 * x);
            row[3 * x + 1] = (unsigned char)(5 * y);
            row[3 * x + 2] = (unsigned char)(255 - 4 * x);
        }
        wpxrow(row, x0, y0 + y, 64);
    }
    imgfin();
}

/* A curve in an axis system, and a circle cut by a clipping window. */
static void clipped_curve(void)
{
    enum { N = 300 };
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 10.0 * i / (N - 1);
        y[i] = sin(2.0 * x[i]) * exp(-0.15 * x[i]);
    }
    axspos(300, 1950);
    axslen(2400, 500);
    graf(0., 10., 0., 2., -1., 1., -1., 1.);
    color("RED");
    curve(x, y, N);
    color("FORE");
    endgrf();
    clpwin(2500, 1150, 250, 250);
    color("BLUE");
    linwid(5);
    circle(2500, 1150, 200);
    linwid(1);
    color("FORE");
    clpwin(0, 0, 2970, 2100);
}

/* The page on device into file. */
static void draw_page(const char *device, const char *file)
{
    metafl(device);
    scrmod("REVERS");
    winsiz(853, 603);
    vxlini();
    winmod("NONE");
    errmod("PROT", "OFF");
    pagera();
    line_styles();
    markers();
    fills();
    texts();
    picture();
    clipped_curve();
    filmod("DELETE");
    rimage(file);
    vxlfin();
}

int main(void)
{
    draw_page("XWIN", "screen_gallery.img");
    /* On a display the same page is drawn once more through OpenGL. */
    if (strcmp(getdsp(), "XWIN") == 0) draw_page("GL", "screen_gallery_gl.img");
    return 0;
}
