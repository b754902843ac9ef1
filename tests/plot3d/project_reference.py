#!/usr/bin/python3
"""Plot coordinates of absolute 3D points under the default perspective
camera, computed with numpy (the camera of view_reference.py), for the
tests of the 3D axes, the box planes and the grid on the box.

Usage: project_reference.py FILE

FILE holds the lines
    eye EX EY EZ
    centre CX CY SCALE
    point X Y Z          (any number of them)
with the view point in absolute coordinates (the focus is the centre of
the box, the view-up angle 0, the default view angle) and the centre and
scale of the picture. Prints "XP YP" for every point, in plot units.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from view_reference import DEFAULT_HALF_ANGLE, camera  # noqa: E402


def main():
    eye = centre = None
    points = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "eye":
            eye = np.array([float(v) for v in f[1:4]])
        elif f[0] == "centre":
            centre = [float(v) for v in f[1:4]]
        elif f[0] == "point":
            points.append(np.array([float(v) for v in f[1:4]]))
    u, v, n = camera(eye, np.zeros(3))
    t = np.tan(DEFAULT_HALF_ANGLE)
    cx, cy, scale = centre
    for p in points:
        d = p - eye
        w = t * (n @ d)
        print("%.9f %.9f" % (cx + scale * (u @ d) / w, cy - scale * (v @ d) / w))


main()
