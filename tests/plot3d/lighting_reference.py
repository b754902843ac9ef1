"""The illumination model in numpy, for the lighting tests.

Usage: lighting_reference.py CASES

CASES holds scenes. A scene starts with a line
  "S ex ey ez  sa(3)  ma(3)  md(3)  ms(3)  expo"
(view point, scene ambient, material ambient, diffuse, specular, exponent),
then eight lines
  "L on  px py pz  a(3)  d(3)  s(3)  c0 c1 c2"
one per light, then any number of lines
  "P px py pz  nx ny nz  r g b  colour"
with a point, its unit normal, the library's lit colour and the explicit
colour value that the library's lighting query returned for it.

For every point: C = sa * ma + sum over lights that are on of
(ma * a + md * d * max(k, 0) + S) / (c0 + c1 d + c2 d^2), k the cosine
between the normal and the direction to the light, S = ms * s * r^e for the
reflection r of the light seen from the view point when ms * s > 1e-35,
k > 1e-7 and r > 0; each component at most 1.

Prints "points N maxdiff D colours M" (M colour values that differ from
0x01BBGGRR of the model's colour, each component int(x * 255 + 0.5)).
"""
import sys

import numpy as np


def model(scene, lights, p, n):
    eye, sa, ma, md, ms, e = scene
    c = sa * ma
    v = eye - p
    v = v / np.linalg.norm(v)
    for on, pos, a, d, s, c0, c1, c2 in lights:
        if not on:
            continue
        l = pos - p
        dist = np.linalg.norm(l)
        q = dist * c1 + c0 + dist * dist * c2
        lu = l / dist
        k = float(np.dot(lu, n))
        r = 2 * k * n - lu
        sv = float(np.dot(r, v))
        diffuse = md * d * k if k >= 0 else np.zeros(3)
        base = ms * s
        spec = np.where((base > 1e-35) & (k > 1e-7) & (sv > 0), base * np.power(max(sv, 0.0), e), 0.0)
        c = c + (ma * a + diffuse + spec) / q
    return np.minimum(c, 1.0)


def main():
    scene, lights = None, []
    count, worst, bad = 0, 0.0, 0
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        v = [float(x) for x in f[1:]]
        if f[0] == "S":
            scene = (np.array(v[0:3]), np.array(v[3:6]), np.array(v[6:9]), np.array(v[9:12]),
                     np.array(v[12:15]), v[15])
            lights = []
        elif f[0] == "L":
            lights.append((v[0] == 1, np.array(v[1:4]), np.array(v[4:7]), np.array(v[7:10]),
                           np.array(v[10:13]), v[13], v[14], v[15]))
        else:
            want = model(scene, lights, np.array(v[0:3]), np.array(v[3:6]))
            worst = max(worst, float(np.max(np.abs(want - np.array(v[6:9])))))
            comp = [int(x * 255 + 0.5) for x in want]
            if int(v[9]) != 0x01000000 | comp[2] << 16 | comp[1] << 8 | comp[0]:
                bad += 1
            count += 1
    print("points %d maxdiff %.3e colours %d" % (count, worst, bad))


if __name__ == "__main__":
    main()
