"""Independent answers for test_references.py, computed with numpy, scipy,
shapely, PIL and astropy. Runs under an interpreter that has them (not
necessarily the one under test): reads one JSON object {"kind": ..., ...}
per line from standard input and prints one JSON answer per line.

  spline  x, y, order, steps   the interpolant of that order on the
                               library's knots at the steps + 1 points
  histog  values               distinct values and their counts
  linfit  x, y                 slope, intercept, correlation
  bezier  x, y, n              n points of the Bezier curve (Bernstein form)
  triang  x, y                 the Delaunay triangles, point numbers from 1
  conpts  x, y, z, level       the grid-edge crossings of the level
  trfmat  z, nx2, ny2          the matrix resampled bilinearly
  polclp  x, y, edge, value    the area of the polygon cut to the half-plane,
                               and whether ours lies in it (ours: u, v)
  image   path                 the PNG's pixels, as rows of RGB triples
  fits    path                 the primary image's values and its NAXISn
"""
import json
import os
import sys
from math import comb

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "charts"), os.path.join(HERE, "..", "fields")]


def spline(q):
    from splines_reference import interpolant
    x, y = np.array(q["x"], float), np.array(q["y"], float)
    steps = q["steps"]
    u = x[0] + np.arange(steps + 1) * (x[-1] - x[0]) / steps
    u[-1] = x[-1]
    return list(interpolant(x, y, q["order"] + 1)(u))


def histog(q):
    values, counts = np.unique(np.array(q["values"], float), return_counts=True)
    return [list(values), [int(c) for c in counts]]


def linfit(q):
    x, y = np.array(q["x"], float), np.array(q["y"], float)
    a, b = np.polyfit(x, y, 1)
    return [a, b, np.corrcoef(x, y)[0, 1]]


def bezier(q):
    cx, cy, n = np.array(q["x"], float), np.array(q["y"], float), q["n"]
    m = len(cx) - 1
    t = np.linspace(0.0, 1.0, n)
    basis = np.array([comb(m, k) * t ** k * (1 - t) ** (m - k) for k in range(m + 1)])
    return [list(basis.T @ cx), list(basis.T @ cy)]


def triang(q):
    from scipy.spatial import Delaunay
    tri = Delaunay(np.column_stack([q["x"], q["y"]]))
    return sorted(sorted(int(i) + 1 for i in t) for t in tri.simplices)


def conpts(q):
    from contour_reference import crossings
    z = np.array(q["z"], float)
    return [list(p) for p in crossings(np.array(q["x"], float), np.array(q["y"], float), z, q["level"])]


def trfmat(q):
    from scipy.ndimage import map_coordinates
    z = np.array(q["z"], float)
    nx, ny = z.shape
    i, j = np.meshgrid(np.linspace(0, nx - 1, q["nx2"]), np.linspace(0, ny - 1, q["ny2"]), indexing="ij")
    return map_coordinates(z, [i, j], order=1).tolist()


def polclp(q):
    from shapely.geometry import Point, Polygon, box
    big = 1e6
    v = q["value"]
    half = {"TOP": box(-big, -big, big, v), "LEFT": box(v, -big, big, big),
            "BOTT": box(-big, v, big, big), "RIGH": box(-big, -big, v, big)}[q["edge"]]
    ours = Polygon(list(zip(q["u"], q["v"]))) if len(q["u"]) >= 3 else Polygon()
    inside = all(half.buffer(1e-9).contains(Point(p)) for p in zip(q["u"], q["v"]))
    return [Polygon(list(zip(q["x"], q["y"]))).intersection(half).area, ours.area, inside]


def image(q):
    from PIL import Image
    with Image.open(q["path"]) as im:
        rgb = np.asarray(im.convert("RGB"))
    return rgb.tolist()


def fits(q):
    from astropy.io import fits as astrofits
    with astrofits.open(q["path"]) as f:
        hdu = f[0]
        return [np.asarray(hdu.data, float).ravel().tolist(), [hdu.header["NAXIS%d" % (k + 1)] for k in range(hdu.header["NAXIS"])]]


KINDS = {f.__name__: f for f in (spline, histog, linfit, bezier, triang, conpts, trfmat, polclp, image, fits)}


def plain(v):
    if isinstance(v, (list, tuple)):
        return [plain(w) for w in v]
    if isinstance(v, (np.floating, float)):
        return float(v)
    if isinstance(v, (np.integer, int)) and not isinstance(v, bool):
        return int(v)
    return v


def main():
    for line in sys.stdin:
        if line.strip():
            q = json.loads(line)
            print(json.dumps(plain(KINDS[q["kind"]](q))))


if __name__ == "__main__":
    main()
