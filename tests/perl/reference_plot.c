/*
 * The C side of the drawing that tests/perl/drawing.t makes from Perl (and
 * Python): reference_plot DEVICE FILE draws it into FILE with the device
 * keyword DEVICE.  The names of the steps made go to standard error, one
 * line, so that the scripts can check that they made the same ones.
 */
#include <stdio.h>

#include <vexlar.h>

#define STEP(name, call)             \
    do {                             \
        call;                        \
        fprintf(stderr, "%s ", name); \
    } while (0)

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: reference_plot DEVICE FILE\n");
        return 2;
    }
    STEP("metafl", metafl(argv[1]));
    STEP("setfil", setfil(argv[2]));
    STEP("page", page(3000, 2200));
    STEP("vxlini", vxlini());
    STEP("pagera", pagera());
    STEP("color", color("RED"));
    STEP("linwid", linwid(3));
    STEP("line", line(100, 100, 2900, 2100));
    STEP("lintyp", lintyp(2));
    STEP("rectan", rectan(200, 200, 1000, 600));
    STEP("color", color("BLUE"));
    STEP("circle", circle(1500, 1100, 400));
    STEP("recfll", recfll(2000, 300, 500, 400, 50));
    STEP("height", height(60));
    STEP("messag", messag("Vexlar", 300, 1800));
    STEP("number", number(3.14159, 2, 300, 1900));
    STEP("xmove", xmove(100.5, 2000.5));
    STEP("xdraw", xdraw(800.25, 1500.75));
    STEP("basdat", basdat(1, 1, 2024));
    STEP("labels", labels("DATE", "X"));
    STEP("labmod", labmod("LANG", "GERM", "X"));
    STEP("posbar", posbar("TOP"));
    STEP("titlin", titlin("Colour bar", 4));
    STEP("graf3", graf3(0, 120, 0, 30, 0, 10, 0, 2, 0, 100, 0, 20));
    STEP("addlab", addlab("max", 61, 2, "XTOP"));
    STEP("addlab", addlab("Z", 50, 1, "Z"));
    STEP("title", title());
    STEP("endgrf", endgrf());
    STEP("vxlfin", vxlfin());
    fprintf(stderr, "\n");
    return 0;
}
