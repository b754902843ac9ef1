"""Independent pictures and orders of shaded surfaces, for the surface tests.

Usage:
  surface_reference.py order CELLS
    CELLS: four lines of the view matrix (rows x, y, z, w), then one line per
    cell "colour x0 y0 z0 ... x3 y3 z3" (absolute corners). Prints the
    colours from the farthest to the nearest cell by the mean of the
    corners' depths z / w.
  surface_reference.py smooth SCENE PNG
    SCENE: "W H", four lines of the view matrix, "k ox oy cx cy scale" (the
    raster: pixel u = k (ox + cx + scale x / w), v = k (oy + cy - scale y /
    w)), the scene and light lines of lighting_reference.py, "G nx ny", then
    nx * ny lines "x y z r g b": the absolute grid point (index i * ny + j)
    and its material colour. Renders the smooth lit surface as the library
    should: each cell is drawn from the side that faces the view point, its
    corners lit with the average of the colours under the normals of the
    cells around them (reversed on the bottom side), two triangles (0 1 2)
    and (0 3 2) interpolated with their own depth test; then compares the
    PNG's interior pixels (see zbuffer_reference.py) within 2 levels.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lighting_reference import model  # noqa: E402
from zbuffer_reference import compare  # noqa: E402


def order(path):
    lines = [l for l in open(path).read().split("\n") if l.strip()]
    m = np.array([[float(v) for v in lines[i].split()] for i in range(4)])
    keys, colours = [], []
    for line in lines[4:]:
        v = line.split()
        pts = np.array([float(a) for a in v[1:]]).reshape(-1, 3)
        clip = np.c_[pts, np.ones(len(pts))] @ m.T
        keys.append(np.mean(clip[:, 2] / clip[:, 3]))
        colours.append(int(v[0]))
    print(" ".join(str(colours[i]) for i in np.argsort(-np.array(keys), kind="stable")))


def smooth(path, png):
    rows = [l.split() for l in open(path).read().split("\n") if l.strip()]
    w, h = int(rows[0][0]), int(rows[0][1])
    m = np.array([[float(v) for v in rows[1 + i]] for i in range(4)])
    k, ox, oy, cx, cy, scale = (float(v) for v in rows[5])
    scene, lights, at = None, [], 6
    while rows[at][0] in ("S", "L"):
        v = [float(x) for x in rows[at][1:]]
        if rows[at][0] == "S":
            scene = (np.array(v[0:3]), np.array(v[3:6]), np.array(v[6:9]), np.array(v[9:12]),
                     np.array(v[12:15]), v[15])
        else:
            lights.append((v[0] == 1, np.array(v[1:4]), np.array(v[4:7]), np.array(v[7:10]),
                           np.array(v[10:13]), v[13], v[14], v[15]))
        at += 1
    nx, ny = int(rows[at][1]), int(rows[at][2])
    g = np.array([[float(v) for v in r] for r in rows[at + 1:at + 1 + nx * ny]]).reshape(nx, ny, 6)
    p, mat = g[:, :, 0:3], g[:, :, 3:6]
    eye = scene[0]
    normal = np.cross(p[1:, :-1] - p[:-1, :-1], p[1:, 1:] - p[1:, :-1])
    normal /= np.linalg.norm(normal, axis=2)[:, :, None]
    # The side of each cell that faces the view point (the library's
    # back-face test: the normal against the midpoint of corners 0 and 2).
    mid = (p[:-1, :-1] + p[1:, 1:]) / 2
    bottom = np.einsum("ijk,ijk->ij", normal, mid - eye) > 0
    tris = []
    lit = {}
    for side in (0, 1):
        sign = -1 if side else 1
        for i in range(nx):
            for j in range(ny):
                around = [(a, b) for a, b in ((i - 1, j), (i - 1, j - 1), (i, j - 1), (i, j))
                          if 0 <= a <= nx - 2 and 0 <= b <= ny - 2]
                sc = (scene[0], scene[1], scene[2], mat[i, j], scene[4], scene[5])
                lit[side, i, j] = np.mean([model(sc, lights, p[i, j], sign * normal[a, b]) for a, b in around],
                                          axis=0)

    def pixel(q):
        c = m @ np.r_[q, 1.0]
        return k * (ox + cx + scale * c[0] / c[3]), k * (oy + cy - scale * c[1] / c[3]), c[2] / c[3]

    for i in range(nx - 1):
        for j in range(ny - 1):
            side = 1 if bottom[i, j] else 0
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            vert = [pixel(p[a, b]) + tuple(255 * lit[side, a, b]) for a, b in corners]
            tris.append([vert[0], vert[1], vert[2]])
            tris.append([vert[0], vert[3], vert[2]])
    compared, bad, report = compare(w, h, np.array(tris), png, 2, 2.0)
    print("compared %d mismatched %d" % (compared, bad))
    for line in report:
        print(line)


if sys.argv[1] == "order":
    order(sys.argv[2])
else:
    smooth(sys.argv[2], sys.argv[3])
