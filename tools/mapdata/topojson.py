"""A small TopoJSON decoder: arcs (quantised and delta-coded when the
topology has a transform), and the rings of polygon geometries built from
them. Coordinates come back as (lon, lat) floats in degrees."""

import json


def load(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def decode_arcs(topology):
    """The arcs of the topology as lists of (lon, lat)."""
    transform = topology.get("transform")
    arcs = []
    for arc in topology["arcs"]:
        if transform is None:
            arcs.append([(float(p[0]), float(p[1])) for p in arc])
            continue
        (sx, sy), (tx, ty) = transform["scale"], transform["translate"]
        x = y = 0
        points = []
        for p in arc:
            x += p[0]
            y += p[1]
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def arc_points(arcs, index):
    """Arc index as a TopoJSON ring refers to it: ~i is arc i reversed."""
    return arcs[index] if index >= 0 else arcs[~index][::-1]


def ring(arcs, indexes):
    """The closed ring of the arcs: each arc after the first starts where the
    last one ended, so its first point is dropped."""
    points = []
    for k, index in enumerate(indexes):
        part = arc_points(arcs, index)
        points.extend(part if k == 0 else part[1:])
    return points


def polygons(arcs, geometry):
    """The polygons of a Polygon or MultiPolygon geometry: lists of rings,
    the first the exterior, the others holes."""
    kind = geometry.get("type")
    if kind == "Polygon":
        parts = [geometry["arcs"]]
    elif kind == "MultiPolygon":
        parts = geometry["arcs"]
    else:
        return []
    return [[ring(arcs, r) for r in rings] for rings in parts]


def arc_users(topology, object_name):
    """For each arc index, the indexes of the geometries of the object whose
    rings use it."""
    users = {}
    for gi, g in enumerate(topology["objects"][object_name]["geometries"]):
        kind = g.get("type")
        parts = [g["arcs"]] if kind == "Polygon" else g.get("arcs", []) if kind == "MultiPolygon" else []
        for rings in parts:
            for r in rings:
                for index in r:
                    users.setdefault(index if index >= 0 else ~index, set()).add(gi)
    return users
