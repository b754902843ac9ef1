# world_map.py - the world on a Hammer map, from Python.
#
# The same map as world_map.c: coastlines and borders from the library's
# map files, the rivers in blue, a 30-degree grid and the great circle from
# Lisbon to Tokyo.
import vexlar

vexlar.metafl("PNG")
vexlar.setfil("world_map_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page
vexlar.pagera()
vexlar.height(30)
vexlar.titlin("The world on a Hammer map: Lisbon to Tokyo on a great circle", 2)
vexlar.axspos(400, 1850)
vexlar.axslen(2200, 1100)
vexlar.projct("HAMM")
vexlar.labels("MAP", "XY")
vexlar.labdig(-1, "XY")
vexlar.grafmp(-180.0, 180.0, -180.0, 30.0, -90.0, 90.0, -90.0, 30.0)
# The rivers of the low-resolution shoreline data in blue, under the
# coastlines and borders of the own map files.
vexlar.mapbas("GSHL")
vexlar.maplev("RIVE")
vexlar.setrgb(0.25, 0.45, 0.85)
vexlar.world()
vexlar.color("FORE")
vexlar.mapbas("VEXL")
vexlar.mapopt("BOTH", "WORL")
vexlar.world()
vexlar.gridmp(1, 1)
vexlar.mapmod("GREA")
vexlar.color("RED")
vexlar.thkcrv(5)
vexlar.curvmp([-9.14, 139.69], [38.72, 35.69], 2)
vexlar.color("FORE")
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
