/* dialog_hello.c - a first widget dialog.
 *
 * A column of a label, a text field, a push button and an OK button under
 * a title. The push button's callback runs inside the dialog loop of wgfin
 * each time the button is pressed; OK ends the dialog. In the gallery the
 * user's typing and clicks come from dialog_hello.input; the same lines
 * are printed by dialog_hello.pl and dialog_hello.py. */
#include <stdio.h>
#include <vexlar.h>

static int presses = 0;

static void pressed(int id)
{
    ++presses;
    printf("dialog_hello: button %d pressed (%d)\n", id, presses);
}

int main(void)
{
    swgtit("Hello");
    swgwth(30);                         /* 30 characters wide */
    int main_id = wgini("VERT");
    wglab(main_id, "Type a greeting, press the button, then OK:");
    wgtxt(main_id, "Hello");
    int button = wgpbut(main_id, "Press me");
    wgok(main_id);
    swgcbk(button, pressed);
    wgfin();
    printf("dialog_hello: dialog ended after %d presses\n", presses);
    return 0;
}
