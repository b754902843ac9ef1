#!/usr/bin/env python3
"""Land against sea on a PNG map drawn by shdmap("GSHL") and then
shdmap("LSEA") on a Mercator map: 200 sample points at least 2 pixels from
any shoreline, each decided by point-in-polygon on the shoreline file's
polygons (read here with a reader of its own), must have the land colour or
the sea colour in the picture.

Usage: map_shading_pixels.py PNG GSHHS K F CX CY LON_CENTRE SCALE
(K the degree factor, F the map scale, CX CY the map centre in plot units,
SCALE pixels per plot unit). Prints "land N sea M" and one "BAD" line per
wrong pixel; exit 77 when shapely or PIL is missing."""

import math
import random
import struct
import sys
import warnings

try:
    import numpy as np
    from PIL import Image
    from shapely.geometry import Point, Polygon, box
    from shapely.ops import unary_union
    from shapely.prepared import prep
    from shapely.strtree import STRtree
except ImportError:
    sys.exit(77)

png, gshhs = sys.argv[1], sys.argv[2]
k, f, cx, cy, lonc, scale = (float(v) for v in sys.argv[3:9])
LAND, SEA = (0, 255, 0), (0, 0, 255)
SEA_MINIMUM = 20  # the sea leaves out polygons of this many points or fewer


def records(path):
    data = open(path, "rb").read()
    pos = 0
    while pos + 32 <= len(data):
        n, flag = struct.unpack(">ii", data[pos + 4:pos + 12])
        version = (flag >> 8) & 0xFF
        pos += 32 + (4 if version == 0 else 12 if version >= 7 else 0)
        pts = np.frombuffer(data[pos:pos + 8 * n], dtype=">i4").reshape(-1, 2) * 1e-6
        pos += 8 * n
        # Longitudes as stored: a polygon across the date line runs on
        # past 180 in one piece; copies one turn east and west cover the
        # map. A ring around the pole (one jump across the date line) is
        # closed along the pole there.
        lon, lat = pts[:, 0], pts[:, 1]
        jumps = np.nonzero(np.abs(np.diff(lon)) > 180)[0]
        if len(jumps) == 1 and lat.max() < -60:
            i = jumps[0] + 1
            lon = np.concatenate([lon[:i], [lon[i - 1], lon[i]], lon[i:]])
            lat = np.concatenate([lat[:i], [-90.0, -90.0], lat[i:]])
        for shift in (-360, 0, 360):
            yield flag & 0xFF, lon + shift, lat


def project(lon, lat):
    """The Mercator map in pixels."""
    lat = np.clip(lat, -89.9, 89.9)
    x = (np.asarray(lon) - lonc) * k
    y = np.log(np.tan((np.asarray(lat) * 0.5 + 45.0) * k))
    return (x * f + cx) * scale, (cy - y * f) * scale


# By level: land, lake, island in a lake, pond on that island. The sea's
# even-odd fill leaves land on the land less its lakes and on the islands
# in lakes less their ponds.
levels, coasts = {1: [], 2: [], 3: [], 4: []}, []
for level, lon, lat in records(gshhs):
    if level not in levels or len(lon) < 3 or lon.max() < -200 or lon.min() > 200:
        continue
    px, py = project(lon, lat)
    ring = Polygon(zip(px, py)).buffer(0)
    coasts.append(ring.boundary)
    if len(lon) > SEA_MINIMUM:
        levels[level].append(ring)
land_area = unary_union(levels[1]).difference(unary_union(levels[2])).union(
    unary_union(levels[3]).difference(unary_union(levels[4])))
coast = unary_union(coasts)
# The distance to the whole coast is the least distance to its pieces; only
# pieces whose boxes reach within 2 pixels of the point can be nearer than
# 2 pixels, so the tree's candidates decide it without a walk over every
# shoreline for each sample.
pieces = list(getattr(coast, "geoms", [coast]))
with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # the tree's interface changes in shapely 2
    coast_tree = STRtree(pieces)
land_test = prep(land_area)


def near_coast(p, limit):
    near = coast_tree.query(box(p.x - limit, p.y - limit, p.x + limit, p.y + limit))
    # Shapely 1 gives the pieces, shapely 2 their indices.
    return any((g if hasattr(g, "distance") else pieces[int(g)]).distance(p) < limit for g in near)


image = Image.open(png).convert("RGB")
rng = random.Random(5)
counts = {"land": 0, "sea": 0}
taken = 0
while taken < 200:
    lon, lat = rng.uniform(-175, 175), rng.uniform(-75, 75)
    px, py = project(lon, lat)
    p = Point(float(px), float(py))
    if near_coast(p, 2.0):
        continue
    taken += 1
    want = "land" if land_test.contains(p) else "sea"
    counts[want] += 1
    got = image.getpixel((int(round(float(px))), int(round(float(py)))))
    if got != (LAND if want == "land" else SEA):
        print("BAD %s at %.3f %.3f pixel %.1f %.1f colour %s" % (want, lon, lat, px, py, got))
print("land %d sea %d" % (counts["land"], counts["sea"]))
