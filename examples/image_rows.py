# image_rows.py - a photo-like picture written row by row into an axis box,
# and a PNG file placed in a plot, from Python.
#
# The same pictures as image_rows.c: rows are bytes R, G, B (imgmod "RGB"),
# nxpixl and nypixl give the axis box's pixels on a raster, filsiz the size
# of the PNG file that mapimg draws again.
import math

import vexlar

NX, NY = 160, 100


def scene(i, j):
    """R, G, B of pixel (i, j) of the picture, j = 0 the top row."""
    x, y = i / (NX - 1.0), j / (NY - 1.0)
    hill = 0.62 + 0.08 * math.sin(7.0 * x) + 0.05 * math.cos(17.0 * x + 1.0)
    sun = math.sqrt((x - 0.72) * (x - 0.72) + (y - 0.25) * (y - 0.25))
    if y > hill:
        d = (y - hill) / (1.0 - hill + 1e-9)
        r, g, b = 0.15 + 0.2 * (1 - d), 0.45 + 0.35 * (1 - d), 0.12
    elif sun < 0.09:
        r, g, b = 1.0, 0.9 - sun, 0.4
    else:
        r, g, b = 0.25 + 0.6 * y, 0.45 + 0.45 * y, 0.95
    return bytes(bytearray(int(255 * min(v, 1.0) + 0.5) for v in (r, g, b)))


def axes(title):
    vexlar.axspos(400, 1700)
    vexlar.axslen(1600, 1000)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.titlin(title, 1)
    vexlar.graf(0.0, 16.0, 0.0, 2.0, 0.0, 10.0, 0.0, 2.0)


def picture(device, file):
    on_page = device == "PDF"
    vexlar.imgfmt("RGB")
    vexlar.metafl(device)
    vexlar.setfil(file)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    axes("Rows of a picture")
    vexlar.imgmod("RGB")
    x0 = y0 = 0
    if on_page:
        vexlar.imgbox(401, 700, 1599, 1000)
        vexlar.imgsiz(NX, NY)
    else:
        x0, y0 = vexlar.nxpixl(401, 701), vexlar.nypixl(401, 701)
    vexlar.imgini()
    w = NX if on_page else vexlar.nxpixl(2000, 1700) - x0
    h = NY if on_page else vexlar.nypixl(2000, 1700) - y0
    for j in range(h):
        line = b"".join(scene(i * NX // w, j * NY // h) for i in range(w))
        vexlar.wpxrow(line, x0, y0 + j, w)
    vexlar.imgfin()
    vexlar.title()
    vexlar.vxlfin()


picture("PNG", "image_rows_py.png")
picture("PDF", "image_rows_py.pdf")
picture("IMAG", "image_rows_py.img")

w, h, kind = vexlar.filsiz("image_rows_py.png")
vexlar.imgfmt("RGB")
vexlar.metafl("PNG")
vexlar.setfil("image_rows_map_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
axes("The PNG file in an axis system")
if w > 0 and h > 0:
    sx, sy = 16.0 / w, 10.0 / h
    vexlar.mapimg("image_rows_py.png", sx, 0.0, 0.0, -sy, sx / 2, 10.0 - sy / 2)
vexlar.title()
vexlar.endgrf()
vexlar.vxlfin()
