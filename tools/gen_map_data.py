#!/usr/bin/env python3
"""Writes the map data of data/map/: the own-format files map0.dat ..
map8.dat, the shoreline files gshhs_{l,i,h,f}.b, the river files
wdb_rivers_{l,i,h,f}.b and data/map/README.md with the id tables.

Sources (public domain), found under --sources (default: $VEXLAR_MAP_SOURCES
or ~/.cache/vexlar/mapsrc, where `bash tools/deps.sh --generators` installs
them):
  node_modules/world-atlas  2.0.2  Natural Earth countries and land, TopoJSON
  node_modules/us-atlas     3.0.1  US Census state boundaries, TopoJSON
  r-cran-rnaturalearthdata  states50, the Australian states (read with Rscript)
and, for the shoreline and river files, the GSHHG data (LGPL) of the Debian
packages gmt-gshhg-low (crude, low, intermediate), gmt-gshhg-high and
gmt-gshhg-full in /usr/share/gmt-gshhg, read with python3-netcdf4.
Shorelines and rivers of low and intermediate resolution are committed; the
high and full ones are written at install time where the packages are:

    /usr/bin/python3 tools/gen_map_data.py --shorelines hf --out DIR

    /usr/bin/python3 tools/gen_map_data.py            # write data/map/
    /usr/bin/python3 tools/gen_map_data.py --check    # compare with data/map/

Everything is built and verified in memory first; only then is each file
written to a temporary name and renamed, so a refused source leaves the
committed files as they were. Exit status: 0 done, 1 refused or differing
files, 77 sources not installed.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "mapdata"))

import continents  # noqa: E402
import formats  # noqa: E402
import gshhg  # noqa: E402
import topojson  # noqa: E402

WORLD_ATLAS = "2.0.2"
US_ATLAS = "3.0.1"
SKIPPED = 77
# Shoreline and river resolutions kept in the repository; the finer ones
# are written at install time.
COMMITTED_SHORES = "li"
GSHHG_VERSION_TEXT = "2.3.7"
GSHHG_PACKAGE = {"l": "gmt-gshhg-low", "i": "gmt-gshhg-low", "h": "gmt-gshhg-high", "f": "gmt-gshhg-full"}

# Point and polygon limits of the readers that buffer polygons.
CONTINENT_POLYGON_POINTS = 4000
CONTINENT_TOTAL_POINTS = 25000
CONTINENT_POLYGONS = 500
REGION_POLYGON_POINTS = 25000
# Shorelines: points per polygon, and what the sea fill collects: polygons
# of more than `sea_min` points, at most `sea_polygons` of them with at most
# `sea_points` points in all.
SHORE_LIMITS = {
    "l": dict(points=8200, sea_min=20, sea_polygons=300, sea_points=50000),
    "i": dict(points=35000, sea_min=50, sea_polygons=600, sea_points=200000),
    "h": dict(points=170000, sea_min=100, sea_polygons=1200, sea_points=900000, start=0.005),
    "f": None,
}
# Tolerances (degrees) tried in turn when data must be simplified to fit.
TOLERANCES = [0.0, 0.005, 0.01, 0.02, 0.03, 0.05, 0.08, 0.12, 0.18, 0.25, 0.35, 0.5]
# A polygon smaller than this in both directions has no shape on the grid
# of the own files (0.001 degree).
OWN_GRID = 0.001
OWN_MIN_EXTENT = 0.005
# A source ring this small that collapses to lines on repair is a speck of
# the source's simplification, not a shape: it is dropped.
SPECK = 0.05

CONTINENT_IDS = [
    (1, "ANTA", "Antarctica and the subantarctic islands"),
    (2, "AFRI", "Africa"),
    (3, "EURA", "Eurasia: the mainland"),
    (4, "AUST", "Australia and Oceania"),
    (5, "EURA", "Eurasia: the islands"),
    (6, "NORT", "North America"),
    (7, "SOUT", "South America"),
    (8, "LAKE", "Lakes and inland seas (the holes of the continents)"),
]
CONTINENT_OF_NAME = {"Antarctica": 1, "Africa": 2, "Europe": 3, "Asia": 3, "Oceania": 4,
                     "North America": 6, "South America": 7}

# Regional files: number, routine's region, highest id, the continent whose
# countries it holds, and countries left out (micro-states and dependencies
# that the id range has no room for).
REGIONS = [
    (2, "Europe", 52, "Europe", {"Åland", "Andorra", "Faeroe Is.", "Guernsey", "Isle of Man", "Jersey",
                                 "Liechtenstein", "Malta", "Monaco", "San Marino", "Vatican", "Russia"}),
    (4, "Africa", 52, "Africa", {"Comoros", "São Tomé and Principe", "Mauritius", "Seychelles",
                                 "Saint Helena"}),
    (5, "Asia", 51, "Asia", {"Indian Ocean Ter.", "Siachen Glacier", "Hong Kong", "Macao",
                             "Br. Indian Ocean Ter.", "Maldives"}),
    (7, "North America", 32, "North America", {"Anguilla", "Aruba", "Bermuda", "British Virgin Is.",
                                               "Cayman Is.", "Curaçao", "Montserrat", "Sint Maarten",
                                               "St-Barthélemy", "St-Martin", "St. Pierre and Miquelon",
                                               "Turks and Caicos Is.", "U.S. Virgin Is.", "Dominica",
                                               "Saint Lucia", "St. Kitts and Nevis",
                                               "St. Vin. and Gren.", "Grenada", "Antigua and Barb."}),
    (8, "South America", 13, "South America", set()),
]
# Europe: countries of several parts keep their fixed ids, and their next
# largest parts get ids of their own.
EUROPE_FIXED = {15: "Denmark", 29: "Italy", 31: "Greece"}
EUROPE_EXTRA = {15: [34, 35, 40, 43, 45], 29: [36, 44], 31: [33, 37, 38, 39, 41, 42, 46]}
US_HIGHEST = 51
AUSTRALIA_HIGHEST = 14


class Refused(Exception):
    """Source data the generator will not turn into map files."""


# ---- Geometry ---------------------------------------------------------------------

def shapely_modules():
    from shapely import geometry, ops, validation
    return geometry, ops, validation


def polygonal_parts(geom):
    """The polygons of a geometry (a repair can return collections)."""
    geometry, _, _ = shapely_modules()
    if geom.is_empty:
        return []
    if isinstance(geom, geometry.Polygon):
        return [geom]
    if hasattr(geom, "geoms"):
        out = []
        for g in geom.geoms:
            out += polygonal_parts(g)
        return out
    return []


def repair(geom, what):
    """A valid version of geom as a list of polygons; Refused when the repair
    leaves nothing with an area or nothing valid."""
    _, _, validation = shapely_modules()
    if geom.is_valid and not geom.is_empty:
        return polygonal_parts(geom)
    fixed = validation.make_valid(geom)
    parts = [p for p in polygonal_parts(fixed) if p.area > 0]
    x0, y0, x1, y1 = geom.bounds if not geom.is_empty else (0, 0, 0, 0)
    if not parts and max(x1 - x0, y1 - y0) < SPECK:
        return []
    if not parts or not all(p.is_valid for p in parts):
        raise Refused("%s: invalid geometry that no repair makes valid (%s)"
                      % (what, validation.explain_validity(geom)))
    return parts


def unwrap(points):
    """The ring with longitudes made continuous across the date line, and
    the turns it makes around the pole (0 for an ordinary ring)."""
    out = [points[0]]
    shift = 0.0
    for (x0, _), (x1, y1) in zip(points, points[1:]):
        if x1 - x0 > 180:
            shift -= 360
        elif x0 - x1 > 180:
            shift += 360
        out.append((x1 + shift, y1))
    return out, int(round(shift / 360))


def source_polygons(arcs, geometry_json, what, polar=None):
    """The planar polygons of a TopoJSON geometry in -180..180: rings that
    cross the date line are cut there. A polygon around the pole
    (Antarctica) is appended to polar, when given, as its open coast (see
    antarctic_coast)."""
    geometry, _, _ = shapely_modules()
    out = []
    for rings in topojson.polygons(arcs, geometry_json):
        # A ring of fewer than 3 points is a speck the source's own
        # simplification left: it has no area to draw.
        if len(dedupe(rings[0])) < 3:
            continue
        ext, turns = unwrap(rings[0])
        holes = [unwrap(r)[0] for r in rings[1:] if len(dedupe(r)) >= 3]
        around = [r for r in rings if len(dedupe(r)) >= 3 and unwrap(r)[1]]
        if around:
            # Around the pole the source may give the coast as the exterior
            # or, with a ring along the pole as the exterior, as a hole.
            if polar is None:
                raise Refused("%s: a ring around the pole" % what)
            coast = max(around, key=lambda r: sum(1 for p in r if p[1] > -89.9))
            polar.append(antarctic_coast(coast))
            continue
        # Holes go with the copy of the exterior they lie in.
        lo = min(x for x, _ in ext)
        placed = []
        for h in holes:
            k = math.floor((min(x for x, _ in h) - lo) / 360.0 + 1e-9)
            placed.append([(x - 360 * k, y) for x, y in h])
        out += cut_at_date_line(repair(geometry.Polygon(ext, placed), what))
    return out


def cut_at_date_line(polys):
    """Polygons whose longitudes may run past -180 or 180, cut into pieces
    within -180..180."""
    geometry, _, _ = shapely_modules()
    from shapely import affinity
    out = []
    for poly in polys:
        x0, _, x1, _ = poly.bounds
        if x0 >= -180 and x1 <= 180:
            out.append(poly)
            continue
        for k in (-1, 0, 1):
            window = geometry.box(-180 + 360 * k, -90, 180 + 360 * k, 90)
            part = poly.intersection(window)
            for p in polygonal_parts(part):
                if p.area > 0:
                    out += repair(affinity.translate(p, -360 * k, 0), "a piece cut at the date line")
    return out


def dedupe(points):
    out = []
    for p in points:
        if not out or p != out[-1]:
            out.append(p)
    while len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def on_grid(points, grid):
    return dedupe([(round(x / grid) * grid, round(y / grid) * grid) for x, y in points])


def simplify_ring(points, tolerance):
    """An open ring (no repeated first point) simplified without letting it
    cross itself."""
    geometry, _, _ = shapely_modules()
    if tolerance <= 0 or len(points) < 4:
        return list(points)
    poly = geometry.Polygon(points)
    simple = poly.simplify(tolerance, preserve_topology=True)
    if simple.is_empty or not isinstance(simple, geometry.Polygon):
        return list(points)
    return dedupe(list(simple.exterior.coords))


def simplify_line(points, tolerance):
    geometry, _, _ = shapely_modules()
    if tolerance <= 0 or len(points) < 3:
        return list(points)
    return list(geometry.LineString(points).simplify(tolerance, preserve_topology=False).coords)


def own_ring(points, tolerance, limit, what):
    """A ring for the own files: simplified by tolerance (more where it holds
    more than limit points), on the 0.001-degree grid and valid; None when it
    is too small for the grid, else the ring and the tolerance it took;
    Refused when it cannot be made to fit."""
    geometry, _, _ = shapely_modules()
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    if max(xs) - min(xs) < OWN_MIN_EXTENT and max(ys) - min(ys) < OWN_MIN_EXTENT:
        return None
    for t in [tolerance] + [x for x in TOLERANCES if x > tolerance]:
        ring = on_grid(simplify_ring(points, t), OWN_GRID)
        if len(ring) < 3:
            return None
        if len(ring) > limit:
            continue
        poly = geometry.Polygon(ring)
        if poly.is_valid and poly.area > 0:
            return ring, t
        parts = repair(poly, what)
        best = max(parts, key=lambda p: p.area)
        ring = on_grid(list(best.exterior.coords), OWN_GRID)
        if len(ring) <= limit and geometry.Polygon(ring).is_valid:
            return ring, t
    raise Refused("%s: %d points do not fit in %d" % (what, len(points), limit))


# ---- Antarctica ---------------------------------------------------------------------

def antarctic_coast(points):
    """The coast of a ring around the pole as an open line from one side of
    the date line to the other (-180 to 180, or 180 to -180), with a point
    put on the date line at each end; points on the pole edge dropped."""
    pts = [p for p in dedupe(points) if p[1] > -89.9]
    u, turns = unwrap(pts + pts[:1])
    if not turns:
        return None
    side = [math.floor((x + 180) / 360.0) for x, _ in u]
    i = next(k for k in range(len(u) - 1) if side[k] != side[k + 1])
    (x0, y0), (x1, y1) = u[i], u[i + 1]
    bx = -180 + 360 * max(side[i], side[i + 1])
    by = y0 + (y1 - y0) * (bx - x0) / (x1 - x0)
    turn = 360 * turns
    line = [(bx, by)] + u[i + 1:] + [(x + turn, y) for x, y in u[1:i + 1]] + [(bx + turn, by)]
    shift = (-180 if turns > 0 else 180) - bx
    return dedupe([(x + shift, y) for x, y in line])


def with_pole(coast):
    """The coast closed along the pole: the last two points of the polygon."""
    return coast + [(coast[-1][0], -90.0), (coast[0][0], -90.0)]


# ---- Sources --------------------------------------------------------------------------

class Sources:
    def __init__(self, root, australia_tsv=None):
        self.root = root
        self.australia_tsv = australia_tsv

    def missing(self):
        """What is not installed, or None."""
        for pkg, version in (("world-atlas", WORLD_ATLAS), ("us-atlas", US_ATLAS)):
            meta = os.path.join(self.root, "node_modules", pkg, "package.json")
            if not os.path.exists(meta):
                return "npm %s %s (bash tools/deps.sh --generators)" % (pkg, version)
            with open(meta, "r", encoding="utf-8") as f:
                found = json.load(f).get("version")
            if found != version:
                return "npm %s %s (found %s)" % (pkg, version, found)
        if self.australia_tsv is None:
            try:
                import shapely  # noqa: F401
            except ImportError:
                return "python3-shapely"
            if subprocess.run(["Rscript", "-e", "library(rnaturalearthdata)"], capture_output=True).returncode:
                return "Rscript with r-cran-rnaturalearthdata"
        return None

    def topology(self, pkg, name):
        return topojson.load(os.path.join(self.root, "node_modules", pkg, name + ".json"))

    def australian_states(self):
        """[(name, [[exterior], holes...]), ...] of states50's Australian rows,
        exported with Rscript as lines "P name part hole" and "lon lat"."""
        if self.australia_tsv is not None:
            with open(self.australia_tsv, "r", encoding="utf-8") as f:
                text = f.read()
        else:
            script = ('suppressMessages(library(sp)); data("states50", package="rnaturalearthdata"); '
                      'au <- states50[states50$iso_a2=="AU",]; '
                      'for (i in seq_along(au@polygons)) { nm <- as.character(au$name[i]); '
                      'ps <- au@polygons[[i]]@Polygons; for (j in seq_along(ps)) { '
                      'cat(sprintf("P\\t%s\\t%d\\t%d\\n", nm, j, as.integer(ps[[j]]@hole))); '
                      'xy <- ps[[j]]@coords; cat(sprintf("%.10g\\t%.10g\\n", xy[,1], xy[,2]), sep="") } }')
            text = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True,
                                  text=True).stdout
        states = {}
        ring = None
        for line in text.splitlines():
            f = line.split("\t")
            if f[0] == "P":
                ring = []
                states.setdefault(f[1], []).append((f[3] == "1", ring))
            elif ring is not None and len(f) == 2:
                ring.append((float(f[0]), float(f[1])))
        out = []
        for name in sorted(states):
            shells = [r for hole, r in states[name] if not hole]
            out.append((name, shells))
        return out


# ---- The own files --------------------------------------------------------------------

def own_file(records, highest, what):
    """Bytes of an own-format file for [(id, ring)], ending with a dummy id
    and a separator before -9000; Refused for an id outside 1..highest."""
    for pid, ring in records:
        if not 1 <= pid <= highest:
            raise Refused("%s: id %d outside 1..%d" % (what, pid, highest))
        if len(ring) < 3:
            raise Refused("%s: polygon %d has %d points" % (what, pid, len(ring)))
    return formats.encode_own(records, closing_id=0)


def country_geometries(src):
    topo = src.topology("world-atlas", "countries-50m")
    arcs = topojson.decode_arcs(topo)
    out = []
    for g in topo["objects"]["countries"]["geometries"]:
        name = g["properties"]["name"]
        key = g.get("id", name)
        if key not in continents.CONTINENT_OF:
            raise Refused("countries-50m: %s (%s) has no continent" % (name, key))
        out.append((key, name, g))
    return topo, arcs, out


def continent_pieces(src):
    """[(id, area, ring, antarctic)] of map1.dat before simplification,
    largest first: the continents, each the union of its countries, and the
    lakes (the holes of the unions); Antarctica as its open coast."""
    _, ops, _ = shapely_modules()
    _, arcs, countries = country_geometries(src)
    groups = {}
    polar = []
    for key, name, g in countries:
        cid = CONTINENT_OF_NAME[continents.CONTINENT_OF[key][0]]
        groups.setdefault(cid, []).extend(source_polygons(arcs, g, name, polar if cid == 1 else None))
    if len(polar) != 1:
        raise Refused("map1.dat: %d rings around the pole" % len(polar))
    # (id, area, ring points, antarctic); Antarctica comes first.
    pieces = [(1, float("inf"), polar[0], True)]
    for cid in sorted(groups):
        union = ops.unary_union(groups[cid])
        parts = sorted(polygonal_parts(union), key=lambda p: -p.area)
        for k, poly in enumerate(parts):
            pid = 5 if cid == 3 and k > 0 else cid
            ext = dedupe(list(poly.exterior.coords))
            pieces.append((pid, poly.area, ext, False))
            for hole in poly.interiors:
                pieces.append((8, abs(poly.__class__(hole).area), dedupe(list(hole.coords)), False))
    pieces.sort(key=lambda p: -p[1])
    return pieces


def continent_file(src):
    """map1.dat: the largest pieces, simplified until they fit."""
    pieces = continent_pieces(src)[:CONTINENT_POLYGONS]
    for t in TOLERANCES:
        records = []
        for pid, area, ring, antarctic in pieces:
            if antarctic:
                coast = on_grid(simplify_line(ring, t), OWN_GRID)
                out = (with_pole(coast), t) if len(coast) + 2 <= CONTINENT_POLYGON_POINTS else None
            else:
                out = own_ring(ring, t, CONTINENT_POLYGON_POINTS, "map1.dat id %d" % pid)
            if out is not None:
                records.append((pid, out[0], area, out[1]))
        if not any(pid == 1 for pid, _, _, _ in records):
            continue
        if sum(len(r) for _, r, _, _ in records) <= CONTINENT_TOTAL_POINTS:
            records.sort(key=lambda r: (r[0], -r[2]))
            return [(pid, r) for pid, r, _, _ in records], t, [u for _, _, _, u in records]
    raise Refused("map1.dat: the continents do not fit in %d points" % CONTINENT_TOTAL_POINTS)


def border_file(src):
    """map0.dat: every arc that two countries share, as an open line."""
    topo, arcs, countries = country_geometries(src)
    users = topojson.arc_users(topo, "countries")
    records = []
    for index in sorted(users):
        if len(users[index]) < 2:
            continue
        line = on_grid(arcs[index], OWN_GRID)
        if len(line) >= 2:
            records.append((1, line))
    if not records:
        raise Refused("map0.dat: no shared borders")
    return formats.encode_own(records, closing_id=0), len(records)


def region_records(named_parts, highest, what, extra=None):
    """[(id, ring)] of [(id, name, [polygons])]: every part outlined on the
    grid; with extra, a country's next largest parts take the listed ids."""
    records = []
    for pid, name, polys in named_parts:
        shells = []
        for p in sorted(polys, key=lambda p: -p.area):
            ring = own_ring(dedupe(list(p.exterior.coords)), 0.0, REGION_POLYGON_POINTS, "%s %s" % (what, name))
            if ring is not None:
                shells.append(ring[0])
        if not shells:
            raise Refused("%s: %s (id %d) has no polygon on the grid" % (what, name, pid))
        ids = [pid] + list((extra or {}).get(pid, []))
        if len(shells) < len(ids):
            raise Refused("%s: %s has %d parts, its ids ask for %d" % (what, name, len(shells), len(ids)))
        for k, ring in enumerate(shells):
            records.append((ids[k] if k < len(ids) else pid, ring))
    records.sort(key=lambda r: r[0])
    return records


