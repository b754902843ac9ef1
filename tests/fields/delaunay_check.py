"""Second opinions on a triangulation of triang: scipy's Delaunay
triangulation of the same points, the orientation of every triangle and
its empty circumcircle.

triang inserts the points into an enclosing triangle and drops the
triangles at its corners at the end, so near the convex hull it can miss
a triangle of the full triangulation: one whose circumcircle reaches over
a corner of the enclosing triangle. Every other triangle must be there.

Arguments: a file of n doubles x then n doubles y, and a file of ntri
int32 values i1, then i2, then i3 (point numbers from 1), both in the
machine's byte order. Prints "same 0|1" (all of ours are scipy's, and
each of scipy's that we lack has a corner of the enclosing triangle
inside its circumcircle), "positive 0|1" (every det > 0) and "empty 0|1"
(no point lies inside a circumcircle, with a relative tolerance of 1e-9).
"""
import sys

import numpy as np
from scipy.spatial import Delaunay, cKDTree


def reaches_corner(pts, t):
    """The circumcircle of triangle t holds a corner of the enclosing
    triangle of triang."""
    lo, hi = pts.min(axis=0), pts.max(axis=0)
    d = 3 * max(hi - lo)
    c = (lo + hi) / 2
    k = float(np.float32(0.866))
    corners = [(c[0] - k * d, c[1] - 0.5 * d), (c[0] + k * d, c[1] - 0.5 * d), (c[0], c[1] + d)]
    a, b, e = pts[t[0]], pts[t[1]], pts[t[2]]
    m = np.array([[b[0] - a[0], b[1] - a[1]], [e[0] - a[0], e[1] - a[1]]])
    rhs = 0.5 * np.array([m[0] @ m[0], m[1] @ m[1]])
    centre = a + np.linalg.solve(m, rhs)
    r2 = ((a - centre) ** 2).sum()
    return any(((np.array(q) - centre) ** 2).sum() < r2 for q in corners)


def main():
    xy = np.fromfile(sys.argv[1], dtype=np.float64)
    n = xy.size // 2
    pts = np.column_stack([xy[:n], xy[n:]])
    tri = np.fromfile(sys.argv[2], dtype=np.int32).reshape(3, -1).T - 1

    ours = set(map(tuple, np.sort(tri, axis=1).tolist()))
    theirs = set(map(tuple, np.sort(Delaunay(pts).simplices, axis=1).tolist()))
    missing = np.array(sorted(theirs - ours), dtype=int).reshape(-1, 3)
    print("same %d" % int(len(ours) == len(tri) and ours <= theirs and
                          all(reaches_corner(pts, t) for t in missing)))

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
