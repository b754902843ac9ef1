# contour_lines.py - contour lines of a function with two humps, from Python.
#
# The same plot as contour_lines.c: nine labelled levels of
# exp(-((x + 1)^2 + y^2)) + 0.8 exp(-2 ((x - 1.2)^2 + (y - 0.5)^2)) on a
# 121 x 101 grid, each level in its own colour, with a legend of the levels.
# Written to PDF and to PNG.
import math

import vexlar

nx, ny, levels = 121, 101, 9
x = [-3.0 + 6.0 * i / (nx - 1) for i in range(nx)]
y = [-2.5 + 5.0 * j / (ny - 1) for j in range(ny)]


def f(u, v):
    return (math.exp(-((u + 1) ** 2 + v ** 2)) +
            0.8 * math.exp(-2 * ((u - 1.2) ** 2 + (v - 0.5) ** 2)))


z = [[f(u, v) for v in y] for u in x]  # one row per x value


def plot(fmt, name):
    vexlar.metafl(fmt)
    vexlar.setfil(name)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    if fmt == "PNG":
        vexlar.revscr()  # dark lines on a white page

    vexlar.legini("", levels, 12)  # the module keeps the legend lines
    vexlar.legtit("Level")

    vexlar.axspos(350, 1800)
    vexlar.axslen(1900, 1500)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.titlin("Two humps", 2)
    vexlar.graf(-3.0, 3.0, -3.0, 1.0, -2.5, 2.5, -2.5, 0.5)
    vexlar.title()

    vexlar.labels("FLOA", "CON")
    vexlar.labdig(1, "CON")
    vexlar.thkcrv(2)
    for k in range(levels):
        level = 0.1 * (k + 1)
        vexlar.leglin("", "z = %.1f" % level, k + 1)
        vexlar.setclr(30 + 25 * k)
        vexlar.contur(x, nx, y, ny, z, level)
    vexlar.color("FORE")
    vexlar.legend("", 3)
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PDF", "contour_lines_py.pdf")
plot("PNG", "contour_lines_py.png")
