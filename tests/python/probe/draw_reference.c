/* draw_reference PART DEVICE FILE: the drawings of test_same_as_c.py, made
 * through the C interface, into FILE on DEVICE.  PART "lines" draws lines
 * only, "text" lines and text (built once the library has the text
 * routines: VEXLAR_DRAW_TEXT).  The Python test makes the same calls through
 * the module and compares the two files byte by byte. */
#include <string.h>

#include <vexlar.h>

int main(int argc, char **argv)
{
    if (argc != 4) return 2;
    const int text = strcmp(argv[1], "text") == 0;
#ifndef VEXLAR_DRAW_TEXT
    if (text) return 3;
#endif
    metafl(argv[2]);
    setfil(argv[3]);
    vxlini();
    line(100, 100, 1500, 900);
    strtpt(200.0, 1500.0);
    connpt(800.5, 1700.25);
    connpt(1400.0, 1200.0);
    xmove(2000.0, 300.0);
    xdraw(2500.0, 1900.0);
#ifdef VEXLAR_DRAW_TEXT
    if (text) {
        height(60);
        angle(30);
        messag("Vexlar draws text", 300, 600);
    }
#endif
    vxlfin();
    return 0;
}
