/* A dialog with every value widget, from C: the program's setters fill
 * them, the user (an input script headless, x11_drive on a display)
 * presses Show, which prints what the getters read while the dialog runs,
 * changes each widget and presses OK; then the getters read the values
 * saved at OK. value_widgets.pl and value_widgets.py print the same lines
 * (value_widgets.expect). */
#include <stdio.h>
#include <vexlar.h>

static int text_id, scale_id, list_id, drop_id, check_id, box_id, table_id, file_id;

static void show(const char *when)
{
    char buf[257];
    gwgtxt(text_id, buf);
    printf("%s: text \"%s\"\n", when, buf);
    printf("%s: scale %g\n", when, gwgscl(scale_id));
    printf("%s: list %d\n", when, gwglis(list_id));
    printf("%s: drop-down %d\n", when, gwglis(drop_id));
    printf("%s: check %d\n", when, gwgbut(check_id));
    printf("%s: box %d\n", when, gwgbox(box_id));
    double cells[4];
    gwgtbl(table_id, cells, 4, 0, "RTAB");
    printf("%s: table %g %g %g %g\n", when, cells[0], cells[1], cells[2], cells[3]);
    gwgfil(file_id, buf);
    printf("%s: file \"%s\"\n", when, buf);
    fflush(stdout);
}

static void pressed(int id)
{
    (void)id;
    show("running");
}

int main(void)
{
    swgtit("Value widgets");
    swgwth(40);
    swgopt("ON", "EDIT");
    int m = wgini("VERT");
    text_id = wgtxt(m, "first");
    scale_id = wgscl(m, "Scale", 0., 100., 50., 0);
    list_id = wglis(m, "alpha|beta|gamma|delta", 1);
    drop_id = wgdlis(m, "x|y|z", 1);
    check_id = wgbut(m, "Check", 0);
    box_id = wgbox(m, "p|q|r", 1);
    table_id = wgtbl(m, 2, 2);
    file_id = wgfil(m, "File", "first.dat", "*.dat");
    int button = wgpbut(m, "Show");
    wgok(m);
    swgcbk(button, pressed);

    swgtxt(text_id, "set");
    swgscl(scale_id, 20.);
    swglis(list_id, 2);
    swglis(drop_id, 3);
    swgbut(check_id, 1);
    swgbox(box_id, 2);
    const double values[4] = {1.5, 2., 3., 4.25};
    swgtbl(table_id, values, 4, -2, 0, "RTAB");
    swgfil(file_id, "set.dat");
    wgfin();
    show("after OK");
    return 0;
}