def country_regions(src):
    """map2, map4, map5, map7, map8: {number: (records, [(id, name)])}."""
    _, arcs, countries = country_geometries(src)
    out = {}
    for number, region, highest, continent, left_out in REGIONS:
        names = sorted((name for key, name, g in countries
                        if continents.CONTINENT_OF[key][0] == continent and name not in left_out),
                       key=lambda n: n.lower())
        if number == 2:
            for fixed in EUROPE_FIXED.values():
                names.remove(fixed)
            free = [i for i in list(range(1, 33)) + list(range(47, 53)) if i not in EUROPE_FIXED]
            table = dict(EUROPE_FIXED)
            if len(names) > len(free):
                raise Refused("map2.dat: %d countries for %d ids" % (len(names), len(free)))
            table.update(zip(free, names))
        else:
            table = dict(zip(range(1, len(names) + 1), names))
        if max(table) > highest:
            raise Refused("map%d.dat: id %d outside 1..%d" % (number, max(table), highest))
        geoms = {name: g for key, name, g in countries}
        parts = [(pid, name, source_polygons(arcs, geoms[name], name)) for pid, name in sorted(table.items())]
        what = "map%d.dat" % number
        records = region_records(parts, highest, what, EUROPE_EXTRA if number == 2 else None)
        out[number] = (own_file(records, highest, what), sorted(table.items()), records)
    return out


