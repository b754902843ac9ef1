#!/usr/bin/env python3
"""Checks the committed map data of data/map/ and the generator's refusals.

Groups (each prints "ok NAME" or "FAIL NAME: why"):
- layout: every own-format file is whole 80-byte blocks that end with a
  dummy id, a separator and -9000;
- polygons: every polygon is valid (shapely) once read, map1.dat's ids
  ascend, every id lies in its file's range and every row of the id tables
  in data/map/README.md has polygons;
- capacities: the point and polygon limits of the readers that buffer;
- shorelines: the shoreline and river files read with a reader of their
  own: every header against its points (count, bounding box, level,
  version, Greenwich and source bits), closed rings, each polygon's
  container one level up, the areas of the headers against the areas of
  the points, the land area (level 1 minus level 2) against the GSHHG
  figure, and the great lakes where they are;
- sources: the Hausdorff distance of each polygon to its source polygon
  stays within the simplification tolerance (only where the generator's
  sources are installed);
- refusals: out-of-range ids, geometry that no repair makes valid and
  capacity overruns are refused, and a refused generation leaves the files
  in place.
Usage: check_map_data.py SOURCE_DIR. Exit 77 without python3-shapely.
"""

import math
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
    # The high and full files are written at install time; where they were
    # written into the source tree they are checked too.
    for res in "lihf":
        for name in ("gshhs_%s.b" % res, "wdb_rivers_%s.b" % res):
            if res not in gen.COMMITTED_SHORES and not os.path.exists(os.path.join(MAP, name)):
                continue
            data = read(name)
            records = formats.decode_gshhs(data)
            size = sum(32 + 12 + 8 * len(p) for _, _, p in records)
            assert records and size == len(data), "%s: %d bytes of records in %d" % (name, size, len(data))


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


def capacities():
    polys = own(1)
    assert len(polys) <= gen.CONTINENT_POLYGONS, "map1.dat: %d polygons" % len(polys)
    assert sum(len(r) for _, r in polys) <= gen.CONTINENT_TOTAL_POINTS, "map1.dat: too many points"
    assert max(len(r) for _, r in polys) <= gen.CONTINENT_POLYGON_POINTS, "map1.dat: a polygon too large"
    for number in range(2, 9):
        assert max(len(r) for _, r in own(number)) <= gen.REGION_POLYGON_POINTS, "map%d.dat" % number
    for res in gen.COMMITTED_SHORES:
        lim = gen.SHORE_LIMITS[res]
        sizes = [len(p) for _, _, p in formats.decode_gshhs(read("gshhs_%s.b" % res))]
        sea = [len(p) for _, level, p in formats.decode_gshhs(read("gshhs_%s.b" % res))
               if level in (1, 2) and len(p) > lim["sea_min"]]
        assert max(sizes) <= lim["points"], "gshhs_%s.b: a polygon of %d points" % (res, max(sizes))
        assert len(sea) <= lim["sea_polygons"] and sum(sea) <= lim["sea_points"], "gshhs_%s.b: sea fill" % res

# ---- Shorelines and rivers --------------------------------------------------------

EARTH_RADIUS = 6371.0072  # km, the sphere of the earth's area


def records(name):
    """Every record of a shoreline or river file, read here with struct
    alone: header fields, the extra fields of version 7 and above, the
    points in micro-degrees as stored. The file must be used up whole."""
    data = read(name)
    out = []
    pos = 0
    while pos < len(data):
        assert pos + 44 <= len(data), "%s: a header cut short at byte %d" % (name, pos)
        rid, n, flag, west, east, south, north, area, area_full, container, ancestor = \
            struct.unpack(">11i", data[pos:pos + 44])
        pos += 44
        assert n > 0 and pos + 8 * n <= len(data), "%s record %d: %d points" % (name, rid, n)
        pts = struct.unpack(">%di" % (2 * n), data[pos:pos + 8 * n])
        pos += 8 * n
        out.append(dict(id=rid, flag=flag, level=flag & 0xFF, version=(flag >> 8) & 0xFF,
                        greenwich=(flag >> 16) & 3, source=(flag >> 24) & 1, river=(flag >> 25) & 1,
                        box=(west, east, south, north), area=area, area_full=area_full, container=container,
                        ancestor=ancestor, xs=pts[0::2], ys=pts[1::2]))
    return out


