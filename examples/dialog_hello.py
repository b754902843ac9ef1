# dialog_hello.py - a first widget dialog, from Python.
#
# As dialog_hello.c: a label, a text field, a push button and OK under a
# title; the button's callable runs on this thread inside wgfin's loop. In
# the gallery the typing and clicks come from dialog_hello.input.
import vexlar

presses = 0


def pressed(widget):
    global presses
    presses += 1
    print("dialog_hello: button %d pressed (%d)" % (widget, presses), flush=True)


vexlar.swgtit("Hello")
vexlar.swgwth(30)
main_id = vexlar.wgini("VERT")
vexlar.wglab(main_id, "Type a greeting, press the button, then OK:")
vexlar.wgtxt(main_id, "Hello")
button = vexlar.wgpbut(main_id, "Press me")
vexlar.wgok(main_id)
vexlar.swgcbk(button, pressed)
vexlar.wgfin()
print("dialog_hello: dialog ended after %d presses" % presses)