def us_states(src):
    topo = src.topology("us-atlas", "states-10m")
    arcs = topojson.decode_arcs(topo)
    states = [(g["properties"]["name"], g) for g in topo["objects"]["states"]["geometries"]]
    # The 50 states and the District of Columbia; the territories stay out.
    territories = {"Puerto Rico", "Guam", "American Samoa", "Commonwealth of the Northern Mariana Islands",
                   "United States Virgin Islands"}
    names = sorted(n for n, _ in states if n not in territories)
    table = list(enumerate(names, 1))
    geoms = dict(states)
    parts = [(pid, name, source_polygons(arcs, geoms[name], name)) for pid, name in table]
    records = region_records(parts, US_HIGHEST, "map3.dat")
    return own_file(records, US_HIGHEST, "map3.dat"), table, records


def australian_states(src):
    geometry, _, _ = shapely_modules()
    states = src.australian_states()
    table = list(enumerate([name for name, _ in states], 1))
    parts = []
    for (pid, name), (_, shells) in zip(table, states):
        polys = []
        for ring in shells:
            polys += repair(geometry.Polygon(ring), name)
        parts.append((pid, name, polys))
    records = region_records(parts, AUSTRALIA_HIGHEST, "map6.dat")
    return own_file(records, AUSTRALIA_HIGHEST, "map6.dat"), table, records


