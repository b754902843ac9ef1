#!/usr/bin/python3
"""Projected corners of the 3D box for a table of views, computed with numpy
as a camera looking from the eye at the focus (world Z up), for the tests of
the view transformation.

Usage: view_reference.py

For every view one line
    view NAME PROJ LX LY LZ EYE E1 E2 E3 FX FY FZ UP ANGLE NEAR FAR WIDTH
(PROJ 0 perspective, 1 orthographic; EYE "ABS" with the eye in absolute 3D
coordinates or "ANGL" with azimuth, elevation and distance; the focus in
absolute coordinates; UP and ANGLE the view-up turn and the full view
angle in degrees, ANGLE 0 for the default view angle; FAR -1 for no back
plane), then eight lines
    corner X Y Z XP YP DEPTH
with the corner in absolute coordinates, its plot coordinates relative to
the centre of the axis rectangle in units of the picture scale (x right,
y down) and its depth as a fraction of the view volume (0 at the front
plane, 1 at the back plane).
"""
import itertools

import numpy as np

PI = 3.1415927  # the degree factor of the view settings
DEFAULT_HALF_ANGLE = 0.24497869610786438  # atan(0.25) in single precision

# name, projection, box, eye, focus, up, full angle, near, far, width
VIEWS = [
    ("default", 0, (2, 2, 2), (4, -5, 4), (0, 0, 0), 0, 0, 1, -1, 1),
    ("azimuth 30 elevation 20", 0, (2, 2, 2), (30, 20, 8), (0, 0, 0), 0, 0, 1, -1, 1),
    ("off-centre focus, turned", 0, (2, 2, 2), (0.1, -6, 1), (0.5, 0, -0.3), 25, 40, 1, -1, 1),
    ("back plane", 0, (2, 2, 2), (3, 4, 2.5), (0, 0, 0), 0, 0, 2, 12, 1),
    ("flat box", 0, (4, 2, 1), (6, -5, 3), (0, 0, 0), -40, 60, 1, -1, 1),
    ("straight above", 0, (2, 2, 2), (0, 0, 6), (0, 0, 0), 0, 0, 1, -1, 1),
    ("straight below", 0, (2, 2, 2), (0, 0, -6), (0, 0, 0), 0, 0, 1, -1, 1),
    ("orthographic", 1, (2, 2, 2), (4, -5, 4), (0, 0, 0), 0, 0, 1, -1, 1),
    ("orthographic zoomed, back plane", 1, (2, 3, 1.5), (-3, -4, 5), (0.2, 0, 0), 10, 0, 1, 20, 2),
    ("orthographic from below", 1, (2, 2, 2), (0, 0, -5), (0, 0, 0), 0, 0, 1, -1, 1),
]


def angles_eye(azimuth, elevation, r):
    a, b = azimuth * PI / 180, elevation * PI / 180
    return r * np.cos(b) * np.sin(a), r * np.cos(b) * np.cos(a), r * np.sin(b)


def camera(eye, focus):
    """Right, up and viewing direction of a camera at eye looking at focus."""
    n = focus - eye
    n = n / np.linalg.norm(n)
    side = np.cross(n, [0.0, 0.0, 1.0])
    if np.linalg.norm(side) < 1e-9:
        # Looking straight down or up: X stays to the right.
        u = np.array([1.0, 0.0, 0.0])
        v = np.cross(u, n)
        return u, v, n
    u = side / np.linalg.norm(side)
    return u, np.cross(u, n), n


def main():
    for name, proj, box, given, focus, up, angle, near, far, width in VIEWS:
        kind = "ANGL" if name.startswith("azimuth") else "ABS"
        eye = angles_eye(*given) if kind == "ANGL" else given
        eye, focus, box = np.array(eye, float), np.array(focus, float), np.array(box, float)
        print("view", name.replace(" ", "_"), proj, *box, kind, *given, *focus, up, angle, near, far, width)
        u, v, n = camera(eye, focus)
        g = up * PI / 180
        right, upward = np.cos(g) * u - np.sin(g) * v, np.sin(g) * u + np.cos(g) * v
        t = np.tan(angle * PI / 360 if angle else DEFAULT_HALF_ANGLE)
        for corner in itertools.product((-1, 1), repeat=3):
            p = np.array(corner) * box / 2
            d = p - eye
            depth = n @ d
            if proj == 0:
                x, y = right @ d / (t * depth), upward @ d / (t * depth)
                z = (depth - near) / depth if far < 0 else far * (depth - near) / (depth * (far - near))
            else:
                back = far if far >= 0 else 2 * np.linalg.norm(eye)
                x, y = right @ d * width / 2, upward @ d * width / 2
                z = depth * width / (2 * back)
            print("corner", *p, repr(x), repr(-y), repr(z))


if __name__ == "__main__":
    main()
