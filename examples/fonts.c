/* fonts.c - one plot in the fonts of the device and of a font file.
 *
 * A resonance curve with a title, axis names and a note, drawn three times:
 * in the PostScript fonts Palatino-Roman and Helvetica-Bold to PDF and to
 * PostScript (the viewer supplies the fonts; nothing is embedded), and in a
 * TrueType font file to PNG (the outlines come from the file and are
 * filled). ttfont finds "DejaVuSans.ttf" among the system's fonts. */
#include <math.h>
#include <vexlar.h>

enum { N = 300 };

static void plot(const char *device, const char *file, int truetype)
{
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 3.0 * i / (N - 1);
        y[i] = 1.0 / sqrt(pow(1.0 - x[i] * x[i], 2) + pow(0.3 * x[i], 2));
    }

    metafl(device);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    if (truetype) {
        revscr();              /* dark lines on a white page              */
        shdcha();              /* fill the outlines of the characters     */
        ttfont("DejaVuSans.ttf");
    } else {
        psfont("Palatino-Roman");
    }

    name("frequency ratio", "X");
    name("amplification", "Y");
    titlin("Resonance of a damped oscillator", 2);
    graf(0., 3., 0., 0.5, 0., 4., 0., 1.);
    if (!truetype) psfont("Helvetica-Bold");
    title();

    color("RED");
    curve(x, y, N);
    color("FORE");
    height(30);
    rlmess("damping 0.15", 1.2, 3.5);

    endgrf();
    vxlfin();
}

int main(void)
{
    plot("PDF", "fonts.pdf", 0);
    plot("PS", "fonts.ps", 0);
    plot("PNG", "fonts.png", 1);
    return 0;
}
