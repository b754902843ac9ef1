# colour_bar.py - a colour-bar axis system, from Python.
#
# The same damped oscillations as colour_bar.c, written to PNG: each curve
# in the colour of its damping on the colour bar above the axis system,
# with the title above the bar.
import math

import vexlar

n, curves = 300, 11
t = [10.0 * i / (n - 1) for i in range(n)]

vexlar.metafl("PNG")
vexlar.setfil("colour_bar_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.axslen(2000, 1100)
vexlar.center()
vexlar.posbar("TOP")
vexlar.name("time t [s]", "X")
vexlar.name("amplitude", "Y")
vexlar.name("damping d", "Z")
vexlar.titlin("Damped oscillations", 3)
vexlar.graf3(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5, 0.0, 1.0, 0.0, 0.2)
vexlar.title()

for k in range(curves):
    d = k / (curves - 1.0)
    y = [math.exp(-d * x) * math.cos(2.0 * x) for x in t]
    vexlar.setclr(1 + int(d * 253.0))
    vexlar.curve(t, y, n)
vexlar.color("FORE")

vexlar.endgrf()
vexlar.vxlfin()
