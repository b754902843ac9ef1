#!/usr/bin/python3
"""Reference conversions for trfco1, trfco2, trfco3 (numpy) and trfmat
(scipy's regular-grid interpolator). Usage: coordinates_reference.py SEED COUNT

Each line: a routine name, the keywords or dimensions, the input values and,
after ";", the expected output values, all as Python float reprs (exact).
  trfco1 FROM TO n x... ; x'...
  trfco2 FROM TO n x... y... ; x'... y'...
  trfco3 FROM TO n x... y... z... ; x'... y'... z'...
  trfmat nx ny nx2 ny2 z... ; z2...
"""
import random
import sys

import numpy as np
from scipy.interpolate import RegularGridInterpolator


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def line(name, head, inputs, outputs):
    print(name, head, fmt(np.concatenate(inputs)), ";", fmt(np.concatenate(outputs)))


def angle(x, y):
    a = np.degrees(np.arctan2(y, x))
    return np.where((x == 0) & (y == 0), 0.0, a)


def to_rect(kind, a, b, c):
    if kind == "RECT":
        return a, b, c
    if kind == "SPHE":
        lon, lat = np.radians(a), np.radians(b)
        return c * np.cos(lon) * np.cos(lat), c * np.sin(lon) * np.cos(lat), c * np.sin(lat)
    phi = np.radians(a)  # CYLI
    return b * np.cos(phi), b * np.sin(phi), c


def from_rect(kind, x, y, z):
    if kind == "RECT":
        return x, y, z
    rho = np.hypot(x, y)
    if kind == "SPHE":
        return angle(x, y), np.degrees(np.arctan2(z, rho)), np.sqrt(x * x + y * y + z * z)
    return angle(x, y), rho, z


def trfco3_case(rng, n, src, dst):
    if src == "RECT":
        pts = rng.uniform(-10, 10, (3, n))
    elif src == "SPHE":
        pts = np.vstack([rng.uniform(-180, 180, n), rng.uniform(-89, 89, n), rng.uniform(0.1, 10, n)])
    else:
        pts = np.vstack([rng.uniform(-180, 180, n), rng.uniform(0.1, 10, n), rng.uniform(-10, 10, n)])
    if src in ("SPHE", "CYLI") and dst in ("SPHE", "CYLI"):
        # The angle is carried over unchanged between these two.
        if src == "SPHE":
            lat = np.radians(pts[1])
            out = (pts[0], pts[2] * np.cos(lat), pts[2] * np.sin(lat))
        else:
            out = (pts[0], np.degrees(np.arctan2(pts[2], pts[1])), np.hypot(pts[1], pts[2]))
    else:
        out = from_rect(dst, *to_rect(src, *pts))
    line("trfco3", f"{src} {dst} {n}", pts, out)


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = np.random.default_rng(seed)
    pick = random.Random(seed)
    kinds3 = ["RECT", "SPHE", "CYLI"]
    for _ in range(count):
        n = pick.randrange(1, 12)
        x = rng.uniform(-720, 720, n)
        line("trfco1", f"DEGR RADI {n}", [x], [np.radians(x)])
        line("trfco1", f"RADI DEGR {n}", [x], [np.degrees(x)])
        xy = rng.uniform(-50, 50, (2, n))
        line("trfco2", f"RECT POLA {n}", xy, [angle(*xy), np.hypot(*xy)])
        ar = np.vstack([rng.uniform(-360, 360, n), rng.uniform(0, 50, n)])
        line("trfco2", f"POLA RECT {n}", ar,
             [ar[1] * np.cos(np.radians(ar[0])), ar[1] * np.sin(np.radians(ar[0]))])
        src, dst = pick.sample(kinds3, 2)
        trfco3_case(rng, n, src, dst)
        nx, ny, nx2, ny2 = (pick.randrange(2, 9) for _ in range(4))
        z = rng.uniform(-100, 100, (nx, ny))
        grid = RegularGridInterpolator((np.arange(nx), np.arange(ny)), z)
        xi = np.linspace(0, nx - 1, nx2)
        yi = np.linspace(0, ny - 1, ny2)
        pts = np.array([[a, b] for a in xi for b in yi])
        line("trfmat", f"{nx} {ny} {nx2} {ny2}", [z.ravel()], [grid(pts)])
    # Points on the axes and at the origin.
    special = np.array([[0.0, 0.0, 0.0, 3.0, -1.0], [0.0, 0.0, 0.0, 0.0, 1.0], [5.0, -5.0, 0.0, 0.0, 0.0]])
    line("trfco3", "RECT SPHE 5", special, from_rect("SPHE", *special))
    line("trfco3", "RECT CYLI 5", special, from_rect("CYLI", *special))
    cyl = np.array([[30.0, 0.0, 45.0], [0.0, 0.0, 2.0], [4.0, -4.0, 0.0]])
    line("trfco3", "CYLI SPHE 3", cyl, [cyl[0], np.degrees(np.arctan2(cyl[2], cyl[1])), np.hypot(cyl[1], cyl[2])])


if __name__ == "__main__":
    main()
