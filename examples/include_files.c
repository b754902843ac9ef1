/* include_files.c - a vector metafile and a PNG picture included into the
 * boxes of a new page.
 *
 * Two plots make the files: a curve on the text metafile and a small
 * picture as PNG. The third plot, a PDF page, replays the metafile into
 * the left box and paints the picture into the right one, each with a
 * frame. */
#include <math.h>
#include <vexlar.h>

static void curve_file(void)
{
    enum { N = 120 };
    double x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = 6.283185307179586 * i / (N - 1);
        y[i] = sin(x[i]) * exp(-0.2 * x[i]);
    }
    metafl("VXMF");
    setfil("include_files_curve.met");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    graf(0., 6.5, 0., 1., -1., 1., -1., 0.5);
    color("RED");
    curve(x, y, N);
    color("FORE");
    endgrf();
    vxlfin();
}

static void picture_file(void)
{
    metafl("PNG");
    setfil("include_files_picture.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    color("BLUE");
    shdpat(16);
    rectan(0, 0, 2970, 2100);
    color("YELLOW");
    circle(1485, 1050, 700);
    vxlfin();
}

int main(void)
{
    curve_file();
    picture_file();

    metafl("PDF");
    setfil("include_files.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    filbox(100, 500, 1300, 1300);
    incfil("include_files_curve.met");
    filbox(1600, 500, 1200, 850);
    incfil("include_files_picture.png");
    vxlfin();
    return 0;
}
