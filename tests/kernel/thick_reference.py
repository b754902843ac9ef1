"""Checks the outermost outline of an emulated thick line against shapely.

Input file, one block per case:
  case NAME D CAP JOIN LIMIT CLOSED
  centre x1 y1 x2 y2 ...        the centre line
  line x1 y1 x2 y2 ...          the outline's polylines, one line each
  end
CAP is flat, round or square; JOIN mitre (within LIMIT, else bevelled)
or bevel; CLOSED 1 buffers the
centre line as a ring (no caps).

The outline must lie within one plot unit of the buffer of the centre line
at distance D, and every point of the buffer's boundary must lie within one
plot unit of the outline. Prints one line per case: "ok" or "bad NAME ...".
"""
import math
import sys

from shapely.geometry import CAP_STYLE, JOIN_STYLE, LinearRing, LineString, MultiLineString, Polygon
from shapely.ops import unary_union

CAPS = {"flat": CAP_STYLE.flat, "round": CAP_STYLE.round, "square": CAP_STYLE.square}
TOL = 1.0


def samples(line, step=0.5):
    n = max(1, int(line.length / step))
    return [line.interpolate(i * line.length / n) for i in range(n + 1)]


def mitres(pts, closed, d, limit):
    """The miter wedges of the corners whose miter stays within the limit.

    The library's own clipping of long miters (a bevel, not a miter cut off
    at the limit) is built here from bevelled buffers, whatever the
    geometry engine does beyond its limit."""
    verts = pts[:-1] if closed else pts
    m = len(verts)
    corners = range(m) if closed else range(1, m - 1)
    wedges = []
    for i in corners:
        p, v, q = verts[(i - 1) % m], verts[i], verts[(i + 1) % m]
        a = math.atan2(p[1] - v[1], p[0] - v[0])
        b = math.atan2(q[1] - v[1], q[0] - v[0])
        alpha = abs(a - b) % (2 * math.pi)
        alpha = min(alpha, 2 * math.pi - alpha)
        if alpha == 0 or 1 / math.sin(alpha / 2) > limit:
            continue
        wedges.append(LineString([p, v, q]).buffer(d, cap_style=CAP_STYLE.flat, join_style=JOIN_STYLE.mitre,
                                                   mitre_limit=1000))
    return unary_union(wedges) if wedges else Polygon()


def check(c):
    pts = c["centre"]
    centre = LinearRing(pts[:-1]) if c["closed"] else LineString(pts)
    buf = centre.buffer(c["d"], cap_style=CAPS[c["cap"]], join_style=JOIN_STYLE.bevel, resolution=32)
    if c["join"] == "mitre":
        buf = buf.union(mitres(pts, c["closed"], c["d"], c["limit"]))
    outline = MultiLineString([l for l in c["lines"] if len(l) >= 2])
    if outline.is_empty:
        return "bad %s: no outline" % c["name"]
    for line in outline.geoms:
        for p in samples(line):
            if buf.distance(p) > TOL:
                return "bad %s: outline point (%.3f, %.3f) %.3f outside the buffer" % (
                    c["name"], p.x, p.y, buf.distance(p))
    rings = [buf.exterior] + list(buf.interiors)
    for ring in rings:
        for p in samples(LineString(ring.coords)):
            if outline.distance(p) > TOL:
                return "bad %s: boundary point (%.3f, %.3f) %.3f from the outline" % (
                    c["name"], p.x, p.y, outline.distance(p))
    return "ok"


def main():
    cases = []
    c = None
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "case":
                c = {"name": w[1], "d": float(w[2]), "cap": w[3], "join": w[4], "limit": float(w[5]),
                     "closed": w[6] == "1", "centre": [], "lines": []}
            elif w[0] in ("centre", "line"):
                v = [float(t) for t in w[1:]]
                pts = list(zip(v[0::2], v[1::2]))
                if w[0] == "centre":
                    c["centre"] = pts
                else:
                    c["lines"].append(pts)
            elif w[0] == "end":
                cases.append(c)
    for c in cases:
        print(check(c))


if __name__ == "__main__":
    main()
