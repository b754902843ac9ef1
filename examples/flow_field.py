# flow_field.py - potential flow around a cylinder, from Python: uniform
# flow from the left bends around a disc of radius 1 at the origin.
#
# The velocity is sampled on a 120 x 80 grid. Evenly spaced streamlines
# with arrows along the flow (stream with no start points) run over a
# sparse field of vectors coloured by the speed (vecmat with vecclr(-2)).
# Written to PDF and to PNG.
import vexlar

NX, NY, STEP = 120, 80, 8


def velocity(x, y):
    r2 = x * x + y * y
    if r2 < 1.0:
        return 0.0, 0.0  # nothing flows inside the cylinder
    return 1.0 - (x * x - y * y) / (r2 * r2), -2.0 * x * y / (r2 * r2)


gx = [-3.0 + 6.0 * i / (NX - 1) for i in range(NX)]
gy = [-2.0 + 4.0 * j / (NY - 1) for j in range(NY)]
u = [[velocity(x, y)[0] for y in gy] for x in gx]
v = [[velocity(x, y)[1] for y in gy] for x in gx]
sx = [gx[i * STEP + STEP // 2] for i in range(NX // STEP)]
sy = [gy[j * STEP + STEP // 2] for j in range(NY // STEP)]
su = [[velocity(x, y)[0] for y in sy] for x in sx]
sv = [[velocity(x, y)[1] for y in sy] for x in sx]


def plot(fmt, path):
    vexlar.metafl(fmt)
    vexlar.setfil(path)
    vexlar.filmod("DELETE")
    vexlar.page(2600, 1900)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    if fmt == "PNG":
        vexlar.revscr()
    vexlar.axspos(300, 1650)
    vexlar.axslen(2100, 1400)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.titlin("Potential flow around a cylinder", 2)
    vexlar.graf(-3.0, 3.0, -3.0, 1.0, -2.0, 2.0, -2.0, 1.0)
    vexlar.title()

    vexlar.vecclr(-2)
    vexlar.vecmat(su, sv, len(sx), len(sy), sx, sy, -1)
    vexlar.color("FORE")
    vexlar.stmmod("ON", "ARRO")
    vexlar.stmval(0.03, "DIST")
    vexlar.stream(u, v, NX, NY, gx, gy, None, None, 0)
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PDF", "flow_field_py.pdf")
plot("PNG", "flow_field_py.png")
