"""Second opinions on a triangulation of triang: scipy's Delaunay
triangulation of the same points, the orientation of every triangle and
its empty circumcircle.

Arguments: a file of n doubles x then n doubles y, and a file of ntri
int32 values i1, then i2, then i3 (point numbers from 1), both in the
machine's byte order. Prints "same 0|1", "positive 0|1" (every det > 0)
and "empty 0|1" (no point lies inside a circumcircle, with a relative
tolerance of 1e-9).
"""
import sys

import numpy as np
from scipy.spatial import Delaunay, cKDTree


def main():
    xy = np.fromfile(sys.argv[1], dtype=np.float64)
    n = xy.size // 2
    pts = np.column_stack([xy[:n], xy[n:]])
    tri = np.fromfile(sys.argv[2], dtype=np.int32).reshape(3, -1).T - 1

    ours = np.sort(tri, axis=1)
    theirs = np.sort(Delaunay(pts).simplices, axis=1)
    same = ours.shape == theirs.shape and np.array_equal(
        ours[np.lexsort(ours.T[::-1])], theirs[np.lexsort(theirs.T[::-1])])
    print("same %d" % int(same))

    a, b, c = pts[tri[:, 0]], pts[tri[:, 1]], pts[tri[:, 2]]
    det = (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])
    print("positive %d" % int(np.all(det > 0)))

    s2 = ((b - a) ** 2).sum(axis=1)
    s3 = ((c - a) ** 2).sum(axis=1)
    d2, d3 = b - a, c - a
    ux = (d3[:, 1] * s2 - d2[:, 1] * s3) / (2 * det)
    uy = (d2[:, 0] * s3 - d3[:, 0] * s2) / (2 * det)
    centre = a + np.column_stack([ux, uy])
    radius = np.hypot(ux, uy)
    nearest, _ = cKDTree(pts).query(centre, k=1)
    print("empty %d" % int(np.all(nearest >= radius * (1 - 1e-9))))


if __name__ == "__main__":
    main()