# ---- Shorelines and rivers of the GSHHG data ---------------------------------------------

def gshhg_missing(root, resolutions):
    """What is not installed for the shorelines of these resolutions, or None."""
    try:
        import netCDF4  # noqa: F401
    except ImportError:
        return "python3-netcdf4"
    for res in resolutions:
        for kind in ("GSHHS", "river"):
            if not os.path.exists(gshhg.path(kind, res, root)):
                return "%s (%s)" % (GSHHG_PACKAGE[res], gshhg.path(kind, res, root))
    return None


def fit_ring(points, limit, what):
    """A closed ring of micro-degree points simplified, without crossing
    itself, until it holds at most limit points; and the tolerance."""
    for t in [x for x in TOLERANCES if x > 0]:
        ring = simplify_ring([(x * 1e-6, y * 1e-6) for x, y in points[:-1]], t)
        ring = [(int(round(x * 1e6)), int(round(y * 1e6))) for x, y in ring]
        ring = dedupe(ring)
        if len(ring) + 1 <= limit:
            return ring + ring[:1], t
    raise Refused("%s: %d points do not fit in %d" % (what, len(points), limit))


def gshhg_files(res, root):
    """{name: bytes} of the shoreline and river files of one resolution,
    and the line for data/map/README.md."""
    name = "gshhs_%s.b" % res
    try:
        records = gshhg.shore_records(res, root)
    except gshhg.Unjoined as e:
        raise Refused("%s: %s" % (name, e))
    limits = SHORE_LIMITS[res]
    fitted = []
    if limits:
        for r in records:
            if len(r["points"]) > limits["points"]:
                before = len(r["points"])
                r["points"], t = fit_ring(r["points"], limits["points"], "%s polygon %d" % (name, r["id"]))
                fitted.append("polygon %d from %d to %d points (tolerance %g degrees)" % (
                    r["id"], before, len(r["points"]), t))
        sea = [len(r["points"]) for r in records if r["level"] in (1, 2) and len(r["points"]) > limits["sea_min"]]
        if len(sea) > limits["sea_polygons"] or sum(sea) > limits["sea_points"]:
            raise Refused("%s: the sea fill would take %d polygons of %d points" % (name, len(sea), sum(sea)))
    for r in records:
        if r["points"][0] != r["points"][-1] or len(r["points"]) < 4:
            raise Refused("%s: polygon %d is not a closed ring" % (name, r["id"]))
    rivers = gshhg.river_records(res, root)
    levels = sorted(set(r["level"] for r in records))
    note = ("- `%s`, `wdb_rivers_%s.b`: GSHHG %s resolution, %d shoreline polygons (levels %s: land, lake,"
            " island in a lake, pond; Antarctica by its ice front) of %d points, and %d river lines"
            " (level the WDB-II class, 1-11) of %d points%s." % (
                name, res, {"l": "low", "i": "intermediate", "h": "high", "f": "full"}[res], len(records),
                ", ".join(str(v) for v in levels), sum(len(r["points"]) for r in records), len(rivers),
                sum(len(r["points"]) for r in rivers),
                "; simplified to fit the readers: " + ", ".join(fitted) if fitted else ""))
    return {name: formats.encode_gshhs_records(records),
            "wdb_rivers_%s.b" % res: formats.encode_gshhs_records(rivers)}, note


