/* draw_reference DEVICE FILE: the drawing of test_same_as_c.py, made through
 * the C interface, into FILE on DEVICE.  The Python test makes the same calls
 * through the module and compares the two files byte by byte. */
#include <vexlar.h>

int main(int argc, char **argv)
{
    if (argc != 3) return 2;
    metafl(argv[1]);
    setfil(argv[2]);
    vxlini();
    line(100, 100, 1500, 900);
    strtpt(200.0, 1500.0);
    connpt(800.5, 1700.25);
    connpt(1400.0, 1200.0);
    height(60);
    angle(30);
    messag("Vexlar draws text", 300, 600);
    vxlfin();
    return 0;
}
