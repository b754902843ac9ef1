"""Checks the cutting of segments at blanking regions against shapely.

Input file, one block per case:
  case NAME
  words W0 W1 ...            the packed region list as the library keeps it
  seg x1 y1 x2 y2            a segment that was drawn through the regions
  piece x1 y1 x2 y2 ...      a polyline that reached the device for it
  ink x1 y1 x2 y2 ...        a polyline that must lie inside the regions
  end
Pieces follow the segment they belong to. Coordinates are plot units, y
downwards; angles in the list are radians x 1000, counter-clockwise on the
page.

A segment's pieces must be its geometric difference with the union of the
active regions, within TOL plot units; ink must lie within TOL of the
regions. Prints one line per case: "ok" or "bad NAME ...".
"""
import math
import sys

from shapely.affinity import rotate, scale, translate
from shapely.geometry import LineString, MultiLineString, Point, Polygon, box
from shapely.ops import unary_union

TOL = 0.05     # distance of a drawn point from where it belongs
LENGTH = 0.3   # length of a piece allowed to be missing or extra


def turned(geom, angle, x, y):
    """Local geometry turned counter-clockwise on the page (y downwards) by
    angle radians about the origin, then moved to (x, y)."""
    # Counter-clockwise on a page with y downwards is clockwise in
    # shapely's y-up frame.
    return translate(rotate(geom, -angle, origin=(0, 0), use_radians=True), x, y)


def pie(cx, cy, r, a1, a2):
    n = max(8, int((a2 - a1) / (math.pi / 2048)))
    pts = [(cx, cy)]
    for k in range(n + 1):
        a = a1 + (a2 - a1) * k / n
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return Polygon(pts)


def regions(words):
    """The active regions of the packed list as shapely geometries."""
    out, at = [], 0
    while at + 2 <= len(words):
        head = words[at]
        kind, active = head // 100, head % 10 == 0
        v = words[at + 2:]
        if kind == 1:
            g, n = box(v[0], v[1], v[2], v[3]), 6
        elif kind == 2:
            g, n = turned(box(0, 0, v[2] - v[0], v[3] - v[1]), v[4] / 1000.0, v[0], v[1]), 7
        elif kind == 3:
            g, n = Point(v[0], v[1]).buffer(v[2], 512), 5
        elif kind == 4:
            ell = scale(Point(0, 0).buffer(1.0, 512), v[2], v[3], origin=(0, 0))
            g, n = turned(ell, v[4] / 1000.0, v[0], v[1]), 7
        elif kind == 5:
            g, n = pie(v[0], v[1], v[2], v[3] / 1000.0, v[4] / 1000.0), 7
        elif kind == 6:
            m = v[0]
            g, n = Polygon([(v[1 + 2 * i], v[2 + 2 * i]) for i in range(m)]), 3 + 2 * m
        else:
            raise ValueError("unknown kind %d at %d" % (kind, at))
        if active:
            out.append(g)
        at += n
    return unary_union(out) if out else Polygon()


def lines(polylines):
    parts = [LineString(p) for p in polylines if len(p) >= 2]
    return MultiLineString(parts) if parts else MultiLineString()


def check(case):
    area = regions(case["words"])
    bad = []
    for k, (seg, pieces) in enumerate(case["segs"]):
        line = LineString([seg[0:2], seg[2:4]])
        want = line.difference(area)
        got = lines(pieces)
        extra = got.difference(want.buffer(TOL)).length if not got.is_empty else 0.0
        missing = want.difference(got.buffer(TOL)).length if not want.is_empty else 0.0
        if extra > LENGTH or missing > LENGTH:
            bad.append("seg %d %s: extra %.3f missing %.3f" % (k, seg, extra, missing))
    for p in case["ink"]:
        outside = lines([p]).difference(area.buffer(1.5)).length
        if outside > LENGTH:
            bad.append("ink %s outside the regions by %.3f" % (p[:4], outside))
    return bad


def read(path):
    cases, case = [], None
    with open(path) as f:
        for raw in f:
            w = raw.split()
            if not w:
                continue
            if w[0] == "case":
                case = {"name": w[1], "words": [], "segs": [], "ink": []}
            elif w[0] == "words":
                case["words"] = [int(x) for x in w[1:]]
            elif w[0] == "seg":
                case["segs"].append(([float(x) for x in w[1:]], []))
            elif w[0] == "piece":
                v = [float(x) for x in w[1:]]
                case["segs"][-1][1].append(list(zip(v[0::2], v[1::2])))
            elif w[0] == "ink":
                v = [float(x) for x in w[1:]]
                case["ink"].append(list(zip(v[0::2], v[1::2])))
            elif w[0] == "end":
                cases.append(case)
    return cases


def main():
    for case in read(sys.argv[1]):
        bad = check(case)
        print("ok" if not bad else "bad %s %s" % (case["name"], "; ".join(bad[:5])))


if __name__ == "__main__":
    main()
