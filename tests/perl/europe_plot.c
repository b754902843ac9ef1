/*
 * The C side of the Europe map that tests/perl/map_shading.t draws from
 * Perl and Python: europe_plot DEVICE FILE shades four countries of Europe
 * on a conformal conic map, one of them with the pattern 2^32 + 16 (no
 * pattern code: warning 2 and the caller's pattern), and draws their
 * legend into FILE.
 */
#include <stdio.h>

#include <vexlar.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: europe_plot DEVICE FILE\n");
        return 2;
    }
    static const int ids[4] = {11, 12, 29, 15};
    static const long patterns[4] = {16, 4294967312L, 3, 17};
    static const int colours[4] = {60, 200, -1, 100};
    char buf[4 * 10 + 1];
    metafl(argv[1]);
    setfil(argv[2]);
    vxlini();
    legini(buf, 4, 10);
    leglin(buf, "France", 1);
    leglin(buf, "Germany", 2);
    leglin(buf, "Italy", 3);
    leglin(buf, "Denmark", 4);
    projct("CONF");
    grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0);
    shdeur(ids, patterns, colours, 4);
    legend(buf, 7);
    endgrf();
    vxlfin();
    return 0;
}
