"""Checks clipped segments against shapely.

Input file, one case per line:
  R xmin ymin xmax ymax x1 y1 x2 y2 flag [cx1 cy1 cx2 cy2]
  C cx cy r x1 y1 x2 y2 flag [cx1 cy1 cx2 cy2]
flag is the clipper's result (-1 nothing, 0 start kept, 1 start moved),
followed by the clipped segment unless the flag is -1.

Prints one line per case: "ok" or "bad <reason>". The clipped part may differ
from the exact intersection only where the clipper's tolerance allows: by at
most 0.001 outside the rectangle, and within 0.1 of the circle's radius.
"""
import math
import sys

from shapely.geometry import LineString, Point, box

EPS = 1e-6


def seg(x1, y1, x2, y2):
    return LineString([(x1, y1), (x2, y2)])


def param(src, x, y):
    (ax, ay), (bx, by) = src.coords
    dx, dy = bx - ax, by - ay
    return ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)


def piece(src, t0, t1):
    (ax, ay), (bx, by) = src.coords
    p = lambda t: (ax + t * (bx - ax), ay + t * (by - ay))
    return LineString([p(t0), p(t1)]) if t1 > t0 else Point(p(t0))


def exact_interval(src, region):
    """The exact visible part as an interval of the source parameter."""
    g = src.intersection(region)
    if g.is_empty:
        return None
    ts = []
    for c in getattr(g, "geoms", [g]):
        ts += [param(src, x, y) for x, y in c.coords]
    return min(ts), max(ts)


def check(region_exact, band, src, flag, ours):
    ex = exact_interval(src, region_exact)
    diffs = []
    if flag == -1:
        if ex is not None:
            diffs.append(ex)
    else:
        x1, y1, x2, y2 = ours
        if flag == 0 and (x1, y1) != src.coords[0]:
            return "start moved but flag 0"
        if Point(x1, y1).distance(src) > 1e-6 or Point(x2, y2).distance(src) > 1e-6:
            return "clipped part leaves the segment"
        o0, o1 = param(src, x1, y1), param(src, x2, y2)
        if o1 < o0 - 1e-12:
            return "direction reversed"
        if ex is None:
            diffs.append((o0, o1))
        else:
            diffs += [(min(o0, ex[0]), max(o0, ex[0])), (min(o1, ex[1]), max(o1, ex[1]))]
    scale = src.length
    for t0, t1 in diffs:
        if (t1 - t0) * scale <= EPS:
            continue
        if not piece(src, t0, t1).within(band):
            return "differs outside the tolerance over %.6f" % ((t1 - t0) * scale)
    return "ok"


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            kind = p[0]
            v = [float(t) for t in p[1:]]
            if kind == "R":
                xmin, ymin, xmax, ymax, x1, y1, x2, y2, flag = v[:9]
                exact = box(xmin, ymin, xmax, ymax)
                band = box(xmin - 0.0011, ymin - 0.0011, xmax + 0.0011, ymax + 0.0011).difference(
                    box(xmin + EPS, ymin + EPS, xmax - EPS, ymax - EPS))
                rest = v[9:]
            else:
                cx, cy, r, x1, y1, x2, y2, flag = v[:8]
                exact = Point(cx, cy).buffer(r, resolution=512)
                # The polygon stands in for the circle to about 1e-5 * r.
                slack = 0.1 + 2e-5 * r
                band = Point(cx, cy).buffer(r + slack, resolution=512).difference(
                    Point(cx, cy).buffer(max(r - slack, 0.0), resolution=512))
                rest = v[8:]
            src = seg(x1, y1, x2, y2)
            print(check(exact, band, src, int(flag), rest))


main()
