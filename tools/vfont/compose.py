"""Accented letters and the few letters the stroke sources lack, built from a
font's own letters plus accent strokes.

An accented letter keeps its letter's strokes where they are and adds the
accent; the encoder then finds the letter's strokes in the stroke table
again and the accent as a displaced copy of the same accent elsewhere, so
the composed glyphs cost little room.
"""

from . import glyph as G

# Accent shapes, drawn from (0, 0) at their bottom centre.
DOT = [[(0, 0), (-1, 1), (0, 2), (1, 1), (0, 0)]]


def _accent(kind, cap):
    h = 3 if cap else 4
    if kind == "dieresis":
        d = 4 if cap else 3
        return G.move(DOT, -d, 0) + G.move(DOT, d, 0)
    if kind == "dot":
        return DOT
    if kind == "acute":
        return [[(-2, 0), (2, h)], [(-1, 0), (2, h)]]
    if kind == "grave":
        return [[(2, 0), (-2, h)], [(1, 0), (-2, h)]]
    if kind == "circumflex":
        return [[(-4, 0), (0, h), (4, 0)]]
    if kind == "caron":
        return [[(-4, h), (0, 0), (4, h)]]
    if kind == "tilde":
        return [[(-5, 0), (-4, 2), (-2, 3), (2, 1), (4, 2), (5, h)]]
    if kind == "ring":
        return [[(-1, 0), (1, 0), (2, 1), (2, h - 1), (1, h), (-1, h), (-2, h - 1), (-2, 1), (-1, 0)]]
    if kind == "breve":
        return [[(-4, h), (-3, 1), (-1, 0), (1, 0), (3, 1), (4, h)]]
    if kind == "doubleacute":
        return [[(-4, 0), (-1, h)], [(1, 0), (4, h)]]
    raise ValueError(kind)


def cedilla(cx):
    return [[(cx, 0), (cx, -2), (cx + 2, -3), (cx + 2, -5), (cx, -6), (cx - 2, -6)]]


def ogonek(rx):
    return [[(rx, 0), (rx - 2, -2), (rx - 2, -4), (rx, -6), (rx + 2, -6)]]


