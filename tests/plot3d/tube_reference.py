"""Measures a tube captured in a PLY file: read by meshio, measured with
numpy.

Usage: tube_reference.py FILE [--path X0 Y0 Z0 X1 Y1 Z1 ...]

Prints one line per measure:
  vertices N / faces M
  boundary B       edges that only one face uses (the rims of open ends)
  components C     pieces of faces joined by shared vertices
  degenerate D     faces of (nearly) no area
  xlevels X ...    the distinct vertex x values (to 1e-6), at most 20
  digest H         a hash of the sorted vertices (to 1e-6)
With --path (the points of the curve, in absolute coordinates), every
vertex belongs to the path point nearest to it; per path point i:
  at I COUNT PLANE DMIN DMAX
where PLANE is the largest distance of its vertices from the plane
through the point that is normal to the segment (end points) or to the
sum of the two unit segment directions (the plane bisecting a joint),
and DMIN, DMAX the range of their distances from the point.
"""
import hashlib
import sys

import numpy as np

from solid_reference import read_mesh


def main():
    _, pts, faces = read_mesh(sys.argv[1])

    edges = {}
    for f in faces:
        for k in range(len(f)):
            e = tuple(sorted((f[k], f[(k + 1) % len(f)])))
            edges[e] = edges.get(e, 0) + 1
    print("boundary %d" % sum(1 for c in edges.values() if c == 1))

    parent = list(range(len(pts)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for f in faces:
        for v in f[1:]:
            a, b = root(f[0]), root(v)
            if a != b:
                parent[a] = b
    used = {v for f in faces for v in f}
    print("components %d" % len({root(v) for v in used}))

    degenerate = 0
    for f in faces:
        p = pts[f]
        n = np.zeros(3)
        for k in range(len(f)):
            n += np.cross(p[k], p[(k + 1) % len(f)])
        if np.linalg.norm(n) / 2 < 1e-12:
            degenerate += 1
    print("degenerate %d" % degenerate)

    xs = sorted({round(float(x), 6) + 0.0 for x in pts[:, 0]}) if len(pts) else []
    if len(xs) <= 20:
        print("xlevels " + " ".join("%.6f" % x for x in xs))
    rounded = sorted(tuple(round(float(c), 6) + 0.0 for c in p) for p in pts)
    print("digest " + hashlib.sha1(repr(rounded).encode()).hexdigest())

    if "--path" in sys.argv:
        values = [float(v) for v in sys.argv[sys.argv.index("--path") + 1:]]
        path = np.array(values).reshape(-1, 3)
        unit = [(path[i + 1] - path[i]) / np.linalg.norm(path[i + 1] - path[i]) for i in range(len(path) - 1)]
        normals = [unit[0]] + [unit[i - 1] + unit[i] for i in range(1, len(path) - 1)] + [unit[-1]]
        normals = [n / np.linalg.norm(n) for n in normals]
        nearest = np.argmin(np.linalg.norm(pts[:, None, :] - path[None, :, :], axis=2), axis=1)
        for i in range(len(path)):
            mine = pts[nearest == i]
            if len(mine) == 0:
                print("at %d 0 0 0 0" % i)
                continue
            plane = np.abs((mine - path[i]) @ normals[i]).max()
            dist = np.linalg.norm(mine - path[i], axis=1)
            print("at %d %d %.9g %.9g %.9g" % (i, len(mine), plane, dist.min(), dist.max()))


main()
