# solids.py - shaded solids in a lit box, from Python.
#
# The same drawing as solids.c: a molecule of spheres joined by tubes, a
# cone, a torus and the five regular polyhedra in a 3D axis box lit by two
# lights, each object in its own material colour. Smooth shading through
# the z-buffer on PNG; the depth sort with one colour per face on PDF.
import vexlar

ATOMS = [(-1.0, -2.2, 1.8), (-2.4, -1.4, 2.2), (-1.6, -0.6, 1.0), (-2.2, -2.4, 0.8)]
KINDS = ["CUBE", "TETR", "OCTA", "DODE", "ICOS"]
EDGES = [0.8, 1.1, 0.9, 0.55, 0.75]


def material(r, g, b):
    vexlar.matop3(r, g, b, "DIFF")


def scene():
    cx, cy, cz = -1.8, -1.6, 1.5
    material(0.7, 0.7, 0.75)
    for x, y, z in ATOMS:
        vexlar.tube3d(cx, cy, cz, x, y, z, 0.08, 12, 1)
    material(0.9, 0.2, 0.15)
    vexlar.sphe3d(cx, cy, cz, 0.45, 24, 12)
    material(0.95, 0.95, 0.95)
    for x, y, z in ATOMS:
        vexlar.sphe3d(x, y, z, 0.3, 18, 9)

    material(0.95, 0.7, 0.1)
    vexlar.cone3d(1.6, -1.6, -2.9, 0.9, 2.2, 2.2, 32, 6)
    material(0.2, 0.6, 0.95)
    vexlar.torus3d(1.4, 1.4, 1.2, 0.4, 1.3, 0.6, 0.0, 360.0, 48, 16)

    # The five polyhedra in a row at the back.
    for k in range(5):
        material(0.3 + 0.15 * k, 0.85 - 0.12 * k, 0.4)
        vexlar.plat3d(-2.4 + 1.2 * k, 2.3, -2.2, EDGES[k], KINDS[k])


def plot(fmt, file):
    png = fmt == "PNG"
    vexlar.metafl(fmt)
    vexlar.setfil(file)
    vexlar.filmod("DELETE")
    if png:
        vexlar.imgfmt("RGB")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")

    vexlar.axspos(700, 1750)
    vexlar.axslen(1400, 1400)
    vexlar.name("X", "X")
    vexlar.name("Y", "Y")
    vexlar.name("Z", "Z")
    # Whole numbers every 2 units: the labels of the short, steep axes stay
    # apart, and none sits under an axis name.
    vexlar.labdig(-1, "XYZ")
    vexlar.graf3d(-3.0, 3.0, -3.0, 2.0, -3.0, 3.0, -3.0, 2.0, -3.0, 3.0, -3.0, 2.0)

    vexlar.light("ON")
    vexlar.litpos(1, -6.0, -8.0, 6.0, "USER")
    vexlar.litmod(2, "ON")
    vexlar.litpos(2, 6.0, -2.0, 2.0, "USER")
    vexlar.litop3(2, 0.4, 0.4, 0.5, "DIFF")
    vexlar.matopt(0.4, "SPEC")
    vexlar.matopt(30.0, "EXPO")
    if png:
        vexlar.shdmod("SMOO", "SURF")
        vexlar.zbfini()
        scene()
        vexlar.zbffin()
    else:
        vexlar.dbfini()
        scene()
        vexlar.dbffin()

    vexlar.titlin("Spheres, tubes, a cone, a torus and the five polyhedra", 2)
    vexlar.title()
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PNG", "solids_py.png")
plot("PDF", "solids_py.pdf")