# ---- README ------------------------------------------------------------------------------

def readme(tables, notes):
    lines = ["# Map data", "",
             "Generated by `tools/gen_map_data.py` (see `tools/README.md`); do not edit by hand.",
             "Regenerate with:", "",
             "    bash tools/deps.sh --generators",
             "    /usr/bin/python3 tools/gen_map_data.py", "",
             "The shoreline and river files of high and full resolution (`gshhs_h.b`, `gshhs_f.b`,"
             " `wdb_rivers_h.b`, `wdb_rivers_f.b`) are not in the repository: `cmake --install`"
             " writes them into the installed map folder when `gmt-gshhg-high` and `gmt-gshhg-full`"
             " are installed. Without them the library draws from the next coarser file it finds"
             " and says so with a warning.", "",
             "## Sources and licences", "",
             "- npm `world-atlas` %s: Natural Earth countries and land at 1:110m, 1:50m and 1:10m"
             " (TopoJSON). Natural Earth data is in the public domain; the package is under the ISC"
             " licence." % WORLD_ATLAS,
             "- npm `us-atlas` %s: US Census Bureau cartographic boundaries of the states (public"
             " domain, package under the ISC licence)." % US_ATLAS,
             "- Debian `r-cran-rnaturalearthdata`: Natural Earth admin-1 units at 1:50m (`states50`),"
             " for the Australian states (public domain).",
             "- Debian `gmt-gshhg-low` (and `gmt-gshhg-high`, `gmt-gshhg-full` for the files written"
             " at install time): GSHHG %s, shorelines from the World Vector Shoreline and WDB-II"
             " and rivers from WDB-II, under the GNU Lesser General Public License (LGPL 3 or"
             " later). The shoreline and river files are derived from it and are under the same"
             " licence." % GSHHG_VERSION_TEXT, "",
             "## Files", ""]
    lines += notes
    for title, rows in tables:
        lines += ["", "## %s" % title, "", "| id | contents |", "|---|---|"]
        lines += ["| %d | %s |" % (pid, name) for pid, name in rows]
    return "\n".join(lines) + "\n"


