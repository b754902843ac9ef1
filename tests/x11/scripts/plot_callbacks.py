# A screen plot from Python on a display: a map through the script's own
# projection and a pie whose callback pushes a segment out, then the
# window is resized (x11_drive) while the plot waits in vxlfin, with the
# interpreter lock released, and the right button ends the wait. Prints
# each kind of callback, whether it ran on the waiting thread (its lock
# taken back for the call), and the window's last size.
import os
import sys
import threading

import vexlar


def thread():
    return os.readlink("/proc/thread-self")


main_thread = thread()
seen = {}
sizes = []


def note(kind):
    # A callable runs only with the lock; this checks it is the waiting
    # thread's, taken back for the call.
    ok = thread() == main_thread and threading.current_thread() is threading.main_thread()
    seen.setdefault(kind, set()).add(ok)


def fan(lon, lat):
    note("projection")
    return [550.0 + 4.0 * lon, 400.0 + 4.0 * lat]


def push_out(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
    note("pie")
    return [nrad, 40 if xdat == 5.0 else noff, angle, nvx, nvy, idrw, iann]


def resized(wid, x, y, width, height):
    note("window")
    sizes.append((width, height))


vexlar.metafl("XWIN")
vexlar.window(100, 100, 600, 400)
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.wintit("Plot callbacks")
vexlar.wincbk(resized, "SIZE")
vexlar.setcbk(fan, "MYPR")
vexlar.projct("MYPR")
vexlar.axspos(300, 1600)
vexlar.axslen(1200, 1200)
vexlar.grafmp(-90.0, 90.0, -90.0, 30.0, -60.0, 60.0, -60.0, 30.0)
vexlar.gridmp(1, 1)
vexlar.endgrf()
vexlar.axspos(1700, 1600)
vexlar.axslen(900, 900)
vexlar.piecbk(push_out)
vexlar.piegrf(" ", 0, [1.0, 2.0, 5.0], 3)
vexlar.endgrf()
vexlar.vxlfin()
for kind in ("projection", "pie", "window"):
    print("%s on the waiting thread: %s" % (kind, seen.get(kind) == set([True])))
print("last size %d x %d" % sizes[-1] if sizes else "no size")
sys.stdout.flush()
