"""Independent z-buffer of flat-projected triangles for the z-buffer tests.

Usage: zbuffer_reference.py SCENE PNG

SCENE holds a line "W H" and then three lines "u v d r g b" per triangle:
pixel position (x right, y down), depth (smaller is nearer) and colour
0..255 of each vertex. For every pixel centre (i, j) the nearest triangle
that contains it gives the colour, interpolated barycentrically; pixels
that no triangle covers keep the PNG's background (its pixel (0, 0)).
Pixels closer than one pixel to a triangle's edge, or next to a visible
intersection (a pixel of another winner among the eight neighbours), are
not compared.

Prints "compared N mismatched M" and up to five mismatches.
"""
import sys

import numpy as np
from PIL import Image


def main():
    lines = open(sys.argv[1]).read().split("\n")
    w, h = (int(v) for v in lines[0].split())
    rows = [list(map(float, l.split())) for l in lines[1:] if l.strip()]
    tris = np.array(rows).reshape(-1, 3, 6)
    png = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
    assert png.shape[:2] == (h, w), png.shape
    jj, ii = np.mgrid[0:h, 0:w].astype(float)
    best = np.full((h, w), np.inf)
    winner = np.full((h, w), -1)
    colour = np.zeros((h, w, 3))
    colour[:] = png[0, 0]
    near_edge = np.zeros((h, w), bool)
    for k, t in enumerate(tris):
        (x0, y0), (x1, y1), (x2, y2) = t[:, 0:2]
        for (ax, ay), (bx, by) in (((x0, y0), (x1, y1)), ((x1, y1), (x2, y2)), ((x2, y2), (x0, y0))):
            ex, ey = bx - ax, by - ay
            length = ex * ex + ey * ey
            s = np.clip(((ii - ax) * ex + (jj - ay) * ey) / length, 0, 1) if length > 0 else 0
            near_edge |= np.hypot(ii - ax - s * ex, jj - ay - s * ey) < 1.0
        den = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2)
        if abs(den) < 1e-12:
            continue
        a = ((y1 - y2) * (ii - x2) + (x2 - x1) * (jj - y2)) / den
        b = ((y2 - y0) * (ii - x2) + (x0 - x2) * (jj - y2)) / den
        c = 1 - a - b
        inside = (a >= 0) & (b >= 0) & (c >= 0)
        depth = a * t[0, 2] + b * t[1, 2] + c * t[2, 2]
        take = inside & (depth < best)
        best[take] = depth[take]
        winner[take] = k
        for ch in range(3):
            value = a * t[0, 3 + ch] + b * t[1, 3 + ch] + c * t[2, 3 + ch]
            colour[..., ch][take] = value[take]
    stable = ~near_edge
    padded = np.pad(winner, 1, constant_values=-2)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            stable &= padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] == winner
    diff = np.abs(np.rint(colour) - png).max(axis=2)
    bad = stable & (diff > 3)
    print("compared %d mismatched %d" % (stable.sum(), bad.sum()))
    for j, i in list(zip(*np.nonzero(bad)))[:5]:
        print("pixel %d %d want %s got %s" % (i, j, np.rint(colour[j, i]), png[j, i]))


main()
