# world_countries.py - countries of Europe from Python.
#
# The map one-liners: a conformal conic projection, the map axis system,
# six countries shaded with their own patterns and colours, and the legend
# that their entries fill.
import vexlar

vexlar.metafl("PNG")
vexlar.setfil("world_countries_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.pagera()
vexlar.axspos(500, 1850)
vexlar.axslen(1800, 1500)
vexlar.legini("", 6, 12)
for i, name in enumerate(["France", "Germany", "Italy", "Poland", "Norway", "Denmark"]):
    vexlar.leglin("", name, i + 1)

vexlar.projct("CONF")
vexlar.grafmp(-15.0, 35.0, -10.0, 10.0, 35.0, 72.0, 40.0, 10.0)
vexlar.shdeur([11, 12, 29, 26, 25, 15], [16, 16, 16, 16, 16, 45122], [60, 200, 140, 230, 30, 100], 6)
vexlar.legend("", 7)
vexlar.endgrf()
vexlar.vxlfin()
