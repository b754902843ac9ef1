#!/usr/bin/python3
"""Reference values of the Smith chart from numpy's complex arithmetic.
Usage: smith_reference.py SEED COUNT

Each line: a kind, the inputs and, after ";", the expected values, all as
Python float reprs (exact).
  rco FORM x y ; u v         reflection coefficient of the impedance x + iy
                             (FORM 0) or of the admittance x + iy (FORM 1)
  ico FORM u v ; x y         the impedance (FORM 0) or admittance (FORM 1)
                             of the reflection coefficient u + iv
  seg x1 y1 x2 y2 ; cu cv r  the circle that the straight segment between
                             two impedances becomes in the chart: centre
                             and radius in the plane of reflection
                             coefficients
"""
import random
import sys

import numpy as np


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def gamma(z):
    return (z - 1) / (z + 1)


def impedance(g):
    return (1 + g) / (1 - g)


def circle_through(p):
    # Centre c with |p_k - c| equal for the three points: two linear
    # equations in c.
    a = np.array([[2 * (p[1].real - p[0].real), 2 * (p[1].imag - p[0].imag)],
                  [2 * (p[2].real - p[0].real), 2 * (p[2].imag - p[0].imag)]])
    b = np.array([abs(p[1]) ** 2 - abs(p[0]) ** 2, abs(p[2]) ** 2 - abs(p[0]) ** 2])
    cu, cv = np.linalg.solve(a, b)
    return cu, cv, abs(p[0] - complex(cu, cv))


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        form = rng.randint(0, 1)
        z = complex(rng.uniform(0, 5), rng.uniform(-5, 5))
        g = gamma(1 / z if form else z)
        print("rco", form, fmt([z.real, z.imag]), ";", fmt([g.real, g.imag]))
        g = complex(rng.uniform(-0.95, 0.95), rng.uniform(-0.3, 0.3))
        z = impedance(g)
        w = 1 / z if form else z
        print("ico", form, fmt([g.real, g.imag]), ";", fmt([w.real, w.imag]))
    # Segments of constant resistance, of constant reactance and slanted
    # ones, all with resistances >= 0.
    segments = [(1, -2, 1, 2), (0.2, 3, 0.2, -3), (0, 0.5, 0, 4), (0.3, 1, 4, 1), (0, -1, 3, -1),
                (0.1, 0.1, 2, 3), (3, -2, 0.5, 0.5)]
    for x1, y1, x2, y2 in segments:
        a, b = complex(x1, y1), complex(x2, y2)
        cu, cv, r = circle_through([gamma(a), gamma((a + b) / 2), gamma(b)])
        print("seg", fmt([x1, y1, x2, y2]), ";", fmt([cu, cv, r]))


main()
