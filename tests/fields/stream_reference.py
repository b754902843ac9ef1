#!/usr/bin/python3
"""End points of streamlines of normalised analytic fields, from scipy's
solve_ivp, for the integrator tests.
Usage: stream_reference.py FIELD X0 Y0 LENGTH
FIELD is "vortex" (u = -y, v = x) or "saddle" (u = x, v = -y); the field is
normalised to unit length, so LENGTH is the arc length travelled. Prints
the end point as two Python float reprs."""
import sys

import numpy as np
from scipy.integrate import solve_ivp

FIELDS = {
    "vortex": lambda x, y: (-y, x),
    "saddle": lambda x, y: (x, -y),
}


def main():
    field = FIELDS[sys.argv[1]]
    x0, y0, length = (float(a) for a in sys.argv[2:5])

    def rhs(_t, p):
        u, v = field(p[0], p[1])
        n = np.hypot(u, v)
        return [u / n, v / n]

    sol = solve_ivp(rhs, (0.0, length), [x0, y0], method="DOP853", rtol=1e-13, atol=1e-14)
    print(repr(float(sol.y[0][-1])), repr(float(sol.y[1][-1])))


main()
