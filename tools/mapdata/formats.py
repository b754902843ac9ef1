"""Encoders and decoders of the three map file formats the library reads.

Own format (map0.dat .. map8.dat): little-endian signed 32-bit values in
blocks of 20 (80 bytes). A polygon record is its id * 1000, a separator
(-1), then pairs (lon + 180) * 1000, (lat + 90) * 1000; -1000 is skipped
wherever it stands; -9000 ends the data and the rest of its block is
padding; a final block that is not whole is never read.

GSHHS-format records (coastline and river files): a 32-byte big-endian
header (id, n, flag = level | version << 8, west, east, south, north,
area), version-dependent extra bytes (version 0: 4, versions 1-6: none,
version 7 and above: 12), then n big-endian (lon, lat) pairs in
micro-degrees.

MAPG text: one "lon lat" line per point; a line starting with "#" ends a
line of points.

Polygons are lists of (lon, lat) pairs in degrees; the own format also
carries an id per polygon, the GSHHS format an id and a level.
"""

import struct

BLOCK_VALUES = 20
SKIP = -1000
END = -9000
SEPARATOR = -1


def _own_value(degrees, offset):
    return int(round((degrees + offset) * 1000))


def encode_own(polygons, pad_value=END, closing_id=None):
    """Bytes of an own-format file for [(id, [(lon, lat), ...]), ...]. With
    closing_id, the last polygon is ended by a record of that id with no
    points, so that readers which finish a polygon at its separator see the
    last one finished too."""
    values = []
    for pid, points in polygons:
        values += [pid * 1000, SEPARATOR]
        for lon, lat in points:
            values += [_own_value(lon, 180), _own_value(lat, 90)]
    if closing_id is not None:
        values += [closing_id * 1000, SEPARATOR]
    values.append(END)
    while len(values) % BLOCK_VALUES:
        values.append(pad_value)
    return struct.pack("<%di" % len(values), *values)


def own_blocks(values):
    """Bytes of the given raw values, padded with END to whole blocks."""
    values = list(values)
    while len(values) % BLOCK_VALUES:
        values.append(END)
    return struct.pack("<%di" % len(values), *values)


