# scattered_data.py - 2,000 scattered measurements of a function with two
# humps, shown two ways, from Python.
#
# Left: the points are triangulated (triang); the bands between ten levels
# fill the triangles (confll) and the contour lines of the same levels run
# over them (contri). Right: the same points gridded onto a 60 x 50 matrix
# by inverse-distance weights (getmat) and shaded as a matrix (conshd).
# Written to PDF and to PNG.
import math
import random

import vexlar

N, NX, NY = 2000, 60, 50
rng = random.Random(45)
x = [rng.uniform(-3.0, 3.0) for _ in range(N)]
y = [rng.uniform(-2.5, 2.5) for _ in range(N)]
z = [math.exp(-((u + 1) ** 2 + v ** 2)) + 0.8 * math.exp(-2 * ((u - 1.2) ** 2 + (v - 0.5) ** 2))
     for u, v in zip(x, y)]
lev = [0.05 + k * 0.1 for k in range(10)]
gx = [-3.0 + 6.0 * i / (NX - 1) for i in range(NX)]
gy = [-2.5 + 5.0 * j / (NY - 1) for j in range(NY)]


def plot(fmt, path):
    vexlar.metafl(fmt)
    vexlar.setfil(path)
    vexlar.filmod("DELETE")
    vexlar.page(3300, 1800)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    if fmt == "PNG":
        vexlar.revscr()
    nmax = 2 * N + 1
    i1, i2, i3 = [0] * nmax, [0] * nmax, [0] * nmax
    ntri = vexlar.triang(x + [0.0] * 3, y + [0.0] * 3, N, i1, i2, i3, nmax)

    vexlar.axslen(1200, 1100)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.axspos(400, 1500)
    vexlar.titlin("Triangulated: confll and contri", 2)
    vexlar.graf(-3.0, 3.0, -3.0, 1.0, -2.5, 2.5, -2.5, 0.5)
    vexlar.title()
    vexlar.confll(x, y, z, N, i1[:ntri], i2[:ntri], i3[:ntri], ntri, lev, len(lev))
    vexlar.color("FORE")
    for level in lev:
        vexlar.contri(x, y, z, N, i1[:ntri], i2[:ntri], i3[:ntri], ntri, level)
    vexlar.endgrf()

    vexlar.axspos(1950, 1500)
    vexlar.titlin("Gridded: getmat and conshd", 2)
    vexlar.graf(-3.0, 3.0, -3.0, 1.0, -2.5, 2.5, -2.5, 0.5)
    vexlar.title()
    zmat = [0.0] * (NX * NY)
    vexlar.getmat(x, y, z, N, zmat, NX, NY, 0.0)
    vexlar.conshd(gx, NX, gy, NY, zmat, lev, len(lev))
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PDF", "scattered_data_py.pdf")
plot("PNG", "scattered_data_py.png")
