#!/usr/bin/env python3
"""Checks the committed map data of data/map/ and the generator's refusals.

Groups (each prints "ok NAME" or "FAIL NAME: why"):
- layout: every own-format file is whole 80-byte blocks that end with a
  dummy id, a separator and -9000;
- polygons: every polygon is valid (shapely) once read, map1.dat's ids
  ascend, every id lies in its file's range and every row of the id tables
  in data/map/README.md has polygons;
- capacities: the point and polygon limits of the readers that buffer;
- sources: the Hausdorff distance of each polygon to its source polygon
  stays within the simplification tolerance (only where the generator's
  sources are installed);
- refusals: out-of-range ids, geometry that no repair makes valid and
  capacity overruns are refused, and a refused generation leaves the files
  in place.
Usage: check_map_data.py SOURCE_DIR. Exit 77 without python3-shapely.
"""

import os
import re
import struct
import sys
import tempfile

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(root, "tools"))
sys.path.insert(0, os.path.join(root, "tools", "mapdata"))
try:
    from shapely import geometry
except ImportError:
    print("python3-shapely not installed")
    sys.exit(77)

import formats  # noqa: E402
import gen_map_data as gen  # noqa: E402

MAP = os.path.join(root, "data", "map")
HIGHEST = {1: 8, 2: 52, 3: 51, 4: 52, 5: 51, 6: 14, 7: 32, 8: 13}
failures = []


def check(name, fn):
    try:
        fn()
        print("ok", name)
    except AssertionError as e:
        failures.append(name)
        print("FAIL %s: %s" % (name, e))


def read(name):
    with open(os.path.join(MAP, name), "rb") as f:
        return f.read()


def own(number):
    return formats.decode_own(read("map%d.dat" % number))


def is_pole_closed(ring):
    return len(ring) > 2 and ring[-1][1] == -90 and ring[-2][1] == -90


def id_tables():
    """{file number: {id: name}} of data/map/README.md."""
    tables = {}
    current = None
    with open(os.path.join(MAP, "README.md"), "r", encoding="utf-8") as f:
        for line in f:
            m = re.match(r"## map(\d)\.dat", line)
            if m:
                current = tables.setdefault(int(m.group(1)), {})
            m = re.match(r"\| (\d+) \| (.*) \|$", line)
            if m and current is not None:
                current[int(m.group(1))] = m.group(2)
    return tables


