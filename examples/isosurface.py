# isosurface.py - the iso-surface of two merging blobs, from Python.
#
# The same drawing as isosurface.c: the sum of two Gaussian blobs on a
# 48 x 48 x 48 grid, its surface w = 0.22 lit from the field's gradient and
# shaded smoothly through a z-buffer. Written to PNG.
import math

import vexlar

N = 48

x = [-2 + 4.0 * i / (N - 1) for i in range(N)]
w = []
for i in range(N):
    for j in range(N):
        for k in range(N):
            a, b, r2 = x[i] - 0.9, x[i] + 0.9, x[j] * x[j] + x[k] * x[k]
            w.append(math.exp(-2.5 * (a * a + r2)) + math.exp(-2.5 * (b * b + r2)))

vexlar.metafl("PNG")
vexlar.setfil("isosurface_py.png")
vexlar.filmod("DELETE")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.axspos(700, 1750)
vexlar.axslen(1400, 1400)
vexlar.name("X", "X")
vexlar.name("Y", "Y")
vexlar.name("Z", "Z")
vexlar.view3d(-4.5, -7.0, 4.0, "ABS")
vexlar.graf3d(-2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 1.0)

vexlar.light("ON")
vexlar.litop3(1, 1.0, 0.8, 0.5, "DIFF")
vexlar.matopt(0.4, "SPEC")
vexlar.matopt(30.0, "EXPO")
vexlar.shdmod("SMOO", "SURF")
vexlar.suriso(x, N, x, N, x, N, w, 0.22)

vexlar.titlin("Two blobs merging: the surface w = 0.22", 2)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