# ---- Main -----------------------------------------------------------------------------------

def generate(src, gshhg_root=gshhg.GSHHG_DIR):
    """{file name: bytes} of the whole data set, verified."""
    files = {}
    notes = []
    files["map0.dat"], borders = border_file(src)
    notes.append("- `map0.dat`: the %d borders that two countries share at 1:50m, one open line each"
                 " (id 1)." % borders)
    continent_records, t, tols = continent_file(src)
    files["map1.dat"] = own_file(continent_records, 8, "map1.dat")
    notes.append("- `map1.dat`: the continents (unions of their countries at 1:50m) and the lakes,"
                 " simplified with a tolerance of %g degrees (up to %g where a polygon would exceed %d"
                 " points) to %d polygons of %d points in all; smaller islands are left out. Antarctica"
                 " ends with two points at the pole that close it."
                 % (t, max(tols), CONTINENT_POLYGON_POINTS, len(continent_records),
                    sum(len(r) for _, r in continent_records)))
    tables = [("map1.dat: continents", [(pid, "%s (%s)" % (name, key)) for pid, key, name in CONTINENT_IDS])]
    regions = country_regions(src)
    titles = {2: "Europe", 4: "Africa", 5: "Asia", 7: "North America", 8: "South America"}
    us = us_states(src)
    au = australian_states(src)
    for number, (data, table, records) in sorted(list(regions.items()) + [(3, us), (6, au)]):
        files["map%d.dat" % number] = data
        rows = list(table)
        if number == 2:
            for main, extra in EUROPE_EXTRA.items():
                rows += [(e, "%s (a further part)" % EUROPE_FIXED[main]) for e in extra]
            rows.sort()
        title = titles.get(number, "US states" if number == 3 else "Australian states")
        tables.append(("map%d.dat: %s" % (number, title), rows))
    notes.append("- `map2.dat` .. `map8.dat`: countries at 1:50m (US states from the Census boundaries,"
                 " Australian states from `states50`), the outer ring of each part on the 0.001-degree"
                 " grid; enclaves are their own polygons. Ids in the tables below.")
    missing = gshhg_missing(gshhg_root, COMMITTED_SHORES)
    if missing:
        raise Missing(missing)
    for res in COMMITTED_SHORES:
        shore, note = gshhg_files(res, gshhg_root)
        files.update(shore)
        notes.append(note)
    files["README.md"] = readme(tables, notes).encode("utf-8")
    verify(files)
    return files


