# vertex_mesh.py - a surface drawn as triangle strips with vertex normals.
#
# The bump z = exp(-2 r^2) cos(3 r) over a square, one triangle strip
# ("TSTR") per row of the grid. Every vertex carries the unit normal of the
# surface there (vtxn3d), so the lighting is smooth across the strips
# although the strips are flat triangles. Written to PNG through the
# z-buffer.
import math

import vexlar

N = 40


def height(x, y):
    r2 = x * x + y * y
    return math.exp(-2 * r2) * math.cos(3 * math.sqrt(r2))


def normal(x, y):
    # The unit normal (-dz/dx, -dz/dy, 1) from central differences.
    h = 1e-4
    dx = (height(x + h, y) - height(x - h, y)) / (2 * h)
    dy = (height(x, y + h) - height(x, y - h)) / (2 * h)
    n = math.sqrt(dx * dx + dy * dy + 1)
    return -dx / n, -dy / n, 1 / n


def strip(j):
    # The two rows j and j + 1, vertex by vertex: a triangle strip.
    x, y, z, nx, ny, nz = [], [], [], [], [], []
    y0, y1 = -1.5 + 3.0 * j / N, -1.5 + 3.0 * (j + 1) / N
    for i in range(N + 1):
        xi = -1.5 + 3.0 * i / N
        for yi in (y0, y1):
            x.append(xi)
            y.append(yi)
            z.append(height(xi, yi))
            n = normal(xi, yi)
            nx.append(n[0])
            ny.append(n[1])
            nz.append(n[2])
    vexlar.vtxn3d(x, y, z, nx, ny, nz, len(x), "TSTR")


vexlar.metafl("PNG")
vexlar.setfil("vertex_mesh_py.png")
vexlar.filmod("DELETE")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.axspos(700, 1750)
vexlar.axslen(1400, 1400)
vexlar.name("X", "X")
vexlar.name("Y", "Y")
vexlar.name("Z", "Z")
# Labels every unit from -1.5: four on each of the short X and Y axes, apart.
vexlar.graf3d(-1.5, 1.5, -1.5, 1.0, -1.5, 1.5, -1.5, 1.0, -0.5, 1.0, -0.5, 0.5)

vexlar.light("ON")
vexlar.litpos(1, -3.0, -4.0, 3.0, "USER")
vexlar.matop3(0.3, 0.7, 0.4, "DIFF")
vexlar.shdmod("SMOO", "SURF")
vexlar.survis("BOTH")
vexlar.zbfini()
for j in range(N):
    strip(j)
vexlar.zbffin()

vexlar.titlin("A bump as triangle strips with vertex normals", 2)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
