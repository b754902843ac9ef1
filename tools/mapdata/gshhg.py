"""Decoder of the GSHHG shoreline and river data as Debian packages it
(gmt-gshhg-low, -high, -full: /usr/share/gmt-gshhg/binned_*.nc), into
whole polygons and lines.

The files cut every polygon and line into segments, one per bin of a
regular grid of square bins (Bin_size_in_minutes; bin 0 is the north-west
bin at longitude 0, rows run south, columns east). A point is stored
relative to the south-west corner of its bin in 1/65535 of the bin size
(unsigned 16-bit values in int16 variables). Shoreline segments carry
the id of the polygon they belong to (Id_of_GSHHS_ID) and a packed word
(Embedded_npts_levels_exit_entry_for_a_segment): points << 9 | level << 6
| exit side << 3 | entry side, a side being 0-3 for a bin edge and 4 for
none (a polygon whole inside its bin). Polygons are put back together by
joining each segment's last point to the first point of the next segment
of the same polygon, which lies on the same bin edge. River segments
carry their class (Hierarchial_level_of_a_segment) but no id, and come in
short pieces: pieces of one class are joined where exactly one ends and
exactly one starts at a place (where rivers meet they stay apart).

Coordinates are kept as integer micro-degrees, longitudes 0..360 as the
bins give them, so that points on a shared bin edge compare equal.
"""

import os

GSHHG_DIR = "/usr/share/gmt-gshhg"
# Antarctica comes twice in the shoreline files: its ice front as level-1
# polygons, its grounding line as level 6. The ice front is the coastline
# the files here keep.
GROUNDING_LINE = 6
NO_SIDE = 4
FULL_TURN = 360000000


def path(kind, res, root=GSHHG_DIR):
    return os.path.join(root, "binned_%s_%s.nc" % (kind, res))


def _open(p):
    import netCDF4
    d = netCDF4.Dataset(p)
    d.set_auto_mask(False)
    return d


def _scalar(d, name):
    return int(d.variables[name][:].reshape(-1)[0])


def _bins(d):
    """Per bin: (west, south, size) in micro-degrees, first segment, count."""
    minutes = _scalar(d, "Bin_size_in_minutes")
    nx = _scalar(d, "N_bins_in_360_longitude_range")
    size = minutes * 1000000 // 60
    first = d.variables["Id_of_first_segment_in_a_bin"][:].tolist()
    count = d.variables["N_segments_in_a_bin"][:].tolist()
    out = []
    for b in range(_scalar(d, "N_bins_in_file")):
        row, col = divmod(b, nx)
        out.append((col * size, 90000000 - (row + 1) * size, size, first[b], count[b]))
    return out


def _points(d):
    lon = (d.variables["Relative_longitude_from_SW_corner_of_bin"][:].astype("int64") & 0xFFFF).tolist()
    lat = (d.variables["Relative_latitude_from_SW_corner_of_bin"][:].astype("int64") & 0xFFFF).tolist()
    return lon, lat


