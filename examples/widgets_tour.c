/* widgets_tour.c - one dialog with every kind of widget: labels, an image,
 * a check button, a text field and a labelled one, a list and a drop-down
 * list, a box of radio buttons, a scale and a progress bar, a separator, a
 * scrolled text, a draw widget, a file widget, a command button, a popup
 * menu with entries, and OK. The scale's callback reports each new
 * position. In the gallery the user's moves come from widgets_tour.input
 * (the headless toolkit reads them from the file that VEXLAR_INPUT names). */
#include <stdio.h>
#include <vexlar.h>

static int scale_id, pbar_id;

static void scale_moved(int id)
{
    (void)id;
    printf("widgets_tour: the scale moved\n");
}

static void entry_chosen(int id) { printf("widgets_tour: menu entry %d chosen\n", id); }

int main(void)
{
    /* A small picture: a red to blue ramp of 16 x 8 pixels. */
    unsigned char ramp[16 * 8 * 3];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char *p = ramp + 3 * (y * 16 + x);
            p[0] = (unsigned char)(255 - 16 * x);
            p[1] = (unsigned char)(30 * y);
            p[2] = (unsigned char)(16 * x);
        }

    int main_id = wgini("VERT");
    int edit = wgpop(main_id, "Edit");
    int copy = wgapp(edit, "Copy");
    wgsep(edit);
    int paste = wgapp(edit, "Paste");
    swgcbk(copy, entry_chosen);
    swgcbk(paste, entry_chosen);

    wglab(main_id, "Every kind of widget");
    wgimg(main_id, "a colour ramp", ramp, 16, 8);
    wgbut(main_id, "A check button", 1);
    wgtxt(main_id, "a text field");
    wgltxt(main_id, "Name:", "Vexlar", 60);
    wglis(main_id, "one|two|three", 2);
    wgdlis(main_id, "red|green|blue", 1);
    wgbox(main_id, "small|medium|large", 2);
    scale_id = wgscl(main_id, "Speed", 0., 10., 5., 1);
    swgcbk(scale_id, scale_moved);
    pbar_id = wgpbar(main_id, 0., 100., 10.);
    wgsep(main_id);
    wgstxt(main_id, 3, 20);
    wgdraw(main_id);
    wgfil(main_id, "Open data", "data.dat", "*.dat");
    wgcmd(main_id, "Run true", "true");
    wgok(main_id);
    wgfin();
    printf("widgets_tour: scale %d and progress bar %d done\n", scale_id, pbar_id);
    return 0;
}
