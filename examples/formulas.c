/* formulas.c - formulas in the texts of a plot.
 *
 * With texmod("ON") every text of the plot is read in the formula
 * notation: between dollar signs letters are italic and ^ and _ give
 * exponents and indexes; commands after a backslash draw fractions
 * (\frac), roots (\sqrt), sums with limits (\sum), Greek letters (\gamma,
 * \omega) and more. Here they name the axes and fill the title of a damped
 * oscillation. Written to PDF and to PostScript. */
#include <math.h>
#include <vexlar.h>

enum { N = 300 };

static void plot(const char *device, const char *file, const double *t, const double *a)
{
    metafl(device);
    setfil(file);
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    complx();
    texmod("ON");
    linesp(2.5); /* room between title lines for fractions and limits */

    titlin("A damped oscillation $A(t) = A_0 e^{-\\gamma t} \\cos \\omega t$", 2);
    titlin("$\\omega = \\sqrt{\\omega_0^2 - \\gamma^2}, \\quad \\gamma = \\frac{b}{2m}$", 3);
    titlin("$e^{-\\gamma t} = \\sum_{k=0}^{\\infty} \\frac{(-\\gamma t)^k}{k!}$", 4);
    name("time $t$ [s]", "X");
    name("amplitude $A(t) / A_0$", "Y");
    labdig(1, "XY");
    axslen(2200, 1200);
    axspos(450, 1750);
    graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5);
    title();

    color("BLUE");
    curve(t, a, N);
    color("FORE");
    endgrf();
    vxlfin();
}

int main(void)
{
    double t[N], a[N];
    const double gamma = 0.3, omega = 3.0;
    for (int i = 0; i < N; ++i) {
        t[i] = 10.0 * i / (N - 1);
        a[i] = exp(-gamma * t[i]) * cos(omega * t[i]);
    }
    plot("PDF", "formulas.pdf", t, a);
    plot("POST", "formulas.ps", t, a);
    return 0;
}
