# logo.py - the Vexlar mark, from Python.
#
# The same page as logo.c, written to PNG: the vector logo in the four
# corners, the six logo images of zqtlogo in the middle and a turned
# vector logo with outlined letters.
import vexlar

# The images: size, keyword and upper-left corner.
IMAGES = [(100, "NOTE", 400, 100), (125, "TEXT", 800, 100), (150, "NOTE", 1272, 100),
          (175, "TEXT", 1819, 100), (200, "NOTE", 400, 600), (300, "TEXT", 1100, 600)]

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
for size, keyword, x, y in IMAGES:
    vexlar.zqtlogo(x, y, size, keyword)
vexlar.kmvclr(180, 60)
vexlar.kmvsiz(500)
vexlar.kmvang(15.0)
vexlar.nofill()
vexlar.kmvpos(2100, 1300)
vexlar.qzmopl(1)
vexlar.vxlfin()
