#!/usr/bin/python3
"""Reference HSV and RGB conversions for the colour tests, from Python's
colorsys module. Prints one case per line with exact values (float.hex):
  H <h> <s> <v> <r> <g> <b>     hsv_to_rgb with h in degrees
  R <r> <g> <b> <h> <s> <v>     rgb_to_hsv with h in degrees 0..360
Usage: colorsys_reference.py SEED COUNT
"""
import colorsys
import random
import sys


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rnd = random.Random(seed)
    hues = [0.0, 30.0, 60.0, 90.0, 120.0, 180.0, 240.0, 300.0, 359.999, 360.0]
    fixed = [(h, s, v) for h in hues for s in (0.0, 0.5, 1.0) for v in (0.0, 0.25, 1.0)]
    for h, s, v in fixed + [(rnd.uniform(0, 360), rnd.random(), rnd.random()) for _ in range(count)]:
        r, g, b = colorsys.hsv_to_rgb(h / 360.0, s, v)
        print("H", *(x.hex() for x in (h, s, v, r, g, b)))
    corners = [(r, g, b) for r in (0.0, 0.5, 1.0) for g in (0.0, 0.5, 1.0) for b in (0.0, 0.5, 1.0)]
    for r, g, b in corners + [(rnd.random(), rnd.random(), rnd.random()) for _ in range(count)]:
        h, s, v = colorsys.rgb_to_hsv(r, g, b)
        print("R", *(x.hex() for x in (r, g, b, h * 360.0, s, v)))


main()
