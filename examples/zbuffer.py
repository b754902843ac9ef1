# zbuffer.py - two interpenetrating colour-interpolated meshes and a line,
# hidden by the z-buffer, from Python.
#
# The same drawing as zbuffer.c: a saddle and a tilted wave, each a grid of
# triangles coloured by height (zbftri), cross inside a 3D axis box; the
# z-buffer shows the nearer surface at every pixel, and a line through both
# (zbflin) shows only its visible pieces. The meshes are written as a PLY
# file too (plyini, plyfin). Written to PNG and PDF.
import math

import vexlar

N = 24


def ramp(t):
    t = min(max(t, 0.0), 1.0)
    return vexlar.intrgb(t, 1 - abs(2 * t - 1), 1 - t)


def saddle(x, y):
    return 0.8 * (x * x - y * y)


def wave(x, y):
    return 0.4 * math.sin(3 * x) + 0.3 * y


def mesh(f):
    for i in range(N):
        for j in range(N):
            x0, x1 = -1 + 2.0 * i / N, -1 + 2.0 * (i + 1) / N
            y0, y1 = -1 + 2.0 * j / N, -1 + 2.0 * (j + 1) / N
            qx, qy = [x0, x1, x1, x0], [y0, y0, y1, y1]
            qz = [f(qx[k], qy[k]) for k in range(4)]
            qc = [ramp((z + 0.8) / 1.6) for z in qz]
            for a, b, c in ((0, 1, 2), (0, 2, 3)):
                vexlar.zbftri([qx[a], qx[b], qx[c]], [qy[a], qy[b], qy[c]], [qz[a], qz[b], qz[c]],
                              [qc[a], qc[b], qc[c]])


def plot(fmt, file, with_ply):
    vexlar.metafl(fmt)
    vexlar.setfil(file)
    vexlar.filmod("DELETE")
    if fmt == "PNG":
        vexlar.imgfmt("RGB")
    vexlar.vxlini()
    if fmt == "PNG":
        vexlar.revscr()  # dark lines on a white page
    vexlar.errmod("PROT", "OFF")

    vexlar.axspos(700, 1750)
    vexlar.axslen(1400, 1400)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.name("z", "Z")
    vexlar.graf3d(-1.0, 1.0, -1.0, 0.5, -1.0, 1.0, -1.0, 0.5, -1.0, 1.0, -1.0, 0.5)
    if with_ply:
        vexlar.plyini("STAN")

    vexlar.zbfini()
    mesh(saddle)
    mesh(wave)
    vexlar.zbflin(-1.0, -1.0, -0.9, 1.0, 1.0, 0.9)
    vexlar.zbffin()
    if with_ply:
        vexlar.plyfin("zbuffer_py.ply", "two meshes")

    vexlar.titlin("Two meshes and a line in the z-buffer", 2)
    vexlar.title()
    vexlar.endgrf()
    vexlar.vxlfin()


plot("PNG", "zbuffer_py.png", True)
plot("PDF", "zbuffer_py.pdf", False)
