"""The table encoding of the vector fonts.

A command table holds one record per glyph from glyph index 2 on: the
record's length in words (the length word included), then one stroke entry
per stroke: the point count n and the 1-based start of its points in the
stroke table. A negative count marks a displaced stroke: |n| points, then
one word holding an offset as two signed bytes (low byte x, high byte y),
in units of 0.5 (stroke fonts) or 2.0 (outline alphabets) font units. The
table ends with a length word 0, so that a glyph index beyond the last
record can be recognised.

Stroke tables are packed (one word per point, low byte the signed x, high
byte the signed y) or separate (an x and a y table of int16).

Identical strokes are stored once; a stroke that is a moved copy of a
stored one becomes a displaced reference when the offset fits.
"""


def int16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def pack_pair(x, y):
    return int16(((y & 0xFF) << 8) | (x & 0xFF))


def unpack_pair(w):
    w &= 0xFFFF
    x = w & 0xFF
    y = (w >> 8) & 0xFF
    return (x - 256 if x >= 128 else x, y - 256 if y >= 128 else y)


class StrokePool:
    def __init__(self, packed, offset_unit):
        self.packed = packed
        self.unit = offset_unit
        self.points = []
        self.exact = {}
        self.shapes = {}

    def _store(self, stroke):
        start = len(self.points) + 1
        self.points.extend(stroke)
        key = tuple(stroke)
        self.exact.setdefault(key, start)
        x0, y0 = stroke[0]
        shape = tuple((x - x0, y - y0) for (x, y) in stroke)
        self.shapes.setdefault(shape, []).append((start, x0, y0))
        return start

    def _offset_bytes(self, dx, dy):
        bx = dx / self.unit
        by = dy / self.unit
        if bx != int(bx) or by != int(by):
            return None
        bx, by = int(bx), int(by)
        if not (-128 <= bx <= 127 and -128 <= by <= 127):
            return None
        return bx, by

    def entry(self, stroke):
        """Stroke entry words for one stroke."""
        for x, y in stroke:
            if self.packed and not (-128 <= x <= 127 and -128 <= y <= 127):
                raise ValueError("point out of the packed range: %r" % ((x, y),))
        key = tuple(stroke)
        n = len(stroke)
        if key in self.exact:
            return [n, self.exact[key]]
        x0, y0 = stroke[0]
        shape = tuple((x - x0, y - y0) for (x, y) in stroke)
        for start, sx, sy in self.shapes.get(shape, []):
            off = self._offset_bytes(x0 - sx, y0 - sy)
            if off is not None:
                return [-n, start, pack_pair(off[0], off[1])]
        return [n, self._store(stroke)]

    def tables(self):
        """(x table, y table) as lists of int16; the same list twice when
        packed."""
        if self.packed:
            t = [pack_pair(x, y) for (x, y) in self.points]
            return t, t
        return [x for (x, _) in self.points], [y for (_, y) in self.points]


def encode_records(pool, records):
    """Command words for a list of glyphs (glyph index 2 on), sentinel
    included."""
    words = []
    for g in records:
        rec = [0]
        for stroke in g or []:
            rec += pool.entry(stroke)
        rec[0] = len(rec)
        words += rec
    words.append(0)
    if len(pool.points) > 32767:
        raise ValueError("stroke table too long")
    return words


def decode_records(commands, xt, yt, packed, offset_unit):
    """Glyphs back from the tables (for the checks): a list of glyphs, each
    a list of strokes of (x, y) float points with offsets applied."""
    out = []
    r = 0
    while commands[r] > 0:
        length = commands[r]
        g = []
        p = 1
        while p < length:
            n = commands[r + p]
            start = commands[r + p + 1] - 1
            p += 2
            dx = dy = 0.0
            if n < 0:
                n = -n
                ox, oy = unpack_pair(commands[r + p])
                dx, dy = ox * offset_unit, oy * offset_unit
                p += 1
            pts = []
            for i in range(start, start + n):
                if packed:
                    x, y = unpack_pair(xt[i])
                else:
                    x, y = xt[i], yt[i]
                pts.append((x + dx, y + dy))
            g.append(pts)
        out.append(g)
        r += length
    return out