def verify(files):
    """Read every own file back by the format's rules: the polygons must be
    valid, their ids in range and, in map1.dat, ascending."""
    geometry, _, _ = shapely_modules()
    highest = {1: 8, 2: 52, 3: US_HIGHEST, 4: 52, 5: 51, 6: AUSTRALIA_HIGHEST, 7: 32, 8: 13}
    for number, top in highest.items():
        polys = formats.decode_own(files["map%d.dat" % number])
        ids = [pid for pid, _ in polys]
        if number == 1 and ids != sorted(ids):
            raise Refused("map1.dat: ids do not ascend")
        for pid, ring in polys:
            if not 1 <= pid <= top:
                raise Refused("map%d.dat: id %d outside 1..%d" % (number, pid, top))
            if not geometry.Polygon(ring).is_valid:
                raise Refused("map%d.dat: polygon %d is invalid once read" % (number, pid))


def write_all(out_dir, files):
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(files):
        path = os.path.join(out_dir, name)
        fd, tmp = tempfile.mkstemp(prefix="." + name, dir=out_dir)
        with os.fdopen(fd, "wb") as f:
            f.write(files[name])
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)


def default_sources():
    return os.environ.get("VEXLAR_MAP_SOURCES") or os.path.join(os.path.expanduser("~"), ".cache", "vexlar", "mapsrc")


