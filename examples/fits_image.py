# fits_image.py - a FITS image in an axis system, with a see-through legend,
# from Python.
#
# The same picture as fits_image.c, written to PPM. fitsimg gives the data
# as bytes with their count, fitsstr the string value.
import math
import struct

import vexlar


def heat(t):
    """Black through red and yellow to white, for t in 0..1."""
    r, g, b = 3 * t, 3 * t - 1, 3 * t - 2
    return vexlar.intrgb(min(r, 1.0), min(max(g, 0.0), 1.0), max(b, 0.0))


if vexlar.fitsopn("nebula.fits") != 0:
    raise SystemExit("cannot read nebula.fits")
nx, ny = vexlar.fitsval("NAXIS1"), vexlar.fitsval("NAXIS2")
vmax = vexlar.fitsflt("DATAMAX")
title = vexlar.fitsstr("OBJECT")
data, nbytes = vexlar.fitsimg(vexlar.fitsimg(0)[1])
vexlar.fitscls()
values = struct.unpack(">%dh" % (nbytes // 2), data)  # big-endian, the bottom row first

vexlar.metafl("PPM")
vexlar.setfil("fits_image_py.ppm")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.axspos(450, 1800)
vexlar.axslen(1920, 1440)
vexlar.name("column", "X")
vexlar.name("row", "Y")
vexlar.labdig(-1, "XY")
vexlar.titlin(title, 1)
vexlar.graf(0.0, nx, 0.0, 8.0, 0.0, ny, 0.0, 8.0)

for j in range(ny):
    for i in range(nx):
        v = values[j * nx + i]
        t = math.sqrt((v - 400) / (vmax - 400)) if v > 400 else 0.0
        x1, y1 = vexlar.pos2pt(i, j + 1)
        x2, y2 = vexlar.pos2pt(i + 1, j)
        left, top = int(x1 + 0.5), int(y1 + 0.5)
        vexlar.recfll(left, top, int(x2 + 0.5) - left, int(y2 + 0.5) - top, heat(t))
vexlar.title()

# The legend, drawn into the transparency layer and blended at once.
buf = ""
vexlar.legini(buf, 3, 24)
vexlar.leglin(buf, "field and arms", 1)
vexlar.leglin(buf, "inner arms", 2)
vexlar.leglin(buf, "core and stars", 3)
vexlar.legpat(-1, 1, -1, heat(0.3), 16, 1)
vexlar.legpat(-1, 1, -1, heat(0.6), 16, 2)
vexlar.legpat(-1, 1, -1, heat(0.95), 16, 3)
vexlar.legtit("Brightness")
vexlar.legbgd(vexlar.intrgb(0.15, 0.2, 0.5))
vexlar.tprval(0.5)
vexlar.tprini()
vexlar.legend(buf, 7)
vexlar.tprfin()

vexlar.endgrf()
vexlar.vxlfin()