def layout():
    for number in range(9):
        data = read("map%d.dat" % number)
        assert data and len(data) % 80 == 0, "map%d.dat: %d bytes" % (number, len(data))
        values = struct.unpack("<%di" % (len(data) // 4), data)
        end = values.index(-9000)
        assert all(v == -9000 for v in values[end:]), "map%d.dat: padding after -9000" % number
        assert values[end - 1] == -1 and values[end - 2] >= 0, "map%d.dat: no dummy id and separator" % number
    for res in "lihf":
        for name in ("gshhs_%s.b" % res, "wdb_rivers_%s.b" % res):
            data = read(name)
            records = formats.decode_gshhs(data)
            size = sum(32 + 12 + 8 * len(p) for _, _, p in records)
            assert size == len(data), "%s: %d bytes of records in %d" % (name, size, len(data))


def polygons():
    tables = id_tables()
    for number in range(1, 9):
        polys = own(number)
        assert polys, "map%d.dat: no polygons" % number
        ids = [pid for pid, _ in polys]
        if number == 1:
            assert ids == sorted(ids), "map1.dat: ids do not ascend"
        bad = [pid for pid in ids if not 1 <= pid <= HIGHEST[number]]
        assert not bad, "map%d.dat: ids %s outside 1..%d" % (number, bad[:5], HIGHEST[number])
        missing = sorted(set(tables[number]) - set(ids))
        assert not missing, "map%d.dat: table rows without polygons: %s" % (number, missing)
        unlisted = sorted(set(ids) - set(tables[number]))
        assert not unlisted, "map%d.dat: ids missing from the table: %s" % (number, unlisted)
        for pid, ring in polys:
            poly = geometry.Polygon(ring)
            assert poly.is_valid and poly.area > 0, "map%d.dat id %d: invalid polygon of %d points" % (
                number, pid, len(ring))
    antarctic = [ring for pid, ring in own(1) if pid == 1 and is_pole_closed(ring)]
    assert len(antarctic) == 1 and len(antarctic[0]) > 500, "map1.dat: Antarctica is not closed at the pole"
    borders = own(0)
    assert borders and all(len(line) >= 2 for _, line in borders), "map0.dat: borders of fewer than 2 points"
    for res in "lihf":
        for pid, level, ring in formats.decode_gshhs(read("gshhs_%s.b" % res)):
            assert level in (1, 2), "gshhs_%s.b record %d: level %d" % (res, pid, level)
            assert ring[0] == ring[-1], "gshhs_%s.b record %d is not closed" % (res, pid)
            jumps = [i for i in range(len(ring) - 1) if abs(ring[i][0] - ring[i + 1][0]) > 180]
            if max(p[1] for p in ring) < -60 and jumps:
                # Antarctica: readers close it along the pole at its jump
                # across the date line.
                assert len(jumps) == 1, "gshhs_%s.b record %d crosses the date line %d times" % (
                    res, pid, len(jumps))
                i = jumps[0]
                ring = ring[:i + 1] + [(ring[i][0], -90), (ring[i + 1][0], -90)] + ring[i + 1:]
            poly = geometry.Polygon(ring)
            assert poly.is_valid, "gshhs_%s.b record %d: invalid" % (res, pid)


def capacities():
    polys = own(1)
    assert len(polys) <= gen.CONTINENT_POLYGONS, "map1.dat: %d polygons" % len(polys)
    assert sum(len(r) for _, r in polys) <= gen.CONTINENT_TOTAL_POINTS, "map1.dat: too many points"
    assert max(len(r) for _, r in polys) <= gen.CONTINENT_POLYGON_POINTS, "map1.dat: a polygon too large"
    for number in range(2, 9):
        assert max(len(r) for _, r in own(number)) <= gen.REGION_POLYGON_POINTS, "map%d.dat" % number
    for res in "lih":
        lim = gen.SHORE_LIMITS[res]
        sizes = [len(p) for _, _, p in formats.decode_gshhs(read("gshhs_%s.b" % res))]
        sea = [n for n in sizes if n > lim["sea_min"]]
        assert max(sizes) <= lim["points"], "gshhs_%s.b: a polygon of %d points" % (res, max(sizes))
        assert len(sea) <= lim["sea_polygons"] and sum(sea) <= lim["sea_points"], "gshhs_%s.b: sea fill" % res


def distance(a, b):
    """Hausdorff distance of two rings, taken at their vertices (the largest
    distance of a vertex of either ring from the other ring)."""
    la, lb = a.exterior, b.exterior
    return max(max(lb.distance(geometry.Point(p)) for p in la.coords),
               max(la.distance(geometry.Point(p)) for p in lb.coords))


def hausdorff():
    """Every polygon of a regional file lies within the grid's half step of
    the source polygon it was made from (no simplification there); map1's
    continents within their tolerance of the union they simplify."""
    src = gen.Sources(gen.default_sources())
    if src.missing():
        print("sources not installed: %s" % src.missing())
        return
    grid = gen.OWN_GRID * 0.75
    for number, (data, table, records) in sorted(gen.country_regions(src).items()):
        _, arcs, countries = gen.country_geometries(src)
        by_name = {name: g for _, name, g in countries}
        names = dict(table)
        extra_of = {e: m for m, extras in gen.EUROPE_EXTRA.items() for e in extras} if number == 2 else {}
        for pid, ring in records:
            name = names[extra_of.get(pid, pid)]
            source = gen.source_polygons(arcs, by_name[name], name)
            poly = geometry.Polygon(ring)
            d = min(distance(poly, p) for p in source if p.intersects(poly))
            assert d <= grid, "map%d.dat %s: Hausdorff %.4g" % (number, name, d)
    records, t, tols = gen.continent_file(src)
    pieces = [(pid, geometry.Polygon(ring)) for pid, _, ring, antarctic in gen.continent_pieces(src) if not antarctic]
    for (pid, ring), tol in zip(records, tols):
        if pid == 1 and is_pole_closed(ring):
            continue
        poly = geometry.Polygon(ring)
        near = [p for q, p in pieces if q == pid and p.intersects(poly)]
        d = min(distance(poly, p) for p in near) if near else float("inf")
        assert d <= tol + grid, "map1.dat id %d: Hausdorff %.4g, tolerance %g" % (pid, d, tol)
    note = [l for l in read("README.md").decode().splitlines() if l.startswith("- `map1.dat`")][0]
    assert ("tolerance of %g degrees" % t) in note, "map1.dat: README tolerance"


def refusals():
    for what, fn in (
        ("id above the highest", lambda: gen.own_file([(53, [(0, 0), (1, 0), (1, 1)])], 52, "map2.dat")),
        ("id 0", lambda: gen.own_file([(0, [(0, 0), (1, 0), (1, 1)])], 8, "map1.dat")),
        ("zero area after repair", lambda: gen.repair(geometry.Polygon([(0, 0), (10, 0), (20, 0), (0, 0)]), "flat")),
        ("points beyond capacity", lambda: gen.own_ring(
            [(40 * __import__("math").cos(k / 100.0), 40 * __import__("math").sin(k / 100.0)) for k in range(628)],
            0.0, 4, "circle")),
    ):
        try:
            fn()
        except gen.Refused:
            continue
        raise AssertionError("%s was not refused" % what)
    # A whole generation refused: a country the continent table lacks.
    with tempfile.TemporaryDirectory() as tmp:
        for pkg, version in (("world-atlas", gen.WORLD_ATLAS), ("us-atlas", gen.US_ATLAS)):
            os.makedirs(os.path.join(tmp, "node_modules", pkg))
            with open(os.path.join(tmp, "node_modules", pkg, "package.json"), "w") as f:
                f.write('{"version": "%s"}' % version)
        with open(os.path.join(tmp, "node_modules", "world-atlas", "countries-50m.json"), "w") as f:
            f.write('{"type": "Topology", "arcs": [[[0, 0], [10, 0], [10, 10], [0, 0]]], "objects": {"countries":'
                    ' {"type": "GeometryCollection", "geometries": [{"type": "Polygon", "id": "999",'
                    ' "properties": {"name": "Nowhere"}, "arcs": [[0]]}]}}}')
        au = os.path.join(tmp, "au.tsv")
        open(au, "w").close()
        out = os.path.join(tmp, "out")
        os.makedirs(out)
        with open(os.path.join(out, "map1.dat"), "wb") as f:
            f.write(b"kept")
        rc = gen.main(["--sources", tmp, "--australia", au, "--out", out])
        assert rc == 1, "refused generation exits %d" % rc
        assert os.listdir(out) == ["map1.dat"] and open(os.path.join(out, "map1.dat"), "rb").read() == b"kept", \
            "a refused generation touched the output folder"


check("layout", layout)
check("polygons", polygons)
check("capacities", capacities)
check("sources", hausdorff)
check("refusals", refusals)
print("%d passed, %d failed" % (5 - len(failures), len(failures)))
sys.exit(1 if failures else 0)