class Missing(Exception):
    """A source that is not installed."""


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sources", default=default_sources())
    ap.add_argument("--gshhg", default=gshhg.GSHHG_DIR, help="folder of the binned GSHHG files")
    ap.add_argument("--out", default=os.path.join(HERE, "..", "data", "map"))
    ap.add_argument("--australia", help="states exported beforehand (lines of Rscript's export)")
    ap.add_argument("--shorelines", metavar="RES",
                    help="only the shoreline and river files of these resolutions (of lihf)")
    ap.add_argument("--check", action="store_true", help="compare a fresh generation with --out")
    args = ap.parse_args(argv)
    src = Sources(args.sources, args.australia)
    only = args.shorelines
    if only is not None and (not only or any(r not in "lihf" for r in only)):
        ap.error("--shorelines takes letters of lihf")
    if only is None and src.missing() and args.check and not gshhg_missing(args.gshhg, COMMITTED_SHORES):
        # Without the Natural Earth sources the shorelines can still be
        # checked on their own.
        print("gen_map_data: sources not installed: %s; checking the shorelines only" % src.missing())
        only = COMMITTED_SHORES
    try:
        if only is not None:
            missing = gshhg_missing(args.gshhg, only)
            if missing:
                raise Missing(missing)
            files = {}
            for res in only:
                files.update(gshhg_files(res, args.gshhg)[0])
        else:
            if src.missing():
                raise Missing(src.missing())
            files = generate(src, args.gshhg)
    except Missing as e:
        print("gen_map_data: sources not installed: %s" % e)
        return SKIPPED
    except Refused as e:
        print("gen_map_data: refused: %s" % e, file=sys.stderr)
        return 1
    total = sum(len(b) for b in files.values())
    if total > 40 * 1024 * 1024 and only is None:
        print("gen_map_data: refused: %d bytes of data" % total, file=sys.stderr)
        return 1
    if args.check:
        bad = []
        for name, data in sorted(files.items()):
            path = os.path.join(args.out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                bad.append(name)
        if bad:
            print("gen_map_data: differ from a fresh generation: %s" % " ".join(bad), file=sys.stderr)
            return 1
        print("gen_map_data: %d files as generated" % len(files))
        return 0
    write_all(args.out, files)
    print("gen_map_data: wrote %d files, %d bytes" % (len(files), total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
