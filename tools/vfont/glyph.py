"""Small operations on glyphs: a glyph is a list of strokes, a stroke a list
of integer (x, y) points in font units (origin at the left end of the base
line, y upwards)."""


def points(g):
    return [p for s in g for p in s]


def bbox(g):
    pts = points(g)
    if not pts:
        return (0, 0, 0, 0)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def move(g, dx, dy):
    return [[(x + dx, y + dy) for (x, y) in s] for s in g]


def left_align(g):
    """Shift the glyph so that its leftmost point lies at x = 0."""
    if not points(g):
        return g
    return move(g, -bbox(g)[0], 0)


def parse(text):
    """Strokes written as "x,y x,y|x,y x,y" (the notation of the designed
    glyphs)."""
    g = []
    for part in text.split("|"):
        part = part.strip()
        if not part:
            continue
        g.append([tuple(int(v) for v in xy.split(",")) for xy in part.split()])
    return g


def merge(g):
    """Join consecutive strokes that meet end to start, so that a glyph
    needs fewer stroke entries. Drawing stays the same."""
    out = []
    for s in g:
        s = [p for i, p in enumerate(s) if i == 0 or p != s[i - 1]]
        if not s:
            continue
        if out:
            last = out[-1]
            if last[-1] == s[0]:
                out[-1] = last + s[1:]
                continue
            if last[-1] == s[-1]:
                out[-1] = last + list(reversed(s))[1:]
                continue
            if last[0] == s[0] and len(out) >= 1:
                out[-1] = list(reversed(last)) + s[1:]
                continue
        out.append(list(s))
    return [s for s in out if len(s) >= 2]


def shear(g, num, den, y0=0):
    """Slant: x += (y - y0) * num / den, rounded."""
    return [[(x + _div_round((y - y0) * num, den), y) for (x, y) in s] for s in g]


def scale(g, fx, fy, cx=0, cy=0):
    return [[(cx + _round((x - cx) * fx), cy + _round((y - cy) * fy)) for (x, y) in s] for s in g]


def rotate180(g):
    """Turn the glyph upside down within its own box (for the inverted
    Spanish marks)."""
    x0, y0, x1, y1 = bbox(g)
    return [[(x0 + x1 - x, y0 + y1 - y) for (x, y) in reversed(s)] for s in g]


def without(g, pred):
    """The glyph without the strokes all of whose points satisfy pred."""
    return [s for s in g if not all(pred(p) for p in s)]


def _round(v):
    # Half away from zero, independent of the platform's rounding mode.
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


def _div_round(a, b):
    return _round(a / b)
