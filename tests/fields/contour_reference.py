#!/usr/bin/python3
"""Grid-edge crossings of contour levels, from numpy, for the contour tests.
Usage: contour_reference.py SEED

One line per case, fields separated by " ; ":
  n m zlev ; x[0..n) ; y[0..m) ; z[0..n*m) (x index outermost) ; k xc0 yc0 ...
The last field lists the k points where the level crosses a grid edge:
every edge between neighbouring grid points of which one is above the
level and the other at or below it, interpolated linearly along the edge.
All numbers are Python float reprs (exact).
"""
import sys

import numpy as np


def crossings(x, y, z, lev):
    X, Y = np.meshgrid(x, y, indexing="ij")
    points = []
    for axis in (0, 1):
        z0 = np.take(z, range(z.shape[axis] - 1), axis=axis)
        z1 = np.take(z, range(1, z.shape[axis]), axis=axis)
        x0 = np.take(X, range(X.shape[axis] - 1), axis=axis)
        x1 = np.take(X, range(1, X.shape[axis]), axis=axis)
        y0 = np.take(Y, range(Y.shape[axis] - 1), axis=axis)
        y1 = np.take(Y, range(1, Y.shape[axis]), axis=axis)
        cut = (z0 > lev) != (z1 > lev)
        t = (lev - z0[cut]) / (z1[cut] - z0[cut])
        points.append(np.column_stack([x0[cut] + t * (x1[cut] - x0[cut]), y0[cut] + t * (y1[cut] - y0[cut])]))
    return np.concatenate(points)


def fmt(values):
    return " ".join(repr(float(v)) for v in np.ravel(values))


def case(x, y, z, lev):
    c = crossings(x, y, z, lev)
    print(len(x), len(y), repr(float(lev)), ";", fmt(x), ";", fmt(y), ";", fmt(z), ";", len(c), fmt(c))


def main():
    rng = np.random.default_rng(int(sys.argv[1]))
    # A paraboloid: closed lines around the centre.
    x = np.linspace(-2.0, 2.0, 21)
    X, Y = np.meshgrid(x, x, indexing="ij")
    for lev in (0.3, 1.7, 3.1):
        case(x, x, X * X + Y * Y, lev)
    # Two humps on an uneven grid: open and closed lines.
    x = np.cumsum(rng.uniform(0.05, 0.3, 30)) - 3.0
    y = np.cumsum(rng.uniform(0.05, 0.3, 25)) - 2.5
    X, Y = np.meshgrid(x, y, indexing="ij")
    z = np.exp(-((X + 1) ** 2 + Y ** 2)) + 0.8 * np.exp(-((X - 1.2) ** 2 + (Y - 0.5) ** 2) * 2)
    for lev in (0.1, 0.45, 0.7):
        case(x, y, z, lev)
    # Noise: saddle cells everywhere.
    x = np.arange(15.0)
    y = np.arange(12.0) * 0.5
    case(x, y, rng.uniform(0.0, 1.0, (15, 12)), 0.5)


if __name__ == "__main__":
    main()
