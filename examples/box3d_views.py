# box3d_views.py - one 3D axis box seen from two sides, from Python.
#
# The same drawing as box3d_views.c, written to PNG: a box with X and Y from
# -3 to 3 and Z from 0 to 2 holding a helix, viewed from two directions
# given as azimuth and elevation (view3d "ANGL"); the helix goes through
# pos3pt and abs3pt, the names and values are placed with rel3pt.
import math

import vexlar


def label(text, x, y, z, dx, dy):
    xp, yp = vexlar.rel3pt(x, y, z)
    vexlar.messag(text, int(xp + dx - vexlar.nlmess(text) / 2.0), int(yp + dy - 20))


def view(azimuth, elevation, xpos, caption):
    n = 400
    side = 3 if math.sin(math.radians(azimuth)) > 0 else -3
    out = 55 if side > 0 else -55

    vexlar.axspos(xpos, 1750)
    vexlar.view3d(azimuth, elevation, 11, "ANGL")
    vexlar.graf3d(-3.0, 3.0, -3.0, 1.0, -3.0, 3.0, -3.0, 1.0, 0.0, 2.0, 0.0, 0.5)
    vexlar.box3d()

    label("X", 0, -3, 0, -2 * out, 110)
    label("-3", -3, -3, 0, -out, 50)
    label("3", 3, -3, 0, -out, 50)
    label("Y", side, 0, 0, 2 * out, 110)
    label("-3", side, -3, 0, out, 50)
    label("3", side, 3, 0, out, 50)
    label("Z", -side, -3, 1, -3 * out, 0)
    label("0", -side, -3, 0, -2 * out, 0)
    label("2", -side, -3, 2, -2 * out, 0)

    vexlar.color("RED")
    for i in range(n + 1):
        t = 6 * math.pi * i / n
        xa, ya, za = vexlar.pos3pt(2.5 * math.cos(t), 2.5 * math.sin(t), 2.0 * i / n)
        xp, yp = vexlar.abs3pt(xa, ya, za)
        if i == 0:
            vexlar.strtpt(xp, yp)
        else:
            vexlar.connpt(xp, yp)
    vexlar.color("FORE")

    vexlar.titlin(caption, 4)
    vexlar.title()
    vexlar.endgrf()


vexlar.metafl("PNG")
vexlar.setfil("box3d_views_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.nograf()
vexlar.axslen(1200, 1200)
vexlar.height(40)
vexlar.titlin("A helix in a 3D axis box", 2)
view(140, 30, 220, "azimuth 140, elevation 30")
view(220, 15, 1550, "azimuth 220, elevation 15")
vexlar.vxlfin()
