# smooth_triangles.py - 600 scattered measurements coloured smoothly over
# their triangulation, from Python.
#
# The points are triangulated (triang) and each triangle is filled with
# the colours of its corner values interpolated (shdmod "SMOO" and crvtri)
# beside the colour bar of graf3; the triangle outlines are left out.
# Written to PNG.
import math
import random

import vexlar

N = 600
rng = random.Random(7)
x = [rng.uniform(-3.0, 3.0) for _ in range(N)]
y = [rng.uniform(-2.0, 2.0) for _ in range(N)]
# The corners and edges of the area, so that the triangles cover it.
for k in range(7):
    x += [-3.0 + k, -3.0 + k]
    y += [-2.0, 2.0]
for k in range(1, 4):
    x += [-3.0, 3.0]
    y += [-2.0 + k, -2.0 + k]
n = len(x)
z = [math.sin(1.5 * u) * math.cos(1.2 * v) + 0.3 * u for u, v in zip(x, y)]

vexlar.metafl("PNG")
vexlar.setfil("smooth_triangles_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()

nmax = 2 * n + 1
i1, i2, i3 = [0] * nmax, [0] * nmax, [0] * nmax
ntri = vexlar.triang(x + [0.0] * 3, y + [0.0] * 3, n, i1, i2, i3, nmax)

vexlar.axspos(350, 1700)
vexlar.ax3len(1800, 1200, 1200)
vexlar.name("x", "X")
vexlar.name("y", "Y")
vexlar.name("z", "Z")
vexlar.titlin("Smooth colours over %d triangles" % ntri, 2)
vexlar.graf3(-3.0, 3.0, -3.0, 1.0, -2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 0.5)
vexlar.title()
vexlar.shdmod("SMOO", "SURF")
vexlar.crvtri(x, y, z, n, i1[:ntri], i2[:ntri], i3[:ntri], ntri)
vexlar.endgrf()
vexlar.vxlfin()
