#!/usr/bin/python3
"""Band colours of shaded contours of triangulated data, from numpy's
linear interpolant and matplotlib's tricontourf, for the tests.
Usage: trishade_reference.py FILE

FILE holds, one item per line (numbers separated by blanks):
  res cx sx cy sy           user (x, y) lies at plot (cx + sx x, cy - sy y);
                            a pixel at plot / res
  x, y, z                   the points
  i1, i2, i3                the triangles, point numbers from 1
  levels (ascending)
  colour of band 0 .. nlev  (-1: not filled)
  then one sample per line: px py colour (pixel column, row, drawn colour)

The value at a pixel centre is the linear interpolant of the triangle
holding it; its band is the k with L[k-1] < z <= L[k]. Pixels outside the
triangles and pixels within 2 pixels of a band change are not checked.
Prints "checked N mismatched M tricontourf K": M pixels differ from the
interpolant's band colour, K from the band of tricontourf's region.
"""
import sys

import numpy as np


def read(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    res, cx, sx, cy, sy = map(float, lines[0])
    x, y, z = (np.array(lines[k], float) for k in (1, 2, 3))
    tris = np.column_stack([np.array(lines[k], int) - 1 for k in (4, 5, 6)])
    levels = np.array(lines[7], float)
    colours = [int(c) for c in lines[8]]
    samples = np.array([[float(v) for v in l] for l in lines[9:]])
    return res, (cx, sx, cy, sy), x, y, z, tris, levels, colours, samples


def interpolate(x, y, z, tris, ux, uy):
    """The linear interpolant at the user points; nan outside."""
    out = np.full(len(ux), np.nan)
    for a, b, c in tris:
        xa, ya = x[a], y[a]
        det = (x[b] - xa) * (y[c] - ya) - (y[b] - ya) * (x[c] - xa)
        wb = ((ux - xa) * (y[c] - ya) - (uy - ya) * (x[c] - xa)) / det
        wc = ((x[b] - xa) * (uy - ya) - (y[b] - ya) * (ux - xa)) / det
        inside = (wb >= 0) & (wc >= 0) & (wb + wc <= 1)
        out[inside] = (1 - wb - wc)[inside] * z[a] + wb[inside] * z[b] + wc[inside] * z[c]
    return out


def main():
    res, (cx, sx, cy, sy), x, y, z, tris, levels, colours, samples = read(sys.argv[1])
    px, py, got = samples[:, 0], samples[:, 1], samples[:, 2].astype(int)

    def user(qx, qy):
        return (qx / res - cx) / sx, (cy - qy / res) / sy

    def band_at(qx, qy):
        value = interpolate(x, y, z, tris, *user(qx, qy))
        band = np.searchsorted(levels, value, side="left")
        band[np.isnan(value)] = -1
        return band

    band = band_at(px, py)
    keep = band >= 0
    for ox in (-2, 0, 2):
        for oy in (-2, 0, 2):
            keep &= band_at(px + ox, py + oy) == band
    want = np.array([colours[b] for b in band])
    bad = keep & (want != got)

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.tri as mtri
    bounds = np.concatenate([[z.min() - 1], levels, [z.max() + 1]])
    cs = plt.tricontourf(mtri.Triangulation(x, y, tris), z, levels=bounds)
    pts = np.column_stack(user(px, py))
    region = np.full(len(px), -1)
    for k, col in enumerate(cs.collections):
        inside = np.zeros(len(px), bool)
        for p in col.get_paths():
            for poly in p.to_polygons():
                inside ^= matplotlib.path.Path(poly).contains_points(pts)
        region[inside & (region == -1)] = k
    second = keep & (region >= 0) & (np.array([colours[b] for b in region]) != got)

    print("checked %d mismatched %d tricontourf %d" % (keep.sum(), bad.sum(), second.sum()))
    for k in np.nonzero(bad)[0][:10]:
        print("pixel %d %d band %d want %d got %d" % (px[k], py[k], band[k], want[k], got[k]))


main()