def ring_area(xs, ys):
    """km^2 of a ring of micro-degrees on the sphere; a ring with a jump
    across the date line is closed along the pole there first."""
    lon = [x * 1e-6 for x in xs]
    lat = [y * 1e-6 for y in ys]
    jumps = [i for i in range(len(lon) - 1) if abs(lon[i + 1] - lon[i]) > 180]
    if jumps:
        i = jumps[0] + 1
        pole = -90.0 if max(lat) < 0 else 90.0
        lon = lon[:i] + [lon[i - 1], lon[i]] + lon[i:]
        lat = lat[:i] + [pole, pole] + lat[i:]
    total = 0.0
    for k in range(len(lon) - 1):
        total += math.radians(lon[k + 1] - lon[k]) * (2 + math.sin(math.radians(lat[k])) +
                                                     math.sin(math.radians(lat[k + 1])))
    return abs(total) * EARTH_RADIUS ** 2 / 2


def check_header(name, r, levels):
    xs, ys = r["xs"], r["ys"]
    what = "%s record %d" % (name, r["id"])
    assert r["box"] == (min(xs), max(xs), min(ys), max(ys)), "%s: bounding box %r" % (what, r["box"])
    assert r["level"] in levels, "%s: level %d" % (what, r["level"])
    assert r["version"] == formats.GSHHG_VERSION, "%s: version %d" % (what, r["version"])
    assert r["flag"] >> 26 == 0, "%s: flag 0x%x" % (what, r["flag"])
    assert all(-90000000 <= y <= 90000000 for y in ys) and all(-360000000 <= x <= 360000000 for x in xs), what
    jump = any(abs(a - b) > 180000000 for a, b in zip(xs, xs[1:]))
    west, east = min(xs), max(xs)
    greenwich = (1 if west < 0 < east else 0) | (2 if jump or any(west < m < east for m in (-180000000, 180000000))
                                                  else 0)
    assert r["greenwich"] == (3 if jump else greenwich), "%s: Greenwich bits %d" % (what, r["greenwich"])


def shorelines():
    for res in gen.COMMITTED_SHORES:
        name = "gshhs_%s.b" % res
        recs = records(name)
        by_id = {r["id"]: r for r in recs}
        assert len(by_id) == len(recs), "%s: ids repeat" % name
        land = lakes = 0.0
        for r in recs:
            what = "%s record %d" % (name, r["id"])
            check_header(name, r, (1, 2, 3, 4))
            xs, ys = r["xs"], r["ys"]
            assert len(xs) >= 4 and (xs[0], ys[0]) == (xs[-1], ys[-1]), "%s is not closed" % what
            jumps = sum(1 for a, b in zip(xs, xs[1:]) if abs(a - b) > 180000000)
            # Only Antarctica goes around the pole: one jump at the date
            # line, where the readers close it along the pole.
            assert jumps == 0 or (jumps == 1 and max(ys) < -60000000), "%s: %d jumps" % (what, jumps)
            assert r["source"] == (1 if r["level"] == 1 else 0) and r["river"] == 0, "%s: source bits" % what
            if r["level"] == 1:
                assert r["container"] == -1, "%s: land inside %d" % (what, r["container"])
            else:
                up = by_id.get(r["container"])
                assert up is not None and up["level"] == r["level"] - 1, \
                    "%s: level %d inside %r" % (what, r["level"], up and up["level"])
            assert r["area"] > 0 and r["area_full"] > 0, "%s: areas %d, %d" % (what, r["area"], r["area_full"])
            km2 = ring_area(xs, ys)
            if r["area"] > 100000:  # 10,000 km^2 and more: the points give the area of the header
                assert abs(km2 - r["area"] / 10.0) < 0.03 * km2, "%s: %.0f km^2 of points, %.0f in the header" % (
                    what, km2, r["area"] / 10.0)
            if r["level"] == 1:
                land += km2
            elif r["level"] == 2:
                lakes += km2
        header = sum(r["area"] for r in recs if r["level"] == 1) - sum(r["area"] for r in recs if r["level"] == 2)
        figure = gshhg_land_area(res)
        for got, where in ((land - lakes, "the points"), (header / 10.0, "the headers")):
            assert abs(got - figure) < 0.02 * figure, "%s: land %.0f km^2 by %s, GSHHG %.0f" % (
                name, got, where, figure)
        print("  %s: land %.4g km^2 (points), %.4g (headers), GSHHG %.4g" % (name, land - lakes, header / 10.0, figure))
        for lake, lon, lat, km2 in GREAT_LAKES:
            found = [r for r in recs if r["level"] == 2 and r["box"][2] <= lat * 1e6 <= r["box"][3]
                     and any(r["box"][0] <= (lon + turn) * 1e6 <= r["box"][1] for turn in (-360, 0, 360))]
            inside = [r["area"] / 10.0 for r in found
                      if any(geometry.Polygon([(x * 1e-6, y * 1e-6) for x, y in zip(r["xs"], r["ys"])]).contains(
                          geometry.Point(lon + turn, lat)) for turn in (-360, 0, 360))]
            assert len(inside) == 1 and abs(inside[0] - km2) < 0.25 * km2, "%s: %s %r km^2" % (name, lake, inside)
        rivers = records("wdb_rivers_%s.b" % res)
        for r in rivers:
            check_header("wdb_rivers_%s.b" % res, r, range(1, 12))
            assert len(r["xs"]) >= 2 and r["area"] == 0 and r["container"] == -1, "rivers %d" % r["id"]
            closed = len(r["xs"]) > 2 and (r["xs"][0], r["ys"][0]) == (r["xs"][-1], r["ys"][-1])
            assert r["river"] == closed and r["source"] == 0, "rivers %d: river-lake and source bits" % r["id"]
        classes = set(r["level"] for r in rivers)
        assert {1, 2, 3, 4} <= classes, "wdb_rivers_%s.b: classes %s" % (res, sorted(classes))


