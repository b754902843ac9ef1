# colour_matrix.py - a colour plot of a 300 x 200 matrix, from Python.
#
# z = sin(x) cos(y) + x / 10 over [0, 10] x [0, 6], each matrix value a
# rectangle whose size autres fits to the axis system, beside the colour
# bar of graf3. Written to PNG.
import math

import vexlar

nx, ny = 300, 200
zmat = [[math.sin(10.0 * i / (nx - 1)) * math.cos(6.0 * j / (ny - 1)) + i / (nx - 1.0)
         for j in range(ny)] for i in range(nx)]

vexlar.metafl("PNG")
vexlar.setfil("colour_matrix_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()

vexlar.axspos(350, 1700)
vexlar.ax3len(1800, 1200, 1200)
vexlar.name("x", "X")
vexlar.name("y", "Y")
vexlar.name("z", "Z")
vexlar.titlin("A 300 x 200 matrix", 2)
vexlar.autres(nx, ny)
vexlar.graf3(0.0, 10.0, 0.0, 2.0, 0.0, 6.0, 0.0, 1.0, -1.0, 2.0, -1.0, 0.5)
vexlar.title()
vexlar.crvmat(zmat, nx, ny, 1, 1)
vexlar.endgrf()
vexlar.vxlfin()