def decode_own(data):
    """[(id, [(lon, lat), ...]), ...] of an own-format file, by the rules
    the library reads it with. Points before the first separator belong to
    no polygon and are dropped, as are polygons without points."""
    whole = len(data) // 80 * 80
    values = struct.unpack("<%di" % (whole // 4), data[:whole])
    polygons = []
    current = None
    pending = None
    for v in values:
        if v == SKIP:
            continue
        if v == END:
            break
        if v >= 0:
            if pending is None:
                pending = v
            else:
                if current is not None:
                    current[1].append((pending / 1000.0 - 180, v / 1000.0 - 90))
                pending = None
            continue
        pid = int(round(pending / 1000.0)) if pending is not None else 0
        if current is not None and current[1]:
            polygons.append(current)
        current = (pid, [])
        pending = None
    if current is not None and current[1]:
        polygons.append(current)
    return polygons


def encode_gshhs(polygons, version=7):
    """Bytes of GSHHS-format records for [(id, level, [(lon, lat), ...])].
    Longitudes between -180 and 0 are stored as lon + 360, as the shoreline
    files do; -180 itself stays -180, so that it reads back on its side."""
    extra = {0: 4}.get(version, 12 if version >= 7 else 0)
    out = b""
    for pid, level, points in polygons:
        micro = [(int(round((lon + 360 if -180 < lon < 0 else lon) * 1e6)), int(round(lat * 1e6))) for lon, lat in points]
        lons = [p[0] for p in micro] or [0]
        lats = [p[1] for p in micro] or [0]
        flag = (level & 0xFF) | (version & 0xFF) << 8
        out += struct.pack(">8i", pid, len(points), flag, min(lons), max(lons), min(lats), max(lats), 0)
        out += b"\0" * extra
        for x, y in micro:
            out += struct.pack(">2i", x, y)
    return out


# Header fields of the shoreline data beyond the level and version, as the
# flag word packs them: Greenwich bits (1 across the prime meridian, 2
# across the date line) from bit 16, the source (1 World Vector Shoreline,
# 0 WDB-II) at bit 24 and the river-lake bit at 25.
GREENWICH_SHIFT = 16
SOURCE_SHIFT = 24
RIVER_SHIFT = 25
# The version byte of the records written from the GSHHG data.
GSHHG_VERSION = 12


def gshhs_flag(level, version, greenwich=0, source=0, river=0):
    return ((level & 0xFF) | (version & 0xFF) << 8 | (greenwich & 3) << GREENWICH_SHIFT
            | (source & 1) << SOURCE_SHIFT | (river & 1) << RIVER_SHIFT)


def encode_gshhs_records(records, version=GSHHG_VERSION):
    """Bytes of records given as dicts with id, level, points (integer
    micro-degrees, as they are to be stored), area and area_full (1/10 km^2),
    container, ancestor, greenwich, source and river: the 32-byte header
    (id, n, flag, west, east, south, north, area), then area_full,
    container and ancestor, then the points."""
    assert version >= 7
    out = []
    for r in records:
        pts = r["points"]
        xs = [x for x, _ in pts]
        ys = [y for _, y in pts]
        flag = gshhs_flag(r["level"], version, r["greenwich"], r["source"], r["river"])
        out.append(struct.pack(">11i", r["id"], len(pts), flag, min(xs), max(xs), min(ys), max(ys), r["area"],
                               r["area_full"], r["container"], r["ancestor"]))
        out.append(struct.pack(">%di" % (2 * len(pts)), *[v for p in pts for v in p]))
    return b"".join(out)


def gshhs_spans(data):
    """[(id, level, offset, count)] of GSHHS-format records: where the
    record's whole (lon, lat) pairs start in data and how many there are. A
    record cut short is the last one, with the pairs that were whole."""
    spans = []
    pos = 0
    size = len(data)
    while pos + 32 <= size:
        pid, n, flag = struct.unpack_from(">3i", data, pos)
        pos += 32
        version = (flag >> 8) & 0xFF
        pos += 4 if version == 0 else (12 if version >= 7 else 0)
        wanted = max(n, 0)
        count = min(wanted, max(size - pos, 0) // 8)
        spans.append((pid, flag & 0xFF, pos, count))
        if count < wanted:
            break
        pos += 8 * count
    return spans


def decode_gshhs(data):
    """[(id, level, [(lon, lat), ...])] of GSHHS-format records; a record
    cut short ends the list with the points that were whole."""
    polygons = []
    for pid, level, offset, count in gshhs_spans(data):
        values = struct.unpack_from(">%di" % (2 * count), data, offset) if count else ()
        points = []
        for x, y in zip(values[0::2], values[1::2]):
            lon = x * 1e-6
            if lon > 180:
                lon -= 360
            points.append((lon, y * 1e-6))
        polygons.append((pid, level, points))
    return polygons


def encode_mapg(lines_of_points, comment="# line"):
    """Text of a MAPG file: the lines of points separated by "#" lines."""
    out = []
    for points in lines_of_points:
        out.append(comment)
        for lon, lat in points:
            out.append("%.6f %.6f" % (lon, lat))
    return "\n".join(out) + "\n"


def decode_mapg(text):
    """The lines of points of a MAPG text (blank lines split like "#")."""
    result = []
    current = []
    for raw in text.splitlines():
        line = raw[:131].rstrip("\r")
        if not line.strip() or line.startswith("#"):
            if current:
                result.append(current)
            current = []
            continue
        body = line.lstrip(" ")
        fields = body.split(" ", 1) if " " in body else body.split("\t", 1)
        lon = float(fields[0]) if fields else 0.0
        lat = float(fields[1]) if len(fields) > 1 else 0.0
        current.append((lon, lat))
    if current:
        result.append(current)
    return result
