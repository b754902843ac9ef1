# A dialog from Python on a display: the user (x11_drive) types into the
# field, presses the button and then OK. Prints each callback and whether
# it ran on the script's own thread.
import os

import vexlar


def thread():
    return os.readlink("/proc/thread-self")


main_thread = thread()
seen = []


def called(i):
    seen.append("widget %d on the script's thread: %s" % (i, thread() == main_thread))


vexlar.swgtit("Script callbacks")
vexlar.swgopt("CHAN", "CALL")
m = vexlar.wgini("VERT")
text = vexlar.wgtxt(m, "")
push = vexlar.wgpbut(m, "push")
vexlar.wgok(m)
vexlar.swgcbk(text, called)
vexlar.swgcbk(push, called)
vexlar.wgfin()
print("\n".join(seen))
print("ended")
