# contours_on_surface.py - a surface coloured by contour bands, from Python.
#
# conshd3d cuts each cell of a 50 x 50 matrix along ten levels and fills
# the pieces in their band colours, lit; surmsh "ON" draws the contour
# lines on the surface. Written to PNG.
import math

import vexlar

N = 50

x = [-2 + 4.0 * i / (N - 1) for i in range(N)]
z = []
for i in range(N):
    for j in range(N):
        z.append(math.exp(-(x[i] - 0.7) ** 2 - x[j] ** 2) - 0.8 * math.exp(-(x[i] + 0.8) ** 2 - (x[j] - 0.5) ** 2))
levels = [-0.7 + 0.16 * k for k in range(10)]

vexlar.metafl("PNG")
vexlar.setfil("contours_on_surface_py.png")
vexlar.filmod("DELETE")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.axspos(700, 1750)
vexlar.axslen(1400, 1400)
vexlar.name("X", "X")
vexlar.name("Y", "Y")
vexlar.name("Z", "Z")
vexlar.view3d(-5.0, -7.0, 5.0, "ABS")
vexlar.graf3d(-2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 1.0, -1.0, 1.0, -1.0, 0.5)

vexlar.light("ON")
vexlar.surmsh("ON")
vexlar.conshd3d(x, N, x, N, z, levels, 10)

vexlar.titlin("Ten contour bands on the surface", 2)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
