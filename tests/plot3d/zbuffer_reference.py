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


def compare(w, h, tris, png_path, tolerance, margin=1.0):
    """Render the triangles (an array n x 3 x 6) on a w x h picture and
    compare with the PNG: the number of compared pixels, of mismatches (a
    channel more than tolerance apart), and lines about the first few.
    Pixels closer than margin to an edge are not compared."""
    png = np.asarray(Image.open(png_path).convert("RGB")).astype(int)
    assert png.shape[:2] == (h, w), png.shape
    best = np.full((h, w), np.inf)
    winner = np.full((h, w), -1)
    colour = np.zeros((h, w, 3))
    colour[:] = png[0, 0]
    near_edge = np.zeros((h, w), bool)
    for k, t in enumerate(tris):
        # Only the pixels around the triangle's bounding box can change.
        i0 = int(max(0, np.floor(t[:, 0].min()) - 2))
        i1 = int(min(w, np.ceil(t[:, 0].max()) + 3))
        j0 = int(max(0, np.floor(t[:, 1].min()) - 2))
        j1 = int(min(h, np.ceil(t[:, 1].max()) + 3))
        if i0 >= i1 or j0 >= j1:
            continue
        jj, ii = np.mgrid[j0:j1, i0:i1].astype(float)
        box = (slice(j0, j1), slice(i0, i1))
        (x0, y0), (x1, y1), (x2, y2) = t[:, 0:2]
        for (ax, ay), (bx, by) in (((x0, y0), (x1, y1)), ((x1, y1), (x2, y2)), ((x2, y2), (x0, y0))):
            ex, ey = bx - ax, by - ay
            length = ex * ex + ey * ey
            s = np.clip(((ii - ax) * ex + (jj - ay) * ey) / length, 0, 1) if length > 0 else 0
            near_edge[box] |= np.hypot(ii - ax - s * ex, jj - ay - s * ey) < margin
        den = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2)
        if abs(den) < 1e-12:
            continue
        a = ((y1 - y2) * (ii - x2) + (x2 - x1) * (jj - y2)) / den
        b = ((y2 - y0) * (ii - x2) + (x0 - x2) * (jj - y2)) / den
        c = 1 - a - b
        inside = (a >= 0) & (b >= 0) & (c >= 0)
        depth = a * t[0, 2] + b * t[1, 2] + c * t[2, 2]
        take = inside & (depth < best[box])
        best[box][take] = depth[take]
        winner[box][take] = k
        for ch in range(3):
            value = a * t[0, 3 + ch] + b * t[1, 3 + ch] + c * t[2, 3 + ch]
            colour[box + (ch,)][take] = value[take]
    stable = ~near_edge
    padded = np.pad(winner, 1, constant_values=-2)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            stable &= padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] == winner
    diff = np.abs(np.rint(colour) - png).max(axis=2)
    bad = stable & (diff > tolerance)
    report = ["pixel %d %d want %s got %s" % (i, j, np.rint(colour[j, i]), png[j, i])
              for j, i in list(zip(*np.nonzero(bad)))[:5]]
    return int(stable.sum()), int(bad.sum()), report


def main():
    lines = open(sys.argv[1]).read().split("\n")
    w, h = (int(v) for v in lines[0].split())
    rows = [list(map(float, l.split())) for l in lines[1:] if l.strip()]
    compared, bad, report = compare(w, h, np.array(rows).reshape(-1, 3, 6), sys.argv[2], 3)
    print("compared %d mismatched %d" % (compared, bad))
    for line in report:
        print(line)


if __name__ == "__main__":
    main()
