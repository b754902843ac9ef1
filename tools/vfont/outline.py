"""Outline glyphs from TrueType fonts, flattened into closed polygons.

Quadratic curves are cut into short chords, coordinates are scaled so that
the capital H is 200 units high and rounded, and each closed contour repeats
its first point at its end. The engine joins the contours of a glyph into
one polygon by returning to the end of the previous contours after each
further contour (one bridge point per contour after the first), and its
outline buffer holds 200 points: contours are simplified until the glyph
fits, bridges included.
"""

import math
import os

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

from . import glyph as G

FONT_DIR = os.environ.get("LIBERATION_DIR", "/usr/share/fonts/truetype/liberation2")
CAP = 200
MAX_POINTS = 200


class _FlatPen(BasePen):
    def __init__(self, glyphset, step):
        super().__init__(glyphset)
        self.contours = []
        self.cur = []
        self.step = step

    def _moveTo(self, p):
        self.cur = [p]

    def _lineTo(self, p):
        self.cur.append(p)

    def _qCurveToOne(self, p1, p2):
        p0 = self.cur[-1]
        length = math.dist(p0, p1) + math.dist(p1, p2)
        n = max(2, int(math.ceil(length / self.step)))
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.cur.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                             u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))

    def _curveToOne(self, p1, p2, p3):
        p0 = self.cur[-1]
        n = 8
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.cur.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                             u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))

    def _closePath(self):
        if self.cur:
            self.contours.append(self.cur)
        self.cur = []

    _endPath = _closePath


def _rdp(pts, eps):
    """Douglas-Peucker simplification of an open polyline."""
    if len(pts) < 3:
        return list(pts)
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        a, b = stack.pop()
        ax, ay = pts[a]
        bx, by = pts[b]
        dx, dy = bx - ax, by - ay
        norm = math.hypot(dx, dy)
        best, bi = -1.0, -1
        for i in range(a + 1, b):
            px, py = pts[i]
            if norm == 0:
                d = math.hypot(px - ax, py - ay)
            else:
                d = abs(dx * (py - ay) - dy * (px - ax)) / norm
            if d > best:
                best, bi = d, i
        if bi >= 0 and best > eps:
            keep[bi] = True
            stack.append((a, bi))
            stack.append((bi, b))
    return [p for p, k in zip(pts, keep) if k]


def _dedupe(pts):
    out = []
    for p in pts:
        if not out or out[-1] != p:
            out.append(p)
    return out


def _closed(contour, eps):
    """A closed, simplified, rounded contour (first point repeated at the
    end), or None when it collapses."""
    pts = [p for i, p in enumerate(contour) if i == 0 or p != contour[i - 1]]
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts.pop()
    if len(pts) < 3:
        return None
    ring = _rdp(pts + [pts[0]], eps)
    ring = _dedupe([(G._round(x), G._round(y)) for (x, y) in ring])
    if len(ring) < 4 or ring[0] != ring[-1]:
        return None
    return ring


class OutlineFont:
    def __init__(self, filename):
        self.font = TTFont(os.path.join(FONT_DIR, filename))
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        hname = self.cmap[ord("H")]
        pen = _FlatPen(self.glyphs, 10)
        self.glyphs[hname].draw(pen)
        ys = [p[1] for c in pen.contours for p in c]
        self.scale = CAP / max(ys)

    def glyph(self, char):
        """Closed contours of one character in font units (left aligned)."""
        name = self.cmap.get(ord(char))
        if name is None:
            raise KeyError(char)
        pen = _FlatPen(self.glyphs, 1.5 / self.scale)
        self.glyphs[name].draw(pen)
        raw = [[(x * self.scale, y * self.scale) for (x, y) in c] for c in pen.contours]
        if not raw:
            return []
        x0 = min(p[0] for c in raw for p in c)
        raw = [[(x - x0, y) for (x, y) in c] for c in raw]
        eps = 0.5
        while True:
            contours = [r for r in (_closed(c, eps) for c in raw) if r]
            total = sum(len(c) for c in contours) + max(0, len(contours) - 1)
            if total <= MAX_POINTS:
                return G.left_align(contours)
            eps *= 1.25


def standard_alphabet(filename):
    """Codes 33..133 (ASCII and the German letters of codes 127..133)."""
    f = OutlineFont(filename)
    out = {}
    for code in range(33, 127):
        out[code] = f.glyph(chr(code))
    for code, ch in zip(range(127, 134), "ÄÖÜäöüß"):
        out[code] = f.glyph(ch)
    return out
