/* all_formats.c - the same plot in every file format.
 *
 * One drawing routine, called once per format. The file names come from the
 * library: with setfil left out, each plot file is named after the format
 * ("vexlar.ps", "vexlar.pdf", ...); here each gets its own name. */
#include <math.h>
#include <stdio.h>
#include <vexlar.h>

static void draw(const char *format, const char *file)
{
    enum { N = 200 };
    double x[N], y1[N], y2[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 6.283185307179586 * i / (N - 1);
        y1[i] = sin(x[i]);
        y2[i] = cos(x[i]);
    }

    metafl(format);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    name("angle [rad]", "X");
    name("sin, cos", "Y");
    labdig(1, "XY");
    graf(0., 6.5, 0., 1., -1., 1., -1., 0.5);
    chncrv("BOTH");             /* colour and line style change           */
    curve(x, y1, N);
    curve(x, y2, N);
    endgrf();
    vxlfin();
}

int main(void)
{
    /* format keyword, file name */
    static const char *formats[][2] = {
        {"POST", "all_formats.ps"},   {"EPS", "all_formats.eps"},
        {"PDF", "all_formats.pdf"},   {"PNG", "all_formats.png"},
        {"PPM", "all_formats.ppm"},   {"VXMF", "all_formats.met"},
        {"HPGL", "all_formats.plt"},  {"JAVA", "all_formats.java"},
        {"SVG", "all_formats.svg"},   {"IPE", "all_formats.ipe"},
        {"WMF", "all_formats.wmf"},   {"EMF", "all_formats.emf"},
        {"CGM", "all_formats.cgm"},
        {"TIFF", "all_formats.tif"},  {"BMP", "all_formats.bmp"},
        {"GIF", "all_formats.gif"},
    };
    for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i)
        draw(formats[i][0], formats[i][1]);
    return 0;
}
