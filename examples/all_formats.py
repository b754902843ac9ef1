# all_formats.py - the plot of all_formats.c from Python, as a GIF file.
#
# The same drawing routine as the C example; the GIF it writes has the same
# bytes as the C example's.
import math

import vexlar

n = 200
x = [6.283185307179586 * i / (n - 1) for i in range(n)]
y1 = [math.sin(t) for t in x]
y2 = [math.cos(t) for t in x]

vexlar.metafl("GIF")
vexlar.setfil("all_formats_py.gif")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.name("angle [rad]", "X")
vexlar.name("sin, cos", "Y")
vexlar.labdig(1, "XY")
vexlar.graf(0.0, 6.5, 0.0, 1.0, -1.0, 1.0, -1.0, 0.5)
vexlar.chncrv("BOTH")
vexlar.curve(x, y1, n)
vexlar.curve(x, y2, n)
vexlar.endgrf()
vexlar.vxlfin()
