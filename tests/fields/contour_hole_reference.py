"""Contour lines of a grid with missing values, from contourpy.

Usage: contour_hole_reference.py FILE
FILE: first line "n m", then the n x values, the m y values and the n * m
z values (x index outermost; "nan" for a missing value), one per line,
then the levels, one per line. The quads that touch a missing value are
masked (corner_mask off: the whole quad goes).

Prints, for each level, "level L K" and then K lines "x y": the points of
contourpy's lines (all on grid edges), each once, as Python float reprs.
Exits with 2 when contourpy is missing.
"""
import sys

import numpy as np

try:
    import contourpy
except ImportError:
    sys.exit(2)


def main():
    with open(sys.argv[1]) as f:
        values = f.read().split()
    n, m = int(values[0]), int(values[1])
    rest = [float(v) for v in values[2:]]
    x, y = np.array(rest[:n]), np.array(rest[n:n + m])
    z = np.array(rest[n + m:n + m + n * m]).reshape(n, m)
    levels = rest[n + m + n * m:]
    # contourpy takes z[j][i] with y along the rows.
    zt = np.ma.masked_invalid(z.T)
    gen = contourpy.contour_generator(x, y, zt, name="serial", corner_mask=False,
                                      line_type=contourpy.LineType.Separate)
    for lev in levels:
        points = set()
        for line in gen.lines(lev):
            for px, py in line:
                points.add((float(px), float(py)))
        print("level %r %d" % (lev, len(points)))
        for px, py in sorted(points):
            print("%r %r" % (px, py))


if __name__ == "__main__":
    main()
