#!/usr/bin/python3
"""Band colours of shaded contours, from numpy and matplotlib, for the tests.
Usage: shade_reference.py FILE

FILE holds, one item per line (numbers separated by blanks):
  mode res cx sx cy sy      mode CELL or POLY; user (x, y) lies at plot
                            (cx + sx x, cy - sy y); a pixel at plot / res
  x[0..n)
  y[0..m)
  z[0..n*m)                 x index outermost
  levels (ascending)
  colour of band 0 .. nlev  (-1: not filled)
  then one sample per line: px py colour (pixel column, row, drawn colour)

CELL: the value at a pixel centre is the four-triangle interpolant of its
cell (the centre value is the mean of the corners, linear in each of the
four triangles); its band is the k with L[k-1] < z <= L[k].
POLY: the band is the one of matplotlib's contourf whose region holds the
point.
Pixels within 2 pixels of a cell edge (CELL) or of a band change are not
checked. Prints "checked N mismatched M" and up to 10 mismatches.
"""
import sys

import numpy as np


def read(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    head = lines[0]
    mode, res, cx, sx, cy, sy = head[0], *map(float, head[1:])
    x = np.array(lines[1], float)
    y = np.array(lines[2], float)
    z = np.array(lines[3], float).reshape(len(x), len(y))
    levels = np.array(lines[4], float)
    colours = [int(c) for c in lines[5]]
    samples = np.array([[float(v) for v in l] for l in lines[6:]])
    return mode, res, (cx, sx, cy, sy), x, y, z, levels, colours, samples


def triangle_value(x, y, z, ux, uy):
    """The four-triangle interpolant at the user points; nan outside."""
    i = np.searchsorted(x, ux) - 1
    j = np.searchsorted(y, uy) - 1
    ok = (i >= 0) & (i < len(x) - 1) & (j >= 0) & (j < len(y) - 1)
    i = np.clip(i, 0, len(x) - 2)
    j = np.clip(j, 0, len(y) - 2)
    u = (ux - x[i]) / (x[i + 1] - x[i])
    v = (uy - y[j]) / (y[j + 1] - y[j])
    c = np.stack([z[i, j], z[i + 1, j], z[i + 1, j + 1], z[i, j + 1]])
    m = c.mean(axis=0)
    corners = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], float)
    # Which triangle (centre, corner k, corner k + 1) holds the point.
    k = np.where(v <= np.minimum(u, 1 - u), 0,
                 np.where(u >= np.maximum(v, 1 - v), 1, np.where(v >= np.maximum(u, 1 - u), 2, 3)))
    out = np.empty_like(ux)
    for t in range(4):
        sel = k == t
        a, b = corners[t], corners[(t + 1) % 4]
        # Barycentric weights of the point in triangle (M, A, B), M = (.5, .5).
        px, py = u[sel] - 0.5, v[sel] - 0.5
        ax, ay, bx, by = a[0] - 0.5, a[1] - 0.5, b[0] - 0.5, b[1] - 0.5
        det = ax * by - ay * bx
        wa = (px * by - py * bx) / det
        wb = (ax * py - ay * px) / det
        out[sel] = (1 - wa - wb) * m[sel] + wa * c[t][sel] + wb * c[(t + 1) % 4][sel]
    out[~ok] = np.nan
    return out


def cell_edge_distance(x, y, ux, uy, to_px):
    i = np.clip(np.searchsorted(x, ux) - 1, 0, len(x) - 2)
    j = np.clip(np.searchsorted(y, uy) - 1, 0, len(y) - 2)
    dx = np.minimum(ux - x[i], x[i + 1] - ux) * to_px[0]
    dy = np.minimum(uy - y[j], y[j + 1] - uy) * to_px[1]
    return np.minimum(dx, dy)


def main():
    mode, res, (cx, sx, cy, sy), x, y, z, levels, colours, samples = read(sys.argv[1])
    px, py, got = samples[:, 0], samples[:, 1], samples[:, 2].astype(int)

    def user(qx, qy):
        return (qx / res - cx) / sx, (cy - qy / res) / sy

    if mode == "CELL":
        def band_at(qx, qy):
            ux, uy = user(qx, qy)
            value = triangle_value(x, y, z, ux, uy)
            band = np.searchsorted(levels, value, side="left")
            band[np.isnan(value)] = -1
            return band
    else:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        bounds = np.concatenate([[z.min() - 1], levels, [z.max() + 1]])
        cs = plt.contourf(x, y, z.T, levels=bounds)
        from matplotlib.path import Path
        # Each band as its rings (outlines and holes), counted even-odd.
        rings = [[Path(poly) for p in col.get_paths() for poly in p.to_polygons()] for col in cs.collections]

        def band_at(qx, qy):
            ux, uy = user(qx, qy)
            pts = np.column_stack([ux, uy])
            band = np.full(len(ux), -1)
            for k, ps in enumerate(rings):
                inside = np.zeros(len(ux), bool)
                for p in ps:
                    inside ^= p.contains_points(pts)
                band[inside & (band == -1)] = k
            return band

    band = band_at(px, py)
    keep = band >= 0
    for ox in (-2, 0, 2):
        for oy in (-2, 0, 2):
            keep &= band_at(px + ox, py + oy) == band
    if mode == "CELL":
        ux, uy = user(px, py)
        keep &= cell_edge_distance(x, y, ux, uy, (sx * res, sy * res)) >= 2
    want = np.array([colours[b] for b in band])
    bad = keep & (want != got)
    print("checked %d mismatched %d" % (keep.sum(), bad.sum()))
    for k in np.nonzero(bad)[0][:10]:
        print("pixel %d %d band %d want %d got %d" % (px[k], py[k], band[k], want[k], got[k]))


main()
