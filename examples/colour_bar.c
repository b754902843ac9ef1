/* colour_bar.c - a colour-bar axis system.
 *
 * Damped oscillations exp(-d t) cos(2 t) for the damping d from 0 to 1:
 * each curve is drawn in the colour that the colour bar above the axis
 * system gives its damping, so the bar serves as the key. The title
 * stands above the bar. Written to PDF. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 300, CURVES = 11 };
    double t[N], y[N];
    for (int i = 0; i < N; ++i) t[i] = 10.0 * i / (N - 1);

    metafl("PDF");
    setfil("colour_bar.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    axslen(2000, 1100);
    center();                   /* room for the bar and the title          */
    posbar("TOP");              /* the colour bar above the axis system    */
    name("time t [s]", "X");
    name("amplitude", "Y");
    name("damping d", "Z");
    titlin("Damped oscillations", 3);
    /* X 0..10, Y -1..1, and the damping 0..1 on the colour bar (level 3). */
    graf3(0., 10., 0., 2., -1., 1., -1., 0.5, 0., 1., 0., 0.2);
    title();

    for (int k = 0; k < CURVES; ++k) {
        const double d = k / (CURVES - 1.0);
        for (int i = 0; i < N; ++i) y[i] = exp(-d * t[i]) * cos(2.0 * t[i]);
        setclr(1 + (int)(d * 253.0));   /* the colour of d on the bar   */
        curve(t, y, N);
    }
    color("FORE");

    endgrf();
    vxlfin();
    return 0;
}
