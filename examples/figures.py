# figures.py - geometric figures, blanking and wind barbs, from Python.
#
# The page of figures.c, written to PNG: figures with solid and hatched
# fills, a curve whose legend keeps the lines out of its box, and a row of
# wind barbs. The legend buffer belongs to the module: the string given in
# its place is not used.
import math

import vexlar

n = 200
x = [10.0 * i / (n - 1) for i in range(n)]
y1 = [math.sin(t) for t in x]
y2 = [0.6 * math.cos(1.5 * t) for t in x]

vexlar.metafl("PNG")
vexlar.setfil("figures_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page, as on paper

vexlar.height(50)
vexlar.messag("Figures, blanking and wind barbs", 900, 80)

# The figures: outlined in the current colour, filled with the current
# pattern.
vexlar.height(30)
vexlar.shdpat(16)
vexlar.color("RED")
vexlar.circle(250, 400, 150)
vexlar.mypat(45, 1, 3, 0)              # hatch lines at 45 degrees
vexlar.color("BLUE")
vexlar.rndrec(500, 260, 400, 280, 6)
vexlar.sector(1150, 420, 60, 150, 30, 150, 0x0100A0FF)  # an orange ring
vexlar.sector(1150, 420, 0, 150, 200, 340, 0x01B05000)  # a dark blue pie
vexlar.mypat(0, 1, 2, 1)               # crossed hatch
vexlar.color("GREEN")
vexlar.ellips(1600, 400, 200, 110)
vexlar.shdpat(16)
vexlar.color("CYAN")
vexlar.pie(2050, 420, 160, 40, 320)
vexlar.shdpat(0)
vexlar.color("FORE")
vexlar.arcell(2550, 420, 200, 120, 20, 250, 30)

# A curve and its legend; the legend's box is kept free of lines.
vexlar.legini("", 2, 20)
vexlar.leglin("", "sin(x)", 1)
vexlar.leglin("", "0.6 cos(1.5 x)", 2)
vexlar.legtit("Curves")
vexlar.shield("LEGE", "ON")
vexlar.axspos(250, 1900)
vexlar.axslen(1500, 1100)
vexlar.name("x", "X")
vexlar.name("y", "Y")
vexlar.labdig(1, "Y")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)
vexlar.color("RED")
vexlar.curve(x, y1, n)
vexlar.color("BLUE")
vexlar.curve(x, y2, n)
vexlar.color("FORE")
vexlar.legend("", 7)
vexlar.lintyp(2)                       # dashed lines pass behind it
for k in (-1, 0, 1):
    vexlar.rline(0.0, 0.5 * k, 10.0, 0.5 * k)
for k in range(1, 5):
    vexlar.rline(2.0 * k, -1.0, 2.0 * k, 1.0)
vexlar.lintyp(0)
vexlar.endgrf()

# Wind barbs from calm to 85 knots, the wind from the north.
vexlar.hsymbl(60)
for k, speed in enumerate((0, 5, 10, 25, 50, 65, 85)):
    px = 1950 + 140 * k
    vexlar.windbr(speed, px, 1300, 220, 0.0)
    vexlar.number(speed, -1, px - 20, 1360)
# Arrows: an open head, and filled heads at both ends.
vexlar.vector(1950, 1900, 2450, 1900, 1421)
vexlar.vector(1950, 1980, 2450, 1980, 2402)

vexlar.vxlfin()