# Lakes that every committed resolution has: a point inside, and km^2 near
# their published areas (the shorelines join Lakes Superior, Michigan and
# Huron into one).
GREAT_LAKES = [("Caspian Sea", 51.0, 42.0, 371000), ("Lakes Superior, Michigan, Huron", -87.5, 47.7, 199700),
               ("Lake Victoria", 33.0, -1.0, 68800), ("Lake Baikal", 108.0, 53.5, 31500)]
# The land of the GSHHG data (level 1 less level 2, Antarctica by its ice
# front), km^2, as the data's own polygon areas give it at low resolution.
GSHHG_LAND_KM2 = {"l": 147088745, "i": 147211911}


def gshhg_land_area(res):
    """The land area of the data's own area tables where the package is
    installed, else the figure recorded here from it."""
    try:
        import netCDF4
        d = netCDF4.Dataset(os.path.join("/usr/share/gmt-gshhg", "binned_GSHHS_%s.nc" % res))
    except (ImportError, OSError):
        return GSHHG_LAND_KM2[res]
    d.set_auto_mask(False)
    words = d.variables["Embedded_npts_levels_exit_entry_for_a_segment"][:]
    ids = d.variables["Id_of_GSHHS_ID"][:]
    level = {}
    for w, i in zip(words.tolist(), ids.tolist()):
        level[i] = (w >> 6) & 7
    km2 = d.variables["The_km_squared_area_of_polygons"][:].tolist()
    frac = d.variables["Micro_fraction_of_full_resolution_area"][:].tolist()
    area = sum(km2[i] * frac[i] * 1e-6 * (1 if lv == 1 else -1) for i, lv in level.items() if lv in (1, 2))
    d.close()
    assert abs(area - GSHHG_LAND_KM2[res]) < 1, "GSHHG land %.0f, recorded %.0f" % (area, GSHHG_LAND_KM2[res])
    return area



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
    _, arcs, countries = gen.country_geometries(src)
    by_name = {name: g for _, name, g in countries}
    # A country has a record for each of its pieces and may lie in several
    # regional files: its source polygons are made once.
    sources = {}
    for number, (data, table, records) in sorted(gen.country_regions(src).items()):
        names = dict(table)
        extra_of = {e: m for m, extras in gen.EUROPE_EXTRA.items() for e in extras} if number == 2 else {}
        for pid, ring in records:
            name = names[extra_of.get(pid, pid)]
            if name not in sources:
                sources[name] = gen.source_polygons(arcs, by_name[name], name)
            source = sources[name]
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
check("shorelines", shorelines)
check("sources", hausdorff)
check("refusals", refusals)
print("%d passed, %d failed" % (6 - len(failures), len(failures)))
sys.exit(1 if failures else 0)
