# callbacks_tour.py - the page of callbacks_tour.c from Python: a map
# through the script's own projection, a pie whose largest segment a
# callback pushes out, a surface from a Python function and a window
# callback. The projection answers a list [x, y] and the pie callback a
# list of the seven segment values from the radius on; any other answer
# leaves the values as they were. rimage keeps the window's picture
# (callbacks_tour_py.img), the same bytes as the C version's.
from __future__ import print_function

import math

import vexlar

SHARES = [12.0, 30.0, 18.0, 25.0, 15.0]


def fan(lon, lat):
    """Longitude and latitude to plot units from the lower left corner of
    the axis system, y upwards."""
    r = 450.0 + 2.5 * lat
    a = lon * 0.004
    return [550.0 + r * math.sin(a), r * math.cos(a) - 100.0]


def push_out(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
    """The largest segment moves 60 units out of the circle."""
    if xdat == max(SHARES):
        noff = 60
    return [nrad, noff, angle, nvx, nvy, idrw, iann]


def ripple(x, y):
    return math.sin(x) * math.cos(y)


def resized(wid, x, y, width, height):
    print("callbacks_tour: window %d is now %d x %d" % (wid, width, height))


vexlar.metafl("XWIN")
vexlar.window(100, 100, 900, 636)
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.wintit("Callbacks")
vexlar.wincbk(resized, "SIZE")
vexlar.pagera()
vexlar.height(50)
vexlar.messag("Callbacks from the library", 1100, 80)
vexlar.height(36)

vexlar.setcbk(fan, "MYPR")
vexlar.projct("MYPR")
vexlar.axspos(350, 1150)
vexlar.axslen(1100, 900)
vexlar.noclip()
vexlar.labdig(-1, "XY")
vexlar.grafmp(-180.0, 180.0, -180.0, 60.0, -80.0, 80.0, -80.0, 40.0)
vexlar.gridmp(1, 1)
vexlar.color("RED")
vexlar.curvmp([-150.0, -90.0, -30.0, 30.0, 90.0, 150.0], [-60.0, 30.0, -30.0, 60.0, -10.0, 40.0], 6)
vexlar.color("FORE")
vexlar.endgrf()

vexlar.axspos(1650, 1150)
vexlar.axslen(900, 900)
vexlar.labels("PERCENT", "PIE")
vexlar.piecbk(push_out)
vexlar.piegrf(" ", 0, SHARES, len(SHARES))
vexlar.endgrf()

vexlar.axspos(400, 1900)
vexlar.axslen(2200, 700)
vexlar.axis3d(3.0, 3.0, 1.5)
vexlar.view3d(-4.0, -5.0, 3.0, "ABS")
vexlar.graf3d(-3.0, 3.0, -3.0, 1.0, -3.0, 3.0, -3.0, 1.0, -1.0, 1.0, -1.0, 0.5)
vexlar.color("BLUE")
vexlar.surfun(ripple, 2, 0.25, 2, 0.25)
vexlar.color("FORE")
vexlar.endgrf()

vexlar.rimage("callbacks_tour_py.img")
vexlar.vxlfin()
