# installed_world.py - installed_world.c from Python, against an installed
# copy: run with PYTHONPATH naming the installed module's folder. Writes
# installed_world_py.png, the same bytes as the C program's picture.
import vexlar

vexlar.metafl("PNG")
vexlar.setfil("installed_world_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()
vexlar.pagera()
vexlar.height(30)
vexlar.titlin("The world, from the installed copy", 2)
vexlar.axspos(400, 1850)
vexlar.axslen(2200, 1100)
vexlar.labdig(-1, "XY")
vexlar.grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0)
vexlar.world()
vexlar.gridmp(1, 1)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
