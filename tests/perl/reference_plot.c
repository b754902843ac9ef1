/*
 * The C side of the drawing that tests/perl/drawing.t makes from Perl (and
 * Python): reference_plot DEVICE FILE draws it into FILE with the device
 * keyword DEVICE.  Every step whose routine the library does not have yet
 * is left out (vexlar_has.h says which it has); the names of the steps
 * made go to standard error, one line, so that the scripts can check that
 * they made the same ones.
 */
#include <stdio.h>

#include <vexlar.h>

#include "vexlar_has.h"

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
#ifdef VXL_HAS_page
    STEP("page", page(3000, 2200));
#endif
    STEP("vxlini", vxlini());
#ifdef VXL_HAS_pagera
    STEP("pagera", pagera());
#endif
#ifdef VXL_HAS_color
    STEP("color", color("RED"));
#endif
#ifdef VXL_HAS_linwid
    STEP("linwid", linwid(3));
#endif
#ifdef VXL_HAS_line
    STEP("line", line(100, 100, 2900, 2100));
#endif
#ifdef VXL_HAS_lintyp
    STEP("lintyp", lintyp(2));
#endif
#ifdef VXL_HAS_rectan
    STEP("rectan", rectan(200, 200, 1000, 600));
#endif
#ifdef VXL_HAS_color
    STEP("color", color("BLUE"));
#endif
#ifdef VXL_HAS_circle
    STEP("circle", circle(1500, 1100, 400));
#endif
#ifdef VXL_HAS_recfll
    STEP("recfll", recfll(2000, 300, 500, 400, 50));
#endif
#ifdef VXL_HAS_height
    STEP("height", height(60));
#endif
#ifdef VXL_HAS_messag
    STEP("messag", messag("Vexlar", 300, 1800));
#endif
#ifdef VXL_HAS_number
    STEP("number", number(3.14159, 2, 300, 1900));
#endif
#ifdef VXL_HAS_xmove
    STEP("xmove", xmove(100.5, 2000.5));
#endif
#ifdef VXL_HAS_xdraw
    STEP("xdraw", xdraw(800.25, 1500.75));
#endif
#ifdef VXL_HAS_basdat
    STEP("basdat", basdat(1, 1, 2024));
#endif
#ifdef VXL_HAS_labels
    STEP("labels", labels("DATE", "X"));
#endif
#ifdef VXL_HAS_labmod
    STEP("labmod", labmod("LANG", "GERM", "X"));
#endif
#ifdef VXL_HAS_posbar
    STEP("posbar", posbar("TOP"));
#endif
#ifdef VXL_HAS_titlin
    STEP("titlin", titlin("Colour bar", 4));
#endif
#ifdef VXL_HAS_graf3
    STEP("graf3", graf3(0, 120, 0, 30, 0, 10, 0, 2, 0, 100, 0, 20));
#endif
#ifdef VXL_HAS_addlab
    STEP("addlab", addlab("max", 61, 2, "XTOP"));
    STEP("addlab", addlab("Z", 50, 1, "Z"));
#endif
#ifdef VXL_HAS_title
    STEP("title", title());
#endif
#ifdef VXL_HAS_endgrf
    STEP("endgrf", endgrf());
#endif
    STEP("vxlfin", vxlfin());
    fprintf(stderr, "\n");
    return 0;
}
