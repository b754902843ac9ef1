"""Second opinions on triangulations of triang: scipy's Delaunay
triangulation (qhull) of the same points, the triangle count of a
triangulation of the convex hull, the orientation of every triangle and
its empty circumcircle.

Arguments: pairs of files, each a file of n doubles x then n doubles y
and a file of ntri int32 values i1, then i2, then i3 (point numbers from
1), both in the machine's byte order. For each pair one line:
"same S count C positive P empty E", each 0 or 1: S all of ours are
scipy's triangles and no more; C ntri = 2 n - 2 - h with h the points on
the hull; P every triangle counter-clockwise; E no point inside any
circumcircle (relative tolerance 1e-9).

The points are moved by their minimum first: for data far from the origin
(shifted by 1e6) that subtraction is exact and keeps qhull and the
circumcentres well conditioned.
"""
import sys

import numpy as np
from scipy.spatial import ConvexHull, Delaunay, cKDTree


def check(points_file, triangles_file):
    xy = np.fromfile(points_file, dtype=np.float64)
    n = xy.size // 2
    pts = np.column_stack([xy[:n], xy[n:]])
    pts = pts - pts.min(axis=0)
    tri = np.fromfile(triangles_file, dtype=np.int32).reshape(3, -1).T - 1

    ours = set(map(tuple, np.sort(tri, axis=1).tolist()))
    theirs = set(map(tuple, np.sort(Delaunay(pts).simplices, axis=1).tolist()))
    same = len(ours) == len(tri) and ours == theirs

    hull = len(ConvexHull(pts).vertices)
    count = len(tri) == 2 * n - 2 - hull

    a, b, c = pts[tri[:, 0]], pts[tri[:, 1]], pts[tri[:, 2]]
    det = (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])
    positive = bool(np.all(det > 0))

    s2 = ((b - a) ** 2).sum(axis=1)
    s3 = ((c - a) ** 2).sum(axis=1)
    d2, d3 = b - a, c - a
    ux = (d3[:, 1] * s2 - d2[:, 1] * s3) / (2 * det)
    uy = (d2[:, 0] * s3 - d3[:, 0] * s2) / (2 * det)
    centre = a + np.column_stack([ux, uy])
    radius = np.hypot(ux, uy)
    nearest, _ = cKDTree(pts).query(centre, k=1)
    empty = bool(np.all(nearest >= radius * (1 - 1e-9)))
    return "same %d count %d positive %d empty %d" % (same, count, positive, empty)


def main():
    args = sys.argv[1:]
    for k in range(0, len(args), 2):
        print(check(args[k], args[k + 1]))


if __name__ == "__main__":
    main()
