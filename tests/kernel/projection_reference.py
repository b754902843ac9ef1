#!/usr/bin/python3
"""Reference points of map projections on the unit sphere, from pyproj.

Usage: projection_reference.py CASE...
Each CASE is "NAME;PROJ;MODE;LON_LO;LON_HI;LAT_LO;LAT_HI". For each case 20
points of the box LON_LO..LON_HI x LAT_LO..LAT_HI are projected (its four
corners, the middles of its four edges and 12 points inside); each gives a
line "NAME lon lat x y" (Python float reprs).

The library takes angles with a single-precision degree factor K, so the
points are handed to pyproj as the angles the library works with:
  deg    longitude and latitude times K;
  polar  the latitude from its polar distance (90 - lat) times K, as conical
         maps and maps centred on a pole measure it;
  pole   as polar, and y measured from the projected north pole (the apex
         of the cone);
"""
import math
import random
import sys

import numpy as np

K = 0.01745329277777778


def box_points(lon_lo, lon_hi, lat_lo, lat_hi, rng):
    lon_m, lat_m = (lon_lo + lon_hi) / 2, (lat_lo + lat_hi) / 2
    pts = [(lon_lo, lat_lo), (lon_hi, lat_lo), (lon_lo, lat_hi), (lon_hi, lat_hi),
           (lon_m, lat_lo), (lon_m, lat_hi), (lon_lo, lat_m), (lon_hi, lat_m)]
    pts += [(rng.uniform(lon_lo, lon_hi), rng.uniform(lat_lo, lat_hi)) for _ in range(12)]
    return pts


def effective(lon, lat, mode):
    lam = math.degrees(lon * K)
    if mode == "deg":
        phi = math.degrees(lat * K)
    else:
        phi = math.degrees(math.pi / 2 - (90.0 - lat) * K)
    # The poles themselves: K is a little larger than pi / 180.
    return lam, max(-90.0, min(90.0, phi))


def main():
    from pyproj import Transformer
    rng = random.Random(53)
    for case in sys.argv[1:]:
        name, proj, mode, lon_lo, lon_hi, lat_lo, lat_hi = case.split(";")
        pts = box_points(float(lon_lo), float(lon_hi), float(lat_lo), float(lat_hi), rng)
        # +over: longitudes just beyond 180 (K is a little large) stay there.
        t = Transformer.from_crs("+proj=lonlat +R=1 +over", proj + " +R=1 +over +no_defs", always_xy=True)
        ins = [effective(lon, lat, mode) for lon, lat in pts]
        xs, ys = t.transform([p[0] for p in ins], [p[1] for p in ins], errcheck=True)
        if mode == "pole":
            _, y_pole = t.transform(0.0, 90.0, errcheck=True)
            ys = [y - y_pole for y in ys]
        for (lon, lat), x, y in zip(pts, xs, ys):
            print(name, repr(float(lon)), repr(float(lat)), repr(float(x)), repr(float(y)))


if __name__ == "__main__":
    main()
