#!/usr/bin/python3
"""The faces of an axis-parallel box that a viewer sees, for the tests of
3D bars. Usage: bars3d_reference.py EX EY EZ X0 X1 Y0 Y1 Z0 Z1
Prints the names of the faces whose outward normal points towards the eye
(from the face centre), one line, in the order x- x+ y- y+ z- z+."""
import sys

import numpy as np


def main():
    v = [float(a) for a in sys.argv[1:10]]
    eye = np.array(v[:3])
    lo, hi = np.array(v[3::2]), np.array(v[4::2])
    centre = (lo + hi) / 2
    seen = []
    for axis, name in enumerate("xyz"):
        for sign, bound in ((-1, lo), (1, hi)):
            normal = np.zeros(3)
            normal[axis] = sign
            c = centre.copy()
            c[axis] = bound[axis]
            if np.dot(eye - c, normal) > 0:
                seen.append(name + ("-" if sign < 0 else "+"))
    print(" ".join(seen))


main()
