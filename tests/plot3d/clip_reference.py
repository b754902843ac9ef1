#!/usr/bin/python3
"""Clipping of 3D segments, computed with numpy on its own, for the tests of
the 3D pen.

Usage: clip_reference.py FILE

FILE holds the lines
    box LX LY LZ
    centre CX CY SCALE
    matrix M0 M1 M2 M3        (four lines: the rows x, y, z, w)
    segment X0 Y0 Z0 X1 Y1 Z1 world (none | XP0 YP0 XP1 YP1) eye (none | ...)
with the library's results after each segment: the projected ends of the
part inside the box and of the part inside the view volume (or none).

The reference clips each segment parametrically: against the slabs of the
box in absolute coordinates, and against the six half-spaces of the view
volume (-w <= x <= w, -w <= y <= w, 0 <= z <= w) in homogeneous clip
coordinates; it projects the ends with the matrix. It prints
    segments N world A eye B
(A and B the segments on which both agree) and
    worst D
the largest distance in plot units between the two results.
"""
import sys

import numpy as np


def clip_parametric(p0, p1, normals, offsets):
    """The parameter range [t0, t1] of p0 + t (p1 - p0) where every
    normals . p + offsets >= 0, or None."""
    t0, t1 = 0.0, 1.0
    for n, o in zip(normals, offsets):
        a = n @ p0 + o
        b = n @ p1 + o
        if a < 0 and b < 0:
            return None
        if a < 0:
            t0 = max(t0, a / (a - b))
        elif b < 0:
            t1 = min(t1, a / (a - b))
    return (t0, t1) if t1 > t0 else None


def main():
    box = centre = None
    m = []
    rows = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "box":
            box = np.array([float(v) for v in f[1:4]])
        elif f[0] == "centre":
            centre = [float(v) for v in f[1:4]]
        elif f[0] == "matrix":
            m.append([float(v) for v in f[1:5]])
        elif f[0] == "segment":
            rows.append(f[1:])
    m = np.array(m)
    cx, cy, scale = centre
    h = box / 2

    def project(q):
        c = m @ q
        return np.array([cx + scale * c[0] / c[3], cy - scale * c[1] / c[3]])

    # The box: h_i - p_i >= 0 and h_i + p_i >= 0 in homogeneous (x, y, z, 1).
    box_normals, box_offsets = [], []
    for i in range(3):
        for sign in (1, -1):
            n = np.zeros(4)
            n[i] = sign
            n[3] = h[i]
            box_normals.append(n)
            box_offsets.append(0.0)
    view_normals = [np.array(v, float) for v in
                    ((1, 0, 0, 1), (-1, 0, 0, 1), (0, 1, 0, 1), (0, -1, 0, 1), (0, 0, 1, 0), (0, 0, -1, 1))]
    view_offsets = [0.0] * 6

    agree = {"world": 0, "eye": 0}
    worst = 0.0
    for f in rows:
        p0 = np.array([float(v) for v in f[0:3]] + [1.0])
        p1 = np.array([float(v) for v in f[3:6]] + [1.0])
        rest = f[6:]
        results = {}
        k = 0
        while k < len(rest):
            name = rest[k]
            if rest[k + 1] == "none":
                results[name] = None
                k += 2
            else:
                results[name] = np.array([float(v) for v in rest[k + 1:k + 5]])
                k += 5
        for name in ("world", "eye"):
            if name == "world":
                r = clip_parametric(p0, p1, box_normals, box_offsets)
                ends = None if r is None else [project(p0 + t * (p1 - p0)) for t in r]
            else:
                c0, c1 = m @ p0, m @ p1
                r = clip_parametric(c0, c1, view_normals, view_offsets)
                ends = None
                if r is not None:
                    q = [c0 + t * (c1 - c0) for t in r]
                    ends = [np.array([cx + scale * e[0] / e[3], cy - scale * e[1] / e[3]]) for e in q]
            got = results.get(name)
            if ends is None and got is None:
                agree[name] += 1
            elif ends is not None and got is not None:
                d = max(np.linalg.norm(ends[0] - got[0:2]), np.linalg.norm(ends[1] - got[2:4]))
                worst = max(worst, d)
                if d < 1e-6:
                    agree[name] += 1
            elif ends is not None and np.linalg.norm(ends[0] - ends[1]) < 1e-9:
                agree[name] += 1  # a piece of no length either way
    print("segments %d world %d eye %d" % (len(rows), agree["world"], agree["eye"]))
    print("worst %.3g" % worst)


main()