def _absolute(west, south, size, us, vs):
    # Integer rounding of u * size / 65535: both bins of an edge give the
    # same value for a point on it.
    return [(west + (u * size + 32767) // 65535, south + (v * size + 32767) // 65535) for u, v in zip(us, vs)]


def _key(p):
    return (p[0] % FULL_TURN, p[1])


def shore_segments(p):
    """{polygon id: [(points, entry, exit)]} and the polygon tables
    (parent ids, areas in km^2 of the full resolution, fraction of that area
    kept here in millionths) of a binned shoreline file."""
    d = _open(p)
    lon, lat = _points(d)
    words = d.variables["Embedded_npts_levels_exit_entry_for_a_segment"][:].tolist()
    first_point = d.variables["Id_of_first_point_in_a_segment"][:].tolist()
    ids = d.variables["Id_of_GSHHS_ID"][:].tolist()
    segments = {}
    levels = {}
    for west, south, size, first, count in _bins(d):
        for s in range(first, first + count):
            w = words[s]
            n, level, exit_side, entry_side = w >> 9, (w >> 6) & 7, (w >> 3) & 7, w & 7
            if level == GROUNDING_LINE:
                continue
            a = first_point[s]
            pts = _absolute(west, south, size, lon[a:a + n], lat[a:a + n])
            segments.setdefault(ids[s], []).append((pts, entry_side, exit_side))
            levels[ids[s]] = level
    tables = (d.variables["Id_of_parent_polygons"][:].tolist(),
              d.variables["The_km_squared_area_of_polygons"][:].tolist(),
              d.variables["Micro_fraction_of_full_resolution_area"][:].tolist())
    d.close()
    return segments, levels, tables


class Unjoined(Exception):
    """Segments of a polygon that do not close into one ring."""


def join_ring(pid, segs):
    """The closed ring (first point repeated at the end) of a polygon's
    segments."""
    if len(segs) == 1 and segs[0][1] == NO_SIDE:
        pts = list(segs[0][0])
        if pts[0] != pts[-1]:
            pts.append(pts[0])
        return pts
    starts = {}
    for k, (pts, entry, exit_side) in enumerate(segs):
        if entry == NO_SIDE or exit_side == NO_SIDE:
            raise Unjoined("polygon %d: a closed segment among %d" % (pid, len(segs)))
        starts.setdefault(_key(pts[0]), []).append(k)
    used = [False] * len(segs)

    def walk(k):
        """A closed walk from segment k along unused segments: at a point
        where the polygon touches itself it may close early; what it left
        is spliced in below."""
        used[k] = True
        out = list(segs[k][0])
        while True:
            cands = [j for j in starts.get(_key(out[-1]), []) if not used[j]]
            if not cands:
                return out
            j = cands[0]
            used[j] = True
            nxt = segs[j][0]
            # The same place may sit on both sides of the 0/360 seam.
            shift = out[-1][0] - nxt[0][0]
            out += [(x + shift, y) for x, y in nxt[1:]]

    ring = walk(0)
    if _key(ring[-1]) != _key(ring[0]):
        raise Unjoined("polygon %d: no segment starts at %r" % (pid, ring[-1]))
    while not all(used):
        at = None
        for i, p in enumerate(ring):
            ks = [j for j in starts.get(_key(p), []) if not used[j]]
            if ks:
                at = (i, ks[0])
                break
        if at is None:
            raise Unjoined("polygon %d: %d of %d segments left over" % (pid, used.count(False), len(segs)))
        i, k = at
        loop = walk(k)
        if _key(loop[-1]) != _key(loop[0]):
            raise Unjoined("polygon %d: a piece does not close" % pid)
        shift = ring[i][0] - loop[0][0]
        ring = ring[:i] + [(x + shift, y) for x, y in loop[:-1]] + ring[i:]
    # The points where segments meet were put on the bin edges by the
    # cutting; the polygon had none there.
    edges = set(starts)
    kept = [p for p in ring[:-1] if _key(p) not in edges]
    if len(kept) < 3:
        kept = ring[:-1]
    turn = ring[-1][0] - ring[0][0]
    return kept + [(kept[0][0] + turn, kept[0][1])]


def river_lines(p):
    """[(class, [points])] of a binned river file: segments joined where
    the join is unambiguous."""
    d = _open(p)
    lon, lat = _points(d)
    counts = d.variables["N_points_for_a_segment"][:].tolist()
    classes = d.variables["Hierarchial_level_of_a_segment"][:].tolist()
    first_point = d.variables["Id_of_first_point_in_a_segment"][:].tolist()
    segs = []
    for west, south, size, first, count in _bins(d):
        for s in range(first, first + count):
            a, n = first_point[s], counts[s]
            pts = _absolute(west, south, size, lon[a:a + n], lat[a:a + n])
            # A piece of one place (all its points equal) draws nothing.
            if any(p != pts[0] for p in pts):
                segs.append((classes[s], pts))
    d.close()
    starts, ends = {}, {}
    for k, (c, pts) in enumerate(segs):
        starts.setdefault((c, _key(pts[0])), []).append(k)
        ends.setdefault((c, _key(pts[-1])), []).append(k)
    # Pieces are joined where one piece of a class ends and one starts;
    # where rivers meet (more of either) they stay apart.
    nxt, prv = {}, {}
    for key, ks in ends.items():
        ss = starts.get(key, [])
        if len(ks) == 1 and len(ss) == 1 and ss[0] != ks[0]:
            nxt[ks[0]] = ss[0]
            prv[ss[0]] = ks[0]
    out = []
    done = [False] * len(segs)
    order = [k for k in range(len(segs)) if k not in prv] + list(range(len(segs)))
    for k in order:
        if done[k]:
            continue
        c, pts = segs[k]
        pts = list(pts)
        done[k] = True
        j = k
        while j in nxt and not done[nxt[j]]:
            j = nxt[j]
            done[j] = True
            nx_pts = segs[j][1]
            shift = pts[-1][0] - nx_pts[0][0]
            pts += [(x + shift, y) for x, y in nx_pts[1:]]
        out.append((c, pts))
    return out


# ---- Records ----------------------------------------------------------------------

def place(points):
    """A continuous line or ring shifted by whole turns: into 0..360 where
    it fits, else (across the prime meridian) west of 0 at its west end."""
    west = min(x for x, _ in points)
    east = max(x for x, _ in points)
    k = -(west // FULL_TURN)
    if east + k * FULL_TURN > FULL_TURN:
        k -= 1
    return [(x + k * FULL_TURN, y) for x, y in points]


def around_the_pole(ring):
    """A ring that goes once around the globe (Antarctica), in -180..180:
    started at its point nearest the prime meridian and closed there, with
    a point on the date line at each side of its one jump across it, where
    the readers close it along the pole."""
    pts = ring[:-1]
    turn = ring[-1][0] - ring[0][0]
    # One lap continued: pts, then pts again one turn on.
    lap = pts + [(x + turn, y) for x, y in pts] + [(pts[0][0] + 2 * turn, pts[0][1])]
    k = min(range(len(pts)), key=lambda i: abs(((pts[i][0] + 180000000) % FULL_TURN) - 180000000))
    seq = lap[k:k + len(pts) + 1]
    base = seq[0][0] - ((seq[0][0] + 180000000) % FULL_TURN - 180000000)
    seq = [(x - base, y) for x, y in seq]
    edge = 180000000 if turn > 0 else -180000000
    for i, ((x0, y0), (x1, y1)) in enumerate(zip(seq, seq[1:])):
        if (x0 - edge) * (x1 - edge) < 0 or x1 == edge:
            y = y0 + (y1 - y0) * (edge - x0) // (x1 - x0)
            out = seq[:i + 1] + [(edge, y), (-edge, y)] + [(x - 2 * edge, yy) for x, yy in seq[i + 1:]]
            break
    else:
        raise Unjoined("a ring around the pole that never reaches the date line")
    dedup = [out[0]]
    for p in out[1:]:
        if p != dedup[-1]:
            dedup.append(p)
    return dedup


def crossings(points):
    """The Greenwich bits of a record's flag: 1 across the prime meridian,
    2 across the date line."""
    xs = [x for x, _ in points]
    west, east = min(xs), max(xs)
    g = 0
    if any(west < m < east for m in (0, FULL_TURN)):
        g |= 1
    if any(west < m < east for m in (-180000000, 180000000, 540000000)):
        g |= 2
    jumps = any(abs(a[0] - b[0]) > 180000000 for a, b in zip(points, points[1:]))
    return 3 if jumps else g


def shore_records(res, root=GSHHG_DIR):
    """The shoreline records of a resolution: dicts with id, level, points
    (micro-degrees), area and area_full (1/10 km^2), container, greenwich
    and source; ordered by id as the data numbers them."""
    segments, levels, (parents, areas, fractions) = shore_segments(path("GSHHS", res, root))
    out = []
    for pid in sorted(segments):
        ring = join_ring(pid, segments[pid])
        if ring[-1][0] != ring[0][0]:
            ring = around_the_pole(ring)
        else:
            ring = place(ring)
        full = areas[pid] * 10.0
        out.append(dict(id=pid, level=levels[pid], points=ring,
                        area=max(1, int(round(full * fractions[pid] / 1e6))),
                        area_full=max(1, int(round(full))), container=parents[pid], ancestor=-1,
                        greenwich=crossings(ring),
                        # Sea shores come from the World Vector Shoreline,
                        # lakes and what lies in them from WDB-II.
                        source=1 if levels[pid] == 1 else 0, river=0))
    return out


def river_records(res, root=GSHHG_DIR):
    """The river records of a resolution: level the river's class, 1 to 11
    (the files number the classes from 0)."""
    out = []
    for k, (cls, pts) in enumerate(river_lines(path("river", res, root))):
        pts = place(pts)
        out.append(dict(id=k, level=cls + 1, points=pts, area=0, area_full=0, container=-1, ancestor=-1,
                        greenwich=crossings(pts), source=0, river=1 if pts[0] == pts[-1] and len(pts) > 2 else 0))
    return out
