#!/usr/bin/python3
"""Points of a streamline of the normalised helical field u = -y, v = x,
w = C, from scipy's solve_ivp, for the tests of 3D streamlines.
Usage: stream3d_reference.py C X0 Y0 Z0 L1 [L2 ...]
The field is normalised to unit length, so each L is an arc length from
the start; prints one line "x y z" (Python float reprs) per L."""
import sys

import numpy as np
from scipy.integrate import solve_ivp


def main():
    c, x0, y0, z0 = (float(a) for a in sys.argv[1:5])
    lengths = [float(a) for a in sys.argv[5:]]

    def rhs(_t, p):
        d = np.array([-p[1], p[0], c])
        return d / np.linalg.norm(d)

    sol = solve_ivp(rhs, (0.0, max(lengths)), [x0, y0, z0], method="DOP853", rtol=1e-13, atol=1e-14,
                    t_eval=sorted(lengths), dense_output=True)
    for length in lengths:
        p = sol.sol(length)
        print(" ".join(repr(float(v)) for v in p))


main()
