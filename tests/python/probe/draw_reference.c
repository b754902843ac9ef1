/* draw_reference PART DEVICE FILE: the drawings of test_same_as_c.py, made
 * through the C interface, into FILE on DEVICE.  PART "lines" draws lines
 * only, "text" lines and text, "map" a map axis system with the user
 * projection of setcbk and a line through it.  The Python test makes the
 * same calls through the module and compares the two files byte by byte. */
#include <string.h>

#include <vexlar.h>

/* The user projection of the "map" drawing; test_same_as_c.py has it in
 * Python. */
static void projection(double *x, double *y)
{
    const double lon = *x, lat = *y;
    *x = lon * 3.5 + lat * 0.25;
    *y = lat * 5.0 - lon * 0.125;
}

static void draw_map(void)
{
    static const double track[5][2] = {{-150.0, -60.0}, {-75.5, -10.25}, {0.0, 20.0}, {60.0, 45.5}, {170.0, 80.0}};
    double xp, yp;
    setcbk(projection, "MYPR");
    projct("MYPR");
    labels("MAP", "XY");
    grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
    for (int i = 0; i < 5; ++i) {
        pos2pt(track[i][0], track[i][1], &xp, &yp);
        if (i == 0) strtpt(xp, yp);
        else connpt(xp, yp);
    }
    endgrf();
}

int main(int argc, char **argv)
{
    if (argc != 4) return 2;
    const int text = strcmp(argv[1], "text") == 0;
    const int map = strcmp(argv[1], "map") == 0;
    metafl(argv[2]);
    setfil(argv[3]);
    vxlini();
    if (map) {
        draw_map();
        vxlfin();
        return 0;
    }
    line(100, 100, 1500, 900);
    strtpt(200.0, 1500.0);
    connpt(800.5, 1700.25);
    connpt(1400.0, 1200.0);
    xmove(2000.0, 300.0);
    xdraw(2500.0, 1900.0);
    if (text) {
        height(60);
        angle(30);
        messag("Vexlar draws text", 300, 600);
    }
    vxlfin();
    return 0;
}
