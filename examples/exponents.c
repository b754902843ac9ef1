/* exponents.c - numbers with exponents in the texts of a plot.
 *
 * The same constants drawn in the number formats of the library: plain,
 * a mantissa times a power of ten with a raised exponent, the E form and
 * ten raised to the number; and texts with exponents and indexes of their
 * own, written with the control characters that mixalf switches on: "["
 * raises the following characters, "]" lowers them, "$" returns to the
 * base line. Written to PostScript. */
#include <vexlar.h>

int main(void)
{
    static const double values[] = {6.02214076e23, 1.602176634e-19, 299792458.0};
    static const char *labels[] = {"Avogadro constant", "elementary charge", "speed of light"};
    static const char *formats[] = {"FLOA", "EXP", "FEXP"};
    static const int xcol[] = {850, 1950, 2500}; /* column of each format */

    metafl("POST");
    setfil("exponents.ps");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    height(50);
    messag("Constants in three number formats", 300, 250);
    height(30);
    for (int f = 0; f < 3; ++f) {
        messag(formats[f], xcol[f], 450);
        numfmt(formats[f]);
        for (int i = 0; i < 3; ++i) {
            if (f == 0) messag(labels[i], 300, 600 + 200 * i);
            number(values[i], f == 0 ? 1 : 4, xcol[f], 600 + 200 * i);
        }
    }
    numfmt("LOG");              /* ten raised to the number: 10 with a    */
    messag("LOG:", 300, 1300);  /* raised 23.78                           */
    number(23.78, 2, 1200, 1300);

    mixalf(); /* "[" exponent, "]" index, "$" back to the base line */
    messag("Formulas:", 300, 1550);
    messag("H]2$O,  CO]2$,  H]2$SO]4$,  Fe]2$O]3$", 850, 1550);
    messag("E = mc[2$,  x]i$[2$ + y]i$[2$", 850, 1750);

    vxlfin();
    return 0;
}
