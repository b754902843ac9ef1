"""Reference values for the spline, fit and histogram tests, from scipy and
numpy. Reads one case per line from the file named by the argument and
prints one line of numbers (repr) per case:

  S k N x1 .. xn ; y1 .. yn   spline y(x) of order k through the points, at
                              the N - 1 inner steps between x1 and xn
  P k N x1 .. xn ; y1 .. yn   parametric spline over the chord length: the
                              x values, then the y values at the inner steps
  L x1 .. xn ; y1 .. yn       slope, intercept and correlation
  H x1 .. xn                  distinct values, then their counts
"""
import sys

import numpy as np
from scipy.interpolate import make_interp_spline


def knots(tau, k):
    # Not-a-knot: k-fold end knots, interior knots at sites (even k) or at
    # midpoints of sites (odd k); the right end lies 1e-7 (single precision)
    # beyond the last site.
    n = len(tau)
    t = [tau[0]] * k
    for i in range(k + 1, n + 1):
        if k % 2:
            m = i - (k - 1) // 2
            t.append((tau[m - 1] + tau[m - 2]) / 2)
        else:
            t.append(tau[i - k // 2 - 1])
    t += [tau[-1] + float(np.float32(1e-7))] * k
    return np.array(t)


def interpolant(sites, values, k):
    return make_interp_spline(sites, values, k=k - 1, t=knots(list(sites), k))


def split(words):
    i = words.index(";")
    return np.array([float(w) for w in words[:i]]), np.array([float(w) for w in words[i + 1:]])


def main():
    out = []
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            kind = words[0]
            if kind == "S":
                k, n = int(words[1]), int(words[2])
                x, y = split(words[3:])
                u = x[0] + np.arange(1, n) * (x[-1] - x[0]) / n
                vals = list(interpolant(x, y, k)(u))
            elif kind == "P":
                k, n = int(words[1]), int(words[2])
                x, y = split(words[3:])
                s = np.concatenate(([0.0], np.cumsum(np.hypot(np.diff(x), np.diff(y)))))
                u = s[0] + np.arange(1, n) * (s[-1] - s[0]) / n
                vals = list(interpolant(s, x, k)(u)) + list(interpolant(s, y, k)(u))
            elif kind == "L":
                x, y = split(words[1:])
                a, b = np.polyfit(x, y, 1)
                vals = [a, b, np.corrcoef(x, y)[0, 1]]
            elif kind == "H":
                values, counts = np.unique(np.array([float(w) for w in words[1:]]), return_counts=True)
                vals = list(values) + [float(c) for c in counts]
            else:
                raise SystemExit("unknown case " + kind)
            out.append(" ".join(repr(float(v)) for v in vals))
    print("\n".join(out))


if __name__ == "__main__":
    main()
