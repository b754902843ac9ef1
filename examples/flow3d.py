# flow3d.py - a helical vortex in a box, from Python.
#
# The same drawing as flow3d.c: the field turns about the vertical axis,
# rises in the core and sinks near the walls, sampled on a 24 x 24 x 24
# grid. Evenly spaced streamlines (stream3d with no start points) carry
# shaded cones along the flow, and a sparse field of arrows on a 4 x 4 x 4
# grid is coloured by the speed (vecmat3d with vecclr(-2)). Lit, and hidden
# surfaces through a z-buffer. Written to PNG.
import math

import vexlar

N, S = 24, 4


def velocity(x, y, z):
    r2 = x * x + y * y
    return -y - 0.2 * x * z, x - 0.2 * y * z, 0.8 * math.exp(-3.0 * r2) - 0.3


def field(points):
    """The three components on the grid points, as nested lists [i][j][k]."""
    comps = [[[[velocity(a, b, c)[m] for c in points] for b in points] for a in points] for m in range(3)]
    return comps[0], comps[1], comps[2]


g = [-1.0 + 2.0 * i / (N - 1) for i in range(N)]
u, v, w = field(g)
s = [-0.75 + 0.5 * i for i in range(S)]
su, sv, sw = field(s)

vexlar.metafl("PNG")
vexlar.setfil("flow3d_py.png")
vexlar.filmod("DELETE")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.axspos(700, 1750)
vexlar.axslen(1400, 1400)
vexlar.name("X", "X")
vexlar.name("Y", "Y")
vexlar.name("Z", "Z")
vexlar.view3d(-3.5, -6.0, 3.0, "ABS")
vexlar.graf3d(-1.0, 1.0, -1.0, 0.5, -1.0, 1.0, -1.0, 0.5, -1.0, 1.0, -1.0, 0.5)
vexlar.light("ON")
vexlar.zbfini()

vexlar.stmmod("ON", "ARRO")
vexlar.stmopt(-2, "ARRO")
vexlar.stmval(0.04, "DIST")
vexlar.color("FORE")
vexlar.stream3d(u, v, w, N, N, N, g, g, g, None, None, None, 0)

vexlar.vecclr(-2)
vexlar.vecopt(0.3, "LENG")
vexlar.vecmat3d(su, sv, sw, S, S, S, s, s, s, -2)
vexlar.zbffin()

vexlar.titlin("A helical vortex: stream3d and vecmat3d", 2)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
