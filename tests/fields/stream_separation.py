"""The closest approach of two different streamlines, for the tests of
evenly spaced streamlines, found with scipy's k-d tree. The argument is a
file of lines "line x y" or "line x y z", one per drawn point. Prints the smallest distance
between points of different lines, or "inf" when no two lines come within
the given bound (second line of the file: "bound B")."""
import sys

import numpy as np
from scipy.spatial import cKDTree


def main():
    with open(sys.argv[1]) as f:
        bound = float(f.readline().split()[1])
        rows = [line.split() for line in f if line.strip()]
    groups = np.array([int(r[0]) for r in rows])
    pts = np.array([[float(v) for v in r[1:]] for r in rows])
    pairs = cKDTree(pts).query_pairs(bound, output_type="ndarray")
    pairs = pairs[groups[pairs[:, 0]] != groups[pairs[:, 1]]]
    if len(pairs) == 0:
        print("inf")
        return
    d = np.linalg.norm(pts[pairs[:, 0]] - pts[pairs[:, 1]], axis=1)
    print(repr(float(d.min())))


main()
