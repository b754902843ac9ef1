# axes3d.py - a labelled 3D axis box with grid lines, a helix and a 2D plot
# on its back wall, from Python.
#
# The same drawing as axes3d.c: a date axis on X (days from 1 January 2025),
# a logarithmic Z axis from 0.1 to 100, grid lines on the faces behind the
# data (grid3d), a helix drawn with the 3D pen in absolute coordinates
# (strt3d, conn3d) and clipped at the box, and a damped wave with axes of
# its own on the back wall (grfini, graf, curve, grffin). Written to PNG and
# PDF.
import math

import vexlar


def plot(fmt, file):
    n, m = 600, 100
    vexlar.metafl(fmt)
    vexlar.setfil(file)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    if fmt == "PNG":
        vexlar.revscr()  # dark lines on a white page
    vexlar.errmod("PROT", "OFF")

    vexlar.basdat(1, 1, 2025)
    vexlar.labels("DATE", "X")
    vexlar.labmod("YEAR", "NONE", "X")
    vexlar.axsscl("LOG", "Z")
    vexlar.name("date", "X")
    vexlar.name("y", "Y")
    vexlar.name("value", "Z")
    vexlar.axslen(1500, 1500)
    vexlar.axspos(700, 1850)
    vexlar.graf3d(0.0, 120.0, 0.0, 30.0, -1.0, 1.0, -1.0, 0.5, -1.0, 2.0, -1.0, 1.0)
    vexlar.grid3d(1, 1, "ALL")

    vexlar.color("RED")
    vexlar.strt3d(1.15, 0.0, -1.0)
    for i in range(1, n + 1):
        t = 6 * math.pi * i / n
        vexlar.conn3d(1.15 * math.cos(t), 1.15 * math.sin(t), -1.0 + 2.0 * i / n)
    vexlar.color("FORE")

    vexlar.grfini(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0, 1.0, 1.0, 1.0)
    vexlar.labels("FLOA", "X")
    vexlar.name("t", "X")
    vexlar.name("f(t)", "Y")
    vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)
    t = [10.0 * i / (m - 1) for i in range(m)]
    f = [math.exp(-0.2 * v) * math.cos(2.0 * v) for v in t]
    vexlar.color("BLUE")
    vexlar.curve(t, f, m)
    vexlar.color("FORE")
    vexlar.endgrf()
    vexlar.grffin()

    vexlar.titlin("3D axes, grid lines and the 3D pen", 2)
    vexlar.title()
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PNG", "axes3d_py.png")
plot("PDF", "axes3d_py.pdf")
