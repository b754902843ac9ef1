"""The circle through three points by a linear solve (numpy).

Reads lines "x1 y1 x2 y2 x3 y3" from the file given and prints
"xm ym r" for each: the centre solves the two equations of the
perpendicular bisectors of (1, 2) and (1, 3).
"""
import sys

import numpy as np

for line in open(sys.argv[1]):
    x1, y1, x2, y2, x3, y3 = (float(v) for v in line.split())
    a = np.array([[2 * (x2 - x1), 2 * (y2 - y1)], [2 * (x3 - x1), 2 * (y3 - y1)]])
    b = np.array([x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1, x3 * x3 - x1 * x1 + y3 * y3 - y1 * y1])
    xm, ym = np.linalg.solve(a, b)
    print("%.12g %.12g %.12g" % (xm, ym, np.hypot(x1 - xm, y1 - ym)))
