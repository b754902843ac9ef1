#!/usr/bin/python3
"""Contour lines of triangulated data from matplotlib's tricontour
generator, compared with the lines of tripts. Usage: tricontour_reference.py FILE

FILE, one item per line (numbers separated by blanks):
  level
  x, y, z (one line each)
  i1, i2, i3 (one line each, point numbers from 1)
  then one line of ours per line: x0 y0 x1 y1 ...

Prints "lines OURS THEIRS", "closed OURS THEIRS" (lines whose ends meet)
and "segments OURS THEIRS unmatched U": the straight pieces of all lines as
unordered point pairs, U of ours having no partner within 1e-9 among
theirs (or the other way round).
"""
import sys

import matplotlib

matplotlib.use("Agg")
import numpy as np  # noqa: E402
import matplotlib.tri as mtri  # noqa: E402
from matplotlib import _tri  # noqa: E402

TOL = 1e-9


def segments(lines):
    out = []
    for line in lines:
        for a, b in zip(line[:-1], line[1:]):
            pa, pb = tuple(a), tuple(b)
            out.append(pa + pb if pa <= pb else pb + pa)
    return np.array(sorted(out)).reshape(-1, 4)


def unmatched(a, b):
    """Segments of a with no partner in b within TOL (each used once)."""
    used = np.zeros(len(b), bool)
    missing = 0
    for s in a:
        d = np.max(np.abs(b - s), axis=1) if len(b) else np.array([])
        cand = np.where((d <= TOL) & ~used)[0]
        if len(cand) == 0:
            missing += 1
        else:
            used[cand[0]] = True
    return missing + int(np.count_nonzero(~used))


def closed(line):
    return len(line) > 2 and np.max(np.abs(line[0] - line[-1])) <= TOL


def main():
    with open(sys.argv[1]) as f:
        rows = [line.split() for line in f]
    level = float(rows[0][0])
    x, y, z = (np.array(rows[k], float) for k in (1, 2, 3))
    tris = np.column_stack([np.array(rows[k], int) - 1 for k in (4, 5, 6)])
    ours = [np.array(r, float).reshape(-1, 2) for r in rows[7:] if r]
    t = mtri.Triangulation(x, y, tris)
    theirs, _ = _tri.TriContourGenerator(t.get_cpp_triangulation(), z).create_contour(level)
    theirs = [np.asarray(l, float) for l in theirs]
    print("lines %d %d" % (len(ours), len(theirs)))
    print("closed %d %d" % (sum(map(closed, ours)), sum(map(closed, theirs))))
    so, st = segments(ours), segments(theirs)
    print("segments %d %d unmatched %d" % (len(so), len(st), unmatched(so, st)))


if __name__ == "__main__":
    main()
