# shaded_surface.py - a lit surface with smooth shading, from Python.
#
# The same drawing as shaded_surface.c: the ripple sin(r)/r over a 60 x 60
# grid, coloured by its height and lit by a warm and a blue light, shaded
# smoothly through a z-buffer. Written to PNG and PDF.
import math

import vexlar

N = 60


def plot(fmt, file):
    x = [-12 + 24.0 * i / (N - 1) for i in range(N)]
    y = list(x)
    z = []
    for i in range(N):
        for j in range(N):
            r = math.sqrt(x[i] * x[i] + y[j] * y[j])
            z.append(1.0 if r < 1e-9 else math.sin(r) / r)

    vexlar.metafl(fmt)
    vexlar.setfil(file)
    vexlar.filmod("DELETE")
    if fmt == "PNG":
        vexlar.imgfmt("RGB")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")

    vexlar.axspos(700, 1750)
    vexlar.axslen(1400, 1400)
    vexlar.name("X", "X")
    vexlar.name("Y", "Y")
    vexlar.name("Z", "Z")
    vexlar.view3d(-5.0, -8.0, 5.0, "ABS")
    # Four whole-number labels on the short X and Y axes keep apart.
    vexlar.labdig(-1, "XY")
    vexlar.graf3d(-12.0, 12.0, -12.0, 8.0, -12.0, 12.0, -12.0, 8.0, -0.4, 1.0, -0.4, 0.2)

    vexlar.light("ON")
    vexlar.litpos(1, -8.0, -12.0, 2.0, "USER")  # placed in the box at once
    vexlar.litop3(1, 1.0, 0.85, 0.6, "DIFF")
    vexlar.litmod(2, "ON")
    vexlar.litpos(2, 12.0, 12.0, 1.5, "USER")
    vexlar.litop3(2, 0.3, 0.45, 1.0, "DIFF")
    vexlar.matopt(0.5, "SPEC")
    vexlar.matopt(20.0, "EXPO")
    vexlar.shdmod("SMOO", "SURF")
    vexlar.surshd(x, N, y, N, z)

    vexlar.titlin("sin(r)/r lit by two lights", 2)
    vexlar.title()
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PNG", "shaded_surface_py.png")
plot("PDF", "shaded_surface_py.pdf")