class Composer:
    """Builds composed glyphs for one font from its letters (a dict code ->
    glyph in font units, left aligned)."""

    def __init__(self, base, weight=1, x_ref="x"):
        self.base = base
        self.weight = weight
        self.cap_top = G.bbox(base[ord("H")])[3]
        self.x_top = G.bbox(base[ord(x_ref)])[3]

    def letter(self, ch):
        return self.base[ord(ch)]

    def dotless(self, ch):
        """i or j without its dot (strokes wholly above the x-height)."""
        lim = self.x_top + 1
        return G.without(self.letter(ch), lambda p: p[1] > lim)

    def _dot_centre(self, ch):
        lim = self.x_top + 1
        g = self.letter(ch)
        dots = [s for s in g if all(p[1] > lim for p in s)]
        if not dots:
            return None
        x0, _, x1, _ = G.bbox(dots)
        return (x0 + x1) // 2

    def centre(self, g, top):
        """Horizontal centre of the upper part of a glyph (slanted letters
        carry their accents over their tops)."""
        pts = [p for p in G.points(g) if p[1] >= top * 0.6]
        if not pts:
            pts = G.points(g)
        xs = [p[0] for p in pts]
        return (min(xs) + max(xs)) // 2

    def stem_x(self, g):
        """x of the longest vertical segment, else the middle."""
        best, bx = -1, None
        for s in g:
            for a, b in zip(s, s[1:]):
                if a[0] == b[0] and abs(a[1] - b[1]) > best:
                    best, bx = abs(a[1] - b[1]), a[0]
        if bx is None:
            x0, _, x1, _ = G.bbox(g)
            bx = (x0 + x1) // 2
        return bx

    def accented(self, ch, kind):
        if ch in "ij" and kind != "dot":
            cx = self._dot_centre(ch)
            g = self.dotless(ch)
        else:
            g = self.letter(ch)
            cx = None
        top = G.bbox(g)[3]
        if ch in "ij" and kind != "dot":
            top = self.x_top
        if cx is None:
            cx = self.centre(g, top)
        return G.left_align(g + self.accent(kind, cx, top, ch.isupper()))

    def accent(self, kind, cx, top, wide):
        """Accent strokes over a letter whose top is at y = top; accents of
        tall letters are lower and closer, to stay near the cell."""
        tall = top > self.x_top + 2
        acc = _accent(kind, tall)
        if kind == "dieresis" and wide != tall:
            d = 4 if wide else 3
            acc = G.move(DOT, -d, 0) + G.move(DOT, d, 0)
        return G.move(acc, cx, top + (1 if tall else 2))

    def with_cedilla(self, ch):
        g = self.letter(ch)
        x0, _, x1, _ = G.bbox(g)
        return G.left_align(g + cedilla((x0 + x1) // 2))

    def with_ogonek(self, ch):
        g = self.letter(ch)
        x0, _, x1, _ = G.bbox(g)
        return G.left_align(g + ogonek(x1 - 2))

    def with_apostrophe(self, ch):
        """The caron of d, l, t and L: a small stroke right of the stem."""
        g = self.letter(ch)
        x0, _, x1, y1 = G.bbox(g)
        top = self.cap_top
        x = x1 + 2 if ch in "dlt" else x0 + (x1 - x0) * 6 // 10
        return G.left_align(g + [[(x + 1, top), (x, top - 4)]])

    def with_bar(self, g, y, left, right):
        sx = self.stem_x(g)
        return G.left_align(g + [[(sx - left, y), (sx + right, y)]])

    def with_slash(self, g, x0, y0, x1, y1):
        return G.left_align(g + [[(x0, y0), (x1, y1)]])

    def doubled(self, stroke):
        """A stroke, twice when the font draws thick strokes."""
        out = [stroke]
        if self.weight > 1:
            out.append([(x + 1, y) for (x, y) in stroke])
        return out

    def designed(self, text, slant=0):
        """A designed glyph drawn at its own size, thickened like this
        font's strokes and slanted by slant (x += y * slant)."""
        out = []
        for st in G.parse(text):
            out += self.doubled(st)
        if slant:
            out = G.shear(out, int(slant * 100), 100)
        return G.left_align(out)

    def shaped(self, text, fit_top=None):
        """A designed glyph (glyph.parse notation) drawn for a 21-unit cap
        height, scaled to this font's and thickened like its strokes."""
        g = G.parse(text)
        if fit_top and fit_top != 21:
            g = G.scale(g, fit_top / 21.0, fit_top / 21.0)
        out = []
        for s in g:
            out += self.doubled(s)
        return G.left_align(out)


# Designed letters, in a 21-unit cap height.
SHARP_S = "1,0 1,16 2,19 5,21 8,21 10,19 10,16 8,14 5,13|5,13 9,12 11,10 11,4 9,1 7,0 5,0"
CAP_AE = "0,0 10,21 21,21|11,21 11,0 21,0|11,11 18,11|4,8 11,8"
THORN = "1,0 1,21|1,16 9,16 12,15 13,13 13,10 12,8 9,7 1,7"
FINAL_SIGMA = "10,12 8,14 4,14 1,11 0,8 1,4 4,2 8,1 9,-1 8,-3 6,-5"
CURRENCY = "4,5 2,3|12,5 14,3|12,13 14,15|4,13 2,15|8,15 11,14 12,13 13,11 13,7 12,5 11,4 8,3 6,3 4,4 3,5 2,7 2,11 3,13 4,14 6,15 8,15"
COPYRIGHT = ("9,0 13,0 16,1 19,4 21,8 21,13 19,17 16,20 13,21 9,21 6,20 3,17 1,13 1,8 3,4 6,1 9,0"
             "|15,13 14,15 12,16 10,16 8,15 7,13 7,8 8,6 10,5 12,5 14,6 15,8")
ETH = "3,19 11,13|5,13 9,17|12,21 14,18 15,14 15,6 14,3 12,1 9,0 7,0 4,1 2,3 1,6 1,8 2,11 4,13 7,14 9,14 12,13 14,11 15,8"


def latin_extended(c, last):
    """The letters of the internal codes 127..last (last 133 for the fonts
    whose standard alphabet ends there, 264 for the full set), as a dict
    code -> glyph."""
    out = {}
    a = c.accented
    cap = c.cap_top
    table = {
        127: lambda: a("A", "dieresis"), 128: lambda: a("O", "dieresis"), 129: lambda: a("U", "dieresis"),
        130: lambda: a("a", "dieresis"), 131: lambda: a("o", "dieresis"), 132: lambda: a("u", "dieresis"),
        133: lambda: c.shaped(SHARP_S, cap),
        134: lambda: a("A", "ring"),
        135: lambda: c.with_slash(c.letter("O"), 0, -1, G.bbox(c.letter("O"))[2], cap + 1),
        136: lambda: c.shaped(CAP_AE, cap),
        137: lambda: a("a", "ring"),
        138: lambda: c.with_slash(c.letter("o"), 0, -1, G.bbox(c.letter("o"))[2], c.x_top + 1),
        139: lambda: ae(c),
        140: lambda: a("N", "tilde"), 141: lambda: a("n", "tilde"),
        142: lambda: c.with_cedilla("C"), 143: lambda: c.with_cedilla("c"),
        144: lambda: a("E", "dieresis"), 145: lambda: a("I", "dieresis"),
        146: lambda: a("e", "dieresis"), 147: lambda: a("i", "dieresis"),
        178: lambda: a("A", "tilde"), 179: lambda: a("a", "tilde"),
        180: lambda: a("O", "tilde"), 181: lambda: a("o", "tilde"),
        182: lambda: a("Y", "acute"), 183: lambda: a("y", "acute"), 184: lambda: a("y", "dieresis"),
        185: lambda: G.left_align(G.move(G.rotate180(c.letter("!")), 0, -6)),
        186: lambda: G.left_align(G.move(G.rotate180(c.letter("?")), 0, -6)),
        187: lambda: c.with_bar(c.letter("D"), cap // 2, 3, 5),
        188: lambda: c.shaped(ETH, c.x_top + 7),
        189: lambda: c.shaped(THORN, cap),
        190: lambda: thorn_small(c),
        191: lambda: c.with_ogonek("A"),
        192: lambda: c.with_slash(c.letter("L"), c.stem_x(c.letter("L")) - 3, 7, c.stem_x(c.letter("L")) + 4, 13),
        193: lambda: c.with_apostrophe("L"),
        194: lambda: a("S", "acute"), 195: lambda: a("S", "caron"), 196: lambda: c.with_cedilla("S"),
        197: lambda: a("T", "caron"), 198: lambda: a("Z", "acute"), 199: lambda: a("Z", "caron"),
        200: lambda: a("Z", "dot"),
        201: lambda: c.with_ogonek("a"),
        202: lambda: c.with_slash(c.letter("l"), c.stem_x(c.letter("l")) - 3, 8, c.stem_x(c.letter("l")) + 3, 14),
        203: lambda: c.with_apostrophe("l"),
        204: lambda: a("s", "acute"), 205: lambda: a("s", "caron"), 206: lambda: c.with_cedilla("s"),
        207: lambda: c.with_apostrophe("t"), 208: lambda: a("z", "acute"), 209: lambda: a("z", "caron"),
        210: lambda: a("z", "dot"),
        211: lambda: a("R", "acute"), 212: lambda: a("A", "breve"), 213: lambda: a("L", "acute"),
        214: lambda: a("C", "acute"), 215: lambda: a("C", "caron"), 216: lambda: c.with_ogonek("E"),
        217: lambda: a("E", "caron"), 218: lambda: a("D", "caron"), 219: lambda: a("N", "acute"),
        220: lambda: a("N", "caron"), 221: lambda: a("O", "doubleacute"), 222: lambda: a("R", "caron"),
        223: lambda: a("U", "ring"), 224: lambda: a("U", "doubleacute"), 225: lambda: c.with_cedilla("T"),
        226: lambda: a("r", "acute"), 227: lambda: a("a", "breve"), 228: lambda: a("l", "acute"),
        229: lambda: a("c", "acute"), 230: lambda: a("c", "caron"), 231: lambda: c.with_ogonek("e"),
        232: lambda: a("e", "caron"), 233: lambda: c.with_apostrophe("d"), 234: lambda: a("n", "acute"),
        235: lambda: a("n", "caron"), 236: lambda: a("o", "doubleacute"), 237: lambda: a("r", "caron"),
        238: lambda: a("u", "ring"), 239: lambda: a("u", "doubleacute"), 240: lambda: c.with_cedilla("t"),
        241: lambda: a("G", "breve"), 242: lambda: a("I", "dot"), 243: lambda: a("g", "breve"),
        244: lambda: G.left_align(c.dotless("i")),
        245: lambda: a("G", "dot"), 246: lambda: a("g", "dot"),
        247: lambda: a("H", "circumflex"), 248: lambda: a("h", "circumflex"),
        249: lambda: c.with_bar(c.letter("H"), cap * 3 // 4, 3, G.bbox(c.letter("H"))[2] - c.stem_x(c.letter("H")) + 3),
        250: lambda: c.with_bar(c.letter("h"), cap * 3 // 4 + 1, 3, 5),
        251: lambda: a("J", "circumflex"), 252: lambda: a("j", "circumflex"),
        253: lambda: a("U", "breve"), 254: lambda: a("u", "breve"),
        255: lambda: a("C", "circumflex"), 256: lambda: a("c", "circumflex"),
        257: lambda: a("C", "dot"), 258: lambda: a("c", "dot"),
        259: lambda: a("G", "circumflex"), 260: lambda: a("g", "circumflex"),
        261: lambda: a("S", "circumflex"), 262: lambda: a("s", "circumflex"),
        263: lambda: c.shaped(CURRENCY, cap),
        264: lambda: c.shaped(COPYRIGHT, cap),
    }
    for i, ch in enumerate("AEIOUaeiou"):
        table[148 + i] = (lambda ch=ch: a(ch, "acute"))
        table[158 + i] = (lambda ch=ch: a(ch, "grave"))
        table[168 + i] = (lambda ch=ch: a(ch, "circumflex"))
    for code in range(127, last + 1):
        out[code] = G.merge(table[code]())
    return out


def ae(c):
    a_ = c.letter("a")
    e_ = c.letter("e")
    wa = G.bbox(a_)[2]
    return G.left_align(a_ + G.move(e_, max(wa - 3, 1), 0))


def thorn_small(c):
    p = c.letter("p")
    sx = c.stem_x(p)
    extra = [[(sx, c.x_top), (sx, c.cap_top)]]
    if c.weight > 1:
        extra.append([(sx + 1, c.x_top), (sx + 1, c.cap_top)])
    return G.left_align(p + extra)
