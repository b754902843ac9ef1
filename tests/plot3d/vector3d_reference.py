#!/usr/bin/python3
"""The automatic length scale of a 3D vector field by brute force over all
pairs, for the tests of vecf3d. The argument is a file of lines
"x y z u v w", one per point inside the axes. Prints the scale as a Python
float repr: the square root of the smallest squared distance above 1e-35
over the square root of the largest squared vector length, 1 when either
does not exist."""
import sys

import numpy as np


def main():
    rows = np.loadtxt(sys.argv[1], ndmin=2)
    p, v = rows[:, :3], rows[:, 3:]
    d2 = ((p[:, None, :] - p[None, :, :]) ** 2).sum(axis=2)
    d2 = d2[np.triu_indices(len(p), 1)]
    d2 = d2[d2 > 1e-35]
    longest = np.sqrt((v ** 2).sum(axis=1).max())
    if len(d2) == 0 or not longest > 1e-35:
        print(repr(1.0))
        return
    print(repr(float(np.sqrt(d2.min()) / longest)))


main()
