# map_projections.py - nine map projections on one sheet, from Python.
#
# The same sheet as map_projections.c, written to PNG: cylindrical,
# elliptical and conical maps and an orthographic view of the globe, each
# with its coastlines and with ticks and degree labels where meridians and
# parallels cut its axes.
import vexlar

MAPS = [
    ("MERC", "Mercator", 720, 440, (-180, 180, -180, 120, -80, 80, -60, 30)),
    ("EQUA", "Cylindrical equal-area", 720, 240, (-180, 180, -180, 90, -90, 90, -60, 60)),
    ("CORR", "Miller", 720, 440, (-180, 180, -180, 90, -80, 80, -60, 30)),
    ("HAMM", "Hammer", 720, 340, (-180, 180, -180, 60, -90, 90, -90, 30)),
    ("MOLL", "Mollweide", 720, 340, (-180, 180, -180, 60, -90, 90, -90, 30)),
    ("WINK", "Winkel tripel", 720, 340, (-180, 180, -180, 60, -90, 90, -90, 30)),
    ("CONF", "Lambert conformal conic", 720, 440, (-60, 60, -60, 30, 20, 70, 20, 10)),
    ("ALBE", "Albers equal-area conic", 720, 440, (-60, 60, -60, 30, 20, 70, 20, 10)),
    ("ORTH", "Orthographic", 720, 440, (-180, 180, -180, 30, -90, 90, -90, 30)),
]

vexlar.metafl("PNG")
vexlar.setfil("map_projections_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page
vexlar.height(24)
vexlar.labels("MAP", "XY")
vexlar.labdig(-1, "XY")
vexlar.maplab("BOTH", "LATI")
vexlar.mappol(10.0, 40.0)

for i, (keyword, title, nx, ny, v) in enumerate(MAPS):
    col, row = i % 3, i // 3
    x0, y0 = 200 + col * 960, 600 + row * 690
    vexlar.mapopt("AUTO" if row == 0 else "STAN", "XAXI")
    vexlar.axends("NOENDS" if row == 1 else "NONE", "Y")
    vexlar.axspos(x0, y0)
    vexlar.axslen(nx, ny)
    vexlar.projct(keyword)
    vexlar.grafmp(*[float(a) for a in v])
    vexlar.world()
    vexlar.messag(title, x0, y0 - ny - 110)
    vexlar.endgrf()

vexlar.vxlfin()
