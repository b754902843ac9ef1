"""Checks hatch lines against the polygons they fill, with shapely.

Input file, one block per case:
  case NAME TOL
  ring x1 y1 x2 y2 ...          one line per ring (at least one)
  frame H TOP L BOTTOM          optional: the lines fill the complement of
                                the rings inside this rectangle
  grid SPACING                  scan lines at the multiples of SPACING, or
  from START END SPACING        at START, START + SPACING, ... up to END
  seg Y XA XB                   every hatch segment drawn
  end

The shape is the even-odd union of the rings (each ring a simple polygon).
For every scan line strictly inside the shape's height, the segments drawn
on it must be the interior intervals of the shape on that line, within TOL;
no segment may lie off the scan lines.

Prints one line per case: "ok" or "bad NAME <reason>".
"""
import math
import sys

from shapely.geometry import LineString, MultiLineString, Polygon, box


def even_odd(rings):
    shape = Polygon(rings[0])
    for r in rings[1:]:
        shape = shape.symmetric_difference(Polygon(r))
    return shape


def intervals(geom, tol):
    """Sorted x intervals of the line pieces in geom, touching ones merged."""
    pieces = []
    if geom.is_empty:
        return pieces
    parts = getattr(geom, "geoms", [geom])
    for g in parts:
        if isinstance(g, LineString):
            xs = [c[0] for c in g.coords]
            a, b = min(xs), max(xs)
            if b - a > tol:
                pieces.append([a, b])
        elif isinstance(g, MultiLineString):
            pieces.extend(intervals(g, tol))
    return merge(pieces, tol)


def merge(pieces, tol):
    pieces = sorted(p for p in pieces if p[1] - p[0] > tol)
    out = []
    for a, b in pieces:
        if out and a <= out[-1][1] + tol:
            out[-1][1] = max(out[-1][1], b)
        else:
            out.append([a, b])
    return out


def check(case):
    name, tol = case["name"], case["tol"]
    shape = even_odd(case["rings"])
    if case["frame"] is not None:
        h, top, l, bottom = case["frame"]
        region = box(h, top, l, bottom).difference(shape)
        y0, y1 = top, bottom
    else:
        region = shape
        y0, y1 = shape.bounds[1], shape.bounds[3]
    xmin = min(region.bounds[0], shape.bounds[0]) - 10
    xmax = max(region.bounds[2], shape.bounds[2]) + 10
    if case["grid"] is not None:
        sp = case["grid"]
        lines = [k * sp for k in range(math.ceil(y0 / sp), math.floor(y1 / sp) + 1)]
    else:
        start, end, sp = case["from"]
        lines = []
        e = start
        while e <= end + 1e-9:
            lines.append(e)
            e += sp
    drawn = {}
    for y, a, b in case["segs"]:
        best = min(lines, key=lambda e: abs(e - y)) if lines else None
        if best is None or abs(best - y) > tol:
            return "bad %s segment off the scan lines at y=%r" % (name, y)
        drawn.setdefault(best, []).append([min(a, b), max(a, b)])
    for e in lines:
        if not (y0 + tol < e < y1 - tol):
            continue
        want = intervals(region.intersection(LineString([(xmin, e), (xmax, e)])), tol)
        got = merge(drawn.get(e, []), tol)
        if len(want) != len(got) or any(abs(p[0] - q[0]) > tol or abs(p[1] - q[1]) > tol
                                        for p, q in zip(want, got)):
            return "bad %s at y=%r: want %r got %r" % (name, e, want, got)
    return "ok"


def main():
    cases = []
    case = None
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "case":
                case = {"name": w[1], "tol": float(w[2]), "rings": [], "frame": None,
                        "grid": None, "from": None, "segs": []}
            elif w[0] == "ring":
                v = [float(t) for t in w[1:]]
                case["rings"].append(list(zip(v[0::2], v[1::2])))
            elif w[0] == "frame":
                case["frame"] = [float(t) for t in w[1:5]]
            elif w[0] == "grid":
                case["grid"] = float(w[1])
            elif w[0] == "from":
                case["from"] = [float(t) for t in w[1:4]]
            elif w[0] == "seg":
                case["segs"].append([float(t) for t in w[1:4]])
            elif w[0] == "end":
                cases.append(case)
    for c in cases:
        print(check(c))


if __name__ == "__main__":
    main()
