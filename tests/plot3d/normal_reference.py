"""Unit normals of triangles in numpy, for the normal tests.

Usage: normal_reference.py TRIANGLES

Each line holds x1 y1 z1 x2 y2 z2 x3 y3 z3 and a side. Side 0 gives
(P2 - P1) x (P3 - P2), side 1 (P2 - P3) x (P1 - P2), each normalised.
Prints one normal per line.
"""
import sys

import numpy as np

for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()]
    if len(v) < 10:
        continue
    p1, p2, p3 = np.array(v[0:3]), np.array(v[3:6]), np.array(v[6:9])
    n = np.cross(p2 - p1, p3 - p2) if v[9] == 0 else np.cross(p2 - p3, p1 - p2)
    n = n / np.linalg.norm(n)
    print("%.17g %.17g %.17g" % tuple(n))
