# antenna_smith.py - a polar plot and a Smith chart, from Python.
#
# The same page as antenna_smith.c, written to PNG: the radiation patterns
# of a half-wave dipole and of a two-element end-fire array over a polar
# grid (0 degrees at the top, clockwise), and a series RLC load on the
# Smith chart, drawn in CURV mode along its circle of constant resistance.
import math

import vexlar


def dipole(t):
    s = math.sin(t)
    return 0.0 if abs(s) < 1e-9 else abs(math.cos(math.pi / 2 * math.cos(t)) / s)


def end_fire(t):
    return abs(math.cos(math.pi / 4 * (math.cos(t) - 1.0)))


n, load = 361, 9
t = [i * math.pi / 180.0 for i in range(n)]

vexlar.metafl("PNG")
vexlar.setfil("antenna_smith_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.axslen(1100, 1100)
vexlar.axspos(250, 1550)
vexlar.polmod("TOP", "CLOC")
vexlar.labtyp("HORI", "POL")
vexlar.labdig(-1, "Y")
vexlar.labdig(1, "X")
vexlar.name("relative field strength", "X")
vexlar.titlin("Antenna patterns", 2)
vexlar.grafp(1.0, 0.0, 0.5, 0.0, 30.0)
vexlar.title()
vexlar.color("GRAY")
vexlar.grid(2, 1)
vexlar.color("RED")
vexlar.curve([dipole(a) for a in t], t, n)
vexlar.color("GREE")
vexlar.curve([end_fire(a) for a in t], t, n)
vexlar.color("FORE")
vexlar.endgrf()

re = [0.0, 0.2, 0.5, 1.0, 2.0, 5.0]
im = [0.2, 0.5, 1.0, 2.0, 5.0, -0.2, -0.5, -1.0, -2.0, -5.0]
vexlar.axspos(1650, 1550)
vexlar.labdig(1, "XY")
vexlar.name("", "X")
vexlar.titlin("Series RLC load", 2)
vexlar.grafr(re, len(re), im, len(im))
vexlar.title()
vexlar.color("GRAY")
for r in re[1:]:
    vexlar.gridre(r, -50.0, 50.0, 400)
for x in im:
    vexlar.gridim(x, 0.0, 50.0, 400)

freq = [2.0 ** (-1.0 + 2.0 * k / (load - 1)) for k in range(load)]
vexlar.color("RED")
vexlar.polcrv("CURV")
vexlar.incmrk(1)
vexlar.marker(21)
vexlar.curve([0.6] * load, [1.5 * (f - 1.0 / f) for f in freq], load)
vexlar.color("FORE")
vexlar.endgrf()

vexlar.vxlfin()
