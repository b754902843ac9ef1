"""Reading the Hershey stroke fonts (.jhf files of hershey-fonts-data).

A .jhf record is a 5-character glyph number, a 3-character vertex count and
that many coordinate pairs, each coordinate a character minus 'R'. The first
pair holds the left and right bearing, " R" lifts the pen. Records may wrap
over several lines. The files of the package hold the characters 32..127 in
order. Hershey coordinates have y downwards with the base line at y = 9 and
the capital height at y = -12, so capitals are 21 units high: exactly the
20 x 21 cell of our stroke fonts.
"""

import os

HERSHEY_DIR = os.environ.get("HERSHEY_DIR", "/usr/share/hershey-fonts")
BASE_LINE = 9


def read_jhf(name):
    """Glyph strokes of one file, indexed by character code 32..127."""
    path = os.path.join(HERSHEY_DIR, name + ".jhf")
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    records = []
    buf = ""
    need = 0
    for line in lines:
        line = line.rstrip("\r")
        if not line.strip():
            continue
        if buf and len(buf) < need:
            buf += line
            continue
        if buf:
            records.append(buf)
        buf = line
        need = 8 + 2 * int(line[5:8])
    if buf:
        records.append(buf)
    glyphs = {}
    for i, rec in enumerate(records):
        n = int(rec[5:8])
        body = rec[8:8 + 2 * n]
        strokes, cur = [], []
        for k in range(1, n):
            pair = body[2 * k:2 * k + 2]
            if pair == " R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        if cur:
            strokes.append(cur)
        glyphs[32 + i] = strokes
    return glyphs


def to_font_units(strokes):
    """Hershey strokes to font units: y upwards from the base line, x as is."""
    return [[(x, BASE_LINE - y) for (x, y) in s] for s in strokes]


def load(name):
    """Characters 33..126 of a file in font units, not yet shifted left."""
    raw = read_jhf(name)
    return {c: to_font_units(raw[c]) for c in range(33, 127)}
