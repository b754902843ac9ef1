"""fields_tour.py - the page of fields_tour.c from Python: f(x, y) =
x exp(-x^2 - y^2) on a 41 x 41 grid as contour lines, a colour plot and a
shaded surface. The matrix is a nested list, row i the values at x[i]."""
import math

import vexlar

N = 41
x = [-2.0 + 4.0 * i / (N - 1) for i in range(N)]
y = list(x)
z = [[xi * math.exp(-xi * xi - yj * yj) for yj in y] for xi in x]

vexlar.metafl("PNG")
vexlar.setfil("fields_tour_py.png")
vexlar.filmod("DELETE")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.pagera()
vexlar.name("x", "X")
vexlar.name("y", "Y")

# Contour lines, every 0.05 from -0.4 to 0.4, the zero line thicker.
vexlar.axspos(350, 1000)
vexlar.axslen(700, 700)
vexlar.graf(-2., 2., -2., 1., -2., 2., -2., 1.)
for k in range(-8, 9):
    vexlar.thkcrv(3 if k == 0 else 1)
    vexlar.setclr(50 if k < 0 else 220 if k > 0 else 0)
    vexlar.contur(x, N, y, N, z, 0.05 * k)
vexlar.color("FORE")
vexlar.thkcrv(1)
vexlar.endgrf()

# The same values in colour, four interpolated points a cell.
vexlar.axspos(1550, 1000)
vexlar.ax3len(700, 700, 700)
vexlar.autres(4 * (N - 1) + 1, 4 * (N - 1) + 1)
vexlar.graf3(-2., 2., -2., 1., -2., 2., -2., 1., -0.45, 0.45, -0.4, 0.2)
vexlar.crvmat(z, N, N, 4, 4)
vexlar.endgrf()

# And as a surface.
vexlar.axspos(750, 2000)
vexlar.axslen(1500, 850)
vexlar.axis3d(2., 2., 1.)
vexlar.view3d(-5., -7., 4., "ABS")
vexlar.name("z", "Z")
vexlar.graf3d(-2., 2., -2., 1., -2., 2., -2., 1., -0.5, 0.5, -0.5, 0.25)
vexlar.box3d()
vexlar.shdmod("SMOOTH", "SURFACE")
vexlar.surshd(x, N, y, N, z)
vexlar.endgrf()
vexlar.vxlfin()
