"""Independent check of iso-surface triangles for the iso-surface tests.

Usage: iso_reference.py TRIANGLES

TRIANGLES holds a line "N LEVEL" and then one line "x y z" per vertex,
three per triangle. The field is the distance from the origin on the grid
of N points from -1 to 1 on every axis. The area of the triangles is
compared with skimage's marching cubes of the same field, and every vertex
must lie on a grid edge where numpy's linear interpolation of the field
along that edge meets the level.

Prints "area A skimage S off-edge K": our area, skimage's, and the number
of vertices that are not on a grid edge at the interpolated crossing.
"""
import sys

import numpy as np
from skimage import measure


def main():
    with open(sys.argv[1]) as f:
        head = f.readline().split()
        n, level = int(head[0]), float(head[1])
        v = np.loadtxt(f).reshape(-1, 3)
    c = np.linspace(-1.0, 1.0, n)
    # The same values as the test's field, computed by numpy.
    X, Y, Z = np.meshgrid(c, c, c, indexing="ij")
    w = np.sqrt(X * X + Y * Y + Z * Z)

    tri = v.reshape(-1, 3, 3)
    ours = 0.5 * np.linalg.norm(np.cross(tri[:, 1] - tri[:, 0], tri[:, 2] - tri[:, 0]), axis=1).sum()
    h = c[1] - c[0]
    verts, faces, _, _ = measure.marching_cubes(w, level, spacing=(h, h, h))
    theirs = measure.mesh_surface_area(verts, faces)

    off = 0
    for p in v:
        k = np.rint((p + 1.0) / h).astype(int)
        on = np.abs(p - c[np.clip(k, 0, n - 1)]) < 1e-9
        if on.all():
            # A grid point: only where the field takes the level.
            off += abs(w[tuple(k)] - level) > 1e-9
            continue
        if on.sum() != 2:
            off += 1
            continue
        a = int(np.flatnonzero(~on)[0])
        lo = int(np.clip(np.floor((p[a] + 1.0) / h), 0, n - 2))
        i0, i1 = k.copy(), k.copy()
        i0[a], i1[a] = lo, lo + 1
        w0, w1 = w[tuple(i0)], w[tuple(i1)]
        if (w0 - level) * (w1 - level) > 0 or w0 == w1:
            off += 1
            continue
        expected = c[lo] + (level - w0) / (w1 - w0) * h
        off += abs(expected - p[a]) > 1e-9
    print("area %.6f skimage %.6f off-edge %d" % (ours, theirs, off))


if __name__ == "__main__":
    main()
