"""Checks polygons clipped against one edge with shapely.

Input file, one case per line:
  EDGE VALUE N x1 y1 ... xN yN M u1 v1 ... uM vM
EDGE is TOP (keeps y <= VALUE), LEFT (x >= VALUE), BOTT (y >= VALUE) or
RIGH (x <= VALUE); the first polygon is the input, the second the clipper's
result.

Prints one line per case: "ok" or "bad <reason>". The result must cover the
intersection of the polygon with the half-plane (area within 1e-6 relative),
and every output point must lie in the half-plane.
"""
import sys

from shapely.geometry import Polygon, box

BIG = 1e6


def half_plane(edge, value):
    if edge == "TOP":
        return box(-BIG, -BIG, BIG, value)
    if edge == "LEFT":
        return box(value, -BIG, BIG, BIG)
    if edge == "BOTT":
        return box(-BIG, value, BIG, BIG)
    return box(-BIG, -BIG, value, BIG)


def inside(edge, value, x, y, tol=1e-9):
    return {"TOP": y <= value + tol, "LEFT": x >= value - tol,
            "BOTT": y >= value - tol, "RIGH": x <= value + tol}[edge]


def check(words):
    edge, value, n = words[0], float(words[1]), int(words[2])
    v = [float(t) for t in words[3:3 + 2 * n]]
    m = int(words[3 + 2 * n])
    u = [float(t) for t in words[4 + 2 * n:4 + 2 * n + 2 * m]]
    poly = Polygon(list(zip(v[0::2], v[1::2])))
    want = poly.intersection(half_plane(edge, value))
    for x, y in zip(u[0::2], u[1::2]):
        if not inside(edge, value, x, y):
            return "bad %s %r: point (%r, %r) outside" % (edge, value, x, y)
    if m < 3:
        if want.area > 1e-9 * max(poly.area, 1.0):
            return "bad %s %r: nothing returned, area %r wanted" % (edge, value, want.area)
        return "ok"
    got = Polygon(list(zip(u[0::2], u[1::2])))
    # The clipped ring may run along the edge twice (Sutherland-Hodgman
    # joins separate pieces), so compare areas and the symmetric difference
    # through the ring's signed area.
    tol = 1e-6 * max(poly.area, 1.0)
    if abs(abs(signed_area(u)) - want.area) > tol:
        return "bad %s %r: area %r, want %r" % (edge, value, abs(signed_area(u)), want.area)
    if want.area > 0 and got.is_valid and got.symmetric_difference(want).area > tol:
        return "bad %s %r: shape differs" % (edge, value)
    return "ok"


def signed_area(u):
    xs, ys = u[0::2], u[1::2]
    n = len(xs)
    return sum(xs[i] * ys[(i + 1) % n] - xs[(i + 1) % n] * ys[i] for i in range(n)) / 2


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if w:
                print(check(w))


if __name__ == "__main__":
    main()
