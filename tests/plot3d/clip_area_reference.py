#!/usr/bin/python3
"""Areas of planar convex polygons clipped to the 3D box, computed with
scipy, for the tests of the polygon clipping of the 3D pen.

Usage: clip_area_reference.py FILE

FILE holds the line
    box LX LY LZ
and, for every polygon, the lines
    polygon X Y Z X Y Z ...      (the convex polygon, in its plane)
    clipped X Y Z ...            (the library's clipped polygon, maybe empty)

The reference intersects the polygon's half-planes with the box's
half-spaces, all written in 2D coordinates of the polygon's plane, with
scipy.spatial.HalfspaceIntersection (its interior point from a linear
program) and takes the area of their convex hull. The library's polygon
must lie in the box and in the plane and have the same area. Prints
    polygons N agree A
"""
import sys

import numpy as np
from scipy.optimize import linprog
from scipy.spatial import ConvexHull, HalfspaceIntersection


def reference_area(pts, h):
    origin = pts[0]
    e1 = pts[1] - origin
    e1 /= np.linalg.norm(e1)
    normal = np.cross(pts[1] - origin, pts[2] - origin)
    normal /= np.linalg.norm(normal)
    e2 = np.cross(normal, e1)
    q = np.array([[(p - origin) @ e1, (p - origin) @ e2] for p in pts])
    # Half-planes A [s, t] + b <= 0.
    halfspaces = []
    area = 0.5 * np.sum(q[:, 0] * np.roll(q[:, 1], -1) - np.roll(q[:, 0], -1) * q[:, 1])
    orient = 1 if area > 0 else -1
    n = len(q)
    for i in range(n):
        a, b = q[i], q[(i + 1) % n]
        d = (b - a) * orient
        inward = np.array([-d[1], d[0]])
        halfspaces.append([-inward[0], -inward[1], inward @ a])
    for i in range(3):
        for sign in (1, -1):
            # sign * (origin_i + s e1_i + t e2_i) <= h_i
            halfspaces.append([sign * e1[i], sign * e2[i], sign * origin[i] - h[i]])
    hs = np.array(halfspaces)
    norms = np.linalg.norm(hs[:, :2], axis=1)
    # The centre of the largest circle inside every half-plane.
    res = linprog([0, 0, -1], A_ub=np.c_[hs[:, :2], norms], b_ub=-hs[:, 2],
                  bounds=[(None, None), (None, None), (0, None)])
    if res.status != 0 or res.x[2] < 1e-9:
        return 0.0, origin, e1, e2, normal
    hi = HalfspaceIntersection(hs, res.x[:2])
    return ConvexHull(hi.intersections).volume, origin, e1, e2, normal


def main():
    lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
    h = np.array([float(v) for v in lines[0][1:4]]) / 2
    total = agree = 0
    for k in range(1, len(lines), 2):
        pts = np.array([float(v) for v in lines[k][1:]]).reshape(-1, 3)
        got = np.array([float(v) for v in lines[k + 1][1:]]).reshape(-1, 3)
        total += 1
        area, origin, e1, e2, normal = reference_area(pts, h)
        ok = True
        if len(got) > 0:
            ok = bool(np.all(np.abs(got) <= h + 1e-12)) and bool(np.all(np.abs((got - origin) @ normal) < 1e-9))
            q = np.array([[(p - origin) @ e1, (p - origin) @ e2] for p in got])
            mine = 0.5 * abs(np.sum(q[:, 0] * np.roll(q[:, 1], -1) - np.roll(q[:, 0], -1) * q[:, 1]))
        else:
            mine = 0.0
        if ok and abs(mine - area) <= 1e-9 * max(1.0, area):
            agree += 1
        else:
            print("polygon %d: area %.12g, reference %.12g" % (total, mine, area), file=sys.stderr)
    print("polygons %d agree %d" % (total, agree))


main()
