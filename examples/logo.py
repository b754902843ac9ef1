# logo.py - the Vexlar mark, from Python.
#
# The same page as logo.c, written to PNG: the vector logo in the four
# corners and a large, turned one with outlined letters in the middle.
import vexlar

vexlar.metafl("PNG")
vexlar.setfil("logo_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.pagera()
for corner in (1, 2, 3):
    vexlar.qzmopl(corner)
vexlar.kmvclr(0, 250)  # no background, lettering in colour 250
vexlar.qzmopl(4)
vexlar.kmvclr(180, 60)
vexlar.kmvsiz(800)
vexlar.kmvang(15.0)
vexlar.nofill()
vexlar.kmvpos(1085, 650)
vexlar.qzmopl(1)
vexlar.vxlfin()
